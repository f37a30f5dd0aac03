/*
 * Keeps models, which are parts with geometry and material plus the transforms that place them,
 * and feeds their visible parts to the render buckets. Each model has a combiner: GrCombinerBuild
 * derives it from the parts' vertex groups, and GrCombinerUpdate runs it to turn bone transforms
 * into group transforms, spheres and part bounds. Setting a transform only marks the combiner
 * dirty; the work waits for the next query or for GrModelQueue. A geometry change must rebuild the
 * combiner, and is forbidden while queueRefs is not 0, because the buckets point straight at the
 * parts.
 */
#include "Engine/graphics/GrModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"
#include "Engine/graphics/GrCamVolume.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrMatrix.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrRay.h"

namespace {

// Ends an instruction block, and during a build also means "no slot yet" in boneToSlot and "no
// owner yet" in keys, where it loses to every real key.
constexpr uint32_t kEnd = 0xFFFFFFFFu;

// One instance serves all models. keys and savedSlots are scratch that is refilled at each use, so
// two builds must not overlap; they are separate arrays because savedSlots has to survive the
// build that overwrites keys.
struct State {
    Array<Array<GrModel*>> queues;        // per device id
    Array<uint32_t> keys{ArrayStep{64}};  // owner selection during a build
    Array<GrTransform> savedSlots;        // slot transforms across a rebuild
    uint32_t badTransforms = 0;
};

State& pState() {
    static State s;
    return s;
}

GrModel* pModel(HGrModel h) { return static_cast<GrModel*>(GrIdLookupHandle(GR_ID_MODEL, h)); }

// Group data of a part's geometry.
struct PartGroups {
    uint32_t groups, bones;
    const uint32_t* bonesPerGroup;
    const uint32_t* boneList;
};

PartGroups pGroups(GrModelPart& p) {
    if (p.geoset)
        return {p.geoset->groupCount, p.geoset->boneCount, p.geoset->bonesPerGroup.Data(),
                p.geoset->bones.Data()};
    uint32_t *counts, *bones;
    p.dynamic->GetParts(&counts, &bones);
    return {p.dynamic->CountEntries(), p.dynamic->BoneLimit(), counts, bones};
}

// Takes the geometry object: type 4 is a geoset (two references), any
// other type dynamic geometry (one).
void pSetGeometry(GrModelPart& p, GrIdObject* g) {
    if (g->Type() == GR_ID_GEOSET) {
        p.geoset = p.geosetBase = static_cast<GrGeoset*>(g);
        g->AddRef();
        g->AddRef();
        p.geosetId = g->Id();
        p.vertexBlockId = p.geoset->vertices->Id();
        p.dynamicId = GR_ID_NONE;
    } else {
        p.dynamic = static_cast<GrGeometryBase*>(g);
        g->AddRef();
        p.dynamicId = g->Id();
        p.geosetId = p.vertexBlockId = GR_ID_NONE;
    }
}

void pReleaseGeometry(GrModelPart& p) {
    if (p.dynamic) p.dynamic->Release();
    if (p.geoset) p.geoset->Release();
    if (p.geosetBase) p.geosetBase->Release();
    p.dynamic = nullptr;
    p.geoset = p.geosetBase = nullptr;
}

void pSetMaterial(GrModelPart& p, GrMaterial* m) {
    // The new reference is taken before the old one is dropped, so setting the material a part
    // already has cannot destroy it.
    m->AddRef();
    if (p.material) p.material->Release();
    p.material = m;
    // The part caches these values and GrModelQueue picks the bucket from them, so a material must
    // not be swapped by assigning p.material alone.
    GrMaterialGetProgramInfo(m, &p.stateKey, &p.programFlags, &p.texSetId, &p.materialFlags,
                             &p.bucket);
}

// Transform arrays sized from the parts' materials.
void pSizeSlots(GrModel* m) {
    uint32_t aux = 0, tex = 0;
    for (GrModelPart& p : m->parts) {
        uint32_t n = GrMaterialGetSlotCount(p.material);
        if ((p.programFlags & 0x4000) && n > aux) aux = n;
        if (n > tex) tex = n;
    }
    m->auxTransforms.GrowCount(aux);
    m->texTransforms.GrowCount(tex);
}

GrIdObject* pGeometry(HGrGeoset h) {
    return static_cast<GrIdObject*>(HandleGet(h, HANDLE_KEY_GRGEOMETRY));
}

// Saves transforms by bone, not by slot, because a build may move a bone to another slot: one that
// sat in slot 5 may come back in slot 3.
void pRebuildKeepingSlots(GrModel* m) {
    State& s = pState();
    GrCombiner& c = m->combiner;
    s.savedSlots.Clear();
    for (uint32_t b = 0; b < c.boneToSlot.Count(); ++b)
        s.savedSlots.Append(c.groupTransforms[c.boneToSlot[b]]);
    GrCombinerBuild(&c, m->parts.Count(), m->parts.Data());
    // The new geometry may use more or fewer bones. Only bones present on both sides are restored;
    // those added by the new geometry have no saved value.
    uint32_t n =
        s.savedSlots.Count() < c.boneToSlot.Count() ? s.savedSlots.Count() : c.boneToSlot.Count();
    for (uint32_t b = 0; b < n; ++b) c.groupTransforms[c.boneToSlot[b]] = s.savedSlots[b];
    c.dirty = 1;
}

float pSq(const float* r) { return r[0] * r[0] + r[1] * r[1] + r[2] * r[2]; }

}  // namespace

// ---- Model ------------------------------------------------------------------------

