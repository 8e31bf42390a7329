/*
 * Tests the about box against its dialog template. The main dialog is created, shown and made
 * active first, so the about box has an owner to centre over. Sizes and positions are then
 * compared with template rectangles mapped through MapDialogRect using the about box's own base
 * units. The key test queues each key press with a zero-delay timer, because DoModal runs its own
 * loop and returns only when the dialog ends. The last test reads the bitmap resource's header
 * bytes directly rather than going through an image loader.
 */
#include "app/AboutDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/MainDialog.h"
#include "app/Resources.h"
#include "tests/gui/GuiTestSupport.h"

namespace kelvara::app {
namespace {

using platform::qt::MapDialogRect;

// The owner must be active before the about box is shown, so the centring check compares against a
// window that is already placed; a Manhattan distance of 2 allows a pixel or so of rounding
// between the two centres.
TEST(AboutDialogTest, ShowsItsControlsCentredOverTheMainDialog) {
    testing::ScriptedChooser chooser;
    testing::RecordingSink messages;
    MainDialog owner(chooser, messages);
    owner.Create();
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

    AboutDialog about(&owner);
    about.Create();
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    const auto base = about.BaseUnits();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Kelvara"));
    // The expected size comes from the template's 255 by 62 units mapped with the dialog's own
    // base units, so the check follows those units rather than fixed pixels.
    EXPECT_EQ(about.size(), MapDialogRect(QRect(0, 0, 255, 62), base).size());
    EXPECT_LE((about.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);

    // OK is looked up by its id; it must hold the focus and be the default button, which is what
    // lets Return close the dialog.
    auto* ok = qobject_cast<QPushButton*>(about.GetDlgItem(IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(about.focusWidget(), ok);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), MapDialogRect(QRect(198, 7, 50, 14), base));

    // The texts in template order, each within its place; the picture at its own size.
    const QList<QLabel*> labels = about.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    // Five direct children are expected, the four texts in template order and then the picture,
    // matching the order in which findChildren returns them.
    ASSERT_EQ(labels.size(), 5);
    const QRect places[] = {{81, 8, 119, 8}, {81, 18, 119, 8}, {81, 34, 111, 8}, {81, 44, 96, 8}};
    for (int i = 0; i < 4; ++i) {
        const QLabel* label = labels[i];
        EXPECT_EQ(label->geometry(), MapDialogRect(places[i], base)) << i;
        // The rendered width of each text must not exceed its label's width, so no text is clipped
        // at the edge of its place.
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
            << label->text().toStdString() << " does not fit";
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Kelvara"));
    EXPECT_TRUE(labels[1]->text().contains(QStringLiteral("2026")));
    EXPECT_TRUE(labels[2]->text().contains(QStringLiteral(KELVARA_VERSION)));
    // Only the part of kHomePage after its "//" is expected in the fourth text, so the scheme is
    // not required to appear.
    EXPECT_TRUE(labels[3]->text().contains(QString::fromLatin1(kHomePage.substr(kHomePage.find("//") + 2).data())));
    const QLabel* picture = labels[4];
    // The picture is not stretched to its 67 by 46 unit place: only the top left comes from the
    // template, and the size stays the pixmap's 100 by 74 pixels.
    EXPECT_EQ(picture->pixmap().size(), QSize(100, 74));
    EXPECT_EQ(picture->geometry(), QRect(MapDialogRect(QRect(7, 7, 67, 46), base).topLeft(), QSize(100, 74)));
}

// Space is clicked on the OK button itself because it presses the focused button, while Return and
// Escape go to the dialog; the zero-delay timer delivers each key only once DoModal's loop is
// running, and Escape must end it with kIdCancel.
TEST(AboutDialogTest, OkEnterAndEscapeCloseIt) {
    const struct {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Return, IDOK}, {Qt::Key_Space, IDOK}, {Qt::Key_Escape, platform::qt::kIdCancel}};
    for (const auto& c : cases) {
        AboutDialog about;
        QTimer::singleShot(0, &about, [&] {
            QTest::keyClick(c.key == Qt::Key_Space ? about.GetDlgItem(IDOK) : static_cast<QWidget*>(&about), c.key);
        });
        EXPECT_EQ(about.DoModal(), c.result) << c.key;
    }
}

// The 54 checked bytes are the 14-byte file header plus the 40-byte info header; offsets 10, 18,
// 22, 28 and 30 read the pixel-data offset, width, height, bit count and compression from that
// layout.
TEST(AboutDialogTest, ThePictureIsABottomUpUncompressed24BitBitmap) {
    QFile file(QStringLiteral(":/kelvara/about.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 54);
    const auto le32 = [&](int at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(le32(18), 100u);                                 // width
    EXPECT_EQ(static_cast<std::int32_t>(le32(22)), 74);        // positive height: bottom-up
    EXPECT_EQ(le32(28) & 0xFFFF, 24u);                         // bits per pixel
    EXPECT_EQ(le32(30), 0u);                                   // no compression
    EXPECT_EQ(le32(10), 54u);                                  // no colour table
    // 100 pixels at 3 bytes each is 300 bytes per row, already a multiple of 4, so no padding is
    // added; 74 rows give 22200 bytes after the 54-byte header.
    EXPECT_EQ(bytes.size(), 54 + 74 * 300);                    // rows of 300 bytes, already aligned
}

}  // namespace
}  // namespace kelvara::app
