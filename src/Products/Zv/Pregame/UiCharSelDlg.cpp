/*
 * Runs two modal-style character dialogs: one asks for the character's name to be typed before it
 * reports a deletion, the other sends a rename request and waits for the answer. Both copy the
 * current name at creation, enable their action button from what is typed, and close by notifying
 * the parent with code 6 for done or 7 for cancelled. The delete dialog sends nothing itself; its
 * parent acts on the notification. The rename dialog disables itself, puts up a wait child and
 * sends; the matching platform event then removes that child and either closes the dialog or
 * leaves it open for another try.
 */
#include "Products/Zv/Pregame/UiCharSelDlg.h"

#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrDriver.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/net/GcApi.h"
#include "Products/Zv/Ui/GmName.h"
#include "Products/Zv/Ui/UiNameCreator.h"
#include "client/net/GcAccount.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Size of a rename answer: a 4-byte result, then two names of GC_CHAR_NAME_CHARS two-byte
// characters each. With 20-character names that is 4 + 80 = 84 bytes.
constexpr uint32_t kRenameRecordBytes = 4 + 4 * GC_CHAR_NAME_CHARS;

// Room for a typed name: the edit box holds more than a character name, and
// anything longer than this cannot be a character's name.
constexpr uint32_t kTypedChars = 64;

// Copies and normalises; false when the text does not fit.
bool pNormalised(const char16_t* text, char16_t (&out)[kTypedChars]) {
    // The length excludes the terminator, so 63 characters are the most that pass; the copy below
    // therefore never cuts a name short.
    if (text == nullptr || StrLenW(text) >= kTypedChars) return false;
    StrCopyW(out, text, kTypedChars);
    GmNameNormalize(out);
    return true;
}

}  // namespace

uint32_t UiChRenameCanSend(const char16_t* typed, const char16_t* current, uint32_t passesRules,
                           uint32_t enabled) {
    // A null name counts as nothing to send. The names are compared as given, without the
    // normalising that UiChDeleteNameMatches applies.
    if (!enabled || !passesRules || typed == nullptr || current == nullptr) return 0;
    return StrCmpW(typed, current, GC_CHAR_NAME_CHARS) != 0 ? 1 : 0;
}

// Both names go through the same normalising, so differences that GmNameNormalize removes do not
// stop a match. A null or over-long name on either side is no match.
uint32_t UiChDeleteNameMatches(const char16_t* typed, const char16_t* stored) {
    char16_t a[kTypedChars], b[kTypedChars];
    if (!pNormalised(typed, a) || !pNormalised(stored, b)) return 0;
    // Without this test an empty edit box would match an empty stored name.
    if (a[0] == 0) return 0;
    return StrCmpW(a, b, kTypedChars) == 0 ? 1 : 0;
}

namespace {

constexpr uint32_t kTextDeletePrompt = 469, kTextDelete = 448;
constexpr uint32_t kDeleteFont = 8;
// Placements: the prompt at the upper left, the edit box across, the buttons
// side by side in the lower right corner.
constexpr uint32_t kDelPlacePrompt = MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT;  // 276
constexpr uint32_t kDelPlaceEdit =
    MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT;  // 304
constexpr uint32_t kDelPlaceButtons =
    MARGINS_BOTTOM | MARGINS_RIGHT | MARGINS_CONSUME_WIDTH;  // 137
constexpr uint32_t kDelSideTop = 16;
// The minimum dialog width equals two buttons at their minimum width, 2 * 120 = 240.
constexpr float kDeleteButtonWidth = 120, kDeleteMeasureWidth = 300, kDeleteMinWidth = 240;

struct CUiChDelete {
    FrameId frame;
    char16_t name[GC_CHAR_NAME_CHARS + 1];

