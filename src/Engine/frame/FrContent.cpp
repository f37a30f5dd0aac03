/*
 * Holds what each frame draws: models in numbered layers, opacity and fades, the blinking caret
 * and the dimmer of modal frames. Invalidation only sets dirty bits and queues the frame's part;
 * FrContentPass later sends the paint messages, whose handlers add models through the FrContentAdd
 * calls for layers in the current paint mask. The same pass destroys frames whose fade asked for
 * it, blinks the caret and advances fades and dimmers. One shared ContentState holds the queues.
 * Message handlers may destroy frames, so ids are checked again after sends.
 */
#include "Engine/frame/FrContent.h"

#include <cmath>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/List.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"

using namespace IFrame;

namespace IFrame {

// time counts the seconds since creation until the fade-in is over and the dimmer leaves the list.
// The quad is null until layer 0 of the frame is first repainted.
struct CContentDimmer {
    float time = 0;
    HFrModel quad = nullptr;
    ListLink<CContentDimmer> link;
};

struct CContentPart {
    CFrame* frame = nullptr;
    float fadeDuration = 0;
    // Seconds into the fade. It need not start at 0: FrFadeAlpha and FrSetAlpha move it to the
    // point that matches the current alpha.
    float fadeElapsed = 0;
    uint32_t fadeFlags = 0;
    float fadeFrom = 0;
    float fadeTo = 0;
    // All bits set, so the first repaint covers every layer.
    uint32_t dirtyLayers = 0xFFFFFFFFu;
    CContentDimmer* dimmer = nullptr;
    // Indexed by layer number and grown on demand, so an index past the end stands for an empty
    // layer. The part owns one reference to each handle.
    Array<Array<HFrModel>> layers{ArrayStep{16}};
    // The frame's own factor only; what is drawn also depends on its ancestors (pEffectiveAlpha).
    float alpha = 1.0f;
    // Serves both the fades and the destroy list, so a part can be in only one of them at a time.
    ListLink<CContentPart> fadeLink;
    ListLink<CContentPart> repaintLink;
    uint32_t textStyle = 0;  // the frame's text style index
};

}  // namespace IFrame

