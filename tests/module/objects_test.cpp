// One block, several faces, one reference count: queries and references of
// the processor and the controller through every face.
#include "bundle_fixture.h"
#include "data/descriptions.h"
#include "vst3/controller.h"
#include "vst3/processor.h"

using namespace vst3;

namespace {

// Checks that all the pointers handed out for one object act on a single block with a single
// count. The helpers call through whichever face they are given, and the fixture creates an
// object, works out its faces and compares its answers with a table. Each test supplies the face
// count and the table, and both must match the block's real layout.
uint32 addRef(void* face) { return static_cast<FUnknown*>(face)->vtbl->addRef(face); }
uint32 release(void* face) { return static_cast<FUnknown*>(face)->vtbl->release(face); }
tresult query(void* face, const Uid& iid, void** obj) {
    return static_cast<FUnknown*>(face)->vtbl->queryInterface(face, iid.bytes, obj);
}

struct Answer {
    const Uid* iid;
    int face;  // -1: not answered
};

class ObjectTest : public BundleTest {
protected:
    // Creates the object and returns its faces, block start first.
    std::vector<void*> create(const Uid& cid, int faceCount) {
        void* first = nullptr;
        EXPECT_EQ(f->createInstance(factory, cid.bytes, Steinberg_FUnknown_iid.bytes, &first), kResultOk);
        std::vector<void*> faces;
        // Faces are consecutive pointers, at offsets 0, 8 and 16 with 8-byte pointers. A faceCount
        // above the real number would yield a pointer that is no face, and calling through it is
        // undefined.
        for (int i = 0; i < faceCount; ++i) faces.push_back(static_cast<char*>(first) + i * sizeof(void*));
        return faces;
    }

    // Every face gives the same answers, each answer counts one reference.
    void checkQueries(const Uid& cid, int faceCount, const std::vector<Answer>& answers) {
        auto faces = create(cid, faceCount);
        // The reference that creation handed out.
        uint32 count = 1;
        for (void* through : faces) {
            for (const Answer& a : answers) {
                void* obj = reinterpret_cast<void*>(1);
                tresult r = query(through, *a.iid, &obj);
                if (a.face < 0) {
                    EXPECT_EQ(r, kNoInterface);
                    EXPECT_EQ(obj, nullptr);
                    // addRef returns the new count, so a reference leaked by the refused query
                    // would show as count + 2. The release after it restores the tally.
                    EXPECT_EQ(addRef(through), count + 1) << "a refused query counts nothing";
                    release(through);
                } else {
                    EXPECT_EQ(r, kResultOk);
                    // The same interface must give the same address whichever face was asked.
                    EXPECT_EQ(obj, faces[a.face]);
                    // Each answer must be given back below. The processor answers 5 interfaces
                    // through 3 faces, so with the creation reference count ends at 16, and the
                    // releases return 15 down to 0.
                    ++count;
                }
            }
        }
        // Give back every reference, through rotating faces; the last frees the block.
        for (uint32 i = 0; i < count; ++i) EXPECT_EQ(release(faces[i % faces.size()]), count - 1 - i);
    }
};

}  // namespace

TEST_F(ObjectTest, ProcessorAnswersThroughEveryFace) {
    checkQueries(dataPluginCID, 3,
                 {{&Steinberg_FUnknown_iid, 0},
                  {&Steinberg_IPluginBase_iid, 0},
                  {&Steinberg_Vst_IComponent_iid, 0},
                  {&Steinberg_Vst_IAudioProcessor_iid, 1},
                  {&Steinberg_Vst_IProcessContextRequirements_iid, 2},
                  {&Steinberg_Vst_IEditController_iid, -1},
                  {&Steinberg_Vst_IMidiMapping_iid, -1},
                  {&Steinberg_Vst_IConnectionPoint_iid, -1},
                  {&Steinberg_IPluginFactory_iid, -1}});
}

// Two faces answer four interfaces each, which makes 9 references with the one from creation.
TEST_F(ObjectTest, ControllerAnswersThroughEveryFace) {
    checkQueries(dataControllerCID, 2,
                 {{&Steinberg_FUnknown_iid, 0},
                  {&Steinberg_IPluginBase_iid, 0},
                  {&Steinberg_Vst_IEditController_iid, 0},
                  {&Steinberg_Vst_IMidiMapping_iid, 1},
                  {&Steinberg_Vst_IComponent_iid, -1},
                  {&Steinberg_Vst_IAudioProcessor_iid, -1},
                  {&Steinberg_Vst_IConnectionPoint_iid, -1}});
}

TEST_F(ObjectTest, ReferencesAreSharedByAllFaces) {
    auto faces = create(dataPluginCID, 3);
    void* processor = nullptr;
    // Raises the count from 1 to 2, so the addRef through another face below returns 3.
    ASSERT_EQ(query(faces[0], Steinberg_Vst_IAudioProcessor_iid, &processor), kResultOk);
    EXPECT_EQ(processor, faces[1]);
    EXPECT_EQ(addRef(faces[2]), 3u);
    EXPECT_EQ(release(faces[2]), 2u);
    EXPECT_EQ(release(processor), 1u);
    EXPECT_EQ(addRef(faces[0]), 2u);
    EXPECT_EQ(release(faces[0]), 1u) << "addRef then release keeps the object alive";
    // Gives back the creation reference and frees the block, after which no pointer in faces may
    // be used.
    EXPECT_EQ(release(faces[0]), 0u);
}
