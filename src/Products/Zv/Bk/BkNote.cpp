// The note and its sheet.
#include "Products/Zv/Bk/BkNote.h"

#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Products/Zv/Bk/BkArt.h"
#include "Products/Zv/Bk/BkButton.h"
#include "Products/Zv/Bk/BkContext.h"
#include "Products/Zv/Bk/BkUtil.h"

namespace {

// Hosts the page text in a scrolling view, and rereads the page record whenever it is told to show
// a page, so sending the same number again picks up changed text.
struct CBkNotePage {
    FrameId frame;
    uint32_t page = 0xFFFFFFFFu;

    void OnCreate(FrWord) { BkViewCreate(frame, 0x8100, BK_NOTE_PAGE_BODY, BkTextMl); }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_PAINT) {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            if (!(info->layerMask & 1u) || !BkArtHasMaterial(BK_ART_NOTE)) return;
            const HHandle m = BkArtGetMaterial(BK_ART_NOTE);
            // The quad uses 400/512 = 0.78125 of the texture's width and 500/512 = 0.9766 of its
            // height, starting at the origin. This matches the 400 x 500 the note measures, so the
            // art is not stretched at that size.
            const float uvSize[2] = {400.0f / 512, 500.0f / 512}, uvOrigin[2] = {0, 0};
            FrContentAddQuad(frame, info->frameRect, m, uvSize, uvOrigin, 0, nullptr);
            HandleClose(m);
        } else if (msg->msgId == FR_MSG_LAYOUT) {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrameRect r{0, 0, m->clientWidth, m->clientHeight};
            // On a 400 x 500 sheet these insets leave 340 x 340 for the text: 400 - 30 - 30 and
            // 500 - 80 - 80.
            MarginsInset(MARGINS_TOP, &r, 80);
            MarginsInset(MARGINS_LEFT, &r, 30);
            MarginsInset(MARGINS_RIGHT, &r, 30);
            MarginsInset(MARGINS_BOTTOM, &r, 80);
            MarginsPlace(FrGetChild(frame, BK_NOTE_PAGE_BODY), 48, &r, nullptr);
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != BK_NOTE_SHOW_PAGE) return;
        page = static_cast<uint32_t>(w);
        BkPageRecord r;
        BkUtilGetPageRecord(page, &r);
        const FrameId view = FrGetChild(frame, BK_NOTE_PAGE_BODY);
        // A page without body text hides the view, so text from an earlier page cannot stay
        // visible.
        FrShow(view, r.text[BK_TEXT_BODY] ? 1 : 0);
        if (r.text[BK_TEXT_BODY]) CtlTextMlSetText(BkViewContent(view), r.text[BK_TEXT_BODY]);
    }
};

struct CBkNote {
    FrameId frame;

    void OnCreate(FrWord) {
        // The art is set up before the sheet exists, since the sheet's paint draws no parchment
        // while the note's material is missing.
        BkArtCreate(BK_KIND_NOTE);
        FrSetZOrder(
            FrCreate(frame, BK_CORNER_STYLE_CLOSE, BK_NOTE_CHILD_CLOSE, BkCornerButton, 0, nullptr),
            0);
        FrSetZOrder(FrCreate(frame, 0, BK_NOTE_CHILD_SHEET, BkNotePage, 0, nullptr), 1);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                // The sheet covers the whole client area; the close button has a fixed place on
                // top of that layout and does not follow the size.
                FrSetPosition(FrGetChild(frame, BK_NOTE_CHILD_SHEET), FrPoint{0, 0},
                              FrSize{m->clientWidth, m->clientHeight});
                FrSetPosition(FrGetChild(frame, BK_NOTE_CHILD_CLOSE), FrPoint{392, 450},
                              FrSize{64, 36});
                break;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                m->size[0] = 400;
                m->size[1] = 500;
                break;
            }
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // Code 6 goes up unchanged and without data. Any other notification from the
                // children ends here.
                if (n->childId == BK_NOTE_CHILD_CLOSE && n->code == 6)
                    FrNotifyParent(frame, 6, 0, 0);
                break;
            }
            default:
                break;
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        // Only page 1 is ever shown.
        if (msg->msgId == 64 || msg->msgId == 65)
            FrSendMsg(FrGetChild(frame, BK_NOTE_CHILD_SHEET), BK_NOTE_SHOW_PAGE, 1, 0);
    }
};

}  // namespace

uint32_t BkNote(FrameMsg* msg, FrWord w, FrWord l) { return CtlInstance<CBkNote>::Proc(msg, w, l); }
uint32_t BkNotePage(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkNotePage>::Proc(msg, w, l);
}
