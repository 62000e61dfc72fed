// The renderer's command line as data: every option once, with its value,
// its help and what the shell may complete after it. The parser, --help,
// the man page and the bash completion are all made from this table, so
// they cannot disagree. A new option is a row here and a case in the parser.
#pragma once

#include <span>
#include <string>

namespace render {

enum class Opt {
    output,
    format,
    overwrite,
    noOverwrite,
    outputDir,
    jobs,
    plugin,
    sampleRate,
    channels,
    rate,
    amount,
    feedback,
    param,
    automate,
    listParams,
    listPresets,
    block,
    spread,
    mix,
    stereo,
    outputGain,
    bypassAt,
    tail,
    loadState,
    saveState,
    loadPreset,
    savePreset,
    quiet,
    help,
    version,
};

// What the shell offers after the option.
enum class Completion {
    none,    // a flag, or a number or text to type
    file,    // any file
    folder,  // a folder
    bundle,  // a plug-in bundle (a folder)
    format,  // a --format name
    preset,  // a preset name or a .vstpreset file
    output,  // an audio file name, or -
};

struct OptionInfo {
    Opt id;
    char shortName;     // 0: none
    const char* name;   // the long name, without the dashes
    const char* value;  // the value's name in the help ("FILE"); null for a flag
    Completion completion;
    // One paragraph. {extensions} and {formats} stand for the lists of the
    // output formats (tools/formats.h), filled in by whoever prints it.
    const char* help;
};

std::span<const OptionInfo> optionTable();

// By long name (without "--") or short letter; null when none matches.
const OptionInfo* findOption(const std::string& longName);
const OptionInfo* findShortOption(char letter);

// The usage lines, without the program's name ("[OPTIONS] [INPUT] -o OUTPUT").
std::span<const char* const> usageForms();

// What the program does, one paragraph each.
std::span<const char* const> descriptionParagraphs();

// The option's help with the format lists filled in.
std::string optionHelp(const OptionInfo& o);

}  // namespace render
