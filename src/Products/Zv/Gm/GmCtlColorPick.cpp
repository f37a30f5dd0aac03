// The colour picker and its swatch buttons.
#include "Products/Zv/Gm/GmCtlColorPick.h"

#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrTexProc.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/UiAnimSelection.h"
#include "client/game/ConstColor.h"

namespace {

constexpr uint32_t kFileSwatches = 175123;
constexpr uint32_t kImageFormat = 17, kImageFlags = 7, kTextureFlags = 402;
// Cells of the 128 x 32 class sheet, which holds four pictures of 32 x 32.
constexpr uint32_t kImageFrame = 0, kImageFrameLit = 2, kImageSwatch = 3;
constexpr uint32_t kSwatchStyle = 0x1C000;
constexpr float kTimeConstant = 0.075f, kScaleIdle = 0.85f, kScaleLit = 1.0f;
constexpr uint32_t kItemColourFlags = 0x20000000;

// The class list of the swatch pictures, loaded while a picker exists.
constexpr UiArtListFile kClassFiles[1] = {
    {kImageFormat, kImageFlags, kTextureFlags, {32, 32}, {128, 32}, kFileSwatches, 4}};
// One set shared by all pickers. It is a function static, so the address of its first list, which
// the swatches keep, does not change.
UiArtListSet<1>& pClass() {
    static UiArtListSet<1> c;
    return c;
}

// The picker's state. selected is a swatch index or GM_COLOR_PICK_NONE, and the children's ids run
// from 0 to count - 1, so an index serves as a child id too.
struct ColorPickRec {
    FrameId frameId;
    uint32_t selected;
    uint32_t count;
    HFrameImageList list;
    uint32_t firstPlain;
    uint32_t dyeColours;
    uint32_t rows;
};

// Both lists are held as addresses of handles and read again at each paint, so a swatch sees the
// handle current at that moment. Until GM_COLOR_SWATCH_SET arrives they are null and no picture is
// drawn.
struct ColorSwatchRec {
    FrameId frameId;
    const HFrameImageList* classList;
    uint32_t ownIndex;
    const HFrameImageList* ownList;
    uint32_t plain;
    float current, target, velocity;
};

// Tints a copy of the class swatch picture for each swatch and selects one.
void pRetint(ColorPickRec* r, const uint32_t* colours, uint32_t selected) {
    // The old check must go while r->selected still names it. GM_COLOR_PICK_NONE is larger than
    // any count, so the first call skips this.
    if (r->selected < r->count)
        if (const FrameId old = FrGetChild(r->frameId, r->selected))
            FrSendMsg(old, CTLBTN_SETCHECK, 0, 0);
    float uvSize[2], halfTexel[2];
    HFrTexture picture =
        pClass()[0] ? FrImageListGetUv(pClass()[0], kImageSwatch, uvSize, halfTexel) : nullptr;
    const uint32_t size[2] = {32, 32}, origin[2] = {0, 0}, rect[4] = {0, 0, 32, 32};
    for (uint32_t i = 0; i < r->count; ++i) {
        // Without a picture, list or colours the tinting is skipped, but the swatches below still
        // receive their lists and check.
        if (picture && r->list && colours) {
            // Adjusting the colour changes the texture itself, so each swatch gets its own copy
            // and the class picture stays neutral for the next one.
            HGrTexture tint = GrTextureCreateEmpty(kImageFormat, size, 1, 32 | GR_TEX_LEVEL_COUNT);
            if (tint) {
                GrTextureCopyRect(tint, picture, origin, rect, 0, 0);
                ConstTint t{};
                if (r->dyeColours)
                    ConstColorGetTint(colours[i] < CONST_DYE_COLORS ? colours[i] : 0, &t);
                else
                    ConstItemColorGetTint(colours[i], kItemColourFlags, 0, &t);
                GrTextureAdjustColor(tint, t.brightness, t.contrast, t.hue, t.saturation, t.value);
                // The tint goes into cell i while the swatch draws the index given at its
                // creation, so the two must stay equal.
                FrImageListSetImage(r->list, i, tint, origin, 0, 0);
                HandleClose(tint);
            }
        }
        const FrameId swatch = FrGetChild(r->frameId, i);
        // Only swatch 0 can be plain; it then draws its frame without a colour.
        const GmColorSwatchImages images{&pClass().at[0], 0, &r->list,
                                         r->firstPlain && i == 0 ? 1u : 0u};
        FrSendMsg(swatch, GM_COLOR_SWATCH_SET, reinterpret_cast<FrWord>(&images), 0);
        if (i == selected) FrSendMsg(swatch, CTLBTN_SETCHECK, 1, 0);
    }
    HandleCloseSafe(picture);
    r->selected = selected;
}

template <class T>
T* pRec(FrameMsg* msg) {
    return msg->instance ? reinterpret_cast<T*>(*msg->instance) : nullptr;
}

}  // namespace

