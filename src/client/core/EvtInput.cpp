/*
 * Turns OS input records into queued events and keeps the input state in one process-wide record
 * with two halves. EvtOsPump drains the window messages, then hands each record to EvtOsTranslate,
 * which updates the OS-side half and queues the matching events. EvtInputObserve updates the other
 * half from events as they are dispatched, so EvtIsKeyDown and EvtIsButtonDown answer for what
 * handlers have been told, not for the newest record. Mouse capture spans both: EvtCaptureMouse
 * checks the dispatched buttons but sets the OS-side mask, which switches translation to relative
 * moves.
 */
#include "client/core/EvtInput.h"

#include <cmath>
#include <limits>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "client/core/EvtApi.h"

namespace {

struct IState {
    // Keys held according to the records; releases are checked against this set so that unmatched
    // ones can be dropped.
    BitArray osKeys;
    uint32_t modifiers = 0;
    uint32_t buttons = 0;
    // Mask of the buttons that hold the capture; while it is nonzero, moves are reported as
    // relative.
    uint32_t captured = 0;
    float x = 0.0f;
    float y = 0.0f;
    uint32_t width = 0;
    uint32_t height = 0;
    // Has no dispatched copy: translation and EvtSetImeStatus write it directly, and the getters
    // see the change at once, ahead of the queued event.
    uint32_t imeWords[2] = {0, 0};
    // what the handlers have seen
    BitArray seenKeys;
    float seenX = 0.0f;
    float seenY = 0.0f;
    uint32_t seenButtons = 0;
    uint32_t seenModifiers = 0;
    uint32_t seenWidth = 0;
    uint32_t seenHeight = 0;
};

// Created on first use and never deleted, so it stays usable during static destruction.
IState& pState() {
    static IState* state = new IState;
    return *state;
}

// The key code itself is the bit position, which relies on the modifier keys having the lowest
// codes, up to OS_KEY_SHIFT.
uint32_t pModifierBit(uint32_t key) { return key <= OS_KEY_SHIFT ? (1u << key) : 0u; }

// Maps client pixels to fractions of the window with y pointing up. In an 800 by 600 window, pixel
// (200, 150) gives x = 0.25 and y = 1 - 0.25 = 0.75. A zero dimension gives 0 instead of a
// division by zero.
void pNormalise(const IState& s, int32_t px, int32_t py, float* x, float* y) {
    *x = s.width ? static_cast<float>(static_cast<double>(px) / s.width) : 0.0f;
    *y = s.height ? static_cast<float>(1.0 - static_cast<double>(py) / s.height) : 0.0f;
}

void pPutKey(EvtQueue* q, uint32_t type, uint32_t key, uint32_t repeat, uint32_t modifiers) {
    EvtKeyPayload p{key, repeat, modifiers};
    EvtQueuePutEvent(q, type, sizeof(p), &p);
}

void pPutMouse(EvtQueue* q, uint32_t type, uint32_t button, uint32_t flag, float x, float y,
               uint32_t buttons, uint32_t modifiers) {
    EvtMousePayload p{button, flag, x, y, buttons, modifiers};
    EvtQueuePutEvent(q, type, sizeof(p), &p);
}

void pPutWord(EvtQueue* q, uint32_t type, uint32_t word) { EvtQueuePutEvent(q, type, 4, &word); }

// Reads the 32-bit word at byte offset 4 * index; copying it out means the block needs no
// particular alignment.
uint32_t pBlockWord(const void* block, uint32_t index) {
    uint32_t v;
    MemCopy(&v, static_cast<const uint8_t*>(block) + 4 * index, 4);
    return v;
}

// Drops the capture for all buttons at once. The event word is 1 here and 0 when EvtCaptureMouse
// takes the capture.
void pLeaveRelative(EvtQueue* q) {
    OsInputReleaseMouse();
    pState().captured = 0;
    pPutWord(q, EVT_CAPTURE_CHANGED, 1);
}

}  // namespace

