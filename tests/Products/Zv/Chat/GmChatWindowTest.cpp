// The chat window over the real frame system, controls and chat module: the
// outgoing text per tab, the whisper line's length, sending and the sent-text
// history, the slash commands, the character check, the guild tabs and the
// saved state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChatWindowFixture.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Chat/GmChatLog.h"
#include "Products/Zv/Chat/GmChatWindow.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/core/PrApi.h"
#include "client/core/WebPage.h"
#include "client/game/CharCli.h"
#include "client/game/Chat.h"
#include "client/game/CommCli.h"
#include "client/game/CtChat.h"
#include "client/game/GuCli.h"
#include "client/net/GcAccount.h"

namespace {

// The events the window broadcasts, as "event" or "event:url".
std::vector<std::string>& ChatWindowEvents() {
    // The vector is built on the first call and lives until the program ends, so events of one
    // test are still there in the next unless they are cleared. The listener and the tests share
    // it.
    static std::vector<std::string> e;
    return e;
}

// Records the help and URL events in order of arrival, then hands each message to the default
// procedure. For a URL, w is read as a pointer to narrow characters, and the text is copied into
// the record during the call, so the pointer need not stay valid afterwards.
uint32_t pChatWindowListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_CHAT_EVENT_HELP) ChatWindowEvents().push_back("help");
    if (msg->msgId == UI_EVENT_URL_OPEN)
        ChatWindowEvents().push_back(std::string("url:") + reinterpret_cast<const char*>(w));
    return FrDefProc(msg, w, l);
}

const OsUrlSites kChatWindowSites = {"http://p",      "http://w",   "http://a",
                                     "http://s",      "http://pub", "http://help",
                                     "http://helpeu", "http://jp",  "http://promo"};

class GmChatWindowTest : public ChatWindowTest {
protected:
    void SetUp() override {
        // The base fixture goes first because the lines below use what it provides, such as
        // m_parent for the listener.
        ChatWindowTest::SetUp();
        Texts(63458);      // the texts up to the refused-insert notice
        PrSetFlag(47, 0);  // no chat hint
        // The refused-character test depends on this territory: it expects Hangul to be turned
        // down on the local channel.
        GcSetTerritory(0);
        OsUrlSetSites(&kChatWindowSites);
        ChatWindowEvents().clear();
        m_listener = FrCreate(m_parent, 0, 9, pChatWindowListener, 0, nullptr);
        FrSubscribe(m_listener, GM_CHAT_EVENT_HELP);
        FrSubscribe(m_listener, UI_EVENT_URL_OPEN);
    }
    void TearDown() override {
        OsUrlSetSites(nullptr);
        // Sent texts and chat history must not survive into the next test, where LastSent has to
        // start from "(none)". The base fixture is torn down last, as it was set up first.
        CommCliShutdown();
        CommCliClearCache();
        CtChatShutdown();
        ChatStop();
        ChatWindowTest::TearDown();
    }
    // Sets neither state nor tab, so a second window made in the same test shows what the first
    // one left behind. Settle runs before the caller looks at the children.
    FrameId MakeChat() {
        const FrameId chat = FrCreate(m_parent, 0, 12, GmChatProc, 0, u"Chat");
        FrSetPosition(chat, FrPoint{0, 0}, FrSize{700, 500});
        Settle();
        return chat;
    }
    static std::u16string Text(FrameId edit) {
        // Zero-filled, so an untouched buffer reads as an empty string, and larger than the
        // longest message the line takes.
        char16_t buffer[256] = {};
        CtlEditGetText(edit, 256, buffer);
        return buffer;
    }
    static FrameId MessageLine(FrameId chat) { return FrGetChild(chat, GM_CHAT_CHILD_MESSAGE); }
    static FrameId NameLine(FrameId chat) { return FrGetChild(chat, GM_CHAT_CHILD_NAME); }
    // Types a text into the message line and presses Return.
    static void TypeAndSend(FrameId chat, const char16_t* text) {
        // Replaces the whole line instead of adding to it, so a second call also removes whatever
        // an earlier, unsent call left there.
        CtlEditSetText(MessageLine(chat), text);
        Action(MessageLine(chat), 20);
    }
    // Index 0 is the newest text. A null result turns into "(none)", so a test can compare
    // "nothing was sent" like any other string; the copy also stays valid when the comm client's
    // cache is cleared.
    static std::u16string LastSent() {
        const char16_t* s = CommCliGetSentText(0);
        return s ? s : u"(none)";
    }
    FrameId m_listener = 0;
};

