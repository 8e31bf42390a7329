// The report view's "Header Details" command and its dialog.
#include "app/HeaderDetailsDialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/MainDialog.h"
#include "app/PlaybackSection.h"
#include "app/Resources.h"
#include "codecs/FormatIdentity.h"
#include "facts/FactsCollector.h"
#include "report/RichTextDocument.h"
#include "samples/AviBuilder.h"
#include "tests/FactsInspection.h"
#include "tests/TempFile.h"
#include "tests/gui/GuiTestSupport.h"

namespace kelvara::app {
namespace {

using kelvara::testing::ClosingModals;
using kelvara::testing::RecordingSink;
using kelvara::testing::ScriptedChooser;
using kelvara::testing::TempFile;

std::vector<std::uint8_t> NamedOpenDmlFile() {
    samples::FileLayout layout;
    samples::StreamLayout video = samples::VideoStream("XVID", 25, 1, 250);
    video.bitmapWidth = 320, video.bitmapHeight = 240;
    video.name = "Main video";
    video.superIndexEntries = 2;
    video.videoProperties = samples::VideoProperties{};
    video.videoProperties->aspectX = 16, video.videoProperties->aspectY = 9;
    layout.streams = {video, samples::AudioStream(0x55, 2, 44100)};
    layout.totalFrames = 100;
    layout.odmlTotalFrames = 250;
    layout.info = {{"INAM", "Holiday"}};
    layout.avixPayloads = {100};
    return samples::BuildAvi(layout);
}

QStringList MenuTexts(QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

class HeaderDetailsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.Create();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    void Open(const std::string& path) {
        chooser.answers.push_back(QString::fromStdString(path));
        dialog.OnOpenAviFile();
    }

    ScriptedChooser chooser;
    RecordingSink messages;
    MainDialog dialog{chooser, messages};
};

TEST_F(HeaderDetailsCommandTest, FollowsCopyAndSelectAllAndIsOnlyThereForAReport) {
    std::unique_ptr<QMenu> menu(dialog.reportView->CreateContextMenu(QPoint(5, 5)));
    const QStringList texts = MenuTexts(*menu);
    ASSERT_GE(texts.size(), 4);
    EXPECT_TRUE(texts.filter(QStringLiteral("Copy")).size() == 1) << texts.join('|').toStdString();
    EXPECT_LT(texts.indexOf(QRegularExpression(QStringLiteral(".*Copy.*"))),
              texts.indexOf(QRegularExpression(QStringLiteral(".*Select All.*"))));
    // The item names its key, as "Properties" items do.
    EXPECT_EQ(texts.back(), QString::fromUtf8("&Header Details\u2026\tAlt+Return"));
    EXPECT_EQ(texts[texts.size() - 2], QStringLiteral("-"));
    EXPECT_FALSE(menu->actions().back()->isEnabled());

    TempFile good(NamedOpenDmlFile());
    TempFile notAvi({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    Open(good.path());
    EXPECT_TRUE(dialog.headerDetailsAction()->isEnabled());
    ASSERT_TRUE(dialog.shownFacts().has_value());
    EXPECT_EQ(dialog.shownFacts()->streams.at(0).depth->name, "Main video");
    // A file that gets a message leaves the report, and its facts, as they were.
    Open(notAvi.path());
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(dialog.headerDetailsAction()->isEnabled());
    EXPECT_EQ(dialog.shownFacts()->streams.at(0).depth->name, "Main video");

    EXPECT_EQ(ClosingModals([&] { dialog.headerDetailsAction()->trigger(); }),
              std::vector<std::string>{"kelvara::app::HeaderDetailsDialog"});

    dialog.OnOpenAviFile();  // cancelled: the view is emptied
    EXPECT_FALSE(dialog.headerDetailsAction()->isEnabled());
    EXPECT_FALSE(dialog.shownFacts().has_value());
    EXPECT_TRUE(ClosingModals([&] { dialog.headerDetailsAction()->trigger(); }).empty());
}

// Alt+Return opens the details as "Properties" does elsewhere; Shift+F10 and the menu key keep
// the window's menu. The details hold only their own window: another window still takes a drop.
TEST_F(HeaderDetailsCommandTest, AltReturnOpensItOverItsWindowOnly) {
    // Without a file the key does nothing: above all it does not press the focused Close button.
    QWidget* close = dialog.GetDlgItem(IDOK);
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Return, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    TempFile good(NamedOpenDmlFile());
    Open(good.path());
    for (QWidget* focus : {static_cast<QWidget*>(dialog.reportView), dialog.GetDlgItem(IDOK)}) {
        dialog.activateWindow();  // back from the details opened before
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        focus->setFocus();
        EXPECT_EQ(ClosingModals([&] { QTest::keyClick(focus, Qt::Key_Return, Qt::AltModifier); }),
                  std::vector<std::string>{"kelvara::app::HeaderDetailsDialog"})
            << focus->metaObject()->className();
        EXPECT_TRUE(dialog.isVisible());
    }
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(dialog.reportView, Qt::Key_F10, Qt::ShiftModifier);
    QMenu* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_EQ(popup, dialog.GetSystemMenu(false));
    if (popup != nullptr) popup->close();

    ScriptedChooser otherChooser;
    RecordingSink otherMessages;
    MainDialog other(otherChooser, otherMessages);
    other.Create();
    other.show();
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(QString::fromStdString(good.path()))});
    bool seen = false;
    const auto inspect = [&] {
        auto* details = qobject_cast<HeaderDetailsDialog*>(QApplication::activeModalWidget());
        if (details == nullptr || seen) return;
        seen = true;
        EXPECT_EQ(details->windowModality(), Qt::WindowModal);
        EXPECT_EQ(details->parentWidget(), &dialog);
        EXPECT_TRUE(dialog.DroppableFiles(&drop).empty());  // its own window waits for it
        EXPECT_EQ(other.DroppableFiles(&drop).size(), 1u);  // the other goes on
    };
    ClosingModals([&] {
        QTimer::singleShot(0, inspect);  // where the dialog runs a loop of its own
        dialog.headerDetailsAction()->trigger();
        inspect();
    });
    EXPECT_TRUE(seen);
}

QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& name) {
    for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == name) return parent->child(i);
    }
    return nullptr;
}

