#include "app/FolderScan.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <exception>
#include <map>
#include <new>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "decoders/StreamDecoders.h"
#include "inspection/Batch.h"
#include "inspection/CsvReport.h"
#include "inspection/FileJson.h"
#include "inspection/FileOutcome.h"
#include "inspection/FileWalk.h"
#include "inspection/Streams.h"
#include "platform/FileText.h"

namespace kelvara::app {

namespace {

using Clock = std::chrono::steady_clock;

// Rows go to the interface thread at most this often, or sooner once this many wait: a batch
// must be small enough for the interface to take it without a noticeable stall.
constexpr auto kBatchInterval = std::chrono::milliseconds(100);
constexpr std::size_t kBatchRows = 2000;
constexpr int kScanNice = 10;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// What the workers make of one file: its CSV bytes, its rows, and each stream's headers for the
// decoders' later answer.
struct FileWork {
    FolderFile file;
    std::vector<FolderRow> rows;
    std::vector<std::optional<StreamFacts>> headers;  // per row
};

// Where each path given starts the names shown: below a folder, the name within it; a file,
// by its own name. A file manager's list shows no more.
std::vector<std::string> ShownPrefixes(const std::vector<std::string>& paths) {
    std::vector<std::string> prefixes;
    for (const std::string& path : paths) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            prefixes.push_back(path.empty() || path.back() == '/' ? path : path + "/");
        } else {
            const std::size_t slash = path.find_last_of('/');
            prefixes.push_back(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
        }
    }
    return prefixes;
}

std::string ShownName(const std::string& path, const std::vector<std::string>& prefixes) {
    std::size_t longest = 0;
    for (const std::string& prefix : prefixes) {
        if (prefix.size() > longest && prefix.size() < path.size() && path.compare(0, prefix.size(), prefix) == 0) {
            longest = prefix.size();
        }
    }
    return path.substr(longest);
}

FileWork Rows(const inspection::Task& task, const inspection::FileOutcome& outcome,
              const std::vector<std::string>& prefixes) {
    const inspection::Json entry = inspection::FileEntry(task.path.c_str(), outcome);
    static const std::vector<std::size_t> csvColumns = inspection::DefaultCsvColumns(false);
    FileWork work;
    work.file.path = task.path;
    work.file.shownPath = Text(platform::FileTextToUtf8(ShownName(inspection::ShownPath(task.path), prefixes)));
    work.file.csvRows = inspection::CsvRows(entry, outcome, csvColumns);

    QString findings, detail;
    FolderRow::Severity severity = FolderRow::Severity::None;
    if (!outcome.Ok()) {
        severity = FolderRow::Severity::Failure;
        // The outcome's message in the window's language, as its message box would give it;
        // the reason stays as the core words it, as in the CSV.
        const std::string message(outcome.message.empty() ? inspection::Describe(outcome.outcome).message : outcome.message);
        findings = QCoreApplication::translate("Report", message.c_str());
        detail = Text(outcome.reason);
        if (!detail.isEmpty()) findings += QStringLiteral(" \u2014 ") + detail;
    } else if (const auto found = entry.find("findings"); found != entry.end() && found->is_array() && !found->empty()) {
        severity = FolderRow::Severity::Finding;
        QStringList codes, sentences;
        std::vector<int> counts;
        for (const inspection::Json& finding : *found) {
            const QString code = Text(finding.value("code", std::string()));
            const auto at = codes.indexOf(code);
            if (at < 0) {
                codes << code;
                counts.push_back(1);
            } else {
                ++counts[static_cast<std::size_t>(at)];
            }
            sentences << Text(finding.value("message", std::string()));
        }
        // Each code once, with how often it was found.
        for (qsizetype i = 0; i < codes.size(); ++i) {
            if (counts[static_cast<std::size_t>(i)] > 1) codes[i] += QStringLiteral(" \u00d7%1").arg(counts[static_cast<std::size_t>(i)]);
        }
        findings = codes.join(QStringLiteral(", "));
        detail = sentences.join(QLatin1Char('\n'));
    }

    // The rows are the CSV's, one for one: a row per stream, or one for the file.
    const std::vector<inspection::Stream> streams = inspection::StreamsOf(outcome);
    const auto addRow = [&](std::size_t at) -> FolderRow& {
        FolderRow& row = work.rows.emplace_back();
        row.severity = severity;
        row.findings = findings;
        row.findingsDetail = detail;
        row.line = static_cast<std::uint32_t>(at);
        return row;
    };
    if (streams.empty() || !outcome.facts) {
        addRow(0);
        work.headers.emplace_back();
        return work;
    }
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const inspection::Stream& stream = streams[i];
        FolderRow& row = addRow(i);
        row.stream = stream.number;
        row.kind = stream.kind == StreamKind::Video ? FolderRow::Kind::Video : FolderRow::Kind::Audio;
        if (stream.format) row.format = Text(std::string(stream.format->name));
        row.compression = Text(stream.codecName);
        row.company = Text(stream.codecCompany);
        if (stream.kind == StreamKind::Video) {
            row.width = stream.width;
            row.height = stream.height;
            row.fps = stream.framesPerSecond;
        } else {
            row.sampleRate = stream.sampleRate;
            row.channels = stream.channels;
        }
        row.seconds = stream.seconds;
        row.bitRate = stream.bitRate;
        std::optional<StreamFacts> headers;
        if (stream.hasFormat && outcome.facts && stream.number >= 1 && stream.number <= outcome.facts->streams.size()) {
            headers = outcome.facts->streams[stream.number - 1].headers;
            row.playable = FolderRow::Playable::Pending;
        }
        work.headers.push_back(std::move(headers));
    }
    return work;
}

