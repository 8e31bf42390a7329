// The "High-Contrast Colours" choice: what the report view shows, in every open window.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "app/MainDialog.h"
#include "app/ViewSettings.h"
#include "samples/AviBuilder.h"
#include "tests/TempFile.h"
#include "tests/gui/GuiTestSupport.h"

namespace kelvara::app {
namespace {

using kelvara::testing::RecordingSink;
using kelvara::testing::ScriptedChooser;
using kelvara::testing::TempFile;

// WCAG 2's relative luminance and contrast ratio.
double Luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The checkable item under "View" in `menu`; null where there is none.
QAction* HighContrastItem(const QMenu& menu) {
    for (QAction* action : menu.actions()) {
        if (action->menu() == nullptr || action->text() != QStringLiteral("&View")) continue;
        for (QAction* item : action->menu()->actions()) {
            if (item->text() == QStringLiteral("&High-Contrast Colours") && item->isCheckable()) return item;
        }
    }
    return nullptr;
}

struct Role {
    const char* name;
    std::int32_t position;  // in the two-stream example's report
    QColor original;
};
const Role kRoles[] = {{"heading", 2, QColor(255, 0, 0)}, {"label", 12, QColor(0, 255, 0)}, {"value", 20, QColor(10, 10, 10)}};

QColor Shown(const MainDialog& dialog, std::int32_t position) {
    return dialog.reportView->QtFormatAt(position).foreground().color();
}

TEST(HighContrastTest, EveryWindowShowsLabelsAndHeadingsAtLeast4Point5To1AndTheChoiceIsKept) {
    const TempFile file(samples::TwoStreamExampleAvi());
    ScriptedChooser chooser;
    RecordingSink messages;
    MainDialog first(chooser, messages), second(chooser, messages);
    first.OpenAviFile(file.path().c_str());
    second.OpenAviFile(file.path().c_str());
    ASSERT_TRUE(messages.messages.empty());
    const QColor page = first.reportView->palette().color(QPalette::Base);

    // By default the report's own colours, and their labels are what the choice is for.
    for (const Role& role : kRoles) EXPECT_EQ(Shown(first, role.position), role.original) << role.name;
    EXPECT_LT(Contrast(Shown(first, 12), page), 4.5);

    std::unique_ptr<QMenu> context(first.reportView->CreateContextMenu(QPoint(5, 5)));
    QAction* fromContext = HighContrastItem(*context);
    QAction* fromWindowMenu = HighContrastItem(*second.GetSystemMenu(false));
    ASSERT_NE(fromContext, nullptr);
    ASSERT_NE(fromWindowMenu, nullptr);
    EXPECT_FALSE(fromWindowMenu->isChecked());
    fromContext->trigger();
    EXPECT_TRUE(fromWindowMenu->isChecked());  // every window's item follows

    // A report already shown, in this window and the other, and one written afterwards.
    for (MainDialog* dialog : {&first, &second}) {
        for (const Role& role : kRoles) {
            const QColor shown = Shown(*dialog, role.position);
            const double ratio = Contrast(shown, page);
            SCOPED_TRACE(::testing::Message() << role.name << " " << shown.name().toStdString() << " " << ratio << ":1");
            EXPECT_GE(ratio, 4.5);
            EXPECT_EQ(shown.hue(), role.original.hue());  // the same role: red stays red, green green
        }
    }
    second.OpenAviFile(file.path().c_str());
    EXPECT_GE(Contrast(Shown(second, 12), page), 4.5);
    EXPECT_TRUE(ViewSettings::Store()->value(QStringLiteral("view/highContrast")).toBool());

    // Turned off from the window's menu, the report's own colours are back everywhere.
    fromWindowMenu->trigger();
    for (MainDialog* dialog : {&first, &second}) {
        for (const Role& role : kRoles) EXPECT_EQ(Shown(*dialog, role.position), role.original) << role.name;
    }
    EXPECT_FALSE(ViewSettings::Store()->value(QStringLiteral("view/highContrast")).toBool());
}

}  // namespace
}  // namespace kelvara::app
