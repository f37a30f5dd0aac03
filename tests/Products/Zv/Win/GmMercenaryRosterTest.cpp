// The mercenary roster: slot count and bounds, the hire and dismiss messages
// (0x25 in an outpost, then 0x5C), the already-hired rule, the chatter wrap
// and the confirmation dialog's name check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Win/GmMercenaryRoster.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharMsg.h"

namespace {

constexpr uint32_t kMrtAgent = 0x51, kMrtPlayer = 4;

std::vector<std::vector<uintptr_t>>& pMrtSent() {
    static std::vector<std::vector<uintptr_t>> s;
    return s;
}

// A mercenary's hero record: occupied word, one equipment word, the name.
std::vector<uint32_t> pMrtRecord(uint32_t heroId, const std::u16string& name) {
    std::vector<uint32_t> r(CHAR_HERO_WORDS, 0);
    r[0] = heroId;
    r[GM_MERC_WORD_OCCUPIED] = 3;
    r[GM_MERC_WORD_EQUIP] = 0x00020101;  // item model 0x101, dye 2
    for (size_t i = 0; i < name.size(); ++i)
        r[GM_MERC_WORD_NAME + i / 2] |= uint32_t(name[i]) << (i % 2 ? 16 : 0);
    return r;
}

std::u16string pMrtText(FrameId f) {
    Array<char16_t> text;
    FrSendMsg(f, CTLTEXTML_GETENCODED, 0, reinterpret_cast<FrWord>(&text));
    std::u16string s = text.Count() ? text.Data() : u"";
    text.Free();
    return s;
}

class GmMercenaryRosterTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        pMrtSent().clear();
        CharMsgSetSender([](const uintptr_t* w, uint32_t n) { pMrtSent().emplace_back(w, w + n); });
        CharCliSetControlled(kMrtAgent, kMrtPlayer);
        CharCliPlayerSet(kMrtPlayer, kMrtAgent, u"Ada Quill");
        CharCliSetInstanceType(0);
        // Six slots: 2 + 3 + 1 over the three features.
        AcctCliSetFeature(119, 2, 0);
        AcctCliSetFeature(120, 3, 0);
        AcctCliSetFeature(121, 1, 0);
    }
    void TearDown() override {
        for (uint32_t f = 119; f <= 121; ++f) AcctCliSetFeature(f, 0, 0);
        CharCliShutdown();
        CharMsgSetSender(nullptr);
        TextReleaseTempBuffers();
        ControlTextTest::TearDown();
    }
    static void Hire(uint32_t slot, const std::u16string& name) {
        const std::vector<uint32_t> r = pMrtRecord(GmMercenaryHeroId(slot), name);
        CharCliHeroSetData(GmMercenaryHeroId(slot), r.data());
    }
    FrameId Open() {
        const FrameId w = Make(GmMercenaryRoster, 0, 700, 560);
        Paint();
        return w;
    }
    static void Notify(FrameId w, uint32_t child, uint32_t code, FrWord word = 0) {
        FrNotifyParent(FrGetChild(w, child), code, word, 0);
    }
    static bool Enabled(FrameId w, uint32_t child) {
        return FrIsEnabled(FrGetChild(w, child)) != 0;
    }
    // Not hidden by the window (a child without a form has no room to be drawn in).
    static bool Shown(FrameId w, uint32_t child) {
        return (FrGetState(FrGetChild(w, child)) & FRAME_STATE_HIDDEN) == 0;
    }
    static std::u16string Info(FrameId w) { return pMrtText(FrGetChild(w, GM_MERC_CHILD_INFO)); }
};

TEST(GmMercenaryRules, SlotsHeroIdsBoundsAndChatter) {
    const uint32_t heroes[GM_MERC_SLOTS] = {28, 29, 30, 31, 32, 33, 34, 35};
    for (uint32_t s = 0; s < GM_MERC_SLOTS; ++s) EXPECT_EQ(GmMercenaryHeroId(s), heroes[s]);
    // Six slots shown (0-5): the slot one past them wraps to 0, any later one
    // is the last shown slot, never a slot that is not shown.
    const uint32_t bound[][2] = {{0, 0}, {5, 5}, {6, 0}, {7, 5}, {12, 5}};
    for (const auto& c : bound) EXPECT_EQ(GmMercenaryBoundSlot(c[0], 6), c[1]) << c[0];
    EXPECT_EQ(GmMercenaryBoundSlot(8, 8), 0u);
    EXPECT_EQ(GmMercenaryStepChatter(13, 1), 0);
    EXPECT_EQ(GmMercenaryStepChatter(0, -1), 13);
    EXPECT_EQ(GmMercenaryStepChatter(4, 1), 5);
    const uint32_t texts[14] = {93735, 93751, 93767, 93783, 93799, 93815, 93831,
                                93847, 93863, 93879, 93927, 93943, 93895, 93911};
    for (int32_t c = 0; c < 14; ++c) EXPECT_EQ(GmMercenaryChatterText(c), texts[c]);
}

