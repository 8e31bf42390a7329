// Runs the built kelvara-report as a child process on fixtures written in code, and checks
// what reaches standard output, standard error and the exit status.
#include <algorithm>
#include <filesystem>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "samples/AviBuilder.h"
#include "tests/TempFile.h"

// The process environment, copied for each child with NO_COLOR taken out and set again only where
// a test asks for it.
extern char** environ;

namespace kelvara {
namespace {

using samples::AudioStream;
using samples::ByteWriter;
using samples::FileLayout;
using samples::VideoStream;
using testing::TempFile;
using Bytes = std::vector<std::uint8_t>;
using Json = nlohmann::json;

// ---- running the tool ------------------------------------------------------------------

struct RunOptions {
    std::optional<std::string> noColor;  // NO_COLOR for the child; unset when empty optional
    bool terminal = false;               // standard output on a pseudo-terminal (raw mode)
    rlim_t maxOpenFiles = 0;             // RLIMIT_NOFILE for the child, when not 0
    // Opened without O_CREAT, so the file must already exist; /dev/full is used to make every
    // write fail.
    const char* stdoutPath = nullptr;    // standard output to this file instead of a pipe
    const char* stdinPath = nullptr;     // standard input from this file instead of /dev/null
    bool errorTerminal = false;          // standard error on a pseudo-terminal (raw mode)
    bool unprivileged = false;           // as root, the child runs as nobody, so that permissions hold
    unsigned alarmSeconds = 0;           // the child is killed after this long, when not 0: no hang in CI
};

// A pseudo-terminal in raw mode, so that the line discipline passes the bytes through
// unchanged: {master, slave}, or -1s.
std::pair<int, int> OpenRawTerminal() {
    // Both ends get O_CLOEXEC, so the child keeps only the copies that dup2 makes.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // grantpt and unlockpt must succeed before the slave's name can be opened.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {-1, -1};
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode{};
    // cfmakeraw clears output processing, so a "\n" is not turned into "\r\n", and a report
    // written to a terminal compares with the pipe's byte for byte.
    if (slave < 0 || ::tcgetattr(slave, &mode) != 0) return {-1, -1};
    ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
    // The test reads the master; the child writes to the slave.
    return {master, slave};
}

// What one run of the tool gave back. A run that could not be set up returns it untouched: status
// -1 and both texts empty.
struct RunResult {
    int status = -1;  // exit status; -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// Runs the tool as a child with args, reads its standard output and standard error in one poll
// loop until both close, then waits for its exit. Reading both together keeps a full pipe from
// blocking the child while the other one is being read. Each stream goes to a pipe unless options
// send it to a pseudo-terminal or, for output, to a file.
RunResult RunReport(const std::vector<std::string>& args, const RunOptions& options = {}) {
    std::vector<char*> argv;
    // KELVARA_REPORT_PATH is the built tool's path, given to the compiler.
    std::string program = KELVARA_REPORT_PATH;
    argv.push_back(program.data());
    // execve wants non-const char*, so the arguments are copied into strings this function owns;
    // argv points into them until execve.
    std::vector<std::string> argsCopy = args;
    for (std::string& arg : argsCopy) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The inherited NO_COLOR is dropped, so that the test's own environment cannot change colour
    // results; strncmp over 9 characters matches only the whole "NO_COLOR=" prefix.
    std::vector<std::string> envStrings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "NO_COLOR=", 9) != 0) envStrings.emplace_back(*entry);
    }
    // An empty string still sets the variable, as "NO_COLOR=".
    if (options.noColor) envStrings.push_back("NO_COLOR=" + *options.noColor);
    std::vector<char*> envp;
    for (std::string& entry : envStrings) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int outRead = -1;
    int outWrite = -1;
    if (options.stdoutPath != nullptr) {
        // No O_CREAT, so the file must exist. outRead stays -1, so only standard error is polled.
        outWrite = ::open(options.stdoutPath, O_WRONLY | O_CLOEXEC);
    } else if (options.terminal) {
        std::tie(outRead, outWrite) = OpenRawTerminal();
    } else {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return {};
        outRead = fds[0];
        outWrite = fds[1];
    }
    // Standard error always goes to a pipe or a terminal that the test reads.
    int errFds[2] = {-1, -1};
    if (options.errorTerminal) {
        std::tie(errFds[0], errFds[1]) = OpenRawTerminal();
    } else if (::pipe2(errFds, O_CLOEXEC) != 0) {
        return {};
    }
    // Any descriptor that failed ends the run before forking.
    if (outWrite < 0 || errFds[1] < 0) return {};
    // Standard input is /dev/null unless a list is fed from a file; the variable keeps its name
    // either way.
    const int devNull = ::open(options.stdinPath != nullptr ? options.stdinPath : "/dev/null", O_RDONLY | O_CLOEXEC);

