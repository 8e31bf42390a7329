// The format identity's decisions, and its coverage of both catalogues. Its agreement with FFmpeg
// code by code is FormatIdentityFfmpegTest's.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "codecs/ExtendedCatalogue.h"
#include "codecs/FormatIdentity.h"
#include "codecs/FormatIdentityTables.h"

namespace kelvara {
namespace {

std::uint32_t Code(std::string_view text) {
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < 4 && i < text.size(); ++i) code |= std::uint32_t{static_cast<std::uint8_t>(text[i])} << 8 * i;
    return code;
}

std::string Printable(std::uint32_t code) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto byte = static_cast<char>(code >> shift & 0xFF);
        text += byte >= 0x20 && byte < 0x7F ? std::string(1, byte) : "\\" + std::to_string(code >> shift & 0xFF);
    }
    return text;
}

// Where a video stream's format comes from.
enum class From { Compression, Handler, Nowhere };

struct VideoCase {
    const char* handler;
    const char* compression;  // "\1" is BI_RLE8; an empty text is 0 (BI_RGB)
    From from;
    bool handlerDiffers;
};

// Pairs seen in real files, and the edges of each rule.
constexpr VideoCase kVideoCases[] = {
    {"ffds", "H264", From::Compression, false},  // ffdshow's code names the encoder, not H.264's rival
    {"FFDS", "XVID", From::Compression, false},
    {"FVFW", "FMP4", From::Compression, false},
    {"cvid", "IV41", From::Compression, true},  // Cinepak's handler over Indeo 4 data
    {"XVID", "FMP4", From::Compression, false},  // one format, MPEG-4 Visual, under two codes
    {"xvid", "DX50", From::Compression, false},
    {"divx", "DIV3", From::Compression, false},  // DivX 3's handler over MS MPEG-4 v3
    {"MJPG", "dvsd", From::Compression, true},
    {"msvc", "CRAM", From::Compression, false},  // Microsoft Video 1 under both its codes
    {"RLE ", "\1", From::Compression, false},    // Microsoft RLE as handler, BI_RLE8 as compression
    {"rle ", "rle ", From::Compression, false},  // one code in both places, though each reads it otherwise alone
    {"H264", "avc1", From::Compression, false},
    {"YV12", "I420", From::Compression, false},  // both raw
    {"DIB ", "", From::Compression, false},
    {"", "", From::Compression, false},
    {"cvid", "", From::Compression, true},  // FFmpeg decodes BI_RGB as raw whatever the handler says
    {"", "ZZZ9", From::Nowhere, false},     // 0 over an unknown code
    {"FFDS", "ZZZ9", From::Nowhere, false},
    {"XVID", "ZZZ9", From::Handler, false},  // unknown compression: the handler is all there is
    {"ZZZ8", "ZZZ9", From::Nowhere, false},
};

TEST(FormatIdentityTest, VideoFormatAndHandlerDiffers) {
    for (const VideoCase& c : kVideoCases) {
        SCOPED_TRACE(std::string(c.handler) + " over " + Printable(Code(c.compression)));
        const std::uint32_t handler = Code(c.handler), compression = Code(c.compression);
        const auto format = VideoFormat(compression, handler);
        switch (c.from) {
            case From::Compression:
                ASSERT_TRUE(format.has_value());
                EXPECT_EQ(format->id, VideoCompressionFormat(compression)->id);
                break;
            case From::Handler:
                ASSERT_TRUE(format.has_value());
                EXPECT_FALSE(VideoCompressionFormat(compression).has_value());
                EXPECT_EQ(format->id, VideoHandlerFormat(handler)->id);
                break;
            case From::Nowhere: EXPECT_FALSE(format.has_value()); break;
        }
        EXPECT_EQ(HandlerNamesOtherFormat(handler, compression), c.handlerDiffers);
    }
}

TEST(FormatIdentityTest, TheIdsUsersJoinOn) {
    EXPECT_EQ(VideoFormat(Code("H264"), Code("ffds"))->id, "h264");
    EXPECT_EQ(VideoFormat(Code("XVID"), Code("XVID"))->id, "mpeg4");
    EXPECT_EQ(VideoFormat(0, Code("DIB "))->id, "rawvideo");
    EXPECT_EQ(VideoFormat(Code("I420"), 0)->id, "rawvideo");
    // A raw layout has its own name under the one id.
    const auto i420 = VideoCompressionFormat(Code("I420")), yv12 = VideoCompressionFormat(Code("YV12"));
    EXPECT_NE(i420->name, FormatById("rawvideo")->name);
    EXPECT_NE(i420->name, yv12->name);
    EXPECT_EQ(FormatById("rawvideo")->id, "rawvideo");
    EXPECT_FALSE(FormatById("no such format").has_value());
}

