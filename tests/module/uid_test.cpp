// The byte order of IDs on this platform, pinned on one ID whose words
// show every rule.
#include <gtest/gtest.h>

#include "vst3/component.h"

// Compares one declared ID with literal bytes, then checks that sameUid tells two IDs apart and
// matches nothing to a null first argument.
TEST(Uid, IComponentBytesFollowThePlatformOrder) {
#if defined(_WIN32)
    // Word 0xE831FF31 is stored lowest byte first, and 0xF2D54301 as two halves, each low byte
    // first; the last eight bytes keep their order.
    const unsigned char want[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                    0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
#else
    const unsigned char want[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                    0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
#endif
    EXPECT_EQ(std::memcmp(vst3::Steinberg_Vst_IComponent_iid.bytes, want, 16), 0);
}

TEST(Uid, ComparisonIsByteForByte) {
    EXPECT_TRUE(vst3::sameUid(vst3::Steinberg_Vst_IComponent_iid.bytes, vst3::Steinberg_Vst_IComponent_iid));
    EXPECT_FALSE(vst3::sameUid(vst3::Steinberg_IPluginBase_iid.bytes, vst3::Steinberg_Vst_IComponent_iid));
    EXPECT_FALSE(vst3::sameUid(nullptr, vst3::Steinberg_Vst_IComponent_iid));
}
