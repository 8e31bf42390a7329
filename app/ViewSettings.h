#pragma once

#include <QColor>
#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QSettings;

namespace kelvara::app {

// How every window of the program shows its reports, remembered between runs. One per process:
// a change reaches every open window through its signal.
class ViewSettings : public QObject {
    Q_OBJECT

public:
    static ViewSettings& Instance();

    // The program's settings file, shared with every window that remembers something.
    static std::unique_ptr<QSettings> Store();

    bool HighContrast() const { return highContrast_; }
    void SetHighContrast(bool on);

    // A checkable "High-Contrast Colours" item that follows the setting and changes it.
    QAction* NewHighContrastAction(QObject* parent);
    // A "View" menu holding the view's items, for a window's own menus.
    QMenu* NewViewMenu(QWidget* parent);

signals:
    void HighContrastChanged(bool on);

private:
    ViewSettings();
    bool highContrast_ = false;
};

// The colour a report shows for one of the core's colours: the same, or with high contrast its
// darker stand-in in the same role, readable at 4.5:1 or better on the white page.
QColor ReportColour(const QColor& core, bool highContrast);

}  // namespace kelvara::app
