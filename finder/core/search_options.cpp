/*
 * Converts picture types to text and back. MaskList joins a name part with each wanted type, and
 * ParsePictureTypes reads a comma-separated list against the same names; both go through
 * PictureTypes, whose order fixes that of the mask and of the names in the error message.
 */
#include "finder/core/search_options.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace lumsift {

const char* PictureTypeName(TPictureType type) {
    switch (type) {
        case TPictureType::Gif: return "gif";
        case TPictureType::Jpg: return "jpg";
        case TPictureType::Bmp: return "bmp";
        case TPictureType::Ico: return "ico";
        case TPictureType::Png: return "png";
        case TPictureType::Webp: return "webp";
    }
    return "";
}

std::string MaskList(const std::string& nameMask, const TPictureTypeSet& types) {
    std::string mask;
    for (TPictureType t : PictureTypes) {
        if (!types[size_t(t)]) continue;
        const bool late = t == TPictureType::Png || t == TPictureType::Webp;
        // GIF and PNG give "*.gif;*.png", where the GIF piece already brought the separator; ICO
        // and PNG give "*.ico;*.png", where it is added here.
        if (late && !mask.empty() && mask.back() != ';') mask += ';';
        mask += nameMask + "." + PictureTypeName(t);
        if (!late && t != TPictureType::Ico) mask += ';';  // the ICO piece carries no separator
    }
    return mask;
}

TPictureTypeSet ParsePictureTypes(const std::string& list) {
    auto lower = [](std::string s) {
        const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
        s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
        s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::string known;
    for (TPictureType t : PictureTypes) known += std::string(known.empty() ? "" : ", ") + PictureTypeName(t);
    TPictureTypeSet types{};
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        const std::string piece = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::string name = lower(piece);
        bool found = false;
        for (TPictureType t : PictureTypes)
            if (name == PictureTypeName(t)) types[size_t(t)] = found = true;
        // An empty piece matches no type, so "", "gif," and "gif,,png" raise, while a repeated
        // name just sets its flag again. The message quotes the piece as typed, before trimming.
        if (!found) throw std::invalid_argument("unknown type '" + piece + "' (" + known + ")");
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return types;
}

}  // namespace lumsift
