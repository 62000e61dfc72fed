// The context a host hands to initialize: an FUnknown that answers only for
// itself. The module keeps it as a mark and never calls it.
#pragma once

#include "vst3/funknown.h"

namespace host {

extern vst3::FUnknown hostContext;

}  // namespace host