namespace {

struct ContentState {
    List<CContentPart> repaint{LIST_OFFSET(CContentPart, repaintLink)};
    List<CContentPart> fades{LIST_OFFSET(CContentPart, fadeLink)};
    List<CContentPart> destroy{LIST_OFFSET(CContentPart, fadeLink)};
    List<CContentDimmer> dimmers{LIST_OFFSET(CContentDimmer, link)};
    // The layers being repainted right now, 0 outside pRepaint. pAddModels refuses any other
    // layer.
    uint32_t paintMask = 0;
    CContentPart* caretOwner = nullptr;
    // 1 while the caret is in its visible half of the blink, 0 in the hidden one.
    uint32_t caretPhase = 0;
    float blinkTimer = 0;
    // Counts the existing dimmers; the shared material is released when it falls to 0.
    uint32_t dimmerUsers = 0;
    HFrMaterial dimmerMaterial = nullptr;
};

ContentState& pState() {
    static ContentState s;
    return s;
}

CContentPart* pPart(FrameId id) { return FrFromId(id)->content; }

// Rounds to the nearest step: 0.5 gives 127.5 and so 128.
uint32_t pAlphaByte(float alpha) { return static_cast<uint32_t>(std::lround(alpha * 255.0f)); }

// With a unit of 1, 10.3 becomes 11 but 10.004 stays 10, as the 0.01 absorbs rounding errors. All
// four edges go the same way, so rects that share an edge still meet after snapping.
float pSnapUp(float x, float unit) { return std::ceil(x / unit - 0.01f) * unit; }

void pSnapRect(const float in[4], float out[4]) {
    float unit = FrGetSnapUnit();
    for (int i = 0; i < 4; ++i) out[i] = pSnapUp(in[i], unit);
}

// The product of the alphas from the frame up to its nearest top-level frame, that one included:
// 0.5 inside a parent of 0.5 gives 0.25. A window therefore does not take on the opacity of the
// frame it was created under.
float pEffectiveAlpha(CFrame* f) {
    float a = 1.0f;
    for (CFrame* p = f; p; p = FrParentOf(p)) {
        a *= p->content->alpha;
        if ((p->style & FRAME_STYLE_TOPLEVEL) || !p->rel.parent) break;
    }
    if (a >= 1) return 1;
    if (a <= 0) return 0;
    return a;
}

void pReleaseLayer(Array<HFrModel>& layer) {
    if (layer.Empty()) return;
    // The command list still holds these handles, so it has to go before they are closed.
    FrCacheDropCommands();
    while (!layer.Empty()) HandleClose(layer.Pop());
}

// The bits add up until the next pass, so several invalidations of one frame cost a single
// repaint.
void pMarkLayers(CContentPart* c, uint32_t mask) {
    ASSERT(mask != 0);
    c->dirtyLayers |= mask;
    pState().repaint.InsertTail(c);
}

// Includes top-level children, since a hidden ancestor keeps them from being drawn as well.
void pMarkTree(CFrame* f) {
    pMarkLayers(f->content, 0xFFFFFFFFu);
    for (CRelPart* r = f->rel.created.Head(); r; r = f->rel.created.Next(r)) {
        if (r->frame) pMarkTree(r->frame);
    }
}

void pSetLayerVisible(CContentPart* c, uint32_t visible) {
    // The layer does not exist until something was added to it or to a higher one.
    if (c->layers.Count() <= FR_CONTENT_CARET_LAYER) return;
    for (HFrModel m : c->layers[FR_CONTENT_CARET_LAYER]) {
        GrModelSetVisible(m, visible);
    }
}

// takeOver decides about ownership: true moves the caller's references into the layer, false
// duplicates them and leaves the caller its own to close.
void pAddModels(CContentPart* c, uint32_t count, const HFrModel* handles, uint32_t layer,
                bool takeOver) {
    ContentState& s = pState();
    ASSERT(count > 0 && handles != nullptr);
    ASSERTMSG(layer < FrContentLayerCount, "Content layer out of range");
    ASSERTMSG(s.paintMask & (1u << layer), "Content added outside a repaint of its layer");
    while (c->layers.Count() <= layer) c->layers.AppendNew().SetStep(64);
    Array<HFrModel>& dst = c->layers[layer];
    uint32_t first = dst.Count();
    for (uint32_t i = 0; i < count; ++i)
        dst.Append(takeOver ? handles[i] : HandleDuplicate(handles[i]));
    // Brings the new models to the frame's present opacity; 255 needs no call. Frames with this
    // state are told their opacity by message 27 in pApplyAlpha instead.
    if (!(c->frame->state & FRAME_STATE_CONTENT_NOTICE)) {
        uint32_t a = pAlphaByte(pEffectiveAlpha(c->frame));
        if (a < 255) {
            for (uint32_t i = first; i < dst.Count(); ++i)
                GrModelSetAlpha(dst[i], static_cast<uint8_t>(a));
        }
    }
    FrCacheDropCommands();
    // New caret models stay hidden unless this part owns the caret and the blink is in its visible
    // phase, so a repaint does not disturb the rhythm.
    if (layer == FR_CONTENT_CARET_LAYER && !(s.caretOwner == c && s.caretPhase == 1)) {
        for (uint32_t i = first; i < dst.Count(); ++i) GrModelSetVisible(dst[i], 0);
    }
}

// A built model joins the layer: the out pointer shares it, else the layer
// takes the only reference.
void pAddBuilt(FrameId id, HFrModel model, uint32_t layer, HFrModel* out) {
    CContentPart* c = pPart(id);
    if (out) {
        *out = model;
        pAddModels(c, 1, &model, layer, false);
    } else {
        pAddModels(c, 1, &model, layer, true);
    }
}

// Pushes a camera, binds it to the layers of mask and pops it again.
void pBindCamera(CFrame* f, uint32_t mask, bool own) {
    CContentPart* c = f->content;
    // Taken before the push, so that the pop at the end can bring both stacks back to this height.
    uint32_t d0 = GrTransGetMarkCount(GR_STACK_PROJECTION), d1 = GrTransGetMarkCount(GR_STACK_VIEW);
    if (own)
        FrRectPushOwnProjection(f->msg.id);
    else
        FrRectPushParentProjection(f->msg.id);
    for (uint32_t l = 0; l < FrContentLayerCount && l < c->layers.Count(); ++l) {
        if ((mask & (1u << l)) && !c->layers[l].Empty())
            GrModelListSetCamera(c->layers[l].Count(), c->layers[l].Data());
    }
    FrRectPopProjections(d0, d1);
}

// 0x20F is layers 0-3 and 9, placed with the parent's projection; 0x1F0 is layers 4-8, placed with
// the frame's own. The render cache splits its viewports along the same layers, so a change here
// has to be made there too.
void pSetCameras(CFrame* f, uint32_t mask) {
    if (mask & 0x20F) pBindCamera(f, mask & 0x20F, false);
    if (mask & 0x1F0) pBindCamera(f, mask & 0x1F0, true);
}

// Rises quickly, then levels off at 0.2 after a quarter second. At time 0, x is 1 and the result
// 0; at 0.125, x is 0.5 and 0.2 - 0.05 = 0.15 gives 38; from 0.25 on it stays at 51.
uint32_t pDimmerAlpha(const CContentDimmer* d) {
    float x = 0.25f - d->time;
    x = x > 0 ? x * 4 : 0;
    return pAlphaByte(0.2f - 0.2f * x * x);
}

void pDimmerRebuild(CContentDimmer* d) {
    if (d->quad) {
        // The command list may hold the old quad (a frame without content
        // of its own drops nothing else first).
        FrCacheDropCommands();
        HandleClose(d->quad);
        d->quad = nullptr;
    }
    FrameId root = FrGetRoot();
    FrameRect fr = FrRectGetFrame(root), cl = FrRectGetClient(root);
    // The root's whole frame rect, relative to its client origin, to match the projection pushed
    // for the quad below.
    const float rect[4] = {fr.left - cl.left, fr.bottom - cl.bottom, fr.right - cl.left,
                           fr.top - cl.bottom};
    const float uvMin[2] = {0, 0}, uvMax[2] = {1, 1};
    ContentState& s = pState();
    if (!s.dimmerMaterial) {
        // Shared by all dimmers until the last one goes; made when first drawn.
        const uint32_t size[2] = {4, 4};
        const uint8_t black[4] = {0, 0, 0, 255};
        HFrTexture tex = FrModelSolidTexture(size, black, 0);
        uint32_t op = 7, arg = 18;
        s.dimmerMaterial = GrMatCreate(1, &tex, &op, &arg, nullptr, nullptr, 0x3E0, 10);
        HandleClose(tex);
    }
    d->quad = FrModelQuad(rect, uvMin, uvMax, s.dimmerMaterial);
    ASSERT(d->quad != nullptr);
    uint32_t d0 = GrTransGetMarkCount(GR_STACK_PROJECTION), d1 = GrTransGetMarkCount(GR_STACK_VIEW);
    FrRectPushOwnProjection(root);
    GrModelListSetCamera(1, &d->quad);
    FrRectPopProjections(d0, d1);
    // A rebuild can come in the middle of the fade-in, so the new quad has to pick up the alpha
    // for the time already passed.
    GrModelSetAlpha(d->quad, static_cast<uint8_t>(pDimmerAlpha(d)));
}

void pDimmerCreate(CContentPart* c) {
    ContentState& s = pState();
    auto* d = new (ALLOC(sizeof(CContentDimmer))) CContentDimmer;
    s.dimmers.InsertTail(d);
    ++s.dimmerUsers;
    c->dimmer = d;
}

void pDimmerDestroy(CContentPart* c) {
    ContentState& s = pState();
    CContentDimmer* d = c->dimmer;
    if (!d) return;
    c->dimmer = nullptr;
    if (d->quad) {
        FrCacheDropCommands();  // the command list may hold the quad
        HandleClose(d->quad);
    }
    d->~CContentDimmer();
    FREE(d);
    ASSERT(s.dimmerUsers > 0);
    // The material outlives any single dimmer. Its handle can still be null here, as it is made
    // only when a dimmer is first drawn.
    if (--s.dimmerUsers == 0) {
        HandleCloseSafe(s.dimmerMaterial);
        s.dimmerMaterial = nullptr;
    }
}

// alpha is the effective opacity of f. Each child gets it multiplied by its own factor, which
// spares climbing the ancestors again; top-level children are left alone, as in pEffectiveAlpha.
void pApplyAlpha(CFrame* f, float alpha) {
    FrameId id = f->msg.id;
    uint32_t a = pAlphaByte(alpha);
    // The state follows the rounded byte, not the float: an alpha of 0.001 gives 0.255, hence 0,
    // and counts as transparent. The call is made only when the byte and the state disagree.
    if ((a == 0) != ((f->state & FRAME_STATE_TRANSPARENT) != 0))
        FrSetState(f, 0, 0, FRAME_STATE_TRANSPARENT);
    if (f->state & FRAME_STATE_CONTENT_NOTICE) {
        FrMsgSendTop(id, 27, reinterpret_cast<FrWord>(&alpha), 0);
        // The handler may have destroyed the frame, and f must not be touched then.
        if (!FrIsValid(id)) return;
    } else {
        for (Array<HFrModel>& layer : f->content->layers) {
            for (HFrModel m : layer) GrModelSetAlpha(m, static_cast<uint8_t>(a));
        }
    }
    CRelPart* r = f->rel.created.Head();
    while (r) {
        // Fetched before the recursion, in which a message handler may destroy the child.
        CRelPart* next = f->rel.created.Next(r);
        if (r->frame && !(r->frame->style & FRAME_STYLE_TOPLEVEL))
            pApplyAlpha(r->frame, alpha * r->frame->content->alpha);
        r = next;
    }
}

// Fade step; true when the fade has ended. The frame may be gone afterwards
// (message 27), so the end is decided before the opacity is applied.
bool pFadeStep(CContentPart* c, float dt) {
    c->fadeElapsed += dt;
    // Fading from 1 to 0 over 2 seconds, 0.5 seconds give t = 0.25 and an alpha of 0.75. A
    // duration of 0 jumps to the end value in its first step, without a division.
    float t = c->fadeDuration > 0 ? c->fadeElapsed / c->fadeDuration : 1;
    c->alpha =
        c->fadeDuration > 0 ? c->fadeFrom + (c->fadeTo - c->fadeFrom) * (t < 1 ? t : 1) : c->fadeTo;
    bool ended = c->fadeElapsed >= c->fadeDuration;
    pApplyAlpha(c->frame, pEffectiveAlpha(c->frame));
    return ended;
}

void pRepaint(CContentPart* c) {
    ContentState& s = pState();
    CFrame* f = c->frame;
    FrameId id = f->msg.id;
    FrameRect cl = FrRectGetClient(id), fr = FrRectGetFrame(id);
    ASSERT(cl.left <= cl.right && cl.bottom <= cl.top);
    float w = cl.right - cl.left, h = cl.top - cl.bottom;
    const float frameRect[4] = {fr.left - cl.left, fr.bottom - cl.bottom, fr.right - cl.left,
                                fr.top - cl.bottom};
    // Nothing can be seen, so all layers are released, not just the dirty ones. When the frame is
    // shown again, FrContentOnStateChanged marks every layer for repainting.
    if (!FrIsShown(id) || frameRect[0] >= frameRect[2] || frameRect[1] >= frameRect[3]) {
        for (Array<HFrModel>& layer : c->layers) pReleaseLayer(layer);
        return;
    }
    for (uint32_t l = 0; l < c->layers.Count(); ++l) {
        if (c->dirtyLayers & (1u << l)) pReleaseLayer(c->layers[l]);
    }
    s.paintMask = c->dirtyLayers;
    // Cleared before any handler runs, so bits found afterwards are requests made during this
    // repaint.
    c->dirtyLayers = 0;
    if (s.paintMask & 1) {
        if (c->dimmer) pDimmerRebuild(c->dimmer);
        // The background is requested ahead of the paint message, so its models in layer 0 come
        // before those the paint handler adds there.
        FrPaintRect(id, 0, 0, frameRect, 0, nullptr);
    }
    // The background handler may already have destroyed the frame.
    if (FrIsValid(id)) {
        FramePaintInfo info{s.paintMask,
                            w,
                            h,
                            {0, 0, w, h},
                            {frameRect[0], frameRect[1], frameRect[2], frameRect[3]},
                            0,
                            0};
        FrMsgSendTop(id, FR_MSG_PAINT, reinterpret_cast<FrWord>(&info), 0);
    }
    // The id must still be valid and still name this same frame, or f and c can no longer be used.
    // Cameras come last because they are bound to the models just added.
    if (FrIsValid(id) && FrFromId(id) == f) {
        pSetCameras(f, s.paintMask);
        // Painting invalidated its own frame: the part is queued again and will be repainted in
        // the same pass, possibly without end.
        if (c->dirtyLayers)
            LogPrintfA(1, "Frame: Cyclical model invalidation detected (layers:%u)",
                       c->dirtyLayers);
    }
    s.paintMask = 0;
}

}  // namespace

