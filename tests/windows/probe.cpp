// Read-only views of the module-wide state, exported by a test copy of the
// Windows module only (probe.def), so that a test can watch what DllMain does
// when the real loader calls it.
#include "plugin/module_entry.h"

extern "C" std::int32_t probeRefs() { return moduleRefs(); }
extern "C" const char* probeBindir() { return moduleBindir(); }
extern "C" const char* probeDatadir() { return moduleDatadir(); }
