#pragma once

#include <QApplication>
#include <QString>

#include <string>
#include <vector>

#include "report/OpenAviFile.h"

namespace kelvara::app {

// The application object: starts the toolkit, runs the main dialog modally, and the program
// ends when the dialog and every window opened beside it have ended, whichever way they ended.
class InspectorApp : public QApplication {
    Q_OBJECT

public:
    InspectorApp(int& argc, char** argv);

    // The files from the command line, each to be shown in a window of its own; a folder opens
    // a collection window.
    void SetFilesToOpen(std::vector<std::string> files) { filesToOpen_ = std::move(files); }

    // Runs the main dialog, and then any window opened beside it until the last one closes;
    // false, since there is nothing left to run after them.
    bool InitInstance();

    // The program file's name without its extension: the caption of message boxes that bring
    // none of their own.
    static std::string ApplicationName();

    // F1: the program brings no help file, so it says where help is.
    static void OnHelp(MessageSink& messages);

private:
    std::vector<std::string> filesToOpen_;
};

// Whether `path` names a folder (following links), which opens a collection window.
bool IsFolder(const std::string& path);

inline constexpr std::string_view kHelpMessage = QT_TRANSLATE_NOOP("kelvara::app::InspectorApp",
    "Kelvara has no help file of its own.\n\n"
    "Choose \"Open AVI File\" and pick an AVI file: the report shows its streams, read from the "
    "file's headers alone. The file is never changed.\n\n"
    "For more, see the manual page: man kelvara");

}  // namespace kelvara::app
