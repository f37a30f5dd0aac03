#pragma once
// Frame messages, handler stacks, notifications and broadcasts.
//
// A frame's handler stack is built from a class chain at creation: the
// procedure given to FrCreate answers message 4 with its base class, that one
// with its own, and so on; entry 0 ends up the most basic class. A message
// sent to a frame reaches the top live entry, which passes what it does not
// handle down with FrDefProc. System messages are 1-63, class messages 64 and
// up; system broadcasts 54-63, game events 0x10000000 + N and store events
// 0x20000000 + N reach the frames that subscribed to them, in subscription
// order. A frame notifies its parent with message 41 to itself, then, unless
// it set the handled word, message 40 to the parent.
//
//   uint32_t MyProc(FrameMsg* msg, FrWord w, FrWord l) {
//       switch (msg->msgId) {
//       case FR_MSG_CLASS_QUERY:                       // derive from BaseProc
//           *reinterpret_cast<FrameClassInfo*>(w)->baseProc = BaseProc;
//           break;
//       case 64: return 1;                             // own class message
//       }
//       return FrDefProc(msg, w, l);
//   }

#include <cstdint>

#include "Engine/frame/FrFrame.h"

// System message ids.
enum : uint32_t {
    FR_MSG_PAINT_RECT = 1,
    FR_MSG_ACTIVATE = 2,
    FR_MSG_CHAR = 3,
    FR_MSG_CLASS_QUERY = 4,
    FR_MSG_CLASS_START = 5,
    FR_MSG_CLASS_STOP = 6,
    FR_MSG_CLOSE_QUERY = 7,
    FR_MSG_PAINT = 8,
    FR_MSG_CREATE = 9,
    FR_MSG_CREATED = 10,
    FR_MSG_DESTROY = 11,
    FR_MSG_ENABLE_CHANGED = 12,
    FR_MSG_GET_MARGINS = 13,
    FR_MSG_CLIENT_HIT_TEST = 14,
    FR_MSG_HIT_TEST = 15,
    FR_MSG_IME_CANDIDATE_CHANGE = 16,
    FR_MSG_IME_CANDIDATE_CLOSE = 17,
    FR_MSG_IME_CANDIDATE_OPEN = 18,
    FR_MSG_INPUT_LANGUAGE = 19,
    FR_MSG_IME_READING_CLOSE = 20,
    FR_MSG_IME_READING_CHANGE = 21,
    FR_MSG_IME_COMPOSITION_CURSOR = 22,
    FR_MSG_IME_COMPOSITION = 23,
    FR_MSG_ACTION_DOWN = 24,
    FR_MSG_FOCUS = 25,
    FR_MSG_ACTION_UP = 26,
    FR_MSG_MOUSE_DOWN = 28,
    FR_MSG_MOUSE_OVER = 29,
    FR_MSG_DRAG_END = 30,
    FR_MSG_DRAG_MOVE = 31,
    FR_MSG_DROP = 32,
    FR_MSG_DRAG_OVER = 33,
    FR_MSG_DRAG_QUERY = 34,
    FR_MSG_MOUSE_MOVE = 36,
    FR_MSG_MOUSE_DELTA = 37,
    FR_MSG_MOUSE_UP = 38,
    FR_MSG_MOUSE_WHEEL = 39,
    FR_MSG_CHILD_NOTIFY = 40,
    FR_MSG_NOTIFY = 41,
    FR_MSG_RECT_CHANGED = 42,
    FR_MSG_RENDER = 43,
    FR_MSG_SHOW_CHANGED = 44,
    FR_MSG_LAYOUT = 45,
    FR_MSG_MEASURE = 46,
    FR_MSG_FONT_CHANGED = 47,
    FR_MSG_TEXT_DECODED = 48,
    FR_MSG_TIMER = 49,
    FR_MSG_FRAME_START = 54,
    FR_MSG_TIME_TICK = 55,
    FR_MSG_INPUT_LANGUAGE_CHANGED = 56,
    FR_MSG_KEY_MAP_CHANGED = 57,
    FR_MSG_LOCALE_CHANGED = 58,
    FR_MSG_MOUSE_OVER_CHANGED = 59,
    FR_MSG_PLATFORM_EVENT = 60,
    FR_MSG_UPDATE = 61,
    FR_MSG_FRAME_END = 62,
    FR_MSG_SCREEN_RESIZED = 63,
    FR_MSG_CLASS_FIRST = 64,
};

