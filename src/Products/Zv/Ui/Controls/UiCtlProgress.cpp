/*
 * Draws three kinds of progress bar on top of the standard control CtlProgressProc: one with
 * textured colours, a colour flash and a border pulse, one whose bar and border fade between
 * colours, and a thin one whose fill lights up and settles back. The frame procedures keep a
 * per-frame object in the message's instance slot and share textures or models loaded at class
 * start. Draw messages add models to the layers named in a mask, and time ticks then change alpha
 * or colour on those models, asking for a repaint where one must go.
 */
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Base/rtl/RtlMath.h"
#include "Products/Zv/Ui/Controls/UiArt.h"

namespace {

constexpr uint32_t kMaterialFlags = 0x3E0;
// Layer numbers; the masks are formed with 1u << layer. Bar and flash are separate layers, so the
// old colour can fade out while the new one is already in place.
constexpr uint32_t kLayerBar = 4, kLayerFlash = 5, kLayerText = 6, kLayerBorder = 8,
                   kLayerPulse = 9;
constexpr float kFlashSeconds = 0.3f;
// The pulse brightens for 0.2 s and fades until 1.2 s after its start, so the fall takes 1 s.
constexpr float kPulseRise = 0.2f, kPulseEnd = 1.2f;
constexpr uint32_t kTextColour = 0xFFF0F0F0u;

// Cell 0 is drawn for negative pip counts, cell 1 for positive ones. The cell's 10 to 16 ratio
// sets the pip width in UiCtlProgressDrawPips.
constexpr UiArtListFile kPipFiles[1] = {{17, 7, 18, {10, 16}, {32, 16}, UI_FILE_PROGRESS_PIPS, 2}};
UiArtListSet<1>& pPips() {
    static UiArtListSet<1> s;
    return s;
}

struct BarClassState {
    ProgressColorRec colors[4] = {};
    bool built = false;
};

BarClassState& pBarClass() {
    static BarClassState s;
    return s;
}

// A maximum of 0 would divide by zero, so it counts as empty. 30 of 120 gives 0.25, 150 of 120
// gives 1.
float pFraction(uint32_t value, uint32_t maximum) {
    if (maximum == 0) return 0;
    // A value above the maximum fills the bar and no further: the fill edge stays inside it.
    return std::min(1.0f, static_cast<float>(value) / static_cast<float>(maximum));
}

// A fresh level of the world stack, identity, kept as the model's transform.
void pIdentityTransform(HGrModel model) {
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

void pSetAlpha(HFrModel model, float opacity) {
    if (!model) return;
    GrModelSetAlpha(model, UiCtlProgressAlpha(opacity));
}

FrameRect& pMargins(FrWord l) {
    ASSERTMSG(l != 0, "UiCtlProgress: null margins");
    return *reinterpret_cast<FrameRect*>(l);
}

void pMeasureLine(FrameId frame, FrWord w) {
    const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
    m->size[0] = m->maxWidth;
    m->size[1] = FrGetFontHeight(frame) + 2;
}

// ---- UiCtlProgressBar ------------------------------------------------------------

struct CBar {
    FrameId frameId = 0;
    // Handles of the models added to each layer, kept so pApplyOpacity can reach them later.
    // pBarPaint closes a layer's handles before it fills that layer again, and the destroy message
    // closes the rest.
    Array<HFrModel> layerItems[FrContentLayerCount];
    float opacity = 1.0f;
    float flashTime = 0;
    uint32_t prevColor = UI_PROGRESS_COLOR_NONE;
    HFrModel flashModel = nullptr;
    uint32_t color = UI_PROGRESS_COLOR_NONE;
    float pulseTime = 0;
    HFrModel pulseModel = nullptr;
    float pulseLevel = 0;
    // 0 and 1 choose the border texture of the running pulse, 2 means no pulse.
    uint32_t pulseMode = 2;
    uint32_t requestedColor = UI_PROGRESS_COLOR_NONE;
};

CBar* pBar(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "UiCtlProgressBar: no instance");
    return reinterpret_cast<CBar*>(*msg->instance);
}

void pCloseItems(Array<HFrModel>& items) {
    for (HFrModel m : items) HandleCloseSafe(m);
    items.Clear();
}

// Clears the pointer after closing, so a later repaint or the destroy message cannot close the
// same handle again.
void pCloseModel(HFrModel* model) {
    HandleCloseSafe(*model);
    *model = nullptr;
}

// UI_PROGRESS_COLOR_NONE has no record in the class table and must not index it; it gets the
// two-colour plain bar instead.
HFrModel pBarOfColor(const float rect[4], uint32_t color, uint32_t value, uint32_t maximum) {
    if (color >= UI_PROGRESS_COLOR_NONE) return UiCtlProgressBuildPlainBar(rect, value, maximum);
    return UiCtlProgressBuildBar(rect, &pBarClass().colors[color], value, maximum);
}

// Sets the alpha of the models already built, with each effect multiplied by the overall opacity.
// Halfway through a flash, 0.15 s left of 0.3, the ease gives 0.5; with opacity 0.5 the flash
// model gets 0.25, which is alpha 64. No layer is repainted, so a tick can call it.
void pApplyOpacity(CBar* b) {
    const float o = b->opacity;
    if (b->flashModel)
        pSetAlpha(b->flashModel, (1 - UiCtlProgressEase(b->flashTime, kFlashSeconds)) * o);
    if (b->pulseModel) pSetAlpha(b->pulseModel, b->pulseLevel * o);
    for (Array<HFrModel>& layer : b->layerItems)
        for (HFrModel m : layer) pSetAlpha(m, o);
}

void pGrown(const float r[4], float out[4]) {
    out[0] = r[0] - 3;
    out[1] = r[1] - 3;
    out[2] = r[2] + 4;
    out[3] = r[3] + 2;
}

void pBarPaint(CBar* b, const CtlProgressRender* q) {
    const FrameId frame = b->frameId;
    // Old handles must go before new ones are appended; layers outside the mask keep theirs,
    // because their content is not rebuilt in this paint.
    for (uint32_t i = 0; i < FrContentLayerCount; ++i)
        if (q->layerMask & (1u << i)) pCloseItems(b->layerItems[i]);
    float r[4];
    // A vertical bar is built as a horizontal one in the turned rectangle r, and the models are
    // turned back afterwards.
    const uint32_t vertical = CtlProgressTurnRect(q->frameRect, r);
    Array<HFrModel> made;  // this paint's own references
    if (q->layerMask & (1u << kLayerBar)) {
        HFrModel bar = pBarOfColor(r, b->color, q->value, q->maximum);
        if (bar) {
            FrContentAddItems(frame, 1, &bar, kLayerBar);
            // layerItems gets a duplicate because this paint's own handle, held in made, is closed
            // at the end.
            b->layerItems[kLayerBar].Append(HandleDuplicate(bar));
            made.Append(bar);
        }
    }
    if (q->layerMask & (1u << kLayerFlash)) {
        // Closed even when no flash follows: a repaint after flashTime has reached 0 is what
        // removes the old flash.
        pCloseModel(&b->flashModel);
        if (b->flashTime > 0) {
            b->flashModel = pBarOfColor(r, b->prevColor, q->value, q->maximum);
            if (b->flashModel) {
                FrContentAddItems(frame, 1, &b->flashModel, kLayerFlash);
                if (vertical) CtlProgressTurnBack(b->flashModel);
            }
        }
    }
    // The label is left out on vertical bars, when it is empty, and when 0.85 of the font height
    // exceeds the frame's height: a 20 unit font needs at least 17.
    if ((q->layerMask & (1u << kLayerText)) && q->label && q->label[0] && !vertical &&
        FrGetFontHeight(frame) * 0.85f <= q->frameRect[3] - q->frameRect[1]) {
        const float t[4] = {q->frameRect[0], q->frameRect[1] - 1, q->frameRect[2],
                            q->frameRect[3] - 1};
        FrContentAddText(frame, q->label, ~0u, t, 21, FR_TEXT_FRAME_STYLE, 64, kTextColour, nullptr,
                         &b->layerItems[kLayerText], kLayerText);
    }
    float grown[4];
    pGrown(r, grown);
    const float widths[4] = {16, 16, 16, 16};
    const uint32_t size[2] = {32, 32};
    if (q->layerMask & (1u << kLayerBorder)) {
        HFrModel border = nullptr;
        FrContentAddBorder(frame, grown, widths, UiArtFileName(UI_FILE_PROGRESS_BORDER).text, size,
                           7, 26, kLayerBorder, &border);
        if (border) {
            b->layerItems[kLayerBorder].Append(HandleDuplicate(border));
            made.Append(border);
        }
    }
    if (q->layerMask & (1u << kLayerPulse)) {
        pCloseModel(&b->pulseModel);
        if (b->pulseMode < 2) {
            const uint32_t file =
                b->pulseMode == 0 ? UI_FILE_PROGRESS_PULSE_A : UI_FILE_PROGRESS_PULSE_B;
            FrContentAddBorder(frame, grown, widths, UiArtFileName(file).text, size, 4, 26,
                               kLayerPulse, &b->pulseModel);
            if (b->pulseModel && vertical) CtlProgressTurnBack(b->pulseModel);
        }
    }
    if (vertical)
        for (HFrModel m : made) CtlProgressTurnBack(m);
    for (HFrModel m : made) HandleCloseSafe(m);
    made.Free();
    // New models know nothing of the bar's opacity or of a running flash, so the alphas are
    // applied once more after the paint.
    pApplyOpacity(b);
}

void pBarSetColor(CBar* b, uint32_t requested) {
    ASSERTMSG(requested <= UI_PROGRESS_COLOR_NONE, "UiCtlProgressBar: no such colour");
    if (requested == b->requestedColor) return;
    b->requestedColor = requested;
    const uint32_t old = b->color;
    b->color = requested < UI_PROGRESS_COLOR_NONE ? requested : UI_PROGRESS_COLOR_NONE;
    b->prevColor = old;
    // A flash needs a real colour on both sides. Leaving or entering UI_PROGRESS_COLOR_NONE
    // switches at once, with flashTime 0 so the repaint drops a flash still running.
    if (old != UI_PROGRESS_COLOR_NONE && b->color != UI_PROGRESS_COLOR_NONE) {
        b->flashTime = kFlashSeconds;
        FrSubscribe(b->frameId, FR_MSG_TIME_TICK);
    } else {
        b->flashTime = 0;
    }
    FrInvalidateLayers(b->frameId, (1u << kLayerBar) | (1u << kLayerFlash));
}

void pBarTick(CBar* b, float dt) {
    if (b->flashTime > 0) {
        b->flashTime = std::max(0.0f, b->flashTime - dt);
        // At the end the flash model must be removed, which takes a repaint; until then changing
        // the alpha is enough.
        if (b->flashTime == 0)
            FrInvalidateLayers(b->frameId, (1u << kLayerBar) | (1u << kLayerFlash));
        else
            pApplyOpacity(b);
    }
    if (b->pulseMode == 2) return;
    ASSERTMSG(b->pulseMode < 2, "UiCtlProgressBar: pulse mode");
    b->pulseTime += dt;
    const float t = b->pulseTime, before = b->pulseLevel;
    if (t < kPulseRise) {
        // Eases from 0 to 1: at t 0.1 the call is for 0.1 of 0.2 and gives 0.5. The time left is
        // passed, not the time gone, because UiCtlProgressEase reaches 1 at zero.
        b->pulseLevel = UiCtlProgressEase(kPulseRise - t, kPulseRise);
    } else if (t >= kPulseEnd) {
        b->pulseMode = 2;
        FrInvalidateLayers(b->frameId, 1u << kLayerPulse);
    } else {
        b->pulseLevel = UiCtlProgressEase(t - kPulseRise, kPulseEnd - kPulseRise);
    }
    if (b->pulseLevel != before) pApplyOpacity(b);
}

// Turns the control's part bits into layers: bits 0 and 1 redraw bar and flash, bit 2 the label.
// Parts 5 gives 0x70, layers 4, 5 and 6. Border and pulse do not depend on the value, so no result
// contains them.
uint32_t pBarPartsMask(uint32_t parts) {
    const bool bar = (parts & 3) != 0;
    if (parts & 4) return bar ? 0x70u : 0x40u;
    return bar ? 0x30u : 0;
}

void pBarClassStart() {
    BarClassState& s = pBarClass();
    ASSERTMSG(!s.built, "UiCtlProgressBar: colours built twice");
    // The four files have consecutive ids from UI_FILE_PROGRESS_COLOR_0, so entry i of the table
    // is colour i. Texture columns 180 to 186 hold the fill edge that UiCtlProgressBuildBar places
    // at the value.
    for (uint32_t i = 0; i < 4; ++i)
        UiCtlProgressLoadColor(&s.colors[i], UI_FILE_PROGRESS_COLOR_0 + i, 48, 256, 16, 180, 186);
    s.built = true;
}

void pBarClassStop() {
    BarClassState& s = pBarClass();
    for (ProgressColorRec& c : s.colors) UiCtlProgressCloseColor(&c);
    s.built = false;
}

// ---- UiCtlProgressFade -----------------------------------------------------------

constexpr float kColourFade = 0.5f;

struct CFade {
    FrameId frameId = 0;
    int32_t pipCount = 0;
    HFrModel borderModel = nullptr;
    float borderFade = 0;
    uint32_t borderFrom = 0xFFFFFFFFu, borderTo = 0xFFFFFFFFu;
    HFrModel barModel = nullptr;
    float barFade = 0;
    uint32_t barFrom = 0xFFFFFFFFu, barTo = 0xFFFFFFFFu;
};

struct FadeClassState {
    ProgressColorRec bar{}, overlay{};
};

FadeClassState& pFadeClass() {
    static FadeClassState s;
    return s;
}

CFade* pFade(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "UiCtlProgressFade: no instance");
    return reinterpret_cast<CFade*>(*msg->instance);
}

