// kelvara-report on files at web addresses, served by nginx and an always-silent socket that
// the tests start on 127.0.0.1: the requests and bytes per file as the server logged them,
// the messages and statuses, and credentials that never come back out.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "samples/AviBuilder.h"
#include "tests/ProgramRun.h"
#include "tests/SpreadAvi.h"
#include "tests/WebServers.h"

namespace kelvara {
namespace {

using testing::LoggedRequest;
using testing::Nginx;
using testing::NginxOptions;
using testing::ScratchDir;
using Json = nlohmann::json;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

using testing::InitialisedLibraries;
using testing::RunProgram;
using testing::ToolRun;
using testing::WriteSpreadAvi;

// The built tool with `args`.
ToolRun RunReport(const std::vector<std::string>& args) { return RunProgram(KELVARA_REPORT_PATH, args); }

std::vector<std::uint8_t> SampleAvi() { return samples::TwoStreamExampleAvi(); }

void WriteSparse(const std::filesystem::path& path, const std::vector<std::uint8_t>& header, std::uint64_t size) {
    samples::WriteFile(path.string(), header);
    std::filesystem::resize_file(path, size);
}


class RemoteCliTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ForgetProxies(); }
    ScratchDir root;
};

// The issue's limit for the text report: 2 requests and 64 KiB per file, even for 1 GiB.
// --json and --details read nothing more than the text report; the test prints the figures.
TEST_F(RemoteCliTest, EachFileCostsAtMostTwoRequestsAnd64KiBInEveryForm) {
    samples::WriteFile((root.path() / "small.avi").string(), SampleAvi());
    WriteSparse(root.path() / "big.avi", SampleAvi(), kGiB);
    Nginx server(root.path());
    const ToolRun local = RunReport({(root.path() / "small.avi").string()});
    ASSERT_EQ(local.status, 0);
    for (const char* name : {"small.avi", "big.avi"}) {
        std::uint64_t textRequests = 0;
        for (const std::vector<std::string>& form :
             {std::vector<std::string>{}, {"--json"}, {"--json-lines"}, {"--details"}}) {
            SCOPED_TRACE(std::string(name) + (form.empty() ? " text" : " " + form[0]));
            server.ClearLog();
            std::vector<std::string> args = form;
            args.push_back(server.Url(std::string("/") + name));
            const ToolRun run = RunReport(args);
            EXPECT_EQ(run.status, 0) << run.err;
            if (form.empty()) {
                EXPECT_EQ(run.out, local.out);
            }
            const std::vector<LoggedRequest> log = server.Log(1);
            std::uint64_t bytes = 0;
            for (const LoggedRequest& request : log) bytes += request.bytes;
            EXPECT_GE(log.size(), 1u);
            EXPECT_LE(log.size(), 2u);
            EXPECT_LE(bytes, 64u * 1024);
            if (form.empty()) {
                textRequests = log.size();
            } else {
                EXPECT_LE(log.size(), textRequests + 1);
            }
            std::cout << "[ figures  ] " << name << (form.empty() ? " text" : " " + form[0]) << ": " << log.size()
                      << " requests, " << bytes << " bytes\n";
        }
    }
}

// The facts beyond the report (INFO, names, idx1, the AVIX chain) are read over the web as
// from the disk: the server's bigger fetches must not eat the walk's budget of bytes.
TEST_F(RemoteCliTest, DepthFactsAreTheSameAsForTheLocalFile) {
    samples::FileLayout layout;
    samples::StreamLayout video = samples::VideoStream("DIB ", 25, 1, 50);
    video.name = "Main video";
    video.superIndexEntries = 1;
    video.videoProperties = samples::VideoProperties{};
    layout.streams = {video};
    layout.info = {{"ISFT", "kelvara tests"}, {"INAM", "Holiday"}};
    layout.moviPayload = 200000;  // more than the first request brings
    layout.idx1Entries = 3;
    layout.avixPayloads = {5000};
    layout.odmlTotalFrames = 100;
    samples::WriteFile((root.path() / "deep.avi").string(), samples::BuildAvi(layout));
    Nginx server(root.path());
    const ToolRun local = RunReport({"--json", (root.path() / "deep.avi").string()});
    const ToolRun remote = RunReport({"--json", server.Url("/deep.avi")});
    ASSERT_EQ(local.status, 0) << local.err;
    ASSERT_EQ(remote.status, 0) << remote.err;
    Json localEntry = Json::parse(local.out);
    Json remoteEntry = Json::parse(remote.out);
    ASSERT_EQ(localEntry["info"]["INAM"], "Holiday") << local.out;
    ASSERT_EQ(localEntry["openDml"]["riffSegments"], 2) << local.out;
    localEntry.erase("path");
    remoteEntry.erase("path");
    EXPECT_EQ(remoteEntry, localEntry);
}

