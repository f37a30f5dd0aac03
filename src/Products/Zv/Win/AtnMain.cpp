/*
 * Implements the tournament window: a page with the tournament list and a page with the parties of
 * one round, both children of a main frame that shows one of them. Child pages report clicks
 * upwards as small notify codes, and the main frame answers by sending numbered messages down; the
 * meaning of a number depends on the frame that receives it. Client events and a timer drive
 * refreshes and new party requests. A page may ask to be closed during a refresh, which frees the
 * main frame, so its methods report whether it survived.
 */
#include "Products/Zv/Win/AtnMain.h"

#include <algorithm>
#include <cstdio>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Str.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTip.h"
#include "Products/Zv/Win/AtnContext.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstText.h"
#include "client/game/MsCliTourn.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kNormal = 0xFFF0F0F0u, kSelected = 0xFFFFEAB8u, kGrey = 0xFFA0A0A0u;
// These two numbers belong to the detail pane. Other frames below use 64 and 65 for messages of
// their own.
constexpr uint32_t kMsgRefresh = 64, kMsgSetId = 65;

// The colour travels as the address of the parameter, so it is valid only while the message is
// being handled.
void pColour(FrameId f, uint32_t c) {
    if (f) FrSendMsg(f, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&c), 0);
}

// The create message carries a pointer to the parameter, not the parameter itself.
FrWord pCreateParam(FrWord w) { return *reinterpret_cast<const FrWord*>(w); }

// The rectangle has bottom 0 and the client height as top: in this layout code a height is top
// minus bottom, and space taken from above lowers top.
FrameRect pRect(FrWord w) {
    const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
    return FrameRect{0, 0, m->clientWidth, m->clientHeight};
}

FrameId pButton(FrameId parent, uint32_t id, uint32_t text) {
    const FrameId b = FrCreate(parent, 0x8100, id, UiCtlBtn, 0, nullptr);
    FrSendMsg(b, CTLBTN_SETTEXT, reinterpret_cast<FrWord>(TextEncodeId(text)), 0);
    return b;
}

// The list's first item (mode FIRST) or the one after an item, 0 at the end.
uint32_t pWalk(FrameId list, uint32_t mode, uint32_t after, uint32_t* childId) {
    // The list reports the item through two pointers, its frame into f and its id into childId. f
    // stays 0 when there is no further item, which ends the caller's loop.
    FrameId f = 0;
    CtlFrameListWalk walk{mode, after, &f, childId};
    FrSendMsg(list, CTLFRAMELIST_WALK, reinterpret_cast<FrWord>(&walk), 0);
    return f != 0;
}

// A hidden or missing child is skipped and takes nothing from the rectangle, so the children
// placed after it move up into its space.
void pPlace(FrameId f, uint32_t flags, FrameRect* r, MarginsConstraint* c = nullptr) {
    if (f && FrIsShown(f)) MarginsPlace(f, flags, r, c);
}

// ---- Detail pane -----------------------------------------------------------------------

struct CAtnTournamentDetailFrame {
    FrameId frame;
    // While this is 0, Refresh does nothing. Message 65 only stores the id; a refresh must follow
    // before the texts change.
    uint32_t tournamentId;

    void OnCreate(FrWord) {
        // Six text lines, of which child 3 is a plain text control and the others are multi-line
        // ones. Set must make the same distinction when it fills them.
        for (uint32_t id = 0; id < 6; ++id)
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, id, id == 3 ? CtlTextProc : CtlTextMlProc, 0,
                     nullptr);
        FrSetFont(FrGetChild(frame, 3), 8);
    }

    // Fills and shows a line, or hides it and leaves its old text in place. The text may be null
    // only when shown is false.
    void Set(uint32_t id, bool shown, EncodedText text) {
        const FrameId f = FrGetChild(frame, id);
        if (shown) {
            if (id == 3)
                CtlTextSetText(f, text);
            else
                CtlTextMlSetText(f, text);
        }
        // The pane is laid out anew only when a line appears or vanishes. Comparing the raw
        // FrIsShown value with a bool would not do, hence the test against 0.
        if (shown != (FrIsShown(f) != 0)) {
            FrShow(f, shown);
            FrInvalidateLayout(frame);
        }
    }

    // Gives the line for the record's state, or null for a state it does not know; Refresh then
    // hides the line.
    static EncodedText StateLine(const TournamentRec* r) {
        auto date = [](uint32_t s) {
            const uint64_t ft = AtnTimeToFileTime(s);
            // The formatter takes the 64-bit file time as its low and high halves.
            return AtnTextOrNone(ConstTimeFormatDate(1, uint32_t(ft), uint32_t(ft >> 32)));
        };
        auto tod = [](uint32_t s) {
            return AtnTextOrNone(ConstTimeFormatTimeOfDay(AtnTimeToFileTime(s)));
        };
        switch (r->state) {
            case 0:
                return TextEncodeFmt(59861, TEXT_PARAM_TEXT1, tod(r->startTime), TEXT_PARAM_TEXT2,
                                     date(r->startTime), TEXT_PARAM_TEXT3, tod(r->endTime),
                                     TEXT_PARAM_END);
            case 1:
                return TextEncodeFmt(59862, TEXT_PARAM_TEXT1, tod(r->nextTime), TEXT_PARAM_TEXT2,
                                     date(r->nextTime), TEXT_PARAM_END);
            // The three states share the progress text and differ only in the text around it.
            case 2:
            case 3:
            case 4:
                return TextEncodeFmt(
                    r->state == 4 ? 73511 : 73510, TEXT_PARAM_TEXT1,
                    AtnTextOrNone(ConstTournamentGetText(r->type, r->progressLimit, r->progress)),
                    TEXT_PARAM_END);
            case 5:
                return TextEncodeId(59879);
            default:
                return nullptr;
        }
    }

    // Rewrites the lines from the client's record. Callers make sure the tournament still exists
    // or clear the id first, because a missing record is a fatal assertion.
    void Refresh() {
        if (tournamentId == 0) return;
        const TournamentRec* r = MsCliTournGet(tournamentId);
        ASSERTMSG(r != nullptr, "AtnTournamentDetail: a tournament the mission client lacks");
        Set(1, r->extraCount != 0,
            TextEncodeFmt(63452, TEXT_PARAM_NUM1, r->extraCount, TEXT_PARAM_END));
        Set(2, true,
            TextEncodeFmt(69946, TEXT_PARAM_NUM1, r->rulesCount, TEXT_PARAM_TEXT1,
                          TextEncodeId(ConstTournamentGetRulesText(r->rulesIndex)),
                          TEXT_PARAM_END));
        // A record whose title format is the no-text id has no title, so none is built and the
        // line is hidden.
        Set(0, r->titleFormat != ATN_NO_TEXT,
            r->titleFormat != ATN_NO_TEXT ? AtnTournamentGetTitle(r) : nullptr);
        Set(3, true, AtnTournamentGetNameDate(r));
        Set(4, true,
            TextEncodeFmt(r->kind == 0 ? 59856 : 61748, TEXT_PARAM_NUM1, r->countLow,
                          TEXT_PARAM_NUM2, r->countHigh, TEXT_PARAM_END));
        const EncodedText state = StateLine(r);
        Set(5, state != nullptr,
            state ? TextEncodeFmt(62465, TEXT_PARAM_TEXT1, state, TEXT_PARAM_END) : nullptr);
    }

    // Measures when extent is given and places when it is null. One walk for both keeps the
    // measured height in step with the real layout; a new line must be added here, not in only one
    // of the two cases.
    void Arrange(FrameRect r, FrSize* extent) {
        const float font = FrGetFontHeight(frame);
        auto step = [&](uint32_t id) {
            const FrameId f = FrGetChild(frame, id);
            if (!FrIsShown(f)) return;
            if (extent)
                MarginsMeasure(f, 0x130, &r, extent, nullptr);
            else
                MarginsPlace(f, 0x130, &r, nullptr);
        };
        step(3);
        // The title brings its own gap below it, so without a title the gap goes too.
        if (FrIsShown(FrGetChild(frame, 0))) {
            step(0);
            if (extent)
                MarginsInsetAccumulate(16, &r, font, extent);
            else
                MarginsInset(16, &r, font);
        }
        // The visual order differs from the child ids: 3, 0, 5, 4, 1, 2 from top to bottom.
        for (uint32_t id : {5u, 4u, 1u, 2u}) step(id);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) Arrange(pRect(w), nullptr);
        if (msg->msgId == FR_MSG_MEASURE) {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            // The extent starts at zero and grows with each visible line; the result is written
            // back through the size pointer of the message.
            FrSize extent{0, 0};
            Arrange(FrameRect{0, 0, m->maxWidth, m->maxHeight}, &extent);
            m->size[0] = extent.width;
            m->size[1] = extent.height;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == kMsgRefresh) Refresh();
        if (msg->msgId == kMsgSetId) tournamentId = uint32_t(w);
    }
};

