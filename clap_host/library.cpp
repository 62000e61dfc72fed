/*
 * Opens a plug-in file, checks its entry record before calling through it, then runs init and
 * fetches the factory. Each failing step sets error and returns null, and the half-built Library
 * cleans up in its destructor. The initialised flag tells that destructor whether a deinit is
 * owed.
 */
#include "clap_host/library.h"

#include <cstring>

using namespace clap;

namespace clap_host {

std::unique_ptr<Library> Library::load(const std::string& path, std::string& error, const std::string& initPath) {
    std::unique_ptr<Library> lib(new Library());
    if (!lib->library.open(path, error)) return nullptr;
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
    // Set before the factory is requested, so a missing factory still leads to deinit.
    lib->initialised = true;
    lib->pluginFactory = static_cast<const clap_plugin_factory_t*>(e->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (lib->pluginFactory == nullptr) {
        error = path + " has no plug-in factory";
        return nullptr;
    }
    return lib;
}

void* Library::symbol(const char* name) const { return library.symbol(name); }

Library::~Library() {
    // Runs before the library member is destroyed, while the plug-in's code is still loaded.
    if (initialised) entryPoint->deinit();
}

}  // namespace clap_host
