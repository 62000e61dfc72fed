// The command line of sweepcomb-render.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/automation.h"

namespace render {

struct ParamSetting {
    std::string name;    // a parameter title, or rate/amount/feedback
    double value;        // plain value in the parameter's unit
    std::string option;  // how it was given, for messages
};

struct Options {
    std::string plugin;               // bundle path; empty: the one this build made, or the installed one
    std::string input;                // empty: the built-in demo signal (or a batch); "-": standard input
    std::string output;               // empty: no audio is rendered; "-": standard output
    bool overwrite = false;           // replace outputs that exist
    std::string format;               // empty: from the output's extension (a batch: wav-float)
    std::vector<std::string> inputs;  // a batch: every input, each to outputDir
    std::string outputDir;
    int jobs = 0;                      // a batch: files at a time; 0: one per core
    std::optional<double> sampleRate;  // demo signal only; default 48000
    int channels = 1;                  // demo signal only
    std::vector<ParamSetting> params;
    std::vector<Automation> automations;
    bool listParams = false;
    bool listPresets = false;
    int block = 256;
    double spread = 0;           // degrees of LFO phase between neighbouring channels (not with stereo)
    double mix = 100;            // percent of plug-in output against the input (not with stereo)
    bool stereo = false;         // through the stereo plug-in, whose controls are in params
    std::optional<double> tail;  // seconds after the input; unset: until silent
    std::string loadState, saveState, loadPreset, savePreset;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// Parses argv[1..argc-1] by the option table (tools/option_table.h). On
// failure returns false with a message that names the option; exit code
// exitUsage or exitAutomation in code.
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error, int& code);

// Whether there is anything to do besides set-up.
bool hasWork(const Options& o);

}  // namespace render
