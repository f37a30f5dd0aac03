// The stylist window: what its choices, the makeover credits and the gender
// box show, and the appearance word Apply sends (game message 91).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ConstTableFixture.h"
#include "Base/rtl/Random.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Win/GmStylistWindow.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstTable.h"

namespace {

constexpr uint32_t kStyAgent = 0x47;

// The appearance word from its fields, by (first bit, width) of the character
// data: face (15, 5), hair colour (10, 5), style (24, 6), profession (20, 4),
// scale (1, 4), sex (0, 1), skin colour (5, 5).
uint32_t pStyWord(uint32_t face, uint32_t colour, uint32_t style, uint32_t profession,
                  uint32_t scaleField, uint32_t sex, uint32_t skin) {
    return face << 15 | colour << 10 | style << 24 | profession << 20 | scaleField << 1 | sex |
           skin << 5;
}

std::vector<std::vector<uintptr_t>>& pStySent() {
    static std::vector<std::vector<uintptr_t>> s;
    return s;
}

// The blend values a portrait (message 66) or the preview's doll (72) receives.
std::vector<std::pair<FrameId, float>>& pStyBlends() {
    static std::vector<std::pair<FrameId, float>> v;
    return v;
}
uint32_t pStyBlendRecorder(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == 66 || msg->msgId == 72) {
        float f = 0;
        const uint32_t bits = static_cast<uint32_t>(w);
        std::memcpy(&f, &bits, sizeof f);
        pStyBlends().emplace_back(msg->frameId, f);
    }
    return FrDefProc(msg, w, l);
}

std::u16string pStyText(FrameId f) {
    Array<char16_t> out;
    CtlTextGet(f, &out);
    return out.Count() ? out.Data() : u"";
}

class GmStylistWindowTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        pStySent().clear();
        CharMsgSetSender([](const uintptr_t* w, uint32_t n) { pStySent().emplace_back(w, w + n); });
        // Profession 3: 10 styles for sex 0 and 6 for sex 1, 8 hair and 4 skin colours;
        // faces over the three sets 2 + 1 + 0 for sex 0 and 2 + 2 + 0 for sex 1.
        TableChunk counts = ZeroTable("APCN", 4, 11);
        counts.words[3 * 4 + 0] = 10;
        counts.words[3 * 4 + 1] = 6;
        counts.words[3 * 4 + 2] = 8;
        counts.words[3 * 4 + 3] = 4;
        TableChunk parts = ZeroTable("APPC", 1, 528);
        const uint32_t faces[3][2] = {{2, 2}, {1, 2}, {0, 0}};
        for (uint32_t set = 0; set < 3; ++set)
            for (uint32_t sex = 0; sex < 2; ++sex)
                parts.words[((0 * 3 + set) * 11 + 3) * 2 + sex] = faces[set][sex];
        // Skin colours (part 7): 3 in each set, 9 in all, more than the 4 the window allows.
        for (uint32_t set = 0; set < 3; ++set) parts.words[((7 * 3 + set) * 11 + 3) * 2 + 0] = 3;
        const std::vector<uint8_t> file = MakeTableFile({counts, parts});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
        CharCliSetControlled(kStyAgent, 3);
        SetAppearance(pStyWord(1, 2, 5, 3, 0, 0, 3));
        AcctCliSetFeature(GM_HAIR_FEATURE_MAKEOVER, 3, 1);
        AcctCliSetFeature(GM_HAIR_FEATURE_SEX_CHANGE, 1, 0);
    }
    void TearDown() override {
        CharCliAgentSetComposite(kStyAgent, nullptr);
        CharCliShutdown();
        AcctCliSetFeature(GM_HAIR_FEATURE_MAKEOVER, 0, 0);
        AcctCliSetFeature(GM_HAIR_FEATURE_SEX_CHANGE, 0, 0);
        ConstTableReset();
        CharMsgSetSender(nullptr);
        TextReleaseTempBuffers();
        ControlTextTest::TearDown();
    }
    static void SetAppearance(uint32_t word) {
        CharCliComposite c{};
        c.appearance = word;
        CharCliAgentSetComposite(kStyAgent, &c);
    }
    FrameId Open() { return Make(GmHairStyle, 0, 600, 500); }
    static void Press(FrameId w, uint32_t child) { FrNotifyParent(FrGetChild(w, child), 6, 0, 0); }
    static void Check(FrameId w, uint32_t child, bool on) {
        FrSendMsg(FrGetChild(w, child), CTLBTN_SETCHECK, on, 0);
        Press(w, child);
    }
    static void Pick(FrameId w, uint32_t picker, uint32_t index) {
        FrNotifyParent(FrGetChild(w, picker), GM_HAIR_PICKER_NOTIFY_CHOSEN, index, 0);
    }
    static bool ApplyEnabled(FrameId w) {
        return FrIsEnabled(FrGetChild(w, GM_HAIR_CHILD_APPLY)) != 0;
    }
    static bool CostShown(FrameId w) { return FrIsShown(FrGetChild(w, GM_HAIR_CHILD_COST)) != 0; }
    static std::u16string Cost(FrameId w) { return pStyText(FrGetChild(w, GM_HAIR_CHILD_COST)); }
    static std::u16string DialogText(FrameId w) {
        const FrameId d = FrGetChild(w, GM_HAIR_CHILD_DIALOG);
        if (!d) return u"<none>";
        Array<char16_t> text;
        FrSendMsg(CtlQuery7FFFFFFC(FrGetChild(d, DLGMSG_CHILD_TEXT)), CTLTEXTML_GETENCODED, 0,
                  reinterpret_cast<FrWord>(&text));
        std::u16string out = text.Count() ? text.Data() : u"";
        text.Free();
        return out;
    }
    static std::u16string Text(uint32_t id) { return TextEncodeId(id); }
};

