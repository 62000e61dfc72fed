// The engine's operations, and the choice of the form each block runs in.
//
// A block runs on the reference (dh_flanger_process in dsp/dh_flanger.h,
// the flanger's steps one after another: the general path), on the short
// path (dsp/short_path.h, up to 7 samples) or on the lanes path
// (dsp/lanes_path.h, 1, 4 or 8 samples per operation), which restate those
// steps for speed over the same bits. These take a block when the LFO's
// phase and step lie in [0, 1), the feedback delay has landed, and
// lanes_admit agrees (a ring it can copy, the whole sweep inside it); every
// other block runs on the reference. tests/dsp compares every form with the
// reference bit for bit.
//
// The map: each step of the reference, the lanes path's function that
// restates it (after "->"), the shortcut it takes and why the bits stay.
//
// - `dh_flanger_update_coeffs_ctrl` -> `run_block`: unchanged, once per
//   block before either path.
// - `dh_comb_update_coeffs_ctrl` per sample -> dropped: the block's first
//   clears every mark and nothing sets one within a block.
// - `dh_lfo_tick`, its step, sum and `dh_approx_floor` wrap ->
//   `sweep_phases`: the wrap by compare and subtract (the sum lies in
//   [0, 2)); runs of phases at once inside one binade, where each sum is
//   exact.
// - `dh_lfo_tick`, its `dh_approx_sin_cycle` -> `sin_unit_phase`: the
//   floor dropped (the phase lies in [0, 1)), the sign by a bit flip (the
//   polynomial is never negative there).
// - the sweep target, centre + s * amount -> `target_group`: lane by lane.
// - `dh_comb_update_coeffs_sample`, the gains' `dh_smoother_tick` ->
//   `gains_run`, `comb_lanes`: a gain whose step returns its value bit for
//   bit is a constant for the block; a moving one steps in a chain of its
//   own.
// - `dh_comb_do_update_coeffs`, the feedforward `dh_smoother_tick_snap` ->
//   `smooth_group`, `delay_smooth`: a group whose steps all snap is tested
//   at once from its targets shifted by one lane; the "has it moved" test
//   dropped (a bounded delay equal to its target steps onto itself).
// - `dh_comb_do_update_coeffs`, the clamp and `dh_comb_split` ->
//   `comb_group`: truncation for the floor, no clamp and no cut, since
//   `lanes_admit` keeps every delay in [0, length) and none at -0.
// - `dh_comb_do_update_coeffs`, the feedback side -> dropped: the feedback
//   delay has landed (`run_block` checks) and never moves.
// - `dh_comb_tick` -> `comb_group`, `lanes_chunk_run`: the ring read from a
//   straight copy, so that no index wraps; the same operations lane by lane.
// - every step above, for a block of up to 7 samples -> `short_run`: the
//   same shortcuts one sample at a time, with `dh_comb_tick`'s own index
//   arithmetic over the ring in place (no copy, no pipeline).
//
// tests/dsp/check_engine_map.sh keeps the names in the map true.
#include "dsp/engine.h"

#include <cstdint>

#include "dsp/engine_paths.h"
#include "dsp/lanes4.h"

// No memory until engine_mem_set: engine_process then writes silence.
void engine_init(engine* e) {
    dh_flanger_setup(&e->flanger);
    e->flanger.memory.cells = nullptr;
    e->flanger.memory.write_index = 0;
    e->form = engine_widest_form();
}

engine_form engine_widest_form() {
#if defined(SWEEPCOMB_ENGINE_REFERENCE)
    return engine_form::reference;
#else
#if defined(__x86_64__) && !defined(SWEEPCOMB_ENGINE_SCALAR)
    if (engine_cpu_has_avx2()) return engine_form::lanes8;
#endif
#if defined(SWEEPCOMB_LANES4)
    return engine_form::lanes4;
#else
    return engine_form::lanes1;
#endif
#endif
}

bool engine_use_form(engine* e, engine_form form) {
    if (form > engine_widest_form()) return false;
    e->form = form;
    return true;
}

// The old block was sized for the old rate; it is let go so that nothing
// reads it with the new length before a new block arrives.
void engine_set_sample_rate(engine* e, float sample_rate) {
    dh_flanger_prepare(&e->flanger, sample_rate);
    e->flanger.memory.cells = nullptr;
}

uint64_t engine_mem_req(const engine* e) { return dh_comb_memory_size(&e->flanger.comb); }

void engine_mem_set(engine* e, void* block) { dh_comb_attach_memory(&e->flanger.memory, block); }

void engine_reset(engine* e) { dh_flanger_clear(&e->flanger); }

void engine_set_parameter(engine* e, uint64_t index, float value) {
    dh_flanger_set_parameter(&e->flanger, index, value);
}

namespace {

// The widest lanes path that takes the block, or declined.
lanes_outcome run_lanes(engine_form form, dh_flanger* f, float step, const float* in, float* out, uint64_t n) {
    lanes_outcome o = engine_short_run(f, step, in, out, n);
    if (o != lanes_outcome::declined) return o;
#if defined(__x86_64__) && !defined(SWEEPCOMB_ENGINE_SCALAR)
    if (form >= engine_form::lanes8) o = engine_lanes8_run(f, step, in, out, n);
#endif
    if (o == lanes_outcome::declined && form >= engine_form::lanes4) o = engine_lanes4_run(f, step, in, out, n);
    if (o == lanes_outcome::declined) o = engine_lanes1_run(f, step, in, out, n);
    return o;
}

// Both entry points' work, here so that neither calls the other through the
// symbol table.
inline bool run_block(engine* e, const float* const* x, float* const* y, uint64_t n) {
    dh_flanger* f = &e->flanger;
    dh_flanger_update_coeffs_ctrl(f);
    if (n == 0) return true;
    if (f->memory.cells == nullptr) {
        for (uint64_t i = 0; i < n; ++i) y[0][i] = 0.0f;
        return true;
    }
    const float step = dh_lfo_step(f->lfo.increment);
    const float phase = f->lfo.phase;
    const dh_comb* c = &f->comb;
    if (e->form != engine_form::reference && phase >= 0.0f && phase < 1.0f && step >= 0.0f && step < 1.0f &&
        c->fb_delay_current == c->fb_delay) {
        const lanes_outcome o = run_lanes(e->form, f, step, x[0], y[0], n);
        if (o != lanes_outcome::declined) return o == lanes_outcome::ran_finite;
    }
    // The general path: the reference's steps, sample by sample.
    for (uint64_t i = 0; i < n; ++i) y[0][i] = dh_flanger_tick(f, x[0][i]);
    return false;
}

}  // namespace

void engine_process(engine* e, const float* const* x, float* const* y, uint64_t n) { (void)run_block(e, x, y, n); }

bool engine_process_seen_finite(engine* e, const float* const* x, float* const* y, uint64_t n) {
    return run_block(e, x, y, n);
}
