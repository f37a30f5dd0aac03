/*
 * Runs a yes/no dialog and supplies the countdown arithmetic behind it. On creation CReconnect
 * builds its children; with a countdown it also sets the timer below zero, disables "Yes" and
 * subscribes to the time tick. Each tick moves the timer up through UiTimerAdvance and rewrites
 * the shown text when the whole second changes, until zero enables "Yes" and ends the
 * subscription. A click goes to the parent as a notification, and the dialog does not close
 * itself.
 */
#include "Products/Zv/Ui/UiReconnect.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/ConstText.h"

namespace {

constexpr uint32_t kIconCell = 1;
// Negative because the timer runs upwards: reaching zero is the end of the wait.
constexpr float kCountdownSeconds = -3.0f;

// The dialog icons: one list for every reconnect dialog, held while the class is in use
// (64 x 64 cells on a 256 x 64 texture).
constexpr UiArtListFile kIconFiles[1] = {{IMG_FORMAT_ARGB8888,
                                          UI_SKIN_BLEND_DEFAULT,
                                          0,
                                          {64, 64},
                                          {256, 64},
                                          UI_RECONNECT_ICON_FILE,
                                          3}};
UiArtListSet<1>& pIcons() {
    static UiArtListSet<1> s;
    return s;
}

struct CReconnect {
    FrameId frame;
    // Set in OnCreate when a countdown is asked for; the tick subscription is made in the same
    // branch, so OnTick does not run on an unset timer.
    UiTimer countdown;

    static void ClassQuery(FrameClassInfo* info) { *info->style |= 0x10; }

    static void ClassStart() { pIcons().Take(kIconFiles, "UiReconnect: icons loaded twice"); }

    static void ClassStop() { pIcons().Release(); }

    // The word points to another word, which holds the address of the UiReconnectArgs; hence the
    // two steps before args can be read.
    void OnCreate(FrWord w) {
        const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        ASSERTMSG(param != 0, "UiReconnect: no create argument");
        const auto* args = reinterpret_cast<const UiReconnectArgs*>(param);
        FrPushHandler(frame, UiCtlDlg, 0);

        const FrameId yes = FrCreate(frame, 0x89000, UI_RECONNECT_YES, UiCtlBtn, 0, u"BtnYes");
        CtlBtnSetText(yes, TextEncodeId(TEXT_YES));
        const FrameId no = FrCreate(frame, 0x88800, UI_RECONNECT_NO, UiCtlBtn, 0, u"BtnNo");
        CtlBtnSetText(no, TextEncodeId(TEXT_NO));
        const FrameId view =
            FrCreate(frame, 0x8000, UI_RECONNECT_MESSAGE, UiCtlViewSkin, 0, u"TxtMessage");
        const CtlViewContent content{0, CtlTextMlProc, reinterpret_cast<FrWord>(args->message)};
        FrSendMsg(view, CTLVIEW_SETCONTENT, reinterpret_cast<FrWord>(&content), 0);
        // If the icon list has no first entry, the child is still created, but with 0 in place of
        // the reference.
        const CtlImageListRef icon{pIcons()[0], kIconCell};
        FrCreate(frame, 0, UI_RECONNECT_ICON, CtlImageListProc,
                 pIcons()[0] ? reinterpret_cast<FrWord>(&icon) : 0, u"ImgIcon");

        if (args->countdown) {
            UiTimerSet(&countdown, int32_t(kCountdownSeconds));
            FrEnable(yes, 0);
            FrCreate(frame, 0xA000, UI_RECONNECT_TIMER, CtlTextProc,
                     reinterpret_cast<FrWord>(UiTimerFormat(&countdown)), u"TxtTimer");
            FrSubscribe(frame, FR_MSG_TIME_TICK);
        }
        FrSetForm(frame, u"DlgReconnect");
    }

