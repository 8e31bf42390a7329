// The decoder module in this process, against the GStreamer registry and libavcodec that this
// machine really has: each element named must exist for gst-inspect-1.0 as well.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "decoders/StreamDecoders.h"
#include "samples/AviBuilder.h"
#include "tests/FactsInspection.h"
#include "tests/TempFile.h"

namespace kelvara::decoders {
namespace {

using samples::StreamLayout;

// A 320 by 240 video stream that the lookup test expects to see in GStreamer's caps as
// width=(int)320, height=(int)240 and framerate=(fraction)25/1.
StreamLayout Video(const std::string& compression) {
    StreamLayout stream = samples::VideoStream(compression, 25, 1, 250);
    stream.bitmapWidth = 320;
    stream.bitmapHeight = 240;
    return stream;
}

// Two channels at 44100, which the audio branch of the lookup test looks for as rate=(int)44100
// and channels=(int)2.
StreamLayout Audio(std::uint16_t formatTag) {
    StreamLayout stream = samples::AudioStream(formatTag, 2, 44100);
    return stream;
}

// The stream's facts, from a file of that one stream written in code and read as the programs do.
StreamFacts FactsOf(const StreamLayout& stream) {
    // Builds a one-stream AVI and reads it back through CollectFacts in a temporary file. Reading
    // failures throw instead of returning, so a broken sample fails the test rather than giving
    // the lookup empty facts.
    samples::FileLayout layout;
    layout.streams = {stream};
    const testing::TempFile file(samples::BuildAvi(layout));
    RichTextDocument view;
    const std::optional<facts::FileFacts> facts = testing::CollectFacts(file.path().c_str(), view);
    if (!facts || facts->streams.size() != 1) throw std::runtime_error("the sample was not read");
    return facts->streams.front().headers;
}

// Whether GStreamer's own tool finds the element in its registry.
bool RegistryHas(const std::string& element) {
    // std::system returns the command's exit status. Only 0 counts as present, so a missing
    // gst-inspect-1.0 reads as a missing element too.
    const std::string command = "gst-inspect-1.0 --exists " + element;
    return std::system(command.c_str()) == 0;
}

// Each case ties one stream to both families' expected answers. The caps are checked only as a
// prefix, and the element only for membership, not position.
struct DecoderCase {
    const char* name;
    StreamLayout stream;
    const char* caps;        // how the caps begin
    const char* element;     // one element that must be among those found
    const char* plugin;
    const char* codec;       // FFmpeg's codec and decoder
    const char* decoder;
};

// The case's name in test listings, not its bytes.
void PrintTo(const DecoderCase& test, std::ostream* out) { *out << test.name; }

class DecoderLookupTest : public ::testing::TestWithParam<DecoderCase> {
protected:
    // A function-local static, built on first use, so every parameterised case shares one lookup
    // and its module load.
    static const DecoderLookup& Lookup() {
        static const DecoderLookup lookup(KELVARA_DECODER_MODULE_PATH);
        return lookup;
    }
};

TEST_P(DecoderLookupTest, NamesTheInstalledDecodersOfBothFamilies) {
    const DecoderCase& test = GetParam();
    const std::optional<StreamDecoders> answer = Lookup().Ask(FactsOf(test.stream));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->needed);
    EXPECT_TRUE(answer->playable);
    // With both families known and playable, nothing is missing.
    EXPECT_FALSE(answer->MissingDecoder());