TEST_F(RemoteCliTest, TheFileSizeIsTheServersSize) {
    // The RIFF size says more than the server has: the truncation finding uses the server's size.
    std::vector<std::uint8_t> bytes = SampleAvi();
    bytes[4] = 0xFF;
    bytes[5] = 0xFF;
    samples::WriteFile((root.path() / "cut.avi").string(), bytes);
    Nginx server(root.path());
    const ToolRun run = RunReport({"--json", server.Url("/cut.avi")});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json report = Json::parse(run.out);
    bool truncated = false;
    for (const Json& finding : report["findings"]) {
        if (finding["code"] == "truncated") {
            truncated = true;
            EXPECT_NE(finding["message"].get<std::string>().find(std::to_string(bytes.size())), std::string::npos)
                << finding["message"];
        }
    }
    EXPECT_TRUE(truncated) << run.out;
}

TEST_F(RemoteCliTest, AFileTheServerCannotGiveIsCantOpenWithTheReason) {
    NginxOptions options;
    options.extra = "    location = /secret.avi { return 403; }\n    location = /loop { return 302 /loop; }\n";
    Nginx server(root.path(), options);
    testing::SilentServer silent;
    testing::UnreachableServer unreachable;
    const struct {
        std::string address;
        std::vector<std::string> options;
        std::string reason;
    } cases[] = {
        {server.Url("/missing.avi"), {}, "the server has no such file (HTTP 404)"},
        {server.Url("/secret.avi"), {}, "the server refuses access to it (HTTP 403)"},
        {silent.Url("/a.avi"), {"--timeout=0.5"}, "the server did not send the file's headers within 500 ms (--timeout)"},
        {unreachable.Url("/a.avi"), {"--connect-timeout=0.3"},
         "no connection to the server within 300 ms (--connect-timeout)"},
        {"http:///a.avi", {}, "the address names no host"},
        {server.Url("/loop"), {}, "more than 5 redirects"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.address);
        std::vector<std::string> args = test.options;
        args.push_back(test.address);
        const ToolRun text = RunReport(args);
        EXPECT_EQ(text.status, 1);
        EXPECT_EQ(text.out, "");
        EXPECT_EQ(text.err, "kelvara-report: " + test.address + ": " + test.reason + ": Can't open the AVI file!\n");
        args.insert(args.begin(), "--json");
        const ToolRun json = RunReport(args);
        EXPECT_EQ(json.status, 1);
        const Json entry = Json::parse(json.out);
        EXPECT_EQ(entry["outcome"], "Can't open the AVI file!");
        EXPECT_EQ(entry["reason"], test.reason);
        EXPECT_EQ(entry["status"], 1);
    }
}

