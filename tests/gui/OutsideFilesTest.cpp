// Files that reach the program from outside its Open command: the command line, and drops.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/AboutDialog.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/FolderModel.h"
#include "app/FolderWindow.h"
#include "app/MainDialog.h"
#include "app/Resources.h"
#include "app/WindowSet.h"
#include "report/RichTextDocument.h"
#include "samples/AviBuilder.h"
#include "tests/gui/GuiTestSupport.h"

namespace kelvara::app {
namespace {

using testing::RecordingSink;
using testing::ScriptedChooser;
using Action = CommandLine::Action;
using Strings = std::vector<std::string>;

// ---- The command line, parsed before the toolkit starts ----

struct CommandLineCase {
    // Used as the suffix of each generated test's name.
    const char* name;
    // The arguments after the program's name.
    Strings arguments;
    Action action;
    // The files expected when the action is Run.
    Strings files;
    Strings toolkit;  // passed on, after the program's name
    // The message expected for a usage error; empty otherwise.
    std::string error;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, SplitsFilesOptionsAndTheToolkitsOptions) {
    const CommandLineCase& c = GetParam();
    // The program's name is put first, as argv[0] would be, and is expected back as the first
    // toolkit argument.
    Strings arguments{"kelvara"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.error, c.error);
    // Files and toolkit arguments are compared only for Run; for Help, Version and Usage only the
    // action and the error count.
    if (c.action == Action::Run) {
        EXPECT_EQ(line.files, c.files);
        Strings toolkit{"kelvara"};
        toolkit.insert(toolkit.end(), c.toolkit.begin(), c.toolkit.end());
        EXPECT_EQ(line.toolkitArguments, toolkit);
    }
}

// A lone "-" is kept as a file; after "--" every word is a file, a second "--" included; toolkit
// options keep their values whether given as the next word or after "="; help or version wins over
// files, an unknown option wins over help, and a toolkit option missing its value is a usage
// error.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"NoFile", {}, Action::Run, {}, {}, ""},
        CommandLineCase{"OneFileAsGiven", {"Clips/Holiday.AVI"}, Action::Run, {"Clips/Holiday.AVI"}, {}, ""},
        CommandLineCase{"SeveralFilesInOrder", {"b.avi", "a.avi", "-"}, Action::Run, {"b.avi", "a.avi", "-"}, {}, ""},
        CommandLineCase{"DashDashEndsTheOptions",
                        {"--", "-clip.avi", "--help", "-style", "--"},
                        Action::Run,
                        {"-clip.avi", "--help", "-style", "--"},
                        {},
                        ""},
        CommandLineCase{"ToolkitOptionsPassOnWithTheirValues",
                        {"-platform", "offscreen", "a.avi", "--style=fusion", "-reverse", "--display", ":3", "b.avi"},
                        Action::Run,
                        {"a.avi", "b.avi"},
                        {"-platform", "offscreen", "--style=fusion", "-reverse", "--display", ":3"},
                        ""},
        CommandLineCase{"Help", {"a.avi", "--help"}, Action::Help, {}, {}, ""},
        CommandLineCase{"ShortHelp", {"-h"}, Action::Help, {}, {}, ""},
        CommandLineCase{"Version", {"--version", "a.avi"}, Action::Version, {}, {}, ""},
        CommandLineCase{"UnknownLongOption", {"a.avi", "--frob"}, Action::Usage, {}, {}, "unrecognized option '--frob'"},
        CommandLineCase{"UnknownShortOption", {"-x"}, Action::Usage, {}, {}, "invalid option -- 'x'"},
        CommandLineCase{"AnUnknownOptionOutranksHelp", {"--frob", "--help"}, Action::Usage, {}, {},
                        "unrecognized option '--frob'"},
        CommandLineCase{"ToolkitOptionWithoutItsValue", {"a.avi", "-display"}, Action::Usage, {}, {},
                        "option '-display' requires an argument"}),
    [](const auto& info) { return std::string{info.param.name}; });

