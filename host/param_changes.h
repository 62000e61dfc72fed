// IParameterChanges and IParamValueQueue as a host fills them for one block:
// any number of queues with several points each, null queue slots and
// points that getPoint refuses. Reading them through the interfaces
// allocates nothing, so they may be handed to process on a real-time path.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "vst3/param_changes.h"

namespace host {

class ParamQueue {
public:
    explicit ParamQueue(vst3::ParamID parameterId) : id(parameterId) {}
    ParamQueue(const ParamQueue&) = delete;
    ParamQueue& operator=(const ParamQueue&) = delete;

    vst3::IParamValueQueue* queue() { return reinterpret_cast<vst3::IParamValueQueue*>(&face); }

    // Appends a point as given (a host keeps them in offset order; a test
    // may not). refused: getPoint answers kResultFalse for it.
    ParamQueue& add(vst3::int32 offset, vst3::ParamValue value, bool refused = false) {
        points.push_back({offset, value, refused});
        return *this;
    }

    struct Point {
        vst3::int32 offset;
        vst3::ParamValue value;
        bool refused;
    };
    vst3::ParamID id;
    std::vector<Point> points;
    int pointReads = 0;  // getPoint calls

private:
    struct Face {
        const vst3::IParamValueQueueVtbl* vtbl;
        ParamQueue* owner;
    };
    static ParamQueue* of(void* self) { return static_cast<Face*>(self)->owner; }
    static vst3::tresult queryInterface(void* self, const char* iid, void** obj);
    static vst3::uint32 addRef(void*) { return 1; }
    static vst3::uint32 release(void*) { return 1; }
    static vst3::ParamID getParameterId(void* self);
    static vst3::int32 getPointCount(void* self);
    static vst3::tresult getPoint(void* self, vst3::int32 index, vst3::int32* sampleOffset, vst3::ParamValue* value);
    static vst3::tresult addPoint(void* self, vst3::int32 sampleOffset, vst3::ParamValue value, vst3::int32* index);
    static const vst3::IParamValueQueueVtbl vtbl;

    Face face{&vtbl, this};
};

class ParameterChanges {
public:
    ParameterChanges() = default;
    ParameterChanges(const ParameterChanges&) = delete;
    ParameterChanges& operator=(const ParameterChanges&) = delete;

    vst3::IParameterChanges* changes() { return reinterpret_cast<vst3::IParameterChanges*>(&face); }

    // A new queue for id in the next slot.
    ParamQueue& add(vst3::ParamID id);
    // A slot whose getParameterData answers null.
    void addNull() { slots.push_back(nullptr); }
    // The queue for id, made when there is none (as addParameterData does).
    ParamQueue& queueFor(vst3::ParamID id);
    // Empties the list for the next block.
    void clear() {
        slots.clear();
        owned.clear();
    }

    // What getParameterCount answers instead of the number of slots.
    std::optional<vst3::int32> reportedCount;
    std::vector<ParamQueue*> slots;

private:
    struct Face {
        const vst3::IParameterChangesVtbl* vtbl;
        ParameterChanges* owner;
    };
    static ParameterChanges* of(void* self) { return static_cast<Face*>(self)->owner; }
    static vst3::tresult queryInterface(void* self, const char* iid, void** obj);
    static vst3::uint32 addRef(void*) { return 1; }
    static vst3::uint32 release(void*) { return 1; }
    static vst3::int32 getParameterCount(void* self);
    static vst3::IParamValueQueue* getParameterData(void* self, vst3::int32 index);
    static vst3::IParamValueQueue* addParameterData(void* self, const vst3::ParamID* id, vst3::int32* index);
    static const vst3::IParameterChangesVtbl vtbl;

    std::vector<std::unique_ptr<ParamQueue>> owned;
    Face face{&vtbl, this};
};

}  // namespace host
