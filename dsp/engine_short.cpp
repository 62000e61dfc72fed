// The short-block path (dsp/short_path.h), for the build's plain
// instruction set: a few samples gain nothing from wider vectors.
#include "dsp/engine_paths.h"
#include "dsp/short_path.h"

lanes_outcome engine_short_run(dh_flanger* f, float step, const float* in, float* out, uint64_t n) {
    if (n > short_max || !lanes_admit<lanes1>(f)) return lanes_outcome::declined;
    const dh_comb& c = f->comb;
    const dh_comb_gain* gains[lanes_gains] = {&c.blend, &c.ff, &c.fb};
    bool moving = false;
    for (const dh_comb_gain* g : gains) {
        const float next = ((g->current - g->target) * g->smoother.pole) + g->target;
        moving = moving || lanes1::bits(next) != lanes1::bits(g->current);
    }
    const bool finite = moving ? short_run<true>(f, step, in, out, n) : short_run<false>(f, step, in, out, n);
    return finite ? lanes_outcome::ran_finite : lanes_outcome::ran;
}
