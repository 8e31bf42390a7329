/*
 * Builds a window-command menu whose text items carry their command id twice: as action data for
 * CommandOf, and in a trigger handler that hands it to the owner's callback.
 */
#include "platform-qt/SystemMenu.h"

#include <QAction>

namespace kelvara::platform::qt {

SystemMenu::SystemMenu(QWidget* window, Handler handler) : QMenu(window), handler_(std::move(handler)) {}

void SystemMenu::AppendMenu(std::uint32_t flags, std::uint32_t id, const QString& text) {
    if ((flags & kMfSeparator) != 0) {
        addSeparator();
        return;
    }
    QAction* action = addAction(text);
    action->setData(QVariant::fromValue(id));
    connect(action, &QAction::triggered, this, [this, id] { handler_(id); });
}

std::uint32_t SystemMenu::CommandOf(const QAction* action) const {
    // A null action reads as command 0.
    return action != nullptr ? action->data().value<std::uint32_t>() : 0;
}

}  // namespace kelvara::platform::qt
