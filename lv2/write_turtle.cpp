// sweepcomb-lv2-turtle OUT_DIR BINARY PRESETS VERSION
//
// Writes the LV2 bundle's description at build time from the tables the
// module itself is built from, so that names, ranges, defaults, units and
// presets are never typed twice:
//   manifest.ttl   the plug-in and its presets, as hosts discover them
//   sweepcomb.ttl  the plug-in: ports from data/parameters, names from data/
//   presets.ttl    one preset per line of PRESETS (presets/factory.txt)
// BINARY is the shared object's file name, VERSION the project's version.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/descriptions.h"
#include "data/parameters.h"
#include "lv2/ports.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "sweepcomb-lv2-turtle: %s\n", what.c_str());
    std::exit(1);
}

// The tables' texts are ASCII in UTF-16 units.
std::string ascii(const char16_t* text) {
    std::string s;
    for (; *text != 0; ++text) {
        if (*text > 0x7E) fail("a table text is not ASCII");
        s += static_cast<char>(*text);
    }
    return s;
}

// A port symbol is a C identifier: the name in lower case, '_' for the rest.
std::string symbolOf(const std::string& name) {
    std::string s;
    for (char c : name) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        s += alnum ? static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) : '_';
    }
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) s = "_" + s;
    return s;
}

std::string quoted(const std::string& text) {
    std::string s = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s + "\"";
}

// The shortest text that reads back to the same value, as a Turtle decimal
// or double (never an integer literal).
template <typename T>
std::string number(T v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) fail("a number does not format");
    std::string s(buf, end);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// The unit a table's unit text names, as an LV2 units resource.
std::string unitOf(const std::string& text) {
    if (text == "Hz") return "units:hz";
    if (text == "%") return "units:pc";
    if (text.empty()) return "";
    fail("no LV2 unit for \"" + text + "\"");
}

struct Preset {
    std::string name;
    float values[parameterCount];
};

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    std::size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Lines "name | Rate | Amount | Feedback" in plain units; '#' starts a
// comment line. A value that is not a number in its range stops the build.
std::vector<Preset> readPresets(const char* path) {
    std::ifstream in(path);
    if (!in) fail(std::string("cannot read ") + path);
    std::vector<Preset> presets;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.find('|') == std::string::npos) continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '|');) fields.push_back(trim(f));
        if (fields.size() != parameterCount + 1 || fields[0].empty()) fail("bad preset line: " + line);
        Preset p{fields[0], {}};
        for (std::size_t k = 0; k < parameterCount; ++k) {
            const std::string& f = fields[k + 1];
            double v = 0.0;
            auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
            const ParameterInData& r = parameterInData[k];
            if (ec != std::errc() || end != f.data() + f.size() || !(v >= r.min && v <= r.max)) {
                fail("preset \"" + p.name + "\": value \"" + f + "\" is not a number in its range");
            }
            // What the plug-in stores for this port value.
            p.values[k] = static_cast<float>(parameterAdjustPlain(r, v));
        }
        presets.push_back(p);
    }
    if (presets.empty()) fail(std::string("no presets in ") + path);
    return presets;
}

std::string presetUri(const std::string& name) {
    std::string slug;
    for (char c : symbolOf(name)) slug += c == '_' ? '-' : c;
    return std::string(dataLv2PluginUri) + ":preset:" + slug;
}

// LV2 reads an odd minor or micro version as a development version. The
// module's version M.m.p.t becomes minor 2m and micro 2(1000p + t): always
// even and growing with every release; the major version is the URI's.
void lv2Version(const char* version, int* minor, int* micro) {
    int major = 0, m = 0, p = 0, t = 0;
    if (std::sscanf(version, "%d.%d.%d.%d", &major, &m, &p, &t) != 4) fail("bad version");
    if (major != 1) fail("a new major version needs a new LV2 URI (data/descriptions.h)");
    *minor = 2 * m;
    *micro = 2 * (1000 * p + t);
}

const char* prefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n";

void write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) fail("cannot write " + path);
}

std::string manifest(const char* binary, const std::vector<Preset>& presets) {
    std::ostringstream s;
    s << prefixes << '<' << dataLv2PluginUri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << binary
      << "> ;\n    rdfs:seeAlso <sweepcomb.ttl> .\n";
    for (const Preset& p : presets) {
        s << "\n<" << presetUri(p.name) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << dataLv2PluginUri
          << "> ;\n    rdfs:seeAlso <presets.ttl> .\n";
    }
    return s.str();
}

