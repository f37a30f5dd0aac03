/*
 * Runs the account creation wizard: a start page, an address page and an e-mail and password page
 * under one parent frame, with a banner handler for the latter two. Those two check their entries
 * on each change and notify the wizard with code 6 (ready) or 7 (not ready), which opens or closes
 * the way forward. To submit, the wizard fetches the entries by message, sends them and waits for
 * a platform event. After a success it sends the address, and the answered confirmation then ends
 * the wizard and logs out. Server calls go through the hook table, with the Gc functions as
 * fallback.
 */
#include "Products/Zv/Pregame/UiAccount.h"
#include "Products/Zv/Pregame/PregameHooks.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/GmName.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiInterfaceState.h"
#include "Products/Zv/Ui/UiNameCreator.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/game/ConstText.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kStateFile = UI_NAME_CHECK_IMAGE_FILE;
// 0x5F5F, the same packing as ActCountryValue("__"), so the item for no country sorts and compares
// like a real code.
constexpr uint32_t kCountryCodeNone = '_' | ('_' << 8);
constexpr float kCountryListHeight = 160;
constexpr uint32_t kStartBannerFile = 192400;
// The font of the pages' headers and explanations.
constexpr uint32_t kHeaderFont = 8;

// ---- Hooks ------------------------------------------------------------------------------

const ActAccountHooks& pHooks() { return PregameGetHooks().account; }
// The hook is looked up anew at each call, so a table set later takes effect at once; a null
// member falls back to the client's own call.
void pCreateAccount(const char16_t* email, const char16_t* password) {
    pHooks().createAccount ? pHooks().createAccount(email, password)
                           : GcCreateAccount(email, password);
}
void pSetAddress(const char16_t* const strings[7]) {
    pHooks().setAddress ? pHooks().setAddress(strings) : GcSetAccountAddress(strings);
}
void pCancel(uint32_t kind) {
    pHooks().cancelRequests ? pHooks().cancelRequests(kind) : GcCancelRequests(kind);
}
void pLogout() { pHooks().logout ? pHooks().logout() : GcLogout(); }

// ---- The state image list both pages share ------------------------------------------------

// The valid and invalid marks are the name checks' tick and cross list. The
// pages' classes start and stop apart: the list lives while any user does.
void pImagesAcquire() {
    // A missing list is only logged: pStateImage and pSetCell skip the cell when there is no list,
    // and the pages work without marks.
    if (UiNameCheckImagesTake() && !UiNameCheckImages())
        LogPrintfA(kLogError, "ActCreate: state images (file %u) missing", kStateFile);
}
void pImagesRelease() { UiNameCheckImagesRelease(); }

// Starts on the invalid cell, because a page is created with empty entries and nothing has been
// checked yet.
FrameId pStateImage(FrameId parent, uint32_t id, const char16_t* name) {
    const FrameId f = FrCreate(parent, FRAME_STYLE_LAYOUT_PARENT, id, CtlImageListProc, 0, name);
    if (HFrameImageList list = UiNameCheckImages()) CtlSend67Args2(f, list, ACT_CELL_INVALID);
    return f;
}
void pSetCell(FrameId image, uint32_t valid) {
    if (HFrameImageList list = UiNameCheckImages())
        CtlSend67Args2(image, list, valid ? ACT_CELL_VALID : ACT_CELL_INVALID);
}

FrameId pLabel(FrameId parent, uint32_t id, uint32_t textId, const char16_t* name) {
    return FrCreate(parent, 0, id, CtlTextProc, reinterpret_cast<FrWord>(TextEncodeId(textId)),
                    name);
}
FrameId pBorder(FrameId parent, uint32_t id) {
    const FrameId b = FrCreate(parent, 0, id, UiCtlFrameSkin, 16, u"Border");
    FrSetZOrder(b, -1);
    return b;
}
// The limit sent to the control is the same count the page later passes as the size of its buffer,
// so both must change together.
FrameId pEntry(FrameId parent, uint32_t style, uint32_t id, uint32_t chars, const char16_t* name) {
    const FrameId e = FrCreate(parent, style, id, UiCtlEdit, 0, name);
    CtlSend68W(e, chars);
    return e;
}

// ---- E-mail page ------------------------------------------------------------------------

struct CEmailPage {
    FrameId frame;