    const GStreamerAnswer& gstreamer = answer->gstreamer;
    // The reason is printed only when GStreamer's state is not Known, to show why.
    ASSERT_EQ(gstreamer.state, Family::Known) << gstreamer.reason;
    EXPECT_EQ(gstreamer.caps.rfind(test.caps, 0), 0U) << gstreamer.caps;
    // As fixed as the headers allow.
    if (test.stream.fccType == "vids") {
        // Video caps must carry the size and rate from the headers; audio caps must carry rate and
        // channels.
        for (const char* field : {"width=(int)320", "height=(int)240", "framerate=(fraction)25/1"}) {
            EXPECT_NE(gstreamer.caps.find(field), std::string::npos) << gstreamer.caps;
        }
    } else {
        for (const char* field : {"rate=(int)44100", "channels=(int)2"}) {
            EXPECT_NE(gstreamer.caps.find(field), std::string::npos) << gstreamer.caps;
        }
    }
    // The named element only has to be among those found; the order is checked separately below.
    const auto expected = std::find_if(gstreamer.elements.begin(), gstreamer.elements.end(),
                                       [&](const GStreamerElement& element) { return element.name == test.element; });
    ASSERT_NE(expected, gstreamer.elements.end()) << test.element;
    EXPECT_EQ(expected->plugin, test.plugin);
    EXPECT_FALSE(expected->longName.empty());
    // The comparator a.rank > b.rank makes the check "ranks never rise", so elements.front() is
    // the highest-ranked one, which DecodersText names first.
    EXPECT_TRUE(std::is_sorted(gstreamer.elements.begin(), gstreamer.elements.end(),
                               [](const GStreamerElement& a, const GStreamerElement& b) { return a.rank > b.rank; }));
    // Every element returned must also be known to gst-inspect-1.0, so the module reads the same
    // registry as the system tool.
    for (const GStreamerElement& element : gstreamer.elements) {
        EXPECT_TRUE(RegistryHas(element.name)) << element.name;
        EXPECT_GE(element.rank, 64U) << element.name;  // what decodebin would try
    }
    // With the plugin present nothing needs installing, so there is neither an installer detail
    // nor a package list.
    EXPECT_FALSE(gstreamer.installerDetail);
    EXPECT_TRUE(gstreamer.packages.empty());

