// The item unlocking pane, its category buttons, groups and entries.
#include "Products/Zv/Vn/VnUnlockItem.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Vn/VnProfessionButton.h"
#include "Products/Zv/Vn/VnReward.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/AcctCli.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstChar.h"
#include "client/game/ItCli.h"

namespace {

// Text ids and the sound id are resources; the kUiNotify codes run from a group up to the pane,
// and the kUiGroup codes run down to a group. Both sets are private to this file, so a sender and
// its handler here must change together.
constexpr uint32_t kUiTextUnlock = 1072, kUiTextHelp = 1073, kUiTextTag = 1076;
constexpr uint32_t kUiTextExit = 967, kUiTextProfessionNone = 61766, kUiSound = 144759;
constexpr uint32_t kUiClicked = 6, kUiNotifyPress = 7, kUiNotifyDouble = 8;
constexpr uint32_t kUiNotifyCleared = 9, kUiNotifySelected = 10;
constexpr uint32_t kUiGroupClear = 64, kUiGroupAdd = 66, kUiGroupSelected = 68;
constexpr float kUiListMin = 60, kUiButtonMin = 100;
constexpr uint32_t kUiTagColour = 0xFFF0F0F0;

// Indexed by button position: button i is child VN_UIT_CATEGORY_FIRST + i and carries entry i as
// its category. The order of the images is a different one, kept in VnUnlockItemCategoryCell, so
// reordering the buttons here doesn't disturb their icons.
const uint32_t kUiCategories[VN_UNLOCK_ITEM_CATEGORIES] = {0,  27, 2,  15, 5,  26,
                                                           32, 35, 36, 12, 22, 40};

// Asks a frame for its natural size at a given width; the height of 100000 stands in for no limit.
FrSize pUiMeasure(FrameId f, float width) { return FrMeasure(f, FrSize{width, 100000.0f}); }

// Existence is tested before the price is read. Zero, an unknown item and an item with price 0 all
// give false, so false means "nothing to unlock" rather than "known to be unlocked", and callers
// that care about the difference test the id themselves.
bool pUiLocked(uint32_t item) {
    return item && ItCliItemExists(item) && ItCliItemGetUnlockPrice(item) != 0;
}

// ---- Category button ----------------------------------------------------------------

struct UiCategoryButton {
    // 46 is one past the highest category VN_UIT_CATEGORY_SET accepts, so it marks a button whose
    // category has not been set.
    uint32_t category = 46;
};
// The class's image lists: the icons, the checked overlay and the hover overlay.
using UiCategoryArt = UiArtListSet<3>;
// One set shared by all category buttons. It is filled at FR_MSG_CLASS_START and released at
// FR_MSG_CLASS_STOP, so painting depends on falling between the two.
UiCategoryArt& pUiArt() {
    static UiCategoryArt art;
    return art;
}

void pUiPaint(FrameId frame, const UiCategoryButton* b, const FramePaintInfo* info) {
    VnIconButtonPaint(frame, pUiArt(), VnUnlockItemCategoryCell(b->category), info);
}

// ---- Entry --------------------------------------------------------------------------

class CVnUnlockItemEntry final : public CVnItem {
public:
    // Clears bit 0 of the caller's flags for an entry with nothing to unlock and leaves the other
    // bits as they came.
    void GetTextFlags(uint32_t* flags) override {
        if (!pUiLocked(itemId)) *flags &= ~1u;
    }
    // Picks one of four form names from two questions: is the item still locked, and is this the
    // detail entry or a row. An empty entry, with item 0, takes an unlocked form because
    // pUiLocked(0) is false.
    const char16_t* Form() const override {
        const bool unlocked = !pUiLocked(itemId);
        if (Detail())
            return unlocked ? u"VnUnlockItem-Item-Unlocked-Detail" : u"VnUnlockItem-Item-Detail";
        return unlocked ? u"VnUnlockItem-Item-Unlocked" : u"VnUnlockItem-Item";
    }
    void CreateChildren() override {
        // The tag is child 4, an id that LayoutExtras and Refresh also use literally. It starts
        // hidden, and Refresh decides when it appears.
        const FrameId tag = FrCreate(frameId, 0x22000, 4, CtlTextProc,
                                     reinterpret_cast<FrWord>(TextEncodeId(kUiTextTag)), u"TxtTag");
        FrShow(tag, 0);
    }
    void LayoutExtras(float x, float width, float height) override {
        FrSetPosition(FrGetChild(frameId, 4), FrPoint{x, 0}, FrSize{width, height});
    }
    void Refresh(bool changed) override {
        // The itemId test is needed because pUiLocked is also false for 0; without it an empty
        // entry would carry the tag.
        if (changed) FrShow(FrGetChild(frameId, 4), itemId && !pUiLocked(itemId) ? 1 : 0);
        CVnItem::Refresh(changed);
        // Sent after the base refresh and on every call, even when the item did not change, so
        // this colour is the last one set on the name.
        FrSendMsg(FrGetChild(frameId, VN_ITEM_CHILD_NAME), CTLTEXTML_SETTEXTCOLOR,
                  reinterpret_cast<FrWord>(&kUiTagColour), 0);
    }
};

// ---- Group --------------------------------------------------------------------------

class CVnUnlockItemGroup final : public UiCtlInstance {
public:
    // Also the group's child id in the pane's list, as given by VnUnlockItemGroupKey. The weapons
    // key marks the one kind of group that has no header and starts open.
    uint32_t profession = VN_UNLOCK_ITEM_WEAPONS;

