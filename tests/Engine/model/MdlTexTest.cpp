#include "Engine/model/MdlTex.h"

#include <climits>

#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex.h"
#include "MdlGrFixture.h"

namespace {

class MdlTexTest : public MdlGrTest {
protected:
    void TearDown() override {
        for (auto& h : m_held) MdlTexReleaseSet(h.first, h.second);
        m_held.clear();
        for (HGrTexture t : m_textures) HandleCloseSafe(t);
        MdlGrTest::TearDown();
    }
    // A set for the key held by one more user until the test ends (the
    // record's own textures loaded first, as the build does).
    MdlTexSet* Acquire(CMdlGeomData* g, uint32_t key, const HGrTexture* t, uint32_t flags = 0) {
        HGrTexture scratch[6];
        std::memcpy(scratch, t, sizeof(scratch));
        MdlTexLoadSlotDefaults(g, 0, scratch, flags);
        MdlTexSet* set = nullptr;
        MdlTexAcquireSet(g, key, t, 0, &set, &flags);
        m_held.push_back({g, set});
        return set;
    }
    void Drop(CMdlGeomData* g, MdlTexSet* set) {
        for (size_t i = 0; i < m_held.size(); ++i)
            if (m_held[i].second == set) {
                m_held.erase(m_held.begin() + i);
                break;
            }
        MdlTexReleaseSet(g, set);
    }
    HGrTexture Solid(uint8_t v) {
        const uint8_t c[4] = {v, v, v, 255};
        m_textures.push_back(GrTextureCreateSolidColorDefault(c));
        return m_textures.back();
    }
    std::vector<std::pair<CMdlGeomData*, MdlTexSet*>> m_held;
    std::vector<HGrTexture> m_textures;
};

TEST_F(MdlTexTest, EqualRequestsShareOneSetAndADifferentSlotTextureGetsItsOwn) {
    auto [g, a] = Load(0xF101, "basic");
    HGrTexture t[6] = {};
    MdlTexSet* first = Acquire(g, 0, t);
    MdlTexSet* second = Acquire(g, 0, t);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->useCount, 2u);
    EXPECT_EQ(first->count, g->materialCount + g->namedCount);
    t[2] = Solid(10);
    MdlTexSet* third = Acquire(g, 0, t);
    EXPECT_NE(third, first);
    EXPECT_EQ(third->useCount, 1u);
    EXPECT_EQ(MdlTexRecordSetCount(g), 2u);
    // Another key is another set.
    HGrTexture none[6] = {};
    EXPECT_NE(Acquire(g, 1, none), first);
    EXPECT_EQ(MdlTexRecordSetCount(g), 3u);
}

TEST_F(MdlTexTest, KeyFlagsComeFromTheInstanceFlagsAndTheSyncLoadCounter) {
    auto [g, a] = Load(0xF102, "basic");
    HGrTexture t[6] = {};
    struct Case {
        uint32_t instanceFlags, keyFlags;
    } cases[] = {
        {0, 0x2},       {0x20, 0},       {0x40, 0x1002}, {0x80, 0x102},
        {0x100, 0x802}, {0x1E0, 0x1900}, {0x1000, 0x2},  {0x800, 0x2},
    };
    for (const Case& c : cases) {
        MdlTexSet* set = Acquire(g, 0, t, c.instanceFlags);
        EXPECT_EQ(set->keyFlags, c.keyFlags) << std::hex << c.instanceFlags;
        // The flag bits are the material flags of the set's materials too.
        GrMaterial* m = GrMaterialResolve(set->materials[0]);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->flags & c.keyFlags, c.keyFlags) << std::hex << c.instanceFlags;
    }
    // While sync loading, sets are built without 0x2 and every set is ready.
    MdlTexSyncLoad(1);
    MdlTexSet* sync = Acquire(g, 0, t);
    EXPECT_EQ(sync->keyFlags, 0u);
    EXPECT_EQ(MdlTexAreMaterialsReady(g, sync), 1u);
    MdlTexSyncLoad(0);
}

TEST_F(MdlTexTest, AnIdleSetLivesOneMillionTicks) {
    auto [g, a] = Load(0xF103, "basic");
    HGrTexture t[6] = {};
    MdlTexAdvanceTime(5000);
    const int32_t c = MdlTexGetClock();
    MdlTexSet* set = Acquire(g, 0, t);
    Drop(g, set);  // idle from clock c
    EXPECT_EQ(set->lastRelease, c);
    MdlTexAdvanceTime(999999);
    EXPECT_EQ(MdlTexRecordSetCount(g), 1u);
    // Still found: taken back from the idle list.
    EXPECT_EQ(Acquire(g, 0, t), set);
    EXPECT_EQ(set->useCount, 1u);
    Drop(g, set);  // idle again from c + 999,999
    MdlTexAdvanceTime(999999);
    EXPECT_EQ(MdlTexRecordSetCount(g), 1u);
    MdlTexAdvanceTime(1);  // exactly 1,000,000 idle ticks
    EXPECT_EQ(MdlTexRecordSetCount(g), 0u);
}

