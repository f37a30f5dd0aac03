// Edit control: the character rules, the length limit, typing with case
// rules, keys and word moves, the clipboard, focus, horizontal scrolling and
// the clamps on what the IME hands in.

#include "Engine/Controls/CtlEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CtlTestUtil.h"
#include "HeapWatch.h"
#include "Engine/Controls/CtlEditModel.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"

namespace {

// ---- Pure rules ---------------------------------------------------------------------

TEST(CtlEditRules, FilterChar) {
    constexpr uint32_t kLD = CTLEDIT_STYLE_LETTERS | CTLEDIT_STYLE_DIGITS;
    struct Case {
        uint32_t style;
        char16_t c, prev, next, expect;
    } cases[] = {
        {0, u'\t', u'a', 0, u' '},                         // control characters become spaces
        {0, 127, u'a', 0, u' '},                           // and so does DEL
        {0, u'\n', u'a', 0, u' '},                         // newline only in a multi-line edit
        {CTLEDIT_STYLE_MULTILINE, u'\n', u'a', 0, u'\n'},  //
        {CTLEDIT_STYLE_MULTILINE | CTLEDIT_STYLE_NONEWLINE, u'\n', u'a', 0, 0},
        {CTLEDIT_STYLE_LOWER, u'Q', 0, 0, u'q'},
        {CTLEDIT_STYLE_UPPER, u'q', 0, 0, u'Q'},
        {CTLEDIT_STYLE_WORDCAPS, u'q', 0, 0, u'Q'},     // start of the text
        {CTLEDIT_STYLE_WORDCAPS, u'Q', 0, 0, u'Q'},     // a capital at the start stays
        {CTLEDIT_STYLE_WORDCAPS, u'q', u' ', 0, u'Q'},  // after whitespace
        {CTLEDIT_STYLE_WORDCAPS, u'Q', u'x', 0, u'q'},  // inside a word
        {CTLEDIT_STYLE_NOSPACE, u' ', u'a', u'b', 0},
        {CTLEDIT_STYLE_NOSPACE, u'\t', u'a', u'b', 0},
        {CTLEDIT_STYLE_SINGLESPACE | kLD, u' ', 0, u'b', 0},         // leading
        {CTLEDIT_STYLE_SINGLESPACE | kLD, u' ', u' ', u'b', 0},      // after a space
        {CTLEDIT_STYLE_SINGLESPACE | kLD, u' ', u'a', u' ', 0},      // before a space
        {CTLEDIT_STYLE_SINGLESPACE | kLD, u'\t', u'a', u'b', u' '},  // stored as a space
        {CTLEDIT_STYLE_SINGLESPACE | kLD, u' ', u'a', 0, u' '},      // trailing is kept
        {CTLEDIT_STYLE_DIGITS, u'7', 0, 0, u'7'},
        {CTLEDIT_STYLE_DIGITS, u'a', 0, 0, 0},
        {CTLEDIT_STYLE_LETTERS, u'a', 0, 0, u'a'},
        {CTLEDIT_STYLE_LETTERS, u'7', 0, 0, 0},
        {CTLEDIT_STYLE_LETTERS, 0x00E9, 0, 0, 0x00E9},  // a Latin-1 letter
        {CTLEDIT_STYLE_LETTERS, u'-', 0, 0, 0},
        {0, u'-', 0, 0, u'-'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CtlEditFilterChar(c.style, c.c, c.prev, c.next), c.expect)
            << std::hex << c.style << " " << uint32_t(c.c) << " after " << uint32_t(c.prev);
}

// A secret typed key by key grows the text's block several times, then the
// field is emptied and the control goes: no block, freed or live, keeps it.
TEST(CtlEditRules, TypedSecretsLeaveNoCopyInTheHeap) {
    CHeapWatch watch({HeapWatchUtf16("4111222233334444")});
    {
        CtlEditModel m;
        const std::u16string typed = u"4111222233334444" + std::u16string(600, u'7');
        for (char16_t c : typed) ASSERT_TRUE(CtlEditTypeChar(&m, c));
        CtlEditModel pasted;
        ASSERT_TRUE(CtlEditInsertText(&pasted, typed.data(), uint32_t(typed.size())));
        CtlEditModelSetText(&pasted, u"short");
        EXPECT_EQ(watch.LiveHits(), 1u);  // the typed text, in its live block
    }
    EXPECT_GT(watch.Freed(), 2u);
    EXPECT_EQ(watch.FreedHits(), 0u);
    EXPECT_EQ(watch.LiveHits(), 0u);
}

TEST(CtlEditRules, WordMovesAndNormalize) {
    CtlEditModel m;
    CtlEditModelSetText(&m, u"one  two three");
    // Ctrl+Left from the end walks to "three", then "two", then "one".
    EXPECT_EQ(CtlEditWordLeftFrom(&m, 14 - 1), 9u);
    EXPECT_EQ(CtlEditWordLeftFrom(&m, 9 - 1), 5u);
    EXPECT_EQ(CtlEditWordLeftFrom(&m, 5 - 1), 0u);
    // Ctrl+Right from 0 ends behind the whitespace after "one".
    EXPECT_EQ(CtlEditWordRightFrom(&m, 0 + 1), 5u);
    EXPECT_EQ(CtlEditWordRightFrom(&m, 9 + 1), 14u);

    // A pasted text passes the rules again; characters dropped before the
    // caret move it left.
    CtlEditModel d;
    d.style = CTLEDIT_STYLE_DIGITS;
    EXPECT_TRUE(CtlEditInsertText(&d, u"1a2b3", 5));
    EXPECT_EQ(std::u16string(d.text.Data()), u"123");
    EXPECT_EQ(d.caret, 3u);
    EXPECT_EQ(d.anchor, 3u);
}

// ---- The frame -----------------------------------------------------------------------

struct Recorded {
    std::vector<std::string> ime;  // "cmd:N", "status:S,L", "text:...", "sel:c,s,e", "pos:..."
    std::u16string clipboard;
    bool clipboardSet = false;
    uint32_t caps = 0;
};

Recorded& Rec() {
    static Recorded r;
    return r;
}

std::string Narrow(const char16_t* s, uint32_t n) {
    std::string out;
    for (uint32_t i = 0; i < n && s[i]; ++i) out += char(s[i]);
    return out;
}

class EditTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Rec() = Recorded{};
        static CtlEditServices s;
        s.imeCommand = [](uint32_t c) { Rec().ime.push_back("cmd:" + std::to_string(c)); };
        s.setImeStatus = [](uint32_t st, uint32_t lang) {
            Rec().ime.push_back("status:" + std::to_string(st) + "," + std::to_string(lang));
        };
        s.imeSetText = [](const char16_t* t, uint32_t n) {
            Rec().ime.push_back("text:" + Narrow(t, n) + "/" + std::to_string(n));
        };
        s.imeSetSelection = [](uint32_t c, uint32_t a, uint32_t b) {
            Rec().ime.push_back("sel:" + std::to_string(c) + "," + std::to_string(a) + "," +
                                std::to_string(b));
        };
        s.clipboardGetText = [](uint32_t n, Array<char16_t>* out) {
            const std::u16string& c = Rec().clipboard;
            out->Append(c.data(), std::min<uint32_t>(uint32_t(c.size()), n - 1));
            out->Append(u'\0');
        };
        s.clipboardSetText = [](const char16_t* t) {
            Rec().clipboard = t;
            Rec().clipboardSet = true;
            return true;
        };
        s.isCapsLockOn = []() { return Rec().caps; };
        CtlEditSetServices(&s);
    }
    void TearDown() override {
        CtlEditSetServices(nullptr);
        ControlTest::TearDown();
    }
    FrameId Edit(uint32_t style = 0, float w = 110, float h = 24) {
        return Make(CtlEditProc, style, w, h);
    }
    static void Type(FrameId f, const char16_t* s) {
        for (; *s; ++s) {
            FrameCharMsg c{*s, 0, 0};
            FrMsgSendTop(f, FR_MSG_CHAR, reinterpret_cast<FrWord>(&c), 0);
        }
    }
    static void Key(FrameId f, uint32_t key, uint32_t mods = 0) {
        FrameActionMsg a{key, 0, mods};
        FrMsgSendTop(f, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&a), 0);
    }
    static std::u16string Text(FrameId f) {
        std::vector<char16_t> buf(70000, u'#');
        CtlEditGetText(f, uint32_t(buf.size()), buf.data());
        return std::u16string(buf.data());
    }
    // The caret quad of the last paint, or {-1, -1} when none was drawn.
    static std::pair<float, float> Caret(FrameId f) {
        for (const CtlItem& it : CtlLayerItems(f, 7))
            if (it.kind.find(CtlSolidColour(240, 240, 240, 255)) != std::string::npos)
                return {it.rect[0], it.rect[2]};
        return {-1, -1};
    }
    static std::vector<CtlItem> Kind(FrameId f, uint32_t layer, const std::string& colour) {
        std::vector<CtlItem> out;
        for (const CtlItem& it : CtlLayerItems(f, layer))
            if (it.kind.find(colour) != std::string::npos) out.push_back(it);
        return out;
    }
    static std::string Ime() {
        std::string all;
        for (const std::string& s : Rec().ime) all += (all.empty() ? "" : " ") + s;
        Rec().ime.clear();
        return all;
    }
};

