/*
 * Runs a fading window of notice lines through two message procedures, one for the window and one
 * for a line in it. Creation reads the notices already present; later ones arrive as events, join
 * the list and then either show the window or have it queued again, depending on the parent's
 * answer. Showing starts a timer that leads to a fade, whose end is reported to the parent. The
 * window's record carries the pending sound, the pending clear and the next child id between
 * messages.
 */
#include "Products/Zv/Sk/GmBlurb.h"

#include <algorithm>

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiFrameQueue.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/CharCliQuest.h"

namespace {

// Pending work in BlurbRec::flags: the first makes the next added line empty the list, the second
// makes the next pShow play the sound. The kLine constants below are bits of CharCliNotice::flags
// instead.
constexpr uint32_t kFlagCleared = 1, kFlagSound = 2;
constexpr uint32_t kLineHeader = 1, kLineClears = 2;
constexpr uint32_t kTimerHide = 0, kTimerHidden = 1, kTimerEmpty = 2;
constexpr uint32_t kStyleList = 4736, kStyleText = 512, kStyleBullet = 768;
constexpr uint32_t kFontHeader = 8, kFontItem = 7, kBulletLook = UI_BULLET_SET;
constexpr uint8_t kHeaderColour[4] = {184, 234, 255, 255};
constexpr float kFadeSeconds = 1.0f, kMaxWidth = 500, kLineMargin = 2;

struct BlurbRec {
    FrameId frame;
    uint32_t flags;
    // Child id for the next line; it keeps counting after a clear, so a new list does not reuse
    // the ids of the old one.
    uint32_t nextLine;
};
struct LineRec {
    FrameId frame;
};

FrameId pList(FrameId blurb) { return FrGetChild(blurb, GM_BLURB_CHILD_LIST); }

bool pListEmpty(FrameId list) { return FrGetRelative(list, FR_REL_FIRST_CREATED, 0) == 0; }

void pAddLine(BlurbRec* r, const CharCliNotice& n) {
    const FrameId list = pList(r->frame);
    if (!list) return;
    // Checked before the list is touched, so a bad notice neither empties the list nor uses up a
    // child id.
    if (!n.text || !TextIsValidEncoded(n.text)) {
        LogPrintfA(kLogError, "GmBlurb: a notice line that is no text");
        return;
    }
    // CHAR_EVENT_CLEARED leaves the old lines in place while the window fades out; they go here,
    // when the next line arrives. A notice can also ask for the clear through its own flag.
    if ((r->flags & kFlagCleared) || (n.flags & kLineClears)) {
        r->flags &= ~kFlagCleared;
        FrSendMsg(list, CTLFRAMELIST_CLEAR, 0, 0);
    }
    // Read after the clear, because the line that follows one counts as first: it brings the sound
    // and has its bullet hidden. Of two lines added to an empty list, the first is sent 0 and the
    // second 1.
    const bool first = pListEmpty(list);
    if (first) r->flags |= kFlagSound;
    // The item carries the address of the caller's notice, which GmBlurbLineProc reads while the
    // line is created.
    const CtlFrameListAddItem add{0, r->nextLine++, GmBlurbLineProc, reinterpret_cast<FrWord>(&n)};
    FrameId line = 0;
    FrSendMsg(list, CTLFRAMELIST_ADDITEM, reinterpret_cast<FrWord>(&add),
              reinterpret_cast<FrWord>(&line));
    if (!line) line = FrGetChild(list, add.childId);
    if (line) FrSendMsg(line, GM_BLURB_LINE_SET_BULLET, first ? 0 : 1, 0);
}

// Both timers are killed first, or one left from an earlier show or hide would cut this one short.
// A repeat call restarts the full time: called again after 20 s, the window starts to fade at 41
// s.
void pShow(BlurbRec* r) {
    FrKillTimer(r->frame, kTimerHide);
    FrKillTimer(r->frame, kTimerHidden);
    FrFadeAlpha(r->frame, 0, 0, 1, kFadeSeconds);
    FrSetTimer(r->frame, kTimerHide, GM_BLURB_SHOWN_SECONDS);
    if (r->flags & kFlagSound) {
        r->flags &= ~kFlagSound;
        char16_t name[16];
        FileMakeName(GM_BLURB_SOUND_FILE, name);
        UiSoundPlay(name, 0);
    }
    FrActivate(r->frame);
}

// At once, the window turns invisible and the parent gets UI_QUEUE_NOTIFY_DONE. Otherwise a fade
// starts, the parent gets UI_QUEUE_NOTIFY_RELEASE, and kTimerHidden sends UI_QUEUE_NOTIFY_HIDE
// later.
void pHide(BlurbRec* r, bool notify, bool atOnce) {
    FrKillTimer(r->frame, kTimerHide);
    FrKillTimer(r->frame, kTimerHidden);
    if (atOnce) {
        FrFadeAlpha(r->frame, FR_FADE_FROM, 0, 0, 0);
        FrSetAlpha(r->frame, 0);
    } else {
        FrFadeAlpha(r->frame, 0, 1, 0, kFadeSeconds);
        // Keep this equal to kFadeSeconds, so that the parent hears of the hide when the fade
        // ends.
        FrSetTimer(r->frame, kTimerHidden, 1.0f);
    }
    if (notify)
        FrNotifyParent(r->frame, atOnce ? UI_QUEUE_NOTIFY_DONE : UI_QUEUE_NOTIFY_RELEASE, 0, 0);
}

void pNotice(BlurbRec* r, FrWord w) {
    const auto* n = reinterpret_cast<const CharCliNotice*>(w);
    if (!n) return;
    pAddLine(r, *n);
    // Starts as 1, so a parent that leaves the question unanswered lets the blurb show.
    FrWord current = 1;
    FrNotifyParent(r->frame, UI_QUEUE_NOTIFY_IS_CURRENT, 0, reinterpret_cast<FrWord>(&current));
    // The parent's handler may have destroyed the frame, and FR_MSG_DESTROY frees the record
    // behind r.
    if (!FrIsValid(r->frame)) return;
    if (current == 0) {
        // The sound waits for the next pShow, even when this line was not the first of its list.
        r->flags |= kFlagSound;
        FrNotifyParent(r->frame, UI_QUEUE_NOTIFY_REQUEUE, 0, 0);
        return;
    }
    pShow(r);
}

}  // namespace

