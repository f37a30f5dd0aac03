// The gold and item split dialogs and the gold amount field.
#include "Products/Zv/Gm/GmSplitDlg.h"

#include <cstdio>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmItemSplit.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlSpinner.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

constexpr uint32_t kClassStyle = 0x30;
constexpr uint32_t kTextCancel = 24, kTextItemMax = 962, kTextGoldMax = 963;
constexpr uint32_t kGoldDigits = 8;  // seven digits and the terminator

void pClassQuery(FrWord w) {
    if (w) *reinterpret_cast<FrameClassInfo*>(w)->style |= kClassStyle;
}

// Digits at the start of a field's text as a number, saturated above 32 bits.
uint64_t pParse(const char16_t* text) {
    uint64_t v = 0;
    for (uint32_t i = 0; text[i] >= u'0' && text[i] <= u'9' && i < 10; ++i)
        v = v * 10 + uint32_t(text[i] - u'0');
    return v;
}

void pFormat(uint32_t v, char16_t out[12]) {
    char digits[12];
    std::snprintf(digits, sizeof digits, "%u", v);
    uint32_t i = 0;
    for (; digits[i] && i < 11; ++i) out[i] = char16_t(digits[i]);
    out[i] = 0;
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
    FrNotifyParent(dialog, 6, word, 0);
    FrDestroy(dialog);
}

FrameId pButton(FrameId parent, uint32_t style, uint32_t id, const char16_t* name) {
    return FrCreate(parent, style, id, UiCtlBtn, 0, name);
}

// ---- Gold amount field -----------------------------------------------------------------------

class CGmGoldEdit final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        const FrameId edit = FrCreate(frameId, CTLEDIT_STYLE_DIGITS, 0, UiCtlEdit, 0, u"Edit");
        CtlSend68W(edit, kGoldDigits);
        maximum = GmGoldEditMaximum(Style());
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (m)
            FrSetPosition(FrGetChild(frameId, 0), FrPoint{0, 0},
                          FrSize{m->clientWidth, m->clientHeight});
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n || n->childId != 0) return;
        if (n->code == CTLEDIT_NOTIFY_CHANGED) Edited();
        if (n->code == CTLEDIT_NOTIFY_ESCAPE)
            FrNotifyParent(frameId, GM_GOLD_EDIT_NOTIFY_CLOSE, 0, 0);
    }

    uint32_t Style() const {
        for (uint32_t s : {GM_GOLD_EDIT_DEPOSIT, GM_GOLD_EDIT_WITHDRAW})
            if (FrTestStyle(frameId, s)) return s;
        return GM_GOLD_EDIT_CARRIED;
    }
    // The field shows the amount; a typed amount above the largest becomes the largest.
    void Edited() {
        if (writing) return;
        char16_t text[kGoldDigits + 4] = {};
        CtlEditGetText(FrGetChild(frameId, 0), kGoldDigits + 4, text);
        const uint64_t v = pParse(text);
        Set(v > maximum ? maximum : uint32_t(v), v > maximum);
    }
    void Set(uint32_t v, bool rewrite) {
        if (rewrite) {
            char16_t text[12];
            pFormat(v, text);
            writing = true;
            CtlEditSetText(FrGetChild(frameId, 0), text);
            writing = false;
        }
        if (v == amount) return;
        amount = v;
        FrNotifyParent(frameId, GM_GOLD_EDIT_NOTIFY_AMOUNT, amount, 0);
    }
    void Refresh() {
        const uint32_t m = GmGoldEditMaximum(Style());
        if (m == maximum) return;
        maximum = m;
        FrNotifyParent(frameId, GM_GOLD_EDIT_NOTIFY_MAXIMUM, maximum, 0);
        if (amount > maximum) Set(maximum, true);
    }

    uint32_t amount = 0, maximum = 0;
    bool writing = false, following = false;
};

// ---- Gold split dialog -----------------------------------------------------------------------

