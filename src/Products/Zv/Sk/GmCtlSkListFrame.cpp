// The skill list control: its groups in a scrolling view, the drop-downs that
// choose the sort method and view mode (through their preferences), the card
// of the selected skill and the caption.
#include <algorithm>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Products/Zv/Sk/GmCtlSkCard.h"
#include "Products/Zv/Sk/GmCtlSkList.h"
#include "Products/Zv/Sk/GmCtlSkListContext.h"
#include "Products/Zv/Sk/GmCtlSkListGroup.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/core/PrApi.h"
#include "client/game/ConstSkill.h"
#include "client/game/MsCli.h"
#include "client/game/CharCli.h"

namespace {

constexpr uint32_t kStyleBrowse = 0x400;
constexpr uint32_t kPrefSortMethod = 17, kPrefViewMode = 18;
constexpr uint32_t kPrefSealedSeed = 34, kPrefSealedCount = 35, kPrefSealedC0 = 73;

// State of one list frame. The group keys in the frame tree belong to the current sortMethod, so
// changing that field calls for pRegroup.
struct ListRec {
    FrameId frame;
    uint32_t agentId, filter, purpose, sortMethod, view;
};

// Gives 0 while the scrolling view does not exist.
FrameId pGroups(const ListRec* r) {
    const FrameId view = FrGetChild(r->frame, GM_SKLIST_CHILD_GROUPS);
    return view ? CtlQuery7FFFFFFC(view) : 0;
}

// Calls f with the frame and key of each group in list order. f may change the group it is given,
// but must not remove the one after it.
template <class F>
void pEachGroup(const ListRec* r, F f) {
    const FrameId list = pGroups(r);
    FrameId item = 0;
    uint32_t id = 0;
    CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &item, &id);
    while (item) {
        // The next step overwrites id, so the current key is saved, and the next frame is fetched
        // before f runs.
        const uint32_t key = id;
        FrameId next = 0;
        CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, key, &next, &id);
        f(item, key);
        item = next;
    }
}

// a after b: a larger sort value, then a larger header text.
uint32_t pGroupCompare(FrameId a, FrameId b) {
    uint32_t va = 0, vb = 0;
    FrSendMsg(a, GM_SKLIST_GROUP_SORT_VALUE, 0, reinterpret_cast<FrWord>(&va));
    FrSendMsg(b, GM_SKLIST_GROUP_SORT_VALUE, 0, reinterpret_cast<FrWord>(&vb));
    // The header texts are fetched only on a tie. Values 3 and 5 give 0 at once; equal values with
    // headers "B" and "A" give 1, and equal headers give 0.
    if (va != vb) return va > vb ? 1 : 0;
    Array<char16_t> ta, tb;
    FrSendMsg(a, GM_SKLIST_GROUP_GET_HEADER, 0, reinterpret_cast<FrWord>(&ta));
    FrSendMsg(b, GM_SKLIST_GROUP_GET_HEADER, 0, reinterpret_cast<FrWord>(&tb));
    return StrCmpW(ta.Data(), tb.Data()) > 0 ? 1 : 0;
}

// A zero record is passed on like any other. Browse-only lists have no card and return early.
void pCardShow(const ListRec* r, const SkillListRecord& rec) {
    const FrameId card = FrGetChild(r->frame, GM_SKLIST_CHILD_CARD);
    if (!card) return;
    FrSendMsg(card, GM_SKCARD_SKILL, rec.skillId, 0);
    // Keeps the three status bits that SkillListRecord defines.
    FrSendMsg(card, GM_SKCARD_FLAGS, rec.flags & 7, 0);
}

// Works in two steps: the list names the selected group's key, then that group fills in the
// record. If either step finds nothing, the record stays zero.
SkillListRecord pSelected(const ListRec* r) {
    SkillListRecord rec{};
    const FrameId list = pGroups(r);
    uint32_t key = 0;
    if (list && CtlFrameListGetSelection(list, &key))
        if (const FrameId g = CtlQuery69W(list, key))
            FrSendMsg(g, GM_SKLIST_GROUP_GET_SELECTED, 0, reinterpret_cast<FrWord>(&rec));
    return rec;
}

// The parent receives a pointer to the caller's record, so it must copy whatever it wants to keep.
void pAnnounce(ListRec* r, const SkillListRecord& rec) {
    pCardShow(r, rec);
    FrNotifyParent(r->frame, GM_SKLIST_NOTIFY_SELECTED, reinterpret_cast<FrWord>(&rec), 0);
}

