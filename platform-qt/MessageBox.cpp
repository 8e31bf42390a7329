#include "platform-qt/MessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstring>

#include "platform/FileText.h"
#include "report/Texts.h"

namespace kelvara::platform::qt {

namespace {

// A message may carry a file's name, in whatever encoding the file system holds it; it reads as
// every front end reads a file's texts. The program's own texts are ASCII.
QString FromText(std::string_view text) { return QString::fromStdString(FileTextToUtf8(text)); }

// The inspection's own messages in the user's language; any other text is the caller's.
QString MessageText(std::string_view text) {
    for (const char* core : CoreTexts()) {
        if (text == core) return QCoreApplication::translate(kCoreTextContext, core);
    }
    return FromText(text);
}

}  // namespace

void MessageBox::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, FromText(caption),
                    MessageText(text), QMessageBox::Ok, owner_);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace kelvara::platform::qt
