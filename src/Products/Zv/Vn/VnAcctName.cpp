// The account name pane, its name entries and its confirmation dialog.
#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnGuild.h"
#include "Products/Zv/Vn/VnGuildPane.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliNames.h"
#include "client/game/CommCli.h"
#include "client/game/MsCli.h"
#include "client/net/GcAccount.h"
#include "client/game/ConstText.h"

namespace {

constexpr uint32_t kVnAcctTextHelp = 58767, kVnAcctTextSet = 58766, kVnAcctTextLeave = 967;
constexpr uint32_t kVnAcctTextMark = 63278, kVnAcctTextPrompt = 58768, kVnAcctTextDone = 58769;
constexpr uint32_t kVnAcctChatChannel = 10, kVnAcctClicked = 6;
constexpr uint32_t kVnAcctConfirmed = 6, kVnAcctCancelled = 7;
constexpr uint32_t kVnAcctSelected = 0xFFFFEAB8, kVnAcctPlain = 0xFFF0F0F0;
// Room for the longest name and its terminator; the name arrays here have this size.
constexpr uint32_t kVnAcctChars = VN_ACCT_NAME_CHARS + 1;

// Borrowed by the entry during its creation: the name is copied there, so both the record and the
// string may be temporary.
struct VnAcctEntryArg {
    uint32_t marked;
    const char16_t* name;
};

// out must hold kVnAcctChars characters. The terminator moves along with each character, so out is
// a complete string at every step; a longer name is cut and a null one gives an empty string.
void pVnAcctCopy(char16_t* out, const char16_t* in) {
    out[0] = 0;
    for (uint32_t i = 0; in && i < VN_ACCT_NAME_CHARS && in[i]; ++i) {
        out[i] = in[i];
        out[i + 1] = 0;
    }
}

void pVnAcctEntryName(FrameId entry, char16_t* out) {
    // Emptied first, so that a frame that does not answer the message yields an empty name and not
    // stray memory.
    out[0] = 0;
    FrSendMsg(entry, VN_ACCT_ENTRY_GET_NAME, reinterpret_cast<FrWord>(out), 0);
}

// Order callback for the list. The names go in swapped, so the result is 1 when b's name sorts
// before a's, and 0 when a's comes first or the two are equal.
uint32_t pVnAcctCompare(FrameId a, FrameId b) {
    char16_t x[kVnAcctChars], y[kVnAcctChars];
    pVnAcctEntryName(a, x);
    pVnAcctEntryName(b, y);
    return VnAcctNameLess(y, x, kVnAcctChars) ? 1 : 0;
}

// One row of the list: child 1 is the name, and child 2, the mark, exists just for the name that
// is the account name now. The row keeps its own copy of the name and gives it out through
// VN_ACCT_ENTRY_GET_NAME, which is how sorting and selection read it.
class CVnAcctNameEntry final : public UiCtlInstance {
public:
    char16_t name[kVnAcctChars] = {};
    void OnCreate(FrWord arg) override {
        // arg is the address of a word that holds the record's address.
        const auto* a = *reinterpret_cast<const VnAcctEntryArg* const*>(arg);
        pVnAcctCopy(name, a ? a->name : nullptr);
        const FrameId text = FrCreate(frameId, 0x8300, 1, CtlTextProc, 0, nullptr);
        CtlTextSetPlain(text, name);
        if (a && a->marked) {
            const FrameId mark =
                FrCreate(frameId, 0x8300, 2, CtlTextProc,
                         reinterpret_cast<FrWord>(TextEncodeId(kVnAcctTextMark)), nullptr);
            FrSetFont(mark, 2);
        }
        Select(false);
    }
    void Select(bool on) {
        const uint32_t c = on ? kVnAcctSelected : kVnAcctPlain;
        FrSendMsg(FrGetChild(frameId, 1), CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&c), 0);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // Laid out from the right edge: in a row 200 wide with a mark of 30, right goes 196, 166
        // (the mark's x), 164, and the name gets 160 from x = 4. Without a mark it gets 192.
        float right = m->clientWidth - 4;
        if (const FrameId mark = FrGetChild(frameId, 2)) {
            const FrSize s = FrMeasure(mark, FrSize{m->clientWidth, m->clientHeight - 8});
            right -= s.width;
            FrSetPosition(mark, FrPoint{right, 4}, FrSize{s.width, m->clientHeight - 8});
            right -= 2;
        }
        // A row too narrow for the mark gives the name width 0 instead of a negative one.
        FrSetPosition(FrGetChild(frameId, 1), FrPoint{4, 4},
                      FrSize{right > 4 ? right - 4 : 0, m->clientHeight - 8});
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        m->size[0] = m->maxWidth;
        m->size[1] = 32;
    }
};

