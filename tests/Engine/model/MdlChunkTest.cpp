// The geometry and skeleton chunks read field by field: a model with every
// section (the writer's 'full' model) and the translators. Expected values
// are worked out by hand from the fields the writer was given.

#include <gtest/gtest.h>

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/model/MdlAnim.h"
#include "Engine/model/MdlGeom.h"
#include "MdlTestFixture.h"

namespace {

class MdlFullModelTest : public MdlArchiveTest {
protected:
    void SetUp() override {
        MdlArchiveTest::SetUp();
        PutModel(0x2001, "anim-file");
        Load(PutModel(0x1001, "full"), &g, &a);
        ASSERT_TRUE(Texts().empty());
    }
    void TearDown() override {
        Release(g, a);
        MdlArchiveTest::TearDown();
    }
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
};

TEST_F(MdlFullModelTest, GeometryHeaderFlagsAndBones) {
    EXPECT_EQ(g->sectionFlags, 0xA0u);  // cloth and 48-byte records
    EXPECT_EQ(g->modelSignature, 0xAABBu);
    EXPECT_EQ(g->visSignature, 0xCCDDu);
    EXPECT_EQ(g->fileFlags, 0x19000u);
    EXPECT_EQ(g->lodError1, 0.25f);
    EXPECT_EQ(g->lodError2, 0.5f);
    // 1: no-bone bound and cloud, 48-byte records; 2: clouds, cloth;
    // 4: model bit 15 and a reference record with id 0; 8: model bit 16 and
    // a negative coordinate source; 32: model bit 12.
    EXPECT_EQ(g->flags, 0x2Fu);
    // Bones named: meshes 0, 4, 5, 6, 7; bound 8; cloud 3: largest 8, plus one.
    EXPECT_EQ(g->boneCount, 9u);
    EXPECT_EQ(g->textureNames.count, 6u);
    ASSERT_EQ(g->materialNames.count, 2u);
    EXPECT_EQ(std::u16string(g->materialNames.names[1]), u"m1");
}

TEST_F(MdlFullModelTest, RecordsAndAnimatedKeyTimesInTicks) {
    ASSERT_EQ(g->rec28Count, 1u);
    for (uint32_t i = 0; i < 28; ++i) EXPECT_EQ(g->rec28[i], i);
    ASSERT_EQ(g->animRecords.count, 1u);
    const uint8_t* r = g->animRecords.records[0];
    EXPECT_EQ(ByteLoad32(r + 0), 1u);
    EXPECT_EQ(ByteLoad32(r + 8), 2u);  // k1
    // Key arrays: 2 x (4 + 3) bytes from 24, then 1 x (4 + 4), none, 1 x (4 + 4).
    EXPECT_EQ(ByteLoad32(r + 24), 50000u);   // 0.5 s
    EXPECT_EQ(ByteLoad32(r + 28), 125000u);  // 1.25 s
    EXPECT_EQ(ByteLoad32(r + 38), 2u);       // 0.000025 s: 2.5 ticks, truncated
    EXPECT_EQ(ByteLoad32(r + 46), 200000u);  // 2 s
}

TEST_F(MdlFullModelTest, StageMaterialsInRunTimeForm) {
    ASSERT_EQ(g->materialCount, 2u);
    ASSERT_EQ(g->stageTotal, 3u);
    const uint32_t* m0 = g->materialRecords;
    const uint32_t* m1 = g->materialRecords + MDL_MAT_WORDS;
    // Blend 0x07: 0x80 | 0x20000 | 0x80000, bits 1 and 2: 0x40000; aux 2,
    // and bit 0 because stage 1's flags hold 0x40.
    const uint32_t expect0[7] = {0xE0080, 3, 2, 11, 0x1234, 0, 3};
    // Blend 0x30: aux 4 | 8; sort 0 raised to 15 by the cloud naming it.
    const uint32_t expect1[7] = {0, 0xC, 1, 15, 7, 0, 1};
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(m0[i], expect0[i]) << i;
        EXPECT_EQ(m1[i], expect1[i]) << i;
    }
    // The arrays lie right after the material records.
    EXPECT_EQ(g->stageArrays[0], g->materialRecords + 14);
    EXPECT_EQ(g->stageArrays[6], g->materialRecords + 14 + 18);
    // Per stage: type, flags, source, animation id, 0, operation, reference.
    // Flags 0x5 -> 0x9; 0x1009 -> 0x61; 0x10 -> 0x200000. Types 1 -> 0;
    // 5 with reference bit 7 -> 4; 0x25 -> 4 | 0x20. Operations 2 -> 4,
    // 12 -> 6, 13 -> 0.
    const uint32_t expect[7][3] = {
        {0, 4, 0x24}, {0x9, 0x61, 0x200000}, {1, 0xFFFFFFFF, 0}, {0, 0, 9}, {0, 0, 0},
        {4, 6, 0},    {0, 0x81, 0x85},
    };
    for (uint32_t a = 0; a < 7; ++a) {
        for (uint32_t s = 0; s < 3; ++s)
            EXPECT_EQ(g->stageArrays[a][s], expect[a][s]) << "array " << a << " stage " << s;
    }
}

