// The collection window's table off screen: typed sorting, the search, failures as rows, the
// copied columns, remembered columns and cancelling.
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/FolderModel.h"
#include "app/FolderWindow.h"
#include "samples/AviBuilder.h"

namespace kelvara::app {
namespace {

using Strings = std::vector<std::string>;

// A file with one audio stream of format tag 0x0001 and no video stream, so its frame-size cells
// are blank.
samples::FileLayout Audio(std::uint32_t rate, std::uint16_t channels) {
    samples::FileLayout layout;
    layout.streams = {samples::AudioStream(0x0001, channels, rate)};
    return layout;
}

// The same frame size goes into the main header and the stream's bitmap header, and the file has
// no audio stream, so its rate and channel cells are blank.
samples::FileLayout Video(std::uint32_t width, std::uint32_t height) {
    samples::FileLayout layout;
    layout.width = width;
    layout.height = height;
    samples::StreamLayout video = samples::VideoStream("DIB ", 25, 1, 250);
    video.bitmapWidth = width;
    video.bitmapHeight = height;
    layout.streams = {video};
    return layout;
}

class FolderWindowTest : public ::testing::Test {
protected:
    // Test mode moves the standard locations, so the settings the windows write do not land among
    // the user's own.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Clearing the settings before each test stops the widths and hidden columns saved by
        // RemembersColumnWidthsAndHiddenColumns from carrying over into other tests.
        QSettings(QStringLiteral("kelvara"), QStringLiteral("kelvara")).clear();
    }
    // Path("") gives the temporary folder itself, which the scanning tests open as a single path;
    // encodeName yields the local file-name encoding.
    std::string Path(const std::string& name) const {
        return QFile::encodeName(folder.filePath(QString::fromStdString(name))).toStdString();
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        samples::WriteFile(Path(name), bytes);
        return Path(name);
    }
    // A window over `paths`, once every row is in.
    std::unique_ptr<FolderWindow> Scanned(const Strings& paths) {
        auto window = std::make_unique<FolderWindow>(nullptr);
        // The unique_ptr owns the window, so closing it must not delete it; the spy is attached
        // before Open so that a scan which finishes at once is still caught.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QSignalSpy finished(window.get(), &FolderWindow::ScanFinished);
        window->Open(paths);
        EXPECT_TRUE(finished.wait(20000));
        return window;
    }
    // The file names of the rows as the table shows them.
    static Strings ShownFiles(const FolderWindow& window) {
        Strings names;
        // Reads through filter() rather than the model, so the names come out in the current sort
        // and search order; only the last path segment is kept.
        for (int row = 0; row < window.filter()->rowCount(); ++row) {
            const QString path = window.filter()->index(row, FolderModel::File).data().toString();
            names.push_back(path.section(QLatin1Char('/'), -1).toStdString());
        }
        return names;
    }
    // Three audio-only and three video-only files, so each typed column has three blank cells.
    void WriteSixFiles() {
        Write("a.avi", samples::BuildAvi(Audio(8000, 1)));
        Write("b.avi", samples::BuildAvi(Audio(44100, 2)));
        Write("c.avi", samples::BuildAvi(Audio(11025, 6)));
        Write("d.avi", samples::BuildAvi(Video(1920, 1080)));
        Write("e.avi", samples::BuildAvi(Video(320, 240)));
        Write("f.avi", samples::BuildAvi(Video(640, 480)));
    }

    QTemporaryDir folder;
};

// Numbers compare as numbers (8000 Hz before 11025 Hz, 1920x1080 after 640x480), blank cells
// gather first, and rows that compare equal keep the scan's order.
TEST_F(FolderWindowTest, SortsByTypedValuesWithBlanksFirst) {
    WriteSixFiles();
    const auto window = Scanned({Path("")});
    ASSERT_EQ(window->model()->rowCount(), 6);
    // In ascending sampling rate, the video files d, e and f have no rate and come first in scan
    // order, then 8000 (a), 11025 (c) and 44100 (b). In descending frame size, 1920x1080 (d),
    // 640x480 (f) and 320x240 (e) lead, and the blank cells of a, b and c come last.
    const struct {
        int column;
        Qt::SortOrder order;
        Strings files;
    } cases[] = {
        {FolderModel::SamplingRate, Qt::AscendingOrder, {"d.avi", "e.avi", "f.avi", "a.avi", "c.avi", "b.avi"}},
        {FolderModel::Channels, Qt::AscendingOrder, {"d.avi", "e.avi", "f.avi", "a.avi", "b.avi", "c.avi"}},
        {FolderModel::FrameSize, Qt::AscendingOrder, {"a.avi", "b.avi", "c.avi", "e.avi", "f.avi", "d.avi"}},
        {FolderModel::FrameSize, Qt::DescendingOrder, {"d.avi", "f.avi", "e.avi", "a.avi", "b.avi", "c.avi"}},
        {FolderModel::File, Qt::DescendingOrder, {"f.avi", "e.avi", "d.avi", "c.avi", "b.avi", "a.avi"}},
    };
    for (const auto& c : cases) {
        window->table()->sortByColumn(c.column, c.order);
        EXPECT_EQ(ShownFiles(*window), c.files) << "column " << c.column << " order " << c.order;
    }
}

// The search looks in the text columns, in any letter case, and not in the numbers.
TEST_F(FolderWindowTest, SearchesTheTextColumns) {
    WriteSixFiles();
    const auto window = Scanned({Path("")});
    // "44100" finds nothing because the numeric columns are not searched, "B.AVI" finds b.avi
    // despite its case, and an empty search shows every row again.
    const struct {
        const char* search;
        Strings files;
    } cases[] = {
        {"B.AVI", {"b.avi"}},
        {"video", {"d.avi", "e.avi", "f.avi"}},
        {"44100", {}},
        {"", {"a.avi", "b.avi", "c.avi", "d.avi", "e.avi", "f.avi"}},
    };
    for (const auto& c : cases) {
        window->search()->setText(QString::fromUtf8(c.search));
        EXPECT_EQ(ShownFiles(*window), c.files) << c.search;
    }
}

// A file that cannot be opened, is not an AVI file or is corrupted is a row that says so and
// why; no message box comes up for any of them.
TEST_F(FolderWindowTest, FailuresAreRowsWithTheirReason) {
    // The three failures are a path that does not exist, a RIFF header whose form is WAVE rather
    // than AVI, and the first 200 bytes of a valid file. The cut file's empty reason makes its
    // contains check always pass, so only its message is tested.
    const std::vector<std::uint8_t> whole = samples::TwoStreamExampleAvi();
    const struct {
        std::string path;
        const char* message;
        const char* reason;
    } cases[] = {
        {Path("missing.avi"), "Can't open the AVI file!", "No such file"},
        {Write("wave.avi", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}), "The file isn't the AVI file!",
         "no AVI form type"},
        {Write("cut.avi", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 200)), "The file is corrupted!", ""},
    };
    Strings paths;
    for (const auto& c : cases) paths.push_back(c.path);
    const auto window = Scanned(paths);
    // Row i is checked against cases[i], so the rows must keep the order in which the paths were
    // given.
    ASSERT_EQ(window->model()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const FolderRow& shown = window->model()->Row(row);
        EXPECT_EQ(shown.severity, FolderRow::Severity::Failure) << cases[row].path;
        EXPECT_TRUE(shown.findings.startsWith(QString::fromUtf8(cases[row].message))) << shown.findings.toStdString();
        EXPECT_TRUE(shown.findings.contains(QString::fromUtf8(cases[row].reason))) << shown.findings.toStdString();
        // Each failure row must carry an icon in its findings column, besides its text.
        EXPECT_FALSE(window->model()->index(row, FolderModel::Findings).data(Qt::DecorationRole).isNull());
    }
    // No top-level widget may be a message box once the scan has finished.
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QMessageBox*>(top), nullptr);
}

