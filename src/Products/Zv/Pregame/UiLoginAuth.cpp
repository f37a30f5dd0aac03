// The re-authentication dialog: asks a logged-in player for the password
// again with the account (and, when a character is controlled, its name)
// fixed; notifies its parent with code 6 once the login is accepted, 7 when
// the player gives up.
#include <cstring>

#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pregame/UiLogin.h"
#include "Products/Zv/Pregame/UiLoginAuth.h"
#include "Products/Zv/Pregame/UiLoginCtl.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CtChat.h"
#include "client/game/MsCli.h"
#include "client/net/GcAccount.h"

namespace {

// 0x1C00 joins the account-fixed (0x400), security-fixed (0x800) and no-remember (0x1000) bits of
// the login control; 0x1400 leaves out 0x800, so the security name can still be edited when no
// character is controlled.
constexpr uint32_t kStyleFixedBoth = 0x1C00, kStyleFixedAccount = 0x1400;
constexpr uint32_t kClassStyle = 0x30;

// Submit sets waiting and disables the frame; OnReply clears waiting once a login event of the
// right size arrives. A failed login opens a child box, and dismissing it (OnChild) gives the
// dialog back to the player.
struct CAuthDialog {
    FrameId frame;
    uint32_t waiting;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    static void ClassQuery(FrameClassInfo* info) { *info->style |= kClassStyle; }

    void OnCreate(FrWord) {
        FrCreate(frame, 0, ACT_AUTH_TITLE, CtlTextProc, reinterpret_cast<FrWord>(TextEncodeId(343)),
                 u"TxtTitle");
        char16_t account[GC_ACCOUNT_NAME_CHARS] = {};
        GcGetAccountName(account, GC_ACCOUNT_NAME_CHARS);
        char16_t character[GC_CHAR_NAME_CHARS] = {};
        const char16_t* name = CharCliPlayerGetNameString(MsCliGetPlayerId());
        if (name) CtNameTrimSuffix(character, name, GC_CHAR_NAME_CHARS);
        // The trimmed text decides, not the pointer: with no name, or one that trims to nothing,
        // the array stays zeroed and the stored preference is tried instead.
        const bool controlled = character[0] != 0;
        const char16_t* security = controlled     ? character
                                   : PrIsLoaded() ? PrGetString(ACT_PREF_STRING_SECURITY)
                                                  : nullptr;
        // account and character are arrays of this call, so the control may use these pointers
        // only while it is being created, which it does in its own OnCreate.
        const ActLoginSettings settings{account, security};
        FrCreate(frame, controlled ? kStyleFixedBoth : kStyleFixedAccount, ACT_AUTH_LOGIN,
                 ActLoginWrapper, reinterpret_cast<FrWord>(&settings), u"CtlLogin");
        const FrameId login =
            FrCreate(frame, 0x89002, ACT_AUTH_BTN_LOGIN, UiCtlBtn, 0, u"BtnLogin");
        CtlBtnSetText(login, TextEncodeId(344));
        const FrameId cancel =
            FrCreate(frame, 0x88800, ACT_AUTH_BTN_CANCEL, UiCtlBtn, 0, u"BtnCancel");
        CtlBtnSetText(cancel, TextEncodeId(345));
        // The control reports its state when an entry changes, so the state at creation has to be
        // asked for. Starting at 0 keeps the button disabled unless the control answers 1.
        uint32_t complete = 0;
        FrSendMsg(Child(ACT_AUTH_LOGIN), ACT_LOGIN_MSG_COMPLETE, 0,
                  reinterpret_cast<FrWord>(&complete));
        FrEnable(login, complete);
        FrSetForm(frame, u"ActDlgAuth");
    }

    // The wait box, the subscription and the waiting flag come before the request, so that a reply
    // arriving at once still finds the dialog ready for it.
    void Submit() {
        ActLoginCredentials c;
        FrSendMsg(Child(ACT_AUTH_LOGIN), ACT_LOGIN_MSG_FILL, reinterpret_cast<FrWord>(&c), 0);
        FrCreate(frame, 0, ACT_AUTH_WAIT, DlgNetCancel, 0, nullptr);
        FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
        waiting = 1;
        FrEnable(frame, 0);
        const ActLoginHooks& h = ActLoginGetHooks();
        if (h.login)
            h.login(c.account, c.password, nullptr, c.security, c.usePortal);
        else
            GcLogin(c.account, c.password, nullptr, c.security, c.usePortal);
        // The record holds the password in clear, so it is wiped as soon as the request call
        // returns; nothing may use a pointer into it after this line.
        ActLoginCredentialsWipe(&c);
    }