void EvtOsPump(EvtQueue* queue) {
    uint32_t quit = 0;
    for (;;) {
        uint32_t q = 0;
        if (!OsInputPumpMessage(&q)) break;
        if (q) {
            quit = 1;
            break;
        }
    }
    // One record for all reads: a kind that leaves a field unset keeps the previous value.
    OsInputEvent event{};
    while (OsInputGetEvent(&event)) EvtOsTranslate(queue, &event);
    // Queued last because EVT_QUIT closes the queue: input records put after it would be refused.
    if (quit) EvtQueuePutEvent(queue, EVT_QUIT, 0, nullptr);
}

// Takes ownership of the data block of input-method records, which is why the record is not const.
void EvtOsTranslate(EvtQueue* q, OsInputEvent* e) {
    IState& s = pState();
    switch (e->kind) {
        case OS_INPUT_CHAR:
        case OS_INPUT_IME_CHAR:
            pPutKey(q, e->kind == OS_INPUT_CHAR ? EVT_CHAR : EVT_IME_CHAR, e->code & 0xFFFFu,
                    e->flag, s.modifiers);
            break;
        case OS_INPUT_GFX_A:
            EvtQueuePutEvent(q, EVT_GFX_NOTICE_A, 0, nullptr);
            break;
        case OS_INPUT_GFX_B:
            EvtQueuePutEvent(q, EVT_GFX_NOTICE_B, 0, nullptr);
            break;
        case OS_INPUT_IME_NOTICE_A:
            EvtQueuePutEvent(q, EVT_IME_NOTICE_A, 0, nullptr);
            break;
        case OS_INPUT_IME_NOTICE_B:
            EvtQueuePutEvent(q, EVT_IME_NOTICE_B, 0, nullptr);
            break;
        case OS_INPUT_MOUSE_LEFT:
            EvtQueuePutEvent(q, EVT_MOUSE_LEFT, 0, nullptr);
            break;
        case OS_INPUT_FOCUS_GAINED:
            EvtQueuePutEvent(q, EVT_FOCUS_GAINED, 0, nullptr);
            break;
        case OS_INPUT_FOCUS_LOST:
            EvtQueuePutEvent(q, EVT_FOCUS_LOST, 0, nullptr);
            break;
        // These blocks have a 32-byte head followed by variable data whose length stands in the
        // head. The queue copies both pieces, so the block can be freed right after the put; a
        // null block queues nothing.
        case OS_INPUT_IME_CANDIDATES:
        case OS_INPUT_IME_CANDIDATES_B:
        case OS_INPUT_IME_READING:
        case OS_INPUT_IME_COMPOSITION: {
            auto* block = reinterpret_cast<const uint8_t*>(e->data);
            if (block != nullptr) {
                if (e->kind == OS_INPUT_IME_READING) {
                    EvtQueuePutEvent2(q, EVT_IME_READING, 16, block, pBlockWord(block, 3),
                                      block + 32);
                } else if (e->kind == OS_INPUT_IME_COMPOSITION) {
                    // The variable data has two parts, and their summed length is appended to the
                    // head. Lengths 10 and 4 give n = 14 and a payload of 36 + 14 = 50 bytes.
                    uint32_t n = pBlockWord(block, 6) + pBlockWord(block, 7);
                    uint8_t head[36];
                    MemCopy(head, block, 32);
                    MemCopy(head + 32, &n, 4);
                    EvtQueuePutEvent2(q, EVT_IME_COMPOSITION, 36, head, n, block + 32);
                } else {
                    uint32_t type = e->kind == OS_INPUT_IME_CANDIDATES ? EVT_IME_CANDIDATES
                                                                       : EVT_IME_CANDIDATES_B;
                    EvtQueuePutEvent2(q, type, 32, block, pBlockWord(block, 7), block + 32);
                }
                MemFree(const_cast<uint8_t*>(block));
                // EvtOsPump reuses one record for all reads, so a stale pointer left here could be
                // freed again by a later record that sets no data.
                e->data = 0;
            }
            break;
        }
        case OS_INPUT_IME_WORDS:
        case OS_INPUT_IME_WORDS_B: {
            uint32_t p[3] = {static_cast<uint32_t>(e->x), e->code, e->flag};
            if (e->kind == OS_INPUT_IME_WORDS) {
                s.imeWords[0] = e->code;
                s.imeWords[1] = e->flag;
            }
            EvtQueuePutEvent(q, e->kind == OS_INPUT_IME_WORDS ? EVT_IME_WORDS : EVT_IME_WORDS_B,
                             sizeof(p), p);
            break;
        }
        case OS_INPUT_KEY_DOWN:
            if (e->code >= OS_KEY_COUNT) break;
            // State changes before the event is queued, so a Shift press already carries its own
            // modifier bit and, below, its release no longer does.
            s.osKeys.Set(e->code, true);
            s.modifiers |= pModifierBit(e->code);
            pPutKey(q, EVT_KEY_DOWN, e->code, e->flag, s.modifiers);
            break;
        case OS_INPUT_KEY_UP:
            if (e->code >= OS_KEY_COUNT) break;
            // A key that a deactivation has already released also ends up here when its real
            // release arrives, so handlers do not get a second one.
            if (!s.osKeys.Test(e->code)) {
                // The OS reports only the release of Print Screen.
                if (e->code != OS_KEY_PRINT_SCREEN) break;
                pPutKey(q, EVT_KEY_DOWN, e->code, 0, s.modifiers);
            }
            s.osKeys.Set(e->code, false);
            s.modifiers &= ~pModifierBit(e->code);
            pPutKey(q, EVT_KEY_UP, e->code, e->flag, s.modifiers);
            break;
        case OS_INPUT_BUTTON_DOWN: {
            // A press of a button already held is dropped, as is a release of one not held, so
            // presses and releases queued from records stay paired.
            if (e->code >= EVT_BUTTONS || (s.buttons & (1u << e->code))) break;
            // While captured, x becomes infinity and y keeps its old value. An infinite x equals
            // no window position, so a following uncaptured move is not mistaken for a repeat.
            if (s.captured == 0)
                pNormalise(s, e->x, e->y, &s.x, &s.y);
            else
                s.x = std::numeric_limits<float>::infinity();
            s.buttons |= 1u << e->code;
            pPutMouse(q, EVT_BUTTON_DOWN, e->code, e->flag, s.x, s.y, s.buttons, s.modifiers);
            break;
        }
        case OS_INPUT_MOUSE_MOVE:
            if (s.captured == 0) {
                float x, y;
                pNormalise(s, e->x, e->y, &x, &y);
                // Compared after normalising, so a record that leaves the position unchanged
                // queues nothing.
                if (x == s.x && y == s.y) break;
                s.x = x;
                s.y = y;
                pPutMouse(q, EVT_MOUSE_MOVE, 5, 0, x, y, s.buttons, s.modifiers);
            } else {
                // In captured mode the record's x and y are used as distances: 40 pixels right in
                // a window 800 wide gives dx = 0.05. The sign of y is flipped to match the upward
                // axis, and the stored position is left alone.
                float dx = s.width ? static_cast<float>(static_cast<double>(e->x) / s.width) : 0.0f;
                float dy =
                    s.height ? static_cast<float>(-static_cast<double>(e->y) / s.height) : 0.0f;
                pPutMouse(q, EVT_MOUSE_RELATIVE, 5, 0, dx, dy, s.buttons, s.modifiers);
            }
            break;
        case OS_INPUT_BUTTON_UP: {
            if (e->code >= EVT_BUTTONS || !(s.buttons & (1u << e->code))) break;
            uint32_t bit = 1u << e->code;
            // Relative mode lasts until the last capturing button is up. With buttons 0 and 1
            // capturing (mask 3), releasing 0 leaves mask 2 and the mode stays; releasing 1 then
            // ends it. The capture event is queued ahead of the button release in both cases.
            if (s.captured != 0 && (s.captured & bit)) {
                s.captured &= ~bit;
                if (s.captured != 0)
                    pPutWord(q, EVT_CAPTURE_CHANGED, 1);
                else
                    pLeaveRelative(q);
            } else if (s.captured == 0) {
                pNormalise(s, e->x, e->y, &s.x, &s.y);
            }
            s.buttons &= ~bit;
            pPutMouse(q, EVT_BUTTON_UP, e->code, 0, s.x, s.y, s.buttons, s.modifiers);
            break;
        }
        case OS_INPUT_CAPTURE_LOST:
            // Capture ends first, then each held button gets a release event. All of these carry
            // an empty button mask, and s.buttons is cleared only after the loop that reads it.
            if (s.captured != 0) pLeaveRelative(q);
            for (uint32_t b = 0; b < EVT_BUTTONS; ++b)
                if (s.buttons & (1u << b))
                    pPutMouse(q, EVT_BUTTON_UP, b, 0, s.x, s.y, 0, s.modifiers);
            s.buttons = 0;
            break;
        case OS_INPUT_WHEEL:
            // Wheel turns during capture are dropped; otherwise the delta travels in the payload's
            // button field.
            if (s.captured != 0) break;
            pNormalise(s, e->x, e->y, &s.x, &s.y);
            pPutMouse(q, EVT_WHEEL, e->code, 0, s.x, s.y, s.buttons, s.modifiers);
            break;
        case OS_INPUT_MOVED: {
            int32_t p[2] = {e->x, e->y};
            EvtQueuePutEvent(q, EVT_WINDOW_MOVED, sizeof(p), p);
            break;
        }
        case OS_INPUT_SIZE: {
            // Takes effect at once for normalising later records, while EvtGetWindowSize changes
            // only when the event is dispatched.
            s.width = static_cast<uint32_t>(e->x);
            s.height = static_cast<uint32_t>(e->y);
            uint32_t p[2] = {s.width, s.height};
            EvtQueuePutEvent(q, EVT_WINDOW_SIZE, sizeof(p), p);
            break;
        }
        case OS_INPUT_ACTIVATE_APP:
            pPutWord(q, EVT_ACTIVATE_APP, e->code != 0 ? 1u : 0u);
            break;
        case OS_INPUT_ACTIVATE:
            // Only deactivation matters here; mouse buttons are not touched.
            if (e->code == 0) {
                // Deactivated (Alt+Tab away): release every held key.
                for (int32_t k = s.osKeys.First(); k >= 0; k = s.osKeys.Next(k))
                    pPutKey(q, EVT_KEY_UP, static_cast<uint32_t>(k), 0, 0);
                // Cleared after the walk over the set. From here on, late releases of these keys
                // count as unmatched.
                s.osKeys.Clear();
                s.modifiers = 0;
            }
            break;
        default:  // device change, timer: no event
            break;
    }
}