TEST_F(MdlFullModelTest, NamedMaterialsConstantsAndReferences) {
    ASSERT_EQ(g->namedCount, 1u);
    const MdlNamedMaterial& n = g->named[0];
    EXPECT_EQ(n.blendFlags, 0x80u);
    EXPECT_EQ(n.blendAux, 9u);  // 1 always, 8 from the cloud naming it
    EXPECT_EQ(n.nameIndex, 1u);
    EXPECT_EQ(n.stageCount, 2u);
    EXPECT_EQ(n.materialWord, 0x55u);
    EXPECT_EQ(n.firstConstant, 0u);
    EXPECT_EQ(n.endConstant, 2u);
    EXPECT_EQ(n.referenceCount, 1u);
    ASSERT_EQ(g->namedStageCount, 2u);
    EXPECT_EQ(g->namedStages[0].flags, 0u);  // 0x3: bits 0 and 1 cancel
    EXPECT_EQ(g->namedStages[0].stageType, 1u);
    EXPECT_EQ(g->namedStages[1].flags, 0x9u);
    EXPECT_EQ(g->namedStages[1].texRef, 0x80u);
    EXPECT_EQ(g->namedStages[1].stageType, 4u);
    ASSERT_EQ(g->constCount, 2u);
    EXPECT_EQ(g->constants[0].a, 11u);
    EXPECT_EQ(g->constants[1].b, 22u);
    EXPECT_STREQ(g->constants[1].name, "mdlTestConstB");
    EXPECT_EQ(g->constants[1].constId, GrMatConstGetId("mdlTestConstB"));
    EXPECT_NE(g->constants[0].constId, g->constants[1].constId);
    ASSERT_EQ(g->refRecordCount, 1u);
    EXPECT_EQ(g->refRecords[0].a, 31u);
    EXPECT_EQ(g->refRecords[0].texAnimId, 0u);
}

TEST_F(MdlFullModelTest, ClothAndFortyEightByteRecords) {
    // One cloth: 46-byte head, 1 binding word, 3 vertices of 12, 3 indices.
    EXPECT_EQ(g->clothSize, 46u + 4 + 36 + 6);
    ASSERT_EQ(g->cloths.Count(), 1u);
    EXPECT_EQ(g->cloths[0].vertexCount, 3u);
    EXPECT_EQ(g->cloths[0].lockedCount, 1u);
    EXPECT_EQ(g->cloths[0].vertices[4], 0.0f);  // vertex 1 is (1, 0, 0)
    EXPECT_EQ(g->cloths[0].vertices[3], 1.0f);
    ASSERT_EQ(g->rec48Count, 1u);
    EXPECT_EQ(g->rec48Sum24, 1u);
    EXPECT_EQ(g->rec48Sum16, 2u);
    EXPECT_EQ(g->rec48Items24[23], 5u);
    EXPECT_EQ(g->rec48Items16[0], 6u);
    EXPECT_EQ(g->rec48Items16[31], 7u);
}

