#pragma once
// The edit control's text model: a 16-bit text with its terminator, a caret
// and a selection anchor, the per-style character rules and the edits that
// typing, deleting and pasting make. The edit frame procedure (CtlEdit) owns
// one and adds the frame, painting and IME on top; nothing here touches a
// frame, so the rules can be driven directly by tests and the fuzzer.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Mem.h"

struct CtlEditModel {
    uint32_t style = 0;
    uint32_t caret = 0;
    uint32_t anchor = 0;
    uint32_t composing = 0;      // an IME composition runs: the rules stay off
    uint32_t maxLength = 65535;  // counts the terminator
    Array<char16_t> text{ArrayStep{128}};

    CtlEditModel() { text.Append(u'\0'); }
    // The text may be a password: its block is wiped before it goes back.
    ~CtlEditModel() { MemWipe(text.Data(), text.Capacity() * sizeof(char16_t)); }
    CtlEditModel(const CtlEditModel&) = default;
    CtlEditModel& operator=(const CtlEditModel&) = default;
    uint32_t Length() const { return text.Count() - 1; }
    uint32_t SelStart() const { return caret < anchor ? caret : anchor; }
    uint32_t SelEnd() const { return caret < anchor ? anchor : caret; }
    char16_t At(uint32_t i) const { return i < Length() ? text[i] : u'\0'; }
};

// Whitespace: 32 and 9-13.
bool CtlEditIsSpace(char16_t c);
// The character to store for c between prev and next (0 at either end), or 0
// when the style refuses it.
char16_t CtlEditFilterChar(uint32_t style, char16_t c, char16_t prev, char16_t next);
// Runs the rules over the whole text (unless composing, and only when
// !prefiltered or the style has neighbour-dependent rules) and cuts the text
// to the maximum length. Returns true when the IME must be told the text:
// the rules ran, the text was cut, or force is set.
bool CtlEditNormalize(CtlEditModel* m, bool prefiltered, bool force);
// Characters that can still be added, counting the selection as free.
uint32_t CtlEditRoom(const CtlEditModel* m);
// Removes the selection; caret and anchor go to its start.
void CtlEditDeleteSelection(CtlEditModel* m);
// Removes [first, end) and puts caret and anchor at first.
void CtlEditDeleteRange(CtlEditModel* m, uint32_t first, uint32_t end);
// Types one character: filtered against its neighbours, replaces the
// selection. False when nothing was stored (no room, refused).
bool CtlEditTypeChar(CtlEditModel* m, char16_t c);
// Paste: at most room characters of s[0, n) replace the selection, caret and
// anchor move behind them, and every character passes the rules again.
// False when there was no room.
bool CtlEditInsertText(CtlEditModel* m, const char16_t* s, uint32_t n);
// Makes room for count characters (the terminator counted). The text's block
// grows only here: the old block is wiped before it is freed, so a typed
// secret leaves no copy behind.
void CtlEditModelReserve(CtlEditModel* m, uint32_t count);
// Replaces the text; caret and anchor go to its end, the rules run again.
void CtlEditModelSetText(CtlEditModel* m, const char16_t* s);
// The word walks of Ctrl+Left and Ctrl+Right, from a start position.
uint32_t CtlEditWordLeftFrom(const CtlEditModel* m, uint32_t start);
uint32_t CtlEditWordRightFrom(const CtlEditModel* m, uint32_t start);
// Length as read by the owner: a trailing whitespace is left out with
// single-space rules.
uint32_t CtlEditReadLength(const CtlEditModel* m);