// The real program: these forms end before the toolkit starts, so they need no display. With
// neither a display nor an off-screen platform, a window would end the program with an error.
struct ProgramRun {
    // The exit code after a normal exit, or -1 when the process did not exit normally.
    int status;
    std::string out, err;
};

ProgramRun RunProgram(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the display variables removed a window could not open, so these runs also show that the
    // forms finish before any window is made.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KELVARA_PROGRAM), arguments);
    // The wait is capped at 30 seconds; a timeout fails the test, but whatever output was read is
    // still returned.
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

TEST(ProgramCommandLine, HelpVersionAndMistakesOpenNoWindow) {
    const ProgramRun help = RunProgram({QStringLiteral("--help"), QStringLiteral("clip.avi")});
    // Help exits with 0 and prints the usage even when a file is also named, and writes nothing to
    // stderr.
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: kelvara [OPTION]... [FILE]...\n")) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const ProgramRun version = RunProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    // The version line carries kVersion, and the text mentions the MIT licence.
    EXPECT_TRUE(version.out.starts_with("kelvara " + std::string(kVersion) + "\n")) << version.out;
    EXPECT_NE(version.out.find("MIT"), std::string::npos);
    EXPECT_EQ(version.err, "");

    const ProgramRun unknown = RunProgram({QStringLiteral("clip.avi"), QStringLiteral("--frob")});
    // An unknown option exits with kExitUsage and writes the error, the usage line and a hint to
    // stderr only.
    EXPECT_EQ(unknown.status, kExitUsage);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err,
              "kelvara: unrecognized option '--frob'\nUsage: kelvara [OPTION]... [FILE]...\n"
              "Try 'kelvara --help' for more information.\n");
}

// ---- Files shown from outside ----

using Bytes = std::vector<std::uint8_t>;

Bytes NotAvi() {
    Bytes bytes = samples::TwoStreamExampleAvi();
    bytes.at(8) = 'W';  // "WVI " in place of "AVI "
    return bytes;
}

// Visible top-level MainDialog windows in QApplication's order; hidden ones, such as a fixture
// dialog never shown, are left out.
QList<MainDialog*> VisibleWindows() {
    QList<MainDialog*> found;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainDialog*>(top); window != nullptr && window->isVisible()) found.push_back(window);
    }
    return found;
}

// The report the core writes for `path`, for comparison with a window's.
std::string ReportOf(const std::string& path) {
    // Runs the core reader directly into a fresh document; any message it records fails the test,
    // since the reference report must come from a readable file.
    RichTextDocument document;
    RecordingSink none;
    kelvara::OpenAviFile(path.c_str(), document, none);
    EXPECT_TRUE(none.messages.empty());
    return document.PlainText();
}

class OutsideFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The sink copies the report text at the moment of each message, so tests can see what
        // each message was shown over.
        messages.view = [this] { return dialog.reportView->PlainText(); };
        // Collection windows the dialog opens are counted in others.
        dialog.SetWindowSet(&others);
        dialog.Create();
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        // The path is returned in local file-system bytes, the form the core and OpenOnShow take.
        const std::string path = QFile::encodeName(folder.filePath(QString::fromStdString(name))).toStdString();
        samples::WriteFile(path, bytes);
        return path;
    }
    // Shows the window and lets the event loop run what was queued.
    void ShowAndSettle() {
        dialog.show();
        Settle();
    }
    // Windows opened in turn each wait for the event loop once or twice.
    static void Settle() {
        // A fixed hundred rounds, enough for a chain of windows each queued by the one before.
        for (int i = 0; i < 100; ++i) QApplication::processEvents();
    }
    std::string Shown() const { return dialog.reportView->PlainText(); }

    // Drags `data` over `target` and drops it there, through the toolkit's own delivery; tells
    // whether the drag was taken.
    static bool DragAndDrop(QWidget* target, const QMimeData& data) {
        // The drop point is the target's centre, in the target's own coordinates.
        const QPoint place = target->rect().center();
        QDragEnterEvent enter(place, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A refused enter event means the toolkit would never deliver the drop, so none is sent.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(place), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // Settling lets any open the drop queued run before the caller checks the view.
        Settle();
        return drop.isAccepted();
    }
    static std::unique_ptr<QMimeData> Files(const Strings& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        // Each path becomes a file URL, the form in which a file manager hands over files.
        for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        data->setUrls(urls);
        return data;
    }
    // Drops on the report land on its viewport, the widget that receives the scroll area's mouse
    // and drag events.
    QWidget* View() { return dialog.reportView->viewport(); }

    QTemporaryDir folder;
    ScriptedChooser chooser;
    RecordingSink messages;
    // Further windows share the chooser and the sink, so the test sees their messages too.
    WindowSet others{[this] { return new MainDialog(chooser, messages); }};
    // Declared last, so the dialog is destroyed before others and before the chooser and sink it
    // was built with.
    MainDialog dialog{chooser, messages};
};

