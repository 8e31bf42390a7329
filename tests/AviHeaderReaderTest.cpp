/*
 * Tests the AVI header reader on byte images built in memory. Walk writes each image to a
 * temporary file and runs the reader's stages in their required order: Open, ReadMainHeader,
 * ReadStreamHeaders, then GetStreams. It records which stage succeeded, the position after the
 * main header and the number of bytes the reader took from the file. Avi builds whole well-formed
 * files, while RawList, StrhChunk and StrfChunk cut chunks out of built lists and splice them into
 * raw ones, so that reordered, truncated or inconsistent layouts can be fed in. The damaged cases
 * also time the walk, so that a size that would loop or wrap fails within a second instead of
 * hanging.
 */
#include "reader/AviHeaderReader.h"

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "samples/AviBuilder.h"
#include "tests/TempFile.h"

namespace kelvara {
namespace {

using samples::AudioStream;
using samples::ByteWriter;
using samples::FileLayout;
using samples::StreamLayout;
using samples::VideoStream;
using testing::TempFile;
using Bytes = std::vector<std::uint8_t>;

// Open flags shared by every test that opens a reader: read-only, binary.
constexpr std::uint32_t kReadFlags = platform::File::modeRead | platform::File::typeBinary;

// What one Walk saw. The fields of a stage that was never reached keep their defaults, so a failed
// main header leaves streamsRead false, count 0 and records empty.
struct WalkResult {
    bool mainHeaderRead = false;
    bool streamsRead = false;
    std::int32_t count = 0;
    std::vector<StreamInfo> records;  // the records walked (all of them on success)
    // Reader position taken right after ReadMainHeader, before any stream list is touched; it
    // shows how far the avih chunk's declared size made the reader skip.
    std::uint64_t positionAfterMainHeader = 0;
    // BytesDelivered after the whole walk, whether it succeeded or not; tests use it to prove
    // which parts of the file were never read.
    std::uint64_t bytesRead = 0;
};

// Runs the reader's stages in order on a temporary copy of bytes. Stream headers are read only
// after a main header was accepted, and the records are copied out only when ReadStreamHeaders
// succeeded and GetStreams gave a pointer, since that pointer belongs to the reader, which is
// closed before Walk returns.
WalkResult Walk(const Bytes& bytes) {
    TempFile file(bytes);
    AviHeaderReader reader;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return from the enclosing
    // function and so can only be used where it returns void.
    EXPECT_TRUE(reader.Open(file.path().c_str(), kReadFlags));
    WalkResult result;
    result.mainHeaderRead = reader.ReadMainHeader();
    if (result.mainHeaderRead) {
        result.positionAfterMainHeader = reader.GetPosition();
        result.streamsRead = reader.ReadStreamHeaders();
        // GetStreams gives the count through its reference argument; the count is kept in the
        // result even where the copy below is skipped.
        const StreamInfo* records = reader.GetStreams(result.count);
        if (result.streamsRead && records != nullptr) {
            result.records.assign(records, records + result.count);
        }
    }
    // Taken before Close, so failed walks report their byte count too.
    result.bytesRead = reader.BytesDelivered();
    reader.Close();
    return result;
}

// A whole built file whose main header gives the frame size, 320x240 unless told otherwise; video
// records report this size rather than a stream's own bitmap size.
Bytes Avi(std::vector<StreamLayout> streams, std::uint32_t width = 320, std::uint32_t height = 240) {
    FileLayout layout;
    layout.streams = std::move(streams);
    layout.width = width;
    layout.height = height;
    return samples::BuildAvi(layout);
}

// True when a record looks value-initialised: the default kind, zero numbers and empty texts. Only
// the first character of each text is compared, so any empty string passes. Used where a list gave
// the reader nothing it could use.
bool IsAllZero(const StreamInfo& record) {
    const StreamInfo zero{};
    return record.kind == zero.kind && record.widthOrSampleRate == 0 && record.heightOrChannels == 0 &&
           record.frameRate == 0.0 && record.durationText[0] == '\0' && record.codecName[0] == '\0' &&
           record.codecCompany[0] == '\0';
}

// A stream list from raw chunks: "LIST", size, "strl", then the given bytes.
Bytes RawList(const Bytes& chunks, std::int64_t listSize = -1) {
    // The size defaults to the chunks plus the four bytes of "strl", as a RIFF list counts its own
    // type: 60 bytes of chunks give a size of 64. A listSize of 0 or more is written as given, cut
    // to 32 bits, so tests can claim sizes that do not match the bytes that follow.
    ByteWriter list;
    list.Id("LIST").U32(listSize >= 0 ? static_cast<std::uint32_t>(listSize)
                                      : static_cast<std::uint32_t>(4 + chunks.size()))
        .Id("strl").Bytes(chunks);
    return list.bytes();
}

// The strh chunk, its 8-byte header plus streamHeaderSize data bytes, cut from a list the builder
// made, so it can be spliced into raw lists in other orders or alone.
Bytes StrhChunk(const StreamLayout& stream) {
    // The strh chunk of a built list starts after "LIST", size and "strl".
    const Bytes list = samples::StreamList(stream);
    // For example, a streamHeaderSize of 56 takes list bytes 12 up to, but not including, 76.
    return Bytes(list.begin() + 12, list.begin() + 12 + 8 + stream.streamHeaderSize);
}

// The strf chunk, which the builder places right after strh; its size is read from the chunk's own
// header rather than from the layout.
Bytes StrfChunk(const StreamLayout& stream) {
    const Bytes list = samples::StreamList(stream);
    // Offset of strf in the list: 12 bytes of list header and type, then the strh chunk's 8 header
    // bytes and its data.
    const std::size_t at = 12 + 8 + stream.streamHeaderSize;
    // Little-endian size built from the two low bytes of the chunk's size field.
    const std::uint32_t size = list[at + 4] | list[at + 5] << 8;
    // From the identifier through the data: 8 header bytes plus size, with no pad byte added.
    return Bytes(list.begin() + static_cast<long>(at), list.begin() + static_cast<long>(at + 8 + size));
}

// One video and one audio stream, checking every field of both kinds of record. Video takes the
// main header's frame size and a frame rate of rate/scale, 2997/100 = 29.97; audio takes its rate
// and channels from the format and leaves frame rate and duration empty.
TEST(ReadMainHeaderTest, AcceptsAWellFormedFileAndReportsBothKinds) {
    StreamLayout video = VideoStream("IV50", 2997, 100, 2697);
    StreamLayout audio = AudioStream(0x0001, 1, 22050);
    const WalkResult walk = Walk(Avi({video, audio}));
    ASSERT_TRUE(walk.mainHeaderRead);
    ASSERT_TRUE(walk.streamsRead);
    ASSERT_EQ(walk.count, 2);
    // The 320x240 below comes from Avi's default main header, not from the stream.
    const StreamInfo& v = walk.records[0];
    EXPECT_EQ(v.kind, StreamKind::Video);
    EXPECT_EQ(v.widthOrSampleRate, 320);
    EXPECT_EQ(v.heightOrChannels, 240);
    EXPECT_DOUBLE_EQ(v.frameRate, 29.97);
    EXPECT_STREQ(v.durationText, "0:01:29");  // 2697 frames at 29.97 per second: 89.99 s
    EXPECT_STREQ(v.codecName, "Intel Indeo Video 5.0");
    EXPECT_STREQ(v.codecCompany, "Intel Corporation");
    // For audio the two size fields hold the sample rate and the channel count: 22050 and 1 here.
    const StreamInfo& a = walk.records[1];
    EXPECT_EQ(a.kind, StreamKind::Audio);
    EXPECT_EQ(a.widthOrSampleRate, 22050);
    EXPECT_EQ(a.heightOrChannels, 1);
    EXPECT_EQ(a.frameRate, 0.0);
    EXPECT_STREQ(a.durationText, "");
    EXPECT_STREQ(a.codecName, "Microsoft PCM Format");
    EXPECT_STREQ(a.codecCompany, "Microsoft Corporation");
}

// Each case must already fail in ReadMainHeader, so Walk never reaches the stream headers.
TEST(ReadMainHeaderTest, RejectsFilesThatAreNotAvi) {
    const Bytes valid = Avi({});
    Bytes wave = valid;
    // The form type sits at bytes 8 to 11, right after "RIFF" and its size.
    wave[8] = 'W', wave[9] = 'A', wave[10] = 'V', wave[11] = 'E';
    Bytes nulInIdentifier = valid;
    nulInIdentifier[22] = 0;  // "hd\0l"
    // "ends after hdrl" keeps 24 bytes: the RIFF header, the hdrl list header and its type, and
    // nothing of avih, whose identifier would start at byte 24.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"three bytes", {'R', 'I', 'F'}},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X'}},
        {"WAVE form", wave},
        {"ends after hdrl", Bytes(valid.begin(), valid.begin() + 24)},
        {"NUL inside an identifier", nulInIdentifier},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Walk(bytes).mainHeaderRead);
    }
}

