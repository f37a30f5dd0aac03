// Keyboard routing: focus, which of the focus frame and the bound frames wins
// a key, modifier matching, the key map, modal scopes, characters, repeats and
// releases that follow the press.
#include "Engine/frame/FrKey.h"

#include <cstring>
#include <vector>

#include "FrInputTestUtil.h"

namespace {

std::string S(FrameId f) { return std::to_string(f); }

constexpr uint32_t kKeyA = 65, kKeyB = 66, kF2 = 33;

void Press(uint32_t key, uint32_t mods = 0, uint32_t repeat = 0) { FrKeyOnDown(key, repeat, mods); }
void Release(uint32_t key, uint32_t mods = 0) { FrKeyOnUp(key, 0, mods); }
void Tap(uint32_t key, uint32_t mods = 0) {
    Press(key, mods);
    Release(key, mods);
}

using KeyTest = InputTest;

TEST_F(KeyTest, FocusFrameOrBindingWhoGetsTheKey) {
    FrameId edit = Box(100, 75, 200, 150);
    FrameId win = Box(400, 75, 200, 150);
    FrSetFocus(edit);
    FrTraceJoin();
    struct Row {
        uint32_t key, flags;
        FrameId expect;
        const char* why;
    } rows[] = {
        {kKeyA, FR_BIND_ANY_MODIFIERS, edit, "any-modifier binding loses to the focus frame"},
        {kKeyA, 0, edit, "a plain binding loses to the focus frame"},
        {kKeyA, FR_BIND_HIGH_PRIORITY, win, "high priority beats the focus frame"},
        {kF2, 0, win, "an F-key action binding beats the focus frame"},
        {kF2, FR_BIND_ANY_MODIFIERS, win, "F-keys: even with any modifiers"},
        {FR_KEY_F1, 0, win, "F1 is the first F-key"},
        {FR_KEY_F12, 0, win, "F12 is the last F-key"},
        {FR_KEY_F12 + 1, 0, edit, "the key after F12 is no F-key"},
    };
    for (const Row& r : rows) {
        FrBindAction(win, r.key, r.flags);
        Tap(r.key);
        std::string k = std::to_string(r.key);
        EXPECT_EQ(FrTraceJoin(),
                  S(r.expect) + ":24:a" + k + "r0m0 " + S(r.expect) + ":26:a" + k + "r0m0")
            << r.why;
        FrUnbindActions(win);
    }
}

TEST_F(KeyTest, WithoutFocusTheBindingsCompete) {
    FrameId outer = Box(100, 75, 400, 300);
    FrameId inner = Box(10, 10, 100, 100, 0, outer);  // drawn deeper
    struct Row {
        uint32_t outerFlags, innerFlags;
        FrameId expect;
        const char* why;
    } rows[] = {
        {0, 0, inner, "the deeper frame wins"},
        {0, FR_BIND_ANY_MODIFIERS, outer, "any-modifier loses to a plain binding"},
        {FR_BIND_HIGH_PRIORITY, 0, outer, "high priority beats depth"},
        {FR_BIND_ANY_MODIFIERS, FR_BIND_ANY_MODIFIERS, inner, "equal flags: depth decides"},
    };
    for (const Row& r : rows) {
        FrBindAction(outer, kKeyA, r.outerFlags);
        FrBindAction(inner, kKeyA, r.innerFlags);
        Press(kKeyA);
        std::string t = FrTraceJoin();
        EXPECT_EQ(t, S(r.expect) + ":24:a65r0m0") << r.why;
        Release(kKeyA);
        FrTraceJoin();
        FrUnbindActions(outer);
        FrUnbindActions(inner);
    }
    Tap(kKeyA);  // no focus, no binding: dropped
    EXPECT_EQ(FrTraceJoin(), "");
}

TEST_F(KeyTest, ModifiersMustMatchExactly) {
    FrameId w = Box(100, 75, 200, 150);
    struct Row {
        uint32_t action, flags, mods;
        bool receives;
    } rows[] = {
        {kKeyA, 0, 0, true},
        {kKeyA, 0, FR_MOD_CTRL, false},
        {kKeyA, FR_BIND_CTRL, FR_MOD_CTRL, true},
        {kKeyA, FR_BIND_CTRL, FR_MOD_CTRL | FR_MOD_SHIFT, false},
        {kKeyA, FR_BIND_CTRL | FR_BIND_SHIFT, FR_MOD_CTRL | FR_MOD_SHIFT, true},
        {kKeyA, FR_BIND_ALT, FR_MOD_ALT, true},
        {kKeyA, FR_BIND_ALT, 0, false},
        {kKeyA, FR_BIND_ANY_MODIFIERS, FR_MOD_ALT | FR_MOD_CTRL | FR_MOD_SHIFT, true},
        // The modifier keys themselves carry their own bit.
        {FR_KEY_CTRL, 0, FR_MOD_CTRL, true},
        {FR_KEY_CTRL, 0, 0, false},
        {FR_KEY_SHIFT, 0, FR_MOD_SHIFT, true},
        {FR_KEY_ALT, FR_BIND_SHIFT, FR_MOD_ALT | FR_MOD_SHIFT, true},
    };
    for (const Row& r : rows) {
        FrBindAction(w, r.action, r.flags);
        Tap(r.action, r.mods);
        EXPECT_EQ(!FrTraceJoin().empty(), r.receives)
            << "action " << r.action << " flags " << r.flags << " mods " << r.mods;
        FrUnbindActions(w);
    }
}

TEST_F(KeyTest, KeyMapTurnsKeysIntoActions) {
    static uint32_t changes;
    changes = 0;
    FrameId watcher = FrCreate(
        0, FRAME_STYLE_HIDDEN, 0,
        [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
            if (msg->msgId == FR_MSG_KEY_MAP_CHANGED) ++changes;
            return FrDefProc(msg, w, l);
        },
        0, nullptr);
    FrSubscribe(watcher, FR_MSG_KEY_MAP_CHANGED);
    uint32_t map[FR_KEY_COUNT];
    FrGetKeyMap(FR_KEY_COUNT, map);
    for (uint32_t i = 0; i < FR_KEY_COUNT; ++i) ASSERT_EQ(map[i], i);  // identity at start
    map[10] = map[kKeyA] = map[100] = 500;
    FrSetKeyMap(FR_KEY_COUNT, map);
    EXPECT_EQ(changes, 1u);

    FrameId w = Box(400, 75, 200, 150);
    FrBindAction(w, 500, 0);
    Tap(kKeyA);
    EXPECT_EQ(FrTraceJoin(), S(w) + ":24:a500r0m0 " + S(w) + ":26:a500r0m0");
    // A binding of the raw key code is weighed first and wins on equal terms.
    FrBindAction(w, kKeyA, 0);
    Tap(kKeyA);
    EXPECT_EQ(FrTraceJoin(), S(w) + ":24:a65r0m0 " + S(w) + ":26:a65r0m0");
    // The focus frame still gets the raw key over plain bindings.
    FrameId edit = Box(100, 75, 200, 150);
    FrSetFocus(edit);
    FrTraceJoin();
    Tap(kKeyA);
    EXPECT_EQ(FrTraceJoin(), S(edit) + ":24:a65r0m0 " + S(edit) + ":26:a65r0m0");

    std::vector<uint32_t> keys;
    uint32_t it = 0, key = 0;
    while (FrFindActionKey(500, &it, &key)) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<uint32_t>{10, kKeyA, 100}));
    it = FR_KEY_COUNT;
    EXPECT_EQ(FrFindActionKey(500, &it, &key), 0u);
    it = 0;
    EXPECT_EQ(FrFindActionKey(600, &it, &key), 0u);  // no key maps to 600
}

