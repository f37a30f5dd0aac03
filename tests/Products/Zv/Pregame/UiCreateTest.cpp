// Character creation: the creation context's tables, appearance words and
// request throttles; the stored slot order; the created character's record;
// the pickers' arrow rules, the state bar's cameras, the chapter and
// profession cards and the selection ring; and the creation root run against
// the loopback game peer over a real game connection (created, refused, the
// code-104 resend).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Base/rtl/Time.h"
#include "MsgTestServer.h"
#include "Net/Msg/Msg.h"
#include "Engine/Controls/CtlSlider.h"
#include "Products/Zv/PregameHooksPart.h"
#include "Products/Zv/Ui/UiAnimSelection.h"
#include "Products/Zv/Pregame/UiCardRowCtl.h"
#include "Products/Zv/Pregame/UiCharSelList.h"
#include "Products/Zv/Pregame/UiCreate.h"
#include "Products/Zv/Pregame/UiCreateContext.h"
#include "Products/Zv/Pregame/UiCreatePages.h"
#include "Products/Zv/Ui/UiChSummary.h"
#include "Products/Zv/Ui/UiIcon.h"
#include "LwContent.h"
#include "TsAuthPeer.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharData.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/net/GcAccount.h"

namespace {

std::vector<uint8_t> ReadRules() {
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen(ZV_CPS_FIXTURES "/rules.bin", "rb")) {
        uint8_t buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            out.insert(out.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return out;
}

// What the context sent and broadcast, and the clock and random numbers it reads.
struct World {
    uint32_t now = 1000;
    uint32_t random = 13;
    std::vector<std::pair<uint32_t, uint32_t>> professions, dyes;
    std::vector<std::pair<uint32_t, uint32_t>> events;  // {event, word}
};
World& W() {
    static World w;
    return w;
}

// Recording (the context alone) or the game's own sends and broadcasts (the
// root against the peer).
void InstallServices(bool real) {
    CrContextServices s{};
    s.nowMs = [] { return W().now; };
    s.random = [] { return W().random; };
    if (!real) {
        s.sendProfession = [](uint32_t c, uint32_t p) { W().professions.push_back({c, p}); };
        s.sendDye = [](uint32_t e, uint32_t d) { W().dyes.push_back({e, d}); };
        s.broadcast = [](uint32_t e, FrWord w, FrWord) { W().events.push_back({e, uint32_t(w)}); };
    }
    // Three faces and two hair styles in every chapter set.
    s.partCount = [](uint32_t kind, uint32_t, uint32_t) { return kind <= 11 ? 3u : 2u; };
    PregameSetHooksPart(&PregameHooks::createContext, &s);
}

// The context tells the text store the player's sex: a text service runs.
class CrContextTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        W() = World{};
        const std::vector<uint8_t> rules = ReadRules();
        ASSERT_FALSE(rules.empty());
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        InstallServices(false);
    }
    void TearDown() override {
        if (cx) CrContextDestroy(cx);
        PregameSetHooksPart(&PregameHooks::createContext, nullptr);
        PrUnload();
        ConstTableReset();
        ControlTextTest::TearDown();
    }
    // A context whose profession request has been answered.
    void Answered(uint32_t chapter) {
        cx = CrContextCreate(0);
        CrContextSetPvp(cx, 0);
        CrContextSetChapter(cx, chapter);
        CrContextOnProfession(cx, W().professions.back().second);
        W().professions.clear();
        W().dyes.clear();
        W().events.clear();
    }
    CrContext* cx = nullptr;
};

TEST_F(CrContextTest, SlotTablesAndDyePalette) {
    const uint32_t equip[CR_SLOTS] = {4, 2, 3, 6, 5, 0, 1, CR_EQUIP_NONE, CR_EQUIP_NONE};
    for (uint32_t s = 0; s < CR_SLOTS; ++s) EXPECT_EQ(CrSlotToEquip(s), equip[s]) << s;
    // Back from equipment slots 0-8: weapons 5 and 6, no creation slot for 7 and 8.
    const uint32_t back[9] = {5, 6, 1, 2, 0, 4, 3, CR_SLOTS, CR_SLOTS};
    for (uint32_t e = 0; e < 9; ++e) EXPECT_EQ(CrEquipToSlot(e), back[e]) << e;
    const uint32_t palette[8] = {9, 2, 3, 4, 5, 6, 7, 8};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(CrDyePaletteGet(i), palette[i]);
    EXPECT_EQ(CrDyePaletteGet(8), 0u);
    EXPECT_EQ(CrDyePaletteCount(), 8u);
    EXPECT_EQ(CrProfessionMusic(1), 0xbd8403a2u);
    EXPECT_EQ(CrProfessionMusic(10), 0xbec4444du);
    EXPECT_EQ(CrProfessionMusic(11), 0u);
}

// Every draw returns the same number r: sex r & 1; face r mod 3; style r mod
// 2; the one kept hair and skin colour (option 0); body scale (r & 15) - 8,
// stored in 4 bits at shift 1. Fields by hand: face << 15, style << 24,
// profession << 20, scale << 1, sex << 0.
TEST_F(CrContextTest, RandomAppearanceWords) {
    struct Case {
        uint32_t random;
        uint32_t word;
    } cases[] = {
        {13, (1u << 15) | (1u << 24) | (1u << 20) | (5u << 1) | 1u},    // scale 13 - 8 = 5
        {8, (2u << 15) | (0u << 24) | (1u << 20) | (0u << 1) | 0u},     // scale 0
        {7, (1u << 15) | (1u << 24) | (1u << 20) | (0xFu << 1) | 1u},   // scale -1
        {16, (1u << 15) | (0u << 24) | (1u << 20) | (0x8u << 1) | 0u},  // 0 - 8 = -8
    };
    for (const Case& c : cases) {
        W().random = c.random;
        CrContext* x = CrContextCreate(0);
        EXPECT_EQ(CrContextGetSex(x), c.random & 1u);
        EXPECT_EQ(CrContextGetAppearance(x), c.word) << c.random;
        // Every slot starts with the same palette colour: index r mod 8.
        EXPECT_EQ(CrContextGetSlotDye(x, 4), CrDyePaletteGet(c.random % 8));
        CrContextDestroy(x);
    }
}