TEST_F(EditTest, LengthLimit) {
    FrameId e = Edit();
    // The default maximum counts the terminator: 65534 characters fit.
    std::u16string full(65534, u'x');
    CtlEditSetText(e, full.c_str());
    EXPECT_EQ(CtlQuery66Zero(e), 65534u);
    CtlNotesJoin();
    Type(e, u"y");
    EXPECT_EQ(CtlQuery66Zero(e), 65534u);
    EXPECT_EQ(CtlNotesJoin(), "");  // refused input sends nothing

    // A longer text is cut; a smaller maximum cuts the text at once.
    std::u16string over(70000, u'z');
    CtlEditSetText(e, over.c_str());
    EXPECT_EQ(CtlQuery66Zero(e), 65534u);
    CtlSend68W(e, 5);
    EXPECT_EQ(Text(e), u"zzzz");
    CtlEditSetSelection(e, 1, 3);  // a selection is room
    Type(e, u"abc");               // room 2 after the selection is gone
    EXPECT_EQ(Text(e), u"zabz");
}

TEST_F(EditTest, CaseRulesWhileTyping) {
    FrameId caps = Edit(CTLEDIT_STYLE_WORDCAPS);
    Type(caps, u"hELLO wORLD");
    EXPECT_EQ(Text(caps), u"Hello World");
    EXPECT_EQ(CtlNotesJoin(), "6:0 6:0 6:0 6:0 6:0 6:0 6:0 6:0 6:0 6:0 6:0");

    // Inserting in front of a word re-cases the word's old first letter.
    CtlEditSetSelection(caps, 6, 6);
    Type(caps, u"x");
    EXPECT_EQ(Text(caps), u"Hello Xworld");

    FrameId single = Edit(CTLEDIT_STYLE_SINGLESPACE | CTLEDIT_STYLE_LETTERS | CTLEDIT_STYLE_DIGITS);
    Type(single, u" a  b-1 ");
    EXPECT_EQ(Text(single), u"a b1");  // the trailing space is read without
    EXPECT_EQ(CtlQuery66Zero(single), 4u);
    CtlEditSetText(single, u"");
    Type(single, u"ab ");
    EXPECT_EQ(CtlQuery66Zero(single), 2u);

    FrameId ro = Edit();
    FrSendMsg(ro, CTLEDIT_SETREADONLY, 1, 0);
    uint32_t flag = 0;
    FrSendMsg(ro, CTLEDIT_GETREADONLY, 0, reinterpret_cast<FrWord>(&flag));
    EXPECT_EQ(flag, 1u);
    CtlNotesJoin();
    Type(ro, u"abc");
    Key(ro, 18);
    EXPECT_EQ(Text(ro), u"");
    EXPECT_EQ(CtlNotesJoin(), "");
}

