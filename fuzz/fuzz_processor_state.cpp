// The processor's setState over any stream: any bytes, any claimed length,
// any starting position, refused seeks and tells, short or silent reads.
// Exactly a whole 12-byte stream without a NaN is taken, limited to the
// ranges; anything else is refused and changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstring>

#include "data/parameters.h"
#include "data/state_codec.h"
#include "fuzz/fuzz_objects.h"
#include "fuzz/fuzz_stream.h"

using namespace vst3;

namespace {

// What a 12-byte state loads as: each value limited to its range.
void expectedLoad(const std::uint8_t* state, std::uint8_t* out) {
    float limited[parameterCount];
    for (std::size_t k = 0; k < parameterCount; ++k) {
        const double stored = static_cast<double>(stateValueAt(state, k));
        limited[k] = static_cast<float>(parameterAdjustPlain(parameterInData[k], stored));
    }
    stateEncode(limited, out);
}

bool hasNaN(const std::uint8_t* state) {
    for (int k = 0; k < 3; ++k)
        if (std::isnan(stateValueAt(state, k))) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::Processor p;
    fuzz::Component* c = p.component;
    fuzz::check(c->vtbl->setState(c, nullptr) == kResultFalse, "null stream is refused");

    // A first, honest load makes "unchanged" mean more than the defaults.
    if (in.ConsumeBool()) {
        const auto first = in.ConsumeBytes<std::uint8_t>(12);
        fuzz::FuzzStream s = fuzz::FuzzStream::of(first.data(), first.size());
        c->vtbl->setState(c, s.face());
    }
    const fuzz::StateSink before = fuzz::saveState(c);

    fuzz::FuzzStream s = fuzz::FuzzStream::draw(in, 64);
    const tresult r = c->vtbl->setState(c, s.face());
    const fuzz::StateSink after = fuzz::saveState(c);

    const bool taken = s.deliversWhole(12) && !hasNaN(s.bytes.data());
    fuzz::check(r == (taken ? kResultOk : kResultFalse), "setState takes exactly a whole 12-byte state without NaN");
    std::uint8_t want[12];
    if (taken) expectedLoad(s.bytes.data(), want);
    else std::memcpy(want, before.bytes, 12);
    fuzz::check(std::memcmp(after.bytes, want, 12) == 0,
                taken ? "a taken state is saved back limited" : "a refused state changes nothing");

    // Whatever was saved loads again.
    fuzz::FuzzStream again = fuzz::FuzzStream::of(after.bytes, 12);
    fuzz::check(c->vtbl->setState(c, again.face()) == kResultOk, "a saved state loads again");
    return 0;
}
