/*
 * Gives the two real choosers: the AVI file dialog through the platform layer, with a title, a
 * filter and "avi" as the default suffix, and a plain folder dialog.
 */
#include "app/FileChooser.h"

#include <QCoreApplication>
#include <QFileDialog>

#include "platform-qt/FileDialog.h"

namespace kelvara::app {

QString OpenAviFileDialog::ChooseAviFile(QWidget* owner) {
    return platform::qt::RunOpenFileDialog(
        {QCoreApplication::translate("FileChooser", "Open AVI Files"),
         QCoreApplication::translate("FileChooser", "AVI files (*.avi)"), QStringLiteral("avi")},
        owner);
}

QString FileChooser::ChooseFolder(QWidget* owner) {
    return QFileDialog::getExistingDirectory(owner, QCoreApplication::translate("FileChooser", "Open Folder"));
}

}  // namespace kelvara::app
