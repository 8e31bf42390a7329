#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace kelvara::platform::qt {

// An open-file dialog made afresh for one choice: the toolkit's own dialog (the same on every
// desktop), with one filter, a default extension added to a typed name without one, and names
// of files that do not exist accepted. It starts in the working folder with an empty name box.
struct OpenFileDialogSettings {
    QString title;
    QString filter;            // "Display text (*.ext)"
    QString defaultExtension;  // without the dot
};

QFileDialog* MakeOpenFileDialog(const OpenFileDialogSettings& settings, QWidget* owner);

// Runs such a dialog modally; the chosen full path, or an empty text when the user cancelled.
QString RunOpenFileDialog(const OpenFileDialogSettings& settings, QWidget* owner);

}  // namespace kelvara::platform::qt
