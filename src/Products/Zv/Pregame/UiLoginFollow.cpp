/*
 * Runs the dialogs around an account: validating its address, changing that address, answering a
 * matrix-card challenge and accepting an agreement. Each is a frame class whose OnCreate builds
 * the children and whose OnSystem sorts incoming messages; the outcome goes to the parent as a
 * notification code, and the same code can mean different things in different dialogs. The two
 * that send requests disable themselves, show a wait box and subscribe to platform events before
 * the request starts, and the reply ends that state. The card joins a separate grid and keypad,
 * while the agreement keeps its file open because its lines point into the text.
 */
#include "Products/Zv/Pregame/UiLoginFollow.h"

#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pregame/UiLogin.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/GmName.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/game/ConstMission.h"
#include "client/net/DnApi.h"
#include "client/net/GcAccount.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

// The text used to show a ready-made string: the string goes in as its first parameter.
constexpr uint32_t kTextPlain = 8;
constexpr uint32_t kTextOk = 31, kTextSubmit = 33;

const FrPlatformEventMsg* pEvent(FrWord w) {
    return reinterpret_cast<const FrPlatformEventMsg*>(w);
}

// The u32 result of an event record; false when the record is too short.
bool pEventResult(const FrPlatformEventMsg* m, uint32_t* out) {
    if (!m || m->words[2] < 4 || !m->rest) return false;
    *out = ByteLoad32(static_cast<const uint8_t*>(m->rest));
    return true;
}

// This helper and the next two prefer an installed hook and fall back to the network client, so
// the dialogs send requests without knowing which one answers.
void pResend() {
    const ActLoginHooks& h = ActLoginGetHooks();
    h.resendValidation ? h.resendValidation() : GcAccountResendValidation();
}
void pChangeEmail(const char16_t* address, const char16_t* password) {
    const ActLoginHooks& h = ActLoginGetHooks();
    h.changeEmail ? h.changeEmail(address, password) : GcChangeAccountName(address, password);
}
void pCancel(uint32_t kind) {
    const ActLoginHooks& h = ActLoginGetHooks();
    h.cancelRequests ? h.cancelRequests(kind) : GcCancelRequests(kind);
}

FrameId pButton(FrameId parent, uint32_t style, uint32_t id, uint32_t text, const char16_t* name) {
    const FrameId b = FrCreate(parent, style, id, UiCtlBtn, 0, name);
    CtlBtnSetText(b, TextEncodeId(text));
    return b;
}

// ---- Validation dialog ---------------------------------------------------------------------

struct CValidation {
    // Tells its parent 6 to change the address, 7 for cancel, 8 to go on without validation and 9
    // once the message was sent again.
    FrameId frame;

    void OnCreate(FrWord w) {
        const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        const auto* r = reinterpret_cast<const ActLoginResult*>(param);
        // The reply's account name is used just below, so the dialog must be created with a login
        // result, and only for the two statuses that call for validation.
        ASSERTMSG(r && (r->accountStatus == ACT_STATUS_UNVALIDATED ||
                        r->accountStatus == ACT_STATUS_UNVALIDATED_LATE),
                  "ActDlgValidationError: the account needs no validation");
        FrCreate(frame, 0x8300, ACT_VALIDATION_TITLE, CtlTextProc,
                 reinterpret_cast<FrWord>(
                     TextEncodeFmt(334, TEXT_PARAM_STR1, r->reply->account, TEXT_PARAM_END)),
                 nullptr);
        // Text i goes to child ACT_VALIDATION_CHANGE + i, so the ids have to stay consecutive and
        // in the order of this table.
        const uint32_t texts[3] = {335, 336, 337};
        for (uint32_t i = 0; i < 3; ++i)
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, ACT_VALIDATION_CHANGE + i, CtlTextMlProc,
                     reinterpret_cast<FrWord>(TextEncodeId(texts[i])), nullptr);
        pButton(frame, 0x88B00, ACT_VALIDATION_CANCEL, TEXT_CANCEL, nullptr);
    }

    // Runs from the link and again from the error box's code 7. The request is sent last, when the
    // wait box and the subscription are in place for its reply.
    void Resend() {
        FrEnable(frame, 0);
        FrCreate(frame, 0, ACT_VALIDATION_WAIT, DlgNetCancel, 0, nullptr);
        FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
        pResend();
    }

    void OnChild(const FrameNotify* n) {
        switch (n->childId) {
            case ACT_VALIDATION_CHANGE:
                if (n->code == 6 || n->code == 7) FrNotifyParent(frame, 6, 0, 0);
                break;
            case ACT_VALIDATION_RESEND:
                if (n->code == 7) Resend();
                break;
            case ACT_VALIDATION_GO_ON:
                if (n->code == 7) FrNotifyParent(frame, 8, 0, 0);
                break;
            case ACT_VALIDATION_CANCEL:
                if (n->code == FR_NOTIFY_ACTIVATED) FrNotifyParent(frame, 7, 0, 0);
                break;
            case ACT_VALIDATION_ERROR:
                if (n->code == 6) FrEnable(frame, 1);
                if (n->code == 7) Resend();
                break;
            case ACT_VALIDATION_WAIT:
                if (n->code == 7) {
                    // The wait box is only disabled here. It is destroyed in OnEvent when the
                    // reply comes, which reports GC_CANCELLED if the cancel took effect.
                    FrEnable(FrGetChild(frame, ACT_VALIDATION_WAIT), 0);
                    pCancel(GC_REQ_ACCOUNT_23);
                }
                break;
            default:
                break;
        }
    }

    void OnEvent(FrWord w) {
        const FrPlatformEventMsg* m = pEvent(w);
        uint32_t result = 0;
        // A null message, another event kind or a record too short for a result leaves the dialog
        // waiting; no state has changed up to this point.
        if (!m || m->words[0] != GC_EVENT_RESEND_VALIDATION || !pEventResult(m, &result)) return;
        FrUnsubscribe(frame, FR_MSG_PLATFORM_EVENT);
        FrDestroy(FrGetChild(frame, ACT_VALIDATION_WAIT));
        // On success the frame stays disabled and the parent takes over; after a cancel the player
        // gets it back at once, after an error when the error box reports 6.
        if (result == GC_OK)
            FrNotifyParent(frame, 9, 0, 0);
        else if (result == GC_CANCELLED)
            FrEnable(frame, 1);
        else
            UiErrorDialogCreate(frame, ACT_VALIDATION_ERROR, GC_EVENT_RESEND_VALIDATION, &result);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_CHILD_NOTIFY) OnChild(reinterpret_cast<const FrameNotify*>(w));
        if (msg->msgId == FR_MSG_PLATFORM_EVENT) OnEvent(w);
    }
};