// Every RIFF identifier is rewritten in another letter case and must still match, but the stream
// type must be exactly "vids": the second stream, retyped "VIDS", is read as audio.
TEST(ReadMainHeaderTest, IdentifiersIgnoreCaseButTheVideoTypeDoesNot) {
    Bytes bytes = Avi({VideoStream("DIB ", 25, 1, 25), VideoStream("DIB ", 25, 1, 25)});
    // Overwrites four bytes in place; text must hold at least four characters.
    auto replace = [&bytes](std::size_t at, const char* text) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(text[i]);
    };
    replace(0, "riff");
    replace(12, "List");
    replace(20, "HDRL");
    replace(24, "AvIh");
    // Offsets of the first stream list's LIST identifier, its strl type and its strh chunk.
    replace(88, "list");
    replace(96, "STRL");
    replace(100, "Strh");
    // The second list starts after the first: its 8-byte header plus the size at bytes 92 and 93,
    // read little-endian from those two bytes.
    const std::size_t secondList = 88 + 8 + (bytes[92] | bytes[93] << 8);
    replace(secondList + 8 + 4 + 8, "VIDS");  // fccType of the second stream
    const WalkResult walk = Walk(bytes);
    ASSERT_TRUE(walk.streamsRead);
    // The first stream keeps "vids" and stays video.
    EXPECT_EQ(walk.records[0].kind, StreamKind::Video);
    EXPECT_EQ(walk.records[1].kind, StreamKind::Audio);
}

