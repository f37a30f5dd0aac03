// The game view's drops on the world: gold and items dragged out of the
// inventory. A single item is dropped at once unless it is offered in an open
// trade or a trade was active in the last minute, when a question asks first;
// a stack asks how many; gold asks how much unless only one piece is carried.
#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmItemConfirm.h"
#include "Products/Zv/Gm/GmSplitDlg.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Gm/GmViewInt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kChildTradeWindow = 70;  // window table row 53
constexpr uint32_t kTradeIsTrading = 65;    // the trade window answers 1 past its prompt
constexpr uint32_t kChildConfirmDrop = 79, kChildQuestion = 90;
constexpr uint32_t kChildGoldSplit = 104, kChildItemSplit = 105;
constexpr uint32_t kQuestionStyle = 0x25000;
constexpr uint32_t kTextOffered = 1111, kTextRecentTrade = 1112;
constexpr uint32_t kTextItemSplitOk = 806, kTextItemSplitPrompt = 807;
constexpr uint32_t kTextGoldSplitOk = 809, kTextGoldSplitPrompt = 808;
constexpr uint32_t kTradeQuietMs = 60000;
constexpr uint32_t kDataNoDrop = 0x100;

bool pDropsHere() {
    const GmViewState& s = GmViewGetState();
    return s.instanceType == 1 && !s.cinematic;
}

// Game message 51: items go to the ground only in explorable areas.
void pSendItemDrop(uint32_t item, uint32_t count) {
    if (GmViewGetState().instanceType != 1) {
        LogPrintfA(kLogError, "GmView: drop of item %u outside an explorable area refused", item);
        return;
    }
    CharMsgSendDropItem(item, count);
}

// An equipped bag that holds slots is not dropped from the world side.
bool pIsBagWithSlots(uint32_t item) {
    for (uint32_t bag = 0; bag < 16; ++bag)
        if (ItCliBagExists(bag) && ItCliBagGetItemId(bag) == item && ItCliBagGetSlotCount(bag))
            return true;
    return false;
}

void pAsk(FrameId view, uint32_t item, uint32_t textId) {
    const FrameId box = GmViewAskAboutItem(view, kChildQuestion, kQuestionStyle, textId, item);
    FrSetUserData(box, item);
}

void pDropGold(FrameId view) {
    if (ItCliGetGoldCharacter() < 2) {
        CharMsgSendDropGold(1);
        return;
    }
    if (const FrameId old = FrGetChild(view, kChildGoldSplit)) FrDestroy(old);
    const GmGoldSplitParam p{TextEncodeId(kTextGoldSplitPrompt), TextEncodeId(kTextGoldSplitOk)};
    const FrameId d =
        FrCreate(view, 0, kChildGoldSplit, GmGoldSplit, reinterpret_cast<FrWord>(&p), nullptr);
    FrPushHandler(d, UiCtlDlg, 0);
}

}  // namespace

FrameId GmViewAskAboutItem(FrameId view, uint32_t child, uint32_t style, uint32_t textId,
                           uint32_t item) {
    if (const FrameId old = FrGetChild(view, child)) FrDestroy(old);
    // An item whose name has not arrived yet is asked about without it.
    const ConstEncodedText name = ItCliItemGetName(item, 2, 0);
    const EncodedText text =
        name ? TextEncodeFmt(textId, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END) : TextEncodeId(textId);
    const FrameId box = FrCreate(view, style, child, DlgMsgProc, 0, nullptr);
    FrPushHandler(box, UiCtlDlg, 0);
    FrSendMsg(box, DLGMSG_SETTEXT, reinterpret_cast<FrWord>(text), 0);
    FrSendMsg(box, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(TextEncodeId(TEXT_YES)), 0);
    FrSendMsg(box, DLGMSG_SETBUTTON4, reinterpret_cast<FrWord>(TextEncodeId(TEXT_NO)), 0);
    return box;
}

