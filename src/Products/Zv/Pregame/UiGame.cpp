/*
 * Runs the root frame under which login, character selection, creation, store, loading and the
 * game view live as numbered children. UiGameProc receives events and child notices and hands them
 * to helpers that build or drop those children. The helpers share one module record: flags, load
 * mode, last travel target and character summary. Entering the world goes from a play record
 * through UiGameEnterWorld and UiTravelChooseForPlay to UiGameStartTravel; later events then bring
 * the loading screen, the map and the view. Leaving runs back through pWorldLeft, which picks the
 * next screen. Code that destroys all children must run before new dialogs are made.
 */
#include "Products/Zv/Pregame/UiGame.h"
#include "Products/Zv/Pregame/PregameHooks.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pregame/UiAccount.h"
#include "Products/Zv/Pregame/UiAccountEdit.h"
#include "Products/Zv/Pregame/UiCreate.h"
#include "Products/Zv/Pregame/UiPlaceholder.h"
#include "Products/Zv/Pregame/UiSkillOffer.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiApi.h"
#include "Products/Zv/Ui/UiDistrict.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiGmApi.h"
#include "Products/Zv/Ui/UiReconnect.h"
#include "Products/Zv/Ui/UiWait.h"
#include "Base/rtl/File.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndMusic.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Engine/model/Model.h"
#include "client/game/CharCliMove.h"
#include "Products/Zv/Pregame/UiChModel.h"
#include "Products/Zv/Ui/UiChSummary.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiTravel.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstTable.h"
#include "client/game/Friend.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "client/net/DnApi.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"
#include "Products/Zv/Ui/UiRoot.h"

