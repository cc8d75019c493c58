/*
 * Treats the extension of a typed mask as a pattern over the picture type names, switches off the
 * types it does not name and strips it from the mask, since MaskList appends each type's own.
 */
#include "finder/core/mask_extension.h"

#include <cctype>
#include <string>

namespace lumsift {

namespace {
// "*" and "?" against a type name, without regard to ASCII case.
bool Matches(const char* name, const char* pattern) {
    if (*pattern == 0) return *name == 0;
    // The star first tries to match nothing, then takes one more character and stays in play.
    if (*pattern == '*') return Matches(name, pattern + 1) || (*name != 0 && Matches(name + 1, pattern));
    if (*name == 0) return false;
    const bool same = *pattern == '?' || std::tolower(static_cast<unsigned char>(*pattern)) ==
                                             std::tolower(static_cast<unsigned char>(*name));
    return same && Matches(name + 1, pattern + 1);
}
}  // namespace

void NarrowByExtension(TSearchOptions& options) {
    const std::string& mask = options.NameMask;
    const size_t dot = mask.rfind('.');
    if (dot == std::string::npos || dot + 1 == mask.size()) return;
    const std::string extension = mask.substr(dot + 1);
    bool named[PictureTypes.size()] = {};
    bool any = false;
    for (TPictureType t : PictureTypes) any |= named[size_t(t)] = Matches(PictureTypeName(t), extension.c_str());
    if (!any) return;
    for (TPictureType t : PictureTypes)
        if (!named[size_t(t)]) options.SetWanted(t, false);
    // "holiday*.JP?" names only jpg and leaves "holiday*"; ".gif" has nothing before its dot and
    // leaves "*".
    options.NameMask = dot == 0 ? "*" : mask.substr(0, dot);
}

}  // namespace lumsift
