#include "clap_driver.h"

#include <cstring>

#include "data/descriptions.h"
#include "data/parameters.h"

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

Mono::Mono(clap_host::Offers offers) : lib(library()), host(offers) {
    if (lib) instance = mono(*lib, host);
}

void Mono::start(double rate, std::uint32_t maxBlock, const double* x0, bool place) {
    ASSERT_TRUE(instance);
    if (x0 != nullptr) {
        clap_host::EventList values;
        for (std::uint32_t k = 0; k < parameterCount; ++k) values.param(0, k, x0[k]);
        instance->flush(values.list());
    }
    ASSERT_TRUE(instance->start(rate, maxBlock));
    buffers =
        std::make_unique<clap_host::Buffers>(std::vector<std::uint32_t>{1}, std::vector<std::uint32_t>{1}, maxBlock);
    inPlace = place;
    if (inPlace) buffers->inPlace();
}

std::int32_t Mono::block(const float* in, float* out, std::uint32_t n, const clap_host::EventList& events) {
    std::memcpy(buffers->in(0, 0), in, sizeof(float) * n);
    const std::int32_t status = instance->process(buffers->block(n, events.list()));
    std::memcpy(out, buffers->outputPointers[0][0], sizeof(float) * n);
    lastMask = buffers->outputs[0].constant_mask;
    return status;
}

}  // namespace reference
