/*
 * Creates and tracks the program's further file windows and its collection windows, and keeps one
 * count of how many are open. AllClosed is emitted when that count falls back to zero. Both lists
 * hold QPointers, so a window deleted elsewhere leaves a null entry; these are pruned on the next
 * open, and the destructor deletes whatever remains. File windows are placed in a repeating
 * cascade from the screen centre. OpenInTurn chains its opens through ShownFileOpened, so each
 * window appears only after the one before has shown its file.
 */
#include "app/WindowSet.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "app/FolderWindow.h"
#include "app/MainDialog.h"

namespace kelvara::app {

namespace {

// Each new window steps down and right from the centre, so that none hides another entirely.
constexpr int kCascadeStep = 24;
constexpr int kCascadeSteps = 10;

}  // namespace

WindowSet::WindowSet(Factory make, QObject* parent) : QObject(parent), make_(std::move(make)) {}

WindowSet::~WindowSet() {
    for (const QPointer<MainDialog>& window : windows_) {
        // A window already gone gives a null pointer here, and deleting null does nothing.
        delete window.data();
    }
    for (const QPointer<FolderWindow>& window : folders_) {
        if (window.isNull()) continue;
        disconnect(window.data(), nullptr, this, nullptr);  // no count while the set itself goes
        delete window.data();
    }
}

FolderWindow* WindowSet::OpenFolder(std::vector<std::string> paths) {
    auto* window = new FolderWindow(this);
    // Entries whose window has already been destroyed are dropped before the new one is added, so
    // the list does not grow without bound.
    std::erase_if(folders_, [](const QPointer<FolderWindow>& gone) { return gone.isNull(); });
    folders_.emplace_back(window);
    ++open_;
    // It deletes itself once closed.
    connect(window, &QObject::destroyed, this, [this] {
        if (--open_ == 0) emit AllClosed();
    });
    window->Open(std::move(paths));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

MainDialog* WindowSet::Open(const std::string& path) {
    MainDialog* window = make_();
    std::erase_if(windows_, [](const QPointer<MainDialog>& gone) { return gone.isNull(); });
    windows_.emplace_back(window);
    window->SetWindowSet(this);
    window->Create();
    ++open_;
    ++opened_;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The offset cycles through ten steps. For example, opened_ = 1 gives 24 px, opened_ = 10
        // gives 240 px, and opened_ = 11 wraps back to 24 px.
        const int step = kCascadeStep * (1 + (opened_ - 1) % kCascadeSteps);
        const QRect available = screen->availableGeometry();
        // Centres the window on the available area, then shifts it down and right by the step.
        window->move(available.center() - window->rect().center() + QPoint(step, step));
    }
    connect(window, &QDialog::finished, this, [this, window] {
        // deleteLater rather than delete, because finished is emitted from inside the dialog's own
        // code, which must not be destroyed mid-call.
        window->deleteLater();
        if (--open_ == 0) emit AllClosed();
    });
    window->OpenOnShow(path);
    window->show();
    return window;
}

void WindowSet::OpenInTurn(std::vector<std::string> paths) {
    if (paths.empty()) {
        return;
    }
    MainDialog* window = Open(paths.front());
    paths.erase(paths.begin());
    if (!paths.empty()) {
        // SingleShotConnection lets the remaining paths continue exactly once, even if the window
        // reports a shown file again.
        connect(window, &MainDialog::ShownFileOpened, this, [this, rest = std::move(paths)] { OpenInTurn(rest); },
                Qt::SingleShotConnection);
    }
}

}  // namespace kelvara::app
