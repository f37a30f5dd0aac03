/*
 * Keeps directional and point lights in zones and, for each draw, finds those that reach a
 * bounding volume and assigns them to a fixed set of device light slots, returned as a bit mask. A
 * zone holds its enabled lights in a list, or in a 2D grid for point lights of finite range when
 * it has one. One static record holds the slot owners, their least-recently-used order and the
 * current and default zones. Setters change a light and drop its slot, and the next gather that
 * takes the light sends its values to the device again. Changes that affect where a light belongs
 * also place it anew in its zone.
 */
#include "Engine/graphics/GrLight.h"

#include <cmath>
#include <cstddef>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/List.h"
#include "Base/rtl/Partition.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTrans.h"

namespace {

constexpr uint32_t kWorldStack = 2;
// One past the last valid index, so it cannot be mistaken for a real slot.
constexpr uint32_t kNoSlot = GR_LIGHT_SLOTS;
constexpr float kByteScale = 0.003921569f;  // 1 / 255

class CLightZone;
class CLight;

// The light's links: standard layout, so the list and the partition can
// address them by offset.
struct LightNode {
    // Leads from a node found in the list or the grid back to its light.
    CLight* light;
    ListLink<LightNode> zoneLink;
    PartitionRecord part;
};

// One light together with its membership in a zone and its claim on a device slot. An ordinary
// light holds a reference to its zone, so the zone outlives it.
class CLight : public CRefObject {
public:
    ~CLight() override;

    CLightZone* zone = nullptr;
    uint32_t type = 0;
    float color[3] = {};
    // Filled by GrLightSetAmbient and sent to the device after the main colour.
    float color2[3] = {};
    // The direction of a directional light or the position of a point light, depending on type.
    float vector[3] = {};
    // A finite range0 switches on the reach test in pGatherZone, and range1 is the half side of
    // the box tested and the radius used in the grid. Left infinite, the light is taken for
    // whatever is drawn.
    float range0 = INFINITY;
    float range1 = INFINITY;
    uint32_t enabled = 1;
    // The slot used last, kept as a preference. It proves nothing by itself: the light holds the
    // slot just when slots[slot].owner points to it.
    uint32_t slot = 0;
    // Without this a copy and its zone would keep each other alive, as the zone holds a reference
    // to the copy.
    uint32_t zoneOwned = 0;  // a copy held by its zone (no reference to it)
    LightNode node{this, {}, {}};
};

// A group of lights gathered together. Disabled lights are in neither the list nor the grid,
// though they still refer to the zone.
class CLightZone : public CRefObject {
public:
    ~CLightZone() override;

