/*
 * Builds the friends window as a tree of frames and keeps it in step with the friend records. The
 * outer frame holds one child, either the list or the panel for logging in again, and swaps it on
 * authentication events. The list frame fills its five groups from the records once, then follows
 * the added, refused, removed and changed events. Requests go down to the groups as class
 * messages, while clicks and typed names come back up as notifications. Frame ids carry the data:
 * a group's child id gives its number and an entry's child id is the friend id, so rows are looked
 * up without a table. Which groups are expanded is kept outside the frames.
 */
#include "Products/Zv/Chat/GmFriendsList.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/GmName.h"
#include "Products/Zv/Ui/UiCtlMapImage.h"
#include "client/game/CharCliNames.h"
#include "client/game/Friend.h"
#include "Engine/frame/FrFrame.h"
#include "client/net/GcAuthCmd.h"

namespace {

// One row per group, indexed by group number. The flags decide which controls pGroupProc creates
// and whether a double click on an entry does anything.
struct GroupRow {
    uint32_t headerText;
    uint32_t flags;
    uint8_t color[4];
    uint32_t prompt;  // 0: no add field
};
// Flags: bits 0-4 the entry actions (bit 0: a double click acts), bit 5 the
// add-friend field, bit 6 the add-ignore field.
constexpr uint32_t kFlagDoubleClick = 0x01, kFlagAddFriend = 0x20, kFlagAddIgnore = 0x40;
// The groups' header texts and the add fields' prompts.
constexpr uint32_t kTextOnline = 486;
constexpr uint32_t kTextOffline = 487;
constexpr uint32_t kTextIgnored = 488;
constexpr uint32_t kTextList4 = 59771;
constexpr uint32_t kTextList5 = 59772;
constexpr uint32_t kTextAddFriend = 497;
constexpr uint32_t kTextAddIgnore = 498;
// The order must match the numbers GmFriendsGroupOf returns. For example, 0x2d sets bits 0 and 5,
// so the online group takes double clicks and has the add-friend field, while 0x52 sets bit 6 but
// not bit 0, so the ignored group has an add field and no double click.
constexpr GroupRow kGroups[GM_FRIENDS_GROUPS] = {
    {kTextOnline, 0x2d, {184, 234, 255, 255}, kTextAddFriend},
    {kTextOffline, 0x0c, {160, 160, 160, 255}, 0},
    {kTextIgnored, 0x52, {240, 240, 240, 255}, kTextAddIgnore},
    {kTextList4, 0x0b, {240, 240, 240, 255}, 0},
    {kTextList5, 0x0b, {240, 240, 240, 255}, 0},
};
constexpr uint8_t kOwnNameColor[4] = {184, 234, 255, 255};
constexpr uint8_t kSubtitleColor[4] = {240, 240, 240, 255};
// Each pair is a text id and the status it stands for, in drop-list order. The item index is not
// the status: item 1 means status 3 and item 3 means status 0.
constexpr uint32_t kStatusItems[4][2] = {{494, 1}, {491, 3}, {492, 2}, {493, 0}};
constexpr uint32_t kTextStatusLabel = 490, kTextTwoNames = 489, kTextAway = 496, kTextBusy = 495;
// Used for the status line, headers, add fields and entries alike. The list frame sizes a group by
// counting rows of this height, so a row laid out with another height would no longer fit its
// group.
constexpr float kRowHeight = 24;

// Class messages of a group frame.
enum : uint32_t {
    kGroupAdd = 64,          // word 1: const FriendRecord*
    kGroupEnableAdd = 65,    // word 1: flag
    kGroupRemove = 66,       // word 1: friend id
    kGroupAddAnswered = 67,  // word 1: empty the fields and take their focus
};
constexpr uint32_t kNotifyAddName = 12;  // group to list: word 1 the normalised name

FrameId pFirst(FrameId parent) { return FrGetRelative(parent, FR_REL_FIRST_CREATED, 0); }
FrameId pNext(FrameId parent, FrameId child) {
    return FrGetRelative(parent, FR_REL_NEXT_CREATED, child);
}

// Bit g is set while group g is expanded. The header's initial state and pApplyVisibility both
// read it, so a rebuilt list comes back with the same groups open.
uint32_t& pExpanded() {
    static uint32_t mask = 0x1f;  // every group expanded; outlives the window
    return mask;
}

// Counts the live friends windows. GmFriendsList asserts that it is 0 on create and 1 on destroy.
uint32_t& pWindows() {
    static uint32_t count = 0;
    return count;
}

// Online and offline friends share type 1 and differ only by status, so groups 0 and 1 both give
// 1. Groups 2 to 4 are their own type.
uint32_t pTypeOfGroup(uint32_t group) { return group <= 1 ? 1 : group; }

// Lowers A to Z only. Other characters are compared by their plain code value.
char16_t pFold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The second name is shown only where it adds something: not for offline or ignored records, not
// when it is empty and not when it equals the first.
std::u16string pEntryName(const FriendRecord* r, uint32_t group) {
    std::u16string text;
    if (group == 1 || group == 2 || r->characterName[0] == 0 ||
        StrCmpW(r->name, r->characterName) == 0)
        text = TextEncodeFmt(8, TEXT_PARAM_STR1, r->name, TEXT_PARAM_END);
    else
        text = TextEncodeFmt(kTextTwoNames, TEXT_PARAM_STR1, r->name, TEXT_PARAM_STR2,
                             r->characterName, TEXT_PARAM_END);
    return text;
}

// One entry: its name and, for the further online states, a subtitle at the right.
uint32_t pEntryProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_LAYOUT: {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(frame, &at, &size, nullptr, nullptr);
            float right = size.width;
            if (const FrameId sub = FrGetChild(frame, GM_FRIENDS_ENTRY_SUBTITLE)) {
                const FrSize s = FrMeasure(sub, FrSize{size.width, size.height});
                // The subtitle takes its measured width from the right edge and the name gets what
                // remains. With an entry 200 wide and a subtitle of 50, the subtitle starts at 150
                // and the name is 150 wide. A subtitle wider than the entry leaves the name a
                // width of 0 rather than a negative one.
                right -= s.width;
                FrSetPosition(sub, FrPoint{right, 0}, FrSize{s.width, size.height});
            }
            if (const FrameId name = FrGetChild(frame, GM_FRIENDS_ENTRY_NAME))
                FrSetPosition(name, FrPoint{0, 0}, FrSize{std::max(right, 0.0f), size.height});
            break;
        }
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // The friend id travels as word 1 of code 6. pEntryListProc passes it on unchanged to
            // pGroupProc, which decides by the group's flags whether to act.
            if (m->dbl && m->button == 0) FrNotifyParent(frame, 6, FrGetChildId(frame), 0);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// A group: header, add fields and the entries, stacked from the top.
uint32_t pGroupProc(FrameMsg* msg, FrWord w, FrWord l);

FrameId pEntries(FrameId group) { return FrGetChild(group, GM_FRIENDS_GROUP_ENTRIES); }

// Relies on the groups being created with consecutive child ids from GM_FRIENDS_CHILD_GROUP0, as
// pListFrameProc does.
uint32_t pGroupOfFrame(FrameId group) { return FrGetChildId(group) - GM_FRIENDS_CHILD_GROUP0; }

// Every entry of the group, sorted by display name.
std::vector<FrameId> pSortedEntries(FrameId group) {
    std::vector<FrameId> out;
    for (FrameId c = pFirst(pEntries(group)); c; c = pNext(pEntries(group), c)) out.push_back(c);
    // GmFriendsCompareNames answers true when its first argument sorts after its second, so the
    // arguments are swapped here to get ascending order.
    std::sort(out.begin(), out.end(), [](FrameId a, FrameId b) {
        return GmFriendsCompareNames(FriendGet(FrGetChildId(b)), FriendGet(FrGetChildId(a)));
    });
    return out;
}

// Must run after any change to a group's entries, its expanded bit or the enabled state of its add
// field, because visibility is derived from all three. The parent's layout is invalidated as well,
// since the group's height changes with them.
void pApplyVisibility(FrameId group) {
    const uint32_t g = pGroupOfFrame(group);
    const bool open = (pExpanded() >> g & 1u) != 0;
    bool anyField = false;
    for (uint32_t f :
         {uint32_t{GM_FRIENDS_GROUP_ADD_FRIEND}, uint32_t{GM_FRIENDS_GROUP_ADD_IGNORE}})
        if (const FrameId field = FrGetChild(group, f)) {
            // A disabled field is hidden even in an open group, which is how an add field
            // disappears when its list is full.
            FrShow(field, open && FrIsEnabled(field));
            anyField = anyField || FrIsEnabled(field);
        }
    const FrameId entries = pEntries(group);
    FrShow(entries, open);
    // A collapsed group stays visible so that its header can open it again. Only a group with no
    // entries and no enabled add field is hidden as a whole.
    FrShow(group, pFirst(entries) != 0 || anyField);
    FrInvalidateLayout(group);
    FrInvalidateLayout(FrGetParent(group));
}

// Text, colour and subtitle are set only when the entry is created. A changed record therefore has
// to be removed and added again to show its new state.
void pAddEntry(FrameId group, const FriendRecord* r) {
    const uint32_t g = pGroupOfFrame(group);
    if (GmFriendsGroupOf(r) != g) return;
    const FrameId entries = pEntries(group);
    // The friend id is the child id, so adding a record that is already listed changes nothing.
    if (FrGetChild(entries, r->id)) return;
    const GroupRow& row = kGroups[g];
    const FrameId entry = FrCreate(entries, 0, r->id, pEntryProc, 0, nullptr);
    const uint32_t nameStyle = (row.flags & kFlagDoubleClick) ? 0x28000 : 0x28002;
    const FrameId name = FrCreate(entry, nameStyle, GM_FRIENDS_ENTRY_NAME, CtlTextProc, 0, nullptr);
    const std::u16string text = pEntryName(r, g);
    CtlTextSetText(name, text.c_str());
    FrSendMsg(name, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(row.color), 0);
    FrSetMouseFlags(name, 0, ~0u);
    // Only status 2 and 3 get a subtitle. For the others the child is not created, and the entry's
    // layout gives the name the full width.
    const uint32_t subtitle = r->status == 2 ? kTextAway : r->status == 3 ? kTextBusy : 0;
    if (subtitle) {
        const FrameId sub =
            FrCreate(entry, 0x28000, GM_FRIENDS_ENTRY_SUBTITLE, CtlTextProc, 0, nullptr);
        CtlTextSetText(sub, TextEncodeId(subtitle));
        FrSendMsg(sub, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(kSubtitleColor), 0);
    }
    pApplyVisibility(group);
}

// Vertical positions count from the bottom edge, so stacking from the top starts at the height and
// goes down. In a frame 72 high, three visible rows land at 48, 24 and 0. Hidden rows take no
// space.
void pLayoutStack(FrameId frame, const std::vector<FrameId>& rows) {
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(frame, &at, &size, nullptr, nullptr);
    float y = size.height;
    for (FrameId r : rows) {
        if (!FrIsVisible(r)) continue;
        y -= kRowHeight;
        FrSetPosition(r, FrPoint{0, y}, FrSize{size.width, kRowHeight});
    }
}

// Entries are sorted at each layout, so they can be created in any order.
uint32_t pEntryListProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_LAYOUT)
        pLayoutStack(msg->frameId, pSortedEntries(FrGetParent(msg->frameId)));
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code == 6) FrNotifyParent(msg->frameId, 6, n->word1, 0);
    }
    return FrDefProc(msg, w, l);
}