// ---- Frame parts ----------------------------------------------------------------

namespace IFrame {

void FrContentConstruct(CFrame* frame) {
    auto* c = new (ALLOC(sizeof(CContentPart))) CContentPart;
    c->frame = frame;
    frame->content = c;
    // Copied once at creation: a later change of the parent's style does not reach existing
    // children.
    if (CFrame* parent = FrParentOf(frame)) c->textStyle = parent->content->textStyle;
    pState().repaint.InsertTail(c);
    // The style is looked at only here, so a frame that becomes modal later gets no dimmer from
    // this code.
    if (frame->style & FRAME_STYLE_MODAL) pDimmerCreate(c);
}

void FrContentDestroy(CFrame* frame) {
    ContentState& s = pState();
    CContentPart* c = frame->content;
    if (!c) return;
    FrTextFrameDestroy(FrIdOf(frame));
    for (Array<HFrModel>& layer : c->layers) pReleaseLayer(layer);
    pDimmerDestroy(c);
    // The blink in FrContentPass would otherwise reach a freed part.
    if (s.caretOwner == c) s.caretOwner = nullptr;
    // Both links leave their lists before the memory goes, since the pass walks those lists.
    c->repaintLink.Unlink();
    c->fadeLink.Unlink();
    c->~CContentPart();
    FREE(c);
    frame->content = nullptr;
}

void FrContentOnStateChanged(CFrame* frame, uint32_t state, uint32_t changed) {
    ContentState& s = pState();
    CContentPart* c = frame->content;
    if (!c) return;
    if (changed & FRAME_STATE_FOCUS) {
        bool gained = (state & FRAME_STATE_FOCUS) != 0;
        pSetLayerVisible(c, gained ? 1 : 0);
        // Restarting the blink in its visible phase shows the caret for a full interval right
        // after the focus arrives.
        s.caretPhase = 1;
        s.blinkTimer = 0;
        if (gained)
            s.caretOwner = c;
        else if (s.caretOwner == c)
            s.caretOwner = nullptr;
    }
    // Flipping the changed bits back gives the earlier state. Only a step between shown and not
    // shown counts, and it marks the tree in both directions: on hiding, the repaint is what
    // releases the models.
    uint32_t before = state ^ changed;
    if (((before & FRAME_STATE_NOT_SHOWN) != 0) != ((state & FRAME_STATE_NOT_SHOWN) != 0)) {
        FrCacheDropFrames();
        pMarkTree(frame);
    }
}

}  // namespace IFrame

