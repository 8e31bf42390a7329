// The depth walk: what it reads beyond the report's walk, what a damaged chunk leaves out, and
// what it costs in reads.
#include "facts/DepthWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "facts/FactFields.h"
#include "facts/Findings.h"
#include "platform/ByteSource.h"
#include "platform/File.h"
#include "report/OpenAviFile.h"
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

struct Inspected {
    FileFacts facts;
    std::string report;
};

// One inspection with the collector; the report must be what an inspection without it writes.
Inspected Inspect(const Bytes& bytes) {
    // OpenAviFile and CollectFacts both take a path, so the bytes go to a temporary file that both
    // inspections open.
    TempFile file(bytes);
    testing::NoMessages messages;
    // This first inspection runs without the collector, and its plain text is the reference that
    // the collector's report must match.
    RichTextDocument plain;
    OpenAviFile(file.path().c_str(), plain, messages);
    RichTextDocument view;
    const std::optional<FileFacts> facts = testing::CollectFacts(file.path().c_str(), view);
    EXPECT_EQ(view.PlainText(), plain.PlainText());
    EXPECT_TRUE(facts.has_value());
    // If collection fails, the EXPECT above records it and default facts come back, so the
    // caller's checks still run and fail instead of throwing.
    return {facts.value_or(FileFacts{}), view.PlainText()};
}

// Streams built here all share one codec and rate, and only the bitmap size varies.
StreamLayout Video(std::uint32_t width = 320, std::uint32_t height = 240) {
    StreamLayout video = VideoStream("XVID", 25, 1, 250);
    video.bitmapWidth = width;
    video.bitmapHeight = height;
    return video;
}

// A camera's file: names, an OpenDML index, video properties, INFO padded with spaces and NULs,
// IDIT in hdrl and at the top level, vendor lists before movi, idx1 and two AVIX segments.
FileLayout Camera() {
    FileLayout layout;
    StreamLayout video = Video(720, 576);
    video.name = "Main video";
    video.superIndexEntries = 3;
    video.strdSize = 9;
    // The default-constructed properties are filled field by field below, and the test reads the
    // same values back through ReadLe32.
    video.videoProperties = samples::VideoProperties{};
    video.videoProperties->aspectX = 16, video.videoProperties->aspectY = 9;
    video.videoProperties->frameWidth = 720, video.videoProperties->frameHeight = 576;
    video.videoProperties->fieldsPerFrame = 2;
    video.videoProperties->verticalRefreshRate = 50;
    // The header list says 250 frames while the stream and dmlh say 750, and the test expects
    // exactly one finding, "opendml-frames", for this file.
    video.length = 750;  // every RIFF's frames, as dmlh counts them
    StreamLayout audio = AudioStream(0x55, 2, 44100);
    audio.name = "Commentary";  // odd with its NUL: padded
    // A sample size of 0 with a 1152-byte block is a case the variable-bit-rate test counts as
    // VBR, and 16000 bytes per second gives the 128000 bits per second checked later.
    audio.sampleSize = 0;
    audio.blockAlign = 1152;
    audio.avgBytesPerSec = 16000;
    audio.formatSize = 30;
    layout.width = 720, layout.height = 576;
    layout.streams = {video, audio};
    layout.totalFrames = 250;
    layout.odmlTotalFrames = 750;
    layout.headerListIdit = "Mon Mar 10 15:04:43 2003\n";
    // Trailing spaces and NULs are stored as written, and the test expects "Holiday" and "padded"
    // back after trimming.
    layout.info = {{"ISFT", "Lavf59.27.100"}, {"INAM", "Holiday   "}, {"ICMT", std::string("padded\0\0\0", 9)}};
    layout.idit = "2009/10/27 12:14:34";
    // Two vendor lists, each holding one odd-sized chunk, plus the _PMX chunk after them, must be
    // stepped over to reach movi.
    for (const char* vendor : {"hydt", "Tdat"}) {
        const Bytes list = samples::List(vendor, samples::Chunk("abcd", Bytes(37, 0x11)));
        layout.beforeMovi.insert(layout.beforeMovi.end(), list.begin(), list.end());
    }
    const Bytes pmx = samples::Chunk("_PMX", Bytes(101, '<'));
    layout.beforeMovi.insert(layout.beforeMovi.end(), pmx.begin(), pmx.end());
    layout.moviPayload = 3000;
    layout.idx1Entries = 250;
    // The two AVIX segments after the first RIFF are why the test expects three RIFF segments.
    layout.avixPayloads = {2000, 2000};
    return layout;
}

