/*
 * Runs the login screen from typed credentials to an accepted account. CLoginDialog collects the
 * credentials, sends them and waits for the answer; on success it notifies CLoginFrame with code
 * 6. The frame copies the reply and walks through the remaining steps in order: account validation
 * if the status asks for it, the agreement, the matrix card, then Finish, which hands the reply to
 * the frame's own parent. A step that is given up logs out and brings the login dialog back.
 * Server answers reach both classes as platform events, and dialogs answer through child
 * notifications.
 */
#include "Products/Zv/Pregame/UiLogin.h"
#include "Products/Zv/Pregame/PregameHooks.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Pregame/UiAccount.h"
#include "Products/Zv/Pregame/UiLoginCtl.h"
#include "Products/Zv/Pregame/UiLoginFollow.h"
#include "Products/Zv/Pregame/UiMotd.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/GmName.h"
#include "Products/Zv/Ui/UiCtlUrl.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiHideBtn.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "client/core/WebPage.h"
#include "client/game/ConstMission.h"
#include "client/game/Friend.h"
#include "client/game/MsCli.h"
#include "client/net/GcAccount.h"

namespace {

// The rating notice: its image list, the reason picture and its text.
constexpr uint32_t kRatingFile = 106033, kRatingBorderFile = 296233, kRatingCell = 2;
constexpr uint32_t kTextRating = 73187, kRatingTextStyle = 0x1000, kRatingFont = 7;
constexpr uint32_t kRatingTextFlags = 8;

// The reason picture's border: a nine-part frame around it, 3 units out at
// the sides, 5 below and 12 above.
uint32_t pRatingBorder(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT && w) {
        const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
        if (p->layerMask & 1u) {
            const float* c = p->clientRect;
            const float rect[4] = {c[0] - 3, c[1] - 5, c[2] + 3, c[3] + 12};
            char16_t name[8];
            FileMakeName(kRatingBorderFile, name);
            const uint32_t tex[2] = {128, 128};
            FrContentAddBorderThirds(msg->frameId, rect, name, tex, 7, 0, 0, nullptr);
        }
    } else if (msg->msgId == FR_MSG_GET_MARGINS && l) {
        *reinterpret_cast<FrameRect*>(l) = FrameRect{9, 10, 9, 3};
        return 0;
    }
    return FrDefProc(msg, w, l);
}

constexpr uint32_t kMsgAutoLogin = 73;  // the pregame frame's {e-mail, password, character}
constexpr uint32_t kTextOptions = 1345, kTextLogin = 173, kTextCreate = 174, kTextForgot = 177;
constexpr uint32_t kTextTerritory = 47364, kTextBadAccount = 1276, kTextValidated = 338;
constexpr uint32_t kTextEmailChanged = 315;
constexpr uint32_t kTextNetDiag = 82770, kNetDiagFadeMs = 100;
// ShowDialog sets a caption only for text ids below this bound.
constexpr uint32_t kTextIdsWithCaption = 100267;
constexpr uint32_t kPageForgot = 17, kLinkSupport = 13;
constexpr uint32_t kStyleLoginBtn = 0x89002, kStyleOptionsBtn = 0x8000;
constexpr uint32_t kBadAccountBoxSize = 500;
constexpr float kTerritoryListHeight = 100;
// The 7 in these three constants means different things: a text language here, a territory in the
// next one, and the number of agreement rows in the last. They must not be merged.
constexpr uint32_t kLanguageTerritoryList = 7;
constexpr uint32_t kTerritoryInternational = 7;
constexpr uint32_t kEulaTerritories = 7;

// ---- Hooks ------------------------------------------------------------------------------

const ActLoginHooks& pHooks() { return PregameGetHooks().login; }

// This and the wrappers below prefer the entry of the hook table and otherwise call the account
// client. Only pRunNetDiag has no fallback, so without a hook it just logs an error.
uint32_t pLogin(const char16_t* account, const char16_t* password, const char16_t* character,
                const char16_t* security, uint32_t usePortal) {
    if (pHooks().login) return pHooks().login(account, password, character, security, usePortal);
    return GcLogin(account, password, character, security, usePortal);
}
void pLogout() { pHooks().logout ? pHooks().logout() : GcLogout(); }
void pRunNetDiag() {
    if (pHooks().runNetDiag)
        pHooks().runNetDiag();
    else
        LogPrintfA(kLogError, "ActDlgLogin: no network diagnostic");
}
void pCancel(uint32_t kind) {
    pHooks().cancelRequests ? pHooks().cancelRequests(kind) : GcCancelRequests(kind);
}
void pMatrixAnswer(const char16_t* a) {
    pHooks().matrixAnswer ? pHooks().matrixAnswer(a) : GcSendLoginCode(a);
}
void pAcceptEula(uint8_t v) { pHooks().acceptEula ? pHooks().acceptEula(v) : GcSetLoginOption(v); }
uint32_t pAccountTerritory() {
    return pHooks().accountTerritory ? pHooks().accountTerritory() : GcGetAccountTerritory();
}
int32_t pServerRegion() {
    // -1 stands for "no region known" throughout, both as the status of the two sources and as the
    // value returned here.
    int32_t region = -1;
    if (pHooks().serverRegion) {
        if (pHooks().serverRegion(&region) == -1) return -1;
    } else if (GcGetServerRegion(&region) == -1) {
        return -1;
    }
    return region;
}

// ---- Territory rows ------------------------------------------------------------------------

struct TerritoryRow {
    // The territory is what SetTerritory matches; the mode is both the value stored with the drop
    // list item and the suffix mode sent to the login control. Row 0 is the fallback when nothing
    // matches.
    uint32_t textId;
    uint32_t territory;
    uint32_t mode;
};
const TerritoryRow kTerritories[] = {{47369, 7, 0}, {47368, 5, 1}, {47759, 6, 2}};

