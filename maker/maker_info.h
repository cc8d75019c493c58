#pragma once
// Who makes tabulon: shown in the link labels and the start text.
namespace tabulon {

inline constexpr const char* kMakerName = "The Tabulon Makers";
inline constexpr const char* kMakerHomePage = "https://tabulon.example.org/";
inline constexpr const char* kMakerMail = "tabulon@example.org";

}  // namespace tabulon
