// Whole inspections: open, header walk, report into an in-memory document, close.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "inspection/FileOutcome.h"
#include "facts/Findings.h"
#include "report/OpenAviFile.h"
#include "report/RichTextDocument.h"
#include "samples/AviBuilder.h"

namespace {

using namespace kelvara;

// Counts the messages the inspection would have put before the user; after the timed loop, any
// count above zero turns the run into an error instead of a timing.
class NullSink : public MessageSink {
public:
    void ShowMessage(std::string_view, std::string_view, MessageIcon) override { ++messages; }
    int messages = 0;
};

// Records how many bytes the reader had delivered once the streams were read; each inspection
// overwrites it, so the counter reports the last one.
class BytesObserver : public InspectionObserver {
public:
    void OnStreamsRead(const AviHeaderReader& reader, std::int32_t, const StreamInfo*, const StreamInfo*) override {
        bytesRead = reader.BytesDelivered();
    }
    std::uint64_t bytesRead = 0;
};

// A header-only file with `streams` streams (0: the usual video + audio pair) in the
// temporary folder, removed at exit.
std::string MakeFile(int streams) {
    samples::FileLayout layout;
    if (streams == 0) {
        layout.streams = {samples::VideoStream("XVID", 30000, 1001, 5395), samples::AudioStream(0x55, 2, 44100)};
    } else {
        for (int i = 0; i < streams; ++i) {
            layout.streams.push_back(i % 2 == 0 ? samples::VideoStream("DIV3", 25, 1, 90000)
                                              : samples::AudioStream(0x0001, 2, 48000));
        }
    }
    // TMPDIR is used only when it is set and not empty. The process id keeps parallel runs apart,
    // and the stream count gives each size its own name.
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/kelvara-bench-" +
                       std::to_string(::getpid()) + "-" + std::to_string(streams) + ".avi";
    samples::WriteFile(path, samples::BuildAvi(layout));
    return path;
}

void Inspect(benchmark::State& state, int streams) {
    // The sample is built before the timed loop, so only opening, walking and reporting are
    // measured; the file is unlinked once the loop ends.
    const std::string path = MakeFile(streams);
    NullSink sink;
    BytesObserver observer;
    std::size_t reportBytes = 0;
    for (auto _ : state) {
        // A new document each iteration, so every timed report starts from an empty one.
        RichTextDocument document;
        OpenAviFile(path.c_str(), document, sink, kApplicationName, &observer);
        reportBytes = document.PlainText().size();
        benchmark::DoNotOptimize(reportBytes);
    }
    ::unlink(path.c_str());
    if (sink.messages != 0) {
        state.SkipWithError("the sample was not inspected");
    }
    state.counters["bytes_read"] = static_cast<double>(observer.bytesRead);
    state.counters["report_bytes"] = static_cast<double>(reportBytes);
    state.SetItemsProcessed(state.iterations());
}

void BM_InspectSmallFile(benchmark::State& state) { Inspect(state, 0); }
// Arg gives the stream count, 100 or 1000, alternating video and audio from the first.
void BM_InspectManyStreams(benchmark::State& state) { Inspect(state, static_cast<int>(state.range(0))); }

// The command-line tool's inspection of the small file, with and without the header facts
// and findings that --json adds.
void InspectForTool(benchmark::State& state, bool withFacts) {
    const std::string path = MakeFile(0);
    std::size_t findings = 0;
    for (auto _ : state) {
        const inspection::FileOutcome outcome = inspection::InspectFile(path.c_str(), withFacts);
        // Findings are counted only when facts were asked for and came back; the sum keeps their
        // computation from being optimized away.
        if (withFacts && outcome.facts) findings += facts::FindingsOf(*outcome.facts).size();
        benchmark::DoNotOptimize(outcome.report.PlainText().size());
    }
    ::unlink(path.c_str());
    benchmark::DoNotOptimize(findings);
}

void BM_ToolInspection(benchmark::State& state) { InspectForTool(state, false); }
void BM_ToolInspectionWithFacts(benchmark::State& state) { InspectForTool(state, true); }

BENCHMARK(BM_InspectSmallFile);
BENCHMARK(BM_ToolInspection);
BENCHMARK(BM_ToolInspectionWithFacts);
BENCHMARK(BM_InspectManyStreams)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
