// The library's entry, factory and descriptor, the plug-in's extensions and
// ports, as a host scans them.
#include <cstring>

#include "clap_abi/audio_ports.h"
#include "clap_abi/latency.h"
#include "clap_abi/params.h"
#include "clap_abi/state.h"
#include "clap_abi/tail.h"
#include "clap_fixture.h"

using namespace claptest;
using namespace clap;

namespace {

// The count starts at 1, because library() already holds the entry open; the test walks it to 3,
// down to 0 and back to 1, asking for the factory at each point that matters.
TEST(ClapEntry, InitsAreCountedAndTheFactoryIsThereOnlyWhileOneIsOpen) {
    auto lib = library();
    ASSERT_TRUE(lib);
    const clap_plugin_entry_t* e = lib->entry();
    EXPECT_EQ(e->clap_version.major, 1u);
    EXPECT_EQ(e->clap_version.minor, 2u);
    EXPECT_TRUE(e->init(SWEEPCOMB_CLAP));  // 2 open
    EXPECT_TRUE(e->init(SWEEPCOMB_CLAP));  // 3
    e->deinit();
    e->deinit();
    EXPECT_EQ(e->get_factory(CLAP_PLUGIN_FACTORY_ID), lib->factory());  // still 1
    // This gives back the library's own init, so the count reaches 0 and the factory has to
    // disappear.
    e->deinit();
    EXPECT_EQ(e->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
    e->deinit();  // one too many: still closed
    // Had the surplus deinit taken the count to -1, this init would only bring it back to 0 and
    // the factory would stay null. It also shows that a null path is accepted.
    EXPECT_TRUE(e->init(nullptr));
    EXPECT_EQ(e->get_factory(CLAP_PLUGIN_FACTORY_ID), lib->factory());  // the library's deinit closes it
    // The unknown, empty and null ids are tried while the entry is open again; on a closed one
    // null would come back for any id and prove nothing.
    EXPECT_EQ(e->get_factory("clap.preset-discovery-factory/2"), nullptr);
    EXPECT_EQ(e->get_factory(""), nullptr);
    EXPECT_EQ(e->get_factory(nullptr), nullptr);
}

TEST(ClapEntry, InitTakesTheFileOrItsFolder) {
    std::string folder = SWEEPCOMB_CLAP;
    // Cuts at the last separator of either kind and drops the separator too: "/a/b.clap" becomes
    // "/a".
    folder.resize(folder.find_last_of("/\\"));
    auto lib = library(folder);
    ASSERT_TRUE(lib);
    clap_host::Host host;
    // Creating a plug-in shows that the entry opened through the folder really works, beyond init
    // returning true.
    EXPECT_TRUE(mono(*lib, host));
}

// The mono plug-in first, the stereo one second, each with its own id, name
// and features and the mono's vendor and version.
TEST(ClapFactory, DescribesTheMonoAndTheStereoFlanger) {
    auto lib = library();
    ASSERT_TRUE(lib);
    const clap_plugin_factory_t* f = lib->factory();
    ASSERT_EQ(f->get_plugin_count(f), 2u);
    // With two plug-ins the valid indices are 0 and 1, so 2 is the first one past the end;
    // UINT32_MAX would slip through a signed comparison as -1.
    EXPECT_EQ(f->get_plugin_descriptor(f, 2), nullptr);
    EXPECT_EQ(f->get_plugin_descriptor(f, UINT32_MAX), nullptr);
    struct Row {
        const char* id;
        const char* name;
        std::vector<std::string> features;
    } rows[] = {
        {"com.vormaxel.sweepcomb", "Dravenholt flanger example", {"audio-effect", "flanger", "mono"}},
        {"com.vormaxel.sweepcomb-stereo", "Dravenholt flanger example (stereo)", {"audio-effect", "flanger", "stereo"}},
    };
    // The row number is also the factory index, so the order of the plug-ins is checked along with
    // their texts.
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i].id);
        const clap_plugin_descriptor_t* d = f->get_plugin_descriptor(f, i);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(clap_version_is_compatible(d->clap_version));
        EXPECT_STREQ(d->id, rows[i].id);
        EXPECT_STREQ(d->name, rows[i].name);
        EXPECT_STREQ(d->vendor, "Vormaxel");
        EXPECT_STREQ(d->version, "1.3.0.1");
        // These texts may be empty but not null, so a host can read them without a check.
        for (const char* text : {d->url, d->manual_url, d->support_url, d->description}) EXPECT_NE(text, nullptr);
        std::vector<std::string> features;
        // The feature list ends with a null pointer, not a count. Comparing whole vectors then
        // checks number and order as well.
        for (const char* const* p = d->features; *p != nullptr; ++p) features.emplace_back(*p);
        EXPECT_EQ(features, rows[i].features);
    }
}

