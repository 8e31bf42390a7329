/*
 * Tests the Open command from the chooser's answer through to the report view or a message, along
 * with the lower-casing of chosen paths and the open-file dialog the program builds. Each test
 * writes sample AVI files into a temporary folder. Open queues one path in the ScriptedChooser and
 * runs OnOpenAviFile, while Press clicks the Open button, so a press with no queued answer acts as
 * a cancelled choice. The sink's view callback copies the report text at the moment each message
 * is recorded, which lets tests check what the user saw behind every message.
 */
#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/LowerCasePath.h"
#include "app/MainDialog.h"
#include "app/Resources.h"
#include "platform-qt/FileDialog.h"
#include "samples/AviBuilder.h"
#include "tests/gui/GuiTestSupport.h"

namespace kelvara::app {
namespace {

using samples::AudioStream;
using samples::FileLayout;
using samples::VideoStream;
using testing::RecordingSink;
using testing::ScriptedChooser;
using Bytes = std::vector<std::uint8_t>;

Bytes TwoStreamAvi() { return samples::TwoStreamExampleAvi(); }

// A file holding a single audio stream, for checks that need a report with one stream.
Bytes AudioOnlyAvi() {
    FileLayout layout;
    layout.streams = {AudioStream(0x0055, 2, 44100)};
    return samples::BuildAvi(layout);
}

// The first stream list's "LIST" spoiled: the walk finds no stream list.
Bytes CorruptedAvi() {
    Bytes bytes = TwoStreamAvi();
    bytes.at(88) = 'X';
    return bytes;
}

// An avih size of -1000: skipping the rest of the chunk would go before the start of the file.
Bytes SeekBeforeStart() {
    Bytes bytes = samples::HeaderChain(0, 320, 240);
    const std::uint32_t size = 0xFFFFFC18;
    // The 32-bit size is written low byte first into bytes 28 to 31.
    for (int i = 0; i < 4; ++i) bytes.at(28 + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(size >> (8 * i));
    return bytes;
}

// The exact plain text of the two-stream report. Tests compare whole texts and use its length as
// the end position, which counts characters because the text is ASCII.
const std::string kTwoStreamReport =
    "  General:\n\tType:\t\t\tAVI\n\tStreams:\t\t2\n\tTime:\t\t\t0:01:27\n\t\n"
    "  Stream 1:\n\tType:\t\t\tVideo\n\tFrame Size:\t\t320x240\n\tFps:\t\t\t29.970\n"
    "\tCompression:\tIntel Indeo Video 5.0\n\tCompany:\t\tIntel Corporation\n\t\n"
    "  Stream 2:\n\tType:\t\t\tAudio\n\tSampling Rate:\t22050 Hz\n\tChannels:\t\t1\n"
    "\tCompression:\tMicrosoft PCM Format\n\tCompany:\t\tMicrosoft Corporation\n\t";

class OpenCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        messages.view = [this] { return dialog.reportView->PlainText(); };
        // The dialog is created but never shown; the commands are run on it directly.
        dialog.Create();
    }
    QString Write(const QString& name, const Bytes& bytes) {
        const QString path = folder.filePath(name);
        // encodeName turns the QString path into the local file-system bytes that WriteFile takes.
        samples::WriteFile(QFile::encodeName(path).toStdString(), bytes);
        return path;
    }
    std::string Open(const QString& path) {
        // The answer is queued before the command runs, so the chooser returns it on its next ask.
        chooser.answers.push_back(path);
        dialog.OnOpenAviFile();
        return dialog.reportView->PlainText();
    }
    // A real mouse click on the Open button, so the command is reached through the button rather
    // than called directly.
    void Press() { QTest::mouseClick(dialog.GetDlgItem(IDC_OPEN_BUTTON), Qt::LeftButton); }

