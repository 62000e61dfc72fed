#include "data/value_text.h"

#include <cmath>
#include <cstdint>

namespace {

using value_text_detail::tenth;
// The 64-bit product of tenth with itself, one step above the double nearest
// to 1/100; the second decimal depends on exactly this value.
constexpr double hundredth = 0.010000000000000002;
static_assert(tenth * tenth == hundredth);

// Characters reserved after the integer digits: '.', two decimals, terminator.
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

}  // namespace

template <class Char>
int valueTextWrite(double v, Char* text) {
    int n = 0;
    auto put = [&](int unit) { text[n++] = static_cast<Char>(unit); };
    auto putWord = [&](const char* word) {
        while (*word != '\0') put(*word++);
        text[n] = 0;
        return n;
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
    text[n] = 0;
    return n;
}

template int valueTextWrite<char>(double, char*);
template int valueTextWrite<char16_t>(double, char16_t*);
