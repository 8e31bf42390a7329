#pragma once

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>

#include "app/FileChooser.h"
#include "platform-qt/Dialog.h"
#include "platform-qt/RichEditCtrl.h"
#include "platform-qt/SystemMenu.h"
#include "report/OpenAviFile.h"

namespace kelvara::app {

inline constexpr std::string_view kChooseFileMessage = "Please choose the AVI file";
inline constexpr std::string_view kChooseFileCaption = "AVI Files Info";

// The program's one window: the report view, "Open AVI File" and "Close".
class MainDialog : public platform::qt::Dialog {
    Q_OBJECT

public:
    // With the real open-file dialog and message boxes.
    explicit MainDialog(QWidget* parent = nullptr);
    // With a chooser and a message sink of the caller's, which must outlive the dialog.
    MainDialog(FileChooser& chooser, MessageSink& messages, QWidget* parent = nullptr);
    ~MainDialog() override;

    platform::qt::RichEditCtrl* reportView = nullptr;
    QIcon appIcon;

    // One inspection of `path` into the report view, or one of its messages.
    void OpenAviFile(const char* path);
    // The "Open AVI File" button.
    void OnOpenAviFile();
    // A command of the window's menu: About, or what the window system does with it.
    void OnSysCommand(std::uint32_t id, std::intptr_t lParam);
    // What stands for the window while it is dragged minimised.
    QIcon OnQueryDragIcon() const { return appIcon; }

    // The window's menu, made on first use with the commands the window system offers here.
    platform::qt::SystemMenu* GetSystemMenu(bool revert);
    void ShowSystemMenu(const QPoint& globalPosition);

protected:
    void DoDataExchange();
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(int id) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnPaint(QPaintEvent* event);

    void Init();

    std::unique_ptr<FileChooser> ownChooser_;
    std::unique_ptr<MessageSink> ownMessages_;
    FileChooser* chooser_ = nullptr;
    MessageSink* messages_ = nullptr;
    platform::qt::SystemMenu* systemMenu_ = nullptr;
};

// Where a minimised window draws its icon: centred, rounding as the window system does.
QPoint MinimisedIconPosition(const QRect& client, const QSize& icon);

}  // namespace kelvara::app
