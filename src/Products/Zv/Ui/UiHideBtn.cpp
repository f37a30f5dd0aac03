/*
 * Hides the interface after idle time in three stages: a one-second wait, a countdown on the
 * button's caption, then the hidden state. Ticking the button arms the stages by registering input
 * handlers, and any of those inputs leads back to the wait. The handlers carry no button of their
 * own, so they find it through the one live record, which the frame procedure fills after creation
 * and empties on destruction. The second control is independent of this and fades a frame whenever
 * the mouse crosses its border.
 */
#include "Products/Zv/Ui/UiHideBtn.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiReconnect.h"
#include "client/core/EvtApi.h"

namespace {

// The input that counts as the player being active.
constexpr uint32_t kInputTypes[] = {EVT_MOUSE_MOVE, EVT_BUTTON_DOWN, EVT_KEY_DOWN};
constexpr int32_t kInputPriority = 1;
constexpr float kIdleWait = 1.0f;
constexpr float kFadeLow = 0.7f;
constexpr float kFadeHigh = 1.0f;
constexpr float kFadeSeconds = 0.2f;

void pOnInput(const EvtDispatchInfo* info, const void* data);

struct CHideUi {
    FrameId frame;
    UiTimer clock;
    uint32_t shown;
    uint32_t armed;  // the input handlers are registered

    // Text 50513, alone or followed by a space and the countdown clock.
    void SetCaption(bool withClock) {
        if (!withClock) {
            CtlBtnSetText(frame, TextEncodeId(UI_HIDE_TEXT));
            return;
        }
        Array<char16_t> text;
        TextBufSetId(text, UI_HIDE_TEXT);
        // Replace the final 0 by a literal segment holding one space.
        text.Last() = CONCAT_LITERAL;
        text.Append(u' ');
        text.Append(char16_t(TERM_INTERMEDIATE));
        text.Append(char16_t(TERM_FINAL));
        TextBufAppend(text, UiTimerFormat(&clock));
        CtlBtnSetText(frame, text.Data());
        text.Free();
    }

    // Raises or lowers the frame system's interface and render-cache counts
    // once per change of the shown state.
    void SetShown(uint32_t show) {
        // Each handled mouse move calls SetShown(1), so without this test the two counts would go
        // up with every move and a single hide could not bring them down again.
        if (shown == show) return;
        shown = show;
        FrShowInterface(show);
        FrCacheSetEnabled(show);
    }

    // Also called when no countdown runs, from OnInput and Disarm; it then just sets the bare
    // caption again.
    void StopCountdown() {
        FrUnsubscribe(frame, FR_MSG_TIME_TICK);
        SetCaption(false);
    }

    // The pending timer is killed first so that the wait counts from the latest input and not from
    // an earlier one.
    void RestartWait() {
        FrKillTimer(frame, UI_HIDE_TIMER);
        FrSetTimer(frame, UI_HIDE_TIMER, kIdleWait);
    }

    // Both Disarm and the destroy path come here, so a second call has to do nothing.
    void RemoveHandlers() {
        if (!armed) return;
        armed = 0;
        for (uint32_t type : kInputTypes) EvtRemoveHandler(type, pOnInput);
    }

    void Arm() {
        // Arming twice keeps one set of handlers and one pending wait.
        if (!armed) {
            armed = 1;
            for (uint32_t type : kInputTypes) EvtAddHandler(type, pOnInput, kInputPriority);
        }
        RestartWait();
    }

    void Disarm() {
        StopCountdown();
        FrKillTimer(frame, UI_HIDE_TIMER);
        RemoveHandlers();
    }

    // Works from every stage: during the wait it only moves the deadline, during the countdown it
    // takes the clock off the caption, and when hidden it brings the interface back.
    void OnInput() {
        StopCountdown();
        SetShown(1);
        RestartWait();
    }

    void OnWaitOver() {
        if (!CtlQuery66(frame)) return;
        // The clock starts at -10 and runs upwards, so OnTick knows the countdown is over once the
        // second reaches 0.
        UiTimerSet(&clock, -int32_t(UI_HIDE_COUNTDOWN));
        SetCaption(true);
        FrSubscribe(frame, FR_MSG_TIME_TICK);
    }