    // The timer child is present during the countdown only. The floor shows 3, 2, 1 and no 0: at
    // -2.98 it is -3, at -0.5 it is -1, and the first value of 0 or more takes the finishing
    // branch.
    void OnTick(float elapsed) {
        uint32_t changed = 0;
        const int32_t second = UiTimerAdvance(&countdown, elapsed, &changed);
        if (second >= 0) {
            if (const FrameId timer = FrGetChild(frame, UI_RECONNECT_TIMER)) FrDestroy(timer);
            FrEnable(FrGetChild(frame, UI_RECONNECT_YES), 1);
            FrUnsubscribe(frame, FR_MSG_TIME_TICK);
        } else if (changed) {
            CtlTextSetText(FrGetChild(frame, UI_RECONNECT_TIMER), UiTimerFormat(&countdown));
        }
    }

    // Codes other than activation are dropped here, so the parent hears nothing but the two
    // answers.
    void OnChild(FrameNotify* n) {
        if (n->code != FR_NOTIFY_ACTIVATED) return;
        if (n->childId == UI_RECONNECT_YES) FrNotifyParent(frame, 6, 0, 0);
        if (n->childId == UI_RECONNECT_NO) FrNotifyParent(frame, 7, 0, 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_TIME_TICK:
                OnTick(reinterpret_cast<const float*>(w)[0]);
                break;
            case FR_MSG_CHILD_NOTIFY:
                OnChild(reinterpret_cast<FrameNotify*>(w));
                break;
            default:
                break;
        }
    }
};

}  // namespace

uint32_t UiReconnectProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CReconnect>::Proc(msg, w, l);
}

// The old second has to be read before the addition, or no change could be seen. From -2.01,
// adding 0.02 gives -1.99: the floor goes from -3 to -2 and changed becomes 1. A null changed is
// allowed.
int32_t UiTimerAdvance(UiTimer* timer, float seconds, uint32_t* changed) {
    const int32_t before = UiTimerGetSeconds(timer);
    *timer += seconds;
    const int32_t after = UiTimerGetSeconds(timer);
    if (changed) *changed = after != before ? 1u : 0u;
    return after;
}

EncodedText UiTimerFormat(const UiTimer* timer) {
    // |floor| in 64 bits: the negation of the lowest i32 stays in range.
    const int64_t s = std::llabs(int64_t(UiTimerGetSeconds(timer)));
    // The cap keeps the minutes to five digits, which fit narrow and minuteText with their
    // terminators. A timer of 125 gives "02" and "05".
    const int64_t minutes = s / 60 > 99999 ? 99999 : s / 60;
    char narrow[8];
    char16_t minuteText[8] = {}, secondText[4] = {};
    std::snprintf(narrow, sizeof(narrow), "%02i", int(minutes));
    // Stopping at 7 leaves the last element at its initial zero, so the widened text stays
    // terminated.
    for (uint32_t i = 0; narrow[i] && i < 7; ++i) minuteText[i] = char16_t(narrow[i]);
    std::snprintf(narrow, sizeof(narrow), "%02i", int(s % 60));
    for (uint32_t i = 0; narrow[i] && i < 3; ++i) secondText[i] = char16_t(narrow[i]);
    return TextEncodeFmt(UI_TIMER_TEXT, TEXT_PARAM_STR1, minuteText, TEXT_PARAM_STR2, secondText,
                         TEXT_PARAM_END);
}

// Rounds down rather than towards zero, so -0.5 counts as -1 and a countdown is not over up to a
// second early. The limits come before the cast because converting a double outside the int32_t
// range is undefined.
int32_t UiTimerGetSeconds(const UiTimer* timer) {
    const double f = std::floor(double(*timer));
    if (f <= -2147483648.0) return INT32_MIN;
    if (f >= 2147483647.0) return INT32_MAX;
    return int32_t(f);
}

void UiTimerSet(UiTimer* timer, int32_t seconds) { *timer = float(seconds); }
