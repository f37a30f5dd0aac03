#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/model/MdlCombine.h"
#include "Engine/model/MdlCombineSkel.h"
#include "MdlTestFixture.h"

namespace {

// ---- Skeleton compaction -----------------------------------------------------------------

// Bones whose words 0-2 are 0x10 + i, 0x20 + i, 0x30 + i and whose word 3 is
// the given hierarchy word; the key blocks are test-owned.
struct Bones {
    std::vector<MdlBone> bones;
    std::vector<std::vector<uint8_t>> keys;

    explicit Bones(const std::vector<uint32_t>& hierarchy) {
        for (uint32_t i = 0; i < hierarchy.size(); ++i) {
            MdlBone b{};
            for (uint32_t w = 0; w < 3; ++w) ByteStore32(b.file + 4 * w, 0x10 * (w + 1) + i);
            ByteStore32(b.file + 12, hierarchy[i]);
            // One vector key (p = 1): 6 + 16 bytes, the last byte tags the bone.
            keys.push_back(std::vector<uint8_t>(22, 0));
            ByteStore16(keys.back().data(), 1);
            keys.back()[21] = uint8_t(0xA0 + i);
            bones.push_back(b);
        }
        for (uint32_t i = 0; i < bones.size(); ++i) bones[i].keys = keys[i].data();
    }
};

TEST(CombineSkeletonTest, KeepsUsedBonesAndAncestorsWithStackPops) {
    const uint32_t kNoSkin = COMBINE_HIER_NO_SKIN;
    struct Case {
        const char* what;
        std::vector<uint32_t> hierarchy;  // parent index + 1, flags in bits 30-31
        std::vector<uint32_t> states;
        std::vector<uint32_t> links;
        std::vector<int32_t> newIndex;
        std::vector<int32_t> palette;
        std::vector<uint32_t> newHierarchy;  // of the kept bones, by old index (0 when removed)
        uint32_t depth, kept, paletteCount;
    };
    const Case cases[] = {
        // A (root), B (of A), C (of B), D (of A); C and D skin. The stack runs
        // [A], [A B], [A B C]; D's parent A has two entries above it.
        {"four bones, two skinning",
         {0, 1, 2, 1},
         {0, 0, 1, 1},
         {0, 0, 0, 0},
         {0, 1, 2, 3},
         {-1, -1, 0, 1},
         {kNoSkin, kNoSkin, 0, 2},
         2,
         4,
         2},
        // Only B's link locations: A becomes needed as its ancestor; C and D go.
        {"a bone of links only",
         {0, 1, 2, 1},
         {0, 2, 0, 0},
         {0, 3, 0, 0},
         {0, 1, -1, -1},
         {-1, -1, -1, -1},
         {kNoSkin, kNoSkin | 3 << 8, 0, 0},
         2,
         2,
         0},
        {"nothing used",
         {0, 1, 2, 1},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {-1, -1, -1, -1},
         {-1, -1, -1, -1},
         {0, 0, 0, 0},
         0,
         0,
         0},
        // Two roots: the second pops the first; flag bits 30-31 stay.
        {"two roots with flags",
         {0xC0000000u, 0x40000000u},
         {1, 1},
         {0, 0},
         {0, 1},
         {0, 1},
         {0xC0000000u, 0x40000001u},
         1,
         2,
         2},
        // A removed middle bone: E (of A) skins after the unused B, C.
        {"removed bones in between",
         {0, 1, 2, 1},
         {1, 0, 0, 1},
         {0, 0, 0, 0},
         {0, -1, -1, 1},
         {0, -1, -1, 1},
         {0, 0, 0, 0},
         2,
         2,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bones b(c.hierarchy);
        std::vector<CombineBoneUsage> usage(c.hierarchy.size());
        for (size_t i = 0; i < usage.size(); ++i) {
            usage[i].state = c.states[i];
            usage[i].linkCount = c.links[i];
        }
        uint32_t kept = 99, word = 0xABCD12FF, palette = 99;
        ASSERT_TRUE(CombineCompactSkeleton(uint32_t(usage.size()), b.bones.data(), usage.data(),
                                           &kept, &word, &palette));
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(palette, c.paletteCount);
        EXPECT_EQ(word, 0xABCD1200u | c.depth);
        for (size_t i = 0; i < usage.size(); ++i) {
            EXPECT_EQ(usage[i].newIndex, c.newIndex[i]) << i;
            EXPECT_EQ(usage[i].palette, c.palette[i]) << i;
            if (c.newIndex[i] >= 0) {
                EXPECT_EQ(usage[i].hierarchy, c.newHierarchy[i]) << i;
            }
        }

        // The compacted records: words 0-2 of the old bone, the new word 3,
        // the old bone's keys copied.
        MdlBone* out =
            CombineCompactBones(usage.data(), uint32_t(usage.size()), b.bones.data(), kept);
        uint32_t n = 0;
        for (size_t i = 0; i < usage.size(); ++i) {
            if (c.newIndex[i] < 0) continue;
            const MdlBone& r = out[n++];
            EXPECT_EQ(ByteLoad32(r.file), 0x10 + i);
            EXPECT_EQ(ByteLoad32(r.file + 8), 0x30 + i);
            EXPECT_EQ(ByteLoad32(r.file + 12), c.newHierarchy[i]);
            ASSERT_NE(r.keys, nullptr);
            EXPECT_NE(r.keys, b.bones[i].keys);
            EXPECT_EQ(r.keys[21], 0xA0 + i);
        }
        EXPECT_EQ(n, kept);
        if (out) MemFree(out);
    }
}

TEST(CombineSkeletonTest, RefusesBrokenHierarchies) {
    struct Case {
        const char* what;
        std::vector<uint32_t> hierarchy;
        std::vector<uint32_t> states;
        std::vector<uint32_t> links;
    };
    const Case cases[] = {
        {"a parent after its child", {2, 0}, {1, 0}, {0, 0}},
        {"a parent off the stack", {0, 0, 1}, {1, 1, 1}, {0, 0, 0}},
        {"31 link locations on a bone", {0}, {2}, {31}},
        {"an unknown state", {0}, {3}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bones b(c.hierarchy);
        std::vector<CombineBoneUsage> usage(c.hierarchy.size());
        for (size_t i = 0; i < usage.size(); ++i) {
            usage[i].state = c.states[i];
            usage[i].linkCount = c.links[i];
        }
        uint32_t kept = 0, word = 0x77, palette = 0;
        EXPECT_FALSE(CombineCompactSkeleton(uint32_t(usage.size()), b.bones.data(), usage.data(),
                                            &kept, &word, &palette));
        EXPECT_EQ(word, 0x77u);
    }
}

TEST(CombineSkeletonTest, BoneListsAndStageRecordsFollowTheKeptEntries) {
    // Bones 0..3 with 1 and 3 removed: new indices 0, -, 1, -.
    std::vector<CombineBoneUsage> usage(4);
    usage[0].newIndex = 0;
    usage[2].newIndex = 1;
    usage[1].newIndex = usage[3].newIndex = -1;
    auto record = [](std::vector<uint32_t> numbers) {
        std::vector<uint8_t> r(16 + 4 * numbers.size());
        ByteStore32(r.data(), 0xAA);
        ByteStore32(r.data() + 12, uint32_t(numbers.size()));
        for (size_t k = 0; k < numbers.size(); ++k) ByteStore32(r.data() + 16 + 4 * k, numbers[k]);
        return r;
    };
    std::vector<uint8_t> r0 = record({1, 2, 3, 4}), r1 = record({3});
    uint8_t* heads[2] = {r0.data(), r1.data()};
    MdlTable in{2, heads};
    MdlTable out;
    ASSERT_TRUE(CombineRemapBoneLists(usage.data(), 4, in, &out));
    ASSERT_EQ(out.count, 2u);
    const uint32_t expect0[4] = {1, 0, 2, 0};  // removed bones give 0
    EXPECT_EQ(ByteLoad32(out.records[0]), 0xAAu);
    EXPECT_EQ(ByteLoad32(out.records[0] + 12), 4u);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(ByteLoad32(out.records[0] + 16 + 4 * k), expect0[k]);
    EXPECT_EQ(ByteLoad32(out.records[1] + 16), 2u);
    MemFree(out.records);

    // Numbers 0 and past the bone count are refused.
    for (uint32_t bad : {0u, 5u}) {
        std::vector<uint8_t> r = record({1, bad});
        uint8_t* h[1] = {r.data()};
        MdlTable t{1, h}, o{};
        EXPECT_FALSE(CombineRemapBoneLists(usage.data(), 4, t, &o)) << bad;
        EXPECT_EQ(o.records, nullptr);
    }

    // Stage records with ids 3, 5, 5, 7: ids {5, 9} keep the first 5 only.
    AnimStageRecord recs[4] = {};
    const uint32_t ids[4] = {3, 5, 5, 7};
    for (uint32_t i = 0; i < 4; ++i) {
        ByteStore32(recs[i].file + 16, ids[i]);
        recs[i].file[0] = uint8_t(i);
    }
    uint32_t n = 0;
    AnimStageRecord* kept = CombineCompactStageRecords({5, 9, 0}, recs, 4, &n);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(kept[0].file[0], 1);
    MemFree(kept);
    EXPECT_EQ(CombineCompactStageRecords({9}, recs, 4, &n), nullptr);
    EXPECT_EQ(n, 0u);
}

// ---- Combining loaded parts -----------------------------------------------------------------

struct Vtx {
    float x, y, z;
    uint32_t group;
    float nx, ny, nz, u, v;
};

class MdlCombineTest : public MdlArchiveTest {
protected:
    void SetUp() override {
        MdlArchiveTest::SetUp();
        m_baseName = PutModel(0x3000, "cmb-base");
        ModelFileLoad(m_baseName.c_str(), nullptr, &m_base, nullptr);
        ASSERT_NE(m_base, nullptr);
        pMdlDataAddRef(m_base);
        m_target = pCMdlGeomDataCreate(u"combined");
        pMdlDataAddRef(m_target);
    }
    void TearDown() override {
        pMdlDataRelease(m_target, 1);
        for (CMdlGeomData* p : m_parts) pMdlDataRelease(p, 1);
        if (m_base) pMdlDataRelease(m_base, 1);
        m_base = nullptr;
        MdlArchiveTest::TearDown();
    }
    CMdlGeomData* Part(const char* fixture, uint32_t mask) {
        std::u16string name = PutModel(0x3100 + FileId(m_parts.size()), fixture);
        CMdlGeomData* g = nullptr;
        ModelFileLoad(name.c_str(), &g, nullptr, nullptr);
        EXPECT_NE(g, nullptr);
        pMdlDataAddRef(g);
        g->partMask = mask;
        m_parts.push_back(g);
        return g;
    }
    uint32_t Combine(std::vector<uint32_t>* out, const HGrTexture* slots = nullptr) {
        out->assign(m_parts.size(), 0xDEAD);
        MdlReplacedTables replaced(m_base);
        uint32_t r = ModelCombine(m_target, uint32_t(m_parts.size()), m_parts.data(), m_base, slots,
                                  out->data());
        replaced.Free(m_base);
        return r;
    }
    static std::vector<Vtx> Vertices(HHandle geoset) {
        const GrGeoset* g = GrGeosetResolve(geoset);
        std::vector<Vtx> v(g->vertexCount);
        std::memcpy(v.data(), g->VertexData(), sizeof(Vtx) * v.size());
        return v;
    }
    static std::vector<uint16_t> Indices(HHandle geoset) {
        const GrGeoset* g = GrGeosetResolve(geoset);
        return std::vector<uint16_t>(g->indices.begin(), g->indices.end());
    }

    std::u16string m_baseName;
    CMdlAnimData* m_base = nullptr;
    CMdlGeomData* m_target = nullptr;
    std::vector<CMdlGeomData*> m_parts;
};

TEST_F(MdlCombineTest, HeadAndBodyShareOneMaterialAndWeldTheirSeam) {
    Part("cmb-head", 0x1);
    Part("cmb-body", 0x2);
    std::vector<uint32_t> out;
    ASSERT_EQ(Combine(&out), 1u);
    EXPECT_EQ(out, (std::vector<uint32_t>{0x1, 0x2}));
    EXPECT_EQ(m_target->partMask, 0x3u);
    EXPECT_EQ(m_target->boneCount, 0u);  // not asked for (flag 0x1)
    EXPECT_EQ(m_target->modelSignature, 0x5A5Au);
    EXPECT_EQ(m_target->visSignature, 0x7777u);
    EXPECT_TRUE(Texts().empty());

    // "Skin.tga" and "skin.TGA" are one texture; both meshes one material.
    ASSERT_EQ(m_target->textureNames.count, 1u);
    EXPECT_EQ(std::u16string(m_target->textureNames.names[0]), u"Skin.tga");
    ASSERT_EQ(m_target->materialCount, 1u);
    EXPECT_EQ(m_target->stageArrays[MDL_STAGE_TEX_REFS][0], 0u);
    EXPECT_EQ(m_target->stageArrays[MDL_STAGE_TEX_ANIM_IDS][0], 6u);
    ASSERT_EQ(m_target->meshCount, 1u);
    EXPECT_EQ(m_target->meshes[0].material, 0u);

    // Groups in creation order: {C} (head), {D} (body), {C, D} (the seam).
    // The head's inner vertices 2, 3 come first, then the body's 0, 1, then
    // the two seam vertices, each written once at the head's position:
    // head 0 -> 4, head 1 -> 5, body 3 -> 4, body 2 -> 5.
    const std::vector<Vtx> v = Vertices(m_target->meshGeosets[0]);
    ASSERT_EQ(v.size(), 6u);
    const float expect[6][5] = {{1, 1, 0, 1, 0},  {-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 2},
                                {1, -1, 0, 1, 2}, {-1, 0, 0, 0, 1}, {1, 0, 0, 1, 1}};
    const uint32_t groups[6] = {0, 0, 1, 1, 2, 2};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expect[i][0]) << i;
        EXPECT_EQ(v[i].y, expect[i][1]) << i;
        EXPECT_EQ(v[i].u, expect[i][3]) << i;
        EXPECT_EQ(v[i].v, expect[i][4]) << i;
        EXPECT_EQ(v[i].group, groups[i]) << i;
        EXPECT_EQ(v[i].nz, -1.0f) << i;
    }
    // Head strip 0 1 2 0 2 3 through [4 5 0 1], body through [2 3 5 4].
    EXPECT_EQ(Indices(m_target->meshGeosets[0]),
              (std::vector<uint16_t>{4, 5, 0, 4, 0, 1, 2, 3, 5, 2, 5, 4}));
    const GrGeoset* g0 = GrGeosetResolve(m_target->meshGeosets[0]);
    EXPECT_EQ(std::vector<uint32_t>(g0->bonesPerGroup.begin(), g0->bonesPerGroup.end()),
              (std::vector<uint32_t>{1, 1, 2}));
    // Palette indices: C 0, D 1.
    EXPECT_EQ(std::vector<uint32_t>(g0->bones.begin(), g0->bones.end()),
              (std::vector<uint32_t>{0, 1, 0, 1}));
    // Equal level counts share the geoset.
    EXPECT_EQ(GrGeosetResolve(m_target->meshGeosets[1]), g0);
    EXPECT_EQ(GrGeosetResolve(m_target->meshGeosets[2]), g0);

    // Skeleton: A, B, C, D stay (A and B as ancestors, A and B with a link
    // location each), E goes. Words 0-2 tag the bones 0x100 + i.
    ASSERT_EQ(m_base->boneCount, 4u);
    const uint32_t hier[4] = {0x40000000u | COMBINE_HIER_NO_SKIN | 1 << 8,
                              COMBINE_HIER_NO_SKIN | 1 << 8, 0, 2};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ByteLoad32(m_base->bones[i].file), 0x100 + i) << i;
        EXPECT_EQ(ByteLoad32(m_base->bones[i].file + 12), hier[i]) << i;
    }
    EXPECT_EQ(m_base->boneWord, 0x1202u);
    // Bone lists [E, C] and [D] become [0, C] and [D] in new numbers.
    ASSERT_EQ(m_base->boneLists.count, 2u);
    EXPECT_EQ(ByteLoad32(m_base->boneLists.records[0] + 16), 0u);
    EXPECT_EQ(ByteLoad32(m_base->boneLists.records[0] + 20), 3u);
    EXPECT_EQ(ByteLoad32(m_base->boneLists.records[1] + 16), 4u);
    // Only the stage record that a material names (id 6) is kept.
    ASSERT_EQ(m_base->texAnimCount, 1u);
    EXPECT_EQ(ByteLoad32(m_base->texAnims[0].file + 16), 6u);

    // Links sorted by bone: the id-0 location on A, then id 11 on B.
    ASSERT_EQ(m_base->linkCount, 2u);
    EXPECT_EQ(m_base->links[0].id, 0u);
    EXPECT_EQ(m_base->links[1].id, 11u);
    EXPECT_EQ(m_base->links[1].x, 0.5f);
    // Slot 1 shows link 1 and mesh 0; the id-0 location in slot 2 is shown by nothing.
    ASSERT_EQ(m_target->visSlotCount, 2u);
    ASSERT_EQ(m_target->visSlots[0].count, 2u);
    EXPECT_EQ(m_target->visSlots[0].entries[0].kind, 3u);
    EXPECT_EQ(m_target->visSlots[0].entries[0].index, 1u);
    EXPECT_EQ(m_target->visSlots[0].entries[1].kind, 0u);
    EXPECT_EQ(m_target->visSlots[0].entries[1].index, 0u);
    EXPECT_EQ(m_target->visSlots[1].count, 0u);
}

