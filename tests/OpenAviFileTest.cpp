/*
 * Checks OpenAviFile against AVI files built in memory and written to temporary files. Each test
 * opens a file into a RichTextDocument view with a recording MessageSink, then inspects the view's
 * plain text and the recorded messages. The rules under test: each failure gives exactly one
 * exclamation message while the file is still held, and it leaves the earlier report alone. A
 * success replaces the whole view, a FileException passes through with the file closed, and a huge
 * sparse file is read only as far as its header list. Whether a file is held is judged with flock.
 */
#include "report/OpenAviFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "report/RichTextDocument.h"
#include "samples/AviBuilder.h"
#include "tests/TempFile.h"

namespace kelvara {
namespace {

using samples::AudioStream;
using samples::FileLayout;
using samples::StreamLayout;
using samples::VideoStream;
using testing::TempFile;
using Bytes = std::vector<std::uint8_t>;

// True when no other holder keeps the file: an exclusive lock can be taken.
bool NobodyHolds(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    // LOCK_NB makes the attempt fail at once, instead of waiting, while another descriptor holds a
    // lock on the file.
    const bool free = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    ::close(descriptor);
    return free;
}

// One message as the sink received it. fileStillHeld records whether the file was locked at the
// moment the message was shown.
struct Message {
    std::string text, caption;
    MessageIcon icon;
    bool fileStillHeld;
};

// Records every message. With a path, it also checks whether that file is held at the moment each
// message arrives; with an empty path that check is skipped and reads false.
class RecordingSink : public MessageSink {
public:
    explicit RecordingSink(std::string path = {}) : path_(std::move(path)) {}
    void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override {
        messages.push_back({std::string(text), std::string(caption), icon, !path_.empty() && !NobodyHolds(path_)});
    }
    std::vector<Message> messages;

private:
    std::string path_;
};

// Keeps how many bytes the header reader had delivered once the streams were read, and which
// stream was chosen for the time.
class BytesObserver : public InspectionObserver {
public:
    void OnStreamsRead(const AviHeaderReader& reader, std::int32_t, const StreamInfo*, const StreamInfo* time) override {
        bytesRead = reader.BytesDelivered();
        timeStream = time;
    }
    std::uint64_t bytesRead = 0;
    const StreamInfo* timeStream = nullptr;
};

// A file with the default layout apart from its streams.
Bytes Avi(std::vector<StreamLayout> streams) {
    FileLayout layout;
    layout.streams = std::move(streams);
    return samples::BuildAvi(layout);
}

// The plain text of a successful report; any message shown fails the calling test.
std::string Report(const Bytes& bytes) {
    TempFile file(bytes);
    RichTextDocument view;
    RecordingSink sink;
    OpenAviFile(file.path().c_str(), view, sink);
    EXPECT_TRUE(sink.messages.empty());
    return view.PlainText();
}

TEST(OpenAviFileTest, EachFailureShowsOneMessageAndLeavesTheView) {
    TempFile notRiff(Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0});
    Bytes wave = Avi({});
    // Bytes 8 to 11 are the RIFF form type. With WAVE in place of AVI the file is still RIFF but
    // not AVI, so it must get kNotAviMessage rather than the corrupted one.
    wave[8] = 'W', wave[9] = 'A', wave[10] = 'V', wave[11] = 'E';
    TempFile waveFile(wave);
    samples::ByteWriter junk;
    // A JUNK chunk between the header chain and the stream list; this layout must be reported as
    // corrupted.
    junk.Bytes(samples::HeaderChain(1, 320, 240)).Id("JUNK").U32(4).Zeros(4).Bytes(samples::StreamList(VideoStream("XVID", 25, 1, 1)));
    TempFile junkFirst(junk.bytes());
    // The header chain counts two streams, but only one stream list follows.
    TempFile tooManyCounted(samples::Concat(samples::HeaderChain(2, 320, 240), samples::StreamList(VideoStream("XVID", 25, 1, 1))));
    // The temporary folder itself: a directory, which must be reported as impossible to open.
    const std::string folder = std::filesystem::temp_directory_path().string();