QTreeWidgetItem* Section(QTreeWidget* tree, const QString& name) {
    const auto found = tree->findItems(name, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.front();
}

// The value of `parent`'s row `name`, or a text that says there is no such row.
QString ValueOf(QTreeWidgetItem* parent, const QString& name) {
    const QTreeWidgetItem* row = Child(parent, name);
    return row != nullptr ? row->text(1) : QStringLiteral("<no row ") + name + QLatin1Char('>');
}

TEST(HeaderDetailsDialogTest, ShowsTheFactsAndFindingsAndCopiesALine) {
    TempFile file(NamedOpenDmlFile());
    RichTextDocument view;
    RecordingSink messages;
    facts::FactsCollector collector;
    OpenAviFile(file.path().c_str(), view, messages, kApplicationName, &collector);
    ASSERT_TRUE(collector.facts.has_value());

    HeaderDetailsDialog details(*collector.facts);
    details.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&details));
    EXPECT_EQ(details.windowTitle(), QStringLiteral("Header Details"));
    EXPECT_EQ(details.windowModality(), Qt::WindowModal);  // the program's other windows go on
    QTreeWidget* tree = details.tree();
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);

    QTreeWidgetItem* video = Section(tree, QStringLiteral("Stream 1 (video)"));
    ASSERT_NE(Child(video, QStringLiteral("Name")), nullptr);
    EXPECT_EQ(Child(video, QStringLiteral("Name"))->text(1), QStringLiteral("Main video"));
    EXPECT_EQ(Child(video, QStringLiteral("Super index entries"))->text(1), QStringLiteral("2"));
    EXPECT_EQ(Child(Child(video, QStringLiteral("Video properties")), QStringLiteral("Display aspect ratio"))->text(1),
              QStringLiteral("16:9"));
    EXPECT_EQ(Child(Section(tree, QStringLiteral("INFO")), QStringLiteral("Title (INAM)"))->text(1),
              QStringLiteral("Holiday"));
    EXPECT_EQ(Child(Section(tree, QStringLiteral("OpenDML")), QStringLiteral("RIFF segments"))->text(1), QStringLiteral("2"));
    QTreeWidgetItem* finding = Child(Section(tree, QStringLiteral("Findings")), QStringLiteral("opendml-frames"));
    ASSERT_NE(finding, nullptr);
    EXPECT_TRUE(finding->text(1).contains(QStringLiteral("250"))) << finding->text(1).toStdString();
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) EXPECT_FALSE((*it)->flags() & Qt::ItemIsEditable);

    QApplication::clipboard()->clear();
    tree->setFocus();
    tree->setCurrentItem(Child(video, QStringLiteral("Name")));
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Name\tMain video"));
}

