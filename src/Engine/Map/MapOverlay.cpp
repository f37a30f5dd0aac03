// Ground overlays: the overlay objects, their projection onto the terrain
// or a prop's surface, and the per-frame animation of their layers.
#include "Engine/Map/MapOverlay.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/TrnQuery.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlPieces.h"

namespace {

// Keeps overlay objects behind handles and turns them into models for the map's draw list. Changes
// of shape and placement are only stored and marked dirty; the frame step later projects them onto
// the ground or a prop, builds a model from the geometry and animates the layers through texture
// transforms. Colour and texture changes reach an existing model at once. Creation enters an
// overlay in the current map's set as a plain pointer, and the destructor takes it out again.
constexpr float kTwoPi = 6.2831853f;

// In the order of the value indexes. The depths and frequencies pass pValuesValid, and the spin of
// a quarter pi makes a full turn in 8 units of the clock.
const float kDefaults[MAP_OVERLAY_VALUES] = {0.5f, 0.0f, 0.5f, 0.1f, 0.0f, 2.0f, 0.7853982f};

}  // namespace

struct MapOverlayLayer {
    // Duplicated from the caller's handle, so the overlay closes it itself.
    HGrTexture texture;
    uint32_t flags;
    float values[MAP_OVERLAY_VALUES];
};

class CMapOverlay final : public CRefObject {
public:
    ~CMapOverlay() override;

    uint32_t hash = 0;
    GrColor color = 0xFFFFFFFFu;
    // Used as the sine and cosine of the turn, so it takes a unit vector to keep the shape's size.
    float direction[2] = {0.0f, 0.0f};
    uint32_t flags = 0;
    // Kept between frames together with the hash: both go by address into the projection calls,
    // which report through a flag whether the geometry changed.
    HHandle geometry = nullptr;
    Array<MapOverlayLayer> layers;
    HHandle material = nullptr;
    HGrModel model = nullptr;
    PathPoint position = {0.0f, 0.0f, 0, nullptr};
    float radius = 0.0f;
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float texScale[2] = {0.0f, 0.0f};
    // The inverse of the scale that was set: 0.5 is stored as 2.
    float scaleFactor = 1.0f;
    MapOverlaySet* set = nullptr;
};

namespace {

CMapOverlay* pGet(HMapOverlay h) {
    CMapOverlay* o = HandleGetAs<CMapOverlay>(h, HANDLE_KEY_MAPOVERLAY);
    ASSERTMSG(o != nullptr, "MapOverlay: no overlay");
    return o;
}

// Fills parallel arrays with one entry per layer and replaces the overlay's material. A model that
// already exists has to be given the new material separately, as MapOverlaySetTexture does.
void pBuildMaterial(CMapOverlay* o) {
    const uint32_t n = o->layers.Count();
    Array<HHandle> textures;
    Array<uint32_t> ops, settings, sets, transforms;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t f = o->layers[i].flags;
        textures.Append(o->layers[i].texture);
        ops.Append((f & MAP_OVERLAY_ALT_OP) | 7u);
        settings.Append((f & MAP_OVERLAY_ALT_SETTING) ? 0x99Au : 0x980u);
        sets.Append(0xFFFFFFFFu);
        // Layer i uses texture transform i, the same index that pAnimate sets each frame.
        transforms.Append(i);
    }
    if (o->material) HandleClose(o->material);
    o->material = GrMatCreate(n, textures.Data(), ops.Data(), settings.Data(), sets.Data(),
                              transforms.Data(), 64, 4);
}

void pSetCircle(CMapOverlay* o, float r) {
    o->flags |= MAP_OVERLAY_CIRCLE;
    o->rect[0] = o->rect[1] = -r;
    o->rect[2] = o->rect[3] = r;
    // With r = 40 the scale is 0.0125, so offsets from -40 to 40 become -0.5 to 0.5, and the half
    // added in pAnimate brings them to 0 to 1.
    o->texScale[0] = o->texScale[1] = 0.5f / r;
    o->radius = r;
}

