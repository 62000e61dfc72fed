// sweepcomb-render: an offline VST 3 host for the sweepcomb module.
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
#include "tools/demo_signal.h"
#include "tools/exit_codes.h"
#include "tools/files.h"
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

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "sweepcomb-render: %s\n", message.c_str());
    return code;
}

void onSignal(int) { renderStop = 1; }

std::string levelText(float peak) {
    if (std::isinf(peak)) return "not finite";
    if (peak <= 0) return "silent";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
    return buf;
}

struct Plugin {
    std::unique_ptr<host::Module> module;
    char cid[16] = {};
    char controllerCid[16] = {};
    std::vector<std::unique_ptr<host::Processor>> processors;
    std::unique_ptr<host::Controller> controller;
};

// A processor as the job needs it: created, given the start state, active.
std::unique_ptr<host::Processor> makeProcessor(Plugin& p, const StartState& start, double rate, int block,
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
    return proc;
}

int run(Options o) {
    std::string error;
    int code = exitOk;

    // The plug-in, loaded as a host loads it.
    Plugin p;
    p.module = host::Module::load(o.plugin.empty() ? SWEEPCOMB_DEFAULT_BUNDLE : o.plugin, error);
    if (!p.module) return fail(exitPlugin, error);
    std::string className;
    if (!host::findAudioEffectClass(p.module->factory(), p.cid, className, error)) return fail(exitPlugin, error);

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
    int outFormat = 0;
    if (!o.output.empty() && !outputFormat(o.format, inputFormat, outFormat, error)) return fail(exitUsage, error);
    for (std::string* path : {&o.output, &o.saveState, &o.savePreset})
        if (!path->empty() && !checkOutputPath(*path, error)) return fail(exitOutput, error);
    StartState start;
    if (!readStartState(o, p.cid, start, error)) return fail(exitState, error);

    // The controller the processor names, told the processor's state.
    const double rate = source ? source->sampleRate() : o.sampleRate.value_or(48000.0);
    auto first = host::Processor::create(p.module->factory(), p.cid, error);
    if (!first) return fail(exitPlugin, error);
    if (!first->controllerClassId(p.controllerCid))
        return fail(exitPlugin, className + " names no edit controller");
    p.controller = host::Controller::create(p.module->factory(), p.controllerCid, error);
    if (!p.controller) return fail(exitPlugin, error);
    std::vector<std::uint8_t> state;
    if (!first->getState(state) || !p.controller->setComponentState(state))
        return fail(exitPlugin, "the controller does not take the processor's state");
    if (!applyStartState(start, *first, p.controller.get(), error)) return fail(exitState, error);

    auto params = describeParameters(*p.controller);
    std::vector<host::ParamChange> initial;
    std::vector<AutomationTrack> tracks;
    if (!resolveSettings(*p.controller, params, o, initial, tracks, error, code)) return fail(code, error);

    // The state after the settings, from a processor of its own so that the
    // rendering processors see their settings in their first block only.
    std::vector<PendingFile> saved;
    if (!o.saveState.empty() || !o.savePreset.empty()) {
        if (!first->activate(rate, o.block, error)) return fail(exitProcessing, error);
        first->process(nullptr, nullptr, 0, initial);
        std::vector<std::uint8_t> after;
        if (!first->getState(after)) return fail(exitPlugin, "the plug-in did not give its state");
        saved = savedFiles(o, p.cid, after, *p.controller);
    }
    first.reset();

    if (o.listParams) printParameters(stdout, *p.controller, params);

    RenderResult result;
    if (!o.output.empty()) {
        const int channels = source->channels();
        for (int c = 0; c < channels; ++c) {
            auto proc = makeProcessor(p, start, rate, o.block, error, code);
            if (!proc) return fail(code, error);
            p.processors.push_back(std::move(proc));
        }
        auto out = OutputFile::create(o.output, outFormat, channels, rate, error);
        if (!out) return fail(exitOutput, error);

        RenderJob job;
        job.source = source.get();
        job.output = out.get();
        for (auto& proc : p.processors) job.processors.push_back(proc.get());
        job.controller = p.controller.get();
        job.block = o.block;
        job.mix = static_cast<float>(o.mix / 100.0);
        job.tail = o.tail;
        job.initial = initial;
        job.automation = tracks;
        // The LFO rate at the start sets the pre-roll of each channel.
        const ParamEntry* rateParam = findParameter(params, "Rate");
        if (o.spread != 0 && channels > 1 && rateParam == nullptr)
            return fail(exitUnknownParam, "--spread needs a parameter named Rate");
        double lfoRate = rateParam ? p.controller->normalizedToPlain(rateParam->id,
                                                                     p.controller->normalized(rateParam->id))
                                   : 0.0;
        for (int c = 0; c < channels; ++c) job.preroll.push_back(prerollFrames(c, o.spread, lfoRate, rate));
        job.progress = !o.quiet && isatty(STDERR_FILENO);

        if (!runRender(job, result, code, error)) return fail(code, error);
        if (!writeFilesWhole(saved, error)) return fail(exitOutput, error);
        if (!out->commit(error)) return fail(exitOutput, error);
        if (!o.quiet) {
            double length = static_cast<double>(result.frames) / rate;
            std::fprintf(stderr, "sweepcomb-render: %s: %.2f s, %d ch, %.0f Hz, %.1fx realtime, peak %s\n",
                         o.output.c_str(), length, channels, rate,
                         result.seconds > 0 ? length / result.seconds : 0.0, levelText(result.peak).c_str());
        }
    } else if (!writeFilesWhole(saved, error)) {
        return fail(exitOutput, error);
    }
    for (const PendingFile& f : saved)
        if (!o.quiet) std::fprintf(stderr, "sweepcomb-render: wrote %s\n", f.path.c_str());
    return exitOk;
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
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    return run(o);
}
