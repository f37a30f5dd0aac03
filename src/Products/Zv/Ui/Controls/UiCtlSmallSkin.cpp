// Small skins of the standard controls: the separator line, the slider, the
// bullet image, two text labels, a button in a tooltip border, a frame with
// its caption in a band, and the auto-completing edit box with the border of
// its suggestion list.

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlEditAutoComplete.h"
#include "Engine/Controls/CtlModelRows.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

// Each procedure here is a message handler that answers the few requests where the game's look
// differs and hands the others on: to FrDefProc, in the drop-list frame to UiCtlViewSkin, and in
// the separator to nobody. A skin that dresses a standard control names it when its class is
// queried, so that control supplies the behaviour while the skin answers for parts, margins or
// metrics. Textures are picked by file number at paint time, so a change of state shows only after
// a repaint. The one thing kept between messages is the bullets' image list, held from class start
// to class stop.
enum : uint32_t {
    kFileSeparatorHeader = 294789,
    kFileSeparator = 143760,
    kFileSeparatorSecond = 329728,
    kFileSliderTrack = 134729,
    kFileSliderTrackDisabled = 205451,
    kFileSliderThumb = 134730,
    kFileSliderThumbDisabled = 205452,
    kFileBullet = 108147,
    kFileCaptionBand = 134732,
    kFileDropListFrame = 142998,
};

// The bullets' shared image list: 13 x 13 cells on a 32 x 16 texture.
constexpr UiArtListFile kBulletFiles[1] = {{2, 7, 18, {13, 13}, {32, 16}, kFileBullet, 2}};

struct SmallSkinState {
    // One slot, matching the single entry of kBulletFiles; slot 0 tests false while no list is
    // held.
    UiArtListSet<1> bullets;
};

// Built on the first call and shared by every bullet frame, so no single frame owns the image
// list.
SmallSkinState& pState() {
    static SmallSkinState s;
    return s;
}

// The margin request carries the address of the sender's rectangle in word 2; writing through the
// returned reference is the answer itself.
FrameRect& pMargins(FrWord l) {
    ASSERTMSG(l != 0, "UiCtlSkin: null margins");
    return *reinterpret_cast<FrameRect*>(l);
}

// Shared by the slider track, the caption band and the drop-list frame. The new item is reported
// through out, for which the caption band passes null because it needs no handle.
void pBorderThirds(FrameId frame, const float rect[4], uint32_t fileId, uint32_t texW,
                   uint32_t texH, uint32_t layer, HFrModel* out) {
    const uint32_t tex[2] = {texW, texH};
    FrContentAddBorderThirds(frame, rect, UiArtFileName(fileId).text, tex, 7, 0, layer, out);
}

// Draws the line along x in both orientations and turns it afterwards. For a vertical separator
// the extents are exchanged first: a frame rectangle {10, 20, 13, 120} is 3 wide and 100 high, so
// d becomes {10, 20, 110, 23}, 100 long and 3 thick, ready for the swap of axes.
void pSeparatorPaint(FrameId frame, const FramePaintInfo* p) {
    const float* r = p->frameRect;
    ASSERTMSG(r[0] <= r[2] && r[1] <= r[3], "UiCtlSeparator: unordered rectangle");
    const float w = r[2] - r[0], h = r[3] - r[1];
    const bool vertical = FrTestStyle(frame, UI_SEPARATOR_VERTICAL) != 0;
    float d[4] = {r[0], r[1], r[2], r[3]};
    if (vertical) {
        d[2] = r[0] + h;
        d[3] = r[1] + w;
    }
    // Starts null so that the transform below is skipped when no item comes back.
    HFrModel item = nullptr;
    if (FrTestStyle(frame, UI_SEPARATOR_HEADER)) {
        // The header reaches 7 past the frame on the left and 8 on the right, so a 100 wide frame
        // gets a 115 wide line.
        d[0] -= 7;
        d[2] += 8;
        const float border[4] = {5, 0, 5, 0};
        const uint32_t tex[2] = {32, 16};
        FrContentAddBorder(frame, d, border, UiArtFileName(kFileSeparatorHeader).text, tex, 7, 0, 0,
                           &item);
    } else {
        const uint32_t file =
            FrTestStyle(frame, UI_SEPARATOR_SECOND) ? kFileSeparatorSecond : kFileSeparator;
        // Takes a strip one texel high from the 32 x 4 texture.
        const uint32_t tex[2] = {32, 4}, origin[2] = {0, 0}, texels[2] = {32, 1};
        FrContentAddTexture(frame, d, UiArtFileName(file).text, tex, origin, texels, 7, 0, 0,
                            &item);
    }
    if (vertical && item) {
        // Swaps x and y: the line drawn along x stands along y.
        const float rows[12] = {0, 1, 0, 0.5f, 1, 0, 0, 0.5f, 0, 0, 1, 0};
        CtlModelSetWorld(item, rows);
    }
    // The handle is needed only for the transform, and it is given up here for both kinds of line.
    HandleCloseSafe(item);
}

}  // namespace

