// The gold and item split dialogs and the gold amount field.
#include "Products/Zv/Gm/GmSplitDlg.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Gm/GmItemSplit.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlSpinner.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ConstText.h"

namespace {

// Both dialogs add these bits to their class. The gold field answers the class query itself and
// does not use them.
constexpr uint32_t kClassStyle = 0x30;
constexpr uint32_t kTextItemMax = 962, kTextGoldMax = 963;

// The bits are OR-ed in, so style bits already in the class record stay set. A query without a
// record is passed over.
void pClassQuery(FrWord w) {
    if (w) *reinterpret_cast<FrameClassInfo*>(w)->style |= kClassStyle;
}

// Digits at the start of a field's text as a number, saturated above 32 bits.
uint64_t pParse(const char16_t* text) {
    // Reading stops at the first character that is not a digit, so "12a5" gives 12 and an empty
    // text gives 0. Ten digits can reach 9,999,999,999, which needs the 64-bit sum; a caller can
    // then compare the full number with its limits before narrowing it.
    uint64_t v = 0;
    for (uint32_t i = 0; text[i] >= u'0' && text[i] <= u'9' && i < 10; ++i)
        v = v * 10 + uint32_t(text[i] - u'0');
    return v;
}

// "%u" of a number, 0 included.
void pFormatZero(uint32_t v, char16_t out[12]) {
    // The largest value, 4294967295, has ten digits, so number and terminator fit the twelve
    // places of both buffers. The digits are plain ASCII and widen to char16_t one by one.
    char digits[12];
    std::snprintf(digits, sizeof digits, "%u", v);
    uint32_t i = 0;
    for (; digits[i] && i < 11; ++i) out[i] = char16_t(digits[i]);
    out[i] = 0;
}

constexpr uint32_t kTextTipGold = 765, kTextTipPlatinum = 766;
// kNoNumber marks a field that shows no number yet. It cannot equal a real part: gold parts stay
// below 1000 and platinum parts reach at most 4294967.
constexpr uint32_t kPerPlatinum = 1000, kNoNumber = 0xFFFFFFFF;

// The same, empty for 0.
void pFormat(uint32_t v, char16_t out[12]) {
    // 250 gives "250" and 0 gives an empty text. The item field uses this form; the gold field
    // writes its zeros with pFormatZero.
    pFormatZero(v, out);
    if (v == 0) out[0] = 0;
}

// A field not laid out yet cannot take the focus: true while it still waits
// for it (the dialog tries again at its next paint).
bool pTakeFocus(FrameId field) {
    FrSetFocus(field);
    return FrGetFocus() != field;
}

// Reports the answer to the creator (code 6) and closes the dialog.
void pAnswer(FrameId dialog, FrWord word) {
    // The notification must go out first, while the dialog still exists to send it. The word may
    // also point at memory of the caller, as in the item dialog, so it has to be used before the
    // caller goes on.
    FrNotifyParent(dialog, 6, word, 0);
    FrDestroy(dialog);
}

FrameId pButton(FrameId parent, uint32_t style, uint32_t id, const char16_t* name) {
    return FrCreate(parent, style, id, UiCtlBtn, 0, name);
}

// ---- Gold amount field -----------------------------------------------------------------------

class CGmGoldEdit final : public UiCtlInstance {
public:
    // The icons' image list is shared with the icon children, which hold it
    // until they go: the field's own use ends with it.
    void OnDestroy() override { GmGoldIconsRelease(); }
    // Builds the six children first, because Show finds the number fields by child id. The maximum
    // is read next, and the forced Show at the end writes the starting value 0 into both fields.
    void OnCreate(FrWord) override {
        for (uint32_t id : {GM_GOLD_EDIT_FIELD_GOLD, GM_GOLD_EDIT_FIELD_PLATINUM}) {
            const FrameId edit =
                FrCreate(frameId, CTLEDIT_STYLE_DIGITS, id, UiCtlEdit, 0,
                         id == GM_GOLD_EDIT_FIELD_GOLD ? u"EditGold" : u"EditPlat");
            // Four gold and five platinum digits (the length counts the terminator).
            CtlSend68W(edit, id == GM_GOLD_EDIT_FIELD_GOLD ? 5 : 6);
            // User data holds the number each field stands for, and Show compares against it to
            // skip needless writes. Code that changes a field's number has to keep this in step.
            FrSetUserData(edit, kNoNumber);
        }
        // The reference is taken before GmGoldIcons is asked for the list, and OnDestroy gives it
        // back. The two calls must stay paired.
        GmGoldIconsAddRef();
        for (uint32_t id : {GM_GOLD_EDIT_ICON_GOLD, GM_GOLD_EDIT_ICON_PLATINUM}) {
            const bool gold = id == GM_GOLD_EDIT_ICON_GOLD;
            // The same list serves both icons: image 1 is gold and image 0 is platinum. The record
            // is local to this pass of the loop, so its address holds only while the icon is being
            // created.
            const CtlImageListRef ref{GmGoldIcons(), gold ? 1u : 0u};
            // Without the icon file the icon stays empty.
            const FrameId icon = FrCreate(frameId, 0, id, CtlImageListProc,
                                          ref.list ? reinterpret_cast<FrWord>(&ref) : 0,
                                          gold ? u"IconGold" : u"IconPlat");
            FrSetMouseFlags(icon, FR_MOUSE_HOVER, 0);
            const EncodedText tip = TextEncodeId(gold ? kTextTipGold : kTextTipPlatinum);
            // The size is in bytes and includes the terminator: an encoded text of 3 units is
            // passed as 8 bytes.
            FrSetTip(icon, 0, UiTipText, tip, (StrLenW(tip) + 1) * sizeof(char16_t));
        }
        for (uint32_t id : {GM_GOLD_EDIT_SPIN_GOLD, GM_GOLD_EDIT_SPIN_PLATINUM}) {
            const FrameId spin = FrCreate(frameId, 0x2000, id, UiCtlSpinner, 0,
                                          id == GM_GOLD_EDIT_SPIN_GOLD ? u"SpinGold" : u"SpinPlat");
            FrSendMsg(spin, UI_SPINNER_MSG_SET, 0, 1);
        }
        FrSetForm(frameId, u"GmGoldEdit");
        Follow(true);
        // Without a gold style the maximum stays 0, which holds the value at 0 until
        // GM_GOLD_EDIT_MSG_SET_MAX raises it.
        if (Style()) maximum = GmGoldEditMaximum(Style());
        Show(true);
    }
    // A field that is disabled while one of its number fields has the focus gives the focus up, so
    // key input does not stay with a disabled field.
    void OnEnableChanged(FrWord) override {
        if (FrIsEnabled(frameId)) return;
        for (uint32_t id : {GM_GOLD_EDIT_FIELD_GOLD, GM_GOLD_EDIT_FIELD_PLATINUM})
            if (FrGetFocus() == FrGetChild(frameId, id)) FrSetFocus(0);
    }
    // Typing goes through Typed, which refuses a number outside the limits; the spin buttons go
    // through Set, which clamps it. Both tell the parent only when the value really changes.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        switch (n->childId) {
            case GM_GOLD_EDIT_FIELD_GOLD:
            case GM_GOLD_EDIT_FIELD_PLATINUM:
                // Changes reported while Show writes the texts are ignored. Otherwise the first
                // field written would be read back as typed input and combined with a value that
                // is only half shown.
                if (n->code == CTLEDIT_NOTIFY_CHANGED && !writing) Typed(n->childId);
                // Enter and Escape only end the typing by dropping the focus. The value typed so
                // far has already been taken over, so neither key confirms or reverts it.
                if (n->code == CTLEDIT_NOTIFY_ENTER || n->code == CTLEDIT_NOTIFY_ESCAPE)
                    if (FrGetFocus() == FrGetChild(frameId, n->childId)) FrSetFocus(0);
                return;
            case GM_GOLD_EDIT_SPIN_GOLD:
            case GM_GOLD_EDIT_SPIN_PLATINUM: {
                // One step is 1 on the gold spinner and 1000 on the platinum spinner, both counted
                // in gold.
                const uint32_t step = n->childId == GM_GOLD_EDIT_SPIN_GOLD ? 1 : kPerPlatinum;
                // The test keeps the sum from wrapping around 32 bits; a sum that would wrap
                // becomes the maximum. With value 500 and maximum 1200, a platinum step asks for
                // 1500 and Set makes it 1200.
                if (n->code == UI_SPINNER_NOTIFY_UP)
                    Set(value > UINT32_MAX - step ? maximum : value + step, false, true);
                // A step larger than the value does nothing instead of wrapping below 0: with
                // value 500, platinum down leaves 500.
                if (n->code == UI_SPINNER_NOTIFY_DOWN && value >= step)
                    Set(value - step, false, true);
                return;
            }
            default:
                return;
        }
    }

    // The gold style of the field: what its maximum follows, 0 for none.
    uint32_t Style() const {
        // If several styles are set the first in this order counts, the same order in which
        // GmGoldEditMaximum tests deposit and withdraw.
        for (uint32_t s : {GM_GOLD_EDIT_DEPOSIT, GM_GOLD_EDIT_WITHDRAW, GM_GOLD_EDIT_CARRIED})
            if (FrTestStyle(frameId, s)) return s;
        return 0;
    }
    // The minimum is applied last and wins when the limits cross: with minimum 500 and maximum 300
    // the result is 500. GoldChanged reports that state to the parent.
    uint32_t Clamp(uint64_t v) const {
        return uint32_t(std::max<uint64_t>(minimum, std::min<uint64_t>(v, maximum)));
    }
    // Subscribes to the gold events or drops them. Repeating the current state returns early, so
    // each subscription is made and removed once.
    void Follow(bool on) {
        const uint32_t style = Style();
        if (!style || on == following) return;
        following = on;
        // Deposit and withdraw limits depend on both the carried and the stored gold, while the
        // carried style needs only the first event.
        const bool both = style != GM_GOLD_EDIT_CARRIED;
        for (uint32_t event : {ITEM_EVENT_GOLD_CARRIED, ITEM_EVENT_GOLD_STORED}) {
            if (event == ITEM_EVENT_GOLD_STORED && !both) continue;
            on ? FrSubscribe(frameId, event) : FrUnsubscribe(frameId, event);
        }
    }
    // Clamps, shows and then optionally reports the new value. The report compares with the old
    // value after clamping, so a step up at the maximum sends nothing.
    void Set(uint32_t v, bool force, bool notify) {
        const uint32_t old = value;
        value = Clamp(v);
        Show(force);
        if (notify && value != old) FrNotifyParent(frameId, GM_GOLD_EDIT_NOTIFY_AMOUNT, value, 0);
    }
    // Platinum and gold into their fields; a field already showing its number is left alone.
    void Show(bool force) {
        // Stays set across both writes, so OnChildNotify does not take the new texts for typing.
        writing = true;
        // A value of 12345 is split into 12 platinum and 345 gold.
        const uint32_t parts[2][2] = {{GM_GOLD_EDIT_FIELD_PLATINUM, value / kPerPlatinum},
                                      {GM_GOLD_EDIT_FIELD_GOLD, value % kPerPlatinum}};
        for (const auto& part : parts) {
            const FrameId field = FrGetChild(frameId, part[0]);
            if (!force && FrGetUserData(field) == part[1]) continue;
            FrSetUserData(field, part[1]);
            char16_t text[12];
            pFormatZero(part[1], text);
            CtlEditSetText(field, text);
        }
        writing = false;
    }
    // Replaces one part of the value and keeps the other. With value 2345, typing 7 into the gold
    // field gives 2007, and typing 7 into the platinum field gives 7345.
    void Typed(uint32_t id) {
        char16_t text[8] = {};
        CtlEditGetText(FrGetChild(frameId, id), 8, text);
        // The number stays 64 bits wide until the limit check has passed. Only then do the casts
        // below lose nothing.
        const uint64_t n = pParse(text);
        const uint64_t candidate = id == GM_GOLD_EDIT_FIELD_GOLD
                                       ? uint64_t(value / kPerPlatinum) * kPerPlatinum + n
                                       : value % kPerPlatinum + n * kPerPlatinum;
        if (Clamp(candidate) != candidate) {
            // Out of limits: the fields show the old value again.
            Show(true);
            return;
        }
        // Records what the field now shows without rewriting it, so the text is not replaced under
        // the typing user.
        FrSetUserData(FrGetChild(frameId, id), uint32_t(n));
        if (uint32_t(candidate) == value) return;
        value = uint32_t(candidate);
        FrNotifyParent(frameId, GM_GOLD_EDIT_NOTIFY_AMOUNT, value, 0);
    }
    void SetLimit(bool isMaximum, uint32_t v) {
        (isMaximum ? maximum : minimum) = v;
        // Brings the value inside the new limits without telling the parent: value 800 becomes 500
        // when the maximum is set to 500. A caller that needs the result asks with
        // GM_GOLD_EDIT_MSG_GET.
        Set(value, false, false);
    }
    // Works the maximum out again from the current gold, which also replaces one set by message. A
    // field without a gold style keeps its maximum, and an unchanged maximum sends nothing.
    void GoldChanged() {
        if (!Style()) return;
        const uint32_t m = GmGoldEditMaximum(Style());
        if (m == maximum) return;
        maximum = m;
        // The value is clamped and reported first, then the maximum. The below-minimum notice must
        // stay last, because the gold dialog destroys itself, and this field with it, when it
        // hears it.
        Set(value, false, true);
        FrNotifyParent(frameId, GM_GOLD_EDIT_NOTIFY_MAXIMUM, maximum, 0);
        if (maximum < minimum) FrNotifyParent(frameId, GM_GOLD_EDIT_NOTIFY_BELOW_MINIMUM, 0, 0);
    }

    // All three are in gold. Both limits start at 0, and the value is changed only in Set and
    // Typed, which hold it to them.
    uint32_t value = 0, maximum = 0, minimum = 0;
    bool writing = false, following = false;
};

