// Exit codes of sweepcomb-render: one per kind of failure, so that scripts
// can tell them apart. Documented in the usage text and the README.
#pragma once

namespace render {

enum ExitCode : int {
    exitOk = 0,
    exitUsage = 2,          // unknown option, bad or missing value, nothing to do
    exitUnknownParam = 3,   // --param/--automate names no parameter of the plug-in
    exitAutomation = 4,     // malformed --automate text
    exitInput = 5,          // input file unreadable or unsupported
    exitOutput = 6,         // output (audio, state, preset) cannot be written
    exitPlugin = 7,         // the bundle does not load or has no audio effect class
    exitState = 8,          // a state or preset file refused (by us or the plug-in)
    exitProcessing = 9,     // the plug-in refused set-up or activation
    exitBatch = 10,         // some files of a batch failed (each one listed)
    exitInterrupted = 130,  // SIGINT, SIGTERM, SIGHUP or SIGPIPE: stopped, nothing written
};

// What a code means, for a batch's list of failures.
inline const char* exitCodeMeaning(int code) {
    switch (code) {
        case exitUsage: return "usage";
        case exitUnknownParam: return "unknown parameter";
        case exitAutomation: return "malformed automation";
        case exitInput: return "input unreadable";
        case exitOutput: return "output unwritable";
        case exitPlugin: return "plug-in does not load";
        case exitState: return "state or preset refused";
        case exitProcessing: return "plug-in set-up failed";
        case exitInterrupted: return "interrupted";
        default: return "failed";
    }
}

}  // namespace render
