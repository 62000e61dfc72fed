#include "clap/value_text.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "data/value_text.h"

namespace {

// A name or unit of the table (UTF-16, none outside the Basic Multilingual
// Plane) in UTF-8, cut before a character that would not fit with the
// terminator.
void utf8Of(const char16_t* from, char* to, std::size_t capacity) {
    std::size_t n = 0;
    for (std::size_t i = 0; from[i] != 0; ++i) {
        const char32_t c = from[i];
        const std::size_t size = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (n + size + 1 > capacity) break;
        if (size == 1) {
            to[n++] = static_cast<char>(c);
        } else if (size == 2) {
            to[n++] = static_cast<char>(0xC0 | (c >> 6));
            to[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            to[n++] = static_cast<char>(0xE0 | (c >> 12));
            to[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            to[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    if (capacity > 0) to[n] = '\0';
}

// Room for any unit of the tables.
struct Unit {
    char text[32];
};

Unit unitOf(const ParameterTable& table, std::size_t p) {
    Unit u;
    utf8Of(table.info[p].units, u.text, sizeof u.text);
    return u;
}

bool twoState(const ParameterInData& r) { return (r.flags & (parameterFlagTwoStateA | parameterFlagTwoStateB)) != 0; }

bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The typed number's digits as the text shows them: no leading zeros, two
// decimals (cut or filled with zeros), the sign as typed (the controller's
// digits show a value just below zero as "-0.00", and that text must read
// back as such a value). from..to is what valueTextRead took.
void canonical(const char* from, const char* to, char* out) {
    std::size_t n = 0;
    bool negative = false;
    if (from < to && *from == '-') {
        negative = true;
        ++from;
    }
    char whole[valueTextUnits];
    std::size_t w = 0;
    for (; from < to && isDigit(*from); ++from) {
        if (w == 0 && *from == '0') continue;
        if (w + 8 < sizeof whole) whole[w++] = *from;
    }
    char decimals[2] = {'0', '0'};
    if (from < to && *from == '.') {
        ++from;
        for (std::size_t d = 0; d < 2 && from < to && isDigit(*from); ++d) decimals[d] = *from++;
    }
    if (negative) out[n++] = '-';
    if (w == 0) out[n++] = '0';
    for (std::size_t i = 0; i < w; ++i) out[n++] = whole[i];
    out[n++] = '.';
    out[n++] = decimals[0];
    out[n++] = decimals[1];
    out[n] = '\0';
}

// Whether normalized x of record r shows exactly the digits `want`.
bool shows(const ParameterInData& r, double x, const char* want) {
    char digits[valueTextUnits];
    valueTextWrite(parameterMapToPlain(r, x), digits);
    return std::strcmp(digits, want) == 0;
}

// The normalized value of a plain one in the range, kept to [0, 1] (-0 and
// the last bit past an end as the end).
double normalizedOf(const ParameterInData& r, double plain) {
    const double v = parameterMapToNormalized(r, plain);
    if (!(v > 0.0)) return 0.0;
    return v > 1.0 ? 1.0 : v;
}

}  // namespace

void clapNameOf(const ParameterTable& table, std::size_t p, char* name, std::size_t capacity) {
    utf8Of(table.info[p].title, name, capacity);
}

bool clapValueText(const ParameterTable& table, std::size_t p, double x, char* text, std::uint32_t capacity) {
    if (text == nullptr || capacity == 0) return false;
    text[0] = '\0';
    if (p >= table.count || !std::isfinite(x)) return false;
    const ParameterInData& r = table.data[table.infoToData[p]];
    char digits[valueTextUnits];
    // Mapped but not limited, as the VST 3 controller shows it.
    const double plain = parameterMapToPlain(r, x);
    std::size_t n = 0;
    if (twoState(r)) {
        n = plain >= 0.5 ? 2 : 3;
        std::memcpy(digits, plain >= 0.5 ? "On" : "Off", n);
    } else {
        n = static_cast<std::size_t>(valueTextWrite(plain, digits));
    }
    const Unit unit = unitOf(table, p);
    const std::size_t u = std::strlen(unit.text);
    const std::size_t total = n + (u > 0 ? 1 + u : 0);
    if (total + 1 > capacity) return false;
    std::memcpy(text, digits, n);
    if (u > 0) {
        text[n] = ' ';
        std::memcpy(text + n + 1, unit.text, u);
    }
    text[total] = '\0';
    return true;
}

bool clapTextValue(const ParameterTable& table, std::size_t p, const char* text, double* x) {
    if (p >= table.count || text == nullptr || x == nullptr) return false;
    const ParameterInData& r = table.data[table.infoToData[p]];
    const char* s = text;
    while (isSpace(*s)) ++s;
    if (twoState(r)) {
        // The switch's words, else a number as for any parameter.
        for (const auto& [word, value] : {std::pair{"on", 1.0}, std::pair{"off", 0.0}}) {
            std::size_t i = 0;
            while (word[i] != '\0' && lower(s[i]) == word[i]) ++i;
            const char* rest = s + i;
            while (isSpace(*rest)) ++rest;
            if (word[i] == '\0' && *rest == '\0') {
                *x = value;
                return true;
            }
        }
    }
    if (*s == '+' && (isDigit(s[1]) || s[1] == '.')) ++s;
    const ValueTextNumber<char> number = valueTextRead(s);
    if (!number.digits) return false;
    const char* rest = number.end;
    if (*rest == '.') ++rest;  // "3." as typed
    while (isSpace(*rest)) ++rest;
    const Unit unit = unitOf(table, p);
    const std::size_t u = std::strlen(unit.text);
    if (u > 0) {
        std::size_t i = 0;
        while (i < u && rest[i] != '\0' && lower(rest[i]) == lower(unit.text[i])) ++i;
        if (i == u) rest += u;
    }
    while (isSpace(*rest)) ++rest;
    if (*rest != '\0') return false;

    const double plain = parameterAdjustPlain(r, number.value);
    double v = normalizedOf(r, plain);
    if (plain == number.value && !twoState(r)) {
        // Truncated digits: the mapping's last bits can put the value just
        // short of the typed one, whose text then shows one hundredth less.
        // Values a few units in the last place either side are tried,
        // nearest first, for one that shows the typed digits: steps of the
        // plain value, and steps of the normalized one, whichever of the two
        // the mapping resolves more coarsely there.
        char want[valueTextUnits];
        canonical(s, number.end, want);
        double candidates[4] = {plain, plain, v, v};
        for (int step = 0; step < 64 && !shows(r, v, want); ++step) {
            candidates[0] = std::nextafter(candidates[0], INFINITY);
            candidates[1] = std::nextafter(candidates[1], -INFINITY);
            candidates[2] = std::nextafter(candidates[2], INFINITY);
            candidates[3] = std::nextafter(candidates[3], -INFINITY);
            for (int c = 0; c < 4; ++c) {
                const double q = c < 2 ? normalizedOf(r, candidates[c]) : candidates[c];
                if (q >= 0.0 && q <= 1.0 && shows(r, q, want)) {
                    v = q;
                    break;
                }
            }
        }
    }
    *x = v;
    return true;
}