// Puts the record into the group its skill belongs to under the current sort method, creating that
// group when it is the first of its kind.
void pAdd(ListRec* r, const SkillListRecord& rec) {
    const FrameId list = pGroups(r);
    uint32_t key = 0;
    GmCtlSkListGroupKey(r->sortMethod, rec.skillId, r->agentId, &key, nullptr, nullptr);
    FrameId group = CtlQuery69W(list, key);
    // Read before a group is created, since the list would no longer count as empty afterwards.
    const bool wasEmpty = CtlQuery71(list) != 0;
    if (!group) {
        uint32_t sortValue = 0;
        EncodedText title = nullptr;
        // The sort value and title are needed only for a new group, so the first call asked for
        // the key alone.
        GmCtlSkListGroupKey(r->sortMethod, rec.skillId, r->agentId, nullptr, &sortValue, &title);
        const GmSkListGroupCreate c{sortValue, title, GmCtlSkListEntryCompare};
        const uint32_t open = GmCtlSkListContextGetOpen(r->agentId, r->purpose, r->sortMethod, key);
        group = CtlQuery65Args4(list, FrTestStyle(r->frame, kStyleBrowse), key, GmCtlSkListGroup,
                                reinterpret_cast<FrWord>(&c));
        if (!group) return;
        // Agent, view and open state are set before the first skill arrives, so the group never
        // holds a skill without them.
        FrSendMsg(group, GM_SKLIST_GROUP_AGENT, r->agentId, 0);
        FrSendMsg(group, GM_SKLIST_GROUP_VIEW, r->view, 0);
        FrSendMsg(group, GM_SKLIST_GROUP_OPEN, open, 0);
    }
    FrSendMsg(group, GM_SKLIST_GROUP_ADD, reinterpret_cast<FrWord>(&rec), 0);
    // Applies only to the first group of an empty list. The frame is checked again because adding
    // the skill ran the group's own code.
    if (wasEmpty && FrIsValid(group) && FrIsVisible(group)) CtlSend82W(list, key);
}

void pRemove(ListRec* r, uint32_t skillId) {
    const FrameId list = pGroups(r);
    uint32_t key = 0;
    // Finds the group by computing the key again, which works because every group was filed under
    // the same sort method.
    GmCtlSkListGroupKey(r->sortMethod, skillId, r->agentId, &key, nullptr, nullptr);
    const FrameId group = CtlQuery69W(list, key);
    uint32_t copies = 0;
    if (group) FrSendMsg(group, GM_SKLIST_GROUP_COUNT, skillId, reinterpret_cast<FrWord>(&copies));
    if (!copies) {
        LogPrintfA(kLogError, "GmCtlSkList: skill %u to remove is not listed", skillId);
        return;
    }
    FrSendMsg(group, GM_SKLIST_GROUP_REMOVE, skillId, 0);
    uint32_t empty = 0;
    FrSendMsg(group, GM_SKLIST_GROUP_IS_EMPTY, 0, reinterpret_cast<FrWord>(&empty));
    // A group without skills is dropped, because GM_SKLIST_IS_EMPTY looks at the groups and not at
    // the skills in them.
    if (empty) FrSendMsg(list, CTLFRAMELIST_REMOVEITEM, key, 0);
}

// Does nothing for skill 0, an id out of range or a skill whose group does not exist.
void pSelect(ListRec* r, uint32_t skillId) {
    if (!skillId || skillId >= CONST_SKILL_COUNT) return;
    uint32_t key = 0;
    GmCtlSkListGroupKey(r->sortMethod, skillId, r->agentId, &key, nullptr, nullptr);
    if (const FrameId group = CtlQuery69W(pGroups(r), key))
        FrSendMsg(group, GM_SKLIST_GROUP_SELECT_SKILL, skillId, 0);
}

// Rebuilds all groups from their own records. The caller must already have stored the new sort
// method or agent, since pAdd reads both from r.
void pRegroup(ListRec* r) {
    // The selection and the records are copied out first, because clearing the list takes the
    // groups that hold them.
    const SkillListRecord selected = pSelected(r);
    Array<SkillListRecord> records;
    records.Reserve(100);
    pEachGroup(r, [&records](FrameId g, uint32_t) {
        FrSendMsg(g, GM_SKLIST_GROUP_COLLECT, 0, reinterpret_cast<FrWord>(&records));
    });
    FrSendMsg(pGroups(r), CTLFRAMELIST_CLEAR, 0, 0);
    for (uint32_t i = 0; i < records.Count(); ++i) pAdd(r, records[i]);
    records.Free();
    // The selection is restored by skill id, since its group key may have changed; the card then
    // shows what is really selected.
    if (selected.skillId) {
        pSelect(r, selected.skillId);
        pCardShow(r, pSelected(r));
    }
}

