/*
 * Runs audio from a source through the plug-in in blocks and hands the result to the output file
 * in larger chunks. Renderer holds the buffers: nextBlock fills `in` from the chunk read ahead,
 * block processes `in` into `out`, measures it and appends it to outChunk, and flush writes that
 * chunk. runRender sets the order: pre-roll, input until nextBlock returns 0, zeroed input for the
 * tail, then a last flush. result.frames counts the output and is also the clock for automation;
 * renderStop is polled before each block of input or tail.
 */
#include "tools/render.h"

#include <algorithm>
#include <cmath>

#include "tools/exit_codes.h"
#include "tools/progress.h"

namespace render {

volatile std::sig_atomic_t renderStop = 0;

std::int64_t prerollFrames(int channel, double spreadDegrees, double rateHz, double sampleRate) {
    // Whole turns drop out, as they leave the phase where it was. Channel 3 at 90 degrees is 0.75
    // of a cycle, so at 0.5 Hz and 48000 Hz it needs 72000 frames; channel 4 is a full turn and
    // needs none.
    double cycles = std::fmod(channel * spreadDegrees / 360.0, 1.0);
    if (cycles <= 0 || rateHz <= 0) return 0;
    return static_cast<std::int64_t>(std::llround(cycles * sampleRate / rateHz));
}

namespace {

class Renderer {
public:
    Renderer(const RenderJob& j)
        : job(j),
          channels(j.stereo != nullptr ? j.source->channels() : static_cast<int>(j.processors.size())),
          outChannels(j.stereo != nullptr ? 2 : channels),
          chunk(std::max<std::int64_t>(ioChunkFrames, j.block)) {
        // chunk is never smaller than a block, so an empty outChunk has room for whatever one call
        // of block() adds.
        const std::size_t b = static_cast<std::size_t>(j.block);
        inChunk.resize(static_cast<std::size_t>(chunk) * static_cast<std::size_t>(channels));
        outChunk.resize(static_cast<std::size_t>(chunk) * static_cast<std::size_t>(outChannels));
        in.assign(static_cast<std::size_t>(channels), std::vector<float>(b));
        out.assign(static_cast<std::size_t>(outChannels), std::vector<float>(b));
        rate = job.source->sampleRate();
    }

    // The automation's values for a block that starts at time t.
    const std::vector<host::ParamChange>& changes(double t) {
        // The returned list is this one reused buffer: it holds good only until the next call.
        scratch.clear();
        for (const AutomationTrack& a : job.automation)
            scratch.push_back({a.id, job.controller->plainToNormalized(a.id, a.plain.valueAt(t))});
        return scratch;
    }