// A file's facts, collected as the window does.
facts::FileFacts FactsOf(const std::vector<std::uint8_t>& bytes) {
    TempFile file(bytes);
    RichTextDocument view;
    std::optional<facts::FileFacts> facts = kelvara::testing::CollectFacts(file.path().c_str(), view);
    if (!facts) throw std::runtime_error("no facts");
    return std::move(*facts);
}

// The rows in words as people read them; flags by name; the format tag once. The command-line
// tool keeps its keys.
TEST(HeaderDetailsDialogTest, RowsAreLabelledInWordsAndFlagsAreDecoded) {
    samples::FileLayout layout;
    layout.streams = {samples::VideoStream("XVID", 25, 1, 250), samples::AudioStream(0x55, 2, 44100)};
    layout.streams[0].videoProperties = samples::VideoProperties{};
    layout.flags = 0x110;  // AVIF_HASINDEX | AVIF_ISINTERLEAVED
    std::vector<std::uint8_t> bytes = samples::BuildAvi(layout);
    // The video stream header's dwFlags: AVISF_DISABLED | AVISF_VIDEO_PALCHANGES, and a bit
    // without a name.
    const auto strh = std::search(bytes.begin(), bytes.end(), std::begin("strh"), std::end("strh") - 1);
    ASSERT_NE(strh, bytes.end());
    const std::size_t flags = static_cast<std::size_t>(strh - bytes.begin()) + 8 + 8;
    bytes[flags] = 0x01, bytes[flags + 1] = 0x10, bytes[flags + 2] = 0x01;

    HeaderDetailsDialog details(FactsOf(bytes));
    QTreeWidget* tree = details.tree();
    QTreeWidgetItem* main = Section(tree, QStringLiteral("Main header"));
    EXPECT_EQ(ValueOf(main, QStringLiteral("Microseconds per frame")), QStringLiteral("40000"));
    EXPECT_EQ(ValueOf(main, QStringLiteral("Flags")), QStringLiteral("has index, interleaved"));
    QTreeWidgetItem* video = Section(tree, QStringLiteral("Stream 1 (video)"));
    QTreeWidgetItem* videoHeader = Child(video, QStringLiteral("Stream header"));
    EXPECT_EQ(ValueOf(videoHeader, QStringLiteral("Flags")),
              QStringLiteral("disabled, palette changes, 0x00001000"));
    QTreeWidgetItem* properties = Child(video, QStringLiteral("Video properties"));
    EXPECT_EQ(ValueOf(properties, QStringLiteral("Display aspect ratio")), QStringLiteral("4:3"));
    EXPECT_EQ(ValueOf(properties, QStringLiteral("Fields per frame")), QStringLiteral("1"));
    QTreeWidgetItem* audio = Section(tree, QStringLiteral("Stream 2 (audio)"));
    // What each stream holds is its first row, as the format table names it.
    for (QTreeWidgetItem* stream : {video, audio}) {
        ASSERT_GT(stream->childCount(), 0);
        EXPECT_EQ(stream->child(0)->text(0), QStringLiteral("Format"));
    }
    const auto formatText = [](const FormatIdentity& format) {
        return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(format.name.data(), static_cast<qsizetype>(format.name.size())),
                                             QString::fromUtf8(format.id.data(), static_cast<qsizetype>(format.id.size())));
    };
    EXPECT_EQ(video->child(0)->text(1), formatText(*VideoFormat(FourCCValue("XVID"), FourCCValue("XVID"))));
    EXPECT_EQ(audio->child(0)->text(1), formatText(*AudioFormat(0x55, 16, nullptr)));
    EXPECT_EQ(ValueOf(Child(audio, QStringLiteral("Stream header")), QStringLiteral("Flags")), QStringLiteral("none"));
    QTreeWidgetItem* wave = Child(audio, QStringLiteral("Wave format"));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(ValueOf(wave, QStringLiteral("Format tag")), QStringLiteral("0x0055"));
    for (int i = 0; i < wave->childCount(); ++i) {
        const QString name = wave->child(i)->text(0);
        EXPECT_TRUE(name == QLatin1String("Format tag") || !name.contains(QLatin1String("tag"), Qt::CaseInsensitive))
            << name.toStdString();
        EXPECT_NE(wave->child(i)->text(1), QStringLiteral("85"));  // the tag in decimal as well
    }
    // Every row but the findings' codes begins with a capital, and no row name is a key run
    // together.
    const QRegularExpression key(QStringLiteral("^[a-z]+[A-Z0-9]"));
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        const QString name = (*it)->text(0);
        QTreeWidgetItem* top = *it;
        while (top->parent() != nullptr) top = top->parent();
        if (top->text(0) == QLatin1String("Findings")) continue;
        EXPECT_TRUE(name.at(0).isUpper()) << name.toStdString();
        EXPECT_FALSE(key.match(name).hasMatch()) << name.toStdString();
    }
}

