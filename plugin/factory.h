// The one static plug-in factory.
// Names: factory is the mono module's factory object (factory.cpp).
#pragma once

#include "vst3/factory.h"

extern vst3::IPluginFactory3 factory;
