// The 12-byte state through getState/setState, and the lock protocol with
// the audio thread: what a block does while a state call holds syncLock and
// what a state call does while a block holds it.
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "host/memory_stream.h"
#include "processor_fixture.h"
#include "tests/state_bytes.h"

using namespace testing_processor;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Three little-endian floats: 00 00 80 3F is 1.0, 00 00 48 42 is 50.0, and the last four bytes are
// 0.0. Spelled out by hand, they check the byte order without relying on stateBytes.
const Bytes defaultBytes = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x48, 0x42, 0x00, 0x00, 0x00, 0x00};

// Saving is not free of side effects: getState leaves synced at 0, so a test that checks synced
// must do so before calling this. It also waits for syncLock, so it must not be called on a thread
// that holds the lock.
Bytes saved(Processor& pr) {
    host::MemoryStream m;
    EXPECT_EQ(pr.getState(m.stream()), kResultOk);
    EXPECT_EQ(m.writes, 1);
    return m.data;
}

// Returns the result unchecked, since the caller decides which answer it expects. The bytes are
// moved into a new stream that starts at position 0.
tresult load(Processor& pr, Bytes bytes) {
    host::MemoryStream m(std::move(bytes));
    return pr.setState(m.stream());
}

// The processor is initialized but never activated, so no block runs and what these tests see
// comes from the state calls alone.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pr.initialize(), kResultOk); }
    Processor pr;
};

TEST_F(StateTest, DefaultsAreWrittenInOneCallAndReadBackUnchanged) {
    EXPECT_EQ(saved(pr), defaultBytes);
    // The save itself clears synced, which makes the next block compare the two arrays again.
    EXPECT_EQ(pr.p->synced, 0);
    EXPECT_EQ(load(pr, defaultBytes), kResultOk);
    EXPECT_EQ(saved(pr), defaultBytes);
}

