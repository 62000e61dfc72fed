// The edit controller through its function tables: life cycle, parameter
// list, values and conversions, the component handler, no view, no MIDI.
#include <cmath>
#include <cstring>
#include <limits>

#include "controller_fixture.h"
#include "data/parameters.h"

using namespace vst3;

namespace {

// Calls the edit controller through its function tables and compares the answers with the plain
// values it keeps in `parameters`. Normalized input is mapped to a plain value, limited and
// stored, and a read maps the stored value back, so one call can be checked at both ends. Counting
// context and handler objects show what the controller holds on to and whom it calls. Tests begin
// with a controller already initialized with `context`, so one that needs another starting state
// calls terminate first.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST_F(ControllerTest, InitializeSetsDefaultsOnceUntilTerminated) {
    // The default rate of 1.0 on a logarithmic range from 0.01 to 20: ln(1 / 0.01) / ln(20 / 0.01)
    // = 4.605 / 7.601, about 0.6059.
    EXPECT_SAME_DOUBLE(ec->getParamNormalized(c, idRate), 0.6058715015092473);
    EXPECT_SAME_DOUBLE(ec->getParamNormalized(c, idAmount), 0.5);
    EXPECT_SAME_DOUBLE(ec->getParamNormalized(c, idFeedback), 0.5);

    ASSERT_EQ(ec->setParamNormalized(c, idAmount, 0.25), kResultOk);
    CountingHandler other;
    EXPECT_EQ(ec->initialize(c, other.asContext()), kResultFalse);
    EXPECT_EQ(c->context, context.asContext()) << "a second initialize keeps the context";
    EXPECT_SAME_DOUBLE(c->parameters[1], 25.0);

    EXPECT_EQ(ec->terminate(c), kResultOk);
    EXPECT_EQ(c->context, nullptr);
    EXPECT_SAME_DOUBLE(c->parameters[1], 25.0) << "terminate keeps the values";
    EXPECT_EQ(ec->initialize(c, other.asContext()), kResultOk);
    EXPECT_SAME_DOUBLE(c->parameters[1], 50.0) << "initialize again restores the defaults";
    EXPECT_EQ(context.refs, 0) << "the context is borrowed";
    EXPECT_EQ(other.refs, 0);
}

TEST_F(ControllerTest, NullContextLeavesItOpenToAnotherInitialize) {
    ec->terminate(c);
    // Moves rate to the top of its range, so that the 1.0 below can come only from the defaults,
    // which a null context still sets.
    ASSERT_EQ(ec->setParamNormalized(c, idRate, 1.0), kResultOk);
    EXPECT_EQ(ec->initialize(c, nullptr), kResultOk);
    EXPECT_SAME_DOUBLE(c->parameters[0], 1.0);
    // Accepted because the initialize with null left no context behind, and a held context is what
    // makes a second call fail.
    EXPECT_EQ(ec->initialize(c, context.asContext()), kResultOk);
}

TEST_F(ControllerTest, ParameterInfoCopiesWholeRecordsAndRefusesOtherPositions) {
    EXPECT_EQ(ec->getParameterCount(c), 3);
    for (int32 p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        ParameterInfo info;
        // The fill makes the memcmp cover the unused tails of the strings too: a copy that stopped
        // at a terminator would leave 0xA5 behind.
        std::memset(&info, 0xA5, sizeof info);
        ASSERT_EQ(ec->getParameterInfo(c, p, &info), kResultOk);
        EXPECT_EQ(std::memcmp(&info, &parameterInfo[p], sizeof info), 0);
    }
    ParameterInfo info;
    ASSERT_EQ(ec->getParameterInfo(c, 2, &info), kResultOk);
    EXPECT_EQ(narrow(info.title), "Feedback");
    EXPECT_EQ(narrow(info.units), "%");
    EXPECT_SAME_DOUBLE(info.defaultNormalizedValue, 0.5);

    // 3 is the first position past the end; the extremes of int32 catch a check that does
    // arithmetic on the position or tests only one side.
    for (int32 p : {-1, 3, 4, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()}) {
        SCOPED_TRACE(p);
        unsigned char raw[sizeof(ParameterInfo)];
        std::memset(raw, 0xA5, sizeof raw);
        EXPECT_EQ(ec->getParameterInfo(c, p, reinterpret_cast<ParameterInfo*>(raw)), kResultFalse);
        for (unsigned char b : raw) ASSERT_EQ(b, 0xA5) << "info written";
    }
}