// The colour of a fade t seconds before its end: `to` at 0, `from` at 0.5.
uint32_t pFadeColour(float t, uint32_t from, uint32_t to) {
    if (t == 0) return to;
    if (t == kColourFade) return from;
    const float e = UiCtlProgressEase(t, kColourFade);
    uint32_t out = 0;
    // The four bytes, alpha included, are blended separately so none carries into its neighbour.
    // With 0.25 s left the ease is 0.5, so a byte going from 0 to 200 shows 100.
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        const float a = static_cast<float>((from >> shift) & 0xFF),
                    b = static_cast<float>((to >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::floor((b - a) * e + a)) << shift;
    }
    return out;
}

// Like UiCtlProgressLoadColor, but for a 16 by 16 texture used over its full 0 to 1 range, without
// the half-texel inset. A file that cannot be loaded ends in the second assertion, since no
// material is made.
void pFadeLoad(ProgressColorRec* rec, uint32_t fileId) {
    ASSERTMSG(rec->material == nullptr, "UiCtlProgressFade: colour record already built");
    HGrTexture texture = GrTextureCreateFromFile(UiArtFileName(fileId).text, 48);
    const uint32_t op = 7, word = 410;
    rec->material = texture
                        ? GrMatCreate(1, &texture, &op, &word, nullptr, nullptr, kMaterialFlags, 0)
                        : nullptr;
    HandleCloseSafe(texture);
    ASSERTMSG(rec->material != nullptr, "UiCtlProgressFade: colour record without a material");
    *rec = ProgressColorRec{rec->material, 0, 0, 1, 1, 16, 16, 6, 5};
}