// ---- Gold split dialog -----------------------------------------------------------------------

class CGmGoldSplit final : public UiCtlInstance {
public:
    // The argument points to the message's create word, which in turn holds the address of the
    // parameter record. The record is read only here and its address is not kept.
    void OnCreate(FrWord arg) override {
        const auto* p = reinterpret_cast<const GmGoldSplitParam*>(*reinterpret_cast<FrWord*>(arg));
        ASSERTMSG(p != nullptr, "GmGoldSplit: no texts");
        FrCreate(frameId, 0, GM_GOLD_SPLIT_PROMPT, CtlTextProc, reinterpret_cast<FrWord>(p->prompt),
                 u"TxtPrompt");
        pButton(frameId, 0x8000, GM_GOLD_SPLIT_MAX, u"BtnMax");
        const FrameId ok = pButton(frameId, 0x9000, GM_GOLD_SPLIT_OK, u"BtnOk");
        CtlBtnSetText(ok, p->okText);
        // The amount starts at 0, so there is nothing to confirm until the field reports another
        // one.
        FrEnable(ok, 0);
        CtlBtnSetText(pButton(frameId, 0x8800, GM_GOLD_SPLIT_CANCEL, u"BtnCancel"),
                      TextEncodeId(TEXT_CANCEL));
        // The dialog hands its own gold style down to the amount field, which derives its maximum
        // from it. Carried gold is the fallback when neither of the other two is set.
        const uint32_t style = FrTestStyle(frameId, GM_GOLD_EDIT_DEPOSIT)    ? GM_GOLD_EDIT_DEPOSIT
                               : FrTestStyle(frameId, GM_GOLD_EDIT_WITHDRAW) ? GM_GOLD_EDIT_WITHDRAW
                                                                             : GM_GOLD_EDIT_CARRIED;
        // Created after the buttons, because its notifications set the text of the Max button and
        // the state of OK.
        const FrameId edit =
            FrCreate(frameId, style, GM_GOLD_SPLIT_EDIT, GmGoldEdit, 0, u"GoldEdit");
        FrSetForm(frameId, u"GmGoldSplit");
        focusPending = pTakeFocus(FrGetChild(edit, 0));
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        const FrameId edit = FrGetChild(frameId, GM_GOLD_SPLIT_EDIT);
        switch (n->childId) {
            case GM_GOLD_SPLIT_EDIT:
                if (n->code == GM_GOLD_EDIT_NOTIFY_AMOUNT)
                    FrEnable(FrGetChild(frameId, GM_GOLD_SPLIT_OK), n->word1 != 0);
                // This notification is what gives the Max button its text, first when the field is
                // created and again whenever the maximum follows the gold.
                if (n->code == GM_GOLD_EDIT_NOTIFY_MAXIMUM) ShowMaximum(uint32_t(n->word1));
                if (n->code == GM_GOLD_EDIT_NOTIFY_CLOSE) FrDestroy(frameId);
                break;
            case GM_GOLD_SPLIT_MAX:
                if (n->code != FR_NOTIFY_ACTIVATED) break;
                // Taking the maximum sends no amount notification, so the branch above does not
                // run and OK has to be enabled here.
                FrSendMsg(edit, GM_GOLD_EDIT_MSG_TAKE_MAX, 0, 0);
                FrEnable(FrGetChild(frameId, GM_GOLD_SPLIT_OK), 1);
                break;
            case GM_GOLD_SPLIT_OK: {
                if (n->code != FR_NOTIFY_ACTIVATED) break;
                // The amount is fetched from the field at this moment, since the dialog keeps no
                // copy of it.
                uint32_t amount = 0;
                FrSendMsg(edit, GM_GOLD_EDIT_MSG_GET, reinterpret_cast<FrWord>(&amount), 0);
                pAnswer(frameId, amount);
                break;
            }
            case GM_GOLD_SPLIT_CANCEL:
                if (n->code == FR_NOTIFY_ACTIVATED) FrDestroy(frameId);
                break;
            default:
                break;
        }
    }
    // Paints serve as the retry: each one asks for the focus again until the gold field has it,
    // after which the flag stays false and the user can move the focus freely.
    void OnPaint(FrWord) override {
        if (focusPending)
            focusPending = pTakeFocus(FrGetChild(FrGetChild(frameId, GM_GOLD_SPLIT_EDIT), 0));
    }
    bool focusPending = false;
    void ShowMaximum(uint32_t maximum) {
        CtlBtnSetText(FrGetChild(frameId, GM_GOLD_SPLIT_MAX),
                      TextEncodeFmt(kTextGoldMax, TEXT_PARAM_TEXT1, ItemNameFormatMoney(maximum, 0),
                                    TEXT_PARAM_END));
    }
};

