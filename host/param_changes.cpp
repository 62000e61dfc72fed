/*
 * Implements the two interfaces that carry parameter changes: a list of queues, and queues of
 * points that addPoint keeps sorted by sample offset. The list owns its queues through owned,
 * while slots holds the pointers that interface calls index, and a slot may be null. Callers fill
 * it either directly through add and queueFor or through addParameterData, which goes by way of
 * queueFor.
 */
#include "host/param_changes.h"

using namespace vst3;

namespace host {

// ------------------------------------------------------------ the queue

const IParamValueQueueVtbl ParamQueue::vtbl = {
    .queryInterface = ParamQueue::queryInterface,
    .addRef = ParamQueue::addRef,
    .release = ParamQueue::release,
    .getParameterId = ParamQueue::getParameterId,
    .getPointCount = ParamQueue::getPointCount,
    .getPoint = ParamQueue::getPoint,
    .addPoint = ParamQueue::addPoint,
};

tresult ParamQueue::queryInterface(void* self, const char* iid, void** obj) {
    bool known = sameUid(iid, Steinberg_FUnknown_iid) || sameUid(iid, Steinberg_Vst_IParamValueQueue_iid);
    *obj = known ? self : nullptr;
    return known ? kResultOk : kNoInterface;
}

ParamID ParamQueue::getParameterId(void* self) { return of(self)->id; }

int32 ParamQueue::getPointCount(void* self) { return static_cast<int32>(of(self)->points.size()); }

tresult ParamQueue::getPoint(void* self, int32 index, int32* sampleOffset, ParamValue* value) {
    ParamQueue* q = of(self);
    // Counted before the checks, so attempts with a bad index or on a refused point count as well.
    ++q->pointReads;
    if (index < 0 || index >= static_cast<int32>(q->points.size())) return kInvalidArgument;
    const Point& pt = q->points[static_cast<std::size_t>(index)];
    // A refused point keeps its index and its place in getPointCount, so the points after it stay
    // readable under their own indices.
    if (pt.refused || sampleOffset == nullptr || value == nullptr) return kResultFalse;
    *sampleOffset = pt.offset;
    *value = pt.value;
    return kResultOk;
}

// Keeps offset order; a second point at the same offset replaces the first.
tresult ParamQueue::addPoint(void* self, int32 sampleOffset, ParamValue value, int32* index) {
    ParamQueue* q = of(self);
    // Finds the first point not earlier than sampleOffset. With offsets 0, 32 and 64, adding 40
    // stops at 2 and inserts before 64, while adding 32 stops at 1 and overwrites that value.
    std::size_t i = 0;
    while (i < q->points.size() && q->points[i].offset < sampleOffset) ++i;
    if (i < q->points.size() && q->points[i].offset == sampleOffset) {
        // Only the value changes: a point marked refused stays refused, and getPoint goes on
        // withholding it.
        q->points[i].value = value;
    } else {
        q->points.insert(q->points.begin() + static_cast<std::ptrdiff_t>(i), Point{sampleOffset, value, false});
    }
    if (index != nullptr) *index = static_cast<int32>(i);
    return kResultOk;
}

// ------------------------------------------------------------- the list

const IParameterChangesVtbl ParameterChanges::vtbl = {
    .queryInterface = ParameterChanges::queryInterface,
    .addRef = ParameterChanges::addRef,
    .release = ParameterChanges::release,
    .getParameterCount = ParameterChanges::getParameterCount,
    .getParameterData = ParameterChanges::getParameterData,
    .addParameterData = ParameterChanges::addParameterData,
};

ParamQueue& ParameterChanges::add(ParamID id) {
    // Holding each queue by unique_ptr keeps its address fixed while owned grows, so earlier
    // references and the pointers in slots stay valid. An existing queue is not looked for, so
    // adding one ID twice gives two queues.
    owned.push_back(std::make_unique<ParamQueue>(id));
    slots.push_back(owned.back().get());
    return *owned.back();
}

ParamQueue& ParameterChanges::queueFor(ParamID id) {
    // The first match in slot order wins, so with duplicate queues for an ID the later ones are
    // never picked here.
    for (ParamQueue* q : slots) {
        if (q != nullptr && q->id == id) return *q;
    }
    return add(id);
}

tresult ParameterChanges::queryInterface(void* self, const char* iid, void** obj) {
    bool known = sameUid(iid, Steinberg_FUnknown_iid) || sameUid(iid, Steinberg_Vst_IParameterChanges_iid);
    *obj = known ? self : nullptr;
    return known ? kResultOk : kNoInterface;
}

int32 ParameterChanges::getParameterCount(void* self) {
    ParameterChanges* c = of(self);
    // A set reportedCount replaces the true number and may disagree with slots; getParameterData
    // checks its index against slots, so an index past them gets null.
    return c->reportedCount ? *c->reportedCount : static_cast<int32>(c->slots.size());
}

IParamValueQueue* ParameterChanges::getParameterData(void* self, int32 index) {
    ParameterChanges* c = of(self);
    if (index < 0 || index >= static_cast<int32>(c->slots.size())) return nullptr;
    ParamQueue* q = c->slots[static_cast<std::size_t>(index)];
    return q == nullptr ? nullptr : q->queue();
}

IParamValueQueue* ParameterChanges::addParameterData(void* self, const ParamID* id, int32* index) {
    ParameterChanges* c = of(self);
    if (id == nullptr) return nullptr;
    ParamQueue& q = c->queueFor(*id);
    if (index != nullptr) {
        for (std::size_t i = 0; i < c->slots.size(); ++i) {
            // The scan runs on after a match, so the last slot holding this queue is reported; a
            // queue just created by queueFor sits at the end.
            if (c->slots[i] == &q) *index = static_cast<int32>(i);
        }
    }
    return q.queue();
}

}  // namespace host
