#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

namespace kelvara::app {

class FolderWindow;
class MainDialog;

// The windows opened beside the first one, one for each further file from the command line or
// a drop, and the collection windows. Each goes away when it is closed; the program ends once the last has.
class WindowSet : public QObject {
    Q_OBJECT

public:
    // Makes a window, not yet created; the set owns it from then on.
    using Factory = std::function<MainDialog*()>;

    explicit WindowSet(Factory make, QObject* parent = nullptr);
    ~WindowSet() override;

    // A new window on screen, which shows `path`'s report as soon as it is there.
    MainDialog* Open(const std::string& path);
    // A window for each path, the next one once the one before has shown its file or its
    // message was dismissed: messages come one at a time, each over its own window.
    void OpenInTurn(std::vector<std::string> paths);
    // A collection window on screen, scanning these files and folders.
    FolderWindow* OpenFolder(std::vector<std::string> paths);
    int Count() const { return open_; }

signals:
    void AllClosed();

private:
    Factory make_;
    std::vector<QPointer<MainDialog>> windows_;
    std::vector<QPointer<FolderWindow>> folders_;
    int open_ = 0;
    int opened_ = 0;
};

}  // namespace kelvara::app