// ---- E-mail change dialog ------------------------------------------------------------------

constexpr uint32_t kEmailChars = GC_ACCOUNT_NAME_CHARS;
// Counts the terminator, so up to 100 characters can be typed.
constexpr uint32_t kEmailPasswordChars = 101;

// Asks for the new address twice and for the password. Submit checks the addresses locally before
// anything is sent; local refusals and server errors both appear in ACT_EMAIL_BOX, so OnChild
// handles them in one place.
struct CChangeEmail {
    FrameId frame;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void OnCreate(FrWord) {
        char16_t account[kEmailChars] = {};
        GcGetAccountName(account, kEmailChars);
        FrCreate(
            frame, 0x10000, ACT_EMAIL_TITLE, CtlTextProc,
            reinterpret_cast<FrWord>(TextEncodeFmt(310, TEXT_PARAM_STR1, account, TEXT_PARAM_END)),
            u"TxtTitle");
        // One row per entry: its label, the label's child id, the entry's id and style, and its
        // capacity with the terminator. The row order is also the order of creation.
        const struct {
            uint32_t label, labelId, edit, style, chars;
            const char16_t *labelName, *editName;
        } rows[3] = {
            {312, 4, ACT_EMAIL_EDIT1, 0, kEmailChars, u"TxtEmail1", u"EditEmail1"},
            {313, 5, ACT_EMAIL_EDIT2, 0, kEmailChars, u"TxtEmail2", u"EditEmail2"},
            {172, 6, ACT_EMAIL_PASSWORD, CTLEDIT_STYLE_PASSWORD, kEmailPasswordChars, u"TxtPass",
             u"EditPass"},
        };
        for (const auto& r : rows) {
            FrCreate(frame, 0, r.labelId, CtlTextProc,
                     reinterpret_cast<FrWord>(TextEncodeId(r.label)), r.labelName);
            const FrameId e = FrCreate(frame, r.style, r.edit, UiCtlEdit, 0, r.editName);
            CtlSend68W(e, r.chars);
        }
        // The entries start empty, so the button starts disabled; UpdateSubmit enables it when the
        // three of them hold text.
        FrEnable(pButton(frame, 0x89002, ACT_EMAIL_SUBMIT, kTextSubmit, u"BtnSubmit"), 0);
        pButton(frame, 0x88800, ACT_EMAIL_CANCEL, TEXT_CANCEL, u"BtnCancel");
        FrSetForm(frame, u"ActCtlChangeEmail");
        FrSetFocus(Child(ACT_EMAIL_EDIT1));
    }

    // Tests only that something was typed. Whether the addresses are valid and equal is left to
    // Submit, which can tell the player what is wrong.
    void UpdateSubmit() {
        const uint32_t all = CtlQuery66Zero(Child(ACT_EMAIL_EDIT1)) &&
                             CtlQuery66Zero(Child(ACT_EMAIL_EDIT2)) &&
                             CtlQuery66Zero(Child(ACT_EMAIL_PASSWORD));
        FrEnable(Child(ACT_EMAIL_SUBMIT), all ? 1u : 0u);
    }

    void Refuse(EncodedText text) { UiErrorMsgBoxCreate(frame, ACT_EMAIL_BOX, text, 0, 0); }

