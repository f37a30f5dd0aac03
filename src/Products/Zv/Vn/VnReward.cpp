// The reward point display and the account features summary.
#include "Products/Zv/Vn/VnReward.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/UiAccountFeature.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"

namespace {

// The first colour is used when the price can be paid or the balance is not zero, the second
// otherwise.
constexpr uint32_t kRwColourNormal = 0xFFFFEAB8, kRwColourShort = 0xFFFC423B;
constexpr uint32_t kRwTextNone = 3, kRwTextNoText = 100267, kRwTextLiteral = 8;

uint32_t pRwBalance() { return CharCliPointsGet(VN_REWARD_POINTS); }

// Measures the child within the space the parent offers; both displays take their child's size as
// their own.
FrSize pRwMeasure(FrameId child, const FrameMeasureMsg* m) {
    return FrMeasure(child, FrSize{m->maxWidth, m->maxHeight});
}

// One class with two modes, chosen by the balance style: it shows either the character's points or
// the price of the selected thing. The messages about price and kind belong to the price mode only
// and assert in the other.
class CVnRewardPoints final : public UiCtlInstance {
public:
    // In balance mode a copy of the character's points, refreshed by CHAR_EVENT_POINTS; in price
    // mode the price set by VN_REWARD_SET_PRICE.
    uint32_t amount = 0;
    uint32_t rewardKind = VN_REWARD_NONE;

    bool Balance() const { return FrTestStyle(frameId, VN_REWARD_STYLE_BALANCE) != 0; }

    void OnCreate(FrWord) override {
        FrCreate(frameId, FRAME_STYLE_FILL_PARENT | FRAME_STYLE_LAYOUT_PARENT, 0, CtlTextProc, 0,
                 nullptr);
        // The balance is fetched before the first Rebuild, which shows amount as it stands.
        if (Balance()) amount = pRwBalance();
        Rebuild();
        FrSubscribe(frameId, CHAR_EVENT_POINTS);
    }

    // Whether the price can be paid, and whether a free unlock pays it.
    bool CanPay(bool* free) const {
        *free = false;
        // With nothing selected nothing can be paid, whatever the balance.
        if (rewardKind == VN_REWARD_NONE) return false;
        // A free unlock is tried before the points, so a thing can be paid for even when the
        // balance is below its price.
        if (UiAccountFeatureRemaining(VnRewardFeatureKind(rewardKind))) {
            *free = true;
            return true;
        }
        return pRwBalance() >= amount;
    }

    // Chooses the text by mode, then by kind, then by how it is paid, and colours it at the end.
    // It must run after any change to amount, rewardKind or the balance, since nothing here
    // updates itself.
    void Rebuild() {
        const FrameId text = FrGetChild(frameId, 0);
        bool free = false;
        // A balance counts as payable unless it is 0, so an empty balance takes the short colour.
        const bool pay = Balance() ? amount != 0 : CanPay(&free);
        // Kinds 0 and 1 are items and use their own pair of texts; skills, 2 and 3, use the other
        // pair.
        const bool items = rewardKind < 2;
        if (Balance()) {
            CtlTextSetText(text, TextEncodeFmt(1070, TEXT_PARAM_NUM1, amount, TEXT_PARAM_END));
        } else if (rewardKind == VN_REWARD_NONE) {
            CtlTextSetText(text, TextEncodeId(kRwTextNone));
        } else if (free) {
            const uint32_t name = UiAccountFeatureGetName(VnRewardFeatureKind(rewardKind));
            ASSERTMSG(name != kRwTextNoText, "VnRewardPoints: a free unlock without a name");
            CtlTextSetText(text,
                           TextEncodeFmt(items ? 1074 : 1080, TEXT_PARAM_NUM1, 1, TEXT_PARAM_TEXT1,
                                         TextEncodeId(name), TEXT_PARAM_END));
        } else {
            CtlTextSetText(
                text, TextEncodeFmt(items ? 1075 : 1081, TEXT_PARAM_NUM1, amount, TEXT_PARAM_END));
        }
        // Without this style the text keeps the control's own colour.
        if (!FrTestStyle(frameId, VN_REWARD_STYLE_COLOUR)) return;
        const uint32_t colour = pay ? kRwColourNormal : kRwColourShort;
        FrSendMsg(text, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    }

    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        // Only the text child has a size, so its measure is the whole answer.
        const FrSize s = pRwMeasure(FrGetChild(frameId, 0), m);
        m->size[0] = s.width;
        m->size[1] = s.height;
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (m)
            FrSetPosition(FrGetChild(frameId, 0), FrPoint{0, 0},
                          FrSize{m->clientWidth, m->clientHeight});
    }
};

// Lists the account's remaining free unlocks in one sentence, marking the kind that would pay for
// the current selection. It is rebuilt when the account changes or another kind is selected.
class CVnAccountFeaturesSummary final : public UiCtlInstance {
public:
    uint32_t rewardKind = VN_REWARD_NONE;
    // Kept by Rebuild, so that VN_SUMMARY_IS_EMPTY can answer without asking for the features
    // again.
    bool empty = true;

