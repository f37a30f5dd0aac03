// The plus/minus button that expands and collapses a group, and the framed
// hint panel with its optional close box.

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

// Four 16 by 16 cells in a 32 by 32 texture. UiCtlBtnExpand computes the cell as a number from 0
// to 3, so their order is part of the drawing code.
constexpr UiArtListFile kExpandFiles[1] = {
    {17, UI_SKIN_BLEND_DEFAULT, 26, {16, 16}, {32, 32}, UI_FILE_BTN_EXPAND, 4}};
// The close boxes: plain, flag 0x02, flag 0x04.
constexpr UiArtListFile kCloseBoxFiles[3] = {
    {0, UI_SKIN_BLEND_DEFAULT, 18, {16, 16}, {32, 16}, UI_FILE_HINT_CLOSE, 2},
    {0, UI_SKIN_BLEND_DEFAULT, 18, {16, 16}, {32, 16}, UI_FILE_HINT_CLOSE_ALT, 2},
    {0, UI_SKIN_BLEND_DEFAULT, 18, {16, 16}, {32, 16}, UI_FILE_HINT_CLOSE_ALT, 2}};

struct HintSkinState {
    UiArtListSet<1> expand;
    // Indexed by pHintSet, so the entries must stay in the order of kCloseBoxFiles.
    UiArtListSet<3> closeBox;
};

HintSkinState& pState() {
    static HintSkinState s;
    return s;
}

uint32_t pFlags(const FrameMsg* msg) { return msg->flags & ~FR_HANDLER_LIVE; }

// Picks entry 0, 1 or 2 of both kBorders and closeBox. With both bits set UI_HINT_ALT_A wins
// because it is tested first.
uint32_t pHintSet(uint32_t flags) {
    if (flags & UI_HINT_ALT_A) return 1;
    if (flags & UI_HINT_ALT_B) return 2;
    return 0;
}

void pHintPaint(const FrameMsg* msg, const FramePaintInfo* info) {
    const FrameId frame = msg->frameId;
    const uint32_t flags = pFlags(msg);
    const float* r = info->frameRect;
    if (info->layerMask & 2) {
        static constexpr FileId kBorders[3] = {UI_FILE_HINT_BORDER, UI_FILE_HINT_BORDER_A,
                                               UI_FILE_HINT_BORDER_B};
        const uint32_t size[2] = {32, 32};
        FrContentAddBorderThirds(frame, r, UiArtFileName(kBorders[pHintSet(flags)]).text, size,
                                 UI_SKIN_BLEND_DEFAULT, 0, 1, nullptr);
    }
    const HFrameImageList box = pState().closeBox[pHintSet(flags)];
    if ((info->layerMask & 4) && (flags & UI_HINT_CLOSABLE) && box) {
        // A 16 by 16 square measured from the right and upper edges: a frame rectangle {0, 0, 200,
        // 100} gives {182, 74, 198, 90}. The hit test in UiCtlHint uses the same offsets and must
        // change with it.
        const float rect[4] = {r[2] - 18, r[3] - 26, r[2] - 2, r[3] - 10};
        uint32_t active = info->ncActive, hover = info->ncHover;
        // The content pass does not fill the codes: ask the non-client part.
        if (!active && !hover) FrNonclientGetState(frame, &active, &hover);
        // Cell 1 is drawn while the close code is the active or the hovered one, cell 0 otherwise.
        const uint32_t cell = (active == FR_HIT_CLOSE || hover == FR_HIT_CLOSE) ? 1 : 0;
        FrContentAddImage(frame, rect, box, cell, 2, nullptr);
    }
}

}  // namespace

uint32_t UiCtlBtnExpand(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* q = reinterpret_cast<FrameClassInfo*>(w);
            *q->baseProc = UiCtlBtn;
            *q->style |= UI_BTN_EXPAND_STYLE;
            return 0;
        }
        case FR_MSG_CLASS_START:
            pState().expand.Take(kExpandFiles, "UiCtlBtnExpand: image list loaded twice");
            return 0;
        case FR_MSG_CLASS_STOP:
            // A missing texture leaves no list: the class still stops.
            pState().expand.Release("UiCtlBtnExpand: image list freed unloaded");
            return 0;
        case FR_MSG_PAINT_RECT: {
            const auto* r = reinterpret_cast<const FramePaintRectMsg*>(w);
            if (r->partCode != 0) break;
            // Without a loaded list nothing is drawn, yet the part still counts as handled and the
            // base button does not paint it.
            if (pState().expand[0]) {
                // A non-zero CtlQuery66 adds 2 and the mouse over the button adds 1; both together
                // give cell 3.
                const uint32_t cell = (CtlQuery66(frame) ? 2 : 0) + (FrIsMouseOver(frame) ? 1 : 0);
                FrContentAddImage(frame, r->rect, pState().expand[0], cell, r->layer, r->outItem);
            }
            return 0;
        }
        case FR_MSG_GET_MARGINS:
            *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 0, 0, 0};
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlHint(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    const bool closable = (pFlags(msg) & UI_HINT_CLOSABLE) != 0;
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pState().closeBox.Take(kCloseBoxFiles, "UiCtlHint: close boxes loaded twice");
            return 0;
        case FR_MSG_CLASS_STOP:
            pState().closeBox.Release();
            return 0;
        case FR_MSG_PAINT:
            pHintPaint(msg, reinterpret_cast<const FramePaintInfo*>(w));
            break;
        // With a close box the upper margin grows from 12 to 26, which is where the box's lower
        // edge lies, so the content starts below it.
        case FR_MSG_GET_MARGINS:
            *reinterpret_cast<FrameRect*>(l) = FrameRect{10, 12, 10, closable ? 26.0f : 12.0f};
            return 0;
        case FR_MSG_HIT_TEST: {
            if (!closable) break;
            const auto* h = reinterpret_cast<const FrameHitTestMsg*>(w);
            // Half-open ranges, so the far edges do not count: in a 200 by 100 frame x runs from
            // 182 up to but not including 198, y from 74 up to 90. A miss leaves the result
            // untouched and still returns 0 without reaching FrDefProc.
            if (h->x >= h->width - 18 && h->x < h->width - 2 && h->y >= h->height - 26 &&
                h->y < h->height - 10)
                *h->result = FR_HIT_CLOSE;
            return 0;
        }
        case FR_MSG_NONCLIENT_CHANGED:
            // The record's changed word has one bit per hit code. Layer 2 holds the close box, so
            // it is redrawn for FR_HIT_CLOSE alone.
            if (reinterpret_cast<const FrameNcStateMsg*>(w)->changed & (1u << FR_HIT_CLOSE))
                FrInvalidateLayers(frame, 1u << 2);
            break;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
