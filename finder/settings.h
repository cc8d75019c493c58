#pragma once
// Addresses the finder opens with the desktop. None is set: Homepage, Support
// and the about box's links open the installed help instead.
namespace lumsift::settings {

inline constexpr const char* ProgramPageEnglish = "";
inline constexpr const char* ProgramPageRussian = "";
inline constexpr const char* HomePageEnglish = "";
inline constexpr const char* HomePageRussian = "";
inline constexpr const char* GalleryPage = "";
inline constexpr const char* MailAddress = "";
inline constexpr const char* ProductVersion = "1.38";

}  // namespace lumsift::settings