// ---- Item split dialog -----------------------------------------------------------------------

class CGmItemSplit final : public UiCtlInstance {
public:
    // The children are made first, then the split state is read for the item, and only then are
    // the texts filled from it, because ShowMaximum and Show use both. OK gets its enabled state
    // from Show.
    void OnCreate(FrWord arg) override {
        const auto* p = reinterpret_cast<const GmItemSplitParam*>(*reinterpret_cast<FrWord*>(arg));
        ASSERTMSG(p != nullptr, "GmItemSplit: no create record");
        FrCreate(frameId, 0, GM_ITEM_SPLIT_PROMPT, CtlTextProc, reinterpret_cast<FrWord>(p->prompt),
                 u"TxtPrompt");
        const FrameId edit =
            FrCreate(frameId, CTLEDIT_STYLE_DIGITS, GM_ITEM_SPLIT_EDIT, UiCtlEdit, 0, u"EditValue");
        // Seven digits and the terminator.
        CtlSend68W(edit, 8);
        const FrameId spinner =
            FrCreate(frameId, 0x2000, GM_ITEM_SPLIT_SPINNER, UiCtlSpinner, 0, u"Spinner");
        FrSendMsg(spinner, UI_SPINNER_MSG_SET, 0, 1);
        CtlBtnSetText(pButton(frameId, 0x89000, GM_ITEM_SPLIT_OK, u"BtnOk"), p->okText);
        pButton(frameId, 0x88000, GM_ITEM_SPLIT_MAX, u"BtnMax");
        CtlBtnSetText(pButton(frameId, 0x88800, GM_ITEM_SPLIT_CANCEL, u"BtnCancel"),
                      TextEncodeId(TEXT_CANCEL));
        // These two events keep an open dialog in line with its stack; GmItemSplitDlg handles them
        // and ignores other items.
        FrSubscribe(frameId, ITEM_EVENT_ITEM_CHANGED);
        FrSubscribe(frameId, ITEM_EVENT_ITEM_LEFT);
        state = GmItemSplitBegin(p->itemId);
        ShowMaximum();
        Show();
        FrSetForm(frameId, u"GmItemSplit");
        focusPending = pTakeFocus(edit);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        switch (n->childId) {
            case GM_ITEM_SPLIT_EDIT:
                if (n->code == CTLEDIT_NOTIFY_CHANGED && !writing) {
                    char16_t text[12] = {};
                    CtlEditGetText(Edit(), 12, text);
                    // The split state takes the text first, then Show brings the field and the OK
                    // button in line with the resulting count.
                    GmItemSplitEdited(&state, text);
                    Show();
                }
                break;
            case GM_ITEM_SPLIT_SPINNER:
                if (n->code == UI_SPINNER_NOTIFY_UP || n->code == UI_SPINNER_NOTIFY_DOWN) {
                    GmItemSplitSpin(&state, n->code == UI_SPINNER_NOTIFY_UP);
                    Show();
                }
                break;
            case GM_ITEM_SPLIT_MAX:
                if (n->code != FR_NOTIFY_ACTIVATED) break;
                // The count is set directly, so Show must follow to update the field and OK. The
                // focus then returns to the number field for further typing.
                state.count = state.maximum;
                Show();
                FrSetFocus(Edit());
                break;
            case GM_ITEM_SPLIT_OK: {
                if (n->code != FR_NOTIFY_ACTIVATED) break;
                // The parent receives the address of this local array, so it must copy the item id
                // and the count while it handles the notification.
                const uint32_t chosen[2] = {state.itemId, state.count};
                pAnswer(frameId, reinterpret_cast<FrWord>(chosen));
                break;
            }
            case GM_ITEM_SPLIT_CANCEL:
                if (n->code == FR_NOTIFY_ACTIVATED) FrDestroy(frameId);
                break;
            default:
                break;
        }
    }