TEST(DepthFactsTest, ACameraFileGivesEveryFact) {
    const Inspected inspected = Inspect(samples::BuildAvi(Camera()));
    const FileFacts& facts = inspected.facts;
    const DepthFacts& depth = facts.depth;
    EXPECT_EQ(depth.dmlhTotalFrames, 750u);
    EXPECT_EQ(depth.riffSegments, 3u);
    EXPECT_EQ(depth.chainEnd, ChainEnd::AtFileEnd);
    EXPECT_EQ(depth.idx1, true);
    EXPECT_EQ(depth.idx1Entries, 250u);
    ASSERT_EQ(facts.streams.size(), 2u);
    // Both streams must have depth facts before they are dereferenced below.
    ASSERT_TRUE(facts.streams[0].depth && facts.streams[1].depth);
    const StreamDepth& video = *facts.streams[0].depth;
    const StreamDepth& audio = *facts.streams[1].depth;
    EXPECT_EQ(video.name, "Main video");
    EXPECT_EQ(audio.name, "Commentary");
    EXPECT_EQ(video.superIndexEntries, 3u);
    EXPECT_FALSE(audio.superIndexEntries.has_value());
    EXPECT_EQ(video.strdSize, 9u);
    ASSERT_TRUE(video.videoProperties.has_value());
    const VideoPropertiesRecord& vprp = *video.videoProperties;
    EXPECT_EQ(AspectRatioText(vprp), "16:9");
    EXPECT_EQ(ReadLe32<kNbFieldPerFrame>(vprp), 2u);
    EXPECT_EQ(ReadLe32<kDwFrameWidthInPixels>(vprp), 720u);
    EXPECT_EQ(ReadLe32<kDwFrameHeightInLines>(vprp), 576u);
    EXPECT_EQ(ReadLe32<kDwVerticalRefreshRate>(vprp), 50u);
    std::vector<std::pair<std::string, std::string>> info;
    for (const InfoTag& tag : depth.info) info.emplace_back(tag.id, tag.text);
    // hdrl's IDIT comes first, as in the file; dates are kept as written, INFO texts trimmed.
    EXPECT_EQ(info, (std::vector<std::pair<std::string, std::string>>{{"IDIT", "Mon Mar 10 15:04:43 2003\n"},
                                                                         {"ISFT", "Lavf59.27.100"},
                                                                         {"INAM", "Holiday"},
                                                                         {"ICMT", "padded"},
                                                                         {"IDIT", "2009/10/27 12:14:34"}}));
    // The audio rate is 16000 bytes per second times 8 bits, which gives 128000.
    EXPECT_EQ(AudioBitRate(facts.streams[1].headers), 128000u);
    EXPECT_TRUE(IsVariableBitRate(facts.streams[1].headers));
    EXPECT_FALSE(IsVariableBitRate(facts.streams[0].headers));
    // 750 frames at 25 per second: the longest stream runs 30 s.
    EXPECT_EQ(FileBitRate(facts), facts.fileLength * 8 / 30);
    std::vector<std::string> codes;
    for (const Finding& finding : FindingsOf(facts)) codes.emplace_back(CodeName(finding.code));
    EXPECT_EQ(codes, std::vector<std::string>{"opendml-frames"});
}

// Taken together, the cases put the cut between 959 and 960 bytes. 0 with 1152, or with 960, is
// VBR, while 959 or 4 is not, and a sample size of 1 is never VBR in these cases.
TEST(DepthFactsTest, VariableBitRateNeedsSampleSizeZeroAndAWholeFrameBlock) {
    struct Case {
        std::int64_t sampleSize;
        std::uint16_t blockAlign;
        bool vbr;
    };
    for (const Case c : {Case{0, 1152, true}, Case{0, 960, true}, Case{0, 959, false}, Case{1, 1152, false},
                         Case{0, 4, false}}) {
        FileLayout layout;
        StreamLayout audio = AudioStream(0x55, 2, 44100);
        audio.sampleSize = c.sampleSize;
        audio.blockAlign = c.blockAlign;
        layout.streams = {audio};
        const Inspected inspected = Inspect(samples::BuildAvi(layout));
        // The trailing message names the failing case, since the loop runs all cases in one test.
        EXPECT_EQ(IsVariableBitRate(inspected.facts.streams.at(0).headers), c.vbr) << c.sampleSize << " " << c.blockAlign;
    }
}

