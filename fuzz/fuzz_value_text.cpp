// Parameter text both ways. Typed text: any UTF-16 units up to a terminator
// through TCharToD and getParamValueByString, which never read past the
// terminator, never give NaN and agree with each other. Shown text: any
// normalized value and any ID through getParamStringByValue, which ends and
// stays inside the 128 units of a String128 whatever the value.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "data/parameters.h"
#include "fuzz/fuzz_objects.h"
#include "fuzz/fuzz_param_changes.h"
#include "plugin/value_text.h"

using namespace vst3;

namespace {

constexpr std::uint64_t kUntouched = 0x7FF4DEADBEEF0001u;  // a NaN the controller never writes

void typedText(FuzzedDataProvider& in, fuzz::EditController* e) {
    const ParamID id = fuzz::drawId(in);
    // Units in a block of exactly their length plus the terminator, so that
    // a read past it is caught.
    std::vector<TChar> units;
    while (in.remaining_bytes() >= 2 && units.size() < 200) {
        TChar u = in.ConsumeIntegral<std::uint16_t>();
        if (u == 0) break;
        // A quarter the characters the grammar knows, so the fuzzer reaches
        // it; a quarter any ASCII (the neighbours of the digits included);
        // the rest any unit at all.
        if ((u & 0xC000u) == 0) u = u"0123456789.-+ e,"[u & 0xFu];
        else if ((u & 0xC000u) == 0x4000u) u = u & 0x7Fu;
        if (u == 0) break;
        units.push_back(u);
    }
    std::unique_ptr<TChar[]> text(new TChar[units.size() + 1]);
    std::copy(units.begin(), units.end(), text.get());
    text[units.size()] = 0;

    double parsed = std::bit_cast<double>(kUntouched);
    TCharToD(text.get(), &parsed);
    fuzz::check(!std::isnan(parsed), "TCharToD gives a number, never NaN");

    // A plain integer of up to 15 digits reads exactly.
    std::size_t i = text[0] == u'-' ? 1 : 0, digits = 0;
    double exact = 0.0;
    while (text[i] >= u'0' && text[i] <= u'9') exact = exact * 10.0 + (text[i++] - u'0'), ++digits;
    if (digits > 0 && digits <= 15 && text[i] != u'.') {
        if (text[0] == u'-') exact = -exact;
        fuzz::check(parsed == exact, "an integer reads exactly");
    }

    double out = std::bit_cast<double>(kUntouched);
    const tresult r = e->vtbl->getParamValueByString(e, id, text.get(), &out);
    const int record = parameterRecordOfId(id);
    if (record < 0) {
        fuzz::check(r == kResultFalse, "unlisted ID: kResultFalse");
        fuzz::check(std::bit_cast<std::uint64_t>(out) == kUntouched, "unlisted ID: nothing written");
        return;
    }
    fuzz::check(r == kResultOk, "listed ID: kResultOk");
    const double want = parameterMapToNormalized(parameterInData[record], parsed);
    fuzz::check(std::bit_cast<std::uint64_t>(out) == std::bit_cast<std::uint64_t>(want),
                "getParamValueByString maps what TCharToD reads");
}

void shownText(FuzzedDataProvider& in, fuzz::EditController* e) {
    const ParamID id = fuzz::drawId(in);
    const double normalized = fuzz::drawNormalized(in);

    // Exactly 128 units, so that a write past them is caught.
    std::unique_ptr<TChar[]> text(new TChar[128]);
    for (int k = 0; k < 128; ++k) text[k] = 0xFFFF;
    const tresult r = e->vtbl->getParamStringByValue(e, id, normalized, text.get());
    const int record = parameterRecordOfId(id);
    if (record < 0) {
        fuzz::check(r == kResultFalse, "unlisted ID: kResultFalse");
        for (int k = 0; k < 128; ++k) fuzz::check(text[k] == 0xFFFF, "unlisted ID: nothing written");
        return;
    }
    fuzz::check(r == kResultOk, "listed ID: kResultOk");
    int length = 0;
    while (length < 128 && text[length] != 0) ++length;
    fuzz::check(length < 128, "the text ends inside its 128 units");

    // Within the range the text is a sign, digits, a point and two decimals,
    // and reads back as the value truncated to hundredths.
    const double plain = parameterMapToPlain(parameterInData[record], normalized);
    if (!(normalized >= 0.0 && normalized <= 1.0)) return;
    int k = text[0] == u'-' ? 1 : 0;
    const int intStart = k;
    while (text[k] >= u'0' && text[k] <= u'9') ++k;
    fuzz::check(k > intStart && text[k] == u'.' && text[k + 1] >= u'0' && text[k + 1] <= u'9' && text[k + 2] >= u'0' &&
                    text[k + 2] <= u'9' && text[k + 3] == 0,
                "in range the text is [-]digits.dd");
    double back = 0.0;
    TCharToD(text.get(), &back);
    const double shown = std::fabs(back), exact = std::fabs(plain);
    fuzz::check(exact - shown <= 0.0100001 && shown <= exact + 1e-9,
                "in range the text is the value truncated to hundredths");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    static fuzz::Controller ctl;  // the conversions keep no state
    if (in.ConsumeBool()) typedText(in, ctl.edit);
    else shownText(in, ctl.edit);
    return 0;
}
