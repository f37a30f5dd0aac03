#pragma once
// Keyboard routing: decides which frame receives each key.
//
// A key press becomes an action through the 117-entry key map (each key maps
// to itself until the game sets its bindings). The focus frame receives raw
// key codes as actions; frames bind themselves to actions with modifier and
// priority flags, and one binding may take all typed characters. The frames
// that received a key's press get its release with the same action, wherever
// the focus has moved since. A frame with style 0x10 is modal: while it is
// open, only frames inside it (and the focus frame) receive keys, and closing
// it gives the focus back to the frame that had it before.
//
//   FrBindAction(window, kActionToggleMap, FR_BIND_ANY_MODIFIERS);
//   FrSetFocus(edit);      // characters (3) and raw keys (24/26) go here
//
// Everything runs on the user-interface thread.

#include <cstdint>

#include "Engine/frame/FrFrame.h"

// Key codes the frame system relies on; the rest follow the platform's table.
enum : uint32_t {
    FR_KEY_ALT = 0,
    FR_KEY_CTRL = 1,
    FR_KEY_SHIFT = 2,
    FR_KEY_ESCAPE = 9,
    FR_KEY_F1 = 32,
    FR_KEY_F12 = 43,
    FR_KEY_MOUSE_BUTTON_BASE = 107,  // + n: mouse button n (3 and 4)
    FR_KEY_COUNT = 117,              // also: no key
};

// Modifier bits of key events.
enum : uint32_t {
    FR_MOD_ALT = 1,
    FR_MOD_CTRL = 2,
    FR_MOD_SHIFT = 4,
};

// FrameBindFlags.
enum : uint32_t {
    FR_BIND_HIGH_PRIORITY = 0x1,  // beats bindings without it, and the focus frame
    FR_BIND_ALT = 0x2,
    FR_BIND_ANY_MODIFIERS = 0x4,  // loses against bindings without it
    FR_BIND_CTRL = 0x8,
    FR_BIND_REPEAT = 0x10,  // also repeated presses and characters
    FR_BIND_SHIFT = 0x20,
    FR_BIND_ACTION = 0x40,  // set by the system on action bindings
};

// Action of a character binding.
constexpr uint32_t FR_ACTION_CHARACTERS = 0xFFFFFFFFu;

// Record of messages 24 (ActionDown) and 26 (ActionUp).
struct FrameActionMsg {
    uint32_t action;
    uint32_t repeat;  // nonzero for an automatic repeat; 0 in system releases
    uint32_t modifiers;
};
// Record of message 3 (Char).
struct FrameCharMsg {
    uint32_t character;  // one UTF-16 unit
    uint32_t repeat;
    uint32_t modifiers;
};
// Record of messages 16 and 18 (candidate list changed, opened).
struct FrImeCandidateMsg {
    uint32_t words[8];
    const void* rest;  // the event data after the eight words
};
// Record of message 21 (reading string changed).
struct FrImeReadingMsg {
    uint32_t words[4];
    const void* rest;  // the event data from its fifth word on
};
// Record of message 22 (composition cursor).
struct FrImeCursorMsg {
    uint32_t words[3];
};
// One clause of a composition string.
struct FrImeClause {
    uint32_t start, end, kind;
};
// Record of message 23 (composition string).
struct FrImeCompositionMsg {
    uint32_t words[5];
    const char16_t* text;
    uint32_t length;             // in characters
    const FrImeClause* clauses;  // null when there are none
    uint32_t clauseCount;
};
// Record of message 19 (input language).
struct FrInputLanguageMsg {
    uint32_t word;
    uint32_t language;
};

void FrSetFocus(FrameId frame);  // 0 clears the focus
FrameId FrGetFocus();            // 0: none
// FrHasFocus (state 0x20) is in FrFrame.h.

void FrBindAction(FrameId frame, uint32_t action, uint32_t flags);
// Removes the frame's bindings of the action whose flags equal flags
// (ignoring FR_BIND_ACTION).
void FrUnbindAction(FrameId frame, uint32_t action, uint32_t flags);
// Removes every action and character binding of the frame.
void FrUnbindActions(FrameId frame);
// The frame's character binding (replacing its previous one).
void FrBindAllActions(FrameId frame, uint32_t flags);
void FrUnbindAllActions(FrameId frame);

// count must be FR_KEY_COUNT; setting broadcasts 57 (KeyMapChanged).
void FrSetKeyMap(uint32_t count, const uint32_t* map);
void FrGetKeyMap(uint32_t count, uint32_t* map);
// The key map under the name the game's windows use: for each key, its action.
inline void FrKeyGetKeyMap(uint32_t count, uint32_t* map) { FrGetKeyMap(count, map); }
// From the key code in *iterator on, the next key mapped to the action: writes
// it to *key, moves the iterator past it and returns 1; 0 when none is left.
uint32_t FrFindActionKey(uint32_t action, uint32_t* iterator, uint32_t* key);

// ---- For the other modules of the frame system ----------------------------------

// Platform event handlers: key down (20), key up (21), character (3).
void FrKeyOnDown(uint32_t key, uint32_t repeat, uint32_t modifiers);
void FrKeyOnUp(uint32_t key, uint32_t repeat, uint32_t modifiers);
void FrKeyOnChar(uint32_t character, uint32_t repeat, uint32_t modifiers);
// Input-method events (types 10 to 13 and 15 to 18) with their data; events
// too short for what they announce are dropped.
void FrKeyOnImeEvent(uint32_t type, const void* data, uint32_t size);
// The input-language event: stores the language, tells the focus frame (19)
// and returns the previous language.
uint32_t FrKeyOnInputLanguage(uint32_t word, uint32_t language);
uint32_t FrKeyGetInputLanguage();