uint32_t pGroupProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // Message 9's word points to the create parameter: the group number.
            const uint32_t g = w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
            ASSERTMSG(g < GM_FRIENDS_GROUPS, "GmFriendsList: group out of range");
            const GroupRow& row = kGroups[g];
            const FrameId header =
                FrCreate(frame, 0, GM_FRIENDS_GROUP_HEADER, UiCtlGroupHeader,
                         reinterpret_cast<FrWord>(TextEncodeId(row.headerText)), nullptr);
            FrSendMsg(header, UI_GROUP_SET_OPEN, (pExpanded() >> g & 1u), 0);
            for (uint32_t f :
                 {uint32_t{GM_FRIENDS_GROUP_ADD_FRIEND}, uint32_t{GM_FRIENDS_GROUP_ADD_IGNORE}}) {
                const uint32_t flag =
                    f == GM_FRIENDS_GROUP_ADD_FRIEND ? kFlagAddFriend : kFlagAddIgnore;
                // Rows without an add field are skipped here, so their prompt of 0 is never
                // encoded.
                if (!(row.flags & flag)) continue;
                const FrameId field = FrCreate(frame, 0, f, UiCtlEdit, 0, nullptr);
                CtlSend68W(field, FRIEND_NAME_CHARS);
                FrSendMsg(field, CTLEDIT_SETHINT,
                          reinterpret_cast<FrWord>(TextEncodeId(row.prompt)), 0);
            }
            FrCreate(frame, 0, GM_FRIENDS_GROUP_ENTRIES, pEntryListProc, 0, nullptr);
            break;
        }
        case FR_MSG_LAYOUT: {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(frame, &at, &size, nullptr, nullptr);
            float y = size.height;
            for (uint32_t c :
                 {uint32_t{GM_FRIENDS_GROUP_HEADER}, uint32_t{GM_FRIENDS_GROUP_ADD_FRIEND},
                  uint32_t{GM_FRIENDS_GROUP_ADD_IGNORE}}) {
                const FrameId child = FrGetChild(frame, c);
                if (!child || !FrIsVisible(child)) continue;
                y -= kRowHeight;
                FrSetPosition(child, FrPoint{0, y}, FrSize{size.width, kRowHeight});
            }
            // The entries get whatever lies below the visible header and fields. An open group 72
            // high with a header and one field leaves 72 - 24 - 24 = 24, room for one entry.
            if (const FrameId entries = pEntries(frame))
                FrSetPosition(entries, FrPoint{0, 0}, FrSize{size.width, std::max(y, 0.0f)});
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            const uint32_t g = pGroupOfFrame(frame);
            // The header's code 6 carries the new open state in word 1. Storing it in the shared
            // mask first lets pApplyVisibility read the updated bit.
            if (n->childId == GM_FRIENDS_GROUP_HEADER && n->code == 6) {
                if (n->word1)
                    pExpanded() |= 1u << g;
                else
                    pExpanded() &= ~(1u << g);
                pApplyVisibility(frame);
            } else if (n->childId == GM_FRIENDS_GROUP_ADD_FRIEND ||
                       n->childId == GM_FRIENDS_GROUP_ADD_IGNORE) {
                const FrameId field = FrGetChild(frame, n->childId);
                if (n->code == CTLEDIT_NOTIFY_ENTER) {
                    char16_t typed[FRIEND_NAME_CHARS + 1] = {};
                    CtlEditGetText(field, FRIEND_NAME_CHARS + 1, typed);
                    if (typed[0]) {
                        // The text is sent as typed and is normalised later by GmFriendsAddByName.
                        // The pointer refers to this local buffer, so a receiver must not keep it.
                        // The group number goes along to tell which kind of record to add.
                        FrNotifyParent(frame, kNotifyAddName, reinterpret_cast<FrWord>(typed), g);
                        FrEnable(field, 0);
                        FrInvalidate(field);
                    }
                } else if (n->code == CTLEDIT_NOTIFY_ESCAPE) {
                    CtlEditSetText(field, u"");
                    FrSetFocus(0);
                } else if (n->code == CTLEDIT_NOTIFY_TAB) {
                    FrSetFocus(0);
                }
            } else if (n->childId == GM_FRIENDS_GROUP_ENTRIES && n->code == 6 &&
                       (kGroups[g].flags & kFlagDoubleClick)) {
                // Only the id came up from the entry, so the record is looked up now and a friend
                // that is gone is ignored.
                if (const FriendRecord* r = FriendGet(static_cast<uint32_t>(n->word1)))
                    FrBroadcast(GM_FRIENDS_EVENT_WHISPER,
                                reinterpret_cast<FrWord>(r->characterName), 0);
            }
            break;
        }
        case kGroupAdd:
            pAddEntry(frame, reinterpret_cast<const FriendRecord*>(w));
            return 0;
        // Both messages walk the same fields. kGroupEnableAdd takes the enabled state from word 1,
        // while kGroupAddAnswered enables the field in any case and uses word 1 only to decide
        // whether to empty it.
        case kGroupEnableAdd:
        case kGroupAddAnswered:
            for (uint32_t f :
                 {uint32_t{GM_FRIENDS_GROUP_ADD_FRIEND}, uint32_t{GM_FRIENDS_GROUP_ADD_IGNORE}})
                if (const FrameId field = FrGetChild(frame, f)) {
                    FrEnable(field, msg->msgId == kGroupEnableAdd ? static_cast<uint32_t>(w) : 1);
                    if (msg->msgId == kGroupAddAnswered && w) {
                        CtlEditSetText(field, u"");
                        // Focus is dropped only if this field holds it, so an answer does not take
                        // the focus from another control.
                        if (CtlEditFocusFrame() == field) FrSetFocus(0);
                    }
                }
            // The enabled state may have changed above, and field visibility depends on it.
            pApplyVisibility(frame);
            return 0;
        // An id this group does not list is ignored, which lets pRemoveEverywhere send the message
        // to every group.
        case kGroupRemove:
            if (const FrameId e = FrGetChild(pEntries(frame), static_cast<uint32_t>(w))) {
                FrDestroy(e);
                pApplyVisibility(frame);
            }
            return 0;
    }
    return FrDefProc(msg, w, l);
}