    // Output of the pre-roll is overwritten later and result.frames stays at 0, so neither the
    // file nor the automation clock sees it. Automation is held at its value for time 0
    // throughout.
    void preroll() {
        for (int c = 0; c < channels && job.stereo == nullptr; ++c) {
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

    // Fills `in` with the next block of the input, taken from the chunk read
    // ahead: a whole block, fewer frames only at the end of the input.
    std::int32_t nextBlock() {
        std::int32_t filled = 0;
        const auto ch = static_cast<std::size_t>(channels);
        while (filled < job.block) {
            if (inAt == inHave) {
                // A read may return fewer frames than asked for without ending the input; only 0
                // or less does. inputEnded then keeps the source from being read again.
                std::int64_t n = inputEnded ? 0 : job.source->read(inChunk.data(), chunk);
                if (n <= 0) {
                    inputEnded = true;
                    break;
                }
                inHave = n;
                inAt = 0;
            }
            // A block may straddle two chunks. With blocks of 1000 and a chunk of 65536, the 66th
            // block takes the last 536 frames of one chunk and 464 of the next.
            const auto take = static_cast<std::int32_t>(std::min<std::int64_t>(job.block - filled, inHave - inAt));
            const float* from = inChunk.data() + static_cast<std::size_t>(inAt) * ch;
            if (ch == 1) std::copy(from, from + take, in[0].data() + filled);
            else
                for (std::size_t c = 0; c < ch; ++c)
                    for (std::int32_t k = 0; k < take; ++k)
                        in[c][static_cast<std::size_t>(filled + k)] = from[static_cast<std::size_t>(k) * ch + c];
            inAt += take;
            filled += take;
        }
        return filled;
    }

    // Processes n frames already in `in` and adds them to the output chunk,
    // written when full; tracks the peak and whether the block was silent.
    bool block(std::int32_t n, RenderResult& result, bool& quiet, std::string& error) {
        // Counted from the frames already rendered, so the time runs on through the tail.
        double t = static_cast<double>(result.frames) / rate;
        const auto ch = static_cast<std::size_t>(outChannels);
        float* to = outChunk.data() + static_cast<std::size_t>(outHave) * ch;
        float peak = result.peak;
        bool loud = false;
        if (job.stereo != nullptr) {
            // With a mono input, in.back() is in[0], so both pointers name the same channel and
            // stay valid.
            const float* x[2] = {in[0].data(), in.back().data()};
            float* y[2] = {out[0].data(), out[1].data()};
            job.stereo->processChannels(x, y, n, changes(t));
        }
        for (std::size_t c = 0; c < ch; ++c) {
            float* y = out[c].data();
            if (job.stereo == nullptr) {
                const float* x = in[c].data();
                job.processors[c]->process(x, y, n, changes(t));
                // At 100 % the plug-in's bits pass untouched.
                if (job.mix != 1.0f)
                    for (std::int32_t k = 0; k < n; ++k) y[k] = y[k] * job.mix + x[k] * (1.0f - job.mix);
            }
            for (std::int32_t k = 0; k < n; ++k) {
                const float a = std::fabs(y[k]);
                // Written as a negated comparison so that NaN gets in too. It is recorded as
                // infinity, which no later sample can lower.
                if (!(a <= peak)) peak = std::isnan(a) ? INFINITY : a;  // rare once the loudest is past
                // NaN fails the comparison as well and so counts as loud, which keeps an automatic
                // tail from ending on it.
                loud = loud || !(a < silenceLevel);
            }
            if (ch == 1) std::copy(y, y + n, to);
            else
                for (std::int32_t k = 0; k < n; ++k) to[static_cast<std::size_t>(k) * ch + c] = y[k];
        }
        result.peak = peak;
        quiet = !loud;
        outHave += n;
        result.frames += n;
        // Flushes as soon as another full block might not fit, which is what keeps the next call
        // within outChunk. With blocks of 1000 and a chunk of 65536 that is after 65000 frames.
        return outHave + job.block <= chunk || flush(error);
    }

    bool flush(std::string& error) {
        if (outHave > 0 && !job.output->write(outChunk.data(), outHave, error)) return false;
        outHave = 0;
        return true;
    }

    void silence() {
        for (auto& c : in) std::fill(c.begin(), c.end(), 0.0f);
    }

    const RenderJob& job;
    int channels;        // of the input
    int outChannels;     // of the output
    std::int64_t chunk;  // frames per read and per write
    double rate;
    std::vector<float> inChunk, outChunk;  // interleaved
    std::int64_t inAt = 0, inHave = 0, outHave = 0;
    bool inputEnded = false;
    std::vector<std::vector<float>> in, out;  // one block per channel
    std::vector<host::ParamChange> scratch;
};

}  // namespace

bool runRender(const RenderJob& job, RenderResult& result, int& code, std::string& error) {
    result = {};
    Renderer r(job);
    const double sr = job.source->sampleRate();
    std::int64_t inputFrames = job.source->frames();
    std::int64_t fixedTail = job.tail ? static_cast<std::int64_t>(std::llround(*job.tail * sr)) : 0;
    // An automatic tail has no known length, so only the input is counted here.
    std::int64_t expected = inputFrames < 0 ? -1 : inputFrames + fixedTail;
    Progress progress(job.progress, expected);
    auto stopped = [&] {
        if (renderStop == 0) return false;
        code = exitInterrupted;
        error = "interrupted; nothing written";
        return true;
    };
    auto failedWrite = [&] {
        code = exitOutput;
        return false;
    };

    r.preroll();
    bool quiet = false;
    for (;;) {
        if (stopped()) return false;
        const std::int32_t n = r.nextBlock();
        if (n == 0) break;
        if (!r.block(n, result, quiet, error)) return failedWrite();
        progress.update(result.frames);
    }
    // Asked only now, when the source has been read to its end.
    result.damage = job.source->damage();

    // The tail: the input has ended, the plug-in may still ring.
    r.silence();
    std::int64_t tailDone = 0, quietFrames = 0;
    // At 48000 Hz this is 480 frames, so with blocks of 256 two silent blocks in a row end the
    // tail.
    const std::int64_t quietNeeded = static_cast<std::int64_t>(std::ceil(silenceSeconds * sr));
    const std::int64_t tailLimit =
        job.tail ? fixedTail : static_cast<std::int64_t>(std::llround(maxAutoTailSeconds * sr));
    while (tailDone < tailLimit) {
        // A tail of fixed length runs to its end even when the output is silent.
        if (!job.tail && quietFrames >= quietNeeded) break;
        if (stopped()) return false;
        auto n = static_cast<std::int32_t>(std::min<std::int64_t>(job.block, tailLimit - tailDone));
        if (!r.block(n, result, quiet, error)) return failedWrite();
        tailDone += n;
        // A block counts as a whole: one loud sample in it starts the count again from 0.
        quietFrames = quiet ? quietFrames + n : 0;
        progress.update(result.frames);
    }
    // The last chunk is seldom full, so what is left in it has to be written here.
    if (!r.flush(error)) return failedWrite();
    progress.finish();
    result.seconds = progress.elapsed();
    return true;
}

}  // namespace render
