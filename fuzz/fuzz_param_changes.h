// A host's parameter changes of one block, drawn from the fuzzer's input:
// any IDs, any number of points at any offsets with any values, queues the
// list hands out as null, counts that overstate what is there, and points
// that getPoint refuses.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "data/parameters.h"
#include "vst3/param_changes.h"

namespace fuzz {

// offsets and values run in parallel: point k is offsets[k] with values[k], and both must have the
// same length because queuePoint checks its index against offsets alone. vtbl has to stay first
// for the cast in changesData.
struct FuzzQueue {
    const vst3::IParamValueQueueVtbl* vtbl;
    vst3::ParamID id = 0;
    vst3::int32 claimedPoints = 0;  // what getPointCount says
    std::vector<vst3::int32> offsets;
    std::vector<double> values;
    std::uint8_t refuse = 0;  // bit k: getPoint(k) refuses (first eight)
};

// Owns the queues it hands out by address, so the vector must not be resized while a callee may
// still hold one of those pointers.
struct FuzzChanges {
    const vst3::IParameterChangesVtbl* vtbl;
    vst3::int32 claimedQueues = 0;  // what getParameterCount says
    std::vector<FuzzQueue> queues;
    std::uint8_t nullQueues = 0;  // bit k: getParameterData(k) hands out null

    // Sets vtbl, which has no initial value, so face() is usable only after this call. Expects a
    // fresh out: points already in a queue would be kept and new ones appended.
    static void draw(FuzzedDataProvider& in, FuzzChanges& out);
    vst3::IParameterChanges* face() { return reinterpret_cast<vst3::IParameterChanges*>(this); }
};

namespace detail {
inline vst3::tresult noQuery(void*, const char*, void** obj) {
    if (obj) *obj = nullptr;
    return vst3::kNoInterface;
}
// A constant count for queues and list alike, since their lifetime is that of the FuzzChanges
// object and release frees nothing.
inline vst3::uint32 noRef(void*) { return 1; }

inline vst3::ParamID queueId(void* q) { return static_cast<FuzzQueue*>(q)->id; }
inline vst3::int32 queueCount(void* q) { return static_cast<FuzzQueue*>(q)->claimedPoints; }
// On either refusal offset and value are left unwritten, so a caller that ignores the result reads
// its own old variables.
inline vst3::tresult queuePoint(void* s, vst3::int32 index, vst3::int32* offset, vst3::ParamValue* value) {
    FuzzQueue* q = static_cast<FuzzQueue*>(s);
    // The mask has eight bits, so the index is limited before the shift. With refuse 0x05, points
    // 0 and 2 are refused while 1 and 3 still answer.
    if (index >= 0 && index < 8 && ((q->refuse >> index) & 1u)) return vst3::kResultFalse;
    // Bounded by the points really stored, not by claimedPoints: with 2 points and a claim of 5,
    // indices 2 to 4 end here unless the mask refused them first.
    if (index < 0 || index >= static_cast<vst3::int32>(q->offsets.size())) return vst3::kInvalidArgument;
    *offset = q->offsets[static_cast<std::size_t>(index)];
    *value = q->values[static_cast<std::size_t>(index)];
    return vst3::kResultOk;
}
inline vst3::tresult queueAdd(void*, vst3::int32, vst3::ParamValue, vst3::int32*) { return vst3::kResultFalse; }
inline constexpr vst3::IParamValueQueueVtbl queueVtbl = {.queryInterface = noQuery,
                                                         .addRef = noRef,
                                                         .release = noRef,
                                                         .getParameterId = queueId,
                                                         .getPointCount = queueCount,
                                                         .getPoint = queuePoint,
                                                         .addPoint = queueAdd};

inline vst3::int32 changesCount(void* c) { return static_cast<FuzzChanges*>(c)->claimedQueues; }
// Null has two causes: an index past the real queues, as when claimedQueues is too high, or a bit
// set in nullQueues for a queue that does exist.
inline vst3::IParamValueQueue* changesData(void* s, vst3::int32 index) {
    FuzzChanges* c = static_cast<FuzzChanges*>(s);
    if (index < 0 || index >= static_cast<vst3::int32>(c->queues.size())) return nullptr;
    if (index < 8 && ((c->nullQueues >> index) & 1u)) return nullptr;
    return reinterpret_cast<vst3::IParamValueQueue*>(&c->queues[static_cast<std::size_t>(index)]);
}
inline vst3::IParamValueQueue* changesAdd(void*, const vst3::ParamID*, vst3::int32*) { return nullptr; }
inline constexpr vst3::IParameterChangesVtbl changesVtbl = {.queryInterface = noQuery,
                                                            .addRef = noRef,
                                                            .release = noRef,
                                                            .getParameterCount = changesCount,
                                                            .getParameterData = changesData,
                                                            .addParameterData = changesAdd};
}  // namespace detail

// A normalized value: mostly inside [0, 1], sometimes any 64-bit pattern.
inline double drawNormalized(FuzzedDataProvider& in) {
    // Picks 2 and 3 both reach the default, whose raw bits can be NaN, infinite, negative or far
    // above 1. Pick 1 gives the exact ends of the range.
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.ConsumeProbability<double>();
        case 1: return in.ConsumeBool() ? 0.0 : 1.0;
        default: return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
    }
}

