#pragma once

#include <cstdint>

#include "report/CharFormat.h"

namespace kelvara {

// What a run of the report is, whatever it looks like: a section's title, a field's label, or
// anything else.
enum class RunRole : std::uint8_t { Value, Heading, Label };

// The four rich-text operations through which every character of a report reaches its view.
// Positions count characters from 0.
class ReportSurface {
public:
    virtual ~ReportSurface() = default;

    virtual void GetSel(std::int32_t& start, std::int32_t& end) const = 0;
    // An end of -1 stands for the end of the text.
    virtual void SetSel(std::int32_t start, std::int32_t end) = 0;
    // Applies the attributes that the mask names to the selection; on an empty selection, to
    // the next text inserted there. Sets cbSize first.
    virtual void SetSelectionCharFormat(CharFormat& format) = 0;
    // Puts `text` (NUL-terminated) in place of the selection, not undoable; the selection is
    // then empty, just behind the new text.
    virtual void ReplaceSel(const char* text) = 0;
    // Marks the selection, or on an empty selection the next text inserted there, with the
    // role the writer gives it. Views that only show formats have no use for it.
    virtual void SetSelectionRole(RunRole /*role*/) {}
};

}  // namespace kelvara
