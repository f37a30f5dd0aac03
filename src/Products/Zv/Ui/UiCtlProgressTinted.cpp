/*
 * Draws a progress bar on top of CtlProgressProc, using colour records shared by the whole class.
 * pClassStart fills the records from art files and pClassStop closes them, while each frame owns a
 * CTinted with its kind, variant, second level, pips, highlights and flash. The set messages
 * change a field and invalidate just the layers that show it, and pPaint rebuilds those on
 * CTLPROGRESS_DRAW. A change from one colour to another starts a flash, in which the old bar lies
 * over the new one and fades on time ticks.
 */
#include "Products/Zv/Ui/UiCtlProgressTinted.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrText.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"
#include "client/game/ConstColor.h"

namespace {

constexpr float kFlashSeconds = 0.2f;
constexpr uint32_t kSecondRecord = 7;
constexpr uint32_t kTextColour = 0xFFF0F0F0u;

// The records are indexed by the result of UiCtlProgressTintedColor.
struct TintedClass {
    ProgressColorRec colors[UI_TINTED_COLORS] = {};
    bool built = false;
};

// One table serves all bars; its records may be drawn from only between pClassStart and
// pClassStop.
TintedClass& pClass() {
    static TintedClass s;
    return s;
}

struct CTinted {
    FrameId frameId = 0;
    float flashTime = 0;
    // The colour before the last change, which the flash draws over the new one.
    uint32_t prevColor = UI_TINTED_NONE;
    // An owned handle, kept between paints so that pFlashAlpha can fade the model without a
    // repaint.
    HFrModel flashModel = nullptr;
    uint32_t color = UI_TINTED_NONE;
    // The start value is the largest uint32_t, so it is below no maximum and no second level is
    // drawn until one is set.
    uint32_t secondValue = 0xFFFFFFFFu;
    int32_t pipCount = 0;
    // Kind 9 with variant 8 maps to UI_TINTED_NONE, so a new bar starts out plain.
    uint32_t kind = 9;
    uint32_t variant = 8;
    // The widest text so far. It only grows, so the pips beside the text do not move inward when a
    // label gets shorter.
    float textWidth = 0;
    uint32_t flags = 0;
};

CTinted* pTinted(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "UiCtlProgressTinted: no instance");
    return reinterpret_cast<CTinted*>(*msg->instance);
}

void pClassStart() {
    TintedClass& c = pClass();
    ASSERTMSG(!c.built, "UiCtlProgressTinted: colours built twice");
    // Records 0-9: files 205426-205434 and 205436; 10-17: file 205435 in team tints.
    static const uint32_t kFiles[10] = {205426, 205427, 205428, 205429, 205430,
                                        205431, 205432, 205433, 205434, 205436};
    for (uint32_t i = 0; i < 10; ++i)
        UiCtlProgressLoadColor(&c.colors[i], kFiles[i], 48, 16, 16, 5, 4);
    // Loaded once and duplicated for each tint, because the adjustment changes the texture it is
    // given.
    HGrTexture team = GrTextureCreateFromFile(UiArtFileName(205435).text, 112);
    for (uint32_t i = 10; i < UI_TINTED_COLORS; ++i) {
        HGrTexture tinted = team ? GrTextureDuplicate(team) : nullptr;
        if (tinted) {
            // Record 10, team variant 0, takes tint 7 in place of tint 0. The others take i - 10,
            // so record 12 takes tint 2.
            const ConstTint* t = ConstColorGetTeamTint(i == 10 ? 7 : i - 10);
            GrTextureAdjustColor(tinted, t->brightness, t->contrast, t->hue, t->saturation,
                                 t->value);
        }
        UiCtlProgressColorFromTexture(&c.colors[i], tinted, 16, 16, 5, 4);
        HandleCloseSafe(tinted);
    }
    HandleCloseSafe(team);
    c.built = true;
    UiCtlProgressPipsAcquire();
}

void pClassStop() {
    TintedClass& c = pClass();
    for (ProgressColorRec& r : c.colors) UiCtlProgressCloseColor(&r);
    c.built = false;
    UiCtlProgressPipsRelease();
}