    // The checks run from the first address alone to the pair: its form, then that it differs from
    // the current account name, then that the second entry repeats it. The first failure shows its
    // message and nothing is sent.
    void Submit() {
        char16_t first[kEmailChars] = {}, second[kEmailChars] = {}, marked[kEmailChars] = {};
        CtlEditGetText(Child(ACT_EMAIL_EDIT1), kEmailChars, first);
        CtlEditGetText(Child(ACT_EMAIL_EDIT2), kEmailChars, second);
        if (GmNameCheckEmail(marked, first, kEmailChars, 0) != 0) {
            Refuse(TextEncodeFmt(1276, TEXT_PARAM_STR1, first, TEXT_PARAM_END));
            return;
        }
        char16_t account[kEmailChars] = {};
        GcGetAccountName(account, kEmailChars);
        if (StrCmpW(first, account) == 0) {
            Refuse(TextEncodeId(317));
            return;
        }
        if (StrCmpW(first, second) != 0) {
            Refuse(TextEncodeId(316));
            return;
        }
        // Read only after the address checks have passed, so a refused attempt makes no copy of
        // the password; the copy is wiped right after the request call.
        char16_t password[kEmailPasswordChars] = {};
        CtlEditGetText(Child(ACT_EMAIL_PASSWORD), kEmailPasswordChars, password);
        FrEnable(frame, 0);
        FrCreate(frame, 0, ACT_EMAIL_WAIT, DlgNetCancel, 0, nullptr);
        FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
        pChangeEmail(first, password);
        MemWipe(password, sizeof(password));
    }

    void OnChild(const FrameNotify* n) {
        switch (n->childId) {
            case ACT_EMAIL_EDIT1:
            case ACT_EMAIL_EDIT2:
            case ACT_EMAIL_PASSWORD:
                if (n->code == CTLEDIT_NOTIFY_CHANGED) UpdateSubmit();
                break;
            case ACT_EMAIL_SUBMIT:
                if (n->code == FR_NOTIFY_ACTIVATED) Submit();
                break;
            case ACT_EMAIL_CANCEL:
                if (n->code == FR_NOTIFY_ACTIVATED) FrNotifyParent(frame, 7, 0, 0);
                break;
            case ACT_EMAIL_WAIT:
                if (n->code == 7) {
                    FrEnable(Child(ACT_EMAIL_WAIT), 0);
                    pCancel(GC_REQ_CHANGE_ACCOUNT_NAME);
                }
                break;
            case ACT_EMAIL_BOX:
                if (n->code == 7) {
                    Submit();
                } else if (n->code == 6) {
                    // The password has to be typed again after a refusal, while both addresses
                    // stay for correction. UpdateSubmit comes last and disables the button because
                    // of the emptied entry.
                    CtlEditSetText(Child(ACT_EMAIL_PASSWORD), u"");
                    FrDestroy(Child(ACT_EMAIL_BOX));
                    FrEnable(frame, 1);
                    FrSetFocus(Child(ACT_EMAIL_PASSWORD));
                    UpdateSubmit();
                }
                break;
            default:
                break;
        }
    }

    void OnEvent(FrWord w) {
        const FrPlatformEventMsg* m = pEvent(w);
        if (!m || m->words[0] != GC_EVENT_CHANGE_NAME) return;
        // The record must have exactly the expected size before it is copied; another size is
        // logged and the dialog keeps waiting, still open to a cancel.
        if (m->words[2] != sizeof(GcChangeNameRecord) || !m->rest) {
            LogPrintfA(kLogError, "ActCtlChangeEmail: change record of %u bytes ignored",
                       m->words[2]);
            return;
        }
        GcChangeNameRecord change;
        std::memcpy(&change, m->rest, sizeof(change));
        FrDestroy(Child(ACT_EMAIL_WAIT));
        FrUnsubscribe(frame, FR_MSG_PLATFORM_EVENT);
        // The parent receives the address of the local record, so it has to read the new name
        // during the notification and not keep the pointer.
        if (change.result == GC_OK)
            FrNotifyParent(frame, 6, reinterpret_cast<FrWord>(&change), 0);
        else if (change.result == GC_CANCELLED)
            FrEnable(frame, 1);
        else
            UiErrorDialogCreate(frame, ACT_EMAIL_BOX, GC_EVENT_CHANGE_NAME, &change.result);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_CHILD_NOTIFY) OnChild(reinterpret_cast<const FrameNotify*>(w));
        if (msg->msgId == FR_MSG_PLATFORM_EVENT) OnEvent(w);
    }
};

// ---- Matrix card ---------------------------------------------------------------------------

constexpr uint32_t kMatrixEntryChars = ACT_MATRIX_ANSWER_CHARS + 1;  // with the terminator
// The clear key's child id follows the digit keys, whose ids 0 to 9 are the digits themselves.
constexpr uint32_t kPadClear = 10;
constexpr uint32_t kMatrixBackgroundFile = 282827;
constexpr float kPadKey = 32;

// The cells' shared materials: the header and challenge tints and the
// card's background, made when the class starts and released when it ends.
struct MatrixMaterials {
    // Indexed by the cell's state minus 1: tint[0] for headers, tint[1] for challenged cells.
    HFrMaterial tint[2];
    HFrMaterial background;
};
MatrixMaterials& pMatrixMaterials() {
    static MatrixMaterials m{};
    return m;
}

// A cell of the drawn card: a text child (child 0) with its character.
struct CMatrixCell {
    FrameId frame;
    uint32_t state;  // 0 plain, 1 header, 2 challenged