    FrameId Items() const { return FrGetChild(frameId, VN_UIT_GROUP_ITEMS); }

    void OnCreate(FrWord arg) override {
        // The creation argument arrives as the address of the pointer the creator passed, hence
        // the two dereferences. Without one the group becomes the weapons group.
        const auto* p = arg ? *reinterpret_cast<const uint32_t* const*>(arg) : nullptr;
        profession = p ? *p : VN_UNLOCK_ITEM_WEAPONS;
        bool open = true;
        if (profession != VN_UNLOCK_ITEM_WEAPONS) {
            // Profession 0 and values outside the profession table share the "none" text, which
            // keeps the name lookup within range.
            const uint32_t nameId = profession == 0 || profession >= CONST_PROFESSIONS
                                        ? kUiTextProfessionNone
                                        : ConstCharGetProfessionName(profession);
            FrCreate(frameId, 0, VN_UIT_GROUP_HEADER, UiCtlGroupHeader,
                     reinterpret_cast<FrWord>(TextEncodeId(nameId)), nullptr);
            // Items of no profession and those of the controlled character's primary profession
            // start open; the other professions start folded.
            open = profession == 0 ||
                   profession == CharCliAgentGetPrimaryProfession(CharCliGetControlledAgentId());
            FrSendMsg(FrGetChild(frameId, VN_UIT_GROUP_HEADER), UI_GROUP_SET_OPEN, open ? 1 : 0, 0);
        }
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, VN_UIT_GROUP_ITEMS, CtlFrameListSelectProc, 0,
                 nullptr);
        // The list does not exist yet when the header is given its open state, so its visibility
        // is set here to match.
        FrShow(Items(), open ? 1 : 0);
        // Every group gets the replacement event; Replaced sorts out which one it concerns.
        FrSubscribe(frameId, CH_EVENT_VENDOR_CHANGED);
    }

    uint32_t Selected() const {
        uint32_t id = 0;
        return CtlFrameListGetSelection(Items(), &id) ? id : 0;
    }

    void Add(uint32_t item) {
        // The item id serves as the entry's child id, which is what lets FrGetChild(Items(), id)
        // find an item and why an id may be in the list just once. The creation argument is the
        // address of this parameter and is valid only during the call.
        CtlQuery65Args4(Items(), 0, item, VnUnlockItemEntry, reinterpret_cast<FrWord>(&item));
    }

    // The server replaced an item by its new form: it keeps its place and its selection.
    void Replaced(uint32_t oldItem, uint32_t newItem) {
        // A group that does not hold the old item stops here, so the event takes effect only where
        // the item is listed.
        if (!oldItem || !FrGetChild(Items(), oldItem)) return;
        FrameId f = 0;
        uint32_t neighbour = 0, placement = CTLFRAMELIST_MOVE_AFTER;
        // The place must be noted before the old entry is removed. The previous entry is
        // preferred: in 5, 7, 9, replacing 7 by 8 records "after 5". Replacing 5 finds nothing
        // before it and records "before 7". With a single entry the neighbour stays 0 and no move
        // is made later.
        CtlSend67Args4(Items(), CTLFRAMELIST_WALK_PREV, oldItem, &f, &neighbour);
        if (!neighbour) {
            placement = CTLFRAMELIST_MOVE_BEFORE;
            CtlSend67Args4(Items(), CTLFRAMELIST_WALK_NEXT, oldItem, &f, &neighbour);
        }
        // Read before the removal, since afterwards the old id can no longer be the selection.
        const bool wasSelected = Selected() == oldItem;
        FrSendMsg(Items(), CTLFRAMELIST_REMOVEITEM, oldItem, 0);
        // The old entry is already gone at this point, so a replacement of 0, an unknown one or
        // one already listed simply shrinks the list. A 0 is not logged.
        if (!newItem || !ItCliItemExists(newItem) || FrGetChild(Items(), newItem)) {
            if (newItem) LogPrintfA(kLogError, "VnUnlockItem: replacement %u unknown", newItem);
            return;
        }
        Add(newItem);
        if (neighbour) CtlSend73Args3(Items(), newItem, placement, neighbour);
        // The pane holds its own copy of the selected id. It has to be told of the new one, or its
        // detail, price and unlock button would still refer to the removed item.
        if (wasSelected) {
            CtlSend82W(Items(), newItem);
            FrNotifyParent(frameId, kUiNotifyPress, newItem, 0);
            FrNotifyParent(frameId, kUiNotifySelected, newItem, 0);
        }
    }

