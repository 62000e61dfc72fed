// The renderer's .vstpreset reader over any file. Refusal leaves the result
// untouched and says why; what it accepts lies inside the file and is read
// again the same after writing it back.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/descriptions.h"
#include "fuzz/fuzz_objects.h"
#include "host/preset_file.h"

namespace {

const vst3::Uid cid =
    vst3::makeUid(dataPluginCIDWords[0], dataPluginCIDWords[1], dataPluginCIDWords[2], dataPluginCIDWords[3]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte may give the file our magic and class ID, so that the
    // fuzzer spends its time past the header checks.
    const std::uint8_t patch = data[0];
    std::vector<std::uint8_t> file(data + 1, data + size);
    if ((patch & 1) && file.size() >= 4) std::memcpy(file.data(), "VST3", 4);
    if ((patch & 2) && file.size() >= 40) {
        const std::string text = host::presetClassIdText(cid.bytes);
        std::memcpy(file.data() + 8, text.data(), 32);
    }

    host::PresetChunks out;
    out.component = {0xAB};
    std::string error;
    // An exact copy, so that a read past the end is caught.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[file.size()]);
    if (!file.empty()) std::memcpy(exact.get(), file.data(), file.size());
    const bool ok = host::presetRead(exact.get(), file.size(), cid.bytes, out, error);
    if (!ok) {
        fuzz::check(!error.empty(), "a refused preset says why");
        fuzz::check(out.component == std::vector<std::uint8_t>{0xAB} && !out.hasController,
                    "a refused preset leaves the result untouched");
        return 0;
    }
    // Each chunk is bytes of the file (two entries may share them).
    auto inside = [&](const std::vector<std::uint8_t>& chunk) {
        return chunk.empty() || std::search(file.begin(), file.end(), chunk.begin(), chunk.end()) != file.end();
    };
    fuzz::check(inside(out.component) && inside(out.controller), "chunks lie inside the file");

    const std::vector<std::uint8_t> again =
        host::presetWrite(cid.bytes, out.component, out.hasController ? &out.controller : nullptr);
    host::PresetChunks back;
    std::string error2;
    fuzz::check(host::presetRead(again.data(), again.size(), cid.bytes, back, error2), "a written preset reads");
    fuzz::check(
        back.component == out.component && back.hasController == out.hasController && back.controller == out.controller,
        "a written preset reads back the same chunks");
    return 0;
}