    static void ClassQuery(FrameClassInfo* info) { *info->baseProc = CtlDefGroupProc; }

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    // The prompt, a line's gap, the edit box; the buttons in the lower right
    // corner. Measuring takes the prompt and the edit box at 300 units and
    // keeps the dialog at least 240 wide.
    void Layout(FrameRect r) {
        // The placements below shrink r as they go, so the buttons need the untouched rectangle to
        // reach the dialog's own lower right corner.
        FrameRect all = r;
        MarginsPlace(Child(UI_CHDEL_CHILD_PROMPT), kDelPlacePrompt, &r, nullptr);
        MarginsInset(kDelSideTop, &r, FrGetFontHeight(frame));
        MarginsPlace(Child(UI_CHDEL_CHILD_EDIT), kDelPlaceEdit, &r, nullptr);
        MarginsConstraint wide{MARGINS_MIN_WIDTH, kDeleteButtonWidth, 0, 0, 0, 0, 0};
        // Order matters: Cancel is placed first and takes the corner, its width is consumed from
        // the rectangle, and Delete lands to its left. Measure uses the same order and constraint,
        // and the two must stay in step.
        MarginsPlace(Child(UI_CHDEL_CHILD_CANCEL), kDelPlaceButtons, &all, &wide);
        MarginsPlace(Child(UI_CHDEL_CHILD_DELETE), kDelPlaceButtons, &all, &wide);
    }
    FrSize Measure(float maxHeight) {
        FrSize extent{0, 0};
        FrameRect r{0, 0, kDeleteMeasureWidth, maxHeight};
        MarginsMeasure(Child(UI_CHDEL_CHILD_PROMPT), kDelPlacePrompt, &r, &extent, nullptr);
        MarginsInsetAccumulate(kDelSideTop, &r, FrGetFontHeight(frame), &extent);
        MarginsMeasure(Child(UI_CHDEL_CHILD_EDIT), kDelPlaceEdit, &r, &extent, nullptr);
        // The button row is measured into its own extent because it combines differently: its
        // width competes with the text's, while its height is added below. A row 250 wide under a
        // 180 wide prompt gives 250; a row of 200 would be raised to 240.
        FrSize buttons{0, 0};
        FrameRect row{0, 0, r.right, r.top};
        MarginsConstraint wide{MARGINS_MIN_WIDTH, kDeleteButtonWidth, 0, 0, 0, 0, 0};
        MarginsMeasure(Child(UI_CHDEL_CHILD_CANCEL), kDelPlaceButtons, &row, &buttons, &wide);
        MarginsMeasure(Child(UI_CHDEL_CHILD_DELETE), kDelPlaceButtons, &row, &buttons, &wide);
        if (buttons.width > extent.width) extent.width = buttons.width;
        extent.height += buttons.height;
        if (extent.width < kDeleteMinWidth) extent.width = kDeleteMinWidth;
        return extent;
    }

    void OnCreate(FrWord w) {
        // The creation message points at a word that holds the parameter, and the parameter is
        // itself the pointer to the name. The text is copied into the instance, so later use does
        // not depend on the caller's buffer.
        const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        const auto* stored = reinterpret_cast<const char16_t*>(param);
        if (stored) StrCopyW(name, stored, GC_CHAR_NAME_CHARS + 1);
        if (!stored) LogPrintfA(kLogError, "UiChDelete: created without a name");
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, UI_CHDEL_CHILD_PROMPT, CtlTextProc,
                 reinterpret_cast<FrWord>(
                     TextEncodeFmt(kTextDeletePrompt, TEXT_PARAM_STR1, name, TEXT_PARAM_END)),
                 u"TxtPrompt");
        const FrameId edit =
            FrCreate(frame, 0xb300, UI_CHDEL_CHILD_EDIT, UiCtlEdit, 0, u"EditName");
        const FrameId del =
            FrCreate(frame, 0x9300, UI_CHDEL_CHILD_DELETE, UiCtlBtn, 0, u"BtnDelete");
        CtlBtnSetText(del, TextEncodeId(kTextDelete));
        // Delete starts disabled; the edit box's change notification in OnSystem is what enables
        // it.
        FrEnable(del, 0);
        const FrameId cancel = FrCreate(frame, 0x8b00, UI_CHDEL_CHILD_CANCEL, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(cancel, TextEncodeId(TEXT_CANCEL));
        FrSetFont(frame, kDeleteFont);
        FrSetFocus(edit);
    }

    void Close(uint32_t code) {
        // The parent may destroy this dialog while handling the notification, and the instance
        // with it. The frame id is kept in a local so that nothing after the call reads a member.
        // With code 6 the parent gets a pointer into this instance and must copy the name before
        // the dialog goes.
        const FrameId f = frame;
        FrNotifyParent(f, code, code == 6 ? reinterpret_cast<FrWord>(name) : 0, 0);
        if (FrIsValid(f) && !FrIsDestroying(f)) FrDestroy(f);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (!w) return;
        if (msg->msgId == FR_MSG_LAYOUT) {
            const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w);
            // A frame without an area yet has nothing to lay out.
            if (lm->clientWidth > 0 && lm->clientHeight > 0)
                Layout(FrameRect{0, 0, lm->clientWidth, lm->clientHeight});
            return;
        }
        if (msg->msgId == FR_MSG_MEASURE) {
            auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrSize extent = Measure(mm->maxHeight);
            mm->size[0] = extent.width;
            mm->size[1] = extent.height;
            return;
        }
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == UI_CHDEL_CHILD_EDIT && n->code == CTLEDIT_NOTIFY_CHANGED) {
            // One character more than pNormalised accepts, so an over-long text still reads as too
            // long and is refused instead of being compared in a shortened form.
            char16_t typed[kTypedChars + 1] = {};
            CtlEditGetText(Child(UI_CHDEL_CHILD_EDIT), kTypedChars + 1, typed);
            // Evaluated again on every change, so editing a matching name disables Delete again.
            // The click below does not repeat the comparison; it relies on this state.
            FrEnable(Child(UI_CHDEL_CHILD_DELETE), name[0] && UiChDeleteNameMatches(typed, name));
        } else if (n->childId == UI_CHDEL_CHILD_DELETE && n->code == 6) {
            Close(6);
        } else if (n->childId == UI_CHDEL_CHILD_CANCEL && n->code == 6) {
            Close(7);
        }
    }
};

}  // namespace