TEST_F(MdlCombineTest, SeamCopiesCollapseOnlyWithinOneMaterialAndTextureTolerance) {
    struct Case {
        const char* second;
        // Per output mesh: vertex positions (x, y) and the level-0 list.
        std::vector<std::vector<std::pair<float, float>>> positions;
        std::vector<std::vector<uint16_t>> lists;
    };
    const Case cases[] = {
        // Texture coordinates 0.01 apart: the body's seam copies stay apart
        // but take the head's positions. Seam group: head 0, body 3, head 1,
        // body 2 -> 4, 5, 6, 7.
        {"cmb-body-far",
         {{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {-1, 0}, {-1, 0}, {1, 0}, {1, 0}}},
         {{4, 6, 0, 4, 0, 1, 2, 3, 7, 2, 7, 5}}},
        // Another material: one seam vertex in each, both at the head's position.
        {"cmb-glove",
         {{{1, 1}, {-1, 1}, {-1, 0}, {1, 0}}, {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}}},
         {{2, 3, 0, 2, 0, 1}, {0, 1, 3, 0, 3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        TearDown();
        m_parts.clear();
        SetUp();
        Part("cmb-head", 1);
        Part(c.second, 2);
        std::vector<uint32_t> out;
        ASSERT_EQ(Combine(&out), 1u);
        ASSERT_EQ(m_target->meshCount, c.lists.size());
        for (uint32_t m = 0; m < m_target->meshCount; ++m) {
            const std::vector<Vtx> v = Vertices(m_target->meshGeosets[m]);
            ASSERT_EQ(v.size(), c.positions[m].size()) << m;
            for (size_t i = 0; i < v.size(); ++i) {
                EXPECT_EQ(v[i].x, c.positions[m][i].first) << m << ' ' << i;
                EXPECT_EQ(v[i].y, c.positions[m][i].second) << m << ' ' << i;
            }
            EXPECT_EQ(Indices(m_target->meshGeosets[m]), c.lists[m]) << m;
        }
    }
}

TEST_F(MdlCombineTest, PartOfAnotherSkeletonIsLeftOutSilently) {
    Part("cmb-head", 0x1);
    Part("cmb-stranger", 0x4);
    std::vector<uint32_t> out;
    ASSERT_EQ(Combine(&out), 1u);
    EXPECT_EQ(out, (std::vector<uint32_t>{0x1, 0}));
    EXPECT_EQ(m_target->partMask, 0x1u);
    EXPECT_TRUE(Texts().empty());
    ASSERT_EQ(m_target->meshCount, 1u);
    EXPECT_EQ(Vertices(m_target->meshGeosets[0]).size(), 4u);
}

TEST_F(MdlCombineTest, CloudAttachmentsJoinTheLinkTableSortedByBone) {
    Part("cmb-cloud", 0x1);
    std::vector<uint32_t> out;
    ASSERT_EQ(Combine(&out), 1u);
    ASSERT_EQ(m_target->cloudCount, 1u);
    ASSERT_EQ(m_target->attachmentCount, 2u);
    ASSERT_EQ(m_target->auxCount, 1u);
    EXPECT_EQ(m_target->cloudBlockSize, 88u + 2 * 80 + 24);
    const uint8_t* cloud = m_target->clouds;
    // Bone C becomes palette index 0 (the only skinning bone); material 0.
    EXPECT_EQ(ByteLoad32(cloud + 4), 0u);
    EXPECT_EQ(ByteLoad32(cloud + 8), 0u);
    EXPECT_EQ(cloud[12], 0x4C);  // the rest copied (byte i of the record is 0x40 + i)
    EXPECT_EQ(ByteLoad32(cloud + 80), 2u);
    EXPECT_EQ(ByteLoad32(cloud + 84), 1u);

    // Links: the base's (id 0 on A, id 11 on B), then the attachments (on B
    // and D), sorted by bone: A, B (base), B (attachment), D.
    ASSERT_EQ(m_base->linkCount, 4u);
    const uint32_t bones[4] = {0, 1, 1, 3}, ids[4] = {0, 11, 0, 0};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m_base->links[i].bone, bones[i]) << i;
        EXPECT_EQ(m_base->links[i].id, ids[i]) << i;
    }
    EXPECT_EQ(m_base->links[3].y, 1.5f);
    // Each attachment names its own entry: links 2 and 3.
    const uint8_t* att = m_target->attachments;
    EXPECT_EQ(ByteLoad32(att + 16), 2u);
    EXPECT_EQ(ByteLoad32(att + 20), 0xB4u);
    EXPECT_EQ(ByteLoad32(att + 80 + 16), 3u);
    EXPECT_EQ(ByteLoad32(att + 80 + 20), 0xA7u);
    EXPECT_EQ(m_target->attachmentOwners[0], 0);
    EXPECT_EQ(m_target->attachmentOwners[1], 0);
    EXPECT_EQ(m_target->attachmentNumbers[0], 0);
    EXPECT_EQ(m_target->attachmentNumbers[1], 1);
    EXPECT_EQ(m_target->aux16[15], 15);
    EXPECT_EQ(ByteLoad32(m_target->aux4), 0x11223344u);
    EXPECT_EQ(m_target->obstacleTypes[0], 2u);

    // Link counts in the hierarchy words: A 1, B 2, D 1 (D kept for its link
    // alone, two entries above A popped).
    const uint32_t hier[4] = {0x40000000u | COMBINE_HIER_NO_SKIN | 1 << 8,
                              COMBINE_HIER_NO_SKIN | 2 << 8, 0, COMBINE_HIER_NO_SKIN | 1 << 8 | 2};
    ASSERT_EQ(m_base->boneCount, 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(ByteLoad32(m_base->bones[i].file + 12), hier[i]) << i;
    // Slot 1 shows link 1, the mesh and the cloud.
    ASSERT_EQ(m_target->visSlots[0].count, 3u);
    EXPECT_EQ(m_target->visSlots[0].entries[2].kind, 2u);
    EXPECT_EQ(m_target->visSlots[0].entries[2].index, 0u);
}

TEST_F(MdlCombineTest, ClothBonesBecomePaletteIndicesAndTheirGroupsComeFirst) {
    Part("cmb-cloth", 0x1);
    // Flag 0x1 asks for the vertex-bone count: the palette's length.
    m_target->flags = 0x1;
    std::vector<uint32_t> out;
    ASSERT_EQ(Combine(&out), 1u);
    EXPECT_EQ(m_target->boneCount, 4u);
    // A (anchor), B and D (bone set) and C (the head) all skin: palette
    // indices A 0, B 1, C 2, D 3.
    ASSERT_EQ(m_target->cloths.Count(), 1u);
    const MdlClothRecord& cloth = m_target->cloths[0];
    EXPECT_EQ(std::vector<uint32_t>(cloth.bones.begin(), cloth.bones.end()),
              (std::vector<uint32_t>{1, 3}));
    ASSERT_EQ(cloth.anchorCount, 1u);
    EXPECT_EQ(cloth.anchors[0], 0u);
    EXPECT_EQ(cloth.anchors[1], 1u);  // the rest of the anchor copied
    EXPECT_EQ(cloth.material, 0u);
    // Groups by creation: the cloth's {B, D} and {A}, then the head's {C}.
    ASSERT_EQ(m_target->meshCount, 1u);
    const GrGeoset* g = GrGeosetResolve(m_target->meshGeosets[0]);
    EXPECT_EQ(std::vector<uint32_t>(g->bonesPerGroup.begin(), g->bonesPerGroup.end()),
              (std::vector<uint32_t>{2, 1, 1}));
    EXPECT_EQ(std::vector<uint32_t>(g->bones.begin(), g->bones.end()),
              (std::vector<uint32_t>{1, 3, 0, 2}));
    for (const Vtx& v : Vertices(m_target->meshGeosets[0])) EXPECT_EQ(v.group, 2u);
    // Every kept bone skins: no bit 28; D pops C and B.
    ASSERT_EQ(m_base->boneCount, 4u);
    const uint32_t hier[4] = {0x40000000u | 1 << 8, 1 << 8, 0, 2};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(ByteLoad32(m_base->bones[i].file + 12), hier[i]) << i;
    // Slot 1 shows link 1, the mesh and the cloth object.
    ASSERT_EQ(m_target->visSlots[0].count, 3u);
    EXPECT_EQ(m_target->visSlots[0].entries[2].kind, 4u);
    EXPECT_EQ(m_target->visSlots[0].entries[2].index, 0u);
}

TEST_F(MdlCombineTest, NamedMaterialsMergeByTheirPooledName) {
    struct Case {
        const char* second;
        std::vector<std::u16string> names;  // pooled material names
        std::vector<uint32_t> vertices;     // per output mesh
    };
    const Case cases[] = {
        // "leather" at index 1 of the second part is "Leather" at index 0 of
        // the first: one material, the seam welded into 6 vertices.
        {"cmb-named-b", {u"Leather"}, {6}},
        // "Cloth" at the same index 0 is another material.
        {"cmb-named-c", {u"Leather", u"Cloth"}, {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        TearDown();
        m_parts.clear();
        SetUp();
        CMdlGeomData* first = Part("cmb-named-a", 0x1);
        Part(c.second, 0x2);
        const uint32_t constId = first->constants[0].constId;
        std::vector<uint32_t> out;
        ASSERT_EQ(Combine(&out), 1u);
        EXPECT_EQ(m_target->materialCount, 0u);
        ASSERT_EQ(m_target->namedCount, c.names.size());
        ASSERT_EQ(m_target->materialNames.count, c.names.size());
        ASSERT_EQ(m_target->textureNames.count, 1u);  // "belt.tga" and "Belt.tga"
        ASSERT_EQ(m_target->namedStageCount, c.names.size());
        ASSERT_EQ(m_target->constCount, c.names.size());
        ASSERT_EQ(m_target->refRecordCount, c.names.size());
        ASSERT_EQ(m_target->meshCount, c.vertices.size());
        for (uint32_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(std::u16string(m_target->materialNames.names[i]), c.names[i]) << i;
            const MdlNamedMaterial& m = m_target->named[i];
            EXPECT_EQ(m.nameIndex, i);
            EXPECT_EQ(m.materialWord, 7u);
            EXPECT_EQ(m.stageCount, 1u);
            EXPECT_EQ(m.firstConstant, i);
            EXPECT_EQ(m.endConstant, i + 1);
            EXPECT_EQ(m.referenceCount, 1u);
            EXPECT_EQ(m_target->namedStages[i].texRef, 0u);
            const MdlConstRecord& k = m_target->constants[i];
            EXPECT_EQ(k.a, 11u);
            EXPECT_EQ(k.b, 21u);
            EXPECT_EQ(k.constId, constId);
            EXPECT_EQ(k.name, nullptr);  // the name stays with its part
            EXPECT_EQ(m_target->refRecords[i].a, 31u);
            EXPECT_EQ(m_target->refRecords[i].texAnimId, 5u);
            EXPECT_EQ(m_target->meshes[i].material, i);
            EXPECT_EQ(Vertices(m_target->meshGeosets[i]).size(), c.vertices[i]);
        }
        // Only the stage record that the references name is kept.
        ASSERT_EQ(m_base->texAnimCount, 1u);
        EXPECT_EQ(ByteLoad32(m_base->texAnims[0].file + 16), 5u);
    }
}

TEST_F(MdlCombineTest, InstanceSlotTexturesTakeTheFirstNameAndFilterEmptySlots) {
    // Both parts sample the instance's texture slot 2, naming "a.tga" and
    // "b.tga". The slot words are only tested for being set.
    HGrTexture filled[6] = {};
    filled[2] = reinterpret_cast<HGrTexture>(uintptr_t(0x100));
    const HGrTexture empty[6] = {};
    struct Case {
        const char* what;
        uint32_t targetFlags;
        const HGrTexture* slots;
        uint32_t meshes;
        uint32_t textures;
        uint32_t slotOneEntries;  // with the filter, the base's link locations are left out
    };
    const Case cases[] = {
        {"no filter", 0, empty, 1, 1, 2},
        {"filter, slot 2 set", 0x10, filled, 1, 1, 1},
        {"filter, slot 2 empty", 0x10, empty, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        m_parts.clear();
        SetUp();
        Part("cmb-slot-head", 0x1);
        Part("cmb-slot-body", 0x2);
        m_target->flags = c.targetFlags;
        std::vector<uint32_t> out;
        ASSERT_EQ(Combine(&out, c.slots), 1u);
        // Joined parts report their masks even when their objects are left out.
        EXPECT_EQ(out, (std::vector<uint32_t>{0x1, 0x2}));
        EXPECT_EQ(m_target->meshCount, c.meshes);
        ASSERT_EQ(m_target->textureNames.count, c.textures);
        if (c.textures) {
            EXPECT_EQ(std::u16string(m_target->textureNames.names[0]), u"a.tga");
        }
        ASSERT_EQ(m_target->visSlotCount, 2u);
        EXPECT_EQ(m_target->visSlots[0].count, c.slotOneEntries);
        if (c.meshes) {
            // One material: the second part's texture is the first one's.
            EXPECT_EQ(Vertices(m_target->meshGeosets[0]).size(), 6u);
        }
    }
}

TEST_F(MdlCombineTest, MaterialOfNoSlotTakesANumberButNoVisibilityEntry) {
    Part("cmb-head", 0x1);
    Part("cmb-hidden", 0x2);
    std::vector<uint32_t> out;
    ASSERT_EQ(Combine(&out), 1u);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"unsupported visobject"}));
    // The slot is part of a material's identity: the body's copy of the
    // head's material (slot 0) is a second material and mesh 1.
    ASSERT_EQ(m_target->meshCount, 2u);
    EXPECT_EQ(m_target->meshes[1].material, 1u);
    ASSERT_EQ(m_target->visSlots[0].count, 2u);
    EXPECT_EQ(m_target->visSlots[0].entries[1].kind, 0u);
    EXPECT_EQ(m_target->visSlots[0].entries[1].index, 0u);
    EXPECT_EQ(m_target->visSlots[1].count, 0u);
}

TEST_F(MdlCombineTest, MoreThan256GroupsInAMaterialAreLoggedOnce) {
    struct Case {
        const char* fixture;
        uint32_t groups;
        bool logged;
    };
    const Case cases[] = {{"cmb-groups-256", 256, false}, {"cmb-groups-257", 257, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        TearDown();
        m_parts.clear();
        SetUp();
        // A skeleton of 257 root bones in place of the usual one.
        pMdlDataRelease(m_base, 1);
        m_base = nullptr;
        ModelFileLoad(PutModel(0x3001, "cmb-base-wide").c_str(), nullptr, &m_base, nullptr);
        ASSERT_NE(m_base, nullptr);
        pMdlDataAddRef(m_base);
        Part(c.fixture, 1);
        MdlLogLines().clear();
        std::vector<uint32_t> out;
        ASSERT_EQ(Combine(&out), 1u);
        ASSERT_EQ(m_target->meshCount, 1u);
        const GrGeoset* g = GrGeosetResolve(m_target->meshGeosets[0]);
        EXPECT_EQ(g->bonesPerGroup.Count(), c.groups);
        // The last vertex is in the last group, numbered past 255 when there are 257.
        EXPECT_EQ(Vertices(m_target->meshGeosets[0]).back().group, c.groups - 1);
        const std::vector<std::u16string> expect =
            c.logged ? std::vector<std::u16string>{u"Too many groups for '0x003001'"}
                     : std::vector<std::u16string>{};
        EXPECT_EQ(Texts(), expect);
    }
}

TEST_F(MdlCombineTest, InconsistentPartDataLeavesTargetAndBaseUntouched) {
    CMdlGeomData* head = Part("cmb-head", 0x1);
    Part("cmb-body", 0x2);
    // A bone past the base's five.
    head->meshes[0].bones[0] = 9;
    std::vector<uint32_t> out;
    EXPECT_EQ(Combine(&out), 0u);
    EXPECT_EQ(out, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(m_target->meshCount, 0u);
    EXPECT_EQ(m_target->meshGeosets, nullptr);
    EXPECT_EQ(m_target->textureNames.count, 0u);
    EXPECT_EQ(m_base->boneCount, 5u);
    EXPECT_EQ(m_base->linkCount, 2u);
    EXPECT_EQ(m_base->texAnimCount, 2u);
}

}  // namespace