TEST_F(GmStylistWindowTest, AnOrdinaryChangeAsksAndSendsTheNewAppearance) {
    const FrameId w = Open();
    EXPECT_FALSE(ApplyEnabled(w));
    EXPECT_FALSE(CostShown(w));
    EXPECT_EQ(pStyText(FrGetChild(w, GM_HAIR_CHILD_INFO)),
              std::u16string(
                  TextEncodeFmt(87540, TEXT_PARAM_NUM1, 2, TEXT_PARAM_NUM2, 1, TEXT_PARAM_END)));
    Pick(w, GM_HAIR_CHILD_FACE_PICKER, 2);
    Pick(w, GM_HAIR_CHILD_STYLE_PICKER, 9);
    EXPECT_TRUE(ApplyEnabled(w));
    EXPECT_TRUE(CostShown(w));
    EXPECT_EQ(Cost(w), Text(87541));
    Press(w, GM_HAIR_CHILD_APPLY);
    EXPECT_EQ(DialogText(w), Text(87543));
    EXPECT_TRUE(pStySent().empty());  // nothing before the answer
    FrNotifyParent(FrGetChild(w, GM_HAIR_CHILD_DIALOG), DLGMSG_NOTIFY_BTN6, 0, 0);
    ASSERT_EQ(pStySent().size(), 1u);
    const std::vector<uintptr_t> expected = {91, pStyWord(2, 2, 9, 3, 0, 0, 3)};
    EXPECT_EQ(pStySent()[0], expected);
    EXPECT_FALSE(FrIsValid(w));
}

TEST_F(GmStylistWindowTest, TheGenderBoxAloneIsAChangeOfTheLargerKind) {
    const FrameId w = Open();
    Check(w, GM_HAIR_CHILD_GENDER, true);
    EXPECT_TRUE(ApplyEnabled(w));
    EXPECT_TRUE(CostShown(w));
    EXPECT_EQ(Cost(w), Text(87542));
    Check(w, GM_HAIR_CHILD_GENDER, false);
    EXPECT_FALSE(ApplyEnabled(w));
    EXPECT_FALSE(CostShown(w));
    // Sex 1 has four faces: face 3 is allowed only with the box checked.
    Check(w, GM_HAIR_CHILD_GENDER, true);
    Pick(w, GM_HAIR_CHILD_FACE_PICKER, 3);
    Press(w, GM_HAIR_CHILD_APPLY);
    EXPECT_EQ(DialogText(w), Text(87544));
    FrNotifyParent(FrGetChild(w, GM_HAIR_CHILD_DIALOG), DLGMSG_NOTIFY_BTN6, 0, 0);
    ASSERT_EQ(pStySent().size(), 1u);
    const std::vector<uintptr_t> expected = {91, pStyWord(3, 2, 5, 3, 0, 1, 3)};
    EXPECT_EQ(pStySent()[0], expected);
}