    ASSERT_EQ(answer->ffmpeg.state, Family::Known) << answer->ffmpeg.reason;
    EXPECT_EQ(answer->ffmpeg.codec, test.codec);
    // The comparison goes through std::optional, so an absent FFmpeg decoder fails against the
    // case's name instead of matching an empty string.
    EXPECT_EQ(answer->ffmpeg.decoder, std::optional<std::string>(test.decoder));
    EXPECT_EQ(DecodersText(*answer).rfind("GStreamer " + gstreamer.elements.front().name + " (", 0), 0U)
        << DecodersText(*answer);
}

// The lambda turns each case's name into the test name, e.g.
// Formats/DecoderLookupTest.NamesTheInstalledDecodersOfBothFamilies/Div3. Names must stay free of
// spaces, hence "H264LowerCase".
INSTANTIATE_TEST_SUITE_P(
    Formats, DecoderLookupTest,
    ::testing::Values(
        DecoderCase{"Div3", Video("DIV3"), "video/x-divx, divxversion=(int)3", "avdec_msmpeg4", "libav", "msmpeg4v3",
                    "msmpeg4"},
        DecoderCase{"Xvid", Video("XVID"), "video/mpeg, mpegversion=(int)4", "avdec_mpeg4", "libav", "mpeg4", "mpeg4"},
        DecoderCase{"Mjpg", Video("MJPG"), "image/jpeg", "jpegdec", "jpeg", "mjpeg", "mjpeg"},
        DecoderCase{"H264", Video("H264"), "video/x-h264", "avdec_h264", "libav", "h264", "h264"},
        // Lower case, as some writers give it: both families fold the case.
        DecoderCase{"H264LowerCase", Video("h264"), "video/x-h264", "avdec_h264", "libav", "h264", "h264"},
        DecoderCase{"Mp3", Audio(0x0055), "audio/mpeg, mpegversion=(int)1, layer=(int)3", "avdec_mp3", "libav", "mp3",
                    "mp3float"},
        DecoderCase{"Ac3", Audio(0x2000), "audio/x-ac3", "avdec_ac3", "libav", "ac3", "ac3"}),
    [](const auto& info) { return std::string{info.param.name}; });

// An audio stream's facts with the depth and, for WAVE_FORMAT_EXTENSIBLE, the valid bits and
// SubFormat changed in place, as other writers leave them.
StreamFacts AudioFacts(std::uint16_t formatTag, std::uint16_t bits, std::uint16_t blockAlign = 0) {
    // The block alignment goes into the layout before the file is built; the depth is patched
    // afterwards in the facts alone.
    StreamLayout stream = Audio(formatTag);
    stream.blockAlign = blockAlign;
    StreamFacts facts = FactsOf(stream);
    // The depth is stored little-endian over two bytes: 12 becomes 0x0C, 0x00. FFmpeg rounds it up
    // to whole bytes, so 12 bits gives pcm_s16le.
    facts.waveFormat[kWBitsPerSample] = static_cast<std::uint8_t>(bits);
    facts.waveFormat[kWBitsPerSample + 1] = static_cast<std::uint8_t>(bits >> 8);
    return facts;
}

// Starts from a real extensible PCM sample, so the extension exists, then overwrites its depth,
// valid bits and SubFormat.
StreamFacts ExtensibleFacts(std::uint16_t bits, std::uint16_t validBits, const std::array<std::uint8_t, 16>& guid) {
    StreamLayout stream = samples::AudioStream(0xFFFE, 2, 44100);
    stream.subFormatTag = 0x0001;
    StreamFacts facts = FactsOf(stream);
    if (!facts.waveExtension) throw std::runtime_error("the sample has no extension");
    // Block alignment is channels times bits over 8: two channels of 32 bits give 8. Only the low
    // byte is written, which holds every value used here.
    facts.waveFormat[kNBlockAlign] = static_cast<std::uint8_t>(stream.channels * bits / 8);
    facts.waveFormat[kWBitsPerSample] = static_cast<std::uint8_t>(bits);
    // The valid bits sit right after cbSize; 0 is the "valid bits not given" case, where FFmpeg
    // falls back to the full 32-bit depth.
    facts.waveFormat[kCbSize + 2] = static_cast<std::uint8_t>(validBits);
    std::copy(guid.begin(), guid.end(), facts.waveExtension->begin() + kSubFormat);
    return facts;
}

// KSDATAFORMAT's GUID for a format tag, and E-AC-3's own {A7FB87AF-2D02-42FB-A4D4-05CD93843BDD}.
constexpr std::array<std::uint8_t, 16> KsDataFormat(std::uint8_t tag) {
    // The tag fills the first byte and the other fifteen bytes are the same for every tag, so
    // KsDataFormat(0x01) and KsDataFormat(0x03) differ only there.
    return {tag, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
}
constexpr std::array<std::uint8_t, 16> kEac3Guid = {0xAF, 0x87, 0xFB, 0xA7, 0x02, 0x2D, 0xFB, 0x42,
                                                    0xA4, 0xD4, 0x05, 0xCD, 0x93, 0x84, 0x3B, 0xDD};

// FFmpeg's answer follows its AVI reader: the MOV video tags after the RIFF ones, PCM by the
// whole bytes of its depth (an extensible header's valid bits first), and the SubFormat rather
// than 0xFFFE, which FFmpeg's own tag table gives to DFPWM.
TEST(DecoderLookupFfmpegTest, MapsCodesAsFfmpegsAviReader) {
    // Each of these tests builds its own lookup from the module path, unlike the parameterised
    // suite's shared one.
    const DecoderLookup lookup(KELVARA_DECODER_MODULE_PATH);
    // An extensible tag with cbSize 0 has no SubFormat, so FFmpeg must answer Unknown rather than
    // fall back on 0xFFFE.
    StreamLayout noSubFormat = samples::AudioStream(0xFFFE, 2, 44100);  // cbSize 0
    const struct {
        const char* name;
        StreamFacts facts;
        const char* codec;  // null: FFmpeg knows no format
        const char* decoder;
    } cases[] = {
        {"ProRes, a MOV tag", FactsOf(Video("apcn")), "prores", "prores"},
        {"QuickTime RLE, a MOV tag", FactsOf(Video("rle ")), "qtrle", "qtrle"},
        {"RIFF before MOV", FactsOf(Video("XVID")), "mpeg4", "mpeg4"},
        {"the reader's unofficial HEVC", FactsOf(Video("hevc")), "hevc", "hevc"},
        {"DivX subtitles", FactsOf(Video("DXSB")), "xsub", "xsub"},
        {"AC-3", FactsOf(Audio(0x2000)), "ac3", "ac3"},
        {"PCM 8 bits", AudioFacts(0x0001, 8), "pcm_u8", "pcm_u8"},
        {"PCM 12 bits", AudioFacts(0x0001, 12), "pcm_s16le", "pcm_s16le"},
        {"PCM 24 bits", AudioFacts(0x0001, 24), "pcm_s24le", "pcm_s24le"},
        {"PCM 32 bits", AudioFacts(0x0001, 32), "pcm_s32le", "pcm_s32le"},
        {"PCM 0 bits", AudioFacts(0x0001, 0), nullptr, nullptr},
        {"float 64 bits", AudioFacts(0x0003, 64), "pcm_f64le", "pcm_f64le"},
        {"float 16 bits", AudioFacts(0x0003, 16), nullptr, nullptr},
        {"IMA ADPCM 8 bits", AudioFacts(0x0011, 8, 1024), "adpcm_zork", "adpcm_zork"},
        {"extensible PCM, 24 valid bits of 32", ExtensibleFacts(32, 24, KsDataFormat(0x01)), "pcm_s24le", "pcm_s24le"},
        {"extensible PCM, valid bits not given", ExtensibleFacts(32, 0, KsDataFormat(0x01)), "pcm_s32le", "pcm_s32le"},
        {"extensible float", ExtensibleFacts(32, 32, KsDataFormat(0x03)), "pcm_f32le", "pcm_f32le"},
        {"extensible E-AC-3", ExtensibleFacts(16, 16, kEac3Guid), "eac3", "eac3"},
        {"extensible without a SubFormat", FactsOf(noSubFormat), nullptr, nullptr},
    };
    // Null-codec cases check only that FFmpeg's state is Unknown. For the rest, a known FFmpeg
    // decoder alone is expected to make the stream playable, as for 64-bit float, which
    // GStreamer's mapping is not asked about.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::optional<StreamDecoders> answer = lookup.Ask(test.facts);
        ASSERT_TRUE(answer);
        const FfmpegAnswer& ffmpeg = answer->ffmpeg;
        if (test.codec == nullptr) {
            EXPECT_EQ(ffmpeg.state, Family::Unknown) << ffmpeg.codec;
            continue;
        }
        ASSERT_EQ(ffmpeg.state, Family::Known) << ffmpeg.reason;
        EXPECT_EQ(ffmpeg.codec, test.codec);
        EXPECT_EQ(ffmpeg.decoder, std::optional<std::string>(test.decoder));
        EXPECT_TRUE(answer->playable);
    }
}

// IsUncompressed decides from the headers alone, and Ask must agree: not needed, playable, raw
// caps and the fixed "none needed" text.
TEST(DecoderLookupRawTest, UncompressedStreamsNeedNoDecoder) {
    const DecoderLookup lookup(KELVARA_DECODER_MODULE_PATH);
    StreamLayout extensiblePcm = samples::AudioStream(0xFFFE, 2, 48000);
    extensiblePcm.subFormatTag = 0x0001;
    const struct {
        const char* name;
        StreamLayout stream;
        const char* caps;
    } cases[] = {
        {"BI_RGB", Video(std::string(4, '\0')), "video/x-raw"},
        {"YUY2", Video("YUY2"), "video/x-raw, format=(string)YUY2"},
        {"PCM", Audio(0x0001), "audio/x-raw"},
        {"extensible PCM", extensiblePcm, "audio/x-raw"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const StreamFacts facts = FactsOf(test.stream);
        EXPECT_TRUE(IsUncompressed(facts));
        const std::optional<StreamDecoders> answer = lookup.Ask(facts);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->needed);
        EXPECT_TRUE(answer->playable);
        EXPECT_FALSE(answer->MissingDecoder());
        EXPECT_EQ(answer->gstreamer.caps.rfind(test.caps, 0), 0U) << answer->gstreamer.caps;
        EXPECT_FALSE(answer->gstreamer.installerDetail);
        EXPECT_EQ(DecodersText(*answer), "none needed (uncompressed)");
    }
}

// GStreamer has no 64-bit integer samples: its plain PCM refuses them, and so must its
// extensible PCM, which would give caps without a format. FFmpeg plays them.
TEST(DecoderLookupRawTest, PcmWithoutAGStreamerSampleFormatIsUnknownToIt) {
    // The cases are 64-bit extensible PCM and plain PCM with 64 bits and block align 16 (two
    // channels of 8 bytes). GStreamer is Unknown, yet the headers still say no decoder is needed.
    const DecoderLookup lookup(KELVARA_DECODER_MODULE_PATH);
    for (const StreamFacts& facts : {ExtensibleFacts(64, 64, KsDataFormat(0x01)), AudioFacts(0x0001, 64, 16)}) {
        const std::optional<StreamDecoders> answer = lookup.Ask(facts);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->gstreamer.state, Family::Unknown) << answer->gstreamer.caps;
        EXPECT_EQ(answer->ffmpeg.codec, "pcm_s64le");
        EXPECT_FALSE(answer->needed);
        EXPECT_TRUE(answer->playable);
    }
}

