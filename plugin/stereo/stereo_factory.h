// The stereo module's one static plug-in factory.
//
// Names: stereoFactory is the stereo module's factory object.
#pragma once

#include "vst3/factory.h"

extern vst3::IPluginFactory3 stereoFactory;
