/*
 * Drives a real MainDialog through keys, mouse and context-menu events and direct command calls,
 * and checks its layout, focus, modal results, report view, window menu and icons. The fixture
 * creates and shows a dialog wired to a ScriptedChooser and a RecordingSink, so a file prompt or
 * message the dialog raises is counted or recorded instead of waiting for a user. Tests that end
 * the dialog go through ResultOf, which queues the input and then enters exec, and they show the
 * dialog again before the next case. The free tests at the end check the icon resource's bytes and
 * the minimised-icon position helper without a dialog.
 */
#include "app/MainDialog.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/AboutDialog.h"
#include "app/Application.h"
#include "app/Resources.h"
#include "platform-qt/MessageBox.h"
#include "tests/gui/GuiTestSupport.h"

namespace kelvara::app {
namespace {

using platform::qt::MapDialogRect;
using testing::ClosingModals;
using testing::RecordingSink;
using testing::ScriptedChooser;

// Each test gets a fresh dialog, so no chooser answers, recorded messages or report text carry
// from one test into the next.
class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Create builds the controls before show. Waiting for the window to become active lets
        // focus and key tests start from the dialog's own initial focus; if it never activates,
        // ASSERT ends the test there.
        dialog.Create();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Gives null when the item with that id is not a QPushButton, so callers pass only ids that
    // name buttons.
    QPushButton* Button(int id) { return qobject_cast<QPushButton*>(dialog.GetDlgItem(id)); }
    // Ends the dialog's modal run with a key and gives its result; the dialog runs for real.
    int ResultOf(const std::function<void()>& keys) {
        // A zero-delay timer fires only once exec has started its event loop, so the keys reach
        // the dialog while it runs modally. Sent before exec, they would act on a non-modal
        // dialog, and nothing would end the run that follows.
        QTimer::singleShot(0, &dialog, keys);
        return dialog.exec();
    }

    ScriptedChooser chooser;
    RecordingSink messages;
    // chooser and messages are declared first, so they are built before the dialog that is given
    // them and destroyed after it.
    MainDialog dialog{chooser, messages};
};

TEST_F(MainDialogTest, ControlsSitAtTheirTemplatePlacesInPixels) {
    // Template coordinates are in dialog units; MapDialogRect turns them into pixels with the
    // dialog's own base units, so these checks hold for whatever font the dialog measured.
    const auto base = dialog.BaseUnits();
    EXPECT_EQ(dialog.size(), MapDialogRect(QRect(0, 0, 445, 279), base).size());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());  // fixed size
    EXPECT_FALSE(dialog.isSizeGripEnabled());
    // Neither a minimise nor a maximise button is offered, in keeping with the fixed size checked
    // above.
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kelvara"));
    // Close and Open share one size and the bottom row; the report view ends above them, and its
    // right edge lines up with Close's.
    EXPECT_EQ(dialog.GetDlgItem(IDOK)->geometry(), MapDialogRect(QRect(376, 258, 62, 14), base));
    EXPECT_EQ(dialog.GetDlgItem(IDC_REPORT_VIEW)->geometry(), MapDialogRect(QRect(7, 7, 431, 244), base));
    EXPECT_EQ(dialog.GetDlgItem(IDC_OPEN_BUTTON)->geometry(), MapDialogRect(QRect(7, 258, 62, 14), base));
    EXPECT_EQ(Button(IDOK)->text(), QStringLiteral("Close"));
    EXPECT_EQ(Button(IDC_OPEN_BUTTON)->text(), QStringLiteral("Open AVI File"));

    // Centred in the screen's work area.
    const QRect area = dialog.screen()->availableGeometry();
    // One pixel of difference is allowed because an odd leftover cannot be split evenly on both
    // sides.
    EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(dialog.frameGeometry().center().y() - area.center().y()), 1);
}

