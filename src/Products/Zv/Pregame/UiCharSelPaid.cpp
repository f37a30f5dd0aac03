/*
 * Runs a rename dialog as one frame class, with its decisions kept in the free functions near the
 * end. OnCreate stores the current name and builds the children, and OnSystem turns their
 * notifications into steps: an edit leads to Validate, the rename button to Confirm, a confirmed
 * answer to Send, and the platform event to Completed. Validate works out the button states afresh
 * from the children on each run, so no flags are stored that could go stale. The name must be in
 * place before the first Validate, because the typed text is compared with it.
 */
#include "Products/Zv/Pregame/UiCharSelPaid.h"

#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pregame/UiCharSelDlg.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/GmName.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiNameCreator.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

// The buffer in Validate holds one unit more than this, so a text of 64 characters can arrive
// whole and be refused by UiChPaidTypedMatches instead of being cut to a length that might match.
constexpr uint32_t kTypedChars = 64;
constexpr uint32_t kTextCancel = 444, kTextRename = 445, kTextPrompt = 87530;
constexpr uint32_t kTextTypeName = 87531, kTextNewName = 87532;
constexpr uint32_t kTextNoneLeft = 87733, kTextSomeLeft = 87734;
constexpr uint32_t kTextTypedWrong = 87735, kTextTypedRight = 87736;
constexpr uint32_t kTextConfirm = 87755;
// Button 6 is the one Confirm labels Yes. Any other code from the confirmation leaves the rename
// unsent.
constexpr uint32_t kConfirmed = DLGMSG_NOTIFY_BTN6;
constexpr uint32_t kPlaceStack = MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT;       // 276
constexpr uint32_t kPlaceMark = MARGINS_TOP | MARGINS_LEFT;                                 // 20
constexpr uint32_t kPlaceButtons = MARGINS_BOTTOM | MARGINS_RIGHT | MARGINS_CONSUME_WIDTH;  // 137
constexpr uint32_t kSideLeft = 4, kSideTop = 16;
constexpr float kMaxWidth = 450, kTypedWidth = 250, kButtonWidth = 100;

struct CUiChPaidRename {
    // The state kept between messages is this frame id and the current name; the name serves both
    // as the target for the typed text and as the old name in the request.
    FrameId frame;
    char16_t name[GC_CHAR_NAME_CHARS + 1];

    // Acquire and release must stay paired, since SetMark takes its pictures from this image list.
    static void ClassStart() { UiNameCheckImagesAcquire(); }
    static void ClassStop() { UiNameCheckImagesRelease(); }

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    // Without an image list the mark simply stays as it was.
    void SetMark(uint32_t id, uint32_t good) {
        if (HFrameImageList list = UiNameCheckImages())
            CtlSend67Args2(Child(id), list, good ? UI_NAME_CELL_PASSED : UI_NAME_CELL_FAILED);
    }

    // The buffer is cleared first, so a name creator that writes nothing leaves an empty string.
    // Taking the array by reference fixes its size at compile time, which keeps it in step with
    // the capacity sent in the message.
    void NewName(char16_t (&out)[GC_CHAR_NAME_CHARS + 1]) const {
        for (char16_t& c : out) c = 0;
        FrSendMsg(Child(UI_CHPAID_CHILD_NAME), UI_NAMECR_MSG_GET_NAME, GC_CHAR_NAME_CHARS + 1,
                  reinterpret_cast<FrWord>(out));
    }

    // Has to run after anything that can change the answer: an edit in either field or a change of
    // the frame's enabled state.
    void Validate() {
        const uint32_t enabled = FrIsEnabled(frame);
        // Cancel follows the frame, so it is also off while Send has the frame disabled.
        FrEnable(Child(UI_CHPAID_CHILD_CANCEL), enabled);
        uint32_t matches = 0, valid = 0;
        char16_t fresh[GC_CHAR_NAME_CHARS + 1] = {};
        // On a disabled frame the children are not asked and the mark and its text keep their last
        // state; matches and valid stay 0, so Rename ends up disabled.
        if (enabled) {
            char16_t typed[kTypedChars + 1] = {};
            CtlEditGetText(Child(UI_CHPAID_CHILD_TYPED), kTypedChars + 1, typed);
            matches = UiChPaidTypedMatches(typed, name);
            SetMark(UI_CHPAID_CHILD_TYPED_IMAGE, matches);
            CtlTextSetText(Child(UI_CHPAID_CHILD_TYPED_TEXT),
                           TextEncodeId(matches ? kTextTypedRight : kTextTypedWrong));
            FrSendMsg(Child(UI_CHPAID_CHILD_NAME), UI_NAMECR_MSG_GET_VALID, 0,
                      reinterpret_cast<FrWord>(&valid));
            // With an invalid entry fresh stays empty, and valid being 0 already blocks the
            // button.
            if (valid) NewName(fresh);
        }
        FrEnable(
            Child(UI_CHPAID_CHILD_RENAME),
            UiChPaidRenameCanSend(enabled, matches, valid, fresh, name, UiChPaidRenamesLeft()));
    }