    static void ClassStart() {
        MatrixMaterials& m = pMatrixMaterials();
        // {B, G, R, A} bytes of the solid-colour texture, as given.
        static const uint8_t kTints[2][4] = {{255, 0, 0, 127}, {0, 255, 0, 127}};
        for (uint32_t i = 0; i < 2; ++i) m.tint[i] = GrMatCreateSolidColor(kTints[i], 0, 0);
        char16_t name[8];
        FileMakeName(kMatrixBackgroundFile, name);
        m.background = FrModelTextureMaterial(name, 7, 0);
        // A missing file is logged and no more: OnSystem tests the handle and draws the cells
        // without a background.
        if (!m.background)
            LogPrintfA(kLogError, "ActMatrixCell: background (file %u) missing",
                       kMatrixBackgroundFile);
    }
    static void ClassStop() {
        MatrixMaterials& m = pMatrixMaterials();
        for (HFrMaterial& t : m.tint) HandleCloseSafe(t);
        HandleCloseSafe(m.background);
        // Emptied after the handles are closed, so that nothing released remains in the shared
        // record if the class starts again.
        m = MatrixMaterials{};
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_PAINT || !w) return;
        const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
        const MatrixMaterials& m = pMatrixMaterials();
        const float whole[2] = {1, 1}, origin[2] = {0, 0};
        // Bit 0 of the mask asks for the tint on layer 0, bit 1 for the background on layer 1. The
        // state test comes before the index, because a plain cell would index tint with -1.
        if ((p->layerMask & 1u) && (state == 1 || state == 2) && m.tint[state - 1])
            FrContentAddQuad(frame, p->frameRect, m.tint[state - 1], whole, origin, 0, nullptr);
        if ((p->layerMask & 2u) && m.background)
            FrContentAddQuad(frame, p->frameRect, m.background, whole, origin, 1, nullptr);
    }

    void OnCreate(FrWord) {
        FrCreate(frame, 0x9080 | FRAME_STYLE_FILL_PARENT, 0, CtlTextProc, 0, nullptr);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        // 64 makes the cell a header and 65 a challenged one; in both, the first word is the
        // character to show.
        if (msg->msgId != 64 && msg->msgId != 65) return;
        const char16_t one[2] = {char16_t(w), 0};
        CtlTextSetText(FrGetChild(frame, 0),
                       TextEncodeFmt(kTextPlain, TEXT_PARAM_STR1, one, TEXT_PARAM_END));
        state = msg->msgId == 64 ? 1u : 2u;
    }
};

uint32_t pMatrixCell(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CMatrixCell>::Proc(msg, w, l);
}

// A 10 by 10 field of cells: row 0 and column 0 carry the headers, the 9 by 9 cells inside are the
// card. The creation parameter points to three challenged positions, or is null for a bare card.
struct CMatrixGrid {
    FrameId frame;

    void OnCreate(FrWord w) {
        const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        const auto* positions = reinterpret_cast<const uint32_t*>(param);
        for (uint32_t row = 0; row < 10; ++row)
            for (uint32_t column = 0; column < 10; ++column)
                FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, ActMatrixCellId(row, column),
                         pMatrixCell, 0, nullptr);
        // Each pass labels one row and one column: i = 1 gives "1" and "A", i = 9 gives "9" and
        // "I". The corner cell, row 0 and column 0, gets no character.
        for (uint32_t i = 1; i < 10; ++i) {
            FrSendMsg(FrGetChild(frame, ActMatrixCellId(i, 0)), 64, u'0' + i, 0);
            FrSendMsg(FrGetChild(frame, ActMatrixCellId(0, i)), 64, u'A' + i - 1, 0);
        }
        if (!positions) return;
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t p = positions[k];
            ASSERTMSG(p < ACT_MATRIX_CELLS, "ActMatrixGrid: cell outside the card");
            // Positions count the inner cells row by row, and the + 1 steps over the headers: 25
            // is row 25 / 9 + 1 = 3 and column 25 % 9 + 1 = 8, under header "H". The cell shows
            // "1", "2" or "3", the order in which it is asked for.
            FrSendMsg(FrGetChild(frame, ActMatrixCellId(p / 9 + 1, p % 9 + 1)), 65, u'1' + k, 0);
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_LAYOUT || !w) return;
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        const float size[2] = {m->clientWidth, m->clientHeight};
        // y grows upwards, so row 0 gets the highest place: with a height of 250, cells are 25
        // high, row 0 sits at y 225 and row 9 at y 0.
        const float cw = size[0] / 10, ch = size[1] / 10;
        for (uint32_t row = 0; row < 10; ++row)
            for (uint32_t column = 0; column < 10; ++column)
                FrSetPosition(FrGetChild(frame, ActMatrixCellId(row, column)),
                              FrPoint{column * cw, size[1] - ch - row * ch}, FrSize{cw, ch});
    }
};

// Digit keys in shuffled places. order[d] is the slot of digit d; the child id stays the digit, so
// moving a key does not change what it reports.
struct CPinPad {
    FrameId frame;
    uint32_t order[10];

