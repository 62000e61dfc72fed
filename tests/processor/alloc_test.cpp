// Real-time safety of the block: no allocation in process over long runs
// with automation, flushes, re-activations and state calls from another
// thread; and what a failed allocation does to activation and the state calls.
#include <atomic>
#include <random>
#include <thread>

#include "alloc_counter.h"
#include "host/memory_stream.h"
#include "processor_fixture.h"

using namespace testing_processor;

namespace {

// The environment variable is read as decimal; without it the fixed default makes each run draw
// the same numbers. Text without leading digits gives 0.
unsigned seed() {
    const char* s = std::getenv("SWEEPCOMB_SEED");
    return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 20261222u;
}

// Only the call to process lies between start and stop. Building the block, drawing random numbers
// and re-activating may allocate freely, and the state thread's allocations fall under its own
// thread's switch, which is off.
TEST(Allocations, NoneInProcessOverLongRunsWithAutomationAndStateCalls) {
    const unsigned s = seed();
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << s);
    std::mt19937 rng(s);
    Processor pr;
    pr.start();
    host::ProcessBuffers buf({1}, {1}, 4096);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (float& v : buf.inBuffer(0, 0)) v = noise(rng);

    // The host's changes of each block, built before any counting.
    constexpr int patterns = 64;
    std::vector<std::unique_ptr<host::ParameterChanges>> changes;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const ParamID ids[3] = {parameterIdRate, parameterIdAmount, parameterIdFeedback};
    for (int i = 0; i < patterns; ++i) {
        auto c = std::make_unique<host::ParameterChanges>();
        for (ParamID id : ids) {
            // Each parameter has an even chance of a queue. The second point lies at offset 0 to
            // 31, so it can share offset 0 with the first or fall beyond a block of 0 or 1
            // samples.
            if (rng() % 2) c->add(id).add(0, unit(rng)).add(static_cast<int32>(rng() % 32), unit(rng));
        }
        changes.push_back(std::move(c));
    }

    std::atomic<bool> done{false};
    std::thread states([&] {
        // A generator of its own, because std::mt19937 may not be shared between threads without a
        // lock.
        std::mt19937 r(s + 1);
        while (!done) {
            host::MemoryStream out;
            pr.getState(out.stream());
            if (r() % 2) {
                host::MemoryStream in(out.data);
                pr.setState(in.stream());
            }
        }
    });
    const int32 sizes[] = {0, 1, 32, 64, 256, 511, 4096};
    long total = 0;
    for (int block = 0; block < 20000; ++block) {
        // True for blocks 4999, 9999, 14999 and 19999: the processor is activated again without
        // being deactivated, with the state thread still running.
        if (block % 5000 == 4999) {
            ASSERT_EQ(pr.setActive(1), kResultOk);
        }
        ProcessData& d = buf.block(sizes[rng() % 7], changes[rng() % patterns]->changes());
        alloc_counter::start();
        pr.process(d);
        total += alloc_counter::stop();
    }
    // Must come before join, since the state thread loops until it sees the flag.
    done = true;
    states.join();
    EXPECT_EQ(total, 0);
}

TEST(Allocations, CounterSeesAnAllocation) {
    alloc_counter::start();
    // The volatile pointer keeps the compiler from removing the malloc and free pair, which would
    // leave the count at 0.
    void* volatile p = std::malloc(16);
    long n = alloc_counter::stop();
    std::free(p);
    EXPECT_EQ(n, 1);
}

TEST(Allocations, FailedActivationLeavesNoMemoryAndProcessSilent) {
    if (!alloc_counter::canFail()) GTEST_SKIP() << "allocation failures need the replaced malloc";
    Processor pr;
    ASSERT_EQ(pr.initialize(), kResultOk);
    ASSERT_EQ(pr.setup(48000.0), kResultOk);
    pr.activateBuses();
    ASSERT_EQ(pr.setActive(1), kResultOk);
    // The first activation has already succeeded, so mem is not null here. The null check after
    // the refused one therefore shows that the old memory was given up as well.
    alloc_counter::failNext();
    EXPECT_EQ(pr.setActive(1), kOutOfMemory);
    EXPECT_EQ(pr.p->mem, nullptr);

    host::ProcessBuffers buf({1}, {1}, 64);
    std::fill(buf.inBuffer(0, 0).begin(), buf.inBuffer(0, 0).end(), 0.5f);
    // Filled with -1 so that the zeros expected below must have been written by process.
    buf.fillOutputs(-1.0f);
    const float phase = pr.p->engine.flanger.lfo.phase;
    EXPECT_EQ(pr.process(buf.block(64)), kResultOk);
    for (float v : buf.outBuffer(0, 0)) ASSERT_EQ(bits(v), 0u);
    EXPECT_EQ(pr.p->engine.flanger.lfo.phase, phase);

    // The failure was used up by the previous call, so this activation gets its memory and the
    // processor recovers.
    EXPECT_EQ(pr.setActive(1), kResultOk);
    EXPECT_NE(pr.p->mem, nullptr);
}

TEST(Allocations, GetStateAllocatesNothingAndAFailedLoadBufferChangesNothing) {
    Processor pr;
    ASSERT_EQ(pr.initialize(), kResultOk);
    // A stream with room for the bytes: its own write then allocates nothing either.
    host::MemoryStream out(std::vector<std::uint8_t>(12, 0));
    alloc_counter::start();
    EXPECT_EQ(pr.getState(out.stream()), kResultOk);
    EXPECT_EQ(alloc_counter::stop(), 0);

    if (!alloc_counter::canFail()) GTEST_SKIP() << "allocation failures need the replaced malloc";
    host::MemoryStream in(std::vector<std::uint8_t>(12, 0));
    alloc_counter::failNext();
    EXPECT_EQ(pr.setState(in.stream()), kResultFalse);
    // No read at all: the load gave up before touching the stream, and Rate keeps its default of
    // 1.
    EXPECT_EQ(in.reads, 0);
    EXPECT_EQ(pr.p->stateLoaded, 0);
    EXPECT_EQ(bits(pr.p->parametersSync[0]), bits(1.0f));
}

}  // namespace
