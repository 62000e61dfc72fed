// The stereo plug-in's run() allocates nothing either, whatever its seven
// controls do (the input copies, Output and the bypass crossfade included).
#include <cmath>
#include <random>

#include "../processor/alloc_counter.h"
#include "lv2/ports.h"
#include "stereo_fixture.h"

using namespace lv2test;

namespace {

TEST(Lv2StereoAlloc, RunAllocatesNothing) {
    StereoLv2 lv2(48000.0);
    ASSERT_TRUE(lv2);
    std::vector<float> l = testSignal(1024, 4), r = testSignal(1024, 5), out[2] = {l, r};
    lv2.connectControls();
    lv2.connect(lv2StereoPortInput, l.data());
    lv2.connect(lv2StereoPortInput + 1, r.data());
    lv2.connect(lv2StereoPortOutput, out[0].data());
    lv2.connect(lv2StereoPortOutput + 1, out[1].data());
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> any(-200.0f, 200.0f);
    lv2.activate();
    long allocations = 0;
    for (int b = 0; b < 4000; ++b) {
        for (float& c : lv2.controls) c = b % 97 == 5 ? std::nanf("") : any(rng);
        const auto n = static_cast<std::uint32_t>(rng() % 1025);
        alloc_counter::start();
        lv2.run(n);
        allocations += alloc_counter::stop();
    }
    EXPECT_EQ(allocations, 0);
}

}  // namespace