TEST(ClapFactory, CreatesTheMonoOnlyForItsWholeIdAndACompatibleHost) {
    auto lib = library();
    ASSERT_TRUE(lib);
    const clap_plugin_factory_t* f = lib->factory();
    clap_host::Host host, old(clap_host::Offers::all(), {0, 9, 9});
    // The ids sit just around the real ones: one character short, a suffix too long, or, with the
    // trailing "-", longer than the mono's id yet a prefix of the stereo's. A prefix comparison in
    // either direction would let one of them through.
    for (const char* id : {"com.vormaxel.sweepcomb.x", "com.vormaxel.sweepcom", "", "urn:vormaxel:sweepcomb",
                           "com.vormaxel.sweepcomb-stereo.x", "com.vormaxel.sweepcomb-"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(f->create_plugin(f, host.host(), id), nullptr);
    }
    EXPECT_EQ(f->create_plugin(f, host.host(), nullptr), nullptr);
    EXPECT_EQ(f->create_plugin(f, nullptr, dataClapPluginId), nullptr);
    EXPECT_EQ(f->create_plugin(f, old.host(), dataClapPluginId), nullptr);
    // A refusal has to come before the host is asked for anything, for the good host and the old
    // one alike.
    EXPECT_EQ(host.extensionQueries.load() + old.extensionQueries.load(), 0);

    // A future major version is not refused.
    clap_host::Host later(clap_host::Offers::all(), {2, 0, 0});
    const clap_plugin_t* p = f->create_plugin(f, later.host(), dataClapPluginId);
    ASSERT_NE(p, nullptr);
    // This plug-in is destroyed without ever having been initialised, which has to work too.
    p->destroy(p);
}

TEST(ClapFactory, CreatePluginCallsNothingOfTheHostsInitAsksForItsExtensions) {
    auto lib = library();
    ASSERT_TRUE(lib);
    const clap_plugin_factory_t* f = lib->factory();
    clap_host::Host host;
    const clap_plugin_t* p = f->create_plugin(f, host.host(), dataClapPluginId);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(host.extensionQueries.load(), 0);
    EXPECT_EQ(host.requests.load(), 0);
    // The pointers are compared, not the texts: the plug-in hands out the very descriptor the
    // factory lists at index 0.
    EXPECT_EQ(p->desc, f->get_plugin_descriptor(f, 0));
    ASSERT_TRUE(p->init(p));
    EXPECT_GT(host.extensionQueries.load(), 0);
    EXPECT_EQ(host.requests.load(), 0);
    p->destroy(p);
}

TEST(ClapPlugin, AnswersForItsExtensionsOnly) {
    auto lib = library();
    ASSERT_TRUE(lib);
    clap_host::Host host;
    auto m = mono(*lib, host);
    ASSERT_TRUE(m);
    const clap_plugin_t* p = m->plugin();
    for (const char* id : {CLAP_EXT_AUDIO_PORTS, CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_LATENCY, CLAP_EXT_TAIL}) {
        SCOPED_TRACE(id);
        EXPECT_NE(p->get_extension(p, id), nullptr);
    }
    // "clap.params.x" starts with a supported id, so extension ids have to match in full as well.
    for (const char* id : {"clap.render", "clap.note-ports", "clap.gui", "clap.params.x", "clap.state-context/2", ""}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(p->get_extension(p, id), nullptr);
    }
    EXPECT_EQ(p->get_extension(p, nullptr), nullptr);
    // Every slot of every extension is filled (strict hosts stop at an empty one).
    auto filled = [](const void* record, std::size_t size) {
        // Reads the record as an array of pointers, which holds only for structs made up entirely
        // of pointer-sized members, as these function tables are.
        const auto* slots = static_cast<void* const*>(record);
        for (std::size_t i = 0; i < size / sizeof(void*); ++i)
            if (slots[i] == nullptr) return false;
        return true;
    };
    EXPECT_TRUE(filled(m->ports(), sizeof(clap_plugin_audio_ports_t)));
    EXPECT_TRUE(filled(m->params(), sizeof(clap_plugin_params_t)));
    EXPECT_TRUE(filled(m->state(), sizeof(clap_plugin_state_t)));
    EXPECT_TRUE(filled(m->tail(), sizeof(clap_plugin_tail_t)));
    // Starts at init to skip the descriptor and the plug-in's private data pointer in front of it;
    // the latter may be null, while the function pointers from init onwards may not.
    EXPECT_TRUE(filled(&p->init, sizeof(clap_plugin_t) - offsetof(clap_plugin_t, init)));
    const auto* latency = m->extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    // CLAP lets a host ask for the latency only once the plug-in is active, so activation comes
    // first.
    ASSERT_TRUE(m->activate(48000.0));
    EXPECT_EQ(latency->get(p), 0u);
}

TEST(ClapPlugin, HasOneMonoMainPortEachWayAsAnInPlacePair) {
    auto lib = library();
    ASSERT_TRUE(lib);
    clap_host::Host host;
    auto m = mono(*lib, host);
    ASSERT_TRUE(m);
    const clap_plugin_t* p = m->plugin();
    const clap_plugin_audio_ports_t* ports = m->ports();
    for (bool input : {true, false}) {
        SCOPED_TRACE(input ? "input" : "output");
        ASSERT_EQ(ports->count(p, input), 1u);
        clap_audio_port_info_t info;
        // Fills the record with a nonzero pattern, so that a field the plug-in forgets to write
        // fails the checks below; from zeroed memory the expected 0 for id and in_place_pair would
        // pass unnoticed.
        std::memset(&info, 0x5A, sizeof info);
        ASSERT_TRUE(ports->get(p, 0, input, &info));
        EXPECT_EQ(info.id, 0u);
        EXPECT_STREQ(info.name, input ? "Input" : "Output");
        EXPECT_EQ(info.flags, CLAP_AUDIO_PORT_IS_MAIN);  // 32-bit only
        EXPECT_EQ(info.channel_count, 1u);
        EXPECT_STREQ(info.port_type, CLAP_PORT_MONO);
        // Names the id of the port in the other direction that may share its buffer. Both ports
        // have id 0, so each points at the other.
        EXPECT_EQ(info.in_place_pair, 0u);
        // Index 1 is the first past the single port, and a null record is refused even for a valid
        // index.
        EXPECT_FALSE(ports->get(p, 1, input, &info));
        EXPECT_FALSE(ports->get(p, 0, input, nullptr));
    }
}

}  // namespace