// With agent 0 or purpose 5 this opens every group.
void pTakeRemembered(ListRec* r) {
    pEachGroup(r, [r](FrameId g, uint32_t key) {
        FrSendMsg(g, GM_SKLIST_GROUP_OPEN,
                  GmCtlSkListContextGetOpen(r->agentId, r->purpose, r->sortMethod, key), 0);
    });
}

void pSetSortMethod(ListRec* r, uint32_t method) {
    if (method >= GM_SKLIST_SORT_METHODS) {
        LogPrintfA(kLogError, "GmCtlSkList: sort method %u taken as 0", method);
        method = 0;
    }
    if (method == r->sortMethod) return;
    // Stored before the drop-down is told. The drop-down reports the value back even when it is
    // unchanged, which writes the preference again; a preference event that follows then finds the
    // method equal and stops at the test above.
    r->sortMethod = method;
    if (const FrameId drop = FrGetChild(r->frame, GM_SKLIST_CHILD_SORT))
        FrSendMsg(drop, GM_SKLIST_DROP_SORT, method, 0);
    pRegroup(r);
}

// The view mode does not affect grouping, so the groups are told in place and nothing is rebuilt.
void pSetView(ListRec* r, uint32_t view) {
    if (view >= GM_SKLIST_VIEWS) {
        LogPrintfA(kLogError, "GmCtlSkList: view mode %u taken as 0", view);
        view = 0;
    }
    if (view == r->view) return;
    // Stored first for the same reason as the sort method: the drop-down's report must find it
    // already current.
    r->view = view;
    if (const FrameId drop = FrGetChild(r->frame, GM_SKLIST_CHILD_VIEW))
        FrSendMsg(drop, GM_SKLIST_DROP_VIEW, view, 0);
    pEachGroup(r, [view](FrameId g, uint32_t) { FrSendMsg(g, GM_SKLIST_GROUP_VIEW, view, 0); });
}

void pSetAgent(ListRec* r, uint32_t agent) {
    r->agentId = agent;
    if (const FrameId card = FrGetChild(r->frame, GM_SKLIST_CHILD_CARD))
        FrSendMsg(card, GM_SKCARD_AGENT, agent, 0);
    pEachGroup(r, [agent](FrameId g, uint32_t) { FrSendMsg(g, GM_SKLIST_GROUP_AGENT, agent, 0); });
    // Of the sort methods, only profession is regrouped for a new agent; under the others the
    // groups stay and just take the new agent.
    if (r->sortMethod == GM_SKLIST_SORT_PROFESSION) pRegroup(r);
    // Groups that were kept still show the previous agent's open states, so they are read again
    // for the new one.
    pTakeRemembered(r);
}

