/*
 * Builds message texts by filling one placeholder at a time; a number is first turned into text,
 * so %s and %d are treated alike.
 */
#include "platform/core/exceptions.h"

#include <string_view>

namespace platform {

namespace {
// Replaces the first "%s" or "%d" of the pattern by the text.
std::string Substitute(const char* pattern, const std::string& text) {
    std::string_view p(pattern);
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '%' && i + 1 < p.size() && (p[i + 1] == 's' || p[i + 1] == 'd')) {
            out.append(p.substr(0, i));
            out.append(text);
            out.append(p.substr(i + 2));
            return out;
        }
    }
    // A pattern without a placeholder comes back unchanged and the text is dropped.
    return std::string(p);
}
}  // namespace

std::string Format(const char* pattern, const std::string& arg) { return Substitute(pattern, arg); }
std::string Format(const char* pattern, long long arg) { return Substitute(pattern, std::to_string(arg)); }
std::string Format(const char* pattern, const std::string& first, const std::string& second) {
    // The first pass fills the first placeholder, which leaves the second one as the first for the
    // next pass.
    return Substitute(Substitute(pattern, first).c_str(), second);
}

}  // namespace platform
