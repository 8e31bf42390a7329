/*
 * Reads and writes the fixed face-name buffer of a character format, and merges one format into
 * another attribute by attribute as the source's mask directs.
 */
#include "report/CharFormat.h"

#include <algorithm>
#include <cstring>

namespace kelvara {

std::string_view CharFormat::FaceName() const {
    // strnlen stops at the buffer's size, so a name filling all 32 bytes without a NUL still gives
    // a bounded view.
    return std::string_view(szFaceName.data(), ::strnlen(szFaceName.data(), szFaceName.size()));
}

void CharFormat::SetFaceName(std::string_view face) {
    // Clearing first removes the tail of a longer earlier name and keeps the last byte a NUL,
    // since at most 31 are copied.
    szFaceName.fill('\0');
    std::copy_n(face.begin(), std::min(face.size(), szFaceName.size() - 1), szFaceName.begin());
}

CharFormat MergeMasked(const CharFormat& target, const CharFormat& source) {
    CharFormat merged = target;
    constexpr std::uint32_t kEffectMasks = kCfmBold | kCfmItalic | kCfmUnderline;
    const std::uint32_t effects = source.dwMask & kEffectMasks;  // mask and effect bits coincide
    // With mask Bold|Italic and source effects Bold, Bold is set, Italic cleared and Underline
    // kept.
    merged.dwEffects = (merged.dwEffects & ~effects) | (source.dwEffects & effects);
    if ((source.dwMask & kCfmSize) != 0) merged.yHeight = source.yHeight;
    if ((source.dwMask & kCfmColor) != 0) merged.crTextColor = source.crTextColor;
    if ((source.dwMask & kCfmFace) != 0) {
        merged.szFaceName = source.szFaceName;
        merged.bPitchAndFamily = source.bPitchAndFamily;
    }
    merged.dwMask |= source.dwMask;
    return merged;
}

}  // namespace kelvara
