// The chat module: channel filters, the chat history ring, the edit line's
// history and whisper names, name trimming, the word filter and the comm
// client's local and server lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/Chat.h"
#include "client/game/CommCli.h"
#include "client/game/CtChat.h"
#include "client/game/CtFilter.h"
#include "client/game/Friend.h"
#include "client/game/GuCli.h"
#include "client/net/GcApi.h"

namespace {

// One recorded callback. The words are wide enough to hold a pointer, and some events carry their
// text that way.
struct Event {
    uint32_t code;
    uintptr_t w0, w1;
};
// Shared by the whole file because the callbacks are plain functions with no context argument.
// SetUp empties it before each test.
std::vector<Event> g_events;
// Keeps the two words as they come. A pointer in them is stored without a copy of the text it
// points to.
void pRecord(uint32_t code, uintptr_t w0, uintptr_t w1) { g_events.push_back({code, w0, w1}); }

// The chat modules keep their state outside the tests, so the fixture tears all of them down after
// each test. Otherwise lines, names and filters would carry over into the next one.
class ChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        CharCliInit();
        GameSetBroadcast(pRecord);
    }
    // Runs after every test, also after those that never started the friend list or loaded
    // preferences, so each of these calls must cope with a module that was not started. The
    // broadcast receiver is not reset here; the next SetUp installs pRecord again.
    void TearDown() override {
        ChatStop();
        ChatSetLogWindow(nullptr);
        CtChatShutdown();
        CtFilterShutdown();
        CommCliShutdown();
        FriendShutdown();
        GuCliShutdown();
        CharCliShutdown();
        PrUnload();
        PrSetHooks(nullptr);
    }
};

TEST_F(ChatTest, ChannelFilterPreferences) {
    // channel -> preference, as the channel table gives it.
    const uint32_t expect[CT_CHANNELS] = {4, 9, 83, 8, 83, 83, 6, 83, 83, 7, 83, 9, 10, 83, 83};
    // Preferences without the event system: saving timers go nowhere.
    PrHooks hooks{};
    // The timer hooks do nothing, so changing a preference here never leads to a delayed save.
    hooks.timerSet = [](uint32_t, float) {};
    hooks.timerKill = [](uint32_t) {};
    PrSetHooks(&hooks);
    PrLoad();
    // Clears each preference that the table names except 83. Channels mapped to 83 must count as
    // unfiltered without any flag being touched.
    for (uint32_t pref : {4, 6, 7, 8, 9, 10}) PrSetFlag(pref, 0);
    for (uint32_t c = 0; c < CT_CHANNELS; ++c) {
        EXPECT_EQ(CtChatChannelFilterPref(c), expect[c]) << c;
        EXPECT_EQ(CtChatIsChannelFiltered(c), 0u) << c;
    }
    // Preference 9 serves two channels, so setting this one flag must filter both 1 and 11 and
    // leave the other thirteen alone.
    PrSetFlag(9, 1);
    for (uint32_t c = 0; c < CT_CHANNELS; ++c) {
        const uint32_t filtered = c == 1 || c == 11;
        EXPECT_EQ(CtChatIsChannelFiltered(c), filtered) << c;
        EXPECT_EQ(CtChatChannelIsHidden(c), filtered) << c;
    }
}

