// The stereo module's factory, buses, parameters and blocks: what differs
// from the mono module (whose own tests cover the shared operations), and
// that a host's block reaches the stereo engine as the engine alone would
// compute it.
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "data/descriptions.h"
#include "plugin/factory.h"
#include "stereo_fixture.h"

using namespace testing_stereo;

namespace {

// Reads a fixed-size char field; the bound keeps a field without a terminator from being read past
// its end.
std::string text8(const char* s, std::size_t max) { return std::string(s, strnlen(s, max)); }

TEST(StereoFactory, TwoClassesOfTheirOwnBesideTheMonoModule) {
    IPluginFactory3* f = &stereoFactory;
    ASSERT_EQ(f->vtbl->countClasses(f), 2);
    PClassInfo2 info{};
    ASSERT_EQ(f->vtbl->getClassInfo2(f, 0, &info), kResultOk);
    EXPECT_EQ(0, std::memcmp(info.cid, dataStereoPluginCID.bytes, 16));
    EXPECT_EQ(text8(info.name, 64), "Dravenholt flanger example (stereo)");
    EXPECT_EQ(text8(info.category, 32), "Audio Module Class");
    EXPECT_EQ(text8(info.subCategories, 128), "Fx|Modulation");
    ASSERT_EQ(f->vtbl->getClassInfo2(f, 1, &info), kResultOk);
    EXPECT_EQ(0, std::memcmp(info.cid, dataStereoControllerCID.bytes, 16));
    EXPECT_EQ(text8(info.name, 64), "Dravenholt flanger example (stereo) Controller");
    // Valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(f->vtbl->getClassInfo2(f, 2, &info), kInvalidArgument);
    PFactoryInfo fi{};
    ASSERT_EQ(f->vtbl->getFactoryInfo(f, &fi), kResultOk);
    EXPECT_EQ(text8(fi.vendor, 64), "Vormaxel");

    // Four distinct class IDs; neither factory makes the other's classes.
    const Uid* ids[4] = {&dataPluginCID, &dataControllerCID, &dataStereoPluginCID, &dataStereoControllerCID};
    // Compares each unordered pair once, six in all.
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) EXPECT_FALSE(sameUid(ids[i]->bytes, *ids[j])) << i << " " << j;
    }
    // obj starts out non-null, so finding null afterwards proves that the refusing factory cleared
    // it rather than left it alone.
    void* obj = &info;
    EXPECT_EQ(f->vtbl->createInstance(f, dataPluginCID.bytes, Steinberg_FUnknown_iid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(factory.vtbl->createInstance(&factory, dataStereoPluginCID.bytes, Steinberg_FUnknown_iid.bytes, &obj),
              kNoInterface);
    EXPECT_EQ(factory.vtbl->countClasses(&factory), 2);
}

TEST(StereoProcessor, NamesItsOwnController) {
    StereoProcessor pr;
    char cid[16];
    ASSERT_EQ(pr.c()->getControllerClassId(pr.component(), cid), kResultOk);
    EXPECT_EQ(0, std::memcmp(cid, dataStereoControllerCID.bytes, 16));
}

// Stereo in and out, or one mono input feeding both channels; nothing else.
TEST(StereoProcessor, BusArrangements) {
    // inputChannels is what the input bus must report after the request. The refused rows expect
    // 2, the stereo layout that a new processor starts with.
    const struct {
        SpeakerArrangement in, out;
        tresult result;
        int32 inputChannels;
    } cases[] = {
        {kStereo, kStereo, kResultTrue, 2}, {kMono, kStereo, kResultTrue, 1},
        {kStereo, kMono, kResultFalse, 2},  {kMono, kMono, kResultFalse, 2},
        {kEmpty, kStereo, kResultFalse, 2}, {kStereo | (1u << 2), kStereo, kResultFalse, 2},  // L R C
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.in << " to " << k.out);
        // A new processor for each row, so that an accepted mono input cannot carry over into the
        // rows after it.
        StereoProcessor pr;
        EXPECT_EQ(pr.arrange(k.in, k.out), k.result);
        BusInfo bus{};
        ASSERT_EQ(pr.c()->getBusInfo(pr.component(), kAudio, kInput, 0, &bus), kResultOk);
        EXPECT_EQ(bus.channelCount, k.inputChannels);
        SpeakerArrangement arr = 0;
        ASSERT_EQ(pr.a()->getBusArrangement(pr.audio(), kInput, 0, &arr), kResultOk);
        EXPECT_EQ(arr, k.inputChannels == 1 ? kMono : kStereo);
        // The output stays stereo in every row, whatever was asked for.
        ASSERT_EQ(pr.a()->getBusArrangement(pr.audio(), kOutput, 0, &arr), kResultOk);
        EXPECT_EQ(arr, kStereo);
        ASSERT_EQ(pr.c()->getBusInfo(pr.component(), kAudio, kOutput, 0, &bus), kResultOk);
        EXPECT_EQ(bus.channelCount, 2);
    }
    // A refused arrangement keeps the one before it.
    StereoProcessor pr;
    // Mono is accepted first because it differs from the starting layout: a refusal that reset the
    // buses to stereo would then show in the last check.
    ASSERT_EQ(pr.arrange(kMono, kStereo), kResultTrue);
    EXPECT_EQ(pr.arrange(kStereo, kMono), kResultFalse);
    SpeakerArrangement ins[2] = {kStereo, kStereo}, outs[1] = {kStereo};
    // Two input buses are a layout the processor declines, while a negative count is a malformed
    // call; the two get different results.
    EXPECT_EQ(pr.a()->setBusArrangements(pr.audio(), ins, 2, outs, 1), kResultFalse);
    EXPECT_EQ(pr.a()->setBusArrangements(pr.audio(), ins, -1, outs, 1), kInvalidArgument);
    SpeakerArrangement arr = 0;
    ASSERT_EQ(pr.a()->getBusArrangement(pr.audio(), kInput, 0, &arr), kResultOk);
    EXPECT_EQ(arr, kMono);
}

