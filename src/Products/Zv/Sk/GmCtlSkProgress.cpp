/*
 * Shows a skill's picture beside a bar that fills over a given number of seconds, and lays fading
 * glows over the picture when the run ends or is stopped. GmCtlSkProgressProc makes the picture
 * and the bar on create; later messages find them again by child id and pass over a child that is
 * absent. When the control's rectangle changes, the record's lower-half flag is brought up to
 * date, and the next layout reads it to place the bar. Setting a skill and starting a run are
 * separate messages, and neither resets the other. Each glow is a child frame that runs its own
 * fade in SkProgressGlowProc.
 */
#include "Products/Zv/Sk/GmCtlSkProgress.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Sk/GmTipSkill.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"
#include "client/game/ConstSkill.h"
#include "Engine/frame/FrFrame.h"

namespace {

struct ProgressRec {
    FrameId frame;
    // The last id that pSkill found in the tables; GM_SK_PROGRESS_GET_SKILL answers with it.
    uint32_t skillId;
    // 1 while the control's centre lies in the lower half of the screen. Written by pLowerHalf and
    // read by pLayout.
    uint32_t lowerHalf;
};

// The create record of a glow and what the glow keeps of it.
struct GlowSpec {
    uint32_t file;
    uint32_t texWidth, texHeight;
    float border[4];
    // The fades are in seconds and the peak is an alpha. A fadeOut that is not finite sets no
    // timer, so such a glow stays at its peak.
    float fadeIn, peak, fadeOut;
};
struct GlowRec {
    FrameId frame;
    GlowSpec spec;
};
// Rises to alpha 0.8 in 0.2 s, then falls to 0 in 1.1 s: 1.3 s in all.
constexpr GlowSpec kGlowEnd = {155927, 16, 16, {8, 4, 8, 4}, 0.2f, 0.8f, 1.1f};
// A stop shows this glow and the next together: this one is over after 0.9 s, while the other is
// still rising until 1.3 s and is gone at 3.8 s.
constexpr GlowSpec kGlowStopA = {155929, 16, 16, {8, 4, 8, 4}, 0.2f, 1.0f, 0.7f};
constexpr GlowSpec kGlowStopB = {155931, 16, 16, {8, 4, 8, 4}, 1.3f, 0.7f, 2.5f};
// Bar looks (the colour bar's colours).
constexpr uint32_t kLookStop = 0, kLookEnd = 2, kLookRun = 3;
constexpr uint32_t kNotifyMouseDown = 5, kNotifyClick = 7;
constexpr uint32_t kFadeFromFirst = FR_FADE_FROM;

bool pPicture(FrameId frame) { return !FrTestStyle(frame, GM_SK_PROGRESS_BAR_ONLY); }

FrameId pBar(FrameId frame) { return FrGetChild(frame, GM_SK_PROGRESS_CHILD_BAR); }

// Starts a glow over the picture; a bar-only control has no picture and gets none. The spec goes
// over by address and the glow copies it while it is being created.
void pGlow(FrameId frame, uint32_t child, int32_t z, const GlowSpec& spec) {
    if (!pPicture(frame)) return;
    // A glow of the same id may remain from an earlier run. Removing it keeps the child id unique
    // and starts the fade again from zero.
    if (const FrameId old = FrGetChild(frame, child)) FrDestroy(old);
    const FrameId g =
        FrCreate(frame, 0, child, SkProgressGlowProc, reinterpret_cast<FrWord>(&spec), nullptr);
    if (!g) return;
    FrSetZOrder(g, z);
    // The new frame gets the picture's rectangle in pLayout, so a layout has to follow.
    FrInvalidateLayout(frame);
}

void pSetLook(FrameId bar, uint32_t look) { FrSendMsg(bar, UI_PROGRESS_SET_COLOR, look, 0); }

// The rate travels as the address of this parameter, which is valid only until the call returns.
void pSetRate(FrameId bar, float rate) {
    FrSendMsg(bar, CTLPROGRESS_SETTARGET, reinterpret_cast<FrWord>(&rate), 0);
}

void pLayout(ProgressRec* r, float width, float height) {
    const FrameId frame = r->frame;
    const bool picture = pPicture(frame);
    const FrameId bar = pBar(frame);
    float m = 0;
    // The bar decides its own height within the client size; with no bar the height stays 0.
    if (bar) m = FrMeasure(bar, {width, height}).height;
    const GmSkProgressLayout l = GmCtlSkProgressLayout(width, height, picture, m, r->lowerHalf);
    if (bar) FrSetPosition(bar, {l.bar[0], l.bar[1]}, {l.bar[2], l.bar[3]});
    if (!picture) return;
    if (const FrameId image = FrGetChild(frame, GM_SK_PROGRESS_CHILD_IMAGE)) {
        FrSetPosition(image, {l.image[0], l.image[1]}, {l.image[2], l.image[3]});
        // The tip is offset to the bar's outer edge so that it clears a stacked bar. With a 50 x
        // 50 picture and a bar 12 high, dy is 50 + 12 = 62 for a bar above and -12 for one below.
        const float dy = l.bar[1] - l.image[1] + (r->lowerHalf ? l.bar[3] : 0.0f);
        FrSetTipPlacement(image, 3, r->lowerHalf ? 3 : 10, {l.bar[0] - l.image[0], dy});
    }
    for (uint32_t c = 1; c <= 3; ++c)
        if (const FrameId g = FrGetChild(frame, c))
            FrSetPosition(g, {l.image[0], l.image[1]}, {l.image[2], l.image[3]});
}

// Keeps a stacked bar on the side with more room: above a control in the lower half of the screen,
// below it otherwise. On a screen 1080 high, a centre at 300 is under 540 and sets the flag.
void pLowerHalf(ProgressRec* r) {
    const FrameRect rect = FrRectGetFrame(r->frame);
    const float centre = (rect.bottom + rect.top) * 0.5f;
    const uint32_t lower = centre < FrRectGetScreen().height * 0.5f ? 1 : 0;
    // A move within the same half needs no new layout.
    if (lower == r->lowerHalf) return;
    r->lowerHalf = lower;
    FrInvalidateLayout(r->frame);
}

void pSkill(ProgressRec* r, uint32_t skill) {
    if (skill == r->skillId) return;
    // The range test comes first, so ConstSkillGet is not called with an id past the table.
    const ConstSkillRow* row = skill < CONST_SKILL_COUNT ? ConstSkillGet(skill) : nullptr;
    if (!row) {
        // An unknown id is logged and the skill shown before stays, with its picture, tooltip and
        // name.
        LogPrintfA(kLogError, "GmCtlSkProgress: skill %u not in the tables", skill);
        return;
    }
    r->skillId = skill;
    if (const FrameId image = FrGetChild(r->frame, GM_SK_PROGRESS_CHILD_IMAGE)) {
        FrSendMsg(image, GM_SK_IMAGE_SKILL, skill, 0);
        const SkTipData tip{skill, 0, 1, 0, 0};
        FrSetTip(image, 0, GmTipSkillProc, &tip, sizeof tip);
    }
    if (const FrameId bar = pBar(r->frame))
        FrSendMsg(bar, CTLPROGRESS_SETTEXT,
                  reinterpret_cast<FrWord>(TextEncodeId(row[CONST_SKILL_WORD_NAME])), 0);
}

}  // namespace

