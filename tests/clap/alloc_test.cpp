// Real-time safety: no allocation on the audio thread's calls (process with
// events, flush while active, reset, the tail) over long runs, with state
// loads and saves from another thread meanwhile; for the mono and the
// stereo plug-in.
#include <atomic>
#include <random>
#include <thread>

#include "../processor/alloc_counter.h"
#include "clap_fixture.h"

using namespace claptest;

namespace {

class ClapAlloc : public ::testing::TestWithParam<bool> {};

TEST_P(ClapAlloc, NoneOnTheAudioThread) {
    const unsigned s = reference::seed(2212);
    SCOPED_TRACE(testing::Message() << "SWEEPCOMB_SEED=" << s);
    std::mt19937 rng(s);
    std::unique_ptr<reference::Driven> driven;
    if (GetParam()) {
        driven = std::make_unique<reference::Stereo>();
    } else {
        driven = std::make_unique<reference::Mono>();
    }
    reference::Driven& m = *driven;
    m.start(48000.0, 4096);
    const clap::clap_plugin_t* p = m.instance->plugin();
    // A further output channel for the mono plug-in, which copies to it.
    clap_host::Buffers buffers({m.channels}, {2}, 4096);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (std::uint32_t c = 0; c < m.channels; ++c)
        for (int i = 0; i < 4096; ++i) buffers.in(0, c)[i] = noise(rng);

    // The blocks' events, made before any counting.
    std::vector<std::unique_ptr<clap_host::EventList>> events;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 64; ++i) {
        auto e = std::make_unique<clap_host::EventList>();
        for (clap::clap_id id : m.ids) {
            if (rng() % 2) e->param(static_cast<std::uint32_t>(rng() % 32), id, i % 13 == 0 ? std::nan("") : unit(rng));
        }
        events.push_back(std::move(e));
    }

    std::atomic<bool> done{false};
    std::thread states([&] {
        while (!done) EXPECT_TRUE(m.instance->load(m.instance->save()));
    });
    const std::uint32_t sizes[] = {0, 1, 32, 64, 256, 511, 4096};
    long total = 0;
    for (int b = 0; b < 10000; ++b) {
        const std::uint32_t n = sizes[rng() % std::size(sizes)];
        clap::clap_process_t& block = buffers.block(n, events[rng() % events.size()]->list());
        alloc_counter::start();
        p->process(p, &block);
        if (b % 97 == 0) m.instance->tail()->get(p);
        if (b % 1000 == 999) p->reset(p);
        total += alloc_counter::stop();
        if (b % 2500 == 2499) {
            m.instance->stopProcessing();
            alloc_counter::start();
            m.instance->flush(events[b % events.size()]->list());
            total += alloc_counter::stop();
            ASSERT_TRUE(m.instance->startProcessing());
        }
    }
    done = true;
    states.join();
    EXPECT_EQ(total, 0);
}

INSTANTIATE_TEST_SUITE_P(MonoAndStereo, ClapAlloc, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "stereo" : "mono"); });

}  // namespace
