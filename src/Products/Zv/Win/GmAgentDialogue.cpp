/*
 * Runs one queued line of agent speech from creation to fade-out. Creation allocates a record in
 * the frame's instance slot, builds the two texts and the portrait, and leaves the panel at
 * opacity 0. Starting needs a known display time and the queue's turn, so the text-ready notice
 * and the queue's shown message each try it, and the started flag keeps it to one start. Timer 0
 * then governs the stay: its expiry begins the fade that destroys the frame and releases the
 * queue, while a waiting line can shorten it. Layout and measuring share one routine, so both walk
 * the children in the same order.
 */
#include "Products/Zv/Win/GmAgentDialogue.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Gm/GmApi.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiFrameQueue.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/CharCliAgent.h"
#include "platform/ExeTime.h"

namespace {

// Lives from FR_MSG_CREATE to FR_MSG_DESTROY in zeroed memory, so a new record counts as not
// started.
struct DialogueRec {
    FrameId frame;
    // Has meaning once started is set; pDlgHurry checks that flag before it computes the elapsed
    // time.
    uint32_t startMs;
    uint32_t speaker;
    // A nonzero displayMs fills this at creation, in which case the panel can start without
    // waiting for the text.
    float displaySeconds;  // 0 until the spoken text is ready
    bool started;
};

constexpr uint32_t kDlgChildName = 0, kDlgChildSpoken = 1, kDlgChildPortrait = 2;
constexpr uint32_t kDlgTextStyle = 0x300, kDlgNameFont = 8, kDlgSpokenFont = 7;
constexpr uint32_t kDlgDollStyle = 0x2000, kDlgComponents = 5;
constexpr uint32_t kDlgSound = 0x102afd9;
constexpr float kDlgFadeSeconds = 1.0f, kDlgHurrySeconds = 4.0f, kDlgPortrait = 70,
                kDlgPortraitGap = 4;

// Returns a reference to the stored function pointer, so GmAgentDialogueSetClock can assign
// through it and pDlgClock()() reads the time.
uint32_t (*&pDlgClock())() {
    static uint32_t (*clock)() = ExeTimeGetMs;
    return clock;
}

// The instance word is used as the address of the record pointer. The slot is null again after
// FR_MSG_DESTROY, which is why handlers test it before use.
DialogueRec*& pDlgSlot(FrameMsg* msg) { return *reinterpret_cast<DialogueRec**>(msg->instance); }

bool pDlgRight(FrameId frame) { return FrTestStyle(frame, GM_DIALOGUE_STYLE_RIGHT) != 0; }

// The queue's answer to a question (code 10: may I start or hurry, 11: does another wait).
bool pDlgAsk(FrameId frame, uint32_t code) {
    // Starts as yes, so a parent that leaves the answer untouched lets the panel start, and also
    // counts as having another line waiting.
    FrWord answer = 1;
    FrNotifyParent(frame, code, 0, reinterpret_cast<FrWord>(&answer));
    return answer != 0;
}

// The portrait takes the panel's opacity (the bits of an f32).
void pDlgDollAlpha(FrameId frame) {
    const FrameId doll = FrGetChild(frame, kDlgChildPortrait);
    if (!doll) return;
    const float alpha = FrGetAlpha(frame);
    uint32_t bits = 0;
    // The message word carries the float's bit pattern, not a converted number: opacity 0.5
    // travels as 0x3F000000, where a plain cast would send 0.
    std::memcpy(&bits, &alpha, sizeof bits);
    FrSendMsg(doll, GM_DOLL_ALPHA, bits, 0);
}

// The speaker's portrait, made once; a speaker without a model shows none.
void pDlgPortrait(DialogueRec* r) {
    // Called at creation and again at start, so a speaker whose model could not be copied the
    // first time gets a second try. An existing portrait ends the call here.
    if (FrGetChild(r->frame, kDlgChildPortrait)) return;
    HModel model = nullptr;
    HHandle composite = nullptr;
    AvCopyModel(r->speaker, &model, &composite);
    if (!model && !composite) {
        // Ticks serve to copy the panel's opacity to the portrait, so without a portrait the
        // subscription is dropped.
        FrUnsubscribe(r->frame, FR_MSG_TIME_TICK);
        return;
    }
    const FrameId doll = FrCreate(r->frame, kDlgDollStyle, kDlgChildPortrait, GmDoll, 0, nullptr);
    const uint32_t mouse[3] = {0, 0, GM_DOLL_FREE_VIEW};
    FrSendMsg(doll, GM_DOLL_MOUSE, reinterpret_cast<FrWord>(mouse), 0);
    // An agent with an appearance word is rebuilt from that word and its components; the copied
    // composite is used when the word is 0.
    if (const uint32_t look = CharCliAgentGetAppearance(r->speaker)) {
        FrSendMsg(doll, GM_DOLL_COMPOSITE, 0, 0);
        FrSendMsg(doll, GM_DOLL_APPEARANCE, look, 0);
        for (uint32_t c = 0; c < kDlgComponents; ++c) {
            const uint32_t word = CharCliAgentGetComponent(r->speaker, c);
            // The low half identifies the component and the high half goes along as a second
            // value: 0x00050012 is sent as 0x12 and 5. A zero low half means there is nothing to
            // send.
            if (!(word & 0xFFFF)) continue;
            const uint32_t rec[3] = {word & 0xFFFF, word >> 16,
                                     CharCliAgentGetComponentColor(r->speaker, c)};
            FrSendMsg(doll, GM_DOLL_COMPONENT, reinterpret_cast<FrWord>(rec), 0);
        }
    } else if (composite) {
        FrSendMsg(doll, GM_DOLL_COMPOSITE, reinterpret_cast<FrWord>(&composite), 0);
    }
    // The composite message passes the address of this local handle, so the handles are closed
    // after the doll has been sent its look.
    HandleCloseSafe(composite);
    HandleCloseSafe(model);
    const uint32_t focus[2] = {3, 1};
    FrSendMsg(doll, GM_DOLL_FOCUS, reinterpret_cast<FrWord>(focus), 0);
    // The panel may already be partly or fully transparent, so the doll is matched to it now
    // instead of at the first tick.
    pDlgDollAlpha(r->frame);
    FrSubscribe(r->frame, FR_MSG_TIME_TICK);
}

// Both callers check the started flag first; a second call would restart the fade, the timer and
// the sound.
void pDlgStart(DialogueRec* r) {
    pDlgPortrait(r);
    FrFadeAlpha(r->frame, FR_FADE_FROM, 0, 1, kDlgFadeSeconds);
    FrKillTimer(r->frame, 0);
    // The queue is asked at this moment whether another line waits. A 6 s line gets a 7 s timer
    // when none does and a 4 s timer when one does.
    FrSetTimer(r->frame, 0,
               GmAgentDialogueTimerSeconds(r->displaySeconds,
                                           pDlgAsk(r->frame, UI_QUEUE_NOTIFY_HAS_NEXT)));
    char16_t sound[8] = {};
    FileMakeName(FileId(kDlgSound), sound);
    UiSoundPlay(sound, 0);
    // The chat line of the words was added when the view received them.
    r->startMs = pDlgClock()();
    r->started = true;
}

// The fade begins at the current opacity, so a panel hidden while still fading in does not jump to
// full. The timer goes first, or its expiry during the fade would hide the panel again. The tell
// argument is false when the queue itself asked for the dismissal.
void pDlgHide(FrameId frame, bool tell) {
    FrKillTimer(frame, 0);
    FrFadeAlpha(frame, FR_FADE_DESTROY, FrGetAlpha(frame), 0, kDlgFadeSeconds);
    if (tell) FrNotifyParent(frame, UI_QUEUE_NOTIFY_RELEASE, 0, 0);
}

// Computes the reading time from the plain text if the line brought none, then starts if the queue
// says it is this panel's turn. If it is not, the time stays stored and UI_QUEUED_SHOWN starts the
// panel later.
void pDlgReady(DialogueRec* r) {
    if (r->displaySeconds == 0) {
        Array<char16_t> plain;
        if (const FrameId t = FrGetChild(r->frame, kDlgChildSpoken)) CtlTextMlMsg66(t, &plain);
        r->displaySeconds = GmApiGetTextDuration(plain.Empty() ? u"" : plain.Data());
    }
    if (!r->started && pDlgAsk(r->frame, UI_QUEUE_NOTIFY_IS_CURRENT) && FrIsValid(r->frame))
        pDlgStart(r);
}

// Cuts a running line down to 4 s counted from its start, not from this call. A 9 s line hurried
// after 1.5 s gets a new timer of 2.5 s; after 5 s it is hidden at once. A line of 4 s or less
// that has run for under 4 s keeps its timer.
void pDlgHurry(DialogueRec* r) {
    if (!r->started || !pDlgAsk(r->frame, UI_QUEUE_NOTIFY_IS_CURRENT)) return;
    const float elapsed = float(ExeTimeDiff(pDlgClock()(), r->startMs)) * 0.001f;
    if (elapsed >= kDlgHurrySeconds) {
        pDlgHide(r->frame, true);
    } else if (r->displaySeconds > kDlgHurrySeconds) {
        FrKillTimer(r->frame, 0);
        FrSetTimer(r->frame, 0, kDlgHurrySeconds - elapsed);
    }
}

FrameId pDlgText(FrameId frame, uint32_t childId, uint32_t font, EncodedText text) {
    const FrameId t = FrCreate(frame, kDlgTextStyle, childId, CtlTextMlProc, 0, nullptr);
    FrSetFont(t, font);
    FrSetMouseFlags(t, 0, 0xFFFFFFFFu);
    CtlTextMlSetText(t, text);
    return t;
}

// Places (or, with extent, measures) the portrait column and the two texts.
void pDlgSteps(FrameId frame, FrameRect* rect, FrSize* extent) {
    const bool right = pDlgRight(frame);
    float portraitHeight = 0, textHeight = 0, textWidth = 0, portraitWidth = 0;
    if (const FrameId p = FrGetChild(frame, kDlgChildPortrait)) {
        MarginsConstraint c{
            MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, kDlgPortrait, kDlgPortrait, 0, 0, 0, 0};
        const uint32_t flags =
            MARGINS_CONSUME_WIDTH | MARGINS_TOP | (right ? MARGINS_RIGHT : MARGINS_LEFT);
        if (extent) {
            FrSize e{};
            MarginsMeasure(p, flags, rect, &e, &c);
            portraitWidth = e.width;
            portraitHeight = e.height;
        } else {
            MarginsPlace(p, flags, rect, &c);
        }
        // Done in both modes, so that the texts are measured against the same width they are later
        // placed in.
        MarginsInset(right ? MARGINS_RIGHT : MARGINS_LEFT, rect, kDlgPortraitGap);
        portraitWidth += kDlgPortraitGap;
    }
    const FrameId name = FrGetChild(frame, kDlgChildName);
    const FrameId spoken = FrGetChild(frame, kDlgChildSpoken);
    constexpr uint32_t kNameFlags = MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT;
    constexpr uint32_t kTextFlags = MARGINS_TOP | MARGINS_FILL_WIDTH;
    constexpr uint32_t kMeasureFlags = MARGINS_LEFT | MARGINS_TOP | MARGINS_CONSUME_HEIGHT;
    if (name) {
        if (extent) {
            FrSize e{};
            MarginsMeasure(name, kMeasureFlags, rect, &e, nullptr);
            textWidth = std::max(textWidth, e.width);
            textHeight += e.height;
        } else {
            MarginsPlace(name, kNameFlags, rect, nullptr);
        }
        MarginsInset(MARGINS_TOP, rect, FrGetFontHeight(frame));
        textHeight += FrGetFontHeight(frame);
    }
    if (spoken) {
        if (extent) {
            FrSize e{};
            MarginsMeasure(spoken, kMeasureFlags, rect, &e, nullptr);
            textWidth = std::max(textWidth, e.width);
            textHeight += e.height;
        } else {
            MarginsPlace(spoken, kTextFlags, rect, nullptr);
        }
    }
    if (extent) {
        // With a portrait of 70 by 70, a name 80 by 12, a 10 high gap and words 200 by 40, the
        // width is 70 + 4 + 200 = 274 and the height is max(70, 62) = 70.
        extent->width = portraitWidth + textWidth;
        extent->height = std::max(portraitHeight, textHeight);
    }
}

}  // namespace

