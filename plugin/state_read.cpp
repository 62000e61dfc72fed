#include "plugin/state_read.h"

#include <cstdlib>

using namespace vst3;

int stateRead(IBStream* s, void** buffer, std::int64_t* length) {
    *buffer = nullptr;
    if (s == nullptr) return -1;
    int64 len = 0;
    if (s->vtbl->seek(s, 0, kIBSeekEnd, nullptr) != kResultOk) return -1;
    if (s->vtbl->tell(s, &len) != kResultOk) return -1;
    if (s->vtbl->seek(s, 0, kIBSeekSet, nullptr) != kResultOk) return -1;
    if (len <= 0) {
        *length = len;
        return 0;
    }
    auto* bytes = static_cast<char*>(std::malloc(static_cast<std::size_t>(len)));
    if (bytes == nullptr) return -1;
    // read takes a 32-bit count; a host may stop short, and a short count
    // (or none) ends the load rather than spinning on a stream that gives 0.
    for (int64 got = 0; got < len;) {
        int64 left = len - got;
        int32 ask = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32>(left);
        int32 n = 0;
        s->vtbl->read(s, bytes + got, ask, &n);
        if (n != ask) {
            std::free(bytes);
            return -1;
        }
        got += n;
    }
    *buffer = bytes;
    *length = len;
    return 0;
}
