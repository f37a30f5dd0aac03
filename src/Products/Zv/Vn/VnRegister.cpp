/*
 * Connects the vendor interaction kinds to the window procedures that show them: both vendor rows
 * of the game view open the same frame, and that frame looks up its pane by interaction kind. It
 * only fills in these tables and creates no window itself.
 */
#include "Products/Zv/Vn/VnRegister.h"

#include <cstdint>

#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnCollect.h"
#include "Products/Zv/Vn/VnCraft.h"
#include "Products/Zv/Vn/VnCustomize.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnGuild.h"
#include "Products/Zv/Vn/VnGuildPane.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Vn/VnLearnSkill.h"
#include "Products/Zv/Vn/VnSell.h"
#include "Products/Zv/Vn/VnTrade.h"
#include "Products/Zv/Vn/VnUnlockHero.h"
#include "Products/Zv/Vn/VnUnlockItem.h"
#include "Products/Zv/Vn/VnUnlockSkill.h"

void VnRegisterRows() {
    GmWindowSetProc(GM_ROW_VENDOR, VnFrame);
    GmWindowSetProc(GM_ROW_VENDOR_NPC, VnFrame);
    // Sixteen kinds get a pane, which is VN_KIND_COUNT less the paneless VN_KIND_NONE. A new kind
    // needs an entry here as well as a tab text in VnRules.cpp.
    VnFrameSetPane(VN_KIND_BUY, VnBuy);
    VnFrameSetPane(VN_KIND_SELL, VnSell);
    VnFrameSetPane(VN_KIND_TRADE_BUY, VnTradeBuy);
    VnFrameSetPane(VN_KIND_TRADE_SELL, VnTradeSell);
    VnFrameSetPane(VN_KIND_UNLOCK_HERO, VnUnlockHero);
    VnFrameSetPane(VN_KIND_LEARN_SKILL, VnLearnSkill);
    VnFrameSetPane(VN_KIND_UNLOCK_SKILL, VnUnlockSkill);
    VnFrameSetPane(VN_KIND_CUSTOMIZE, VnCustomize);
    // The guild panes: registrar, services and faction donation.
    VnFrameSetPane(VN_KIND_GUILD_REGISTER, VnGuildRegister);
    VnFrameSetPane(VN_KIND_GUILD_SERVICE, VnGuildAddService);
    VnFrameSetPane(VN_KIND_GUILD_FACTION, VnGuildAdjustFaction);
    VnFrameSetPane(VN_KIND_GUILD_TABARD, VnGuildTabard);
    VnFrameSetPane(VN_KIND_ACCOUNT_NAME, VnAcctNameSet);
    VnFrameSetPane(VN_KIND_COLLECT, VnCollect);
    VnFrameSetPane(VN_KIND_CRAFT, VnCraft);
    VnFrameSetPane(VN_KIND_UNLOCK_ITEM, VnUnlockItem);
}
