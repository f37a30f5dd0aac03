#pragma once
// Content layers: everything a frame shows is kept as graphics models in ten
// numbered layers of the frame. A frame never draws at once: it marks layers
// dirty, and the content pass of each drawn frame asks every dirty frame to
// rebuild them (message 1 for the background, then message 8), during which
// the frame procedure adds models with the FrContentAdd operations. The
// module also owns each frame's opacity (multiplied down the tree, with
// timed fades), the caret blink of layer 7 and the screen dimmer of modal
// frames (style 0x10).
//
//   case FR_MSG_PAINT:
//       FrContentAddTexture(id, rect, u"Ui\\Panel.tga", size, origin, texels, 7, 0x180, 0,
//       nullptr);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrHandles.h"

struct FrTextMsg;

using HFrameImageList = HHandle;
struct FrTextRecord;

constexpr uint32_t FrContentLayerCount = 10;
constexpr uint32_t FR_CONTENT_CARET_LAYER = 7;

// Record of message 1 (PaintRect).
struct FramePaintRectMsg {
    uint32_t partCode;  // 0: the background request of the repaint
    uint32_t word;
    float rect[4];  // content coordinates
    uint32_t layer;
    HFrModel* outItem;  // receives the model the answer added, or null
};

// Record of message 8 (Paint).
struct FramePaintInfo {
    uint32_t layerMask;
    float width, height;
    float clientRect[4];
    float frameRect[4];
    uint32_t ncActive, ncHover;
};

// Fade flags.
enum : uint32_t {
    FR_FADE_DESTROY = 1,
    FR_FADE_FOCUS = 2,
    FR_FADE_FROM = 4,
};

void FrInvalidate(FrameId frame);
void FrInvalidateLayers(FrameId frame, uint32_t mask);
void FrSetAlpha(FrameId frame, float alpha);
float FrGetAlpha(FrameId frame);
void FrFadeAlpha(FrameId frame, uint32_t flags, float from, float to, float seconds);
uint32_t FrPaintRect(FrameId frame, uint32_t partCode, uint32_t word, const float rect[4],
                     uint32_t layer, HFrModel* outItem);

// The layer takes its own reference to each handle.
void FrContentAddItems(FrameId frame, uint32_t count, const HFrModel* items, uint32_t layer);
void FrContentAddQuad(FrameId frame, const float rect[4], HFrMaterial material,
                      const float uvSize[2], const float uvOrigin[2], uint32_t layer,
                      HFrModel* out);
void FrContentAddImage(FrameId frame, const float rect[4], HFrameImageList list, uint32_t index,
                       uint32_t layer, HFrModel* out);
void FrContentAddOutline(FrameId frame, const float rect[4], uint32_t colour, uint32_t pattern,
                         uint32_t layer, HFrModel* out);
// Nothing is added (out 0) when the snapped rectangle is empty or the
// texture cannot be loaded.
void FrContentAddTexture(FrameId frame, const float rect[4], const char16_t* name,
                         const uint32_t texSize[2], const uint32_t texelOrigin[2],
                         const uint32_t texelSize[2], uint32_t stageOp, uint32_t stageArg,
                         uint32_t layer, HFrModel* out);
void FrContentAddBorder(FrameId frame, const float rect[4], const float border[4],
                        const char16_t* name, const uint32_t texSize[2], uint32_t stageOp,
                        uint32_t stageArg, uint32_t layer, HFrModel* out);
void FrContentAddBorderThirds(FrameId frame, const float rect[4], const char16_t* name,
                              const uint32_t texSize[2], uint32_t stageOp, uint32_t stageArg,
                              uint32_t layer, HFrModel* out);

// Lays the text out (FrTextLayout) and adds one model per line to the layer;
// with the caller's model array the layer takes its own references, else it
// takes the models over. Returns the number of lines.
uint32_t FrContentAddText(FrameId frame, const char16_t* text, uint32_t length, const float rect[4],
                          uint32_t layoutFlags, uint32_t styleIndex, uint32_t runFlags,
                          uint32_t colour, FrTextRecord* record, Array<HFrModel>* models,
                          uint32_t layer);

// The default answer to a text message (FrTextMsg): the text in layer 6 with
// the frame's font, word A as run flags and the out record as the item array
// (word C, a 32-bit word, carries no text record here). Returns the lines.
uint32_t FrContentAddTextMsg(FrameId frame, const FrTextMsg* msg);

// ---- For the other modules of the frame system ----------------------------------

// The content pass of a drawn frame (dt seconds, at most 60).
void FrContentPass(float dt);
// Rectangle notices: 0 and 2 mark all layers, 1 and 3 re-bind cameras, 4 the mask.
void FrContentInvalidate(FrameId frame, uint32_t command, uint32_t mask);
// Appends the models of one layer (layer 0: the dimmer's quad first); false
// when the frame never used a layer this high.
bool FrContentCollectLayer(FrameId frame, uint32_t layer, Array<HFrModel>* out);
// The same without the dimmer's quad, for the render cache, which draws the
// quad on its own first.
bool FrContentCollectOwnLayer(FrameId frame, uint32_t layer, Array<HFrModel>* out);
// The frame's dimmer quad, or null (no dimmer, or not built yet).
HFrModel FrContentGetDimmerQuad(FrameId frame);
// Models in one layer (tests and diagnostics).
uint32_t FrContentLayerModelCount(FrameId frame, uint32_t layer);
// Whether the frame has a dimmer, and its current alpha byte (0 without one).
uint32_t FrContentDimmerAlpha(FrameId frame);
// Empties the module's queues and lists (frame system stop).
void FrContentShutdown();
// The frame's text style index (a new frame takes its parent's).
uint32_t FrContentGetTextStyle(FrameId frame);
void FrContentSetTextStyle(FrameId frame, uint32_t styleIndex);