// A layout's name is reached only through a code that is raw video.
TEST(FormatIdentityTest, EveryRawLayoutNameIsReached) {
    std::set<std::string_view> names;
    for (const auto& row : format_tables::kRawLayouts) {
        const auto format = VideoCompressionFormat(row.code);
        ASSERT_TRUE(format.has_value()) << Printable(row.code);
        EXPECT_EQ(format->id, "rawvideo") << Printable(row.code);
        EXPECT_EQ(format->name, row.name) << Printable(row.code);
        EXPECT_TRUE(names.insert(row.name).second) << "two layouts named " << row.name;
    }
}

// A SubFormat GUID as WAVE_FORMAT_EXTENSIBLE stores it.
using Guid = std::array<std::uint8_t, 16>;
constexpr Guid KsDataFormat(std::uint16_t tag) {
    return {static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8), 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
}
// {A7FB87AF-2D02-42FB-A4D4-05CD93843BDD}
constexpr Guid kEac3 = {0xAF, 0x87, 0xFB, 0xA7, 0x02, 0x2D, 0xFB, 0x42,
                        0xA4, 0xD4, 0x05, 0xCD, 0x93, 0x84, 0x3B, 0xDD};
constexpr Guid kUnknownGuid = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                               0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};

struct AudioCase {
    std::uint16_t tag;
    std::uint16_t bits;
    std::optional<Guid> subFormat;
    const char* id;  // null: no format
};

const AudioCase kAudioCases[] = {
    {0x2000, 16, std::nullopt, "ac3"},
    {0x0055, 0, std::nullopt, "mp3"},
    {0x0001, 8, std::nullopt, "pcm_u8"},
    {0x0001, 16, std::nullopt, "pcm_s16le"},
    {0x0001, 24, std::nullopt, "pcm_s24le"},
    {0x0001, 32, std::nullopt, "pcm_s32le"},
    {0x0001, 12, std::nullopt, "pcm_s16le"},  // FFmpeg counts whole bytes
    {0x0001, 0, std::nullopt, nullptr},
    {0x0001, 48, std::nullopt, nullptr},
    {0x0003, 32, std::nullopt, "pcm_f32le"},
    {0x0003, 64, std::nullopt, "pcm_f64le"},
    {0x0003, 16, std::nullopt, nullptr},
    {0xFFFE, 16, std::nullopt, nullptr},  // extensible without its extension
    {0xFFFE, 24, KsDataFormat(0x0001), "pcm_s24le"},
    {0xFFFE, 32, KsDataFormat(0x0003), "pcm_f32le"},
    {0xFFFE, 16, KsDataFormat(0x2000), "ac3"},
    {0xFFFE, 16, kEac3, "eac3"},
    {0xFFFE, 16, kUnknownGuid, nullptr},
    {0xFFFE, 16, KsDataFormat(0xFFFE), nullptr},
    {0x0000, 16, std::nullopt, nullptr},
    {0xABCD, 16, std::nullopt, nullptr},
    {0x0001, 16, kEac3, "pcm_s16le"},  // a SubFormat counts only under 0xFFFE
};

TEST(FormatIdentityTest, AudioFormat) {
    for (const AudioCase& c : kAudioCases) {
        SCOPED_TRACE("tag " + std::to_string(c.tag) + ", " + std::to_string(c.bits) + " bits" +
                     (c.subFormat ? ", with a SubFormat" : ""));
        const auto format = AudioFormat(c.tag, c.bits, c.subFormat ? c.subFormat->data() : nullptr);
        if (c.id == nullptr) {
            EXPECT_FALSE(format.has_value()) << format->id;
        } else {
            ASSERT_TRUE(format.has_value());
            EXPECT_EQ(format->id, c.id);
            EXPECT_EQ(format->name, FormatById(c.id)->name);
        }
    }
}