TEST_F(ChatTest, HistoryRingKeepsTheNewest256FromTheOldest) {
    uint32_t cursor = 0, channel = 0;
    // An empty history ends at once: the result is null and the channel is set to 15, one past the
    // last valid channel. The end of a full walk looks the same.
    EXPECT_EQ(CtChatLogEnum(&cursor, &channel), nullptr);
    EXPECT_EQ(channel, 15u);

    // The window callback writes to the same list as pRecord, with the channel in w0. The count of
    // 300 below therefore also shows that adding a line sends no broadcast of its own.
    ChatSetLogWindow([](ConstEncodedText, uint32_t channel) {
        g_events.push_back({0, channel, 0});
    });
    for (uint32_t i = 0; i < 300; ++i) {
        const std::u16string line = u"line " + std::u16string(1, char16_t(u'A' + i % 26)) +
                                    std::u16string(i / 26 + 1, u'.');
        ChatLogAddText(line.c_str(), i % CT_CHANNELS);
    }
    EXPECT_EQ(g_events.size(), 300u);  // each line also reached the window
    ChatLogAddText(u"bad channel", 15);
    EXPECT_EQ(g_events.size(), 300u);

    uint32_t n = 0;
    // A cursor of 0 starts the walk at the oldest line; each call then moves it on.
    cursor = 0;
    const char16_t* first = CtChatLogEnum(&cursor, &channel);
    ASSERT_NE(first, nullptr);
    // Line 44 (300 - 256) is the oldest kept: 'A' + 44 % 26 = 'S', 44 / 26 + 1 = 2 dots.
    EXPECT_EQ(std::u16string(first), u"line S..");
    EXPECT_EQ(channel, 44u % 15u);
    // Starts at 1 because the first line has already been read. The call that returns null ends
    // the loop uncounted.
    for (n = 1; CtChatLogEnum(&cursor, &channel); ++n) {
    }
    EXPECT_EQ(n, 256u);
    EXPECT_EQ(channel, 15u);
}

// Lines that come while no log window exists are counted, so that the next
// log shows them as new; setting a window starts the count again.
TEST_F(ChatTest, LinesWithoutALogWindowAreCountedUntilOneIsSet) {
    ChatLogAddText(u"greeting one", 11);
    ChatLogAddText(u"greeting two", 11);
    ChatLogAddText(u"bad channel", 15);
    // Two of the three lines count, because the one on the bad channel was refused.
    EXPECT_EQ(ChatGetUnseenCount(), 2u);
    ChatSetLogWindow([](ConstEncodedText, uint32_t) {});
    EXPECT_EQ(ChatGetUnseenCount(), 0u);
    ChatLogAddText(u"seen", 11);
    EXPECT_EQ(ChatGetUnseenCount(), 0u);
    // Taking the window away starts counting from zero. Neither the two greetings nor the line
    // shown in the window come back, so the next line makes 1.
    ChatSetLogWindow(nullptr);
    ChatLogAddText(u"after the window", 11);
    EXPECT_EQ(ChatGetUnseenCount(), 1u);
}

TEST_F(ChatTest, EditHistoryWalksBothWaysAndSkipsARepeat) {
    EXPECT_EQ(CtChatEditHistoryPrev(), nullptr);
    // The second "two" equals the newest entry and is not stored again, which leaves three texts.
    for (const char16_t* t : {u"one", u"two", u"two", u"three"}) CtChatEditAddHistory(t);
    EXPECT_EQ(std::u16string(CtChatEditHistoryPrev()), u"three");
    EXPECT_EQ(std::u16string(CtChatEditHistoryPrev()), u"two");
    EXPECT_EQ(std::u16string(CtChatEditHistoryPrev()), u"one");
    // Going past the oldest text returns null but leaves the position on it. That is why the next
    // step forward gives "two" and not "one".
    EXPECT_EQ(CtChatEditHistoryPrev(), nullptr);
    EXPECT_EQ(std::u16string(CtChatEditHistoryNext()), u"two");
    EXPECT_EQ(std::u16string(CtChatEditHistoryNext()), u"three");
    EXPECT_EQ(CtChatEditHistoryNext(), nullptr);
    // Puts the walk back past the newest text, so the next step back gives "three" again.
    CtChatEditHistoryReset();
    EXPECT_EQ(std::u16string(CtChatEditHistoryPrev()), u"three");

    // At most 50: after 60 more texts the oldest left is number 10.
    for (int i = 0; i < 60; ++i) CtChatEditAddHistory(std::u16string(1 + i, u'x').c_str());
    // The walk starts without a reset. It still yields all 50 texts, so adding a text also moves
    // the position back to the newest end.
    const char16_t* t = nullptr;
    const char16_t* last = nullptr;
    int count = 0;
    while ((t = CtChatEditHistoryPrev()) != nullptr) {
        last = t;
        ++count;
    }
    EXPECT_EQ(count, 50);
    // Text number i has i + 1 letters, so number 10, the oldest of the 50 kept, has 11.
    EXPECT_EQ(std::u16string(last), std::u16string(11, u'x'));
}

