// The vendor panes' quantity control.
#include "Products/Zv/Vn/VnQuantity.h"

#include <cstdio>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlSpinner.h"

namespace {

// Ten digits hold the largest 32-bit value, 4294967295, so both text buffers are sized from
// kEditChars.
constexpr uint32_t kTextLabel = 1044, kEditChars = 10;

// The value is the truth and the edit's text only a view of it. While the player types, the two
// may differ; WriteText brings them together again.
class CVnQuantity final : public UiCtlInstance {
public:
    // The step must never be 0, because VN_QUANTITY_SET uses it as a divisor through the clamp;
    // every place that stores it turns 0 into 1.
    uint32_t step = 1, maximum = 1, value = 1;

    void OnCreate(FrWord arg) override {
        // The parameter is a pointer to a pointer, so both levels are tested; if either is null
        // the defaults of 1 stay.
        const auto* const* init =
            arg ? *reinterpret_cast<const VnQuantityInit* const* const*>(arg) : nullptr;
        if (init && *init) {
            step = (*init)->step ? (*init)->step : 1;
            maximum = (*init)->maximum;
            // Clamped after step and maximum are stored, as it depends on both.
            value = VnQuantityClamp((*init)->value, step, maximum);
        }
        FrCreate(frameId, 0xA000, VN_QUANTITY_CHILD_LABEL, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextLabel)), u"TxtLabel");
        const FrameId edit =
            FrCreate(frameId, CTLEDIT_STYLE_DIGITS, VN_QUANTITY_CHILD_EDIT, UiCtlEdit, 0, u"Edit");
        CtlSend68W(edit, kEditChars + 1);
        const FrameId spin =
            FrCreate(frameId, 0x2000, VN_QUANTITY_CHILD_SPINNER, UiCtlSpinner, 0, u"Spinner");
        FrSendMsg(spin, UI_SPINNER_MSG_SET, 0, 1);
        FrSetForm(frameId, u"VnQuantity");
        // Last, because it writes into the edit child created above.
        WriteText();
    }

    void WriteText() {
        char16_t text[kEditChars + 1] = {};
        char digits[kEditChars + 1] = {};
        const int n = std::snprintf(digits, sizeof digits, "%u", value);
        ASSERTMSG(n > 0 && n <= static_cast<int>(kEditChars), "VnQuantity: the value unprinted");
        // The digits are plain ASCII, so widening each char gives the right UTF-16 text; the
        // zeroed array supplies the terminator.
        for (int i = 0; i < n; ++i) text[i] = static_cast<char16_t>(digits[i]);
        CtlEditSetText(FrGetChild(frameId, VN_QUANTITY_CHILD_EDIT), text);
    }

    // Stores the clamped value and returns early if nothing changes, so neither a rewrite nor a
    // notification follows. Callers that must refresh the text regardless call WriteText
    // themselves.
    void Set(uint32_t v, bool rewrite, bool notify) {
        const uint32_t c = VnQuantityClamp(v, step, maximum);
        if (c == value) return;
        value = c;
        if (rewrite) WriteText();
        if (notify) FrNotifyParent(frameId, VN_QUANTITY_NOTIFY_CHANGED, value, 0);
    }

    // The edit's text as an unsigned decimal number (an empty text is 0, a
    // number past 32 bits the largest one).
    uint32_t ReadText() const {
        char16_t text[kEditChars + 2] = {};
        CtlEditGetText(FrGetChild(frameId, VN_QUANTITY_CHILD_EDIT), kEditChars + 1, text);
        uint64_t v = 0;
        // Reading stops at the first character that is not a digit, so "12a" gives 12.
        for (const char16_t* p = text; *p >= u'0' && *p <= u'9'; ++p) {
            v = v * 10 + static_cast<uint64_t>(*p - u'0');
            // Tested after every digit, so the 64-bit sum cannot overflow either.
            if (v > 0xFFFFFFFFu) return 0xFFFFFFFFu;
        }
        return static_cast<uint32_t>(v);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == VN_QUANTITY_CHILD_SPINNER) {
            if (n->code == UI_SPINNER_NOTIFY_DOWN) {
                // Below zero the value stops at the step.
                Set(value >= step ? value - step : step, true, true);
            } else if (n->code == UI_SPINNER_NOTIFY_UP) {
                // The sum can wrap past 32 bits: 4294967295 + 1 gives 0, which is below the old
                // value, and the maximum is used instead.
                const uint32_t up = value + step;
                Set(up < value ? maximum : up, true, true);
            }
            // Needed even when the value stayed the same. With a maximum of 20 and a typed 30, the
            // value is already 20, so Set returns before rewriting and the edit would keep showing
            // 30.
            WriteText();
        } else if (n->childId == VN_QUANTITY_CHILD_EDIT) {
            // The text is not rewritten while typing, or it would change under the player's hands:
            // with a step of 5, a first digit 1 makes the value 5 but leaves "1" to be continued
            // to "15". Leaving the field writes the clamped value.
            if (n->code == CTLEDIT_NOTIFY_CHANGED) Set(ReadText(), false, true);
            if (n->code == CTLEDIT_NOTIFY_BLUR) WriteText();
            if (n->code == CTLEDIT_NOTIFY_ENTER || n->code == CTLEDIT_NOTIFY_ESCAPE ||
                n->code == CTLEDIT_NOTIFY_TAB)
                FrSetFocus(0);
        }
    }
};

}  // namespace

// With step 5 and maximum 20, 12 becomes 10, 3 becomes 5 and 30 becomes 20. With maximum 3, a
// value of 2 becomes 3; with maximum 0 the result is 0.
uint32_t VnQuantityClamp(uint32_t value, uint32_t step, uint32_t maximum) {
    if (step == 0) step = 1;
    if (value > maximum) return maximum;
    if (value < step) return step < maximum ? step : maximum;
    return value - value % step;
}

uint32_t VnQuantity(FrameMsg* msg, FrWord w, FrWord l) {
    // Without an instance even the control's own messages go to the general instance procedure, so
    // the cases below can use self freely.
    if (msg->instance && *msg->instance && msg->msgId >= VN_QUANTITY_GET &&
        msg->msgId <= VN_QUANTITY_SET) {
        auto* self = UiCtlInstanceGet<CVnQuantity>(msg);
        const auto v = static_cast<uint32_t>(w);
        switch (msg->msgId) {
            case VN_QUANTITY_GET:
                ASSERTMSG(w, "VnQuantity: no place for the value");
                *reinterpret_cast<uint32_t*>(w) = self->value;
                return self->value;
            case VN_QUANTITY_SET_STEP:
                self->step = v ? v : 1;
                return 0;
            case VN_QUANTITY_SET_MAX:
                self->maximum = v;
                // Passing the current value through Set clamps it to the new maximum: a value of 8
                // becomes 5 when the maximum drops to 5.
                self->Set(self->value, true, false);
                self->WriteText();
                return 0;
            // The range test above leaves only VN_QUANTITY_SET for this case. The text is written
            // again in case the value did not change but the edit shows something else.
            default:
                self->Set(v, true, false);
                self->WriteText();
                return 0;
        }
    }
    return UiCtlInstanceProc<CVnQuantity>(msg, w, l);
}
