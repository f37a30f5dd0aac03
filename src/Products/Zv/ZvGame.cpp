// Fills the game state's joins: the constant texts' encoder (ConstTextServices),
// the agent presentation's view creators, the broadcasts of the character, item, mission, party,
// gadget and trade clients, the game-protocol registrations, the character client's links to the
// game connection and the item client, the friend list's auth calls and the chat's check of server
// texts, the item types' equip classes, and the game-rule table file.
#include "Products/Zv/ZvGame.h"

#include <string>

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/TextApi.h"
#include "client/core/CfgSettings.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvMannequin.h"
#include "Products/Zv/Win/PvpItemList.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliTrade.h"
#include "client/game/CharMsg.h"
#include "client/game/Chat.h"
#include "client/game/CiCli.h"
#include "client/game/CommCli.h"
#include "client/game/ConstTable.h"
#include "client/game/CtChat.h"
#include "client/game/Friend.h"
#include "client/game/GdCli.h"
#include "client/game/GuCli.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "client/game/TrdCli.h"
#include "client/game/TrdCliMsg.h"
#include "client/net/DnApi.h"
#include "platform/OsInput.h"

namespace {

constexpr uint32_t kMaxParams = 6;
constexpr uint32_t kTextLiteral = 8;  // "%str1%"
constexpr uint32_t kKeyCodes = 117;

// The text store's builder takes its parameters as (tag, value) pairs: a
// number for the numeric tags, a string or encoded text for the others.
template <uint32_t Depth, typename... A>
ConstEncodedText pEncodeFrom(uint32_t textId, const ConstTextParam* p, uint32_t n, A... args) {
    if constexpr (Depth == kMaxParams) {
        return TextEncodeFmt(textId, args..., 0u);
    } else {
        if (n == 0) return TextEncodeFmt(textId, args..., 0u);
        if (IsParamNumericTag(p->tag))
            return pEncodeFrom<Depth + 1>(textId, p + 1, n - 1, args..., p->tag, p->number);
        const char16_t* value = IsParamLiteralTag(p->tag) ? p->string : p->text;
        return pEncodeFrom<Depth + 1>(textId, p + 1, n - 1, args..., p->tag, value);
    }
}

ConstEncodedText pEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    if (count > kMaxParams) {
        LogPrintfA(kLogError, "Zv: text %u with %u parameters cut to %u", textId, count,
                   kMaxParams);
        count = kMaxParams;
    }
    return pEncodeFrom<0>(textId, params, count);
}

uint32_t pServerTextCheck(const char16_t* text) { return TextIsValidEncoded(text); }

// The friend, guild-member and party events after which the chat line's
// name completion is rebuilt.
bool pIsSocialEvent(uint32_t code) {
    return (code >= FRIEND_EVENT_ADDED && code <= FRIEND_EVENT_CHANGED) ||
           code == GU_EVENT_JOINED || code == GU_EVENT_LEFT ||
           (code >= GU_EVENT_MEMBER_ADDED && code <= GU_EVENT_MEMBER_CHANGED) ||
           code == PY_EVENT_PLAYER_ADDED || code == PY_EVENT_PLAYER_REMOVED;
}

// A dumped chat history goes to the log, one line at a time.
void pChatDumpToLog(const char16_t* text) {
    LogPrintfA(2, "Chat: dump of the chat history");
    std::string line;
    for (const char16_t* p = text; *p; ++p) {
        if (*p == u'\n') {
            LogPrintfA(2, "Chat: %s", line.c_str());
            line.clear();
        } else {
            line.push_back(*p >= 0x20 && *p < 0x7F ? static_cast<char>(*p) : '?');
        }
    }
}

}  // namespace

void ZvGameBroadcast(uint32_t code, uintptr_t word0, uintptr_t word1) {
    if (pIsSocialEvent(code)) ChatOnSocialEvent(code);
    // A trade ends with the map it was made on: the game server that held it is left.
    if (code == MS_EVENT_MAP_LOAD && TrdCliIsOpen()) TrdCliOnEnd();
    FrBroadcast(code, word0, word1);
}

// A printable key is named by the character it types in the user's keyboard
// layout, as a literal in text 8 ("%str1%").
ConstEncodedText pEncodeKeyChar(uint32_t inputCode) {
    if (inputCode >= kKeyCodes) return nullptr;
    const uint32_t c = OsKeyGetChar(inputCode);
    if (c < 0x21 || c > 0xFFFF) return nullptr;
    const char16_t literal[2] = {static_cast<char16_t>(c), 0};
    return TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1, literal, TEXT_PARAM_END);
}

ConstTextServices ZvGameTextServices() {
    ConstTextServices s{};
    s.encode = pEncode;
    s.encodeKeyChar = pEncodeKeyChar;
    return s;
}

