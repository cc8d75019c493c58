/*
 * Turns a double into text by a pattern of digit placeholders and literals. FormatFloat splits the
 * pattern into sections and picks one by sign, Parse counts its placeholders, Digits rounds the
 * value to that many decimals as two digit strings, and Apply walks the section again to merge
 * digits and literals. Whether a value counts as zero is decided after rounding, so the zero
 * section needs a second pass through Parse and Digits. Quotes survive the split because both
 * later walks read them again.
 */
#include "platform/core/format_float.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The pattern split at ";" outside quotes.
std::vector<std::string> Sections(const std::string& format) {
    // Starting with one empty section makes sections[0] valid even for an empty format.
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// For "#,##0.0#" this holds minInt 1, fracPlaces 2, minFrac 1 and thousands set.
struct Pattern {
    int intPlaces = 0, minInt = 0, fracPlaces = 0, minFrac = 0;
    bool thousands = false;
};

Pattern Parse(const std::string& section) {
    Pattern p;
    char quote = 0;
    bool fraction = false, zeroSeen = false;
    for (char c : section) {
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        switch (c) {
            case '\'':
            case '"': quote = c; break;
            case '.': fraction = true; break;
            case ',':
                // A comma after the decimal point is no separator; Apply prints it as a literal.
                if (!fraction) p.thousands = true;
                break;
            case '0':
            case '#':
                if (fraction) {
                    ++p.fracPlaces;
                    // The last "0" sets the minimum, so a "#" before it is forced as well: "0.#0#"
                    // gives minFrac 2.
                    if (c == '0') p.minFrac = p.fracPlaces;
                } else {
                    ++p.intPlaces;
                    if (c == '0') zeroSeen = true;
                    // Counts from the first "0" on, later "#" included: "#0#" gives 2.
                    if (zeroSeen) ++p.minInt;
                }
                break;
            default: break;
        }
    }
    return p;
}

// |value| rounded half away from zero to `decimals` places, from its 15
// significant digits: the integer digits (no leading zeros) and exactly
// `decimals` fraction digits.
void Digits(double value, int decimals, std::string& whole, std::string& fraction) {
    whole.clear();
    fraction.assign(size_t(decimals), '0');
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value)) return;
    char buf[40];
    // One digit before the point and 14 after it: 1234.5 becomes "1.23450000000000e+03", so exp is
    // 3 and intCount 4.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string d;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d += *p;
    const int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // d holds 15 digits; the first has the place value 10^exp.
    const int intCount = exp + 1;  // digits before the point (may be <= 0)
    // How many digits of d survive. With two decimals 0.005 gives 0: nothing is kept, but the
    // dropped 5 still rounds up to "01". Below 0 the value is too small to reach half of the last
    // place.
    const int keep = intCount + decimals;
    if (keep < 0) return;
    std::string kept = keep < int(d.size()) ? d.substr(0, size_t(keep)) : d + std::string(size_t(keep) - d.size(), '0');
    if (keep < int(d.size()) && d[size_t(keep)] >= '5') {
        // Carries through trailing nines: 9.99 to one decimal keeps "99", which becomes "00" and
        // then "100", read as 10.0.
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9') kept[size_t(i--)] = '0';
        if (i >= 0)
            ++kept[size_t(i)];
        else
            kept.insert(kept.begin(), '1');
    }
    // kept now holds all digits down to 10^-decimals.
    const int wholeCount = int(kept.size()) - decimals;
    if (wholeCount > 0) {
        whole = kept.substr(0, size_t(wholeCount));
        fraction = kept.substr(size_t(wholeCount));
    } else {
        fraction = std::string(size_t(-wholeCount), '0') + kept;
    }
    // Values below one leave whole empty, so minInt alone decides whether a leading 0 is printed.
    const size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? std::string() : whole.substr(nz);
}

// Puts a comma wherever a multiple of three digits remains: 1234567 gets one at i = 1 and i = 4.
std::string Group(const std::string& digits) {
    std::string out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[size_t(i)];
    }
    return out;
}

std::string Apply(const std::string& section, const Pattern& p, const std::string& wholeDigits, const std::string& fracDigits) {
    std::string whole = wholeDigits;
    // Padding comes before grouping so that the added zeros are grouped too: 12 under "0,000"
    // gives "0,012".
    if (int(whole.size()) < p.minInt) whole.insert(0, size_t(p.minInt) - whole.size(), '0');
    if (p.thousands) whole = Group(whole);
    std::string frac = fracDigits;
    while (int(frac.size()) > p.minFrac && frac.back() == '0') frac.pop_back();

    std::string out;
    char quote = 0;
    bool fraction = false, wholeDone = false;
    int fracIndex = 0;
    for (char c : section) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        switch (c) {
            case '\'':
            case '"': quote = c; break;
            case ',':
                if (fraction) out += c;
                break;
            case '.':
                if (!fraction) {
                    // The whole number goes out in one piece at the first integer placeholder, or
                    // here when the pattern has none before the point.
                    if (!wholeDone) {
                        out += whole;
                        wholeDone = true;
                    }
                    // The point disappears with the last optional digit: 5 under "0.##" gives "5".
                    if (!frac.empty()) out += '.';
                    fraction = true;
                } else {
                    out += c;
                }
                break;
            case '0':
            case '#':
                if (fraction) {
                    if (fracIndex < int(frac.size())) out += frac[size_t(fracIndex)];
                    ++fracIndex;
                } else if (!wholeDone) {
                    out += whole;
                    wholeDone = true;
                }
                break;
            default: out += c; break;
        }
    }
    return out;
}

}  // namespace

std::string FormatFloat(const std::string& format, double value) {
    const std::vector<std::string> sections = Sections(format);
    std::string section = sections[0];
    bool signInSection = false;
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        signInSection = true;
    }
    Pattern p = Parse(section);
    std::string whole, frac;
    Digits(value, p.fracPlaces, whole, frac);
    // Tested on the rounded digits, so -0.004 under "0.00" prints "0.00" without a sign.
    const bool zero = whole.empty() && frac.find_first_not_of('0') == std::string::npos;
    if (zero && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
        p = Parse(section);
        // The zero section may have another number of places, so the digits are made anew.
        Digits(0, p.fracPlaces, whole, frac);
        signInSection = true;
    }
    const std::string text = Apply(section, p, whole, frac);
    // The sign goes before leading literals: -5 under "$0" gives "-$5". A negative section of its
    // own supplies its sign itself.
    return value < 0 && !zero && !signInSection ? "-" + text : text;
}

}  // namespace platform
