// The model draw pass: the visible parts of the models go into 17 render
// buckets, each bucket is ordered by its sort rule, and the parts are
// written as draw batches (records 21 to 25) into the device's queue.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrDebugView.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Ids beyond this have no group distance (a part without texture set names 0xFFFFFFFF).
constexpr uint32_t kDistanceIds = 0x10000;

// Sort rule per bucket: 0 none, 1 grouped front to back, 2 back to front, 3 by state.
constexpr uint8_t kRule[kGrBuckets] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2};

// What the material and draw records carry of a part: its own render key, or
// the debug view's replacement.
struct DrawKey {
    // All four words come either from the part or from the debug view, and two neighbouring parts
    // share a material or texture set record when these words match, not when the parts themselves
    // do.
    uint32_t descId, descFlags, texSetId, materialFlags;
};

// One instance serves every device and call, so a draw pass must not start while another is
// running. The buckets, chain and keys are rebuilt per call, while the two distance tables,
// indexed by texture set id and state key, carry over to a later call that has flag 1 set.
struct DrawState {
    Array<DrawKey> keys;
    Array<GrModelPart*> buckets[kGrBuckets];
    Array<float> texSetDistance;
    Array<float> stateDistance;
    Array<GrModelPart*> chain;
};

DrawState& pState() {
    static DrawState s;
    for (auto& b : s.buckets) b.SetStep(64);
    return s;
}

// An id outside the table reads as 0, so in rule 1 parts without a texture set count as nearest
// and go first within their state group.
float pDistance(const Array<float>& a, uint32_t id) { return id < a.Count() ? a[id] : 0.0f; }

// Keeps the minimum distance per id. Growing fills the gap with infinity so that ids not yet seen
// never look near: with 3 entries and id 6, entries 3 to 6 become infinity and then entry 6 takes
// d.
void pLower(Array<float>& a, uint32_t id, float d) {
    if (id >= kDistanceIds) return;
    if (id >= a.Count()) {
        uint32_t old = a.Count();
        a.GrowCount(id + 1);
        for (uint32_t i = old; i <= id; ++i) a[i] = kInfinity;
    }
    if (d < a[id]) a[id] = d;
}

void pCover(Array<float>& a, uint32_t id) {
    if (id < kDistanceIds) a.GrowCount(id + 1, true);
}

// a before b, rule 1: state groups and texture-set groups nearest first.
bool pGroupedBefore(const GrModelPart* a, const GrModelPart* b) {
    // The nearest part of a group decides the place of the whole group, which keeps equal states
    // adjacent. Equal distances fall back to the ids, otherwise two groups at the same distance
    // could interleave.
    const DrawState& s = pState();
    if (a->stateKey != b->stateKey) {
        float da = pDistance(s.stateDistance, a->stateKey);
        float db = pDistance(s.stateDistance, b->stateKey);
        if (da != db) return da < db;
        return a->stateKey < b->stateKey;
    }
    if (a->texSetId != b->texSetId) {
        float da = pDistance(s.texSetDistance, a->texSetId);
        float db = pDistance(s.texSetDistance, b->texSetId);
        if (da != db) return da < db;
        return a->texSetId < b->texSetId;
    }
    return a->cameraId < b->cameraId;
}

bool pStateBefore(const GrModelPart* a, const GrModelPart* b) {
    if (a->stateKey != b->stateKey) return a->stateKey < b->stateKey;
    if (a->texSetId != b->texSetId) return a->texSetId < b->texSetId;
    return a->cameraId < b->cameraId;
}

// Rule 2: farther parts first.
bool pFarBefore(const GrModelPart* a, const GrModelPart* b) {
    // Only parts at exactly the same distance are ordered by state, so blending order wins over
    // saving state changes.
    if (a->sortDistance != b->sortDistance) return a->sortDistance > b->sortDistance;
    return pStateBefore(a, b);
}

bool pHasNormals(const GrModelPart* p) {
    if (p->geoset) return true;
    return (DdiGeometryGetFvf(p->dynamicId) & GR_FVF_NORMAL) != 0;
}