// ---- Tournament list ----------------------------------------------------------------------

struct CAtnTournamentRow {
    FrameId frame;
    // Set by message 83 and sent with the click notifications.
    uint32_t tournamentId;

    void OnCreate(FrWord) {
        const FrameId t = FrCreate(frame, 0x8300, 1, CtlTextProc, 0, nullptr);
        // The texts leave the mouse to the row.
        FrSetMouseFlags(t, 0, ~0u);
        FrSendMsg(t, CTLTEXT_SETSTYLE, 64, 0);
        pColour(t, kNormal);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_MEASURE) {
            // Only the height is fixed; the width is left as it came.
            reinterpret_cast<const FrameMeasureMsg*>(w)->size[1] = 32;
        } else if (msg->msgId == FR_MSG_LAYOUT) {
            FrameRect r = pRect(w);
            MarginsInset(17, &r, 4);
            MarginsInset(12, &r, 4);
            // The mark, when there is one, is placed first, so the title gets the width that
            // remains.
            if (const FrameId mark = FrGetChild(frame, 2)) {
                MarginsPlace(mark, 200, &r, nullptr);
                MarginsInset(8, &r, 2);
            }
            MarginsPlace(FrGetChild(frame, 1), 96, &r, nullptr);
        } else if (msg->msgId == FR_MSG_MOUSE_DOWN) {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // Button 0 reports 7 for a click and 9 for a double click. The rows' list passes both
            // on, and the tournament list frame acts on them.
            if (m->button == 0) FrNotifyParent(frame, m->dbl ? 9 : 7, tournamentId, 0);
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case CTLFRAMELIST_ITEM_UNSELECTED:
            case CTLFRAMELIST_ITEM_SELECTED:
                pColour(FrGetChild(frame, 1),
                        msg->msgId == CTLFRAMELIST_ITEM_SELECTED ? kSelected : kNormal);
                break;
            // Message 83 brings the record. The row copies the id and builds the text, but keeps
            // no pointer to the record.
            case 83: {
                const auto* r = reinterpret_cast<const TournamentRec*>(w);
                tournamentId = r->id;
                CtlTextSetText(FrGetChild(frame, 1), AtnTournamentGetNameDate(r));
                break;
            }
            // Message 84 says whether the player is registered. The child's existence is the
            // state, so a repeated message changes nothing and causes no layout.
            case 84: {
                const FrameId mark = FrGetChild(frame, 2);
                if (w && !mark) {
                    const FrameId m = FrCreate(frame, 0x8300, 2, CtlTextProc, 0, nullptr);
                    FrSetMouseFlags(m, 0, ~0u);
                    FrSetFont(m, 2);
                    CtlTextSetText(m, TextEncodeId(65453));
                    FrInvalidateLayout(frame);
                } else if (!w && mark) {
                    FrDestroy(mark);
                    FrInvalidateLayout(frame);
                }
                break;
            }
            default:
                break;
        }
    }
};
uint32_t pTournamentRowProc(FrameMsg* m, FrWord w, FrWord l) {
    return CtlInstance<CAtnTournamentRow>::Proc(m, w, l);
}

// Rows in tournament order: start time, then id.
uint32_t pRowAfter(FrameId a, FrameId b) {
    // A row's child id is its tournament id, so the records can be found from the frames alone. If
    // one of them is gone, the rows count as in order.
    const TournamentRec* ra = MsCliTournGet(FrGetChildId(a));
    const TournamentRec* rb = MsCliTournGet(FrGetChildId(b));
    if (!ra || !rb) return 0;
    if (ra->startTime != rb->startTime) return ra->startTime > rb->startTime;
    return ra->id > rb->id;
}

// Holds the scrolling rows (child 0) and the detail pane (child 1). Message 64 brings the rows in
// line with the client's tournaments and 65 updates the registration marks. Select is the one
// place that changes the selection shown in the detail pane and reported to the page.
struct CAtnTournamentListFrame {
    FrameId frame;
    // The tournament shown in the detail pane, 0 for none. OnSystem gives the detail pane room
    // only when this is set.
    uint32_t selected;

    // The rows' selecting list, the content of the scrolling view (child 0).
    FrameId Rows() const { return CtlQuery7FFFFFFC(FrGetChild(frame, 0)); }

