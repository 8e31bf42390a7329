#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "report/Texts.h"

// What one inspection came to. The one list of outcomes: the driver's messages, the command-line
// tool's exit statuses, the JSON's codes, the C API's enum and Python's Outcome are all this.
namespace kelvara::inspection {

enum class Outcome : int { Ok = 0, CantOpen = 1, NotAvi = 2, Corrupted = 3, ReadError = 4 };

struct OutcomeEntry {
    Outcome outcome;
    int exitStatus;             // kelvara-report's status for a file that ends so
    std::string_view code;      // JSON "code", for scripts that count failures by kind
    std::string_view message;   // the fixed text shown for it; empty for Ok
};

inline constexpr std::array<OutcomeEntry, 5> kOutcomes = {{
    {Outcome::Ok, 0, "ok", ""},
    {Outcome::CantOpen, 1, "cant-open", KELVARA_TEXT("Report", "Can't open the AVI file!")},
    {Outcome::NotAvi, 2, "not-avi", KELVARA_TEXT("Report", "The file isn't the AVI file!")},
    {Outcome::Corrupted, 3, "corrupted", KELVARA_TEXT("Report", "The file is corrupted!")},
    // Beyond the three the inspection shows: a read error, a seek before the start, no memory.
    {Outcome::ReadError, 4, "read-error", KELVARA_TEXT("Report", "The file can't be read!")},
}};

// Each row sits at its own value, so a lookup is an index.
constexpr bool RowsInOrder() {
    for (std::size_t i = 0; i < kOutcomes.size(); ++i) {
        if (static_cast<std::size_t>(kOutcomes[i].outcome) != i) return false;
    }
    return true;
}
static_assert(RowsInOrder());

constexpr const OutcomeEntry& Describe(Outcome outcome) {
    const auto at = static_cast<std::size_t>(outcome);
    return kOutcomes[at < kOutcomes.size() ? at : static_cast<std::size_t>(Outcome::ReadError)];
}

// The outcome for an exit status; anything unknown is a read error, the worst a file gives.
constexpr Outcome FromStatus(int status) {
    for (const OutcomeEntry& entry : kOutcomes) {
        if (entry.exitStatus == status) return entry.outcome;
    }
    return Outcome::ReadError;
}

}  // namespace kelvara::inspection
