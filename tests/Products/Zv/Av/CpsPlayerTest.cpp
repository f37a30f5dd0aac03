// Player and monster composites through the composite API: creation and its
// height scale, appearance changes, the local player's composite, the work
// done by polling, slots and their linked item points, and the cache's life.
#include "CpsTestFixture.h"
#include "Products/Zv/Av/CpsAppearance.h"
#include <string>

#include "client/game/ItCli.h"

namespace {

using namespace cps_test;

// An appearance word from its fields (see CpsComponentTest).
uint32_t pWord(uint32_t face, uint32_t hairColor, uint32_t style, uint32_t profession,
               uint32_t race, int32_t height, uint32_t sex, uint32_t skin) {
    return face << 15 | hairColor << 10 | style << 24 | profession << 20 | race << 30 |
           (uint32_t(height) & 15) << 1 | sex | skin << 5;
}

class CpsPlayerTest : public CpsTest {
protected:
    void SetUp() override {
        CpsTest::SetUp();
        // tools/cpsbuild's world: every race and profession has a skeleton,
        // a face, hair and four body parts, all with geometry 0x3400.
        LoadData("player.cps");
    }
    void TearDown() override {
        ItCliShutdown();
        CpsTest::TearDown();
    }
    static CIComposite* Of(HComposite h) {
        return HandleGetAs<CIComposite>(h, HANDLE_KEY_COMPOSITE);
    }
    static CICompositePlayer* PlayerOf(HComposite h) {
        return dynamic_cast<CICompositePlayer*>(Of(h));
    }
    HComposite Player(uint32_t word, float* scale = nullptr) {
        const Vector3 at = {0, 0, 0};
        HModel model = nullptr;
        HComposite h = CpsCreatePlayer(0, 0, word, &at, &model, scale);
        EXPECT_NE(model, nullptr);
        if (model) HandleClose(model);
        return h;
    }
    static void AddItem(uint32_t id, uint8_t type, uint32_t file, uint16_t colour = 0) {
        ItCliItemInfo info = {};
        info.id = id;
        info.data.fileId = file;
        info.data.type = type;
        info.data.colour = colour;
        info.quantity = 1;
        info.complete = 1;
        info.profession = 11;
        info.material = 41;
        info.constIndex = 1513;
        ItCliItemSet(&info);
    }
};

TEST_F(CpsPlayerTest, APlayerIsScaledByItsHeightAndBuiltByThePoll) {
    float scale = 0;
    HComposite h = Player(pWord(0, 0, 0, 3, 1, 0, 1, 0), &scale);
    EXPECT_NEAR(scale, 0.81f + 8 * 0.16f / 15, 1e-5f);
    CICompositePlayer* p = PlayerOf(h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->race, 1u);
    EXPECT_EQ(p->sex, 1u);
    EXPECT_EQ(p->profession, 3u);
    HModel m = CpsGetModel(h);
    EXPECT_FLOAT_EQ(ModelGetScale(m), scale);
    // The three composite textures sit in texture slots 0-2.
    for (uint32_t slot = 0; slot < 3; ++slot) {
        HGrTexture t = nullptr;
        ModelGetTexture(m, slot, &t, nullptr);
        EXPECT_NE(t, nullptr) << slot;
        if (t) HandleClose(t);
    }
    HandleClose(m);
    // Face, hair and the four body parts are filled (the world's lists).
    for (uint32_t slot : {0u, 2u, 3u, 4u, 5u, 6u}) EXPECT_NE(p->base[slot].compositeId, 0u) << slot;
    EXPECT_EQ(p->base[1].compositeId, 0u);
    EXPECT_EQ(p->base[7].compositeId, 0u);

    EXPECT_EQ(CpsCompositeGetQueued(), 1u);
    CpsPoll(0);
    EXPECT_EQ(CpsCompositeGetQueued(), 0u);
    EXPECT_EQ(p->geomDirty, 0u);
    EXPECT_EQ(p->texDirty, 0u);
    HandleClose(h);
    EXPECT_EQ(CpsCompositeGetCount(), 0u);
}

TEST_F(CpsPlayerTest, AppearanceChangesKeepTheCharactersRaceSexAndProfession) {
    const uint32_t word = pWord(0, 1, 0, 2, 0, -8, 0, 0);
    HComposite h = Player(word);
    CICompositePlayer* p = PlayerOf(h);
    CpsPoll(0);
    float scale = 0;
    // Sex, race or profession changed: refused, nothing applied.
    for (uint32_t other : {pWord(0, 1, 0, 2, 0, -8, 1, 0), pWord(0, 1, 0, 2, 1, -8, 0, 0),
                           pWord(0, 1, 0, 3, 0, -8, 0, 0)}) {
        EXPECT_EQ(CpsSetAppearance(h, other, &scale), 0u);
        EXPECT_EQ(p->appearance, word);
        EXPECT_EQ(CpsCompositeGetQueued(), 0u);
    }
    // Only the hair colour: face and hair repainted (then all three
    // textures by the poll), no geometry rebuilt.
    const uint32_t hair = pWord(0, 2, 0, 2, 0, -8, 0, 0);
    EXPECT_EQ(CpsSetAppearance(h, hair, &scale), 1u);
    EXPECT_EQ(p->texDirty, (1u << 0) | (1u << 2));
    EXPECT_EQ(p->geomDirty, 0u);
    EXPECT_EQ(p->appearance, hair);
    EXPECT_EQ(CpsCompositeGetQueued(), 1u);
    CpsPoll(0);
    // The height: the new scale, profession 2 at height 7: 1.08.
    EXPECT_EQ(CpsSetAppearance(h, pWord(0, 2, 0, 2, 0, 7, 0, 0), &scale), 1u);
    EXPECT_NEAR(scale, 1.08f, 1e-5f);
    HModel m = CpsGetModel(h);
    EXPECT_NEAR(ModelGetScale(m), 1.08f, 1e-5f);
    HandleClose(m);
    HandleClose(h);
}

TEST_F(CpsPlayerTest, AWordWithRace3AndProfession15StartsFromRace0AndProfession0) {
    float scale = 0;
    HComposite h = Player(pWord(0, 0, 0, 15, 3, 7, 0, 0), &scale);
    CICompositePlayer* p = PlayerOf(h);
    EXPECT_EQ(p->race, 0u);
    EXPECT_EQ(p->profession, 0u);
    EXPECT_NEAR(scale, 1.08f, 1e-5f);  // profession 0 at height 7
    HandleClose(h);
}

TEST_F(CpsPlayerTest, TheLocalPlayersCompositeIsTheDefaultAndOutlivesItsHandles) {
    CpsCompositeInfo info;
    std::memset(&info, 0xAB, sizeof(info));
    EXPECT_EQ(CpsGetCompositeInfo(nullptr, &info), 0u);
    EXPECT_EQ(info.appearance, 0u);
    EXPECT_EQ(info.count, 0u);
    CpsClearItems(nullptr);  // nothing without a composite

    const uint32_t word = pWord(1, 0, 0, 4, 2, 0, 0, 0);
    HComposite h = Player(word);
    CpsSetPlayerComposite(h);
    CpsSetPlayerComposite(h);  // the same again: the new reference comes first
    HandleClose(h);
    EXPECT_EQ(CpsCompositeGetCount(), 1u);
    EXPECT_EQ(CpsGetCompositeInfo(nullptr, &info), 1u);
    EXPECT_EQ(info.appearance, word);
    EXPECT_EQ(info.count, 0u);
    CpsCloseAll();
    EXPECT_EQ(CpsCompositeGetCount(), 0u);
    EXPECT_EQ(CpsGetCompositeInfo(nullptr, &info), 0u);
}

TEST_F(CpsPlayerTest, TheLastCompositeToGoEmptiesTheTextureCache) {
    const Vector3 at = {0, 0, 0};
    float scale = 0;
    HComposite a = CpsCreateComposite(0x3400, 0, &at, nullptr, &scale);
    EXPECT_FLOAT_EQ(scale, 1.0f);
    HComposite b = CpsCreateComposite(0x3400, 0x3400, &at, nullptr, nullptr);
    HandleClose(CpsCacheGetTexture(0x5000, 0, nullptr));
    EXPECT_EQ(CpsCacheGetCount(), 1u);
    HandleClose(a);
    EXPECT_EQ(CpsCacheGetCount(), 1u);
    HandleClose(b);
    EXPECT_EQ(CpsCacheGetCount(), 0u);
}

TEST_F(CpsPlayerTest, SlotItemsMarkTheirLinkPointsAndTheSameItemTwiceDoesNothing) {
    const Vector3 at = {0, 0, 0};
    HComposite h = CpsCreateComposite(0x3400, 0, &at, nullptr, nullptr);
    CIComposite* c = Of(h);
    AddItem(501, 32, 0x3410);  // type 32: link points 0 and 1
    AddItem(502, 16, 0x3411);  // type 16: link point 2
    CpsSetSlotItem(h, 3, 501, 0);
    EXPECT_EQ(CpsGetSlotItem(h, 3), 501u);
    EXPECT_EQ(c->linkSlot[0], 3u);
    EXPECT_EQ(c->linkSlot[1], 3u);
    EXPECT_EQ(c->linkSlot[2], CPS_NO_SLOT);
    EXPECT_EQ(c->linkDirty, 3u);
    EXPECT_EQ(CpsCompositeGetQueued(), 1u);
    CpsPoll(0);
    // The item's model file is not in the archive: the points stay empty.
    EXPECT_EQ(c->linkDirty, 0u);
    EXPECT_EQ(CpsGetSlotModel(h, 3), nullptr);
    EXPECT_EQ(CpsCompositeGetQueued(), 0u);

    CpsSetSlotItem(h, 3, 501, 0);
    EXPECT_EQ(CpsCompositeGetQueued(), 0u);
    EXPECT_EQ(c->linkDirty, 0u);

    // A colour of its own: the record takes it with the custom colour bit,
    // and the points are rebuilt.
    CpsSetSlotItem(h, 3, 501, 0x1234);
    EXPECT_EQ(CpsGetItemRecord(c, 3)->colour, 0x1234u);
    EXPECT_NE(CpsGetItemRecord(c, 3)->flags & CPS_ITEM_CUSTOM_COLOR, 0u);
    EXPECT_EQ(c->linkDirty, 3u);
    CpsPoll(0);

    // Another item in the slot moves it to its own point.
    CpsSetSlotItem(h, 3, 502, 0);
    EXPECT_EQ(c->linkSlot[0], CPS_NO_SLOT);
    EXPECT_EQ(c->linkSlot[1], CPS_NO_SLOT);
    EXPECT_EQ(c->linkSlot[2], 3u);
    // Emptied: the point is cleared and the record zeroed.
    CpsSetSlotItem(h, 3, 0, 0);
    EXPECT_EQ(c->linkSlot[2], CPS_NO_SLOT);
    EXPECT_EQ(CpsGetSlotItem(h, 3), 0u);
    EXPECT_EQ(CpsGetItemRecord(c, 3)->fileId, 0u);
    // An item the item client does not know has an empty record.
    CpsSetSlotItem(h, 4, 999, 0);
    EXPECT_EQ(CpsGetItemRecord(c, 4)->fileId, 0u);
    CpsPoll(0);
    HandleClose(h);
}

TEST_F(CpsPlayerTest, ABodyCostumeInSlot7OverridesAndColoursTheBodySlotsUntilItIsRemoved) {
    // Body costume 1 of rules.bin for profession index 0: parts 0-3 are
    // composites 12, 11, 13 and 10 (part 3, the costume's own id). Slots 5,
    // 3, 6 and 2 take parts 0, 1, 2 and 3.
    HComposite h = Player(pWord(0, 0, 0, 1, 0, 0, 0, 0));
    CIComposite* c = Of(h);
    AddItem(800, 0, 10);
    ItCliItemInfo info = {};
    CpsSetSlotItem(h, 7, 800, 0x1234);
    EXPECT_EQ(c->overrideId[7], 10u);
    struct Want {
        uint32_t slot, override;
    } wants[] = {{5, 12}, {3, 11}, {6, 13}, {2, 10}};
    const uint32_t marks = CPS_ITEM_OVERRIDE | CPS_ITEM_COMPOSITE | CPS_ITEM_CUSTOM_COLOR;
    for (const Want& w : wants) {
        EXPECT_EQ(c->overrideId[w.slot], w.override) << w.slot;
        EXPECT_EQ(c->item[w.slot].fileId, w.override) << w.slot;
        EXPECT_EQ(c->item[w.slot].flags & marks, marks) << w.slot;
        EXPECT_EQ(c->item[w.slot].colour, 0x1234u) << w.slot;
    }
    EXPECT_EQ(c->overrideId[4], 0u);

    // The costume's colour changes in the item client: the body slots follow.
    info.id = 800;
    info.data.fileId = 10;
    info.data.colour = 0x2222;
    info.data.dyeCount = 3;
    info.quantity = 1;
    info.complete = 1;
    info.profession = 11;
    info.material = 41;
    info.constIndex = 1513;
    ItCliItemSet(&info);
    CpsItemChanged(800);
    for (const Want& w : wants) {
        EXPECT_EQ(c->item[w.slot].colour, 0x2222u) << w.slot;
        EXPECT_EQ(c->item[w.slot].dyeCount, 3u) << w.slot;
    }

    // Removed: every override is gone and the slots hold their own (no) items.
    CpsSetSlotItem(h, 7, 0, 0);
    for (uint32_t slot : {7u, 5u, 3u, 6u, 2u}) {
        EXPECT_EQ(c->overrideId[slot], 0u) << slot;
        EXPECT_EQ(c->item[slot].fileId, 0u) << slot;
    }
    CpsPoll(0);
    HandleClose(h);
}

TEST_F(CpsPlayerTest, AKeptBasePartStaysUnderItsItemAndHiddenPartsLeaveTheGeometry) {
    // player.cps: items 8 (kept over its base part) and 9, both of
    // component slot 6. The geometry list runs over component slots 0-7:
    // face 0, hair 1, body parts of slots 3-5 at 2-4, then slot 6.
    HComposite h = Player(pWord(0, 0, 0, 0, 0, 0, 0, 0));
    CICompositePlayer* p = PlayerOf(h);
    CpsPoll(0);
    EXPECT_EQ(p->partOfSlot[6], 255u);
    CpsEquipItem(h, 8, 0, 0);
    EXPECT_EQ(p->items[6].compositeId, 8u);
    EXPECT_NE(p->geomDirty & 1u << 6, 0u);
    CpsPoll(0);
    EXPECT_EQ(p->partOfSlot[6], 6u);  // after the base part at 5
    // The base part hidden: the item moves up.
    CpsSetVisibility(h, 0, 1u << 6, 0, 0);
    EXPECT_EQ(p->geomDirty, 1u << 6);
    EXPECT_EQ(p->texDirty, 1u << 6);
    CpsPoll(0);
    EXPECT_EQ(p->partOfSlot[6], 5u);
    CpsSetVisibility(h, 1u << 6, 0, 0, 0);
    CpsPoll(0);
    EXPECT_EQ(p->partOfSlot[6], 6u);
    // An item that is not kept over its base part replaces it.
    CpsEquipItem(h, 9, 0, 0);
    CpsPoll(0);
    EXPECT_EQ(p->partOfSlot[6], 5u);
    CpsClearItems(h);
    CpsPoll(0);
    EXPECT_EQ(p->partOfSlot[6], 255u);
    HandleClose(h);
}

TEST_F(CpsPlayerTest, TheInfoListsWornCompositeItemsOfTheBodySlotsWithTheirDyeCounts) {
    HComposite h = Player(pWord(0, 0, 0, 0, 0, 0, 0, 0));
    // A composite item with a custom colour and no dye count (reported as
    // 43) in equipment slot 2; another in slot 1, which is not reported.
    ItCliItemInfo info = {};
    info.id = 900;
    info.data.fileId = 8;
    info.data.flags = CPS_ITEM_COMPOSITE | CPS_ITEM_CUSTOM_COLOR;
    info.data.colour = 0x55;
    info.quantity = 1;
    info.complete = 1;
    info.profession = 11;
    info.material = 41;
    info.constIndex = 1513;
    ItCliItemSet(&info);
    info.id = 901;
    info.data.fileId = 9;
    info.data.flags = CPS_ITEM_COMPOSITE;
    ItCliItemSet(&info);
    CpsSetSlotItem(h, 2, 900, 0);
    CpsSetSlotItem(h, 1, 901, 0);
    CpsCompositeInfo out;
    EXPECT_EQ(CpsGetCompositeInfo(h, &out), 1u);
    EXPECT_EQ(out.appearance, pWord(0, 0, 0, 0, 0, 0, 0, 0));
    ASSERT_EQ(out.count, 1u);
    EXPECT_EQ(out.ids[0], 8u);
    EXPECT_EQ(out.colors[0], 0x55u);
    EXPECT_EQ(out.dyeCounts[0], 43u);
    CpsPoll(0);
    HandleClose(h);
}

TEST_F(CpsPlayerTest, ATeamCapeIsPaintedIntoTheCapeTexture) {
    Put(kCapeBase, "cape-base.dds");
    HComposite h = Player(pWord(0, 0, 0, 0, 0, 0, 0, 0));
    CpsSetCapeColor(h, 1);
    HModel m = CpsGetModel(h);
    HGrTexture cape = nullptr;
    ModelGetTexture(m, 2, &cape, nullptr);
    ASSERT_NE(cape, nullptr);
    uint32_t w = 0;
    std::vector<uint32_t> px = Pixels(cape, &w);
    EXPECT_EQ(w, 256u);
    // The base colour 0x214163 brightened by team tint 1: 64 on each channel.
    EXPECT_TRUE(Near(px[0], 0xFF6181A3u, 6)) << std::hex << px[0];
    EXPECT_TRUE(Near(px[127 * w + 255], 0xFF6181A3u, 6)) << std::hex << px[127 * w + 255];
    HandleClose(cape);
    HandleClose(m);
    CpsRemoveCape(h);
    CpsPoll(0);
    HandleClose(h);
}

TEST_F(CpsPlayerTest, AMissingCombinationIsSubstitutedAndNoneAtAllGivesNoComposite) {
    CpsDataShutdown();
    LoadData("no-race0.cps");
    // Race 0 has no lists (and profession 3's chapter falls back to race 0
    // too): the next race, 1, with sex and profession kept.
    HComposite h = Player(pWord(0, 0, 0, 3, 0, 0, 1, 0));
    CICompositePlayer* p = PlayerOf(h);
    EXPECT_EQ(p->race, 1u);
    EXPECT_EQ(p->sex, 1u);
    EXPECT_EQ(p->profession, 3u);
    HandleClose(h);
    CpsDataShutdown();
    LoadData("no-races.cps");
    // No combination at all (archive data): no composite and no model.
    const Vector3 at = {0, 0, 0};
    HModel model = reinterpret_cast<HModel>(uintptr_t{1});
    EXPECT_EQ(CpsCreatePlayer(0, 0, pWord(0, 0, 0, 3, 0, 0, 1, 0), &at, &model, nullptr), nullptr);
    EXPECT_EQ(model, nullptr);
}

TEST_F(CpsPlayerTest, WornCompositeItemsOfAnotherProfessionAreRefused) {
    HComposite h = Player(pWord(0, 0, 0, 1, 0, 0, 0, 0));
    CICompositePlayer* p = PlayerOf(h);
    CpsPoll(0);
    // The world's composites are of profession 0 and kinds below 14.
    CpsEquipItem(h, 1, 0, 0);
    for (const CpsComponent& c : p->items) EXPECT_EQ(c.compositeId, 0u);
    // An id beyond the table is refused too.
    CpsEquipItem(h, 0x7FFF, 0, 0);
    EXPECT_EQ(CpsGetItemGeometry(0x7FFF), 0u);
    EXPECT_EQ(CpsGetItemGeometry(1), 0u);  // not an item
    HandleClose(h);
}

}  // namespace

