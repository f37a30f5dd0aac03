#pragma once
// The interface-hide check box and the control that dims itself while the
// mouse is elsewhere. While the box is ticked, one second after the last key
// press, mouse button or mouse move a ten-second countdown runs on the
// button's caption; when it ends the whole interface is hidden until the next
// input. At most one hide button lives at a time; a new one replaces it.
//
//   FrameId b = FrCreate(parent, 0, 1, UiCtlHideUi, 0, u"HideUi");
//   FrPushHandler(b, UiCtlFrameSkin, UI_FRAME_ALT_B);
//   if (PrGetFlag(UI_PREF_HIDE_UI)) CtlSend65W(b, 1);  // ticked and armed

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    UI_HIDE_TEXT = 50513,    // the button's caption
    UI_HIDE_TIMER = 1,       // the one-second wait after the last input
    UI_HIDE_COUNTDOWN = 10,  // seconds counted down before hiding
    UI_PREF_HIDE_UI = 20,    // flag preference: the box starts ticked
};

// Check box (base UiCtlBtn) that hides the interface after idle time.
uint32_t UiCtlHideUi(FrameMsg* msg, FrWord w, FrWord l);
// A frame at 0.7 opacity that fades to full opacity while the mouse is over
// it or one of its descendants, and back when the mouse leaves.
uint32_t UiCtlFadeOnHover(FrameMsg* msg, FrWord w, FrWord l);

// Drops the live hide button record (tests; the frames are gone by then).
void UiHideBtnShutdownState();