// ---- The platform event of message 60 -------------------------------------------------------

struct Posted {
    uint32_t code;
    uint32_t size;
    const void* data;
};

Posted pPosted(FrWord w) {
    const auto* m = reinterpret_cast<const FrPlatformEventMsg*>(w);
    // A null message becomes an empty record with code 0, so callers need no check of their own.
    // The data pointer refers into the message and must be used or copied while the event is
    // handled.
    if (!m) return {0, 0, nullptr};
    return {m->words[0], m->words[2], m->rest};
}

// A u32 event record; 0 when the record is too short.
bool pWord(const Posted& p, uint32_t* out) {
    // Longer records pass and only their first four bytes are read. On failure *out is left
    // untouched, which is why callers set it beforehand.
    if (p.size < 4 || !p.data) return false;
    *out = ByteLoad32(static_cast<const uint8_t*>(p.data));
    return true;
}

// ---- The login dialog ------------------------------------------------------------------------

void pSetEnabledByControl(FrameId dialog) {
    // The control writes its answer through the pointer in the message. Starting from 0 keeps the
    // login button disabled if no answer comes.
    uint32_t complete = 0;
    FrSendMsg(FrGetChild(dialog, ACT_DLG_LOGIN_CONTROL), ACT_LOGIN_MSG_COMPLETE, 0,
              reinterpret_cast<FrWord>(&complete));
    FrEnable(FrGetChild(dialog, ACT_DLG_LOGIN_BTN_LOGIN), complete);
}

// The account entry form and the state of one login request. Submit disables the form and sets
// waiting, and OnResult either reports success to the parent or leads back to Resume, directly or
// through an error box.
struct CLoginDialog {
    FrameId frame;
    // Set by GC_EVENT_EXTRA_VALUE while a login is waiting and read when the reply arrives, so
    // only a status that comes before the reply travels up with it.
    uint32_t accountStatus;
    uint32_t waiting;
    ActLoginReply reply;

    FrameId Control() const { return FrGetChild(frame, ACT_DLG_LOGIN_CONTROL); }

    // Picks the preset territory and brings the control's suffix mode and the drop list in line
    // with it. Text language 7 gives territory 5; otherwise a server region of 5 or 6 is taken as
    // it is, and everything else becomes 7. With another language and region 6, row 2 is found,
    // mode 2 goes to the control and the list item holding value 2 is selected.
    void SetTerritory(uint32_t language) {
        uint32_t t = kTerritoryInternational;
        if (language == kLanguageTerritoryList) {
            t = 5;
        } else {
            const int32_t region = pServerRegion();
            if (region == 5 || region == 6) t = uint32_t(region);
        }
        uint32_t row = 0;
        for (uint32_t i = 0; i < 3; ++i)
            if (kTerritories[i].territory == t) row = i;
        FrSendMsg(Control(), ACT_LOGIN_MSG_SUFFIX_MODE, kTerritories[row].mode, 0);
        const FrameId list = FrGetChild(frame, ACT_DLG_LOGIN_TERRITORY);
        const uint32_t count = CtlQuery68P(list);
        for (uint32_t i = 0; i < count; ++i)
            if (CtlQuery72Args(list, i) == kTerritories[row].mode)
                FrSendMsg(list, CTLDROPLIST_SELECT, i, 0);
        // Visibility is decided apart from the selection: the list and its label appear only for
        // an install territory of 5 or 6 or for text language 7. A hidden list still has its row
        // selected.
        const int32_t installed = UiLanguageInstallTerritory();
        const uint32_t show =
            installed == 5 || installed == 6 || language == kLanguageTerritoryList ? 1u : 0u;
        FrShow(list, show);
        FrShow(FrGetChild(frame, ACT_DLG_LOGIN_TXT_TERRITORY), show);
    }

    // The order matters: the control must exist and the drop list must be filled before
    // SetTerritory, which sends to the one and searches the other. The enabling of the login
    // button comes last because it needs both the button and the control.
    void OnCreate(FrWord) {
        ActLoginSettings settings{};
        ActLoginSettingsLoad(&settings);
        // The settings live in this function, so the control has to take what it needs from them
        // before OnCreate returns.
        const FrameId control = FrCreate(frame, 0, ACT_DLG_LOGIN_CONTROL, ActLoginWrapper,
                                         reinterpret_cast<FrWord>(&settings), u"Login");
        FrSetZOrder(control, -1);
        const FrameId login =
            FrCreate(frame, kStyleLoginBtn, ACT_DLG_LOGIN_BTN_LOGIN, UiCtlBtn, 0, u"BtnLogin");
        CtlBtnSetText(login, TextEncodeId(kTextLogin));
        const FrameId txt =
            FrCreate(frame, 0, ACT_DLG_LOGIN_TXT_TERRITORY, CtlTextProc,
                     reinterpret_cast<FrWord>(TextEncodeId(kTextTerritory)), u"TxtTerritory");
        FrSetZOrder(txt, 1);
        const FrameId list =
            FrCreate(frame, 0, ACT_DLG_LOGIN_TERRITORY, UiCtlDropListSkin, 0, u"DrpTerritory");
        FrSetZOrder(list, 1);
        const float listHeight = kTerritoryListHeight;
        FrSendMsg(list, CTLDROPLIST_SETMAXHEIGHT, reinterpret_cast<FrWord>(&listHeight), 0);
        for (const TerritoryRow& r : kTerritories)
            CtlDropListAddItem(list, TextEncodeId(r.textId), r.mode);
        SetTerritory(TextGetLanguage());
        const FrameId create =
            FrCreate(frame, 0, ACT_DLG_LOGIN_BTN_CREATE, CtlTextBtnProc, 0, u"BtnCreate");
        CtlTextBtnMsg73(create, TextEncodeId(kTextCreate));
        const FrameId forgot =
            FrCreate(frame, 0, ACT_DLG_LOGIN_BTN_FORGOT, CtlTextBtnProc, 0, u"BtnForgot");
        CtlTextBtnMsg73(forgot, TextEncodeId(kTextForgot));
        const FrameId diag =
            FrCreate(frame, 0, ACT_DLG_LOGIN_BTN_NETDIAG, CtlTextBtnProc, 0, u"BtnNetDiag");
        CtlTextBtnMsg73(diag, TextEncodeId(kTextNetDiag));
        const FrameId support =
            FrCreate(frame, 0, ACT_DLG_LOGIN_URL_SUPPORT, UiCtlUrl, kLinkSupport, u"UrlSupport");
        // The text buttons and the link carry a bullet left of their text.
        for (const FrameId f : {create, forgot, diag, support}) FrPushHandler(f, UiArtBullet, 0);
        accountStatus = 0;
        FrSetForm(frame, u"ActDlgLogin");
        FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
        pSetEnabledByControl(frame);
    }

