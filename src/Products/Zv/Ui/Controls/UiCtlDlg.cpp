// The game's window frame: border, title band, caption, close box, margins,
// hit codes for moving, sizing and closing, the close action and the
// move-end event. Its only per-window state is the tint colour, kept in the
// handler's instance word itself.

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/core/PrApi.h"

namespace {

// One set of close box images serves every dialog frame. UiCtlDlg takes it at class start and
// releases it at class stop; painting only reads it.
struct DlgState {
    UiArtListSet<1> closeBox;
};

DlgState& pState() {
    static DlgState s;
    return s;
}

// Cell of the close box: 2 pressed, 1 hovered, 0 otherwise.
uint32_t pCloseBoxCell(uint32_t active, uint32_t hover) {
    // The pressed cell needs both codes to name the close box: pressing it and then dragging off
    // gives 0, while hovering it with another part active gives 1.
    if (hover == FR_HIT_CLOSE) return active == FR_HIT_CLOSE ? 2 : 1;
    return 0;
}

// A size flag alone counts as having a title band, so a frame with just UI_DLG_SIZE_X is painted,
// given margins and hit tested as a titled one.
bool pTitled(uint32_t flags) {
    return (flags & (UI_DLG_TITLE | UI_DLG_SIZE_X | UI_DLG_SIZE_Y)) != 0;
}

// Nine-part border with borders one third of the texture, from an archive
// file; a model handed out through out is the caller's to close.
void pNinePart(FrameId frame, const float rect[4], FileId file, uint32_t texW, uint32_t texH,
               uint32_t layer, HFrModel* out = nullptr) {
    char16_t name[4];
    FileMakeName(file, name);
    const uint32_t size[2] = {texW, texH};
    FrContentAddBorderThirds(frame, rect, name, size, UI_SKIN_BLEND_DEFAULT, 0, layer, out);
}

constexpr UiArtListFile kCloseBoxFiles[1] = {
    {IMG_FORMAT_ARGB8888, UI_SKIN_BLEND_DEFAULT, 0, {16, 16}, {64, 16}, UI_FILE_CLOSE_BOX, 3}};

// Offsets of the close box's upper right corner from the frame's: (-8, -2)
// with a title band, (-10, +2) without.
void pCloseOffsets(uint32_t flags, float* dx, float* dy) {
    // With a band the 16 unit box spans ht - 18 to ht - 2, inside the 20 unit strip. Without one
    // it spans ht - 14 to ht + 2 and sticks out above the frame. Painting and hit testing both
    // take their offsets from here, which keeps the picture and the clickable area together.
    const bool titled = pTitled(flags);
    *dx = titled ? -8.0f : -10.0f;
    *dy = titled ? -2.0f : 2.0f;
}

void pMargins(uint32_t flags, FrameRect* m) {
    *m = (flags & UI_DLG_SMALL_MARGINS) ? FrameRect{9, 10, 9, 3} : FrameRect{14, 16, 14, 10};
    // A closable frame without a band gets a top of 16 whichever base set was chosen, enough to
    // clear a close box that reaches 14 units down.
    if (pTitled(flags))
        m->top += 20;
    else if (flags & UI_DLG_CLOSABLE)
        m->top = 16;
}

// y counts up from the bottom edge. The first matching zone wins, so the order of the tests
// matters; when none matches, *h->result keeps the value the caller put there.
void pHitTest(uint32_t flags, const FrameHitTestMsg* h) {
    const float x = h->x, y = h->y, w = h->width, ht = h->height;
    const uint32_t grip = flags & (UI_DLG_SIZE_X | UI_DLG_SIZE_Y);
    // The grip goes first. In a titled frame 30 units high the close box covers y 12 to 28, and
    // its part below 24 answers as the grip.
    if (grip && x >= w - 28 && x < w && y >= 0 && y < 24) {
        *h->result = grip == (UI_DLG_SIZE_X | UI_DLG_SIZE_Y) ? FR_HIT_BOTTOM_RIGHT
                     : grip == UI_DLG_SIZE_X                 ? FR_HIT_RIGHT
                                                             : FR_HIT_BOTTOM;
        return;
    }
    // This has to precede the band test, because in a titled frame the box lies inside the band
    // and would otherwise answer FR_HIT_MOVE.
    if (flags & UI_DLG_CLOSABLE) {
        float dx, dy;
        pCloseOffsets(flags, &dx, &dy);
        if (x >= w + dx - 16 && x < w + dx && y >= ht + dy - 16 && y < ht + dy) {
            *h->result = FR_HIT_CLOSE;
            return;
        }
    }
    if (pTitled(flags) && x >= 0 && x < w && y >= ht - 20 && y < ht) *h->result = FR_HIT_MOVE;
}

FileId pBodyBorder(uint32_t flags, uint32_t tint) {
    const uint32_t grip = flags & (UI_DLG_SIZE_X | UI_DLG_SIZE_Y);
    if (!grip) return UI_FILE_DLG_BODY;
    // Any tint with non-zero alpha selects one border for all grip kinds; the sizing axis matters
    // only when the alpha is 0.
    if (tint >> 24) return UI_FILE_DLG_BODY_SIZABLE_FILLED;
    if (grip == (UI_DLG_SIZE_X | UI_DLG_SIZE_Y)) return UI_FILE_DLG_BODY_SIZE_XY;
    return grip == UI_DLG_SIZE_Y ? UI_FILE_DLG_BODY_SIZE_Y : UI_FILE_DLG_BODY_SIZE_X;
}

void pPaint(FrameId frame, uint32_t flags, uint32_t tint, const FramePaintInfo* info) {
    const float* r = info->frameRect;
    // The border is drawn larger than the frame. A 200 by 100 frame at the origin gives -3, -5,
    // 203, 112: the band then covers y 80 to 112 and the body ends at 80, the same ht - 20 edge
    // that pHitTest uses.
    const float o[4] = {r[0] - 3, r[1] - 5, r[2] + 3, r[3] + 12};
    // Bit n of the mask asks for layer n: 0 is the tint fill, 1 the borders, 2 the close box and 3
    // the caption.
    const uint32_t mask = info->layerMask;
    const bool titled = pTitled(flags);
    if (titled) {
        const float body[4] = {o[0], o[1], o[2], o[3] - 32};
        if (mask & 2) {
            const float band[4] = {o[0], o[3] - 32, o[2], o[3]};
            pNinePart(frame, band, UI_FILE_DLG_TITLE, 128, 32, 1);
        }
        // The fill is inset at the left, bottom and right and meets the band at the top. A frame
        // without a band stores a tint but does not show it.
        if ((mask & 1) && (tint >> 24)) {
            const float fill[4] = {body[0] + 10, body[1] + 14, body[2] - 10, body[3]};
            CtlPaintSolidRect(frame, fill, static_cast<uint8_t>(tint >> 16),
                              static_cast<uint8_t>(tint >> 8), static_cast<uint8_t>(tint),
                              static_cast<uint8_t>(tint >> 24), 0, nullptr);
        }
        if (mask & 2) pNinePart(frame, body, pBodyBorder(flags, tint), 128, 128, 1);
    } else if (mask & 2) {
        // The model is asked for only when it must be recoloured, since receiving it brings the
        // duty to close it. Alpha 0x50 is 80 of 255, about 31 percent.
        HFrModel item = nullptr;
        pNinePart(frame, o, UI_FILE_DLG_BORDER, 128, 128, 1,
                  (flags & UI_DLG_HALF_BORDER) ? &item : nullptr);
        if (item) {
            const uint32_t argb = 0x50FFFFFF;
            GrModelSetColor(item, &argb);
            HandleClose(item);
        }
    }
    if ((mask & 8) && titled) UiCtlDlgPaintCaption(frame, flags, r);
    if ((mask & 4) && (flags & UI_DLG_CLOSABLE) && pState().closeBox[0]) {
        float dx, dy;
        pCloseOffsets(flags, &dx, &dy);
        const float box[4] = {r[2] + dx - 16, r[3] + dy - 16, r[2] + dx, r[3] + dy};
        uint32_t active = info->ncActive, hover = info->ncHover;
        // The content pass does not fill the codes: ask the non-client part.
        if (!active && !hover) FrNonclientGetState(frame, &active, &hover);
        FrContentAddImage(frame, box, pState().closeBox[0], pCloseBoxCell(active, hover), 2,
                          nullptr);
    }
}

}  // namespace