GmSkProgressLayout GmCtlSkProgressLayout(float width, float height, bool picture, float barHeight,
                                         bool lowerHalf) {
    GmSkProgressLayout l{};
    // The height test guards the division. A control at least 1.2 times as wide as high puts the
    // bar beside the picture: 200 x 40 with a bar measured 16 gives a 40 x 40 picture and a bar at
    // x 40, y 12, 160 wide.
    l.sideBySide = height > 0 && width / height >= 1.2f;
    const float s = picture ? std::min(width, height) : 0.0f;
    l.image[0] = 0;
    // y runs upward, so this aligns the picture with the top of the control.
    l.image[1] = height - s;
    l.image[2] = s;
    l.image[3] = s;
    if (l.sideBySide) {
        const float h = std::min(barHeight, height);
        l.bar[0] = s;
        l.bar[1] = height / 2 - h / 2;
        l.bar[2] = width - s;
        l.bar[3] = h;
    } else {
        l.bar[0] = 0;
        // Both stacked places can lie outside the control: in a 50 x 50 control a bar 12 high
        // starts at y 50 or at y -12.
        l.bar[1] = lowerHalf ? height : height - s - barHeight;
        l.bar[2] = s;
        l.bar[3] = barHeight;
    }
    return l;
}

uint32_t GmCtlSkProgressMaximum(float seconds) {
    // Written as a negation so that NaN also gives 0, along with zero and negative times.
    if (!(seconds > 0)) return 0;
    // Whole milliseconds first so that 1.25 s is 1250, not 1251 from rounding.
    const double ms = std::round(double(seconds) * 1000000.0) / 1000.0;
    // Any remaining part of a millisecond counts as a whole one: 0.0004 s gives 1. The cap comes
    // before the cast because converting a larger double to uint32_t is undefined; an infinite
    // time ends at the cap too.
    return uint32_t(std::min(std::ceil(ms), 4294967295.0));
}

