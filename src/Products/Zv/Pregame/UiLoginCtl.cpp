/*
 * Collects the account name, password and security name and hands them to an owner as one record;
 * starting the request is left to the owner. CLoginWrapper creates CLoginControl as its child,
 * passes class messages down and notifications from code 6 upwards. CLoginControl owns the entries
 * and answers those messages; its account entry, a CAccountEntry, shows a domain suffix behind the
 * typed name and is driven by private messages. A change in an entry ends in a report of whether
 * account and password both hold text. The fixed-entry style bits, read at creation, are applied
 * again whenever the control is enabled.
 */
#include "Products/Zv/Pregame/UiLoginCtl.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/GmName.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/core/CfgSettings.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "client/net/GcAccount.h"
#include "client/net/GcAuthCmd.h"
#include "Products/Zv/Pregame/UiLogin.h"

namespace {

constexpr uint32_t kTextAccount = 171, kTextPassword = 172, kTextRemember = 89051;
constexpr uint32_t kTextSecurityTitle = 89049, kTextSecurityDesc = 89050;
constexpr uint32_t kLinkSecurity = 15;
constexpr uint32_t kStyleLabel = 0x8000, kStyleRemember = 0x2000;
constexpr uint32_t kStyleSecurityEntry = 0x24B800;
constexpr uint32_t kAccountEntryStyle = 0x100000;
// Private messages from CLoginControl to its account entry; they are separate from the public
// 1064-1070, which the wrapper forwards.
constexpr uint32_t kMsgAccountText = 76, kMsgAccountMode = 77, kMsgAccountRefresh = 78;
// The suffix label: child 0 of the account entry, white at alpha 96.
constexpr uint32_t kSuffixLabel = 0, kSuffixLabelStyle = 0x8100, kSuffixNone = 7;
constexpr uint8_t kSuffixColour[4] = {255, 255, 255, 96};
constexpr float kSuffixGap = 4;
// Counts the terminator: a suffix may have up to 31 characters, its "@" included.
constexpr uint32_t kSuffixChars = 32;
constexpr uint32_t kWrapperChild = 0;

// Marks the characters of the entry's text that an account name may not
// hold (after folding A-Z); they stay in the text.
void pMarkRefused(FrameId entry) {
    char16_t text[ACT_LOGIN_ACCOUNT_CHARS];
    CtlEditGetText(entry, ACT_LOGIN_ACCOUNT_CHARS, text);
    uint32_t marks[ACT_LOGIN_ACCOUNT_CHARS] = {};
    uint32_t n = 0;
    for (; n < ACT_LOGIN_ACCOUNT_CHARS && text[n]; ++n) {
        char16_t c = text[n];
        // Folded in the local copy only: "Bob" is tested as "bob", so its capital is not marked,
        // while the entry keeps what was typed.
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        marks[n] = GmNameIsEmailChar(c, GM_EMAIL_BACKSLASH) ? 0 : 1;
    }
    // One mark per character, without the terminator. The message is sent even when each mark is
    // 0, so that a corrected text can lose its earlier marks.
    const CtlEditCharMarksMsg m{n, marks};
    FrSendMsg(entry, CTLEDIT_SETCHARMARKS, reinterpret_cast<FrWord>(&m), 0);
}

// The account entry's instance: the suffix mode its owner chose (3: none
// chosen yet) and the suffix index its label shows (7: no label).
struct CAccountEntry {
    FrameId frame;
    uint32_t mode;
    uint32_t shown;

    static void ClassQuery(FrameClassInfo* info) {
        *info->baseProc = UiCtlEdit;
        *info->style |= kAccountEntryStyle;
    }

    FrameId Label() const { return FrGetChild(frame, kSuffixLabel); }

    void OnCreate(FrWord) {
        // Both fields must be set before Update, which reads them. Mode 3 matches neither of the
        // modes that force a suffix, so language and region decide until the owner picks one.
        mode = 3;
        shown = kSuffixNone;
        FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
        Update(false);
    }