TEST_F(EditTest, KeysMoveAndDelete) {
    FrameId e = Edit();
    CtlEditSetText(e, u"abc def");
    CtlEditSetSelection(e, 0, 0);
    CtlNotesJoin();
    Key(e, 18);  // Backspace at 0: nothing deleted, still a change
    EXPECT_EQ(Text(e), u"abc def");
    EXPECT_EQ(CtlNotesJoin(), "6:0");

    CtlEditSetSelection(e, 5, 3);
    Key(e, 29, FR_MOD_SHIFT);  // Shift+Left extends from the caret
    Key(e, 19);                // Delete removes the selection [3, 4)
    EXPECT_EQ(Text(e), u"abcdef");
    CtlEditSetSelection(e, 5, 2);
    Key(e, 29);  // Left without Shift collapses to the start
    Type(e, u"X");
    EXPECT_EQ(Text(e), u"abXcdef");

    CtlEditSetText(e, u"one two three");
    Key(e, 29, FR_MOD_CTRL);
    Key(e, 29, FR_MOD_CTRL | FR_MOD_SHIFT);
    Key(e, 19);
    EXPECT_EQ(Text(e), u"one three");
    Key(e, 24);  // Home
    Key(e, 30, FR_MOD_CTRL);
    Type(e, u"_");
    EXPECT_EQ(Text(e), u"one _three");
    Key(e, 23);  // End
    Key(e, 18);
    EXPECT_EQ(Text(e), u"one _thre");

    CtlNotesJoin();
    Key(e, 9);
    Key(e, 20);
    Key(e, 105);
    Key(e, 22);
    Key(e, 20, FR_MOD_ALT);  // Alt: nothing
    EXPECT_EQ(CtlNotesJoin(), "10:0 9:0 9:0 11:0");
}

