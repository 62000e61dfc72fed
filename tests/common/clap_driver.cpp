/*
 * Loads the built CLAP library and makes plug-in instances from it for tests, turning a failed
 * load or creation into a recorded test failure and a null pointer. A Driven keeps library, host,
 * instance and buffers together for one plug-in. Its start must succeed before blockChannels runs,
 * because start makes the buffers that the blocks are copied through.
 */
#include "clap_driver.h"

#include <cstring>

#include "data/descriptions.h"
#include "data/parameters.h"
#include "data/stereo_descriptions.h"
#include "data/stereo_parameters.h"

namespace reference {

std::unique_ptr<clap_host::Library> library(const std::string& initPath) {
    std::string error;
    std::unique_ptr<clap_host::Library> lib = clap_host::Library::load(SWEEPCOMB_CLAP, error, initPath);
    if (!lib) ADD_FAILURE() << error;
    return lib;
}

std::unique_ptr<clap_host::Instance> mono(const clap_host::Library& lib, const clap_host::Host& host) {
    std::string error;
    std::unique_ptr<clap_host::Instance> i = clap_host::Instance::create(lib, host.host(), dataClapPluginId, error);
    if (!i) ADD_FAILURE() << error;
    return i;
}

std::unique_ptr<clap_host::Instance> stereo(const clap_host::Library& lib, const clap_host::Host& host) {
    std::string error;
    std::unique_ptr<clap_host::Instance> i =
        clap_host::Instance::create(lib, host.host(), dataStereoClapPluginId, error);
    if (!i) ADD_FAILURE() << error;
    return i;
}

// Members are destroyed in reverse order of declaration, so the instance goes before the host it
// was made for and the library it came from.
Driven::Driven(const char* id, std::uint32_t count, std::vector<clap::clap_id> parameterIds, clap_host::Offers offers)
    : lib(library()), host(offers), channels(count), ids(std::move(parameterIds)) {
    std::string error;
    if (lib) instance = clap_host::Instance::create(*lib, host.host(), id, error);
    // A failed load was already reported by library(), so only a failed creation is added here.
    if (lib && !instance) ADD_FAILURE() << error;
}

void Driven::start(double rate, std::uint32_t maxBlock, const double* x0, bool place) {
    // ASSERT_TRUE returns from start alone, so the caller runs on after a failure, with buffers
    // possibly still null.
    ASSERT_TRUE(instance);
    if (x0 != nullptr) {
        clap_host::EventList values;
        for (std::size_t k = 0; k < ids.size(); ++k) values.param(0, ids[k], x0[k]);
        instance->flush(values.list());
    }
    ASSERT_TRUE(instance->start(rate, maxBlock));
    buffers = std::make_unique<clap_host::Buffers>(std::vector<std::uint32_t>{channels},
                                                   std::vector<std::uint32_t>{channels}, maxBlock);
    inPlace = place;
    if (inPlace) buffers->inPlace();
}

std::int32_t Driven::blockChannels(const float* const* in, float* const* out, std::uint32_t n,
                                   const clap_host::EventList& events) {
    // n may not exceed the maxBlock given to start, which sized these buffers.
    for (std::uint32_t c = 0; c < channels; ++c) std::memcpy(buffers->in(0, c), in[c], sizeof(float) * n);
    const std::int32_t status = instance->process(buffers->block(n, events.list()));
    // Copied whatever status says, so a caller has to look at the returned status to notice a
    // failed block.
    for (std::uint32_t c = 0; c < channels; ++c) std::memcpy(out[c], buffers->outputPointers[0][c], sizeof(float) * n);
    lastMask = buffers->outputs[0].constant_mask;
    return status;
}

Mono::Mono(clap_host::Offers offers) : Driven(dataClapPluginId, 1, {0, 1, 2}, offers) {}

Stereo::Stereo(clap_host::Offers offers) : Driven(dataStereoClapPluginId, 2, {0, 1, 2, 3, 4, 5, 6}, offers) {}

}  // namespace reference
