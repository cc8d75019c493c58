#pragma once
// What a search looks for: the start folder, the name part of the masks, the
// picture types and whether subfolders are walked. The window's controls and
// the command line both read and write it.
#include <array>
#include <cstddef>
#include <string>

namespace lumsift {

// The picture types in the order their masks are built.
enum class TPictureType { Gif, Jpg, Bmp, Ico, Png, Webp };
inline constexpr std::array<TPictureType, 6> PictureTypes = {TPictureType::Gif, TPictureType::Jpg, TPictureType::Bmp,
                                                             TPictureType::Ico, TPictureType::Png, TPictureType::Webp};
// Wanted or not, by TPictureType.
using TPictureTypeSet = std::array<bool, PictureTypes.size()>;

// "gif", "jpg", "bmp", "ico", "png", "webp".
const char* PictureTypeName(TPictureType type);

struct TSearchOptions {
    std::string Directory;  // empty: the folder the window shows
    std::string NameMask = "*";
    // The four first types; PNG and WebP are asked for.
    TPictureTypeSet Types = {true, true, true, true, false, false};
    bool Subdirectories = true;

    bool Wants(TPictureType type) const { return Types[size_t(type)]; }
    void SetWanted(TPictureType type, bool wanted) { Types[size_t(type)] = wanted; }
    bool operator==(const TSearchOptions&) const = default;
};

// The file list's mask for the name part and the wanted types: the name then
// ".gif;", ".jpg;", ".bmp;", ".ico" for each wanted type in that order, then
// ".png" and ".webp", each after a ";" unless the mask is empty or ends in one.
std::string MaskList(const std::string& nameMask, const TPictureTypeSet& types);

// Reads a comma-separated list of type names without regard to case
// ("GIF,Jpg"); raises std::invalid_argument naming an unknown type.
TPictureTypeSet ParsePictureTypes(const std::string& list);

}  // namespace lumsift