uint32_t GmCtlSkProgressProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            GmSkRecMake<ProgressRec>(msg);
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            if (pPicture(msg->frameId)) {
                const FrameId image =
                    FrCreate(msg->frameId, FRAME_STYLE_RELAYOUT_PARENT, GM_SK_PROGRESS_CHILD_IMAGE,
                             GmCtlSkImageProc, 0, nullptr);
                if (image) FrSetZOrder(image, 1);
            }
            const FrameId bar = UiCtlProgressBarCreate(msg->frameId, 256, GM_SK_PROGRESS_CHILD_BAR);
            if (bar) {
                FrSetMouseFlags(bar, 0, 0xFFFFFFFFu);
                pSetLook(bar, kLookRun);
            }
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<ProgressRec>(msg);
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!n) return 0;
            // A press on a child goes to the parent under the click code, with both words
            // unchanged. An activation is passed on only when it comes from the bar.
            if (n->code == kNotifyMouseDown)
                FrNotifyParent(msg->frameId, kNotifyClick, n->word1, n->word2);
            else if (n->code == FR_NOTIFY_ACTIVATED && n->childId == GM_SK_PROGRESS_CHILD_BAR)
                FrNotifyParent(msg->frameId, FR_NOTIFY_ACTIVATED, n->word1, n->word2);
            return 0;
        }
        case FR_MSG_RECT_CHANGED:
            pLowerHalf(GmSkRecGet<ProgressRec>(msg));
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pLayout(GmSkRecGet<ProgressRec>(msg), m->clientWidth, m->clientHeight);
            return 0;
        }
        case GM_SK_PROGRESS_END:
        case GM_SK_PROGRESS_END_FULL: {
            const FrameId bar = pBar(msg->frameId);
            // Only the full ending touches the bar's amount: 1 of 1 is full wherever the run had
            // got to.
            if (msg->msgId == GM_SK_PROGRESS_END_FULL && bar) {
                CtlProgressSetMaximum(bar, 1);
                CtlProgressSetValue(bar, 1);
            }
            pGlow(msg->frameId, 1, 4, kGlowEnd);
            if (bar) {
                pSetLook(bar, kLookEnd);
                FrSendMsg(bar, UI_PROGRESS_PULSE_B, 0, 0);
            }
            return 0;
        }
        case GM_SK_PROGRESS_STOP: {
            const FrameId bar = pBar(msg->frameId);
            // A rate of 0 holds the bar at the point it had reached.
            if (bar) pSetRate(bar, 0);
            pGlow(msg->frameId, 2, 3, kGlowStopA);
            pGlow(msg->frameId, 3, 2, kGlowStopB);
            if (bar) {
                pSetLook(bar, kLookStop);
                FrSendMsg(bar, UI_PROGRESS_PULSE_A, 0, 0);
            }
            return 0;
        }
        case GM_SK_PROGRESS_GET_SKILL:
            ASSERTMSG(w, "GmCtlSkProgress: no out address");
            *reinterpret_cast<uint32_t*>(w) = GmSkRecGet<ProgressRec>(msg)->skillId;
            return 0;
        case GM_SK_PROGRESS_SKILL:
            pSkill(GmSkRecGet<ProgressRec>(msg), uint32_t(w));
            return 0;
        case GM_SK_PROGRESS_START: {
            float seconds = 0;
            // The seconds are a float behind an address, not a number in the word itself; a null
            // address counts as 0 seconds.
            if (w) std::memcpy(&seconds, reinterpret_cast<const void*>(w), sizeof seconds);
            if (const FrameId bar = pBar(msg->frameId)) {
                CtlProgressSetMaximum(bar, GmCtlSkProgressMaximum(seconds));
                CtlProgressSetValue(bar, 0);
                // The maximum is in milliseconds, so 1000 units a second fills the bar in the time
                // asked for: 1.25 s is 1250 units.
                pSetRate(bar, 1000.0f);
                pSetLook(bar, kLookRun);
            }
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t SkProgressGlowProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            GlowRec* r = GmSkRecMake<GlowRec>(msg);
            // The create parameter arrives by address: the address of the record.
            const FrWord spec = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            ASSERTMSG(spec, "SkProgressGlow: no record");
            // The glow keeps its own copy, since the timer and paint messages read the spec long
            // after creation.
            std::memcpy(&r->spec, reinterpret_cast<const void*>(spec), sizeof r->spec);
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            FrFadeAlpha(msg->frameId, kFadeFromFirst, 0, r->spec.peak, r->spec.fadeIn);
            // Timer 0 fires as the fade-in ends and starts the fade-out.
            if (std::isfinite(r->spec.fadeOut)) FrSetTimer(msg->frameId, 0, r->spec.fadeIn);
            return 0;
        }
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            // Fades from the alpha the frame has now, so there is no jump if the fade-in has not
            // quite reached its peak.
            if (t && t->timerId == 0)
                FrFadeAlpha(msg->frameId, 0, FrGetAlpha(msg->frameId), 0,
                            GmSkRecGet<GlowRec>(msg)->spec.fadeOut);
            return 0;
        }
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            const GlowRec* r = GmSkRecGet<GlowRec>(msg);
            // Draws only in a paint pass whose mask includes layer 5.
            if (!p || !(p->layerMask & (1u << 5))) return 0;
            const float rect[4] = {0, 0, p->width, p->height};
            const uint32_t tex[2] = {r->spec.texWidth, r->spec.texHeight};
            FrContentAddBorder(msg->frameId, rect, r->spec.border, UiArtFileName(r->spec.file).text,
                               tex, 7, 18, 5, nullptr);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<GlowRec>(msg);
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}
