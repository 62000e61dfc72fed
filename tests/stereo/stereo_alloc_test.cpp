// Real-time safety of the stereo block: no allocation in process over long
// runs with every control automated (the copies below Mix 50 %, Output and
// the bypass crossfade included), blocks longer than the copies' chunk,
// flushes and state calls from another thread; and a failed activation.
#include <atomic>
#include <random>
#include <thread>

#include "stereo_fixture.h"
#include "tests/processor/alloc_counter.h"

using namespace testing_stereo;

namespace {

TEST(StereoAllocations, NoneInProcessWithEveryControlAutomated) {
    const char* env = std::getenv("SWEEPCOMB_SEED");
    const unsigned s = env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : 23u;
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << s);
    std::mt19937 rng(s);
    for (bool mono : {false, true}) {
        StereoProcessor pr;
        if (mono) {
            ASSERT_EQ(pr.arrange(kMono, kStereo), kResultTrue);
        }
        pr.start();
        host::ProcessBuffers buf({mono ? 1 : 2}, {2}, 4096);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (int c = 0; c < (mono ? 1 : 2); ++c) {
            for (float& v : buf.inBuffer(0, c)) v = noise(rng);
        }
        constexpr int patterns = 64;
        std::vector<std::unique_ptr<host::ParameterChanges>> changes;
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < patterns; ++i) {
            auto c = std::make_unique<host::ParameterChanges>();
            for (std::size_t k = 0; k < stereoParameterCount; ++k) {
                if (rng() % 3 == 0) {
                    c->add(stereoParameterInfo[k].id).add(0, unit(rng)).add(static_cast<int32>(rng() % 32), unit(rng));
                }
            }
            changes.push_back(std::move(c));
        }
        std::atomic<bool> done{false};
        std::thread states([&] {
            while (!done) {
                host::MemoryStream out;
                pr.getState(out.stream());
                host::MemoryStream in(out.data);
                pr.setState(in.stream());
            }
        });
        const int32 sizes[] = {0, 1, 32, 255, 256, 257, 1000, 4096};
        long total = 0;
        for (int block = 0; block < 6000; ++block) {
            ProcessData& d = buf.block(sizes[rng() % 8], changes[rng() % patterns]->changes());
            alloc_counter::start();
            pr.process(d);
            total += alloc_counter::stop();
            // The gap a host leaves between blocks, so that the state thread
            // gets the lock even where it shares a core with this one.
            std::this_thread::yield();
        }
        done = true;
        states.join();
        EXPECT_EQ(total, 0) << (mono ? "mono input" : "stereo input");
    }
}

TEST(StereoAllocations, FailedActivationLeavesNoMemoryAndProcessSilent) {
    if (!alloc_counter::canFail()) GTEST_SKIP() << "allocation failures need the replaced malloc";
    StereoProcessor pr;
    pr.start();
    alloc_counter::failNext();
    EXPECT_EQ(pr.c()->setActive(pr.component(), 1), kOutOfMemory);
    EXPECT_EQ(pr.p->mem, nullptr);
    host::ProcessBuffers buf({2}, {2}, 64);
    buf.fillOutputs(-1.0f);
    EXPECT_EQ(pr.process(buf.block(64)), kResultOk);
    for (int c = 0; c < 2; ++c) {
        for (float v : buf.outBuffer(0, c)) ASSERT_EQ(bits(v), 0u);
    }
    EXPECT_EQ(pr.c()->setActive(pr.component(), 1), kResultOk);
}

}  // namespace
