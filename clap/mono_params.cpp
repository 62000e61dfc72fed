// "clap.params" of the mono plug-in. A parameter's CLAP value is its VST 3
// normalized value, 0 to 1, so that automation drawn in a host moves Rate
// logarithmically as in a VST 3 host, and every value lands on the float the
// VST 3 processor stores for it. CLAP ids 0, 1, 2 are the records' positions
// (Rate, Amount, Feedback).
//
// Automatable, not modulatable: a modulation is an offset on top of the
// automated value that the host may send per block and expects to lose
// when it stops, so the plug-in would keep a second set of targets beside
// the stored one; the VST 3 module has nothing to match it against bit for
// bit, and automation already reaches every value.
#include <cmath>
#include <cstring>

#include "clap/mono.h"
#include "clap/value_text.h"
#include "clap_abi/params.h"

using namespace clap;

namespace {

std::uint32_t count(const clap_plugin_t*) { return parameterCount; }

bool getInfo(const clap_plugin_t*, std::uint32_t index, clap_param_info_t* info) {
    if (index >= parameterCount || info == nullptr) return false;
    std::memset(info, 0, sizeof *info);
    info->id = index;
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    info->cookie = nullptr;  // events are found by id
    std::strncpy(info->name, clapNameOf(index), CLAP_NAME_SIZE - 1);
    info->min_value = 0.0;
    info->max_value = 1.0;
    info->default_value = parameterInfo[index].defaultNormalizedValue;
    return true;
}

// The stored float's normalized value, kept to [0, 1] (the float of an end
// of the range lies a little beyond it), which lands on the same float again.
bool getValue(const clap_plugin_t* plugin, clap_id id, double* out) {
    const MonoPlugin* s = monoOf(plugin);
    if (s == nullptr || id >= parameterCount || out == nullptr) return false;
    float values[parameterCount];
    monoCurrentValues(s, values);
    double x = parameterMapToNormalized(parameterInData[id], static_cast<double>(values[id]));
    if (!(x > 0.0)) x = 0.0;
    if (x > 1.0) x = 1.0;
    *out = x;
    return true;
}

bool valueToText(const clap_plugin_t*, clap_id id, double value, char* text, std::uint32_t capacity) {
    return id < parameterCount && clapValueText(id, value, text, capacity);
}

bool textToValue(const clap_plugin_t*, clap_id id, const char* text, double* value) {
    return id < parameterCount && clapTextValue(id, text, value);
}

}  // namespace

const clap_plugin_params_t monoParams = {
    .count = count,
    .get_info = getInfo,
    .get_value = getValue,
    .value_to_text = valueToText,
    .text_to_value = textToValue,
    .flush = monoFlush,
};
