// The world map's location icons: the layers that tell a place's kind and
// the player's progress there, the effective type of locked places, and the
// tag frame's clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "GmMapTestTable.h"
#include "Products/Zv/Map/GmMapLocation.h"
#include "Engine/Controls/CtlText.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliQuest.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

using Layers = std::vector<GmMapIconLayer>;

constexpr GmMapIconLayer Img(uint32_t list, uint32_t cell = 0) { return {3, list, cell, 0}; }
constexpr GmMapIconLayer Pulse(uint32_t list, uint32_t cell = 0) { return {3, list, cell, 1}; }

// Sets a bit set to `words` words, with the bits of `maps` set.
void pLocTestSet(uint32_t set, uint32_t words, std::initializer_list<uint32_t> maps) {
    std::vector<uint32_t> w(words, 0);
    for (uint32_t m : maps)
        if (m / 32 < words) w[m / 32] |= 1u << (m % 32);
    CharCliMapSetBits(set, words, w.data());
}

class GmMapLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto row = [&](uint32_t id, uint32_t world, uint32_t type, uint32_t flags) {
            uint32_t* r = t.Map(id);
            r[1] = world, r[3] = type, r[4] = flags;
            return r;
        };
        row(12, 0, 5, 0);
        row(100, 0, 5, 0);
        row(23, 0, 13, 0);
        row(31, 0, 3, 0);
        row(374, 0, 5, 0x8000000);
        row(60, 2, 5, 0)[11] = 1;  // held by side 1
        row(200, 4, 5, 0x100)[14] = 300;
        row(201, 5, 5, 0x100)[14] = 1440;
        row(202, 4, 5, 0)[14] = 301;
        row(203, 0, 5, 0x100)[14] = 302;
        row(38, 0, 7, 0);
        ASSERT_TRUE(t.Load());
        for (uint32_t s = 0; s < CHAR_BITS_SETS; ++s) CharCliMapSetBits(s, 0, nullptr);
        PyCliSetFlags(0);
    }
    void TearDown() override {
        PyCliShutdown();
        CharCliMapShutdown();
        ConstTableReset();
    }
    static Layers Build(uint32_t map, uint32_t highlight = 0, uint32_t hovered = 0) {
        Layers out;
        GmMapLocationBuildLayers(map, highlight, hovered, &out);
        return out;
    }
    gm_map_test::MapTable t;
};

// An outpost of world 0: the hover image 7, under it 9 for bit 1 of the
// progress (set 1) and 10 for bit 0 (set 2); the pulse of list 8 while set
// 1's bit is clear. The alternate mode reads sets 3 and 4 and uses 53, 52,
// the hover 50 (55 once both bits are set) and the pulse 51.
TEST_F(GmMapLocationTest, OutpostLayersFollowTheProgressBits) {
    struct Case {
        bool alt;
        uint32_t p1, p2;  // the bit in set 1 (3) and set 2 (4)
        Layers want;
    };
    const Case cases[] = {
        {false, 0, 0, {Img(7), Pulse(8)}},          {false, 1, 0, {Img(9), Img(7)}},
        {false, 0, 1, {Img(10), Img(7), Pulse(8)}}, {false, 1, 1, {Img(10), Img(9), Img(7)}},
        {true, 0, 0, {Img(50), Pulse(51)}},         {true, 1, 0, {Img(52), Img(50)}},
        {true, 1, 1, {Img(53), Img(52), Img(55)}},
    };
    for (const Case& c : cases) {
        PyCliSetFlags(c.alt ? 0x10 : 0);
        const uint32_t s1 = c.alt ? CHAR_BITS_PROGRESS3 : CHAR_BITS_PROGRESS1;
        const uint32_t s2 = c.alt ? CHAR_BITS_PROGRESS4 : CHAR_BITS_PROGRESS2;
        // The other mode's sets hold the opposite bits: they must not count.
        pLocTestSet(c.alt ? CHAR_BITS_PROGRESS1 : CHAR_BITS_PROGRESS3, 1, {c.p1 ? 0u : 12u});
        pLocTestSet(s1, 1, {c.p1 ? 12u : 0u});
        pLocTestSet(s2, 1, {c.p2 ? 12u : 0u});
        EXPECT_EQ(Build(12), c.want) << (&c - cases);
    }
}

// Bit sets of any length: empty, too short for the map, and longer than the
// map table (bits past map 876 set as well) read as clear past their end.
TEST_F(GmMapLocationTest, BitSetsOfAnyLengthAreReadSafely) {
    struct Case {
        uint32_t words;
        Layers want;
    };
    const Case cases[] = {
        {0, {Img(7), Pulse(8)}},
        {3, {Img(7), Pulse(8)}},  // map 100 lies in word 3
        {4, {Img(9), Img(7)}},
        {40, {Img(9), Img(7)}},
    };
    for (const Case& c : cases) {
        pLocTestSet(CHAR_BITS_PROGRESS1, c.words, {100u, 900u, 1270u});
        EXPECT_EQ(Build(100), c.want) << c.words;
    }
}

