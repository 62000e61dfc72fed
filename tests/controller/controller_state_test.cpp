// The controller following the processor's 12-byte state: limited like the
// processor's, and refused as a whole when the stream is not such a state.
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "controller_fixture.h"
#include "host/memory_stream.h"
#include "tests/state_bytes.h"

using namespace vst3;

namespace {

// Loads component state into the controller through setComponentState and checks the three stored
// plain values, the result code and how the stream was used. A state holds three 32-bit floats in
// the order rate, amount, feedback. Good states come first, with values outside a parameter's
// range pulled to its limits; then come streams that must leave all three values as they were. The
// last test covers the controller's own setState and getState, which answer without using the
// stream.
constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST_F(ControllerTest, ComponentStateIsLimitedLikeTheProcessors) {
    struct {
        std::vector<std::uint8_t> bytes;
        // Plain values expected after the load, not normalized ones. The first row spells out its
        // 12 bytes, which ties the layout down without help from stateBytes. Infinities are
        // limited like other large numbers: +inf for rate gives 20, -inf for amount gives 0.
        double rate, amount, feedback;
    } cases[] = {
        {{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x48, 0x42, 0x00, 0x00, 0x00, 0x00}, 1.0, 50.0, 0.0},
        {stateBytes(50.0f, 50.0f, 0.0f), 20.0, 50.0, 0.0},
        {stateBytes(100.0f, 150.0f, -200.0f), 20.0, 100.0, -99.9},
        {stateBytes(kInfF, -kInfF, kInfF), 20.0, 0.0, 99.9},
        {stateBytes(0.25f, 12.5f, -0.5f), 0.25, 12.5, -0.5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rate << " " << k.amount << " " << k.feedback);
        host::MemoryStream s(k.bytes);
        ASSERT_EQ(ec->setComponentState(c, s.stream()), kResultOk);
        EXPECT_SAME_DOUBLE(c->parameters[0], k.rate);
        EXPECT_SAME_DOUBLE(c->parameters[1], k.amount);
        EXPECT_SAME_DOUBLE(c->parameters[2], k.feedback);
        EXPECT_EQ(s.refs, 1u) << "the stream is not kept";
        EXPECT_EQ(s.writes, 0);
    }
    host::MemoryStream s(stateBytes(50.0f, 50.0f, 0.0f));
    ASSERT_EQ(ec->setComponentState(c, s.stream()), kResultOk);
    // The 50 in the stream was limited to 20, the top of rate's range, which reads back as exactly
    // 1.0.
    EXPECT_SAME_DOUBLE(ec->getParamNormalized(c, idRate), 1.0);
    EXPECT_EQ(context.edits, 0) << "nothing is reported to the host";
}

TEST_F(ControllerTest, ComponentStateIsReadFromTheStart) {
    // As the host hands it over right after the processor wrote it.
    host::MemoryStream s(stateBytes(2.0f, 30.0f, -40.0f), 12);
    ASSERT_EQ(ec->setComponentState(c, s.stream()), kResultOk);
    EXPECT_SAME_DOUBLE(c->parameters[0], 2.0);
    EXPECT_SAME_DOUBLE(c->parameters[1], 30.0);
    EXPECT_SAME_DOUBLE(c->parameters[2], -40.0);
}

TEST_F(ControllerTest, ComponentStateRefusedAsAWhole) {
    // The inner lambda holds its own copy of the bytes, so a case stays valid after the vector
    // passed in is gone.
    auto withBytes = [](std::vector<std::uint8_t> bytes) { return [bytes](host::MemoryStream& s) { s.data = bytes; }; };
    std::vector<std::uint8_t> eleven = stateBytes(2.0f, 30.0f, -40.0f), thirteen = eleven;
    eleven.pop_back();
    thirteen.push_back(0);
    struct {
        const char* what;
        std::function<void(host::MemoryStream&)> make;
    } cases[] = {
        {"11 bytes", withBytes(eleven)},
        {"13 bytes", withBytes(thirteen)},
        {"empty", withBytes({})},
        {"NaN third", withBytes(stateBytes(2.0f, 30.0f, kNaNF))},
        {"NaN first", withBytes(stateBytes(-kNaNF, 30.0f, -40.0f))},
        {"seek refused",
         [](host::MemoryStream& s) {
             s.data = stateBytes(2.0f, 30.0f, -40.0f);
             s.refuseSeek = true;
         }},
        {"tell refused",
         [](host::MemoryStream& s) {
             s.data = stateBytes(2.0f, 30.0f, -40.0f);
             s.refuseTell = true;
         }},
        {"short read",
         [](host::MemoryStream& s) {
             s.data = stateBytes(2.0f, 30.0f, -40.0f);
             s.readLimit = 6;
         }},
        {"no count",
         [](host::MemoryStream& s) {
             s.data = stateBytes(2.0f, 30.0f, -40.0f);
             s.silentCounts = true;
         }},
    };
    // Moves rate and feedback off their defaults, and to values other than the 2.0 and -40.0 in
    // the streams. A load that stored something before refusing, or that fell back to the
    // defaults, then shows up as a difference from `before`.
    ASSERT_EQ(ec->setParamNormalized(c, idRate, 0.25), kResultOk);
    ASSERT_EQ(ec->setParamNormalized(c, idFeedback, 0.9), kResultOk);
    const Values before = values();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh stream for each case keeps one case's refusal switches from reaching the next.
        host::MemoryStream s;
        k.make(s);
        EXPECT_EQ(ec->setComponentState(c, s.stream()), kResultFalse);
        EXPECT_EQ(values(), before);
    }
    // A null stream gets the same answer as an unusable one, unlike setState below, which answers
    // kNotImplemented.
    EXPECT_EQ(ec->setComponentState(c, nullptr), kResultFalse);
    EXPECT_EQ(values(), before);
}

TEST_F(ControllerTest, StateOfItsOwnIsNotImplemented) {
    host::MemoryStream s(stateBytes(2.0f, 30.0f, -40.0f));
    EXPECT_EQ(ec->setState(c, s.stream()), kNotImplemented);
    EXPECT_EQ(ec->getState(c, s.stream()), kNotImplemented);
    EXPECT_EQ(ec->setState(c, nullptr), kNotImplemented);
    EXPECT_EQ(s.reads + s.writes + s.seeks + s.tells, 0) << "the stream is not touched";
    EXPECT_SAME_DOUBLE(c->parameters[0], 1.0);
}