// Asks the player to type the chosen name again. The set button starts disabled and follows each
// change of the edit field. The dialog does not send the request itself: it tells its parent
// whether it was confirmed or cancelled, and the parent closes it.
class CVnAcctNameConfirm final : public UiCtlInstance {
public:
    char16_t name[kVnAcctChars] = {};
    void OnCreate(FrWord arg) override {
        // Copied because the pane passes the address of a local array.
        pVnAcctCopy(name, *reinterpret_cast<const char16_t* const*>(arg));
        const FrameId prompt =
            FrCreate(frameId, 0, VN_ACCT_CONFIRM_PROMPT, CtlTextMlProc, 0, nullptr);
        CtlTextMlSetText(prompt,
                         TextEncodeFmt(kVnAcctTextPrompt, TEXT_PARAM_STR1, name, TEXT_PARAM_END));
        const FrameId edit =
            FrCreate(frameId, 0x24BB00, VN_ACCT_CONFIRM_EDIT, UiCtlEdit, 0, nullptr);
        FrSendMsg(edit, CTLEDIT_SETMAXLENGTH, kVnAcctChars, 0);
        FrSetFocus(edit);
        const FrameId set = FrCreate(frameId, 0x9300, VN_ACCT_CONFIRM_SET, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(set, TextEncodeId(kVnAcctTextSet));
        FrEnable(set, 0);
        const FrameId cancel =
            FrCreate(frameId, 0x8B00, VN_ACCT_CONFIRM_CANCEL, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(cancel, TextEncodeId(TEXT_CANCEL));
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == VN_ACCT_CONFIRM_EDIT && n->code == CTLEDIT_NOTIFY_CHANGED) {
            char16_t typed[kVnAcctChars] = {};
            FrSendMsg(FrGetChild(frameId, VN_ACCT_CONFIRM_EDIT), CTLEDIT_GETTEXT, kVnAcctChars,
                      reinterpret_cast<FrWord>(typed));
            // Each change is judged afresh, so editing a matching name disables the button again.
            FrEnable(FrGetChild(frameId, VN_ACCT_CONFIRM_SET),
                     VnAcctNameEqual(typed, name, VN_ACCT_NAME_CHARS) ? 1 : 0);
        } else if (n->code == kVnAcctClicked && n->childId == VN_ACCT_CONFIRM_SET) {
            // The state is checked again here, so a click notice from a disabled button does not
            // confirm. The parent destroys this dialog while it handles the notice, so nothing may
            // use the members after it.
            if (!(FrGetState(FrGetChild(frameId, VN_ACCT_CONFIRM_SET)) & FRAME_STATE_DISABLED))
                FrNotifyParent(frameId, kVnAcctConfirmed, 0, 0);
        } else if (n->code == kVnAcctClicked && n->childId == VN_ACCT_CONFIRM_CANCEL) {
            FrNotifyParent(frameId, kVnAcctCancelled, 0, 0);
        }
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float line = FrGetFontHeight(frameId);
        float top = m->clientHeight, right = m->clientWidth;
        for (uint32_t child : {VN_ACCT_CONFIRM_PROMPT, VN_ACCT_CONFIRM_EDIT}) {
            const FrameId c = FrGetChild(frameId, child);
            const float h = FrMeasure(c, FrSize{m->clientWidth, 0}).height;
            top -= line + h;
            FrSetPosition(c, FrPoint{0, top}, FrSize{m->clientWidth, h});
        }
        // Placed from the right: at width 300 with both buttons at the minimum of 120, cancel
        // starts at 180 and set at 60.
        for (uint32_t child : {VN_ACCT_CONFIRM_CANCEL, VN_ACCT_CONFIRM_SET}) {
            const FrameId b = FrGetChild(frameId, child);
            FrSize s = FrMeasure(b, FrSize{m->clientWidth, 0});
            if (s.width < 120) s.width = 120;
            right -= s.width;
            FrSetPosition(b, FrPoint{right, 0}, s);
        }
    }
};

// The pane itself. Choosing a name and pressing set opens the confirmation; a confirmed name is
// sent and pending holds until the answer event. The set button depends on the selection,
// dialogOpen and pending, so Update has to run after a change to one of them.
class CVnAcctNameSet final : public UiCtlInstance {
public:
    // dialogOpen spans the life of the confirmation, pending the time from the request to its
    // answer; either one blocks a new attempt.
    bool dialogOpen = false, pending = false;
    // The name of the request under way, kept for the chat message on success.
    char16_t sent[kVnAcctChars] = {};

    FrameId List() const { return FrGetChild(frameId, VN_ACCT_LIST); }

