// Writing one report of many streams: into the in-memory document and into the dialog's
// rich-text view, which must keep up with it.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform-qt/RichEditCtrl.h"
#include "report/ReportFormats.h"
#include "report/ReportWriter.h"
#include "report/RichTextDocument.h"

namespace {

using namespace kelvara;

// Even indexes become video and odd ones audio, each with the same fixed texts, so the report
// grows by the same amount per stream of a kind.
std::vector<StreamInfo> Streams(int count) {
    std::vector<StreamInfo> streams(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        StreamInfo& stream = streams[static_cast<std::size_t>(i)];
        stream.kind = i % 2 == 0 ? StreamKind::Video : StreamKind::Audio;
        stream.widthOrSampleRate = i % 2 == 0 ? 640 : 48000;
        stream.heightOrChannels = i % 2 == 0 ? 480 : 2;
        stream.frameRate = 25.0;
        std::strcpy(stream.durationText, "1:00:00");
        std::strcpy(stream.codecName, i % 2 == 0 ? "DivX ;-) MPEG-4 Low-Motion" : "Microsoft PCM Format");
        std::strcpy(stream.codecCompany, i % 2 == 0 ? "DivX, Inc." : "Microsoft Corporation");
    }
    return streams;
}

// The general section reads the first stream through front(), so streams must not be empty; each
// stream then gets a section chosen by its kind and numbered by its index.
void WriteReport(ReportSurface& surface, const std::vector<StreamInfo>& streams) {
    ReportFormats formats = BuildReportFormats();
    ReportWriter writer(surface);
    writer.WriteGeneralSection(static_cast<std::int32_t>(streams.size()), &streams.front(), formats);
    for (std::size_t j = 0; j < streams.size(); ++j) {
        if (streams[j].kind == StreamKind::Video) {
            writer.WriteVideoSection(static_cast<std::int32_t>(j), streams[j], formats);
        } else {
            writer.WriteAudioSection(static_cast<std::int32_t>(j), streams[j], formats);
        }
    }
}

void BM_ReportIntoDocument(benchmark::State& state) {
    const auto streams = Streams(static_cast<int>(state.range(0)));
    // One document serves all iterations, as one view does in the benchmark below.
    RichTextDocument document;
    for (auto _ : state) {
        WriteReport(document, streams);
        benchmark::DoNotOptimize(document.PlainText().size());
    }
}

// The view as the dialog shows it, laid out and painted after each report, as the event loop
// would do before the user sees it.
void BM_ReportIntoView(benchmark::State& state) {
    const auto streams = Streams(static_cast<int>(state.range(0)));
    platform::qt::RichEditCtrl view(0x50B108C4);
    // A fixed size and show() give the view a real layout, so painting is measured.
    view.resize(646, 396);
    view.show();
    for (auto _ : state) {
        WriteReport(view, streams);
        // Runs the queued layout and paint events; grab() then renders the widget into a pixmap,
        // so the time includes drawing the report.
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.grab().size());
    }
}

BENCHMARK(BM_ReportIntoDocument)->Arg(2)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportIntoView)->Arg(2)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the benchmark run without a display; a platform already chosen
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // QApplication is built first because it removes the Qt options it recognizes from argc and
    // argv, leaving the rest for the benchmark library.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
