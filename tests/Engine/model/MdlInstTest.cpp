#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Engine/graphics/GrModel.h"
#include "Engine/model/MdlInst.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/Model.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndSound.h"
#include "MdlGrFixture.h"

namespace {

class MdlInstTest : public MdlGrTest {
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
    // Stores the fixture under the id; its archive name.
    std::u16string Store(FileId id, const std::string& fixture) {
        const std::vector<uint8_t> bytes = MdlFixtureBytes(fixture);
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, &error);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
        return Name(id);
    }
    static std::u16string Name(FileId id) {
        char16_t name[4];
        FileMakeName(id, name);
        return name;
    }
    // An instance closed after the test.
    HModel Create(const std::u16string& name, uint32_t flags = 0, Vector3 at = {0, 0, 0}) {
        HModel h = ModelCreate(name.c_str(), &at, flags, nullptr);
        m_models.push_back(h);
        return h;
    }
    HModel CreateFixture(FileId id, const std::string& fixture, uint32_t flags = 0) {
        return Create(Store(id, fixture), flags);
    }
    static ModelInstance* Inst(HModel h) { return MDL_RESOLVE(h); }
    static GrModel* Gr(HModel h) { return GrModelResolve(Inst(h)->grModel); }
    void Forget(HModel h) {
        for (size_t i = 0; i < m_models.size(); ++i)
            if (m_models[i] == h) m_models.erase(m_models.begin() + i);
    }

    std::vector<HModel> m_models;
};

// ---- Handle, creation, placeholder ---------------------------------------------------

TEST_F(MdlInstTest, HandleIsTypedAndTheInstanceStartsAsDescribed) {
    HModel h = CreateFixture(0x6001, "basic", 0x10);
    EXPECT_EQ(h->accessKey, 0x6d646c20u);  // 'mdl '
    EXPECT_STREQ(h->typeName, "HModel");
    ModelInstance* m = Inst(h);
    EXPECT_EQ(m->RefCount(), 1u);
    EXPECT_EQ(ModelIsReady(h), 1u);
    // Creation flags | dirty | oriented | ready.
    EXPECT_EQ(m->flags & 0x7FFFFFF, 0x10u | 0x4020000u | 0x1000000u);
    EXPECT_EQ(m->targetAlpha, 255u);
    EXPECT_EQ(m->alpha, 255u);
    EXPECT_EQ(m->visibleMask, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(m->scale, 1.0f);
    EXPECT_FLOAT_EQ(m->forward.y, 1.0f);
    EXPECT_FLOAT_EQ(m->up.z, -1.0f);
    EXPECT_EQ(m->renderState & 7u, 1u);
    // The first sequence plays from its start.
    ASSERT_NE(m->current.sequence, nullptr);
    EXPECT_EQ(m->current.sequence, &m->animData->sequences[0]);
    EXPECT_EQ(m->impostorDistSq, std::numeric_limits<float>::infinity());
    EXPECT_EQ(ModelGetInstanceCount(), 1u);
    // A second handle holds a second reference.
    HModel d = HandleDuplicate(h);
    EXPECT_EQ(m->RefCount(), 2u);
    HandleClose(d);
}

TEST_F(MdlInstTest, ModelsWithoutDataOrSequencesShowThePlaceholderPrism) {
    const struct {
        const char* fixture;  // null: no file in the archive
        const char* logged;   // the build's line, or null
    } cases[] = {{nullptr, nullptr},
                 {"skel-no-sequences", nullptr},
                 {"no-geometry", nullptr},
                 {"mesh-index-past", nullptr},
                 {"inst-bad-stage", "MdlBuild: material stage flags 0 refused in '0x006105'"}};
    FileId id = 0x6100;
    for (const auto& c : cases) {
        MdlLogLines().clear();
        HModel h = c.fixture ? CreateFixture(++id, c.fixture) : Create(Name(++id));
        const char* what = c.fixture ? c.fixture : "missing";
        EXPECT_EQ(ModelIsReady(h), 0u) << what;
        EXPECT_EQ(Logged(c.logged ? MdlUtf16(c.logged) : u"MdlBuild"), c.logged != nullptr) << what;
        GrModel* gr = Gr(h);
        ASSERT_NE(gr, nullptr) << what;
        // One part: the four-sided cylinder of 4n + 6 vertices and 12n indices.
        ASSERT_EQ(gr->parts.Count(), 1u) << what;
        ASSERT_NE(gr->parts[0].geoset, nullptr) << what;
        EXPECT_EQ(gr->parts[0].geoset->vertexCount, 22u) << what;
        EXPECT_EQ(gr->parts[0].geoset->indices.Count(), 48u) << what;
        // Radius 36 around the origin, z from -72 to 0.
        const GrGeoset* g = gr->parts[0].geoset;
        float minZ = 1e9f, maxZ = -1e9f, maxR = 0;
        for (uint32_t v = 0; v < g->vertexCount; ++v) {
            float p[3];
            std::memcpy(p, g->VertexData() + v * g->stride, 12);
            minZ = std::fmin(minZ, p[2]);
            maxZ = std::fmax(maxZ, p[2]);
            maxR = std::fmax(maxR, std::sqrt(p[0] * p[0] + p[1] * p[1]));
        }
        EXPECT_FLOAT_EQ(minZ, -72.0f) << what;
        EXPECT_FLOAT_EQ(maxZ, 0.0f) << what;
        EXPECT_NEAR(maxR, 36.0f, 1e-3f) << what;
        // Not ready: the opacity setters do nothing.
        ModelSetLod(h, 10);
        EXPECT_EQ(Inst(h)->targetAlpha, 255u) << what;
    }
}

TEST_F(MdlInstTest, PartsTakeTheBaseColourAndTheFileTag) {
    HModel h = CreateFixture(0x6201, "basic");
    GrModel* gr = Gr(h);
    ASSERT_EQ(gr->parts.Count(), 1u);
    // {0.4, 0.4, 0.5} x 255 truncated: red 102, green 102, blue 127; alpha 255.
    EXPECT_EQ(gr->parts[0].color, 0xFF66667Fu);
    EXPECT_EQ(gr->tag, 0xF0006201u);
}

TEST_F(MdlInstTest, FirstBuildResolvesTheMaterialColourTrack) {
    HModel h = CreateFixture(0x6202, "inst-track");
    ASSERT_EQ(ModelIsReady(h), 1u);
    const CMdlGeomData* g = Inst(h)->geomData;
    // Word 4 names track 0x33, the second of the colour tracks: word 5 is 2.
    EXPECT_EQ(g->materialRecords[MDL_MAT_ZERO], 2u);
    EXPECT_EQ(g->buildPrepared, 1u);
    EXPECT_NE(Inst(h)->flags & MDL_FLAG_COLOR_ANIM, 0u);
}

// ---- Idle records ------------------------------------------------------------------

TEST_F(MdlInstTest, ReleasedRecordsWaitOneSecondOnTheIdleList) {
    const std::u16string name = Store(0x6301, "basic");
    HModel h = Create(name);
    const CMdlData* geom = Inst(h)->geomData;
    HandleClose(h);
    Forget(h);
    // Kept idle (the keep-cache flag is set): both records wait.
    EXPECT_EQ(pMdlDataIdleCount(), 2u);
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_GEOM, name.c_str()), 1u);
    // Taken back within the second: the same record, off the idle list.
    GrTestClockMs() += 999;
    HModel again = Create(name);
    EXPECT_EQ(Inst(again)->geomData, geom);
    EXPECT_EQ(pMdlDataIdleCount(), 0u);
    HandleClose(again);
    Forget(again);
    // The purge runs after 1,000,000 ticks of the model clock, once, and
    // destroys only what has expired.
    GrTestClockMs() += 1000;
    ModelAdvanceTime(9.99999f);
    EXPECT_EQ(pMdlDataIdleCount(), 2u);
    GrTestClockMs() += 1;
    ModelAdvanceTime(0.00002f);
    EXPECT_EQ(pMdlDataIdleCount(), 0u);
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_GEOM, name.c_str()), 0u);
}