void pCreate(ListRec* r) {
    const FrameId frame = r->frame;
    r->filter = 0xFFFFFFFFu;
    // Nothing is remembered until GM_SKLIST_PURPOSE names a window.
    r->purpose = GM_SKLIST_PURPOSES;
    // The sort method and view mode start one past their valid range, so the first pSetSortMethod
    // and pSetView never take the value for unchanged, not even 0.
    r->sortMethod = GM_SKLIST_SORT_METHODS;
    r->view = GM_SKLIST_VIEWS;
    const CtlViewContent content{0x2000, CtlFrameListSelectProc, 0};
    const FrameId view = FrCreate(frame, 0x8000, GM_SKLIST_CHILD_GROUPS, UiCtlView,
                                  reinterpret_cast<FrWord>(&content), nullptr);
    FrSendMsg(view, CTLVIEW_SETLINESTEP, 64, 0);
    // The order is set while the list is still empty, so the first groups are already sorted by
    // it.
    CtlSend78W(pGroups(r), reinterpret_cast<FrWord>(&pGroupCompare));
    if (ConstSealedDeckIsMap(MsCliGetMapId())) {
        const FrameId sealed =
            FrCreate(frame, 0, GM_SKLIST_CHILD_SEALED, GmCtlSkListDrop, 0, nullptr);
        // The drop-down answers with code 9, so pChildNotify broadcasts a filter record with
        // option 0 during creation.
        FrSendMsg(sealed, GM_SKLIST_DROP_SEALED, 0, 0);
    }
    FrCreate(frame, 0, GM_SKLIST_CHILD_SORT, GmCtlSkListDrop, 0, nullptr);
    FrCreate(frame, 0, GM_SKLIST_CHILD_VIEW, GmCtlSkListDrop, 0, nullptr);
    // Without a card child, pCardShow, pSetAgent and pLayout skip their card steps.
    if (!FrTestStyle(frame, kStyleBrowse))
        FrCreate(frame, 0, GM_SKLIST_CHILD_CARD, GmCtlSkCardProc, 0, nullptr);
    FrCreate(frame, 0x20100, GM_SKLIST_CHILD_CAPTION, CtlTextProc, 0, nullptr);
    // Runs after the drop-downs exist, so that they receive the stored choices too.
    pSetSortMethod(r, PrGetNumber(kPrefSortMethod));
    pSetView(r, PrGetNumber(kPrefViewMode));
    // Subscribed last, so preference events raised during the setup above do not reach this frame.
    for (uint32_t e :
         std::initializer_list<uint32_t>{CHAR_EVENT_ATTRIBUTE, CHAR_EVENT_PROFESSION, PR_EVENT_FLAG,
                                         PR_EVENT_NUMBER, GM_SKLIST_EVENT_GROUP_STATE})
        FrSubscribe(frame, e);
}

void pGroupNotify(ListRec* r, const CtlFrameListItemNotify* n) {
    switch (n->code) {
        case 8:
            // This code brings no record that is used, so the selection is looked up; the parent
            // gets zeroes when there is none.
            pAnnounce(r, pSelected(r));
            break;
        case 9:
            // Both words pass through unchanged, so the parent writes its answer straight into the
            // group's variable.
            FrNotifyParent(r->frame, GM_SKLIST_NOTIFY_DRAG_SIZE, n->word1, n->word2);
            break;
        case 10:
            FrNotifyParent(r->frame, GM_SKLIST_NOTIFY_MAY_DRAG, n->word1, n->word2);
            break;
        case 11:
            // The group is not opened or closed here. The change comes back as
            // GM_SKLIST_EVENT_GROUP_STATE, so this list and others showing the same group follow
            // one path.
            GmCtlSkListContextToggle(r->agentId, r->purpose, r->sortMethod, n->childId);
            break;
        case 12:
            FrSendMsg(pGroups(r), CTLFRAMELIST_RESORTITEM, n->childId, 0);
            break;
        case 13: {
            const auto* rec = reinterpret_cast<const SkillListRecord*>(n->word1);
            ASSERTMSG(rec && rec->skillId, "GmCtlSkList: a selection without a skill");
            // Copied because the pointer belongs to the sender, and the card and parent run code
            // that may change the list before the announcement ends.
            const SkillListRecord copy = *rec;
            pAnnounce(r, copy);
            break;
        }
    }
}

void pChildNotify(ListRec* r, const FrameNotify* n) {
    switch (n->childId) {
        case GM_SKLIST_CHILD_GROUPS:
            if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1)
                pGroupNotify(r, reinterpret_cast<const CtlFrameListItemNotify*>(n->word1));
            break;
        case GM_SKLIST_CHILD_SEALED:
            if (n->code == 9) {
                // Words 0 and 1 are two number preferences, words 2 to 6 the flags 73 to 77, and
                // word 7 the chosen option.
                uint32_t rec[8] = {PrGetNumber(kPrefSealedSeed), PrGetNumber(kPrefSealedCount)};
                for (uint32_t i = 0; i < 5; ++i) rec[2 + i] = PrGetFlag(kPrefSealedC0 + i);
                rec[7] = uint32_t(n->word1);
                FrBroadcast(GM_SKLIST_EVENT_SEALED, reinterpret_cast<FrWord>(rec), 0);
            }
            break;
        case GM_SKLIST_CHILD_SORT:
            // Only the preference is written; the list changes when PR_EVENT_NUMBER arrives, and
            // so does any other list subscribed to it.
            if (n->code == 8) PrSetNumber(kPrefSortMethod, uint32_t(n->word1));
            break;
        case GM_SKLIST_CHILD_VIEW:
            if (n->code == 9) PrSetNumber(kPrefViewMode, uint32_t(n->word1));
            break;
        case GM_SKLIST_CHILD_CARD:
            // The card's codes 6 and 7 have the same numbers as the control's own drag
            // notifications, so they are passed up as they are.
            if (n->code == 6 || n->code == 7) FrNotifyParent(r->frame, n->code, n->word1, n->word2);
            break;
    }
}

