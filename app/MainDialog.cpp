#include "app/MainDialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <new>
#include <string>

#include "app/AboutDialog.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/HeaderDetailsDialog.h"
#include "app/LowerCasePath.h"
#include "app/Resources.h"
#include "app/ViewSettings.h"
#include "app/WindowSet.h"
#include "platform-qt/MessageBox.h"
#include "facts/FactsCollector.h"
#include "platform/File.h"
#include "platform/FileText.h"

namespace kelvara::app {

using platform::qt::kMfSeparator;
using platform::qt::kMfString;
using platform::qt::kScClose;

namespace {

QString FromFileText(const std::string& text) { return QString::fromStdString(platform::FileTextToUtf8(text)); }

}  // namespace

// A file error in the user's language, in the words FileException gives it in English.
QString MainDialog::FileErrorText(const platform::FileException& error) {
    using Cause = platform::FileException::Cause;
    // A source without a name has only its reason to give.
    if (error.fileName().empty() && !error.reason().empty()) return FromFileText(error.reason());
    const QString name = FromFileText(error.fileName());
    QString text;
    switch (error.cause()) {
        case Cause::OpenFailed: text = tr("cannot open '%1'").arg(name); break;
        case Cause::ReadError: text = tr("read error in '%1'").arg(name); break;
        case Cause::BadSeek: text = tr("seek outside '%1'").arg(name); break;
        case Cause::CloseError: text = tr("cannot close '%1'").arg(name); break;
        default: text = tr("file error in '%1'").arg(name); break;
    }
    if (error.cause() == Cause::BadSeek) return text + QStringLiteral(": ") + tr("a size in the file points before its start");
    if (!error.reason().empty()) return text + QStringLiteral(": ") + FromFileText(error.reason());
    // The system's own text, in the language the C library has for the session.
    if (error.systemError() != 0) return text + QStringLiteral(": ") + FromFileText(platform::SystemErrorText(error.systemError()));
    return text;
}

MainDialog::MainDialog(QWidget* parent)
    : Dialog(MainDialogTemplate(), parent),
      ownChooser_(std::make_unique<OpenAviFileDialog>()),
      ownMessages_(std::make_unique<platform::qt::MessageBox>(this)),
      chooser_(ownChooser_.get()),
      messages_(ownMessages_.get()) {
    Init();
}

MainDialog::MainDialog(FileChooser& chooser, MessageSink& messages, QWidget* parent)
    : Dialog(MainDialogTemplate(), parent), chooser_(&chooser), messages_(&messages) {
    Init();
}

void MainDialog::Init() {
    appIcon = LoadIcon(IDI_APP_ICON);
    headerDetailsAction_ = new QAction(tr(kHeaderDetailsItem), this);
    headerDetailsAction_->setEnabled(false);
    connect(headerDetailsAction_, &QAction::triggered, this, [this] { RunCommand([this] { OnHeaderDetails(); }); });
    // The key is the window's, wherever the focus is, and it is taken even while the command is
    // disabled: the focused button would otherwise take Alt+Return for Return and end the program.
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)}) {
        auto* detailsKey = new QShortcut(keys, this);
        connect(detailsKey, &QShortcut::activated, this, [this] {
            if (headerDetailsAction_->isEnabled()) headerDetailsAction_->trigger();
        });
    }
    openFolderAction_ = new QAction(tr("Open &Folder\u2026\tCtrl+Shift+O"), this);
    connect(openFolderAction_, &QAction::triggered, this, [this] { RunCommand([this] { OnOpenFolder(); }); });
    auto* folderKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this);
    connect(folderKey, &QShortcut::activated, openFolderAction_, &QAction::trigger);
    setAcceptDrops(true);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { InspectorApp::OnHelp(*messages_); });
    // The window manager's own key for its menu, and the keyboard's menu key with Shift+F10,
    // which the toolkit does not turn into a menu request by itself.
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_Space), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* menuKey = new QShortcut(keys, this);
        connect(menuKey, &QShortcut::activated, this, [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });
    }
}

MainDialog::~MainDialog() = default;

void MainDialog::DoDataExchange() {
    if (reportView == nullptr) {
        reportView = qobject_cast<platform::qt::RichEditCtrl*>(GetDlgItem(IDC_REPORT_VIEW));
    }
}