TEST_F(MainDialogTest, TheStandInFontGivesTheTemplatesBaseUnitsAt96Dpi) {
    // Base units depend on both the font and the logical DPI, so the exact numbers are only
    // checked on a 96 DPI screen.
    if (dialog.logicalDpiX() != 96 || dialog.logicalDpiY() != 96) GTEST_SKIP() << "screen is not 96 DPI";
    EXPECT_EQ(QFontInfo(dialog.font()).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(dialog.BaseUnits().x, 6);
    EXPECT_EQ(dialog.BaseUnits().y, 13);
    // The About picture's place comes out within a few pixels of the 100 x 74 picture.
    const QRect place = MapDialogRect(QRect(7, 7, 67, 46), dialog.BaseUnits());
    EXPECT_LE(std::abs(place.width() - 100), 3);
    EXPECT_LE(std::abs(place.height() - 74), 3);
}

TEST_F(MainDialogTest, StartsEmptyWithCloseFocusedAndDefault) {
    EXPECT_EQ(dialog.reportView->TextLength(), 0);
    // Focus starts on Close even though the report view comes before it in tab order.
    EXPECT_EQ(QApplication::focusWidget(), Button(IDOK));
    EXPECT_TRUE(Button(IDOK)->isDefault());
    EXPECT_FALSE(Button(IDC_OPEN_BUTTON)->isDefault());
    // The report is read-only, keeps no undo history and does not wrap, so long report lines
    // scroll sideways instead of breaking.
    EXPECT_TRUE(dialog.reportView->isReadOnly());
    EXPECT_FALSE(dialog.reportView->document()->isUndoRedoEnabled());
    EXPECT_EQ(dialog.reportView->lineWrapMode(), QTextEdit::NoWrap);

    // Tab goes round in template order.
    std::vector<QWidget*> order;
    // Four presses starting from Close give the view, Open, Close and the view again, which shows
    // the cycle has three stops and wraps round.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{dialog.reportView, Button(IDC_OPEN_BUTTON), Button(IDOK), dialog.reportView}));
}

TEST_F(MainDialogTest, KeysEndTheDialogWithTheirResults) {
    // Return on the dialog presses the default Close button, so the result is IDOK.
    EXPECT_EQ(ResultOf([&] { QTest::keyClick(&dialog, Qt::Key_Return); }), IDOK);
    // exec hides the dialog when its run ends, so each case shows it again before the next modal
    // run.
    dialog.show();
    dialog.reportView->setFocus();
    // Return and keypad Enter typed into the read-only report view are not kept by the view; they
    // still press the default button.
    EXPECT_EQ(ResultOf([&] { QTest::keyClick(dialog.reportView, Qt::Key_Return); }), IDOK);
    dialog.show();
    dialog.reportView->setFocus();
    EXPECT_EQ(ResultOf([&] { QTest::keyClick(dialog.reportView, Qt::Key_Enter, Qt::KeypadModifier); }), IDOK);
    dialog.show();
    // Escape, like the close box below, ends the run with kIdCancel rather than IDOK.
    EXPECT_EQ(ResultOf([&] { QTest::keyClick(&dialog, Qt::Key_Escape); }), platform::qt::kIdCancel);
    dialog.show();
    Button(IDOK)->setFocus();
    EXPECT_EQ(ResultOf([&] { QTest::keyClick(Button(IDOK), Qt::Key_Space); }), IDOK);
    dialog.show();
    EXPECT_EQ(ResultOf([&] { dialog.close(); }), platform::qt::kIdCancel);  // the close box
    // None of these keys may raise a message or ask for a file.
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(chooser.asked, 0);
}

TEST_F(MainDialogTest, SpaceOnTheFocusedOpenButtonRunsTheOpenCommand) {
    // Space on a focused push button clicks it, so this runs the Open command. No answer is
    // queued, so the choice comes back cancelled and the prompt message follows.
    Button(IDC_OPEN_BUTTON)->setFocus();
    QTest::keyClick(Button(IDC_OPEN_BUTTON), Qt::Key_Space);
    EXPECT_EQ(chooser.asked, 1);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Please choose the AVI file");
}

TEST_F(MainDialogTest, TheReportViewCanBeSelectedAndCopiedButNotEdited) {
    // ReplaceSel at the caret of the empty view inserts the text, giving a known report to try
    // editing and copying.
    dialog.reportView->ReplaceSel("report text");
    dialog.reportView->setFocus();
    // Typed letters and a Backspace must leave the read-only text exactly as it was.
    QTest::keyClicks(dialog.reportView, "xyz");
    QTest::keyClick(dialog.reportView, Qt::Key_Backspace);
    EXPECT_EQ(dialog.reportView->PlainText(), "report text");
    // Ctrl+A then Ctrl+C selects everything and copies it to the system clipboard, which is read
    // back below.
    QTest::keyClick(dialog.reportView, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog.reportView, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), QStringLiteral("report text"));
    EXPECT_TRUE(copied->hasHtml());  // the formatting goes along
}

