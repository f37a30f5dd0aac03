// The vendor inventory pane, its bag selector and bag buttons.
#include "Products/Zv/Vn/VnInventory.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"

#include <new>
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTip.h"
#include "Products/Zv/Vn/VnItem.h"
#include "client/core/PrApi.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

// Shows the player's equipped items and the contents of bags 0 to 4 as six headed groups, with a
// row of toggle buttons that decides which groups are visible. Item events reach
// VnPlayerInventory, whose CVnInventory adds, removes or refilters entries and keeps one selection
// that it reports to its parent. The buttons' checked state is the record of which bags are shown:
// CVnInventory queries it with message 64 and hears of changes as child notifications 6 and 7.
// Entries use the item id as their child id, so lookups go through the frame tree rather than a
// separate table.
constexpr uint32_t kOrder[6] = {VN_BAG_EQUIPPED, 0, 1, 2, 3, 4};
constexpr uint32_t kTextGold = 1043, kTextEquipped = 1042, kTextEmpty = 1041;
constexpr uint32_t kColourGold = 0xFFFFEAB8, kDataTypeHidden = 6, kEquipSlots = 9;
constexpr uint32_t kFileBagCells = 116978, kFileHover = 134700, kBagStyleEquipped = 1024;

// Headings take child ids 0 to 5 and groups 7 to 12, so the two ranges never collide in the shared
// list. Bag 2, for example, has heading 3 and group 10. OnChildNotify reverses the group mapping
// by hand, so both must change together.
uint32_t pHeadingId(uint32_t bag) { return bag == VN_BAG_EQUIPPED ? 0 : bag + 1; }
uint32_t pGroupId(uint32_t bag) { return bag == VN_BAG_EQUIPPED ? 7 : bag + 8; }
bool pCarried(uint32_t bag) { return bag <= 4; }

class CVnInventory final : public UiCtlInstance {
public:
    // A nonzero result from the filter hides the item; a null filter hides nothing.
    VnInventoryFilter filter = nullptr;
    uint32_t filterArgument = 0;
    FrameProc entryProc = nullptr;
    // Goes with selected: Select sets both together, and the pair is VN_BAG_NONE and 0 when
    // nothing is selected.
    uint32_t selectedBag = VN_BAG_NONE;
    uint32_t selected = 0;

    FrameId List() const { return CtlQuery7FFFFFFC(FrGetChild(frameId, VN_INV_CHILD_LIST)); }
    FrameId Group(uint32_t bag) const { return FrGetChild(List(), pGroupId(bag)); }
    FrameId Heading(uint32_t bag) const { return FrGetChild(List(), pHeadingId(bag)); }
    // Returns 0 for item 0 or a missing group, so callers can use the result as a test of whether
    // the item is listed.
    FrameId Entry(uint32_t bag, uint32_t item) const {
        const FrameId g = Group(bag);
        return g && item ? FrGetChild(g, item) : 0;
    }
    // Asks the bag selector, which answers from the button's checked state. The result starts at
    // 0, so a bag counts as hidden if nothing writes an answer.
    bool BagShown(uint32_t bag) const {
        uint32_t checked = 0;
        FrSendMsg(FrGetChild(frameId, VN_INV_CHILD_BAGS), 64, bag,
                  reinterpret_cast<FrWord>(&checked));
        return checked != 0;
    }

