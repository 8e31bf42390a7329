#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

// Marks a text of the core that a window may show in the user's language. It is the text
// itself: the core never translates. Qt's lupdate reads it as QT_TRANSLATE_NOOP.
#define KELVARA_TEXT(context, text) text

namespace kelvara {

// The context the marked texts carry for the translation tools.
inline constexpr char kCoreTextContext[] = "Report";

// Every marked text a window may show: the report's headings, labels and words, and the
// inspection's messages. English, as the command-line tool, the library and Python give them.
std::span<const char* const> CoreTexts();

// A label of the report and the tabs its value run starts with, which bring the value to the
// report's value column after the English label.
struct ReportLabel {
    const char* english;
    int tabs;
};
std::span<const ReportLabel> ReportLabels();

// Texts in another language, by their English original, in the report's encoding (Latin-1).
struct TextTable {
    std::map<std::string, std::string, std::less<>> texts;
    // Per English label: the tabs that bring its value to the same column after the translated
    // label, which may be wider or narrower than the English one.
    std::map<std::string, int, std::less<>> tabsAfter;
};

// Gives the whole process the table's texts from now on. It is installed once, before any
// inspection starts, and must outlive every use; nullptr goes back to English. Only the
// desktop program installs one.
void InstallTexts(const TextTable* table);

// `english` in the installed language: the table's text, or `english` itself.
const char* Localized(const char* english);

// The tabs before the value of the report label `english`: its ReportLabels() count, unless the
// installed table gives another for the translated label.
int TabsAfter(const char* english);

}  // namespace kelvara
