// The match selection window ("ObserveSelect") and its automatic pick.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pt/ObGame.h"
#include "Products/Zv/Pt/ObMatch.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/core/PrApi.h"
#include "client/game/MsCli.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Keeps the window in step with the mission client: it requests the match list on creation and at
// a fixed interval, and the list event makes it compare the shown ids with the held ones, refresh
// the pools of the automatic pick and choose a default. The observe button and the automatic pick
// both end in one join request, which blocks the button until the answer event. The countdown is a
// control of its own that reports reaching zero and is started again by message 64 when nothing
// could be picked.
constexpr uint32_t kObSelTextTop = 831, kObSelTextNotice = 832, kObSelTextObserve = 827,
                   kObSelTextAuto = 50512, kObSelTextCountdown = 50511, kObSelTextSpace = 8,
                   kObSelTextClock = 1130;
constexpr uint32_t kObSelPrefAuto = 26;
constexpr uint32_t kObSelRefreshTimer = 0;
constexpr float kObSelCountdownStart = -15.0f, kObSelButtonWidth = 120;

// ---- The automatic pick control ----

struct ObAutoInst final : UiCtlInstance {
    // Seconds counted up from -15; reaching 0 triggers the pick.
    float countdown = kObSelCountdownStart;
    // The whole second last put on screen, so the text is rebuilt once a second and not on each
    // tick.
    int32_t shownFloor = 0;

    // The existence of this child is the on/off state; On and Off test it instead of a flag.
    FrameId Countdown() const { return FrGetChild(frameId, 1); }
    void ShowCountdown() {
        shownFloor = static_cast<int32_t>(std::floor(countdown));
        if (const FrameId t = Countdown()) CtlTextSetText(t, ObGameAutoPickText(countdown));
    }
    void Restart() {
        countdown = kObSelCountdownStart;
        // OnTimeTick gave up its subscription at zero, so starting over needs a new one.
        FrSubscribe(frameId, FR_MSG_TIME_TICK);
        ShowCountdown();
    }
    void On() {
        // Guards against a second text and subscription when the pick is already running.
        if (Countdown()) return;
        countdown = kObSelCountdownStart;
        FrSubscribe(frameId, FR_MSG_TIME_TICK);
        const FrameId t = FrCreate(frameId, 0x9300, 1, CtlTextProc, 0, nullptr);
        FrSetFont(t, 7);
        ShowCountdown();
        PrSetFlag(kObSelPrefAuto, 1);
        FrInvalidateLayout(frameId);
        FrUpdateSize(frameId);
    }
    // Reverses On: text, ticks and preference go together, and the size shrinks back to the check
    // box alone.
    void Off() {
        if (!Countdown()) return;
        FrDestroy(Countdown());
        FrUnsubscribe(frameId, FR_MSG_TIME_TICK);
        PrSetFlag(kObSelPrefAuto, 0);
        FrInvalidateLayout(frameId);
        FrUpdateSize(frameId);
    }
    void OnCreate(FrWord) override {
        const FrameId box =
            FrCreate(frameId, 0x2300, 0, UiCtlBtn,
                     reinterpret_cast<FrWord>(TextEncodeId(kObSelTextAuto)), nullptr);
        if (PrGetFlag(kObSelPrefAuto)) {
            // The box is set to match the stored preference and On is called directly, so the
            // countdown doesn't depend on the box reporting the change.
            CtlSend65W(box, 1);
            On();
        }
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n || n->childId != 0) return;
        if (n->code == 7) On();
        if (n->code == 8) Off();
    }
    void OnTimeTick(FrWord w) override {
        float dt = 0;
        // The word points to the elapsed seconds as a float; without it the tick counts as 0.
        if (w) __builtin_memcpy(&dt, reinterpret_cast<const void*>(w), sizeof(dt));
        countdown += dt;
        // Floor changes once per second below zero: -14.3 gives -15 and -0.2 gives -1, so the end
        // comes when the countdown truly reaches 0.
        const int32_t f = static_cast<int32_t>(std::floor(countdown));
        if (f != shownFloor) ShowCountdown();
        if (f >= 0) {
            // Must precede the notification: the window may answer with message 64 before the call
            // returns, and unsubscribing afterwards would cancel the ticks Restart has just
            // ordered.
            FrUnsubscribe(frameId, FR_MSG_TIME_TICK);
            FrNotifyParent(frameId, 6, 0, 0);
        }
    }
    // The check box, then a gap of one line and the countdown when it runs.
    FrSize Arrange(float width) {
        // Gives the height for both layout and measuring. A box of 20, a gap of 12 and a countdown
        // of 14 make 46; without the countdown it is 20.
        float height = FrMeasure(FrGetChild(frameId, 0), FrSize{width, 0}).height;
        if (const FrameId t = Countdown())
            height += FrGetFontHeight(frameId) + FrMeasure(t, FrSize{width, 0}).height;
        return FrSize{width, height};
    }
    void OnLayout(FrWord w) override {
        if (const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w)) {
            const float height = Arrange(m->clientWidth).height;
            // The check box against the upper edge, the countdown below it.
            const FrameId box = FrGetChild(frameId, 0);
            const FrSize b = FrMeasure(box, FrSize{m->clientWidth, 0});
            // Positions count upwards from the bottom. In a client height of 60 with the sizes 20,
            // 12 and 14, the box sits at 40 and the countdown at 14, reaching up to 28 with the
            // gap above it.
            FrSetPosition(box, FrPoint{0, m->clientHeight - b.height},
                          FrSize{m->clientWidth, b.height});
            if (const FrameId t = Countdown()) {
                const float th = height - b.height - FrGetFontHeight(frameId);
                FrSetPosition(t, FrPoint{0, m->clientHeight - height}, FrSize{m->clientWidth, th});
            }
        }
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrSize s = Arrange(m->maxWidth);
        m->size[0] = s.width;
        m->size[1] = s.height;
    }
};