TEST_F(MdlFullModelTest, MeshesWithLevelsGroupsAndSeams) {
    ASSERT_EQ(g->meshCount, 3u);
    const ModelMesh& m0 = g->meshes[0];
    EXPECT_EQ(m0.lod1IndexCount, 3u);
    EXPECT_NE(m0.lod1Indices, m0.indices);
    EXPECT_EQ(m0.lod2Indices, m0.lod1Indices);  // same count: shared
    EXPECT_EQ(m0.lod1Indices[2], 2u);
    ASSERT_EQ(m0.seamCount, 1u);
    EXPECT_EQ(m0.seams[0].vertex, 1u);
    EXPECT_EQ(m0.seams[0].key1, 200u);
    const ModelMesh& m2 = g->meshes[2];
    EXPECT_EQ(m2.material, 2u);
    EXPECT_EQ(m2.fvf, 0x107u);
    EXPECT_EQ(m2.vertexSize, 36u);
    ASSERT_EQ(m2.groupCount, 2u);
    EXPECT_EQ(m2.groupSizes[1], 2u);
    EXPECT_EQ(m2.bones[2], 7u);
    // Vertex 3 sits in group 1 at (0, 1, 0).
    uint32_t index;
    float y;
    std::memcpy(&index, m2.vertices + 3 * 36 + 12, 4);
    std::memcpy(&y, m2.vertices + 3 * 36 + 4, 4);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(y, 1.0f);
}

TEST_F(MdlFullModelTest, PositionGeometryBoundsAndVisibility) {
    ASSERT_EQ(g->posGeometryCount, 1u);
    EXPECT_EQ(g->posGeometry[0].indexCount, 3u);
    EXPECT_EQ(g->posGeometry[0].positions[6], 0.0f);
    EXPECT_EQ(g->posGeometry[0].positions[7], 1.0f);
    EXPECT_NE(g->posGeometry[0].geoset, nullptr);
    ASSERT_EQ(g->boundCount, 2u);
    EXPECT_EQ(ByteLoad32(g->bounds + 16 + 8), 0xFFFFFFFFu);
    EXPECT_EQ(g->boundTargetCount, 1u);
    ASSERT_EQ(g->visSlotCount, 3u);
    EXPECT_EQ(g->visSlots[0].count, 2u);
    EXPECT_EQ(g->visSlots[0].entries[1].kind, 2u);
    EXPECT_EQ(g->visSlots[1].count, 0u);
    EXPECT_EQ(g->visSlots[2].entries[0].kind, 3u);
}

TEST_F(MdlFullModelTest, CloudAttachmentsSortedByKeyWithOwners) {
    ASSERT_EQ(g->cloudCount, 2u);
    ASSERT_EQ(g->attachmentCount, 3u);
    // Written: key 9 (tag 0xA) and key 4 (0xB) of cloud 0, key 2 (0xC) of
    // cloud 1. Sorted: 2, 4, 9.
    const uint32_t tags[3] = {0xC, 0xB, 0xA};
    const uint8_t owners[3] = {1, 0, 0};
    const uint8_t numbers[3] = {0, 0, 1};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ByteLoad32(g->attachments + 80 * i + 20), tags[i]) << i;
        EXPECT_EQ(g->attachmentOwners[i], owners[i]) << i;
        EXPECT_EQ(g->attachmentNumbers[i], numbers[i]) << i;
    }
    ASSERT_EQ(g->auxCount, 1u);
    EXPECT_EQ(g->aux16[15], 15u);
    EXPECT_EQ(g->aux4[3], 4u);
    EXPECT_EQ(g->obstacleTypes[0], 0u);  // 7 is past the table
}

