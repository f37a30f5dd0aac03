#pragma once
// The OS input of the interactive event context: once per run the window
// messages are pumped and every input record becomes a queued event; the
// input state that handlers query is kept here.

#include <cstdint>

#include "client/core/EvtQueue.h"
#include "platform/OsInput.h"

constexpr uint32_t EVT_BUTTONS = 5;

// Modifier bits.
enum : uint32_t {
    EVT_MOD_ALT = 1,
    EVT_MOD_CTRL = 2,
    EVT_MOD_SHIFT = 4,
};

// Key event payload (events 20 and 21; 3 and 13 for characters).
struct EvtKeyPayload {
    uint32_t code;
    uint32_t repeat;  // 0x4000 or 0
    uint32_t modifiers;
};

// Mouse event payload (events 23, 24, 26, 27, 28).
struct EvtMousePayload {
    uint32_t button;  // button, wheel delta, or 5 for moves
    uint32_t flag;    // double-click
    float x;
    float y;
    uint32_t buttons;
    uint32_t modifiers;
};

struct EvtWindowSize {
    uint32_t width;
    uint32_t height;
};

// Pumps the window messages and queues one event per input record.
void EvtOsPump(EvtQueue* queue);
// Queues the events of one input record.
void EvtOsTranslate(EvtQueue* queue, OsInputEvent* event);
// The dispatched input state sees every dispatched event.
void EvtInputObserve(uint32_t type, uint32_t size, const void* data);

void EvtCaptureMouse(uint32_t button);
void EvtReleaseMouse(EvtQueue* queue);
uint32_t EvtIsKeyDown(uint32_t key);
uint32_t EvtIsKeyToggled(uint32_t key);
uint32_t EvtIsButtonDown(uint32_t button);
EvtWindowSize EvtGetWindowSize();
uint32_t EvtGetImeWord0();
uint32_t EvtGetImeWord1();
// The input-method status pair, as an edit control reports it; the first
// word of the record is not read.
struct EvtImeStatus {
    uint32_t ignored;
    uint32_t status;
    uint32_t language;
};
void EvtSetImeStatus(const EvtImeStatus* status);

// The OS-side state (as the records reported it).
bool EvtOsIsKeyHeld(uint32_t key);
uint32_t EvtOsGetModifiers();
uint32_t EvtOsGetButtons();
uint32_t EvtOsGetCaptured();
// Forgets all input state.
void EvtInputReset();
