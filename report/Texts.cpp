#include "report/Texts.h"

#include <array>
#include <atomic>

#include "inspection/Outcome.h"

namespace kelvara {

namespace {

std::atomic<const TextTable*> installed{nullptr};

constexpr std::array kReportTexts{
    KELVARA_TEXT("Report", "General:"),
    KELVARA_TEXT("Report", "Type:"),
    KELVARA_TEXT("Report", "Streams:"),
    KELVARA_TEXT("Report", "Time:"),
    KELVARA_TEXT("Report", "Unknown"),
    // %1 is the stream's number.
    KELVARA_TEXT("Report", "Stream %1:"),
    KELVARA_TEXT("Report", "Video"),
    KELVARA_TEXT("Report", "Audio"),
    KELVARA_TEXT("Report", "Frame Size:"),
    KELVARA_TEXT("Report", "Fps:"),
    KELVARA_TEXT("Report", "Sampling Rate:"),
    KELVARA_TEXT("Report", "Channels:"),
    KELVARA_TEXT("Report", "Compression:"),
    KELVARA_TEXT("Report", "Company:"),
};

constexpr std::array<const char*, kReportTexts.size() + inspection::kOutcomes.size() - 1> AllTexts() {
    std::array<const char*, kReportTexts.size() + inspection::kOutcomes.size() - 1> all{};
    std::size_t at = 0;
    for (const char* text : kReportTexts) all[at++] = text;
    for (const inspection::OutcomeEntry& entry : inspection::kOutcomes) {
        if (!entry.message.empty()) all[at++] = entry.message.data();
    }
    return all;
}

constexpr auto kAllTexts = AllTexts();

}  // namespace

std::span<const char* const> CoreTexts() { return kAllTexts; }

void InstallTexts(const TextTable* table) { installed.store(table, std::memory_order_release); }

const char* Localized(const char* english) {
    const TextTable* table = installed.load(std::memory_order_acquire);
    if (table == nullptr) return english;
    const auto found = table->find(std::string_view(english));
    return found != table->end() ? found->second.c_str() : english;
}

}  // namespace kelvara
