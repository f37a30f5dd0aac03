// Floating texts and numbers: short-lived texts that rise from an agent and
// fade. AtFloat is a drifting text control; the model floats (a text built
// as a model, a signed number from a digit atlas) grow, rise and fade along
// animation curves. New floats are pushed sideways clear of the live ones.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Gm/AtText.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Ui/UiIcon.h"
#include "client/core/PrApi.h"

namespace {

constexpr uint32_t kPrefFloaterScale = 7;
constexpr uint32_t kChildText = 2;
constexpr uint32_t kNoTransform = 0xFFFFFFFFu;
constexpr uint32_t kAllegianceFoe = 3;

// The fade limits are fractions of distance, not times. At speed 40 the first style covers its 50
// units in 1.25 units of elapsed time; at 25 the second needs 2.
struct FloatStyle {
    float distance, speed, fadeInEnd, fadeOutStart;
};
constexpr FloatStyle kStyles[2] = {{50, 40, 0.05f, 0.5f}, {50, 25, 0.25f, 0.75f}};
constexpr float kStartDy = -15.0f;

// The digit materials' data files by use.
constexpr uint32_t kFileHealing = 265565, kFileKind2 = 265566, kFileOtherKind = 265569,
                   kFileDamage = 265567, kFileDamageFriend = 265568;
// pDigitMaterial uses the index found here for FloatState::digits, which AtFloatInit fills in the
// same order.
constexpr uint32_t kDigitFiles[5] = {kFileHealing, kFileKind2, kFileOtherKind, kFileDamage,
                                     kFileDamageFriend};

constexpr AtCurveKey k0Scale[] = {{0, 0.757401f}};
// The first key is 0.001 and not 0 because pModelFrame destroys a float whose alpha is 0, so a
// first frame with no elapsed time would end it at once.
constexpr AtCurveKey k0Alpha[] = {{0, 0.001f},       {0.200865f, 0.37137f}, {0.424039f, 1.0f},
                                  {0.837391f, 1.0f}, {1.080876f, 0.37137f}, {1.25f, 0}};
constexpr AtCurveKey k0Rise[] = {{0, 42.102146f}, {1.25f, 150}};
constexpr AtCurveKey k1Scale[] = {{0, 0.757401f}, {0.07879f, 1.230104f}, {0.248886f, 0.88414f}};
constexpr AtCurveKey k1Alpha[] = {{0, 1}, {1.12f, 1}, {1.25f, 0}};
constexpr AtCurveKey k1Rise[] = {{0, 42.102146f}, {1.25f, 150}};
constexpr AtCurveKey k2Scale[] = {{0, 0.432134f}, {0.218691f, 0.757401f}};
constexpr AtCurveKey k2Alpha[] = {{0, 1}, {1.12f, 1}, {1.25f, 0}};
constexpr AtCurveKey k2Rise[] = {{0, 22.102146f}};

// The curve points into the key array without copying it, so the array must outlive the curve, as
// these constants do.
template <size_t N>
constexpr AtCurve pCurve(const AtCurveKey (&k)[N], uint32_t cubic) {
    return AtCurve{k, static_cast<uint32_t>(N), cubic};
}
// Rows are profiles; columns are scale, alpha and rise, the order pModelFrame asks for.
// pNumberCreate takes row 0 for a value above zero and row 1 otherwise, pTextCreate row 2.
const AtCurve kProfiles[3][3] = {
    {pCurve(k0Scale, 1), pCurve(k0Alpha, 1), pCurve(k0Rise, 0)},
    {pCurve(k1Scale, 1), pCurve(k1Alpha, 1), pCurve(k1Rise, 1)},
    {pCurve(k2Scale, 0), pCurve(k2Alpha, 0), pCurve(k2Rise, 0)},
};

// The list is linked through the floats and does not own them: ~AtFloatBase unlinks a float when
// its frame goes. digits and icons are owned here, from AtFloatInit to AtFloatShutdown.
struct FloatState {
    AtFloatBase* first = nullptr;
    AtFloatBase* last = nullptr;
    uint32_t count = 0;
    // Flips between 0 and 1 with each AtFloatAvoid call; 1 means a shift to the left.
    uint32_t side = 0;
    HHandle digits[5] = {};
    HFrameImageList icons = nullptr;
    uint32_t iconUsed = 0;
};

FloatState& pFloats() {
    static FloatState s;
    return s;
}

struct AtFloat : AtFloatBase {
    using AtFloatBase::AtFloatBase;
    uint8_t color[4] = {};
    uint32_t style = 0;
};

// w and h are the unscaled size and factor the size fixed at the start; the inherited scale is the
// animated curve value times factor. The model handle belongs to the float.
struct AtModelFloat : AtFloatBase {
    using AtFloatBase::AtFloatBase;
    ~AtModelFloat() override { HandleCloseSafe(model); }
    // The rectangle uses factor and not the animated scale, so it keeps one size while the drawn
    // model grows or shrinks. If the projection fails, the last rectangle stays.
    void UpdatePosition() override {
        if (!AtBaseProject(this)) return;
        AtBasePlaceRect(this, w * factor, h * factor);
        size = {w * factor, h * factor};
    }
    HHandle model = nullptr;
    float w = 0, h = 0;
    float alpha = 1;
    uint32_t source = 0;
    uint32_t profile = 0;
    float time = 0;
    float factor = 1;
    float dx0 = 0, dy0 = 0;
};

struct AtModelText : AtModelFloat {
    using AtModelFloat::AtModelFloat;
    Array<char16_t> text{ArrayStep{128}};
    uint32_t mark = UINT32_MAX;
    uint32_t color = 0;
    uint32_t font = 0;
};

struct AtModelNumber : AtModelFloat {
    using AtModelFloat::AtModelFloat;
    // Just the number that took the shared icon image may release it; another number's end must
    // not free it under its holder.
    ~AtModelNumber() override {
        if (image != UINT32_MAX) pFloats().iconUsed = 0;
    }
    uint32_t icon = 0;
    uint32_t image = UINT32_MAX;
    uint32_t iconMode = 0;
};

float pElapsed(FrWord w) { return w ? reinterpret_cast<const float*>(w)[0] : 0.0f; }

// Last step of creation. Until here the float is not in the list, so AtFloatAvoid and the count
// test in pModelStart see the earlier floats alone.
void pStartHidden(FrameId f, AtFloatBase* b) {
    FrShow(f, 0);
    b->flags |= AT_FLAG_HIDDEN;
    FrSubscribe(f, FR_MSG_FRAME_START);
    AtFloatsAppend(b);
    FrEnable(f, 0);
}

// ---- AtFloat -----------------------------------------------------------------------

void pFloatCreate(FrameId f, AtFloat* t, const AtFloatDesc* d) {
    ASSERTMSG(d != nullptr, "AtFloat: a floating text without its record");
    t->agent = d->agent;
    t->kind = d->kind;
    std::copy(d->color, d->color + 4, t->color);
    t->offset.y = kStartDy;
    t->scale = 1.0f;
    t->style = d->slow ? 0 : 1;
    const FrameId c = FrCreate(f, 0x61280, kChildText, CtlTextProc, 0, nullptr);
    FrSendMsg(c, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(t->color), 0);
    if (d->text) CtlTextSetText(c, d->text);
    FrSendMsg(c, CTLTEXT_SETSTYLE, 16, 0);
    FrSetFont(c, d->font);
    t->flags |= AT_FLAG_ANCHOR_TOP;
    // AtFloatAvoid compares and shifts t->rect, so the text must have been placed before it runs.
    t->UpdatePosition();
    AtBaseMoveFrame(t);
    AtFloatAvoid(t, 4);
    pStartHidden(f, t);
}

// Fade and end both follow from the distance covered, without a separate clock. The offset starts
// at -15, so with a distance of 50 the text is destroyed once offset.y passes 35.
void pFloatFrame(FrameId f, AtFloat* t, float elapsed) {
    const FloatStyle& st = kStyles[t->style & 1];
    t->offset.y += st.speed * elapsed;
    const float travelled = t->offset.y - kStartDy;
    if (travelled > st.distance) {
        // The destroy message deletes t, so nothing may touch it after this call.
        FrDestroy(f);
        return;
    }
    // The alpha byte is replaced in a local copy, so t->color stays as given. In style 0, 40 of 50
    // units is 0.8, past the fade start of 0.5: 0.2 * 255 / 0.5 = 102.
    uint8_t c[4] = {t->color[0], t->color[1], t->color[2],
                    static_cast<uint8_t>(AtFloatAlpha(travelled / st.distance, t->style))};
    if (const FrameId child = FrGetChild(f, kChildText))
        FrSendMsg(child, CTLTEXT_SETMODELCOLOR, reinterpret_cast<FrWord>(c), 0);
    t->UpdatePosition();
    AtBaseMoveFrame(t);
}

// ---- Model floats ------------------------------------------------------------------

void pScaleModel(HHandle model, float s) {
    // The pushed level starts from identity, so neither the caller's world transform nor an
    // earlier scale enters the result; the pop restores the stack.
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransScale(GR_STACK_WORLD, s);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

// Left squared because AtModelFloatFactor takes the squared distance.
float pDistanceSquared(uint32_t agent) {
    Vector3 p{};
    AvGetPosition(&p, agent);
    const Vector3& e = GmViewGetCamera().eye;
    return (p.x - e.x) * (p.x - e.x) + (p.y - e.y) * (p.y - e.y) + (p.z - e.z) * (p.z - e.z);
}

// Callers must have set model, w, h, agent and offset first: placement and the sideways search are
// worked out from them.
void pModelStart(FrameId f, AtModelFloat* m) {
    if (m->model) pScaleModel(m->model, 0.005f);
    const bool valid = AvIsAgentValid(m->agent) != 0;
    // Worked out once, so a later change of the settings or of the camera distance does not resize
    // a live float.
    m->factor = AtModelFloatFactor(FrGetFontScale(), PrGetNumber(kPrefFloaterScale), valid,
                                   valid ? pDistanceSquared(m->agent) : 0.0f);
    m->flags |= AT_FLAG_ANCHOR_UPPER;
    m->UpdatePosition();
    AtBaseMoveFrame(m);
    FloatState& s = pFloats();
    if (s.count >= 2) {
        AtFloatAvoid(m, 10);
    } else if (s.count == 1) {
        const AtRect& r = s.first->rect;
        if (r.left == 0 && r.lower == 0 && r.right == 0 && r.upper == 0) {
            // The other float is not placed yet: stand beside it.
            const float d = m->w * m->factor + 10;
            // rect and pos were computed above, so they must move along with offset. A number with
            // w 48 and factor 1 moves by 58.
            m->offset.x += d;
            m->rect.left += d;
            m->rect.right += d;
            m->pos.x = m->rect.left;
        } else {
            AtFloatAvoid(m, 10);
        }
    }
    // Taken after the sideways search. pModelFrame adds the rise to dy0 and not to the last
    // offset.y, so the climb does not accumulate.
    m->dx0 = m->offset.x;
    m->dy0 = m->offset.y;
    pStartHidden(f, m);
}

// Scale, alpha and rise are read from the curves at the total time, so long and short frames lead
// along the same path.
void pModelFrame(FrameId f, AtModelFloat* m, float elapsed) {
    if (!m->model) return;
    ASSERTMSG(m->profile < 3, "AtModelFloat: an animation profile out of range");
    m->time += elapsed;
    if (m->time > AtProfileDuration(m->profile)) {
        FrDestroy(f);
        return;
    }
    const float s = std::max(AtCurveEval(AtProfileCurve(m->profile, 0), m->time) * m->factor, 0.0f);
    // A cubic curve can overshoot its keys: halfway between the two 1.0 keys of k0Alpha, whose
    // outer neighbours are 0.37137, it gives about 1.08, hence the clamp.
    m->alpha = std::clamp(AtCurveEval(AtProfileCurve(m->profile, 1), m->time), 0.0f, 1.0f);
    // At time 0.625 profile 0 is halfway from 42.1 to 150, about 96.05; with factor 1 and dy0 -20
    // the offset becomes 76.05.
    m->offset.y = AtCurveEval(AtProfileCurve(m->profile, 2), m->time) * m->factor + m->dy0;
    if (m->alpha == 0 || s == 0) {
        FrDestroy(f);
        return;
    }
    FrSetAlpha(f, m->alpha);
    pScaleModel(m->model, s);
    // pNumberPaint sizes the icon by this, so that icon and digits grow together.
    m->scale = s;
    FrInvalidateLayers(f, 1u << 8);
    m->UpdatePosition();
    AtBaseMoveFrame(m);
}

// ---- AtModelText -------------------------------------------------------------------

void pTextCreate(FrameId f, AtModelText* m, const AtModelTextDesc* d) {
    // Just the text is requested here. Model, list entry and frame subscription wait for
    // pTextDecoded, so until then the float neither ages nor counts.
    ASSERTMSG(d != nullptr, "AtModelText: a model text without its record");
    m->agent = d->agent;
    m->kind = d->kind;
    m->color = d->color;
    m->font = d->font;
    // pTextDecoded measures and builds with the frame's font, so it is set before the text is
    // requested.
    FrSetFont(f, d->font);
    m->source = d->source;
    m->profile = 2;
    m->time = 0;
    if (d->text) FrRequestText(f, d->text, 0);
}

void pTextDecoded(FrameId f, AtModelText* m, const FrTextDecodedMsg* d) {
    // A float keeps one model: a second decoded text is ignored, since replacing m->model would
    // lose its handle.
    if (!d || !d->text || m->model) return;
    const uint32_t len = static_cast<uint32_t>(std::char_traits<char16_t>::length(d->text));
    m->mark = m->text.Count();
    m->text.Append(d->text, len);
    // Taken after Append, which may move the buffer. The length goes along because no closing 0
    // was appended.
    const char16_t* t = m->text.Data() + m->mark;
    // Room of 32 units per character, so 320 by 32 for ten; the measured size then becomes the
    // rectangle to build in.
    const float box[4] = {0, 0, 32.0f * static_cast<float>(len), 32};
    const FrSize sz = FrMeasureText(f, t, len, box, 0, FrGetFont(f), 0, nullptr);
    m->w = sz.width;
    m->h = sz.height;
    const float rect[4] = {0, 0, m->w, m->h};
    Array<HHandle> models;
    FrBuildText(f, t, len, rect, 64, FrGetFont(f), 0, m->color, nullptr, &models);
    if (models.Count() == 0) {
        // Without a device the text builds no model; such a float shows nothing.
        LogPrintfA(kLogError, "AtModelText: the text built no model");
        FrDestroy(f);
        return;
    }
    m->model = models[0];
    // The float holds and later closes the first model; the other handles would leak if left open.
    for (uint32_t i = 1; i < models.Count(); ++i) HandleClose(models[i]);
    pModelStart(f, m);
}

// ---- AtModelNumber -----------------------------------------------------------------

struct DigitVertex {
    float x, y, z, u, v;
};

// The arrays hold six glyphs, the most AtNumberGlyphs writes: 24 vertices and 36 indices. A
// missing material or failed geometry gives null. The material stays with its owner.
HHandle pNumberModel(const uint8_t* glyphs, uint32_t n, HHandle material) {
    if (!material) return nullptr;
    DigitVertex v[24];
    uint16_t idx[36];
    // Glyphs advance by 16, so -8 * n centres the number on 0: three start at -24, -8 and 8. The
    // quads are 32 wide and overlap by half.
    const float x0 = -8.0f * static_cast<float>(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t g = glyphs[i];
        ASSERTMSG(g < 12, "AtModelNumber: a glyph out of range");
        // Cells are a quarter of the atlas each way, four to a row. Glyph 11 lies in column 3, row
        // 2: u0 0.75, v0 0.5.
        const float u0 = static_cast<float>(g % 4) * 0.25f, v0 = static_cast<float>(g / 4) * 0.25f;
        const float x = x0 + 16.0f * static_cast<float>(i);
        v[4 * i + 0] = {x, 0, 0, u0, v0 + 0.25f};
        v[4 * i + 1] = {x + 32, 0, 0, u0 + 0.25f, v0 + 0.25f};
        v[4 * i + 2] = {x, 32, 0, u0, v0};
        v[4 * i + 3] = {x + 32, 32, 0, u0 + 0.25f, v0};
        const uint16_t b = static_cast<uint16_t>(4 * i);
        // Two triangles that share the edge from b + 1 to b + 2.
        const uint16_t q[6] = {b,
                               static_cast<uint16_t>(b + 1),
                               static_cast<uint16_t>(b + 2),
                               static_cast<uint16_t>(b + 2),
                               static_cast<uint16_t>(b + 1),
                               static_cast<uint16_t>(b + 3)};
        std::copy(q, q + 6, idx + 6 * i);
    }
    HHandle geo = GrGeosetCreate(4 * n, GR_FVF_POSITION | GR_FVF_TEX0, v, 6 * n, idx, 0);
    HHandle model = geo ? GrModelCreate(1, &geo, &material, nullptr, nullptr) : nullptr;
    HandleCloseSafe(geo);
    return model;
}

// Source 0 and an invalid agent are not friendly; validity is tested before the allegiance is
// asked.
bool pFriendlySource(uint32_t source) {
    return source != 0 && AvIsAgentValid(source) && AgAgentGetAllegiance(source) != kAllegianceFoe;
}

// Null for an unlisted file and for one whose texture did not load; pNumberModel accepts that.
HHandle pDigitMaterial(uint32_t file) {
    for (uint32_t i = 0; i < 5; ++i)
        if (kDigitFiles[i] == file) return pFloats().digits[i];
    return nullptr;
}

void pNumberCreate(FrameId f, AtModelNumber* m, const AtModelNumberDesc* d) {
    ASSERTMSG(d != nullptr, "AtModelNumber: a number without its record");
    m->agent = d->agent;
    m->kind = d->kind;
    m->source = d->source;
    m->icon = d->icon;
    m->iconMode = d->iconMode;
    m->value = d->value;
    m->offset.y = -20;
    m->time = 0;
    m->profile = d->value > 0 ? 0 : 1;
    uint8_t glyphs[6];
    const uint32_t n = AtNumberGlyphs(d->value, glyphs);
    const bool friendly = pFriendlySource(d->source);
    m->model =
        pNumberModel(glyphs, n, pDigitMaterial(AtNumberMaterialFile(d->kind, d->value, friendly)));
    m->w = 16.0f * static_cast<float>(n);
    m->h = 52;
    FloatState& s = pFloats();
    if (d->icon && d->iconMode == 1 && s.icons) {
        ASSERTMSG(m->image == UINT32_MAX, "AtModelNumber: a second icon for one number");
        // The first number takes the shared image. While it is held, others keep image at
        // UINT32_MAX and paint digits alone.
        if (!s.iconUsed) {
            s.iconUsed = 1;
            m->image = 0;
            UiIconSetSkill(s.icons, 0, d->icon, 0);
        }
        // The gap of 10 and the 32 units of icon that pNumberPaint draws.
        m->w += 42;
    }
    if (d->icon && d->iconMode == 2) {
        const FrameId c = FrCreate(f, 0x61200, kChildText, CtlTextProc, 0, nullptr);
        const uint8_t own[4] = {0, 255, 255, 255}, other[4] = {128, 128, 255, 255};
        FrSendMsg(c, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(friendly ? own : other), 0);
        if (d->label) CtlTextSetText(c, d->label);
        FrSendMsg(c, CTLTEXT_SETSTYLE, 16, 0);
        FrSetFont(c, d->labelFont);
        const FrSize ls = FrMeasure(c, {0, 0});
        // Centred on the digits' width, so this comes before w is widened. For w 48 and a label 80
        // wide x is -16, and w then becomes 80.
        FrSetPosition(c, {(m->w - ls.width) / 2, -20}, ls);
        m->w = std::max(m->w, ls.width);
        m->h += ls.height;
    }
    pModelStart(f, m);
}

void pModelPaint(FrameId f, AtModelFloat* m, const FramePaintInfo* info) {
    if (!m->model || !info || !(info->layerMask & (1u << 8))) return;
    FrContentAddItems(f, 1, &m->model, 8);
}

// The skill icon 10 units right of the digits, at the number's scale.
void pNumberPaint(FrameId f, AtModelNumber* m, const FramePaintInfo* info) {
    pModelPaint(f, m, info);
    if (m->image == UINT32_MAX || !m->model || !info || !(info->layerMask & (1u << 8))) return;
    uint8_t glyphs[6];
    // The glyphs are recomputed for their count alone. Three end at 24, so at scale 1 the icon
    // spans 34 to 66.
    const float right = 8.0f * static_cast<float>(AtNumberGlyphs(m->value, glyphs));
    const float s = m->scale;
    const float rect[4] = {(right + 10) * s, 0, (right + 42) * s, 32 * s};
    FrContentAddImage(f, rect, pFloats().icons, m->image, 8, nullptr);
}

// Gives null when the message has no instance slot or the slot is 0, as after pDelete.
template <class T>
T* pInstance(FrameMsg* msg) {
    return reinterpret_cast<T*>(msg->instance ? *msg->instance : 0);
}

// The virtual destructor makes this run the derived ones too, which close the model, free the icon
// image and unlink the float.
void pDelete(FrameMsg* msg) {
    delete pInstance<AtFloatBase>(msg);
    *msg->instance = 0;
}

}  // namespace

// ---- The floats list ---------------------------------------------------------------

AtFloatBase::AtFloatBase(FrameId f) : AtBase(f) {}

// A model text destroyed before it was decoded was never appended; unlinking it would spoil the
// list's ends and its count.
AtFloatBase::~AtFloatBase() {
    if (!linked) return;
    FloatState& s = pFloats();
    if (prev)
        prev->next = next;
    else
        s.first = next;
    if (next)
        next->prev = prev;
    else
        s.last = prev;
    --s.count;
}

// Adding at the tail keeps the list from oldest to newest. A second call does nothing, since
// linking twice would break the chain.
void AtFloatsAppend(AtFloatBase* f) {
    if (f->linked) return;
    FloatState& s = pFloats();
    f->prev = s.last;
    f->next = nullptr;
    if (s.last)
        s.last->next = f;
    else
        s.first = f;
    s.last = f;
    f->linked = true;
    ++s.count;
}

uint32_t AtFloatsCount() { return pFloats().count; }
const AtFloatBase* AtFloatsFirst() { return pFloats().first; }

// After a shift the search restarts at the head, because the new place may hit another float. The
// direction flips between calls but is fixed within one, so f cannot swing back and forth between
// two neighbours.
void AtFloatAvoid(AtFloatBase* f, float gap) {
    FloatState& s = pFloats();
    s.side = 1 - s.side;
    const bool left = s.side == 1;
    bool shifted = false;
    // Each shift clears the overlapped float; a float wider than the list
    // could only loop when the shift is 0, which ends the search.
    for (uint32_t guard = 0; guard <= s.count; ++guard) {
        const AtFloatBase* hit = nullptr;
        for (const AtFloatBase* o = s.first; o; o = o->next)
            if (o != f && AtRectsOverlap(o->rect, f->rect)) {
                hit = o;
                break;
            }
        if (!hit) break;
        // The shift makes the edges touch. With f at 120 to 170 and hit at 100 to 150, left moves
        // f by 70 to 50..100, right by 30 to 150..200.
        const float d = left ? f->rect.right - hit->rect.left : hit->rect.right - f->rect.left;
        if (!(d > 0)) break;
        const float signedD = left ? -d : d;
        f->offset.x += signedD;
        f->rect.left += signedD;
        f->rect.right += signedD;
        f->pos.x = f->rect.left;
        shifted = true;
    }
    // The gap is added once, after the last shift, and to offset alone; rect and pos stay edge to
    // edge.
    if (shifted) f->offset.x += left ? -gap : gap;
}

// p is the fraction of the distance covered. In style 1 both 0.125 and 0.875 give 127.5, rounded
// to 128. The clamp keeps a p above 1 from turning negative.
uint32_t AtFloatAlpha(float p, uint32_t style) {
    const FloatStyle& st = kStyles[style & 1];
    float a;
    if (p < st.fadeInEnd)
        a = p * 255.0f / st.fadeInEnd;
    else if (p <= st.fadeOutStart)
        a = 255.0f;
    else
        a = (1.0f - p) * 255.0f / (1.0f - st.fadeOutStart);
    return static_cast<uint32_t>(std::clamp(std::lround(a), 0l, 255l));
}

// Keys must be sorted by t. Before the first key and after the last the end values hold; an empty
// curve gives 0.
float AtCurveEval(const AtCurve& c, float t) {
    const uint32_t n = c.count;
    if (n == 0) return 0;
    const AtCurveKey* k = c.keys;
    // Finds the first key later than t. For k1Scale at 0.1 that is i = 2, so j = 1 and f = (0.1 -
    // 0.07879) / 0.170096, about 0.125.
    const uint32_t i = static_cast<uint32_t>(
        std::upper_bound(k, k + n, t, [](float x, const AtCurveKey& key) { return x < key.t; }) -
        k);
    if (i == n || n == 1) return k[n - 1].v;
    const uint32_t j = i == 0 ? 0 : i - 1;
    if (t < k[j].t) return k[j].v;
    const float span = k[j + 1].t - k[j].t;
    const float f = span == 0 ? 0 : (t - k[j].t) / span;
    if (!c.cubic) return k[j].v + (k[j + 1].v - k[j].v) * f;
    // Catmull-Rom: the curve passes through p1 and p2 while p0 and p3 shape its slopes. At either
    // end the nearest key stands in for the missing neighbour.
    const float p0 = j == 0 ? k[j].v : k[j - 1].v;
    const float p1 = k[j].v, p2 = k[j + 1].v;
    const float p3 = j + 2 >= n ? k[j + 1].v : k[j + 2].v;
    return p1 + f * ((p2 - p0) / 2 +
                     f * ((2 * p2 + p0 - (5 * p1 + p3) / 2) + f * (3 * p1 + p3 - p0 - 3 * p2) / 2));
}

const AtCurve& AtProfileCurve(uint32_t profile, uint32_t curve) {
    ASSERTMSG(profile < 3 && curve < 3, "AtModelFloat: an animation curve out of range");
    return kProfiles[profile][curve];
}

// The longest curve decides; shorter ones hold their last value. In profile 2 the last keys are at
// 0.218691, 1.25 and 0, which gives 1.25.
float AtProfileDuration(uint32_t profile) {
    float d = 0;
    for (uint32_t c = 0; c < 3; ++c) {
        const AtCurve& k = AtProfileCurve(profile, c);
        if (k.count) d = std::max(d, k.keys[k.count - 1].t);
    }
    return d;
}

// Returns how many entries were written: a sign glyph, then the digits, filled from the right.
// -305 gives 10, 3, 0, 5 and returns 4. Zero has no sign and returns 1.
uint32_t AtNumberGlyphs(int32_t value, uint8_t glyphs[6]) {
    if (value == 0) {
        glyphs[0] = 0;
        return 1;
    }
    // |INT_MIN| has no 32-bit value: it shows as the largest one.
    const uint32_t mag = value == INT32_MIN ? static_cast<uint32_t>(INT32_MAX)
                                            : static_cast<uint32_t>(value < 0 ? -value : value);
    const uint32_t digits = mag < 10 ? 1 : mag < 100 ? 2 : mag < 1000 ? 3 : mag < 10000 ? 4 : 5;
    glyphs[0] = value > 0 ? 11 : 10;
    uint32_t rest = mag;
    for (uint32_t i = digits; i >= 1; --i) {
        glyphs[i] = static_cast<uint8_t>(rest % 10);
        rest /= 10;
    }
    return digits + 1;
}

// kind decides first; sign and source matter for kind 0 alone, where zero goes with the damage
// files.
uint32_t AtNumberMaterialFile(uint32_t kind, int32_t value, bool sourceFriendly) {
    if (kind == 2) return kFileKind2;
    if (kind != 0) return kFileOtherKind;
    if (value > 0) return kFileHealing;
    return sourceFriendly ? kFileDamageFriend : kFileDamage;
}

float AtModelFloatFactor(float textScale, uint32_t floaterScale, bool valid, float d2) {
    float f = textScale > 0 ? std::min(1.0f, 1.0f / textScale) : 1.0f;
    f *= 0.7f + 0.8f * 0.01f * static_cast<float>(floaterScale);
    if (valid) f *= 1.1f - d2 * 1e-7f;
    return std::max(f, 0.5f);
}

uint32_t AtFloatProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pFloatCreate(f, AtInstanceCreate<AtFloat>(msg), AtCreateRecord<AtFloatDesc>(w));
            return 0;
        case FR_MSG_DESTROY:
            pDelete(msg);
            return 0;
        // The frame takes the size of its text child; without a child the size fields stay
        // untouched.
        case FR_MSG_MEASURE: {
            auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrameId c = FrGetChild(f, kChildText);
            if (!mm || !c) return 0;
            const FrSize s = FrMeasure(c, {mm->maxWidth, mm->maxHeight});
            mm->size[0] = s.width;
            mm->size[1] = s.height;
            return 0;
        }
        case FR_MSG_FRAME_START:
            if (AtFloat* t = pInstance<AtFloat>(msg)) pFloatFrame(f, t, pElapsed(w));
            return 0;
        default:
            return AtBaseProc(msg, w, l);
    }
}