// Sizes are checked before each payload is read, so a short or empty event leaves the state
// unchanged. Payloads are copied out to locals rather than read in place.
void EvtInputObserve(uint32_t type, uint32_t size, const void* data) {
    if (type < EVT_KEY_DOWN || type > EVT_WINDOW_SIZE || data == nullptr) return;
    IState& s = pState();
    if ((type == EVT_KEY_DOWN || type == EVT_KEY_UP) && size >= sizeof(EvtKeyPayload)) {
        EvtKeyPayload p;
        MemCopy(&p, data, sizeof(p));
        if (p.code < OS_KEY_COUNT) s.seenKeys.Set(p.code, type == EVT_KEY_DOWN);
        s.seenModifiers = p.modifiers;
    } else if ((type == EVT_BUTTON_DOWN || type == EVT_MOUSE_MOVE || type == EVT_BUTTON_UP ||
                type == EVT_WHEEL || type == EVT_MOUSE_RELATIVE) &&
               size >= sizeof(EvtMousePayload)) {
        EvtMousePayload p;
        MemCopy(&p, data, sizeof(p));
        // Relative events carry distances, which must not overwrite the position; their button
        // mask is still valid.
        if (type != EVT_MOUSE_RELATIVE) {
            s.seenX = p.x;
            s.seenY = p.y;
        }
        s.seenButtons = p.buttons;
    } else if (type == EVT_WINDOW_SIZE && size >= 8) {
        uint32_t p[2];
        MemCopy(p, data, 8);
        s.seenWidth = p[0];
        s.seenHeight = p[1];
    }
}

