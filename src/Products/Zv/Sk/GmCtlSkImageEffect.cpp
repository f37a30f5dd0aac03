// The skill picture's effect frames.
#include "Products/Zv/Sk/GmCtlSkImageEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Random.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"
#include "Engine/frame/FrFrame.h"

namespace {

// One animation frame lasts 1/16 s, so the 16-frame loops below repeat about once a second.
constexpr float kFrameSeconds = 0.0625f;
// Blinking starts when this many seconds of the countdown are left.
constexpr float kBlinkWindow = 4.0f;

// One record per clock frame, reached through the frame's instance slot. It owns both the clock
// and the model built from it.
struct ClockRec {
    FrameId frame;
    GmClock* clock;
    HGrModel model;
};

}  // namespace

// The instance slot is filled on create and emptied on destroy. Start and tick use it without a
// check, so they may only arrive between the two.
uint32_t GmSkEffectClockProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto** slot = reinterpret_cast<ClockRec**>(msg->instance);
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(slot && !*slot, "SkEffectClock: created twice");
            // Placement new over ALLOCZERO memory pairs with FREE in the destroy case. No
            // destructor runs there, which works because the record holds only plain values and
            // handles.
            auto* r = new (ALLOCZERO(sizeof(ClockRec))) ClockRec{};
            r->frame = msg->frameId;
            r->clock = GmClockCreate(0);
            // The model covers the square from 0 to 1. Paint scales it to the frame, so a resize
            // needs no new model.
            const float unit[4] = {0, 0, 1, 1};
            r->model = GmClockCreateModel(r->clock, unit);
            *slot = r;
            return 0;
        }
        case FR_MSG_DESTROY:
            if (slot && *slot) {
                // The model was made from the clock, so it is released before the clock goes.
                HandleCloseSafe((*slot)->model);
                GmClockDestroy((*slot)->clock);
                FREE(*slot);
                *slot = nullptr;
            }
            return 0;
        case GM_SK_EFFECT_CLOCK_START: {
            ASSERTMSG(w, "SkEffectClock: no times");
            float times[2];
            std::memcpy(times, reinterpret_cast<const void*>(w), sizeof(times));
            // The clock counts time passed, while the message carries time left. With 3 s left of
            // 10 s, elapsed is 7. A remaining time above the total gives 0, not a negative time.
            const float elapsed = std::max(times[1] - times[0], 0.0f);
            GmClockSetTime((*slot)->clock, elapsed, times[1]);
            // Ticks are wanted only while the clock runs, so the subscription starts here and ends
            // with the clock.
            FrSubscribe(msg->frameId, FR_MSG_TIME_TICK);
            FrInvalidateLayers(msg->frameId, 1);
            return 0;
        }
        case FR_MSG_TIME_TICK: {
            float dt = 0;
            // A tick without an address counts as no time passed.
            if (w) std::memcpy(&dt, reinterpret_cast<const void*>(w), sizeof(dt));
            if (!GmClockAdvance((*slot)->clock, dt)) {
                // The subscription is dropped before the parent is told. In the other order, a
                // parent that restarts the clock while handling the notice would lose the new
                // subscription.
                FrUnsubscribe(msg->frameId, FR_MSG_TIME_TICK);
                FrNotifyParent(msg->frameId, GM_SK_EFFECT_CLOCK_ENDED, 0, 0);
            }
            return 0;
        }
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            // The clock lies on layer 0 alone, so a pass without bit 0 in its mask adds nothing.
            if (!p || !(p->layerMask & 1) || !*slot || !(*slot)->model) return 0;
            const Vector3 scale = {p->width, p->height, 1}, origin = {0, 0, 0};
            GrTransPush(GR_STACK_WORLD);
            // Starting from identity keeps any enclosing world matrix out of the scale. The unit
            // square then spans exactly 0 to width and 0 to height.
            GrTransIdentity(GR_STACK_WORLD);
            GrTransScaleTranslate(GR_STACK_WORLD, &scale, &origin);
            // The transform is set while the scale is still on the stack, so the pop has to follow
            // it.
            GrModelSetTransform((*slot)->model, 0);
            GrTransPop(GR_STACK_WORLD, 1);
            HFrModel m = (*slot)->model;
            FrContentAddItems(msg->frameId, 1, &m, 0);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