    void OnCreate(FrWord) {
        for (uint32_t i = 0; i < 10; ++i) {
            // Starts with each digit in its own slot. Layout only swaps entries, so the array
            // stays a permutation and no two keys share a slot.
            order[i] = i;
            const char16_t digit[2] = {char16_t(u'0' + i), 0};
            const FrameId b = FrCreate(frame, 0x8000, i, UiCtlBtn, 0, nullptr);
            CtlBtnSetText(b, TextEncodeFmt(kTextPlain, TEXT_PARAM_STR1, digit, TEXT_PARAM_END));
        }
        const FrameId clear = FrCreate(frame, 0x8000, kPadClear, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(clear, TextEncodeId(61655));
    }

    // Shuffles again on each layout message, starting from the previous order, so the keys can
    // change places whenever the pad is laid out anew.
    void Layout(float height) {
        for (uint32_t k = 0; k < 10; ++k) {
            const uint32_t j = RandomRange(0, 9);
            const uint32_t t = order[k];
            order[k] = order[j];
            order[j] = t;
        }
        const float half = 8;  // half a line of the pad's font
        const float pitch = kPadKey + half;
        for (uint32_t i = 0; i < 10; ++i) {
            // Slots run three to a row from the top. With a pitch of 32 + 8 = 40, slot 7 is in
            // column 1 of the third row: x is 40 and y is height - 120.
            const uint32_t slot = order[i];
            FrSetPosition(FrGetChild(frame, i),
                          FrPoint{float(slot % 3) * pitch, height - float(slot / 3 + 1) * pitch},
                          FrSize{kPadKey, kPadKey});
        }
        // Slot 9 stands alone in the fourth row, and the clear key fills the two places beside it:
        // it starts at x 40 and is 64 + 8 = 72 wide.
        FrSetPosition(FrGetChild(frame, kPadClear), FrPoint{pitch, height - 4 * pitch},
                      FrSize{64 + half, kPadKey});
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT && w)
            Layout(reinterpret_cast<const FrameLayoutMsg*>(w)->clientHeight);
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code != FR_NOTIFY_ACTIVATED) return;
        // A digit key reports 6 with the digit as word 1, the clear key reports 7; CMatrixCard
        // turns both into changes of its entry.
        if (n->childId < 10) FrNotifyParent(frame, 6, n->childId, 0);
        if (n->childId == kPadClear) FrNotifyParent(frame, 7, kPadClear, 0);
    }
};

// Joins grid, keypad and answer entry. Note the codes to the parent: 6 is cancel and 7 carries the
// answer, the other way round from the e-mail dialog.
struct CMatrixCard {
    FrameId frame;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void OnCreate(FrWord w) {
        const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        // The creation parameter, the address of the challenged positions, goes straight on to the
        // grid; the card does not look at it.
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, ACT_MATRIX_GRID, ActMatrixGrid, param, nullptr);
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, ACT_MATRIX_TITLE, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(58760)), nullptr);
        FrEnable(pButton(frame, 0x8100, ACT_MATRIX_OK, kTextOk, nullptr), 0);
        pButton(frame, 0x8100, ACT_MATRIX_CANCEL, TEXT_CANCEL, nullptr);
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, ACT_MATRIX_TEXT, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(58761)), nullptr);
        const FrameId entry = FrCreate(frame, CTLEDIT_STYLE_PASSWORD | 0x100, ACT_MATRIX_ENTRY,
                                       UiCtlEdit, 0, nullptr);
        // The server client sends 10 characters: the entry takes no more.
        CtlSend68W(entry, kMatrixEntryChars);
        FrSendMsg(entry, CTLEDIT_SETREADONLY, 0, 0);
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, ACT_MATRIX_PAD, ActPinPad, 0, nullptr);
        // The focus goes to the entry, so an answer can be typed on the keyboard as well as on the
        // pad.
        FrSetFocus(entry);
    }

    // The title on top, the card below it, the buttons, the keypad and the
    // answer in a column beside the card, the instructions at the bottom
    // (y grows upwards).
    void Layout(const FrameLayoutMsg* m) {
        const float w = m->clientWidth, h = m->clientHeight, half = 8, title = 24;
        const float grid = 256, column = 120, button = 28, entry = 24;
        const float padW = 96 + 2 * half, padH = 128 + 3 * half;
        // With a height of 400, top is 368, the grid spans y 112 to 368 and the side column starts
        // at x 264. There OK sits at 340, Cancel at 304, the pad at 144 and the entry at 112,
        // level with the grid's lower edge.
        const float top = h - title - half, right = grid + half;
        FrSetPosition(Child(ACT_MATRIX_TITLE), FrPoint{0, h - title}, FrSize{w, title});
        FrSetPosition(Child(ACT_MATRIX_GRID), FrPoint{0, top - grid}, FrSize{grid, grid});
        FrSetPosition(Child(ACT_MATRIX_OK), FrPoint{right, top - button}, FrSize{column, button});
        FrSetPosition(Child(ACT_MATRIX_CANCEL), FrPoint{right, top - 2 * button - half},
                      FrSize{column, button});
        const float padY = top - 2 * button - 2 * half - padH;
        FrSetPosition(Child(ACT_MATRIX_PAD), FrPoint{right, padY}, FrSize{padW, padH});
        FrSetPosition(Child(ACT_MATRIX_ENTRY), FrPoint{right, padY - half - entry},
                      FrSize{column, entry});
        // What is left under the grid goes to the instructions, 104 units at a height of 400. In a
        // low frame the result would be negative, so it is held at 0.
        const float textH = top - grid - half;
        FrSetPosition(Child(ACT_MATRIX_TEXT), FrPoint{0, 0}, FrSize{w, textH > 0 ? textH : 0});
    }

    void UpdateOk() {
        FrEnable(Child(ACT_MATRIX_OK), CtlQuery66Zero(Child(ACT_MATRIX_ENTRY)) ? 1u : 0u);
    }

    void OnChild(const FrameNotify* n) {
        switch (n->childId) {
            case ACT_MATRIX_CANCEL:
                if (n->code == FR_NOTIFY_ACTIVATED) FrNotifyParent(frame, 6, 0, 0);
                break;
            case ACT_MATRIX_OK:
                if (n->code == FR_NOTIFY_ACTIVATED) {
                    char16_t answer[kMatrixEntryChars] = {};
                    CtlEditGetText(Child(ACT_MATRIX_ENTRY), kMatrixEntryChars, answer);
                    // The parent gets the address of a local buffer that is wiped on the next
                    // line, so it has to use the answer during the notification.
                    FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(answer), 0);
                    MemWipe(answer, sizeof(answer));
                    // The entry is emptied after the answer is handed over, so a further attempt
                    // starts from nothing; UpdateOk then disables the button.
                    CtlEditSetText(Child(ACT_MATRIX_ENTRY), u"");
                    UpdateOk();
                }
                break;
            case ACT_MATRIX_ENTRY:
                if (n->code == CTLEDIT_NOTIFY_CHANGED) UpdateOk();
                break;
            case ACT_MATRIX_PAD:
                if (n->code == 6) {
                    char16_t answer[kMatrixEntryChars] = {};
                    CtlEditGetText(Child(ACT_MATRIX_ENTRY), kMatrixEntryChars, answer);
                    const uint32_t length = StrLenW(answer);
                    // Stops at ACT_MATRIX_ANSWER_CHARS digits: the longest accepted length is one
                    // less, so the new terminator lands on the buffer's last place. Further key
                    // presses change nothing.
                    if (length < ACT_MATRIX_ANSWER_CHARS && n->word1 < 10) {
                        answer[length] = char16_t(u'0' + n->word1);
                        answer[length + 1] = 0;
                        CtlEditSetText(Child(ACT_MATRIX_ENTRY), answer);
                    }
                    MemWipe(answer, sizeof(answer));
                } else if (n->code == 7) {
                    CtlEditSetText(Child(ACT_MATRIX_ENTRY), u"");
                }
                // Called here for digits and clear alike, so the OK button follows the pad without
                // depending on a change notification from the entry.
                UpdateOk();
                break;
            default:
                break;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_CHILD_NOTIFY) OnChild(reinterpret_cast<const FrameNotify*>(w));
        if (msg->msgId == FR_MSG_LAYOUT && w) Layout(reinterpret_cast<const FrameLayoutMsg*>(w));
    }
};

