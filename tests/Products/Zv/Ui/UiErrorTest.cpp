// Error texts: the general code table, the game servers' sub-codes and their
// displayed numbers, ban durations and ban status, the addresses added to a
// text; and the boxes: buttons, links, the two-button and authentication
// boxes. Expected text ids and numbers are the ones the error tables list.

#include "Products/Zv/Ui/UiError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/UiHooksPart.h"
#include "client/core/WebPage.h"
#include "client/game/MsCli.h"
#include "client/net/GcApi.h"

namespace {

using Text = std::u16string;

// Expected texts are built and compared in encoded form, so no test here has to load or decode a
// string table to check which text was chosen.
Text Id(uint32_t id) { return TextEncodeId(id); }
Text WithString(uint32_t id, const char16_t* s) {
    return TextEncodeFmt(id, TEXT_PARAM_STR1, s, TEXT_PARAM_END);
}
Text WithText(uint32_t id, const Text& inner) {
    return TextEncodeFmt(id, TEXT_PARAM_TEXT1, inner.c_str(), TEXT_PARAM_END);
}
Text Hours(uint32_t id, uint32_t hours) {
    return TextEncodeFmt(id, TEXT_PARAM_NUM1, hours, TEXT_PARAM_END);
}
// The number goes in as a string, not as TEXT_PARAM_NUM1, because its leading zeros are part of
// the expected text: code 7 is passed as "007".
Text Numbered(const char16_t* number, const Text& inner) {
    return TextEncodeFmt(1240, TEXT_PARAM_TEXT1, inner.c_str(), TEXT_PARAM_STR2, number,
                         TEXT_PARAM_END);
}
Text Address(const char16_t* shown) { return WithString(8, shown); }
// The address is itself an encoded text nested in the outer one. The temporary from Address()
// lives until the whole call expression ends, so its c_str() stays valid while TextEncodeFmt reads
// it.
Text OneAddress(const Text& inner, const char16_t* a) {
    return TextEncodeFmt(1241, TEXT_PARAM_TEXT1, inner.c_str(), TEXT_PARAM_TEXT2,
                         Address(a).c_str(), TEXT_PARAM_END);
}

// A result record of 96 words with word 0 the code.
struct Record {
    // Every word starts at zero, so a field that a test leaves out reads as an empty string, an
    // unset address or sub-code 0.
    uint32_t w[96] = {};
    explicit Record(uint32_t code) { w[0] = code; }
    // The setters return the record itself so that calls can be chained on a temporary; it lives
    // until the end of the full expression, or is copied into a case row.
    Record& Word(uint32_t i, uint32_t v) {
        w[i] = v;
        return *this;
    }
    // Goes through a real ExeAddr so that the bytes at word i have the layout the error code
    // reads. The host's top byte is the first shown: 0x0A000102 becomes 10.0.1.2.
    Record& Addr(uint32_t i, uint32_t host, uint32_t port) {
        ExeAddr a{};
        ExeAddrSet(&a, host, port);
        std::memcpy(&w[i], &a, sizeof(a));
        return *this;
    }
    // Copies the terminator too, two characters to a word: "taken" is 6 units or 12 bytes, so at
    // word 6 it fills words 6 to 8. Index and length must stay within the 96 words.
    Record& String(uint32_t i, const char16_t* s) {
        std::memcpy(&w[i], s, (std::char_traits<char16_t>::length(s) + 1) * 2);
        return *this;
    }
};

struct Hooked {
    // Shared by all tests of the program run, so both fixtures clear it in SetUp.
    static inline std::vector<std::string> urls;
    // The pages the boxes opened, as the UI start announces them.
    static uint32_t Url(FrameMsg* msg, FrWord w, FrWord l) {
        // The event's first word is a pointer to the address; the characters are copied here, so
        // the list doesn't depend on how long the sender keeps its buffer.
        if (msg->msgId == UI_EVENT_URL_OPEN && w) urls.push_back(reinterpret_cast<const char*>(w));
        return FrDefProc(msg, w, l);
    }
};

// The mission client's last game server: a connection asked the auth server
// for one and was told this address.
void FoundServer(const ExeAddr& address) {
    // May be called repeatedly: each answer replaces the address remembered before, which the
    // address test uses to step through several servers.
    MsCliConnectCreation(0);
    GcGameServerRecord r{};
    r.result = GC_OK;
    r.address = address;
    MsCliOnServerEvent(GC_EVENT_GAME_SERVER, &r, sizeof(r));
}

class UiErrorTextTest : public TextContextTest {
protected:
    void SetUp() override {
        TextContextTest::SetUp();
        Hooked::urls.clear();
    }
    void TearDown() override {
        // FoundServer leaves its address in the mission client, so the client is shut down after
        // each test; the address test starts by expecting that no game server is known.
        MsCliShutdown();
        TextContextTest::TearDown();
    }
    static Text Get(uint32_t kind, const Record& r, uint32_t* number) {
        return UiErrorGetText(kind, r.w, number);
    }
};

TEST_F(UiErrorTextTest, GeneralCodeTable) {
    struct Case {
        uint32_t code, text;
    } cases[] = {
        {3, 1262},    {72, 1262},   {241, 1262},  {5, 1258},           {7, 1257},
        {45, 1271},   {104, 1246},  {133, 1245},  {164, 1259},         {165, 1260},
        {180, 61773}, {207, 59815}, {223, 81475}, {0, 1272},           {1, 1272},
        {2, 1272},    {175, 1272},  {242, 1272},  {0xFFFFFFFFu, 1272},
    };
    for (const Case& c : cases) {
        // Starts at a value the function would not give, so the check for 0 proves that the
        // function wrote it.
        uint32_t word = 99;
        EXPECT_EQ(Text(UiErrorGetCodeText(c.code, &word)), Id(c.text)) << c.code;
        EXPECT_EQ(word, 0u);
    }
    // These two codes nest one text inside another, and the calls also show that the second
    // argument may be null.
    EXPECT_EQ(Text(UiErrorGetCodeText(128, nullptr)), WithText(81872, Id(81862)));
    EXPECT_EQ(Text(UiErrorGetCodeText(167, nullptr)), WithText(31413, Id(31412)));
    // Codes that name a literal string; others fall back to the table.
    EXPECT_EQ(Text(UiErrorGetCodeStringText(25, u"Bob")), WithString(1273, u"Bob"));
    EXPECT_EQ(Text(UiErrorGetCodeStringText(29, u"Bob")), WithString(1274, u"Bob"));
    EXPECT_EQ(Text(UiErrorGetCodeStringText(31, u"Bob")), WithString(1275, u"Bob"));
    // Code 26 has a fixed text, so the name passed with it is ignored.
    EXPECT_EQ(Text(UiErrorGetCodeStringText(26, u"Bob")), Id(1264));
}

TEST_F(UiErrorTextTest, GameServerSubCodesAndDisplayedNumbers) {
    // For kinds 55, 59 and 60 with code 175 or 179, a sub-code from 1001 to 1346 is joined to the
    // code as code * 10000 + sub: 175 and 1023 give 1751023. A sub-code in that range without a
    // text still gives the joined number, with fallback text 1272. Codes such as 173 or 5 ignore
    // the sub-code and show their own number.
    struct Case {
        uint32_t kind, code, sub, text, number;
    } cases[] = {
        {55, 175, 1023, 39401, 1751023},
        {55, 175, 1033, 1272, 1751033},  // a sub-code without entry
        {59, 179, 1001, 39379, 1791001},
        {60, 175, 1008, 39386, 1751008},
        {55, 175, 1009, 39388, 1751009},
        {55, 175, 1021, 39400, 1751021},
        {55, 175, 1022, 38529, 1751022},
        {55, 175, 1131, 38529, 1751131},
        {55, 175, 1072, 40463, 1751072},
        {55, 175, 1090, 39377, 1751090},
        {55, 175, 1127, 1272, 1751127},
        {55, 175, 1150, 1272, 1751150},
        {55, 175, 1175, 58887, 1751175},
        {55, 175, 1205, 81340, 1751205},
        {55, 175, 1238, 81373, 1751238},
        {55, 179, 1339, 81087, 1791339},
        {55, 175, 1346, 81472, 1751346},
        {55, 175, 1000, 1272, 175},  // outside 1001-1346: the code alone
        {55, 175, 1347, 1272, 175},
        {55, 173, 1023, 40825, 173},
        {55, 174, 0, 41252, 174},
        {55, 176, 1023, 1272, 176},
        {55, 5, 1023, 1258, 5},
        {14, 175, 1023, 1272, 175},  // not a game-server request
    };
    for (const Case& c : cases) {
        uint32_t number = 0;
        EXPECT_EQ(Get(c.kind, Record(c.code).Word(1, c.sub), &number), Id(c.text))
            << c.kind << " " << c.code << " " << c.sub;
        EXPECT_EQ(number, c.number) << c.code << " " << c.sub;
    }
}

TEST_F(UiErrorTextTest, BanDurations) {
    // The reason picks the text and the minutes are rounded up to hours as (minutes + 59) / 60, so
    // 61 minutes give 120 / 60 = 2. From 8760 hours (365 days) on, a text without hours is used.
    // In 32 bits, 0xFFFFFFFF + 59 would wrap to 58 and give 0 hours, hence the last row. Zero
    // minutes give 1271, the general table's text for code 45.
    struct Case {
        uint32_t minutes, reason;
        Text text;
    } cases[] = {
        {0, 1, Id(1271)},
        {1, 1, Hours(1319, 1)},
        {60, 1, Hours(1319, 1)},
        {61, 1, Hours(1319, 2)},  // a started hour counts
        {120, 2, Hours(1321, 2)},
        {121, 10, Hours(1320, 3)},
        {600, 28, Hours(85985, 10)},
        {60, 29, Hours(88053, 1)},
        {60, 30, Hours(88053, 1)},
        {60, 3, Hours(1323, 1)},
        {60, 25,
         TextEncodeFmt(79423, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_TEXT1, Id(81877).c_str(),
                       TEXT_PARAM_END)},
        // 8759 hours: (525540 + 59) / 60 = 8759; one minute more is 8760.
        {525540, 4, Hours(1322, 8759)},
        {525541, 4, Id(1315)},
        {525541, 3, Id(1310)},
        {600000, 20, Id(81870)},
        {600000, 30, Id(88053)},
        {0xFFFFFFFFu, 27, Id(81874)},  // no wrap at the top of the range
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(UiErrorBanDurationText(c.minutes, c.reason)), c.text)
            << c.minutes << " " << c.reason;
        // The login reply carries them in words 78 and 79 with code 45.
        uint32_t number = 0;
        EXPECT_EQ(Get(14, Record(45).Word(78, c.minutes).Word(79, c.reason), &number), c.text);
        EXPECT_EQ(number, 45u);
    }
}