// The decoders' answer depends on the stream's header bytes alone: copies of a few files ask
// once per kind of stream.
std::string AnswerKey(const StreamFacts& headers) {
    std::string key(reinterpret_cast<const char*>(&headers.format), sizeof headers.format);
    key.append(reinterpret_cast<const char*>(headers.streamHeader.data()), headers.streamHeader.size());
    key.append(reinterpret_cast<const char*>(headers.bitmapHeader.data()), headers.bitmapHeader.size());
    key.append(reinterpret_cast<const char*>(headers.waveFormat.data()), headers.waveFormat.size());
    if (headers.waveExtension) {
        key.append(reinterpret_cast<const char*>(headers.waveExtension->data()), headers.waveExtension->size());
    }
    return key;
}

}  // namespace

// What the worker shares with the scan's object: the object's place, null once it is gone.
struct FolderScan::Shared {
    Shared(std::vector<std::string> given, const decoders::DecoderLookup& decoders)
        : paths(std::move(given)), lookup(decoders) {}

    bool Cancelled() const { return cancelled.load(std::memory_order_relaxed); }

    // Runs `call` with the object on the interface thread, unless the object is gone by then.
    template <class Call>
    void Post(Call call) {
        const std::lock_guard lock(mutex);
        if (receiver == nullptr) return;
        QMetaObject::invokeMethod(
            receiver, [scan = receiver, call = std::move(call)]() mutable { call(*scan); }, Qt::QueuedConnection);
    }

    const std::vector<std::string> paths;
    const decoders::DecoderLookup& lookup;
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    FolderScan* receiver = nullptr;
    // Under the detached workers' mutex: in the decoders' questions, which cannot be cut short;
    // left to finish alone.
    bool asking = false;
    bool detached = false;
};

namespace {

// The workers left to finish alone. Never destroyed, so that a late one still finds it.
struct Detached {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
};

Detached& DetachedWorkers() {
    static auto* detached = new Detached;
    return *detached;
}

}  // namespace

FolderScan::FolderScan(std::vector<std::string> paths, const decoders::DecoderLookup& lookup, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>(std::move(paths), lookup)) {
    shared_->receiver = this;
}

FolderScan::~FolderScan() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->receiver = nullptr;
    }
    Cancel();
    if (!worker_.joinable()) return;
    // The scan stops within a file once cancelled; a decoder's question may take seconds (the
    // first one loads GStreamer's registry, which it may rebuild).
    Detached& detached = DetachedWorkers();
    std::unique_lock lock(detached.mutex);
    if (shared_->asking) {
        shared_->detached = true;
        ++detached.running;
        worker_.detach();
        return;
    }
    lock.unlock();
    worker_.join();
}

void FolderScan::Cancel() { shared_->cancelled.store(true, std::memory_order_relaxed); }

bool FolderScan::Cancelled() const { return shared_->Cancelled(); }

void FolderScan::WaitForDetached() {
    Detached& detached = DetachedWorkers();
    std::unique_lock lock(detached.mutex);
    detached.done.wait(lock, [&] { return detached.running == 0; });
}

void FolderScan::Start(unsigned jobs) {
    if (worker_.joinable()) return;
    DetachedWorkers();  // made before any worker can need it
    worker_ = std::thread([shared = shared_, jobs] {
        Run(shared, jobs);
        Detached& detached = DetachedWorkers();
        const std::lock_guard lock(detached.mutex);
        shared->asking = false;
        if (shared->detached) {
            --detached.running;
            detached.done.notify_all();
        }
    });
}

