#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kelvara::decoders {
class DecoderLookup;
}

namespace kelvara::app {

// One row of the collection window: a stream, or a file without streams (or that failed).
// Values stay typed, so that sorting compares numbers and never inspects again.
struct FolderRow {
    enum class Kind : std::uint8_t { None, Video, Audio };
    enum class Severity : std::uint8_t { None, Finding, Failure };
    enum class Playable : std::uint8_t { NotAsked, Pending, Yes, No };

    std::uint32_t file = 0;  // index of its file in the scan's order
    unsigned stream = 0;     // 1-based; 0 for a file's own row
    Kind kind = Kind::None;
    QString format, compression, company;
    std::int32_t width = 0, height = 0;  // video
    std::optional<double> fps;
    std::uint32_t sampleRate = 0;  // audio
    std::uint16_t channels = 0;    // audio
    std::optional<double> seconds;
    std::optional<std::uint64_t> bitRate;
    Severity severity = Severity::None;
    QString findings;        // short: the findings' codes, or what went wrong
    QString findingsDetail;  // the findings' sentences, or the reason
    Playable playable = Playable::NotAsked;
    std::uint32_t line = 0;  // among its file's rows in the CSV
};

// One file of the scan, in the order kelvara-report -r takes them.
struct FolderFile {
    std::string path;  // as walked, for opening it again
    QString shownPath;
    std::string csvRows;  // exactly what --csv writes for it
};

struct ScanBatch {
    std::vector<FolderFile> files;
    std::vector<FolderRow> rows;
};

// Scans files and folders (recursively, *.avi in any letter case) with the core's ordered
// workers, off the interface thread. Everything reaches the interface thread through queued
// calls to this object, so its signals are emitted there; the worker never touches a widget or
// a model. Once the rows are in, it asks the decoders whether each stream plays here.
class FolderScan : public QObject {
    Q_OBJECT

public:
    // `lookup` must live as long as the process: a scan cancelled while it asks the decoders
    // finishes its question on its own.
    FolderScan(std::vector<std::string> paths, const decoders::DecoderLookup& lookup, QObject* parent = nullptr);
    // Cancels. The interface never waits for a decoder's answer: a worker still asking one is
    // left to finish alone, and whatever it sends after is dropped.
    ~FolderScan() override;

    void Start(unsigned jobs);
    void Cancel();
    bool Cancelled() const;

    // Waits for the workers left to finish alone; before the program ends, so that none asks
    // the decoders while they are unloaded.
    static void WaitForDetached();

signals:
    void Counted(qint64 files);  // the number of files (and unreadable folders) to come
    // For the model to take: the rows are moved out, not copied.
    void RowsArrived(kelvara::app::ScanBatch& batch);
    void FilesDone(qint64 files);
    void Finished(bool cancelled);  // every row is in, or the scan was cancelled
    void PlayableArrived(const std::vector<std::pair<std::size_t, bool>>& answers);
    void PlayableFinished();

private:
    struct Shared;
    static void Run(const std::shared_ptr<Shared>& shared, unsigned jobs);

    std::shared_ptr<Shared> shared_;  // with the worker, which may outlive this object
    std::thread worker_;
};

}  // namespace kelvara::app
