// sweepcomb-render: an offline VST 3 host for the sweepcomb module.
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/module_loader.h"
#include "host/plugin_instance.h"
#include "tools/audio_io.h"
#include "tools/batch.h"
#include "tools/demo_signal.h"
#include "tools/exit_codes.h"
#include "tools/files.h"
#include "tools/formats.h"
#include "tools/options.h"
#include "tools/parameters.h"
#include "tools/render.h"
#include "tools/state_cmds.h"

#ifndef SWEEPCOMB_DEFAULT_BUNDLE
#define SWEEPCOMB_DEFAULT_BUNDLE "sweepcomb.vst3"
#endif
#ifndef SWEEPCOMB_VERSION
#define SWEEPCOMB_VERSION "unknown"
#endif

using namespace render;

namespace {

// "[3/10] " before each message of a file in a batch.
std::string messagePrefix;

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "sweepcomb-render: %s%s\n", messagePrefix.c_str(), message.c_str());
    return code;
}

void onSignal(int) { renderStop = 1; }

// SIGHUP and SIGPIPE end a run as SIGINT and SIGTERM do: the render stops
// at the next block and its temporary file goes. A signal the caller set to
// be ignored stays ignored (nohup, background jobs).
void catchSignals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

std::string levelText(float peak) {
    if (std::isinf(peak)) return "not finite";
    if (peak <= 0) return "silent";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
    return buf;
}

// The module and its audio effect class, loaded once per run.
struct Plugin {
    std::unique_ptr<host::Module> module;
    char cid[16] = {};
    std::string className;
};

// The processors of one render.
struct Instance {
    char controllerCid[16] = {};
    std::vector<std::unique_ptr<host::Processor>> processors;
    std::unique_ptr<host::Controller> controller;
};

// A processor as the job needs it: created, given the start state, active,
// then handed the starting values in a zero-sample block and activated
// again (what hosts do before a bounce), so that they hold from the first
// sample instead of gliding from the defaults.
std::unique_ptr<host::Processor> makeProcessor(const Plugin& p, const StartState& start,
                                               const std::vector<host::ParamChange>& values, double rate, int block,
                                               std::string& error, int& code) {
    auto proc = host::Processor::create(p.module->factory(), p.cid, error);
    if (!proc) {
        code = exitPlugin;
        return nullptr;
    }
    if (!applyStartState(start, *proc, nullptr, error)) {
        code = exitState;
        return nullptr;
    }
    if (!proc->activate(rate, block, error)) {
        code = exitProcessing;
        return nullptr;
    }
    proc->process(nullptr, nullptr, 0, values);
    if (!proc->reactivate(error)) {
        code = exitProcessing;
        return nullptr;
    }
    return proc;
}

// The output format: --format, else the output's extension.
bool chooseFormat(const Options& o, int inputFormat, int& format, std::string& error) {
    if (!o.format.empty()) return formatByName(o.format, inputFormat, format, error);
    return formatByExtension(o.output, format, error);
}

// No output may be the input, nor two outputs one file.
bool distinctFiles(const Options& o, std::string& error) {
    std::vector<const std::string*> outputs;
    for (const std::string* path : {&o.output, &o.saveState, &o.savePreset})
        if (!path->empty()) outputs.push_back(path);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!o.input.empty() && sameFile(o.input, *outputs[i])) {
            error = "cannot write " + *outputs[i] + ": it is the input file " + o.input +
                    ", which would be lost; name another output";
            return false;
        }
        for (std::size_t k = 0; k < i; ++k)
            if (sameFile(*outputs[k], *outputs[i])) {
                error = "cannot write " + *outputs[k] + " and " + *outputs[i] + ": they are the same file";
                return false;
            }
    }
    return true;
}

