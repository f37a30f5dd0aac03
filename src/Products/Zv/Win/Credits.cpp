/*
 * Shows the credits of one chapter, either as a roll that the clock moves up the screen until it
 * destroys its own frame, or as a window for browsing by chapter. A chapter message or a drop-down
 * choice leads to ShowChapter, which refills the list with one category frame per credits record.
 * Each category requests its name texts, and a decoded text is split into line children that
 * Arrange measures and places. The screen must exist before the chapter message, since its
 * creation makes the list. In the roll, layout computes the end that Tick tests.
 */
#include "Products/Zv/Win/Credits.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstMission.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Marks an absent text in a credits record: no frame is created and no text requested for it.
constexpr uint32_t kNoText = 100267;
constexpr uint32_t kChildList = 0, kChildChapters = 1;
constexpr uint32_t kFirstChapter = 1, kLastChapter = 5;
constexpr uint32_t kAllMouse = FR_MOUSE_LEFT | FR_MOUSE_MIDDLE | FR_MOUSE_RIGHT | FR_MOUSE_HOVER;

// ---- Category children: heading, subheading and name lines ----------------------------

struct CTextClass {
    uint32_t font;
    float margins[4];  // left, low-y, right, high-y
};
constexpr CTextClass kHeading{9, {0, 16, 0, 64}}, kSubheading{8, {0, 8, 0, 32}},
    kLine{0, {4, 4, 4, 4}};