// Colours of the models this file builds (engine models) and of items the
// content layers built (through the controls' graphics table).
void pColourModel(HFrModel model, uint32_t argb) {
    if (model) GrModelSetColor(model, &argb);
}

void pColourItem(HFrModel item, uint32_t argb) {
    if (!item) return;
    GrModelSetColor(item, &argb);
}

void pFadePaint(CFade* f, const CtlProgressRender* q) {
    const FrameId frame = f->frameId;
    float r[4];
    const uint32_t vertical = CtlProgressTurnRect(q->frameRect, r);
    Array<HFrModel> made;
    FadeClassState& c = pFadeClass();
    if (q->layerMask & (1u << kLayerBar)) {
        // barModel and borderModel are kept after the paint so pFadeTick can recolour them;
        // overlay and pips are not recoloured, and their handles are closed at the end through
        // made.
        pCloseModel(&f->barModel);
        f->barModel = UiCtlProgressBuildBar(r, &c.bar, q->value, q->maximum);
        if (f->barModel) {
            // The new model starts at the colour the running fade has reached, so a repaint in
            // mid-fade does not jump.
            pColourModel(f->barModel, pFadeColour(f->barFade, f->barFrom, f->barTo));
            FrContentAddItems(frame, 1, &f->barModel, kLayerBar);
            if (vertical) CtlProgressTurnBack(f->barModel);
        }
    }
    if (q->layerMask & (1u << kLayerFlash)) {
        HFrModel overlay = UiCtlProgressBuildBar(r, &c.overlay, q->value, q->maximum);
        if (overlay) {
            FrContentAddItems(frame, 1, &overlay, kLayerFlash);
            made.Append(overlay);
        }
    }
    if ((q->layerMask & (1u << kLayerText)) && f->pipCount != 0)
        UiCtlProgressDrawPips(frame, kLayerText, r, f->pipCount, FrGetFontHeight(frame), 0, &made);
    if (q->layerMask & (1u << kLayerBorder)) {
        pCloseModel(&f->borderModel);
        const float grown[4] = {r[0] - 3, r[1] - 3, r[2] + 3, r[3] + 3};
        const uint32_t size[2] = {16, 16};
        FrContentAddBorderThirds(frame, grown, UiArtFileName(UI_FILE_PROGRESS_FADE_BORDER).text,
                                 size, 7, 26, kLayerBorder, &f->borderModel);
        pColourItem(f->borderModel, pFadeColour(f->borderFade, f->borderFrom, f->borderTo));
        if (f->borderModel && vertical) CtlProgressTurnBack(f->borderModel);
    }
    if (vertical)
        for (HFrModel m : made) CtlProgressTurnBack(m);
    for (HFrModel m : made) HandleCloseSafe(m);
    made.Free();
}