CharCliViewCalls ZvGameViewCalls() {
    CharCliViewCalls c{};
    c.createCharView = AvCreateCharView;
    c.createPlayerView = AvCreatePlayerView;
    c.removeCharView = AvRemoveCharView;
    c.createGadgetView = AvCreateGadgetView;
    c.removeGadgetView = AvRemoveGadgetView;
    c.createItemView = AvCreateItemView;
    c.removeItemView = AvRemoveItemView;
    c.itemPickUp = AvItemPickUp;
    c.setQuickAttack = AvSetQuickAttack;
    c.queueActivate = AvQueueActivate;
    c.queueActivateEnd = AvQueueActivateEnd;
    c.queueInterrupt = AvQueueInterrupt;
    c.queueAttack = AvQueueAttack;
    c.setAttackTiming = AvSetAttackTiming;
    c.queueEmote = AvQueueEmote;
    c.queueProfessionEmote = AvQueueProfessionEmote;
    c.queueLevelEmote = AvQueueLevelEmote;
    c.queueRankEmote = AvQueueRankEmote;
    c.queueProjectile = AvQueueProjectile;
    c.queueMarker = AvQueueMarker;
    c.queuePickUp = AvQueuePickUp;
    c.queueEquip = AvQueueEquip;
    c.queueUnequip = AvQueueUnequip;
    c.queueSkillBegin = AvQueueSkillBegin;
    c.queueSkillEnd = AvQueueSkillEnd;
    c.queueSkillStop = AvQueueSkillStop;
    c.queueSkillAttack = AvQueueSkillAttack;
    c.queueInstant = AvQueueInstant;
    c.queueCastStop = AvQueueCastStop;
    c.queueCastTime = AvQueueCastTime;
    c.queueCast = AvQueueCast;
    c.healthChange = AvHealthChange;
    c.vitalChange = AvVitalChange;
    c.queueKnockdown = AvQueueKnockdown;
    c.setCharFlags = AvSetCharFlags;
    c.changeCharFlags = AvChangeCharFlags;
    c.setLevel = AvSetLevel;
    c.setVitalCurrent = AvSetVitalCurrent;
    c.setVitalTarget = AvSetVitalTarget;
    c.setVitalMaximum = AvSetVitalMaximum;
    c.setVitalRate = AvSetVitalRate;
    c.adjustEnergy = AvAdjustEnergy;
    c.queueAura = AvQueueAura;
    c.queueShake = AvQueueShake;
    c.queueAllegiance = AvQueueAllegiance;
    c.queueEffectGhost = AvQueueEffectGhost;
    c.setMarkValue = AvSetMarkValue;
    c.setGadgetTeam = AvSetGadgetTeam;
    c.placeMannequin = AvMannequinPlace;
    c.dressMannequin = AvMannequinDress;
    c.removeMannequin = AvMannequinRemove;
    c.queueCompositeRelease = AvQueueCompositeRelease;
    c.queueNumberText = AvQueueNumberText;
    c.queueValueText = AvQueueValueText;
    c.queuePointEffect = [](float x, float y, uint32_t plane, uint32_t target, uint32_t effectId,
                            uint32_t count, uint32_t extra) {
        const MapPoint at{x, y, plane};
        AvQueuePointEffect(&at, target, effectId, count, extra);
    };
    c.playGadgetLaunch = AvPlayGadgetLaunch;
    c.queueGadgetLaunch = [](uint32_t agentId, float x, float y, uint32_t plane, float flightTime,
                             uint32_t effectId, uint32_t tag) {
        const MapPoint at{x, y, plane};
        AvQueueGadgetLaunch(agentId, &at, flightTime, effectId, tag);
    };
    c.queueGadgetImpact = AvQueueGadgetImpact;
    c.setFocusAgent = AvSetFocusAgent;
    return c;
}

void ZvGameInstall() {
    // The character client's state first: the links below land in it.
    CharCliInit();
    static const ConstTextServices kText = ZvGameTextServices();
    ConstTextSetServices(&kText);
    // The game clients' one broadcast (the guild client's goes through the character client's).
    GameSetBroadcast(ZvGameBroadcast);
    static const CharCliViewCalls kViews = ZvGameViewCalls();
    CharCliSetViewCalls(&kViews);
    // The equip classes of the item types, as the PvP pages place them.
    PvpItemPagesSetTypeClasses();
    CommCliSetTextCheck(pServerTextCheck);
    CtChatSetDumpReceiver(pChatDumpToLog);
}

void ZvGameRegister() {
    CharMsgRegister();
    ItCliRegister();
    MsCliRegister();
    PyCliRegister();
    GuCliRegister();
    CiCliRegister();
    CommCliRegister();
    TrdCliMsgRegister();
}

uint32_t ZvGameLoadTables() {
    uint32_t fileId = ZV_GAME_TABLE_FILE;
    if (const char* v = CfgSettingsGet("game.table-file")) {
        const char* end = nullptr;
        uint32_t id = StrToUintA(v, &end, 10);
        if (end != v && end != nullptr && *end == 0 && id != 0)
            fileId = id;
        else
            LogPrintfA(kLogError, "Settings: game.table-file refused; the built-in value stays");
    }
    char16_t name[8];
    FileMakeName(fileId, name);
    uint32_t ok = ConstTableLoadFile(name);
    // A loaded table is news, not a fault: only a missing one is an error.
    LogPrintfA(ok ? kLogDebug : kLogError, "Zv: game-rule table file %u %s", fileId,
               ok ? "loaded" : "not loaded");
    return ok;
}
