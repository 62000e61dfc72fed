// One run of the renderer on one input: everything that can be refused is
// refused before any work, then the render, then what it has to say.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/module_loader.h"
#include "tools/options.h"

namespace render {

// The module and its audio effect class, loaded once per run.
struct Plugin {
    std::unique_ptr<host::Module> module;
    char cid[16] = {};
    std::string className;
    std::vector<std::string> presetFolders;  // where --load-preset looks for a name
};

// Renders (or only does the state and parameter work) as the options say;
// returns the exit code. progressBar: whether a terminal may show one.
int renderOne(Options options, const Plugin& plugin, bool progressBar);

// The outputs a run would write (-o unless standard output, --save-state,
// --save-preset), checked before any work: each may be replaced (it is not
// there, or --overwrite was given and it is not read-only). Fails with
// exitExists or exitOutput and a message that names every one refused.
bool checkReplace(const std::vector<std::string>& paths, bool overwrite, std::string& error, int& code);

}  // namespace render
