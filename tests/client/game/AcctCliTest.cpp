// The account client's features and unlocks, the skill template's use of its
// secondary profession, and the cinematic client's camera and frame events.
#include <gtest/gtest.h>

#include <vector>

#include "ConstTableFixture.h"
#include "client/game/AcctCli.h"
#include "client/game/AcctTemplate.h"
#include "client/game/CharCli.h"
#include "client/game/CiCli.h"
#include "client/game/ConstTable.h"

namespace {

// Drives the account, template and cinematic clients through their free functions and checks the
// getters' answers together with the events they broadcast. The clients keep their state between
// calls, so AcctCliTest installs pRecord as the broadcast hook before each test and shuts the
// clients down after it. pRecord appends each event to g_events, which the tests read for codes,
// order and count. A test that looks at one stretch of events clears the list partway.
struct Event {
    uint32_t code;
    uintptr_t w0, w1;
};
std::vector<Event> g_events;
void pRecord(uint32_t code, uintptr_t w0, uintptr_t w1) { g_events.push_back({code, w0, w1}); }

class AcctCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        CharCliInit();
        GameSetBroadcast(pRecord);
    }
    void TearDown() override {
        // The hook goes first, so nothing broadcast during the shutdowns reaches g_events.
        GameSetBroadcast(nullptr);
        AcctCliShutdown();
        CiCliShutdown();
        CharCliShutdown();
        ConstTableReset();
    }
};

TEST_F(AcctCliTest, FeatureTotalsAndRemainders) {
    // Kind 120 has more used than total: 2 - 7 must give 0, not wrap round to a huge unsigned
    // number. Kind 121 is all zero and still counts among the four events.
    const struct {
        uint32_t kind, total, used, remaining;
    } cases[] = {{100, 5, 2, 3}, {119, 1, 1, 0}, {120, 2, 7, 0}, {121, 0, 0, 0}};
    for (const auto& c : cases) AcctCliSetFeature(c.kind, c.total, c.used);
    EXPECT_EQ(g_events.size(), 4u);
    for (const Event& e : g_events) EXPECT_EQ(e.code, ACCT_EVENT_CHANGED);
    for (const auto& c : cases) {
        EXPECT_EQ(AcctCliGetFeatureTotal(c.kind), c.total) << c.kind;
        EXPECT_EQ(AcctCliGetFeatureRemaining(c.kind), c.remaining) << c.kind;
    }
    // Kind 7 was never set, and an unknown kind reads as zero.
    EXPECT_EQ(AcctCliGetFeatureTotal(7), 0u);
    EXPECT_EQ(AcctCliGetFeatureRemaining(7), 0u);
    // The row is 10 until something sets it.
    EXPECT_EQ(AcctCliGetOfferRow(), 10u);
    AcctCliSetOfferRow(3);
    EXPECT_EQ(AcctCliGetOfferRow(), 3u);
}

TEST_F(AcctCliTest, UnlockedSkillsAndUpgrades) {
    // Bytes 0x05 0x00 0x80: bits 0, 2 and 23.
    const uint8_t bytes[] = {0x05, 0x00, 0x80};
    AcctCliSetUnlockedSkills(bytes, 3);
    AcctCliBitWords w{};
    AcctCliGetUnlockedSkills(&w);
    // Three bytes round up to one word, lowest byte first: 0x05 + (0x80 << 16) = 0x00800005.
    ASSERT_EQ(w.count, 1u);
    EXPECT_EQ(w.words[0], 0x00800005u);
    AcctCliOnSkillUnlocked(100);
    EXPECT_EQ(AcctCliIsSkillUnlocked(100), 1u);
    AcctCliGetUnlockedSkills(&w);
    // 100 / 32 = 3 and 100 % 32 = 4, so the array has grown from one word to four.
    EXPECT_EQ(w.count, 4u);  // bit 100 lives in word 3
    EXPECT_EQ(w.words[3], 1u << 4);
    AcctCliOnSkillUnlocked(3410);  // past the skill table: ignored
    EXPECT_EQ(AcctCliIsSkillUnlocked(3410), 0u);
    // Setting the whole list posts one event; unlocking skill 100 posts its own event and then the
    // list event. Skill 3410 adds none.
    const std::vector<uint32_t> want = {ACCT_EVENT_SKILLS, ACCT_EVENT_SKILL_UNLOCKED,
                                        ACCT_EVENT_SKILLS};
    std::vector<uint32_t> got;
    for (const Event& e : g_events) got.push_back(e.code);
    EXPECT_EQ(got, want);
    EXPECT_EQ(g_events[1].w0, 100u);

    // Skill bits do not count as the unlocks having loaded.
    EXPECT_EQ(AcctCliUnlocksLoaded(), 0u);
    g_events.clear();
    // The 100 bytes past the limit are cut off, and the rest is kept rather than the whole message
    // refused.
    std::vector<uint8_t> huge(ACCT_UNLOCK_BYTES_MAX + 100, 0xFF);
    AcctCliSetUnlockBits(huge.data(), uint32_t(huge.size()));
    EXPECT_EQ(AcctCliUnlocksLoaded(), 1u);
    EXPECT_EQ(AcctCliGetUnlockBits()->WordCount(), ACCT_UNLOCK_BYTES_MAX / 4);
    AcctCliSetUnlockBits(bytes, 3);
    EXPECT_TRUE(AcctCliGetUnlockBits()->Test(23));
    // Bit 24 was set by the 0xFF bytes, so this shows that the second call replaces the bits
    // instead of merging them.
    EXPECT_FALSE(AcctCliGetUnlockBits()->Test(24));
    ASSERT_EQ(g_events.size(), 3u);  // unlocks, loaded (once), unlocks
    EXPECT_EQ(g_events[1].code, ACCT_EVENT_UNLOCKS_LOADED);
}