namespace {

using namespace cps_test;

class CpsUiTextureTest : public CpsTest {
protected:
    void SetUp() override {
        CpsTest::SetUp();
        // main.cps (tools/cpsbuild): 1 kind 1 {0: 100, 1: 200}; 3 an item
        // {0: 300, 1: 400, 10: 500}.
        LoadData("main.cps");
    }
};

TEST_F(CpsUiTextureTest, ACompositeWithoutAnItemGeometryGetsAWhiteIcon) {
    // Not an item, and an id beyond the table: a solid white texture each.
    for (HGrTexture t :
         {Keep(CpsLoadUiTextureById(1)), Keep(CpsLoadUiTextureFlags(0x7FFF, CPS_ITEM_COMPOSITE))}) {
        uint32_t w = 0;
        for (uint32_t p : Pixels(t, &w)) ASSERT_EQ(p, 0xFFFFFFFFu);
    }
}

TEST_F(CpsUiTextureTest, AModelWithoutAUiTextureGetsTheMissingTexturePair) {
    char16_t name[4];
    FileMakeName(54560, name);
    HGrTexture missing = Keep(GrTextureCreateFromFile(name, 0x70));
    // The item's whole model (value 10) is asked for, and has no UI texture.
    HGrTexture t = Keep(CpsLoadUiTextureById(3));
    EXPECT_EQ(GrTextureGetId(t), GrTextureGetId(missing));
    // A model file id (no composite bit) the same.
    t = Keep(CpsLoadUiTextureFlags(0x4444, 0));
    EXPECT_EQ(GrTextureGetId(t), GrTextureGetId(missing));
}

}  // namespace