TEST_F(OutsideFilesTest, AFileFromTheCommandLineIsShownOnceTheWindowIsUp) {
    const std::string path = Write("Holiday.AVI", samples::TwoStreamExampleAvi());
    // OpenOnShow only records the path; the open waits until the window is shown.
    dialog.OpenOnShow(path);
    Settle();
    EXPECT_EQ(Shown(), "");  // not before the window is there
    ShowAndSettle();
    EXPECT_EQ(Shown(), ReportOf(path));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(OutsideFilesTest, ARelativePathIsTakenFromTheWorkingFolder) {
    Write("clip.avi", samples::TwoStreamExampleAvi());
    const QString before = QDir::currentPath();
    // The working folder is changed before the window shows because the relative name is read when
    // the open runs, and it is put back afterwards.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    dialog.OpenOnShow("clip.avi");
    ShowAndSettle();
    QDir::setCurrent(before);
    // Write writes the same bytes again and returns the absolute path, which the reference report
    // needs.
    EXPECT_EQ(Shown(), ReportOf(Write("clip.avi", samples::TwoStreamExampleAvi())));
}

TEST_F(OutsideFilesTest, AFileThatCannotBeShownGetsTheDriversMessageOverTheEmptyView) {
    struct Case {
        std::string path;
        std::string_view message;
    };
    // The first path names a file that was never written, since ".gone" is appended after writing;
    // the last is the folder itself.
    const Case cases[] = {{Write("missing.avi", {}) + ".gone", kCantOpenMessage},
                          {Write("wave.avi", NotAvi()), kNotAviMessage},
                          {folder.path().toStdString(), kCantOpenMessage}};
    for (const Case& c : cases) {
        // Each case has its own window and sink, so exactly one message per case can be checked.
        RecordingSink sink;
        MainDialog window(chooser, sink);
        sink.view = [&window] { return window.reportView->PlainText(); };
        window.Create();
        window.OpenOnShow(c.path);
        window.show();
        Settle();
        ASSERT_EQ(sink.messages.size(), 1u) << c.path;
        EXPECT_EQ(sink.messages[0].text, c.message);
        EXPECT_EQ(sink.messages[0].caption, InspectorApp::ApplicationName());  // as for the Open command
        // The message was shown over an empty view, as no report had been written.
        EXPECT_EQ(sink.messages[0].viewText, "");
        EXPECT_TRUE(window.isVisible());  // the program goes on
    }
}

TEST_F(OutsideFilesTest, FurtherFilesEachGetAWindowAndTheSetEndsWithTheLast) {
    const std::string first = Write("first.avi", samples::TwoStreamExampleAvi());
    samples::FileLayout audio;
    audio.streams = {samples::AudioStream(0x0055, 2, 44100)};
    const std::string second = Write("second.avi", samples::BuildAvi(audio));
    const std::string missing = first + ".gone";
    QSignalSpy allClosed(&others, &WindowSet::AllClosed);
    // The next window comes only once the one before has shown its file or its message.
    others.OpenInTurn({missing, first, second});
    // Only the first window exists straight away, and it has not yet opened its file.
    EXPECT_EQ(others.Count(), 1);
    ASSERT_EQ(messages.messages.size(), 0u);
    Settle();
    // After settling all three windows exist, and only the missing file gave a message.
    EXPECT_EQ(others.Count(), 3);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kCantOpenMessage);
    MainDialog* one = nullptr;
    MainDialog* two = nullptr;
    MainDialog* gone = nullptr;
    // Windows are told apart by what they show; the one for the missing file is the visible window
    // with an empty report that is not the fixture's dialog.
    for (MainDialog* window : VisibleWindows()) {
        const std::string shown = window->reportView->PlainText();
        if (shown == ReportOf(first)) one = window;
        else if (shown == ReportOf(second)) two = window;
        else if (window != &dialog && shown.empty()) gone = window;
    }
    ASSERT_TRUE(one != nullptr && two != nullptr && gone != nullptr);
    // A closed window leaves the set once events have run.
    gone->close();
    Settle();
    EXPECT_EQ(others.Count(), 2);
    EXPECT_NE(one->pos(), two->pos());  // side by side, not one over the other

    // Escape closes a window just as the close box does, and AllClosed stays quiet while one
    // window remains.
    QTest::keyClick(one, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(others.Count(), 1);
    EXPECT_EQ(allClosed.count(), 0);
    two->close();
    Settle();
    EXPECT_EQ(others.Count(), 0);
    // AllClosed fires once, when the last window goes.
    EXPECT_EQ(allClosed.count(), 1);
}

TEST_F(OutsideFilesTest, ADroppedFileIsShownWhereverItLands) {
    const std::string path = Write("drop.avi", samples::TwoStreamExampleAvi());
    ShowAndSettle();
    // The report view, the dialog's own area and the Open button all take drops.
    for (QWidget* target : {View(), static_cast<QWidget*>(&dialog), dialog.GetDlgItem(IDC_OPEN_BUTTON)}) {
        // The view is emptied before each drop, so the check below shows that the drop filled it.
        dialog.reportView->SetSel(0, -1);
        dialog.reportView->ReplaceSel("");
        const auto data = Files({path});
        // The same drag also carries text, which must be passed over in favour of the file.
        data->setText(QStringLiteral("this text must not land in the view"));
        EXPECT_TRUE(DragAndDrop(target, *data)) << target->metaObject()->className();
        EXPECT_EQ(Shown(), ReportOf(path));
    }
    EXPECT_TRUE(messages.messages.empty());
    // A single dropped file opens in this window and not in a new one.
    EXPECT_EQ(others.Count(), 0);
}

TEST_F(OutsideFilesTest, ADroppedFileThatFailsKeepsTheEarlierReport) {
    const std::string good = Write("good.avi", samples::TwoStreamExampleAvi());
    const std::string bad = Write("bad.avi", NotAvi());
    ShowAndSettle();
    ASSERT_TRUE(DragAndDrop(View(), *Files({good})));
    // The failing drop is still accepted; the failure shows as a message.
    ASSERT_TRUE(DragAndDrop(View(), *Files({bad})));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kNotAviMessage);
    EXPECT_EQ(Shown(), ReportOf(good));
}

