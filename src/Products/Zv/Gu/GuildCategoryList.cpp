/*
 * Shows records grouped into category frames inside a scrolling list and keeps one selection
 * across all the groups. The list holds no records itself: each message is turned into a category
 * key or a record id and forwarded to the category frame that owns the row. Categories are created
 * when a first record needs them and dropped when they run empty, unless their key is kept. Row
 * notices travel back up from category through list and view to the parent. The variant, fixed at
 * creation, decides how records are read, how categories sort and which message numbers they
 * understand, so creation must come before any list message.
 */
#include "Products/Zv/Gu/GuildCategoryList.h"

#include <algorithm>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gu/GuildRoster.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/game/GuCli.h"

namespace {

// Row 0 serves alliance entries, row 1 members. The last two columns are 0 in row 0; in row 1 they
// hold 69 and 73, the numbers the refresh and tick cases send as literals.
constexpr GuildCategoryMsgs kCatListMsgs[2] = {
    {66, 66, 67, 68, 70, 69, 64, 0, 0},
    {67, 68, 66, 70, 71, 72, 64, 69, 73},
};

// Allocated on create and freed on destroy, with its pointer in the frame's instance slot. Any
// call that may destroy the frame therefore also ends the life of references to this struct.
struct CatList {
    uint32_t variant = GUILD_LIST_BASE;
    FrameProc categoryProc = nullptr;
    // Id of the selected row, a member id or a guild depending on the variant; 0 means no
    // selection.
    uint32_t selected = 0;
    uint32_t flags = 0;  // bit 0: the kept keys' categories stay when empty
};

CatList* pCatList(const FrameMsg* msg) { return reinterpret_cast<CatList*>(*msg->instance); }

// The selecting frame list inside the view: its items are the categories.
FrameId pCatItems(FrameId f) { return CtlQuery7FFFFFFC(FrGetChild(f, GUILD_LIST_VIEW)); }

// Items sort ascending by their user words, the categories' sort keys.
uint32_t pCatCompare(FrameId a, FrameId b) { return FrGetUserData(a) > FrGetUserData(b); }

// The categories in list order.
std::vector<FrameId> pCatCategories(FrameId f) {
    // The ids are collected before callers send messages, so a loop never has to step on from a
    // category that a message has just destroyed.
    std::vector<FrameId> out;
    const FrameId items = pCatItems(f);
    for (FrameId c = FrGetRelative(items, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(items, FR_REL_NEXT_CREATED, c))
        out.push_back(c);
    return out;
}

// With the flag set, key 1 is kept in both variants and key 2 only for members. The loop bound in
// pCatKeepEmpty must agree with this.
bool pCatKept(const CatList& s, uint32_t key) {
    if ((s.flags & 1) == 0) return false;
    return key == 1 || (s.variant == GUILD_LIST_MEMBER && key == 2);
}

// The record pointer is untyped, so the variant alone decides how it is read: the key is a
// member's rank or an alliance entry's kind.
uint32_t pCatRecordKey(const CatList& s, FrWord record) {
    if (s.variant == GUILD_LIST_MEMBER) return reinterpret_cast<const GuCliMember*>(record)->rank;
    return reinterpret_cast<const GuCliAllianceEntry*>(record)->kind;
}
uint32_t pCatRecordId(const CatList& s, FrWord record) {
    if (s.variant == GUILD_LIST_MEMBER) return reinterpret_cast<const GuCliMember*>(record)->id;
    return reinterpret_cast<const GuCliAllianceEntry*>(record)->guild;
}

// The key doubles as the category's child id, which makes the lookup direct and allows one
// category per key. Returns 0 if creation fails, and pCatAdd then sends nothing.
FrameId pCatFindOrCreate(FrameId f, const CatList& s, uint32_t key) {
    const FrameId items = pCatItems(f);
    if (const FrameId c = FrGetChild(items, key)) return c;
    const FrWord param[2] = {key, key};
    const FrameId c =
        CtlQuery65Args4(items, 0, key, s.categoryProc, reinterpret_cast<FrWord>(param));
    if (!c) return 0;
    // The comparison reads this user word, so it has to be set before the item is re-sorted.
    FrSetUserData(c, GuildCategoryListSortKey(s.variant, key));
    FrSendMsg(items, CTLFRAMELIST_RESORTITEM, key, 0);
    return c;
}

bool pCatIsEmpty(FrameId c, const GuildCategoryMsgs& m) {
    // Starts at 0, so a category that does not answer counts as filled and is not dropped.
    uint32_t empty = 0;
    FrSendMsg(c, m.isEmpty, 0, reinterpret_cast<FrWord>(&empty));
    return empty != 0;
}

void pCatDrop(FrameId f, FrameId c) {
    const FrameId items = pCatItems(f);
    FrSendMsg(items, CTLFRAMELIST_REMOVEITEM, FrGetChildId(c), 0);
}

// Only the id is known, so the categories are asked in turn until one reports that it removed the
// row. An unknown id changes nothing.
void pCatRemove(FrameId f, CatList& s, uint32_t id) {
    const GuildCategoryMsgs& m = GuildCategoryListMsgs(s.variant);
    for (FrameId c : pCatCategories(f)) {
        uint32_t found = 0;
        FrSendMsg(c, m.remove, id, reinterpret_cast<FrWord>(&found));
        if (!found) continue;
        const uint32_t key = FrGetChildId(c);
        if (id != 0 && s.selected == id) {
            // The selection is cleared before the parent hears of it, so a parent that queries or
            // changes the list sees the new state.
            s.selected = 0;
            CtlSend80(pCatItems(f));
            FrNotifyParent(f, GUILD_LIST_NOTIFY_SELECTION, 0, 0);
            // The parent's handler may have destroyed the list or this category; s would then be
            // freed too, so nothing more may be touched.
            if (!FrIsValid(f) || !FrIsValid(c)) return;
        }
        if (!pCatKept(s, key) && pCatIsEmpty(c, m)) pCatDrop(f, c);
        return;
    }
}

void pCatAdd(FrameId f, const CatList& s, FrWord record, bool quiet) {
    const GuildCategoryMsgs& m = GuildCategoryListMsgs(s.variant);
    if (const FrameId c = pCatFindOrCreate(f, s, pCatRecordKey(s, record)))
        FrSendMsg(c, quiet ? m.addQuiet : m.add, record, 0);
}

// Tries the category of the record's current key first. If a member goes from rank 3 to rank 2,
// category 2 is missing or does not report the row, so it is removed from category 3 and added
// under 2. Moving the selected row clears the selection. A record that was in no category is
// simply added.
void pCatUpdate(FrameId f, CatList& s, FrWord record) {
    const GuildCategoryMsgs& m = GuildCategoryListMsgs(s.variant);
    uint32_t found = 0;
    if (const FrameId c = FrGetChild(pCatItems(f), pCatRecordKey(s, record)))
        FrSendMsg(c, m.update, record, reinterpret_cast<FrWord>(&found));
    if (found) return;
    // The key changed: move the row.
    pCatRemove(f, s, pCatRecordId(s, record));
    pCatAdd(f, s, record, false);
}

void pCatClear(FrameId f, CatList& s) {
    // The list's own notices of the cleared selection are not passed on.
    s.selected = 0;
    FrSendMsg(pCatItems(f), CTLFRAMELIST_CLEAR, 0, 0);
}

void pCatKeepEmpty(FrameId f, CatList& s, bool keep) {
    const GuildCategoryMsgs& m = GuildCategoryListMsgs(s.variant);
    s.flags = keep ? s.flags | 1 : s.flags & ~1u;
    // Keys 1 and 2 for members, key 1 alone for the other variant. Turning the flag on creates the
    // missing ones; turning it off drops only those that are empty now.
    const uint32_t last = s.variant == GUILD_LIST_MEMBER ? 2 : 1;
    for (uint32_t key = 1; key <= last; ++key) {
        const FrameId c = FrGetChild(pCatItems(f), key);
        if (keep && !c) pCatFindOrCreate(f, s, key);
        if (!keep && c && pCatIsEmpty(c, m)) pCatDrop(f, c);
    }
}

// Asks only the first visible category. If that one answers 0, the selection is cleared and later
// categories are not tried.
uint32_t pCatSelectFirst(FrameId f, CatList& s) {
    const GuildCategoryMsgs& m = GuildCategoryListMsgs(s.variant);
    const FrameId items = pCatItems(f);
    for (FrameId c : pCatCategories(f)) {
        if (!FrIsVisible(c)) continue;
        uint32_t id = 0;
        FrSendMsg(c, m.selectFirst, 0, reinterpret_cast<FrWord>(&id));
        // Selecting a row can run handlers that destroy the list, and s with it.
        if (!FrIsValid(f)) return 0;
        s.selected = id;
        if (id)
            CtlSend82W(items, FrGetChildId(c));
        else
            CtlSend80(items);
        return id;
    }
    s.selected = 0;
    CtlSend80(items);
    return 0;
}

// A category's notice, carried by the frame list and the view: a row
// selected (9) or double-clicked (8).
void pCatCategoryNotify(FrameId f, CatList& s, const CtlFrameListItemNotify& n) {
    if (n.code == GUILD_CATEGORY_NOTIFY_DOUBLE) {
        FrNotifyParent(f, GUILD_LIST_NOTIFY_ACTIVATED, n.word1, 0);
    } else if (n.code == GUILD_CATEGORY_NOTIFY_SELECT) {
        // Stored before the list is told, because that call can run other handlers; the validity
        // check after it covers the list being destroyed meanwhile.
        s.selected = uint32_t(n.word1);
        CtlSend82W(pCatItems(f), n.childId);
        if (FrIsValid(f)) FrNotifyParent(f, GUILD_LIST_NOTIFY_SELECTION, n.word1, 0);
    }
}

}  // namespace

const GuildCategoryMsgs& GuildCategoryListMsgs(uint32_t variant) {
    return kCatListMsgs[variant == GUILD_LIST_MEMBER ? 1 : 0];
}

FrameId GuildCategoryListGetCategories(FrameId list) {
    const FrameId view = FrGetChild(list, GUILD_LIST_VIEW);
    return view ? CtlQuery7FFFFFFC(view) : 0;
}

uint32_t GuildCategoryListSortKey(uint32_t variant, uint32_t key) {
    // Items sort ascending, so the complement puts higher kinds first: ~3 is 0xFFFFFFFC, ~2 is
    // 0xFFFFFFFD and ~1 is 0xFFFFFFFE, giving the order 3, 2, 1.
    return variant == GUILD_LIST_MEMBER ? GuildMemberCategorySortKey(key) : ~key;
}

uint32_t GuildCategoryList(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            auto* s = new CatList;
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            if (w) {
                // w points to a word that in turn holds the address of the creation data, hence
                // the double step. Without w, categoryProc stays null and the assert below fires.
                const auto* c = reinterpret_cast<const GuildCategoryListCreate*>(
                    *reinterpret_cast<const FrWord*>(w));
                s->variant = c->variant;
                s->categoryProc = c->categoryProc;
            }
            ASSERT(s->categoryProc != nullptr);
            // Child 0: a scrolling view over a selecting list of the categories.
            const CtlViewContent content{0, CtlFrameListProc, 0};
            const FrameId view = FrCreate(f, CTLVIEW_STYLE_VSCROLL8, GUILD_LIST_VIEW, UiCtlView,
                                          reinterpret_cast<FrWord>(&content), u"View");
            FrPushHandler(view, UiCtlBorder, 0);
            const FrameId items = CtlQuery7FFFFFFC(view);
            FrPushHandler(items, CtlFrameListSelectProc, 0);
            // The order is installed while the list is still empty, so every category added later
            // is sorted by it.
            CtlSend78W(items, reinterpret_cast<FrWord>(&pCatCompare));
            return 0;
        }
        case FR_MSG_DESTROY:
            delete pCatList(msg);
            *msg->instance = 0;
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Notices from other children go to the default handler; those of the view end here,
            // whether or not they are used.
            if (!n || n->childId != GUILD_LIST_VIEW) break;
            // The list's own selection notices (7, 8) are not the user's.
            if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1)
                pCatCategoryNotify(f, *pCatList(msg),
                                   *reinterpret_cast<const CtlFrameListItemNotify*>(n->word1));
            return 0;
        }
        case FR_MSG_LAYOUT: {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(f, &at, &size, nullptr, nullptr);
            FrSetPosition(FrGetChild(f, GUILD_LIST_VIEW), FrPoint{0, 0}, size);
            break;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrSize s = FrMeasure(FrGetChild(f, GUILD_LIST_VIEW), FrSize{m->maxWidth, 0});
            m->size[0] = m->maxWidth;
            // The full offered width is taken, but the height follows the content up to the limit:
            // content 900 high with a limit of 400 reports 400, and the view scrolls.
            m->size[1] = std::min(s.height, m->maxHeight);
            return 0;
        }
        default:
            // Numbers outside 64 to 72 leave before the instance is dereferenced.
            if (msg->msgId < 64 || msg->msgId > 72) break;
            CatList& s = *pCatList(msg);
            // Both variants use the same number range, so the variant must be tested before the
            // message number.
            if (s.variant == GUILD_LIST_MEMBER) {
                switch (msg->msgId) {
                    case GUILD_MLIST_ADD:
                    case GUILD_MLIST_ADD_QUIET:
                        if (w) pCatAdd(f, s, w, msg->msgId == GUILD_MLIST_ADD_QUIET);
                        return 0;
                    case GUILD_MLIST_REFRESH:
                        for (FrameId c : pCatCategories(f)) FrSendMsg(c, 69, 0, 0);
                        return 0;
                    case GUILD_MLIST_REMOVE:
                        pCatRemove(f, s, uint32_t(w));
                        return 0;
                    case GUILD_MLIST_UPDATE:
                        if (w) pCatUpdate(f, s, w);
                        return 0;
                    case GUILD_MLIST_CLEAR:
                        pCatClear(f, s);
                        return 0;
                    case GUILD_MLIST_KEEP_EMPTY:
                        pCatKeepEmpty(f, s, w != 0);
                        return 0;
                    case GUILD_MLIST_SELECT_FIRST: {
                        const uint32_t id = pCatSelectFirst(f, s);
                        // The result pointer is optional; the selection is made either way.
                        if (w) *reinterpret_cast<uint32_t*>(w) = id;
                        return 0;
                    }
                    case GUILD_MLIST_TICK:
                        for (FrameId c : pCatCategories(f)) FrSendMsg(c, 73, w, 0);
                        return 0;
                }
                break;
            }
            switch (msg->msgId) {
                case GUILD_LIST_ADD:
                    if (w) pCatAdd(f, s, w, false);
                    return 0;
                case GUILD_LIST_REMOVE:
                    pCatRemove(f, s, uint32_t(w));
                    return 0;
                case GUILD_LIST_UPDATE:
                    if (w) pCatUpdate(f, s, w);
                    return 0;
                case GUILD_LIST_CLEAR:
                    pCatClear(f, s);
                    return 0;
                case GUILD_LIST_KEEP_EMPTY:
                    pCatKeepEmpty(f, s, w != 0);
                    return 0;
                case GUILD_LIST_SELECT_FIRST: {
                    const uint32_t id = pCatSelectFirst(f, s);
                    if (w) *reinterpret_cast<uint32_t*>(w) = id;
                    return 0;
                }
            }
            break;
    }
    return FrDefProc(msg, w, l);
}