namespace {

// Flags of the game root.
enum : uint32_t {
    // Set while a character is being created. As long as it stands, leaving the world uploads no
    // summary and the loading screen event is ignored, so it must be cleared before the new
    // character enters the world.
    kFlagNewCharacter = 1,
    // Remembers whether the kind word was nonzero between pNewCharacter and pCreationStart, since
    // the creation screen is only built once the connection is up.
    kFlagKindWord = 2,
    // Makes pWorldLeft log out to the login screen; without it, and with no creation under way,
    // the character selection is shown.
    kFlagToLogin = 4,
    // Changes only the reported state, from UI_STATE_GAME to UI_STATE_GAME_RETURNING while the
    // view lives. It goes away when the pregame or loading screen resets all flags.
    kFlagLeavePending = 8,
};

constexpr uint32_t kHomeMap = 549;
constexpr uint32_t kUrlAccount = 48;

// Modes told to the download front end through DnSetMode. Character creation runs under the store
// mode as well.
constexpr uint32_t kLoadPregame = 1, kLoadStore = 2, kLoadLoading = 3, kLoadMap = 4;
constexpr uint32_t kStyleScreen = FRAME_STYLE_FILL_PARENT;
constexpr uint32_t kPrefTerritory = 21;
constexpr uint32_t kPrefSkillOffer = 37;
constexpr uint32_t kTextLanguageRefused = 1382, kTextReconnectAsk = 47344;
constexpr uint32_t kOptionTravelMap = 49;
constexpr uint32_t kMapTypeNoTravel = 21;
constexpr uint32_t kMapTypeGuildHall = 4, kGuildHallStatus = 40;
// Largest encoded summary that is sent: 256 bytes still go out, 257 are logged and dropped.
constexpr uint32_t kSummaryBytes = 256;
// Request kinds of the error dialogs.
constexpr uint32_t kRequestConnect = 29, kRequestWorld = 31;
constexpr uint32_t kCodeDisconnected = 7;
constexpr uint32_t kTextReconnectLost = 47342, kTextReconnectOffer = 47343;
constexpr uint32_t kTextReconnectFailed = 47358;

// State shared by the whole file. One game root may exist at a time; count guards that, and
// pDestroy puts every field back to its default so that a new root can start.
struct UiGameModule {
    uint32_t count = 0;
    uint32_t flags = 0;
    uint32_t loadMode = 0;
    uint32_t loadTicks = 0;
    uint32_t mapLoadFlags = 0;
    // The create arguments of the loading screen {b, a, c} and of character
    // creation {kind word set, pregame frame}.
    uint32_t loadingArgs[3] = {};
    // Kept in the module rather than on the stack because the created frames are handed a pointer
    // to them, which stays valid after the creating function has returned.
    FrWord creationArgs[2] = {};
    UiTravelTarget lastTravel = UiTravelNone();
    UiChSummary summary{};
    // The summary is initialised on first use, by UiGameEnterWorld or UiGameUploadSummary,
    // whichever comes first. pDestroy clears this mark, so the next root initialises it again.
    bool summaryReady = false;
};

UiGameModule& pModule() {
    static UiGameModule m;
    return m;
}

// Word 3 of a map's constant row (0 for a map outside the table).
uint32_t pMapType(uint32_t map) {
    // The range check comes before the lookup, so ids at or past UI_MAP_NONE or the table's end
    // give type 0 without a row being asked for.
    if (map >= UI_MAP_NONE || map >= ConstTableRowCount(CONST_TABLE_MAP)) return 0;
    const ConstMapRow* row = ConstMissionGetMap(map);
    return row ? row[3] : 0;
}

FrameId pChild(FrameId game, uint32_t id) { return FrGetChild(game, id); }
FrameId pPregame(FrameId game) { return pChild(game, UI_GAME_CHILD_PREGAME); }

// A frame being destroyed can still be found as a child. Treating it as absent lets state and
// start checks ignore a screen that is on its way out.
bool pLive(FrameId f) { return f != 0 && !FrIsDestroying(f); }

// Collects the live children into a bit mask, child 3 giving bit 3 (value 8), and asks the pregame
// frame for its own state only if it lives. The default stands when the frame does not fill in an
// answer.
UiState pState(FrameId game) {
    uint32_t children = 0;
    for (uint32_t id = 0; id < 18; ++id)
        if (pLive(pChild(game, id))) children |= 1u << id;
    uint32_t pregame = UI_STATE_PREGAME;
    if (children & (1u << UI_GAME_CHILD_PREGAME))
        FrSendMsg(pPregame(game), UI_PREGAME_MSG_GET_STATE, reinterpret_cast<FrWord>(&pregame), 0);
    return UiGameDeriveState(children, pModule().flags & kFlagLeavePending, pregame);
}

// Blocks or frees input to the screens that exist, used with 0 while a wait dialog is up.
// pChildNotify calls it with 1 when that dialog is cancelled or destroyed.
void pEnableScreens(FrameId game, uint32_t on) {
    for (uint32_t id : {UI_GAME_CHILD_CHAR_CREATE, UI_GAME_CHILD_PREGAME, UI_GAME_CHILD_VIEW})
        if (FrameId c = pChild(game, id)) FrEnable(c, on);
}

// Restarts the tick count. If the mode changes twice before the second tick, the download front
// end hears only the later one.
void pSetLoadMode(FrameId game, uint32_t mode) {
    UiGameModule& m = pModule();
    m.loadMode = mode;
    m.loadTicks = 0;
    FrSubscribe(game, FR_MSG_TIME_TICK);
}

// The download front end hears of the mode on the second tick after the change.
void pLoadTick(FrameId game) {
    // After a change the first tick raises loadTicks to 1 and returns; the second reaches 2, tells
    // the mode and ends the subscription. A third tick would mean the subscription outlived its
    // purpose, which the assertion catches.
    UiGameModule& m = pModule();
    ++m.loadTicks;
    ASSERTMSG(m.loadTicks < 3, "UiGame: load-screen ticks past the second");
    if (m.loadTicks < 2) return;
    DnSetMode(m.loadMode);
    if (m.loadMode == kLoadPregame) DnCancelPending();
    FrUnsubscribe(game, FR_MSG_TIME_TICK);
}

void pMessageBox(FrameId game, uint32_t child, uint32_t style, EncodedText text) {
    // An older box under the same child id is dropped first, so a new text replaces the old one
    // instead of sitting beside it.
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
    // Clears the flags and all children before building the login, so nothing of a former
    // session's screens remains. Callers that want to show a box must create it after this
    // returns.
    m.flags = 0;
    pSetLoadMode(game, kLoadPregame);
    FrDestroyChildren(game);
    const char16_t* email = MsCliGetEmail();
    FrCreate(game, FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_PREGAME, UiPregameProc,
             reinterpret_cast<FrWord>(email ? email : u""), nullptr);
    // Automatic login with the start-up's account, password and character.
    const ClientConfig* config = UiGetClientConfig();
    // Needs a known email, a configured character and a start-up password. If one of them is
    // lacking, the login screen simply stays open for the user.
    if (email && email[0] && config->character[0]) {
        char16_t password[256];
        if (UiTakeStartPassword(password, 256)) {
            const FrWord record[3] = {reinterpret_cast<FrWord>(email),
                                      reinterpret_cast<FrWord>(password),
                                      reinterpret_cast<FrWord>(config->character)};
            // The record points at the password on this stack frame, so the receiver must use it
            // during the message; the buffer is wiped right after.
            FrSendMsg(pPregame(game), UI_PREGAME_MSG_AUTO_LOGIN, reinterpret_cast<FrWord>(record),
                      0);
            MemWipe(password, sizeof(password));
        }
    }
    FrBroadcast(UI_EVENT_LOGIN_SHOWN, 0, 0);
}

// The session ends before the login screen is rebuilt. As pEnterPregame destroys every child,
// callers need not remove their own dialogs beforehand.
void pLogout(FrameId game) {
    FriendSetStatus(0);
    GcLogout();
    FrBroadcast(UI_EVENT_GAME_LOGIN, 0, 0);
    pEnterPregame(game);
}

// Unlike pLogout this keeps the account logged in: GcLogout is not called, and the pregame frame
// gets 0 instead of an email pointer. Automatic login is not tried here.
void pShowCharacterSelection(FrameId game) {
    UiGameModule& m = pModule();
    FriendSetStatus(0);
    FrBroadcast(UI_EVENT_GAME_LOGIN, 0, 0);
    m.flags = 0;
    pSetLoadMode(game, kLoadPregame);
    FrDestroyChildren(game);
    FrCreate(game, FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_PREGAME, UiPregameProc, 0, nullptr);
}

// Hides the pregame content and opens the account screen over it; notice 6 from that screen brings
// the content back through pShowPregameAgain. Each child id other than the account creation one
// gets the editing procedure.
void pOpenAccount(FrameId game, uint32_t child, uint32_t style, FrWord arg) {
    FrSendMsg(pPregame(game), UI_PREGAME_MSG_SHOW, 0, 0);
    // A finished account screen stays (fading out) until the next one opens.
    if (const FrameId old = pChild(game, child)) FrDestroy(old);
    const FrameProc proc = child == UI_GAME_CHILD_ACCOUNT_CREATE ? ActCreate : ActEdit;
    FrCreate(game, style | FRAME_STYLE_FILL_PARENT, child, proc, arg, nullptr);
}

void pShowPregameAgain(FrameId game) { FrSendMsg(pPregame(game), UI_PREGAME_MSG_SHOW, 1, 0); }

const UiGameHooks& pGameHooks() { return PregameGetHooks().game; }

// The pregame frame is kept, only not rendered and told to hide, so that pLeaveStore can bring it
// back without a new login. Without a store procedure in the hooks a placeholder fills the screen.
void pOpenStore(FrameId game, FrWord arg) {
    DnCancelRequests();
    pSetLoadMode(game, kLoadStore);
    FrEnableRender(pPregame(game), 0);
    FrSendMsg(pPregame(game), UI_PREGAME_MSG_SHOW, 0, 0);
    const FrameProc store = UiGameGetHooks().storeProc;
    FrCreate(game, FRAME_STYLE_VIEWPORT | FRAME_STYLE_FILL_PARENT, UI_GAME_CHILD_STORE,
             store ? store : UiPlaceholderProc, arg, nullptr);
}

void pLeaveStore(FrameId game) {
    FrDestroy(pChild(game, UI_GAME_CHILD_STORE));
    FrEnableRender(pPregame(game), 1);
    pShowPregameAgain(game);
    FrSendMsg(pPregame(game), 76, 0, 0);
}

// Only asks for the connection and shows a cancellable wait dialog. The creation screen follows in
// pCreationStart when the connection reports ready, which relies on the two flags set here.
void pNewCharacter(FrameId game, uint32_t kindWord) {
    UiGameModule& m = pModule();
    FrDestroy(pChild(game, UI_GAME_CHILD_WAIT));
    FrCreate(game, 0, UI_GAME_CHILD_WAIT, DlgNetCancel, 0, nullptr);
    // Comes after the old wait dialog is dropped, because the destroyed notice of a wait dialog
    // enables the screens again.
    pEnableScreens(game, 0);
    m.flags |= kFlagNewCharacter;
    m.flags = kindWord ? m.flags | kFlagKindWord : m.flags & ~kFlagKindWord;
    MsCliConnectCreation(kindWord);
}

bool pKeyZero(const uint8_t* key) {
    for (uint32_t i = 0; i < 16; ++i)
        if (key[i]) return false;
    return true;
}

void pReconnectDialog(FrameId game, uint32_t child, uint32_t countdown, uint32_t textId);

// The login screen handed up the accepted login's record (the server
// client's login answer).
void pLoginCompleted(FrameId game, const GcLoginRecord* r) {
    if (!r) {
        LogPrintfA(kLogError, "UiGame: login completed without its record");
        return;
    }
    UiContextSetKey(r->gameKey);
    // The account's state is reset before its preferences are loaded, and the load must precede
    // the skill offer check further down, which reads one of them.
    PrResetAccount();
    GuCliReset();
    FrBroadcast(GU_EVENT_LEFT, 0, 0);
    if (r->account[0]) MsCliSetEmail(r->account);
    Array<uint8_t> prefs;
    GcGetAccountPrefs(&prefs);
    PrLoadAccountData(prefs.Count(), prefs.Data());
    prefs.Free();
    FrSendMsg(pPregame(game), 74, reinterpret_cast<FrWord>(r), 0);
    const int32_t territory = static_cast<int32_t>(GcGetAccountTerritory());
    if (territory == -1 && pKeyZero(r->gameKey))
        pOpenAccount(game, UI_GAME_CHILD_ACCOUNT_EDIT, 0x1000, 0);
    PrSetNumber(kPrefTerritory, static_cast<uint32_t>(territory));
    const int32_t language = UiLanguageGetChosen(UI_LANGUAGE_TEXT);
    uint32_t reason = 0;
    // A negative choice means there is nothing to check. The language number was read before the
    // reset to defaults, so the message can still name the refused language; only reason 1 shows
    // that message, other reasons reset silently.
    if (language >= 0 && !UiLanguageIsAllowed(uint32_t(language), UI_LANGUAGE_TEXT, &reason)) {
        UiLanguageResetToDefaults();
        if (reason == 1) {
            const EncodedText name = TextEncodeId(LangGetNameText(uint32_t(language)));
            UiErrorMsgBoxCreate(
                game, UI_GAME_CHILD_BOX,
                TextEncodeFmt(kTextLanguageRefused, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END), 0, 0);
        }
    }
    GcCharInfo info{};
    // Asks only if the login names a character, its information is found and a reconnect record
    // exists for it. The description field serves as the character key, as it does in
    // pReconnectCurrent.
    if (r->character[0] && GcGetCharacterInfo(r->character, &info) &&
        MsCliHasReconnectRecord(info.description))
        pReconnectDialog(game, UI_GAME_CHILD_RECONNECT_ASK, 0, kTextReconnectAsk);
    // The check for an existing child keeps a second completed login from stacking another offer
    // on the first.
    if (PrGetFlag(kPrefSkillOffer) && !pChild(game, UI_GAME_CHILD_SKILL_OFFER))
        FrCreate(game, 0, UI_GAME_CHILD_SKILL_OFFER, ActDlgConciseSkillTextOffer, 0, nullptr);
}

// Makes the chosen character current, then enters the world without naming a map or guild, which
// leaves the destination to the start options and the summary.
void pPlay(FrameId game, const UiPlayRecord* r) {
    if (!r) return;
    MsCliSetCharacterKey(r->key);
    // One unit longer than the 20 copied and zeroed beforehand, so a name that fills all 20 units
    // is still terminated.
    char16_t name[21] = {};
    for (uint32_t i = 0; i < 20; ++i) name[i] = r->name[i];
    MsCliSetCharacterName(name);
    UiGameEnterWorld(game, UI_MAP_NONE, nullptr, r->friendStatus, r->summarySize, r->summary);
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
            pLoginCompleted(game, reinterpret_cast<const GcLoginRecord*>(n->word1));
            break;
        case 12:
            pPlay(game, reinterpret_cast<const UiPlayRecord*>(n->word1));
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
void pReconnectCurrent(FrameId game);

// The child id is looked at before the code because the children reuse the same numbers: 6 logs
// out from character creation, leaves the store, and accepts in the reconnect dialogs.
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
                // Sent with word 0, which this root's own handler for the event ignores, so the
                // broadcast changes none of the root's leave flags.
                FrBroadcast(UI_EVENT_RETURN_PREGAME, 0, 0);
            }
            if (n->code == 8 && n->word1) {
                const auto* r = reinterpret_cast<const UiNewCharacterRecord*>(n->word1);
                // Must be cleared before the world is entered: while the flag is set, UiGameProc
                // would ignore the loading screen event and pViewStart could find no loading
                // screen.
                m.flags &= ~kFlagNewCharacter;
                MsCliSetCharacterKey(r->key);
                char16_t name[21] = {};
                for (uint32_t i = 0; i < 20; ++i) name[i] = r->name[i];
                MsCliSetCharacterName(name);
                // The record's map is passed on explicitly and therefore wins over the summary's
                // last map. Friend status 4 becomes 1 in UiGameEnterWorld.
                UiGameEnterWorld(game, r->map, nullptr, 4, r->summarySize, r->summary);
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
            // However the dialog goes away, the screens become usable again. Code 7 is the cancel:
            // it also stops the connection attempt, and for a travel announces the return to the
            // selection.
            if (n->code == FR_NOTIFY_DESTROYED) {
                pEnableScreens(game, 1);
            } else if (n->code == 7) {
                MsCliCancelConnect();
                pEnableScreens(game, 1);
                FrDestroy(n->frame);
                if (n->childId == UI_GAME_CHILD_TRAVEL_WAIT)
                    FrBroadcast(UI_EVENT_BACK_TO_SELECTION, 0, 0);
            }
            break;
        case UI_GAME_CHILD_RECONNECT:
            // Accepting tries to reconnect, with a logout if that fails at once. Declining forgets
            // the record and logs out, and the logout removes this dialog with the other children.
            if (n->code == 6) {
                FrDestroy(n->frame);
                pReconnect(game, 1);
            } else if (n->code == 7) {
                MsCliDeleteReconnectRecord();
                pLogout(game);
            }
            break;
        case UI_GAME_CHILD_RECONNECT_ASK:
            // The question asked at login. Here the account stays logged in either way, so the
            // dialog has to be destroyed by hand in both branches.
            if (n->code == 6) {
                FrDestroy(n->frame);
                pReconnectCurrent(game);
            } else if (n->code == 7) {
                FrDestroy(n->frame);
                MsCliDeleteReconnectRecord();
            }
            break;
        case UI_GAME_CHILD_QUESTION:
            if (n->code == 6) pLogout(game);
            if (n->code == 7) pShowCharacterSelection(game);
            break;
        case UI_GAME_CHILD_ERROR:
            if (n->code == 6) {
                pLogout(game);
                FrBroadcast(UI_EVENT_BACK_TO_SELECTION, 0, 0);
            } else if (n->code == 7) {
                // A retry puts up a fresh wait dialog and blocks the screens, as UiGameStartTravel
                // does, then repeats the connection with the target the client already holds.
                FrDestroy(pChild(game, UI_GAME_CHILD_TRAVEL_WAIT));
                FrCreate(game, 0, UI_GAME_CHILD_TRAVEL_WAIT, DlgNetCancel, 0, nullptr);
                pEnableScreens(game, 0);
                MsCliRetryConnect();
            }
            break;
        case UI_GAME_CHILD_BOX_RETRY:
            if (n->code == DLGMSG_NOTIFY_BTN6) {
                // Repeats the last travel from a copy, since UiGameStartTravel overwrites
                // m.lastTravel from its argument.
                const UiTravelTarget t = m.lastTravel;
                UiGameStartTravel(game, &t, 0);
            } else if (n->code == DLGMSG_NOTIFY_BTN4) {
                FrBroadcast(UI_EVENT_BACK_TO_SELECTION, 0, 0);
            }
            break;
        default:
            break;
    }
}