TEST_F(MdlFullModelTest, SkeletonHeaderBoundsAndFlags) {
    EXPECT_EQ(a->headerFlags, 3u);
    // Header bit 0: 4; bit 1: impostor (kept: 9 pieces, top - bottom 19);
    // two sequences: animated.
    EXPECT_EQ(a->flags, 7u);
    EXPECT_EQ(a->animFlagsWord, 0x55u);
    EXPECT_EQ(a->wordC, 0xCu);
    EXPECT_EQ(a->wordD, 0xDu);
    EXPECT_EQ(a->boneWord, 0x10u);
    // max(2 x 10, 20) x 5.2083335 x 1.3032253 = 135.8, raised to 3000.
    EXPECT_EQ(a->impostorDistance, 3000.0f);
    const float expect[3][3] = {{10, 20, 1}, {11, 21, 2}, {12, 22, 3}};
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(a->bounds[k].radius, expect[k][0]);
        EXPECT_EQ(a->bounds[k].top, expect[k][1]);
        EXPECT_EQ(a->bounds[k].bottom, expect[k][2]);
    }
}

TEST_F(MdlFullModelTest, SkeletonTables) {
    ASSERT_EQ(a->linkCount, 1u);
    EXPECT_EQ(a->links[0].id, 5u);
    EXPECT_EQ(a->links[0].z, 3.0f);
    EXPECT_EQ(a->links[0].visSlot, 1u);
    ASSERT_EQ(a->boneCount, 2u);
    EXPECT_EQ(a->bones[1].file[0], 2u);
    EXPECT_EQ(ByteLoad16(a->bones[0].keys + 2), 2u);
    // Bone 0's keys: 6 + 1 x 16 + 2 x 20 bytes; bone 1's follow.
    EXPECT_EQ(a->bones[1].keys, a->bones[0].keys + 62);
    EXPECT_EQ(ByteLoad16(a->bones[1].keys + 4), 3u);
    ASSERT_EQ(a->visSlotRecords.count, 1u);
    EXPECT_EQ(ByteLoad32(a->visSlotRecords.records[0] + 16), 3u);
    ASSERT_EQ(a->tagCount, 3u);
    const float seconds[3] = {1.0f, 0.5f, -1.0f};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a->tags[i].value, i + 1);
        EXPECT_FLOAT_EQ(a->tags[i].seconds, seconds[i]);
    }
    ASSERT_EQ(a->sequenceCount, 2u);
    const ModelSequence& s0 = a->sequences[0];
    EXPECT_EQ(s0.animationId, 7u);
    EXPECT_EQ(s0.startTick, 10u);
    EXPECT_EQ(s0.endTick, 500u);
    EXPECT_EQ(s0.word, 3u);
    EXPECT_EQ(s0.flags, 4u);
    EXPECT_EQ(s0.tagCount, 2u);
    EXPECT_EQ(s0.tags, a->tags);
    EXPECT_EQ(a->sequences[1].source, 1u);
    EXPECT_EQ(a->sequences[1].tags, a->tags + 2);
    ASSERT_EQ(a->boneLists.count, 1u);
    EXPECT_EQ(ByteLoad32(a->boneLists.records[0] + 20), 1u);
    EXPECT_EQ(a->soundCount, 1u);
    EXPECT_EQ(a->sounds[21], 21u);
    EXPECT_EQ(a->soundTargetCount, 1u);
    ASSERT_EQ(a->texAnimCount, 1u);
    EXPECT_EQ(ByteLoad32(a->texAnims[0].file + 16), 77u);
    EXPECT_EQ(ByteLoad16(a->texAnims[0].keys + 2), 2u);
    EXPECT_EQ(a->list1.count, 1u);
    ASSERT_EQ(a->list3.count, 1u);
    EXPECT_EQ(ByteLoad32(a->list3.records[0] + 4), 2u);
    EXPECT_EQ(a->list4.count, 1u);
    EXPECT_EQ(a->list5.count, 1u);
    EXPECT_EQ(a->list6.count, 1u);
    ASSERT_EQ(a->pairCount, 1u);
    EXPECT_EQ(a->pairWords[0], 9u);
    EXPECT_EQ(a->pairs[7], 7u);
    EXPECT_EQ(a->names4006.count, 1u);
    EXPECT_EQ(a->names4014.count, 2u);
    EXPECT_EQ(a->animFiles.count, 1u);
}

