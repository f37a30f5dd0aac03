#include "Products/Zv/Pt/PtRoster.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Pt/PtRows.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kListStyle = 0x300, kLists = 2, kKinds = 10;
constexpr uint32_t kMouseEnabled = 17;
// Every henchman of a party left at once {party id}.
constexpr uint32_t kEventHenchmenCleared = 0x1000011a;
constexpr uint32_t kRosterEvents[] = {PY_EVENT_HENCHMAN_ADDED, PY_EVENT_HENCHMAN_REMOVED,
                                      kEventHenchmenCleared, PY_EVENT_PLAYER_ADDED,
                                      PY_EVENT_PLAYER_REMOVED};

struct CRoster {
    FrameId frame;
    uint32_t partyId;
    uint32_t changed;
    PtSelection selection;
    uint32_t counts[kKinds];
    uint32_t total;

    FrameId List(uint32_t id) const { return FrGetChild(frame, id); }
    uint32_t RowStyle() const { return FrTestStyle(frame, 0x1fff); }

    void OnCreate(FrWord w) {
        partyId = w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
        if (FrTestStyle(frame, PT_ROSTER_STYLE_INVITES)) return;
        for (uint32_t id = 0; id < kLists; ++id)
            FrCreate(frame, kListStyle, id, CtlFrameListProc, 0, nullptr);
        for (uint32_t i = 0; const PartyClient::Player* p = PyCliGetPlayer(partyId, i); ++i)
            AddPlayer(p);
        for (uint32_t i = 0; const PartyClient::Henchman* h = PyCliGetHenchman(partyId, i); ++i)
            AddHenchman(h);
        for (uint32_t e : kRosterEvents) FrSubscribe(frame, e);
    }

    void AddRow(uint32_t list, uint32_t key, FrameProc proc, const void* entry, uint32_t kind) {
        const PtMemberEvent record{partyId, entry};
        const FrameId row =
            CtlQuery65Args4(List(list), RowStyle(), key, proc, reinterpret_cast<FrWord>(&record));
        if (row) FrEnable(row, FrIsEnabled(frame));
        CountUp(kind);
    }

    void AddPlayer(const PartyClient::Player* p) {
        if (!p || !p->playerId || CtlQuery69W(List(PT_ROSTER_PLAYERS), p->playerId)) {
            LogPrintfA(kLogError, "PtRoster: player %u of party %u listed twice or unnamed",
                       p ? p->playerId : 0, partyId);
            return;
        }
        AddRow(PT_ROSTER_PLAYERS, p->playerId, PtPlayerRowProc, p, PT_SELECT_PLAYER);
    }

    void AddHenchman(const PartyClient::Henchman* h) {
        if (!h || !h->agentId || CtlQuery69W(List(PT_ROSTER_HENCHMEN), h->agentId)) {
            LogPrintfA(kLogError, "PtRoster: henchman %u of party %u listed twice or unnamed",
                       h ? h->agentId : 0, partyId);
            return;
        }
        AddRow(PT_ROSTER_HENCHMEN, h->agentId, PtHenchmanRowProc, h, PT_SELECT_HENCHMAN);
    }

    void RemoveRow(uint32_t list, uint32_t key, uint32_t kind) {
        if (!CtlQuery69W(List(list), key)) {
            LogPrintfA(kLogError, "PtRoster: no row %u to remove from list %u", key, list);
            return;
        }
        if (selection.kind == kind && selection.id == key) ClearSelection();
        FrSendMsg(List(list), CTLFRAMELIST_REMOVEITEM, key, 0);
        CountDown(kind, 1);
    }

    void ClearHenchmen() {
        if (selection.kind == PT_SELECT_HENCHMAN) ClearSelection();
        FrSendMsg(List(PT_ROSTER_HENCHMEN), CTLFRAMELIST_CLEAR, 0, 0);
        CountDown(PT_SELECT_HENCHMAN, counts[PT_SELECT_HENCHMAN]);
    }

    void CountUp(uint32_t kind) {
        ++counts[kind];
        changed = 1;
        if (total++ == 0) FrNotifyParent(frame, 6, 1, 0);
    }

    void CountDown(uint32_t kind, uint32_t n) {
        ASSERTMSG(kind < kKinds && counts[kind] >= n && total >= n, "PtRoster: negative count");
        if (!n) return;
        counts[kind] -= n;
        total -= n;
        changed = 1;
        if (total == 0) FrNotifyParent(frame, 6, 0, 0);
    }

