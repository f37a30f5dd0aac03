#pragma once
// The offer to return to the game after a lost connection: the dialog
// "DlgReconnect" with an icon, a message and "Yes"/"No", optionally with a
// three-second countdown during which "Yes" is disabled. It notifies its
// parent with code 6 for "Yes" and 7 for "No". The countdown timers (a
// float of seconds, negative while counting down) serve other windows too.
//
//   UiReconnectArgs args = {1, TextEncodeId(47343)};
//   FrCreate(gameRoot, UI_RECONNECT_STYLE, 9, UiReconnectProc, reinterpret_cast<FrWord>(&args),
//            nullptr);

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

// Create argument of the dialog (its address).
struct UiReconnectArgs {
    uint32_t countdown;  // nonzero: three seconds before "Yes" is enabled
    EncodedText message;
};

// Child ids of the dialog.
enum : uint32_t {
    UI_RECONNECT_ICON = 0,
    UI_RECONNECT_MESSAGE = 1,
    UI_RECONNECT_TIMER = 2,
    UI_RECONNECT_YES = 3,
    UI_RECONNECT_NO = 4,
};

constexpr uint32_t UI_RECONNECT_ICON_FILE = 144535;
// The style it is created with: a top-level window, which with the class's
// modal bit the frame system centres on the screen.
constexpr uint32_t UI_RECONNECT_STYLE = 0x20;
constexpr uint32_t UI_TIMER_TEXT = 1130;

uint32_t UiReconnectProc(FrameMsg* msg, FrWord w, FrWord l);

// A countdown or count-up timer: seconds.
using UiTimer = float;
// Adds the seconds; returns the new whole second (floor) and tells whether
// it differs from the one before.
int32_t UiTimerAdvance(UiTimer* timer, float seconds, uint32_t* changed);
// Text 1130 with the minutes (tag 7) and the seconds (tag 8) of |floor(timer)|,
// each written "%02i".
EncodedText UiTimerFormat(const UiTimer* timer);
int32_t UiTimerGetSeconds(const UiTimer* timer);
void UiTimerSet(UiTimer* timer, int32_t seconds);
