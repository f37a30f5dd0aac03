#pragma once
// The game's skins of the standard progress bar and the drawing they share.
//
// The standard control keeps value, maximum and text and asks its skin to
// draw (message 72 with a CtlProgressRender) and to repaint what changed
// (73). The skins draw a bar whose fill edge slides along a strip image at
// one frame unit per pixel, rows of arrow pips, the text, borders and
// overlays that fade:
//
//   FrameId bar = UiCtlProgressBarCreate(pane, 0, 3);   // the colour bar, child id 3
//   FrSendMsg(bar, UI_PROGRESS_SET_COLOR, UI_PROGRESS_GREEN, 0);
//   CtlProgressSetMaximum(bar, total);
//   CtlProgressSetValue(bar, done);
//
// UiCtlProgressFade adds an overlay, pips and a border with 0.5 s colour
// fades; UiCtlProgressSpring is a flat bar whose fill flashes white when
// kicked.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"

// One bar colour: its strip image and where the fill edge lies in it.
struct ProgressColorRec {
    HFrMaterial material;
    float uMin, vMin, uMax, vMax;  // the image's texture rectangle
    uint32_t texWidth, texHeight;  // pixels; shown at one frame unit per pixel
    uint32_t edgeStart, edgeEnd;   // pixel columns of the fill edge (end may be smaller)
};

// Class messages of the skins (beyond the standard control's 64-73).
enum : uint32_t {
    UI_PROGRESS_PULSE_A = 74,      // UiCtlProgressBar: start a glow pulse of kind 0
    UI_PROGRESS_PULSE_B = 75,      // kind 1
    UI_PROGRESS_SET_COLOR = 76,    // UiCtlProgressBar: word 1 the colour (0-3, 4 none)
    UI_PROGRESS_FADE_BORDER = 74,  // UiCtlProgressFade: word 1 the address of an ARGB word
    UI_PROGRESS_FADE_BAR = 75,
    UI_PROGRESS_SET_PIPS = 76,  // UiCtlProgressFade: word 1 the signed pip count
    UI_PROGRESS_KICK = 74,      // UiCtlProgressSpring: flash the fill
    UI_PROGRESS_SET_FILL = 75,  // UiCtlProgressSpring: word 1 the address of 4 bytes B, G, R, A
};

// Colours of UiCtlProgressBar.
enum : uint32_t {
    UI_PROGRESS_COLOR_0 = 0,
    UI_PROGRESS_COLOR_1 = 1,
    UI_PROGRESS_COLOR_2 = 2,
    UI_PROGRESS_COLOR_3 = 3,
    UI_PROGRESS_COLOR_NONE = 4,
};

// Archive files of the skins.
enum : uint32_t {
    UI_FILE_PROGRESS_PIPS = 31522,      // two 10 x 16 arrow cells in 32 x 16
    UI_FILE_PROGRESS_COLOR_0 = 205419,  // ... 205422: 256 x 16 strips
    UI_FILE_PROGRESS_PULSE_A = 205423,  // glow borders, 32 x 32
    UI_FILE_PROGRESS_BORDER = 205424,   // 32 x 32
    UI_FILE_PROGRESS_PULSE_B = 205425,
    UI_FILE_PROGRESS_FADE_BAR = 198581,  // 16 x 16 strips
    UI_FILE_PROGRESS_FADE_OVERLAY = 198582,
    UI_FILE_PROGRESS_FADE_BORDER = 198583,  // 16 x 16
};

// The sliding-texture bar over rect {x0, y0, x1, y1}: a model of at most
// eight vertices on content layer 6 (the caller closes it).
HFrModel UiCtlProgressBuildBar(const float rect[4], const ProgressColorRec* rec, uint32_t value,
                               uint32_t maximum);
// The bar without a colour: filled magenta left of the fill point, dark right of it.
HFrModel UiCtlProgressBuildPlainBar(const float rect[4], uint32_t value, uint32_t maximum);
// A row of arrow pips centred on rect: count < 0 leftwards from the middle,
// > 0 rightwards, keeping a gap in the middle; each item is appended to
// items when given (the caller then owns those references).
void UiCtlProgressDrawPips(FrameId frame, uint32_t layer, const float rect[4], int32_t count,
                           float height, float gap, Array<HFrModel>* items);
// 1 at t = 0 falling smoothly to 0 at t = duration (1 when duration is 0).
float UiCtlProgressEase(float t, float duration);
void UiCtlProgressPipsAcquire();
void UiCtlProgressPipsRelease();
// The strip images of a skin class as colour records of their own materials.
void UiCtlProgressLoadColor(ProgressColorRec* rec, uint32_t fileId, uint32_t textureFlags,
                            uint32_t width, uint32_t height, uint32_t edgeStart, uint32_t edgeEnd);
void UiCtlProgressCloseColor(ProgressColorRec* rec);
// A colour record over a texture the caller made (the record takes its own
// reference): half a texel in from every edge.
void UiCtlProgressColorFromTexture(ProgressColorRec* rec, HFrTexture texture, uint32_t width,
                                   uint32_t height, uint32_t edgeStart, uint32_t edgeEnd);
// The alpha byte of an opacity, to the nearest whole number.
uint8_t UiCtlProgressAlpha(float opacity);

uint32_t UiCtlProgressBar(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlProgressFade(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlProgressSpring(FrameMsg* msg, FrWord w, FrWord l);

// A colour bar under parent (style, child id), ready to be given values.
FrameId UiCtlProgressBarCreate(FrameId parent, uint32_t style, uint32_t childId);
