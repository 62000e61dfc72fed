// The random automation the comparisons with the reference run under, and
// the forms they run in.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

#include "dsp/engine.h"
#include "tests/dsp/test_support.h"

namespace {

struct automation {
    std::mt19937 rng;
    bool specials;     // also non-finite and absurd values
    bool mix = false;  // also the blend and feedforward gains' targets, as a wet/dry mix moves them

    float pick(float lo, float hi, std::initializer_list<float> edges) {
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        const float r = u(rng);
        if (r < 0.15f) {
            std::uniform_int_distribution<size_t> e(0, edges.size() - 1);
            return edges.begin()[e(rng)];
        }
        return lo + (hi - lo) * u(rng);
    }
    // One change, the same for every engine in es.
    void change(std::initializer_list<engine*> es) {
        std::uniform_int_distribution<int> which(0, 9);
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        const int w = which(rng);
        uint64_t index = 0;
        float value = 0.0f;
        if (w <= 2) {
            index = engine_param_rate;
            value = pick(0.01f, 20.0f, {0.01f, 20.0f, 0.0f, 1.0f, 5000.0f, -3.0f});
        } else if (w <= 5) {
            index = engine_param_amount;
            value = pick(0.0f, 100.0f, {0.0f, 100.0f, 150.0f, 1000.0f, -200.0f, 1e9f});
        } else if (w <= 8) {
            index = engine_param_feedback;
            value = pick(-99.9f, 99.9f, {-99.9f, 99.9f, 0.0f, -0.0f, 100.0f, -100.0f});
        } else {
            index = 3;
            value = 1.0f;
        }
        if (specials && which(rng) == 0) {
            std::uniform_int_distribution<int> s(0, 2);
            const float sp[] = {nan, inf, -inf};
            value = sp[s(rng)];
        }
        for (engine* e : es) engine_set_parameter(e, index, value);
        if (mix && which(rng) < 4) {
            const float g = pick(0.0f, 1.0f, {0.0f, 0.7071f, 1.0f, -0.5f});
            const bool blend = which(rng) < 5;
            for (engine* e : es) (blend ? e->flanger.comb.blend : e->flanger.comb.ff).target = g;
        }
    }
};

// Bit patterns must match, except that with non-finite parameters any NaN
// matches any NaN: which operand's NaN an addition passes on depends on the
// order the compiler gives its operands, which no rule here pins down.
uint32_t pattern(float v, bool specials) { return specials && std::isnan(v) ? 0x7FC00000u : bits(v); }

uint64_t block_length(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 9), tiny(0, 3), small(1, 300), large(300, 5000);
    const int k = kind(rng);
    return static_cast<uint64_t>(k == 0 ? tiny(rng) : k < 7 ? small(rng) : large(rng));
}

// The reference's block, as engine_process is called.
void reference_process(engine* e, const float* const* x, float* const* y, uint64_t n) {
    dh_flanger_process(&e->flanger, x[0], y[0], n);
}

// The forms this build runs here, all but the reference itself.
std::vector<engine_form> forms_here() {
    std::vector<engine_form> v;
    for (engine_form f : {engine_form::lanes1, engine_form::lanes4, engine_form::lanes8}) {
        if (f <= engine_widest_form()) v.push_back(f);
    }
    return v;
}

// What a block leaves in the engine and the next one reads: the same in
// both engines, bit for bit (any NaN for any NaN with specials).
inline testing::AssertionResult same_state(const engine& reference, const engine& fast, bool specials) {
    const dh_flanger &a = reference.flanger, &b = fast.flanger;
    const struct {
        const char* name;
        float ref, got;
    } values[] = {{"phase", a.lfo.phase, b.lfo.phase},
                  {"ff_delay", a.comb.ff_delay, b.comb.ff_delay},
                  {"ff_delay_current", a.comb.ff_delay_current, b.comb.ff_delay_current},
                  {"ff_frac", a.comb.ff_frac, b.comb.ff_frac},
                  {"blend", a.comb.blend.current, b.comb.blend.current},
                  {"ff", a.comb.ff.current, b.comb.ff.current},
                  {"fb", a.comb.fb.current, b.comb.fb.current}};
    for (const auto& v : values) {
        if (pattern(v.ref, specials) != pattern(v.got, specials)) {
            return testing::AssertionFailure() << v.name << ": " << v.ref << " against " << v.got;
        }
    }
    if (a.comb.ff_int != b.comb.ff_int) return testing::AssertionFailure() << "ff_int";
    if (a.memory.write_index != b.memory.write_index) return testing::AssertionFailure() << "write_index";
    return testing::AssertionSuccess();
}

inline const char* form_name(engine_form f) {
    return f == engine_form::lanes8 ? "Lanes8" : f == engine_form::lanes4 ? "Lanes4" : "Lanes1";
}

}  // namespace