TEST_F(CrContextTest, SexAndProfessionKeepTheirOwnLooks) {
    Answered(1);
    CrContextSetSex(cx, 1);
    CrContextSetField(cx, CHAR_APPEAR_FACE, 2);
    EXPECT_EQ(CrContextGetField(cx, CHAR_APPEAR_FACE), 2u);
    CrContextSetSex(cx, 0);
    CrContextSetField(cx, CHAR_APPEAR_FACE, 0);
    CrContextSetSex(cx, 1);
    EXPECT_EQ(CrContextGetField(cx, CHAR_APPEAR_FACE), 2u);
    CrContextOnProfession(cx, 4);
    CrContextSetField(cx, CHAR_APPEAR_FACE, 1);
    CrContextOnProfession(cx, 1);
    EXPECT_EQ(CrContextGetField(cx, CHAR_APPEAR_FACE), 2u);
    // A change broadcasts its field; setting the same value again broadcasts nothing.
    W().events.clear();
    CrContextSetField(cx, CHAR_APPEAR_FACE, 2);
    EXPECT_TRUE(W().events.empty());
    CrContextSetField(cx, CHAR_APPEAR_BODY_SCALE, 0xF);
    ASSERT_EQ(W().events.size(), 1u);
    EXPECT_EQ(W().events[0], std::make_pair(uint32_t(CR_EVENT_APPEARANCE), 5u));
}

// Profession requests go out at least 50 ms apart, the last one asked for
// winning; the request carries the chapter (0 for a PvP character) and
// resends every dye of a slot that has an equipment slot.
TEST_F(CrContextTest, ProfessionRequestsAreThrottled) {
    cx = CrContextCreate(0);
    CrContextSetPvp(cx, 0);
    CrContextSetChapter(cx, 2);
    ASSERT_EQ(W().professions.size(), 1u);
    EXPECT_EQ(W().professions[0], std::make_pair(2u, 1u));
    EXPECT_EQ(W().dyes.size(), 7u);
    // Busy: the next two wait, only the last goes out.
    CrContextRequestProfession(cx, 3);
    CrContextRequestProfession(cx, 7);
    CrContextUpdate(cx);
    EXPECT_EQ(W().professions.size(), 1u);
    CrContextOnProfession(cx, 1);
    W().now += 20;
    CrContextUpdate(cx);
    EXPECT_EQ(W().professions.size(), 1u) << "within 50 ms of the last request";
    W().now += 40;
    CrContextUpdate(cx);
    ASSERT_EQ(W().professions.size(), 2u);
    EXPECT_EQ(W().professions[1], std::make_pair(2u, 7u));
    CrContextOnProfession(cx, 7);
    // A PvP character's requests name no chapter.
    CrContextSetPvp(cx, 1);
    W().now += 100;
    CrContextRequestProfession(cx, 2);
    ASSERT_EQ(W().professions.size(), 3u);
    EXPECT_EQ(W().professions[2], std::make_pair(0u, 2u));
}

TEST_F(CrContextTest, ChapterChoiceRequestsAFittingProfession) {
    struct Case {
        uint32_t current, chapter, requested;
    } cases[] = {
        {9, 2, 1},  // a chapter-3 profession is not in chapter 2
        {9, 3, 9},  // but stays for chapter 3
        {4, 3, 1},  // a profession of every chapter is replaced by 1
        {7, 2, 7},
    };
    for (const Case& c : cases) {
        Answered(1);
        CrContextOnProfession(cx, c.current);
        W().now += 100;
        CrContextSetChapter(cx, c.chapter);
        ASSERT_EQ(W().professions.size(), 1u);
        EXPECT_EQ(W().professions[0], std::make_pair(c.chapter, c.requested)) << c.current;
        EXPECT_EQ(CrContextGetField(cx, CHAR_APPEAR_SET), c.chapter - 1);
        CrContextDestroy(cx);
        cx = nullptr;
    }
}

// Dye requests go out at least 500 ms apart; the readiness to create waits
// for every request; a PvP character's empty slot has nothing to dye.
TEST_F(CrContextTest, DyeRequestsAndReadiness) {
    Answered(1);
    CrContextSetNameValid(cx, 1);
    EXPECT_EQ(CrContextIsReady(cx), 1u);
    W().now += 600;
    const uint32_t first = CrContextGetSlotDye(cx, 1) == 3 ? 4 : 3;
    CrContextRequestDye(cx, 1, first);
    ASSERT_EQ(W().dyes.size(), 1u);
    EXPECT_EQ(W().dyes[0], std::make_pair(2u, first));  // torso: equipment slot 2
    EXPECT_EQ(CrContextIsReady(cx), 0u);
    EXPECT_EQ(CrContextIsSlotBusy(cx, 1), 1u);
    CrContextRequestDye(cx, 2, 9);
    CrContextRequestDye(cx, 2, first);  // coalesced: the slot's last colour goes out
    CrContextOnItemEntered(cx, 77, 2);
    EXPECT_EQ(CrContextGetSlotItem(cx, 1), 77u);
    EXPECT_EQ(CrContextIsSlotBusy(cx, 1), 0u);
    EXPECT_EQ(CrContextIsReady(cx), 0u) << "a dye request still waits";
    W().now += 100;
    CrContextUpdate(cx);
    EXPECT_EQ(W().dyes.size(), 1u);
    W().now += 500;
    CrContextUpdate(cx);
    ASSERT_EQ(W().dyes.size(), 2u);
    EXPECT_EQ(W().dyes[1], std::make_pair(3u, first));
    CrContextOnItemLeft(cx, 77);
    EXPECT_EQ(CrContextGetSlotItem(cx, 1), 0u);
    EXPECT_EQ(CrContextIsReady(cx), 1u);
    // The readiness changes were broadcast.
    uint32_t readies = 0;
    for (const auto& e : W().events) readies += e.first == CR_EVENT_READY;
    EXPECT_GE(readies, 2u);
    // PvP: a slot without an item is dropped without a request.
    CrContextSetPvp(cx, 1);
    W().now += 1000;
    CrContextRequestDye(cx, 3, 5);
    EXPECT_EQ(W().dyes.size(), 2u);
    EXPECT_EQ(CrContextIsSlotBusy(cx, 3), 0u);
    EXPECT_EQ(CrContextIsReady(cx), 1u);
}