TEST(GmChatWindowText, OutgoingTextCarriesTheTabsPrefix) {
    struct {
        const char16_t* message;
        uint32_t tab;
        const char16_t* name;
        std::u16string out;
    } const cases[] = {
        {u"hi", 0, u"", u"!hi"},
        {u"hi", 1, u"", u"%hi"},
        {u"hi", 2, u"", u"@hi"},
        {u"hi", 3, u"", u"#hi"},
        {u"hi", 4, u"", u"$hi"},
        {u"hi", 5, u"Red Fox", u"\"Red Fox,hi"},
        {u"@guild", 3, u"", u"@guild"},  // a typed prefix goes out as it stands
        {u"\"Ann,hi", 0, u"", u"\"Ann,hi"},
        {u"/help", 5, u"Red Fox", u"/help"},
        {u"!x", 4, u"", u"!x"},
        {u"a!b", 4, u"", u"$a!b"},
    };
    // Only a prefix at the very start counts: "!x" on tab 4 stays "!x", while "a!b" becomes
    // "$a!b". The name matters only on tab 5, and even there "/help" passes unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.out.begin(), c.out.end()));
        EXPECT_EQ(GmChatComposeText(c.message, c.tab, c.name), c.out);
    }
}

TEST(GmChatWindowText, WhisperLineLeavesRoomForTheNameAndPrefix) {
    // 122 characters in all: prefix, name, "," and the message.
    EXPECT_EQ(GmChatMessageMaxChars(5, 20), 100u);
    // An empty name still costs the prefix and the comma: 122 - 1 - 0 - 1 = 120.
    EXPECT_EQ(GmChatMessageMaxChars(5, 0), 120u);
    // Off the whisper tab the name length is ignored and only the prefix is taken off: 122 - 1 =
    // 121.
    EXPECT_EQ(GmChatMessageMaxChars(0, 20), 121u);
    EXPECT_EQ(GmChatMessageMaxChars(3, 0), 121u);
}

TEST(GmChatWindowText, MessageLineColourFollowsTheTab) {
    // The chat colour table: tab 0 channel 3's message colour, tabs 1-4 the
    // sender colours of channels 0, 9, 11, 12, tab 5 channel 14's message colour.
    const uint32_t colours[GM_CHAT_TABS] = {0xFFFFFFFF, 0xFFFFC060, 0xFF00FF60,
                                            0xFF80C0FF, 0xFFFFC0C4, 0xFFE0E0E0};
    for (uint32_t tab = 0; tab < GM_CHAT_TABS; ++tab) {
        EXPECT_EQ(GmChatLineColor(tab, u"hi", 0), colours[tab]) << tab;
        EXPECT_EQ(GmChatLineColor(tab, u"/who", 0), 0xFFFFFFFFu) << "a command is white";
        // The third argument is non-zero when the text has refused characters, and that overrides
        // the tab's colour on every tab.
        EXPECT_EQ(GmChatLineColor(tab, u"hi", 8), 0xFFFFFFFFu) << "refused characters: white";
    }
}

TEST_F(GmChatWindowTest, LineSentOnATabGoesOutWithItsPrefixAndTheHistoryBringsItBack) {
    const FrameId chat = MakeChat();
    GmChatSetState(chat, GM_CHAT_STATE_TYPING, 3);
    TypeAndSend(chat, u"hello there");
    EXPECT_EQ(LastSent(), u"#hello there");
    EXPECT_EQ(Text(MessageLine(chat)), u"");
    EXPECT_EQ(FrSendMsg(chat, GM_CHAT_IS_CLOSED, 0, 0), 1u) << "sending leaves the typing state";
    // Sending has left the typing state, so it is set again before each new message.
    GmChatSetState(chat, GM_CHAT_STATE_TYPING, 3);
    TypeAndSend(chat, u"second");
    EXPECT_EQ(LastSent(), u"#second");
    GmChatSetState(chat, GM_CHAT_STATE_TYPING, 3);
    // Action 28 steps back through the sent texts, 31 forward again.
    Action(MessageLine(chat), 28);
    // The text was sent as "#second" but comes back without its prefix, so sending it again would
    // not double the "#".
    EXPECT_EQ(Text(MessageLine(chat)), u"second");
    Action(MessageLine(chat), 28);
    EXPECT_EQ(Text(MessageLine(chat)), u"hello there");
    Action(MessageLine(chat), 31);
    EXPECT_EQ(Text(MessageLine(chat)), u"second");
    // Escape empties the line and leaves typing.
    Action(MessageLine(chat), 9);
    EXPECT_EQ(Text(MessageLine(chat)), u"");
    EXPECT_EQ(FrSendMsg(chat, GM_CHAT_IS_CLOSED, 0, 0), 1u);
    FrDestroy(chat);
}