// The reconnect dialog (child 9 or 10), with or without its countdown.
void pReconnectDialog(FrameId game, uint32_t child, uint32_t countdown, uint32_t textId) {
    FrDestroy(pChild(game, child));
    // These arguments live on the stack, so the dialog must take what it needs while it is being
    // created.
    UiReconnectArgs args = {countdown, TextEncodeId(textId)};
    FrCreate(game, UI_RECONNECT_STYLE, child, UiReconnectProc, reinterpret_cast<FrWord>(&args),
             nullptr);
}

uint32_t pHasReconnectRecord() {
    const uint8_t* key = MsCliGetCharacterKey();
    return key && MsCliHasReconnectRecord(key);
}

// A reconnect that fails at once logs out (child 9 only) and says so.
void pReconnect(FrameId game, uint32_t logoutOnFailure) {
    // When the attempt starts, its outcome arrives later as a connection result. On immediate
    // failure the logout has to come before the box, as it destroys every child of the root.
    if (MsCliReconnect()) return;
    if (logoutOnFailure) pLogout(game);
    UiErrorMsgBoxCreate(game, UI_GAME_CHILD_ERROR_BOX, TextEncodeId(kTextReconnectFailed), 0, 0);
}

// Reconnects the character the account last played (the dialog offered at login).
void pReconnectCurrent(FrameId game) {
    GcCharInfo info{};
    // Refreshes key and name from the account's character list. With no current name, or one the
    // list does not know, the key and name already set stay in use.
    if (const char16_t* name = MsCliGetCharacterName(); name && name[0]) {
        if (GcGetCharacterInfo(name, &info)) {
            MsCliSetCharacterKey(info.description);
            MsCliSetCharacterName(info.name);
        }
    }
    FrBroadcast(UI_EVENT_GAME_LOGIN, 1, 0);
    FriendSetStatus(1);
    pReconnect(game, 0);
}

