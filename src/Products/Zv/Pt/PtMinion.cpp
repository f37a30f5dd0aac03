/*
 * Shows a party's minions in two collapsible groups, inside a window that holds this roster in a
 * scroll view. The roster sorts each agent into a list by its flags, fills itself at creation and
 * then follows the added and removed events of its own party. It notes whether its content has
 * changed; when the view reports a new size, the window reads and clears that note and resizes
 * only if it was set. Selections travel upward: a row notifies its list, the roster stores the
 * record and tells its parent.
 */
#include "Products/Zv/Pt/PtMinion.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Pt/PtRows.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/game/CharCliAgent.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kMinionListStyle = 0x300, kMinionHeaderStyle = 0xb00;
constexpr uint32_t kMinionMouseEnabled = 17;
// Indexed by list - 1, as the list ids start at 1.
constexpr uint32_t kMinionHeaderText[2] = {88052, 94075};
constexpr float kMinionRaise = 5, kMinionMinWidth = 200, kMinionMinHeight = 50;

struct CMinionRoster {
    FrameId frame;
    uint32_t partyId;
    // Set when a row comes or goes or a group is folded, and cleared by whoever reads it with
    // message 65.
    uint32_t changed;
    // The one selection shared by both lists; an empty record means none.
    PtSelection selection;

    FrameId List(uint32_t list) const { return FrGetChild(frame, list); }
    // A header's child id is its list's id plus 3. OnNotify goes back the same way with id - 3, so
    // the two must change together.
    FrameId Header(uint32_t list) const { return FrGetChild(frame, list + 3); }

