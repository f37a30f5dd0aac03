// The PvP item lists and their rules.
#include "Products/Zv/Win/PvpItemList.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include <initializer_list>

#include "Engine/Controls/CtlBtn.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/UiCtlScrollView.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"
#include "client/game/ConstMission.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ItemText.h"
#include "client/game/MsCli.h"

namespace {

// One row per equipment page. slot is both the page's equip slot and the class its item types are
// registered under; types is padded with zeros, so 0 is never an accepted type.
struct PvpListPage {
    uint32_t tabText, slot;
    uint32_t types[5];
};
// The row's place is the page index, and Rebuild tests ctx.page > 2, so moving rows changes which
// pages treat heroes differently. Pages 0 and 1 share slot 0 and are told apart by their types
// alone. No type stands on two pages.
constexpr PvpListPage kPvpListPages[PVP_PAGES] = {
    {54107, 0, {5, 15, 26, 32, 35}},
    {54108, 0, {2, 22, 27, 28, 36}},
    {50509, 1, {12, 24, 39}},
    {54109, 4, {16}},
    {54110, 2, {7}},
    {54111, 6, {13}},
    {54112, 3, {19}},
    {54113, 5, {4}},
};

constexpr uint32_t kPvpListTextBase = 394;
constexpr uint32_t kPvpListTextUpgrades = 54505;
constexpr uint32_t kPvpListColourName = 0xFFFFEAB8, kPvpListColourText = 0xFFF0F0F0;
constexpr uint32_t kPvpListColourOffName = 0xFFB4B4B4, kPvpListColourOffText = 0xFFA0A0A0;
// Replaces only the description colour of an enabled entry whose requirement is unmet; the name
// keeps its normal colour, and the disabled colours take precedence.
constexpr uint32_t kPvpListColourUnmet = 0xFFACACAC;

bool pPvpListIn(uint32_t v, std::initializer_list<uint32_t> set) {
    for (uint32_t s : set)
        if (s == v) return true;
    return false;
}

// Chapter 0 passes under any mask; otherwise the chapter's own bit must be set. With mask 6
// (binary 110), chapters 1 and 2 pass and 3 does not. The bound of 32 comes first because a shift
// by the full width or more is undefined.
bool pPvpListChapter(uint32_t chapter, uint32_t mask) {
    return chapter == 0 || (chapter < 32 && ((mask >> chapter) & 1) != 0);
}

// The requirement of an item is met by the agent's rank in its attribute;
// noRequirement is what an item without one counts as.
bool pPvpListMet(uint32_t index, uint32_t agent, bool noRequirement) {
    uint32_t attribute = 0, value = 0;
    if (!ItCliPvpItemGetRequirement(index, &attribute, &value)) return noRequirement;
    // An agent without the attribute fails the requirement, whatever noRequirement says. The value
    // is cast so that the comparison with the effective rank is signed.
    const CharCliAttribute* a = CharCliAttributeGet(agent, attribute);
    return a && a->effective >= static_cast<int32_t>(value);
}

}  // namespace

uint32_t PvpItemPageTabText(uint32_t page) {
    return page < PVP_PAGES ? kPvpListPages[page].tabText : 0;
}
// An index out of range gives PVP_SLOT_NONE rather than 0, because 0 is the real slot of the first
// two pages.
uint32_t PvpItemPageEquipSlot(uint32_t page) {
    return page < PVP_PAGES ? kPvpListPages[page].slot : PVP_SLOT_NONE;
}
bool PvpItemPageAcceptsType(uint32_t page, uint32_t type) {
    if (page >= PVP_PAGES) return false;
    // The test on t skips the padding: page 3 holds {16, 0, 0, 0, 0} and accepts 16 but not 0.
    for (uint32_t t : kPvpListPages[page].types)
        if (t == type && t != 0) return true;
    return false;
}

