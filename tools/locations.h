// Where the renderer finds the plug-in and its presets. Run from the build
// that made it, it takes that build's bundle and factory presets; installed
// (cmake --install copies it to ~/.local/bin, or anywhere else), it takes
// the installed ones from the standard VST 3 folders.
#pragma once

#include <string>
#include <vector>

namespace render {

// Whether this program is the renderer of the build it was compiled in.
bool runsFromItsBuild();

// The bundles to try, in order, when --plugin is not given: the mono
// module's, or the stereo one's.
std::vector<std::string> bundleCandidates(bool stereo);

// The preset folders of a plug-in, by its vendor and class name, in the
// order a host scans them: the user's, then the shared ones; last, when
// the renderer runs from its build, the factory presets that build made
// for the mono or the stereo module.
std::vector<std::string> presetFolders(const std::string& vendor, const std::string& plugin, bool stereo);

}  // namespace render
