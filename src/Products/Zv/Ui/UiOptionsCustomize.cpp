/*
 * Runs the interface customization page and its check list. On creation the page broadcasts a
 * query for the windows that take part, hands the answer to the list, saves each window's
 * placement and creates an overlay for each. After that both classes work through the window
 * preferences: a button or check box writes a preference, and PR_EVENT_WINDOW, which carries a
 * preference id, brings the buttons and ticks up to date. The list reads the page's query through
 * a pointer while it is being created, so the query has to be filled before the view is made.
 */
#include <algorithm>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiCtlPlace.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "client/core/PrApi.h"

namespace {

constexpr uint32_t kStyleButton = 0x8100;
constexpr uint32_t kStyleChild = 0x300;
constexpr uint32_t kStyleView = 0x8000;
constexpr uint32_t kStyleCheck = 0x2300;
constexpr uint32_t kStyleOverlay = 1;
constexpr uint32_t kHeaderFont = 8;
constexpr float kColumnWidth = 210;
constexpr float kButtonMinWidth = 140;

struct CustomizeWindow {
    uint32_t windowId;
    uint32_t prefId;
    PrWindow placement;  // as it was when the page opened
};

struct CCustomize {
    FrameId frame;
    uint32_t firstOverlayId;
    // Entries are in query order, and entry i belongs to overlay firstOverlayId + i. Without a
    // holder the array stays empty and the loops over it do nothing.
    Array<CustomizeWindow> saved;
    UiWindowQuery query;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void Text(uint32_t id, uint32_t text) {
        CtlTextSetText(FrCreate(frame, kStyleChild, id, CtlTextProc, 0, nullptr),
                       TextEncodeId(text));
    }

    // An empty list counts as all default, which keeps the reset button disabled when no window
    // takes part.
    bool AllDefault() const {
        for (uint32_t i = 0; i < saved.Count(); ++i)
            if (!PrIsWindowDefault(saved[i].prefId)) return false;
        return true;
    }

    // Compares current placements with the saved ones instead of noting that something moved, so
    // undo is disabled again once the windows are back where they were.
    bool AnyMoved() const {
        for (uint32_t i = 0; i < saved.Count(); ++i) {
            PrWindow now{};
            PrGetWindow(saved[i].prefId, &now);
            if (!PrWindowsEqual(&now, &saved[i].placement)) return true;
        }
        return false;
    }

    void OnCreate(FrWord) {
        firstOverlayId = ~0u;
        saved.SetStep(9);
        // The query is zeroed first so that holder stays null if nobody answers the broadcast; the
        // code below and the list both test for that.
        query = UiWindowQuery{};
        FrBroadcast(UI_CUSTOMIZE_EVENT_QUERY, reinterpret_cast<FrWord>(&query), 0);

        CtlBtnSetText(FrCreate(frame, kStyleButton, UI_CUSTOMIZE_RESET, UiCtlBtn, 0, nullptr),
                      TextEncodeId(41930));
        CtlBtnSetText(FrCreate(frame, kStyleButton, UI_CUSTOMIZE_UNDO, UiCtlBtn, 0, nullptr),
                      TextEncodeId(41982));
        FrEnable(Child(UI_CUSTOMIZE_UNDO), 0);
        Text(UI_CUSTOMIZE_TEXT_A, 758);
        Text(UI_CUSTOMIZE_TEXT_B, 760);
        Text(UI_CUSTOMIZE_HEADER, 38704);
        FrSetFont(Child(UI_CUSTOMIZE_HEADER), kHeaderFont);
        const CtlViewContent content{0, UiCustomizeList, reinterpret_cast<FrWord>(&query)};
        const FrameId view = FrCreate(frame, kStyleView, UI_CUSTOMIZE_VIEW, UiCtlViewSkin,
                                      reinterpret_cast<FrWord>(&content), nullptr);
        FrPushHandler(view, UiCtlFrameSkin, 0);

        if (query.holder) {
            // All placements are read before the first overlay is created, so undo goes back to
            // the state from before the overlays existed.
            for (uint32_t i = 0; i < query.count; ++i) {
                CustomizeWindow c{query.windowIds[i], query.prefIds[i], {}};
                PrGetWindow(c.prefId, &c.placement);
                saved.Append(c);
            }
            firstOverlayId = query.firstOverlayId;
            for (uint32_t i = 0; i < saved.Count(); ++i) {
                const UiCtlPlaceCreate c{saved[i].windowId, saved[i].prefId};
                FrCreate(query.holder, kStyleOverlay, firstOverlayId + i, UiCtlPlace,
                         reinterpret_cast<FrWord>(&c), nullptr);
            }
        }
        // AllDefault looks at saved, so this has to follow the block that fills it.
        FrEnable(Child(UI_CUSTOMIZE_RESET), AllDefault() ? 0 : 1);
        FrSubscribe(frame, PR_EVENT_WINDOW);
    }