GrModel::~GrModel() {
    // Queue and cache references are plain counts that do not keep the model alive. They let the
    // destructor report a model that goes away while a queue still holds its pointer.
    if (queueRefs) {
        LogPrintfA(kLogError, "Model 0x%x closed while queued for render.\n", tag);
        ASSERTMSG(queueRefs == 0, "Model closed while in render queue");
    }
    if (cacheRefs) {
        LogPrintfA(kLogError, "Model 0x%x closed while cached.\n", tag);
        ASSERTMSG(cacheRefs == 0, "Model closed while cached");
    }
    for (uint32_t i = parts.Count(); i-- > 0;) {
        GrModelPart& p = parts[i];
        if (p.material) p.material->Release();
        pReleaseGeometry(p);
    }
    if (camera) GrCameraRelease(camera);
    if (lightZone) lightZone->Release();
}

GrModel* GrModelResolve(HGrModel model) { return pModel(model); }

HGrModel GrModelCreate(uint32_t partCount, const HGrGeoset* geometry, const HGrMaterial* materials,
                       const uint32_t* visible, const uint32_t* colors) {
    if (!geometry || !materials || partCount == 0) {
        // A model without parts has no vertex group to build.
        LogPrintfA(kLogError, "Model refused: %u parts, geometry %s, materials %s.\n", partCount,
                   geometry ? "given" : "missing", materials ? "given" : "missing");
        return nullptr;
    }
    // All handles are checked before anything is allocated, so a refusal leaves no half-built
    // model to undo.
    for (uint32_t i = 0; i < partCount; ++i) {
        if (!pGeometry(geometry[i]) || !GrMaterialResolve(materials[i])) {
            LogPrintfA(kLogError, "Model refused: part %u has no geometry or material.\n", i);
            return nullptr;
        }
    }
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    auto* m = new GrModel;
    m->parts.GrowCount(partCount);
    for (uint32_t i = 0; i < partCount; ++i) {
        GrModelPart& p = m->parts[i];
        p.modelId = m->Id();
        p.partIndex = i;
        pSetGeometry(p, pGeometry(geometry[i]));
        pSetMaterial(p, GrMaterialResolve(materials[i]));
        p.visible = visible ? visible[i] : 1;
        p.color = colors ? colors[i] : 0xFFFFFFFFu;
    }
    // Both steps read the finished parts: the slot sizes come from the materials and the combiner
    // from the geometry, so they have to follow the loop.
    pSizeSlots(m);
    GrCombinerBuild(&m->combiner, partCount, m->parts.Data());
    return HandleCreate(m, "HGrModel", HANDLE_KEY_GRMODEL, nullptr, nullptr);
}

namespace {

// Fills texture set k of count merged vertices with (u, v).
void pFillTexSet(uint8_t* vertices, uint32_t first, GrFvfCode code, uint32_t k, uint32_t count,
                 float u, float v) {
    const uint32_t stride = GrFvfGetStride(code);
    // Texture sets lie at the end of a vertex, 8 bytes (two floats) each. With a stride of 32 and
    // two sets, set 0 starts at 32 - 16 = 16 and set 1 at 32 - 8 = 24.
    const uint32_t offset = stride - 8 * (GrFvfGetTexSetCount(code) - k);
    for (uint32_t i = first; i < first + count; ++i) {
        float* uv = reinterpret_cast<float*>(vertices + size_t{i} * stride + offset);
        uv[0] = u;
        uv[1] = v;
    }
}

}  // namespace

