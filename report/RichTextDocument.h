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
        RunRole role = RunRole::Value;
    };

    // The format of text typed into an empty document.
    static CharFormat DefaultFormat();

    void GetSel(std::int32_t& start, std::int32_t& end) const override;
    void SetSel(std::int32_t start, std::int32_t end) override;
    void SetSelectionCharFormat(CharFormat& format) override;
    void ReplaceSel(const char* text) override;
    void SetSelectionRole(RunRole role) override;

    const std::string& PlainText() const { return text_; }
    CharFormat FormatAt(std::size_t position) const { return styles_.at(styleOf_.at(position)).format; }
    RunRole RoleAt(std::size_t position) const { return styles_.at(styleOf_.at(position)).role; }
    // Adjacent characters of the same format and role form one run.
    std::vector<Run> Runs() const;

private:
    struct Style {
        CharFormat format;
        RunRole role = RunRole::Value;
        bool operator==(const Style&) const = default;
    };
    std::uint32_t Intern(const Style& style);
    Style InsertionStyle() const;

    std::string text_;
    std::vector<std::uint32_t> styleOf_;  // per character, an index into styles_
    std::vector<Style> styles_;           // each distinct format and role once
    std::size_t selectionStart_ = 0;
    std::size_t selectionEnd_ = 0;
    std::optional<CharFormat> pendingFormat_;  // set on an empty selection, for the next insertion
    std::optional<RunRole> pendingRole_;       // likewise
};

}  // namespace kelvara