    // Translates what the header and the item list report into the kUiNotify codes the pane
    // understands. Folding the header hides the list and asks for a new layout, because the
    // group's height changes with it.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == VN_UIT_GROUP_HEADER && n->code == 6) {
            FrShow(Items(), n->word1 ? 1 : 0);
            FrInvalidateLayout(frameId);
        } else if (n->childId == VN_UIT_GROUP_ITEMS) {
            if (n->code == CTLFRAMELIST_NOTIFY_SELECTED) {
                FrNotifyParent(frameId, kUiNotifyPress, n->word1, 0);
                FrNotifyParent(frameId, kUiNotifySelected, n->word1, 0);
            } else if (n->code == CTLFRAMELIST_NOTIFY_DESELECTED) {
                FrNotifyParent(frameId, kUiNotifyCleared, 0, 0);
            } else if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1) {
                // The list wraps an entry's own notification in this record. Its childId is the
                // entry's id and therefore the item id, which is passed up as word 1.
                const auto* e = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                if (e->code == VN_ITEM_NOTIFY_DOUBLE)
                    FrNotifyParent(frameId, kUiNotifyDouble, e->childId, 0);
            }
        }
    }

    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        float h = 0;
        if (const FrameId header = FrGetChild(frameId, VN_UIT_GROUP_HEADER))
            h += pUiMeasure(header, m->maxWidth).height;
        // A folded list adds nothing, so a closed group is as tall as its header. With a 20 high
        // header and a 90 high list the group measures 110 open and 20 closed.
        if (FrIsVisible(Items())) h += pUiMeasure(Items(), m->maxWidth).height;
        m->size[0] = m->maxWidth;
        m->size[1] = h;
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        float top = 0;
        if (const FrameId header = FrGetChild(frameId, VN_UIT_GROUP_HEADER)) {
            const float h = pUiMeasure(header, m->clientWidth).height;
            FrSetPosition(header, FrPoint{0, 0}, FrSize{m->clientWidth, h});
            top = h;
        }
        // The list gets what the header leaves, with 0 as the floor when the header is taller than
        // the client area.
        FrSetPosition(Items(), FrPoint{0, top},
                      FrSize{m->clientWidth, m->clientHeight > top ? m->clientHeight - top : 0});
    }
};

// ---- Pane ---------------------------------------------------------------------------

class CVnUnlockItem final : public UiCtlInstance {
public:
    // Set when an unlock is sent and cleared by its answer. While it is set the unlock button is
    // disabled; VN_UIT_IS_BUSY reports it to others.
    bool busy = false;
    // Item id shown in the detail, 0 for none. Change it through Select or ClearSelection, which
    // keep the summary, price, detail and button in step with it.
    uint32_t selected = 0;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    // The list of groups is the content of the scrolling view, not a child of the pane, so the
    // view is asked for it.
    FrameId Groups() const { return CtlQuery7FFFFFFC(Child(VN_UIT_LIST)); }

