#include "app/AboutDialog.h"

#include "app/Resources.h"

namespace kelvara::app {

AboutDialog::AboutDialog(QWidget* owner) : Dialog(AboutDialogTemplate(), owner, &LoadBitmap) {}

// The two lines whose template text is not a fixed text of its own: one carries the version,
// the other a character beyond ASCII.
QString AboutDialog::ControlText(const platform::qt::ControlTemplate& control) const {
    if (control.text == "Version " KELVARA_VERSION ", Kelvara team") {
        return tr("Version %1, Kelvara team").arg(QStringLiteral(KELVARA_VERSION));
    }
    if (control.text == "Copyright \xA9 2026 the authors") return tr("Copyright \u00A9 2026 the authors");
    return Dialog::ControlText(control);
}

}  // namespace kelvara::app
