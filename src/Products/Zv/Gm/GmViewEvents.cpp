// The game view's events that open its windows and the item confirmation: a
// server's offer to use an item asks the player first where the item or its
// modifier needs care, and sends the item client's answer (126 no, 127 or 128
// yes).
#include <iterator>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/GmHeroCommander.h"
#include "Products/Zv/Gm/GmHeroNotice.h"
#include "Products/Zv/Gm/GmItemConfirm.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Gm/GmQuestComplete.h"
#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Ui/UiFrameQueue.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliQuest.h"
#include "client/game/CommCli.h"
#include "client/game/ItCli.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliMap.h"

namespace {

constexpr uint32_t kRowDeckBuilder = 10, kRowFeatBoard = 12, kRowStylist = 15, kRowHelpGuide = 16,
                   kRowMercenaries = 24, kRowSalvage = 40, kRowUpgrade = 22, kRowPartySearch = 29;
constexpr uint32_t kChildHint = 94, kChildAskModifier = 97, kChildAskItem = 98;
constexpr uint32_t kAskStyle = 610352;
constexpr uint32_t kTextNotUsable = 2516, kTextAskModifier = 31618, kTextAskItem = 44178;
constexpr uint32_t kNoConst = 1513;
constexpr uint32_t kNotUsableBits = (1u << 8) | (1u << 12);
constexpr uint32_t kCareBits = 0x4110000, kModifierCareBits = 0x420000, kBit23 = 1u << 23;
constexpr uint32_t kChatChannelNotice = 7;
constexpr uint32_t kPaneNotifyText = 95;
constexpr uint32_t kTextQuestNotice = 1735;
constexpr uint32_t kPaneUnlock = 96, kPaneUnlockStyle = 1024, kPaneUnlockPriority = 1;
constexpr uint32_t kCommanderRows = 7, kCommanderMsgAgent = 64;

FrameProc& pPopup(uint32_t popup) {
    static FrameProc procs[GM_POPUPS] = {};
    ASSERTMSG(popup < GM_POPUPS, "GmView: a popup out of range");
    return procs[popup];
}

// A line an agent speaks {agent, name, words, ms, side}: a chat line with its
// bubble, and a panel queued in "NpcDialogue1" (side > 0) or "NpcDialogue2".
void pQueueDialogue(FrameId view, const FrWord* r) {
    constexpr uint32_t kPaneLeft = 91, kPaneRight = 92, kRightStyle = 1024, kChatKind = 11;
    const auto* name = reinterpret_cast<const char16_t*>(r[1]);
    const auto* spoken = reinterpret_cast<const char16_t*>(r[2]);
    if (!name || !spoken || !TextIsValidEncoded(name) || !TextIsValidEncoded(spoken)) {
        LogPrintfA(kLogError, "GmView: a damaged dialogue line of agent %u ignored",
                   static_cast<uint32_t>(r[0]));
        return;
    }
    const uint32_t child = r[4] > 0 ? kPaneLeft : kPaneRight;
    if (GmViewIsShownFor(child, GM_HIDE_PREFERENCE)) {
        const FrWord line[5] = {kChatKind, r[2], r[1], r[0], 0};
        FrBroadcast(GM_EVENT_SPEECH_LINE, reinterpret_cast<FrWord>(line), std::size(line));
    }
    const FrameId pane = FrGetChild(view, child);
    if (!pane || !pPopup(GM_POPUP_AGENT_DIALOGUE)) return;
    const UiPlacementChild c{child == kPaneRight ? kRightStyle : 0u, static_cast<uint32_t>(r[0]),
                             pPopup(GM_POPUP_AGENT_DIALOGUE), reinterpret_cast<FrWord>(r)};
    FrSendMsg(pane, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c), 0);
}

