// The game's look for buttons, tooltips, text panels, framed backgrounds and
// page controls, and the hooks that hand the message dialog and scrollable
// views their skinned parts. Each skin answers the requests of the control
// below it (part paints, margins, hit tests, metrics, look queries) and ends
// them there; everything else goes on with FrDefProc.

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

// Puts art, margins and caption colours on top of engine controls through a chain of frame
// procedures. A skin names the control below it in its answer to the class query, handles the few
// messages that decide the look, and lets FrDefProc carry the rest down the chain. Some skins are
// reached through others: the page skin hands out the body and tab skins, the message dialog skin
// hands out the button and view skins. The check marks and the tooltip's close box are image lists
// in one static state, taken at class start and released at class stop; other art is drawn by file
// name while painting.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrey = 0xFFA0A0A0u;

// Six cells, in the order that pCheckCell numbers them.
constexpr UiArtListFile kCheckMarkFiles[1] = {
    {IMG_FORMAT_ARGB8888, UI_SKIN_BLEND_DEFAULT, 0, {21, 21}, {128, 32}, UI_FILE_BTN_CHECK, 6}};
// Three cells: at rest, hovered, and hovered while held down. pTipPaint picks among them.
constexpr UiArtListFile kTipCloseBoxFiles[1] = {
    {IMG_FORMAT_ARGB8888, UI_SKIN_BLEND_DEFAULT, 0, {16, 16}, {64, 16}, UI_FILE_CLOSE_BOX, 3}};

// The two sets have separate owners: UiCtlBtn takes and releases the check marks, UiCtlTip the
// close box. Neither may touch the other's count.
struct BtnSkinState {
    UiArtListSet<1> checkMarks;
    UiArtListSet<1> tipCloseBox;
};

BtnSkinState& pState() {
    static BtnSkinState s;
    return s;
}

// Drops the FR_HANDLER_LIVE bit, so the tests in the skins see the remaining creation flags.
uint32_t pFlags(const FrameMsg* msg) { return msg->flags & ~FR_HANDLER_LIVE; }

// Nine-part texture (borders a third of its sides) from an archive file; a
// model handed out through out is the caller's to close.
void pNinePart(FrameId frame, const float rect[4], FileId file, uint32_t texW, uint32_t texH,
               uint32_t stageOp, uint32_t stageArg, uint32_t layer, HFrModel* out = nullptr) {
    char16_t name[4];
    FileMakeName(file, name);
    const uint32_t size[2] = {texW, texH};
    FrContentAddBorderThirds(frame, rect, name, size, stageOp, stageArg, layer, out);
}

// A nine-part texture tinted with an 0xAARRGGBB colour.
void pNinePartTinted(FrameId frame, const float rect[4], FileId file, uint32_t stageOp,
                     uint32_t layer, uint32_t argb) {
    // Starts as null so that a border call that produces no model is recognised below, with
    // nothing to colour or close.
    HFrModel item = nullptr;
    pNinePart(frame, rect, file, 32, 32, stageOp, 0, layer, &item);
    if (!item) return;
    GrModelSetColor(item, &argb);
    // Asking for the model through out makes this function its owner, so it is closed here after
    // the tint is set.
    HandleClose(item);
}

void pSolid(FrameId frame, const float rect[4], uint32_t argb, uint32_t layer) {
    // Takes the colour apart into red, green, blue and alpha: 0x80102030 is passed as 0x10, 0x20,
    // 0x30 and 0x80.
    CtlPaintSolidRect(frame, rect, static_cast<uint8_t>(argb >> 16),
                      static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                      static_cast<uint8_t>(argb >> 24), layer, nullptr);
}

// Mind the order left, bottom, right, top, which is that of a FrameRect and not clockwise. l must
// point at a writable rectangle; it is not checked.
void pSetMargins(FrWord l, float left, float bottom, float right, float top) {
    *reinterpret_cast<FrameRect*>(l) = FrameRect{left, bottom, right, top};
}

