#pragma once

#include <QPointer>
#include <QWidget>

#include "report/OpenAviFile.h"

namespace kelvara::platform::qt {

// Message boxes as the window system shows them: modal to their owner, one OK button, and the
// exclamation icon when asked for; the owner takes no input until the box is dismissed.
class MessageBox : public MessageSink {
public:
    explicit MessageBox(QWidget* owner) : owner_(owner) {}
    void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace kelvara::platform::qt