inline vst3::ParamID drawId(FuzzedDataProvider& in) {
    const int pick = in.ConsumeIntegralInRange(0, 4);
    // Picks 0 to 2 use a real parameter's ID, so parameterInfo needs at least three entries.
    // Nothing prevents two queues from drawing the same ID.
    if (pick < 3) return parameterInfo[pick].id;
    return in.ConsumeIntegral<vst3::ParamID>();
}

// Once the input runs out, the provider returns the lowest value of each range: no queues, a
// claimed count of -2 and no null bits.
inline void FuzzChanges::draw(FuzzedDataProvider& in, FuzzChanges& out) {
    out.vtbl = &detail::changesVtbl;
    const int n = in.ConsumeIntegralInRange(0, 4);
    out.queues.resize(static_cast<std::size_t>(n));
    for (FuzzQueue& q : out.queues) {
        q.vtbl = &detail::queueVtbl;
        q.id = drawId(in);
        const int m = in.ConsumeIntegralInRange(0, 4);
        for (int k = 0; k < m; ++k) {
            // Offsets mostly 0 or small, sometimes anything (negative included).
            const int kind = in.ConsumeIntegralInRange(0, 3);
            // Kinds 1 and 2 share the range 0 to 600. Offsets are not sorted, so 500 may be
            // followed by 20 or by another 500.
            q.offsets.push_back(kind == 0   ? 0
                                : kind == 3 ? in.ConsumeIntegral<vst3::int32>()
                                            : in.ConsumeIntegralInRange<vst3::int32>(0, 600));
            // Pushed once per offset, which keeps the two vectors the same length.
            q.values.push_back(drawNormalized(in));
        }
        // The claim is either m or anything from -2 to 6, so with m = 3 it can hide points,
        // promise three too many or be negative.
        q.claimedPoints = in.ConsumeBool() ? m : in.ConsumeIntegralInRange<vst3::int32>(-2, 6);
        q.refuse = in.ConsumeBool() ? 0 : in.ConsumeIntegral<std::uint8_t>();
    }
    // Drawn apart from the real number of queues, like the point counts above. With n = 1 and a
    // claim of 4, changesData returns null for indices 1 to 3.
    out.claimedQueues = in.ConsumeBool() ? n : in.ConsumeIntegralInRange<vst3::int32>(-2, 6);
    out.nullQueues = in.ConsumeBool() ? 0 : in.ConsumeIntegral<std::uint8_t>();
}

}  // namespace fuzz