// ---- End-user agreement --------------------------------------------------------------------

constexpr uint32_t kEulaLanguages = 11;
// kEulaSideRoom is taken off the dialog's width before the lines are broken; the large maximum
// height leaves room to lay out a long agreement in one go.
constexpr float kEulaSideRoom = 20, kEulaMaxHeight = 100000, kEulaLineGap = 2;
constexpr uint32_t kEulaLayoutFlags = 4;
// How long the dialog waits for an agreement file that is not in the archive.
constexpr float kEulaWaitSeconds = 60;

// One line of the agreement: the laid-out line record (its characters stay
// in the dialog's text, which outlives the list's items).
struct CEulaLine {
    FrameId frame;
    FrTextLine line;

    void OnCreate(FrWord w) {
        const auto* l =
            w ? reinterpret_cast<const FrTextLine*>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
        ASSERTMSG(l && l->first, "ActEulaLine: no line");
        // The record is copied, because the dialog frees its list of lines after creating the
        // items; first still points into the agreement's text, so the item must go before the text
        // does.
        line = *l;
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_PAINT && w) {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            if (p->layerMask & (1u << 6))
                FrContentAddText(frame, line.first, line.drawn, p->clientRect, FR_TEXT_ONE_LINE,
                                 FR_TEXT_FRAME_STYLE, 0, 0, nullptr, nullptr, 6);
        } else if (msg->msgId == FR_MSG_MEASURE && w) {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            // The size is the laid-out box plus a gap of 2 below the next line: a box from (0, 0)
            // to (300, 14) measures 300 by 16.
            m->size[0] = line.box[2] - line.box[0];
            m->size[1] = line.box[3] - line.box[1] + kEulaLineGap;
        }
    }
};