TEST_F(MdlInstTest, LastInstancePurgesEverythingWithoutTheKeepCacheFlag) {
    const std::u16string a = Store(0x6302, "basic"), b = Store(0x6303, "inst-links");
    ModelKeepCache(0);
    HModel first = Create(a);
    HModel second = Create(b);
    HandleClose(first);
    Forget(first);
    EXPECT_EQ(pMdlDataIdleCount(), 2u);
    HandleClose(second);
    Forget(second);
    EXPECT_EQ(pMdlDataIdleCount(), 0u);
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_ANIM, a.c_str()), 0u);
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_ANIM, b.c_str()), 0u);
}

TEST_F(MdlInstTest, CloneSharesTablesAndClearingItFreesNothingOfTheSource) {
    auto [g, a] = Load(0x6304, "inst-links");
    CMdlAnimData* clone = pCMdlAnimDataClone(a);
    pMdlDataAddRef(clone);
    EXPECT_EQ(a->refCount, 2u);
    EXPECT_EQ(clone->source, a);
    EXPECT_EQ(clone->links, a->links);
    EXPECT_EQ(clone->sequences, a->sequences);
    EXPECT_EQ(clone->linkCount, 4u);
    pCMdlAnimDataClear(clone);
    EXPECT_EQ(clone->source, nullptr);
    EXPECT_EQ(a->refCount, 1u);
    // The source's tables are intact (the address sanitizer sees any free).
    EXPECT_EQ(a->links[2].id, 0x20u);
    pMdlDataRelease(clone, 1);
}

