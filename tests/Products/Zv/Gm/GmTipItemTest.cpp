// The item tooltips as frames over the item client: which texts each line
// shows, the unit line, the measure within 400 and the refresh on an item change.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Base/rtl/Array.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Gm/GmTipItem.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ItemText.h"

namespace {

// Builds tip frames from small records against a fake text service and compares the encoded text
// in their child lines. SetUp wires the chain the tests rely on: literals become fixed text ids,
// client events reach the frames as broadcasts, and inventory 3 holds a sword and a stack of
// arrows. Tip creates a frame from a record, and Encoded reads a line back as its encoded form, so
// expectations compare ids instead of decoded words. The text services, the broadcast hook and the
// item client are shared by the whole process, so TearDown has to undo them.
constexpr uint32_t kTipInventory = 3, kTipSword = 70, kTipArrows = 71;

// Literal texts map to the text ids the test file gives them; other texts
// keep their id and their number and nested-text parameters.
std::map<std::u16string, uint32_t>& pTipLiterals() {
    static std::map<std::u16string, uint32_t> ids;
    return ids;
}

ConstEncodedText pTipEncode(uint32_t textId, const ConstTextParam* p, uint32_t count) {
    // A lone string parameter is how a plain literal arrives: u"Arrows" is found and becomes text
    // 3. An unlisted literal becomes 0, not 1, so a wrongly composed string cannot pass for the
    // empty text.
    if (count == 1 && p[0].tag == TEXT_PARAM_STR1 && p[0].string) {
        const auto found = pTipLiterals().find(p[0].string);
        return TextEncodeId(found != pTipLiterals().end() ? found->second : 0);
    }
    return TextEncodeId(textId);
}

class GmTipItemTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        // Static because the address is handed over and used after SetUp returns, until TearDown
        // passes null.
        static const ConstTextServices services{pTipEncode, nullptr};
        ConstTextSetServices(&services);
        GameSetBroadcast(
            [](uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); });
        // The inventory and its bag 0 are set up before AddItem places items in them.
        ItCliInventorySet(kTipInventory, 1);
        ItCliBagSet(kTipInventory, 0, 900, 0, 20);
        // Ids 0-7 of the test's text file: the empty text is 1.
        pTipLiterals() = {{u"Sword", 2}, {u"Arrows", 3}, {u"Short", 4}, {u"Long", 5}};
        // The position in this list is the text id, so it must stay in step with the map above:
        // u"Long" stands for entry 5, the 300 letters that force a wrap.
        Strings({u"", u"", u"Sword", u"Arrows", u"Sharp.", std::u16string(300, u'w') + u" end"});
        AddItem(kTipSword, 1, u"Sword", u"Short");
        AddItem(kTipArrows, 25, u"Arrows", nullptr);
    }
    void TearDown() override {
        ItemTextShutdown();
        ItemNameShutdown();
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        ConstTextSetServices(nullptr);
        pTipLiterals().clear();
        ControlTextTest::TearDown();
    }
    // Calling it again with the same id sets a new quantity, which the unit line test uses to vary
    // the stack. A null description stands for an item without one.
    static void AddItem(uint32_t id, uint32_t quantity, const char16_t* name,
                        const char16_t* description) {
        ItCliItemInfo info{};
        info.id = id;
        info.quantity = quantity;
        info.complete = 1;
        ItCliItemSet(&info);
        // The slot follows from the id: sword 70 - 70 = 0, arrows 71 - 70 = 1. An id below
        // kTipSword would wrap around, as the subtraction is unsigned.
        ItCliItemPlace(kTipInventory, id, 0, id - kTipSword);
        ItemNameSet(id, name);
        ItemTextSetDescription(id, description);
    }
    // A tip frame as the frame system makes it: the data is the create parameter.
    FrameId Tip(FrameProc proc, const void* data, uint32_t style = 0) {
        // The record is passed by address, so it must be alive during creation; the tests keep
        // theirs as locals for as long as they use the tip.
        return FrCreate(m_parent, style, 40, proc, reinterpret_cast<FrWord>(data), nullptr);
    }
    static std::u16string Encoded(FrameId tip, uint32_t line) {
        Array<char16_t> out;
        FrSendMsg(FrGetChild(tip, line), CTLTEXTML_GETENCODED, 0, reinterpret_cast<FrWord>(&out));
        // An empty array gives an empty string without its data being read.
        return out.Count() ? std::u16string(out.Data()) : std::u16string();
    }
    // Constructing a u16string from a null pointer is undefined, so null becomes the empty string.
    static std::u16string Text(EncodedText t) { return t ? std::u16string(t) : std::u16string(); }
};

