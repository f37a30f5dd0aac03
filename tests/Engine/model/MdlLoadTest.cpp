/*
 * Loads small test-built models through ModelFileLoad and checks the geometry record, the skeleton
 * record and the log text that result. A typical test stores a fixture under a file id, loads it
 * by name, compares fields and log lines, then releases both records. The record cache and the
 * captured log are shared between the steps of a test, so loops over cases clear the log first and
 * give each case its own id. The last test needs no archive: it feeds raw bytes to the name list
 * reader and frees the result itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/model/MdlAnim.h"
#include "Engine/model/MdlGeom.h"
#include "Engine/model/MdlLoad.h"
#include "MdlTestFixture.h"

namespace {

using MdlLoadTest = MdlArchiveTest;

// Ends with the opening quote of the file id; the tests append the id, the closing quote and the
// load code in parentheses.
const std::u16string kLoadFailed = u"Model: load failed on '";

// ---- A plain model ---------------------------------------------------------------------

TEST_F(MdlLoadTest, PlainModelFillsBothRecords) {
    std::u16string name = PutModel(0x1001, "basic");
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
    Load(name, &g, &a);
    EXPECT_TRUE(Texts().empty());

    // Fatal on mismatch, because the next line reads names[0]; the mesh count below guards
    // meshes[0] in the same way.
    ASSERT_EQ(g->textureNames.count, 1u);
    EXPECT_EQ(std::u16string(g->textureNames.names[0]), u"quad.tex");
    ASSERT_EQ(g->meshCount, 1u);
    const ModelMesh& m = g->meshes[0];
    EXPECT_EQ(m.indexCount, 6u);
    EXPECT_EQ(m.lod1IndexCount, 6u);
    EXPECT_EQ(m.lod2IndexCount, 6u);
    // Pointers are compared here, not contents: without reduced levels of its own, the mesh reuses
    // the full index array for both.
    EXPECT_EQ(m.lod1Indices, m.indices);
    EXPECT_EQ(m.lod2Indices, m.indices);
    EXPECT_EQ(m.vertexCount, 4u);
    EXPECT_EQ(m.fvf, 0x105u);  // 0x15: set 0 moves from bit 4 to bit 8
    // Eight floats: position 3, normal 3 and one uv pair, 8 x 4 = 32 bytes. The copy of vertex 2
    // below depends on this layout.
    EXPECT_EQ(m.vertexSize, 32u);
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(std::memcmp(m.indices, quad, sizeof(quad)), 0);
    // Vertex 2 is (1, 1, 0), normal (0, 0, -1), uv (1, 0).
    float v2[8];
    // The offset is in bytes, 2 x 32 = 64.
    std::memcpy(v2, m.vertices + 2 * 32, sizeof(v2));
    const float expectV2[8] = {1, 1, 0, 0, 0, -1, 1, 0};
    // A bytewise comparison, so a zero stored as -0.0 would fail although it compares equal as a
    // float.
    EXPECT_EQ(std::memcmp(v2, expectV2, sizeof(v2)), 0);
    EXPECT_EQ(g->boneCount, 1u);  // bone 0 named
    EXPECT_EQ(g->flags, 0u);
    ASSERT_EQ(g->materialCount, 1u);
    EXPECT_EQ(g->stageTotal, 1u);

    EXPECT_EQ(a->sequenceCount, 1u);
    EXPECT_EQ(a->boneCount, 1u);
    // One sequence, one bone without keys: static, and the impostor flag was
    // never set (header flags 0).
    EXPECT_EQ(a->flags, 0u);
    // max(2 x 36, 72) x 5.2083335 x 1.3032253 = 488.7, raised to 3000.
    EXPECT_EQ(a->impostorDistance, 3000.0f);
    // These are the radius 36 and the height 72 - 0 that enter the distance worked out above.
    for (const MdlBounds& b : a->bounds) {
        EXPECT_EQ(b.radius, 36.0f);
        EXPECT_EQ(b.top, 72.0f);
        EXPECT_EQ(b.bottom, 0.0f);
    }
    Release(g, a);
}

TEST_F(MdlLoadTest, RiffTypesTwoAndFiveLoadAndOthersAreInvalid) {
    const struct {
        const char* fixture;
        bool loads;
    } cases[] = {{"basic", true}, {"basic-type5", true}, {"type3", false}};
    // Incremented before use, so the cases get 0x1101, 0x1102 and 0x1103. The expected message
    // spells out the last one; a case inserted before "type3" would shift it.
    FileId id = 0x1100;
    for (const auto& c : cases) {
        MdlLogLines().clear();
        std::u16string name = PutModel(++id, c.fixture);
        CMdlGeomData* g = nullptr;
        CMdlAnimData* a = nullptr;
        Load(name, &g, &a);
        EXPECT_EQ(g->meshCount, c.loads ? 1u : 0u) << c.fixture;
        EXPECT_EQ(a->sequenceCount, c.loads ? 1u : 0u) << c.fixture;
        if (c.loads) {
            EXPECT_TRUE(Texts().empty()) << c.fixture;
        } else {
            // File id 0x1103 printed with "%#08x".
            EXPECT_EQ(Texts(),
                      std::vector<std::u16string>{u"Model: invalid model file '0x001103'"});
            EXPECT_EQ(MdlLogLines()[0].level, kLogError);
        }
        Release(g, a);
    }
}

TEST_F(MdlLoadTest, MissingStreamIsLoggedAndLeavesThePartsEmpty) {
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
    // A dummy non-null value, never used as a handle: it proves that a failed open overwrites the
    // caller's variable with null instead of leaving it alone.
    HFile file = reinterpret_cast<HFile>(1);
    ModelFileLoad(Name(0x1234).c_str(), &g, &a, &file);
    EXPECT_EQ(file, nullptr);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g->meshCount, 0u);
    EXPECT_EQ(a->sequenceCount, 0u);
    ASSERT_EQ(MdlLogLines().size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test; what
    // follows the parenthesis is left open.
    EXPECT_EQ(MdlLogLines()[0].text.rfind(u"Model: file '0x001234' could not be opened (", 0), 0u);
    // Asked not to expand: nothing is logged.
    MdlLogLines().clear();
    EXPECT_EQ(ModelFileOpenExpanded(Name(0x1235).c_str(), FILE_FLAG_READ | MDL_OPEN_NO_EXPAND),
              nullptr);
    EXPECT_TRUE(MdlLogLines().empty());
}

TEST_F(MdlLoadTest, TheStreamIsHandedToTheCallerWhenAsked) {
    std::u16string name = PutModel(0x1002, "basic");
    CMdlAnimData* a = nullptr;
    HFile file = nullptr;
    // A null geometry pointer means that part is not wanted; passing a file pointer keeps the
    // stream open for the caller, who then has to close it.
    ModelFileLoad(name.c_str(), nullptr, &a, &file);
    ASSERT_NE(file, nullptr);
    uint32_t size = 0;
    const void* data = FileLockData(file, &size);
    // The size of the whole fixture, so the caller receives the complete stream and not just one
    // chunk of it.
    EXPECT_EQ(size, MdlFixtureBytes("basic").size());
    FileUnlockData(file, data);
    HandleClose(file);
    // Only the animation record was asked for.
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_ANIM, name.c_str()), 1u);
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_GEOM, name.c_str()), 0u);
}

// ---- The cache -----------------------------------------------------------------------

TEST_F(MdlLoadTest, CacheHandsOutTheSameRecordsAndForgetsThemAfterTheLastRelease) {
    std::u16string name = PutModel(0x1003, "basic");
    CMdlGeomData* g1 = nullptr;
    CMdlAnimData* a1 = nullptr;
    Load(name, &g1, &a1);
    CMdlGeomData* g2 = nullptr;
    CMdlAnimData* a2 = nullptr;
    Load(name, &g2, &a2);
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(a1, a2);
    // One reference for each Load, although both returned the same record. The first Release below
    // therefore leaves it cached and the second lets it go.
    EXPECT_EQ(g1->refCount, 2u);
    Release(g2, a2);
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_GEOM, name.c_str()), 1u);
    Release(g1, a1);
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_GEOM, name.c_str()), 0u);
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_ANIM, name.c_str()), 0u);
    // A new request reads the file again.
    Load(name, &g1, &a1);
    EXPECT_EQ(g1->meshCount, 1u);
    Release(g1, a1);
}

TEST_F(MdlLoadTest, FailedLoadIsNotRetried) {
    std::u16string name = PutModel(0x1004, "geom-extra-byte");
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
    Load(name, &g, &a);
    // A geometry failure is logged once, with no second attempt; compare the skeleton failures
    // further down, which give three lines.
    EXPECT_EQ(MdlLogLines().size(), 1u);
    // The good model under the same id is not read: the empty part stays.
    PutModel(0x1004, "basic");
    // The first record is still referenced at this point, so the request is answered from the
    // cache and the replaced file is not looked at.
    CMdlGeomData* g2 = nullptr;
    ModelFileLoad(name.c_str(), &g2, nullptr, nullptr);
    EXPECT_EQ(g2, g);
    EXPECT_EQ(g2->meshCount, 0u);
    EXPECT_EQ(MdlLogLines().size(), 1u);
    // g2 is the same record and no reference was added for it, so a single release balances the
    // test.
    Release(g, a);
}

TEST_F(MdlLoadTest, CacheNamesCompareWithoutCase) {
    // Disk-path names are never opened here (no disk provider): the records
    // are still created and found again under another case.
    CMdlGeomData* g1 = nullptr;
    CMdlGeomData* g2 = nullptr;
    ModelFileLoad(u"Models\\Tree.MDL", &g1, nullptr, nullptr);
    ModelFileLoad(u"models\\tree.mdl", &g2, nullptr, nullptr);
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_GEOM, u"MODELS\\TREE.mdl"), 1u);
    // The kind is part of the lookup: only the geometry was requested, so the same name finds no
    // skeleton.
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_ANIM, u"MODELS\\TREE.mdl"), 0u);
}

// ---- Load codes ----------------------------------------------------------------------

struct CodeCase {
    // Also printed when a check fails, to tell which row it was.
    const char* fixture;
    uint32_t geomCode;  // 0: the geometry loads
    uint32_t animCode;  // 0: the skeleton loads
};

// Geometry and skeleton are judged separately. No row has both codes set, so each damaged part is
// also a check that the other one still loads. Trailing bytes show the difference in strictness:
// "geom-extra-byte" fails with 4, while "skel-extra-bytes" loads.
TEST_F(MdlLoadTest, DamagedChunksGiveTheirLoadCodes) {
    const CodeCase cases[] = {
        {"geom-v37", 6, 0},
        {"geom-3-bytes", 6, 0},
        {"geom-header-83", 3, 0},
        {"geom-extra-byte", 4, 0},
        {"mesh-index-past", 14, 0},
        {"mesh-lod2-index-past", 14, 0},
        {"mesh-groups-past-bones", 14, 0},
        {"mesh-no-vertices", 14, 0},
        {"mesh-vertex-bytes-wrap", 14, 0},  // a vertex array past 4 GiB
        {"mesh-bone-past", 14, 0},          // past the engine's largest bone, 0xFFFF
        {"bound-bone-past", 29, 0},
        {"cloud-bone-past", 15, 0},
        {"texref-checked", 11, 0},
        {"texref-unchecked", 0, 0},
        {"material-byte-8", 11, 0},
        {"coord-source-past", 11, 0},
        {"stage-sum-mismatch", 11, 0},
        {"const-sum-mismatch", 11, 0},  // one constant claimed of two
        {"const-sum-match", 0, 0},
        {"cloud-material-past", 15, 0},
        {"cloud-attachments-past", 15, 0},
        {"skel-3-bytes", 0, 6},
        {"skel-header-87", 0, 3},
        {"skel-extra-bytes", 0, 0},
        {"sequence-tags-past", 0, 8},
        {"skel-no-bones", 0, 12},
        {"skel-no-sequences", 0, 8},
    };
    // A fresh id for each row keeps a record cached for one fixture from answering for the next.
    FileId id = 0x1200;
    for (const CodeCase& c : cases) {
        MdlLogLines().clear();
        ++id;
        std::u16string name = PutModel(id, c.fixture);
        CMdlGeomData* g = nullptr;
        CMdlAnimData* a = nullptr;
        Load(name, &g, &a);
        char hex[16];
        // The width 8 includes the "0x", so id 0x1201 prints as "0x001201", the form used in the
        // log.
        std::snprintf(hex, sizeof(hex), "%#08x", id);
        std::vector<std::u16string> expect;
        if (c.animCode) {
            // Failed twice: before and after the (empty) re-expansion.
            std::u16string line = kLoadFailed + MdlUtf16(hex) + u"' (" +
                                  MdlUtf16(std::to_string(c.animCode).c_str()) + u")";
            expect = {line, u"Model: rebloating '" + MdlUtf16(hex) + u"'", line};
        }
        // No re-expansion follows a geometry failure: "geom-v37" gives just the one line ending in
        // (6).
        if (c.geomCode)
            expect.push_back(kLoadFailed + MdlUtf16(hex) + u"' (" +
                             MdlUtf16(std::to_string(c.geomCode).c_str()) + u")");
        EXPECT_EQ(Texts(), expect) << c.fixture;
        // A failure empties the whole part: a bad material such as "material-byte-8" also costs
        // the model its meshes.
        EXPECT_EQ(g->meshCount, c.geomCode ? 0u : 1u) << c.fixture;
        EXPECT_EQ(g->materialCount, c.geomCode ? 0u : 1u) << c.fixture;
        EXPECT_EQ(a->sequenceCount, c.animCode ? 0u : 1u) << c.fixture;
        if (c.animCode) {
            // Even a failed skeleton has bounds, with the same top as the plain model, but its
            // bone array is null and must not be read.
            EXPECT_EQ(a->bounds[0].top, 72.0f);
            EXPECT_EQ(a->bones, nullptr);
        }
        Release(g, a);
    }
}

TEST_F(MdlLoadTest, SkeletonOfAnOlderVersionIsExpandedAgainOnce) {
    std::u16string name = PutModel(0x1005, "skel-v37");
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
    Load(name, &g, &a);
    const std::vector<std::u16string> expect = {u"Model: load failed on '0x001005' (6)",
                                                u"Model: rebloating '0x001005'",
                                                u"Model: load failed on '0x001005' (6)"};
    EXPECT_EQ(Texts(), expect);
    // Fatal, since the lines are indexed below. The rebloat notice in the middle has its own
    // level, kLogPerf, and is not an error.
    ASSERT_EQ(MdlLogLines().size(), 3u);
    EXPECT_EQ(MdlLogLines()[0].level, kLogError);
    EXPECT_EQ(MdlLogLines()[1].level, kLogPerf);
    // The geometry is read all the same.
    EXPECT_EQ(g->meshCount, 1u);
    Release(g, a);
}

// An absent chunk is no failure, unlike a damaged one: that part stays empty, nothing is logged
// and no second attempt is made.
TEST_F(MdlLoadTest, MissingChunksReadAsEmpty) {
    const struct {
        const char* fixture;
        uint32_t meshes, sequences;
    } cases[] = {{"no-geometry", 0, 1}, {"no-skeleton", 1, 0}};
    FileId id = 0x1300;
    for (const auto& c : cases) {
        MdlLogLines().clear();
        std::u16string name = PutModel(++id, c.fixture);
        CMdlGeomData* g = nullptr;
        CMdlAnimData* a = nullptr;
        Load(name, &g, &a);
        EXPECT_TRUE(Texts().empty()) << c.fixture;
        EXPECT_EQ(g->meshCount, c.meshes);
        EXPECT_EQ(a->sequenceCount, c.sequences);
        Release(g, a);
    }
}

// ---- Animation files (chunk 4008) ------------------------------------------------------

TEST_F(MdlLoadTest, AnimationFilesAreLoadedAndReferenced) {
    // Has to be in the archive before the Load below, which pulls it in as the child of the model.
    PutModel(0x2001, "anim-file");
    std::u16string name = PutModel(0x1006, "full");
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
    Load(name, &g, &a);
    EXPECT_TRUE(Texts().empty());
    ASSERT_EQ(a->childCount, 1u);
    CMdlAnimData* child = a->children[0];
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->sequenceCount, 2u);
    EXPECT_EQ(child->sequences[1].animationId, 71u);
    // The one reference belongs to the parent.
    EXPECT_EQ(child->refCount, 1u);
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_ANIM, Name(0x2001).c_str()), 1u);
    // Releasing the parent releases the child, which waits idle and leaves
    // the cache when the idle records are purged.
    Release(g, a);
    // Still readable, because an idle record stays in memory until the purge; after
    // pMdlDataPurgeAll the pointer must not be used.
    EXPECT_EQ(child->refCount, 0u);
    EXPECT_EQ(pMdlDataIdleCount(), 1u);
    pMdlDataPurgeAll();
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_ANIM, Name(0x2001).c_str()), 0u);
}

TEST_F(MdlLoadTest, BadAnimationFilesFailTheSkeleton) {
    const struct {
        const char* fixture;
        // The load code expected in parentheses in the parent's log line.
        uint32_t logged;
    } cases[] = {{"anim-file-absolute", 35}, {"anim-file-no-sequences", 2}};
    // Reading this file logs nothing by itself, but it brings no sequences, and that makes the
    // model naming it fail with code 2.
    PutModel(0x2002, "no-skeleton");
    FileId id = 0x1400;
    for (const auto& c : cases) {
        MdlLogLines().clear();
        std::u16string name = PutModel(++id, c.fixture);
        CMdlGeomData* g = nullptr;
        CMdlAnimData* a = nullptr;
        Load(name, &g, &a);
        char hex[16];
        std::snprintf(hex, sizeof(hex), "%#08x", id);
        std::u16string line = kLoadFailed + MdlUtf16(hex) + u"' (" +
                              MdlUtf16(std::to_string(c.logged).c_str()) + u")";
        // Each attempt fails the same way; the second follows the rebloat.
        const std::vector<std::u16string> expect = {
            line, u"Model: rebloating '" + MdlUtf16(hex) + u"'", line};
        EXPECT_EQ(Texts(), expect) << c.fixture;
        EXPECT_EQ(a->sequenceCount, 0u);
        // A failed parent keeps no children, so it holds no reference that could block the purge
        // below.
        EXPECT_EQ(a->childCount, 0u);
        Release(g, a);
    }
    // The animation file without sequences was released by both attempts:
    // it waits idle until the purge.
    EXPECT_EQ(pMdlDataIdleCount(), 1u);
    pMdlDataPurgeAll();
    EXPECT_EQ(ModelFileIsCached(MDL_KIND_ANIM, Name(0x2002).c_str()), 0u);
}

// ---- Impostor permission -----------------------------------------------------------------

TEST_F(MdlLoadTest, SmallOrFlatModelsLoseTheImpostor) {
    // Size counts only for a model of one piece: 297 loses the flag alone but keeps it with two
    // meshes. Flatness is enough by itself: 72 - 71 = 1 is below 2, so the last case loses it
    // despite its 300.
    const struct {
        const char* fixture;
        // Compared directly with the masked flags, which works because MDL_ANIM_IMPOSTOR is bit 0.
        uint32_t impostor;
    } cases[] = {
        {"impostor-297", 0},             // LOD-2 sum 297 < 300 and one piece
        {"impostor-300", 1},             // 300 is not below 300
        {"impostor-297-two-meshes", 1},  // two pieces
        {"impostor-300-flat", 0},        // top 72 - bottom 71 < 2
    };
    FileId id = 0x1500;
    for (const auto& c : cases) {
        std::u16string name = PutModel(++id, c.fixture);
        CMdlGeomData* g = nullptr;
        CMdlAnimData* a = nullptr;
        Load(name, &g, &a);
        EXPECT_EQ(a->flags & MDL_ANIM_IMPOSTOR, c.impostor) << c.fixture;
        Release(g, a);
    }
}

TEST_F(MdlLoadTest, ImpostorIsSettledOnlyWhenBothPartsLoadTogether) {
    std::u16string name = PutModel(0x1600, "impostor-297");
    CMdlAnimData* a = nullptr;
    // With no geometry requested there is nothing to measure, so the flag stays as the file set
    // it.
    ModelFileLoad(name.c_str(), nullptr, &a, nullptr);
    // Holds the skeleton so that the next call finds it in the cache. It is requested twice but
    // referenced once, matching the single Release at the end.
    pMdlDataAddRef(a);
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a2 = nullptr;
    ModelFileLoad(name.c_str(), &g, &a2, nullptr);
    pMdlDataAddRef(g);
    EXPECT_EQ(a, a2);
    // The same fixture loses the flag when both parts are loaded in one call; here the skeleton
    // came from the cache and was not settled again.
    EXPECT_EQ(a->flags & MDL_ANIM_IMPOSTOR, MDL_ANIM_IMPOSTOR);
    Release(g, a);
}

// ---- Name lists -------------------------------------------------------------------------

TEST(MdlNameListTest, ListsAreCopiedOrDroppedWhole) {
    // u32 count, then "ab\0" and "\0" (an empty name) as UTF-16LE.
    const uint8_t two[] = {2, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 0, 0};
    MdlNameList l;
    // All 12 bytes are used: 4 for the count, 6 for "ab" with its terminator, 2 for the empty
    // name, which still counts as an entry.
    EXPECT_EQ(MdlNameListRead(two, sizeof(two), &l), 2u);
    ASSERT_EQ(l.count, 2u);
    EXPECT_EQ(std::u16string(l.names[0]), u"ab");
    EXPECT_EQ(std::u16string(l.names[1]), u"");
    // The caller owns the list and frees it through names; the strings are not freed one by one.
    MemFree(l.names);

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } dropped[] = {
        {"no terminator", {1, 0, 0, 0, 'a', 0, 'b', 0}},
        {"second name cut", {2, 0, 0, 0, 'a', 0, 0, 0, 'b', 0}},
        {"count past the data", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {"odd byte", {1, 0, 0, 0, 'a'}},
        {"short count", {1, 0, 0}},
        {"count 0", {0, 0, 0, 0}},
    };
    // One bad name drops the good ones too: in "second name cut" the name "a" is complete, yet
    // nothing is returned. A count of 0 gives the same result as damaged data, so callers cannot
    // tell them apart.
    for (const auto& d : dropped) {
        MdlNameList x;
        EXPECT_EQ(MdlNameListRead(d.bytes.data(), static_cast<uint32_t>(d.bytes.size()), &x), 0u)
            << d.what;
        EXPECT_EQ(x.count, 0u);
        // Null after a drop, so there is nothing to free.
        EXPECT_EQ(x.names, nullptr);
    }
}

}  // namespace