TEST(StereoController, SevenParametersWithTheMonosFirst) {
    StereoController ct;
    ASSERT_EQ(ct.v()->getParameterCount(ct.c), 7);
    const struct {
        ParamID id;
        const char16_t* title;
        const char16_t* units;
        double min, max, def;
    } cases[] = {
        {parameterIdRate, u"Rate", u"Hz", 0.01, 20.0, 1.0},
        {parameterIdAmount, u"Amount", u"%", 0.0, 100.0, 50.0},
        {parameterIdFeedback, u"Feedback", u"%", -99.9, 99.9, 0.0},
        {3, u"Spread", u"\u00B0", 0.0, 180.0, 90.0},
        {4, u"Mix", u"%", 0.0, 100.0, 50.0},
        {5, u"Output", u"dB", -24.0, 12.0, 0.0},
        {6, u"Bypass", u"", 0.0, 1.0, 0.0},
    };
    // k is the position in the list, whereas the conversions below take the parameter's ID.
    for (int32 k = 0; k < 7; ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(k);
        ParameterInfo info{};
        ASSERT_EQ(ct.v()->getParameterInfo(ct.c, k, &info), kResultOk);
        EXPECT_EQ(info.id, c.id);
        EXPECT_EQ(std::u16string(info.title), c.title);
        EXPECT_EQ(std::u16string(info.units), c.units);
        // Compared exactly: the advertised default has to be the very double that the controller's
        // own conversion gives, and a new controller has to start at it.
        EXPECT_EQ(info.defaultNormalizedValue, ct.v()->plainParamToNormalized(ct.c, c.id, c.def));
        EXPECT_EQ(ct.v()->getParamNormalized(ct.c, c.id), info.defaultNormalizedValue);
        // The ends of the normalized range must land on the plain limits; for Feedback, 0 gives
        // -99.9 and 1 gives 99.9.
        EXPECT_DOUBLE_EQ(ct.v()->normalizedParamToPlain(ct.c, c.id, 0.0), c.min);
        EXPECT_DOUBLE_EQ(ct.v()->normalizedParamToPlain(ct.c, c.id, 1.0), c.max);
        const bool bypass = c.id == stereoParameterIdBypass;
        // Bypass alone carries the bypass flag, and its step count of 1 means two states; 0 marks
        // a continuous parameter.
        EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | (bypass ? ParameterInfo::kIsBypass : 0));
        EXPECT_EQ(info.stepCount, bypass ? 1 : 0);
    }
    ParameterInfo info{};
    EXPECT_EQ(ct.v()->getParameterInfo(ct.c, 7, &info), kResultFalse);
}

