// Debug views: the replacement chosen per part, the overlay record of every
// mode change and the clear override of modes 2 and 3.

#include "Engine/graphics/GrDebugView.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "GrMatFixture.h"

namespace grmat_test {
namespace {

// The model layer starts after the material fixture and shuts down before it, so its teardown
// still runs with the fixture's state in place.
class GrDebugViewTest : public GrMatTest {
protected:
    void SetUp() override {
        GrMatTest::SetUp();
        GrModelInit();
    }
    void TearDown() override {
        GrModelShutdown();
        GrMatTest::TearDown();
    }
};

// The entry a view substitutes for material flags F and description flags D.
uint32_t EntryFor(GrDebugView* v, uint32_t f, uint32_t d) {
    // Substitute takes all four values by pointer and may overwrite them, so they go in as locals.
    // The chosen entry is then found by comparing material pointers, and 99 is returned when no
    // entry holds that material, a number that matches no expected case.
    uint32_t id = 0, flags = d, set = 0, mflags = f;
    GrMaterial* m = v->Substitute(&id, &flags, &set, &mflags);
    for (uint32_t e = 0; e < v->entries.Count(); ++e)
        if (v->entries[e].material == m) {
            EXPECT_EQ(id, v->entries[e].descId);
            EXPECT_EQ(set, v->entries[e].texSetId);
            // Odd entries carry flag bit 7 through: 0x100 | 0x80 = 0x180. Even entries give 0x100
            // alone.
            EXPECT_EQ(mflags, e & 1 ? 0x180u : 0x100u);
            return e;
        }
    return 99;
}

TEST_F(GrDebugViewTest, EntriesFollowTheFlags) {
    // Mode 5 has three classes of two entries, and the index is 2 x class + bit 7. Flags 0x40080
    // are class 2 with bit 7 set, so 2 x 2 + 1 = 5.
    GrDebugView* five = GrDebugViewCreate(5);
    ASSERT_NE(five, nullptr);
    ASSERT_EQ(five->entries.Count(), 6u);
    EXPECT_EQ(five->clearOverride, 0u);
    struct Case {
        uint32_t f, d, entry;
    } cases[] = {
        {0, 0, 0},          // opaque
        {0x80, 0, 1},       // flag bit 7
        {0, 0x4000000, 2},  // translucent description
        {0x80, 0x4000000, 3},
        {0x40000, 0, 4},  // flag bit 18: class 2 whatever the description
        {0x40080, 0x4000000, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(EntryFor(five, c.f, c.d), c.entry) << std::hex << c.f;
    // Each entry draws with its own material (own texture colour).
    EXPECT_NE(five->entries[0].texSetId, five->entries[1].texSetId);
    EXPECT_NE(five->entries[0].descId, five->entries[1].descId);  // flag bit 7 translates
    five->Release();

    // These modes have only two entries, so bit 7 alone decides: 0x40000 on a translucent
    // description gives entry 0 here, where mode 5 gives 4.
    for (uint32_t mode : {2u, 3u, 4u}) {
        GrDebugView* v = GrDebugViewCreate(mode);
        ASSERT_EQ(v->entries.Count(), 2u);
        EXPECT_EQ(v->clearOverride, mode < 4 ? 1u : 0u);
        EXPECT_EQ(EntryFor(v, 0x40000, 0x4000000), 0u);
        EXPECT_EQ(EntryFor(v, 0x80, 0), 1u);
        v->Release();
    }
    // Modes 0 and 1 have no replacement entries, so creation returns null and callers must expect
    // that.
    EXPECT_EQ(GrDebugViewCreate(0), nullptr);
    EXPECT_EQ(GrDebugViewCreate(1), nullptr);
}

TEST_F(GrDebugViewTest, ModeChangesSwitchTheOverlayAndTheClear) {
    HGrDevice dev = Create();
    ASSERT_NE(dev, nullptr);
    // Reads the word at byte 8 of the newest overlay record. 0xFF stands for no record at all,
    // which keeps it apart from a recorded 0, overlay off.
    auto lastOverlay = [] {
        auto r = RecOfOp(DDI_OP_PERF_OVERLAY);
        return r.empty() ? 0xFFu : Word(r.back(), 8);
    };
    // Returns the flags and colour that reached the back end. Old records are dropped first so
    // that r[0] belongs to this clear, and the submit is needed before the record can be read.
    auto clearOf = [&](uint32_t flags) {
        const GrColor colour = 0x11223344u;
        Rec().records.clear();
        GrDevClear(dev, flags, &colour);
        GrDevSubmit(GrDevResolve(dev));
        auto r = RecOfOp(DDI_OP_CLEAR);
        return r.empty() ? std::vector<uint32_t>{}
                         : std::vector<uint32_t>{Word(r[0], 8), Word(r[0], 12)};
    };
    GrDevSetDebugMode(dev, 1);
    GrDevSubmit(GrDevResolve(dev));
    EXPECT_EQ(lastOverlay(), 1u);
    EXPECT_EQ(clearOf(0), (std::vector<uint32_t>{0, 0x11223344u}));
    // Flags 0x6 come out as 0x7, with bit 0 added, and the caller's colour gives way to 0x80.
    // Since clearOf empties the records, the overlay 0 read in the mode 3 pass is a fresh one and
    // not left over from mode 2.
    for (uint32_t mode : {2u, 3u}) {
        GrDevSetDebugMode(dev, mode);
        GrDevSubmit(GrDevResolve(dev));
        EXPECT_EQ(lastOverlay(), 0u);
        EXPECT_EQ(clearOf(0x6), (std::vector<uint32_t>{0x7, 0x80}));
    }
    GrDevSetDebugMode(dev, 4);
    EXPECT_EQ(clearOf(0x2), (std::vector<uint32_t>{0x2, 0x11223344u}));
    GrDevSetDebugMode(dev, 0);
    GrDevSubmit(GrDevResolve(dev));
    EXPECT_EQ(lastOverlay(), 0u);
}

TEST_F(GrDebugViewTest, DrawnPartsTakeTheReplacementKey) {
    HGrDevice dev = Create();
    const float rect[4] = {-10, -10, 10, 10};
    // GrModelSetTransform and GrModelSetCamera below take no matrices, so the stacks have to be
    // loaded before they are called.
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_WORLD);
    const float v[9] = {-1, -1, 5, 1, -1, 5, 0, 1, 5};
    const uint16_t ix[3] = {0, 1, 2};
    HHandle geoset = GrGeosetCreate(3, 0x1, v, 3, ix, 0);
    const uint32_t op = 0;
    HGrMaterial m =
        KeepMat(GrMatCreate(1, m_textures.data(), &op, nullptr, nullptr, nullptr, 0x80, 1));
    HHandle model = GrModelCreate(1, &geoset, &m, nullptr, nullptr);
    // The model is drawn later without this handle, so it must hold the geoset by itself.
    HandleClose(geoset);
    GrModelSetTransform(model, 0);
    GrModelSetCamera(model);
    // Gives three words: description id and flags from the last material record, then the material
    // flags from word 7 of the draw. Separate loops fix that order whatever the record order, and
    // a second draw would add a word and fail the comparison.
    auto materialRecord = [&] {
        Rec().records.clear();
        GrDevDrawModels(dev, 1, &model, 0);
        GrDevEndFrame(dev);
        std::vector<uint32_t> out;
        for (const RecRecord& r : RecDrawRecords())
            if (r.opcode == DDI_OP_MATERIAL) out = {Word(r, 8), Word(r, 12)};
        for (const RecRecord& r : RecDrawRecords())
            if (r.opcode == DDI_OP_DRAW_GEOSET) out.push_back(Word(r, 7 * 4));
        return out;
    };
    // With no view active, the part draws with its own description and its creation flags, 0x80,
    // unchanged.
    GrMaterial* mat = Mat(m);
    EXPECT_EQ(materialRecord(),
              (std::vector<uint32_t>{mat->description->Id(), mat->description->flags, 0x80}));
    GrDevSetDebugMode(dev, 2);
    auto* view = static_cast<GrDebugView*>(GrDevResolve(dev)->debugView);
    ASSERT_NE(view, nullptr);
    // Flag bit 7 picks entry 1.
    EXPECT_EQ(materialRecord(),
              (std::vector<uint32_t>{view->entries[1].descId, view->entries[1].descFlags, 0x180}));
    GrDevSetDebugMode(dev, 0);
    HandleClose(model);
}

}  // namespace
}  // namespace grmat_test