    // The overlays are children of query.holder and not of this page, so they do not go away with
    // the page's own children; this broadcast announces the end to them.
    ~CCustomize() {
        FrBroadcast(UI_PLACE_EVENT_END, 0, 0);
        saved.Free();
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->code != FR_NOTIFY_ACTIVATED) return;
            if (n->childId == UI_CUSTOMIZE_RESET) {
                // The test i-- > 0 lets the unsigned index count down without wrapping: with 3
                // entries it visits 2, 1 and 0, and with none the body does not run.
                for (uint32_t i = saved.Count(); i-- > 0;) PrResetWindow(saved[i].prefId);
                // Only the pressed button is updated here. The other one gets its state in
                // OnClassMsg when a preference event arrives.
                FrEnable(Child(UI_CUSTOMIZE_RESET), 0);
            } else if (n->childId == UI_CUSTOMIZE_UNDO) {
                // The whole saved record is written back, so its flags return along with the
                // rectangle.
                for (uint32_t i = 0; i < saved.Count(); ++i)
                    PrSetWindow(saved[i].prefId, &saved[i].placement);
                FrEnable(Child(UI_CUSTOMIZE_UNDO), 0);
            }
        } else if (msg->msgId == FR_MSG_LAYOUT) {
            Layout(reinterpret_cast<const FrameLayoutMsg*>(w));
        }
    }

    // For PR_EVENT_WINDOW, w is the id of the changed window preference. Windows outside saved are
    // ignored, since neither button depends on them.
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != PR_EVENT_WINDOW) return;
        bool ours = false;
        for (uint32_t i = 0; i < saved.Count(); ++i)
            if (saved[i].prefId == static_cast<uint32_t>(w)) ours = true;
        if (!ours) return;
        FrEnable(Child(UI_CUSTOMIZE_RESET), AllDefault() ? 0 : 1);
        FrEnable(Child(UI_CUSTOMIZE_UNDO), AnyMoved() ? 1 : 0);
    }

    // y0 is the lower edge and y1 the upper one, because y grows upwards.
    void Put(uint32_t id, float x0, float y0, float x1, float y1) {
        FrameRect slice{x0, y0, x1, y1};
        MarginsPlace(Child(id), MARGINS_FILL_WIDTH | MARGINS_FILL_HEIGHT, &slice, nullptr);
    }

    // Puts the header across the top, the texts and buttons in a column at the right and the list
    // in the rest. With a line height of 16 and a client 600 wide, columnLeft is 390, the column
    // runs from 398 to 600 and the list from 0 to 382, a gap of one line.
    void Layout(const FrameLayoutMsg* m) {
        const float line = FrGetFontHeight(frame);
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        MarginsPlace(Child(UI_CUSTOMIZE_HEADER),
                     MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r, nullptr);
        r.top -= line / 2;
        // In a client narrower than 210 the column starts at the left edge. listRight is then held
        // at r.left, so the list gets no width instead of a negative one.
        const float columnLeft = std::max(r.left, r.right - kColumnWidth);
        const float x0 = columnLeft + line / 2, x1 = r.right;
        const float width = std::max(0.0f, x1 - x0);
        // y is the upper edge of the next item; both lambdas lower it by the height they used, so
        // the order of the calls is the order on screen.
        float y = r.top;
        auto text = [&](uint32_t id) {
            const float h = FrMeasure(Child(id), FrSize{width, 0}).height;
            Put(id, x0, y - h, x1, y);
            y -= h;
        };
        // Centres the button in the column at no less than 140 wide. In a column from 398 to 600
        // the centre is 499, so a short caption gives a button from 429 to 569.
        auto button = [&](uint32_t id) {
            const FrSize s = FrMeasure(Child(id), FrSize{width, 0});
            const float bw = std::max(s.width, kButtonMinWidth);
            const float centre = (x0 + x1) / 2;
            Put(id, centre - bw / 2, y - s.height, centre + bw / 2, y);
            y -= s.height;
        };
        text(UI_CUSTOMIZE_TEXT_A);
        y -= line;
        text(UI_CUSTOMIZE_TEXT_B);
        y -= line;
        button(UI_CUSTOMIZE_RESET);
        button(UI_CUSTOMIZE_UNDO);
        const float listRight = std::max(r.left, columnLeft - line / 2);
        Put(UI_CUSTOMIZE_VIEW, r.left, r.bottom, listRight, r.top);
    }
};