    // Brings the label in line with the typed text, the mode, the language and the server region.
    // force rewrites the label's text even when the suffix index is the one already shown.
    void Update(bool force) {
        char16_t text[ACT_LOGIN_ACCOUNT_CHARS];
        CtlEditGetText(frame, ACT_LOGIN_ACCOUNT_CHARS, text);
        int32_t region = -1;
        const ActLoginHooks& h = ActLoginGetHooks();
        // A failed query may have written to region, so it is set back to -1, which selects no
        // suffix.
        if ((h.serverRegion ? h.serverRegion(&region) : GcGetServerRegion(&region)) == -1)
            region = -1;
        const uint32_t s = ActAccountSuffixIndex(text, mode, TextGetLanguage(), region);
        // Index 0 means no suffix and must not reach ActAccountSuffixString, which asserts on it.
        // A null string from there, for a missing or refused setting, removes the label just the
        // same.
        const char16_t* suffix = s ? ActAccountSuffixString(s) : nullptr;
        if (!suffix) {
            if (const FrameId label = Label()) FrDestroy(label);
            // Resetting shown makes the next suffix count as new, so a label created later gets
            // its text.
            shown = kSuffixNone;
            return;
        }
        FrameId label = Label();
        if (!label) {
            label = FrCreate(frame, kSuffixLabelStyle, kSuffixLabel, CtlTextProc, 0, nullptr);
            FrSendMsg(label, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(kSuffixColour), 0);
            FrSetMouseFlags(label, 0, FR_MOUSE_DEFAULT | FR_MOUSE_WHEEL);
        }
        if (shown != s || force) {
            CtlTextSetText(label, TextEncodeFmt(8, TEXT_PARAM_STR1, suffix, TEXT_PARAM_END));
            shown = s;
        }
        // Needed even when the suffix is unchanged, because each typed character moves the place
        // where the label starts.
        Place();
    }

    // The label sits right of the typed text, over the entry's full height.
    void Place() {
        const FrameId label = Label();
        if (!label) return;
        char16_t text[ACT_LOGIN_ACCOUNT_CHARS];
        CtlEditGetText(frame, ACT_LOGIN_ACCOUNT_CHARS, text);
        FrSize size{};
        FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
        // The width of 100000 keeps the measured text from being limited by the entry's own width.
        const float rect[4] = {0, 0, 100000, size.height};
        const FrSize typed =
            FrMeasureText(frame, text, StrLenW(text), rect, 16, FR_TEXT_FRAME_STYLE, 0, nullptr);
        // With 80 units of typed text in an entry 200 wide, the label starts at 84 and is 116
        // wide; once the text reaches past the entry, its width becomes 0 rather than negative.
        const float x = typed.width + kSuffixGap;
        FrSetPosition(label, FrPoint{x, 0},
                      FrSize{size.width > x ? size.width - x : 0, size.height});
    }

    void OnSystem(FrameMsg* msg, FrWord, FrWord) {
        // The text language takes part in choosing the suffix, so a language change can add, swap
        // or remove the label.
        if (msg->msgId == FR_MSG_LOCALE_CHANGED) Update(false);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == kMsgAccountText) {
            const uint32_t capacity = static_cast<uint32_t>(w);
            auto* out = reinterpret_cast<char16_t*>(l);
            if (!out || !capacity) return;
            CtlEditGetText(frame, capacity, out);
            // The suffix comes from shown, not from a new calculation, so the owner receives the
            // name exactly as the label completed it.
            const char16_t* suffix = shown != kSuffixNone ? ActAccountSuffixString(shown) : nullptr;
            uint32_t n = StrLenW(out);
            // n + 1 < capacity keeps a place for the terminator: with capacity 8, "bob" and
            // "@example" give "bob@exa", and the zero goes to index 7.
            for (; suffix && *suffix && n + 1 < capacity; ++suffix) out[n++] = *suffix;
            out[n] = 0;
        } else if (msg->msgId == kMsgAccountMode && w < 3) {
            mode = static_cast<uint32_t>(w);
            Update(true);
        } else if (msg->msgId == kMsgAccountRefresh) {
            Update(false);
        }
    }
};

