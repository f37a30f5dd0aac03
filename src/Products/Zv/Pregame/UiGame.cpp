#include "Products/Zv/Pregame/UiGame.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pregame/UiPlaceholder.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiApi.h"
#include "Products/Zv/Ui/UiDistrict.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiReconnect.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/game/MsCli.h"
#include "client/net/DnApi.h"
#include "client/net/GcApi.h"

namespace {

// Flags of the game root.
enum : uint32_t {
    kFlagNewCharacter = 1,
    kFlagKindWord = 2,
    kFlagToLogin = 4,
    kFlagLeavePending = 8,
};

constexpr uint32_t kEvtViewStart = 0x10000013;
constexpr uint32_t kEvtViewStartOnce = 0x1000006f;
constexpr uint32_t kEvtFriendStatus = 0x10000050;
constexpr uint32_t kEvtReturn = 0x1000009a;
constexpr uint32_t kEvtNotice = 0x100000a7;
constexpr uint32_t kEvtRetryQuestion = 0x1000013b;
constexpr uint32_t kEvtBackToSelection = 0x1000016f;
constexpr uint32_t kEvtPregameEntered = 0x10000141;
constexpr uint32_t kEvtTravelHome = 0x10000174;
constexpr uint32_t kEvtTravelGuild = 0x10000175;
constexpr uint32_t kEvtTravelReturn = 0x10000177;
constexpr uint32_t kEvtTravelDistrict = 0x10000178;
constexpr uint32_t kHomeMap = 549;
constexpr uint32_t kUrlAccount = 48;

constexpr uint32_t kLoadPregame = 1, kLoadStore = 2;
// Request kinds of the error dialogs.
constexpr uint32_t kRequestConnect = 29, kRequestWorld = 31;
constexpr uint32_t kCodeDisconnected = 7;
constexpr uint32_t kTextReconnectLost = 47342, kTextReconnectOffer = 47343;
constexpr uint32_t kTextReconnectFailed = 47358;

struct UiGameModule {
    uint32_t count = 0;
    uint32_t flags = 0;
    uint32_t loadMode = 0;
    uint32_t loadTicks = 0;
    UiTravelTarget lastTravel = UiTravelNone();
};

UiGameModule& pModule() {
    static UiGameModule m;
    return m;
}

FrameId pChild(FrameId game, uint32_t id) { return FrGetChild(game, id); }
FrameId pPregame(FrameId game) { return pChild(game, UI_GAME_CHILD_PREGAME); }

bool pLive(FrameId f) { return f != 0 && !FrIsDestroying(f); }

UiState pState(FrameId game) {
    uint32_t children = 0;
    for (uint32_t id = 0; id < 18; ++id)
        if (pLive(pChild(game, id))) children |= 1u << id;
    uint32_t pregame = UI_STATE_PREGAME;
    if (children & (1u << UI_GAME_CHILD_PREGAME))
        FrSendMsg(pPregame(game), UI_PREGAME_MSG_GET_STATE, reinterpret_cast<FrWord>(&pregame), 0);
    return UiGameDeriveState(children, pModule().flags & kFlagLeavePending, pregame);
}

void pEnableScreens(FrameId game, uint32_t on) {
    for (uint32_t id : {UI_GAME_CHILD_CHAR_CREATE, UI_GAME_CHILD_PREGAME, UI_GAME_CHILD_VIEW})
        if (FrameId c = pChild(game, id)) FrEnable(c, on);
}

void pSetLoadMode(FrameId game, uint32_t mode) {
    UiGameModule& m = pModule();
    m.loadMode = mode;
    m.loadTicks = 0;
    FrSubscribe(game, FR_MSG_TIME_TICK);
}

// The download front end hears of the mode on the second tick after the change.
void pLoadTick(FrameId game) {
    UiGameModule& m = pModule();
    ++m.loadTicks;
    ASSERTMSG(m.loadTicks < 3, "UiGame: load-screen ticks past the second");
    if (m.loadTicks < 2) return;
    DnSetMode(m.loadMode);
    if (m.loadMode == kLoadPregame) DnCancelPending();
    FrUnsubscribe(game, FR_MSG_TIME_TICK);
}

void pMessageBox(FrameId game, uint32_t child, uint32_t style, EncodedText text) {
    FrDestroy(pChild(game, child));
    FrameId d = FrCreate(game, style, child, DlgMsgProc, 0, nullptr);
    FrPushHandler(d, UiCtlDlg, 0);
    FrSendMsg(d, DLGMSG_SETTEXT, reinterpret_cast<FrWord>(text), 0);
}

void pSetButton(FrameId game, uint32_t child, uint32_t msg, uint32_t textId) {
    FrSendMsg(pChild(game, child), msg, reinterpret_cast<FrWord>(TextEncodeId(textId)), 0);
}

void pEnterPregame(FrameId game) {
    UiGameModule& m = pModule();
    m.flags = 0;
    pSetLoadMode(game, kLoadPregame);
    FrDestroyChildren(game);
    const char16_t* email = MsCliGetEmail();
    FrCreate(game, FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_PREGAME, UiPregameProc,
             reinterpret_cast<FrWord>(email ? email : u""), nullptr);
    // Automatic login with the start-up's account, password and character.
    const ClientConfig* config = UiGetClientConfig();
    if (email && email[0] && config->character[0]) {
        char16_t password[256];
        if (UiTakeStartPassword(password, 256)) {
            const FrWord record[3] = {reinterpret_cast<FrWord>(email),
                                      reinterpret_cast<FrWord>(password),
                                      reinterpret_cast<FrWord>(config->character)};
            FrSendMsg(pPregame(game), UI_PREGAME_MSG_AUTO_LOGIN, reinterpret_cast<FrWord>(record),
                      0);
            for (char16_t& c : password) c = 0;
        }
    }
    FrBroadcast(kEvtPregameEntered, 0, 0);
}

void pLogout(FrameId game) {
    GcLogout();
    FrBroadcast(kEvtFriendStatus, 0, 0);
    pEnterPregame(game);
}

void pShowCharacterSelection(FrameId game) {
    UiGameModule& m = pModule();
    FrBroadcast(kEvtFriendStatus, 0, 0);
    m.flags = 0;
    pSetLoadMode(game, kLoadPregame);
    FrDestroyChildren(game);
    FrCreate(game, FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_PREGAME, UiPregameProc, 0, nullptr);
}

void pOpenAccount(FrameId game, uint32_t child, uint32_t style, FrWord arg) {
    FrSendMsg(pPregame(game), UI_PREGAME_MSG_SHOW, 0, 0);
    FrCreate(game, style | FRAME_STYLE_FILL_PARENT, child, UiPlaceholderProc, arg, nullptr);
}

void pShowPregameAgain(FrameId game) { FrSendMsg(pPregame(game), UI_PREGAME_MSG_SHOW, 1, 0); }

void pOpenStore(FrameId game, FrWord arg) {
    DnCancelRequests();
    pSetLoadMode(game, kLoadStore);
    FrEnableRender(pPregame(game), 0);
    FrSendMsg(pPregame(game), UI_PREGAME_MSG_SHOW, 0, 0);
    FrCreate(game, FRAME_STYLE_VIEWPORT | FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_STORE,
             UiPlaceholderProc, arg, nullptr);
}

void pLeaveStore(FrameId game) {
    FrDestroy(pChild(game, UI_GAME_CHILD_STORE));
    FrEnableRender(pPregame(game), 1);
    pShowPregameAgain(game);
    FrSendMsg(pPregame(game), 76, 0, 0);
}

void pNewCharacter(FrameId game, uint32_t kindWord) {
    UiGameModule& m = pModule();
    FrDestroy(pChild(game, UI_GAME_CHILD_WAIT));
    FrCreate(game, 0, UI_GAME_CHILD_WAIT, DlgNetCancel, 0, nullptr);
    pEnableScreens(game, 0);
    m.flags |= kFlagNewCharacter;
    m.flags = kindWord ? m.flags | kFlagKindWord : m.flags & ~kFlagKindWord;
    MsCliConnectCreation(kindWord);
}

void pPregameNotify(FrameId game, const FrameNotify* n) {
    switch (n->code) {
        case 6:
            pOpenAccount(game, UI_GAME_CHILD_ACCOUNT_CREATE, 0, n->word1);
            break;
        case 7:
            pOpenAccount(game, UI_GAME_CHILD_ACCOUNT_EDIT, 0, 0);
            break;
        case 10:
            pOpenStore(game, n->word1);
            break;
        case 11:
            FrSendMsg(pPregame(game), 74, n->word1, 0);
            break;
        case 13:
            if (n->word1) MsCliSetEmail(reinterpret_cast<const char16_t*>(n->word1));
            break;
        case 14:
            pNewCharacter(game, static_cast<uint32_t>(n->word1));
            break;
        default:
            break;
    }
}

void pReconnect(FrameId game, uint32_t logoutOnFailure);

void pChildNotify(FrameId game, const FrameNotify* n) {
    UiGameModule& m = pModule();
    switch (n->childId) {
        case UI_GAME_CHILD_ACCOUNT_CREATE:
            if (n->code == 6) pShowPregameAgain(game);
            break;
        case UI_GAME_CHILD_ACCOUNT_EDIT:
            if (n->code == 6) pShowPregameAgain(game);
            if (n->code == 7) UiUrlOpen(kUrlAccount);
            break;
        case UI_GAME_CHILD_CHAR_CREATE:
            if (n->code == 6) pLogout(game);
            if (n->code == 7) {
                m.flags &= ~kFlagNewCharacter;
                FrBroadcast(kEvtReturn, 0, 0);
            }
            break;
        case UI_GAME_CHILD_STORE:
            if (n->code == 6) pLeaveStore(game);
            break;
        case UI_GAME_CHILD_PREGAME:
            pPregameNotify(game, n);
            break;
        case UI_GAME_CHILD_WAIT:
        case UI_GAME_CHILD_TRAVEL_WAIT:
            if (n->code == FR_NOTIFY_DESTROYED) {
                pEnableScreens(game, 1);
            } else if (n->code == 7) {
                MsCliCancelConnect();
                pEnableScreens(game, 1);
                FrDestroy(n->frame);
                if (n->childId == UI_GAME_CHILD_TRAVEL_WAIT) FrBroadcast(kEvtBackToSelection, 0, 0);
            }
            break;
        case UI_GAME_CHILD_RECONNECT:
            if (n->code == 6) {
                FrDestroy(n->frame);
                pReconnect(game, 1);
            } else if (n->code == 7) {
                MsCliDeleteReconnectRecord();
                pLogout(game);
            }
            break;
        case UI_GAME_CHILD_BOX_RETRY:
            if (n->code == DLGMSG_NOTIFY_BTN6) {
                const UiTravelTarget t = m.lastTravel;
                UiGameStartTravel(game, &t, 0);
            } else if (n->code == DLGMSG_NOTIFY_BTN4) {
                FrBroadcast(kEvtBackToSelection, 0, 0);
            }
            break;
        default:
            break;
    }
}

// The reconnect dialog (child 9 or 10), with or without its countdown.
void pReconnectDialog(FrameId game, uint32_t child, uint32_t countdown, uint32_t textId) {
    FrDestroy(pChild(game, child));
    UiReconnectArgs args = {countdown, TextEncodeId(textId)};
    FrCreate(game, 0, child, UiReconnectProc, reinterpret_cast<FrWord>(&args), nullptr);
}

uint32_t pHasReconnectRecord() {
    const uint8_t* key = MsCliGetCharacterKey();
    return key && MsCliHasReconnectRecord(key);
}

// A reconnect that fails at once logs out (child 9 only) and says so.
void pReconnect(FrameId game, uint32_t logoutOnFailure) {
    if (MsCliReconnect()) return;
    if (logoutOnFailure) pLogout(game);
    UiErrorMsgBoxCreate(game, UI_GAME_CHILD_ERROR_BOX, TextEncodeId(kTextReconnectFailed), 0, 0);
}

// The game world was left (code of the leaving).
void pWorldLeft(FrameId game, uint32_t code) {
    UiGameModule& m = pModule();
    FrDestroy(pChild(game, UI_GAME_CHILD_VIEW));
    UiDistrictCountsExpire();
    if (code == kCodeDisconnected && pHasReconnectRecord()) {
        pReconnectDialog(game, UI_GAME_CHILD_RECONNECT, 0, kTextReconnectLost);
        return;
    }
    if (m.flags & (kFlagNewCharacter | kFlagToLogin)) {
        m.flags &= ~(kFlagNewCharacter | kFlagToLogin);
        pLogout(game);
    } else {
        pShowCharacterSelection(game);
    }
    if (code != 0 && code != 1) {
        const uint32_t record[1] = {code};
        UiErrorDialogCreate(game, UI_GAME_CHILD_ERROR_BOX, kRequestWorld, record);
    }
}

// A connection failed: {code, six words, result}.
void pConnectionError(FrameId game, const uint32_t* words) {
    UiGameModule& m = pModule();
    FrDestroy(pChild(game, UI_GAME_CHILD_TRAVEL_WAIT));
    const uint32_t code = words[0];
    if (code == 0) return;
    FrDestroy(pChild(game, UI_GAME_CHILD_WAIT));
    if ((code == 5 || code == 187) && pHasReconnectRecord()) {
        pReconnectDialog(game, UI_GAME_CHILD_RECONNECT, 1, kTextReconnectOffer);
        return;
    }
    MsCliDeleteReconnectRecord();
    if (code == 1) {
        if (!(m.flags & kFlagNewCharacter)) pLogout(game);
    } else if (code == 106 || code == 116) {
        pOpenAccount(game, UI_GAME_CHILD_ACCOUNT_EDIT, 0x1000, 0);
        UiErrorMsgBoxCreate(game, UI_GAME_CHILD_BOX, TextEncodeId(1260), 0, 0);
    } else {
        UiErrorDialogCreate(game, UI_GAME_CHILD_ERROR, kRequestConnect, words);
    }
}

void pCreate(FrameId game) {
    UiGameModule& m = pModule();
    ASSERTMSG(m.count == 0, "UiGame: a second game root");
    m.count = 1;
    static const uint32_t kEvents[] = {
        kEvtViewStart,  kEvtViewStartOnce, 0x10000075,        0x1000008c,       0x10000092,
        0x10000095,     0x10000098,        kEvtReturn,        0x1000010d,       0x1000010e,
        0x1000010f,     0x10000110,        kEvtRetryQuestion, kEvtNotice,       UI_EVENT_GET_STATE,
        kEvtTravelHome, kEvtTravelGuild,   0x10000176,        kEvtTravelReturn, kEvtTravelDistrict};
    for (uint32_t e : kEvents) FrSubscribe(game, e);
    MsCliStartListener();
    const ClientConfig* config = UiGetClientConfig();
    if (config->email[0]) MsCliSetEmail(config->email);
    pEnterPregame(game);
}

void pDestroy() {
    UiGameModule& m = pModule();
    MsCliStopListener();
    m = UiGameModule{};
}

}  // namespace