TEST_F(MdlTexTest, AClockPastItsRangeRestartsAtZeroAndDropsEveryIdleSet) {
    auto [g, a] = Load(0xF104, "basic");
    HGrTexture t[6] = {};
    MdlTexAdvanceTime(INT32_MAX - 10 - MdlTexGetClock());
    MdlTexSet* set = Acquire(g, 0, t);
    Drop(g, set);
    MdlTexSet* kept = Acquire(g, 1, t);
    MdlTexAdvanceTime(20);  // 2^31 + 9: negative as a signed sum
    EXPECT_EQ(MdlTexGetClock(), 0);
    // The young idle set is gone, the one in use stays.
    EXPECT_EQ(MdlTexRecordSetCount(g), 1u);
    EXPECT_EQ(kept->useCount, 1u);
}

TEST_F(MdlTexTest, ReplacingASetTakesItsInstanceFlagsAway) {
    auto [g, a] = Load(0xF105, "basic");
    HGrTexture t[6] = {};
    // The translucent set asks for 0x20000000; the key-0 set for nothing.
    // The second round finds both sets instead of building them.
    HGrTexture scratch[6] = {};
    MdlTexLoadSlotDefaults(g, 0, scratch, 0);
    for (int round = 0; round < 2; ++round) {
        uint32_t flags = 0x4;
        MdlTexSet* slot = nullptr;
        MdlTexAcquireSet(g, 1, t, 0, &slot, &flags);
        EXPECT_EQ(flags, 0x20000004u) << round;
        MdlTexAcquireSet(g, 0, t, 0, &slot, &flags);
        EXPECT_EQ(flags, 0x4u) << round;
        EXPECT_EQ(slot->key, 0u);
        MdlTexReleaseSet(g, slot);
    }
    EXPECT_EQ(MdlTexRecordSetCount(g), 2u);
}

TEST_F(MdlTexTest, ChangingTheTextureModeFlushesTheIdleSetsOnlyOnAChange) {
    auto [g, a] = Load(0xF106, "basic");
    HGrTexture t[6] = {};
    Drop(g, Acquire(g, 0, t));
    MdlTexSetMode(MdlTexGetMode());
    EXPECT_EQ(MdlTexRecordSetCount(g), 1u);
    MdlTexSetMode(1);
    EXPECT_EQ(MdlTexGetMode(), 1u);
    EXPECT_EQ(MdlTexRecordSetCount(g), 0u);
    MdlTexSetMode(0);
    MdlTexFlushCache();
}

TEST_F(MdlTexTest, SlotDefaultsFillOnlyTheEmptySlotsThatStagesUse) {
    auto [g, a] = Load(0xF107, "tex-slots");
    HGrTexture t[6] = {};
    HGrTexture mine = Solid(20);
    t[1] = HandleDuplicate(mine);
    const HGrTexture given = t[1];
    MdlTexLoadSlotDefaults(g, 0, t, 0);
    const HGrTexture* defaults = MdlTexRecordSlotDefaults(g);
    const HGrTexture* named = MdlTexRecordTextures(g);
    ASSERT_NE(defaults, nullptr);
    ASSERT_NE(named, nullptr);
    // Slot 0 gets a duplicate of its default (name 0); slot 1 keeps the
    // instance's texture, so its default is never loaded; the stage on no
    // slot loads its own texture (name 3).
    ASSERT_NE(defaults[0], nullptr);
    EXPECT_NE(t[0], nullptr);
    EXPECT_NE(t[0], defaults[0]);
    EXPECT_EQ(defaults[1], nullptr);
    EXPECT_EQ(t[1], given);
    for (uint32_t k = 2; k < 6; ++k) EXPECT_EQ(t[k], nullptr) << k;
    EXPECT_EQ(named[0], nullptr);
    EXPECT_NE(named[3], nullptr);

    // With slot 1 empty, its default loads (name 1) with its secondary (name 2).
    HGrTexture u[6] = {};
    MdlTexLoadSlotDefaults(g, 0, u, 0);
    EXPECT_NE(defaults[1], nullptr);
    EXPECT_NE(u[1], nullptr);

    // Setting slot 0 to no texture gives it a fresh duplicate of the default.
    MdlTexSet* materials = nullptr;
    MdlTexSet* alpha = nullptr;
    uint32_t flags = 0;
    const HGrTexture before = u[0];
    MdlTexSetSlotTexture(g, 0, 0, u, 0, nullptr, &materials, &alpha, &flags);
    EXPECT_NE(u[0], nullptr);
    EXPECT_NE(u[0], before);
    ASSERT_NE(materials, nullptr);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(materials->key, 0u);
    EXPECT_EQ(alpha->key, uint32_t(MDL_TEX_KEY_TRANSLUCENT));
    EXPECT_EQ(flags & 0x20000000u, 0u);  // the translucent set's flags go to a scratch word
    MdlTexReleaseSet(g, materials);
    MdlTexReleaseSet(g, alpha);
    for (HGrTexture h : t) HandleCloseSafe(h);
    for (HGrTexture h : u) HandleCloseSafe(h);
}