// A folder, or more than one file, is a collection: one window with a row per stream, and the
// window the drop landed on keeps what it shows.
TEST_F(OutsideFilesTest, AFolderOrSeveralDroppedFilesOpenOneCollectionWindow) {
    const std::string shown = Write("shown.avi", samples::TwoStreamExampleAvi());
    const std::string path = Write("many.avi", samples::TwoStreamExampleAvi());
    dialog.OpenOnShow(shown);
    ShowAndSettle();
    // Each case drops files, waits for the collection window's scan and counts its rows.
    const struct {
        Strings dropped;
        int rows;  // two streams a file; the folder holds both files
    } cases[] = {{{path, path, path}, 6}, {{QFile::encodeName(folder.path()).toStdString()}, 4}};
    int windows = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(DragAndDrop(View(), *Files(c.dropped)));
        EXPECT_EQ(others.Count(), ++windows);
        FolderWindow* collection = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<FolderWindow*>(top);
            // The last visible collection window found is taken; each is hidden after its checks,
            // so the next case finds only the new one.
            if (window != nullptr && window->isVisible()) collection = window;
        }
        ASSERT_NE(collection, nullptr);
        QSignalSpy finished(collection, &FolderWindow::ScanFinished);
        // The scan may end before the spy is attached, so the wait happens only while it is still
        // running.
        if (collection->Scanning()) {
            ASSERT_TRUE(finished.wait(10000));
        }
        EXPECT_EQ(collection->model()->rowCount(), c.rows);
        collection->hide();
    }
    // The window dropped on still shows the file it opened first.
    EXPECT_EQ(Shown(), ReportOf(shown));
    EXPECT_TRUE(messages.messages.empty());
}