    void OnCreate(FrWord) override {
        ASSERTMSG(FrTestStyle(frameId, 0x400), "VnAccountFeaturesSummary: style 0x400 missing");
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 0, CtlTextMlProc, 0, nullptr);
        Rebuild();
        FrSubscribe(frameId, ACCT_EVENT_CHANGED);
    }

    // Puts the line between an opening and a closing colour tag. The tags go in as literal text
    // parameters, because an encoded text cannot be joined with a plain string.
    static EncodedText Marked(EncodedText line) {
        return TextConcat(TextConcat(TextEncodeFmt(kRwTextLiteral, TEXT_PARAM_STR1, u"<c=@Quest>",
                                                   TEXT_PARAM_END),
                                     line),
                          TextEncodeFmt(kRwTextLiteral, TEXT_PARAM_STR1, u"</c>", TEXT_PARAM_END));
    }

    void Rebuild() {
        // One slot for each feature kind, so the lines can never outgrow the array.
        EncodedText lines[UI_FEATURE_KIND_COUNT] = {};
        uint32_t n = 0;
        // With nothing selected this is a value that no feature index in the loop is meant to
        // match, so no line is marked.
        const uint32_t highlighted =
            rewardKind == VN_REWARD_NONE ? UI_FEATURE_KIND_NONE : VnRewardFeatureKind(rewardKind);
        // Runs from the highest kind down to 0, which fixes the order of the lines in the
        // sentence.
        for (uint32_t k = UI_FEATURE_KIND_COUNT; k-- > 0;) {
            const uint32_t left = UiAccountFeatureRemaining(k);
            // Kinds with nothing left get no line, so n may be smaller than the number of kinds.
            if (!left) continue;
            const uint32_t name = UiAccountFeatureGetName(k);
            // A feature without a name shows the text for none in its place.
            const EncodedText line = TextEncodeFmt(
                1065, TEXT_PARAM_NUM1, left, TEXT_PARAM_TEXT1,
                TextEncodeId(name == kRwTextNoText ? kRwTextNone : name), TEXT_PARAM_END);
            lines[n++] = k == highlighted ? Marked(line) : line;
        }
        empty = n == 0;
        EncodedText joined = TextEncodeId(kRwTextNone);
        if (n == 1) {
            joined = lines[0];
        } else if (n == 2) {
            joined = TextEncodeFmt(1067, TEXT_PARAM_TEXT1, lines[0], TEXT_PARAM_TEXT2, lines[1],
                                   TEXT_PARAM_END);
        } else if (n > 2) {
            // Three or more lines are joined from the end. For lines A, B, C the last two are
            // joined with text 1069, then A is put before the result with text 1068; a fourth line
            // would go through 1068 once more.
            joined = TextEncodeFmt(1069, TEXT_PARAM_TEXT1, lines[n - 2], TEXT_PARAM_TEXT2,
                                   lines[n - 1], TEXT_PARAM_END);
            // Counts down from n - 3 to 0; the test before the decrement keeps the unsigned index
            // from wrapping.
            for (uint32_t i = n - 2; i-- > 0;)
                joined = TextEncodeFmt(1068, TEXT_PARAM_TEXT1, lines[i], TEXT_PARAM_TEXT2, joined,
                                       TEXT_PARAM_END);
        }
        // The outer text is applied in all cases, so an empty list still reads as a full sentence
        // around the text for none.
        CtlTextMlSetText(FrGetChild(frameId, 0),
                         TextEncodeFmt(1066, TEXT_PARAM_TEXT1, joined, TEXT_PARAM_END));
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (m)
            FrSetPosition(FrGetChild(frameId, 0), FrPoint{0, 0},
                          FrSize{m->clientWidth, m->clientHeight});
    }

    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrSize s = pRwMeasure(FrGetChild(frameId, 0), m);
        m->size[0] = s.width;
        m->size[1] = s.height;
    }
};

}  // namespace