TEST_F(MdlTexTest, AModeKeyWithoutEffectsDrawsWithTheFallbackMaterial) {
    auto [g, a] = Load(0xF108, "basic");
    HGrTexture t[6] = {};
    MdlTexSet* own = Acquire(g, 0, t);
    MdlTexSet* mode = Acquire(g, 0x0A, t);
    EXPECT_TRUE(Logged(u"no effect found for 0xa"));
    GrMaterial* ownMat = GrMaterialResolve(own->materials[0]);
    GrMaterial* fallback = GrMaterialResolve(mode->materials[0]);
    ASSERT_NE(ownMat, nullptr);
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback, ownMat);
    // The fallback is built with material flags 0x80 alone; the record's
    // own material carries the key flag 0x2.
    EXPECT_EQ(fallback->flags, 0x80u);
    EXPECT_EQ(ownMat->flags & 0x2u, 0x2u);
}

TEST_F(MdlTexTest, LitStagesAreRewrittenOnlyInTextureMode1) {
    // Bits 1 and 5 together: bit 1 becomes bit 2 and the flags gain 0x2000.
    HGrTexture tex = Solid(30);
    const uint32_t op = 0;
    struct Case {
        uint32_t mode, a, gains;
    } cases[] = {{1, 0x22, 0x2000}, {0, 0x22, 0}, {1, 0x21, 0}, {1, 0x0A, 0}};
    for (const Case& c : cases) {
        MdlTexSetMode(c.mode);
        HGrMaterial m = pMdlTexCreateMaterial(1, &tex, &op, &c.a, nullptr, nullptr, 0x80, 0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(GrMaterialResolve(m)->flags, 0x80u | c.gains) << c.mode << " " << c.a;
        HandleClose(m);
    }
    MdlTexSetMode(0);
}

TEST_F(MdlTexTest, TheBuiltInWhiteTextureIsAThreeLevelDxt1Texture) {
    HGrTexture t = MdlTexCreateWhiteTexture(0);
    ASSERT_NE(t, nullptr);
    CIGrTextureRef* ref = GrTextureGetRef(t);
    EXPECT_EQ(ref->Data()->GetFormat(), uint32_t(IMG_FORMAT_DXT1));
    HandleClose(t);
}

TEST(MdlTexNames, TexturesOfADiskModelLoadBesideIt) {
    char16_t buffer[FILE_PATH_CHARS];
    char16_t archive[4];
    FileMakeName(0x1234, archive);
    // A model of the archive and an absolute texture name keep the name.
    EXPECT_EQ(pMdlTexResolveName(archive, u"Skin.tga", buffer, FILE_PATH_CHARS),
              std::u16string(u"Skin.tga"));
    EXPECT_EQ(pMdlTexResolveName(u"C:\\Art\\m.mdl", u"D:\\T.tga", buffer, FILE_PATH_CHARS),
              std::u16string(u"D:\\T.tga"));
    struct Case {
        const char16_t *model, *texture, *expected;
    } cases[] = {
        {u"C:\\Art\\Models\\m.mdl", u"Skin\\T.TGA", u"c:\\art\\models\\skin\\t.tga"},
        {u"C:\\Art\\Models\\m.mdl", u"..\\Tex\\a.tga", u"c:\\art\\tex\\a.tga"},
        {u"C:\\Art\\Models\\m.mdl", u".\\b.tga", u"c:\\art\\models\\b.tga"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(pMdlTexResolveName(c.model, c.texture, buffer, FILE_PATH_CHARS)),
                  std::u16string(c.expected));
}

}  // namespace
