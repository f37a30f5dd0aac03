// The hint panel: its reading time, the kind it announces, the skill-slot
// picture, the side of its picture and the view's hint event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Ui/UiFrameQueue.h"
#include "Products/Zv/Win/GmHint.h"
#include "client/game/CharCli.h"

namespace {

// Drives the hint panel through the frame tree, text decoding and timers, and records what it
// reports upwards. A test sets the strings, creates a panel under a parent that stores child
// notifications and start events in one shared state, decodes the text, then advances time and
// checks opacity, validity and the recorded codes. SetUp replaces that state, so nothing carries
// over between fixture tests. The last test enters through the view's event instead, with a frame
// queue as the parent.
struct HintTestState {
    std::vector<uint32_t> codes;    // what the panel told its parent
    std::vector<uint32_t> started;  // kinds of the start event
};
HintTestState& HintState() {
    static HintTestState s;
    return s;
}

// The two recorded messages use w differently: a child notification passes a pointer to a
// FrameNotify, the start event passes the kind itself.
uint32_t HintParentProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        HintState().codes.push_back(reinterpret_cast<const FrameNotify*>(w)->code);
        return 0;
    }
    if (msg->msgId == GM_HINT_EVENT_STARTED) {
        HintState().started.push_back(uint32_t(w));
        return 0;
    }
    return FrDefProc(msg, w, l);
}

TEST(GmHintSideTest, PictureFacesTheMiddleOfTheScreen) {
    // On a screen 800 wide the middle is 400. A position of 399 is still the left half and gives
    // 1; 400 itself already counts as the right half and gives 0.
    EXPECT_EQ(GmHintPictureSide(399, 800), 1u);
    EXPECT_EQ(GmHintPictureSide(400, 800), 0u);
    EXPECT_EQ(GmHintPictureSide(700, 800), 0u);
}

class GmHintTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        HintState() = HintTestState{};
        m_stack = FrCreate(m_parent, 0, 94, HintParentProc, 0, nullptr);
        FrSetPosition(m_stack, {0, 0}, {500, 200});
        FrSubscribe(m_stack, GM_HINT_EVENT_STARTED);
    }
    void TearDown() override { ControlTextTest::TearDown(); }
    FrameId Panel(EncodedText text, uint32_t ms, uint32_t kind) {
        // The panel is given the address of this record, so it lives in the fixture and not on the
        // stack of this call. A second call overwrites it even if the first panel still exists.
        m_record = GmHintRecord{0x10000000, text, 0, ms, kind};
        const FrameId p =
            FrCreate(m_stack, 0, 5, GmHintProc, reinterpret_cast<FrWord>(&m_record), nullptr);
        FrSetPosition(p, {0, 0}, {400, 100});
        return p;
    }
    static void Run(float seconds) {
        // Adding 0.5 rounds to the nearest step, so a product just under a whole number loses no
        // tick: 4.8 s gives int(48.5) = 48 steps.
        for (int i = 0; i < int(seconds * 10 + 0.5f); ++i) {
            FrTimerTick(0.1f);
            FrContentPass(0.1f);
        }
    }
    static size_t Count(uint32_t code) {
        size_t n = 0;
        for (uint32_t c : HintState().codes) n += c == code;
        return n;
    }
    FrameId m_stack = 0;
    GmHintRecord m_record{};
};

TEST_F(GmHintTest, FortyCharactersStayFourSecondsPlusOneAndAnnounceTheKind) {
    // 1.0 + 40 x 0.075 = 4.0 s of reading, then 1.0 s more before the fade-out.
    Strings({std::u16string(40, u'h')});
    // The 0 ms in the record leaves the stay to be worked out from the text length; the other
    // tests pass a time of their own.
    const FrameId panel = Panel(TextEncodeId(0), 0, 18);
    Decode();
    ASSERT_EQ(HintState().started, std::vector<uint32_t>{18});
    Run(4.8f);
    EXPECT_FLOAT_EQ(FrGetAlpha(panel), 1);
    EXPECT_EQ(Count(UI_QUEUE_NOTIFY_RELEASE), 0u);
    // The total is now 5.2 s, past the 5.0 s limit, so the release is reported once. The next 1.2
    // s cover the fade, after which the frame is gone.
    Run(0.4f);
    EXPECT_EQ(Count(UI_QUEUE_NOTIFY_RELEASE), 1u);
    Run(1.2f);
    EXPECT_FALSE(FrIsValid(panel));
}