    void OnTick(float elapsed) {
        uint32_t changed = 0;
        const int32_t second = UiTimerAdvance(&clock, elapsed, &changed);
        if (second >= 0) {
            StopCountdown();
            // The input handlers stay registered while the interface is hidden, since OnInput is
            // what shows it again.
            SetShown(0);
        } else if (changed) {
            // The caption is rebuilt only when the timer reports a change, not on every tick.
            SetCaption(true);
        }
    }

    static void ClassQuery(FrameClassInfo* info) {
        *info->baseProc = UiCtlBtn;
        *info->style |= CTLBTN_STYLE_TOGGLE;
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->code == CTLBTN_NOTIFY_CHECKED) Arm();
                if (n->code == CTLBTN_NOTIFY_UNCHECKED) Disarm();
                break;
            }
            case FR_MSG_TIMER:
                // Other ids belong to the base button (its blinking text).
                if (reinterpret_cast<const FrTimerMsg*>(w)->timerId == UI_HIDE_TIMER) OnWaitOver();
                break;
            case FR_MSG_TIME_TICK:
                OnTick(reinterpret_cast<const float*>(w)[0]);
                break;
            default:
                break;
        }
    }

    // The path for a check set from code, with w as the new state; the notices in OnSystem are the
    // other path. Arm and Disarm can both be repeated, so a change that arrived by both would
    // count once.
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != CTLBTN_SETCHECK) return;
        if (w)
            Arm();
        else
            Disarm();
    }
};

struct UiHideState {
    // Null while there is no hide button; pOnInput then ignores the input.
    CHideUi* live = nullptr;
};

UiHideState& pState() {
    static UiHideState s;
    return s;
}

void pOnInput(const EvtDispatchInfo*, const void*) {
    if (CHideUi* live = pState().live) live->OnInput();
}

struct CFadeOnHover {
    FrameId frame;

    void OnCreate(FrWord) {
        FrSetAlpha(frame, kFadeLow);
        FrSubscribe(frame, FR_MSG_MOUSE_OVER_CHANGED);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_MOUSE_OVER_CHANGED) return;
        const auto* c = reinterpret_cast<const FrMouseOverChange*>(w);
        // Both ends of the move are tested, because a move between two descendants also sends this
        // message. It gives true for both and starts no fade; only entering or leaving the whole
        // frame does.
        const bool inNow = FrIsAncestorOf(frame, c->now) != 0;
        const bool inOld = FrIsAncestorOf(frame, c->old) != 0;
        if (inNow == inOld) return;
        if (inNow)
            FrFadeAlpha(frame, 0, kFadeLow, kFadeHigh, kFadeSeconds);
        else
            FrFadeAlpha(frame, 0, kFadeHigh, kFadeLow, kFadeSeconds);
    }
};

}  // namespace

uint32_t UiCtlHideUi(FrameMsg* msg, FrWord w, FrWord l) {
    // Runs before CtlInstance handles the message, while the instance can still be used. Showing
    // first keeps a button destroyed in the hidden state from leaving the interface hidden. A
    // frame whose instance was not made is passed over.
    if (msg->msgId == FR_MSG_DESTROY && msg->instance && *msg->instance) {
        CHideUi* t = CtlInstanceGet<CHideUi>(msg);
        t->SetShown(1);
        t->RemoveHandlers();
        ASSERTMSG(pState().live == t,
                  "UiCtlHideUi: destroying a hide button that is not the live one");
        pState().live = nullptr;
    }
    if (msg->msgId == FR_MSG_CREATE) {
        // The one before goes first, so that its counts are restored.
        if (CHideUi* old = pState().live) FrDestroy(old->frame);
    }
    const uint32_t result = CtlInstance<CHideUi>::Proc(msg, w, l);
    // The instance exists only after Proc has handled the creation. shown must start at 1,
    // matching the visible interface, so that the first hide is seen as a change.
    if (msg->msgId == FR_MSG_CREATE) {
        CHideUi* t = CtlInstanceGet<CHideUi>(msg);
        t->shown = 1;
        pState().live = t;
        t->SetCaption(false);
    }
    return result;
}

uint32_t UiCtlFadeOnHover(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CFadeOnHover>::Proc(msg, w, l);
}

void UiHideBtnShutdownState() { pState() = UiHideState{}; }