uint32_t UiChDeleteProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CUiChDelete>::Proc(msg, w, l);
}

// Takes the event id from word 0, the byte count from word 2 and the record from rest. Another
// event is ignored silently, a short record is logged, and in both cases the outputs stay
// untouched. Both name buffers need room for GC_CHAR_NAME_CHARS + 1 characters.
uint32_t UiChRenameReadAnswer(const FrPlatformEventMsg* e, uint32_t event, uint32_t* result,
                              char16_t* newName, char16_t* oldName) {
    if (!e || e->words[0] != event) return 0;
    if (!e->rest || e->words[2] < kRenameRecordBytes) {
        LogPrintfA(kLogError, "UiChRename: a rename answer (event %u) of %u bytes", event,
                   e->words[2]);
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(e->rest);
    MemCopy(result, bytes, 4);
    // The new name comes first in the record. With 20-character names it fills bytes 4 to 43 and
    // the old name bytes 44 to 83.
    MemCopy(newName, bytes + 4, 2 * GC_CHAR_NAME_CHARS);
    MemCopy(oldName, bytes + 4 + 2 * GC_CHAR_NAME_CHARS, 2 * GC_CHAR_NAME_CHARS);
    // The fields have a fixed width, and a name that fills its field carries no terminator of its
    // own.
    newName[GC_CHAR_NAME_CHARS] = oldName[GC_CHAR_NAME_CHARS] = 0;
    return 1;
}

// Returns 1 only for a successful rename of this character. names must hold 2 * GC_CHAR_NAME_CHARS
// characters and receives the old name in the first half and the new one in the second, the
// reverse of the record's order.
uint32_t UiChRenameComplete(FrameId dialog, const FrPlatformEventMsg* e, uint32_t event,
                            const char16_t* current, char16_t* names) {
    uint32_t result = 0;
    char16_t renamed[2][GC_CHAR_NAME_CHARS + 1] = {};  // new, old
    if (!UiChRenameReadAnswer(e, event, &result, renamed[0], renamed[1])) return 0;
    // An answer about another character is not this dialog's.
    if (StrCmpW(renamed[1], current, GC_CHAR_NAME_CHARS) != 0) {
        LogPrintfA(kLogError, "UiChRename: an answer (event %u) for another character", event);
        return 0;
    }
    // The wait child goes and the dialog is enabled before the result is looked at, so a refused
    // rename leaves a dialog the user can try again in.
    FrDestroy(FrGetChild(dialog, UI_CHREN_CHILD_WAIT));
    FrEnable(dialog, 1);
    if (result == 0) {
        StrCopyW(names, current, GC_CHAR_NAME_CHARS);
        StrCopyW(names + GC_CHAR_NAME_CHARS, renamed[0], GC_CHAR_NAME_CHARS);
        return 1;
    }
    // Result 1 ends the wait without an error dialog; other failures show one, built from the
    // record, which starts with the result.
    if (result != 1)
        UiErrorDialogCreate(dialog, UI_CHREN_CHILD_ERROR, event,
                            static_cast<const uint32_t*>(e->rest));
    return 0;
}

namespace {

constexpr uint32_t kTextRenameCancel = 444, kTextRename = 445, kTextRenamePrompt = 446;

struct CUiChRename {
    FrameId frame;
    char16_t name[GC_CHAR_NAME_CHARS + 1];

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void Typed(char16_t (&out)[GC_CHAR_NAME_CHARS + 1]) const {
        // Cleared first, so the text reads as empty if the name control writes nothing. The same
        // goes for valid in Passes, which then counts as not passing.
        for (char16_t& c : out) c = 0;
        FrSendMsg(Child(UI_CHREN_CHILD_NAME), UI_NAMECR_MSG_GET_NAME, GC_CHAR_NAME_CHARS + 1,
                  reinterpret_cast<FrWord>(out));
    }
    uint32_t Passes() const {
        uint32_t valid = 0;
        FrSendMsg(Child(UI_CHREN_CHILD_NAME), UI_NAMECR_MSG_GET_VALID, 0,
                  reinterpret_cast<FrWord>(&valid));
        return valid;
    }

    void OnCreate(FrWord w) {
        const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        const auto* current = reinterpret_cast<const char16_t*>(param);
        if (current) StrCopyW(name, current, GC_CHAR_NAME_CHARS + 1);
        if (!current) LogPrintfA(kLogError, "UiChRename: created without a name");
        const FrameId cancel =
            FrCreate(frame, 0x88b00, UI_CHREN_CHILD_CANCEL, UiCtlBtn, 0, u"BtnCancel");
        CtlBtnSetText(cancel, TextEncodeId(kTextRenameCancel));
        const FrameId rename =
            FrCreate(frame, 0x89300, UI_CHREN_CHILD_RENAME, UiCtlBtn, 0, u"BtnRename");
        CtlBtnSetText(rename, TextEncodeId(kTextRename));
        const FrameId edit = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, UI_CHREN_CHILD_NAME,
                                      UiNameCreator, UI_NAME_CHARACTER, u"NameCreator");
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, UI_CHREN_CHILD_PROMPT, CtlTextProc,
                 reinterpret_cast<FrWord>(
                     TextEncodeFmt(kTextRenamePrompt, TEXT_PARAM_STR1, name, TEXT_PARAM_END)),
                 u"TxtPrompt");
        FrSetForm(frame, u"UiChRename");
        FrSetFocus(edit);
        Apply();
        // The answer to a rename arrives as a platform event, which Completed picks out by event
        // id and old name.
        FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
    }

    // Cancel follows the dialog; Rename also wants a new name that passes the rules.
    void Apply() {
        const uint32_t enabled = FrIsEnabled(frame);
        FrEnable(Child(UI_CHREN_CHILD_CANCEL), enabled);
        char16_t typed[GC_CHAR_NAME_CHARS + 1];
        Typed(typed);
        FrEnable(Child(UI_CHREN_CHILD_RENAME),
                 name[0] && UiChRenameCanSend(typed, name, Passes(), enabled));
    }

    void Send() {
        // The name is read before the dialog is disabled. The request goes out last, when the
        // dialog is already locked against a second click and the wait child that
        // UiChRenameComplete removes exists.
        char16_t typed[GC_CHAR_NAME_CHARS + 1];
        Typed(typed);
        FrEnable(frame, 0);
        FrCreate(frame, 0, UI_CHREN_CHILD_WAIT, DlgNetCancel, 0, nullptr);
        GcRenameCharacter(name, typed);
    }

    void Close(uint32_t code, FrWord word) {
        const FrameId f = frame;
        FrNotifyParent(f, code, word, 0);
        if (FrIsValid(f) && !FrIsDestroying(f)) FrDestroy(f);
    }

    void Completed(const FrPlatformEventMsg* e) {
        // Lives only for the duration of Close, so the parent must copy the two names while it
        // handles the notification.
        char16_t names[2 * GC_CHAR_NAME_CHARS] = {};
        if (UiChRenameComplete(frame, e, UI_CHREN_EVENT_RENAMED, name, names))
            Close(6, reinterpret_cast<FrWord>(names));
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_ENABLE_CHANGED:
                Apply();
                // Apply covers the two buttons only; the name control follows the dialog's state
                // here.
                FrEnable(Child(UI_CHREN_CHILD_NAME), FrIsEnabled(frame));
                return;
            case FR_MSG_PLATFORM_EVENT:
                if (w) Completed(reinterpret_cast<const FrPlatformEventMsg*>(w));
                return;
            case FR_MSG_CHILD_NOTIFY: {
                if (!w) return;
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId == UI_CHREN_CHILD_NAME && n->code == 6)
                    Apply();
                else if (n->childId == UI_CHREN_CHILD_RENAME && n->code == 6)
                    Send();
                else if (n->childId == UI_CHREN_CHILD_CANCEL && n->code == 6)
                    Close(7, 0);
                else if (n->childId == UI_CHREN_CHILD_WAIT && n->code == 7)
                    GcCancelRequests(GC_REQ_RENAME_CHARACTER);
                return;
            }
            default:
                return;
        }
    }
};

}  // namespace

uint32_t UiChRenameProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CUiChRename>::Proc(msg, w, l);
}
