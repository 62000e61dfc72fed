// The stereo module's one static plug-in factory.
#pragma once

#include "vst3/factory.h"

extern vst3::IPluginFactory3 stereoFactory;