    void OnCreate(FrWord w) {
        // The message word points to the create parameter, which is itself the pointer to the
        // name, hence the two steps.
        const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        const auto* current = reinterpret_cast<const char16_t*>(param);
        if (current) StrCopyW(name, current, GC_CHAR_NAME_CHARS + 1);
        if (!current) LogPrintfA(kLogError, "UiChPaidRename: created without a name");
        // Read once for the prompt, the mark and its text, so the three agree with each other.
        // Validate reads the count again for the button.
        const uint32_t left = UiChPaidRenamesLeft();
        const FrameId cancel =
            FrCreate(frame, 0x88B00, UI_CHPAID_CHILD_CANCEL, UiCtlBtn, 0, u"BtnCancel");
        CtlBtnSetText(cancel, TextEncodeId(kTextCancel));
        const FrameId rename =
            FrCreate(frame, 0x89300, UI_CHPAID_CHILD_RENAME, UiCtlBtn, 0, u"BtnRename");
        CtlBtnSetText(rename, TextEncodeId(kTextRename));
        const FrameId typed =
            FrCreate(frame, 0xB300, UI_CHPAID_CHILD_TYPED, UiCtlEdit, 0, u"EditCurrentName");
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, UI_CHPAID_CHILD_NAME, UiNameCreator,
                 UI_NAME_CHARACTER, u"NameCreator");
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, UI_CHPAID_CHILD_PROMPT, CtlTextMlProc,
                 reinterpret_cast<FrWord>(TextEncodeFmt(kTextPrompt, TEXT_PARAM_STR1, name,
                                                        TEXT_PARAM_NUM1, left, TEXT_PARAM_END)),
                 u"TxtPrompt");
        // Children 7 and 8 are the two captions. They have no name in the enum, and Layout refers
        // to them by the same numbers.
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 7, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextTypeName)), u"TxtTypeName");
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 8, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextNewName)), u"TxtNewName");
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, UI_CHPAID_CHILD_LEFT_IMAGE, CtlImageListProc, 0,
                 u"ImgLeft");
        FrCreate(frame, 0x8300, UI_CHPAID_CHILD_LEFT_TEXT, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(left ? kTextSomeLeft : kTextNoneLeft)),
                 u"TxtLeft");
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, UI_CHPAID_CHILD_TYPED_IMAGE, CtlImageListProc, 0,
                 u"ImgTyped");
        // The starting text is replaced by the Validate call below when the frame is enabled.
        FrCreate(frame, 0x8300, UI_CHPAID_CHILD_TYPED_TEXT, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextNewName)), u"TxtTyped");
        SetMark(UI_CHPAID_CHILD_LEFT_IMAGE, left != 0);
        SetMark(UI_CHPAID_CHILD_TYPED_IMAGE, 0);
        FrSetForm(frame, u"UiChPaidRename");
        FrSetFocus(typed);
        // Must come after the last FrCreate, because it reads the edit box and the name creator
        // and sets marks and buttons.
        Validate();
        // Completed depends on this subscription: the answer to the request arrives as a platform
        // event.
        FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
    }

    void Close(uint32_t code, FrWord word) {
        // The parent may destroy the dialog while handling the notification, and this object with
        // it. After the call only the local copy of the frame id is used, and it is tested before
        // the frame is destroyed.
        const FrameId f = frame;
        FrNotifyParent(f, code, word, 0);
        if (code == 7 && FrIsValid(f) && !FrIsDestroying(f)) FrDestroy(f);
    }

    void Confirm() {
        // Clears an earlier confirmation out of the way, since the new one uses the same child id.
        FrDestroy(Child(UI_CHPAID_CHILD_CONFIRM));
        const FrameId d =
            FrCreate(frame, 0x95000, UI_CHPAID_CHILD_CONFIRM, UiCtlMsgDlgSkin,
                     reinterpret_cast<FrWord>(TextEncodeId(kTextConfirm)), u"ConfirmRename");
        FrPushHandler(d, UiCtlDlg, 0);
        FrSendMsg(d, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(TextEncodeId(TEXT_YES)), 0);
        FrSendMsg(d, DLGMSG_SETBUTTON4, reinterpret_cast<FrWord>(TextEncodeId(TEXT_NO)), 0);
    }

    // The new name is read from the name creator at this point, not carried over from Validate.
    // Disabling the frame stops further input while the request is pending, and the wait child's
    // code 7 is what lets the player cancel it.
    void Send() {
        char16_t fresh[GC_CHAR_NAME_CHARS + 1];
        NewName(fresh);
        FrEnable(frame, 0);
        FrCreate(frame, 0, UI_CHPAID_CHILD_WAIT, DlgNetCancel, 0, nullptr);
        GcCharacterRenamePaid(name, fresh);
    }

    void Completed(const FrPlatformEventMsg* e) {
        // Two fields of GC_CHAR_NAME_CHARS units, old name then new name. The buffer lives on this
        // stack, so the parent must take what it needs before the notification returns.
        char16_t names[2 * GC_CHAR_NAME_CHARS] = {};
        if (!UiChRenameComplete(frame, e, UI_CHREN_EVENT_RENAMED_PAID, name, names)) return;
        // Counted before the parent is told, so a handler that asks for the renames left sees the
        // new number.
        GcNoteRenameUsed();
        // Same precaution as in Close: the members may be gone once the parent has been notified.
        const FrameId f = frame;
        FrNotifyParent(f, 6, reinterpret_cast<FrWord>(names), 0);
        if (FrIsValid(f) && !FrIsDestroying(f)) FrDestroy(f);
    }

    // The stack from the top edge down; measuring accumulates the same steps.
    void Layout(FrameRect r, FrSize* extent) {
        // One line of text is the gap between the blocks.
        const float h = FrGetFontHeight(frame);
        // Both passes go through these helpers with the same flags, so a block added to the stack
        // is measured and placed by the same line.
        auto place = [&](uint32_t id, uint32_t flags, FrameRect* in, MarginsConstraint* k) {
            if (extent)
                MarginsMeasure(Child(id), flags, in, extent, k);
            else
                MarginsPlace(Child(id), flags, in, k);
        };
        auto inset = [&](uint32_t sides, FrameRect* in, float amount) {
            if (extent)
                MarginsInsetAccumulate(sides, in, amount, extent);
            else
                MarginsInset(sides, in, amount);
        };
        // The text sits in a copy of the rectangle, 32 in from the left and 8 down, beside the
        // image. Only the image consumes height from r, and the direct MarginsInset calls keep the
        // two offsets out of the measured extent.
        auto markRow = [&](uint32_t text, uint32_t image) {
            FrameRect row = r;
            MarginsInset(kSideLeft, &row, 32);
            MarginsInset(kSideTop, &row, 8);
            place(text, kPlaceMark, &row, nullptr);
            place(image, kPlaceStack, &r, nullptr);
        };
        place(UI_CHPAID_CHILD_PROMPT, kPlaceStack, &r, nullptr);
        inset(kSideTop, &r, h);
        markRow(UI_CHPAID_CHILD_LEFT_TEXT, UI_CHPAID_CHILD_LEFT_IMAGE);
        inset(kSideTop, &r, h);
        place(7, kPlaceStack, &r, nullptr);
        inset(kSideTop, &r, h);
        MarginsConstraint fixed{MARGINS_FIXED_WIDTH, kTypedWidth, 0, 0, 0, 0, 0};
        place(UI_CHPAID_CHILD_TYPED, kPlaceStack, &r, extent ? nullptr : &fixed);
        inset(kSideTop, &r, h);
        markRow(UI_CHPAID_CHILD_TYPED_TEXT, UI_CHPAID_CHILD_TYPED_IMAGE);
        inset(kSideTop, &r, h);
        place(8, kPlaceStack, &r, nullptr);
        inset(kSideTop, &r, h);
        place(UI_CHPAID_CHILD_NAME, kPlaceStack, &r, nullptr);
        inset(kSideTop, &r, h);
        MarginsConstraint wide{MARGINS_MIN_WIDTH, kButtonWidth, 0, 0, 0, 0, 0};
        if (extent) {
            // The buttons share one row, so they are measured into a size of their own. Their
            // width competes with the stack's while their height is added: a stack of 400 x 300
            // with a row of 210 x 24 gives 400 x 324.
            FrSize buttons{0, 0};
            // Stacking has lowered r.top, so this is the space left below the stack.
            FrameRect all{0, 0, r.right, r.top};
            MarginsMeasure(Child(UI_CHPAID_CHILD_CANCEL), kPlaceButtons, &all, &buttons, &wide);
            MarginsMeasure(Child(UI_CHPAID_CHILD_RENAME), kPlaceButtons, &all, &buttons, &wide);
            if (buttons.width > extent->width) extent->width = buttons.width;
            extent->height += buttons.height;
        } else {
            FrameRect all = r;
            // Placed from the right edge with the width consumed, so Cancel is rightmost and
            // Rename stands to its left.
            place(UI_CHPAID_CHILD_CANCEL, kPlaceButtons, &all, &wide);
            place(UI_CHPAID_CHILD_RENAME, kPlaceButtons, &all, &wide);
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_ENABLE_CHANGED:
                Validate();
                // Validate covers Cancel and Rename; the name creator is switched here.
                FrEnable(Child(UI_CHPAID_CHILD_NAME), FrIsEnabled(frame));
                return;
            case FR_MSG_PLATFORM_EVENT:
                if (w) Completed(reinterpret_cast<const FrPlatformEventMsg*>(w));
                return;
            case FR_MSG_CHILD_NOTIFY: {
                if (!w) return;
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // Code 6 from the two entry fields means their content needs checking again, while
                // from the buttons it is a press.
                if ((n->childId == UI_CHPAID_CHILD_TYPED || n->childId == UI_CHPAID_CHILD_NAME) &&
                    n->code == 6)
                    Validate();
                else if (n->childId == UI_CHPAID_CHILD_RENAME && n->code == 6)
                    Confirm();
                else if (n->childId == UI_CHPAID_CHILD_CANCEL && n->code == 6)
                    Close(7, 0);
                else if (n->childId == UI_CHPAID_CHILD_CONFIRM && n->code == kConfirmed)
                    Send();
                else if (n->childId == UI_CHPAID_CHILD_WAIT && n->code == 7)
                    GcCancelRequests(GC_REQ_RENAME_CHARACTER);
                return;
            }
            case FR_MSG_LAYOUT:
                if (w) {
                    const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w);
                    // An empty client area is skipped, as there is nothing to place in it.
                    if (lm->clientWidth > 0 && lm->clientHeight > 0)
                        Layout(FrameRect{0, 0, lm->clientWidth, lm->clientHeight}, nullptr);
                }
                return;
            case FR_MSG_MEASURE:
                if (w) {
                    const auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w);
                    FrSize extent{0, 0};
                    // An offer of 800 is measured at 450, one of 300 at 300.
                    const float width = mm->maxWidth < kMaxWidth ? mm->maxWidth : kMaxWidth;
                    Layout(FrameRect{0, 0, width, mm->maxHeight}, &extent);
                    mm->size[0] = extent.width;
                    mm->size[1] = extent.height;
                }
                return;
            default:
                return;
        }
    }
};

}  // namespace