HFrModel pBar(const float r[4], uint32_t color, uint32_t value, uint32_t maximum) {
    // UI_TINTED_NONE equals the table size, 18, so this test also keeps the index below in range.
    if (color >= UI_TINTED_NONE) return UiCtlProgressBuildPlainBar(r, value, maximum);
    return UiCtlProgressBuildBar(r, &pClass().colors[color], value, maximum);
}

void pFlashAlpha(CTinted* t) {
    if (!t->flashModel) return;
    GrModelSetAlpha(t->flashModel,
                    UiCtlProgressAlpha(1 - UiCtlProgressEase(t->flashTime, kFlashSeconds)));
}

void pChooseColor(CTinted* t) {
    const uint32_t old = t->color;
    t->prevColor = old;
    t->color = UiCtlProgressTintedColor(t->kind, t->variant);
    // A flash needs a colour on both sides of the change and a bar that is not faded. Setting kind
    // 5 on a new bar goes from none to record 5 without a flash; setting variant 2 next goes from
    // record 5 to 12 and flashes.
    if (old != UI_TINTED_NONE && t->color != UI_TINTED_NONE &&
        !FrTestStyle(t->frameId, UI_TINTED_STYLE_FADED)) {
        t->flashTime = kFlashSeconds;
        FrSubscribe(t->frameId, FR_MSG_TIME_TICK);
    } else {
        t->flashTime = 0;
    }
    // 0x30 is layers 4 and 5: the bar and whatever lies over it.
    FrInvalidateLayers(t->frameId, 0x30);
}