// Meant to be called from a handler while a button is down. Asserts if no button at all is down,
// but returns quietly if just the requested one is not.
void EvtCaptureMouse(uint32_t button) {
    EvtContext* c = EvtGetContextOrNull();
    ASSERTMSG(c != nullptr, "EvtInput: no current event context");
    IState& s = pState();
    ASSERTMSG(s.seenButtons != 0, "EvtInput: no button is pressed");
    if (button >= EVT_BUTTONS || !(s.seenButtons & (1u << button))) return;
    // If the OS refuses the capture, neither the mask nor the queue changes, so moves stay
    // absolute.
    if (!OsInputCaptureMouse()) return;
    s.captured |= 1u << button;
    pPutWord(&c->queue, EVT_CAPTURE_CHANGED, 0);
}

// Ends the capture whichever buttons hold it. The buttons themselves stay marked as held, so their
// releases are still reported later.
void EvtReleaseMouse(EvtQueue* queue) { pLeaveRelative(queue); }

// Answers from dispatched events: a press that is still waiting in the queue does not count yet.
uint32_t EvtIsKeyDown(uint32_t key) {
    ASSERTMSG(key < OS_KEY_COUNT, "EvtInput: key out of range");
    return pState().seenKeys.Test(key) ? 1u : 0u;
}

