// The renderer gives the bits a host gives: its output equals the engine
// started on the given values and driven directly with the same parameter
// values at the same block starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "data/parameters.h"
#include "dsp/engine.h"
#include "dsp/fp_env.h"
#include "run_render.h"
#include "tools/automation.h"

namespace {

std::uint64_t seed() {
    const char* s = std::getenv("SWEEPCOMB_SEED");
    return s ? std::strtoull(s, nullptr, 10) : 20261222u;
}

// What the processor makes of a plain value the host sent as normalized.
float delivered(int record, double plain) {
    const ParameterInData& r = parameterInData[record];
    return static_cast<float>(parameterAdjustPlain(r, parameterMapToPlain(r, parameterMapToNormalized(r, plain))));
}

// The engine as the processor drives it: defaults at initialize, prepared at
// activation, handed the starting values in a zero-sample block and prepared
// again (the host re-activates it), then per block the values at its start,
// under flush-to-zero.
std::vector<float> engineRender(const std::vector<float>& x, int sampleRate, int block, double rate, double feedback,
                                const render::Automation& amount) {
    engine e;
    engine_init(&e);
    float applied[3];
    for (int k = 0; k < 3; ++k) {
        applied[k] = static_cast<float>(parameterInData[k].defaultValue);
        engine_set_parameter(&e, parameterInData[k].index, applied[k]);
    }
    std::vector<unsigned char> mem;
    auto activate = [&] {
        engine_set_sample_rate(&e, static_cast<float>(sampleRate));
        mem.assign(engine_mem_req(&e), 0xA5);
        engine_mem_set(&e, mem.data());
        engine_reset(&e);
    };
    auto apply = [&](int k, float v) {
        if (static_cast<double>(applied[k]) == static_cast<double>(v)) return;
        applied[k] = v;
        engine_set_parameter(&e, parameterInData[k].index, v);
    };
    activate();
    apply(0, delivered(0, rate));
    apply(2, delivered(2, feedback));
    apply(1, delivered(1, amount.valueAt(0.0)));
    activate();

    const fp_env_state fp = fp_env_flush_denormals();
    std::vector<float> y(x.size());
    for (std::size_t at = 0; at < x.size(); at += static_cast<std::size_t>(block)) {
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(block), x.size() - at);
        apply(1, delivered(1, amount.valueAt(static_cast<double>(at) / sampleRate)));
        const float* in = x.data() + at;
        float* out = y.data() + at;
        engine_process(&e, &in, &out, n);
    }
    fp_env_restore(fp);
    return y;
}

TEST(EngineMatch, RendererEqualsTheEngineBitForBit) {
    const std::uint64_t s = seed();
    SCOPED_TRACE("SWEEPCOMB_SEED=" + std::to_string(s));
    const char* automation = "amount=0:10,0.25:95,0.5:40,1.4:80";
    render::Automation amount;
    std::string error;
    ASSERT_TRUE(render::parseAutomation(automation, amount, error));

    Scratch dir;
    for (int rate : {44100, 48000}) {
        std::vector<float> x =
            testSignal(static_cast<std::size_t>(rate * 3 / 2), rate, s + static_cast<std::uint64_t>(rate));
        std::string in = dir.path("in" + std::to_string(rate) + ".wav");
        writeWav(in, x, 1, rate);
        // Longer than one read of the input (65536 frames), and 1000 divides no
        // read: the blocks run on across the reads as across one stream.
        for (int block : {1, 256, 1000, 4096}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, blocks of " + std::to_string(block));
            std::string out = dir.path("out.wav");
            RunResult r = runRender({in, "-o", out, "--rate", "3.7", "--feedback", "-62.5", "--automate", automation,
                                     "--block", std::to_string(block), "--tail", "0", "--quiet", "--overwrite"});
            ASSERT_EQ(r.code, 0) << r.err;
            std::vector<float> got = readWav(out);
            std::vector<float> want = engineRender(x, rate, block, 3.7, -62.5, amount);
            ASSERT_EQ(got.size(), want.size());
            std::size_t differ = 0, first = got.size();
            for (std::size_t i = 0; i < got.size(); ++i)
                if (bitsOf(got[i]) != bitsOf(want[i])) {
                    ++differ;
                    if (first == got.size()) first = i;
                }
            EXPECT_EQ(differ, 0u) << "first difference at frame " << first;
        }
    }
}

}  // namespace