TEST_F(MdlInstTest, RefreshCopiesTheCloneAndItsChildClonesAnew) {
    Store(0x2001, "anim-file");
    auto [g, a] = Load(0x6305, "full");
    ASSERT_EQ(a->childCount, 1u);
    CMdlAnimData* child = a->children[0];
    const uint32_t childRefs = child->refCount;
    CMdlAnimData* clone = pCMdlAnimDataClone(a);
    pMdlDataAddRef(clone);
    // The child is cloned too, its clone referenced by the parent clone.
    ASSERT_EQ(clone->childCount, 1u);
    CMdlAnimData* childClone = clone->children[0];
    EXPECT_NE(childClone, child);
    EXPECT_EQ(childClone->source, child);
    EXPECT_EQ(childClone->refCount, 1u);
    EXPECT_EQ(child->refCount, childRefs + 1);
    EXPECT_EQ(childClone->sequences, child->sequences);
    // A table the clone replaced is its own: the refresh frees it (the
    // address sanitizer sees a leak or a double free) and shares the
    // source's again.
    clone->links = static_cast<ModelLinkLocation*>(ALLOC(sizeof(ModelLinkLocation)));
    pCMdlAnimDataRefresh(clone);
    EXPECT_EQ(clone->links, a->links);
    EXPECT_EQ(clone->source, a);
    ASSERT_EQ(clone->childCount, 1u);
    EXPECT_EQ(clone->children[0], childClone);
    EXPECT_EQ(childClone->source, child);
    EXPECT_EQ(childClone->refCount, 1u);
    EXPECT_EQ(child->refCount, childRefs + 1);
    EXPECT_EQ(a->refCount, 2u);
    // The clone's end releases its source and puts its child clone on the
    // idle list, whose purge releases the child's source.
    pMdlDataRelease(clone, 1);
    EXPECT_EQ(a->refCount, 1u);
    EXPECT_EQ(pMdlDataIdleCount(), 1u);
    pMdlDataPurgeAll();
    EXPECT_EQ(child->refCount, childRefs);
}

// ---- Collision stream --------------------------------------------------------------

TEST_F(MdlInstTest, CollisionStreamIsExpandedWhenMissingOrLoggedWhenItCannotBe) {
    // Only the packed model (stream 0): the expansion writes stream 11.
    const std::vector<uint8_t> packed = MdlFixtureBytes("packed-full.pk");
    uint32_t error = 0;
    HFile f = FileOpenStream(nullptr, 0x6a01, 0, FILE_FLAG_WRITE, &error);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(FileWrite(f, packed.data(), static_cast<uint32_t>(packed.size())), 1u);
    HandleClose(f);
    HFile stream = ModelOpenCollisionStream(Name(0x6a01).c_str(), 0);
    ASSERT_NE(stream, nullptr);
    uint32_t size = 0;
    const void* data = FileLockData(stream, &size);
    const std::vector<uint8_t> expected = MdlFixtureBytes("packed-full.s11");
    ASSERT_EQ(size, expected.size());
    EXPECT_EQ(std::memcmp(data, expected.data(), size), 0);
    FileUnlockData(stream, data);
    HandleClose(stream);
    // Nothing to open: a line with the name and the caller's value, and 0.
    const struct {
        std::u16string name;
        const char* shown;
    } missing[] = {{Name(0x6a02), "0x006a02"}, {u"no/such/model.mdl", "no/such/model.mdl"}};
    for (const auto& m : missing) {
        MdlLogLines().clear();
        EXPECT_EQ(ModelOpenCollisionStream(m.name.c_str(), 7), nullptr) << m.shown;
        const std::string line = std::string("Model: collision data for model file '") + m.shown +
                                 "' could not be opened (7)";
        EXPECT_TRUE(Logged(MdlUtf16(line.c_str()))) << line;
    }
}

// ---- Model clock ---------------------------------------------------------------------

TEST_F(MdlInstTest, SecondsBecomeTicksByTruncationOfTheSinglePrecisionProduct) {
    // Expected: trunc(float32(float32(s) * 100000)), computed apart:
    // 0.000004 -> 0.39999998 -> 0; 0.00001 -> 1.0 -> 1; 0.0166667 -> 1666.67 -> 1666;
    // 1.0e-5 * 3 = 3.0000001e-05 -> 3.0000002 -> 3; 0.12345 -> 12345.0 -> 12345.
    const struct {
        float seconds;
        int64_t ticks;
    } cases[] = {{0.000004f, 0}, {0.00001f, 1},     {0.0166667f, 1666},
                 {3.0e-5f, 3},   {0.12345f, 12345}, {-0.00002f, -2}};
    for (const auto& c : cases) {
        const int64_t before = ModelGetClock();
        ModelAdvanceTime(c.seconds);
        EXPECT_EQ(ModelGetClock() - before, c.ticks) << c.seconds;
    }
}

TEST_F(MdlInstTest, ClockRunsPastTheThirtyTwoBitLimit) {
    // Seven hours of frames of 10 s: 2,520,000,000 ticks.
    for (int i = 0; i < 7 * 360; ++i) ModelAdvanceTime(10.0f);
    EXPECT_EQ(ModelGetClock(), 2520000000LL);
}