FrameId pGroup(FrameId list, uint32_t g) { return FrGetChild(list, GM_FRIENDS_CHILD_GROUP0 + g); }

// A field is enabled only while its count is below the maximum: at one less it is still offered,
// at the maximum it is disabled and so hidden. Groups without an add field get no message.
void pUpdateLimits(FrameId list) {
    const bool friends = FriendGetCount(1) < GM_FRIENDS_MAX_FRIENDS;
    const bool ignored = FriendGetCount(2) < GM_FRIENDS_MAX_IGNORED;
    for (uint32_t g = 0; g < GM_FRIENDS_GROUPS; ++g) {
        if (kGroups[g].flags & kFlagAddFriend)
            FrSendMsg(pGroup(list, g), kGroupEnableAdd, friends, 0);
        if (kGroups[g].flags & kFlagAddIgnore)
            FrSendMsg(pGroup(list, g), kGroupEnableAdd, ignored, 0);
    }
}

void pAnswered(FrameId list, bool empty) {
    for (uint32_t g = 0; g < GM_FRIENDS_GROUPS; ++g)
        FrSendMsg(pGroup(list, g), kGroupAddAnswered, empty ? 1 : 0, 0);
    // Has to follow the loop, because kGroupAddAnswered enables every add field. In the other
    // order the field of a full list would end up enabled.
    if (empty) pUpdateLimits(list);
}