    List<LightNode> lights{LIST_OFFSET(LightNode, zoneLink)};
    uint32_t flags = 0;
    float cellSize = 0.0f;
    CPartition* grid = nullptr;
    float bounds[4] = {};
    Array<CLight*> copies;  // lights of a zone copy, released with it
};

struct SlotEntry {
    // Compared by address and holding no reference, which is why a dying light has to clear it.
    CLight* owner;
};

// The zone pointers hold no references; the zone destructor clears or redirects them. lru must
// stay a permutation of the slot indices, as pLruFind expects to meet each one.
struct LightState {
    CLightZone* defaultZone = nullptr;
    CLightZone* currentZone = nullptr;
    SlotEntry slots[GR_LIGHT_SLOTS] = {};
    uint32_t lru[GR_LIGHT_SLOTS] = {};  // slot indices, least recently used first
    uint32_t frameMost = 0;
    uint32_t queryStamp = 0;
    GrLightGatherProc gather = nullptr;
    uint32_t ambient = 0xFF000000u;
    Array<CLight*> found{ArrayStep{32}};
};

LightState& pState() {
    static LightState s = [] {
        LightState t;
        for (uint32_t i = 0; i < GR_LIGHT_SLOTS; ++i) t.lru[i] = i;
        return t;
    }();
    return s;
}

// ---- Slot table -----------------------------------------------------------

uint32_t pLruFind(uint32_t slot) {
    LightState& s = pState();
    for (uint32_t i = 0; i < GR_LIGHT_SLOTS; ++i)
        if (s.lru[i] == slot) return i;
    ASSERTMSG(false, "light slot missing from its list");
    return 0;
}

// Closes the gap and puts the slot last, as the most recently used. With four slots in the order 0
// 1 2 3, moving slot 1 gives 0 2 3 1.
void pLruToBack(uint32_t slot) {
    LightState& s = pState();
    for (uint32_t i = pLruFind(slot); i + 1 < GR_LIGHT_SLOTS; ++i) s.lru[i] = s.lru[i + 1];
    s.lru[GR_LIGHT_SLOTS - 1] = slot;
}

void pLruToFront(uint32_t slot) {
    LightState& s = pState();
    for (uint32_t i = pLruFind(slot); i > 0; --i) s.lru[i] = s.lru[i - 1];
    s.lru[0] = slot;
}

// The slot goes back to the front of the list when this light held it.
void pReleaseSlot(CLight* light) {
    // Besides freeing the slot, this is how a changed light gets its new values to the device:
    // pUse sends on acquiring and not for a light that still owns its slot. Placing the slot in
    // front offers it first to the next light in need.
    LightState& s = pState();
    if (s.slots[light->slot].owner != light) return;
    s.slots[light->slot].owner = nullptr;
    pLruToFront(light->slot);
}

// The order of the fields is the command's layout: four integers, nine floats of colours and
// vector, and two ranges, 15 words or 60 bytes in all. It must change together with the reader of
// the command.
void pSend(CLight* l, uint32_t deviceId) {
    ByteWriter w(GrDevQueueAlloc(deviceId, 2, kDdiSizeLight), kDdiSizeLight);
    w.U32(kDdiSizeLight);
    w.U32(DDI_OP_LIGHT);
    w.U32(l->slot);
    w.U32(l->type);
    for (float f : l->color) w.F32(f);
    for (float f : l->color2) w.F32(f);
    for (float f : l->vector) w.F32(f);
    w.F32(l->range0);
    w.F32(l->range1);
}

// The light's slot, acquiring one outside batchMask; kNoSlot when none is free.
uint32_t pUse(CLight* l, uint32_t deviceId, uint32_t batchMask) {
    LightState& s = pState();
    // Still the owner, so the device has the current values and nothing is sent.
    if (s.slots[l->slot].owner == l) {
        pLruToBack(l->slot);
        return l->slot;
    }
    uint32_t slot = kNoSlot;
    // The light's former slot is unowned and is taken again. Otherwise the least recently used
    // slot outside the mask is taken over. New lights start with slot 0: the first takes 0, the
    // second finds it owned and gets the front of the list, now slot 1.
    if (s.slots[l->slot].owner == nullptr) {
        slot = l->slot;
    } else {
        for (uint32_t i = 0; i < GR_LIGHT_SLOTS; ++i) {
            if (!(batchMask & (1u << s.lru[i]))) {
                slot = s.lru[i];
                break;
            }
        }
        // The slots are all claimed by the batch, and evicting one would change a light the batch
        // still relies on.
        if (slot == kNoSlot) return kNoSlot;
    }
    // Overwriting the owner is the whole eviction: the previous light finds another address here
    // at its next use and acquires a slot afresh.
    s.slots[slot].owner = l;
    pLruToBack(slot);
    l->slot = slot;
    pSend(l, deviceId);
    return slot;
}

// ---- Zone membership --------------------------------------------------------

void pLeaveZone(CLight* l) {
    l->node.zoneLink.Unlink();
    // A nonzero x1 in the record's cell range is taken as the sign that the light is in the grid.
    if (l->zone->grid && l->node.part.range.x1 != 0) l->zone->grid->Remove(&l->node);
}

// Enabled directional lights head the list; finite-range point lights go to
// the grid when the zone has one; other enabled lights end the list.
void pPlace(CLight* l) {
    // Leaving first lets this be called in whatever state the light is, and keeps it from being in
    // the list and the grid at once. For a disabled light the leaving is all that happens.
    pLeaveZone(l);
    if (!l->enabled) return;
    CLightZone* z = l->zone;
    if (l->type == GR_LIGHT_DIRECTIONAL) {
        z->lights.InsertHead(&l->node);
    } else if (z->grid && std::isfinite(l->range1)) {
        z->grid->PlaceCircle(&l->node, {l->vector[0], l->vector[1]}, l->range1);
    } else {
        z->lights.InsertTail(&l->node);
    }
}

// Every light of the zone's grid, each once, appended to out.
void pGridLights(CLightZone* z, const PartitionRange& range, Array<CLight*>* out) {
    LightState& s = pState();
    // A light whose circle spans four cells is met four times; the stamp written into its record
    // at the first meeting makes the others skip it. A new stamp per query saves clearing the
    // records beforehand.
    if (++s.queryStamp == 0xFFFFFFFFu) s.queryStamp = 0;
    z->grid->QueryCells(range);
    for (PartitionCell* cell : z->grid->Results()) {
        for (PartitionTag* tag : cell->tags) {
            LightNode* n = static_cast<LightNode*>(tag->item);
            if (n->part.owner[0] == s.queryStamp) continue;
            n->part.owner[0] = s.queryStamp;
            out->Append(n->light);
        }
    }
}

PartitionRange pFullRange(CLightZone* z) {
    // The ends are the cell counts, one past the last index. Cell coordinates are bytes.
    return {0, 0, static_cast<uint8_t>(z->grid->Columns()), static_cast<uint8_t>(z->grid->Rows())};
}

CLightZone* pNewZone(uint32_t flags) {
    CLightZone* z = new CLightZone;
    z->flags = flags;
    return z;
}

CLightZone* pDefaultZone() {
    LightState& s = pState();
    // Made on first need and again after the previous one was destroyed. It becomes the current
    // zone too when none is selected.
    if (s.defaultZone == nullptr) {
        s.defaultZone = pNewZone(0);
        if (s.currentZone == nullptr) s.currentZone = s.defaultZone;
    }
    return s.defaultZone;
}

CLightZone* pZone(HGrLightZone zone) {
    CLightZone* z = HandleGetAs<CLightZone>(zone, HANDLE_KEY_GRLIGHTZONE);
    ASSERTMSG(z != nullptr, "light zone handle does not resolve");
    return z;
}

CLight* pLight(HGrLight light) {
    CLight* l = HandleGetAs<CLight>(light, HANDLE_KEY_GRLIGHT);
    ASSERTMSG(l != nullptr, "light handle does not resolve");
    return l;
}

// Maps a byte colour to floats: 255 at intensity 1 gives about 1.0, and 128 at intensity 2 about
// 1.004. Nothing is clamped, so bright lights exceed 1.
void pScale(float out[3], const uint8_t color[3], float intensity) {
    for (uint32_t i = 0; i < 3; ++i) out[i] = color[i] * intensity * kByteScale;
}

CLight* pNewLight(CLightZone* z, uint32_t type) {
    CLight* l = new CLight;
    l->zone = z;
    l->type = type;
    // Released in the light's destructor.
    z->AddRef();
    // Ranges are still infinite here, so a new point light goes to the list even in a zone with a
    // grid. It moves to the grid once GrLightSetRange gives it a finite range.
    pPlace(l);
    return l;
}

HGrLight pCreate(CLightZone* z, uint32_t type, const uint8_t color[3], float intensity) {
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    ASSERTMSG(type < 2, "light type out of range");
    CLight* l = pNewLight(z, type);
    pScale(l->color, color, intensity);
    return HandleCreate(l, "HGrLight", HANDLE_KEY_GRLIGHT, nullptr, nullptr);
}

// ---- Gathering --------------------------------------------------------------

bool pReaches(const CLight* l, const GrBoundingVolume* bounds) {
    if (std::isinf(l->range0) && l->range0 > 0) return true;
    // Tests the box around the light's sphere and not the sphere itself, so a volume near a corner
    // of the box may be accepted though the sphere misses it.
    const Vector3 lo = {l->vector[0] - l->range1, l->vector[1] - l->range1,
                        l->vector[2] - l->range1};
    const Vector3 hi = {l->vector[0] + l->range1, l->vector[1] + l->range1,
                        l->vector[2] + l->range1};
    return GrBoundOverlapsBox(bounds, &lo, &hi);
}

// Sets the slot's bit in both masks, for instance 8 for slot 3. lightMask describes one gather,
// while batchMask also guards the slots of earlier gathers that passed the same mask.
bool pTake(CLight* l, uint32_t deviceId, uint32_t* lightMask, uint32_t* batchMask, uint32_t* used) {
    uint32_t slot = pUse(l, deviceId, *batchMask);
    if (slot == kNoSlot) return false;
    *lightMask |= 1u << slot;
    *batchMask |= 1u << slot;
    ++*used;
    return true;
}

bool pGatherZone(CLightZone* z, uint32_t deviceId, const GrBoundingVolume* bounds,
                 uint32_t includePoint, uint32_t* lightMask, uint32_t* batchMask) {
    LightState& s = pState();
    uint32_t used = 0;
    // Directional lights stand at the head of the list, so they get slots before the others when
    // slots run short.
    for (LightNode* n : z->lights) {
        CLight* l = n->light;
        // Guards the rule of pPlace: such a light belongs in the grid, and one found here was not
        // placed again after a change.
        ASSERTMSG(!z->grid || l->type == GR_LIGHT_DIRECTIONAL || !std::isfinite(l->range1),
                  "finite-range point light in the list of a zone with a grid");
        if (std::isfinite(l->range0) && !pReaches(l, bounds)) continue;
        if (l->type != GR_LIGHT_DIRECTIONAL && !includePoint) continue;
        if (!pTake(l, deviceId, lightMask, batchMask, &used)) return false;
    }
    if (z->grid && includePoint) {
        const float x = bounds->centre.x, y = bounds->centre.y, r = bounds->radius;
        // Shared scratch array; pGridLights appends, so it has to be emptied first.
        s.found.SetCount(0);
        // The query is flat, in x and y: centre (10, 20) and radius 5 ask for the square from (5,
        // 15) to (15, 25). Height is left to pReaches below, which also drops lights that merely
        // share a cell.
        pGridLights(z, z->grid->GetCellRange({x - r, y - r, x + r, y + r}), &s.found);
        for (uint32_t i = 0; i < s.found.Count(); ++i) {
            CLight* l = s.found[i];
            if (std::isfinite(l->range0) && !pReaches(l, bounds)) continue;
            if (!pTake(l, deviceId, lightMask, batchMask, &used)) return false;
        }
    }
    // Counts the lights of one zone pass, not the sum over the zones of a draw. A pass that ran
    // out of slots does not reach this line.
    if (used > s.frameMost) s.frameMost = used;
    return true;
}

bool pGather(uint32_t deviceId, CRefObject* zone, CRefObject* secondZone,
             const GrBoundingVolume* bounds, uint32_t includePoint, uint32_t* lightMask,
             uint32_t* batchMask) {
    // Visits the second zone, then the given or current zone, then the default zone, unless that
    // was the one just visited or the zone is exclusive. lightMask starts at zero while batchMask
    // is left as it came. On a false return both masks keep the lights taken so far.
    LightState& s = pState();
    *lightMask = 0;
    if (secondZone && !pGatherZone(static_cast<CLightZone*>(secondZone), deviceId, bounds,
                                   includePoint, lightMask, batchMask))
        return false;
    CLightZone* z = zone ? static_cast<CLightZone*>(zone) : s.currentZone;
    if (z == nullptr) return true;
    if (!pGatherZone(z, deviceId, bounds, includePoint, lightMask, batchMask)) return false;
    if (z == s.defaultZone || (z->flags & GR_LIGHT_ZONE_EXCLUSIVE) || s.defaultZone == nullptr)
        return true;
    return pGatherZone(s.defaultZone, deviceId, bounds, includePoint, lightMask, batchMask);
}

CLight::~CLight() {
    // Must come before the zone is released, as it reads the zone's grid and the release may
    // destroy the zone.
    pLeaveZone(this);
    // A slot must not keep the address of a light that is gone: a later
    // light at the same address would be taken for its owner.
    pReleaseSlot(this);
    if (!zoneOwned) zone->Release();
}

CLightZone::~CLightZone() {
    LightState& s = pState();
    // Goes before the grid is deleted, because each copy removes itself from the list or the grid
    // as it is destroyed.
    for (CLight* l : copies) l->Release();
    copies.Clear();
    ASSERTMSG(lights.Empty(), "light zone destroyed with lights in it");
    delete grid;
    grid = nullptr;
    // The order of these two matters: when the default zone dies while current, the current zone
    // becomes null and not the address of the dying one. Another zone that dies while current
    // hands over to the default zone.
    if (s.defaultZone == this) s.defaultZone = nullptr;
    if (s.currentZone == this) s.currentZone = s.defaultZone;
}

}  // namespace