uint32_t EvtIsKeyToggled(uint32_t key) {
    ASSERTMSG(key < OS_KEY_COUNT, "EvtInput: key out of range");
    return OsIsCapsLockOn(key) ? 1u : 0u;
}

uint32_t EvtIsButtonDown(uint32_t button) {
    ASSERTMSG(button < EVT_BUTTONS, "EvtInput: button out of range");
    return (pState().seenButtons >> button) & 1u;
}

// Gives 0 by 0 until the first EVT_WINDOW_SIZE has been dispatched.
EvtWindowSize EvtGetWindowSize() { return {pState().seenWidth, pState().seenHeight}; }

uint32_t EvtGetImeWord0() { return pState().imeWords[0]; }
uint32_t EvtGetImeWord1() { return pState().imeWords[1]; }
void EvtSetImeStatus(const EvtImeStatus* status) {
    pState().imeWords[0] = status->status;
    pState().imeWords[1] = status->language;
}

// These four read the OS-side half, which can be ahead of what handlers have been told.
bool EvtOsIsKeyHeld(uint32_t key) { return pState().osKeys.Test(key); }
uint32_t EvtOsGetModifiers() { return pState().modifiers; }
uint32_t EvtOsGetButtons() { return pState().buttons; }
uint32_t EvtOsGetCaptured() { return pState().captured; }

// Clears the record only: no releases are queued for held keys or buttons, and the OS is not asked
// to release the mouse.
void EvtInputReset() {
    IState& s = pState();
    s.osKeys.Clear();
    s.seenKeys.Clear();
    s.modifiers = s.buttons = s.captured = 0;
    s.x = s.y = s.seenX = s.seenY = 0.0f;
    s.width = s.height = s.seenWidth = s.seenHeight = 0;
    s.seenButtons = s.seenModifiers = 0;
    s.imeWords[0] = s.imeWords[1] = 0;
}