// For avih sizes of 52, 56 and 64 the first stream list must be found at 32 + avihSize, the end of
// the chunk as declared, whatever the size of the fields the reader takes from it.
TEST(ReadMainHeaderTest, MainHeaderSizeDecidesWhereTheFirstListIs) {
    for (const std::uint32_t avihSize : {52u, 56u, 64u}) {
        SCOPED_TRACE(avihSize);
        // The header chain with the avih size under test, then one list of 50 frames at 25 fps,
        // which lasts 2 s.
        const Bytes bytes = samples::Concat(samples::HeaderChain(1, 8, 6, avihSize),
                                            samples::StreamList(VideoStream("MJPG", 25, 1, 50)));
        const WalkResult walk = Walk(bytes);
        ASSERT_TRUE(walk.streamsRead);
        // With 52 the list is expected at byte 84, with 64 at byte 96.
        EXPECT_EQ(walk.positionAfterMainHeader, 32u + avihSize);
        EXPECT_STREQ(walk.records[0].codecName, "Motion JPEG DIB");
        EXPECT_STREQ(walk.records[0].durationText, "0:00:02");
    }
}

// Chunks whose sizes differ from the reader's fixed records: a 48-byte strh, a 16-byte PCM format
// and a 30-byte MP3 format. Each list must still give its codec, and the next list must line up
// after it.
TEST(ReadStreamListTest, ChunkSizesAroundTheFixedRecords) {
    StreamLayout shortHeader = VideoStream("MJPG", 25, 1, 50);
    // A stream header of only 48 bytes: the format chunk must still be found right after it.
    shortHeader.streamHeaderSize = 48;
    StreamLayout pcm = AudioStream(0x0001, 2, 44100);
    pcm.formatSize = 16;  // plain PCM WAVEFORMAT: four bytes over-read, then a step back
    // Adds a name chunk to this list, which the walk passes over.
    pcm.name = "Sound";
    StreamLayout mp3 = AudioStream(0x0055, 1, 48000);
    // Longer than the fields the reader takes, so the rest must be skipped to reach the next list.
    mp3.formatSize = 30;
    const WalkResult walk = Walk(Avi({shortHeader, pcm, mp3}));
    ASSERT_TRUE(walk.streamsRead);
    EXPECT_STREQ(walk.records[0].codecName, "Motion JPEG DIB");
    EXPECT_EQ(walk.records[1].widthOrSampleRate, 44100);
    EXPECT_EQ(walk.records[1].heightOrChannels, 2);
    EXPECT_STREQ(walk.records[1].codecName, "Microsoft PCM Format");
    EXPECT_EQ(walk.records[2].widthOrSampleRate, 48000);
    EXPECT_STREQ(walk.records[2].codecName, "Fraunhofer IIS-A MPEG Layer 3");
}