    // Back to the resting state after a closed box or a cancelled request.
    void Resume() {
        // Undoes the two disables of Submit. The login button is evaluated last, after the
        // password has been cleared, so that its state matches what the control now holds.
        FrEnable(frame, 1);
        FrEnable(Control(), 1);
        FrSendMsg(Control(), ACT_LOGIN_MSG_CLEAR_PASSWORD, 0, 0);
        FrSendMsg(Control(), ACT_LOGIN_MSG_FOCUS_FIRST, 0, 0);
        pSetEnabledByControl(frame);
    }

    // Disables the form first, so nothing can be submitted twice. A name that passes the check
    // starts a request; one that fails opens a box, and the form stays disabled until that box
    // closes and Resume runs. The checked copy serves only the error text, while the login gets
    // the account as it was passed in.
    void Submit(const char16_t* account, const char16_t* password, const char16_t* security,
                uint32_t usePortal) {
        FrEnable(frame, 0);
        FrEnable(Control(), 0);
        char16_t checked[ACT_LOGIN_ACCOUNT_CHARS];
        // A backslash in the account is accepted only for a portal login.
        const uint32_t flags = GM_EMAIL_NO_DOT | (usePortal ? GM_EMAIL_BACKSLASH : 0u);
        if (GmNameCheckEmail(checked, account, ACT_LOGIN_ACCOUNT_CHARS, flags) == 0) {
            FrCreate(frame, 0, ACT_DLG_LOGIN_WAIT, DlgNetCancel, 0, nullptr);
            // The subscription and the waiting flag are set before the request goes out, since
            // OnSystem drops platform events while waiting is 0 and an early answer would be lost.
            FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
            waiting = 1;
            FriendTableReset();
            const char16_t* character = ParamGetString(PARAM_CHARACTER);
            pLogin(account, password, character && character[0] ? character : nullptr, security,
                   usePortal);
        } else {
            const FrameId box = UiErrorMsgBoxCreate(
                frame, ACT_DLG_LOGIN_BOX,
                TextEncodeFmt(kTextBadAccount, TEXT_PARAM_STR1, checked, TEXT_PARAM_END), 0, 1);
            FrSetSize(box, FrSize{float(kBadAccountBoxSize), float(kBadAccountBoxSize)});
        }
    }

    // A given password replaces only the typed one; account, security and portal choice still come
    // from the control. Null means the typed password.
    void SubmitWith(const char16_t* password) {
        ActLoginCredentials c;
        FrSendMsg(Control(), ACT_LOGIN_MSG_FILL, reinterpret_cast<FrWord>(&c), 0);
        Submit(c.account, password ? password : c.password, c.security, c.usePortal);
        // The credentials hold the password in plain form on the stack, so they are wiped as soon
        // as Submit has returned.
        ActLoginCredentialsWipe(&c);
    }

    void OnResult(const Posted& p) {
        // The reply is copied as a whole structure, so a record of any other size is refused
        // before anything changes, and the request goes on waiting.
        if (p.size != sizeof(ActLoginReply) || !p.data) {
            LogPrintfA(kLogError, "ActDlgLogin: login reply of %u bytes ignored", p.size);
            return;
        }
        std::memcpy(&reply, p.data, sizeof(reply));
        if (const FrameId wait = FrGetChild(frame, ACT_DLG_LOGIN_WAIT)) FrDestroy(wait);
        // With libraryFlag set, the subscription and the waiting flag outlive this point, so a
        // further event can still reach OnEvent.
        if (reply.libraryFlag == 0) {
            FrUnsubscribe(frame, FR_MSG_PLATFORM_EVENT);
            waiting = 0;
        }
        if (reply.result != 0)
            LogPrintfA(kLogDebug, "OnAccountLogin err=%u; wasPortal=%u", reply.result,
                       reply.libraryFlag);
        if (reply.result == GC_OK) {
            // The preferences are written on success either way: with the remember flag they take
            // the account and security of the reply, without it they are overwritten so that
            // values of an earlier login do not remain.
            if (PrIsLoaded() && PrGetFlag(ACT_PREF_REMEMBER)) {
                PrSetString(ACT_PREF_STRING_EMAIL, reply.account);
                PrSetString(ACT_PREF_STRING_SECURITY, reply.security);
            } else if (PrIsLoaded()) {
                PrSetString(ACT_PREF_STRING_EMAIL, u"");
                PrSetString(ACT_PREF_STRING_SECURITY, u"");
            }
            MsCliClearChapterMasks();
            // The record is a local that points at the member reply. Both are lent to the parent
            // for the duration of the notification, and the parent copies the reply.
            ActLoginResult result{&reply, accountStatus};
            FrNotifyParent(frame, 6, reinterpret_cast<FrWord>(&result), 0);
            return;
        }
        // The player's own cancel needs no message; the form simply becomes usable again.
        if (reply.result == GC_CANCELLED) {
            Resume();
            return;
        }
        if (reply.result == 8) {
            pLogout();
        } else if (reply.libraryFlag) {
            // The classic login needs the password again, which is not kept:
            // the player types it again in the resting dialog.
            LogPrintfA(kLogDebug, "Portal login failure; trying Zv1 Auth err=%u", reply.result);
            pLogout();
            FrUnsubscribe(frame, FR_MSG_PLATFORM_EVENT);
            waiting = 0;
        }
        // The form is still disabled here. Closing this box sends code 6, and OnChild then calls
        // Resume.
        UiErrorDialogCreate(frame, ACT_DLG_LOGIN_BOX, GC_EVENT_LOGIN,
                            reinterpret_cast<const uint32_t*>(&reply));
    }