// Lays out from the top: the drop-downs and caption, then the groups, with the card below them if
// there is room. The vertical axis points up, so top is the larger value.
void pLayout(ListRec* r, float w, float h) {
    if (w == 0 || h == 0) return;
    const FrameId frame = r->frame;
    FrameRect rect{0, 0, w, h};
    float tallest = 0;
    for (uint32_t child : {GM_SKLIST_CHILD_VIEW, GM_SKLIST_CHILD_SORT, GM_SKLIST_CHILD_SEALED}) {
        const FrameId f = FrGetChild(frame, child);
        if (!f) continue;
        MarginsConstraint c{};
        MarginsPlace(f, 0x98, &rect, &c);
        tallest = std::max(tallest, c.outHeight);
    }
    MarginsInset(MARGINS_TOP, &rect, 4);
    if (const FrameId caption = FrGetChild(frame, GM_SKLIST_CHILD_CAPTION))
        MarginsPlace(caption, 0x14, &rect, nullptr);
    // Starts again from the full area, because placing the drop-downs and caption changed rect.
    // The groups then begin 2 below the tallest drop-down.
    rect = {0, 0, w, h};
    MarginsInset(MARGINS_TOP, &rect, tallest);
    MarginsInset(MARGINS_TOP, &rect, 2);
    if (const FrameId card = FrGetChild(frame, GM_SKLIST_CHILD_CARD)) {
        const FrameRect before = rect;
        // Shown before it is measured, since an earlier layout may have hidden it.
        FrShow(card, 1);
        MarginsConstraint c{MARGINS_FIXED_HEIGHT, 0, 145, 0, 0, 0, 0};
        MarginsPlace(card, 0x121, &rect, &c);
        MarginsInset(MARGINS_BOTTOM, &rect, 3);
        // The groups keep a height of at least 60 or the card gives way. With 204 left and a card
        // taking 145 plus the gap of 3, 56 would remain, so the card is hidden and the groups get
        // all 204; with 274 left, 126 remain and it stays.
        if (rect.top - rect.bottom < 60) {
            FrShow(card, 0);
            rect = before;
        }
    }
    if (const FrameId groups = FrGetChild(frame, GM_SKLIST_CHILD_GROUPS))
        MarginsPlace(groups, 0x60, &rect, nullptr);
}

