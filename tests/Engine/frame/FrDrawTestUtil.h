#pragma once
// A graphics table for the frame system's drawing tests: every slot records
// a line and hands out live handles of stand-in objects, so tests can check
// that every handle the frame system took was released. Viewports and draw
// batches are the engine's: they are read back from the default (recording)
// device's records into the same line of calls, and batches map their draw
// records back to the recorded models. Cache references are the engine
// models' own. The frame system's projections push on the engine's own
// transform stacks. Content models, their geosets, materials and textures
// are the engine's: records of the models read their vertices back from it,
// and file textures load from a disk held in memory (FakeAddFile).

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatDesc.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "../graphics/GrMemDisk.h"
#include "Engine/graphics/Img/ImgFmt.h"

// Live objects are counted, not handles: duplicates share one object.
inline int& FakeLive() {
    static int live = 0;
    return live;
}

class CFakeGrObject final : public CRefObject {
public:
    explicit CFakeGrObject(std::string k) : kind(std::move(k)) { ++FakeLive(); }
    // The record of an engine model (engine: its object), not counted as live.
    CFakeGrObject(std::string k, CRefObject* engine)
        : kind(std::move(k)), engine(engine), counted(false) {}
    ~CFakeGrObject() override {
        if (counted) --FakeLive();
    }
    std::string kind;
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    CRefObject* engine = nullptr;
    // Read back from the engine model at every look-up (a content model).
    bool fromEngine = false;

private:
    bool counted = true;
};

// Records of engine models that stand in for content models, by the model's
// object; they live until the next install.
inline std::map<const CRefObject*, CFakeGrObject*>& FakeEngineRecords() {
    static std::map<const CRefObject*, CFakeGrObject*> records;
    return records;
}
inline std::vector<CFakeGrObject*>& FakeEngineRecordList() {
    static std::vector<CFakeGrObject*> all;
    return all;
}
inline void FakeEngineRecordsClear() {
    for (CFakeGrObject* r : FakeEngineRecordList()) delete r;
    FakeEngineRecordList().clear();
    FakeEngineRecords().clear();
}

struct FakeGr {
    std::vector<std::string> calls;
    std::vector<std::vector<CFakeGrObject*>> batches;
    std::vector<std::vector<float>> viewports;
};

inline FakeGr& Fake() {
    static FakeGr f;
    return f;
}

inline HHandle FakeMake(const std::string& kind) {
    return HandleCreate(new CFakeGrObject(kind), "Fake", 0, nullptr, nullptr);
}

// The kind a content model's record shows (default "model"); a test may
// name it by the model's material.
inline std::string (*&FakeModelKind())(const GrModel* model) {
    static std::string (*kind)(const GrModel*) = nullptr;
    return kind;
}

// Whether an engine model is drawn like frame content: every part over a
// geoset of the frame's vertex format (x, y, z, u, v). Frame content models
// have one part; a long text line has one per glyph strip.
inline const GrModel* FakeContentModel(const CRefObject* object) {
    const auto* m = dynamic_cast<const GrModel*>(object);
    if (!m || m->parts.Count() == 0) return nullptr;
    for (const GrModelPart& p : m->parts)
        if (!p.geoset || p.geoset->Fvf() != 257) return nullptr;
    return m;
}

// The record of an engine model's object, null for none. A content model's
// record is (re)read from the engine: kind, vertices and indices of its
// geosets (indices of later parts shifted past the earlier vertices).
inline CFakeGrObject* FakeRecordOf(CRefObject* object) {
    if (const GrModel* m = FakeContentModel(object)) {
        CFakeGrObject*& r = FakeEngineRecords()[object];
        if (!r || !r->fromEngine) {
            r = new CFakeGrObject("model", object);
            r->fromEngine = true;
            FakeEngineRecordList().push_back(r);
        }
        r->kind = FakeModelKind() ? FakeModelKind()(m) : "model";
        r->vertices.clear();
        r->indices.clear();
        for (const GrModelPart& p : m->parts) {
            const GrGeoset* g = p.geoset;
            const uint32_t base = static_cast<uint32_t>(r->vertices.size() / 5);
            const auto* v = reinterpret_cast<const float*>(g->VertexData());
            r->vertices.insert(r->vertices.end(), v, v + g->vertexCount * 5);
            for (uint32_t i = 0; i < g->indices.Count(); ++i)
                r->indices.push_back(static_cast<uint16_t>(base + g->indices[i]));
        }
        return r;
    }
    auto it = FakeEngineRecords().find(object);
    return it == FakeEngineRecords().end() ? nullptr : it->second;
}