// file and text are held and released together. While neither is held, awaited may name a file on
// its way, which OnTick looks for. The lines are built by LayOut from the held text, so a newly
// read text shows after the next layout.
struct CEula {
    FrameId frame;
    uint32_t territory;
    // Set when a text has been read, and handed to the parent on acceptance.
    uint32_t version;
    HFile file;
    const char16_t* text;
    uint32_t length;
    // The agreement file asked of the file servers (0 = none awaited), and
    // whether its arrival may enable "BtnAccept" (only for the first load).
    uint32_t awaited;
    bool acceptOnArrival;
    float waited;  // seconds since the file was asked for

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }
    // The frame list inside the scrolling view, which holds the line items; 0 when the view is
    // missing or gives no content.
    FrameId Lines() const {
        FrameId content = 0;
        if (const FrameId view = Child(ACT_EULA_TEXT))
            FrSendMsg(view, CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&content));
        return content;
    }

    // The agreement file of the territory in the current text language.
    uint32_t FileIdNow() const {
        uint32_t language = TextGetLanguage();
        // A language outside the table falls back to entry 0. In the territory's row, index 1 is
        // the version and the file ids start at 2: language 3 reads index 5, language 12 reads
        // index 2.
        if (language >= kEulaLanguages) language = 0;
        return ConstEula(territory)[2 + language];
    }

    // Opens and reads the agreement; false when it is not in the archive.
    bool Read(uint32_t id) {
        // True means only that the file is in the archive. It may still fail to open or read, so
        // callers have to test text as well.
        if (!FileArchiveHasDefault() || !FileStreamExists(nullptr, id, 0)) return false;
        file = FileOpenId(id, FILE_FLAG_READ, nullptr);
        length = 0;
        if (file) text = FileReadText(file, &length);
        if (text) version = ConstEula(territory)[1];
        return true;
    }

    // firstLoad: the agreement may still enable "BtnAccept" when it arrives
    // from the file servers; a language change never enables it again.
    void Load(bool firstLoad) {
        // Release must have run before a second load, since Read overwrites file and text and the
        // earlier ones would stay open.
        ASSERTMSG(!file && !text, "ActDlgEula: an agreement is already held");
        const uint32_t id = FileIdNow();
        // Ends the wait for an earlier language's file, so a change of language during the wait
        // leaves only the new file awaited.
        StopWaiting();
        if (id == 0) {
            LogPrintfA(kLogError, "ActDlgEula: territory %u has no agreement for text language %u",
                       territory, TextGetLanguage());
        } else if (!Read(id)) {
            // Not in the archive yet: fetched like any other file, read when it is in.
            awaited = id;
            // Remembered for OnTick, which runs long after this call has returned.
            acceptOnArrival = firstLoad;
            waited = 0;
            DnRequestFiles(1, &id, DN_REQ_HIGH);
            FrSubscribe(frame, FR_MSG_TIME_TICK);
        } else if (!text) {
            LogPrintfA(kLogError, "ActDlgEula: agreement file %#x cannot be read", id);
        }
        // Without a text there is nothing to agree to. This covers a missing id, a file still on
        // its way and one that cannot be read.
        if (!text) FrEnable(Child(ACT_EULA_ACCEPT), 0);
    }

    void StopWaiting() {
        // Unsubscribes only when a wait is running, which is the one state that subscribed to
        // ticks, so repeated calls do nothing more.
        if (awaited) FrUnsubscribe(frame, FR_MSG_TIME_TICK);
        awaited = 0;
    }

    // While the agreement is on its way: read it once it is in; after the
    // wait limit the player is told in the log and can only decline.
    void OnTick(float elapsed) {
        if (!awaited) return;
        // Kept in a local because StopWaiting sets awaited to 0 before the log line below needs
        // the id.
        const uint32_t id = awaited;
        if (Read(id)) {
            StopWaiting();
            if (!text) {
                LogPrintfA(kLogError, "ActDlgEula: agreement file %#x cannot be read", id);
                return;
            }
            // A disabled decline button means the player has already answered, and then acceptance
            // must not be offered again.
            if (acceptOnArrival && FrIsEnabled(Child(ACT_EULA_DECLINE)))
                FrEnable(Child(ACT_EULA_ACCEPT), 1);
            // The lines are made in the layout step, so the text that has just arrived needs a new
            // layout to become visible.
            FrInvalidateLayout(frame);
            return;
        }
        // The file is looked for on each tick, before the time is added; with ticks of 0.5 seconds
        // the wait ends after 120 of them.
        waited += elapsed;
        if (waited >= kEulaWaitSeconds) {
            LogPrintfA(kLogError, "ActDlgEula: agreement file %#x did not arrive in %u s", id,
                       uint32_t(kEulaWaitSeconds));
            StopWaiting();
        }
    }

    // Gives the text back and empties the line list, so that no line points
    // into a released text when the next load fails.
    void Release() {
        // The order matters: first the items that point into the text, then the text, which is
        // unlocked through its file, and the file last.
        if (const FrameId lines = Lines()) FrSendMsg(lines, CTLFRAMELIST_CLEAR, 0, 0);
        if (text) FileUnlockData(file, text);
        if (file) HandleClose(file);
        text = nullptr;
        file = nullptr;
        length = 0;
    }

    // Gives back text and file in the same order as Release but sends no messages to child frames.
    ~CEula() {
        if (text) FileUnlockData(file, text);
        if (file) HandleClose(file);
    }

    // One line item per laid-out line of the text, for the dialog's width.
    void LayOut(float width) {
        const FrameId lines = Lines();
        if (!text || !lines) return;
        // Layout runs again on each change of size, so the old items are removed first; otherwise
        // the lines would be listed once per layout.
        FrSendMsg(lines, CTLFRAMELIST_CLEAR, 0, 0);
        uint32_t chars = 0;
        const char16_t* body = ActEulaBody(text, length, &chars);
        Array<FrTextLine> laid;
        FrTextRecord record{FR_TEXT_REC_LINES, nullptr, nullptr, &laid, nullptr};
        const float rect[4] = {0, 0, width - kEulaSideRoom, kEulaMaxHeight};
        FrMeasureText(frame, body, chars, rect, kEulaLayoutFlags, FR_TEXT_FRAME_STYLE, 0, &record);
        for (uint32_t i = 0; i < laid.Count(); ++i) {
            // Records without characters are skipped, because the line item asserts that it has a
            // first character.
            if (!laid[i].first) continue;
            CtlQuery65Args4(lines, 0, i, ActEulaLine, reinterpret_cast<FrWord>(&laid[i]));
        }
        // Can be freed at this point because each item copied its record while it was being
        // created.
        laid.Free();
    }

    void OnCreate(FrWord w) {
        // The parameter word is the territory number itself, not an address as in the validation
        // dialog.
        territory = static_cast<uint32_t>(w ? *reinterpret_cast<const FrWord*>(w) : 0);
        ASSERTMSG(territory < 7, "ActDlgEula: territory out of range");
        FrSetFont(FrCreate(frame, 0, 3, CtlTextProc, reinterpret_cast<FrWord>(TextEncodeId(82)),
                           u"TxtTitle"),
                  8);
        const FrameId view = FrCreate(frame, 0x8000, ACT_EULA_TEXT, UiCtlViewSkin, 0, u"TxtEula");
        // The view shows a frame list as its content; LayOut later asks the view for that list to
        // add the lines.
        const CtlViewContent content{0, CtlFrameListProc, 0};
        FrSendMsg(view, CTLVIEW_SETCONTENT, reinterpret_cast<FrWord>(&content), 0);
        pButton(frame, 0x9000, ACT_EULA_ACCEPT, 83, u"BtnAccept");
        pButton(frame, 0x8800, ACT_EULA_DECLINE, 84, u"BtnDecline");
        FrSetForm(frame, u"ActDlgEula");
        FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
        // Comes last because it may disable the accept button, which has to exist by then.
        Load(true);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LOCALE_CHANGED) {
            // Release has to precede Load, which asserts that nothing is held; the layout is then
            // redone because the list is empty.
            Release();
            Load(false);
            FrInvalidateLayout(frame);
        } else if (msg->msgId == FR_MSG_TIME_TICK && w) {
            OnTick(reinterpret_cast<const float*>(w)[0]);
        } else if (msg->msgId == FR_MSG_LAYOUT && w) {
            LayOut(reinterpret_cast<const FrameLayoutMsg*>(w)->clientWidth);
        } else if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->code != FR_NOTIFY_ACTIVATED) return;
            if (n->childId != ACT_EULA_ACCEPT && n->childId != ACT_EULA_DECLINE) return;
            // Ending the wait first keeps a late file from enabling the accept button after the
            // answer. With both buttons disabled, the parent is told once.
            StopWaiting();
            FrEnable(Child(ACT_EULA_ACCEPT), 0);
            FrEnable(Child(ACT_EULA_DECLINE), 0);
            if (n->childId == ACT_EULA_ACCEPT)
                FrNotifyParent(frame, 6, version, 0);
            else
                FrNotifyParent(frame, 7, 0, 0);
        }
    }
};

}  // namespace