    void OnPaint(FrWord) override {
        if (focusPending) focusPending = pTakeFocus(Edit());
    }
    FrameId Edit() const { return FrGetChild(frameId, GM_ITEM_SPLIT_EDIT); }
    void ShowMaximum() {
        CtlBtnSetText(FrGetChild(frameId, GM_ITEM_SPLIT_MAX),
                      TextEncodeFmt(kTextItemMax, TEXT_PARAM_NUM1, state.maximum, TEXT_PARAM_END));
    }
    // The field shows the count ("%d", empty for 0) unless it already does;
    // OK is enabled exactly while the count is not 0.
    void Show() {
        char16_t shown[12] = {}, wanted[12];
        CtlEditGetText(Edit(), 12, shown);
        pFormat(state.count, wanted);
        if (std::char_traits<char16_t>::compare(shown, wanted, 12) != 0) {
            // Keeps this write from coming back through OnChildNotify as if the user had typed it.
            writing = true;
            CtlEditSetText(Edit(), wanted);
            writing = false;
        }
        FrEnable(FrGetChild(frameId, GM_ITEM_SPLIT_OK), state.count != 0);
    }

    // The item id, the chosen count and its maximum live here and drive what the dialog shows. The
    // target is only stored and returned by message; the dialog itself never acts on it.
    GmItemSplitState state{};
    uint32_t target[2] = {};
    bool writing = false, focusPending = false;
};

}  // namespace