    static void ClassStart() { pImagesAcquire(); }
    static void ClassStop() { pImagesRelease(); }

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void OnCreate(FrWord) {
        FrSetFont(FrCreate(frame, 0, ACT_CREMAIL_POLICY, CtlTextProc,
                           reinterpret_cast<FrWord>(TextEncodeId(54)), u"EmailPolicyText"),
                  kHeaderFont);
        pLabel(frame, ACT_CREMAIL_EXPLAIN, 31429, u"EmailExplain");
        pLabel(frame, ACT_CREMAIL_EMAIL_TEXT, 55, u"EmailText");
        pBorder(frame, ACT_CREMAIL_BORDER);
        pEntry(frame, 0, ACT_CREMAIL_EMAIL, ACT_EMAIL_CHARS, u"EmailEdit");
        pLabel(frame, ACT_CREMAIL_VERIFY_TEXT, 56, u"EmailVerifyText");
        pEntry(frame, 0, ACT_CREMAIL_VERIFY, ACT_EMAIL_CHARS, u"EmailVerifyEdit");
        pLabel(frame, ACT_CREMAIL_PASSWORD_TEXT, 172, u"PasswordText");
        pEntry(frame, CTLEDIT_STYLE_PASSWORD, ACT_CREMAIL_PASSWORD, ACT_PASSWORD_CHARS,
               u"PasswordEdit");
        pLabel(frame, ACT_CREMAIL_PASSWORD_VERIFY_TEXT, 57, u"PasswordVerifyText");
        pEntry(frame, CTLEDIT_STYLE_PASSWORD, ACT_CREMAIL_PASSWORD_VERIFY, ACT_PASSWORD_CHARS,
               u"PasswordVerifyEdit");
        // Names, texts and images share one index with the rule bits of ActEmailCheck: e-mail, its
        // repetition, password, its repetition. Reordering one array puts a mark beside the wrong
        // entry.
        static const char16_t* const kErrors[4] = {u"ErrorEmail", u"ErrorEmailVerify",
                                                   u"ErrorPassword", u"ErrorPasswordVerify"};
        static const char16_t* const kImages[4] = {u"ErrorEmailImg", u"ErrorEmailVerifyImg",
                                                   u"ErrorPasswordImg", u"ErrorPasswordVerifyImg"};
        const EncodedText texts[4] = {TextEncodeId(52), TextEncodeId(129),
                                      TextEncodeFmt(297, TEXT_PARAM_NUM1, 7u, TEXT_PARAM_END),
                                      TextEncodeId(53)};
        for (uint32_t i = 0; i < 4; ++i) {
            FrCreate(frame, 0x800, ACT_CREMAIL_ERROR_FIRST + i, CtlTextProc,
                     reinterpret_cast<FrWord>(texts[i]), kErrors[i]);
            pStateImage(frame, ACT_CREMAIL_IMG_FIRST + i, kImages[i]);
        }
        FrPushHandler(frame, CtlDefProc, 0);
        FrPushHandler(frame, ActPageBanner, 4);
        FrSetForm(frame, u"ActCrEmail");
    }

    // Leaves out the two repeated entries, which matter only to Validate. The caller holds a plain
    // password afterwards and has to wipe it.
    void Read(ActEmailEntries* e) const {
        CtlEditGetText(Child(ACT_CREMAIL_EMAIL), ACT_EMAIL_CHARS, e->email);
        CtlEditGetText(Child(ACT_CREMAIL_PASSWORD), ACT_PASSWORD_CHARS, e->password);
    }

    // Runs at every change of one of the four entries. It reads all of them again, since a change
    // to the first password also decides whether the second still matches.
    void Validate() {
        ActEmailEntries first{}, again{};
        Read(&first);
        CtlEditGetText(Child(ACT_CREMAIL_VERIFY), ACT_EMAIL_CHARS, again.email);
        CtlEditGetText(Child(ACT_CREMAIL_PASSWORD_VERIFY), ACT_PASSWORD_CHARS, again.password);
        const uint32_t rules =
            ActEmailCheck(first.email, again.email, first.password, again.password);
        // Both copies hold passwords on the stack, so they are wiped as soon as the rules are
        // known.
        MemWipe(&first, sizeof(first));
        MemWipe(&again, sizeof(again));
        for (uint32_t i = 0; i < 4; ++i)
            pSetCell(Child(ACT_CREMAIL_IMG_FIRST + i), (rules >> i) & 1);
        // Code 6 lets the wizard enable its create button, 7 disables it again.
        FrNotifyParent(frame, rules == ACT_EMAIL_RULES_ALL ? 6 : 7, 0, 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        const uint32_t id = n->childId;
        if ((id == ACT_CREMAIL_EMAIL || id == ACT_CREMAIL_VERIFY || id == ACT_CREMAIL_PASSWORD ||
             id == ACT_CREMAIL_PASSWORD_VERIFY) &&
            n->code == CTLEDIT_NOTIFY_CHANGED) {
            Validate();
        } else if (id >= ACT_CREMAIL_ERROR_FIRST && id < ACT_CREMAIL_ERROR_FIRST + 4 &&
                   n->code == 5) {
            // Error text i belongs to the entry at ACT_CREMAIL_EMAIL + 2 * i, so error 3 leads to
            // the repeated password. This needs the four entry ids to stay two apart and in rule
            // order.
            FrSetFocus(Child(ACT_CREMAIL_EMAIL + 2 * (id - ACT_CREMAIL_ERROR_FIRST)));
        }
    }

    // The wizard's Submit fetches the entries this way; w is the caller's own ActEmailEntries,
    // filled in place.
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == ACT_PAGE_MSG_GET && w) Read(reinterpret_cast<ActEmailEntries*>(w));
    }
};

// ---- Address page -----------------------------------------------------------------------

