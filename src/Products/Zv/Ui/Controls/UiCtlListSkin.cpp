// The game's look for drop-down lists and their pop-up, list boxes, scroll
// bars and selectable text rows: each skin names its standard control as the
// base, draws the parts the control asks for and answers its look queries.

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

enum : uint32_t {
    kFileDropOpen = 134715,
    kFileDropEnabled = 134713,
    kFileDropDisabled = 300838,
    kFileDropHover = 134700,
    kFilePopup = 134714,
    kFileArrowsVert = 134723,
    kFileArrowsHorz = 134724,
    kFileThumbVert = 134725,
    kFileThumbHorz = 134726,
    kFileTrackVert = 134727,
    kFileTrackHorz = 134728,
};

// Text colours (ARGB) shared by the skins of this family.
constexpr uint32_t kTextNormal = 0xFFF0F0F0u;
constexpr uint32_t kTextDisabled = 0xFFA0A0A0u;
constexpr uint32_t kTextHighlight = 0xFFB8EAFFu;
constexpr uint32_t kTextLayer = 6;
// Text (run) flags the skins add to a record's: texts, and the numbers of rows.
constexpr uint32_t kRunText = 16;
// The text flag 16 with bit 0 added; UiCtlTextRowSkin uses it for CTLTEXTSEL_DRAWNUMBER.
constexpr uint32_t kRunNumber = 17;

// The scroll bars' arrow image lists: [0] vertical, [1] horizontal.
constexpr UiArtListFile kArrowFiles[2] = {{17, 7, 18, {16, 16}, {64, 16}, kFileArrowsVert, 4},
                                          {17, 7, 18, {16, 16}, {64, 16}, kFileArrowsHorz, 4}};
// One pair of arrow lists for all scroll bars, loaded at class start of UiCtlScrollSkin and
// released at class stop.
struct ListSkinState {
    UiArtListSet<2> arrows;
};

ListSkinState& pState() {
    static ListSkinState s;
    return s;
}

// Draws a border texture of the given size over the rectangle. out may be null when the caller
// needs no handle, as for the hover border of the drop-down list.
void pBorder(FrameId frame, const float rect[4], uint32_t fileId, uint32_t texW, uint32_t texH,
             uint32_t optionA, uint32_t optionB, uint32_t layer, HFrModel* out) {
    const uint32_t tex[2] = {texW, texH};
    FrContentAddBorderThirds(frame, rect, UiArtFileName(fileId).text, tex, optionA, optionB, layer,
                             out);
}

// The order is left, lower, right, upper, as in FrameRect. Callers pass word 2 of the margins
// message, which must hold the address of the record to fill.
void pSetMargins(FrWord l, float left, float lower, float right, float upper) {
    ASSERTMSG(l != 0, "UiCtlSkin: null margins");
    *reinterpret_cast<FrameRect*>(l) = FrameRect{left, lower, right, upper};
}

// A text request of a standard control drawn in the skin's colour on the text
// layer, with layout flags and text (run) flags added to the record's.
void pDrawText(FrameId frame, FrWord w, uint32_t addLayout, uint32_t addRun, uint32_t colour) {
    const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
    ASSERTMSG(d != nullptr, "UiCtlSkin: null text record");
    // The flags are merged with OR, so whatever the control asked for stays in force, while colour
    // and layer are the skin's own choice. The record and items pointers go through unchanged.
    FrContentAddText(frame, d->text, static_cast<uint32_t>(d->length), d->rect,
                     d->layoutOptions | addLayout, FR_TEXT_FRAME_STYLE, d->styleFlags | addRun,
                     colour, d->record, d->items, kTextLayer);
}

}  // namespace

