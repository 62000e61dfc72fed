// The plug-in's life as hosts lead it, strictly or not: hosts that offer no
// extension or only empty ones, calls out of turn, reset and re-activation,
// the ring-out with its tail and process status, every output channel and
// its constant mask, and buffers a host left out.
#include <cmath>
#include <thread>

#include "clap_abi/tail.h"
#include "clap_fixture.h"

using namespace claptest;
using namespace clap;

namespace {

const double settings[parameterCount] = {0.7, 0.6, 0.8};

// Output of a fresh plug-in for input in blocks of 64, with a Rate change
// in every fourth block, saved, reloaded and reset on the way.
std::vector<float> lifeOf(clap_host::Offers offers, const std::vector<float>& input) {
    Mono m(offers);
    m.start(48000.0, 64, settings);
    std::vector<float> out(input.size());
    clap_host::EventList e;
    for (std::size_t b = 0; b * 64 < input.size(); ++b) {
        e.clear();
        if (b % 4 == 1) e.param(static_cast<std::uint32_t>(b % 64), 0, 0.1 * static_cast<double>(b % 10));
        m.block(&input[64 * b], &out[64 * b], 64, e);
        if (b == 20) {
            EXPECT_TRUE(m.instance->load(m.instance->save(1), 1));
        }
        if (b == 30) m.instance->plugin()->reset(m.instance->plugin());
    }
    m.instance->deactivate();
    EXPECT_TRUE(m.instance->activate(44100.0));
    return out;
}

TEST(ClapLife, AHostWithNoExtensionsOrEmptyOnesGetsTheSameSound) {
    const std::vector<float> input = testSignal(64 * 48, 4);
    const std::vector<float> full = lifeOf(clap_host::Offers::all(), input);
    for (const auto& [what, offers] :
         {std::pair{"none", clap_host::Offers::none()}, std::pair{"empty slots", clap_host::Offers::hollow()}}) {
        SCOPED_TRACE(what);
        const std::vector<float> got = lifeOf(offers, input);
        for (std::size_t i = 0; i < input.size(); ++i) ASSERT_EQ(bits(got[i]), bits(full[i])) << i;
    }
}

TEST(ClapLife, CallsOutOfTurnAreRefusedAndReported) {
    Mono m;
    ASSERT_TRUE(m);
    const clap_plugin_t* p = m.instance->plugin();
    EXPECT_FALSE(p->start_processing(p));  // inactive
    for (double rate : {0.0, -48000.0, std::nan(""), HUGE_VAL, 2e9, 1e-50}) {
        EXPECT_FALSE(p->activate(p, rate, 1, 64)) << rate;
    }
    ASSERT_TRUE(p->activate(p, 48000.0, 1, 64));
    EXPECT_FALSE(p->activate(p, 48000.0, 1, 64));  // active already
    clap_host::Buffers buffers({1}, {1}, 64);
    for (int i = 0; i < 64; ++i) {
        buffers.in(0, 0)[i] = 0.5f;
        buffers.out(0, 0)[i] = 1.0f;
    }
    EXPECT_EQ(p->process(p, &buffers.block(64)), CLAP_PROCESS_ERROR);  // not processing
    for (int i = 0; i < 64; ++i) ASSERT_EQ(buffers.out(0, 0)[i], 0.0f);
    EXPECT_EQ(buffers.outputs[0].constant_mask, 1u);
    ASSERT_TRUE(p->start_processing(p));
    EXPECT_FALSE(p->start_processing(p));  // processing already
    EXPECT_EQ(p->process(p, &buffers.block(64)), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(p->process(p, nullptr), CLAP_PROCESS_ERROR);
    p->stop_processing(p);
    p->deactivate(p);
    p->deactivate(p);  // inactive already
    p->reset(p);       // inactive: nothing to clear
    EXPECT_EQ(p->process(p, &buffers.block(64)), CLAP_PROCESS_ERROR);
    int misbehaving = 0, errors = 0;
    for (const std::string& line : m.host.logged()) {
        misbehaving += line.rfind("5: ", 0) == 0;
        errors += line.rfind("3: ", 0) == 0;
    }
    EXPECT_EQ(misbehaving, 2) << "activate while active, deactivate while inactive";
    EXPECT_EQ(errors, 6) << "the sample rates";
}

// A host whose main thread is another: main-thread calls from here are
// reported, and the plug-in makes no main-thread call of the host's from
// the wrong thread.
TEST(ClapLife, MainThreadCallsFromAnotherThreadAreReportedNotPassedOn) {
    Mono m;
    ASSERT_TRUE(m);
    std::thread([&] {
        EXPECT_TRUE(m.instance->load(m.instance->save()));
        EXPECT_TRUE(m.instance->activate(48000.0));
        m.instance->deactivate();
    }).join();
    EXPECT_EQ(m.host.rescans.load(), 0);
    EXPECT_EQ(m.host.wrongThread.load(), 0);
    EXPECT_EQ(m.host.logged().size(), 4u);  // save, load, activate, deactivate
}

// After reset, or a re-activation at another rate, the output is a fresh
// plug-in's on the same values.
TEST(ClapLife, ResetAndReactivationStartAfresh) {
    const std::vector<float> input = testSignal(4096, 6);
    for (const double rate : {48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        Mono fresh, used;
        fresh.start(rate, 512, settings);
        used.start(44100.0, 512, settings);
        std::vector<float> want(4096), got(4096);
        clap_host::EventList none;
        for (int b = 0; b < 8; ++b) used.block(&input[512 * b], got.data(), 512, none);
        if (rate == 48000.0) {
            used.instance->deactivate();
            ASSERT_TRUE(used.instance->start(rate, 512));
            used.instance->plugin()->reset(used.instance->plugin());  // and once more for good measure
        } else {
            used.instance->plugin()->reset(used.instance->plugin());
            used.instance->deactivate();
            ASSERT_TRUE(used.instance->start(rate, 512));
        }
        for (int b = 0; b < 8; ++b) {
            fresh.block(&input[512 * b], &want[512 * b], 512, none);
            used.block(&input[512 * b], &got[512 * b], 512, none);
        }
        for (int i = 0; i < 4096; ++i) ASSERT_EQ(bits(got[i]), bits(want[i])) << i;
    }
}

// Values given before activate, through flush or through a state, are where
// the engine starts: the same output either way (and the flush's is the
// VST 3 module's settled start, tests/clap/match_test.cpp).
TEST(ClapLife, ValuesLoadedBeforeActivationAreWhereItStarts) {
    Mono flushed, loaded;
    ASSERT_TRUE(flushed && loaded);
    flushed.start(44100.0, 256, settings);
    // The state of a plug-in flushed with the same values.
    Mono source;
    ASSERT_TRUE(source);
    clap_host::EventList e;
    for (std::uint32_t k = 0; k < parameterCount; ++k) e.param(0, k, settings[k]);
    source.instance->flush(e.list());
    ASSERT_TRUE(loaded.instance->load(source.instance->save()));
    loaded.start(44100.0, 256);
    const std::vector<float> input = testSignal(2048, 8);
    std::vector<float> want(256), got(256);
    clap_host::EventList none;
    for (int b = 0; b < 8; ++b) {
        flushed.block(&input[256 * b], want.data(), 256, none);
        loaded.block(&input[256 * b], got.data(), 256, none);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(bits(got[i]), bits(want[i])) << 256 * b + i;
    }
}

// At Feedback 99.9 % the ring lasts seconds: the tail says how long, as the
// VST 3 module's does; the status says "continue" while there is input,
// "tail" while the ring dies away, "sleep" once the tail has passed, by
// which time the output is 120 dB below the ring's peak; and no output
// sample is ever subnormal.
TEST(ClapLife, TheRingOutEndsInSleepAfterTheTail) {
    const double rate = 8000.0;
    const double x0[parameterCount] = {0.5, 0.5, 1.0};
    Mono m;
    m.start(rate, 256, x0);
    Vst3 vst3;
    vst3.start(rate, 256, x0);
    const auto* tail = m.instance->tail();
    const std::uint32_t samples = tail->get(m.instance->plugin());
    EXPECT_EQ(samples, vst3.tailSamples());
    EXPECT_GT(samples, 10 * 8000u);  // about 15 s

    std::vector<float> in(256), out(256);
    clap_host::EventList none;
    float peak = 0.0f, last = 0.0f;
    std::uint64_t quiet = 0;
    int subnormals = 0;
    for (int b = 0;; ++b) {
        const bool sound = b < 8;
        for (int i = 0; i < 256; ++i) in[i] = sound ? (i % 16 < 8 ? 0.5f : -0.5f) : 0.0f;
        const std::int32_t status = m.block(in.data(), out.data(), 256, none);
        for (float y : out) {
            if (sound) peak = std::max(peak, std::fabs(y));
            if (y != 0.0f && std::fabs(y) < 1.17549435e-38f) ++subnormals;
        }
        last = 0.0f;
        for (float y : out) last = std::max(last, std::fabs(y));
        if (sound) {
            ASSERT_EQ(status, CLAP_PROCESS_CONTINUE) << b;
            continue;
        }
        quiet += 256;
        if (quiet < samples) {
            ASSERT_EQ(status, CLAP_PROCESS_TAIL) << b;
        } else {
            ASSERT_EQ(status, CLAP_PROCESS_SLEEP) << b;
            break;
        }
    }
    EXPECT_LT(quiet, samples + 256);
    EXPECT_LT(last, peak * 1e-6f) << "120 dB down when it sleeps";
    EXPECT_EQ(subnormals, 0);
    EXPECT_EQ(m.host.tailChanges.load(), 0) << "the values never moved";

    // Sound again wakes it; lowering the feedback shortens the tail and says so.
    in.assign(256, 0.25f);
    EXPECT_EQ(m.block(in.data(), out.data(), 256, none), CLAP_PROCESS_CONTINUE);
    clap_host::EventList lower;
    lower.param(0, 2, 0.5);
    m.block(in.data(), out.data(), 256, lower);
    EXPECT_GT(m.host.tailChanges.load(), 0);
    EXPECT_LT(tail->get(m.instance->plugin()), samples);
}

// A host may hand the mono output port more channels (one host gives two):
// each gets the output. The constant mask says when the output is constant.
TEST(ClapLife, EveryOutputChannelIsWrittenAndMarkedWhenConstant) {
    Mono m;
    m.start(48000.0, 64);
    clap_host::Buffers buffers({1}, {2, 1}, 64);
    const clap_plugin_t* p = m.instance->plugin();
    auto run = [&](float level) {
        for (int i = 0; i < 64; ++i) {
            buffers.in(0, 0)[i] = i % 2 ? level : -level;
            buffers.out(0, 0)[i] = buffers.out(0, 1)[i] = buffers.out(1, 0)[i] = 7.0f;
        }
        return p->process(p, &buffers.block(64));
    };
    EXPECT_EQ(run(0.5f), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(buffers.outputs[0].constant_mask, 0u);
    EXPECT_EQ(buffers.outputs[1].constant_mask, 1u);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(bits(buffers.out(0, 1)[i]), bits(buffers.out(0, 0)[i]));
        ASSERT_EQ(buffers.out(1, 0)[i], 0.0f);
    }
    // Silence in, until the short ring at Feedback 0 has gone: constant zeros.
    for (int b = 0; b < 4; ++b) run(0.0f);
    EXPECT_EQ(run(0.0f), CLAP_PROCESS_SLEEP);
    EXPECT_EQ(buffers.outputs[0].constant_mask, 3u);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(buffers.out(0, 1)[i], 0.0f);
}

// Without the main input or output the changes still land, every output
// channel there is gets silence, and the status says the block failed.
TEST(ClapLife, MissingBuffersGiveSilenceAndAnError) {
    Mono m;
    m.start(48000.0, 64);
    const clap_plugin_t* p = m.instance->plugin();
    struct Case {
        const char* what;
        std::vector<std::uint32_t> ins, outs;
        bool nullChannel;
    } cases[] = {
        {"no input port", {}, {1}, false},
        {"an input port without channels", {0}, {1}, false},
        {"a null input channel", {1}, {1}, true},
        {"no output port", {1}, {}, false},
    };
    double x = 0.1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clap_host::Buffers buffers(c.ins, c.outs, 64);
        if (c.nullChannel) buffers.inputPointers[0][0] = nullptr;
        for (auto& port : buffers.outputPointers)
            for (float* ch : port)
                for (int i = 0; i < 64; ++i) ch[i] = 3.0f;
        clap_host::EventList e;
        e.param(10, 1, x);
        EXPECT_EQ(p->process(p, &buffers.block(64, e.list())), CLAP_PROCESS_ERROR);
        EXPECT_EQ(plainOf(1, m.instance->value(1)), plainOf(1, x));
        for (auto& port : buffers.outputPointers)
            for (float* ch : port)
                for (int i = 0; i < 64; ++i) ASSERT_EQ(ch[i], 0.0f);
        x += 0.2;
    }
}

}  // namespace
