/*
 * Keeps the options, usage forms and introduction as constant arrays and hands out read-only views
 * of them. The parser looks a word up with findOption or findShortOption and works from the
 * returned row: its id picks the case, and its value field tells whether a value must follow. The
 * arrays have static storage, so spans and row pointers stay valid for the whole run. Help texts
 * keep their placeholders in the table; optionHelp fills them in on a copy.
 */
#include "tools/option_table.h"

#include "tools/formats.h"

namespace render {

namespace {

using C = Completion;

// A null value field makes the row a flag, and parseOptions refuses a value for it; otherwise a
// value is required. The lookups return the first match, so long names and short letters must be
// unique. Limits in the help are plain text: the ones for --jobs, --block and --channels are
// enforced by numbers in parseOptions, those for --rate, --amount and --feedback through the
// plug-in's controller in resolveSettings, so a changed limit has to be changed here too.
const OptionInfo options[] = {
    {Opt::output, 'o', "output", "FILE", C::output,
     "audio file to write, or - for standard output (the format then comes from --format). A file is written "
     "to a hidden part file beside it and renamed at the end, so a failed run leaves nothing; never over the "
     "input, and never over an existing file without --overwrite. Its extension sets the format: {extensions}"},
    {Opt::format, 0, "format", "F", C::format,
     "the output's format, whatever its extension: {formats}, or input (the input file's own format); "
     "integer formats clip beyond full scale and say how many samples they clipped"},
    {Opt::overwrite, 'y', "overwrite", nullptr, C::none,
     "replace output files that exist (read-only ones are still refused); the new file takes the old one's "
     "place in one step and keeps its permissions"},
    {Opt::noOverwrite, 'n', "no-overwrite", nullptr, C::none,
     "refuse to replace an existing output file, before any work (the default)"},
    {Opt::outputDir, 0, "output-dir", "DIR", C::folder,
     "render each INPUT to DIR/NAME.EXT: NAME the input's name without its extension, EXT the format's (.wav "
     "unless --format says otherwise); DIR is made when its parent exists"},
    {Opt::jobs, 'j', "jobs", "N", C::none,
     "with --output-dir: files at a time, 1 to 1024 (default: one per processor core)"},
    {Opt::plugin, 0, "plugin", "PATH", C::bundle,
     "the VST 3 bundle to load (default: the one this build made; an installed renderer takes "
     "~/.vst3/sweepcomb.vst3, then /usr/local/lib/vst3/ and /usr/lib/vst3/; with --stereo, sweepcomb-stereo.vst3 "
     "in the same places)"},
    {Opt::sampleRate, 0, "sample-rate", "HZ", C::none,
     "sample rate of the demo signal, a whole number from 1000 to 768000 (default 48000)"},
    {Opt::channels, 0, "channels", "N", C::none, "channels of the demo signal, 1 to 64 (default 1)"},
    {Opt::rate, 0, "rate", "HZ", C::none, "Rate, 0.01 to 20"},
    {Opt::amount, 0, "amount", "PCT", C::none, "Amount, 0 to 100"},
    {Opt::feedback, 0, "feedback", "PCT", C::none, "Feedback, -99.9 to 99.9"},
    {Opt::param, 0, "param", "TITLE=VALUE", C::none, "any parameter by its title, in its plain unit"},
    {Opt::automate, 0, "automate", "NAME=T:V,T:V,...", C::none,
     "automate a parameter: seconds:value points, linear between them, one change per block"},
    {Opt::listParams, 0, "list-params", nullptr, C::none, "print the plug-in's parameters and current values"},
    {Opt::listPresets, 0, "list-presets", nullptr, C::none,
     "print the presets that --load-preset finds by name: the name, a tab, the file"},
    {Opt::block, 0, "block", "N", C::none, "samples per block, 1 to 65536 (default 256)"},
    {Opt::spread, 0, "spread", "DEGREES", C::none,
     "LFO phase offset from one channel to the next, 0 to 360; with --stereo, the plug-in's Spread, 0 to 180 "
     "(default 90)"},
    {Opt::mix, 0, "mix", "PCT", C::none,
     "share of the plug-in's output against the input, mixed in the host (default 100); with --stereo, the "
     "plug-in's Mix, 0 to 100 % wet (default 50)"},
    {Opt::stereo, 0, "stereo", nullptr, C::none,
     "render through the stereo plug-in (sweepcomb-stereo.vst3): a stereo input, or a mono one fed to both of "
     "its channels, to a stereo output. Without it each channel of the input has a mono plug-in of its own"},
    {Opt::outputGain, 0, "output-gain", "DB", C::none,
     "with --stereo: the plug-in's Output level after the flanger, -24 to +12 (default 0)"},
    {Opt::bypassAt, 0, "bypass-at", "SECONDS,...", C::none,
     "with --stereo: switch the plug-in's Bypass at these times, on at the first, off at the next and so on, "
     "each a 10 ms crossfade while the flanger runs on under it"},
    {Opt::tail, 0, "tail", "SECONDS", C::none,
     "render exactly this long after the input ends (default: until the output is below -120 dBFS, at most "
     "60 s)"},
    {Opt::loadState, 0, "load-state", "FILE", C::file, "start from a 12-byte component state"},
    {Opt::saveState, 0, "save-state", "FILE", C::file, "write the component state after the settings"},
    {Opt::loadPreset, 0, "load-preset", "PRESET", C::preset,
     "start from a .vstpreset file, or a preset's name (with or without .vstpreset) from the preset folders "
     "(see --list-presets)"},
    {Opt::savePreset, 0, "save-preset", "FILE", C::file, "write the settings as a .vstpreset file"},
    {Opt::quiet, 'q', "quiet", nullptr, C::none,
     "no progress bar and no summary; warnings (clipping, a peak over full scale, damaged input) still show"},
    {Opt::help, 'h', "help", nullptr, C::none, "this text"},
    {Opt::version, 0, "version", nullptr, C::none, "the version"},
};

// The last two forms render no audio but still count as work for hasWork, which is why they stand
// without -o.
const char* const usage[] = {
    "[OPTIONS] [INPUT] -o OUTPUT",
    "[OPTIONS] INPUT... --output-dir DIR [-j N]",
    "[OPTIONS] --list-params | --list-presets",
    "[OPTIONS] --save-state FILE | --save-preset FILE",
};

// Adjacent literals join into one string, so only a comma ends a paragraph: this array has two
// entries. A dropped comma would merge them without a compile error.
const char* const description[] = {
    "Renders an audio file (WAV, AIFF, FLAC, Ogg, MP3...; or, with no INPUT, a built-in demo signal) through "
    "the sweepcomb VST 3 plug-in, as a host would: the mono plug-in on each channel, or with --stereo the "
    "stereo one.",
    "INPUT - reads standard input, which is first copied to an unnamed temporary file in $TMPDIR (or /tmp) "
    "because the renderer needs its length; -o - writes standard output. Progress, the summary and every "
    "message go to standard error. Put -- before file names that begin with -.",
};

// Works in place. The searched text must not be empty: find would match it at each new position
// and the loop would never end.
void replaceAll(std::string& s, const std::string& what, const std::string& with) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not expanded again: a to aa in ba replaces at 1, goes on at 3 and ends with baa.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

}  // namespace

std::span<const OptionInfo> optionTable() { return options; }

// Compares whole names, case included, so an abbreviation such as out does not find output.
const OptionInfo* findOption(const std::string& longName) {
    for (const OptionInfo& o : options)
        if (longName == o.name) return &o;
    return nullptr;
}

const OptionInfo* findShortOption(char letter) {
    // Rows without a short letter hold 0 there; the first test keeps a letter of 0 from matching
    // them, which would return the row for --format.
    for (const OptionInfo& o : options)
        if (o.shortName != 0 && o.shortName == letter) return &o;
    return nullptr;
}

std::span<const char* const> usageForms() { return usage; }

std::span<const char* const> descriptionParagraphs() { return description; }

// Works on a copy, since the table's text is constant. A help text without placeholders comes back
// unchanged.
std::string optionHelp(const OptionInfo& o) {
    std::string text = o.help;
    // These spellings must match the placeholders in the table exactly; one that is not replaced
    // here would be printed with its braces.
    replaceAll(text, "{extensions}", extensionsText());
    replaceAll(text, "{formats}", formatNamesText());
    return text;
}

}  // namespace render