    void OnCreate(FrWord arg) override {
        // The create argument is the address of a pointer to the setup, hence the double
        // indirection.
        const auto* setup = arg ? *reinterpret_cast<const VnInventorySetup* const*>(arg) : nullptr;
        ASSERTMSG(setup, "VnPlayerInventory: no setup");
        for (uint32_t e : {uint32_t(ITEM_EVENT_ITEM_PLACED), uint32_t(ITEM_EVENT_EQUIPPED),
                           uint32_t(ITEM_EVENT_ITEM_LEFT), uint32_t(ITEM_EVENT_UNEQUIPPED),
                           uint32_t(ITEM_EVENT_ITEM_CHANGED)})
            FrSubscribe(frameId, e);
        filter = setup->filter;
        filterArgument = setup->filterArgument;
        entryProc = setup->entryProc;
        const FrameId label =
            FrCreate(frameId, 0x4000, VN_INV_CHILD_TXT_GOLD, CtlTextProc,
                     reinterpret_cast<FrWord>(TextEncodeId(kTextGold)), u"TxtGold");
        FrSendMsg(label, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kColourGold), 0);
        FrCreate(frameId, GM_GOLD_CHARACTER | GM_GOLD_NO_DRAG, VN_INV_CHILD_GOLD, GmGold, 0,
                 u"GoldInv");
        // Must exist before the ShowBag loop below, because BagShown reads the initial visibility
        // from its buttons.
        FrCreate(frameId, setup->bagSelectStyle, VN_INV_CHILD_BAGS, VnBagSelect, 0, u"BagSelect");
        static const CtlViewContent kRows{0, CtlFrameListProc, 0};
        const FrameId view = FrCreate(frameId, 0x8000, VN_INV_CHILD_LIST, UiCtlViewSkin,
                                      reinterpret_cast<FrWord>(&kRows), u"ListItems");
        FrPushHandler(view, UiCtlFrameSkin, 0);
        // Each heading is created just before its group, in kOrder, so that the two stay paired in
        // the list with the equipped items first.
        for (uint32_t bag : kOrder) {
            CtlQuery65Args4(List(), 0x29000, pHeadingId(bag), UiCtlTextHeading, 0);
            FrSendMsg(Heading(bag), CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kColourGold), 0);
            CtlQuery65Args4(List(), 0, pGroupId(bag), CtlFrameListProc, 0);
        }
        // Needs its own loop after the one above: ShowBag may call ChooseNew, which walks the
        // groups of every bag. The groups are still empty here, so nothing gets selected until Add
        // runs.
        for (uint32_t bag : kOrder) ShowBag(bag, BagShown(bag));
        if (ItCliHasInventory()) {
            const uint32_t inventory = ItCliGetInventoryId();
            // Filling the list in kOrder makes the first unfiltered item of a shown bag the
            // initial selection, with equipped items ahead of carried ones.
            for (uint32_t slot = 0; slot < kEquipSlots; ++slot)
                if (const uint32_t item = ItCliInventoryGetEquipped(inventory, slot, nullptr))
                    Add(VN_BAG_EQUIPPED, item);
            for (uint32_t bag = 0; bag <= 4; ++bag) {
                Array<uint32_t> items;
                ItCliBagGetItems(bag, &items);
                for (uint32_t item : items) Add(bag, item);
            }
        }
        FrSetForm(frameId, u"VnPlayerInventory");
    }

    bool Hidden(uint32_t item) const { return filter && filter(item, filterArgument) != 0; }

    // Lists an item at most once per bag. A filtered item still gets an entry, merely a hidden
    // one, so that Refilter can reveal it later without creating it again. Items of the hidden
    // data type get no entry at all.
    void Add(uint32_t bag, uint32_t item) {
        if (!item || !ItCliItemExists(item)) {
            LogPrintfA(kLogError, "VnPlayerInventory: unknown item %u not listed", item);
            return;
        }
        const ItCliItemData* data = ItCliItemGetData(item);
        if (data && data->type == kDataTypeHidden) return;
        // An item that is already listed is dropped and created afresh, so a repeated event cannot
        // leave two children with the same id.
        if (Entry(bag, item)) FrSendMsg(Group(bag), CTLFRAMELIST_REMOVEITEM, item, 0);
        // The address passed on is that of a local, so the id has to be read during the call.
        const uint32_t id = item;
        CtlQuery65Args4(Group(bag), 0, item, entryProc, reinterpret_cast<FrWord>(&id));
        if (Hidden(item)) CtlSend79Args2(Group(bag), item, 0);
        // Comes after the entry has been hidden or left visible, since the heading text depends on
        // whether the group has a shown entry.
        UpdateHeading(bag);
        if (!selected && BagShown(bag) && !Hidden(item)) Select(bag, item);
        FrNotifyParent(frameId, VN_INV_NOTIFY_ADDED, item, 0);
    }

    void Remove(uint32_t bag, uint32_t item) {
        if (!Entry(bag, item)) return;
        // Must come before the removal: ChooseNew walks on from the selected entry, and Select
        // still sends that entry its unselect message. With the entry gone there would be no
        // position to walk from.
        if (item == selected) ChooseNew();
        FrSendMsg(Group(bag), CTLFRAMELIST_REMOVEITEM, item, 0);
        UpdateHeading(bag);
    }

    // Tests for a shown entry rather than an existing one, so a group whose entries are all
    // filtered out counts as empty.
    bool AnyShown(uint32_t bag) const {
        FrameId first = 0;
        CtlSend68Args4(Group(bag), CTLFRAMELIST_WALK_FIRST, 0, &first, nullptr);
        return first != 0;
    }

    // Uses the plain name if the group has a shown entry, and otherwise the name wrapped in the
    // kTextEmpty format. It has to be called after anything that changes which entries are shown.
    void UpdateHeading(uint32_t bag) {
        ConstEncodedText name = nullptr;
        if (bag == VN_BAG_EQUIPPED) {
            name = TextEncodeId(kTextEquipped);
        } else {
            const uint32_t bagItem = ItCliBagGetItemId(bag);
            if (!bagItem || !ItCliItemExists(bagItem)) return;  // the heading stays
            name = ItCliItemGetName(bagItem, 2, 0);
            if (!name) return;
        }
        const EncodedText text =
            AnyShown(bag) ? name
                          : TextEncodeFmt(kTextEmpty, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END);
        CtlTextSetText(Heading(bag), text);
    }

    void ShowBag(uint32_t bag, bool shown) {
        FrShow(Heading(bag), shown ? 1 : 0);
        FrShow(Group(bag), shown ? 1 : 0);
        if (shown) {
            UpdateHeading(bag);
            // Revealing a bag picks a selection only if there is none; an existing selection is
            // left alone.
            if (!selected) ChooseNew();
        } else if (selected && selectedBag == bag) {
            // The hidden bag drops out of the search by itself, because Walk asks its button,
            // which is already unchecked, and gets 0.
            ChooseNew();
        }
    }

    // The single place where the selection changes. It unselects the old entry, stores the new
    // pair, then selects the new entry and tells the parent, so a parent that reacts at once sees
    // the current state.
    void Select(uint32_t bag, uint32_t item) {
        // The same id in a different bag is not a repeat and goes through. For item 0 the bag is
        // irrelevant, so clearing an empty selection sends no notification.
        if (item == selected && (item == 0 || bag == selectedBag)) return;
        if (const FrameId old = Entry(selectedBag, selected))
            FrSendMsg(old, VN_ITEM_UNSELECT, 0, 0);
        selected = item;
        if (item) {
            selectedBag = bag;
            FrSendMsg(Entry(bag, item), VN_ITEM_SELECT, 0, 0);
            // The parent gets the address of the member here, but a plain 0 when the selection is
            // cleared. The added and action notifications carry the item id itself instead.
            FrNotifyParent(frameId, VN_INV_NOTIFY_SELECTED, reinterpret_cast<FrWord>(&selected), 0);
        } else {
            selectedBag = VN_BAG_NONE;
            FrNotifyParent(frameId, VN_INV_NOTIFY_SELECTED, 0, 0);
        }
    }

    // The first (or last) shown entry of a shown bag, after (before) one item
    // of it or from its end; 0 when there is none.
    uint32_t Walk(uint32_t bag, uint32_t mode, uint32_t after) const {
        if (!BagShown(bag)) return 0;
        uint32_t id = 0;
        CtlSend68Args4(Group(bag), mode, after, nullptr, &id);
        return id;
    }

    // A new selection: the next shown entry after the selected one, through
    // the shown bags in the fixed order; else the one before it, backwards;
    // else none.
    void ChooseNew() {
        if (!selected) {
            // With no selection there is no starting point, so the first shown entry in kOrder
            // wins. If there is none, the state is already empty and no notification is needed.
            for (uint32_t bag : kOrder)
                if (const uint32_t id = Walk(bag, CTLFRAMELIST_WALK_FIRST, 0)) {
                    Select(bag, id);
                    return;
                }
            return;
        }
        const uint32_t start = selectedBag;
        if (const uint32_t id = Walk(start, CTLFRAMELIST_WALK_NEXT, selected)) {
            Select(start, id);
            return;
        }
        // Stops on reaching the equipped group, so the forward search does not wrap round. From
        // bag 2 it tries bags 3 and 4; from the equipped group it tries 0 to 4.
        for (uint32_t bag = VnBagNext(start); bag != kOrder[0]; bag = VnBagNext(bag))
            if (const uint32_t id = Walk(bag, CTLFRAMELIST_WALK_FIRST, 0)) {
                Select(bag, id);
                return;
            }
        if (const uint32_t id = Walk(start, CTLFRAMELIST_WALK_PREV, selected)) {
            Select(start, id);
            return;
        }
        // This one does wrap, ending when it is back at the start. From bag 2 it tries 1, 0,
        // equipped, 4 and 3; the last two were already found empty by the forward search, so they
        // cannot supply a result.
        for (uint32_t bag = VnBagPrev(start); bag != start; bag = VnBagPrev(bag))
            if (const uint32_t id = Walk(bag, CTLFRAMELIST_WALK_LAST, 0)) {
                Select(bag, id);
                return;
            }
        Select(VN_BAG_NONE, 0);
    }

    // Item event records hold the inventory id in r[0], the item in r[1] and, for placed and left
    // events, the bag in r[2]. A false result means not handled, and the caller then passes the
    // message to the general instance procedure.
    bool Event(uint32_t msgId, const uint32_t* r) {
        if (!r || !ItCliHasInventory() || r[0] != ItCliGetInventoryId()) return false;
        switch (msgId) {
            case ITEM_EVENT_ITEM_PLACED:
                // Bags above 4 have no group here, so their events are consumed without effect.
                if (pCarried(r[2])) Add(r[2], r[1]);
                return true;
            case ITEM_EVENT_EQUIPPED:
                Add(VN_BAG_EQUIPPED, r[1]);
                return true;
            case ITEM_EVENT_ITEM_LEFT:
                if (pCarried(r[2])) Remove(r[2], r[1]);
                return true;
            case ITEM_EVENT_UNEQUIPPED:
                Remove(VN_BAG_EQUIPPED, r[1]);
                return true;
            default:
                return false;
        }
    }

    // Applies the filter again to a carried item whose data changed. Equipped or unlisted items
    // are left as they are.
    void Refilter(uint32_t item) {
        const uint32_t bag = ItCliItemGetBagIndex(item);
        if (!pCarried(bag) || !Entry(bag, item)) return;
        CtlSend79Args2(Group(bag), item, Hidden(item) ? 0 : 1);
        // The entry is hidden but still in its group, so ChooseNew can use it as the starting
        // point for the walk.
        if (Hidden(item) && item == selected) ChooseNew();
        UpdateHeading(bag);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == VN_INV_CHILD_BAGS) {
            // Codes 6 and 7 are what CVnBagSelect sends for shown and hidden, with the bag in
            // word1.
            if (n->code == 6 || n->code == 7)
                ShowBag(static_cast<uint32_t>(n->word1), n->code == 6);
            return;
        }
        if (n->childId != VN_INV_CHILD_LIST || n->code != CTLFRAMELIST_NOTIFY_ITEM || !n->word1)
            return;
        // A group passes on its entries' notifications as its own.
        const auto* group = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
        if (group->code != CTLFRAMELIST_NOTIFY_ITEM || !group->word1) return;
        // Notifications arrive nested: the list's record points to the group's, which points to
        // the entry's. The group's childId therefore gives the bag and the entry's childId the
        // item. Group id 10 gives bag 2.
        const auto* entry = reinterpret_cast<const CtlFrameListItemNotify*>(group->word1);
        const uint32_t bag = group->childId == 7 ? VN_BAG_EQUIPPED : group->childId - 8;
        if (entry->code == VN_ITEM_NOTIFY_PRESS) Select(bag, entry->childId);
        if (entry->code == VN_ITEM_NOTIFY_DOUBLE)
            FrNotifyParent(frameId, VN_INV_NOTIFY_ACTION, entry->childId, 0);
    }
};