// ---- Lights -----------------------------------------------------------------

HGrLight GrLightCreate(uint32_t type, const uint8_t color[3], float intensity) {
    return pCreate(pDefaultZone(), type, color, intensity);
}

HGrLight GrLightCreateInZone(HGrLightZone zone, uint32_t type, const uint8_t color[3],
                             float intensity) {
    return pCreate(pZone(zone), type, color, intensity);
}

void GrLightEnable(HGrLight light) {
    CLight* l = pLight(light);
    if (l->enabled == 1) return;
    l->enabled = 1;
    // Frees the slot so that the light is sent again when next gathered.
    pReleaseSlot(l);
    pPlace(l);
}

void GrLightDisable(HGrLight light) {
    CLight* l = pLight(light);
    if (l->enabled == 0) return;
    l->enabled = 0;
    pReleaseSlot(l);
    pPlace(l);
}

void GrLightSetColor(HGrLight light, const uint8_t color[3], float intensity) {
    CLight* l = pLight(light);
    // Colour has no bearing on where the light is filed, so dropping the slot is enough and pPlace
    // is not needed.
    pScale(l->color, color, intensity);
    pReleaseSlot(l);
}

void GrLightSetAmbient(HGrLight light, const uint8_t color[3], float intensity) {
    CLight* l = pLight(light);
    pScale(l->color2, color, intensity);
    pReleaseSlot(l);
}

