/*
 * Keeps the report's text in memory as a string with a parallel per-character index into a table
 * of distinct styles, each a format and a role, and implements the ReportSurface operations over
 * it. Styles are interned, so equal styles share one index and Runs can split the text wherever
 * adjacent indices differ. A format or role set on an empty selection is held as pending and used
 * by the next ReplaceSel; SetSel and ReplaceSel drop it. styleOf_ stays exactly as long as text_.
 */
#include "report/RichTextDocument.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace kelvara {

namespace {

// Positions are 32-bit in the interface; the text never grows beyond what they can address.
constexpr std::size_t kMaxLength = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

}  // namespace

CharFormat RichTextDocument::DefaultFormat() {
    CharFormat format;
    format.cbSize = kCharFormatSize;
    format.dwMask = kCfmSize | kCfmColor | kCfmFace | kCfmBold | kCfmItalic | kCfmUnderline;
    format.yHeight = 200;
    format.SetFaceName("System");
    return format;
}

void RichTextDocument::GetSel(std::int32_t& start, std::int32_t& end) const {
    start = static_cast<std::int32_t>(selectionStart_);
    end = static_cast<std::int32_t>(selectionEnd_);
}

void RichTextDocument::SetSel(std::int32_t start, std::int32_t end) {
    const std::size_t length = text_.size();
    auto clamp = [length](std::int32_t position) {
        // With 10 characters, SetSel(3, -1) selects 3 to 10, and SetSel(12, 4) selects 4 to 10.
        return position < 0 ? length : std::min(static_cast<std::size_t>(position), length);
    };
    // -1 as the end means the end of the text; a negative start leaves only an insertion point
    // at the end of the range.
    std::size_t to = clamp(end);
    std::size_t from = start < 0 ? to : clamp(start);
    selectionStart_ = std::min(from, to);
    selectionEnd_ = std::max(from, to);
    // Moving the selection discards any pending format or role, so these must be set after SetSel
    // and before ReplaceSel, as AppendRun does.
    pendingFormat_.reset();
    pendingRole_.reset();
}

void RichTextDocument::SetSelectionCharFormat(CharFormat& format) {
    format.cbSize = kCharFormatSize;
    if (selectionStart_ == selectionEnd_) {
        // The pending format is merged onto the style new text would otherwise take, so attributes
        // outside the mask carry over from the neighbouring character.
        pendingFormat_ = MergeMasked(InsertionStyle().format, format);
        return;
    }
    // Maps each old style index to its merged one, so every distinct style is merged and interned
    // once per call rather than once per character.
    std::unordered_map<std::uint32_t, std::uint32_t> merged;
    for (std::size_t i = selectionStart_; i < selectionEnd_; ++i) {
        const std::uint32_t old = styleOf_[i];
        auto found = merged.find(old);
        if (found == merged.end()) {
            found = merged.emplace(old, Intern({MergeMasked(styles_[old].format, format), styles_[old].role})).first;
        }
        styleOf_[i] = found->second;
    }
}

void RichTextDocument::SetSelectionRole(RunRole role) {
    if (selectionStart_ == selectionEnd_) {
        pendingRole_ = role;
        return;
    }
    for (std::size_t i = selectionStart_; i < selectionEnd_; ++i) {
        styleOf_[i] = Intern({styles_[styleOf_[i]].format, role});
    }
}

void RichTextDocument::ReplaceSel(const char* text) {
    // Taken before the text changes, since it reads the first selected or the preceding character,
    // which the replacement removes or shifts.
    const Style style = InsertionStyle();
    const std::size_t removed = selectionEnd_ - selectionStart_;
    std::size_t count = text != nullptr ? std::strlen(text) : 0;
    // The text never grows past kMaxLength; near that limit only the characters that fit are
    // inserted, and the rest are dropped.
    count = std::min(count, kMaxLength - (text_.size() - removed));
    const std::uint32_t styleIndex = Intern(style);
    text_.replace(selectionStart_, removed, text != nullptr ? text : "", count);
    // styleOf_ is spliced exactly as text_ was, so both keep the same length and positions line
    // up.
    styleOf_.erase(styleOf_.begin() + static_cast<std::ptrdiff_t>(selectionStart_),
                   styleOf_.begin() + static_cast<std::ptrdiff_t>(selectionEnd_));
    styleOf_.insert(styleOf_.begin() + static_cast<std::ptrdiff_t>(selectionStart_), count, styleIndex);
    selectionStart_ += count;
    selectionEnd_ = selectionStart_;
    pendingFormat_.reset();
    pendingRole_.reset();
}

std::vector<RichTextDocument::Run> RichTextDocument::Runs() const {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // runs.empty() guards the read at i - 1 when i is 0; because styles are interned, a change
        // of index is a change of style.
        if (runs.empty() || styleOf_[i] != styleOf_[i - 1]) {
            runs.push_back({std::string(), styles_[styleOf_[i]].format, styles_[styleOf_[i]].role});
        }
        runs.back().text.push_back(text_[i]);
    }
    return runs;
}

std::uint32_t RichTextDocument::Intern(const Style& style) {
    // A linear search over the table; entries are only ever appended, so indices already stored in
    // styleOf_ stay valid.
    const auto found = std::find(styles_.begin(), styles_.end(), style);
    if (found != styles_.end()) {
        return static_cast<std::uint32_t>(found - styles_.begin());
    }
    styles_.push_back(style);
    return static_cast<std::uint32_t>(styles_.size() - 1);
}

// New text takes the format and role set on the empty selection, else those of the first
// selected character, else those of the character before the insertion point.
RichTextDocument::Style RichTextDocument::InsertionStyle() const {
    Style style;
    if (selectionStart_ < selectionEnd_) {
        style = styles_[styleOf_[selectionStart_]];
    } else if (selectionStart_ > 0) {
        style = styles_[styleOf_[selectionStart_ - 1]];
    } else {
        // With no selection and no character before it, new text at position 0 takes the default
        // format.
        style.format = DefaultFormat();
    }
    if (pendingFormat_) style.format = *pendingFormat_;
    if (pendingRole_) style.role = *pendingRole_;
    return style;
}

}  // namespace kelvara