// A quest the server reports: its name, when it has one, becomes a
// notification ({text}) that the view queues in its "NotifyText" pane.
void pQuestNotice(uint32_t questId) {
    const CharCliQuest* q = CharCliQuestGet(questId);
    if (!q) {
        LogPrintfA(kLogError, "GmView: a notice of unknown quest %u ignored", questId);
        return;
    }
    if (!q->name || !*q->name) return;
    const EncodedText text =
        TextEncodeFmt(kTextQuestNotice, TEXT_PARAM_TEXT1, q->name, TEXT_PARAM_END);
    FrBroadcast(GM_EVENT_NOTIFY_TEXT, reinterpret_cast<FrWord>(&text), 0);
}

// The promotion notice (child 268) of a mode with its record: a new one
// replaces the old, fading in only when none was there.
void pShowPromotion(FrameId view, uint32_t mode, const uint32_t* record) {
    constexpr uint32_t kChildPromotion = 268, kPlainStyle = 816, kStyle = 800;
    constexpr float kPlainWidth = 350, kPlainHeight = 128, kLeft = 25, kTop = 198;
    if (!pPopup(GM_POPUP_PROMOTION)) return;
    const FrameId old = FrGetChild(view, kChildPromotion);
    if (old) FrDestroy(old);
    const FrWord create[2] = {mode, reinterpret_cast<FrWord>(record)};
    const FrameId p =
        FrCreate(view, mode == 0 ? kPlainStyle : kStyle, kChildPromotion,
                 pPopup(GM_POPUP_PROMOTION), reinterpret_cast<FrWord>(create), nullptr);
    if (!FrIsValid(p)) return;
    FrSetMouseFlags(p, 1 | 16, 0);
    if (!old) FrFadeAlpha(p, FR_FADE_FROM, 0, 1, 0.5f);
    FrSize root{};
    FrGetGeometry(0, nullptr, &root, nullptr, nullptr);
    if (mode == 0) {
        FrSetPosition(p, {(root.width - kPlainWidth) / 2, (root.height - kPlainHeight) / 2},
                      {kPlainWidth, kPlainHeight});
    } else {
        // Its upper edge 198 units above the lower edge of the screen, 25 from the left.
        const FrSize size = FrMeasure(p, FrSize{root.width, root.height});
        FrSetPosition(p, {kLeft, kTop - size.height}, size);
    }
}

// The completion display (child 8), made on the first of its events, takes each.
void pQuestComplete(FrameId view, uint32_t event, FrWord w) {
    constexpr uint32_t kChildQuest = 8, kQuestStyle = 128;
    constexpr int32_t kQuestSortKey = 6;
    FrameId display = FrGetChild(view, kChildQuest);
    if (!display) {
        display = FrCreate(view, kQuestStyle, kChildQuest, GmQuestCompleteProc, 0, nullptr);
        FrSetZOrder(display, kQuestSortKey);
    }
    FrSendMsg(display, event, w, 0);
}

// A hint {id, text, picture file, ms, kind} joins the "Hint" pane unless it shows already.
void pQueueHint(FrameId view, const FrWord* r) {
    if (!GmViewIsShownFor(kChildHint, GM_HIDE_PREFERENCE)) return;
    const auto* text = reinterpret_cast<const char16_t*>(r[1]);
    if (text && !TextIsValidEncoded(text)) {
        LogPrintfA(kLogError, "GmView: a damaged hint text ignored");
        return;
    }
    const FrameId pane = FrGetChild(view, kChildHint);
    if (!pane || !pPopup(GM_POPUP_HINT)) return;
    FrameId shown = 0;
    FrSendMsg(pane, UI_QUEUE_GET, r[0], reinterpret_cast<FrWord>(&shown));
    if (shown) return;
    const UiPlacementChild c{0, static_cast<uint32_t>(r[0]), pPopup(GM_POPUP_HINT),
                             reinterpret_cast<FrWord>(r)};
    FrSendMsg(pane, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c), 0);
}