// Folds several key code ranges onto the 22 images of the key label sheet. Codes 49-57 and 96-104
// share images 0-8, so 50 and 97 both give 1. Codes 48 and 95 share image 9. Codes 32-43 take
// images 10-21, so 32 gives 10 and 43 gives 21. Other codes up to 117 give -1.
int32_t GmSkEffectKeyImage(uint32_t keyCode) {
    ASSERTMSG(keyCode <= 117, "SkEffectKeyLabel: key code out of range");
    if (keyCode >= 49 && keyCode <= 57) return int32_t(keyCode - 49);
    if (keyCode >= 96 && keyCode <= 104) return int32_t(keyCode - 96);
    if (keyCode == 48 || keyCode == 95) return 9;
    if (keyCode >= 32 && keyCode <= 43) return int32_t(keyCode - 22);
    return -1;
}

// Starts with a full fill and an endless countdown, so nothing blinks until
// GmSkEffectAdrenalineCountdown is called. The mask keeps the frame within the 16 images: 18
// becomes 2.
GmSkEffectAdrenaline GmSkEffectAdrenalineMake(uint32_t frame, float phase) {
    return {1.0f, frame & 15, phase, INFINITY, 0, 0};
}

// Runs two independent timers over the same dt: the frame loop, which goes on in every state, and
// the countdown, which acts only while finite and above 0.
bool GmSkEffectAdrenalineTick(GmSkEffectAdrenaline* a, float dt) {
    bool repaint = false;
    a->phase += dt;
    if (a->phase >= kFrameSeconds) {
        a->frame = (a->frame + 1) % 16;
        // The phase restarts at 0 and the excess is dropped, so a long tick moves the loop by a
        // single frame. A dt of 0.2 s advances one frame, not three.
        a->phase = 0;
        repaint = true;
    }
    if (a->countdown > 0 && !std::isinf(a->countdown)) {
        a->countdown -= dt;
        if (a->countdown <= 0) {
            // On expiry the fill stays hidden. A countdown of 0 keeps this branch from running
            // again, and only a new countdown or a new record clears blink.
            a->blink = 1;
            a->countdown = 0;
            return true;
        }
        // nextBlink is a threshold on the falling countdown, not a point in time, and it moves
        // down after each toggle.
        if (a->countdown <= a->nextBlink) {
            a->blink = !a->blink;
            // The step is an eighth of the time left, held between 1/16 s and 1/3 s, so blinking
            // quickens towards the end. At 4 s left, 0.5 is cut to 0.333 and the next toggle comes
            // at 3.667. At 1 s left the step is 0.125. Below 0.5 s it stays at 0.0625.
            const float step = std::clamp(a->countdown * 0.125f, kFrameSeconds, 0.33333334f);
            a->nextBlink = std::max(0.0f, a->countdown - step);
            repaint = true;
        }
    }
    return repaint;
}

// A countdown of 10 s first blinks at 4 s left. One of 2 s starts at or below the window, so its
// first tick already toggles. Zero, a negative time or infinity leaves the fill shown and steady,
// because the tick then skips the countdown.
void GmSkEffectAdrenalineCountdown(GmSkEffectAdrenaline* a, float seconds) {
    a->countdown = std::max(0.0f, seconds);
    a->nextBlink = std::min(a->countdown, kBlinkWindow);
    a->blink = 0;
}

// The result is a length above y0. With a fraction of 0.25 and a height of 64 the fill is 16 high.
// While blinked off it is 0, which makes the paint add no image.
float GmSkEffectAdrenalineSplit(const GmSkEffectAdrenaline& a, float y0, float y1) {
    return a.blink ? 0.0f : (y1 - y0) * a.fraction;
}

// Scales the time left to the bar's range and gives the drain as a negative rate per second. For 5
// s left of 20 s on a maximum of 10000, value is 2500 and drain is -500, which reaches 0 after
// those 5 s.
void GmSkEffectDurationValues(float remaining, float total, uint32_t maximum, uint32_t* value,
                              float* drain) {
    // Endless time is tested before the total, so an endless effect with a total of 0 still shows
    // a full bar.
    if (std::isinf(remaining)) {
        *value = maximum;
        *drain = 0;
        return;
    }
    // This also keeps the divisions below from dividing by zero.
    if (total <= 0) {
        *value = 0;
        *drain = 0;
        return;
    }
    *value = uint32_t(std::floor(float(maximum) * remaining / total));
    *drain = -(float(maximum) / total);
}