    void OnCreate(FrWord arg) override {
        const auto* record = arg ? *reinterpret_cast<const VnOpenRecord* const*>(arg) : nullptr;
        ASSERTMSG(record && record->kind == VN_KIND_UNLOCK_ITEM,
                  "VnUnlockItem: not an item unlocking offer");
        const FrameId summary =
            FrCreate(frameId, 0x500, VN_UIT_SUMMARY, VnAccountFeaturesSummary, 0, nullptr);
        FrPushHandler(summary, UiCtlFrameSkin, 8);
        CtlBtnSetText(FrCreate(frameId, 0x8100, VN_UIT_BTN_UNLOCK, UiCtlBtn, 0, nullptr),
                      TextEncodeId(kUiTextUnlock));
        CtlBtnSetText(FrCreate(frameId, 0x8100, VN_UIT_BTN_EXIT, UiCtlBtn, 0, nullptr),
                      TextEncodeId(kUiTextExit));
        // The detail uses the same procedure as the rows, but as a direct child of the pane, and
        // is hidden until something is selected.
        FrShow(FrCreate(frameId, 0x500, VN_UIT_DETAIL, VnUnlockItemEntry, 0, nullptr), 0);
        static const CtlViewContent kUiRows{0x6000, CtlFrameListSelectProc, 0};
        const FrameId view = FrCreate(frameId, 0x8100, VN_UIT_LIST, UiCtlViewSkin,
                                      reinterpret_cast<FrWord>(&kUiRows), nullptr);
        FrPushHandler(view, UiCtlFrameSkin, 0);
        FrCreate(frameId, 0x900, VN_UIT_BALANCE, VnRewardPoints, 0, nullptr);
        FrShow(FrCreate(frameId, 0x500, VN_UIT_PRICE, VnRewardPoints, 0, nullptr), 0);
        FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, VN_UIT_TXT_HELP, CtlTextMlProc, 0, nullptr);
        CtlTextMlSetText(Child(VN_UIT_TXT_HELP), TextEncodeId(kUiTextHelp));
        // Created from the last to the first; the last button, index 11, is the one that gets the
        // additional style bit 0x20000. Each button receives its category by message after
        // creation.
        for (uint32_t i = VN_UNLOCK_ITEM_CATEGORIES; i-- > 0;) {
            const FrameId b =
                FrCreate(frameId, i == VN_UNLOCK_ITEM_CATEGORIES - 1 ? 0x30000 : 0x10000,
                         VN_UIT_CATEGORY_FIRST + i, VnUnlockItemCategoryButton, 0, nullptr);
            FrSendMsg(b, VN_UIT_CATEGORY_SET, kUiCategories[i], 0);
        }
        // Checking comes after all the children are created, because a category button's checked
        // notification runs Choose, and that reaches the groups, summary, price, detail and unlock
        // button.
        FrSendMsg(Child(VN_UIT_CATEGORY_FIRST), CTLBTN_SETCHECK, 1, 0);
        // With nothing selected yet this leaves the unlock button disabled.
        Update();
        for (uint32_t e : {uint32_t(ACCT_EVENT_CHANGED), uint32_t(CHAR_EVENT_POINTS),
                           uint32_t(CH_EVENT_VENDOR_FAILED), uint32_t(CH_EVENT_VENDOR_ITEMS),
                           uint32_t(CH_EVENT_VENDOR_DONE)})
            FrSubscribe(frameId, e);
    }

    // Selection has two levels: the outer list selects a group, and that group's own list selects
    // an item. This answers the outer one, or 0.
    FrameId SelectedGroup() const {
        uint32_t id = 0;
        return CtlFrameListGetSelection(Groups(), &id) ? FrGetChild(Groups(), id) : 0;
    }

    // Must run after any change of busy, of selected or of the reward points. The price frame
    // judges whether its price can be paid, so its kind and price have to be set beforehand, as
    // Select does. When the item is not locked the question is skipped and pay stays 0, which
    // disables the button.
    void Update() {
        uint32_t pay = 0;
        const bool locked = selected && SelectedGroup() && pUiLocked(selected);
        if (locked)
            FrSendMsg(Child(VN_UIT_PRICE), VN_REWARD_CAN_PAY, 0, reinterpret_cast<FrWord>(&pay));
        FrEnable(Child(VN_UIT_BTN_UNLOCK), !busy && locked && pay ? 1 : 0);
    }

    void ClearSelection() {
        selected = 0;
        FrSendMsg(Child(VN_UIT_SUMMARY), VN_SUMMARY_SET_KIND, VN_REWARD_NONE, 0);
        FrSendMsg(Child(VN_UIT_PRICE), VN_REWARD_SET_KIND, VN_REWARD_NONE, 0);
        FrShow(Child(VN_UIT_PRICE), 0);
        FrSendMsg(Child(VN_UIT_DETAIL), VN_ITEM_FORGET, 0, 0);
        FrShow(Child(VN_UIT_DETAIL), 0);
        Update();
    }

    void Select(uint32_t item) {
        selected = item;
        const FrameId price = Child(VN_UIT_PRICE);
        // An item with nothing to unlock gets VN_REWARD_NONE, which hides the price and leaves
        // only the detail. For locked items a modifier of 0 gives kind 0 and one of 27 gives kind
        // 1; a type without a kind also ends as VN_REWARD_NONE.
        const uint32_t kind = pUiLocked(item)
                                  ? VnUnlockItemRewardKind(ItCliItemGetModifier603(item))
                                  : VN_REWARD_NONE;
        FrSendMsg(Child(VN_UIT_SUMMARY), VN_SUMMARY_SET_KIND, kind, 0);
        FrSendMsg(price, VN_REWARD_SET_KIND, kind, 0);
        if (kind != VN_REWARD_NONE)
            FrSendMsg(price, VN_REWARD_SET_PRICE, ItCliItemGetUnlockPrice(item), 0);
        FrShow(price, kind != VN_REWARD_NONE ? 1 : 0);
        FrSendMsg(Child(VN_UIT_DETAIL), VN_ITEM_SET_ITEM, reinterpret_cast<FrWord>(&item), 0);
        FrShow(Child(VN_UIT_DETAIL), 1);
        // The detail, price and summary may now need different heights, and OnLayout has the final
        // say on whether the detail and summary fit.
        FrInvalidateLayout(frameId);
        Update();
    }

    // Empties the pane at once and then asks the server; the new items come later through
    // CH_EVENT_VENDOR_ITEMS. The mask keeps the category in the low 24 bits, so it cannot spill
    // into the part of the answer that identifies the request.
    void Choose(uint32_t category) {
        FrSendMsg(Groups(), CTLFRAMELIST_CLEAR, 0, 0);
        ClearSelection();
        CharCliDialogSendAnswer(VN_UNLOCK_ITEM_ANSWER + (category & 0xFFFFFF));
    }

    // The character's items of a category; server data, so items that are
    // unknown, repeated or not of data type 8 are logged and skipped.
    void Items(uint32_t count, const uint32_t* ids) {
        // Each answer replaces the whole content. The selection is dropped too, since its entry is
        // gone along with the groups.
        FrSendMsg(Groups(), CTLFRAMELIST_CLEAR, 0, 0);
        ClearSelection();
        // A null array yields an empty pane, and the count from the server is capped at
        // CH_VENDOR_LIST_MAX.
        for (uint32_t i = 0; i < count && ids && i < CH_VENDOR_LIST_MAX; ++i) {
            const uint32_t id = ids[i];
            // The order matters: existence is checked before the item's data is dereferenced.
            if (!id || !ItCliItemExists(id) ||
                ItCliItemGetData(id)->type != VN_UNLOCK_ITEM_DATA_TYPE) {
                LogPrintfA(kLogError, "VnUnlockItem: item %u unknown or not unlockable", id);
                continue;
            }
            const uint32_t type = ItCliItemGetModifier603(id);
            const uint32_t key = VnUnlockItemGroupKey(type, ItCliItemGetProfession(id));
            FrameId group = FrGetChild(Groups(), key);
            // Groups are made when their first item turns up, so a profession with no items in the
            // answer gets no header. The key is both the child id and, by address, the creation
            // argument.
            if (!group) {
                const uint32_t profession = key;
                group = CtlQuery65Args4(Groups(), 0, key, VnUnlockItemGroup,
                                        reinterpret_cast<FrWord>(&profession));
            }
            // Looking in this one group is enough: the key depends only on the item, so a repeated
            // id leads to the same group again.
            if (FrGetChild(FrGetChild(group, VN_UIT_GROUP_ITEMS), id)) {
                LogPrintfA(kLogError, "VnUnlockItem: item %u listed twice", id);
                continue;
            }
            FrSendMsg(group, kUiGroupAdd, reinterpret_cast<FrWord>(&id), 0);
        }
        Update();
    }

    void Unlock() {
        // Callers are expected to come through the enabled button; the test below repeats the
        // condition so that nothing is sent even if the assertion does not stop execution.
        ASSERTMSG(!busy && selected, "VnUnlockItem: an unlock while busy or unselected");
        if (busy || !selected) return;
        const uint32_t one = 1, item = selected;
        // Offers no items in return and asks for one item with a count of one. Both arrays are
        // locals, passed by address for the duration of the call.
        VnGetTransactProc()(VN_KIND_UNLOCK_ITEM, 0, 0, nullptr, nullptr, 0, 1, &item, &one);
        busy = true;
        Update();
    }

    void Answer(bool done, uint32_t code) {
        // An answer with no unlock waiting is ignored, so it neither plays the sound nor opens an
        // error box.
        if (!busy) return;
        busy = false;
        Update();
        // Success does not touch the list here. The item's new form arrives as
        // CH_EVENT_VENDOR_CHANGED, which the groups handle themselves.
        if (done) {
            char16_t name[4] = {};
            FileMakeName(kUiSound, name);
            UiSoundPlay(name, 0);
            return;
        }
        // The box has a fixed child id, so one left from an earlier failure is removed before the
        // next is created.
        if (const FrameId old = Child(VN_UIT_MSG_BOX)) FrDestroy(old);
        UiErrorMsgBoxCreate(frameId, VN_UIT_MSG_BOX,
                            TextEncodeId(VnItemResultText(VN_KIND_UNLOCK_ITEM, code)), 0, 0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId >= VN_UIT_CATEGORY_FIRST &&
            n->childId < VN_UIT_CATEGORY_FIRST + VN_UNLOCK_ITEM_CATEGORIES) {
            // Only the button being checked counts. Its category is read from the button itself
            // rather than derived from its position.
            if (n->code == CTLBTN_NOTIFY_CHECKED)
                Choose(FrSendMsg(Child(n->childId), VN_UIT_CATEGORY_GET, 0, 0));
            return;
        }
        switch (n->childId) {
            case VN_UIT_BTN_UNLOCK:
                if (n->code == kUiClicked) Unlock();
                return;
            case VN_UIT_BTN_EXIT:
                if (n->code == kUiClicked) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
                return;
            case VN_UIT_LIST:
                // An entry's event climbs through its item list, the group and the outer list, and
                // arrives here wrapped as a notification of the group. The inner word 1 is the
                // item id. kUiNotifyPress also gets this far but is not acted on.
                if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1) {
                    const auto* e = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    if (e->code == kUiNotifySelected)
                        Select(static_cast<uint32_t>(e->word1));
                    else if (e->code == kUiNotifyCleared)
                        ClearSelection();
                    else if (e->code == kUiNotifyDouble)
                        CtlSend64(Child(VN_UIT_BTN_UNLOCK));
                }
                return;
            default:
                return;
        }
    }

    // Works inwards from both ends: help, balance and categories move top down, while buttons,
    // price, summary and detail move bottom up. The list gets what remains between them, so each
    // step must update its edge before the next frame is placed.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m || m->clientWidth <= 0 || m->clientHeight <= 0) return;
        const float width = m->clientWidth;
        float top = 0, bottom = m->clientHeight;
        const FrameId help = Child(VN_UIT_TXT_HELP);
        const FrSize hs = pUiMeasure(help, width);
        FrSetPosition(help, FrPoint{0, 0}, FrSize{width, hs.height});
        top = hs.height + 9;
        const FrameId balance = Child(VN_UIT_BALANCE);
        const FrSize bs = pUiMeasure(balance, width);
        FrSetPosition(balance, FrPoint{width - bs.width, top}, bs);
        top += bs.height + 4;
        float x = 0, row = 0;
        for (uint32_t i = 0; i < VN_UNLOCK_ITEM_CATEGORIES; ++i) {
            const FrameId b = Child(VN_UIT_CATEGORY_FIRST + i);
            const FrSize s = pUiMeasure(b, width);
            FrSetPosition(b, FrPoint{x, top}, s);
            x += s.width + 4;
            // The categories form a single row, and its tallest button decides how far the list
            // starts below it.
            if (s.height > row) row = s.height;
        }
        top += row + 4;
        float right = width, buttons = 0;
        // Placed from the right edge: at width 400, an exit button measuring 80 is widened to 100
        // and put at 300, and an unlock button of 140 then goes at 160.
        for (uint32_t c : {VN_UIT_BTN_EXIT, VN_UIT_BTN_UNLOCK}) {
            FrSize s = pUiMeasure(Child(c), width);
            if (s.width < kUiButtonMin) s.width = kUiButtonMin;
            FrSetPosition(Child(c), FrPoint{right - s.width, bottom - s.height}, s);
            right -= s.width;
            if (s.height > buttons) buttons = s.height;
        }
        bottom -= buttons;
        const FrameId price = Child(VN_UIT_PRICE);
        // Measured whether or not the price is visible, so its space and the 5 below the list are
        // taken from the bottom either way.
        const FrSize ps = pUiMeasure(price, width);
        FrSetPosition(price, FrPoint{width - ps.width, bottom - ps.height}, ps);
        bottom -= ps.height + 5;
        const FrameId summary = Child(VN_UIT_SUMMARY);
        uint32_t empty = 1;
        FrSendMsg(summary, VN_SUMMARY_IS_EMPTY, 0, reinterpret_cast<FrWord>(&empty));
        // The summary's 2 and the detail's 8 are gaps included in the reserved height. They are
        // taken off again when the frame is placed, which leaves the gap above it.
        const float sh = empty ? 0 : pUiMeasure(summary, width).height + 2;
        const FrameId detail = Child(VN_UIT_DETAIL);
        const float dh = selected ? pUiMeasure(detail, width).height + 8 : 0;
        bool showSummary = !empty, showDetail = selected != 0;
        // The list keeps at least 60, and the summary gives way first. With top 150, sh 52 and dh
        // 108, a bottom of 400 leaves 90 and both show; 350 leaves 40, so the summary goes and the
        // detail stays with 92; 300 leaves 42 even without the summary, so both go.
        if (bottom - sh - dh - top < kUiListMin) showSummary = false;
        if (bottom - dh - top < kUiListMin) showDetail = false;
        // These calls override the visibility set by Select and ClearSelection, so a selected item
        // can have its detail hidden in a small window.
        FrShow(summary, showSummary ? 1 : 0);
        if (showSummary) {
            FrSetPosition(summary, FrPoint{0, bottom - sh + 2}, FrSize{width, sh - 2});
            bottom -= sh;
        }
        FrShow(detail, showDetail ? 1 : 0);
        if (showDetail) {
            FrSetPosition(detail, FrPoint{0, bottom - dh + 8}, FrSize{width, dh - 8});
            bottom -= dh;
        }
        FrSetPosition(Child(VN_UIT_LIST), FrPoint{0, top},
                      FrSize{width, bottom > top ? bottom - top : 0});
    }
};

}  // namespace

