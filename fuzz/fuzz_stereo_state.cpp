// The stereo processor's and controller's loads of a state over any stream:
// any bytes, any claimed length, any starting position, refused seeks and
// tells, short or silent reads. Exactly a whole 36-byte stream with the
// tag, version 1 and seven finite values is taken, limited to the ranges;
// anything else is refused and changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"
#include "data/stereo_state_codec.h"
#include "fuzz/fuzz_objects.h"
#include "fuzz/fuzz_stream.h"
#include "plugin/stereo/stereo_controller.h"
#include "plugin/stereo/stereo_factory.h"

using namespace vst3;

namespace {

template <class Face>
Face* createStereo(const Uid& cid, const Uid& iid) {
    void* obj = nullptr;
    fuzz::check(stereoFactory.vtbl->createInstance(&stereoFactory, cid.bytes, iid.bytes, &obj) == kResultOk,
                "the stereo factory creates the object");
    return static_cast<Face*>(obj);
}

fuzz::StateSink save(fuzz::Component* c) {
    fuzz::StateSink s;
    fuzz::check(c->vtbl->getState(c, s.face()) == kResultOk, "getState succeeds");
    fuzz::check(s.writes == 1 && s.size == static_cast<int>(stereoStateSize), "getState writes 36 bytes in one call");
    return s;
}

// Value k as the format's description places it: after the 8-byte header,
// a little-endian float each.
float valueAt(const std::vector<std::uint8_t>& b, std::size_t k) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(b[8 + 4 * k + i]) << (8 * i);
    return std::bit_cast<float>(u);
}

// Whether these bytes are a state of this format: the same answer as the
// codec's, worked out here from the format's description.
bool isState(const std::vector<std::uint8_t>& b) {
    if (b.size() < stereoStateSize) return false;
    if (std::memcmp(b.data(), "SCST\x01\x00\x00\x00", 8) != 0) return false;
    for (std::size_t k = 0; k < stereoParameterCount; ++k) {
        if (!std::isfinite(valueAt(b, k))) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    auto* c = createStereo<fuzz::Component>(dataStereoPluginCID, Steinberg_Vst_IComponent_iid);
    fuzz::check(c->vtbl->initialize(c, &fuzz::hostContext) == kResultOk, "initialize");
    auto* e = createStereo<fuzz::EditController>(dataStereoControllerCID, Steinberg_Vst_IEditController_iid);
    fuzz::check(e->vtbl->initialize(e, &fuzz::hostContext) == kResultOk, "controller initialize");
    auto* controller = reinterpret_cast<stereoController*>(e);
    const fuzz::StateSink before = save(c);
    double shown[stereoParameterCount];
    std::memcpy(shown, controller->parameters, sizeof shown);

    fuzz::FuzzStream s = fuzz::FuzzStream::draw(in, 96);
    fuzz::FuzzStream t = s;  // the same stream's behaviour, for the controller
    const tresult r = c->vtbl->setState(c, s.face());
    const tresult rc = e->vtbl->setComponentState(e, t.face());
    const fuzz::StateSink after = save(c);

    const bool taken = s.deliversWhole(static_cast<std::int64_t>(stereoStateSize)) && isState(s.bytes);
    fuzz::check(r == (taken ? kResultOk : kResultFalse), "setState takes exactly a whole finite state of version 1");
    fuzz::check(rc == r, "the controller takes what the processor takes");
    std::uint8_t want[stereoStateSize];
    if (taken) {
        float limited[stereoParameterCount];
        for (std::size_t k = 0; k < stereoParameterCount; ++k) {
            const double v = static_cast<double>(valueAt(s.bytes, k));
            limited[k] = static_cast<float>(parameterAdjustPlain(stereoParameterInData[k], v));
            fuzz::check(static_cast<float>(controller->parameters[k]) == limited[k], "the controller holds it limited");
        }
        stereoStateEncode(limited, want);
    } else {
        std::memcpy(want, before.bytes, stereoStateSize);
        fuzz::check(std::memcmp(shown, controller->parameters, sizeof shown) == 0,
                    "a refused state changes none of the controller's values");
    }
    fuzz::check(std::memcmp(after.bytes, want, stereoStateSize) == 0,
                taken ? "a taken state is saved back limited" : "a refused state changes nothing");
    fuzz::FuzzStream again = fuzz::FuzzStream::of(after.bytes, stereoStateSize);
    fuzz::check(c->vtbl->setState(c, again.face()) == kResultOk, "a saved state loads again");

    e->vtbl->terminate(e);
    e->vtbl->release(e);
    c->vtbl->terminate(c);
    c->vtbl->release(c);
    return 0;
}
