// The match selection window: the list request, categories in code order,
// the default selection, the observe request and its pending state, rebuilds
// that keep, drop and add matches, collapsed categories, the countdown, and
// random match records from the game server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pt/ObGame.h"
#include "Products/Zv/Pt/ObMatch.h"
#include "client/core/PrApi.h"
#include "client/game/CharMsg.h"
#include "client/game/MsCli.h"

namespace {

std::vector<std::vector<uintptr_t>> g_obSent;
void pObSentSpy(const uintptr_t* words, uint32_t count) {
    // The words are copied, because the sender's buffer need not outlive the call.
    g_obSent.emplace_back(words, words + count);
}

struct ObTestMatch {
    uint32_t id, map, minutes, type, event, teams;
};

// A 0x19f record: code, id, map, minutes, type, event, word 5, team count,
// then two teams {colour, flags, cape (7 words), name (32 characters)}.
std::vector<uint32_t> pObMatchMessage(const ObTestMatch& m, const std::u16string& name1,
                                      const std::u16string& name2) {
    // Zero fill matters: word 5, the team flags and the cape are never written below, and a short
    // name gets its terminator from it.
    std::vector<uint8_t> b(MS_MSG_OBSERVE_SIZE, 0);
    // Writes a word byte by byte, lowest byte first, at a byte offset.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    const uint32_t head[] = {0x19f, m.id, m.map, m.minutes, m.type, m.event, 0, m.teams};
    for (size_t i = 0; i < 8; ++i) put(4 * i, head[i]);
    const std::u16string* names[2] = {&name1, &name2};
    for (size_t t = 0; t < 2; ++t) {
        // The eight head words take 32 bytes, so the teams start there. Within a team the name
        // starts at 36: 4 for the colour, 4 for the flags and 7 * 4 for the cape.
        const size_t q = 32 + t * MS_MSG_OBSERVE_TEAM_SIZE;
        put(q, uint32_t(t + 1));
        // A longer name is cut at the field's size, and one that fills the field has no
        // terminator.
        for (size_t i = 0; i < names[t]->size() && i < MS_TEAM_NAME_CHARS; ++i) {
            b[q + 36 + 2 * i] = uint8_t((*names[t])[i]);
            b[q + 36 + 2 * i + 1] = uint8_t((*names[t])[i] >> 8);
        }
    }
    // The handler takes words, so the bytes move into a word vector. The record size must be a
    // multiple of 4, or the copy would be larger than this vector.
    std::vector<uint32_t> words(b.size() / 4);
    std::memcpy(words.data(), b.data(), b.size());
    return words;
}

class ObGameSelectTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        // The test runs in its own property context. It has to be current before the time,
        // preferences and hooks below are set up; the old one is kept for TearDown.
        PropSetCurrent(m_context);
        TimeSetContextTime(100000, 0x01D0000000000000ull);
        PrUnload();
        PrLoad();
        // Forwards the game client's events to the frames, which is how an open window hears of
        // list changes.
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        CharMsgSetSender(pObSentSpy);
        g_obSent.clear();
        ObAutoPickReset();
    }
    void TearDown() override {
        // The spy is detached before the client shuts down, while the broadcast hook stays until
        // after it. The old property context is made current again before the test's own is
        // destroyed.
        CharMsgSetSender(nullptr);
        MsCliShutdown();
        GameSetBroadcast(nullptr);
        ObAutoPickReset();
        PrUnload();
        ControlTest::TearDown();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    // Plays the server's part: one record for each match, then the end message 0x1a0 that
    // completes the list. With no matches the end message goes alone and stands for an empty list.
    static void List(const std::vector<ObTestMatch>& matches) {
        const std::u16string a = TextEncodeId(1700), b = TextEncodeId(1701);
        for (const ObTestMatch& m : matches)
            MsCliOnObserveMatch(pObMatchMessage(m, a, b).data(), nullptr);
        const uint32_t end[1] = {0x1a0};
        MsCliOnObserveEnd(end, nullptr);
    }
    // Counts sent messages by their first word. The tests use 150 for the list request and 148 for
    // the observe request.
    static uint32_t Requests(uintptr_t code) {
        return uint32_t(std::count_if(g_obSent.begin(), g_obSent.end(),
                                      [&](const auto& m) { return !m.empty() && m[0] == code; }));
    }
    // The list fills the array through the pointer passed in the message. The ids are sorted, so
    // the tests compare which matches are present and not their order on screen.
    static std::vector<uint32_t> Ids(FrameId window, uint32_t kind) {
        Array<uint32_t> ids;
        FrSendMsg(FrGetChild(window, OB_SELECT_LIST), OB_LIST_IDS, kind,
                  reinterpret_cast<FrWord>(&ids));
        std::vector<uint32_t> v(ids.begin(), ids.end());
        std::sort(v.begin(), v.end());
        return v;
    }
    // Left unsorted on purpose, unlike Ids, because the tests check the order of the categories.
    static std::vector<uint32_t> Categories(FrameId window) {
        Array<uint32_t> codes;
        ObGameListGetCategories(FrGetChild(window, OB_SELECT_LIST), &codes);
        return std::vector<uint32_t>(codes.begin(), codes.end());
    }
    static uint32_t ObserveEnabled(FrameId window) {
        return FrIsEnabled(FrGetChild(window, OB_SELECT_OBSERVE));
    }
    // Painting once after creation lets the tests look at a window that has been laid out.
    FrameId Window() {
        const FrameId w = Make(ObGameSelectProc, 0, 400, 500);
        Paint();
        return w;
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(ObGameSelectTest, WithoutMatchesTheNoticeShowsAndOneRequestIsSent) {
    const FrameId w = Window();
    EXPECT_EQ(Requests(150), 1u);
    EXPECT_FALSE(FrIsVisible(FrGetChild(w, OB_SELECT_LIST)));
    EXPECT_TRUE(FrIsVisible(FrGetChild(w, OB_SELECT_NOTICE)));
    EXPECT_EQ(ObserveEnabled(w), 0u);
    FrDestroy(w);
    // Reopened within 15 seconds: filled from the list held, no second request.
    TimeAdvance(3000);
    List({{11, 5, 3, 2, 0, 2}});
    // Forget the first window's request, so the count below belongs to the reopened window alone.
    g_obSent.clear();
    const FrameId again = Window();
    EXPECT_EQ(Requests(150), 0u);
    EXPECT_TRUE(FrIsVisible(FrGetChild(again, OB_SELECT_LIST)));
    EXPECT_EQ(Ids(again, OB_IDS_ALL), std::vector<uint32_t>{11});
    // The window asks again after its 15 seconds, now that the limit is past.
    TimeAdvance(15000);
    FrTimerTick(OB_SELECT_REFRESH);
    EXPECT_EQ(Requests(150), 1u);
    FrDestroy(again);
}

// A window smaller than its lines and buttons lays out without stopping:
// the list keeps a size of zero or more within the window.
TEST_F(ObGameSelectTest, ATinyWindowLaysOutWithinItself) {
    for (const FrSize size : {FrSize{0, 0}, FrSize{60, 10}}) {
        const FrameId w = Make(ObGameSelectProc, 0, size.width, size.height);
        Paint();
        // Starts at -1, so the check for zero or more also fails if the geometry call leaves the
        // size unfilled.
        FrSize list{-1, -1};
        FrGetGeometry(FrGetChild(w, OB_SELECT_LIST), nullptr, &list, nullptr, nullptr);
        EXPECT_GE(list.height, 0.0f) << size.width << " x " << size.height;
        EXPECT_LE(list.height, size.height) << size.width << " x " << size.height;
        FrDestroy(w);
    }
}

TEST_F(ObGameSelectTest, MatchesAreGroupedAndTheChosenOneIsObserved) {
    const FrameId w = Window();
    // Type 2 (category 3), type 0 with event 5 (category 0), event 30 (category 12).
    List({{21, 5, 10, 2, 0, 2}, {22, 5, 4, 0, 5, 2}, {23, 5, 7, 0, 30, 1}});
    Paint();
    EXPECT_TRUE(FrIsVisible(FrGetChild(w, OB_SELECT_LIST)));
    EXPECT_FALSE(FrIsVisible(FrGetChild(w, OB_SELECT_NOTICE)));
    // The records arrive for categories 3, 0 and 12, so this result shows ordering by code and not
    // by arrival.
    EXPECT_EQ(Categories(w), (std::vector<uint32_t>{0, 3, 12}));
    // The first entry of the first category is selected: the special event match.
    ASSERT_EQ(ObserveEnabled(w), 1u);
    g_obSent.clear();
    CtlSend64(FrGetChild(w, OB_SELECT_OBSERVE));
    ASSERT_EQ(g_obSent.size(), 1u);
    // Match 22 was second in the list but is in category 0, so it is the one selected. The request
    // holds the code and the match id.
    EXPECT_EQ(g_obSent[0], (std::vector<uintptr_t>{148, 22}));
    EXPECT_EQ(ObserveEnabled(w), 0u) << "pending until the answer";
    FrBroadcast(OB_EVENT_OBSERVE_ANSWER, 0, 0);
    EXPECT_EQ(ObserveEnabled(w), 1u);
    FrDestroy(w);
}

TEST_F(ObGameSelectTest, RebuildsKeepDropAndAddMatches) {
    const FrameId w = Window();
    List({{31, 5, 1, 2, 0, 2}, {32, 5, 2, 0, 5, 2}});
    Paint();
    // The selected match (32, category 0) vanishes; 33 arrives in category 4.
    TimeAdvance(16000);
    MsCliObserveRequestList();
    List({{31, 5, 1, 2, 0, 2}, {33, 5, 2, 3, 0, 2}});
    Paint();
    EXPECT_EQ(Ids(w, OB_IDS_ALL), (std::vector<uint32_t>{31, 33}));
    EXPECT_EQ(Categories(w), (std::vector<uint32_t>{3, 4})) << "the empty category went";
    // The selection moved to the first entry of the first category shown: 31.
    g_obSent.clear();
    CtlSend64(FrGetChild(w, OB_SELECT_OBSERVE));
    ASSERT_EQ(g_obSent.size(), 1u);
    EXPECT_EQ(g_obSent[0], (std::vector<uintptr_t>{148, 31}));
    // Everything gone: the notice again.
    TimeAdvance(16000);
    List({});
    EXPECT_FALSE(FrIsVisible(FrGetChild(w, OB_SELECT_LIST)));
    EXPECT_TRUE(FrIsVisible(FrGetChild(w, OB_SELECT_NOTICE)));
    FrDestroy(w);
}

TEST_F(ObGameSelectTest, CollapsedCategoriesComeFromPreferencesAndSkipTheAutomaticPick) {
    // The preference is set before the window exists, so it already holds when the categories are
    // built.
    PrSetFlag(ObCategoryGetPref(3), 1);  // category 3 (type 2) collapsed
    const FrameId w = Window();
    List({{41, 5, 1, 2, 0, 2}, {42, 5, 1, 6, 0, 2}});
    Paint();
    EXPECT_EQ(Ids(w, OB_IDS_COLLAPSED), std::vector<uint32_t>{41});
    EXPECT_EQ(Ids(w, OB_IDS_EXPANDED), std::vector<uint32_t>{42});
    // Only the expanded match is in the automatic pick's pool.
    Array<uint32_t> pool;
    // The pool is the one output wanted here; the other two are passed as null.
    ObAutoPickGet(&pool, nullptr, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(pool.begin(), pool.end()), std::vector<uint32_t>{42});
    FrDestroy(w);
}

TEST_F(ObGameSelectTest, AutomaticModeCountsDownAndObservesItsPick) {
    // The flag must be set before the window is created, since the countdown is expected as soon
    // as the first list is shown.
    PrSetFlag(26, 1);
    const FrameId w = Window();
    List({{51, 5, 1, 6, 0, 2}});
    Paint();
    const FrameId autoPick = FrGetChild(w, OB_SELECT_AUTO);
    ASSERT_NE(FrGetChild(autoPick, 1), 0u) << "the countdown runs with preference 26";
    g_obSent.clear();
    // A tick carries the elapsed seconds as a float, passed by address. 14.5 leaves half a second
    // of the 15, so nothing is sent; the next 0.5 reaches 15 and sends one request.
    float tick = 14.5f;
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(&tick), 0);
    EXPECT_EQ(Requests(148), 0u);
    tick = 0.5f;
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(&tick), 0);
    ASSERT_EQ(Requests(148), 1u);
    // Match 51 is the whole pool, so the pick is certain even if it is drawn at random.
    EXPECT_EQ(g_obSent.back(), (std::vector<uintptr_t>{148, 51}));
    FrDestroy(w);
}

