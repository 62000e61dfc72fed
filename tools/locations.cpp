/*
 * Builds the lists of places where the plug-in bundle and its presets may be. Both lists depend on
 * whether the running executable is the one at the build's own path, which is found by comparing
 * resolved paths. The functions only compose paths; the caller finds out which of them exist.
 */
#include "tools/locations.h"

#include <cstdlib>

// Set by tools/CMakeLists.txt: the build's renderer, bundle and presets.
#ifndef SWEEPCOMB_BUILD_RENDERER
#define SWEEPCOMB_BUILD_RENDERER ""
#endif
#ifndef SWEEPCOMB_DEFAULT_BUNDLE
#define SWEEPCOMB_DEFAULT_BUNDLE "sweepcomb.vst3"
#endif
#ifndef SWEEPCOMB_BUILD_PRESETS
#define SWEEPCOMB_BUILD_PRESETS ""
#endif
#ifndef SWEEPCOMB_DEFAULT_STEREO_BUNDLE
#define SWEEPCOMB_DEFAULT_STEREO_BUNDLE "sweepcomb-stereo.vst3"
#endif
#ifndef SWEEPCOMB_BUILD_STEREO_PRESETS
#define SWEEPCOMB_BUILD_STEREO_PRESETS ""
#endif

namespace render {

namespace {

// Resolves symbolic links, and gives an empty string when the path cannot be resolved. The buffer
// comes from realpath's malloc and is freed here.
std::string realPath(const char* path) {
    char* real = realpath(path, nullptr);
    if (real == nullptr) return "";
    std::string out = real;
    std::free(real);
    return out;
}

// Empty when HOME is unset, and callers then leave out the user's folder instead of building a
// path at the root.
std::string home() {
    const char* h = std::getenv("HOME");
    return h != nullptr ? h : "";
}

std::string baseName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder name made of a vendor's or plug-in's name: the characters a file
// name cannot hold on some system become '_', as hosts make them.
std::string folderName(std::string s) {
    // The slash matters most: left in, a vendor called "A/B" would become two nested folders
    // instead of "A_B".
    for (char& c : s)
        if (std::string("\\*?/:<>|\"").find(c) != std::string::npos) c = '_';
    return s;
}

}  // namespace

bool runsFromItsBuild() {
    const std::string self = realPath("/proc/self/exe");
    // The test for empty keeps two failed lookups from passing as a match. A link to the build's
    // renderer still counts as the build.
    return !self.empty() && self == realPath(SWEEPCOMB_BUILD_RENDERER);
}

std::vector<std::string> bundleCandidates(bool stereo) {
    const char* bundle = stereo ? SWEEPCOMB_DEFAULT_STEREO_BUNDLE : SWEEPCOMB_DEFAULT_BUNDLE;
    // The build's bundle is the sole candidate here, so an installed one never stands in for it.
    if (runsFromItsBuild()) return {bundle};
    const std::string name = baseName(bundle);
    std::vector<std::string> out;
    if (!home().empty()) out.push_back(home() + "/.vst3/" + name);
    out.push_back("/usr/local/lib/vst3/" + name);
    out.push_back("/usr/lib/vst3/" + name);
    return out;
}

std::vector<std::string> presetFolders(const std::string& vendor, const std::string& plugin, bool stereo) {
    // Becomes "/vendor/plugin", appended to each root below.
    std::string tail = "/";
    tail += folderName(vendor);
    tail += '/';
    tail += folderName(plugin);
    std::vector<std::string> out;
    if (!home().empty()) out.push_back(home() + "/.vst3/presets" + tail);
    out.push_back("/usr/share/vst3/presets" + tail);
    out.push_back("/usr/local/share/vst3/presets" + tail);
    const char* built = stereo ? SWEEPCOMB_BUILD_STEREO_PRESETS : SWEEPCOMB_BUILD_PRESETS;
    if (runsFromItsBuild() && *built != '\0') out.push_back(built);
    return out;
}

}  // namespace render