// Skin of the closed drop-down list. It paints part 0 and the text itself and names the pop-up's
// class; unhandled messages go on to CtlDropListProc through FrDefProc.
uint32_t UiCtlDropListSkin(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDropListProc;
            break;
        case FR_MSG_PAINT_RECT: {
            const auto* m = reinterpret_cast<const FramePaintRectMsg*>(w);
            if (m->partCode != 0) break;
            // Open is tested first: a list that is both open and disabled shows the open picture.
            const uint32_t file = CtlDropListIsOpen(frame) ? kFileDropOpen
                                  : FrIsEnabled(frame)     ? kFileDropEnabled
                                                           : kFileDropDisabled;
            pBorder(frame, m->rect, file, 128, 32, 7, 0, 0, m->outItem);
            if (FrIsMouseOver(frame)) {
                const float r[4] = {m->rect[0] + 3, m->rect[1] + 3, m->rect[2] - 3, m->rect[3] - 3};
                // The background goes to layer 0 and is handed back through outItem. This hover
                // border, inset by 3 on each side, goes to the requested layer and its handle is
                // not returned.
                pBorder(frame, r, kFileDropHover, 32, 32, 14, 0x100000, m->layer, nullptr);
            }
            return 0;
        }
        case FR_MSG_ENABLE_CHANGED:
        case FR_MSG_MOUSE_OVER:
            // Both states choose the picture drawn, so a change needs a redraw; the message then
            // still reaches the base control.
            FrInvalidate(frame);
            break;
        case FR_MSG_GET_MARGINS:
            pSetMargins(l, 14, 9, 36, 11);
            return 0;
        // This reply is what ties the pop-up to UiCtlDropListPopupSkin.
        case CTLDROPLIST_GETPOPUPINFO: {
            auto* info = reinterpret_cast<CtlDropListPopupInfo*>(l);
            ASSERTMSG(info != nullptr, "UiCtlDropListSkin: null pop-up record");
            *info = CtlDropListPopupInfo{UiCtlDropListPopupSkin, 4.0f, -4.0f, 5.0f, -5.0f};
            return 0;
        }
        case CTLDROPLIST_DRAWTEXT:
            pDrawText(frame, w, FR_TEXT_VCENTER, kRunText,
                      FrIsEnabled(frame) ? kTextNormal : kTextDisabled);
            return 0;
    }
    return FrDefProc(msg, w, l);
}

