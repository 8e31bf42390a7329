#include "app/FileChooser.h"

#include <QCoreApplication>

#include "platform-qt/FileDialog.h"

namespace kelvara::app {

QString OpenAviFileDialog::ChooseAviFile(QWidget* owner) {
    return platform::qt::RunOpenFileDialog(
        {QCoreApplication::translate("FileChooser", "Open AVI Files"),
         QCoreApplication::translate("FileChooser", "AVI files (*.avi)"), QStringLiteral("avi")},
        owner);
}

}  // namespace kelvara::app