// Creation is left to AtModelTextProc and AtModelNumberProc, which make their own instance types
// and pass other messages on to this one.
uint32_t AtModelFloatProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    AtModelFloat* m = pInstance<AtModelFloat>(msg);
    switch (msg->msgId) {
        case FR_MSG_PAINT:
            if (m) pModelPaint(f, m, reinterpret_cast<const FramePaintInfo*>(w));
            return 0;
        case FR_MSG_DESTROY:
            pDelete(msg);
            return 0;
        case FR_MSG_MEASURE: {
            auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!mm || !m) return 0;
            mm->size[0] = m->w * m->factor;
            mm->size[1] = m->h * m->factor;
            return 0;
        }
        case FR_MSG_FRAME_START:
            if (m) pModelFrame(f, m, pElapsed(w));
            return 0;
        default:
            return AtBaseProc(msg, w, l);
    }
}

uint32_t AtModelTextProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pTextCreate(f, AtInstanceCreate<AtModelText>(msg), AtCreateRecord<AtModelTextDesc>(w));
            return 0;
        case FR_MSG_TEXT_DECODED:
            if (auto* m = pInstance<AtModelText>(msg))
                pTextDecoded(f, m, reinterpret_cast<const FrTextDecodedMsg*>(w));
            return 0;
        default:
            return AtModelFloatProc(msg, w, l);
    }
}

