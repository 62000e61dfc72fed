// The parameters as a host sees them: their infos, values, texts and typed
// text; and params.flush inactive, active and with no output list.
#include <cmath>
#include <cstring>
#include <random>

#include "clap_fixture.h"
#include "host/module_loader.h"
#include "host/plugin_instance.h"

using namespace claptest;
using namespace clap;

namespace {

class ClapParams : public ::testing::Test, protected ParamTexts {
protected:
    void SetUp() override {
        lib = library();
        ASSERT_TRUE(lib);
        m = mono(*lib, host);
        ASSERT_TRUE(m);
        p = m->plugin();
        params = m->params();
    }
    std::unique_ptr<clap_host::Library> lib;
    clap_host::Host host;
    std::unique_ptr<clap_host::Instance> m;
};

TEST_F(ClapParams, InfosAreTheVst3ParametersAsNormalizedValues) {
    ASSERT_EQ(params->count(p), 3u);
    const char* names[3] = {"Rate", "Amount", "Feedback"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        clap_param_info_t info;
        std::memset(&info, 0x5A, sizeof info);
        ASSERT_TRUE(params->get_info(p, i, &info));
        EXPECT_EQ(info.id, i);
        EXPECT_EQ(info.flags, CLAP_PARAM_IS_AUTOMATABLE);
        EXPECT_EQ(info.cookie, nullptr);
        EXPECT_STREQ(info.name, names[i]);
        EXPECT_STREQ(info.module, "");
        EXPECT_EQ(info.min_value, 0.0);
        EXPECT_EQ(info.max_value, 1.0);
        EXPECT_EQ(info.default_value, parameterInfo[i].defaultNormalizedValue);
        // The default lands on the VST 3 default's float, and get_value says so.
        EXPECT_EQ(plainOf(i, info.default_value), static_cast<float>(parameterInData[i].defaultValue));
        EXPECT_EQ(plainOf(i, m->value(i)), static_cast<float>(parameterInData[i].defaultValue));
    }
    clap_param_info_t info;
    EXPECT_FALSE(params->get_info(p, 3, &info));
    EXPECT_FALSE(params->get_info(p, 0, nullptr));
    double v = 0;
    EXPECT_FALSE(params->get_value(p, 3, &v));
    EXPECT_FALSE(params->get_value(p, 0, nullptr));
}

TEST_F(ClapParams, TextsAreTheVst3ControllersWithUnits) {
    struct Row {
        clap_id id;
        double x;
        const char* text;
    } rows[] = {
        {0, parameterInfo[0].defaultNormalizedValue, "1.00 Hz"},
        {0, 0.0, "0.00 Hz"},  // 0.01 as the controller's digits show it
        {1, 0.5, "50.00 %"},
        {1, 1.0, "100.00 %"},
        {2, 0.0, "-99.90 %"},
        {2, 0.5, "0.00 %"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(text(r.id, r.x), r.text);
    }
    // Over a grid: the VST 3 controller's text, a space, the unit.
    std::string error;
    auto module = host::Module::load(SWEEPCOMB_BUNDLE, error);
    ASSERT_TRUE(module) << error;
    auto controller = host::Controller::create(module->factory(), dataControllerCID.bytes, error);
    ASSERT_TRUE(controller) << error;
    const char* units[3] = {" Hz", " %", " %"};
    for (clap_id id = 0; id < 3; ++id) {
        for (int i = 0; i <= 256; ++i) {
            const double x = i / 256.0;
            ASSERT_EQ(text(id, x), controller->text(reference::idOf(id), x) + units[id]) << x;
        }
    }
    char exact[9];
    EXPECT_FALSE(params->value_to_text(p, 1, 1.0, exact, 8));  // "100.00 %" needs 9
    EXPECT_STREQ(exact, "");
    EXPECT_TRUE(params->value_to_text(p, 1, 1.0, exact, sizeof exact));
    EXPECT_STREQ(exact, "100.00 %");
    char t[64];
    EXPECT_FALSE(params->value_to_text(p, 3, 0.5, t, sizeof t));
    EXPECT_FALSE(params->value_to_text(p, 0, std::nan(""), t, sizeof t));
    EXPECT_FALSE(params->value_to_text(p, 0, INFINITY, t, sizeof t));
    EXPECT_FALSE(params->value_to_text(p, 0, 0.5, nullptr, 64));
}

TEST_F(ClapParams, TypedTextIsReadWithOrWithoutItsUnit) {
    expectTyped({
        {0, "1", "1.00 Hz"},      {0, "1.00 Hz", "1.00 Hz"}, {0, " 2.5hz ", "2.50 Hz"}, {0, "+0.44 HZ", "0.44 Hz"},
        {0, "3.", "3.00 Hz"},     {0, "0.0001", "0.00 Hz"},  {0, "99", "19.99 Hz"},     {1, "50 %", "50.00 %"},
        {1, "50%", "50.00 %"},    {1, "12.345", "12.34 %"},  {1, "150", "100.00 %"},    {1, "-3", "0.00 %"},
        {2, "-20 %", "-20.00 %"}, {2, "0.01", "0.01 %"},     {2, "-0.01 %", "-0.01 %"}, {0, "", nullptr},
        {0, "Hz", nullptr},       {0, "abc", nullptr},       {0, "5 kHz", nullptr},     {1, "50 Hz", nullptr},
        {1, "1.2.3", nullptr},    {1, "- 5", nullptr},       {1, "5 % x", nullptr},     {2, "nan", nullptr},
    });
    double x = 0.25;
    EXPECT_FALSE(params->text_to_value(p, 0, nullptr, &x));
    EXPECT_FALSE(params->text_to_value(p, 3, "1", &x));
    EXPECT_FALSE(params->text_to_value(p, 0, "1", nullptr));
    EXPECT_FALSE(params->text_to_value(p, 0, "junk", &x));
    EXPECT_EQ(x, 0.25);
}

// text -> value -> text gives the same text, over a fine grid and random
// values: the reader finds, within a few units in the last place, the value
// whose truncated digits are the ones it read.
TEST_F(ClapParams, TextValueTextIsStable) {
    const unsigned s = reference::seed(22);
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << s);
    std::mt19937_64 rng(s);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
#if defined(SWEEPCOMB_TESTS_EMULATED)
    const int grid = 2000, random = 500;
#else
    const int grid = 20000, random = 5000;
#endif
    for (clap_id id = 0; id < 3; ++id) {
        int unstable = 0;
        for (int i = 0; i <= grid + random; ++i) {
            const double x = i <= grid ? static_cast<double>(i) / grid : unit(rng);
            const std::string t1 = text(id, x);
            const double x1 = read(id, t1.c_str());
            const std::string t2 = text(id, x1);
            if (t1 != t2 && ++unstable <= 5) ADD_FAILURE() << "id " << id << ": " << x << " " << t1 << " -> " << t2;
        }
        EXPECT_EQ(unstable, 0) << "id " << id;
    }
}

// A value read back from get_value lands on the float it came from.
TEST_F(ClapParams, GetValueLandsWhereTheValueWasSet) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 300; ++i) {
        const clap_id id = i % 3;
        const double x = i < 6 ? (i < 3 ? 0.0 : 1.0) : unit(rng);
        clap_host::EventList e;
        e.param(0, id, x);
        m->flush(e.list());
        const double got = m->value(id);
        ASSERT_GE(got, 0.0);
        ASSERT_LE(got, 1.0);
        ASSERT_EQ(bits(plainOf(id, got)), bits(plainOf(id, x))) << id << " " << x;
    }
}

