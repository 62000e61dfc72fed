// The edit controller object: the IEditController face and an IMidiMapping
// face over one block, with its own copy of the three plain values.
//
// Names: controller is the mono edit controller object and its operations.
#pragma once

#include <cstdint>

#include "data/products.h"
#include "plugin/controller_of.h"
#include "vst3/controller.h"

struct controller {
    const vst3::IEditControllerVtbl* vtblIEditController;
    const vst3::IMidiMappingVtbl* vtblIMidiMapping;
    std::uint32_t refCount;
    vst3::FUnknown* context;                    // borrowed; non-null marks it initialized
    double parameters[3];                       // plain values, Rate, Amount, Feedback
    vst3::IComponentHandler* componentHandler;  // one reference held while not null
};
static_assert(offsetof(controller, vtblIMidiMapping) == sizeof(void*));
static_assert(offsetof(controller, refCount) == 2 * sizeof(void*));

// What makes the controller the mono flanger's (plugin/controller_of.h):
// its three parameters and its 12-byte state.
template <>
struct ControllerKind<controller> : MonoFlanger {};

// Compiled once, in plugin/controller_object.cpp; other files use that copy.
extern template struct ControllerOf<controller>;

// The operations by the names of the slots hosts call, and the tables.
inline constexpr auto controllerQueryInterface = ControllerOf<controller>::queryInterface;
inline constexpr auto controllerInitialize = ControllerOf<controller>::initialize;
inline constexpr auto controllerSetComponentState = ControllerOf<controller>::setComponentState;
inline constexpr auto controllerSetParamNormalized = ControllerOf<controller>::setParamNormalized;
inline constexpr auto controllerGetParamStringByValue = ControllerOf<controller>::getParamStringByValue;
inline constexpr auto controllerGetParamValueByString = ControllerOf<controller>::getParamValueByString;
inline constexpr const vst3::IEditControllerVtbl& controllerVtblIEditController =
    ControllerOf<controller>::vtblIEditController;
inline constexpr const vst3::IMidiMappingVtbl& controllerVtblIMidiMapping = ControllerOf<controller>::vtblIMidiMapping;

inline controller* controllerOfEditController(void* face) { return ControllerOf<controller>::ofEditController(face); }
inline controller* controllerOfMidiMapping(void* face) { return ControllerOf<controller>::ofMidiMapping(face); }
