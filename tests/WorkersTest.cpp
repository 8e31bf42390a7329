// The run of kelvara-report in this process, with a stand-in for the inspection of chosen
// paths: one that throws, one that is slow. Its output goes into pipes that the test reads.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/CommandLine.h"
#include "inspection/FileOutcome.h"
#include "cli/ReportRun.h"
#include "samples/AviBuilder.h"
#include "tests/TempFile.h"

namespace kelvara::cli {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using testing::TempFile;
using inspection::InspectFile;
constexpr int kStatusOk = 0, kStatusCantOpen = 1, kStatusFileError = 4;  // the exit statuses the runs end with

// One run of ReportFiles on a thread of its own.
class InProcessRun {
public:
    InProcessRun(std::vector<std::string> args, InspectFunction inspect)
        : args_(std::move(args)), inspect_(std::move(inspect)) {
        EXPECT_EQ(::pipe2(out_, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err_, O_CLOEXEC), 0);
        thread_ = std::thread([this] {
            std::vector<const char*> argv{"kelvara-report"};
            for (const std::string& arg : args_) argv.push_back(arg.c_str());
            const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
            status_ = ReportFiles(line, inspect_, out_[1], err_[1]);
            ::close(out_[1]);
            ::close(err_[1]);
        });
        runThread_ = thread_.get_id();
    }
    InProcessRun(const InProcessRun&) = delete;
    InProcessRun& operator=(const InProcessRun&) = delete;
    ~InProcessRun() {
        if (thread_.joinable()) thread_.join();
        ::close(out_[0]);
        ::close(err_[0]);
    }

    std::thread::id RunThread() const { return runThread_; }

    // Reads until standard output holds `lines` lines or `until` has passed; whether it does.
    bool WaitForLines(std::size_t lines, Clock::time_point until) {
        while (Lines() < lines && Clock::now() < until) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (!ReadSome(static_cast<int>(left.count()) + 1)) break;
        }
        return Lines() >= lines;
    }

    // Waits for the run to end and reads the rest; the exit status.
    int Finish() {
        while (ReadSome(-1)) {
        }
        thread_.join();
        return status_;
    }

    std::string out;
    std::string err;

private:
    std::size_t Lines() const { return static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')); }

    // False once both pipes are at their end.
    bool ReadSome(int timeoutMs) {
        pollfd polls[2] = {{open_[0] ? out_[0] : -1, POLLIN, 0}, {open_[1] ? err_[0] : -1, POLLIN, 0}};
        if (!open_[0] && !open_[1]) return false;
        if (::poll(polls, 2, timeoutMs) <= 0) return true;
        std::string* sinks[2] = {&out, &err};
        for (int i = 0; i < 2; ++i) {
            if (polls[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(polls[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                open_[i] = false;
            }
        }
        return true;
    }

    std::vector<std::string> args_;
    InspectFunction inspect_;
    int out_[2] = {-1, -1};
    int err_[2] = {-1, -1};
    bool open_[2] = {true, true};
    int status_ = -1;
    std::thread thread_;
    std::thread::id runThread_;
};

std::vector<Json> JsonLines(const std::string& text) {
    std::vector<Json> entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) entries.push_back(Json::parse(line));
    return entries;
}

// A task that throws (in practice: no memory while the report is made) is that file's
// failure, in its place and in every form, never a hole in the output.
TEST(WorkersTest, ATaskThatThrowsGivesAFileErrorForItsPath) {
    TempFile good(samples::TwoStreamExampleAvi());
    const std::string throwing = "/kelvara-test/throws.avi";
    const InspectFunction inspect = [&](const char* path, bool withFacts) {
        if (path == throwing) throw std::bad_alloc();
        return InspectFile(path, withFacts);
    };
    const std::string failure = "kelvara-report: " + throwing + ": out of memory\n";
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        const std::vector<std::string> files = {good.path(), throwing, good.path()};
        {
            InProcessRun run({"--json", "-j", jobs, files[0], files[1], files[2]}, inspect);
            EXPECT_EQ(run.Finish(), kStatusFileError);
            EXPECT_EQ(run.err, failure);
            const Json array = Json::parse(run.out);
            ASSERT_EQ(array.size(), 3u) << run.out;
            for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(array[i]["path"], files[i]);
            EXPECT_EQ(array[1]["status"], kStatusFileError);
            EXPECT_EQ(array[1]["code"], "read-error");
            EXPECT_EQ(array[1]["reason"], "out of memory");
            EXPECT_EQ(array[2]["status"], kStatusOk);
        }
        {
            InProcessRun run({"--json-lines", "-j", jobs, files[0], files[1], files[2]}, inspect);
            EXPECT_EQ(run.Finish(), kStatusFileError);
            const std::vector<Json> entries = JsonLines(run.out);
            ASSERT_EQ(entries.size(), 3u) << run.out;
            EXPECT_EQ(entries[1]["path"], throwing);
            EXPECT_EQ(entries[1]["status"], kStatusFileError);
        }
        {
            InProcessRun run({"-j", jobs, files[0], files[1], files[2]}, inspect);
            EXPECT_EQ(run.Finish(), kStatusFileError);
            EXPECT_EQ(run.err, failure);
            EXPECT_NE(run.out.find("\n\n==> " + throwing + " <==\n\n==> "), std::string::npos) << run.out;
        }
    }
}

// While one file is slow, the reports finished before it come out. With several jobs the
// thread that writes them inspects nothing itself; with one, what is done goes out before a
// file at a web address, the kind that waits (here a stand-in that waits to be released).
TEST(WorkersTest, ASlowFileDoesNotHoldBackFinishedReports) {
    TempFile good(samples::TwoStreamExampleAvi());
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::set<std::thread::id> inspectors;
    const InspectFunction inspect = [&](const char* path, bool withFacts) {
        std::unique_lock lock(mutex);
        inspectors.insert(std::this_thread::get_id());
        if (std::string(path).rfind("http://slow.invalid/", 0) == 0) {
            released.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
        }
        lock.unlock();
        return InspectFile(path, withFacts);
    };
    for (const char* jobs : {"1", "2", "4"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        open = false;
        inspectors.clear();
        // More slow files than there are workers: every worker ends up waiting on one.
        std::vector<std::string> args = {"--json-lines", "-j", jobs, good.path(), good.path()};
        for (int i = 0; i < 6; ++i) args.push_back("http://slow.invalid/" + std::to_string(i) + ".avi");
        args.push_back(good.path());
        InProcessRun run(args, inspect);
        const bool shown = run.WaitForLines(2, Clock::now() + std::chrono::seconds(5));
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        released.notify_all();
        EXPECT_TRUE(shown) << "the reports before the slow files came out only after them";
        EXPECT_EQ(run.Finish(), kStatusCantOpen);
        EXPECT_EQ(JsonLines(run.out).size(), 9u);
        if (std::string(jobs) != "1") {
            EXPECT_EQ(inspectors.count(run.RunThread()), 0u) << "the thread that writes inspected a file";
        }
    }
}

}  // namespace
}  // namespace kelvara::cli