// Leaving the world: the summary for no map, the local composite dropped,
// the map unloaded.
void pLeaveWorld() {
    UiGameModule& m = pModule();
    // The summary goes first because it is built from the composite that is dropped below. It is
    // skipped during creation or when a listener answers the broadcast query; with no answer the
    // value stays 0 and the upload happens.
    if (!(m.flags & kFlagNewCharacter)) {
        uint32_t creating = 0;
        FrBroadcast(CR_QUERY_CANCELLED, reinterpret_cast<FrWord>(&creating), 0);
        if (!creating) UiGameUploadSummary(UI_MAP_NONE);
    }
    CpsSetPlayerComposite(nullptr);
    if (MapIsLoaded()) {
        // Every view goes with the world it showed.
        AvShutdown();
        MapUnload();
    }
}

// The game world was left (code of the leaving).
void pWorldLeft(FrameId game, uint32_t code) {
    // Tears the world down, then decides what follows. The tests run in order and the first match
    // wins: a creation that keeps its world, a connection under way, a cancelled creation, a lost
    // connection that can be resumed, and last the login or the character selection.
    UiGameModule& m = pModule();
    FrDestroy(pChild(game, UI_GAME_CHILD_VIEW));
    if (UiGmApiGet().skillImageCacheTrim) UiGmApiGet().skillImageCacheTrim(100);
    UiDistrictCountsExpire();
    pLeaveWorld();
    uint32_t keepsWorld = 0;
    FrBroadcast(CR_QUERY_CONFIRMING, reinterpret_cast<FrWord>(&keepsWorld), 0);
    if (keepsWorld) return;
    // The connection left for another one under way (a created character
    // played from its creation server): that one decides what follows.
    if (MsCliIsBusy()) return;
    uint32_t creating = 0;
    FrBroadcast(CR_QUERY_CANCELLED, reinterpret_cast<FrWord>(&creating), 0);
    // A cancelled creation returns to the pregame frame that stayed beneath it, so that frame gets
    // a message and is not rebuilt.
    if (creating) {
        FrDestroy(pChild(game, UI_GAME_CHILD_CHAR_CREATE));
        FrSendMsg(pPregame(game), 64, 0, 0);
        pSetLoadMode(game, kLoadPregame);
        return;
    }
    // Returns without building a screen: the dialog's answer, handled in pChildNotify, either
    // reconnects or logs out.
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
    // Codes 0 and 1 end quietly. The dialog for the others is created last, since both branches
    // above destroy all children.
    if (code != 0 && code != 1) {
        const uint32_t record[1] = {code};
        UiErrorDialogCreate(game, UI_GAME_CHILD_ERROR_BOX, kRequestWorld, record);
    }
}

