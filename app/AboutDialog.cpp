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

}  // namespace kelvara::app
