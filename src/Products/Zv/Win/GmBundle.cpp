// The bundle indicator.
#include "Products/Zv/Win/GmBundle.h"

#include <algorithm>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/CharCli.h"

namespace {

constexpr uint32_t kTextDrop = 762, kButtonStyle = 0x8380;

// Keeps the carried item's id and turns changes between none and some into button fades. Pressing
// the button leaves this state alone; the dropped event updates it.
class CGmBundle final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        FrSetMouseFlags(frameId, 0, 0xFFFFFFFFu);
        const FrameId b = FrCreate(frameId, kButtonStyle, GM_BUNDLE_BUTTON, UiCtlBtn, 0, u"Drop");
        CtlBtnSetText(b, TextEncodeId(kTextDrop));
        // The button starts disabled and invisible to match bundle == 0, so the Set call below
        // fades it in if something is already carried.
        FrEnable(b, 0);
        FrSetAlpha(b, 0);
        Set(CharCliAgentGetBundle(CharCliGetControlledAgentId()));
        FrSubscribe(frameId, GM_BUNDLE_EVENT_TAKEN);
        FrSubscribe(frameId, GM_BUNDLE_EVENT_DROPPED);
    }
    // Acts on the change between empty and carrying. Replacing one item by another just stores the
    // new id, and repeating the same state starts no fade.
    void Set(uint32_t item) {
        const FrameId b = FrGetChild(frameId, GM_BUNDLE_BUTTON);
        if (!bundle && item) {
            FrEnable(b, 1);
            FrFadeAlpha(b, 0, FrGetAlpha(b), 1, GM_BUNDLE_FADE_SECONDS);
        } else if (bundle && !item) {
            // Disabled before the fade, so the button cannot be pressed while it is disappearing.
            FrEnable(b, 0);
            FrFadeAlpha(b, 0, FrGetAlpha(b), 0, GM_BUNDLE_FADE_SECONDS);
        }
        bundle = item;
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n && n->childId == GM_BUNDLE_BUTTON && n->code == FR_NOTIFY_ACTIVATED)
            CharCliBundleDrop();
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrSize s =
            FrMeasure(FrGetChild(frameId, GM_BUNDLE_BUTTON), FrSize{m->maxWidth, m->maxHeight});
        // Claims the full width on offer but the button's own height, whether or not a bundle is
        // carried.
        m->size[0] = std::max(m->maxWidth, s.width);
        m->size[1] = s.height;
    }
    uint32_t bundle = 0;
};

uint32_t pBundleProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_BUNDLE_EVENT_TAKEN || msg->msgId == GM_BUNDLE_EVENT_DROPPED) {
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        auto* b = UiCtlInstanceGet<CGmBundle>(msg);
        // Events about other agents are ignored, as is agent id 0. The second word is read for a
        // taken event alone, since a dropped event carries just the agent.
        if (b && r && r[0] && r[0] == CharCliGetControlledAgentId())
            b->Set(msg->msgId == GM_BUNDLE_EVENT_TAKEN ? r[1] : 0);
        return 0;
    }
    return UiCtlInstanceProc<CGmBundle>(msg, w, l);
}

}  // namespace

uint32_t GmBundle(FrameMsg* msg, FrWord w, FrWord l) { return pBundleProc(msg, w, l); }