// Gives each listed type its page's slot as class, so 7 gets class 2 and 12 gets class 1.
// PvpItemOffered compares an item's class with ctx->equipClass, so both use this numbering.
void PvpItemPagesSetTypeClasses() {
    for (const PvpListPage& page : kPvpListPages)
        for (uint32_t t : page.types)
            if (t != 0) ItemNameSetTypeClass(t, page.slot);
}

// Slots 2 to 6 each belong to one page with a single type, so the type is known before an item is
// chosen. Slots 0 and 1 cover several types and give PVP_TYPE_ANY. The cases must agree with
// kPvpListPages.
uint32_t PvpItemDefaultType(uint32_t slot) {
    switch (slot) {
        case 2:
            return 7;
        case 3:
            return 19;
        case 4:
            return 16;
        case 5:
            return 4;
        case 6:
            return 13;
        default:
            return PVP_TYPE_ANY;
    }
}

// Equal types fit at once, and PVP_TYPE_ANY as base takes every upgrade. Otherwise the base picks
// a group: base 5 takes upgrade types 37, 38 and 40, while base 22 takes 37, 40 and 41. A base in
// no group takes only its own type.
bool PvpUpgradeFitsType(uint32_t base, uint32_t up) {
    if (base == up || base == PVP_TYPE_ANY) return true;
    if (pPvpListIn(base, {2, 5, 15, 27, 32, 35, 36})) return pPvpListIn(up, {37, 38, 40});
    // These are the types PvpItemDefaultType names; apart from their own type they take only
    // upgrades whose type word is 0.
    if (pPvpListIn(base, {4, 7, 13, 16, 19})) return up == 0;
    if (pPvpListIn(base, {12, 24, 39})) return pPvpListIn(up, {39, 40});
    if (pPvpListIn(base, {22, 26})) return pPvpListIn(up, {37, 40, 41});
    return false;
}

// While there are no unlock bits, every upgrade counts as locked.
bool PvpUpgradeIsLocked(uint32_t upgrade) {
    const BitArray* bits = AcctCliGetUnlockBits();
    return !bits || !bits->Test(upgrade);
}

// Index 0 stands for "keep" or "none" and is refused here; Rebuild adds that entry itself. Locks
// are not tested: a locked upgrade is still offered, and Rebuild passes the lock on to its entry,
// which is then disabled.
bool PvpItemOffered(uint32_t index, bool upgrade, uint32_t mask, const PvpItemContext* ctx,
                    uint32_t chapterMask) {
    if (index == 0) return false;
    if (upgrade) {
        if (index >= PVP_UPGRADES) return false;
        // Upgrades and items keep the same kinds of data in different words: the chapter is word 3
        // here and word 5 for items, the mask word 4 here and word 6 there. A set bit 0 in word 5
        // excludes an upgrade.
        const uint32_t* w = ConstItemPvpGetUpgrade(index)->words;
        return pPvpListChapter(w[3], chapterMask) && w[0] && !(w[5] & 1) && (w[4] & mask) &&
               (w[6] == PVP_PROFESSION_ANY || w[6] == ctx->profession) &&
               PvpUpgradeFitsType(ctx->baseType, w[2]);
    }
    if (index >= PVP_ITEMS) return false;
    // Both the class and the page test are needed: types 5 and 2 are both registered as class 0,
    // but only the first belongs on page 0.
    const uint32_t* w = ConstItemPvpGetItem(index)->words;
    return pPvpListChapter(w[5], chapterMask) && w[0] && (w[6] & mask) &&
           (w[4] == PVP_PROFESSION_ANY || w[4] == ctx->profession) &&
           ItemNameTypeGetClass(w[2]) == ctx->equipClass && PvpItemPageAcceptsType(ctx->page, w[2]);
}

