// The one static plug-in factory.
#pragma once

#include "vst3/factory.h"

extern vst3::IPluginFactory3 factory;
