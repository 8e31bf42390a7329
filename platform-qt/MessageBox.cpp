#include "platform-qt/MessageBox.h"

#include <QMessageBox>

#include "platform/FileText.h"

namespace kelvara::platform::qt {

namespace {

// A message may carry a file's name, in whatever encoding the file system holds it; it reads as
// every front end reads a file's texts. The program's own texts are ASCII.
QString FromText(std::string_view text) { return QString::fromStdString(FileTextToUtf8(text)); }

}  // namespace

void MessageBox::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, FromText(caption),
                    FromText(text), QMessageBox::Ok, owner_);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace kelvara::platform::qt
