// The built CLAP plug-in driven as a host drives it, through the project's
// own CLAP host (clap_host/): the library, the mono or the stereo plug-in
// made by its factory for a test host, run block by block. Beside vst3_reference.h for
// the tests that compare the formats (CLAP, LV2).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clap_host/events.h"
#include "clap_host/host.h"
#include "clap_host/instance.h"
#include "clap_host/library.h"

namespace reference {

// The built sweepcomb.clap, loaded and initialised (with initPath, when
// given, in place of its own path).
std::unique_ptr<clap_host::Library> library(const std::string& initPath = "");

// The mono plug-in made and initialised for host; fails the test if it
// cannot be.
std::unique_ptr<clap_host::Instance> mono(const clap_host::Library& lib, const clap_host::Host& host);

// The stereo plug-in, likewise.
std::unique_ptr<clap_host::Instance> stereo(const clap_host::Library& lib, const clap_host::Host& host);

// A plug-in with one main port each way of `channels` channels, as a host
// runs it; ids: its parameters' CLAP ids in the order of its table.
class Driven {
public:
    Driven(const char* id, std::uint32_t channels, std::vector<clap::clap_id> ids, clap_host::Offers offers);
    explicit operator bool() const { return instance != nullptr; }

    // The normalized values x0 (null: the defaults) through an inactive
    // flush, then activated and started: the effect starts on them.
    void start(double rate, std::uint32_t maxBlock, const double* x0 = nullptr, bool inPlace = false);
    // One block: in[c] copied to the input buffers, the outputs copied to out[c].
    std::int32_t blockChannels(const float* const* in, float* const* out, std::uint32_t n,
                               const clap_host::EventList& events);

    std::unique_ptr<clap_host::Library> lib;
    clap_host::Host host;
    std::unique_ptr<clap_host::Instance> instance;
    std::unique_ptr<clap_host::Buffers> buffers;
    std::uint32_t channels;
    std::vector<clap::clap_id> ids;
    bool inPlace = false;
    std::uint64_t lastMask = 0;  // the output's constant mask after the last block
};

// The mono plug-in with one mono port each way.
class Mono : public Driven {
public:
    explicit Mono(clap_host::Offers offers = clap_host::Offers::all());
    std::int32_t block(const float* in, float* out, std::uint32_t n, const clap_host::EventList& events) {
        return blockChannels(&in, &out, n, events);
    }
};

// The stereo plug-in with one stereo port each way.
class Stereo : public Driven {
public:
    explicit Stereo(clap_host::Offers offers = clap_host::Offers::all());
};

}  // namespace reference