// Category of a button by position; a position outside the row gives 46, the same value an unset
// button holds.
uint32_t VnUnlockItemCategory(uint32_t button) {
    return button < VN_UNLOCK_ITEM_CATEGORIES ? kUiCategories[button] : 46;
}

// Maps a category to its image cell, two cells per category. Category 12 sits at position 10 here
// and gives 20, although it is the tenth button. Unknown categories are logged and give 24, just
// past the pairs 0 to 23.
uint32_t VnUnlockItemCategoryCell(uint32_t category) {
    static const uint32_t kOrder[12] = {0, 27, 2, 15, 5, 26, 32, 35, 36, 40, 12, 22};
    for (uint32_t i = 0; i < 12; ++i)
        if (kOrder[i] == category) return 2 * i;
    LogPrintfA(kLogError, "VnUnlockItem: category %u has no image", category);
    return 24;
}

uint32_t VnUnlockItemRewardKind(uint32_t itemType) {
    if (itemType == 0) return 0;
    // Wider than the button categories: 24, 37, 38, 39 and 41 have no button of their own but
    // still have a reward kind.
    static const uint32_t kWeapons[] = {2,  5,  12, 15, 22, 24, 26, 27,
                                        32, 35, 36, 37, 38, 39, 40, 41};
    for (uint32_t t : kWeapons)
        if (t == itemType) return 1;
    LogPrintfA(kLogError, "VnUnlockItem: item type %u has no reward kind", itemType);
    return VN_REWARD_NONE;
}

