#pragma once
// Image: shows a material over the frame, stretched, cropped to cover the
// frame (CTLIMG_STYLE_FILL, FILLORIGIN) or fitted inside it (CTLIMG_STYLE_FIT),
// with optional texture transforms, and converts points between frame and
// image coordinates (v = 0 at the image's top edge, as in the texture).
//
//   CtlImgSetImage(img, material, size, uvSize, uvOrigin);
//   FrPoint p = CtlImgToFrame(img, 0.5f, 0.5f);   // the image's centre

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"

enum : uint32_t {
    CTLIMG_STYLE_FILL = 0x800,
    CTLIMG_STYLE_FILLORIGIN = 0x1000,
    CTLIMG_STYLE_FIT = 0x2000,
};

enum : uint32_t {
    CTLIMG_TOFRAME = 64,
    CTLIMG_FROMFRAME = 65,
    CTLIMG_SETIMAGE = 66,
    CTLIMG_SETTEXTRANSFORMS = 67,
};

// Record of message 66 and the create parameter.
struct CtlImgImage {
    HFrMaterial material;
    float texSize[2];
    float texOrigin[2];
    float imageSize[2];
};

// One texture transform: the model's texture-transform slot and a 3 x 4
// matrix (three rows, the translation in the fourth column).
struct CtlImgTexTransform {
    uint32_t slot;
    float rows[12];
};

// Records of messages 64 and 65 ({u, v} or {x, y} in, a point out).
struct CtlImgPointMsg {
    float a, b;
    FrPoint* out;
};

// Record of message 67.
struct CtlImgTransformsMsg {
    uint32_t count;
    const CtlImgTexTransform* items;
};

uint32_t CtlImgProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

void CtlImgSetImage(FrameId frame, HFrMaterial material, const float imageSize[2],
                    const float texSize[2], const float texOrigin[2]);
FrPoint CtlImgToFrame(FrameId frame, float u, float v);
FrPoint CtlImgFromFrame(FrameId frame, float x, float y);