void pPaint(CTinted* t, const CtlProgressRender* q) {
    const FrameId frame = t->frameId;
    float r[4];
    // The bar is built as if it were horizontal: r is the turned rectangle, and the models in made
    // are turned back at the end.
    const uint32_t vertical = CtlProgressTurnRect(q->frameRect, r);
    Array<HFrModel> made;   // turned back when vertical
    Array<HFrModel> texts;  // the text's models (not turned)
    // Takes over the handle: made closes it at the end of the paint, so callers must not close it
    // themselves. A null model is skipped.
    auto add = [&](HFrModel m, uint32_t layer) {
        if (!m) return;
        FrContentAddItems(frame, 1, &m, layer);
        made.Append(m);
    };
    if (q->layerMask & (1u << 4)) add(pBar(r, t->color, q->value, q->maximum), 4);
    if (q->layerMask & (1u << 5)) {
        // Dropped before either branch, so flashModel is set only while this layer shows a flash.
        HandleCloseSafe(t->flashModel);
        t->flashModel = nullptr;
        // The second level takes precedence over a flash. A level of 30 with a maximum of 100 is
        // drawn; one of 100 or more is not, and the flash gets its turn.
        if (t->secondValue < q->maximum) {
            add(UiCtlProgressBuildBar(r, &pClass().colors[kSecondRecord], t->secondValue,
                                      q->maximum),
                5);
        } else if (t->flashTime > 0) {
            // The old colour is drawn at the current value, so the flash covers exactly the new
            // bar.
            t->flashModel = pBar(r, t->prevColor, q->value, q->maximum);
            if (t->flashModel) {
                FrContentAddItems(frame, 1, &t->flashModel, 5);
                // made closes everything it holds, and the duplicate lets flashModel outlive this
                // paint.
                made.Append(HandleDuplicate(t->flashModel));
                pFlashAlpha(t);
            }
        }
    }
    if (q->layerMask & (1u << 6)) {
        HFrModel border = nullptr;
        if (FrTestStyle(frame, UI_TINTED_STYLE_WIDE_FRAME)) {
            const float g[4] = {r[0] - 7, r[1] - 2, r[2] + 7, r[3] + 2};
            const uint32_t size[2] = {32, 32};
            FrContentAddBorderThirds(frame, g, UiArtFileName(205437).text, size, 7, 26, 6, &border);
        } else {
            const float g[4] = {r[0] - 2, r[1] - 2, r[2] + 2, r[3] + 2};
            const uint32_t size[2] = {16, 16};
            FrContentAddBorderThirds(frame, g, UiArtFileName(205438).text, size, 7, 26, 6, &border);
        }
        if (border) made.Append(border);
    }
    if (q->layerMask & (1u << 8)) {
        const float line = FrGetFontHeight(frame);
        const bool always = FrTestStyle(frame, UI_TINTED_STYLE_TEXT_ALWAYS) != 0;
        // Without the always style, a text needs a horizontal bar at least 0.85 of a line high: a
        // line of 20 needs 17 units.
        const bool text =
            q->label && q->label[0] &&
            (always || (!vertical && line * 0.85f <= q->frameRect[3] - q->frameRect[1]));
        if (text) {
            // Widening both sides equally keeps the box centred on the bar while a long text gets
            // room past its ends.
            const float wide = always ? 5000.0f : 0.0f;
            const float box[4] = {q->frameRect[0] - wide, q->frameRect[1] - 1,
                                  q->frameRect[2] + wide, q->frameRect[3] - 1};
            float bounds[4] = {0, 0, 0, 0};
            FrTextRecord record{FR_TEXT_REC_BOUNDS, bounds, nullptr, nullptr, nullptr};
            FrContentAddText(frame, q->label, ~0u, box, 21, FR_TEXT_FRAME_STYLE, 16, kTextColour,
                             &record, &texts, 8);
            t->textWidth = std::max(t->textWidth, bounds[2] - bounds[0]);
        }
        // Only a count of 0 draws nothing; negative counts are passed on with their sign.
        if (t->pipCount != 0)
            UiCtlProgressDrawPips(frame, 8, r, t->pipCount, line, text ? t->textWidth : 0, &made);
    }
    if (q->layerMask & (1u << 9)) {
        // The two highlight messages own one bit each, and each combination has its own border
        // picture.
        const uint32_t both = t->flags & 3;
        const uint32_t file = both == 1 ? 205439 : both == 2 ? 205440 : both == 3 ? 205441 : 0;
        if (file) {
            const float g[4] = {r[0] - 2, r[1] - 2, r[2] + 2, r[3] + 2};
            const uint32_t size[2] = {16, 16};
            HFrModel hl = nullptr;
            FrContentAddBorderThirds(frame, g, UiArtFileName(file).text, size, 7, 26, 9, &hl);
            if (hl) made.Append(hl);
        }
    }
    // Texts stay out of this loop because they were laid out in q->frameRect, not in the turned
    // rectangle.
    if (vertical)
        for (HFrModel m : made) CtlProgressTurnBack(m);
    // pChooseColor starts no flash in this style, so the fixed alpha does not compete with
    // pFlashAlpha.
    if (FrTestStyle(frame, UI_TINTED_STYLE_FADED)) {
        for (HFrModel m : made) GrModelSetAlpha(m, 60);
        for (HFrModel m : texts) GrModelSetAlpha(m, 60);
    }
    // The arrays hold plain handles, so each one is closed by hand before the storage goes.
    for (HFrModel m : made) HandleCloseSafe(m);
    for (HFrModel m : texts) HandleCloseSafe(m);
    made.Free();
    texts.Free();
}

void pTick(CTinted* t, float dt) {
    // Ticks can still arrive when no flash is running.
    if (t->flashTime <= 0) return;
    // Clamping to exactly 0 lets the test below catch the end: 0.05 left and a tick of 0.1 give 0,
    // and the repaint then drops the old bar.
    t->flashTime = std::max(0.0f, t->flashTime - dt);
    if (t->flashTime == 0)
        FrInvalidateLayers(t->frameId, 0x30);
    else
        pFlashAlpha(t);
}

void pSetFlag(CTinted* t, uint32_t bit, FrWord on) {
    const uint32_t before = t->flags;
    t->flags = on ? t->flags | bit : t->flags & ~bit;
    if (t->flags != before) FrInvalidateLayers(t->frameId, 1u << 9);
}

}  // namespace

