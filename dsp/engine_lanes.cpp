// The lanes path with one lane and with four (where the build has them),
// for the plain instruction set of the build.
#include "dsp/engine_paths.h"
#include "dsp/lanes1.h"
#include "dsp/lanes4.h"
#include "dsp/lanes_block.h"

namespace {

template <lane_form L>
lanes_outcome run(dh_flanger* f, float step, const float* in, float* out, uint64_t n) {
    if (!lanes_admit<L>(f)) return lanes_outcome::declined;
    return lanes_run<L>(f, step, in, out, n) ? lanes_outcome::ran_finite : lanes_outcome::ran;
}

}  // namespace

lanes_outcome engine_lanes1_run(dh_flanger* f, float step, const float* in, float* out, uint64_t n) {
    return run<lanes1>(f, step, in, out, n);
}

lanes_outcome engine_lanes4_run(dh_flanger* f, float step, const float* in, float* out, uint64_t n) {
#if defined(SWEEPCOMB_LANES4)
    return run<lanes4>(f, step, in, out, n);
#else
    (void)f, (void)step, (void)in, (void)out, (void)n;
    return lanes_outcome::declined;
#endif
}