// What the pregame frame answers for the previewed character's screen range.
float* Range() {
    static float range[2] = {0, 0};
    return range;
}
uint32_t RangeProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CR_PREVIEW_MSG_EXTENT && w) {
        std::memcpy(reinterpret_cast<float*>(w), Range(), 2 * sizeof(float));
        return 1;
    }
    return FrDefProc(msg, w, l);
}

// The body-scale slider stands beside the character: for a range {a, b} on
// a 600-unit high page, a and b map to y = (a + 1) / 2 x 600 and (b + 1) / 2
// x 600; the slider goes to (0, a - 48) sized (half the screen, b - a + 32),
// the marker to (half - 32, a - 32) sized (32, b - a), the label to (half -
// 144, a + 82). A move of b under a tenth keeps the place; no character, a
// range past the screen's edge hides the slider over 1 s, and a range again
// brings it back.
TEST_F(CrContextTest, BodyScaleSliderFollowsTheCharactersScreenRange) {
    const FrameId preview = FrCreate(m_parent, 0, 2, RangeProc, 0, nullptr);
    cx = CrContextCreate(preview);
    const FrameId page = FrCreate(m_parent, 0, 3, CrBodyScalePage, FrWord(cx), u"BodyScale");
    FrSetPosition(page, FrPoint{0, 0}, FrSize{800, 600});
    FrRectUpdateAll();
    const FrameId slider = FrGetChild(page, 1), marker = FrGetChild(page, 2);
    ASSERT_NE(slider, 0u);
    ASSERT_NE(marker, 0u);
    const float half = FrRectGetScreen().width / 2;
    auto update = [&](float a, float b) {
        Range()[0] = a, Range()[1] = b;
        const float dt = 0.016f;
        FrMsgSendTop(page, FR_MSG_UPDATE, reinterpret_cast<FrWord>(&dt), 0);
        FrContentPass(1.1f);
        FrRectUpdateAll();
    };
    auto geometry = [](FrameId f) {
        FrPoint p{};
        FrSize s{};
        FrGetGeometry(f, &p, &s, nullptr, nullptr);
        return std::vector<float>{p.x, p.y, s.width, s.height};
    };
    update(-0.5f, 0.5f);  // y 150 and 450
    EXPECT_EQ(geometry(slider), (std::vector<float>{0, 102, half, 332}));
    EXPECT_EQ(geometry(marker), (std::vector<float>{half - 32, 118, 32, 300}));
    FrPoint label{};
    FrGetGeometry(FrGetChild(page, 0), &label, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(label.x, half - 144);
    EXPECT_FLOAT_EQ(label.y, 232);
    EXPECT_FLOAT_EQ(FrGetAlpha(slider), 1.0f);
    update(-0.4f, 0.54f);  // b moved by 0.04 < 0.05: the place stays
    EXPECT_EQ(geometry(slider), (std::vector<float>{0, 102, half, 332}));
    update(-0.25f, 0.75f);  // y 225 and 525
    EXPECT_EQ(geometry(slider), (std::vector<float>{0, 177, half, 332}));
    struct Hide {
        float a, b;
    };
    for (const Hide& h : {Hide{0, 0}, Hide{-0.5f, 1.01f}, Hide{-1.01f, 0.5f}}) {
        update(h.a, h.b);
        EXPECT_FLOAT_EQ(FrGetAlpha(slider), 0.0f) << h.a << " " << h.b;
        // Nearly invisible: the same range places and shows it again.
        update(-0.25f, 0.75f);
        EXPECT_FLOAT_EQ(FrGetAlpha(slider), 1.0f) << h.a << " " << h.b;
    }
    // The slider stands upright, its thumb as wide as the half screen and 32 high.
    EXPECT_NE(FrTestStyle(slider, CTLSLIDER_STYLE_VERTICAL), 0u);
    float metrics[3] = {};
    FrSendMsg(slider, CTLSLIDER_GETMETRICS, reinterpret_cast<FrWord>(metrics), 0);
    EXPECT_EQ((std::vector<float>{metrics[0], metrics[1], metrics[2]}),
              (std::vector<float>{16, 32, half}));
    FrDestroy(page);
    FrDestroy(preview);
}

// The appearance group opens the picker the pointer moved onto: the
// mouse-over broadcast carries {frame now under the pointer, frame before}
// (read as a frame id itself it asserted in the frame system). A pointer over
// nothing or outside the group changes nothing.
TEST_F(CrContextTest, AppearanceGroupOpensThePickerUnderThePointer) {
    Answered(1);
    CrContextSetState(cx, CR_STATE_APPEARANCE);
    const FrameId group = FrCreate(m_parent, 0, 4, CrAppearanceGroup, FrWord(cx), u"Group");
    ASSERT_NE(group, 0u);
    const FrameId outside = FrCreate(m_parent, 0, 5, FrDefProc, 0, nullptr);
    auto background = [&](uint32_t picker) {
        return FrGetAlpha(FrGetChild(FrGetChild(group, picker), 0));
    };
    // Created with the hair-style picker (0) open.
    EXPECT_FLOAT_EQ(background(0), 1.0f);
    EXPECT_FLOAT_EQ(background(2), 0.1f);
    // Onto the face picker's background (a frame inside picker 2).
    FrMouseOverChange change{FrGetChild(FrGetChild(group, 2), 0), 0};
    FrMsgBroadcastSystem(FR_MSG_MOUSE_OVER_CHANGED, reinterpret_cast<FrWord>(&change), 0);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(background(i), i == 2 ? 1.0f : 0.1f) << i;
    EXPECT_EQ(FrGetFocus(), FrGetChild(group, 2));
    for (const FrameId now : {FrameId(0), outside}) {
        change = FrMouseOverChange{now, FrGetChild(group, 2)};
        FrMsgBroadcastSystem(FR_MSG_MOUSE_OVER_CHANGED, reinterpret_cast<FrWord>(&change), 0);
        for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(background(i), i == 2 ? 1.0f : 0.1f) << i;
    }
    FrDestroy(group);
    FrDestroy(outside);
}

// The stored order: the new unit (slot + 1) goes before the first listed
// character whose name is greater; deleted characters take no part.
TEST(CharCreateSlotOrderTest, InsertsByName) {
    GcCharInfo list[3] = {};
    const char16_t* names[3] = {u"Dd", u"Bb", u"Aa"};
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t k = 0; names[i][k]; ++k) list[i].name[k] = names[i][k];
    list[2].deleteTimer = GC_CHAR_DELETE_TIMER;
    const char16_t old[] = {5, 6, 0};
    struct Case {
        const char16_t* name;
        uint32_t slot;
        std::u16string expect;
    } cases[] = {
        {u"Cc", 2, std::u16string{5, 3, 6}},  // Bb < Cc < Dd: old 0, 3, old 1
        {u"Ee", 2, std::u16string{5, 6, 3}},  // after both
        {u"Ab", 0, std::u16string{1, 5, 6}},  // the deleted Aa does not count
    };
    for (const Case& c : cases) {
        char16_t out[16];
        CharCreateSlotOrder(list, 3, c.name, c.slot, old, out, 16);
        EXPECT_EQ(std::u16string(out), c.expect);
    }
    // A full buffer keeps its terminator.
    char16_t small[2];
    CharCreateSlotOrder(list, 3, u"Cc", 2, old, small, 2);
    EXPECT_EQ(small[0], 5);
    EXPECT_EQ(small[1], 0);
}