uint32_t UiCtlProgressTintedColor(uint32_t kind, uint32_t variant) {
    // Variant 8 stands for no team colour. Kinds 7 and 8 move up to records 8 and 9 because record
    // 7 is the one used for the second level.
    if (variant == 8) {
        if (kind <= 6) return kind;
        if (kind == 7) return 8;
        if (kind == 8) return 9;
        return UI_TINTED_NONE;
    }
    // Only kind 5 has team variants; any other kind with a variant of 0-7 gets the plain bar.
    if (variant <= 7 && kind == 5) return 10 + variant;
    return UI_TINTED_NONE;
}

uint32_t UiCtlProgressTinted(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlProgressProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
            pClassStart();
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_STOP:
            pClassStop();
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0,
                      "UiCtlProgressTinted: instance present");
            // Placement new on MemAlloc memory, so the destroy case has to run the destructor and
            // MemFree separately.
            auto* t = new (MemAlloc(sizeof(CTinted), 0, __FILE__, __LINE__)) CTinted{};
            t->frameId = frame;
            *msg->instance = reinterpret_cast<uintptr_t>(t);
            // The instance is stored before the message is passed on, so anything sent to this
            // frame from there already finds it.
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CTinted* t = pTinted(msg);
                HandleCloseSafe(t->flashModel);
                t->~CTinted();
                MemFree(t);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        case FR_MSG_GET_MARGINS:
            // The wide frame leaves the margins as they came.
            if (!FrTestStyle(frame, UI_TINTED_STYLE_WIDE_FRAME) && l)
                *reinterpret_cast<FrameRect*>(l) = FrameRect{2, 2, 2, 2};
            return 0;
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = m->maxWidth;
            m->size[1] = FrGetFontHeight(frame) + 2;
            return 0;
        }
        case FR_MSG_TIME_TICK:
            pTick(pTinted(msg), reinterpret_cast<const float*>(w)[0]);
            return FrDefProc(msg, w, l);
        case CTLPROGRESS_DRAW:
            pPaint(pTinted(msg), reinterpret_cast<const CtlProgressRender*>(w));
            return 0;
        case CTLPROGRESS_REPAINT: {
            // Bit 2 covers both bar layers and outranks bit 1, which covers layer 4 alone; bit 4
            // adds the text. A word of 5 gives 0x10 | 0x100 = 0x110.
            uint32_t mask = (w & 2) ? 0x30u : (w & 1) ? 0x10u : 0;
            if (w & 4) mask |= 1u << 8;
            if (mask) FrInvalidateLayers(frame, mask);
            return 0;
        }
        case UI_TINTED_HIGHLIGHT_A:
            pSetFlag(pTinted(msg), 1, w);
            return 0;
        case UI_TINTED_HIGHLIGHT_B:
            pSetFlag(pTinted(msg), 2, w);
            return 0;
        case UI_TINTED_SET_SECOND: {
            CTinted* t = pTinted(msg);
            if (t->secondValue != static_cast<uint32_t>(w)) {
                t->secondValue = static_cast<uint32_t>(w);
                FrInvalidateLayers(frame, 1u << 5);
            }
            return 0;
        }
        case UI_TINTED_SET_PIPS: {
            CTinted* t = pTinted(msg);
            if (t->pipCount != static_cast<int32_t>(w)) {
                t->pipCount = static_cast<int32_t>(w);
                FrInvalidateLayers(frame, 1u << 8);
            }
            return 0;
        }
        case UI_TINTED_GET_KIND:
            return pTinted(msg)->kind;
        case UI_TINTED_GET_SECOND:
            return pTinted(msg)->secondValue;
        case UI_TINTED_SET_KIND:
        case UI_TINTED_SET_VARIANT: {
            CTinted* t = pTinted(msg);
            const uint32_t v = static_cast<uint32_t>(w);
            const bool kind = msg->msgId == UI_TINTED_SET_KIND;
            ASSERTMSG(kind ? v <= 9 : v <= 8, "UiCtlProgressTinted: kind or variant out of range");
            // The reference lets both messages share one compare and store. Setting the value
            // already held returns without a repaint or a flash.
            uint32_t& field = kind ? t->kind : t->variant;
            if (field != v) {
                field = v;
                pChooseColor(t);
            }
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}