TEST_F(GmStylistWindowTest, CreditsDecideTheCostTextAndTheQuestion) {
    // Feature 101 used up, 102 left: an ordinary change costs the larger kind.
    AcctCliSetFeature(GM_HAIR_FEATURE_MAKEOVER, 1, 1);
    FrameId w = Open();
    Pick(w, GM_HAIR_CHILD_SKIN_PICKER, 0);
    EXPECT_EQ(Cost(w), Text(87542));
    Press(w, GM_HAIR_CHILD_APPLY);
    EXPECT_EQ(DialogText(w), Text(87544));
    Press(w, GM_HAIR_CHILD_CANCEL);
    EXPECT_FALSE(FrIsValid(w));
    // Both used up: the other info text, and Apply only says so.
    AcctCliSetFeature(GM_HAIR_FEATURE_SEX_CHANGE, 1, 1);
    w = Open();
    EXPECT_EQ(pStyText(FrGetChild(w, GM_HAIR_CHILD_INFO)),
              std::u16string(
                  TextEncodeFmt(87739, TEXT_PARAM_NUM1, 0, TEXT_PARAM_NUM2, 0, TEXT_PARAM_END)));
    Pick(w, GM_HAIR_CHILD_COLOR_PICKER, 7);
    Press(w, GM_HAIR_CHILD_APPLY);
    EXPECT_EQ(DialogText(w), Text(87741));
    FrNotifyParent(FrGetChild(w, GM_HAIR_CHILD_DIALOG), DLGMSG_NOTIFY_BTN5, 0, 0);
    EXPECT_TRUE(pStySent().empty());
}

TEST_F(GmStylistWindowTest, TheSizeSliderWritesTheScaleField) {
    // Slider value s is stored as (s - 8) & 15.
    const struct { uint32_t slider, field; } cases[] = {{0, 8}, {15, 7}, {9, 1}};
    for (const auto& c : cases) {
        pStySent().clear();
        const FrameId w = Open();
        FrNotifyParent(FrGetChild(w, GM_HAIR_CHILD_SIZE), 8, c.slider, 0);
        ASSERT_TRUE(ApplyEnabled(w)) << c.slider;
        Press(w, GM_HAIR_CHILD_APPLY);
        FrNotifyParent(FrGetChild(w, GM_HAIR_CHILD_DIALOG), DLGMSG_NOTIFY_BTN6, 0, 0);
        ASSERT_EQ(pStySent().size(), 1u) << c.slider;
        EXPECT_EQ(pStySent()[0][1], pStyWord(1, 2, 5, 3, c.field, 0, 3)) << c.slider;
    }
    // Back to 8 (field 0) is no change.
    const FrameId w = Open();
    FrNotifyParent(FrGetChild(w, GM_HAIR_CHILD_SIZE), 7, 4, 0);
    EXPECT_TRUE(ApplyEnabled(w));
    FrNotifyParent(FrGetChild(w, GM_HAIR_CHILD_SIZE), 7, 8, 0);
    EXPECT_FALSE(ApplyEnabled(w));
}

