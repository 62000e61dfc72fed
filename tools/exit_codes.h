// Exit codes of sweepcomb-render: one per kind of failure, so that scripts
// can tell them apart. Documented in the usage text and the README.
#pragma once

namespace render {

enum ExitCode : int {
    exitOk = 0,
    exitUsage = 2,           // unknown option, bad or missing value, nothing to do
    exitUnknownParam = 3,    // --param/--automate names no parameter of the plug-in
    exitAutomation = 4,      // malformed --automate text
    exitInput = 5,           // input file unreadable or unsupported
    exitOutput = 6,          // output (audio, state, preset) cannot be written
    exitPlugin = 7,          // the bundle does not load or has no audio effect class
    exitState = 8,           // a state or preset file refused (by us or the plug-in)
    exitProcessing = 9,      // the plug-in refused set-up or activation
    exitInterrupted = 130,   // SIGINT or SIGTERM: stopped, nothing written
};

}  // namespace render
