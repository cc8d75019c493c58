#pragma once
// Addresses the finder opens with the desktop, and its version.
#include "project_version.h"

namespace lumsift::settings {

inline constexpr const char* ProgramPageEnglish = "https://lumsift.example.org/en/lumsift.html";
inline constexpr const char* ProgramPageRussian = "https://lumsift.example.org/ru/lumsift.html";
inline constexpr const char* HomePageEnglish = "https://lumsift.example.org/en/";
inline constexpr const char* HomePageRussian = "https://lumsift.example.org/ru/";
inline constexpr const char* GalleryPage = "https://lumsift.example.org/gallery/";
inline constexpr const char* MailAddress = "support@lumsift.example.org";
inline constexpr const char* ProductVersion = PROJECT_VERSION_TEXT;

}  // namespace lumsift::settings