TEST_F(GmStylistWindowTest, PickersHoldOnePortraitPerChoice) {
    const FrameId w = Open();
    const auto portraits = [&](uint32_t picker) {
        const FrameId icons = FrGetChild(FrGetChild(w, picker), 0);
        uint32_t n = 0;
        while (FrGetChild(icons, n)) ++n;
        return n;
    };
    EXPECT_EQ(portraits(GM_HAIR_CHILD_FACE_PICKER), 3u);
    EXPECT_EQ(portraits(GM_HAIR_CHILD_STYLE_PICKER), 10u);
    EXPECT_EQ(portraits(GM_HAIR_CHILD_COLOR_PICKER), 8u);
    EXPECT_EQ(portraits(GM_HAIR_CHILD_SKIN_PICKER), 4u);
    Check(w, GM_HAIR_CHILD_GENDER, true);  // sex 1: four faces, six styles
    EXPECT_EQ(portraits(GM_HAIR_CHILD_FACE_PICKER), 4u);
    EXPECT_EQ(portraits(GM_HAIR_CHILD_STYLE_PICKER), 6u);
    // A left press on a portrait chooses it.
    const FrameId icons = FrGetChild(FrGetChild(w, GM_HAIR_CHILD_STYLE_PICKER), 0);
    Check(w, GM_HAIR_CHILD_GENDER, false);
    FrNotifyParent(FrGetChild(icons, 0), GM_HAIR_PICKER_NOTIFY_CHOSEN, 0, 0);
    Press(w, GM_HAIR_CHILD_APPLY);
    FrNotifyParent(FrGetChild(w, GM_HAIR_CHILD_DIALOG), DLGMSG_NOTIFY_BTN6, 0, 0);
    ASSERT_EQ(pStySent().size(), 1u);
    EXPECT_EQ(pStySent()[0][1], pStyWord(1, 2, 0, 3, 0, 0, 3));
}

TEST_F(GmStylistWindowTest, PortraitsAndPreviewBlendInOverOneSecond) {
    const FrameId w = Open();
    const FrameId portrait = FrGetChild(FrGetChild(FrGetChild(w, GM_HAIR_CHILD_FACE_PICKER), 0), 1);
    const FrameId doll = FrGetChild(FrGetChild(w, GM_HAIR_CHILD_PREVIEW), 0);
    ASSERT_NE(portrait, 0u);
    ASSERT_NE(doll, 0u);
    pStyBlends().clear();
    const uint32_t tops[2] = {FrPushHandler(portrait, pStyBlendRecorder, 0),
                              FrPushHandler(doll, pStyBlendRecorder, 0)};
    // Steps of 0.015 s: 0.015 k after k steps, clamped to 1 at step 67 (1.005 s), then none.
    for (int k = 0; k < 100; ++k) FrTimerTick(0.015f);
    FrPopHandler(portrait, tops[0]);
    FrPopHandler(doll, tops[1]);
    for (const FrameId f : {portrait, doll}) {
        std::vector<float> values;
        for (const auto& [frame, v] : pStyBlends())
            if (frame == f) values.push_back(v);
        ASSERT_EQ(values.size(), 67u) << f;
        EXPECT_NEAR(values[0], 0.015f, 1e-4f);
        EXPECT_NEAR(values[33], 0.51f, 1e-3f);
        EXPECT_FLOAT_EQ(values.back(), 1.0f);
    }
}

TEST_F(GmStylistWindowTest, RandomDrawsOverAllSetsAndWrapsIntoTheLimits) {
    // These seeds draw skins 4, 4, 5, 2, 3 and 1: both wraps and plain values.
    for (uint32_t seed : {1u, 7u, 42u, 1234u, 99999u, 31337u}) {
        // The draws the window makes: face, hair colour, style, skin colour in that order.
        RandomSeed(seed);
        uint32_t r[4];
        for (uint32_t& v : r) v = RandomInt();
        const uint32_t face = r[0] % 3;  // 2 + 1 + 0 faces, all allowed
        // 9 skins drawn, 4 allowed (0-3): 4 wraps to 0, 5-8 become 3.
        const uint32_t drawn = r[3] % 9, skin = drawn == 4 ? 0 : drawn > 4 ? 3 : drawn;
        // No hair colours or styles in the sets: those keep their values.
        pStySent().clear();
        RandomSeed(seed);
        const FrameId w = Open();
        Press(w, GM_HAIR_CHILD_RANDOM);
        Press(w, GM_HAIR_CHILD_APPLY);
        FrNotifyParent(FrGetChild(w, GM_HAIR_CHILD_DIALOG), DLGMSG_NOTIFY_BTN6, 0, 0);
        ASSERT_EQ(pStySent().size(), 1u) << seed;
        EXPECT_EQ(pStySent()[0][1], pStyWord(face, 2, 5, 3, 0, 0, skin)) << seed;
    }
}

