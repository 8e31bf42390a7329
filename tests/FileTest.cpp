/*
 * Tests File, the program's read-only file source. The first tests check that opening refuses
 * anything but an existing regular file, never writes or creates, and fails while another
 * descriptor holds an exclusive flock. They also check that path aliases are scoped and per
 * thread, that an AVI header walk fetches only header bytes, and that closing releases the
 * descriptor. The contract suite then runs one set of reads, seeks and header walks against each
 * Backend. A backend is either a file in a scratch folder or the same bytes fetched from a local
 * web server through HttpSources. Each Backend hands back both the name File::Open takes and the
 * local path, so tests can stat the bytes the reads came from.
 */
#include "platform/File.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/HttpSource.h"
#include "reader/AviHeaderReader.h"
#include "samples/AviBuilder.h"
#include "tests/TempFile.h"
#include "tests/WebServers.h"

namespace kelvara::platform {
namespace {

using kelvara::testing::TempFile;
// Read-only binary access, the mode almost every open below uses.
constexpr std::uint32_t kReadFlags = File::modeRead | File::typeBinary;

// A fresh temporary directory for one test, deleted with everything in it when the object goes out
// of scope; operator/ gives the full path of a name inside it.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp rewrites the XXXXXX in place, so the template must live in a writable buffer,
        // which the string's data() provides.
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-dir-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    // remove_all, not remove, because tests leave files, fifos and sockets inside.
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

TEST(FileOpenTest, RefusesWhatIsNotAnExistingRegularFile) {
    ScratchFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: opening it must not block
    const std::string socketPath = folder / "socket";
    // Binding a Unix socket leaves a socket file at socketPath, so the loop below can try to open
    // it as a file.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address was value-initialised, so copying at most size minus one bytes always leaves a
    // terminating zero in sun_path.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // A missing name, a directory, a fifo, a socket, a character device and the empty name: each
    // must fail with OpenFailed.
    for (const std::string& path : {folder / "missing.avi", folder.path(), fifo, socketPath,
                                    std::string("/dev/null"), std::string()}) {
        SCOPED_TRACE(path);
        File file;
        // Seeded with a different cause, so the check below proves Open wrote OpenFailed itself.
        FileException error(FileException::Cause::ReadError, 0, "");
        EXPECT_FALSE(file.Open(path.c_str(), kReadFlags, &error));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(error.cause(), FileException::Cause::OpenFailed);
    }
    ::close(listener);
}

TEST(FileOpenTest, NeverWritesOrCreates) {
    ScratchFolder folder;
    const std::string missing = folder / "new.avi";
    File file;
    // Create and write flags are refused, and the refused open must not leave a new file behind
    // either.
    EXPECT_FALSE(file.Open(missing.c_str(), File::modeCreate | File::modeWrite));
    EXPECT_FALSE(std::filesystem::exists(missing));

    TempFile existing({1, 2, 3});
    EXPECT_FALSE(file.Open(existing.path().c_str(), File::modeReadWrite));
    EXPECT_FALSE(file.IsOpen());
}

TEST(FileOpenTest, FailsWhileAnotherProgramHoldsTheFileExclusively) {
    TempFile existing({1, 2, 3});
    const int holder = ::open(existing.path().c_str(), O_RDONLY);
    // LOCK_NB makes the lock attempt return at once. The File open below must then fail while the
    // lock is held, and succeed once closing holder releases it.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    File file;
    EXPECT_FALSE(file.Open(existing.path().c_str(), kReadFlags));
    ::close(holder);
    EXPECT_TRUE(file.Open(existing.path().c_str(), kReadFlags));
}

TEST(FileOpenTest, AnAliasOpensItsTargetOnlyWhileItLives) {
    TempFile first({'1'});
    TempFile second({'2'});
    // A path that cannot exist, so any successful open through it can only have come from an
    // alias.
    const std::string alias = "/no/such/folder/clip.avi";
    // Returns '-' when the open fails, otherwise the first byte, which tells the two files apart.
    auto firstByte = [](const std::string& path) {
        File file;
        char byte = 0;
        if (!file.Open(path.c_str(), File::modeRead)) return '-';
        file.Read(&byte, 1);
        EXPECT_EQ(file.GetFileName(), path);  // messages keep the name they were given
        return byte;
    };
    EXPECT_EQ(firstByte(alias), '-');
    {
        const ScopedPathAlias outer(alias, first.path());
        EXPECT_EQ(firstByte(alias), '1');
        {
            // The inner alias shadows the outer one and, once destroyed, brings the outer mapping
            // back.
            const ScopedPathAlias inner(alias, second.path());
            EXPECT_EQ(firstByte(alias), '2');
            EXPECT_EQ(firstByte(first.path()), '1');  // other names are untouched
        }
        EXPECT_EQ(firstByte(alias), '1');
    }
    EXPECT_EQ(firstByte(alias), '-');
}

// The alias is the thread's own, and the system's words for an error come out whole on each
// of eight threads at once: nothing that one inspection sets is seen by another.
TEST(FileOpenTest, EightThreadsEachSeeOnlyTheirOwnAliasAndErrorText) {
    ScratchFolder folder;
    std::vector<std::unique_ptr<TempFile>> files;
    // Thread t's file holds the single byte 'a' + t, so a byte read through the alias shows whose
    // file was opened.
    for (int t = 0; t < 8; ++t) files.push_back(std::make_unique<TempFile>(std::vector<std::uint8_t>{static_cast<std::uint8_t>('a' + t)}));
    const std::string alias = "/no/such/folder/clip.avi";
    // Each thread increments only its own slot, so the counts need no lock.
    std::array<int, 8> wrong{};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            const ScopedPathAlias mine(alias, files[static_cast<std::size_t>(t)]->path());
            for (int round = 0; round < 2000; ++round) {
                File file;
                char byte = 0;
                // A failed open, a short read or another thread's byte all count as wrong.
                if (!file.Open(alias.c_str(), kReadFlags) || file.Read(&byte, 1) != 1 || byte != 'a' + t) ++wrong[t];
                // ENOENT on even threads, EISDIR on odd ones, at the same moments.
                FileException error(FileException::Cause::OpenFailed, 0, "");
                File missing;
                const std::string path = t % 2 == 0 ? folder / "missing.avi" : folder.path();
                const char* words = t % 2 == 0 ? "No such file or directory" : "Is a directory";
                // The open must fail, and SystemErrorText of the stored system error must be the
                // exact message, uncut and not another thread's.
                if (missing.Open(path.c_str(), kReadFlags, &error) || SystemErrorText(error.systemError()) != words) {
                    ++wrong[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Every count must be zero across all 2000 rounds on all eight threads.
    EXPECT_EQ(wrong, (std::array<int, 8>{}));
    File after;
    EXPECT_FALSE(after.Open(alias.c_str(), kReadFlags));  // no alias outlives its thread
}

TEST(FileReadTest, AnAviHeaderComesInTwoReadsAndNothingOfTheFrames) {
    samples::FileLayout layout;
    // Video last: its format chunk is read exactly to the end of the header list.
    layout.streams = {samples::AudioStream(0x55, 2, 44100), samples::VideoStream("XVID", 25, 1, 250)};
    // A one-mebibyte movi payload, so any frame bytes read would show in the received count.
    layout.moviPayload = 1 << 20;
    const std::vector<std::uint8_t> bytes = samples::BuildAvi(layout);
    TempFile existing(bytes);
    AviHeaderReader reader;
    ASSERT_TRUE(reader.Open(existing.path().c_str(), kReadFlags));
    ASSERT_TRUE(reader.ReadMainHeader());
    ASSERT_TRUE(reader.ReadStreamHeaders());
    // The RIFF header takes 12 bytes, then the header LIST's identifier and its little-endian size
    // sit at offsets 12 and 16. 20 plus that size is where the header list ends. The top byte is
    // widened to 64 bits so shifting it by 24 cannot overflow an int.
    const std::uint64_t headerEnd = 20 + (bytes[16] | bytes[17] << 8 | bytes[18] << 16 | std::uint64_t{bytes[19]} << 24);
    // Two fetches from the source, and exactly the header bytes received, none of the movi data.
    EXPECT_EQ(reader.SourceFetches(), 2u);
    EXPECT_LE(reader.BytesSourceReceived(), headerEnd);
    EXPECT_EQ(reader.BytesSourceReceived(), headerEnd);
}

TEST(FileCloseTest, ReleasesTheDescriptor) {
    TempFile existing({1});
    // Counts entries in /proc/self/fd, one per open descriptor; the iterator's own descriptor is
    // open during every count, so differences between counts still hold.
    auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator{});
    };
    const auto before = openDescriptors();
    {
        File file;
        ASSERT_TRUE(file.Open(existing.path().c_str(), kReadFlags));
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    // The destructor closed the descriptor, and below an explicit Close must do the same.
    EXPECT_EQ(openDescriptors(), before);
    File file;
    ASSERT_TRUE(file.Open(existing.path().c_str(), kReadFlags));
    file.Close();
    EXPECT_EQ(openDescriptors(), before);
    // A read after Close throws; the destination is only an address here, since nothing may be
    // read.
    EXPECT_THROW(file.Read(&file, 1), FileException);
}


// ---- the contract every source keeps ---------------------------------------------------

// Gives a File-openable name for bytes: a local file, or the same file through a web server
// started for the test.
class Backend {
public:
    virtual ~Backend() = default;
    struct Served {
        std::string name;  // what File::Open takes
        std::string path;  // the bytes on the local disk
    };
    // Each call serves new bytes under a new name, leaving earlier names valid.
    virtual Served Serve(const std::vector<std::uint8_t>& bytes) = 0;
    // A name that File::Open accepts the form of but that names nothing.
    virtual std::string Missing() = 0;
    // Whether each read below the read-ahead window is one fetch of its own without it (a
    // server's source fetches large blocks whatever the window).
    virtual bool ReadAheadSavesFetches() const = 0;
};

class LocalBackend final : public Backend {
public:
    Served Serve(const std::vector<std::uint8_t>& bytes) override {
        // A running count makes each served file a new one, so one test can serve several.
        const std::string path = folder_ / ("file" + std::to_string(++count_) + ".avi");
        samples::WriteFile(path, bytes);
        return {path, path};
    }
    std::string Missing() override { return folder_ / "missing.avi"; }
    bool ReadAheadSavesFetches() const override { return true; }

private:
    ScratchFolder folder_;
    int count_ = 0;
};

class WebBackend final : public Backend {
public:
    // server_ is built from folder_.path(), which works because folder_ is declared first.
    // Registering sources_ lets File::Open fetch the server's URLs, and the destructor unregisters
    // it before sources_ is destroyed.
    WebBackend() : server_(folder_.path()) { File::SetRemoteSources(&sources_); }
    ~WebBackend() override { File::SetRemoteSources(nullptr); }
    Served Serve(const std::vector<std::uint8_t>& bytes) override {
        const std::string name = "file" + std::to_string(++count_) + ".avi";
        samples::WriteFile(folder_ / name, bytes);
        // Tests open the URL but stat the local copy.
        return {server_.Url("/" + name), folder_ / name};
    }
    std::string Missing() override { return server_.Url("/missing.avi"); }
    bool ReadAheadSavesFetches() const override { return false; }

private:
    ScratchFolder folder_;
    testing::Nginx server_;
    HttpSources sources_;
    int count_ = 0;
};

struct BackendCase {
    const char* name;
    // A factory rather than an instance, so every test gets a backend of its own.
    std::unique_ptr<Backend> (*make)();
};

class FileContractTest : public ::testing::TestWithParam<BackendCase> {
protected:
    void SetUp() override {
        testing::ForgetProxies();
        // A fresh backend per test: its own folder and, for the web case, its own server.
        backend_ = GetParam().make();
    }
    Backend& backend() { return *backend_; }

private:
    std::unique_ptr<Backend> backend_;
};

TEST_P(FileContractTest, AMissingFileFailsToOpen) {
    File file;
    FileException error(FileException::Cause::ReadError, 0, "");
    EXPECT_FALSE(file.Open(backend().Missing().c_str(), kReadFlags, &error));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(error.cause(), FileException::Cause::OpenFailed);
}

TEST_P(FileContractTest, ShortReadAtTheEndLeavesTheRestOfTheDestination) {
    // The file's size and modification time are taken before and after, to show reading changes
    // neither.
    const Backend::Served existing = backend().Serve({'a', 'b', 'c', 'd', 'e', 'f'});
    struct stat before {};
    ASSERT_EQ(::stat(existing.path.c_str(), &before), 0);
    {
        File file;
        ASSERT_TRUE(file.Open(existing.name.c_str(), kReadFlags));
        EXPECT_EQ(file.GetLength(), 6u);
        // The destination is refilled with known bytes before each read, so a short read's
        // untouched tail shows.
        std::array<char, 4> buffer{'1', '2', '3', '4'};
        EXPECT_EQ(file.Read(buffer.data(), 4), 4u);
        EXPECT_EQ(std::string(buffer.data(), 4), "abcd");
        buffer = {'1', '2', '3', '4'};
        // Only two bytes remain after four, so "ef" lands and "34" stays; the read at the end
        // returns 0 and changes nothing.
        EXPECT_EQ(file.Read(buffer.data(), 4), 2u);
        EXPECT_EQ(std::string(buffer.data(), 4), "ef34");
        EXPECT_EQ(file.Read(buffer.data(), 4), 0u);
        EXPECT_EQ(std::string(buffer.data(), 4), "ef34");
        // Position and delivered bytes stop at the length, not at the sum of the sizes asked for.
        EXPECT_EQ(file.GetPosition(), 6u);
        EXPECT_EQ(file.BytesDelivered(), 6u);
        file.Close();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_THROW(file.Read(buffer.data(), 1), FileException);
    }
    struct stat after {};
    ASSERT_EQ(::stat(existing.path.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_P(FileContractTest, AnEmptyFileOpensAndReadsNothing) {
    const Backend::Served existing = backend().Serve({});
    File file;
    ASSERT_TRUE(file.Open(existing.name.c_str(), kReadFlags));
    EXPECT_EQ(file.GetLength(), 0u);
    char byte = 'x';
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    // An empty file opens, and a read returns zero without touching the destination.
    EXPECT_EQ(byte, 'x');
}

// The same reads and seeks, with and without read-ahead, give the same bytes, positions and
// end-of-file behaviour; with it, the source is asked less often or as often.
TEST_P(FileContractTest, ReadAheadChangesNothingButTheFetches) {
    std::vector<std::uint8_t> bytes(10000);
    // Each byte depends on its offset and the pattern has no short period, so a read from a wrong
    // offset shows. For example, i = 251 gives 1757 + 1, which is 222 as a byte.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    const Backend::Served existing = backend().Serve(bytes);
    struct Step {
        std::int64_t seek;
        std::uint32_t read;
    };
    // Small reads, a seek back, a read across the window's end, and reads at and past the end.
    const Step steps[] = {{0, 4},    {0, 4},   {0, 56}, {8, 40}, {-30, 12}, {0, 4}, {3900, 300},
                          {-4000, 4}, {5700, 56}, {0, 4000}, {0, 4}, {-20, 12}, {100, 4}};
    auto run = [&](std::uint64_t window, std::vector<std::string>& seen) {
        File file;
        EXPECT_TRUE(file.Open(existing.name.c_str(), kReadFlags));
        // A window of 0 is the run without read-ahead.
        file.SetReadAhead(window);
        for (const Step& step : steps) {
            if (step.seek != 0) file.Seek(step.seek, File::SeekPosition::current);
            std::string buffer(step.read, '#');
            const std::uint32_t got = file.Read(buffer.data(), step.read);
            // Recording the count, the new position and the whole buffer, '#' filler included,
            // makes any difference in bytes, position or untouched tail show.
            seen.push_back(std::to_string(got) + "@" + std::to_string(file.GetPosition()) + ":" + buffer);
        }
        return std::pair{file.SourceFetches(), file.BytesSourceReceived()};
    };
    std::vector<std::string> direct, ahead;
    const auto [directReads, directBytes] = run(0, direct);
    const auto [aheadReads, aheadBytes] = run(4100, ahead);
    EXPECT_EQ(ahead, direct);
    // A local source saves fetches strictly; a server source already fetches large blocks, so only
    // no more fetches can be required there.
    if (backend().ReadAheadSavesFetches()) {
        EXPECT_LT(aheadReads, directReads);
    } else {
        EXPECT_LE(aheadReads, directReads);
    }
    EXPECT_GE(aheadBytes, directBytes);  // whole blocks below the window
}

TEST_P(FileContractTest, SeekPassesTheEndButNotTheStart) {
    const Backend::Served existing = backend().Serve({'a', 'b', 'c', 'd'});
    File file;
    ASSERT_TRUE(file.Open(existing.name.c_str(), kReadFlags));
    // Seek returns the new position and may pass the end, where a read returns 0 bytes.
    EXPECT_EQ(file.Seek(100, File::SeekPosition::current), 100u);
    char byte = 'x';
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    // 100 − 98 leaves position 2, so the next byte is 'c'.
    EXPECT_EQ(file.Seek(-98, File::SeekPosition::current), 2u);
    EXPECT_EQ(file.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'c');
    try {
        // From 3, this would reach −1: it throws BadSeek and the position stays 3.
        file.Seek(-4, File::SeekPosition::current);
        FAIL() << "a seek before the start must throw";
    } catch (const FileException& error) {
        EXPECT_EQ(error.cause(), FileException::Cause::BadSeek);
    }
    EXPECT_EQ(file.GetPosition(), 3u);
    // The most negative offset must also throw rather than wrap round, again leaving the position
    // unchanged.
    EXPECT_THROW(file.Seek(INT64_MIN, File::SeekPosition::current), FileException);
    EXPECT_EQ(file.GetPosition(), 3u);
}

// The whole walk, through the reader that derives from File, reads the same from every source.
TEST_P(FileContractTest, TheHeaderWalkFindsTheSameStreams) {
    samples::FileLayout layout;
    // Video comes first here, the reverse of the two-fetch test above.
    layout.streams = {samples::VideoStream("XVID", 25, 1, 250), samples::AudioStream(0x55, 2, 44100)};
    layout.moviPayload = 1 << 20;
    const Backend::Served existing = backend().Serve(samples::BuildAvi(layout));
    AviHeaderReader reader;
    ASSERT_TRUE(reader.Open(existing.name.c_str(), kReadFlags));
    ASSERT_TRUE(reader.ReadMainHeader());
    ASSERT_TRUE(reader.ReadStreamHeaders());
    std::int32_t count = 0;
    const StreamInfo* streams = reader.GetStreams(count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(streams[0].kind, StreamKind::Video);
    EXPECT_EQ(streams[1].kind, StreamKind::Audio);
    // The length File reports must equal the size on disk, for the web source as well.
    EXPECT_EQ(reader.GetLength(), std::filesystem::file_size(existing.path));
}

// The name function gives the test names their Local and Web suffixes.
INSTANTIATE_TEST_SUITE_P(
    Sources, FileContractTest,
    ::testing::Values(BackendCase{"Local", [] { return std::unique_ptr<Backend>(new LocalBackend); }},
                      BackendCase{"Web", [] { return std::unique_ptr<Backend>(new WebBackend); }}),
    [](const auto& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace kelvara::platform