// ---- Public operations ----------------------------------------------------------

void FrInvalidate(FrameId id) { pMarkLayers(pPart(id), 0xFFFFFFFFu); }

void FrInvalidateLayers(FrameId id, uint32_t mask) {
    ASSERTMSG(mask != 0, "Empty layer mask");
    pMarkLayers(pPart(id), mask);
}

void FrSetAlpha(FrameId id, float alpha) {
    ASSERTMSG(alpha >= 0 && alpha <= 1, "Alpha out of range");
    CContentPart* c = pPart(id);
    if (alpha == c->alpha) return;
    c->alpha = alpha;
    // A running fade goes on from the new value: in a fade from 0 to 1 over 2 seconds, setting
    // 0.25 moves the elapsed time to 0.5. With no duration or no distance the fade counts as
    // finished.
    if (c->fadeLink.IsLinked()) {
        c->fadeElapsed = (c->fadeDuration <= 0 || c->fadeTo == c->fadeFrom)
                             ? c->fadeDuration
                             : (alpha - c->fadeFrom) / (c->fadeTo - c->fadeFrom) * c->fadeDuration;
    }
    pApplyAlpha(c->frame, pEffectiveAlpha(c->frame));
}

float FrGetAlpha(FrameId id) { return pPart(id)->alpha; }