struct AddressField {
    // chars counts the terminator and may not exceed the array at offset: Read passes it as the
    // buffer size and Show writes a zero at chars - 1.
    uint32_t label, labelText, edit, chars;
    const char16_t *labelName, *editName;
    size_t offset;  // of the field in ActAddressRecord
};
// One row drives creating, reading, filling and change detection for an entry, so a new text field
// needs a row here and a member in the record.
const AddressField kAddressFields[6] = {
    {0, 45, ACT_CRADDR_FIRST_NAME, 28, u"NameFirstText", u"NameFirstEdit",
     offsetof(ActAddressRecord, firstName)},
    {2, 46, ACT_CRADDR_LAST_NAME, 28, u"NameLastText", u"NameLastEdit",
     offsetof(ActAddressRecord, lastName)},
    {5, 47, ACT_CRADDR_LINE1, 32, u"Address1Text", u"Address1Edit",
     offsetof(ActAddressRecord, line1)},
    {7, 48, ACT_CRADDR_LINE2, 32, u"Address2Text", u"Address2Edit",
     offsetof(ActAddressRecord, line2)},
    {9, 49, ACT_CRADDR_CITY, 28, u"CityText", u"CityEdit", offsetof(ActAddressRecord, city)},
    {11, 50, ACT_CRADDR_POSTAL, 12, u"PostalText", u"PostalEdit",
     offsetof(ActAddressRecord, postal)},
};

// Valid only for rows whose offset names a char16_t array of the record.
char16_t* pField(ActAddressRecord* r, const AddressField& f) {
    return reinterpret_cast<char16_t*>(reinterpret_cast<uint8_t*>(r) + f.offset);
}

struct CAddressPage {
    FrameId frame;
    // Set when a text entry or the country selection changes. Check reports the page as ready only
    // when this is set and the record is complete.
    uint32_t edited;

    static void ClassStart() { pImagesAcquire(); }
    static void ClassStop() { pImagesRelease(); }

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }
    FrameId Countries() const { return Child(ACT_CRADDR_COUNTRY); }

    void OnCreate(FrWord) {
        FrSetFont(FrCreate(frame, 0, ACT_CRADDR_EXPLAIN, CtlTextProc,
                           reinterpret_cast<FrWord>(TextEncodeId(44)), u"AddressExplainText"),
                  kHeaderFont);
        pBorder(frame, ACT_CRADDR_BORDER);
        for (const AddressField& f : kAddressFields) {
            pLabel(frame, f.label, f.labelText, f.labelName);
            pEntry(frame, 0, f.edit, f.chars, f.editName);
        }
        pLabel(frame, 13, 51, u"CountryText");
        const FrameId list =
            FrCreate(frame, 0x400, ACT_CRADDR_COUNTRY, UiCtlDropListSkin, 0, u"CountryDroplist");
        const float height = kCountryListHeight;
        FrSendMsg(list, CTLDROPLIST_SETMAXHEIGHT, reinterpret_cast<FrWord>(&height), 0);
        // The comparator is in place before the first item is added, and it alone decides the
        // order of the list.
        FrSendMsg(list, CTLDROPLIST_SETCOMPARE, reinterpret_cast<FrWord>(&ActCountryCompare), 0);
        CtlDropListAddItem(list, TextEncodeId(79), kCountryCodeNone);
        // The first null code ends the table. A row with an empty code is still listed, with value
        // 0, which CountryChosen refuses.
        for (uint32_t i = 0; ConstCountryGetCode(i); ++i)
            CtlDropListAddItem(list, TextEncodeId(ConstCountryGetNameTextId(i)),
                               ActCountryValue(ConstCountryGetCode(i)));
        // Selected by value, since the comparator decides at which index the item ends up.
        // SelectedValue relies on there being a selection from here on.
        SelectValue(kCountryCodeNone);
        FrCreate(frame, 0x800, ACT_CRADDR_ERROR, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(43)), u"ErrorAddress");
        pStateImage(frame, ACT_CRADDR_IMG, u"ErrorAddressImg");
        FrPushHandler(frame, CtlDefProc, 0);
        FrPushHandler(frame, ActPageBanner, 5);
        FrSetForm(frame, u"ActCrAddress");
    }

    uint32_t SelectedValue() const {
        // The list always holds a selection: the "__" item is selected at creation.
        const uint32_t i = CtlQuery70P(Countries());
        ASSERTMSG(i != 0xFFFFFFFF, "ActCrAddress: no country selected");
        return CtlQuery72Args(Countries(), i);
    }

    // A country row without a code (game data) counts as no country chosen.
    bool CountryChosen() const {
        const uint32_t v = SelectedValue();
        return v != kCountryCodeNone && v != 0;
    }

    // Searches the items one by one. When none carries the value, the selection stays as it was
    // and the result is false.
    bool SelectValue(uint32_t value) {
        const uint32_t count = CtlQuery68P(Countries());
        for (uint32_t i = 0; i < count; ++i) {
            if (CtlQuery72Args(Countries(), i) == value) {
                FrSendMsg(Countries(), CTLDROPLIST_SELECT, i, 0);
                return true;
            }
        }
        return false;
    }

    // Clears the whole record first, so the country array is terminated behind its two characters
    // and no stale text remains.
    void Read(ActAddressRecord* r) const {
        std::memset(r, 0, sizeof(*r));
        for (const AddressField& f : kAddressFields)
            CtlEditGetText(Child(f.edit), f.chars, pField(r, f));
        // Undoes the packing of ActCountryValue: 0x5355 gives 'U' from the low byte and 'S' from
        // the high one. With no country chosen the record gets "__".
        const uint32_t value = SelectedValue();
        r->country[0] = char16_t(value & 0xFF);
        r->country[1] = char16_t((value >> 8) & 0xFF);
    }

    // The mark shows completeness alone, while the notification also asks for an edit: a complete
    // address nobody has changed shows the tick but still reports 7.
    void Check() {
        ActAddressRecord r;
        Read(&r);
        // ActAddressIsComplete does not look at the country, so the list is asked separately.
        const uint32_t complete = ActAddressIsComplete(&r) && CountryChosen() ? 1u : 0u;
        pSetCell(Child(ACT_CRADDR_IMG), complete);
        FrNotifyParent(frame, complete && edited ? 6 : 7, 0, 0);
    }

    void Show(const ActAddressRecord* r) {
        // The terminators below go into a copy, which leaves the sender's record untouched.
        ActAddressRecord copy = *r;
        for (const AddressField& f : kAddressFields) {
            char16_t* s = pField(&copy, f);
            // Guards against a field that came without a terminator; text that fills the array
            // loses its last character.
            s[f.chars - 1] = 0;
            CtlEditSetText(Child(f.edit), s);
        }
        char code[3] = {char(copy.country[0] & 0x7F), char(copy.country[1] & 0x7F), 0};
        // Codes are listed in capitals, so "us" becomes "US" (0x5355) before the search.
        if (code[0] >= 'a' && code[0] <= 'z') code[0] = char(code[0] - 32);
        if (code[1] >= 'a' && code[1] <= 'z') code[1] = char(code[1] - 32);
        // The masking above can turn a character outside ASCII into a letter: 0x0155 & 0x7F is
        // 'U'. The unmasked characters are therefore tested, and such a code leaves the selection
        // alone.
        if (copy.country[0] < 0x80 && copy.country[1] < 0x80) SelectValue(ActCountryValue(code));
        Check();
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        bool entry = false;
        // Marks whether the sender is one of the six text entries; their labels have ids of their
        // own and do not match.
        for (const AddressField& f : kAddressFields) entry |= n->childId == f.edit;
        if ((entry && n->code == CTLEDIT_NOTIFY_CHANGED) ||
            (n->childId == ACT_CRADDR_COUNTRY && n->code == CTLDROPLIST_NOTIFY_SELECTED)) {
            edited = 1;
            Check();
        } else if (n->childId == ACT_CRADDR_ERROR && n->code == 5) {
            FrSetFocus(Child(ACT_CRADDR_FIRST_NAME));
        } else {
            edited = 0;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (!w) return;
        if (msg->msgId == ACT_PAGE_MSG_GET) Read(reinterpret_cast<ActAddressRecord*>(w));
        if (msg->msgId == ACT_PAGE_MSG_SET) Show(reinterpret_cast<const ActAddressRecord*>(w));
    }
};

