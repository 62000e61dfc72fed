// sweepcomb-lv2-turtle OUT_DIR BINARY PRESETS STEREO_PRESETS VERSION
//
// Writes the LV2 bundle's description at build time from the tables the
// modules themselves are built from, so that names, ranges, defaults, units
// and presets are never typed twice:
//   manifest.ttl          both plug-ins and their presets, as hosts discover them
//   sweepcomb.ttl         the mono plug-in: ports from data/parameters, names from data/
//   presets.ttl           one preset per line of PRESETS (presets/factory.txt)
//   sweepcomb-stereo.ttl  the stereo plug-in (data/stereo_parameters), its audio
//                         ports in a stereo port group each way
//   presets-stereo.ttl    the same presets with the stereo defaults, then one
//                         per line of STEREO_PRESETS (presets/stereo.txt)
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
#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"
#include "lv2/ports.h"
#include "presets/preset_list.h"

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
std::string unitOf(const std::u16string& text) {
    if (text == u"\u00B0") return "units:degree";
    const std::string a = ascii(text.c_str());
    if (a == "Hz") return "units:hz";
    if (a == "%") return "units:pc";
    if (a == "dB") return "units:db";
    if (a.empty()) return "";
    fail("no LV2 unit for \"" + a + "\"");
}

using Preset = PresetLine;

std::vector<Preset> readPresets(const char* path, const ParameterTable& table, std::size_t columns) {
    std::vector<Preset> presets;
    std::string error;
    if (!readPresetList(path, table, columns, presets, error)) fail(error);
    return presets;
}

// What the Turtle says of one plug-in.
struct Product {
    const char* uri;
    const char* name;
    const char* file;         // its Turtle file
    const char* presetsFile;  // its presets' Turtle file
    const ParameterTable* table;
    std::uint32_t channels;
    const char* prefixes;
    std::vector<Preset> presets;
};

std::string presetUri(const Product& product, const std::string& name) {
    std::string slug;
    for (char c : symbolOf(name)) slug += c == '_' ? '-' : c;
    return std::string(product.uri) + ":preset:" + slug;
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

// The stereo plug-in's files also name port groups.
const char* stereoPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n";

void write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) fail("cannot write " + path);
}

std::string manifest(const char* binary, const std::vector<const Product*>& products) {
    std::ostringstream s;
    s << prefixes;
    for (const Product* p : products) {
        s << (p == products.front() ? "" : "\n") << '<' << p->uri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << binary
          << "> ;\n    rdfs:seeAlso <" << p->file << "> .\n";
        for (const Preset& preset : p->presets) {
            s << "\n<" << presetUri(*p, preset.name) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << p->uri
              << "> ;\n    rdfs:seeAlso <" << p->presetsFile << "> .\n";
        }
    }
    return s.str();
}

// The stereo plug-in's port groups, and the "enabled" port that stands for
// its Bypass record.
std::string groupUri(const Product& p, const char* which) { return std::string(p.uri) + ":" + which; }
bool isEnabledPort(const Product& p, std::size_t k) {
    return p.table == &stereoParameterTable && k == lv2StereoPortEnabled;
}

// One audio port; on a plug-in with two channels it belongs to its
// direction's stereo group, left or right.
void audioPort(std::ostringstream& s, const Product& p, std::uint32_t index, const char* type, const vst3::BusInfo& bus,
               std::uint32_t channel) {
    std::string name = ascii(bus.name), symbol = symbolOf(name);
    const bool stereo = p.channels == 2;
    if (stereo) {
        name += channel == 0 ? " L" : " R";
        symbol = std::string(bus.direction == vst3::kInput ? "in" : "out") + (channel == 0 ? "_l" : "_r");
    }
    s << "        a lv2:AudioPort , lv2:" << type << " ;\n        lv2:index " << index << " ;\n        lv2:symbol "
      << quoted(symbol) << " ;\n        lv2:name " << quoted(name) << " ;\n";
    if (stereo) {
        s << "        pg:group <" << groupUri(p, bus.direction == vst3::kInput ? "in" : "out") << "> ;\n"
          << "        lv2:designation pg:" << (channel == 0 ? "left" : "right") << " ;\n";
    }
}