// A button's caption in layer 6 with text flag 64 added.
void pCaption(FrameId frame, FrWord w, uint32_t colour) {
    // Text, rectangle, layout and record pass through as the control sent them. The skin decides
    // the colour, the extra flag and the layer.
    const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
    FrContentAddText(frame, d->text, static_cast<uint32_t>(d->length), d->rect, d->layoutOptions,
                     FR_TEXT_FRAME_STYLE, d->styleFlags | 64, colour, d->record, d->items, 6);
}

// Fills the answer to CTLBTN_GETCHECKMETRICS; l must point at a CtlCheckMetrics.
void pMetrics(FrWord l, float width, float height, float gap) {
    auto* m = reinterpret_cast<CtlCheckMetrics*>(l);
    m->boxWidth = width;
    m->boxHeight = height;
    m->gap = gap;
}

// ---- UiCtlBtn ------------------------------------------------------------------------

uint32_t pCheckCell(bool enabled, bool pressed, bool checked) {
    // In the enabled cells, pressed adds 1 and checked adds 2, so checked and pressed is cell 3.
    // The disabled pair runs the other way round: 4 is checked and 5 is unchecked.
    if (!enabled) return checked ? 4 : 5;
    if (pressed) return checked ? 3 : 1;
    return checked ? 2 : 0;
}

// Disabled wins over down, and the small size wins over the highlight, because small buttons have
// no highlighted picture. A small highlighted button that is up gets UI_FILE_BTN_SMALL_UP.
FileId pBtnBackground(uint32_t flags, uint32_t style, bool enabled, bool down) {
    const bool small = flags & UI_BTN_SMALL;
    const bool highlight = style & (UI_BTN_STYLE_HIGHLIGHT | UI_BTN_STYLE_HIGHLIGHT2);
    if (!enabled) return small ? UI_FILE_BTN_SMALL_DISABLED : UI_FILE_BTN_DISABLED;
    if (down)
        return small       ? UI_FILE_BTN_SMALL_DOWN
               : highlight ? UI_FILE_BTN_DOWN_HIGHLIGHT
                           : UI_FILE_BTN_DOWN;
    return small ? UI_FILE_BTN_SMALL_UP : highlight ? UI_FILE_BTN_UP_HIGHLIGHT : UI_FILE_BTN_UP;
}

// Part 1 is the check mark and is drawn for any style as long as its image list loaded. Part 0 is
// the background and needs UI_BTN_STYLE_SKINNED; without that style nothing is drawn for it.
void pBtnPart(const FrameMsg* msg, const FramePaintRectMsg* r) {
    const FrameId frame = msg->frameId;
    const bool enabled = FrIsEnabled(frame) != 0;
    const bool checked = CtlQuery66(frame) != 0;
    const bool pressed = CtlQuery67(frame) != 0;
    if (r->partCode == 1) {
        if (pState().checkMarks[0])
            FrContentAddImage(frame, r->rect, pState().checkMarks[0],
                              pCheckCell(enabled, pressed, checked), r->layer, r->outItem);
    } else if (r->partCode == 0 && (msg->style & UI_BTN_STYLE_SKINNED)) {
        // Checked counts as down here, so a button that stays checked keeps its pressed look after
        // release.
        const FileId file = pBtnBackground(pFlags(msg), msg->style, enabled, checked || pressed);
        pNinePart(frame, r->rect, file, 32, 32, UI_SKIN_BLEND_DEFAULT, 0, r->layer, r->outItem);
        // The glow goes into the same layer as the background and must be added after it. It does
        // not use outItem, which already belongs to the background.
        if (FrIsMouseOver(frame))
            pNinePart(frame, r->rect, UI_FILE_BTN_HOVER, 32, 32, 14, 0x100000, r->layer);
    }
}

