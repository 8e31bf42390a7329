/*
 * Builds and runs a one-use open-file dialog: MakeOpenFileDialog sets it up from the settings, and
 * RunOpenFileDialog runs it and returns the first chosen path.
 */
#include "platform-qt/FileDialog.h"

#include <QDir>
#include <QFileDialog>

#include <memory>

namespace kelvara::platform::qt {

QFileDialog* MakeOpenFileDialog(const OpenFileDialogSettings& settings, QWidget* owner) {
    // An explicit folder: otherwise the toolkit would start where its last dialog ended.
    auto* dialog = new QFileDialog(owner, settings.title, QDir::currentPath());
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(settings.filter);
    dialog->setDefaultSuffix(settings.defaultExtension);
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

QString RunOpenFileDialog(const OpenFileDialogSettings& settings, QWidget* owner) {
    // The dialog was made with new, so the unique_ptr deletes it on either return.
    std::unique_ptr<QFileDialog> dialog(MakeOpenFileDialog(settings, owner));
    if (dialog->exec() != QDialog::Accepted) {
        return {};
    }
    const QStringList chosen = dialog->selectedFiles();
    // An accepted dialog with no selected file yields an empty text, just as a cancel does.
    return chosen.isEmpty() ? QString() : chosen.front();
}

}  // namespace kelvara::platform::qt
