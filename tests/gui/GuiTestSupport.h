#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/FileChooser.h"
#include "report/OpenAviFile.h"

// Failures show texts, not code units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kelvara::testing {

struct ShownMessage {
    std::string text, caption;
    MessageIcon icon;
    std::string viewText;  // what the report view held while the message was shown
};

// Records messages instead of showing boxes; `view` tells what the report view held meanwhile.
class RecordingSink : public MessageSink {
public:
    std::function<std::string()> view;
    std::vector<ShownMessage> messages;
    void ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon) override {
        messages.push_back({std::string(text), std::string(caption), icon, view ? view() : std::string()});
    }
};

// Hands out prepared answers, one per press; cancels when it has none left.
class ScriptedChooser : public app::FileChooser {
public:
    std::deque<QString> answers;
    int asked = 0;
    QString ChooseAviFile(QWidget*) override {
        ++asked;
        if (answers.empty()) return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<QString> folders;  // for "Open Folder..."
    QString ChooseFolder(QWidget*) override {
        if (folders.empty()) return {};
        QString answer = folders.front();
        folders.pop_front();
        return answer;
    }
};

// Runs `action`; every modal dialog that opens meanwhile is noted by class name and closed.
inline std::vector<std::string> ClosingModals(const std::function<void()>& action) {
    std::vector<std::string> seen;
    const auto closeModal = [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen.push_back(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
        }
    };
    // A dialog that runs its own loop is closed from within that loop.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, closeModal);
    timer.start();
    action();
    // One that is only opened, or opened by a queued call, is still caught here.
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        closeModal();
    }
    timer.stop();
    return seen;
}

}  // namespace kelvara::testing