// ---- Start page -------------------------------------------------------------------------

struct CStartPage {
    FrameId frame;

    void OnCreate(FrWord) {
        FrameId border = FrCreate(frame, 0, ACT_START_BORDER, UiCtlFrameSkin, 16, u"BorderCreate");
        FrSetZOrder(border, -1);
        const FrameId create =
            FrCreate(frame, 0x10000, ACT_START_BTN_CREATE, UiCtlBtn, 0, u"BtnCreate");
        CtlBtnSetText(create, TextEncodeId(162));
        // The banner shows the whole of its 512 x 64 texture.
        const FrameId banner = FrCreate(frame, 0, ACT_START_BANNER, CtlImgProc, 0, u"ImgBanner");
        FrSetZOrder(banner, 1);
        char16_t name[8];
        FileMakeName(kStartBannerFile, name);
        if (HFrMaterial m = FrModelTextureMaterial(name, 7, 0)) {
            const float size[2] = {512, 64}, whole[2] = {1, 1}, origin[2] = {0, 0};
            CtlImgSetImage(banner, m, size, whole, origin);
            // Gives up only this function's handle, after the image control has been given the
            // material.
            HandleClose(m);
        } else {
            LogPrintfA(kLogError, "ActCreate: banner (file %u) missing", kStartBannerFile);
        }
        FrSetFont(FrCreate(frame, 0, ACT_START_HEADER, CtlTextProc,
                           reinterpret_cast<FrWord>(TextEncodeId(160)), u"Header"),
                  kHeaderFont);
        FrSetForm(frame, u"ActCreate-CreateLogin");
    }

    // Passes the button on as code 8 with word 1 set to 1, the pair CCreate::OnChild expects
    // before it opens the address page.
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == ACT_START_BTN_CREATE && n->code == FR_NOTIFY_ACTIVATED)
            FrNotifyParent(frame, 8, 1, 0);
    }
};

// ---- The wizard ---------------------------------------------------------------------------

