// The plug-in's parameters as the controller describes them, and the
// command line's settings and automation resolved against them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "tools/options.h"
#include "tools/render.h"

namespace render {

struct ParamEntry {
    vst3::ParamID id;
    std::string title, shortTitle, units;
    double defaultNormalized;
};

std::vector<ParamEntry> describeParameters(host::Controller& controller);

// By title or short title, ignoring ASCII case; null when none matches.
const ParamEntry* findParameter(const std::vector<ParamEntry>& params, const std::string& name);

// Plain values to normalized ones through the controller, refused outside
// the parameter's range. Also tells the controller, so that its values
// (and --list-params) show the settings.
bool resolveSettings(host::Controller& controller, const std::vector<ParamEntry>& params, const Options& options,
                     std::vector<host::ParamChange>& changes, std::vector<AutomationTrack>& tracks, std::string& error,
                     int& code);

// ID, title, units, range, default and current value, one line each.
void printParameters(std::FILE* out, host::Controller& controller, const std::vector<ParamEntry>& params);

}  // namespace render