TEST(CharCreateRecordTest, RefusesMoreThanTheRecordHolds) {
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t data[65];
    for (uint32_t i = 0; i < 65; ++i) data[i] = uint8_t(i + 1);
    UiNewCharacterRecord r{};
    ASSERT_EQ(CharCreateCopyRecord(key, u"Nova Kite", 42, 64, data, &r), 1u);
    EXPECT_EQ(std::memcmp(r.key, key, 16), 0);
    EXPECT_EQ(std::u16string(r.name), u"Nova Kite");
    EXPECT_EQ(r.map, 42u);
    EXPECT_EQ(r.summarySize, 64u);
    EXPECT_EQ(r.summary[63], 64);
    UiNewCharacterRecord untouched{};
    EXPECT_EQ(CharCreateCopyRecord(key, u"Nova Kite", 42, 65, data, &untouched), 0u);
    EXPECT_EQ(untouched.summarySize, 0u);
    EXPECT_EQ(untouched.name[0], 0);
}

// With c among n options: 28 down a row (or c mod 4 past the end), 29 left
// and 30 right with wrapping, 31 up a row (or into the last row).
TEST(CrAppearancePickTest, ArrowWrapRules) {
    struct Case {
        uint32_t action, current, count, expect;
    } cases[] = {
        {28, 3, 5, 3},                                  // 7 >= 5: 3 mod 4
        {28, 0, 5, 4}, {28, 1, 5, 1},   {31, 1, 5, 1},  // 1 - 4 + 8 = 5, not below 5: 1
        {31, 0, 5, 4},                                  // 0 - 4 + 8 = 4
        {31, 4, 5, 0}, {31, 2, 12, 10}, {29, 0, 5, 4}, {29, 3, 5, 2},
        {30, 4, 5, 0}, {30, 2, 5, 3},   {28, 0, 1, 0}, {31, 0, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrAppearancePickStep(c.action, c.current, c.count), c.expect)
            << c.action << " from " << c.current << " of " << c.count;
}

TEST(CrStateTest, CameraPerStateAndTheMarkOfState3) {
    uint32_t reached = 0;
    EXPECT_EQ(CrStateCamera(0, &reached), 0u);
    EXPECT_EQ(CrStateCamera(2, &reached), 0u);
    EXPECT_EQ(CrStateCamera(3, &reached), 2u);
    EXPECT_EQ(CrStateCamera(1, &reached), 3u) << "once state 3 was reached";
    EXPECT_EQ(CrStateCamera(4, &reached), 1u);
    EXPECT_EQ(CrStateCamera(5, &reached), 3u);
    uint32_t fresh = 0;
    EXPECT_EQ(CrStateCamera(5, &fresh), 3u);
    EXPECT_EQ(CrStateCamera(0, &fresh), 3u);
}

TEST(CrPagesTest, ChapterAndProfessionCards) {
    EXPECT_EQ(CrChapterCurrentCard(0), 0u);
    EXPECT_EQ(CrChapterCurrentCard(0b1010), 2u);  // chapters 1 and 3: card 2
    EXPECT_EQ(CrChapterCurrentCard(0b0110), 1u);
    uint32_t list[10];
    const uint32_t n1 = CrProfessionCards(1, list, 10);
    EXPECT_EQ(std::vector<uint32_t>(list, list + n1), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    const uint32_t n2 = CrProfessionCards(2, list, 10);
    EXPECT_EQ(std::vector<uint32_t>(list, list + n2),
              (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    const uint32_t n3 = CrProfessionCards(3, list, 10);
    EXPECT_EQ(std::vector<uint32_t>(list, list + n3),
              (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 9, 10}));
}

// The ring over a wide, flat frame (770 x 77): the thickness is 10/77 of
// each extent, so the vertical sides are 100 units thick and the horizontal
// ones 10; style 0x400: 4/77 and 0.2 turns a second.
TEST(UiAnimSelectionTest, RingGeometryAndSpeed) {
    UiAnimSelectionRing r;
    UiAnimSelectionBuildRing(0, 770, 77, 0.5f, 1.0f, 0.0f, &r);
    EXPECT_FLOAT_EQ(r.vertices[0][0], 0);
    EXPECT_FLOAT_EQ(r.vertices[0][1], 77);
    EXPECT_FLOAT_EQ(r.vertices[2][0], 770);
    EXPECT_FLOAT_EQ(r.vertices[2][1], 0);
    EXPECT_NEAR(r.vertices[5][0], 100, 1e-3);
    EXPECT_NEAR(r.vertices[5][1], 67, 1e-3);
    EXPECT_NEAR(r.vertices[7][0], 670, 1e-3);
    EXPECT_NEAR(r.vertices[7][1], 10, 1e-3);
    EXPECT_FLOAT_EQ(r.vertices[4][3], 1.0f);
    EXPECT_FLOAT_EQ(r.vertices[9][4], 1.0f);
    EXPECT_FLOAT_EQ(r.vertices[1][4], 0.5f);
    const uint16_t quads[24] = {0, 1, 6, 0, 6, 5, 6, 1, 2, 6, 2, 7,
                                8, 7, 2, 8, 2, 3, 4, 9, 8, 4, 8, 3};
    for (uint32_t i = 0; i < 24; ++i) EXPECT_EQ(r.indices[i], quads[i]);
    UiAnimSelectionBuildRing(UI_ANIM_SELECTION_THIN, 770, 77, 0, 0.5f, 0.25f, &r);
    EXPECT_NEAR(r.vertices[5][0], 40, 1e-3);
    EXPECT_NEAR(r.vertices[1][3], 0.0f, 1e-6);  // u 0.25 moved back by the phase
    EXPECT_FLOAT_EQ(UiAnimSelectionSpeed(0), 0.5f);
    EXPECT_FLOAT_EQ(UiAnimSelectionSpeed(UI_ANIM_SELECTION_THIN), 0.2f);
    // Two seconds at half a turn a second come round again.
    EXPECT_NEAR(UiAnimSelectionAdvance(0.25f, 0.5f, 2.0f), 0.25f, 1e-6);
    EXPECT_NEAR(UiAnimSelectionAdvance(0.9f, 0.5f, 0.4f), 0.1f, 1e-6);
}

// The caches: items, PvP items and upgrades hold 54 icons, skills 64; the
// 55th item evicts the least recently requested one; a request makes an
// icon the most recent; a changed item is built again on its next request.
TEST(UiIconTest, LeastRecentlyUsedCaches) {
    static std::vector<uint32_t> loads;
    loads.clear();
    UiIconLoaders l{};
    l.item = [](uint32_t id) -> HHandle {
        loads.push_back(id);
        return FakeMake("icon" + std::to_string(id));
    };
    UiIconSetLoaders(&l);
    EXPECT_EQ(UiIconGetCache(0).Capacity(), 54u);
    EXPECT_EQ(UiIconGetCache(1).Capacity(), 54u);
    EXPECT_EQ(UiIconGetCache(2).Capacity(), 54u);
    EXPECT_EQ(UiIconGetCache(3).Capacity(), 64u);
    for (uint32_t id = 1; id <= 54; ++id) HandleClose(UiIconGetItem(id));
    HandleClose(UiIconGetItem(1));  // item 1 becomes the most recent; 2 the least
    EXPECT_EQ(loads.size(), 54u);
    HandleClose(UiIconGetItem(55));
    EXPECT_FALSE(UiIconGetCache(0).Holds(2));
    EXPECT_TRUE(UiIconGetCache(0).Holds(1));
    EXPECT_EQ(UiIconGetCache(0).Count(), 54u);
    HandleClose(UiIconGetItem(2));
    EXPECT_EQ(loads.back(), 2u);
    EXPECT_FALSE(UiIconGetCache(0).Holds(3));
    const size_t before = loads.size();
    UiIconItemForget(10);
    HandleClose(UiIconGetItem(10));
    EXPECT_EQ(loads.size(), before + 1) << "a dropped icon is built again";
    // The reference handed out stays valid after its entry goes.
    HHandle kept = UiIconGetItem(20);
    UiIconItemForget(20);
    EXPECT_EQ(FakeGet(kept)->kind, "icon20");
    HandleClose(kept);
    UiIconFramesFree();
    EXPECT_EQ(UiIconGetCache(0).Count(), 0u);
    UiIconSetLoaders(nullptr);
    EXPECT_EQ(FakeLive(), 0);
}

// ---- The creation root against the loopback game peer ---------------------------------------

struct RootLog {
    std::vector<uint32_t> codes;  // notifications to the parent
    UiNewCharacterRecord record{};
    std::vector<std::pair<uint32_t, FrWord>> preview;  // class messages to the pregame frame
    std::vector<std::u16string> stored, played;
};
RootLog& L() {
    static RootLog l;
    return l;
}

uint32_t ParentProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code >= 6 && n->childId == UI_GAME_CHILD_CHAR_CREATE) {
            L().codes.push_back(n->code);
            if (n->code == 8 && n->word1)
                std::memcpy(&L().record, reinterpret_cast<const void*>(n->word1),
                            sizeof(UiNewCharacterRecord));
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t PreviewProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId >= FR_MSG_CLASS_FIRST && msg->msgId < 0x10000000) {
        L().preview.push_back({msg->msgId, w});
        if (msg->msgId == CR_PREVIEW_MSG_SLOT && w) *reinterpret_cast<uint32_t*>(w) = 2;
        return 1;
    }
    return FrDefProc(msg, w, l);
}

struct Transport : CMsgTransport {
    void Send(const uint8_t* data, uint32_t size) override {
        bytes.insert(bytes.end(), data, data + size);
    }
    std::vector<uint8_t> bytes;
};
MsgConn*& Conn() {
    static MsgConn* c = nullptr;
    return c;
}

const uint8_t kSecret[20] = {0x27, 0x18, 0x28, 0x18, 0x28, 0x45, 0x90, 0x45, 0x23, 0x53,
                             0x60, 0x28, 0x74, 0x71, 0x35, 0x26, 0x62, 0x49, 0x77, 0x57};
const uint8_t kRc4[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
const uint8_t kSeed[20] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

// The context fixture's rule tables and preferences, with the game's own
// sends and broadcasts.
class CharCreateFlowTest : public CrContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CrContextTest::SetUp());
        TimeSetContextTime(50000, 1);
        L() = RootLog{};
        GcAccountShutdown();
        InstallServices(true);
        static const CharCreateAuthCalls auth = {
            [](const char16_t* name, const uint8_t*, uint32_t, const uint8_t*) {
                L().stored.push_back(name);
            },
            [](const char16_t* name) { L().played.push_back(name); }};
        PregameSetHooksPart(&PregameHooks::createAuth, &auth);
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        MsCliRegister();
        CharMsgRegister();
        ItCliRegister();
        ASSERT_NO_FATAL_FAILURE(Connect());
        m_game = FrCreate(m_parent, 0, 1, ParentProc, 0, nullptr);
        FrSetPosition(m_game, FrPoint{0, 0}, FrSize{800, 600});
        m_preview = FrCreate(m_game, 0, UI_GAME_CHILD_PREGAME, PreviewProc, 0, nullptr);
    }
    void TearDown() override {
        if (FrIsValid(m_game)) FrDestroy(m_game);
        if (Conn()) MsgConnDestroy(Conn(), 0, 0);
        Conn() = nullptr;
        CharMsgSetSender(nullptr);
        MsgChannelUnregister(0, 0);
        MsCliShutdown();
        CharCliShutdown();
        ItCliShutdown();
        PregameSetHooksPart(&PregameHooks::createAuth, nullptr);
        GameSetBroadcast(nullptr);
        GcAccountShutdown();
        CrContextTest::TearDown();
    }
    void Connect() {
        CharMsgSetSender([](const uintptr_t* words, uint32_t count) {
            if (Conn()) MsgConnSendWords(Conn(), words, count);
        });
        MsgKeySettings keys{};
        keys.generator = kTsServerGenerator;
        std::memcpy(keys.prime, kTsServerPrime, 64);
        const std::vector<uint8_t> pub = peer.server.PublicValue();
        std::memcpy(keys.serverPublic, pub.data(), 64);
        uint8_t block[MSG_KEY_BLOCK_SIZE];
        MsgKeyBlockBuild(&keys, block);
        Conn() = MsgConnConnect(
            &transport, 0, [](void*, uint32_t) { return 1u; }, MSG_KEY_BLOCK_SIZE, block, 20,
            kSeed);
        ASSERT_NE(Conn(), nullptr);
        std::vector<uint8_t> record;
        record.swap(transport.bytes);
        ASSERT_TRUE(peer.server.Receive(record.data(), uint32_t(record.size())));
        peer.server.SendKeyReply(kRc4);
        const std::vector<uint8_t> reply = peer.server.TakeOutput();
        ASSERT_EQ(MsgConnReceive(Conn(), reply.data(), uint32_t(reply.size()), nullptr), 1u);
    }
    // What the client sent reaches the peer; the peer's answers reach the client.
    void Exchange() {
        MsgConnFlush(Conn());
        std::vector<uint8_t> out;
        out.swap(transport.bytes);
        if (!out.empty()) {
            ASSERT_TRUE(peer.server.Receive(out.data(), uint32_t(out.size())));
        }
        peer.Step();
        const std::vector<uint8_t> in = peer.server.TakeOutput();
        if (!in.empty()) {
            ASSERT_EQ(MsgConnReceive(Conn(), in.data(), uint32_t(in.size()), nullptr), 1u);
        }
    }
    void Open(uint32_t pvp) {
        m_args[0] = pvp;
        m_args[1] = m_preview;
        m_root = FrCreate(m_game, 0, UI_GAME_CHILD_CHAR_CREATE, CharCreate,
                          reinterpret_cast<FrWord>(m_args), u"CharCreate");
        FrSetPosition(m_root, FrPoint{0, 0}, FrSize{800, 600});
    }
    FrameId Child(uint32_t id) { return FrGetChild(m_root, id); }
    void Press(uint32_t id) { FrNotifyParent(Child(id), 6, 0, 0); }
    void TypeName(const char16_t* name) {
        const FrameId edit = FrGetChild(Child(CR_CHILD_NAME), 1);
        CtlEditSetText(edit, name);
        FrNotifyParent(edit, CTLEDIT_NOTIFY_CHANGED, 0, 0);
    }
    // The auth server's answer to the confirmation: platform event 35 {result}.
    void Confirm(uint32_t result) {
        FrPlatformEventMsg e{{CR_REQUEST_CONFIRM, 0, 4}, &result};
        FrMsgSendTop(m_root, FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&e), 0);
    }
    // Walks through all six states to the name.
    void ToNameState() {
        for (uint32_t s = 0; s < 5; ++s) {
            Press(CR_CHILD_NEXT);
            Exchange();
        }
    }
    uint32_t PreviewCount(uint32_t msg) {
        uint32_t n = 0;
        for (const auto& p : L().preview) n += p.first == msg;
        return n;
    }

    CTsGamePeer peer{kSecret, sizeof(kSecret)};
    Transport transport;
    FrameId m_game = 0, m_preview = 0, m_root = 0;
    FrWord m_args[2] = {};
};