// Bag buttons and their shared image lists.
UiArtListSet<1>& pArt() {
    static UiArtListSet<1> art;
    return art;
}

class CVnBagSelect final : public UiCtlInstance {
public:
    // While set, OnChildNotify ignores button notices. This works only for notices that arrive
    // during the call that changes the button.
    bool quiet = false;
    FrameId Button(uint32_t bag) const { return FrGetChild(frameId, bag); }

    void OnCreate(FrWord) override {
        for (uint32_t bag : kOrder) {
            // The bag value doubles as the button's child id, which is how Button finds it and how
            // OnChildNotify knows the bag.
            const FrameId b = FrCreate(frameId, 0, bag, VnBagButton, 0, nullptr);
            // Message 75 stores the bag in the button's own instance, where painting uses it to
            // choose the image.
            FrSendMsg(b, 75, bag, 0);
            SetTipOf(bag);
            if (bag == VN_BAG_EQUIPPED) {
                // The equipped group has no stored preference; its initial state comes from a
                // style bit of the selector.
                CtlSend65W(b, FrTestStyle(frameId, kBagStyleEquipped) ? 1 : 0);
            } else {
                // The stored preference counts only while there is a bag item. An empty bag place
                // starts disabled and unchecked.
                const bool exists = ItCliBagGetItemId(bag) != 0;
                FrEnable(b, exists ? 1 : 0);
                CtlSend65W(b, exists && PrGetFlag(VnBagPreference(bag)) ? 1 : 0);
            }
        }
        FrSubscribe(frameId, ITEM_EVENT_BAG_ADDED);
        FrSubscribe(frameId, ITEM_EVENT_BAG_REMOVED);
    }

