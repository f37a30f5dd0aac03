// The scroll book and its page.
#include "Products/Zv/Bk/BkScroll.h"

#include <algorithm>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/Ctl3dModel.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlTextMl.h"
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
#include "Products/Zv/Bk/BkCollection.h"
#include "Products/Zv/Bk/BkContext.h"
#include "Products/Zv/Bk/BkPage.h"
#include "Products/Zv/Bk/BkText.h"
#include "Products/Zv/Bk/BkToc.h"
#include "Products/Zv/Bk/BkTocCipher.h"
#include "Products/Zv/Bk/BkUtil.h"
#include "client/game/ItCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Private query behind BkScrollGetState; w points to the BkScrollState to fill.
constexpr uint32_t kBkScrollGetState = 0x7FFFFF40;

// Builds on BkPageBase through ClassQuery, which supplies the paper, margins, size and the style
// message used in OnCreate.
struct CBkScrollPage {
    FrameId frame;
    static void ClassQuery(FrameClassInfo* info) { *info->baseProc = BkPageBase; }
    void OnCreate(FrWord) {
        BkViewCreate(frame, 0x8100, BK_SCROLL_PAGE_CHILD_BODY, BkTextMl);
        FrCreate(frame, 0, BK_SCROLL_PAGE_CHILD_TITLE, BkText13, 0, nullptr);
        FrCreate(frame, 0x500, BK_SCROLL_PAGE_CHILD_DIVIDER, UiCtlDivider, 0, nullptr);
        const FrameId takeOut =
            FrCreate(frame, 0x8100, BK_SCROLL_PAGE_CHILD_TAKE_OUT, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(takeOut, TextEncodeId(BK_TEXT_TAKE_OUT));
        // Without this the base would keep style none and paint no paper. For an open scroll the
        // style only has to differ from none, as the kind picks the paper.
        FrSendMsg(frame, BK_PAGE_SET_STYLE, BK_PAGE_STYLE_RIGHT, 0);
    }
    // Loads page n from the record. Title and body are hidden when they have no text, and the
    // layout then skips them.
    void Show(uint32_t n) {
        BkPageInfo info;
        BkUtilGetPageInfo(n, &info);
        const FrameId view = FrGetChild(frame, BK_SCROLL_PAGE_CHILD_BODY);
        const EncodedText body = info.record.text[BK_TEXT_BODY];
        FrShow(view, body ? 1 : 0);
        if (body) CtlTextMlSetText(BkViewContent(view), body);
        const EncodedText title = BkUtilGetPageTitle(&info);
        const FrameId t = FrGetChild(frame, BK_SCROLL_PAGE_CHILD_TITLE);
        FrShow(t, title ? 1 : 0);
        if (title) BkTextSet(t, title);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // The click leaves as code 9 without a page number. The holder passes it on, and the
            // scroll book adds the page it is showing.
            if (n->childId == BK_SCROLL_PAGE_CHILD_TAKE_OUT && n->code == 6)
                FrNotifyParent(frame, 9, 0, 0);
        } else if (msg->msgId == FR_MSG_LAYOUT) {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrameRect r{0, 0, m->clientWidth, m->clientHeight};
            auto place = [&](uint32_t id, uint32_t flags) {
                const FrameId f = FrGetChild(frame, id);
                if (f && FrIsShown(f)) MarginsPlace(f, flags, &r, nullptr);
            };
            place(BK_SCROLL_PAGE_CHILD_TITLE, 304);
            place(BK_SCROLL_PAGE_CHILD_DIVIDER, 304);
            // One line of the frame's font is taken off the top for the title and divider, even if
            // the title is hidden. The button and body are placed after that.
            MarginsInset(MARGINS_TOP, &r, FrGetFontHeight(frame));
            place(BK_SCROLL_PAGE_CHILD_TAKE_OUT, 259);
            place(BK_SCROLL_PAGE_CHILD_BODY, 48);
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == BK_SCROLL_PAGE_SHOW) Show(static_cast<uint32_t>(w));
        // Only the button is switched off; the text can still be read while the scroll waits.
        if (msg->msgId == BK_SCROLL_PAGE_ENABLE)
            FrEnable(FrGetChild(frame, BK_SCROLL_PAGE_CHILD_TAKE_OUT), w ? 1 : 0);
    }
};

// Needs an open-book record, as the pointer is not tested here. Page n is bit n - 1, and 0 means
// the scroll holds no page.
uint32_t pBkScrollMask() { return BkContextGet()->presentMask; }