// ---- The image effects -----------------------------------------------------------------

namespace {

// Describes one image list for pLoad. The sheet must hold at least `images` cells: 64 x 64 cells
// in a 256 x 256 texture give 4 x 4 = 16. `drawn` is read only by the static effects.
struct ListSpec {
    uint32_t childId;
    uint32_t format, stageOp, flags;
    uint32_t cell[2], texture[2];
    uint32_t file, images, drawn;
};
// The static effects' lists by child id, and the image each draws.
constexpr ListSpec kStatic[] = {
    {GM_SK_EFFECT_DISABLED, 0, 7, 410, {32, 32}, {64, 64}, 157942, 4, 3},
    {GM_SK_EFFECT_MARK, 2, 7, 384, {56, 56}, {64, 64}, 265557, 1, 0},
    {GM_SK_EFFECT_HIGHLIGHT, 21, 14, 0x100180, {64, 64}, {64, 64}, 144753, 1, 0},
    {GM_SK_EFFECT_CASTING, 0, 7, 410, {32, 32}, {64, 64}, 157942, 4, 1},
    {GM_SK_EFFECT_READY, 21, 14, 0x100180, {64, 64}, {64, 64}, 143776, 1, 0},
    {GM_SK_EFFECT_DROP, 2, 7, 410, {56, 56}, {64, 64}, 265562, 1, 0},
};
// The 22 images match the results 0-21 of GmSkEffectKeyImage, so the count and that mapping change
// together.
constexpr ListSpec kKeyLabel = {GM_SK_EFFECT_KEY, 17, 7, 10, {24, 24}, {128, 128}, 143032, 22, 0};
// The 16 images here and in the fill's list match the frame counters, which wrap at 16.
constexpr ListSpec kPulse = {GM_SK_EFFECT_ACTIVE, 21,     14, 0x100180, {64, 64},
                             {256, 256},          143774, 16, 0};
constexpr ListSpec kFill = {
    GM_SK_EFFECT_ADRENALINE, 15, 13, 394, {64, 64}, {256, 256}, 143772, 16, 0};
constexpr uint32_t kWhitenFile = 122685;
constexpr ListSpec kDownload = {
    GM_SK_EFFECT_DOWNLOAD, 19, 7, 410, {56, 56}, {64, 64}, 257172, 1, 0};

// The rings and the pulse (flag bit 20) are laid over the picture: their
// material takes that flag too, which sorts and blends it as an overlay;
// without it the clear texels of the ring drew opaque black over the picture.
constexpr uint32_t kOverlayFlag = 0x100000;

// The caller owns the returned list and gives it back through pClose. A null list skips the
// material flag and is returned as it is.
HFrameImageList pLoad(const ListSpec& s) {
    const HFrameImageList list =
        UiArtLoadImageList(s.format, s.stageOp, s.flags, s.cell, s.texture, s.file, s.images);
    if (list && (s.flags & kOverlayFlag)) FrImageListSetMaterialFlags(list, kOverlayFlag, 0);
    return list;
}

// A list whose file could not be opened is null: the effect then draws nothing.
void pClose(HFrameImageList* list) {
    // Clearing the handle after the release makes a second close harmless and makes a later paint
    // draw nothing.
    if (*list) FrImageListDestroy(*list);
    *list = nullptr;
}

// Runs parallel to kStatic: list i belongs to entry i, so one index serves both the loading and
// the drawing.
struct StaticLists {
    HFrameImageList lists[std::size(kStatic)];
};
StaticLists& pStatic() {
    static StaticLists s{};
    return s;
}
// The slots are shared by all frames of a class. Each belongs to one procedure, which fills it on
// class start and closes it on class stop. The index is not checked, so a sixth list also needs a
// larger array.
HFrameImageList& pList(uint32_t which) {
    static HFrameImageList lists[5] = {};  // key label, pulse, fill, whiten, download
    return lists[which];
}

// Common paint step of the single-image effects: it spreads the image over the whole frame, on
// layer 0 only.
void pDraw(FrameId frame, const FramePaintInfo* p, HFrameImageList list, uint32_t image) {
    if (!p || !(p->layerMask & 1) || !list) return;
    const float rect[4] = {0, 0, p->width, p->height};
    FrContentAddImage(frame, rect, list, image, 0, nullptr);
}

const FramePaintInfo* pPaint(FrWord w) { return reinterpret_cast<const FramePaintInfo*>(w); }

// Reads one float from the address in a message word, or 0 for no address. The fill also reads its
// fraction this way, not just times.
float pSeconds(FrWord w) {
    float dt = 0;
    if (w) std::memcpy(&dt, reinterpret_cast<const void*>(w), sizeof(dt));
    return dt;
}

// A key code without an image, such as the initial 117, makes the label draw nothing.
struct KeyRec {
    FrameId frame;
    uint32_t keyCode;
};
struct PulseRec {
    FrameId frame;
    uint32_t animFrame;
    float phase;
};
// Wraps the plain fill state, so that its rules work without a frame or messages.
struct FillRec {
    FrameId frame;
    GmSkEffectAdrenaline a;
};

}  // namespace

