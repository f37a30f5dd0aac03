#pragma once
// The host build's view into its stand-in dialog windows (tests only): the
// pixels a dialog painted, the text it drew, and events posted as if the user
// had typed or clicked.

#include <cstdint>
#include <string>
#include <vector>

#include "client/net/AlertDlg.h"

struct AlertHostText {
    uint32_t font;
    uint32_t color;
    AlertRect rect;
    uint32_t flags;
    std::string text;
};

// Queues an event for the newest window that still exists; the pump hands
// out one queued event a pass.
void AlertHostPost(const OsInputEvent& event);
// Called by a pump pass that found no queued event (the test's hand on a loop).
void AlertHostSetPumpHook(void (*hook)(void*), void* context);
AlertWnd* AlertHostNewest();
const uint8_t* AlertHostPixels(AlertWnd* wnd, uint32_t* width, uint32_t* height);
// The text lines of the last paint.
const std::vector<AlertHostText>& AlertHostTexts(AlertWnd* wnd);
bool AlertHostTimerRunning(AlertWnd* wnd);
uint32_t AlertHostPaints(AlertWnd* wnd);
uint32_t AlertHostWindowCount();