// Bakes several single-group geosets into one geoset and makes a one-part model from it. Vertices
// are transformed by each source's rows while they are copied, so the merged model needs one bone
// transform instead of one per source.
HGrModel GrModelCreateMerged(uint32_t count, const HGrGeoset* geosets, HGrMaterial material,
                             const float (*row0)[4], const float (*row1)[4], const float (*row2)[4],
                             const float (*texRowU)[3], const float (*texRowV)[3],
                             uint32_t texSetOps) {
    if (!geosets || !row0 || !row1 || !row2 || !texRowU || !texRowV || count == 0) {
        LogPrintfA(kLogError, "Merged model refused: an array is missing.\n");
        return nullptr;
    }
    GrMaterial* mat = GrMaterialResolve(material);
    // The sums are 64 bits wide so that many large sources cannot wrap around and slip under the
    // vertex limit below.
    uint64_t vertexTotal = 0, indexTotal = 0;
    for (uint32_t i = 0; i < count; ++i) {
        GrIdObject* g = pGeometry(geosets[i]);
        if (!g || g->Type() != GR_ID_GEOSET || !mat) {
            LogPrintfA(kLogError, "Merged model refused: source %u is not a geoset.\n", i);
            return nullptr;
        }
        auto* geoset = static_cast<GrGeoset*>(g);
        ASSERTMSG(geoset->groupCount == 1, "merged geoset source with several groups");
        vertexTotal += geoset->vertexCount;
        indexTotal += geoset->indices.Count();
    }
    // Exactly 65536 vertices still pass, because the highest index is then 65535.
    if (vertexTotal > 0x10000) {
        // 16-bit indices cannot reach further.
        LogPrintfA(kLogError, "Merged model refused: %u vertices.\n",
                   static_cast<uint32_t>(vertexTotal));
        return nullptr;
    }
    // Sets: the material's, or up to the highest nonzero nibble of the operations.
    uint32_t sets = GrMaterialGetTexSetCount(mat);
    // Operations may ask for more sets than the material has: texSetOps 0x200 has its highest
    // nonzero nibble at k = 2, so at least three sets are made.
    for (uint32_t k = 0; k < 8; ++k)
        if (((texSetOps >> (4 * k)) & 0xF) && k + 1 > sets) sets = k + 1;
    GrFvfCode code;
    uint32_t stride;
    GrFvfMake(1, sets, 1, &code, &stride);
    const uint32_t vertexCount = static_cast<uint32_t>(vertexTotal);
    // The extra byte here and the extra index below keep both requests above zero even if the
    // sources are empty.
    auto* vertices = static_cast<uint8_t*>(ALLOCZERO(size_t{vertexCount} * stride + 1));
    auto* indices = static_cast<uint16_t*>(ALLOC(indexTotal * 2 + 2));
    uint32_t firstVertex = 0, firstIndex = 0;
    for (uint32_t i = 0; i < count; ++i) {
        auto* g = static_cast<GrGeoset*>(pGeometry(geosets[i]));
        GrTransform t, tex;
        GrMatrixFromRows(&t, row0[i], row1[i], row2[i]);
        // One 2D transform per source is applied to each texture set that the source brings along
        // and the merged format keeps.
        GrMatrixFrom2dRows(&tex, texRowU[i], texRowV[i]);
        const uint32_t n = g->vertexCount;
        ConvertFvf(vertices, firstVertex, code, g->VertexData(), g->Fvf(), n, &t, 1);
        const uint32_t own = GrFvfGetTexSetCount(g->Fvf());
        for (uint32_t k = 0; k < own && k < sets; ++k)
            GrFvfTransformTexCoords(vertices, firstVertex, code, k, n, &tex);
        // Indices of each source count from its own first vertex, so they are shifted by the
        // vertices already written. If the first source has 100 vertices, index 3 of the second
        // becomes 103.
        for (uint32_t j = 0; j < g->indices.Count(); ++j)
            indices[firstIndex + j] = static_cast<uint16_t>(g->indices[j] + firstVertex);
        // Sets that the source lacks are filled by their nibble: 1 stores the x and y translation
        // of the source's rows in each of its vertices, 2 stores zeros, and other values write
        // nothing here.
        for (uint32_t k = own; k < sets && n; ++k) {
            uint32_t op = (texSetOps >> (4 * k)) & 0xF;
            if (op == 1)
                pFillTexSet(vertices, firstVertex, code, k, n, row0[i][3], row1[i][3]);
            else if (op == 2)
                pFillTexSet(vertices, firstVertex, code, k, n, 0.0f, 0.0f);
        }
        firstVertex += n;
        firstIndex += g->indices.Count();
    }
    ASSERT(firstVertex == vertexCount);
    ASSERT(firstIndex == indexTotal);
    // The adopt flags hand both buffers to the geoset, which is why they are not freed after this
    // call.
    GrGeoset* merged =
        pGrGeosetCreate(vertexCount, code, vertices, firstIndex, indices, 1, nullptr, 0, nullptr,
                        GR_GEOSET_ADOPT_VERTICES | GR_GEOSET_ADOPT_INDICES);
    if (!merged) return nullptr;
    // This reference spans the setup only. pSetGeometry takes the part's own two, after which it
    // is dropped and the part alone decides the geoset's lifetime.
    merged->AddRef();
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    auto* m = new GrModel;
    m->parts.GrowCount(1);
    GrModelPart& p = m->parts[0];
    p.modelId = m->Id();
    pSetGeometry(p, merged);
    merged->Release();
    pSetMaterial(p, mat);
    pSizeSlots(m);
    GrCombinerBuild(&m->combiner, 1, m->parts.Data());
    return HandleCreate(m, "HGrModel", HANDLE_KEY_GRMODEL, nullptr, nullptr);
}

// The clone shares geometry, materials, camera and light zone with the source, and takes its own
// reference to each since its destructor will release them. Tag, layer, queueRefs and cacheRefs
// are not taken over, so the clone does not count as queued or cached.
HGrModel GrModelClone(HGrModel model) {
    GrModel* s = pModel(model);
    auto* m = new GrModel;
    m->combiner = s->combiner;
    m->auxTransforms = s->auxTransforms;
    m->texTransforms = s->texTransforms;
    m->parts = s->parts;
    for (GrModelPart& p : m->parts) {
        // The parts arrive with the source's model id and must be renamed to the clone.
        p.modelId = m->Id();
        if (p.dynamic) p.dynamic->AddRef();
        if (p.geoset) p.geoset->AddRef();
        if (p.geosetBase) p.geosetBase->AddRef();
        p.material->AddRef();
    }
    // Dynamic pairs name the objects, which the clone shares.
    m->camera = s->camera;
    if (m->camera) GrCameraAddRef(m->camera);
    m->lightZone = s->lightZone;
    if (m->lightZone) m->lightZone->AddRef();
    return HandleCreate(m, "HGrModel", HANDLE_KEY_GRMODEL, nullptr, nullptr);
}

// Here slot is a bone index, which boneToSlot maps to the place in groupTransforms. The pointer is
// good only until the next build, and whoever writes through it must set dirty, as
// GrModelSetTransform does.
GrTransform* GrModelGetSlotTransform(GrModel* m, uint32_t slot) {
    ASSERTMSG(slot < m->combiner.boneToSlot.Count(), "transform slot out of range");
    return &m->combiner.groupTransforms[m->combiner.boneToSlot[slot]];
}