void FrFadeAlpha(FrameId id, uint32_t flags, float from, float to, float seconds) {
    ASSERTMSG(from >= 0 && from <= 1 && to >= 0 && to <= 1, "Fade alpha out of range");
    ASSERTMSG(seconds >= 0, "Negative fade time");
    CContentPart* c = pPart(id);
    // Without this flag the present alpha is kept and the fade joins partway: from 0 to 1 over 2
    // seconds at alpha 0.5, it starts with 1 second elapsed. The models change only in the next
    // content pass.
    if (flags & FR_FADE_FROM) c->alpha = from;
    c->fadeFlags = flags;
    c->fadeFrom = from;
    c->fadeTo = to;
    c->fadeDuration = seconds;
    c->fadeElapsed =
        (seconds <= 0 || to == from) ? seconds : (c->alpha - from) / (to - from) * seconds;
    pState().fades.InsertTail(c);
}

uint32_t FrPaintRect(FrameId id, uint32_t partCode, uint32_t word, const float rect[4],
                     uint32_t layer, HFrModel* outItem) {
    ASSERTMSG(layer < FrContentLayerCount, "Content layer out of range");
    // The record lives on this stack frame, so a handler may use it only during the send.
    FramePaintRectMsg m{partCode, word, {rect[0], rect[1], rect[2], rect[3]}, layer, outItem};
    return FrMsgSendTop(id, FR_MSG_PAINT_RECT, reinterpret_cast<FrWord>(&m), 0);
}