TEST_F(EditTest, Clipboard) {
    FrameId e = Edit();
    CtlEditSetText(e, u"hello world");
    CtlEditSetSelection(e, 11, 6);
    Key(e, 67, FR_MOD_CTRL);
    EXPECT_EQ(Rec().clipboard, u"world");
    CtlNotesJoin();
    Key(e, 88, FR_MOD_CTRL);
    EXPECT_EQ(Text(e), u"hello ");
    EXPECT_EQ(CtlNotesJoin(), "6:0");

    // Paste takes at most the room, and every character passes the rules.
    Rec().clipboard = u"a\tbcdefg";
    CtlSend68W(e, 10);  // room 3
    Key(e, 86, FR_MOD_CTRL);
    EXPECT_EQ(Text(e), u"hello a b");
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    Key(e, 86, FR_MOD_CTRL);  // no room: refused, nothing sent
    EXPECT_EQ(CtlNotesJoin(), "");

    FrameId nospace = Edit(CTLEDIT_STYLE_NOSPACE);
    Rec().clipboard = u"a\tb";
    Key(nospace, 86, FR_MOD_CTRL);
    EXPECT_EQ(Text(nospace), u"ab");
    FrameId nopaste = Edit(CTLEDIT_STYLE_NOPASTE);
    Key(nopaste, 86, FR_MOD_CTRL);
    EXPECT_EQ(Text(nopaste), u"");

    // A password is never copied, so it cannot be cut either.
    FrameId pw = Edit(CTLEDIT_STYLE_PASSWORD);
    CtlEditSetText(pw, u"secret");
    CtlEditSetSelection(pw, 6, 0);
    Rec().clipboard = u"kept";
    Rec().clipboardSet = false;
    Key(pw, 67, FR_MOD_CTRL);
    Key(pw, 88, FR_MOD_CTRL);
    EXPECT_FALSE(Rec().clipboardSet);
    EXPECT_EQ(Text(pw), u"secret");
}

class EditTextTest : public ControlTextTest {};

TEST_F(EditTextTest, HintIsCopiedWhileShown) {
    static CtlEditServices s;
    s = CtlEditServices{};
    static std::u16string clip;
    s.clipboardSetText = [](const char16_t* t) {
        clip = t;
        return true;
    };
    CtlEditSetServices(&s);
    Strings({u"Search..."});
    FrameId e = Make(CtlEditProc, 0, 110, 24);
    FrSendMsg(e, CTLEDIT_SETHINT, reinterpret_cast<FrWord>(TextEncodeId(0)), 0);
    Decode();
    FrameActionMsg a{67, 0, FR_MOD_CTRL};
    FrMsgSendTop(e, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&a), 0);
    EXPECT_EQ(clip, u"Search...");
    CtlEditSetServices(nullptr);
}

