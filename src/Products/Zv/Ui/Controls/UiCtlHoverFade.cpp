// The hover fade handler.
#include "Products/Zv/Ui/Controls/UiCtlHoverFade.h"

#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"

uint32_t UiCtlHoverFade(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MOUSE_OVER_CHANGED && w) {
        const auto* c = reinterpret_cast<const FrMouseOverChange*>(w);
        // Descendants count as inside, so moving between two children sets both flags and starts
        // no fade.
        const bool inNow = FrIsAncestorOf(msg->frameId, c->now) != 0;
        // The frame left may no longer be valid, so its id is checked before the tree is walked.
        const bool inOld = FrIsValid(c->old) && FrIsAncestorOf(msg->frameId, c->old) != 0;
        if (inNow && !inOld)
            FrFadeAlpha(msg->frameId, 0, UI_HOVER_FADE_LOW, UI_HOVER_FADE_HIGH,
                        UI_HOVER_FADE_SECONDS);
        else if (inOld && !inNow)
            FrFadeAlpha(msg->frameId, 0, UI_HOVER_FADE_HIGH, UI_HOVER_FADE_LOW,
                        UI_HOVER_FADE_SECONDS);
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlHoverFadePush(FrameId frame) {
    const uint32_t index = FrPushHandler(frame, UiCtlHoverFade, 0);
    // The handler reacts to changes alone, so the resting opacity has to be set here.
    FrSetAlpha(frame, UI_HOVER_FADE_LOW);
    FrSubscribe(frame, FR_MSG_MOUSE_OVER_CHANGED);
    return index;
}