TEST_F(MainDialogTest, TabStopsEveryHalfInch) {
    // The tab stop distance must equal half the view's horizontal logical DPI, for example 48
    // pixels at 96 DPI.
    EXPECT_DOUBLE_EQ(dialog.reportView->tabStopDistance(), dialog.reportView->logicalDpiX() / 2.0);
}

TEST_F(MainDialogTest, MessageBoxesAreModalWarningsOwnedByTheDialog) {
    // The dialog is given as owner; each ShowMessage call runs a modal box that something has to
    // accept before the next call runs.
    platform::qt::MessageBox boxes(&dialog);
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        bool ownedByDialog;
    };
    std::vector<Seen> seen;
    QTimer timer;
    // Because each box is modal, a 5 ms timer polls for the active modal widget, records what it
    // shows and accepts it; seen therefore fills in the order of the calls.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                            box->parentWidget() == &dialog});
            box->accept();
        }
    });
    timer.start(5);
    boxes.ShowMessage("The file is corrupted!", "kelvara", MessageIcon::Exclamation);
    boxes.ShowMessage("Please choose the AVI file", "AVI Files Info", MessageIcon::None);
    // A file's name in a message: its UTF-8 folder and its Windows code page name both read right.
    boxes.ShowMessage("The file could not be read.\n\nseek outside '/clips/Tr\xC3\xA4ume/caf\xE9.avi'", "kelvara",
                      MessageIcon::Exclamation);
    // The timer is stopped before the checks so it cannot catch any later modal window.
    timer.stop();
    ASSERT_EQ(seen.size(), 3u);
    // Both names read right in one message: the UTF-8 folder comes out as ä and the single code
    // page byte as é.
    EXPECT_EQ(seen[2].text, QString::fromUtf8("The file could not be read.\n\nseek outside '/clips/Tr\u00e4ume/caf\u00e9.avi'"));
    EXPECT_EQ(seen[0].title, QStringLiteral("kelvara"));
    EXPECT_EQ(seen[0].text, QStringLiteral("The file is corrupted!"));
    // An Exclamation icon is shown as QMessageBox::Warning, and None as NoIcon.
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(seen[1].icon, QMessageBox::NoIcon);
    for (const Seen& box : seen) {
        // Every box offers only an OK button and is parented to the dialog.
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
        EXPECT_TRUE(box.ownedByDialog);
    }
}

TEST_F(MainDialogTest, TheReportViewHasANameForScreenReaders) {
    // Screen readers get the name through Qt's accessibility interface; a null interface would
    // mean the widget is not exposed at all.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(dialog.reportView);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Report"));
}

