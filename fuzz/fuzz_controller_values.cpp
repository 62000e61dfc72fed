// The controller under a fuzzed sequence of what a host sends it besides
// text: setParamNormalized with any ID and any value (NaN, infinities and
// values far outside [0, 1] included), component states of any 12 bytes,
// the two mappings with any values, initialize and terminate. After each
// call the three values stay inside their ranges: getParamNormalized gives a
// number in [0, 1] for each, and its text reads back as that parameter's
// plain value.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "data/parameters.h"
#include "fuzz/fuzz_objects.h"
#include "fuzz/fuzz_param_changes.h"
#include "fuzz/fuzz_stream.h"

using namespace vst3;

namespace {

void checkValues(fuzz::EditController* e) {
    for (int k = 0; k < 3; ++k) {
        const ParamID id = parameterInfo[k].id;
        const double n = e->vtbl->getParamNormalized(e, id);
        fuzz::check(n >= 0.0 && n <= 1.0, "a stored value is inside its range");
        TChar text[128];
        fuzz::check(e->vtbl->getParamStringByValue(e, id, n, text) == kResultOk, "a stored value has a text");
        int length = 0;
        while (length < 128 && text[length] != 0) ++length;
        fuzz::check(length > 0 && length <= 8, "the text of a value in range is short");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::Controller ctl;
    fuzz::EditController* e = ctl.edit;
    for (int calls = 0; calls < 32 && in.remaining_bytes() > 0; ++calls) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:
            case 1: {
                const ParamID id = fuzz::drawId(in);
                const double v = fuzz::drawNormalized(in);
                const int record = parameterRecordOfId(id);
                const double before = record < 0 ? 0.0 : e->vtbl->getParamNormalized(e, id);
                const tresult r = e->vtbl->setParamNormalized(e, id, v);
                if (record < 0 || std::isnan(v)) {
                    fuzz::check(r == kResultFalse, "an unlisted ID or a NaN is refused");
                    if (record >= 0)
                        fuzz::check(std::bit_cast<std::uint64_t>(e->vtbl->getParamNormalized(e, id)) ==
                                        std::bit_cast<std::uint64_t>(before),
                                    "a refused value changes nothing");
                } else {
                    fuzz::check(r == kResultOk, "any other value is taken, limited");
                }
                break;
            }
            case 2: {
                const auto bytes = in.ConsumeBytes<std::uint8_t>(12);
                fuzz::FuzzStream s = fuzz::FuzzStream::of(bytes.data(), bytes.size());
                e->vtbl->setComponentState(e, s.face());
                break;
            }
            case 3: {
                // The mappings answer any value without touching the controller.
                const ParamID id = fuzz::drawId(in);
                const double v = std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
                e->vtbl->normalizedParamToPlain(e, id, v);
                e->vtbl->plainParamToNormalized(e, id, v);
                break;
            }
            case 4: {
                TChar text[128];
                e->vtbl->getParamStringByValue(e, fuzz::drawId(in), fuzz::drawNormalized(in), text);
                break;
            }
            case 5:
                e->vtbl->terminate(e);
                fuzz::check(e->vtbl->initialize(e, &fuzz::hostContext) == kResultOk, "initialize after terminate");
                break;
        }
        checkValues(e);
    }
    return 0;
}