// ---- Skeleton rules -------------------------------------------------------------------

using MdlSkeletonTest = MdlArchiveTest;

TEST_F(MdlSkeletonTest, BoundsCursorChoosesTheRecordOfEachKind) {
    const struct {
        const char* fixture;
        float radius[3];
    } cases[] = {
        {"bounds-kind2", {5, 5, 5}},        // only kind 2: it serves all three
        {"bounds-kind1-kind0", {5, 5, 5}},  // kind 1 first: the first record for all
        {"bounds-none", {36, 36, 36}},      // the defaults
    };
    FileId id = 0x3000;
    for (const auto& c : cases) {
        CMdlAnimData* a = nullptr;
        ModelFileLoad(PutModel(++id, c.fixture).c_str(), nullptr, &a, nullptr);
        pMdlDataAddRef(a);
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(a->bounds[k].radius, c.radius[k]) << c.fixture << " kind " << k;
        pMdlDataRelease(a, 1);
    }
}

TEST_F(MdlSkeletonTest, ImpostorDistanceFromTheBounds) {
    const struct {
        const char* fixture;
        float distance;
    } cases[] = {
        {"impostor-r100", 3000.0f},      // 200 x 5.2083335 x 1.3032253 = 1357.5
        {"impostor-r1000", 13575.264f},  // 2000 x ... (Python: 13575.263976)
        {"impostor-r2000", 16000.0f},    // 27150.5, lowered
        {"impostor-top3000", 16000.0f},  // the top wins: 20362.9, lowered
        {"impostor-given", 50.0f},       // the header's value
    };
    FileId id = 0x3100;
    for (const auto& c : cases) {
        CMdlAnimData* a = nullptr;
        ModelFileLoad(PutModel(++id, c.fixture).c_str(), nullptr, &a, nullptr);
        pMdlDataAddRef(a);
        EXPECT_NEAR(a->impostorDistance, c.distance, 0.01f) << c.fixture;
        pMdlDataRelease(a, 1);
    }
}

TEST_F(MdlSkeletonTest, OnlyAStillSkeletonIsNotAnimated) {
    const struct {
        const char* fixture;
        uint32_t animated;
    } cases[] = {
        {"skeleton-only", 0},        {"static-keyed", 1},    {"static-bit31", 1},
        {"static-two-sequences", 1}, {"static-tex-anim", 1}, {"static-list1", 1},
        {"static-vis", 1},
    };
    FileId id = 0x3200;
    for (const auto& c : cases) {
        CMdlAnimData* a = nullptr;
        ModelFileLoad(PutModel(++id, c.fixture).c_str(), nullptr, &a, nullptr);
        pMdlDataAddRef(a);
        EXPECT_EQ(a->sequenceCount, c.fixture == std::string("static-two-sequences") ? 2u : 1u);
        EXPECT_EQ(a->flags & MDL_ANIM_ANIMATED, c.animated ? MDL_ANIM_ANIMATED : 0u) << c.fixture;
        pMdlDataRelease(a, 1);
    }
}

using MdlCloudTest = MdlArchiveTest;