TEST(DepthFactsTest, NoRunningTimeGivesNoFileBitRate) {
    FileLayout layout;
    // A rate of 0 gives no running time, so the file rate would need a division by zero and is
    // left unset instead.
    layout.streams = {VideoStream("XVID", 0, 1, 250)};
    EXPECT_FALSE(FileBitRate(Inspect(samples::BuildAvi(layout)).facts).has_value());
}

// Where the n-th chunk with this identifier begins.
std::size_t ChunkAt(const Bytes& bytes, std::string_view id, int nth = 0) {
    auto at = bytes.begin();
    for (int i = 0; i <= nth; ++i) {
        at = std::search(i == 0 ? bytes.begin() : at + 1, bytes.end(), id.begin(), id.end());
    }
    return static_cast<std::size_t>(at - bytes.begin());
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    // Writes the value little-endian, low byte first. at() throws if the four bytes run past the
    // end.
    for (int i = 0; i < 4; ++i) bytes.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

// Each case pairs a patch to a built camera file with the checks on what the walk then leaves out.
struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::function<void(const FileFacts&)> check;
};

const std::vector<DamageCase> kDamage = {
    {"NameRunsPastItsList", [](Bytes& b) { Put32(b, ChunkAt(b, "strn") + 4, 5000); },
     [](const FileFacts& f) {
         EXPECT_FALSE(f.streams.at(0).depth.value().name.has_value());
         // The damage stays inside the first stream, so the second stream's name is still read.
         EXPECT_EQ(f.streams.at(1).depth.value().name, "Commentary");
     }},
    {"SuperIndexClaimsMoreEntriesThanItHolds", [](Bytes& b) { Put32(b, ChunkAt(b, "indx") + 8 + 4, 4); },
     [](const FileFacts& f) { EXPECT_FALSE(f.streams.at(0).depth.value().superIndexEntries.has_value()); }},
    {"SuperIndexOfChunksIsNoSuperIndex", [](Bytes& b) { b.at(ChunkAt(b, "indx") + 8 + 3) = 1; },
     [](const FileFacts& f) { EXPECT_FALSE(f.streams.at(0).depth.value().superIndexEntries.has_value()); }},
    {"ShortVideoProperties", [](Bytes& b) { Put32(b, ChunkAt(b, "vprp") + 4, 20); },
     [](const FileFacts& f) {
         EXPECT_FALSE(f.streams.at(0).depth.value().videoProperties.has_value());
         EXPECT_EQ(f.streams.at(1).depth.value().name, "Commentary");  // the walk goes on by the size given
     }},
    {"DmlhTooShort", [](Bytes& b) { Put32(b, ChunkAt(b, "dmlh") + 4, 2); },
     [](const FileFacts& f) { EXPECT_FALSE(f.depth.dmlhTotalFrames.has_value()); }},
    {"InfoTagRunsPastItsList", [](Bytes& b) { Put32(b, ChunkAt(b, "INAM") + 4, 100000); },
     [](const FileFacts& f) {
         const DepthFacts& d = f.depth;
         ASSERT_GE(d.info.size(), 2u);
         // Position 0 is hdrl's IDIT, so ISFT still follows it and only INAM is dropped.
         EXPECT_EQ(d.info[1].id, "ISFT");
         for (const InfoTag& tag : d.info) EXPECT_NE(tag.id, "INAM");
     }},
    {"VendorListOfHugeSizeHidesMovi", [](Bytes& b) { Put32(b, ChunkAt(b, "hydt") - 4, 0x7FFFFFF0); },
     [](const FileFacts& f) {
         const DepthFacts& d = f.depth;
         EXPECT_FALSE(d.moviFound);
         EXPECT_FALSE(d.idx1.has_value());
         // All five tags lie before the vendor list, so they are all still read.
         EXPECT_EQ(d.info.size(), 5u);
     }},
    {"MoviRunsPastTheFile", [](Bytes& b) { Put32(b, ChunkAt(b, "movi") - 4, 0x7FFFFFF0); },
     [](const FileFacts& f) {
         const DepthFacts& d = f.depth;
         EXPECT_TRUE(d.moviFound);
         EXPECT_FALSE(d.idx1.has_value());
     }},
    {"SomethingElseWhereIdx1Belongs", [](Bytes& b) { std::copy_n("JUNK", 4, b.begin() + static_cast<std::ptrdiff_t>(ChunkAt(b, "idx1"))); },
     [](const FileFacts& f) {
         const DepthFacts& d = f.depth;
         // Here the place of idx1 was read and held another chunk, so the value is false rather
         // than unknown.
         EXPECT_EQ(d.idx1, false);
         EXPECT_FALSE(d.idx1Entries.has_value());
     }},
    {"AvixSizeRunsPastTheEnd", [](Bytes& b) { Put32(b, ChunkAt(b, "AVIX", 1) - 4, 0xFFFFFFFF); },
     [](const FileFacts& f) {
         const DepthFacts& d = f.depth;
         EXPECT_EQ(d.riffSegments, 3u);
         EXPECT_EQ(d.chainEnd, ChainEnd::PastFileEnd);
     }},
    {"AvixOfSizeZeroStillMovesOn", [](Bytes& b) { Put32(b, ChunkAt(b, "AVIX") - 4, 0); },
     [](const FileFacts& f) {
         // The first AVIX RIFF is given size 0, so its end is computed just past its own header.
         const DepthFacts& d = f.depth;
         EXPECT_EQ(d.riffSegments, 2u);  // the next "RIFF" is looked for 8 bytes on, inside the segment
         EXPECT_EQ(d.chainEnd, ChainEnd::ShortOfFileEnd);
     }},
    {"HeaderListSizeCutsTheStreamLists", [](Bytes& b) { Put32(b, 16, 200); },
     [](const FileFacts& f) {
         std::size_t walked = 0;
         for (const FileStream& stream : f.streams) walked += stream.depth.has_value() ? 1 : 0;
         EXPECT_LE(walked, 1u);
     }},
};

