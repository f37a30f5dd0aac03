// The game view's item moves: a move asked with a split opens the item split
// dialog, whose confirmed count is moved to the remembered bag and slot; a
// move that would put an item needing care into the storage (or split it)
// asks first.
#include "Base/rtl/Array.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmItemConfirm.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Gm/GmSplitDlg.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kChildItemSplit = 106;
constexpr uint32_t kChildConfirmMove = 81, kChildConfirmSplit = 82;
constexpr uint32_t kChildConfirmEquip = 80;
constexpr uint32_t kTextSplitOk = 32942, kTextSplitPrompt = 32945;
constexpr uint32_t kSplitDialogFlags = 0;
constexpr uint32_t kAnySlot = 255;

bool pStorageBag(uint32_t bag) { return bag == 5 || (bag >= 7 && bag <= 15); }

// The item in a slot of one of the player's bags, 0 for none.
uint32_t pItemAt(uint32_t bag, uint32_t slot) {
    if (slot == kAnySlot) return 0;
    Array<uint32_t> items;
    ItCliBagGetItems(bag, &items);
    const uint32_t item = slot < items.Count() ? items[slot] : 0;
    items.Free();
    return item;
}

void pOpenSplit(FrameId view, uint32_t item, uint32_t bag, uint32_t slot) {
    if (const FrameId old = FrGetChild(view, kChildItemSplit)) FrDestroy(old);
    const GmItemSplitParam p{item, TextEncodeId(kTextSplitOk), TextEncodeId(kTextSplitPrompt)};
    const FrameId d = FrCreate(view, FRAME_STYLE_TOPLEVEL, kChildItemSplit, GmItemSplitDlg,
                               reinterpret_cast<FrWord>(&p), u"GmItemSplit");
    FrPushHandler(d, UiCtlDlg, kSplitDialogFlags);
    FrSendMsg(d, GM_ITEM_SPLIT_MSG_SET_TARGET, bag, slot);
}

void pMoveOrSplit(FrameId view, uint32_t item, uint32_t bag, uint32_t slot, uint32_t split) {
    if (!split || ItCliItemGetQuantity(item) < 2)
        GmItemMove(item, ItCliItemGetQuantity(item), bag, slot);
    else
        pOpenSplit(view, item, bag, slot);
}

}  // namespace

bool GmViewItemMoveIsDirect(uint32_t item, uint32_t bag, uint32_t slot, uint32_t split) {
    const bool careful = ItCliItemGetWord17(item) != 0;
    if (careful && (pStorageBag(bag) || split)) return false;
    // An exchange would send a careful item at the destination into the storage.
    const uint32_t there = pItemAt(bag, slot);
    const bool fromStorage = pStorageBag(ItCliItemGetBagIndex(item));
    return !(there && there != item && ItCliItemExists(there) && ItCliItemGetWord17(there) != 0 &&
             fromStorage);
}

void GmViewItemMove(FrameId view, const uint32_t* record) {
    const uint32_t item = record[0], bag = record[1], slot = record[2], split = record[3];
    if (!ItCliItemExists(item) || bag >= 16 || (slot != kAnySlot && slot >= 256)) {
        LogPrintfA(kLogError, "GmView: move of item %u to bag %u slot %u refused", item, bag, slot);
        return;
    }
    if (GmViewItemMoveIsDirect(item, bag, slot, split)) {
        pMoveOrSplit(view, item, bag, slot, split);
        return;
    }
    // Any other move asks first.
    const uint32_t child = split ? kChildConfirmSplit : kChildConfirmMove;
    if (const FrameId old = FrGetChild(view, child)) FrDestroy(old);
    const uint32_t create[2] = {item, split ? GM_ITEM_CONFIRM_SPLIT : GM_ITEM_CONFIRM_STORAGE};
    const FrameId d = FrCreate(view, 0, child, MarpConfirmRemoval, reinterpret_cast<FrWord>(create),
                               u"DlgConfirmItem");
    const uint32_t target[2] = {bag, slot};
    FrSendMsg(d, GM_ITEM_CONFIRM_SET_PAIR, reinterpret_cast<FrWord>(target), 0);
}

void GmViewItemEquipRequest(FrameId view, const uint32_t* record) {
    const uint32_t item = record[0], agent = record[1];
    const bool ours =
        agent && (agent == CharCliGetControlledAgentId() || CharCliHeroFindByAgent(agent));
    if (!item || !ours || !ItCliItemExists(item)) {
        LogPrintfA(kLogError, "GmView: equip of item %u on agent %u refused", item, agent);
        return;
    }
    if (!ItCliItemGetWord17(item)) {
        GmItemEquip(item, agent);
        return;
    }
    // An item that needs care asks first; the agent waits in the dialog.
    if (const FrameId old = FrGetChild(view, kChildConfirmEquip)) FrDestroy(old);
    const uint32_t create[2] = {item, GM_ITEM_CONFIRM_EQUIP};
    const FrameId d = FrCreate(view, 0, kChildConfirmEquip, MarpConfirmRemoval,
                               reinterpret_cast<FrWord>(create), u"DlgConfirmItem");
    FrSendMsg(d, GM_ITEM_CONFIRM_SET_WORD, agent, 0);
}

bool GmViewSplitNotify(FrameId view, const FrameNotify* n) {
    if (n->childId == kChildConfirmEquip) {
        if (n->code != 6) return true;
        const uint32_t item = uint32_t(n->word1);
        uint32_t agent = 0;
        FrSendMsg(n->frame, GM_ITEM_CONFIRM_GET_WORD, reinterpret_cast<FrWord>(&agent), 0);
        // The item may have gone while the dialog was open.
        if (item && agent && ItCliItemExists(item) &&
            (agent == CharCliGetControlledAgentId() || CharCliHeroFindByAgent(agent)))
            GmItemEquip(item, agent);
        return true;
    }
    if (n->childId == kChildConfirmMove || n->childId == kChildConfirmSplit) {
        // Confirmed: the item, if it is still there, moves or is split as asked.
        if (n->code != 6) return true;
        const uint32_t item = uint32_t(n->word1);
        uint32_t target[2] = {};
        FrSendMsg(n->frame, GM_ITEM_CONFIRM_GET_PAIR, reinterpret_cast<FrWord>(target), 0);
        if (!item || !ItCliItemExists(item)) return true;
        pMoveOrSplit(view, item, target[0], target[1], n->childId == kChildConfirmSplit);
        return true;
    }
    if (n->childId != kChildItemSplit) return false;
    if (n->code != 6 || !n->word1) return true;
    const auto* chosen = reinterpret_cast<const uint32_t*>(n->word1);
    uint32_t target[2] = {};
    FrSendMsg(n->frame, GM_ITEM_SPLIT_MSG_GET_TARGET, reinterpret_cast<FrWord>(target), 0);
    // The stack may have gone or shrunk while the dialog was open.
    if (!ItCliItemExists(chosen[0]) || !chosen[1]) return true;
    const uint32_t quantity = ItCliItemGetQuantity(chosen[0]);
    GmItemMove(chosen[0], chosen[1] < quantity ? chosen[1] : quantity, target[0], target[1]);
    (void)view;
    return true;
}