    void OnCreate(FrWord) {
        static const CtlViewContent kRows{0x6000, CtlFrameListSelectProc, 0};
        const FrameId view =
            FrCreate(frame, 0x8000, 0, CtlViewProc, reinterpret_cast<FrWord>(&kRows), nullptr);
        FrPushHandler(view, UiCtlViewSkin, 0);
        // Without the comparison the rows would not follow the start time: Rebuild adds them in
        // order of id.
        FrSendMsg(Rows(), CTLFRAMELIST_SETCOMPAREPROC, reinterpret_cast<FrWord>(pRowAfter), 0);
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 1, AtnTournamentDetail, 0, nullptr);
    }

    // Updates the rows in place instead of clearing them, so rows that stay keep their frames and
    // the selection with them.
    void Rebuild() {
        const FrameId rows = Rows();
        if (MsCliTournGetCount() == 0) {
            FrSendMsg(rows, CTLFRAMELIST_CLEAR, 0, 0);
            Select(0);
            return;
        }
        // Asked before rows are added, since afterwards it could no longer tell a first fill from
        // an update.
        uint32_t wasEmpty = 0;
        FrSendMsg(rows, CTLFRAMELIST_ISEMPTY, 0, reinterpret_cast<FrWord>(&wasEmpty));
        Array<const TournamentRec*> snap;
        uint32_t cursor = 0;
        while (const TournamentRec* r = MsCliTournEnum(&cursor))
            if (r->id != 0) snap.Append(r);
        // Sorted by id only for the binary search below; the order on screen comes from pRowAfter.
        std::sort(snap.begin(), snap.end(),
                  [](const TournamentRec* a, const TournamentRec* b) { return a->id < b->id; });
        auto known = [&](uint32_t id) {
            // binary_search calls the comparison with the id on either side, so the lambda picks
            // the branch by the type of its first argument.
            return std::binary_search(snap.begin(), snap.end(), id, [](auto a, auto b) {
                if constexpr (std::is_same_v<decltype(a), uint32_t>)
                    return a < b->id;
                else
                    return a->id < b;
            });
        };
        // Rows of tournaments that are gone go first.
        Array<uint32_t> gone;
        uint32_t id = 0;
        // The ids are collected first and removed afterwards, because the walk continues from the
        // previous id and would lose its place if that row went.
        for (bool more = pWalk(rows, CTLFRAMELIST_WALK_FIRST, 0, &id); more;
             more = pWalk(rows, CTLFRAMELIST_WALK_NEXT, id, &id))
            if (!known(id)) gone.Append(id);
        for (uint32_t g : gone) FrSendMsg(rows, CTLFRAMELIST_REMOVEITEM, g, 0);
        for (const TournamentRec* r : snap) {
            // A row that exists is reused, a new one is added under its tournament id, and both
            // then get the record through message 83.
            FrameId row = FrGetChild(rows, r->id);
            if (!row) {
                CtlFrameListAddItem item{0, r->id, pTournamentRowProc, 0};
                FrSendMsg(rows, CTLFRAMELIST_ADDITEM, reinterpret_cast<FrWord>(&item), 0);
                row = FrGetChild(rows, r->id);
            }
            if (row) FrSendMsg(row, 83, reinterpret_cast<FrWord>(r), 0);
        }
        // The first row is selected only when the list was empty before, so a later update does
        // not override the player's choice.
        if (wasEmpty) {
            uint32_t first = 0;
            if (pWalk(rows, CTLFRAMELIST_WALK_FIRST, 0, &first))
                FrSendMsg(rows, CTLFRAMELIST_SELECT, first, 0);
        }
        // A selection that went with its row moves on (or is cleared).
        CtlFrameListSelection s{0, 0};
        FrSendMsg(rows, CTLFRAMELIST_GETSELECTION, 0, reinterpret_cast<FrWord>(&s));
        // This must precede the refresh below: the detail pane would otherwise look up a
        // tournament that is gone and hit its assertion.
        if (!s.hasSelection && selected) Select(0);
        FrSendMsg(FrGetChild(frame, 1), kMsgRefresh, 0, 0);
    }

    // Message 84 goes to each row with 1 when the player has a registered round in that
    // tournament, else 0.
    void Marks() {
        uint32_t id = 0;
        for (bool more = pWalk(Rows(), CTLFRAMELIST_WALK_FIRST, 0, &id); more;
             more = pWalk(Rows(), CTLFRAMELIST_WALK_NEXT, id, &id))
            FrSendMsg(FrGetChild(Rows(), id), 84, MsCliTournGetRegisteredRound(id) != 0, 0);
    }

    // An id without a record is treated as no selection. The detail pane gets the id before the
    // refresh that reads it, and the page learns of the change by code 7, with 0 when nothing is
    // selected.
    void Select(uint32_t id) {
        if (id && !MsCliTournGet(id)) id = 0;
        selected = id;
        const FrameId detail = FrGetChild(frame, 1);
        FrSendMsg(detail, kMsgSetId, id, 0);
        if (id) FrSendMsg(detail, kMsgRefresh, 0, 0);
        FrShow(detail, id != 0);
        FrInvalidateLayout(frame);
        FrNotifyParent(frame, 7, id, 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) {
            FrameRect r = pRect(w);
            const FrameId detail = FrGetChild(frame, 1);
            if (selected) {
                // The measuring works on a copy, so r still has the full space when the detail
                // pane is placed or left out.
                FrameRect m = r;
                FrSize e{0, 0};
                MarginsMeasure(detail, 33, &m, &e, nullptr);
                // The detail pane may use at most half the height. With 400 available, a pane of
                // 180 is shown and one of 220 is hidden, leaving all 400 to the rows.
                const bool fits = e.height <= (r.top - r.bottom) / 2;
                FrShow(detail, fits);
                if (fits) {
                    MarginsConstraint c{MARGINS_FIXED_HEIGHT, 0, e.height, 0, 0, 0, 0};
                    MarginsPlace(detail, 0x121, &r, &c);
                    MarginsInset(1, &r, FrGetFontHeight(frame));
                }
            }
            MarginsPlace(FrGetChild(frame, 0), 96, &r, nullptr);
        } else if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId != 0) return;
            if (n->code == CTLFRAMELIST_NOTIFY_SELECTED) Select(uint32_t(n->word1));
            if (n->code == CTLFRAMELIST_NOTIFY_DESELECTED) Select(0);
            if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1) {
                // A click or double click on a row arrives wrapped in the list's item
                // notification; the inner code is the one the row sent.
                const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                if (item->code == 7) FrSendMsg(Rows(), CTLFRAMELIST_SELECT, item->childId, 0);
                if (item->code == 9) {
                    // The selection goes first, because on code 6 the page opens the tournament it
                    // holds as selected.
                    FrSendMsg(Rows(), CTLFRAMELIST_SELECT, item->childId, 0);
                    FrNotifyParent(frame, 6, 0, 0);
                }
            }
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        if (msg->msgId == 64) Rebuild();
        if (msg->msgId == 65) Marks();
    }
};
uint32_t pTournamentListFrameProc(FrameMsg* m, FrWord w, FrWord l) {
    return CtlInstance<CAtnTournamentListFrame>::Proc(m, w, l);
}

// The list page: the tournament list frame with a heading above it and two buttons below. It holds
// the selected id so that its second button and a double click can open that tournament.
struct CAtnTournamentListPage {
    FrameId frame;
    uint32_t selected;

    void OnCreate(FrWord) {
        pButton(frame, 0, 40);
        // Starts disabled, as nothing is selected yet; code 7 from the list frame enables it.
        FrEnable(pButton(frame, 1, 59774), 0);
        CtlTextSetText(FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, 2, CtlTextProc, 0, nullptr),
                       TextEncodeId(59773));
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, 3, pTournamentListFrameProc, 0, nullptr);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) {
            FrameRect r = pRect(w);
            const float font = FrGetFontHeight(frame);
            MarginsPlace(FrGetChild(frame, 2), 0x130, &r, nullptr);
            MarginsInset(16, &r, font);
            // The two buttons use up a copy of the rectangle. Only its new bottom is taken over,
            // so the list keeps the full width above them.
            FrameRect r2 = r;
            MarginsConstraint c{MARGINS_MIN_WIDTH, 120, 0, 0, 0, 0, 0};
            MarginsPlace(FrGetChild(frame, 0), 0x89, &r2, &c);
            MarginsPlace(FrGetChild(frame, 1), 0x109, &r2, &c);
            MarginsInset(1, &r2, font);
            r.bottom = r2.bottom;
            MarginsPlace(FrGetChild(frame, 3), 96, &r, nullptr);
        } else if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
            // Upwards, code 6 asks the window to close and code 8 to open the tournament in word
            // 1. Code 6 from child 3 is something else, a double click on a row.
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId == 0 && n->code == 6) FrNotifyParent(frame, 6, 0, 0);
            if (n->childId == 1 && n->code == 6) FrNotifyParent(frame, 8, selected, 0);
            if (n->childId == 3 && n->code == 6 && selected) FrNotifyParent(frame, 8, selected, 0);
            if (n->childId == 3 && n->code == 7) {
                selected = uint32_t(n->word1);
                FrEnable(FrGetChild(frame, 1), selected != 0);
            }
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        // Both update messages go unchanged to the list frame, which does the work.
        if (msg->msgId == 64 || msg->msgId == 65) FrSendMsg(FrGetChild(frame, 3), msg->msgId, w, l);
    }
};

// ---- Party list ----------------------------------------------------------------------------

struct CAtnRowDesc {
    // Carries what a row needs for one filling. It lives on the sender's stack and its party
    // belongs to the client, so a row must not keep the pointer.
    uint32_t category, phase, slot;
    const TournamentParty* party;
};

struct CAtnPartyRow {
    FrameId frame;
    // The pair slot of the row: values below ATN_SLOT_ALONE get the pair margins in OnSystem.
    uint32_t slot;

    void OnCreate(FrWord) {
        // One past the alone slot, so an unfilled row asks for no pair margins.
        slot = ATN_SLOT_ALONE + 1;
        for (uint32_t id = 0; id < 5; ++id)
            FrCreate(frame, id == 0 ? 0x28000 : 0x29000, id, CtlTextProc, 0, nullptr);
        FrSetMouseFlags(frame, 0, ~0u);
    }

