// What the CLAP tests share: the built plug-in driven through the project's
// own CLAP host (tests/common/clap_driver.h), and the VST 3 module from the
// same build beside it as the reference for the bits.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/descriptions.h"
#include "data/parameters.h"
#include "tests/common/clap_driver.h"
#include "tests/common/vst3_reference.h"

namespace claptest {

using reference::library;
using reference::mono;
using reference::Mono;
using reference::plainOf;
using reference::testSignal;
using reference::Vst3;

inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// A plug-in's parameter texts as a user meets them in a host.
struct ParamTexts {
    const clap::clap_plugin_t* p = nullptr;
    const clap::clap_plugin_params_t* params = nullptr;

    std::string text(clap::clap_id id, double x) const {
        char t[256];
        return params->value_to_text(p, id, x, t, sizeof t) ? std::string(t) : std::string("(refused)");
    }
    // The value a text reads as, or -1 when refused.
    double read(clap::clap_id id, const char* t) const {
        double x = -1.0;
        return params->text_to_value(p, id, t, &x) ? x : -1.0;
    }

    struct Typed {
        clap::clap_id id;
        const char* typed;
        const char* shown;  // null: refused
    };
    // Each typed text reads as a value in [0, 1] that shows as `shown`, or
    // is refused.
    void expectTyped(std::initializer_list<Typed> rows) const {
        for (const Typed& r : rows) {
            SCOPED_TRACE(r.typed);
            const double x = read(r.id, r.typed);
            if (r.shown == nullptr) {
                EXPECT_EQ(x, -1.0);
                continue;
            }
            EXPECT_GE(x, 0.0);
            EXPECT_LE(x, 1.0);
            EXPECT_EQ(text(r.id, x), r.shown);
        }
    }
};

}  // namespace claptest