struct PageDef {
    uint32_t child;
    const char16_t* name;
    FrameProc proc;
    // The child is shown while the bit of the current state is set and hidden otherwise.
    uint32_t states;  // bit per state
    int32_t z;
    // focus moves the input focus into the child when it is shown, needsForward enables it only
    // while HasForward holds, and panel adds the frame skin.
    uint32_t focus, needsForward, panel;
    uint32_t style, text;
};
// Each bit is 1u << state, as Refresh tests it, so these must follow the numbering of the
// ACT_CREATE_STATE values.
constexpr uint32_t kAll = 7, kStart = 1, kAddress = 2, kEmail = 4;

// Cancel exists only on the start page, and the create button takes the place of Next on the
// e-mail page. Order matters little except for focus, which one row per state asks for at most.
const PageDef kPages[] = {
    {ACT_CREATE_ADDRESS, u"Address", ActCrAddress, kAddress, 0, 1, 0, 1, 0, 0},
    {ACT_CREATE_BOTTOM_BAR, u"BottomBar", ActBottomBar, kAll, -1, 0, 0, 0, 0, 0},
    {ACT_CREATE_EMAIL, u"Email", ActCrEmail, kEmail, 0, 1, 0, 1, 0, 0},
    {ACT_CREATE_BTN_CANCEL, u"BtnCancel", UiCtlBtn, kStart, 1, 0, 0, 0, 0x8800, 24},
    {ACT_CREATE_BTN_CREATE, u"BtnCreate", UiCtlBtn, kEmail, 1, 0, 1, 0, 0x9000, 447},
    {ACT_CREATE_START, u"Login", ActCreateLogin, kStart, 0, 0, 0, 1, 0, 0},
    {ACT_CREATE_BTN_NEXT, u"BtnNext", UiCtlBtn, kStart | kAddress, 1, 0, 1, 0, 0x9000, 28},
    {ACT_CREATE_BTN_PREV, u"BtnPrev", UiCtlBtn, kAddress | kEmail, 1, 0, 0, 0, 0x8800, 27},
    {ACT_CREATE_TITLE, u"TopBarText", UiCtlTextPanelSkin, kAll, 1, 0, 0, 0, 0x9000, 348},
};
// Text ids indexed by state: start, address, e-mail.
const uint32_t kTitles[ACT_CREATE_STATES] = {78, 75, 76};

struct CCreate {
    FrameId frame;
    uint32_t createMode;
    // The last answer of the e-mail page: 1 after code 6, 0 after code 7.
    uint32_t emailReady;
    // Owned by the wizard and released in the destructor. Its "previous" links point forward
    // through the pages: start to address, address to e-mail.
    UiInterfaceState* history;

    static void ClassQuery(FrameClassInfo* info) { *info->style |= 0x80; }

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void OnCreate(FrWord) {
        createMode = 1;
        // Must exist before Refresh, which reads the current state from it.
        history = ActHistoryNew(ACT_CREATE_STATES, ACT_CREATE_STATE_START);
        FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
        FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
        Refresh();
    }

    ~CCreate() { ActHistoryFree(history); }

    // The e-mail page is the last one, so there the question is whether the entries may be
    // submitted. On the others it is whether a next page has been linked, which is not the case on
    // the start page until its button is pressed.
    bool HasForward() const {
        if (history->current == ACT_CREATE_STATE_EMAIL) return emailReady != 0;
        return UiInterfaceStateGetPrev(history) != -1;
    }

    // Brings all children in line with the history and the ready flags. It can run at any time and
    // as often as needed, so the handlers change the state and then call it.
    void Refresh() {
        const uint32_t bit = 1u << history->current;
        for (const PageDef& p : kPages) {
            FrameId f = Child(p.child);
            if (!(p.states & bit)) {
                // Pages are hidden rather than destroyed, so what was typed is still there on
                // return, and Submit and SendAddress can read pages that are not on screen.
                if (f) FrShow(f, 0);
                continue;
            }
            // Children are made at their first appearance; the skin, depth and button text are set
            // only then.
            if (!f) {
                f = FrCreate(frame, p.style, p.child, p.proc, 0, p.name);
                if (p.panel) FrPushHandler(f, UiCtlFrameSkin, 0);
                FrSetZOrder(f, p.z);
                if (p.proc == UiCtlBtn) CtlBtnSetText(f, TextEncodeId(p.text));
            } else {
                FrShow(f, 1);
            }
            // Refresh also runs after each keystroke, through the pages' notifications. Without
            // this test the focus would jump back to the page while someone types in one of its
            // entries.
            if (p.focus && !FrIsAncestorOf(f, FrGetFocus())) FrSetFocus(f);
            if (p.needsForward) FrEnable(f, HasForward() ? 1u : 0u);
        }
        if (const FrameId title = Child(ACT_CREATE_TITLE))
            CtlTextSetText(title, TextEncodeId(kTitles[history->current]));
        FrSetForm(frame, u"ActCreate-Base");
    }

    // Children that have not been created yet are passed over.
    void SetPagesEnabled(uint32_t on) {
        for (const PageDef& p : kPages)
            if (const FrameId f = Child(p.child)) FrEnable(f, on);
        // The loop has enabled everything, including Next and the create button; Refresh disables
        // those again if the way forward is closed.
        if (on) Refresh();
    }