void pSetRect(CMapOverlay* o, const float rect[4]) {
    o->flags &= ~uint32_t(MAP_OVERLAY_CIRCLE);
    for (int i = 0; i < 4; ++i) o->rect[i] = rect[i];
    const float w = rect[2] - rect[0], h = rect[3] - rect[1];
    // Half the diagonal: a 60 by 80 rectangle gets a radius of 50.
    o->radius = 0.5f * std::sqrt(w * w + h * h);
    o->texScale[0] = 1.0f / w;
    // The negative sign mirrors the texture along this axis, unlike the circle's positive scale.
    o->texScale[1] = -1.0f / h;
}

// Makes the object with its layers but without shape or material, which the two public create
// functions add. Null layer flags mean 0 for every layer, and a null texture entry stays null.
HMapOverlay pCreate(uint32_t layerCount, const HGrTexture* textures, const uint32_t* layerFlags) {
    Map* map = MapGetCurrent();
    ASSERTMSG(map != nullptr, "MapOverlay: no map is loaded");
    ASSERT(layerCount == 0 || textures != nullptr);
    CMapOverlay* o = new CMapOverlay();
    for (uint32_t i = 0; i < layerCount; ++i) {
        MapOverlayLayer l{};
        l.texture = textures[i] ? HandleDuplicate(textures[i]) : nullptr;
        l.flags = layerFlags ? layerFlags[i] : 0;
        for (uint32_t k = 0; k < MAP_OVERLAY_VALUES; ++k) l.values[k] = kDefaults[k];
        o->layers.Append(l);
    }
    o->set = &map->overlays;
    // The set's list takes no reference of its own, so it does not keep an overlay alive.
    o->set->list.Append(o);
    return HandleCreate(o, "HMapOverlay", HANDLE_KEY_MAPOVERLAY, nullptr, nullptr);
}

// The valid layer sets: pulse depths in (0, 1], frequencies not negative,
// and every alpha-pulsing layer with the same depth, phase and frequency
// (the pulse drives the model's one colour).
bool pValuesValid(const CMapOverlay* o) {
    const MapOverlayLayer* first = nullptr;
    for (uint32_t i = 0; i < o->layers.Count(); ++i) {
        const MapOverlayLayer& l = o->layers[i];
        if (l.flags & MAP_OVERLAY_ALPHA_PULSE) {
            const float d = l.values[MAP_OVERLAY_ALPHA_DEPTH];
            // Written as negated comparisons so that NaN fails too.
            if (!(d > 0.0f && d <= 1.0f) || !(l.values[MAP_OVERLAY_ALPHA_FREQUENCY] >= 0.0f))
                return false;
            if (!first) {
                first = &l;
            } else {
                // This relies on depth, phase and frequency of the alpha pulse having consecutive
                // indexes.
                for (uint32_t k = MAP_OVERLAY_ALPHA_DEPTH; k <= MAP_OVERLAY_ALPHA_FREQUENCY; ++k)
                    if (l.values[k] != first->values[k]) return false;
            }
        }
        if (l.flags & MAP_OVERLAY_SIZE_PULSE) {
            const float d = l.values[MAP_OVERLAY_SIZE_DEPTH];
            if (!(d > 0.0f && d <= 1.0f) || !(l.values[MAP_OVERLAY_SIZE_FREQUENCY] >= 0.0f))
                return false;
        }
    }
    return true;
}

