#include "Products/Zv/Gu/GuildCategoryList.h"

#include <algorithm>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gu/GuildRoster.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/GuCli.h"

namespace {

constexpr GuildCategoryMsgs kCatListMsgs[2] = {
    {66, 66, 67, 68, 70, 69, 64, 0, 0},
    {67, 68, 66, 70, 71, 72, 64, 69, 73},
};
constexpr uint32_t kCatListNoCategory = 0xFFFFFFFFu;

struct CatList {
    uint32_t variant = GUILD_LIST_BASE;
    FrameProc categoryProc = nullptr;
    uint32_t selected = 0;
    uint32_t selectedCategory = kCatListNoCategory;
    uint32_t flags = 0;  // bit 0: the kept keys' categories stay when empty
};

CatList* pCatList(const FrameMsg* msg) { return reinterpret_cast<CatList*>(*msg->instance); }

FrameId pCatView(FrameId f) { return FrGetChild(f, GUILD_LIST_VIEW); }

// The categories in list order.
std::vector<FrameId> pCatCategories(FrameId f, uint32_t variant) {
    std::vector<FrameId> out;
    const FrameId view = pCatView(f);
    for (FrameId c = FrGetRelative(view, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(view, FR_REL_NEXT_CREATED, c))
        out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [variant](FrameId a, FrameId b) {
        return GuildCategoryListSortKey(variant, FrGetChildId(a)) <
               GuildCategoryListSortKey(variant, FrGetChildId(b));
    });
    return out;
}

bool pCatKept(const CatList& s, uint32_t key) {
    if ((s.flags & 1) == 0) return false;
    return key == 1 || (s.variant == GUILD_LIST_MEMBER && key == 2);
}

uint32_t pCatRecordKey(const CatList& s, FrWord record) {
    if (s.variant == GUILD_LIST_MEMBER) return reinterpret_cast<const GuCliMember*>(record)->rank;
    return reinterpret_cast<const GuCliAllianceEntry*>(record)->kind;
}
uint32_t pCatRecordId(const CatList& s, FrWord record) {
    if (s.variant == GUILD_LIST_MEMBER) return reinterpret_cast<const GuCliMember*>(record)->id;
    return reinterpret_cast<const GuCliAllianceEntry*>(record)->guild;
}

FrameId pCatFindOrCreate(FrameId f, const CatList& s, uint32_t key) {
    const FrameId view = pCatView(f);
    if (const FrameId c = FrGetChild(view, key)) return c;
    const FrWord param[2] = {key, key};
    const FrameId c =
        FrCreate(view, 0, key, s.categoryProc, reinterpret_cast<FrWord>(param), u"Category");
    FrSetUserData(c, GuildCategoryListSortKey(s.variant, key));
    FrInvalidateLayout(view);
    return c;
}

bool pCatIsEmpty(FrameId c, const GuildCategoryMsgs& m) {
    uint32_t empty = 0;
    FrSendMsg(c, m.isEmpty, 0, reinterpret_cast<FrWord>(&empty));
    return empty != 0;
}

void pCatSetSelected(FrameId f, CatList& s, uint32_t id, uint32_t categoryKey) {
    const GuildCategoryMsgs& m = GuildCategoryListMsgs(s.variant);
    if (s.selectedCategory != categoryKey && s.selectedCategory != kCatListNoCategory)
        if (const FrameId old = FrGetChild(pCatView(f), s.selectedCategory))
            FrSendMsg(old, m.clearSelection, 0, 0);
    s.selected = id;
    s.selectedCategory = id ? categoryKey : kCatListNoCategory;
}

void pCatRemove(FrameId f, CatList& s, uint32_t id) {
    const GuildCategoryMsgs& m = GuildCategoryListMsgs(s.variant);
    for (FrameId c : pCatCategories(f, s.variant)) {
        uint32_t found = 0;
        FrSendMsg(c, m.remove, id, reinterpret_cast<FrWord>(&found));
        if (!found) continue;
        const uint32_t key = FrGetChildId(c);
        if (id != 0 && s.selected == id) {
            pCatSetSelected(f, s, 0, kCatListNoCategory);
            FrNotifyParent(f, GUILD_LIST_NOTIFY_SELECTION, 0, 0);
            if (!FrIsValid(c)) return;
        }
        if (!pCatKept(s, key) && pCatIsEmpty(c, m)) {
            FrDestroy(c);
            FrInvalidateLayout(pCatView(f));
        }
        return;
    }
}

void pCatAdd(FrameId f, const CatList& s, FrWord record, bool quiet) {
    const GuildCategoryMsgs& m = GuildCategoryListMsgs(s.variant);
    const FrameId c = pCatFindOrCreate(f, s, pCatRecordKey(s, record));
    FrSendMsg(c, quiet ? m.addQuiet : m.add, record, 0);
    FrInvalidateLayout(pCatView(f));
}

void pCatUpdate(FrameId f, CatList& s, FrWord record) {
    const GuildCategoryMsgs& m = GuildCategoryListMsgs(s.variant);
    uint32_t found = 0;
    if (const FrameId c = FrGetChild(pCatView(f), pCatRecordKey(s, record)))
        FrSendMsg(c, m.update, record, reinterpret_cast<FrWord>(&found));
    if (found) {
        FrInvalidateLayout(pCatView(f));
        return;
    }
    // The key changed: move the row.
    pCatRemove(f, s, pCatRecordId(s, record));
    pCatAdd(f, s, record, false);
}

void pCatClear(FrameId f, CatList& s) {
    s.selected = 0;
    s.selectedCategory = kCatListNoCategory;
    const FrameId view = pCatView(f);
    while (const FrameId c = FrGetRelative(view, FR_REL_FIRST_CREATED, 0)) FrDestroy(c);
    FrInvalidateLayout(view);
}

void pCatKeepEmpty(FrameId f, CatList& s, bool keep) {
    const GuildCategoryMsgs& m = GuildCategoryListMsgs(s.variant);
    s.flags = keep ? s.flags | 1 : s.flags & ~1u;
    const uint32_t last = s.variant == GUILD_LIST_MEMBER ? 2 : 1;
    for (uint32_t key = 1; key <= last; ++key) {
        const FrameId c = FrGetChild(pCatView(f), key);
        if (keep && !c) pCatFindOrCreate(f, s, key);
        if (!keep && c && pCatIsEmpty(c, m)) FrDestroy(c);
    }
    FrInvalidateLayout(pCatView(f));
}

uint32_t pCatSelectFirst(FrameId f, CatList& s) {
    const GuildCategoryMsgs& m = GuildCategoryListMsgs(s.variant);
    for (FrameId c : pCatCategories(f, s.variant)) {
        if (!FrIsVisible(c)) continue;
        uint32_t id = 0;
        FrSendMsg(c, m.selectFirst, 0, reinterpret_cast<FrWord>(&id));
        pCatSetSelected(f, s, id, FrGetChildId(c));
        return id;
    }
    pCatSetSelected(f, s, 0, kCatListNoCategory);
    return 0;
}

// Child 0: the categories stacked from the top in list order; a category's
// notice reaches the list as an activation carrying it.
uint32_t pCatViewProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n &&
            (n->code == GUILD_CATEGORY_NOTIFY_DOUBLE || n->code == GUILD_CATEGORY_NOTIFY_SELECT)) {
            const FrWord carried[3] = {n->code, n->word1, n->childId};
            FrNotifyParent(f, FR_NOTIFY_ACTIVATED, reinterpret_cast<FrWord>(carried), 0);
            return 0;
        }
    } else if (msg->msgId == FR_MSG_LAYOUT) {
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(f, &at, &size, nullptr, nullptr);
        std::vector<FrameId> cats;
        for (FrameId c = FrGetRelative(f, FR_REL_FIRST_CREATED, 0); c;
             c = FrGetRelative(f, FR_REL_NEXT_CREATED, c))
            cats.push_back(c);
        std::stable_sort(cats.begin(), cats.end(),
                         [](FrameId a, FrameId b) { return FrGetUserData(a) < FrGetUserData(b); });
        float y = size.height;
        for (FrameId c : cats) {
            if (!FrIsVisible(c)) continue;
            float h = 22;
            FrSendMsg(c, GUILD_CATEGORY_MEASURE, 0, reinterpret_cast<FrWord>(&h));
            y -= h;
            FrSetPosition(c, FrPoint{0, y}, FrSize{size.width, h});
        }
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

const GuildCategoryMsgs& GuildCategoryListMsgs(uint32_t variant) {
    return kCatListMsgs[variant == GUILD_LIST_MEMBER ? 1 : 0];
}

uint32_t GuildCategoryListSortKey(uint32_t variant, uint32_t key) {
    return variant == GUILD_LIST_MEMBER ? GuildMemberCategorySortKey(key) : ~key;
}

uint32_t GuildCategoryList(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            auto* s = new CatList;
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            if (w) {
                const auto* c = reinterpret_cast<const GuildCategoryListCreate*>(
                    *reinterpret_cast<const FrWord*>(w));
                s->variant = c->variant;
                s->categoryProc = c->categoryProc;
            }
            ASSERT(s->categoryProc != nullptr);
            const FrameId view = FrCreate(f, 0x8000, GUILD_LIST_VIEW, pCatViewProc, 0, u"View");
            FrPushHandler(view, UiCtlBorder, 0);
            return 0;
        }
        case FR_MSG_DESTROY:
            delete pCatList(msg);
            *msg->instance = 0;
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!n || n->childId != GUILD_LIST_VIEW || n->code != FR_NOTIFY_ACTIVATED || !n->word1)
                break;
            const auto* carried = reinterpret_cast<const FrWord*>(n->word1);
            CatList& s = *pCatList(msg);
            if (carried[0] == GUILD_CATEGORY_NOTIFY_DOUBLE) {
                FrNotifyParent(f, GUILD_LIST_NOTIFY_ACTIVATED, carried[1], 0);
            } else {
                pCatSetSelected(f, s, uint32_t(carried[1]), uint32_t(carried[2]));
                FrNotifyParent(f, GUILD_LIST_NOTIFY_SELECTION, carried[1], 0);
            }
            return 0;
        }
        case FR_MSG_LAYOUT: {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(f, &at, &size, nullptr, nullptr);
            FrSetPosition(pCatView(f), FrPoint{0, 0}, size);
            break;
        }
        default:
            if (msg->msgId < 64 || msg->msgId > 72) break;
            CatList& s = *pCatList(msg);
            if (s.variant == GUILD_LIST_MEMBER) {
                switch (msg->msgId) {
                    case GUILD_MLIST_ADD:
                    case GUILD_MLIST_ADD_QUIET:
                        if (w) pCatAdd(f, s, w, msg->msgId == GUILD_MLIST_ADD_QUIET);
                        return 0;
                    case GUILD_MLIST_REFRESH:
                        for (FrameId c : pCatCategories(f, s.variant)) FrSendMsg(c, 69, 0, 0);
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
                        if (w) *reinterpret_cast<uint32_t*>(w) = id;
                        return 0;
                    }
                    case GUILD_MLIST_TICK:
                        for (FrameId c : pCatCategories(f, s.variant)) FrSendMsg(c, 73, w, 0);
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