    void SetTipOf(uint32_t bag) {
        const FrameId b = Button(bag);
        ConstEncodedText text = nullptr;
        if (bag == VN_BAG_EQUIPPED)
            text = TextEncodeId(kTextEquipped);
        else if (const uint32_t item = ItCliBagGetItemId(bag))
            text = ItCliItemGetName(item, 2, 0);
        // Without a name, the button keeps whatever tip it had.
        if (!text) return;
        uint32_t n = 0;
        while (text[n]) ++n;
        // The size is in bytes and includes the terminator: a text of 5 units is passed as 12
        // bytes.
        FrSetTip(b, 0, UiTipText, text, (n + 1) * sizeof(char16_t));
        FrSetTipPlacement(b, 10, 3, FrPoint{0, 0});
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        float x = 0;
        // Places the buttons at x = 0, 32 and so on to 160 in kOrder, equipped first. The total of
        // 192 matches the width given by OnMeasure.
        for (uint32_t bag : kOrder) {
            FrSetPosition(Button(bag), FrPoint{x, m->clientHeight - 32}, FrSize{32, 32});
            x += 32;
        }
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        m->size[0] = 32.0f * 6;
        m->size[1] = 32.0f;
    }

    // Handles the button notices that Event has not silenced: saves the preference for a carried
    // bag, then passes the change on as 6 or 7.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        const uint32_t bag = n->childId;
        if (quiet || (n->code != CTLBTN_NOTIFY_CHECKED && n->code != CTLBTN_NOTIFY_UNCHECKED))
            return;
        const bool on = n->code == CTLBTN_NOTIFY_CHECKED;
        if (pCarried(bag)) PrSetFlag(VnBagPreference(bag), on ? 1 : 0);
        FrNotifyParent(frameId, on ? 6 : 7, bag, 0);
    }

    // Bag event records differ from item ones: r[1] is the bag, not an item. The inventory pane
    // does not subscribe to these events itself and learns of them through the notifications sent
    // here.
    void Event(uint32_t msgId, const uint32_t* r) {
        if (!r || !ItCliHasInventory() || r[0] != ItCliGetInventoryId() || !pCarried(r[1])) return;
        const FrameId b = Button(r[1]);
        ASSERTMSG(b, "VnBagSelect: no button for the bag");
        if (msgId == ITEM_EVENT_BAG_ADDED) {
            FrEnable(b, 1);
            SetTipOf(r[1]);
            if (!CtlQuery66(b)) {
                quiet = true;  // checked without the button's own notice
                CtlSend65W(b, 1);
                quiet = false;
            }
            // Sent even if the button was already checked, so that ShowBag refreshes the heading
            // with the new bag's name.
            FrNotifyParent(frameId, 6, r[1], 0);
        } else {
            FrEnable(b, 0);
            if (CtlQuery66(b)) {
                // Without this, OnChildNotify would save the preference as off merely because the
                // bag was removed, and would send the parent a second notification.
                quiet = true;
                CtlSend65W(b, 0);
                quiet = false;
                // Follows the unchecking on purpose: the pane's ShowBag leads back to the button's
                // state through BagShown, which must already say hidden.
                FrNotifyParent(frameId, 7, r[1], 0);
            }
        }
    }
};

