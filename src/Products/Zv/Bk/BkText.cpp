// The paged book's left and right text pages.
#include "Products/Zv/Bk/BkText.h"

#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Bk/BkArt.h"
#include "Products/Zv/Bk/BkButton.h"
#include "Products/Zv/Bk/BkContext.h"
#include "Products/Zv/Bk/BkPage.h"
#include "Products/Zv/Bk/BkUtil.h"
#include "client/game/MsCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Fills and lays out the two pages of an open book spread. Each page is a frame class that builds
// its child controls once in OnCreate and then reuses them: BK_TEXT_SHOW_PAGE brings a page number
// to Show, which looks the page up, sets texts and pictures and switches children on or off. The
// right page then sends itself BK_TEXT_SET_MISSING to choose between the page's text and the
// missing-page controls. Layout passes over hidden children, so visibility has to be settled
// before a layout runs. Button clicks go up to the parent as notification codes.
FrameRect pBkTextRect(FrWord w) {
    const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
    return FrameRect{0, 0, m->clientWidth, m->clientHeight};
}

// A child that is absent or hidden is passed over and leaves r as it was, so the children placed
// after it can use its room. One rectangle is handed by pointer through a whole layout, which
// makes the order of the calls part of the result.
void pBkTextPlace(FrameId parent, uint32_t id, uint32_t flags, FrameRect* r,
                  MarginsConstraint* c = nullptr) {
    const FrameId f = FrGetChild(parent, id);
    if (f && FrIsShown(f)) MarginsPlace(f, flags, r, c);
}

// An id without a child is ignored, so callers need not know whether the control exists.
void pBkTextShow(FrameId parent, uint32_t id, bool shown) {
    if (const FrameId f = FrGetChild(parent, id)) FrShow(f, shown ? 1 : 0);
}

// The left side of the spread. Show reads book-wide flags through BkContextGet as well as the
// page's own data, so a book context must exist before a page is shown.
struct CBkLeftPage {
    FrameId frame;
    uint32_t page = 0xFFFFFFFFu;