void GrLightSetRange(HGrLight light, float range0, float range1) {
    CLight* l = pLight(light);
    ASSERTMSG(l->type == GR_LIGHT_POINT, "range of a directional light");
    if (l->range0 == range0 && l->range1 == range1) return;
    l->range0 = range0;
    l->range1 = range1;
    pReleaseSlot(l);
    // A range going from infinite to finite moves the light from the list to the grid, and a new
    // finite range can change the cells it covers.
    pPlace(l);
}

void GrLightSetDirection(HGrLight light, const float direction[3], uint32_t world) {
    CLight* l = pLight(light);
    ASSERTMSG(l->type == GR_LIGHT_DIRECTIONAL, "direction of a point light");
    float v[3] = {direction[0], direction[1], direction[2]};
    if (world) {
        const GrTransform* t = GrTransGetTop(kWorldStack);
        // Just the 3 x 3 part is applied: a direction must not pick up the matrix's translation.
        for (uint32_t r = 0; r < 3; ++r)
            v[r] = t->rows[r][0] * direction[0] + t->rows[r][1] * direction[1] +
                   t->rows[r][2] * direction[2];
    }
    float scale = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A zero direction stays zero: the reciprocal square root needs a length.
    if (scale > 0.0f) {
        // Turns the squared length into the reciprocal of the length in place: (0, 3, 4) gives 25,
        // then about 0.2, and so the vector (0, 0.6, 0.8).
        MathFastRsqrt(&scale);
        for (float& c : v) c *= scale;
    }
    for (uint32_t i = 0; i < 3; ++i) l->vector[i] = v[i];
    // No placing is needed, as a directional light sits at the head of the list whatever its
    // direction.
    pReleaseSlot(l);
}