// Queues an unlock blurb {kind, record} in the "UnlockBlurb" pane, made when missing.
void pQueueUnlock(FrameId view, uint32_t kind, const void* record) {
    if (!record || !pPopup(GM_POPUP_UNLOCK_BLURB)) return;
    FrameId pane = FrGetChild(view, kPaneUnlock);
    if (!pane) {
        static const uint32_t priority = kPaneUnlockPriority;
        pane = FrCreate(view, kPaneUnlockStyle, kPaneUnlock, UiFrameQueue,
                        reinterpret_cast<FrWord>(&priority), u"UnlockBlurb");
        FrSetForm(pane, u"GmView-Popup");
    }
    const FrWord create[2] = {kind, reinterpret_cast<FrWord>(record)};
    const UiPlacementChild c{0, 0, pPopup(GM_POPUP_UNLOCK_BLURB), reinterpret_cast<FrWord>(create)};
    FrSendMsg(pane, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c), 0);
}

struct EventState {
    uint32_t pair[2] = {};  // the item pair for the next confirmation
    // The item operation in progress, in the upgrade window's order:
    // {target, mode, offered component, applied item}.
    uint32_t salvage[4] = {};
};
EventState& pS() {
    static EventState s;
    return s;
}

void pOpenRow(FrameId view, uint32_t row, FrWord param) { GmViewWindowSet(view, row, true, param); }

void pAsk(FrameId view, uint32_t child, uint32_t textId, uint32_t item) {
    GmViewAskAboutItem(view, child, kAskStyle, textId, item);
}

void pItemConfirm(FrameId view, const uint32_t* r) {
    const uint32_t item = r[1];
    if (!ItCliItemExists(item)) {
        LogPrintfA(kLogError, "GmView: confirmation for unknown item %u refused", item);
        ItCliSendMsg126();
        return;
    }
    const uint32_t flags = ItCliItemGetData(item)->flags;
    const bool usable = ItCliItemGetConstIndex(item) != kNoConst && !(flags & kNotUsableBits);
    if (!usable && !(flags & kCareBits)) {
        CommCliPostMessage(kChatChannelNotice, TextEncodeId(kTextNotUsable));
        ItCliSendMsg126();
        return;
    }
    const uint32_t modifier = pS().pair[1];
    if (modifier && ItCliItemExists(modifier) && ItCliItemGetModifierValue(modifier) == 3) {
        if (!(flags & kModifierCareBits))
            ItCliSendMsg128();
        else
            pAsk(view, kChildAskModifier, kTextAskModifier, item);
        return;
    }
    if (usable && !(flags & (kCareBits | kBit23 | kModifierCareBits))) {
        ItCliSendMsg128();
    } else if (!(flags & kBit23)) {
        // The salvage window's record: the item, the offer's three components,
        // then the remembered pair's target and kit.
        const uint32_t record[6] = {item, r[2], r[3], r[4], pS().pair[0], pS().pair[1]};
        pOpenRow(view, kRowSalvage, reinterpret_cast<FrWord>(record));
    } else {
        pAsk(view, kChildAskItem, kTextAskItem, item);
    }
}

// An item applied to another {0, mode, target, applied}: the words are kept
// and the item client asks the server about the target for its owner.
void pItemApply(const uint32_t* r) {
    uint32_t* s = pS().salvage;
    s[0] = r[2];
    s[1] = r[1];
    s[2] = 0;
    s[3] = r[3];
    if (!ItCliItemExists(s[0])) {
        LogPrintfA(kLogError, "GmView: item %u to apply to is unknown", s[0]);
        return;
    }
    ItCliItemApplyQuery(ItCliItemGetOwner(s[0]), s[0]);
}

// The server's step {., component}: the offered component is kept and the
// remembered operation goes on with the same query.
void pSalvageStep(const uint32_t* r) {
    uint32_t* s = pS().salvage;
    if (!s[0] || !ItCliItemExists(s[0])) {
        LogPrintfA(kLogError, "GmView: an item step without a target ignored");
        return;
    }
    s[2] = r[1];
    ItCliItemApplyQuery(ItCliItemGetOwner(s[0]), s[0]);
}