UiTravelTarget UiTravelNone() {
    return UiTravelTarget{{0, 0, 0, 0}, 0, -1, UI_MAP_NONE, -3, UI_TRAVEL_NONE};
}

UiTravelTarget UiTravelToMap(uint32_t map) {
    UiTravelTarget t = UiTravelNone();
    t.kind = UI_TRAVEL_MAP;
    t.map = map;
    return t;
}

UiTravelTarget UiTravelToMapDistrict(uint32_t map, uint32_t district, int32_t language,
                                     int32_t territory) {
    UiTravelTarget t = UiTravelToMap(map);
    t.district = district;
    t.language = language;
    t.territory = territory;
    return t;
}

UiTravelTarget UiTravelToGuild(const uint32_t key[4]) {
    UiTravelTarget t = UiTravelNone();
    t.kind = UI_TRAVEL_GUILD;
    for (int i = 0; i < 4; ++i) t.guildKey[i] = key[i];
    return t;
}

UiTravelTarget UiTravelReturn() {
    UiTravelTarget t = UiTravelNone();
    t.kind = UI_TRAVEL_RETURN;
    return t;
}

UiState UiGameDeriveState(uint32_t children, uint32_t leavePending, uint32_t pregameState) {
    auto has = [children](uint32_t id) { return (children >> id) & 1u; };
    if (has(UI_GAME_CHILD_CHAR_CREATE)) return UI_STATE_CHARCREATE;
    if (has(UI_GAME_CHILD_STORE)) return UI_STATE_STORE;
    if (has(UI_GAME_CHILD_VIEW)) return leavePending ? UI_STATE_GAME_RETURNING : UI_STATE_GAME;
    if (has(UI_GAME_CHILD_LOADING)) return UI_STATE_LOADING;
    if (has(UI_GAME_CHILD_ACCOUNT_EDIT)) return UI_STATE_ACCOUNT;
    if (!has(UI_GAME_CHILD_PREGAME)) return UI_STATE_NONE;
    switch (pregameState) {
        case UI_STATE_LOGIN:
        case UI_STATE_CHARSELECT:
        case UI_STATE_NEWCHAR_KIND:
            return static_cast<UiState>(pregameState);
        default:
            return UI_STATE_PREGAME;
    }
}