// Builds the key that pPvpListCompare reads. For an upgrade, bit 31 is the lock, bits 9 to 30 hold
// the low 22 bits of word 7, and the index fills the rest: word 7 = 5 with index 12 gives 2572,
// and a lock adds 0x80000000. An index of 512 or more would run into the word 7 bits.
uint32_t PvpItemSortKey(uint32_t index, bool upgrade, uint32_t agent) {
    if (upgrade) {
        const uint32_t key = index < PVP_UPGRADES ? ConstItemPvpGetUpgrade(index)->words[7] : 0;
        return (PvpUpgradeIsLocked(index) && index ? 0x80000000u : 0u) | ((key & 0x3FFFFF) << 9) |
               index;
    }
    if (index == 0) return 0;
    // An item without a requirement counts as unmet here, so it gets the higher key, although Add
    // marks it as met for its colour. Index 37 gives 0x10025 when met and 0x20025 otherwise.
    return ((pPvpListMet(index, agent, false) ? 1u : 2u) << 16) | index;
}

// Unpacks a record of one count word followed by seven words per entry. One bad entry refuses the
// whole record with 0; entries before it may already be written to out, so callers must go by the
// returned count.
uint32_t PvpItemEquipEntries(const uint32_t record[PVP_EQUIP_RECORD_WORDS],
                             PvpEquipEntry out[PVP_EQUIP_ENTRIES_MAX]) {
    const uint32_t count = record[0];
    if (count > PVP_EQUIP_ENTRIES_MAX) {
        LogPrintfA(kLogError, "PvpItemList: equipment record of %u entries refused", count);
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Entry 0 starts at word 1, entry 1 at word 8 and entry 2 at word 15.
        const uint32_t* e = record + 1 + 7 * i;
        if (e[2] > 3) {
            LogPrintfA(kLogError, "PvpItemList: equipment entry with %u upgrades refused", e[2]);
            return 0;
        }
        // All three upgrade words are copied whatever e[2] says; only the first e[2] of them
        // count.
        out[i] = PvpEquipEntry{e[0], e[1], e[2], {e[3], e[4], e[5]}, e[6]};
    }
    return count;
}

// ---- Controls --------------------------------------------------------------------------

namespace {

struct PvpListEntryArg {
    uint32_t agent, index, upgrade, available, locked, met;
    uint32_t current;  // entry 0 of a base list: the item equipped in the class slot
};

// Looks only at the user data, so each entry needs the key that Add stores after creating it.
uint32_t pPvpListCompare(FrameId a, FrameId b) {
    return FrGetUserData(a) > FrGetUserData(b) ? 1 : 0;
}

constexpr uint32_t kPvpEntryReady = 8, kPvpTimerScroll = 0;

// One row of a list: child 0 is the icon, child 1 the name and child 2 the description. It tells
// its parent of a click with code 6 and of finished texts with kPvpEntryReady, both carrying its
// index.
class CPvpItemListEntry final : public UiCtlInstance {
public:
    uint32_t index = 0;
    bool upgrade = false, enabled = true;
    uint32_t decoded = 0;  // bit 0 the name, bit 1 the description (or none to decode)

