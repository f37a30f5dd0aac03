// The game view's item moves: a move asked with a split opens the item split
// dialog, whose confirmed count is moved to the remembered bag and slot.
#include "Base/rtl/Log.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Gm/GmSplitDlg.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kChildItemSplit = 106;
constexpr uint32_t kTextSplitOk = 32942, kTextSplitPrompt = 32945;
constexpr uint32_t kSplitDialogFlags = 0;
constexpr uint32_t kAnySlot = 255;

bool pStorageBag(uint32_t bag) { return bag == 5 || (bag >= 7 && bag <= 15); }

}  // namespace

void GmViewItemMove(FrameId view, const uint32_t* record) {
    const uint32_t item = record[0], bag = record[1], slot = record[2], split = record[3];
    if (!ItCliItemExists(item) || bag >= 16 || (slot != kAnySlot && slot >= 256)) {
        LogPrintfA(kLogError, "GmView: move of item %u to bag %u slot %u refused", item, bag, slot);
        return;
    }
    const bool customised = ItCliItemGetWord17(item) != 0;
    if (customised && (pStorageBag(bag) || split)) {
        // Customised items ask first; that confirmation belongs to the inventory windows.
        LogPrintfA(kLogDebug, "GmView: move of customised item %u waits for a confirmation", item);
        return;
    }
    if (!split || ItCliItemGetQuantity(item) < 2) {
        GmItemMove(item, ItCliItemGetQuantity(item), bag, slot);
        return;
    }
    if (const FrameId old = FrGetChild(view, kChildItemSplit)) FrDestroy(old);
    const GmItemSplitParam p{item, TextEncodeId(kTextSplitOk), TextEncodeId(kTextSplitPrompt)};
    const FrameId d = FrCreate(view, 32, kChildItemSplit, GmItemSplitDlg,
                               reinterpret_cast<FrWord>(&p), u"GmItemSplit");
    FrPushHandler(d, UiCtlDlg, kSplitDialogFlags);
    FrSendMsg(d, GM_ITEM_SPLIT_MSG_SET_TARGET, bag, slot);
}

bool GmViewSplitNotify(FrameId view, const FrameNotify* n) {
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