// Any nonzero type goes to the weapons group whatever its profession. Type 0 is split by
// profession: 3 gives key 3, and ITEM_PROFESSION_NONE or above gives 0.
uint32_t VnUnlockItemGroupKey(uint32_t itemType, uint32_t profession) {
    if (itemType) return VN_UNLOCK_ITEM_WEAPONS;
    return profession >= ITEM_PROFESSION_NONE ? 0 : profession;
}

// Extends the standard button by one small state block, kept in the frame's instance slot. b is
// null before creation and after destruction, so the cases that use it check it first.
uint32_t VnUnlockItemCategoryButton(FrameMsg* msg, FrWord w, FrWord l) {
    auto* b = msg->instance ? reinterpret_cast<UiCategoryButton*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            return CtlBtnInherit(msg, w, l);
        case FR_MSG_CLASS_START:
            pUiArt().Take({{0, 7, 18, {32, 32}, {256, 128}, 152635, 24},
                           {17, 7, 18, {32, 32}, {32, 32}, 152641, 1},
                           {21, 14, 0x100000, {32, 32}, {32, 32}, 152636, 1}},
                          "VnUnlockItem: art loaded twice");
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_STOP:
            pUiArt().Release();
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE:
            ASSERTMSG(msg->instance && !*msg->instance, "VnUnlockItem: instance present");
            *msg->instance = reinterpret_cast<uintptr_t>(
                new (MemAlloc(sizeof(UiCategoryButton), 0, __FILE__, __LINE__)) UiCategoryButton{});
            FrSetTipPlacement(msg->frameId, 8, 1, FrPoint{0, 0});
            return FrDefProc(msg, w, l);
        case FR_MSG_DESTROY:
            if (b) {
                // Freed without running a destructor, which is enough while the struct holds plain
                // data. A member that owns something would need explicit destruction here.
                MemFree(b);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        case FR_MSG_GET_MARGINS:
            return 0;
        case FR_MSG_MEASURE:
            return CtlMeasure32(msg, w, l);
        case FR_MSG_PAINT:
            // The icon is painted before the default handling runs.
            if (b && w) pUiPaint(msg->frameId, b, reinterpret_cast<const FramePaintInfo*>(w));
            return FrDefProc(msg, w, l);
        case VN_UIT_CATEGORY_GET:
            ASSERTMSG(b, "VnUnlockItem: a category button without state");
            // Answers both through the optional pointer and as the return value; the pane uses the
            // return value and passes no pointer.
            if (l && b) *reinterpret_cast<uint32_t*>(l) = b->category;
            return b ? b->category : 46;
        case VN_UIT_CATEGORY_SET:
            // Accepts 0 to 45. A rejected value leaves the earlier category in place.
            if (static_cast<uint32_t>(w) >= 46) {
                LogPrintfA(kLogError, "VnUnlockItem: category %u out of range", uint32_t(w));
                return 0;
            }
            if (b) b->category = static_cast<uint32_t>(w);
            FrInvalidate(msg->frameId);
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t VnUnlockItemEntry(FrameMsg* msg, FrWord w, FrWord l) {
    return VnItemProc<CVnUnlockItemEntry>(msg, w, l);
}

uint32_t VnUnlockItemGroup(FrameMsg* msg, FrWord w, FrWord l) {
    // The group's own messages are handled only while an instance exists; creation, destruction
    // and the rest go to the shared instance procedure below.
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnUnlockItemGroup>(msg);
        switch (msg->msgId) {
            case kUiGroupClear:
                CtlSend80(self->Items());
                return 0;
            case kUiGroupAdd:
                if (w) self->Add(*reinterpret_cast<const uint32_t*>(w));
                return 0;
            case kUiGroupSelected: {
                const uint32_t id = self->Selected();
                if (l) *reinterpret_cast<uint32_t*>(l) = id;
                return id ? 1 : 0;
            }
            case CH_EVENT_VENDOR_CHANGED: {
                // The event's words are the interaction kind, the old item and the new item. The
                // kind is checked because the other vendor panes' replacements are not meant for
                // this list.
                const auto* r = reinterpret_cast<const uintptr_t*>(w);
                if (r && r[0] == VN_KIND_UNLOCK_ITEM)
                    self->Replaced(static_cast<uint32_t>(r[1]), static_cast<uint32_t>(r[2]));
                return 0;
            }
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnUnlockItemGroup>(msg, w, l);
}

uint32_t VnUnlockItem(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnUnlockItem>(msg);
        // Only the vendor events carry a record in w. For CHAR_EVENT_POINTS the same word is a
        // counter number, so r may be dereferenced only in the cases that expect a record.
        const auto* r = reinterpret_cast<const uintptr_t*>(w);
        switch (msg->msgId) {
            case VN_UIT_IS_BUSY:
                return self->busy ? 1 : 0;
            case ACCT_EVENT_CHANGED:
                // An account change can alter what the summary shows, and with it the room left
                // for the list.
                FrInvalidateLayout(msg->frameId);
                return 0;
            case CHAR_EVENT_POINTS:
                // A changed balance can make the selected item affordable or not, so the button is
                // judged again.
                if (w == VN_REWARD_POINTS) self->Update();
                return 0;
            case CH_EVENT_VENDOR_ITEMS:
                if (r && r[0] == VN_KIND_UNLOCK_ITEM)
                    self->Items(static_cast<uint32_t>(r[1]),
                                reinterpret_cast<const uint32_t*>(r[2]));
                return 0;
            case CH_EVENT_VENDOR_DONE:
            case CH_EVENT_VENDOR_FAILED:
                // Only a failure has a result code in its second word; success passes 0, which
                // Answer does not read.
                if (r && r[0] == VN_KIND_UNLOCK_ITEM)
                    self->Answer(msg->msgId == CH_EVENT_VENDOR_DONE,
                                 msg->msgId == CH_EVENT_VENDOR_FAILED ? uint32_t(r[1]) : 0u);
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnUnlockItem>(msg, w, l);
}
