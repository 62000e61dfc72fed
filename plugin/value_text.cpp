// The VST 3 forms of the value texts: UTF-16 over the shared ASCII ones of
// data/value_text.h, and the exported reader.
#include "plugin/value_text.h"

using namespace vst3;

void valueTextFormat(double v, TChar* text) { valueTextWrite(v, text); }

extern "C" void TCharToD(const char16_t* text, double* out) {
    if (text == nullptr || out == nullptr) return;
    *out = valueTextRead(text).value;
}
