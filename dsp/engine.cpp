#include "dsp/engine.h"

void engine_init(engine* e) { dh_flanger_setup(&e->flanger); }

void engine_set_sample_rate(engine* e, float sample_rate) { dh_flanger_prepare(&e->flanger, sample_rate); }

uint64_t engine_mem_req(const engine* e) { return dh_comb_memory_size(&e->flanger.comb); }

void engine_mem_set(engine* e, void* block) { dh_comb_attach_memory(&e->flanger.memory, block); }

void engine_reset(engine* e) { dh_flanger_clear(&e->flanger); }

void engine_set_parameter(engine* e, uint64_t index, float value) {
  dh_flanger_set_parameter(&e->flanger, index, value);
}

void engine_process(engine* e, const float* const* x, float* const* y, uint64_t n) {
  dh_flanger* f = &e->flanger;
  dh_lfo_update_coeffs_ctrl(&f->lfo);
  dh_comb_update_coeffs_ctrl(&f->comb);
  const float* in = x[0];
  float* out = y[0];
  for (uint64_t i = 0; i < n; ++i) {
    const float s = dh_lfo_tick(&f->lfo);
    f->comb.ff_delay = f->centre_delay + (s * f->amount);
    dh_comb_update_coeffs_ctrl(&f->comb);
    dh_comb_update_coeffs_sample(&f->comb);
    out[i] = dh_comb_tick(&f->comb, &f->memory, in[i]);
  }
}
