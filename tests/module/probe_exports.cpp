// Read-only views of the module-wide state, exported by the test copy of
// the module only.
#include "plugin/module_entry.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT std::int32_t probeRefs() { return moduleRefs(); }
PROBE_EXPORT const char* probeBindir() { return moduleBindir(); }
PROBE_EXPORT const char* probeDatadir() { return moduleDatadir(); }
