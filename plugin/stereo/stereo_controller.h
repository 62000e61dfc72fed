// The stereo edit controller object: the mono controller's faces and fields
// with the seven plain values of the stereo plug-in (plugin/controller_of.h).
//
// Names: stereoController is the stereo edit controller object.
#pragma once

#include <cstdint>

#include "data/products.h"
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

// It edits the stereo flanger's seven parameters and reads its state.
template <>
struct ControllerKind<stereoController> : StereoFlanger {};

// Compiled once, in plugin/stereo/stereo_objects.cpp; other files use that
// copy.
extern template struct ControllerOf<stereoController>;