    // The struct sends BK_PAGE_SET_STYLE and BK_PAGE_SET_VARIANT to its own frame but has no case
    // for them in OnClassMsg; they are meant for the base class named here.
    static void ClassQuery(FrameClassInfo* info) { *info->baseProc = BkPageBase; }
    void OnCreate(FrWord) {
        const FrameId takeOut =
            FrCreate(frame, 0x8100, BK_LEFT_CHILD_TAKE_OUT, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(takeOut, TextEncodeId(BK_TEXT_TAKE_OUT));
        const FrameId action = FrCreate(frame, 0x8100, BK_LEFT_CHILD_ACTION, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(action, TextEncodeId(BK_TEXT_BOOK_ACTION));
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, BK_LEFT_CHILD_PICTURE, BkPicture, 0, nullptr);
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, BK_LEFT_CHILD_NAME, BkText13, 0, nullptr);
        FrCreate(frame, 0x500, BK_LEFT_CHILD_DIVIDER, UiCtlDivider, 0, nullptr);
        // Both buttons start hidden because no page is known yet. Show turns each one on when its
        // condition holds.
        FrShow(takeOut, 0);
        FrShow(action, 0);
        FrSendMsg(frame, BK_PAGE_SET_STYLE, BK_PAGE_STYLE_NORMAL, 0);
    }
    // Name, picture and buttons are all worked out again on every call, so showing the same n
    // again refreshes the page after the book's state has changed.
    void Show(uint32_t n) {
        page = n;
        BkPageInfo info;
        BkUtilGetPageInfo(n, &info);
        BkTextSet(FrGetChild(frame, BK_LEFT_CHILD_NAME), BkUtilGetItemName());
        const FrameId picture = FrGetChild(frame, BK_LEFT_CHILD_PICTURE);
        // The entry is tested before its picture is read, and a picture id of 0 counts as no
        // picture. Without one the page takes variant 1 and the picture frame is hidden, so the
        // image of an earlier page does not stay visible.
        if (info.present && info.entry && info.entry->picture) {
            const uint32_t f = info.entry->flags;
            // Both flags are passed inverted: a set flag gives 0. An entry with just
            // BK_ENTRY_MODEL_PICTURE passes 0 and then 1, and an entry with neither flag passes 1
            // and 1.
            BkPictureSet(picture, (f & BK_ENTRY_MODEL_PICTURE) ? 0 : 1, info.entry->picture,
                         (f & BK_ENTRY_SMALL_PICTURE) ? 0 : 1, 0);
            FrSendMsg(frame, BK_PAGE_SET_VARIANT, 0, 0);
            FrShow(picture, 1);
        } else {
            FrSendMsg(frame, BK_PAGE_SET_VARIANT, 1, 0);
            FrShow(picture, 0);
        }
        const FrameId takeOut = FrGetChild(frame, BK_LEFT_CHILD_TAKE_OUT);
        const bool removable =
            info.present && info.entry && (info.entry->flags & BK_ENTRY_REMOVABLE);
        // FrIsShown is reduced to a bool before the comparison, and the layout is invalidated only
        // when the button's visibility really changes, since it takes room in the layout only
        // while shown.
        if ((FrIsShown(takeOut) != 0) != removable) {
            FrShow(takeOut, removable ? 1 : 0);
            FrInvalidateLayout(frame);
        }
        const FrameId action = FrGetChild(frame, BK_LEFT_CHILD_ACTION);
        // Visibility and enabling are separate here: the book's flag decides whether the button
        // appears, the instance type whether it can be pressed. In any instance type other than 0
        // it is visible but disabled.
        FrShow(action, (BkContextGet()->flags & BK_FLAG_ACTION) ? 1 : 0);
        FrEnable(action, MsCliGetInstanceType() == 0 ? 1 : 0);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT: {
                const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
                if (info->layerMask & 2u) BkArtDrawCorner(frame, 1, info->frameRect);
                break;
            }
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // Code 6 is the one child notification acted on. It is translated by child id, 8
                // for take-out and 7 for the book action, and carries no page number, so the
                // parent must know which page is showing.
                if (n->code != 6) break;
                if (n->childId == BK_LEFT_CHILD_TAKE_OUT) FrNotifyParent(frame, 8, 0, 0);
                if (n->childId == BK_LEFT_CHILD_ACTION) FrNotifyParent(frame, 7, 0, 0);
                break;
            }
            case FR_MSG_LAYOUT: {
                FrameRect r = pBkTextRect(w);
                // Name and divider come first, so they get the top of the untouched rectangle; the
                // picture comes last and gets what the buttons leave.
                pBkTextPlace(frame, BK_LEFT_CHILD_NAME, 304, &r);
                pBkTextPlace(frame, BK_LEFT_CHILD_DIVIDER, 304, &r);
                // The first value after the flag is the width, so each button is at least 100 wide
                // even when its text is short.
                MarginsConstraint c{MARGINS_MIN_WIDTH, 100, 0, 0, 0, 0, 0};
                pBkTextPlace(frame, BK_LEFT_CHILD_ACTION, 259, &r, &c);
                MarginsConstraint c0{MARGINS_MIN_WIDTH, 100, 0, 0, 0, 0, 0};
                pBkTextPlace(frame, BK_LEFT_CHILD_TAKE_OUT, 259, &r, &c0);
                pBkTextPlace(frame, BK_LEFT_CHILD_PICTURE, 2, &r);
                break;
            }
            default:
                break;
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == BK_TEXT_SHOW_PAGE) Show(static_cast<uint32_t>(w));
    }
};

// The right side of the spread, which has two faces: the page's title and body, or the
// missing-page controls. Whether the placeholder is shown is the state that tells Layout which
// face is up.
struct CBkRightPage {
    FrameId frame;
    // No real page has this number, so the first Show counts as a change of page.
    uint32_t page = 0xFFFFFFFFu;