TEST_F(GmMercenaryRosterTest, TheSlotCountIsTheFeatureTotalUpToEight) {
    EXPECT_EQ(GmMercenarySlotCount(), 6u);
    AcctCliSetFeature(121, 9, 0);
    EXPECT_EQ(GmMercenarySlotCount(), 8u);
}

TEST_F(GmMercenaryRosterTest, HiringAnEmptySlotSendsTheChatterAfterTheWrap) {
    const FrameId w = Open();
    EXPECT_EQ(Info(w), std::u16string(TextEncodeId(93734)));
    EXPECT_TRUE(Enabled(w, GM_MERC_CHILD_RANDOM));
    EXPECT_FALSE(Enabled(w, GM_MERC_CHILD_APPLY));
    EXPECT_TRUE(Shown(w, GM_MERC_CHILD_SPINNER));
    // One step down from chatter 0 wraps to 13; the cost text follows.
    Notify(w, GM_MERC_CHILD_SPINNER, 6);
    EXPECT_EQ(pMrtText(FrGetChild(w, GM_MERC_CHILD_COST)), std::u16string(TextEncodeId(93911)));
    Notify(w, GM_MERC_CHILD_PICKER, 8, 2);
    Notify(w, GM_MERC_CHILD_RANDOM, 6);
    // In an outpost: 0x25 {hero 30}, then 0x5C {hero 30, chatter 13 + 1}.
    const std::vector<std::vector<uintptr_t>> expected = {{0x25, 30}, {0x5C, 30, 14}};
    EXPECT_EQ(pMrtSent(), expected);
    FrDestroy(w);
}

TEST_F(GmMercenaryRosterTest, ACharacterAlreadyHiredCannotBeHiredAgain) {
    Hire(3, u"Ada Quill");
    const FrameId w = Open();
    EXPECT_EQ(Info(w), std::u16string(TextEncodeId(93733)));
    EXPECT_FALSE(Enabled(w, GM_MERC_CHILD_RANDOM));
    EXPECT_FALSE(Shown(w, GM_MERC_CHILD_SPINNER));
    EXPECT_FALSE(Shown(w, GM_MERC_CHILD_COST));
    // The occupied slot shows its name and offers dismissal.
    Notify(w, GM_MERC_CHILD_PICKER, 8, 3);
    EXPECT_EQ(Info(w),
              std::u16string(TextEncodeFmt(8, TEXT_PARAM_STR1, u"Ada Quill", TEXT_PARAM_END)));
    EXPECT_TRUE(Enabled(w, GM_MERC_CHILD_APPLY));
    EXPECT_FALSE(Enabled(w, GM_MERC_CHILD_RANDOM));
    FrDestroy(w);
}

TEST_F(GmMercenaryRosterTest, AMercenaryInAnUncountedSlotDoesNotBlockHiring) {
    Hire(7, u"Ada Quill");  // slot 7 is past the six shown
    const FrameId w = Open();
    EXPECT_EQ(Info(w), std::u16string(TextEncodeId(93734)));
    EXPECT_TRUE(Enabled(w, GM_MERC_CHILD_RANDOM));
    FrDestroy(w);
}

TEST_F(GmMercenaryRosterTest, DismissingTakesTheNormalisedNameAndSendsChatterZero) {
    Hire(1, u"Bo Tern");
    CharCliSetInstanceType(1);  // not an outpost: no 0x25
    const FrameId w = Open();
    Notify(w, GM_MERC_CHILD_PICKER, 8, 1);
    Notify(w, GM_MERC_CHILD_APPLY, 6);
    const FrameId d = FrGetChild(w, GM_MERC_CHILD_CONFIRM);
    ASSERT_NE(d, 0u);
    const FrameId edit = FrGetChild(d, GM_MERC_CONFIRM_EDIT);
    const FrameId dismiss = FrGetChild(d, GM_MERC_CONFIRM_DISMISS);
    struct Typed {
        const char16_t* text;
        bool enabled;
    } const cases[] = {
        {u"Bo Ter", false}, {u"  bo   tern ", true},  // blanks folded and words capitalised
        {u"BO TERN", true}, {u"Bo Terns", false},    {u"", false},
    };
    for (const Typed& c : cases) {
        CtlEditSetText(edit, c.text);
        FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
        EXPECT_EQ(FrIsEnabled(dismiss) != 0, c.enabled) << "case " << (&c - cases);
    }
    CtlEditSetText(edit, u"bo tern");
    FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
    FrNotifyParent(dismiss, 6, 0, 0);
    EXPECT_FALSE(FrIsValid(d));
    const std::vector<std::vector<uintptr_t>> expected = {{0x5C, 29, 0}};
    EXPECT_EQ(pMrtSent(), expected);
    EXPECT_EQ(CharCliHeroGetData(29), nullptr) << "the record is removed";
    EXPECT_EQ(Info(w), std::u16string(TextEncodeId(93734))) << "the slot is empty again";
    FrDestroy(w);
}

}  // namespace