    void OnReply(const FrPlatformEventMsg* m) {
        // words[2] is the byte count of the record behind rest. A record of another size ends
        // here, before any state changes, so the dialog goes on waiting and the player can still
        // cancel.
        if (m->words[2] != sizeof(GcLoginRecord) || !m->rest) {
            LogPrintfA(kLogError, "ActDlgAuth: login reply of %u bytes ignored", m->words[2]);
            return;
        }
        GcLoginRecord reply;
        std::memcpy(&reply, m->rest, sizeof(reply));
        // The wait ends here for each result, before the result is looked at, so the branches
        // below differ only in what follows it.
        FrDestroy(Child(ACT_AUTH_WAIT));
        FrUnsubscribe(frame, FR_MSG_PLATFORM_EVENT);
        waiting = 0;
        if (reply.result == GC_OK) {
            MsCliClearChapterMasks();
            FrNotifyParent(frame, 6, 0, 0);
        } else if (reply.result == GC_CANCELLED) {
            FrEnable(frame, 1);
        } else {
            if (reply.result == 8) {
                const ActLoginHooks& h = ActLoginGetHooks();
                h.logout ? h.logout() : GcLogout();
            }
            // The box id stores which entry gets the focus later: OnChild sees just the id when
            // the player dismisses the box, no longer the result.
            UiErrorDialogCreate(frame, reply.result == 11 ? ACT_AUTH_ERROR_A : ACT_AUTH_ERROR_B,
                                GC_EVENT_LOGIN, reinterpret_cast<const uint32_t*>(&reply));
        }
    }

    void OnChild(const FrameNotify* n) {
        switch (n->childId) {
            case ACT_AUTH_LOGIN:
                if (n->code == 6) FrEnable(Child(ACT_AUTH_BTN_LOGIN), n->word1 ? 1u : 0u);
                break;
            case ACT_AUTH_BTN_LOGIN:
                if (n->code == FR_NOTIFY_ACTIVATED) Submit();
                break;
            case ACT_AUTH_BTN_CANCEL:
                if (n->code == FR_NOTIFY_ACTIVATED) FrNotifyParent(frame, 7, 0, 0);
                break;
            case ACT_AUTH_WAIT:
                if (n->code == 7) {
                    const ActLoginHooks& h = ActLoginGetHooks();
                    h.cancelRequests ? h.cancelRequests(GC_REQ_LOGIN)
                                     : GcCancelRequests(GC_REQ_LOGIN);
                    // The request is only asked to stop: the box is disabled against a second
                    // cancel and stays until the login event arrives, where GC_CANCELLED enables
                    // the dialog again.
                    FrEnable(Child(ACT_AUTH_WAIT), 0);
                }
                break;
            case ACT_AUTH_ERROR_A:
            case ACT_AUTH_ERROR_B:
                if (n->code == 6) {
                    FrDestroy(Child(n->childId));
                    FrEnable(frame, 1);
                    FrSendMsg(Child(ACT_AUTH_LOGIN),
                              n->childId == ACT_AUTH_ERROR_A ? ACT_LOGIN_MSG_FOCUS_FIRST
                                                             : ACT_LOGIN_MSG_FOCUS_ACCOUNT,
                              0, 0);
                }
                break;
            default:
                break;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_CHILD_NOTIFY) OnChild(reinterpret_cast<const FrameNotify*>(w));
        // A platform event outside a running request is dropped by the waiting test; inside one,
        // other event kinds are dropped by words[0].
        if (msg->msgId == FR_MSG_PLATFORM_EVENT && waiting && w) {
            const auto* m = reinterpret_cast<const FrPlatformEventMsg*>(w);
            if (m->words[0] == GC_EVENT_LOGIN) OnReply(m);
        }
    }
};

}  // namespace

uint32_t ActDlgAuth(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CAuthDialog>::Proc(msg, w, l);
}
