#include "app/AboutDialog.h"

#include <QLabel>

#include "app/Resources.h"

namespace kelvara::app {

AboutDialog::AboutDialog(QWidget* owner) : Dialog(AboutDialogTemplate(), owner, &LoadBitmap) {}

bool AboutDialog::OnInitDialog() {
    const bool focusFirst = Dialog::OnInitDialog();
    // The texts and the button say themselves; the picture needs words for a screen reader.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!label->pixmap().isNull()) label->setAccessibleName(tr("Kelvara logo"));
    }
    return focusFirst;
}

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