// A connection failed: {code, six words, result}.
void pConnectionError(FrameId game, const uint32_t* words) {
    // Ends the travel wait first, for every code; code 0 needs nothing more. For the others the
    // creation wait goes too, and the code decides between reconnect offer, logout, account screen
    // and error dialog.
    UiGameModule& m = pModule();
    FrDestroy(pChild(game, UI_GAME_CHILD_TRAVEL_WAIT));
    const uint32_t code = words[0];
    if (code == 0) return;
    FrDestroy(pChild(game, UI_GAME_CHILD_WAIT));
    // With a record at hand the dialog is shown with its countdown. Past this point the record is
    // given up, so later failures no longer offer a reconnect.
    if ((code == 5 || code == 187) && pHasReconnectRecord()) {
        pReconnectDialog(game, UI_GAME_CHILD_RECONNECT, 1, kTextReconnectOffer);
        return;
    }
    MsCliDeleteReconnectRecord();
    // Shows no dialog. During character creation it does not log out either, which leaves the user
    // on the current screens.
    if (code == 1) {
        if (!(m.flags & kFlagNewCharacter)) pLogout(game);
    } else if (code == 106 || code == 116) {
        pOpenAccount(game, UI_GAME_CHILD_ACCOUNT_EDIT, 0x1000, 0);
        UiErrorMsgBoxCreate(game, UI_GAME_CHILD_BOX, TextEncodeId(1260), 0, 0);
    } else {
        // The whole result is passed on for the dialog's text. Its answers return through
        // pChildNotify: 6 logs out, 7 tries the connection again.
        UiErrorDialogCreate(game, UI_GAME_CHILD_ERROR, kRequestConnect, words);
    }
}

// The game view starts. A second start or a start without the loading
// screen comes from the server's messages: logged and ignored.
void pViewStart(FrameId game) {
    UiGameModule& m = pModule();
    if (pLive(pChild(game, UI_GAME_CHILD_VIEW))) {
        LogPrintfA(kLogError, "UiGame: the game view started while one exists");
        return;
    }
    const FrameId loading = pChild(game, UI_GAME_CHILD_LOADING);
    // Bit 0 of the map's load flags allows a start without a loading screen. Otherwise a live
    // loading screen is required, because its closing is part of the start.
    if (!(m.mapLoadFlags & 1) && !pLive(loading)) {
        LogPrintfA(kLogError,
                   "UI_MSG_AGENT_INIT_REPORTING was received while there was no load screen. "
                   "(s_flags = %u) (s_missionConnectFlags = %u)",
                   m.flags, m.mapLoadFlags);
        return;
    }
    // Clears the ids 1 to 17 in one sweep, whichever screens or dialogs hold them; child 0 is not
    // touched.
    for (uint32_t id = 1; id <= 17; ++id) FrDestroy(pChild(game, id));
    // The game view through the program's table (an empty frame without one).
    const FrameProc viewProc = UiGmApiGet().viewProc ? UiGmApiGet().viewProc : UiPlaceholderProc;
    const FrameId view =
        FrCreate(game, kStyleScreen, UI_GAME_CHILD_VIEW, viewProc, m.mapLoadFlags, nullptr);
    FrSetZOrder(view, -1);
    if (!(m.mapLoadFlags & 1)) FrSendMsg(loading, 64, 0, 0);
    DnProgressAllow(1);
    if (UiGmApiGet().dnStatEnable) UiGmApiGet().dnStatEnable(1);
    // An outpost or town visit is remembered as the last district.
    const uint32_t mapType = MsCliGetMapType();
    // Each number is stored only within its range. Language 20 with territory -1 skips preferences
    // 3 and 4 but writes 5 and 6; territory -2 writes neither 5 nor 6; language 5 with territory 2
    // writes all four.
    if (MsCliGetInstanceType() == 0 && mapType != 4 && mapType != 19) {
        const uint32_t language = MsCliGetDistrictRegion();
        const int32_t territory = static_cast<int32_t>(GcGetTerritory());
        if (language < 18) PrSetNumber(3, language);
        if (territory >= 0 && territory < 7) PrSetNumber(4, uint32_t(territory));
        if (territory != -2) {
            PrSetNumber(5, language);
            PrSetNumber(6, uint32_t(territory));
        }
    }
}

// The loading screen {a, b, c} through the program's table (an empty frame without one).
void pLoadingScreen(FrameId game, const uint32_t* words) {
    UiGameModule& m = pModule();
    // Also drops a pending leave, so the state reported after the next view start is the plain
    // game state again.
    m.flags = 0;
    DnProgressAllow(0);
    if (UiGmApiGet().dnStatEnable) UiGmApiGet().dnStatEnable(0);
    FrDestroyChildren(game);
    uint32_t* args = m.loadingArgs;
    // The first two words change places: {10, 20, 30} becomes {20, 10, 30}. Without words all
    // three are 0.
    args[0] = words ? words[1] : 0;
    args[1] = words ? words[0] : 0;
    args[2] = words ? words[2] : 0;
    const FrameProc proc = UiGmApiGet().loadingProc ? UiGmApiGet().loadingProc : UiPlaceholderProc;
    const FrameId f = FrCreate(game, kStyleScreen, UI_GAME_CHILD_LOADING, proc,
                               reinterpret_cast<FrWord>(args), nullptr);
    FrSetZOrder(f, 0);
    pSetLoadMode(game, kLoadLoading);
}

// The map load: the map file named by the event, its mission id and music.
void pMapLoad(FrameId game, UiMapLoadRecord* r) {
    // Tells the load mode at once instead of on the second tick, and ends the tick count that the
    // loading screen may have started. The old map's views and sounds are stopped before the new
    // map is loaded.
    UiGameModule& m = pModule();
    FrUnsubscribe(game, FR_MSG_TIME_TICK);
    m.loadMode = kLoadMap;
    DnSetMode(kLoadMap);
    SndStopAll(500);
    // Map file 0 names no file: "(null)" asks for the default map.
    char16_t name[8] = u"(null)";
    if (r->map) FileMakeName(r->map, name);
    // The agent views hold overlays on the map being replaced: they go first.
    AvShutdown();
    const uint32_t ok = MapLoad(name, 0, nullptr, 0);
    // Reported for success and failure alike. On failure the load flags, mission id and music
    // selector keep their former values.
    if (r->result) *r->result = ok;
    if (!ok) return;
    // Bit 0 is read again by pViewStart and by the load close event, so it must be stored before
    // either of them arrives.
    m.mapLoadFlags = r->flags;
    MapSetMissionId(r->missionId);
    SndSetMusicSelector(r->missionId);
    if (!r->musicOff) SndSetMusicState(1, 0);
    MapRect rect{};
    // Without a rectangle rect stays all zero, the agent and walking bounds are left as they were,
    // and the fallback view position below becomes the origin.
    if (MapGetRect(&rect)) {
        const AgRect bounds{rect.minX, rect.minY, rect.maxX, rect.maxY};
        AgWorldSetBounds(&bounds);
        // Walking to a point stays inside the map.
        CharCliMoveSetMapRect(rect.minX, rect.minY, rect.maxX, rect.maxY);
    }
    // The agent views start afresh with the new map: the agents the server
    // reports for it come after this.
    AvInit();
    // The first view: the player's start as the game view gives it, looking
    // along the negated start direction; without a view, the middle of the
    // map on its ground, looking along +y.
    float start[3] = {(rect.minX + rect.maxX) / 2, (rect.minY + rect.maxY) / 2, 0.0f};
    float direction[3] = {0.0f, -1.0f, 0.0f};
    const auto viewStart = UiGmApiGet().viewGetStartPosition;
    if (!viewStart || !viewStart(r->position, start, r->size, direction)) {
        const MapPoint middle{start[0], start[1], 0};
        if (!MapQueryAltitude(&middle, &start[2], 0.0f, nullptr)) start[2] = 0.0f;
    }
    // The direction is negated here, so the default (0, -1, 0) looks along +y.
    ModelViewChanged(start[0], start[1], start[2], -direction[0], -direction[1], -direction[2]);
}