// Reads the gold afresh on each call. Deposit is tested before withdraw, and any other style gets
// the carried gold.
uint32_t GmGoldEditMaximum(uint32_t style) {
    const uint32_t carried = ItCliGetGoldCharacter(), stored = ItCliGetGoldStorage();
    if (style & GM_GOLD_EDIT_DEPOSIT) return GmGoldDepositable(carried, stored);
    if (style & GM_GOLD_EDIT_WITHDRAW) return GmGoldWithdrawable(carried, stored);
    return carried;
}

uint32_t GmGoldDepositable(uint32_t carried, uint32_t stored) {
    // The test comes before the subtraction, which would wrap around if the storage held more than
    // its limit. Carrying 5000 with 998000 stored leaves room for 2000, so 2000 is the result.
    if (stored >= GM_GOLD_STORAGE_LIMIT) return 0;
    return std::min(carried, GM_GOLD_STORAGE_LIMIT - stored);
}

uint32_t GmGoldWithdrawable(uint32_t carried, uint32_t stored) {
    // Guards the unsigned subtraction in the same way. Carrying 95000 with 20000 stored allows
    // 5000.
    if (carried >= GM_GOLD_CARRY_LIMIT) return 0;
    return std::min(stored, GM_GOLD_CARRY_LIMIT - carried);
}