// Catalogue codes whose format is not on record. Every other code of both catalogues has one,
// so a new row cannot slip by without a decision.
const std::set<std::string> kVideoCodesWithoutFormat = {
    "3IV1", "ANIM", "BTCV", "CC12", "CHAM", "CMYK", "CWLT", "DVE2", "FLJP", "FVF1", "GWLT", "H260", "H267",
    "H268", "H269", "IAN ", "ICLB", "ILVC", "ILVR", "MPV4", "MRCA", "PHMO", "QPEQ", "RGBT", "RVX ", "SDCC",
    "SFMC", "SMSC", "SMSD", "SPLC", "SQZ2", "SV10", "TLMS", "TLST", "TMIC", "TMOT", "V655", "VCR3", "VCR4",
    "VCR5", "VCR6", "VCR7", "VCR8", "VCR9", "VDCT", "VDOM", "VIDS", "VIFP", "VLV1", "WBVC", "XLV0", "YC12",
    "ZPEG",
};
const std::set<std::uint16_t> kAudioTagsWithoutFormat = {
    0x0000, 0x0004, 0x0005, 0x0012, 0x0013, 0x0015, 0x0016, 0x0018, 0x0019, 0x0021, 0x0023, 0x0024, 0x0025,
    0x0026, 0x0027, 0x0028, 0x0030, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0039, 0x003A, 0x003B, 0x003C,
    0x003D, 0x0052, 0x0053, 0x0059, 0x0060, 0x0063, 0x0066, 0x0067, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0076, 0x0077, 0x0078, 0x0079, 0x0080, 0x0081, 0x0082, 0x0084, 0x0085, 0x0086, 0x0088, 0x0089, 0x0091,
    0x0092,  // AC-3 in S/PDIF bursts, not an AC-3 stream
    0x0097, 0x0098, 0x0099, 0x0100, 0x0101, 0x0112, 0x0123, 0x0202, 0x0203, 0x0220, 0x0300, 0x0400, 0x0680,
    0x1000, 0x1001, 0x1002, 0x1003, 0x1004, 0x1100, 0x1400, 0x1401,
    0xFFFE,  // its format is the SubFormat's
};

template <typename Check>
void ForEachVideoCode(Check check) {
    for (const VideoCodecEntry* row = VideoCodecTable; row->fourCC[0] != '-'; ++row) check(row->fourCC);
    for (const VideoCodecEntry* row = ExtendedVideoCodecTable; row->fourCC[0] != '-'; ++row) check(row->fourCC);
}

template <typename Check>
void ForEachAudioTag(Check check) {
    for (const AudioFormatEntry* row = AudioFormatTable; row->formatTag >= 0; ++row) check(row->formatTag);
    for (const AudioFormatEntry* row = ExtendedAudioFormatTable; row->formatTag >= 0; ++row) check(row->formatTag);
}

TEST(FormatIdentityTest, EveryCatalogueCodeHasAFormatOrIsListedWithout) {
    std::set<std::string> seenWithout;
    ForEachVideoCode([&](const char (&fourCC)[5]) {
        const std::string key(fourCC, 4);
        const std::uint32_t code = Code(key);
        const bool listed = kVideoCodesWithoutFormat.count(key) != 0;
        const auto format = VideoCompressionFormat(code);
        EXPECT_NE(format.has_value(), listed) << "'" << Printable(code) << "'";
        if (format) {
            EXPECT_FALSE(format->name.empty()) << Printable(code);
        }
        if (listed) seenWithout.insert(key);
    });
    EXPECT_EQ(seenWithout, kVideoCodesWithoutFormat);  // the list holds catalogue codes only

    std::set<std::uint16_t> tagsWithout;
    ForEachAudioTag([&](std::int32_t tag) {
        const auto formatTag = static_cast<std::uint16_t>(tag);
        const bool listed = kAudioTagsWithoutFormat.count(formatTag) != 0;
        // A depth at which the PCM and float tags have a format.
        const auto format = AudioFormat(formatTag, formatTag == 0x0003 ? 32 : 16, nullptr);
        EXPECT_NE(format.has_value(), listed) << "tag 0x" << std::hex << tag;
        if (listed) tagsWithout.insert(formatTag);
    });
    EXPECT_EQ(tagsWithout, kAudioTagsWithoutFormat);
}

}  // namespace
}  // namespace kelvara
