/*
 * Holds the program's two dialog templates as compile-time tables and answers lookups of strings,
 * icons and bitmaps by their resource ids. MainDialogTemplate and AboutDialogTemplate return
 * references to static constexpr tables, so they stay valid for the whole run. The three loaders
 * return an empty QString, a null QIcon or a null QPixmap for any id or name they do not know.
 */
#include "app/Resources.h"

#include <QCoreApplication>

#include <array>
#include <string>

namespace kelvara::app {

namespace {

using platform::qt::ControlClass;
using platform::qt::ControlTemplate;
using platform::qt::DialogTemplate;
using platform::qt::kIdStatic;

// QT_TRANSLATE_NOOP only marks these texts for the translation tools under the "Resources"
// context; the tables themselves keep the English text.
constexpr std::array kMainDialogControls{
    ControlTemplate{IDOK, ControlClass::Button, QT_TRANSLATE_NOOP("Resources", "Close"), 376, 258, 62, 14, 0x50010001},
    ControlTemplate{IDC_REPORT_VIEW, ControlClass::RichEdit, "", 7, 7, 431, 244, 0x50B108C4},
    ControlTemplate{IDC_OPEN_BUTTON, ControlClass::Button, QT_TRANSLATE_NOOP("Resources", "Open AVI File"), 7, 258, 62, 14, 0x50010000},
};

constexpr DialogTemplate kMainDialog{
    IDD_MAIN_DIALOG, "Kelvara", 0, 0, 445, 279, 0x90C800C0, 0x00040000, "MS Sans Serif", 8, kMainDialogControls};

constexpr std::array kAboutDialogControls{
    ControlTemplate{kIdStatic, ControlClass::Static, "Kelvara", 81, 8, 119, 8, 0x50020080},
    ControlTemplate{kIdStatic, ControlClass::Static, "Copyright \xA9 2026 the authors", 81, 18, 119, 8, 0x50020000},
    ControlTemplate{IDOK, ControlClass::Button, QT_TRANSLATE_NOOP("Resources", "OK"), 198, 7, 50, 14, 0x50030001},
    ControlTemplate{kIdStatic, ControlClass::Static, "Version " KELVARA_VERSION ", Kelvara team", 81, 34, 111, 8, 0x50020000},
    ControlTemplate{kIdStatic, ControlClass::Static, KELVARA_HOMEPAGE_SHORT, 81, 44, 96, 8, 0x50020000},
    ControlTemplate{kIdStatic, ControlClass::Static, "#130", 7, 7, 67, 46, 0x5000000E},
};

constexpr DialogTemplate kAboutDialog{
    IDD_ABOUT_DIALOG, QT_TRANSLATE_NOOP("Resources", "About Kelvara"), 0, 0, 255, 62, 0x80C800C0, 0, "MS Sans Serif", 8, kAboutDialogControls};

}  // namespace

const DialogTemplate& MainDialogTemplate() { return kMainDialog; }
const DialogTemplate& AboutDialogTemplate() { return kAboutDialog; }

// Only IDS_ABOUT_ITEM has a string. It is translated at each call, so it follows whichever
// translators are installed at that moment.
QString LoadString(int id) {
    switch (id) {
        case IDS_ABOUT_ITEM: return QCoreApplication::translate("Resources", "&About Kelvara");
        default: return {};
    }
}

QIcon LoadIcon(int id) {
    // Any id other than the application icon yields a null icon.
    if (id != IDI_APP_ICON) {
        return {};
    }
    QIcon icon;
    icon.addFile(QStringLiteral(":/kelvara/kelvara.ico"));
    return icon;
}

QPixmap LoadBitmap(std::string_view name) {
    // A picture is named by "#" plus its id. IDB_ABOUT_PICTURE = 130 therefore matches the About
    // dialog's "#130" control, and any other name gives a null pixmap.
    if (name == "#" + std::to_string(IDB_ABOUT_PICTURE)) {
        return QPixmap(QStringLiteral(":/kelvara/about.bmp"));
    }
    return {};
}

}  // namespace kelvara::app
