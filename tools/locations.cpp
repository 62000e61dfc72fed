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

namespace render {

namespace {

std::string realPath(const char* path) {
    char* real = realpath(path, nullptr);
    if (real == nullptr) return "";
    std::string out = real;
    std::free(real);
    return out;
}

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
    for (char& c : s)
        if (std::string("\\*?/:<>|\"").find(c) != std::string::npos) c = '_';
    return s;
}

}  // namespace

bool runsFromItsBuild() {
    const std::string self = realPath("/proc/self/exe");
    return !self.empty() && self == realPath(SWEEPCOMB_BUILD_RENDERER);
}

std::vector<std::string> bundleCandidates() {
    if (runsFromItsBuild()) return {SWEEPCOMB_DEFAULT_BUNDLE};
    const std::string name = baseName(SWEEPCOMB_DEFAULT_BUNDLE);
    std::vector<std::string> out;
    if (!home().empty()) out.push_back(home() + "/.vst3/" + name);
    out.push_back("/usr/local/lib/vst3/" + name);
    out.push_back("/usr/lib/vst3/" + name);
    return out;
}

std::vector<std::string> presetFolders(const std::string& vendor, const std::string& plugin) {
    std::string tail = "/";
    tail += folderName(vendor);
    tail += '/';
    tail += folderName(plugin);
    std::vector<std::string> out;
    if (!home().empty()) out.push_back(home() + "/.vst3/presets" + tail);
    out.push_back("/usr/share/vst3/presets" + tail);
    out.push_back("/usr/local/share/vst3/presets" + tail);
    if (runsFromItsBuild() && *SWEEPCOMB_BUILD_PRESETS != '\0') out.push_back(SWEEPCOMB_BUILD_PRESETS);
    return out;
}

}  // namespace render
