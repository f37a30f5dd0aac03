#pragma once
// The standard message box: an optional icon (a cell of the image list kept
// with DlgMsgSetIcons), the message as rich text, an optional check box
// and one to three buttons chosen by style bits. The parent learns of the
// button pressed (codes 7, 9, 10, 11), the check box (8) and a clicked link of
// the message (6); after a button or a link the dialog destroys itself unless
// it has DLGMSG_STYLE_KEEPOPEN. Every message dialog is a modal top-level
// window; a skin procedure on top answers DLGMSG_GETSKINS.
//
//   FrameId d = FrCreate(0, DLGMSG_STYLE_BTN5 | DLGMSG_STYLE_BTN2, 0, DlgMsgProc,
//                        reinterpret_cast<FrWord>(text), nullptr);

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    DLGMSG_STYLE_BTN2 = 0x400,
    DLGMSG_STYLE_CHECK = 0x800,
    DLGMSG_STYLE_BTN4 = 0x1000,
    DLGMSG_STYLE_BTN5 = 0x2000,
    DLGMSG_STYLE_BTN6 = 0x4000,
    DLGMSG_STYLE_ICON2 = 0x8000,
    DLGMSG_STYLE_ICON1 = 0x10000,
    DLGMSG_STYLE_ICON0 = 0x20000,
    DLGMSG_STYLE_KEEPOPEN = 0x40000,
    DLGMSG_STYLE_WIDE = 0x100000,
};

enum : uint32_t {
    DLGMSG_GETSKINS = 64,
    DLGMSG_GETCHECK = 65,
    DLGMSG_SETTEXT = 66,
    DLGMSG_SETBUTTON2 = 67,
    DLGMSG_SETCHECK = 68,
    DLGMSG_SETCHECKTEXT = 69,
    DLGMSG_SETBUTTON4 = 70,
    DLGMSG_SETBUTTON5 = 71,
    DLGMSG_SETBUTTON6 = 72,
    DLGMSG_SETICON = 73,
};

// Child ids.
enum : uint32_t {
    DLGMSG_CHILD_ICON = 0,
    DLGMSG_CHILD_TEXT = 1,
    DLGMSG_CHILD_BTN2 = 2,
    DLGMSG_CHILD_CHECK = 3,
    DLGMSG_CHILD_BTN4 = 4,
    DLGMSG_CHILD_BTN5 = 5,
    DLGMSG_CHILD_BTN6 = 6,
};

enum : uint32_t {
    DLGMSG_NOTIFY_LINK = 6,
    DLGMSG_NOTIFY_BTN2 = 7,
    DLGMSG_NOTIFY_CHECK = 8,
    DLGMSG_NOTIFY_BTN4 = 9,
    DLGMSG_NOTIFY_BTN5 = 10,
    DLGMSG_NOTIFY_BTN6 = 11,
};

// lparam of DLGMSG_GETSKINS.
struct DlgMsgSkins {
    FrameProc button;
    FrameProc text;
};

uint32_t DlgMsgProc(FrameMsg* msg, FrWord wparam, FrWord lparam);
