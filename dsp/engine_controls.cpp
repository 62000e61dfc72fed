#include "dsp/engine_controls.h"

namespace {

// p - floor(p) can round up to 1 for a tiny negative p; the LFO's phase
// must stay below 1.
float wrap_phase(float p) {
    const float w = p - dh_approx_floor(p);
    return w < 1.0f ? w : 0.0f;
}

}  // namespace

void engine_reset_at_phase(engine* e, float phase) {
    dh_flanger* f = &e->flanger;
    dh_lfo_clear(&f->lfo);
    f->lfo.phase = wrap_phase(phase);
    // dh_flanger_clear's sweep position, at this phase: the LFO's output
    // there, times the depth, around the centre.
    f->comb.ff_delay = f->centre_delay + (dh_approx_sin_cycle(f->lfo.phase) * f->amount);
    dh_comb_clear(&f->comb, &f->memory, 0.0f);
}

float engine_lfo_phase(const engine* e) { return e->flanger.lfo.phase; }

void engine_set_lfo_phase(engine* e, float phase) { e->flanger.lfo.phase = wrap_phase(phase); }

void engine_set_path_gains(engine* e, float direct, float swept) {
    e->flanger.comb.blend.target = direct;
    e->flanger.comb.ff.target = swept;
}