// One procedure serves several child ids and keeps no record per frame. The frame's own child id
// picks the list at paint time.
uint32_t GmSkEffectStaticProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            // The lists of all ids are loaded together, since the class start does not depend on a
            // particular child.
            for (size_t i = 0; i < std::size(kStatic); ++i) pStatic().lists[i] = pLoad(kStatic[i]);
            return 0;
        case FR_MSG_CLASS_STOP:
            for (HFrameImageList& list : pStatic().lists) pClose(&list);
            return 0;
        case FR_MSG_PAINT: {
            const uint32_t id = FrGetChildId(msg->frameId);
            // An id that is not in the table matches nothing and draws nothing.
            for (size_t i = 0; i < std::size(kStatic); ++i)
                if (kStatic[i].childId == id)
                    pDraw(msg->frameId, pPaint(w), pStatic().lists[i], kStatic[i].drawn);
            return 0;
        }
        default:
            return 0;
    }
}

// Builds its list by hand from a single texture instead of using pLoad, and tints the image at
// paint time.
uint32_t GmSkEffectWhitenProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_START: {
            static const uint32_t kCell[2] = {56, 56};
            pList(3) = FrImageListCreate(15, 7, 410, kCell, 1);
            char16_t name[8] = {};
            FileMakeName(FileId(kWhitenFile), name);
            HGrTexture t = GrTextureCreateFromFile(name, 16);
            static const uint32_t kOrigin[2] = {0, 0};
            if (pList(3) && t) {
                // Paint always asks for image 0, so this must stay the first index taken from the
                // new list.
                const uint32_t index = FrImageListAllocIndex(pList(3));
                FrImageListSetImage(pList(3), index, t, kOrigin, 0, 0);
            }
            // The local texture handle is given up here whether or not the texture went into the
            // list.
            HandleCloseSafe(t);
            return 0;
        }
        case FR_MSG_CLASS_STOP:
            pClose(&pList(3));
            return 0;
        case FR_MSG_PAINT: {
            const FramePaintInfo* p = pPaint(w);
            if (!p || !(p->layerMask & 1) || !pList(3)) return 0;
            const float rect[4] = {0, 0, p->width, p->height};
            // The colour is set on the model of this one image, so the add call must hand that
            // model back. If it stays null, the tint is skipped.
            HFrModel model = nullptr;
            FrContentAddImage(msg->frameId, rect, pList(3), 0, 0, &model);
            // Bytes B, G, R, A = 255, 255, 255, 128.
            const uint32_t colour = 0x80FFFFFFu;
            if (model) GrModelSetColor(model, &colour);
            return 0;
        }
        default:
            return 0;
    }
}

