#pragma once

#include <QObject>
#include <QPointer>

#include <optional>
#include <thread>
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
// GStreamer's registry (and GStreamer may first rebuild it), which the window must not wait for.
class PlaybackSection : public QObject {
    Q_OBJECT

public:
    // `sections`: each record's section in the tree, null for a record that has none.
    PlaybackSection(const facts::FileFacts& facts, std::vector<QTreeWidgetItem*> sections, QPushButton* install,
                    QLabel* status, const decoders::DecoderLookup& lookup, QObject* parent = nullptr);
    ~PlaybackSection() override;

    // The answers shown, one per record; empty until the first arrive.
    const std::vector<std::optional<decoders::StreamDecoders>>& answers() const { return answers_; }

signals:
    void Answered();                 // the groups show an answer (again)
    void InstallFinished(int result);

private:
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
    std::thread worker_;
};

inline constexpr char kPlaybackGroup[] = QT_TRANSLATE_NOOP("kelvara::app::PlaybackSection", "Playback on this system");
inline constexpr char kInstallDecoderButton[] = QT_TRANSLATE_NOOP("kelvara::app::PlaybackSection", "&Install Decoder\u2026");

// The lookup the window uses: one per process, loaded at the first question.
const decoders::DecoderLookup& SharedDecoderLookup();

}  // namespace kelvara::app
