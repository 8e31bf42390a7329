#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <string_view>

#include "platform-qt/DialogTemplate.h"

// The program's resources: identifiers, dialog templates, strings, pictures and version.
namespace kelvara::app {

inline constexpr int IDD_ABOUT_DIALOG = 100;
inline constexpr int IDS_ABOUT_ITEM = 101;
inline constexpr int IDD_MAIN_DIALOG = 102;
inline constexpr int IDI_APP_ICON = 128;
inline constexpr int IDB_ABOUT_PICTURE = 130;
inline constexpr int IDC_REPORT_VIEW = 1000;
inline constexpr int IDC_OPEN_BUTTON = 1001;
inline constexpr std::uint32_t IDM_ABOUT_COMMAND = 0x10;
inline constexpr std::uint32_t IDM_OPEN_FOLDER_COMMAND = 0x30;
inline constexpr int IDOK = platform::qt::kIdOk;

inline constexpr std::string_view kProductName = "Kelvara";
inline constexpr std::string_view kVersion = KELVARA_VERSION;
inline constexpr std::string_view kHomePage = KELVARA_HOMEPAGE;

const platform::qt::DialogTemplate& MainDialogTemplate();
const platform::qt::DialogTemplate& AboutDialogTemplate();

// The string with this id; empty when there is none.
QString LoadString(int id);

// The icon group with this id: all of its images, for the toolkit to pick the size it needs.
QIcon LoadIcon(int id);

// A picture control's bitmap by the name its template gives ("#130" for IDB_ABOUT_PICTURE).
QPixmap LoadBitmap(std::string_view name);

}  // namespace kelvara::app