    // Sets the name and, outside phase 0, the four columns. Colours and visibility are set again
    // on each call, so a filled row can be filled anew.
    void Fill(const CAtnRowDesc* d) {
        slot = d->slot;
        const TournamentParty* p = d->party;
        // While the tournament runs, the rows of category 2 are grey; in the other phases that
        // category has the normal colour.
        const uint32_t colour = d->phase == 2 && d->category == 2 ? kGrey : kNormal;
        for (uint32_t id = 0; id < 5; ++id) pColour(FrGetChild(frame, id), colour);
        EncodedText name = p->tag[0] ? TextEncodeFmt(2654, TEXT_PARAM_STR1, p->name,
                                                     TEXT_PARAM_STR2, p->tag, TEXT_PARAM_END)
                                     : TextEncodeFmt(8, TEXT_PARAM_STR1, p->name, TEXT_PARAM_END);
        // The seed form takes precedence. A party without a seed gets the other form once
        // registration is over and the bare name before that.
        if (p->seed)
            name = TextEncodeFmt(61757, TEXT_PARAM_TEXT1, name, TEXT_PARAM_NUM1, p->seed,
                                 TEXT_PARAM_END);
        else if (d->phase)
            name = TextEncodeFmt(64873, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END);
        CtlTextSetText(FrGetChild(frame, 0), name);
        for (uint32_t id = 1; id < 5; ++id) FrShow(FrGetChild(frame, id), d->phase != 0);
        if (d->phase == 0) return;
        // Category 1 shows the counters in scoreB and the other categories those in scoreA; the
        // lines below use the same six positions of either.
        const uint32_t* s = d->category == 1 ? p->scoreB : p->scoreA;
        CtlTextSetText(FrGetChild(frame, 1),
                       p->position ? TextEncodeFmt(4, TEXT_PARAM_NUM1, p->position, TEXT_PARAM_END)
                                   : TextEncodeId(63455));
        // Elements 0 and 3 are added together into the first number.
        CtlTextSetText(FrGetChild(frame, 2),
                       TextEncodeFmt(59857, TEXT_PARAM_NUM1, s[0] + s[3], TEXT_PARAM_NUM2, s[1],
                                     TEXT_PARAM_NUM3, s[2], TEXT_PARAM_END));
        char digits[16];
        // Pads to three digits: with s[5] 2 and s[4] 7 the text gets 2 and "007". The remainder
        // keeps it at three digits, so the buffer cannot overflow.
        std::snprintf(digits, sizeof digits, "%03u", s[4] % 1000);
        char16_t wide[16];
        uint32_t i = 0;
        // The digits are plain ASCII, so widening each char gives the UTF-16 text; the loop leaves
        // the terminator to the line after it.
        for (; digits[i]; ++i) wide[i] = char16_t(digits[i]);
        wide[i] = 0;
        CtlTextSetText(FrGetChild(frame, 3), TextEncodeFmt(59855, TEXT_PARAM_NUM1, s[5],
                                                           TEXT_PARAM_STR1, wide, TEXT_PARAM_END));
        CtlTextSetText(FrGetChild(frame, 4), TextEncodeId(AtnPartyGetStatusText(p->status)));
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == FR_MSG_MEASURE) {
            reinterpret_cast<const FrameMeasureMsg*>(w)->size[1] = 32;
        } else if (msg->msgId == FR_MSG_GET_MARGINS && l && slot < ATN_SLOT_ALONE) {
            // The upper row of a pair gets space above it and the lower one space below, which
            // leaves the two rows close together and apart from the next pair.
            auto* m = reinterpret_cast<FrameRect*>(l);
            m->left = 11;
            if (slot == 0 || slot == 2)
                m->top = 4;
            else
                m->bottom = 4;
        } else if (msg->msgId == FR_MSG_LAYOUT) {
            FrameRect r = pRect(w);
            MarginsInset(17, &r, 4);
            MarginsInset(12, &r, 4);
            // These widths and the gaps between the columns repeat those in
            // CAtnPartyListHeader::OnSystem; change both together or the titles no longer stand
            // over their columns.
            MarginsConstraint c40{MARGINS_FIXED_WIDTH, 40, 0, 0, 0, 0, 0};
            MarginsConstraint c100{MARGINS_FIXED_WIDTH, 100, 0, 0, 0, 0, 0};
            MarginsConstraint c80{MARGINS_FIXED_WIDTH, 80, 0, 0, 0, 0, 0};
            // In phase 0 the columns are hidden and the name takes the whole row. Otherwise the
            // columns come first and the name gets the rest.
            if (FrIsShown(FrGetChild(frame, 1))) {
                pPlace(FrGetChild(frame, 1), 196, &r, &c40);
                MarginsInset(4, &r, 2);
                pPlace(FrGetChild(frame, 4), 200, &r, &c100);
                MarginsInset(8, &r, 2);
                pPlace(FrGetChild(frame, 2), 200, &r, &c80);
                MarginsInset(8, &r, 2);
                pPlace(FrGetChild(frame, 3), 200, &r, &c80);
            }
            MarginsPlace(FrGetChild(frame, 0), 96, &r, nullptr);
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == 64 && w) Fill(reinterpret_cast<const CAtnRowDesc*>(w));
    }
};
uint32_t pPartyRowProc(FrameMsg* m, FrWord w, FrWord l) {
    return CtlInstance<CAtnPartyRow>::Proc(m, w, l);
}

// A block of the party list: a header that opens and closes it (child 0) and its rows (child 1).
// The party list sends message 67 once to set the category, then 64 per party.
struct CAtnPartyCategoryFrame {
    FrameId frame;
    uint32_t category;
    // The next row's child id is this plus 1. Clearing the rows does not set it back, so an id is
    // not used twice within a block.
    uint32_t rows;

    void OnCreate(FrWord) {
        // Neither 1 nor 2, so header clicks are ignored until message 67 sets the category.
        category = 3;
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 0, UiCtlGroupHeader, 0, nullptr);
        FrCreate(frame, 0x1200, 1, CtlFrameListProc, 0, nullptr);
        FrSetMouseFlags(frame, 0, ~0u);
    }
    // The block's own height changes with its rows, so besides the inner layout its size must be
    // updated for the list around it.
    void ShowRows(bool show) {
        FrShow(FrGetChild(frame, 1), show);
        FrInvalidateLayout(frame);
        FrUpdateSize(frame);
    }
    void SetCategory(uint32_t c, uint32_t phase) {
        category = c;
        const FrameId header = FrGetChild(frame, 0);
        // Category 0 has no header and so is always open; it must return here, because it has no
        // title or collapse preference and the lookup would assert.
        if (c == 0) {
            FrShow(header, 0);
            ShowRows(true);
            return;
        }
        FrShow(header, 1);
        CtlTextSetText(FrGetChild(header, 0), TextEncodeId(AtnCategoryGetTitle(phase, c)));
        // The preference stores collapsed, the reverse of open, so that an unset flag means an
        // open block.
        const bool open = PrGetFlag(AtnCategoryGetCollapsePref(c)) == 0;
        FrSendMsg(header, UI_GROUP_SET_OPEN, open, 0);
        ShowRows(open);
    }
    // Measures when e is given, else places. The header comes first; when placing, the rows get
    // the remaining rectangle, and a closed block counts only its header.
    void Arrange(FrameRect r, FrSize* e) {
        for (uint32_t id : {0u, 1u}) {
            const FrameId f = FrGetChild(frame, id);
            if (!FrIsShown(f)) continue;
            if (e)
                MarginsMeasure(f, 0x130, &r, e, nullptr);
            else
                MarginsPlace(f, id == 0 ? 0x130 : 96, &r, nullptr);
        }
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) Arrange(pRect(w), nullptr);
        if (msg->msgId == FR_MSG_MEASURE) {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            FrSize e{0, 0};
            Arrange(FrameRect{0, 0, m->maxWidth, m->maxHeight}, &e);
            m->size[0] = e.width;
            m->size[1] = e.height;
        }
        if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // The header reports its new state in word 1. It is saved inverted and then applied,
            // so the block opens the same way the next time it is built.
            if (n->childId == 0 && n->code == 6 && (category == 1 || category == 2)) {
                PrSetFlag(AtnCategoryGetCollapsePref(category), n->word1 ? 0 : 1);
                ShowRows(n->word1 != 0);
            }
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        const FrameId list = FrGetChild(frame, 1);
        switch (msg->msgId) {
            case 64:
            case 65: {
                // The new row is added first and then found by its id to receive the descriptor;
                // rows must grow only after both uses.
                CtlFrameListAddItem item{0, rows + 1, pPartyRowProc, 0};
                FrSendMsg(list, CTLFRAMELIST_ADDITEM, reinterpret_cast<FrWord>(&item), 0);
                // The descriptor pointer in w is passed straight on and is valid only during this
                // call.
                FrSendMsg(FrGetChild(list, rows + 1), 64, w, 0);
                ++rows;
                break;
            }
            case 66:
                FrSendMsg(list, CTLFRAMELIST_CLEAR, 0, 0);
                break;
            case 67:
                SetCategory(uint32_t(w), uint32_t(l));
                break;
            default:
                break;
        }
    }
};
uint32_t pPartyCategoryProc(FrameMsg* m, FrWord w, FrWord l) {
    return CtlInstance<CAtnPartyCategoryFrame>::Proc(m, w, l);
}