TEST_F(ObGameSelectTest, CountdownTextShowsMinutesAndSeconds) {
    // Builds the expected text from the same encoded pieces: a heading, a space and the two time
    // fields. Minutes and seconds are passed as two-digit strings, so the padding is checked too.
    auto expected = [](const char16_t* m, const char16_t* s) {
        std::u16string t = TextEncodeId(50511);
        t = TextConcat(t.c_str(), TextEncodeFmt(8, TEXT_PARAM_STR1, u" ", TEXT_PARAM_END));
        return std::u16string(TextConcat(
            t.c_str(),
            TextEncodeFmt(1130, TEXT_PARAM_STR1, m, TEXT_PARAM_STR2, s, TEXT_PARAM_END)));
    };
    // floor(-15.0) = -15 → 00:15; floor(-0.2) = -1 → 00:01; floor(-75.5) = -76 → 01:16.
    EXPECT_EQ(std::u16string(ObGameAutoPickText(-15.0f)), expected(u"00", u"15"));
    EXPECT_EQ(std::u16string(ObGameAutoPickText(-0.2f)), expected(u"00", u"01"));
    EXPECT_EQ(std::u16string(ObGameAutoPickText(-75.5f)), expected(u"01", u"16"));
}

// Random 0x19f records (any type, event, team count, names without their
// terminator) reach an open window without harm.
TEST_F(ObGameSelectTest, RandomMatchRecordsAreShownSafely) {
    const FrameId w = Window();
    // A fixed seed gives the same records on each run, so a failing round can be repeated.
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        // Zero to five records; a round with none sends just the end message and so covers the
        // empty list.
        const uint32_t n = rng() % 6;
        for (uint32_t i = 0; i < n; ++i) {
            std::vector<uint32_t> m(MS_MSG_OBSERVE_SIZE / 4);
            for (uint32_t& word : m) word = rng();
            m[0] = 0x19f;
            // With twelve possible ids, one round can repeat an id. That is why the check below
            // compares with the client's own count and not with n.
            m[1] = 1 + rng() % 12;
            // About half the time each of these fields is cut down to a small range, and otherwise
            // it keeps its full 32 bit value. Both plausible and wildly large values thus occur,
            // in mixed combinations.
            if (rng() % 2) m[2] %= 877;
            if (rng() % 2) m[4] %= 12;
            if (rng() % 2) m[5] %= 110;
            if (rng() % 2) m[7] %= 4;
            MsCliOnObserveMatch(m.data(), nullptr);
        }
        const uint32_t end[1] = {0x1a0};
        MsCliOnObserveEnd(end, nullptr);
        Paint();
        // The window must list exactly as many matches as the client holds, so none is lost or
        // shown twice after a rebuild.
        EXPECT_EQ(Ids(w, OB_IDS_ALL).size(), MsCliObserveGetCount()) << "round " << round;
    }
    FrDestroy(w);
}

}  // namespace
