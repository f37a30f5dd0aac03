/*
 * Checks how the texture modes of a model instance decide what it draws with. The tests store
 * their models in the archive, create an instance, add or remove modes through the model calls and
 * then read the instance and its GrModel. The modes form a key, the key selects a set of
 * materials, and that set brings the flags, part colours, texture transform and shader constants
 * that are checked. The effect file must be loaded before a mode is added, so the fixture does
 * this in SetUp.
 */
#include "Engine/model/MdlTexModeInst.h"

#include <cstring>
#include <utility>

#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlCompositeFiles.h"
#include "Engine/model/MdlTexMode.h"
#include "HmetFixtures.inc"
#include "MdlGrFixture.h"

namespace {

// Keeps the handle of each model made, so that TearDown closes it even when an ASSERT ends a test
// early.
class MdlTexModeInstTest : public MdlGrTest {
protected:
    void SetUp() override {
        MdlGrTest::SetUp();
        ModelKeepCache(1);
        // The effects of the material tests: key 0x0A tints, 0x0305 adds a
        // stage with the texture transform.
        HFile f = FileOpenStream(nullptr, 0x3900, 0, FILE_FLAG_WRITE, nullptr);
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // its effects.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, kHmetMerge, sizeof(kHmetMerge)), 1u);
        HandleClose(f);
        MdlTexLoadEffects(0x3900, nullptr);
    }
    void TearDown() override {
        // The models are closed while the model system is still up; the base fixture goes down
        // last, as its SetUp ran first.
        for (HModel h : m_models) HandleClose(h);
        m_models.clear();
        ModelKeepCache(0);
        ModelShutdown();
        MdlGrTest::TearDown();
    }
    // Stores the fixture as stream 2 of the id and creates the model by the name made from that
    // id. The handle belongs to m_models, so a test must not close it. Readiness is not checked
    // here.
    HModel Create(FileId id, const std::string& fixture, uint32_t flags = 0) {
        const std::vector<uint8_t> bytes = MdlFixtureBytes(fixture);
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, nullptr);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
        char16_t name[4];
        FileMakeName(id, name);
        const Vector3 at = {0, 0, 0};
        HModel h = ModelCreate(name, &at, flags, nullptr);
        m_models.push_back(h);
        return h;
    }
    static ModelInstance* Inst(HModel h) { return MDL_RESOLVE(h); }
    // Goes through the instance at each call, so it gives the GrModel that the instance has at
    // that moment.
    static GrModel* Gr(HModel h) { return GrModelResolve(Inst(h)->grModel); }
    std::vector<HModel> m_models;
};

TEST_F(MdlTexModeInstTest, ModesFormTheKeyOfTheMaterialsAndAnUnchangedSetBuildsNothing) {
    HModel h = Create(0x6101, "basic");
    ASSERT_EQ(ModelIsReady(h), 1u);
    ModelInstance* m = Inst(h);
    for (uint32_t mode : {3u, 5u, 10u}) ModelAddTextureMode(h, mode);
    // The modes were added in rising order but are kept falling: bytes 10, 5, 3, 0 read as a
    // little-endian number give 0x0003050A.
    const uint8_t want[4] = {10, 5, 3, 0};
    EXPECT_EQ(std::memcmp(m->textureModes, want, 4), 0);
    ASSERT_NE(m->materials, nullptr);
    EXPECT_EQ(m->materials->key, 0x0003050Au);
    const uint32_t sets = MdlTexRecordSetCount(m->geomData);
    MdlTexSet* before = m->materials;
    ModelAddTextureMode(h, 5);  // already there
    // The same pointer shows that the instance kept its set, and the equal count that no further
    // set was made for the geometry.
    EXPECT_EQ(m->materials, before);
    EXPECT_EQ(MdlTexRecordSetCount(m->geomData), sets);
    // The parts draw with the new set's materials.
    EXPECT_EQ(Gr(h)->parts[0].material, GrMaterialResolve(m->materials->materials[0]));
    ModelRemoveTextureMode(h, 5);
    EXPECT_EQ(m->materials->key, 0x030Au);
    ModelRemoveTextureMode(h, 10);
    ModelRemoveTextureMode(h, 3);
    // Key 0 still has a set, so materials is not null once the last mode is gone.
    EXPECT_EQ(m->materials->key, 0u);
}

