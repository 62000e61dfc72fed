// The lanes path eight lanes wide, the one unit built for AVX2 (without FMA,
// so no product can fuse into a sum); the engine runs it only on processors
// that have AVX2. Everything it makes from the shared headers has internal
// linkage (their anonymous namespaces, static helpers, no std:: templates),
// so the linker can never pick an AVX2 copy of a function for the plain
// units: the build checks that this object defines one global symbol,
// engine_lanes8_run, and nothing weak.
#include "dsp/engine_paths.h"
#include "dsp/lanes8.h"
#include "dsp/lanes_block.h"

lanes_outcome engine_lanes8_run(dh_flanger* f, float step, const float* in, float* out, uint64_t n) {
    if (!lanes_admit<lanes8>(f)) return lanes_outcome::declined;
    return lanes_run<lanes8>(f, step, in, out, n) ? lanes_outcome::ran_finite : lanes_outcome::ran;
}