// Character creation starts once its connection is up.
void pCreationStart(FrameId game) {
    // The wait dialog goes in any case. A ready connection without the creation flag is ignored,
    // and one that arrives while another screen is up, or while the pregame frame is not at the
    // kind choice, is logged and refused.
    UiGameModule& m = pModule();
    FrDestroy(pChild(game, UI_GAME_CHILD_WAIT));
    if (!(m.flags & kFlagNewCharacter)) return;
    if (pLive(pChild(game, UI_GAME_CHILD_CHAR_CREATE)) || pState(game) != UI_STATE_NEWCHAR_KIND) {
        LogPrintfA(kLogError, "UiGame: character creation started out of turn (state %u)",
                   uint32_t(pState(game)));
        return;
    }
    DnCancelRequests();
    pSetLoadMode(game, kLoadStore);
    // The pregame frame is told and kept, not destroyed: the creation screen receives its id in
    // args[1], and a cancelled creation returns to it.
    FrSendMsg(pPregame(game), 65, 0, 0);
    FrWord* args = m.creationArgs;
    args[0] = (m.flags & kFlagKindWord) ? 1 : 0;
    args[1] = pPregame(game);
    const FrameId f = FrCreate(game, kStyleScreen, UI_GAME_CHILD_CHAR_CREATE, CharCreate,
                               reinterpret_cast<FrWord>(args), u"CharCreate");
    FrSetZOrder(f, 1);
}

// Start-up email and character override the current ones where configured. With neither map, guild
// nor summary given, the travel goes to the start options' map, or to map 0.
void pPlayAgain(FrameId game) {
    const ClientConfig* config = UiGetClientConfig();
    if (config->email[0]) MsCliSetEmail(config->email);
    if (config->character[0]) MsCliSetCharacterName(config->character);
    UiGameEnterWorld(game, UI_MAP_NONE, nullptr, 4, 0, nullptr);
}

// Sets up the root once. Events are subscribed before the listener starts, and the configured
// email is set before pEnterPregame, which reads it for the login screen and the automatic login.
void pCreate(FrameId game) {
    UiGameModule& m = pModule();
    ASSERTMSG(m.count == 0, "UiGame: a second game root");
    m.count = 1;
    static const uint32_t kEvents[] = {
        MS_EVENT_VIEW_START,     UI_EVENT_VIEW_START_ONCE, UI_EVENT_LOAD_CLOSE,
        UI_EVENT_CANCEL_PENDING, MS_EVENT_CREATION_READY,  MS_EVENT_MAP_LOAD,
        UI_EVENT_SUMMARY_UPLOAD, UI_EVENT_RETURN_PREGAME,  MS_EVENT_WORLD_LEFT,
        MS_EVENT_LOADING_SCREEN, MS_EVENT_CONNECT_RESULT,  UI_EVENT_CONNECT_FOLLOWUP,
        UI_EVENT_RETRY_QUESTION, UI_EVENT_NOTICE,          UI_EVENT_PLAY_AGAIN,
        UI_EVENT_GET_STATE,      UI_EVENT_TRAVEL_HOME,     UI_EVENT_TRAVEL_GUILD,
        UI_EVENT_TRAVEL_BASE,    UI_EVENT_TRAVEL_RETURN,   UI_EVENT_TRAVEL_DISTRICT};
    for (uint32_t e : kEvents) FrSubscribe(game, e);
    FriendStart();
    MsCliStartListener();
    const ClientConfig* config = UiGetClientConfig();
    if (config->email[0]) MsCliSetEmail(config->email);
    if (UiGmApiGet().skillImageCacheAddRef) UiGmApiGet().skillImageCacheAddRef();
    pEnterPregame(game);
}

// The world is left first because the upload within it still needs the summary and the client's
// state. Only then are the services stopped, the summary shut down and the module reset.
void pDestroy() {
    UiGameModule& m = pModule();
    pLeaveWorld();
    MsCliStopListener();
    FriendStop();
    UiChSummaryShutdown(&m.summary);
    if (UiGmApiGet().skillImageCacheRelease) UiGmApiGet().skillImageCacheRelease();
    m = UiGameModule{};
}

}  // namespace

// Starting value for the other target makers, so fields that a kind of travel does not use hold
// their neutral values.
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

const UiGameHooks& UiGameGetHooks() { return pGameHooks(); }

// Copies the four key words, so the caller's key need not outlive the call.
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

// The order is the precedence. Creation, store and account screens lie over a pregame frame that
// still exists, so they are tested before it: creation and pregame together give
// UI_STATE_CHARCREATE. A pregame state other than the three listed is reported as plain
// UI_STATE_PREGAME.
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

