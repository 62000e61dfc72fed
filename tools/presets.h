// Presets by name: the .vstpreset files in the plug-in's preset folders
// (tools/locations.h), as a host lists them, by file name.
#pragma once

#include <string>
#include <vector>

#include "vst3/factory.h"

namespace render {

struct PresetEntry {
    std::string name;  // the file name without .vstpreset
    std::string path;
};

// The vendor and plug-in name hosts file the class's presets under: the
// class's own vendor, or the factory's when the class names none.
void presetOwner(vst3::IPluginFactory3* factory, const char cid[16], std::string& vendor, std::string& plugin);

// Every preset in the folders, each name once: the first folder that has it
// wins, as in a host. Sorted by name within a folder.
std::vector<PresetEntry> findPresets(const std::vector<std::string>& folders);

// What --load-preset names: the file itself when it is one (or the text
// has a '/'), else a preset's name, with or without .vstpreset, from the
// folders. Fails with a message that names the folders.
bool resolvePreset(const std::string& given, const std::vector<std::string>& folders, std::string& path,
                   std::string& error);

}  // namespace render
