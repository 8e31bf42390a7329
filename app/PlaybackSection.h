#pragma once

#include <QObject>
#include <QString>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

#include "decoders/StreamDecoders.h"
#include "facts/FileFacts.h"

class QLabel;
class QPushButton;
class QTreeWidgetItem;

namespace kelvara::app {

// Header Details' "Playback on this system": under each stream's section, the decoders this
// system has for it, or what is missing and which package brings it; and the "Install
// Decoder..." button, which hands every missing decoder of the file to the desktop's codec
// installer. The answer is worked out on a thread of its own, since the first one loads
// GStreamer's registry (and GStreamer may first rebuild it), which the window must not wait for:
// not to show, nor to close. A window closed first leaves the thread to finish alone, and its
// answer is dropped. Each group's value is the answer in one line; the details sit below it.
class PlaybackSection : public QObject {
    Q_OBJECT

public:
    // `sections`: each record's section in the tree, null for a record that has none. `lookup`
    // must outlive every thread it is asked from: the process's own does.
    PlaybackSection(const facts::FileFacts& facts, std::vector<QTreeWidgetItem*> sections, QPushButton* install,
                    QLabel* status, const decoders::DecoderLookup& lookup, QObject* parent = nullptr);
    ~PlaybackSection() override;

    // The answers shown, one per record; empty until the first arrive.
    const std::vector<std::optional<decoders::StreamDecoders>>& answers() const { return answers_; }

signals:
    void Answered();                 // the groups show an answer (again)
    void InstallFinished(int result);

private:
    struct Worker;
    void Work(bool updateRegistry);
    void Show(std::vector<std::optional<decoders::StreamDecoders>> answers);
    void OnInstall();
    void OnInstalled(int result);
    // The installer details of every stream whose decoder is missing; the button's reason to be.
    std::vector<std::string> InstallerDetails() const;

    std::vector<StreamFacts> streams_;
    std::vector<QTreeWidgetItem*> groups_;  // per record; null where there is none
    QPointer<QPushButton> install_;
    QPointer<QLabel> status_;
    const decoders::DecoderLookup& lookup_;
    std::vector<std::optional<decoders::StreamDecoders>> answers_;
    // Shared with the threads still working, which answer only while it names this section.
    std::shared_ptr<Worker> worker_;
    unsigned generation_ = 0;  // of the latest question
};

inline constexpr char kPlaybackGroup[] = QT_TRANSLATE_NOOP("kelvara::app::PlaybackSection", "Playback on this system");
inline constexpr char kInstallDecoderButton[] = QT_TRANSLATE_NOOP("kelvara::app::PlaybackSection", "&Install Decoder\u2026");

// The lookup the window uses: one per process, loaded at the first question.
const decoders::DecoderLookup& SharedDecoderLookup();

// The answer's first line: "Plays here with GStreamer (avdec_mpeg4) and FFmpeg (mpeg4)", or
// "Needs a decoder: install gstreamer1.0-libav", or why it cannot be told.
QString PlaybackAnswer(const decoders::StreamDecoders& answer);

}  // namespace kelvara::app