bool MainDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    DoDataExchange();
    reportView->setAccessibleName(tr("Report"));
    reportView->AddContextAction(openFolderAction_);
    // The core writes its own colours; the view shows them as the user chose, in every window.
    ViewSettings& view = ViewSettings::Instance();
    const auto showColours = [this](bool highContrast) {
        reportView->SetColourMap([highContrast](const QColor& written) { return ReportColour(written, highContrast); });
    };
    showColours(view.HighContrast());
    connect(&view, &ViewSettings::HighContrastChanged, this, showColours);
    reportView->AddContextAction(view.NewViewMenu(this)->menuAction());
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    reportView->AddContextAction(separator);
    reportView->AddContextAction(headerDetailsAction_);
    if (platform::qt::SystemMenu* systemMenu = GetSystemMenu(false)) {
        systemMenu->AppendMenu(kMfSeparator, 0, QString());
        systemMenu->AppendMenu(kMfString, IDM_OPEN_FOLDER_COMMAND, openFolderAction_->text());
        systemMenu->addMenu(view.NewViewMenu(systemMenu));
        const QString aboutItem = LoadString(IDS_ABOUT_ITEM);
        if (!aboutItem.isEmpty()) {
            systemMenu->AppendMenu(kMfSeparator, 0, QString());
            systemMenu->AppendMenu(kMfString, IDM_ABOUT_COMMAND, aboutItem);
        }
    }
    // The big and the small icon are the one loaded icon; the toolkit picks each size from it.
    setWindowIcon(appIcon);
    return true;
}

void MainDialog::OnOK() {
    DoDataExchange();
    Dialog::OnOK();
}

platform::qt::SystemMenu* MainDialog::GetSystemMenu(bool revert) {
    if (systemMenu_ == nullptr || revert) {
        delete systemMenu_;
        systemMenu_ = new platform::qt::SystemMenu(this, [this](std::uint32_t id) { OnSysCommand(id, 0); });
        // Moving belongs to the window manager; closing the window this program can do itself.
        systemMenu_->AppendMenu(kMfString, kScClose, tr("&Close\tAlt+F4"));
    }
    return systemMenu_;
}

void MainDialog::ShowSystemMenu(const QPoint& globalPosition) {
    if (platform::qt::SystemMenu* systemMenu = GetSystemMenu(false)) {
        systemMenu->popup(globalPosition);
    }
}

void MainDialog::contextMenuEvent(QContextMenuEvent* event) {
    ShowSystemMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(0, 0)));
    event->accept();
}

void MainDialog::OnSysCommand(std::uint32_t id, std::intptr_t /*lParam*/) {
    if ((id & 0xFFF0) == IDM_ABOUT_COMMAND) {
        AboutDialog about(this);
        about.DoModal();
        return;
    }
    if ((id & 0xFFF0) == IDM_OPEN_FOLDER_COMMAND) {
        openFolderAction_->trigger();
        return;
    }
    DefaultSysCommand(id);
}

void MainDialog::OnCommand(int id) {
    if (id == IDC_OPEN_BUTTON) {
        RunCommand([this] { OnOpenAviFile(); });
    }
}

void MainDialog::RunCommand(const std::function<void()>& command) {
    // As the framework does for any handler.
    try {
        command();
    } catch (const platform::FileException& error) {
        messages_->ShowMessage((tr("The file could not be read.\n\n") + FileErrorText(error)).toStdString(),
                               InspectorApp::ApplicationName(), MessageIcon::Exclamation);
    } catch (const std::bad_alloc&) {
        messages_->ShowMessage(tr("Out of memory.").toStdString(), InspectorApp::ApplicationName(), MessageIcon::Exclamation);
    } catch (const std::exception& error) {
        messages_->ShowMessage(error.what(), InspectorApp::ApplicationName(), MessageIcon::Exclamation);
    }
}

void MainDialog::OnOpenAviFile() {
    const QString path = chooser_->ChooseAviFile(this);
    if (path.isEmpty()) {
        reportView->SetSel(0, -1);
        reportView->ReplaceSel("");
        shownFacts_.reset();
        headerDetailsAction_->setEnabled(false);
        TitleAfter({});
        messages_->ShowMessage(tr(kChooseFileMessage.data()).toStdString(), tr(kChooseFileCaption.data()).toStdString(),
                               MessageIcon::None);
        return;
    }
    const std::string lowered = QFile::encodeName(LowerCasePath(path)).toStdString();
    // File names here are case-sensitive: the lower-cased path must still open the chosen file,
    // not a neighbour whose name differs only in case.
    const std::string chosenPath = QFile::encodeName(path).toStdString();
    const platform::ScopedPathAlias chosen(lowered, chosenPath);
    OpenAviFile(lowered.c_str(), chosenPath.c_str());
}

void MainDialog::OnOpenFolder() {
    const QString folder = chooser_->ChooseFolder(this);
    if (folder.isEmpty() || windows_ == nullptr) return;
    windows_->OpenFolder({QFile::encodeName(folder).toStdString()});
}