TEST_F(ControllerTest, ConversionsServeUnlistedIdsWithRate) {
    struct {
        ParamID id;
        double in;
        // Rate at 0.5 is 0.01 * 2000^0.5 = 0.447, and feedback at 0.25 is 0.25 * 199.8 - 99.9 =
        // -49.95. idNone gets rate's number because an unlisted ID is converted as rate.
        double toPlain;
    } cases[] = {
        {idRate, 0.5, 0.44721359549995787},
        {idNone, 0.5, 0.44721359549995787},
        {idAmount, 1.5, 150.0},  // converting limits nothing
        {idFeedback, 0.25, -49.95},
        {idFeedback, 0.5, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.id << " " << k.in);
        EXPECT_SAME_DOUBLE(ec->normalizedParamToPlain(c, k.id, k.in), k.toPlain);
    }
    EXPECT_SAME_DOUBLE(ec->plainParamToNormalized(c, idRate, 20.0), 1.0);
    EXPECT_SAME_DOUBLE(ec->plainParamToNormalized(c, idNone, 1.0), 0.6058715015092473);
    EXPECT_SAME_DOUBLE(ec->plainParamToNormalized(c, idFeedback, -50.0), 0.24974974974974976);
    EXPECT_SAME_DOUBLE(ec->plainParamToNormalized(c, idRate, 0.0), -kInf);

    // An unlisted ID reads Rate's stored value.
    ASSERT_EQ(ec->setParamNormalized(c, idRate, 0.5), kResultOk);
    EXPECT_SAME_DOUBLE(ec->getParamNormalized(c, idNone), ec->getParamNormalized(c, idRate));
}

TEST_F(ControllerTest, SetParamNormalizedLimitsAndRefusesWithoutChange) {
    struct {
        ParamID id;
        double normalized;
        tresult result;
        int slot;
        // `stored` is the plain value after limiting, `readBack` its normalized form. Amount 1.5
        // maps to 150, is stored as 100 and reads back as 1.0. Rate 1.0 lands just below 20
        // through rounding; that is inside the range, so it is stored as it is, yet it reads back
        // as exactly 1.0.
        double stored;
        double readBack;
    } cases[] = {
        {idAmount, 1.5, kResultOk, 1, 100.0, 1.0},      {idAmount, -0.5, kResultOk, 1, 0.0, 0.0},
        {idAmount, kInf, kResultOk, 1, 100.0, 1.0},     {idRate, 1.0, kResultOk, 0, 19.999999999999996, 1.0},
        {idRate, -kInf, kResultOk, 0, 0.01, 0.0},       {idRate, kInf, kResultOk, 0, 20.0, 1.0},
        {idFeedback, 0.25, kResultOk, 2, -49.95, 0.25}, {idFeedback, -3.0, kResultOk, 2, -99.9, 0.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.id << " " << k.normalized);
        EXPECT_EQ(ec->setParamNormalized(c, k.id, k.normalized), k.result);
        EXPECT_SAME_DOUBLE(c->parameters[k.slot], k.stored);
        EXPECT_SAME_DOUBLE(ec->getParamNormalized(c, k.id), k.readBack);
    }

    ASSERT_EQ(ec->setParamNormalized(c, idFeedback, 0.75), kResultOk);
    const Values before = values();
    // Reading an unlisted ID falls back to rate, but writing one is refused; otherwise a stray ID
    // would move the rate.
    for (ParamID id : {idNone, 0u, 0xFFFFFFFFu}) EXPECT_EQ(ec->setParamNormalized(c, id, 0.3), kResultFalse) << id;
    for (ParamID id : {idRate, idAmount, idFeedback}) {
        EXPECT_EQ(ec->setParamNormalized(c, id, kNaN), kResultFalse) << id;
        EXPECT_EQ(ec->setParamNormalized(c, id, -kNaN), kResultFalse) << id;
    }
    EXPECT_EQ(values(), before);
    EXPECT_EQ(context.edits, 0) << "setParamNormalized informs nobody";
}