void FrContentAddItems(FrameId id, uint32_t count, const HFrModel* items, uint32_t layer) {
    ASSERTMSG(layer < FrContentLayerCount, "Content layer out of range");
    if (count == 0) return;
    ASSERT(items != nullptr);
    // The layer gets duplicates; the caller still has to close its own handles.
    pAddModels(pPart(id), count, items, layer, false);
}

uint32_t FrContentAddText(FrameId id, const char16_t* text, uint32_t length, const float rect[4],
                          uint32_t layoutFlags, uint32_t styleIndex, uint32_t runFlags,
                          uint32_t colour, FrTextRecord* record, Array<HFrModel>* models,
                          uint32_t layer) {
    ASSERTMSG(layer < FrContentLayerCount, "Content layer out of range");
    CContentPart* c = pPart(id);
    Array<HFrModel> own;
    Array<HFrModel>* target = models ? models : &own;
    // The caller's array may already hold models of earlier texts; only those from here on belong
    // to this one and join the layer.
    const uint32_t first = target->Count();
    uint32_t lines = FrTextLayout(c->textStyle, text, length, rect, layoutFlags, styleIndex,
                                  runFlags, colour, record, target);
    const uint32_t added = target->Count() - first;
    // With the caller's array both own a reference; otherwise the layer takes the models over.
    if (added) pAddModels(c, added, target->Data() + first, layer, models == nullptr);
    return lines;
}

// outRecord is read as an array of models, not as a text record, so a sender must put nothing else
// there; null is fine and leaves the models to layer 6 alone.
uint32_t FrContentAddTextMsg(FrameId frame, const FrTextMsg* m) {
    return FrContentAddText(frame, m->text, static_cast<uint32_t>(m->length), m->rect, m->textFlags,
                            FR_TEXT_FRAME_STYLE, m->wordA, 0, nullptr,
                            static_cast<Array<HFrModel>*>(m->outRecord), 6);
}

uint32_t FrContentGetTextStyle(FrameId id) { return pPart(id)->textStyle; }

void FrContentSetTextStyle(FrameId id, uint32_t styleIndex) { pPart(id)->textStyle = styleIndex; }

void FrContentAddQuad(FrameId id, const float rect[4], HFrMaterial material, const float uvSize[2],
                      const float uvOrigin[2], uint32_t layer, HFrModel* out) {
    ASSERTMSG(layer < FrContentLayerCount, "Content layer out of range");
    float r[4];
    pSnapRect(rect, r);
    // The builder wants two corners, while callers give origin and size: origin 0.25 and size 0.5
    // end at 0.75.
    const float uvMax[2] = {uvOrigin[0] + uvSize[0], uvOrigin[1] + uvSize[1]};
    HFrModel model = FrModelQuad(r, uvOrigin, uvMax, material);
    ASSERTMSG(model != nullptr, "Frame content: no model built");
    pAddBuilt(id, model, layer, out);
}