TEST_F(KeyTest, ReleaseGoesToTheFramesThatGotThePress) {
    FrameId a = Box(100, 75, 200, 150);
    FrameId b = Box(400, 75, 200, 150);
    FrSetFocus(a);
    Press(kKeyA);
    Press(kKeyA);  // a second press without a release is ignored
    FrSetFocus(b);
    Release(kKeyA, FR_MOD_SHIFT);
    EXPECT_EQ(FrTraceJoin(), S(a) + ":25:=1 " + S(a) + ":24:a65r0m0 " + S(a) + ":25:=0 " + S(b) +
                                 ":25:=1 " + S(a) + ":26:a65r0m4");
    Release(kKeyA);  // nothing held any more
    EXPECT_EQ(FrTraceJoin(), "");
}

TEST_F(KeyTest, RepeatsReachTheFocusFrameOrBindingsWithTheRepeatFlag) {
    FrameId edit = Box(100, 75, 200, 150);
    FrameId w = Box(400, 75, 200, 150);
    FrBindAction(w, kKeyA, 0);
    FrBindAction(w, kKeyB, FR_BIND_REPEAT);
    Press(kKeyA);
    Press(kKeyA, 0, 1);
    Press(kKeyB);
    Press(kKeyB, 0, 1);
    EXPECT_EQ(FrTraceJoin(), S(w) + ":24:a65r0m0 " + S(w) + ":24:a66r0m0 " + S(w) + ":24:a66r1m0");
    Release(kKeyA);
    Release(kKeyB);
    FrTraceJoin();
    FrUnbindActions(w);
    FrSetFocus(edit);
    Press(kKeyA);
    Press(kKeyA, 0, 1);
    EXPECT_EQ(FrTraceJoin(),
              S(edit) + ":25:=1 " + S(edit) + ":24:a65r0m0 " + S(edit) + ":24:a65r1m0");
    Release(kKeyA);
}

