#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/ReportSurface.h"

namespace kelvara {

// An in-memory rich text: characters, a character format for each, and a selection.
class RichTextDocument : public ReportSurface {
public:
    struct Run {
        std::string text;
        CharFormat format;
    };

    // The format of text typed into an empty document.
    static CharFormat DefaultFormat();

    void GetSel(std::int32_t& start, std::int32_t& end) const override;
    void SetSel(std::int32_t start, std::int32_t end) override;
    void SetSelectionCharFormat(CharFormat& format) override;
    void ReplaceSel(const char* text) override;

    const std::string& PlainText() const { return text_; }
    CharFormat FormatAt(std::size_t position) const { return formats_.at(formatOf_.at(position)); }
    // Adjacent characters of the same format form one run.
    std::vector<Run> Runs() const;

private:
    std::uint32_t Intern(const CharFormat& format);
    CharFormat InsertionFormat() const;

    std::string text_;
    std::vector<std::uint32_t> formatOf_;  // per character, an index into formats_
    std::vector<CharFormat> formats_;      // each distinct format once
    std::size_t selectionStart_ = 0;
    std::size_t selectionEnd_ = 0;
    std::optional<CharFormat> pendingFormat_;  // set on an empty selection, for the next insertion
};

}  // namespace kelvara
