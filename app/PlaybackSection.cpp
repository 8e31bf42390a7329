/*
 * Shows, under each stream of a details tree, which decoders on this system can play it, and can
 * start installing missing ones. The constructor adds a group row to each stream section that has
 * a format, then asks a DecoderLookup on a detached thread. That thread posts its answers, queued,
 * back to the GUI thread, where Show fills the groups and enables the install button. The section
 * and every thread share a mutex-guarded Worker that tells a thread whether the section still
 * exists. A generation counter drops answers to any question but the latest. A successful install
 * asks again with a registry update.
 */
#include "app/PlaybackSection.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <mutex>
#include <thread>
#include <utility>

namespace kelvara::app {

namespace {

using decoders::Family;
using decoders::StreamDecoders;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The codec installer's answer in the user's language.
QString InstallResult(int result) {
    // The English result text is the translation key in context "Decoders"; without a translation
    // it shows as it is.
    return QCoreApplication::translate("Decoders", decoders::InstallResultText(result).c_str());
}

// Only enabled and selectable, so a row can be picked and copied but not edited, checked or
// dragged.
QTreeWidgetItem* Row(QTreeWidgetItem* parent, const QString& name, const QString& value = {}) {
    auto* item = new QTreeWidgetItem(parent, QStringList{name, value});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QString Names(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names) list << Text(name);
    return list.join(QStringLiteral(", "));
}

void Fill(QTreeWidgetItem* group, const StreamDecoders& answer) {
    // The old rows are deleted first, so a second answer after an install replaces the first
    // rather than adding to it.
    qDeleteAll(group->takeChildren());
    group->setText(1, PlaybackAnswer(answer));
    // An uncompressed stream gets only its summary on the group row, with no per-family rows.
    if (!answer.needed) return;
    const decoders::GStreamerAnswer& gstreamer = answer.gstreamer;
    switch (gstreamer.state) {
        case Family::Unavailable: Row(group, QStringLiteral("GStreamer"), PlaybackSection::tr("unavailable: ") + Text(gstreamer.reason)); break;
        case Family::Unknown: Row(group, QStringLiteral("GStreamer"), PlaybackSection::tr("does not know the format")); break;
        case Family::Known:
            Row(group, PlaybackSection::tr("GStreamer caps"), Text(gstreamer.caps));
            for (const decoders::GStreamerElement& element : gstreamer.elements) {
                Row(group, PlaybackSection::tr("GStreamer decoder"),
                    PlaybackSection::tr("%1: %2 (plugin %3, rank %4)")
                        .arg(Text(element.name), Text(element.longName), Text(element.plugin))
                        .arg(element.rank));
            }
            // GStreamer knows the caps but has no element for them: it shows what is needed, then
            // the packages or why none could be named.
            if (gstreamer.elements.empty()) {
                Row(group, PlaybackSection::tr("GStreamer decoder"),
                    PlaybackSection::tr("none installed; needs ") +
                        Text(gstreamer.description.value_or(gstreamer.caps)));
                if (!gstreamer.packages.empty()) {
                    Row(group, PlaybackSection::tr("packages"), Names(gstreamer.packages));
                } else {
                    Row(group, PlaybackSection::tr("packages"),
                        gstreamer.packagesProblem ? Text(*gstreamer.packagesProblem)
                                                  : PlaybackSection::tr("none that Debian's package lists name"));
                }
            }
            break;
    }
    const decoders::FfmpegAnswer& ffmpeg = answer.ffmpeg;
    switch (ffmpeg.state) {
        case Family::Unavailable: Row(group, QStringLiteral("FFmpeg"), PlaybackSection::tr("unavailable: ") + Text(ffmpeg.reason)); break;
        case Family::Unknown: Row(group, QStringLiteral("FFmpeg"), PlaybackSection::tr("does not know the format")); break;
        case Family::Known:
            Row(group, QStringLiteral("FFmpeg"),
                ffmpeg.decoder ? PlaybackSection::tr("%1 (codec %2)").arg(Text(*ffmpeg.decoder), Text(ffmpeg.codec))
                               : PlaybackSection::tr("no decoder for codec %1").arg(Text(ffmpeg.codec)));
            break;
    }
}

}  // namespace

// The cases are tried in order: uncompressed, then whichever players were found, then both
// unavailable, then suggested packages, then both unknown. For example, GStreamer elements
// {avdec_h264} with FFmpeg decoder h264 gives "Plays here with GStreamer (avdec_h264) and FFmpeg
// (h264)". GStreamer counts as a player when it lists any element; FFmpeg counts only when it is
// Known and names a decoder.
QString PlaybackAnswer(const StreamDecoders& answer) {
    const decoders::GStreamerAnswer& gstreamer = answer.gstreamer;
    const decoders::FfmpegAnswer& ffmpeg = answer.ffmpeg;
    if (!answer.needed) return PlaybackSection::tr("Plays here without a decoder (uncompressed)");
    QStringList players;
    if (!gstreamer.elements.empty()) players << PlaybackSection::tr("GStreamer (%1)").arg(Text(gstreamer.elements.front().name));
    if (ffmpeg.state == Family::Known && ffmpeg.decoder) players << PlaybackSection::tr("FFmpeg (%1)").arg(Text(*ffmpeg.decoder));
    if (players.size() == 2) return PlaybackSection::tr("Plays here with %1 and %2").arg(players[0], players[1]);
    if (players.size() == 1) return PlaybackSection::tr("Plays here with %1").arg(players[0]);
    // Reached only when neither family can play the stream; a reason shared by both families is
    // given once.
    if (gstreamer.state == Family::Unavailable && ffmpeg.state == Family::Unavailable) {
        return PlaybackSection::tr("Cannot tell: %1")
            .arg(gstreamer.reason == ffmpeg.reason ? Text(gstreamer.reason)
                                                   : PlaybackSection::tr("GStreamer: %1; FFmpeg: %2")
                                                         .arg(Text(gstreamer.reason), Text(ffmpeg.reason)));
    }
    // What the system suggests comes first: GStreamer names the packages that would decode it.
    if (gstreamer.state == Family::Known && !gstreamer.packages.empty()) {
        QStringList packages;
        for (const std::string& package : gstreamer.packages) packages << Text(package);
        // Packages {a, b} read "install a or b".
        return PlaybackSection::tr("Needs a decoder: install %1").arg(packages.join(PlaybackSection::tr(" or ")));
    }
    if (gstreamer.state == Family::Unknown && ffmpeg.state == Family::Unknown) {
        return PlaybackSection::tr("Needs a decoder: neither GStreamer nor FFmpeg knows the format");
    }
    // The rest: for instance, one family is unknown and the other is known without a decoder, or
    // one is unavailable.
    return PlaybackSection::tr("Needs a decoder: none is installed, and no Debian package is known to have one");
}

const decoders::DecoderLookup& SharedDecoderLookup() {
    // Never destroyed: a thread left working by a closed window may still ask it at exit.
    static const decoders::DecoderLookup* const lookup = new decoders::DecoderLookup();
    return *lookup;
}

// Held by shared_ptr in the section and in each thread, so it lives until the last of them is
// gone. The mutex guards owner.
struct PlaybackSection::Worker {
    std::mutex mutex;
    PlaybackSection* owner = nullptr;  // null once the section is gone
};

PlaybackSection::PlaybackSection(const facts::FileFacts& facts, std::vector<QTreeWidgetItem*> sections,
                                 QPushButton* install, QLabel* status, const decoders::DecoderLookup& lookup,
                                 QObject* parent)
    : QObject(parent), install_(install), status_(status), lookup_(lookup), worker_(std::make_shared<Worker>()) {
    worker_->owner = this;
    for (const facts::FileStream& stream : facts.streams) streams_.push_back(stream.headers);
    for (std::size_t j = 0; j < sections.size(); ++j) {
        QTreeWidgetItem* group = nullptr;
        // A group is made only where the section's index has a stream with a format. groups_ keeps
        // one entry per section, null elsewhere, so its indexes match streams_.
        if (sections[j] != nullptr && j < streams_.size() && streams_[j].format != StreamFacts::Format::None) {
            group = Row(sections[j], tr(kPlaybackGroup), tr("looking\u2026"));
        }
        groups_.push_back(group);
    }
    // Stays disabled until an answer names something to install.
    install_->setEnabled(false);
    connect(install_, &QPushButton::clicked, this, &PlaybackSection::OnInstall);
    Work(false);
}

PlaybackSection::~PlaybackSection() {
    // Not joined: a thread still loading GStreamer's registry finishes on its own. Under the
    // lock no thread is posting an answer; one posted already is dropped with this object.
    const std::lock_guard lock(worker_->mutex);
    worker_->owner = nullptr;
}

// Off the GUI thread: the first question loads the module and GStreamer's registry.
void PlaybackSection::Work(bool updateRegistry) {
    // Bumped on the GUI thread for every question; the thread carries its copy back with the
    // answers.
    const unsigned generation = ++generation_;
    std::vector<std::optional<StreamFacts>> asked;
    for (std::size_t j = 0; j < streams_.size(); ++j) {
        // A stream without a group is still given a slot, as nullopt, so each answer's index
        // matches its stream.
        asked.push_back(j < groups_.size() && groups_[j] != nullptr ? std::optional(streams_[j]) : std::nullopt);
    }
    // The thread gets copies of the questions and the shared Worker; of the section it touches
    // only owner, and only under the lock.
    std::thread([worker = worker_, lookup = &lookup_, asked = std::move(asked), updateRegistry, generation] {
        if (updateRegistry) lookup->UpdateRegistry();
        std::vector<std::optional<StreamDecoders>> answers;
        for (const std::optional<StreamFacts>& stream : asked) {
            answers.push_back(stream ? lookup->Ask(*stream) : std::nullopt);
        }
        // The lock is held while posting, so the destructor cannot clear owner between the check
        // and invokeMethod.
        const std::lock_guard lock(worker->mutex);
        PlaybackSection* owner = worker->owner;
        if (owner == nullptr) return;
        // Only the latest question's answer is shown: an earlier one may come last.
        QMetaObject::invokeMethod(
            owner,
            [owner, generation, answers = std::move(answers)]() mutable {
                // Runs on the GUI thread, where generation_ is changed, so the comparison needs no
                // lock.
                if (generation == owner->generation_) owner->Show(std::move(answers));
            },
            Qt::QueuedConnection);
    }).detach();
}

void PlaybackSection::Show(std::vector<std::optional<StreamDecoders>> answers) {
    // Kept so that InstallerDetails can later read what the install button would ask for.
    answers_ = std::move(answers);
    for (std::size_t j = 0; j < answers_.size() && j < groups_.size(); ++j) {
        if (groups_[j] == nullptr || !answers_[j]) continue;
        Fill(groups_[j], *answers_[j]);
        groups_[j]->setExpanded(false);  // the answer reads on its row; the details are there to open
    }
    // Enabled only when at least one answer carries an installer detail.
    if (install_ != nullptr) install_->setEnabled(!InstallerDetails().empty());
    emit Answered();
}

std::vector<std::string> PlaybackSection::InstallerDetails() const {
    std::vector<std::string> details;
    for (const auto& answer : answers_) {
        if (answer && answer->gstreamer.installerDetail) details.push_back(*answer->gstreamer.installerDetail);
    }
    return details;
}

// The button is disabled against a second click while an install runs.
void PlaybackSection::OnInstall() {
    const std::vector<std::string> details = InstallerDetails();
    if (details.empty()) return;
    install_->setEnabled(false);
    if (status_ != nullptr) status_->setText(InstallResult(decoders::kInstallStarted));
    // The QPointer makes a result that arrives after the section is deleted do nothing.
    const QPointer<PlaybackSection> self(this);
    const int started = lookup_.Install(details, KELVARA_APP_ID ".desktop", [self](int result) {
        if (self != nullptr) self->OnInstalled(result);
    });
    // Any result other than kInstallStarted is taken at once as the outcome.
    if (started != decoders::kInstallStarted) OnInstalled(started);
}

void PlaybackSection::OnInstalled(int result) {
    if (status_ != nullptr) status_->setText(InstallResult(result));
    // After a full or partial success every group is asked again. Work(true) bumps the generation,
    // so an answer still on its way from before is dropped.
    if (result == decoders::kInstallSucceeded || result == decoders::kInstallPartlySucceeded) {
        // New plugins: GStreamer must rescan them before it can name them.
        for (QTreeWidgetItem* group : groups_) {
            if (group != nullptr) group->setText(1, tr("looking again\u2026"));
        }
        Work(true);
    } else if (install_ != nullptr) {
        // After a failure the button comes back if there is still something to install.
        install_->setEnabled(!InstallerDetails().empty());
    }
    emit InstallFinished(result);
}

}  // namespace kelvara::app
