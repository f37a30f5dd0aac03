/*
 * Shows a party's members, or the invitations it received, as rows in frame lists and holds the
 * one selection among them. Creation fills the lists from the party client, and later events add
 * and remove rows. A row asks for the selection through its list; Select checks the record, tells
 * the old and the new row and passes the result to the parent. Player, henchman and invitation
 * rows are counted by kind, and the parent hears when their total leaves or reaches zero. Code
 * that removes a row settles the selection first, while the row can still be found.
 */
#include "Products/Zv/Pt/PtRoster.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pt/PtRows.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

// List ids run from 0 to kLists - 1, and the header ids 7 and 8 must stay outside that range
// because the notification code tells them apart by it. kKinds has to be above the highest
// selection kind, since counts is indexed by kind.
constexpr uint32_t kListStyle = 0x300, kLists = 6, kKinds = 10;
constexpr uint32_t kHeaderStyle = 0xb00;
// The entry rows put the same two numbers into their records, so both places have to change
// together.
constexpr uint32_t kSelectInvite = 4, kSelectSent = 5;
constexpr uint32_t kMouseEnabled = 17;
// Every henchman of a party left at once {party id}.
constexpr uint32_t kRosterEvents[] = {PY_EVENT_HENCHMAN_ADDED,   PY_EVENT_HENCHMAN_REMOVED,
                                      PY_EVENT_HENCHMEN_CLEARED, PY_EVENT_PLAYER_ADDED,
                                      PY_EVENT_PLAYER_REMOVED,   PY_EVENT_MINION_ADDED,
                                      PY_EVENT_MINION_REMOVED};

// The header over a list: pets (3) under 8, other minions (4) under 7.
uint32_t pHeaderOf(uint32_t list) { return list == 3 ? 8 : list == 4 ? 7 : 0; }