    // Runs only while waiting is set; other event codes are ignored.
    void OnEvent(FrWord w) {
        const Posted p = pPosted(w);
        if (p.code == GC_EVENT_LOGIN) {
            OnResult(p);
        } else if (p.code == GC_EVENT_EXTRA_VALUE) {
            uint32_t v = 0;
            if (pWord(p, &v)) accountStatus = v;
        }
    }

    void OnChild(const FrameNotify* n) {
        switch (n->childId) {
            case ACT_DLG_LOGIN_CONTROL:
                // The control reports with code 6 whether its entries are complete, so the button
                // follows the typing without a query.
                if (n->code == 6)
                    FrEnable(FrGetChild(frame, ACT_DLG_LOGIN_BTN_LOGIN), n->word1 ? 1u : 0u);
                break;
            case ACT_DLG_LOGIN_BTN_LOGIN:
                if (n->code == FR_NOTIFY_ACTIVATED) SubmitWith(nullptr);
                break;
            case ACT_DLG_LOGIN_BTN_CREATE:
                if (n->code == FR_NOTIFY_ACTIVATED) FrNotifyParent(frame, 7, 0, 0);
                break;
            case ACT_DLG_LOGIN_TERRITORY:
                if (n->code == CTLDROPLIST_NOTIFY_SELECTED) {
                    // The notification carries the row index, and the mode is the value stored
                    // with that row. A manual choice changes only the suffix mode and is not saved
                    // here.
                    const uint32_t mode = CtlQuery72Args(FrGetChild(frame, ACT_DLG_LOGIN_TERRITORY),
                                                         static_cast<uint32_t>(n->word1));
                    FrSendMsg(Control(), ACT_LOGIN_MSG_SUFFIX_MODE, mode, 0);
                }
                break;
            case ACT_DLG_LOGIN_BTN_NETDIAG:
                if (n->code == FR_NOTIFY_ACTIVATED) {
                    SndStopAll(kNetDiagFadeMs);
                    pRunNetDiag();
                }
                break;
            case ACT_DLG_LOGIN_BTN_FORGOT:
                if (n->code == FR_NOTIFY_ACTIVATED) UiUrlOpen(kPageForgot);
                break;
            case ACT_DLG_LOGIN_WAIT:
                if (n->code == 7) {
                    // Cancelling does not close the wait dialog. It is only disabled, which
                    // prevents a second cancel, and OnResult destroys it when the answer arrives,
                    // normally with GC_CANCELLED.
                    pCancel(GC_REQ_LOGIN);
                    FrEnable(FrGetChild(frame, ACT_DLG_LOGIN_WAIT), 0);
                }
                break;
            case ACT_DLG_LOGIN_BOX:
                if (n->code == 6) {
                    FrDestroy(FrGetChild(frame, ACT_DLG_LOGIN_BOX));
                    Resume();
                }
                break;
            default:
                break;
        }
    }

    // Serves both focus and visibility changes. Zero clears the password, so it does not stay in a
    // form that was left; nonzero puts the focus on the first field and re-evaluates the login
    // button.
    void OnShown(FrWord w) {
        // During a request the form is disabled and must stay so, hence no change while the wait
        // dialog exists.
        if (FrGetChild(frame, ACT_DLG_LOGIN_WAIT)) return;
        if (!w) {
            FrSendMsg(Control(), ACT_LOGIN_MSG_CLEAR_PASSWORD, 0, 0);
        } else {
            FrSendMsg(Control(), ACT_LOGIN_MSG_FOCUS_FIRST, 0, 0);
            pSetEnabledByControl(frame);
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_FOCUS:
            case FR_MSG_SHOW_CHANGED:
                OnShown(w);
                break;
            case FR_MSG_CHILD_NOTIFY:
                OnChild(reinterpret_cast<const FrameNotify*>(w));
                break;
            case FR_MSG_PLATFORM_EVENT:
                if (waiting) OnEvent(w);
                break;
            case FR_MSG_LOCALE_CHANGED:
                SetTerritory(TextGetLanguage());
                break;
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case ACT_DLG_LOGIN_MSG_PASSWORD:
                SubmitWith(reinterpret_cast<const char16_t*>(w));
                break;
            case ACT_DLG_LOGIN_MSG_CLEAR:
                FrSendMsg(Control(), ACT_LOGIN_MSG_CLEAR, 0, 0);
                break;
            case ACT_DLG_LOGIN_MSG_CLEAR_PASSWORD:
                FrSendMsg(Control(), ACT_LOGIN_MSG_CLEAR_PASSWORD, 0, 0);
                break;
            case ACT_DLG_LOGIN_MSG_CREDENTIALS:
                // The caller's own buffer is filled, so wiping those credentials is up to the
                // caller.
                FrSendMsg(Control(), ACT_LOGIN_MSG_FILL, w, 0);
                break;
            default:
                break;
        }
    }
};

