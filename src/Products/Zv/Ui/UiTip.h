#pragma once
// Tip windows of the game: UiTipText shows a fixed encoded text in the game's
// tooltip skin, wrapped at 400 units (200 with frame style 0x400, 600 with
// 0x800). The text is the tip's create argument, so the frame keeps a copy:
//
//   const EncodedText t = TextEncodeId(481);
//   FrSetTip(icon, 0, UiTipText, t, (StrLenW(t) + 1) * sizeof(char16_t));

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    UI_TIP_STYLE_NARROW = 0x400,  // wraps at 200 units
    UI_TIP_STYLE_WIDE = 0x800,    // wraps at 600 units
};

uint32_t UiTipText(FrameMsg* msg, FrWord w, FrWord l);
