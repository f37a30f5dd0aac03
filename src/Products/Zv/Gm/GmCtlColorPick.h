#pragma once
// The colour picker: a grid of swatch buttons, each a copy of one swatch
// picture tinted with a colour (an item colour word or a dye colour id), that
// grow while hovered, pressed or chosen; a click chooses a swatch and tells
// the picker's parent (code 6 with the index).
//
//   const GmColorPickCreate c{colours, 1, 0, 7, 2, 0};   // 7 dye colours in 2 rows
//   FrCreate(window, 0, 4, GmCtlColorPickProc, reinterpret_cast<FrWord>(&c), nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

struct GmColorPickCreate {
    const uint32_t* colours;
    uint32_t dyeColours;  // 1: dye colour ids, 0: item colour words
    uint32_t firstPlain;  // 1: swatch 0 shows only its frame (no colour)
    uint32_t count;
    uint32_t rows;
    uint32_t selected;  // GM_COLOR_PICK_NONE for none
};
// Message 66's record.
struct GmColorPickColours {
    const uint32_t* colours;
    uint32_t selected;
};

enum : uint32_t {
    GM_COLOR_PICK_NONE = 0xFFFFFFFF,
    GM_COLOR_PICK_GET = 64,     // word 1: uint32_t* the selected index
    GM_COLOR_PICK_CLICK = 65,   // word 1: the index to click (notifies as a click does)
    GM_COLOR_PICK_RETINT = 66,  // word 1: const GmColorPickColours* (no notification)
    GM_COLOR_PICK_NOTIFY_CHOSEN = 6,
    GM_COLOR_SWATCH_SET = 75,  // the swatch's pictures: word 1 const GmColorSwatchImages*
};

struct GmColorSwatchImages {
    const void* classList;  // address of the class image list handle
    uint32_t ignored;
    const void* ownList;  // address of the picker's image list handle
    uint32_t plain;
};

// Where swatch i of count in rows sits in a W x H picker (y up, row 0 on top):
// {x, y, side}; false when the picker has no area.
bool GmColorPickPlace(uint32_t index, uint32_t count, uint32_t rows, float width, float height,
                      float out[3]);
// One step of the swatch's critically damped spring towards target over dt
// seconds (time constant 0.075 s).
void GmColorSwatchSpring(float* current, float* velocity, float target, float dt);

uint32_t GmCtlColorPickProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmColorSwatchProc(FrameMsg* msg, FrWord w, FrWord l);
