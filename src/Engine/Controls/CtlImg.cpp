/*
 * Draws one material as a textured quad and converts points between the frame and the picture.
 * CtlImgProc keeps a CImg in the frame's instance slot from create to destroy. pPaint works out
 * from the image size, frame size and style where the picture lies and saves that in imageRect.
 * The conversion messages read imageRect, so their answers follow the last paint that drew, not a
 * later resize or image change.
 */
#include "Engine/Controls/CtlImg.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlModelRows.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrContent.h"

namespace {

struct CImg {
    float imageSize[2] = {0, 0};
    // Place of the whole picture in frame coordinates; the fill styles can push it past the
    // frame's edges.
    FrameRect imageRect{0, 0, 0, 0};
    HFrMaterial material = nullptr;
    float texSize[2] = {0, 0};
    float texOrigin[2] = {0, 0};
    Array<CtlImgTexTransform> transforms{ArrayStep{4}};
};

// The control holds its own duplicate of the material handle, closed on replacement and on
// destroy; a null material paints nothing.
void pSetImage(FrameId frame, CImg* img, const CtlImgImage* rec) {
    HandleCloseSafe(img->material);
    img->material = rec->material ? HandleDuplicate(rec->material) : nullptr;
    for (int i = 0; i < 2; ++i) {
        img->texSize[i] = rec->texSize[i];
        img->texOrigin[i] = rec->texOrigin[i];
        img->imageSize[i] = rec->imageSize[i];
    }
    FrInvalidate(frame);
    // pMeasure works from imageSize, so a new image can change the measured size.
    FrUpdateSize(frame);
}

void pPaint(FrameId frame, CImg* img, const FramePaintInfo* info) {
    if (!img->material || !(info->layerMask & (1u << 5))) return;
    FrUpdateSize(frame);
    const float w = info->width, h = info->height;
    const uint32_t style = FrTestStyle(frame, 0xFFFFFFFFu);
    float sx = 1, sy = 1;
    float quad[4] = {0, 0, w, h};
    float uvSize[2] = {img->texSize[0], img->texSize[1]};
    float uvOrigin[2] = {img->texOrigin[0], img->texOrigin[1]};
    // An empty frame or image has no aspect ratio: it is drawn stretched.
    const bool aspect = w > 0 && h > 0 && img->imageSize[0] > 0 && img->imageSize[1] > 0;
    const float af = aspect ? w / h : 1;
    const float ai = aspect ? img->imageSize[0] / img->imageSize[1] : 1;
    // Fill scales the picture until it covers the frame and narrows the texture window to match.
    // Frame 100 x 100 and image 200 x 100 give sx 0.5 and cw 200, so imageRect runs from -50 to
    // 150 across and the middle half of the texture shows. Fill wins over fit if both are set.
    if (aspect && (style & (CTLIMG_STYLE_FILL | CTLIMG_STYLE_FILLORIGIN))) {
        if (af <= ai)
            sx = af / ai;
        else
            sy = ai / af;
        const float cw = w / sx, ch = h / sy;
        // uvOrigin stays as given here, so the crop comes off one end, not both.
        if (style & CTLIMG_STYLE_FILLORIGIN) {
            img->imageRect = FrameRect{0, 0, cw, ch};
        } else {
            const float left = -(cw - w) / 2, bottom = -(ch - h) / 2;
            img->imageRect = FrameRect{left, bottom, left + cw, bottom + ch};
            uvOrigin[0] += img->texSize[0] * (1 - sx) / 2;
            uvOrigin[1] += img->texSize[1] * (1 - sy) / 2;
        }
        uvSize[0] = img->texSize[0] * sx;
        uvSize[1] = img->texSize[1] * sy;
    } else if (aspect && (style & CTLIMG_STYLE_FIT)) {
        // Fit shrinks the quad and keeps the whole texture: the same 100 x 100 frame and 200 x 100
        // image give sy 0.5 and a quad from 25 to 75 vertically.
        if (af <= ai)
            sy = af / ai;
        else
            sx = ai / af;
        const float left = w / 2 * (1 - sx), bottom = h / 2 * (1 - sy);
        img->imageRect = FrameRect{left, bottom, left + w * sx, bottom + h * sy};
        quad[0] = img->imageRect.left;
        quad[1] = img->imageRect.bottom;
        quad[2] = img->imageRect.right;
        quad[3] = img->imageRect.top;
    } else {
        img->imageRect = FrameRect{0, 0, w, h};
    }
    // The stored transforms are applied again to the model of each new quad; its handle is needed
    // only for that.
    HFrModel model = nullptr;
    FrContentAddQuad(frame, quad, img->material, uvSize, uvOrigin, 5, &model);
    if (!img->transforms.Empty()) {
        for (const CtlImgTexTransform& t : img->transforms)
            CtlModelSetTexTransform(model, t.slot, t.rows);
    }
    HandleCloseSafe(model);
}

// Shrinks in two steps that keep the aspect ratio and never enlarges: 400 x 200 within 100 x 40
// becomes 100 x 50, then 80 x 40.
void pMeasure(const CImg* img, const FrameMeasureMsg* m) {
    float w = img->imageSize[0], h = img->imageSize[1];
    if (w > m->maxWidth) {
        h = m->maxWidth / w * h;
        w = m->maxWidth;
    }
    if (h > m->maxHeight) {
        w = m->maxHeight / h * w;
        h = m->maxHeight;
    }
    m->size[0] = w;
    m->size[1] = h;
}

void pAssertOrdered(const FrameRect& r) {
    ASSERTMSG(r.left <= r.right && r.bottom <= r.top, "CtlImg: image rectangle not ordered");
}

}  // namespace

