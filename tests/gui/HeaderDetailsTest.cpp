// The report view's "Header Details" command and its dialog.
#include "app/HeaderDetailsDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <gtest/gtest.h>

#include "app/MainDialog.h"
#include "facts/FactsCollector.h"
#include "report/RichTextDocument.h"
#include "samples/AviBuilder.h"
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
    EXPECT_EQ(texts.back(), QString::fromUtf8("&Header Details\u2026"));
    EXPECT_EQ(texts[texts.size() - 2], QStringLiteral("-"));
    EXPECT_FALSE(menu->actions().back()->isEnabled());

    TempFile good(NamedOpenDmlFile());
    TempFile notAvi({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    Open(good.path());
    EXPECT_TRUE(dialog.headerDetailsAction()->isEnabled());
    ASSERT_TRUE(dialog.shownFacts().has_value());
    EXPECT_EQ(dialog.shownFacts()->depth.streams.at(0).name, "Main video");
    // A file that gets a message leaves the report, and its facts, as they were.
    Open(notAvi.path());
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(dialog.headerDetailsAction()->isEnabled());
    EXPECT_EQ(dialog.shownFacts()->depth.streams.at(0).name, "Main video");

    EXPECT_EQ(ClosingModals([&] { dialog.headerDetailsAction()->trigger(); }),
              std::vector<std::string>{"kelvara::app::HeaderDetailsDialog"});

    dialog.OnOpenAviFile();  // cancelled: the view is emptied
    EXPECT_FALSE(dialog.headerDetailsAction()->isEnabled());
    EXPECT_FALSE(dialog.shownFacts().has_value());
    EXPECT_TRUE(ClosingModals([&] { dialog.headerDetailsAction()->trigger(); }).empty());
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
    EXPECT_TRUE(details.isModal());
    QTreeWidget* tree = details.tree();
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);

    QTreeWidgetItem* video = Section(tree, QStringLiteral("Stream 1 (video)"));
    ASSERT_NE(Child(video, QStringLiteral("name")), nullptr);
    EXPECT_EQ(Child(video, QStringLiteral("name"))->text(1), QStringLiteral("Main video"));
    EXPECT_EQ(Child(video, QStringLiteral("super index entries"))->text(1), QStringLiteral("2"));
    EXPECT_EQ(Child(Child(video, QStringLiteral("video properties")), QStringLiteral("displayAspectRatio"))->text(1),
              QStringLiteral("16:9"));
    EXPECT_EQ(Child(Section(tree, QStringLiteral("INFO")), QStringLiteral("INAM"))->text(1), QStringLiteral("Holiday"));
    EXPECT_EQ(Child(Section(tree, QStringLiteral("OpenDML")), QStringLiteral("riffSegments"))->text(1), QStringLiteral("2"));
    QTreeWidgetItem* finding = Child(Section(tree, QStringLiteral("Findings")), QStringLiteral("opendml-frames"));
    ASSERT_NE(finding, nullptr);
    EXPECT_TRUE(finding->text(1).contains(QStringLiteral("250"))) << finding->text(1).toStdString();
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) EXPECT_FALSE((*it)->flags() & Qt::ItemIsEditable);

    QApplication::clipboard()->clear();
    tree->setFocus();
    tree->setCurrentItem(Child(video, QStringLiteral("name")));
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("name\tMain video"));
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
        const QTreeWidgetItem* row = Child(Section(details.tree(), QStringLiteral("File")), QStringLiteral("facts incomplete"));
        if (file == &whole) {
            EXPECT_EQ(row, nullptr);
        } else {
            ASSERT_NE(row, nullptr);
            EXPECT_TRUE(row->text(1).startsWith(QStringLiteral("the file ends before"))) << row->text(1).toStdString();
        }
    }
}

}  // namespace
}  // namespace kelvara::app
