#include "codecs/FormatIdentity.h"

#include <cstring>

#include "codecs/FormatIdentityTables.h"

namespace kelvara {

using namespace format_tables;

namespace {

constexpr std::string_view kRawVideo = "rawvideo";
constexpr std::uint16_t kPcm = 0x0001, kIeeeFloat = 0x0003, kExtensible = 0xFFFE;

std::string_view NameOf(std::string_view id) {
    for (const FormatName& row : kFormatNames) {
        if (row.id == id) return row.name;
    }
    return {};  // unreachable: the tables' static checks give every id a name
}

FormatIdentity Identity(std::string_view id) { return {id, NameOf(id)}; }

// FFmpeg's tag lookup: an exact match anywhere first, then the first row that matches with
// letters upper-cased.
const VideoTag* FindCode(std::uint32_t code) {
    const std::span<const VideoTag> tables[] = {kFfmpegVideoTags, kOwnVideoTags};
    for (const auto& table : tables) {
        for (const VideoTag& row : table) {
            if (row.code == code) return &row;
        }
    }
    const std::uint32_t upper = UpperCased(code);
    for (const auto& table : tables) {
        for (const VideoTag& row : table) {
            if (UpperCased(row.code) == upper) return &row;
        }
    }
    return nullptr;
}

std::optional<FormatIdentity> RawLayoutIdentity(std::uint32_t code) {
    for (const RawLayout& row : kRawLayouts) {
        if (UpperCased(row.code) == UpperCased(code)) return FormatIdentity{kRawVideo, row.name};
    }
    return Identity(kRawVideo);
}

std::optional<FormatIdentity> FindTag(std::uint16_t tag) {
    for (const auto& table : {kFfmpegAudioTags, kOwnAudioTags}) {
        for (const AudioTag& row : table) {
            if (row.tag == tag) return Identity(row.id);
        }
    }
    return std::nullopt;
}

// PCM by its bytes per sample as FFmpeg counts them (bits rounded up): one byte is unsigned,
// two to four and eight are signed, other sizes have no codec.
std::optional<FormatIdentity> PcmByDepth(std::uint16_t bits) {
    switch ((bits + 7) / 8) {
        case 1: return Identity("pcm_u8");
        case 2: return Identity("pcm_s16le");
        case 3: return Identity("pcm_s24le");
        case 4: return Identity("pcm_s32le");
        case 8: return Identity("pcm_s64le");
        default: return std::nullopt;
    }
}

std::optional<FormatIdentity> FloatByDepth(std::uint16_t bits) {
    if (bits == 32) return Identity("pcm_f32le");
    if (bits == 64) return Identity("pcm_f64le");
    return std::nullopt;
}

std::optional<FormatIdentity> TagFormat(std::uint32_t tag, std::uint16_t bits) {
    if (tag > 0xFFFF) return std::nullopt;
    if (tag == kPcm || tag == kIeeeFloat) {
        if (bits == 0 || bits > 64) return std::nullopt;
        return tag == kPcm ? PcmByDepth(bits) : FloatByDepth(bits);
    }
    auto format = FindTag(static_cast<std::uint16_t>(tag));
    // FFmpeg reads 8-bit IMA ADPCM as Zork Nemesis's ADPCM.
    if (format && format->id == "adpcm_ima_wav" && bits == 8) return Identity("adpcm_zork");
    return format;
}

// The twelve bytes after a SubFormat's first four, in the three families that carry a format
// tag there: KSDATAFORMAT's, the ambisonic one, and the shifted copy some writers store.
constexpr std::uint8_t kTagGuidTails[][12] = {
    {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71},
    {0x21, 0x07, 0xD3, 0x11, 0x86, 0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA},
};

std::optional<FormatIdentity> SubFormat(const std::uint8_t* guid, std::uint16_t bits) {
    for (const auto& tail : kTagGuidTails) {
        if (std::memcmp(guid + 4, tail, sizeof tail) == 0) {
            const std::uint32_t tag = guid[0] | guid[1] << 8 | guid[2] << 16 | static_cast<std::uint32_t>(guid[3]) << 24;
            return TagFormat(tag, bits);
        }
    }
    return VendorSubFormat(guid);
}

bool NamesNoFormat(std::uint32_t handler) {
    for (const std::uint32_t code : kHandlersNamingNoFormat) {
        if (UpperCased(code) == UpperCased(handler)) return true;
    }
    return false;
}

}  // namespace

std::optional<FormatIdentity> VideoCompressionFormat(std::uint32_t biCompression) {
    const VideoTag* row = FindCode(biCompression);
    if (row == nullptr) return std::nullopt;
    if (row->id == kRawVideo) return RawLayoutIdentity(biCompression);
    return Identity(row->id);
}

std::optional<FormatIdentity> VideoHandlerFormat(std::uint32_t fccHandler) {
    if (NamesNoFormat(fccHandler)) return std::nullopt;
    for (const VideoTag& row : kHandlerMeanings) {
        if (UpperCased(row.code) == UpperCased(fccHandler)) return Identity(row.id);
    }
    return VideoCompressionFormat(fccHandler);
}

std::optional<FormatIdentity> VideoFormat(std::uint32_t biCompression, std::uint32_t fccHandler) {
    if (auto format = VideoCompressionFormat(biCompression)) return format;
    return VideoHandlerFormat(fccHandler);
}

bool HandlerNamesOtherFormat(std::uint32_t fccHandler, std::uint32_t biCompression) {
    // The same code in both places names one format, however each table reads it alone
    // ("rle " is QuickTime RLE as a compression, but "RLE " as a handler is Microsoft RLE).
    if (fccHandler == biCompression) return false;
    const auto handler = VideoHandlerFormat(fccHandler);
    const auto compression = VideoCompressionFormat(biCompression);
    return handler && compression && handler->id != compression->id;
}

std::optional<FormatIdentity> AudioFormat(std::uint16_t formatTag, std::uint16_t bitsPerSample,
                                          const std::uint8_t* subFormatGuid) {
    if (formatTag != kExtensible) return TagFormat(formatTag, bitsPerSample);
    if (subFormatGuid == nullptr) return std::nullopt;
    return SubFormat(subFormatGuid, bitsPerSample);
}

std::optional<FormatIdentity> VendorSubFormat(const std::uint8_t* guid) {
    for (const SubFormatGuid& row : kSubFormatGuids) {
        if (std::memcmp(guid, row.guid, sizeof row.guid) == 0) return Identity(row.id);
    }
    return std::nullopt;
}

std::optional<FormatIdentity> FormatById(std::string_view id) {
    for (const FormatName& row : kFormatNames) {
        if (row.id == id) return FormatIdentity{row.id, row.name};
    }
    return std::nullopt;
}

}  // namespace kelvara