TEST_F(GmHintTest, DismissHidesWithoutReport) {
    Strings({u"Press the key"});
    // With 15000 ms the panel's own time is far off: only 2.7 s run in this test, so its
    // disappearance comes from the dismissal.
    const FrameId panel = Panel(TextEncodeId(0), 15000, 18);
    Decode();
    Run(1.5f);
    // Starts at 1 so that the 0 checked below must have been written by the panel.
    uint32_t keep = 1;
    FrSendMsg(panel, UI_QUEUED_DISMISS_QUERY, reinterpret_cast<FrWord>(&keep), 0);
    EXPECT_EQ(keep, 0u);
    Run(1.2f);
    EXPECT_FALSE(FrIsValid(panel));
    EXPECT_EQ(Count(UI_QUEUE_NOTIFY_RELEASE), 0u);
}

TEST_F(GmHintTest, SkillSlotKindsShowTheSlotsSkillOrOnlyTheText) {
    Strings({u"Use this skill"});
    constexpr uint32_t kAgent = 12;
    // The slot is looked up in the skill bar of the controlled agent, so both must exist before a
    // panel is created.
    CharCliSetControlled(kAgent, 1);
    CharCliSkillbarCreate(kAgent);
    // Kind 8 reads slot 2: empty, so the hint has its text alone.
    const FrameId bare = Panel(TextEncodeId(0), 5000, 8);
    // Child 2 is the picture and child 0 the text.
    EXPECT_EQ(FrGetChild(bare, 2), 0u);
    EXPECT_NE(FrGetChild(bare, 0), 0u);
    CharCliSkillSlot slot{};
    slot.skillId = 331;
    CharCliSkillbarFill(kAgent, 2, &slot);
    const FrameId shown = Panel(TextEncodeId(0), 5000, 8);
    const FrameId image = FrGetChild(shown, 2);
    ASSERT_TRUE(FrHasHandler(image, GmCtlSkImageProc));
    EXPECT_EQ(FrSendMsg(image, GM_SK_IMAGE_GET_SKILL, 0, 0), 331u);
    // Laid out on the left half, the 64-unit picture sits at the left edge; on
    // the right half it moves to the right edge of the client area (its width
    // less 64).
    Decode();
    FrRectUpdateAll();
    FrPoint pos{};
    FrGetGeometry(FrGetChild(shown, 2), &pos, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(pos.x, 0);
    FrSetPosition(m_stack, {380, 0}, {500, 200});
    FrRectUpdateAll();
    FrRectUpdateAll();
    FrGetGeometry(FrGetChild(shown, 2), &pos, nullptr, nullptr, nullptr);
    const FrameRect margins = FrGetMargins(shown);
    EXPECT_FLOAT_EQ(pos.x, 400 - margins.left - margins.right - 64);
    CharCliSetControlled(0, 0);
}

TEST_F(GmHintTest, ViewEventQueuesAHintOnceInTheHintPane) {
    Strings({u"Press the key"});
    const FrameId view = FrCreate(m_parent, 0, 3, FrDefProc, 0, nullptr);
    static const uint32_t priority = 2;
    const FrameId pane =
        FrCreate(view, 0, 94, UiFrameQueue, reinterpret_cast<FrWord>(&priority), u"Hint");
    GmViewSetPopupProc(GM_POPUP_HINT, GmHintProc);
    // The same five fields as GmHintRecord, in the same order, written as plain words.
    const FrWord record[5] = {0x10000000, reinterpret_cast<FrWord>(TextEncodeId(0)), 0, 15000, 18};
    EXPECT_TRUE(GmViewShellEvent(view, 0x100000de, reinterpret_cast<FrWord>(record), 0));
    EXPECT_TRUE(GmViewShellEvent(view, 0x100000de, reinterpret_cast<FrWord>(record), 0));
    ASSERT_NE(FrGetChild(pane, 0x10000000), 0u);
    // Counts the children by walking them, because a lookup by id finds one frame and would not
    // reveal a duplicate.
    uint32_t hints = 0;
    for (FrameId c = FrGetRelative(pane, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(pane, FR_REL_NEXT_CREATED, c))
        ++hints;
    EXPECT_EQ(hints, 1u) << "the same hint queued twice";
    Decode();
    GmViewSetPopupProc(GM_POPUP_HINT, nullptr);
    FrDestroy(view);
}

}  // namespace