TEST_F(UiErrorTextTest, KindTextsAndStrings) {
    // Where a string lies depends on the kind as well as the code: code 22 reads it from word 6
    // for kind 13 but from word 33 for kind 16, and kind 99 reads none and falls back to 1272. For
    // kind 29 with code 19, word 3 chooses between two texts.
    struct Case {
        uint32_t kind;
        Record record;
        Text text;
    } cases[] = {
        {13, Record(22).String(6, u"taken"), WithString(1270, u"taken")},
        {13, Record(5), Id(1258)},
        {14, Record(18), Id(1280)},
        {14, Record(21).String(1, u"acct"), WithString(1277, u"acct")},
        {14, Record(225), WithText(81873, Id(81864))},
        {14, Record(227), Id(89055)},
        {16, Record(22).String(33, u"new"), WithString(1270, u"new")},
        {16, Record(70), Id(1252)},
        {18, Record(67).String(1, u"x"), WithString(1278, u"x")},
        {29, Record(19), Id(1289)},
        {29, Record(19).Word(3, 1), Id(1290)},
        {37, Record(29).String(1, u"Ann"), WithString(1274, u"Ann")},
        {203, Record(232).String(1, u"Ann"), WithString(88054, u"Ann")},
        {203, Record(235).String(1, u"Ann"), WithString(87738, u"Ann")},
        {99, Record(22), Id(1272)},
    };
    for (const Case& c : cases) {
        uint32_t number = 0;
        EXPECT_EQ(Get(c.kind, c.record, &number), c.text) << c.kind << " " << c.record.w[0];
    }
}