// The check list: one box per listed window, ticked while the window is open.
struct CCustomizeList {
    FrameId frame;

    void OnCreate(FrWord w) {
        // w points at the word that holds the create argument, hence the extra step to reach the
        // query.
        const auto* q =
            w ? reinterpret_cast<const UiWindowQuery*>(*reinterpret_cast<const FrWord*>(w))
              : nullptr;
        ASSERTMSG(q != nullptr, "UiCustomizeList: no window query");
        // With no holder there are no boxes to keep up to date, so the list stays empty and does
        // not subscribe.
        if (!q->holder) return;
        for (uint32_t i = 0; i < q->count; ++i) {
            // flags may be null, in which case no window is left out for its flags.
            if (q->flags && (q->flags[i] & UI_CUSTOMIZE_NOT_LISTED)) continue;
            const FrameId window = FrGetChild(q->holder, q->windowIds[i]);
            if (!window) continue;
            // The preference id doubles as the box's child id. OnSystem can therefore pass childId
            // straight to PrSetWindowOpen, and OnClassMsg finds the box from the event alone. This
            // needs unique ids, which the assertion checks.
            const uint32_t id = q->prefIds[i];
            ASSERTMSG(FrGetChild(frame, id) == 0, "UiCustomizeList: a window listed twice");
            const FrameId box = FrCreate(frame, kStyleCheck, id, UiCtlBtn, 0, nullptr);
            CtlBtnSetText(box,
                          TextEncodeFmt(8, TEXT_PARAM_STR1, FrGetCaption(window), TEXT_PARAM_END));
            CtlSend65W(box, PrIsWindowOpen(id));
        }
        FrSubscribe(frame, PR_EVENT_WINDOW);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->code == CTLBTN_NOTIFY_CHECKED) PrSetWindowOpen(n->childId, 1);
                if (n->code == CTLBTN_NOTIFY_UNCHECKED) PrSetWindowOpen(n->childId, 0);
                break;
            }
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                FrameRect r{0, 0, m->clientWidth, m->clientHeight};
                Stack(&r, nullptr);
                break;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                FrameRect r{0, 0, m->maxWidth, m->maxHeight};
                FrSize extent{0, 0};
                Stack(&r, &extent);
                m->size[0] = extent.width;
                m->size[1] = extent.height;
                break;
            }
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != PR_EVENT_WINDOW) return;
        const uint32_t id = static_cast<uint32_t>(w);
        // The lookup finds nothing for a window without a box, and the event is then ignored.
        // Otherwise the tick follows the preference, whoever changed it.
        if (const FrameId box = FrGetChild(frame, id)) CtlSend65W(box, PrIsWindowOpen(id));
    }

    // The boxes from the top at the list's width; measuring gives the widest and the sum.
    void Stack(FrameRect* r, FrSize* extent) {
        const uint32_t flags = MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT;
        // Creation order is the query's order, so the boxes appear in the order in which the
        // windows were reported.
        for (FrameId c = FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); c;
             c = FrGetRelative(frame, FR_REL_NEXT_CREATED, c)) {
            if (extent)
                MarginsMeasure(c, MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT, r, extent,
                               nullptr);
            else
                MarginsPlace(c, flags, r, nullptr);
        }
    }
};

}  // namespace

uint32_t DlgCustomize(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CCustomize>::Proc(msg, w, l);
}

uint32_t UiCustomizeList(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CCustomizeList>::Proc(msg, w, l);
}