// Writes as many 32-bit words as are listed, so the list has to match the size reserved for the
// record.
void pPut(uint8_t* at, std::initializer_list<uint32_t> words) {
    ByteWriter w(at, 4 * words.size());
    for (uint32_t v : words) w.U32(v);
}

}  // namespace

// Works in passes: queue the parts, settle the group distances, sort the buckets into one chain,
// fix the key of each part, then cut the chain into batches. The keys come last before batching
// because sorting uses the parts' own ids, not the debug view's.
void GrDevDrawModels(HHandle device, uint32_t count, const HGrModel* models, uint32_t flags) {
    GrDevice* d = GrDevResolve(device);
    ASSERTMSG(d != nullptr, "no graphics device");
    if (!d) return;
    GrDevBeginFrame(d);
    GrPerfAdd(8, count);
    GrPerfAdd(GR_COUNTER_DRAW_CALLS, 1);
    DrawState& s = pState();
    for (auto& b : s.buckets) b.Clear();
    for (uint32_t i = 0; i < count; ++i)
        GrModelQueue(d->Id(), GrModelResolve(models[i]), d->layerTriangles, 0xFFFFFFFFu, flags,
                     s.buckets);

    if (!(flags & 1)) {
        // Old minimums have to go first, since pLower can only reduce a value.
        for (float& v : s.texSetDistance) v = kInfinity;
        for (float& v : s.stateDistance) v = kInfinity;
        for (auto& b : s.buckets)
            for (GrModelPart* p : b) {
                pLower(s.texSetDistance, p->texSetId, p->sortDistance);
                pLower(s.stateDistance, p->stateKey, p->sortDistance);
            }
    } else {
        for (auto& b : s.buckets)
            for (GrModelPart* p : b) {
                // With flag 1 the distances of earlier calls stay in force and the tables are
                // merely extended to cover the new ids.
                pCover(s.texSetDistance, p->texSetId);
                pCover(s.stateDistance, p->stateKey);
            }
    }
    ASSERTMSG(s.buckets[0].Count() == 0, "parts in render bucket 0");
    s.chain.Clear();
    for (uint32_t b = 1; b < kGrBuckets; ++b) {
        GrModelPart** first = s.buckets[b].Data();
        GrModelPart** last = first + s.buckets[b].Count();
        switch (kRule[b]) {
            case 1:
                std::sort(first, last, pGroupedBefore);
                break;
            case 2:
                std::sort(first, last, pFarBefore);
                break;
            case 3:
                std::sort(first, last, pStateBefore);
                break;
            default:
                ASSERTMSG(false, "render bucket without a sort rule");
        }
        for (GrModelPart* p : s.buckets[b]) s.chain.Append(p);
    }

    const uint32_t n = s.chain.Count();
    // Entry i of the keys belongs to entry i of the chain, so both must be filled in the same
    // order.
    s.keys.SetCount(0);
    for (GrModelPart* p : s.chain) {
        DrawKey k{p->stateKey, p->programFlags, p->texSetId, p->materialFlags};
        if (d->debugView) {
            GrMaterial* m =
                static_cast<GrDebugView*>(d->debugView)
                    ->Substitute(&k.descId, &k.descFlags, &k.texSetId, &k.materialFlags);
            GrMatMarkTexturesUsed(m, d->Id(), 0, p->sortDistance);
        }
        s.keys.Append(k);
    }
    uint32_t at = 0;
    while (at < n) {
        // The batch: parts whose lights fit, at least one.
        uint32_t end = at, batchMask = 0;
        // Lights accumulate in batchMask until a part's lights no longer fit; that part then opens
        // the next batch with an empty mask. The first part is accepted even when gathering fails,
        // because an empty batch would leave the outer loop stuck at the same index.
        for (; end < n; ++end) {
            GrModelPart* p = s.chain[end];
            p->lights = 0;
            if ((d->debugView || (p->programFlags & 0x80000)) && pHasNormals(p)) {
                uint32_t mask = 0;
                if (!GrLightGather(d->Id(), p->lightZone, nullptr, &p->bound, 1, &mask,
                                   &batchMask) &&
                    end > at)
                    break;
                p->lights = mask;
            }
        }
        // The batch record states the size of the whole batch, itself included, before the rest is
        // written. The conditions here must therefore mirror those of the writing loop: three
        // parts with one material and texture sets 5, 5, 7 give one material, two texture set and
        // three draw records.
        uint32_t bytes = kDdiSizeDrawBatch;
        for (uint32_t i = at; i < end; ++i) {
            const DrawKey& k = s.keys[i];
            const DrawKey* prev = i > at ? &s.keys[i - 1] : nullptr;
            if (!prev || k.descId != prev->descId) bytes += kDdiSizeMaterial;
            if (!prev || k.texSetId != prev->texSetId) bytes += kDdiSizeTextureSet;
            bytes += kDdiSizeDraw;
        }
        pPut(GrDevAppend(d, kDdiSizeDrawBatch),
             {kDdiSizeDrawBatch, DDI_OP_DRAW_BATCH, GrLightGetAmbient(), bytes});
        uint32_t group = 0;
        for (uint32_t i = at; i < end; ++i) {
            GrModelPart* p = s.chain[i];
            const GrModelPart* prev = i > at ? s.chain[i - 1] : nullptr;
            const DrawKey& k = s.keys[i];
            // Without a predecessor the first part of a batch always writes its material and
            // texture set, so no batch relies on state from the one before.
            const DrawKey* prevKey = i > at ? &s.keys[i - 1] : nullptr;
            if (!prevKey || k.descId != prevKey->descId)
                pPut(GrDevAppend(d, kDdiSizeMaterial),
                     {kDdiSizeMaterial, DDI_OP_MATERIAL, k.descId, k.descFlags});
            if (!prevKey || k.texSetId != prevKey->texSetId) {
                // The distance was collected under the part's own texture set id, so it is looked
                // up by that even when the debug view replaced the id in the record.
                float distance = pDistance(s.texSetDistance, p->texSetId);
                uint32_t bits;
                std::memcpy(&bits, &distance, 4);
                pPut(GrDevAppend(d, kDdiSizeTextureSet),
                     {kDdiSizeTextureSet, DDI_OP_TEXTURE_SET, k.texSetId, bits});
            }
            // Parts of a back-to-front bucket each get their own number, the others share one per
            // bucket. Buckets 1, 1, 4, 4, 12 give groups 1, 1, 2, 3, 4; numbering restarts with
            // each batch.
            if (!prev || p->bucket != prev->bucket || kRule[p->bucket] == 2) ++group;
            const bool dynamic = p->dynamic != nullptr;
            uint32_t color = p->color;
            // Halves all four bytes at once; the mask removes the bit each byte receives from its
            // neighbour, so 0xFF804020 becomes 0x7F402010.
            if (k.materialFlags & 0x2000) color = (color >> 1) & 0x7F7F7F7Fu;
            ByteWriter w(GrDevAppend(d, kDdiSizeDraw), kDdiSizeDraw);
            w.U32(kDdiSizeDraw);
            w.U32(dynamic ? DDI_OP_DRAW_DYNAMIC : DDI_OP_DRAW_GEOSET);
            w.U32(p->modelId);
            w.U32(p->partIndex);
            w.U32(dynamic ? p->dynamicId : p->geosetId);
            w.U32(p->vertexBlockId);
            w.U32(p->cameraId);
            w.U32(k.materialFlags);
            w.U32(color);
            w.U32(group);
            w.U32(p->lights);
            // The record holds the address of the constants, not their values, so the part's array
            // must stay in place until the queue is submitted.
            DdiPutPtr(w, p->constants.Data());
            w.U32(p->constants.Count());
        }
        at = end;
    }
}

void GrDrawShutdown() {
    DrawState& s = pState();
    for (auto& b : s.buckets) b.Free();
    s.texSetDistance.Free();
    s.stateDistance.Free();
    s.chain.Free();
    s.keys.Free();
}