void GrLightSetPosition(HGrLight light, const float position[3], uint32_t world) {
    CLight* l = pLight(light);
    ASSERTMSG(l->type == GR_LIGHT_POINT, "position of a directional light");
    float p[3] = {position[0], position[1], position[2]};
    if (world) {
        const GrTransform* t = GrTransGetTop(kWorldStack);
        // Unlike a direction, a position also takes the translation in the fourth column.
        for (uint32_t r = 0; r < 3; ++r)
            p[r] = t->rows[r][0] * position[0] + t->rows[r][1] * position[1] +
                   t->rows[r][2] * position[2] + t->rows[r][3];
    }
    // An unchanged position keeps the slot and the grid cells, so setting it repeatedly costs no
    // new command to the device.
    if (p[0] == l->vector[0] && p[1] == l->vector[1] && p[2] == l->vector[2]) return;
    for (uint32_t i = 0; i < 3; ++i) l->vector[i] = p[i];
    pReleaseSlot(l);
    pPlace(l);
}

// ---- Zones ------------------------------------------------------------------

HGrLightZone GrLightZoneCreate(uint32_t flags) {
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    return HandleCreate(pNewZone(flags), "HGrLightZone", HANDLE_KEY_GRLIGHTZONE, nullptr, nullptr);
}

