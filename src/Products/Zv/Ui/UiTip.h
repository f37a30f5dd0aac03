#pragma once
// Tip windows of the game: UiTipText shows a fixed encoded text in the game's
// tooltip skin, wrapped at 400 units (200 with frame style 0x400, 600 with
// 0x800). The text is the tip's create argument, so the frame keeps a copy:
//
//   const EncodedText t = TextEncodeId(481);
//   FrSetTip(icon, 0, UiTipText, t, (StrLenW(t) + 1) * sizeof(char16_t));
//
// UiTipObject shows the text of a content object that may change while the
// tip is open: the tip data is a record whose first word creates the object
// (it receives the record's address); the tip frame subscribes to the ids
// the object names, hands it every message it does not handle itself and
// fetches the text again when the object asks for it:
//
//   const UiTipObjectData d{[](const void*) -> CUiTipContent* { return new CMyTip; }};
//   FrSetTip(icon, 0, UiTipObject, &d, sizeof d);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    UI_TIP_STYLE_NARROW = 0x400,  // wraps at 200 units
    UI_TIP_STYLE_WIDE = 0x800,    // wraps at 600 units
};

uint32_t UiTipText(FrameMsg* msg, FrWord w, FrWord l);

// The content of a UiTipObject tip; destroyed (deleting destructor) with the tip.
class CUiTipContent {
public:
    virtual ~CUiTipContent() = default;
    // The encoded text to show.
    virtual EncodedText GetText() = 0;
    // Sees every message of the tip frame that the procedure does not handle
    // itself; nonzero when the text must be fetched again.
    virtual uint32_t OnMessage(const FrameMsg* msg, FrWord w, FrWord l) = 0;
    // The broadcast and event ids the tip frame subscribes to.
    virtual void GetSubscriptions(Array<uint32_t>* ids) = 0;
};

struct UiTipObjectData {
    CUiTipContent* (*create)(const void* data);  // receives the address of this record
};

uint32_t UiTipObject(FrameMsg* msg, FrWord w, FrWord l);
