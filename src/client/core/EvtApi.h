#pragma once
// Event contexts and their scheduler. All game logic runs inside event
// contexts: each has its own service table, event queue, timers and handler
// lists. The scheduler is a poll callback of the worker pool that runs the
// contexts that are due, in order of due time, one frame interval apart.

#include <cstdint>

#include "Base/rtl/PriQ.h"
#include "Base/rtl/Prop.h"
#include "client/core/EvtDispatch.h"
#include "client/core/EvtQueue.h"
#include "client/core/EvtTimer.h"
#include "platform/ExeApi.h"

// Event types.
enum : uint32_t {
    EVT_ACTIVATE_APP = 0,
    EVT_TIME_SLICE = 1,
    EVT_FRAME = 2,
    EVT_CHAR = 3,
    EVT_START = 4,
    EVT_CAPTURE_CHANGED = 5,
    EVT_QUIT = EVT_TYPE_QUIT,
    EVT_GFX_NOTICE_A = 8,
    EVT_GFX_NOTICE_B = 9,
    EVT_IME_CANDIDATES = 10,
    EVT_IME_NOTICE_A = 11,
    EVT_IME_CANDIDATES_B = 12,
    EVT_IME_CHAR = 13,
    EVT_IME_WORDS = 14,
    EVT_IME_READING = 15,
    EVT_IME_NOTICE_B = 16,
    EVT_IME_WORDS_B = 17,
    EVT_IME_COMPOSITION = 18,
    EVT_KEY_DOWN = 20,
    EVT_KEY_UP = 21,
    EVT_FOCUS_LOST = 22,
    EVT_MOUSE_RELATIVE = 23,
    EVT_BUTTON_DOWN = 24,
    EVT_MOUSE_LEFT = 25,
    EVT_MOUSE_MOVE = 26,
    EVT_BUTTON_UP = 27,
    EVT_WHEEL = 28,
    EVT_WINDOW_MOVED = 29,
    EVT_POSTED = EVT_TYPE_POSTED,
    EVT_FOCUS_GAINED = 31,
    EVT_WINDOW_SIZE = 32,
};

// Context flags.
enum : uint32_t {
    EVT_CTX_INTERACTIVE = 1,
    EVT_CTX_STARTED = 64,
    EVT_CTX_ENDING = 128,
    EVT_CTX_ORIGIN_SHIFT = 8,  // bits 8-9: mode of the event being dispatched
};

constexpr uint32_t EVT_FRAME_BUDGET = 600000;
constexpr uint32_t EVT_MAX_ELAPSED = 600000;
constexpr uint32_t EVT_START_HEADER = 16;

struct EvtContext {
    EvtContext();

    uint32_t flags;
    PropContext* prop;
    EvtHandlerLists handlers;
    EvtQueue queue;
    EvtTimerQueue timers;
    // scheduler node
    PriQNode schedNode;
    uint32_t due;
    uint32_t sequence;
    uint32_t frameOut[2];
    uint32_t frameBudget;
    uint32_t lastRun;  // ExeTimeGetMs clock
    uint32_t created;
    uint32_t sliceTime;  // context time at the last time slice
    uint32_t startTime;  // context time at the start
    uint64_t ticks;      // performance-counter ticks spent running, this period
    uint64_t ticksPrev;  // and the previous 60-second period
    uint32_t periodStart;
    uint32_t worker;  // bound worker (interactive), 0 before the first run
};

// The scheduler's way to the platform: its poll callback and the exit event.
// Null members (or a null table) mean the platform's own functions.
struct EvtPlatformHooks {
    void (*pollAdd)(ExePollProc proc);
    void (*pollRemove)(ExePollProc proc);
    void (*exit)();
    // A context became due sooner than the scheduler's last pass said.
    void (*pollWake)();
};
void EvtSetPlatformHooks(const EvtPlatformHooks* hooks);
// The platform's own functions (defined per build).
void EvtHostPollAdd(ExePollProc proc);
void EvtHostPollRemove(ExePollProc proc);
void EvtHostPollWake();
void EvtHostExit();

uint32_t EvtStartContext(EvtHandlerProc startProc, uint32_t startSize, const void* startData);
void EvtRequestQuit();
void EvtQuitContext();
EvtContext* EvtGetContext();
// The current context's EvtContext, or null when no context is current.
EvtContext* EvtGetContextOrNull();
uint32_t EvtIsPlayback();
uint32_t EvtPost(EvtContext* context, uint32_t source, uint32_t code, const void* data,
                 uint32_t size);
void EvtSetFrameRate(uint32_t fps);
uint32_t EvtGetFrameInterval();
void EvtSetInteractiveEndHook(void (*hook)());

void EvtAddHandler(uint32_t type, EvtHandlerProc proc, int32_t priority);
void EvtRemoveHandler(uint32_t type, EvtHandlerProc proc);

// The scheduler pass (the poll callback): ms until it must run again.
uint32_t EvtSchedulerPass(uint32_t now, uint32_t worker);
// Live contexts, and whether quit was requested.
uint32_t EvtSchedulerUsers();
uint32_t EvtSchedulerQuitting();
// Clears the quit flag and the frame interval; only with no live context.
void EvtSchedulerReset();