TEST_F(ChatTest, SavedTextsAndWhisperNames) {
    Array<char16_t> text;
    // Starts at 9 so that the 0 read below must have been written by the call.
    uint32_t focus = 9;
    CtChatEditGetSavedMessage(&text, &focus);
    // With nothing saved the array still gets a terminator, so Data() can be read as a string.
    EXPECT_EQ(std::u16string(text.Data()), u"");
    EXPECT_EQ(focus, 0u);
    CtChatEditSetSavedMessage(u"half a sentence", 1);
    // The name has its own text and focus value. Saving it must not disturb the message, which is
    // read back first.
    CtChatEditSetSavedName(u"Friend Name", 0);
    CtChatEditGetSavedMessage(&text, &focus);
    EXPECT_EQ(std::u16string(text.Data()), u"half a sentence");
    EXPECT_EQ(focus, 1u);
    CtChatEditGetSavedName(&text, &focus);
    EXPECT_EQ(std::u16string(text.Data()), u"Friend Name");
    EXPECT_EQ(focus, 0u);

    EXPECT_EQ(CtChatEditGetLastWhisperName(), nullptr);
    // Nine names, one more than the list keeps.
    const char16_t* names[] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I"};
    for (const char16_t* n : names) CtChatEditAddWhisperName(n);
    CtChatEditAddWhisperName(u"C");  // moves to the front
    CtChatEditAddWhisperName(u"C");  // no change, no event
    // Nine new names and the move of "C" to the front make ten events. Adding "C" while it is
    // already in front sends none.
    EXPECT_EQ(g_events.size(), 10u);
    for (const Event& e : g_events) EXPECT_EQ(e.code, CT_EVENT_WHISPER_NAMES);
    // The list holds pointers to the names, so they are copied into strings before the comparison,
    // which then compares text and not addresses.
    Array<const char16_t*> list;
    CtChatEditGetWhisperNames(&list);
    std::vector<std::u16string> got;
    for (const char16_t* n : list) got.emplace_back(n);
    // A fell out when I came; C went to the front.
    EXPECT_EQ(got, (std::vector<std::u16string>{u"C", u"I", u"H", u"G", u"F", u"E", u"D", u"B"}));
    EXPECT_EQ(std::u16string(CtChatEditGetLastWhisperName()), u"C");
}

TEST_F(ChatTest, NameTrimSuffix) {
    // A bracketed tail is cut only where a space precedes it or where it begins the name, so
    // "Word(not a suffix)" stays whole. Cutting repeats, and the spaces before a tail go too: "Two
    // (x) [y]" ends as "Two". The capacity includes the terminator, so 5 leaves the four letters
    // of "Long".
    const struct {
        const char16_t* name;
        uint32_t capacity;
        const char16_t* expect;
    } cases[] = {
        {u"Plain Name", 20, u"Plain Name"},
        {u"Hero Name (Hero)", 20, u"Hero Name"},
        {u"Some One [Guild]", 20, u"Some One"},
        {u"Word(not a suffix)", 20, u"Word(not a suffix)"},
        {u"(all suffix)", 20, u""},
        {u"Long Name Here", 5, u"Long"},
        {u"Two  (x) [y]", 20, u"Two"},
    };
    for (const auto& c : cases) {
        // Holds more than the largest capacity in the table, 20.
        char16_t out[32];
        CtNameTrimSuffix(out, c.name, c.capacity);
        EXPECT_EQ(std::u16string(out), c.expect) << std::u16string(c.name).size();
    }
}

TEST_F(ChatTest, FilterMasksListedWholeWords) {
    // The empty entry must match nothing, and the capitals of the last word must not matter:
    // "heck" in the text is masked by "HECK".
    const char16_t* words[] = {u"darn", u"", u"HECK"};
    CtFilterSetWords(words, 3);
    // Only whole words are masked, so "darned" is left as it is even though it starts with a
    // listed word. Level 0 turns the filter off, while 1 and 2 both mask here.
    const struct {
        const char16_t* in;
        uint32_t level;
        const char16_t* out;
    } cases[] = {
        {u"darn it", 1, u"**** it"},
        {u"Oh heck, DARN!", 2, u"Oh ****, ****!"},
        {u"darned heckle", 1, u"darned heckle"},
        {u"darn it", 0, u"darn it"},
        {u"", 1, u""},
    };
    for (const auto& c : cases) {
        // The filter writes into the text it is given, so it needs a copy that can be changed. It
        // puts one asterisk for each letter, and the length stays the same.
        std::u16string text = c.in;
        CtFilterApply(text.data(), c.level);
        EXPECT_EQ(text, c.out);
    }
}

