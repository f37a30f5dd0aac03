// Feeds a vendor offer and its goods, as the character client's receive side
// hands them to the vendor window, with items whose values, flags and
// quantities come from the input: any kind, counts past the list's bound,
// unknown and repeated ids, prices past what the rounding takes. Then picks
// goods, sets quantities and presses the panes' buttons. Nothing may crash,
// and a price sent never exceeds the gold carried.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnSell.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"
#include "FuzzFrames.h"

namespace {

uint32_t g_offerGold = 0;

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

uint32_t pOfferTransact(uint32_t type, uint32_t goldGiven, uint32_t, const uint32_t*,
                        const uint32_t*, uint32_t, uint32_t, const uint32_t*, const uint32_t*) {
    if (type == 1) pCheck(goldGiven <= g_offerGold);
    return 1;
}

uint32_t pWord(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // {kind, goods kind, gold (4 bytes), then 12-byte items {id, value, flags and quantity}}.
    if (size < 6 || size > 12 * 400) return 0;
    const FuzzFrames frames = FuzzFramesStart();
    GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
    VnFrameSetPane(VN_KIND_BUY, VnBuy);
    VnFrameSetPane(VN_KIND_SELL, VnSell);
    VnSetTransactProc(pOfferTransact);
    g_offerGold = pWord(data + 2);
    ItCliInventorySet(3, 1);
    ItCliGoldSet(3, g_offerGold, 0);
    std::vector<uint32_t> ids;
    for (size_t at = 6; at + 12 <= size; at += 12) {
        ItCliItemInfo i{};
        i.id = pWord(data + at) & 0x3FF;  // small ids repeat
        i.data.value = pWord(data + at + 4);
        const uint32_t w = pWord(data + at + 8);
        i.data.flags = w & 0xFFFFF;
        i.data.type = static_cast<uint8_t>(w >> 20);
        i.quantity = (w >> 24) ? (w >> 24) : 1;
        i.complete = 1;
        i.constIndex = ITEM_CONST_NONE;
        i.profession = ITEM_PROFESSION_NONE;
        i.material = ITEM_MATERIAL_NONE;
        if (!(w & 0x80000000u)) ItCliItemSet(&i);  // some ids stay unknown
        ids.push_back(i.id);
    }
    const VnOpenRecord offer{data[0], 9, 0, 1};
    const FrameId window = FrCreate(0, 0, 1, VnFrame, 0, nullptr);
    FrSetPosition(window, FrPoint{0, 0}, FrSize{500, 560});
    FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&offer), 0);
    ChCliVendorItems(data[1], static_cast<uint32_t>(ids.size()), ids.data());
    FrRectUpdateAll();
    const FrameId pages = FrGetChild(window, VN_FRAME_CHILD_PAGES);
    const FrameId pane = pages ? CtlQuery68W(pages, 0) : 0;
    for (size_t k = 0; pane && k < ids.size() && k < 8; ++k) {
        const uint32_t id = ids[k];
        if (offer.kind == VN_KIND_BUY) {
            FrSendMsg(pane, VN_BUY_SELECT, id, 0);
            FrSendMsg(pane, VN_BUY_SET_QUANTITY, data[k % size], 0);
            FrNotifyParent(FrGetChild(pane, VN_BUY_BTN_BUY), 6, 0, 0);
            ChCliVendorFailed(1, data[(k + 1) % size]);
        } else if (offer.kind == VN_KIND_SELL) {
            FrSendMsg(pane, VN_SELL_SELECT, id, 0);
            FrSendMsg(pane, VN_SELL_SET_QUANTITY, data[k % size], 0);
            FrNotifyParent(FrGetChild(pane, VN_SELL_BTN_SELL), 6, 0, 0);
            if (const FrameId confirm = FrGetChild(pane, VN_SELL_CONFIRM))
                FrNotifyParent(confirm, 11, 0, 0);
            ChCliVendorDone(11);
        }
        FrRectUpdateAll();
    }
    if (FrIsValid(window)) FrDestroy(window);
    VnSetTransactProc(nullptr);
    VnFrameSetPane(VN_KIND_BUY, nullptr);
    VnFrameSetPane(VN_KIND_SELL, nullptr);
    ItCliShutdown();
    GameSetBroadcast(nullptr);
    FuzzFramesStop(frames);
    return 0;
}
