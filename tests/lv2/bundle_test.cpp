// The bundle's description as a host reads it through lilv: discovery from
// LV2_PATH without a word from lilv, the plug-in's class, maintainer and
// version, its ports with ranges, defaults, units and properties, and the
// factory presets with their values.
#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "lv2_fixture.h"

using lv2test::UriMap;
using lv2test::World;

namespace {

// A missing node becomes "(none)", so it shows up as a failed comparison instead of a null
// dereference. The text is copied, so it outlives the node.
std::string text(const LilvNode* n) { return n == nullptr ? "(none)" : lilv_node_as_string(n); }

// The one value of subject's property, as text.
std::string valueOf(const LilvNode* subject, const char* property) {
    World& w = World::get();
    LilvNode* p = w.uri(property);
    // The null object is the wildcard in this query. The node returned belongs to the caller, and
    // its text has to be copied before it is freed.
    LilvNode* v = lilv_world_get(w.world, subject, p, nullptr);
    std::string s = text(v);
    lilv_node_free(v);
    lilv_node_free(p);
    return s;
}

TEST(Lv2Bundle, LilvFindsItOnLv2PathWithoutAWord) {
    World& w = World::get();
    EXPECT_EQ(w.loadErrors, "");
    ASSERT_NE(w.plugin, nullptr) << "no " << dataLv2PluginUri << " under " << w.lv2Path;
    // The verification runs inside the capture, so both its result and anything it prints to
    // stderr are checked.
    std::string verifyErrors = lv2test::capturedStderr([&] { EXPECT_TRUE(lilv_plugin_verify(w.plugin)); });
    EXPECT_EQ(verifyErrors, "");
    // The bundle found is the one just built, through the link.
    EXPECT_EQ(std::string(lilv_node_as_uri(lilv_plugin_get_bundle_uri(w.plugin))),
              "file://" + w.lv2Path + "/sweepcomb.lv2/");
}

TEST(Lv2Bundle, DescribesTheFlangerWithAReleaseVersion) {
    World& w = World::get();
    ASSERT_NE(w.plugin, nullptr);
    // Name and author come back as new nodes to be freed here; the class and its URI belong to
    // lilv and must not be.
    LilvNode* name = lilv_plugin_get_name(w.plugin);
    EXPECT_EQ(text(name), "Dravenholt flanger example");
    lilv_node_free(name);
    LilvNode* author = lilv_plugin_get_author_name(w.plugin);
    EXPECT_EQ(text(author), "Vormaxel");
    lilv_node_free(author);
    EXPECT_EQ(text(lilv_plugin_class_get_uri(lilv_plugin_get_class(w.plugin))), LV2_CORE__FlangerPlugin);

    // An empty set means that a host needs to offer no feature at all to load the plug-in.
    LilvNodes* required = lilv_plugin_get_required_features(w.plugin);
    EXPECT_EQ(lilv_nodes_size(required), 0u);
    lilv_nodes_free(required);
    LilvNode* hardRt = w.uri(LV2_CORE__hardRTCapable);
    LilvNodes* optional = lilv_plugin_get_optional_features(w.plugin);
    EXPECT_TRUE(lilv_nodes_contains(optional, hardRt));
    lilv_nodes_free(optional);
    lilv_node_free(hardRt);

    // Module 1.3.0.1: both numbers even, so no host shows a development version.
    const LilvNode* uri = lilv_plugin_get_uri(w.plugin);
    EXPECT_EQ(valueOf(uri, LV2_CORE__minorVersion), "6");
    EXPECT_EQ(valueOf(uri, LV2_CORE__microVersion), "2");
}

TEST(Lv2Bundle, PortsInOrderWithRangesDefaultsAndUnits) {
    struct Port {
        const char* symbol;
        const char* name;
        bool audio, input;
        float min, max, def;
        const char* unit;
        bool logarithmic;
    };
    // The rows stand in port index order, since the loop pairs want[i] with port i. The zeros and
    // null units of the audio rows are placeholders that are never compared.
    const Port want[] = {
        {"rate", "Rate", false, true, 0.01f, 20.0f, 1.0f, LV2_UNITS__hz, true},
        {"amount", "Amount", false, true, 0.0f, 100.0f, 50.0f, LV2_UNITS__pc, false},
        {"feedback", "Feedback", false, true, -99.9f, 99.9f, 0.0f, LV2_UNITS__pc, false},
        {"input", "Input", true, true, 0, 0, 0, nullptr, false},
        {"output", "Output", true, false, 0, 0, 0, nullptr, false},
    };
    World& w = World::get();
    ASSERT_NE(w.plugin, nullptr);
    ASSERT_EQ(lilv_plugin_get_num_ports(w.plugin), lv2PortCount);
    LilvNode* audio = w.uri(LV2_CORE__AudioPort);
    LilvNode* control = w.uri(LV2_CORE__ControlPort);
    LilvNode* input = w.uri(LV2_CORE__InputPort);
    LilvNode* output = w.uri(LV2_CORE__OutputPort);
    LilvNode* logarithmic = w.uri(LV2_PORT_PROPS__logarithmic);
    // lilv fills one entry per port, audio ports included, so each array needs the full port
    // count.
    std::vector<float> mins(lv2PortCount), maxs(lv2PortCount), defs(lv2PortCount);
    lilv_plugin_get_port_ranges_float(w.plugin, mins.data(), maxs.data(), defs.data());
    for (std::uint32_t i = 0; i < lv2PortCount; ++i) {
        const Port& p = want[i];
        SCOPED_TRACE(p.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(w.plugin, i);
        EXPECT_EQ(text(lilv_port_get_symbol(w.plugin, port)), p.symbol);
        LilvNode* name = lilv_port_get_name(w.plugin, port);
        EXPECT_EQ(text(name), p.name);
        lilv_node_free(name);
        EXPECT_TRUE(lilv_port_is_a(w.plugin, port, p.audio ? audio : control));
        EXPECT_TRUE(lilv_port_is_a(w.plugin, port, p.input ? input : output));
        // Audio ports stop here: they have no range to compare, and their null unit must not reach
        // the string comparison below.
        if (p.audio) continue;
        // Comparing bits asks for the exact float: 0.01 and 99.9 have no exact binary form, so the
        // bundle's decimal text must parse to the same nearest float as the literal here.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(mins[i]), std::bit_cast<std::uint32_t>(p.min));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(maxs[i]), std::bit_cast<std::uint32_t>(p.max));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(defs[i]), std::bit_cast<std::uint32_t>(p.def));
        EXPECT_EQ(lilv_port_has_property(w.plugin, port, logarithmic), p.logarithmic);
        LilvNode* unitProperty = w.uri(LV2_UNITS__unit);
        LilvNodes* units = lilv_port_get_value(w.plugin, port, unitProperty);
        // The first node belongs to the set, so its text is taken before the set is freed.
        EXPECT_EQ(units ? text(lilv_nodes_get_first(units)) : "(none)", p.unit);
        lilv_nodes_free(units);
        lilv_node_free(unitProperty);
    }
    for (LilvNode* n : {audio, control, input, output, logarithmic}) lilv_node_free(n);
}

// ------------------------------------------------------------- presets

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    std::size_t e = s.find_last_not_of(" \t");
    // For " ab " b is 1 and e is 2, which gives substr(1, 2), "ab". A string of blanks only has no
    // first character to keep and gives the empty string.
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

TEST(Lv2Bundle, HoldsTheSixFactoryPresetsWithTheirValues) {
    // The presets' list as written, name | Rate | Amount | Feedback.
    std::map<std::string, std::vector<float>> want;
    // If the list cannot be opened, the loop reads nothing and the count of six below fails.
    std::ifstream list(SWEEPCOMB_PRESET_LIST);
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream ss(line);
        std::string name, v;
        std::getline(ss, name, '|');
        // The name is everything before the first bar, and the remaining fields follow in column
        // order. They need no trimming, because strtof skips leading blanks and stops at trailing
        // ones. A name listed twice would share one entry and so lower the count.
        std::vector<float>& values = want[trim(name)];
        while (std::getline(ss, v, '|')) values.push_back(std::strtof(v.c_str(), nullptr));
    }
    ASSERT_EQ(want.size(), 6u);

    World& w = World::get();
    ASSERT_NE(w.plugin, nullptr);
    UriMap uris;
    LilvNode* presetClass = w.uri(LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(w.plugin, presetClass);
    // Six presets here and six in the list, with each match erased below, make the pairing one to
    // one.
    ASSERT_EQ(lilv_nodes_size(presets), 6u);
    LILV_FOREACH(nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        SCOPED_TRACE(text(preset));
        // The world knows a related preset at first only by its URI; its own data must be loaded
        // before a state can be built from it.
        std::string errors = lv2test::capturedStderr([&] { lilv_world_load_resource(w.world, preset); });
        EXPECT_EQ(errors, "");
        LilvState* state = lilv_state_new_from_world(w.world, &uris.map, preset);
        ASSERT_NE(state, nullptr);
        auto found = want.find(lilv_state_get_label(state));
        ASSERT_NE(found, want.end()) << lilv_state_get_label(state);
        // The presets consist of port values alone, with no further state properties.
        ASSERT_EQ(lilv_state_get_num_properties(state), 0u);
        // The callback is a plain C function pointer and can capture nothing, so the collected
        // values and the URID to compare types with travel through the user pointer.
        struct Seen {
            std::map<std::string, float> values;
            LV2_URID floatType;
        } seen{{}, uris.map.map(uris.map.handle, "http://lv2plug.in/ns/ext/atom#Float")};
        // No instance is given: the port values go to the callback, so the preset can be read
        // without running the plug-in.
        lilv_state_restore(
            state, nullptr,
            [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t type) {
                auto* s = static_cast<Seen*>(user);
                // A value of another type or size is left out, and the count of three below then
                // fails.
                if (size == sizeof(float) && type == s->floatType) {
                    std::memcpy(&s->values[symbol], value, sizeof(float));
                }
            },
            &seen, 0, nullptr);
        const char* symbols[] = {"rate", "amount", "feedback"};
        // This has to come before the loop, where operator[] would insert a zero for a missing
        // symbol and could pass it off as a stored value.
        ASSERT_EQ(seen.values.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(seen.values[symbols[k]]),
                      std::bit_cast<std::uint32_t>(found->second[k]))
                << symbols[k];
        }
        lilv_state_free(state);
        // Erased only after the last use of found. A second preset with the same label would then
        // fail the lookup, and whatever remains at the end is missing from the bundle.
        want.erase(found);
    }
    EXPECT_TRUE(want.empty()) << "presets missing from the bundle";
    lilv_nodes_free(presets);
    lilv_node_free(presetClass);
}

}  // namespace
