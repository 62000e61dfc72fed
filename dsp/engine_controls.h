// Controls of one engine beyond engine.h, for effects built from several
// engines (the stereo flanger): where its LFO starts or stands, and the
// gains of its direct and swept paths.
#pragma once

#include "dsp/engine.h"

// engine_reset with the LFO at `phase` (cycles, wrapped into [0, 1)) and the
// swept delay already on the target that phase gives, so nothing glides at
// the start. At phase 0 it is engine_reset, to the bit.
void engine_reset_at_phase(engine* e, float phase);

// The LFO's phase in cycles, [0, 1).
float engine_lfo_phase(const engine* e);

// Moves the LFO to `phase` (wrapped into [0, 1)) without a reset: the swept
// delay's smoother carries the delay from where it is to the new sweep.
void engine_set_lfo_phase(engine* e, float phase);

// Targets of the comb's direct (blend) and swept (feedforward) gains, which
// the engine's gain smoothing follows; engine_init sets both to 0.7071.
void engine_set_path_gains(engine* e, float direct, float swept);