TEST_F(ChatTest, CommLinesAndServerTextChecks) {
    CommCliPostMessage(10, u"local line");
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].code, COMM_EVENT_LINE);
    EXPECT_EQ(g_events[0].w0, 10u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(g_events[0].w1)), u"local line");

    // Eight letters and no terminator: the text fills its field of 8 and must be refused rather
    // than read further.
    char16_t full[8];
    for (char16_t& c : full) c = u'z';
    EXPECT_EQ(CommCliOnServerText(3, full, 8), 0u);       // no end within its field
    EXPECT_EQ(CommCliOnServerText(15, u"hello", 8), 0u);  // unknown channel
    EXPECT_EQ(CommCliOnServerText(3, u"", 8), 0u);        // empty
    EXPECT_EQ(CommCliOnServerText(3, u"hello", 8), 1u);
    // A check that returns 0 refuses the line. It is asked in addition to the built-in tests
    // above.
    CommCliSetTextCheck([](const char16_t* t) { return t[0] == u'!' ? 0u : 1u; });
    EXPECT_EQ(CommCliOnServerText(3, u"!bad", 8), 0u);
    EXPECT_EQ(CommCliOnServerText(3, u"good", 8), 1u);
    // The local line, "hello" and "good" make three events. Refused lines send nothing, so "good"
    // sits at index 2.
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(g_events[2].w1)), u"good");
}

TEST_F(ChatTest, ServerLinesWithTheirSender) {
    // Holds copies of the strings, because the event passes only a pointer to its record.
    struct Named {
        uint32_t channel;
        std::u16string text, sender, second;
    };
    // Static so that the receiver below can reach them without a capture, which a plain function
    // pointer does not allow. They outlive the test body, so they are cleared by hand.
    static std::vector<Named> named;
    static std::vector<uint32_t> players;
    named.clear();
    players.clear();
    // Takes the place of the fixture's pRecord, so g_events stays empty in this test.
    GameSetBroadcast([](uint32_t code, uintptr_t w0, uintptr_t) {
        if (code == COMM_EVENT_NAMED_LINE) {
            const auto* l = reinterpret_cast<const CommCliNamedLine*>(w0);
            named.push_back({l->channel, l->text, l->sender, l->second});
        } else if (code == COMM_EVENT_PLAYER_LINE) {
            const auto* l = reinterpret_cast<const CommCliPlayerLine*>(w0);
            players.push_back(l->playerId);
        }
    });
    char16_t longName[8];  // no end within the 8-unit name field
    for (char16_t& ch : longName) ch = u'n';
    // "Speaker" has 7 letters and just fits the field of 8 with its terminator. A null second name
    // is allowed, a null sender is not, and a name without an end refuses the whole line.
    const struct {
        const char16_t* sender;
        const char16_t* second;
        uint32_t posted;
    } cases[] = {
        {u"Speaker", nullptr, 1},  {u"Speaker", u"Alias", 1}, {longName, nullptr, 0},
        {u"Speaker", longName, 0}, {nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommCliOnServerNamedText(2, u"hi all", 20, c.sender, c.second, 8), c.posted);
    }
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].sender, u"Speaker");
    // A missing second name arrives as empty text and not as null, so the receiver can use it
    // without a check.
    EXPECT_EQ(named[0].second, u"");
    EXPECT_EQ(named[1].second, u"Alias");
    EXPECT_EQ(named[1].text, u"hi all");
    EXPECT_EQ(CommCliOnServerNamedText(15, u"hi", 20, u"S", nullptr, 20), 0u);

    EXPECT_EQ(CommCliOnServerPlayerText(4, u"from a player", 20, 77), 1u);
    // The text has 13 letters, so no terminator is found within a field of 5 and the line is
    // refused.
    EXPECT_EQ(CommCliOnServerPlayerText(4, u"from a player", 5, 77), 0u);  // longer than its field
    EXPECT_EQ(players, (std::vector<uint32_t>{77}));
}

