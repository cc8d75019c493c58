#include "platform/core/unicode_case.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {
struct CaseFold {
    char32_t From, To;
};
struct CaseUpper {
    char32_t From;
    char32_t To[3];  // unused places 0
};
#include "platform/core/case_tables.inc"

constexpr char32_t Replacement = 0xFFFD;

// The code point at text[at], moving at past it.
char32_t NextCodePoint(const std::string& text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    size_t length = 0;
    char32_t c = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, c = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, c = lead & 0x07, least = 0x10000;
    bool valid = length > 0 && at + length <= text.size();
    for (size_t i = 1; valid && i < length; ++i) {
        valid = (byte(at + i) & 0xC0) == 0x80;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    valid = valid && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (!valid) {
        ++at;  // each byte of a malformed sequence stands for itself
        return Replacement;
    }
    at += length;
    return c;
}

// Where decoding starts: after a byte-order mark.
size_t TextStart(const std::string& text) { return text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; }

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

char32_t Folded(char32_t c) {
    const auto* end = std::end(Folds);
    const auto* at = std::lower_bound(std::begin(Folds), end, c, [](const CaseFold& f, char32_t v) { return f.From < v; });
    return at != end && at->From == c ? at->To : c;
}

// The case-folded UTF-16 code units of a text.
std::u16string FoldedUnits(const std::string& text) {
    std::u16string units;
    units.reserve(text.size());
    for (size_t at = TextStart(text); at < text.size();) {
        const char32_t c = Folded(NextCodePoint(text, at));
        if (c < 0x10000) {
            units += char16_t(c);
        } else {
            units += char16_t(0xD800 + ((c - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return units;
}
}  // namespace

std::string UpperCaseText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto* end = std::end(Uppers);
    for (size_t at = TextStart(text); at < text.size();) {
        const char32_t c = NextCodePoint(text, at);
        const auto* u = std::lower_bound(std::begin(Uppers), end, c, [](const CaseUpper& m, char32_t v) { return m.From < v; });
        if (u == end || u->From != c) {
            AppendUtf8(out, c);
            continue;
        }
        for (char32_t to : u->To)
            if (to) AppendUtf8(out, to);
    }
    return out;
}

std::string ToolkitText(const std::string& text, size_t maxUnits) {
    std::string out;
    out.reserve(text.size());
    size_t units = 0;
    for (size_t at = TextStart(text); at < text.size();) {
        const char32_t c = NextCodePoint(text, at);
        units += c < 0x10000 ? 1 : 2;
        if (units > maxUnits) break;
        AppendUtf8(out, c);
    }
    return out;
}

int CompareIgnoringCase(const std::string& a, const std::string& b) {
    const std::u16string x = FoldedUnits(a), y = FoldedUnits(b);
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return int(x[i]) - int(y[i]);
    return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
}

}  // namespace platform
