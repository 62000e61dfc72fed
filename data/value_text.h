// Parameter values as text and typed text as numbers, in ASCII, for every
// format: the VST 3 controller widens these characters to UTF-16, the CLAP
// plug-in adds the unit.
//
// Text: the plain value with exactly two decimals, truncated rather than
// rounded, no unit. Typed text: an optional '-', digits, and an optional '.'
// with digits; anything else ends the number. Both directions work in 64-bit
// floating point one operation at a time, in a fixed order, so that every
// host sees the same digits for the same value.
#pragma once

#include <cstddef>

inline constexpr int valueTextUnits = 128;  // the room of a VST 3 String128

// Writes plain into text, which has room for valueTextUnits characters,
// always terminated inside them, and returns the length before the
// terminator. Finite values whose text fits are written digit by digit in
// 64-bit arithmetic; NaN gives "nan", infinities and finite values with more
// integer digits than fit give "inf" or "-inf". Built for char and char16_t.
template <class Char>
int valueTextWrite(double plain, Char* text);

// What valueTextRead found at the start of a text.
template <class Char>
struct ValueTextNumber {
    double value;     // 0 (or -0 after a lone '-') when there are no digits
    const Char* end;  // the first character not taken
    bool digits;      // at least one digit was read
};

namespace value_text_detail {
inline constexpr double tenth = 0.1;
template <class Char>
constexpr bool isDigit(Char u) {
    return u >= static_cast<Char>('0') && u <= static_cast<Char>('9');
}
}  // namespace value_text_detail

// Reads a number from the start of text (not null), in any character type
// whose digits, '-' and '.' have their ASCII values.
template <class Char>
ValueTextNumber<Char> valueTextRead(const Char* text) {
    using value_text_detail::isDigit;
    const Char* s = text;
    bool negative = false;
    bool digits = false;
    if (*s == static_cast<Char>('-')) {
        negative = true;
        ++s;
    }
    double acc = 0;
    for (; isDigit(*s); ++s) {
        acc = acc * 10 + static_cast<double>(*s - static_cast<Char>('0'));
        digits = true;
    }
    // A point counts only with a digit after it; "3." and "3.x" read as 3.
    if (*s == static_cast<Char>('.') && isDigit(s[1])) {
        ++s;
        double scale = 1;
        for (; isDigit(*s); ++s) {
            scale = scale * value_text_detail::tenth;
            acc = acc + static_cast<double>(*s - static_cast<Char>('0')) * scale;
        }
        digits = true;
    }
    return {negative ? -acc : acc, s, digits};
}