// The header style is tested before the vertical one for margins, but measuring and painting test
// the two independently. Margins and thickness scale with the snap unit, which is read again for
// each message.
uint32_t UiCtlSeparator(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    const float u = FrGetSnapUnit();
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // Clears every mouse flag, so the line takes neither clicks nor hovering.
            FrSetMouseFlags(frame, 0, ~0u);
            break;
        case FR_MSG_GET_MARGINS: {
            FrameRect& m = pMargins(l);
            if (FrTestStyle(frame, UI_SEPARATOR_HEADER))
                m = FrameRect{0, 0, 0, 0};
            else if (FrTestStyle(frame, UI_SEPARATOR_VERTICAL))
                m = FrameRect{3 * u, 0, 3 * u, 0};
            else
                m = FrameRect{0, 3 * u, 0, 4 * u};
            break;
        }
        // Writes the thickness only: entry 0 (x) for a vertical line, entry 1 (y) otherwise. The
        // length stays as the sender had it.
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            const float cross = FrTestStyle(frame, UI_SEPARATOR_HEADER) ? 12 * u : u;
            m->size[FrTestStyle(frame, UI_SEPARATOR_VERTICAL) ? 0 : 1] = cross;
            break;
        }
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            // The line lives on layer 0, so a repaint of other layers alone adds nothing.
            if (p->layerMask & 1u) pSeparatorPaint(frame, p);
            break;
        }
    }
    // The lowest handler: nothing is passed on.
    return 0;
}

