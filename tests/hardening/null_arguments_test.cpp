// Null pointers where a host should have passed a record, a buffer or an ID:
// each call refuses with its result and writes nothing, instead of
// dereferencing what is not there.
#include "data/parameters.h"
#include "hardening/hardening_fixture.h"
#include "plugin/value_text.h"

using namespace vst3;

namespace {

// The processor is initialized but never set up or activated, so the refusals come from the
// argument checks alone. The expected code depends on the method: the state, class ID and
// arrangement setters answer kResultFalse, while the calls given a null record answer
// kInvalidArgument.
TEST(NullArguments, TheProcessorRefusesEach) {
    hardening::Processor p;
    ASSERT_EQ(p.initialize(), kResultOk);
    EXPECT_EQ(p.c->vtbl->getControllerClassId(p.c, nullptr), kResultFalse);
    EXPECT_EQ(p.c->vtbl->getBusInfo(p.c, kAudio, kInput, 0, nullptr), kInvalidArgument);
    EXPECT_EQ(p.c->vtbl->setState(p.c, nullptr), kResultFalse);
    EXPECT_EQ(p.c->vtbl->getState(p.c, nullptr), kResultFalse);
    EXPECT_EQ(p.a->vtbl->setBusArrangements(p.a, nullptr, 1, nullptr, 1), kResultFalse);
    EXPECT_EQ(p.a->vtbl->getBusArrangement(p.a, kOutput, 0, nullptr), kInvalidArgument);
    EXPECT_EQ(p.a->vtbl->setupProcessing(p.a, nullptr), kInvalidArgument);
    EXPECT_EQ(p.a->vtbl->process(p.a, nullptr), kInvalidArgument);
    // It starts non-null so that the check below proves queryInterface cleared the pointer itself
    // when it refused.
    void* face = &p;
    EXPECT_EQ(p.c->vtbl->queryInterface(p.c, nullptr, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
    p.c->vtbl->terminate(p.c);
}

TEST(NullArguments, TheControllerRefusesEach) {
    hardening::Controller ctl;
    hardening::EditController* e = ctl.e;
    ASSERT_EQ(e->vtbl->initialize(e, &hardening::hostContext), kResultOk);
    // A valid number, so the null value pointer is the only reason left to refuse the call that
    // passes this text.
    TChar text[128] = {u'7', 0};
    // A mark for the out-parameter: it must still read 0.25 after the refused calls and after
    // TCharToD.
    double value = 0.25;
    EXPECT_EQ(e->vtbl->getParameterInfo(e, 0, nullptr), kInvalidArgument);
    EXPECT_EQ(e->vtbl->getParamStringByValue(e, parameterIdRate, 0.5, nullptr), kInvalidArgument);
    EXPECT_EQ(e->vtbl->getParamValueByString(e, parameterIdRate, nullptr, &value), kInvalidArgument);
    EXPECT_EQ(e->vtbl->getParamValueByString(e, parameterIdRate, text, nullptr), kInvalidArgument);
    EXPECT_EQ(value, 0.25);
    EXPECT_EQ(e->vtbl->setComponentState(e, nullptr), kResultFalse);
    // The exception among these calls: a null handler is accepted.
    EXPECT_EQ(e->vtbl->setComponentHandler(e, nullptr), kResultOk);
    EXPECT_EQ(e->vtbl->createView(e, nullptr), nullptr);
    TCharToD(nullptr, &value);
    TCharToD(text, nullptr);
    EXPECT_EQ(value, 0.25);
    e->vtbl->terminate(e);
}

}  // namespace