TEST_F(MainDialogTest, TheReportPageStaysLightUnderADarkTheme) {
    // The application palette is saved here and put back at the end; the checks use EXPECT, so a
    // failing one cannot skip the restore and leave the dark palette for later tests.
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    dark.setColor(QPalette::Text, Qt::white);
    QApplication::setPalette(dark);
    // A second dialog is made after the palette change so that it is built under the dark theme;
    // the fixture's dialog was created before it.
    MainDialog themed(chooser, messages);
    themed.Create();
    EXPECT_EQ(themed.palette().color(QPalette::Window), QColor(30, 30, 30));  // the dialog follows the theme
    // The report view keeps a white page and black text, while the dialog around it takes the
    // theme's dark window colour.
    EXPECT_EQ(themed.reportView->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(themed.reportView->palette().color(QPalette::Text), QColor(Qt::black));
    QApplication::setPalette(saved);
}

TEST_F(MainDialogTest, TheWindowMenuEndsWithTheAboutItem) {
    // The window menu is checked at both ends: Close with its shortcut text comes first, and a
    // separator then the About item come last.
    const QList<QAction*> items = dialog.GetSystemMenu(false)->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items.front()->text(), QStringLiteral("&Close\tAlt+F4"));
    EXPECT_EQ(dialog.GetSystemMenu(false)->CommandOf(items.front()), platform::qt::kScClose);
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
    EXPECT_EQ(items.back()->text(), QStringLiteral("&About Kelvara"));
    EXPECT_EQ(dialog.GetSystemMenu(false)->CommandOf(items.back()), IDM_ABOUT_COMMAND);
}

TEST_F(MainDialogTest, SystemCommandsOpenAboutOnlyForItsId) {
    // Text is put in the report first, so it can be seen that none of the system commands below
    // clears it.
    dialog.reportView->ReplaceSel("kept");
    // Each case sends one system command id; ClosingModals gives the class names of the modal
    // windows that appeared during it, and opensAbout says whether the About dialog must be among
    // them.
    const struct {
        std::uint32_t id;
        bool opensAbout;
    } cases[] = {{16, true}, {31, true}, {0x10010, true}, {15, false}, {32, false}};
    for (const auto& c : cases) {
        const auto seen = ClosingModals([&] { dialog.OnSysCommand(c.id, 0); });
        EXPECT_EQ(seen, c.opensAbout ? std::vector<std::string>{"kelvara::app::AboutDialog"} : std::vector<std::string>{})
            << "id " << c.id;
        // The dialog must stay open whatever the id.
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(dialog.reportView->PlainText(), "kept");
    // This system command id ends the modal run with kIdCancel.
    EXPECT_EQ(ResultOf([&] { dialog.OnSysCommand(0xF060, 0); }), platform::qt::kIdCancel);
}

TEST_F(MainDialogTest, TheMenuOpensFromMouseAndKeysAndAPicksAbout) {
    // Runs a gesture, tells whether the popup it left active is the dialog's window menu, and
    // closes that popup so the next gesture starts with no menu open.
    const auto openedBy = [&](const std::function<void()>& gesture) {
        gesture();
        QMenu* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const bool isSystemMenu = popup == dialog.GetSystemMenu(false);
        if (popup != nullptr) popup->close();
        return isSystemMenu;
    };
    // Alt+Space on the dialog and Shift+F10 in the report view both open the window menu.
    EXPECT_TRUE(openedBy([&] { QTest::keyClick(&dialog, Qt::Key_Space, Qt::AltModifier); }));
    EXPECT_TRUE(openedBy([&] { QTest::keyClick(dialog.reportView, Qt::Key_F10, Qt::ShiftModifier); }));
    EXPECT_TRUE(openedBy([&] {
        // A keyboard context-menu event on the Close button also gives the window menu, as does a
        // mouse one on the dialog's own area below.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), dialog.GetDlgItem(IDOK)->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(dialog.GetDlgItem(IDOK), &event);
    }));
    EXPECT_TRUE(openedBy([&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 440), dialog.mapToGlobal(QPoint(300, 440)));
        QApplication::sendEvent(&dialog, &event);
    }));
    // The menu keys on the report view reach the window's menu too.
    EXPECT_TRUE(openedBy([&] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), dialog.reportView->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(dialog.reportView->viewport(), &event);
    }));
    // A right-click in the report view gives the view's own menu instead.
    EXPECT_FALSE(openedBy([&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), dialog.reportView->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(dialog.reportView->viewport(), &event);
    }));

    const auto seen = ClosingModals([&] {
        QTest::keyClick(&dialog, Qt::Key_Space, Qt::AltModifier);
        // With the window menu open, A picks the About item through its &About mnemonic, and the
        // About dialog is the only modal window seen.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
    });
    EXPECT_EQ(seen, std::vector<std::string>{"kelvara::app::AboutDialog"});
}

