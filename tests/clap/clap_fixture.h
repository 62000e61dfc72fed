// What the CLAP tests share: the built plug-in driven through the project's
// own CLAP host (tests/common/clap_driver.h), and the VST 3 module from the
// same build beside it as the reference for the bits.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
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

}  // namespace claptest