// Create and destroy go on to FrDefProc after their own work; the list's own messages end here
// with 0.
uint32_t pProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pCreate(GmSkRecMake<ListRec>(msg));
            break;
        case FR_MSG_DESTROY:
            GmSkRecFree<ListRec>(msg);
            break;
        case FR_MSG_CHILD_NOTIFY:
            if (w) pChildNotify(GmSkRecGet<ListRec>(msg), reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            pLayout(GmSkRecGet<ListRec>(msg), m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                // Asks for all the space on offer, since the content scrolls.
                m->size[0] = m->maxWidth;
                m->size[1] = m->maxHeight;
            }
            return 0;
        }
        case GM_SKLIST_CLEAR:
            FrSendMsg(pGroups(GmSkRecGet<ListRec>(msg)), CTLFRAMELIST_CLEAR, 0, 0);
            return 0;
        case GM_SKLIST_ADD: {
            ListRec* r = GmSkRecGet<ListRec>(msg);
            const auto* rec = reinterpret_cast<const SkillListRecord*>(w);
            ASSERTMSG(rec, "GmCtlSkList: no record to add");
            // An id out of range is logged and dropped here, before it is used to work out a
            // group.
            if (!rec->skillId || rec->skillId >= CONST_SKILL_COUNT) {
                LogPrintfA(kLogError, "GmCtlSkList: skill %u not listed", rec->skillId);
                return 0;
            }
            pAdd(r, *rec);
            return 0;
        }
        case GM_SKLIST_REMOVE:
            if (uint32_t(w) && uint32_t(w) < CONST_SKILL_COUNT)
                pRemove(GmSkRecGet<ListRec>(msg), uint32_t(w));
            return 0;
        case GM_SKLIST_IS_EMPTY:
            *reinterpret_cast<uint32_t*>(l) = CtlQuery71(pGroups(GmSkRecGet<ListRec>(msg)));
            return 0;
        case GM_SKLIST_GET_SELECTED:
            *reinterpret_cast<SkillListRecord*>(l) = pSelected(GmSkRecGet<ListRec>(msg));
            return 0;
        case GM_SKLIST_COUNT: {
            ListRec* r = GmSkRecGet<ListRec>(msg);
            // Cleared first, so a bad id or a missing group reads as 0 copies.
            uint32_t* out = reinterpret_cast<uint32_t*>(l);
            *out = 0;
            const uint32_t skill = uint32_t(w);
            if (!skill || skill >= CONST_SKILL_COUNT) return 0;
            uint32_t key = 0;
            GmCtlSkListGroupKey(r->sortMethod, skill, r->agentId, &key, nullptr, nullptr);
            // One group is enough: under one sort method all copies of a skill share a key. The
            // group writes its count through the caller's pointer.
            if (const FrameId g = CtlQuery69W(pGroups(r), key))
                FrSendMsg(g, GM_SKLIST_GROUP_COUNT, skill, l);
            return 0;
        }
        case GM_SKLIST_SELECT: {
            ListRec* r = GmSkRecGet<ListRec>(msg);
            pSelect(r, uint32_t(w));
            if (FrIsValid(r->frame)) pCardShow(r, pSelected(r));
            return 0;
        }
        case GM_SKLIST_AGENT:
            pSetAgent(GmSkRecGet<ListRec>(msg), uint32_t(w));
            return 0;
        case GM_SKLIST_FILTER:
            // Every skill passes this client's filter: the flags only say when to test again.
            GmSkRecGet<ListRec>(msg)->filter = uint32_t(w);
            return 0;
        case GM_SKLIST_PURPOSE: {
            ListRec* r = GmSkRecGet<ListRec>(msg);
            // The same purpose again would only resend open states the groups already have.
            if (r->purpose == uint32_t(w)) return 0;
            r->purpose = uint32_t(w);
            pTakeRemembered(r);
            return 0;
        }
        case GM_SKLIST_CAPTION:
            CtlTextSetText(FrGetChild(msg->frameId, GM_SKLIST_CHILD_CAPTION),
                           reinterpret_cast<EncodedText>(w));
            return 0;
        case CHAR_EVENT_PROFESSION: {
            ListRec* r = GmSkRecGet<ListRec>(msg);
            // Other agents, and other sort methods, leave the groups as they are.
            if (uint32_t(w) == r->agentId && r->sortMethod == GM_SKLIST_SORT_PROFESSION)
                pRegroup(r);
            return 0;
        }
        case PR_EVENT_NUMBER: {
            ListRec* r = GmSkRecGet<ListRec>(msg);
            if (uint32_t(w) == kPrefSortMethod) pSetSortMethod(r, uint32_t(l));
            if (uint32_t(w) == kPrefViewMode) pSetView(r, uint32_t(l));
            return 0;
        }
        case GM_SKLIST_EVENT_GROUP_STATE: {
            ListRec* r = GmSkRecGet<ListRec>(msg);
            const auto* s = reinterpret_cast<const GmSkListGroupState*>(w);
            // The event reaches every subscribed list, so those showing another agent, window or
            // sort method drop it.
            if (!s || s->agentId != r->agentId || s->purpose != r->purpose ||
                s->sortMethod != r->sortMethod)
                return 0;
            // A missing group loses nothing, because pAdd asks for the remembered state when it
            // creates one.
            if (const FrameId g = CtlQuery69W(pGroups(r), s->groupKey))
                FrSendMsg(g, GM_SKLIST_GROUP_OPEN, s->open, 0);
            return 0;
        }
        case CHAR_EVENT_ATTRIBUTE:
        case PR_EVENT_FLAG:
            // The filter passes every skill, so its re-test changes nothing.
            return 0;
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

uint32_t GmCtlSkListProc(FrameMsg* msg, FrWord w, FrWord l) { return pProc(msg, w, l); }

// The same lookup as pGroups, for callers that hold only the control's frame id; also 0 when there
// is no view.
FrameId GmCtlSkListGetGroups(FrameId list) {
    const FrameId view = FrGetChild(list, GM_SKLIST_CHILD_GROUPS);
    return view ? CtlQuery7FFFFFFC(view) : 0;
}
