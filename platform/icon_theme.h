#pragma once
// Icons of the user's desktop icon theme (hicolor, under the user's data
// folder), where menu entries find the icons they name.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct TThemeIconFile {
    std::string Size;       // "16x16", ..., or "scalable"
    std::string Extension;  // "png" or "svg"
    std::vector<uint8_t> Bytes;
};

// Where one size of a named icon lives.
std::string ThemeIconFile(const std::string& name, const std::string& size, const std::string& extension);
// Writes every file of the icon; returns false when one could not be written.
bool InstallThemeIcon(const std::string& name, const std::vector<TThemeIconFile>& files);
// Removes the icon in every size of the theme.
void RemoveThemeIcon(const std::string& name);

}  // namespace platform