struct CVnBagButton {
    uint32_t bag = VN_BAG_NONE;
};

}  // namespace

// Steps through the ring equipped, 0, 1, 2, 3, 4 and back to equipped. VnBagPrev runs the same
// ring backwards. ChooseNew's loops end only because the ring returns to its start, so both must
// agree with kOrder.
uint32_t VnBagNext(uint32_t bag) {
    if (bag == VN_BAG_EQUIPPED) return 0;
    return bag >= 4 ? VN_BAG_EQUIPPED : bag + 1;
}
uint32_t VnBagPrev(uint32_t bag) {
    if (bag == VN_BAG_EQUIPPED) return 4;
    return bag == 0 || bag > 4 ? VN_BAG_EQUIPPED : bag - 1;
}

uint32_t VnBagPreference(uint32_t bag) { return pCarried(bag) ? GmBagGetVisibilityPref(bag) : 0; }

// Cells are laid out with four states per column. Bags 0 and 4 share column 0, bags 1 to 3 have
// their own, and the equipped group has column 4. An enabled, checked, unpressed bag 2 gives 4 * 2
// + 2 = 10; the highest cell is 19. Any other bag value gives -1, for which no image is drawn.
int32_t VnBagButtonCell(uint32_t bag, bool enabled, bool pressed, bool checked) {
    int32_t column = -1;
    if (bag == 0 || bag == 4) column = 0;
    if (bag >= 1 && bag <= 3) column = static_cast<int32_t>(bag);
    if (bag == VN_BAG_EQUIPPED) column = 4;
    if (column < 0) return -1;
    // Disabled takes precedence over pressed and checked, and looks the same as pressed while
    // unchecked.
    const int32_t state = !enabled ? 1 : pressed ? (checked ? 3 : 1) : checked ? 2 : 0;
    return 4 * column + state;
}

