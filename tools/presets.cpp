/*
 * Lists .vstpreset files and turns the text a user gives for a preset into a path. findPresets
 * walks the folders in the order given and keeps one entry per name; resolvePreset takes the text
 * as a path if it can and otherwise looks its name up in that list. presetOwner stands apart: it
 * asks a plug-in factory which vendor and class name belong to a class id.
 */
#include "tools/presets.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

namespace render {

namespace {

constexpr const char* suffix = ".vstpreset";

// The factory's character arrays have a fixed size, so the length is bounded by max and a full
// array without a closing zero is not read past its end.
std::string text(const char* s, std::size_t max) { return std::string(s, strnlen(s, max)); }

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void presetOwner(vst3::IPluginFactory3* factory, const char cid[16], std::string& vendor, std::string& plugin) {
    vst3::PFactoryInfo info{};
    vendor =
        factory->vtbl->getFactoryInfo(factory, &info) == vst3::kResultOk ? text(info.vendor, sizeof info.vendor) : "";
    const vst3::int32 n = factory->vtbl->countClasses(factory);
    for (vst3::int32 i = 0; i < n && i < 4096; ++i) {
        vst3::PClassInfo2 c{};
        if (factory->vtbl->getClassInfo2(factory, i, &c) != vst3::kResultOk || std::memcmp(c.cid, cid, 16) != 0)
            continue;
        plugin = text(c.name, sizeof c.name);
        if (c.vendor[0] != '\0') vendor = text(c.vendor, sizeof c.vendor);
        return;
    }
}

std::vector<PresetEntry> findPresets(const std::vector<std::string>& folders) {
    std::vector<PresetEntry> out;
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        std::vector<PresetEntry> here;
        std::error_code ec;
        // A folder that is missing or cannot be read sets ec instead of throwing, which ends the
        // loop for this folder alone.
        for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
             it.increment(ec)) {
            const std::string file = it->path().filename().string();
            if (!endsWith(file, suffix) || !it->is_regular_file(ec)) continue;
            const std::string name = file.substr(0, file.size() - std::strlen(suffix));
            // seen spans all folders, so a name already met in an earlier folder is dropped here.
            if (seen.insert(name).second) here.push_back({name, it->path().string()});
        }
        // Sorting each folder's entries before they join out keeps earlier folders ahead of later
        // ones.
        std::sort(here.begin(), here.end(), [](const PresetEntry& a, const PresetEntry& b) { return a.name < b.name; });
        out.insert(out.end(), here.begin(), here.end());
    }
    return out;
}

bool resolvePreset(const std::string& given, const std::vector<std::string>& folders, std::string& path,
                   std::string& error) {
    std::error_code ec;
    if (given.find('/') != std::string::npos || std::filesystem::exists(given, ec)) {
        path = given;
        return true;
    }
    // "Warm" and "Warm.vstpreset" both become "Warm", the form findPresets stores.
    const std::string name = endsWith(given, suffix) ? given.substr(0, given.size() - std::strlen(suffix)) : given;
    for (const PresetEntry& p : findPresets(folders))
        if (p.name == name) {
            path = p.path;
            return true;
        }
    std::string where;
    for (const std::string& f : folders) where += (where.empty() ? "" : ", ") + f;
    error = "no preset \"" + name + "\": not a file, and not in the preset folders (" + where +
            "); --list-presets lists what is there";
    return false;
}

}  // namespace render
