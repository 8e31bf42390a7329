// The collection window over many files: the time to fill its table against kelvara-report
// -j 2 --csv -r over the same folder, and the event loop's longest stall meanwhile (a timer
// that records the gap between its ticks). Both in one run, each several times in turn.
// Usage: kelvara_folder_bench KELVARA_REPORT [FILES [ROUNDS]]   (Qt off screen or on a display)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "app/FolderModel.h"
#include "app/FolderScan.h"
#include "app/FolderWindow.h"
#include "samples/AviBuilder.h"

extern char** environ;

namespace {

using namespace kelvara;

// A few real-looking files: a camera clip, a four-stream file, an OpenDML file, and one that is
// no AVI file, copied into folders of a thousand each.
std::string MakeFolder(long files) {
    char pattern[] = "/tmp/kelvara-folder-bench-XXXXXX";
    const char* root = ::mkdtemp(pattern);
    if (root == nullptr) std::exit(1);
    std::vector<std::vector<std::uint8_t>> kinds;
    kinds.push_back(samples::TwoStreamExampleAvi());
    {
        samples::FileLayout layout;
        for (int i = 0; i < 4; ++i) {
            layout.streams.push_back(i % 2 == 0 ? samples::VideoStream("DIV3", 25, 1, 90000)
                                                : samples::AudioStream(0x0001, 2, 48000));
        }
        kinds.push_back(samples::BuildAvi(layout));
    }
    {
        samples::FileLayout layout;
        layout.streams = {samples::VideoStream("H264", 25, 1, 1000), samples::AudioStream(0x00FF, 2, 48000)};
        for (auto& stream : layout.streams) stream.superIndexEntries = 3;
        layout.odmlTotalFrames = 1000;
        layout.avixPayloads.assign(2, 64);
        kinds.push_back(samples::BuildAvi(layout));
    }
    kinds.push_back({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    for (long i = 0; i < files; ++i) {
        const std::string folder = std::string(root) + "/part" + std::to_string(i / 1000);
        std::filesystem::create_directories(folder);
        char name[32];
        std::snprintf(name, sizeof name, "/clip%05ld.avi", i);
        samples::WriteFile(folder + name, kinds[static_cast<std::size_t>(i) % kinds.size()]);
    }
    return root;
}

double ReportSeconds(const std::string& report, const std::string& folder) {
    const char* argv[] = {report.c_str(), "-j", "2", "--csv", "-r", folder.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, report.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0) std::exit(1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct WindowRun {
    double fillSeconds;
    double longestStallMs;
    double p99StallMs;  // the gap that 99 % of the ticks stay under
    int rows;
    double answersSeconds = 0;  // after the fill, until every "playable" is in
    double answersStallMs = 0;
};

// Records the gap between the ticks of a 1 ms timer while the event loop runs.
class StallMeter {
public:
    StallMeter() {
        ticks_.setInterval(std::getenv("BENCH_TICK") ? std::atoi(std::getenv("BENCH_TICK")) : 1);
        QObject::connect(&ticks_, &QTimer::timeout, [this] {
            gaps_.push_back(sinceTick_.nsecsElapsed());
            sinceTick_.restart();
        });
    }
    void Start() {
        gaps_.clear();
        sinceTick_.start();
        ticks_.start();
    }
    void Stop() { ticks_.stop(); }
    double LongestMs() const { return gaps_.empty() ? 0 : static_cast<double>(*std::max_element(gaps_.begin(), gaps_.end())) / 1e6; }
    double P99Ms() const {
        if (gaps_.empty()) return 0;
        std::vector<qint64> sorted = gaps_;
        std::sort(sorted.begin(), sorted.end());
        return static_cast<double>(sorted[sorted.size() * 99 / 100]) / 1e6;
    }

private:
    QTimer ticks_;
    QElapsedTimer sinceTick_;
    std::vector<qint64> gaps_;
};

// The same timer with nothing to do: what the machine itself holds the loop back.
WindowRun Quiet(double seconds) {
    StallMeter meter;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    meter.Start();
    loop.exec();
    meter.Stop();
    return {seconds, meter.LongestMs(), meter.P99Ms(), 0};
}

WindowRun FillWindow(const std::string& folder) {
    app::FolderWindow window(nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    StallMeter meter;
    QEventLoop loop;
    QObject::connect(&window, &app::FolderWindow::ScanFinished, &loop, &QEventLoop::quit);
    // The answers may all be in before the first loop has ended.
    bool answered = false;
    QObject::connect(&window, &app::FolderWindow::PlayableFinished, [&answered] { answered = true; });
    clock.start();
    meter.Start();
    window.Open({folder});
    loop.exec();
    const double fill = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    meter.Stop();
    WindowRun run{fill, meter.LongestMs(), meter.P99Ms(), window.model()->rowCount()};
    // Then the decoders' answers, with the loop measured again.
    QEventLoop answers;
    QObject::connect(&window, &app::FolderWindow::PlayableFinished, &answers, &QEventLoop::quit);
    clock.restart();
    meter.Start();
    if (!answered) answers.exec();
    meter.Stop();
    run.answersSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    run.answersStallMs = meter.LongestMs();
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: kelvara_folder_bench KELVARA_REPORT [FILES [ROUNDS]]\n", stderr);
        return 64;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round as it ends, even into a pipe
    const std::string report = argv[1];
    const long files = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 10000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    QApplication application(argc, argv);
    const std::string folder = MakeFolder(files);
    // Once each first, so that both read the files from the page cache.
    ReportSeconds(report, folder);
    const WindowRun first = FillWindow(folder);
    std::printf("first window (loads the decoders): filled in %.3f s, longest stall %.1f ms; the decoders' answers in %.3f s, longest stall %.1f ms\n",
                first.fillSeconds, first.longestStallMs, first.answersSeconds, first.answersStallMs);
    const WindowRun quiet = Quiet(3.0);
    std::printf("an idle event loop for 3 s (the machine's own share): longest gap %.1f ms, 99th percentile %.1f ms\n",
                quiet.longestStallMs, quiet.p99StallMs);
    std::vector<double> reportTimes, fillTimes, stalls;
    int rows = 0;
    for (int round = 0; round < rounds; ++round) {
        reportTimes.push_back(ReportSeconds(report, folder));
        const WindowRun run = FillWindow(folder);
        fillTimes.push_back(run.fillSeconds);
        stalls.push_back(run.longestStallMs);
        rows = run.rows;
        std::printf("round %d: kelvara-report -j 2 --csv -r %.3f s; window filled %d rows in %.3f s (%.2fx), longest stall %.1f ms, 99th percentile %.1f ms; then the decoders' answers in %.3f s, longest stall %.1f ms\n",
                    round + 1, reportTimes.back(), rows, run.fillSeconds, run.fillSeconds / reportTimes.back(),
                    run.longestStallMs, run.p99StallMs, run.answersSeconds, run.answersStallMs);
    }
    std::printf("median over %d rounds, %ld files: kelvara-report %.3f s, window %.3f s, ratio %.2f; longest stall %.1f ms (worst %.1f ms)\n",
                rounds, files, Median(reportTimes), Median(fillTimes), Median(fillTimes) / Median(reportTimes),
                Median(stalls), *std::max_element(stalls.begin(), stalls.end()));
    app::FolderScan::WaitForDetached();
    std::filesystem::remove_all(folder);
    return 0;
}