TEST(DecoderLookupUnknownTest, AFormatNeitherFamilyKnowsIsSaidSo) {
    const DecoderLookup lookup(KELVARA_DECODER_MODULE_PATH);
    // Neither family maps this FourCC. The sentence is the same reason as DecodersText's "none
    // installed" text, prefixed with the stream number.
    const std::optional<StreamDecoders> answer = lookup.Ask(FactsOf(Video("QQ7Z")));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->needed);
    EXPECT_FALSE(answer->playable);
    EXPECT_TRUE(answer->MissingDecoder());
    EXPECT_EQ(answer->gstreamer.state, Family::Unknown);
    EXPECT_EQ(answer->ffmpeg.state, Family::Unknown);
    EXPECT_EQ(DecodersText(*answer), "none installed; neither GStreamer nor FFmpeg knows the format");
    EXPECT_EQ(NoDecoderSentence(1, *answer),
              "stream 1 needs a decoder and none is installed; neither GStreamer nor FFmpeg knows the format");
}

// Without the module each family is unavailable for the loader's reason, from every thread
// that asks; what the headers alone tell (no decoder needed for PCM) still holds.
TEST(DecoderLookupMissingModuleTest, EachFamilyNamesTheMissingModule) {
    // Construction with a path that does not exist does not fail. The missing module shows up in
    // each answer as Unavailable with the loader's reason.
    const DecoderLookup lookup("/nonexistent/kelvara-decoders.so");
    const StreamFacts div3 = FactsOf(Video("DIV3"));
    std::vector<std::optional<StreamDecoders>> answers(4);
    std::vector<std::thread> threads;
    // Four threads ask at once, each writing only its own slot of the pre-sized vector; the joins
    // come before any answer is read.
    for (auto& answer : answers) threads.emplace_back([&] { answer = lookup.Ask(div3); });
    for (std::thread& thread : threads) thread.join();
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->gstreamer.state, Family::Unavailable);
        EXPECT_EQ(answer->ffmpeg.state, Family::Unavailable);
        EXPECT_EQ(answer->gstreamer.reason,
                  "the decoder module is not installed: there is no /nonexistent/kelvara-decoders.so (it comes with "
                  "the package kelvara-decoders)");
        EXPECT_TRUE(answer->needed);
        EXPECT_FALSE(answer->playable);
        // Unavailable families cannot say a decoder is missing, so no no-decoder finding may
        // follow, yet playable is still false.
        EXPECT_FALSE(answer->MissingDecoder());  // it cannot tell
        EXPECT_EQ(DecodersText(*answer), "cannot tell: " + answer->gstreamer.reason);
    }
    // PCM is judged from the headers, so it stays not needed and playable even without the module.
    const std::optional<StreamDecoders> pcm = lookup.Ask(FactsOf(Audio(0x0001)));
    ASSERT_TRUE(pcm);
    EXPECT_FALSE(pcm->needed);
    EXPECT_TRUE(pcm->playable);
}

}  // namespace
}  // namespace kelvara::decoders