// Moves the caption with the button while keeping the content area's size. The large button shifts
// it one unit right and one down: 10, 11, 10, 9 becomes 11, 10, 9, 10, with both sums still 20.
// The small one shifts down only. Without UI_BTN_STYLE_SKINNED the rectangle stays as the sender
// filled it.
void pBtnMargins(const FrameMsg* msg, FrWord l) {
    if (!(msg->style & UI_BTN_STYLE_SKINNED)) return;
    const FrameId frame = msg->frameId;
    const bool down = CtlQuery66(frame) || CtlQuery67(frame);
    if (pFlags(msg) & UI_BTN_SMALL) {
        if (down)
            pSetMargins(l, 6, 4, 8, 7);
        else
            pSetMargins(l, 6, 5, 8, 6);
    } else {
        if (down)
            pSetMargins(l, 11, 10, 9, 10);
        else
            pSetMargins(l, 10, 11, 10, 9);
    }
}

// Expects size[0] to hold the width already measured, and raises it to the minimum: with the 100
// flag, 84 becomes 100 and 130 stays. If both flags are set, 100 applies.
void pBtnMeasure(uint32_t flags, FrWord w) {
    const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
    const float least = (flags & UI_BTN_MIN_WIDTH_100)   ? 100.0f
                        : (flags & UI_BTN_MIN_WIDTH_120) ? 120.0f
                                                         : 0.0f;
    if (least > 0 && m->size[0] <= least) m->size[0] = least;
}

// ---- UiCtlTip --------------------------------------------------------------------------

void pTipPaint(const FrameMsg* msg, const FramePaintInfo* info) {
    const FrameId frame = msg->frameId;
    // The frame's instance word holds the tint as 0xAARRGGBB. Alpha 0 means no fill, and the same
    // test selects the border picture further down.
    const uint32_t tint = static_cast<uint32_t>(*msg->instance);
    const float* r = info->frameRect;
    if ((info->layerMask & 1) && (tint >> 24)) {
        // The fill stays two units inside the frame so that it does not show past the border drawn
        // one layer above.
        const float inner[4] = {r[0] + 2, r[1] + 2, r[2] - 2, r[3] - 2};
        pSolid(frame, inner, tint, 0);
    }
    if (info->layerMask & 2)
        pNinePart(frame, r, (tint >> 24) ? UI_FILE_TIP_BORDER_FILLED : UI_FILE_TIP_BORDER, 32, 32,
                  UI_SKIN_BLEND_DEFAULT, 0, 1);
    if ((info->layerMask & 4) && (pFlags(msg) & UI_TIP_CLOSABLE) && pState().tipCloseBox[0]) {
        // A 16 by 16 box set 4 units in from the top right corner. In a frame of 200 by 100 at the
        // origin it is {180, 80, 196, 96}. The hit test in UiCtlTip uses the same numbers, so
        // change both together.
        const float box[4] = {r[2] - 20, r[3] - 20, r[2] - 4, r[3] - 4};
        uint32_t active = info->ncActive, hover = info->ncHover;
        // The content pass does not fill the codes: ask the non-client part.
        if (!active && !hover) FrNonclientGetState(frame, &active, &hover);
        // The held picture needs the close box to be both active and hovered. Holding the button
        // and moving off the box shows the resting cell again.
        const uint32_t cell = hover == FR_HIT_CLOSE ? (active == FR_HIT_CLOSE ? 2 : 1) : 0;
        FrContentAddImage(frame, box, pState().tipCloseBox[0], cell, 2, nullptr);
    }
}

// ---- UiCtlFrameSkin --------------------------------------------------------------------

struct FrameLook {
    FileId file;
    // Used both as the layer to draw in and as the layerMask bit that has to be set for it.
    uint32_t layer;
    uint32_t stageOp;
};