void UiCtlDlgPaintCaption(FrameId frame, uint32_t flags, const float rect[4]) {
    const char16_t* caption = FrGetCaption(frame);
    const char16_t* key = FrGetCaptionKey(frame);
    char16_t buffer[64];
    const char16_t* text = caption;
    // Only the form with a key goes through the 64 unit buffer; a plain caption is passed on
    // directly. An empty caption with a key still yields text, so it is drawn.
    if (key[0]) {
        StrPrintfW(buffer, 64, u"%s  [%s]", caption, key);
        text = buffer;
    }
    if (!text[0]) return;
    // The left edge of the close box is 24 units from the right side, so 28 leaves a gap of 4.
    const float right = rect[2] - ((flags & UI_DLG_CLOSABLE) ? 28.0f : 16.0f);
    const float box[4] = {rect[0] + 16, rect[3] - 20, right, rect[3]};
    FrContentAddText(frame, text, ~0u, box, FR_TEXT_ONE_LINE | FR_TEXT_VCENTER, FR_TEXT_FRAME_STYLE,
                     64, 0xFFDCDCDC, nullptr, nullptr, 3);
}

// Runs at creation and again when the preference changes, so it must handle both directions: bind
// when all three conditions hold, unbind otherwise. The close box does not depend on it and is
// shown and hit by UI_DLG_CLOSABLE alone.
void UiCtlDlgBindClose(FrameId frame, uint32_t closable, uint32_t closeActionAllowed) {
    if (closable && closeActionAllowed && !UiCtlDlgCloseActionOff())
        FrBindAction(frame, UI_ACTION_CLOSE, 0);
    else
        FrUnbindAction(frame, UI_ACTION_CLOSE, 0);
}