// Hovering sets the hover layer's cell; a type the rules do not name is the
// placeholder (its hovered word set while hovered); highlighted, a type 13
// place takes cell 5 + id mod 5 of list 1 and a new outpost adds the pulse of
// list 2 in the same cell; special places have their own pairs.
TEST_F(GmMapLocationTest, HoverHighlightPlaceholderAndSpecialPlaces) {
    EXPECT_EQ(Build(12, 0, 1), (Layers{Img(7, 1), Pulse(8)}));
    EXPECT_EQ(Build(31), (Layers{{2, 0, 0, 0}}));
    EXPECT_EQ(Build(31, 0, 1), (Layers{{2, 0, 1, 0}}));
    EXPECT_EQ(Build(23, 1), (Layers{Img(1, 8)}));               // 5 + 23 mod 5
    EXPECT_EQ(Build(12, 1), (Layers{Img(1, 2), Pulse(2, 2)}));  // 0 + 12 mod 5
    EXPECT_EQ(Build(374), (Layers{Img(25), Img(26)}));
    EXPECT_EQ(Build(374, 1, 1), (Layers{Img(27), Img(28, 1)}));
}

// World 2: the hover 16, the side tint and emblem of the holding side, then
// one layer per progress step (18, 19, 20); the pulse 17 only without progress.
TEST_F(GmMapLocationTest, FrontierOutpostsStackSideAndProgress) {
    const GmMapIconLayer side{0, 58, 0, 0}, emblem{1, 58, 0, 0};
    EXPECT_EQ(Build(60), (Layers{Img(16), side, emblem, Pulse(17)}));
    pLocTestSet(CHAR_BITS_PROGRESS1, 2, {60});  // progress 2
    EXPECT_EQ(Build(60), (Layers{Img(16), side, emblem, Img(18), Img(19)}));
    pLocTestSet(CHAR_BITS_PROGRESS2, 2, {60});  // progress 3
    EXPECT_EQ(Build(60), (Layers{Img(16), side, emblem, Img(18), Img(19), Img(20)}));
}

// A place of world 4 or 5 with flag 0x100 counts as type 10 until it has map
// progress or its unlock bit; unlock id 1440 always counts as unlocked; map 38
// is an outpost (5) once maps 116-118 each have their set 1 or set 3 bit.
TEST_F(GmMapLocationTest, EffectiveTypeOfLockedPlacesAndMap38) {
    EXPECT_EQ(GmMapGetEffectiveType(200), 10u);
    EXPECT_EQ(Build(200), (Layers{Img(35)}));  // type 10 of world 4
    pLocTestSet(CHAR_BITS_UNLOCK, 10, {300});
    EXPECT_EQ(GmMapGetEffectiveType(200), 5u);
    pLocTestSet(CHAR_BITS_UNLOCK, 10, {});
    pLocTestSet(CHAR_BITS_PROGRESS2, 7, {200});
    EXPECT_EQ(GmMapGetEffectiveType(200), 5u);
    EXPECT_EQ(GmMapGetEffectiveType(201), 5u);  // unlock id 1440
    EXPECT_EQ(GmMapGetEffectiveType(202), 5u);  // no flag 0x100
    EXPECT_EQ(GmMapGetEffectiveType(203), 5u);  // world 0
    struct Case {
        std::initializer_list<uint32_t> set1, set3;
        uint32_t type;
    };
    const Case cases[] = {
        {{}, {}, 10},           {{116, 117}, {}, 10},    {{116, 117, 118}, {}, 5},
        {{116}, {117, 118}, 5}, {{116, 117}, {200}, 10},
    };
    for (const Case& c : cases) {
        pLocTestSet(CHAR_BITS_PROGRESS1, 8, c.set1);
        pLocTestSet(CHAR_BITS_PROGRESS3, 8, c.set3);
        EXPECT_EQ(GmMapGetEffectiveType(38), c.type) << (&c - cases);
    }
}

class GmMapLocationFrameTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Names are encoded texts: a context with the text service.
        TextServiceRegister();
        m_textContext = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_textContext);
        uint32_t* r = t.Map(12);
        r[1] = 0, r[3] = 5, r[4] = 0x10000, r[16] = 300, r[17] = 200;  // reached through ports
        t.Map(40)[3] = 5;  // an outpost of world 0 not reached yet: it pulses
        uint32_t* m17 = t.Map(17);
        m17[3] = 5, m17[16] = 40, m17[17] = 40;
        ASSERT_TRUE(t.Load());
    }
    void TearDown() override {
        CharCliMapShutdown();
        ConstTableReset();
        PropSetCurrent(nullptr);
        PropDestroy(m_textContext);
        ControlTest::TearDown();
    }
    gm_map_test::MapTable t;
    PropContext* m_textContext = nullptr;
};

// The tag answers its map id, holds the icon (child 0) with one image
// control per layer, and passes a click (6) and a double click (7) on to
// its parent.
TEST_F(GmMapLocationFrameTest, TheTagHoldsItsLayersAndReportsClicks) {
    const uint32_t map = 12;
    const FrameId tag = FrCreate(m_parent, 256, map + 8, GmMapLocationTagProc,
                                 reinterpret_cast<FrWord>(&map), nullptr);
    uint32_t got = 0;
    FrSendMsg(tag, GM_MAP_TAG_MSG_GET_MAP, reinterpret_cast<FrWord>(&got), 0);
    EXPECT_EQ(got, 12u);
    const FrameId icon = FrGetChild(tag, 0);
    ASSERT_NE(icon, 0u);
    // A port-list place: the single hover layer of list 3.
    EXPECT_NE(FrGetChild(icon, 0x1000000), 0u);
    EXPECT_EQ(FrGetChild(icon, 0x1000001), 0u);
    // Highlighted it takes list 4 instead; still one layer.
    FrSendMsg(tag, GM_MAP_TAG_MSG_COMPACT, 1, 0);
    EXPECT_NE(FrGetChild(icon, 0x1000000), 0u);
    EXPECT_EQ(FrGetChild(icon, 0x1000001), 0u);
    FrameMouseMsg down{0, 0, 0, 0, 1, 1, 0};
    FrMsgSendTop(icon, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&down), 0);
    down.dbl = 1;
    FrMsgSendTop(icon, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&down), 0);
    down.button = 1;  // another button: nothing
    FrMsgSendTop(icon, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&down), 0);
    EXPECT_EQ(CtlNotesJoin(), "6:0 7:0");
    FrDestroy(tag);
}

// The label of map 17 turns green (red 0, green 255, blue 0, alpha 255) when
// the active quest points at map 837; without an active quest it keeps the
// control's own colour (all zero).
TEST_F(GmMapLocationFrameTest, Map17sLabelIsGreenForAQuestOnMap837) {
    const uint32_t unlocked = 1u << 17;
    CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, 1, &unlocked);
    const uint32_t map = 17;
    auto labelColour = [&] {
        const FrameId tag = FrCreate(m_parent, 256, map + 8, GmMapLocationTagProc,
                                     reinterpret_cast<FrWord>(&map), nullptr);
        const FrameId label = FrGetChild(tag, 1);
        uint32_t c = 1;
        if (label) FrSendMsg(label, CTLTEXT_GETCOLOR, 0, reinterpret_cast<FrWord>(&c));
        FrDestroy(tag);
        return c;
    };
    EXPECT_EQ(labelColour(), 0u);
    CharCliQuest q{};
    q.id = 3;
    q.marker[0] = q.marker[1] = INFINITY;
    q.markerMap = 837;
    CharCliQuestSet(&q);
    CharCliQuestOnActive(3);
    const uint8_t green[4] = {0, 255, 0, 255};
    uint32_t want = 0;
    std::memcpy(&want, green, 4);
    EXPECT_EQ(labelColour(), want);
    CharCliQuestShutdown();
}

// The pulsing layer starts at opacity 0.2 and, at most 1.3 s later, fades up
// to 0.5 over 0.2 s, then back down over 1.1 s.
TEST_F(GmMapLocationFrameTest, ThePulseStartsWithinItsPeriod) {
    const uint32_t map = 40;
    const FrameId icon = Make(GmMapLocationIconProc, 768, 128, 128, reinterpret_cast<FrWord>(&map));
    const FrameId pulse = FrGetChild(icon, 0x1000001);  // hover 7, then the pulse of list 8
    ASSERT_NE(pulse, 0u);
    EXPECT_FLOAT_EQ(FrGetAlpha(pulse), 0.2f);
    EXPECT_FLOAT_EQ(FrGetAlpha(FrGetChild(icon, 0x1000000)), 1.0f);
    FrTimerTick(1.31f);
    FrContentPass(0.1f);
    EXPECT_GT(FrGetAlpha(pulse), 0.25f);
    EXPECT_LT(FrGetAlpha(pulse), 0.5f);
    FrDestroy(icon);
}

}  // namespace