uint32_t UiChPaidRenamesLeft() {
    const uint32_t owned = GcGetAccountEntitlement(UI_CHPAID_RENAME_ENTITLEMENT);
    const uint32_t used = GcGetRenamesUsed();
    // The comparison guards the unsigned subtraction: 3 owned and 1 used gives 2, while 1 owned
    // and 3 used gives 0 instead of wrapping to a huge count.
    return owned > used ? owned - used : 0;
}

uint32_t UiChPaidTypedMatches(const char16_t* typed, const char16_t* stored) {
    // An empty stored name is refused, so leaving the edit box blank can't count as a match. The
    // length test comes before the copy, which leaves room for at most 63 characters and the
    // terminator.
    if (!typed || !stored || !stored[0] || StrLenW(typed) >= kTypedChars) return 0;
    char16_t normal[kTypedChars];
    StrCopyW(normal, typed, kTypedChars);
    // Works on the copy, so the caller's text is untouched.
    GmNameNormalize(normal);
    return StrCmpW(normal, stored, kTypedChars) == 0 ? 1 : 0;
}

uint32_t UiChPaidRenameCanSend(uint32_t enabled, uint32_t typedMatches, uint32_t newValid,
                               const char16_t* newName, const char16_t* current,
                               uint32_t renamesLeft) {
    if (!enabled || !typedMatches || !newValid || !renamesLeft || !newName || !current) return 0;
    // A valid name equal to the current one gives 0, so a purchased rename isn't spent on no
    // change.
    return StrCmpW(newName, current, GC_CHAR_NAME_CHARS) != 0 ? 1 : 0;
}

uint32_t UiChPaidRenameProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CUiChPaidRename>::Proc(msg, w, l);
}
