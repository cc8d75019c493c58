#include "finder/search_options.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>
#include <stdexcept>

#include "platform/listing.h"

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
        mask += nameMask + "." + PictureTypeName(t);
        if (t != TPictureType::Ico) mask += ';';  // the last piece carries no separator
    }
    return mask;
}

void NarrowByExtension(TSearchOptions& options) {
    const std::string& mask = options.NameMask;
    const size_t dot = mask.rfind('.');
    if (dot == std::string::npos || dot + 1 == mask.size()) return;
    const std::string extension = QString::fromStdString(mask.substr(dot + 1)).toUpper().toStdString();
    std::vector<TPictureType> named;
    for (TPictureType t : PictureTypes)
        if (platform::MatchesMask(QString(PictureTypeName(t)).toUpper().toStdString(), extension)) named.push_back(t);
    if (named.empty()) return;
    for (TPictureType t : PictureTypes)
        if (std::find(named.begin(), named.end(), t) == named.end()) options.SetWanted(t, false);
    options.NameMask = dot == 0 ? "*" : mask.substr(0, dot);
}

std::array<bool, 4> ParsePictureTypes(const std::string& list) {
    std::array<bool, 4> types{};
    for (const QString& piece : QString::fromStdString(list).split(',')) {
        const std::string name = piece.trimmed().toLower().toStdString();
        bool known = false;
        for (TPictureType t : PictureTypes)
            if (name == PictureTypeName(t)) types[size_t(t)] = known = true;
        if (!known) throw std::invalid_argument("unknown type '" + piece.toStdString() + "' (gif, jpg, bmp, ico)");
    }
    return types;
}

}  // namespace lumsift