TEST_F(KeyTest, ModalFrameConfinesKeysAndGivesTheFocusBack) {
    FrameId edit = Box(100, 75, 200, 150);
    FrameId hotkey = Box(400, 75, 200, 150);
    FrBindAction(hotkey, kKeyA, FR_BIND_HIGH_PRIORITY);
    FrSetFocus(edit);
    FrTraceJoin();

    FrameId dialog = Box(200, 150, 400, 300, FRAME_STYLE_MODAL);
    EXPECT_EQ(FrGetFocus(), 0u);
    FrameId button = Box(10, 10, 100, 50, 0, dialog);
    FrBindAction(button, kKeyB, 0);
    EXPECT_EQ(FrTraceJoin(), "");  // edit's 25 (0) came with the dialog's creation
    Tap(kKeyA);                    // the hotkey lies outside the dialog
    Tap(kKeyB);
    EXPECT_EQ(FrTraceJoin(), S(button) + ":24:a66r0m0 " + S(button) + ":26:a66r0m0");
    // A focus frame outside the dialog may be set, and then receives.
    FrSetFocus(edit);
    Tap(kKeyB);
    FrSetFocus(0);
    FrTraceJoin();

    FrDestroy(dialog);
    EXPECT_EQ(FrGetFocus(), edit);
    EXPECT_TRUE(FrHasFocus(edit));
    Tap(kKeyA);
    EXPECT_EQ(FrTraceJoin(),
              S(edit) + ":25:=1 " + S(hotkey) + ":24:a65r0m0 " + S(hotkey) + ":26:a65r0m0");
}

TEST_F(KeyTest, FocusMovesAndFollowsVisibility) {
    FrameId panel = Box(0, 0, 800, 600);
    FrameId a = Box(100, 75, 200, 150, 0, panel);
    FrameId hidden = Box(400, 75, 200, 150, FRAME_STYLE_HIDDEN);
    FrSetFocus(a);
    FrSetFocus(a);       // already: nothing
    FrSetFocus(hidden);  // not shown: nothing
    EXPECT_EQ(FrTraceJoin(), S(a) + ":25:=1");
    EXPECT_EQ(FrGetFocus(), a);
    EXPECT_EQ(FrGetState(a) & FRAME_STATE_FOCUS, FRAME_STATE_FOCUS);
    FrShow(panel, 0);  // the focus frame is no longer shown
    EXPECT_EQ(FrTraceJoin(), S(a) + ":25:=0");
    EXPECT_EQ(FrGetFocus(), 0u);
    EXPECT_FALSE(FrHasFocus(a));

    // A frame that gives the focus elsewhere while losing it has the last word.
    FrShow(panel, 1);
    FrameId b = Box(400, 75, 200, 150);
    static FrameId s_redirect;
    s_redirect = b;
    FrameId sticky = FrCreate(
        0, 0, 0,
        [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
            if (msg->msgId == FR_MSG_FOCUS && w == 0) FrSetFocus(s_redirect);
            return InputProc(msg, w, l);
        },
        0, nullptr);
    FrSetFocus(sticky);
    FrTraceJoin();
    FrSetFocus(a);
    EXPECT_EQ(FrGetFocus(), b);
    EXPECT_FALSE(FrHasFocus(a));
    EXPECT_EQ(FrTraceJoin(), S(b) + ":25:=1 " + S(sticky) + ":25:=0");
}

