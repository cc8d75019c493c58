#pragma once
// Addresses the finder opens with the desktop, and its version. No address is set: Homepage,
// Support and the about box's links open the installed help instead.
#include "project_version.h"

namespace lumsift::settings {

inline constexpr const char* ProgramPageEnglish = "";
inline constexpr const char* ProgramPageRussian = "";
inline constexpr const char* HomePageEnglish = "";
inline constexpr const char* HomePageRussian = "";
inline constexpr const char* GalleryPage = "";
inline constexpr const char* MailAddress = "";
inline constexpr const char* ProductVersion = PROJECT_VERSION_TEXT;

}  // namespace lumsift::settings