    const std::vector<std::pair<std::string, std::string_view>> cases = {
        {folder + "/no-such-file-here.avi", kCantOpenMessage},
        {folder, kCantOpenMessage},
        {notRiff.path(), kNotAviMessage},
        {waveFile.path(), kNotAviMessage},
        {junkFirst.path(), kCorruptedMessage},
        {tooManyCounted.path(), kCorruptedMessage},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        RichTextDocument view;
        view.ReplaceSel("earlier report");
        // Files that cannot be opened are never held, so only the other cases check the held
        // state.
        RecordingSink sink(message == kCantOpenMessage ? "" : path);
        OpenAviFile(path.c_str(), view, sink);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].text, message);
        EXPECT_EQ(sink.messages[0].caption, "kelvara");
        EXPECT_EQ(sink.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(view.PlainText(), "earlier report");
        if (message != kCantOpenMessage) {
            // The message must be shown while the file is still locked, and the lock must be
            // released once OpenAviFile returns.
            EXPECT_TRUE(sink.messages[0].fileStillHeld) << "the message must come before the file is closed";
            EXPECT_TRUE(NobodyHolds(path)) << "the file must be closed afterwards";
        }
    }
}

TEST(OpenAviFileTest, FileThatAnotherProgramHoldsCannotBeOpened) {
    TempFile file(Avi({VideoStream("XVID", 25, 1, 1)}));
    // This descriptor takes the exclusive lock first, standing in for another program, and keeps
    // it until OpenAviFile has returned.
    const int holder = ::open(file.path().c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    RichTextDocument view;
    RecordingSink sink;
    OpenAviFile(file.path().c_str(), view, sink);
    ::close(holder);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, kCantOpenMessage);
}