// The copy's header row names --csv's columns for the columns shown, in the order shown.
TEST_F(FolderWindowTest, CopyNamesTheShownColumnsAsCsvDoes) {
    Write("b.avi", samples::BuildAvi(Audio(44100, 2)));
    const auto window = Scanned({Path("")});
    // With seven columns hidden and Kind moved to the front, the header row must list the --csv
    // names of the remaining columns in their visual order, starting with kind and then path.
    QHeaderView* header = window->table()->horizontalHeader();
    for (const int hidden : {FolderModel::Company, FolderModel::Fps, FolderModel::SamplingRate, FolderModel::Channels,
                             FolderModel::Duration, FolderModel::BitRate, FolderModel::Playable}) {
        window->table()->setColumnHidden(hidden, true);
    }
    header->moveSection(header->visualIndex(FolderModel::Kind), 0);
    window->table()->selectAll();
    const QStringList lines = window->SelectedRowsText().split(QLatin1Char('\n'));
    // The text ends with a newline, so splitting it gives an empty third element.
    ASSERT_EQ(lines.size(), 3);  // the header, the row, and the end of the last line
    EXPECT_EQ(lines[0], QStringLiteral("kind\tpath\tnumber\tformatName\tcompression\tframeWidth\tframeHeight\tfindings\treason"));
    EXPECT_EQ(lines[1].split(QLatin1Char('\t')).value(0), QStringLiteral("audio"));
    EXPECT_EQ(lines[1].split(QLatin1Char('\t')).value(1), QString::fromStdString(Path("b.avi")));
}

// The first window is shown and then closed so that its widths and hidden columns are saved; the
// second is only constructed and must already read them back, while Findings, which was never
// hidden, stays visible.
TEST_F(FolderWindowTest, RemembersColumnWidthsAndHiddenColumns) {
    {
        FolderWindow window(nullptr);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        window.table()->setColumnWidth(FolderModel::File, 333);
        window.table()->setColumnHidden(FolderModel::Company, true);
        window.close();
    }
    FolderWindow again(nullptr);
    EXPECT_EQ(again.table()->columnWidth(FolderModel::File), 333);
    EXPECT_TRUE(again.table()->isColumnHidden(FolderModel::Company));
    EXPECT_FALSE(again.table()->isColumnHidden(FolderModel::Findings));
}

// Cancel stops the workers: the rows found so far stay, and the window says it was cancelled.
TEST_F(FolderWindowTest, CancelKeepsTheRowsFoundSoFar) {
    const std::vector<std::uint8_t> bytes = samples::TwoStreamExampleAvi();
    // 3000 copies give a folder large enough that CancelScan, called straight after Open, lands
    // while workers are still busy.
    for (int i = 0; i < 3000; ++i) Write("clip" + std::to_string(i) + ".avi", bytes);
    FolderWindow window(nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy finished(&window, &FolderWindow::ScanFinished);
    window.Open({Path("")});
    window.CancelScan();
    ASSERT_TRUE(finished.wait(20000));
    // Once ScanFinished arrives the window no longer reports a scan, holds fewer rows than a full
    // scan, and still allows export of the rows it kept.
    EXPECT_FALSE(window.Scanning());
    EXPECT_LT(window.model()->rowCount(), 6000);
    EXPECT_TRUE(window.summary()->text().startsWith(QStringLiteral("Cancelled"))) << window.summary()->text().toStdString();
    EXPECT_TRUE(window.exportAction()->isEnabled());
}

}  // namespace
}  // namespace kelvara::app