uint32_t VnRewardFeatureKind(uint32_t rewardKind) {
    switch (rewardKind) {
        case 0:
            // Each item group has a feature kind of its own, 0 for group 0 and 2 for group 1,
            // which is used up first. When it is gone both fall back on the shared kind 1, whether
            // or not any of that is left; callers check the remainder.
            return UiAccountFeatureRemaining(0) ? 0 : 1;
        case 1:
            return UiAccountFeatureRemaining(2) ? 2 : 1;
        case 2:
            return 3;
        case 3:
            return 4;
        case VN_REWARD_NONE:
            return UI_FEATURE_KIND_NONE;
        default:
            // Any value from 5 up ends here, so VN_REWARD_SET_KIND must be sent a kind from 0 to
            // 4.
            ASSERTMSG(false, "VnReward: no such reward kind");
            return UI_FEATURE_KIND_NONE;
    }
}

uint32_t VnRewardPoints(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnRewardPoints>(msg);
        switch (msg->msgId) {
            case VN_REWARD_CAN_PAY: {
                ASSERTMSG(!self->Balance(), "VnRewardPoints: a balance pays nothing");
                bool free = false;
                const uint32_t pay = self->CanPay(&free) ? 1 : 0;
                // The place in word 2 is optional, as the result carries the same answer.
                if (l) *reinterpret_cast<uint32_t*>(l) = pay;
                return pay;
            }
            case VN_REWARD_SET_PRICE:
            case VN_REWARD_SET_KIND: {
                ASSERTMSG(!self->Balance(), "VnRewardPoints: a balance takes no price");
                // Both messages only differ in the field they set, so one reference serves the
                // shared compare, store and rebuild.
                uint32_t& field =
                    msg->msgId == VN_REWARD_SET_PRICE ? self->amount : self->rewardKind;
                if (field != static_cast<uint32_t>(w)) {
                    field = static_cast<uint32_t>(w);
                    self->Rebuild();
                }
                return 0;
            }
            case CHAR_EVENT_POINTS:
                // The event is sent for other counters too. In price mode the amount stays the
                // same, but the text is rebuilt because its colour depends on the balance.
                if (w == VN_REWARD_POINTS) {
                    if (self->Balance()) self->amount = pRwBalance();
                    self->Rebuild();
                }
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnRewardPoints>(msg, w, l);
}

uint32_t VnAccountFeaturesSummary(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnAccountFeaturesSummary>(msg);
        switch (msg->msgId) {
            case VN_SUMMARY_IS_EMPTY:
                if (l) *reinterpret_cast<uint32_t*>(l) = self->empty ? 1 : 0;
                return self->empty ? 1 : 0;
            case VN_SUMMARY_SET_KIND:
                if (self->rewardKind != static_cast<uint32_t>(w)) {
                    self->rewardKind = static_cast<uint32_t>(w);
                    self->Rebuild();
                }
                return 0;
            case ACCT_EVENT_CHANGED:
                // The remaining counts may have changed in any kind, so the whole sentence is
                // built again.
                self->Rebuild();
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnAccountFeaturesSummary>(msg, w, l);
}