FrameId pChild(FrameId f, uint32_t id) { return FrGetChild(f, id); }

// A missing entry counts as empty, so callers need not test the frame first.
uint32_t pHasText(FrameId entry) { return entry && CtlQuery66Zero(entry) ? 1u : 0u; }

// The security name does not count here: a login can be started while that entry is empty.
uint32_t pComplete(FrameId control) {
    return pHasText(pChild(control, ACT_LOGIN_EDIT_ACCOUNT)) &&
                   pHasText(pChild(control, ACT_LOGIN_EDIT_PASSWORD))
               ? 1u
               : 0u;
}

uint32_t pUsable(FrameId entry) { return entry && FrIsEnabled(entry) ? 1u : 0u; }

// The owner reaches this control through class messages and hears from it through notification 6.
// style is kept after creation because OnEnable needs the fixed bits each time the control comes
// back.
struct CLoginControl {
    FrameId frame;
    uint32_t style;

    FrameId Entry(uint32_t id) const { return pChild(frame, id); }

    void NotifyComplete() { FrNotifyParent(frame, 6, pComplete(frame), 0); }

    void OnCreate(FrWord w) {
        // w points to a word that holds the creation parameter; here that is the address of an
        // ActLoginSettings, and null means nothing is prefilled.
        const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        const auto* settings = reinterpret_cast<const ActLoginSettings*>(param);
        style = FrTestStyle(frame, ACT_LOGIN_STYLE_MASK);
        FrSetMouseFlags(frame, 0, FR_MOUSE_DEFAULT | FR_MOUSE_WHEEL);
        FrCreate(frame, kStyleLabel, ACT_LOGIN_TXT_ACCOUNT, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextAccount)), u"TxtAccount");
        const FrameId account =
            FrCreate(frame, 0, ACT_LOGIN_EDIT_ACCOUNT, ActAccountEntry, 0, u"EditAccount");
        CtlSend68W(account, ACT_LOGIN_ACCOUNT_CHARS);
        if (style & ACT_LOGIN_STYLE_ACCOUNT_FIXED) FrEnable(account, 0);
        if (settings && settings->account && settings->account[0])
            CtlEditSetText(account, settings->account);
        if (!(style & ACT_LOGIN_STYLE_NO_REMEMBER)) {
            const FrameId remember = FrCreate(frame, kStyleRemember, ACT_LOGIN_BTN_REMEMBER,
                                              UiCtlBtn, 0, u"BtnRemember");
            CtlBtnSetText(remember, TextEncodeId(kTextRemember));
            // Without loaded preferences the box starts unticked, since there is no stored flag to
            // ask for.
            if (PrIsLoaded() && PrGetFlag(ACT_PREF_REMEMBER)) CtlSend65W(remember, 1);
        }
        FrCreate(frame, kStyleLabel, ACT_LOGIN_TXT_PASSWORD, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextPassword)), u"TxtPassword");
        const FrameId password = FrCreate(frame, CTLEDIT_STYLE_PASSWORD, ACT_LOGIN_EDIT_PASSWORD,
                                          UiCtlEdit, 0, u"EditPassword");
        // The entry's limit includes the terminator, unlike the constant, hence the + 1; the
        // account and security constants already count it.
        CtlSend68W(password, ACT_LOGIN_PASSWORD_TYPED + 1);
        FrCreate(frame, kStyleLabel, ACT_LOGIN_TXT_SECURITY_TITLE, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextSecurityTitle)), u"TxtSecurityTitle");
        FrCreate(frame, kStyleLabel, ACT_LOGIN_TXT_SECURITY_DESC, CtlTextMlProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextSecurityDesc)), u"TxtSecurityDesc");
        const FrameId security = FrCreate(frame, kStyleSecurityEntry, ACT_LOGIN_EDIT_SECURITY,
                                          UiCtlEdit, 0, u"EditSecurity");
        CtlSend68W(security, ACT_LOGIN_SECURITY_CHARS);
        if (style & ACT_LOGIN_STYLE_SECURITY_FIXED) FrEnable(security, 0);
        if (settings && settings->security && settings->security[0])
            CtlEditSetText(security, settings->security);
        FrSetForm(frame, u"ActCtlLogin");
        // A prefilled account leaves the password as the next thing to type, so the focus skips
        // ahead to it.
        FrSetFocus(pHasText(account) ? password : account);
    }

    // Fills the caller's record from the entries; the caller has to wipe it after use. Clearing it
    // first means that fields not written below, and the tails of short texts, are zero.
    void Fill(ActLoginCredentials* c) {
        if (!c) return;
        MemWipe(c, sizeof(*c));
        // The account is fetched by the private message rather than read as plain edit text,
        // because only the entry itself can add the suffix it shows.
        FrSendMsg(Entry(ACT_LOGIN_EDIT_ACCOUNT), kMsgAccountText, ACT_LOGIN_ACCOUNT_CHARS,
                  reinterpret_cast<FrWord>(c->account));
        const FrameId password = Entry(ACT_LOGIN_EDIT_PASSWORD);
        // The auth client learns the typed length; the record carries the first 100.
        char16_t typed[ACT_LOGIN_PASSWORD_TYPED + 1];
        CtlEditGetText(password, ACT_LOGIN_PASSWORD_TYPED + 1, typed);
        uint32_t length = 0;
        while (length < ACT_LOGIN_PASSWORD_TYPED && typed[length]) ++length;
        GcSetPasswordLength(length);
        // For 120 typed characters the auth client is told 120 while 100 are copied and the
        // terminator goes to index 100, the last of the field's 101. For 8 typed characters both
        // numbers are 8.
        const uint32_t kept = length < ACT_LOGIN_PASSWORD_CHARS ? length : ACT_LOGIN_PASSWORD_CHARS;
        std::memcpy(c->password, typed, kept * sizeof(char16_t));
        c->password[kept] = 0;
        // The local buffer holds the whole typed password, more than the record may carry, so it
        // is wiped separately.
        MemWipe(typed, sizeof(typed));
        CtlEditGetText(Entry(ACT_LOGIN_EDIT_SECURITY), ACT_LOGIN_SECURITY_CHARS, c->security);
        c->usePortal = ParamGetFlag(PARAM_NEWAUTH) ? 1u : 0u;
    }

    // The owner is told directly, so its login button follows the cleared password without
    // depending on a change notification from the entry.
    void ClearPassword() {
        CtlEditSetText(Entry(ACT_LOGIN_EDIT_PASSWORD), u"");
        NotifyComplete();
    }

    // An empty account gets the focus only when it can be typed into; a fixed one is passed over
    // in favour of the password.
    void FocusFirst() {
        const FrameId account = Entry(ACT_LOGIN_EDIT_ACCOUNT);
        if (!pHasText(account) && pUsable(account))
            FrSetFocus(account);
        else
            FrSetFocus(Entry(ACT_LOGIN_EDIT_PASSWORD));
    }

    // Enabling must not unlock entries that the style fixes, so both fixed bits are tested again
    // here; the password entry simply follows the control.
    void OnEnable(uint32_t on) {
        FrEnable(Entry(ACT_LOGIN_EDIT_ACCOUNT),
                 on && !(style & ACT_LOGIN_STYLE_ACCOUNT_FIXED) ? 1u : 0u);
        FrEnable(Entry(ACT_LOGIN_EDIT_PASSWORD), on);
        FrEnable(Entry(ACT_LOGIN_EDIT_SECURITY),
                 on && !(style & ACT_LOGIN_STYLE_SECURITY_FIXED) ? 1u : 0u);
        if (!on) {
            // The focus is dropped only when one of this control's own children holds it; a focus
            // elsewhere in the tree is left alone.
            if (FrGetFocus() && FrIsValid(FrGetFocus()) && FrGetParent(FrGetFocus()) == frame)
                FrSetFocus(0);
        } else {
            const FrameId account = Entry(ACT_LOGIN_EDIT_ACCOUNT);
            FrSetFocus(pHasText(account) ? Entry(ACT_LOGIN_EDIT_PASSWORD) : account);
        }
    }

    void OnChild(const FrameNotify* n) {
        switch (n->childId) {
            case ACT_LOGIN_EDIT_ACCOUNT:
            case ACT_LOGIN_EDIT_PASSWORD:
            case ACT_LOGIN_EDIT_SECURITY:
                if (n->code == CTLEDIT_NOTIFY_CHANGED) {
                    if (n->childId == ACT_LOGIN_EDIT_ACCOUNT) {
                        pMarkRefused(Entry(ACT_LOGIN_EDIT_ACCOUNT));
                        // Typing "@" removes the suffix and any other change moves it, so the
                        // label is refreshed before the owner is notified.
                        FrSendMsg(Entry(ACT_LOGIN_EDIT_ACCOUNT), kMsgAccountRefresh, 0, 0);
                    }
                    NotifyComplete();
                } else if (n->code == CTLEDIT_NOTIFY_ENTER || n->code == CTLEDIT_NOTIFY_TAB) {
                    ActLoginFocusNext(frame);
                }
                break;
            case ACT_LOGIN_BTN_REMEMBER:
                // The preference is written at the moment of the click, not at login, so it holds
                // even if the player leaves without logging in.
                if (n->code == CTLBTN_NOTIFY_CHECKED) PrSetFlag(ACT_PREF_REMEMBER, 1);
                if (n->code == CTLBTN_NOTIFY_UNCHECKED) PrSetFlag(ACT_PREF_REMEMBER, 0);
                break;
            case ACT_LOGIN_TXT_SECURITY_DESC:
                if (n->code == 7 && n->word1 == 1) UiUrlOpen(kLinkSecurity);
                break;
            default:
                break;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_ENABLE_CHANGED) OnEnable(w ? 1u : 0u);
        if (msg->msgId == FR_MSG_CHILD_NOTIFY) OnChild(reinterpret_cast<const FrameNotify*>(w));
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case ACT_LOGIN_MSG_FILL:
                Fill(reinterpret_cast<ActLoginCredentials*>(w));
                break;
            case ACT_LOGIN_MSG_CLEAR:
                CtlEditSetText(Entry(ACT_LOGIN_EDIT_PASSWORD), u"");
                CtlEditSetText(Entry(ACT_LOGIN_EDIT_ACCOUNT), u"");
                FrSetFocus(Entry(ACT_LOGIN_EDIT_ACCOUNT));
                NotifyComplete();
                break;
            case ACT_LOGIN_MSG_CLEAR_PASSWORD:
                ClearPassword();
                break;
            case ACT_LOGIN_MSG_COMPLETE:
                if (l) *reinterpret_cast<uint32_t*>(l) = pComplete(frame);
                break;
            case ACT_LOGIN_MSG_FOCUS_ACCOUNT:
                FrSetFocus(Entry(ACT_LOGIN_EDIT_ACCOUNT));
                break;
            case ACT_LOGIN_MSG_FOCUS_FIRST:
                FocusFirst();
                break;
            case ACT_LOGIN_MSG_SUFFIX_MODE:
                // Only 0 to 2 are passed on; 3 is the entry's own mark for "none chosen yet" and
                // cannot be set from outside.
                if (w < 3) FrSendMsg(Entry(ACT_LOGIN_EDIT_ACCOUNT), kMsgAccountMode, w, 0);
                break;
            default:
                break;
        }
    }
};