// Stores a key code per frame and turns it into an image only when painting, so a change of key
// needs just a repaint.
uint32_t GmSkEffectKeyLabelProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pList(0) = pLoad(kKeyLabel);
            return 0;
        case FR_MSG_CLASS_STOP:
            pClose(&pList(0));
            return 0;
        case FR_MSG_CREATE:
            // 117 is the highest code accepted, and it has no image. A new label is therefore
            // blank until a key is set.
            GmSkRecMake<KeyRec>(msg)->keyCode = 117;
            return 0;
        case FR_MSG_DESTROY:
            GmSkRecFree<KeyRec>(msg);
            return 0;
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                // The label asks for 24 units each way but never more than it is offered.
                m->size[0] = std::min(m->maxWidth, 24.0f);
                m->size[1] = std::min(m->maxHeight, 24.0f);
            }
            return 0;
        }
        case GM_SK_EFFECT_KEY_SET: {
            KeyRec* r = GmSkRecFind<KeyRec>(msg);
            ASSERTMSG(r && w <= 117, "SkEffectKeyLabel: key code out of range");
            // Setting the same code again causes no repaint.
            if (r->keyCode != uint32_t(w)) {
                r->keyCode = uint32_t(w);
                FrInvalidateLayers(msg->frameId, 1);
            }
            return 0;
        }
        case FR_MSG_PAINT: {
            const KeyRec* r = GmSkRecFind<KeyRec>(msg);
            // A missing record is treated like a key without an image.
            const int32_t image = r ? GmSkEffectKeyImage(r->keyCode) : -1;
            if (image >= 0) pDraw(msg->frameId, pPaint(w), pList(0), uint32_t(image));
            return 0;
        }
        default:
            return 0;
    }
}

// Loops through the 16 images for as long as the frame lives, with nothing to start or stop it.
uint32_t GmSkEffectPulseProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pList(1) = pLoad(kPulse);
            return 0;
        case FR_MSG_CLASS_STOP:
            pClose(&pList(1));
            return 0;
        case FR_MSG_CREATE: {
            PulseRec* r = GmSkRecMake<PulseRec>(msg);
            // Random frame and phase keep pulses that are created together from running in step.
            r->animFrame = RandomInt() & 15;
            r->phase = float(RandomFloat()) * kFrameSeconds;
            FrSubscribe(msg->frameId, FR_MSG_TIME_TICK);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<PulseRec>(msg);
            return 0;
        case FR_MSG_TIME_TICK: {
            PulseRec* r = GmSkRecFind<PulseRec>(msg);
            if (!r) return 0;
            r->phase += pSeconds(w);
            // Same stepping as the fill: at most one frame per tick, and the rest of the time is
            // dropped. Repaints come only when the image changes, not on every tick.
            if (r->phase >= kFrameSeconds) {
                r->animFrame = (r->animFrame + 1) % 16;
                r->phase = 0;
                FrInvalidateLayers(msg->frameId, 1);
            }
            return 0;
        }
        case FR_MSG_PAINT:
            if (const PulseRec* r = GmSkRecFind<PulseRec>(msg))
                pDraw(msg->frameId, pPaint(w), pList(1), r->animFrame);
            return 0;
        default:
            return 0;
    }
}

// Connects messages to the fill functions above: ticks go to GmSkEffectAdrenalineTick, countdowns
// to GmSkEffectAdrenalineCountdown, and paint takes its height from GmSkEffectAdrenalineSplit.
uint32_t GmSkEffectAdrenalineProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pList(2) = pLoad(kFill);
            return 0;
        case FR_MSG_CLASS_STOP:
            pClose(&pList(2));
            return 0;
        case FR_MSG_CREATE: {
            FillRec* r = GmSkRecMake<FillRec>(msg);
            r->a = GmSkEffectAdrenalineMake(RandomInt() & 15, float(RandomFloat()) * kFrameSeconds);
            FrSubscribe(msg->frameId, FR_MSG_TIME_TICK);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<FillRec>(msg);
            return 0;
        case FR_MSG_TIME_TICK:
            if (FillRec* r = GmSkRecFind<FillRec>(msg))
                if (GmSkEffectAdrenalineTick(&r->a, pSeconds(w)))
                    FrInvalidateLayers(msg->frameId, 1);
            return 0;
        case GM_SK_EFFECT_FILL_FRACTION: {
            FillRec* r = GmSkRecFind<FillRec>(msg);
            // The clamp keeps the fill inside the picture. A null address reads as 0 and empties
            // the fill.
            const float f = std::clamp(pSeconds(w), 0.0f, 1.0f);
            if (r && f != r->a.fraction) {
                r->a.fraction = f;
                FrInvalidateLayers(msg->frameId, 1);
            }
            return 0;
        }
        case GM_SK_EFFECT_FILL_COUNTDOWN:
            ASSERTMSG(w, "SkEffectAdrenaline: countdown without its seconds");
            if (FillRec* r = GmSkRecFind<FillRec>(msg))
                GmSkEffectAdrenalineCountdown(&r->a, pSeconds(w));
            return 0;
        case FR_MSG_PAINT: {
            const FillRec* r = GmSkRecFind<FillRec>(msg);
            const FramePaintInfo* p = pPaint(w);
            if (!r || !p || !(p->layerMask & 1) || !pList(2)) return 0;
            // With 0 as the lower edge, the returned length is also the y coordinate of the split.
            const float split = GmSkEffectAdrenalineSplit(r->a, 0, p->height);
            // The fill rises from the bottom edge to the split; above it the
            // picture stays clear.
            const float below[4] = {0, 0, p->width, split};
            // A split of 0 means an empty fill or one blinked off, and an empty rectangle is not
            // sent.
            if (split > 0) FrContentAddImage(msg->frameId, below, pList(2), r->a.frame, 0, nullptr);
            return 0;
        }
        default:
            return 0;
    }
}