class CGmGoldSplit final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        const auto* p = reinterpret_cast<const GmGoldSplitParam*>(*reinterpret_cast<FrWord*>(arg));
        ASSERTMSG(p != nullptr, "GmGoldSplit: no texts");
        FrCreate(frameId, 0, GM_GOLD_SPLIT_PROMPT, CtlTextProc, reinterpret_cast<FrWord>(p->prompt),
                 u"TxtPrompt");
        pButton(frameId, 0x8000, GM_GOLD_SPLIT_MAX, u"BtnMax");
        const FrameId ok = pButton(frameId, 0x9000, GM_GOLD_SPLIT_OK, u"BtnOk");
        CtlBtnSetText(ok, p->okText);
        FrEnable(ok, 0);
        CtlBtnSetText(pButton(frameId, 0x8800, GM_GOLD_SPLIT_CANCEL, u"BtnCancel"),
                      TextEncodeId(kTextCancel));
        const uint32_t style = FrTestStyle(frameId, GM_GOLD_EDIT_DEPOSIT)    ? GM_GOLD_EDIT_DEPOSIT
                               : FrTestStyle(frameId, GM_GOLD_EDIT_WITHDRAW) ? GM_GOLD_EDIT_WITHDRAW
                                                                             : GM_GOLD_EDIT_CARRIED;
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
                if (n->code == GM_GOLD_EDIT_NOTIFY_MAXIMUM) ShowMaximum(uint32_t(n->word1));
                if (n->code == GM_GOLD_EDIT_NOTIFY_CLOSE) FrDestroy(frameId);
                break;
            case GM_GOLD_SPLIT_MAX:
                if (n->code != FR_NOTIFY_ACTIVATED) break;
                FrSendMsg(edit, GM_GOLD_EDIT_MSG_TAKE_MAX, 0, 0);
                FrEnable(FrGetChild(frameId, GM_GOLD_SPLIT_OK), 1);
                break;
            case GM_GOLD_SPLIT_OK: {
                if (n->code != FR_NOTIFY_ACTIVATED) break;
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
    void OnCreate(FrWord arg) override {
        const auto* p = reinterpret_cast<const GmItemSplitParam*>(*reinterpret_cast<FrWord*>(arg));
        ASSERTMSG(p != nullptr, "GmItemSplit: no create record");
        FrCreate(frameId, 0, GM_ITEM_SPLIT_PROMPT, CtlTextProc, reinterpret_cast<FrWord>(p->prompt),
                 u"TxtPrompt");
        const FrameId edit =
            FrCreate(frameId, CTLEDIT_STYLE_DIGITS, GM_ITEM_SPLIT_EDIT, UiCtlEdit, 0, u"EditValue");
        CtlSend68W(edit, 8);
        const FrameId spinner =
            FrCreate(frameId, 0x2000, GM_ITEM_SPLIT_SPINNER, UiCtlSpinner, 0, u"Spinner");
        FrSendMsg(spinner, UI_SPINNER_MSG_SET, 0, 1);
        CtlBtnSetText(pButton(frameId, 0x89000, GM_ITEM_SPLIT_OK, u"BtnOk"), p->okText);
        pButton(frameId, 0x88000, GM_ITEM_SPLIT_MAX, u"BtnMax");
        CtlBtnSetText(pButton(frameId, 0x88800, GM_ITEM_SPLIT_CANCEL, u"BtnCancel"),
                      TextEncodeId(kTextCancel));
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
                state.count = state.maximum;
                Show();
                FrSetFocus(Edit());
                break;
            case GM_ITEM_SPLIT_OK: {
                if (n->code != FR_NOTIFY_ACTIVATED) break;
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
            writing = true;
            CtlEditSetText(Edit(), wanted);
            writing = false;
        }
        FrEnable(FrGetChild(frameId, GM_ITEM_SPLIT_OK), state.count != 0);
    }

    GmItemSplitState state{};
    uint32_t target[2] = {};
    bool writing = false, focusPending = false;
};

}  // namespace

uint32_t GmGoldEditMaximum(uint32_t style) {
    const uint32_t carried = ItCliGetGoldCharacter(), stored = ItCliGetGoldStorage();
    if (style & GM_GOLD_EDIT_DEPOSIT) {
        const uint32_t room = stored < GM_GOLD_STORAGE_LIMIT ? GM_GOLD_STORAGE_LIMIT - stored : 0;
        return carried < room ? carried : room;
    }
    if (style & GM_GOLD_EDIT_WITHDRAW) return stored;
    return carried;
}

uint32_t GmGoldEdit(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            return 0;
        case FR_MSG_CREATED: {
            // The creator hears the largest amount once the field is alive.
            CGmGoldEdit* e = UiCtlInstanceGet<CGmGoldEdit>(msg);
            FrNotifyParent(e->frameId, GM_GOLD_EDIT_NOTIFY_MAXIMUM, e->maximum, 0);
            break;
        }
        case GM_GOLD_EDIT_MSG_FOLLOW: {
            CGmGoldEdit* e = UiCtlInstanceGet<CGmGoldEdit>(msg);
            const bool follow = w != 0;
            if (follow != e->following)
                for (uint32_t event : {ITEM_EVENT_GOLD_CARRIED, ITEM_EVENT_GOLD_STORED})
                    follow ? FrSubscribe(e->frameId, event) : FrUnsubscribe(e->frameId, event);
            e->following = follow;
            if (follow) e->Refresh();
            return 0;
        }
        case GM_GOLD_EDIT_MSG_GET:
            if (w) *reinterpret_cast<uint32_t*>(w) = UiCtlInstanceGet<CGmGoldEdit>(msg)->amount;
            return 0;
        case GM_GOLD_EDIT_MSG_TAKE_MAX: {
            CGmGoldEdit* e = UiCtlInstanceGet<CGmGoldEdit>(msg);
            e->Set(e->maximum, true);
            return 0;
        }
        case ITEM_EVENT_GOLD_CARRIED:
        case ITEM_EVENT_GOLD_STORED:
            UiCtlInstanceGet<CGmGoldEdit>(msg)->Refresh();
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
            if (record && record[0] == d->state.itemId && GmItemSplitReadMaximum(&d->state)) {
                d->ShowMaximum();
                d->Show();
            }
            return 0;
        }
        case ITEM_EVENT_ITEM_LEFT: {
            const auto* record = reinterpret_cast<const uint32_t*>(w);
            if (record && record[1] == UiCtlInstanceGet<CGmItemSplit>(msg)->state.itemId)
                FrDestroy(msg->frameId);
            return 0;
        }
        default:
            break;
    }
    return UiCtlInstanceProc<CGmItemSplit>(msg, w, l);
}