TEST(StereoController, TextOfTheStereoControls) {
    StereoController ct;
    // Output spans 36 dB from -24 to 12, so 0 dB lies at 24/36. Spread at 0.5 is half of 180
    // degrees.
    const struct {
        ParamID id;
        double normalized;
        const char16_t* text;
    } shown[] = {
        {3, 0.5, u"90.00"}, {4, 0.25, u"25.00"}, {5, 24.0 / 36.0, u"0.00"},        {5, 0.0, u"-24.00"},
        {6, 0.0, u"Off"},   {6, 1.0, u"On"},     {parameterIdRate, 1.0, u"19.99"},
    };
    for (const auto& s : shown) {
        TChar t[128];
        ASSERT_EQ(ct.v()->getParamStringByValue(ct.c, s.id, s.normalized, t), kResultOk);
        EXPECT_EQ(std::u16string(t), s.text) << s.id << " " << s.normalized;
    }
    // Typed text goes the other way: -6 dB is 18 above the minimum of -24, hence 18/36, and 45 of
    // 180 degrees is 0.25. Bypass accepts words in either case shown as well as a digit.
    const struct {
        ParamID id;
        const char16_t* text;
        double normalized;
    } typed[] = {{6, u"On", 1.0}, {6, u"off", 0.0}, {6, u"1", 1.0}, {5, u"-6", 18.0 / 36.0}, {3, u"45", 0.25}};
    for (const auto& t : typed) {
        // -1 lies outside the normalized range, so a call that reports success without writing the
        // value fails the comparison.
        ParamValue v = -1;
        // The interface takes a non-const pointer, hence the cast on a literal; a callee that
        // wrote through it would be undefined behaviour.
        ASSERT_EQ(ct.v()->getParamValueByString(ct.c, t.id, const_cast<TChar*>(t.text), &v), kResultOk);
        EXPECT_DOUBLE_EQ(v, t.normalized) << t.id;
    }
    TChar t[128];
    // IDs run from 0 to 6, so 7 names no parameter.
    EXPECT_EQ(ct.v()->getParamStringByValue(ct.c, 7, 0.5, t), kResultFalse);
}

// A host's block through the processor gives the stereo engine's output for
// the same values, on a stereo input and on a mono one that feeds both.
TEST(StereoProcessor, BlocksAreTheStereoEngines) {
    for (bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "mono input" : "stereo input");
        StereoProcessor pr;
        if (mono) {
            // The arrangement is set before start(), while the component is still inactive.
            ASSERT_EQ(pr.arrange(kMono, kStereo), kResultTrue);
        }
        pr.start();
        // The reference engine, set up by hand. The memory request is read after the sample rate
        // is set, and the memory is handed over before the reset. The request is in bytes, so it
        // is divided down to a count of floats; mem must outlive every use of e.
        stereo_engine e;
        stereo_engine_init(&e);
        for (std::size_t k = 0; k < stereoParameterCount; ++k) stereo_engine_set_parameter(&e, k, defaults[k]);
        stereo_engine_set_sample_rate(&e, 48000.0f);
        std::vector<float> mem(stereo_engine_mem_req(&e) / sizeof(float));
        stereo_engine_mem_set(&e, mem.data());
        stereo_engine_reset(&e);

        host::ProcessBuffers buf({mono ? 1 : 2}, {2}, 512);
        // The fixed seed makes block sizes, samples and parameter moves the same on each run.
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (int block = 0; block < 40; ++block) {
            // Blocks 3, 10, 17 and so on are empty; the others have 1 to 512 samples. Block 31 is
            // empty and also carries a parameter change, which must not get lost for want of
            // samples.
            const int32 n = block % 7 == 3 ? 0 : 1 + static_cast<int32>(rng() % 512);
            for (int c = 0; c < (mono ? 1 : 2); ++c) {
                for (int32 i = 0; i < n; ++i) buf.in(0, c)[i] = noise(rng);
            }
            // Every stereo control moves now and then, at offset 0.
            host::ParameterChanges changes;
            if (block % 5 == 1) {
                // Picks record 3 to 6: Spread, Mix, Output or Bypass. x runs from 0 to 1 with both
                // ends possible, as 999/999 is 1.
                const std::size_t k = 3 + static_cast<std::size_t>(rng() % 4);
                const double x = static_cast<double>(rng() % 1000) / 999.0;
                changes.add(stereoParameterInfo[k].id).add(0, x);
                // The reference gets the value converted from the same normalized x, set before
                // its block runs, which matches a change at offset 0.
                stereo_engine_set_parameter(&e, k, parameterStoredOfNormalized(stereoParameterInData[k], x));
            }
            ASSERT_EQ(pr.process(buf.block(n, changes.changes())), kResultOk);
            std::vector<float> l(static_cast<std::size_t>(n)), r(l.size());
            // With a mono input both pointers name the same buffer, which is what the processor
            // has to do with its single channel.
            const float* x[2] = {buf.in(0, 0), buf.in(0, mono ? 0 : 1)};
            float* y[2] = {l.data(), r.data()};
            stereo_engine_process_block(&e, x, y, static_cast<std::uint64_t>(n));
            // Bits are compared, so even a rounding difference fails. State carries over between
            // blocks, so an error in one can also surface in a later one.
            for (int32 i = 0; i < n; ++i) {
                ASSERT_EQ(bits(l[i]), bits(buf.out(0, 0)[i])) << "block " << block << " left " << i;
                ASSERT_EQ(bits(r[i]), bits(buf.out(0, 1)[i])) << "block " << block << " right " << i;
            }
        }
    }
}

