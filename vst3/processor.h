// IAudioProcessor, IProcessContextRequirements and the records of one block.
#pragma once

#include "vst3/component.h"
#include "vst3/param_changes.h"

namespace vst3 {

using SampleRate = double;
using Sample32 = float;
using Sample64 = double;
using SpeakerArrangement = uint64;

inline constexpr SpeakerArrangement kSpeakerL = 1;
inline constexpr SpeakerArrangement kSpeakerR = 2;
// Bit 19 is 0x80000, apart from the left and right bits, so a mono bus never compares equal to a
// lone left speaker. The shift is done in 32 bits before widening; a speaker at bit 32 or above
// needs a 64-bit literal.
inline constexpr SpeakerArrangement kSpeakerM = 1u << 19;
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = kSpeakerM;
// One bit stands for one speaker, so 1 | 2 = 3 has two bits set and means two channels.
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };

inline constexpr uint32 kNoTail = 0;
// A marker, not a length: test for it before adding a tail to a sample count, since in uint32
// 0xFFFFFFFF + 1 wraps to 0.
inline constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

// The three int32 fields end at byte 12, and 4 bytes of padding bring the double to offset 16.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};
static_assert(sizeof(ProcessSetup) == 24);
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8 && offsetof(ProcessSetup, sampleRate) == 16);

struct AudioBusBuffers {
    int32 numChannels;
    // Bit n covers channel n, so a stereo bus with both channels silent has the value 3.
    uint64 silenceFlags;
    // Both members share the same 8 bytes. symbolicSampleSize in ProcessData tells which one is
    // valid; reading the other would take pairs of floats for doubles.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 && offsetof(AudioBusBuffers, channelBuffers32) == 16);

// Declarations are enough here because ProcessData holds only pointers to these types.
struct IEventList;
struct ProcessContext;

// Five int32 fields take 20 bytes, padding brings the first pointer to 24, and seven pointers add
// 56, giving 80.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    // Varies from call to call up to maxSamplesPerBlock, and may be 0 when the host only flushes
    // parameter changes.
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};
static_assert(sizeof(ProcessData) == 80);
static_assert(offsetof(ProcessData, numSamples) == 8 && offsetof(ProcessData, numOutputs) == 16 &&
              offsetof(ProcessData, inputs) == 24 && offsetof(ProcessData, outputs) == 32 &&
              offsetof(ProcessData, inputParameterChanges) == 40 && offsetof(ProcessData, processContext) == 72);

struct IAudioProcessorVtbl {
    tresult (*queryInterface)(void* self, const char* iid, void** obj);
    uint32 (*addRef)(void* self);
    uint32 (*release)(void* self);
    // [the host's one thread, not active]
    tresult (*setBusArrangements)(void* self, SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                  int32 numOuts);
    // [the host's one thread, any state]
    tresult (*getBusArrangement)(void* self, BusDirection dir, int32 index, SpeakerArrangement* arr);
    // Success is the value 0, so compare the result with the result codes; used as a plain
    // condition it reads inverted.
    tresult (*canProcessSampleSize)(void* self, int32 symbolicSampleSize);
    uint32 (*getLatencySamples)(void* self);
    // [the host's one thread, not active]
    tresult (*setupProcessing)(void* self, ProcessSetup* setup);
    // [audio thread or the host's one thread]
    tresult (*setProcessing)(void* self, TBool state);
    // [audio thread, active]
    tresult (*process)(void* self, ProcessData* data);
    // [the host's one thread, any state]
    uint32 (*getTailSamples)(void* self);
};
static_assert(sizeof(IAudioProcessorVtbl) == 11 * sizeof(void*));
// The size check alone would still pass if two slots were swapped, so the offsets pin process at
// 72 and its neighbours too.
static_assert(offsetof(IAudioProcessorVtbl, setupProcessing) == 7 * 8 &&
              offsetof(IAudioProcessorVtbl, process) == 9 * 8 &&
              offsetof(IAudioProcessorVtbl, getTailSamples) == 10 * 8);

struct IAudioProcessor {
    const IAudioProcessorVtbl* vtbl;
};
static_assert(sizeof(IAudioProcessor) == sizeof(void*));

inline constexpr Uid Steinberg_Vst_IAudioProcessor_iid = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

struct IProcessContextRequirementsVtbl {
    tresult (*queryInterface)(void* self, const char* iid, void** obj);
    uint32 (*addRef)(void* self);
    uint32 (*release)(void* self);
    // [the host's one thread, before activation] Flags of ProcessContext fields wanted.
    uint32 (*getProcessContextRequirements)(void* self);
};
static_assert(sizeof(IProcessContextRequirementsVtbl) == 4 * sizeof(void*));

// Reached through queryInterface, not by casting an IAudioProcessor pointer: slot 3 there is
// setBusArrangements, which takes other arguments.
struct IProcessContextRequirements {
    const IProcessContextRequirementsVtbl* vtbl;
};
static_assert(sizeof(IProcessContextRequirements) == sizeof(void*));

inline constexpr Uid Steinberg_Vst_IProcessContextRequirements_iid =
    makeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);

}  // namespace vst3
