// Component state and preset files: loading one into the processors and
// the controller as a host does, and making the files to save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "tools/files.h"
#include "tools/options.h"

namespace render {

// Largest state file read; the plug-in's state is 12 bytes.
inline constexpr std::size_t maxStateFileSize = 4096;

// The state a --load-state or --load-preset names, checked as far as a host
// can (the preset's layout and class), or nothing when neither is given.
struct StartState {
    bool present = false;
    std::string source;  // file name, for messages
    std::vector<std::uint8_t> component;
    bool hasController = false;
    std::vector<std::uint8_t> controller;
};

bool readStartState(const Options& options, const char cid[16], StartState& out, std::string& error);

// Processor setState, then controller setComponentState with the same
// bytes, then the controller's own chunk if any: the order hosts use.
bool applyStartState(const StartState& state, host::Processor& processor, host::Controller* controller,
                     std::string& error);

// The files that --save-state and --save-preset ask for, from the
// processor's state after the settings.
std::vector<PendingFile> savedFiles(const Options& options, const char cid[16], const std::vector<std::uint8_t>& state,
                                    host::Controller& controller);

}  // namespace render