// Two things meet here: page is what the player asked for, set at once, and the record's mask is
// what the book really holds. The sheet rolls up on a request, and Tick unrolls it only when both
// agree. pos runs from 0, rolled up, to 1, fully open, and drives the whole geometry.
struct CBkScrollBook {
    FrameId frame;
    uint32_t unrolled = 1;
    // The page item dropped on the scroll but not yet put in. The cipher page fetches it with
    // notification 9 and clears it with 10.
    uint32_t pending = BK_PENDING_NONE;
    uint32_t page = 0;
    float smoothTime = 1.0f, pos = 1.0f, target = 1.0f, velocity = 0;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }
    void OnCreate(FrWord) {
        BkArtCreate(BK_KIND_SCROLL);
        const FrameId roller = FrCreate(frame, FRAME_STYLE_VIEWPORT | FRAME_STYLE_RELAYOUT_PARENT,
                                        BK_SCROLL_CHILD_ROLLER, Ctl3dModelProc, 0, nullptr);
        FrSetZOrder(roller, 3);
        char16_t name[8] = {};
        FileMakeName(FileId(BK_SCROLL_MODEL), name);
        Ctl3dModelSetModel(roller, name);
        const float eye[3] = {0, 39.5f, 0}, dir[3] = {1, -1, -1};
        Ctl3dModelSetEye(roller, eye);
        const uint8_t white[3] = {255, 255, 255};
        Ctl3dModelSetLight(roller, dir, white, 0.75f, white, 0.1f);
        const FrameId end = FrCreate(frame, 0, BK_SCROLL_CHILD_END, CtlImgProc, 0, nullptr);
        FrSetZOrder(end, 1);
        if (BkArtHasMaterial(BK_ART_SCROLL_END)) {
            const HHandle m = BkArtGetMaterial(BK_ART_SCROLL_END);
            const float size[2] = {128, 512}, part[2] = {1, 450.0f / 512}, origin[2] = {0, 0};
            CtlImgSetImage(end, m, size, part, origin);
            HandleClose(m);
        }
        FrSetZOrder(FrCreate(frame, BK_CORNER_STYLE_CLOSE, BK_SCROLL_CHILD_CLOSE, BkCornerButton, 0,
                             nullptr),
                    2);
        // Both holders start hidden; class message 64 shows the one that fits the book, and later
        // Tick swaps them.
        FrShow(BkPageHolderCreate(frame, BK_SCROLL_CHILD_CIPHER, BkCipherPage), 0);
        FrShow(BkPageHolderCreate(frame, BK_SCROLL_CHILD_PAGE, BkScrollPage), 0);
        // The tick drives the roll animation, and the item event drops a pending item that has
        // left.
        FrSubscribe(frame, FR_MSG_TIME_TICK);
        FrSubscribe(frame, ITEM_EVENT_ITEM_LEFT);
        FrSetMouseFlags(frame, FR_MOUSE_DROP_TARGET, 0);
        FrFadeAlpha(frame, FR_FADE_FROM, 0, 1, 0.5f);
    }
    void Refill() {
        const BkTocRange r{1, 9, 1};
        FrSendMsg(Child(BK_SCROLL_CHILD_CIPHER), BK_CIPHER_FILL, reinterpret_cast<FrWord>(&r), 0);
    }
    // While a request is open the mask and page disagree. After page 3 is chosen with mask 0,
    // shown is 0 and the cipher is refilled; once the mask is set, message 65 calls this again and
    // page 3 is loaded. A page at or above pageCount also falls back to the cipher.
    void ShowPage() {
        const uint32_t shown = pBkScrollMask() ? page : 0;
        if (shown != 0 && shown < BkContextGet()->pageCount)
            FrSendMsg(Child(BK_SCROLL_CHILD_PAGE), BK_SCROLL_PAGE_SHOW, shown, 0);
        else
            Refill();
    }
    // Starts the closing move and disables both pages, so the player cannot send a second request
    // before the first is settled. Tick enables them again when it unrolls.
    void RollUp() {
        Ctl3dModelSetSequence(Child(BK_SCROLL_CHILD_ROLLER), BK_SCROLL_ROLL_ANIMATION, 4);
        target = 0;
        unrolled = 0;
        FrSendMsg(Child(BK_SCROLL_CHILD_PAGE), BK_SCROLL_PAGE_ENABLE, 0, 0);
        FrEnable(Child(BK_SCROLL_CHILD_CIPHER), 0);
    }
    uint32_t DroppedPage(const FrameDragMsg* d) const {
        // The kind is tested before the data is read, because only an item drag carries an item id
        // there. The item already pending is turned down, so dropping it twice changes nothing.
        if (d->kind != BK_DRAG_ITEM || !d->data) return BK_PAGE_NONE;
        const uint32_t item = *static_cast<const uint32_t*>(d->data);
        if (item == pending) return BK_PAGE_NONE;
        return BkUtilGetItemPage(item);
    }
    void Tick(float dt) {
        if (!BkContextExists() || BkContextGet()->book >= BK_BOOK_NONE) return;
        // The paged book's critically damped step, without snapping.
        if (pos != target && dt > 0) {
            // e approximates exp(-x). With smoothTime 1 and dt 0.1, omega is 2, x is 0.2 and e is
            // about 0.819. Rolling up from rest at pos 1 towards 0, temp is 0.2, so pos becomes
            // 1.2 * 0.819 = 0.983 and velocity -0.4 * 0.819 = -0.328.
            const float omega = 2 / smoothTime, x = omega * dt;
            const float e = 1 / (1 + x + x * x / 2 + x * x * x / 6);
            const float change = pos - target;
            const float temp = (velocity + omega * change) * dt;
            velocity = (velocity - omega * temp) * e;
            pos = target + (change + temp) * e;
        }
        const uint32_t mask = pBkScrollMask();
        // True when page and book agree on whether there is a page. After putting page 3 in, page
        // is 3 and the mask still 0, so the sheet stays rolled up until the mask changes; after
        // taking it out, the reverse holds.
        const bool ready = (page != 0) == (mask != 0);
        // The holders are swapped only while the sheet is nearly closed, so the change is hardly
        // seen. The limit is 0.1 because the spring approaches 0 slowly, and setting unrolled
        // makes this run once per roll-up.
        if (!unrolled && pos < 0.1f && ready) {
            target = 1.0f;
            pos = 0.1f;
            unrolled = 1;
            FrShow(Child(BK_SCROLL_CHILD_CIPHER), mask == 0 ? 1 : 0);
            FrShow(Child(BK_SCROLL_CHILD_PAGE), mask != 0 ? 1 : 0);
            FrSendMsg(Child(BK_SCROLL_CHILD_PAGE), BK_SCROLL_PAGE_ENABLE, 1, 0);
            FrEnable(Child(BK_SCROLL_CHILD_CIPHER), 1);
        }
        const FrSize size = FrMeasure(frame, FrSize{1e6f, 1e6f});
        const float w = size.width, h = size.height;
        // f covers the last quarter of the way: 0 up to pos 0.75, 0.6 at 0.9 and 1 at 1. The end
        // piece grows with it and is hidden below f 0.1, which is pos 0.775.
        const float f = std::max(0.0f, (pos - 0.75f) * 4);
        const FrameId end = Child(BK_SCROLL_CHILD_END);
        FrShow(end, f < 0.1f ? 0 : 1);
        if (f >= 0.1f) {
            FrSetSize(end, FrSize{f * w / 4, h - 40});
            FrSetScrollOffset(end, FrPoint{-(1 - pos) * w / 4, 0});
        }
        // g covers the first three quarters. At pos 0.375 and width 512, g is 0.5: the holder is
        // 0.5 * 384 = 192 wide, its content is shifted by -192, and it starts at 128 - 0.5 =
        // 127.5.
        const float g = pos <= 0.75f ? pos * 4 / 3 : 1;
        const FrameId cipher = Child(BK_SCROLL_CHILD_CIPHER);
        // This comes after the swap above, so a holder that has just been shown is placed in the
        // same tick. The hidden one keeps its old position.
        const FrameId holder = FrIsShown(cipher) ? cipher : Child(BK_SCROLL_CHILD_PAGE);
        const FrPoint at{w / 4 + f * w / 4 - 0.5f, 20};
        const FrSize pageSize{g * 0.75f * w, h - 40};
        FrSetPosition(holder, at, pageSize);
        FrSetScrollOffset(holder, FrPoint{-(1 - g) * 0.75f * w, 0});
        // The close button travels with the sheet, 139 left of the holder's right edge.
        FrMoveTo(Child(BK_SCROLL_CHILD_CLOSE), FrPoint{at.x + pageSize.width - 139, 400});
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                FrameRect r{0, 0, m->clientWidth, m->clientHeight};
                MarginsConstraint c{MARGINS_FIXED_WIDTH, m->clientWidth / 2, 0, 0, 0, 0, 0};
                // Layout sets only the roller, at half the width, and the start of the end piece.
                // Holders and close button get their places from Tick.
                MarginsPlace(Child(BK_SCROLL_CHILD_ROLLER), 196, &r, &c);
                FrMoveTo(Child(BK_SCROLL_CHILD_END), FrPoint{m->clientWidth / 4, 20});
                break;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                m->size[0] = 512;
                // 490 is the 450 page height plus 20 above and 20 below, which is why Tick uses h
                // - 40 and a top of 20.
                m->size[1] = 490;
                break;
            }
            case FR_MSG_TIME_TICK:
                // A tick without data counts as 0 seconds: the spring stands still, but the
                // geometry is still updated.
                Tick(w ? reinterpret_cast<const float*>(w)[0] : 0);
                break;
            case FR_MSG_DRAG_QUERY: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                const uint32_t p = DroppedPage(d);
                // A drop is offered only while the scroll is empty, and only for an item that
                // gives a page the book does not have yet.
                const bool accept =
                    pBkScrollMask() == 0 && p != BK_PAGE_NONE && !BkUtilIsPagePresent(p);
                if (d->result) *reinterpret_cast<uint32_t*>(d->result) = accept ? 3 : 0;
                break;
            }
            case FR_MSG_DROP: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                if (DroppedPage(d) == BK_PAGE_NONE) break;
                // The drop only remembers the item and refills the cipher. The request goes out
                // later, when the cipher page reports code 6 or 7.
                pending = *static_cast<const uint32_t*>(d->data);
                Refill();
                break;
            }
            case FR_MSG_CHILD_NOTIFY:
                Notify(reinterpret_cast<const FrameNotify*>(w));
                break;
            default:
                break;
        }
    }
    void Notify(const FrameNotify* n) {
        if (n->childId == BK_SCROLL_CHILD_CLOSE && n->code == 6) {
            FrNotifyParent(frame, 6, 0, 0);
        } else if (n->childId == BK_SCROLL_CHILD_CIPHER) {
            // Codes 6 and 7 carry the chosen page in word1. With code 9, word1 is instead a
            // pointer through which the cipher page receives the pending item.
            if (n->code == 6 || n->code == 7) {
                const uint32_t p = static_cast<uint32_t>(n->word1);
                RollUp();
                FrNotifyParent(frame, 9, p, 0);
                page = p;
                ShowPage();
            } else if (n->code == 9 && n->word1) {
                *reinterpret_cast<uint32_t*>(n->word1) = pending;
            } else if (n->code == 10) {
                pending = BK_PENDING_NONE;
            }
        } else if (n->childId == BK_SCROLL_CHILD_PAGE && n->code == 9) {
            RollUp();
            // The page number must go out before page is cleared below, or the parent would be
            // asked to take out page 0.
            FrNotifyParent(frame, 8, page, 0);
            pending = BK_PENDING_NONE;
            page = 0;
            ShowPage();
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case 64: {
                const uint32_t mask = pBkScrollMask();
                // Picks the highest page present: mask 4 has 29 leading zeros, so page is 32 - 29
                // = 3. The test for 0 is needed because __builtin_clz is undefined for it.
                if (mask) page = 32 - uint32_t(__builtin_clz(mask));
                ShowPage();
                FrShow(Child(BK_SCROLL_CHILD_PAGE), mask ? 1 : 0);
                FrShow(Child(BK_SCROLL_CHILD_CIPHER), mask ? 0 : 1);
                break;
            }
            case 65:
                // Only the content is renewed. Which holder is visible is left to Tick, so the
                // swap waits for the rolled-up sheet.
                ShowPage();
                break;
            case 66:
                Refill();
                break;
            case ITEM_EVENT_ITEM_LEFT: {
                const auto* rec = reinterpret_cast<const uint32_t*>(w);
                // The second word of the event record is compared with the pending item; other
                // items leaving do not matter here.
                if (rec && rec[1] == pending) {
                    pending = BK_PENDING_NONE;
                    Refill();
                }
                break;
            }
            case kBkScrollGetState:
                *reinterpret_cast<BkScrollState*>(w) =
                    BkScrollState{unrolled, pending, page, pos, target, velocity};
                break;
            default:
                break;
        }
    }
};

}  // namespace

uint32_t BkScrollBook(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkScrollBook>::Proc(msg, w, l);
}
uint32_t BkScrollPage(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkScrollPage>::Proc(msg, w, l);
}

BkScrollState BkScrollGetState(FrameId scroll) {
    // Zeroed first, so a frame that does not answer gives an all-zero state.
    BkScrollState s{};
    FrSendMsg(scroll, kBkScrollGetState, reinterpret_cast<FrWord>(&s), 0);
    return s;
}

void BkScrollTick(FrameId scroll, float dt) {
    // The tick handler reads only the first value. Going through the message runs the same path as
    // a real tick.
    const float times[2] = {dt, dt};
    FrMsgSendTop(scroll, FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
}
