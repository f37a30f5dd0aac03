#pragma once
// Button: push button, check box, radio button or image button, with an
// optional keyboard mnemonic ('_' before a letter or digit of its text), key
// bindings for Return, Space and Escape, a blinking text and a minimum width
// tied to its height. It draws only placeholder art (a solid face and box);
// skins pushed on top answer the paint-rect and draw-text messages it sends
// to its own handler stack.
//
//   FrameId ok = FrCreate(dialog, CTL_STYLE_TABSTOP | CTLBTN_STYLE_DEFAULT, 1, CtlBtnProc,
//                         0, nullptr);
//   CtlBtnSetPlain(ok, u"_OK");   // Alt+O and O click it; notification 6 on a click

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    CTLBTN_STYLE_CANCEL = 0x800,
    CTLBTN_STYLE_DEFAULT = 0x1000,
    CTLBTN_STYLE_TOGGLE = 0x2000,
    CTLBTN_STYLE_PRESSCLICK = 0x4000,
    CTLBTN_STYLE_NOBOX = 0x8000,
    CTLBTN_STYLE_RADIO = 0x10000,
    CTLBTN_STYLE_GROUP = 0x20000,
    CTLBTN_STYLE_WIDTHFACTOR = 0xC0000,
    CTLBTN_STYLE_KEYS = 0x100000,
};

// Class messages.
enum : uint32_t {
    CTLBTN_CLICK = 64,
    CTLBTN_SETCHECK = 65,
    CTLBTN_GETCHECK = 66,
    CTLBTN_GETPRESSED = 67,
    CTLBTN_SETIMAGEINDEX = 68,
    CTLBTN_SETIMAGELIST = 69,
    CTLBTN_SETTEXT = 70,
    CTLBTN_SETBLINK = 71,
    CTLBTN_SETPLAINTEXT = 72,
    CTLBTN_DRAWTEXT = 73,
    CTLBTN_GETCHECKMETRICS = 74,
};

// Notifications (6 = activated on every click).
enum : uint32_t {
    CTLBTN_NOTIFY_CHECKED = 7,
    CTLBTN_NOTIFY_UNCHECKED = 8,
};

uint32_t CtlBtnProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

void CtlBtnSetText(FrameId frame, EncodedText text);
void CtlBtnSetPlain(FrameId frame, const char16_t* text);

// Shared senders: click, set checked, and the checked and pressed queries.
uint32_t CtlSend64(FrameId frame);
uint32_t CtlSend65W(FrameId frame, FrWord value);
uint32_t CtlQuery66(FrameId frame);
uint32_t CtlQuery67(FrameId frame);

// Shared handlers of classes derived from the button: the class query
// (message 4) that names CtlBtnProc as the base, and a measure (message 46)
// that answers 32 by 32 frame units. Both return the base's answer.
uint32_t CtlBtnInherit(FrameMsg* msg, FrWord wparam, FrWord lparam);
uint32_t CtlMeasure32(FrameMsg* msg, FrWord wparam, FrWord lparam);