// Part 1 is the track and part 2 the thumb. Any other part falls through to CtlSliderProc's own
// handling.
uint32_t UiCtlSliderSkin(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlSliderProc;
            break;
        case FR_MSG_ENABLE_CHANGED:
            // Both textures depend on the enabled state but are chosen only when a part is
            // painted; without this the slider would keep its former look.
            FrInvalidate(frame);
            break;
        case FR_MSG_PAINT_RECT: {
            const auto* m = reinterpret_cast<const FramePaintRectMsg*>(w);
            const bool enabled = FrIsEnabled(frame) != 0;
            if (m->partCode == 1) {
                pBorderThirds(frame, m->rect, enabled ? kFileSliderTrack : kFileSliderTrackDisabled,
                              32, 16, m->layer, m->outItem);
                return 0;
            }
            if (m->partCode == 2) {
                const uint32_t tex[2] = {32, 32}, origin[2] = {0, 0};
                FrContentAddTexture(
                    frame, m->rect,
                    UiArtFileName(enabled ? kFileSliderThumb : kFileSliderThumbDisabled).text, tex,
                    origin, tex, 7, 0, m->layer, m->outItem);
                return 0;
            }
            break;
        }
        // The sender must provide room for three floats. Returning here keeps the base control
        // from answering as well.
        case CTLSLIDER_GETMETRICS: {
            auto* m = reinterpret_cast<float*>(w);
            ASSERTMSG(m != nullptr, "UiCtlSliderSkin: null metrics record");
            m[0] = 16;
            m[1] = 32;
            m[2] = 32;
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

// Class start loads the image list before frames of the class use it, and class stop releases it.
// If the art is absent the bullet still exists and measures normally, but shows no image.
uint32_t UiCtlBullet(FrameMsg* msg, FrWord w, FrWord l) {
    SmallSkinState& s = pState();
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlImageListProc;
            break;
        case FR_MSG_CLASS_START:
            s.bullets.Take(kBulletFiles, "UiCtlBullet: image list loaded twice");
            break;
        case FR_MSG_CLASS_STOP:
            s.bullets.Release();
            break;
        case FR_MSG_CREATED:
            // Hands the shared list to the new frame; the frame borrows it, since the release
            // happens at class stop.
            if (s.bullets[0]) CtlSend67Args2(frame, s.bullets[0], 0);
            break;
        case FR_MSG_GET_MARGINS:
            pMargins(l) = FrameRect{0, 0, 2, 0};
            break;
        case FR_MSG_MEASURE: {
            // A fixed size that ignores the limits in the message.
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            m->size[0] = 10;
            m->size[1] = 10;
            return 0;
        }
        case UI_BULLET_SET:
            // Without its art file the bullet has no images to choose from.
            if (!s.bullets[0]) return 0;
            return FrSendMsg(frame, CTLIMGLIST_SETINDEX, w ? 0 : 1, 0);
    }
    return FrDefProc(msg, w, l);
}

// The cases break instead of returning, so CtlTextProc still receives the create and margin
// messages after the skin has acted on them.
uint32_t UiCtlTextLabel(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlTextProc;
            break;
        case FR_MSG_CREATE:
            FrSetFont(frame, 8);
            break;
        case FR_MSG_GET_MARGINS: {
            // The font height is read at each request, so the margins follow the font set at
            // creation: a height of 18 gives 9 below and 9 above, and 0 without the style.
            const float half = FrTestStyle(frame, UI_TEXT_LABEL_HALF_LINE_MARGINS)
                                   ? FrGetFontHeight(frame) / 2
                                   : 0.0f;
            pMargins(l) = FrameRect{0, half, 0, half};
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlFont3Label(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlTextProc;
            break;
        // The font is set before the message travels on to the text control.
        case FR_MSG_CREATE:
            FrSetFont(msg->frameId, 3);
            break;
    }
    return FrDefProc(msg, w, l);
}

// Uses the same font as UiCtlTextLabel but leaves the margins to the text control.
uint32_t UiCtlTextHeading(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlTextProc;
            break;
        case FR_MSG_CREATE:
            FrSetFont(msg->frameId, 8);
            break;
    }
    return FrDefProc(msg, w, l);
}

// Wraps a UiCtlBtn, child 0, in a frame whose base is the tooltip skin. Callers talk to the outer
// frame alone: class messages, enabling and measuring are passed down to the button, and its
// notifications are passed up. Each of these paths allows for the button not existing.
uint32_t UiCtlFramedBtn(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    // Must come before the switch, since class messages belong to the button and not to the
    // tooltip base. Without a button the answer is 0.
    if (msg->msgId >= FR_MSG_CLASS_FIRST) {
        const FrameId button = FrGetChild(frame, 0);
        return button ? FrSendMsg(button, msg->msgId, w, l) : 0;
    }
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = UiCtlTip;
            return 0;
        case FR_MSG_CREATE: {
            // The own create argument points at a record whose first word is the button's.
            const FrWord own = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            // Two steps of indirection: w addresses a word, that word addresses a record, and the
            // record's first word becomes the button's parameter. A null at either step gives 0.
            const FrWord param = own ? *reinterpret_cast<const FrWord*>(own) : 0;
            // The low ten style bits are replaced by 0x280 and the higher ones are inherited:
            // 0x8300 becomes 0x8280.
            const FrameId button =
                FrCreate(frame, (msg->style & ~0x3FFu) | 0x280u, 0, UiCtlBtn, param, nullptr);
            // The value 1 is UI_BTN_SMALL, the small background set.
            if (button) FrSetHandlerFlags(button, UiCtlBtn, 1, 0);
            return 0;
        }
        case FR_MSG_ENABLE_CHANGED: {
            const FrameId button = FrGetChild(frame, 0);
            if (button) FrEnable(button, static_cast<uint32_t>(w));
            // The frame and the button change together, so the border does not go on reacting to
            // the mouse around a disabled button.
            for (FrameId f : {frame, button}) {
                if (!f) continue;
                if (w)
                    FrSetMouseFlags(f, FR_MOUSE_LEFT | FR_MOUSE_HOVER, 0);
                else
                    FrSetMouseFlags(f, 0, ~0u);
            }
            return 0;
        }
        case FR_MSG_GET_MARGINS: {
            // The tooltip skin has to fill in the margins first; they are then tightened by 2 on
            // each side, so 6 becomes 4. In the reverse order its answer would replace the
            // adjustment.
            const uint32_t r = FrDefProc(msg, w, l);
            FrameRect& m = pMargins(l);
            m.left -= 2;
            m.bottom -= 2;
            m.right -= 2;
            m.top -= 2;
            return r;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Codes below 6 stop here. Higher ones are raised again from this frame, so the parent
            // sees the wrapper as the sender.
            if (n && n->code >= 6) FrNotifyParent(frame, n->code, n->word1, n->word2);
            return 0;
        }
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            const FrameId button = FrGetChild(frame, 0);
            if (button) {
                // The button is measured within the same limits and its size becomes the wrapper's
                // content size. Without a button the sender's values stay.
                const FrSize s = FrMeasure(button, FrSize{m->maxWidth, m->maxHeight});
                m->size[0] = s.width;
                m->size[1] = s.height;
            }
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlEditAutoCompleteSkin(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlEditAutoCompleteProc;
            return 0;
        case FR_MSG_CREATE:
            // The edit box look is pushed over this frame as a second handler, while the base
            // stays the auto-completing edit.
            FrPushHandler(msg->frameId, UiCtlEditBox, 0);
            return 0;
        // The look record arrives in word 2, not word 1, and is overwritten as a whole, so the
        // sender's earlier values do not survive.
        case CTLEDITAC_GETLISTPARAMS: {
            auto* p = reinterpret_cast<CtlEditAcListParams*>(l);
            ASSERTMSG(p != nullptr, "UiCtlEditAutoCompleteSkin: null look record");
            *p = CtlEditAcListParams{
                UiCtlTextRowSkin, UiCtlDropListFrame, 1.0f, -1.0f, 0.0f, 0.0f, 100.0f};
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlCaptionBand(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            const float* c = p->clientRect;
            if (p->layerMask & 1u) {
                // With y growing upwards, the band starts 20 below the client's top edge and ends
                // 12 above it: a top of 200 gives 180 to 212, the full 32 of the texture's height.
                const float band[4] = {c[0] + 5, c[3] - 20, c[2] - 5, c[3] + 12};
                pBorderThirds(frame, band, kFileCaptionBand, 128, 32, 0, nullptr);
            }
            if (p->layerMask & (1u << 3)) {
                const char16_t* caption = FrGetCaption(frame);
                // A null caption counts as empty, and neither adds a text item.
                uint32_t n = 0;
                while (caption && caption[n]) ++n;
                if (n) {
                    // Covers only the 20 units inside the client area, with 32 kept free at each
                    // end.
                    const float box[4] = {c[0] + 32, c[3] - 20, c[2] - 32, c[3]};
                    FrContentAddText(frame, caption, n, box, 20, 1, 64, 0xFFDCDCDCu, nullptr,
                                     nullptr, 3);
                }
            }
            break;
        }
        case FR_MSG_GET_MARGINS:
            // Reserves at the top the 20 units that the band takes from the client side.
            pMargins(l) = FrameRect{0, 0, 0, 20};
            return 0;
    }
    return FrDefProc(msg, w, l);
}

// The side is worked out anew for each message from the current geometry, so border and margins
// agree and follow the list when it moves. Everything not answered here goes to UiCtlViewSkin.
uint32_t UiCtlDropListFrame(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    auto above = [frame]() {
        FrPoint pos{};
        FrSize size{}, parent{};
        FrGetGeometry(frame, &pos, &size, &parent, nullptr);
        // Compares the middles: a list at y 400 with height 100 in a parent 600 high has its
        // middle at 450, beyond 300, and counts as above.
        return pos.y + size.height / 2 > parent.height / 2;
    };
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT: {
            const auto* m = reinterpret_cast<const FramePaintRectMsg*>(w);
            if (m->partCode != 0) break;
            // A copy, because the rectangle in the message is read-only here and may have to be
            // flipped.
            float r[4] = {m->rect[0], m->rect[1], m->rect[2], m->rect[3]};
            if (above()) {
                // Mirrored in y: the thin edge of the texture faces the edit box.
                r[1] = m->rect[3];
                r[3] = m->rect[1];
            }
            pBorderThirds(frame, r, kFileDropListFrame, 32, 32, m->layer, m->outItem);
            return 0;
        }
        case FR_MSG_GET_MARGINS:
            // The margin of 2 belongs to the thin edge: the bottom when the list is above, the top
            // when it is below.
            pMargins(l) = above() ? FrameRect{4, 2, 4, 4} : FrameRect{4, 4, 4, 2};
            return 0;
    }
    return UiCtlViewSkin(msg, w, l);
}
