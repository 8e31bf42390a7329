#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The rows behind codecs/FormatIdentity.h; only it and its tests read them.
namespace kelvara::format_tables {

struct FormatName {
    std::string_view id;
    std::string_view name;
};

struct VideoTag {
    std::uint32_t code;
    std::string_view id;
};

struct AudioTag {
    std::uint16_t tag;
    std::string_view id;
};

// The names of raw layouts (id rawvideo), by compression code.
struct RawLayout {
    std::uint32_t code;
    std::string_view name;
};

// A SubFormat GUID that carries no format tag, as its 16 bytes are stored.
struct SubFormatGuid {
    std::uint8_t guid[16];
    std::string_view id;
};

// A code with its ASCII letters upper-cased, as FFmpeg's tag lookup compares codes the second time.
constexpr std::uint32_t UpperCased(std::uint32_t code) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t byte = code >> shift & 0xFF;
        if (byte >= 'a' && byte <= 'z') byte -= 'a' - 'A';
        out |= byte << shift;
    }
    return out;
}

// One display name per format id.
extern const std::span<const FormatName> kFormatNames;
// FFmpeg's RIFF video tags, then the MOV video tags that its AVI reader reaches, in FFmpeg's order;
// then codes of our own that FFmpeg lacks, which fold to none of FFmpeg's.
extern const std::span<const VideoTag> kFfmpegVideoTags;
extern const std::span<const VideoTag> kOwnVideoTags;
// Codes that a stream header's handler uses for an encoder or family, never a format (see
// VideoHandlerFormat), and handler codes that mean another format than the same compression.
extern const std::span<const std::uint32_t> kHandlersNamingNoFormat;
extern const std::span<const VideoTag> kHandlerMeanings;
extern const std::span<const RawLayout> kRawLayouts;
// FFmpeg's RIFF audio tags, then tags of our own that FFmpeg lacks.
extern const std::span<const AudioTag> kFfmpegAudioTags;
extern const std::span<const AudioTag> kOwnAudioTags;
extern const std::span<const SubFormatGuid> kSubFormatGuids;

}  // namespace kelvara::format_tables
