// sweepcomb-stereo-presets OUT_DIR FACTORY_LIST STEREO_LIST
//
// Writes the stereo module's factory presets at build time, one
// OUT_DIR/<name>.vstpreset each: the six of FACTORY_LIST
// (presets/factory.txt) with the stereo defaults (Spread 90, Mix 50 %,
// Output 0 dB), then those of STEREO_LIST (presets/stereo.txt). Each holds
// the stereo state the module saves for those values, made with the
// module's own codec (data/stereo_state_codec.h), under its class ID.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"
#include "data/stereo_state_codec.h"
#include "host/preset_file.h"
#include "presets/preset_list.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sweepcomb-stereo-presets OUT_DIR FACTORY_LIST STEREO_LIST\n");
        return 2;
    }
    std::vector<PresetLine> presets;
    std::string error;
    // Bypass is left off: a preset never bypasses the plug-in.
    if (!readPresetList(argv[2], stereoParameterTable, parameterCount, presets, error) ||
        !readPresetList(argv[3], stereoParameterTable, stereoParameterCount - 1, presets, error)) {
        std::fprintf(stderr, "sweepcomb-stereo-presets: %s\n", error.c_str());
        return 1;
    }
    for (const PresetLine& p : presets) {
        unsigned char bytes[stereoStateSize];
        stereoStateEncode(p.values.data(), bytes);
        const std::vector<std::uint8_t> file =
            host::presetWrite(dataStereoPluginCID.bytes, std::vector<std::uint8_t>(bytes, bytes + stereoStateSize));
        const std::string path = std::string(argv[1]) + "/" + p.name + ".vstpreset";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "sweepcomb-stereo-presets: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
