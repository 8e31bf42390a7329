// The format identity against FFmpeg itself: every tag of its RIFF video and audio tables and of
// its MOV video table, looked up as its AVI reader looks it up, and the AVI reader's own answers
// for handlers, PCM depths and SubFormat GUIDs, read from headers made here.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "codecs/FormatIdentity.h"
#include "codecs/FormatIdentityTables.h"
#include "tests/FfmpegTagRows.h"

namespace kelvara {
namespace {

using testing::Rows;
using testing::TagRow;

std::string Printable(std::uint32_t code) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned byte = code >> shift & 0xFF;
        text += byte >= 0x20 && byte < 0x7F ? std::string(1, static_cast<char>(byte)) : "\\" + std::to_string(byte);
    }
    return text;
}

std::uint32_t WithCase(std::uint32_t code, bool upper) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t byte = code >> shift & 0xFF;
        if (upper && byte >= 'a' && byte <= 'z') byte -= 32;
        if (!upper && byte >= 'A' && byte <= 'Z') byte += 32;
        out |= byte << shift;
    }
    return out;
}

// FFmpeg's AVI reader: the RIFF tags, then the MOV tags; each exact first, then case folded.
AVCodecID FfmpegVideoCodec(std::uint32_t code) {
    const AVCodecTag* const riff[] = {avformat_get_riff_video_tags(), nullptr};
    const AVCodecTag* const mov[] = {avformat_get_mov_video_tags(), nullptr};
    const AVCodecID id = av_codec_get_id(riff, code);
    return id != AV_CODEC_ID_NONE ? id : av_codec_get_id(mov, code);
}

TEST(FormatIdentityFfmpegTest, EveryVideoTagAsTheAviReaderMatchesIt) {
    std::set<std::uint32_t> codes;
    for (const AVCodecTag* table : {avformat_get_riff_video_tags(), avformat_get_mov_video_tags()}) {
        const AVCodecTag* const tables[] = {table, nullptr};
        for (const TagRow& row : Rows(table)) {
            ASSERT_NE(av_codec_get_id(tables, row.tag), AV_CODEC_ID_NONE) << "row layout misread";
            // The code as listed and with its letters in either case, which the reader folds.
            codes.insert({row.tag, WithCase(row.tag, true), WithCase(row.tag, false)});
        }
    }
    for (const std::uint32_t code : codes) {
        const AVCodecID expected = FfmpegVideoCodec(code);
        const auto format = VideoCompressionFormat(code);
        ASSERT_TRUE(format.has_value() || expected == AV_CODEC_ID_NONE) << "'" << Printable(code) << "'";
        if (expected == AV_CODEC_ID_NONE) continue;  // a case variant FFmpeg does not know either
        EXPECT_EQ(format->id, std::string_view(avcodec_get_name(expected))) << "'" << Printable(code) << "'";
        EXPECT_FALSE(format->name.empty()) << "'" << Printable(code) << "'";
    }
    EXPECT_GT(codes.size(), 600u);  // the tables were really read
}