TEST(ReadStreamListTest, OddNameChunkHidesTheRestOfItsListOnly) {
    // RIFF pads the odd "strn"; no pad is assumed, so the next identifier is read a byte early.
    const StreamLayout video = VideoStream("XVID", 25, 1, 250);
    // Size 5, but six bytes follow: "Name", its NUL and one pad byte. Reading the next identifier
    // a byte early, the reader sees the pad followed by three letters of "strf", so the format
    // chunk is not recognised; the list's declared size still ends the list.
    ByteWriter name;
    name.Id("strn").U32(5).Id("Name").Zeros(2);
    // First list: strh, the odd strn, then strf.
    const Bytes first = RawList(samples::Concat(samples::Concat(StrhChunk(video), name.bytes()), StrfChunk(video)));
    const Bytes bytes = samples::Concat(samples::Concat(samples::HeaderChain(2, 64, 48), first),
                                        samples::StreamList(AudioStream(0x0161, 2, 32000)));
    const WalkResult walk = Walk(bytes);
    ASSERT_TRUE(walk.streamsRead);
    // Without a usable strf the record stays all zero, although a valid strh came before the name.
    EXPECT_TRUE(IsAllZero(walk.records[0]));
    // The second list is read normally, so the walk left the first list at its declared end.
    EXPECT_STREQ(walk.records[1].codecName, "Windows Media Audio V2");
}