void GrModelSetTransform(HGrModel model, uint32_t slot) {
    GrModel* m = pModel(model);
    GrTransform t = *GrTransGetTop(GR_STACK_WORLD);
    ASSERTMSG(!(t.flags & GR_TRANS_OFFCENTRE), "perspective matrix set on a model");
    // The squared row lengths reveal overflow: an entry of 1e20 squares beyond the float range and
    // gives infinity.
    float sq[3] = {pSq(t.rows[0]), pSq(t.rows[1]), pSq(t.rows[2])};
    bool bad = false;
    // The translation test is negated so that NaN fails it as well. A coordinate of exactly
    // 1000000 is refused too.
    for (int i = 0; i < 3; ++i)
        if (std::isinf(sq[i]) || !(std::fabs(t.rows[i][3]) < 1000000.0f)) bad = true;
    if (bad) {
        State& s = pState();
        // The counter is shared by all models, so only the first eight bad transforms are logged
        // until GrModelShutdown resets it. The later ones are still replaced by identity.
        if (s.badTransforms++ < 8) {
            LogPrintfA(kLogError, "Bad transform (index %d) set on model 0x%x. (%f, %f, %f)",
                       static_cast<int>(slot), m->tag, sq[0], sq[1], sq[2]);
            for (int i = 0; i < 3; ++i)
                LogPrintfA(kLogError, "(%f, %f, %f, %f)", t.rows[i][0], t.rows[i][1], t.rows[i][2],
                           t.rows[i][3]);
        }
        GrMatrixIdentity(&t);
    }
    *GrModelGetSlotTransform(m, slot) = t;
    m->combiner.dirty = 1;
}

void GrModelLoadTransform(HGrModel model, uint32_t slot) {
    GrModel* m = pModel(model);
    // The push comes first so that the load replaces a copy and not the caller's matrix. It is
    // left on the stack for the caller to pop.
    GrTransPush(GR_STACK_WORLD);
    GrTransLoad(GR_STACK_WORLD, GrModelGetSlotTransform(m, slot));
}

namespace {
// The array grows to reach the slot, so a slot beyond the material's count is accepted. The
// combiner does not read these arrays, hence no dirty mark.
void pSetSlot(Array<GrTransform>& a, uint32_t slot, uint32_t stack) {
    a.GrowCount(slot + 1, true);
    a[slot] = *GrTransGetTop(stack);
}
}  // namespace

void GrModelSetAuxTransform(HGrModel model, uint32_t slot) {
    pSetSlot(pModel(model)->auxTransforms, slot, GR_STACK_SPARE);
}

void GrModelSetTexTransform(HGrModel model, uint32_t slot) {
    pSetSlot(pModel(model)->texTransforms, slot, GR_STACK_TEXTURE);
}

void GrModelSetGeometry(HGrModel model, uint32_t count, const HGrGeoset* geometry) {
    GrModel* m = pModel(model);
    ASSERTMSG(m->queueRefs == 0, "geometry changed while queued");
    ASSERTMSG(count <= m->parts.Count(), "more geometry than parts");
    for (uint32_t i = 0; i < count; ++i) {
        GrIdObject* g = pGeometry(geometry[i]);
        ASSERTMSG(g != nullptr, "part geometry missing");
        // Without this extra reference, releasing the part's old geometry could destroy the very
        // object that is about to be set.
        g->AddRef();  // the old and the new may be one object
        pReleaseGeometry(m->parts[i]);
        pSetGeometry(m->parts[i], g);
        g->Release();
    }
    // One rebuild after the loop is enough, but it cannot be left out: the group counts, bone
    // slots and dynamic pairs still describe the old geometry. Parts from count onwards keep
    // theirs.
    pRebuildKeepingSlots(m);
    GrIdNotifyRelease(GR_ID_MODEL, m->Id());
}

void GrModelSetPartGeometry(HGrModel model, uint32_t part, HGrGeoset geometry) {
    GrModel* m = pModel(model);
    ASSERTMSG(part < m->parts.Count(), "part out of range");
    ASSERTMSG(m->queueRefs == 0, "geometry changed while queued");
    GrIdObject* g = pGeometry(geometry);
    ASSERTMSG(g != nullptr, "part geometry missing");
    g->AddRef();
    pReleaseGeometry(m->parts[part]);
    pSetGeometry(m->parts[part], g);
    g->Release();
    pRebuildKeepingSlots(m);
    GrIdNotifyRelease(GR_ID_MODEL, m->Id());
}

void GrModelSetPartMaterial(HGrModel model, uint32_t part, HGrMaterial material) {
    GrModel* m = pModel(model);
    ASSERTMSG(part < m->parts.Count(), "part out of range");
    ASSERTMSG(m->queueRefs == 0, "material changed while queued");
    GrMaterial* mat = GrMaterialResolve(material);
    ASSERTMSG(mat != nullptr, "material missing");
    // No combiner rebuild is needed, because groups and bones come from the geometry alone.
    pSetMaterial(m->parts[part], mat);
    uint32_t n = GrMaterialGetSlotCount(mat);
    // Both arrays are asked for the full slot count here, without the program flag test that
    // pSizeSlots makes for the aux array.
    m->texTransforms.GrowCount(n);
    m->auxTransforms.GrowCount(n);
    GrIdNotifyRelease(GR_ID_MODEL, m->Id());
}

void GrModelSetMaterial(HGrModel model, HGrMaterial material) {
    GrModel* m = pModel(model);
    for (uint32_t i = m->parts.Count(); i-- > 0;) GrModelSetPartMaterial(model, i, material);
}

void GrModelSetPartColor(HGrModel model, uint32_t part, const uint32_t* color) {
    GrModel* m = pModel(model);
    ASSERTMSG(part < m->parts.Count(), "part out of range");
    m->parts[part].color = *color;
}

void GrModelSetColor(HGrModel model, const uint32_t* color) {
    for (GrModelPart& p : pModel(model)->parts) p.color = *color;
}

void GrModelSetAlpha(HGrModel model, uint8_t alpha) {
    // Alpha is the top byte: 0xFF336699 with alpha 0x80 becomes 0x80336699.
    for (GrModelPart& p : pModel(model)->parts)
        p.color = (p.color & 0x00FFFFFFu) | (uint32_t{alpha} << 24);
}