// The upgrade question opens with the remembered words while its items exist.
void pUpgradeOpen(FrameId view) {
    const uint32_t* s = pS().salvage;
    if (!ItCliItemExists(s[0]) || !ItCliItemExists(s[2])) {
        LogPrintfA(kLogError, "GmView: upgrade of item %u with unknown component %u ignored", s[0],
                   s[2]);
        return;
    }
    const uint32_t record[4] = {s[0], s[1], s[2], s[3]};
    pOpenRow(view, kRowUpgrade, reinterpret_cast<FrWord>(record));
}

// The pet commander windows (rows 30-37): every panel showing the pet closes,
// or the panel of the pet's owner opens with the pet; a toggle asks first.
void pPetCommander(FrameId view, uint32_t event, uint32_t pet) {
    if (!pet) return;
    if (event == GM_EVENT_PET_TOGGLE) {
        uint32_t open = 0;
        FrBroadcast(GM_EVENT_PET_IS_OPEN, pet, reinterpret_cast<FrWord>(&open));
        event = open ? GM_EVENT_PET_CLOSE_ALL : GM_EVENT_PET_OPEN;
    }
    if (event == GM_EVENT_PET_CLOSE_ALL) {
        for (uint32_t row = 0; row < GM_PET_COMMANDER_ROWS; ++row) {
            const uint32_t r = GM_PET_COMMANDER_ROW_PLAYER + row;
            const FrameId w = FrGetChild(view, GM_VIEW_WINDOW_FIRST + r);
            uint32_t shown = 0;
            if (w) FrSendMsg(w, GM_PET_COMMANDER_MSG_PET, reinterpret_cast<FrWord>(&shown), 0);
            if (w && shown == pet) GmViewWindowSet(view, r, false, 0);
        }
        return;
    }
    const uint32_t row = GmPetCommanderRow(pet);
    if (row == ~0u) {
        LogPrintfA(kLogError, "GmView: agent %u is no pet of the player or a hero", pet);
        return;
    }
    GmViewWindowSet(view, row, true, pet);
}

// The commander window of a hero (rows 0-6, the hero's commander slot): opened
// with the hero's agent, closed, or toggled.
void pCommander(FrameId view, uint32_t event, uint32_t heroId) {
    const GmCommanderRecord* r = GmContextExists() ? GmHeroCommanderFind(heroId) : nullptr;
    if (!r || r->slot >= kCommanderRows) {
        LogPrintfA(kLogError, "GmView: hero %u has no commander window", heroId);
        return;
    }
    const bool open = FrGetChild(view, GM_VIEW_WINDOW_FIRST + r->slot) != 0;
    if (event == GM_EVENT_COMMANDER_CLOSE || (event == GM_EVENT_COMMANDER_TOGGLE && open)) {
        GmViewWindowSet(view, r->slot, false, 0);
        return;
    }
    const CharCliActiveHero* hero = nullptr;
    uint32_t cursor = 0;
    while ((hero = CharCliHeroEnumActive(&cursor)) != nullptr && hero->heroId != heroId) {
    }
    if (!hero) {
        LogPrintfA(kLogError, "GmView: hero %u is not active", heroId);
        return;
    }
    if (const FrameId w = GmViewWindowSet(view, r->slot, true, 0))
        FrSendMsg(w, kCommanderMsgAgent, hero->agentId, 0);
}

}  // namespace

void GmViewSetPopupProc(uint32_t popup, FrameProc proc) { pPopup(popup) = proc; }
FrameProc GmViewGetPopupProc(uint32_t popup) { return pPopup(popup); }

