/*
 * Turns argv into an Options value in two stages. The loop takes one argument at a time, finds its
 * row in the option table and stores the value; then come the checks that need the whole line,
 * since options may stand in any order. Both stages share the ok flag and the Parser's error, and
 * once one check has failed no later one replaces its message. Whether the plug-in has a named
 * parameter, and its range, is left to resolveSettings. The caller's Options is written only on
 * success.
 */
#include "tools/options.h"

#include <cmath>
#include <cstring>

#include "tools/audio_io.h"
#include "tools/exit_codes.h"
#include "tools/option_table.h"

namespace render {

namespace {

// Carries the read position and the error. i starts at 1 because argv[0] is the program's name.
struct Parser {
    int argc;
    const char* const* argv;
    int i = 1;
    std::string error;
    int code = exitUsage;

    // Returns false so that a caller can record the error and clear its flag in one expression, as
    // in ok = p.fail(...).
    bool fail(const std::string& message, int c = exitUsage) {
        error = message;
        code = c;
        return false;
    }
};

// Reads the text as a double and accepts it only if floor leaves it unchanged: 2.5 fails, NaN
// fails because it equals nothing, and an infinity fails the range test. lo and hi must fit an
// int, or the cast below could overflow. out keeps its value on failure.
bool parseInt(const std::string& text, long long lo, long long hi, int& out) {
    double v = 0;
    if (!parseNumber(text, v) || v != std::floor(v) || v < static_cast<double>(lo) || v > static_cast<double>(hi))
        return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// --load-state and --load-preset alone do not count: they change settings but produce nothing.
bool hasWork(const Options& o) {
    return !o.output.empty() || !o.outputDir.empty() || o.listParams || o.listPresets || !o.saveState.empty() ||
           !o.savePreset.empty();
}

bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error, int& code) {
    Parser p{argc, argv, 1, "", exitUsage};
    Options o;
    bool ok = true;
    bool onlyFiles = false;  // after "--"
    // --spread and --mix set the stereo plug-in's controls with --stereo,
    // which may come later on the line: kept in order among the settings,
    // and taken out again without it.
    std::vector<std::size_t> hostSettings;
    std::string stereoOnly;  // the first option that needs --stereo

    while (ok && p.i < argc) {
        std::string arg = argv[p.i++];
        // A lone - is standard input, not an option, and after -- even a word such as -x.wav is an
        // input.
        if (onlyFiles || arg == "-" || arg.empty() || arg[0] != '-') {
            o.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        const OptionInfo* opt = nullptr;
        if (arg.rfind("--", 0) == 0) {
            // Splits at the first =, so --param=Rate=2 gives the name --param and the value
            // Rate=2. Cutting arg down to the name makes the messages below name the option alone.
            std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                inlineValue = true;
            }
            opt = findOption(arg.substr(2));
        } else if (arg.size() == 2) {
            // Takes exactly a dash and one letter: -yq or -j4 find no row and end as unknown
            // options.
            opt = findShortOption(arg[1]);
        }
        if (opt == nullptr) {
            ok = p.fail("unknown option " + arg + " (see --help)");
            break;
        }
        // inlineValue decides, not whether value is empty, so --quiet= is refused too.
        if (opt->value == nullptr && inlineValue) {
            ok = p.fail(arg + " takes no value");
            break;
        }
        // The next word is taken whatever it looks like, so --feedback -50 works although the
        // value starts with a dash.
        if (opt->value != nullptr && !inlineValue) {
            if (p.i >= argc) {
                ok = p.fail(arg + " needs a value");
                break;
            }
            value = argv[p.i++];
        }

        auto number = [&](double& v) {
            if (!parseNumber(value, v)) return p.fail(arg + ": \"" + value + "\" is not a number");
            return true;
        };
        // A file name; "-" is standard input or output only where -o and INPUT take it.
        auto path = [&](std::string& v, bool standardStream) {
            if (value.empty()) return p.fail(arg + " needs a file name");
            if (value == "-" && !standardStream)
                return p.fail(arg +
                              " -: only INPUT and -o take - (standard input and output); name a file, "
                              "./- for one named -");
            v = value;
            return true;
        };
        // Stores a plain value under a parameter title. resolveSettings later looks the title up
        // among the plug-in's parameters and checks the range; arg goes along so that its messages
        // can name the option.
        auto setting = [&](const char* name) {
            double v = 0;
            if (!number(v)) return false;
            o.params.push_back({name, v, arg});
            return true;
        };
        // The last argument only shapes the message: "of Hz" gives "a whole number of Hz from",
        // and an empty one leaves those words out.
        auto whole = [&](int& v, long long lo, long long hi, const char* what) {
            if (parseInt(value, lo, hi, v)) return true;
            return p.fail(arg + " must be a whole number " + (what[0] ? std::string(what) + " " : "") + "from " +
                          std::to_string(lo) + " to " + std::to_string(hi));
        };

        switch (opt->id) {
            case Opt::help: o.help = true; break;
            case Opt::version: o.version = true; break;
            case Opt::quiet: o.quiet = true; break;
            case Opt::overwrite: o.overwrite = true; break;
            case Opt::noOverwrite: o.overwrite = false; break;
            case Opt::listParams: o.listParams = true; break;
            case Opt::listPresets: o.listPresets = true; break;
            case Opt::output: ok = path(o.output, true); break;
            case Opt::plugin: ok = path(o.plugin, false); break;
            case Opt::loadState: ok = path(o.loadState, false); break;
            case Opt::saveState: ok = path(o.saveState, false); break;
            case Opt::loadPreset: ok = path(o.loadPreset, false); break;
            case Opt::savePreset: ok = path(o.savePreset, false); break;
            case Opt::outputDir: ok = path(o.outputDir, false); break;
            case Opt::format: o.format = value; break;
            case Opt::jobs: ok = whole(o.jobs, 1, 1024, ""); break;
            case Opt::rate: ok = setting("Rate"); break;
            case Opt::amount: ok = setting("Amount"); break;
            case Opt::feedback: ok = setting("Feedback"); break;
            case Opt::param: {
                // The title ends at the first =. An empty title is refused here, while the text
                // after the = is judged by parseNumber.
                std::size_t eq = value.find('=');
                double v = 0;
                if (eq == std::string::npos || eq == 0)
                    ok = p.fail("--param: expected TITLE=VALUE, got \"" + value + "\"");
                else if (!parseNumber(value.substr(eq + 1), v))
                    ok = p.fail("--param " + value + ": \"" + value.substr(eq + 1) + "\" is not a number");
                if (ok) o.params.push_back({value.substr(0, eq), v, "--param " + value.substr(0, eq)});
                break;
            }
            case Opt::automate: {
                std::string why;
                Automation a;
                if (!parseAutomation(value, a, why)) ok = p.fail("--automate " + value + ": " + why, exitAutomation);
                else o.automations.push_back(std::move(a));
                break;
            }
            case Opt::sampleRate: {
                // Files store a whole number of Hz: a fraction would be cut off.
                int v = 0;
                ok = whole(v, minSampleRate, maxSampleRate, "of Hz");
                if (ok) o.sampleRate = v;
                break;
            }
            case Opt::channels: ok = whole(o.channels, 1, 64, ""); break;
            case Opt::block: ok = whole(o.block, 1, 65536, ""); break;
            case Opt::spread:
            case Opt::mix:
                ok = setting(opt->id == Opt::spread ? "Spread" : "Mix");
                // setting has just appended the entry, so its index is the last one; on failure
                // nothing was appended.
                if (ok) hostSettings.push_back(o.params.size() - 1);
                break;
            case Opt::stereo: o.stereo = true; break;
            case Opt::outputGain:
                ok = setting("Output");
                if (ok && stereoOnly.empty()) stereoOnly = arg;
                break;
            case Opt::bypassAt: {
                std::string why;
                Automation a;
                // Becomes an automation of the parameter titled Bypass and so takes the same way
                // through resolveSettings as --automate.
                if (!parseSwitchTimes(value, "Bypass", a, why)) ok = p.fail("--bypass-at " + value + ": " + why);
                else o.automations.push_back(std::move(a));
                if (ok && stereoOnly.empty()) stereoOnly = arg;
                break;
            }
            case Opt::tail: {
                double v = 0;
                ok = number(v);
                if (ok && (v < 0 || v > 3600)) ok = p.fail("--tail must lie between 0 and 3600 seconds");
                // 0 is stored as well and means no time after the input; only an unset tail means
                // to go on until silence.
                if (ok) o.tail = v;
                break;
            }
        }
    }

    if (ok && !o.stereo) {
        // The host's own spread and mix, as before the stereo plug-in; of
        // several, the last one given counts.
        for (std::size_t i : hostSettings) {
            const ParamSetting& given = o.params[i];
            if (!ok) break;
            if (given.name == "Spread") {
                // With --stereo this is skipped, and resolveSettings applies the plug-in's own
                // range instead.
                if (given.value < 0 || given.value > 360) ok = p.fail("--spread must lie between 0 and 360 degrees");
                o.spread = given.value;
            } else {
                if (given.value < 0 || given.value > 100) ok = p.fail("--mix must lie between 0 and 100 %");
                o.mix = given.value;
            }
        }
        // Erases from the back, because each erase shifts the entries behind it. With Rate,
        // Spread, Amount, Mix the indices are 1 and 3: removing 3 and then 1 leaves Rate and
        // Amount, while removing 1 first would put Mix at 2 and leave index 3 past the end.
        for (auto i = hostSettings.rbegin(); i != hostSettings.rend(); ++i)
            o.params.erase(o.params.begin() + static_cast<std::ptrdiff_t>(*i));
        if (ok && !stereoOnly.empty())
            ok = p.fail(stereoOnly + " sets a control of the stereo plug-in: give --stereo as well");
    }
    if (ok && o.stereo && o.channels > 2)
        ok = p.fail("--channels: the stereo plug-in takes a mono or a stereo input, so 1 or 2");

    // Without --output-dir a single input moves to input and inputs is emptied, so a filled inputs
    // means a batch from here on. jobs is 0 only when -j was not given, as 0 is outside its range.
    if (ok && o.outputDir.empty()) {
        if (o.inputs.size() > 1)
            ok = p.fail("more than one input file: \"" + o.inputs[0] + "\" and \"" + o.inputs[1] +
                        "\" (give --output-dir DIR to render each into DIR)");
        else if (o.jobs != 0) ok = p.fail("-j applies to a batch (--output-dir) only");
        if (o.inputs.size() == 1) o.input = o.inputs[0];
        o.inputs.clear();
    } else if (ok) {
        if (o.inputs.empty()) ok = p.fail("--output-dir needs input files");
        else if (!o.output.empty()) ok = p.fail("--output-dir and -o exclude each other");
        else if (o.listParams || o.listPresets || !o.saveState.empty() || !o.savePreset.empty())
            ok = p.fail(
                "--list-params, --list-presets, --save-state and --save-preset work on one render; give them "
                "without --output-dir");
        for (const std::string& in : o.inputs)
            if (ok && isStandardStream(in)) ok = p.fail("standard input (-) cannot be one of a batch's inputs");
    }
    if (ok && isStandardStream(o.output)) {
        if (o.format.empty())
            ok = p.fail(
                "-o - writes standard output, which has no extension to tell the format: give --format "
                "(for example --format wav-float)");
        else if (o.listParams || o.listPresets)
            ok = p.fail("--list-params and --list-presets print to standard output, which -o - fills with audio");
    }

    if (ok && !o.loadState.empty() && !o.loadPreset.empty())
        ok = p.fail("--load-state and --load-preset exclude each other");
    const bool fromFiles = !o.input.empty() || !o.inputs.empty();
    if (ok && fromFiles && o.sampleRate)
        ok = p.fail("--sample-rate applies to the built-in demo signal only; the input file has its own");
    // The default of 1 also stands for not given, so --channels 1 beside an input file passes.
    if (ok && fromFiles && o.channels != 1)
        ok = p.fail("--channels applies to the built-in demo signal only; the input file has its own");
    if (ok && o.format == "input" && !fromFiles) ok = p.fail("--format input needs an input file");
    // --help and --version are excused from needing work, but not from the checks above.
    if (ok && !o.help && !o.version && !hasWork(o))
        ok = p.fail(
            "nothing to do: give -o OUTPUT, --list-params, --list-presets, --save-state or --save-preset (see "
            "--help)");
    if (!ok) {
        error = p.error;
        code = p.code;
        return false;
    }
    out = std::move(o);
    return true;
}

}  // namespace render