TEST_F(ChatTest, SentRingKeepsSixteen) {
    // Removes the receiver, so sending and the ring must work with nobody listening.
    GameSetBroadcast(nullptr);
    for (int i = 0; i < 20; ++i) CommCliSendText(std::u16string(1 + i, u's').c_str(), 0);
    // Index 0 is the newest text. The lengths run from 1 to 20, so index 15 has 20 - 15 = 5
    // letters and index 16 is past the sixteen kept.
    EXPECT_EQ(std::u16string(CommCliGetSentText(0)), std::u16string(20, u's'));
    EXPECT_EQ(std::u16string(CommCliGetSentText(15)), std::u16string(5, u's'));
    EXPECT_EQ(CommCliGetSentText(16), nullptr);
    CommCliClearCache();
    EXPECT_EQ(CommCliGetSentText(0), nullptr);
}

TEST_F(ChatTest, NameListFollowsFriendsAndGuildMembers) {
    FriendStart();
    GcFriendRecord a{};
    a.value = 1;
    // Copies three letters without a terminator. The record was zeroed above, and that zero ends
    // the name.
    std::u16string(u"Zed").copy(a.name, 3);
    FriendOnAuthAnswer(&a);
    FriendAdd(u"Local Only", nullptr, 3);  // local lists are not offered
    GuCliMember m{};
    std::u16string(u"Amy Char").copy(m.characterName, 8);
    m.id = 4;
    m.rank = 3;
    GuCliMemberSet(&m);
    // Started after the friends and the member are in place, so the first list already holds both.
    // "Amy Char" stands before "Zed" although the friend came first.
    ChatStart();
    ASSERT_EQ(ChatGetNameCount(), 2u);
    EXPECT_EQ(std::u16string(ChatGetName(0)), u"Amy Char");
    EXPECT_EQ(std::u16string(ChatGetName(1)), u"Zed");
    GuCliMemberRemove(4);
    EXPECT_EQ(ChatGetNameCount(), 2u);  // until the event arrives
    // The name list is a snapshot that is built again on a social event. Changing the guild alone
    // does not touch it, so the order of these steps matters.
    ChatOnSocialEvent(GU_EVENT_MEMBER_REMOVED);
    EXPECT_EQ(ChatGetNameCount(), 1u);
    EXPECT_EQ(ChatGetName(1), nullptr);
}

}  // namespace

// The dump keeps the lines of channels that show, oldest first: with flag
// preference 9 set, channels 1 and 11 are filtered out (the channel table).
TEST_F(ChatTest, DumpSkipsFilteredChannels) {
    PrHooks hooks{};
    hooks.timerSet = [](uint32_t, float) {};
    hooks.timerKill = [](uint32_t) {};
    PrSetHooks(&hooks);
    PrLoad();
    // Starts from known flags, so that the one set next is the only filter at work.
    for (uint32_t pref : {4, 6, 7, 8, 9, 10}) PrSetFlag(pref, 0);
    PrSetFlag(9, 1);
    ChatLogAddText(u"one", 3);
    ChatLogAddText(u"guild", 11);
    ChatLogAddText(u"two", 0);
    ChatLogAddText(u"alliance", 1);
    // Static so that the receiver can write to it without a capture. The starting text tells a
    // dump that never came from one that came empty.
    static std::u16string s_dumped;
    s_dumped = u"(nothing)";
    CtChatDump();  // no receiver: nothing happens
    EXPECT_EQ(s_dumped, u"(nothing)");
    CtChatSetDumpReceiver([](const char16_t* text) { s_dumped = text; });
    CtChatDump();
    // Each line ends with a newline, the last one too, and a skipped line leaves no gap.
    EXPECT_EQ(s_dumped, u"one\ntwo\n");
    CtChatSetDumpReceiver(nullptr);
}

