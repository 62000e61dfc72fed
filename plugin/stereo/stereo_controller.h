// The stereo edit controller object: the mono controller's faces and fields
// with the seven plain values of the stereo plug-in (plugin/controller_of.h).
//
// Names: stereoController is the stereo edit controller object.
#pragma once

#include <cstdint>

#include "data/stereo_parameters.h"
#include "data/stereo_state_codec.h"
#include "plugin/controller_of.h"
#include "vst3/controller.h"

struct stereoController {
    const vst3::IEditControllerVtbl* vtblIEditController;
    const vst3::IMidiMappingVtbl* vtblIMidiMapping;
    std::uint32_t refCount;
    vst3::FUnknown* context;                    // borrowed; non-null marks it initialized
    double parameters[stereoParameterCount];    // plain values, stereoParameterInData order
    vst3::IComponentHandler* componentHandler;  // one reference held while not null
};
static_assert(offsetof(stereoController, vtblIMidiMapping) == sizeof(void*));
static_assert(offsetof(stereoController, refCount) == 2 * sizeof(void*));

template <>
struct ControllerKind<stereoController> {
    static constexpr std::size_t parameterCount = stereoParameterCount;
    static constexpr const ParameterTable* parameters = &stereoParameterTable;
    static constexpr std::size_t stateSize = stereoStateSize;
    static bool stateDecode(const unsigned char* bytes, std::size_t n, float* values) {
        return stereoStateDecode(bytes, n, values);
    }
};

// Compiled once, in plugin/stereo/stereo_objects.cpp; other files use that
// copy.
extern template struct ControllerOf<stereoController>;