// "Open Folder..." from its key, the window menu and the report's menu: a collection window
// for the folder chosen, and none when the choice is cancelled.
TEST_F(OutsideFilesTest, OpenFolderFromEachOfItsPlaces) {
    Write("one.avi", samples::TwoStreamExampleAvi());
    ShowAndSettle();
    const auto fromContextMenu = [&] {
        // The report view's own context menu is built, and the Open Folder item is triggered by
        // its text.
        std::unique_ptr<QMenu> menu(dialog.reportView->CreateContextMenu(QPoint(5, 5)));
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(QStringLiteral("Open &Folder"))) action->trigger();
        }
    };
    const std::function<void()> ways[] = {
        [&] { QTest::keyClick(&dialog, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier); },
        [&] { dialog.OnSysCommand(IDM_OPEN_FOLDER_COMMAND, 0); },
        fromContextMenu,
    };
    // Each collection window takes the keys once it is up; the key is the dialog's here.
    const auto backToTheDialog = [&] {
        // Activating the dialog again lets Ctrl+Shift+O reach it instead of the last collection
        // window.
        QApplication::setActiveWindow(&dialog);
        Settle();
    };
    int windows = 0;
    for (const auto& way : ways) {
        backToTheDialog();
        // One folder answer is queued for each way, and an empty queue afterwards shows that the
        // way asked for a folder.
        chooser.folders.push_back(folder.path());
        way();
        Settle();
        EXPECT_EQ(others.Count(), ++windows);
        EXPECT_TRUE(chooser.folders.empty());
    }
    backToTheDialog();
    // No folder is queued here, so the cancelled choice opens no window.
    ways[0]();  // cancelled
    Settle();
    EXPECT_EQ(others.Count(), windows);
    QStringList items;
    for (const QAction* action : dialog.GetSystemMenu(false)->actions()) items << action->text();
    // The window menu lists the command with an ellipsis and its shortcut.
    EXPECT_TRUE(items.contains(QString::fromUtf8("Open &Folder\u2026\tCtrl+Shift+O"))) << items.join('|').toStdString();
}

