// Every codec that FFmpeg's AVI demuxer maps from a FourCC or format tag is named by one of
// our tables: the RIFF tags come from libavformat's public tables, for every codec id that
// libavcodec describes.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "codecs/StreamCodecName.h"
#include "reader/FourCC.h"

namespace kelvara {
namespace {

TEST(RiffTagCoverageTest, EveryVideoTagIsNamed) {
    const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
    int checked = 0;
    for (const AVCodecDescriptor* codec = avcodec_descriptor_next(nullptr); codec != nullptr;
         codec = avcodec_descriptor_next(codec)) {
        const unsigned tag = av_codec_get_tag(tables, codec->id);
        if (tag == 0) continue;  // no tag, or BI_RGB, which the "Uncompressed" row names
        const std::uint8_t code[4] = {static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8),
                                      static_cast<std::uint8_t>(tag >> 16), static_cast<std::uint8_t>(tag >> 24)};
        char name[kCodecNameBytes] = {}, company[kCodecNameBytes] = {};
        EXPECT_NE(NameVideoCodec(code, code, name, company), Catalogue::None)
            << codec->name << " has the FourCC '" << FourCCText(code) << "'";
        ++checked;
    }
    EXPECT_GT(checked, 100);  // the tables were really read
}

TEST(RiffTagCoverageTest, EveryAudioTagIsNamed) {
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    int checked = 0;
    for (const AVCodecDescriptor* codec = avcodec_descriptor_next(nullptr); codec != nullptr;
         codec = avcodec_descriptor_next(codec)) {
        const unsigned tag = av_codec_get_tag(tables, codec->id);
        if (tag == 0) continue;
        char name[kCodecNameBytes] = {}, company[kCodecNameBytes] = {};
        EXPECT_NE(NameAudioFormat(static_cast<std::uint16_t>(tag), std::nullopt, name, company), Catalogue::None)
            << codec->name << " has the format tag 0x" << std::hex << tag;
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

}  // namespace
}  // namespace kelvara