TEST_F(ControllerTest, ComponentHandlerHoldsOneReference) {
    CountingHandler h, g;
    EXPECT_EQ(ec->setComponentHandler(c, &h.face), kResultOk);
    EXPECT_EQ(h.refs, 1);
    EXPECT_EQ(ec->setComponentHandler(c, &h.face), kResultOk);
    EXPECT_EQ(h.refs, 1) << "the same handler twice adds one reference";
    // Giving it back first would free a handler held by the controller alone.
    EXPECT_EQ(h.addRefs, 1);
    EXPECT_EQ(h.releases, 0);

    EXPECT_EQ(ec->setComponentHandler(c, &g.face), kResultOk);
    EXPECT_EQ(h.refs, 0) << "a new handler gives the old one back";
    EXPECT_EQ(g.refs, 1);

    // Terminate does not give it back; only setComponentHandler does.
    ec->terminate(c);
    EXPECT_EQ(g.refs, 1);
    ASSERT_EQ(ec->initialize(c, context.asContext()), kResultOk);

    ASSERT_EQ(ec->setParamNormalized(c, idAmount, 0.1), kResultOk);
    EXPECT_EQ(g.edits, 0) << "the handler is held, never called";

    // g has been held through terminate and initialize, so this is where its single reference is
    // given back.
    EXPECT_EQ(ec->setComponentHandler(c, nullptr), kResultOk);
    EXPECT_EQ(g.refs, 0) << "null releases it once";
    EXPECT_EQ(ec->setComponentHandler(c, nullptr), kResultOk);
    EXPECT_EQ(g.refs, 0);
    EXPECT_EQ(g.releases, 1) << "null twice releases once";
    EXPECT_EQ(h.refs, 0);
}

TEST_F(ControllerTest, NoViewAndNoMidiAssignment) {
    // The cast gives the null the same type as the literals; without it the braced list has no
    // common element type.
    for (FIDString name : {"editor", "", "anything else", static_cast<FIDString>(nullptr)}) {
        EXPECT_EQ(ec->createView(c, name), nullptr) << (name ? name : "null");
    }

    void* face = nullptr;
    ASSERT_EQ(ec->queryInterface(c, Steinberg_Vst_IMidiMapping_iid.bytes, &face), kResultOk);
    // An interface pointer points at an object that starts with its table pointer, so one
    // dereference gives the table, and `face` itself stays the object argument of each call.
    auto* midi = *static_cast<const IMidiMappingVtbl* const*>(face);
    for (int32 bus : {0, 1, -1, std::numeric_limits<int32>::max()}) {
        for (int16 channel : {int16{0}, int16{15}, int16{-1}}) {
            for (CtrlNumber cc : {CtrlNumber{0}, CtrlNumber{1}, CtrlNumber{127}, CtrlNumber{128}, CtrlNumber{-1}}) {
                ParamID id = 0xDEADBEEF;
                EXPECT_EQ(midi->getMidiControllerAssignment(face, bus, channel, cc, &id), kInvalidArgument);
                EXPECT_EQ(id, 0xDEADBEEFu) << "nothing written";
            }
        }
    }
    EXPECT_EQ(midi->getMidiControllerAssignment(face, 0, 0, 1, nullptr), kInvalidArgument);
    // Balances the reference that a successful queryInterface hands out.
    midi->release(face);
}
