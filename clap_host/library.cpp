#include "clap_host/library.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using namespace clap;

namespace clap_host {

namespace {
std::string loaderError() {
#if defined(_WIN32)
    return "error " + std::to_string(GetLastError());
#else
    const char* e = dlerror();
    return e ? e : "unknown error";
#endif
}
}  // namespace

std::unique_ptr<Library> Library::load(const std::string& path, std::string& error, const std::string& initPath) {
    std::unique_ptr<Library> lib(new Library());
#if defined(_WIN32)
    std::string native = path;
    for (char& ch : native)
        if (ch == '/') ch = '\\';
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    lib->handle = LoadLibraryA(native.c_str());
    DWORD loadError = GetLastError();
    SetThreadErrorMode(oldMode, nullptr);
    SetLastError(loadError);
#else
    // Every undefined symbol must resolve now, as with the strictest hosts.
    lib->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    if (lib->handle == nullptr) {
        error = "cannot load " + path + ": " + loaderError();
        return nullptr;
    }
    lib->entryPoint = static_cast<const clap_plugin_entry_t*>(lib->symbol("clap_entry"));
    const clap_plugin_entry_t* e = lib->entryPoint;
    if (e == nullptr) {
        error = path + " does not export clap_entry";
        return nullptr;
    }
    if (!clap_version_is_compatible(e->clap_version) || e->init == nullptr || e->deinit == nullptr ||
        e->get_factory == nullptr) {
        error = path + ": clap_entry has an incompatible version or an empty slot";
        return nullptr;
    }
    if (!e->init((initPath.empty() ? path : initPath).c_str())) {
        error = "init of " + path + " returned false";
        return nullptr;
    }
    lib->initialised = true;
    lib->pluginFactory = static_cast<const clap_plugin_factory_t*>(e->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (lib->pluginFactory == nullptr) {
        error = path + " has no plug-in factory";
        return nullptr;
    }
    return lib;
}

void* Library::symbol(const char* name) const {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

Library::~Library() {
    if (initialised) entryPoint->deinit();
    if (handle != nullptr) {
#if defined(_WIN32)
        FreeLibrary(static_cast<HMODULE>(handle));
#else
        dlclose(handle);
#endif
    }
}

}  // namespace clap_host
