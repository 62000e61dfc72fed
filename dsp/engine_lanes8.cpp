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

lanes_outcome engine_lanes8_run(dh_flanger* const* f, int count, float step, const float* const* in, float* const* out,
                                uint64_t n) {
    bool finite;
    if (count == 2) {
        if (!lanes_pair_admit<lanes8>(f[0], f[1])) return lanes_outcome::declined;
        finite = lanes_run<lanes8, 2>(f, step, in, out, n);
    } else {
        if (!lanes_admit<lanes8>(f[0])) return lanes_outcome::declined;
        finite = lanes_run<lanes8, 1>(f, step, in, out, n);
    }
    return finite ? lanes_outcome::ran_finite : lanes_outcome::ran;
}