TEST_F(OutsideFilesTest, DropsWithoutALocalFileAreRefused) {
    const std::string path = Write("keep.avi", samples::TwoStreamExampleAvi());
    dialog.OpenOnShow(path);
    ShowAndSettle();
    // Three kinds of data are refused: text holding the path, a remote URL, and no data at all.
    QMimeData text;
    text.setText(QString::fromStdString(path));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/clip.avi"))});
    QMimeData nothing;
    for (const QMimeData* data : {&text, &web, &nothing}) {
        for (QWidget* target : {View(), static_cast<QWidget*>(&dialog)}) {
            // Each is refused both on the report view and on the dialog.
            EXPECT_FALSE(DragAndDrop(target, *data));
        }
    }
    EXPECT_EQ(Shown(), ReportOf(path));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(OutsideFilesTest, NoDropWhileABoxOrDialogIsOpen) {
    const std::string path = Write("later.avi", samples::TwoStreamExampleAvi());
    ShowAndSettle();
    const auto data = Files({path});
    {
        // An application-modal box stops drops on the window behind it.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("kelvara"), QStringLiteral("A message"), QMessageBox::Ok, &dialog);
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        Settle();
        EXPECT_FALSE(DragAndDrop(View(), *data));
    }
    {
        // A window-modal About dialog stops drops on its parent dialog as well.
        AboutDialog about(&dialog);
        about.Create();
        about.setWindowModality(Qt::WindowModal);
        about.show();
        Settle();
        EXPECT_FALSE(DragAndDrop(&dialog, *data));
    }
    // Neither refused drop opened the file, so the view is still empty.
    EXPECT_EQ(Shown(), "");
    // Once they are gone, the same drop is taken.
    Settle();
    EXPECT_TRUE(DragAndDrop(View(), *data));
    EXPECT_EQ(Shown(), ReportOf(path));
}

// A file manager writes a name that is not UTF-8 percent-encoded byte by byte.
TEST_F(OutsideFilesTest, ADroppedFileWhoseNameIsNotUtf8Opens) {
    // The name is built from raw bytes and holds one byte that is not valid UTF-8.
    const std::string path = QFile::encodeName(folder.path()).toStdString() + "/caf\xE9.avi";
    samples::WriteFile(path, samples::TwoStreamExampleAvi());
    // The folder cannot remove a name that a QString cannot hold.
    const std::unique_ptr<const char, int (*)(const char*)> removed(path.c_str(), ::unlink);
    ShowAndSettle();
    QMimeData data;
    // Percent-encoding the raw bytes, with "/" left plain, gives a file URL that carries the byte
    // itself and not a UTF-8 form of it.
    const QUrl url = QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
    ASSERT_TRUE(url.toEncoded().endsWith("/caf%E9.avi")) << url.toEncoded().toStdString();
    data.setUrls({url});
    // DroppableFiles gives back the very same bytes, not a re-encoded name.
    EXPECT_EQ(dialog.DroppableFiles(&data), Strings{path});
    ASSERT_TRUE(DragAndDrop(View(), data));
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front().text;
    EXPECT_EQ(Shown(), ReportOf(path));
    // The title shows the name decoded for display, followed by an em dash and the program's name.
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("caf\u00e9.avi \u2014 Kelvara"));
}

// Windows can be told apart in a task bar: each is named after the file it shows, decoded as
// the file's texts are, and as the user chose it (the Open command reads it lower-cased).
TEST_F(OutsideFilesTest, TheTitleNamesTheFileShown) {
    const QString kelvara = QStringLiteral("Kelvara");
    const std::string chosen = Write("Tr\xC3\xA4ume.AVI", samples::TwoStreamExampleAvi());
    const std::string bad = Write("bad.avi", NotAvi());
    // With no file open the title is just the program's name, both before and after showing.
    EXPECT_EQ(dialog.windowTitle(), kelvara);
    ShowAndSettle();
    EXPECT_EQ(dialog.windowTitle(), kelvara);

    // decodeName turns the file's bytes back into the QString a chooser would return.
    chooser.answers.push_back(QFile::decodeName(QByteArray::fromStdString(chosen)));
    dialog.OnOpenAviFile();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Tr\u00e4ume.AVI \u2014 Kelvara"));
    dialog.OpenDroppedFiles({bad});  // a file that gets a message leaves the report and its name
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Tr\u00e4ume.AVI \u2014 Kelvara"));
    dialog.OnOpenAviFile();  // cancelled: the view is emptied, and so is the title
    EXPECT_EQ(dialog.windowTitle(), kelvara);

    // From the command line, in a further window.
    const std::string further = Write("second.avi", samples::TwoStreamExampleAvi());
    // A file for a further window; the fixture's dialog is visible too, hence two windows below.
    others.OpenInTurn({further});
    Settle();
    const QList<MainDialog*> windows = VisibleWindows();
    ASSERT_EQ(windows.size(), 2);
    for (MainDialog* window : windows) {
        if (window != &dialog) {
            EXPECT_EQ(window->windowTitle(), QString::fromUtf8("second.avi \u2014 Kelvara"));
        }
    }
}

TEST_F(OutsideFilesTest, AFileCanBeOpenedBeforeTheWindowIsMade) {
    const std::string path = Write("early.avi", samples::TwoStreamExampleAvi());
    MainDialog early(chooser, messages);
    // OpenDroppedFiles is called before Create, and it must still leave a report view holding the
    // file's report.
    early.OpenDroppedFiles({path});
    ASSERT_NE(early.reportView, nullptr);
    EXPECT_EQ(early.reportView->PlainText(), ReportOf(path));
}

}  // namespace
}  // namespace kelvara::app
