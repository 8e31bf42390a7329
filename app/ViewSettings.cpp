#include "app/ViewSettings.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

namespace kelvara::app {

namespace {

constexpr char kHighContrastKey[] = "view/highContrast";

}  // namespace

ViewSettings::ViewSettings() { highContrast_ = Store()->value(QLatin1String(kHighContrastKey), false).toBool(); }

ViewSettings& ViewSettings::Instance() {
    static ViewSettings settings;
    return settings;
}

std::unique_ptr<QSettings> ViewSettings::Store() {
    // Named here rather than through the application object, so that a window made before or
    // without it reads the same file.
    return std::make_unique<QSettings>(QStringLiteral("kelvara"), QStringLiteral("kelvara"));
}

void ViewSettings::SetHighContrast(bool on) {
    if (on == highContrast_) return;
    highContrast_ = on;
    Store()->setValue(QLatin1String(kHighContrastKey), on);
    emit HighContrastChanged(on);
}

QAction* ViewSettings::NewHighContrastAction(QObject* parent) {
    auto* action = new QAction(tr("&High-Contrast Colours"), parent);
    action->setCheckable(true);
    action->setChecked(highContrast_);
    connect(action, &QAction::toggled, this, &ViewSettings::SetHighContrast);
    connect(this, &ViewSettings::HighContrastChanged, action, &QAction::setChecked);
    return action;
}

QMenu* ViewSettings::NewViewMenu(QWidget* parent) {
    auto* menu = new QMenu(tr("&View"), parent);
    menu->addAction(NewHighContrastAction(menu));
    return menu;
}

QColor ReportColour(const QColor& core, bool highContrast) {
    if (!highContrast) return core;
    // The report's pure red headings and pure green labels; every other colour is dark already.
    if (core == QColor(255, 0, 0)) return QColor(176, 0, 0);
    if (core == QColor(0, 255, 0)) return QColor(0, 100, 0);
    return core;
}

}  // namespace kelvara::app
