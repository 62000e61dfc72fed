// run() allocates nothing, whatever the controls do; the memory it uses
// comes from instantiate(), which answers a failed allocation with null.
#include <cmath>
#include <random>

#include "../processor/alloc_counter.h"
#include "lv2_fixture.h"

using namespace lv2test;

namespace {

TEST(Lv2Alloc, RunAllocatesNothing) {
    Lv2 lv2(48000.0);
    ASSERT_TRUE(lv2);
    std::vector<float> in = testSignal(512, 3), out(512);
    lv2.connectControls();
    lv2.connect(lv2PortInput, in.data());
    lv2.connect(lv2PortOutput, out.data());
    // The fixed seed gives the same controls and block lengths on every run, so a failure can be
    // repeated.
    std::mt19937 rng(3);
    // Wider than the range of any control, so the limiting of values runs under the counter too.
    std::uniform_real_distribution<float> any(-200.0f, 200.0f);
    long allocations = 0;
    for (int cycle = 0; cycle < 4; ++cycle) {
        lv2.activate();
        for (int b = 0; b < 2000; ++b) {
            // Blocks 5, 102, 199 and so on set every control to NaN; the others draw fresh random
            // values for each control.
            for (float& c : lv2.controls) c = b % 97 == 5 ? std::nanf("") : any(rng);
            // The remainder lies in 0 to 512, so empty runs occur and none exceeds the 512-sample
            // buffers.
            const auto n = static_cast<std::uint32_t>(rng() % 513);
            // Only run() lies between start and stop; activate() and deactivate() stay outside the
            // count.
            alloc_counter::start();
            lv2.run(n);
            allocations += alloc_counter::stop();
        }
        lv2.deactivate();
    }
    EXPECT_EQ(allocations, 0);
}

TEST(Lv2Alloc, InstantiateAnswersAFailedAllocationWithNull) {
    if (!alloc_counter::canFail()) GTEST_SKIP() << "allocation failures cannot be injected in this build";
    Lv2 lv2(48000.0);
    ASSERT_TRUE(lv2);
    const LV2_Descriptor* d = lv2.descriptor();
    // Armed directly before the call, so that the failure hits an allocation of instantiate(). The
    // second call must then succeed, which shows that the failed one did no lasting harm.
    alloc_counter::failNext();
    EXPECT_EQ(d->instantiate(d, 48000.0, SWEEPCOMB_LV2_BUNDLE "/", nullptr), nullptr);
    LV2_Handle h = d->instantiate(d, 48000.0, SWEEPCOMB_LV2_BUNDLE "/", nullptr);
    ASSERT_NE(h, nullptr);
    d->cleanup(h);
}

}  // namespace