    static void ClassQuery(FrameClassInfo* info) { *info->baseProc = BkPageBase; }
    void OnCreate(FrWord) {
        FrSetMouseFlags(BkViewCreate(frame, 0x8100, BK_RIGHT_CHILD_BODY, BkTextMl), 0, ~0u);
        FrSetMouseFlags(FrGetChild(frame, BK_RIGHT_CHILD_BODY), 0, ~0u);
        FrCreate(frame, 0, BK_RIGHT_CHILD_TITLE, BkText13, 0, nullptr);
        FrCreate(frame, 0x500, BK_RIGHT_CHILD_DIVIDER, UiCtlDivider, 0, nullptr);
        const FrameId img = FrCreate(frame, 0, BK_RIGHT_CHILD_PLACEHOLDER, CtlImgProc, 0, nullptr);
        // The material is optional. Without it the placeholder frame still exists but has no
        // image, and Layout can still use its visibility as the sign of a missing page.
        if (BkArtHasMaterial(BK_ART_MISSING)) {
            const HHandle m = BkArtGetMaterial(BK_ART_MISSING);
            // The used part of the texture is given as a fraction of 128: 101 / 128 is about 0.789
            // across and 103 / 128 about 0.805 down.
            const float size[2] = {101, 103}, part[2] = {101.0f / 128, 103.0f / 128},
                        origin[2] = {0, 0};
            CtlImgSetImage(img, m, size, part, origin);
            // The material handle is closed here once the image has been set; without this each
            // created page would keep one open.
            HandleClose(m);
        }
        CtlTextSetText(FrCreate(frame, 0, BK_RIGHT_CHILD_MISSING, BkText13, 0, nullptr),
                       TextEncodeId(BK_TEXT_PAGE_MISSING));
        const FrameId add = FrCreate(frame, 0, BK_RIGHT_CHILD_ADD, BkSymbolButton, 0, nullptr);
        FrSendMsg(add, BK_SYMBOL_SET_ROW, BK_SYMBOL_ROW_ADD, 0);
        CtlTextSetText(FrCreate(frame, 0, BK_RIGHT_CHILD_ADD_LABEL, BkText13, 0, nullptr),
                       TextEncodeId(BK_TEXT_ADD_PAGE));
        FrCreate(frame, 0, BK_RIGHT_CHILD_NUMBER, BkText14, 0, nullptr);
        FrSendMsg(frame, BK_PAGE_SET_STYLE, BK_PAGE_STYLE_RIGHT, 0);
    }
    void Show(uint32_t n) {
        // The comparison has to come before page is overwritten. It keeps a repeated Show of the
        // same page from sending the view the message that goes with a page change.
        const bool changed = n != page;
        page = n;
        BkPageInfo info;
        BkUtilGetPageInfo(n, &info);
        const FrameId view = FrGetChild(frame, BK_RIGHT_CHILD_BODY);
        const EncodedText body = info.record.text[BK_TEXT_BODY];
        // A page without body text hides the view instead of setting an empty text, so the text of
        // the page before it cannot show through.
        FrShow(view, body ? 1 : 0);
        if (body) CtlTextMlSetText(BkViewContent(view), body);
        if (changed) CtlSend7FFFFFF4W(view, 0);
        CtlTextSetText(FrGetChild(frame, BK_RIGHT_CHILD_NUMBER),
                       TextEncodeFmt(BK_TEXT_PAGE_NUMBER, TEXT_PARAM_NUM1, n, TEXT_PARAM_END));
        const EncodedText title = BkUtilGetPageTitle(&info);
        const FrameId t = FrGetChild(frame, BK_RIGHT_CHILD_TITLE);
        if (title) CtlTextSetText(t, title);
        FrShow(t, title ? 1 : 0);
        // This has to come last. SetMissing reads page to look for a held page item, and for a
        // missing page it hides the title and body that the lines above may have shown.
        FrSendMsg(frame, BK_TEXT_SET_MISSING, info.present ? 0 : 1, 0);
    }
    void SetMissing(bool missing) {
        // Adding is offered only if the page is missing and the lookup finds a held item for it.
        // Otherwise a missing page shows its placeholder and text without the button.
        const bool canAdd = missing && BkUtilGetHeldPageItem(page) != 0;
        pBkTextShow(frame, BK_RIGHT_CHILD_ADD, canAdd);
        pBkTextShow(frame, BK_RIGHT_CHILD_ADD_LABEL, canAdd);
        pBkTextShow(frame, BK_RIGHT_CHILD_MISSING, missing);
        pBkTextShow(frame, BK_RIGHT_CHILD_PLACEHOLDER, missing);
        pBkTextShow(frame, BK_RIGHT_CHILD_DIVIDER, !missing);
        // A present page's title and body stay as their texts decided.
        if (missing) {
            pBkTextShow(frame, BK_RIGHT_CHILD_BODY, false);
            pBkTextShow(frame, BK_RIGHT_CHILD_TITLE, false);
        }
        FrInvalidateLayout(frame);
    }
    void Layout(FrWord w) {
        FrameRect r = pBkTextRect(w);
        const float font = FrGetFontHeight(frame);
        // A present page runs from the top down, with the page number placed before the body so
        // that the body gets the room that remains.
        if (!FrIsShown(FrGetChild(frame, BK_RIGHT_CHILD_PLACEHOLDER))) {
            pBkTextPlace(frame, BK_RIGHT_CHILD_TITLE, 304, &r);
            pBkTextPlace(frame, BK_RIGHT_CHILD_DIVIDER, 304, &r);
            MarginsInset(MARGINS_TOP, &r, font / 2);
            pBkTextPlace(frame, BK_RIGHT_CHILD_NUMBER, 3, &r);
            // These 32 units at the bottom are kept free of the body.
            MarginsInset(MARGINS_BOTTOM, &r, 32);
            pBkTextPlace(frame, BK_RIGHT_CHILD_BODY, 48, &r);
            return;
        }
        pBkTextPlace(frame, BK_RIGHT_CHILD_NUMBER, 3, &r);
        MarginsInset(MARGINS_TOP, &r, 100);
        pBkTextPlace(frame, BK_RIGHT_CHILD_PLACEHOLDER, 274, &r);
        MarginsInset(MARGINS_TOP, &r, 20);
        pBkTextPlace(frame, BK_RIGHT_CHILD_MISSING, 274, &r);
        MarginsInset(MARGINS_TOP, &r, 20);
        const FrameId add = FrGetChild(frame, BK_RIGHT_CHILD_ADD);
        const FrameId label = FrGetChild(frame, BK_RIGHT_CHILD_ADD_LABEL);
        // SetMissing shows and hides the button and its label together, so testing the button is
        // enough for both.
        if (!FrIsShown(add)) return;
        // The button and its label form one centred row.
        const float width = r.right - r.left;
        const FrSize b = FrMeasure(add, FrSize{1e6f, 1e6f});
        const FrSize t = FrMeasure(label, FrSize{width - b.width - 10, width - b.height - 10});
        // Half of the width left over goes to the left of the row. With a width of 300, a button
        // of 24 and a label of 96, the row is 24 + 96 + 10 = 130 wide and starts at 85.
        MarginsInset(MARGINS_LEFT, &r, (width - (t.width + b.width + 10)) / 2);
        MarginsPlace(add, 148, &r, nullptr);
        MarginsInset(MARGINS_LEFT, &r, 10);
        // Centres the label on the button's height: a button 24 high and a label 14 high move the
        // label down by 5.
        MarginsInset(MARGINS_TOP, &r, (b.height - t.height) / 2);
        MarginsPlace(label, 20, &r, nullptr);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT: {
                const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
                // Painting can happen without a book context, so its existence is checked before
                // the count is read. The last page has no corner: with 10 pages, page 9 gives 9 +
                // 1 = 10. With no context and no page yet, 0xFFFFFFFF + 1 wraps to 0 and equals
                // the count of 0.
                const uint32_t count = BkContextExists() ? BkContextGet()->pageCount : 0;
                if ((info->layerMask & 2u) && page + 1 != count)
                    BkArtDrawCorner(frame, 0, info->frameRect);
                break;
            }
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // Unlike the left page's codes, this one carries the page number, so the parent
                // learns which page to add.
                if (n->code == 6 && n->childId == BK_RIGHT_CHILD_ADD)
                    FrNotifyParent(frame, 6, page, 0);
                break;
            }
            case FR_MSG_LAYOUT:
                Layout(w);
                break;
            default:
                break;
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == BK_TEXT_SHOW_PAGE) Show(static_cast<uint32_t>(w));
        if (msg->msgId == BK_TEXT_SET_MISSING) SetMissing(w != 0);
    }
};

}  // namespace

uint32_t BkLeftPage(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkLeftPage>::Proc(msg, w, l);
}
uint32_t BkRightPage(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkRightPage>::Proc(msg, w, l);
}
