// Many files at once: each input rendered to a file of the same name in
// one folder, several at a time, each in a process of its own that does
// exactly what a single render does.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tools/options.h"

namespace render {

struct BatchFile {
    std::string input, output;
};

// DIR/<input's name without its extension><the output format's extension>;
// for --format input the input's own extension. Refuses, before any work, a
// folder that cannot be written or made (exitOutput), two inputs that would
// share an output (exitUsage), an output that is one of the inputs
// (exitOutput), and outputs that exist, all named (exitExists; with
// --overwrite, read-only ones: exitOutput). Then makes DIR if it is not
// there yet (and says so).
bool planBatch(const Options& options, std::vector<BatchFile>& files, std::string& error, int& code);

// Runs renderFile(i) for every file in child processes, options.jobs at a
// time (0: one per core), each returning its exit code; one failure does
// not stop the others. Each render's messages are shown when it ends, under
// "[finished/total]". Stops them all when renderStop is set. Returns
// exitOk, exitBatch after listing the failures, or exitInterrupted.
int runBatch(const Options& options, const std::vector<BatchFile>& files,
             const std::function<int(std::size_t)>& renderFile);

}  // namespace render