// The territory is a signed number in word 59: 2 names text 2578, and -2, stored as 0xFFFFFFFE,
// names text 2575. An address left at zero counts as absent.
TEST_F(UiErrorTextTest, BanStatusNamesTheTerritoryAndTheAddress) {
    const uint32_t host = 0x0A000102;  // 10.0.1.2
    uint32_t number = 0;
    // With the address: text 1296, and the address is not added again.
    EXPECT_EQ(Get(14, Record(8).Word(59, 2).Addr(53, host, 6112), &number),
              TextEncodeFmt(1296, TEXT_PARAM_TEXT1, Id(2578).c_str(), TEXT_PARAM_TEXT2,
                            Address(u"10.0.1.2:6112").c_str(), TEXT_PARAM_END));
    // Without: text 1295 with text 17 in the address's place.
    EXPECT_EQ(Get(14, Record(8).Word(59, static_cast<uint32_t>(-2)), &number),
              TextEncodeFmt(1295, TEXT_PARAM_TEXT1, Id(2575).c_str(), TEXT_PARAM_TEXT2,
                            Id(17).c_str(), TEXT_PARAM_END));
    // Another code of the same kind gets the address at word 53 appended.
    EXPECT_EQ(Get(14, Record(18).Addr(53, host, 6112), &number),
              OneAddress(Id(1280), u"10.0.1.2:6112"));
}