TEST_F(MainDialogTest, F1AloneAsksForHelp) {
    // Shift+F1 must not count as help; only plain F1 records the help message, with the
    // application name as caption.
    QTest::keyClick(&dialog, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(messages.messages.empty());
    QTest::keyClick(&dialog, Qt::Key_F1);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kHelpMessage);
    EXPECT_EQ(messages.messages[0].caption, InspectorApp::ApplicationName());
}

TEST_F(MainDialogTest, BothWindowIconsAreTheOneLoadedIcon) {
    EXPECT_FALSE(dialog.appIcon.isNull());
    // Equal cache keys show that the window icon and the drag icon share the one loaded icon's
    // data rather than being loaded again.
    EXPECT_EQ(dialog.windowIcon().cacheKey(), dialog.appIcon.cacheKey());
    EXPECT_EQ(dialog.OnQueryDragIcon().cacheKey(), dialog.appIcon.cacheKey());
    const QList<QSize> sizes = dialog.appIcon.availableSizes();
    // The loaded icon must offer each of the three square sizes.
    for (const int side : {16, 32, 48}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
}

TEST(AppIconTest, TheIconGroupHoldsNineImagesInOrder) {
    // Reads the icon resource's raw bytes and checks them against the ICO layout: a 6-byte header
    // whose bytes 2 and 3 hold the type and bytes 4 and 5 the image count, then one 16-byte
    // directory entry per image.
    QFile file(QStringLiteral(":/kelvara/kelvara.ico"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Reads a byte as unsigned, so values of 128 and above do not come out negative.
    const auto byte = [&](int at) { return static_cast<int>(static_cast<std::uint8_t>(bytes.at(at))); };
    // The header and all nine directory entries must be present before any entry is read.
    ASSERT_GE(bytes.size(), 6 + 9 * 16);
    EXPECT_EQ(byte(2) | byte(3) << 8, 1);  // an icon, not a cursor
    ASSERT_EQ(byte(4) | byte(5) << 8, 9);
    // Expected entries: three sizes from large to small, repeated for each of three colour depths.
    const int sides[] = {48, 32, 16, 48, 32, 16, 48, 32, 16};
    const int depths[] = {4, 4, 4, 8, 8, 8, 24, 24, 24};
    QImageReader reader(&file);
    // readAll left the file at its end, so it is rewound before the reader looks at it.
    file.seek(0);
    ASSERT_EQ(reader.imageCount(), 9);
    for (int i = 0; i < 9; ++i) {
        // Entry i starts at 6 + 16 × i, for example 54 for the fourth image; its first two bytes
        // are width and height and bytes 6 and 7 the bits per pixel, low byte first.
        const int entry = 6 + 16 * i;
        EXPECT_EQ(byte(entry), sides[i]) << "image " << i;
        EXPECT_EQ(byte(entry + 1), sides[i]) << "image " << i;
        EXPECT_EQ(byte(entry + 6) | byte(entry + 7) << 8, depths[i]) << "image " << i;
        ASSERT_TRUE(reader.jumpToImage(i));
        // The decoded image must have the size its directory entry gives, so the entry and the
        // image data agree.
        EXPECT_EQ(reader.read().size(), QSize(sides[i], sides[i])) << "image " << i;
    }
}

TEST(MinimisedIconTest, CentredAsTheWindowSystemRounds) {
    // The expected points agree with (side − 32 + 1) / 2 truncated toward zero: 36 gives 2, 33
    // gives 1, 32 gives 0, and 0 gives −31 / 2 = −15 rather than −16.
    const struct {
        int side;
        QPoint at;
    } cases[] = {{36, {2, 2}}, {33, {1, 1}}, {0, {-15, -15}}, {32, {0, 0}}};
    for (const auto& c : cases) {
        EXPECT_EQ(MinimisedIconPosition(QRect(0, 0, c.side, c.side), QSize(32, 32)), c.at) << c.side;
    }
}

}  // namespace
}  // namespace kelvara::app
