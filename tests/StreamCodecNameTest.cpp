/*
 * Checks how the header reader names a stream's codec: which table's row wins between a video
 * handler and its compression code, how audio tags and WAVE_FORMAT_EXTENSIBLE sub-formats are
 * named, and how damaged or cut extensions fall back. Each case builds an AVI in memory,
 * optionally damages its bytes, writes it to a temporary file and reads it back through
 * AviHeaderReader. A plain PCM stream follows the stream under test, and its sample rate shows the
 * reader still found the next stream in the right place.
 */
#include "codecs/StreamCodecName.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codecs/FormatIdentityTables.h"
#include "reader/AviHeaderReader.h"
#include "samples/AviBuilder.h"
#include "tests/TempFile.h"

namespace kelvara {
namespace {

using samples::AudioStream;
using samples::FileLayout;
using samples::StreamLayout;
using samples::VideoStream;
using Bytes = std::vector<std::uint8_t>;

// The first stream's names and catalogue as the reader reported them; stays default-constructed
// when the headers could not be read.
struct Named {
    std::string name, company;
    Catalogue catalogue = Catalogue::None;
    std::int32_t nextSampleRate = 0;  // the stream after it, to show the walk went on right
};

// Walks a file of `stream` followed by a plain PCM stream, as the report does.
Named Walk(const StreamLayout& stream, std::function<void(Bytes&)> damage = nullptr) {
    FileLayout layout;
    // The trailing PCM stream at 32000 Hz is what `nextSampleRate` must read back.
    layout.streams = {stream, AudioStream(0x0001, 2, 32000)};
    Bytes bytes = samples::BuildAvi(layout);
    // Damage is applied to the built bytes before they reach the file, so offsets from
    // StrfPayloadOf match what the reader sees.
    if (damage) damage(bytes);
    testing::TempFile file(bytes);
    AviHeaderReader reader;
    EXPECT_TRUE(reader.Open(file.path().c_str(), platform::File::modeRead | platform::File::typeBinary));
    Named named;
    // On a header failure nothing is filled in, so the case fails on its expectations rather than
    // on a bad index.
    if (reader.ReadMainHeader() && reader.ReadStreamHeaders()) {
        std::int32_t count = 0;
        const StreamInfo* records = reader.GetStreams(count);
        named = {records[0].codecName, records[0].codecCompany, reader.Facts()[0].catalogue,
                 records[1].widthOrSampleRate};
    }
    reader.Close();
    return named;
}

StreamLayout Video(const std::string& handler, const std::string& compression) {
    // The builder's handler and compression are overwritten below, so only the rate and frame
    // count of this call stay.
    StreamLayout video = VideoStream("", 25, 1, 25);
    video.fccHandler = handler;
    video.compression = compression;
    return video;
}

StreamLayout Extensible(std::uint16_t subFormat) {
    // Six channels at 48000 Hz under the extensible tag; `subFormatTag` chooses the tag that the
    // builder puts into the SubFormat GUID.
    StreamLayout audio = AudioStream(kWaveFormatExtensible, 6, 48000);
    audio.subFormatTag = subFormat;
    return audio;
}

struct NameCase {
    const char* name;
    StreamLayout stream;
    const char* codecName;
    const char* company;
    Catalogue catalogue;
};

// Lets GoogleTest print a failing case by its name alone instead of dumping the StreamLayout
// bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class StreamCodecNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(StreamCodecNameTest, NamesTheStreamAndWalksOn) {
    const NameCase& c = GetParam();
    const Named named = Walk(c.stream);
    EXPECT_EQ(named.name, c.codecName);
    EXPECT_EQ(named.company, c.company);
    EXPECT_EQ(named.catalogue, c.catalogue);
    EXPECT_EQ(named.nextSampleRate, 32000);
}

// Our row for a code, so that a case follows the table rather than a copy of its text.
const VideoCodecEntry& OurVideoRow(const char (&code)[5]) {
    // Scans our extended video table from its start; the scan stops at the first row whose code
    // matches or whose fourCC begins with '-'.
    const VideoCodecEntry* row = ExtendedVideoCodecTable;
    while (row->fourCC[0] != '-' && std::string_view(row->fourCC) != code) ++row;
    return *row;
}

const char kDivX3[] = "DivX ;-) MPEG-4 Low Motion";
const char kDivXNetworks[] = "DivXNetworks, Inc.";

// The generator turns each case's `name` into its test name.
INSTANTIATE_TEST_SUITE_P(
    Codes, StreamCodecNameTest,
    ::testing::Values(
        NameCase{"OriginalHandlerWinsOverCompression", Video("DIV3", "FMP4"), kDivX3, kDivXNetworks, Catalogue::Original},
        NameCase{"HandlerOfOurOwn", Video("fmp4", "FMP4"), OurVideoRow("FMP4").name, OurVideoRow("FMP4").company,
                 Catalogue::Extended},
        NameCase{"ZeroHandlerTakesTheCompression", Video("", "DIV3"), kDivX3, kDivXNetworks, Catalogue::Original},
        NameCase{"ZeroHandlerTakesOurCompressionRow", Video("", "FFV1"), "FFV1 Lossless Video", "FFmpeg project",
                 Catalogue::Extended},
        NameCase{"ZeroHandlerAndZeroCompressionAreUncompressed", Video("", ""), "Uncompressed", "", Catalogue::Original},
        NameCase{"ZeroHandlerKeepsItsRowOverAnUnknownCompression", Video("", "QQQQ"), "Uncompressed", "",
                 Catalogue::Original},
        NameCase{"UnknownHandlerTakesTheCompression", Video("QQQQ", "div3"), kDivX3, kDivXNetworks, Catalogue::Original},
        NameCase{"UnknownHandlerAndCompression", Video("QQQQ", "RRRR"), "Unknown Video Format (QQQQ)", "",
                 Catalogue::None},
        NameCase{"AnEmptyCompressionIsNoCode", Video("QQQQ", ""), "Unknown Video Format (QQQQ)", "", Catalogue::None},
        NameCase{"UnprintableBytesAreEscaped", Video("Q\x01\\\xFF", "RRRR"), "Unknown Video Format (Q\\x01\\x5C\\xFF)",
                 "", Catalogue::None},
        NameCase{"AudioOfOurOwn", AudioStream(0x00FF, 2, 48000), "AAC", "", Catalogue::Extended},
        NameCase{"UnknownAudioTag", AudioStream(0x1234, 2, 48000), "Unknown Wave Format (0x1234)", "", Catalogue::None},
        NameCase{"ExtensiblePcm", Extensible(0x0001), "Microsoft PCM Format (extensible)", "Microsoft Corporation",
                 Catalogue::Original},
        NameCase{"ExtensibleFloat", Extensible(0x0003), "IEEE Float (extensible)", "Microsoft Corporation",
                 Catalogue::Original},
        NameCase{"ExtensibleOfOurOwn", Extensible(0xF1AC), "FLAC (extensible)", "Xiph.Org Foundation",
                 Catalogue::Extended},
        NameCase{"ExtensibleUnknown", Extensible(0x4321), "Unknown Wave Format (0x4321) (extensible)", "",
                 Catalogue::None},
        NameCase{"ExtensibleWithoutItsExtension", AudioStream(kWaveFormatExtensible, 2, 48000),
                 "Extensible Wave Format", "Microsoft Corporation", Catalogue::Extended}),
    [](const auto& info) { return std::string{info.param.name}; });

// Offsets into a built file: the audio list's strf payload.
std::size_t StrfPayloadOf(const Bytes& bytes, int nth) {
    // The loop runs nth + 1 times, and each search starts 4 bytes past the previous hit, so with
    // nth 0 it finds the first "strf"; if that id sits at 200, the payload starts at 208, past the
    // id and size.
    std::size_t at = 0;
    for (int seen = -1; seen < nth; ++seen) {
        const std::string needle = "strf";
        at = static_cast<std::size_t>(std::search(bytes.begin() + static_cast<std::ptrdiff_t>(at == 0 ? 0 : at + 4),
                                                  bytes.end(), needle.begin(), needle.end()) -
                                      bytes.begin());
    }
    return at + 8;
}

TEST(StreamCodecNameTest, AnExtensionTheChunkDoesNotHoldWhollyIsNotRead) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    const std::vector<Case> cases = {
        {"cbSize below 22", [](Bytes& b) { b[StrfPayloadOf(b, 0) + 16] = 21; }},
        {"a vendor's own GUID", [](Bytes& b) { b[StrfPayloadOf(b, 0) + 39] ^= 0xFF; }},
        {"a chunk of 39 bytes", [](Bytes& b) { b[StrfPayloadOf(b, 0) - 4] = 39; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case damages only the extension, so the reader must drop it and keep the tag's
        // plain name.
        const Named named = Walk(Extensible(0x0001), c.damage);
        EXPECT_EQ(named.name, "Extensible Wave Format");
    }
}

// A SubFormat GUID that carries no tag: each vendor GUID FFmpeg knows is named by its format's
// row, marked as the KSDATAFORMAT sub-formats are.
TEST(StreamCodecNameTest, VendorSubFormatsAreNamed) {
    for (const auto& guid : format_tables::kSubFormatGuids) {
        SCOPED_TRACE(std::string(guid.id));
        const Named named = Walk(Extensible(0x0001), [&](Bytes& b) {
            // Byte 24 of the payload is the SubFormat GUID, so this swaps the PCM GUID for the
            // vendor's.
            std::copy(std::begin(guid.guid), std::end(guid.guid), b.begin() + static_cast<std::ptrdiff_t>(StrfPayloadOf(b, 0) + 24));
        });
        const SubFormatEntry* row = ExtendedSubFormatTable;
        while (row->formatId[0] != '\0' && guid.id != row->formatId) ++row;
        ASSERT_NE(row->formatId[0], '\0') << "no row names this GUID's format";
        EXPECT_EQ(named.name, std::string(row->name) + " (extensible)");
        EXPECT_EQ(named.company, row->company);
        EXPECT_EQ(named.catalogue, Catalogue::Extended);
        EXPECT_EQ(named.nextSampleRate, 32000);
    }
    EXPECT_EQ(kExtendedSubFormatRows, format_tables::kSubFormatGuids.size());  // no row for a GUID we do not know
}

TEST(StreamCodecNameTest, AFileCutInsideTheExtensionKeepsThePlainName) {
    FileLayout layout;
    layout.streams = {Extensible(0x0001)};
    Bytes bytes = samples::BuildAvi(layout);
    // Keeps 30 payload bytes, so the file ends six bytes into the SubFormat GUID.
    bytes.resize(StrfPayloadOf(bytes, 0) + 30);
    testing::TempFile file(bytes);
    AviHeaderReader reader;
    ASSERT_TRUE(reader.Open(file.path().c_str(), platform::File::modeRead | platform::File::typeBinary));
    ASSERT_TRUE(reader.ReadMainHeader());
    ASSERT_TRUE(reader.ReadStreamHeaders());
    std::int32_t count = 0;
    EXPECT_STREQ(reader.GetStreams(count)[0].codecName, "Extensible Wave Format");
    // A cut extension is not kept half-read.
    EXPECT_FALSE(reader.Facts()[0].waveExtension.has_value());
}

// The codes that real files carry: each must reach a row, whatever table holds it.
TEST(StreamCodecNameTest, EveryCommonCodeIsNamed) {
    for (const char* code : {"FMP4", "DX50", "DIVX", "DXSB", "FFV1", "FFVH", "VP80", "VP90", "AV01", "H264", "X264",
                             "avc1", "HEVC", "H265", "hev1", "MPG1", "MPG2", "mpg1", "mpg2", "theo", "LAGS", "MAGY",
                             "ULRG", "ULY0", "ULY2", "ULH0", "dvsd", "CDVC", "AVRn", "MJLS", "LJPG", "M8Y0", "ZMBV",
                             "SNOW", "apcn", "v210", "v410", "png ", "MPNG", "XVID", "DIV3", "MJPG"}) {
        char name[kCodecNameBytes] = {}, company[kCodecNameBytes] = {};
        // Passes the code as both handler and compression, so a row found through either one
        // counts.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(code);
        EXPECT_NE(NameVideoCodec(bytes, bytes, name, company), Catalogue::None) << code << ": " << name;
    }
    for (const std::uint16_t tag : {0x00FF, 0x706D, 0xF1AC, 0x566F, 0x2001, 0x0161, 0x0162, 0x0163, 0x1610, 0x4143,
                                    0x674F, 0x6750, 0x6751, 0x676F, 0x6770, 0x6771, 0xA109, 0x0045, 0x0055, 0x2000}) {
        char name[kCodecNameBytes] = {}, company[kCodecNameBytes] = {};
        // A null extension asks for the tag's name alone, as for a plain WAVEFORMATEX.
        EXPECT_NE(NameAudioFormat(tag, nullptr, name, company), Catalogue::None) << std::hex << tag << ": " << name;
    }
}

}  // namespace
}  // namespace kelvara