    QTemporaryDir folder;
    ScriptedChooser chooser;
    RecordingSink messages;
    MainDialog dialog{chooser, messages};
};

TEST_F(OpenCommandTest, CancelEmptiesTheViewThenAsksForAFile) {
    // This first open uses up the only queued answer, so both presses below find the chooser
    // empty.
    Open(Write("two.avi", TwoStreamAvi()));
    dialog.reportView->SetSel(5, 9);  // whatever the user had selected
    Press();  // cancelled: no answer left
    Press();  // again, with the view already empty
    ASSERT_EQ(messages.messages.size(), 2u);
    for (const auto& message : messages.messages) {
        EXPECT_EQ(message.text, "Please choose the AVI file");
        EXPECT_EQ(message.caption, "AVI Files Info");
        EXPECT_EQ(message.icon, MessageIcon::None);
        EXPECT_EQ(message.viewText, "");  // emptied before the prompt
    }
    EXPECT_EQ(dialog.reportView->PlainText(), "");
    // One ask from the opening Open and one from each press gives 3.
    EXPECT_EQ(chooser.asked, 3);
}

TEST_F(OpenCommandTest, AChosenFileShowsItsFormattedReport) {
    chooser.answers.push_back(Write("two.avi", TwoStreamAvi()));
    Press();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(dialog.reportView->PlainText(), kTwoStreamReport);
    // Position 2 lies inside the heading "  General:"; these three positions sample the heading,
    // label and value formats.
    const CharFormat heading = dialog.reportView->FormatAt(2);
    EXPECT_EQ(heading.FaceName(), "Times New Roman");
    EXPECT_EQ(heading.crTextColor, Rgb(255, 0, 0));
    EXPECT_EQ(heading.yHeight, 300);
    EXPECT_EQ(heading.dwEffects, kCfeBold | kCfeItalic | kCfeUnderline);
    const CharFormat label = dialog.reportView->FormatAt(12);  // "Type:"
    EXPECT_EQ(label.crTextColor, Rgb(0, 255, 0));
    EXPECT_EQ(label.dwEffects, kCfeBold | kCfeItalic);
    const CharFormat value = dialog.reportView->FormatAt(20);  // "AVI"
    EXPECT_EQ(value.crTextColor, Rgb(10, 10, 10));
    EXPECT_EQ(value.yHeight, 250);
    EXPECT_EQ(value.dwEffects, kCfeItalic);

    // The selection ends as an insertion point at the very end, and the view shows the start.
    QApplication::processEvents();
    // GetSel fills start and end; an insertion point at the very end means both equal the report's
    // length.
    std::int32_t start = 0, end = 0;
    dialog.reportView->GetSel(start, end);
    EXPECT_EQ(start, static_cast<std::int32_t>(kTwoStreamReport.size()));
    EXPECT_EQ(end, start);
    EXPECT_EQ(dialog.reportView->verticalScrollBar()->value(), 0);
    // What the user selects is what the surface selects.
    dialog.reportView->setFocus();
    // Ctrl+A must select the whole text as GetSel reports it, from 0 to the report's length.
    QTest::keyClick(dialog.reportView, Qt::Key_A, Qt::ControlModifier);
    dialog.reportView->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, static_cast<std::int32_t>(kTwoStreamReport.size()));
}

TEST_F(OpenCommandTest, CapitalsAreLoweredYetTheChosenFileIsRead) {
    // Names that differ only in case, side by side, and the all-lower-case path taken by a
    // third file: each choice reports the file chosen.
    QDir root(folder.path());
    // The two folders differ only in case, so the file system has to tell them apart for this
    // test.
    ASSERT_TRUE(root.mkpath(QStringLiteral("Sub Folder")) && root.mkpath(QStringLiteral("sub folder")));
    const QString upper = Write(QStringLiteral("Sub Folder/Clip.AVI"), TwoStreamAvi());
    const QString sibling = Write(QStringLiteral("Sub Folder/clip.avi"), AudioOnlyAvi());
    // This file starts with RIFX, so reading it gives the not-AVI message and never the two-stream
    // report.
    const QString lowered = Write(QStringLiteral("sub folder/clip.avi"), Bytes{'R', 'I', 'F', 'X'});

    // Opening the capitalised path again after its sibling shows each open reads the file chosen,
    // neither the lower-cased path's file nor the one read last.
    EXPECT_EQ(Open(upper), kTwoStreamReport);
    EXPECT_NE(Open(sibling).find("Streams:\t\t1\n"), std::string::npos);
    EXPECT_EQ(Open(upper), kTwoStreamReport);
    EXPECT_TRUE(messages.messages.empty());
    Open(lowered);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "The file isn't the AVI file!");
}

