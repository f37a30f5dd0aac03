#pragma once
// Edit control: the text-entry field of the user interface (chat lines, names,
// passwords, numbers, search boxes). It keeps a 16-bit text with a caret and a
// selection anchor, applies per-style character rules, handles its own keys
// and the clipboard, shows a hint while empty, masks passwords, scrolls its
// text to keep the caret visible and passes composition data to and from the
// platform IME. With CTLEDIT_STYLE_MULTILINE the text wraps into lines with a
// vertical scroll bar (child 0).
//
//   FrameId name = FrCreate(window, CTLEDIT_STYLE_WORDCAPS, 4, CtlEditProc, 0, nullptr);
//   CtlSend68W(name, 20);
//   CtlEditSetText(name, u"Hello");

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    CTLEDIT_STYLE_LETTERS = 0x800,
    CTLEDIT_STYLE_LOWER = 0x1000,
    CTLEDIT_STYLE_UPPER = 0x2000,
    CTLEDIT_STYLE_WORDCAPS = 0x3000,
    CTLEDIT_STYLE_NOPASTE = 0x4000,
    CTLEDIT_STYLE_IME = 0x8000,
    CTLEDIT_STYLE_NOSCROLLBAR = 0x10000,
    CTLEDIT_STYLE_MULTILINE = 0x20000,
    CTLEDIT_STYLE_SINGLESPACE = 0x40000,
    CTLEDIT_STYLE_NONEWLINE = 0x80000,
    CTLEDIT_STYLE_NOSPACE = 0x100000,
    CTLEDIT_STYLE_DIGITS = 0x200000,
    CTLEDIT_STYLE_PASSWORD = 0x400000,
    CTLEDIT_STYLE_KEEPSELECTION = 0x800000,
};

enum : uint32_t {
    CTLEDIT_GETREADONLY = 64,     // lparam u32* out
    CTLEDIT_GETTEXT = 65,         // wparam buffer size in characters, lparam char16_t* buffer
    CTLEDIT_GETLENGTH = 66,       // lparam u32* out
    CTLEDIT_SETCHARMARKS = 67,    // wparam CtlEditCharMarksMsg*
    CTLEDIT_SETMAXLENGTH = 68,    // wparam maximum length counting the terminator (nonzero)
    CTLEDIT_SETREADONLY = 69,     // wparam flag
    CTLEDIT_SETHINT = 70,         // wparam EncodedText or null
    CTLEDIT_SETSELECTION = 71,    // wparam CtlEditSelectionMsg*
    CTLEDIT_SETTEXT = 72,         // wparam const char16_t* (non-null)
    CTLEDIT_DRAWTEXT = 73,        // wparam CtlDrawTextMsg*
    CTLEDIT_GETCAPSWARNING = 74,  // lparam CtlEditCapsWarningMsg* (asked of the own handler stack)
    CTLEDIT_GETIMEPROCS = 75,     // lparam CtlEditImeProcsMsg* (asked of the own handler stack)
};

// Notifications to the parent (words 0, 0).
enum : uint32_t {
    CTLEDIT_NOTIFY_CHANGED = 6,
    CTLEDIT_NOTIFY_FOCUS = 7,
    CTLEDIT_NOTIFY_BLUR = 8,
    CTLEDIT_NOTIFY_ENTER = 9,
    CTLEDIT_NOTIFY_ESCAPE = 10,
    CTLEDIT_NOTIFY_TAB = 11,
};

// Child ids inside an edit.
enum : uint32_t {
    CTLEDIT_CHILD_SCROLL = 0,       // multi-line scroll bar
    CTLEDIT_CHILD_CANDIDATES = 1,   // IME candidate window
    CTLEDIT_CHILD_READING = 2,      // IME reading window
    CTLEDIT_CHILD_CAPSWARNING = 3,  // Caps Lock warning label
};

// Paint-rect part codes the edit sends to itself (a skin may draw any of them).
enum : uint32_t {
    CTLEDIT_PART_BACKGROUND = 0,
    CTLEDIT_PART_CARET = 1,
    CTLEDIT_PART_MARK1 = 3,
    CTLEDIT_PART_MARK2 = 4,
    CTLEDIT_PART_CLAUSE0 = 5,  // clause kinds 0-6: parts 5-11
    CTLEDIT_PART_IMEINDICATOR = 12,
    CTLEDIT_PART_SELECTION = 13,
};

// One composition clause: characters [start, end) of kind 0-6. The IME
// messages 16-23 carry the frame system's records (FrKey.h).
using CtlEditImeClause = FrImeClause;

// wparam of CTLEDIT_SETCHARMARKS: one mark per character.
struct CtlEditCharMarksMsg {
    uint32_t count;
    const uint32_t* marks;
};

// wparam of CTLEDIT_SETSELECTION.
struct CtlEditSelectionMsg {
    uint32_t caret;
    uint32_t anchor;
};

// lparam of CTLEDIT_GETCAPSWARNING (zero-filled before it is asked).
struct CtlEditCapsWarningMsg {
    FrWord createParam;   // 0: no warning is shown
    FrameProc extraProc;  // pushed on the warning label when non-null
};

// lparam of CTLEDIT_GETIMEPROCS, pre-filled with the standard procedures:
// CtlImeCandProc, CtlImeReadingProc and CtlScrollProc.
struct CtlEditImeProcsMsg {
    FrameProc candidateProc;
    FrameProc readingProc;
    FrameProc scrollProc;
};

// The edit's way to the platform and to the graphics device, which it cannot
// include: IME commands (0 off, 1 on, 2 close candidates, 5 cancel, 6 finish
// composition) for the device's queue, the input state's IME status, the
// platform IME's copy of the text, the clipboard and the Caps Lock state. The
// program fills the table at UI start; an empty slot does nothing (an empty
// clipboard, Caps Lock off).
struct CtlEditServices {
    void (*imeCommand)(uint32_t command);
    void (*setImeStatus)(uint32_t status, uint32_t language);
    void (*imeSetText)(const char16_t* text, uint32_t length);  // length counts the 0
    void (*imeSetSelection)(uint32_t cursor, uint32_t start, uint32_t end);
    void (*imeSetCompositionPos)(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Appends at most n - 1 characters and a 0 to the empty array.
    void (*clipboardGetText)(uint32_t n, Array<char16_t>* out);
    bool (*clipboardSetText)(const char16_t* text);
    uint32_t (*isCapsLockOn)();
    // The IME windows' (CtlIme.h) way to the input method: commands through the
    // graphics device, and the Page Down / Page Up presses that turn its page.
    // A slot the windows use must be filled.
    void (*imeDeviceCommand)(uint32_t command, uint32_t a, uint32_t b);
    void (*imePageDown)();
    void (*imePageUp)();
};
// Installs the program's table for the edits and the IME windows (null: empties it).
void CtlEditSetServices(const CtlEditServices* services);
const CtlEditServices& CtlEditGetServices();

uint32_t CtlEditProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

// The frame of the edit that has the focus (0: none); only it talks to the IME.
FrameId CtlEditFocusFrame();

void CtlEditGetText(FrameId frame, uint32_t size, char16_t* buffer);
// The text length (message 66).
uint32_t CtlQuery66Zero(FrameId frame);
void CtlEditSetSelection(FrameId frame, uint32_t caret, uint32_t anchor);
void CtlEditSetText(FrameId frame, const char16_t* text);
// Sets the maximum length, counting the terminator.
void CtlSend68W(FrameId frame, uint32_t maxLength);
