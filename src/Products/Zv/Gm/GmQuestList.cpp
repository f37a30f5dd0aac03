// The quest log's list: entries sorted into collapsible groups, one
// selection across all groups, and the groups' open state for the run.
#include <map>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmQuest.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "client/game/CharCliQuest.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

// Entry keys: the mission entry has key 0 and a quest has its id plus the base, so quest 5 becomes
// 0x80000005. Ids stay below the limit, which makes 0xFFFFFFFE the largest key; the sum cannot
// wrap round to 0 and collide with the mission.
constexpr uint32_t kQuestKeyBase = 0x80000000u, kQuestIdLimit = 0x7FFFFFFFu;
constexpr uint32_t kTextArea = 1123, kTextClassOne = 1124, kTextClassTwo = 71288, kTextGroup = 1125;
constexpr uint32_t kMapNameWord = 29;
constexpr uint32_t kListStyle = 0x380, kGroupChildStyle = 0x300;
enum : uint32_t {
    kGroupHeader = 0,
    kGroupEntries = 1,
};
// Group messages.
enum : uint32_t {
    // In these messages w carries a pointer, either to a QuestLogItem to act on or to the place
    // for the answer. kGroupClear and kGroupSelectFirst read neither word.
    kGroupClear = 64,
    kGroupSelectFirst = 65,
    kGroupAdd = 66,
    kGroupIsEmpty = 67,
    kGroupGetHeader = 68,
    kGroupGetSelection = 69,
    kGroupGetClass = 70,
    kGroupRemove = 71,
    kGroupSelect = 72,
};
// Notifications of a group to the list.
enum : uint32_t {
    // These go to the frame list that holds the groups and reach QuestList wrapped in a
    // CTLFRAMELIST_NOTIFY_ITEM. QuestList passes 8 and 9 on to its own parent and answers 10 by
    // sorting the group again; it does nothing itself with 7.
    kNotifySelectGroup = 7,
    kNotifyDeselected = 8,
    kNotifySelected = 9,
    kNotifyResort = 10,
};

// The header pointer is borrowed from the caller's QuestGroupKey and is valid only while the group
// is being created, so QuestEntryGroup copies the text.
struct GroupCreate {
    const char16_t* header;
    uint32_t groupClass;
};
struct Group {
    std::u16string header;
    uint32_t groupClass = 3;
};
// State of the live group frames, written in FR_MSG_CREATE and erased in FR_MSG_DESTROY. Map
// entries do not move when others are added, so a reference into one stays good until its group is
// destroyed.
std::map<FrameId, Group>& pGroups() {
    static std::map<FrameId, Group> m;
    return m;
}

// Keyed by header text instead of frame, so the state outlives the group: one that is closed,
// emptied and later created again comes back closed.
std::map<std::u16string, bool>& pOpenStates() {
    static std::map<std::u16string, bool> m;
    return m;
}

// Copies up to the terminator; a null text gives an empty string.
std::u16string pCopy(EncodedText t) {
    std::u16string s;
    if (t)
        for (const char16_t* p = t; *p; ++p) s.push_back(*p);
    return s;
}

// Compares code units, with no regard to language or case, and is negative, zero or positive like
// strcmp. "ab" against "abc" ends at the terminator and gives 0 - 'c' = -99. An array without
// elements is compared as an empty text, so its data pointer is not read.
int pCompareWide(const Array<char16_t>& a, const Array<char16_t>& b) {
    const char16_t* x = a.Count() ? a.Data() : u"";
    const char16_t* y = b.Count() ? b.Data() : u"";
    while (*x && *x == *y) ++x, ++y;
    return int(*x) - int(*y);
}

// The inverse of QuestEntryKey: 0 gives the mission item with its fixed id 0xFFFFFFFF, and
// 0x80000005 gives quest 5.
QuestLogItem pItemOfKey(uint32_t key) {
    if (key == 0) return QuestLogItem{QUEST_ITEM_MISSION, 0xFFFFFFFFu};
    return QuestLogItem{QUEST_ITEM_QUEST, key - kQuestKeyBase};
}

