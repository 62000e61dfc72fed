// The factory as a host sees it: descriptions byte for byte, refusals, and
// every class/interface combination of createInstance.
#include <cstring>

#include "bundle_fixture.h"
#include "data/descriptions.h"
#include "vst3/controller.h"
#include "vst3/processor.h"

using namespace vst3;

namespace {

// Checks what the factory writes into a host's structures and pointers, and also what it must
// leave alone. Structures are filled with this marker byte before a call, so the tests can tell
// written bytes from untouched ones. Output pointers start as non-null values for the same reason:
// a stored null and an unchanged pointer are different answers. The marker has to be non-zero, or
// a field cleared to its end would pass as untouched.
constexpr unsigned char kFill = 0xAB;

// Overwrites the whole object with memset, so T must be a plain structure without constructors or
// owned members that matter.
template <class T>
T filled() {
    T t;
    std::memset(&t, kFill, sizeof t);
    return t;
}

// An 8-bit field holds text, its terminator, and the caller's bytes after it.
template <std::size_t N>
void expectText(const char (&field)[N], const char* text) {
    // For "Vormaxel" n is 8: bytes 0 to 7 are the text, byte 8 is the terminator, and everything
    // from byte 9 on must still be the marker. An empty text puts the terminator at byte 0.
    std::size_t n = std::strlen(text);
    EXPECT_EQ(std::string(field, n), text);
    EXPECT_EQ(field[n], '\0') << "terminator after \"" << text << "\"";
    // ASSERT stops at the first wrong byte, so one bad field does not print a message for each
    // byte. It leaves only this helper, and the calling test goes on.
    for (std::size_t i = n + 1; i < N; ++i) {
        ASSERT_EQ(static_cast<unsigned char>(field[i]), kFill) << "byte " << i << " after \"" << text << "\"";
    }
}

// A UTF-16 field copied whole: the text, then zeros to the end.
void expectTextW(const char16 (&field)[64], const std::u16string& text) {
    EXPECT_EQ(std::u16string(field, text.size()), text);
    for (std::size_t i = text.size(); i < 64; ++i) ASSERT_EQ(field[i], 0) << "unit " << i;
}

bool allFill(const void* p, std::size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        if (b[i] != kFill) return false;
    }
    return true;
}

// Expected values for one class, shared by the three description formats. The name is held twice
// because the Unicode format returns it in UTF-16, while category and subCategories are 8-bit
// there too.
struct ClassCase {
    const Uid* cid;
    const char* category;
    const char* name;
    std::u16string nameW;
    uint32 classFlags;
    const char* subCategories;
};

// Row order is the factory's index order, processor at 0 and controller at 1, since the test uses
// one index for both.
const ClassCase classCases[2] = {
    {&dataPluginCID, "Audio Module Class", "Dravenholt flanger example", u"Dravenholt flanger example", 1,
     "Fx|Modulation"},
    {&dataControllerCID, "Component Controller Class", "Dravenholt flanger example Controller",
     u"Dravenholt flanger example Controller", 0, ""},
};

}  // namespace

TEST_F(BundleTest, FactoryInfoNamesTheVendor) {
    auto info = filled<PFactoryInfo>();
    ASSERT_EQ(f->getFactoryInfo(factory, &info), kResultOk);
    expectText(info.vendor, "Vormaxel");
    expectText(info.url, dataVendorUrl);
    expectText(info.email, dataVendorEmail);
    EXPECT_EQ(info.flags, 16);
}

