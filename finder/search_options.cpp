/*
 * Translates between picture types, their names and the file masks built from them; both
 * directions go through PictureTypeName, so the spellings agree.
 */
#include "finder/search_options.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace lumsift {

const char* PictureTypeName(TPictureType type) {
    switch (type) {
        case TPictureType::Gif: return "gif";
        case TPictureType::Jpg: return "jpg";
        case TPictureType::Bmp: return "bmp";
        case TPictureType::Ico: return "ico";
    }
    return "";
}

std::string MaskList(const std::string& nameMask, const std::array<bool, 4>& types) {
    std::string mask;
    for (TPictureType t : PictureTypes) {
        if (!types[size_t(t)]) continue;
        // With the name "*" and only gif and ico wanted, the result is "*.gif;*.ico".
        mask += nameMask + "." + PictureTypeName(t);
        if (t != TPictureType::Ico) mask += ';';  // the last piece carries no separator
    }
    return mask;
}

std::array<bool, 4> ParsePictureTypes(const std::string& list) {
    std::array<bool, 4> types{};
    for (const QString& piece : QString::fromStdString(list).split(',')) {
        const std::string name = piece.trimmed().toLower().toStdString();
        bool known = false;
        for (TPictureType t : PictureTypes)
            if (name == PictureTypeName(t)) types[size_t(t)] = known = true;
        // Splitting keeps empty pieces and no type has an empty name, so an empty list or a
        // doubled comma raises as well.
        if (!known) throw std::invalid_argument("unknown type '" + piece.toStdString() + "' (gif, jpg, bmp, ico)");
    }
    return types;
}

}  // namespace lumsift