TEST_F(UiErrorTextTest, AddressesOfTheRecordAndTheLastGameServer) {
    const uint32_t a = 0xC0A80001, b = 0xC0A80002;  // 192.168.0.1, 192.168.0.2
    uint32_t number = 0;
    // Kind 30 keeps its address at word 3; kinds without an address add none.
    EXPECT_EQ(Get(30, Record(5).Addr(3, a, 80), &number), OneAddress(Id(1258), u"192.168.0.1:80"));
    // The same address at the same word is ignored here, because the kind decides whether a record
    // has one.
    EXPECT_EQ(Get(16, Record(5).Addr(3, a, 80), &number), Id(1258));

    // Before any game server was found code 7 names none; then it adds the
    // last game server unless it is the record's own.
    EXPECT_EQ(Get(22, Record(7), &number), Id(1257));
    ExeAddr last{};
    ExeAddrSet(&last, a, 80);
    FoundServer(last);
    EXPECT_EQ(Get(22, Record(7).Addr(1, a, 80), &number), OneAddress(Id(1257), u"192.168.0.1:80"));
    // Host and port are compared together, so a change of port alone makes this a second server.
    // Both are then named in text 38864, the record's own address first.
    ExeAddrSet(&last, a, 81);  // same host, other port
    FoundServer(last);
    EXPECT_EQ(Get(22, Record(7).Addr(1, a, 80), &number),
              TextEncodeFmt(38864, TEXT_PARAM_TEXT1, Id(1257).c_str(), TEXT_PARAM_TEXT2,
                            Address(u"192.168.0.1:80").c_str(), TEXT_PARAM_TEXT3,
                            Address(u"192.168.0.1:81").c_str(), TEXT_PARAM_END));
    // With no address in the record, only the last game server is left to name, so the one-address
    // text 1241 is used again.
    ExeAddrSet(&last, b, 80);
    FoundServer(last);
    EXPECT_EQ(Get(22, Record(7), &number), OneAddress(Id(1257), u"192.168.0.2:80"));
    // Other codes never name the last game server; an unset one is never named.
    EXPECT_EQ(Get(22, Record(5), &number), Id(1258));
    // The zero address replaces the one found just before, and the text goes back to naming none.
    FoundServer(ExeAddr{});
    EXPECT_EQ(Get(22, Record(7), &number), Id(1257));
}

TEST_F(UiErrorTextTest, NumberedTexts) {
    // The number is padded to at least three digits and longer ones are not cut: 7 becomes 007,
    // while 1751023 stays whole.
    EXPECT_EQ(Text(UiErrorNumbered(7, TextEncodeId(1257))), Numbered(u"007", Id(1257)));
    EXPECT_EQ(Text(UiErrorNumbered(1751023, TextEncodeId(39401))), Numbered(u"1751023", Id(39401)));
}

// ---- Boxes ---------------------------------------------------------------------------

