#pragma once
// Input-method text for the game's own edit controls (Chinese, Japanese,
// Korean), without the input method's own windows: the program draws the
// composition, the candidate list and the reading string itself. This module
// gathers them from the input method and hands them on as input records
// (kinds 4 to 12) through the input queue, with the input mode for the mode
// indicator. Two engines serve it: IMM32 loaded by name, and the Text
// Services Framework client on newer systems; the operations below dispatch
// on the one in use, so the rest of the program never knows which it is.
//
// The game window's procedure calls ImeWindowMessage for every message before
// queueing it; the translation of queued records calls ImeTranslate for the
// input-method messages; the pump asks ImeGetMessage / ImePeekMessage.

#include <cstdint>

struct ImeImmApi;
struct OsInputMsg;
struct OsInputEvent;

// Language classes of a keyboard layout.
enum : uint32_t {
    IME_LANG_NONE = 0,
    IME_LANG_KOREAN = 1,
    IME_LANG_CHT = 2,
    IME_LANG_CHS = 3,
    IME_LANG_JAPANESE = 4,
};

// Messages that the input-method code posts into the input queue.
enum : uint32_t {
    IME_MSG_READING = 0x8002,
    IME_MSG_CHAR = 0x8003,
    IME_MSG_EVENT = 0x8004,
    IME_MSG_COMPOSITION = 0x8005,
    IME_MSG_CANDIDATES_FIRST = 0x8006,
    IME_MSG_CANDIDATES = 0x8007,
    IME_MSG_CANDIDATES_CLOSED = 0x8008,
    IME_MSG_TSF_READING = 0x8009,
    IME_MSG_TSF_READING_CLOSED = 0x800A,
};

// Lifecycle of the portable state over a system table (the Windows binding's
// ImeInit passes the IMM32 table; tests pass stand-ins).
void ImeStateInit(const ImeImmApi* api, bool tsfReady, bool useTsf);
void ImeStateShutdown();

// Lifecycle of the Windows binding (called by the owner of the game window).
void ImeInit();
void ImeSetWindow(uintptr_t window);
void ImeShutdown(uintptr_t window);

bool ImeWindowMessage(OsInputMsg* record);
// True when the record gives an input record; a block in the record's data
// that gives none is freed here.
bool ImeTranslate(const OsInputMsg* record, OsInputEvent* event);
// Whether a key message is an input-method hot key that must not be dispatched.
bool ImeConsumesKey(const OsInputMsg* record);
bool ImeIsHotKey(uint32_t vk, bool ctrl, bool shift);
bool ImePeekMessage(void* message);
int32_t ImeGetMessage(void* message, bool* consumed);
void ImeOnSetFocus();
void ImeOnKillFocus();

// Edit controls.
void ImeEnable(uintptr_t window);
void ImeDisable(uintptr_t window);
void ImeSetText(const char16_t* text, uint32_t length);
void ImeSetSelection(uint32_t cursor, uint32_t start, uint32_t end);
void ImeSetCompositionPos(int32_t left, int32_t top, int32_t right, int32_t bottom);
void ImeSetOwnUi(bool programDraws);
void ImeCloseCandidates(uint32_t index);
void ImeSelectCandidate(uint32_t index, uint32_t candidate);
void ImeSelectCandidatePage(uint32_t index, uint32_t pageStart);
void ImeCancelComposition();
void ImeCompleteComposition();
void ImeSendPageDownKey();
void ImeSendPageUpKey();
// Tells the text services whether the display is in full-screen mode;
// nothing without them.
void ImeInputSetFullScreen(bool fullScreen);

uint32_t ImeGetLanguageClass(uint32_t layout);
// Loads the reading-string functions of the layout's input method file
// (forgetting the previous ones); nothing without that binding.
void ImeLoadReadingFunctions(uint32_t layout);
void ImeUpdateLanguage(uint32_t layout);
bool ImeUseTsf();
void ImeSetUseTsf(bool useTsf);

// Input locale of the current layout (for the reading strings).
uint32_t ImeCurrentClass();
uint32_t ImeCodePage();
bool ImeIsLeadByte(uint8_t byte);