void GrModelSetPartVisible(HGrModel model, uint32_t part, uint32_t visible) {
    GrModel* m = pModel(model);
    ASSERTMSG(part < m->parts.Count(), "part out of range");
    m->parts[part].visible = visible;
}

void GrModelSetVisible(HGrModel model, uint32_t visible) {
    for (GrModelPart& p : pModel(model)->parts) p.visible = visible;
}

void GrModelSetPartConstant(HGrModel model, uint32_t part, uint32_t constantId,
                            const float value[4]) {
    GrModel* m = pModel(model);
    ASSERTMSG(part < m->parts.Count(), "part out of range");
    Array<GrModelConstant>& a = m->parts[part].constants;
    // Constants stay sorted by id, and this finds the first id not below constantId. Adding 8 to
    // ids 3, 7, 9 tries 7 and then 9, ends at lo = 2 and inserts between them; an id already there
    // has its value overwritten, so ids stay unique.
    uint32_t lo = 0, hi = a.Count();
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (a[mid].id < constantId)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < a.Count() && a[lo].id == constantId) {
        std::memcpy(a[lo].value, value, 16);
        return;
    }
    GrModelConstant c;
    c.id = constantId;
    std::memcpy(c.value, value, 16);
    a.Insert(lo, c);
}

void GrModelSetTag(HGrModel model, uint32_t tag) { pModel(model)->tag = tag; }

void GrModelSetLayer(HGrModel model, uint32_t layer) { pModel(model)->layer = layer; }

void GrModelSetCamera(HGrModel model) { GrModelListSetCamera(1, &model); }

void GrModelListSetCamera(uint32_t count, const HGrModel* models) {
    GrCamera* c = GrCameraGetCurrent();
    for (uint32_t i = 0; i < count; ++i) {
        GrModel* m = pModel(models[i]);
        ASSERTMSG(m->queueRefs == 0, "camera changed while queued");
        // Taking the new reference first matters when the model already uses this camera, since
        // the release could otherwise be its last.
        GrCameraAddRef(c);
        if (m->camera) GrCameraRelease(m->camera);
        m->camera = c;
    }
}

namespace {

// A null zone clears the assignment. The reference order protects a zone that is set again on the
// same model.
void pSetLightZone(uint32_t count, const HGrModel* models, CRefObject* z) {
    for (uint32_t i = 0; i < count; ++i) {
        GrModel* m = pModel(models[i]);
        ASSERTMSG(m->queueRefs == 0, "light zone changed while queued");
        if (z) z->AddRef();
        if (m->lightZone) m->lightZone->Release();
        m->lightZone = z;
    }
}

}  // namespace

// Measures an upright cylinder around centre: the radius that reaches over all visible parts in x
// and y, and their range in z. Null models and models without parts are skipped, and if no visible
// part is found the outputs are left untouched.
void GrModelListGetBounds(const HGrModel* models, uint32_t count, const Vector2* centre,
                          float* radius, float zRange[2]) {
    bool any = false;
    float r = 0.0f, lo = 0.0f, hi = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        GrModel* m = GrModelResolve(models[i]);
        if (!m || m->parts.Count() == 0) continue;
        // The parts' volumes are in world space once the combiner is current.
        uint32_t groups = 0;
        // Called for its side effect of bringing the part bounds up to date; the spheres
        // themselves are not used.
        GrModelGetGroupSpheres(m, &groups);
        for (const GrModelPart& p : m->parts) {
            if (!p.visible) continue;
            const GrBoundingVolume& b = p.bound;
            // A bound with any positive half extent counts as a box, otherwise its radius is used.
            // Half extents of 3 and 4 in x and y reach sqrt(9 + 16) = 5 from the box centre in any
            // direction.
            const bool box = b.half.x > 0.0f || b.half.y > 0.0f || b.half.z > 0.0f;
            const float across =
                box ? std::sqrt(b.half.x * b.half.x + b.half.y * b.half.y) : b.radius;
            const float down = box ? b.half.z : b.radius;
            const float dx = b.centre.x - centre->x, dy = b.centre.y - centre->y;
            const float reach = std::sqrt(dx * dx + dy * dy) + across;
            const float top = b.centre.z - down, bottom = b.centre.z + down;
            // The first visible part seeds the range. Starting from the zeros above would wrongly
            // pull z = 0 into it.
            if (!any) {
                r = reach;
                lo = top;
                hi = bottom;
                any = true;
                continue;
            }
            r = std::max(r, reach);
            lo = std::min(lo, top);
            hi = std::max(hi, bottom);
        }
    }
    if (!any) return;
    *radius = r;
    zRange[0] = lo;
    zRange[1] = hi;
}

void GrModelListSetLightZone(uint32_t count, const HGrModel* models, HGrLightZone zone) {
    pSetLightZone(count, models, zone ? HandleGet(zone, HANDLE_KEY_GRLIGHTZONE) : nullptr);
}

void GrModelListSetCurrentLightZone(uint32_t count, const HGrModel* models) {
    pSetLightZone(count, models, GrLightGetCurrentZone());
}

// Acquire and release must be paired, and a model listed twice is counted twice.
void GrModelListCacheAcquire(uint32_t count, const HGrModel* models) {
    for (uint32_t i = 0; i < count; ++i) ++pModel(models[i])->cacheRefs;
}

void GrModelListCacheRelease(uint32_t count, const HGrModel* models) {
    for (uint32_t i = 0; i < count; ++i) {
        GrModel* m = pModel(models[i]);
        ASSERTMSG(m->cacheRefs != 0, "model not cached");
        --m->cacheRefs;
    }
}