uint32_t GmBlurbProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            BlurbRec* r = GmSkRecMake<BlurbRec>(msg);
            const FrameId list = FrCreate(msg->frameId, kStyleList, GM_BLURB_CHILD_LIST,
                                          CtlFrameListProc, 0, nullptr);
            if (list) FrSetMouseFlags(list, 0, 0xFFFFFFFFu);
            FrPushHandler(msg->frameId, UiCtlTip, 1);
            FrSubscribe(msg->frameId, CHAR_EVENT_NOTICE);
            FrSubscribe(msg->frameId, CHAR_EVENT_CLEARED);
            uint32_t cursor = 0;
            CharCliNotice n{};
            while (CharCliNoticeEnum(&cursor, &n)) pAddLine(r, n);
            FrSetAlpha(msg->frameId, 0);
            // With nothing to show the blurb leaves its queue once it is in it.
            if (!list || pListEmpty(list)) FrSetTimer(msg->frameId, kTimerEmpty, 0);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<BlurbRec>(msg);
            return 0;
        case GM_BLURB_SHOW:
            pShow(GmSkRecGet<BlurbRec>(msg));
            return 0;
        case UI_QUEUED_DISMISS_QUERY:
            // Answers 0 through w and fades out. No release is sent, but kTimerHidden still
            // reports the hide a second later.
            if (w) *reinterpret_cast<uint32_t*>(w) = 0;
            pHide(GmSkRecGet<BlurbRec>(msg), false, false);
            return 0;
        case FR_MSG_CLOSE_QUERY:
            pHide(GmSkRecGet<BlurbRec>(msg), true, true);
            return 1;
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (m && m->button == 0 && (m->modifiers & 1))
                pHide(GmSkRecGet<BlurbRec>(msg), true, true);
            return 0;
        }
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            if (!t) return 0;
            BlurbRec* r = GmSkRecGet<BlurbRec>(msg);
            // kTimerEmpty looks at the list again, because a notice may have arrived since
            // creation; the blurb then stays in its queue.
            if (t->timerId == kTimerHide)
                pHide(r, true, false);
            else if (t->timerId == kTimerHidden)
                FrNotifyParent(msg->frameId, UI_QUEUE_NOTIFY_HIDE, 0, 0);
            else if (t->timerId == kTimerEmpty && pListEmpty(pList(msg->frameId)))
                FrNotifyParent(msg->frameId, UI_QUEUE_NOTIFY_DONE, 0, 0);
            return 0;
        }
        case CHAR_EVENT_NOTICE:
            pNotice(GmSkRecGet<BlurbRec>(msg), w);
            return 0;
        case CHAR_EVENT_CLEARED: {
            BlurbRec* r = GmSkRecGet<BlurbRec>(msg);
            r->flags |= kFlagCleared;
            pHide(r, true, false);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (const FrameId list = pList(msg->frameId); m && list)
                FrSetPosition(list, {0, 0}, {m->clientWidth, m->clientHeight});
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrameId list = pList(msg->frameId);
            if (!m || !m->size || !list) return 0;
            // An offered width of 800 measures the list at 500, one of 300 at 300.
            const FrSize s = FrMeasure(list, {std::min(m->maxWidth, kMaxWidth), m->maxHeight});
            m->size[0] = s.width;
            m->size[1] = s.height;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

// Builds a text child and, unless the notice is a header, a bullet child. GM_BLURB_LINE_SET_BULLET
// therefore does nothing on a header.
uint32_t GmBlurbLineProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The create parameter arrives by address.
            const FrWord pw = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const auto* n = reinterpret_cast<const CharCliNotice*>(pw);
            GmSkRecMake<LineRec>(msg);
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            const bool header = n && (n->flags & kLineHeader);
            const FrameId text =
                FrCreate(msg->frameId, kStyleText, GM_BLURB_LINE_TEXT, CtlTextMlProc, 0, nullptr);
            if (text) {
                FrSetMouseFlags(text, 0, 0xFFFFFFFFu);
                FrSetFont(text, header ? kFontHeader : kFontItem);
                if (header)
                    FrSendMsg(text, CTLTEXTML_SETTEXTCOLOR, reinterpret_cast<FrWord>(kHeaderColour),
                              0);
                if (n && n->text) CtlTextMlSetText(text, n->text);
            }
            if (!header) {
                const FrameId bullet = FrCreate(msg->frameId, kStyleBullet, GM_BLURB_LINE_BULLET,
                                                UiCtlBullet, 0, nullptr);
                if (bullet) FrSendMsg(bullet, kBulletLook, 0, 0);
            }
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<LineRec>(msg);
            return 0;
        case GM_BLURB_LINE_SET_BULLET:
            if (const FrameId b = FrGetChild(msg->frameId, GM_BLURB_LINE_BULLET)) {
                FrShow(b, uint32_t(w));
                // The text starts where the bullet ends, so a change of the bullet's visibility
                // moves and resizes the text too.
                FrInvalidateLayout(msg->frameId);
            }
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            const float h = std::max(m->clientHeight - 2 * kLineMargin, 0.0f);
            float left = 0;
            const FrameId b = FrGetChild(msg->frameId, GM_BLURB_LINE_BULLET);
            if (b && FrIsVisible(b)) {
                // The bullet is a square at the lower left. With a client height of 20 and a font
                // height of 12, h is 16, the bullet sits at y 6 and the text starts at x 12.
                const float side = std::min(FrGetFontHeight(msg->frameId), h);
                FrSetPosition(b, {0, m->clientHeight - kLineMargin - side}, {side, side});
                left = side;
            }
            if (const FrameId t = FrGetChild(msg->frameId, GM_BLURB_LINE_TEXT))
                FrSetPosition(t, {left, kLineMargin}, {std::max(m->clientWidth - left, 0.0f), h});
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrameId t = FrGetChild(msg->frameId, GM_BLURB_LINE_TEXT);
            if (!m || !m->size || !t) return 0;
            const FrameId b = FrGetChild(msg->frameId, GM_BLURB_LINE_BULLET);
            // Mirrors the layout: with a font height of 12 and 500 offered, a visible bullet
            // leaves 488 for the text and is added back to the result.
            const float bullet = b && FrIsVisible(b) ? FrGetFontHeight(msg->frameId) : 0;
            const FrSize s = FrMeasure(t, {std::max(m->maxWidth - bullet, 0.0f), m->maxHeight});
            m->size[0] = s.width + bullet;
            m->size[1] = s.height + 2 * kLineMargin;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