// Notification codes; 6 and up are the controls' own (6 = activated).
enum : uint32_t {
    FR_NOTIFY_CLOSING = 1,
    FR_NOTIFY_CREATED = 2,
    FR_NOTIFY_DESTROYED = 3,
    FR_NOTIFY_SIZE_CHANGED = 4,
    FR_NOTIFY_MOUSE_DOWN = 5,
    FR_NOTIFY_ACTIVATED = 6,
};

// Game event N: the frame broadcast that frames subscribe to for it.
constexpr uint32_t FrEventId(uint32_t n) { return 0x10000000u + n; }

// Bit of the handler flags that the system keeps for itself.
constexpr uint32_t FR_HANDLER_LIVE = 0x80000000u;

// Record of message 4.
struct FrameClassInfo {
    FrameId parent;           // 0 when the frame has no parent
    uint32_t* style;          // the frame's style word; a class may add bits
    FrWord createParam;       // this class's create parameter
    FrameProc* baseProc;      // out: the base class (0 = none)
    uint32_t* baseFlags;      // out: the base entry's flags
    FrWord* baseCreateParam;  // out: preset to createParam
};

// Record of messages 40 and 41.
struct FrameNotify {
    FrameId frame;
    uint32_t childId;
    uint32_t code;
    FrWord word1;
    FrWord word2;
    uint32_t handled;
};

// Record of a text message (FrSendTextMsg).
struct FrTextMsg {
    const char16_t* text;
    int32_t length;  // -1: up to the terminator
    float rect[4];
    uint32_t textFlags;
    uint32_t wordA;
    uint32_t wordB;
    uint32_t wordC;
    void* outRecord;
};

// To the top live entry; message >= 64. 0 when no entry is live.
uint32_t FrSendMsg(FrameId frame, uint32_t msgId, FrWord wparam, FrWord lparam);
// To the next lower entry that has a procedure; 0 when none.
uint32_t FrDefProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

uint32_t FrPushHandler(FrameId frame, FrameProc proc, uint32_t flags);
void FrPopHandler(FrameId frame, uint32_t index);  // index must be the top; no message
void FrSetHandler(FrameId frame, uint32_t index, FrameProc proc, uint32_t flags);
uint32_t FrHasHandler(FrameId frame, FrameProc proc);
void FrSetHandlerFlags(FrameId frame, FrameProc proc, uint32_t set, uint32_t clear);

void FrSubscribe(FrameId frame, uint32_t msgId);
void FrUnsubscribe(FrameId frame, uint32_t msgId);
void FrBroadcast(uint32_t msgId, FrWord wparam, FrWord lparam);                     // msgId >= 64
uint32_t FrNotifyParent(FrameId frame, uint32_t code, FrWord word1, FrWord word2);  // code >= 6

// Fills a FrTextMsg from the arguments and sends it (wparam the record).
uint32_t FrSendTextMsg(FrameId frame, uint32_t msgId, const char16_t* text, int32_t length,
                       const float rect[4], uint32_t textFlags, uint32_t wordA, uint32_t wordB,
                       uint32_t wordC, void* outRecord);

// ---- For the other modules of the frame system ----------------------------------

// Send to the top live entry, any id but 9 and 11 (no >= 64 check).
uint32_t FrMsgSendTop(FrameId frame, uint32_t msgId, FrWord wparam, FrWord lparam);
// System broadcast: FrBroadcast without the >= 64 check.
void FrMsgBroadcastSystem(uint32_t msgId, FrWord wparam, FrWord lparam);
// Notification with any code (the system's 1-5 included).
uint32_t FrMsgNotifyParent(FrameId frame, uint32_t code, FrWord word1, FrWord word2);
