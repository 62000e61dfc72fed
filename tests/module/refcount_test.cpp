// Hosts add and give back references from several threads at once. Several
// threads change one object's count through all its faces; the count must
// come out exact, and the last release, made on whichever thread gets there,
// must free the block and what it holds exactly once (AddressSanitizer sees
// a double free or a leak of the delay memory; the tsan preset runs this
// under ThreadSanitizer). Both products' objects: the counts live in the
// templates that both are built from, but each product compiles its own.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "data/descriptions.h"
#include "data/stereo_descriptions.h"
#include "plugin/factory.h"
#include "plugin/stereo/stereo_factory.h"
#include "vst3/controller.h"
#include "vst3/processor.h"

using namespace vst3;

namespace {

constexpr int threadCount = 4;
constexpr int pairs = 20000;

uint32 addRef(void* face) { return static_cast<FUnknown*>(face)->vtbl->addRef(face); }
uint32 release(void* face) { return static_cast<FUnknown*>(face)->vtbl->release(face); }

// A component handler whose count may be changed from any thread.
struct SharedHandler {
    IComponentHandler face{&table};
    std::atomic<int> refs{0};
    std::atomic<int> releases{0};

    static SharedHandler* of(void* self) { return reinterpret_cast<SharedHandler*>(self); }
    static tresult query(void*, const char*, void** obj) {
        *obj = nullptr;
        return kNoInterface;
    }
    static uint32 addRefH(void* self) { return static_cast<uint32>(++of(self)->refs); }
    static uint32 releaseH(void* self) {
        ++of(self)->releases;
        return static_cast<uint32>(--of(self)->refs);
    }
    static tresult edit(void*, ParamID) { return kResultOk; }
    static tresult performEdit(void*, ParamID, ParamValue) { return kResultOk; }
    static tresult restart(void*, int32) { return kResultOk; }
    static constexpr IComponentHandlerVtbl table = {
        .queryInterface = query,
        .addRef = addRefH,
        .release = releaseH,
        .beginEdit = edit,
        .performEdit = performEdit,
        .endEdit = edit,
        .restartComponent = restart,
    };
};
static_assert(offsetof(SharedHandler, face) == 0);

FUnknown* hostContext() {
    static FUnknown context{nullptr};
    return &context;
}

// A module's factory and its two classes.
struct Product {
    const char* name;
    IPluginFactory3* factory;
    const Uid* processor;
    const Uid* controller;
};
const Product products[] = {
    {"mono", &factory, &dataPluginCID, &dataControllerCID},
    {"stereo", &stereoFactory, &dataStereoPluginCID, &dataStereoControllerCID},
};

// The faces of a new object, block start first.
std::vector<void*> create(IPluginFactory3* f, const Uid& cid, int faceCount) {
    void* first = nullptr;
    EXPECT_EQ(f->vtbl->createInstance(f, cid.bytes, Steinberg_FUnknown_iid.bytes, &first), kResultOk);
    std::vector<void*> faces;
    for (int i = 0; i < faceCount; ++i) faces.push_back(static_cast<char*>(first) + i * sizeof(void*));
    return faces;
}

// Each thread adds and gives back references through every face in turn, and
// through queries for each face's interface.
void hammer(const std::vector<void*>& faces, const std::vector<const Uid*>& iids) {
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&faces, &iids, t] {
            for (int i = 0; i < pairs; ++i) {
                void* face = faces[static_cast<std::size_t>(i + t) % faces.size()];
                addRef(face);
                void* got = nullptr;
                const Uid* iid = iids[static_cast<std::size_t>(i) % iids.size()];
                if (static_cast<FUnknown*>(face)->vtbl->queryInterface(face, iid->bytes, &got) == kResultOk) {
                    release(got);
                }
                release(face);
            }
        });
    }
    for (std::thread& th : threads) th.join();
}

// Gives each thread one reference of its own, lets go of the creator's, and
// lets the threads give theirs back at once. Returns how many releases saw 0.
int releaseEverywhere(const std::vector<void*>& faces) {
    for (int t = 0; t < threadCount; ++t) addRef(faces[static_cast<std::size_t>(t) % faces.size()]);
    EXPECT_EQ(release(faces[0]), static_cast<uint32>(threadCount));
    std::atomic<int> zeros{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            if (release(faces[static_cast<std::size_t>(t) % faces.size()]) == 0) ++zeros;
        });
    }
    go = true;
    for (std::thread& th : threads) th.join();
    return zeros.load();
}

}  // namespace

TEST(ReferenceCounts, ProcessorCountsEveryThreadsReferencesAndFreesOnce) {
    for (const Product& k : products) {
        SCOPED_TRACE(k.name);
        auto faces = create(k.factory, *k.processor, 3);
        auto* component = static_cast<IComponent*>(faces[0]);
        auto* audio = static_cast<IAudioProcessor*>(faces[1]);
        ASSERT_EQ(component->vtbl->initialize(component, hostContext()), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, 4096, 48000.0};
        ASSERT_EQ(audio->vtbl->setupProcessing(audio, &setup), kResultOk);
        ASSERT_EQ(component->vtbl->setActive(component, 1), kResultOk);  // holds the delay memory now

        hammer(faces, {&Steinberg_Vst_IComponent_iid, &Steinberg_Vst_IAudioProcessor_iid,
                       &Steinberg_Vst_IProcessContextRequirements_iid, &Steinberg_Vst_IEditController_iid});
        EXPECT_EQ(addRef(faces[2]), 2u);
        EXPECT_EQ(release(faces[1]), 1u);

        // Released while active, without terminate: the last release, on a
        // worker thread, frees the delay memory with the block.
        EXPECT_EQ(releaseEverywhere(faces), 1);
    }
}

TEST(ReferenceCounts, ControllerCountsEveryThreadsReferencesAndFreesOnce) {
    for (const Product& k : products) {
        SCOPED_TRACE(k.name);
        auto faces = create(k.factory, *k.controller, 2);
        auto* edit = static_cast<IEditController*>(faces[0]);
        ASSERT_EQ(edit->vtbl->initialize(edit, hostContext()), kResultOk);
        SharedHandler handler;
        ASSERT_EQ(edit->vtbl->setComponentHandler(edit, &handler.face), kResultOk);

        hammer(faces,
               {&Steinberg_Vst_IEditController_iid, &Steinberg_Vst_IMidiMapping_iid, &Steinberg_Vst_IComponent_iid});
        EXPECT_EQ(addRef(faces[1]), 2u);
        EXPECT_EQ(release(faces[0]), 1u);

        ASSERT_EQ(edit->vtbl->terminate(edit), kResultOk);
        EXPECT_EQ(releaseEverywhere(faces), 1);
        EXPECT_EQ(handler.refs.load(), 0) << "the last release gives the handler back once";
        EXPECT_EQ(handler.releases.load(), 1);
    }
}
