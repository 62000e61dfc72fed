// sweepcomb-render: an offline VST 3 host for the sweepcomb module.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/module_loader.h"
#include "host/plugin_instance.h"
#include "tools/batch.h"
#include "tools/cli_text.h"
#include "tools/exit_codes.h"
#include "tools/locations.h"
#include "tools/messages.h"
#include "tools/options.h"
#include "tools/presets.h"
#include "tools/render_one.h"
#include "tools/signals.h"

#ifndef SWEEPCOMB_VERSION
#define SWEEPCOMB_VERSION "unknown"
#endif

using namespace render;

namespace {

// The bundle --plugin names, else the first of the default places that holds one.
bool chooseBundle(const Options& o, std::string& bundle, std::string& error) {
    // A path given by the user is taken without looking; if it is wrong, loading the module
    // reports it.
    if (!o.plugin.empty()) {
        bundle = o.plugin;
        return true;
    }
    const std::vector<std::string> candidates = bundleCandidates(o.stereo);
    for (const std::string& c : candidates) {
        std::error_code ec;
        // The overload with an error code does not throw, so a place that cannot be examined is
        // passed over like a missing one.
        if (!std::filesystem::exists(c, ec)) continue;
        bundle = c;
        return true;
    }
    std::string where;
    for (const std::string& c : candidates) where += (where.empty() ? "" : ", ") + c;
    error = "no plug-in bundle found (looked for " + where + "); install it (cmake --install) or give --plugin PATH";
    return false;
}

// Loads the plug-in once, then either renders one file or plans and runs a batch with it. Each
// stage needs the one before: the class ID found in the factory leads to the vendor and name, and
// these to the preset folders. Any failure before rendering ends in fail(), which prints the
// message and returns the exit code.
int run(const Options& o) {
    std::string error;
    // The plug-in, loaded as a host loads it.
    Plugin p;
    std::string bundle;
    if (!chooseBundle(o, bundle, error)) return fail(exitPlugin, error);
    p.module = host::Module::load(bundle, error);
    if (!p.module) return fail(exitPlugin, error);
    if (!host::findAudioEffectClass(p.module->factory(), p.cid, p.className, error)) return fail(exitPlugin, error);
    std::string vendor, name;
    presetOwner(p.module->factory(), p.cid, vendor, name);
    p.presetFolders = presetFolders(vendor, name, o.stereo);
    if (o.outputDir.empty()) return renderOne(o, p, true);

    std::vector<BatchFile> files;
    int code = exitOk;
    // planBatch picks the exit code as well as the message, through its last two arguments.
    if (!planBatch(o, files, error, code)) return fail(code, error);
    // Each file exactly as a single render of its own, in a process of its own.
    auto renderFile = [&](std::size_t index) {
        // Works on a copy, so one file's paths never reach the next. With the batch fields
        // cleared, the options read like those of a single render.
        Options single = o;
        single.input = files[index].input;
        single.output = files[index].output;
        single.inputs.clear();
        single.outputDir.clear();
        return renderOne(single, p, false);
    };
    return runBatch(o, files, renderFile);
}

}  // namespace

// Help and version answer before the plug-in is looked for, so they work with none installed.
int main(int argc, char** argv) {
    Options o;
    std::string error;
    int code = exitOk;
    if (!parseOptions(argc, argv, o, error, code)) return fail(code, error);
    if (o.help) {
        std::fputs(helpText().c_str(), stdout);
        return exitOk;
    }
    if (o.version) {
        std::printf("sweepcomb-render %s\n", SWEEPCOMB_VERSION);
        return exitOk;
    }
    catchStopSignals();
    return run(o);
}