TEST_F(MdlTexModeInstTest, ATintingModeColoursThePartsFromVectorZero) {
    HModel h = Create(0x6102, "basic");
    ModelInstance* m = Inst(h);
    // 0.5 * 255 = 127.5 is cut to 0x7F, which gives 0xFFFF7F00. The alpha stays 0xFF whatever the
    // fourth component, here 0.25.
    const float tint[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    ModelSetVector(h, 0, tint);
    EXPECT_NE(Gr(h)->parts[0].color, 0xFFFF7F00u);  // no tinting set yet
    ModelAddTextureMode(h, 10);
    EXPECT_NE(m->flags & MDL_FLAG_TINT, 0u);
    EXPECT_EQ(Gr(h)->parts[0].color, 0xFFFF7F00u);
    // While the set tints, a new vector 0 re-tints at once.
    const float blue[4] = {0.0f, 0.0f, 1.004f, 1.0f};
    // 1.004 * 255 is just above 256; the blue byte must be held at 0xFF and not wrap to 0.
    ModelSetVector(h, 0, blue);
    EXPECT_EQ(Gr(h)->parts[0].color, 0xFF0000FFu);
    // Removing the mode keeps the colours; the flag goes with the set.
    ModelRemoveTextureMode(h, 10);
    EXPECT_EQ(m->flags & MDL_FLAG_TINT, 0u);
    EXPECT_EQ(Gr(h)->parts[0].color, 0xFF0000FFu);
    // Without the flag, vector 0 no longer reaches the parts, so they stay blue.
    ModelSetVector(h, 0, tint);
    EXPECT_EQ(Gr(h)->parts[0].color, 0xFF0000FFu);
    // Vector 3 marks the colours changed.
    m->flags &= ~uint32_t(MDL_FLAG_COLORS);
    // The flag was cleared by hand just before, so finding it set again can only come from this
    // call.
    ModelSetVector(h, 3, tint);
    EXPECT_NE(m->flags & MDL_FLAG_COLORS, 0u);
}

TEST_F(MdlTexModeInstTest, ATransformModeSetsTheEffectTextureTransform) {
    HModel h = Create(0x6103, "basic");
    ModelInstance* m = Inst(h);
    ModelAddTextureMode(h, 5);
    ModelAddTextureMode(h, 3);  // key 0x0305
    EXPECT_NE(m->flags & MDL_FLAG_TEX_TRANSFORM, 0u);
    // The effect's transform follows the transforms of the texture animations, so with n
    // animations it has index n.
    const uint32_t slot = m->animData->texAnimCount;  // geometry flags 4 and 8 clear
    ASSERT_GT(Gr(h)->texTransforms.Count(), slot);
    // x -> 0.5 x + 0.5, y -> 0.5 - 0.5 y: (0, 0) lands on (0.5, 0.5), (1, 1)
    // on (1, 0) and (-1, -1) on (0, 1).
    const GrTransform& t = Gr(h)->texTransforms[slot];
    struct Case {
        float x, y, u, v;
    } cases[] = {{0, 0, 0.5f, 0.5f}, {1, 1, 1, 0}, {-1, -1, 0, 1}};
    for (const Case& c : cases) {
        // A row holds the factors of x, y and z and then the offset; z is left out as 0. For (1,
        // 1) this gives u = 0.5 + 0.5 = 1 and v = 0.5 - 0.5 = 0.
        const float u = t.rows[0][0] * c.x + t.rows[0][1] * c.y + t.rows[0][3];
        const float v = t.rows[1][0] * c.x + t.rows[1][1] * c.y + t.rows[1][3];
        EXPECT_FLOAT_EQ(u, c.u) << c.x << " " << c.y;
        EXPECT_FLOAT_EQ(v, c.v) << c.x << " " << c.y;
    }
}

TEST_F(MdlTexModeInstTest, ATintSetBeforeTheInstanceIsReadyIsAppliedOnceItIs) {
    // A composite without its part files is not ready; its parts come later.
    for (const auto& [id, fixture] : {std::pair<FileId, const char*>{0x6a21, "cmb-composite-base"},
                                      {0x6a22, "cmb-head"},
                                      {0x6a23, "cmb-body"}}) {
        const std::vector<uint8_t> bytes = MdlFixtureBytes(fixture);
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
    }
    char16_t name[4];
    FileMakeName(0x6a21, name);
    const Vector3 at = {0, 0, 0};
    HModel h = ModelCreateComposite(name, &at, 0, nullptr);
    m_models.push_back(h);
    // The rest of the test depends on this: the vector and the modes have to arrive before the
    // instance is ready.
    ASSERT_EQ(ModelIsReady(h), 0u);
    const float tint[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    ModelSetVector(h, 0, tint);
    ModelAddTextureMode(h, 10);
    ModelAddTextureMode(h, 3);
    // Mode 3 comes and goes while the instance waits, so only mode 10 may be left when the
    // materials are chosen.
    ModelRemoveTextureMode(h, 3);
    const uint8_t want[4] = {10, 0, 0, 0};
    EXPECT_EQ(std::memcmp(Inst(h)->textureModes, want, 4), 0);

    const uint32_t files[2] = {0x6a22, 0x6a23};
    uint32_t flags[2] = {};
    // Naming the head and body files completes the composite, and the waiting modes and vector
    // take effect within this call.
    ModelSetCompositeFiles(h, 2, files, flags);
    ASSERT_EQ(ModelIsReady(h), 1u);
    ModelInstance* m = Inst(h);
    ASSERT_NE(m->materials, nullptr);
    EXPECT_EQ(m->materials->key, 0x0Au);
    EXPECT_NE(m->flags & MDL_FLAG_TINT, 0u);
    ASSERT_GT(Gr(h)->parts.Count(), 0u);
    // Checks each mesh, as the tint has to reach the parts that came from the part files too.
    for (uint32_t i = 0; i < m->geomData->meshCount; ++i)
        EXPECT_EQ(Gr(h)->parts[i].color, 0xFFFF7F00u) << i;
    EXPECT_EQ(Gr(h)->parts[0].material, GrMaterialResolve(m->materials->materials[0]));
}

TEST_F(MdlTexModeInstTest, ABinaryEntrysConstantsGoToThePartsThatDrawWithIt) {
    // Key 0x0A's entry for binary material 0x3500 sets "mdlGlowColor" to
    // {0.25, 0.5, 0.75, 1.0}; the quad draws with that material (flag 0x20:
    // ready without waiting for the material file).
    HModel h = Create(0x6104, "tex-binary-part", 0x20);
    ASSERT_EQ(ModelIsReady(h), 1u);
    const uint32_t id = GrMatConstGetId("mdlGlowColor");
    // Searches the constants of part 0 afresh at each call, since adding a mode may change the
    // array and leave an older pointer stale.
    auto find = [&]() -> const GrModelConstant* {
        for (const GrModelConstant& c : Gr(h)->parts[0].constants)
            if (c.id == id) return &c;
        return nullptr;
    };
    EXPECT_EQ(find(), nullptr);
    ModelAddTextureMode(h, 10);
    const GrModelConstant* c = find();
    ASSERT_NE(c, nullptr);
    const float want[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c->value[i], want[i]) << i;
}

TEST_F(MdlTexModeInstTest, ASecondPassMaterialOfARecordStartingWithOperation0IsOneWhiteStage) {
    HModel h = Create(0x6105, "tex-slot-plain");
    ModelInstance* m = Inst(h);
    // A copy, so that acquiring the extra set does not touch the flags of the instance.
    uint32_t flags = m->flags;
    MdlTexSet* pass2 = nullptr;
    MdlTexAcquireSet(m->geomData, MDL_TEX_KEY_PASS2, m->textures, 0, &pass2, &flags);
    ASSERT_NE(pass2, nullptr);
    // The record: one stage of operation 0 with A, B and C 0 (file flags 0);
    // key flag 0x2 (no sync load) | 0x10, blend mode 0.
    const uint32_t zero = 0;
    const HGrTexture white = pMdlTexGetBuiltins().texWhite;
    // The four pointers to zero are the operation, A, B and C of the single stage. Equal materials
    // are shared, so resolving to the same object proves that the descriptions match.
    HGrMaterial want = GrMatCreate(1, &white, &zero, &zero, &zero, &zero, 0x2 | 0x10, 0);
    EXPECT_EQ(GrMaterialResolve(pass2->materials[0]), GrMaterialResolve(want));
    HandleClose(want);
    // The set was acquired here and not by the instance, so the test has to release it itself.
    MdlTexReleaseSet(m->geomData, pass2);
}

}  // namespace