// ---- The login frame ---------------------------------------------------------------------

struct DialogDef {
    // The row index picks the dialog and also its child id, 10 + row, so the order of the table
    // has to match the ACT_DIALOG_* rows and the ACT_FR_LOGIN_* child ids.
    FrameProc proc;
    const char16_t* name;
    uint32_t flags;
    uint32_t caption;
};
const DialogDef kDialogs[ACT_DIALOG_ROWS] = {
    {ActDlgEula, u"Eula", 0, 292},
    {ActDlgLogin, u"Login", 0, 173},
    {ActMatrixCard, u"MatrixCard", 0, 58760},
    {ActCtlChangeEmail, u"Rename", 0, 311},
    {ActDlgValidationError, u"ValidationError", 0, 333},
};

// The frame around the login dialog, which drives the steps after an accepted login. The reply is
// stored once in OnLoginAccepted and read by every later step, so it has to stay unchanged until
// Finish or GiveUp.
struct CLoginFrame {
    FrameId frame;
    // -1 until the server's region is known; until then localeRating decides in its place.
    int32_t serverRegion;
    int32_t localeRating;
    uint32_t accountStatus;
    // A member because its address is handed to the parent when account creation is requested.
    uint32_t regionWord;
    ActLoginReply reply;
    uint32_t cells[3];

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }
    FrameId Dialog() const { return Child(ACT_FR_LOGIN_DIALOG); }

    // The login dialog lives as long as the frame and is only shown and hidden, while the step
    // dialogs are created here and destroyed when they answer. Creating a row whose child still
    // exists is a caller's error and asserts.
    FrameId ShowDialog(uint32_t row, uint32_t style, FrWord param) {
        ASSERTMSG(row < ACT_DIALOG_ROWS, "ActFrLogin: no such dialog row");
        ASSERTMSG(!Child(10 + row), "ActFrLogin: the dialog already exists");
        const DialogDef& d = kDialogs[row];
        const FrameId f = FrCreate(frame, style, 10 + row, d.proc, param, d.name);
        FrPushHandler(f, UiCtlDlg, d.flags);
        if (d.caption < kTextIdsWithCaption) FrSetCaption(f, TextEncodeId(d.caption));
        FrSetForm(frame, u"ActFrLogin");
        return f;
    }

    // The message of the day is optional, so it is shown only when the child exists. HideLogin is
    // the counterpart for both.
    void ShowLogin() {
        const FrameId d = Dialog();
        FrShow(d, 1);
        FrEnable(d, 1);
        FrSetFocus(d);
        if (const FrameId motd = Child(ACT_FR_LOGIN_MOTD)) FrShow(motd, 1);
        UiRootNoteLoginShown();
    }

    void HideLogin() {
        FrShow(Dialog(), 0);
        if (const FrameId motd = Child(ACT_FR_LOGIN_MOTD)) FrShow(motd, 0);
    }

    // The last step of a login. The frame is disabled before the parent is told, so no further
    // input starts another login while the parent moves on.
    void Finish() {
        FrEnable(frame, 0);
        FrNotifyParent(frame, 6, reinterpret_cast<FrWord>(&reply), 0);
    }

    // Ends a step without success. The server has already accepted the account by then, so going
    // back to the form needs a logout first.
    void GiveUp(uint32_t child) {
        FrDestroy(Child(child));
        pLogout();
        ShowLogin();
    }

    // Comes last in the chain. A reply without extra bytes needs no card and finishes at once;
    // otherwise the bytes hold the three cells to ask for, at offsets 0, 4 and 8.
    void CheckMatrix() {
        if (reply.haveExtraBytes == 0) {
            Finish();
            return;
        }
        for (uint32_t i = 0; i < 3; ++i) cells[i] = ByteLoad32(reply.extraBytes + 4 * i);
        if (!ActMatrixPositionsValid(cells)) {
            // Server data: a cell outside the card gives the login up.
            LogPrintfA(kLogError, "ActFrLogin: matrix card cells %u, %u, %u refused", cells[0],
                       cells[1], cells[2]);
            pLogout();
            UiErrorCodeDialogCreate(frame, ACT_FR_LOGIN_MATRIX_ERROR, GC_CONNECTION_LOST, nullptr);
            return;
        }
        HideLogin();
        // The dialog gets a pointer to the member array, which stays valid as long as this frame
        // does.
        ShowDialog(ACT_DIALOG_MATRIX, 0, reinterpret_cast<FrWord>(cells));
    }

    // Asks for the agreement only if the territory has a version and it differs from the low byte
    // of byteValue, the one the reply reports. With version 3, a byteValue of 0x103 masks to 3 and
    // goes straight on to the matrix check, while 0x102 opens the dialog.
    void CheckEula() {
        // A territory of -1 or -2 arrives here as a large unsigned number; the cast below restores
        // the sign, and the version becomes 0.
        const uint32_t territory = pAccountTerritory();
        const uint32_t version = ActFrLoginEulaVersion(int32_t(territory));
        if (version != 0 && version != (reply.byteValue & 0xFF)) {
            HideLogin();
            ShowDialog(ACT_DIALOG_EULA, 0, territory);
            return;
        }
        CheckMatrix();
    }

    // ShowLogin needs the login dialog, so ShowDialog comes well before it. UpdateRating needs
    // serverRegion and localeRating, so both are set ahead of that call.
    void OnCreate(FrWord) {
        const FrameId hide = FrCreate(frame, 0, ACT_FR_LOGIN_HIDE_UI, UiCtlHideUi, 0, u"HideUi");
        FrPushHandler(hide, UiCtlFrameSkin, UI_FRAME_ALT_B);
        if (PrIsLoaded() && PrGetFlag(UI_PREF_HIDE_UI)) CtlSend65W(hide, 1);
        ShowDialog(ACT_DIALOG_LOGIN, 0, 0);
        const FrameId options =
            FrCreate(frame, kStyleOptionsBtn, ACT_FR_LOGIN_OPTIONS, UiCtlBtn, 0, u"OptionsBtn");
        CtlBtnSetText(options, TextEncodeId(kTextOptions));
        FrSetZOrder(FrCreate(frame, 0, ACT_FR_LOGIN_BOTTOM_BAR, ActBottomBar, 0, u"BottomBar"), -1);
        serverRegion = -1;
        // Korean locales show the rating notice until a server region is known.
        localeRating = OsGetCountryGroup() == 1 ? 1 : 0;
        FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
        // A region that is already known is read here; one that comes later arrives as
        // GC_EVENT_SESSION. Subscribing first covers both cases.
        const int32_t region = pServerRegion();
        if (region != -1) serverRegion = region;
        UpdateRating();
        accountStatus = 0;
        ShowLogin();
        if (!Child(ACT_FR_LOGIN_MOTD)) FrCreate(frame, 0, ACT_FR_LOGIN_MOTD, ActMotd, 0, u"Motd");
        FrSetForm(frame, u"ActFrLogin");
        FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
    }

    // The rating notice: shown while the effective region (the server's,
    // else the locale's) is 1, rebuilt when it changes.
    void UpdateRating() {
        // Suppose the locale gives 1 and no server region is known: r is 1 and the notice is
        // built. If the session event then brings region 2, r becomes 2, the stored 1 no longer
        // matches, the three children are destroyed and nothing is built in their place.
        const int32_t r = serverRegion != -1 ? serverRegion : localeRating;
        if (const FrameId notice = Child(ACT_FR_LOGIN_RATING))
            if (int32_t(FrGetUserData(notice)) == r) return;
        for (uint32_t id :
             {ACT_FR_LOGIN_RATING, ACT_FR_LOGIN_RATING_REASON, ACT_FR_LOGIN_RATING_TEXT})
            if (const FrameId f = Child(id)) FrDestroy(f);
        if (r == 1) {
            char16_t name[8];
            FileMakeName(kRatingFile, name);
            const uint32_t cell[2] = {85, 128}, sheet[2] = {256, 128};
            HFrameImageList list = FrImageListLoad(19, 7, 18, cell, sheet, name, 3);
            const FrameId reason =
                FrCreate(frame, 0, ACT_FR_LOGIN_RATING_REASON, CtlImgProc, 0, u"RatingKoreaReason");
            FrPushHandler(reason, pRatingBorder, 0);
            if (HFrMaterial m = FrModelTextureMaterial(name, 7, 0)) {
                // The picture takes 167 of the 256 units of the texture's width, hence the
                // fraction in uv.
                const float size[2] = {167, 128}, uv[2] = {167.0f / 256, 1}, origin[2] = {0, 0};
                CtlImgSetImage(reason, m, size, uv, origin);
                HandleClose(m);
            }
            if (list) {
                const FrameId notice =
                    FrCreate(frame, 0, ACT_FR_LOGIN_RATING, CtlImageListProc, 0, u"RatingKorea");
                CtlSend67Args2(notice, list, kRatingCell);
                // Remembers the region the notice was built for, which the early return above
                // compares. If the image list is missing there is no notice, so the next call
                // builds everything again.
                FrSetUserData(notice, 1);
                HandleClose(list);  // the image keeps its own reference
            } else {
                LogPrintfA(kLogError, "ActFrLogin: rating images (file %u) missing", kRatingFile);
            }
            const FrameId text =
                FrCreate(frame, kRatingTextStyle, ACT_FR_LOGIN_RATING_TEXT, CtlTextProc,
                         reinterpret_cast<FrWord>(TextEncodeId(kTextRating)), u"RatingKoreaTxt");
            FrSetFont(text, kRatingFont);
            FrSendMsg(text, CTLTEXT_SETSTYLE, kRatingTextFlags, 0);
        }
        FrSetForm(frame, u"ActFrLogin");
    }

    void OnLoginAccepted(const ActLoginResult* r) {
        // These checks come before the copy, so a late answer cannot overwrite the reply that a
        // running step still depends on.
        if (!r || !r->reply) return;
        // An answer while a step of the last one still runs (a second login
        // answer) is not a new login.
        for (const uint32_t step : {ACT_FR_LOGIN_EULA, ACT_FR_LOGIN_MATRIX, ACT_FR_LOGIN_RENAME,
                                    ACT_FR_LOGIN_VALIDATION, ACT_FR_LOGIN_MATRIX_ERROR})
            if (Child(step)) {
                LogPrintfA(kLogError, "ActFrLogin: a login answer during step %u ignored", step);
                return;
            }
        std::memcpy(&reply, r->reply, sizeof(reply));
        accountStatus = r->accountStatus;
        if (accountStatus == ACT_STATUS_UNVALIDATED ||
            accountStatus == ACT_STATUS_UNVALIDATED_LATE) {
            FrShow(Dialog(), 0);
            // The record belongs to the notifying dialog and ends with this call, so the
            // validation dialog can use it only while it is being created. The message of the day
            // stays visible on this path.
            ShowDialog(ACT_DIALOG_VALIDATION, 0, reinterpret_cast<FrWord>(r));
        } else {
            CheckEula();
        }
    }

    // Dispatches by child and then by code. The codes have no common meaning: 7 cancels the
    // agreement but submits the matrix answer, where 6 is the one that gives up.
    void OnChild(const FrameNotify* n) {
        switch (n->childId) {
            case ACT_FR_LOGIN_HIDE_UI:
                if (n->code == 7) PrSetFlag(UI_PREF_HIDE_UI, 1);
                if (n->code == 8) PrSetFlag(UI_PREF_HIDE_UI, 0);
                break;
            case ACT_FR_LOGIN_OPTIONS:
                if (n->code == FR_NOTIFY_ACTIVATED) FrBroadcast(UI_EVENT_OPTIONS_ACTION, 0, 0);
                break;
            case ACT_FR_LOGIN_BOX_VALIDATED:
                // The player has confirmed the validation message, and the login resumes with the
                // reply stored earlier.
                if (n->code == 6) CheckEula();
                break;
            case ACT_FR_LOGIN_MATRIX_ERROR:
                if (n->code == 6) {
                    FrDestroy(Child(ACT_FR_LOGIN_MATRIX_ERROR));
                    GiveUp(ACT_FR_LOGIN_MATRIX);
                }
                break;
            case ACT_FR_LOGIN_EULA:
                if (n->code == 6) {
                    // The accepted value is sent before the dialog goes, and then the chain
                    // continues at the matrix check.
                    pAcceptEula(uint8_t(n->word1));
                    FrDestroy(Child(ACT_FR_LOGIN_EULA));
                    CheckMatrix();
                } else if (n->code == 7) {
                    GiveUp(ACT_FR_LOGIN_EULA);
                }
                break;
            case ACT_FR_LOGIN_DIALOG:
                if (n->code == 6) {
                    OnLoginAccepted(reinterpret_cast<const ActLoginResult*>(n->word1));
                } else if (n->code == 7) {
                    // The parent learns the effective region together with the request to create
                    // an account, chosen by the same rule as in UpdateRating.
                    regionWord =
                        serverRegion != -1 ? uint32_t(serverRegion) : uint32_t(localeRating);
                    FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(&regionWord), 0);
                }
                break;
            case ACT_FR_LOGIN_MATRIX:
                if (n->code == 7) {
                    // The answer is held in a bounded, terminated copy, sent, and wiped right
                    // away. A null pointer sends an empty answer.
                    char16_t answer[ACT_MATRIX_ANSWER_CHARS + 1] = {};
                    if (n->word1)
                        StrCopyW(answer, reinterpret_cast<const char16_t*>(n->word1),
                                 ACT_MATRIX_ANSWER_CHARS + 1);
                    pMatrixAnswer(answer);
                    MemWipe(answer, sizeof(answer));
                    // The dialog stays open but disabled until GC_EVENT_LOGIN_CODE tells whether
                    // the answer was right.
                    FrEnable(Child(ACT_FR_LOGIN_MATRIX), 0);
                } else if (n->code == 6) {
                    GiveUp(ACT_FR_LOGIN_MATRIX);
                }
                break;
            case ACT_FR_LOGIN_RENAME:
                if (n->code == 6 && n->word1) {
                    // The record is copied before the dialog is destroyed, since it may lie in the
                    // dialog's memory and both names are needed for the message afterwards. A
                    // changed address ends the session: log out, clear the form and let the player
                    // log in again.
                    GcChangeNameRecord change;
                    std::memcpy(&change, reinterpret_cast<const void*>(n->word1), sizeof(change));
                    FrDestroy(Child(ACT_FR_LOGIN_RENAME));
                    pLogout();
                    FrSendMsg(Dialog(), ACT_DLG_LOGIN_MSG_CLEAR, 0, 0);
                    ShowLogin();
                    UiErrorMsgBoxCreate(
                        frame, 0,
                        TextEncodeFmt(kTextEmailChanged, TEXT_PARAM_STR1, change.current,
                                      TEXT_PARAM_STR2, change.newName, TEXT_PARAM_END),
                        1, 0);
                } else if (n->code == 7) {
                    GiveUp(ACT_FR_LOGIN_RENAME);
                }
                break;
            case ACT_FR_LOGIN_VALIDATION:
                // The validation dialog has four outcomes: 6 goes on to the rename dialog, 7 gives
                // up, 8 continues with the agreement, and 9 shows a confirmation over the login
                // form, whose closing continues with the agreement.
                if (n->code == 6) {
                    FrDestroy(Child(ACT_FR_LOGIN_VALIDATION));
                    FrShow(Dialog(), 0);
                    ShowDialog(ACT_DIALOG_RENAME, 0, 0);
                } else if (n->code == 7) {
                    GiveUp(ACT_FR_LOGIN_VALIDATION);
                } else if (n->code == 8) {
                    FrDestroy(Child(ACT_FR_LOGIN_VALIDATION));
                    CheckEula();
                } else if (n->code == 9) {
                    FrDestroy(Child(ACT_FR_LOGIN_VALIDATION));
                    ShowLogin();
                    UiErrorMsgBoxCreate(frame, ACT_FR_LOGIN_BOX_VALIDATED,
                                        TextEncodeFmt(kTextValidated, TEXT_PARAM_STR1,
                                                      reply.account, TEXT_PARAM_END),
                                        1, 0);
                }
                break;
            default:
                break;
        }
    }

    void OnEvent(FrWord w) {
        const Posted p = pPosted(w);
        uint32_t v = 0;
        if (p.code == GC_EVENT_SESSION) {
            if (pWord(p, &v)) {
                serverRegion = int32_t(v);
                UpdateRating();
            }
        } else if (p.code == UI_MOTD_EVENT_STORED) {
            // The stored message may arrive when the frame has no child for it; an existing child
            // is left alone. The form is applied again because the set of children has changed.
            if (!Child(ACT_FR_LOGIN_MOTD)) {
                FrCreate(frame, 0, ACT_FR_LOGIN_MOTD, ActMotd, 0, u"Motd");
                FrSetForm(frame, u"ActFrLogin");
            }
        } else if (p.code == GC_EVENT_LOGIN_CODE) {
            const FrameId matrix = Child(ACT_FR_LOGIN_MATRIX);
            // An answer that arrives after the card dialog was closed is dropped.
            if (!matrix || !pWord(p, &v)) return;
            FrEnable(matrix, 1);
            if (v == GC_OK) {
                FrDestroy(matrix);
                Finish();
            } else {
                // The card dialog stays open beneath the error; closing the error gives up the
                // login and removes both.
                UiErrorDialogCreate(frame, ACT_FR_LOGIN_MATRIX_ERROR, GC_EVENT_LOGIN_CODE, &v);
            }
        }
    }

    void PaintLogo(const FramePaintInfo* p) {
        if (!(p->layerMask & 1u)) return;
        // The variant is looked up at each paint, so a language change needs no more than the
        // invalidation in OnSystem.
        const ActLogoVariant& v =
            ActLogoGetVariant(ActLogoLanguageIndex(TextGetLanguage(), UiLanguageGetUser()));
        float rect[4];
        ActLogoRect(v, p->width, p->height, rect);
        char16_t name[8];
        FileMakeName(v.file, name);
        const uint32_t size[2] = {v.width, v.height}, origin[2] = {0, 0};
        FrContentAddTexture(frame, rect, name, size, origin, size, 7, 0, 0, nullptr);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT:
                if (w) PaintLogo(reinterpret_cast<const FramePaintInfo*>(w));
                break;
            case FR_MSG_SHOW_CHANGED:
                // When the frame becomes visible again it starts from the login form.
                if (w) ShowLogin();
                break;
            case FR_MSG_CHILD_NOTIFY:
                OnChild(reinterpret_cast<const FrameNotify*>(w));
                break;
            case FR_MSG_PLATFORM_EVENT:
                OnEvent(w);
                break;
            case FR_MSG_LOCALE_CHANGED:
                FrInvalidate(frame);
                break;
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != kMsgAutoLogin || !w) return;
        const auto* record = reinterpret_cast<const FrWord*>(w);
        // Only word 1, the password, is used; the account is the one the login control holds.
        ActFrLoginSendPassword(frame, reinterpret_cast<const char16_t*>(record[1]));
    }
};

}  // namespace

