/*
 * Carries out one job from the options to the finished files and returns the exit code. renderOne
 * first checks paths, formats and presets, then uses a probe processor and a controller to resolve
 * parameters and to capture the state to be saved. After that it builds the processors that make
 * the sound, runs the render and only then puts the files in place. Instance owns those processors
 * and the controller, while the render job holds plain pointers to them. The helpers report a
 * failure through error, some also through code, and renderOne returns at the first one.
 */
#include "tools/render_one.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "host/plugin_instance.h"
#include "tools/audio_io.h"
#include "tools/demo_signal.h"
#include "tools/exit_codes.h"
#include "tools/files.h"
#include "tools/formats.h"
#include "tools/messages.h"
#include "tools/parameters.h"
#include "tools/presets.h"
#include "tools/render.h"
#include "tools/state_cmds.h"

namespace render {

namespace {

std::string levelText(float peak) {
    // The render records NaN as an infinite peak, so this covers both. It has to come before the
    // logarithm, as does the test for 0.
    if (std::isinf(peak)) return "not finite";
    if (peak <= 0) return "silent";
    char buf[32];
    // Full scale, 1.0, gives +0.0 dBFS and 0.5 gives -6.0 dBFS.
    std::snprintf(buf, sizeof buf, "%+.1f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
    return buf;
}

// The processors of one render.
struct Instance {
    char controllerCid[16] = {};
    // The render job keeps raw pointers to these, so they must stay alive until runRender has
    // returned.
    std::vector<std::unique_ptr<host::Processor>> processors;
    std::unique_ptr<host::Controller> controller;
};

// A processor as the job needs it: created, given the start state, active,
// then handed the starting values in a zero-sample block and activated
// again (what hosts do before a bounce), so that they hold from the first
// sample instead of gliding from the defaults.
// inputs, outputs: the buses' channels (0 outputs: as many as inputs).
std::unique_ptr<host::Processor> makeProcessor(const Plugin& p, const StartState& start,
                                               const std::vector<host::ParamChange>& values, double rate, int block,
                                               int inputs, int outputs, std::string& error, int& code) {
    auto proc = host::Processor::create(p.module->factory(), p.cid, error);
    if (!proc) {
        code = exitPlugin;
        return nullptr;
    }
    // The state goes in before activation. No controller is passed, since renderOne brings the one
    // shared controller up to date itself.
    if (!applyStartState(start, *proc, nullptr, error)) {
        code = exitState;
        return nullptr;
    }
    if (!proc->activate(rate, block, error, inputs, outputs)) {
        code = exitProcessing;
        return nullptr;
    }
    // The buffers may be null because the block has no samples; only the parameter values travel
    // with it.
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
        if (!path->empty() && !isStandardStream(*path)) outputs.push_back(path);
    // Standard input redirected from a file is that file.
    const std::string input = isStandardStream(o.input) ? "/dev/stdin" : o.input;
    // Each output is compared with the input and then with the outputs before it, so every pair is
    // looked at once.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // An empty input name means the demo signal, which no output can overwrite.
        if (!input.empty() && sameFile(input, *outputs[i])) {
            error = "cannot write " + *outputs[i] + ": it is the input file " +
                    displayName(o.input, "on standard input") + ", which would be lost; name another output";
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

// What the output's length will be, as far as it is known before the first
// block: exactly, with a fixed tail; at most, with the tail that runs until
// the output is silent.
void plannedLength(const Source& source, const Options& o, OutputPlan& plan) {
    const std::int64_t in = source.frames();
    // A source of unknown length leaves the plan's lengths as they were.
    if (in < 0) return;
    const double rate = source.sampleRate();
    // Ten seconds of input at 48000 Hz with a tail of 2.5 s make 480000 + 120000 = 600000 frames.
    // Without a fixed tail plan.frames is left alone, and maxFrames becomes 480000 + 60 * 48000 =
    // 3360000.
    if (o.tail) plan.frames = in + static_cast<std::int64_t>(std::llround(*o.tail * rate));
    plan.maxFrames =
        plan.frames >= 0 ? plan.frames : in + static_cast<std::int64_t>(std::llround(maxAutoTailSeconds * rate));
}

}  // namespace

// Collects every refused path before it answers, so that one message names them all. Without
// overwrite an existing file is refused; with it, only a read-only one. Empty names and standard
// streams are passed over, so callers can hand in options that were not set. error and code are
// written only on refusal.
bool checkReplace(const std::vector<std::string>& paths, bool overwrite, std::string& error, int& code) {
    std::vector<std::string> refused;
    for (const std::string& path : paths)
        if (!path.empty() && !isStandardStream(path) && fileExists(path) && (!overwrite || isReadOnly(path)))
            refused.push_back(path);
    if (refused.empty()) return true;
    std::string names;
    for (const std::string& path : refused) names += (names.empty() ? "" : ", ") + path;
    const bool one = refused.size() == 1;
    if (!overwrite) {
        code = exitExists;
        error = names + (one ? " exists; add --overwrite to replace it" : " exist; add --overwrite to replace them");
    } else {
        code = exitOutput;
        error = names + (one ? " is" : " are") + " read-only; --overwrite replaces only files that may be written";
    }
    return false;
}

// Takes the options by value because it changes them on the way: a preset's name, for one, is
// replaced by its path. Returns exitOk or the result of fail, and everything it created is
// released by its owner on each early return.
int renderOne(Options o, const Plugin& p, bool progressBar) {
    std::string error;
    int code = exitOk;
    Instance inst;

    // Everything that can be refused before any work.
    int inputFormat = 0;
    std::unique_ptr<Source> source;
    if (!o.output.empty()) {
        if (!o.input.empty()) {
            source = openInput(o.input, inputFormat, error);
            // Opening can also fail because a stop was asked for meanwhile, which has an exit code
            // of its own.
            if (!source) return fail(renderStop != 0 ? exitInterrupted : exitInput, error);
        } else {
            source = makeDemoSignal(o.sampleRate.value_or(48000.0), o.channels);
        }
        if (o.stereo && source->channels() > 2)
            return fail(exitInput, displayName(o.input, "standard input") + " has " +
                                       std::to_string(source->channels()) +
                                       " channels: the stereo plug-in takes a mono or a stereo input (without "
                                       "--stereo each channel has a mono plug-in of its own)");
    }
    // The extension as given, even when the name is a link to another file.
    const Options given = o;
    for (std::string* path : {&o.output, &o.saveState, &o.savePreset})
        if (!path->empty() && !isStandardStream(*path) && !checkOutputPath(*path, error))
            return fail(exitOutput, error);
    int outFormat = 0;
    // Uses the options as given, since the output path in o may have been changed by the path
    // check above.
    if (!o.output.empty() && !chooseFormat(given, inputFormat, outFormat, error)) return fail(exitUsage, error);
    if (!distinctFiles(o, error)) return fail(exitOutput, error);
    // Done before any plug-in is created, so a refusal costs no rendering time.
    if (!checkReplace({o.output, o.saveState, o.savePreset}, o.overwrite, error, code)) return fail(code, error);
    // The same string is both the text to resolve and the result. This works because resolvePreset
    // writes path only as its last step, when it no longer needs the text.
    if (!o.loadPreset.empty() && !resolvePreset(o.loadPreset, p.presetFolders, o.loadPreset, error))
        return fail(exitState, error);
    StartState start;
    if (!readStartState(o, p.cid, start, error)) return fail(exitState, error);

    // The controller the processor names, told the processor's state.
    const double rate = source ? source->sampleRate() : o.sampleRate.value_or(48000.0);
    // This processor only answers questions: which controller belongs to it, what its state is,
    // and what the state becomes after the settings. It renders no audio.
    auto first = host::Processor::create(p.module->factory(), p.cid, error);
    if (!first) return fail(exitPlugin, error);
    if (!first->controllerClassId(inst.controllerCid))
        return fail(exitPlugin, p.className + " names no edit controller");
    inst.controller = host::Controller::create(p.module->factory(), inst.controllerCid, error);
    if (!inst.controller) return fail(exitPlugin, error);
    std::vector<std::uint8_t> state;
    // The controller first gets the processor's untouched state, and the start state is applied to
    // both afterwards. The parameters are described and the settings resolved only after that, so
    // they build on the loaded values.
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
        if (!first->activate(rate, o.block, error, o.stereo ? 2 : 1)) return fail(exitProcessing, error);
        // A block without samples delivers the settings, so that the state read next contains
        // them.
        first->process(nullptr, nullptr, 0, initial);
        std::vector<std::uint8_t> after;
        if (!first->getState(after)) return fail(exitPlugin, "the plug-in did not give its state");
        // Kept in memory for now: with an output to render, these files are written only once the
        // render has succeeded.
        saved = savedFiles(o, p.cid, after, *inst.controller);
    }
    // Nothing below needs it; the render makes processors of its own.
    first.reset();

    if (o.listParams) printParameters(stdout, *inst.controller, params);
    if (o.listPresets)
        for (const PresetEntry& e : findPresets(p.presetFolders))
            std::printf("%s\t%s\n", e.name.c_str(), e.path.c_str());

    // Without an output there is nothing to render: the saved files are written and the job ends
    // here. No source was opened in this case, so source is null and must not be used before this
    // point without a test.
    if (o.output.empty()) {
        Commit c = writeFilesWhole(saved, o.overwrite, error);
        if (c != Commit::written) return fail(c == Commit::exists ? exitExists : exitOutput, error);
        for (const PendingFile& f : saved)
            if (!o.quiet) note("wrote " + f.path);
        return exitOk;
    }

    // The values at the start: the settings and each automation's first value.
    std::vector<host::ParamChange> startValues = initial;
    // The same value that the render sends with its first block at time 0, so an automated
    // parameter starts where it already stands.
    for (const AutomationTrack& t : tracks)
        startValues.push_back({t.id, inst.controller->plainToNormalized(t.id, t.plain.valueAt(0.0))});
    // One mono processor per channel, or one stereo processor that takes a
    // mono input as well.
    const int inputChannels = source->channels();
    const int channels = o.stereo ? 2 : inputChannels;
    // Six input channels make six mono processors. In stereo there is one, with one or two inputs
    // and two outputs.
    for (int c = 0; c < (o.stereo ? 1 : inputChannels); ++c) {
        auto proc = o.stereo ? makeProcessor(p, start, startValues, rate, o.block, inputChannels, 2, error, code)
                             : makeProcessor(p, start, startValues, rate, o.block, 1, 0, error, code);
        if (!proc) return fail(code, error);
        inst.processors.push_back(std::move(proc));
    }
    OutputPlan plan;
    plan.path = o.output;
    plan.format = outFormat;
    plan.channels = channels;
    plan.sampleRate = static_cast<int>(rate);
    plan.replace = o.overwrite;
    plannedLength(*source, o, plan);
    auto out = OutputFile::create(plan, error);
    if (!out) return fail(exitOutput, error);
    const std::string name = displayName(o.output, "standard output");
    // The format can differ from the one asked for, so the checks below ask out and not outFormat.
    if (out->format() != outFormat)
        note(name +
             ": more than a WAV file's 4 GiB, so written as RF64 (the same WAV with 64-bit sizes, which "
             "sox, ffmpeg and libsndfile read)");
    if (isStandardStream(o.output) && isFloatWav(out->format()) && plan.frames < 0)
        warn(
            "standard output: the length is not known before the end (the tail runs until the output is silent), "
            "so the WAV header says it is unknown and readers may say the data ends early; --tail SECONDS makes "
            "it exact");

    RenderJob job;
    job.source = source.get();
    job.output = out.get();
    if (o.stereo) {
        job.stereo = inst.processors[0].get();
    } else {
        // The order of the processors is the order of the channels; the render pairs them by
        // index.
        for (auto& proc : inst.processors) job.processors.push_back(proc.get());
    }
    job.controller = inst.controller.get();
    job.block = o.block;
    // Percent becomes a share: 25 gives 0.25. The render mixes only on the path with one processor
    // per channel, hence 1 for stereo.
    job.mix = o.stereo ? 1.0f : static_cast<float>(o.mix / 100.0);
    job.tail = o.tail;
    job.automation = tracks;
    // The LFO rate at the start sets the pre-roll of each channel.
    const ParamEntry* rateParam = findParameter(params, "Rate");
    // A missing Rate matters only when channels are really to be spread. Otherwise the rate below
    // is 0, for which prerollFrames returns 0.
    if (!o.stereo && o.spread != 0 && channels > 1 && rateParam == nullptr)
        return fail(exitUnknownParam, "--spread needs a parameter named Rate");
    double lfoRate =
        rateParam ? inst.controller->normalizedToPlain(rateParam->id, inst.controller->normalized(rateParam->id)) : 0.0;
    // The render reads one entry for each mono channel, so zeros are stored too. For stereo it
    // skips the pre-roll and the list stays empty.
    for (int c = 0; c < channels && !o.stereo; ++c) job.preroll.push_back(prerollFrames(c, o.spread, lfoRate, rate));
    job.progress = progressBar && !o.quiet && isatty(STDERR_FILENO);

    RenderResult result;
    // On a write error or a stop this returns before either commit below, so neither the saved
    // files nor the output are put in place.
    if (!runRender(job, result, code, error)) return fail(code, error);
    // The small files go first, and the output is committed only if they were written. Whether a
    // file exists is decided again here, as one may have appeared during the render.
    Commit c = writeFilesWhole(saved, o.overwrite, error);
    if (c == Commit::written) c = out->commit(error);
    if (c != Commit::written) return fail(c == Commit::exists ? exitExists : exitOutput, error);
    if (!o.quiet) {
        double length = static_cast<double>(result.frames) / rate;
        note(name + ": " + [&] {
            char buf[160];
            // 120 s of audio rendered in 4 s show as 30.0x. A measured time of 0 shows as 0.0x
            // rather than dividing by it.
            std::snprintf(buf, sizeof buf, "%.2f s, %d ch, %.0f Hz, %.1fx realtime, peak %s", length, channels, rate,
                          result.seconds > 0 ? length / result.seconds : 0.0, levelText(result.peak).c_str());
            return std::string(buf);
        }());
        for (const PendingFile& f : saved) note("wrote " + f.path);
    }
    // Lost detail is worth a word even when quiet.
    if (out->clipped() > 0)
        warn(name + ": " + std::to_string(out->clipped()) +
             " samples clipped; lower the input or choose a float format");
    if (out->notANumber() > 0)
        warn(name + ": " + std::to_string(out->notANumber()) + " samples were not a number and were written as 0");
    // A float file keeps what lies beyond full scale; whoever plays it does not.
    if (!isIntegerFormat(out->format()) && std::isinf(result.peak))
        warn(name + ": holds samples that are not finite (NaN or infinity)");
    else if (!isIntegerFormat(out->format()) && result.peak > 1.0f)
        warn(name + ": peak " + levelText(result.peak) +
             ": over full scale; players and integer conversions will clip");
    // The output has already been committed, so what could be read is kept; the exit code and
    // message tell that the input ended early.
    if (!result.damage.empty()) return fail(exitDamaged, result.damage);
    return exitOk;
}

}  // namespace render