// Groups: class ascending, then the header texts.
uint32_t pGroupAfter(FrameId a, FrameId b) {
    // Sort callback for the outer list: 1 means a belongs after b. Both values start at 0, so a
    // frame that leaves the message unanswered sorts as class 0.
    uint32_t ca = 0, cb = 0;
    FrSendMsg(a, kGroupGetClass, reinterpret_cast<FrWord>(&ca), 0);
    FrSendMsg(b, kGroupGetClass, reinterpret_cast<FrWord>(&cb), 0);
    if (ca != cb) return ca > cb ? 1 : 0;
    // The header texts are fetched only on equal classes. Equal texts give 0 in both directions,
    // which leaves neither group after the other.
    Array<char16_t> ha, hb;
    FrSendMsg(a, kGroupGetHeader, reinterpret_cast<FrWord>(&ha), 0);
    FrSendMsg(b, kGroupGetHeader, reinterpret_cast<FrWord>(&hb), 0);
    return pCompareWide(ha, hb) > 0 ? 1 : 0;
}

// Entries: those that sort first, then the names.
uint32_t pEntryAfter(FrameId a, FrameId b) {
    uint32_t fa = 0, fb = 0;
    FrSendMsg(a, QUEST_ENTRY_GET_FIRST, reinterpret_cast<FrWord>(&fa), 0);
    FrSendMsg(b, QUEST_ENTRY_GET_FIRST, reinterpret_cast<FrWord>(&fb), 0);
    // The flags are compared as true or false, so 1 and 2 count as equal. With fa = 0 and fb = 1
    // the result is 1: b sorts first and a goes after it.
    if ((fa != 0) != (fb != 0)) return fb ? 1 : 0;
    Array<char16_t> na, nb;
    FrSendMsg(a, QUEST_ENTRY_GET_NAME, reinterpret_cast<FrWord>(&na), 0);
    FrSendMsg(b, QUEST_ENTRY_GET_NAME, reinterpret_cast<FrWord>(&nb), 0);
    return pCompareWide(na, nb) > 0 ? 1 : 0;
}

FrameId pEntries(FrameId group) { return FrGetChild(group, kGroupEntries); }

// The group's measure leaves out hidden entries, so showing or hiding them changes its height.
// Without the two calls after FrShow the group would keep its old size.
void pShowEntries(FrameId group, bool open) {
    if (const FrameId e = pEntries(group)) FrShow(e, open ? 1 : 0);
    FrInvalidateLayout(group);
    FrUpdateSize(group);
}

// Turns what the two children report into the group's own notifications. From the header, code 6
// brings the new open state in word1, and code 7 with a zero word1 has the group sorted again,
// which matters because pGroupAfter orders by header text.
void pGroupChildNotify(FrameId g, const FrameNotify* n) {
    if (n->childId == kGroupHeader) {
        if (n->code == 6) {
            const bool open = n->word1 != 0;
            pShowEntries(g, open);
            // Recorded under the header text stored at creation, the same key FR_MSG_CREATE looks
            // up, so the next group with this header opens or stays closed accordingly.
            auto it = pGroups().find(g);
            if (it != pGroups().end()) QuestGroupSetOpen(it->second.header, open);
        } else if (n->code == 7 && n->word1 == 0) {
            FrNotifyParent(g, kNotifyResort, 0, 0);
        }
        return;
    }
    if (n->childId != kGroupEntries) return;
    switch (n->code) {
        case CTLFRAMELIST_NOTIFY_SELECTED: {
            // The group is announced before the entry. Handlers of that notification may destroy
            // this frame, so it is checked before it is used again.
            FrNotifyParent(g, kNotifySelectGroup, 0, 0);
            if (!FrIsValid(g) || FrIsDestroying(g)) return;
            // The item is a local and its address travels up to the window as it is. It is valid
            // only until the notification returns, so a receiver that keeps it has to copy it.
            QuestLogItem item = pItemOfKey(uint32_t(n->word1));
            FrNotifyParent(g, kNotifySelected, reinterpret_cast<FrWord>(&item), 0);
            return;
        }
        case CTLFRAMELIST_NOTIFY_DESELECTED: {
            QuestLogItem item = pItemOfKey(uint32_t(n->word1));
            FrNotifyParent(g, kNotifyDeselected, reinterpret_cast<FrWord>(&item), 0);
            return;
        }
        case CTLFRAMELIST_NOTIFY_ITEM: {
            const auto* inner = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
            // An entry's code 8 has that entry placed again by pEntryAfter; childId is its key in
            // the inner list.
            if (inner && inner->code == 8)
                FrSendMsg(pEntries(g), CTLFRAMELIST_RESORTITEM, inner->childId, 0);
            return;
        }
        default:
            return;
    }
}