uint32_t CapsWarningSkin(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLEDIT_GETCAPSWARNING)
        reinterpret_cast<CtlEditCapsWarningMsg*>(l)->createParam =
            reinterpret_cast<FrWord>(TextEncodeId(2));
    return FrDefProc(msg, w, l);
}

TEST_F(EditTextTest, CapsLockWarningOnPasswords) {
    static uint32_t caps = 1;
    static CtlEditServices s;
    s = CtlEditServices{};
    s.isCapsLockOn = []() { return caps; };
    CtlEditSetServices(&s);
    Strings({u"s0", u"s1", u"Caps Lock is on"});
    FrameId plain = Make(CtlEditProc, 0, 110, 24);
    FrPushHandler(plain, CapsWarningSkin, 0);
    FrSetFocus(plain);
    EXPECT_EQ(FrGetChild(plain, CTLEDIT_CHILD_CAPSWARNING), 0u);

    FrameId pw = Make(CtlEditProc, CTLEDIT_STYLE_PASSWORD, 110, 24);
    FrSetFocus(pw);  // no skin answers: no warning
    EXPECT_EQ(FrGetChild(pw, CTLEDIT_CHILD_CAPSWARNING), 0u);
    FrSetFocus(0);
    FrPushHandler(pw, CapsWarningSkin, 0);
    FrSetFocus(pw);
    EXPECT_NE(FrGetChild(pw, CTLEDIT_CHILD_CAPSWARNING), 0u);
    // Caps Lock off: the warning fades out and goes.
    caps = 0;
    FrameActionMsg a{5, 0, 0};
    FrMsgSendTop(pw, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&a), 0);
    for (int i = 0; i < 20; ++i) FrContentPass(0.05f);
    EXPECT_EQ(FrGetChild(pw, CTLEDIT_CHILD_CAPSWARNING), 0u);
    FrSetFocus(0);
    CtlEditSetServices(nullptr);
}

TEST_F(EditTest, FocusSelectsAllAndDrivesTheIme) {
    FrameId e = Edit(CTLEDIT_STYLE_IME);
    CtlEditSetText(e, u"abc");
    CtlNotesJoin();
    FrSetFocus(e);
    EXPECT_EQ(CtlEditFocusFrame(), e);
    EXPECT_EQ(CtlNotesJoin(), "7:0");
    EXPECT_EQ(Ime(), "cmd:1 status:0,5 text:abc/4 sel:3,3,0");
    Type(e, u"x");  // all was selected
    EXPECT_EQ(Text(e), u"x");
    Ime();
    CtlNotesJoin();
    FrSetFocus(0);
    EXPECT_EQ(CtlEditFocusFrame(), 0u);
    EXPECT_EQ(Ime(), "cmd:0 status:0,0");
    EXPECT_EQ(CtlNotesJoin(), "6:0 8:0");

    // A focused IME edit that is destroyed switches the IME off, quietly.
    FrameId gone = Edit(CTLEDIT_STYLE_IME);
    FrSetFocus(gone);
    Ime();
    CtlNotesJoin();
    FrDestroy(gone);
    EXPECT_EQ(Ime(), "cmd:0 status:0,0");
    EXPECT_EQ(CtlEditFocusFrame(), 0u);

    // Keeping the selection, or read-only: the focus selects nothing.
    FrameId keep = Edit(CTLEDIT_STYLE_KEEPSELECTION);
    CtlEditSetText(keep, u"abc");
    CtlEditSetSelection(keep, 1, 1);
    FrSetFocus(keep);
    Type(keep, u"x");
    EXPECT_EQ(Text(keep), u"axbc");
    FrameId ro = Edit();
    CtlEditSetText(ro, u"abc");
    FrSendMsg(ro, CTLEDIT_SETREADONLY, 1, 0);
    FrSetFocus(ro);
    FrSendMsg(ro, CTLEDIT_SETREADONLY, 0, 0);
    Type(ro, u"x");
    EXPECT_EQ(Text(ro), u"abcx");
    // A plain edit never talks to the IME.
    EXPECT_EQ(Ime(), "");
}