TEST_F(BundleTest, ClassDescriptionsInAllThreeFormats) {
    ASSERT_EQ(f->countClasses(factory), 2);
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const ClassCase& c = classCases[index];

        auto i1 = filled<PClassInfo>();
        ASSERT_EQ(f->getClassInfo(factory, index, &i1), kResultOk);
        // A class id is 16 raw bytes with no terminator and may contain zeros, so it is compared
        // with memcmp and not as text.
        EXPECT_EQ(std::memcmp(i1.cid, c.cid->bytes, 16), 0);
        EXPECT_EQ(i1.cardinality, 0x7FFFFFFF);
        expectText(i1.category, c.category);
        expectText(i1.name, c.name);

        auto i2 = filled<PClassInfo2>();
        ASSERT_EQ(f->getClassInfo2(factory, index, &i2), kResultOk);
        EXPECT_EQ(std::memcmp(i2.cid, c.cid->bytes, 16), 0);
        EXPECT_EQ(i2.cardinality, 0x7FFFFFFF);
        expectText(i2.category, c.category);
        expectText(i2.name, c.name);
        EXPECT_EQ(i2.classFlags, c.classFlags);
        expectText(i2.subCategories, c.subCategories);
        expectText(i2.vendor, "");
        expectText(i2.version, "1.3.0.1");
        // The 8-bit and Unicode formats carry different SDK version texts. The Unicode check below
        // expects only the shorter "VST 3.7.12", so the two cannot share one constant.
        expectText(i2.sdkVersion, "VST VST 3.7.12 | Halvo");

        auto iw = filled<PClassInfoW>();
        ASSERT_EQ(f->getClassInfoUnicode(factory, index, &iw), kResultOk);
        EXPECT_EQ(std::memcmp(iw.cid, c.cid->bytes, 16), 0);
        EXPECT_EQ(iw.cardinality, 0x7FFFFFFF);
        expectText(iw.category, c.category);
        expectTextW(iw.name, c.nameW);
        EXPECT_EQ(iw.classFlags, c.classFlags);
        expectText(iw.subCategories, c.subCategories);
        EXPECT_EQ(iw.vendor[0], 0);
        // Skips the one zero unit and checks the rest. The size is in bytes and a unit takes two,
        // hence the 2. Unlike the name, an empty vendor is not padded with zeros.
        EXPECT_TRUE(allFill(iw.vendor + 1, sizeof iw.vendor - 2)) << "an empty UTF-16 text is one zero unit";
        expectTextW(iw.version, u"1.3.0.1");
        expectTextW(iw.sdkVersion, u"VST 3.7.12");
    }
}

TEST_F(BundleTest, IndicesOutsideTheTwoClassesAreRefusedUntouched) {
    // 2 is the first index past the end, and -1 would slip through a check of the upper bound
    // alone because the index is signed.
    for (int index : {2, -1, 1000}) {
        SCOPED_TRACE(index);
        auto i1 = filled<PClassInfo>();
        auto i2 = filled<PClassInfo2>();
        auto iw = filled<PClassInfoW>();
        EXPECT_EQ(f->getClassInfo(factory, index, &i1), kInvalidArgument);
        EXPECT_EQ(f->getClassInfo2(factory, index, &i2), kInvalidArgument);
        EXPECT_EQ(f->getClassInfoUnicode(factory, index, &iw), kInvalidArgument);
        EXPECT_TRUE(allFill(&i1, sizeof i1));
        EXPECT_TRUE(allFill(&i2, sizeof i2));
        EXPECT_TRUE(allFill(&iw, sizeof iw));
    }
}

TEST_F(BundleTest, FactoryAnswersItsFourInterfacesWithoutCounting) {
    struct {
        const Uid* iid;
        bool answers;
    } cases[] = {
        {&Steinberg_FUnknown_iid, true},
        {&Steinberg_IPluginFactory_iid, true},
        {&Steinberg_IPluginFactory2_iid, true},
        {&Steinberg_IPluginFactory3_iid, true},
        {&Steinberg_Vst_IComponent_iid, false},
        {&Steinberg_IPluginBase_iid, false},
        {&Steinberg_Vst_IEditController_iid, false},
    };
    for (auto& c : cases) {
        // Starts non-null so that a refused query is seen to store null. A refused interface in
        // createInstance behaves differently and leaves the pointer as it was.
        void* obj = reinterpret_cast<void*>(1);
        tresult r = f->queryInterface(factory, c.iid->bytes, &obj);
        EXPECT_EQ(r, c.answers ? kResultOk : kNoInterface);
        EXPECT_EQ(obj, c.answers ? static_cast<void*>(factory) : nullptr);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f->addRef(factory), 1u);
        EXPECT_EQ(f->release(factory), 1u);
    }
    // One release more than the addRef calls: the answer is still 1 and the factory still works,
    // so a host's unbalanced release does no harm.
    EXPECT_EQ(f->release(factory), 1u);
    EXPECT_EQ(f->countClasses(factory), 2) << "the factory stays usable";
    EXPECT_EQ(f->setHostContext(factory, nullptr), kNotImplemented);
}