// ---- The window ----

struct ObSelectInst final : UiCtlInstance {
    uint32_t flags = 0;  // bit 0: an observe request is pending
    // Match id the observe button would join, 0 for none; it follows the list's notifications.
    uint32_t selected = 0;

    FrameId List() const { return FrGetChild(frameId, OB_SELECT_LIST); }
    void UpdateObserve() {
        // A request in progress or a missing selection blocks the button.
        if (const FrameId b = FrGetChild(frameId, OB_SELECT_OBSERVE))
            FrEnable(b, !(flags & 1) && selected != 0);
    }
    void OnCreate(FrWord) override {
        FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, OB_SELECT_TOP, CtlTextProc, 0, nullptr);
        CtlTextSetText(FrGetChild(frameId, OB_SELECT_TOP), TextEncodeId(kObSelTextTop));
        static CtlViewContent notice{0, CtlTextProc, 0};
        const FrameId view = FrCreate(frameId, 0x8000, OB_SELECT_NOTICE, UiCtlView,
                                      reinterpret_cast<FrWord>(&notice), nullptr);
        FrPushHandler(view, UiCtlFrameSkin, 0);
        FrameId text = 0;
        FrSendMsg(view, CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&text));
        if (text) CtlTextSetText(text, TextEncodeId(kObSelTextNotice));
        FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, OB_SELECT_AUTO, ObGameAutoPick, 0, nullptr);
        // Hidden until Rebuild knows whether there are matches to show.
        FrCreate(frameId, FRAME_STYLE_HIDDEN, OB_SELECT_LIST, ObGameList, 0, nullptr);
        FrCreate(frameId, 0x8100, OB_SELECT_CLOSE, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(TEXT_CLOSE)), nullptr);
        FrCreate(frameId, 0x8100, OB_SELECT_OBSERVE, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(kObSelTextObserve)), nullptr);
        // Both subscriptions come before the first request, so its answer can't arrive unheard.
        FrSubscribe(frameId, OB_EVENT_OBSERVE_ANSWER);
        FrSubscribe(frameId, MS_EVENT_OBSERVE_LIST);
        selected = 0;
        UpdateObserve();
        FrSetTimer(frameId, kObSelRefreshTimer, OB_SELECT_REFRESH);
        MsCliObserveRequestList();
    }
    // Passes the listed ids to the automatic pick, split by whether their category is open. With
    // collapseOnly the expanded pool stays as the last full rebuild left it.
    void RebuildPools(bool collapseOnly) {
        Array<uint32_t> ids;
        FrSendMsg(List(), OB_LIST_IDS, OB_IDS_COLLAPSED, reinterpret_cast<FrWord>(&ids));
        ObAutoPickSetCollapsed(ids.Data(), ids.Count());
        if (collapseOnly) return;
        // The list appends to the array, so the collapsed ids must go first or they would end up
        // in both pools.
        ids.Clear();
        FrSendMsg(List(), OB_LIST_IDS, OB_IDS_EXPANDED, reinterpret_cast<FrWord>(&ids));
        ObAutoPickSetExpanded(ids.Data(), ids.Count());
    }
    void Rebuild() {
        Array<uint32_t> shown;
        FrSendMsg(List(), OB_LIST_IDS, OB_IDS_ALL, reinterpret_cast<FrWord>(&shown));
        // Sorting serves the binary search below and brings duplicate ids next to each other.
        std::sort(shown.begin(), shown.end());
        const uint32_t count = MsCliObserveGetCount();
        Array<const ObserveMatch*> now;
        for (uint32_t i = 0; i < count; ++i) {
            const ObserveMatch* m = MsCliObserveGetMatchAt(i);
            ASSERTMSG(m != nullptr, "ObGameSelect: a match index without its match");
            now.Append(m);
        }
        std::sort(now.begin(), now.end(),
                  [](const ObserveMatch* a, const ObserveMatch* b) { return a->id < b->id; });
        auto held = [&](uint32_t id) {
            // The search compares in both directions, element with id and id with element, so the
            // comparison picks its form from the type of its first argument.
            return std::binary_search(now.begin(), now.end(), id, [](auto a, auto b) {
                if constexpr (std::is_same_v<decltype(a), uint32_t>)
                    return a < b->id;
                else
                    return a->id < b;
            });
        };
        // Applies the difference alone: with 3, 5, 9 shown and 5, 9, 12 held, 3 is removed and 12
        // added, while 5 and 9 keep their entries. Removing the selected match makes the list
        // report id 0, which clears the selection before the test further down.
        for (uint32_t i = 0; i < shown.Count(); ++i) {
            if (i > 0 && shown[i] == shown[i - 1]) continue;
            if (!held(shown[i])) FrSendMsg(List(), OB_LIST_REMOVE, shown[i], 0);
        }
        for (const ObserveMatch* m : now)
            if (!std::binary_search(shown.begin(), shown.end(), m->id))
                FrSendMsg(List(), OB_LIST_ADD, reinterpret_cast<FrWord>(m), 0);
        // Waits until the removals and additions are done, since it reads the ids back from the
        // list.
        RebuildPools(false);
        // A selection that survived is left alone. The default is chosen without a notification,
        // so the id has to be taken from the answer.
        if (selected == 0) {
            uint32_t id = 0;
            FrSendMsg(List(), OB_LIST_DEFAULT, reinterpret_cast<FrWord>(&id), 0);
            selected = id;
            UpdateObserve();
        }
        FrShow(List(), count != 0);
        FrShow(FrGetChild(frameId, OB_SELECT_NOTICE), count == 0);
    }
    void Observe() {
        if (selected == 0) return;
        // Marked as pending before the request goes out, so an answer that arrives during the call
        // still clears the bit.
        flags |= 1;
        UpdateObserve();
        MsCliObserveJoin(selected);
    }
    void AutoPick() {
        const uint32_t id = ObAutoPickNext();
        // The pools may name a match that has gone since they were built. In that case, or with
        // nothing to pick, the countdown starts over.
        if (!id || !MsCliObserveGetMatch(id)) {
            FrSendMsg(FrGetChild(frameId, OB_SELECT_AUTO), 64, 0, 0);
            return;
        }
        selected = id;
        UpdateObserve();
        Observe();
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        switch (n->childId) {
            case OB_SELECT_LIST:
                // Folding a category changes no match, so a partial refresh of the pools will do.
                if (n->code == 6) RebuildPools(true);
                // An activated entry goes through the observe button instead of calling Observe
                // directly.
                if (n->code == 7) CtlSend64(FrGetChild(frameId, OB_SELECT_OBSERVE));
                // Ignores an id the window already holds; 0 gets through when the selection is
                // lost and disables the button.
                if (n->code == 8 && static_cast<uint32_t>(n->word1) != selected) {
                    selected = static_cast<uint32_t>(n->word1);
                    UpdateObserve();
                }
                break;
            case OB_SELECT_CLOSE:
                if (n->code == 6) FrClose(frameId);
                break;
            case OB_SELECT_OBSERVE:
                if (n->code == 6) Observe();
                break;
            case OB_SELECT_AUTO:
                if (n->code == 6) AutoPick();
                break;
        }
    }
    void OnTimer(FrWord w) override {
        const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
        if (!t || t->timerId != kObSelRefreshTimer) return;
        MsCliObserveRequestList();
        FrSetTimer(frameId, kObSelRefreshTimer, OB_SELECT_REFRESH);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        const float line = FrGetFontHeight(frameId);
        const uint32_t top = MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT;
        // A client area smaller than the lines and buttons leaves the rest
        // empty: the gaps never take the rectangle past its bottom.
        MarginsPlace(FrGetChild(frameId, OB_SELECT_TOP), top, &r, nullptr);
        // The top moves down towards the bottom edge: with the top at 10, the bottom at 0 and a
        // line of 14 it stops at 0 instead of -4.
        r.top = std::max(r.bottom, r.top - line);
        MarginsPlace(FrGetChild(frameId, OB_SELECT_AUTO), top, &r, nullptr);
        r.top = std::max(r.bottom, r.top - line);
        MarginsConstraint c{MARGINS_MIN_WIDTH, kObSelButtonWidth, 0, 0, 0, 0, 0};
        // A copy, because placing the buttons uses up width from the right: close takes the outer
        // place, observe the one beside it, and the full width in r stays for the list.
        FrameRect row = r;
        const FrameId close = FrGetChild(frameId, OB_SELECT_CLOSE);
        const FrameId observe = FrGetChild(frameId, OB_SELECT_OBSERVE);
        const uint32_t button = MARGINS_BOTTOM | MARGINS_RIGHT | MARGINS_CONSUME_WIDTH;
        MarginsPlace(close, button, &row, &c);
        MarginsConstraint c2{MARGINS_MIN_WIDTH, kObSelButtonWidth, 0, 0, 0, 0, 0};
        MarginsPlace(observe, button, &row, &c2);
        const float tallest = std::max(FrMeasure(close, FrSize{0, 0}).height,
                                       FrMeasure(observe, FrSize{0, 0}).height);
        // Takes the button row off the bottom, limited by the top: 40 of buttons in a remaining
        // height of 30 leaves nothing for the list.
        r.bottom = std::min(r.top, r.bottom + tallest);
        // List and notice share one area, since Rebuild shows one or the other; each starts from a
        // fresh copy.
        FrameRect rest = r;
        MarginsPlace(List(), MARGINS_FILL_WIDTH | MARGINS_FILL_HEIGHT, &rest, nullptr);
        rest = r;
        MarginsPlace(FrGetChild(frameId, OB_SELECT_NOTICE),
                     MARGINS_FILL_WIDTH | MARGINS_FILL_HEIGHT, &rest, nullptr);
    }
};

}  // namespace