TEST_F(EditTest, ScrollsInStepsOf80) {
    // n letters are 8 n - 1 units wide; the client is 110 - 2 x 4 = 102 wide.
    FrameId e = Edit(0, 110, 24);
    std::u16string s(40, u'm');  // 319 wide
    CtlEditSetText(e, s.c_str());
    CtlEditSetSelection(e, 12, 12);  // 95: inside
    Paint();
    const float u = FrGetSnapUnit();
    EXPECT_FLOAT_EQ(Caret(e).first, 95 - u);
    CtlEditSetSelection(e, 14, 14);  // 111: 9 past the right edge, one step of 80
    Paint();
    EXPECT_FLOAT_EQ(Caret(e).first, 111 - 80 - u);
    // The end never leaves a gap: 319 - 102 = 217 is the farthest scroll.
    Key(e, 23);
    Paint();
    EXPECT_FLOAT_EQ(Caret(e).second, 102);  // moved in by one unit at the right edge
    // Home: back past the left edge in steps of 80, clamped at 0.
    Key(e, 24);
    Paint();
    EXPECT_FLOAT_EQ(Caret(e).first, 0);
    // A selection hides the caret and is drawn inside the client.
    CtlEditSetSelection(e, 30, 0);
    Paint();
    EXPECT_FLOAT_EQ(Caret(e).first, -1);
    const auto sel = Kind(e, 8, CtlSolidColour(160, 150, 220, 96));
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_FLOAT_EQ(sel[0].rect[0], 0);
}

TEST_F(EditTest, MouseSetsCaretAndSelectsWords) {
    FrameId e = Edit();
    CtlEditSetText(e, u"ab cd ef");
    FrSetFocus(e);  // the click that gives the focus selects all
    Paint();
    auto click = [&](float x, uint32_t dbl, uint32_t mods) {
        FrameMouseMsg m{0, dbl, x, 8, 1, 1, mods};
        FrMsgSendTop(e, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&m), 0);
    };
    // Boundaries of "ab cd ef": "ab" 15, a space 4 more (19), "ab c" 19 + 1 +
    // 7 = 27. 21 is 2 past 19 and 6 short of 27: the boundary at 3 is nearer.
    click(21, 0, 0);
    Type(e, u"X");
    EXPECT_EQ(Text(e), u"ab Xcd ef");
    // "a" ends at 7: 3.5 is a tie, which keeps the left boundary 0.
    click(3.5f, 0, 0);
    // "ab Xc" ends at 27 + 8 = 35, "ab X" at 27: 33 is nearer 35, so the
    // selection reaches 5.
    click(33, 0, FR_MOD_SHIFT);
    Type(e, u"-");
    EXPECT_EQ(Text(e), u"-d ef");
    // "-" is no letter: a plain 6-wide box with no outline gap. "-d" = 6 + 1 +
    // 7 = 14, the space 4 more (18), "-d e" 18 + 1 + 7 = 26: 22 is a tie
    // between 3 and 4 and keeps 3.
    click(22, 0, 0);
    click(22, 1, 0);  // the double click selects the caret's word "ef"
    EXPECT_EQ(Text(e), u"-d ef");
    Type(e, u"!");
    EXPECT_EQ(Text(e), u"-d !");
}