// Shared handler of the three text classes, which differ just in the font and margins held by c.
// The small procedures below each bind one constant, so a change here reaches headings,
// subheadings and names alike.
uint32_t pTextClass(const CTextClass& c, FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* info = reinterpret_cast<FrameClassInfo*>(w);
            *info->baseProc = CtlTextProc;
            *info->style |= 0x20000;
            return 0;
        }
        case FR_MSG_CREATE:
            FrSetFont(msg->frameId, c.font);
            FrSendMsg(msg->frameId, CTLTEXT_SETSTYLE, 64, 0);
            break;
        // Answered without the base class, so the margins in c apply alone. A heading keeps 16
        // units below it and 64 above, which sets it apart from the category before it.
        case FR_MSG_GET_MARGINS: {
            auto* m = reinterpret_cast<FrameRect*>(l);
            *m = FrameRect{c.margins[0], c.margins[1], c.margins[2], c.margins[3]};
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
uint32_t pHeadingProc(FrameMsg* m, FrWord w, FrWord l) { return pTextClass(kHeading, m, w, l); }
uint32_t pSubheadingProc(FrameMsg* m, FrWord w, FrWord l) {
    return pTextClass(kSubheading, m, w, l);
}
uint32_t pLineProc(FrameMsg* m, FrWord w, FrWord l) { return pTextClass(kLine, m, w, l); }

// ---- Category --------------------------------------------------------------------------

struct CCreditsCategory {
    FrameId frame;
    // The ids are kept, not the texts, so that a locale change can request both texts again.
    uint32_t oneColumnText;
    uint32_t twoColumnText;

    // The last argument comes back as the word of the decoded message. The first line id of each
    // column serves as this tag, which tells OnDecoded which lines to fill.
    void RequestTexts() {
        if (oneColumnText != kNoText)
            FrRequestText(frame, TextEncodeId(oneColumnText), CREDITS_LINE_ONE_FIRST);
        if (twoColumnText != kNoText)
            FrRequestText(frame, TextEncodeId(twoColumnText), CREDITS_LINE_TWO_FIRST);
    }

    void OnCreate(FrWord w) {
        // The creation message points to the creation parameter, and that parameter is the record
        // pointer ShowChapter put into the list item. Words 1 to 4 are the text ids of the
        // heading, the subheading, the one-column names and the two-column names. The ids are
        // copied and the pointer is not kept.
        const auto* rec = reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(w));
        oneColumnText = kNoText;
        twoColumnText = kNoText;
        // A category without a record stays empty: it has no children, requests no text and does
        // not listen for locale changes.
        if (rec == nullptr) return;
        oneColumnText = rec[3];
        twoColumnText = rec[4];
        // Child ids 0 and 1 lie below CREDITS_LINE_ONE_FIRST, so the headings cannot collide with
        // name lines, and Arrange finds them by these ids.
        if (rec[1] != kNoText) {
            const FrameId h =
                FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 0, pHeadingProc, 0, nullptr);
            CtlTextSetText(h, TextEncodeId(rec[1]));
        }
        if (rec[2] != kNoText) {
            const FrameId s =
                FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 1, pSubheadingProc, 0, nullptr);
            CtlTextSetText(s, TextEncodeId(rec[2]));
        }
        FrSetMouseFlags(frame, kAllMouse, 0);
        RequestTexts();
        FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
    }

    // Splits the names at ";" into lines first .. end - 1, reusing lines and
    // removing those a shorter text leaves over.
    void Fill(const char16_t* text, uint32_t id, uint32_t end) {
        const char16_t* p = text;
        bool first = true;
        for (;;) {
            const char16_t* q = p;
            while (*q && *q != u';') ++q;
            // A two-column list of a single name shows in the single column.
            if (first && *q == 0 && oneColumnText == kNoText && id == CREDITS_LINE_TWO_FIRST) {
                // Both bounds move together, so that the range check and the removal loop below
                // work on the single column.
                id = CREDITS_LINE_ONE_FIRST;
                end = CREDITS_LINE_ONE_END;
            }
            first = false;
            ASSERTMSG(id < end, "Credits: too many names in one text");
            FrameId line = FrGetChild(frame, id);
            if (!line) line = FrCreate(frame, 0, id, pLineProc, 0, nullptr);
            Array<char16_t> token;
            // The name is copied because in the source it ends at ";" and has no terminator of its
            // own.
            token.Append(p, uint32_t(q - p));
            token.Append(u'\0');
            CtlTextSetPlain(line, token.Data());
            ++id;
            if (*q == 0) break;
            p = q + 1;
        }
        // Lines are filled without gaps, so the first missing id ends the search. Without that
        // break the loop would try up to 16 million ids in the one-column range.
        for (; id < end; ++id) {
            const FrameId old = FrGetChild(frame, id);
            if (!old) break;
            FrDestroy(old);
        }
    }

    void OnDecoded(const FrTextDecodedMsg* d) {
        if (d->word == CREDITS_LINE_ONE_FIRST)
            Fill(d->text, CREDITS_LINE_ONE_FIRST, CREDITS_LINE_ONE_END);
        else if (d->word == CREDITS_LINE_TWO_FIRST)
            Fill(d->text, CREDITS_LINE_TWO_FIRST, CREDITS_LINE_TWO_END);
        else
            ASSERTMSG(false, "Credits: a decoded text of an unknown tag");
        // New or removed lines change what Arrange measures, so both the size and the layout have
        // to be renewed.
        FrUpdateSize(frame);
        FrInvalidateLayout(frame);
    }

    // Heading, subheading and one-column lines stacked from the top, centred;
    // then the two columns: odd ids at the right edge of the left half, even
    // ids at the left edge of the right half.
    void Arrange(const FrameRect& whole, bool measure, FrSize* extent) {
        FrameRect r = whole;
        // Measuring and placing share one walk with the same flags and order, so the reported size
        // fits the later layout. When placing, extent is unused and may be null.
        auto place = [&](FrameId f, uint32_t flags, FrameRect* rect) {
            if (measure)
                MarginsMeasure(f, flags, rect, extent, nullptr);
            else
                MarginsPlace(f, flags, rect, nullptr);
        };
        FrSize top{0, 0};
        for (uint32_t id : {0u, 1u}) {
            if (const FrameId f = FrGetChild(frame, id)) place(f, 0x112, &r);
        }
        for (uint32_t id = CREDITS_LINE_ONE_FIRST; id < CREDITS_LINE_ONE_END; ++id) {
            const FrameId f = FrGetChild(frame, id);
            if (!f) break;
            place(f, 0x112, &r);
        }
        // At this point extent covers the stacked part alone. The columns are measured into col
        // and combined with it at the end.
        if (measure) top = *extent;
        const float mid = (whole.left + whole.right) / 2;
        FrSize col[2] = {{0, 0}, {0, 0}};
        for (uint32_t side = 0; side < 2; ++side) {
            // Each side works on its own copy of the space left under the stack, so one column's
            // lines do not push the other's down.
            FrameRect c = r;
            if (side == 0)
                c.right = mid;
            else
                c.left = mid;
            // Names alternate between the sides: side 0 takes 0x1000003, 0x1000005 and so on, side
            // 1 the ids between. Of the names A, B and C, A and C stand left and B right. The
            // first missing child ends a side.
            for (uint32_t id = CREDITS_LINE_TWO_FIRST + side;; id += 2) {
                const FrameId f = FrGetChild(frame, id);
                if (!f) break;
                if (measure)
                    MarginsMeasure(f, side == 0 ? 0x118 : 0x114, &c, &col[side], nullptr);
                else
                    MarginsPlace(f, side == 0 ? 0x118 : 0x114, &c, nullptr);
            }
        }
        if (measure) {
            // The width is the larger of the stack and both columns together, the height is the
            // stack plus the taller column. A stack of 200 by 80 with columns of 90 by 60 and 130
            // by 40 gives 220 by 140.
            extent->width = top.width;
            if (extent->width < col[0].width + col[1].width)
                extent->width = col[0].width + col[1].width;
            extent->height =
                top.height + (col[0].height > col[1].height ? col[0].height : col[1].height);
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_TEXT_DECODED:
                OnDecoded(reinterpret_cast<const FrTextDecodedMsg*>(w));
                break;
            case FR_MSG_LOCALE_CHANGED:
                RequestTexts();
                break;
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                Arrange(FrameRect{0, 0, m->clientWidth, m->clientHeight}, false, nullptr);
                break;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                // Has to start at zero, so that a category without children reports 0 by 0.
                FrSize extent{0, 0};
                Arrange(FrameRect{0, 0, m->maxWidth, m->maxHeight}, true, &extent);
                m->size[0] = extent.width;
                m->size[1] = extent.height;
                break;
            }
            default:
                break;
        }
    }
};

