// Feeds the price and hero lists as the trader and hero panes read them:
// trader offers with any category and trade unit, price lists with unknown
// and repeated ids and any prices, quotes for any item, and hero records
// with any words (ids past the hero table, repeated heroes, any flags).
// The collector, crafter and unlock-item panes get the same items as their
// goods and have their buttons pressed in any order.
// Then selects, asks, buys, sells and unlocks. Nothing may crash, a trader
// purchase never gives more gold than carried, and no hero past the table
// is ever unlocked.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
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
#include "Products/Zv/Vn/VnCollect.h"
#include "Products/Zv/Vn/VnCraft.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnTrade.h"
#include "Products/Zv/Vn/VnUnlockHero.h"
#include "Products/Zv/Vn/VnUnlockItem.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/core/PrApi.h"
#include "client/game/ConstChar.h"
#include "client/game/ItCli.h"
#include "FuzzFrames.h"

namespace {

uint32_t g_tlGold = 0;

void pTlCheck(bool ok) {
    if (!ok) __builtin_trap();
}

uint32_t pTlTransact(uint32_t type, uint32_t goldGiven, uint32_t, const uint32_t*, const uint32_t*,
                     uint32_t, uint32_t, const uint32_t*, const uint32_t*) {
    if (type == VN_KIND_TRADE_BUY) pTlCheck(goldGiven <= g_tlGold);
    return 1;
}

uint32_t pTlWord(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // {pane (12, 13 or 14 by byte 0 mod 3), category, unit, gold (4 bytes),
    //  count word (4 bytes), then 8-byte pairs {id, price} or raw hero words}.
    if (size < 11 || size > 8 * 600) return 0;
    const FuzzFrames frames = FuzzFramesStart();
    PrHooks ph{};
    ph.timerSet = [](uint32_t, float) {};
    ph.timerKill = [](uint32_t) {};
    PrSetHooks(&ph);
    TimeSetContextTime(1000, 1);
    PrLoad();
    PrSetFlag(61, 1);
    CharCliInit();
    GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
    VnFrameSetPane(VN_KIND_TRADE_BUY, VnTradeBuy);
    VnFrameSetPane(VN_KIND_TRADE_SELL, VnTradeSell);
    VnFrameSetPane(VN_KIND_UNLOCK_HERO, VnUnlockHero);
    VnFrameSetPane(VN_KIND_COLLECT, VnCollect);
    VnFrameSetPane(VN_KIND_CRAFT, VnCraft);
    VnFrameSetPane(VN_KIND_UNLOCK_ITEM, VnUnlockItem);
    VnSetTransactProc(pTlTransact);
    constexpr uint32_t kKinds[] = {VN_KIND_TRADE_BUY, VN_KIND_TRADE_SELL, VN_KIND_UNLOCK_HERO,
                                   VN_KIND_COLLECT,   VN_KIND_CRAFT,      VN_KIND_UNLOCK_ITEM};
    const uint32_t kind = kKinds[data[0] % 6];
    g_tlGold = pTlWord(data + 3);
    const uint32_t count = pTlWord(data + 7);
    ItCliInventorySet(3, 1);
    ItCliGoldSet(3, g_tlGold, 0);
    ItCliBagSet(3, 0, 0x500, 0x7FF, 40);
    CharCliPointsSet(VN_HERO_POINTS, g_tlGold);
    std::vector<uint32_t> ids, prices, words;
    for (size_t at = 11; at + 8 <= size; at += 8) {
        const uint32_t w = pTlWord(data + at), price = pTlWord(data + at + 4);
        words.push_back(w);
        words.push_back(price);
        ItCliItemInfo i{};
        i.id = w & 0x3FF;  // small ids repeat
        i.data.type = static_cast<uint8_t>(w >> 10);
        i.data.flags = (w >> 16) & 0xFFF;
        i.quantity = ((w >> 28) ? (w >> 28) : 1) * 3;
        i.complete = 1;
        i.constIndex = ITEM_CONST_NONE;
        i.profession = (w >> 12) % 12;
        i.material = ITEM_MATERIAL_NONE;
        if (i.id && !(w & 0x80000000u)) {  // some ids stay unknown
            ItCliItemSet(&i);
            if (ids.size() < 40) ItCliItemPlace(3, i.id, 0, static_cast<uint32_t>(ids.size()));
        }
        ids.push_back(i.id);
        prices.push_back(price);
    }
    VnOpenRecord offer{kind, 9, 0, 1};
    offer.words[0] = data[1] == 0xFF ? 257 : data[1];
    offer.words[1] = data[2];
    if (kind == VN_KIND_COLLECT || kind == VN_KIND_CRAFT) {
        // The receive side's record: the goods (or rewards) as a count and the
        // address of their ids, and the item the collector wants.
        const uint32_t n = count % 300;
        offer.words[0] = n < ids.size() ? n : ids.size();
        offer.words[1] = reinterpret_cast<uintptr_t>(ids.data());
        offer.words[2] = 0;
        offer.words[3] = ids.empty() ? 0 : ids[data[2] % ids.size()];
    }
    const FrameId window = FrCreate(0, 0, 1, VnFrame, 0, nullptr);
    FrSetPosition(window, FrPoint{0, 0}, FrSize{500, 560});
    FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&offer), 0);
    FrRectUpdateAll();
    const FrameId pages = FrGetChild(window, VN_FRAME_CHILD_PAGES);
    const FrameId pane = pages ? CtlQuery68W(pages, 0) : 0;
    const uint32_t listed = count % 300;  // counts past the lists' bound too
    if (pane && kind == VN_KIND_UNLOCK_HERO) {
        // The words as 30-word records; the count may claim more than there are.
        const uint32_t records = static_cast<uint32_t>(words.size() / CH_VENDOR_HERO_WORDS);
        const uint32_t n = listed < records ? listed : records;
        ChCliVendorHeroes(kind, n, words.data());
        for (uint32_t k = 0; k < n && k < 8; ++k) {
            const uint32_t hero = words[k * CH_VENDOR_HERO_WORDS];
            FrSendMsg(pane, VN_HERO_SELECT, hero, 0);
            if (FrIsEnabled(FrGetChild(pane, VN_HERO_BTN_UNLOCK)))
                FrNotifyParent(FrGetChild(pane, VN_HERO_BTN_UNLOCK), 6, 0, 0);
            if (data[k % size] & 1)
                ChCliVendorDone(kind);
            else
                ChCliVendorFailed(kind, data[k % size]);
            FrRectUpdateAll();
        }
        for (uint32_t hero = CONST_HEROES; hero < CONST_HEROES + 64; ++hero)
            pTlCheck(FrSendMsg(pane, VN_HERO_IS_UNLOCKED, hero, 0) == 0);
    } else if (pane && kind != VN_KIND_TRADE_BUY && kind != VN_KIND_TRADE_SELL) {
        // The goods as an item list; any child the input names is pressed.
        const uint32_t n = listed < ids.size() ? listed : static_cast<uint32_t>(ids.size());
        ChCliVendorItems(kind, n, ids.data());
        FrRectUpdateAll();
        for (size_t k = 0; k < 8 && FrIsValid(pane); ++k) {
            const uint32_t b = data[(k + 3) % size];
            const FrameId child = FrGetChild(pane, b % 24);
            if (child && FrIsEnabled(child)) FrNotifyParent(child, 6, 0, 0);
            if (b & 0x40)
                ChCliVendorFailed(kind, b >> 2);
            else
                ChCliVendorDone(kind);
            FrRectUpdateAll();
        }
    } else if (pane) {
        const uint32_t n = listed < ids.size() ? listed : static_cast<uint32_t>(ids.size());
        ChCliVendorPrices(kind, n, ids.data(), prices.data());
        for (size_t k = 0; k < ids.size() && k < 8; ++k) {
            const uint32_t id = ids[k], b = data[k % size];
            if (kind == VN_KIND_TRADE_BUY) {
                FrSendMsg(pane, VN_TRADE_SELECT, id, 0);
                if (FrIsEnabled(FrGetChild(pane, VN_TRADE_BUY_BTN_QUOTE)))
                    FrNotifyParent(FrGetChild(pane, VN_TRADE_BUY_BTN_QUOTE), 6, 0, 0);
                ChCliVendorQuote(b & 1 ? id : ids[(k + 1) % ids.size()], prices[k]);
                if (FrIsEnabled(FrGetChild(pane, VN_TRADE_BUY_BTN_BUY)))
                    FrNotifyParent(FrGetChild(pane, VN_TRADE_BUY_BTN_BUY), 6, 0, 0);
            } else {
                if (FrIsEnabled(FrGetChild(pane, VN_TRADE_SELL_BTN_QUOTE)))
                    FrNotifyParent(FrGetChild(pane, VN_TRADE_SELL_BTN_QUOTE), 6, 0, 0);
                ChCliVendorQuote(FrSendMsg(pane, VN_TRADE_GET_QUOTED_ITEM, 0, 0), prices[k]);
                if (FrIsEnabled(FrGetChild(pane, VN_TRADE_SELL_BTN_SELL)))
                    FrNotifyParent(FrGetChild(pane, VN_TRADE_SELL_BTN_SELL), 6, 0, 0);
            }
            if (b & 2)
                ChCliVendorFailed(kind, b >> 2);
            else
                ChCliVendorDone(kind);
            if (b & 4) FrSendMsg(window, VN_FRAME_ADD_PAGE, 0, 0);
            FrRectUpdateAll();
        }
    }
    if (FrIsValid(window)) FrDestroy(window);
    VnSetTransactProc(nullptr);
    for (uint32_t k : kKinds) VnFrameSetPane(k, nullptr);
    ItCliShutdown();
    GameSetBroadcast(nullptr);
    CharCliShutdown();
    PrUnload();
    FuzzFramesStop(frames);
    return 0;
}