TEST(FormatIdentityFfmpegTest, EveryAudioTagAsFfmpegMatchesIt) {
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    int checked = 0;
    for (const TagRow& row : Rows(tables[0])) {
        ASSERT_NE(av_codec_get_id(tables, row.tag), AV_CODEC_ID_NONE) << "row layout misread";
        // Format tags are 16 bits; 0xFFFE's format is its SubFormat's, never the tag's.
        if (row.tag > 0xFFFF || row.tag == 0xFFFE) continue;
        // A depth at which FFmpeg keeps its first mapping (the PCM depths are the next test's).
        const std::uint16_t bits = row.tag == 0x0003 ? 32 : 16;
        const auto format = AudioFormat(static_cast<std::uint16_t>(row.tag), bits, nullptr);
        ASSERT_TRUE(format.has_value()) << "tag 0x" << std::hex << row.tag;
        EXPECT_EQ(format->id, std::string_view(avcodec_get_name(av_codec_get_id(tables, row.tag)))) << "tag 0x" << std::hex << row.tag;
        EXPECT_FALSE(format->name.empty());
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

// An AVI file's header list with one stream, in memory, for FFmpeg's AVI reader to decide.
class AviHeader {
public:
    // Video: a bitmap header with this compression under this handler.
    static std::vector<std::uint8_t> Video(std::uint32_t handler, std::uint32_t compression) {
        AviHeader avi;
        avi.U32(40).U32(320).U32(240).U16(1).U16(24).U32(compression).U32(320 * 240 * 3).Zeros(16);
        return avi.File("vids", handler, 1, 25);
    }
    // Audio: a wave format with this tag and depth, and WAVE_FORMAT_EXTENSIBLE's extension with
    // these valid bits and SubFormat where one is given.
    static std::vector<std::uint8_t> Audio(std::uint16_t tag, std::uint16_t bits, const std::uint8_t* subFormat,
                                           std::uint16_t validBits) {
        AviHeader avi;
        const auto blockAlign = static_cast<std::uint16_t>(std::max(1, 2 * ((bits + 7) / 8)));
        avi.U16(tag).U16(2).U32(48000).U32(48000u * blockAlign).U16(blockAlign).U16(bits);
        avi.U16(subFormat != nullptr ? 22 : 0);
        if (subFormat != nullptr) {
            avi.U16(validBits).U32(3);
            for (int i = 0; i < 16; ++i) avi.bytes_.push_back(subFormat[i]);
        }
        return avi.File("auds", 0, blockAlign, 48000u * blockAlign);
    }

private:
    AviHeader& U16(std::uint32_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    AviHeader& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    AviHeader& Id(const char* text) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(text[i]));
        return *this;
    }
    AviHeader& Zeros(std::size_t count) {
        bytes_.resize(bytes_.size() + count);
        return *this;
    }

    // The whole file around the format chunk that bytes_ holds.
    std::vector<std::uint8_t> File(const char* type, std::uint32_t handler, std::uint32_t scale, std::uint32_t rate) {
        const std::vector<std::uint8_t> format = bytes_;
        bytes_.clear();
        const auto strlSize = static_cast<std::uint32_t>(4 + 8 + 56 + 8 + format.size());
        const auto hdrlSize = 4 + 8 + 56 + 8 + strlSize;
        Id("RIFF").U32(4 + 8 + hdrlSize + 8 + 4).Id("AVI ");
        Id("LIST").U32(hdrlSize).Id("hdrl");
        Id("avih").U32(56).U32(40000).U32(0).U32(0).U32(0).U32(1).U32(0).U32(1).U32(0).U32(320).U32(240).Zeros(16);
        Id("LIST").U32(strlSize).Id("strl");
        Id("strh").U32(56).Id(type).U32(handler).U32(0).U32(0).U32(0).U32(scale).U32(rate).U32(0).U32(1).U32(0);
        U32(0xFFFFFFFF).U32(0).Zeros(8);
        Id("strf").U32(static_cast<std::uint32_t>(format.size()));
        bytes_.insert(bytes_.end(), format.begin(), format.end());
        Id("LIST").U32(4).Id("movi");
        return bytes_;
    }

    std::vector<std::uint8_t> bytes_;
};

struct Reading {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
    auto& reading = *static_cast<Reading*>(opaque);
    const std::size_t left = reading.bytes->size() - reading.at;
    if (left == 0) return AVERROR_EOF;
    const std::size_t count = std::min(left, static_cast<std::size_t>(size));
    std::memcpy(buffer, reading.bytes->data() + reading.at, count);
    reading.at += count;
    return static_cast<int>(count);
}

// The codec FFmpeg's AVI reader gives the file's stream; none where it cannot read the header.
std::optional<AVCodecID> FfmpegAviCodec(const std::vector<std::uint8_t>& bytes) {
    av_log_set_level(AV_LOG_QUIET);  // headers made to be odd make FFmpeg talk
    Reading reading{&bytes};
    constexpr int kBufferBytes = 4096;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferBytes));
    AVIOContext* io = avio_alloc_context(buffer, kBufferBytes, 0, &reading, ReadPacket, nullptr, nullptr);
    AVFormatContext* context = avformat_alloc_context();
    context->pb = io;
    std::optional<AVCodecID> codec;
    if (avformat_open_input(&context, nullptr, av_find_input_format("avi"), nullptr) == 0) {
        if (context->nb_streams == 1) codec = context->streams[0]->codecpar->codec_id;
        avformat_close_input(&context);
    }
    av_freep(&io->buffer);
    avio_context_free(&io);
    return codec;
}

void ExpectSameAsFfmpeg(std::uint16_t tag, std::uint16_t bits, const std::uint8_t* subFormat, std::uint16_t validBits) {
    SCOPED_TRACE("tag 0x" + std::to_string(tag) + ", " + std::to_string(bits) + " bits, " + std::to_string(validBits) +
                 " valid");
    const auto expected = FfmpegAviCodec(AviHeader::Audio(tag, bits, subFormat, validBits));
    ASSERT_TRUE(expected.has_value()) << "FFmpeg did not read the header";
    // FFmpeg decides an extensible stream by its valid bits where they are given.
    const auto format = AudioFormat(tag, subFormat != nullptr && validBits != 0 ? validBits : bits, subFormat);
    if (*expected == AV_CODEC_ID_NONE) {
        EXPECT_FALSE(format.has_value()) << format->id;
    } else {
        ASSERT_TRUE(format.has_value()) << avcodec_get_name(*expected);
        EXPECT_EQ(format->id, std::string_view(avcodec_get_name(*expected)));
    }
}

