#pragma once
// Frame fonts and the interface scale. Frames name fonts by small indexes;
// definitions registered at start-up (by font set, one per locale family,
// and by text size class, small to large screens) say which graphics font an
// index stands for. Fonts are created on first use and all released when the
// set or the size class changes. The same module derives the interface
// scale: frame units per screen pixel (the content grid unit) and the screen
// size in frame units. The frame driver asks it on screen-size, locale and
// size-class changes and releases the fonts at stop.
//
//   const char16_t* names[] = {u"Latin.fnt"};
//   const uint32_t ranges[][2] = {{32, 256}};
//   const uint32_t cell[2] = {10, 16};
//   FrFontDefine(0, 0, 0, 0, cell, 1, names, ranges);   // set 0, class 0, index 0
//   float h;
//   FrFontGet(0, nullptr, &h, nullptr);                  // 16 x grid unit

#include <cstdint>

#include "Engine/frame/FrHandles.h"

struct FrFontDef {
    uint32_t word;  // flag word handed to text layout with the font
    uint32_t cellWidth;
    uint32_t cellHeight;  // 0: no definition
    uint32_t rangeCount;
    uint32_t firstName;   // index of its first range file name in the name table
    uint32_t firstRange;  // index of its first range in the range table
};

// Registers one definition. cellSize[1] > 0; names and ranges are required
// when rangeCount > 0 (a null name is absent). Replacing a definition that
// has ranges is fatal.
void FrFontDefine(uint32_t set, uint32_t sizeClass, uint32_t index, uint32_t word,
                  const uint32_t cellSize[2], uint32_t rangeCount, const char16_t* const* names,
                  const uint32_t (*ranges)[2]);
// The font of an index: a new reference (close it), its line height in
// frame units and its word; each output may be null.
void FrFontGet(uint32_t index, HFrFont* font, float* height, uint32_t* word);
// Font scale of the current set and class.
float FrGetFontScale();

// ---- For the other modules of the frame system and the program ------------------

// Current font set; releases every slot.
void FrFontSetLocale(uint32_t set);
// Current size class (down to -9); releases every slot when it changes.
void FrFontSetSizeClass(int32_t sizeClass);
int32_t FrFontGetSizeClass();
// Size class of the default device's current display mode: -1 below 1024 x
// 768, 0 below 1280 x 1024, 1 below 1600 x 1200, else 2.
int32_t FrFontSizeClassFromScreen();
// Recomputes scale, grid unit and screen size in frame units for a screen of
// {width, height} pixels; broadcasts message 63 when the pixel size changed.
void FrUpdateInterfaceScale(const uint32_t screenSize[2]);
// Releases every slot's font (frame system stop).
void FrFontReleaseAll();
// Forgets every definition and the scale state too (program end and tests).
void FrFontShutdown();
