#pragma once
// Text button: a clickable text (link style), an EncodedText or a plain
// string drawn in a normal colour or, while the mouse is over it, a hover
// colour. A click, Return, Space or numpad Enter raises notification 6.
//
//   FrameId more = FrCreate(window, CTL_STYLE_TABSTOP, 7, CtlTextBtnProc, 0, nullptr);
//   CtlTextBtnSetPlain(more, u"More...", ~0u);

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    CTLTEXTBTN_STYLE_PRESSCLICK = 0x800,
    CTLTEXTBTN_STYLE_KEEPMODELS = 0x1000,
};

enum : uint32_t {
    CTLTEXTBTN_CLICK = 64,
    CTLTEXTBTN_GETCOLOR = 65,
    CTLTEXTBTN_GETHOVERCOLOR = 66,
    CTLTEXTBTN_GETTEXT = 67,
    CTLTEXTBTN_GETTEXTLENGTH = 68,
    CTLTEXTBTN_SETCOLOR = 69,
    CTLTEXTBTN_SETSTYLE = 70,
    CTLTEXTBTN_SETHOVERCOLOR = 71,
    CTLTEXTBTN_SETMODELCOLOR = 72,
    CTLTEXTBTN_SETTEXT = 73,
    CTLTEXTBTN_SETPLAINTEXT = 74,
};

enum : uint32_t {
    CTLTEXTBTN_NOTIFY_CLICKED = 6,
    CTLTEXTBTN_NOTIFY_HOVER = 7,
    CTLTEXTBTN_NOTIFY_TEXTREADY = 8,
};

// wparam of CTLTEXTBTN_GETTEXT.
struct CtlTextBtnGetTextMsg {
    char16_t* buffer;
    uint32_t size;
};
// wparam of CTLTEXTBTN_SETPLAINTEXT.
struct CtlTextBtnPlainMsg {
    const char16_t* text;
    uint32_t maxLength;
};

uint32_t CtlTextBtnProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

void CtlTextBtnGetText(FrameId frame, char16_t* buffer, uint32_t size);
uint32_t CtlTextBtnGetTextLength(FrameId frame);
void CtlTextBtnSetStyle(FrameId frame, uint32_t flags);
void CtlTextBtnMsg73(FrameId frame, EncodedText text);
void CtlTextBtnSetPlain(FrameId frame, const char16_t* text, uint32_t maxLength);