// A changed record already holds its new status and no longer tells which group lists it, so all
// groups are asked.
void pRemoveEverywhere(FrameId list, uint32_t friendId) {
    for (uint32_t g = 0; g < GM_FRIENDS_GROUPS; ++g)
        FrSendMsg(pGroup(list, g), kGroupRemove, friendId, 0);
}

uint32_t pStatusHeaderProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrameId name =
                FrCreate(frame, 0x28000, GM_FRIENDS_STATUS_NAME, CtlTextProc, 0, u"CharName");
            // Without a name record the text stays unset, and the rest of the header is still
            // built.
            if (const CharCliNameRecord* r = CharCliGetNameRecord(); r && r->name)
                CtlTextSetPlain(name, r->name);
            FrSendMsg(name, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(kOwnNameColor), 0);
            const FrameId label =
                FrCreate(frame, 0, GM_FRIENDS_STATUS_LABEL, CtlTextProc, 0, u"StatusLabel");
            CtlTextSetText(label, TextEncodeId(kTextStatusLabel));
            const FrameId list =
                FrCreate(frame, 0, GM_FRIENDS_STATUS_LIST, CtlDropListProc, 0, u"StatusList");
            for (const auto& item : kStatusItems)
                CtlDropListAddItem(list, TextEncodeId(item[0]), item[1]);
            const uint32_t own = FriendGetStatus();
            // Selection goes by item index, so the own status is searched in the table: status 3
            // selects item 1. A status of 4 or more has no item and leaves the selection alone.
            for (uint32_t i = 0; i < 4 && own < 4; ++i)
                if (kStatusItems[i][1] == own) FrSendMsg(list, CTLDROPLIST_SELECT, i, 0);
            FrSetForm(frame, u"FriendsListStatus");
            break;
        }
        case FR_MSG_LAYOUT: {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(frame, &at, &size, nullptr, nullptr);
            const float third = size.width / 3;
            // Name, label and drop list share the width equally. The loop reaches them through
            // child ids 0 to 2, so the status ids must stay in that range.
            for (uint32_t c = 0; c < 3; ++c)
                if (const FrameId child = FrGetChild(frame, c))
                    FrSetPosition(child, FrPoint{third * static_cast<float>(c), 0},
                                  FrSize{third, size.height});
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId == GM_FRIENDS_STATUS_LIST && n->code == CTLDROPLIST_NOTIFY_SELECTED) {
                const uint32_t item = CtlQuery70P(FrGetChild(frame, GM_FRIENDS_STATUS_LIST));
                // Answers outside 0 to 3 are dropped here because GmFriendsStatusOfItem asserts on
                // them.
                if (item < 4) FriendSetStatus(GmFriendsStatusOfItem(item));
            }
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// The group frames must exist before any record is handed out, since kGroupAdd is sent to them.
// After the first fill the frame relies on the subscribed events alone.
uint32_t pListFrameProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            FrCreate(frame, 0, GM_FRIENDS_CHILD_STATUS, pStatusHeaderProc, 0, nullptr);
            for (uint32_t g = 0; g < GM_FRIENDS_GROUPS; ++g)
                FrCreate(frame, 0, GM_FRIENDS_CHILD_GROUP0 + g, pGroupProc, g, nullptr);
            uint32_t cursor = 0;
            while (const FriendRecord* r = FriendEnum(&cursor)) {
                const uint32_t g = GmFriendsGroupOf(r);
                if (g < GM_FRIENDS_GROUPS)
                    FrSendMsg(pGroup(frame, g), kGroupAdd, reinterpret_cast<FrWord>(r), 0);
            }
            pUpdateLimits(frame);
            // Groups without an add field are not reached by pUpdateLimits, and if they received
            // no entry either, nothing has set their visibility yet. This pass hides the empty
            // ones.
            for (uint32_t g = 0; g < GM_FRIENDS_GROUPS; ++g) pApplyVisibility(pGroup(frame, g));
            for (uint32_t e : {uint32_t{FRIEND_EVENT_ADDED}, uint32_t{FRIEND_EVENT_REFUSED},
                               uint32_t{FRIEND_EVENT_REMOVED}, uint32_t{FRIEND_EVENT_CHANGED}})
                FrSubscribe(frame, e);
            break;
        }
        case FR_MSG_LAYOUT: {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(frame, &at, &size, nullptr, nullptr);
            float y = size.height;
            for (uint32_t c = GM_FRIENDS_CHILD_STATUS;
                 c < GM_FRIENDS_CHILD_GROUP0 + GM_FRIENDS_GROUPS; ++c) {
                const FrameId child = FrGetChild(frame, c);
                if (!child || !FrIsVisible(child)) continue;
                float h = kRowHeight;
                // A group's height is its visible header and fields plus, when open, one row per
                // entry. The online group with header, add field and three friends is 5 rows, or
                // 120 high; collapsed, only the header counts and it is 24.
                if (c >= GM_FRIENDS_CHILD_GROUP0) {
                    uint32_t rows = 0;
                    for (FrameId k = pFirst(child); k; k = pNext(child, k))
                        if (k != pEntries(child) && FrIsVisible(k)) ++rows;
                    if (FrIsVisible(pEntries(child)))
                        for (FrameId k = pFirst(pEntries(child)); k; k = pNext(pEntries(child), k))
                            ++rows;
                    h = kRowHeight * static_cast<float>(rows);
                }
                y -= h;
                FrSetPosition(child, FrPoint{0, y}, FrSize{size.width, h});
            }
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->code == kNotifyAddName && n->childId >= GM_FRIENDS_CHILD_GROUP0) {
                // False means the name did not pass normalisation and no request was made, so no
                // friend event will answer it. The fields are answered here instead and keep their
                // text for correction.
                if (!GmFriendsAddByName(reinterpret_cast<const char16_t*>(n->word1),
                                        static_cast<uint32_t>(n->word2)))
                    pAnswered(frame, false);
            }
            break;
        }
        case FRIEND_EVENT_ADDED: {
            const auto* r = reinterpret_cast<const FriendRecord*>(w);
            const uint32_t g = GmFriendsGroupOf(r);
            if (g < GM_FRIENDS_GROUPS) FrSendMsg(pGroup(frame, g), kGroupAdd, w, 0);
            pAnswered(frame, true);
            return 0;
        }
        case FRIEND_EVENT_REFUSED:
            pAnswered(frame, false);
            return 0;
        // Word 1 is the friend id here, not a record pointer as in the added event.
        case FRIEND_EVENT_REMOVED:
            pRemoveEverywhere(frame, static_cast<uint32_t>(w));
            pAnswered(frame, true);
            return 0;
        case FRIEND_EVENT_CHANGED: {
            const auto* c = reinterpret_cast<const FriendChange*>(w);
            if (c && c->record) {
                // The change may affect the group, the sort position and the text, so the entry is
                // rebuilt. A friend going from status 1 to status 0 leaves group 0 and reappears
                // in group 1.
                pRemoveEverywhere(frame, c->record->id);
                const uint32_t g = GmFriendsGroupOf(c->record);
                if (g < GM_FRIENDS_GROUPS)
                    FrSendMsg(pGroup(frame, g), kGroupAdd, reinterpret_cast<FrWord>(c->record), 0);
            }
            pAnswered(frame, true);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

// For type 1 the status decides: 0 and 4 count as offline and give group 1, anything else gives
// group 0. Types 2 to 4 are the group number itself. Other types have no group, so callers check
// the result against GM_FRIENDS_GROUPS before using it.
uint32_t GmFriendsGroupOf(const FriendRecord* r) {
    ASSERTMSG(r != nullptr, "GmFriendsList: no record");
    switch (r->type) {
        case 1:
            return r->status == 0 || r->status == 4 ? 1 : 0;
        case 2:
        case 3:
        case 4:
            return r->type;
    }
    return GM_FRIENDS_GROUP_NONE;
}

// True when a sorts after b, ignoring the case of A to Z. For "Bob" and "anna" it is true, since b
// is greater than a; for "BOB" and "bob" it is false both ways. A null record also gives false.
bool GmFriendsCompareNames(const FriendRecord* a, const FriendRecord* b) {
    if (!a || !b) return false;
    // Stops at the terminator or after FRIEND_NAME_CHARS characters, so a name that fills the
    // whole range is not read past it.
    for (uint32_t i = 0; i < FRIEND_NAME_CHARS; ++i) {
        const char16_t x = pFold(a->name[i]), y = pFold(b->name[i]);
        if (x != y) return x > y;
        if (x == 0) break;
    }
    return false;
}

uint32_t GmFriendsStatusOfItem(uint32_t item) {
    ASSERTMSG(item < 4, "GmFriendsList: status item out of range");
    return kStatusItems[item][1];
}

// Returns false only when normalisation rejects the name; true means a request was made, not that
// it succeeded. The result arrives later as a friend event.
bool GmFriendsAddByName(const char16_t* typed, uint32_t group) {
    ASSERTMSG(typed != nullptr && group < GM_FRIENDS_GROUPS, "GmFriendsList: add argument");
    char16_t name[FRIEND_NAME_CHARS + 1] = {};
    // Normalisation works in place, so it gets a copy and the caller's text stays as typed.
    StrCopyW(name, typed, FRIEND_NAME_CHARS);
    if (GmNameNormalize(name) != 0) return false;
    const uint32_t type = pTypeOfGroup(group);
    // A name that already has a record is moved instead of added twice. Entering an ignored player
    // in the online group's field changes that record from type 2 to type 1.
    if (const FriendRecord* r = FriendFindByName(name))
        FriendChangeType(r->id, type);
    else
        FriendAdd(name, name, type);
    return true;
}

namespace {

// Returns a reference so that GmFriendsSetLoggedInQuery can assign through it. While it is null,
// pChooseChild asks GcAuthIsLoggedIn.
uint32_t (*&pLoggedInQuery())() {
    static uint32_t (*query)() = nullptr;
    return query;
}

// Logged in to the auth server: the friends list; else the panel that asks
// the player to log in again.
void pChooseChild(FrameId frame) {
    // The old child is destroyed even if the same kind follows. A new list frame reads the records
    // afresh, so nothing from the previous login remains in the rows.
    for (uint32_t child : {GM_FRIENDS_CHILD_LIST, GM_FRIENDS_CHILD_REAUTH})
        if (const FrameId c = FrGetChild(frame, child)) FrDestroy(c);
    if (pLoggedInQuery() ? pLoggedInQuery()() : GcAuthIsLoggedIn())
        FrCreate(frame, FRAME_STYLE_FILL_PARENT, GM_FRIENDS_CHILD_LIST, pListFrameProc, 0, nullptr);
    else
        FrCreate(frame, FRAME_STYLE_FILL_PARENT, GM_FRIENDS_CHILD_REAUTH, UiReauth, 0, nullptr);
    FrInvalidateLayout(frame);
}

}  // namespace

// Takes effect the next time pChooseChild runs, on window creation or an authentication event; an
// open window is not rebuilt by this call. Null restores the default check.
void GmFriendsSetLoggedInQuery(uint32_t (*query)()) { pLoggedInQuery() = query; }

// Only one friends window may exist at a time, and the assertions on create and destroy hold that
// rule. The subscription made on create is undone on destroy.
uint32_t GmFriendsList(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            ASSERTMSG(pWindows() == 0, "GmFriendsList: a second friends window");
            ++pWindows();
            pChooseChild(frame);
            FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
            break;
        case FR_MSG_DESTROY:
            ASSERTMSG(pWindows() == 1, "GmFriendsList: no friends window");
            --pWindows();
            FrUnsubscribe(frame, FR_MSG_PLATFORM_EVENT);
            break;
        case FR_MSG_PLATFORM_EVENT: {
            const auto* e = reinterpret_cast<const FrPlatformEventMsg*>(w);
            // Other platform events are ignored, since rebuilding the child on them would discard
            // text being typed into an add field.
            if (e && e->words[0] == GM_FRIENDS_PLATFORM_AUTH) pChooseChild(frame);
            break;
        }
        case FR_MSG_LAYOUT: {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(frame, &at, &size, nullptr, nullptr);
            // pChooseChild leaves exactly one of the two children, and that one fills the window.
            for (uint32_t child : {GM_FRIENDS_CHILD_LIST, GM_FRIENDS_CHILD_REAUTH})
                if (const FrameId c = FrGetChild(frame, child))
                    FrSetPosition(c, FrPoint{0, 0}, size);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}
