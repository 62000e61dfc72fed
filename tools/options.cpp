#include "tools/options.h"

#include <cmath>
#include <cstring>

#include "tools/exit_codes.h"

namespace render {

namespace {

struct Parser {
    int argc;
    const char* const* argv;
    int i = 1;
    std::string error;
    int code = exitUsage;

    bool fail(const std::string& message, int c = exitUsage) {
        error = message;
        code = c;
        return false;
    }
};

bool parseInt(const std::string& text, long long lo, long long hi, int& out) {
    double v = 0;
    if (!parseNumber(text, v) || v != std::floor(v) || v < static_cast<double>(lo) || v > static_cast<double>(hi))
        return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

const char* usageText() {
    return R"(Usage: sweepcomb-render [OPTIONS] [INPUT] -o OUTPUT
       sweepcomb-render [OPTIONS] INPUT... --output-dir DIR [-j N]
       sweepcomb-render [OPTIONS] --list-params
       sweepcomb-render [OPTIONS] --save-state FILE | --save-preset FILE

Renders an audio file (WAV, AIFF, FLAC, Ogg; or, with no INPUT, a built-in
demo signal) through the sweepcomb VST 3 plug-in, as a host would.

  -o, --output FILE       audio file to write (written whole or not at all,
                          never over the input); its extension sets the format:
                          .wav float WAV, .flac FLAC 24-bit, .aif/.aiff AIFF
                          24-bit, .ogg Ogg Vorbis, .caf/.w64/.rf64 32-bit float
      --format F          overrides the extension: wav-float, wav-16, wav-24,
                          aiff-16, aiff-24, aiff-float, flac-16, flac-24, ogg,
                          caf-float, w64-float, rf64-float, or input (the input
                          file's own format); integer formats clip beyond full
                          scale and say how many samples they clipped
      --output-dir DIR    render each INPUT to DIR/NAME.EXT: NAME the input's
                          name without its extension, EXT the format's (.wav
                          unless --format says otherwise)
  -j, --jobs N            with --output-dir: files at a time (default: one per
                          processor core)
      --plugin PATH       the VST 3 bundle to load (default: this build's)
      --sample-rate HZ    sample rate of the demo signal (default 48000)
      --channels N        channels of the demo signal (default 1)
      --rate HZ           Rate, 0.01 to 20
      --amount PCT        Amount, 0 to 100
      --feedback PCT      Feedback, -99.9 to 99.9
      --param TITLE=VALUE any parameter by its title, in its plain unit
      --automate NAME=T:V,T:V,...
                          automate a parameter: seconds:value points, linear
                          between them, one change per block
      --list-params       print the plug-in's parameters and current values
      --block N           samples per block (default 256, 1 to 65536)
      --spread DEGREES    LFO phase offset from one channel to the next
      --mix PCT           share of the plug-in's output against the input
                          (default 100)
      --tail SECONDS      render exactly this long after the input ends
                          (default: until the output is below -120 dBFS)
      --load-state FILE   start from a 12-byte component state
      --save-state FILE   write the component state after the settings
      --load-preset FILE  start from a .vstpreset file
      --save-preset FILE  write the settings as a .vstpreset file
  -q, --quiet             no progress bar and no summary
  -h, --help              this text
      --version           the version

Exit codes: 0 done, 2 usage, 3 unknown parameter, 4 malformed automation,
5 input unreadable, 6 output unwritable (or it is the input), 7 plug-in does
not load, 8 state or preset refused, 9 plug-in set-up failed, 10 some files of
a batch failed (each is listed), 130 interrupted (SIGINT, SIGTERM, SIGHUP or
SIGPIPE; nothing is left behind).
)";
}

bool hasWork(const Options& o) {
    return !o.output.empty() || !o.outputDir.empty() || o.listParams || !o.saveState.empty() || !o.savePreset.empty();
}

bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error, int& code) {
    Parser p{argc, argv, 1, "", exitUsage};
    Options o;
    bool ok = true;

    while (ok && p.i < argc) {
        std::string arg = argv[p.i++];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                inlineValue = true;
            }
        }
        // Takes the option's value: after '=' or the next argument.
        auto next = [&](std::string& v) {
            if (inlineValue) {
                v = value;
                return true;
            }
            if (p.i >= argc) return p.fail(arg + " needs a value");
            v = argv[p.i++];
            return true;
        };
        auto number = [&](double& v) {
            std::string t;
            if (!next(t)) return false;
            if (!parseNumber(t, v)) return p.fail(arg + ": \"" + t + "\" is not a number");
            return true;
        };
        auto flag = [&](bool& f) {
            if (inlineValue) return p.fail(arg + " takes no value");
            f = true;
            return true;
        };
        auto path = [&](std::string& v) {
            if (!next(v)) return false;
            if (v.empty()) return p.fail(arg + " needs a file name");
            return true;
        };
        auto setting = [&](const char* name) {
            double v = 0;
            if (!number(v)) return false;
            o.params.push_back({name, v, arg});
            return true;
        };

