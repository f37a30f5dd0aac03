#include "Engine/Controls/CtlMsgDlg.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/DlgMsg.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"

namespace {

// No box, minimum width 4.5 line heights, layout propagation bits.
constexpr uint32_t kButtonStyle = CTLBTN_STYLE_NOBOX | 0x80000 | 0x300;
constexpr uint32_t kCheckStyle = CTLBTN_STYLE_TOGGLE | 0x300;

struct Button {
    uint32_t childId;
    uint32_t style;
};

// The buttons of the dialog's style, in creation order.
uint32_t pButtonSet(uint32_t s, Button out[3]) {
    const uint32_t d = CTLBTN_STYLE_DEFAULT, c = CTLBTN_STYLE_CANCEL;
    const bool two = (s & DLGMSG_STYLE_BTN2) != 0;
    const bool sixFour = (s & DLGMSG_STYLE_BTN6) && (s & DLGMSG_STYLE_BTN4);
    if ((s & DLGMSG_STYLE_BTN5) && two) {
        out[0] = {5, d};
        out[1] = {2, c};
        return 2;
    }
    if (sixFour && two) {
        out[0] = {6, d};
        out[1] = {4, 0};
        out[2] = {2, c};
        return 3;
    }
    if (sixFour) {
        out[0] = {6, d};
        out[1] = {4, c};
        return 2;
    }
    if (s & DLGMSG_STYLE_BTN5) {
        out[0] = {5, d | c};
        return 1;
    }
    out[0] = {2, d | c};
    return 1;
}

bool pHasIcon(uint32_t style) {
    return (style & (DLGMSG_STYLE_ICON0 | DLGMSG_STYLE_ICON1 | DLGMSG_STYLE_ICON2)) != 0;
}

void pSetLabel(FrameId dialog, uint32_t childId, FrWord text) {
    const FrameId b = FrGetChild(dialog, childId);
    if (!b) return;
    CtlBtnSetText(b, reinterpret_cast<EncodedText>(text));
    FrInvalidate(dialog);
}

void pCreate(FrameId d, FrWord text) {
    const uint32_t style = FrTestStyle(d, 0xFFFFFFFFu);
    FrameId icon = 0;
    if (pHasIcon(style)) icon = FrCreate(d, 0, DLGMSG_CHILD_ICON, CtlImgProc, 0, nullptr);
    // The message: a rich text control inside a scrollable view with a right-hand bar;
    // the view passes the text's messages and link notifications through.
    static const CtlViewContent kText{0, CtlTextMlProc, 0};
    FrCreate(d, CTLVIEW_STYLE_VSCROLL8 | 0x300, DLGMSG_CHILD_TEXT, CtlViewProc,
             reinterpret_cast<FrWord>(&kText), nullptr);
    Button set[3];
    const uint32_t n = pButtonSet(style, set);
    for (uint32_t i = 0; i < n; ++i)
        FrCreate(d, kButtonStyle | CTL_STYLE_TABSTOP | set[i].style, set[i].childId, CtlBtnProc, 0,
                 nullptr);
    if (style & DLGMSG_STYLE_CHECK)
        FrCreate(d, kCheckStyle | CTL_STYLE_TABSTOP, DLGMSG_CHILD_CHECK, CtlBtnProc, 0, nullptr);
    if (text)
        CtlTextMlSetText(FrGetChild(d, DLGMSG_CHILD_TEXT), reinterpret_cast<EncodedText>(text));
    const HFrameImageList list = DlgMsgGetImageList();
    if (icon && list) {
        const uint32_t cell = (style & DLGMSG_STYLE_ICON2)    ? 2
                              : !(style & DLGMSG_STYLE_ICON0) ? 1
                                                              : 0;
        CtlImgImage image{};
        image.material = FrImageListGetImage(list, cell, image.texSize, image.texOrigin);
        FrImageListGetCellSize(list, image.imageSize);
        FrSendMsg(icon, CTLIMG_SETIMAGE, reinterpret_cast<FrWord>(&image), 0);
        if (image.material) HandleClose(image.material);
    }
}

void pCreated(FrameId d) {
    DlgMsgSkins skins{nullptr, nullptr};
    FrSendMsg(d, DLGMSG_GETSKINS, 0, reinterpret_cast<FrWord>(&skins));
    if (skins.button)
        for (uint32_t id = 2; id <= 6; ++id)
            if (const FrameId c = FrGetChild(d, id)) FrPushHandler(c, skins.button, 0);
    if (skins.text)
        if (const FrameId c = FrGetChild(d, DLGMSG_CHILD_TEXT)) FrPushHandler(c, skins.text, 0);
}

void pChildNotify(FrameId d, const FrameNotify* n) {
    uint32_t code = 0;
    FrWord word = 0;
    switch (n->childId) {
        case DLGMSG_CHILD_TEXT:
            if (n->code == 7) code = DLGMSG_NOTIFY_LINK, word = n->word1;
            break;
        case DLGMSG_CHILD_BTN2:
            if (n->code == 6) code = DLGMSG_NOTIFY_BTN2;
            break;
        case DLGMSG_CHILD_CHECK:
            if (n->code == 7 || n->code == 8) {
                FrNotifyParent(d, DLGMSG_NOTIFY_CHECK, n->code == 7 ? 1 : 0, 0);
                return;  // the check box never closes the dialog
            }
            break;
        case DLGMSG_CHILD_BTN4:
            if (n->code == 6) code = DLGMSG_NOTIFY_BTN4;
            break;
        case DLGMSG_CHILD_BTN5:
            if (n->code == 6) code = DLGMSG_NOTIFY_BTN5;
            break;
        case DLGMSG_CHILD_BTN6:
            if (n->code == 6) code = DLGMSG_NOTIFY_BTN6;
            break;
    }
    if (!code) return;
    FrNotifyParent(d, code, word, 0);
    if (FrIsValid(d) && !FrIsDestroying(d) && !FrTestStyle(d, DLGMSG_STYLE_KEEPOPEN)) FrDestroy(d);
}

const uint32_t kButtonOrder[4] = {2, 5, 4, 6};

void pLayout(FrameId d, float width, float height) {
    FrameRect r{0, 0, width, height};
    // The buttons share the bottom row from the right; the rest of the
    // dialog keeps its whole width above them, as it was measured.
    FrameRect row = r;
    float tallest = 0;
    for (uint32_t id : kButtonOrder) {
        const FrameId b = FrGetChild(d, id);
        if (!b) continue;
        FrameRect copy = row;
        MarginsConstraint c{MARGINS_MIN_WIDTH, 120, 0, 0, 0, 0, 0};
        MarginsPlace(b, MARGINS_BOTTOM | MARGINS_RIGHT | MARGINS_CONSUME_WIDTH, &copy, &c);
        tallest = std::max(tallest, c.outHeight);
        row.right = copy.right;
    }
    MarginsInset(MARGINS_BOTTOM, &r, tallest);
    const FrameId icon = FrGetChild(d, DLGMSG_CHILD_ICON);
    if (icon) {
        MarginsConstraint c{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, 56, 56, 0, 0, 0, 0};
        MarginsPlace(icon, MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_WIDTH, &r, &c);
        MarginsInset(MARGINS_LEFT, &r, 10);
    }
    const FrameId check = FrGetChild(d, DLGMSG_CHILD_CHECK);
    if (check) {
        MarginsInset(MARGINS_BOTTOM, &r, 10);
        MarginsPlace(check, MARGINS_BOTTOM | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT, &r, nullptr);
    }
    MarginsInset(MARGINS_BOTTOM, &r, check ? 16.f : 14.f);
    MarginsInset(MARGINS_TOP, &r, 10);
    if (icon) MarginsInset(MARGINS_RIGHT, &r, 20);
    if (const FrameId text = FrGetChild(d, DLGMSG_CHILD_TEXT))
        MarginsPlace(text, MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT, &r, nullptr);
}

void pMeasure(FrameId d, const FrameMeasureMsg* m) {
    const uint32_t style = FrTestStyle(d, 0xFFFFFFFFu);
    const FrameId icon = FrGetChild(d, DLGMSG_CHILD_ICON);
    const float base = (style & DLGMSG_STYLE_WIDE) ? 560.f : 360.f;
    const FrameRect r{0, 0, base + (icon ? 40.f : 0.f), m->maxHeight};
    // Buttons side by side: widths summed, the tallest height.
    FrSize buttons{0, 0};
    FrameRect br = r;
    for (uint32_t id : kButtonOrder) {
        const FrameId b = FrGetChild(d, id);
        if (!b) continue;
        FrameRect copy = br;
        FrSize e{0, 0};
        MarginsConstraint c{MARGINS_MIN_WIDTH, 120, 0, 0, 0, 0, 0};
        MarginsMeasure(b, MARGINS_BOTTOM | MARGINS_RIGHT | MARGINS_CONSUME_WIDTH, &copy, &e, &c);
        buttons.width += e.width;
        buttons.height = std::max(buttons.height, e.height);
        br.right = copy.right;
    }
    FrameRect rest = r;
    MarginsInset(MARGINS_BOTTOM, &rest, buttons.height);
    FrSize iconExtent{0, 0};
    if (icon) {
        MarginsConstraint c{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, 56, 56, 0, 0, 0, 0};
        MarginsMeasure(icon, MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_WIDTH, &rest, &iconExtent,
                       &c);
        MarginsInsetAccumulate(MARGINS_LEFT, &rest, 10, &iconExtent);
    }
    FrSize checkExtent{0, 0};
    const FrameId check = FrGetChild(d, DLGMSG_CHILD_CHECK);
    if (check) {
        MarginsInsetAccumulate(MARGINS_BOTTOM, &rest, 10, &checkExtent);
        MarginsMeasure(check, MARGINS_BOTTOM | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT, &rest,
                       &checkExtent, nullptr);
    }
    MarginsInsetAccumulate(MARGINS_BOTTOM, &rest, check ? 16.f : 14.f, &checkExtent);
    FrSize textExtent{0, 0};
    MarginsInsetAccumulate(MARGINS_TOP, &rest, 10, &textExtent);
    if (icon) MarginsInsetAccumulate(MARGINS_RIGHT, &rest, 20, &textExtent);
    if (const FrameId text = FrGetChild(d, DLGMSG_CHILD_TEXT))
        MarginsMeasure(text, MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT, &rest,
                       &textExtent, nullptr);
    const float w =
        std::max({buttons.width, checkExtent.width, iconExtent.width + textExtent.width});
    const float h =
        checkExtent.height + buttons.height + std::max(iconExtent.height, textExtent.height);
    m->size[0] = std::max(w, 330.f);
    m->size[1] = std::max(h, 130.f);
}

}  // namespace