TEST_F(RemoteCliTest, CredentialsAreNeverPrintedInAnyForm) {
    samples::WriteFile((root.path() / "a.avi").string(), SampleAvi());
    Nginx server(root.path());
    // Every secret holds "cret"; a password may hold '/', '?' or '#', which make the address
    // malformed but must not make its password shown.
    const std::string good = server.Url("/a.avi?X-Amz-Signature=cret1&start=0&Token=cret2", "viewer:s3cret@");
    const std::string missing = server.Url("/missing.avi", "viewer:s3cret@");
    const std::vector<std::string> malformed = {server.Url("/a.avi", "viewer:se/cret@"),
                                                server.Url("/a.avi", "viewer:se?cret@"),
                                                server.Url("/a.avi", "viewer:se#cret@")};
    const std::string goodShown = server.Url("/a.avi?X-Amz-Signature=***&start=0&Token=***", "***@");
    for (const std::vector<std::string>& form :
         {std::vector<std::string>{}, {"--details"}, {"--json"}, {"--json-lines"}, {"--color=always"}}) {
        SCOPED_TRACE(form.empty() ? "text" : form[0]);
        std::vector<std::string> args = form;
        args.push_back(good);
        args.push_back(missing);
        args.insert(args.end(), malformed.begin(), malformed.end());
        const ToolRun run = RunReport(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ((run.out + run.err).find("cret"), std::string::npos) << run.out << run.err;
        EXPECT_EQ((run.out + run.err).find("viewer"), std::string::npos) << run.out << run.err;
        EXPECT_NE(run.err.find(server.Url("/missing.avi", "***@")), std::string::npos) << run.err;
        // Each malformed address fails to open, and is named masked.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 4) << run.err;
        EXPECT_NE(run.err.find(server.Url("/a.avi", "***@") + ": "), std::string::npos) << run.err;
        if (form.empty() || form[0] == "--details") {
            EXPECT_NE(run.out.find("==> " + goodShown + " <==\n"), std::string::npos) << run.out;
        }
        if (!form.empty() && form[0] == "--json") {
            const Json entries = Json::parse(run.out);
            EXPECT_EQ(entries[0]["path"], goodShown);
            EXPECT_EQ(entries[0]["status"], 0);
            EXPECT_EQ(entries[1]["path"], server.Url("/missing.avi", "***@"));
            EXPECT_EQ(entries[2]["path"], server.Url("/a.avi", "***@"));
        }
    }
}

// Stream lists 1 MiB apart, each behind a JUNK chunk: every list needs a request of its own.
TEST_F(RemoteCliTest, AFileWithStreamListsFarApartRunsOutOfItsBudget) {
    constexpr std::uint32_t kLists = 40;
    constexpr std::uint32_t kGap = 1 << 20;
    const std::filesystem::path path = root.path() / "spread.avi";
    WriteSpreadAvi(path, kLists, kGap);
    // Read locally, the file is sound.
    const ToolRun local = RunReport({path.string()});
    ASSERT_EQ(local.status, 0) << local.err;
    ASSERT_NE(local.out.find("Stream 40:"), std::string::npos);

    Nginx server(root.path());
    const ToolRun run = RunReport({server.Url("/spread.avi")});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("gave up after 16 requests"), std::string::npos) << run.err;
    EXPECT_EQ(server.Log(16).size(), 16u);
}

// What a server that breaks the budget's rules answers for `file`: its first 32 KiB, as the
// first request asks, then to every later request far more than asked, from the file's start:
// the whole file with 200, or as a part that starts before the offset asked for.
std::vector<std::string> PartThenTheWholeFile(const std::string& file, bool asPart) {
    const std::string size = std::to_string(file.size());
    std::string later = asPart ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-" +
                                     std::to_string(file.size() - 1) + "/" + size + "\r\n"
                               : std::string("HTTP/1.1 200 OK\r\n");
    later += "Content-Length: " + size + "\r\n\r\n" + file;
    return {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-32767/" + size +
                "\r\nContent-Length: 32768\r\n\r\n" + file.substr(0, 32768),
            later};
}

// The budget counts what arrives: a read the server answers with far more than was asked ends
// at the budget. In the report's walk the file fails with status 4 and the budget's reason;
// in the facts' walk the fact is left out.
TEST_F(RemoteCliTest, AServerThatSendsMoreThanAskedIsStoppedAtTheBudget) {
    // The report's walk needs a second stream list 8 MiB on.
    WriteSpreadAvi(root.path() / "spread.avi", 2, 8 << 20);
    // The facts' walk needs an idx1 after 8 MiB of movi; the report needs only the header.
    samples::FileLayout layout;
    layout.streams = {samples::VideoStream("XVID", 25, 1, 250)};
    layout.moviPayload = 8 << 20;
    layout.idx1Entries = 3;
    samples::WriteFile((root.path() / "deep.avi").string(), samples::BuildAvi(layout));
    const ToolRun spreadLocal = RunReport({(root.path() / "spread.avi").string()});
    ASSERT_EQ(spreadLocal.status, 0) << spreadLocal.err;
    const ToolRun deepLocal = RunReport({"--json", (root.path() / "deep.avi").string()});
    ASSERT_EQ(deepLocal.status, 0) << deepLocal.err;
    ASSERT_EQ(Json::parse(deepLocal.out)["index"]["idx1Entries"], 3) << deepLocal.out;
    const std::string spread = testing::ReadText(root.path() / "spread.avi");
    const std::string deep = testing::ReadText(root.path() / "deep.avi");
    for (const bool asPart : {false, true}) {
        SCOPED_TRACE(asPart ? "a part from the start" : "the whole file");
        {
            testing::ScriptedServer server(PartThenTheWholeFile(spread, asPart));
            const ToolRun run = RunReport({server.Url("/spread.avi")});
            EXPECT_EQ(run.status, 4);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err.rfind("kelvara-report: read error in '" + server.Url("/spread.avi") + "': gave up after ", 0),
                      0u)
                << run.err;
            EXPECT_NE(run.err.find(", more than one file may cost"), std::string::npos) << run.err;
        }
        {
            testing::ScriptedServer server(PartThenTheWholeFile(deep, asPart));
            const ToolRun run = RunReport({"--json", server.Url("/deep.avi")});
            EXPECT_EQ(run.status, 0) << run.err;
            const Json entry = Json::parse(run.out);
            EXPECT_TRUE(entry["index"]["idx1Entries"].is_null()) << run.out;
            EXPECT_TRUE(entry["index"]["idx1"].is_null()) << run.out;
            EXPECT_EQ(entry["factsIncomplete"], "budget") << run.out;
            EXPECT_EQ(entry["streams"], Json::parse(deepLocal.out)["streams"]);
        }
    }
}