TEST_F(MdlCloudTest, CloudsRaiseTheSortOrderOfTheirMaterial) {
    // Sort bytes 0, 8 and 9 give orders 0, 11 and 11, which a cloud raises
    // to 15; byte 3 gives order 3, which stays.
    const struct {
        const char* fixture;
        uint32_t order;
    } cases[] = {
        {"cloud-sort-0", 15}, {"cloud-sort-3", 3}, {"cloud-sort-8", 15}, {"cloud-sort-9", 15}};
    FileId id = 0x3300;
    for (const auto& c : cases) {
        CMdlGeomData* g = nullptr;
        ModelFileLoad(PutModel(++id, c.fixture).c_str(), &g, nullptr, nullptr);
        pMdlDataAddRef(g);
        ASSERT_EQ(g->materialCount, 1u) << c.fixture;
        EXPECT_EQ(g->materialRecords[MDL_MAT_SORT_ORDER], c.order) << c.fixture;
        EXPECT_EQ(g->materialRecords[MDL_MAT_BLEND_AUX] & 8, 8u) << c.fixture;
        EXPECT_EQ(g->flags & MDL_GEOM_EFFECTS, MDL_GEOM_EFFECTS);
        pMdlDataRelease(g, 1);
    }
}

// ---- Translators ------------------------------------------------------------------------

TEST(MdlTranslatorTest, StageFlags) {
    const struct {
        uint32_t file, runtime;
    } cases[] = {
        {0x3, 0x0},           // bits 0 and 1 cancel, nothing else: 0
        {0x5, 0x9},           // 0x1 | 0x8
        {0xC, 0x0},           // 0x8 and 0x20 cancel; then no 0x1/0x2: all cleared
        {0x1009, 0x61},       // 0x1 | 0x20 | 0x40
        {0x841, 0x811},       // 0x1 | 0x800 | 0x10: without 0x40 the 0x10 stays
        {0x1841, 0x800},      // 0x10 and 0x40 cancel; then none of 0x78: 0x1 goes too
        {0x10, 0x200000},     // bit 4 alone
        {0x1F0000, 0x80000},  // only bit 16 is defined above 15
        {0x8000, 0x20000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MdlStageFlagsFromFile(c.file), c.runtime) << std::hex << c.file;
}

TEST(MdlTranslatorTest, TablesOfValues) {
    const uint32_t sort[12] = {0, 1, 2, 3, 4, 5, 5, 5, 11, 11, 15, 0};
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(MdlSortOrderFromFile(i), sort[i]) << i;
    const uint32_t ops[14] = {0, 3, 4, 5, 7, 8, 13, 14, 1, 2, 9, 10, 6, 0};
    for (uint32_t i = 0; i < 14; ++i) EXPECT_EQ(MdlTexOpFromFile(i), ops[i]) << i;
    const struct {
        uint32_t in, out;
    } blit[] = {{0, 6}, {1, 0}, {6, 5}, {7, 6}, {31, 6}, {0x21, 0x20}, {0x27, 6}, {0xC3, 2}};
    for (const auto& b : blit) EXPECT_EQ(MdlBlitIdFromFile(b.in), b.out) << b.in;
    const uint32_t obstacle[5] = {0, 1, 2, 3, 0};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(MdlObstacleTypeFromFile(i), obstacle[i]);
    EXPECT_EQ(MdlCoordSourceFromFile(-3), -3);
    EXPECT_EQ(MdlCoordSourceFromFile(4), 4);
}

TEST(MdlTranslatorTest, Blend) {
    const struct {
        uint32_t b, flags, aux;
    } cases[] = {
        {0x01, 0x80, 0},    {0x02, 0x20000, 2}, {0x04, 0x80000, 0},
        {0x06, 0xE0000, 2}, {0x08, 0x40, 0},    {0x10, 0, 4},
        {0x20, 0, 8},       {0xC0, 0, 0},       {0xFF, 0xE00C0, 0xE},
    };
    for (const auto& c : cases) {
        uint32_t flags = 0, aux = 0;
        MdlBlendFromFile(c.b, &flags, &aux);
        EXPECT_EQ(flags, c.flags) << std::hex << c.b;
        EXPECT_EQ(aux, c.aux) << std::hex << c.b;
    }
}

}  // namespace
