#include "Products/Zv/Pregame/UiCharSelDlg.h"

#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/GmName.h"
#include "client/net/GcAccount.h"

namespace {

// Room for a typed name: the edit box holds more than a character name, and
// anything longer than this cannot be a character's name.
constexpr uint32_t kTypedChars = 64;

// Copies and normalises; false when the text does not fit.
bool pNormalised(const char16_t* text, char16_t (&out)[kTypedChars]) {
    if (text == nullptr || StrLenW(text) >= kTypedChars) return false;
    StrCopyW(out, text, kTypedChars);
    GmNameNormalize(out);
    return true;
}

}  // namespace

uint32_t UiChRenameCanSend(const char16_t* typed, const char16_t* current, uint32_t passesRules,
                           uint32_t enabled) {
    if (!enabled || !passesRules || typed == nullptr || current == nullptr) return 0;
    return StrCmpW(typed, current, GC_CHAR_NAME_CHARS) != 0 ? 1 : 0;
}

uint32_t UiChDeleteNameMatches(const char16_t* typed, const char16_t* stored) {
    char16_t a[kTypedChars], b[kTypedChars];
    if (!pNormalised(typed, a) || !pNormalised(stored, b)) return 0;
    if (a[0] == 0) return 0;
    return StrCmpW(a, b, kTypedChars) == 0 ? 1 : 0;
}

namespace {

constexpr uint32_t kTextDeletePrompt = 469, kTextDelete = 448, kTextCancel = 24;

struct CUiChDelete {
    FrameId frame;
    char16_t name[GC_CHAR_NAME_CHARS + 1];

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void OnCreate(FrWord w) {
        const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        const auto* stored = reinterpret_cast<const char16_t*>(param);
        if (stored) StrCopyW(name, stored, GC_CHAR_NAME_CHARS + 1);
        if (!stored) LogPrintfA(kLogError, "UiChDelete: created without a name");
        FrCreate(frame, 0x300, UI_CHDEL_CHILD_PROMPT, CtlTextProc,
                 reinterpret_cast<FrWord>(
                     TextEncodeFmt(kTextDeletePrompt, TEXT_PARAM_STR1, name, TEXT_PARAM_END)),
                 u"TxtPrompt");
        const FrameId edit =
            FrCreate(frame, 0xb300, UI_CHDEL_CHILD_EDIT, UiCtlEdit, 0, u"EditName");
        const FrameId del =
            FrCreate(frame, 0x9300, UI_CHDEL_CHILD_DELETE, UiCtlBtn, 0, u"BtnDelete");
        CtlBtnSetText(del, TextEncodeId(kTextDelete));
        FrEnable(del, 0);
        const FrameId cancel = FrCreate(frame, 0x8b00, UI_CHDEL_CHILD_CANCEL, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(cancel, TextEncodeId(kTextCancel));
        FrSetFocus(edit);
    }

    void Close(uint32_t code) {
        const FrameId f = frame;
        FrNotifyParent(f, code, code == 6 ? reinterpret_cast<FrWord>(name) : 0, 0);
        if (FrIsValid(f) && !FrIsDestroying(f)) FrDestroy(f);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_CHILD_NOTIFY || !w) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == UI_CHDEL_CHILD_EDIT && n->code == CTLEDIT_NOTIFY_CHANGED) {
            char16_t typed[kTypedChars + 1] = {};
            CtlEditGetText(Child(UI_CHDEL_CHILD_EDIT), kTypedChars + 1, typed);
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