// The column header of the party list: a divider behind the column titles,
// each with its tip; message 64 (tournament kind) sets the round column.
struct CAtnPartyListHeader {
    FrameId frame;

    // The size is in bytes and includes the terminator: a text of 5 units takes (5 + 1) * 2 = 12
    // bytes.
    static void Tip(FrameId f, uint32_t tip) {
        const EncodedText t = TextEncodeId(tip);
        FrSetTip(f, 1024, UiTipText, t, (StrLenW(t) + 1) * sizeof(char16_t));
        FrSetTipPlacement(f, 10, 3, FrPoint{0, 0});
    }

    void OnCreate(FrWord) {
        FrSetFont(frame, 3);
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 0, UiCtlDivider, 0, nullptr);
        // Entry 0 is the divider. Entry 2 is the round column, whose title and tip come later with
        // message 64.
        static const uint32_t kTexts[6] = {0, 59851, 0, 59853, 59852, 61754};
        static const uint32_t kTips[6] = {0, 61752, 0, 61751, 61753, 61755};
        for (uint32_t id = 1; id < 6; ++id) {
            const FrameId t =
                FrCreate(frame, id == 2 ? 0x20800 : 0x21000, id, CtlTextProc, 0, nullptr);
            FrSetMouseFlags(t, FR_MOUSE_HOVER, 0);
            if (kTexts[id]) {
                CtlTextSetText(t, TextEncodeId(kTexts[id]));
                Tip(t, kTips[id]);
            }
        }
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_MEASURE) {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            // Takes all the width offered and one line of text with 6 to spare.
            m->size[0] = m->maxWidth;
            m->size[1] = FrGetFontHeight(frame) + 6;
        } else if (msg->msgId == FR_MSG_LAYOUT) {
            FrameRect r = pRect(w);
            // The divider is placed on the same space as the titles. The columns then follow in
            // the order 1, 5, 4, 3, and column 2 fills the rest.
            MarginsPlace(FrGetChild(frame, 0), 33, &r, nullptr);
            MarginsInset(12, &r, 4);
            MarginsConstraint c40{MARGINS_FIXED_WIDTH, 40, 0, 0, 0, 0, 0};
            MarginsConstraint c100{MARGINS_FIXED_WIDTH, 100, 0, 0, 0, 0, 0};
            MarginsConstraint c80{MARGINS_FIXED_WIDTH, 80, 0, 0, 0, 0, 0};
            MarginsPlace(FrGetChild(frame, 1), 148, &r, &c40);
            MarginsInset(4, &r, 2);
            MarginsPlace(FrGetChild(frame, 5), 152, &r, &c100);
            MarginsInset(8, &r, 2);
            MarginsPlace(FrGetChild(frame, 4), 152, &r, &c80);
            MarginsInset(8, &r, 2);
            MarginsPlace(FrGetChild(frame, 3), 152, &r, &c80);
            MarginsInset(8, &r, 2);
            MarginsPlace(FrGetChild(frame, 2), 48, &r, nullptr);
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != 64) return;
        const FrameId round = FrGetChild(frame, 2);
        // Kind 1 gets its own title and tip; the other kinds share the second pair.
        CtlTextSetText(round, TextEncodeId(w == 1 ? 59849 : 59850));
        Tip(round, w == 1 ? 61749 : 61750);
    }
};
uint32_t pPartyListHeaderProc(FrameMsg* m, FrWord w, FrWord l) {
    return CtlInstance<CAtnPartyListHeader>::Proc(m, w, l);
}

// Shows the parties of one round in category blocks. Message 65 picks tournament and round and
// only empties the list; the rows appear with message 64, which reads the client's records afresh.
struct CAtnPartyListFrame {
    FrameId frame;
    uint32_t round;
    // Set by Rebuild before any block is made, because Category and Fill pass it on to blocks and
    // rows.
    uint32_t phase;
    uint32_t plain;
    uint32_t tournamentId;

    // The category blocks' list, the content of the scrolling view (child 0).
    FrameId Blocks() const { return CtlQuery7FFFFFFC(FrGetChild(frame, 0)); }

    void OnCreate(FrWord) {
        phase = ATN_PHASE_NONE;
        plain = 2;
        static const CtlViewContent kBlocks{0x1000, CtlFrameListProc, 0};
        const FrameId view =
            FrCreate(frame, 0x8000, 0, CtlViewProc, reinterpret_cast<FrWord>(&kBlocks), nullptr);
        FrPushHandler(view, UiCtlViewSkin, 0);
        // The header belongs to the view and not to the scrolled content, so Rebuild can switch it
        // through the view.
        CtlViewSetHeader(view, 0, pPartyListHeaderProc, 0);
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, 1, CtlTextProc, 0, nullptr);
    }

    // Finds the block of a category or adds it, using the category as child id. A new block must
    // get message 67 before its rows, so that its header and open state are set.
    FrameId Category(uint32_t c) {
        if (const FrameId f = FrGetChild(Blocks(), c)) return f;
        CtlFrameListAddItem item{0, c, pPartyCategoryProc, 0};
        FrSendMsg(Blocks(), CTLFRAMELIST_ADDITEM, reinterpret_cast<FrWord>(&item), 0);
        const FrameId f = FrGetChild(Blocks(), c);
        FrSendMsg(f, 67, c, phase);
        return f;
    }

    // Lists one category's parties in the order AtnPartyListOrder gives. A category without
    // parties still gets its block, since the block is made first.
    void Fill(uint32_t c, bool paired) {
        const FrameId block = Category(c);
        Array<AtnPartyEntry> order;
        AtnPartyListOrder(tournamentId, round, c, paired, order);
        for (const AtnPartyEntry& e : order) {
            const CAtnRowDesc d{c, phase, e.slot, MsCliTournGetParty(tournamentId, round, e.index)};
            if (d.party) FrSendMsg(block, 64, reinterpret_cast<FrWord>(&d), 0);
        }
    }

    // Builds the whole list again. Without a record the count is 0 and the phase is none, so the
    // switch is skipped and the empty text shows.
    void Rebuild() {
        FrSendMsg(Blocks(), CTLFRAMELIST_CLEAR, 0, 0);
        const TournamentRec* rec = MsCliTournGet(tournamentId);
        const uint32_t count = rec ? MsCliTournGetPartyCount(tournamentId, round) : 0;
        phase = rec ? AtnTournamentGetPhase(rec) : ATN_PHASE_NONE;
        const bool paired = plain == 0;
        if (count) {
            // Registration has one block without header, a tournament not yet started has category
            // 1 only, a running one has both categories and a finished one has category 2 only.
            switch (phase) {
                case 0:
                    Fill(0, false);
                    break;
                case 1:
                    Fill(1, paired);
                    break;
                case 2:
                    Fill(1, paired);
                    Fill(2, false);
                    break;
                default:
                    Fill(2, paired);
                    break;
            }
        }
        FrShow(FrGetChild(frame, 0), count != 0);
        // In the registration phase the rows show names alone, so the column titles are hidden
        // with the columns.
        FrSendMsg(FrGetChild(frame, 0), CTLVIEW_SHOWHEADER, count != 0 && phase != 0, 0);
        const FrameId empty = FrGetChild(frame, 1);
        FrShow(empty, count == 0);
        if (count == 0) CtlTextSetText(empty, TextEncodeId(phase ? 61759 : 61758));
        FrInvalidateLayout(frame);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) {
            for (uint32_t id : {0u, 1u}) {
                // Each child gets a fresh full rectangle: the view and the empty text lie on the
                // same space and only one is shown at a time.
                FrameRect r = pRect(w);
                MarginsPlace(FrGetChild(frame, id), 96, &r, nullptr);
            }
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == 64) Rebuild();
        if (msg->msgId == 65 && w) {
            // The two words are copied at once, since the sender keeps them on its stack.
            const auto* r = reinterpret_cast<const uint32_t*>(w);
            tournamentId = r[0];
            round = r[1];
            // The old round's rows go now, before the new parties have arrived.
            FrSendMsg(Blocks(), CTLFRAMELIST_CLEAR, 0, 0);
            const TournamentRec* rec = MsCliTournGet(tournamentId);
            if (const FrameId header = CtlViewGetHeader(FrGetChild(frame, 0)))
                FrSendMsg(header, 64, rec ? rec->kind : 0, 0);
        }
        if (msg->msgId == 66) plain = uint32_t(w);
    }
};

}  // namespace

