// An engine set up the way the processor does it: init, the parameter
// defaults, a sample rate, a memory block of the requested size, a reset.
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/engine.h"

struct engine_fixture {
    engine e;
    std::vector<float> mem;

    explicit engine_fixture(float rate = 48000.0f) {
        engine_init(&e);
        engine_set_parameter(&e, engine_param_rate, 1.0f);
        engine_set_parameter(&e, engine_param_amount, 50.0f);
        engine_set_parameter(&e, engine_param_feedback, 0.0f);
        activate(rate);
    }
    void activate(float rate) {
        engine_set_sample_rate(&e, rate);
        mem.assign(engine_mem_req(&e) / sizeof(float), 1.0f);
        engine_mem_set(&e, mem.data());
        engine_reset(&e);
    }
};
