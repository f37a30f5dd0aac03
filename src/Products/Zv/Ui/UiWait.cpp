/*
 * Two dialog procedures driven by frame timers on top of the skinned message dialog. The cancel
 * dialog sets a single timer at creation and shows itself when it fires. The timeout dialog keeps
 * the rest of its count in the timer id: each firing subtracts the elapsed time, updates the text
 * and sets the next timer, until nothing is left. It also owns a small record with its text, made
 * on the first message that finds the instance empty and freed on destruction.
 */
#include "Products/Zv/Ui/UiWait.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/core/Param.h"
#include "client/game/ConstText.h"

namespace {

// Command-line flag that shows the wait dialog at once (set by tools, not
// by a named option).
constexpr uint32_t kParamWaitAtOnce = 7;
constexpr uint32_t kTextPleaseWait = 342;
constexpr uint32_t kTextCountdown = 1416;
constexpr uint32_t kWaitTimer = 0;

struct TimeoutInstance {
    char16_t* text;  // copy of the create argument's text, or null
};

TimeoutInstance* pInstance(FrameMsg* msg) {
    return reinterpret_cast<TimeoutInstance*>(*msg->instance);
}

// One count: the seconds left after the elapsed time, shown, then either the
// next count in a second or the end.
void pCount(FrameMsg* msg, const FrTimerMsg* t) {
    const FrameId frame = msg->frameId;
    const float rounded = std::nearbyint(t->elapsed);
    // Clamped to 0 up to the count, so the unsigned subtraction cannot wrap. With timer id 15 and
    // 1.02 seconds elapsed, 14 remain; after a stall of 3.2 seconds, 12 remain, so late timers do
    // not stretch the countdown.
    const uint32_t elapsed = rounded <= 0.f ? 0u
                             : rounded >= static_cast<float>(t->timerId)
                                 ? t->timerId
                                 : static_cast<uint32_t>(rounded);
    const uint32_t remaining = t->timerId - elapsed;
    const TimeoutInstance* inst = pInstance(msg);
    const EncodedText text =
        inst->text ? TextEncodeFmt(kTextCountdown, TEXT_PARAM_TEXT1, inst->text, TEXT_PARAM_NUM1,
                                   remaining, TEXT_PARAM_END)
                   : TextEncodeFmt(kTextCountdown, TEXT_PARAM_NUM1, remaining, TEXT_PARAM_END);
    FrSendMsg(frame, DLGMSG_SETTEXT, reinterpret_cast<FrWord>(text), 0);
    if (remaining > 0) {
        // The new timer's id is the count for the next round.
        FrSetTimer(frame, remaining, 1.0f);
        return;
    }
    FrNotifyParent(frame, DLG_TIMEOUT_NOTIFY_EXPIRED, 0, 0);
    // The parent may already have destroyed the dialog while handling the notification, so the
    // frame is checked before it is destroyed here.
    if (FrIsValid(frame) && !FrIsDestroying(frame)) FrDestroy(frame);
}

}  // namespace

uint32_t DlgNetCancel(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* info = reinterpret_cast<FrameClassInfo*>(w);
            *info->style |= DLG_NET_CANCEL_STYLE;
            *info->baseProc = UiCtlMsgDlgSkin;
            break;
        }
        case FR_MSG_CREATE:
            FrSetTimer(frame, kWaitTimer,
                       ParamGetFlag(kParamWaitAtOnce) ? 0.0f : DLG_NET_CANCEL_DELAY);
            FrSendMsg(frame, DLGMSG_SETBUTTON2, reinterpret_cast<FrWord>(TextEncodeId(TEXT_CANCEL)),
                      0);
            FrSendMsg(frame, DLGMSG_SETTEXT,
                      reinterpret_cast<FrWord>(TextEncodeId(kTextPleaseWait)), 0);
            FrPushHandler(frame, UiCtlDlg, 0);
            break;
        case FR_MSG_TIMER:
            ASSERTMSG(reinterpret_cast<const FrTimerMsg*>(w)->timerId == kWaitTimer,
                      "DlgNetCancel: unknown timer");
            // The focus is taken when the dialog appears, not at creation, so a request that ends
            // sooner leaves the focus where it was.
            FrShow(frame, 1);
            FrSetFocus(frame);
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t DlgTimeout(FrameMsg* msg, FrWord w, FrWord l) {
    // Made ahead of the switch so that the create and timer cases find a record. It is
    // zero-filled, and a null text means a countdown without text of its own. Destruction is left
    // out, since it would create a record just to free it.
    if (msg->instance && *msg->instance == 0 && msg->msgId != FR_MSG_DESTROY) {
        auto* inst = static_cast<TimeoutInstance*>(
            MemAlloc(sizeof(TimeoutInstance), MEM_FLAG_ZERO, __FILE__, __LINE__));
        *msg->instance = reinterpret_cast<uintptr_t>(inst);
    }
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* info = reinterpret_cast<FrameClassInfo*>(w);
            *info->style |= DLG_TIMEOUT_STYLE;
            // The skin names the message dialog as its base; this dialog takes
            // the skin's place on the stack.
            *info->baseProc = DlgMsgProc;
            return UiCtlMsgDlgSkin(msg, w, l);
        }
        case FR_MSG_CREATE: {
            const auto text =
                reinterpret_cast<const char16_t*>(*reinterpret_cast<const FrWord*>(w));
            // Copied because each count formats the text again, long after the create call.
            if (text) pInstance(msg)->text = StrDupW(text);
            return UiCtlMsgDlgSkin(msg, w, l);
        }
        case FR_MSG_DESTROY: {
            ASSERTMSG(msg->instance && *msg->instance, "DlgTimeout: destroyed without an instance");
            // The skin handles the destruction while the record still exists; its result is kept
            // and returned once the text and then the record are freed.
            const uint32_t r = UiCtlMsgDlgSkin(msg, w, l);
            TimeoutInstance* inst = pInstance(msg);
            if (inst->text) MemFree(inst->text);
            MemFree(inst);
            *msg->instance = 0;
            return r;
        }
        case FR_MSG_TIMER:
            pCount(msg, reinterpret_cast<const FrTimerMsg*>(w));
            // Not passed on to the skin: the count may have destroyed the frame.
            return 0;
    }
    return UiCtlMsgDlgSkin(msg, w, l);
}

// The seconds become the timer id, which pCount reads as the count. With a delay of 0 the first
// firing shows the full number; 0 seconds expires at that firing.
void DlgTimeoutStart(FrameId frame, uint32_t seconds) { FrSetTimer(frame, seconds, 0.0f); }