void FrContentAddImage(FrameId id, const float rect[4], HFrameImageList list, uint32_t index,
                       uint32_t layer, HFrModel* out) {
    float uvSize[2], uvOrigin[2];
    HFrMaterial material = FrImageListGetImage(list, index, uvSize, uvOrigin);
    FrContentAddQuad(id, rect, material, uvSize, uvOrigin, layer, out);
    // Gives back the reference obtained from the image list, needed only until the quad is built.
    HandleClose(material);
}

void FrContentAddOutline(FrameId id, const float rect[4], uint32_t colour, uint32_t pattern,
                         uint32_t layer, HFrModel* out) {
    ASSERTMSG(layer < FrContentLayerCount, "Content layer out of range");
    float r[4];
    pSnapRect(rect, r);
    HFrModel model = FrModelOutline(r, &colour, pattern);
    ASSERTMSG(model != nullptr, "Frame content: no model built");
    pAddBuilt(id, model, layer, out);
}

namespace {

void pCheckTexSize(const char16_t* name, const uint32_t texSize[2]) {
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64. Zero
    // would pass that test and is excluded separately.
    bool ok = texSize[0] != 0 && texSize[1] != 0 && (texSize[0] & (texSize[0] - 1)) == 0 &&
              (texSize[1] & (texSize[1] - 1)) == 0 && texSize[0] >= texSize[1];
    // Logged before the assertion, whose text cannot name the texture.
    if (!ok) LogPrintfW(2, u"Frame: bad texture size for \"%s\"", name ? name : u"");
    ASSERTMSG(ok, "Texture size must be powers of two with width >= height");
}

}  // namespace

void FrContentAddTexture(FrameId id, const float rect[4], const char16_t* name,
                         const uint32_t texSize[2], const uint32_t texelOrigin[2],
                         const uint32_t texelSize[2], uint32_t stageOp, uint32_t stageArg,
                         uint32_t layer, HFrModel* out) {
    ASSERTMSG(layer < FrContentLayerCount, "Content layer out of range");
    ASSERT(name != nullptr);
    pCheckTexSize(name, texSize);
    // Cleared first, so the caller sees null when nothing is added.
    if (out) *out = nullptr;
    float r[4];
    pSnapRect(rect, r);
    // A rect that is empty after snapping adds no model and is not an error.
    if (r[2] <= r[0] || r[3] <= r[1]) return;
    HFrModel model = FrModelTexture(r, name, texSize, texelOrigin, texelSize, stageOp, stageArg);
    if (!model) return;  // logged by the builder
    pAddBuilt(id, model, layer, out);
}

void FrContentAddBorder(FrameId id, const float rect[4], const float border[4],
                        const char16_t* name, const uint32_t texSize[2], uint32_t stageOp,
                        uint32_t stageArg, uint32_t layer, HFrModel* out) {
    ASSERTMSG(layer < FrContentLayerCount, "Content layer out of range");
    ASSERT(name != nullptr);
    pCheckTexSize(name, texSize);
    if (out) *out = nullptr;
    float r[4];
    pSnapRect(rect, r);
    HFrModel model = FrModelBorder(r, border, name, texSize, stageOp, stageArg);
    if (!model) return;
    pAddBuilt(id, model, layer, out);
}

void FrContentAddBorderThirds(FrameId id, const float rect[4], const char16_t* name,
                              const uint32_t texSize[2], uint32_t stageOp, uint32_t stageArg,
                              uint32_t layer, HFrModel* out) {
    // Each border strip takes a third of the texture, as a fraction if need be: a width of 64
    // gives 21.33. Opposite sides are equal.
    const float bw = static_cast<float>(texSize[0]) / 3, bh = static_cast<float>(texSize[1]) / 3;
    const float border[4] = {bw, bh, bw, bh};
    FrContentAddBorder(id, rect, border, name, texSize, stageOp, stageArg, layer, out);
}

// ---- For the other modules ------------------------------------------------------

