#include "host/module_loader.h"

#include <sys/stat.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

namespace {
bool isDirectory(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string stem(const std::string& bundle) {
    std::string b = bundle;
    while (b.size() > 1 && (b.back() == '/' || b.back() == '\\')) b.pop_back();
    std::size_t slash = b.find_last_of("/\\");
    std::string name = slash == std::string::npos ? b : b.substr(slash + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0) name.resize(name.size() - 5);
    return name;
}

std::string loaderError() {
#if defined(_WIN32)
    return "error " + std::to_string(GetLastError());
#else
    const char* e = dlerror();
    return e ? e : "unknown error";
#endif
}
}  // namespace

std::string bundleBinaryPath(const std::string& bundle) {
    if (!isDirectory(bundle)) return bundle;
#if defined(_WIN32)
    return bundle + "/Contents/" SWEEPCOMB_ARCH_FOLDER "/" + stem(bundle) + ".vst3";
#elif defined(__APPLE__)
    return bundle + "/Contents/MacOS/" + stem(bundle);
#else
    return bundle + "/Contents/" SWEEPCOMB_ARCH_FOLDER "/" + stem(bundle) + ".so";
#endif
}

std::unique_ptr<Module> Module::load(const std::string& bundle, std::string& error, bool enter) {
    std::unique_ptr<Module> m(new Module());
    m->path = bundleBinaryPath(bundle);
#if defined(_WIN32)
    // The loader wants backslashes; a failed load must not stop on an error
    // box (the tests run headless).
    for (char& ch : m->path)
        if (ch == '/') ch = '\\';
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    m->handle = LoadLibraryA(m->path.c_str());
    DWORD loadError = GetLastError();
    SetThreadErrorMode(oldMode, nullptr);
    SetLastError(loadError);
#else
    m->handle = dlopen(m->path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    if (m->handle == nullptr) {
        error = "cannot load " + m->path + ": " + loaderError();
        return nullptr;
    }
    m->getFactory = reinterpret_cast<FactoryFn>(m->symbol("GetPluginFactory"));
    if (m->getFactory == nullptr) {
        error = m->path + " does not export GetPluginFactory";
        return nullptr;
    }
#if !defined(_WIN32)
#if defined(__APPLE__)
    const char* entryName = "bundleEntry";
    const char* exitName = "bundleExit";
#else
    const char* entryName = "ModuleEntry";
    const char* exitName = "ModuleExit";
#endif
    m->entry = reinterpret_cast<EntryFn>(m->symbol(entryName));
    m->exit = reinterpret_cast<ExitFn>(m->symbol(exitName));
    if (m->entry == nullptr || m->exit == nullptr) {
        error = m->path + " does not export " + (m->entry == nullptr ? entryName : exitName);
        return nullptr;
    }
    if (enter) {
        if (!m->entry(m->handle)) {
            error = std::string(entryName) + " of " + m->path + " returned false";
            return nullptr;
        }
        m->entered = true;
    }
#else
    (void)enter;
#endif
    if (m->getFactory() == nullptr) {
        error = "GetPluginFactory of " + m->path + " returned null";
        return nullptr;
    }
    return m;
}

void* Module::symbol(const char* name) const {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

Module::~Module() {
    if (entered && exit != nullptr) exit();
    if (handle != nullptr) {
#if defined(_WIN32)
        FreeLibrary(static_cast<HMODULE>(handle));
#else
        dlclose(handle);
#endif
    }
}

}  // namespace host