// The three writes depend on their order: the new start colour is computed out of the old fade,
// from and to before those are replaced.
void pFadeStart(float* fade, uint32_t* from, uint32_t* to, const uint32_t* colour) {
    ASSERTMSG(colour != nullptr, "UiCtlProgressFade: no colour");
    *from = pFadeColour(*fade, *from, *to);  // from what is on screen now
    *to = *colour;
    *fade = kColourFade;
}

void pFadeTick(CFade* f, float dt) {
    if (f->borderFade > 0) {
        f->borderFade = std::max(0.0f, f->borderFade - dt);
        pColourItem(f->borderModel, pFadeColour(f->borderFade, f->borderFrom, f->borderTo));
    }
    if (f->barFade > 0) {
        f->barFade = std::max(0.0f, f->barFade - dt);
        pColourModel(f->barModel, pFadeColour(f->barFade, f->barFrom, f->barTo));
    }
}

// ---- UiCtlProgressSpring ---------------------------------------------------------

struct CSpring {
    FrameId frameId = 0;
    float smoothTime = 0.5f;
    float level = 0;
    float target = 0;
    float velocity = 0;
    float opacity = 1.0f;
    HFrModel backModel = nullptr, fillModel = nullptr;
    uint32_t fillColor = 0xFFFFFFFFu;
};

struct SpringClassState {
    HFrModel quad = nullptr;
};

SpringClassState& pSpringClass() {
    static SpringClassState s;
    return s;
}

CSpring* pSpring(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "UiCtlProgressSpring: no instance");
    return reinterpret_cast<CSpring*>(*msg->instance);
}

// Builds the white unit square that instances clone for background and fill. The local handles are
// closed whatever happens, and quad stays null when the geoset or the material could not be made.
void pSpringClassStart() {
    SpringClassState& s = pSpringClass();
    ASSERTMSG(s.quad == nullptr, "UiCtlProgressSpring: quad made twice");
    const uint8_t white[4] = {255, 255, 255, 255};
    HGrTexture texture = GrTextureCreateSolidColor(white, 0);
    const uint32_t op = 7, word = 26;
    HGrMaterial material =
        texture ? GrMatCreate(1, &texture, &op, &word, nullptr, nullptr, kMaterialFlags, 0)
                : nullptr;
    HandleCloseSafe(texture);
    const float unit[4] = {0, 1, 1, 0};  // {left, top, right, bottom}
    HGrGeoset geoset = GrGeosetCreateRect(unit, 1, 0);
    if (geoset && material) s.quad = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    HandleCloseSafe(geoset);
    HandleCloseSafe(material);
}

void pSpringClassStop() {
    SpringClassState& s = pSpringClass();
    ASSERTMSG(s.quad != nullptr, "UiCtlProgressSpring: no quad to close");
    pCloseModel(&s.quad);
}

// Opacity is squared, so 0.5 gives alpha 64. The background is black; the fill's channels move
// towards white with level: a channel of 100 at level 0.5 becomes 178.
void pSpringColours(CSpring* p) {
    const uint32_t a = UiCtlProgressAlpha(p->opacity * p->opacity);
    pColourModel(p->backModel, a << 24);
    uint32_t fill = a << 24;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        const float c = static_cast<float>((p->fillColor >> shift) & 0xFF);
        fill |= static_cast<uint32_t>(std::round((255 - c) * p->level + c)) << shift;
    }
    pColourModel(p->fillModel, fill);
}