// Cases that break go on to FrDefProc, while those that return 0 keep the message from it.
uint32_t UiCtlDlg(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    const uint32_t flags = msg->flags & ~FR_HANDLER_LIVE;
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pState().closeBox.Take(kCloseBoxFiles, "UiCtlDlg: close box loaded twice");
            return 0;
        case FR_MSG_CLASS_STOP:
            pState().closeBox.Release();
            return 0;
        case FR_MSG_PAINT:
            pPaint(frame, flags, static_cast<uint32_t>(*msg->instance),
                   reinterpret_cast<const FramePaintInfo*>(w));
            break;
        // A zero instance word means alpha 0, hence no fill until UI_MSG_SET_TINT arrives.
        case FR_MSG_CREATE:
            *msg->instance = 0;
            UiCtlDlgBindClose(frame, flags & UI_DLG_CLOSABLE, !(flags & UI_DLG_NO_CLOSE_ACTION));
            FrSubscribe(frame, UI_EVENT_PREF_FLAG);
            break;
        case FR_MSG_GET_MARGINS:
            pMargins(flags, reinterpret_cast<FrameRect*>(l));
            return 0;
        case FR_MSG_HIT_TEST:
            pHitTest(flags, reinterpret_cast<const FrameHitTestMsg*>(w));
            return 0;
        case FR_MSG_ACTION_DOWN:
            if (reinterpret_cast<const FrameActionMsg*>(w)->action == UI_ACTION_CLOSE) {
                FrClose(frame);
                // Closing may have destroyed the frame, and a dead frame must not reach FrDefProc.
                if (!FrIsValid(frame)) return 0;
            }
            break;
        case FR_MSG_NONCLIENT_CHANGED:
            // The changed mask is indexed by hit code. Only the close box shows hover and press,
            // so repainting layer 2 is enough.
            if (reinterpret_cast<const FrameNcStateMsg*>(w)->changed & (1u << FR_HIT_CLOSE))
                FrInvalidateLayers(frame, 1u << 2);
            break;
        case FR_MSG_MOVE_END:
        case FR_MSG_SIZE_END:
            if (!(flags & UI_DLG_NO_MOVE_EVENT)) {
                // Receivers get the address of a local, which is good only until the broadcast
                // returns. One of them may destroy the frame, hence the check afterwards.
                uint32_t id = frame;
                FrBroadcast(UI_EVENT_WINDOW_MOVED, reinterpret_cast<FrWord>(&id), 0);
                if (!FrIsValid(frame)) return 0;
            }
            break;
        case UI_EVENT_PREF_FLAG:
            if (w == UI_PREF_NO_CLOSE_ACTION)
                UiCtlDlgBindClose(frame, flags & UI_DLG_CLOSABLE,
                                  !(flags & UI_DLG_NO_CLOSE_ACTION));
            break;
        case UI_MSG_SET_TINT: {
            const uint32_t tint = *reinterpret_cast<const uint32_t*>(w);
            if (tint != static_cast<uint32_t>(*msg->instance)) {
                *msg->instance = tint;
                // All layers are repainted, because a change of alpha to or from 0 can also switch
                // the body border file.
                FrInvalidate(frame);
            }
            break;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlDlgCloseActionOff() {
    return PrIsLoaded() && PrGetFlag(UI_PREF_NO_CLOSE_ACTION) != 0 ? 1 : 0;
}