// ---- The duration bar (child 3) ---------------------------------------------------------------

uint32_t GmSkEffectDurationBarProc(FrameMsg* msg, FrWord w, FrWord l) {
    // The progress bar is the only child this procedure creates, and the other cases find it again
    // as child 0.
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrameId bar =
                FrCreate(f, FRAME_STYLE_RELAYOUT_PARENT, 0, UiCtlProgressSpring, 0, nullptr);
            // The wide range lets the bar empty in fine steps, 0.01% of its length each.
            FrSendMsg(bar, CTLPROGRESS_SETMAX, 10000, 0);
            FrSendMsg(bar, CTLPROGRESS_SETVALUE, 0, 0);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            const FrameId bar = FrGetChild(f, 0);
            if (!m || !bar) return 0;
            // 85% of the picture's width, centred, just above its lower edge.
            const float width = 0.85f * m->clientWidth;
            // The width is fixed first, and the bar then reports the height it wants for it.
            const float height = FrMeasure(bar, FrSize{width, m->clientHeight}).height;
            const float u = FrGetSnapUnit();
            // The offset is rounded down to a whole snap unit. With a height of 64 and a unit of
            // 1, 2.56 becomes 2. Without a snap unit the bar sits on the lower edge, which also
            // avoids dividing by 0.
            const float y = u > 0 ? std::floor(0.04f * m->clientHeight / u) * u : 0;
            FrSetPosition(bar, FrPoint{0.5f * m->clientWidth - 0.5f * width, y},
                          FrSize{width, height});
            return 0;
        }
        case GM_SK_EFFECT_DURATION_COLOUR:
            if (w) FrSendMsg(FrGetChild(f, 0), UI_PROGRESS_SET_FILL, w, 0);
            return 0;
        case GM_SK_EFFECT_DURATION_SET: {
            const FrameId bar = FrGetChild(f, 0);
            if (!w || !bar) return 0;
            const auto* pair = reinterpret_cast<const float*>(w);
            uint32_t maximum = 0, old = 0, value = 0;
            // The maximum is asked from the bar instead of repeating 10000 here, so the range is
            // set in one place only.
            FrSendMsg(bar, CTLPROGRESS_GETMAX, 0, reinterpret_cast<FrWord>(&maximum));
            // The old value has to be read before the new one is set, because the kick depends on
            // comparing them.
            FrSendMsg(bar, CTLPROGRESS_GETVALUE, 0, reinterpret_cast<FrWord>(&old));
            float drain = 0;
            GmSkEffectDurationValues(pair[0], pair[1], maximum, &value, &drain);
            // Only a rise kicks the bar, such as when an effect is renewed. A falling or equal
            // value is set without it.
            if (value > old) FrSendMsg(bar, UI_PROGRESS_KICK, 0, 0);
            FrSendMsg(bar, CTLPROGRESS_SETVALUE, value, 0);
            // The rate is a float and travels by address. It is a local, so the address is good
            // only during this call.
            FrSendMsg(bar, CTLPROGRESS_SETTARGET, reinterpret_cast<FrWord>(&drain), 0);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

// ---- The download placeholder (child 7) -------------------------------------------------------

uint32_t GmSkEffectDownloadProc(FrameMsg* msg, FrWord w, FrWord l) {
    // Checks once a second whether the picture has arrived. The file id is kept in the frame's
    // user data, so there is no record to free.
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pList(4) = pLoad(kDownload);
            return 0;
        case FR_MSG_CLASS_STOP:
            pClose(&pList(4));
            return 0;
        case FR_MSG_CREATE: {
            // The message word is the address of the creation argument, not the argument itself,
            // hence the extra read.
            const uint32_t file = w ? uint32_t(*reinterpret_cast<const FrWord*>(w)) : 0;
            ASSERTMSG(file != 0, "SkEffectDownload: no file id");
            FrSetUserData(f, file);
            FrSetTimer(f, 0, 1.0f);
            return 0;
        }
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            if (!t || t->timerId != 0) return 0;
            // The timer is stopped first and set again only if the file is still absent. Once the
            // fade has begun no further check runs, so the fade cannot start twice.
            FrKillTimer(f, 0);
            // Once the picture is in the archive the placeholder fades out.
            if (FileArchiveHasDefault() && FileStreamExists(nullptr, FileId(FrGetUserData(f)), 0))
                FrFadeAlpha(f, 0, 1.0f, 0.0f, 1.5f);  // stays, invisible, until the picture changes
            else
                FrSetTimer(f, 0, 1.0f);
            return 0;
        }
        case FR_MSG_PAINT:
            pDraw(f, pPaint(w), pList(4), 0);
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}

