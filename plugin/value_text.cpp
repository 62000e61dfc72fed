// Parameter values as text and typed text as numbers.
//
// Both directions work in 64-bit floating point one operation at a time, in
// a fixed order, so that every host sees the same digits for the same value.
#include "plugin/value_text.h"

#include <cmath>
#include <cstdint>

using namespace vst3;

namespace {

constexpr double tenth = 0.1;
// The 64-bit product of tenth with itself, one step above the double nearest
// to 1/100; the second decimal depends on exactly this value.
constexpr double hundredth = 0.010000000000000002;
static_assert(tenth * tenth == hundredth);

// Units reserved after the integer digits: '.', two decimals, terminator.
constexpr int tailUnits = 4;

// Truncates toward zero through a signed 32-bit integer and keeps its low
// 8 bits as a signed value. A quotient outside the int32 range (a residue the
// digit loop should never leave, or a NaN) saturates rather than converting,
// which C++ leaves undefined.
int digitOf(double q) {
    std::int32_t i = 0;
    if (q > -2147483649.0 && q < 2147483648.0) {
        i = static_cast<std::int32_t>(q);
    } else if (q > 0) {
        i = INT32_MAX;
    } else if (q < 0) {
        i = INT32_MIN;
    }
    return static_cast<std::int8_t>(i);
}

bool isDigit(char16_t u) { return u >= u'0' && u <= u'9'; }

}  // namespace

void valueTextFormat(double v, TChar* text) {
    int n = 0;
    auto put = [&](int unit) { text[n++] = static_cast<TChar>(unit); };
    auto putWord = [&](const char* word) {
        while (*word != '\0') put(*word++);
        put(0);
    };

    // Neither comparison below catches a NaN, and it has no digits to show.
    if (std::isnan(v)) return putWord("nan");

    if (v < 0) {
        put('-');
        v = -v;
    }
    if (v < 1) {
        put('0');
    } else {
        // p ends as the first power of ten above v. An infinity, or a value
        // with more integer digits than the text has room for, stops the
        // count early and is shown as "inf" instead.
        const int room = valueTextUnits - tailUnits - n;
        double p = 1;
        int digits = 0;
        do {
            p = p * 10;
            ++digits;
        } while (!(v < p) && digits <= room);
        if (digits > room) return putWord("inf");

        p = p * tenth;
        // The bound on n only guards the text against a drift of p.
        while (p >= 1 && n < valueTextUnits - tailUnits) {
            int d = digitOf(v / p);
            put(48 + d);
            v = v - static_cast<double>(d) * p;
            p = p * tenth;
        }
    }
    put('.');
    int d1 = digitOf(v / tenth);
    put(48 + d1);
    v = v - static_cast<double>(d1) * tenth;
    int d2 = digitOf(v / hundredth);
    put(48 + d2);
    put(0);
}

extern "C" void TCharToD(const char16_t* text, double* out) {
    if (text == nullptr || out == nullptr) return;
    const char16_t* s = text;
    bool negative = false;
    if (*s == u'-') {
        negative = true;
        ++s;
    }
    double acc = 0;
    for (; isDigit(*s); ++s) acc = acc * 10 + static_cast<double>(*s - u'0');
    // A point counts only with a digit after it; "3." and "3.x" read as 3.
    if (*s == u'.' && isDigit(s[1])) {
        ++s;
        double scale = 1;
        for (; isDigit(*s); ++s) {
            scale = scale * tenth;
            acc = acc + static_cast<double>(*s - u'0') * scale;
        }
    }
    *out = negative ? -acc : acc;
}