// A creation from the first state to the handed-up record: the chapter's
// profession request and its answer, the new-character request with the
// name and the current appearance word, the peer's record, the stored slot
// order, the card stored and the character made current, code 8.
TEST_F(CharCreateFlowTest, CreatesAndHandsTheCharacterUp) {
    MsCliSetChapterMasks(0b0010, 0, 0);  // chapter 1 open
    GcAccountCharacter(u"Bb")->dataSize = 0;
    GcAccountCharacter(u"Dd")->dataSize = 0;
    PrSetString(UI_CHSEL_PREF_SLOT_ORDER, u"\x0001\x0002");
    peer.createdData = {7, 7, 7};
    Open(0);
    Exchange();
    ASSERT_EQ(peer.professions.size(), 1u);
    EXPECT_EQ(peer.professions[0], std::make_pair(1u, 1u));
    ToNameState();
    ASSERT_NE(Child(CR_CHILD_NAME), 0u);
    EXPECT_EQ(FrIsEnabled(Child(CR_CHILD_CREATE)), 0u) << "no name yet";
    TypeName(u"Cc Rover");
    EXPECT_EQ(FrIsEnabled(Child(CR_CHILD_CREATE)), 1u);
    uint32_t appearance = 0;
    for (const auto& p : L().preview)
        if (p.first == CR_PREVIEW_MSG_APPEARANCE) appearance = uint32_t(p.second);
    EXPECT_NE(appearance, 0u) << "the doll draws the character";
    Press(CR_CHILD_CREATE);
    EXPECT_EQ(FrIsEnabled(Child(CR_CHILD_NEXT)), 0u) << "controls locked while the request is out";
    Exchange();
    ASSERT_EQ(peer.createRequests.size(), 1u);
    EXPECT_EQ(peer.createRequests[0], u"Cc Rover");
    EXPECT_EQ(peer.createAppearances[0], appearance);
    // Created: the order now holds slot 2 + 1 between Bb and Dd.
    EXPECT_EQ(std::u16string(PrGetString(UI_CHSEL_PREF_SLOT_ORDER)), (std::u16string{1, 3, 2}));
    ASSERT_EQ(L().played.size(), 1u);
    EXPECT_EQ(L().played[0], u"Cc Rover");
    EXPECT_EQ(L().stored, L().played);
    ASSERT_NE(Child(CR_CHILD_WAIT), 0u);
    uint32_t confirming = 0;
    FrSendMsg(m_root, CR_QUERY_CONFIRMING, reinterpret_cast<FrWord>(&confirming), 0);
    EXPECT_EQ(confirming, 1u);
    Confirm(0);
    ASSERT_EQ(L().codes, std::vector<uint32_t>{8});
    EXPECT_EQ(std::u16string(L().record.name), u"Cc Rover");
    EXPECT_EQ(std::memcmp(L().record.key, peer.createdKey, 16), 0);
    EXPECT_EQ(L().record.map, peer.createdWord);
    EXPECT_EQ(L().record.summarySize, 3u);
    EXPECT_EQ(L().record.summary[2], 7);
}