// Adds no behaviour of its own: the creation parameter and the control's style bits go to the
// child unchanged, so an owner sets up the wrapper as if it were the control.
struct CLoginWrapper {
    FrameId frame;

    void OnCreate(FrWord w) {
        const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        const uint32_t style = FrTestStyle(frame, ACT_LOGIN_STYLE_MASK);
        FrCreate(frame, style | FRAME_STYLE_FILL_PARENT, kWrapperChild, ActCtlLoginLegacy, param,
                 nullptr);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Codes below 6 stay inside; from 6 on they are sent again in the wrapper's name, with
        // both words kept.
        if (n->childId == kWrapperChild && n->code >= 6)
            FrNotifyParent(frame, n->code, n->word1, n->word2);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        // The test relies on the public messages being consecutive: a new one has to lie between
        // FILL and SUFFIX_MODE, or this range must grow with it.
        if (msg->msgId >= ACT_LOGIN_MSG_FILL && msg->msgId <= ACT_LOGIN_MSG_SUFFIX_MODE)
            FrSendMsg(pChild(frame, kWrapperChild), msg->msgId, w, l);
    }
};

}  // namespace

void ActLoginCredentialsWipe(ActLoginCredentials* credentials) {
    if (credentials) MemWipe(credentials, sizeof(*credentials));
}