    FrameId RowOf(const PtSelection& s) const {
        switch (s.kind) {
            case PT_SELECT_PLAYER:
                return CtlQuery69W(List(PT_ROSTER_PLAYERS), s.id);
            case PT_SELECT_HENCHMAN:
                return CtlQuery69W(List(PT_ROSTER_HENCHMEN), s.id);
            default:
                return 0;
        }
    }

    void ClearSelection() {
        PtSelection none{selection.kind, 0, selection.id};
        Select(none);
    }

    // PtRosterSelect: a valid record becomes the selection; an invalid one
    // clears it only when it names the current selection.
    void Select(const PtSelection& r) {
        if (!r.valid && (r.kind != selection.kind || r.id != selection.id)) return;
        if (r.valid && !RowOf(r)) {
            LogPrintfA(kLogError, "PtRoster: selection %u/%u names no row", r.kind, r.id);
            return;
        }
        if (selection.valid)
            if (const FrameId old = RowOf(selection)) {
                PtSelection off{selection.kind, 0, selection.id};
                FrSendMsg(old, 64, reinterpret_cast<FrWord>(&off), 0);
            }
        selection = r.valid ? r : PtSelection{};
        if (r.valid) FrSendMsg(RowOf(r), 64, reinterpret_cast<FrWord>(&selection), 0);
        FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(&selection), 0);
    }

    void OnEvent(uint32_t id, FrWord w, FrWord l) {
        if (static_cast<uint32_t>(w) != partyId) return;
        switch (id) {
            case PY_EVENT_PLAYER_ADDED:
                AddPlayer(reinterpret_cast<const PartyClient::Player*>(l));
                break;
            case PY_EVENT_PLAYER_REMOVED:
                RemoveRow(PT_ROSTER_PLAYERS, static_cast<uint32_t>(l), PT_SELECT_PLAYER);
                break;
            case PY_EVENT_HENCHMAN_ADDED:
                AddHenchman(reinterpret_cast<const PartyClient::Henchman*>(l));
                break;
            case PY_EVENT_HENCHMAN_REMOVED:
                RemoveRow(PT_ROSTER_HENCHMEN, static_cast<uint32_t>(l), PT_SELECT_HENCHMAN);
                break;
            case kEventHenchmenCleared:
                ClearHenchmen();
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case 64:
                ASSERTMSG(w != 0, "PtRoster: no selection record");
                *reinterpret_cast<PtSelection*>(w) = selection;
                return;
            case 65:
                if (w) *reinterpret_cast<uint32_t*>(w) = changed;
                changed = 0;
                return;
            default:
                if (FrGetChild(frame, PT_ROSTER_PLAYERS)) OnEvent(msg->msgId, w, l);
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_ENABLE_CHANGED: {
                const uint32_t on = FrIsEnabled(frame);
                FrSetMouseFlags(frame, on ? kMouseEnabled : 0, on ? 0 : ~0u);
                for (uint32_t id = 0; id < kLists; ++id) {
                    FrameId row = 0;
                    uint32_t key = 0;
                    CtlSend67Args4(List(id), CTLFRAMELIST_WALK_FIRST, 0, &row, &key);
                    while (row) {
                        FrEnable(row, on);
                        const uint32_t at = key;
                        row = 0;
                        CtlSend67Args4(List(id), CTLFRAMELIST_WALK_NEXT, at, &row, &key);
                    }
                }
                return;
            }
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId >= kLists || n->code != CTLFRAMELIST_NOTIFY_ITEM) return;
                const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                if (item && item->code == 7 && item->word1)
                    Select(*reinterpret_cast<const PtSelection*>(item->word1));
                return;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                float h = 0;
                for (uint32_t id = 0; id < kLists; ++id)
                    if (const FrameId list = List(id); list && FrIsShown(list))
                        h += FrMeasure(list, FrSize{m->maxWidth, m->maxHeight}).height;
                m->size[0] = m->maxWidth;
                m->size[1] = h;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                float y = size.height;
                for (uint32_t id = 0; id < kLists; ++id) {
                    const FrameId list = List(id);
                    if (!list || !FrIsShown(list)) continue;
                    const float h = FrMeasure(list, FrSize{size.width, size.height}).height;
                    y -= h;
                    FrSetPosition(list, FrPoint{0, y}, FrSize{size.width, h});
                }
                return;
            }
        }
    }
};

}  // namespace

uint32_t PtRosterProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CRoster>::Proc(msg, w, l);
}