// ---- Display-mode menu items -----------------------------------------------------------

namespace {

// Lists A (the mode icons), B (the button backs) and C (the hover frame).
constexpr UiArtListFile kModeFiles[3] = {{19, 7, 18, {24, 24}, {128, 32}, 293024, 4},
                                         {19, 7, 18, {24, 24}, {64, 64}, 293022, 3},
                                         {21, 14, 0x100000, {32, 32}, {32, 32}, 152636, 1}};
// One image set shared by the frames of this class; it is filled and emptied by the class messages
// in AtnViewModeItem.
UiArtListSet<3>& pModeImages() {
    static UiArtListSet<3> m;
    return m;
}

}  // namespace

// Chooses list and cell for one painted part. It returns false for an unknown part or a content
// value above 1 and then leaves both outputs untouched.
bool AtnViewModeItemImage(uint32_t part, uint32_t value, uint32_t* list, uint32_t* cell) {
    switch (part) {
        case UI_TOGGLE_PART_BACK_ON:
            *list = ATN_MODE_LIST_B;
            *cell = 2;
            return true;
        case UI_TOGGLE_PART_BACK_OFF:
            *list = ATN_MODE_LIST_B;
            *cell = 1;
            return true;
        case UI_TOGGLE_PART_HIGHLIGHT:
            *list = ATN_MODE_LIST_C;
            *cell = 0;
            return true;
        case UI_TOGGLE_PART_CONTENT_ON:
        case UI_TOGGLE_PART_CONTENT_OFF: {
            if (value > 1) return false;
            const uint32_t m = value == 0 ? 1 : 0;
            *list = ATN_MODE_LIST_A;
            *cell = 2 * m + (part == UI_TOGGLE_PART_CONTENT_ON ? 1 : 0);
            return true;
        }
        default:
            return false;
    }
}

