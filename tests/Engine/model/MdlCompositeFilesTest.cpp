// The composite characters' model calls: geometry by archive file ids, the
// file's stored scale and keyed values that reach linked models.
#include "Engine/model/MdlCompositeFiles.h"
#include "Engine/model/MdlInst.h"
#include "Engine/model/Model.h"
#include "MdlGrFixture.h"

namespace {

// Writes fixture models into the archive under numeric ids, creates instances from those ids and
// checks scale, readiness and keyed values. Handles passed through Keep stay open until TearDown,
// which closes them before ModelShutdown and then expects an instance count of zero.
class MdlCompositeFilesTest : public MdlGrTest {
protected:
    void SetUp() override {
        MdlGrTest::SetUp();
        ModelKeepCache(1);
    }
    void TearDown() override {
        for (HModel h : m_models) HandleClose(h);
        m_models.clear();
        ModelKeepCache(0);
        ModelShutdown();
        EXPECT_EQ(ModelGetInstanceCount(), 0u);
        MdlGrTest::TearDown();
    }
    void Store(FileId id, const std::string& fixture) {
        const std::vector<uint8_t> bytes = MdlFixtureBytes(fixture);
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
    }
    // Takes over closing the handle and hands it back, so a creation can be wrapped in place; a
    // test must not close it itself.
    HModel Keep(HModel h) {
        m_models.push_back(h);
        return h;
    }
    static HModel Create(FileId id, bool composite = false) {
        char16_t name[4];
        FileMakeName(id, name);
        const Vector3 at = {0, 0, 0};
        return composite ? ModelCreateComposite(name, &at, 0, nullptr)
                         : ModelCreate(name, &at, 0, nullptr);
    }
    // The first entry with the key decides. A key that is absent gives false even when value is 0,
    // so a check for 0 also proves that an entry exists.
    static bool HasValue(HModel h, uint32_t key, uint32_t value) {
        for (const ModelSoundParam& p : MDL_RESOLVE(h)->soundParams)
            if (p.id == key) return p.value == value;
        return false;
    }
    std::vector<HModel> m_models;
};

TEST_F(MdlCompositeFilesTest, TheFileScaleIsTheStoredOneOrOneWhenItStoresNone) {
    Store(0x6a01, "inst-links");  // stores 2.5
    Store(0x6a02, "basic");       // stores 0
    EXPECT_FLOAT_EQ(ModelGetFileScale(Keep(Create(0x6a01))), 2.5f);
    EXPECT_FLOAT_EQ(ModelGetFileScale(Keep(Create(0x6a02))), 1.0f);
}

TEST_F(MdlCompositeFilesTest, CompositeFilesByIdMakeTheInstanceReady) {
    Store(0x6a11, "cmb-composite-base");
    Store(0x6a12, "cmb-head");
    Store(0x6a13, "cmb-body");
    HModel h = Keep(Create(0x6a11, true));
    EXPECT_EQ(ModelIsReady(h), 0u);
    const uint32_t files[2] = {0x6a12, 0x6a13};
    // The 0xDEAD fill shows that the call wrote both outputs; which flags it wrote is not checked.
    uint32_t flags[2] = {0xDEAD, 0xDEAD};
    ModelSetCompositeFiles(h, 2, files, flags);
    EXPECT_EQ(ModelIsReady(h), 1u);
    EXPECT_NE(flags[0], 0xDEADu);
    EXPECT_NE(flags[1], 0xDEADu);
    // A file that is not there: back to the placeholder.
    const uint32_t missing = 0x6a19;
    ModelSetCompositeFiles(h, 1, &missing, nullptr);
    EXPECT_EQ(ModelIsReady(h), 0u);
}

TEST_F(MdlCompositeFilesTest, AKeyedValueReachesTheModelsLinkedBelow) {
    Store(0x6a21, "inst-links");  // link locations 0x10 and 0x20
    Store(0x6a22, "inst-links");
    Store(0x6a23, "basic");
    HModel top = Keep(Create(0x6a21));
    HModel middle = Keep(Create(0x6a22));
    HModel leaf = Keep(Create(0x6a23));
    // Made from the same file as leaf but never linked, so it shows that the value travels along
    // links and not through shared file data.
    HModel apart = Keep(Create(0x6a23));
    ModelLink(top, 0x10, middle, 0);
    ModelLink(middle, 0x20, leaf, 0);
    ModelSetKeyedFlag(top, 0xD0997AE3u, 1);
    EXPECT_TRUE(HasValue(top, 0xD0997AE3u, 1));
    EXPECT_TRUE(HasValue(middle, 0xD0997AE3u, 1));
    EXPECT_TRUE(HasValue(leaf, 0xD0997AE3u, 1));
    EXPECT_FALSE(HasValue(apart, 0xD0997AE3u, 1));
    // Set in the middle of the chain, the value goes down only: leaf changes from 1 to 0 while top
    // keeps its 1.
    ModelSetKeyedFlag(middle, 0xD0997AE3u, 0);
    EXPECT_TRUE(HasValue(top, 0xD0997AE3u, 1));
    EXPECT_TRUE(HasValue(leaf, 0xD0997AE3u, 0));
    ModelUnlink(middle, 0x20, leaf);
    ModelUnlink(top, 0x10, middle);
}

}  // namespace
