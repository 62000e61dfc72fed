// Found by fuzzing: a stream may claim any length, and the state loads used
// to allocate whatever it claimed before judging it. Now a claim above
// stateReadMaxLength is refused before any allocation or read, by the
// processor and the controller alike; below it the stream is read whole and
// then refused for not being 12 bytes.
#include <cstdint>
#include <limits>

#include "data/parameters.h"
#include "hardening/hardening_fixture.h"
#include "host/memory_stream.h"
#include "plugin/state_read.h"

using namespace vst3;

namespace {

// A stream whose end is wherever it claims; reads deliver zeros up to there.
struct ClaimingStream {
    const IBStreamVtbl* vtbl;
    int64 claimed;
    int64 pos = 0;
    int reads = 0;

    static tresult query(void*, const char*, void** obj) {
        *obj = nullptr;
        return kNoInterface;
    }
    static uint32 ref(void*) { return 1; }
    static tresult read(void* self, void* buffer, int32 n, int32* got) {
        auto* s = static_cast<ClaimingStream*>(self);
        ++s->reads;
        int64 count = std::min<int64>(n, s->claimed - s->pos);
        std::memset(buffer, 0, static_cast<std::size_t>(count));
        s->pos += count;
        if (got) *got = static_cast<int32>(count);
        return kResultOk;
    }
    static tresult write(void*, void*, int32, int32*) { return kNotImplemented; }
    static tresult seek(void* self, int64 to, int32 mode, int64* result) {
        auto* s = static_cast<ClaimingStream*>(self);
        s->pos = (mode == kIBSeekEnd ? s->claimed : mode == kIBSeekCur ? s->pos : 0) + to;
        if (result) *result = s->pos;
        return kResultOk;
    }
    static tresult tell(void* self, int64* at) {
        *at = static_cast<ClaimingStream*>(self)->pos;
        return kResultOk;
    }
    static constexpr IBStreamVtbl table = {.queryInterface = query,
                                           .addRef = ref,
                                           .release = ref,
                                           .read = read,
                                           .write = write,
                                           .seek = seek,
                                           .tell = tell};

    explicit ClaimingStream(int64 length) : vtbl(&table), claimed(length) {}
    IBStream* face() { return reinterpret_cast<IBStream*>(this); }
};

std::vector<std::uint8_t> saved(hardening::Processor& p) {
    host::MemoryStream out;
    EXPECT_EQ(p.c->vtbl->getState(p.c, out.stream()), kResultOk);
    return out.data;
}

TEST(StateLength, ClaimsAboveTheLimitAreRefusedBeforeAnyRead) {
    hardening::Processor p;
    ASSERT_EQ(p.initialize(), kResultOk);
    hardening::Controller ctl;
    ASSERT_EQ(ctl.e->vtbl->initialize(ctl.e, &hardening::hostContext), kResultOk);
    const double rateBefore = ctl.e->vtbl->getParamNormalized(ctl.e, parameterIdRate);

    for (int64 claim : {stateReadMaxLength + 1, int64{1} << 26, int64{1} << 40, std::numeric_limits<int64>::max()}) {
        SCOPED_TRACE(claim);
        ClaimingStream s(claim);
        EXPECT_EQ(p.c->vtbl->setState(p.c, s.face()), kResultFalse);
        EXPECT_EQ(s.reads, 0);
        ClaimingStream t(claim);
        EXPECT_EQ(ctl.e->vtbl->setComponentState(ctl.e, t.face()), kResultFalse);
        EXPECT_EQ(t.reads, 0);
    }
    EXPECT_EQ(saved(p), hardening::defaultState);
    EXPECT_EQ(ctl.e->vtbl->getParamNormalized(ctl.e, parameterIdRate), rateBefore);
}

TEST(StateLength, ClaimsUpToTheLimitAreReadWholeThenRefusedForTheirLength) {
    hardening::Processor p;
    ASSERT_EQ(p.initialize(), kResultOk);
    for (int64 claim : {int64{13}, stateReadMaxLength}) {
        SCOPED_TRACE(claim);
        ClaimingStream s(claim);
        EXPECT_EQ(p.c->vtbl->setState(p.c, s.face()), kResultFalse);
        EXPECT_EQ(s.pos, claim);
    }
    EXPECT_EQ(saved(p), hardening::defaultState);
}

}  // namespace