// The first matching flag decides, so UI_FRAME_OUTER wins over all others. It is also the one look
// drawn in layer 9 instead of layer 0.
FrameLook pFrameLook(uint32_t flags) {
    if (flags & UI_FRAME_OUTER) return {UI_FILE_FRAME_OUTER, 9, 7};
    if (flags & UI_FRAME_INSET) return {UI_FILE_FRAME_INSET, 0, 4};
    if (flags & UI_FRAME_ALT_A) return {UI_FILE_FRAME_A, 0, 7};
    if (flags & UI_FRAME_ALT_B) return {UI_FILE_FRAME_B, 0, 7};
    if (flags & UI_FRAME_ALT_C) return {UI_FILE_FRAME_C, 0, 7};
    return {UI_FILE_FRAME_PLAIN, 0, 7};
}

}  // namespace

// Sits directly on CtlBtnProc. It answers the part paints, margins, caption and check metrics
// itself, and adjusts the measured size after the control has worked it out.
uint32_t UiCtlBtn(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlBtnProc;
            return 0;
        case FR_MSG_CLASS_START:
            // The text makes a second take fatal while the marks are held, so class start and
            // class stop have to alternate.
            pState().checkMarks.Take(kCheckMarkFiles, "UiCtlBtn: check marks loaded twice");
            return 0;
        case FR_MSG_CLASS_STOP:
            pState().checkMarks.Release();
            return 0;
        case FR_MSG_PAINT_RECT:
            pBtnPart(msg, reinterpret_cast<const FramePaintRectMsg*>(w));
            return 0;
        case FR_MSG_GET_MARGINS:
            pBtnMargins(msg, l);
            return 0;
        case FR_MSG_MEASURE: {
            // The control has to measure first, because pBtnMeasure widens the result it finds in
            // the message. Its return value is kept and passed on.
            const uint32_t r = FrDefProc(msg, w, l);
            pBtnMeasure(pFlags(msg), w);
            return r;
        }
        case CTLBTN_DRAWTEXT: {
            // The caption is grey for a disabled button, and also when bit 0 of the request's
            // flags is set on an enabled one.
            const bool grey = !FrIsEnabled(msg->frameId) ||
                              (reinterpret_cast<const CtlDrawTextMsg*>(w)->flags & 1);
            pCaption(msg->frameId, w, grey ? kGrey : kWhite);
            return 0;
        }
        case CTLBTN_GETCHECKMETRICS:
            // A box of 18 by 18 with a gap of 4 before the caption.
            pMetrics(l, 18, 18, 4);
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Sits on UiCtlBtn rather than on the engine button, so the caption colours and minimum widths
// above apply here too. It replaces the part paints, margins and check metrics.
uint32_t UiCtlBtnSmall(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = UiCtlBtn;
            return 0;
        case FR_MSG_PAINT_RECT: {
            const auto* r = reinterpret_cast<const FramePaintRectMsg*>(w);
            // There is no background at rest. Pressed is tested before hover, so a pressed button
            // under the mouse shows the pressed picture alone.
            if (r->partCode == 0) {
                if (CtlQuery67(frame))
                    pNinePart(frame, r->rect, UI_FILE_BTNSMALL_PRESSED, 32, 32,
                              UI_SKIN_BLEND_DEFAULT, 0, r->layer);
                else if (FrIsMouseOver(frame))
                    pNinePart(frame, r->rect, UI_FILE_BTNSMALL_HOVER, 32, 32, UI_SKIN_BLEND_DEFAULT,
                              0, r->layer);
            } else if (r->partCode == 1 && CtlQuery66(frame)) {
                char16_t name[4];
                FileMakeName(UI_FILE_BTNSMALL_CHECK, name);
                // The mark is a 32 by 32 corner at the origin of a 64 by 64 texture, the same size
                // as the check box reported below.
                const uint32_t size[2] = {64, 64}, origin[2] = {0, 0}, texels[2] = {32, 32};
                FrContentAddTexture(frame, r->rect, name, size, origin, texels,
                                    UI_SKIN_BLEND_DEFAULT, 0, 4, nullptr);
            }
            return 0;
        }
        case FR_MSG_GET_MARGINS:
            // Pressing moves the content two units right and two down. Opposite margins add up to
            // 20 in both states, so the content area does not change size.
            if (CtlQuery67(frame))
                pSetMargins(l, 12, 8, 8, 12);
            else
                pSetMargins(l, 10, 10, 10, 10);
            return 0;
        case CTLBTN_GETCHECKMETRICS:
            pMetrics(l, 32, 32, 8);
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Keeps its tint in the frame's instance word. The closable flag affects three answers that must
// agree: the top margin, the hit test and the box that pTipPaint draws.
uint32_t UiCtlTip(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    const bool closable = (pFlags(msg) & UI_TIP_CLOSABLE) != 0;
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pState().tipCloseBox.Take(kTipCloseBoxFiles, "UiCtlTip: close box loaded twice");
            return 0;
        case FR_MSG_CLASS_STOP:
            pState().tipCloseBox.Release();
            return 0;
        // Instance 0 has alpha 0, so a tip has no fill until UI_MSG_SET_TINT arrives.
        case FR_MSG_CREATE:
            *msg->instance = 0;
            break;
        case FR_MSG_PAINT:
            pTipPaint(msg, reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case FR_MSG_GET_MARGINS:
            // A closable tip needs 20 units at the top, the 16 of the close box plus its distance
            // of 4 from the edge, so that the content stays below it.
            pSetMargins(l, 7, 9, 7, closable ? 20 : 9);
            return 0;
        case FR_MSG_HIT_TEST: {
            if (!closable) break;
            const auto* h = reinterpret_cast<const FrameHitTestMsg*>(w);
            // The lower bounds belong to the box and the upper ones do not: in a frame 200 wide, x
            // = 180 hits and x = 196 misses. Outside the box the result is left as it was.
            if (h->x >= h->width - 20 && h->x < h->width - 4 && h->y >= h->height - 20 &&
                h->y < h->height - 4)
                *h->result = FR_HIT_CLOSE;
            return 0;
        }
        case FR_MSG_NONCLIENT_CHANGED:
            // Hovering or pressing the box changes just its picture, so layer 2 is redrawn while
            // the fill and the border stay.
            if (reinterpret_cast<const FrameNcStateMsg*>(w)->changed & (1u << FR_HIT_CLOSE))
                FrInvalidateLayers(frame, 1u << 2);
            break;
        case UI_MSG_SET_TINT: {
            // w is the address of the colour, not the colour itself. An equal tint causes no
            // repaint.
            const uint32_t tint = *reinterpret_cast<const uint32_t*>(w);
            if (tint != static_cast<uint32_t>(*msg->instance)) {
                *msg->instance = tint;
                FrInvalidate(frame);
            }
            break;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlTextPanelSkin(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlTextProc;
            return 0;
        case FR_MSG_CREATE: {
            // This message carries the address of the colour, which is why a constant with static
            // storage is passed.
            FrSendMsg(frame, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kWhite), 0);
            FrSendMsg(frame, CTLTEXT_SETSTYLE, 16, 0);
            FrSetFont(frame, 8);
            break;
        }
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            // Bit 2 stands for layer 2, the layer the panel is drawn in. The message then goes on,
            // so the text control below still paints.
            if (info->layerMask & 4)
                pNinePart(frame, info->frameRect, UI_FILE_TEXT_PANEL, 512, 32,
                          UI_SKIN_BLEND_DEFAULT, 0, 2);
            break;
        }
        case FR_MSG_GET_MARGINS:
            pSetMargins(l, 12, 8, 12, 8);
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Draws a single border chosen by the creation flags and names no control below it. Painting and
// margins test the flags in the same order, so the two stay in step when several are set.
uint32_t UiCtlFrameSkin(FrameMsg* msg, FrWord w, FrWord l) {
    const uint32_t flags = pFlags(msg);
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            const FrameLook look = pFrameLook(flags);
            if (!(info->layerMask & (1u << look.layer))) break;
            // White at about half alpha keeps the picture's own colours and makes it translucent.
            if (flags & UI_FRAME_FADED)
                pNinePartTinted(msg->frameId, info->frameRect, look.file, look.stageOp, look.layer,
                                0x80FFFFFF);
            else
                pNinePart(msg->frameId, info->frameRect, look.file, 32, 32, look.stageOp, 0,
                          look.layer);
            break;
        }
        case FR_MSG_GET_MARGINS:
            // The outer frame sets no margins of its own and leaves the answer to FrDefProc.
            if (flags & UI_FRAME_OUTER) break;
            if (flags & UI_FRAME_INSET)
                pSetMargins(l, 4, 9, 4, 10);
            else
                pSetMargins(l, 6, 4, 6, 4);
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlPageSkin(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlPageProc;
            return 0;
        case FR_MSG_GET_MARGINS:
            pSetMargins(l, 0, 0, 0, 0);
            return 0;
        // w selects what is asked for. For 0 the answer names the body and tab skins, which is how
        // those two procedures come into use; any other value gets null procedures and zero sizes.
        case CTLPAGE_GETMETRICS: {
            auto* m = reinterpret_cast<CtlPageMetrics*>(l);
            if (w == 0)
                *m = CtlPageMetrics{
                    UiCtlPageBodySkin, UiCtlPageTabSkin, 8.0f, 0.0f, -2.0f, 26.0f, 0.0f};
            else
                *m = CtlPageMetrics{nullptr, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Paints the area behind the page content. The top margin of 12 is larger than the 8 on the other
// sides.
uint32_t UiCtlPageBodySkin(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            if (info->layerMask & 1)
                pNinePart(msg->frameId, info->frameRect, UI_FILE_PAGE_BODY, 32, 32,
                          UI_SKIN_BLEND_DEFAULT, 0, 0);
            break;
        }
        case FR_MSG_GET_MARGINS:
            pSetMargins(l, 8, 8, 8, 12);
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlPageTabSkin(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        // Swallows the part paints, so the usual button background does not appear; the tab is
        // drawn whole in FR_MSG_PAINT instead.
        case FR_MSG_PAINT_RECT:
            return 0;
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            // CtlQuery66 picks the selected picture here and also switches the margins below, so
            // picture and caption position change together.
            if (info->layerMask & 1)
                pNinePart(frame, info->frameRect,
                          CtlQuery66(frame) ? UI_FILE_PAGE_TAB_SELECTED : UI_FILE_PAGE_TAB, 32, 32,
                          UI_SKIN_BLEND_DEFAULT, 0, 0);
            break;
        }
        case FR_MSG_GET_MARGINS:
            // The selected tab's caption sits two units higher. Bottom and top add up to 16 in
            // both cases, so the height available to it is the same.
            if (CtlQuery66(frame))
                pSetMargins(l, 16, 4, 16, 12);
            else
                pSetMargins(l, 16, 2, 16, 14);
            return 0;
        case CTLBTN_DRAWTEXT:
            pCaption(frame, w, FrIsEnabled(frame) ? kWhite : kGrey);
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlMsgDlgSkin(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = DlgMsgProc;
            return 0;
        case DLGMSG_GETSKINS: {
            auto* skins = reinterpret_cast<DlgMsgSkins*>(l);
            // Buttons of the dialog get the look of UiCtlBtn, and its text area becomes a view
            // whose scroll bar is skinned through UiCtlViewSkin. After this the request still goes
            // on to FrDefProc.
            skins->button = UiCtlBtn;
            skins->text = UiCtlViewSkin;
            break;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Adds nothing but the scroll bar's procedure to CtlViewProc; painting, margins and scrolling stay
// with the control.
uint32_t UiCtlViewSkin(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlViewProc;
            return 0;
        // l points at a procedure slot, which is filled before the request continues to FrDefProc.
        case CTLVIEW_GETBARPROC:
            *reinterpret_cast<FrameProc*>(l) = UiCtlScrollSkin;
            break;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