// Remembers the target for a later retry, then takes one of two ways: a request to the server
// while in the world, or a new mission connection behind a wait dialog. The target must not be
// null.
void UiGameStartTravel(FrameId game, const UiTravelTarget* target, uint32_t flag) {
    UiGameModule& m = pModule();
    m.lastTravel = *target;
    if (MsCliIsConnected() && !MsCliIsObserving() && !MsCliGetLoadStateBit0()) {
        // In the game world the server moves the character.
        switch (target->kind) {
            case UI_TRAVEL_MAP:
                // The language is cut to one byte, so -1 is sent as 255.
                PyCliTravel(target->map, uint32_t(target->territory), target->district,
                            uint32_t(target->language) & 0xFF, flag);
                break;
            case UI_TRAVEL_GUILD: {
                // Spreads the four words into 16 bytes, lowest byte first: word 0 of 0x04030201
                // gives 1, 2, 3, 4. Byte 5 comes from word 1, shifted by 8.
                uint8_t key[16];
                for (uint32_t i = 0; i < 16; ++i)
                    key[i] = uint8_t(target->guildKey[i / 4] >> (8 * (i % 4)));
                PyCliTravelGuildHall(key, flag);
                break;
            }
            case UI_TRAVEL_RETURN:
                PyCliTravelReturn(flag);
                break;
            default:
                LogPrintfA(kLogError, "UiGame: a travel of kind %u", target->kind);
                break;
        }
        return;
    }
    // Outside the game world: wait for the connection.
    FrDestroy(pChild(game, UI_GAME_CHILD_TRAVEL_WAIT));
    FrCreate(game, 0, UI_GAME_CHILD_TRAVEL_WAIT, DlgNetCancel, 0, nullptr);
    // The screens stay blocked until the wait dialog is cancelled or destroyed, or the pregame is
    // rebuilt.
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

// Picks the destination, the first match winning: the caller's map, the caller's guild, the reset
// option, the map option, the summary's guild, the summary's map, and last map 0. Both guildKey
// and summary may be null.
UiTravelTarget UiTravelChooseForPlay(uint32_t map, const uint32_t guildKey[4],
                                     const UiChSummary* summary) {
    const bool hasKey = guildKey && (guildKey[0] | guildKey[1] | guildKey[2] | guildKey[3]);
    const uint32_t optionMap = ParamGetNumber(kOptionTravelMap);
    UiTravelTarget t;
    if (map != UI_MAP_NONE) {
        t = UiTravelToMap(map);
    } else if (hasKey) {
        t = UiTravelToGuild(guildKey);
    } else if (ParamGetFlag(PARAM_RESETMAP)) {
        t = UiTravelToMap(0);
    } else if (optionMap && optionMap != UI_MAP_NONE) {
        t = UiTravelToMap(optionMap);
    } else if (summary && UiChSummaryHasGuildKey(summary)) {
        uint32_t key[4] = {};
        // The reverse of the unpacking in UiGameStartTravel: bytes 1, 2, 3, 4 become word
        // 0x04030201.
        for (uint32_t i = 0; i < 16; ++i)
            key[i / 4] |= uint32_t(summary->guildKey[i]) << (8 * (i % 4));
        t = UiTravelToGuild(key);
    } else if (summary && summary->mapId != UI_MAP_NONE) {
        // The district of the last visit, when the account may use its territory.
        int32_t territory = 0;
        uint32_t language = 0;
        UiGetTravelDistrict(summary->mapId, &territory, &language);
        if (GcRegionSameGroup(GcGetAccountTerritory(), uint32_t(territory)))
            t = UiTravelToMapDistrict(summary->mapId, 0, int32_t(language), territory);
        else
            t = UiTravelToMap(summary->mapId);
    } else {
        // Reached without a summary, giving map 0, or with a summary that holds no map.
        // UI_MAP_NONE from the latter is turned into map 0 by the check below.
        t = UiTravelToMap(summary ? summary->mapId : 0);
    }
    // Applies to every map target, the caller's own included: an invalid id or a map of type 21 is
    // replaced by map 0. Guild targets pass unchanged.
    if (t.kind == UI_TRAVEL_MAP && (t.map >= UI_MAP_NONE || pMapType(t.map) == kMapTypeNoTravel))
        t = UiTravelToMap(0);
    return t;
}

void UiGetTravelDistrict(uint32_t map, int32_t* territory, uint32_t* language) {
    UiTravelGetDistrict(map, territory, language);
}

void UiGameEnterWorld(FrameId game, uint32_t map, const uint32_t guildKey[4], uint32_t friendStatus,
                      uint32_t summarySize, const uint8_t* summary) {
    UiGameModule& m = pModule();
    FrBroadcast(UI_EVENT_GAME_LOGIN, 1, 0);
    // Status 4 is turned into 1; other values are set as given.
    FriendSetStatus(friendStatus == 4 ? 1 : friendStatus);
    if (!m.summaryReady) {
        UiChSummaryInit(&m.summary);
        m.summaryReady = true;
    }
    const uint32_t decoded =
        summary && summarySize ? UiChSummaryParse(&m.summary, summarySize, summary, nullptr) : 0;
    // A missing or unreadable summary is reset, so the values of a character played before do not
    // leak into this one. The travel choice then gets null instead of the reset record.
    if (!decoded) UiChSummaryReset(&m.summary, 0);
    const UiTravelTarget t = UiTravelChooseForPlay(map, guildKey, decoded ? &m.summary : nullptr);
    UiGameStartTravel(game, &t, 0);
}

// Brings the stored summary up to date from the player's composite and the client's state, then
// sends it. It sends nothing without a composite or a map, so it must run before pLeaveWorld drops
// the composite.
void UiGameUploadSummary(uint32_t map) {
    UiGameModule& m = pModule();
    CpsCompositeInfo info{};
    if (!CpsGetCompositeInfo(nullptr, &info)) return;
    if (map == UI_MAP_NONE) {
        map = MsCliGetMapId();
        if (map == UI_MAP_NONE) return;
    }
    if (!m.summaryReady) {
        UiChSummaryInit(&m.summary);
        m.summaryReady = true;
    }
    const uint32_t agent = CharCliGetControlledAgentId();
    UiChSummaryState st{};
    st.updateLocation = 1;
    st.mapId = map;
    st.locationCode = MsCliGetInstanceWord();
    st.appearance = info.appearance;
    // Campaign and the PvP mark are carried over from the stored summary, so entering the world
    // must have parsed it first for them to be kept.
    st.campaign = m.summary.campaign;
    // At most five components are taken: a count of 7 gives 5, a count of 3 stays 3.
    st.componentCount = info.count < 5 ? info.count : 5;
    st.componentIds = info.ids;
    st.componentValues = info.colors;
    st.componentDyes = info.dyeCounts;
    // Without a controlled agent the secondary profession is given as 0, while the level below
    // falls back to the stored one.
    st.secondaryProfession = agent ? CharCliAgentGetSecondaryProfession(agent) : 0;
    st.level = agent ? CharCliGetLevel(agent) : m.summary.level;
    st.pvpOnly = m.summary.pvpOnly;
    // Takes bit 3 alone: flags of 12 give 1, flags of 7 give 0.
    st.charFlag3 = (CharCliGetFlags8() >> 3) & 1;
    // In the own guild's hall (status 40 and up) the summary keeps the guild's key.
    const uint32_t own = GuCliGetOwnGuildId();
    // The current instance knows its map's type; another map's comes from the table.
    const uint32_t mapType = map == MsCliGetMapId() ? MsCliGetMapType() : pMapType(map);
    // All four conditions must hold, including that the hall belongs to the player's own guild;
    // otherwise the key stays empty in the update, as in another guild's hall.
    if (mapType == kMapTypeGuildHall && own && GuCliGetHallGuild() == own &&
        GuCliGetGuildStatus(0) >= kGuildHallStatus)
        st.guildKey = GuCliGetOwnGuildKey();
    UiChSummaryUpdate(&m.summary, &st);
    Array<uint8_t> bytes;
    UiChSummaryEncode(&m.summary, &bytes);
    if (bytes.Count() <= kSummaryBytes)
        GcSendCharacterSummary(MsCliGetCharacterName(), MsCliGetCharacterKey(), bytes.Count(),
                               bytes.Data());
    else
        LogPrintfA(kLogError, "UiGame: a summary of %u bytes", bytes.Count());
    bytes.Free();
}

UiTravelTarget UiGameGetLastTravel() { return pModule().lastTravel; }
uint32_t UiGameGetLoadMode() { return pModule().loadMode; }
uint32_t UiGameGetMapLoadFlags() { return pModule().mapLoadFlags; }

// Message entry of the root. It returns 0 for every message; answers go through pointers in w.
// Several events carry a pointer there and are ignored when it is null.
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
        case MS_EVENT_WORLD_LEFT:
            pWorldLeft(game, static_cast<uint32_t>(w));
            return 0;
        case MS_EVENT_CONNECT_RESULT:
            if (w) pConnectionError(game, reinterpret_cast<const uint32_t*>(w));
            return 0;
        case UI_EVENT_CANCEL_PENDING:
            MsCliCancelPending();
            return 0;
        case UI_EVENT_VIEW_START:
            pViewStart(game);
            return 0;
        case UI_EVENT_VIEW_START_ONCE:
            // The quiet variant: a view that already lives is passed over here, where the plain
            // start event would log an error.
            if (!pLive(pChild(game, UI_GAME_CHILD_VIEW))) pViewStart(game);
            return 0;
        case UI_EVENT_LOAD_CLOSE:
            // Closes the loading screen only if bit 0 is set. Without that bit pViewStart sends
            // the same message itself, so the two cases do not overlap.
            if (m.mapLoadFlags & 1) FrSendMsg(pChild(game, UI_GAME_CHILD_LOADING), 64, 0, 0);
            return 0;
        case MS_EVENT_CREATION_READY:
            pCreationStart(game);
            return 0;
        case UI_EVENT_MAP_LOAD:
            if (w) pMapLoad(game, reinterpret_cast<UiMapLoadRecord*>(w));
            return 0;
        case UI_EVENT_SUMMARY_UPLOAD:
            UiGameUploadSummary(w ? *reinterpret_cast<const uint32_t*>(w) : UI_MAP_NONE);
            return 0;
        case UI_EVENT_LOADING_SCREEN:
            // Building the loading screen would destroy all children and clear the flags, and with
            // them the character creation under way.
            if (!(m.flags & kFlagNewCharacter))
                pLoadingScreen(game, reinterpret_cast<const uint32_t*>(w));
            return 0;
        case UI_EVENT_PLAY_AGAIN:
            pPlayAgain(game);
            return 0;
        case UI_EVENT_TRAVEL_BASE:
            if (MsCliGetBaseMapId() != UI_MAP_NONE) {
                const UiTravelTarget t = UiTravelToMap(MsCliGetBaseMapId());
                UiGameStartTravel(game, &t, 0);
            }
            return 0;
        case UI_EVENT_RETURN_PREGAME:
            if (w) {
                // The choice in l is kept until pWorldLeft reads it: 0 asks for the login, 1 for
                // the character selection, and another value leaves an earlier choice standing.
                m.flags |= kFlagLeavePending;
                if (l == 0) m.flags |= kFlagToLogin;
                if (l == 1) m.flags &= ~kFlagToLogin;
                // From the game world the request leaves it: the world left
                // then shows the character selection or the login.
                if (pLive(pChild(game, UI_GAME_CHILD_VIEW))) MsCliLeaveWorld();
            }
            return 0;
        case UI_EVENT_NOTICE:
            if (!w) return 0;
            pMessageBox(game, UI_GAME_CHILD_BOX_OK, 0xA2000, reinterpret_cast<EncodedText>(w));
            pSetButton(game, UI_GAME_CHILD_BOX_OK, DLGMSG_SETBUTTON5, 23);
            return 0;
        case UI_EVENT_RETRY_QUESTION:
            if (!w) return 0;
            pMessageBox(game, UI_GAME_CHILD_BOX_RETRY, 0xA5000, reinterpret_cast<EncodedText>(w));
            // Buttons 4 and 6 come back to pChildNotify as the matching notices: 6 repeats the
            // last travel, 4 returns to the selection.
            pSetButton(game, UI_GAME_CHILD_BOX_RETRY, DLGMSG_SETBUTTON4, 26);
            pSetButton(game, UI_GAME_CHILD_BOX_RETRY, DLGMSG_SETBUTTON6, 25);
            return 0;
        case UI_EVENT_GET_STATE:
            if (w) *reinterpret_cast<uint32_t*>(w) = pState(game);
            return 0;
        case UI_EVENT_TRAVEL_HOME: {
            const UiTravelTarget t = UiTravelToMap(kHomeMap);
            // The last argument is handed on to the server request when the character is already
            // in the world; on the connection path it has no effect.
            UiGameStartTravel(game, &t, 1);
            return 0;
        }
        case UI_EVENT_TRAVEL_GUILD: {
            if (!w) return 0;
            const UiTravelTarget t = UiTravelToGuild(reinterpret_cast<const uint32_t*>(w));
            UiGameStartTravel(game, &t, 1);
            return 0;
        }
        case UI_EVENT_TRAVEL_RETURN: {
            const UiTravelTarget t = UiTravelReturn();
            UiGameStartTravel(game, &t, 1);
            return 0;
        }
        case UI_EVENT_TRAVEL_DISTRICT: {
            // {map, territory, language, district}
            if (!w) return 0;
            const auto* a = reinterpret_cast<const uint32_t*>(w);
            // The event's order differs from the parameters': {55, 2, 0, 1} means map 55,
            // territory 2, language 0, district 1.
            const UiTravelTarget t = UiTravelToMapDistrict(a[0], a[3], static_cast<int32_t>(a[2]),
                                                           static_cast<int32_t>(a[1]));
            UiGameStartTravel(game, &t, 1);
            return 0;
        }
        default:
            return 0;
    }
}
