/*
 * Turns a state or preset file into bytes, feeds those to the processor and controller, and packs
 * a processor state into files to save. readStartState only reads and checks, leaving its result
 * in a StartState; applyStartState is the step that changes the plug-in. savedFiles returns paths
 * with their contents and writes nothing itself.
 */
#include "tools/state_cmds.h"

#include "host/preset_file.h"

namespace render {

bool readStartState(const Options& options, const char cid[16], StartState& out, std::string& error) {
    // A raw state file wins when both options are set. Its bytes are not parsed here, so bad
    // content shows up only when setState refuses it.
    if (!options.loadState.empty()) {
        StartState s;
        s.present = true;
        s.source = options.loadState;
        if (!readFileBounded(options.loadState, maxStateFileSize, s.component, error)) return false;
        out = std::move(s);
        return true;
    }
    if (!options.loadPreset.empty()) {
        std::vector<std::uint8_t> bytes;
        if (!readFileBounded(options.loadPreset, host::presetMaxFileSize, bytes, error)) return false;
        host::PresetChunks chunks;
        std::string why;
        if (!host::presetRead(bytes.data(), bytes.size(), cid, chunks, why)) {
            error = options.loadPreset + ": " + why;
            return false;
        }
        // Filled locally and moved out last, so a failed read leaves the caller's out as it was.
        StartState s;
        s.present = true;
        s.source = options.loadPreset;
        s.component = std::move(chunks.component);
        s.hasController = chunks.hasController;
        s.controller = std::move(chunks.controller);
        out = std::move(s);
        return true;
    }
    // Clears whatever out held: success with present false means there is nothing to apply.
    out = StartState{};
    return true;
}

// Stops at the first refusal and undoes nothing: if the controller refuses, the processor already
// has the new state.
bool applyStartState(const StartState& state, host::Processor& processor, host::Controller* controller,
                     std::string& error) {
    if (!state.present) return true;
    if (!processor.setState(state.component)) {
        error = state.source + ": the plug-in refused the component state (" + std::to_string(state.component.size()) +
                " bytes)";
        return false;
    }
    if (controller == nullptr) return true;
    if (!controller->setComponentState(state.component)) {
        error = state.source + ": the plug-in's controller refused the component state";
        return false;
    }
    if (state.hasController && !controller->setState(state.controller)) {
        error = state.source + ": the plug-in's controller refused its own state (" +
                std::to_string(state.controller.size()) + " bytes)";
        return false;
    }
    return true;
}

std::vector<PendingFile> savedFiles(const Options& options, const char cid[16], const std::vector<std::uint8_t>& state,
                                    host::Controller& controller) {
    std::vector<PendingFile> files;
    if (!options.saveState.empty()) files.push_back({options.saveState, state});
    if (!options.savePreset.empty()) {
        // A controller chunk only when the controller has a state of its own.
        std::vector<std::uint8_t> own;
        bool hasOwn = controller.getState(own);
        // A null pointer, not an empty vector, tells presetWrite that there is no controller
        // chunk.
        files.push_back({options.savePreset, host::presetWrite(cid, state, hasOwn ? &own : nullptr)});
    }
    return files;
}

}  // namespace render