// changed is set by additions, removals and collapsing, and message 65 clears it. counts and total
// leave minions out, so notification 6 says nothing about them. A blank selection has valid, kind
// and id at 0.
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
        const bool invites = FrTestStyle(frame, PT_ROSTER_STYLE_INVITES) != 0;
        // An invitation roster has no member lists; a normal one has the four member lists and,
        // where allowed, the sent invitations.
        if (!invites) {
            for (const uint32_t id : {PT_ROSTER_PLAYERS, PT_ROSTER_HENCHMEN})
                FrCreate(frame, kListStyle, id, CtlFrameListProc, 0, nullptr);
            for (const uint32_t id : {uint32_t{PT_ROSTER_PETS}, uint32_t{PT_ROSTER_MINIONS}}) {
                FrCreate(frame, kListStyle, id, CtlFrameListProc, 0, nullptr);
                const EncodedText text = TextEncodeId(id == PT_ROSTER_PETS ? 51862 : 56559);
                ASSERTMSG(text && *text, "PtRoster: empty header text");
                const FrameId header =
                    FrCreate(frame, kHeaderStyle, pHeaderOf(id), UiCtlGroupHeader,
                             reinterpret_cast<FrWord>(text), nullptr);
                // The header starts open but hidden, with its list shown, so the first minion only
                // needs the header to be shown.
                FrSendMsg(header, UI_GROUP_SET_OPEN, 1, 0);
                FrShow(List(id), 1);
                FrShow(header, 0);
            }
        }
        // The invitations: received ones in the invitation roster, sent ones
        // in the normal roster; only where parties form (instance type 0).
        if (MsCliGetInstanceType() == 0) {
            const uint32_t list = invites ? PT_ROSTER_INVITES : PT_ROSTER_SENT;
            FrCreate(frame, kListStyle, list, CtlFrameListProc, 0, nullptr);
            Array<uint32_t> ids;
            if (invites)
                PyCliEnumInvitesReceived(&ids);
            else
                PyCliEnumInvitesSent(&ids);
            for (uint32_t i = 0; i < ids.Count(); ++i) AddInvite(list, ids[i]);
            FrSubscribe(frame, invites ? PY_EVENT_INVITE_RECEIVED : PY_EVENT_INVITE_SENT);
            FrSubscribe(frame, PY_EVENT_INVITE_REMOVED);
        }
        // An invitation roster stops here: it takes no member events, so the member methods are
        // not reached without their lists.
        if (invites) return;
        // Each getter ends its loop by returning null past the last member.
        for (uint32_t i = 0; const PartyClient::Player* p = PyCliGetPlayer(partyId, i); ++i)
            AddPlayer(p);
        for (uint32_t i = 0; const PartyClient::Henchman* h = PyCliGetHenchman(partyId, i); ++i)
            AddHenchman(h);
        for (uint32_t i = 0; const uint32_t* m = PyCliGetMinion(partyId, i); ++i) AddMinion(m);
        for (uint32_t e : kRosterEvents) FrSubscribe(frame, e);
    }

    void AddInvite(uint32_t list, uint32_t id) {
        // The list itself may be missing, as it is created only for instance type 0 and only one
        // of the two exists in a roster.
        if (!id || !List(list) || CtlQuery69W(List(list), id)) {
            LogPrintfA(kLogError, "PtRoster: invitation %u listed twice or unnamed", id);
            return;
        }
        const uint32_t style = list == PT_ROSTER_INVITES ? uint32_t{PT_ROSTER_STYLE_INVITES} : 0u;
        const FrameId row = CtlQuery65Args4(List(list), style, id, PtPartyEntryProc, id);
        // A new row takes the roster's present enabled state, because FR_MSG_ENABLE_CHANGED
        // reaches only the rows that exist at that time.
        if (row) FrEnable(row, FrIsEnabled(frame));
        CountUp(list == PT_ROSTER_INVITES ? kSelectInvite : kSelectSent);
        // The first received invitation becomes the selection when there is none; a sent one does
        // not.
        if (list == PT_ROSTER_INVITES && !selection.valid) SelectInviteNear(0, false);
    }

    void RemoveInvite(uint32_t id, uint32_t listKind) {
        // Kinds 0 and 2 mean a received invitation, any other value a sent one. The return below
        // ignores an id that has no row.
        const uint32_t list = listKind == 0 || listKind == 2 ? PT_ROSTER_INVITES : PT_ROSTER_SENT;
        const uint32_t kind = list == PT_ROSTER_INVITES ? kSelectInvite : kSelectSent;
        if (!List(list) || !CtlQuery69W(List(list), id)) return;
        const bool selected = selection.valid && selection.kind == kind && selection.id == id;
        if (selected) {
            if (kind == kSelectInvite) {
                // The selection moves to the next entry, else the previous one.
                uint32_t next = 0, prev = 0;
                // Both neighbours are looked up before the removal, while id still has a place in
                // the list. With 11, 12, 13 in that order, removing a selected 12 goes to 13 and
                // removing a selected 13 goes back to 12.
                CtlSend67Args4(List(list), CTLFRAMELIST_WALK_NEXT, id, nullptr, &next);
                CtlSend67Args4(List(list), CTLFRAMELIST_WALK_PREV, id, nullptr, &prev);
                const uint32_t to = next ? next : prev;
                if (to)
                    Select(PtSelection{kind, 1, to});
                else
                    ClearSelection();
            } else {
                ClearSelection();
            }
        }
        FrSendMsg(List(list), CTLFRAMELIST_REMOVEITEM, id, 0);
        CountDown(kind, 1);
    }

    // Selects the first entry of the invitation list when none is selected.
    void SelectInviteNear(uint32_t, bool) {
        FrameId row = 0;
        uint32_t key = 0;
        CtlSend67Args4(List(PT_ROSTER_INVITES), CTLFRAMELIST_WALK_FIRST, 0, &row, &key);
        // With no row found the selection is left as it is.
        if (row) Select(PtSelection{kSelectInvite, 1, key});
    }

    // Pets go to list 3, other minions to list 4 unless their non-player
    // flags carry 0x100 or 0x4000; roster style 0x400 lists only agents
    // whose flags carry 0x400.
    void AddMinion(const uint32_t* agent) {
        if (!agent || !*agent) return;
        const uint32_t agentId = *agent;
        const uint32_t* row = CharCliGetAgentModelRecord(agentId);
        // An agent without a record counts as flags 0: it is left out under style 0x400 and
        // otherwise listed.
        const uint32_t flags = row ? row[CHAR_RECORD_FLAGS] : 0;
        if (FrTestStyle(frame, 0x400) && !(flags & 0x400)) return;
        uint32_t pet[CHAR_PET_WORDS] = {};
        const bool isPet = CharCliPetGet(agentId, pet) != 0;
        // 0x4100 is 0x100 and 0x4000 together. Under style 0x400, flags 0x500 pass the test above
        // but stop here, unless the agent is a pet.
        if (!isPet && (flags & 0x4100)) return;
        const uint32_t list = isPet ? PT_ROSTER_PETS : PT_ROSTER_MINIONS;
        // Both lists are searched, so an agent has at most one row across them. RemoveMinion
        // relies on this and stops at the first hit.
        if (CtlQuery69W(List(PT_ROSTER_PETS), agentId) ||
            CtlQuery69W(List(PT_ROSTER_MINIONS), agentId)) {
            LogPrintfA(kLogError, "PtRoster: minion %u of party %u listed twice", agentId, partyId);
            return;
        }
        // The record is a local whose address is good only during this call, so a row has to take
        // what it needs from it while it is created.
        const PtMemberEvent record{partyId, agent};
        const FrameId r = CtlQuery65Args4(List(list), RowStyle(), agentId, PtTeamAgentProc,
                                          reinterpret_cast<FrWord>(&record));
        if (r) FrEnable(r, FrIsEnabled(frame));
        FrShow(FrGetChild(frame, pHeaderOf(list)), 1);
        changed = 1;
        FrInvalidateLayout(frame);
    }

    void RemoveMinion(uint32_t agentId) {
        for (const uint32_t list : {uint32_t{PT_ROSTER_MINIONS}, uint32_t{PT_ROSTER_PETS}}) {
            if (!CtlQuery69W(List(list), agentId)) continue;
            FrSendMsg(List(list), CTLFRAMELIST_REMOVEITEM, agentId, 0);
            // Asked after the removal, so that the answer no longer counts this row. An agent in
            // neither list is passed over without a log line, unlike in RemoveRow.
            if (CtlQuery71(List(list))) FrShow(FrGetChild(frame, pHeaderOf(list)), 0);
            changed = 1;
            FrInvalidateLayout(frame);
            return;
        }
    }

    // Callers have already refused a zero or repeated key; this method does not check again and
    // counts the row under kind.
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
        // A blank selection cannot match here, because AddPlayer and AddHenchman refuse key 0. The
        // clearing comes before the removal so that RowOf still finds the row that must lose its
        // mark.
        if (selection.kind == kind && selection.id == key) ClearSelection();
        // A selected hero of a leaving player goes with the player's row.
        if (kind == PT_SELECT_PLAYER && selection.kind == PT_SELECT_HERO) {
            uint32_t owner = 0;
            PtUnpackIds(selection.id, &owner, nullptr);
            if (owner == key) ClearSelection();
        }
        FrSendMsg(List(list), CTLFRAMELIST_REMOVEITEM, key, 0);
        CountDown(kind, 1);
    }

    // The whole list goes in one message, so the count drops by all henchmen at once: with 3
    // players and 2 henchmen the total goes from 5 to 3 and the parent is not notified.
    void ClearHenchmen() {
        if (selection.kind == PT_SELECT_HENCHMAN) ClearSelection();
        FrSendMsg(List(PT_ROSTER_HENCHMEN), CTLFRAMELIST_CLEAR, 0, 0);
        CountDown(PT_SELECT_HENCHMAN, counts[PT_SELECT_HENCHMAN]);
    }

    // Only the step from 0 to 1 notifies the parent, with word 1; later rows just raise the
    // counts.
    void CountUp(uint32_t kind) {
        ++counts[kind];
        changed = 1;
        if (total++ == 0) FrNotifyParent(frame, 6, 1, 0);
    }

    void CountDown(uint32_t kind, uint32_t n) {
        ASSERTMSG(kind < kKinds && counts[kind] >= n && total >= n, "PtRoster: negative count");
        // Taking away nothing must neither set changed nor send a second notification for a total
        // that is already 0.
        if (!n) return;
        counts[kind] -= n;
        total -= n;
        changed = 1;
        if (total == 0) FrNotifyParent(frame, 6, 0, 0);
    }

    // The result is the frame that takes message 64, which for a hero is the row of its owner. 0
    // means that no such row exists.
    FrameId RowOf(const PtSelection& s) const {
        switch (s.kind) {
            case PT_SELECT_PLAYER:
                return CtlQuery69W(List(PT_ROSTER_PLAYERS), s.id);
            case PT_SELECT_HENCHMAN:
                return CtlQuery69W(List(PT_ROSTER_HENCHMEN), s.id);
            case PT_SELECT_HERO: {
                // The owner's row passes the record on to its hero row.
                uint32_t owner = 0;
                PtUnpackIds(s.id, &owner, nullptr);
                return CtlQuery69W(List(PT_ROSTER_PLAYERS), owner);
            }
            case kSelectInvite:
                // The list is tested first because a roster has at most one of the two invitation
                // lists.
                return List(PT_ROSTER_INVITES) ? CtlQuery69W(List(PT_ROSTER_INVITES), s.id) : 0;
            case kSelectSent:
                return List(PT_ROSTER_SENT) ? CtlQuery69W(List(PT_ROSTER_SENT), s.id) : 0;
            default:
                return 0;
        }
    }

    // The record repeats the current kind and id with valid 0, which is what lets it pass the
    // first test in Select.
    void ClearSelection() {
        PtSelection none{selection.kind, 0, selection.id};
        Select(none);
    }

    // PtRosterSelect: a valid record becomes the selection; an invalid one
    // clears it only when it names the current selection.
    void Select(const PtSelection& r) {
        if (!r.valid && (r.kind != selection.kind || r.id != selection.id)) return;
        // The new row is looked up before anything changes, so a record that names no row leaves
        // the old selection and its mark in place.
        if (r.valid && !RowOf(r)) {
            LogPrintfA(kLogError, "PtRoster: selection %u/%u names no row", r.kind, r.id);
            return;
        }
        // Going from invitation 11 to 12, row 11 gets {4, 0, 11}, then row 12 and the parent get
        // {4, 1, 12}. The old row is told first, while selection still names it.
        if (selection.valid)
            if (const FrameId old = RowOf(selection)) {
                PtSelection off{selection.kind, 0, selection.id};
                FrSendMsg(old, 64, reinterpret_cast<FrWord>(&off), 0);
            }
        selection = r.valid ? r : PtSelection{};
        if (r.valid) FrSendMsg(RowOf(r), 64, reinterpret_cast<FrWord>(&selection), 0);
        // The parent gets the address of the roster's own field, which holds the new state by now,
        // or the blank record after a clearing.
        FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(&selection), 0);
    }

    void OnEvent(uint32_t id, FrWord w, FrWord l) {
        // The invitation events concern the own party.
        if (id == PY_EVENT_INVITE_RECEIVED || id == PY_EVENT_INVITE_SENT) {
            AddInvite(id == PY_EVENT_INVITE_RECEIVED ? PT_ROSTER_INVITES : PT_ROSTER_SENT,
                      static_cast<uint32_t>(w));
            return;
        }
        if (id == PY_EVENT_INVITE_REMOVED) {
            RemoveInvite(static_cast<uint32_t>(w), static_cast<uint32_t>(l));
            return;
        }
        // Tested after the invitation events, because their first word is the invitation's id and
        // would fail this comparison. For the events below it is the party that changed.
        if (static_cast<uint32_t>(w) != partyId) return;
        switch (id) {
            case PY_EVENT_PLAYER_ADDED:
                // An added member comes as the address of its record, a removed one as its plain
                // key.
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
            case PY_EVENT_HENCHMEN_CLEARED:
                ClearHenchmen();
                break;
            case PY_EVENT_MINION_ADDED:
                AddMinion(reinterpret_cast<const uint32_t*>(l));
                break;
            case PY_EVENT_MINION_REMOVED:
                RemoveMinion(static_cast<uint32_t>(l));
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
                // Reading also resets, so a change is reported to one question only.
                if (w) *reinterpret_cast<uint32_t*>(w) = changed;
                changed = 0;
                return;
            default:
                OnEvent(msg->msgId, w, l);
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_ENABLE_CHANGED: {
                const uint32_t on = FrIsEnabled(frame);
                // Enabling sets the flags and clears none; disabling sets none and clears them
                // all.
                FrSetMouseFlags(frame, on ? kMouseEnabled : 0, on ? 0 : ~0u);
                for (uint32_t id = 0; id < kLists; ++id) {
                    if (!List(id)) continue;
                    FrameId row = 0;
                    uint32_t key = 0;
                    CtlSend67Args4(List(id), CTLFRAMELIST_WALK_FIRST, 0, &row, &key);
                    while (row) {
                        FrEnable(row, on);
                        const uint32_t at = key;
                        // row is zeroed before each step so that a walk without a further entry
                        // ends the loop instead of repeating the last row. The key is copied first
                        // because the same call writes it.
                        row = 0;
                        CtlSend67Args4(List(id), CTLFRAMELIST_WALK_NEXT, at, &row, &key);
                    }
                }
                return;
            }
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // Collapsing hides the list but keeps its rows; the header stays visible and the
                // roster's size is updated for the lost height.
                if ((n->childId == 7 || n->childId == 8) && n->code == 6) {
                    const uint32_t list = n->childId == 7 ? PT_ROSTER_MINIONS : PT_ROSTER_PETS;
                    FrShow(List(list), n->word1 != 0);
                    changed = 1;
                    FrInvalidateLayout(frame);
                    FrUpdateSize(frame);
                    return;
                }
                // Past this point the child is a list that passes on a notification from one of
                // its rows, whose own code is in item->code.
                if (n->childId >= kLists || n->code != CTLFRAMELIST_NOTIFY_ITEM) return;
                const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                if (item && item->code == 7 && item->word1)
                    Select(*reinterpret_cast<const PtSelection*>(item->word1));
                // A minion that became a pet moves to the pet list.
                if (item && item->code == 6 && n->childId == PT_ROSTER_MINIONS && item->word1) {
                    const uint32_t agentId = static_cast<uint32_t>(item->word1);
                    // Removal comes first, or AddMinion would refuse the agent as listed twice.
                    // AddMinion then asks for the pet state anew and chooses the list by it.
                    RemoveMinion(agentId);
                    AddMinion(&agentId);
                }
                return;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                float h = 0;
                for (uint32_t id = 0; id < kLists; ++id) {
                    // A hidden header or list adds no height, and the layout skips the same
                    // frames, so the two have to agree on this test.
                    if (const FrameId header = FrGetChild(frame, pHeaderOf(id));
                        pHeaderOf(id) && header && FrIsVisible(header))
                        h += FrMeasure(header, FrSize{m->maxWidth, m->maxHeight}).height;
                    if (const FrameId list = List(id); list && FrIsVisible(list))
                        h += FrMeasure(list, FrSize{m->maxWidth, m->maxHeight}).height;
                }
                m->size[0] = m->maxWidth;
                m->size[1] = h;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                // y starts at the full height and falls, so list 0 comes out on top and a header
                // lies directly above its list. With height 100, frames of 40 and 30 are placed at
                // 60 and 30.
                float y = size.height;
                for (uint32_t id = 0; id < kLists; ++id) {
                    const FrameId header = pHeaderOf(id) ? FrGetChild(frame, pHeaderOf(id)) : 0;
                    for (const FrameId f : {header, List(id)}) {
                        if (!f || !FrIsVisible(f)) continue;
                        const float h = FrMeasure(f, FrSize{size.width, size.height}).height;
                        y -= h;
                        FrSetPosition(f, FrPoint{0, y}, FrSize{size.width, h});
                    }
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
