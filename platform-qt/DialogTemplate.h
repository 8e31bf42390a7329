#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kelvara::platform::qt {

// Window and control style bits that the dialog templates carry, with the window system's values.
inline constexpr std::uint32_t kWsPopup = 0x80000000;
inline constexpr std::uint32_t kWsChild = 0x40000000;
inline constexpr std::uint32_t kWsVisible = 0x10000000;
inline constexpr std::uint32_t kWsCaption = 0x00C00000;
inline constexpr std::uint32_t kWsBorder = 0x00800000;
inline constexpr std::uint32_t kWsVScroll = 0x00200000;
inline constexpr std::uint32_t kWsHScroll = 0x00100000;
inline constexpr std::uint32_t kWsSysMenu = 0x00080000;
inline constexpr std::uint32_t kWsTabStop = 0x00010000;
inline constexpr std::uint32_t kWsExAppWindow = 0x00040000;

inline constexpr std::uint32_t kBsDefPushButton = 0x1;
inline constexpr std::uint32_t kSsNoPrefix = 0x80;
inline constexpr std::uint32_t kSsTypeMask = 0x1F;
inline constexpr std::uint32_t kSsBitmap = 0xE;
inline constexpr std::uint32_t kEsMultiline = 0x4;
inline constexpr std::uint32_t kEsAutoHScroll = 0x80;
inline constexpr std::uint32_t kEsReadOnly = 0x800;

// Dialog results and the ids of the standard buttons.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdStatic = -1;

enum class ControlClass { Button, Static, RichEdit };

// One control of a dialog template: position and size in dialog units.
struct ControlTemplate {
    int id;
    ControlClass controlClass;
    std::string_view text;  // for a picture, the resource name of its bitmap
    int x, y, cx, cy;
    std::uint32_t style;
};

// A dialog as its resource describes it. Controls come in tab order.
struct DialogTemplate {
    int id;
    std::string_view caption;
    int x, y, cx, cy;
    std::uint32_t style;
    std::uint32_t exStyle;
    std::string_view fontFace;
    int pointSize;
    std::span<const ControlTemplate> controls;
};

}  // namespace kelvara::platform::qt