// ---- Screen ------------------------------------------------------------------------------

struct CCreditsScreen {
    FrameId frame;
    uint32_t lastMs;
    // Units the list has moved up from its start below the window.
    float position;
    float end;
    uint32_t laidOut;  // the end is known once the list was measured

    bool Browsing() const { return FrTestStyle(frame, CREDITS_STYLE_BROWSE) != 0; }

    // In browsing mode child 0 is the view and the list is its content, so list messages must go
    // to the frame this query returns. In the roll child 0 is the list itself.
    FrameId List() const {
        const FrameId c = FrGetChild(frame, kChildList);
        return Browsing() ? CtlQuery7FFFFFFC(c) : c;
    }

    void OnCreate(FrWord) {
        // The clock starts now: the first tick moves by the time since creation.
        lastMs = TimeGetMs();
        if (Browsing()) {
            // Static, because the view is given its address, which stays valid after this function
            // returns.
            static const CtlViewContent kContent{0, CtlFrameListProc, 0};
            FrCreate(frame, CTLVIEW_STYLE_VSCROLL8, kChildList, CtlViewProc,
                     reinterpret_cast<FrWord>(&kContent), nullptr);
            const FrameId drop = FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, kChildChapters,
                                          CtlDropListProc, 0, nullptr);
            FrPushHandler(drop, UiCtlDropListSkin, 0);
            // The chapter number is stored with each item for the selection handler. Adding the
            // chapters in order also puts chapter c at index c - 1, on which ShowChapter relies.
            for (uint32_t c = kFirstChapter; c <= kLastChapter; ++c)
                CtlDropListAddItem(drop, TextEncodeId(ConstChapterGetName(c)), c);
            return;
        }
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, kChildList, CtlFrameListProc, 0, nullptr);
        FrSetMouseFlags(frame, kAllMouse, 0);
        FrSetMouseFlags(FrGetChild(frame, kChildList), kAllMouse, 0);
        FrSubscribe(frame, FR_MSG_TIME_TICK);
    }

    void ShowChapter(uint32_t chapter) {
        // Items count from 0 and chapters from 1, so chapter 3 selects item 2. The roll has no
        // drop-down and skips this.
        if (const FrameId drop = FrGetChild(frame, kChildChapters))
            FrSendMsg(drop, CTLDROPLIST_SELECT, chapter - 1, 0);
        const FrameId list = List();
        FrSendMsg(list, CTLFRAMELIST_CLEAR, 0, 0);
        uint32_t cursor = 0;
        // The walk starts at cursor 0 and ends on null, so a chapter without records leaves the
        // list empty. The item takes the cursor as the call left it, and rec becomes the creation
        // parameter of the category.
        while (const uint32_t* rec = ConstCreditsNext(chapter, &cursor)) {
            CtlFrameListAddItem item{0, cursor, CreditsCategoryProc, reinterpret_cast<FrWord>(rec)};
            FrSendMsg(list, CTLFRAMELIST_ADDITEM, reinterpret_cast<FrWord>(&item), 0);
        }
        FrInvalidateLayout(frame);
    }

    void Tick() {
        const uint32_t now = TimeGetMs();
        // The unsigned difference stays right when the 32-bit counter wraps: from 0xFFFFFFF0 to
        // 0x10 is 32 ms, which moves the list by 0.512 units.
        const uint32_t dt = now - lastMs;
        lastMs = now;
        position += float(dt) * CREDITS_UNITS_PER_MS;
        // A tick before the first layout (the driver ticks before it draws)
        // moves the list but cannot end the roll.
        if (laidOut && position > end) {
            // The instance belongs to the frame, so nothing may use its fields after this call.
            FrDestroy(frame);
            return;
        }
        FrSetChildOffset(frame, FrPoint{0, position});
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                if (Browsing()) {
                    FrameRect r{0, 0, m->clientWidth, m->clientHeight};
                    // The drop-down goes first and takes its strip out of r; the view then gets
                    // what is left.
                    MarginsPlace(FrGetChild(frame, kChildChapters), 0x130, &r, nullptr);
                    MarginsPlace(FrGetChild(frame, kChildList), 0x60, &r, nullptr);
                    break;
                }
                const FrameId list = FrGetChild(frame, kChildList);
                // The huge height lets the list report its full length instead of being held to
                // the window.
                const FrSize s = FrMeasure(list, FrSize{m->clientWidth, 1e9f});
                // Heights grow upwards, so the list starts just below the window. A list of 900 in
                // a window of 600 starts at -900 and has fully left over the top after 900 + 600 =
                // 1500 units, which is the end set here.
                FrSetPosition(list, FrPoint{0, -s.height}, FrSize{s.width, s.height});
                end = s.height + m->clientHeight;
                laidOut = 1;
                break;
            }
            case FR_MSG_TIME_TICK:
                if (!Browsing()) Tick();
                break;
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // The value read back from the selected item is the chapter number it was added
                // with.
                if (n->childId == kChildChapters && n->code == CTLDROPLIST_NOTIFY_SELECTED)
                    ShowChapter(CtlQuery72Args(n->frame, CtlQuery70P(n->frame)));
                break;
            }
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        // Works in both modes; when browsing, ShowChapter also moves the drop-down to the chapter.
        if (msg->msgId == CREDITS_MSG_CHAPTER) ShowChapter(uint32_t(w));
    }
};

}  // namespace

uint32_t CreditsScreenProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CCreditsScreen>::Proc(msg, w, l);
}

uint32_t CreditsCategoryProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CCreditsCategory>::Proc(msg, w, l);
}
