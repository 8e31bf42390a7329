#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kelvara {

// The rich-text character format: which attributes apply (the mask) and their values.
// Colours are COLORREF values, 0x00BBGGRR, red in the low byte.
struct CharFormat {
    std::uint32_t cbSize = 0;
    std::uint32_t dwMask = 0;
    std::uint32_t dwEffects = 0;
    std::int32_t yHeight = 0;  // twips
    std::int32_t yOffset = 0;
    std::uint32_t crTextColor = 0;
    std::uint8_t bCharSet = 0;
    std::uint8_t bPitchAndFamily = 0;
    std::array<char, 32> szFaceName{};  // at most 31 characters and a NUL

    std::string_view FaceName() const;
    void SetFaceName(std::string_view face);  // cut to 31 characters
    bool operator==(const CharFormat&) const = default;
};

inline constexpr std::uint32_t kCharFormatSize = 60;

// Mask flags
inline constexpr std::uint32_t kCfmBold = 0x00000001;
inline constexpr std::uint32_t kCfmItalic = 0x00000002;
inline constexpr std::uint32_t kCfmUnderline = 0x00000004;
inline constexpr std::uint32_t kCfmFace = 0x20000000;
inline constexpr std::uint32_t kCfmColor = 0x40000000;
inline constexpr std::uint32_t kCfmSize = 0x80000000;

// Effect flags
inline constexpr std::uint32_t kCfeBold = 0x0001;
inline constexpr std::uint32_t kCfeItalic = 0x0002;
inline constexpr std::uint32_t kCfeUnderline = 0x0004;

// Pitch and family
inline constexpr std::uint8_t kDefaultPitch = 0;
inline constexpr std::uint8_t kFfSwiss = 0x20;

constexpr std::uint32_t Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return std::uint32_t{red} | std::uint32_t{green} << 8 | std::uint32_t{blue} << 16;
}

// `target` takes the attributes that `source`'s mask names; the rest stay as they were.
CharFormat MergeMasked(const CharFormat& target, const CharFormat& source);

}  // namespace kelvara