// Names and INFO texts in UTF-8 or in the Windows code page read right; the tree has a name
// for screen readers.
TEST(HeaderDetailsDialogTest, TextsAreUtf8ElseWindows1252AndTheTreeIsNamed) {
    samples::FileLayout layout;
    samples::StreamLayout video = samples::VideoStream("XVID", 25, 1, 250);
    video.name = "Caf\xE9 \x80";
    layout.streams = {video};
    layout.info = {{"INAM", "Tr\xC3\xA4ume"}, {"ICMT", "na\xEFve"}, {"IXYZ", "own tag"}, {"ILNG", "Deutsch"}};
    HeaderDetailsDialog details(FactsOf(samples::BuildAvi(layout)));
    QTreeWidget* tree = details.tree();
    EXPECT_EQ(ValueOf(Section(tree, QStringLiteral("Stream 1 (video)")), QStringLiteral("Name")),
              QString::fromUtf8("Caf\u00e9 \u20ac"));
    QTreeWidgetItem* info = Section(tree, QStringLiteral("INFO"));
    EXPECT_EQ(ValueOf(info, QStringLiteral("Title (INAM)")), QString::fromUtf8("Tr\u00e4ume"));
    EXPECT_EQ(ValueOf(info, QStringLiteral("Comments (ICMT)")), QString::fromUtf8("na\u00efve"));
    EXPECT_EQ(ValueOf(info, QStringLiteral("IXYZ")), QStringLiteral("own tag"));  // an id without a name
    EXPECT_EQ(ValueOf(info, QStringLiteral("Language (ILNG)")), QStringLiteral("Deutsch"));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(tree);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Header details"));

    // Tab goes from the facts to what acts on them, then to Close, and round.
    details.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&details));
    // Once the playback answer is in, which sets the button as it finds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !details.playback()->answers().empty(); }, 30000));
    details.installButton()->setEnabled(true);  // as it is while a decoder is missing
    tree->setFocus();
    QStringList order;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        order << (button != nullptr ? button->text() : QApplication::focusWidget()->accessibleName());
    }
    EXPECT_EQ(order, (QStringList{QString::fromUtf8(kInstallDecoderButton), QStringLiteral("Close"), QStringLiteral("Header details")}));
}

// One row says why the depth facts stop short: here, a file cut inside its movi list.
TEST(HeaderDetailsDialogTest, SaysWhyTheFactsAreIncomplete) {
    samples::FileLayout layout;
    layout.streams = {samples::VideoStream("XVID", 25, 1, 250)};
    layout.moviPayload = 5000;
    std::vector<std::uint8_t> bytes = samples::BuildAvi(layout);
    TempFile whole(bytes);
    bytes.resize(bytes.size() - 2000);
    TempFile cut(bytes);
    for (const TempFile* file : {&whole, &cut}) {
        RichTextDocument view;
        RecordingSink messages;
        facts::FactsCollector collector;
        OpenAviFile(file->path().c_str(), view, messages, kApplicationName, &collector);
        ASSERT_TRUE(collector.facts.has_value());
        HeaderDetailsDialog details(*collector.facts);
        const QTreeWidgetItem* row = Child(Section(details.tree(), QStringLiteral("File")), QStringLiteral("Facts incomplete"));
        if (file == &whole) {
            EXPECT_EQ(row, nullptr);
        } else {
            ASSERT_NE(row, nullptr);
            EXPECT_TRUE(row->text(1).startsWith(QStringLiteral("the file ends before"))) << row->text(1).toStdString();
        }
        // Cut inside movi, the index may still be there: it is unknown, not "none".
        const QTreeWidgetItem* index = Child(Section(details.tree(), QStringLiteral("Index")), QStringLiteral("Index chunk (idx1)"));
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(index->text(1), file == &whole ? QStringLiteral("yes") : QStringLiteral("unknown (its place was not read)"));
    }
}

