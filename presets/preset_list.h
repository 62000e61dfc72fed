// The factory preset lists (presets/factory.txt, presets/stereo.txt) as the
// build-time writers read them: lines "name | value | ..." in plain units,
// '#' starting a comment line.
#pragma once

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/parameters.h"

struct PresetLine {
    std::string name;
    std::vector<float> values;  // by record of the plug-in's table, as it stores them
};

namespace preset_list_detail {
inline std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    std::size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}
}  // namespace preset_list_detail

// Each line's name and one value for each of the table's first `columns`
// records, the record's default for the rest, limited as the plug-in limits
// a value it is given. False, with the reason in `error`, for a file that
// cannot be read, holds no preset, or has a line that is not a name and
// `columns` numbers in their ranges.
inline bool readPresetList(const char* path, const ParameterTable& table, std::size_t columns,
                           std::vector<PresetLine>& out, std::string& error) {
    using preset_list_detail::trim;
    std::ifstream in(path);
    if (!in) {
        error = std::string("cannot read ") + path;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.find('|') == std::string::npos) continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '|');) fields.push_back(trim(f));
        if (fields.size() != columns + 1 || fields[0].empty()) {
            error = "bad preset line: " + line;
            return false;
        }
        PresetLine p{fields[0], {}};
        for (std::size_t k = 0; k < table.count; ++k) {
            const ParameterInData& r = table.data[k];
            double v = r.defaultValue;
            if (k < columns) {
                const std::string& f = fields[k + 1];
                auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
                if (ec != std::errc() || end != f.data() + f.size() || !(v >= r.min && v <= r.max)) {
                    error = "preset \"" + p.name + "\": value \"" + f + "\" is not a number in its range";
                    return false;
                }
            }
            p.values.push_back(static_cast<float>(parameterAdjustPlain(r, v)));
        }
        out.push_back(p);
    }
    if (out.empty()) {
        error = std::string("no presets in ") + path;
        return false;
    }
    return true;
}