uint32_t AuthStandIn(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

// Child 0 of an error box is its dialog, and the helpers reach text and buttons through it. What a
// box tells m_parent is read back with CtlNotesJoin.
class UiErrorBoxTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        OsUrlSetLanguage(0);  // as the program sets it at start
        Hooked::urls.clear();
        // The hooks start out empty, so there is no authentication dialog until a test sets one
        // and installs the part again.
        UiSetHooksPart(&UiHooks::error, &m_hooks);
    }
    void TearDown() override {
        UiSetHooksPart(&UiHooks::error, nullptr);
        OsUrlSetLanguage(OS_URL_LANGUAGE_INVALID);
        ControlTextTest::TearDown();
    }
    // The encoded text a box's message dialog shows.
    static Text Shown(FrameId box) {
        // The text sits several levels down: box, dialog, the dialog's text view, and then the
        // control that CtlQuery7FFFFFFC finds inside the view.
        const FrameId view = FrGetChild(FrGetChild(box, 0), DLGMSG_CHILD_TEXT);
        Array<char16_t> text;
        FrSendMsg(CtlQuery7FFFFFFC(view), CTLTEXTML_GETENCODED, 0, reinterpret_cast<FrWord>(&text));
        // The characters are copied before the array is freed, and an empty array is never
        // dereferenced.
        Text out = text.Count() ? Text(text.Data()) : Text();
        text.Free();
        return out;
    }
    // The message dialog's button pressed.
    static void Press(FrameId box, uint32_t button) {
        // Sends the dialog the notice a pressed button would send, code 6. In these tests that
        // closes the box, so its frame id must not be used afterwards except to check that it is
        // invalid.
        FrNotifyParent(FrGetChild(FrGetChild(box, 0), button), 6, 0, 0);
    }
    UiErrorHooks m_hooks{};
};

TEST_F(UiErrorBoxTest, MessageBoxStylesAndItsOkButton) {
    // Flag a takes 0x20000 from the dialog's style and adds 0x400 to the box's; flag b adds
    // 0x100000 and 0x800. With both, the dialog has 0x62000 - 0x20000 + 0x100000 = 0x142000 and
    // the box 0xCA0.
    struct Case {
        uint32_t a, b, dialogStyle;
    } cases[] = {
        {0, 0, 0x62000},
        {1, 0, 0x42000},
        {0, 1, 0x162000},
        {1, 1, 0x142000},
    };
    for (const Case& c : cases) {
        // Each pass can use child id 5 again because the button press at its end destroys the box.
        const FrameId box = UiErrorMsgBoxCreate(m_parent, 5, TextEncodeId(3), c.a, c.b);
        EXPECT_EQ(FrGetChild(m_parent, 5), box);
        EXPECT_EQ(FrTestStyle(box, 0xFFFFu), 0xA0u | (c.a ? 0x400u : 0) | (c.b ? 0x800u : 0));
        const FrameId d = FrGetChild(box, 0);
        ASSERT_NE(d, 0u);
        EXPECT_TRUE(FrHasHandler(d, DlgMsgProc));
        EXPECT_TRUE(FrHasHandler(d, UiCtlDlg));
        EXPECT_EQ(FrTestStyle(d, 0x1FF000u), c.dialogStyle) << c.a << c.b;
        EXPECT_EQ(Shown(box), Id(3));
        // Button 5 closes the box with code 6.
        Press(box, DLGMSG_CHILD_BTN5);
        // Reading the notes must also empty them, or the second pass would find two entries here.
        EXPECT_EQ(CtlNotesJoin(), "6:0");
        EXPECT_FALSE(FrIsValid(box));
    }
}

TEST_F(UiErrorBoxTest, LinksInTheTextOpenTheirPages) {
    // A separate frame listens for the page event, so the test sees what is announced to
    // subscribers and not something the box tells its parent.
    const FrameId recorder = Make(FrDefProc, 0, 10, 10);
    FrPushHandler(recorder, Hooked::Url, 0);
    FrSubscribe(recorder, UI_EVENT_URL_OPEN);
    const FrameId box = UiErrorMsgBoxCreate(m_parent, 5, TextEncodeId(3), 0, 0);
    const FrameId view = FrGetChild(FrGetChild(box, 0), DLGMSG_CHILD_TEXT);
    // Notice 7 from the text view carries the link's number. 0 and 10 have no page, so five
    // notices must lead to just three addresses, in the order sent.
    for (uint32_t link : {1u, 3u, 9u, 0u, 10u}) FrNotifyParent(view, 7, link, 0);
    // Links 1, 3 and 9 are the pages of web link keys 17, 37 and 12.
    std::vector<std::string> pages;
    for (uint32_t key : {17u, 37u, 12u}) {
        char url[1024] = {};
        OsUrlBuild(key, sizeof url, url);
        // Without this check, a key that builds no address would put an empty string among the
        // expected pages and hide the real cause of a mismatch.
        ASSERT_NE(url[0], 0) << "web link " << key << " has no address";
        pages.push_back(url);
    }
    EXPECT_EQ(Hooked::urls, pages);
    // The box stays open and tells its parent nothing.
    EXPECT_TRUE(FrIsValid(box));
    EXPECT_EQ(CtlNotesJoin(), "");
    FrDestroy(box);
}