const GrTransform* GrModelGetPartGroupTransforms(GrModel* m, uint32_t part, uint32_t* count) {
    // Dynamic geometry can change its bounds without telling the model, so a model that has any is
    // updated at each query even when no transform was set.
    GrCombiner& c = m->combiner;
    if (c.dirty || c.dynamicPairs.Count())
        GrCombinerUpdate(&c, m->parts.Count(), m->parts.Data(), m->tag);
    *count = c.partFirstGroup[part + 1] - c.partFirstGroup[part];
    return &c.groupTransforms[c.partFirstGroup[part]];
}

const GrSphere* GrModelGetGroupSpheres(GrModel* m, uint32_t* count) {
    GrCombiner& c = m->combiner;
    if (c.dirty || c.dynamicPairs.Count())
        GrCombinerUpdate(&c, m->parts.Count(), m->parts.Data(), m->tag);
    *count = c.groupSpheres.Count();
    return c.groupSpheres.Data();
}

uint32_t DdiModelGetTag(uint32_t modelId) {
    // Takes the model's id, not a handle, and uses the result unchecked, so the id must belong to
    // a living model.
    return static_cast<GrModel*>(GrIdLookup(GR_ID_MODEL, modelId))->tag;
}

// ---- Combiner -----------------------------------------------------------------------

void GrCombinerBuild(GrCombiner* c, uint32_t partCount, GrModelPart* parts) {
    State& s = pState();
    uint32_t B = 0;
    c->partFirstGroup.Clear();
    // Running sums with one more entry than there are parts: parts with 2 and 3 groups give 0, 2,
    // 5, so part i covers the entries from [i] up to [i + 1].
    c->partFirstGroup.Append(0u);
    for (uint32_t i = 0; i < partCount; ++i) {
        PartGroups g = pGroups(parts[i]);
        if (g.bones > B) B = g.bones;
        c->partFirstGroup.Append(c->partFirstGroup.Last() + g.groups);
    }
    const uint32_t G = c->partFirstGroup.Last();
    ASSERTMSG(G != 0, "model without vertex groups");
    s.keys.Clear();
    s.keys.GrowCount(B);
    c->boneToSlot.Clear();
    c->boneToSlot.GrowCount(B);
    for (uint32_t b = 0; b < B; ++b) s.keys[b] = c->boneToSlot[b] = kEnd;

    // Each bone is owned by the group with the fewest bones that uses it;
    // among those, the highest group.
    uint32_t references = 0;
    for (uint32_t i = 0; i < partCount; ++i) {
        PartGroups pg = pGroups(parts[i]);
        const uint32_t* list = pg.boneList;
        for (uint32_t k = 0; k < pg.groups; ++k) {
            uint32_t n = pg.bonesPerGroup[k];
            ASSERTMSG(n >= 1 && n <= 4, "group with no bone or more than four");
            uint32_t g = c->partFirstGroup[i] + k;
            // The lowest key wins, with the bone count in the top byte and the group subtracted.
            // Single-bone group 5 has 0xFFFFFB, which beats group 3 with two bones at 0x1FFFFFD;
            // among equal counts the higher group has the lower key.
            uint32_t key = (n << 24) - g;
            for (uint32_t j = 0; j < n; ++j) {
                uint32_t b = list[j];
                if (key < s.keys[b]) {
                    s.keys[b] = key;
                    c->boneToSlot[b] = g;
                }
            }
            list += n;
            references += n;
        }
    }
    // Bones that share a multi-bone owner, and unused bones, get slots of their own.
    uint32_t next = G, single = 0;
    for (uint32_t b = B; b-- > 0;) {
        // Keys up to 0x1000000 belong to single-bone groups. Such an owner has no second bone to
        // share with, so its slot needs no conflict check.
        if (s.keys[b] <= 0x1000000u) {
            ++single;
        } else if (c->boneToSlot[b] == kEnd) {
            // Even a bone that no group uses gets a slot, so each index below the bone count can
            // be set.
            c->boneToSlot[b] = next++;
        } else {
            // Of several bones with the same owner the lowest keeps the group's slot and the
            // others move out. If bones 0 and 1 are used only by group 0, bone 1 takes slot G and
            // bone 0 stays in slot 0.
            for (uint32_t o = b; o-- > 0;)
                if (c->boneToSlot[o] == c->boneToSlot[b]) {
                    c->boneToSlot[b] = next++;
                    break;
                }
        }
    }
    c->groupTransforms.Clear();
    c->groupTransforms.GrowCount(next, true);
    ASSERT(G >= single);
    ASSERT(references >= G);

    // The order is essential, since a blend overwrites a slot that may still hold a bone. Larger
    // groups run first and equal ones in ascending order, so a bone's owner, the smallest and then
    // highest user, is the last to read it.
    c->instructions.Clear();
    for (uint32_t n = 4; n >= 1; --n) {
        for (uint32_t i = 0; i < partCount; ++i) {
            PartGroups pg = pGroups(parts[i]);
            const uint32_t* list = pg.boneList;
            for (uint32_t k = 0; k < pg.groups; ++k) {
                uint32_t ng = pg.bonesPerGroup[k];
                uint32_t g = c->partFirstGroup[i] + k;
                if (ng == n && !(n == 1 && c->boneToSlot[list[0]] == g)) {
                    // An instruction is the target slot followed by its n source slots. With group
                    // 0 using bones 0 and 1 and group 1 using bone 1, the two-bone block is 0, 0,
                    // 1 and group 1 needs nothing.
                    c->instructions.Append(g);
                    for (uint32_t j = 0; j < n; ++j) c->instructions.Append(c->boneToSlot[list[j]]);
                }
                list += ng;
            }
        }
        c->instructions.Append(kEnd);
    }
    // Each group would take one word plus its bones, and the four blocks add an end word each. A
    // group fed directly by its own bone saves two words; in the example above that is 3 - 2 + 4 +
    // 2 = 7.
    ASSERT(c->instructions.Count() == references - 2 * single + 4 + G);

    c->groupBounds.Clear();
    c->groupBounds.GrowCount(G, true);
    c->groupSpheres.Clear();
    c->groupSpheres.GrowCount(G, true);
    c->dynamicPairs.Clear();
    for (uint32_t i = 0; i < partCount; ++i) {
        uint32_t first = c->partFirstGroup[i];
        if (parts[i].geoset) {
            pGrGeosetComputeGroupBounds(parts[i].geoset, &c->groupBounds[first]);
        } else {
            parts[i].dynamic->CopyBoundsToParts(&c->groupBounds[first]);
            // The pair holds a bare pointer that relies on the part's reference, one more reason
            // to rebuild whenever a part's geometry changes.
            c->dynamicPairs.Append(GrDynamicPair{parts[i].dynamic, first});
        }
    }
    c->dirty = 1;
}