// Each parameter is one DamageCase, and the suite name comes from the case's name.
class DepthDamageTest : public ::testing::TestWithParam<DamageCase> {};

// The report stays as it is (Inspect compares it), and only the damaged fact goes.
TEST_P(DepthDamageTest, LeavesThatFactOut) {
    // Every case damages a fresh copy of the camera file, so no patch reaches another case.
    Bytes bytes = samples::BuildAvi(Camera());
    GetParam().damage(bytes);
    GetParam().check(Inspect(bytes).facts);
}

INSTANTIATE_TEST_SUITE_P(Chunks, DepthDamageTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

// A file whose reads fail from `failFrom` on, as a disk or a server may fail part-way.
class FailingSources final : public platform::RemoteSources {
public:
    FailingSources(Bytes bytes, std::uint64_t failFrom) : bytes_(std::move(bytes)), failFrom_(failFrom) {}
    // rfind with position 0 only matches at the start, so this tests for the "failing:" prefix.
    bool Handles(const std::string& name) const override { return name.rfind("failing:", 0) == 0; }
    std::unique_ptr<platform::ByteSource> Open(const std::string&, platform::FileException&) const override {
        // Each source refers to this object's bytes rather than copying them, so this object must
        // outlive every source it opens.
        return std::make_unique<Source>(bytes_, failFrom_);
    }

private:
    class Source final : public platform::ByteSource {
    public:
        Source(const Bytes& bytes, std::uint64_t failFrom) : bytes_(bytes), failFrom_(failFrom) {}
        std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> destination) override {
            // A read throws once its range ends past failFrom_. For example, with failFrom_ 100 a
            // read of 8 bytes at 92 succeeds, but one at 93 fails. A read that starts at or past
            // the end returns 0 instead of throwing.
            if (offset + destination.size() > failFrom_ && offset < bytes_.size()) {
                throw platform::FileException(platform::FileException::Cause::ReadError, EIO, "failing:");
            }
            // The copy is clipped to the bytes left in the file.
            const std::size_t n = offset >= bytes_.size() ? 0 : std::min(destination.size(), bytes_.size() - offset);
            std::memcpy(destination.data(), bytes_.data() + offset, n);
            return n;
        }
        std::uint64_t Size() override { return bytes_.size(); }
        void Close() override {}

    private:
        const Bytes& bytes_;
        std::uint64_t failFrom_;
    };
    Bytes bytes_;
    std::uint64_t failFrom_;
};

