// The report view's "Header Details" command and its dialog.
#include "app/HeaderDetailsDialog.h"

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

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "app/MainDialog.h"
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
    layout.info = {{"INAM", "Tr\xC3\xA4ume"}, {"ICMT", "na\xEFve"}, {"IXYZ", "own tag"}};
    HeaderDetailsDialog details(FactsOf(samples::BuildAvi(layout)));
    QTreeWidget* tree = details.tree();
    EXPECT_EQ(ValueOf(Section(tree, QStringLiteral("Stream 1 (video)")), QStringLiteral("Name")),
              QString::fromUtf8("Caf\u00e9 \u20ac"));
    QTreeWidgetItem* info = Section(tree, QStringLiteral("INFO"));
    EXPECT_EQ(ValueOf(info, QStringLiteral("Title (INAM)")), QString::fromUtf8("Tr\u00e4ume"));
    EXPECT_EQ(ValueOf(info, QStringLiteral("Comments (ICMT)")), QString::fromUtf8("na\u00efve"));
    EXPECT_EQ(ValueOf(info, QStringLiteral("IXYZ")), QStringLiteral("own tag"));  // an id without a name

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(tree);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Header details"));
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

}  // namespace
}  // namespace kelvara::app
