#pragma once
// The drop menu: a toggle button that opens a list of entries beside itself.
// When the list opens the owner hears notification 6 and fills it (64, 65
// and 66); choosing an entry closes the list and the owner hears 7 with the
// entry's value. UiCtlToggleBtn paints nothing itself: it asks its own frame
// for the parts (kinds 1-5) that a derived class draws.
//
//   UiCtlDropMenuCreate rec{MyButtonProc, 0};
//   FrameId m = FrCreate(window, 0, 6, UiCtlDropMenu, reinterpret_cast<FrWord>(&rec), nullptr);
//   // on notification 6 from m:
//   UiCtlDropMenuEntryRec e{1, {nullptr, nullptr, 0, TextEncodeId(text)}};
//   FrSendMsg(m, UI_DROPMENU_ADD, reinterpret_cast<FrWord>(&e), 0);

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

// Toggle button: state bits, part kinds it asks its frame for, class messages.
enum : uint32_t {
    UI_TOGGLE_HIGHLIGHT = 1,
    UI_TOGGLE_ON = 2,
    UI_TOGGLE_PART_BACK_ON = 1,
    UI_TOGGLE_PART_BACK_OFF = 2,
    UI_TOGGLE_PART_HIGHLIGHT = 3,
    UI_TOGGLE_PART_CONTENT_ON = 4,
    UI_TOGGLE_PART_CONTENT_OFF = 5,
    UI_TOGGLE_SET_HIGHLIGHT = 64,
    UI_TOGGLE_SET_VALUE = 65,
    UI_TOGGLE_SET_ON = 66,
};
constexpr uint32_t UI_TOGGLE_STYLE_INERT = 0x400;  // no mouse input, no background

// Drop menu messages.
enum : uint32_t {
    UI_DROPMENU_ADD = 64,
    UI_DROPMENU_ADD_DISABLED = 65,
    UI_DROPMENU_ADD_SEPARATOR = 66,  // word 1: procedure or 0; returns the item frame
    UI_DROPMENU_GET_BUTTON = 67,     // word 2: address for the button's frame id
    UI_DROPMENU_REFILL = 68,
    UI_DROPMENU_SET_VALUE = 69,  // to the button as its message 65
    UI_DROPMENU_NOTIFY_OPENED = 6,
    UI_DROPMENU_NOTIFY_CHOSEN = 7,
};

struct UiCtlDropMenuCreate {
    FrameProc buttonProc;
    FrWord buttonArg;
};

// An entry frame's create record.
struct UiCtlDropMenuEntryCreate {
    FrameProc entryProc;  // 0: UiCtlDropMenuEntry
    FrameProc iconProc;   // 0: no icon
    FrWord iconArg;
    EncodedText text;  // 0: no text
};
// An entry: the value reported when it is chosen, then its create record.
struct UiCtlDropMenuEntryRec {
    uint32_t value;
    UiCtlDropMenuEntryCreate entry;
};

uint32_t UiCtlToggleBtn(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlDropMenu(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlDropMenuEntry(FrameMsg* msg, FrWord w, FrWord l);