// Stand-ins carry access key 0; an engine handle is looked up in the records.
inline CFakeGrObject* FakeGet(HHandle h) {
    if (h && h->accessKey != 0) return FakeRecordOf(h->object);
    return HandleGetAs<CFakeGrObject>(h, 0);
}

// ---- Engine textures and materials

// Engine materials and textures alive beyond those at the last install: every
// content model holds its material and textures, so 0 means none is left.
inline uint32_t& FakeEngineBase() {
    static uint32_t base = 0;
    return base;
}
inline int FakeEngineLive() {
    return static_cast<int>(GrMatCount() + GrTextureLiveCount()) -
           static_cast<int>(FakeEngineBase());
}

// Puts an image file of that name on the memory disk (8 x 8 opaque red).
inline void FakeAddFile(const std::u16string& name) {
    grtex_test::g_files[name].bytes = grtex_test::HtexFile(8, 8, 1, grtex_test::kRed);
}

// A new engine material of one white stage, opaque unless alpha is below 255.
inline HHandle FakeMaterial(uint8_t alpha = 255) {
    const uint8_t white[4] = {255, 255, 255, alpha};
    return GrMatCreateSolidColor(white, 0x3E0, 0);
}

// The material of a content model's part.
inline GrMaterial* FakeModelMaterial(HHandle model) {
    GrModel* m = GrModelResolve(model);
    return m && m->parts.Count() ? m->parts[0].material : nullptr;
}
// The stages of an engine material: {count, op, stage word, ...} as made.
inline std::vector<uint32_t> FakeMaterialStages(const GrMaterial* m) {
    const auto* d = m ? dynamic_cast<const GrMatLayerDesc*>(m->description) : nullptr;
    if (!d) return {};
    std::vector<uint32_t> out{d->ops.Count()};
    for (uint32_t i = 0; i < d->ops.Count(); ++i) {
        out.push_back(d->ops[i]);
        out.push_back(i < d->layerFlags.Count() ? d->layerFlags[i] : 0);
    }
    return out;
}
// Whether m is the material GrMatCreate makes of these textures, stages,
// flags and blend mode (equal materials are one engine object).
inline bool FakeMaterialIs(const GrMaterial* m, std::vector<HHandle> textures,
                           std::vector<uint32_t> ops, std::vector<uint32_t> words, uint32_t flags,
                           uint32_t blend) {
    HHandle e = GrMatCreate(static_cast<uint32_t>(textures.size()), textures.data(), ops.data(),
                            words.data(), nullptr, nullptr, flags, blend);
    const bool same = GrMaterialResolve(e) == m;
    HandleClose(e);
    return same;
}
// The textures of an engine material, as new handles (closed by the caller).
inline std::vector<HHandle> FakeMaterialTextures(const GrMaterial* m) {
    std::vector<HHandle> out;
    if (!m) return out;
    for (CIGrTextureRef* r : m->textureRefs) out.push_back(GrTextureMakeHandle(r));
    return out;
}

// The first level of the texture of that id as ARGB 8888 pixels, rows from
// the top.
inline std::vector<uint32_t> FakeTexelsOfId(uint32_t id, uint32_t size[2] = nullptr) {
    uint32_t s[2] = {}, levels = 0, flags = 0;
    DdiTextureGetDesc(id, s, &levels, &flags);
    if (size) {
        size[0] = s[0];
        size[1] = s[1];
    }
    std::vector<uint32_t> out(s[0] * s[1], 0xDEADBEEFu);
    if (!out.empty()) DdiTextureBlt(id, out.data(), IMG_FORMAT_ARGB8888, s[0] * 4, 0);
    return out;
}
// The texture's first level as ARGB 8888 pixels, rows from the top.
inline std::vector<uint32_t> FakeTexels(HHandle texture, uint32_t size[2] = nullptr) {
    return FakeTexelsOfId(GrTextureGetId(texture), size);
}

inline std::string FakeFmt(const char* f, double a, double b, double c, double d) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b, c, d);
    return buf;
}