TEST_F(EditTest, ImeCompositionIsClampedToTheText) {
    FrameId e = Edit(CTLEDIT_STYLE_IME, 200, 24);
    FrSetFocus(e);
    FrInputLanguageMsg lang{0, 0x411};
    FrMsgSendTop(e, FR_MSG_INPUT_LANGUAGE, reinterpret_cast<FrWord>(&lang), 0);
    Ime();
    CtlNotesJoin();
    // Positions past the text and clauses reaching beyond it; kind 9 is unknown.
    const char16_t text[] = u"abc";
    const FrImeClause clauses[] = {{1, 99, 1}, {50, 60, 2}, {0, 1, 9}};
    FrImeCompositionMsg c{{77, 88, 0, 1, 1}, text, 4, clauses, 3};
    FrMsgSendTop(e, FR_MSG_IME_COMPOSITION, reinterpret_cast<FrWord>(&c), 0);
    EXPECT_EQ(Text(e), u"abc");
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    Paint();
    // The IME's selection (anchor 3, caret 3 after clamping) is empty; the
    // clauses lie within the text: {1, 3} inset by 1, {3, 3} and kind 9 not
    // drawn as a selection. "a" ends at 7, "ab" at 15, "abc" at 23; rectangles
    // snap up to whole units, after the IME's reserve 1.2 x 16 = 19.2.
    EXPECT_TRUE(Kind(e, 7, CtlSolidColour(160, 150, 220, 96)).empty());
    const auto k1 = Kind(e, 4, CtlSolidColour(100, 200, 100, 255));
    ASSERT_EQ(k1.size(), 1u);
    EXPECT_FLOAT_EQ(k1[0].rect[0], 28);         // 19.2 + 7 + 1 = 27.2
    EXPECT_FLOAT_EQ(k1[0].rect[2], 42);         // 19.2 + 23 - 1 = 41.2
    EXPECT_EQ(CtlLayerItems(e, 4).size(), 2u);  // kind 2's empty clause at most; kind 9 never

    // A cursor message past the text is clamped too.
    FrImeCursorMsg cur{{40, 1, 2}};
    FrMsgSendTop(e, FR_MSG_IME_COMPOSITION_CURSOR, reinterpret_cast<FrWord>(&cur), 0);
    Paint();
    const auto sel = Kind(e, 7, CtlSolidColour(160, 150, 220, 96));
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_FLOAT_EQ(sel[0].rect[0], 35);  // 19.2 + 15 = 34.2
    EXPECT_FLOAT_EQ(sel[0].rect[2], 43);  // 19.2 + 23 = 42.2

    // A composition is ignored while the IME is closed or the edit read-only.
    FrInputLanguageMsg off{0, 0};
    FrMsgSendTop(e, FR_MSG_INPUT_LANGUAGE, reinterpret_cast<FrWord>(&off), 0);
    const char16_t other[] = u"zz";
    FrImeCompositionMsg c2{{0, 0, 0, 0, 0}, other, 3, nullptr, 0};
    FrMsgSendTop(e, FR_MSG_IME_COMPOSITION, reinterpret_cast<FrWord>(&c2), 0);
    EXPECT_EQ(Text(e), u"abc");
    FrSetFocus(0);
}

TEST_F(EditTest, BackgroundAndCharacterMarks) {
    FrameId e = Edit();
    CtlEditSetText(e, u"abcdef");
    Paint();
    // The background is inset by one unit and lit while focused.
    auto bg = Kind(e, 0, CtlSolidColour(70, 70, 70, 255));
    ASSERT_EQ(bg.size(), 1u);
    EXPECT_NEAR(bg[0].rect[0], -4 + 1, 0.01);  // the frame rectangle reaches over the margin
    FrSetFocus(e);
    Paint();
    EXPECT_EQ(Kind(e, 0, CtlSolidColour(85, 85, 85, 255)).size(), 1u);
    FrSetFocus(0);

    // Runs of equal marks: mark 1 drawn over its characters, mark 2 never.
    const uint32_t marks[6] = {0, 1, 1, 2, 1, 0};
    CtlEditCharMarksMsg m{6, marks};
    FrSendMsg(e, CTLEDIT_SETCHARMARKS, reinterpret_cast<FrWord>(&m), 0);
    Paint();
    // Prefixes of "abcdef" end at 8 n - 1: characters 1 to 3 span 7 to 23,
    // character 4 spans 31 to 39.
    auto red = Kind(e, 4, CtlSolidColour(250, 50, 50, 128));
    ASSERT_EQ(red.size(), 2u);
    EXPECT_NEAR(red[0].rect[0], 7, 0.01);
    EXPECT_NEAR(red[0].rect[2], 23, 0.01);
    EXPECT_NEAR(red[1].rect[0], 31, 0.01);
    EXPECT_NEAR(red[1].rect[2], 39, 0.01);
    EXPECT_EQ(CtlLayerItems(e, 4).size(), 2u);
}

}  // namespace