uint32_t ActAccountEntry(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CAccountEntry>::Proc(msg, w, l);
}

uint32_t ActCtlLoginLegacy(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CLoginControl>::Proc(msg, w, l);
}

uint32_t ActLoginWrapper(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CLoginWrapper>::Proc(msg, w, l);
}

FrameId ActLoginWrapperControl(FrameId wrapper) { return FrGetChild(wrapper, kWrapperChild); }

void ActLoginFocusNext(FrameId control) {
    const FrameId account = FrGetChild(control, ACT_LOGIN_EDIT_ACCOUNT);
    const FrameId password = FrGetChild(control, ACT_LOGIN_EDIT_PASSWORD);
    const FrameId security = FrGetChild(control, ACT_LOGIN_EDIT_SECURITY);
    const FrameId focus = FrGetFocus();
    // With no focus there is nothing to move on from; without this test a missing child, whose id
    // is 0, would compare equal to it.
    if (!focus) return;
    if (focus == account) {
        FrSetFocus(password);
    } else if (focus == password) {
        // The round is account, password, security, account, leaving out disabled entries. When
        // both account and security are fixed, the focus stays on the password.
        if (pUsable(security))
            FrSetFocus(security);
        else if (pUsable(account))
            FrSetFocus(account);
    } else if (focus == security) {
        FrSetFocus(pUsable(account) ? account : password);
    }
}