void FolderScan::Run(const std::shared_ptr<Shared>& shared, unsigned jobs) {
    // Below the interface thread, and the workers with it (threads take their maker's nice
    // value): on a busy machine the interface must get the processor as soon as it wakes. The
    // desktop's scheduling groups keep this from slowing the scan against other programs.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kScanNice);
    std::vector<const char*> paths;
    for (const std::string& path : shared->paths) paths.push_back(path.c_str());
    // Counted first (names only, from the folders' listings), so that the bar has an end.
    qint64 total = 0;
    inspection::WalkFiles(
        paths, true, [&](const std::string&) { ++total; return !shared->Cancelled(); },
        [&](const std::string&, int, const std::string&) { ++total; return !shared->Cancelled(); });
    shared->Post([total](FolderScan& scan) { emit scan.Counted(total); });

    ScanBatch pending;
    std::vector<std::pair<std::size_t, StreamFacts>> toAsk;  // by row
    std::size_t rows = 0;
    qint64 done = 0;
    Clock::time_point lastSent = Clock::now();
    const auto send = [&] {
        lastSent = Clock::now();
        if (pending.files.empty()) return;
        shared->Post([batch = std::move(pending), done](FolderScan& scan) mutable {
            emit scan.RowsArrived(batch);
            emit scan.FilesDone(done);
        });
        pending = ScanBatch{};
    };

    inspection::BatchSteps steps;
    steps.produce = [&](inspection::TaskQueue& queue) {
        inspection::WalkFiles(
            paths, true,
            [&](const std::string& path) {
                inspection::Task task;
                task.path = path;
                return !shared->Cancelled() && queue.Push(std::move(task));
            },
            [&](const std::string& path, int error, const std::string& reason) {
                inspection::Task task;
                task.kind = inspection::Task::Kind::UnreadableFolder;
                task.path = path;
                task.systemError = error;
                task.message = reason;
                return !shared->Cancelled() && queue.Push(std::move(task));
            });
    };
    // As kelvara-report's workers do it, so that the rows and the CSV are its own.
    const std::vector<std::string> prefixes = ShownPrefixes(shared->paths);
    steps.work = [&prefixes](const inspection::Task& task, inspection::TaskResult& result) {
        try {
            result.payload = Rows(task, task.kind == inspection::Task::Kind::File
                                            ? inspection::InspectFile(task.path.c_str(), true)
                                            : inspection::UnreadableFolderOutcome(task.systemError, task.message),
                                  prefixes);
        } catch (const std::exception& error) {
            // No memory for this file's rows, most likely: its own failure, in its place.
            result.Clear();
            result.payload = Rows(task, inspection::FileErrorOutcome(
                                            dynamic_cast<const std::bad_alloc*>(&error) != nullptr ? "out of memory" : error.what(),
                                            false),
                                  prefixes);
        }
    };
    steps.take = [&](inspection::TaskResult& result) {
        if (shared->Cancelled()) return false;
        auto* work = std::any_cast<FileWork>(&result.payload);
        if (work == nullptr) return true;  // what escaped the worker; nothing to show
        const auto file = static_cast<std::uint32_t>(done);
        for (std::size_t i = 0; i < work->rows.size(); ++i) {
            work->rows[i].file = file;
            if (work->headers[i]) toAsk.emplace_back(rows + i, *work->headers[i]);
        }
        rows += work->rows.size();
        ++done;
        pending.files.push_back(std::move(work->file));
        std::move(work->rows.begin(), work->rows.end(), std::back_inserter(pending.rows));
        if (pending.rows.size() >= kBatchRows || Clock::now() - lastSent >= kBatchInterval) send();
        return true;
    };
    steps.idle = [&] {
        if (Clock::now() - lastSent >= kBatchInterval) send();
    };
    inspection::RunInOrder(std::max(jobs, 1u), steps);
    send();
    const bool cancelled = shared->Cancelled();
    shared->Post([cancelled](FolderScan& scan) { emit scan.Finished(cancelled); });
    if (cancelled) return;

    // Whether each stream plays here: the first question loads the decoders, so this comes
    // after the rows, never before them.
    {
        const std::lock_guard lock(DetachedWorkers().mutex);
        shared->asking = true;
    }
    std::map<std::string, bool> answered;
    std::vector<std::pair<std::size_t, bool>> answers;
    lastSent = Clock::now();
    const auto sendAnswers = [&] {
        lastSent = Clock::now();
        if (answers.empty()) return;
        shared->Post([batch = std::move(answers)](FolderScan& scan) { emit scan.PlayableArrived(batch); });
        answers.clear();
    };
    for (const auto& [row, headers] : toAsk) {
        if (shared->Cancelled()) return;
        const std::string key = AnswerKey(headers);
        auto found = answered.find(key);
        if (found == answered.end()) {
            const std::optional<decoders::StreamDecoders> answer = shared->lookup.Ask(headers);
            found = answered.emplace(key, answer && answer->playable).first;
        }
        answers.emplace_back(row, found->second);
        if (answers.size() >= 4 * kBatchRows || Clock::now() - lastSent >= kBatchInterval) sendAnswers();
    }
    sendAnswers();
    shared->Post([](FolderScan& scan) { emit scan.PlayableFinished(); });
}

}  // namespace kelvara::app
