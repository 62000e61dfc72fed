// The controller's setComponentState over any stream, as for the processor:
// a whole 12-byte state without a NaN replaces the three values, limited;
// anything else is refused and leaves all three as they were.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "data/parameters.h"
#include "data/state_codec.h"
#include "fuzz/fuzz_objects.h"
#include "fuzz/fuzz_stream.h"

using namespace vst3;

namespace {

struct Values {
    double normalized[3];
};

Values read(fuzz::EditController* e) {
    Values v{};
    for (int k = 0; k < 3; ++k) v.normalized[k] = e->vtbl->getParamNormalized(e, parameterInfo[k].id);
    return v;
}

// Compares bit patterns, not numbers: 0.0 and -0.0 count as different, and a NaN equals itself
// when its bits are unchanged, so a refused load must leave the exact bits in place.
bool same(const Values& a, const Values& b) {
    for (int k = 0; k < 3; ++k)
        if (std::bit_cast<std::uint64_t>(a.normalized[k]) != std::bit_cast<std::uint64_t>(b.normalized[k]))
            return false;
    return true;
}

// What a 12-byte state loads as, seen through getParamNormalized.
Values expectedLoad(const std::uint8_t* state) {
    Values v{};
    for (int k = 0; k < 3; ++k) {
        // The state is indexed by record, while Values follows the order of parameterInfo, so the
        // ID links the two; k must not index the state here.
        const int record = parameterRecordOfId(parameterInfo[k].id);
        const double stored = static_cast<double>(stateValueAt(state, record));
        const double plain = parameterAdjustPlain(parameterInData[record], stored);
        v.normalized[k] = parameterMapToNormalized(parameterInData[record], plain);
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::Controller ctl;
    fuzz::EditController* e = ctl.edit;
    fuzz::check(e->vtbl->setComponentState(e, nullptr) == kResultFalse, "null stream is refused");

    // An optional first load lets the refusal check start from values other than the initial ones.
    // Its result goes unchecked, since ConsumeBytes returns fewer than 12 bytes when the input
    // runs out.
    if (in.ConsumeBool()) {
        const auto first = in.ConsumeBytes<std::uint8_t>(12);
        fuzz::FuzzStream s = fuzz::FuzzStream::of(first.data(), first.size());
        e->vtbl->setComponentState(e, s.face());
    }
    const Values before = read(e);

    fuzz::FuzzStream s = fuzz::FuzzStream::draw(in, 64);
    const tresult r = e->vtbl->setComponentState(e, s.face());
    const Values after = read(e);

    // The length test comes first because it stops the loop from decoding a short buffer.
    // Infinities still count as taken; only a NaN in one of the three records refuses the state.
    bool taken = s.deliversWhole(12);
    for (int k = 0; taken && k < 3; ++k) taken = !std::isnan(stateValueAt(s.bytes.data(), k));
    fuzz::check(r == (taken ? kResultOk : kResultFalse),
                "setComponentState takes exactly a whole 12-byte state without NaN");
    // expectedLoad runs only when taken is true, so it too never decodes a short buffer.
    fuzz::check(same(after, taken ? expectedLoad(s.bytes.data()) : before),
                taken ? "a taken state holds the limited values" : "a refused state changes nothing");
    return 0;
}