TEST_F(KeyTest, CharactersFollowTheKeyPress) {
    FrameId edit = Box(100, 75, 200, 150);
    FrameId hotkey = Box(400, 75, 200, 150);
    FrBindAction(hotkey, kKeyA, FR_BIND_HIGH_PRIORITY);
    FrSetFocus(edit);
    FrTraceJoin();
    // The hotkey took 'a': its character does not reach the edit box.
    Press(kKeyA);
    FrKeyOnChar('a', 0, 0);
    Release(kKeyA);
    EXPECT_EQ(FrTraceJoin(), S(hotkey) + ":24:a65r0m0 " + S(hotkey) + ":26:a65r0m0");
    // 'b' went to the edit box: so does its character.
    Press(kKeyB);
    FrKeyOnChar('b', 0, 0);
    Release(kKeyB);
    FrKeyOnChar('c', 0, 0);  // no key of the edit box held
    EXPECT_EQ(FrTraceJoin(),
              S(edit) + ":24:a66r0m0 " + S(edit) + ":3:c98r0 " + S(edit) + ":26:a66r0m0");

    // A character binding takes every character; repeats only with flag 16.
    FrameId chat = Box(0, 0, 50, 50);
    FrBindAllActions(chat, 0);
    Press(kKeyB);
    FrKeyOnChar('b', 0, 0);
    FrKeyOnChar('b', 1, 0);  // swallowed: reaches neither the binding nor the edit box
    EXPECT_EQ(FrTraceJoin(), S(edit) + ":24:a66r0m0 " + S(chat) + ":3:c98r0");
    FrBindAllActions(chat, FR_BIND_REPEAT);  // replaces the old one
    FrKeyOnChar('b', 1, 0);
    Release(kKeyB);
    EXPECT_EQ(FrTraceJoin(), S(chat) + ":3:c98r1 " + S(edit) + ":26:a66r0m0");
    FrUnbindAllActions(chat);
    Press(kKeyB);
    FrKeyOnChar('b', 0, 0);
    Release(kKeyB);
    EXPECT_EQ(FrTraceJoin(),
              S(edit) + ":24:a66r0m0 " + S(edit) + ":3:c98r0 " + S(edit) + ":26:a66r0m0");
}

TEST_F(KeyTest, DisablingAFrameReleasesItsKeysAtOnce) {
    FrameId w = Box(100, 75, 200, 150);
    FrBindAction(w, kKeyA, FR_BIND_ANY_MODIFIERS);
    Press(kKeyA, FR_MOD_CTRL);
    FrEnable(w, 0);
    EXPECT_EQ(FrTraceJoin(), S(w) + ":24:a65r0m2 " + S(w) + ":26:a65r0m0");
    Release(kKeyA, FR_MOD_CTRL);  // the real release is ignored
    Tap(kKeyA);                   // and a disabled frame gets no keys
    EXPECT_EQ(FrTraceJoin(), "");

    // A frame destroyed while it holds a key and bindings leaves nothing behind.
    FrEnable(w, 1);
    FrSetFocus(w);
    Press(kKeyB);
    FrDestroy(w);
    Release(kKeyB);
    EXPECT_EQ(FrGetFocus(), 0u);
}

TEST_F(KeyTest, BindingAnActionTwiceOrWithAnyModifiers) {
    FrameId w = Box(100, 75, 200, 150);
    auto receives = [&](uint32_t mods) {
        Tap(kKeyA, mods);
        return !FrTraceJoin().empty();
    };
    // A binding with flag 4 replaces the frame's other bindings of the action...
    FrBindAction(w, kKeyA, 0);
    FrBindAction(w, kKeyA, FR_BIND_ANY_MODIFIERS);
    EXPECT_TRUE(receives(FR_MOD_CTRL));
    FrUnbindAction(w, kKeyA, FR_BIND_ANY_MODIFIERS);
    EXPECT_FALSE(receives(0));
    // ...and, once there, keeps later ones out.
    FrBindAction(w, kKeyA, FR_BIND_ANY_MODIFIERS);
    FrBindAction(w, kKeyA, FR_BIND_CTRL);
    FrUnbindAction(w, kKeyA, FR_BIND_ANY_MODIFIERS);
    EXPECT_FALSE(receives(FR_MOD_CTRL));
    // Different plain flags live side by side; unbinding matches the flags.
    FrBindAction(w, kKeyA, FR_BIND_CTRL);
    FrBindAction(w, kKeyA, FR_BIND_SHIFT);
    FrUnbindAction(w, kKeyA, FR_BIND_SHIFT | FR_BIND_ACTION);
    EXPECT_TRUE(receives(FR_MOD_CTRL));
    EXPECT_FALSE(receives(FR_MOD_SHIFT));
}

