// The completion display: reward summaries and chat lines, the letterbox
// height, and the title and rewards fading out before the display closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Time.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Gm/GmQuestComplete.h"
#include "Products/Zv/Gm/GmView.h"
#include "client/game/CharCli.h"
#include "client/game/CommCli.h"

namespace {

// Checks quest completion from its plain functions up to the live display frame. Reward texts, bar
// heights and model choices are compared with values worked out in the tests, then events are sent
// to frames whose children are watched as simulated time passes. The fixture's broadcast hook
// writes the channel of each posted chat line into this static list, which SetUp empties, so the
// tests count and order chat lines through it.
std::vector<uint32_t>& QuestChatChannels() {
    static std::vector<uint32_t> channels;
    return channels;
}

GmQuestReward QuestReward(uint32_t kind, uint32_t a, uint32_t b, uint32_t c) {
    return GmQuestReward{kind, {a, b, c}, {}};
}

// Splits a buffer of zero-terminated lines laid end to end. Each step is the length of the line
// just read plus its terminator: for "ab", 0, "c", 0 the count is 5 and the reads start at 0 and
// 3. An empty buffer never enters the loop, so back() is not called on an empty vector.
std::vector<std::u16string> QuestLines(const Array<char16_t>& chat) {
    std::vector<std::u16string> lines;
    for (uint32_t at = 0; at < chat.Count(); at += uint32_t(lines.back().size()) + 1)
        lines.emplace_back(chat.Data() + at);
    return lines;
}

class GmQuestCompleteTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        // An archive without the models: their data never arrives.
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        QuestChatChannels().clear();
        // The hook captures nothing and reaches the list through the static accessor. For a chat
        // line, w0 is the channel; other broadcast codes are ignored.
        GameSetBroadcast([](uint32_t code, uintptr_t w0, uintptr_t) {
            if (code == COMM_EVENT_LINE) QuestChatChannels().push_back(uint32_t(w0));
        });
    }
    // The hook goes first, so nothing broadcast during the rest of the teardown is recorded. The
    // archive handle is closed last, after the models are shut down and the archive is no longer
    // the default.
    void TearDown() override {
        GameSetBroadcast(nullptr);
        ControlTextTest::TearDown();
        ModelShutdown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    HArchive m_archive = nullptr;
    // Advances timers and then frame content in steps of 0.1 s, so that timed changes happen in
    // small increments as they would over many frames. Adding 0.5 rounds the step count to the
    // nearest whole number: 6.8 s gives 68 steps even if the float product falls slightly below
    // 68.
    static void Run(float seconds) {
        for (int i = 0; i < int(seconds * 10 + 0.5f); ++i) {
            FrTimerTick(0.1f);
            FrContentPass(0.1f);
        }
    }
};

TEST_F(GmQuestCompleteTest, CombinedRewardsNameTheValuesThatAreSet) {
    struct Case {
        uint32_t v[3];
        std::u16string text;
    };
    // The values that are set fill the number slots without a gap: {5, 0, 7} expects text 64899
    // with 7 as its second number. A zero first value expects text 3 without numbers, although 6
    // and 7 are set.
    const Case cases[] = {
        {{5, 6, 7},
         TextEncodeFmt(61803, TEXT_PARAM_NUM1, 5, TEXT_PARAM_NUM2, 6, TEXT_PARAM_NUM3, 7,
                       TEXT_PARAM_END)},
        {{5, 6, 0}, TextEncodeFmt(61802, TEXT_PARAM_NUM1, 5, TEXT_PARAM_NUM2, 6, TEXT_PARAM_END)},
        {{5, 0, 7}, TextEncodeFmt(64899, TEXT_PARAM_NUM1, 5, TEXT_PARAM_NUM2, 7, TEXT_PARAM_END)},
        {{5, 0, 0}, TextEncodeFmt(1237, TEXT_PARAM_NUM1, 5, TEXT_PARAM_END)},
        {{0, 6, 7}, TextEncodeId(3)},
    };
    for (const Case& c : cases) {
        const GmQuestReward reward = QuestReward(4, c.v[0], c.v[1], c.v[2]);
        const GmQuestResult r{nullptr, 1, &reward, 0, 0};
        Array<char16_t> text, chat;
        GmQuestRewardText(&r, &text, &chat);
        EXPECT_EQ(std::u16string(text.Data()), c.text) << c.v[0] << c.v[1] << c.v[2];
        EXPECT_EQ(QuestLines(chat), std::vector<std::u16string>{c.text});
    }
}