// The local world's game server answers a creation with a summary built
// from the request: the record handed up reads back as a summary with the
// appearance the client sent, the chapter asked for and level 1, so the new
// card draws the character chosen.
TEST_F(CharCreateFlowTest, LocalWorldSummaryOfTheCreatedCharacterReadsBack) {
    MsCliSetChapterMasks(0b0010, 0, 0);  // chapter 1 open
    peer.createdSummary = [](uint32_t appearance, uint32_t chapter) {
        return LwCharacterSummary(appearance, chapter, 1, 0);
    };
    Open(0);
    Exchange();
    ToNameState();
    TypeName(u"Cc Rover");
    Press(CR_CHILD_CREATE);
    Exchange();
    ASSERT_EQ(peer.createAppearances.size(), 1u);
    Confirm(0);
    ASSERT_EQ(L().codes, std::vector<uint32_t>{8});
    UiChSummary summary;
    UiChSummaryInit(&summary);
    uint32_t converted = 7;
    ASSERT_EQ(UiChSummaryParse(&summary, L().record.summarySize, L().record.summary, &converted),
              1u);
    EXPECT_EQ(converted, 0u);
    EXPECT_EQ(summary.appearance, peer.createAppearances[0]);
    EXPECT_EQ(summary.campaign, 1u);
    EXPECT_EQ(summary.level, 1u);
    UiChSummaryShutdown(&summary);
}