    void Submit() {
        // Disabled before the request goes out, so that no second one can be started. OnResult or
        // the error box gives the pages back.
        SetPagesEnabled(0);
        FrCreate(frame, 0, ACT_CREATE_WAIT, DlgNetCancel, 0, nullptr);
        ActEmailEntries e{};
        FrSendMsg(Child(ACT_CREATE_EMAIL), ACT_PAGE_MSG_GET, reinterpret_cast<FrWord>(&e), 0);
        // The buffers go out as plain strings, so both are terminated whatever the page wrote.
        e.email[ACT_EMAIL_CHARS - 1] = 0;
        e.password[ACT_PASSWORD_CHARS - 1] = 0;
        pCreateAccount(e.email, e.password);
        // The strings are gone after this line, so the call above may use them only until it
        // returns.
        MemWipe(&e, sizeof(e));
    }

    // Called once the account exists. If the address page was never built, nothing is sent.
    void SendAddress() {
        const FrameId page = Child(ACT_CREATE_ADDRESS);
        if (!page) return;
        ActAddressRecord r;
        FrSendMsg(page, ACT_PAGE_MSG_GET, reinterpret_cast<FrWord>(&r), 0);
        // The postal code comes before the city here, although the page shows them the other way
        // round. The pointers lead into the local record and end with this function.
        const char16_t* const strings[7] = {r.firstName, r.lastName, r.line1,  r.line2,
                                            r.postal,    r.city,     r.country};
        pSetAddress(strings);
    }

    // The common end of a confirmed creation and of a cancel. The address has already been sent by
    // then, so the logout comes after it.
    void Finish() {
        // The fading wizard stays until the game root opens the next one: it
        // takes no more input meanwhile.
        FrFadeAlpha(frame, 1, 1.0f, 0.0f, 0.25f);
        FrEnable(frame, 0);
        // The passwords do not outlive the wizard's use of them.
        if (const FrameId page = Child(ACT_CREATE_EMAIL)) {
            CtlEditSetText(FrGetChild(page, ACT_CREMAIL_PASSWORD), u"");
            CtlEditSetText(FrGetChild(page, ACT_CREMAIL_PASSWORD_VERIFY), u"");
        }
        FrNotifyParent(frame, 6, 0, 0);
        pLogout();
    }

    void OnResult(const FrPlatformEventMsg* m) {
        // The result code is read from the first four bytes of the payload, so a shorter or absent
        // one cannot be used.
        if (m->words[2] < 4 || !m->rest) {
            LogPrintfA(kLogError, "ActCreate: creation result of %u bytes ignored", m->words[2]);
            return;
        }
        uint32_t result = ByteLoad32(static_cast<const uint8_t*>(m->rest));
        if (const FrameId wait = Child(ACT_CREATE_WAIT)) FrDestroy(wait);
        if (result == GC_OK) {
            // The pages stay disabled beneath the confirmation; its code 6 leads to Finish.
            UiErrorMsgBoxCreate(frame, ACT_CREATE_CONFIRM, TextEncodeId(298), 1, 0);
            SendAddress();
        } else if (result == GC_CANCELLED) {
            // The player stopped the request, so the pages come back without an error box.
            SetPagesEnabled(1);
        } else {
            // The pages remain disabled until this box is answered.
            UiErrorDialogCreate(frame, ACT_CREATE_ERROR, GC_EVENT_CREATE_ACCOUNT, &result);
        }
    }