// The tests run in order of rank: typed "@", mode, language, region. For "bob" with mode 3,
// language 0 and region 3 the result is 3; with language 8 it is 4 whatever the region. A null
// text counts as empty, and 2 is not a possible result.
uint32_t ActAccountSuffixIndex(const char16_t* text, uint32_t mode, uint32_t language,
                               int32_t region) {
    for (const char16_t* p = text; p && *p; ++p)
        if (*p == u'@') return 0;
    if (mode == 2) return 6;
    if (mode == 1) return 5;
    if (language == 1) return 1;
    if (language == 6) return 3;
    if (language == 8) return 4;
    if (region == 1 || region == 3 || region == 4) return uint32_t(region);
    return 0;
}

// Reads the setting anew on each call and returns a buffer that belongs to the index, so the
// pointer outlives the call but its characters are rewritten by the next call for the same index.
const char16_t* ActAccountSuffixString(uint32_t index) {
    ASSERTMSG(index != 2 && index >= 1 && index <= 6, "ActAccountEntry: no such suffix");
    static char16_t strings[7][kSuffixChars];
    char key[24];
    StrPrintfA(key, sizeof(key), "account.suffix%u", index);
    const char* v = CfgSettingsGet(key);
    if (!v || !v[0]) return nullptr;
    // "@" and a domain of lower-case letters, digits, dots and dashes.
    uint32_t n = 0;
    bool ok = v[0] == '@';
    for (; ok && v[n]; ++n) {
        const char c = v[n];
        // The "@" is allowed at index 0 only, so "@a@b" is refused. The length test comes first
        // and also keeps the write below inside the buffer, where the terminator still needs a
        // place.
        ok = n + 1 < kSuffixChars &&
             (n == 0 || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-');
        strings[index][n] = char16_t(c);
    }
    // n < 2 refuses a lone "@", which has no domain behind it.
    if (!ok || n < 2) {
        LogPrintfA(kLogError, "ActAccountEntry: setting %s refused", key);
        return nullptr;
    }
    strings[index][n] = 0;
    return strings[index];
}