// The state holds no reference to the selected zone. When the zone is destroyed, its destructor
// switches back to the default one.
void GrLightZoneSelect(HGrLightZone zone) { pState().currentZone = pZone(zone); }

void GrLightZoneSelectDefault() { pState().currentZone = pState().defaultZone; }

CRefObject* GrLightGetCurrentZone() { return pState().currentZone; }

void GrLightZoneSetGrid(HGrLightZone zone, const float bounds[4], float cellSize) {
    // A null handle means the default zone, which is created here if need be, even with no lights
    // in it.
    CLightZone* z = zone ? pZone(zone) : pDefaultZone();
    Array<CLight*> all;
    // The lights are collected first, since leaving and placing them changes the very list and
    // cells being walked. Disabled lights are in neither and are not collected; they meet the new
    // grid when they are enabled.
    for (LightNode* n : z->lights) all.Append(n->light);
    if (z->grid) {
        pGridLights(z, pFullRange(z), &all);
        // Takes the lights out of the old grid while it still exists, so that their records do not
        // refer to a deleted one.
        for (CLight* l : all) pLeaveZone(l);
        delete z->grid;
        z->grid = nullptr;
    }
    for (uint32_t i = 0; i < 4; ++i) z->bounds[i] = bounds[i];
    z->cellSize = cellSize;
    z->grid = new CPartition(LIST_OFFSET(LightNode, part));
    // The cell size loses its fraction here, 64.5 becoming 64. GrLightZoneCopy converts the stored
    // value in the same way, so a copy gets the same cells.
    z->grid->Init({bounds[0], bounds[1], bounds[2], bounds[3]}, static_cast<uint32_t>(cellSize));
    for (CLight* l : all) pPlace(l);
}

