#include "tools/render.h"

#include <cmath>

#include "tools/exit_codes.h"
#include "tools/progress.h"

namespace render {

volatile std::sig_atomic_t renderStop = 0;

std::int64_t prerollFrames(int channel, double spreadDegrees, double rateHz, double sampleRate) {
    double cycles = std::fmod(channel * spreadDegrees / 360.0, 1.0);
    if (cycles <= 0 || rateHz <= 0) return 0;
    return static_cast<std::int64_t>(std::llround(cycles * sampleRate / rateHz));
}

namespace {

class Renderer {
public:
    Renderer(const RenderJob& j) : job(j), channels(static_cast<int>(j.processors.size())) {
        std::size_t b = static_cast<std::size_t>(j.block);
        interleaved.resize(b * static_cast<std::size_t>(channels));
        in.assign(static_cast<std::size_t>(channels), std::vector<float>(b));
        out.assign(static_cast<std::size_t>(channels), std::vector<float>(b));
        rate = job.source->sampleRate();
    }

    // The automation's values for a block that starts at time t.
    const std::vector<host::ParamChange>& changes(double t) {
        scratch.clear();
        for (const AutomationTrack& a : job.automation)
            scratch.push_back({a.id, job.controller->plainToNormalized(a.id, a.plain.valueAt(t))});
        return scratch;
    }

    void preroll() {
        for (int c = 0; c < channels; ++c) {
            std::vector<float>& silence = in[static_cast<std::size_t>(c)];
            std::fill(silence.begin(), silence.end(), 0.0f);
            for (std::int64_t left = job.preroll[static_cast<std::size_t>(c)]; left > 0;) {
                auto n = static_cast<std::int32_t>(std::min<std::int64_t>(left, job.block));
                job.processors[static_cast<std::size_t>(c)]->process(
                    silence.data(), out[static_cast<std::size_t>(c)].data(), n, changes(0.0));
                left -= n;
            }
        }
    }

    // Processes n frames already in `in` and writes them; tracks the peak
    // and whether the block was silent.
    bool block(std::int32_t n, RenderResult& result, bool& quiet, std::string& error) {
        double t = static_cast<double>(result.frames) / rate;
        quiet = true;
        for (int c = 0; c < channels; ++c) {
            auto cc = static_cast<std::size_t>(c);
            job.processors[cc]->process(in[cc].data(), out[cc].data(), n, changes(t));
            const float* x = in[cc].data();
            const float* y = out[cc].data();
            for (std::int32_t k = 0; k < n; ++k) {
                // At 100 % the plug-in's bits pass untouched.
                float v = job.mix == 1.0f ? y[k] : y[k] * job.mix + x[k] * (1.0f - job.mix);
                interleaved[static_cast<std::size_t>(k) * static_cast<std::size_t>(channels) + cc] = v;
                float a = std::fabs(v);
                if (a > result.peak || std::isnan(a)) result.peak = std::isnan(a) ? INFINITY : a;
                if (!(a < silenceLevel)) quiet = false;
            }
        }
        if (!job.output->write(interleaved.data(), n, error)) return false;
        result.frames += n;
        return true;
    }

    void deinterleave(std::int32_t n) {
        for (int c = 0; c < channels; ++c)
            for (std::int32_t k = 0; k < n; ++k)
                in[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] =
                    interleaved[static_cast<std::size_t>(k) * static_cast<std::size_t>(channels) +
                                static_cast<std::size_t>(c)];
    }

    void silence() {
        for (auto& ch : in) std::fill(ch.begin(), ch.end(), 0.0f);
    }

    const RenderJob& job;
    int channels;
    double rate;
    std::vector<float> interleaved;
    std::vector<std::vector<float>> in, out;
    std::vector<host::ParamChange> scratch;
};

}  // namespace

bool runRender(const RenderJob& job, RenderResult& result, int& code, std::string& error) {
    result = {};
    Renderer r(job);
    const double sr = job.source->sampleRate();
    std::int64_t inputFrames = job.source->frames();
    std::int64_t fixedTail = job.tail ? static_cast<std::int64_t>(std::llround(*job.tail * sr)) : 0;
    std::int64_t expected = inputFrames < 0 ? -1 : inputFrames + fixedTail;
    Progress progress(job.progress, expected);
    auto stopped = [&] {
        if (renderStop == 0) return false;
        code = exitInterrupted;
        error = "interrupted; nothing written";
        return true;
    };

    r.preroll();
    bool quiet = false;
    for (;;) {
        if (stopped()) return false;
        std::int64_t n = job.source->read(r.interleaved.data(), job.block, error);
        if (n < 0) {
            code = exitInput;
            return false;
        }
        if (n == 0) break;
        r.deinterleave(static_cast<std::int32_t>(n));
        if (!r.block(static_cast<std::int32_t>(n), result, quiet, error)) {
            code = exitOutput;
            return false;
        }
        progress.update(result.frames);
    }

    // The tail: the input has ended, the plug-in may still ring.
    r.silence();
    std::int64_t tailDone = 0, quietFrames = 0;
    const std::int64_t quietNeeded = static_cast<std::int64_t>(std::ceil(silenceSeconds * sr));
    const std::int64_t tailLimit =
        job.tail ? fixedTail : static_cast<std::int64_t>(std::llround(maxAutoTailSeconds * sr));
    while (tailDone < tailLimit) {
        if (!job.tail && quietFrames >= quietNeeded) break;
        if (stopped()) return false;
        auto n = static_cast<std::int32_t>(std::min<std::int64_t>(job.block, tailLimit - tailDone));
        if (!r.block(n, result, quiet, error)) {
            code = exitOutput;
            return false;
        }
        tailDone += n;
        quietFrames = quiet ? quietFrames + n : 0;
        progress.update(result.frames);
    }
    progress.finish();
    result.seconds = progress.elapsed();
    return true;
}

}  // namespace render
