// The one static plug-in factory.
// Prefix factory: the factory object and its operations (factory.cpp).
#pragma once

#include "vst3/factory.h"

extern vst3::IPluginFactory3 factory;