// One render (or only state and parameter work) as the options say.
int renderOne(Options o, const Plugin& p, bool progressBar) {
    std::string error;
    int code = exitOk;
    Instance inst;

    // Everything that can be refused before any work.
    int inputFormat = 0;
    std::unique_ptr<Source> source;
    if (!o.output.empty()) {
        if (!o.input.empty()) {
            source = openInputFile(o.input, inputFormat, error);
            if (!source) return fail(exitInput, error);
        } else {
            source = makeDemoSignal(o.sampleRate.value_or(48000.0), o.channels);
        }
    }
    // The extension as given, even when the name is a link to another file.
    const Options given = o;
    for (std::string* path : {&o.output, &o.saveState, &o.savePreset})
        if (!path->empty() && !checkOutputPath(*path, error)) return fail(exitOutput, error);
    int outFormat = 0;
    if (!o.output.empty() && !chooseFormat(given, inputFormat, outFormat, error)) return fail(exitUsage, error);
    if (!distinctFiles(o, error)) return fail(exitOutput, error);
    StartState start;
    if (!readStartState(o, p.cid, start, error)) return fail(exitState, error);

    // The controller the processor names, told the processor's state.
    const double rate = source ? source->sampleRate() : o.sampleRate.value_or(48000.0);
    auto first = host::Processor::create(p.module->factory(), p.cid, error);
    if (!first) return fail(exitPlugin, error);
    if (!first->controllerClassId(inst.controllerCid))
        return fail(exitPlugin, p.className + " names no edit controller");
    inst.controller = host::Controller::create(p.module->factory(), inst.controllerCid, error);
    if (!inst.controller) return fail(exitPlugin, error);
    std::vector<std::uint8_t> state;
    if (!first->getState(state) || !inst.controller->setComponentState(state))
        return fail(exitPlugin, "the controller does not take the processor's state");
    if (!applyStartState(start, *first, inst.controller.get(), error)) return fail(exitState, error);

    auto params = describeParameters(*inst.controller);
    std::vector<host::ParamChange> initial;
    std::vector<AutomationTrack> tracks;
    if (!resolveSettings(*inst.controller, params, o, initial, tracks, error, code)) return fail(code, error);

    // The state after the settings, from a processor of its own.
    std::vector<PendingFile> saved;
    if (!o.saveState.empty() || !o.savePreset.empty()) {
        if (!first->activate(rate, o.block, error)) return fail(exitProcessing, error);
        first->process(nullptr, nullptr, 0, initial);
        std::vector<std::uint8_t> after;
        if (!first->getState(after)) return fail(exitPlugin, "the plug-in did not give its state");
        saved = savedFiles(o, p.cid, after, *inst.controller);
    }
    first.reset();

    if (o.listParams) printParameters(stdout, *inst.controller, params);

    RenderResult result;
    if (!o.output.empty()) {
        // The values at the start: the settings and each automation's first value.
        std::vector<host::ParamChange> startValues = initial;
        for (const AutomationTrack& t : tracks)
            startValues.push_back({t.id, inst.controller->plainToNormalized(t.id, t.plain.valueAt(0.0))});
        const int channels = source->channels();
        for (int c = 0; c < channels; ++c) {
            auto proc = makeProcessor(p, start, startValues, rate, o.block, error, code);
            if (!proc) return fail(code, error);
            inst.processors.push_back(std::move(proc));
        }
        auto out = OutputFile::create(o.output, outFormat, channels, rate, error);
        if (!out) return fail(exitOutput, error);

        RenderJob job;
        job.source = source.get();
        job.output = out.get();
        for (auto& proc : inst.processors) job.processors.push_back(proc.get());
        job.controller = inst.controller.get();
        job.block = o.block;
        job.mix = static_cast<float>(o.mix / 100.0);
        job.tail = o.tail;
        job.automation = tracks;
        // The LFO rate at the start sets the pre-roll of each channel.
        const ParamEntry* rateParam = findParameter(params, "Rate");
        if (o.spread != 0 && channels > 1 && rateParam == nullptr)
            return fail(exitUnknownParam, "--spread needs a parameter named Rate");
        double lfoRate =
            rateParam ? inst.controller->normalizedToPlain(rateParam->id, inst.controller->normalized(rateParam->id))
                      : 0.0;
        for (int c = 0; c < channels; ++c) job.preroll.push_back(prerollFrames(c, o.spread, lfoRate, rate));
        job.progress = progressBar && !o.quiet && isatty(STDERR_FILENO);

        if (!runRender(job, result, code, error)) return fail(code, error);
        if (!writeFilesWhole(saved, error)) return fail(exitOutput, error);
        if (!out->commit(error)) return fail(exitOutput, error);
        if (!o.quiet) {
            double length = static_cast<double>(result.frames) / rate;
            std::fprintf(stderr, "sweepcomb-render: %s%s: %.2f s, %d ch, %.0f Hz, %.1fx realtime, peak %s\n",
                         messagePrefix.c_str(), o.output.c_str(), length, channels, rate,
                         result.seconds > 0 ? length / result.seconds : 0.0, levelText(result.peak).c_str());
        }
        // Lost detail is worth a word even when quiet.
        if (out->clipped() > 0)
            fail(exitOk, o.output + ": " + std::to_string(out->clipped()) +
                             " samples clipped; lower the input or choose a float format");
        if (out->notANumber() > 0)
            fail(exitOk, o.output + ": " + std::to_string(out->notANumber()) +
                             " samples were not a number and were written as 0");
    } else if (!writeFilesWhole(saved, error)) {
        return fail(exitOutput, error);
    }
    for (const PendingFile& f : saved)
        if (!o.quiet) std::fprintf(stderr, "sweepcomb-render: wrote %s\n", f.path.c_str());
    return exitOk;
}

int run(const Options& o) {
    std::string error;
    // The plug-in, loaded as a host loads it.
    Plugin p;
    p.module = host::Module::load(o.plugin.empty() ? SWEEPCOMB_DEFAULT_BUNDLE : o.plugin, error);
    if (!p.module) return fail(exitPlugin, error);
    if (!host::findAudioEffectClass(p.module->factory(), p.cid, p.className, error)) return fail(exitPlugin, error);
    if (o.outputDir.empty()) return renderOne(o, p, true);

    std::vector<BatchFile> files;
    int code = exitOk;
    if (!planBatch(o, files, error, code)) return fail(code, error);
    // Each file exactly as a single render of its own, in a process of its own.
    auto renderFile = [&](std::size_t index) {
        Options single = o;
        single.input = files[index].input;
        single.output = files[index].output;
        single.inputs.clear();
        single.outputDir.clear();
        char prefix[48];
        std::snprintf(prefix, sizeof prefix, "[%zu/%zu] ", index + 1, files.size());
        messagePrefix = prefix;
        return renderOne(single, p, false);
    };
    return runBatch(o, files, renderFile);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    int code = exitOk;
    if (!parseOptions(argc, argv, o, error, code)) return fail(code, error);
    if (o.help) {
        std::fputs(usageText(), stdout);
        return exitOk;
    }
    if (o.version) {
        std::printf("sweepcomb-render %s\n", SWEEPCOMB_VERSION);
        return exitOk;
    }
    catchSignals();
    return run(o);
}
