// IEditController, IMidiMapping, IComponentHandler and ParameterInfo.
#pragma once

#include "vst3/component.h"
#include "vst3/param_changes.h"

namespace vst3 {

using UnitID = int32;
using CtrlNumber = int16;

// Record the controller fills for one parameter. The flags are bits to be combined: an automatable
// bypass has 0x10001. stepCount is the number of steps, not of values: 0 is continuous, 1 a
// switch, and a list of four entries has 3.
struct ParameterInfo {
    enum : int32 {
        kNoFlags = 0,
        kCanAutomate = 1,
        kIsReadOnly = 2,
        kIsWrapAround = 4,
        kIsList = 8,
        kIsHidden = 16,
        kIsProgramChange = 0x8000,
        kIsBypass = 0x10000
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};
// Both sides of the binary interface must agree on every offset. Here 4 + 3 * 256 + 4 = 776,
// already a multiple of 8, so the 8-byte default value follows without padding; then 8 + 4 + 4
// gives 792.
static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
              offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, unitId) == 784 &&
              offsetof(ParameterInfo, flags) == 788);

// The host implements this table and the controller calls it. Slot order is the binary contract,
// so entries cannot be moved, inserted or removed.
struct IComponentHandlerVtbl {
    tresult (*queryInterface)(void* self, const char* iid, void** obj);
    uint32 (*addRef)(void* self);
    uint32 (*release)(void* self);
    // [the host's one thread] Edits reported by a controller to its host.
    tresult (*beginEdit)(void* self, ParamID id);
    // Belongs between beginEdit and endEdit for the same id, so that the host can treat the whole
    // gesture as one edit. The value is normalized, 0 to 1.
    tresult (*performEdit)(void* self, ParamID id, ParamValue valueNormalized);
    tresult (*endEdit)(void* self, ParamID id);
    // flags is a bit set naming what the host must read again.
    tresult (*restartComponent)(void* self, int32 flags);
};
static_assert(sizeof(IComponentHandlerVtbl) == 7 * sizeof(void*));

struct IComponentHandler {
    const IComponentHandlerVtbl* vtbl;
};
static_assert(sizeof(IComponentHandler) == sizeof(void*));

inline constexpr Uid Steinberg_Vst_IComponentHandler_iid = makeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

// Declared only: createView returns a pointer, which needs no definition.
struct IPlugView;

// Eighteen slots: the three of FUnknown, two of IPluginBase, then the controller's own. Repeating
// the base slots first is what lets the same pointer be used through the shorter tables.
struct IEditControllerVtbl {
    tresult (*queryInterface)(void* self, const char* iid, void** obj);
    uint32 (*addRef)(void* self);
    uint32 (*release)(void* self);
    // [the host's one thread] IPluginBase
    tresult (*initialize)(void* self, FUnknown* context);
    tresult (*terminate)(void* self);
    // [the host's one thread] The processor's state bytes.
    tresult (*setComponentState)(void* self, IBStream* state);
    // The controller's own data, unlike setComponentState, which takes the processor's.
    // applyStartState sends the processor's bytes first, then these if there are any.
    tresult (*setState)(void* self, IBStream* state);
    tresult (*getState)(void* self, IBStream* state);
    // [the host's one thread]
    int32 (*getParameterCount)(void* self);
    // paramIndex is a position, 0 to getParameterCount - 1. The other calls take the ParamID found
    // in info->id, which need not equal it.
    tresult (*getParameterInfo)(void* self, int32 paramIndex, ParameterInfo* info);
    // [any thread] Conversions between values and text.
    tresult (*getParamStringByValue)(void* self, ParamID id, ParamValue valueNormalized, TChar* string);
    tresult (*getParamValueByString)(void* self, ParamID id, TChar* string, ParamValue* valueNormalized);
    ParamValue (*normalizedParamToPlain)(void* self, ParamID id, ParamValue valueNormalized);
    // Inverse of normalizedParamToPlain; neither changes the parameter's current value.
    ParamValue (*plainParamToNormalized)(void* self, ParamID id, ParamValue plainValue);
    // [the host's one thread]
    ParamValue (*getParamNormalized)(void* self, ParamID id);
    // Carries a value from the host into the controller. Edits travel the other way, through the
    // component handler's performEdit.
    tresult (*setParamNormalized)(void* self, ParamID id, ParamValue value);
    tresult (*setComponentHandler)(void* self, IComponentHandler* handler);
    // Returns null when there is no editor to show.
    IPlugView* (*createView)(void* self, FIDString name);
};
static_assert(sizeof(IEditControllerVtbl) == 18 * sizeof(void*));
// The literal 8 is the pointer size, so these checks hold only on 64-bit targets. They pin the
// slots by position, which the total size alone would not: two swapped slots leave it unchanged.
static_assert(offsetof(IEditControllerVtbl, setComponentState) == 5 * 8 &&
              offsetof(IEditControllerVtbl, getParamStringByValue) == 10 * 8 &&
              offsetof(IEditControllerVtbl, setParamNormalized) == 15 * 8 &&
              offsetof(IEditControllerVtbl, createView) == 17 * 8);

struct IEditController {
    const IEditControllerVtbl* vtbl;
};
static_assert(sizeof(IEditController) == sizeof(void*));

// makeUid gives the bytes DC D7 BB E3 77 42 44 8D first, but E3 BB D7 DC 42 77 8D 44 on Windows;
// the last eight are the same on both.
inline constexpr Uid Steinberg_Vst_IEditController_iid = makeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

// Maps a MIDI controller on a bus and channel to a parameter. The ParamID comes back through id,
// and the tresult says whether there is an assignment.
struct IMidiMappingVtbl {
    tresult (*queryInterface)(void* self, const char* iid, void** obj);
    uint32 (*addRef)(void* self);
    uint32 (*release)(void* self);
    // [the host's one thread]
    tresult (*getMidiControllerAssignment)(void* self, int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                           ParamID* id);
};
static_assert(sizeof(IMidiMappingVtbl) == 4 * sizeof(void*));

struct IMidiMapping {
    const IMidiMappingVtbl* vtbl;
};
static_assert(sizeof(IMidiMapping) == sizeof(void*));

inline constexpr Uid Steinberg_Vst_IMidiMapping_iid = makeUid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

// Interfaces some hosts ask for and this module does not answer; hosts and
// tests need their IDs.
inline constexpr Uid Steinberg_Vst_IConnectionPoint_iid = makeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
inline constexpr Uid Steinberg_Vst_IUnitInfo_iid = makeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
inline constexpr Uid Steinberg_Vst_IEditController2_iid = makeUid(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
inline constexpr Uid Steinberg_IPlugView_iid = makeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
// Implemented by the host rather than by a plug-in; a plug-in asks the context it was given for
// it.
inline constexpr Uid Steinberg_Vst_IHostApplication_iid = makeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

}  // namespace vst3