FrameId pGroupList(FrameId list) { return FrGetChild(list, 0); }

}  // namespace

// Finds the group an item belongs to: the class for sorting, the key that identifies the group
// frame, and the header text. Returns false, with out untouched, for a quest that has no record.
bool QuestListClassify(const QuestLogItem& item, QuestGroupKey* out) {
    auto area = [out]() {
        // Text id 1 stands in when the map id lies outside the table or its row is absent. The
        // mission entry and the area quests share key 0 and so end up in one group.
        uint32_t name = 1;
        const uint32_t map = MsCliGetMapId();
        if (map < ConstTableRowCount(CONST_TABLE_MAP))
            if (const ConstMapRow* row = ConstMissionGetMap(map)) name = row[kMapNameWord];
        *out = {
            0, 0,
            pCopy(TextEncodeFmt(kTextArea, TEXT_PARAM_TEXT1, TextEncodeId(name), TEXT_PARAM_END))};
    };
    if (item.kind == QUEST_ITEM_MISSION) {
        area();
        return true;
    }
    ASSERTMSG(item.kind == QUEST_ITEM_QUEST, "QuestList: an item of no kind");
    const CharCliQuest* q = CharCliQuestGet(item.id);
    if (!q) return false;
    // A null or empty group name is replaced by text 1 before it is hashed or shown, so quests
    // without a name for their group gather in one.
    const char16_t* group = q->group && q->group[0] ? q->group : TextEncodeId(1);
    // The flags are tested in order of precedence. A quest with both the area and the class two
    // flag goes to the area group with key 0, and the second flag has no effect.
    if (q->flags & QUEST_FLAG_AREA) {
        area();
    } else if (q->flags & QUEST_FLAG_CLASS_ONE) {
        *out = {1, 1, pCopy(TextEncodeId(kTextClassOne))};
    } else {
        // Class two and plain quests differ in the header's text id and in the class, 2 or 3,
        // which puts class two groups ahead of the plain ones.
        const uint32_t id = (q->flags & QUEST_FLAG_CLASS_TWO) ? kTextClassTwo : kTextGroup;
        *out = {(q->flags & QUEST_FLAG_CLASS_TWO) ? 2u : 3u, StrHashW(group),
                pCopy(TextEncodeFmt(id, TEXT_PARAM_TEXT1, group, TEXT_PARAM_END))};
    }
    return true;
}

uint32_t QuestEntryKey(const QuestLogItem& item) {
    if (item.kind == QUEST_ITEM_MISSION) return 0;
    // QuestList turns away quest ids from the limit upwards before they get here. Anything that is
    // not the mission is taken as a quest, so the none item with id 0xFFFFFFFF would trip this
    // assertion.
    ASSERTMSG(item.id < kQuestIdLimit, "QuestList: a quest id out of range");
    return item.id + kQuestKeyBase;
}

// A header that was never recorded counts as open.
bool QuestGroupIsOpen(const std::u16string& header) {
    auto it = pOpenStates().find(header);
    return it == pOpenStates().end() || it->second;
}

void QuestGroupSetOpen(const std::u16string& header, bool open) { pOpenStates()[header] = open; }

// Clears the record and touches no frame: groups on screen keep their present look, and groups
// created afterwards start open.
void QuestGroupStateReset() { pOpenStates().clear(); }

