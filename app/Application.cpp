#include "app/Application.h"

#include <QFileInfo>

#include "app/MainDialog.h"
#include "app/Resources.h"

namespace kelvara::app {

InspectorApp::InspectorApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationVersion(QString::fromLatin1(kVersion.data(), static_cast<qsizetype>(kVersion.size())));
    setWindowIcon(LoadIcon(IDI_APP_ICON));
    setDesktopFileName(QStringLiteral(KELVARA_APP_ID));
}

bool InspectorApp::InitInstance() {
    MainDialog dialog;
    dialog.DoModal();
    return false;
}

std::string InspectorApp::ApplicationName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

void InspectorApp::OnHelp(MessageSink& messages) {
    messages.ShowMessage(kHelpMessage, ApplicationName(), MessageIcon::None);
}

}  // namespace kelvara::app