// Projects the overlay again and replaces its model only if the geometry changed. Plane 0 means
// the terrain; other planes are looked up as a prop's surface.
void pRebuild(CMapOverlay* o, Map* map) {
    uint32_t changed = 0;
    const float x = o->position.x, y = o->position.y;
    if (o->position.plane == 0) {
        if (!map->terrain) return;
        // Ground decals: the terrain triangles under the overlay's shape.
        if (o->flags & MAP_OVERLAY_CIRCLE) {
            const float circle[3] = {x, y, o->radius};
            TrnQueryCircleGeometry(map->terrain, circle, &o->geometry, &o->hash, &changed);
        } else {
            const float dx = o->direction[0], dy = o->direction[1];
            const float uv[4][2] = {{o->rect[0], o->rect[1]},
                                    {o->rect[0], o->rect[3]},
                                    {o->rect[2], o->rect[3]},
                                    {o->rect[2], o->rect[1]}};
            float corners[4][2];
            for (int i = 0; i < 4; ++i) {
                // Turns each local corner by the direction and moves it to the position; direction
                // (0, 1) leaves the rectangle unturned.
                corners[i][0] = x + uv[i][0] * dy - uv[i][1] * dx;
                corners[i][1] = y + uv[i][0] * dx + uv[i][1] * dy;
            }
            TrnQueryQuadGeometry(map->terrain, corners, &o->geometry, &o->hash, &changed);
        }
    } else {
        // A prop's surface: a prop or model that cannot be found keeps the
        // old geometry.
        if (!map->path || !map->props || PropsGetCount(map->props) == 0) return;
        int32_t prop = -1, surface = -1;
        PathGetProp(map->path, o->position.plane, &prop, &surface);
        // Both indexes start at -1, so a lookup that fills in nothing ends here. The sign is
        // tested before the cast, which would make a negative index huge.
        if (prop < 0 || surface < 0 || uint32_t(prop) >= PropsGetCount(map->props)) return;
        HModel model = PropsGetModel(map->props, uint32_t(prop));
        if (!model) return;
        const MapPoint at = {x, y, o->position.plane};
        float altitude = 0.0f;
        MapQueryAltitude(&at, &altitude, o->radius, nullptr);
        const Vector3 centre = {x, y, altitude};
        // The decal gets only a centre and a radius, so on a prop a rectangle goes by its half
        // diagonal. The surface is passed as its index plus one.
        ModelBuildDecal(model, &centre, uint32_t(surface) + 1, o->radius, &o->geometry, &o->hash,
                        &changed);
        // The model handle was only needed for the projection.
        HandleClose(model);
    }
    // The same geometry keeps the present model, so no new one is made.
    if (!changed) return;
    if (o->model) HandleClose(o->model);
    // Cleared before the geometry test, so an empty projection leaves no model and the frame step
    // passes the overlay over.
    o->model = nullptr;
    if (!o->geometry) return;
    const uint32_t colors[1] = {o->color};
    o->model = GrModelCreate(1, &o->geometry, &o->material, nullptr, colors);
    // Half a unit up (z grows downward), over the ground it lies on.
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    const Vector3 lift = {0.0f, 0.0f, -0.5f};
    GrTransTranslate(GR_STACK_WORLD, &lift);
    // The model takes its transform from the world stack, so this has to come before the pop.
    GrModelSetTransform(o->model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

// Swings between 2 and 0. The phase is added to the time, so it is a shift in clock units and not
// a fraction of a cycle. With frequency 0.5 and phase 0 the result is 2 at t = 0 and 0 at t = 1.
float pPulse(float frequency, float phase, float t) {
    return std::cos(kTwoPi * frequency * (phase + t)) + 1.0f;
}

// Needs a model. The values are computed from the clock each time, not stepped from the last
// frame, so a skipped frame leaves no drift.
void pAnimate(CMapOverlay* o, double clock) {
    const float t = float(clock);
    for (uint32_t i = 0; i < o->layers.Count(); ++i) {
        const MapOverlayLayer& l = o->layers[i];
        const float* v = l.values;
        if (l.flags & MAP_OVERLAY_ALPHA_PULSE) {
            const float a = float(o->color >> 24);
            const float pulse =
                pPulse(v[MAP_OVERLAY_ALPHA_FREQUENCY], v[MAP_OVERLAY_ALPHA_PHASE], t);
            // The alpha runs from its full value down to (1 - depth) of it: 200 with depth 0.5
            // goes between 200 and 100.
            const uint32_t alpha =
                MathRoundU(a * (1.0f - pulse * v[MAP_OVERLAY_ALPHA_DEPTH] * 0.5f)) & 255u;
            const uint32_t color = (o->color & 0x00FFFFFFu) | alpha << 24;
            // Only the model gets the pulsed colour; o->color stays the base, otherwise each frame
            // would dim the result of the one before.
            GrModelSetPartColor(o->model, 0, &color);
        }
        float c = o->direction[0], s = o->direction[1];
        // A spinning layer ignores the overlay's direction and turns by the clock alone.
        if (l.flags & MAP_OVERLAY_SPIN) {
            c = std::cos(v[MAP_OVERLAY_SPIN_SPEED] * t);
            s = std::sin(v[MAP_OVERLAY_SPIN_SPEED] * t);
        }
        float su = o->texScale[0] * o->scaleFactor, sv = o->texScale[1] * o->scaleFactor;
        if (l.flags & MAP_OVERLAY_SIZE_PULSE) {
            const float pulse = pPulse(v[MAP_OVERLAY_SIZE_FREQUENCY], v[MAP_OVERLAY_SIZE_PHASE], t);
            // At depth 0.5 the factor goes from 1 at pulse 0 to 2 at pulse 2. A larger texture
            // scale shows the texture smaller, so it shrinks to half size and grows back.
            const float k = 2.0f / (2.0f - pulse * v[MAP_OVERLAY_SIZE_DEPTH]);
            su *= k;
            sv *= k;
        }
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        // Scaled, then moved by a half: the texture spans the shape from 0 to 1.
        const Vector3 scale = {su, sv, 1.0f}, half = {0.5f, 0.5f, 0.0f};
        GrTransScaleTranslate(GR_STACK_TEXTURE, &scale, &half);
        const float r0[4] = {s, -c, 0.0f, 0.0f}, r1[4] = {c, s, 0.0f, 0.0f},
                    r2[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        GrTransMultiply(GR_STACK_TEXTURE, r0, r1, r2);
        // The shape's centre goes to the origin, so that turning and scaling work about it.
        const Vector3 centre = {-(o->position.x + (o->rect[0] + o->rect[2]) * 0.5f),
                                -(o->position.y + (o->rect[1] + o->rect[3]) * 0.5f), 0.0f};
        GrTransTranslate(GR_STACK_TEXTURE, &centre);
        GrTransMultiplyInverseView(GR_STACK_TEXTURE);
        GrModelSetTexTransform(o->model, i);
        GrTransPop(GR_STACK_TEXTURE, 1);
    }
}

}  // namespace

CMapOverlay::~CMapOverlay() {
    if (model) HandleClose(model);
    if (geometry) HandleClose(geometry);
    if (material) HandleClose(material);
    for (uint32_t i = 0; i < layers.Count(); ++i)
        if (layers[i].texture) HandleClose(layers[i].texture);
    // Without this the set would keep a pointer to a deleted overlay and the next frame step would
    // read it.
    if (set) {
        for (uint32_t i = 0; i < set->list.Count(); ++i)
            if (set->list[i] == this) {
                // The ordered removal keeps the draw order of the others. An overlay is entered
                // once, so the search can stop here.
                set->list.RemoveOrdered(i);
                break;
            }
    }
}

HMapOverlay MapOverlayCreate(uint32_t layerCount, const HGrTexture* textures, float radius,
                             const uint32_t* layerFlags) {
    HMapOverlay h = pCreate(layerCount, textures, layerFlags);
    CMapOverlay* o = pGet(h);
    // The minimum also keeps zero and negative radii out of the division in pSetCircle.
    pSetCircle(o, radius < 1.0f ? 1.0f : radius);
    // Visible and not dirty: nothing is projected until a setter marks the overlay.
    o->flags = MAP_OVERLAY_CIRCLE;
    pBuildMaterial(o);
    return h;
}

HMapOverlay MapOverlayCreateRect(const float rect[4], uint32_t layerCount,
                                 const HGrTexture* textures, const uint32_t* layerFlags) {
    ASSERT(rect != nullptr);
    ASSERTMSG(rect[2] > rect[0] && rect[3] > rect[1], "MapOverlayCreateRect: rectangle");
    float r[4] = {rect[0], rect[1], rect[2], rect[3]};
    // The right and bottom edges move and left and top stay: {0, 0, 0.5, 20} becomes {0, 0, 1,
    // 20}.
    if (r[2] <= r[0] + 1.0f) r[2] = r[0] + 1.0f;
    if (r[3] <= r[1] + 1.0f) r[3] = r[1] + 1.0f;
    HMapOverlay h = pCreate(layerCount, textures, layerFlags);
    CMapOverlay* o = pGet(h);
    pSetRect(o, r);
    o->flags = 0;
    pBuildMaterial(o);
    return h;
}

// The caller has to close the returned handle; a layer without a texture gives null.
HGrTexture MapOverlayGetTexture(HMapOverlay overlay, uint32_t layer) {
    CMapOverlay* o = pGet(overlay);
    ASSERTMSG(layer < o->layers.Count(), "MapOverlay: layer");
    HGrTexture t = o->layers[layer].texture;
    return t ? HandleDuplicate(t) : nullptr;
}

// Only the flag changes. Geometry and model are kept, and a pending dirty flag waits until the
// overlay is shown again.
void MapOverlayHide(HMapOverlay overlay) { pGet(overlay)->flags |= MAP_OVERLAY_HIDDEN; }

void MapOverlayShow(HMapOverlay overlay) { pGet(overlay)->flags &= ~uint32_t(MAP_OVERLAY_HIDDEN); }

void MapOverlaySetColor(HMapOverlay overlay, const GrColor* color) {
    ASSERT(color != nullptr);
    CMapOverlay* o = pGet(overlay);
    if (o->color == *color) return;
    o->color = *color;
    // The colour needs no new projection. Without a model it is simply stored, and pRebuild passes
    // it on when it creates one.
    if (o->model) GrModelSetPartColor(o->model, 0, &o->color);
}

void MapOverlaySetAlpha(HMapOverlay overlay, uint8_t alpha) {
    CMapOverlay* o = pGet(overlay);
    const GrColor color = (o->color & 0x00FFFFFFu) | uint32_t(alpha) << 24;
    // Going through the colour setter also gives the unchanged test and the update of the model.
    MapOverlaySetColor(overlay, &color);
}

void MapOverlaySetParams(HMapOverlay overlay, uint32_t count, const MapOverlayParam* entries) {
    CMapOverlay* o = pGet(overlay);
    ASSERT(count == 0 || entries != nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        ASSERTMSG(entries[i].layer < o->layers.Count(), "MapOverlaySetParams: layer");
        ASSERTMSG(entries[i].index < MAP_OVERLAY_VALUES, "MapOverlaySetParams: value index");
        o->layers[entries[i].layer].values[entries[i].index] = entries[i].value;
    }
    // Checked after the whole batch, so the shared alpha pulse values of several layers can be
    // changed in one call; changed one layer per call, they would differ in between and fail.
    // Nothing is marked dirty, because pAnimate reads the values every frame.
    ASSERTMSG(pValuesValid(o), "MapOverlaySetParams: invalid layer values");
}

void MapOverlaySetPosition(HMapOverlay overlay, const PathPoint* point, const float direction[2]) {
    ASSERT(point != nullptr && direction != nullptr);
    CMapOverlay* o = pGet(overlay);
    // Setting the same placement again, for instance every frame, costs no projection. The
    // comparison is exact, so the smallest move counts.
    if (o->position.x == point->x && o->position.y == point->y &&
        o->position.plane == point->plane && o->direction[0] == direction[0] &&
        o->direction[1] == direction[1])
        return;
    o->position = *point;
    o->direction[0] = direction[0];
    o->direction[1] = direction[1];
    o->flags |= MAP_OVERLAY_DIRTY;
}

void MapOverlaySetScale(HMapOverlay overlay, float s) {
    CMapOverlay* o = pGet(overlay);
    ASSERTMSG(s <= 1.0f, "MapOverlaySetScale: scale");
    // The factor multiplies the texture scale, so s = 0.5 doubles it and halves the texture's size
    // within the same shape.
    o->scaleFactor = 1.0f / s;
    o->flags |= MAP_OVERLAY_DIRTY;
}

void MapOverlaySetRadius(HMapOverlay overlay, float r) {
    CMapOverlay* o = pGet(overlay);
    // This also turns a rectangle overlay into a circle.
    pSetCircle(o, r);
    o->flags |= MAP_OVERLAY_DIRTY;
}

void MapOverlaySetRect(HMapOverlay overlay, const float rect[4]) {
    ASSERT(rect != nullptr);
    CMapOverlay* o = pGet(overlay);
    // A circle overlay becomes a rectangle here, and its texture scale is derived anew from the
    // sides.
    pSetRect(o, rect);
    o->flags |= MAP_OVERLAY_DIRTY;
}

void MapOverlaySetTexture(HMapOverlay overlay, uint32_t layer, HGrTexture texture) {
    CMapOverlay* o = pGet(overlay);
    ASSERTMSG(layer < o->layers.Count(), "MapOverlaySetTexture: layer");
    HGrTexture& t = o->layers[layer].texture;
    if (t) HandleClose(t);
    t = texture ? HandleDuplicate(texture) : nullptr;
    pBuildMaterial(o);
    // The present model still refers to the old material, so it gets the new one now and does not
    // wait for a projection that may report no change.
    if (o->model) GrModelSetMaterial(o->model, o->material);
    o->flags |= MAP_OVERLAY_DIRTY;
}

// Runs once per frame: advances the shared clock, projects what is dirty, then animates and lists
// each visible overlay that has a model.
void MapOverlaySetDraw(MapOverlaySet* set, Map* map, float elapsed, Array<HHandle>* models) {
    ASSERT(set != nullptr && map != nullptr && models != nullptr);
    set->clock += elapsed;
    // With no overlays the clock starts over, so a later one begins its animation near time 0 and
    // the clock stays small for the conversion to float in pAnimate.
    if (set->list.Empty()) set->clock = 0.0;
    for (uint32_t i = 0; i < set->list.Count(); ++i) {
        CMapOverlay* o = set->list[i];
        // Tested before the dirty flag, so any number of changes to an unseen overlay cost a
        // single projection once it can be seen.
        if ((o->flags & MAP_OVERLAY_HIDDEN) || (o->color >> 24) == 0) continue;
        if (o->flags & MAP_OVERLAY_DIRTY) {
            o->flags &= ~uint32_t(MAP_OVERLAY_DIRTY);
            pRebuild(o, map);
        }
        if (!o->model) continue;
        pAnimate(o, set->clock);
        // The list gets the overlay's own handle without a duplicate, so its user must not close
        // it.
        models->Append(o->model);
    }
}

void MapOverlaySetFree(MapOverlaySet* set) {
    ASSERT(set != nullptr);
    // An overlay still open would reach back into this set from its destructor after the map is
    // gone.
    ASSERTMSG(set->list.Empty(), "MapOverlaySet: overlays left open");
    set->list.Free();
}

uint32_t MapOverlayGetFlags(HMapOverlay overlay) { return pGet(overlay)->flags; }

float MapOverlayGetBoundingRadius(HMapOverlay overlay) { return pGet(overlay)->radius; }

void MapOverlayGetRect(HMapOverlay overlay, float rect[4]) {
    const CMapOverlay* o = pGet(overlay);
    for (int i = 0; i < 4; ++i) rect[i] = o->rect[i];
}

void MapOverlayGetTexScale(HMapOverlay overlay, float scale[2]) {
    const CMapOverlay* o = pGet(overlay);
    // Includes the scale that was set, but not the size pulse, which exists only inside pAnimate.
    scale[0] = o->texScale[0] * o->scaleFactor;
    scale[1] = o->texScale[1] * o->scaleFactor;
}

float MapOverlayGetLayerValue(HMapOverlay overlay, uint32_t layer, uint32_t index) {
    const CMapOverlay* o = pGet(overlay);
    ASSERT(layer < o->layers.Count() && index < MAP_OVERLAY_VALUES);
    return o->layers[layer].values[index];
}

GrColor MapOverlayGetColor(HMapOverlay overlay) { return pGet(overlay)->color; }

// A later projection that changes the geometry closes this handle, so it should not be kept across
// frames.
HHandle MapOverlayGetModel(HMapOverlay overlay) { return pGet(overlay)->model; }
