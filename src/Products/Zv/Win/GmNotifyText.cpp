/*
 * Shows one encoded text as a panel that fades in, waits and fades out in step with the queue that
 * is its parent. Creation leaves the panel transparent and sets the text; the text child's
 * activation leads to pDecoded, which works out the reading time and asks the parent for leave to
 * start. If that is refused, UI_QUEUED_SHOWN starts the panel later. The timer set by pStart ends
 * in pHide and a release notice to the queue. The state is one NotifyRec for the frame, allocated
 * on create and freed on destroy.
 */
#include "Products/Zv/Win/GmNotifyText.h"

#include <algorithm>

#include "Base/rtl/Array.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Products/Zv/Gm/GmApi.h"
#include "Products/Zv/Gm/GmPlace.h"
#include "Products/Zv/Ui/UiFrameQueue.h"

namespace {

struct NotifyRec {
    FrameId frame;
    float displaySeconds;  // 0 until the text is decoded
};

constexpr uint32_t kTextStyle = 0x9300, kTextFont = 8, kTextLook = 8;
constexpr uint8_t kTextColour[4] = {240, 240, 240, 255};
constexpr uint32_t kTimerEmpty = 1;
constexpr float kFadeSeconds = 1.0f, kMinShown = 4.0f;

NotifyRec*& pSlot(FrameMsg* msg) { return *reinterpret_cast<NotifyRec**>(msg->instance); }

void pStart(NotifyRec* r) {
    FrFadeAlpha(r->frame, FR_FADE_FROM, 0, 1, kFadeSeconds);
    // An earlier timer 0 is dropped first, so a second start counts the full time again.
    FrKillTimer(r->frame, 0);
    FrSetTimer(r->frame, 0, GmNotifyTextShownSeconds(r->displaySeconds));
}

void pHide(FrameId frame) {
    FrKillTimer(frame, 0);
    // The fade begins at the present alpha, so a panel dismissed halfway through its fade-in does
    // not jump to full opacity first.
    FrFadeAlpha(frame, FR_FADE_DESTROY, FrGetAlpha(frame), 0, kFadeSeconds);
}

void pDecoded(NotifyRec* r) {
    // A non-zero time marks the text as decoded, so a repeated activation neither measures again
    // nor asks the queue twice.
    if (r->displaySeconds != 0) return;
    Array<char16_t> plain;
    if (const FrameId t = FrGetChild(r->frame, 0)) CtlTextGetPlain(t, &plain);
    r->displaySeconds = GmApiGetTextDuration(plain.Empty() ? u"" : plain.Data());
    // Preset to 1, so a parent that leaves the word alone lets the panel start. With 0 the panel
    // stays transparent until UI_QUEUED_SHOWN.
    FrWord mayStart = 1;
    FrNotifyParent(r->frame, UI_QUEUE_NOTIFY_IS_CURRENT, 0, reinterpret_cast<FrWord>(&mayStart));
    if (FrIsValid(r->frame) && mayStart) pStart(r);
}

}  // namespace

float GmNotifyTextShownSeconds(float readSeconds) {
    // A text read in 2 s gives max(3, 4) = 4 s, one read in 5.5 s gives 6.5 s. The timer starts
    // together with the fade-in, so the added second makes up for it.
    return std::max(readSeconds + kFadeSeconds, kMinShown);
}

uint32_t GmNotifyTextProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The create parameter arrives by address: the address of the text.
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const auto* text = reinterpret_cast<const EncodedText*>(arg);
            auto* r = static_cast<NotifyRec*>(ALLOCZERO(sizeof(NotifyRec)));
            r->frame = msg->frameId;
            // Stored before the text child exists, so that a notification from the child finds the
            // record.
            pSlot(msg) = r;
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            FrSetAlpha(msg->frameId, 0);
            if (!text || !*text || !**text) {
                // An empty text never decodes: the panel goes through its
                // queue with the reading time of nothing instead of hanging there.
                LogPrintfA(kLogError, "GmNotifyText: an empty text");
                FrSetTimer(msg->frameId, kTimerEmpty, 0);
                return 0;
            }
            const FrameId t = FrCreate(msg->frameId, kTextStyle, 0, CtlTextProc, 0, nullptr);
            FrSetFont(t, kTextFont);
            FrSendMsg(t, CTLTEXT_SETSTYLE, kTextLook, 0);
            FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(kTextColour), 0);
            CtlTextSetText(t, *text);
            return 0;
        }
        case FR_MSG_DESTROY:
            if (pSlot(msg)) FREE(pSlot(msg));
            pSlot(msg) = nullptr;
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n && n->childId == 0 && n->code == FR_NOTIFY_ACTIVATED && pSlot(msg))
                pDecoded(pSlot(msg));
            return 0;
        }
        case UI_QUEUED_SHOWN:
            // While the time is still 0 nothing starts here; pDecoded asks the queue itself once
            // the text is ready.
            if (pSlot(msg) && pSlot(msg)->displaySeconds != 0) pStart(pSlot(msg));
            return 0;
        case UI_QUEUED_DISMISS_QUERY:
            pHide(msg->frameId);
            if (w) *reinterpret_cast<uint32_t*>(w) = 0;
            return 0;
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            if (t && t->timerId == kTimerEmpty && pSlot(msg)) pDecoded(pSlot(msg));
            // The timer of an empty text ends here; only timer 0 goes on to the fade-out and the
            // release.
            if (!t || t->timerId != 0) return 0;
            pHide(msg->frameId);
            FrNotifyParent(msg->frameId, UI_QUEUE_NOTIFY_RELEASE, 0, 0);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            const float size[2] = {m->clientWidth, m->clientHeight};
            GmPlaceFirstChildAt(&msg->frameId, size);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrameId t = FrGetChild(msg->frameId, 0);
            if (!m || !m->size || !t) return 0;
            // The bottom edge lies 10000 units below zero, so a text that wraps to many lines is
            // offered far more height than maxHeight, while the width stays bound by maxWidth.
            FrameRect rect{0, -10000, m->maxWidth, m->maxHeight};
            FrSize extent{};
            MarginsMeasure(t, MARGINS_LEFT | MARGINS_TOP, &rect, &extent, nullptr);
            m->size[0] = extent.width;
            m->size[1] = extent.height;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