    void OnCreate(FrWord w) {
        // The word is the address of a word holding the party id; without it the id is 0.
        partyId = w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
        for (uint32_t list = PT_MINION_LIST_SUMMONED; list <= PT_MINION_LIST_BOUND; ++list) {
            FrCreate(frame, kMinionListStyle, list, CtlFrameListProc, 0, nullptr);
            const EncodedText text = TextEncodeId(kMinionHeaderText[list - 1]);
            ASSERTMSG(text && *text, "PtMinionRoster: empty header text");
            const FrameId header = FrCreate(frame, kMinionHeaderStyle, list + 3, UiCtlGroupHeader,
                                            reinterpret_cast<FrWord>(text), nullptr);
            // Groups start open but with hidden headers. Add shows a header once its list has a
            // row, so an empty group takes no room for a title.
            FrSendMsg(header, UI_GROUP_SET_OPEN, 1, 0);
            FrShow(List(list), 1);
            FrShow(header, 0);
        }
        // Makes rows for the minions already present; the events subscribed below bring the later
        // ones.
        const uint32_t count = PyCliGetMinionCount(partyId);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t* agent = PyCliGetMinion(partyId, i);
            ASSERTMSG(agent != nullptr, "PtMinionRoster: missing minion entry");
            Add(agent);
        }
        FrSubscribe(frame, PY_EVENT_MINION_ADDED);
        FrSubscribe(frame, PY_EVENT_MINION_REMOVED);
    }

    // The list the agent's non-player flags choose; 0 (with a log line) for
    // an agent whose non-player row the character client does not know.
    static uint32_t ListOfAgent(uint32_t agentId) {
        const uint32_t* row = CharCliGetAgentModelRecord(agentId);
        if (!row) {
            LogPrintfA(kLogError, "PtMinionRoster: minion %u has no non-player row", agentId);
            return 0;
        }
        return PtMinionListOf(row[CHAR_RECORD_FLAGS]);
    }

    void Add(const uint32_t* agent) {
        const uint32_t agentId = *agent;
        const uint32_t list = ListOfAgent(agentId);
        if (!list) return;
        // The agent id is the row's key in the list, so a second row for it is refused and logged.
        if (CtlQuery69W(List(list), agentId)) {
            LogPrintfA(kLogError, "PtMinionRoster: minion %u listed twice", agentId);
            return;
        }
        // Handed over by address and valid only during the call that creates the row.
        const PtMemberEvent record{partyId, agent};
        const FrameId row = CtlQuery65Args4(List(list), FrTestStyle(frame, 0x1fff), agentId,
                                            PtTeamAgentProc, reinterpret_cast<FrWord>(&record));
        // OnEnable reaches only rows that exist when it runs, so a new row takes the current state
        // here.
        if (row) FrEnable(row, FrIsEnabled(frame));
        FrShow(Header(list), 1);
        changed = 1;
    }

    void Remove(uint32_t agentId) {
        // A removed agent may be gone from the character client already:
        // then its row is looked for in both lists.
        const uint32_t* row = CharCliGetAgentModelRecord(agentId);
        const uint32_t chosen = row ? PtMinionListOf(row[CHAR_RECORD_FLAGS]) : 0;
        for (uint32_t list = PT_MINION_LIST_SUMMONED; list <= PT_MINION_LIST_BOUND; ++list) {
            // A known agent is looked for in one list only. If its flags choose none, that is the
            // summoned list; a known bound agent skips straight to the bound list.
            if (row && list != (chosen ? chosen : PT_MINION_LIST_SUMMONED)) continue;
            if (!CtlQuery69W(List(list), agentId)) continue;
            FrSendMsg(List(list), CTLFRAMELIST_REMOVEITEM, agentId, 0);
            // Undoes what Add did to the header once the list is empty.
            if (CtlQuery71(List(list))) FrShow(Header(list), 0);
        }
        changed = 1;
    }

    // A valid record replaces the selection; an invalid one clears it only if it names the current
    // selection. If B is selected after A and A's deselection arrives late, it is ignored and B
    // stays. The parent hears only of accepted records, and a cleared selection reaches it as an
    // empty one.
    void Select(const PtSelection& r) {
        if (r.valid)
            selection = r;
        else if (r.kind == selection.kind && r.id == selection.id)
            selection = PtSelection{};
        else
            return;
        FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(&selection), 0);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case 64:
                ASSERTMSG(w != 0, "PtMinionRoster: no selection record");
                *reinterpret_cast<PtSelection*>(w) = selection;
                return;
            case 65:
                // Reading also resets, so a second query without a change in between gives 0.
                // Without an address the note is only cleared.
                if (w) *reinterpret_cast<uint32_t*>(w) = changed;
                changed = 0;
                return;
            // The second word differs between the two events: here it is the address of the agent
            // entry, in the removal the agent id itself.
            case PY_EVENT_MINION_ADDED:
                if (static_cast<uint32_t>(w) == partyId && l)
                    Add(reinterpret_cast<const uint32_t*>(l));
                return;
            case PY_EVENT_MINION_REMOVED:
                if (static_cast<uint32_t>(w) == partyId) Remove(static_cast<uint32_t>(l));
                return;
        }
    }

    void OnEnable() {
        const uint32_t on = FrIsEnabled(frame);
        FrSetMouseFlags(frame, on ? kMinionMouseEnabled : 0, on ? 0 : ~0u);
        for (uint32_t list = PT_MINION_LIST_SUMMONED; list <= PT_MINION_LIST_BOUND; ++list) {
            const FrameId l = List(list);
            // Skips a list that does not exist, so this can run before the children are made.
            if (!l) continue;
            FrSetMouseFlags(l, on ? kMinionMouseEnabled : 0, on ? 0 : ~0u);
            FrameId row = 0;
            uint32_t key = 0;
            CtlSend67Args4(l, CTLFRAMELIST_WALK_FIRST, 0, &row, &key);
            while (row) {
                FrEnable(row, on);
                // The walk reads the last key and writes the next one, hence the copy. The row is
                // set to 0 before the call so that a walk which finds nothing more ends the loop.
                const uint32_t at = key;
                row = 0;
                CtlSend67Args4(l, CTLFRAMELIST_WALK_NEXT, at, &row, &key);
            }
        }
    }

    void OnNotify(const FrameNotify* n) {
        const uint32_t id = n->childId;
        if ((id == PT_MINION_LIST_SUMMONED || id == PT_MINION_LIST_BOUND) &&
            n->code == CTLFRAMELIST_NOTIFY_ITEM) {
            // The list wraps a row's notification in its own, so the row's code and record are one
            // level further in. Only code 7 with a record is a selection.
            const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
            if (item && item->code == 7 && item->word1)
                Select(*reinterpret_cast<const PtSelection*>(item->word1));
        } else if ((id == PT_MINION_HEADER_SUMMONED || id == PT_MINION_HEADER_BOUND) &&
                   n->code == 6) {
            // Folding hides the list but keeps its rows. The height changes, so the layout is
            // redone and the change is noted for the window.
            FrShow(List(id - 3), n->word1 != 0);
            FrInvalidateLayout(frame);
            FrUpdateSize(frame);
            changed = 1;
        }
    }

    // The shown headers and lists from the upper edge down: list 1's header,
    // list 1, list 2's header, list 2.
    template <typename F>
    void EachShown(F&& f) const {
        // Shared by measuring and layout so that both count the same frames. Hidden headers and
        // folded lists are left out and take no height.
        for (uint32_t list = PT_MINION_LIST_SUMMONED; list <= PT_MINION_LIST_BOUND; ++list)
            for (const FrameId c : {Header(list), List(list)})
                if (c && FrIsVisible(c)) f(c);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_ENABLE_CHANGED:
                OnEnable();
                return;
            case FR_MSG_CHILD_NOTIFY:
                OnNotify(reinterpret_cast<const FrameNotify*>(w));
                return;
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                float h = 0;
                EachShown([&](FrameId c) {
                    h += FrMeasure(c, FrSize{m->maxWidth, m->maxHeight}).height;
                });
                m->size[0] = m->maxWidth;
                m->size[1] = h;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                // Larger y is higher up, so placing starts at the full height and works down. With
                // height 80, a header of 20 and a list of 60 get y = 60 and y = 0, drawn at 65 and
                // 5 after the raise. The raise is added only to the position, so it does not build
                // up from frame to frame.
                float y = size.height;
                EachShown([&](FrameId c) {
                    const float h = FrMeasure(c, FrSize{size.width, size.height}).height;
                    y -= h;
                    FrSetSize(c, FrSize{size.width, h});
                    FrMoveTo(c, FrPoint{0, y + kMinionRaise});
                });
                return;
            }
        }
    }
};