// Skips a leading byte order mark (0xFEFF) without copying: 5 characters with the mark give text +
// 1 and a count of 4. A null text gives null and 0.
const char16_t* ActEulaBody(const char16_t* text, uint32_t length, uint32_t* chars) {
    const bool mark = text && length && text[0] == 0xFEFF;
    *chars = mark ? length - 1 : (text ? length : 0);
    return mark ? text + 1 : text;
}

// Numbers the cells row by row with the headers included, so row 3, column 8 is 38; the grid uses
// the result as child id.
uint32_t ActMatrixCellId(uint32_t row, uint32_t column) {
    ASSERTMSG(row < 10 && column < 10, "ActMatrixCellId: no such cell");
    return row * 10 + column;
}

// Lets a caller test received positions beforehand, since the grid itself asserts on one outside
// the card.
uint32_t ActMatrixPositionsValid(const uint32_t positions[3]) {
    for (uint32_t i = 0; i < 3; ++i)
        if (positions[i] >= ACT_MATRIX_CELLS) return 0;
    return 1;
}

// This and the following procedures are the frame entry points; each passes its messages to the
// struct that implements the dialog or control.
uint32_t ActDlgValidationError(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CValidation>::Proc(msg, w, l);
}
uint32_t ActCtlChangeEmail(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CChangeEmail>::Proc(msg, w, l);
}
uint32_t ActMatrixCard(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CMatrixCard>::Proc(msg, w, l);
}
uint32_t ActMatrixGrid(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CMatrixGrid>::Proc(msg, w, l);
}
uint32_t ActPinPad(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CPinPad>::Proc(msg, w, l);
}
uint32_t ActDlgEula(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CEula>::Proc(msg, w, l);
}
uint32_t ActEulaLine(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CEulaLine>::Proc(msg, w, l);
}