EncodedText ObGameAutoPickText(float countdown) {
    // The sign is dropped after rounding down, so -14.3 reads 00:15 and -75 reads 01:15.
    const int32_t f = static_cast<int32_t>(std::floor(countdown));
    const uint32_t total = static_cast<uint32_t>(f < 0 ? -f : f);
    char16_t minutes[8], seconds[8];
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02i", static_cast<int>(total / 60));
    for (int i = 0;; ++i) {
        // The terminator is copied before the loop ends, so the wide string is closed too. Digits
        // widen unchanged.
        minutes[i] = static_cast<char16_t>(buf[i]);
        if (!buf[i]) break;
    }
    std::snprintf(buf, sizeof buf, "%02i", static_cast<int>(total % 60));
    for (int i = 0;; ++i) {
        seconds[i] = static_cast<char16_t>(buf[i]);
        if (!buf[i]) break;
    }
    EncodedText text = TextEncodeId(kObSelTextCountdown);
    text = TextConcat(text, TextEncodeFmt(kObSelTextSpace, TEXT_PARAM_STR1, u" ", TEXT_PARAM_END));
    return TextConcat(text, TextEncodeFmt(kObSelTextClock, TEXT_PARAM_STR1, minutes,
                                          TEXT_PARAM_STR2, seconds, TEXT_PARAM_END));
}

uint32_t ObGameAutoPick(FrameMsg* msg, FrWord w, FrWord l) {
    // Sent by the window when a pick found no match to join.
    if (msg->msgId == 64) {
        UiCtlInstanceGet<ObAutoInst>(msg)->Restart();
        return 0;
    }
    return UiCtlInstanceProc<ObAutoInst>(msg, w, l);
}

uint32_t ObGameSelectProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case OB_EVENT_OBSERVE_ANSWER: {
            auto* s = UiCtlInstanceGet<ObSelectInst>(msg);
            // The answer ends the pending state whatever it says; its words are not read.
            s->flags &= ~1u;
            s->UpdateObserve();
            return 0;
        }
        case MS_EVENT_OBSERVE_LIST:
            // Comes for the periodic requests as well as the first one, so Rebuild must cope with
            // a list that is already filled.
            UiCtlInstanceGet<ObSelectInst>(msg)->Rebuild();
            return 0;
    }
    return UiCtlInstanceProc<ObSelectInst>(msg, w, l);
}
