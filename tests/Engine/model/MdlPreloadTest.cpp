// Preloading over the writer's 'basic' model stored under many file ids of
// the in-memory archive, whose reads are done at once.

#include "Engine/model/MdlPreload.h"
#include "Engine/model/Model.h"
#include "MdlGrFixture.h"

namespace {

class MdlPreloadTest : public MdlGrTest {
protected:
    void TearDown() override {
        ModelShutdown();
        MdlGrTest::TearDown();
    }
    std::u16string Put(FileId id) {
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, &error);
        EXPECT_EQ(FileWrite(f, m_bytes.data(), static_cast<uint32_t>(m_bytes.size())), 1u);
        HandleClose(f);
        char16_t name[4];
        FileMakeName(id, name);
        return name;
    }

    std::vector<uint8_t> m_bytes = MdlFixtureBytes("basic");
};

}  // namespace

TEST_F(MdlPreloadTest, FortyPreloadsKeepTheThirtyTwoAskedForLast) {
    std::vector<std::u16string> names;
    for (FileId i = 0; i < 40; ++i) names.push_back(Put(0x3701 + i));
    for (const auto& n : names) EXPECT_EQ(ModelPreload(n.c_str()), 1u);
    EXPECT_EQ(ModelPreloadGetCount(), 40u);
    EXPECT_EQ(ModelGetInstanceCount(), 40u);
    // Asking for the first again makes it the most recent.
    EXPECT_EQ(ModelPreload(names[0].c_str()), 1u);
    EXPECT_EQ(ModelPreloadGetCount(), 40u);
    // The clock step drops the oldest finished ones: models 1 to 8.
    ModelAdvanceTime(0.01f);
    EXPECT_EQ(ModelPreloadGetCount(), kMdlPreloadKeep);
    EXPECT_EQ(ModelGetInstanceCount(), kMdlPreloadKeep);
    // Once the idle records of the dropped models expire (1 s) and the
    // purge runs (10 s of model time), only the held models stay cached.
    GrTestClockMs() += 5000;
    ModelAdvanceTime(10.0f);
    for (uint32_t k = 0; k < 40; ++k)
        EXPECT_EQ(ModelFileIsCached(MDL_KIND_GEOM, names[k].c_str()), k == 0 || k > 8 ? 1u : 0u)
            << k;
    // A dropped model is preloaded anew.
    EXPECT_EQ(ModelPreload(names[1].c_str()), 1u);
    EXPECT_EQ(ModelPreloadGetCount(), kMdlPreloadKeep + 1);
    ModelShutdown();
    EXPECT_EQ(ModelPreloadGetCount(), 0u);
    EXPECT_EQ(ModelGetInstanceCount(), 0u);
}

TEST_F(MdlPreloadTest, NamesOutsideTheArchiveAreNotTracked) {
    // A disk path, and an archive name without a stream 2.
    EXPECT_EQ(ModelPreload(u"models/tree.mdl"), 1u);
    EXPECT_EQ(ModelPreload(u"\u0500\u0100"), 1u);
    EXPECT_EQ(ModelPreloadGetCount(), 0u);
    EXPECT_EQ(ModelGetInstanceCount(), 0u);
}
