/*
 * Gathers the core's marked English texts and report labels into compile-time tables, and
 * translates them through one process-wide TextTable pointer. InstallTexts publishes the pointer
 * with release order, and Localized and TabsAfter read it with acquire order, so a reader that
 * sees the pointer also sees the table's filled maps. Without a table, each returns the English
 * text or the built-in tab count.
 */
#include "report/Texts.h"

#include <array>
#include <atomic>

#include "inspection/Outcome.h"

namespace kelvara {

namespace {

std::atomic<const TextTable*> installed{nullptr};

// Each label's tabs bring its value to the fourth tab stop, the report's value column.
constexpr std::array kReportLabels{
    ReportLabel{KELVARA_TEXT("Report", "Type:"), 3},
    ReportLabel{KELVARA_TEXT("Report", "Streams:"), 2},
    ReportLabel{KELVARA_TEXT("Report", "Time:"), 3},
    ReportLabel{KELVARA_TEXT("Report", "Frame Size:"), 2},
    ReportLabel{KELVARA_TEXT("Report", "Fps:"), 3},
    ReportLabel{KELVARA_TEXT("Report", "Sampling Rate:"), 1},
    ReportLabel{KELVARA_TEXT("Report", "Channels:"), 2},
    ReportLabel{KELVARA_TEXT("Report", "Compression:"), 1},
    ReportLabel{KELVARA_TEXT("Report", "Company:"), 2},
};

constexpr std::array kReportTexts{
    KELVARA_TEXT("Report", "General:"),
    KELVARA_TEXT("Report", "Unknown"),
    // %1 is the stream's number.
    KELVARA_TEXT("Report", "Stream %1:"),
    KELVARA_TEXT("Report", "Video"),
    KELVARA_TEXT("Report", "Audio"),
};

// This size holds only when exactly one outcome has an empty message, because AllTexts skips empty
// messages and writes one slot for each other text.
constexpr std::size_t kTextCount = kReportLabels.size() + kReportTexts.size() + inspection::kOutcomes.size() - 1;

constexpr std::array<const char*, kTextCount> AllTexts() {
    std::array<const char*, kTextCount> all{};
    std::size_t at = 0;
    for (const ReportLabel& label : kReportLabels) all[at++] = label.english;
    for (const char* text : kReportTexts) all[at++] = text;
    for (const inspection::OutcomeEntry& entry : inspection::kOutcomes) {
        if (!entry.message.empty()) all[at++] = entry.message.data();
    }
    return all;
}

// Built at compile time, so CoreTexts returns a view of static storage that lives as long as the
// program.
constexpr auto kAllTexts = AllTexts();

}  // namespace

std::span<const char* const> CoreTexts() { return kAllTexts; }

std::span<const ReportLabel> ReportLabels() { return kReportLabels; }

void InstallTexts(const TextTable* table) { installed.store(table, std::memory_order_release); }

const char* Localized(const char* english) {
    const TextTable* table = installed.load(std::memory_order_acquire);
    if (table == nullptr) return english;
    const auto found = table->texts.find(std::string_view(english));
    // The returned pointer points into the installed table's string, so it is valid only while
    // that table lives; a text missing from the table comes back as the caller's own pointer.
    return found != table->texts.end() ? found->second.c_str() : english;
}

int TabsAfter(const char* english) {
    const std::string_view label(english);
    if (const TextTable* table = installed.load(std::memory_order_acquire)) {
        if (const auto found = table->tabsAfter.find(label); found != table->tabsAfter.end()) return found->second;
    }
    // The table's count wins. Next comes the built-in count, compared by content rather than by
    // pointer. An unknown label gets one tab.
    for (const ReportLabel& known : kReportLabels) {
        if (label == known.english) return known.tabs;
    }
    return 1;
}

}  // namespace kelvara