void audioPort(std::ostringstream& s, std::uint32_t index, const char* type, const vst3::BusInfo& bus) {
    const std::string name = ascii(bus.name);
    s << "        a lv2:AudioPort , lv2:" << type << " ;\n        lv2:index " << index << " ;\n        lv2:symbol "
      << quoted(symbolOf(name)) << " ;\n        lv2:name " << quoted(name) << " ;\n";
}

std::string plugin(const char* version) {
    int minor = 0, micro = 0;
    lv2Version(version, &minor, &micro);
    std::ostringstream s;
    s << prefixes << '<' << dataLv2PluginUri << ">\n"
      << "    a lv2:Plugin , lv2:FlangerPlugin ;\n"
      << "    doap:name " << quoted(dataProductName) << " ;\n"
      << "    doap:license <https://opensource.org/licenses/MIT> ;\n"
      << "    doap:maintainer [\n        foaf:name " << quoted(dataVendor) << " ;\n        foaf:homepage <"
      << dataVendorUrl << "> ;\n        foaf:mbox <mailto:" << dataVendorEmail << ">\n    ] ;\n"
      << "    lv2:minorVersion " << minor << " ;\n"
      << "    lv2:microVersion " << micro << " ;\n"
      << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
      << "    lv2:port [\n";
    for (std::size_t p = 0; p < parameterCount; ++p) {
        const vst3::ParameterInfo& info = parameterInfo[p];
        const std::uint64_t k = parameterInfoToDataIndex[p];
        const ParameterInData& r = parameterInData[k];
        const std::string name = ascii(info.title);
        s << "        a lv2:InputPort , lv2:ControlPort ;\n"
          << "        lv2:index " << k << " ;\n"
          << "        lv2:symbol " << quoted(symbolOf(name)) << " ;\n"
          << "        lv2:name " << quoted(name) << " ;\n"
          << "        lv2:default " << number(r.defaultValue) << " ;\n"
          << "        lv2:minimum " << number(r.min) << " ;\n"
          << "        lv2:maximum " << number(r.max) << " ;\n";
        if (r.flags & parameterFlagLogarithmic) s << "        lv2:portProperty pprops:logarithmic ;\n";
        if (r.flags & parameterFlagInteger) s << "        lv2:portProperty lv2:integer ;\n";
        if (r.flags & (parameterFlagTwoStateA | parameterFlagTwoStateB))
            s << "        lv2:portProperty lv2:toggled ;\n";
        const std::string unit = unitOf(ascii(info.units));
        if (!unit.empty()) s << "        units:unit " << unit << " ;\n";
        s << "    ] , [\n";
    }
    audioPort(s, lv2PortInput, "InputPort", busInfoAudioInput);
    s << "    ] , [\n";
    audioPort(s, lv2PortOutput, "OutputPort", busInfoAudioOutput);
    s << "    ] .\n";
    return s.str();
}

// The symbol of the control port for parameter record k.
std::string controlSymbol(std::size_t k) {
    std::size_t p = 0;
    while (parameterInfoToDataIndex[p] != k) ++p;
    return symbolOf(ascii(parameterInfo[p].title));
}

std::string presetsText(const std::vector<Preset>& presets) {
    std::ostringstream s;
    s << prefixes;
    for (const Preset& p : presets) {
        s << '<' << presetUri(p.name) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << dataLv2PluginUri
          << "> ;\n    rdfs:label " << quoted(p.name) << " ;\n    lv2:port ";
        for (std::size_t k = 0; k < parameterCount; ++k) {
            s << (k == 0 ? "" : " , ") << "[\n        lv2:symbol " << quoted(controlSymbol(k))
              << " ;\n        pset:value " << number(p.values[k]) << "\n    ]";
        }
        s << " .\n\n";
    }
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) fail("usage: sweepcomb-lv2-turtle OUT_DIR BINARY PRESETS VERSION");
    const std::string dir = argv[1];
    const std::vector<Preset> presets = readPresets(argv[3]);
    write(dir + "/manifest.ttl", manifest(argv[2], presets));
    write(dir + "/sweepcomb.ttl", plugin(argv[4]));
    write(dir + "/presets.ttl", presetsText(presets));
    return 0;
}