// ---- The requirement icons (child 13) ---------------------------------------------------------

namespace {

// The order must follow the GM_SK_REQ_SHEET values, because a draw's sheet number indexes this
// table directly.
constexpr ListSpec kReqSheets[] = {
    {GM_SK_EFFECT_REQUIREMENTS, 0, 7, 410, {32, 32}, {128, 64}, 164476, 6, 0},
    {GM_SK_EFFECT_REQUIREMENTS, 0, 7, 410, {32, 32}, {128, 64}, 164477, 6, 0},
    {GM_SK_EFFECT_REQUIREMENTS, 19, 7, 410, {21, 64}, {128, 128}, 158160, 9, 0},
    {GM_SK_EFFECT_REQUIREMENTS, 0, 7, 410, {56, 56}, {64, 64}, 158162, 1, 0},
};
HFrameImageList& pReqSheet(uint32_t sheet) {
    static HFrameImageList lists[std::size(kReqSheets)] = {};
    return lists[sheet];
}

// The values 6, 6 and 9 stand for no kind, no target and no weapon.
struct ReqRec {
    FrameId frame;
    uint32_t state[4];  // kind, target, weapon, unmet
};

}  // namespace

// Fills `out` with the cover, the kind icon in the upper right and one icon at the left, and
// returns how many were written. For a 56 x 56 picture, the kind icon takes {24, 24, 56, 56} and
// the target icon {0, 24, 32, 56}, exactly their 32 x 32 cells. The weapon icon takes {0, -8, 21,
// 56}, so it reaches 8 below the picture.
uint32_t GmSkEffectRequirementDraws(uint32_t kind, uint32_t target, uint32_t weapon, uint32_t unmet,
                                    const float rect[4], GmSkReqDraw out[3]) {
    // These tables turn a state value into a cell of its sheet. They have no entry for the "none"
    // values, so those must be tested before the lookup.
    static const uint32_t kKindImage[6] = {3, 0, 1, 2, 4, 5};
    static const uint32_t kWeaponImage[9] = {3, 0, 4, 2, 5, 7, 8, 6, 1};
    static const uint32_t kTargetImage[5] = {3, 0, 1, 2, 4};
    // Target 5 is refused because the target table ends at 4 and 6 already means none.
    ASSERTMSG(kind <= 6 && target <= 6 && weapon <= 9 && target != 5,
              "SkEffectRequirements: index out of range");
    const float x1 = rect[2], y1 = rect[3], W = rect[2] - rect[0], H = rect[3] - rect[1];
    ASSERTMSG(W > 0 && H > 0, "SkEffectRequirements: empty paint rectangle");
    uint32_t n = 0;
    if (unmet) out[n++] = {GM_SK_REQ_SHEET_COVER, 0, 0, {rect[0], rect[1], x1, y1}};
    if (kind != 6)
        out[n++] = {
            GM_SK_REQ_SHEET_KIND, kKindImage[kind], 5, {x1 - W * 4 / 7, y1 - H * 4 / 7, x1, y1}};
    // Weapon and target share the left side, and a weapon wins. This is why at most three draws
    // are written.
    if (weapon != 9)
        out[n++] = {
            GM_SK_REQ_SHEET_WEAPON, kWeaponImage[weapon], 5, {0, y1 - H * 8 / 7, W * 0.375f, y1}};
    else if (target != 6)
        out[n++] = {
            GM_SK_REQ_SHEET_TARGET, kTargetImage[target], 5, {0, y1 - H * 4 / 7, W * 4 / 7, y1}};
    return n;
}

uint32_t GmSkEffectRequirementsProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            for (uint32_t i = 0; i < std::size(kReqSheets); ++i)
                pReqSheet(i) = pLoad(kReqSheets[i]);
            return 0;
        case FR_MSG_CLASS_STOP:
            for (uint32_t i = 0; i < std::size(kReqSheets); ++i) pClose(&pReqSheet(i));
            return 0;
        case FR_MSG_CREATE: {
            ReqRec* r = GmSkRecMake<ReqRec>(msg);
            // A new frame has no icons but counts as unmet, so it shows only the cover until its
            // first state arrives.
            r->state[0] = 6;
            r->state[1] = 6;
            r->state[2] = 9;
            r->state[3] = 1;
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<ReqRec>(msg);
            return 0;
        case GM_SK_EFFECT_REQ_GET_UNMET: {
            const ReqRec* r = GmSkRecFind<ReqRec>(msg);
            ASSERTMSG(w, "SkEffectRequirements: no out address");
            // Without a record the answer is 0, so the caller's value is written in every case.
            const uint32_t unmet = r ? r->state[3] : 0;
            std::memcpy(reinterpret_cast<void*>(w), &unmet, sizeof(unmet));
            return 0;
        }
        case GM_SK_EFFECT_REQ_SET: {
            ReqRec* r = GmSkRecFind<ReqRec>(msg);
            ASSERTMSG(w, "SkEffectRequirements: no state");
            uint32_t s[4];
            std::memcpy(s, reinterpret_cast<const void*>(w), sizeof(s));
            ASSERTMSG(s[0] <= 6 && s[1] <= 6 && s[2] <= 9,
                      "SkEffectRequirements: index out of range");
            // Held as a uint32_t because its four bytes are copied to the caller below. It stays 0
            // when there is no record to change.
            const uint32_t changed = r && std::memcmp(s, r->state, sizeof(s)) != 0;
            if (changed) {
                std::memcpy(r->state, s, sizeof(s));
                // Layer 0 carries the cover and layer 5 the icons, so both must be repainted.
                FrInvalidateLayers(msg->frameId, 1u | (1u << 5));
            }
            if (l) std::memcpy(reinterpret_cast<void*>(l), &changed, sizeof(changed));
            return 0;
        }
        case FR_MSG_PAINT: {
            const ReqRec* r = GmSkRecFind<ReqRec>(msg);
            const FramePaintInfo* p = pPaint(w);
            // An empty frame is left out here, because GmSkEffectRequirementDraws asserts a
            // positive size.
            if (!r || !p || !(p->width > 0 && p->height > 0)) return 0;
            const float rect[4] = {0, 0, p->width, p->height};
            GmSkReqDraw draws[3];
            const uint32_t n = GmSkEffectRequirementDraws(r->state[0], r->state[1], r->state[2],
                                                          r->state[3], rect, draws);
            for (uint32_t i = 0; i < n; ++i) {
                const GmSkReqDraw& d = draws[i];
                // A pass may ask for only some layers, so each draw is matched to the mask on its
                // own. A sheet that failed to load drops only its own image.
                if (!(p->layerMask & (1u << d.layer)) || !pReqSheet(d.sheet)) continue;
                FrContentAddImage(msg->frameId, d.rect, pReqSheet(d.sheet), d.image, d.layer,
                                  nullptr);
            }
            return 0;
        }
        default:
            return 0;
    }
}