TEST_F(GmChatWindowTest, UnsentTextStaysOnATabSwitchAndInTheNextWindow) {
    FrameId chat = MakeChat();
    GmChatSetState(chat, GM_CHAT_STATE_OPEN, 3);
    CtlEditSetText(MessageLine(chat), u"half a thought");
    // The player picks tab 4 on the tab strip.
    FrNotifyParent(FrGetChild(chat, GM_CHAT_CHILD_TABS), CTLPAGE_NOTIFY_SELECTED, 4, 0);
    EXPECT_EQ(Text(MessageLine(chat)), u"half a thought");
    // The unsent text has to outlive the frame: the edit control that held it is destroyed here.
    FrDestroy(chat);
    chat = MakeChat();
    EXPECT_EQ(Text(MessageLine(chat)), u"half a thought");
    Action(MessageLine(chat), 20);
    EXPECT_EQ(LastSent(), u"$half a thought") << "the next window keeps tab 4";
    FrDestroy(chat);
    chat = MakeChat();
    EXPECT_EQ(Text(MessageLine(chat)), u"") << "a sent text is not kept";
    FrDestroy(chat);
}

TEST_F(GmChatWindowTest, BlankMessagesAndEmptyLinesAreNotSent) {
    const FrameId chat = MakeChat();
    // A space, spaces with a tab, and an empty line. Typing is set in each round, so no case
    // depends on the state the one before it left.
    for (const char16_t* text : {u" ", u"  \t", u""}) {
        GmChatSetState(chat, GM_CHAT_STATE_TYPING, 3);
        TypeAndSend(chat, text);
        EXPECT_EQ(LastSent(), u"(none)");
    }
    FrDestroy(chat);
}

TEST_F(GmChatWindowTest, WhisperTabWithATwentyCharacterNameTakesAHundredCharacters) {
    const FrameId chat = MakeChat();
    // This one message selects the whisper tab and fills in the name, which is exactly 20
    // characters long.
    FrSendMsg(chat, GM_CHAT_WHISPER, reinterpret_cast<FrWord>(u"Abcdefghij Klmnopqrs"), 0);
    EXPECT_EQ(Text(NameLine(chat)), u"Abcdefghij Klmnopqrs");
    // 130 characters are more than any tab allows, so the cut must come from the line's limit: 122
    // - 1 - 20 - 1 = 100.
    const std::u16string longText(130, u'x');
    CtlEditSetText(MessageLine(chat), longText.c_str());
    EXPECT_EQ(Text(MessageLine(chat)), std::u16string(100, u'x'));
    Action(MessageLine(chat), 20);
    // Prefix 1, name 20, comma 1 and message 100 add up to the full 122 characters.
    EXPECT_EQ(LastSent(), u"\"Abcdefghij Klmnopqrs," + std::u16string(100, u'x'));
    FrDestroy(chat);
}

TEST_F(GmChatWindowTest, SlashCommandsRunHereAndOthersGoToTheServer) {
    const FrameId chat = MakeChat();
    struct {
        const char16_t* typed;
        std::string event;    // what the window broadcast, "" for none
        std::u16string sent;  // what reached the comm client
    } const cases[] = {
        {u"/HELP", "help", u"(none)"},
        {u"/aiuto me", "help", u"(none)"},
        {u"/aide", "help", u"(none)"},
        {u"/wiki", "url:http://w/wiki/Main_Page", u"(none)"},
        {u"/wiki  fire ball", "url:http://w/wiki/?search=fire+ball", u"(none)"},
        // Developer commands are taken only on developer instances.
        {u"/.chatDump", "", u"/.chatDump"},
        {u"/helpme", "", u"/helpme"},
    };
    // The cases show that letter case is ignored ("/HELP"), that words after a help command do not
    // matter ("/aiuto me"), and that a command must match as a whole word ("/helpme" goes to the
    // server). In the wiki search the leading spaces are dropped and the inner one becomes "+".
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.event));
        ChatWindowEvents().clear();
        // Without this a text sent by an earlier case would still be the last sent one and hide
        // that nothing went out.
        CommCliClearCache();
        GmChatSetState(chat, GM_CHAT_STATE_TYPING, 3);
        TypeAndSend(chat, c.typed);
        // Compares the whole list, so a command that broadcasts twice fails as well as one that
        // stays silent.
        EXPECT_EQ(ChatWindowEvents(),
                  c.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.event});
        EXPECT_EQ(LastSent(), c.sent);
    }
    FrDestroy(chat);
}

