// "clap.params" (definitions of ClapPluginOf<K>, clap/plugin_of.h). A
// parameter's CLAP value is its VST 3 normalized value, 0 to 1, so that
// automation drawn in a host moves Rate logarithmically as in a VST 3 host,
// and every value lands on the float the VST 3 processor stores for it.
//
// Automatable, not modulatable: a modulation is an offset on top of the
// automated value that the host may send per block and expects to lose
// when it stops, so the plug-in would keep a second set of targets beside
// the stored one; the VST 3 module has nothing to match it against bit for
// bit, and automation already reaches every value. The VST 3 bypass switch
// is CLAP's bypass parameter, a stepped one of two values.
#pragma once

#include <cstring>

#include "clap/plugin_of.h"
#include "clap/value_text.h"
#include "data/parameters.h"

namespace clap_plugin_detail {

template <class K>
std::uint32_t paramCount(const clap::clap_plugin_t*) {
    return K::parameterCount;
}

template <class K>
bool paramInfo(const clap::clap_plugin_t*, std::uint32_t index, clap::clap_param_info_t* info) {
    if (index >= K::parameterCount || info == nullptr) return false;
    const vst3::ParameterInfo& vst3Info = K::table().info[index];
    std::memset(info, 0, sizeof *info);
    info->id = K::idAt(index);
    info->flags = clap::CLAP_PARAM_IS_AUTOMATABLE;
    if ((vst3Info.flags & vst3::ParameterInfo::kIsBypass) != 0) info->flags |= clap::CLAP_PARAM_IS_BYPASS;
    if (vst3Info.stepCount > 0) info->flags |= clap::CLAP_PARAM_IS_STEPPED;
    info->cookie = nullptr;  // events are found by id
    clapNameOf(K::table(), index, info->name, clap::CLAP_NAME_SIZE);
    info->min_value = 0.0;
    info->max_value = 1.0;
    info->default_value = vst3Info.defaultNormalizedValue;
    return true;
}

// The stored float's normalized value, kept to [0, 1] (the float of an end
// of the range lies a little beyond it), which lands on the same float again.
template <class K>
bool paramValue(const clap::clap_plugin_t* plugin, clap::clap_id id, double* out) {
    const ClapPlugin<K>* s = ClapPluginOf<K>::of(plugin);
    const int position = K::positionOf(id);
    if (s == nullptr || position < 0 || out == nullptr) return false;
    float values[K::parameterCount];
    ClapPluginOf<K>::currentValues(s, values);
    const std::size_t k = K::table().infoToData[position];
    double x = parameterMapToNormalized(K::table().data[k], static_cast<double>(values[k]));
    if (!(x > 0.0)) x = 0.0;
    if (x > 1.0) x = 1.0;
    *out = x;
    return true;
}

template <class K>
bool paramText(const clap::clap_plugin_t*, clap::clap_id id, double value, char* text, std::uint32_t capacity) {
    const int position = K::positionOf(id);
    return position >= 0 && clapValueText(K::table(), static_cast<std::size_t>(position), value, text, capacity);
}

template <class K>
bool paramOfText(const clap::clap_plugin_t*, clap::clap_id id, const char* text, double* value) {
    const int position = K::positionOf(id);
    return position >= 0 && clapTextValue(K::table(), static_cast<std::size_t>(position), text, value);
}

}  // namespace clap_plugin_detail

template <class K>
const clap::clap_plugin_params_t ClapPluginOf<K>::params = {
    .count = clap_plugin_detail::paramCount<K>,
    .get_info = clap_plugin_detail::paramInfo<K>,
    .get_value = clap_plugin_detail::paramValue<K>,
    .value_to_text = clap_plugin_detail::paramText<K>,
    .text_to_value = clap_plugin_detail::paramOfText<K>,
    .flush = flush,
};