TEST_F(GmQuestCompleteTest, ListedRewardsFollowTheHeaderAndBadOnesAreLeftOut) {
    // Kind 7 is the bad record. It stands between two good ones, so the test also shows that the
    // records after it are still listed.
    const GmQuestReward rewards[] = {QuestReward(1, 100, 0, 0), QuestReward(7, 1, 1, 1),
                                     QuestReward(3, 2, 3, 4)};
    const GmQuestResult r{nullptr, 3, rewards, 0, 0};
    Array<char16_t> text, chat;
    GmQuestRewardText(&r, &text, &chat);
    // Builds one expected entry, with the kind's own encoded text nested as a text parameter. The
    // panel and chat entries differ only in the outer id, 33630 against 33632.
    auto entry = [](uint32_t id, uint32_t kindText, uint32_t a, uint32_t b, uint32_t c) {
        const std::u16string kind = TextEncodeId(kindText);
        return std::u16string(TextEncodeFmt(id, TEXT_PARAM_NUM1, a, TEXT_PARAM_NUM2, b,
                                            TEXT_PARAM_NUM3, c, TEXT_PARAM_TEXT1, kind.c_str(),
                                            TEXT_PARAM_END));
    };
    // Text 33631, then 33630 per known record (kind 1 is text 33633, kind 3 text 33634).
    std::u16string expect = TextEncodeId(33631);
    expect = TextConcat(expect.c_str(), entry(33630, 33633, 100, 0, 0).c_str());
    expect = TextConcat(expect.c_str(), entry(33630, 33634, 2, 3, 4).c_str());
    EXPECT_EQ(std::u16string(text.Data()), expect);
    EXPECT_EQ(QuestLines(chat), (std::vector<std::u16string>{entry(33632, 33633, 100, 0, 0),
                                                             entry(33632, 33634, 2, 3, 4)}));
    // A combined reward that is not alone shows nothing.
    const GmQuestReward mixed[] = {QuestReward(4, 1, 0, 0), QuestReward(1, 2, 0, 0)};
    const GmQuestResult bad{nullptr, 2, mixed, 0, 0};
    // Both arrays still hold the output of the previous call, so the zero counts also prove that
    // the function empties them.
    GmQuestRewardText(&bad, &text, &chat);
    EXPECT_EQ(text.Count(), 0u);
    EXPECT_EQ(chat.Count(), 0u);
}

// The four sizes cover each branch. At 1024 x 768 the middle term is 768 - 553.51 = 214.49,
// between 96 and 384, and half of it is used. At 1600 x 600 it is negative, so the floor of 600 /
// 8 = 75 applies. At 200 x 600 it is 491.89, so the cap of 300 applies.
TEST(GmQuestLetterboxTest, BarHeightForTheRootSize) {
    // m = max(H / 8, min(H / 2, H - 0.5405405 W)) / 2, by hand:
    EXPECT_NEAR(GmQuestLetterbox(1024, 768), (768 - 0.5405405 * 1024) / 2, 1e-3);  // 107.24
    EXPECT_NEAR(GmQuestLetterbox(800, 600), (600 - 0.5405405 * 800) / 2, 1e-3);    // 83.78
    EXPECT_NEAR(GmQuestLetterbox(1600, 600), 600.0 / 8 / 2, 1e-3);                 // 37.5
    EXPECT_NEAR(GmQuestLetterbox(200, 600), 600.0 / 2 / 2, 1e-3);                  // 150
}