// The frame class used both for the menu's button and for its entries. It loads the images on
// class start and releases them on class stop; both must stay paired for the shared set.
uint32_t AtnViewModeItem(FrameMsg* msg, FrWord w, FrWord l) {
    UiArtListSet<3>& im = pModeImages();
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            // The menu's button toggles; the entries' icons are created inert.
            UiCtlToggleBtnInherit(reinterpret_cast<FrameClassInfo*>(w));
            return 0;
        case FR_MSG_CLASS_START:
            im.Take(kModeFiles, "AtnViewModeItem: lists loaded twice");
            return 0;
        case FR_MSG_CLASS_STOP:
            im.Release();
            return 0;
        case FR_MSG_PAINT_RECT: {
            const auto* p = reinterpret_cast<const FramePaintRectMsg*>(w);
            uint32_t list = 0, cell = 0;
            // If the part is unknown or its list is not loaded, nothing is drawn, yet the message
            // still counts as handled.
            if (p && AtnViewModeItemImage(p->partCode, p->word, &list, &cell) && im[list])
                FrContentAddImage(msg->frameId, p->rect, im[list], cell, p->layer, p->outItem);
            return 1;
        }
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            m->size[0] = 24;
            m->size[1] = 24;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

namespace {

// ---- Party view ----------------------------------------------------------------------------

struct CAtnViewPartiesFrame {
    FrameId frame;
    // Kept from the last look at the record, so that message 68 can tell whether the round list
    // must be rebuilt.
    uint32_t roundCount;
    uint32_t round;
    uint32_t phase;
    uint32_t tournamentId;

    void OnCreate(FrWord) {
        // No real phase has this value, so the mode menu stays hidden and the first real phase
        // counts as a change.
        phase = ATN_PHASE_NONE;
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, 0, AtnTournamentDetail, 0, nullptr);
        pButton(frame, 1, 27);
        pButton(frame, 2, 40);
        FrSetFont(FrCreate(frame, 0x20100, 3, CtlTextProc, 0, nullptr), 8);
        FrPushHandler(FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, 4, CtlDropListProc, 0, nullptr),
                      UiCtlDropListSkin, 0);
        const UiCtlDropMenuCreate menu{AtnViewModeItem, 0};
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, 5, UiCtlDropMenu,
                 reinterpret_cast<FrWord>(&menu), nullptr);
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, 6, AtnPartyList, 0, nullptr);
    }

    // The page goes back or closes when its tournament is gone.
    const TournamentRec* Record() {
        // Returns null after asking the parent to go back (6) when the back button is shown, or to
        // close (7) otherwise. Closing can free this instance, so a caller must not touch its
        // members after null.
        const TournamentRec* r = tournamentId ? MsCliTournGet(tournamentId) : nullptr;
        if (!r) FrNotifyParent(frame, FrIsShown(FrGetChild(frame, 1)) ? 6 : 7, 0, 0);
        return r;
    }

    // Rebuilds the round list from roundCount, phase and round, which must be current before the
    // call.
    void Rounds() {
        const FrameId list = FrGetChild(frame, 4);
        const uint32_t registered = MsCliTournGetRegisteredRound(tournamentId);
        FrSendMsg(list, CTLDROPLIST_CLEAR, 0, 0);
        FrShow(list, roundCount != 0);
        for (uint32_t r = 1; r <= roundCount; ++r) {
            // During registration every round gets the same form of text. Later, the round the
            // player is registered in stands out with its own.
            const uint32_t text = phase == 0 ? 63454 : r == registered ? 63060 : 63059;
            CtlDropListAddItem(list, TextEncodeFmt(text, TEXT_PARAM_NUM1, r, TEXT_PARAM_END), r);
        }
        // Rounds count from 1 and list entries from 0, so round 3 selects entry 2. Round 0, not
        // chosen yet, selects nothing.
        if (round >= 1 && round - 1 < roundCount) FrSendMsg(list, CTLDROPLIST_SELECT, round - 1, 0);
        FrInvalidateLayout(frame);
    }

    // The menu's button shows the mode, and its tip names it.
    void ModeShow(uint32_t mode) {
        const FrameId menu = FrGetChild(frame, 5);
        FrSendMsg(menu, UI_DROPMENU_SET_VALUE, mode, 0);
        FrameId button = 0;
        FrSendMsg(menu, UI_DROPMENU_GET_BUTTON, 0, reinterpret_cast<FrWord>(&button));
        // Without a button there is nothing to attach the tip to; the menu's value is already set.
        if (!button) return;
        const EncodedText text = TextEncodeId(mode == 0 ? 64052 : 64054);
        FrSetTip(button, 0, UiTipText, text, (StrLenW(text) + 1) * sizeof(char16_t));
    }

    // The opened menu lists the paired (1) and the plain (0) display.
    static void ModeFill(FrameId menu) {
        const UiCtlDropMenuEntryRec paired{1, {nullptr, AtnViewModeItem, 1, TextEncodeId(64053)}};
        const UiCtlDropMenuEntryRec plain{0, {nullptr, AtnViewModeItem, 0, TextEncodeId(64051)}};
        FrSendMsg(menu, UI_DROPMENU_ADD, reinterpret_cast<FrWord>(&paired), 0);
        FrSendMsg(menu, UI_DROPMENU_ADD, reinterpret_cast<FrWord>(&plain), 0);
    }

    void ModeMenu() {
        // The menu shows in phases 1 to 3 and only when there are rounds, as the registration list
        // has one order.
        FrShow(FrGetChild(frame, 5), phase != 0 && phase != ATN_PHASE_NONE && roundCount != 0);
        FrInvalidateLayout(frame);
    }

    // States 0 and 5 share a text, state 1 has its own, and the remaining states show the progress
    // text.
    void Status(const TournamentRec* r) {
        EncodedText t =
            r->state == 0 || r->state == 5 ? TextEncodeId(59860)
            : r->state == 1
                ? TextEncodeId(59858)
                : TextEncodeFmt(
                      73505, TEXT_PARAM_TEXT1,
                      AtnTextOrNone(ConstTournamentGetText(r->type, r->progressLimit, r->progress)),
                      TEXT_PARAM_END);
        CtlTextSetText(FrGetChild(frame, 3), t);
    }

    // The window's messages: 69 sets the tournament, 66 the round and 67 the display mode, in that
    // order when a tournament opens. 68 rereads the record for the detail pane and round list, and
    // 65 rebuilds the parties. 64 shows or hides the back button.
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case 64:
                // The window sends 0 after opening a tournament from outside its list; with the
                // button hidden, Record closes the window instead of going back.
                FrShow(FrGetChild(frame, 1), w != 0);
                FrInvalidateLayout(frame);
                break;
            case 65:
                // Ignored until both tournament and round are known, as there would be no list to
                // ask for.
                if (!tournamentId || !round) break;
                if (const TournamentRec* r = Record()) {
                    FrSendMsg(FrGetChild(frame, 6), 64, 0, 0);
                    FrSendMsg(FrGetChild(frame, 0), kMsgRefresh, 0, 0);
                    Status(r);
                }
                break;
            case 66: {
                ASSERTMSG(w != 0, "AtnViewParties: round 0");
                round = uint32_t(w);
                const FrameId list = FrGetChild(frame, 4);
                // Checked against the number of entries, so a round past the end of the list is
                // kept but not selected.
                if (round - 1 < CtlQuery68P(list))
                    FrSendMsg(list, CTLDROPLIST_SELECT, round - 1, 0);
                // The party list takes both words together, which is why message 69 must have set
                // the tournament before 66.
                const uint32_t rec[2] = {tournamentId, round};
                FrSendMsg(FrGetChild(frame, 6), 65, reinterpret_cast<FrWord>(rec), 0);
                break;
            }
            case 67: {
                const uint32_t mode = uint32_t(w);
                // The mode is saved, shown on the button and passed to the party list, but nothing
                // is listed again here; the window follows with message 65.
                PrSetNumber(PR_NUMBER_AUTO_TOURN_PARTY_SORT, mode);
                ModeShow(mode);
                FrSendMsg(FrGetChild(frame, 6), 66, mode, 0);
                break;
            }
            case 68: {
                if (!tournamentId) break;
                const TournamentRec* r = Record();
                if (!r) break;
                FrSendMsg(FrGetChild(frame, 0), kMsgRefresh, 0, 0);
                // Compared before the new count is stored, because Rounds needs the new value.
                const bool countChanged = r->roundCount != roundCount;
                roundCount = r->roundCount;
                const uint32_t p = AtnTournamentGetPhase(r);
                // A new phase changes the texts of the rounds and whether the menu is shown; a new
                // count alone changes only the round list.
                if (p != phase) {
                    phase = p;
                    ModeMenu();
                    Rounds();
                } else if (countChanged) {
                    Rounds();
                }
                break;
            }
            case 69: {
                tournamentId = uint32_t(w);
                FrSendMsg(FrGetChild(frame, 0), kMsgSetId, tournamentId, 0);
                // Read from the client directly and not through Record: a missing tournament gives
                // 0 rounds here, and the close request comes with a later refresh.
                const TournamentRec* r = MsCliTournGet(tournamentId);
                roundCount = r ? r->roundCount : 0;
                if (r) phase = AtnTournamentGetPhase(r);
                Rounds();
                ModeMenu();
                break;
            }
            default:
                break;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Upwards, 6 means back, 7 close, 8 another round and 9 another display mode.
            if (n->childId == 1 && n->code == 6) FrNotifyParent(frame, 6, 0, 0);
            if (n->childId == 2 && n->code == 6) FrNotifyParent(frame, 7, 0, 0);
            // The list's entry index becomes a round number: entry 0 is round 1.
            if (n->childId == 4 && n->code == CTLDROPLIST_NOTIFY_SELECTED)
                FrNotifyParent(frame, 8, CtlQuery70P(n->frame) + 1, 0);
            // The menu's entries are added each time it opens, into the frame that sent the
            // notification.
            if (n->childId == 5 && n->code == UI_DROPMENU_NOTIFY_OPENED) ModeFill(n->frame);
            if (n->childId == 5 && n->code == UI_DROPMENU_NOTIFY_CHOSEN)
                FrNotifyParent(frame, 9, n->word1, 0);
            return;
        }
        if (msg->msgId != FR_MSG_LAYOUT) return;
        FrameRect r = pRect(w);
        const float font = FrGetFontHeight(frame);
        MarginsPlace(FrGetChild(frame, 0), 0x130, &r, nullptr);
        MarginsInset(16, &r, font);
        // The strip of the mode menu, the round list and the status line.
        FrameRect r2 = r;
        float strip = 0;
        FrSize sizes[3] = {};
        const uint32_t ids[3] = {5, 4, 3};
        // First pass: measure each visible child on a copy of the strip to find the tallest.
        // Hidden ones keep size 0 and are skipped again in the second pass.
        for (uint32_t i = 0; i < 3; ++i) {
            const FrameId f = FrGetChild(frame, ids[i]);
            if (!FrIsShown(f)) continue;
            FrameRect m = r2;
            MarginsMeasure(f, i < 2 ? 152 : 20, &m, &sizes[i], nullptr);
            strip = std::max(strip, sizes[i].height);
        }
        // The strip is cut to the tallest child but never below the available space: top 300 and
        // height 24 give bottom 276.
        r2.bottom = std::max(r2.bottom, r2.top - strip);
        for (uint32_t i = 0; i < 3; ++i) {
            MarginsConstraint c{9, sizes[i].width, sizes[i].height, 0, 0, 0, 0};
            pPlace(FrGetChild(frame, ids[i]), i < 2 ? 0x8A : 6, &r2, &c);
        }
        r.top = r2.bottom;
        MarginsInset(16, &r, font / 2);
        FrameRect r3 = r;
        MarginsConstraint c{MARGINS_MIN_WIDTH, 120, 0, 0, 0, 0, 0};
        // Close is placed first. A hidden back button is skipped by pPlace and leaves no gap.
        MarginsPlace(FrGetChild(frame, 2), 0x89, &r3, &c);
        pPlace(FrGetChild(frame, 1), 9, &r3, &c);
        // The constraint returns the placed height in outHeight, so the party list ends a line of
        // text above the buttons.
        MarginsInset(1, &r3, font + c.outHeight);
        r.bottom = r3.bottom;
        MarginsPlace(FrGetChild(frame, 6), 96, &r, nullptr);
    }
};

// ---- Window --------------------------------------------------------------------------------

struct CAtnMainFrame;
// The window that was created last, or null; AtnMainGetState reads it without needing a message.
CAtnMainFrame*& pLive() {
    static CAtnMainFrame* live = nullptr;
    return live;
}

// The window switches between its parties page (child 0) and its list page (child 1). Open chooses
// the page, Switch shows it, Request asks the server, Refresh brings the page's records up to date
// and Rebuild its rows. Client events enter at Refresh or Rebuild and do not send a new request.
struct CAtnMainFrame {
    FrameId frame;
    uint32_t round;
    uint32_t tournamentId;
    // Says which page the messages go to; it is none only until OnCreate opens the list.
    uint32_t mode;