// Makes a snapshot of the zone's enabled lights that later changes to the originals do not affect.
// The new zone comes back with one reference, which the caller has to release.
CRefObject* GrLightZoneCopy(CRefObject* zone) {
    CLightZone* from = static_cast<CLightZone*>(zone);
    CLightZone* to = pNewZone(from->flags);
    to->AddRef();
    for (uint32_t i = 0; i < 4; ++i) to->bounds[i] = from->bounds[i];
    to->cellSize = from->cellSize;
    if (from->grid) {
        to->grid = new CPartition(LIST_OFFSET(LightNode, part));
        to->grid->Init({from->bounds[0], from->bounds[1], from->bounds[2], from->bounds[3]},
                       static_cast<uint32_t>(from->cellSize));
    }
    Array<CLight*> all;
    for (LightNode* n : from->lights) all.Append(n->light);
    if (from->grid) pGridLights(from, pFullRange(from), &all);
    for (CLight* src : all) {
        CLight* l = new CLight;
        l->zone = to;
        // Set in place of a reference to the zone; the destructor of the light then leaves the
        // zone's count alone.
        l->zoneOwned = 1;
        l->type = src->type;
        for (uint32_t i = 0; i < 3; ++i) {
            l->color[i] = src->color[i];
            l->color2[i] = src->color2[i];
            l->vector[i] = src->vector[i];
        }
        l->range0 = src->range0;
        l->range1 = src->range1;
        l->enabled = src->enabled;
        // Copied as a preference alone. The source still owns the slot if it had it, so the copy
        // acquires its own when first gathered.
        l->slot = src->slot;
        l->AddRef();
        to->copies.Append(l);
        // Comes after the fields are filled in, since type, range, position and the enabled flag
        // decide the place.
        pPlace(l);
    }
    return to;
}

// ---- Draw pass --------------------------------------------------------------

bool GrLightGather(uint32_t deviceId, CRefObject* zone, CRefObject* secondZone,
                   const GrBoundingVolume* bounds, uint32_t includePoint, uint32_t* lightMask,
                   uint32_t* batchMask) {
    // An installed procedure replaces the built-in gathering entirely, zones and slots included.
    GrLightGatherProc gather = pState().gather ? pState().gather : pGather;
    return gather(deviceId, zone, secondZone, bounds, includePoint, lightMask, batchMask);
}

uint32_t GrLightGetAmbient() { return pState().ambient; }

void GrLightSetGather(GrLightGatherProc gather, uint32_t ambient) {
    pState().gather = gather;
    // Without a procedure the ambient passed in is ignored and the default colour returns.
    pState().ambient = gather ? ambient : 0xFF000000u;
}

void GrLightEndScene() {
    // Makes the lights send their values again in the next scene. Their slot preferences and the
    // order of use survive, so many can return to the slot they had.
    for (SlotEntry& e : pState().slots) e.owner = nullptr;
}

void GrLightEndFrame() {
    LightState& s = pState();
    // Reports the highest count of one zone pass in the frame, then starts the next frame from
    // zero.
    GrPerfAdd(GR_COUNTER_LIGHTS, s.frameMost);
    s.frameMost = 0;
}

// The first call of pState builds the record, including the initial slot order.
void GrLightInit() { pState(); }

void GrLightShutdown() {
    LightState& s = pState();
    // A default zone that no light or model holds (a grid set on it alone).
    if (s.defaultZone && s.defaultZone->RefCount() == 0) delete s.defaultZone;
    // Brings the slot table back to its starting order, so that a later start finds the same state
    // as the first.
    for (uint32_t i = 0; i < GR_LIGHT_SLOTS; ++i) {
        s.slots[i].owner = nullptr;
        s.lru[i] = i;
    }
    s.defaultZone = nullptr;
    s.currentZone = nullptr;
    s.frameMost = 0;
    s.gather = nullptr;
    s.ambient = 0xFF000000u;
}
