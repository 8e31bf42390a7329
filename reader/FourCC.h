#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kelvara {

// A four-byte RIFF identifier as it stands in the file.
struct FourCC {
    std::array<std::uint8_t, 4> bytes{};

    static constexpr FourCC FromText(const char (&text)[5]) {
        return FourCC{{static_cast<std::uint8_t>(text[0]), static_cast<std::uint8_t>(text[1]),
                       static_cast<std::uint8_t>(text[2]), static_cast<std::uint8_t>(text[3])}};
    }

    // Byte for byte: "vids" is video, "VIDS" is not.
    bool operator==(const FourCC&) const = default;

    // As zero-terminated text, ignoring the case of ASCII letters only; a NUL ends the text
    // early, so an identifier with a NUL inside matches no four-letter identifier.
    bool MatchesIgnoringCase(const FourCC& other) const;
};

// Four bytes as text; bytes that are not printable ASCII, and the backslash, as \xNN.
std::string FourCCText(const std::uint8_t* bytes);

inline constexpr FourCC kRiffId = FourCC::FromText("RIFF");
inline constexpr FourCC kAviFormId = FourCC::FromText("AVI ");
inline constexpr FourCC kListId = FourCC::FromText("LIST");
inline constexpr FourCC kHdrlId = FourCC::FromText("hdrl");
inline constexpr FourCC kAvihId = FourCC::FromText("avih");
inline constexpr FourCC kStrlId = FourCC::FromText("strl");
inline constexpr FourCC kStrhId = FourCC::FromText("strh");
inline constexpr FourCC kStrfId = FourCC::FromText("strf");
inline constexpr FourCC kStrnId = FourCC::FromText("strn");
inline constexpr FourCC kJunkId = FourCC::FromText("JUNK");
inline constexpr FourCC kVideoStreamType = FourCC::FromText("vids");

}  // namespace kelvara