namespace {

// Runs the instruction blocks; false at an index beyond the transforms
// (logged with the instructions).
bool pCombine(GrCombiner* c, uint32_t tag) {
    // Indexed by the number of bones, for an equal-weight average: two translations of 2 and 4
    // along x give 6 * 0.5 = 3.
    static const float kFactor[5] = {0.0f, 1.0f, 0.5f, 0.33333334f, 0.25f};
    const uint32_t* w = c->instructions.Data();
    const uint32_t count = c->instructions.Count();
    const uint32_t limit = c->groupTransforms.Count();
    uint32_t i = 0;
    for (uint32_t n = 4; n >= 1; --n) {
        while (i < count && w[i] != kEnd) {
            // The whole instruction is checked before any transform is touched, both against the
            // end of the list and against the number of transforms.
            bool ok = i + n < count && w[i] < limit;
            for (uint32_t j = 1; ok && j <= n; ++j) ok = w[i + j] < limit;
            if (!ok) {
                LogPrintfA(kLogError,
                           "GrCombiner: Invalid combine instruction at %u of %u for model 0x%x", i,
                           count, tag);
                char line[200];
                // A short list is printed whole, a longer one from the bad instruction for at most
                // eight words. Each word takes nine characters, so stopping at 180 leaves room in
                // the 200-byte line.
                uint32_t from = count < 8 ? 0 : i;
                uint32_t to = count < 8 ? count : (i + 8 < count ? i + 8 : count);
                int at = std::snprintf(
                    line, sizeof(line), "%s",
                    count < 8 ? "GrCombiner: All instructions: " : "GrCombiner: Instructions: ");
                for (uint32_t k = from; k < to && at < 180; ++k)
                    at += std::snprintf(line + at, sizeof(line) - at, "%08x ", w[k]);
                LogPrintfA(kLogError, "%s", line);
                return false;
            }
            GrTransform* g = c->groupTransforms.Data();
            // Summed in a local because the target slot is often also one of the sources. Once
            // stored, the blend replaces the transform of the bone that lived in that slot.
            GrTransform out;
            if (n == 1) {
                out = g[w[i + 1]];
            } else {
                std::memset(&out, 0, sizeof(out));
                for (uint32_t j = 1; j <= n; ++j) {
                    const GrTransform& src = g[w[i + j]];
                    for (int r = 0; r < 3; ++r)
                        for (int k = 0; k < 4; ++k) out.rows[r][k] += src.rows[r][k];
                    out.flags |= src.flags;
                }
                for (int r = 0; r < 3; ++r)
                    for (int k = 0; k < 4; ++k) out.rows[r][k] *= kFactor[n];
            }
            g[w[i]] = out;
            i += n + 1;
        }
        // Steps over the end word even when a block is empty, so the next block begins with the
        // next smaller bone count.
        ++i;  // the block's end word
    }
    return true;
}

}  // namespace

void GrCombinerUpdate(GrCombiner* c, uint32_t partCount, GrModelPart* parts, uint32_t tag) {
    // Callers test the same condition first; calling this with nothing to refresh is an error.
    ASSERT(c->dirty || c->dynamicPairs.Count());
    if (c->dirty) {
        c->dirty = 0;
        // A rebuild makes fresh instructions and sets dirty again, so the spheres and part bounds
        // are left for the next update.
        if (!pCombine(c, tag)) {
            GrCombinerBuild(c, partCount, parts);
            return;
        }
    }
    // Only dynamic bounds are fetched again, into the first group of their part; geoset bounds
    // stay as the build computed them.
    for (const GrDynamicPair& d : c->dynamicPairs)
        c->groupBounds[d.firstGroup] = d.object->Bounds();
    const uint32_t G = c->groupSpheres.Count();
    ASSERT(G != 0);
    ASSERT(G == c->groupBounds.Count());
    for (uint32_t g = G; g-- > 0;) {
        const GrTransform& t = c->groupTransforms[g];
        const GrBoundingVolume& b = c->groupBounds[g];
        GrSphere& s = c->groupSpheres[g];
        const float p[3] = {b.centre.x, b.centre.y, b.centre.z};
        // Without rotation or scale the sphere just moves. Otherwise the radius grows by the
        // largest row scale: a radius of 2 under a uniform scale of 3 becomes about 6.
        if (!(t.flags & (GR_TRANS_GENERAL | GR_TRANS_SCALED))) {
            for (int r = 0; r < 3; ++r) s.centre[r] = p[r] + t.rows[r][3];
            s.radius = b.radius;
        } else {
            for (int r = 0; r < 3; ++r)
                s.centre[r] =
                    t.rows[r][0] * p[0] + t.rows[r][1] * p[1] + t.rows[r][2] * p[2] + t.rows[r][3];
            s.radius = b.radius * GrMatrixGetLargestScale(&t);
        }
    }
    for (uint32_t i = 0; i < partCount; ++i) {
        uint32_t f = c->partFirstGroup[i];
        uint32_t n = c->partFirstGroup[i + 1] - f;
        const GrTransform& t = c->groupTransforms[f];
        // A part with one group that is only moved keeps its original bound, box extents included.
        // A rotated, scaled or multi-group part gets a bound computed from its group spheres
        // instead.
        if (n == 1 && !(t.flags & (GR_TRANS_GENERAL | GR_TRANS_SCALED))) {
            parts[i].bound = c->groupBounds[f];
            parts[i].bound.centre.x += t.rows[0][3];
            parts[i].bound.centre.y += t.rows[1][3];
            parts[i].bound.centre.z += t.rows[2][3];
        } else {
            GrBoundFromSpheres(&parts[i].bound, n,
                               reinterpret_cast<const float(*)[4]>(&c->groupSpheres[f]));
        }
    }
}

