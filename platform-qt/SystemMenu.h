#pragma once

#include <QMenu>

#include <cstdint>
#include <functional>

namespace kelvara::platform::qt {

inline constexpr std::uint32_t kMfString = 0x0000;
inline constexpr std::uint32_t kMfSeparator = 0x0800;

// The window's menu of window commands. Linux window managers keep their title-bar menu to
// themselves, so the window carries this one: every item hands its system command id on.
class SystemMenu : public QMenu {
    Q_OBJECT

public:
    using Handler = std::function<void(std::uint32_t id)>;

    SystemMenu(QWidget* window, Handler handler);

    // Appends an item: a separator, or a text item with its command id ("&" marks the access key).
    void AppendMenu(std::uint32_t flags, std::uint32_t id, const QString& text);
    std::uint32_t CommandOf(const QAction* action) const;

private:
    Handler handler_;
};

}  // namespace kelvara::platform::qt