// Raw numbers in words: the video standard by name, the stream's Windows language id as the
// language it names, with the id kept for those who look it up.
TEST(HeaderDetailsDialogTest, VideoStandardAndLanguageAreWords) {
    const struct {
        std::uint32_t standard;
        std::uint16_t language;
        const char* standardText;
        const char* languageText;
    } cases[] = {
        {0, 0x0000, "unknown", "not given"},
        {1, 0x0407, "PAL", "German (0x0407)"},
        {2, 0x0C0C, "NTSC", "French (0x0C0C)"},  // French as spoken in Canada: the id says where
        {3, 0x0809, "SECAM", "English (0x0809)"},
        {9, 0x03FF, "unknown (9)", "unknown (0x03FF)"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.standardText);
        samples::FileLayout layout;
        layout.streams = {samples::VideoStream("XVID", 25, 1, 250)};
        layout.streams[0].videoProperties = samples::VideoProperties{};
        layout.streams[0].videoProperties->videoStandard = test.standard;
        std::vector<std::uint8_t> bytes = samples::BuildAvi(layout);
        const auto strh = std::search(bytes.begin(), bytes.end(), std::begin("strh"), std::end("strh") - 1);
        ASSERT_NE(strh, bytes.end());
        const std::size_t language = static_cast<std::size_t>(strh - bytes.begin()) + 8 + 14;  // wLanguage
        bytes[language] = static_cast<std::uint8_t>(test.language), bytes[language + 1] = static_cast<std::uint8_t>(test.language >> 8);

        HeaderDetailsDialog details(FactsOf(bytes));
        QTreeWidgetItem* video = Section(details.tree(), QStringLiteral("Stream 1 (video)"));
        EXPECT_EQ(ValueOf(Child(video, QStringLiteral("Video properties")), QStringLiteral("Video standard")),
                  QString::fromUtf8(test.standardText));
        EXPECT_EQ(ValueOf(Child(video, QStringLiteral("Stream header")), QStringLiteral("Language")),
                  QString::fromUtf8(test.languageText));
    }
}

// On this system's GStreamer and FFmpeg: the playback row answers first, its details folded.
TEST(HeaderDetailsDialogTest, ThePlaybackRowSaysWhatPlaysTheStream) {
    samples::FileLayout layout;
    layout.streams = {samples::VideoStream("XVID", 25, 1, 250)};
    HeaderDetailsDialog details(FactsOf(samples::BuildAvi(layout)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !details.playback()->answers().empty(); }, 30000));
    const QTreeWidgetItem* playback = Child(Section(details.tree(), QStringLiteral("Stream 1 (video)")), QString::fromUtf8(kPlaybackGroup));
    ASSERT_NE(playback, nullptr);
    EXPECT_EQ(playback->text(1), QStringLiteral("Plays here with GStreamer (avdec_mpeg4) and FFmpeg (mpeg4)"));
    EXPECT_FALSE(playback->isExpanded());
    ASSERT_GT(playback->childCount(), 0);
    EXPECT_EQ(ValueOf(const_cast<QTreeWidgetItem*>(playback), QStringLiteral("GStreamer caps")).left(12), QStringLiteral("video/mpeg, "));
}

