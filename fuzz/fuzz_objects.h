// The module's two objects as a host holds them: created through the
// factory, initialized with a host context, terminated and released at the
// end. A fault aborts at once with a message: libFuzzer keeps the input.
#pragma once

#include <cstdint>
#include <cstring>

#include "data/descriptions.h"
#include "fuzz/fuzz_check.h"
#include "host/host_context.h"
#include "plugin/factory.h"
#include "vst3/controller.h"
#include "vst3/processor.h"

namespace fuzz {

using Component = vst3::IComponent;
using AudioProcessor = vst3::IAudioProcessor;
using EditController = vst3::IEditController;

using host::hostContext;

// Face must be the interface that iid names, since the void pointer is cast without any check. The
// caller owns the reference that comes back and has to release it.
template <class Face>
Face* create(const vst3::Uid& cid, const vst3::Uid& iid) {
    void* obj = nullptr;
    const vst3::tresult r = factory.vtbl->createInstance(&factory, cid.bytes, iid.bytes, &obj);
    check(r == vst3::kResultOk && obj != nullptr, "factory creates the object");
    return static_cast<Face*>(obj);
}

// Holds two references to one object, one from create and one from queryInterface, and the
// destructor gives both back. A copy would release them a second time, so copying is deleted.
struct Processor {
    Component* component;
    AudioProcessor* processor;

    Processor() {
        component = create<Component>(dataPluginCID, vst3::Steinberg_Vst_IComponent_iid);
        void* face = nullptr;
        check(component->vtbl->queryInterface(component, vst3::Steinberg_Vst_IAudioProcessor_iid.bytes, &face) ==
                  vst3::kResultOk,
              "processor answers IAudioProcessor");
        processor = static_cast<AudioProcessor*>(face);
        check(component->vtbl->initialize(component, &hostContext) == vst3::kResultOk, "processor initializes");
    }
    ~Processor() {
        // The fuzzed calls may end with the processor still active, so it is switched off before
        // terminate. Both results are ignored.
        component->vtbl->setActive(component, 0);
        component->vtbl->terminate(component);
        processor->vtbl->release(processor);
        // The reference from queryInterface is already gone here, so this release must return 0.
        // One reference left over anywhere would make it return 1 and abort the run.
        check(component->vtbl->release(component) == 0, "processor's last release frees it");
    }
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;
};

// Holds a single reference, so the one release in the destructor must bring the count to 0.
struct Controller {
    EditController* edit;

    Controller() {
        edit = create<EditController>(dataControllerCID, vst3::Steinberg_Vst_IEditController_iid);
        check(edit->vtbl->initialize(edit, &hostContext) == vst3::kResultOk, "controller initializes");
    }
    ~Controller() {
        edit->vtbl->terminate(edit);
        check(edit->vtbl->release(edit) == 0, "controller's last release frees it");
    }
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
};

// A stream that takes what getState writes (all of it, one call expected).
struct StateSink {
    // Must stay the first member: face() passes this struct off as an IBStream, and callers find
    // the function table at its start.
    const vst3::IBStreamVtbl* vtbl;
    // Larger than the 12 bytes expected, so a state that is too long shows up in size instead of
    // being cut to a length that passes.
    std::uint8_t bytes[64];
    std::int32_t size = 0;
    int writes = 0;

    StateSink();
    vst3::IBStream* face() { return reinterpret_cast<vst3::IBStream*>(this); }
};

namespace detail {
inline vst3::tresult sinkQuery(void*, const char*, void** obj) {
    if (obj) *obj = nullptr;
    return vst3::kNoInterface;
}
// Serves as both addRef and release. The count is fixed because the sink lives and dies with its
// C++ scope, not by references.
inline vst3::uint32 sinkRef(void*) { return 1; }
inline vst3::tresult sinkRead(void*, void*, vst3::int32, vst3::int32* got) {
    if (got) *got = 0;
    return vst3::kResultFalse;
}
// Appends at size and ignores any seek. A short write still returns kResultOk, so only written
// tells the caller how much was taken.
inline vst3::tresult sinkWrite(void* s, void* buffer, vst3::int32 n, vst3::int32* written) {
    StateSink* k = static_cast<StateSink*>(s);
    ++k->writes;
    vst3::int32 take = n < 0 ? 0 : n;
    const vst3::int32 room = static_cast<vst3::int32>(sizeof k->bytes) - k->size;
    // With size 60 and n 12, room is 4 and only 4 bytes are copied. A negative n has already
    // become 0.
    if (take > room) take = room;
    std::memcpy(k->bytes + k->size, buffer, static_cast<std::size_t>(take));
    k->size += take;
    if (written) *written = take;
    return vst3::kResultOk;
}
inline vst3::tresult sinkSeek(void*, vst3::int64, vst3::int32, vst3::int64* result) {
    if (result) *result = 0;
    return vst3::kResultOk;
}
inline vst3::tresult sinkTell(void* s, vst3::int64* at) {
    if (at) *at = static_cast<StateSink*>(s)->size;
    return vst3::kResultOk;
}
inline constexpr vst3::IBStreamVtbl sinkVtbl = {.queryInterface = sinkQuery,
                                                .addRef = sinkRef,
                                                .release = sinkRef,
                                                .read = sinkRead,
                                                .write = sinkWrite,
                                                .seek = sinkSeek,
                                                .tell = sinkTell};
}  // namespace detail

// Defined down here because it needs sinkVtbl, whose sinkWrite in turn needs the complete
// StateSink.
inline StateSink::StateSink() : vtbl(&detail::sinkVtbl), bytes{} {}

// The processor's saved state: 12 bytes written in one call.
inline StateSink saveState(Component* c) {
    StateSink s;
    check(c->vtbl->getState(c, s.face()) == vst3::kResultOk, "getState succeeds");
    // Two writes of 6 bytes would reach the right size but still fail, because writes would be 2.
    check(s.writes == 1 && s.size == 12, "getState writes 12 bytes in one call");
    return s;
}

}  // namespace fuzz
