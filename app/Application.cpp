/*
 * Decides which windows the command line opens and keeps the program running until they have all
 * closed. InitInstance opens a collection window for each folder through a WindowSet. It shows the
 * first file in a modal MainDialog, opens the next files after it up to kMaxWindowsAtOnce in all,
 * and names the rest on standard error. IsFolder makes the folder-or-file choice.
 */
#include "app/Application.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

#include "app/CommandLine.h"
#include "app/MainDialog.h"
#include "app/Resources.h"
#include "app/Translations.h"
#include "app/WindowSet.h"

namespace kelvara::app {

InspectorApp::InspectorApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationVersion(QString::fromLatin1(kVersion.data(), static_cast<qsizetype>(kVersion.size())));
    setWindowIcon(LoadIcon(IDI_APP_ICON));
    setDesktopFileName(QStringLiteral(KELVARA_APP_ID));
    InstallTranslations(*this);
}

bool InspectorApp::InitInstance() {
    // The windows beside the main dialog decide when the program ends, not the toolkit.
    setQuitOnLastWindowClosed(false);
    WindowSet others([] { return new MainDialog(); });
    // Each folder opens its collection window; the files keep to the windows of their own.
    std::vector<std::string> files;
    for (const std::string& path : filesToOpen_) {
        if (IsFolder(path)) {
            others.OpenFolder({path});
        } else {
            files.push_back(path);
        }
    }
    // With folders only, no main dialog is shown, and the loop ends when the last collection
    // window closes; with neither files nor folders, the code below shows an empty main dialog.
    if (files.empty() && others.Count() > 0) {
        connect(&others, &WindowSet::AllClosed, this, &QCoreApplication::quit);
        exec();
        return false;
    }
    MainDialog dialog;
    dialog.SetWindowSet(&others);
    // With 20 files and kMaxWindowsAtOnce at 16, shown is 16: the dialog takes files[0],
    // OpenInTurn gets files[1] to files[15], and files[16] to files[19] go to the note.
    const std::size_t shown = std::min(files.size(), kMaxWindowsAtOnce);
    if (shown > 0) {
        dialog.OpenOnShow(files.front());
    }
    if (shown > 1) {
        // The others after the first window has shown its file, each above the one before.
        connect(&dialog, &MainDialog::ShownFileOpened, &others,
                [&files, &others, shown] {
                    others.OpenInTurn(std::vector<std::string>(files.begin() + 1,
                                                               files.begin() + static_cast<std::ptrdiff_t>(shown)));
                },
                Qt::SingleShotConnection);
    }
    if (shown < files.size()) {
        std::string names;
        for (std::size_t i = shown; i < files.size(); ++i) names += "  " + files[i] + "\n";
        const std::string note = ApplicationName() + ": " + std::to_string(files.size()) +
                                 " files given; windows open for the first " + std::to_string(shown) +
                                 ", not for these (kelvara-report takes any number):\n" + names;
        std::fwrite(note.data(), 1, note.size(), stderr);
    }
    dialog.DoModal();
    // The modal dialog has returned; windows opened beside it keep the program alive until
    // WindowSet reports them all closed.
    if (others.Count() > 0) {
        connect(&others, &WindowSet::AllClosed, this, &QCoreApplication::quit);
        exec();
    }
    return false;
}

// stat follows links, so a link to a folder counts as a folder; a path that cannot be read counts
// as a file and gets a window of its own.
bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string InspectorApp::ApplicationName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

void InspectorApp::OnHelp(MessageSink& messages) {
    messages.ShowMessage(tr(kHelpMessage.data()).toStdString(), ApplicationName(), MessageIcon::None);
}

}  // namespace kelvara::app