    void OnCreate(FrWord arg) override {
        // The creation argument holds the address of a pointer, hence the double dereference. The
        // block is a local of CPvpItemList::Add, so what is needed later is copied into the
        // fields.
        const auto* a = *reinterpret_cast<const PvpListEntryArg* const*>(arg);
        index = a->index;
        upgrade = a->upgrade != 0;
        enabled = a->available && !a->locked;
        // The icon: the upgrade, the PvP item, or the item now equipped (entry 0).
        const uint32_t source = upgrade      ? GM_ITEM_SOURCE_PVP_UPGRADE
                                : index      ? GM_ITEM_SOURCE_PVP_ITEM
                                : a->current ? GM_ITEM_SOURCE_ITEM
                                             : GM_ITEM_SOURCE_NONE;
        const GmItemImageCreate image{upgrade && a->locked ? 514u : 2u, 0,
                                      index ? index : a->current, source};
        const FrameId icon =
            FrCreate(frameId, 0, 0, GmCtlItemImageProc, reinterpret_cast<FrWord>(&image), nullptr);
        FrSetMouseFlags(icon, 0, ~0u);
        const FrameId name = FrCreate(frameId, 0x8300, 1, CtlTextProc, 0, nullptr);
        const FrameId text = FrCreate(frameId, 0x10300, 2, CtlTextProc, 0, nullptr);
        ConstEncodedText n = nullptr, d = nullptr;
        if (upgrade)
            AcctCliUpgradeGetTexts(index, 0, &n, &d);
        else if (index)
            ItCliPvpItemGetTexts(index, 0, &n, &d);
        else if (a->current)
            ItCliItemGetNameAndDescription(a->current, 256, 0, &n, &d);
        if (n) CtlTextSetText(name, n);
        if (d) CtlTextSetText(text, d);
        // Entry 0 of a base list with no item name to show gets a fixed text. n is assigned as
        // well, so that the entry waits for this text like any other name.
        if (!upgrade && index == 0 && !n) {
            n = TextEncodeId(410);
            CtlTextSetText(name, n);
        }
        // A missing text counts as decoded. With a name but no description this starts at 2, and
        // the name's notice brings it to 3.
        decoded = (n ? 0u : 1u) | (d ? 0u : 2u);
        if (decoded == 3) FrNotifyParent(frameId, kPvpEntryReady, index, 0);
        const uint32_t nameColour = enabled ? kPvpListColourName : kPvpListColourOffName;
        const uint32_t textColour = !enabled  ? kPvpListColourOffText
                                    : !a->met ? kPvpListColourUnmet
                                              : kPvpListColourText;
        FrSendMsg(name, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&nameColour), 0);
        FrSendMsg(text, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&textColour), 0);
        // Select relies on this state to turn down a locked upgrade.
        if (!enabled) FrEnable(frameId, 0);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // Positions count from the bottom, so the name at y = half is the upper line. For a base
        // entry in a client area of 200 by 64, the icon takes 52 by 64, the name lies at (56, 32)
        // and the description at (56, 0), each 144 by 32.
        const float icon = upgrade ? 26 : 52, half = m->clientHeight / 2;
        FrSetPosition(FrGetChild(frameId, 0), FrPoint{0, m->clientHeight - (upgrade ? 32 : 64)},
                      FrSize{icon, upgrade ? 32.0f : 64.0f});
        FrSetPosition(FrGetChild(frameId, 1), FrPoint{icon + 4, half},
                      FrSize{m->clientWidth - icon - 4, half});
        FrSetPosition(FrGetChild(frameId, 2), FrPoint{icon + 4, 0},
                      FrSize{m->clientWidth - icon - 4, half});
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        m->size[0] = m->maxWidth;
        m->size[1] = upgrade ? 32 : 64;
    }
    // Both texts decoded: the entry is ready (code 8), once.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n || n->code != 6 || (n->childId != 1 && n->childId != 2) || decoded == 3) return;
        // The child ids 1 and 2 are also the bits of decoded, so the id can be set directly. The
        // guard above drops notices after 3, since a second report would lower the list's waiting
        // count twice.
        decoded |= n->childId;
        if (decoded == 3) FrNotifyParent(frameId, kPvpEntryReady, index, 0);
    }
};

// A heading above a scroll view whose content is a frame list of entries. The owner sets a
// context, which fills the list, then selects by index and hears of choices through
// PVP_LIST_NOTIFY_SELECTED.
class CPvpItemList final : public UiCtlInstance {
public:
    PvpItemListCreate setup{};
    // PVP_PAGES is one past the last page, so no base item is accepted until a real context
    // arrives.
    PvpItemContext ctx{0, PVP_PAGES, PVP_TYPE_ANY, PVP_PROFESSION_ANY, PVP_SLOT_NONE};
    uint32_t selected = PVP_NO_SELECTION;
    uint32_t waiting = 0;  // entries of the last rebuild whose texts are not ready
    bool built = false;