// Maps the unit square to the rectangle: scale by the size, then move. From x 1 to 26 that is
// scale 25 and offset 1.
void pPlaceUnit(HFrModel model, float x0, float y0, float x1, float y1) {
    if (!model) return;
    const Vector3 scale{x1 - x0, y1 - y0, 1}, offset{x0, y0, 0};
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransScaleTranslate(GR_STACK_WORLD, &scale, &offset);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

void pSpringLayout(CSpring* p) {
    FrSize size{};
    FrGetGeometry(p->frameId, nullptr, &size, nullptr, nullptr);
    if (size.width == 0 || size.height == 0) return;
    const float u = FrGetSnapUnit();
    // Sizes are rounded to whole snap units so edges fall on the unit grid. With unit 1, width 102
    // and value 30 of 120, the inner width is 100 and the fill runs from 1 to 26.
    const float w = std::round(size.width / u) * u, h = std::round(size.height / u) * u;
    const float ix0 = u, iy0 = u, ix1 = w - u, iy1 = h - u;
    const uint32_t maximum = CtlProgressGetMaximum(p->frameId);
    const float f = pFraction(CtlProgressGetValue(p->frameId), maximum);
    // The floor of 0.001 keeps an empty fill from getting a zero scale, which would make its
    // matrix singular.
    const float n = std::max(0.001f, std::round((ix1 - ix0) * f / u));
    pPlaceUnit(p->backModel, 0, 0, w, h);
    pPlaceUnit(p->fillModel, ix0, iy0, ix0 + n * u, iy1);
    FrInvalidateLayers(p->frameId, 0x3);
}

// A critically damped spring: level settles on target without oscillating, and velocity carries
// over between ticks. e approximates exp(-x) by the inverse of its series up to the third power.
// With smoothTime 0.5 and dt 0.1, x is 0.4 and e about 0.671, so a level of 1 at rest falls to
// about 0.939 for target 0.
void pSpringTick(CSpring* p, float dt) {
    const float w = 2 / p->smoothTime, x = w * dt;
    const float e = 1 / (1 + x + 0.5f * x * x + x * x * x / 6);
    const float c = p->level - p->target, k = (p->velocity + w * c) * dt;
    p->level = (c + k) * e + p->target;
    p->velocity = (p->velocity - w * k) * e;
    pSpringColours(p);
}

}  // namespace

// ---- Shared drawing ------------------------------------------------------------

