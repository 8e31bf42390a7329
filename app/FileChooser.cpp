#include "app/FileChooser.h"

#include <QFileDialog>
#include <QObject>

#include "platform-qt/FileDialog.h"

namespace kelvara::app {

QString OpenAviFileDialog::ChooseAviFile(QWidget* owner) {
    return platform::qt::RunOpenFileDialog(
        {QStringLiteral("Open AVI Files"), QStringLiteral("AVI files (*.avi)"), QStringLiteral("avi")}, owner);
}

QString FileChooser::ChooseFolder(QWidget* owner) {
    return QFileDialog::getExistingDirectory(owner, QObject::tr("Open Folder"));
}

}  // namespace kelvara::app