    FrameId View() const { return FrGetChild(frameId, PVP_LIST_CHILD_ENTRIES); }
    FrameId Entries() const { return FrGetChild(View(), UI_SCROLLVIEW_CONTENT); }
    bool Upgrade() const { return setup.upgrade != 0; }

    void OnCreate(FrWord arg) override {
        if (const auto* c = *reinterpret_cast<const PvpItemListCreate* const*>(arg)) setup = *c;
        ctx.agent = setup.agent;
        const FrameId heading =
            FrCreate(frameId, 0, PVP_LIST_CHILD_HEADING, CtlTextProc, 0, nullptr);
        FrSetFont(heading, 8);
        const FrameId view =
            FrCreate(frameId, 0x8000, PVP_LIST_CHILD_ENTRIES, UiCtlScrollView, 0, nullptr);
        const FrameId list = FrCreate(view, 0, UI_SCROLLVIEW_CONTENT, CtlFrameListProc, 0, nullptr);
        CtlSend78W(list, reinterpret_cast<FrWord>(&pPvpListCompare));
    }

    // Rebuilds only when something the filter uses has changed, so repeating a context keeps the
    // selection. The base type matters to upgrade lists alone. ctx is stored first because Rebuild
    // reads it.
    void SetContext(const PvpItemContext* c) {
        const bool changed = !built || c->equipClass != ctx.equipClass ||
                             c->profession != ctx.profession || c->agent != ctx.agent ||
                             c->page != ctx.page || (Upgrade() && c->baseType != ctx.baseType);
        ctx = *c;
        if (changed) Rebuild();
    }

    // Creates one entry and then gives it its sort key. The argument block lives only for this
    // call. For a base item without a requirement, met is 1, so its description is not dimmed.
    void Add(uint32_t index, bool available, bool locked, uint32_t current = 0) {
        const PvpListEntryArg a{ctx.agent,        index,
                                setup.upgrade,    available ? 1u : 0u,
                                locked ? 1u : 0u, pPvpListMet(index, ctx.agent, true) ? 1u : 0u,
                                current};
        const FrameId e =
            CtlQuery65Args4(Entries(), 0, index, PvpItemListEntry, reinterpret_cast<FrWord>(&a));
        FrSetUserData(e, Upgrade() ? PvpItemSortKey(index, true, ctx.agent)
                                   : PvpItemSortKey(index, false, ctx.agent));
    }