    void OnCreate(FrWord) override {
        FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, VN_ACCT_TXT_HELP, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kVnAcctTextHelp)), nullptr);
        const FrameId list =
            FrCreate(frameId, 0x6000, VN_ACCT_LIST, CtlFrameListSelectProc, 0, nullptr);
        FrPushHandler(list, UiCtlFrameSkin, 0);
        const FrameId leave = FrCreate(frameId, 0x8100, VN_ACCT_BTN_LEAVE, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(leave, TextEncodeId(kVnAcctTextLeave));
        const FrameId set = FrCreate(frameId, 0x8100, VN_ACCT_BTN_SET, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(set, TextEncodeId(kVnAcctTextSet));
        Fill();
        Update();
        FrSubscribe(frameId, CH_EVENT_VENDOR_FAILED);
        FrSubscribe(frameId, CH_EVENT_VENDOR_DONE);
    }

    // Null stands for no record, no name and an empty name alike, so callers need a single test.
    // The pointer leads to the record's own string and is not a copy.
    const char16_t* Current() const {
        const CharCliNameRecord* r = CharCliGetNameRecord();
        return r && r->name && r->name[0] ? r->name : nullptr;
    }

    void Add(uint32_t id, const char16_t* name, const char16_t* current) {
        // The record is on the stack, which is enough because the entry copies the name while it
        // is created.
        const VnAcctEntryArg a{current && VnAcctNameEqual(name, current, VN_ACCT_NAME_CHARS), name};
        CtlQuery65Args4(List(), 0, id, VnAcctNameEntry, reinterpret_cast<FrWord>(&a));
    }

    // Lists the account's characters by index and adds the player's own name if it was not among
    // them. It does not empty the list first, so a second call would add the entries again.
    void Fill() {
        const char16_t* current = Current();
        const char16_t* own = CharCliPlayerGetNameString(MsCliGetPlayerId());
        ASSERTMSG(own, "VnAcctNameSet: the player has no name");
        bool ownSeen = false;
        uint32_t i = 0;
        GcCharInfo info{};
        for (; GcGetCharacterInfoAt(i, &info); ++i) {
            // Characters with a running delete timer are not offered. Their index is still used
            // up, so ids may have gaps.
            if (info.deleteTimer != 0) continue;
            Add(i, info.name, current);
            ownSeen = ownSeen || (own && VnAcctNameEqual(info.name, own, VN_ACCT_NAME_CHARS));
        }
        // i is now one past the last index, so the extra entry's id cannot clash: with characters
        // 0 to 2 it becomes 3.
        if (!ownSeen && own) Add(i, own, current);
        CtlSend78W(List(), reinterpret_cast<FrWord>(&pVnAcctCompare));
        FrameId first = 0;
        uint32_t child = 0;
        // The walk follows the sort, so that it starts from the sorted order.
        CtlSend68Args4(List(), CTLFRAMELIST_WALK_FIRST, 0, &first, &child);
        if (first) CtlSend82W(List(), child);
    }

    // Returns false and leaves out as it was when nothing is selected, so callers pass an array
    // that is already empty or test the result.
    bool Selected(char16_t* out) const {
        uint32_t child = 0;
        if (!CtlFrameListGetSelection(List(), &child)) return false;
        pVnAcctEntryName(CtlQuery69W(List(), child), out);
        return true;
    }

    // Set is offered when a name is selected that differs from the current account name, and
    // neither a dialog nor a request is open.
    void Update() {
        char16_t name[kVnAcctChars] = {};
        const bool has = Selected(name);
        const char16_t* current = Current();
        FrEnable(FrGetChild(frameId, VN_ACCT_BTN_SET),
                 !dialogOpen && !pending && has &&
                         !(current && VnAcctNameEqual(name, current, VN_ACCT_NAME_CHARS))
                     ? 1
                     : 0);
    }

    void Set() {
        const FrameId b = FrGetChild(frameId, VN_ACCT_BTN_SET);
        char16_t name[kVnAcctChars] = {};
        // The conditions are tested again before opening, since a notice may come from a button
        // that is disabled.
        if (dialogOpen || (FrGetState(b) & FRAME_STATE_DISABLED) || !Selected(name)) return;
        dialogOpen = true;
        // A local array is enough here: the dialog copies it in its OnCreate.
        const char16_t* arg = name;
        const FrameId d =
            FrCreate(frameId, FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL, VN_ACCT_CONFIRM,
                     VnAcctNameConfirm, reinterpret_cast<FrWord>(arg), nullptr);
        FrPushHandler(d, UiCtlDlg, 0);
        Update();
    }

    // The dialog reports a code and no name, so the name is read once more from the list, this
    // time into sent.
    void Closed(bool confirmed) {
        if (const FrameId d = FrGetChild(frameId, VN_ACCT_CONFIRM)) FrDestroy(d);
        dialogOpen = false;
        if (confirmed && !pending && Selected(sent)) {
            // Set before the request goes out: Answer ignores events while pending is false, and
            // would drop a reply that arrived during the call.
            pending = true;
            Update();
            CharCliAccountNameSet(0, sent);
            return;
        }
        Update();
    }

    void Answer(uint32_t event, const uintptr_t* r) {
        // The vendor events are shared between kinds of purchase, so an answer counts just while a
        // request is under way and when its first word names this kind.
        if (!r || !pending || r[0] != VN_KIND_ACCOUNT_NAME) return;
        pending = false;
        if (event == CH_EVENT_VENDOR_DONE) {
            CommCliPostMessage(kVnAcctChatChannel, TextEncodeFmt(kVnAcctTextDone, TEXT_PARAM_STR1,
                                                                 sent, TEXT_PARAM_END));
            // Return at once, since the parent may destroy the pane on this notice.
            FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
            return;
        }
        sent[0] = 0;
        Update();
        // The new box takes the same child id, so one left from an earlier failure has to go
        // first.
        if (const FrameId old = FrGetChild(frameId, VN_ACCT_MSG_BOX)) FrDestroy(old);
        UiErrorMsgBoxCreate(
            frameId, VN_ACCT_MSG_BOX,
            TextEncodeId(VnItemResultText(VN_KIND_ACCOUNT_NAME, static_cast<uint32_t>(r[1]))), 0,
            0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case VN_ACCT_LIST:
                if (n->code == CTLFRAMELIST_NOTIFY_SELECTED) Update();
                return;
            case VN_ACCT_BTN_SET:
                if (n->code == kVnAcctClicked) Set();
                return;
            case VN_ACCT_BTN_LEAVE:
                if (n->code == kVnAcctClicked) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
                return;
            case VN_ACCT_CONFIRM:
                // Other codes from the dialog must not close it.
                if (n->code == kVnAcctConfirmed || n->code == kVnAcctCancelled)
                    Closed(n->code == kVnAcctConfirmed);
                return;
            default:
                return;
        }
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float width = m->clientWidth, line = FrGetFontHeight(frameId);
        float top = m->clientHeight, right = width, tallest = 0;
        const FrameId help = FrGetChild(frameId, VN_ACCT_TXT_HELP);
        const float h = FrMeasure(help, FrSize{width, 0}).height;
        FrSetPosition(help, FrPoint{0, top - h}, FrSize{width, h});
        top -= h + line;
        for (uint32_t child : {VN_ACCT_BTN_LEAVE, VN_ACCT_BTN_SET}) {
            const FrameId b = FrGetChild(frameId, child);
            FrSize s = FrMeasure(b, FrSize{width, 0});
            if (s.width < 100) s.width = 100;
            right -= s.width;
            FrSetPosition(b, FrPoint{right, 0}, s);
            if (s.height > tallest) tallest = s.height;
        }
        // In a pane too low for everything, the list shrinks to height 0.
        FrSetPosition(List(), FrPoint{0, tallest},
                      FrSize{width, top > tallest ? top - tallest : 0});
        if (const FrameId d = FrGetChild(frameId, VN_ACCT_CONFIRM))
            FrSetPosition(d, FrPoint{0, 0}, FrSize{width < 300 ? width : 300, m->clientHeight});
    }
};

}  // namespace