TEST(GmHairStyleThumbnailTest, HairColourPortraitsUseTheSubstituteStyle) {
    const struct {
        uint32_t profession, sex, style, shown;
    } cases[] = {{3, 0, 5, 3}, {3, 1, 5, 5},  {4, 0, 19, 15}, {1, 1, 20, 10},
                 {9, 0, 3, 2}, {10, 0, 1, 0}, {2, 1, 22, 2},  {2, 0, 22, 22}};
    for (const auto& c : cases)
        EXPECT_EQ(GmHairStyleThumbnailStyle(c.profession, c.sex, c.style), c.shown)
            << c.profession << " " << c.sex << " " << c.style;
}

}  // namespace

namespace {

using GmHairStylePickerTest = ControlTextTest;

// The picker's portraits: 84 units square, the first 4 from the left, 88 apart.
TEST_F(GmHairStylePickerTest, RebuildScrollsTheChosenPortraitIntoTheStrip) {
    const FrameId picker = Make(GmHairStyleOptions, 0, 372, 88);
    FrSendMsg(picker, GM_HAIR_PICKER_HIGHEST, 9, 0);
    FrRectUpdateAll();
    const FrameId strip = FrGetChild(picker, 0);
    const auto left = [&](uint32_t i) {
        FrPoint p{};
        FrGetGeometry(FrGetChild(strip, i), &p, nullptr, nullptr, nullptr);
        return p.x;
    };
    EXPECT_FLOAT_EQ(left(0), 4);
    EXPECT_FLOAT_EQ(left(8), 708);
    // Portrait 8 (708 to 792, its gap to 796) comes in at the right edge:
    // the row moves 796 - 372 = 424 to the left.
    FrSendMsg(picker, GM_HAIR_PICKER_SELECT, 8, 0);
    FrSendMsg(picker, GM_HAIR_PICKER_REBUILD, 0, 0);
    FrRectUpdateAll();
    EXPECT_FLOAT_EQ(left(8), 284);
    EXPECT_FLOAT_EQ(left(0), -420);
    // Portrait 1 (92, its gap from 88) comes in at the left edge.
    FrSendMsg(picker, GM_HAIR_PICKER_SELECT, 1, 0);
    FrSendMsg(picker, GM_HAIR_PICKER_REBUILD, 0, 0);
    FrRectUpdateAll();
    EXPECT_FLOAT_EQ(left(1), 4);
    // One already in the strip moves nothing.
    FrSendMsg(picker, GM_HAIR_PICKER_SELECT, 3, 0);
    FrSendMsg(picker, GM_HAIR_PICKER_REBUILD, 0, 0);
    FrRectUpdateAll();
    EXPECT_FLOAT_EQ(left(1), 4);
}

TEST_F(GmHairStylePickerTest, RebuildBeforeTheFirstLayoutScrollsOnceItIsLaidOut) {
    const FrameId picker = Make(GmHairStyleOptions, 0, 372, 88);
    FrSendMsg(picker, GM_HAIR_PICKER_HIGHEST, 9, 0);
    FrSendMsg(picker, GM_HAIR_PICKER_SELECT, 9, 0);
    FrSendMsg(picker, GM_HAIR_PICKER_REBUILD, 0, 0);
    FrRectUpdateAll();
    FrPoint p{};
    FrGetGeometry(FrGetChild(FrGetChild(picker, 0), 9), &p, nullptr, nullptr, nullptr);
    // 4 + 9 x 88 = 796; its gap ends at 884: moved 884 - 372 = 512.
    EXPECT_FLOAT_EQ(p.x, 284);
}

}  // namespace