uint8_t UiCtlProgressAlpha(float opacity) {
    // Clamped first, because converting a float outside the range of uint8_t is undefined.
    // Rounded, not cut: 0.5 gives 128.
    const float a = std::round(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
    return static_cast<uint8_t>(a);
}

// Smoothstep in reverse: 1 at t 0, 0 at t equal to duration, flat at both ends. A duration of 0
// counts as finished, which avoids the division. Callers keep t between 0 and duration; outside it
// the cubic turns back and the clamp merely bounds the result.
float UiCtlProgressEase(float t, float duration) {
    if (duration == 0) return 1;
    const float x = 1 - t / duration;
    return std::clamp(3 * x * x - 2 * x * x * x, 0.0f, 1.0f);
}

void UiCtlProgressColorFromTexture(ProgressColorRec* rec, HFrTexture texture, uint32_t width,
                                   uint32_t height, uint32_t edgeStart, uint32_t edgeEnd) {
    ASSERTMSG(rec->material == nullptr, "UiCtlProgress: colour record already built");
    const uint32_t op = 7, word = 18;
    rec->material = texture
                        ? GrMatCreate(1, &texture, &op, &word, nullptr, nullptr, kMaterialFlags, 0)
                        : nullptr;
    ASSERTMSG(rec->material != nullptr, "UiCtlProgress: colour record without a material");
    // Half a texel in from every edge, as an image list's cell: the stretched
    // first and last columns show those columns, not a blend with the far edge.
    rec->uMin = 0.5f / static_cast<float>(width);
    rec->vMin = 0.5f / static_cast<float>(height);
    rec->uMax = 1 - rec->uMin;
    rec->vMax = 1 - rec->vMin;
    rec->texWidth = width;
    rec->texHeight = height;
    rec->edgeStart = edgeStart;
    rec->edgeEnd = edgeEnd;
}

void UiCtlProgressLoadColor(ProgressColorRec* rec, uint32_t fileId, uint32_t textureFlags,
                            uint32_t width, uint32_t height, uint32_t edgeStart, uint32_t edgeEnd) {
    HGrTexture texture = GrTextureCreateFromFile(UiArtFileName(fileId).text, textureFlags);
    UiCtlProgressColorFromTexture(rec, texture, width, height, edgeStart, edgeEnd);
    HandleCloseSafe(texture);
}

// Resetting the whole record makes material null again, which UiCtlProgressColorFromTexture and
// pFadeLoad insist on before the next load.
void UiCtlProgressCloseColor(ProgressColorRec* rec) {
    HandleCloseSafe(rec->material);
    *rec = ProgressColorRec{};
}

// Lays the texture across the bar so that its columns edgeStart to edgeEnd sit at the fill level,
// then stretches the first and last column to the rectangle's ends. The model belongs to the
// caller; null is returned if the geoset or the model cannot be made.
HFrModel UiCtlProgressBuildBar(const float rect[4], const ProgressColorRec* c, uint32_t value,
                               uint32_t maximum) {
    ASSERT(rect != nullptr && c != nullptr);
    const float x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    const float f = pFraction(value, maximum);
    // Edge width, taken as signed because edgeEnd may be the smaller: the fade records have 6 and
    // 5, giving -1, which unsigned subtraction would wrap.
    const float e =
        static_cast<float>(static_cast<int32_t>(c->edgeEnd) - static_cast<int32_t>(c->edgeStart));
    // With edges 180 and 186 the fill edge takes 6 units: on a bar from 0 to 100 at half value p
    // is 47 and the edge covers 47 to 53. At full value p is 94, so the edge still ends at 100.
    const float p = std::round((x1 - x0 - e) * f + x0);
    const float a = e < 0 ? p + e : p, b = e < 0 ? p : p + e;
    // Where the texture's left and right ends would fall. In the same example, with a texture 256
    // wide, s is -133 and t is 123, both outside the bar, so they are clipped to 0 and 100 and the
    // texture coordinates move inwards by the same share.
    const float s = a - static_cast<float>(c->edgeStart);
    const float t = b + static_cast<float>(c->texWidth - c->edgeEnd);
    const float left = std::max(s, x0), right = std::min(t, x1);
    const float w = static_cast<float>(c->texWidth), du = c->uMax - c->uMin;
    const float uL = c->uMin + (left - s) / w * du;
    const float uR = c->uMax - (t - right) / w * du;
    // Vertex columns {x, u}: the stretched first column, the visible image, the stretched last.
    float columns[4][2];
    uint32_t n = 0;
    auto column = [&](float x, float u) {
        columns[n][0] = x;
        columns[n][1] = u;
        ++n;
    };
    // The extra columns are needed when the bar is wider than the texture reaches. From 0 to 600
    // at half value s is 117 and t is 373, which gives columns at 0, 117, 373 and 600, hence three
    // quads; the short bar above gets two columns and one quad.
    if (s > x0) column(x0, c->uMin);
    column(left, uL);
    column(right, uR);
    if (t < x1) column(x1, c->uMax);
    float vertices[8 * 5];
    for (uint32_t i = 0; i < n; ++i) {
        float* upper = vertices + i * 10;
        const float v[10] = {columns[i][0], y1, 0, columns[i][1], c->vMin,
                             columns[i][0], y0, 0, columns[i][1], c->vMax};
        std::copy(v, v + 10, upper);
    }
    uint16_t indices[18];
    uint32_t k = 0;
    for (uint32_t q = 0; q + 1 < n; ++q) {
        const uint16_t base = static_cast<uint16_t>(2 * q);
        const uint16_t quad[6] = {0, 2, 1, 2, 3, 1};
        for (uint16_t i : quad) indices[k++] = static_cast<uint16_t>(base + i);
    }
    HGrGeoset geoset =
        GrGeosetCreate(2 * n, GR_FVF_POSITION | GR_FVF_TEX0, vertices, k, indices, 0);
    if (!geoset) return nullptr;
    // The material is borrowed from the record, so it is not closed here, unlike the geoset made
    // above.
    HGrMaterial material = c->material;
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    HandleClose(geoset);
    if (!model) return nullptr;
    pIdentityTransform(model);
    GrModelSetLayer(model, 6);
    return model;
}

HFrModel UiCtlProgressBuildPlainBar(const float rect[4], uint32_t value, uint32_t maximum) {
    const float x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    // The split between the bright part and the darker rest. For 30 of 120 on a bar from 0 to 100
    // it lies at 25, without the rounding of the textured bar.
    const float x = x0 + (x1 - x0) * pFraction(value, maximum);
    const uint8_t filled[4] = {255, 0, 255, 255}, empty[4] = {128, 0, 128, 255};  // B, G, R, A
    HGrMaterial materials[2] = {GrMatCreateSolidColor(filled, kMaterialFlags, 0),
                                GrMatCreateSolidColor(empty, kMaterialFlags, 0)};
    // Rectangles {left, top, right, bottom} of the rectangle geoset.
    const float left[4] = {x0, y1, x, y0}, right[4] = {x, y1, x1, y0};
    HGrGeoset geosets[2] = {GrGeosetCreateRect(left, 1, 0), GrGeosetCreateRect(right, 1, 0)};
    HGrModel model = nullptr;
    // All four pieces must exist; otherwise the model stays null while the loop below still closes
    // those that were made.
    if (geosets[0] && geosets[1] && materials[0] && materials[1])
        model = GrModelCreate(2, geosets, materials, nullptr, nullptr);
    for (int i = 0; i < 2; ++i) {
        HandleCloseSafe(geosets[i]);
        HandleCloseSafe(materials[i]);
    }
    if (model) pIdentityTransform(model);
    return model;
}

void UiCtlProgressPipsAcquire() { pPips().Take(kPipFiles); }

void UiCtlProgressPipsRelease() {
    pPips().Release("UiCtlProgress: pips released more than acquired");
}

void UiCtlProgressDrawPips(FrameId frame, uint32_t layer, const float r[4], int32_t count,
                           float height, float gap, Array<HFrModel>* items) {
    ASSERTMSG(frame != 0 && layer < 10, "UiCtlProgressDrawPips: frame or layer");
    ASSERTMSG(r[0] <= r[2] && r[1] <= r[3], "UiCtlProgressDrawPips: rectangle");
    ASSERTMSG(count != 0 && height > 0 && gap >= 0, "UiCtlProgressDrawPips: count, height or gap");
    const HFrameImageList list = pPips()[0];
    if (!list) return;  // the pip image could not be loaded: no pips
    float cell[2];
    FrImageListGetCellSize(list, cell);
    const float c = (r[0] + r[2]) / 2, w = cell[0] / cell[1] * height;
    // Widened to 64 bits before negating, because the smallest int32_t has no positive
    // counterpart.
    const float k = static_cast<float>(count < 0 ? -static_cast<int64_t>(count) : count);
    // Room for the pips plus one spare width. With height 16 the cell ratio makes w 10, so 3 pips
    // need 40.
    const float span = k * w + w;
    const float g = gap == 0 ? 3 * w : 2 * w + gap;
    float p0, p1, step;
    uint32_t image;
    if (count < 0) {
        p1 = std::max(c - g / 2, r[0] + span);
        p0 = p1 - w;
        step = -w;
        image = 0;
    } else {
        // Starts half the centre gap to the right of the middle, but moves left if the row would
        // not fit. With gap 0, three pips on 0 to 200 begin at 115, 125 and 135; on 0 to 60 they
        // begin at 20, 30 and 40.
        p0 = std::min(c + g / 2, r[2] - span);
        p1 = p0 + w;
        step = w;
        image = 1;
    }
    const float m = (r[1] + r[3]) / 2;
    // Stops early at the first pip that would leave the rectangle, so a count too large for the
    // bar is cut short.
    for (uint32_t left = static_cast<uint32_t>(k); left > 0 && r[0] <= p0 && p1 <= r[2]; --left) {
        const float box[4] = {p0, m - height / 2, p1, m + height / 2};
        HFrModel item = nullptr;
        FrContentAddImage(frame, box, list, image, layer, items ? &item : nullptr);
        // The caller takes over the handles in items and must close them, as pFadePaint does.
        if (items && item) items->Append(item);
        p0 += step;
        p1 += step;
    }
}

// ---- UiCtlProgressBar ------------------------------------------------------------

uint32_t UiCtlProgressBar(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlProgressProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
            pBarClassStart();
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_STOP:
            pBarClassStop();
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "UiCtlProgressBar: instance present");
            auto* b = new (MemAlloc(sizeof(CBar), 0, __FILE__, __LINE__)) CBar{};
            b->frameId = frame;
            *msg->instance = reinterpret_cast<uintptr_t>(b);
            FrEnableContentNotice(frame, 1);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY: {
            if (msg->instance && *msg->instance) {
                CBar* b = pBar(msg);
                pCloseModel(&b->flashModel);
                pCloseModel(&b->pulseModel);
                for (Array<HFrModel>& layer : b->layerItems) {
                    pCloseItems(layer);
                    layer.Free();
                }
                b->~CBar();
                MemFree(b);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_GET_MARGINS:
            pMargins(l) = FrameRect{4, 2, 4, 2};
            return 0;
        case 27: {
            CBar* b = pBar(msg);
            const float o = *reinterpret_cast<const float*>(w);
            if (o != b->opacity) {
                b->opacity = o;
                pApplyOpacity(b);
            }
            return 0;
        }
        case FR_MSG_MEASURE:
            pMeasureLine(frame, w);
            return 0;
        case FR_MSG_TIME_TICK:
            pBarTick(pBar(msg), reinterpret_cast<const float*>(w)[0]);
            return FrDefProc(msg, w, l);
        case CTLPROGRESS_DRAW:
            pBarPaint(pBar(msg), reinterpret_cast<const CtlProgressRender*>(w));
            return 0;
        case CTLPROGRESS_REPAINT: {
            const uint32_t mask = pBarPartsMask(static_cast<uint32_t>(w));
            if (mask) FrInvalidateLayers(frame, mask);
            return 0;
        }
        case UI_PROGRESS_PULSE_A:
        case UI_PROGRESS_PULSE_B: {
            CBar* b = pBar(msg);
            // Starting a pulse resets time and level, so one that is still running begins afresh,
            // with the other border texture if the message differs.
            b->pulseMode = msg->msgId == UI_PROGRESS_PULSE_A ? 0 : 1;
            b->pulseTime = 0;
            b->pulseLevel = 0;
            FrSubscribe(frame, FR_MSG_TIME_TICK);
            FrInvalidateLayers(frame, 1u << kLayerPulse);
            return 0;
        }
        case UI_PROGRESS_SET_COLOR:
            pBarSetColor(pBar(msg), static_cast<uint32_t>(w));
            return 0;
    }
    return FrDefProc(msg, w, l);
}

// ---- UiCtlProgressFade and UiCtlProgressSpring -------------------------------------

uint32_t UiCtlProgressFade(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlProgressProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
            pFadeLoad(&pFadeClass().bar, UI_FILE_PROGRESS_FADE_BAR);
            pFadeLoad(&pFadeClass().overlay, UI_FILE_PROGRESS_FADE_OVERLAY);
            UiCtlProgressPipsAcquire();
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_STOP:
            UiCtlProgressCloseColor(&pFadeClass().bar);
            UiCtlProgressCloseColor(&pFadeClass().overlay);
            UiCtlProgressPipsRelease();
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "UiCtlProgressFade: instance present");
            auto* f = new (MemAlloc(sizeof(CFade), 0, __FILE__, __LINE__)) CFade{};
            f->frameId = frame;
            *msg->instance = reinterpret_cast<uintptr_t>(f);
            FrSubscribe(frame, FR_MSG_TIME_TICK);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CFade* f = pFade(msg);
                pCloseModel(&f->barModel);
                pCloseModel(&f->borderModel);
                f->~CFade();
                MemFree(f);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        case FR_MSG_GET_MARGINS:
            pMargins(l) = FrameRect{2, 2, 2, 2};
            return 0;
        case FR_MSG_MEASURE:
            pMeasureLine(frame, w);
            return 0;
        case FR_MSG_TIME_TICK:
            pFadeTick(pFade(msg), reinterpret_cast<const float*>(w)[0]);
            return FrDefProc(msg, w, l);
        case CTLPROGRESS_DRAW:
            pFadePaint(pFade(msg), reinterpret_cast<const CtlProgressRender*>(w));
            return 0;
        case CTLPROGRESS_REPAINT:
            if (w & 3) FrInvalidateLayers(frame, (1u << kLayerBar) | (1u << kLayerFlash));
            return 0;
        case UI_PROGRESS_FADE_BORDER: {
            CFade* f = pFade(msg);
            pFadeStart(&f->borderFade, &f->borderFrom, &f->borderTo,
                       reinterpret_cast<const uint32_t*>(w));
            return 0;
        }
        case UI_PROGRESS_FADE_BAR: {
            CFade* f = pFade(msg);
            pFadeStart(&f->barFade, &f->barFrom, &f->barTo, reinterpret_cast<const uint32_t*>(w));
            return 0;
        }
        case UI_PROGRESS_SET_PIPS: {
            CFade* f = pFade(msg);
            const int32_t n = static_cast<int32_t>(w);
            if (n != f->pipCount) {
                f->pipCount = n;
                FrInvalidateLayers(frame, 1u << kLayerText);
            }
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlProgressSpring(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlProgressProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
            pSpringClassStart();
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_STOP:
            pSpringClassStop();
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0,
                      "UiCtlProgressSpring: instance present");
            auto* p = new (MemAlloc(sizeof(CSpring), 0, __FILE__, __LINE__)) CSpring{};
            p->frameId = frame;
            *msg->instance = reinterpret_cast<uintptr_t>(p);
            HFrModel quad = pSpringClass().quad;
            if (quad) {
                p->backModel = GrModelClone(quad);
                p->fillModel = GrModelClone(quad);
            }
            FrEnableContentNotice(frame, 1);
            // The base control handles creation first, since pSpringLayout asks it for value and
            // maximum.
            const uint32_t r = FrDefProc(msg, w, l);
            pSpringColours(p);
            pSpringLayout(p);
            return r;
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CSpring* p = pSpring(msg);
                ASSERTMSG(p->backModel && p->fillModel, "UiCtlProgressSpring: no quads");
                pCloseModel(&p->backModel);
                pCloseModel(&p->fillModel);
                p->~CSpring();
                MemFree(p);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        case FR_MSG_GET_MARGINS:
            pMargins(l) = FrameRect{0, 0, 0, 0};
            return 0;
        case 27: {
            CSpring* p = pSpring(msg);
            const float o = *reinterpret_cast<const float*>(w);
            if (o != p->opacity) {
                p->opacity = o;
                pSpringColours(p);
            }
            return 0;
        }
        case FR_MSG_LAYOUT:
            pSpringLayout(pSpring(msg));
            return 0;
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = m->maxWidth;
            // Three snap units: pSpringLayout takes one off above and below, which leaves one for
            // the fill.
            m->size[1] = 3 * FrGetSnapUnit();
            return 0;
        }
        case FR_MSG_TIME_TICK:
            pSpringTick(pSpring(msg), reinterpret_cast<const float*>(w)[0]);
            return FrDefProc(msg, w, l);
        case CTLPROGRESS_DRAW: {
            CSpring* p = pSpring(msg);
            const auto* q = reinterpret_cast<const CtlProgressRender*>(w);
            // The two models are kept for the frame's life and added again here; pSpringLayout and
            // pSpringColours change them in place.
            if ((q->layerMask & 1) && p->backModel) FrContentAddItems(frame, 1, &p->backModel, 0);
            if ((q->layerMask & 2) && p->fillModel) FrContentAddItems(frame, 1, &p->fillModel, 1);
            return 0;
        }
        case CTLPROGRESS_REPAINT:
            if (w & 3) pSpringLayout(pSpring(msg));
            return 0;
        case UI_PROGRESS_KICK: {
            CSpring* p = pSpring(msg);
            // Jumps to full brightness; the ticks then pull level back to target, which stays at
            // its initial 0.
            p->level = 1;
            pSpringColours(p);
            FrSubscribe(frame, FR_MSG_TIME_TICK);
            return 0;
        }
        case UI_PROGRESS_SET_FILL: {
            ASSERTMSG(w != 0, "UiCtlProgressSpring: no colour");
            CSpring* p = pSpring(msg);
            uint32_t c = 0;
            // Copied as bytes because word 1 is the address of four bytes. On a little-endian
            // machine blue lands in the lowest byte, which is the layout pSpringColours works on;
            // the alpha byte is not used there.
            std::memcpy(&c, reinterpret_cast<const void*>(w), 4);  // B, G, R, A in memory order
            if (c != p->fillColor) {
                p->fillColor = c;
                pSpringColours(p);
            }
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

// Passes 0 as the create argument. The colour is UI_PROGRESS_COLOR_NONE until
// UI_PROGRESS_SET_COLOR is sent, so a new bar is drawn plain.
FrameId UiCtlProgressBarCreate(FrameId parent, uint32_t style, uint32_t childId) {
    return FrCreate(parent, style, childId, UiCtlProgressBar, 0, nullptr);
}
