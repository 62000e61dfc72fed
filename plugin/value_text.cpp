// The controller's two text operations over the shared value texts.
#include "plugin/value_text.h"

#include "data/parameters.h"
#include "plugin/controller.h"

using namespace vst3;

void valueTextFormat(double v, TChar* text) { valueTextWrite(v, text); }

extern "C" void TCharToD(const char16_t* text, double* out) {
    if (text == nullptr || out == nullptr) return;
    *out = valueTextRead(text).value;
}

// ------------------------------------------------- IEditController: text

tresult controllerGetParamStringByValue(void*, ParamID id, ParamValue valueNormalized, TChar* string) {
    int r = parameterRecordOfId(id);
    if (r < 0) return kResultFalse;
    if (string == nullptr) return kInvalidArgument;
    // Mapped but not limited: the text shows exactly the value asked about.
    valueTextFormat(parameterMapToPlain(parameterInData[r], valueNormalized), string);
    return kResultOk;
}

tresult controllerGetParamValueByString(void*, ParamID id, TChar* string, ParamValue* valueNormalized) {
    int r = parameterRecordOfId(id);
    if (r < 0) return kResultFalse;
    if (string == nullptr || valueNormalized == nullptr) return kInvalidArgument;
    double v = 0;
    TCharToD(string, &v);
    // Not limited to [0, 1]: the host decides what to do with 150 %.
    *valueNormalized = parameterMapToNormalized(parameterInData[r], v);
    return kResultOk;
}
