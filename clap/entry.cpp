// The library's one export, clap_entry. It is kept out of the plug-ins'
// static library, as the VST 3 module's entry points are, so that test
// programs can link that library whole without exporting anything.
//
// init and deinit come in matched pairs but may also repeat (a host that
// scans, then loads): a count of open inits, and the factory only while it
// is above zero. The library needs nothing set up, and the path it is given
// (the file, or for some hosts its folder) is never used.
#include <atomic>
#include <cstring>

#include "clap/factory.h"
#include "clap_abi/entry.h"

#if defined(_WIN32)
// Exported by the module definition file (cmake/sweepcomb_clap.def).
#define SWEEPCOMB_CLAP_EXPORT
#else
#define SWEEPCOMB_CLAP_EXPORT __attribute__((visibility("default")))
#endif

using namespace clap;

namespace {

std::atomic<int> openInits{0};

bool entryInit(const char*) {
    openInits.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

// An unmatched deinit leaves the count at zero.
void entryDeinit() {
    int n = openInits.load(std::memory_order_acquire);
    while (n > 0 && !openInits.compare_exchange_weak(n, n - 1, std::memory_order_acq_rel)) {
    }
}

const void* entryGetFactory(const char* id) {
    if (id == nullptr || openInits.load(std::memory_order_acquire) == 0) return nullptr;
    return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &clapFactory : nullptr;
}

}  // namespace

extern "C" {
SWEEPCOMB_CLAP_EXPORT extern const clap_plugin_entry_t clap_entry;
}

const clap_plugin_entry_t clap_entry = {
    .clap_version = CLAP_VERSION,
    .init = entryInit,
    .deinit = entryDeinit,
    .get_factory = entryGetFactory,
};