// Stacked on UiCtlListSkin, which itself sits on CtlListProc. It changes the background and the
// margins; row highlight, metrics and text colours come from the list skin when messages fall
// through.
uint32_t UiCtlDropListPopupSkin(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = UiCtlListSkin;
            break;
        case FR_MSG_PAINT_RECT: {
            const auto* m = reinterpret_cast<const FramePaintRectMsg*>(w);
            if (m->partCode != 0) break;
            pBorder(msg->frameId, m->rect, kFilePopup, 32, 32, 7, 0, m->layer, m->outItem);
            return 0;
        }
        case FR_MSG_GET_MARGINS:
            pSetMargins(l, 4, 4, 4, 2);
            return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlListSkin(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlListProc;
            break;
        case FR_MSG_PAINT_RECT: {
            const auto* m = reinterpret_cast<const FramePaintRectMsg*>(w);
            // Part 1 is the row highlight; the background, part 0, is left to the base control.
            if (m->partCode != 1) break;
            // The highlight reaches past the row: {10, 20, 110, 36} becomes {7, 19, 115, 37}.
            const float r[4] = {m->rect[0] - 3, m->rect[1] - 1, m->rect[2] + 5, m->rect[3] + 1};
            UiArtDrawHighlight(frame, r, 4, 1, 0, m->outItem);
            return 0;
        }
        // Names UiCtlScrollSkin as the list's scroll bar class, so lists with this skin get
        // matching bars.
        case CTLLIST_GETMETRICS: {
            auto* m = reinterpret_cast<CtlListMetrics*>(l);
            ASSERTMSG(m != nullptr, "UiCtlListSkin: null metrics record");
            *m = CtlListMetrics{UiCtlScrollSkin, 4.0f, 2.0f, 4.0f, 2.0f, 2.0f, 2.0f};
            return 0;
        }
        case CTLLIST_DRAWTEXT:
            pDrawText(frame, w, 0, kRunText, kTextNormal);
            return 0;
        case CTLLIST_DRAWTEXTDISABLED:
            pDrawText(frame, w, 0, kRunText, kTextDisabled);
            return 0;
        case CTLLIST_DRAWTEXTSELECTED:
            pDrawText(frame, w, 0, kRunText, kTextHighlight);
            return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlListFramedSkin(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlListProc;
            break;
        case FR_MSG_CREATE: {
            // The base finishes its creation work before the frame skin is pushed on top, and its
            // result is what the caller gets.
            const uint32_t r = FrDefProc(msg, w, l);
            FrPushHandler(msg->frameId, UiCtlFrameSkin, 0x04);
            return r;
        }
        case FR_MSG_PAINT_RECT:
            // No background of its own: the pushed frame skin draws it.
            if (reinterpret_cast<const FramePaintRectMsg*>(w)->partCode == 0) return 0;
            break;
    }
    return FrDefProc(msg, w, l);
}

// Draws the scroll bar from four numbered parts: 1 and 2 are the arrow buttons, 3 the thumb, 4 the
// track. Any other part falls out of the inner switch to the base control.
uint32_t UiCtlScrollSkin(FrameMsg* msg, FrWord w, FrWord l) {
    ListSkinState& s = pState();
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlScrollProc;
            break;
        case FR_MSG_CLASS_START:
            s.arrows.Take(kArrowFiles, "UiCtlScrollSkin: image lists loaded twice");
            break;
        case FR_MSG_CLASS_STOP:
            s.arrows.Release();
            break;
        case FR_MSG_PAINT_RECT: {
            const auto* m = reinterpret_cast<const FramePaintRectMsg*>(w);
            // 0 for vertical and 1 for horizontal, which is also the order of kArrowFiles.
            const uint32_t horz = FrTestStyle(frame, CTLSCROLL_STYLE_HORZ) ? 1 : 0;
            switch (m->partCode) {
                case 1:
                case 2: {
                    // Starts as no part, so if the query leaves it untouched neither arrow is
                    // drawn as pressed.
                    uint32_t pressed = CTLSCROLL_PART_NONE;
                    FrSendMsg(frame, CTLSCROLL_GETPRESSEDPART, 0,
                              reinterpret_cast<FrWord>(&pressed));
                    const bool down = pressed == m->partCode;
                    // Part 1 uses cell 1, or 3 when pressed; part 2 uses cell 0, or 2 when
                    // pressed.
                    const uint32_t cell = m->partCode == 1 ? (down ? 3 : 1) : (down ? 2 : 0);
                    if (s.arrows[horz])
                        FrContentAddImage(frame, m->rect, s.arrows[horz], cell, m->layer,
                                          m->outItem);
                    return 0;
                }
                case 3: {
                    const uint32_t tex[2] = {16, 16}, origin[2] = {0, 0};
                    // The thumb is one texture laid over its rectangle, whereas the track below is
                    // built as a border.
                    FrContentAddTexture(frame, m->rect,
                                        UiArtFileName(horz ? kFileThumbHorz : kFileThumbVert).text,
                                        tex, origin, tex, 7, 0, m->layer, m->outItem);
                    return 0;
                }
                case 4:
                    pBorder(frame, m->rect, horz ? kFileTrackHorz : kFileTrackVert, 16, 16, 7, 0,
                            m->layer, m->outItem);
                    return 0;
            }
            break;
        }
        case CTLSCROLL_GETMETRICS: {
            // This record comes in word 1, while the list's metrics record comes in word 2.
            auto* m = reinterpret_cast<CtlScrollMetrics*>(w);
            ASSERTMSG(m != nullptr, "UiCtlScrollSkin: null metrics record");
            *m = CtlScrollMetrics{16.0f, 16.0f};
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlTextRowSkin(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlTextSelectableProc;
            break;
        case FR_MSG_GET_MARGINS:
            pSetMargins(l, 1, 0, 1, 2);
            return 0;
        case CTLTEXTSEL_DRAWTEXT:
        case CTLTEXTSEL_DRAWNUMBER: {
            // Disabled wins over selected, so a selected row that is disabled is drawn grey.
            const uint32_t colour = !FrIsEnabled(frame)                  ? kTextDisabled
                                    : CtlTextSelectableIsSelected(frame) ? kTextHighlight
                                                                         : kTextNormal;
            const uint32_t run = msg->msgId == CTLTEXTSEL_DRAWTEXT ? kRunText : kRunNumber;
            pDrawText(frame, w, FR_TEXT_VCENTER, run, colour);
            return 0;
        }
        case CTLTEXTSEL_DRAWHIGHLIGHT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            ASSERTMSG(p != nullptr, "UiCtlTextRowSkin: null paint record");
            // 0x20 is bit 5, the layer the highlight is drawn on below. When that layer is not
            // being repainted there is nothing to add.
            if (!(p->layerMask & 0x20u)) return 0;
            const uint32_t selected = CtlTextSelectableIsSelected(frame) ? 1 : 0;
            // The hot look needs a row that can be selected; other rows stay unchanged under the
            // mouse. A selected row may be hot as well, so the two flags are passed separately.
            const uint32_t hot =
                CtlTextSelectableIsSelectable(frame) && FrIsMouseOver(frame) ? 1 : 0;
            UiArtDrawHighlight(frame, p->clientRect, 5, selected, hot, nullptr);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}