// ---- Input method ---------------------------------------------------------------

TEST_F(KeyTest, InputMethodEventsGoToTheFocusFrame) {
    static std::vector<std::string> seen;
    seen.clear();
    FrameId edit = FrCreate(
        0, 0, 0,
        [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
            if (msg->msgId == FR_MSG_IME_COMPOSITION) {
                auto* c = reinterpret_cast<FrImeCompositionMsg*>(w);
                std::string s = "23:" + std::to_string(c->words[4]) + ":";
                for (uint32_t i = 0; i < c->length; ++i) s += static_cast<char>(c->text[i]);
                for (uint32_t i = 0; i < c->clauseCount; ++i)
                    s += ":" + std::to_string(c->clauses[i].start) + "-" +
                         std::to_string(c->clauses[i].end) + "/" +
                         std::to_string(c->clauses[i].kind);
                seen.push_back(s);
            } else if (msg->msgId == FR_MSG_INPUT_LANGUAGE) {
                auto* r = reinterpret_cast<FrInputLanguageMsg*>(w);
                seen.push_back("19:" + std::to_string(r->word) + ":" + std::to_string(r->language));
            } else if (msg->msgId >= 16 && msg->msgId <= 22) {
                seen.push_back(std::to_string(msg->msgId) + ":" + std::to_string(w != 0));
            }
            return FrDefProc(msg, w, l);
        },
        0, nullptr);
    // Composition: nine words, the text ("ab", 4 bytes), two clause records.
    uint32_t ev[9 + 1 + 6] = {1, 2, 3, 4, 5, /*clauses*/ 2, /*text bytes*/ 4, 0, 0};
    const char16_t text[2] = {u'a', u'b'};
    std::memcpy(&ev[9], text, 4);
    uint32_t clauses[6] = {0, 1, 7, 1, 2, 8};
    std::memcpy(&ev[10], clauses, sizeof(clauses));
    FrKeyOnImeEvent(18, ev, sizeof(ev));  // no focus: dropped
    EXPECT_TRUE(seen.empty());
    FrSetFocus(edit);
    FrKeyOnImeEvent(18, ev, sizeof(ev));
    FrKeyOnImeEvent(18, ev, sizeof(ev) - 1);  // shorter than it says: dropped
    uint32_t reading[5] = {0, 0, 0, 0, 0};
    FrKeyOnImeEvent(15, reading, sizeof(reading));  // word 1 = 0: reading closed
    reading[1] = 3;
    FrKeyOnImeEvent(15, reading, sizeof(reading));
    FrKeyOnImeEvent(11, nullptr, 0);
    EXPECT_EQ(FrKeyOnInputLanguage(9, 0x412), 0u);
    EXPECT_EQ(FrKeyOnInputLanguage(9, 0x409), 0x412u);
    std::vector<std::string> expect = {"23:5:ab:0-1/7:1-2/8", "20:0",     "21:1", "17:0",
                                       "19:9:1042",           "19:9:1033"};
    EXPECT_EQ(seen, expect);
    EXPECT_NE(TakeLog().find("too short"), std::string::npos);
}

}  // namespace

namespace {

TEST(FrInputDeathTest, MisuseIsFatal) {
    EXPECT_DEATH(
        {
            uint32_t map[FR_KEY_COUNT] = {};
            FrSetKeyMap(FR_KEY_COUNT - 1, map);
        },
        "117 entries");
    EXPECT_DEATH(FrKeyOnDown(FR_KEY_COUNT, 0, 0), "Key code out of range");
    EXPECT_DEATH(FrDragStart(0, 0, 0, 0, nullptr, 0), "Drag without a source frame");
    EXPECT_DEATH(
        {
            FrMouseEvent e = {};  // no button held
            FrMouseOnDelta(&e);
        },
        "without a held button");
}

}  // namespace