    // Empties the list and fills it from ctx. The selection is dropped without a notice, so
    // PVP_LIST_GET_SELECTED gives PVP_NO_SELECTION until the next Select.
    void Rebuild() {
        built = true;
        selected = PVP_NO_SELECTION;
        waiting = 0;
        // Stops a scroll still pending from the previous set of entries.
        FrKillTimer(frameId, kPvpTimerScroll);
        CtlSend64(Entries());
        const FrameId heading = FrGetChild(frameId, PVP_LIST_CHILD_HEADING);
        if (Upgrade()) {
            // No item type names are kept here: the heading stands without one.
            CtlTextSetText(heading, TextEncodeId(kPvpListTextUpgrades));
        } else {
            CtlTextSetText(heading, TextEncodeId(kPvpListTextBase));
            // Entry 0 keeps the equipped item: offered only over a flagged
            // PvP item, or to a hero on the pages it gets no base items on.
            const uint32_t owner = ctx.agent ? GmItemOwnerOfAgent(ctx.agent) : 0;
            const uint32_t current = owner && ctx.equipClass < PVP_SLOT_NONE
                                         ? ItCliInventoryGetEquipped(owner, ctx.equipClass, nullptr)
                                         : 0;
            const ItCliItemData* d = current ? ItCliItemGetData(current) : nullptr;
            constexpr uint32_t kBoth = 0x10 | 0x10000000;
            // Both flag bits must be set, hence the comparison with kBoth: flags of 0x10 alone do
            // not show the entry.
            const bool shown = (d && (d->flags & kBoth) == kBoth) ||
                               (ctx.agent != CharCliGetControlledAgentId() && ctx.page > 2);
            // Entry 0 is added in either case and then shown or hidden; Select asks for that state
            // before it accepts the index.
            Add(0, true, false, current);
            CtlSend79Args2(Entries(), 0, shown ? 1 : 0);
        }
        const bool controlled = ctx.agent == CharCliGetControlledAgentId();
        // An agent other than the controlled one gets no base items on pages 3 to 7; the list ends
        // with entry 0, which was shown above for this case.
        if (!Upgrade() && ctx.page > 2 && !controlled) return;
        const uint32_t chapters = MsCliGetChapterMaskAlt();
        const uint32_t last = Upgrade() ? PVP_UPGRADES : PVP_ITEMS;
        uint32_t added = 0;
        for (uint32_t i = 1; i < last; ++i) {
            if (!PvpItemOffered(i, Upgrade(), setup.mask, &ctx, chapters)) continue;
            // The count must rise before Add: an entry with no texts to decode reports from its
            // own creation.
            ++waiting;  // each reports ready once its texts are decoded
            Add(i, true, Upgrade() && PvpUpgradeIsLocked(i));
            ++added;
        }
        // An upgrade list with no matches still gets entry 0, so there is something to select.
        if (Upgrade() && added == 0) Add(0, true, false);
        CtlSend74(Entries());
        FrUpdateSize(frameId);
    }

    // Killing the timer first restarts the delay, so several calls in quick succession end in one
    // scroll.
    void ArmScroll() {
        FrKillTimer(frameId, kPvpTimerScroll);
        FrSetTimer(frameId, kPvpTimerScroll, PVP_LIST_SCROLL_DELAY);
    }
    // Scrolls the view so that the selected entry is wholly shown.
    void ScrollToSelected() {
        const FrameId e = selected == PVP_NO_SELECTION ? 0 : CtlQuery69W(Entries(), selected);
        if (!e) return;
        FrPoint at{};
        FrSize size{}, content{}, view{};
        FrGetGeometry(e, &at, &size, nullptr, nullptr);
        FrGetGeometry(Entries(), nullptr, &content, nullptr, nullptr);
        FrGetGeometry(View(), nullptr, &view, nullptr, nullptr);
        float offset = 0;
        FrSendMsg(View(), UI_SCROLLVIEW_GET_OFFSET, reinterpret_cast<FrWord>(&offset), 0);
        // Frames grow upward: the entry's top lies this far below the content's top.
        const float top = content.height - (at.y + size.height);
        // Moves the view no further than needed. With content 640 high, an entry at y 256 and 64
        // high has top 320; in a view 200 high at offset 0 its end, 384, lies outside, so the
        // offset becomes 184. An entry already in view leaves the offset as it is.
        if (top < offset)
            offset = top;
        else if (top + size.height > offset + view.height)
            offset = top + size.height - view.height;
        FrSendMsg(View(), UI_SCROLLVIEW_SET_OFFSET, reinterpret_cast<FrWord>(&offset), 0);
    }

    bool HasEntries() const { return !CtlQuery71(Entries()); }

