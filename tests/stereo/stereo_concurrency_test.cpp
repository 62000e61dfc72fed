// A second thread loads and saves stereo states while the audio thread
// processes automated blocks; the tsan preset runs it under
// ThreadSanitizer. State i carries Rate 2 + i/256 and the same i in Spread
// (i mod 181) and Output (-(i mod 25) dB), so that a saved state, or the
// engine's values after a block, show whether all seven arrived together.
#include <atomic>
#include <thread>

#include "stereo_fixture.h"

using namespace testing_stereo;

namespace {

constexpr int loads = 3000;

void stateOf(int i, float (&v)[stereoParameterCount]) {
    v[0] = 2.0f + static_cast<float>(i) / 256.0f;
    v[1] = 50.0f;
    v[2] = 0.0f;
    v[3] = static_cast<float>(i % 181);
    v[4] = 50.0f;
    v[5] = -static_cast<float>(i % 25);
    v[6] = static_cast<float>(i % 2);
}

// The state that a Rate names, or -1 when no state has it.
int indexOfRate(float rate) {
    const float x = (rate - 2.0f) * 256.0f;
    const int i = static_cast<int>(x);
    return static_cast<float>(i) == x && i >= 0 && i < loads ? i : -1;
}

TEST(StereoStateConcurrency, LoadsAndSavesDuringProcessingArriveWhole) {
    StereoProcessor pr;
    pr.start();
    host::ProcessBuffers buf({2}, {2}, 64);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 64; ++i) buf.in(0, c)[i] = i % 5 == 0 ? 0.5f : -0.25f;
    }
    host::ParameterChanges automation[2];
    automation[0].add(stereoParameterIdMix).add(0, 0.3).add(20, 0.6);
    automation[1].add(parameterIdAmount).add(0, 0.7);

    std::atomic<bool> statesDone{false};
    std::atomic<int> wrong{0};
    std::thread states([&] {
        for (int i = 0; i < loads; ++i) {
            float v[stereoParameterCount];
            stateOf(i, v);
            if (pr.load(stateBytes(v)) != kResultOk) ++wrong;
            host::MemoryStream out;
            if (pr.getState(out.stream()) != kResultOk || out.data.size() != stereoStateSize) {
                ++wrong;
                continue;
            }
            // Nothing else moves Rate, Spread, Output or Bypass: the save
            // holds this load's four.
            float got[stereoParameterCount];
            if (!stereoStateDecode(out.data.data(), out.data.size(), got) || bits(got[0]) != bits(v[0]) ||
                bits(got[3]) != bits(v[3]) || bits(got[5]) != bits(v[5]) || bits(got[6]) != bits(v[6])) {
                ++wrong;
            }
        }
        statesDone = true;
    });
    int blocks = 0, torn = 0;
    while (!statesDone || blocks < 4000) {
        pr.process(buf.block(64, automation[blocks % 2].changes()));
        ++blocks;
        // A host's audio thread waits for the next period between blocks;
        // without that gap a state thread that shares a core with it (under
        // an emulator or a loaded machine) could wait for ever for the lock
        // that each block takes again at once.
        std::this_thread::yield();
        // The engine's Rate and Spread after a block belong to one state.
        const int i = indexOfRate(pr.p->engine.channel[0].flanger.lfo.frequency);
        if (i >= 0 && bits(pr.p->engine.spread_phase) != bits(static_cast<float>(i % 181) / 360.0f)) ++torn;
    }
    states.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(torn, 0);
    pr.process(buf.block(64, nullptr));
    EXPECT_EQ(indexOfRate(pr.p->parameters[0]), loads - 1);
}

}  // namespace