// A refusal unlocks the controls and leaves the stored order alone; a
// code-104 refusal's accept answer sends the same request again, which the
// peer then creates: one slot unit added in all.
TEST_F(CharCreateFlowTest, RefusalAndTheCode104Resend) {
    MsCliSetChapterMasks(0b0010, 0, 0);
    PrSetString(UI_CHSEL_PREF_SLOT_ORDER, u"");
    peer.refusals = {33, 104};
    Open(0);
    Exchange();
    ToNameState();
    TypeName(u"Second Try");
    Press(CR_CHILD_CREATE);
    Exchange();
    ASSERT_NE(Child(CR_CHILD_REFUSED), 0u);
    EXPECT_EQ(FrIsEnabled(Child(CR_CHILD_PREV)), 1u) << "unlocked after a refusal";
    EXPECT_EQ(std::u16string(PrGetString(UI_CHSEL_PREF_SLOT_ORDER)), u"");
    FrNotifyParent(Child(CR_CHILD_REFUSED), 6, 0, 0);
    FrDestroy(Child(CR_CHILD_REFUSED));
    Press(CR_CHILD_CREATE);
    Exchange();
    ASSERT_NE(Child(CR_CHILD_REFUSED), 0u) << "code 104 asks";
    // The accept answer of the code-104 box resends with the name held.
    FrNotifyParent(Child(CR_CHILD_REFUSED), 7, 0, 0);
    FrDestroy(Child(CR_CHILD_REFUSED));
    Exchange();
    ASSERT_EQ(peer.createRequests.size(), 3u);
    EXPECT_EQ(peer.createRequests[2], u"Second Try");
    EXPECT_EQ(peer.created, std::vector<std::u16string>{u"Second Try"});
    EXPECT_EQ(std::u16string(PrGetString(UI_CHSEL_PREF_SLOT_ORDER)), std::u16string{3});
    Confirm(0);
    EXPECT_EQ(L().codes, std::vector<uint32_t>{8});
}

// A created character whose byte string is longer than the record holds is
// not handed up: the failed-request box, then creation ends with code 6.
TEST_F(CharCreateFlowTest, OverlongRecordEndsCreation) {
    MsCliSetChapterMasks(0b0010, 0, 0);
    peer.createdData.assign(80, 0xAB);
    Open(0);
    Exchange();
    ToNameState();
    TypeName(u"Long Record");
    Press(CR_CHILD_CREATE);
    Exchange();
    EXPECT_TRUE(L().played.empty());
    ASSERT_NE(Child(CR_CHILD_CONFIRM_ERROR), 0u);
    FrNotifyParent(Child(CR_CHILD_CONFIRM_ERROR), 6, 0, 0);
    EXPECT_EQ(L().codes, std::vector<uint32_t>{6});
}

