// A shared object (or DLL) opened the way a host opens a plug-in, behind
// one small interface for the VST 3 and CLAP hosts alike: open, look up a
// symbol, close when it goes.
#pragma once

#include <string>

namespace loader {

class SharedLibrary {
public:
    SharedLibrary() = default;
    // Closes the library if it is open.
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens path with every undefined symbol resolved now, as the strictest
    // hosts do, and no error box on Windows (the tests run headless). On
    // failure returns false and sets error to "cannot load PATH: REASON".
    bool open(const std::string& path, std::string& error);
    // The exported symbol, or null.
    void* symbol(const char* name) const;
    // The loader's own handle (a VST 3 module's entry function takes it).
    void* native() const { return handle; }

private:
    void* handle = nullptr;
};

}  // namespace loader
