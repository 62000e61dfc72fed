// Byte order of IDs and the result-code values per platform, seen through the
// built module as a host sees it: IDs laid out by this platform's rule are
// recognised, the same IDs in the other platform's order are not.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "data/descriptions.h"
#include "host/module_loader.h"
#include "vst3/component.h"
#include "vst3/controller.h"
#include "vst3/factory.h"
#include "vst3/processor.h"

namespace {

using Bytes = std::array<unsigned char, 16>;
using Words = std::array<std::uint32_t, 4>;

// The two layouts, written out here independently of makeUid.
Bytes msbFirst(const Words& w) {
    // The shift runs 24, 16, 8, 0, so 0xE831FF31 becomes E8 31 FF 31 whatever the byte order of
    // the processor.
    Bytes b{};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i) b[4 * k + i] = static_cast<unsigned char>(w[k] >> (24 - 8 * i));
    return b;
}

// Reverses the first four bytes and swaps each of the next two pairs; the last eight stay. The
// words 0x22888DDB and 0x156E45AE give DB 8D 88 22 6E 15 AE 45.
Bytes comGuid(const Words& w) {
    Bytes b = msbFirst(w);
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
    std::swap(b[4], b[5]);
    std::swap(b[6], b[7]);
    return b;
}

#if defined(_WIN32)
// A constant instead of conditional code in each test, so both layouts are compiled and checked on
// every platform.
const bool onWindows = true;
#else
const bool onWindows = false;
#endif
Bytes native(const Words& w) { return onWindows ? comGuid(w) : msbFirst(w); }
// Useful only for an ID whose first eight bytes change under the swaps; otherwise both layouts
// would be the same and a refusal could not be expected.
Bytes foreign(const Words& w) { return onWindows ? msbFirst(w) : comGuid(w); }

// Points into b without copying. A temporary from native() or foreign() lives until the end of the
// full expression, which is long enough for a call but not for keeping the pointer.
const char* id(const Bytes& b) { return reinterpret_cast<const char*>(b.data()); }

const Words iComponent = {0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};
const Words iAudioProcessor = {0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};
const Words iEditController = {0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};
const Words iPluginBase = {0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};
const Words iPluginFactory3 = {0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931};
const Words pluginCid = {dataPluginCIDWords[0], dataPluginCIDWords[1], dataPluginCIDWords[2], dataPluginCIDWords[3]};
const Words controllerCid = {dataControllerCIDWords[0], dataControllerCIDWords[1], dataControllerCIDWords[2],
                             dataControllerCIDWords[3]};

// The values hosts of each platform expect, as literals.
const vst3::tresult noInterface = onWindows ? static_cast<vst3::tresult>(0x80004002u) : -1;

TEST(IdOrder, DeclaredIdsHaveThePublishedBytesOfThisPlatform) {
    // Bytes from the published tables, one layout per platform.
    const Bytes linuxComponent = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                  0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    const Bytes windowsComponent = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                    0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    // Both helpers are held against literal bytes on each platform, because the class ID checks
    // below and the other tests build their expectations with them.
    EXPECT_EQ(msbFirst(iComponent), linuxComponent);
    EXPECT_EQ(comGuid(iComponent), windowsComponent);
    EXPECT_EQ(
        std::memcmp(vst3::Steinberg_Vst_IComponent_iid.bytes, id(onWindows ? windowsComponent : linuxComponent), 16),
        0);
    EXPECT_EQ(std::memcmp(dataPluginCID.bytes, id(native(pluginCid)), 16), 0);
    EXPECT_EQ(std::memcmp(dataControllerCID.bytes, id(native(controllerCid)), 16), 0);
}

class IdOrderModule : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        module = host::Module::load(SWEEPCOMB_BUNDLE, error);
        ASSERT_NE(module, nullptr) << error;
        // Borrowed from the module, which the fixture must keep for as long as the factory is
        // used.
        factory = module->factory();
    }
    // Runs before the fixture's members are destroyed, so the objects are released while the
    // module is still held.
    void TearDown() override {
        for (vst3::FUnknown* o : created)
            if (o != nullptr) o->vtbl->release(o);
    }
    // Each success hands one reference to the fixture, which TearDown gives back. A refused
    // creation is not recorded, so there is nothing to release for it.
    vst3::tresult create(const Bytes& cid, const Bytes& iid, void** obj) {
        vst3::tresult r = factory->vtbl->createInstance(factory, id(cid), id(iid), obj);
        if (r == vst3::kResultOk) created.push_back(static_cast<vst3::FUnknown*>(*obj));
        return r;
    }
    std::unique_ptr<host::Module> module;
    vst3::IPluginFactory3* factory = nullptr;
    std::vector<vst3::FUnknown*> created;
};

TEST_F(IdOrderModule, FactoryKnowsItsClassesOnlyInThisPlatformsOrder) {
    void* obj = reinterpret_cast<void*>(1);
    // Only one of the two IDs is in the wrong order in each refused call, so the class and the
    // interface lookup are tested separately. The two successes at the end show that the order
    // alone caused the refusals.
    EXPECT_EQ(create(foreign(pluginCid), native(iComponent), &obj), noInterface);
    EXPECT_EQ(create(foreign(controllerCid), native(iEditController), &obj), noInterface);
    EXPECT_EQ(create(native(pluginCid), foreign(iComponent), &obj), noInterface);
    EXPECT_EQ(create(native(controllerCid), foreign(iEditController), &obj), noInterface);
    EXPECT_EQ(create(native(pluginCid), native(iComponent), &obj), vst3::kResultOk);
    EXPECT_EQ(create(native(controllerCid), native(iEditController), &obj), vst3::kResultOk);
}

TEST_F(IdOrderModule, QueriesAnswerOnlyThisPlatformsOrder) {
    // Starts as a non-null marker, so the null expected after the refusal proves that the call
    // cleared it.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->vtbl->queryInterface(factory, id(foreign(iPluginFactory3)), &obj), noInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(factory->vtbl->queryInterface(factory, id(native(iPluginFactory3)), &obj), vst3::kResultOk);

    ASSERT_EQ(create(native(pluginCid), native(iComponent), &obj), vst3::kResultOk);
    auto* component = static_cast<vst3::FUnknown*>(obj);
    for (const Words* w : {&iAudioProcessor, &iPluginBase, &iComponent}) {
        void* face = reinterpret_cast<void*>(1);
        EXPECT_EQ(component->vtbl->queryInterface(component, id(foreign(*w)), &face), noInterface);
        EXPECT_EQ(face, nullptr);
        // Must be fatal, because the next line follows the pointer.
        ASSERT_EQ(component->vtbl->queryInterface(component, id(native(*w)), &face), vst3::kResultOk);
        // Gives back the reference the successful query added; otherwise the count checked after
        // the loop would be too high.
        static_cast<vst3::FUnknown*>(face)->vtbl->release(face);
    }
    // Nothing but the creator's reference is left.
    EXPECT_EQ(component->vtbl->addRef(component), 2u);
    // Undoes the addRef above, 2 back to 1, and leaves the last reference to TearDown.
    EXPECT_EQ(component->vtbl->release(component), 1u);
}

}  // namespace
