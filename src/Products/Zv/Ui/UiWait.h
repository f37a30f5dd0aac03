#pragma once
// Two message dialogs with the game's skin. DlgNetCancel is shown while a
// server request is under way: it stays hidden for its first three seconds
// (at once with command-line flag 7), so quick requests never show it; its
// "Cancel" button notifies the creator (code 7), which destroys it when the
// request ends either way. DlgTimeout counts a number of seconds down in its
// text (text 1416 with the dialog's own text) and at zero notifies its
// parent with code 9 and destroys itself.
//
//   FrameId wait = FrCreate(screen, 0, 3, DlgNetCancel, 0, nullptr);
//   FrameId ask = FrCreate(page, 0, 0, DlgTimeout, reinterpret_cast<FrWord>(text), nullptr);
//   DlgTimeoutStart(ask, 15);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Style DlgNetCancel adds: hidden, "Cancel" only, kept open after it.
constexpr uint32_t DLG_NET_CANCEL_STYLE = 0x40401;
// Style DlgTimeout adds: buttons 4 and 6.
constexpr uint32_t DLG_TIMEOUT_STYLE = 0x5000;
// DlgTimeout's notification at zero.
constexpr uint32_t DLG_TIMEOUT_NOTIFY_EXPIRED = 9;
// Seconds DlgNetCancel stays hidden.
constexpr float DLG_NET_CANCEL_DELAY = 3.0f;

uint32_t DlgNetCancel(FrameMsg* msg, FrWord w, FrWord l);
// Create argument: the address of the dialog's encoded text (or 0).
uint32_t DlgTimeout(FrameMsg* msg, FrWord w, FrWord l);
// Starts the countdown of seconds; the first count shows at the next frame.
void DlgTimeoutStart(FrameId frame, uint32_t seconds);