// Back in the first state cancels with code 7; the state bar's tab jumps
// straight to a later state; Back and Next move one state.
TEST_F(CharCreateFlowTest, StatesAndCancel) {
    MsCliSetChapterMasks(0b0010, 0, 0);
    Open(0);
    Exchange();
    EXPECT_NE(Child(CR_CHILD_CHAPTER), 0u);
    EXPECT_EQ(Child(CR_CHILD_APPEARANCE), 0u);
    const FrameId bar = Child(CR_CHILD_STATE);
    FrNotifyParent(FrGetChild(bar, 4), 6, 0, 0);
    EXPECT_NE(Child(CR_CHILD_BODY_SCALE), 0u);
    EXPECT_EQ(Child(CR_CHILD_APPEARANCE), 0u) << "state 3 was passed over";
    EXPECT_EQ(FrIsShown(Child(CR_CHILD_CHAPTER)), 0u);
    Press(CR_CHILD_PREV);
    EXPECT_NE(Child(CR_CHILD_APPEARANCE), 0u);
    EXPECT_GE(PreviewCount(CR_PREVIEW_MSG_CAMERA), 2u);
    for (int i = 0; i < 3; ++i) Press(CR_CHILD_PREV);
    EXPECT_TRUE(L().codes.empty());
    Press(CR_CHILD_CANCEL);
    EXPECT_EQ(L().codes, std::vector<uint32_t>{7});
    uint32_t cancelled = 0;
    FrSendMsg(m_root, CR_QUERY_CANCELLED, reinterpret_cast<FrWord>(&cancelled), 0);
    EXPECT_EQ(cancelled, 1u);
}

}  // namespace

namespace {

// The kind choice before creation: Next hands up the current card (code 7),
// Back code 6; a card the account cannot use is not current.
TEST_F(CharCreateFlowTest, KindChoiceReportsTheCard) {
    static std::vector<std::pair<uint32_t, uint32_t>> heard;
    heard.clear();
    const FrameId holder = FrCreate(
        m_parent, 0, 1,
        [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
            if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->code >= 6) heard.push_back({n->code, uint32_t(n->word1)});
            }
            return FrDefProc(msg, w, l);
        },
        0, nullptr);
    MsCliSetChapterMasks(0, 0b0010, 0);  // only a PvP chapter is open
    const FrameId kind = FrCreate(holder, 0, 2, CrPvpChoice, 0, u"CharCreate-PvpPvm");
    FrNotifyParent(FrGetChild(kind, 4), 6, 0, 0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(7u, 1u));
    FrNotifyParent(FrGetChild(kind, 3), 6, 0, 0);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].first, 6u);
    FrDestroy(holder);
}

// A card that cannot be chosen explains itself while the pointer is on it:
// the role-playing card with no chapter open fades in text 384 over 0.5 s
// and out again; the open PvP card shows nothing.
TEST_F(CharCreateFlowTest, KindChoiceShowsTheRestrictionOfAClosedCard) {
    MsCliSetChapterMasks(0, 0b0010, 0);
    const FrameId kind = FrCreate(m_parent, 0, 2, CrPvpChoice, 0, u"CharCreate-PvpPvm");
    const FrameId cards = FrGetChild(kind, 2);
    auto highlight = [&](uint32_t card, uint32_t byPointer) {
        uint32_t record[2] = {byPointer, card};
        FrNotifyParent(cards, UI_CARD_NOTIFY_HIGHLIGHT, reinterpret_cast<FrWord>(record), 0);
    };
    highlight(1, 1);
    EXPECT_EQ(FrGetChild(kind, 6), 0u);
    EXPECT_EQ(FrGetChild(kind, 5), 0u);
    highlight(0, 1);
    const FrameId tip = FrGetChild(kind, 5);
    ASSERT_NE(tip, 0u);
    Array<char16_t> text;
    CtlTextGet(tip, &text);
    EXPECT_EQ(std::u16string(text.Data()), std::u16string(TextEncodeId(384)));
    EXPECT_FLOAT_EQ(FrGetAlpha(tip), 0.0f);
    FrContentPass(0.25f);
    EXPECT_NEAR(FrGetAlpha(tip), 0.5f, 1e-4f);
    FrContentPass(0.3f);
    EXPECT_FLOAT_EQ(FrGetAlpha(tip), 1.0f);
    // The pointer leaves: the text fades out and stays for the next time.
    highlight(0, 0);
    FrContentPass(0.6f);
    EXPECT_FLOAT_EQ(FrGetAlpha(tip), 0.0f);
    EXPECT_EQ(FrGetChild(kind, 5), tip);
    FrDestroy(kind);
}

}  // namespace

namespace {

// The chapter page's carousel: with chapters 1 and 3 open the last open card
// (chapter 3) is current and asked for; a double click on card 0 takes
// chapter 1 and moves on to the professions; a click on a grey card opens
// the faction advertisement instead.
TEST_F(CharCreateFlowTest, ChapterCardsOnTheCarousel) {
    MsCliSetChapterMasks(0b1010, 0, 0);
    Open(0);
    Exchange();
    const FrameId cards = FrGetChild(Child(CR_CHILD_CHAPTER), 0);
    ASSERT_NE(cards, 0u);
    uint32_t current = 77;
    FrSendMsg(cards, UI_CARDSEL_MSG_GET_SELECTED, 0, reinterpret_cast<FrWord>(&current));
    EXPECT_EQ(current, 2u);
    ASSERT_FALSE(peer.professions.empty());
    EXPECT_EQ(peer.professions.back().first, 3u);
    FrNotifyParent(cards, UI_CARD_NOTIFY_DISABLED, 1, 0);
    EXPECT_NE(FrGetChild(Child(CR_CHILD_CHAPTER), 1), 0u) << "no advertisement";
    uint32_t choice[2] = {1, 0};
    FrNotifyParent(cards, UI_CARD_NOTIFY_CHOSEN, reinterpret_cast<FrWord>(choice), 0);
    Exchange();
    EXPECT_EQ(peer.professions.back().first, 1u);
    EXPECT_NE(Child(CR_CHILD_PROFESSION), 0u) << "a double click moves on";
}

}  // namespace