// Lines that come while no chat log exists wait for it: the log takes them
// oldest first with every field of their event, once; a full list drops its
// oldest line; while a log exists nothing is kept. The events go out as always.
namespace held {
// A copy of a held line that owns its strings, so it can be examined after the call that handed
// the line over has returned.
struct Taken {
    uint32_t event, channel;
    std::u16string text, sender, second;
    uint32_t player;
};
std::vector<Taken> g_taken;
void pTake(const CommCliHeldLine* h, void*) {
    g_taken.push_back({h->event, h->channel, h->text, h->sender, h->second, h->playerId});
}
// Does nothing with the line. Having a window set at all is what tells the comm client that a log
// exists.
void pLogWindow(ConstEncodedText, uint32_t) {}
}  // namespace held

TEST_F(ChatTest, LinesBeforeTheChatLogAreKeptForIt) {
    held::g_taken.clear();
    ASSERT_EQ(CommCliOnServerText(10, u"welcome", COMM_LINE_CHARS), 1u);
    ASSERT_EQ(CommCliOnServerNamedText(3, u"hello", COMM_LINE_CHARS, u"Ada Stone", nullptr,
                                       COMM_NAME_CHARS),
              1u);
    ASSERT_EQ(CommCliOnServerPlayerText(11, u"thanks", COMM_LINE_CHARS, 2), 1u);
    // Local lines are held just like server lines, so this one is the fourth.
    CommCliPostMessage(7, u"local");
    EXPECT_EQ(g_events.size(), 4u) << "the events still go out at once";
    // A refused line is not kept.
    EXPECT_EQ(CommCliOnServerText(15, u"bad channel", COMM_LINE_CHARS), 0u);

    // Returns how many lines it handed over and empties the list, as the second call below shows.
    EXPECT_EQ(CommCliTakeHeldLines(held::pTake, nullptr), 4u);
    ASSERT_EQ(held::g_taken.size(), 4u);
    const held::Taken& a = held::g_taken[0];
    EXPECT_EQ(a.event, uint32_t{COMM_EVENT_LINE});
    EXPECT_EQ(a.channel, 10u);
    EXPECT_EQ(a.text, u"welcome");
    const held::Taken& b = held::g_taken[1];
    EXPECT_EQ(b.event, uint32_t{COMM_EVENT_NAMED_LINE});
    EXPECT_EQ(b.channel, 3u);
    EXPECT_EQ(b.text, u"hello");
    EXPECT_EQ(b.sender, u"Ada Stone");
    EXPECT_EQ(b.second, u"");
    const held::Taken& c = held::g_taken[2];
    EXPECT_EQ(c.event, uint32_t{COMM_EVENT_PLAYER_LINE});
    EXPECT_EQ(c.channel, 11u);
    EXPECT_EQ(c.text, u"thanks");
    EXPECT_EQ(c.player, 2u);
    EXPECT_EQ(held::g_taken[3].text, u"local");
    EXPECT_EQ(CommCliTakeHeldLines(held::pTake, nullptr), 0u) << "taken once";

    // 64 kept: of 70 lines the last 64, from line 6 on.
    for (int i = 0; i < 70; ++i) {
        // Letter and digit together make each of the 70 lines different: 6 gives "G0", and 69
        // gives 69 % 26 = 17 and 69 / 26 = 2, so "R2".
        const std::u16string t = u"line " + std::u16string(1, char16_t(u'A' + i % 26)) +
                                 std::u16string(1, char16_t(u'0' + i / 26));
        CommCliOnServerText(3, t.c_str(), COMM_LINE_CHARS);
    }
    // The first four lines must go, or they would be counted with the next ones.
    held::g_taken.clear();
    EXPECT_EQ(CommCliTakeHeldLines(held::pTake, nullptr), COMM_HELD_LINES);
    ASSERT_EQ(held::g_taken.size(), 64u);
    EXPECT_EQ(held::g_taken.front().text, u"line G0");
    EXPECT_EQ(held::g_taken.back().text, u"line R2");

    // With a log in place nothing waits.
    ChatSetLogWindow(held::pLogWindow);
    CommCliOnServerText(3, u"seen at once", COMM_LINE_CHARS);
    // The line went straight to the log, so holding it too would show it twice.
    EXPECT_EQ(CommCliTakeHeldLines(held::pTake, nullptr), 0u);
}
