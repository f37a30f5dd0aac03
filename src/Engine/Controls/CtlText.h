#pragma once
// Text label: shows one string, given as an EncodedText (decoded through the
// text store and decoded again when the locale changes) or as plain text,
// aligned by its style bits. With CTLTEXT_STYLE_MODELS it keeps the text
// models of its last draw so that their colour can change without a repaint.
//
//   FrameId t = FrCreate(window, CTLTEXT_STYLE_VCENTER, 3, CtlTextProc, 0, nullptr);
//   CtlTextSetPlain(t, u"Name");

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    CTLTEXT_STYLE_HCENTER = 0x1000,
    CTLTEXT_STYLE_RIGHT = 0x2000,
    CTLTEXT_STYLE_BOTTOM = 0x4000,
    CTLTEXT_STYLE_VCENTER = 0x8000,
    CTLTEXT_STYLE_ONELINE = 0x20000,
    CTLTEXT_STYLE_MODELS = 0x40000,
};

enum : uint32_t {
    CTLTEXT_GETSOURCE = 64,
    CTLTEXT_GETCOLOR = 65,
    CTLTEXT_GETSHOWN = 66,
    CTLTEXT_SETMODELCOLOR = 67,
    CTLTEXT_SETCOLOR = 68,
    CTLTEXT_SETSTYLE = 69,
    CTLTEXT_SETTEXT = 70,
    CTLTEXT_SETPLAINTEXT = 71,
};

uint32_t CtlTextProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

void CtlTextSetText(FrameId frame, EncodedText text);
void CtlTextSetPlain(FrameId frame, const char16_t* text);
// The text as it was set (encoded words or plain string) with its 0.
void CtlTextGet(FrameId frame, Array<char16_t>* out);
// The displayed string with its 0 (a single 0 while it waits for decoding).
void CtlTextGetPlain(FrameId frame, Array<char16_t>* out);

// Orders two texts code unit by code unit, except that runs of decimal
// digits compare by their value ("x9" before "x10"): -1, 0 or 1.
int CtlTextNaturalCompare(const char16_t* a, const char16_t* b);