const uint32_t* GmViewShellEvents(uint32_t* count) {
    static const uint32_t kEvents[] = {
        GM_EVENT_FEAT_BOARD,       GM_EVENT_STYLIST,
        GM_EVENT_MERCENARIES,      GM_EVENT_HINT_WITHDRAW,
        GM_EVENT_ITEM_CONFIRM,     GM_EVENT_ITEM_CONFIRM_NO1,
        GM_EVENT_ITEM_CONFIRM_NO2, GM_EVENT_ITEM_PAIR,
        GM_EVENT_DECK_TOGGLE,      GM_EVENT_STYLIST_SHELL,
        GM_EVENT_HELP_GUIDE,       GM_EVENT_NOTIFY_TEXT,
        GM_EVENT_UNLOCK_HERO,      ACCT_EVENT_UNLOCKS,
        GM_EVENT_UNLOCK_MAP,       ACCT_EVENT_SKILL_UNLOCKED,
        GM_EVENT_COMMANDER_CLOSE,  GM_EVENT_COMMANDER_OPEN,
        GM_EVENT_COMMANDER_TOGGLE, GM_EVENT_PET_CLOSE_ALL,
        GM_EVENT_PET_OPEN,         GM_EVENT_PET_TOGGLE,
        GM_EVENT_DIALOGUE,         GM_EVENT_HINT,
        GM_EVENT_PROMOTION_0,      GM_EVENT_PROMOTION_1,
        GM_EVENT_PROMOTION_2,      GM_QUEST_EVENT_FIRST,
        GM_QUEST_EVENT_FIRST + 1,  GM_QUEST_EVENT_FIRST + 2,
        GM_QUEST_EVENT_FIRST + 3,  CHAR_EVENT_MAP_COUNTERS_DONE,
        GM_EVENT_ITEM_APPLY,       GM_EVENT_SALVAGE_STEP,
        GM_EVENT_UPGRADE_OPEN,     GM_EVENT_PARTY_SEARCH,
        CHAR_EVENT_QUEST,          CHAR_EVENT_HERO_ACTIVE,
        ITEM_EVENT_BAG_ADDED,
    };
    *count = uint32_t(sizeof kEvents / sizeof kEvents[0]);
    return kEvents;
}