TEST_F(UiErrorBoxTest, ErrorDialogsNumberTheirText) {
    Record r(175);
    r.Word(1, 1023);
    const FrameId box = UiErrorDialogCreate(m_parent, 4, 55, r.w);
    EXPECT_EQ(Shown(box), Numbered(u"1751023", Id(39401)));
    EXPECT_EQ(FrTestStyle(box, 0xFFFFu), 0xA0u);
    FrDestroy(box);
    // Code 227 gets the wide box.
    const FrameId wide = UiErrorFrameCreateForCode(m_parent, 4, 227);
    EXPECT_EQ(FrTestStyle(wide, 0xFFFFu), 0x8A0u);
    EXPECT_EQ(Shown(wide), Numbered(u"227", Id(1272)));
    FrDestroy(wide);
    const FrameId named = UiErrorCodeDialogCreate(m_parent, 4, 25, u"Ann");
    EXPECT_EQ(Shown(named), Numbered(u"025", WithString(1273, u"Ann")));
    FrDestroy(named);
}

// Button 5 reports 7 here, while in the plain message box it reports 6; in this box 6 comes from
// button 2.
TEST_F(UiErrorBoxTest, TwoButtonBoxOfCode104) {
    struct Case {
        uint32_t button;
        const char* note;
    } cases[] = {{DLGMSG_CHILD_BTN5, "7:0"}, {DLGMSG_CHILD_BTN2, "6:0"}};
    for (const Case& c : cases) {
        const FrameId box = UiErrorFrameCreateForCode(m_parent, 2, 104);
        const FrameId d = FrGetChild(box, 0);
        EXPECT_EQ(FrTestStyle(d, 0x1FF000u | 0x400u), 0x12400u);
        EXPECT_NE(FrGetChild(d, DLGMSG_CHILD_BTN2), 0u);
        // Not numbered.
        EXPECT_EQ(Shown(box), Id(1246));
        Press(box, c.button);
        EXPECT_EQ(CtlNotesJoin(), c.note);
        EXPECT_FALSE(FrIsValid(box));
    }
}

TEST_F(UiErrorBoxTest, AuthenticationBoxOfCode14) {
    // Without the re-authentication dialog the code is shown as a message.
    FrameId box = UiErrorFrameCreateForCode(m_parent, 2, 14);
    EXPECT_TRUE(FrHasHandler(FrGetChild(box, 0), DlgMsgProc));
    EXPECT_EQ(Shown(box), Numbered(u"014", Id(1272)));
    FrDestroy(box);

    m_hooks.authDialog = AuthStandIn;
    UiSetHooksPart(&UiHooks::error, &m_hooks);
    struct Case {
        uint32_t code;
        const char* note;
    } cases[] = {{6, "7:0"}, {7, "6:0"}};
    // The box swaps the dialog's two codes on the way to its parent: 6 arrives as 7 and 7 as 6.
    for (const Case& c : cases) {
        box = UiErrorFrameCreateForCode(m_parent, 2, 14);
        const FrameId d = FrGetChild(box, 0);
        EXPECT_TRUE(FrHasHandler(d, AuthStandIn));
        EXPECT_TRUE(FrHasHandler(d, UiCtlDlg));
        EXPECT_EQ(FrTestStyle(d, 0x30u), 0x30u);
        FrNotifyParent(d, c.code, 0, 0);
        EXPECT_EQ(CtlNotesJoin(), c.note);
        EXPECT_FALSE(FrIsValid(box));
    }
}

}  // namespace
