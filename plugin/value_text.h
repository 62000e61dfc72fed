// Parameter values as UTF-16 text, and typed UTF-16 text as numbers: the
// shared ASCII forms of data/value_text.h in the controller's characters.
#pragma once

#include "data/value_text.h"
#include "vst3/base.h"

// Writes plain into text, which has room for valueTextUnits units, always
// terminated inside them. Finite values whose text fits are written digit by
// digit in 64-bit arithmetic; NaN gives "nan", infinities and finite values
// with more integer digits than fit give "inf" or "-inf".
void valueTextFormat(double plain, vst3::TChar* text);

// Reads a number from the start of text and writes it through out. Reads no
// unit past the first that does not fit the number; a null text or out is
// ignored (out is left as it was).
#if defined(_WIN32)
extern "C" void TCharToD(const char16_t* text, double* out);
#else
extern "C" __attribute__((visibility("default"))) void TCharToD(const char16_t* text, double* out);
#endif