void FrContentPass(float dt) {
    ContentState& s = pState();
    // Each part is unlinked before it is painted, so a handler can queue it again or destroy it.
    // The loop runs until the queue is empty, which also covers frames created or invalidated
    // along the way.
    while (CContentPart* c = s.repaint.Head()) {
        s.repaint.Unlink(c);
        pRepaint(c);
    }
    while (CContentPart* c = s.destroy.Head()) FrDestroy(c->frame->msg.id);
    s.blinkTimer += dt;
    // The timer restarts at 0 without carrying over the excess. The phase flips even when no frame
    // owns the caret.
    if (s.blinkTimer > 0.5f) {
        if (s.caretOwner) pSetLayerVisible(s.caretOwner, s.caretPhase ? 0 : 1);
        s.caretPhase = s.caretPhase ? 0 : 1;
        s.blinkTimer = 0;
    }
    CContentPart* c = s.fades.Head();
    while (c) {
        CContentPart* next = s.fades.Next(c);
        // Saved before the step, because c may be freed by a message sent there; the id is what
        // tells afterwards whether c can still be read.
        FrameId id = c->frame->msg.id;
        if (pFadeStep(c, dt) && FrIsValid(id)) {
            if (c->fadeFlags & FR_FADE_FOCUS) FrSetFocus(id);
            // Setting the focus may destroy the frame too, hence the second check.
            if (FrIsValid(id)) {
                // The destroy loop above has already run, so the frame goes in the next pass
                // rather than during this walk over the fades.
                if (c->fadeFlags & FR_FADE_DESTROY)
                    s.destroy.InsertTail(c);
                else
                    s.fades.Unlink(c);
            }
        }
        c = next;
    }
    CContentDimmer* d = s.dimmers.Head();
    while (d) {
        CContentDimmer* next = s.dimmers.Next(d);
        if (d->link.IsLinked()) {
            d->time += dt;
            if (d->quad) {
                GrModelSetAlpha(d->quad, static_cast<uint8_t>(pDimmerAlpha(d)));
            }
            // From here on the alpha is constant, so no more updates are needed. The dimmer itself
            // lives on with its part.
            if (d->time >= 0.25f) s.dimmers.Unlink(d);
        }
        d = next;
    }
}

// Commands 0 and 2 repaint everything, 1 and 3 keep the models and only bind their cameras again,
// and 4 repaints the layers in mask, which must not be 0. The mask is ignored by the others.
void FrContentInvalidate(FrameId id, uint32_t command, uint32_t mask) {
    CContentPart* c = pPart(id);
    switch (command) {
        case 0:
        case 2:
            pMarkLayers(c, 0xFFFFFFFFu);
            break;
        case 1:
        case 3:
            pSetCameras(c->frame, 0xFFFFFFFFu);
            break;
        case 4:
            pMarkLayers(c, mask);
            break;
        default:
            ASSERTMSG(false, "Unknown content invalidation command");
    }
}

// The dimmer quad comes ahead of the frame's own models. The result speaks only for the latter: it
// can be false although a quad was appended.
bool FrContentCollectLayer(FrameId id, uint32_t layer, Array<HFrModel>* out) {
    if (layer == 0) {
        if (HFrModel quad = FrContentGetDimmerQuad(id)) out->Append(quad);
    }
    return FrContentCollectOwnLayer(id, layer, out);
}

bool FrContentCollectOwnLayer(FrameId id, uint32_t layer, Array<HFrModel>* out) {
    CContentPart* c = pPart(id);
    // An existing but empty layer returns true; false tells the render cache that no higher layer
    // exists either. The handles appended are not new references.
    if (layer >= c->layers.Count()) return false;
    out->Append(c->layers[layer].Data(), c->layers[layer].Count());
    return true;
}

HFrModel FrContentGetDimmerQuad(FrameId id) {
    CContentPart* c = pPart(id);
    return c->dimmer ? c->dimmer->quad : nullptr;
}

uint32_t FrContentLayerModelCount(FrameId id, uint32_t layer) {
    CContentPart* c = pPart(id);
    return layer < c->layers.Count() ? c->layers[layer].Count() : 0;
}

// Worked out from the elapsed time, so it has a value even before the quad is built.
uint32_t FrContentDimmerAlpha(FrameId id) {
    CContentPart* c = pPart(id);
    return c->dimmer ? pDimmerAlpha(c->dimmer) : 0;
}

void FrContentShutdown() {
    ContentState& s = pState();
    // Empties the queues without freeing their members.
    s.repaint.UnlinkAll();
    s.fades.UnlinkAll();
    s.destroy.UnlinkAll();
    s.dimmers.UnlinkAll();
    HandleCloseSafe(s.dimmerMaterial);
    // Destroying and constructing in place puts every field back to its initial value while the
    // address handed out by pState stays the same.
    s.~ContentState();
    new (&s) ContentState;
}