std::array<std::uint8_t, 16> GuidWithTag(std::uint32_t tag, const std::uint8_t* tail) {
    std::array<std::uint8_t, 16> guid{};
    for (int i = 0; i < 4; ++i) guid[i] = static_cast<std::uint8_t>(tag >> 8 * i);
    std::memcpy(guid.data() + 4, tail, 12);
    return guid;
}

constexpr std::uint8_t kKsDataFormatTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::uint8_t kAmbisonicTail[12] = {0x21, 0x07, 0xD3, 0x11, 0x86, 0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};
constexpr std::uint8_t kShiftedTail[12] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA};

TEST(FormatIdentityFfmpegTest, PcmDepthsAsTheAviReaderDecidesThem) {
    for (const std::uint16_t bits : {0, 1, 8, 12, 16, 20, 24, 32, 40, 48, 64, 65}) {
        ExpectSameAsFfmpeg(0x0001, bits, nullptr, 0);
        ExpectSameAsFfmpeg(0x0003, bits, nullptr, 0);
    }
    ExpectSameAsFfmpeg(0x0011, 4, nullptr, 0);
    ExpectSameAsFfmpeg(0x0011, 8, nullptr, 0);  // FFmpeg's Zork ADPCM
    for (const std::uint16_t bits : {8, 16, 24, 32}) {
        for (const std::uint8_t* tail : {kKsDataFormatTail, kAmbisonicTail, kShiftedTail}) {
            const auto pcm = GuidWithTag(0x0001, tail), ieee = GuidWithTag(0x0003, tail);
            ExpectSameAsFfmpeg(0xFFFE, 32, pcm.data(), bits);  // 24 valid bits in 32: pcm_s24le
            ExpectSameAsFfmpeg(0xFFFE, bits, pcm.data(), 0);
            ExpectSameAsFfmpeg(0xFFFE, 32, ieee.data(), 0);
        }
    }
}

TEST(FormatIdentityFfmpegTest, SubFormatGuidsAsTheAviReaderDecidesThem) {
    for (const auto& row : format_tables::kSubFormatGuids) {
        SCOPED_TRACE(std::string(row.id));
        ExpectSameAsFfmpeg(0xFFFE, 16, row.guid, 16);
    }
    // A KSDATAFORMAT GUID for each tag FFmpeg knows, a tag beyond 16 bits, and a GUID nobody knows.
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    for (const TagRow& row : Rows(tables[0])) {
        // 0xFFFE inside a SubFormat is no format (FFmpeg's answer there is its DFPWM placeholder).
        if (row.tag <= 0xFFFF && row.tag != 0x0001 && row.tag != 0x0003 && row.tag != 0xFFFE) {
            ExpectSameAsFfmpeg(0xFFFE, 16, GuidWithTag(row.tag, kKsDataFormatTail).data(), 0);
        }
    }
    ExpectSameAsFfmpeg(0xFFFE, 16, GuidWithTag(0x12340001, kKsDataFormatTail).data(), 0);
    const std::uint8_t unknown[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ExpectSameAsFfmpeg(0xFFFE, 16, unknown, 0);
}

std::uint32_t Code(const char (&text)[5]) { return FourCCValue(text); }

// The compression decides, the handler only where the compression is unknown to FFmpeg too.
TEST(FormatIdentityFfmpegTest, HandlersAsTheAviReaderTreatsThem) {
    const std::uint32_t pairs[][2] = {
        {Code("cvid"), 0},            {Code("DIB "), 0},           {0, 0},
        {Code("ffds"), Code("H264")}, {Code("cvid"), Code("IV41")}, {Code("XVID"), Code("FMP4")},
        {Code("divx"), Code("DIV3")}, {Code("RLE "), 1},           {Code("mjpg"), Code("dvsd")},
        {Code("H264"), Code("apcn")}, {Code("rle "), Code("rle ")},
    };
    for (const auto& [handler, compression] : pairs) {
        SCOPED_TRACE("'" + Printable(handler) + "' over '" + Printable(compression) + "'");
        const auto expected = FfmpegAviCodec(AviHeader::Video(handler, compression));
        ASSERT_TRUE(expected.has_value());
        const auto format = VideoFormat(compression, handler);
        ASSERT_TRUE(format.has_value());
        EXPECT_EQ(format->id, std::string_view(avcodec_get_name(*expected)));
    }
}

}  // namespace
}  // namespace kelvara