TEST_F(GmChatWindowTest, RefusedCharactersBlockSendingUntilRemoved) {
    const FrameId chat = MakeChat();
    GmChatSetState(chat, GM_CHAT_STATE_TYPING, 3);
    // Territory 0 does not allow Hangul on the local channel.
    TypeAndSend(chat, u"hi \uD55C");
    EXPECT_EQ(LastSent(), u"(none)");
    // The warning is a child of the message line itself, found under the id 0x1000000; 0 means
    // there is no such child.
    EXPECT_NE(FrGetChild(MessageLine(chat), 0x1000000), 0u) << "a warning explains why";
    TypeAndSend(chat, u"hi");
    EXPECT_EQ(LastSent(), u"#hi");
    EXPECT_EQ(FrGetChild(MessageLine(chat), 0x1000000), 0u) << "the warning went with the text";
    FrDestroy(chat);
}

TEST_F(GmChatWindowTest, LeavingTheGuildDisablesItsTabsAndMovesTheSelection) {
    const FrameId chat = MakeChat();
    GmChatSetState(chat, GM_CHAT_STATE_OPEN, 1);
    FrBroadcast(GU_EVENT_LEFT, 0, 0);
    Settle();
    const FrameId tabs = FrGetChild(chat, GM_CHAT_CHILD_TABS);
    // The strip's child for tab t has the id ~t, so tab 1 is found under 0xFFFFFFFE.
    for (uint32_t t : {1u, 2u}) EXPECT_EQ(FrIsEnabled(FrGetChild(tabs, ~t)), 0u);
    for (uint32_t t : {0u, 3u, 4u, 5u}) EXPECT_NE(FrIsEnabled(FrGetChild(tabs, ~t)), 0u);
    TypeAndSend(chat, u"x");
    // Tab 1 was selected and tab 2 is disabled too, so the selection lands on tab 3, whose prefix
    // is "#".
    EXPECT_EQ(LastSent(), u"#x") << "the selection moved to the next available tab";
    FrBroadcast(GU_EVENT_JOINED, 0, 0);
    EXPECT_NE(FrIsEnabled(FrGetChild(FrGetChild(chat, GM_CHAT_CHILD_TABS), ~1u)), 0u);
    FrDestroy(chat);
}

TEST_F(GmChatWindowTest, StateAndTabComeBackInTheNextWindow) {
    FrameId chat = MakeChat();
    GmChatSetState(chat, GM_CHAT_STATE_OPEN, 4);
    // Number 1 holds the state and number 2 the tab. Both are checked before the window is
    // destroyed, so they must be stored when the state changes, not at the end.
    EXPECT_EQ(PrGetNumber(1), 1u);
    EXPECT_EQ(PrGetNumber(2), 4u);
    EXPECT_TRUE(FrIsVisible(FrGetChild(chat, GM_CHAT_CHILD_FILTERS)));
    FrDestroy(chat);
    chat = MakeChat();
    EXPECT_EQ(FrSendMsg(chat, GM_CHAT_IS_CLOSED, 0, 0), 0u);
    // No state or tab is set on the new window, so the "$" below can only come from the restored
    // tab 4.
    TypeAndSend(chat, u"y");
    EXPECT_EQ(LastSent(), u"$y");
    // The window takes the size it is offered.
    const FrSize offered = Measure(chat, 640, 480);
    EXPECT_FLOAT_EQ(offered.width, 640);
    EXPECT_FLOAT_EQ(offered.height, 480);
    // Closed: only the log shows.
    FrSendMsg(chat, GM_CHAT_CLOSE, 0, 0);
    EXPECT_FALSE(FrIsVisible(MessageLine(chat)));
    EXPECT_FALSE(FrIsVisible(FrGetChild(chat, GM_CHAT_CHILD_FILTERS)));
    EXPECT_TRUE(FrIsVisible(FrGetChild(chat, GM_CHAT_CHILD_LOG)));
    FrDestroy(chat);
}

TEST_F(GmChatWindowTest, InsertedTextsJoinTheLineUpToAHundredAndTwentyCharacters) {
    const FrameId chat = MakeChat();
    GmChatSetState(chat, GM_CHAT_STATE_CLOSED, 3);
    FrBroadcast(GM_CHAT_EVENT_INSERT_TEXT, reinterpret_cast<FrWord>(u"[Build;OwAT]"), 0);
    EXPECT_EQ(FrSendMsg(chat, GM_CHAT_IS_CLOSED, 0, 0), 0u) << "an inserted text opens the window";
    EXPECT_EQ(Text(MessageLine(chat)), u"[Build;OwAT]");
    // The line already holds the 12 characters of "[Build;OwAT]", and 12 + 110 = 122 is over the
    // limit of 120. Such an insert is refused as a whole, unlike a text set in the edit control,
    // which is cut to fit.
    const std::u16string tooLong(110, u'z');
    FrBroadcast(GM_CHAT_EVENT_INSERT_TEXT, reinterpret_cast<FrWord>(tooLong.c_str()), 0);
    EXPECT_EQ(Text(MessageLine(chat)), u"[Build;OwAT]");
    FrDestroy(chat);
}

}  // namespace