// The first line for every kind of answer, from answers made here.
TEST(HeaderDetailsDialogTest, ThePlaybackAnswerInOneLine) {
    using decoders::Family;
    const auto answer = [](auto change) {
        decoders::StreamDecoders made;
        change(made);
        return made;
    };
    const auto gstreamerPlays = [](decoders::StreamDecoders& a) {
        a.playable = true;
        a.gstreamer.state = Family::Known;
        a.gstreamer.elements = {{"avdec_msmpeg4v3", "libav MS-MPEG4 v3 decoder", "libav", 256}, {"other", "", "x", 64}};
    };
    const auto ffmpegPlays = [](decoders::StreamDecoders& a) {
        a.playable = true;
        a.ffmpeg = {Family::Known, "", "msmpeg4v3", "msmpeg4"};
    };
    const struct {
        decoders::StreamDecoders answer;
        const char* line;
    } cases[] = {
        {answer([&](auto& a) { gstreamerPlays(a), ffmpegPlays(a); }), "Plays here with GStreamer (avdec_msmpeg4v3) and FFmpeg (msmpeg4)"},
        {answer(gstreamerPlays), "Plays here with GStreamer (avdec_msmpeg4v3)"},
        {answer([](auto& a) { a.needed = false, a.playable = true; }), "Plays here without a decoder (uncompressed)"},
        {answer([](auto& a) {
             a.gstreamer = {Family::Known, "", "audio/x-vorbis", {}, "Vorbis decoder", "detail", {"gstreamer1.0-plugins-base", "gstreamer1.0-plugins-bad"}, {}};
             a.ffmpeg.state = Family::Unknown;
         }),
         "Needs a decoder: install gstreamer1.0-plugins-base or gstreamer1.0-plugins-bad"},
        {answer([](auto& a) { a.ffmpeg = {Family::Known, "", "vp9", std::nullopt}; }),
         "Needs a decoder: none is installed, and no Debian package is known to have one"},
        {answer([](auto&) {}), "Needs a decoder: neither GStreamer nor FFmpeg knows the format"},
        {answer([](auto& a) {
             a.gstreamer.state = a.ffmpeg.state = Family::Unavailable;
             a.gstreamer.reason = a.ffmpeg.reason = "the decoder module is not installed";
         }),
         "Cannot tell: the decoder module is not installed"},
        {answer([](auto& a) {
             a.gstreamer = {Family::Unavailable, "no registry", {}, {}, {}, {}, {}, {}};
             a.ffmpeg = {Family::Unavailable, "no libavcodec", {}, {}};
         }),
         "Cannot tell: GStreamer: no registry; FFmpeg: no libavcodec"},
    };
    for (const auto& test : cases) EXPECT_EQ(PlaybackAnswer(test.answer).toStdString(), test.line);
}

// Closing the dialog while its worker is still busy (here: loading a module from a pipe that
// no one writes yet) neither waits for the worker nor leaves it an object to answer.
TEST(HeaderDetailsDialogTest, ClosingDoesNotWaitForThePlaybackWorker) {
    QTemporaryDir folder;
    const std::string pipe = folder.filePath(QStringLiteral("module.so")).toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Outlives the worker, as the process's own lookup does.
    static const decoders::DecoderLookup* const lookup = new decoders::DecoderLookup(pipe);

    std::mutex mutex;
    std::condition_variable go;
    bool closed = false;
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::unique_lock lock(mutex);
        // Without the fix the dialog would wait for ever: after a while the pipe is written anyway.
        go.wait_for(lock, std::chrono::seconds(20), [&] { return closed; });
        released = true;
        const int end = ::open(pipe.c_str(), O_WRONLY);
        if (end >= 0) ::close(end);  // an empty "module": the worker's load fails and it answers
    });

    samples::FileLayout layout;
    layout.streams = {samples::VideoStream("XVID", 25, 1, 250)};
    const facts::FileFacts facts = FactsOf(samples::BuildAvi(layout));
    auto* details = new HeaderDetailsDialog(facts, nullptr, lookup);
    details->setAttribute(Qt::WA_DeleteOnClose);
    details->show();
    const QPointer<HeaderDetailsDialog> watched(details);
    details->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_FALSE(released);  // gone before the worker could finish
    {
        const std::lock_guard lock(mutex);
        closed = true;
    }
    go.notify_one();
    releaser.join();
    // The worker's load is over once another question gets its answer; its own answer goes nowhere.
    EXPECT_NE(lookup->Ask(facts.streams.at(0).headers), std::nullopt);
    QTest::qWait(50);
}

}  // namespace
}  // namespace kelvara::app