    void OnChild(const FrameNotify* n) {
        switch (n->childId) {
            case ACT_CREATE_START:
                if (n->code == 8 && n->word1 == 1) {
                    createMode = 1;
                    // Links the address page as the one that follows, which is what enables Next
                    // from now on.
                    UiInterfaceStateSetPrevOf(history, ACT_CREATE_STATE_START,
                                              ACT_CREATE_STATE_ADDRESS);
                    Refresh();
                }
                break;
            case ACT_CREATE_BTN_NEXT:
                // Next goes "back" in the history because the links are set in that direction: on
                // the start page with address linked, GoBack leads to the address page.
                if (n->code == FR_NOTIFY_ACTIVATED && UiInterfaceStateGetPrev(history) != -1) {
                    UiInterfaceStateGoBack(history);
                    Refresh();
                }
                break;
            case ACT_CREATE_BTN_PREV:
                // The counterpart of Next: the page one came from is the history's next state.
                if (n->code == FR_NOTIFY_ACTIVATED && UiInterfaceStateGetNext(history) != -1) {
                    UiInterfaceStateGoNext(history);
                    Refresh();
                }
                break;
            case ACT_CREATE_ADDRESS:
                if (n->code == 6 || n->code == 7) {
                    // An address that is no longer ready loses its link to the e-mail page, which
                    // makes HasForward false and disables Next.
                    UiInterfaceStateSetPrevOf(
                        history, ACT_CREATE_STATE_ADDRESS,
                        n->code == 6 ? ACT_CREATE_STATE_EMAIL : UI_INTERFACE_STATE_NONE);
                    Refresh();
                }
                break;
            case ACT_CREATE_EMAIL:
                if (n->code == 6 || n->code == 7) {
                    emailReady = n->code == 6 ? 1 : 0;
                    Refresh();
                }
                break;
            case ACT_CREATE_BTN_CREATE:
                // The flag is tested here as well, so submitting does not depend on the button's
                // enabled state alone.
                if (n->code == FR_NOTIFY_ACTIVATED && emailReady) Submit();
                break;
            case ACT_CREATE_BTN_CANCEL:
            case ACT_CREATE_CONFIRM:
                if (n->code == 6) Finish();
                break;
            case ACT_CREATE_WAIT:
                // Only asks for the cancellation. The wait box and the disabled pages stay until
                // the result event arrives and OnResult clears them.
                if (n->code == 7) pCancel(GC_REQ_CREATE_ACCOUNT);
                break;
            case ACT_CREATE_ERROR:
                // Both answers of the error box (its two-button form gives 7)
                // give the pages back so the entries can be corrected.
                if (n->code == 6 || n->code == 7) {
                    FrDestroy(Child(ACT_CREATE_ERROR));
                    SetPagesEnabled(1);
                }
                break;
            default:
                break;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY:
                OnChild(reinterpret_cast<const FrameNotify*>(w));
                break;
            case FR_MSG_PLATFORM_EVENT: {
                const auto* m = reinterpret_cast<const FrPlatformEventMsg*>(w);
                // The subscription delivers platform events of other kinds too, which are ignored.
                if (m && m->words[0] == GC_EVENT_CREATE_ACCOUNT) OnResult(m);
                break;
            }
            case FR_MSG_LOCALE_CHANGED:
                // Sets the title and the form again for the new locale; existing children are
                // kept.
                Refresh();
                break;
            default:
                break;
        }
    }
};

// Countries listed ahead of the alphabet, in this order; "__" keeps the item for no country at the
// top.
const char kCountryFirst[][3] = {"__", "CA", "FR", "DE", "IT", "ES", "GB", "US"};

// ---- The page banner -------------------------------------------------------------------

constexpr uint32_t kBannerFiles[2] = {191398, 191400};
constexpr uint32_t kBannerTextureFlags = GR_TEX_NO_REDUCE | GR_TEX_SINGLE_LEVEL | GR_TEX_LOCKABLE;
// Two files with three tints each. Entries 0 to 2 belong to the first file, 3 to 5 to the second,
// matching the index from ActPageBannerGetVariant.
constexpr uint32_t kBannerVariants = 6;
constexpr float kBannerHue[kBannerVariants] = {0, -3.0f, -1.6f, 0, -3.0f, -2.5f};
constexpr float kBannerSaturation[kBannerVariants] = {1.0f, 1.0f, 0.46f, 1.0f, 1.0f, 1.0f};

// One recoloured material per variant, made on first use and kept until the
// handler's class stops. The file's texture is shared by name, so each
// variant recolours its own view of it.
HGrMaterial& pBannerMaterial(uint32_t index) {
    // Shared by all frames that use the handler, so the slots must be emptied only when its class
    // stops.
    static HGrMaterial materials[kBannerVariants] = {};
    return materials[index];
}

// Returns a handle that stays owned by the cache; callers must not close it. After a failed load
// the slot stays empty and the next paint tries again.
HGrMaterial pBannerGet(const ActPageBannerVariant& v) {
    HGrMaterial& m = pBannerMaterial(v.index);
    if (m) return m;
    char16_t name[8];
    FileMakeName(v.file, name);
    HGrTexture file = GrTextureCreateFromFile(name, kBannerTextureFlags);
    if (!file) {
        LogPrintfA(kLogError, "ActPageBanner: texture file %u missing", v.file);
        return nullptr;
    }
    // The colour change must hit a duplicate: done on the file's texture, it would add up over the
    // variants that use the same file.
    HGrTexture own = GrTextureDuplicate(file);
    HandleClose(file);
    GrTextureAdjustColor(own, 0.0f, 1.0f, v.hue, v.saturation, 1.0f);
    const uint32_t op = 7, arg = 18;
    m = GrMatCreate(1, &own, &op, &arg, nullptr, nullptr, 0x3E0, 0);
    HandleClose(own);
    return m;
}

void pBannerRelease() {
    for (uint32_t i = 0; i < kBannerVariants; ++i) {
        HGrMaterial& m = pBannerMaterial(i);
        if (m) HandleClose(m);
        // An emptied slot makes the next paint build the material again instead of using a closed
        // handle.
        m = nullptr;
    }
}

}  // namespace

const ActAccountHooks& ActAccountGetHooks() { return pHooks(); }

void ActAccountOpenUrl(uint32_t page) {
    pHooks().openUrl ? pHooks().openUrl(page) : UiUrlOpen(page);
}

void ActAccountQueryContent() {
    pHooks().contentQuery ? pHooks().contentQuery() : GcAccountContentQuery();
}