// Reads past the header list that fail leave those facts out; the report and its outcome stay.
TEST(DepthFactsTest, AFailedExtraReadLeavesTheReportAlone) {
    const Bytes bytes = samples::BuildAvi(Camera());
    const Inspected whole = Inspect(bytes);
    ASSERT_TRUE(whole.facts.depth.idx1);
    // The header list ends where "LIST INFO" begins: everything after it fails.
    const std::uint64_t hdrlSize = bytes[16] | bytes[17] << 8 | bytes[18] << 16 | std::uint32_t{bytes[19]} << 24;
    // The 12 bytes are the RIFF header and the 8 are LIST's identifier and size, so this is the
    // first offset past the header list.
    const std::uint64_t headerEnd = 12 + 8 + hdrlSize;
    FailingSources failing(bytes, headerEnd);
    // The hook is global, so it is cleared straight after the one inspection that needs it, before
    // any check can return early.
    platform::File::SetRemoteSources(&failing);
    RichTextDocument view;
    const std::optional<FileFacts> facts = testing::CollectFacts("failing:camera", view);
    platform::File::SetRemoteSources(nullptr);
    EXPECT_EQ(view.PlainText(), whole.report);
    ASSERT_TRUE(facts.has_value());
    const DepthFacts& depth = facts->depth;
    EXPECT_TRUE(depth.readFailed);
    EXPECT_TRUE(depth.info.size() <= 1u);  // at most hdrl's IDIT, read with the header list
    EXPECT_FALSE(depth.idx1.has_value());
    // The chain was not followed to the file's end, so any other outcome is accepted.
    EXPECT_NE(depth.chainEnd, ChainEnd::AtFileEnd);
    ASSERT_TRUE(facts->streams.at(0).depth.has_value());
    // The header list's bytes were read before the failure point, so the stream's name is still
    // there.
    EXPECT_EQ(facts->streams[0].depth->name, "Main video");  // inside the header list: still there
}