TEST_F(GmTipItemTest, ItemTipShowsTheNameAndDescriptionOrTheEmptyText) {
    const GmTipItemRecord sword{kTipSword, GM_TIP_ITEM_FLAGS_ALL};
    const FrameId a = Tip(GmTipItem, &sword);
    const GmTipItemRecord arrows{kTipArrows, GM_TIP_ITEM_FLAGS_ALL};
    const FrameId b = Tip(GmTipItem, &arrows);
    Decode();
    EXPECT_EQ(Encoded(a, GM_TIP_ITEM_NAME), Text(TextEncodeId(2)));
    EXPECT_EQ(Encoded(a, GM_TIP_ITEM_DESCRIPTION), Text(TextEncodeId(4)));
    // No description: text 1.
    EXPECT_EQ(Encoded(b, GM_TIP_ITEM_NAME), Text(TextEncodeId(3)));
    EXPECT_EQ(Encoded(b, GM_TIP_ITEM_DESCRIPTION), Text(TextEncodeId(1)));
    EXPECT_EQ(FrGetFont(FrGetChild(a, GM_TIP_ITEM_NAME)), 7u);
}

TEST_F(GmTipItemTest, UnitLineCountsWholeUnitsOfTheStack) {
    // 25 / 10 = 2 whole units: text 1060 {name, 2, 10}; 5 / 10 = 0: text 1061 {name, 10}.
    const struct {
        uint32_t quantity, unit;
        uint32_t textId, units;
    } cases[] = {{25, 10, 1060, 2},
                 {5, 10, 1061, 0},
                 {10, 10, 1060, 1},
                 {9, 10, 1061, 0},
                 {250, 1, 1060, 250}};
    for (const auto& c : cases) {
        AddItem(kTipArrows, c.quantity, u"Arrows", nullptr);
        const GmTipItemUnitsRecord r{kTipArrows, c.unit, GM_TIP_ITEM_FLAGS_ALL};
        const FrameId tip = Tip(GmTipItemUnits, &r);
        const EncodedText name = TextEncodeId(3);
        // The number parameters shift between the two texts: 1060 has the unit count first and the
        // unit size second, while 1061 has the unit size as its first number.
        const std::u16string expected =
            c.textId == 1060 ? Text(TextEncodeFmt(1060, TEXT_PARAM_TEXT1, name, TEXT_PARAM_NUM1,
                                                  c.units, TEXT_PARAM_NUM2, c.unit, TEXT_PARAM_END))
                             : Text(TextEncodeFmt(1061, TEXT_PARAM_TEXT1, name, TEXT_PARAM_NUM1,
                                                  c.unit, TEXT_PARAM_END));
        EXPECT_EQ(Encoded(tip, GM_TIP_ITEM_DESCRIPTION2), expected) << c.quantity;
        FrDestroy(tip);
    }
}

TEST_F(GmTipItemTest, MeasureStaysWithin400AndWrapsTheDescription) {
    // Replaced before the tip is created, so that the tip is built with the long text.
    ItemTextSetDescription(kTipSword, u"Long");
    const GmTipItemRecord r{kTipSword, GM_TIP_ITEM_FLAGS_ALL};
    const FrameId tip = Tip(GmTipItem, &r);
    Decode();
    const FrSize wide = Measure(tip, 2000, 2000);
    EXPECT_LE(wide.width, 400);
    // The lower bound shows that the long description sets the width; the short name alone would
    // not fill it.
    EXPECT_GT(wide.width, 300);
    // The description wraps: taller than the name line, the gap and one line.
    const FrSize name = Measure(FrGetChild(tip, GM_TIP_ITEM_NAME), 400, 2000);
    // A width of 100000 leaves the 300 letters on one line, which gives the unwrapped height to
    // compare with.
    const FrSize oneLine = Measure(FrGetChild(tip, GM_TIP_ITEM_DESCRIPTION), 100000, 2000);
    EXPECT_GT(wide.height, name.height + 5 + oneLine.height);
    // Offered less than 400, the tip keeps to it.
    EXPECT_LE(Measure(tip, 150, 2000).width, 150);
}

TEST_F(GmTipItemTest, PairMeasureAddsTheGapOnlyForADescriptionWithHeight) {
    const struct {
        float name[2], description[2], w, h, out[2];
    } cases[] = {
        {{50, 16}, {80, 32}, 400, 1000, {80, 53}},    // 16 + 5 + 32
        {{120, 16}, {0, 0}, 400, 1000, {120, 16}},    // no description: no gap
        {{500, 16}, {80, 32}, 400, 1000, {400, 53}},  // width limited
        {{50, 16}, {80, 32}, 400, 40, {80, 40}},      // height limited
    };
    for (const auto& c : cases) {
        float out[2] = {};
        GmTipItemMeasurePair(c.name, c.description, c.w, c.h, out);
        EXPECT_FLOAT_EQ(out[0], c.out[0]);
        EXPECT_FLOAT_EQ(out[1], c.out[1]);
    }
}