std::string plugin(const Product& product, const char* version) {
    int minor = 0, micro = 0;
    lv2Version(version, &minor, &micro);
    const ParameterTable& t = *product.table;
    const bool stereo = product.channels == 2;
    std::ostringstream s;
    s << product.prefixes;
    if (stereo) {
        s << '<' << groupUri(product, "in") << ">\n    a pg:StereoGroup , pg:InputGroup ;\n"
          << "    lv2:symbol \"in\" ;\n    rdfs:label \"Input\" .\n\n"
          << '<' << groupUri(product, "out") << ">\n    a pg:StereoGroup , pg:OutputGroup ;\n"
          << "    lv2:symbol \"out\" ;\n    rdfs:label \"Output\" ;\n    pg:source <" << groupUri(product, "in")
          << "> .\n\n";
    }
    s << '<' << product.uri << ">\n"
      << "    a lv2:Plugin , lv2:FlangerPlugin ;\n"
      << "    doap:name " << quoted(product.name) << " ;\n"
      << "    doap:license <https://opensource.org/licenses/MIT> ;\n"
      << "    doap:maintainer [\n        foaf:name " << quoted(dataVendor) << " ;\n        foaf:homepage <"
      << dataVendorUrl << "> ;\n        foaf:mbox <mailto:" << dataVendorEmail << ">\n    ] ;\n"
      << "    lv2:minorVersion " << minor << " ;\n"
      << "    lv2:microVersion " << micro << " ;\n"
      << "    lv2:optionalFeature lv2:hardRTCapable ;\n";
    if (stereo) {
        s << "    pg:mainInput <" << groupUri(product, "in") << "> ;\n"
          << "    pg:mainOutput <" << groupUri(product, "out") << "> ;\n";
    }
    s << "    lv2:port [\n";
    for (std::size_t p = 0; p < t.count; ++p) {
        const vst3::ParameterInfo& info = t.info[p];
        const std::uint64_t k = t.infoToData[p];
        const ParameterInData& r = t.data[k];
        if (isEnabledPort(product, k)) {
            // LV2's own switch: 1 plays the effect, 0 bypasses it.
            s << "        a lv2:InputPort , lv2:ControlPort ;\n"
              << "        lv2:index " << k << " ;\n"
              << "        lv2:symbol \"enabled\" ;\n"
              << "        lv2:name \"Enabled\" ;\n"
              << "        lv2:designation lv2:enabled ;\n"
              << "        lv2:default " << number(1.0 - r.defaultValue) << " ;\n"
              << "        lv2:minimum 0.0 ;\n"
              << "        lv2:maximum 1.0 ;\n"
              << "        lv2:portProperty lv2:toggled ;\n"
              << "    ] , [\n";
            continue;
        }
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
        const std::string unit = unitOf(info.units);
        if (!unit.empty()) s << "        units:unit " << unit << " ;\n";
        s << "    ] , [\n";
    }
    const vst3::BusInfo& in = stereo ? busInfoStereoInput : busInfoAudioInput;
    const vst3::BusInfo& out = stereo ? busInfoStereoOutput : busInfoAudioOutput;
    const auto first = static_cast<std::uint32_t>(t.count);
    for (std::uint32_t c = 0; c < product.channels; ++c) {
        audioPort(s, product, first + c, "InputPort", in, c);
        s << "    ] , [\n";
    }
    for (std::uint32_t c = 0; c < product.channels; ++c) {
        audioPort(s, product, first + product.channels + c, "OutputPort", out, c);
        s << (c + 1 < product.channels ? "    ] , [\n" : "    ] .\n");
    }
    return s.str();
}

// The symbol of the control port for parameter record k.
std::string controlSymbol(const Product& product, std::size_t k) {
    const ParameterTable& t = *product.table;
    std::size_t p = 0;
    while (t.infoToData[p] != k) ++p;
    return symbolOf(ascii(t.info[p].title));
}

// Every control but the "enabled" switch: a preset leaves it as it is.
std::string presetsText(const Product& product) {
    std::ostringstream s;
    s << product.prefixes;
    for (const Preset& p : product.presets) {
        s << '<' << presetUri(product, p.name) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << product.uri
          << "> ;\n    rdfs:label " << quoted(p.name) << " ;\n    lv2:port ";
        for (std::size_t k = 0; k < product.table->count; ++k) {
            if (isEnabledPort(product, k)) continue;
            s << (k == 0 ? "" : " , ") << "[\n        lv2:symbol " << quoted(controlSymbol(product, k))
              << " ;\n        pset:value " << number(p.values[k]) << "\n    ]";
        }
        s << " .\n\n";
    }
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) fail("usage: sweepcomb-lv2-turtle OUT_DIR BINARY PRESETS STEREO_PRESETS VERSION");
    const std::string dir = argv[1];
    Product mono{dataLv2PluginUri, dataProductName,
                 "sweepcomb.ttl",  "presets.ttl",
                 &parameterTable,  1,
                 prefixes,         readPresets(argv[3], parameterTable, parameterCount)};
    Product stereo{dataLv2StereoPluginUri, dataStereoProductName,
                   "sweepcomb-stereo.ttl", "presets-stereo.ttl",
                   &stereoParameterTable,  2,
                   stereoPrefixes,         readPresets(argv[3], stereoParameterTable, parameterCount)};
    // The six as they are, then the presets that show the stereo controls.
    for (Preset& p : readPresets(argv[4], stereoParameterTable, stereoParameterCount - 1)) stereo.presets.push_back(p);
    write(dir + "/manifest.ttl", manifest(argv[2], {&mono, &stereo}));
    for (const Product* p : {&mono, &stereo}) {
        write(dir + "/" + p->file, plugin(*p, argv[5]));
        write(dir + "/" + p->presetsFile, presetsText(*p));
    }
    return 0;
}