uint32_t DlgMsgProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId d = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* info = reinterpret_cast<FrameClassInfo*>(w);
            *info->baseProc = CtlDefGroupProc;
            *info->style |= 0x10 | 0x20;  // modal top-level window
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_CREATE:
            pCreate(d, w ? *reinterpret_cast<const FrWord*>(w) : 0);
            break;
        case FR_MSG_CREATED:
            pCreated(d);
            break;
        case FR_MSG_CHILD_NOTIFY:
            pChildNotify(d, reinterpret_cast<const FrameNotify*>(w));
            if (!FrIsValid(d)) return 0;
            break;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            pLayout(d, m->clientWidth, m->clientHeight);
            break;
        }
        case FR_MSG_MEASURE:
            pMeasure(d, reinterpret_cast<const FrameMeasureMsg*>(w));
            return 1;
        case DLGMSG_GETCHECK: {
            ASSERTMSG(FrTestStyle(d, DLGMSG_STYLE_CHECK), "DlgMsg: no check box");
            ASSERTMSG(l != 0, "DlgMsg: null out pointer");
            *reinterpret_cast<uint32_t*>(l) = CtlQuery66(FrGetChild(d, DLGMSG_CHILD_CHECK));
            return 1;
        }
        case DLGMSG_SETCHECK:
            ASSERTMSG(FrTestStyle(d, DLGMSG_STYLE_CHECK), "DlgMsg: no check box");
            CtlSend65W(FrGetChild(d, DLGMSG_CHILD_CHECK), w);
            return 1;
        case DLGMSG_SETTEXT:
            if (w) {
                CtlTextMlSetText(FrGetChild(d, DLGMSG_CHILD_TEXT),
                                 reinterpret_cast<EncodedText>(w));
                FrInvalidate(d);
            }
            return 1;
        case DLGMSG_SETBUTTON2:
            pSetLabel(d, DLGMSG_CHILD_BTN2, w);
            return 1;
        case DLGMSG_SETCHECKTEXT:
            pSetLabel(d, DLGMSG_CHILD_CHECK, w);
            return 1;
        case DLGMSG_SETBUTTON4:
            pSetLabel(d, DLGMSG_CHILD_BTN4, w);
            return 1;
        case DLGMSG_SETBUTTON5:
            pSetLabel(d, DLGMSG_CHILD_BTN5, w);
            return 1;
        case DLGMSG_SETBUTTON6:
            pSetLabel(d, DLGMSG_CHILD_BTN6, w);
            return 1;
        case DLGMSG_SETICON:
            if (const FrameId icon = FrGetChild(d, DLGMSG_CHILD_ICON)) {
                FrSendMsg(icon, CTLIMG_SETIMAGE, w, 0);
                FrInvalidate(d);
            }
            return 1;
    }
    return FrDefProc(msg, w, l);
}
