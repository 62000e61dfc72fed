/*
 * Backs one static FUnknown whose addRef and release both answer a constant 1, so no sequence of
 * calls ends its life; queries for other interfaces yield null.
 */
#include "host/host_context.h"

namespace host {

namespace {
vst3::tresult contextQuery(void* self, const char* iid, void** obj) {
    if (vst3::sameUid(iid, vst3::Steinberg_FUnknown_iid)) {
        *obj = self;
        return vst3::kResultOk;
    }
    *obj = nullptr;
    return vst3::kNoInterface;
}
vst3::uint32 contextRef(void*) { return 1; }
const vst3::FUnknownVtbl contextVtbl = {.queryInterface = contextQuery, .addRef = contextRef, .release = contextRef};
}  // namespace

vst3::FUnknown hostContext{&contextVtbl};

}  // namespace host