        if (arg == "-h" || arg == "--help") ok = flag(o.help);
        else if (arg == "--version") ok = flag(o.version);
        else if (arg == "-q" || arg == "--quiet") ok = flag(o.quiet);
        else if (arg == "--list-params") ok = flag(o.listParams);
        else if (arg == "-o" || arg == "--output") ok = path(o.output);
        else if (arg == "--plugin") ok = path(o.plugin);
        else if (arg == "--load-state") ok = path(o.loadState);
        else if (arg == "--save-state") ok = path(o.saveState);
        else if (arg == "--load-preset") ok = path(o.loadPreset);
        else if (arg == "--save-preset") ok = path(o.savePreset);
        else if (arg == "--format") ok = next(o.format);
        else if (arg == "--output-dir") ok = path(o.outputDir);
        else if (arg == "-j" || arg == "--jobs") {
            std::string t;
            ok = next(t);
            if (ok && !parseInt(t, 1, 1024, o.jobs)) ok = p.fail(arg + " must be a whole number from 1 to 1024");
        } else if (arg == "--rate") ok = setting("Rate");
        else if (arg == "--amount") ok = setting("Amount");
        else if (arg == "--feedback") ok = setting("Feedback");
        else if (arg == "--param") {
            std::string t;
            ok = next(t);
            std::size_t eq = t.find('=');
            double v = 0;
            if (ok && (eq == std::string::npos || eq == 0))
                ok = p.fail("--param: expected TITLE=VALUE, got \"" + t + "\"");
            else if (ok && !parseNumber(t.substr(eq + 1), v))
                ok = p.fail("--param " + t + ": \"" + t.substr(eq + 1) + "\" is not a number");
            if (ok) o.params.push_back({t.substr(0, eq), v, "--param " + t.substr(0, eq)});
        } else if (arg == "--automate") {
            std::string t, why;
            Automation a;
            ok = next(t);
            if (ok && !parseAutomation(t, a, why)) ok = p.fail("--automate " + t + ": " + why, exitAutomation);
            if (ok) o.automations.push_back(std::move(a));
        } else if (arg == "--sample-rate") {
            double v = 0;
            ok = number(v);
            if (ok && (v < 1000 || v > 768000)) ok = p.fail("--sample-rate must lie between 1000 and 768000 Hz");
            if (ok) o.sampleRate = v;
        } else if (arg == "--channels") {
            std::string t;
            ok = next(t);
            if (ok && !parseInt(t, 1, 64, o.channels)) ok = p.fail("--channels must be a whole number from 1 to 64");
        } else if (arg == "--block") {
            std::string t;
            ok = next(t);
            if (ok && !parseInt(t, 1, 65536, o.block)) ok = p.fail("--block must be a whole number from 1 to 65536");
        } else if (arg == "--spread") {
            ok = number(o.spread);
            if (ok && (o.spread < 0 || o.spread > 360)) ok = p.fail("--spread must lie between 0 and 360 degrees");
        } else if (arg == "--mix") {
            ok = number(o.mix);
            if (ok && (o.mix < 0 || o.mix > 100)) ok = p.fail("--mix must lie between 0 and 100 %");
        } else if (arg == "--tail") {
            double v = 0;
            ok = number(v);
            if (ok && (v < 0 || v > 3600)) ok = p.fail("--tail must lie between 0 and 3600 seconds");
            if (ok) o.tail = v;
        } else if (arg == "-") {
            ok = p.fail("reading from standard input is not supported; name a file");
        } else if (!arg.empty() && arg[0] == '-') {
            ok = p.fail("unknown option " + arg + " (see --help)");
        } else {
            o.inputs.push_back(arg);
        }
    }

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
        else if (o.listParams || !o.saveState.empty() || !o.savePreset.empty())
            ok = p.fail(
                "--list-params, --save-state and --save-preset work on one render; give them without "
                "--output-dir");
    }

    if (ok && !o.loadState.empty() && !o.loadPreset.empty())
        ok = p.fail("--load-state and --load-preset exclude each other");
    const bool fromFiles = !o.input.empty() || !o.inputs.empty();
    if (ok && fromFiles && o.sampleRate)
        ok = p.fail("--sample-rate applies to the built-in demo signal only; the input file has its own");
    if (ok && fromFiles && o.channels != 1)
        ok = p.fail("--channels applies to the built-in demo signal only; the input file has its own");
    if (ok && o.format == "input" && !fromFiles) ok = p.fail("--format input needs an input file");
    if (ok && !o.help && !o.version && !hasWork(o))
        ok = p.fail("nothing to do: give -o OUTPUT, --list-params, --save-state or --save-preset (see --help)");
    if (!ok) {
        error = p.error;
        code = p.code;
        return false;
    }
    out = std::move(o);
    return true;
}

}  // namespace render
