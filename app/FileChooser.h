#pragma once

#include <QString>

class QWidget;

namespace kelvara::app {

// What the user picks with the Open command, behind an interface so that tests choose instead.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The full path of the chosen file, or an empty text when the user cancels.
    virtual QString ChooseAviFile(QWidget* owner) = 0;
    // The folder for a collection window, or an empty text when the user cancels.
    virtual QString ChooseFolder(QWidget* owner);
};

// The open-file dialog "Open AVI Files", made afresh for every choice.
class OpenAviFileDialog : public FileChooser {
public:
    QString ChooseAviFile(QWidget* owner) override;
};

}  // namespace kelvara::app