void GmAgentDialogueSetClock(uint32_t (*clock)()) { pDlgClock() = clock ? clock : ExeTimeGetMs; }

float GmAgentDialogueTimerSeconds(float displaySeconds, bool otherWaiting) {
    // The comparison is strict: with another line waiting, 6 s becomes 4 s, but exactly 4 s still
    // gets the fade second and becomes 5 s.
    if (otherWaiting && displaySeconds > kDlgHurrySeconds) return kDlgHurrySeconds;
    return displaySeconds + kDlgFadeSeconds;
}

uint32_t GmAgentDialogueProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* q = reinterpret_cast<FrameClassInfo*>(w);
            if (q && q->baseProc) *q->baseProc = UiCtlTip;
            if (q && q->baseFlags) *q->baseFlags = UI_TIP_CLOSABLE;
            return 0;
        }
        case FR_MSG_CREATE: {
            // The create parameter arrives by address: the address of the line.
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const auto* line = reinterpret_cast<const GmAgentDialogueLine*>(arg);
            ASSERTMSG(line, "GmAgentDialogue: no dialogue line");
            auto* r = static_cast<DialogueRec*>(ALLOCZERO(sizeof(DialogueRec)));
            r->frame = msg->frameId;
            r->speaker = uint32_t(line->speaker);
            r->displaySeconds = float(line->displayMs) * 0.001f;
            // Stored before the texts are created, so that a ready notice sent while they are
            // being filled already finds the record.
            pDlgSlot(msg) = r;
            pDlgText(msg->frameId, kDlgChildName, kDlgNameFont, line->name);
            pDlgText(msg->frameId, kDlgChildSpoken, kDlgSpokenFont, line->spoken);
            FrSetAlpha(msg->frameId, 0);
            pDlgPortrait(r);
            return 0;
        }
        case FR_MSG_DESTROY:
            if (pDlgSlot(msg)) FREE(pDlgSlot(msg));
            pDlgSlot(msg) = nullptr;
            return 0;
        case FR_MSG_TIME_TICK:
            // The portrait fades with the panel.
            pDlgDollAlpha(msg->frameId);
            return FrDefProc(msg, w, l);
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n && n->childId == kDlgChildSpoken && n->code == CTLTEXTML_NOTIFY_READY &&
                pDlgSlot(msg))
                pDlgReady(pDlgSlot(msg));
            return 0;
        }
        case UI_QUEUED_SHOWN:
            // A display time of 0 means the text is not ready yet; pDlgReady then does the start
            // when the notice comes.
            if (DialogueRec* r = pDlgSlot(msg); r && r->displaySeconds != 0 && !r->started)
                pDlgStart(r);
            return 0;
        case UI_QUEUED_DISMISS_QUERY:
            // The queue is already dismissing the panel, so no release notice goes back to it.
            pDlgHide(msg->frameId, false);
            if (w) *reinterpret_cast<uint32_t*>(w) = 0;
            return 0;
        case UI_QUEUED_OTHER_WAITING:
            if (pDlgSlot(msg)) pDlgHurry(pDlgSlot(msg));
            return 0;
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            if (t && t->timerId == 0) pDlgHide(msg->frameId, true);
            return 0;
        }
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (m && m->button == 0 && m->dbl && m->over) FrDestroy(msg->frameId);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            FrameRect rect{0, 0, m->clientWidth, m->clientHeight};
            pDlgSteps(msg->frameId, &rect, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !m->size) return 0;
            // The rectangle reaches down to -10000 so that long words are measured with far more
            // height than maxHeight allows.
            FrameRect rect{0, -10000, m->maxWidth, m->maxHeight};
            FrSize extent{};
            pDlgSteps(msg->frameId, &rect, &extent);
            m->size[0] = extent.width;
            m->size[1] = extent.height;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