const ActLoginHooks& ActLoginGetHooks() { return pHooks(); }

// Fills the settings from two sources, the second overriding the first: remembered preferences,
// then start parameters. A field that neither provides stays null. The pointers are borrowed from
// those sources and must not be freed.
void ActLoginSettingsLoad(ActLoginSettings* settings) {
    *settings = ActLoginSettings{nullptr, nullptr};
    if (PrIsLoaded() && PrGetFlag(ACT_PREF_REMEMBER)) {
        settings->account = PrGetString(ACT_PREF_STRING_EMAIL);
        settings->security = PrGetString(ACT_PREF_STRING_SECURITY);
    }
    const char16_t* email = ParamGetString(PARAM_EMAIL);
    if (email && email[0]) settings->account = email;
    const char16_t* character = ParamGetString(PARAM_CHARACTER);
    // The character parameter takes the place of the stored security text, and empty parameters
    // override nothing.
    if (character && character[0]) settings->security = character;
}

uint32_t ActFrLoginEulaVersion(int32_t territory) {
    // Only the territories 0-6 have a row; -1 (none yet) and -2
    // (international) ask for no agreement.
    if (territory < 0 || uint32_t(territory) >= kEulaTerritories) return 0;
    return ConstEula(uint32_t(territory))[1];
}