TEST_F(RemoteCliTest, RecursiveLeavesWebAddressesAsFiles) {
    samples::WriteFile((root.path() / "a.avi").string(), SampleAvi());
    Nginx server(root.path());
    const ToolRun plain = RunReport({server.Url("/a.avi")});
    const ToolRun recursive = RunReport({"-r", server.Url("/a.avi")});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(recursive.status, 0);
    EXPECT_NE(recursive.out.find("==> " + server.Url("/a.avi") + " <=="), std::string::npos);
    EXPECT_NE(recursive.out.find(plain.out), std::string::npos);
    // The server's folder is no folder to walk: nginx lists none, and it is no AVI file.
    EXPECT_EQ(RunReport({"-r", server.Url("/")}).status, 1);
}

// Several transfers at once, local files among them: every form is what one job writes.
TEST_F(RemoteCliTest, ParallelJobsOverWebAddressesWriteWhatOneJobWrites) {
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "f" + std::to_string(i) + ".avi";
        samples::WriteFile((root.path() / name).string(), SampleAvi());
    }
    Nginx server(root.path());
    for (int i = 0; i < 12; ++i) {
        files.push_back(server.Url("/f" + std::to_string(i) + ".avi"));
        if (i == 5) files.push_back(server.Url("/missing.avi"));
        if (i == 8) files.push_back((root.path() / "f0.avi").string());
    }
    for (const std::vector<std::string>& form :
         {std::vector<std::string>{}, {"--json"}, {"--json-lines"}, {"--details"}}) {
        SCOPED_TRACE(form.empty() ? "text" : form[0]);
        std::vector<std::string> one = form;
        one.insert(one.end(), {"-j", "1"});
        one.insert(one.end(), files.begin(), files.end());
        std::vector<std::string> four = form;
        four.insert(four.end(), {"-j", "4"});
        four.insert(four.end(), files.begin(), files.end());
        const ToolRun serial = RunReport(one);
        const ToolRun parallel = RunReport(four);
        EXPECT_EQ(serial.status, 1);
        EXPECT_NE(serial.err.find("HTTP 404"), std::string::npos) << serial.err;
        EXPECT_EQ(parallel.status, serial.status);
        EXPECT_EQ(parallel.out, serial.out);
        EXPECT_EQ(parallel.err, serial.err);
    }
}