// ---- Render queue -------------------------------------------------------------------

void GrModelQueue(uint32_t deviceId, GrModel* m, float layerTriangles[32], uint32_t layerMask,
                  uint32_t flags, Array<GrModelPart*> buckets[kGrBuckets]) {
    State& s = pState();
    // The model is counted and listed before the layer test, so even a model that draws nothing is
    // locked against changes until GrModelQueueClear takes the count back.
    ++m->queueRefs;
    s.queues.GrowCount(deviceId + 1);
    s.queues[deviceId].Append(m);
    if (!((layerMask >> (m->layer & 31)) & 1)) return;
    GrCombiner& c = m->combiner;
    // Culling below reads the part bounds, which have to match the current transforms first.
    if (c.dirty || c.dynamicPairs.Count())
        GrCombinerUpdate(&c, m->parts.Count(), m->parts.Data(), m->tag);
    ASSERTMSG(m->camera != nullptr, "model queued without a camera");
    uint32_t cameraId, occluderCount;
    const float(*planes)[4];
    const float(*occluders)[4];
    float farDistance;
    GrCameraGetInfo(m->camera, &cameraId, &planes, &farDistance, &occluderCount, &occluders);
    const uint32_t quality = GrDevGetShaderQuality(deviceId);
    uint32_t queued = 0;
    for (GrModelPart& p : m->parts) {
        if (!p.visible || !GrMaterialIsReady(p.material)) continue;
        float distance = 0.0f;
        if (!GrBoundCull(&p.bound, planes, farDistance, occluderCount, occluders, &distance))
            continue;
        // The clamp turns a negative distance into 0, so the sort and the texture marking below do
        // not see values under zero.
        p.sortDistance = distance < 0.0f ? 0.0f : distance;
        // Flag 2 splits the work into two passes: with it only parts of bucket 16 are queued,
        // without it only the others.
        if (((flags & 2) != 0) != (p.bucket == 16)) continue;
        uint32_t triangles, vertices;
        if (p.geoset) {
            triangles = p.geoset->indices.Count() / 3;
            vertices = p.geoset->vertexCount;
        } else {
            vertices = p.dynamic->GetVertexCount();
            // Dynamic geometry without indices is counted by its vertices: 30 vertices and no
            // index make 10 triangles.
            uint32_t indices = p.dynamic->GetIndexCount();
            triangles = (indices ? indices : vertices) / 3;
        }
        if (triangles == 0) continue;
        ASSERTMSG(vertices != 0, "part with triangles but no vertex");
        p.cameraId = m->camera->Id();
        // Copied without a reference, because the model holds one and its zone may not change
        // while it is queued.
        p.lightZone = m->lightZone;
        ASSERTMSG(p.bucket < kGrBuckets, "render bucket out of range");
        // The bucket stores the address of the part inside the model, so the parts array must not
        // be resized until the queue is cleared.
        buckets[p.bucket].Append(&p);
        GrMatMarkTexturesUsed(p.material, deviceId, quality, p.sortDistance);
        layerTriangles[m->layer & 31] += static_cast<float>(triangles);
        GrPerfAdd(GR_COUNTER_TRIANGLES, triangles);
        GrPerfAdd(GR_COUNTER_VERTICES, vertices);
        ++queued;
    }
    // Counts hidden and culled parts too, so the difference to the next counter is what was
    // rejected. Models stopped by the layer mask are in neither.
    GrPerfAdd(GR_COUNTER_PARTS, m->parts.Count());
    GrPerfAdd(GR_COUNTER_PARTS_QUEUED, queued);
    GrPerfAdd(GR_COUNTER_TRANSFORMS, m->texTransforms.Count() + c.groupTransforms.Count());
}

// Ends the lock that GrModelQueue put on the device's models. Until then they must not be
// destroyed or given new geometry, and the parts gathered in the buckets should no longer be used
// afterwards. A device that never queued anything is ignored.
void GrModelQueueClear(uint32_t deviceId) {
    State& s = pState();
    if (deviceId >= s.queues.Count()) return;
    for (GrModel* m : s.queues[deviceId]) {
        ASSERTMSG(m->queueRefs != 0, "queued model without a queue reference");
        --m->queueRefs;
    }
    s.queues[deviceId].Clear();
}

// Constructs the shared state now rather than at its first use.
void GrModelInit() { pState(); }

void GrModelShutdown() {
    State& s = pState();
    // Frees the lists without lowering any queueRefs, so the queues should be cleared beforehand;
    // a model still counted as queued would trip its destructor's check.
    s.queues.Free();
    s.keys.Free();
    s.savedSlots.Free();
    s.badTransforms = 0;
    GrModelDdiShutdown();
    GrDrawShutdown();
    GrRayShutdown();
}
