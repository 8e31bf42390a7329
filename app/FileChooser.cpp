#include "app/FileChooser.h"

#include "platform-qt/FileDialog.h"

namespace kelvara::app {

QString OpenAviFileDialog::ChooseAviFile(QWidget* owner) {
    return platform::qt::RunOpenFileDialog(
        {QStringLiteral("Open AVI Files"), QStringLiteral("AVI files (*.avi)"), QStringLiteral("avi")}, owner);
}

}  // namespace kelvara::app