// After a write error a list of web addresses is read no further, as a list of local paths
// is not: the run ends at once, while the rest of a long list is still being written to it.
TEST_F(RemoteCliTest, AWriteErrorEndsAListOfWebAddressesAtOnce) {
    // Each fails at once, with no server, and puts its "==>" line on standard output.
    std::string list;
    while (list.size() < (std::size_t{16} << 20)) list += "http:///a.avi\n";
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        int in[2];
        ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
        const std::string errPath = (root.path() / "err").string();
        const pid_t child = ::fork();
        if (child == 0) {
            const int full = ::open("/dev/full", O_WRONLY);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(full, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            const char* argv[] = {KELVARA_REPORT_PATH, "-j", jobs, "--files-from=-", nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(in[0]);
        // The list's writer learns that nobody reads any more from EPIPE, not from a signal.
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        std::size_t written = 0;
        while (written < list.size()) {
            const ssize_t put = ::write(in[1], list.data() + written, std::min<std::size_t>(list.size() - written, 4096));
            if (put <= 0) break;
            written += static_cast<std::size_t>(put);
        }
        ::close(in[1]);
        std::signal(SIGPIPE, previous);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 74) << status;
        const std::string err = testing::ReadText(errPath);
        EXPECT_NE(err.find("kelvara-report: write error: No space left on device\n"), std::string::npos) << err.substr(0, 500);
        // The run stopped within the first megabyte of the list, far from its end.
        EXPECT_LT(written, std::size_t{1} << 20) << "of " << list.size();
    }
}

TEST_F(RemoteCliTest, TimeoutOptionsTakeSeconds) {
    for (const char* wrong : {"--timeout=0", "--timeout=abc", "--timeout", "--connect-timeout=-1",
                              "--connect-timeout=100000", "--timeout=1s"}) {
        SCOPED_TRACE(wrong);
        const ToolRun run = RunReport({wrong, "a.avi"});
        EXPECT_EQ(run.status, 64);
        EXPECT_NE(run.err.find("Try 'kelvara-report --help'"), std::string::npos) << run.err;
    }
    const ToolRun fine = RunReport({"--timeout=2.5", "--connect-timeout=1", "/nonexistent/a.avi"});
    EXPECT_EQ(fine.status, 1) << fine.err;
}

// libcurl and its TLS stack cost milliseconds at every start: a run over local files must not
// load them, and the first web address must. The module talks to the program in plain C, so it
// works beside the program's own C++ runtime.
TEST_F(RemoteCliTest, OnlyAWebAddressLoadsTheWebModuleAndLibcurl) {
    samples::WriteFile((root.path() / "a.avi").string(), SampleAvi());
    const std::string local = (root.path() / "a.avi").string();
    const ToolRun localRun = RunProgram(KELVARA_REPORT_PATH, {local, local}, {"LD_DEBUG=libs"});
    EXPECT_EQ(localRun.status, 0) << localRun.err;
    const std::string localLibraries = InitialisedLibraries(localRun.err);
    ASSERT_NE(localLibraries.find("libc.so"), std::string::npos) << "no loader log: " << localRun.err;
    EXPECT_EQ(localLibraries.find("kelvara-web"), std::string::npos) << localLibraries;
    EXPECT_EQ(localLibraries.find("libcurl"), std::string::npos) << localLibraries;
#ifdef KELVARA_STATIC_CXX_RUNTIME
    // Nor the shared C++ runtime: the program carries its own, for a quick start.
    EXPECT_EQ(localLibraries.find("libstdc++"), std::string::npos) << localLibraries;
    EXPECT_EQ(localLibraries.find("libgcc_s"), std::string::npos) << localLibraries;
    EXPECT_EQ(localLibraries.find("libm.so"), std::string::npos) << localLibraries;
#endif

    Nginx server(root.path());
    const ToolRun webRun =
        RunProgram(KELVARA_REPORT_PATH, {local, server.Url("/a.avi"), server.Url("/a.avi")}, {"LD_DEBUG=libs"});
    EXPECT_EQ(webRun.status, 0) << webRun.err;
    const std::string webLibraries = InitialisedLibraries(webRun.err);
    EXPECT_NE(webLibraries.find("/kelvara-web.so"), std::string::npos) << webLibraries;
    EXPECT_NE(webLibraries.find("/libcurl.so"), std::string::npos) << webLibraries;
}

// The program finds its web module beside it, as installed; where the module is missing or is
// no library, a web address cannot be opened and says why, and local files still get reports.
TEST_F(RemoteCliTest, WithoutItsWebModuleTheToolStillReportsLocalFiles) {
    samples::WriteFile((root.path() / "a.avi").string(), SampleAvi());
    const std::string local = (root.path() / "a.avi").string();
    Nginx server(root.path());
    const std::string address = server.Url("/a.avi");
    const ToolRun reference = RunReport({local});
    ASSERT_EQ(reference.status, 0) << reference.err;

    const struct {
        const char* name;
        const char* moduleContents;  // null: no module at all
        const char* reasonPart;
    } cases[] = {
        {"missing", nullptr, "No such file or directory"},
        {"not a library", "not an ELF file\n", "kelvara-web.so"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDir install;
        const std::filesystem::path program = install.path() / "bin" / "kelvara-report";
        std::filesystem::create_directories(program.parent_path());
        std::filesystem::copy_file(KELVARA_REPORT_PATH, program);
        if (test.moduleContents != nullptr) {
            const std::filesystem::path module = program.parent_path() / KELVARA_WEB_MODULE_FROM_BINDIR;
            std::filesystem::create_directories(module.parent_path());
            std::ofstream(module) << test.moduleContents;
        }
        const ToolRun run = RunProgram(program.string(), {local, address});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "==> " + local + " <==\n" + reference.out + "\n\n==> " + address + " <==\n");
        const std::string prefix = "kelvara-report: " + address + ": web addresses need the web module: ";
        EXPECT_EQ(run.err.rfind(prefix, 0), 0U) << run.err;
        EXPECT_NE(run.err.find(test.reasonPart), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.ends_with(": Can't open the AVI file!\n")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
}  // namespace kelvara
