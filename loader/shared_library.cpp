/*
 * Wraps the platform's dynamic loader, LoadLibraryA or dlopen: opening stores one handle, lookups
 * go through it and the destructor releases it, so pointers from symbol() must not outlive the
 * object.
 */
#include "loader/shared_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace loader {

bool SharedLibrary::open(const std::string& path, std::string& error) {
#if defined(_WIN32)
    // The loader wants backslashes, and a failed load must not stop on an
    // error box.
    std::string native = path;
    for (char& ch : native)
        if (ch == '/') ch = '\\';
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    handle = LoadLibraryA(native.c_str());
    // Read before the old mode is restored, as that call may overwrite the thread's last error.
    const DWORD loadError = GetLastError();
    SetThreadErrorMode(oldMode, nullptr);
    if (handle == nullptr) error = "cannot load " + path + ": error " + std::to_string(loadError);
#else
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror clears its message on return, so one call's result is kept and tested.
        const char* e = dlerror();
        error = "cannot load " + path + ": " + (e ? e : "unknown error");
    }
#endif
    return handle != nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
    // Without this, dlsym could take null as RTLD_DEFAULT and search the whole process.
    if (handle == nullptr) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

SharedLibrary::~SharedLibrary() {
    if (handle == nullptr) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

}  // namespace loader
