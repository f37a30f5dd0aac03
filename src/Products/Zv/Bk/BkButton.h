#pragma once
// The two book buttons: the 22 x 22 symbol button (a row of the symbol strip:
// 2 and 4 add a page, 3 marks a page already in the book, 5 draws nothing)
// and the 64 x 36 corner button (close with style 0x200000, else contents).
// Both are CtlBtn underneath, so activation notifies the parent with code 6.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    BK_SYMBOL_SET_STATE = 75,  // 0-2 fixed, 3 automatic
    BK_SYMBOL_SET_ROW = 76,    // row 0-5
    BK_SYMBOL_GET_CELL = 77,   // wparam: uint32_t* receiving the cell drawn now
};
constexpr uint32_t BK_SYMBOL_ROW_SCROLL_ADD = 2, BK_SYMBOL_ROW_PRESENT = 3, BK_SYMBOL_ROW_ADD = 4,
                   BK_SYMBOL_ROW_NONE = 5;
constexpr uint32_t BK_CORNER_STYLE_CLOSE = 0x200000, BK_CORNER_STYLE_CONTENTS = 0x400000;

uint32_t BkSymbolButton(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkCornerButton(FrameMsg* msg, FrWord w, FrWord l);
// The image cell a symbol button draws now; 15 and above draw nothing.
uint32_t BkSymbolButtonCell(FrameId button);
// The corner button's cell now: 2 disabled or pressed, 1 hovered, else 0.
uint32_t BkCornerButtonCell(FrameId button);