    const pid_t child = ::fork();
    // In the child: dup2 makes copies without close-on-exec, so after execve only descriptors 0, 1
    // and 2 remain of those opened here.
    if (child == 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(outWrite, STDOUT_FILENO);
        ::dup2(errFds[1], STDERR_FILENO);
        // Supplementary groups and the group id are dropped before the user id, because after
        // setuid the process can no longer change them; any failure exits with 126 instead of
        // running on as root.
        if (options.unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(126);
        }
        // Soft and hard limits alike, so the tool cannot raise its own.
        if (options.maxOpenFiles != 0) {
            const rlimit limit{options.maxOpenFiles, options.maxOpenFiles};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (options.alarmSeconds != 0) ::alarm(options.alarmSeconds);  // kept across execve
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(devNull);
    ::close(outWrite);
    ::close(errFds[1]);

    // The parent has closed its copies of the child's ends, so each read sees end of file, or EIO
    // on a terminal, once the child is gone; otherwise the loop below would never end.
    RunResult result;
    // poll skips entries whose descriptor is negative, such as standard output sent to a file.
    pollfd polls[2] = {{outRead, POLLIN, 0}, {errFds[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    // How many of the two streams are still open; the loop ends when both have closed.
    int open = 0;
    for (pollfd& p : polls) open += p.fd >= 0 ? 1 : 0;
    // A negative child means fork failed, and nothing is read.
    while (open > 0 && child > 0) {
        if (::poll(polls, 2, -1) < 0) {
            // A signal interrupted the wait, so poll again.
            if (errno == EINTR) continue;
            break;
        }
        // Both descriptors are served in one pass, so neither can stall while the other is busy.
        for (int i = 0; i < 2; ++i) {
            if (polls[i].fd < 0 || polls[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t got = ::read(polls[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {  // a pseudo-terminal ends with EIO
                ::close(polls[i].fd);
                polls[i].fd = -1;
                --open;
            }
        }
    }
    // Closes whatever is still open after a poll error.
    for (pollfd& p : polls) {
        if (p.fd >= 0) ::close(p.fd);
    }
    int waitStatus = 0;
    // Only a normal exit sets the status; a child killed by a signal, such as the alarm, keeps -1.
    if (child > 0 && ::waitpid(child, &waitStatus, 0) == child && WIFEXITED(waitStatus)) {
        result.status = WEXITSTATUS(waitStatus);
    }
    return result;
}

// Removes each escape from ESC through the next 'm', which ends the colour sequences:
// "\x1b[1;31mGeneral:\x1b[0m" becomes "General:". An ESC with no 'm' after it drops the rest of
// the text.
std::string StripEscapes(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b') {
            i = text.find('m', i);
            if (i == std::string::npos) break;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

// The codes of the escape sequence right before the first `text`; empty when none is.
std::set<std::string> StyleBefore(const std::string& output, const std::string& text) {
    // Only the first occurrence of text is looked at.
    const std::size_t at = output.find(text);
    // The text must follow an 'm' directly, or no sequence stands right before it.
    if (at == std::string::npos || at == 0 || output[at - 1] != 'm') return {};
    // The last "\x1b[" before the text starts the sequence.
    const std::size_t start = output.rfind("\x1b[", at);
    if (start == std::string::npos) return {};
    std::set<std::string> codes;
    std::string code;
    // The codes between "[" and "m", split at ';': "\x1b[1;4;31mGeneral:" gives {"1", "4", "31"}.
    for (std::size_t i = start + 2; i < at - 1; ++i) {
        if (output[i] == ';') {
            codes.insert(code);
            code.clear();
        } else {
            code += output[i];
        }
    }
    codes.insert(code);
    return codes;
}

// Counts occurrences that do not overlap, since each search starts after the previous match:
// "aaaa" holds "aa" twice.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

// ---- fixtures --------------------------------------------------------------------------

// Video 320x240 at 2997/100 fps for 2610 frames (87.09 s), then mono PCM.
Bytes TwoStreamAvi() { return samples::TwoStreamExampleAvi(); }

// The exact plain report of TwoStreamAvi: labels followed by tabs, each block ending in a line
// holding one tab, and the whole text ending in a tab with no newline. 2610 frames at 29.97 fps
// are 87.09 s, shown cut down to 0:01:27.
constexpr char kTwoStreamReport[] =
    "  General:\n"
    "\tType:\t\t\tAVI\n"
    "\tStreams:\t\t2\n"
    "\tTime:\t\t\t0:01:27\n"
    "\t\n"
    "  Stream 1:\n"
    "\tType:\t\t\tVideo\n"
    "\tFrame Size:\t\t320x240\n"
    "\tFps:\t\t\t29.970\n"
    "\tCompression:\tIntel Indeo Video 5.0\n"
    "\tCompany:\t\tIntel Corporation\n"
    "\t\n"
    "  Stream 2:\n"
    "\tType:\t\t\tAudio\n"
    "\tSampling Rate:\t22050 Hz\n"
    "\tChannels:\t\t1\n"
    "\tCompression:\tMicrosoft PCM Format\n"
    "\tCompany:\t\tMicrosoft Corporation\n"
    "\t";

// One stereo 44.1 kHz audio stream and no video.
Bytes AudioOnlyAvi() {
    FileLayout layout;
    layout.streams = {AudioStream(0x0055, 2, 44100)};
    return samples::BuildAvi(layout);
}

// With no video stream the report's Time is "Unknown".
constexpr char kAudioOnlyReport[] =
    "  General:\n"
    "\tType:\t\t\tAVI\n"
    "\tStreams:\t\t1\n"
    "\tTime:\t\t\tUnknown\n"
    "\t\n"
    "  Stream 1:\n"
    "\tType:\t\t\tAudio\n"
    "\tSampling Rate:\t44100 Hz\n"
    "\tChannels:\t\t2\n"
    "\tCompression:\tFraunhofer IIS-A MPEG Layer 3\n"
    "\tCompany:\t\tFraunhofer-Gesellschaft\n"
    "\t";

// Its report, in every form, is larger than what a worker keeps of one file's output for the
// next file.
Bytes ManyStreamAvi() {
    // 600 video streams of 100 frames each.
    FileLayout layout;
    layout.streams.assign(600, VideoStream("XVID", 25, 1, 100));
    return samples::BuildAvi(layout);
}

// 12 bytes: "RIFF", a size of 4 and the form type "WAVE"; the JSON gives its fileSize as 12.
Bytes WaveFile() { return ByteWriter().Id("RIFF").U32(4).Id("WAVE").bytes(); }

// A JUNK chunk where the first stream list should begin.
Bytes JunkBeforeStreamList() {
    // One stream is counted, so the reader expects a stream list at byte 88 and finds "JUNK" there
    // instead.
    Bytes bytes = samples::HeaderChain(1, 320, 240);
    bytes = samples::Concat(std::move(bytes), ByteWriter().Id("JUNK").U32(4).Zeros(4).bytes());
    return samples::Concat(std::move(bytes), samples::StreamList(VideoStream("DIB ", 25, 1, 0)));
}

// An avih size of -1000 in a file of nothing but the header chain: skipping the rest of the
// chunk goes before the start of the file.
Bytes SeekBeforeStart() {
    Bytes bytes = samples::HeaderChain(0, 320, 240);
    const std::uint32_t size = 0xFFFFFC18;
    // Written little-endian over the avih size at bytes 28 to 31; at() checks each index.
    for (int i = 0; i < 4; ++i) bytes.at(28 + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(size >> (8 * i));
    return bytes;
}

// A path in a folder the tests expect not to exist; every test that names it expects a file that
// cannot be opened.
constexpr char kMissingPath[] = "/nonexistent-kelvara-folder/clip.avi";

// ---- text report -----------------------------------------------------------------------

TEST(CliTest, PrintsThePlainReportByteForByte) {
    TempFile two(TwoStreamAvi());
    // With a single file there is no "==>" header: the output is the report alone.
    const RunResult run = RunReport({two.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kTwoStreamReport);
    EXPECT_EQ(run.err, "");
}

// Standard error gives the system's reason before the message where a file cannot be opened,
// as for a web address. JSON gives the fixed text of each kind as "outcome", its code, and the
// details apart as "reason".
TEST(CliTest, EachFailureHasItsMessageReasonCodeAndStatus) {
    // The failures in order of status: three paths that cannot be opened (1), not AVI (2),
    // corrupted (3) and a read error (4).
    TempFile wave(WaveFile());
    TempFile junk(JunkBeforeStreamList());
    TempFile seek(SeekBeforeStart());
    // The temporary folder itself, which opening refuses with "Is a directory".
    const std::string folder = std::filesystem::path(wave.path()).parent_path().string();
    const std::string fifo = wave.path() + ".fifo";
    // A FIFO exists but must be refused as not a regular file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The read error's detail is the JSON reason and also the whole standard error line, with no
    // fixed message after it.
    const std::string seekReason = "seek outside '" + seek.path() + "': a size in the file points before its start";
    const struct {
        std::string path;
        int status;
        const char* outcome;
        const char* code;
        std::string reason;  // empty: none
        std::string err;     // after "kelvara-report: "
    } cases[] = {
        {kMissingPath, 1, "Can't open the AVI file!", "cant-open", "No such file or directory",
         std::string(kMissingPath) + ": No such file or directory: Can't open the AVI file!"},
        {folder, 1, "Can't open the AVI file!", "cant-open", "Is a directory",
         folder + ": Is a directory: Can't open the AVI file!"},
        {fifo, 1, "Can't open the AVI file!", "cant-open", "not a regular file",
         fifo + ": not a regular file: Can't open the AVI file!"},
        {wave.path(), 2, "The file isn't the AVI file!", "not-avi", "no AVI form type at byte 8 (found \"WAVE\")",
         wave.path() + ": The file isn't the AVI file!"},
        {junk.path(), 3, "The file is corrupted!", "corrupted", "no stream list for stream 1 at byte 88 (found \"JUNK\")",
         junk.path() + ": The file is corrupted!"},
        {seek.path(), 4, "The file can't be read!", "read-error", seekReason, seekReason},
    };
    // Each path is run twice: as text to check standard error, then as JSON.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const RunResult run = RunReport({c.path});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "kelvara-report: " + c.err + "\n");
        // In JSON the fixed message is "outcome", and the system's words or the reader's detail
        // are "reason".
        Json entry = Json::parse(RunReport({"--json", c.path}).out);
        EXPECT_EQ(entry["status"], c.status);
        EXPECT_EQ(entry["outcome"], c.outcome);
        EXPECT_EQ(entry["code"], c.code);
        EXPECT_EQ(entry["reason"], c.reason.empty() ? Json(nullptr) : Json(c.reason));
    }
    ::unlink(fifo.c_str());
    // The TempFile lives to the end of the full expression, so the file exists while the tool
    // runs.
    const Json ok = Json::parse(RunReport({"--json", TempFile(TwoStreamAvi()).path()}).out);
    EXPECT_EQ(ok["outcome"], "ok");
    EXPECT_EQ(ok["code"], "ok");
    // A good file has a null reason.
    EXPECT_TRUE(ok["reason"].is_null());
}

// The exact wording is not pinned here: one line, starting with the tool's name and naming the
// file.
TEST(CliTest, SeekBeforeTheStartIsAFileErrorWithStatus4) {
    TempFile bad(SeekBeforeStart());
    const RunResult run = RunReport({bad.path()});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("kelvara-report: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(bad.path()), std::string::npos) << run.err;
    // Exactly one line on standard error.
    EXPECT_EQ(Count(run.err, "\n"), 1u) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
}

// Five files with outcomes 0, 1, 4, 3 and 0; the exit status is the highest of them.
TEST(CliTest, SeveralFilesComeInOrderWithHeadersAndTheHighestStatus) {
    TempFile two(TwoStreamAvi());
    TempFile audio(AudioOnlyAvi());
    TempFile bad(SeekBeforeStart());
    TempFile junk(JunkBeforeStreamList());
    // Every file is tried, also those after a file error.
    const RunResult run = RunReport({two.path(), kMissingPath, bad.path(), junk.path(), audio.path()});
    // 4, from the read error, is the highest.
    EXPECT_EQ(run.status, 4);
    // Each file gets a "==> path <==" header, after a blank line from the second file on. A
    // report's final tab is followed by a newline, and failed files keep only their header.
    EXPECT_EQ(run.out, "==> " + two.path() + " <==\n" + kTwoStreamReport + "\n" +
                           "\n==> " + kMissingPath + " <==\n" +
                           "\n==> " + bad.path() + " <==\n" +
                           "\n==> " + junk.path() + " <==\n" +
                           "\n==> " + audio.path() + " <==\n" + kAudioOnlyReport + "\n");
    // Three failures give three lines, in argument order.
    ASSERT_EQ(Count(run.err, "\n"), 3u) << run.err;
    const std::size_t missing = run.err.find(std::string(kMissingPath) + ": No such file or directory: Can't open the AVI file!\n");
    const std::size_t seek = run.err.find(bad.path());
    const std::size_t corrupted = run.err.find(junk.path() + ": The file is corrupted!\n");
    EXPECT_NE(missing, std::string::npos);
    EXPECT_NE(corrupted, std::string::npos);
    EXPECT_LT(missing, seek);
    EXPECT_LT(seek, corrupted);
}

TEST(CliTest, ThousandsOfFilesInOneRunLeakNothing) {
    TempFile two(TwoStreamAvi());
    const std::vector<std::string> files(2000, two.path());
    // With 64 descriptors a leak of one per file fails long before the end; in the sanitizer
    // build a memory leak fails the exit status.
    RunOptions options;
    options.maxOpenFiles = 64;
    const RunResult run = RunReport(files, options);
    // Only the first 500 characters of standard error are printed on failure.
    EXPECT_EQ(run.status, 0) << run.err.substr(0, 500);
    // One header and one report per argument, although every argument is the same file.
    EXPECT_EQ(Count(run.out, "==> "), files.size());
    EXPECT_EQ(Count(run.out, "  General:\n"), files.size());
    EXPECT_EQ(run.err, "");
}

// /dev/full accepts the open but fails every write; the tool must exit with 74 and say so.
TEST(CliTest, AFailedWriteToStandardOutputIsReported) {
    TempFile two(TwoStreamAvi());
    RunOptions options;
    options.stdoutPath = "/dev/full";
    const RunResult run = RunReport({two.path()}, options);
    EXPECT_EQ(run.status, 74);
    EXPECT_NE(run.err.find("write error"), std::string::npos) << run.err;

    // Also when the output goes out in blocks from several workers, and the run stops early.
    std::vector<std::string> args(500, two.path());
    // Options first, then 500 files: four workers writing JSON lines.
    args.insert(args.begin(), {"-j", "4", "--json-lines"});
    const RunResult many = RunReport(args, options);
    EXPECT_EQ(many.status, 74);
    // Several workers meet the failed write, yet it is reported only once.
    EXPECT_EQ(Count(many.err, "write error"), 1u) << many.err;
}

// ---- JSON ------------------------------------------------------------------------------

TEST(CliTest, JsonForOneFileIsAnObjectWithEveryField) {
    TempFile two(TwoStreamAvi());
    // Options may follow the files.
    const RunResult run = RunReport({two.path(), "--json"});
    EXPECT_EQ(run.status, 0);
    Json document = Json::parse(run.out);  // not const: a missing key reads as null
    // One file gives an object, not an array.
    ASSERT_TRUE(document.is_object()) << run.out;
    EXPECT_EQ(document["path"], two.path());
    EXPECT_EQ(document["outcome"], "ok");
    EXPECT_EQ(document["status"], 0);
    EXPECT_EQ(document["streamCount"], 2);
    EXPECT_EQ(document["time"], "0:01:27");
    ASSERT_EQ(document["streams"].size(), 2u);

    Json& video = document["streams"][0];
    EXPECT_EQ(video["number"], 1);
    EXPECT_EQ(video["kind"], "video");
    EXPECT_EQ(video["frameWidth"], 320);
    EXPECT_EQ(video["frameHeight"], 240);
    // The rate stays a JSON number with a fraction, not text.
    ASSERT_TRUE(video["frameRate"].is_number_float());
    EXPECT_DOUBLE_EQ(video["frameRate"].get<double>(), 29.97);
    EXPECT_EQ(video["duration"], "0:01:27");
    EXPECT_EQ(video["compression"], "Intel Indeo Video 5.0");
    EXPECT_EQ(video["company"], "Intel Corporation");
    // The codec was found in the original table.
    EXPECT_EQ(video["catalogue"], "original");
    // Keys of the other kind are present and null.
    EXPECT_TRUE(video["samplingRate"].is_null());

    Json& audio = document["streams"][1];
    EXPECT_EQ(audio["number"], 2);
    EXPECT_EQ(audio["kind"], "audio");
    EXPECT_EQ(audio["samplingRate"], 22050);
    EXPECT_EQ(audio["channels"], 1);
    EXPECT_EQ(audio["compression"], "Microsoft PCM Format");
    EXPECT_EQ(audio["company"], "Microsoft Corporation");
    // Likewise, the video keys of an audio stream are null.
    EXPECT_TRUE(audio["frameWidth"].is_null());
}

// A name that is not UTF-8 is read as Windows-1252 in "path" and gains its exact bytes in base64.
TEST(CliTest, JsonPathsThatAreNotUtf8AlsoComeAsBytes) {
    // Each case: the raw path, the path as JSON shows it, and the expected base64 of its bytes.
    const struct {
        std::string path;
        std::string shown;
        const char* bytes;  // null: no pathBytes
    } cases[] = {
        {"/nonexistent/caf\xE9.avi", "/nonexistent/caf\u00E9.avi", "L25vbmV4aXN0ZW50L2NhZukuYXZp"},
        {"/nonexistent/caf\xE9\xFF\xFE.avi", "/nonexistent/caf\u00E9\u00FF\u00FE.avi", "L25vbmV4aXN0ZW50L2NhZun//i5hdmk="},
        {"/x/a\xE9", "/x/a\u00E9", "L3gvYek="},
        {"/x/a\xE9" "b", "/x/a\u00E9" "b", "L3gvYeli"},
        {"/nonexistent/caf\u00E9.avi", "/nonexistent/caf\u00E9.avi", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Both JSON forms must give the same two keys.
        for (const char* form : {"--json", "--json-lines"}) {
            Json entry = Json::parse(RunReport({form, c.path}).out);
            EXPECT_EQ(entry["path"], c.shown);
            // A path that already is UTF-8 gets a null pathBytes.
            EXPECT_EQ(entry["pathBytes"], c.bytes != nullptr ? Json(c.bytes) : Json(nullptr));
        }
    }
}

TEST(CliTest, JsonGivesTheHeaderFactsAsTheFileWasBuilt) {
    TempFile two(TwoStreamAvi());  // its bitmap header says 0x0: one finding
    const RunResult run = RunReport({"--json", two.path()});
    EXPECT_EQ(run.status, 0);
    Json document = Json::parse(run.out);
    Json& main = document["mainHeader"];
    EXPECT_EQ(main["microsecondsPerFrame"], 40000);
    EXPECT_EQ(main["streams"], 2);
    EXPECT_EQ(main["width"], 320);
    EXPECT_EQ(main["height"], 240);
    // Header flags are broken out as booleans.
    EXPECT_EQ(main["flags"]["hasIndex"], true);
    EXPECT_EQ(main["flags"]["interleaved"], false);

    Json& video = document["streams"][0];
    EXPECT_EQ(video["streamHeader"]["type"], "vids");
    EXPECT_EQ(video["streamHeader"]["handler"], "IV50");
    EXPECT_EQ(video["streamHeader"]["rate"], 2997);
    EXPECT_EQ(video["streamHeader"]["scale"], 100);
    EXPECT_EQ(video["streamHeader"]["length"], 2610);
    // The stream header's quality is signed: -1 stays -1.
    EXPECT_EQ(video["streamHeader"]["quality"], -1);
    EXPECT_EQ(video["bitmapHeader"]["compression"], "IV50");
    EXPECT_EQ(video["bitmapHeader"]["bitCount"], 24);
    EXPECT_NEAR(video["durationSeconds"].get<double>(), 87.087, 1e-3);
    EXPECT_TRUE(video["waveFormat"].is_null());

    Json& audio = document["streams"][1];
    EXPECT_EQ(audio["streamHeader"]["type"], "auds");
    // A handler of four zero bytes is shown as escapes, each "\x00" in the JSON text.
    EXPECT_EQ(audio["streamHeader"]["handler"], "\\x00\\x00\\x00\\x00");
    EXPECT_EQ(audio["waveFormat"]["formatTag"], 1);
    EXPECT_EQ(audio["waveFormat"]["formatTagHex"], "0x0001");
    EXPECT_EQ(audio["waveFormat"]["channels"], 1);
    EXPECT_EQ(audio["waveFormat"]["samplesPerSecond"], 22050);
    // blockAlign 2 for one channel, and 22050 × 2 = 44100 bytes per second.
    EXPECT_EQ(audio["waveFormat"]["blockAlign"], 2);
    EXPECT_EQ(audio["waveFormat"]["averageBytesPerSecond"], 44100);
    // An audio stream has no bitmap header.
    EXPECT_TRUE(audio["bitmapHeader"].is_null());

    // If this fails, the findings are printed.
    ASSERT_EQ(document["findings"].size(), 1u) << document["findings"].dump();
    EXPECT_EQ(document["findings"][0]["code"], "frame-size-mismatch");
}

TEST(CliTest, JsonTellsWhichTableNamedEachStream) {
    FileLayout layout;
    // Codes from the extended table, one in no table, and an audio tag from the extended table.
    layout.streams = {VideoStream("FMP4", 25, 1, 25), VideoStream("QQQQ", 25, 1, 25), AudioStream(0xF1AC, 2, 48000)};
    TempFile file(samples::BuildAvi(layout));
    const RunResult run = RunReport({"--json", file.path()});
    Json document = Json::parse(run.out);
    ASSERT_EQ(document["streams"].size(), 3u) << run.out;
    EXPECT_EQ(document["streams"][0]["compression"], "FFmpeg MPEG-4 Visual");
    EXPECT_EQ(document["streams"][0]["catalogue"], "extended");
    EXPECT_EQ(document["streams"][1]["compression"], "Unknown Video Format (QQQQ)");
    EXPECT_EQ(document["streams"][1]["company"], "");
    // A codec found in no table has a null catalogue and an empty company.
    EXPECT_TRUE(document["streams"][1]["catalogue"].is_null());
    EXPECT_EQ(document["streams"][2]["compression"], "FLAC");
    EXPECT_EQ(document["streams"][2]["catalogue"], "extended");
    // --details names the table in parentheses after the codec and company.
    const RunResult details = RunReport({"--details", file.path()});
    EXPECT_NE(details.out.find("FFmpeg MPEG-4 Visual, FFmpeg project (extended catalogue)"), std::string::npos) << details.out;
    EXPECT_NE(details.out.find("Unknown Video Format (QQQQ) (in no catalogue)"), std::string::npos);
}

TEST(CliTest, JsonForSeveralFilesIsAnArrayInArgumentOrder) {
    TempFile audio(AudioOnlyAvi());
    FileLayout endless;
    endless.streams = {VideoStream("XVID", 25, 0, 100)};  // a scale of 0: an infinite rate
    TempFile infinite(samples::BuildAvi(endless));
    TempFile junk(JunkBeforeStreamList());
    TempFile bad(SeekBeforeStart());
    TempFile latin1(AudioOnlyAvi(), "-caf\xE9.avi");  // a name that is not UTF-8

    const RunResult run =
        RunReport({"--json", audio.path(), infinite.path(), junk.path(), bad.path(), latin1.path()});
    // 4, from the read error, is the highest status.
    EXPECT_EQ(run.status, 4);
    Json document = Json::parse(run.out);  // not const: a missing key reads as null
    // Several files give an array in argument order, failures included.
    ASSERT_TRUE(document.is_array()) << run.out;
    ASSERT_EQ(document.size(), 5u);

    EXPECT_EQ(document[0]["path"], audio.path());
    EXPECT_EQ(document[0]["status"], 0);
    // An audio-only file has no time.
    EXPECT_TRUE(document[0]["time"].is_null());
    EXPECT_EQ(document[0]["streams"][0]["kind"], "audio");

    EXPECT_EQ(document[1]["path"], infinite.path());
    ASSERT_EQ(document[1]["streams"].size(), 1u);
    // The key is there but null, since JSON cannot hold an infinite number.
    EXPECT_TRUE(document[1]["streams"][0].contains("frameRate"));
    EXPECT_TRUE(document[1]["streams"][0]["frameRate"].is_null());
    // The time text still says "Unknown".
    EXPECT_EQ(document[1]["time"], "Unknown");

    EXPECT_EQ(document[2]["path"], junk.path());
    EXPECT_EQ(document[2]["outcome"], "The file is corrupted!");
    EXPECT_EQ(document[2]["status"], 3);
    // A failed file has an empty streams array, not null.
    EXPECT_EQ(document[2]["streams"], Json::array());

    EXPECT_EQ(document[3]["path"], bad.path());
    EXPECT_EQ(document[3]["status"], 4);
    EXPECT_TRUE(document[3]["outcome"].is_string());
    // The read error's outcome is some text other than "ok".
    EXPECT_NE(document[3]["outcome"], "ok");

    const std::string shownPath = document[4]["path"];
    // The 0xE9 byte of the name comes out in its UTF-8 form.
    EXPECT_NE(shownPath.find("-caf\xC3\xA9.avi"), std::string::npos) << shownPath;
    EXPECT_EQ(document[4]["outcome"], "ok");
}

// ---- colour ----------------------------------------------------------------------------

TEST(CliTest, ColourStylesHeadingsAndLabelsAndKeepsTheText) {
    TempFile two(TwoStreamAvi());
    const RunResult run = RunReport({"--color=always", two.path()});
    EXPECT_EQ(run.status, 0);
    // Removing the escapes leaves exactly the plain report.
    EXPECT_EQ(StripEscapes(run.out), kTwoStreamReport);
    using Codes = std::set<std::string>;
    // Headings are bold (1), underlined (4) and red (31).
    EXPECT_EQ(StyleBefore(run.out, "General:"), (Codes{"1", "4", "31"}));
    EXPECT_EQ(StyleBefore(run.out, "Stream 2:"), (Codes{"1", "4", "31"}));
    // Labels are bold green (32).
    EXPECT_EQ(StyleBefore(run.out, "Sampling Rate:"), (Codes{"1", "32"}));
    // Values follow a reset and carry no style of their own.
    EXPECT_EQ(StyleBefore(run.out, "\t\t\tAVI\n"), (Codes{"0"}));
    EXPECT_EQ(StyleBefore(run.out, "\tIntel Indeo Video 5.0\n"), (Codes{"0"}));
    // Each heading is followed directly by a reset.
    EXPECT_NE(run.out.find("General:\x1b[0m"), std::string::npos);
}

TEST(CliTest, ColourFollowsTheOptionTheTerminalAndNoColor) {
    TempFile two(TwoStreamAvi());
    // Each case: extra options, whether output is a terminal, NO_COLOR, and whether escapes are
    // expected.
    const struct {
        const char* name;
        std::vector<std::string> options;
        bool terminal;
        std::optional<std::string> noColor;
        bool colour;
    } cases[] = {
        {"auto on a terminal", {}, true, std::nullopt, true},
        {"auto on a terminal, NO_COLOR set", {}, true, "1", false},
        {"auto on a terminal, NO_COLOR empty", {"--color=auto"}, true, "", true},
        {"never on a terminal", {"--color=never"}, true, std::nullopt, false},
        {"auto on a pipe", {}, false, std::nullopt, false},
        {"always on a pipe despite NO_COLOR", {"--color=always"}, false, "1", true},
        {"bare --color on a pipe", {"--color"}, false, std::nullopt, true},
    };
    // Auto colours only on a terminal, and only when NO_COLOR is unset or empty; --color=always
    // and a bare --color colour a pipe despite NO_COLOR, and never wins even on a terminal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.options;
        args.push_back(two.path());
        RunOptions options;
        options.terminal = c.terminal;
        options.noColor = c.noColor;
        const RunResult run = RunReport(args, options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.find('\x1b') != std::string::npos, c.colour);
        // Coloured or not, the text is the same.
        EXPECT_EQ(StripEscapes(run.out), kTwoStreamReport);
    }

    // JSON carries no escapes even with --color=always, and stays valid.
    const RunResult json = RunReport({"--json", "--color=always", two.path()});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out.find('\x1b'), std::string::npos);
    EXPECT_TRUE(Json::accept(json.out)) << json.out;
}

// ---- options ---------------------------------------------------------------------------

TEST(CliTest, VersionAndHelpGoToStandardOutput) {
    TempFile two(TwoStreamAvi());
    const RunResult version = RunReport({"--version"});
    EXPECT_EQ(version.status, 0);
    // Only the first line is pinned: the tool's name and the version given at build time.
    EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1), "kelvara-report " KELVARA_VERSION "\n");
    EXPECT_EQ(version.err, "");

    // --help takes over wherever it stands: no report is written.
    const RunResult help = RunReport({two.path(), "--help"});
    EXPECT_EQ(help.status, 0);
    // The usage line starts the help.
    EXPECT_EQ(help.out.rfind("Usage: kelvara-report [OPTIONS] FILE...\n", 0), 0u) << help.out;
    // No report appears.
    EXPECT_EQ(help.out.find("General:"), std::string::npos);
    EXPECT_EQ(help.err, "");
    // Short: every option and exit status, two examples; the JSON keys are the manual page's.
    for (const char* option : {"--json ", "--json-lines", "--details", "-r, --recursive", "--color[=WHEN]",
                               "--files-from=LIST", "-0, --null", "-j, --jobs=N", "--progress",
                               "--connect-timeout=SECONDS", "--timeout=SECONDS", "--help", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    // Each status starts a line, its number right-aligned in three characters and followed by
    // three spaces.
    for (const char* status : {"\n  0   ", "\n  1   ", "\n  2   ", "\n  3   ", "\n  4   ", "\n 64   ", "\n 74   "}) {
        EXPECT_NE(help.out.find(status), std::string::npos) << status;
    }
    // The examples section runs from its heading to the next blank line and must hold two command
    // lines.
    const std::size_t examples = help.out.find("\nExamples:\n");
    ASSERT_NE(examples, std::string::npos);
    EXPECT_EQ(Count(help.out.substr(examples, help.out.find("\n\n", examples + 1) - examples), "\n  kelvara-report "), 2u);
    // Keys of the deeper JSON facts are left out of the help.
    for (const char* key : {"mainHeader", "streamHeader", "waveFormat", "superIndexEntries", "fileBitRate"}) {
        EXPECT_EQ(help.out.find(key), std::string::npos) << key;
    }
    // Each line of the help, measured up to its newline, may be at most 80 characters long.
    std::size_t start = 0;
    for (std::size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 80u) << help.out.substr(start, end - start);  // as help2man and terminals take it
    }
}

// A wrong option, a bad value or no file gives status 64, nothing on standard output, the message
// first on standard error and a usage hint after it.
TEST(CliTest, AWrongOptionOrNoFileIsAUsageError) {
    TempFile two(TwoStreamAvi());
    // Among the cases: a bad short option inside a group (-rx), an abbreviation fitting two long
    // options (--js), job counts of 0, 257 and 2x, a missing value at the end, and --fields
    // checks. The valid-field lists are only checked at their start, since messages are matched as
    // prefixes.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "missing file operand"},
        {{"--json"}, "missing file operand"},
        {{"--bogus", two.path()}, "unrecognized option '--bogus'"},
        {{"-x", two.path()}, "invalid option -- 'x'"},
        {{"-rx", two.path()}, "invalid option -- 'x'"},
        {{two.path(), "--color=sometimes"}, "invalid argument 'sometimes' for '--color'"},
        {{"--json=yes", two.path()}, "option '--json' doesn't allow an argument"},
        {{"--js", two.path()}, "option '--js' is ambiguous; possibilities: '--json' '--json-lines'"},
        {{"-j", "0", two.path()}, "invalid number of jobs '0'"},
        {{"--jobs=257", two.path()}, "invalid number of jobs '257'"},
        {{"-j", "2x", two.path()}, "invalid number of jobs '2x'"},
        {{two.path(), "-j"}, "option requires an argument -- 'j'"},
        {{two.path(), "--jobs"}, "option '--jobs' requires an argument"},
        {{two.path(), "--files-from"}, "option '--files-from' requires an argument"},
        {{"--csv", "--details", two.path()}, "--csv and --details exclude each other"},
        {{"--fields=path", two.path()}, "--fields needs --csv or --json-lines"},
        {{"--json", "--fields=path", two.path()}, "--fields needs --csv or --json-lines"},
        // The valid names are listed: the CSV's columns, or the JSON's keys and streams.KEY.
        {{"--csv", "--fields=path,colour", two.path()},
         "unknown field 'colour' for --csv; valid fields are: path code status streamCount"},
        {{"--csv", "--fields=path,,code", two.path()}, "unknown field '' for --csv"},
        {{"--json-lines", "--fields=path,streams.colour", two.path()},
         "unknown field 'streams.colour' for --json-lines; valid fields are: path pathBytes outcome"},
        {{"--json-lines", "--fields=compression", two.path()}, "unknown field 'compression' for --json-lines"},
        {{"--csv", "--fields=kind,kind", two.path()}, "field 'kind' is named twice in --fields"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult run = RunReport(args);
        EXPECT_EQ(run.status, 64);
        EXPECT_EQ(run.out, "");
        // rfind from 0 is true only when err starts with the message.
        EXPECT_EQ(run.err.rfind("kelvara-report: " + message, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("Usage: kelvara-report"), std::string::npos) << run.err;
    }
}

// After "--" an argument is a file even where it looks like an option.
TEST(CliTest, DoubleDashEndsTheOptions) {
    const RunResult run = RunReport({"--", "--json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kelvara-report: --json: No such file or directory: Can't open the AVI file!\n");
}

}  // namespace
}  // namespace kelvara

namespace kelvara {
namespace {

// A folder tree in the temporary folder, removed with the object.
class TempTree {
public:
    // mkdtemp fills in the XXXXXX in place; on failure the root stays empty, which tests check
    // before use.
    TempTree() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/kelvara-tree-XXXXXX";
        root_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    // remove_all deletes a symbolic link itself, not what it points to, so the loop link does not
    // lead it anywhere.
    ~TempTree() { std::filesystem::remove_all(root_); }
    // Writes bytes at a path under the root, creating its folders first, and returns the full
    // path.
    std::string Add(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(path.parent_path());
        samples::WriteFile(path.string(), bytes);
        return path.string();
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

TEST(CliBatchTest, RecursiveFindsAviFilesInAnyCaseSortedWithoutFollowingFolderLinks) {
    TempTree tree;
    ASSERT_FALSE(tree.root().empty());
    const std::string b = tree.Add("a/B/two.avi", samples::TwoStreamExampleAvi());
    const std::string one = tree.Add("a/one.AVI", samples::TwoStreamExampleAvi());
    tree.Add("a/notes.txt", {'x'});
    const std::string bad = tree.Add("z/three.Avi", {'R', 'I', 'F', 'X'});
    // A link from inside the tree back to its root: following it would find the same files again
    // and again.
    std::filesystem::create_directory_symlink(tree.root(), std::filesystem::path(tree.root()) / "a" / "loop");

    const RunResult lines = RunReport({"-r", "--json-lines", tree.root()});
    EXPECT_EQ(lines.status, 2);  // the highest: three.Avi is not AVI
    std::vector<std::string> paths;
    std::size_t start = 0;
    // Each JSON object must sit on its own line.
    for (std::size_t end; (end = lines.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = lines.out.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        paths.push_back(Json::parse(line)["path"]);
    }
    EXPECT_EQ(start, lines.out.size());  // every object ends its line
    // Sorted by path bytes, so "a/B/two.avi" comes before "a/one.AVI" since 'B' sorts before 'o';
    // the extension matches in any case, while the text file and the link's contents are left out.
    EXPECT_EQ(paths, (std::vector<std::string>{b, one, bad}));
    EXPECT_NE(lines.err.find("The file isn't the AVI file!"), std::string::npos);

    // Text: every report under its header, even a single one.
    const RunResult text = RunReport({"--recursive", (std::filesystem::path(tree.root()) / "a" / "B").string()});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out.rfind("==> " + b + " <==\n  General:", 0), 0u) << text.out;

    // Without -r a folder is still a file that cannot be opened.
    EXPECT_EQ(RunReport({tree.root()}).status, 1);
}

// A run that finds nothing to inspect says so and fails, so that an unmounted share does not
// look like a clean run.
TEST(CliBatchTest, AScanThatFindsNoFileSaysSoAndExitsWith1) {
    // One folder that is empty and one with no AVI file in it.
    TempTree tree;
    const std::string empty = tree.root() + "/empty";
    std::filesystem::create_directories(empty);
    tree.Add("other/notes.txt", {'x'});
    const std::string other = tree.root() + "/other";
    // An empty list file.
    const std::string list = tree.Add("list", {});
    const struct {
        std::vector<std::string> args;
        std::string where;
        std::string out;
    } cases[] = {
        {{"-r", empty}, "under " + empty, ""},
        {{"-r", "--json", empty, other}, "under " + empty + ", " + other, "[]\n"},
        {{"--json-lines", "--files-from", list}, "in the list " + list, ""},
        {{"-r", empty, "--files-from=-"}, "under " + empty + " or in the list read from standard input", ""},
    };
    // Each where names what was searched; --json still writes an empty array, while JSON lines and
    // text write nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const RunResult run = RunReport(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "kelvara-report: no AVI file found " + c.where + "\n");
    }
    // One AVI file in the second folder turns the same run into a success.
    tree.Add("other/clip.avi", samples::TwoStreamExampleAvi());
    const RunResult found = RunReport({"-r", empty, other});
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.err, "");
}

// Where permissions refuse: a file gives the system's words before its message; a folder of -r
// gives them after "cannot read the folder", alone. Both are failures to open.
TEST(CliBatchTest, PermissionsRefusedGiveTheSystemsReason) {
    TempTree tree;
    // The root must be searchable by the unprivileged child.
    std::filesystem::permissions(tree.root(), std::filesystem::perms(0755));
    const std::string secret = tree.Add("secret.avi", samples::TwoStreamExampleAvi());
    const std::string locked = tree.root() + "/locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(secret, std::filesystem::perms::none);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // As root permissions would not refuse, so the child drops to an unprivileged user first.
    RunOptions unprivileged;
    unprivileged.unprivileged = true;
    const RunResult file = RunReport({secret}, unprivileged);
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, "kelvara-report: " + secret + ": Permission denied: Can't open the AVI file!\n");
    // The unreadable folder is also reported as a JSON line with the cant-open code.
    const RunResult folder = RunReport({"--json-lines", "-r", locked}, unprivileged);
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "kelvara-report: " + locked + ": cannot read the folder: Permission denied\n");
    const Json entry = Json::parse(folder.out);
    EXPECT_EQ(entry["path"], locked);
    EXPECT_EQ(entry["outcome"], "Can't open the AVI file!");
    EXPECT_EQ(entry["code"], "cant-open");
    EXPECT_EQ(entry["reason"], "cannot read the folder: Permission denied");
    // The locked folder gets its owner's rights back, so the tree can be removed.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST(CliBatchTest, TheJsonArrayIsWrittenFileByFileInTheUsualLayout) {
    TempFile two(samples::TwoStreamExampleAvi());
    const RunResult run = RunReport({"--json", two.path(), kMissingPath, two.path()});
    // The missing file gives 1.
    EXPECT_EQ(run.status, 1);
    // ordered_json keeps keys in the order written, so dump(2) can reproduce the output exactly.
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(run.out);  // keys as written
    ASSERT_EQ(document.size(), 3u);
    // Written file by file, the array still reads exactly as one dump with two-space indents, plus
    // a final newline.
    EXPECT_EQ(document.dump(2) + "\n", run.out);  // exactly what one dump of the whole array gives
    EXPECT_EQ(document[1]["outcome"], "Can't open the AVI file!");
}

TEST(CliBatchTest, DetailsFollowTheReportAndTextStaysAsItWasWithoutThem) {
    TempFile two(samples::TwoStreamExampleAvi());
    const RunResult plain = RunReport({two.path()});
    const RunResult details = RunReport({"--details", two.path()});
    EXPECT_EQ(details.status, 0);
    // The details come after the plain report, which is left as it was.
    ASSERT_EQ(details.out.rfind(plain.out, 0), 0u);  // the report first, unchanged
    const std::string block = details.out.substr(plain.out.size());
    // Texts that must appear in the appended block.
    for (const char* expected : {"\nHeader facts:\n", "  main header ", "width=320 height=240", "stream 1 header",
                                 "handler=IV50", "stream 1 bitmap", "stream 2 wave", "formatTagHex=0x0001",
                                 "frame-size-mismatch"}) {
        EXPECT_NE(block.find(expected), std::string::npos) << expected << " in\n" << block;
    }
}

// ---- archives: options, lists, workers, progress --------------------------------------

std::vector<std::string> JsonPaths(const std::string& lines) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
        paths.push_back(Json::parse(lines.substr(start, end - start))["path"]);
    }
    return paths;
}

// Each path followed by the separator, the last one included.
std::string Joined(const std::vector<std::string>& paths, char separator) {
    std::string text;
    for (const std::string& path : paths) text += path + separator;
    return text;
}

TEST(CliArchiveTest, ShortOptionsCombineAndLongOnesTakeValuesEitherWayOrShortened) {
    TempTree tree;
    const std::string a = tree.Add("a.avi", samples::TwoStreamExampleAvi());
    const std::string b = tree.Add("b.avi", AudioOnlyAvi());
    const std::string text = Joined({a, b}, '\n');
    const std::string list = tree.Add("list", Bytes(text.begin(), text.end()));
    // The reference run, with every option spelled out in full.
    const RunResult reference = RunReport({"--recursive", "--jobs=2", "--json-lines", tree.root()});
    ASSERT_EQ(JsonPaths(reference.out), (std::vector<std::string>{a, b}));
    // The same run spelled other ways: short options grouped with a value attached (-rj2) or in
    // the next argument (-rj 2), long options shortened (--json-l, --rec, --files=) or given
    // values with = or apart, options after the folder, and the two files listed in a file instead
    // of being found by -r.
    const std::vector<std::vector<std::string>> spellings = {
        {"-rj2", "--json-lines", tree.root()},
        {"-r", "--jobs", "2", "--json-l", tree.root()},
        {tree.root(), "--rec", "-j2", "--json-lines"},
        {"--json-lines", "-rj", "2", tree.root()},
        {"--json-lines", "--files-from", list},
        {"--json-lines", "--files=" + list, "-j2"},
    };
    for (const auto& args : spellings) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult run = RunReport(args);
        EXPECT_EQ(run.status, reference.status);
        EXPECT_EQ(run.out, reference.out);
        // None of the spellings may produce a message.
        EXPECT_EQ(run.err, "");
    }
}

TEST(CliArchiveTest, ManyJobsWriteExactlyWhatOneJobWritesInEveryForm) {
    TempTree tree;
    // Every outcome, spread so that slow and quick files alternate among the workers.
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "d%d/f%03d.avi", i / 100, i);
        switch (i % 10) {
            case 0: tree.Add(name, WaveFile()); break;
            case 1: tree.Add(name, JunkBeforeStreamList()); break;
            case 2: tree.Add(name, SeekBeforeStart()); break;
            case 3: tree.Add(name, AudioOnlyAvi()); break;
            // One name in every 30, the ten with i % 30 == 4, gets the 600-stream file, far larger
            // to report than the others.
            case 4: tree.Add(name, i % 30 == 4 ? ManyStreamAvi() : TwoStreamAvi()); break;
            default: tree.Add(name, TwoStreamAvi()); break;
        }
    }
    // The tree, a missing file, and one file of the tree named again, so it is reported twice.
    const std::vector<std::string> files = {"-r", tree.root(), kMissingPath, tree.root() + "/d1/f105.avi"};
    const std::vector<std::vector<std::string>> forms = {
        {}, {"--details"}, {"--json"}, {"--json-lines"}, {"--csv"}, {"--color=always"}};
    for (const auto& form : forms) {
        std::vector<std::string> args = form;
        args.insert(args.end(), files.begin(), files.end());
        // The job count is the last argument, so it can be replaced below.
        args.insert(args.end(), {"-j", "1"});
        const RunResult one = RunReport(args);
        ASSERT_EQ(one.status, 4);
        ASSERT_EQ(Count(one.err, "\n"), 91u) << one.err;  // 30 of each failure and the missing file
        for (const char* jobs : {"2", "4", "16"}) {
            SCOPED_TRACE(::testing::PrintToString(form) + " -j " + jobs);
            // The same arguments with more workers.
            args.back() = jobs;
            const RunResult many = RunReport(args);
            EXPECT_EQ(many.status, one.status);
            EXPECT_TRUE(many.out == one.out);  // not printed: megabytes
            // Standard error must keep the same order as in the single-worker run.
            EXPECT_EQ(many.err, one.err);
        }
    }
}

TEST(CliArchiveTest, AListGivesItsPathsExactlyAsWrittenAfterTheFiles) {
    TempTree tree;
    // Names with a leading space, a trailing space and a newline.
    const std::string lead = tree.Add(" lead.avi", samples::TwoStreamExampleAvi());
    const std::string trail = tree.Add("trail.avi ", AudioOnlyAvi());
    const std::string newline = tree.Add("new\nline.avi", samples::TwoStreamExampleAvi());
    const std::string plain = tree.Add("plain.avi", samples::TwoStreamExampleAvi());

    // Empty lines are errors that the run goes past, the last entry needs no newline, and FILEs
    // come first.
    const std::string text = "\n" + lead + "\n\n" + trail + "\n" + kMissingPath;
    const std::string lines = tree.Add("lines", Bytes(text.begin(), text.end()));
    // The FILE argument plain is inspected before the list's entries.
    const RunResult run = RunReport({"--json-lines", "--files-from", lines, plain});
    EXPECT_EQ(run.status, 1);
    // The list's entries come out with their spaces kept.
    EXPECT_EQ(JsonPaths(run.out), (std::vector<std::string>{plain, lead, trail, kMissingPath}));
    EXPECT_EQ(run.err, "kelvara-report: line 1 of the file list '" + lines + "' is empty\n" +
                       "kelvara-report: line 3 of the file list '" + lines + "' is empty\n" +
                       "kelvara-report: " + kMissingPath + ": No such file or directory: Can't open the AVI file!\n");

    // With -0 from standard input a newline is part of a name; a list makes --json an array.
    const std::string zeros = std::string(1, '\0') + newline + '\0' + '\0' + lead;
    const std::string nulList = tree.Add("nul", Bytes(zeros.begin(), zeros.end()));
    RunOptions fromStdin;
    fromStdin.stdinPath = nulList.c_str();
    const RunResult nul = RunReport({"-0", "--json", "--files-from=-"}, fromStdin);
    EXPECT_EQ(nul.status, 1);
    // With -0 the empty ones are counted as entries, not lines, and standard input is named
    // 'standard input'.
    EXPECT_EQ(nul.err, "kelvara-report: entry 1 of the file list 'standard input' is empty\n"
                       "kelvara-report: entry 3 of the file list 'standard input' is empty\n");
    const Json array = Json::parse(nul.out);
    ASSERT_TRUE(array.is_array());
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array[0]["path"], newline);
    EXPECT_EQ(array[1]["path"], lead);
}

TEST(CliArchiveTest, AListThatCannotBeReadEndsWithStatus1AfterWhatWasDone) {
    TempTree tree;
    const std::string two = tree.Add("two.avi", samples::TwoStreamExampleAvi());
    // A NUL in a newline list is refused, naming its line: without -0, find -print0 output
    // would otherwise run many names together into one.
    const std::string text = two + "\n\n" + std::string("a.avi\0b.avi\n", 12) + two + "\n";
    const std::string withNul = tree.Add("with-nul", Bytes(text.begin(), text.end()));
    const std::string longText = two + "\n" + std::string(70000, 'a') + "\n" + two + "\n";
    const std::string tooLong = tree.Add("too-long", Bytes(longText.begin(), longText.end()));
    struct Case {
        std::string list;
        std::size_t reported;  // files before the failure
        std::string message;
        std::string before = {};  // what standard error says first
    };
    // The FILE argument two comes first and is always reported; a list that fails after its first
    // line adds one more.
    const std::vector<Case> cases = {
        {tree.root() + "/no-such-list", 1, "'" + tree.root() + "/no-such-list': No such file or directory\n"},
        {tree.root(), 1, "'" + tree.root() + "': Is a directory\n"},
        {withNul, 2, "'" + withNul + "' at line 3: a NUL byte in a newline-separated list",
         "kelvara-report: line 2 of the file list '" + withNul + "' is empty\n"},
        {tooLong, 2, "'" + tooLong + "' at line 2: an entry longer than 65536 bytes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // One worker and three must give the same result.
        for (const char* jobs : {"1", "3"}) {
            const RunResult run = RunReport({"--json", "-j", jobs, two, "--files-from", c.list});
            EXPECT_EQ(run.status, 1);
            const Json array = Json::parse(run.out);  // still a whole document
            EXPECT_EQ(array.size(), c.reported);
            // Standard error starts with any empty-line message, then the list error.
            EXPECT_EQ(run.err.rfind(c.before + "kelvara-report: cannot read the file list " + c.message, 0), 0u) << run.err;
        }
    }
}

TEST(CliArchiveTest, ReportsComeOutWhileTheListIsStillBeingWritten) {
    TempFile two(samples::TwoStreamExampleAvi());
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        int in[2];
        int out[2];
        ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        // The child's standard input is the list pipe and its standard output a pipe the test
        // reads; standard error stays the test's own.
        if (child == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            const char* argv[] = {KELVARA_REPORT_PATH, "--json-lines", "-j", jobs, "--files-from=-", nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        const std::string entry = two.path() + "\n";
        // One entry is written, and the pipe stays open.
        ASSERT_EQ(::write(in[1], entry.data(), entry.size()), static_cast<ssize_t>(entry.size()));
        // The list stays open: the first report must arrive all the same.
        pollfd ready{out[0], POLLIN, 0};
        // Waits up to 10 seconds for the first report.
        EXPECT_EQ(::poll(&ready, 1, 10000), 1);
        char buffer[65536];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        ASSERT_GT(got, 0);
        // The first read holds exactly this one report's line.
        EXPECT_EQ(JsonPaths(std::string(buffer, static_cast<std::size_t>(got))),
                  (std::vector<std::string>{two.path()}));
        ::close(in[1]);
        while (::read(out[0], buffer, sizeof buffer) > 0) {
        }
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// The same three files with and without --progress, on a terminal and on a pipe.
TEST(CliArchiveTest, ProgressIsALineOnAStandardErrorTerminalOnly) {
    TempFile two(samples::TwoStreamExampleAvi());
    const std::vector<std::string> files = {two.path(), kMissingPath, two.path()};
    const std::string failure =
        std::string("kelvara-report: ") + kMissingPath + ": No such file or directory: Can't open the AVI file!\n";
    // The run without progress, for comparison.
    const RunResult plain = RunReport(files);

    std::vector<std::string> args = files;
    args.push_back("--progress");
    RunOptions terminal;
    terminal.errorTerminal = true;
    // Standard error on a pseudo-terminal, with --progress asked for.
    const RunResult shown = RunReport(args, terminal);
    EXPECT_EQ(shown.status, 1);
    // Standard output is untouched.
    EXPECT_EQ(shown.out, plain.out);
    // The message in its place, then the last state of the line, which stays.
    EXPECT_EQ(shown.err.rfind(failure, 0), 0u) << shown.err;
    const std::string last = shown.err.substr(failure.size());
    // "\r\x1b[K" returns to the start of the line and clears it before each state; the last state,
    // with the file counts, a rate and the elapsed time, stays and ends with a newline.
    EXPECT_EQ(last.rfind("\r\x1b[K3 files done, 1 failed, ", 0), 0u) << last;
    EXPECT_NE(last.find(" files/s, 0:00 elapsed\n"), std::string::npos) << last;

    EXPECT_EQ(RunReport(args).err, failure);          // standard error is a pipe
    EXPECT_EQ(RunReport(files, terminal).err, failure);  // not asked for
}

}  // namespace
}  // namespace kelvara

namespace kelvara {
namespace {

// The depth facts under exactly the names scripts rely on.
TEST(CliDepthTest, TheJsonKeysAreTheDocumentedOnes) {
    FileLayout layout;
    samples::StreamLayout video = VideoStream("XVID", 25, 1, 250);
    video.bitmapWidth = 320, video.bitmapHeight = 240;
    video.name = "Main video";
    // A super index of two entries.
    video.superIndexEntries = 2;
    video.videoProperties = samples::VideoProperties{};
    // Aspect ratio given as 16 by 9.
    video.videoProperties->aspectX = 16, video.videoProperties->aspectY = 9;
    samples::StreamLayout audio = AudioStream(0x55, 2, 44100);
    // A sample size of 0 marks a variable bit rate; 16000 bytes per second become 16000 × 8 =
    // 128000 bit/s.
    audio.sampleSize = 0, audio.blockAlign = 1152, audio.avgBytesPerSec = 16000;
    layout.streams = {video, audio};
    layout.totalFrames = 250;
    layout.odmlTotalFrames = 250;
    // Trailing spaces of an INFO text are dropped: "Holiday  " shows as "Holiday".
    layout.info = {{"ISFT", "Lavf59.27.100"}, {"INAM", "Holiday  "}};
    layout.idx1Entries = 7;
    // One AVIX payload makes two RIFF segments.
    layout.avixPayloads = {100};
    const Bytes bytes = samples::BuildAvi(layout);
    TempFile file(bytes);
    const RunResult run = RunReport({"--json", file.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json entry = Json::parse(run.out);
    EXPECT_EQ(entry["openDml"], Json::parse(R"({"totalFrames": 250, "riffSegments": 2})"));
    EXPECT_EQ(entry["index"], Json::parse(R"({"idx1": true, "idx1Entries": 7, "superIndex": true})"));
    EXPECT_EQ(entry["info"], Json::parse(R"({"ISFT": "Lavf59.27.100", "INAM": "Holiday"})"));
    // The file's size in bits divided by its running time: 250 frames at 25 fps are 10 s.
    EXPECT_EQ(entry["fileBitRate"], bytes.size() * 8 / 10);
    const Json& first = entry["streams"][0];
    EXPECT_EQ(first["name"], "Main video");
    EXPECT_EQ(first["superIndexEntries"], 2);
    EXPECT_EQ(first["videoProperties"],
              Json::parse(R"({"displayAspectRatio": "16:9", "fieldsPerFrame": 1, "frameWidth": 320,
                              "frameHeight": 240, "verticalRefreshRate": 25, "videoStandard": 0})"));
    // The video stream has no bit rate.
    EXPECT_TRUE(first["bitRate"].is_null());
    const Json& second = entry["streams"][1];
    EXPECT_TRUE(second["name"].is_null());
    EXPECT_TRUE(second["superIndexEntries"].is_null());
    EXPECT_EQ(second["bitRate"], 128000);
    EXPECT_EQ(second["variableBitRate"], true);
    EXPECT_TRUE(second["videoProperties"].is_null());
    // Nothing in this file is worth a finding.
    EXPECT_EQ(entry["findings"], Json::array());

    // The text report is the same as that of the same streams without any of these chunks.
    FileLayout bare;
    bare.streams = {VideoStream("XVID", 25, 1, 250), AudioStream(0x55, 2, 44100)};
    bare.streams[0].bitmapWidth = 320, bare.streams[0].bitmapHeight = 240;
    TempFile plain(samples::BuildAvi(bare));
    // The text report ignores the depth chunks.
    EXPECT_EQ(RunReport({file.path()}).out, RunReport({plain.path()}).out);
    const RunResult details = RunReport({"--details", file.path()});
    for (const char* expected : {"stream 1 name     Main video", "stream 1 indx     2 entries", "displayAspectRatio=16:9",
                                 "stream 2 bit rate 128000 bit/s, variable", "OpenDML           totalFrames=250 riffSegments=2",
                                 "info INAM         Holiday\n", "file bit rate     "}) {
        EXPECT_NE(details.out.find(expected), std::string::npos) << expected << " in\n" << details.out;
    }

    // Without a running time there is no file bit rate, and a plain file has no depth facts.
    FileLayout still;
    // A rate of 0 gives no running time.
    still.streams = {VideoStream("XVID", 0, 1, 250)};
    // No idx1 chunk at all, and no main header flags.
    still.idx1Entries.reset();
    still.flags = 0;
    TempFile stillFile(samples::BuildAvi(still));
    const Json stillEntry = Json::parse(RunReport({"--json", stillFile.path()}).out);
    EXPECT_TRUE(stillEntry["fileBitRate"].is_null());
    EXPECT_TRUE(stillEntry["openDml"].is_null());
    // With no index the idx1 count is null, not 0.
    EXPECT_EQ(stillEntry["index"], Json::parse(R"({"idx1": false, "idx1Entries": null, "superIndex": false})"));
    // No INFO list gives an empty object.
    EXPECT_EQ(stillEntry["info"], Json::object());
    EXPECT_TRUE(stillEntry["streams"][0]["videoProperties"].is_null());
}

// Texts and names from older tools are in the Windows code page, from newer ones in UTF-8: JSON
// and --details give both in UTF-8, without losing a letter.
TEST(CliDepthTest, TextsAndNamesAreUtf8ElseWindows1252) {
    FileLayout layout;
    samples::StreamLayout video = VideoStream("XVID", 25, 1, 250);
    // Not valid UTF-8, so the whole name is read as Windows-1252, bytes 0x80 to 0x9F included.
    video.name = "Caf\xE9 \x80 \x93quoted\x94";
    layout.streams = {video};
    // One text already in UTF-8, which is kept, and one in Windows-1252, which is converted.
    layout.info = {{"INAM", "Tr\xC3\xA4ume"}, {"ICMT", "na\xEFve"}};
    // The file's own name also holds a byte that is not UTF-8.
    TempFile file(samples::BuildAvi(layout), "-caf\xE9.avi");
    const RunResult run = RunReport({"--json", file.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json entry = Json::parse(run.out);
    const std::string path = entry["path"];
    EXPECT_TRUE(path.ends_with("-caf\xC3\xA9.avi")) << path;
    EXPECT_EQ(entry["streams"][0]["name"], "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D");
    EXPECT_EQ(entry["info"], Json::parse("{\"INAM\": \"Tr\xC3\xA4ume\", \"ICMT\": \"na\xC3\xAFve\"}"));

    const RunResult details = RunReport({"--details", file.path()});
    ASSERT_EQ(details.status, 0) << details.err;
    for (const char* expected : {"stream 1 name     Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D\n",
                                 "info INAM         Tr\xC3\xA4ume\n", "info ICMT         na\xC3\xAFve\n"}) {
        EXPECT_NE(details.out.find(expected), std::string::npos) << expected << " in\n" << details.out;
    }
}

// A file cut inside movi: whether an idx1 follows is unknown, and the facts say why they stop.
TEST(CliDepthTest, AnIndexNeverReadIsNullAndTheFactsSayWhyTheyAreIncomplete) {
    FileLayout layout;
    layout.streams = {VideoStream("XVID", 25, 1, 250)};
    layout.moviPayload = 5000;
    layout.idx1Entries = 250;
    Bytes bytes = samples::BuildAvi(layout);
    TempFile whole(bytes);
    // Drops the idx1 chunk (its 8-byte header and 250 entries of 16 bytes) and 2000 bytes more,
    // cutting into movi's 5000-byte payload.
    bytes.resize(bytes.size() - 8 - 250 * 16 - 2000);  // idx1 comes last: the cut is inside movi
    TempFile cut(bytes);

    const Json wholeEntry = Json::parse(RunReport({"--json", whole.path()}).out);
    EXPECT_EQ(wholeEntry["index"]["idx1"], true);
    // A whole file has a null factsIncomplete.
    EXPECT_TRUE(wholeEntry["factsIncomplete"].is_null());
    const RunResult run = RunReport({"--json", cut.path()});
    // A file cut inside movi still gives status 0, since its headers were all read.
    EXPECT_EQ(run.status, 0);
    const Json entry = Json::parse(run.out);
    // Whether an idx1 would have followed is unknown, so it is null rather than false.
    EXPECT_TRUE(entry["index"]["idx1"].is_null()) << entry["index"];
    EXPECT_EQ(entry["factsIncomplete"], "cut");
    const RunResult details = RunReport({"--details", cut.path()});
    EXPECT_NE(details.out.find("  index             idx1=null "), std::string::npos) << details.out;
    EXPECT_NE(details.out.find("\n  facts incomplete  cut: "), std::string::npos) << details.out;
    // The details of a whole file say nothing of incomplete facts.
    EXPECT_EQ(RunReport({"--details", whole.path()}).out.find("facts incomplete"), std::string::npos);
}

// The CSV as a spreadsheet's reader sees it: Python's csv module reads it back, and every cell
// is the JSON's value for the same file and stream.
TEST(CliCsvTest, PythonsCsvReadsARowPerStreamWithTheJsonsValues) {
    TempTree tree;
    FileLayout noStreams;
    samples::StreamLayout named = VideoStream("XVID", 30000, 1001, 300);
    // A stream name with quotes, a comma and a newline, which the CSV must quote.
    named.name = "Say \"hi\", then\nbye";
    FileLayout withName;
    withName.streams = {named, AudioStream(0x0055, 2, 44100)};
    tree.Add("a.avi", TwoStreamAvi());
    // A file name with a comma and quotes.
    tree.Add("b, \"quoted\".avi", samples::BuildAvi(withName));
    tree.Add("c.avi", samples::BuildAvi(noStreams));
    tree.Add("d.avi", WaveFile());
    tree.Add("e.avi", AudioOnlyAvi());
    const std::string list = tree.Add("list.txt", {});
    {
        // The list names e.avi, which -r also finds, and a missing file.
        const std::string paths = tree.root() + "/e.avi\n" + kMissingPath + "\n";
        samples::WriteFile(list, std::vector<std::uint8_t>(paths.begin(), paths.end()));
    }
    const std::vector<std::string> files = {"-r", tree.root(), "--files-from", list, "-j", "3"};
    std::vector<std::string> csvArgs = files, jsonArgs = files;
    csvArgs.push_back("--csv");
    jsonArgs.push_back("--json-lines");
    const RunResult csv = RunReport(csvArgs);
    const RunResult json = RunReport(jsonArgs);
    // 2, from the not-AVI file.
    EXPECT_EQ(csv.status, 2);
    // CSV and JSON lines report the same failures.
    EXPECT_EQ(csv.err, json.err);
    // The CSV saved to a file for Python to read.
    const TempFile saved(std::vector<std::uint8_t>(csv.out.begin(), csv.out.end()), ".csv");
    // strict=True makes bad quoting an error, and newline="" is what the csv module needs to keep
    // newlines inside quoted cells; the rows come back as JSON.
    const std::string command = "python3 -c 'import csv, io, json, sys; "
                                "rows = list(csv.reader(io.open(sys.argv[1], encoding=\"utf-8\", newline=\"\"), strict=True)); "
                                "print(json.dumps(rows))' " + saved.path();
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string read;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) read.append(buffer, got);
    // Python must exit with 0.
    ASSERT_EQ(::pclose(pipe), 0);
    const Json rows = Json::parse(read);

    const std::vector<std::string> header = {
        "path", "code", "status", "streamCount", "time", "durationSeconds", "fileBitRate", "number", "kind",
        "compression", "company", "catalogue", "frameWidth", "frameHeight", "frameRate", "samplingRate", "channels",
        "bitRate", "name", "reason", "fileSize", "handler", "codecTag", "streamSeconds", "bitmapWidth",
        "bitmapHeight", "findings", "pathBytes", "format", "formatName"};
    const std::set<std::string> fileColumns = {"path", "code", "status", "streamCount", "time", "durationSeconds",
                                               "fileBitRate", "reason", "fileSize", "pathBytes"};
    ASSERT_GE(rows.size(), 1u);
    // The first row is the header.
    EXPECT_EQ(rows[0], Json(header));
    // A cell is the JSON value as text; nothing for null or absent.
    auto cell = [](const Json& object, const std::string& key) -> std::string {
        if (!object.is_object() || !object.contains(key) || object[key].is_null()) return "";
        return object[key].is_string() ? object[key].get<std::string>() : object[key].dump();
    };
    // The columns that have no key of their own in the JSON, from the keys they are made of.
    auto derived = [&](const Json& entry, const Json& stream, const std::string& column) -> std::string {
        if (column == "findings") {
            std::string ids;
            if (entry["findings"].is_array()) {
                // Finding codes joined with ';'.
                for (const Json& finding : entry["findings"]) ids += (ids.empty() ? "" : ";") + finding["code"].get<std::string>();
            }
            return ids;
        }
        // A file with no stream has one row, whose stream cells are empty.
        if (stream.is_null()) return "";
        if (column == "handler") return cell(stream["streamHeader"], "handler");
        if (column == "codecTag") {
            // The tag is the video's bitmap compression, or the audio's format tag in hex.
            return stream["kind"] == "video" ? cell(stream["bitmapHeader"], "compression")
                                             : cell(stream["waveFormat"], "formatTagHex");
        }
        if (column == "streamSeconds") return cell(stream, "durationSeconds");
        if (column == "bitmapWidth") return cell(stream["bitmapHeader"], "width");
        if (column == "bitmapHeight") return cell(stream["bitmapHeader"], "height");
        if (column == "format") return cell(stream["format"], "id");
        if (column == "formatName") return cell(stream["format"], "name");
        return cell(stream, column);
    };
    std::size_t at = 1;
    std::size_t entries = 0;
    std::istringstream lines(json.out);
    for (std::string line; std::getline(lines, line); ++entries) {
        const Json entry = Json::parse(line);
        SCOPED_TRACE(entry["path"].get<std::string>());
        const Json streams = entry["streams"];
        // One row per stream, or a single row for a file without streams.
        for (std::size_t s = 0; s < std::max<std::size_t>(1, streams.size()); ++s, ++at) {
            ASSERT_LT(at, rows.size());
            const Json& row = rows[at];
            ASSERT_EQ(row.size(), header.size());
            for (std::size_t c = 0; c < header.size(); ++c) {
                const std::string expected = fileColumns.count(header[c]) != 0 ? cell(entry, header[c])
                                             : derived(entry, s < streams.size() ? streams[s] : Json(nullptr), header[c]);
                EXPECT_EQ(row[c], expected) << header[c];
            }
        }
    }
    // Every CSV row was matched.
    EXPECT_EQ(at, rows.size());
    EXPECT_EQ(entries, 7u);  // five files under the folder, then the list's two
    // The file with a comma and quotes in its name, and a stream name with a newline.
    EXPECT_NE(read.find("Say \\\"hi\\\", then\\nbye"), std::string::npos);
    // Rows end with CRLF.
    EXPECT_NE(csv.out.find("\r\n"), std::string::npos);
    // --csv together with --json is a usage error.
    EXPECT_EQ(RunReport({"--csv", "--json", tree.root() + "/a.avi"}).status, 64);
}

// ---- one shape for every answer, the schema, the CSV's cells --------------------------

// The files of every outcome that the other tests build, each kind once, and the repository's
// sample files.
struct OutcomeFiles {
    TempTree tree;
    // Paths in a fixed order: the built files, the missing file, then the sorted samples.
    std::vector<std::string> paths;

    OutcomeFiles() {
        FileLayout depth;  // strn, indx, vprp, odml, INFO and an AVIX
        samples::StreamLayout video = VideoStream("XVID", 25, 1, 250);
        // A negative height marks a top-down bitmap.
        video.bitmapWidth = 320, video.bitmapHeight = -240;
        video.name = "Main video";
        video.superIndexEntries = 2;
        video.videoProperties = samples::VideoProperties{};
        samples::StreamLayout vbr = AudioStream(0x55, 2, 44100);
        vbr.sampleSize = 0, vbr.blockAlign = 1152, vbr.avgBytesPerSec = 16000;
        // An extensible audio format carrying a sub-format tag.
        samples::StreamLayout extensible = AudioStream(0xFFFE, 6, 48000);
        extensible.subFormatTag = 0x0001;
        depth.streams = {video, vbr, extensible};
        depth.totalFrames = 250, depth.odmlTotalFrames = 250;
        depth.info = {{"INAM", "Holiday"}};
        depth.avixPayloads = {100};
        FileLayout catalogues;
        // A codec from the extended table, one in no table with a scale of 0, and an audio codec
        // from the extended table.
        catalogues.streams = {VideoStream("FMP4", 25, 1, 25), VideoStream("QQQQ", 25, 0, 25), AudioStream(0xF1AC, 2, 48000)};
        FileLayout empty;
        Bytes cut = samples::BuildAvi(depth);
        // The last 300 bytes of the depth file are dropped.
        cut.resize(cut.size() - 300);
        for (const auto& [name, bytes] : std::vector<std::pair<std::string, Bytes>>{
                 {"two.avi", TwoStreamAvi()}, {"audio.avi", AudioOnlyAvi()}, {"depth.avi", samples::BuildAvi(depth)},
                 {"catalogues.avi", samples::BuildAvi(catalogues)}, {"empty.avi", samples::BuildAvi(empty)},
                 {"cut.avi", cut}, {"caf\xE9.avi", AudioOnlyAvi()}, {"wave.avi", WaveFile()},
                 {"junk.avi", JunkBeforeStreamList()}, {"seek.avi", SeekBeforeStart()}}) {
            paths.push_back(tree.Add(name, bytes));
        }
        paths.push_back(kMissingPath);
        // And the sample files kept in the repository (the fuzz seeds).
        std::vector<std::string> samples;
        // directory_iterator gives no set order, so the paths are sorted below.
        for (const auto& entry : std::filesystem::directory_iterator(KELVARA_SAMPLE_CORPUS)) samples.push_back(entry.path());
        std::sort(samples.begin(), samples.end());
        paths.insert(paths.end(), samples.begin(), samples.end());
    }
};

// A shell command's standard output and exit status.
RunResult RunCommand(const std::string& command) {
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, got);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Where the published schema is checked: Debian's python3-jsonschema, not whatever python3
// is first on the PATH.
constexpr char kDebianPython[] = "/usr/bin/python3";

TEST(CliSchemaTest, EveryObjectOfEveryOutcomeMatchesThePublishedSchema) {
    // Every outcome file, checked in five JSON forms.
    const OutcomeFiles files;
    std::set<std::string> codes;
    for (const std::vector<std::string>& form : std::vector<std::vector<std::string>>{
             {"--json-lines"}, {"--json-lines", "--decoders"}, {"--json"}, {"--json", "--decoders"},
             {"--json-lines", "--policy", KELVARA_POLICIES_DIR "/preservation.toml"}}) {
        SCOPED_TRACE(::testing::PrintToString(form));
        std::vector<std::string> args = form;
        args.insert(args.end(), files.paths.begin(), files.paths.end());
        const RunResult run = RunReport(args);
        // 4 each time, from seek.avi.
        EXPECT_EQ(run.status, 4);
        // Each JSON line is one object, so their codes can be collected.
        if (form[0] == "--json-lines") {
            std::istringstream lines(run.out);
            for (std::string line; std::getline(lines, line);) codes.insert(Json::parse(line)["code"].get<std::string>());
        }
        // The output saved to a file for the validator.
        const TempFile saved(Bytes(run.out.begin(), run.out.end()), ".json");
        // 2>&1 so that the validator's complaints come back through the pipe.
        const RunResult check = RunCommand(std::string(kDebianPython) + " " + KELVARA_SCHEMA_VALIDATOR + " " +
                                           KELVARA_SCHEMA_PATH + " " + saved.path() + " 2>&1");
        EXPECT_EQ(check.status, 0) << check.out;
        // The validator counts every object, one per path.
        EXPECT_NE(check.out.find(std::to_string(files.paths.size()) + " objects checked, 0 not matching"),
                  std::string::npos) << check.out;
    }
    // Between them the files must produce each of the five codes.
    EXPECT_EQ(codes, (std::set<std::string>{"ok", "cant-open", "not-avi", "corrupted", "read-error"}));
}

// A failed file's object has the keys of a good one, in the same order; so has every stream,
// video or audio. What was never read is null.
TEST(CliJsonTest, EveryObjectHasEveryKeyInEveryOutcome) {
    const OutcomeFiles files;
    std::vector<std::string> args = {"--json-lines"};
    args.insert(args.end(), files.paths.begin(), files.paths.end());
    const RunResult run = RunReport(args);
    std::vector<nlohmann::ordered_json> entries;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) entries.push_back(nlohmann::ordered_json::parse(line));
    // One line per path.
    ASSERT_EQ(entries.size(), files.paths.size());
    // Keys in their written order.
    auto keysOf = [](const nlohmann::ordered_json& object) {
        std::vector<std::string> keys;
        for (const auto& item : object.items()) keys.push_back(item.key());
        return keys;
    };
    const std::vector<std::string> fileKeys = {
        "path", "pathBytes", "outcome", "code", "status", "reason", "fileSize", "streamCount", "time",
        "durationSeconds", "mainHeader", "streams", "openDml", "index", "info", "fileBitRate", "factsIncomplete",
        "findings", "policy", "kelvara"};
    const std::vector<std::string> streamKeys = {
        "number", "kind", "frameWidth", "frameHeight", "frameRate", "duration", "samplingRate", "channels",
        "compression", "company", "catalogue", "format", "streamHeader", "bitmapHeader", "waveFormat",
        "durationSeconds", "name", "superIndexEntries", "videoProperties", "bitRate", "variableBitRate", "decoders"};
    std::size_t streams = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const nlohmann::ordered_json& entry = entries[i];
        SCOPED_TRACE(entry.dump());
        EXPECT_EQ(keysOf(entry), fileKeys);
        EXPECT_EQ(entry["kelvara"], KELVARA_VERSION);
        for (const auto& stream : entry["streams"]) {
            ++streams;
            EXPECT_EQ(keysOf(stream), streamKeys);
            const bool video = stream["kind"] == "video";
            // The other kind's keys are null.
            const auto others = video ? std::vector<const char*>{"samplingRate", "channels", "waveFormat", "bitRate",
                                                                 "variableBitRate"}
                                      : std::vector<const char*>{"frameWidth", "frameHeight", "frameRate", "duration",
                                                                 "bitmapHeader", "videoProperties"};
            for (const char* key : others) EXPECT_TRUE(stream[key].is_null()) << key;
        }
        // A good file: fileSize is its size on disk, and findings is an array.
        if (entry["code"] == "ok") {
            EXPECT_EQ(entry["fileSize"], std::filesystem::file_size(files.paths[i]));
            EXPECT_TRUE(entry["findings"].is_array());
            continue;
        }
        // A failure has no streams, and nulls for what was never read.
        EXPECT_EQ(entry["streams"], nlohmann::ordered_json::array());
        for (const char* key : {"streamCount", "time", "durationSeconds", "mainHeader", "openDml", "index", "info",
                                "fileBitRate", "factsIncomplete", "findings"}) {
            EXPECT_TRUE(entry[key].is_null()) << key;
        }
        // A file that was opened has its size; one that could not be, or failed a read, none.
        const bool sized = entry["code"] == "not-avi" || entry["code"] == "corrupted";
        EXPECT_EQ(entry["fileSize"], sized ? nlohmann::ordered_json(std::filesystem::file_size(files.paths[i]))
                                           : nlohmann::ordered_json(nullptr));
    }
    // The good files hold at least eight streams between them.
    EXPECT_GE(streams, 8u);

    // The file's running time is its longest stream's, also where there is no video.
    samples::StreamLayout tenSeconds = AudioStream(0x0001, 2, 44100);
    // 441000 samples at 44100 Hz are 10 s; 882000 are 20 s.
    tenSeconds.length = 441000;
    samples::StreamLayout twentySeconds = tenSeconds;
    twentySeconds.length = 882000;
    FileLayout audioOnly, audioLonger;
    audioOnly.streams = {tenSeconds};
    audioLonger.streams = {VideoStream("XVID", 25, 1, 250), twentySeconds};
    const RunResult durations = RunReport({"--json-lines", TempFile(samples::BuildAvi(audioOnly)).path(),
                                           TempFile(samples::BuildAvi(audioLonger)).path()});
    std::istringstream durationLines(durations.out);
    std::string first, second;
    std::getline(durationLines, first);
    std::getline(durationLines, second);
    // Audio only: durationSeconds is 10, but the time text is null.
    EXPECT_EQ(Json::parse(first)["durationSeconds"], 10.0) << first;
    EXPECT_TRUE(Json::parse(first)["time"].is_null());
    EXPECT_EQ(Json::parse(second)["durationSeconds"], 20.0) << second;
    // durationSeconds follows the longest stream, 20 s of audio, while time follows the video, 250
    // frames at 25 fps, which is 10 s.
    EXPECT_EQ(Json::parse(second)["time"], "0:00:10");
}

// The reader says where it stopped, for every way the walk can end in not-AVI or corrupted.
// The fixed messages, and standard error, stay as they were.
TEST(CliJsonTest, AReasonSaysWhereTheWalkStoppedAndWhy) {
    // Returns a copy with a 32-bit little-endian value written at offset at.
    const auto patch32 = [](Bytes bytes, std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
        return bytes;
    };
    // Returns a copy with a four-character identifier written at offset at.
    const auto patchId = [](Bytes bytes, std::size_t at, const char* id) {
        std::copy(id, id + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };
    FileLayout one;
    one.streams = {VideoStream("XVID", 25, 1, 25)};
    const Bytes good = samples::BuildAvi(one);  // its stream list begins at byte 88
    FileLayout twoLists;
    twoLists.streams = {VideoStream("XVID", 25, 1, 25), AudioStream(0x0001, 2, 44100)};
    const Bytes two = samples::BuildAvi(twoLists);
    // Counts two streams but holds one list.
    const Bytes oneOfTwo = samples::Concat(samples::HeaderChain(2, 320, 240), samples::StreamList(VideoStream("XVID", 25, 1, 25)));
    // 88 plus the whole first list, since its size leaves out the 8 header bytes.
    const std::size_t secondList = 88 + 8 + samples::StreamList(VideoStream("XVID", 25, 1, 25)).size() - 8;
    // Offsets used below: 0 "RIFF", 12 the hdrl LIST, 20 its type, 24 avih, 56 the stream count
    // inside avih (32 + 24), 92 the first list's size and 104 its strh's size.
    const struct {
        const char* what;
        Bytes bytes;
        const char* code;
        std::string reason;
    } cases[] = {
        {"empty file", {}, "not-avi", "no RIFF header at byte 0 (the file ends at byte 0)"},
        {"RIFX", patchId(good, 0, "RIFX"), "not-avi", "no RIFF header at byte 0 (found \"RIFX\")"},
        {"WAVE", WaveFile(), "not-avi", "no AVI form type at byte 8 (found \"WAVE\")"},
        {"JUNK for hdrl", patchId(good, 12, "JUNK"), "not-avi", "no hdrl list at byte 12 (found \"JUNK\")"},
        {"movi list first", patchId(good, 20, "movi"), "not-avi", "no hdrl list at byte 12 (found a \"movi\" list)"},
        {"cut in the chain", Bytes(good.begin(), good.begin() + 22), "not-avi",
         "no hdrl list at byte 12 (the file ends at byte 22)"},
        {"no avih", patchId(good, 24, "avix"), "not-avi", "no avih main header at byte 24 (found \"avix\")"},
        {"negative count", patch32(good, 32 + 24, 0xFFFFFFFD), "corrupted", "a stream count of -3 in the main header"},
        {"JUNK for strl", JunkBeforeStreamList(), "corrupted", "no stream list for stream 1 at byte 88 (found \"JUNK\")"},
        {"second list missing", patchId(two, secondList, "JUNK"), "corrupted",
         "no stream list for stream 2 at byte " + std::to_string(secondList) + " (found \"JUNK\")"},
        {"negative list size", patch32(good, 92, 0x80000000), "corrupted",
         "the stream list of stream 1 at byte 88 has a negative size (-2147483648)"},
        {"strh leading back", patch32(good, 104, 0xFFFFFF00), "corrupted",
         "the \"strh\" chunk of stream 1 at byte 100 has a size (-256) that leads the walk back"},
        {"two streams counted, one there", oneOfTwo, "corrupted",
         "no stream list for stream 2 at byte " + std::to_string(oneOfTwo.size()) + " (the file ends at byte " +
             std::to_string(oneOfTwo.size()) + ")"},
    };
    TempTree tree;
    std::vector<std::string> args = {"--json-lines"};
    // Each case gets its own numbered file, in case order.
    for (std::size_t i = 0; i < std::size(cases); ++i) args.push_back(tree.Add(std::to_string(i) + ".avi", cases[i].bytes));
    const RunResult run = RunReport(args);
    std::istringstream lines(run.out);
    std::size_t i = 0;
    // Lines are matched to cases in order; i counts them.
    for (std::string line; std::getline(lines, line) && i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Json entry = Json::parse(line);
        EXPECT_EQ(entry["code"], cases[i].code);
        EXPECT_EQ(entry["reason"], cases[i].reason);
        const std::string message = entry["outcome"];
        // Standard error keeps "path: outcome", without the reason.
        EXPECT_NE(run.err.find(args[i + 1] + ": " + message + "\n"), std::string::npos) << run.err;
    }
    // Every case had its line.
    EXPECT_EQ(i, std::size(cases));
    // No reason's " at byte " reaches standard error.
    EXPECT_EQ(run.err.find(" at byte "), std::string::npos) << run.err;
}

// Spreadsheets run a cell that starts like a formula; text from a file or its name must not.
TEST(CliCsvTest, FormulaLikeTextIsDefusedAndNumbersAreNot) {
    // A name starting with =, +, -, @, a tab or a CR gets an apostrophe in front; a CR or quotes
    // also force double quotes, with inner quotes doubled. An = inside, a leading space or an
    // apostrophe already there leaves the text alone.
    const struct {
        std::string name;  // a stream's strn
        std::string cell;  // as the CSV writes it
    } cases[] = {
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"+1", "'+1"}, {"-1", "'-1"}, {"@SUM(A1)", "'@SUM(A1)"}, {"\tx", "'\tx"}, {"\rx", "\"'\rx\""},
        {"a=b", "a=b"}, {" =x", " =x"}, {"'quoted", "'quoted"},
    };
    TempTree tree;
    // The fields asked for, in this order.
    std::vector<std::string> args = {"--csv", "--fields=name,bitmapHeight,handler,kind"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        FileLayout layout;
        // The handler starts with '-', so it is defused too.
        samples::StreamLayout video = VideoStream("-XYZ", 25, 1, 25);
        video.name = cases[i].name;
        video.bitmapWidth = 320, video.bitmapHeight = -240;  // top-down: a negative number stays a number
        layout.streams = {video};
        args.push_back(tree.Add(std::to_string(i) + ".avi", samples::BuildAvi(layout)));
    }
    const RunResult run = RunReport(args);
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected = "name,bitmapHeight,handler,kind\r\n";
    // Every row: the name's cell, -240 kept as a number, the defused handler, and video.
    for (const auto& c : cases) expected += c.cell + ",-240,'-XYZ,video\r\n";
    EXPECT_EQ(run.out, expected);
}

// The new columns of a row, with --fields choosing them, and --decoders adding two more.
TEST(CliCsvTest, TheColumnsAnArchiveNeedsAndThoseFieldsChoose) {
    TempTree tree;
    FileLayout layout;
    samples::StreamLayout video = VideoStream("DIV3", 25, 1, 250);
    video.bitmapWidth = 640, video.bitmapHeight = 480;  // not the main header's 320x240
    samples::StreamLayout surround = AudioStream(0xFFFE, 6, 48000);
    // A sub-format tag, which is shown as the codec tag.
    surround.subFormatTag = 0x2000;
    layout.streams = {video, surround};
    const std::string clip = tree.Add("clip.avi", samples::BuildAvi(layout));
    const std::string latin1 = tree.Add("caf\xE9.avi", WaveFile());
    const std::string fields = "--fields=handler,codecTag,streamSeconds,bitmapWidth,bitmapHeight,findings,fileSize,"
                               "reason,pathBytes,durationSeconds";
    // Two files, one of them not AVI.
    const RunResult run = RunReport({"--csv", fields, clip, latin1});
    EXPECT_EQ(run.status, 2);
    const std::string size = std::to_string(std::filesystem::file_size(clip));
    // The not-AVI file's pathBytes, taken from its JSON.
    const std::string pathBytes = Json::parse(RunReport({"--json", latin1}).out)["pathBytes"];
    // The video row, the audio row, then the failed file with empty stream cells, a size of 12 and
    // its reason quoted with inner quotes doubled; both rows of clip repeat the file's size and
    // its 10.0 s running time.
    EXPECT_EQ(run.out, "handler,codecTag,streamSeconds,bitmapWidth,bitmapHeight,findings,fileSize,reason,pathBytes,"
                       "durationSeconds\r\n"
                       "DIV3,DIV3,10.0,640,480,frame-size-mismatch," + size + ",,,10.0\r\n"
                       "\\x00\\x00\\x00\\x00,0x2000,0.0,,,frame-size-mismatch," + size + ",,,10.0\r\n"
                       ",,,,,,12,\"no AVI form type at byte 8 (found \"\"WAVE\"\")\"," + pathBytes + ",\r\n");

    // --decoders adds whether each stream plays, and which decoders would play it.
    const RunResult decoders = RunReport({"--csv", "--decoders", clip});
    std::istringstream rows(decoders.out);
    std::string header, videoRow, audioRow;
    // getline stops at '\n', so each line keeps the '\r' of its CRLF.
    std::getline(rows, header), std::getline(rows, videoRow), std::getline(rows, audioRow);
    EXPECT_EQ(header.substr(header.size() - std::string(",pathBytes,format,formatName,playable,decoders\r").size()),
              ",pathBytes,format,formatName,playable,decoders\r");
    // playable is the next-to-last cell; the last is decoders.
    for (const std::string& row : {videoRow, audioRow}) {
        const std::size_t comma = row.rfind(',');
        const std::size_t before = row.rfind(',', comma - 1);
        const std::string playable = row.substr(before + 1, comma - before - 1);
        EXPECT_TRUE(playable == "true" || playable == "false") << row;
    }
}

// The JSON lines' --fields: the keys asked for, in that order; streams.KEY keeps KEY of each
// stream, and "streams" is there (empty for a failed file) wherever such a key is asked.
TEST(CliJsonTest, FieldsChooseAndOrderTheKeysOfEachLine) {
    TempFile two(TwoStreamAvi());
    TempFile wave(WaveFile());
    // "streams" takes the place of the first streams.KEY asked for; the keys come in the order
    // asked.
    const RunResult run = RunReport({"--json-lines", "--fields=streams.kind,code,streams.compression,fileSize", two.path(),
                                     wave.path()});
    EXPECT_EQ(run.status, 2);
    // Compact JSON, one object per line; the failed file still has "streams":[].
    EXPECT_EQ(run.out, "{\"streams\":[{\"kind\":\"video\",\"compression\":\"Intel Indeo Video 5.0\"},"
                       "{\"kind\":\"audio\",\"compression\":\"Microsoft PCM Format\"}],\"code\":\"ok\",\"fileSize\":" +
                           std::to_string(std::filesystem::file_size(two.path())) + "}\n"
                       "{\"streams\":[],\"code\":\"not-avi\",\"fileSize\":12}\n");
}

// An empty entry names its place and the run goes on; an endless source of them ends.
TEST(CliArchiveTest, EmptyEntriesAreErrorsAndAnEndlessRunOfThemEnds) {
    TempTree tree;
    const std::string two = tree.Add("two.avi", samples::TwoStreamExampleAvi());
    const std::string text = two + "\n\n" + two + "\n";
    const std::string list = tree.Add("list", Bytes(text.begin(), text.end()));
    // A list with an empty second line between two entries.
    const RunResult run = RunReport({"--json-lines", "--files-from", list});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(JsonPaths(run.out), (std::vector<std::string>{two, two}));
    EXPECT_EQ(run.err, "kelvara-report: line 2 of the file list '" + list + "' is empty\n");

    RunOptions bounded;
    // The child is killed after 60 s, rather than running forever.
    bounded.alarmSeconds = 60;
    // /dev/zero as standard input gives an endless run of NULs.
    bounded.stdinPath = "/dev/zero";
    // From the file /dev/zero, from standard input, and from /dev/zero without -0.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-0", "--files-from=/dev/zero"}, {"-0", "--json", "--files-from=-"}, {"--files-from=/dev/zero"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult endless = RunReport(args, bounded);
        EXPECT_EQ(endless.status, 1);
        const bool lines = args[0] != "-0";
        if (lines) {
            // Without -0 it is one endless line of NULs: refused at its length.
            EXPECT_EQ(endless.err, "kelvara-report: cannot read the file list '/dev/zero' at line 1: an entry longer "
                                   "than 65536 bytes\n");
            continue;
        }
        // 999 empty entries are reported; the 1000th in a row ends the list.
        EXPECT_EQ(Count(endless.err, " is empty\n"), 999u);
        const std::string last = endless.err.substr(endless.err.rfind("kelvara-report: "));
        EXPECT_EQ(last.find("kelvara-report: cannot read the file list '"), 0u) << last;
        EXPECT_NE(last.find("' at entry 1000: 1000 empty entries in a row\n"), std::string::npos) << last;
    }
    // A newline list of nothing but empty lines ends the same way.
    const std::string blank = tree.Add("blank", Bytes(5000, '\n'));
    const RunResult blanks = RunReport({"--files-from", blank}, bounded);
    EXPECT_EQ(blanks.status, 1);
    EXPECT_NE(blanks.err.find("' at line 1000: 1000 empty entries in a row\n"), std::string::npos);
}

}  // namespace
}  // namespace kelvara
