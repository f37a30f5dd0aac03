/*
 * Drives the preference store from outside: a value is set or loaded, then the getters, recorded
 * events, pending marks and timers show what came of it. PrTestWorld plays the surroundings, with
 * a clock moved by hand, the events sent, upload counts and timer due times. Load reads the file
 * and settles the defaults, so a test that needs its own hooks, file or device settings prepares
 * them before calling it. Upload slot 0 counts account saves and slot 1 character saves, while
 * local values go to a file.
 */
#include "client/core/PrApi.h"

#include "Base/rtl/ProfileFile.h"
#include "PrTestFixture.h"

namespace {

using PrApiTest = PrFixture;

TEST_F(PrApiTest, FlagChangesCompareAsTruthAndSendEvents) {
    Load();
    ASSERT_EQ(PrGetFlag(18), 1u);
    PrSetFlag(18, 5);  // still set: nothing happens
    EXPECT_EQ(PrTestWorld::events.Count(), 0u);
    EXPECT_EQ(PrGetFlag(18), 1u);
    EXPECT_EQ(PrStoreIsPending(PR_STORE_ACCOUNT), 0u);
    // The stored 1 and the 5 are both true, so this is the first real change. It sends one event
    // with the flag index and new value, and marks the account store for saving.
    PrSetFlag(18, 0);
    ASSERT_EQ(PrTestWorld::events.Count(), 1u);
    EXPECT_EQ(PrTestWorld::events[0].code, PR_EVENT_FLAG);
    EXPECT_EQ(PrTestWorld::events[0].word0, 18u);
    EXPECT_EQ(PrTestWorld::events[0].word1, 0u);
    EXPECT_EQ(PrStoreIsPending(PR_STORE_ACCOUNT), 1u);
}

TEST_F(PrApiTest, SetNumberAlwaysAnnouncesTheStoredValue) {
    Load();
    uint32_t before = PrGetNumber(1);
    PrSetNumber(1, before);
    ASSERT_EQ(PrTestWorld::events.Count(), 1u);
    EXPECT_EQ(PrTestWorld::events[0].code, PR_EVENT_NUMBER);
    EXPECT_EQ(PrTestWorld::events[0].word1, before);
    // The event goes out even for an equal value, but an equal value leaves the store unmarked, so
    // no save is scheduled for it.
    EXPECT_EQ(PrStoreIsPending(PR_STORE_LOCAL), 0u);
    PrSetNumber(PR_NUMBER_SCREEN_SIZE_X, 300);  // not strict: clamped to 640
    EXPECT_EQ(PrGetNumber(PR_NUMBER_SCREEN_SIZE_X), 640u);
    EXPECT_EQ(PrTestWorld::events.Last().word1, 640u);
}

TEST_F(PrApiTest, LocalFileValuesGoThroughTheRangeRules) {
    // The file has to be written before Load reads it. Out-of-range numbers are not all treated
    // alike: a screen width of 300 is raised to 640, while a music volume of 150 becomes 0, not
    // its default of 75. Any nonzero flag value, here 7, is kept as 1.
    WritePrefs(
        "ScreenSizeX=300\r\nVolMusic=150\r\nVolUi=40\r\nUiScale=9\r\nWindowed=7\r\nEmail=a@b.c\r\n"
        "Language=7\r\n");
    Load();
    EXPECT_EQ(PrGetNumber(PR_NUMBER_SCREEN_SIZE_X), 640u);
    EXPECT_EQ(PrGetNumber(PR_NUMBER_VOL_MUSIC), 0u);
    EXPECT_EQ(PrGetNumber(28), 40u);
    EXPECT_EQ(PrGetFlag(46), 1u);
    EXPECT_EQ(PrGetString(0)[0], u'a');
    // 7 is within the kept range but not a text language: it becomes 0.
    EXPECT_EQ(PrGetNumber(10), 0u);
    // A choice index past its list is clamped to the last entry.
    EXPECT_EQ(PrGetEnumIndex(PR_CHOICE_UI_SCALE), 3u);
    // This getter returns the listed value rather than its index: the last entry, index 3, holds
    // 2.
    EXPECT_EQ(PrGetEnum(PR_CHOICE_UI_SCALE), 2);
    // Loading from the file schedules nothing.
    EXPECT_EQ(PrStoreIsPending(PR_STORE_LOCAL), 0u);
}

TEST_F(PrApiTest, DefaultsFollowTheTablesAndTheAdapter) {
    // The device values must be in place before Load, which picks the quality defaults from them.
    PrTestWorld::caps = 0x40 | 0x1000 | 0x100000;
    PrTestWorld::memory = 128u << 20;
    Load();
    EXPECT_EQ(PrGetNumber(PR_NUMBER_SCREEN_SIZE_X), 1024u);
    EXPECT_EQ(PrGetNumber(PR_NUMBER_VOL_MUSIC), 75u);
    EXPECT_EQ(PrGetNumber(3), 18u);
    EXPECT_EQ(PrGetNumber(4), 7u);
    EXPECT_EQ(PrGetEnum(PR_CHOICE_UI_SCALE), 0);
    EXPECT_EQ(PrGetEnum(PR_CHOICE_REFLECTIONS), 2);
    EXPECT_EQ(PrGetEnum(PR_CHOICE_SHADOW_QUALITY), 2);
    EXPECT_EQ(PrGetEnum(PR_CHOICE_TERRAIN_QUALITY), 3);
    EXPECT_EQ(PrGetFlag(PR_FLAG_POST_PROCESS), 1u);
    EXPECT_EQ(PrGetNumber(PR_NUMBER_TEXTURE_LOD), 0u);
    EXPECT_EQ(PrIsWindowOpen(0), 1u);
    EXPECT_EQ(PrIsWindowOpen(50), 0u);
    // PrTestWorld is static, so these values would otherwise outlive the test body.
    PrTestWorld::caps = 0;
    PrTestWorld::memory = 0;
}

TEST_F(PrApiTest, AdapterRecommendationsFromTheDevice) {
    struct Case {
        uint32_t caps, memMb, a, b;
        uint32_t out[6];
    } cases[] = {
        {0x40 | 0x1000 | 0x100000, 128, 2, 2, {1, 1, 3, 2, 3, 0}},
        {0x40, 32, 1, 0, {0, 0, 1, 1, 2, 0}},
        {0x40, 16, 0, 0, {0, 0, 0, 1, 1, 1}},
        {0, 8, 1, 1, {0, 0, 0, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        // The hook lambda captures nothing, so it can reach the row only through a static
        // variable, refreshed on each pass.
        static Case current;
        current = c;
        PrHooks h{};
        // Settings 18, 23 and 19 answer with the row's caps, memory and a; any other index answers
        // with b. Memory is handed over in bytes, so 128 becomes 128 << 20 = 134217728.
        h.devGetSetting = [](uint32_t s) -> uint32_t {
            return s == 18   ? current.caps
                   : s == 23 ? current.memMb << 20
                   : s == 19 ? current.a
                             : current.b;
        };
        PrSetHooks(&h);
        uint32_t out[6];
        PrGetAdapterDefaults(1, out);
        for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(out[i], c.out[i]) << c.memMb << " " << i;
    }
}

TEST_F(PrApiTest, UnlistedChoiceValueStoresIndexZero) {
    Load();
    PrSetEnum(PR_CHOICE_UI_SCALE, 7);
    EXPECT_EQ(PrGetEnumIndex(PR_CHOICE_UI_SCALE), 0u);
    // Index 0 of this list holds -1, so an unlisted 7 reads back as -1, not as 7 and not as the
    // previous choice.
    EXPECT_EQ(PrGetEnum(PR_CHOICE_UI_SCALE), -1);
}

TEST_F(PrApiTest, SavesCoalesceOnTheTimers) {
    Load();
    PrTestWorld::now = 10000;
    PrSetFlag(0, 1);
    // The change at 10000 starts a wait of 3000 ms, due at 13000. The one at 11000 joins that save
    // without pushing it to 14000, so a single upload covers both.
    PrTestWorld::AdvanceTo(11000);
    PrSetFlag(1, 1);
    PrTestWorld::AdvanceTo(12999);
    EXPECT_EQ(PrTestWorld::uploads[0], 0u);
    PrTestWorld::AdvanceTo(13000);
    EXPECT_EQ(PrTestWorld::uploads[0], 1u);
    PrTestWorld::AdvanceTo(30000);
    EXPECT_EQ(PrTestWorld::uploads[0], 1u);

    // A window move, then a flag change a second later: saved 3 s after the move.
    PrWindow w{1, {10, 20, 110, 220}};
    PrSetWindow(3, &w);
    // A window move on its own waits 120000 ms, which puts this save at 150000.
    EXPECT_EQ(PrTestWorld::timerDueMs[PR_STORE_ACCOUNT], 30000 + 120000);
    PrTestWorld::AdvanceTo(31000);
    PrSetFlag(0, 0);
    // The flag change shortens the wait, but the 3000 ms count from the first unsaved change at
    // 30000, giving 33000 rather than 34000.
    EXPECT_EQ(PrTestWorld::timerDueMs[PR_STORE_ACCOUNT], 33000);
    PrTestWorld::AdvanceTo(33000);
    EXPECT_EQ(PrTestWorld::uploads[0], 2u);
}

TEST_F(PrApiTest, PendingChangesAreFlushedOnQuit) {
    Load();
    PrSetNumber(PR_NUMBER_VOL_MUSIC, 20);
    PrSetFlag(11, 0);  // character store
    PrOnQuit(nullptr, nullptr);
    EXPECT_EQ(PrTestWorld::uploads[1], 1u);
    EXPECT_EQ(PrStoreIsPending(PR_STORE_LOCAL), 0u);
    // A due time of -1 means that no timer is running; the flush also cancels the one it made
    // needless.
    EXPECT_EQ(PrTestWorld::timerDueMs[PR_STORE_LOCAL], -1);
    // The local value reached the "Prefs" file.
    PrUnload();
    Load();
    // The default is 75, so 20 can only have come back through the file.
    EXPECT_EQ(PrGetNumber(PR_NUMBER_VOL_MUSIC), 20u);
    PrOnQuit(nullptr, nullptr);  // nothing pending: nothing sent
    EXPECT_EQ(PrTestWorld::uploads[1], 1u);
}

TEST_F(PrApiTest, ResetAccountDropsPendingSaves) {
    Load();
    PrSetFlag(0, 1);
    PrResetAccount();
    EXPECT_EQ(PrGetFlag(0), 0u);
    // The reset cancels the timer as well as the pending mark. Otherwise the flush below would
    // upload the account store.
    EXPECT_EQ(PrTestWorld::timerDueMs[PR_STORE_ACCOUNT], -1);
    PrFlush();
    EXPECT_EQ(PrTestWorld::uploads[0], 0u);
}

TEST_F(PrApiTest, MappedNumbersKeepTheirStoredPairs) {
    Load();
    EXPECT_EQ(PrMappedCount(), 0u);
    PrSetNumber(0, 1);  // stored as 5
    ASSERT_EQ(PrMappedCount(), 1u);
    // The pair is keyed by the wire id, 27, and not by the client's number index, 0.
    EXPECT_EQ(PrMappedGet(0).internal, 27u);
    EXPECT_EQ(PrMappedGet(0).stored, 5u);
    EXPECT_EQ(PrNumberStoredValue(0), 5u);
    PrSetNumber(0, 2);  // stored equals internal: pair removed
    EXPECT_EQ(PrMappedCount(), 0u);
    PrCoreSetNumberStored(0, 5);
    EXPECT_EQ(PrGetNumber(0), 1u);
    PrCoreSetNumberStored(0, 99);  // not in the table: skipped
    EXPECT_EQ(PrGetNumber(0), 1u);
}

TEST_F(PrApiTest, PartySortMapsPlainListToStoredZero) {
    // Without a mapping hook the built-in table of number 0 holds: client 1
    // (plain list) is stored as 0, client 0 (paired) as 1, on wire id 27.
    PrHooks h{};
    // These hooks replace the fixture's whole set, so the recording ones are put back by hand and
    // only the mapping hook stays empty.
    h.broadcast = PrTestWorld::Broadcast;
    h.timerSet = PrTestWorld::TimerSet;
    h.timerKill = PrTestWorld::TimerKill;
    h.timeNowMs = PrTestWorld::Now;
    PrSetHooks(&h);
    Load();
    EXPECT_EQ(PrGetNumber(PR_NUMBER_AUTO_TOURN_PARTY_SORT), 1u);
    EXPECT_EQ(PrNumberStoredValue(PR_NUMBER_AUTO_TOURN_PARTY_SORT), 0u);
    PrSetNumber(PR_NUMBER_AUTO_TOURN_PARTY_SORT, 0);
    EXPECT_EQ(PrNumberStoredValue(PR_NUMBER_AUTO_TOURN_PARTY_SORT), 1u);
    ASSERT_EQ(PrMappedCount(), 1u);
    EXPECT_EQ(PrMappedGet(0).internal, 27u);
    EXPECT_EQ(PrMappedGet(0).stored, 1u);
    // A stored 0 from the server reads back as the plain list.
    PrCoreSetNumberStored(PR_NUMBER_AUTO_TOURN_PARTY_SORT, 0);
    EXPECT_EQ(PrGetNumber(PR_NUMBER_AUTO_TOURN_PARTY_SORT), 1u);
    PrCoreSetNumberStored(PR_NUMBER_AUTO_TOURN_PARTY_SORT, 1);
    EXPECT_EQ(PrGetNumber(PR_NUMBER_AUTO_TOURN_PARTY_SORT), 0u);
}

TEST_F(PrApiTest, WindowsCompareRoundedAndConvertToPlacements) {
    Load();
    PrWindow w;
    PrGetWindow(2, &w);
    w.rect[0] = 0.4f;  // rounds to the same integer: no change
    PrSetWindow(2, &w);
    EXPECT_EQ(PrTestWorld::events.Count(), 0u);
    EXPECT_EQ(PrIsWindowDefault(2), 1u);
    PrSetWindowOpen(2, 0);
    ASSERT_EQ(PrTestWorld::events.Count(), 1u);
    EXPECT_EQ(PrTestWorld::events[0].code, PR_EVENT_WINDOW);
    // A window counts as default only while its open state matches too, so closing it is enough.
    EXPECT_EQ(PrIsWindowDefault(2), 0u);
    PrResetWindow(2);
    EXPECT_EQ(PrIsWindowDefault(2), 1u);

    PrWindow in{1 | 2 | 4 | 8 | 32, {1, 2, 3, 4}};
    PrPlacement p;
    PrWindowToPlacement(&in, &p);
    // Window flags 2, 4, 8 and 32 become 1, 2, 16 and 4, while the open bit 1 is dropped. The
    // second and fourth rectangle values trade places, so 2 and 4 arrive as 4 and 2.
    EXPECT_EQ(p.flags, 1u | 2u | 16u | 4u);
    EXPECT_EQ(p.rect[1], 4.0f);
    EXPECT_EQ(p.rect[3], 2.0f);
    PrWindow back;
    // The placement carries no open bit, so the way back takes it from window 5 itself, which must
    // be open for the flags to match.
    PrSetWindowOpen(5, 1);
    PrWindowFromPlacement(5, &p, &back);
    EXPECT_EQ(back.flags, in.flags);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(back.rect[i], in.rect[i]);
}

TEST_F(PrApiTest, PlacementFlagsMapBitByBit) {
    Load();
    // Each window flag and the placement flag it becomes; the open bit stays with the window.
    struct Case {
        uint32_t window, placement;
    } cases[] = {{2, 1}, {4, 2}, {8, 16}, {16, 8}, {32, 4}, {1, 0}};
    // Window 5 is closed here so that the way back adds no open bit to the single flag under test.
    PrSetWindowOpen(5, 0);
    for (const Case& c : cases) {
        PrWindow in{c.window, {0, 0, 0, 0}};
        PrPlacement p;
        PrWindowToPlacement(&in, &p);
        EXPECT_EQ(p.flags, c.placement) << c.window;
        // The open bit leaves nothing in the placement, so there is nothing to convert back.
        if (c.placement == 0) continue;
        PrWindow back;
        PrWindowFromPlacement(5, &p, &back);
        EXPECT_EQ(back.flags, c.window) << c.placement;
    }
}

TEST_F(PrApiTest, ChatFilterLevel) {
    Load();
    PrSetChatFilterLevel(2);
    EXPECT_EQ(PrGetChatFilterLevel(), 2u);
    PrSetChatFilterLevel(0);
    EXPECT_EQ(PrGetChatFilterLevel(), 0u);
    PrSetChatFilterLevel(1);
    EXPECT_EQ(PrGetChatFilterLevel(), 1u);
}

TEST_F(PrApiTest, StringsCompareByTheirRow) {
    Load();
    // Starting from an empty string makes the next call a change whatever was loaded.
    PrSetString(0, u"");
    PrSetString(0, u"Me@Here");
    EXPECT_EQ(PrStoreIsPending(PR_STORE_LOCAL), 1u);
    // Saving clears the pending mark, so the check after the next call sees that call alone.
    PrSaveStore(PR_STORE_LOCAL);
    PrSetString(0, u"me@here");  // compared ignoring case: unchanged
    EXPECT_EQ(PrStoreIsPending(PR_STORE_LOCAL), 0u);
    EXPECT_EQ(PrGetString(0)[0], u'M');
    PrSetString(1, u"AB");
    PrSaveStore(PR_STORE_ACCOUNT);
    PrSetString(1, u"ab");  // case-sensitive
    EXPECT_EQ(PrStoreIsPending(PR_STORE_ACCOUNT), 1u);
}

using PrApiDeathTest = PrFixture;

// Each EXPECT_EXIT statement runs in a child process, so a fatal exit leaves this process and its
// loaded store intact for the next check.
TEST_F(PrApiDeathTest, ProgrammingErrorsAreFatal) {
    EXPECT_EXIT(PrGetFlag(0), testing::ExitedWithCode(1), "PrApi");
    Load();
    // The volume is strict: a caller passing 150 is fatal, although the same number in the file
    // merely becomes 0.
    EXPECT_EXIT(PrSetNumber(PR_NUMBER_VOL_MUSIC, 150), testing::ExitedWithCode(1), "PrApi");
    EXPECT_EXIT(PrGetFlag(PR_FLAGS), testing::ExitedWithCode(1), "PrApi");
    uint32_t keys[PR_KEYS] = {};
    EXPECT_EXIT(PrSetKeyMap(116, keys), testing::ExitedWithCode(1), "PrApi");
}

}  // namespace