uint32_t AtModelNumberProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    if (msg->msgId == FR_MSG_CREATE) {
        pNumberCreate(f, AtInstanceCreate<AtModelNumber>(msg),
                      AtCreateRecord<AtModelNumberDesc>(w));
        return 0;
    }
    // Caught before AtModelFloatProc, whose paint would draw the digits without the icon.
    if (msg->msgId == FR_MSG_PAINT) {
        if (auto* m = pInstance<AtModelNumber>(msg))
            pNumberPaint(f, m, reinterpret_cast<const FramePaintInfo*>(w));
        return 0;
    }
    return AtModelFloatProc(msg, w, l);
}

// The icon list, made last, marks a finished set-up, so a repeated call changes nothing. A texture
// that fails to load leaves its digits entry null and the rest are still tried.
void AtFloatInit() {
    FloatState& s = pFloats();
    if (!s.icons) {
        for (uint32_t i = 0; i < 5; ++i) {
            char16_t name[16];
            FileMakeName(kDigitFiles[i], name);
            HHandle tex = GrTextureCreateFromFile(name, 32);
            if (!tex) continue;
            const uint32_t ops[1] = {7}, args[1] = {18}, uvSets[1] = {0},
                           transforms[1] = {kNoTransform};
            s.digits[i] = GrMatCreate(1, &tex, ops, args, uvSets, transforms, 992, 11);
            HandleClose(tex);
        }
        s.icons = UiIconListCreate(1, 1);
    }
}

// Handles and the icon flag are reset as well as released, so that AtFloatInit can build them
// anew.
void AtFloatShutdown() {
    FloatState& s = pFloats();
    for (HHandle& m : s.digits) {
        HandleCloseSafe(m);
        m = nullptr;
    }
    if (s.icons) FrImageListDestroy(s.icons);
    s.icons = nullptr;
    s.iconUsed = 0;
}