// Lists that break the usual order or content, each followed by a good ADPCM list in a file
// counting two streams; each case checks its own record with its own function.
TEST(ReadStreamListTest, RecordsOfUnusualLists) {
    const StreamLayout video = VideoStream("DIV3", 25, 1, 100);
    const StreamLayout audio = AudioStream(0x0002, 2, 22050);
    StreamLayout text = AudioStream(0x7777, 3, 7);
    text.fccType = "txts";
    ByteWriter movi, emptyList;
    // A LIST of type "movi": size 12 covers the type and 8 zero bytes.
    movi.Id("LIST").U32(12).Id("movi").Zeros(8);
    // A LIST whose size of 0 leaves no room even for its type.
    emptyList.Id("LIST").U32(0);

    // check is a plain function pointer, so the lambdas below must capture nothing.
    struct Case {
        const char* name;
        Bytes list;
        void (*check)(const StreamInfo&);
    };
    const std::vector<Case> cases = {
        {"no format chunk", RawList(StrhChunk(video)), [](const StreamInfo& r) { EXPECT_TRUE(IsAllZero(r)); }},
        {"list size 0", emptyList.bytes(), [](const StreamInfo& r) { EXPECT_TRUE(IsAllZero(r)); }},
        {"LIST of another type", movi.bytes(), [](const StreamInfo& r) { EXPECT_TRUE(IsAllZero(r)); }},
        {"format before header", RawList(samples::Concat(StrfChunk(audio), StrhChunk(video))),
         [](const StreamInfo& r) {
             // The record follows the format chunk: an audio strf makes it an audio record,
             // although the strh after it is the video header.
             EXPECT_EQ(r.kind, StreamKind::Audio);
             EXPECT_STREQ(r.codecName, "Microsoft ADPCM Format");
         }},
        {"text stream read as audio", samples::StreamList(text),
         [](const StreamInfo& r) {
             // A "txts" stream is not "vids", so its record is filled as audio from its format: 7
             // in the rate field, 3 channels, and an unknown tag named by its hex value with no
             // company.
             EXPECT_EQ(r.kind, StreamKind::Audio);
             EXPECT_EQ(r.widthOrSampleRate, 7);
             EXPECT_EQ(r.heightOrChannels, 3);
             EXPECT_STREQ(r.codecName, "Unknown Wave Format (0x7777)");
             EXPECT_STREQ(r.codecCompany, "");
         }},
        {"second format chunk refills", RawList(samples::Concat(samples::Concat(StrfChunk(audio), StrfChunk(text)),
                                                                StrhChunk(video))),
         [](const StreamInfo& r) { EXPECT_EQ(r.widthOrSampleRate, 7); }},
        {"unknown video code", samples::StreamList(VideoStream("QQ9\x01", 25, 1, 1)),
         [](const StreamInfo& r) {
             // A non-printable byte of the code is shown as a \x escape.
             EXPECT_STREQ(r.codecName, "Unknown Video Format (QQ9\\x01)");
             EXPECT_STREQ(r.codecCompany, "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A well-formed list after the odd one proves the walk found its end.
        const Bytes bytes = samples::Concat(samples::Concat(samples::HeaderChain(2, 1, 1), c.list),
                                            samples::StreamList(audio));
        const WalkResult walk = Walk(bytes);
        ASSERT_TRUE(walk.streamsRead);
        c.check(walk.records[0]);
        EXPECT_STREQ(walk.records[1].codecName, "Microsoft ADPCM Format");
    }
}

// Each video record must report the main header's 720x576, not its own bitmap's 640x480 or
// 176x144.
TEST(ReadStreamListTest, EveryVideoStreamReportsTheMainHeaderFrameSize) {
    StreamLayout first = VideoStream("MJPG", 25, 1, 25);
    first.bitmapWidth = 640, first.bitmapHeight = 480;
    StreamLayout second = VideoStream("MJPG", 25, 1, 25);
    second.bitmapWidth = 176, second.bitmapHeight = 144;
    const WalkResult walk = Walk(Avi({first, second}, 720, 576));
    ASSERT_TRUE(walk.streamsRead);
    for (const StreamInfo& record : walk.records) {
        EXPECT_EQ(record.widthOrSampleRate, 720);
        EXPECT_EQ(record.heightOrChannels, 576);
    }
}

// rate/scale divided as doubles: 30000/1001, 25/1 = 25, 25/0 = positive infinity and 0/0 = NaN;
// all four streams have length 0.
TEST(ReadStreamListTest, FrameRatesInDoublePrecision) {
    const WalkResult walk = Walk(Avi({VideoStream("XVID", 30000, 1001, 0), VideoStream("XVID", 25, 1, 0),
                                      VideoStream("XVID", 25, 0, 0), VideoStream("XVID", 0, 0, 0)}));
    ASSERT_TRUE(walk.streamsRead);
    EXPECT_DOUBLE_EQ(walk.records[0].frameRate, 30000.0 / 1001.0);
    EXPECT_EQ(walk.records[1].frameRate, 25.0);
    EXPECT_TRUE(std::isinf(walk.records[2].frameRate));
    EXPECT_TRUE(std::isnan(walk.records[3].frameRate));
    // With an infinite rate the duration text is "Unknown".
    EXPECT_STREQ(walk.records[2].durationText, "Unknown");
}

// With no streams the reader stops after the main header, although a 4096-byte movi payload
// follows.
TEST(ReadStreamHeadersTest, NoStreamsReadsNothingAfterTheMainHeader) {
    FileLayout layout;
    layout.moviPayload = 4096;
    const WalkResult walk = Walk(samples::BuildAvi(layout));
    ASSERT_TRUE(walk.streamsRead);
    EXPECT_EQ(walk.count, 0);
    EXPECT_TRUE(walk.records.empty());
    // 88 bytes are the header chain alone: 32 bytes up to the avih data, then that data.
    EXPECT_EQ(walk.bytesRead, 88u);
}

// A large movi payload and a long stream name: neither may be read.
TEST(ReadStreamHeadersTest, ReadsOnlyTheHeaderRegion) {
    FileLayout layout;
    layout.streams = {VideoStream("XVID", 25, 1, 100), AudioStream(0x55, 2, 44100)};
    layout.streams[0].name = "A long stream name that is passed over, never read";
    layout.moviPayload = 1 << 20;
    const Bytes bytes = samples::BuildAvi(layout);
    const WalkResult walk = Walk(bytes);
    ASSERT_TRUE(walk.streamsRead);
    // The hdrl list ends 20 bytes plus its size into the file, since the size counts from its type
    // at byte 20; the size is taken from its two low bytes at 16 and 17.
    const std::size_t headerListEnd = 20 + (bytes[16] | bytes[17] << 8);
    EXPECT_LE(walk.bytesRead, headerListEnd);
    // Fewer bytes than the header region minus the name's length, so the name's bytes were
    // skipped, not read.
    EXPECT_LT(walk.bytesRead, headerListEnd - layout.streams[0].name.size());
}

// Each file has a good main header but a stream walk that must fail, and fail within a second,
// whatever the count and sizes claim.
TEST(ReadStreamHeadersTest, ListsThatAreMissingOrDamaged) {
    const Bytes goodList = samples::StreamList(VideoStream("XVID", 25, 1, 100));
    ByteWriter junk;
    junk.Id("JUNK").U32(4).Zeros(4);
    // A header chain counting count streams, then the given chunks in order.
    auto file = [](std::uint32_t count, std::vector<Bytes> lists) {
        Bytes bytes = samples::HeaderChain(count, 320, 240);
        for (const Bytes& list : lists) bytes = samples::Concat(bytes, list);
        return bytes;
    };
    auto listWith = [](const Bytes& chunk, std::uint32_t listSize) { return RawList(chunk, listSize); };
    ByteWriter backwardJunk, smallJunk, hugeJunk, cycle;
    // A JUNK chunk of size -8, which would lead the walk back onto its own header.
    backwardJunk.Id("JUNK").U32(static_cast<std::uint32_t>(-8));
    // A strn with a size far below zero.
    smallJunk.Id("strn").U32(static_cast<std::uint32_t>(-100000)).Zeros(8);
    // Near the largest positive 32-bit size, inside a list claiming 0x7FFFFFFF, so adding the two
    // overflows 32 bits.
    hugeJunk.Id("JUNK").U32(0x7FFFFFF0).Zeros(8);
    // A JUNK chunk that leads to a "strh" of size 0 at the very end of the file: the step back
    // over the 48 bytes that never arrived lands on the JUNK chunk again, for ever.
    cycle.Id("JUNK").U32(32).Zeros(32).Id("strh").U32(0);

    // "count 2^31 and more" is negative once read as a signed count.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"JUNK before the first list", file(1, {junk.bytes(), goodList})},
        {"JUNK between two lists", file(2, {goodList, junk.bytes(), goodList})},
        {"fewer lists than counted", file(3, {goodList, goodList})},
        {"count 2^31 and more", file(0x80000000u, {goodList})},
        {"count far beyond what the file holds", file(0x7FFFFFFFu, {goodList, goodList})},
        {"negative list size", file(1, {listWith({}, static_cast<std::uint32_t>(-8))})},
        {"chunk size -8", file(1, {listWith(backwardJunk.bytes(), 100)})},
        {"chunk size far negative", file(1, {listWith(smallJunk.bytes(), 100)})},
        {"sizes that wrap", file(1, {listWith(hugeJunk.bytes(), 0x7FFFFFFF)})},
        {"walk that would cycle", file(1, {listWith(cycle.bytes(), 0x7FFFFFFF)})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const auto start = std::chrono::steady_clock::now();
        const WalkResult walk = Walk(bytes);
        EXPECT_TRUE(walk.mainHeaderRead);
        EXPECT_FALSE(walk.streamsRead);
        // A walk that loops, or crawls through a claimed size, fails this bound.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
}

TEST(ReadStreamHeadersTest, ListCutShortByTheEndOfTheFileStillEnds) {
    // The list claims 10 MB; past the end every step repeats the last identifier.
    ByteWriter strl;
    strl.Id("strl");
    const StreamLayout video = VideoStream("XVID", 25, 1, 1500);
    // Three tails: a second "strl" alone, strh alone, and strh with strf. Each list claims
    // 10,000,000 bytes but the file ends after its tail, and the walk must still end.
    for (const Bytes& tail : {strl.bytes(), StrhChunk(video), samples::Concat(StrhChunk(video), StrfChunk(video))}) {
        const Bytes bytes = samples::Concat(samples::HeaderChain(1, 32, 32), RawList(tail, 10000000));
        const auto start = std::chrono::steady_clock::now();
        const WalkResult walk = Walk(bytes);
        // Here the walk succeeds: running out of file inside a list is not a failure.
        EXPECT_TRUE(walk.streamsRead);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    // With both chunks the record is whole: 1500 frames at 25 fps are 60 s, shown as "0:01:00".
    const WalkResult full = Walk(samples::Concat(samples::HeaderChain(1, 32, 32),
                                                 RawList(samples::Concat(StrhChunk(video), StrfChunk(video)), 10000000)));
    ASSERT_TRUE(full.streamsRead);
    EXPECT_STREQ(full.records[0].codecName, "XviD MPEG-4 Codec");
    EXPECT_STREQ(full.records[0].durationText, "0:01:00");
}

// An avih size of -1000 makes the skip past the main header land before byte 0; the reader throws
// a FileException rather than returning false.
TEST(ReadStreamHeadersTest, SkipBeforeTheStartOfTheFileThrows) {
    Bytes bytes = samples::HeaderChain(0, 1, 1);
    const std::uint32_t avihSize = static_cast<std::uint32_t>(-1000);
    // Written little-endian into the avih size field at bytes 28 to 31.
    for (int i = 0; i < 4; ++i) bytes[28 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(avihSize >> (8 * i));
    TempFile file(bytes);
    AviHeaderReader reader;
    ASSERT_TRUE(reader.Open(file.path().c_str(), kReadFlags));
    EXPECT_THROW(reader.ReadMainHeader(), platform::FileException);
}

}  // namespace
}  // namespace kelvara
