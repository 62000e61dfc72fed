// Loads a plug-in module the way a host does: the binary inside the bundle,
// its entry function, its factory; exit and unload at the end.
#pragma once

#include <memory>
#include <string>

#include "loader/shared_library.h"
#include "vst3/factory.h"

namespace host {

// The binary inside a bundle folder for this platform, e.g.
// X.vst3/Contents/x86_64-linux/X.so (the folder of the build's own
// architecture, SWEEPCOMB_ARCH_FOLDER). A path that is not a folder is taken as
// the binary itself.
std::string bundleBinaryPath(const std::string& bundle);

class Module {
public:
    using EntryFn = bool (*)(void*);
    using ExitFn = bool (*)();
    using FactoryFn = vst3::IPluginFactory3* (*)();

    // Loads the binary and finds its exports; with enter set, also calls the
    // entry function. On failure returns null and says which step failed.
    static std::unique_ptr<Module> load(const std::string& bundle, std::string& error, bool enter = true);

    // Calls the exit function if the entry was made by load; the library
    // unloads after.
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    vst3::IPluginFactory3* factory() const { return getFactory(); }
    void* symbol(const char* name) const;

    EntryFn entry = nullptr;  // ModuleEntry (null on Windows, where DllMain does it)
    ExitFn exit = nullptr;
    FactoryFn getFactory = nullptr;

private:
    Module() = default;
    loader::SharedLibrary library;
    std::string path;
    bool entered = false;
};

}  // namespace host