TEST_F(ClapParams, FlushAppliesInactiveActiveAndWithNoOutputList) {
    clap_host::EventList e;
    e.param(17, 1, 0.25);         // the time means nothing in a flush
    m->flush(e.list(), nullptr);  // inactive, no output list
    EXPECT_EQ(plainOf(1, m->value(1)), 25.0f);
    ASSERT_TRUE(m->activate(48000.0));
    clap_host::OutputList out;
    e.clear();
    e.param(0, 2, 0.75).param(0, 1, 0.5);
    m->flush(e.list(), out.list());  // active, not processing
    EXPECT_EQ(plainOf(2, m->value(2)), plainOf(2, 0.75));
    EXPECT_EQ(plainOf(1, m->value(1)), 50.0f);
    EXPECT_EQ(out.pushed, 0);
    m->flush(nullptr, nullptr);  // nothing to do
    EXPECT_EQ(plainOf(1, m->value(1)), 50.0f);
}

// What is not a core parameter value, an unknown id and a NaN change
// nothing; a null slot in the list is passed over.
TEST_F(ClapParams, FlushLeavesAloneWhatItDoesNotKnow) {
    const std::vector<std::uint8_t> before = m->save();
    clap_host::EventList e;
    clap_event_param_value_t other = clap_host::paramValue(0, 1, 0.9);
    other.header.space_id = 7;
    clap_event_param_value_t mod = clap_host::paramValue(0, 1, 0.9);
    mod.header.type = CLAP_EVENT_PARAM_MOD;
    clap_event_param_value_t shortened = clap_host::paramValue(0, 1, 0.9);
    shortened.header.size = sizeof(clap_event_header_t) + 8;
    clap_event_transport_t transport{};
    transport.header = {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    clap_event_note_t note{};
    note.header = {sizeof note, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
    e.add(other).add(mod).add(shortened).add(transport).add(note).addNull();
    e.param(0, 3, 0.9).param(0, CLAP_INVALID_ID, 0.9).param(0, 1, std::nan(""));
    m->flush(e.list());
    EXPECT_EQ(m->save(), before);
    e.param(0, 1, 0.9);  // after all of them, one that counts
    m->flush(e.list());
    EXPECT_EQ(plainOf(1, m->value(1)), 90.0f);
}

}  // namespace