TEST(OpenAviFileTest, TimeStreamAndSectionOrder) {
    // 1500 frames at 25 frames per second last 60 seconds, reported as 0:01:00.
    StreamLayout noFormat = VideoStream("XVID", 25, 1, 1500);
    const Bytes noFormatList = [&] {
        Bytes list = samples::StreamList(noFormat);
        // 12 bytes of LIST header, then the 8-byte strh header and its 56 bytes, so the strf
        // format chunk is cut off.
        list.resize(12 + 8 + 56);  // LIST, size, strl and the strh chunk only
        // Bytes 4 to 7 are the LIST size, the length without its first 8 bytes. Here 76 - 8 = 68
        // fits the low byte, so the three upper bytes are cleared.
        list[4] = static_cast<std::uint8_t>(list.size() - 8);
        list[5] = list[6] = list[7] = 0;
        return list;
    }();
    struct Case {
        const char* name;
        Bytes file;
        const char* time;
        std::vector<std::string> titles;  // "Stream n:" followed by its type
    };
    // The time comes from the first video stream. "Audio then video" takes 0:01:00 from stream 2.
    // "Two videos" takes the first: 90000 / 25 = 3600 s, giving 1:00:00 rather than the second
    // stream's 0:01:00. A first list without a format gives an empty time, and its stream shows
    // zeros and empty names.
    const std::vector<Case> cases = {
        {"no streams", Avi({}), "Unknown", {}},
        {"audio only", Avi({AudioStream(1, 2, 44100), AudioStream(0x55, 1, 22050)}), "Unknown",
         {"Stream 1:\n\tType:\t\t\tAudio", "Stream 2:\n\tType:\t\t\tAudio"}},
        {"audio then video", Avi({AudioStream(1, 2, 44100), VideoStream("XVID", 25, 1, 1500)}), "0:01:00",
         {"Stream 1:\n\tType:\t\t\tAudio", "Stream 2:\n\tType:\t\t\tVideo"}},
        {"two videos", Avi({VideoStream("XVID", 25, 1, 90000), VideoStream("XVID", 25, 1, 1500)}), "1:00:00",
         {"Stream 1:\n\tType:\t\t\tVideo", "Stream 2:\n\tType:\t\t\tVideo"}},
        {"first list without format", samples::Concat(samples::HeaderChain(2, 8, 8), samples::Concat(noFormatList,
                                       samples::StreamList(VideoStream("XVID", 25, 1, 1500)))), "",
         {"Stream 1:\n\tType:\t\t\tVideo\n\tFrame Size:\t\t0x0\n\tFps:\t\t\t0\n\tCompression:\t\n\tCompany:\t\t\n\t",
          "Stream 2:\n\tType:\t\t\tVideo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = Report(c.file);
        // The Time line must hold exactly the expected value, followed by a newline and a tab.
        EXPECT_NE(report.find(std::string("Time:\t\t\t") + c.time + "\n\t"), std::string::npos) << report;
        std::size_t at = 0;
        // Titles must appear in order: each search starts where the previous title was found.
        for (const std::string& title : c.titles) {
            at = report.find(title, at);
            ASSERT_NE(at, std::string::npos) << title << " in\n" << report;
        }
        // No stream beyond those listed may be reported.
        EXPECT_EQ(report.find("Stream " + std::to_string(c.titles.size() + 1) + ":"), std::string::npos);
    }
}

// After a good report, a bad file leaves it unchanged. A selection from 3 to 9 must not make the
// next good report go into it: the whole text is replaced. Only the bad file gives a message.
TEST(OpenAviFileTest, SuccessReplacesTheEarlierReportWhole) {
    TempFile good(Avi({VideoStream("MJPG", 25, 1, 250)}));
    TempFile bad(Bytes{1, 2, 3});
    RichTextDocument view;
    RecordingSink sink;
    OpenAviFile(good.path().c_str(), view, sink);
    const std::string first = view.PlainText();
    OpenAviFile(bad.path().c_str(), view, sink);
    EXPECT_EQ(view.PlainText(), first);
    view.SetSel(3, 9);
    OpenAviFile(good.path().c_str(), view, sink);
    EXPECT_EQ(view.PlainText(), first);
    EXPECT_EQ(sink.messages.size(), 1u);
}

TEST(OpenAviFileTest, FileExceptionPassesThroughWithTheFileClosed) {
    Bytes bytes = samples::HeaderChain(0, 1, 1);
    // Bytes 28 to 31 are the avih chunk size, little-endian. 0xFFFFFC18 read as a signed 32-bit
    // value is -1000. This must surface as a FileException, not as a message.
    bytes[28] = 0x18, bytes[29] = 0xFC, bytes[30] = 0xFF, bytes[31] = 0xFF;  // avih size -1000
    TempFile file(bytes);
    RichTextDocument view;
    view.ReplaceSel("kept");
    RecordingSink sink;
    EXPECT_THROW(OpenAviFile(file.path().c_str(), view, sink), platform::FileException);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(view.PlainText(), "kept");
    // The exception leaves the view as it was and the file no longer held.
    EXPECT_TRUE(NobodyHolds(file.path()));
}

TEST(OpenAviFileTest, ReadsOnlyTheHeaderRegionOfAHugeFile) {
    FileLayout layout;
    layout.streams = {VideoStream("XVID", 30000, 1001, 5395), AudioStream(0x55, 2, 44100)};
    layout.streams[0].name = "A stream name that is skipped";
    const Bytes header = samples::BuildAvi(layout);
    TempFile file(header);
    // 8 GiB, since 8 << 30 = 8 * 1024^3. The file is extended by truncate, so the header is
    // followed by a sparse hole.
    const std::uint64_t hugeSize = std::uint64_t{8} << 30;  // sparse: no disk is used
    ASSERT_EQ(::truncate(file.path().c_str(), static_cast<off_t>(hugeSize)), 0);

    RichTextDocument view;
    RecordingSink sink;
    BytesObserver observer;
    OpenAviFile(file.path().c_str(), view, sink, kApplicationName, &observer);
    ASSERT_TRUE(sink.messages.empty());
    // The header LIST starts at offset 12, and its size is at bytes 16 to 19. The list ends at 12
    // + 8 + size, that is 20 + size; only the two low bytes of the size are read here.
    const std::size_t headerListEnd = 20 + (header[16] | header[17] << 8);
    EXPECT_GT(observer.bytesRead, 0u);
    EXPECT_LE(observer.bytesRead, headerListEnd);
    EXPECT_LE(observer.bytesRead, 2048u);
    // The XVID FourCC is reported by its codec's name, even though the stream's name chunk is
    // skipped.
    EXPECT_NE(view.PlainText().find("Compression:\tXviD MPEG-4 Codec"), std::string::npos);
}

}  // namespace
}  // namespace kelvara