TEST_F(OpenCommandTest, TheDriverGetsTheLowerCasedPath) {
    // Only the lower-cased name of a missing file reaches the driver's message; the open fails
    // before any alias could matter.
    dialog.OpenAviFile("/no/such/FOLDER/x.avi");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Can't open the AVI file!");
    EXPECT_EQ(messages.messages[0].caption, InspectorApp::ApplicationName());
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);

    // A file whose name exists only in capitals; no lower-case twin is written.
    const QString upper = Write(QStringLiteral("ONLY-UPPER.AVI"), TwoStreamAvi());
    EXPECT_EQ(Open(upper), kTwoStreamReport);  // reached through the alias
    dialog.OpenAviFile(QFile::encodeName(LowerCasePath(upper)).constData());  // without it: not there
    ASSERT_EQ(messages.messages.size(), 2u);
    // The second message comes from the direct call with the lower-cased path, which names no
    // existing file.
    EXPECT_EQ(messages.messages[1].text, "Can't open the AVI file!");
}

TEST(LowerCasePathTest, OneCharacterForOne) {
    const struct {
        const char* path;
        const char* lowered;
    } cases[] = {
        {"/Media/Clip 01.AVI", "/media/clip 01.avi"},
        {"/tmp/ÄÖÜ-ÉTÉ/Ωmega.avi", "/tmp/äöü-été/ωmega.avi"},
        {"/tmp/\U00010400.avi", "/tmp/\U00010428.avi"},  // beyond the first plane
        {"/tmp/日本語 123.avi", "/tmp/日本語 123.avi"},
    };
    // Each case must keep its length in UTF-16 units, so lowering never turns one character into
    // two or two into one.
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        const QString lowered = LowerCasePath(path);
        EXPECT_EQ(lowered.toStdString(), c.lowered);
        EXPECT_EQ(lowered.size(), path.size()) << c.path;
    }
    // A lone high surrogate that nothing pairs with is kept as it is, while the letters around it
    // are still lowered.
    const QString strayHalf = QStringLiteral("/A") + QChar(0xD800) + QStringLiteral("B.avi");
    EXPECT_EQ(LowerCasePath(strayHalf), QStringLiteral("/a") + QChar(0xD800) + QStringLiteral("b.avi"));
}

TEST_F(OpenCommandTest, FailuresKeepTheEarlierReport) {
    // A good report first, then three failures: a spoiled stream list, a RIFF file of WAVE form,
    // and a folder in place of a file.
    Open(Write("two.avi", TwoStreamAvi()));
    Open(Write("bad.avi", CorruptedAvi()));
    Open(Write("wave.avi", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}));
    Open(folder.path());
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[0].text, "The file is corrupted!");
    EXPECT_EQ(messages.messages[1].text, "The file isn't the AVI file!");
    EXPECT_EQ(messages.messages[2].text, "Can't open the AVI file!");
    for (const auto& message : messages.messages) {
        // Each message was recorded while the first report was still in the view.
        EXPECT_EQ(message.viewText, kTwoStreamReport);
    }
    EXPECT_EQ(dialog.reportView->PlainText(), kTwoStreamReport);
    // A later good file replaces the old report, its text starting at the very beginning with the
    // General heading.
    EXPECT_EQ(Open(Write("audio.avi", AudioOnlyAvi())).find("  General:"), 0u);  // the next one replaces it
}