bool GmViewShellEvent(FrameId view, uint32_t event, FrWord w, FrWord l) {
    const auto* r = reinterpret_cast<const uint32_t*>(w);
    switch (event) {
        case GM_EVENT_FEAT_BOARD:
            if (!FrGetChild(view, GM_VIEW_WINDOW_FIRST + kRowFeatBoard))
                if (const FrameId board = GmViewWindowSet(view, kRowFeatBoard, true, 0))
                    FrSendMsg(board, GM_EVENT_FEAT_BOARD, w, l);
            return true;
        case GM_EVENT_STYLIST:
        case GM_EVENT_STYLIST_SHELL:
            pOpenRow(view, kRowStylist, 0);
            return true;
        case GM_EVENT_MERCENARIES:
            pOpenRow(view, kRowMercenaries, 0);
            return true;
        case GM_EVENT_HELP_GUIDE:
            pOpenRow(view, kRowHelpGuide, 0);
            return true;
        case GM_EVENT_COMMANDER_CLOSE:
        case GM_EVENT_COMMANDER_OPEN:
        case GM_EVENT_COMMANDER_TOGGLE:
            pCommander(view, event, uint32_t(w));
            return true;
        case GM_EVENT_PET_CLOSE_ALL:
        case GM_EVENT_PET_OPEN:
        case GM_EVENT_PET_TOGGLE:
            pPetCommander(view, event, uint32_t(w));
            return true;
        // The party search button opens or closes the party search window.
        case GM_EVENT_PARTY_SEARCH:
            GmViewWindowToggle(view, kRowPartySearch);
            return true;
        case GM_EVENT_DECK_TOGGLE: {
            // The event names the agent; the deck builder is made with the address of its id.
            const bool open = FrGetChild(view, GM_VIEW_WINDOW_FIRST + kRowDeckBuilder) != 0;
            const uint32_t agent = uint32_t(w);
            GmViewWindowSet(view, kRowDeckBuilder, !open,
                            agent ? reinterpret_cast<FrWord>(&agent) : 0);
            return true;
        }
        case GM_EVENT_DIALOGUE:
            if (w) pQueueDialogue(view, reinterpret_cast<const FrWord*>(w));
            return true;
        case GM_EVENT_HINT:
            if (w) pQueueHint(view, reinterpret_cast<const FrWord*>(w));
            return true;
        case GM_EVENT_PROMOTION_0:
        case GM_EVENT_PROMOTION_1:
        case GM_EVENT_PROMOTION_2:
            pShowPromotion(view, event - GM_EVENT_PROMOTION_0, r);
            return true;
        case GM_QUEST_EVENT_FIRST:
        case GM_QUEST_EVENT_FIRST + 1:
        case GM_QUEST_EVENT_FIRST + 2:
        case GM_QUEST_EVENT_FIRST + 3:
        case CHAR_EVENT_MAP_COUNTERS_DONE:
            pQuestComplete(view, event, w);
            return true;
        case ITEM_EVENT_BAG_ADDED:
            if (r) {
                const uint32_t pref = GmBagGetVisibilityPref(r[1]);
                if (pref != GM_BAG_PREF_NONE) PrSetFlag(pref, 1);
            }
            return true;
        case GM_EVENT_HINT_WITHDRAW:
            if (GmViewIsShownFor(kChildHint, 3))
                if (const FrameId hint = FrGetChild(view, kChildHint)) FrSendMsg(hint, 68, w, 0);
            return true;
        case GM_EVENT_ITEM_PAIR:
            if (r) {
                pS().pair[0] = r[0];
                pS().pair[1] = r[1];
            }
            return true;
        case GM_EVENT_ITEM_CONFIRM:
            if (r) pItemConfirm(view, r);
            return true;
        case GM_EVENT_ITEM_APPLY:
            if (r) pItemApply(r);
            return true;
        case GM_EVENT_SALVAGE_STEP:
            if (r) pSalvageStep(r);
            return true;
        case GM_EVENT_UPGRADE_OPEN:
            pUpgradeOpen(view);
            return true;
        case GM_EVENT_ITEM_CONFIRM_NO1:
        case GM_EVENT_ITEM_CONFIRM_NO2:
            ItCliSendMsg127();
            return true;
        case GM_EVENT_NOTIFY_TEXT:
            // The notice queues in its pane; the record ({text}) is read at creation.
            if (const FrameId pane = FrGetChild(view, kPaneNotifyText);
                pane && w && pPopup(GM_POPUP_NOTIFY_TEXT)) {
                const UiPlacementChild c{0, 0, pPopup(GM_POPUP_NOTIFY_TEXT), w};
                FrSendMsg(pane, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c), 0);
            }
            return true;
        case CHAR_EVENT_HERO_ACTIVE:
            // {hero id, agent}
            if (r) GmHeroNotices(r[0], r[1]);
            return true;
        case CHAR_EVENT_QUEST:
            if (r) pQuestNotice(reinterpret_cast<const CharCliQuestEvent*>(w)->id);
            return true;
        case GM_EVENT_UNLOCK_HERO:
        case ACCT_EVENT_UNLOCKS:
        case ACCT_EVENT_SKILL_UNLOCKED:
            pQueueUnlock(view,
                         event == GM_EVENT_UNLOCK_HERO ? 0
                         : event == ACCT_EVENT_UNLOCKS ? 1
                                                       : 3,
                         r);
            return true;
        case GM_EVENT_UNLOCK_MAP:
            // A map record's second word tells a new unlock from a refresh.
            if (r && r[1]) pQueueUnlock(view, 2, r);
            return true;
        default:
            return false;
    }
}

bool GmViewShellNotify(FrameId view, const FrameNotify* n) {
    switch (n->childId) {
        case kChildAskModifier:
        case kChildAskItem:
            if (n->code == DLGMSG_NOTIFY_BTN6) {
                if (n->childId == kChildAskModifier)
                    ItCliSendMsg128();
                else
                    ItCliSendMsg127();
            } else if (n->code == DLGMSG_NOTIFY_BTN4) {
                ItCliSendMsg126();
            }
            return true;
        default:
            (void)view;
            return false;
    }
}