TEST_F(StateTest, LoadedValuesAreLimitedAndSavedBeforeAnyBlock) {
    struct Case {
        const char* name;
        Bytes in;
        Bytes out;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The limits are 20 for the first value, 0 to 100 for the second and 99.9 either way for the
    // third, so 100, 150 and -200 become 20, 100 and -99.9. Infinities are limited like other
    // large values, whereas a NaN is refused by the test below.
    const Case cases[] = {
        {"out of range", stateBytes(100.0f, 150.0f, -200.0f), stateBytes(20.0f, 100.0f, static_cast<float>(-99.9))},
        {"infinities", stateBytes(inf, -inf, inf), stateBytes(20.0f, 0.0f, static_cast<float>(99.9))},
        {"in range", stateBytes(0.5f, 12.5f, -3.0f), stateBytes(0.5f, 12.5f, -3.0f)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(load(pr, k.in), kResultOk);
        EXPECT_EQ(pr.p->synced, 0);
        EXPECT_EQ(pr.p->stateLoaded, 1);
        // No block has run, so this save must take its values from parametersSync; parameters
        // still holds the defaults.
        EXPECT_EQ(saved(pr), k.out);
        // The engine and the audio thread's values wait for the next block.
        EXPECT_EQ(bits(pr.p->parameters[0]), bits(1.0f));
        EXPECT_EQ(bits(pr.engineRate()), bits(1.0f));
    }
    EXPECT_EQ(load(pr, stateBytes(100.0f, 150.0f, -200.0f)), kResultOk);
    // The limited values once more as literal bytes: 20.0, 100.0 and -99.9 as the nearest float.
    EXPECT_EQ(saved(pr), (Bytes{0x00, 0x00, 0xA0, 0x41, 0x00, 0x00, 0xC8, 0x42, 0xCD, 0xCC, 0xC7, 0xC2}));
}

TEST_F(StateTest, BadStreamsAreRefusedAndChangeNothing) {
    // The first two values are good, so all three must be checked before one is stored. Otherwise
    // 5 and 60 would be left behind in parametersSync.
    Bytes withNan = stateBytes(5.0f, 60.0f, std::numeric_limits<float>::quiet_NaN());
    Bytes thirteen = stateBytes(5.0f, 60.0f, 7.0f);
    thirteen.push_back(0);
    struct Case {
        const char* name;
        Bytes bytes;
        void (*spoil)(host::MemoryStream&);
    };
    // Cases without a spoil function fail by their bytes alone; the others carry a valid state
    // that only the stream's behaviour makes unreadable.
    const Case cases[] = {
        {"11 bytes", Bytes(defaultBytes.begin(), defaultBytes.end() - 1), nullptr},
        {"13 bytes", thirteen, nullptr},
        {"empty", Bytes{}, nullptr},
        {"NaN in the third value", withNan, nullptr},
        {"seek refused", stateBytes(5.0f, 60.0f, 7.0f), [](host::MemoryStream& m) { m.refuseSeek = true; }},
        {"tell refused", stateBytes(5.0f, 60.0f, 7.0f), [](host::MemoryStream& m) { m.refuseTell = true; }},
        {"short read", stateBytes(5.0f, 60.0f, 7.0f), [](host::MemoryStream& m) { m.readLimit = 8; }},
    };
    // One processor serves all the cases, so a refusal that changed something would also show in
    // the cases after it.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        host::MemoryStream m(k.bytes);
        if (k.spoil) k.spoil(m);
        EXPECT_EQ(pr.setState(m.stream()), kResultFalse);
        EXPECT_EQ(pr.p->synced, 1);
        EXPECT_EQ(pr.p->stateLoaded, 0);
        // A failed load must not keep the lock, or the save at the end of this test would wait
        // forever.
        EXPECT_EQ(pr.p->syncLock, 0);
        for (int k2 = 0; k2 < 3; ++k2) EXPECT_EQ(pr.p->parametersSync[k2], pr.p->parameters[k2]);
    }
    EXPECT_EQ(pr.setState(nullptr), kResultFalse);
    EXPECT_EQ(pr.getState(nullptr), kResultFalse);
    EXPECT_EQ(saved(pr), defaultBytes);
}

TEST_F(StateTest, AStreamHandedOverAtItsEndIsStillReadFromZero) {
    // Position 12 is the end of the stream. Reading from there would give no bytes, which setState
    // refuses as an empty state.
    host::MemoryStream m(stateBytes(3.0f, 30.0f, 30.0f), 12);
    EXPECT_EQ(pr.setState(m.stream()), kResultOk);
    EXPECT_EQ(saved(pr), stateBytes(3.0f, 30.0f, 30.0f));
}

TEST_F(StateTest, AShortWriteFailsTheSaveAndLeavesTheNextBlockToReconcile) {
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not share one list.
    for (auto spoil :
         {+[](host::MemoryStream& m) { m.writeLimit = 11; }, +[](host::MemoryStream& m) { m.silentCounts = true; }}) {
        host::MemoryStream m;
        spoil(m);
        EXPECT_EQ(pr.getState(m.stream()), kResultFalse);
        EXPECT_EQ(m.writes, 1) << "a short write is not continued";
        // synced is cleared even though the save failed, so a block that could not take the lock
        // in the meantime still has its changes picked up later.
        EXPECT_EQ(pr.p->synced, 0);
        EXPECT_EQ(pr.p->syncLock, 0);
    }
}

// A loaded state replaces the audio thread's values at the next block,
// before that block's own changes at offset 0 land on top.
TEST(StateBlocks, LoadedValuesReachTheEngineBeforeTheBlocksOwnChanges) {
    Processor pr;
    pr.start();
    ASSERT_EQ(load(pr, stateBytes(4.0f, 80.0f, -40.0f)), kResultOk);
    host::ProcessBuffers buf({1}, {1}, 64);
    host::ParameterChanges ch;
    ch.add(parameterIdAmount).add(0, 0.25);
    // Loaded amount 80 goes in first, then this block's 0.25 makes it 25 percent. In the opposite
    // order the load would overwrite the host's newer change.
    pr.process(buf.block(64, ch.changes()));
    EXPECT_EQ(bits(pr.p->engine.flanger.lfo.frequency_applied), bits(4.0f));
    EXPECT_EQ(bits(pr.engineAmountSeconds()), bits(amountSeconds(25.0f)));
    EXPECT_EQ(bits(pr.engineFeedbackGain()), bits(feedbackGain(-40.0f)));
    // Checked before saved(), which clears synced again.
    EXPECT_EQ(pr.p->synced, 1);
    EXPECT_EQ(pr.p->stateLoaded, 0);
    EXPECT_EQ(saved(pr), stateBytes(4.0f, 25.0f, -40.0f));
}

// While a state call holds the lock, a block's change lands in parameters
// only; the save in progress misses it, and the next block that gets the
// lock pushes it to parametersSync and the engine.
TEST(StateBlocks, AChangeDuringASaveIsMissingFromItAndLandsAtTheNextBlock) {
    Processor pr;
    pr.start();
    host::ProcessBuffers buf({1}, {1}, 64);
    host::ParameterChanges ch;
    ch.add(parameterIdFeedback).add(0, 1.0);

    pr.holdLock();  // the save below waits behind this
    host::MemoryStream m;
    std::atomic<bool> saveDone{false};
    std::thread save([&] {
        EXPECT_EQ(pr.getState(m.stream()), kResultOk);
        saveDone = true;
    });
    // This runs on the thread that holds the lock, so a block that waited for it would never
    // return. It has to go on without the lock.
    pr.process(buf.block(64, ch.changes()));
    // The normalized 1.0 is the top of the feedback range, 99.9, and only this array has it so
    // far.
    EXPECT_EQ(bits(pr.p->parameters[2]), bits(99.9f));
    EXPECT_EQ(bits(pr.p->parametersSync[2]), bits(0.0f));
    EXPECT_EQ(bits(pr.engineFeedbackGain()), bits(0.0f));
    EXPECT_FALSE(saveDone.load());
    pr.releaseLock();
    save.join();
    // The save ran after the block, yet it writes the old feedback because it copies
    // parametersSync, which the block could not update. The bytes are read only after the join, so
    // the save thread is done with them.
    EXPECT_EQ(m.data, defaultBytes);

    // With the queue removed the next block brings no change of its own, so the 99.9 that reaches
    // the engine must come from parameters.
    ch.clear();
    pr.process(buf.block(64, ch.changes()));
    EXPECT_EQ(bits(pr.p->parametersSync[2]), bits(99.9f));
    EXPECT_EQ(bits(pr.engineFeedbackGain()), bits(feedbackGain(99.9f)));
    EXPECT_EQ(saved(pr), stateBytes(1.0f, 50.0f, 99.9f));
}

// Changes with one queue whose getParameterData blocks until released:
// holds the audio thread inside processStartParams, with syncLock taken (a
// block with a queue takes it before reading the queues).
struct HeldChanges {
    // Must stay the first member: the processor passes the address of this face back as self, and
    // of() casts it straight to HeldChanges.
    IParameterChanges face{&vtbl};
    std::atomic<bool> inside{false}, go{false};
    static HeldChanges* of(void* self) { return reinterpret_cast<HeldChanges*>(self); }
    static int32 count(void*) { return 1; }
    static IParamValueQueue* data(void* self, int32) {
        HeldChanges* h = of(self);
        // Only the first call waits; the exchange makes later ones return at once. It also tells
        // the test that the audio thread has arrived. The null queue returned then means the held
        // block carries no change.
        if (!h->inside.exchange(true)) {
            while (!h->go) std::this_thread::yield();
        }
        return nullptr;
    }
    static tresult query(void*, const char*, void** obj) {
        *obj = nullptr;
        return kNoInterface;
    }
    // The object lives on the test's stack, so the count is a fixed 1 and a release frees nothing.
    static uint32 ref(void*) { return 1; }
    static IParamValueQueue* add(void*, const ParamID*, int32*) { return nullptr; }
    // The entries must follow the slot order of the vtable; ref fills both reference-counting
    // slots.
    static constexpr IParameterChangesVtbl vtbl{query, ref, ref, count, data, add};
};

TEST(StateBlocks, ALoadWaitsWhileTheAudioThreadHoldsTheLock) {
    Processor pr;
    pr.start();
    host::ProcessBuffers buf({1}, {1}, 64);
    HeldChanges held;
    std::thread audio([&] { pr.process(buf.block(64, &held.face)); });
    while (!held.inside) std::this_thread::yield();
    ASSERT_EQ(pr.p->syncLock, 1);

    std::atomic<bool> loaded{false};
    std::thread loader([&] {
        EXPECT_EQ(load(pr, stateBytes(2.0f, 10.0f, 20.0f)), kResultOk);
        loaded = true;
    });
    // Gives the loader time to reach the lock. A loader that starts late cannot fail the check
    // below, since it has not finished either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(loaded.load()) << "setState returned while the audio thread held the lock";
    // The audio thread has to finish first, because the loader can only go on once the block gives
    // up the lock.
    held.go = true;
    audio.join();
    loader.join();
    EXPECT_TRUE(loaded.load());

    host::ParameterChanges ch;
    ch.add(parameterIdFeedback).add(0, 0.75);
    // The load finished after the held block, so it takes another block to reach the engine. Rate
    // 2 and amount 10 come from the load, while this block's own feedback replaces the loaded 20.
    pr.process(buf.block(64, ch.changes()));
    EXPECT_EQ(bits(pr.engineRate()), bits(2.0f));
    EXPECT_EQ(bits(pr.engineAmountSeconds()), bits(amountSeconds(10.0f)));
    const float fb =
        static_cast<float>(parameterAdjustPlain(parameterInData[2], parameterMapToPlain(parameterInData[2], 0.75)));
    EXPECT_EQ(bits(pr.engineFeedbackGain()), bits(feedbackGain(fb)));
}

}  // namespace
