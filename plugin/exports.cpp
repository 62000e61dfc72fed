// The functions a module exports, per platform. Nothing else is visible.
// Both modules build this file; the stereo one's build defines
// SWEEPCOMB_STEREO_MODULE and hands out the stereo factory.
#include "plugin/module_entry.h"
#if defined(SWEEPCOMB_STEREO_MODULE)
#include "plugin/stereo/stereo_factory.h"
#define SWEEPCOMB_MODULE_FACTORY stereoFactory
#else
#include "plugin/factory.h"
#define SWEEPCOMB_MODULE_FACTORY factory
#endif

#if defined(_WIN32)
#include <windows.h>
#define SWEEPCOMB_EXPORT extern "C"
#else
#define SWEEPCOMB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Works before any entry and after the last exit; counts no reference.
SWEEPCOMB_EXPORT vst3::IPluginFactory3* GetPluginFactory() { return &SWEEPCOMB_MODULE_FACTORY; }

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH: return moduleEntryWindows() ? TRUE : FALSE;
        case DLL_PROCESS_DETACH: moduleExitWindows(); return TRUE;
        default: return TRUE;
    }
}
#elif defined(__APPLE__)
SWEEPCOMB_EXPORT bool bundleEntry(void*) { return moduleEntryPosix(); }
SWEEPCOMB_EXPORT bool bundleExit() { return vstExit(); }
#else
SWEEPCOMB_EXPORT bool ModuleEntry(void*) { return moduleEntryPosix(); }
SWEEPCOMB_EXPORT bool ModuleExit() { return vstExit(); }
#endif
