// Exit codes of sweepcomb-render: one per kind of failure, so that scripts
// can tell them apart. The table below feeds --help, the man page and a
// batch's list of failures; docs/render.md holds the same table, and a test
// checks that the two agree.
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
    exitExists = 11,        // an output exists and --overwrite was not given
    exitDamaged = 12,       // the input ended before its header said: rendered as far as it went
    exitInterrupted = 130,  // a signal stopped the run; nothing written
};

struct ExitCodeInfo {
    int code;
    const char* meaning;  // a few words, as --help and a batch's failures show it
};

inline constexpr ExitCodeInfo exitCodeTable[] = {
    {exitOk, "done"},
    {exitUsage, "usage"},
    {exitUnknownParam, "unknown parameter"},
    {exitAutomation, "malformed automation"},
    {exitInput, "input unreadable"},
    {exitOutput, "output unwritable"},
    {exitPlugin, "plug-in does not load"},
    {exitState, "state or preset refused"},
    {exitProcessing, "plug-in set-up failed"},
    {exitBatch, "some files of a batch failed"},
    {exitExists, "output exists"},
    {exitDamaged, "input damaged or truncated"},
    {exitInterrupted, "interrupted"},
};

// What a code means, for a batch's list of failures.
inline const char* exitCodeMeaning(int code) {
    for (const ExitCodeInfo& e : exitCodeTable)
        if (e.code == code) return e.meaning;
    return "failed";
}

}  // namespace render