void UiGameStartTravel(FrameId game, const UiTravelTarget* target, uint32_t flag) {
    UiGameModule& m = pModule();
    m.lastTravel = *target;
    (void)flag;
    // Outside the game world (no game view here yet): wait for the connection.
    FrDestroy(pChild(game, UI_GAME_CHILD_TRAVEL_WAIT));
    FrCreate(game, 0, UI_GAME_CHILD_TRAVEL_WAIT, DlgNetCancel, 0, nullptr);
    pEnableScreens(game, 0);
    MsCliTravelTarget t{};
    for (int i = 0; i < 4; ++i) t.guildKey[i] = target->guildKey[i];
    t.district = target->district;
    t.language = target->language;
    t.map = target->map;
    t.territory = target->territory;
    t.kind = target->kind;
    MsCliConnectMission(&t);
}

UiTravelTarget UiGameGetLastTravel() { return pModule().lastTravel; }
uint32_t UiGameGetLoadMode() { return pModule().loadMode; }

uint32_t UiGameProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId game = msg->frameId;
    UiGameModule& m = pModule();
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pCreate(game);
            return 0;
        case FR_MSG_DESTROY:
            pDestroy();
            return 0;
        case FR_MSG_CHILD_NOTIFY:
            pChildNotify(game, reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_TIME_TICK:
            pLoadTick(game);
            return 0;
        case 0x1000010d:
            pWorldLeft(game, static_cast<uint32_t>(w));
            return 0;
        case 0x1000010f:
            if (w) pConnectionError(game, reinterpret_cast<const uint32_t*>(w));
            return 0;
        case 0x1000008c:
            MsCliCancelPending();
            return 0;
        case kEvtReturn:
            if (w) {
                m.flags |= kFlagLeavePending;
                if (l == 0) m.flags |= kFlagToLogin;
                if (l == 1) m.flags &= ~kFlagToLogin;
            }
            return 0;
        case kEvtNotice:
            if (!w) return 0;
            pMessageBox(game, UI_GAME_CHILD_BOX_OK, 0xA2000, reinterpret_cast<EncodedText>(w));
            pSetButton(game, UI_GAME_CHILD_BOX_OK, DLGMSG_SETBUTTON5, 23);
            return 0;
        case kEvtRetryQuestion:
            if (!w) return 0;
            pMessageBox(game, UI_GAME_CHILD_BOX_RETRY, 0xA5000, reinterpret_cast<EncodedText>(w));
            pSetButton(game, UI_GAME_CHILD_BOX_RETRY, DLGMSG_SETBUTTON4, 26);
            pSetButton(game, UI_GAME_CHILD_BOX_RETRY, DLGMSG_SETBUTTON6, 25);
            return 0;
        case UI_EVENT_GET_STATE:
            if (w) *reinterpret_cast<uint32_t*>(w) = pState(game);
            return 0;
        case kEvtTravelHome: {
            const UiTravelTarget t = UiTravelToMap(kHomeMap);
            UiGameStartTravel(game, &t, 1);
            return 0;
        }
        case kEvtTravelGuild: {
            if (!w) return 0;
            const UiTravelTarget t = UiTravelToGuild(reinterpret_cast<const uint32_t*>(w));
            UiGameStartTravel(game, &t, 1);
            return 0;
        }
        case kEvtTravelReturn: {
            const UiTravelTarget t = UiTravelReturn();
            UiGameStartTravel(game, &t, 1);
            return 0;
        }
        case kEvtTravelDistrict: {
            // {map, territory, language, district}
            if (!w) return 0;
            const auto* a = reinterpret_cast<const uint32_t*>(w);
            const UiTravelTarget t = UiTravelToMapDistrict(a[0], a[3], static_cast<int32_t>(a[2]),
                                                           static_cast<int32_t>(a[1]));
            UiGameStartTravel(game, &t, 1);
            return 0;
        }
        default:
            return 0;
    }
}
