#include "app/AboutDialog.h"

#include "app/Resources.h"

namespace kelvara::app {

AboutDialog::AboutDialog(QWidget* owner) : Dialog(AboutDialogTemplate(), owner, &LoadBitmap) {}

}  // namespace kelvara::app
