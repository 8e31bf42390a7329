/*
 * Tests the findings drawn from an inspection's FileFacts. Each fixture builds an AVI with
 * samples::BuildAvi and may patch little-endian fields in place, located by ChunkAt and written
 * with Put16 or Put32. The bytes go through a temporary file and CollectFacts, and the ordered
 * list of finding code names must match the expected list exactly. An empty list therefore also
 * means no finding fired beyond the intended one. Two plain tests cover FourCCText escaping and
 * ExactSeconds.
 */
#include "facts/Findings.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/RichTextDocument.h"
#include "samples/AviBuilder.h"
#include "tests/FactsInspection.h"
#include "tests/TempFile.h"

namespace kelvara::facts {
namespace {

using samples::AudioStream;
using samples::FileLayout;
using samples::StreamLayout;
using samples::VideoStream;
using testing::TempFile;
using Bytes = std::vector<std::uint8_t>;

// The baseline video stream that the fixtures vary one field at a time.
StreamLayout CleanVideo(std::string_view handler = "XVID") {
    StreamLayout video = VideoStream(handler, 25, 1, 250);
    video.bitmapWidth = 320;
    video.bitmapHeight = 240;
    return video;
}

Bytes Avi(std::vector<StreamLayout> streams, std::size_t payload = 0) {
    FileLayout layout;
    layout.streams = std::move(streams);
    layout.moviPayload = payload;
    return samples::BuildAvi(layout);
}

// An OpenDML file: a super index per stream, dmlh, idx1 in the first RIFF and AVIX segments.
Bytes OpenDml(std::uint32_t mainFrames, std::uint32_t dmlhFrames, std::vector<std::size_t> avix) {
    FileLayout layout;
    StreamLayout video = CleanVideo();
    // One super index entry per RIFF: the first, plus one per AVIX segment.
    video.superIndexEntries = static_cast<std::uint32_t>(avix.size() + 1);
    video.length = dmlhFrames;  // strh counts the frames of every RIFF
    layout.streams = {video};
    layout.totalFrames = mainFrames;
    layout.odmlTotalFrames = dmlhFrames;
    layout.moviPayload = 1000;
    layout.avixPayloads = std::move(avix);
    return samples::BuildAvi(layout);
}

// Where the n-th chunk with this identifier begins.
std::size_t ChunkAt(const Bytes& bytes, std::string_view id, int nth = 0) {
    auto at = bytes.begin();
    for (int i = 0; i <= nth; ++i) {
        // Every search after the first starts one byte past the previous match, so nth = 1 finds
        // the second occurrence. The result is the identifier's offset, which is the chunk's
        // start; its data begins 8 bytes later.
        at = std::search(i == 0 ? bytes.begin() : at + 1, bytes.end(), id.begin(), id.end());
    }
    return static_cast<std::size_t>(at - bytes.begin());
}

void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    // Little-endian, as in AVI; at() throws rather than writing past the end.
    bytes.at(at) = static_cast<std::uint8_t>(value);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

// When the walk fails there are no facts and the list stays empty. Every finding must also come
// with a non-empty sentence.
std::vector<std::string> CodesOf(const Bytes& bytes) {
    TempFile file(bytes);
    RichTextDocument view;
    const std::optional<FileFacts> facts = testing::CollectFacts(file.path().c_str(), view);
    std::vector<std::string> codes;
    if (facts) {
        for (const Finding& finding : FindingsOf(*facts)) {
            codes.emplace_back(CodeName(finding.code));
            EXPECT_FALSE(FindingSentence(finding).empty());
        }
    }
    return codes;
}

// A video stream whose bitmap header's compression is `compression`, under the handler `handler`.
Bytes VideoOver(std::string_view handler, const char (&compression)[5]) {
    Bytes bytes = Avi({CleanVideo(handler)});
    // +8 skips the strf chunk header and +16 reaches the compression field of the bitmap info
    // header.
    std::copy_n(compression, 4, bytes.begin() + static_cast<std::ptrdiff_t>(ChunkAt(bytes, "strf") + 8 + 16));
    return bytes;
}

struct FindingCase {
    const char* name;
    // A function, so the bytes are built only when that case runs.
    std::function<Bytes()> file;
    std::vector<std::string> codes;
};

const std::vector<FindingCase> kCases = {
    {"CleanFileHasNone", [] { return Avi({CleanVideo(), AudioStream(1, 2, 48000)}, 1000); }, {}},
    {"HandlerAndCompressionDisagree", [] { return VideoOver("XVID", "DIVX"); }, {"codec-mismatch"}},
    // Players decode by the compression: a handler of another format is told apart from one that
    // only names another encoder of the same format.
    {"HandlerOfAnotherFormat", [] { return VideoOver("cvid", "IV41"); }, {"codec-mismatch", "handler-differs"}},
    {"EncoderOfTheSameFormat", [] { return VideoOver("XVID", "FMP4"); }, {"codec-mismatch"}},
    {"AnEncodersHandlerOverH264", [] { return VideoOver("ffds", "H264"); }, {"codec-mismatch"}},
    {"CaseAloneIsNoDisagreement", [] { return VideoOver("XVID", "xvid"); }, {}},
    {"AZeroHandlerIsNoDisagreement",
     [] {
         Bytes bytes = Avi({CleanVideo()});
         // The first strh: +8 skips the chunk header and +4 reaches the handler field.
         Put32(bytes, ChunkAt(bytes, "strh") + 8 + 4, 0);
         return bytes;
     },
     {}},
    // The main header's 40 ms frames against the stream's length at its own rate.
    {"MainHeaderTimeDiffers",
     [] {
         FileLayout layout;
         StreamLayout video = CleanVideo();
         video.rate = 30000, video.scale = 1001, video.length = 5395;  // 180.0 s
         layout.streams = {video};
         layout.totalFrames = 5395;  // 215.8 s at 40 ms a frame
         return samples::BuildAvi(layout);
     },
     {"time-off"}},
    {"MainHeaderTimeWithinASecond",
     [] {
         // 4512 frames of 40 ms come within half a second of the stream's 180.01 s.
         FileLayout layout;
         StreamLayout video = CleanVideo();
         video.rate = 30000, video.scale = 1001, video.length = 5395;  // 180.0 s
         layout.streams = {video};
         layout.totalFrames = 4512;  // 180.48 s
         return samples::BuildAvi(layout);
     },
     {}},
    {"FractionalRateAloneIsNoFinding",  // the report's time is the true one now
     [] {
         FileLayout layout;
         StreamLayout video = CleanVideo();
         video.rate = 30000, video.scale = 1001, video.length = 5395;
         layout.streams = {video};
         return samples::BuildAvi(layout);
     },
     {}},
    {"OpenDmlFramesCountForTheMainHeaderTime",
     [] { return OpenDml(100, 250, {}); },  // dmlh's 250 frames of 40 ms: the stream's 10 s
     {"opendml-frames"}},
    {"BitmapSizeDiffersFromTheMainHeader",
     [] {
         StreamLayout video = CleanVideo();
         video.bitmapWidth = 640;
         return Avi({video});
     },
     {"frame-size-mismatch"}},
    {"PcmBlockAlignContradicts",
     [] {
         Bytes bytes = Avi({CleanVideo(), AudioStream(1, 2, 48000)});
         // The second strf is the audio stream's; +12 is the block-align field of its wave format.
         Put16(bytes, ChunkAt(bytes, "strf", 1) + 8 + 12, 3);
         return bytes;
     },
     {"pcm-block-align"}},
    {"PcmByteRateContradicts",
     [] {
         Bytes bytes = Avi({CleanVideo(), AudioStream(1, 2, 48000)});
         // +8 is the byte-rate field, set here to what 44100 Hz would need instead of the stream's
         // 48000.
         Put32(bytes, ChunkAt(bytes, "strf", 1) + 8 + 8, 44100 * 4);
         return bytes;
     },
     {"pcm-byte-rate"}},
    {"CompressedAudioIsNotCheckedAsPcm",
     [] {
         Bytes bytes = Avi({CleanVideo(), AudioStream(0x55, 2, 48000)});
         // Block align 1 would contradict PCM, but the format tag is not 1, so no check applies.
         Put16(bytes, ChunkAt(bytes, "strf", 1) + 8 + 12, 1);
         return bytes;
     },
     {}},
    {"ShorterThanItsRiffSize",
     [] {
         Bytes bytes = Avi({CleanVideo()}, 1000);
         // Cutting 100 bytes leaves the file shorter than its RIFF size field says.
         bytes.resize(bytes.size() - 100);
         return bytes;
     },
     {"truncated"}},
    {"AStreamListWithoutFormatChunk",
     [] {
         Bytes bytes = Avi({CleanVideo()});
         const std::size_t strf = ChunkAt(bytes, "strf");
         // The strf chunk header plus its 40-byte bitmap header.
         const std::size_t removed = 8 + 40;
         bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(strf),
                     bytes.begin() + static_cast<std::ptrdiff_t>(strf + removed));
         // The LIST identifier and size come 8 bytes before "strl".
         const std::size_t list = ChunkAt(bytes, "strl") - 8;
         // The RIFF size at offset 4, the header list size at 16 and the stream list size all
         // shrink by the removed bytes, so the only fault left is the missing chunk.
         for (const std::size_t sizeAt : {std::size_t{4}, std::size_t{16}, list + 4}) {
             const std::uint32_t size = bytes[sizeAt] | bytes[sizeAt + 1] << 8 | bytes[sizeAt + 2] << 16 |
                                        std::uint32_t{bytes[sizeAt + 3]} << 24;
             Put32(bytes, sizeAt, size - static_cast<std::uint32_t>(removed));
         }
         return bytes;
     },
     {"no-format-chunk"}},
    {"CleanOpenDmlFileHasNone", [] { return OpenDml(3000, 3000, {1000, 1000}); }, {}},
    {"MainHeaderCountsTheFirstRiffOnly", [] { return OpenDml(1000, 3000, {1000, 1000}); }, {"opendml-frames"}},
    {"IndexFlagWithoutAnyIndex",
     [] {
         FileLayout layout;
         layout.streams = {CleanVideo()};
         // No idx1 is written while the layout's default flags are kept; the next two fixtures
         // differ by a super index and by cleared flags.
         layout.idx1Entries.reset();
         layout.moviPayload = 100;
         return samples::BuildAvi(layout);
     },
     {"index-missing"}},
    {"ASuperIndexIsAnIndex",
     [] {
         FileLayout layout;
         StreamLayout video = CleanVideo();
         video.superIndexEntries = 1;
         layout.streams = {video};
         layout.idx1Entries.reset();
         return samples::BuildAvi(layout);
     },
     {}},
    {"NoIndexFlagNoIndex",
     [] {
         FileLayout layout;
         layout.streams = {CleanVideo()};
         layout.flags = 0;
         layout.idx1Entries.reset();
         return samples::BuildAvi(layout);
     },
     {}},
    {"AvixSegmentRunsPastTheEnd",
     [] {
         Bytes bytes = OpenDml(3000, 3000, {1000, 1000});
         // Ten bytes cut from the last AVIX segment leave it running past the file's end.
         bytes.resize(bytes.size() - 10);
         return bytes;
     },
     {"riff-chain"}},
    {"ChainStopsShortOfTheEnd",
     [] {
         Bytes bytes = OpenDml(3000, 3000, {1000});
         // 64 bytes after the last RIFF that the chain does not account for.
         bytes.insert(bytes.end(), 64, 0xAA);
         return bytes;
     },
     {"riff-chain"}},
    {"VideoPropertiesDisagreeWithTheBitmap",
     [] {
         StreamLayout video = CleanVideo();
         video.videoProperties = samples::VideoProperties{};
         // Default properties agree with the bitmap, as the next case shows; only this width
         // differs from the baseline 320.
         video.videoProperties->frameWidth = 352;
         return Avi({video});
     },
     {"aspect-mismatch"}},
    {"VideoPropertiesAgree",
     [] {
         StreamLayout video = CleanVideo();
         video.videoProperties = samples::VideoProperties{};
         return Avi({video});
     },
     {}},
};

class FindingsTest : public ::testing::TestWithParam<FindingCase> {};

TEST_P(FindingsTest, EachFindingFiresOnItsFixtureAlone) { EXPECT_EQ(CodesOf(GetParam().file()), GetParam().codes); }

INSTANTIATE_TEST_SUITE_P(Fixtures, FindingsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindingsTest, FourCharacterCodesShowUnprintableBytes) {
    const std::uint8_t code[] = {'D', 'X', 0x00, 0x9F};
    // Printable bytes stay as they are, others become \x with two upper-case hex digits. A
    // backslash is escaped the same way, so the escaped text reads one way only.
    EXPECT_EQ(FourCCText(code), "DX\\x00\\x9F");
    const std::uint8_t slash[] = {'a', '\\', 'b', ' '};
    EXPECT_EQ(FourCCText(slash), "a\\x5Cb ");
}

TEST(FindingsTest, ExactSecondsIsTheTrueRunningTime) {
    StreamHeaderRecord header{};
    auto set = [&](std::size_t at, std::uint32_t value) {
        // Writes value little-endian at the field offset inside the raw header record.
        for (int i = 0; i < 4; ++i) header[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    set(kDwScale, 1001), set(kDwRate, 30000), set(kDwLength, 5395);
    // 5395 × 1001 / 30000 = 180.0132 s.
    EXPECT_NEAR(*ExactSeconds(header), 180.0132, 1e-4);
    set(kDwRate, 0);
    // A rate of zero gives no value instead of dividing by zero.
    EXPECT_FALSE(ExactSeconds(header).has_value());
}

}  // namespace
}  // namespace kelvara::facts
