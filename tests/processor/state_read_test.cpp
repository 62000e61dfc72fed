// Reading a whole host stream: from position 0 to the end whatever the
// starting position, and failing cleanly on every refusal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "host/memory_stream.h"
#include "plugin/state_read.h"

using namespace vst3;

namespace {

// The values all differ, so a read that began at the wrong offset cannot match by chance.
const std::vector<std::uint8_t> twelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST(StateRead, ReadsTheWholeStreamFromPositionZeroWhereverItStarts) {
    // Position 5 would leave 7 bytes and position 12 none if the read started where the stream
    // stands.
    for (int64 start : {0, 5, 12}) {
        SCOPED_TRACE(start);
        host::MemoryStream m(twelve, start);
        void* buffer = nullptr;
        // No stream has length -7, so the check below proves that the length was written.
        std::int64_t length = -7;
        ASSERT_EQ(stateRead(m.stream(), &buffer, &length), 0);
        ASSERT_EQ(length, 12);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(std::memcmp(buffer, twelve.data(), 12), 0);
        // One request covers the whole length; the stream is not read in pieces.
        EXPECT_EQ(m.readSizes, std::vector<int32>{12});
        // The buffer belongs to the caller after a success and is released with std::free.
        std::free(buffer);
    }
}

TEST(StateRead, EmptyStreamSucceedsWithoutBufferOrRead) {
    host::MemoryStream m;
    // Starts non-null so that the null seen afterwards must come from stateRead, not from this
    // initial value.
    void* buffer = &m;
    std::int64_t length = -7;
    ASSERT_EQ(stateRead(m.stream(), &buffer, &length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(m.reads, 0);
}

TEST(StateRead, RefusalsAndShortReadsFailWithNoBuffer) {
    struct Case {
        const char* name;
        void (*arrange)(host::MemoryStream&);
    };
    const Case cases[] = {
        {"seek refused", [](host::MemoryStream& m) { m.refuseSeek = true; }},
        {"tell refused", [](host::MemoryStream& m) { m.refuseTell = true; }},
        {"short read", [](host::MemoryStream& m) { m.readLimit = 11; }},
        {"read that gives nothing", [](host::MemoryStream& m) { m.readLimit = 0; }},
        {"read that reports no count", [](host::MemoryStream& m) { m.silentCounts = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stream for each case keeps one refusal from carrying over into the next.
        host::MemoryStream m(twelve);
        c.arrange(m);
        void* buffer = &m;
        std::int64_t length = 0;
        EXPECT_EQ(stateRead(m.stream(), &buffer, &length), -1);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_LE(m.reads, 1) << "a short read is never retried";
    }
}

TEST(StateRead, NullStreamFails) {
    void* buffer = nullptr;
    std::int64_t length = 0;
    EXPECT_EQ(stateRead(nullptr, &buffer, &length), -1);
}

}  // namespace