// A repetition counts only if its first entry is valid, so two equal but too short passwords, or
// two empty ones, set neither password bit. Good e-mails with a short password give just the two
// e-mail bits, which is not ACT_EMAIL_RULES_ALL.
uint32_t ActEmailCheck(const char16_t* email, const char16_t* emailAgain, const char16_t* password,
                       const char16_t* passwordAgain) {
    uint32_t rules = 0;
    char16_t checked[ACT_EMAIL_CHARS];
    if (GmNameCheckEmail(checked, email, ACT_EMAIL_CHARS, 0) == GM_EMAIL_VALID) {
        rules |= ACT_EMAIL_RULE_VALID;
        // Compares the texts as typed, not the checked copy.
        if (StrCmpW(email, emailAgain) == 0) rules |= ACT_EMAIL_RULE_REPEATED;
    }
    if (GcPasswordCheckLength(password)) {
        rules |= ACT_PASSWORD_RULE_VALID;
        if (StrCmpW(password, passwordAgain) == 0) rules |= ACT_PASSWORD_RULE_REPEATED;
    }
    return rules;
}

uint32_t ActAddressIsComplete(const ActAddressRecord* a) {
    return a->firstName[0] && a->lastName[0] && a->city[0] && a->postal[0] &&
                   (a->line1[0] || a->line2[0])
               ? 1u
               : 0u;
}

// Packs the first character into the low byte: "US" is 0x55 | 0x53 << 8 = 0x5355. A null or empty
// code gives 0, which no real code can produce.
uint32_t ActCountryValue(const char* code) {
    if (!code || !code[0]) return 0;
    return uint32_t(uint8_t(code[0])) | (uint32_t(uint8_t(code[1])) << 8);
}

// Returns 1 when A belongs after B. The first preferred code that matches either item decides: for
// A = "FR" and B = "CA" the loop stops at "CA", which is B's, and returns 1.
uint32_t ActCountryCompare(const char16_t* nameA, uint32_t valueA, const char16_t* nameB,
                           uint32_t valueB) {
    for (const char* code : kCountryFirst) {
        const uint32_t v = ActCountryValue(code);
        if (v != valueA && v != valueB) continue;
        if (v != valueA) return 1;
        if (v != valueB) return 0;
        break;
    }
    // Reached when neither country is preferred or both have the same code; then names decide,
    // regardless of case. Equal names give 0.
    return StrCmpIW(nameA ? nameA : u"", nameB ? nameB : u"") > 0 ? 1u : 0u;
}

// Bit 0 picks the file, 4 or 8 the tint, and 4 wins if both are set. Flags 5 give file 191400 and
// index 1 + 3 = 4, so hue -3.0 and saturation 1.0.
ActPageBannerVariant ActPageBannerGetVariant(uint32_t flags) {
    const uint32_t second = flags & 1;
    const uint32_t tint = (flags & 4) ? 1 : (flags & 8) ? 2 : 0;
    const uint32_t index = tint + 3 * second;
    return {kBannerFiles[second], index, kBannerHue[index], kBannerSaturation[index]};
}

// Takes a strip 380 high along the top edge, 8 short of the right edge. A client area of 0, 0,
// 800, 600 gives 0, 220, 792, 600. In a lower area the strip reaches below the bottom.
void ActPageBannerRect(const float c[4], float out[4]) {
    out[0] = c[0];
    out[1] = c[3] - 380;
    out[2] = c[2] - 8;
    out[3] = c[3];
}

// Adds the banner and then hands every message on, so it can be stacked on a page without taking
// anything from it.
uint32_t ActPageBanner(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_STOP) pBannerRelease();
    if (msg->msgId == FR_MSG_PAINT && w) {
        const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
        // Paints in the pass for the lowest layer bit only; other passes would add the quad again.
        if (p->layerMask & 1u) {
            const ActPageBannerVariant v = ActPageBannerGetVariant(msg->flags);
            if (HGrMaterial m = pBannerGet(v)) {
                float rect[4];
                ActPageBannerRect(p->clientRect, rect);
                const float whole[2] = {1, 1}, origin[2] = {0, 0};
                FrContentAddQuad(msg->frameId, rect, m, whole, origin, 1, nullptr);
            }
        }
    }
    return FrDefProc(msg, w, l);
}

// Built inside memory from MemAlloc, so it must be released with ActHistoryFree and not with
// delete.
UiInterfaceState* ActHistoryNew(uint32_t count, uint32_t initial) {
    return new (MemAlloc(sizeof(UiInterfaceState), 0, __FILE__, __LINE__))
        UiInterfaceState(count, initial);
}

// The destructor is called by hand because MemFree only returns the memory. Null is accepted.
void ActHistoryFree(UiInterfaceState* history) {
    if (!history) return;
    history->~UiInterfaceState();
    MemFree(history);
}

// Answers hit tests with 0 itself and leaves the rest to the default handler.
uint32_t ActBottomBar(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_HIT_TEST) return 0;
    return FrDefProc(msg, w, l);
}

uint32_t ActCreate(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CCreate>::Proc(msg, w, l);
}
uint32_t ActCreateLogin(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CStartPage>::Proc(msg, w, l);
}
uint32_t ActCrEmail(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CEmailPage>::Proc(msg, w, l);
}
uint32_t ActCrAddress(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CAddressPage>::Proc(msg, w, l);
}
