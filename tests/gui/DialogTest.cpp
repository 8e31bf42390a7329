/*
 * Checks two parts of Dialog. The first is how static texts built from a compile-time template
 * handle ampersands, with and without the no-prefix style. The second is how MulDiv rounds the
 * products used when dialog units become pixels.
 */
#include "platform-qt/Dialog.h"

#include <QLabel>

#include <array>

#include <gtest/gtest.h>

namespace kelvara::platform::qt {
namespace {

// The first static carries kSsNoPrefix and so keeps its text literally, while the second lacks it;
// the button is not counted among the labels.
constexpr std::array kControls{
    ControlTemplate{kIdStatic, ControlClass::Static, "Tom & Jerry && Co", 4, 4, 100, 8, kWsChild | kWsVisible | kSsNoPrefix},
    ControlTemplate{kIdStatic, ControlClass::Static, "&Save && E&xit", 4, 14, 100, 8, kWsChild | kWsVisible},
    ControlTemplate{kIdOk, ControlClass::Button, "OK", 4, 24, 50, 14, kWsChild | kWsVisible | kWsTabStop | kBsDefPushButton},
};
constexpr DialogTemplate kTemplate{1, "Test", 0, 0, 120, 44, kWsPopup | kWsCaption | kWsSysMenu, 0, "MS Sans Serif", 8,
                                   kControls};

TEST(DialogTest, AmpersandsInStaticTexts) {
    Dialog dialog(kTemplate, nullptr);
    dialog.Create();
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Tom & Jerry && Co"));  // shown as written
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Save & Exit"));        // "&&" is one "&", "&" marks a key
}

TEST(DialogTest, DialogUnitsRoundAsTheWindowSystemDoes) {
    const struct {
        int number, numerator, denominator, result;
    } cases[] = {{46, 13, 8, 75}, {67, 6, 4, 101}, {-3, 1, 2, -2}, {5, 3, 0, 0}, {7, 7, 4, 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << "*" << c.numerator << "/" << c.denominator;
    }
}

}  // namespace
}  // namespace kelvara::platform::qt