TEST_F(AcctCliTest, SecondaryProfessionUse) {
    // Attribute 20 belongs to profession 3; skill 50's row has profession 3 at byte 40.
    TableChunk attrib = ZeroTable("ATTR", 3, 51);
    // A word's index is row * words per row + column, here 20 * 3 + 2 = 62.
    attrib.words[20 * 3 + 2] = 3;
    attrib.words[21 * 3 + 2] = 5;
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    skills.words[50 * 40 + 10] = 3;  // byte 40 = word 10, low byte
    const std::vector<uint8_t> file = MakeTableFile({attrib, skills});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);

    // Builds a template with primary profession 1, one attribute at value 8 and one skill in slot
    // 4. The slots before it stay 0, so the search must carry on past empty ones.
    auto make = [](uint32_t secondary, uint32_t attribute, uint32_t skill) {
        std::vector<uint32_t> t(ACCT_SKILL_TEMPLATE_WORDS, 0);
        t[0] = 1;
        t[1] = secondary;
        t[2] = 1;
        t[3] = attribute;
        t[15] = 8;
        t[27 + 4] = skill;
        return t;
    };
    const struct {
        uint32_t secondary, attribute, skill, used;
    } cases[] = {
        {3, 20, 0, 1},   // by the attribute
        {3, 21, 50, 1},  // by the skill
        {3, 21, 51, 0},  // by neither
        {0, 20, 50, 0},  // no secondary profession
        {5, 21, 0, 1},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> t = make(c.secondary, c.attribute, c.skill);
        EXPECT_EQ(AcctTemplateUsesSecondary(t.data()), c.used);
        // Must follow the check above, because normalizing clears t[1] when the secondary
        // profession is unused.
        EXPECT_EQ(AcctTemplateNormalizeSkills(t.data()), c.used);
        EXPECT_EQ(t[1], c.used ? c.secondary : 0u);
    }
}

TEST_F(AcctCliTest, CinematicCameraAndFrameEvents) {
    EXPECT_EQ(CiCliIsPlaying(), 0u);
    CiCliStart();
    EXPECT_EQ(CiCliIsPlaying(), 1u);
    const float eye[3] = {1, 2, 3}, at[3] = {4, 5, 6};
    CiCliSetCamera(eye, at, 0.75f, 1);
    float e[3], l[3], fov = 0;
    // The starting values of flags and fov differ from the expected ones, so the checks below fail
    // if the call leaves them unwritten.
    uint32_t flags = 9;
    CiCliGetCamera(e, l, 0.5f, &fov, &flags);
    // Each call adds its time step to the clock: 0.5 + 0.25 = 0.75, exact in a float.
    CiCliGetCamera(e, l, 0.25f, &fov, &flags);
    EXPECT_EQ(e[2], 3.0f);
    EXPECT_EQ(l[0], 4.0f);
    EXPECT_EQ(fov, 0.75f);
    EXPECT_EQ(flags, CI_CAMERA_SMOOTH);
    EXPECT_EQ(CiCliGetTime(), 0.75f);
    CiCliScriptStopped();
    CiCliSetCamera(eye, at, 0.75f, 0);
    // A step of 0 reads the camera without moving the clock. Smooth was passed as 0, so only the
    // ended flag remains.
    CiCliGetCamera(e, l, 0, &fov, &flags);
    EXPECT_EQ(flags, CI_CAMERA_ENDED);

    CiCliFadeTo(1.5f, 0xFF000000, 7);
    ASSERT_EQ(g_events.back().code, CI_EVENT_FADE);
    CiCliSetLetterbox(5);
    EXPECT_EQ(g_events.back().code, CI_EVENT_LETTERBOX);
    // The height 5 arrives as 1: the event says on or off, not the value passed.
    EXPECT_EQ(g_events.back().w0, 1u);
    CiCliStop();
    CiCliStop();
    EXPECT_EQ(g_events.back().code, CI_EVENT_END);
    // Fade, letterbox and one end: the second stop posts nothing, nor did the start, the camera
    // calls or the script's stop.
    EXPECT_EQ(g_events.size(), 3u);
    EXPECT_EQ(CiCliIsPlaying(), 0u);
}

}  // namespace