uint32_t VnAcctNameEntry(FrameMsg* msg, FrWord w, FrWord l) {
    // Without an object there is no row to act on, and the message goes on to the instance
    // procedure.
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnAcctNameEntry>(msg);
        switch (msg->msgId) {
            case CTLFRAMELIST_ITEM_UNSELECTED:
            case CTLFRAMELIST_ITEM_SELECTED:
                self->Select(msg->msgId == CTLFRAMELIST_ITEM_SELECTED);
                // The colour change does not use up the message; the instance procedure still
                // receives it.
                break;
            case VN_ACCT_ENTRY_GET_NAME:
                ASSERTMSG(w, "VnAcctNameEntry: no array for the name");
                // The sender's array must hold kVnAcctChars characters, as the message carries no
                // size.
                pVnAcctCopy(reinterpret_cast<char16_t*>(w), self->name);
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnAcctNameEntry>(msg, w, l);
}

uint32_t VnAcctNameConfirm(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CVnAcctNameConfirm>(msg, w, l);
}

// Vendor answers and queries for the selected name are handled here and end here; the rest goes to
// the instance procedure, which reaches the class through its overrides.
uint32_t VnAcctNameSet(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnAcctNameSet>(msg);
        switch (msg->msgId) {
            case CH_EVENT_VENDOR_FAILED:
            case CH_EVENT_VENDOR_DONE:
                self->Answer(msg->msgId, reinterpret_cast<const uintptr_t*>(w));
                return 0;
            case VN_ACCT_GET_SELECTED:
                // Returns 0 and writes nothing when there is no array or no selection.
                return w && self->Selected(reinterpret_cast<char16_t*>(w)) ? 1 : 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnAcctNameSet>(msg, w, l);
}
