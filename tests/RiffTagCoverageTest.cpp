// Every code that FFmpeg's AVI reader maps from a FourCC or format tag is named by one of our
// tables: each row of libavformat's RIFF tables and of the QuickTime video tags it also tries,
// aliases included, not only a codec's first tag.
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "codecs/StreamCodecName.h"
#include "reader/FourCC.h"
#include "tests/FfmpegTagRows.h"

namespace kelvara {
namespace {

using testing::Rows;
using testing::TagRow;

// FFmpeg's AVI reader tries the QuickTime tags after the RIFF ones, so a file may carry either.
class VideoTagCoverageTest : public ::testing::TestWithParam<const AVCodecTag* (*)()> {};

TEST_P(VideoTagCoverageTest, EveryTagIsNamed) {
    const AVCodecTag* const tables[] = {GetParam()(), nullptr};
    int checked = 0;
    for (const TagRow& row : Rows(tables[0])) {
        ASSERT_NE(av_codec_get_id(tables, row.tag), AV_CODEC_ID_NONE) << "row layout misread";
        if (row.tag == 0) continue;  // BI_RGB, which the "Uncompressed" row names
        const std::uint8_t code[4] = {static_cast<std::uint8_t>(row.tag), static_cast<std::uint8_t>(row.tag >> 8),
                                      static_cast<std::uint8_t>(row.tag >> 16), static_cast<std::uint8_t>(row.tag >> 24)};
        char name[kCodecNameBytes] = {}, company[kCodecNameBytes] = {};
        EXPECT_NE(NameVideoCodec(code, code, name, company), Catalogue::None)
            << avcodec_get_name(row.id) << " has the FourCC '" << FourCCText(code) << "'";
        ++checked;
    }
    EXPECT_GT(checked, 200);  // the whole table was read
}

INSTANTIATE_TEST_SUITE_P(Tables, VideoTagCoverageTest,
                         ::testing::Values(avformat_get_riff_video_tags, avformat_get_mov_video_tags),
                         [](const auto& info) { return info.index == 0 ? std::string("Riff") : std::string("Mov"); });

TEST(RiffTagCoverageTest, EveryAudioTagIsNamed) {
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    int checked = 0;
    for (const TagRow& row : Rows(tables[0])) {
        ASSERT_NE(av_codec_get_id(tables, row.tag), AV_CODEC_ID_NONE) << "row layout misread";
        if (row.tag > 0xFFFF) continue;  // a WAVE header's tag has 16 bits
        char name[kCodecNameBytes] = {}, company[kCodecNameBytes] = {};
        EXPECT_NE(NameAudioFormat(static_cast<std::uint16_t>(row.tag), nullptr, name, company), Catalogue::None)
            << avcodec_get_name(row.id) << " has the format tag 0x" << std::hex << row.tag;
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

}  // namespace
}  // namespace kelvara