    // An index that is missing, disabled or hidden falls back to the first entry the list walk
    // gives, or to PVP_NO_SELECTION when there is none. Asking for the present selection does
    // nothing, not even a notice.
    void Select(uint32_t index, bool notify) {
        if (index == selected) return;
        FrameId e = index == PVP_NO_SELECTION ? 0 : CtlQuery69W(Entries(), index);
        // A locked upgrade, or entry 0 while it is hidden, cannot be chosen.
        if (e && ((FrGetState(e) & FRAME_STATE_DISABLED) || !CtlQuery72W(Entries(), index))) e = 0;
        if (!e) {
            FrameId first = 0;
            uint32_t child = PVP_NO_SELECTION;
            CtlSend68Args4(Entries(), CTLFRAMELIST_WALK_FIRST, 0, &first, &child);
            index = first ? child : PVP_NO_SELECTION;
            // The caller asked for something else, so the parent is told even if notify was false.
            notify = true;
        }
        // Stored before the notice, so a parent that asks for the selection while handling it gets
        // the new one.
        selected = index;
        if (notify) FrNotifyParent(frameId, PVP_LIST_NOTIFY_SELECTED, selected, 0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId != PVP_LIST_CHILD_ENTRIES || n->code != CTLFRAMELIST_NOTIFY_ITEM) return;
        const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
        // A click notifies the parent, unlike PVP_LIST_SELECT, which is silent unless the fallback
        // is taken.
        if (item && item->code == 6) Select(item->childId, true);
        // The scroll waits for the last report. Testing waiting before the decrement keeps the
        // unsigned count from wrapping when a report arrives at 0.
        if (item && item->code == kPvpEntryReady && waiting && --waiting == 0) ArmScroll();
    }
    void OnTimer(FrWord w) override {
        const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
        if (t && t->timerId == kPvpTimerScroll) ScrollToSelected();
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const FrameId heading = FrGetChild(frameId, PVP_LIST_CHILD_HEADING);
        // The heading's height is measured at the current width and the view gets what remains
        // below it, never less than 0.
        const float h = FrMeasure(heading, FrSize{m->clientWidth, 0}).height;
        FrSetPosition(heading, FrPoint{0, m->clientHeight - h}, FrSize{m->clientWidth, h});
        FrSetPosition(View(), FrPoint{0, 0},
                      FrSize{m->clientWidth, m->clientHeight > h ? m->clientHeight - h : 0});
        // A new layout moves the entries, so the selection is scrolled into view again. While
        // texts are outstanding this is left to the last ready report.
        if (built && waiting == 0) ArmScroll();
    }
};

}  // namespace

// Reports a press on an enabled entry and then still passes the message to the common handler. The
// instance is checked first because messages can come while there is none.
uint32_t PvpItemListEntry(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MOUSE_DOWN && msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CPvpItemListEntry>(msg);
        if (self->enabled) FrNotifyParent(msg->frameId, 6, self->index, 0);
    }
    return UiCtlInstanceProc<CPvpItemListEntry>(msg, w, l);
}

// Takes the same path as CPvpItemList::Entries, for callers that hold only the list's frame id.
FrameId PvpItemListGetEntries(FrameId list) {
    return FrGetChild(FrGetChild(list, PVP_LIST_CHILD_ENTRIES), UI_SCROLLVIEW_CONTENT);
}

// Handles the list's own messages once an instance exists; the rest goes to the common handler.
// The two queries give their result both as the return value and through w, which may be null.
uint32_t PvpItemList(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CPvpItemList>(msg);
        switch (msg->msgId) {
            case PVP_LIST_GET_SELECTED:
                if (w) *reinterpret_cast<uint32_t*>(w) = self->selected;
                return self->selected;
            case PVP_LIST_HAS_ENTRIES:
                if (w) *reinterpret_cast<uint32_t*>(w) = self->HasEntries() ? 1 : 0;
                return self->HasEntries() ? 1 : 0;
            case PVP_LIST_SELECT:
                self->Select(static_cast<uint32_t>(w), false);
                return 0;
            case PVP_LIST_SET_CONTEXT:
                if (w) self->SetContext(reinterpret_cast<const PvpItemContext*>(w));
                return 0;
            // Rebuilds under the same context, which SetContext would skip, so that changed locks
            // or equipment show.
            case PVP_LIST_REFRESH:
                self->Rebuild();
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CPvpItemList>(msg, w, l);
}
