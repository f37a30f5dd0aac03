#pragma once
// A graphics table for the frame system's drawing tests: every slot records
// a line and hands out live handles of stand-in objects, so tests can check
// that every handle the frame system took was released. Viewports and draw
// batches are the engine's: they are read back from the default (recording)
// device's records into the same line of calls, and batches map their draw
// records back to the recorded models. Cache references are the engine
// models' own. The frame system's projections push on the engine's own
// transform stacks.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/FrGraphics.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"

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
    std::map<std::u16string, bool> files;  // loadable texture names
    std::vector<std::vector<uint32_t>> materialArgs;
};

inline FakeGr& Fake() {
    static FakeGr f;
    return f;
}

inline HHandle FakeMake(const std::string& kind) {
    return HandleCreate(new CFakeGrObject(kind), "Fake", 0, nullptr, nullptr);
}

// Stand-ins carry access key 0; an engine handle is looked up in the records.
inline CFakeGrObject* FakeGet(HHandle h) {
    if (h && h->accessKey != 0) {
        auto it = FakeEngineRecords().find(h->object);
        return it == FakeEngineRecords().end() ? nullptr : it->second;
    }
    return HandleGetAs<CFakeGrObject>(h, 0);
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

inline FrGraphics FakeTable() {
    FrGraphics g{};
    g.geosetCreate = [](uint32_t nv, const float* v, uint32_t ni, const uint16_t* idx,
                        uint32_t) -> HFrGeoset {
        HHandle h = FakeMake("geoset");
        FakeGet(h)->vertices.assign(v, v + nv * 5);
        FakeGet(h)->indices.assign(idx, idx + ni);
        return h;
    };
    g.modelCreate = [](HFrGeoset geo, HFrMaterial material) -> HFrModel {
        return FakeEngineModel("model", FakeGet(geo)->vertices, FakeGet(geo)->indices, material);
    };
    g.textureCreateFromFile = [](const char16_t* name, uint32_t) -> HFrTexture {
        std::u16string n(name);
        for (char16_t& c : n) c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
        if (!Fake().files.count(n)) return nullptr;
        Fake().calls.push_back("load");
        return FakeMake("texture");
    };
    g.textureCreate = [](uint32_t format, const uint32_t size[2], uint32_t,
                         uint32_t) -> HFrTexture {
        Fake().calls.push_back("tex" + std::to_string(format) + ":" + std::to_string(size[0]) +
                               "x" + std::to_string(size[1]));
        return FakeMake("texture");
    };
    g.textureCreateSolid = [](const uint32_t*, const uint8_t*, uint32_t) -> HFrTexture {
        return FakeMake("texture");
    };
    g.textureWritePixels = [](HFrTexture, const uint32_t*) {};
    g.textureCopyRect = [](HFrTexture, const uint32_t p[2], HFrTexture, const uint32_t r[4],
                           uint32_t, uint32_t flag) {
        Fake().calls.push_back("copy(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "<-" +
                               std::to_string(r[0]) + "," + std::to_string(r[1]) + "," +
                               std::to_string(r[2]) + "," + std::to_string(r[3]) + ")" +
                               std::to_string(flag));
    };
    g.textureCopy = [](HFrTexture, HFrTexture, uint32_t blend) {
        Fake().calls.push_back("blit" + std::to_string(blend));
    };
    g.materialCreate = [](uint32_t n, const HFrTexture* t, const uint32_t* ops,
                          const uint32_t* args, uint32_t flags, uint32_t blend) -> HFrMaterial {
        std::vector<uint32_t> rec{n, flags, blend};
        for (uint32_t i = 0; i < n; ++i) {
            ASSERT(t[i] != nullptr);
            rec.push_back(ops[i]);
            rec.push_back(args[i]);
        }
        Fake().materialArgs.push_back(rec);
        return FakeMake("material");
    };
    return g;
}

inline void FakeInstall() {
    Fake() = FakeGr{};
    FakeEngineRecordsClear();
    GrTransShutdown();
    static FrGraphics table;
    table = FakeTable();
    FrSetGraphics(&table);
}