uint32_t ActDlgLogin(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CLoginDialog>::Proc(msg, w, l);
}

uint32_t ActFrLogin(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CLoginFrame>::Proc(msg, w, l);
}

// Submits the login form as if the button were pressed, with this password instead of the typed
// one; null uses the typed one. Without a login dialog nothing happens.
void ActFrLoginSendPassword(FrameId loginFrame, const char16_t* password) {
    if (const FrameId dialog = FrGetChild(loginFrame, ACT_FR_LOGIN_DIALOG))
        FrSendMsg(dialog, ACT_DLG_LOGIN_MSG_PASSWORD, reinterpret_cast<FrWord>(password), 0);
}

namespace {
// Each row holds the texture file, its width and height, and the offset that ActLogoRect adds to
// the frame's height. The row order matches the numbers returned by ActLogoLanguageIndex.
const ActLogoVariant kLogos[3] = {
    {134737, 512, 128, -18},
    {164309, 512, 256, 0},
    {199311, 512, 256, 26},
};
}  // namespace

uint32_t ActLogoLanguageIndex(uint32_t textLanguage, uint32_t userLanguage) {
    // Either language is enough, and 6 is tested first: text language 7 with user language 6 gives
    // 1, not 2.
    if (textLanguage == 6 || userLanguage == 6) return 1;
    if (textLanguage == 7 || userLanguage == 7) return 2;
    return 0;
}

// An index past the table falls back to the first row.
const ActLogoVariant& ActLogoGetVariant(uint32_t index) { return kLogos[index < 3 ? index : 0]; }

// Centres the logo horizontally and sets its edge at height + offset. In a frame of 1024 by 768
// the first row gives 256, 622, 768, 750, which is 18 inside the edge; the third row, with offset
// 26, ends at 794 and so reaches beyond it.
void ActLogoRect(const ActLogoVariant& v, float width, float height, float out[4]) {
    out[0] = width / 2 - float(v.width) / 2;
    out[1] = height + v.offset - float(v.height);
    out[2] = width / 2 + float(v.width) / 2;
    out[3] = height + v.offset;
}