// ---- Views, placement, scale -------------------------------------------------------

TEST_F(MdlInstTest, ViewStackHoldsNineEntriesAndKeepsItsLast) {
    ModelViewChanged(1, 2, 3, 0, 0, 1);
    for (int i = 0; i < 8; ++i) MdlAnimPushState();
    EXPECT_FLOAT_EQ(pModelGetView()->eye.z, 3.0f);
    EXPECT_DEATH(MdlAnimPushState(), "view stack full");
    for (int i = 0; i < 8; ++i) MdlAnimPopState();
    EXPECT_DEATH(MdlAnimPopState(), "popping the last view");
}

TEST_F(MdlInstTest, VerticalViewMovesOnlyTheEye) {
    ModelViewChanged(0, 0, 0, 1, 0, 0);
    const ModelView before = *pModelGetView();
    // Looking along +x: b = (-1, 0, 0), r = (0, 1): billboard rows
    // (0, -1, 0, 0), (1, 0, 0, 0), (0, 0, 0*0 - 1*-1 = 1, 0).
    const float bb[3][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(before.billboard[r][k], bb[r][k]) << r << k;
    ModelViewChanged(5, 6, 7, 0, 0, 1);
    const ModelView* after = pModelGetView();
    EXPECT_FLOAT_EQ(after->eye.x, 5.0f);
    EXPECT_EQ(std::memcmp(after->billboard, before.billboard, sizeof(bb)), 0);
    EXPECT_EQ(std::memcmp(after->axial, before.axial, sizeof(bb)), 0);
}

TEST_F(MdlInstTest, InvalidVectorsAreLoggedAndUsedOrReplaced) {
    HModel h = CreateFixture(0x6401, "basic");
    const Vector3 p = {1, 2, 3}, bad = {0, 2, 0}, up = {0, 0, -1};
    MdlLogLines().clear();
    ModelSetPosition(h, &p, &bad);
    EXPECT_TRUE(Logged(u"ModelSetPosition: Invalid forward(0.000000,2.000000,0.000000)"));
    EXPECT_FLOAT_EQ(Inst(h)->forward.y, 2.0f);
    MdlLogLines().clear();
    ModelSetPosition(h, &p, &bad, &up);
    EXPECT_TRUE(
        Logged(u"ModelSetPosition: Invalid forward(0.000000,2.000000,0.000000) mag "
               u"4.000000 or up(0.000000,0.000000,-1.000000) mag 1.000000"));
    EXPECT_FLOAT_EQ(Inst(h)->forward.y, 1.0f);
    EXPECT_FLOAT_EQ(Inst(h)->position.z, 3.0f);
    EXPECT_NE(Inst(h)->flags & MDL_FLAG_ORIENTED, 0u);
    ModelSetPositionOnly(h, &p);
    EXPECT_EQ(Inst(h)->flags & MDL_FLAG_ORIENTED, 0u);
}

TEST_F(MdlInstTest, PlacementMatrixFollowsForwardAndUp) {
    // forward (1, 0, 0), up (0, 0, -1): c = f x u = (0*-1 - 0*0, 0*0 - 1*-1, 0) = (0, 1, 0).
    // Rows (-c.x s, c.y s, -c.z s, p.x), (-f.x s, f.y s, -f.z s, p.y), (-u.x s, u.y s, -u.z s, p.z)
    // with s = 2: (0, 2, 0, 7), (-2, 0, 0, 8), (0, 0, 2, 9).
    const Vector3 p = {7, 8, 9}, f = {1, 0, 0}, u = {0, 0, -1};
    float r0[4], r1[4], r2[4];
    ModelPlacementMatrix(&p, &f, &u, 2.0f, r0, r1, r2);
    const float want[3][4] = {{0, 2, 0, 7}, {-2, 0, 0, 8}, {0, 0, 2, 9}};
    const float* got[3] = {r0, r1, r2};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(got[r][k], want[r][k]) << r << k;
}

TEST_F(MdlInstTest, ScaleMustLieAboveZeroAndBelowTenThousand) {
    HModel h = CreateFixture(0x6402, "basic");
    ModelSetScale(h, 9999.0f);
    EXPECT_FLOAT_EQ(ModelGetScale(h), 9999.0f);
    for (float bad : {10000.0f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_DEATH(ModelSetScale(h, bad), "scale") << bad;
}

// ---- Update: mesh level, fade, draw list -------------------------------------------

TEST_F(MdlInstTest, MeshLevelFollowsTheDistanceForASizeOf72) {
    HModel h = CreateFixture(0x6501, "inst-lod");
    ASSERT_EQ(ModelIsReady(h), 1u);
    const struct {
        float distance;
        uint32_t level;
        uint32_t indices;  // of both parts at that level
        uint32_t secondVisible;
    } cases[] = {{1251, 4, 6, 0}, {499, 1, 30, 1}, {501, 2, 12, 1}, {1251, 4, 6, 0}};
    Array<HGrModel> list;
    for (const auto& c : cases) {
        ModelViewChanged(c.distance, 0, 0, -1, 0, 0);
        list.Clear();
        ModelUpdate(h, &list, 0.01f, 0);
        EXPECT_EQ(Inst(h)->renderState & 7u, c.level) << c.distance;
        GrModel* gr = Gr(h);
        EXPECT_EQ(gr->parts[0].geoset->indices.Count(), c.indices) << c.distance;
        EXPECT_EQ(gr->parts[1].geoset->indices.Count(), c.indices) << c.distance;
        EXPECT_EQ(gr->parts[1].visible, c.secondVisible) << c.distance;
    }
    // Full detail while the mesh level is suspended.
    ModelSuspendMeshLod(1);
    ModelUpdate(h, &list, 0.01f, 0);
    EXPECT_EQ(Inst(h)->renderState & 7u, 1u);
    ModelSuspendMeshLod(0);
}

TEST_F(MdlInstTest, UpdateFlag16HidesMainPartsUntilTheNextUpdate) {
    HModel h = CreateFixture(0x6502, "inst-lod");
    Array<HGrModel> list;
    ModelUpdate(h, &list, 0.01f, MDL_UPDATE_HIDE_MAIN);
    EXPECT_EQ(Gr(h)->parts[0].visible, 0u);
    EXPECT_NE(Inst(h)->renderState & MDL_RS_MAIN_HIDDEN, 0u);
    ModelUpdate(h, &list, 0.01f, 0);
    EXPECT_EQ(Gr(h)->parts[0].visible, 1u);
    EXPECT_EQ(Inst(h)->renderState & MDL_RS_MAIN_HIDDEN, 0u);
}

TEST_F(MdlInstTest, UpdateAppendsTheModelAndPlacesItsWorldTransform) {
    HModel h = CreateFixture(0x6503, "basic");
    const Vector3 p = {10, 20, 30}, f = {1, 0, 0};
    ModelSetPosition(h, &p, &f);
    Array<HGrModel> list;
    const uint32_t marks = GrTransGetMarkCount(GR_STACK_WORLD);
    ModelUpdate(h, &list, 0.01f, 0);
    EXPECT_EQ(GrTransGetMarkCount(GR_STACK_WORLD), marks);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0], Inst(h)->grModel);
    EXPECT_EQ(ModelIsPosed(h), 1u);
    // forward (1, 0, 0), up (0, 0, -1): rows (0, 1, 0, 10), (-1, 0, 0, 20), (0, 0, 1, 30).
    const GrTransform* t = GrModelGetSlotTransform(Gr(h), 0);
    const float want[3][4] = {{0, 1, 0, 10}, {-1, 0, 0, 20}, {0, 0, 1, 30}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(t->rows[r][k], want[r][k]) << r << k;
    // An update with update flag 8 animates but draws nothing.
    list.Clear();
    ModelSetPositionOnly(h, &p);
    ModelUpdate(h, &list, 0.01f, MDL_UPDATE_NOT_DRAWN);
    EXPECT_EQ(list.Count(), 0u);
    // Not dirty now: only the appends.
    ModelUpdate(h, &list, 0.01f, 0);
    EXPECT_EQ(list.Count(), 1u);
    // Opacity 0 is not drawn.
    ModelSetLod(h, 0);
    list.Clear();
    ModelUpdate(h, &list, 0.01f, 0);
    EXPECT_EQ(Inst(h)->alpha, 0u);
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(MdlInstTest, LateTexturesFadeInOverFortyThousandTicks) {
    HModel h = CreateFixture(0x6504, "basic");
    ModelInstance* m = Inst(h);
    // As if the textures were not ready at the first full update.
    m->renderState |= MDL_RS_FADING_IN;
    m->renderState &= ~uint32_t(MDL_RS_TEXTURES_READY);
    ModelAdvanceTime(1.0f);  // the clock at 100000: the fade starts there
    Array<HGrModel> list;
    ModelUpdate(h, &list, 0.0f, 0);
    ASSERT_NE(m->renderState & MDL_RS_TEXTURES_READY, 0u);
    EXPECT_EQ(m->fadeStart, 100000);
    // 255 x 0.003921569 x 20000 x 0.000025 x 255 = 127.50002 -> 127.
    const struct {
        float seconds;
        uint32_t alpha;
    } steps[] = {{0.2f, 127}, {0.1f, 191}, {0.1f, 255}};
    for (const auto& s : steps) {
        ModelAdvanceTime(s.seconds);
        m->flags |= MDL_FLAG_DIRTY;
        ModelUpdate(h, &list, s.seconds, 0);
        EXPECT_EQ(m->alpha, s.alpha) << s.seconds;
        EXPECT_EQ(Gr(h)->parts[0].color >> 24, s.alpha) << s.seconds;
    }
    EXPECT_EQ(m->renderState & MDL_RS_FADING_IN, 0u);
    // The parts carry the opacity; half way they carried 127.
    EXPECT_EQ(Gr(h)->parts[0].color, 0xFF66667Fu);
}

// ---- Links -------------------------------------------------------------------------

TEST_F(MdlInstTest, LinksGoToTheFirstLocationAndUnlinkMovesTheLastChild) {
    const std::u16string parentName = Store(0x6601, "inst-links");
    const std::u16string childName = Store(0x6602, "basic");
    HModel parent = Create(parentName);
    HModel a = Create(childName), b = Create(childName), c = Create(childName);
    for (HModel child : {a, b, c}) ModelLink(parent, 0x10, child, 0);
    ModelInstance* p = Inst(parent);
    ASSERT_NE(p->linkSlots[0].children, nullptr);
    EXPECT_EQ(p->linkSlots[1].children, nullptr);
    EXPECT_EQ(p->childCount, 3u);
    EXPECT_EQ(Inst(a)->flags & (MDL_FLAG_LINKED | MDL_FLAG_FOLLOW_ALPHA | MDL_FLAG_FOLLOW_SEQUENCE),
              uint32_t(MDL_FLAG_LINKED | MDL_FLAG_FOLLOW_ALPHA | MDL_FLAG_FOLLOW_SEQUENCE));
    // Linking again only logs.
    MdlLogLines().clear();
    ModelLink(parent, 0x20, a, 0);
    EXPECT_TRUE(Logged(u"ModelLink(): Trying to link model that is already linked"));
    EXPECT_EQ(p->linkSlots[2].children, nullptr);
    // A, B, C without A is C, B.
    ModelUnlink(parent, 0x10, a);
    Array<ModelInstance*>& slot = *p->linkSlots[0].children;
    ASSERT_EQ(slot.Count(), 2u);
    EXPECT_EQ(slot[0], Inst(c));
    EXPECT_EQ(slot[1], Inst(b));
    EXPECT_EQ(Inst(a)->flags & MDL_FLAG_LINKED, 0u);
    EXPECT_EQ(p->childCount, 2u);
    // Unlinking a child that is not in the slot changes nothing.
    ModelUnlink(parent, 0x10, a);
    EXPECT_EQ(slot.Count(), 2u);
}

TEST_F(MdlInstTest, LinkedChildOutlivesItsHandleAndFollowsTheParent) {
    HModel parent = CreateFixture(0x6603, "inst-links", MDL_FLAG_FULL_DETAIL);
    HModel child = Create(Store(0x6604, "basic"));
    ModelLink(parent, 0x20, child, MDL_LINK_DRAW_SWITCHED_OFF);
    ModelInstance* c = Inst(child);
    HandleClose(child);
    Forget(child);
    EXPECT_EQ(c->RefCount(), 1u);
    EXPECT_EQ(ModelGetInstanceCount(), 2u);
    EXPECT_NE(c->flags & MDL_FLAG_FULL_DETAIL, 0u);
    // The parent passes its target opacity on.
    ModelSetLod(parent, 0x180);
    EXPECT_EQ(c->targetAlpha, 0x80u);
    // Drawn with the parent: the parent's model, then the child's.
    Array<HGrModel> list;
    ModelUpdate(parent, &list, 0.01f, 0);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[1], c->grModel);
    // The child sits at link location 0x20, (0, 0, -5) from the parent.
    const GrTransform* t = GrModelGetSlotTransform(GrModelResolve(c->grModel), 0);
    EXPECT_FLOAT_EQ(t->rows[2][3], -5.0f);
    Array<Vector3> positions;
    ModelGetLinkLocations(parent, 0x10, &positions, nullptr);
    ASSERT_EQ(positions.Count(), 2u);
    EXPECT_FLOAT_EQ(positions[1].x, 2.0f);
    // The parent's end releases the child.
    HandleClose(parent);
    Forget(parent);
    EXPECT_EQ(ModelGetInstanceCount(), 0u);
}

TEST_F(MdlInstTest, MissingLocationsAndNotReadyOneShotChildrenAreRefused) {
    HModel parent = CreateFixture(0x6605, "inst-links");
    HModel child = Create(Name(0x6606));  // no data: never ready
    MdlLogLines().clear();
    ModelLink(parent, 0x99, child, 0);
    char line[96];
    std::snprintf(line, sizeof(line), "Model %#08x missing link location 0x99 for model %#08x",
                  0x6605, 0x6606);
    EXPECT_TRUE(Logged(MdlUtf16(line))) << line;
    EXPECT_EQ(Inst(child)->flags & MDL_FLAG_LINKED, 0u);
    // A one-shot link of a child that is not ready is logged and refused.
    MdlLogLines().clear();
    ModelLink(parent, 0x10, child, MDL_LINK_ONE_SHOT);
    std::snprintf(line, sizeof(line), "Model %#08x: invalid model file cannot be linked", 0x6606);
    EXPECT_TRUE(Logged(MdlUtf16(line))) << line;
    EXPECT_EQ(Inst(child)->flags & MDL_FLAG_LINKED, 0u);
    EXPECT_EQ(Inst(parent)->childCount, 0u);
}

TEST_F(MdlInstTest, FinishedOneShotChildIsUnlinkedByItsParent) {
    HModel parent = CreateFixture(0x6607, "inst-links");
    HModel child = Create(Store(0x6608, "basic"));
    ModelLink(parent, 0x10, child, MDL_LINK_ONE_SHOT);
    ModelInstance* c = Inst(child);
    EXPECT_NE(c->flags & MDL_FLAG_ONE_SHOT, 0u);
    HandleClose(child);
    Forget(child);
    // Drawn with its parent while its sequence (one second) plays once.
    Array<HGrModel> list;
    ModelUpdate(parent, &list, 0.01f, 0);
    EXPECT_EQ(Inst(parent)->childCount, 1u);
    EXPECT_EQ(list.Count(), 2u);
    // Past its end, with no cloud to run out, the parent's update ends it.
    for (int i = 0; i < 4 && Inst(parent)->childCount != 0; ++i) {
        list.Clear();
        ModelUpdate(parent, &list, 0.5f, 0);
    }
    EXPECT_EQ(Inst(parent)->childCount, 0u);
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(ModelGetInstanceCount(), 1u);
}

// ---- Getters -----------------------------------------------------------------------

TEST_F(MdlInstTest, GettersReadTheRecords) {
    HModel h = CreateFixture(0x6701, "inst-links");
    EXPECT_EQ(ModelGetLinkId(h), 0x77u);
    EXPECT_EQ(ModelGetAnimFlags(h), 0xC3u);
    EXPECT_FLOAT_EQ(ModelGetDataScale(h), 2.5f);
    EXPECT_FLOAT_EQ(ModelGetDataScale(CreateFixture(0x6702, "basic")), 1.0f);
    Array<uint32_t> ids;
    ModelGetLinkIds(h, &ids);
    ASSERT_EQ(ids.Count(), 4u);
    EXPECT_EQ(ids[3], 0x64B0B3FAu);
    uint32_t r, t, b;
    ModelGetExtents(h, 1, &r, &t, &b);
    float top;
    std::memcpy(&top, &t, 4);
    EXPECT_FLOAT_EQ(top, 70.0f);
    char16_t name[8];
    ModelGetFileName(h, 8, name);
    EXPECT_EQ(std::u16string(name), Name(0x6701));
    // Before the first pose the location is the instance's position.
    Array<Vector3> positions;
    ModelGetLinkLocations(h, 0x20, &positions, nullptr);
    ASSERT_EQ(positions.Count(), 1u);
    EXPECT_FLOAT_EQ(positions[0].z, 0.0f);
    // Focus point: the one location with the focus id, and the radius of
    // the third extent triple.
    Array<HGrModel> list;
    ModelUpdate(h, &list, 0.01f, 0);
    Vector3 focus;
    uint32_t value = 0;
    EXPECT_EQ(ModelGetFocusPoint(h, 1, &focus, &value), 0u);
    ASSERT_EQ(ModelGetFocusPoint(h, 2, &focus, &value), 1u);
    EXPECT_FLOAT_EQ(focus.z, -60.0f);
    float radius;
    std::memcpy(&radius, &value, 4);
    EXPECT_FLOAT_EQ(radius, 9.0f);
    HModel twice = CreateFixture(0x6703, "inst-focus-twice");
    ModelUpdate(twice, &list, 0.01f, 0);
    EXPECT_EQ(ModelGetFocusPoint(twice, 2, &focus, &value), 0u);
}

TEST_F(MdlInstTest, ImpostorDistanceOfAReadyInstance) {
    HModel h = CreateFixture(0x6704, "inst-impostor");
    ASSERT_NE(Inst(h)->animData->flags & MDL_ANIM_IMPOSTOR, 0u);
    ModelSetImpostorDistance(h, -20.0f);
    EXPECT_FLOAT_EQ(Inst(h)->impostorDistSq, -400.0f);  // abs(d) x d
    ModelSetImpostorDistance(h, 0.0f);                  // the record's own: 500
    EXPECT_FLOAT_EQ(Inst(h)->impostorDistSq, 250000.0f);
    ModelSetImpostorDistance(h, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Inst(h)->flags & MDL_FLAG_IMPOSTOR, 0u);
}

// ---- Sounds attached by the build --------------------------------------------------

class MdlInstSoundTest : public MdlInstTest {
protected:
    void SetUp() override {
        MdlInstTest::SetUp();
        SndDevices table{nullptr, nullptr, SndMuteDevice, nullptr, nullptr};
        SndSetDevices(&table);
        SndSetDevice(SND_DEVICE_MUTE);
        SndInit(1);
        ASSERT_FALSE(SndIsNullDevice());
    }
    void TearDown() override {
        MdlInstTest::TearDown();
        SndShutdown();
        SndSetDevice(SND_DEVICE_AUTO);
        SndSetDevices(nullptr);
    }
};

TEST_F(MdlInstSoundTest, OwnSoundsPlayAtTheirPlacedPositionWithFlags0x811) {
    const Vector3 at = {100, 200, 300};
    HModel h = Create(Store(0x6801, "inst-sound"), 0, at);
    ModelInstance* m = Inst(h);
    // Only the trailing effect names a sequence past the table.
    ASSERT_EQ(m->loopSounds.Count(), 1u);
    EXPECT_NE(m->flags & MDL_FLAG_SOUND_POSITIONS, 0u);
    const ModelSound& s = m->loopSounds[0];
    EXPECT_FLOAT_EQ(s.position.z, -3.0f);
    CSoundHandle* handle = HandleGetAs<CSoundHandle>(s.sound, HANDLE_KEY_SOUND);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(handle->sound, nullptr);
    const SndPlayParams& p = handle->sound->params;
    EXPECT_EQ(p.flags & ~uint32_t(SND_3D | SND_DISTANCE) & 0xFFFFu, 0x811u);
    EXPECT_FLOAT_EQ(p.distance, 25.0f);
    // The default placement is a translation: (101, 202, 297).
    EXPECT_FLOAT_EQ(p.position.x, 101.0f);
    EXPECT_FLOAT_EQ(p.position.y, 202.0f);
    EXPECT_FLOAT_EQ(p.position.z, 297.0f);
    // Creation flag 0x4: no sounds.
    HModel quiet = Create(Name(0x6801), MDL_FLAG_NO_SOUND_EVENTS, at);
    EXPECT_EQ(Inst(quiet)->loopSounds.Count(), 0u);
}

}  // namespace

namespace {

// ---- Composite instances -----------------------------------------------------------

TEST_F(MdlInstTest, CompositeInstancesComposeAndRecomposeWithoutLeaks) {
    const std::u16string base = Store(0x6901, "cmb-composite-base");
    const std::u16string head = Store(0x6902, "cmb-head"), body = Store(0x6903, "cmb-body");
    const std::u16string cloud = Store(0x6904, "cmb-fx-cloud");
    const Vector3 at = {0, 0, 0};
    HModel h = ModelCreateComposite(base.c_str(), &at, 0, nullptr);
    m_models.push_back(h);
    ModelInstance* m = Inst(h);
    // Until its parts are given it is the placeholder, with a clone of the
    // skeleton and a geometry record of its own, and no impostor.
    EXPECT_EQ(ModelIsReady(h), 0u);
    ASSERT_NE(m->animData->source, nullptr);
    EXPECT_EQ(m->geomData->name[0], 0);
    EXPECT_NE(m->flags & MDL_FLAG_NO_IMPOSTOR, 0u);
    // A child on link location 11 stays linked through the compositions.
    HModel child = Create(Store(0x6906, "basic"));
    ModelLink(h, 11, child, 0);

    const char16_t* bodyParts[2] = {head.c_str(), body.c_str()};
    uint32_t out[2] = {};
    ModelSetComposition(h, 2, bodyParts, out);
    ASSERT_EQ(ModelIsReady(h), 1u);
    const uint32_t handles = HandleLiveCount();

    // A head with a cloud: the instance owns the cloud.
    const char16_t* effectParts[2] = {cloud.c_str(), body.c_str()};
    ModelSetComposition(h, 2, effectParts, nullptr);
    ASSERT_EQ(ModelIsReady(h), 1u);
    EXPECT_EQ(m->clouds.Count(), 1u);
    EXPECT_GT(HandleLiveCount(), handles);
    // Back to the plain parts: every effect object of the last composition
    // is closed, not only the cloths.
    ModelSetComposition(h, 2, bodyParts, nullptr);
    EXPECT_EQ(m->clouds.Count(), 0u);
    EXPECT_EQ(HandleLiveCount(), handles);
    EXPECT_EQ(m->childCount, 1u);
    // In the slot of location 11, wherever the combined table puts it.
    const Array<ModelInstance*>* holder = nullptr;
    for (const ModelLinkSlot& slot : m->linkSlots)
        if (slot.linkId == 11) holder = slot.children;
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->Count(), 1u);
    EXPECT_EQ((*holder)[0], Inst(child));

    // A part whose data is not present: the placeholder again.
    const std::u16string missing = Name(0x6907);
    const char16_t* missingParts[1] = {missing.c_str()};
    ModelSetComposition(h, 1, missingParts, nullptr);
    EXPECT_EQ(ModelIsReady(h), 0u);
    ASSERT_NE(m->grModel, nullptr);
    EXPECT_EQ(Gr(h)->parts.Count(), 1u);
}

}  // namespace
