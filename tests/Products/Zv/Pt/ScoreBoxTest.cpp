// Score boxes: the cells of the group by box id and screen half, and boxes
// added, changed and removed by the mission client's score-box messages.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Map/CompassQuestEffect.h"
#include "Products/Zv/Pt/ScoreBox.h"
#include "client/game/ConstText.h"
#include "client/game/MsCli.h"

namespace {

// Clock texts as two string parameters, the form of the clock text under an hour.
ConstEncodedText pScoreEncode(uint32_t id, const ConstTextParam* p, uint32_t n) {
    if (n != 2) return TextEncodeId(id);
    return TextEncodeFmt(id, p[0].tag, p[0].string, p[1].tag, p[1].string, TEXT_PARAM_END);
}
// The box's attention pulse, when it has one: the compass's quest burst.
bool pScorePulsed(FrameId box) {
    const FrameId pulse = FrGetChild(box, SCORE_BOX_PULSE);
    return pulse && FrHasHandler(pulse, CompassQuestEffectProc);
}

// A 0x1a6 message: code, id, flags, clock limit, label (64 characters),
// label colour, value (64 characters), value colour, icon kind, icon colour.
std::vector<uint32_t> pScoreMessage(uint32_t id, uint32_t flags, const std::u16string& label,
                                    const std::u16string& value, uint32_t limit = 0) {
    std::vector<uint8_t> b(MS_MSG_SCORE_BOX_SIZE, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    auto text = [&](size_t at, const std::u16string& s) {
        for (size_t i = 0; i < s.size() && i < MS_SCORE_TEXT_CHARS; ++i) {
            b[at + 2 * i] = uint8_t(s[i]);
            b[at + 2 * i + 1] = uint8_t(s[i] >> 8);
        }
    };
    put(0, 0x1a6);
    put(4, id);
    put(8, flags);
    put(12, limit);
    text(16, label);
    put(144, 0xFF00FF00u);
    text(148, value);
    put(276, 0xFFFFFFFFu);
    put(280, 18);
    put(284, 2);
    std::vector<uint32_t> words(b.size() / 4);
    std::memcpy(words.data(), b.data(), b.size());
    return words;
}

class ScoreBoxTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        TimeSetContextTime(5000, 0x01D0000000000000ull);
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        static const ConstTextServices kText = {pScoreEncode, nullptr};
        ConstTextSetServices(&kText);
    }
    void TearDown() override {
        ConstTextSetServices(nullptr);
        MsCliShutdown();
        GameSetBroadcast(nullptr);
        ControlTest::TearDown();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    static void Send(const std::vector<uint32_t>& m) { MsCliOnScoreBox(m.data(), nullptr); }
    static std::u16string Shown(FrameId text) {
        Array<char16_t> a;
        CtlTextGet(text, &a);
        return a.Count() ? std::u16string(a.Data()) : u"";
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(ScoreBoxTest, CellsFollowBoxIdAndScreenHalf) {
    struct Case {
        uint32_t box, flags;
        float w, h, x, y;
    };
    // Wide 466 x 208: centre 233; three cells of 150 with gaps of 8 start at
    // 233 - 233 = 0 (box 1), 158 (box 0), 316 (box 2); the pair at 233 - 154 = 79
    // and 237; box 3 at 233 - 75 = 158, one line of 108 off the edge line.
    // Tall 308 x 316: centre 158 on y with cells of 100: 0, 108, 216; box 3 is
    // 158 across from the edge line (308 - 150 = 158 at the right, 0 at the left).
    const uint32_t lower = SCORE_GROUP_LOWER, right = SCORE_GROUP_RIGHT, tall = SCORE_GROUP_TALL;
    const Case cases[] = {
        {1, lower, 466, 208, 0, 0},
        {0, lower, 466, 208, 158, 0},
        {2, lower, 466, 208, 316, 0},
        {4, lower, 466, 208, 79, 0},
        {5, lower, 466, 208, 237, 0},
        {3, lower, 466, 208, 158, 108},
        {1, 0, 466, 208, 0, 108},
        {3, 0, 466, 208, 158, 0},
        {1, tall | right, 308, 316, 158, 0},
        {0, tall | right, 308, 316, 158, 108},
        {2, tall | right, 308, 316, 158, 216},
        {3, tall | right, 308, 316, 0, 108},
        {1, tall, 308, 316, 0, 0},
        {3, tall, 308, 316, 158, 108},
    };
    for (const Case& c : cases) {
        FrPoint p{-1, -1};
        ASSERT_EQ(ScoreBoxGroupCell(c.box, c.w, c.h, c.flags, &p), 1u) << c.box;
        EXPECT_FLOAT_EQ(p.x, c.x) << "box " << c.box << " flags " << c.flags;
        EXPECT_FLOAT_EQ(p.y, c.y) << "box " << c.box << " flags " << c.flags;
    }
    FrPoint p{};
    EXPECT_EQ(ScoreBoxGroupCell(6, 466, 208, lower, &p), 0u);
    EXPECT_FLOAT_EQ(ScoreBoxGroupMeasure(800, 600).width, 466);
    EXPECT_FLOAT_EQ(ScoreBoxGroupMeasure(200, 600).height, 316);
    // Flags: the parent's centre against half the root, and the parent's shape.
    EXPECT_EQ(ScoreBoxGroupFlags({600, 100}, {800, 600}, {300, 200}), right | lower);
    EXPECT_EQ(ScoreBoxGroupFlags({100, 500}, {800, 600}, {200, 300}), tall);
}

TEST_F(ScoreBoxTest, BoxesAreAddedChangedAndRemovedByTheMissionClient) {
    const FrameId group = Make(ScoreBoxGroup, 0x300, 466, 208);
    const std::u16string label = TextEncodeId(1500), ten = TextEncodeId(1510),
                         eleven = TextEncodeId(1511);
    Send(pScoreMessage(0, 0, label, ten));
    Paint();
    const FrameId box = FrGetChild(group, 0);
    ASSERT_NE(box, 0u);
    ASSERT_NE(FrGetChild(box, SCORE_BOX_VALUE), 0u);
    EXPECT_EQ(Shown(FrGetChild(box, SCORE_BOX_VALUE)), ten);
    EXPECT_EQ(Shown(FrGetChild(box, SCORE_BOX_LABEL)), label);
    EXPECT_EQ(FrGetChild(box, SCORE_BOX_CLOCK), 0u);
    EXPECT_FALSE(pScorePulsed(box)) << "a new box never flashes";
    // The same value again: no flash; a new value flashes.
    Send(pScoreMessage(0, 0, label, ten));
    EXPECT_FALSE(pScorePulsed(box));
    Send(pScoreMessage(0, 0, label, eleven));
    EXPECT_TRUE(pScorePulsed(box));
    EXPECT_EQ(FrGetChild(group, 0), box) << "updated in place";
    EXPECT_EQ(Shown(FrGetChild(box, SCORE_BOX_VALUE)), eleven);
    // An empty label removes it; a clock box gets its clock text.
    Send(pScoreMessage(0, 2, u"", u""));
    EXPECT_EQ(FrGetChild(box, SCORE_BOX_LABEL), 0u);
    EXPECT_EQ(FrGetChild(box, SCORE_BOX_VALUE), 0u);
    ASSERT_NE(FrGetChild(box, SCORE_BOX_CLOCK), 0u);
    // Text 31896 with two-digit minutes and seconds (tags 8 and 9).
    EXPECT_EQ(Shown(FrGetChild(box, SCORE_BOX_CLOCK)),
              std::u16string(TextEncodeFmt(31896, 8, u"00", 9, u"00", TEXT_PARAM_END)));
    // A second box, then removals; a box that is not there changes nothing.
    Send(pScoreMessage(3, 0, label, ten));
    ASSERT_NE(FrGetChild(group, 3), 0u);
    MsCliScoreBoxRemove(0);
    EXPECT_EQ(FrGetChild(group, 0), 0u);
    EXPECT_NE(FrGetChild(group, 3), 0u);
    MsCliScoreBoxRemove(5);
    EXPECT_NE(FrGetChild(group, 3), 0u);
    Paint();
    FrDestroy(group);
}

// A clock of limit 60000 ms counts down by whole seconds and stays at 0.
TEST_F(ScoreBoxTest, CountdownClockShowsWholeSecondsDownToZero) {
    const FrameId group = Make(ScoreBoxGroup, 0x300, 466, 208);
    Send(pScoreMessage(1, 2, u"", u"", 60000));
    const FrameId clock = FrGetChild(FrGetChild(group, 1), SCORE_BOX_CLOCK);
    ASSERT_NE(clock, 0u);
    auto clockText = [](const char16_t* m, const char16_t* s) {
        return std::u16string(TextEncodeFmt(31896, 8, m, 9, s, TEXT_PARAM_END));
    };
    EXPECT_EQ(Shown(clock), clockText(u"01", u"00"));
    TimeAdvance(1400);
    FrTimerTick(0.5f);
    EXPECT_EQ(Shown(clock), clockText(u"00", u"58"));
    TimeAdvance(70000);
    FrTimerTick(0.5f);
    EXPECT_EQ(Shown(clock), clockText(u"00", u"00"));
    FrDestroy(group);
}

// A box that arrived before the mission status window is shown when the group is made.
TEST_F(ScoreBoxTest, BoxesHeldBeforeTheGroupAreShown) {
    Send(pScoreMessage(4, 0, u"", TextEncodeId(1510)));
    const FrameId group = Make(ScoreBoxGroup, 0x300, 466, 208);
    ASSERT_NE(FrGetChild(group, 4), 0u);
    EXPECT_EQ(Shown(FrGetChild(FrGetChild(group, 4), SCORE_BOX_VALUE)),
              std::u16string(TextEncodeId(1510)));
    EXPECT_EQ(FrGetChild(group, 0), 0u);
    FrDestroy(group);
}

TEST_F(ScoreBoxTest, GroupPlacesBoxesInTheirCells) {
    const FrameId group = Make(ScoreBoxGroup, 0x300, 466, 208);
    for (uint32_t id : {0u, 1u, 3u}) Send(pScoreMessage(id, 0, u"", TextEncodeId(1510)));
    Paint();
    // Each box is 150 wide and sits against the top of its cell.
    for (uint32_t id : {0u, 1u, 3u}) {
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(FrGetChild(group, id), &at, &size, nullptr, nullptr);
        FrPoint cell{};
        const uint32_t flags = ScoreBoxGroupFlags(FrMapPoint(group, FrPoint{400 - 10, 300 - 10}, 0),
                                                  FrRectGetScreen(), {800, 600});
        ScoreBoxGroupCell(id, 466, 208, flags, &cell);
        EXPECT_FLOAT_EQ(size.width, SCORE_CELL_WIDTH) << id;
        EXPECT_FLOAT_EQ(at.x, cell.x) << id;
        EXPECT_FLOAT_EQ(at.y + size.height, cell.y + SCORE_CELL_HEIGHT) << id;
    }
    FrDestroy(group);
}

// Score-box messages of random bytes (texts without their terminator, any
// flags, ids and icon kinds) reach the group without harm.
TEST_F(ScoreBoxTest, RandomRecordsAreShownSafely) {
    const FrameId group = Make(ScoreBoxGroup, 0x300, 466, 208);
    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint32_t> m(MS_MSG_SCORE_BOX_SIZE / 4);
        for (uint32_t& w : m) w = rng();
        m[0] = 0x1a6;
        if (i % 2) m[1] %= 8;
        if (i % 3 == 0) m[2] &= 7;
        // Some records carry a well-formed value text; the rest random words.
        if (i % 4 == 0) {
            const std::u16string v = TextEncodeId(1000 + i);
            std::memcpy(reinterpret_cast<uint8_t*>(m.data()) + 148, v.c_str(), 2 * (v.size() + 1));
        }
        Send(m);
        if (i % 7 == 0) MsCliScoreBoxRemove(rng() % 8);
        if (i % 10 == 0) Paint();
    }
    uint32_t boxes = 0;
    for (uint32_t id = 0; id < 16; ++id) boxes += FrGetChild(group, id) != 0;
    EXPECT_LE(boxes, MS_SCORE_BOXES);
    EXPECT_GT(boxes, 0u);
    FrDestroy(group);
}

}  // namespace