uint32_t GmGoldEdit(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            // The class query is answered without touching an instance, since it concerns the
            // class and not one field.
            if (w) *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return 0;
        case FR_MSG_CREATED: {
            // The creator hears the largest amount once the field is alive.
            CGmGoldEdit* e = UiCtlInstanceGet<CGmGoldEdit>(msg);
            FrNotifyParent(e->frameId, GM_GOLD_EDIT_NOTIFY_MAXIMUM, e->maximum, 0);
            break;
        }
        case GM_GOLD_EDIT_MSG_FOLLOW: {
            CGmGoldEdit* e = UiCtlInstanceGet<CGmGoldEdit>(msg);
            e->Follow(w != 0);
            // Gold may have moved while the field was not following, so the maximum is caught up
            // at once. Switching off leaves the last maximum in place.
            if (w) e->GoldChanged();
            return 0;
        }
        case GM_GOLD_EDIT_MSG_GET:
            if (w) *reinterpret_cast<uint32_t*>(w) = UiCtlInstanceGet<CGmGoldEdit>(msg)->value;
            return 0;
        case GM_GOLD_EDIT_MSG_GET_MAX:
            if (w) *reinterpret_cast<uint32_t*>(w) = UiCtlInstanceGet<CGmGoldEdit>(msg)->maximum;
            return 0;
        case GM_GOLD_EDIT_MSG_SET:
            UiCtlInstanceGet<CGmGoldEdit>(msg)->Set(uint32_t(w), false, false);
            return 0;
        case GM_GOLD_EDIT_MSG_TAKE_MAX: {
            CGmGoldEdit* e = UiCtlInstanceGet<CGmGoldEdit>(msg);
            e->Set(e->maximum, false, false);
            return 0;
        }
        case GM_GOLD_EDIT_MSG_SET_MAX:
            UiCtlInstanceGet<CGmGoldEdit>(msg)->SetLimit(true, uint32_t(w));
            return 0;
        case GM_GOLD_EDIT_MSG_SET_MIN:
            UiCtlInstanceGet<CGmGoldEdit>(msg)->SetLimit(false, uint32_t(w));
            return 0;
        case ITEM_EVENT_GOLD_CARRIED:
        case ITEM_EVENT_GOLD_STORED:
            // Both events lead to the same full recalculation; their message words are not used.
            UiCtlInstanceGet<CGmGoldEdit>(msg)->GoldChanged();
            return 0;
        default:
            break;
    }
    return UiCtlInstanceProc<CGmGoldEdit>(msg, w, l);
}