TEST_F(OpenCommandTest, AFileErrorIsShownAndTheProgramGoesOn) {
    Open(Write("two.avi", TwoStreamAvi()));
    chooser.answers.push_back(Write("seek.avi", SeekBeforeStart()));
    Press();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("could not be read"), std::string::npos);
    // The message names both the read failure and its cause.
    EXPECT_NE(messages.messages[0].text.find("points before its start"), std::string::npos);
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(dialog.reportView->PlainText(), kTwoStreamReport);
    EXPECT_EQ(Open(folder.filePath(QStringLiteral("two.avi"))), kTwoStreamReport);  // still working
}

TEST_F(OpenCommandTest, PathsLongerThanTheOldLimitWork) {
    // Folders are appended until the base path plus the relative part reaches 400 characters.
    QString relative;
    while (folder.path().size() + relative.size() < 400) relative += QStringLiteral("Deeply Nested Folder/");
    ASSERT_TRUE(QDir(folder.path()).mkpath(relative));
    const QString path = Write(relative + QStringLiteral("Clip.AVI"), TwoStreamAvi());
    ASSERT_GT(path.size(), 259);
    EXPECT_EQ(Open(path), kTwoStreamReport);
    EXPECT_TRUE(messages.messages.empty());
}

TEST(OpenFileDialogTest, OneFilterATitleAndTheDefaultExtension) {
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    // The dialog is expected to open on the current folder, so the test moves there and moves back
    // at the end.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // Two empty files are made, one that matches the filter only when case is ignored and one that
    // must not match; each QFile is closed as its temporary is destroyed.
    QFile(folder.filePath(QStringLiteral("Clip.AVI"))).open(QIODevice::WriteOnly);
    QFile(folder.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
    // The dialog is built twice, so the second must come out the same as the first.
    for (int press = 0; press < 2; ++press) {
        std::unique_ptr<QFileDialog> dialog(platform::qt::MakeOpenFileDialog(
            {QStringLiteral("Open AVI Files"), QStringLiteral("AVI files (*.avi)"), QStringLiteral("avi")}, nullptr));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open AVI Files"));
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("AVI files (*.avi)")});
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("avi"));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // Qt's own dialog is required, which is what lets the widgets below be found by name and
        // by type.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QString());
        // A typed name without an extension gets ".avi"; the file need not exist.
        dialog->show();
        // A name with no extension is typed and accepted through the dialog's accept slot.
        name->setText(QStringLiteral("new clip"));
        QMetaObject::invokeMethod(dialog.get(), "accept");
        ASSERT_EQ(dialog->selectedFiles().size(), 1);
        // defaultSuffix adds ".avi", and AnyFile mode accepts a name that does not exist yet.
        EXPECT_EQ(QFileInfo(dialog->selectedFiles()[0]).fileName(), QStringLiteral("new clip.avi"));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // The filter lets ".AVI" through as the original platform would, and nothing else.
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex root = model->index(folder.path());
        // QFileSystemModel fills in its rows in the background, so the count is retried until some
        // appear.
        QTRY_VERIFY(model->rowCount(root) > 0);
        QStringList shown;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            if (auto* proxy = dialog->proxyModel(); proxy == nullptr || proxy->mapFromSource(index).isValid()) {
                // A file counts as shown when the proxy, if there is one, lets it through and it
                // is an enabled file, since a filtered-out file can stay listed but disabled.
                if (!model->isDir(index) && (model->flags(index) & Qt::ItemIsEnabled)) shown << model->fileName(index);
            }
        }
        EXPECT_EQ(shown, QStringList{QStringLiteral("Clip.AVI")});
    }
    QDir::setCurrent(previous);
}

}  // namespace
}  // namespace kelvara::app