// Moves the viewports and draw batches the default device executed into the
// calls ("vp(l,b,r,t)", "draw<models>") and the batches, so they stand in
// order with the tests' own lines; FrRecDevice.h installs the reader with its
// device (no device, no viewports and no draws).
inline void (*&FakeRecordReader())() {
    static void (*reader)() = nullptr;
    return reader;
}
inline void FakeTakeRecords() {
    if (FakeRecordReader()) FakeRecordReader()();
}

// A test's own line, after the viewports and batches before it.
inline void FakeCall(std::string line) {
    FakeTakeRecords();
    Fake().calls.push_back(std::move(line));
}

// The batches drawn so far, each the records of its models in draw order (a
// model without a record shows as null).
inline std::vector<std::vector<CFakeGrObject*>>& FakeBatches() {
    FakeTakeRecords();
    return Fake().batches;
}

// The cache references the engine holds for a recorded model.
inline uint32_t FakeCacheRefs(const CFakeGrObject* o) {
    ASSERT(o != nullptr && o->engine != nullptr);
    return static_cast<const GrModel*>(o->engine)->cacheRefs;
}
// All cache references the engine's live models hold (model ids stay small:
// the engine hands out the most recently freed one first).
inline uint32_t FakeCacheRefs() {
    uint32_t refs = 0;
    for (uint32_t id = 1; id < 0x4000; ++id) {
        if (GrIdObject* o = GrIdFind(GR_ID_MODEL, id)) refs += static_cast<GrModel*>(o)->cacheRefs;
    }
    return refs;
}

// An engine model recorded as kind over the given vertices (x, y, z, u, v);
// its own geometry is a unit quad. A stand-in (or no) material gets an engine
// material of its own over a white texture, whose release counts the model
// gone on live (FakeLive unless a test keeps its own count): such a model is
// live until the engine lets it go.
inline HHandle FakeEngineModel(const std::string& kind, const std::vector<float>& vertices,
                               const std::vector<uint16_t>& indices, HHandle material,
                               int& live = FakeLive()) {
    const float rect[4] = {0, 1, 1, 0};
    HHandle own = nullptr;
    if (!material || material->accessKey == 0) {
        const uint8_t white[4] = {255, 255, 255, 255};
        HHandle texture = GrTextureCreateSolidColor(white, 0);
        GrTextureRefSetReleaseCallback(
            GrTextureGetRef(texture), [](CIGrTextureRef*, void* n) { --*static_cast<int*>(n); },
            &live);
        ++live;
        const uint32_t op = 0;
        material = own = GrMatCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 0);
        HandleClose(texture);
    }
    HHandle h = GrBuildRectModel(rect, 1, 0, material);
    HandleCloseSafe(own);
    auto* record = new CFakeGrObject(kind, h->object);
    record->vertices = vertices;
    record->indices = indices;
    FakeEngineRecordList().push_back(record);
    FakeEngineRecords()[h->object] = record;
    return h;
}

// The alpha and visibility the engine holds for a recorded model (its first
// part's colour byte and flag).
inline uint32_t FakeAlpha(const CFakeGrObject* o) {
    ASSERT(o != nullptr && o->engine != nullptr);
    return static_cast<const GrModel*>(o->engine)->parts[0].color >> 24;
}
inline uint32_t FakeVisible(const CFakeGrObject* o) {
    ASSERT(o != nullptr && o->engine != nullptr);
    return static_cast<const GrModel*>(o->engine)->parts[0].visible;
}

inline std::string FakeCalls() {
    FakeTakeRecords();
    std::string all;
    for (const std::string& s : Fake().calls) all += (all.empty() ? "" : " ") + s;
    Fake().calls.clear();
    return all;
}

// The engine side of an install: an empty memory disk (read only, no file
// opened yet) for file textures, no model kind namer, the engine's live
// materials and textures as the base.
inline void FakeEngineInstall() {
    FakeModelKind() = nullptr;
    grtex_test::g_files.clear();
    grtex_test::g_opens = 0;
    FileSetDiskProvider(&grtex_test::kReadOnlyDisk);
    FakeEngineBase() = GrMatCount() + GrTextureLiveCount();
}

inline void FakeInstall() {
    Fake() = FakeGr{};
    FakeEngineRecordsClear();
    FakeEngineInstall();
    GrTransShutdown();
}
