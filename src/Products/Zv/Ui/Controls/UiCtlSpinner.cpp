// The spinner: two stacked buttons, the upper one steps up, the lower one down.
#include "Products/Zv/Ui/Controls/UiCtlSpinner.h"

#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

// Stacks two small buttons in one frame and turns their activation into step notifications for the
// parent. Creation gives the buttons the child ids by which layout later finds them and
// notifications are told apart. UiCtlInstanceProc routes messages to the instance, except the set
// message, which UiCtlSpinner answers itself.
class CUiSpinner final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        CtlBtnSetPlain(FrCreate(frameId, 0, UI_SPINNER_DOWN, UiCtlBtnSmall, 0, u"BtnDown"), u"-");
        CtlBtnSetPlain(FrCreate(frameId, 0, UI_SPINNER_UP, UiCtlBtnSmall, 0, u"BtnUp"), u"+");
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float half = m->clientHeight / 2;
        FrSetPosition(FrGetChild(frameId, UI_SPINNER_DOWN), FrPoint{0, 0},
                      FrSize{m->clientWidth, half});
        // y grows upwards, so the up button starts at half the height; it takes the remainder,
        // leaving no gap.
        FrSetPosition(FrGetChild(frameId, UI_SPINNER_UP), FrPoint{0, half},
                      FrSize{m->clientWidth, m->clientHeight - half});
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Other notifications of the buttons end here and are not passed to the parent.
        if (!n || n->code != FR_NOTIFY_ACTIVATED) return;
        if (n->childId == UI_SPINNER_DOWN) FrNotifyParent(frameId, UI_SPINNER_NOTIFY_DOWN, 0, 0);
        if (n->childId == UI_SPINNER_UP) FrNotifyParent(frameId, UI_SPINNER_NOTIFY_UP, 0, 0);
    }
    FrWord options[2] = {};
};

}  // namespace

uint32_t UiCtlSpinner(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_SPINNER_MSG_SET) {
        CUiSpinner* s = UiCtlInstanceGet<CUiSpinner>(msg);
        s->options[0] = w;
        s->options[1] = l;
        return 0;
    }
    return UiCtlInstanceProc<CUiSpinner>(msg, w, l);
}