// Tells three outcomes apart: success stores a face, a known class with a refused interface leaves
// obj unchanged, and an unknown class stores null. IMidiMapping is refused for the controller here
// although the finished object answers it through queryInterface, so a host must create the
// controller by another interface first.
TEST_F(BundleTest, CreateInstanceForEveryClassAndInterface) {
    static const Uid unknownCid = makeUid(1, 2, 3, 4);
    // face: which pointer of the new block is handed out (-1: refused).
    struct {
        const Uid* cid;
        const Uid* iid;
        tresult result;
        int face;
    } cases[] = {
        {&dataPluginCID, &Steinberg_FUnknown_iid, kResultOk, 0},
        {&dataPluginCID, &Steinberg_IPluginBase_iid, kResultOk, 0},
        {&dataPluginCID, &Steinberg_Vst_IComponent_iid, kResultOk, 0},
        {&dataPluginCID, &Steinberg_Vst_IAudioProcessor_iid, kResultOk, 1},
        {&dataPluginCID, &Steinberg_Vst_IProcessContextRequirements_iid, kResultOk, 2},
        {&dataPluginCID, &Steinberg_Vst_IEditController_iid, kNoInterface, -1},
        {&dataPluginCID, &Steinberg_Vst_IMidiMapping_iid, kNoInterface, -1},
        {&dataPluginCID, &Steinberg_IPluginFactory_iid, kNoInterface, -1},
        {&dataControllerCID, &Steinberg_FUnknown_iid, kResultOk, 0},
        {&dataControllerCID, &Steinberg_IPluginBase_iid, kResultOk, 0},
        {&dataControllerCID, &Steinberg_Vst_IEditController_iid, kResultOk, 0},
        {&dataControllerCID, &Steinberg_Vst_IMidiMapping_iid, kNoInterface, -1},
        {&dataControllerCID, &Steinberg_Vst_IComponent_iid, kNoInterface, -1},
        {&dataControllerCID, &Steinberg_Vst_IAudioProcessor_iid, kNoInterface, -1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << (c.cid == &dataPluginCID ? "processor" : "controller")
                                        << ", case " << (&c - cases));
        void* sentinel = reinterpret_cast<void*>(0x1234);
        void* obj = sentinel;
        ASSERT_EQ(f->createInstance(factory, c.cid->bytes, c.iid->bytes, &obj), c.result);
        if (c.face < 0) {
            EXPECT_EQ(obj, sentinel) << "a refused interface leaves obj unchanged";
            continue;
        }
        ASSERT_NE(obj, nullptr);
        // Step back to the block start and check the face's position in it.
        void* unknownFace = nullptr;
        // The cast works for any face, because each one starts with a table pointer whose first
        // entries are the FUnknown calls.
        auto* unk = static_cast<FUnknown*>(obj);
        ASSERT_EQ(unk->vtbl->queryInterface(obj, Steinberg_FUnknown_iid.bytes, &unknownFace), kResultOk);
        // With 8-byte pointers, the processor's IAudioProcessor has face 1 and so lies 8 bytes
        // past the block start.
        EXPECT_EQ(static_cast<char*>(obj) - static_cast<char*>(unknownFace),
                  static_cast<std::ptrdiff_t>(c.face * sizeof(void*)));
        // Creation holds one reference and the query above added a second, so this release returns
        // 1 and the next one returns 0.
        EXPECT_EQ(static_cast<FUnknown*>(unknownFace)->vtbl->release(unknownFace), 1u);
        EXPECT_EQ(unk->vtbl->release(obj), 0u) << "one release through the face frees the object";
    }
    void* obj = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(f->createInstance(factory, unknownCid.bytes, Steinberg_FUnknown_iid.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr) << "an unknown class stores null";
}
