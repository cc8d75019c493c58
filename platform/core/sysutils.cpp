#include "platform/core/sysutils.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/core/exceptions.h"

namespace platform {

bool TryStrToInt(const std::string& s, int& value) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    long long magnitude = 0;
    const long long limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 2147483648LL : 2147483647LL);
    for (; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && std::isxdigit(c)) digit = std::tolower(c) - 'a' + 10;
        else return false;
        magnitude = magnitude * base + digit;
        if (magnitude > limit) return false;
    }
    long long v = negative ? -magnitude : magnitude;
    if (base == 16) v = static_cast<int32_t>(static_cast<uint32_t>(magnitude)) * (negative ? -1LL : 1LL);
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const std::string& s) {
    int value = 0;
    if (!TryStrToInt(s, value)) throw EConvertError(Format(texts::InvalidInteger, s));
    return value;
}

int64_t StrToInt64(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size()) throw EConvertError(Format(texts::InvalidInteger, s));
    uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9' || magnitude > (uint64_t(1) << 63) / 10)
            throw EConvertError(Format(texts::InvalidInteger, s));
        magnitude = magnitude * 10 + uint64_t(s[i] - '0');
    }
    if (magnitude > (uint64_t(1) << 63) - (negative ? 0 : 1)) throw EConvertError(Format(texts::InvalidInteger, s));
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

int StrToIntDef(const std::string& s, int fallback) {
    int value = 0;
    return TryStrToInt(s, value) ? value : fallback;
}

std::string IntToStr(long long value) { return std::to_string(value); }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string UpperCase(const std::string& s) {
    std::string r = s;
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; });
    return r;
}

std::string LowerCase(const std::string& s) {
    std::string r = s;
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; });
    return r;
}

}  // namespace platform