// Frame procedure of one group, made of a header and an inner list whose child ids are the entry
// keys. Finding an entry is therefore a plain child lookup.
uint32_t QuestEntryGroup(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId g = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // In FR_MSG_CREATE w points to a word that holds the creation parameter, hence the
            // double step to reach the GroupCreate.
            const auto* c =
                w ? reinterpret_cast<const GroupCreate*>(*reinterpret_cast<const FrWord*>(w))
                  : nullptr;
            // The record is filled before the children exist, and the header frame gets its text
            // from this copy because the creator's text is a local of QUEST_LIST_ADD.
            Group& s = pGroups()[g];
            s.header = pCopy(c ? c->header : nullptr);
            s.groupClass = c ? c->groupClass : 3;
            FrCreate(g, kGroupChildStyle, kGroupHeader, UiCtlGroupHeader,
                     reinterpret_cast<FrWord>(s.header.c_str()), nullptr);
            const FrameId entries =
                FrCreate(g, kGroupChildStyle, kGroupEntries, CtlFrameListSelectProc, 0, nullptr);
            // The sort function is in place before the first entry can be added.
            CtlSend78W(entries, reinterpret_cast<FrWord>(pEntryAfter));
            if (!pOpenStates().count(s.header)) pOpenStates()[s.header] = true;
            const bool open = QuestGroupIsOpen(s.header);
            // The header's mark and the visibility of the entries are set separately, both from
            // the same recorded state, so that they agree from the start.
            FrSendMsg(FrGetChild(g, kGroupHeader), UI_GROUP_SET_OPEN, open ? 1 : 0, 0);
            FrShow(entries, open ? 1 : 0);
            return 0;
        }
        case FR_MSG_DESTROY:
            pGroups().erase(g);
            return FrDefProc(msg, w, l);
        case kGroupClear:
            CtlSend80(pEntries(g));
            return 0;
        case kGroupSelectFirst: {
            uint32_t id = 0;
            // An existing selection is kept. In an empty list the walk leaves first at 0 and
            // nothing is selected.
            if (CtlFrameListGetSelection(pEntries(g), &id)) return 0;
            FrameId first = 0;
            uint32_t firstId = 0;
            CtlSend67Args4(pEntries(g), CTLFRAMELIST_WALK_FIRST, 0, &first, &firstId);
            if (first) CtlSend82W(pEntries(g), firstId);
            return 0;
        }
        case kGroupAdd: {
            const auto* item = reinterpret_cast<const QuestLogItem*>(w);
            if (!item) return 0;
            const uint32_t key = QuestEntryKey(*item);
            // An entry with this key already exists, so adding the same item again changes
            // nothing. The window relies on this when it adds the mission entry on each objective
            // event.
            if (FrGetChild(pEntries(g), key)) return 0;
            ASSERTMSG(item->kind <= QUEST_ITEM_MISSION, "QuestList: an item of no kind");
            // The kind picks the entry's procedure, and w, the caller's own item, becomes its
            // creation parameter. Callers pass locals and temporaries, so that pointer lasts no
            // longer than the call.
            CtlQuery65Args4(
                pEntries(g), 0, key,
                item->kind == QUEST_ITEM_QUEST ? QuestChallengeEntry : QuestMissionEntry, w);
            return 0;
        }
        case kGroupIsEmpty:
            if (auto* out = reinterpret_cast<uint32_t*>(w)) *out = CtlQuery71(pEntries(g));
            return 0;
        case kGroupGetHeader:
            // UI_GROUP_GET_NAME takes the target array in its second word, so w moves over to l
            // here.
            FrSendMsg(FrGetChild(g, kGroupHeader), UI_GROUP_GET_NAME, 0, w);
            return 0;
        case kGroupGetSelection: {
            auto* out = reinterpret_cast<QuestLogItem*>(w);
            if (!out) return 0;
            *out = QuestLogItem{QUEST_ITEM_NONE, 0xFFFFFFFFu};
            uint32_t id = 0;
            // The answer is set to none first, and the selected entry then overwrites it through
            // the same pointer. Without a selection the caller reads QUEST_ITEM_NONE.
            if (CtlFrameListGetSelection(pEntries(g), &id))
                FrSendMsg(FrGetChild(pEntries(g), id), QUEST_ENTRY_GET_ITEM, w, 0);
            return 0;
        }
        case kGroupGetClass: {
            auto it = pGroups().find(g);
            // A frame without a record answers 3, the same class a group gets when it is created
            // without parameters.
            if (auto* out = reinterpret_cast<uint32_t*>(w))
                *out = it == pGroups().end() ? 3 : it->second.groupClass;
            return 0;
        }
        case kGroupRemove: {
            const auto* item = reinterpret_cast<const QuestLogItem*>(w);
            if (!item) return 0;
            const uint32_t key = QuestEntryKey(*item);
            // Doing nothing for an unknown key is what lets QuestList send the removal to all its
            // groups without knowing which one holds the entry.
            if (FrGetChild(pEntries(g), key))
                FrSendMsg(pEntries(g), CTLFRAMELIST_REMOVEITEM, key, 0);
            return 0;
        }
        case kGroupSelect: {
            const auto* item = reinterpret_cast<const QuestLogItem*>(w);
            if (!item) return 0;
            const uint32_t key = QuestEntryKey(*item);
            if (FrGetChild(pEntries(g), key)) CtlSend82W(pEntries(g), key);
            // Selecting the entry can run notifications right up to the window, so the group is
            // checked before it announces itself. It does so whether or not the entry was found.
            if (FrIsValid(g)) FrNotifyParent(g, kNotifySelectGroup, 0, 0);
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY:
            if (const auto* n = reinterpret_cast<const FrameNotify*>(w)) pGroupChildNotify(g, n);
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            FrameRect r{0, 0, m->clientWidth, m->clientHeight};
            // The header is placed first and the entries afterwards in the same rectangle r, so
            // the order decides who gets the upper part.
            MarginsPlace(FrGetChild(g, kGroupHeader), 0x130, &r, nullptr);
            const FrameId entries = pEntries(g);
            if (entries && FrIsVisible(entries)) MarginsPlace(entries, 96, &r, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !m->size) return 0;
            // The height is the header's plus that of the entries while they are shown: with 20
            // and 60 an open group measures 80 and a closed one 20. The width is the full width on
            // offer.
            float h =
                FrMeasure(FrGetChild(g, kGroupHeader), FrSize{m->maxWidth, m->maxHeight}).height;
            const FrameId entries = pEntries(g);
            if (entries && FrIsVisible(entries))
                h += FrMeasure(entries, FrSize{m->maxWidth, m->maxHeight}).height;
            m->size[0] = m->maxWidth;
            m->size[1] = h;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t QuestList(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // Child 0 is the outer list that pGroupList returns. Its children are the groups, with
            // QuestGroupKey::key as their child id.
            const FrameId groups = FrCreate(f, kListStyle, 0, CtlFrameListSelectProc, 0, nullptr);
            CtlSend78W(groups, reinterpret_cast<FrWord>(pGroupAfter));
            return 0;
        }
        case QUEST_LIST_ADD: {
            const auto* item = reinterpret_cast<const QuestLogItem*>(w);
            if (!item) return 0;
            // Id 0x7FFFFFFF and above is logged and dropped here, because QuestEntryKey asserts on
            // it. The mission item is exempt, as its id is 0xFFFFFFFF.
            if (item->kind == QUEST_ITEM_QUEST && item->id >= kQuestIdLimit) {
                LogPrintfA(kLogError, "QuestList: quest id %u out of range, skipped", item->id);
                return 0;
            }
            QuestGroupKey key;
            if (!QuestListClassify(*item, &key)) {
                LogPrintfA(kLogError, "QuestList: quest %u has no record, skipped", item->id);
                return 0;
            }
            const FrameId groups = pGroupList(f);
            // The first item of a key creates the group and later ones reuse it. The creation
            // parameter c points into the local key, which outlives the call.
            FrameId group = FrGetChild(groups, key.key);
            if (!group) {
                const GroupCreate c{key.header.c_str(), key.groupClass};
                group = CtlQuery65Args4(groups, 0, key.key, QuestEntryGroup,
                                        reinterpret_cast<FrWord>(&c));
            }
            FrSendMsg(group, kGroupAdd, w, 0);
            return 0;
        }
        case QUEST_LIST_GET_SELECTION: {
            auto* out = reinterpret_cast<QuestLogItem*>(w);
            if (!out) return 0;
            *out = QuestLogItem{QUEST_ITEM_NONE, 0xFFFFFFFFu};
            uint32_t id = 0;
            // The selection is found in two steps: the outer list names the selected group, and
            // that group fills in its selected entry. If either has none, the answer stays
            // QUEST_ITEM_NONE.
            if (CtlFrameListGetSelection(pGroupList(f), &id))
                FrSendMsg(FrGetChild(pGroupList(f), id), kGroupGetSelection, w, 0);
            return 0;
        }
        case QUEST_LIST_REMOVE: {
            const auto* item = reinterpret_cast<const QuestLogItem*>(w);
            if (!item || (item->kind == QUEST_ITEM_QUEST && item->id >= kQuestIdLimit)) return 0;
            const FrameId groups = pGroupList(f);
            std::vector<uint32_t> empty;
            FrameId g = 0;
            uint32_t id = 0;
            // All groups are asked in turn instead of classifying the item, because
            // QuestListClassify needs the quest's record and fails without one. The id of the
            // current group is also the position from which the next step continues.
            for (CtlSend67Args4(groups, CTLFRAMELIST_WALK_FIRST, 0, &g, &id); g;
                 CtlSend67Args4(groups, CTLFRAMELIST_WALK_NEXT, id, &g, &id)) {
                FrSendMsg(g, kGroupRemove, w, 0);
                uint32_t isEmpty = 0;
                FrSendMsg(g, kGroupIsEmpty, reinterpret_cast<FrWord>(&isEmpty), 0);
                if (isEmpty) empty.push_back(id);
            }
            // Empty groups are removed after the walk, since removing one during it would take
            // away the id the walk continues from. Their open state stays recorded.
            for (uint32_t e : empty) FrSendMsg(groups, CTLFRAMELIST_REMOVEITEM, e, 0);
            return 0;
        }
        case QUEST_LIST_SELECT: {
            const auto* item = reinterpret_cast<const QuestLogItem*>(w);
            if (!item) return 0;
            const FrameId groups = pGroupList(f);
            if (item->kind == QUEST_ITEM_NONE) {
                CtlSend80(groups);
                return 0;
            }
            if (item->kind == QUEST_ITEM_QUEST && item->id >= kQuestIdLimit) return 0;
            QuestGroupKey key;
            // The group is found by working out its key again, so the item must have been added
            // before, under the same key. Selecting something that is not in the list is a
            // caller's error and asserts.
            const bool known = QuestListClassify(*item, &key);
            const FrameId group = known ? FrGetChild(groups, key.key) : 0;
            ASSERTMSG(group != 0, "QuestList: selecting an item outside the list");
            if (group) FrSendMsg(group, kGroupSelect, w, 0);
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!n || n->childId != 0 || n->code != CTLFRAMELIST_NOTIFY_ITEM) return 0;
            const auto* inner = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
            if (!inner) return 0;
            // word1 still points to the item on the group's stack and is passed on unchanged. For
            // a new sort childId is what counts; at this level it is the group's key, not an
            // entry's.
            if (inner->code == kNotifyDeselected)
                FrNotifyParent(f, QUEST_LIST_NOTIFY_DESELECTED, inner->word1, 0);
            else if (inner->code == kNotifySelected)
                FrNotifyParent(f, QUEST_LIST_NOTIFY_SELECTED, inner->word1, 0);
            else if (inner->code == kNotifyResort)
                FrSendMsg(pGroupList(f), CTLFRAMELIST_RESORTITEM, inner->childId, 0);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m)
                FrSetPosition(pGroupList(f), FrPoint{0, 0},
                              FrSize{m->clientWidth, m->clientHeight});
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                const FrSize s = FrMeasure(pGroupList(f), FrSize{m->maxWidth, m->maxHeight});
                m->size[0] = s.width;
                m->size[1] = s.height;
            }
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