uint32_t CtlImgProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    if (msg->msgId == FR_MSG_CREATE) {
        ASSERTMSG(msg->instance && *msg->instance == 0, "CtlImg: instance already present");
        auto* img = new (MemAlloc(sizeof(CImg), 0, __FILE__, __LINE__)) CImg{};
        *msg->instance = reinterpret_cast<uintptr_t>(img);
        FrSetMouseFlags(frame, 0, ~0u);
        // w points to a word that holds the record's address, not to the record; if either is 0,
        // no image is set.
        FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        if (param) pSetImage(frame, img, reinterpret_cast<const CtlImgImage*>(param));
        return 0;
    }
    if (!msg->instance || !*msg->instance) return 0;
    auto* img = reinterpret_cast<CImg*>(*msg->instance);
    switch (msg->msgId) {
        case FR_MSG_DESTROY:
            HandleCloseSafe(img->material);
            img->~CImg();
            MemFree(img);
            *msg->instance = 0;
            break;
        case FR_MSG_PAINT:
            pPaint(frame, img, reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case FR_MSG_MEASURE:
            pMeasure(img, reinterpret_cast<const FrameMeasureMsg*>(w));
            break;
        // Messages 28, 29 and 30 reach the parent as 7, 6 and 8, with w unchanged.
        case 28:
            FrNotifyParent(frame, 7, w, 0);
            break;
        case 29:
            FrNotifyParent(frame, 6, w, 0);
            break;
        case 30:
            FrNotifyParent(frame, 8, w, 0);
            break;
        case CTLIMG_TOFRAME: {
            const auto* p = reinterpret_cast<const CtlImgPointMsg*>(w);
            const FrameRect& r = img->imageRect;
            // b runs down from the top edge while frame y runs up, hence 1 - b: with bottom 25 and
            // top 75, b = 0 gives 75.
            pAssertOrdered(r);
            *p->out = FrPoint{r.left + (r.right - r.left) * p->a,
                              r.bottom + (1 - p->b) * (r.top - r.bottom)};
            break;
        }
        case CTLIMG_FROMFRAME: {
            const auto* p = reinterpret_cast<const CtlImgPointMsg*>(w);
            const FrameRect& r = img->imageRect;
            pAssertOrdered(r);
            const float rw = r.right - r.left, rh = r.top - r.bottom;
            // A rectangle without area, as before the first paint, would divide by zero. Points
            // outside the picture are not clamped to 0..1.
            if (rw == 0 || rh == 0)
                *p->out = FrPoint{0, 0};
            else
                *p->out = FrPoint{(p->a - r.left) / rw, 1 - (p->b - r.bottom) / rh};
            break;
        }
        case CTLIMG_SETIMAGE:
            pSetImage(frame, img, reinterpret_cast<const CtlImgImage*>(w));
            break;
        case CTLIMG_SETTEXTRANSFORMS: {
            const auto* t = reinterpret_cast<const CtlImgTransformsMsg*>(w);
            img->transforms.Clear();
            if (t->count) img->transforms.Append(t->items, t->count);
            FrInvalidate(frame);
            break;
        }
    }
    return 0;
}

void CtlImgSetImage(FrameId frame, HFrMaterial material, const float imageSize[2],
                    const float texSize[2], const float texOrigin[2]) {
    CtlImgImage rec{material,
                    {texSize[0], texSize[1]},
                    {texOrigin[0], texOrigin[1]},
                    {imageSize[0], imageSize[1]}};
    FrSendMsg(frame, CTLIMG_SETIMAGE, reinterpret_cast<FrWord>(&rec), 0);
}

FrPoint CtlImgToFrame(FrameId frame, float u, float v) {
    // This zero point is the answer if CtlImgProc finds no instance and returns early.
    FrPoint out{0, 0};
    CtlImgPointMsg m{u, v, &out};
    FrSendMsg(frame, CTLIMG_TOFRAME, reinterpret_cast<FrWord>(&m), 0);
    return out;
}

FrPoint CtlImgFromFrame(FrameId frame, float x, float y) {
    FrPoint out{0, 0};
    CtlImgPointMsg m{x, y, &out};
    FrSendMsg(frame, CTLIMG_FROMFRAME, reinterpret_cast<FrWord>(&m), 0);
    return out;
}