// The host's bypass switch crossfades to the input, which then comes out
// unchanged; the tail stays what it was, so a host that stops a bypassed
// plug-in's blocks early does not cut the ring it fades back to.
TEST(StereoProcessor, BypassParameterPassesTheInputAndKeepsTheTail) {
    StereoProcessor pr;
    pr.start();
    host::ParameterChanges fb;
    // High feedback makes a long ring, so that the tail is well away from zero when it is compared
    // again under bypass.
    fb.add(parameterIdFeedback).add(0, normalized(2, 90.0));
    host::ProcessBuffers buf({2}, {2}, 1024);
    for (int c = 0; c < 2; ++c) {
        // A square wave with a period of 50 samples; the right channel is at 0.7 of the left, so
        // swapped channels would show.
        for (int i = 0; i < 1024; ++i) buf.in(0, c)[i] = (i % 50 < 25 ? 0.5f : -0.5f) * (c == 0 ? 1.0f : 0.7f);
    }
    pr.process(buf.block(1024, fb.changes()));
    // Read after the block that carries the feedback change, since the tail depends on that value
    // having arrived.
    const uint32 tail = pr.a()->getTailSamples(pr.audio());
    EXPECT_GT(tail, 2000u);
    host::ParameterChanges on;
    on.add(stereoParameterIdBypass).add(0, 1.0);
    pr.process(buf.block(1024, on.changes()));  // the crossfade, then the input
    // Sample 100 is still inside the crossfade, so the output must not equal the input yet; a hard
    // switch would fail here.
    EXPECT_NE(bits(buf.out(0, 0)[100]), bits(buf.in(0, 0)[100]));
    // At the 48 kHz that start() sets, 480 samples are 10 ms. From index 481 on the fade must be
    // over and the output equal to the input bit for bit.
    for (int i = 481; i < 1024; ++i) {
        ASSERT_EQ(bits(buf.out(0, 0)[i]), bits(buf.in(0, 0)[i])) << i;
        ASSERT_EQ(bits(buf.out(0, 1)[i]), bits(buf.in(0, 1)[i])) << i;
    }
    EXPECT_EQ(pr.a()->getTailSamples(pr.audio()), tail);
}

// A block without both output channels, or without the right input on a
// stereo input bus, is silence and touches no missing buffer.
TEST(StereoProcessor, MissingChannelsGiveSilence) {
    StereoProcessor pr;
    pr.start();
    host::ProcessBuffers buf({1}, {2}, 64);  // one channel on a stereo input bus
    // The outputs are filled with 9 beforehand, so the zeros must have been written by process()
    // and are not left over.
    buf.fillOutputs(9.0f);
    ASSERT_EQ(pr.process(buf.block(64)), kResultOk);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 64; ++i) ASSERT_EQ(buf.out(0, c)[i], 0.0f);
    }
    // The reverse case: the input is whole but the output bus has one channel. The channel that
    // exists must still be cleared.
    host::ProcessBuffers narrow({2}, {1}, 64);
    narrow.fillOutputs(9.0f);
    ASSERT_EQ(pr.process(narrow.block(64)), kResultOk);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(narrow.out(0, 0)[i], 0.0f);
}

}  // namespace

namespace {

// A NaN from the host is skipped for Bypass too, although the two-state
// rule would make it 0 (off): a bypassed plug-in stays bypassed.
TEST(StereoProcessor, NanBypassIsSkipped) {
    StereoProcessor pr;
    pr.start();
    host::ProcessBuffers buf({2}, {2}, 16);
    host::ParameterChanges on, nan;
    on.add(stereoParameterIdBypass).add(0, 1.0);
    // One NaN at the start of the block and one in the middle, so both the first point and a later
    // one are covered.
    nan.add(stereoParameterIdBypass).add(0, std::nan("")).add(8, std::nan(""));
    pr.process(buf.block(16, on.changes()));
    pr.process(buf.block(16, nan.changes()));
    // Both the stored parameter and the engine's fade target must still say on; checking one alone
    // would miss the two drifting apart.
    EXPECT_EQ(pr.p->parameters[stereoParameterBypassRecord], 1.0f);
    EXPECT_EQ(pr.p->engine.fade_target, 1.0f);
    StereoController ct;
    EXPECT_EQ(ct.v()->setParamNormalized(ct.c, stereoParameterIdBypass, 1.0), kResultOk);
    // The controller reports the refusal, whereas the processor drops the point and carries on; in
    // both the value stays 1.
    EXPECT_EQ(ct.v()->setParamNormalized(ct.c, stereoParameterIdBypass, std::nan("")), kResultFalse);
    EXPECT_EQ(ct.c->parameters[stereoParameterBypassRecord], 1.0);
}

}  // namespace