namespace {

using namespace cps_test;

class CpsItemModelTest : public CpsTest {
protected:
    void SetUp() override {
        CpsTest::SetUp();
        LoadData("main.cps");
    }
    void TearDown() override {
        for (HModel m : m_models) HandleClose(m);
        ItCliShutdown();
        CpsTest::TearDown();
    }
    std::u16string FileOf(uint32_t itemId, uint32_t composite) {
        ItCliItemInfo info = {};
        info.id = itemId;
        info.data.fileId = composite;
        info.data.flags = CPS_ITEM_COMPOSITE;
        info.quantity = 1;
        info.complete = 1;
        info.profession = 11;
        info.material = 41;
        info.constIndex = 1513;
        ItCliItemSet(&info);
        const Vector3 at = {0, 0, 0};
        HModel m = CpsCreateItemModel(itemId, &at);
        m_models.push_back(m);
        char16_t name[8] = {};
        ModelGetFileName(m, 8, name);
        return name;
    }
    std::vector<HModel> m_models;
};

TEST_F(CpsItemModelTest, AnItemsWholeModelIsShownByItselfAndANonItemGivesAnEmptyModel) {
    char16_t whole[4];
    FileMakeName(500, whole);  // composite 3's value 10
    EXPECT_EQ(FileOf(601, 3), std::u16string(whole));
    EXPECT_EQ(FileOf(602, 1), u"");       // kind 1: not an item
    EXPECT_EQ(FileOf(603, 0x7FFF), u"");  // beyond the table
}

}  // namespace
