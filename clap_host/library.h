// Loads a .clap file the way a host does: the shared object (or DLL), its
// clap_entry, the version check, init with a path, the plug-in factory; and
// deinit and unload at the end.
#pragma once

#include <memory>
#include <string>

#include "clap_abi/entry.h"
#include "clap_abi/factory.h"
#include "loader/shared_library.h"

namespace clap_host {

class Library {
public:
    // Loads path and calls init with initPath (the file itself when empty);
    // on failure returns null and says which step failed.
    static std::unique_ptr<Library> load(const std::string& path, std::string& error, const std::string& initPath = "");
    // Calls deinit; the library unloads after.
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const clap::clap_plugin_entry_t* entry() const { return entryPoint; }
    const clap::clap_plugin_factory_t* factory() const { return pluginFactory; }
    void* symbol(const char* name) const;

private:
    Library() = default;
    loader::SharedLibrary library;
    const clap::clap_plugin_entry_t* entryPoint = nullptr;
    const clap::clap_plugin_factory_t* pluginFactory = nullptr;
    bool initialised = false;
};

}  // namespace clap_host