// Answers the two entry queries and the item events once an instance exists; the rest goes to
// UiCtlInstanceProc, which also covers the time before the instance is there.
uint32_t VnPlayerInventory(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnInventory>(msg);
        switch (msg->msgId) {
            case VN_INV_GET_ENTRY:
            case VN_INV_IS_SHOWN: {
                const auto item = static_cast<uint32_t>(w);
                ASSERTMSG(item && l, "VnPlayerInventory: no item or no result place");
                const uint32_t bag = ItCliItemGetBagIndex(item);
                // Only carried bags are looked up, so an item outside bags 0 to 4 yields 0 for
                // both queries.
                const FrameId entry = pCarried(bag) ? self->Entry(bag, item) : 0;
                if (msg->msgId == VN_INV_GET_ENTRY)
                    *reinterpret_cast<FrameId*>(l) = entry;
                else
                    *reinterpret_cast<uint32_t*>(l) =
                        entry && CtlQuery72W(self->Group(bag), item) ? 1 : 0;
                return 0;
            }
            case ITEM_EVENT_ITEM_CHANGED:
                if (w) self->Refilter(*reinterpret_cast<const uint32_t*>(w));
                return 0;
            default:
                if (self->Event(msg->msgId, reinterpret_cast<const uint32_t*>(w))) return 0;
                break;
        }
    }
    return UiCtlInstanceProc<CVnInventory>(msg, w, l);
}