uint32_t GmViewDropItemResult(uint32_t kind, uint32_t item) {
    if (!pDropsHere() || !ItCliItemExists(item)) return 0;
    if (kind == 5) return (ItCliItemGetData(item)->flags & kDataNoDrop) ? 0 : 5;
    if (kind == 6) return pIsBagWithSlots(item) ? 0 : 5;
    return 0;
}

void GmViewDropItem(FrameId view, uint32_t item) {
    if (!ItCliItemExists(item)) return;
    if (ItCliItemGetQuantity(item) >= 2) {
        if (const FrameId old = FrGetChild(view, kChildItemSplit)) FrDestroy(old);
        const GmItemSplitParam p{item, TextEncodeId(kTextItemSplitOk),
                                 TextEncodeId(kTextItemSplitPrompt)};
        const FrameId d = FrCreate(view, FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL, kChildItemSplit,
                                   GmItemSplitDlg, reinterpret_cast<FrWord>(&p), u"GmItemSplit");
        FrPushHandler(d, UiCtlDlg, 0);
        return;
    }
    const FrameId trade = FrGetChild(view, kChildTradeWindow);
    if (trade && FrSendMsg(trade, kTradeIsTrading, 0, 0)) {
        pAsk(view, item, kTextOffered);
        return;
    }
    if (TimeGetMs() - GmViewGetState().lastTradeActivity >= kTradeQuietMs) {
        pSendItemDrop(item, 1);
        return;
    }
    pAsk(view, item, kTextRecentTrade);
}

void GmViewDropOnWorld(FrameId view, const FrameDragMsg* d) {
    const uint32_t result = d->result ? *reinterpret_cast<const uint32_t*>(d->result) : 0;
    if (result != 5) return;
    if (d->kind == 3) {
        pDropGold(view);
        return;
    }
    if ((d->kind != 5 && d->kind != 6) || !d->data) return;
    const uint32_t item = *static_cast<const uint32_t*>(d->data);
    if (!ItCliItemExists(item)) return;
    if (!ItCliItemGetWord17(item)) {
        GmViewDropItem(view, item);
        return;
    }
    // An item that needs care asks through the item action dialog first.
    if (const FrameId old = FrGetChild(view, kChildConfirmDrop)) FrDestroy(old);
    const uint32_t create[2] = {item, GM_ITEM_CONFIRM_DROP};
    FrCreate(view, 0, kChildConfirmDrop, MarpConfirmRemoval, reinterpret_cast<FrWord>(create),
             u"DlgConfirmItem");
}

bool GmViewDropNotify(FrameId view, const FrameNotify* n) {
    switch (n->childId) {
        case kChildConfirmDrop:
            if (n->code == 6 && ItCliItemExists(uint32_t(n->word1)))
                GmViewDropItem(view, uint32_t(n->word1));
            return true;
        case kChildQuestion:
            if (n->code == DLGMSG_NOTIFY_BTN6) {
                const uint32_t item = uint32_t(FrGetUserData(n->frame));
                if (ItCliItemExists(item)) pSendItemDrop(item, 1);
            }
            return true;
        case kChildGoldSplit:
            if (n->code == 6 && n->word1) {
                // The gold carried may have dropped while the dialog was open.
                const uint32_t carried = ItCliGetGoldCharacter();
                const uint32_t amount = uint32_t(n->word1) < carried ? uint32_t(n->word1) : carried;
                if (amount) CharMsgSendDropGold(amount);
            }
            return true;
        case kChildItemSplit:
            if (n->code == 6 && n->word1) {
                const auto* chosen = reinterpret_cast<const uint32_t*>(n->word1);
                if (!ItCliItemExists(chosen[0]) || !chosen[1]) return true;
                const uint32_t quantity = ItCliItemGetQuantity(chosen[0]);
                pSendItemDrop(chosen[0], chosen[1] < quantity ? chosen[1] : quantity);
            }
            return true;
        default:
            return false;
    }
}