    FrameId Parties() const { return FrGetChild(frame, 0); }
    FrameId List() const { return FrGetChild(frame, 1); }

    void OnCreate(FrWord w) {
        mode = ATN_MODE_NONE;
        const auto* rec = reinterpret_cast<const uint32_t*>(pCreateParam(w));
        // The character client keeps plain names: text 8 shows one as it stands.
        const char16_t* name =
            rec && AgAgentIsValid(rec[0]) ? CharCliAgentGetName(rec[0]) : nullptr;
        FrSetCaption(frame, name ? TextEncodeFmt(8, TEXT_PARAM_STR1, name, TEXT_PARAM_END)
                                 : TextEncodeId(63120));
        FrCreate(frame, 0, 0, AtnViewParties, 0, nullptr);
        FrCreate(frame, 0, 1, AtnTournamentList, 0, nullptr);
        static const uint32_t kEvents[] = {MS_EVENT_TOURN_LIST, MS_EVENT_TOURN_CHANGED,
                                           MS_EVENT_TOURN_ROUND, ATN_EVENT_QUERY_OPEN};
        for (uint32_t e : kEvents) FrSubscribe(frame, e);
        // Set before the broadcast, so a receiver that asks for the window's state already finds
        // it.
        pLive() = this;
        FrBroadcast(ATN_EVENT_OPEN_STATE, 1, 0);
        // Runs last: it sends messages to both pages, which must exist by then.
        Open(0, 0);
    }
    ~CAtnMainFrame() {
        // Cleared only if it still points here, so a window created in the meantime stays
        // registered.
        if (pLive() == this) pLive() = nullptr;
        FrBroadcast(ATN_EVENT_OPEN_STATE, 0, 0);
    }

    // Tournament 0 means the list page. Otherwise the page gets the tournament, the round and the
    // saved mode in that order, and round 0 lets AtnMainChooseRound pick one. The result tells
    // whether the window still exists.
    bool Open(uint32_t t, uint32_t r) {
        if (t == 0) return Switch(ATN_MODE_LIST);
        tournamentId = t;
        FrSendMsg(Parties(), 69, t, 0);
        round = AtnMainChooseRound(t, r);
        FrSendMsg(Parties(), 66, round, 0);
        FrSendMsg(Parties(), 67, PrGetNumber(PR_NUMBER_AUTO_TOURN_PARTY_SORT), 0);
        return Switch(ATN_MODE_PARTIES);
    }

    // Each returns false when the window closed meanwhile (the page asks for
    // it when its tournament is gone): the instance is then freed.
    bool Switch(uint32_t m) {
        // The mode is set first, since Request, Refresh and Rebuild all act by it. Rebuild runs
        // only if the refresh left the window alive.
        mode = m;
        FrShow(Parties(), m != ATN_MODE_LIST);
        FrShow(List(), m == ATN_MODE_LIST);
        Request();
        return Refresh() && Rebuild();
    }

    // Asks for the parties of the shown round, which is needed on the parties page only, and
    // starts the timer in either mode.
    void Request() {
        if (mode == ATN_MODE_PARTIES) {
            ASSERTMSG(tournamentId && round, "AtnMain: a request without tournament and round");
            MsCliTournRequestParties(tournamentId, round);
        }
        FrSetTimer(frame, 0, ATN_REQUEST_SECONDS);
    }
    bool Refresh() {
        // The frame id is copied because a page may close the window while it handles the message;
        // reading a member afterwards would touch freed memory.
        const FrameId self = frame;
        if (mode == ATN_MODE_PARTIES) {
            FrSendMsg(Parties(), 68, 0, 0);
        } else if (mode == ATN_MODE_LIST) {
            FrSendMsg(List(), 64, 0, 0);
            // The registration marks are set after the rows are rebuilt, so that new rows get
            // theirs too.
            if (FrIsValid(self)) FrSendMsg(List(), 65, 0, 0);
        }
        return FrIsValid(self) != 0;
    }
    bool Rebuild() {
        const FrameId self = frame;
        if (mode == ATN_MODE_PARTIES) FrSendMsg(Parties(), 65, 0, 0);
        // Must come before the timer calls, which use the frame member.
        if (!FrIsValid(self)) return false;
        // The timer starts over, so the next request comes a full interval after the latest
        // rebuild.
        FrKillTimer(frame, 0);
        FrSetTimer(frame, 0, ATN_REQUEST_SECONDS);
        return true;
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_LAYOUT:
                for (uint32_t id : {0u, 1u}) {
                    // Both pages get the whole client area, as only one of them is visible.
                    FrameRect r = pRect(w);
                    MarginsPlace(FrGetChild(frame, id), 96, &r, nullptr);
                }
                break;
            case FR_MSG_TIMER:
                // Each tick sends a request, and Request sets the timer again for the next one.
                if (reinterpret_cast<const FrTimerMsg*>(w)->timerId == 0) Request();
                break;
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // The same codes mean different things per page: 6 goes back to the list from the
                // parties page but closes the window from the list page.
                if (n->childId == 0) {
                    if (n->code == 6) Open(0, 0);
                    if (n->code == 7) FrClose(frame);
                    // The tournament stays and the chosen round comes in word 1; Open stores it as
                    // the remembered one.
                    if (n->code == 8) Open(tournamentId, uint32_t(n->word1));
                    if (n->code == 9) {
                        // The page must know the new mode before the rows are rebuilt; no new
                        // request is needed, since the records are the same.
                        FrSendMsg(Parties(), 67, n->word1, 0);
                        Rebuild();
                    }
                } else if (n->childId == 1) {
                    if (n->code == 6) FrClose(frame);
                    if (n->code == 8) Open(uint32_t(n->word1), 0);
                }
                break;
            }
            default:
                break;
        }
    }

    // Message 64 opens the tournament that w points to; the others are the subscribed events.
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case 64:
                // Open returns false when the window has gone, and the page must not be looked up
                // then. The 0 sent next hides the back button.
                if (w && Open(*reinterpret_cast<const uint32_t*>(w), 0))
                    FrSendMsg(Parties(), 64, 0, 0);
                break;
            case MS_EVENT_TOURN_LIST:
                // This event updates only the marks, and only while the list page is shown.
                if (mode == ATN_MODE_LIST) FrSendMsg(List(), 65, 0, 0);
                break;
            case MS_EVENT_TOURN_CHANGED:
                if (Refresh()) Rebuild();
                break;
            case MS_EVENT_TOURN_ROUND:
                // A round that arrives for another tournament, or for a round the player has left,
                // causes no rebuild.
                if (uint32_t(w) == tournamentId && uint32_t(l) == round) Rebuild();
                break;
            case ATN_EVENT_QUERY_OPEN:
                // An open window answers by writing 1; without one, the caller's value stays as it
                // was.
                if (w) *reinterpret_cast<uint32_t*>(w) = 1;
                break;
            default:
                break;
        }
    }
};

}  // namespace

// The window procedure: CtlInstance ties a CAtnMainFrame to the frame and calls its handlers. The
// procedures below do the same for the pages and panes.
uint32_t AtnMain(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CAtnMainFrame>::Proc(msg, w, l);
}
uint32_t AtnTournamentDetail(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CAtnTournamentDetailFrame>::Proc(msg, w, l);
}
uint32_t AtnTournamentList(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CAtnTournamentListPage>::Proc(msg, w, l);
}
uint32_t AtnViewParties(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CAtnViewPartiesFrame>::Proc(msg, w, l);
}
uint32_t AtnPartyList(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CAtnPartyListFrame>::Proc(msg, w, l);
}

// Gives mode, tournament and round of the live window. With no live window, or when the id is
// another frame's, the result is mode none and zeros.
AtnMainState AtnMainGetState(FrameId window) {
    const CAtnMainFrame* m = pLive();
    if (!m || m->frame != window) return AtnMainState{ATN_MODE_NONE, 0, 0};
    return AtnMainState{m->mode, m->tournamentId, m->round};
}