TEST(GmQuestModelTest, EventsChooseTheirModelAndAnimation) {
    // The event and both words are not enough to choose a model. A result event with word3 1 and
    // word4 0 shows nothing when partyFlags is 0, but shows 0x1047db3 when it is 0x10.
    struct Case {
        uint32_t event, word3, word4, mapType, partyFlags;
        bool shown;
        uint32_t file, animation;
    } const cases[] = {
        {GM_QUEST_EVENT_FIRST, 0, 0, 9, 0, true, 0x1049d25, 904310313},
        {GM_QUEST_EVENT_QUEST, 0, 0, 9, 0, true, 0x1049d32, 904310313},
        {GM_QUEST_EVENT_LAST, 0, 0, 9, 0x10, true, 0x1047db3, 0xd08981e2},
        // Mission results by rank and map type; party flag bit 4 shares one model.
        {GM_QUEST_EVENT_MISSION, 2, 0, 4, 0, true, 0x1038474, 0x36375250},
        {GM_QUEST_EVENT_MISSION, 1, 0, 2, 0, true, 0x102af55, 837081651},
        {GM_QUEST_EVENT_MISSION, 3, 0, 5, 0, true, 0x1038474, 0x3000a470},
        {GM_QUEST_EVENT_MISSION, 1, 0, 5, 0x10, true, 0x1047db3, 0xeed59343},
        {GM_QUEST_EVENT_MISSION, 0, 0, 4, 0, false, 0, 0},
        {GM_QUEST_EVENT_MISSION, 4, 0, 4, 0, false, 0, 0},
        {GM_QUEST_EVENT_MISSION, 2, 0, 3, 0, false, 0, 0},
        // Match results by the flag words.
        {GM_QUEST_EVENT_RESULT, 0, 1, 0, 0, true, 0x10024da, 0xeed59343},
        {GM_QUEST_EVENT_RESULT, 2, 1, 1, 0, true, 0x10024da, 0xcb8a2e7f},
        {GM_QUEST_EVENT_RESULT, 1, 2, 0, 0, true, 0x10024da, 0xb23844d1},
        {GM_QUEST_EVENT_RESULT, 0, 2, 0, 0, true, 0x10024da, 0xeffc3528},
        {GM_QUEST_EVENT_RESULT, 1, 0, 0, 0, false, 0, 0},
        {GM_QUEST_EVENT_RESULT, 1, 2, 0, 0x10, true, 0x1047db3, 0x36375250},
        {GM_QUEST_EVENT_RESULT, 1, 0, 0, 0x10, true, 0x1047db3, 0xeed59343},
        {GM_QUEST_EVENT_RESULT, 0, 2, 1, 0x10, true, 0x1047db3, 0xeffc3528},
        {GM_QUEST_EVENT_RESULT, 0, 0, 0, 0x10, false, 0, 0},
        {GM_QUEST_EVENT_RESULT, 0, 1, 2, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        const GmQuestResult r{nullptr, 0, nullptr, c.word3, c.word4};
        // No case expects 1, so an output left unwritten in a shown case fails the comparison.
        uint32_t file = 1, animation = 1;
        EXPECT_EQ(GmQuestCompleteModel(c.event, &r, c.mapType, c.partyFlags, &file, &animation),
                  c.shown)
            << std::hex << c.event << " " << c.word3 << " " << c.word4 << " " << c.mapType;
        // When nothing is shown, only the return value is checked; the outputs are left open.
        if (!c.shown) continue;
        EXPECT_EQ(file, c.file) << std::hex << c.event << " " << c.word3 << " " << c.word4;
        EXPECT_EQ(animation, c.animation)
            << std::hex << c.event << " " << c.word3 << " " << c.word4;
    }
}

TEST_F(GmQuestCompleteTest, TitleAndRewardsShowSevenSecondsThenTheDisplayCloses) {
    Strings({u"Quest done"});
    const FrameId view = FrCreate(m_parent, 0, 3, FrDefProc, 0, nullptr);
    const GmQuestReward reward = QuestReward(1, 250, 0, 0);
    // The same result goes with both events. Its reward is ignored by the first, which posts one
    // line, and posted by the second along with the title, which makes three recorded lines in
    // total.
    const GmQuestResult r{TextEncodeId(0), 1, &reward, 0, 0};
    // The first event posts the title alone to the chat, on channel 10.
    EXPECT_TRUE(GmViewShellEvent(view, GM_QUEST_EVENT_FIRST, reinterpret_cast<FrWord>(&r), 0));
    const FrameId display = FrGetChild(view, 8);
    ASSERT_NE(display, 0u);
    EXPECT_EQ(QuestChatChannels(), std::vector<uint32_t>{10});
    // A quest event replaces both texts and adds the reward line.
    EXPECT_TRUE(GmViewShellEvent(view, GM_QUEST_EVENT_QUEST, reinterpret_cast<FrWord>(&r), 0));
    EXPECT_EQ(FrGetChild(view, 8), display) << "one display";
    EXPECT_EQ(QuestChatChannels(), (std::vector<uint32_t>{10, 10, 10}));
    const FrameId title = FrGetChild(display, 0), rewards = FrGetChild(display, 1);
    ASSERT_NE(title, 0u);
    ASSERT_NE(rewards, 0u);
    Decode();
    // Stops at 6.8 s, just before the texts start to fade, so the title must still be fully
    // opaque. The next run reaches 8.3 s, past the end of the fade at 8 s, when both frames must
    // be destroyed and not merely transparent.
    Run(6.8f);
    EXPECT_TRUE(FrIsValid(title));
    EXPECT_FLOAT_EQ(FrGetAlpha(title), 1);
    EXPECT_TRUE(FrIsValid(display)) << "closed while its texts show";
    Run(1.5f);  // past 7 s and the 1 s fade
    EXPECT_FALSE(FrIsValid(title));
    EXPECT_FALSE(FrIsValid(rewards));
    // Slightly longer than the one-second check interval, so a check falls within this run
    // wherever the last one fell.
    Run(1.1f);  // the next check, at most a second later, finds nothing left
    EXPECT_FALSE(FrIsValid(display));
    FrDestroy(view);
}

TEST_F(GmQuestCompleteTest, AResultAddsItsFlagLinesAndAnEventWithoutRewardsShowsTheTitle) {
    Strings({u"Victory"});
    // The display is created without a view around it, so the event below goes straight to its
    // procedure.
    const FrameId display = FrCreate(m_parent, 128, 8, GmQuestCompleteProc, 0, nullptr);
    // Word 4 is 3, which sets bits 0 and 1 together. The title and two flag lines make three chat
    // lines, while the zero reward count means that child 1 is never created.
    const GmQuestResult r{TextEncodeId(0), 0, nullptr, 0, 3};
    FrSendMsg(display, GM_QUEST_EVENT_RESULT, reinterpret_cast<FrWord>(&r), 0);
    // The title, then texts 1235 and 1236 for word 4's bits 0 and 1.
    EXPECT_EQ(QuestChatChannels(), (std::vector<uint32_t>{10, 10, 10}));
    EXPECT_NE(FrGetChild(display, 0), 0u);
    EXPECT_EQ(FrGetChild(display, 1), 0u);
    Decode();
    FrDestroy(display);
}

}  // namespace