TEST_F(GmTipItemTest, ItemChangeRefreshesOnlyTheChangedItemsLines) {
    const GmTipItemPairRecord r{kTipSword, kTipArrows, GM_TIP_ITEM_FLAGS_ALL};
    const FrameId tip = Tip(GmTipItemPair, &r);
    EXPECT_EQ(Encoded(tip, GM_TIP_ITEM_DESCRIPTION2), Text(TextEncodeId(1)));
    // The second item gains a description; the first one's is dropped without news.
    ItemTextSetDescription(kTipArrows, u"Short");
    ItemTextSetDescription(kTipSword, nullptr);
    const uint32_t changed[1] = {kTipArrows};
    // The first parameter is the address of the changed item's id, not the id itself.
    FrBroadcast(ITEM_EVENT_ITEM_CHANGED, reinterpret_cast<uintptr_t>(changed), 0);
    EXPECT_EQ(Encoded(tip, GM_TIP_ITEM_DESCRIPTION2), Text(TextEncodeId(4)));
    // The sword has no description by now, yet its line still shows text 4: a refresh of both
    // lines would have turned it into text 1.
    EXPECT_EQ(Encoded(tip, GM_TIP_ITEM_DESCRIPTION), Text(TextEncodeId(4)));
    // An unrelated item changes nothing.
    ItemTextSetDescription(kTipArrows, nullptr);
    const uint32_t other[1] = {99};
    FrBroadcast(ITEM_EVENT_ITEM_CHANGED, reinterpret_cast<uintptr_t>(other), 0);
    // The arrows' description is gone too, so a refresh on id 99 would show here as text 1.
    EXPECT_EQ(Encoded(tip, GM_TIP_ITEM_DESCRIPTION2), Text(TextEncodeId(4)));
}

TEST_F(GmTipItemTest, LevelTipOfAnItemInNoBagNamesItWithoutAnOwner) {
    // A vendor's item is in no bag of any inventory: no owner, no level.
    ItCliItemInfo info{};
    info.id = 80;
    info.complete = 1;
    // The item is set but never placed, unlike those from AddItem, which leaves the level tip
    // without a bag to find an owner through.
    ItCliItemSet(&info);
    ItemNameSet(80, u"Sword");
    const GmTipItemRecord r{80, GM_TIP_ITEM_FLAGS_ALL};
    const FrameId tip = Tip(GmTipItem, &r, GM_TIP_ITEM_LEVEL);
    EXPECT_EQ(Encoded(tip, GM_TIP_ITEM_NAME), Text(TextEncodeId(2)));
}

TEST_F(GmTipItemTest, QuantityTipNamesTheGivenQuantity) {
    // The stack holds 25, so a tip that used it would compose another literal, miss the map and
    // show text 0 instead of 6.
    pTipLiterals()[u"7 Arrows"] = 6;
    const GmTipItemQuantityRecord r{kTipArrows, 7, GM_TIP_ITEM_FLAGS_ALL | ITEM_NAME_QUANTITY};
    const FrameId tip = Tip(GmTipItemQuantity, &r);
    EXPECT_EQ(Encoded(tip, GM_TIP_ITEM_NAME), Text(TextEncodeId(6)));
}

TEST_F(GmTipItemTest, UnitSizeZeroOrNoRecordIsFatal) {
    const GmTipItemUnitsRecord r{kTipArrows, 0, GM_TIP_ITEM_FLAGS_ALL};
    // EXPECT_DEATH runs the statement in a child process and matches the text against its error
    // output, so the fatal stop leaves this test's frames untouched.
    EXPECT_DEATH(Tip(GmTipItemUnits, &r), "unit size");
    EXPECT_DEATH(FrCreate(m_parent, 0, 41, GmTipItem, 0, nullptr), "no tip record");
}

TEST_F(GmTipItemTest, ItemImageShowsTheItemTipUnlessDimmedOrWithoutAnItem) {
    const GmItemImageCreate plain{0, 0, kTipSword, GM_ITEM_SOURCE_ITEM};
    const FrameId image = Make(GmCtlItemImageProc, 0, 40, 40, reinterpret_cast<FrWord>(&plain));
    FrTipHover(image);
    const FrameId tip = FrTipGetFrame();
    // Asserted, not expected, because the checks below read from this frame.
    ASSERT_NE(tip, 0u);
    EXPECT_NE(FrTestStyle(tip, GM_TIP_ITEM_LEVEL), 0u);
    EXPECT_EQ(Encoded(tip, GM_TIP_ITEM_NAME), Text(TextEncodeId(2)));
    EXPECT_EQ(Encoded(tip, GM_TIP_ITEM_DESCRIPTION), Text(TextEncodeId(4)));
    // Hovering over no frame ends the hover before the image's item is changed.
    FrTipHover(0);
    // Emptied, the image drops its tip; dimmed or no-tip looks never get one.
    const GmItemImageItem none{0, 0, GM_ITEM_SOURCE_ITEM};
    FrSendMsg(image, GM_ITEM_IMAGE_SET_ITEM, reinterpret_cast<FrWord>(&none), 0);
    EXPECT_FALSE(FrHasTip(image));
    for (uint32_t flags : {GM_ITEM_IMAGE_DIMMED, GM_ITEM_IMAGE_NO_TIP}) {
        // The same sword as in the plain image, so the flag is the one difference that can
        // withhold the tip.
        const GmItemImageCreate c{flags, 0, kTipSword, GM_ITEM_SOURCE_ITEM};
        EXPECT_FALSE(FrHasTip(Make(GmCtlItemImageProc, 0, 40, 40, reinterpret_cast<FrWord>(&c))))
            << flags;
    }
}

}  // namespace
