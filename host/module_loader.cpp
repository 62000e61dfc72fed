/*
 * Turns a bundle path into a loaded module: the path is resolved to a binary, the library opened,
 * the exports looked up, the entry function called if asked for, and the factory probed once. A
 * failing step returns null, which destroys the half-built Module; its entered flag then decides
 * whether the exit function runs.
 */
#include "host/module_loader.h"

#include <sys/stat.h>

namespace host {

namespace {
bool isDirectory(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Trailing separators go first, so "plugins/X.vst3/" still yields X: the slash is dropped, the
// folders are cut, then the suffix. A name of just ".vst3" stays whole, since the size must exceed
// 5.
std::string stem(const std::string& bundle) {
    std::string b = bundle;
    while (b.size() > 1 && (b.back() == '/' || b.back() == '\\')) b.pop_back();
    std::size_t slash = b.find_last_of("/\\");
    std::string name = slash == std::string::npos ? b : b.substr(slash + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0) name.resize(name.size() - 5);
    return name;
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
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<Module> m(new Module());
    m->path = bundleBinaryPath(bundle);
    if (!m->library.open(m->path, error)) return nullptr;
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
        if (!m->entry(m->library.native())) {
            error = std::string(entryName) + " of " + m->path + " returned false";
            return nullptr;
        }
        // Set only after the entry function returned true, so a module that refused entry is
        // destroyed without its exit function being called.
        m->entered = true;
    }
#else
    (void)enter;
#endif
    // The factory is asked for after entry; if it is null, destroying m still calls the exit
    // function for an entry already made.
    if (m->getFactory() == nullptr) {
        error = "GetPluginFactory of " + m->path + " returned null";
        return nullptr;
    }
    return m;
}

void* Module::symbol(const char* name) const { return library.symbol(name); }

Module::~Module() {
    if (entered && exit != nullptr) exit();
}

}  // namespace host