void MainDialog::OpenOnShow(std::string path) { openOnShow_ = std::move(path); }

void MainDialog::showEvent(QShowEvent* event) {
    Dialog::showEvent(event);
    if (openOnShow_) {
        // From the event loop, once the window is up.
        QTimer::singleShot(0, this, [this, path = std::move(*openOnShow_)] {
            // In front, so that a message comes over the window it belongs to.
            raise();
            activateWindow();
            RunCommand([this, &path] { OpenAviFile(path.c_str()); });
            emit ShownFileOpened();
        });
        openOnShow_.reset();
    }
}

bool MainDialog::BlockedByModal() const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == this || !top->isVisible() || top->windowModality() == Qt::NonModal) {
            continue;
        }
        if (top->windowModality() == Qt::ApplicationModal) {
            return true;
        }
        for (QWidget* owner = top->parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
            if (owner == this) {
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string> MainDialog::DroppableFiles(const QMimeData* data) const {
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls() || BlockedByModal()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            continue;
        }
        // The name's own bytes: toLocalFile() decodes them as UTF-8, so a name in another
        // encoding ("caf%E9.avi") would become one that does not exist.
        QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!url.host().isEmpty()) {
            path.prepend(QFile::encodeName(QStringLiteral("//") + url.host()));  // as toLocalFile() has it
        }
        if (!path.isEmpty()) {
            paths.push_back(path.toStdString());
        }
    }
    return paths;
}

// An entering drag is a move that has just begun: both are taken or refused alike.
void MainDialog::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void MainDialog::dragMoveEvent(QDragMoveEvent* event) {
    if (DroppableFiles(event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainDialog::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths = DroppableFiles(event->mimeData());
    if (paths.empty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Not from inside the drop: a message box there would hold the dragging program too.
    QTimer::singleShot(0, this, [this, paths = std::move(paths)] { OpenDroppedFiles(paths); });
}

void MainDialog::OpenDroppedFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return;
    }
    if (windows_ != nullptr && (paths.size() > 1 || IsFolder(paths.front()))) {
        windows_->OpenFolder(paths);
        return;
    }
    RunCommand([this, &paths] { OpenAviFile(paths.front().c_str()); });
}

void MainDialog::OpenAviFile(const char* path, const char* shownPath) {
    // The view exists once the dialog is; a caller may come before it is shown.
    Create();
    // The facts and the title go with the report: a file that gets a message leaves them all
    // as they were.
    facts::FactsCollector collector;
    auto keep = [&] {
        if (!collector.facts) return;
        shownFacts_ = std::move(collector.facts);
        headerDetailsAction_->setEnabled(true);
        TitleAfter(shownPath != nullptr ? shownPath : path);
    };
    InspectionOutcome outcome = InspectionOutcome::CantOpen;
    try {
        outcome = kelvara::OpenAviFile(path, *reportView, *messages_, InspectorApp::ApplicationName(), &collector);
    } catch (...) {
        keep();  // the report was written before closing the file failed
        throw;
    }
    if (outcome == InspectionOutcome::Ok) keep();
}

void MainDialog::OnHeaderDetails() {
    if (!shownFacts_) return;
    // Not exec(): its own event loop would hold every window's dialog open until the last one
    // opened closes.
    auto* details = new HeaderDetailsDialog(*shownFacts_, this);
    details->setAttribute(Qt::WA_DeleteOnClose);
    details->open();
}

void MainDialog::TitleAfter(std::string_view path) {
    const std::string_view caption = MainDialogTemplate().caption;
    QString title = QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size()));
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
    if (!name.empty()) {
        title = QString::fromStdString(platform::FileTextToUtf8(name)) + QString::fromUtf8(" \u2014 ") + title;
    }
    setWindowTitle(title);
}

void MainDialog::paintEvent(QPaintEvent* event) { OnPaint(event); }

void MainDialog::OnPaint(QPaintEvent* event) {
    if (!isMinimized()) {
        Dialog::paintEvent(event);
        return;
    }
    // Only where the window system lets a minimised window paint itself.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    const QSize icon(iconSize, iconSize);
    appIcon.paint(&painter, QRect(MinimisedIconPosition(rect(), icon), icon));
}

QPoint MinimisedIconPosition(const QRect& client, const QSize& icon) {
    const std::int32_t width = client.right() - client.left() + 1;
    const std::int32_t height = client.bottom() - client.top() + 1;
    // Signed, truncating toward zero: an empty client area gives -15, not -16.
    return QPoint((width - icon.width() + 1) / 2, (height - icon.height() + 1) / 2);
}

}  // namespace kelvara::app
