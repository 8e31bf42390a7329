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
        return position < 0 ? length : std::min(static_cast<std::size_t>(position), length);
    };
    // -1 as the end means the end of the text; a negative start leaves only an insertion point
    // at the end of the range.
    std::size_t to = clamp(end);
    std::size_t from = start < 0 ? to : clamp(start);
    selectionStart_ = std::min(from, to);
    selectionEnd_ = std::max(from, to);
    pendingFormat_.reset();
}

void RichTextDocument::SetSelectionCharFormat(CharFormat& format) {
    format.cbSize = kCharFormatSize;
    if (selectionStart_ == selectionEnd_) {
        pendingFormat_ = MergeMasked(InsertionFormat(), format);
        return;
    }
    std::unordered_map<std::uint32_t, std::uint32_t> merged;
    for (std::size_t i = selectionStart_; i < selectionEnd_; ++i) {
        const std::uint32_t old = formatOf_[i];
        auto found = merged.find(old);
        if (found == merged.end()) {
            found = merged.emplace(old, Intern(MergeMasked(formats_[old], format))).first;
        }
        formatOf_[i] = found->second;
    }
}

void RichTextDocument::ReplaceSel(const char* text) {
    const CharFormat format = InsertionFormat();
    const std::size_t removed = selectionEnd_ - selectionStart_;
    std::size_t count = text != nullptr ? std::strlen(text) : 0;
    count = std::min(count, kMaxLength - (text_.size() - removed));
    const std::uint32_t formatIndex = Intern(format);
    text_.replace(selectionStart_, removed, text != nullptr ? text : "", count);
    formatOf_.erase(formatOf_.begin() + static_cast<std::ptrdiff_t>(selectionStart_),
                    formatOf_.begin() + static_cast<std::ptrdiff_t>(selectionEnd_));
    formatOf_.insert(formatOf_.begin() + static_cast<std::ptrdiff_t>(selectionStart_), count, formatIndex);
    selectionStart_ += count;
    selectionEnd_ = selectionStart_;
    pendingFormat_.reset();
}

std::vector<RichTextDocument::Run> RichTextDocument::Runs() const {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (runs.empty() || formatOf_[i] != formatOf_[i - 1]) {
            runs.push_back({std::string(), formats_[formatOf_[i]]});
        }
        runs.back().text.push_back(text_[i]);
    }
    return runs;
}

std::uint32_t RichTextDocument::Intern(const CharFormat& format) {
    const auto found = std::find(formats_.begin(), formats_.end(), format);
    if (found != formats_.end()) {
        return static_cast<std::uint32_t>(found - formats_.begin());
    }
    formats_.push_back(format);
    return static_cast<std::uint32_t>(formats_.size() - 1);
}

// New text takes the format set on the empty selection, else that of the first selected
// character, else that of the character before the insertion point.
CharFormat RichTextDocument::InsertionFormat() const {
    if (pendingFormat_) {
        return *pendingFormat_;
    }
    if (selectionStart_ < selectionEnd_) {
        return formats_[formatOf_[selectionStart_]];
    }
    if (selectionStart_ > 0) {
        return formats_[formatOf_[selectionStart_ - 1]];
    }
    return DefaultFormat();
}

}  // namespace kelvara