uint32_t GmGoldSplit(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        pClassQuery(w);
        return 0;
    }
    return UiCtlInstanceProc<CGmGoldSplit>(msg, w, l);
}

uint32_t GmItemSplitDlg(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            pClassQuery(w);
            return 0;
        // The target's two words travel in the two message words here, while the getter writes
        // them to an array of two at the address in word 1.
        case GM_ITEM_SPLIT_MSG_SET_TARGET: {
            CGmItemSplit* d = UiCtlInstanceGet<CGmItemSplit>(msg);
            d->target[0] = uint32_t(w);
            d->target[1] = uint32_t(l);
            return 0;
        }
        case GM_ITEM_SPLIT_MSG_GET_TARGET: {
            ASSERTMSG(w != 0, "GmItemSplit: no place for the target");
            const CGmItemSplit* d = UiCtlInstanceGet<CGmItemSplit>(msg);
            reinterpret_cast<uint32_t*>(w)[0] = d->target[0];
            reinterpret_cast<uint32_t*>(w)[1] = d->target[1];
            return 0;
        }
        case ITEM_EVENT_ITEM_CHANGED: {
            CGmItemSplit* d = UiCtlInstanceGet<CGmItemSplit>(msg);
            const auto* record = reinterpret_cast<const uint32_t*>(w);
            // The changed-item record has the item id in its first word. The button text and the
            // count are refreshed only if the id matches and GmItemSplitReadMaximum returns true.
            if (record && record[0] == d->state.itemId && GmItemSplitReadMaximum(&d->state)) {
                d->ShowMaximum();
                d->Show();
            }
            return 0;
        }
        case ITEM_EVENT_ITEM_LEFT: {
            const auto* record = reinterpret_cast<const uint32_t*>(w);
            // Here the item id is the second word of the record, unlike in the changed event. With
            // its stack gone the dialog closes without an answer, and the instance is not used
            // after that.
            if (record && record[1] == UiCtlInstanceGet<CGmItemSplit>(msg)->state.itemId)
                FrDestroy(msg->frameId);
            return 0;
        }
        default:
            break;
    }
    return UiCtlInstanceProc<CGmItemSplit>(msg, w, l);
}