// Fills rows from the top, left to right, with square cells. Example: 7 swatches in 2 rows in a
// 200 x 100 picker give (7 + 1) / 2 = 4 columns and a side of 50; swatch 5 is row 1, column 1, at
// x 50, y 100 - 50 - 50 = 0.
bool GmColorPickPlace(uint32_t index, uint32_t count, uint32_t rows, float width, float height,
                      float out[3]) {
    // These tests also keep the divisions below from dividing by zero.
    if (width <= 0 || height <= 0 || rows == 0 || count == 0) return false;
    // Rounds up, so that a count that does not divide evenly leaves the last row short instead of
    // needing another row.
    const uint32_t columns = (count + rows - 1) / rows;
    const float side = std::min(width / float(columns), height);
    const uint32_t row = index / columns, column = index % columns;
    out[0] = float(column) * side;
    out[1] = height - side - float(row) * side;
    out[2] = side;
    return true;
}

// Approximates the exact solution, so a long frame does not make the swatch overshoot wildly.
// Example: from 0.85 at rest towards 1 with dt 0.0375, x is 1, k is 0.375, d and t are both -0.15,
// so velocity becomes 1.5 and current 1 - 0.3 * 0.375 = 0.8875.
void GmColorSwatchSpring(float* current, float* velocity, float target, float dt) {
    const float omega = 2.0f / kTimeConstant;
    const float x = omega * dt;
    // Stands in for exp(-x) by inverting the first terms of the series of exp(x); at x = 1 it
    // gives 0.375 against 0.368. With dt 0 it is 1 and nothing moves.
    const float k = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
    const float d = *current - target;
    // Must be computed from the old velocity, before the next statement overwrites it; both
    // updates use it.
    const float t = (*velocity + omega * d) * dt;
    *velocity = (*velocity - omega * t) * k;
    *current = target + (d + t) * k;
}

