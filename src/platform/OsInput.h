#pragma once
// Keyboard and mouse of the game window: the window's messages are queued
// as they arrive and translated into input records when the event context
// reads them. Keys are named by physical position (the US English layout's
// scan codes), whatever layout the user has chosen.

#include <cstdint>

constexpr uint32_t OS_KEY_COUNT = 117;

// Key codes (positions); see the key map for the full set.
enum : uint32_t {
    OS_KEY_ALT = 0,
    OS_KEY_CTRL = 1,
    OS_KEY_SHIFT = 2,
    OS_KEY_CAPS_LOCK = 5,
    OS_KEY_ESCAPE = 9,
    OS_KEY_NUM_LOCK = 11,
    OS_KEY_PRINT_SCREEN = 16,
    OS_KEY_BACKSPACE = 18,
    OS_KEY_DELETE = 19,
    OS_KEY_ENTER = 20,
    OS_KEY_SPACE = 21,
    OS_KEY_TAB = 22,
    OS_KEY_END = 23,
    OS_KEY_HOME = 24,
    OS_KEY_INSERT = 25,
    OS_KEY_PAGE_DOWN = 26,
    OS_KEY_PAGE_UP = 27,
    OS_KEY_DOWN = 28,
    OS_KEY_LEFT = 29,
    OS_KEY_RIGHT = 30,
    OS_KEY_UP = 31,
    OS_KEY_F1 = 32,
    OS_KEY_F4 = 35,
    OS_KEY_0 = 48,
    OS_KEY_A = 65,
    OS_KEY_Q = 81,
    OS_KEY_PAD_PLUS = 91,
    OS_KEY_PAD_DECIMAL = 92,
    OS_KEY_PAD_DIVIDE = 93,
    OS_KEY_PAD_MULTIPLY = 94,
    OS_KEY_PAD_0 = 95,
    OS_KEY_PAD_ENTER = 105,
    OS_KEY_PAD_MINUS = 106,
    OS_KEY_KANA = 112,
    OS_KEY_KANJI = 113,
    OS_KEY_RIGHT_ALT = 114,
    OS_KEY_RIGHT_CTRL = 115,
    OS_KEY_OTHER = 116,
};

// Bit 31 of a virtual key in the key map: the key message had the extended flag.
constexpr uint32_t OS_VK_EXTENDED = 0x80000000u;
constexpr uint32_t OS_VK_SNAPSHOT = 0x2C;

struct OsKeyMapRow {
    uint32_t vk;
    uint32_t key;
};
constexpr uint32_t OS_KEY_MAP_ROWS = 111;
const OsKeyMapRow* OsKeyMapGet();
// Key code of a virtual key (bit 31 = extended), OS_KEY_OTHER when unknown.
uint32_t OsKeyFromVirtualKey(uint32_t vk);
// Virtual key (bit 31 = extended) of a key code; 0 when the code has none.
uint32_t OsKeyToVirtualKey(uint32_t key);

// Input record kinds.
enum : uint32_t {
    OS_INPUT_CHAR = 0,
    OS_INPUT_DEVICE_CHANGE = 1,
    OS_INPUT_GFX_A = 2,
    OS_INPUT_GFX_B = 3,
    OS_INPUT_IME_CANDIDATES = 4,
    OS_INPUT_IME_CANDIDATES_B = 5,
    OS_INPUT_IME_NOTICE_A = 6,
    OS_INPUT_IME_CHAR = 7,
    OS_INPUT_IME_WORDS = 8,
    OS_INPUT_IME_READING = 9,
    OS_INPUT_IME_NOTICE_B = 10,
    OS_INPUT_IME_WORDS_B = 11,
    OS_INPUT_IME_COMPOSITION = 12,
    OS_INPUT_KEY_DOWN = 13,
    OS_INPUT_KEY_UP = 14,
    OS_INPUT_FOCUS_LOST = 15,
    OS_INPUT_BUTTON_DOWN = 16,
    OS_INPUT_MOUSE_LEFT = 17,
    OS_INPUT_MOUSE_MOVE = 18,
    OS_INPUT_BUTTON_UP = 19,
    OS_INPUT_CAPTURE_LOST = 20,
    OS_INPUT_WHEEL = 21,
    OS_INPUT_MOVED = 22,
    OS_INPUT_ACTIVATE_APP = 23,
    OS_INPUT_ACTIVATE = 24,
    OS_INPUT_FOCUS_GAINED = 25,
    OS_INPUT_SIZE = 26,
    OS_INPUT_TIMER = 27,
};

struct OsInputEvent {
    uint32_t kind;
    int32_t x;
    int32_t y;
    uint32_t code;
    uint32_t flag;
    uintptr_t data;  // input-method records: a heap block the reader frees
};

// One queued window message.
struct OsInputMsg {
    uintptr_t window;
    uint32_t message;
    uintptr_t wParam;
    uintptr_t lParam;
    uintptr_t data;
};

// The queue of window messages. Unread records survive one frame end and
// are dropped by the second.
void OsInputQueueAppend(const OsInputMsg* msg, uint32_t size, bool close);
// Next record, false when none is left (the queue then resets).
bool OsInputQueueRead(OsInputMsg* msg, uint32_t size);
// Compacts; true when a close record was dropped unread.
bool OsInputQueueFrameEnd();
uint32_t OsInputQueueCount();
void OsInputQueueReset();

// The game window's procedure hands every message here; nonzero: return at once.
uint32_t OsInputWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam,
                              uintptr_t lParam);
uint32_t OsInputPostMessage(const OsInputMsg* msg);
// Takes one message from the thread's queue and dispatches it; false when none waits.
bool OsInputPumpMessage(uint32_t* quit);
bool OsInputGetEvent(OsInputEvent* event);
// Translates one message into an input record at once (the dialog windows'
// procedure); false when it gives none.
bool OsInputTranslate(const OsInputMsg* msg, OsInputEvent* event);
void OsInputFrameEnd(uintptr_t window);
bool OsInputCaptureMouse();
void OsInputReleaseMouse();
bool OsIsKeyDown(uint32_t key);
bool OsIsShiftDown(uint32_t key);
bool OsIsCapsLockOn(uint32_t key);
uint32_t OsKeyGetChar(uint32_t key);