struct CMinionWindow {
    FrameId frame;

    // With no formation panel or observe pane the window keeps at least
    // (200, 50) and grows to its measured content.
    void Resize() {
        FrSetMinSize(frame, static_cast<uint32_t>(kMinionMinWidth),
                     static_cast<uint32_t>(kMinionMinHeight));
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(frame, &at, &size, nullptr, nullptr);
        // Before the window has a width there is nothing to measure against, and only the minimum
        // size is set.
        if (size.width == 0) return;
        const FrSize m = FrMeasure(frame, FrSize{size.width, 1e6f});
        // Keeps the position and ignores the current height: measured content of (180, 30) gives
        // (200, 50).
        FrSetPosition(
            frame, at,
            FrSize{std::max(m.width, kMinionMinWidth), std::max(m.height, kMinionMinHeight)});
    }

    void OnCreate(FrWord) {
        CtlViewContent content{0, PtMinionRosterProc, 0};
        FrCreate(frame, 0x8380, 0, UiCtlView, reinterpret_cast<FrWord>(&content), nullptr);
        PtSubscribePartyEvents(frame);
    }

    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        // Resizes for events of any party and without asking the roster whether something changed.
        if (PtIsPartyEvent(msg->msgId)) Resize();
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CLOSE_QUERY:
                FrNotifyParent(frame, 6, 0, w);
                return;
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId != 0 || n->code != 0x7fffffff) return;
                // Stays 0 if the view holds no roster, which then means no resize. As the query
                // clears the roster's note, a further size report caused by the resize itself
                // finds 0 and the chain ends.
                uint32_t changed = 0;
                if (const FrameId roster = CtlQuery7FFFFFFC(FrGetChild(frame, 0)))
                    FrSendMsg(roster, 65, reinterpret_cast<FrWord>(&changed), 0);
                if (changed) Resize();
                return;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                FrameId c = 0;
                // Takes the first child among ids 0 to 2; OnCreate makes child 0, so the search
                // normally stops there. Measuring before that child exists fails the assertion.
                for (uint32_t id = 0; id < 3 && !c; ++id) c = FrGetChild(frame, id);
                ASSERTMSG(c != 0, "PtMinionWindow: no content to measure");
                const FrSize s = FrMeasure(c, FrSize{m->maxWidth, m->maxHeight});
                m->size[0] = s.width;
                m->size[1] = s.height;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                if (const FrameId c = FrGetChild(frame, 0)) FrSetPosition(c, FrPoint{0, 0}, size);
                return;
            }
        }
    }
};

}  // namespace

// The bound flag is tested first, so an agent with both flags counts as bound. With neither the
// result is 0: Add then makes no row, and Remove falls back to the summoned list.
uint32_t PtMinionListOf(uint32_t npcFlags) {
    if (npcFlags & PT_MINION_FLAG_BOUND) return PT_MINION_LIST_BOUND;
    if (npcFlags & PT_MINION_FLAG_SUMMONED) return PT_MINION_LIST_SUMMONED;
    return 0;
}

uint32_t PtMinionRosterProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CMinionRoster>::Proc(msg, w, l);
}

uint32_t PtMinionWindowProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CMinionWindow>::Proc(msg, w, l);
}