uint32_t VnBagSelect(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnBagSelect>(msg);
        // The query behind BagShown: w is the bag and l the place for the result. A bag without a
        // button reads as unchecked.
        if (msg->msgId == 64) {
            const FrameId b = self->Button(static_cast<uint32_t>(w));
            if (l) *reinterpret_cast<uint32_t*>(l) = b && CtlQuery66(b) ? 1 : 0;
            return 0;
        }
        if (msg->msgId == ITEM_EVENT_BAG_ADDED || msg->msgId == ITEM_EVENT_BAG_REMOVED) {
            self->Event(msg->msgId, reinterpret_cast<const uint32_t*>(w));
            return 0;
        }
    }
    return UiCtlInstanceProc<CVnBagSelect>(msg, w, l);
}

// Takes over the button control's class query, adding the toggle style, and supplies its own
// painting, size and small instance holding the bag.
uint32_t VnBagButton(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->style |= CTLBTN_STYLE_TOGGLE;
            return CtlBtnInherit(msg, w, l);
        case FR_MSG_CLASS_START:
            pArt().Take({{0, 7, 0, {32, 32}, {256, 128}, kFileBagCells, 20}});
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_STOP:
            pArt().Release();
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE:
            *msg->instance = reinterpret_cast<uintptr_t>(
                new (MemAlloc(sizeof(CVnBagButton), 0, __FILE__, __LINE__)) CVnBagButton{});
            return FrDefProc(msg, w, l);
        case FR_MSG_DESTROY:
            if (*msg->instance) {
                // Freeing the memory without a destructor call is enough because CVnBagButton
                // holds just an integer. A member that needs cleanup would require an explicit
                // destructor call first.
                MemFree(reinterpret_cast<void*>(*msg->instance));
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        case FR_MSG_MEASURE:
            return CtlMeasure32(msg, w, l);
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            const auto* b = reinterpret_cast<const CVnBagButton*>(*msg->instance);
            // Draws only when the layer with mask 2 is being painted, and not before the instance
            // exists.
            if (!info || !b || !(info->layerMask & 2)) break;
            const FrameId f = msg->frameId;
            const int32_t cell = VnBagButtonCell(b->bag, FrIsEnabled(f) != 0, CtlQuery67(f) != 0,
                                                 CtlQuery66(f) != 0);
            const float r[4] = {0, 0, info->width, info->height};
            if (cell >= 0 && pArt()[0])
                FrContentAddImage(f, r, pArt()[0], static_cast<uint32_t>(cell), 1, nullptr);
            // Added after the bag image and independent of it, so the hover texture appears even
            // when there is no cell to draw.
            if (FrIsMouseOver(f)) {
                char16_t name[4] = {};
                FileMakeName(kFileHover, name);
                const uint32_t size[2] = {32, 32}, origin[2] = {0, 0};
                FrContentAddTexture(f, r, name, size, origin, size, 7, 0, 1, nullptr);
            }
            break;
        }
        default:
            if (msg->msgId == 75 && *msg->instance) {
                reinterpret_cast<CVnBagButton*>(*msg->instance)->bag = static_cast<uint32_t>(w);
                return 0;
            }
            if (msg->msgId == 74 && l) {
                auto* size = reinterpret_cast<float*>(l);
                size[0] = size[1] = 32.0f;
                return 0;
            }
            break;
    }
    return FrDefProc(msg, w, l);
}