uint32_t GmCtlColorPickProc(FrameMsg* msg, FrWord w, FrWord l) {
    ColorPickRec* r = pRec<ColorPickRec>(msg);
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pClass().Take(kClassFiles);
            break;
        case FR_MSG_CLASS_STOP:
            pClass().Release();
            break;
        case FR_MSG_CREATE: {
            // The word parameter points to a word that in turn holds the address of the create
            // record, hence the two steps.
            const auto* c =
                w ? reinterpret_cast<const GmColorPickCreate*>(*reinterpret_cast<const FrWord*>(w))
                  : nullptr;
            ASSERTMSG(c != nullptr, "GmCtlColorPick: no create record");
            // rows is raised to at least 1 because GmColorPickPlace refuses 0 and no swatch would
            // be placed.
            r = new (MemAlloc(sizeof(ColorPickRec), 0, __FILE__, __LINE__))
                ColorPickRec{msg->frameId,  GM_COLOR_PICK_NONE,   c->count, nullptr, c->firstPlain,
                             c->dyeColours, std::max(c->rows, 1u)};
            *msg->instance = reinterpret_cast<uintptr_t>(r);
            const uint32_t cell[2] = {32, 32};
            r->list = FrImageListCreate(kImageFormat, kImageFlags, kTextureFlags, cell, c->count);
            for (uint32_t i = 0; i < c->count; ++i) {
                // The index travels as the swatch's create parameter and becomes its ownIndex. If
                // the list could not be created, i serves and the swatches show only their frames.
                const uint32_t index = r->list ? FrImageListAllocIndex(r->list) : i;
                FrCreate(msg->frameId, 0, i, GmColorSwatchProc, index, nullptr);
            }
            // Runs after the loop because it sends each swatch its pictures and check, and so
            // needs all the children to exist.
            pRetint(r, c->colours, c->selected);
            break;
        }
        case FR_MSG_DESTROY:
            if (r) {
                // The record holds the list handle, so the list has to be destroyed before the
                // record is freed.
                if (r->list) FrImageListDestroy(r->list);
                MemFree(r);
                *msg->instance = 0;
            }
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (r && n && n->code == FR_NOTIFY_ACTIVATED && n->childId < r->count) {
                // Stored before the parent is told, so a parent that answers with
                // GM_COLOR_PICK_GET reads the new index.
                r->selected = n->childId;
                FrNotifyParent(msg->frameId, GM_COLOR_PICK_NOTIFY_CHOSEN, n->childId, 0);
            }
            break;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!r || !m) break;
            for (uint32_t i = 0; i < r->count; ++i) {
                float at[3];
                if (!GmColorPickPlace(i, r->count, r->rows, m->clientWidth, m->clientHeight, at))
                    break;
                FrSetPosition(FrGetChild(msg->frameId, i), FrPoint{at[0], at[1]},
                              FrSize{at[2], at[2]});
            }
            break;
        }
        case GM_COLOR_PICK_GET:
            if (r && w) *reinterpret_cast<uint32_t*>(w) = r->selected;
            return 0;
        case GM_COLOR_PICK_CLICK:
            if (r && uint32_t(w) < r->count) {
                // The button is clicked through its own message, so the choice takes the same path
                // as a mouse click.
                FrSendMsg(FrGetChild(msg->frameId, uint32_t(w)), CTLBTN_CLICK, 0, 0);
                r->selected = uint32_t(w);
            }
            return 0;
        case GM_COLOR_PICK_RETINT:
            if (r && w) {
                const auto* c = reinterpret_cast<const GmColorPickColours*>(w);
                // Changes colours and selection together; the parent gets no chosen notification
                // from the picker.
                pRetint(r, c->colours, c->selected);
            }
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t GmColorSwatchProc(FrameMsg* msg, FrWord w, FrWord l) {
    ColorSwatchRec* s = pRec<ColorSwatchRec>(msg);
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* info = reinterpret_cast<FrameClassInfo*>(w);
            *info->baseProc = CtlBtnProc;
            *info->style |= kSwatchStyle;
            // The swatch's create parameter is an image index, which means nothing to the button,
            // so the base receives 0.
            if (info->baseCreateParam) *info->baseCreateParam = 0;
            return 0;
        }
        case FR_MSG_CREATE: {
            // Current and target both start at the idle scale, so a new swatch rests until a paint
            // finds it lit.
            s = new (MemAlloc(sizeof(ColorSwatchRec), 0, __FILE__, __LINE__))
                ColorSwatchRec{msg->frameId, nullptr, uint32_t(*reinterpret_cast<const FrWord*>(w)),
                               nullptr,      0,       kScaleIdle,
                               kScaleIdle,   0};
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            // The chosen swatch's ring: the shared animated selection.
            const FrameId r =
                FrCreate(msg->frameId, FRAME_STYLE_HIDDEN, 0, UiCtlAnimSelection, 0, nullptr);
            FrSetZOrder(r, 2);
            FrSetMouseFlags(r, 0, ~0u);
            // The spring advances only on these ticks.
            FrSubscribe(msg->frameId, FR_MSG_TIME_TICK);
            break;
        }
        case FR_MSG_DESTROY:
            if (s) {
                MemFree(s);
                *msg->instance = 0;
            }
            break;
        case FR_MSG_TIME_TICK:
            if (s && w) {
                GmColorSwatchSpring(&s->current, &s->velocity, s->target,
                                    *reinterpret_cast<const float*>(w));
                // Repainting on each tick does more than show the new size: the paint handler also
                // reads the hover and check state again and sets the target for the next step.
                FrInvalidate(msg->frameId);
            }
            break;
        case GM_COLOR_SWATCH_SET:
            if (s && w) {
                const auto* images = reinterpret_cast<const GmColorSwatchImages*>(w);
                s->classList = static_cast<const HFrameImageList*>(images->classList);
                s->ownList = static_cast<const HFrameImageList*>(images->ownList);
                s->plain = images->plain;
                FrInvalidate(msg->frameId);
            }
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            // The ring takes the full client area and does not follow the spring's scale.
            if (const FrameId ring = FrGetChild(msg->frameId, 0); ring && m)
                FrSetPosition(ring, FrPoint{0, 0}, FrSize{m->clientWidth, m->clientHeight});
            break;
        }
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            if (!s || !p || !(p->layerMask & 1u)) break;
            uint32_t checked = 0, pressed = 0;
            // Check and press are asked of the button base at each paint, so the swatch keeps no
            // copy that could go stale.
            FrSendMsg(msg->frameId, CTLBTN_GETCHECK, 0, reinterpret_cast<FrWord>(&checked));
            FrSendMsg(msg->frameId, CTLBTN_GETPRESSED, 0, reinterpret_cast<FrWord>(&pressed));
            const bool chosen = checked != 0 || pressed != 0;
            // The ring marks a checked or pressed swatch, while hover or focus alone only lights
            // and enlarges it.
            if (const FrameId ring = FrGetChild(msg->frameId, 0)) FrShow(ring, chosen ? 1 : 0);
            const bool lit =
                chosen || FrIsMouseOver(msg->frameId) != 0 || FrHasFocus(msg->frameId) != 0;
            // Only the target changes here; current moves at the next tick, so the size glides
            // instead of jumping.
            s->target = lit ? kScaleLit : kScaleIdle;
            FrSetZOrder(msg->frameId, lit ? 1 : 0);
            // Scales the rectangle about its centre: at width 40 and scale 0.85, cx is 20 and the
            // picture runs from 3 to 37.
            const float side = s->current, cx = p->width / 2, cy = p->height / 2;
            const float rect[4] = {cx - cx * side, cy - cy * side, cx + cx * side, cy + cy * side};
            if (s->classList && *s->classList)
                FrContentAddImage(msg->frameId, rect, *s->classList,
                                  lit ? kImageFrameLit : kImageFrame, 1, nullptr);
            // The frame and the tinted picture share one rectangle, so they grow together, but go
            // on separate layers, 1 and 0.
            if (!s->plain && s->ownList && *s->ownList)
                FrContentAddImage(msg->frameId, rect, *s->ownList, s->ownIndex, 0, nullptr);
            break;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
