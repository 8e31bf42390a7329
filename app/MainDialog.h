#pragma once

#include <QAction>
#include <QIcon>
#include <QMimeData>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/FileChooser.h"
#include "facts/FileFacts.h"
#include "platform-qt/Dialog.h"
#include "platform-qt/RichEditCtrl.h"
#include "platform-qt/SystemMenu.h"
#include "report/OpenAviFile.h"

namespace kelvara::app {

class WindowSet;

inline constexpr std::string_view kChooseFileMessage = QT_TRANSLATE_NOOP("kelvara::app::MainDialog", "Please choose the AVI file");
inline constexpr std::string_view kChooseFileCaption = QT_TRANSLATE_NOOP("kelvara::app::MainDialog", "AVI Files Info");
// The item names its key, as "Properties" items do on many desktops.
inline constexpr char kHeaderDetailsItem[] = QT_TRANSLATE_NOOP("kelvara::app::MainDialog", "&Header Details\u2026\tAlt+Return");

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

    // One inspection of `path` into the report view, or one of its messages. Once the view
    // shows the report, the window is titled after `shownPath`, or after `path` without one.
    void OpenAviFile(const char* path, const char* shownPath = nullptr);
    // The "Open AVI File" button.
    void OnOpenAviFile();
    // Shows `path`'s report once the window is on screen, so that a message box has its owner.
    // The path is used as given: the lower-casing belongs to the Open command.
    void OpenOnShow(std::string path);
    // "Open Folder..." (Ctrl+Shift+O): a collection window for the folder chosen.
    void OnOpenFolder();
    QAction* openFolderAction() const { return openFolderAction_; }
    // Files dropped on the window: one file is shown here; a folder or several files open a
    // collection window.
    void OpenDroppedFiles(const std::vector<std::string>& paths);
    // Where this window opens further windows; without one it shows only the first dropped file.
    void SetWindowSet(WindowSet* windows) { windows_ = windows; }
    // The local files of a drag that this window would take now; empty when it takes none.
    std::vector<std::string> DroppableFiles(const QMimeData* data) const;
    // A command of the window's menu: About, or what the window system does with it.
    void OnSysCommand(std::uint32_t id, std::intptr_t lParam);
    // The report view's "Header Details" command (Alt+Return): the facts of the file shown, in a
    // dialog modal to this window only.
    void OnHeaderDetails();
    QAction* headerDetailsAction() const { return headerDetailsAction_; }
    // The facts of the file whose report the view shows; none while it shows none.
    const std::optional<facts::FileFacts>& shownFacts() const { return shownFacts_; }

    // What stands for the window while it is dragged minimised.
    QIcon OnQueryDragIcon() const { return appIcon; }

    // The window's menu, made on first use with the commands the window system offers here.
    platform::qt::SystemMenu* GetSystemMenu(bool revert);
    void ShowSystemMenu(const QPoint& globalPosition);

signals:
    // The file given to OpenOnShow has been shown, or its message dismissed.
    void ShownFileOpened();

protected:
    void DoDataExchange();
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCommand(int id) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static QString FileErrorText(const platform::FileException& error);
    void OnPaint(QPaintEvent* event);

    void Init();
    // Every way into a command (button, command line, drop) ends here: an exception ends the
    // command with a message, not the program, and the view keeps what it shows.
    void RunCommand(const std::function<void()>& command);
    // "NAME — Kelvara" for the file at `path`, decoded as the file's texts are; the dialog's
    // own caption without one.
    void TitleAfter(std::string_view path);
    bool BlockedByModal() const;

    std::unique_ptr<FileChooser> ownChooser_;
    std::unique_ptr<MessageSink> ownMessages_;
    FileChooser* chooser_ = nullptr;
    MessageSink* messages_ = nullptr;
    platform::qt::SystemMenu* systemMenu_ = nullptr;
    WindowSet* windows_ = nullptr;
    std::optional<std::string> openOnShow_;
    QAction* headerDetailsAction_ = nullptr;
    QAction* openFolderAction_ = nullptr;
    std::optional<facts::FileFacts> shownFacts_;
};

// Where a minimised window draws its icon: centred, rounding as the window system does.
QPoint MinimisedIconPosition(const QRect& client, const QSize& icon);

}  // namespace kelvara::app
