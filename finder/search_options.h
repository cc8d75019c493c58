#pragma once
// What a search looks for: the start folder, the name part of the masks, the
// picture types and whether subfolders are walked. The window's controls and
// the command line both read and write it.
#include <array>
#include <string>

namespace lumsift {

// The picture types in the order their masks are built.
enum class TPictureType { Gif, Jpg, Bmp, Ico };
inline constexpr std::array<TPictureType, 4> PictureTypes = {TPictureType::Gif, TPictureType::Jpg, TPictureType::Bmp,
                                                             TPictureType::Ico};

// "gif", "jpg", "bmp", "ico".
const char* PictureTypeName(TPictureType type);

struct TSearchOptions {
    std::string Directory;  // empty: the folder the window shows
    std::string NameMask = "*";
    std::array<bool, 4> Types = {true, true, true, true};  // by TPictureType
    bool Subdirectories = true;

    bool Wants(TPictureType type) const { return Types[size_t(type)]; }
    void SetWanted(TPictureType type, bool wanted) { Types[size_t(type)] = wanted; }
    bool operator==(const TSearchOptions&) const = default;
};

// The file list's mask for the name part and the wanted types: the name then
// ".gif;", ".jpg;", ".bmp;", ".ico" for each wanted type in that order.
std::string MaskList(const std::string& nameMask, const std::array<bool, 4>& types);

// Reads a comma-separated list of type names without regard to case
// ("GIF,Jpg"); raises std::invalid_argument naming an unknown type.
std::array<bool, 4> ParsePictureTypes(const std::string& list);

}  // namespace lumsift