// Where reading stopped before the place of idx1, whether the file has one is unknown (null,
// not false), and the facts say why they are incomplete.
TEST(DepthFactsTest, AnIndexWhosePlaceWasNotReadIsUnknownAndTheFactsSayWhy) {
    const Bytes camera = samples::BuildAvi(Camera());
    FileLayout noIndex = Camera();
    // With no idx1 and no AVIX segments, the walk reaches the file's end and can say for certain
    // that there is no index.
    noIndex.idx1Entries.reset();
    noIndex.avixPayloads.clear();
    FileLayout overBudget;
    // Twenty-one streams with 900-byte names make the header list alone exceed the byte budget.
    overBudget.streams = std::vector<StreamLayout>(21, Video());
    for (StreamLayout& stream : overBudget.streams) stream.name = std::string(900, 'n');
    overBudget.idx1Entries = 10;
    // Truncation cuts the camera file at a given size, so reading stops before idx1's place.
    const auto cutAt = [&](std::size_t size) {
        Bytes bytes = camera;
        bytes.resize(size);
        return Inspect(bytes).facts;
    };
    const auto failingAfterHeaderList = [&] {
        const std::uint64_t hdrlSize = camera[16] | camera[17] << 8 | camera[18] << 16 | std::uint32_t{camera[19]} << 24;
        FailingSources failing(camera, 12 + 8 + hdrlSize);
        platform::File::SetRemoteSources(&failing);
        RichTextDocument view;
        const std::optional<FileFacts> facts = testing::CollectFacts("failing:camera", view);
        platform::File::SetRemoteSources(nullptr);
        return facts.value_or(FileFacts{});
    };
    struct Case {
        const char* name;
        FileFacts facts;
        std::optional<bool> idx1;  // none: null
        const char* incomplete;    // null: nothing stopped the walk
    };
    const Case cases[] = {
        {"Whole", Inspect(camera).facts, true, nullptr},
        {"WithoutIndex", Inspect(samples::BuildAvi(noIndex)).facts, false, nullptr},
        {"CutInsideMovi", cutAt(ChunkAt(camera, "movi") + 100), std::nullopt, "cut"},
        {"CutInsideTheIndexHeader", cutAt(ChunkAt(camera, "idx1") + 4), std::nullopt, "cut"},
        {"BudgetSpentBeforeMovi", Inspect(samples::BuildAvi(overBudget)).facts, std::nullopt, "budget"},
        {"ReadFailedAfterTheHeaderList", failingAfterHeaderList(), std::nullopt, "read-failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index fields' first entry is idx1's presence, either a bool or a Null when unknown.
        const FieldValue idx1 = IndexFields(c.facts).entries.at(0).second;
        if (c.idx1) {
            ASSERT_TRUE(std::holds_alternative<bool>(idx1));
            EXPECT_EQ(std::get<bool>(idx1), *c.idx1);
        } else {
            EXPECT_TRUE(std::holds_alternative<Null>(idx1));
        }
        const auto incomplete = IncompleteFactsOf(c.facts.depth);
        // Absent codes on either side compare as empty strings, so a case with nullptr expects no
        // incomplete-facts code.
        EXPECT_EQ(incomplete ? std::string(incomplete->code) : "", c.incomplete ? c.incomplete : "");
    }
}

TEST(DepthFactsTest, ReadsFewAndSmall) {
    // A typical file: INFO after hdrl, JUNK, movi, idx1. hdrl comes from the report walk's block.
    FileLayout typical;
    // This file has no AVIX segments, so only the single RIFF is walked.
    typical.streams = {Video(), AudioStream(0x55, 2, 44100)};
    typical.info = {{"ISFT", "Lavf59.27.100"}};
    typical.beforeMovi = samples::Chunk("JUNK", Bytes(1016, 0));
    typical.moviPayload = 1 << 20;
    typical.idx1Entries = 100;
    const Inspected plain = Inspect(samples::BuildAvi(typical));
    // Despite a one-mebibyte movi, the walk stays within four system reads, so it steps over chunk
    // payloads instead of reading them.
    EXPECT_LE(plain.facts.depth.systemReads, 4u);
    EXPECT_EQ(plain.facts.depth.idx1Entries, 100u);

    // OpenDML: one more read per AVIX segment.
    FileLayout openDml = typical;
    openDml.avixPayloads = std::vector<std::size_t>(5, 1000);
    openDml.odmlTotalFrames = 1;
    const Inspected chained = Inspect(samples::BuildAvi(openDml));
    // One RIFF plus five AVIX segments makes six.
    EXPECT_EQ(chained.facts.depth.riffSegments, 6u);
    EXPECT_LE(chained.facts.depth.systemReads, 4u + 5u);
    EXPECT_LE(chained.facts.depth.bytesFetched, 1200u);  // chunk headers and the INFO list
}

TEST(DepthFactsTest, StopsAtItsSegmentBoundAndItsByteBudget) {
    // Segments of 24 bytes each, more than the bound allows.
    FileLayout layout;
    layout.streams = {Video()};
    layout.odmlTotalFrames = 1;
    // Segments with empty payloads keep the file small while exceeding kMaxRiffSegments.
    layout.avixPayloads = std::vector<std::size_t>(kMaxRiffSegments + 10, 0);
    const Inspected many = Inspect(samples::BuildAvi(layout));
    EXPECT_EQ(many.facts.depth.riffSegments, kMaxRiffSegments);
    // Stopping at the bound leaves the chain's end unknown, so it is NotWalked rather than short
    // of or at the file's end.
    EXPECT_EQ(many.facts.depth.chainEnd, ChainEnd::NotWalked);

    // A header list beyond the budget: the walk reads nothing that takes the total past it.
    FileLayout big;
    big.streams = {Video()};
    big.streams[0].name = std::string(900, 'n');
    big.info = {{"ICMT", std::string(9000, 'c')}};
    big.beforeMovi = samples::Chunk("JUNK", Bytes(9000, 0));
    // The first stream is copied twenty times, giving 21 streams each with a 900-byte name.
    for (int i = 0; i < 20; ++i) big.streams.push_back(big.streams[0]);
    TempFile file(samples::BuildAvi(big));
    // The reader is driven directly so the bytes received before the depth walk can be measured.
    AviHeaderReader reader;
    ASSERT_TRUE(reader.Open(file.path().c_str(), platform::File::modeRead));
    ASSERT_TRUE(reader.ReadMainHeader());
    ASSERT_TRUE(reader.ReadStreamHeaders());
    const std::uint64_t before = reader.BytesSourceReceived();
    ASSERT_GT(before, kHeaderByteBudget);  // the report's walk alone spent it
    const DepthFacts depth = WalkDepth(reader);
    // With the budget already spent, the walk fetches nothing at all and records the reason
    // instead.
    EXPECT_EQ(depth.bytesFetched, 0u);
    EXPECT_TRUE(depth.budgetSpent);
    EXPECT_LE(depth.streams.size(), 21u);
}

}  // namespace
}  // namespace kelvara::facts
