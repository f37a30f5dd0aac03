// Draw batches, their constants and the light table over the recording
// Direct3D 9: the draw order by vertex format, passes, depth states, lights,
// fog, textures, the time constant and the faults of model and file data.
// Each draw call keeps the render states and constants the device had, so
// the checks read what a draw ran with.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9Buf.h"
#include "Engine/graphics/Dx9/Dx9Draw.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/Dx9/Dx9Tex.h"
#include "Engine/graphics/GrFvf.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// ---- Engine stand-in ----------------------------------------------------------------

struct Geometry {
    uint32_t fvf;
    uint32_t vertices;
    std::vector<uint16_t> indices;
    std::vector<uint8_t> data;
};
std::map<uint32_t, Geometry> g_geometry;  // geoset id = vertex block id
std::map<uint32_t, std::vector<uint32_t>> g_texSets;
std::vector<uint32_t> g_texSetQueries;
std::map<uint32_t, std::vector<std::array<float, 16>>> g_parts;  // model -> part matrices
float g_bump[8][4];
std::vector<std::array<float, 4>> g_globals;

void GeosetIndices(uint32_t id, uint32_t* n, const uint16_t** indices, uint32_t* vertexCount) {
    const Geometry& g = g_geometry.at(id);
    *n = static_cast<uint32_t>(g.indices.size());
    *indices = g.indices.data();
    *vertexCount = g.vertices;
}
void BlockGet(uint32_t id, uint32_t* count, const void** data, uint32_t* fvf) {
    Geometry& g = g_geometry.at(id);
    g.data.assign(size_t{g.vertices} * GrFvfGetStride(g.fvf), 0);
    *count = g.vertices;
    *data = g.data.data();
    *fvf = g.fvf;
}
void Convert(void*, uint32_t, const void*, uint32_t, uint32_t, const GrTransform*) {}
void Palette(uint32_t, uint32_t, const GrTransform** out) { *out = nullptr; }
void Transforms(uint32_t model, uint32_t, uint32_t* count, const float (**m)[16]) {
    const auto& parts = g_parts[model];
    *count = static_cast<uint32_t>(parts.size());
    *m = reinterpret_cast<const float(*)[16]>(parts.data());
}
// Camera c: the view moves the world by -c along z; the projection scales by 2.
void CameraView(uint32_t camera, float view[16], float proj[16], float pos[3]) {
    for (uint32_t i = 0; i < 16; ++i) view[i] = proj[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    view[14] = -float(camera);
    proj[0] = proj[5] = 2;
    pos[0] = 0;
    pos[1] = 0;
    pos[2] = float(camera);
}
void TexSet(uint32_t id, uint32_t* count, const uint32_t** ids) {
    g_texSetQueries.push_back(id);
    const auto& v = g_texSets.at(id);
    *count = static_cast<uint32_t>(v.size());
    *ids = v.data();
}
void Globals(uint32_t, uint32_t* count, const float (**values)[4]) {
    *count = static_cast<uint32_t>(g_globals.size());
    *values = reinterpret_cast<const float(*)[4]>(g_globals.data());
}
void Bump(uint32_t, uint32_t, const uint32_t*, const float (**rows)[4]) { *rows = g_bump; }
// Dynasets come out posed: pre-transformed vertices.
uint32_t DynFvf(uint32_t) { return GR_FVF_POSITION; }
uint32_t DynIndexCount(uint32_t) { return 0; }
uint32_t DynVertexCount(uint32_t) { return 6; }
void DynCopy(uint32_t, void*, uint32_t, uint32_t, uint16_t*, uint32_t, uint32_t, const GrTransform*,
             uint32_t* pre, uint32_t) {
    *pre = 1;
}
// Textures for the binder: 4 x 4, one level.
void TexDesc(uint32_t, uint32_t size[2], uint32_t* levels, uint32_t* flags) {
    size[0] = size[1] = 4;
    *levels = 1;
    *flags = 0;
}
uint32_t TexFormat(uint32_t, uint32_t index, uint32_t* format, uint32_t* bits) {
    if (index) return 0;
    *format = 23;
    *bits = 32;
    return 1;
}
void TexBlt(uint32_t, void*, uint32_t, uint32_t, uint32_t) {}
uint32_t TexKind(uint32_t) { return 0; }
uint32_t TexExists(uint32_t) { return 1; }

// ---- A program object with plain passes ------------------------------------------------

struct PassSpec {
    uint32_t flags = 0;
    std::vector<uint32_t> stages;  // texture slot per stage
    std::vector<Dx9ConstBinding> pixel;
    uint32_t coordCount = 0;
    std::vector<uint32_t> transforms;
    bool fails = false;
};

class CTestProgram : public Dx9Program {
public:
    CTestProgram(Dx9Device* d, uint32_t id, std::vector<PassSpec> passes)
        : Dx9Program(d, id), m_passes(std::move(passes)) {}
    bool ApplyPass(uint32_t pass, Dx9PassDesc* out) override {
        applied.push_back(pass);
        const PassSpec& p = m_passes.at(pass);
        out->flags = p.flags;
        out->stageCount = static_cast<uint32_t>(p.stages.size());
        for (uint32_t i = 0; i < out->stageCount; ++i) out->stageTexture[i] = p.stages[i];
        out->pixelConsts = p.pixel.data();
        out->pixelConstCount = static_cast<uint32_t>(p.pixel.size());
        out->coordCount = p.coordCount;
        for (uint32_t i = 0; i < p.transforms.size(); ++i) out->transformWords[i] = p.transforms[i];
        return !p.fails;
    }
    uint32_t GetPassCount() override { return static_cast<uint32_t>(m_passes.size()); }
    void GetVertexShaderInfo(uint32_t, Dx9VertexShaderInfo* info) override {
        *info = Dx9VertexShaderInfo{DX9_SHADER_GENERATED, VkfDiffuse, 0, nullptr};
    }
    bool IsValid() override { return true; }
    std::vector<uint32_t> applied;

private:
    std::vector<PassSpec> m_passes;
};

// ---- Batch records -----------------------------------------------------------------------

class Batch {
public:
    Batch& Material(uint32_t desc, uint32_t flags) {
        return Put({16, DDI_OP_MATERIAL, desc, flags});
    }
    Batch& Textures(uint32_t set, float nearest) {
        return Put({16, DDI_OP_TEXTURE_SET, set, Bits(nearest)});
    }
    struct Draw {
        uint32_t geometry = 1;
        uint32_t group = 1;
        uint32_t drawFlags = 0;
        uint32_t color = 0xFF804020u;
        uint32_t lights = 0;
        uint32_t camera = 1;
        uint32_t model = 1;
        bool dynaset = false;
        const Dx9LocalConst* consts = nullptr;
        uint32_t constCount = 0;
    };
    Batch& Item(const Draw& d) {
        std::vector<uint32_t> rec(kDdiSizeDraw / 4);
        ByteWriter w(rec.data(), kDdiSizeDraw);
        w.U32(kDdiSizeDraw);
        w.U32(d.dynaset ? DDI_OP_DRAW_DYNAMIC : DDI_OP_DRAW_GEOSET);
        w.U32(d.model);
        w.U32(0);
        w.U32(d.geometry);
        w.U32(d.geometry);
        w.U32(d.camera);
        w.U32(d.drawFlags);
        w.U32(d.color);
        w.U32(d.group);
        w.U32(d.lights);
        DdiPutPtr(w, d.consts);
        w.U32(d.constCount);
        m_words.insert(m_words.end(), rec.begin(), rec.end());
        return *this;
    }
    Batch& Geo(uint32_t geometry, uint32_t group = 1) {
        Draw d;
        d.geometry = geometry;
        d.group = group;
        return Item(d);
    }
    // The header 21 in front of the records.
    const uint32_t* Header(uint32_t ambient = 0xFF000000u) {
        m_out = {16, DDI_OP_DRAW_BATCH, ambient, static_cast<uint32_t>(16 + m_words.size() * 4)};
        m_out.insert(m_out.end(), m_words.begin(), m_words.end());
        return m_out.data();
    }

private:
    Batch& Put(std::initializer_list<uint32_t> w) {
        m_words.insert(m_words.end(), w);
        return *this;
    }
    std::vector<uint32_t> m_words;
    std::vector<uint32_t> m_out;
};

class Dx9DrawTest : public Dx9Test {
protected:
    void SetUp() override {
        Dx9Test::SetUp();
        g_geometry.clear();
        g_texSets.clear();
        g_texSetQueries.clear();
        g_parts.clear();
        g_globals.clear();
        std::memset(g_bump, 0, sizeof g_bump);
        m_cb = *RecCallbacks();
        m_cb.geosetGetIndices = GeosetIndices;
        m_cb.vertexBlockGet = BlockGet;
        m_cb.vertexConvert = Convert;
        m_cb.modelGetTransforms = Transforms;
        m_cb.cameraGetView = CameraView;
        m_cb.textureSetGetTextures = TexSet;
        m_cb.deviceGetConstants = Globals;
        m_cb.modelGetStageTransforms = Bump;
        m_cb.geometryGetFvf = DynFvf;
        m_cb.geometryGetIndexCount = DynIndexCount;
        m_cb.geometryGetVertexCount = DynVertexCount;
        m_cb.geometryCopy = DynCopy;
        m_cb.textureGetDesc = TexDesc;
        m_cb.textureGetUploadFormat = TexFormat;
        m_cb.textureBlt = TexBlt;
        m_cb.textureGetKind = TexKind;
        m_cb.textureExists = TexExists;
        m_hooks.partPalette = Palette;
        Dx9SetHooks(&m_hooks);
        m_d = CreateDevice();
        ASSERT_NE(m_d, nullptr);
        m_d->cb = &m_cb;
        m_d->boneCapacity = 20;
        // Model 1: one part whose world matrix moves by (1, 2, 3).
        std::array<float, 16> w{};
        for (uint32_t i = 0; i < 16; ++i) w[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        w[12] = 1;
        w[13] = 2;
        w[14] = 3;
        g_parts[1] = {w};
        RecCalls() = RecLog{};
        Front().counters.clear();
    }
    void TearDown() override {
        Destroy();
        Dx9Test::TearDown();
    }
    // Geometry of a format: an indexed triangle list of `indices` entries.
    static void AddGeometry(uint32_t id, uint32_t fvf, uint32_t indexCount = 3) {
        Geometry g{fvf, 4, {}, {}};
        for (uint32_t i = 0; i < indexCount; ++i) g.indices.push_back(uint16_t(i % 4));
        g_geometry[id] = g;
    }
    CTestProgram* Program(uint32_t id, std::vector<PassSpec> passes) {
        return new CTestProgram(m_d, id, std::move(passes));
    }
    // The item index of each draw call, from the stream and first vertex it drew.
    std::vector<uint32_t> DrawnItems() const {
        uint32_t n = 0;
        const Dx9DrawItem* items = Dx9DrawItems(&n);
        std::vector<uint32_t> out;
        for (const RecDraw& d : RecCalls().draws) {
            uint32_t found = kNone;
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t first = 0, count = 0;
                Dx9AllocRange(items[i].vertices, &first, &count);
                if (items[i].vertices->owner->vertices == d.stream &&
                    items[i].vertices->elementSize == d.stride && INT(first) == d.base)
                    found = i;
            }
            out.push_back(found);
        }
        return out;
    }
    // The batch's own performance counters (draws, texture-set changes).
    static std::vector<std::pair<uint32_t, uint32_t>> Counters() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : Front().counters)
            if (c.first == 2 || c.first == 6 || c.first == 7) out.push_back(c);
        return out;
    }
    uint32_t Reg(uint32_t id) const { return m_d->draw.registers[id] & 0xFFFF; }
    DdiCallbacks m_cb{};
    Dx9Device* m_d = nullptr;
};

// Formats by engine code: A position, B colour, C texture set, D normal, E normal and set.
constexpr uint32_t kA = 0x1, kB = 0x9, kC = 0x101, kD = 0x5, kE = 0x105;

TEST_F(Dx9DrawTest, SortGroupsRegroupByVertexFormatAndKeepTheirOrder) {
    Program(7, {PassSpec{}});
    // Group 1: A B C D A -> A A B C D. Group 2: A B C D E A -> A A B C D E
    // (E shares the fourth run with D). Groups keep their order.
    const uint32_t formats[] = {kA, kB, kC, kD, kA, kA, kB, kC, kD, kE, kA};
    for (uint32_t i = 0; i < 11; ++i) AddGeometry(i + 1, formats[i]);
    Batch b;
    b.Material(7, 0);
    for (uint32_t i = 0; i < 11; ++i) b.Geo(i + 1, i < 5 ? 1 : 2);
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
    const std::vector<uint32_t> want = {0, 4, 1, 2, 3, 5, 10, 6, 7, 8, 9};
    EXPECT_EQ(DrawnItems(), want);
    // One pass applied once for the whole run; counters: 11 draws.
    EXPECT_EQ(Counters(), (std::vector<std::pair<uint32_t, uint32_t>>{{2, 11}, {6, 1}, {7, 1}}));
}

TEST_F(Dx9DrawTest, PassesRedrawTheRunWithEqualDepthAndABias) {
    struct Case {
        uint32_t passFlags;  // of the second pass
        uint32_t drawFlags;
        uint32_t matFlags;
        DWORD zFunc;  // in the second pass
        float bias;   // in the second pass
    };
    const Case cases[] = {
        {0, 0, 0x40000000, D3DCMP_EQUAL, -1.0f / 65535.0f},
        {0, 0, 0, D3DCMP_EQUAL, 0.0f},
        {DX9_PASS_KEEP_LESSEQUAL, 0, 0, D3DCMP_LESSEQUAL, 0.0f},
        {0, 0x40, 0x40000000, D3DCMP_LESSEQUAL, -1.0f / 65535.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passFlags + c.drawFlags + c.matFlags);
        RecCalls() = RecLog{};
        PassSpec second;
        second.flags = c.passFlags;
        Dx9ReleaseProgram(m_d, 7);
        CTestProgram* p = Program(7, {PassSpec{}, second});
        for (uint32_t i = 1; i <= 3; ++i) AddGeometry(i, kA);
        Batch b;
        b.Material(7, c.matFlags);
        for (uint32_t i = 1; i <= 3; ++i) {
            Batch::Draw d;
            d.geometry = i;
            d.drawFlags = c.drawFlags;
            b.Item(d);
        }
        EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
        EXPECT_EQ(DrawnItems(), (std::vector<uint32_t>{0, 1, 2, 0, 1, 2}));
        EXPECT_EQ(p->applied, (std::vector<uint32_t>{0, 1}));
        const auto& draws = RecCalls().draws;
        ASSERT_EQ(draws.size(), 6u);
        for (uint32_t i = 0; i < 6; ++i) {
            const bool later = i >= 3;
            EXPECT_EQ(draws[i].RenderState(D3DRS_ZFUNC), later ? c.zFunc : DWORD{D3DCMP_LESSEQUAL})
                << i;
            EXPECT_EQ(draws[i].RenderState(D3DRS_DEPTHBIAS), later ? Bits(c.bias) : 0u) << i;
        }
        // -1/65535 as the single-precision constant.
        if (c.bias != 0) {
            EXPECT_EQ(Bits(c.bias), Bits(-1.5259022e-05f));
        }
    }
}

TEST_F(Dx9DrawTest, DepthStatesFollowTargetMaterialAndDrawFlags) {
    Program(7, {PassSpec{}});
    AddGeometry(1, kA);
    struct Case {
        bool noDepth;
        uint32_t matFlags, drawFlags;
        DWORD zFunc, zWrite, zEnable;
    };
    const Case cases[] = {
        {false, 0, 0, D3DCMP_LESSEQUAL, 1, 1},
        {true, 0, 0, D3DCMP_ALWAYS, 0, 1},
        {true, 0x80, 0, D3DCMP_ALWAYS, 0, 0},
        {false, 0x100, 0, D3DCMP_LESSEQUAL, 0, 1},
        {false, 0x800000, 0, D3DCMP_LESSEQUAL, 0, 1},
        {false, 0x4000000, 0, D3DCMP_LESSEQUAL, 0, 1},
        {false, 0x4400000, 0, D3DCMP_LESSEQUAL, 1, 1},
        {false, 0x4400000, 0x20000, D3DCMP_LESSEQUAL, 0, 1},
        {false, 0, 0x4, D3DCMP_EQUAL, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matFlags + c.drawFlags + c.noDepth);
        RecCalls() = RecLog{};
        m_d->noDepth = c.noDepth;
        Batch b;
        b.Material(7, c.matFlags);
        Batch::Draw d;
        d.drawFlags = c.drawFlags;
        b.Item(d);
        EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
        ASSERT_EQ(RecCalls().draws.size(), 1u);
        const RecDraw& r = RecCalls().draws[0];
        EXPECT_EQ(r.RenderState(D3DRS_ZFUNC), c.zFunc);
        EXPECT_EQ(r.RenderState(D3DRS_ZWRITEENABLE), c.zWrite);
        EXPECT_EQ(r.RenderState(D3DRS_ZENABLE), c.zEnable);
    }
}

TEST_F(Dx9DrawTest, LightTableTakesRecordsInTheFormOfTheConstants) {
    // Record 29 through the entry, with the device lost: it is stored anyway.
    m_d->lost = true;
    const float inf = INFINITY;
    auto light = [](uint32_t slot, uint32_t type, float r0, float r1) {
        RecBuf b;
        b.Op(DDI_OP_LIGHT, {slot, type, Bits(0.1f), Bits(0.2f), Bits(0.3f), Bits(0.4f), Bits(0.5f),
                            Bits(0.6f), Bits(0), Bits(0), Bits(0), Bits(r0), Bits(r1)});
        return b.Run(1);
    };
    EXPECT_EQ(light(3, 1, inf, inf), 0u);
    EXPECT_EQ(light(4, 1, 10, 64), 0u);
    EXPECT_EQ(light(5, 0, inf, inf), 0u);  // directional with a zero vector: stored
    const Dx9Light& a = m_d->lights[3];
    EXPECT_EQ(a.type, 1u);
    EXPECT_EQ(a.factor, 0.0f);
    EXPECT_EQ(a.range, 1e19f);
    // Colours arrive blue first.
    EXPECT_EQ(a.diffuse[0], 0.3f);
    EXPECT_EQ(a.diffuse[2], 0.1f);
    EXPECT_EQ(a.diffuse[3], 0.0f);
    EXPECT_EQ(a.second[0], 0.6f);
    EXPECT_EQ(a.second[2], 0.4f);
    EXPECT_EQ(m_d->lights[4].factor, 0.5f);
    EXPECT_EQ(m_d->lights[4].range, 64.0f);
    EXPECT_EQ(m_d->lights[5].type, 0u);
    // A record 29 shorter than its 60 bytes ends the buffer unread.
    RecBuf shortRecord;
    shortRecord.Op(DDI_OP_LIGHT, {6, 1, Bits(0.5f)});
    EXPECT_EQ(shortRecord.Run(1), uint32_t{DDI_RESULT_BAD_OPCODE});
    EXPECT_EQ(m_d->lights[6].diffuse[2], 0.0f);
    m_d->lost = false;
}

TEST_F(Dx9DrawTest, LightSelectionKeepsTheHighestEightOfEachKind) {
    // Directional lights in slots 0-9, point lights in 10-19, slot 20 both
    // kinds' ambient only: every light adds ambient 0.01 red.
    for (uint32_t i = 0; i < 21; ++i) {
        m_d->lights[i] = Dx9Light{};
        m_d->lights[i].type = (i < 10) ? 0 : 1;
        m_d->lights[i].second[0] = 0.01f;
        m_d->lights[i].factor = 1;
    }
    Dx9DrawState s;
    Dx9SelectLights(m_d, 0x1FFFFF, 0, &s);
    EXPECT_EQ(s.dirCount, 8u);
    EXPECT_EQ(s.pointCount, 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(s.dir[i], 9 - i);
        EXPECT_EQ(s.point[i], 20 - i);
    }
    float sum = 0;
    for (uint32_t i = 0; i < 21; ++i) sum += 0.01f;
    EXPECT_FLOAT_EQ(s.ambient[0], sum);
    // Directional lights ignored: none held, the ambient still counts them.
    Dx9SelectLights(m_d, 0x3, 0x1000, &s);
    EXPECT_EQ(s.dirCount, 0u);
    EXPECT_EQ(s.dir[0], kNone);
    EXPECT_FLOAT_EQ(s.ambient[0], 0.02f);
}

TEST_F(Dx9DrawTest, LitItemsLoadTheirLightsAndColouredVerticesNone) {
    Program(7, {PassSpec{}});
    AddGeometry(1, kD);  // normals
    AddGeometry(2, kB);  // own colours
    for (uint32_t i = 0; i < 9; ++i) {
        m_d->lights[i] = Dx9Light{};
        m_d->lights[i].type = 0;
        m_d->lights[i].vector[2] = float(i);
        m_d->lights[i].diffuse[0] = 0.1f * i;
    }
    m_d->lights[9] = Dx9Light{};
    m_d->lights[9].type = 1;
    m_d->lights[9].vector[0] = 5;
    m_d->lights[9].diffuse[1] = 1;
    m_d->lights[9].factor = 0.5f;
    m_d->lights[9].range = 64;
    Batch b;
    b.Material(7, 0x80000);
    Batch::Draw d;
    d.lights = 0x3FF;
    b.Item(d);
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
    ASSERT_EQ(RecCalls().draws.size(), 1u);
    const RecDraw& r = RecCalls().draws[0];
    // Eight held, the key takes seven: lights 8 down to 2; the eighth has no register.
    EXPECT_EQ(m_d->draw.dirCount, 8u);
    EXPECT_NE(m_d->draw.registers[kGrLightDirDir0 + 6], kNone);
    EXPECT_EQ(m_d->draw.registers[kGrLightDirDir0 + 7], kNone);
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(r.Vs(Reg(kGrLightDirDir0 + i))[2], float(8 - i)) << i;
        EXPECT_FLOAT_EQ(r.Vs(Reg(kGrLightDirDiffuse0 + i))[0], 0.1f * (8 - i)) << i;
    }
    // The point light: position w = 1 / factor, colour w = range.
    const float* pos = r.Vs(Reg(kGrLightPtPos0));
    EXPECT_EQ(pos[0], 5.0f);
    EXPECT_EQ(pos[3], 2.0f);
    EXPECT_EQ(r.Vs(Reg(kGrLightPtDiffuse0))[3], 64.0f);

    // Vertices with their own colour: no lights.
    RecCalls() = RecLog{};
    Batch c;
    c.Material(7, 0x80000);
    Batch::Draw e;
    e.geometry = 2;
    e.lights = 0x3FF;
    c.Item(e);
    EXPECT_EQ(Dx9DrawBatch(m_d, c.Header()), 0u);
    EXPECT_EQ(m_d->draw.dirCount, 0u);
    EXPECT_EQ(m_d->draw.pointCount, 0u);
    EXPECT_EQ(m_d->draw.registers[kGrLightDirDir0], kNone);
}

TEST_F(Dx9DrawTest, FogFollowsTheDeviceAndTheDrawFlags) {
    Program(7, {PassSpec{}});
    AddGeometry(1, kA);
    auto draw = [&](uint32_t drawFlags) {
        RecCalls() = RecLog{};
        Batch b;
        b.Material(7, 0);
        Batch::Draw d;
        d.drawFlags = drawFlags;
        b.Item(d);
        EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
        return RecCalls().draws.at(0).RenderState(D3DRS_FOGENABLE);
    };
    // Fog off on the device: off whatever the flags say.
    EXPECT_EQ(draw(0), 0u);
    // Fog on (record 9): the first draw turns it on, a no-fog draw off.
    RecBuf fog;
    fog.Fog(0x00FF8000u, 10, 110);
    EXPECT_EQ(fog.Run(1), 0u);
    EXPECT_EQ(draw(0), 1u);
    EXPECT_EQ(draw(0x100), 0u);
    EXPECT_EQ(draw(0), 1u);
    // The fog constants of the haze: colour / 255 and w = 1; start, end, 1/(e-s), e/(e-s).
    const RecDraw& r = RecCalls().draws.at(0);
    if (m_d->draw.registers[kGrHazeParams] != kNone) {
        const float* h = r.Vs(Reg(kGrHazeParams));
        EXPECT_EQ(h[0], 10.0f);
        EXPECT_EQ(h[1], 110.0f);
        EXPECT_FLOAT_EQ(h[2], 0.01f);
        EXPECT_FLOAT_EQ(h[3], 1.1f);
    }
}

TEST_F(Dx9DrawTest, FreshDeviceTurnsFogOnForTheFirstFoggedDraw) {
    // A reset device has fog off; the first draw with fog must say so.
    Program(7, {PassSpec{}});
    AddGeometry(1, kA);
    RecBuf fog;
    fog.Fog(0x00FF8000u, 10, 110);
    EXPECT_EQ(fog.Run(1), 0u);
    Batch b;
    b.Material(7, 0);
    b.Geo(1);
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
    EXPECT_EQ(RecCalls().draws.at(0).RenderState(D3DRS_FOGENABLE), 1u);
}

TEST_F(Dx9DrawTest, MatricesAndColourReachTheirRegistersTransposed) {
    Program(7, {PassSpec{}});
    AddGeometry(1, kD);
    Batch b;
    b.Material(7, 0x80000);
    Batch::Draw d;
    d.color = 0x80FF0000u;  // alpha 0x80, red
    d.camera = 4;
    b.Item(d);
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
    const RecDraw& r = RecCalls().draws.at(0);
    // World x view x projection: (p + (1, 2, 3) - (0, 0, 4)) scaled by 2 in x
    // and y; transposed, row 0 of the registers is column 0: (2, 0, 0, 2).
    ASSERT_NE(m_d->draw.registers[kGrWorldViewProj], kNone);
    const float* wvp = r.Vs(Reg(kGrWorldViewProj));
    const float col0[4] = {2, 0, 0, 2}, col1[4] = {0, 2, 0, 4}, col2[4] = {0, 0, 1, -1};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(wvp[i], col0[i]) << i;
        EXPECT_EQ(wvp[4 + i], col1[i]) << i;
        EXPECT_EQ(wvp[8 + i], col2[i]) << i;
    }
    if (m_d->draw.registers[kGrModelColor] != kNone) {
        const float* c = r.Vs(Reg(kGrModelColor));
        EXPECT_EQ(c[0], 1.0f);
        EXPECT_EQ(c[1], 0.0f);
        EXPECT_FLOAT_EQ(c[3], 128.0f / 255.0f);
    }
    // The same camera for another batch: the matrices are not sent again.
    const uint32_t wvpReg = Reg(kGrWorldViewProj);
    RecCalls() = RecLog{};
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
    for (const auto& set : RecCalls().vsConstSets) EXPECT_NE(set.first, wvpReg);
}

TEST_F(Dx9DrawTest, OneClipPlaneBecomesTheNearPlaneOfAnObliqueProjection) {
    Program(7, {PassSpec{}});
    AddGeometry(1, kD);
    // The device's own planes are not used (flag 0x1): the plane z = 5 in world space.
    m_d->adapter.compat |= DX9_COMPAT_NO_CLIP_PLANES;
    RecBuf planes;
    planes.Op(DDI_OP_CLIP_PLANES, {1, 1, Bits(0), Bits(0), Bits(1), Bits(-5)});
    EXPECT_EQ(planes.Run(1), 0u);
    Batch b;
    b.Material(7, 0x80000);
    Batch::Draw d;
    d.camera = 4;
    b.Item(d);
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
    // By hand: VP = V x P maps z to z - 4; the plane in clip space is
    // (0, 0, 1, -5) x transpose(inverse(VP)) = (0, 0, 1, -1), which becomes
    // the third column of P. With the world's +3 a model point at z lands at
    // clip z = (z + 3 - 4) - 1: column 2 of world x view x projection is
    // (0, 0, 1, -2), where it is (0, 0, 1, -1) without the plane.
    const float* wvp = RecCalls().draws.at(0).Vs(Reg(kGrWorldViewProj));
    EXPECT_EQ(wvp[8], 0.0f);
    EXPECT_EQ(wvp[9], 0.0f);
    EXPECT_EQ(wvp[10], 1.0f);
    EXPECT_EQ(wvp[11], -2.0f);
    EXPECT_TRUE(std::none_of(RecCalls().calls.begin(), RecCalls().calls.end(),
                             [](const std::string& c) { return c == "SetClipPlane"; }));
}

TEST_F(Dx9DrawTest, PreTransformedItemsUseTheIdentityWorld) {
    Program(7, {PassSpec{}});
    Batch b;
    b.Material(7, 0);
    Batch::Draw d;
    d.dynaset = true;
    d.camera = 4;
    b.Item(d);
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
    ASSERT_EQ(RecCalls().draws.size(), 1u);
    const RecDraw& r = RecCalls().draws[0];
    EXPECT_FALSE(r.indexed);
    EXPECT_EQ(r.primitives, 2u);  // 6 vertices
    // World x view x projection without the model's (1, 2, 3): column 3 (0, 0, -4, 1).
    const float* wvp = r.Vs(Reg(kGrWorldViewProj));
    EXPECT_EQ(wvp[3], 0.0f);
    EXPECT_EQ(wvp[7], 0.0f);
    EXPECT_EQ(wvp[11], -4.0f);
}

TEST_F(Dx9DrawTest, IndexedDrawsTakeWholeTriangles) {
    Program(7, {PassSpec{}});
    AddGeometry(1, kA, 7);
    Batch b;
    b.Material(7, 0);
    b.Geo(1);
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
    const RecDraw& r = RecCalls().draws.at(0);
    EXPECT_TRUE(r.indexed);
    EXPECT_EQ(r.primitives, 2u);
    EXPECT_EQ(r.vertices, 4u);
    EXPECT_EQ(r.minIndex, 0u);
}

TEST_F(Dx9DrawTest, LostDevicesAndDriverErrorsDrawNothingMore) {
    Program(7, {PassSpec{}});
    AddGeometry(1, kA);
    AddGeometry(2, kA);
    Batch b;
    b.Material(7, 0);
    b.Geo(1).Geo(2);
    // No scene can be opened: 2 and nothing drawn.
    RecD3D().beginSceneResult = D3DERR_DEVICELOST;
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 2u);
    RecD3D().beginSceneResult = S_OK;
    // A driver error from before: 3, nothing drawn.
    m_d->driverError = true;
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 3u);
    EXPECT_TRUE(RecCalls().draws.empty());
    // A driver error from the first draw stops the walk; the batch still unbinds.
    m_d->driverError = false;
    RecD3D().drawResults = {D3DERR_DRIVERINTERNALERROR};
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 3u);
    EXPECT_EQ(RecCalls().draws.size(), 1u);
    EXPECT_EQ(RecCalls().streams.back().first, nullptr);
    EXPECT_EQ(RecCalls().indexBinds.back(), nullptr);
    EXPECT_EQ(RecCalls().vertexShaders.back(), nullptr);
    EXPECT_EQ(RecCalls().pixelShaders.back(), nullptr);
    m_d->driverError = false;
    // A batch with no draw record: 0, only the ambient colour is set.
    RecCalls() = RecLog{};
    Batch empty;
    EXPECT_EQ(Dx9DrawBatch(m_d, empty.Header(0xFF102030u)), 0u);
    ASSERT_EQ(RecCalls().renderStates.size(), 1u);
    EXPECT_EQ(RecCalls().renderStates[0],
              (std::pair<D3DRENDERSTATETYPE, DWORD>{D3DRS_AMBIENT, 0xFF102030u}));
    EXPECT_TRUE(RecCalls().streams.empty());
}

TEST_F(Dx9DrawTest, TextureSetsBindOnceAndSlotsPastTheSetBindNothing) {
    PassSpec pass;
    pass.stages = {0, 1};
    Program(7, {pass});
    AddGeometry(1, kA);
    AddGeometry(2, kA);
    g_texSets[5] = {11, 12};
    g_texSets[6] = {13};
    Batch b;
    b.Material(7, 0).Textures(5, 1.0f);
    b.Geo(1).Geo(2);
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
    EXPECT_EQ(g_texSetQueries, (std::vector<uint32_t>{5}));
    // Texture-set changes: counters 6 and 7 both 1.
    EXPECT_EQ(Counters(), (std::vector<std::pair<uint32_t, uint32_t>>{{2, 2}, {6, 1}, {7, 1}}));

    // Set 6 has one texture: stage 1's slot is past it, nothing bound there,
    // one log line for any number of draws.
    RecSetTextures().clear();
    RecLogLines().clear();
    RecCalls() = RecLog{};
    Batch c;
    c.Material(7, 0).Textures(6, 1.0f);
    c.Geo(1).Geo(2);
    EXPECT_EQ(Dx9DrawBatch(m_d, c.Header()), 0u);
    EXPECT_EQ(Dx9DrawBatch(m_d, c.Header()), 0u);
    EXPECT_EQ(RecCalls().draws.size(), 4u);
    for (const auto& st : RecSetTextures())
        if (st.first == 1) {
            EXPECT_EQ(st.second, nullptr);
        }
    uint32_t lines = 0;
    for (const std::string& l : RecLogLines()) lines += l.find("texture slot") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(Dx9DrawTest, PixelConstantsAndMaterialConstantLookup) {
    // Overrides {index, value} sorted by index; the global table behind them.
    const Dx9LocalConst overrides[] = {{1, {1, 1, 1, 1}}, {4, {4, 4, 4, 4}}};
    const float globals[6][4] = {{0}, {9, 9, 9, 9}, {2, 2, 2, 2}};
    float v[4];
    Dx9GetMaterialConst(v, 54 + 4, overrides, 2, 3, globals);
    EXPECT_EQ(v[0], 4.0f);
    Dx9GetMaterialConst(v, 54 + 1, overrides, 2, 3, globals);
    EXPECT_EQ(v[0], 1.0f);
    Dx9GetMaterialConst(v, 54 + 2, overrides, 2, 3, globals);
    EXPECT_EQ(v[0], 2.0f);
    Dx9GetMaterialConst(v, 54 + 3, overrides, 2, 3, globals);  // nowhere: zeros
    EXPECT_EQ(v[0], 0.0f);
    Dx9GetMaterialConst(v, 54 + 9, overrides, 2, 3, globals);
    EXPECT_EQ(v[3], 0.0f);

    // A pass reading the draw colour, a model constant and a global one.
    PassSpec pass;
    pass.pixel = {{kGrModelColor, 0}, {54 + 1, 1}, {54 + 2, 2}, {kGrLightDirDiffuse0, 3}};
    Program(7, {pass});
    AddGeometry(1, kA);
    g_globals = {{0, 0, 0, 0}, {9, 9, 9, 9}, {2, 3, 4, 5}};
    const Dx9LocalConst consts[] = {{1, {7, 7, 7, 7}}};
    Batch b;
    b.Material(7, 0);
    Batch::Draw d;
    d.color = 0xFF00FF00u;
    d.consts = consts;
    d.constCount = 1;
    b.Item(d);
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
    const RecDraw& r = RecCalls().draws.at(0);
    EXPECT_EQ(r.Ps(0)[1], 1.0f);
    EXPECT_EQ(r.Ps(0)[3], 1.0f);
    EXPECT_EQ(r.Ps(1)[0], 7.0f);
    EXPECT_EQ(r.Ps(2)[2], 4.0f);
    EXPECT_EQ(r.Ps(3)[0], 0.0f);  // no directional light held
}

TEST_F(Dx9DrawTest, TimeWrapsEveryEightHours) {
    // 100-ns units: 288e9 is eight hours.
    EXPECT_EQ(Dx9TimeSeconds(0), 0.0f);
    EXPECT_EQ(Dx9TimeSeconds(288000000000ull), 0.0f);
    EXPECT_FLOAT_EQ(Dx9TimeSeconds(288000000000ull * 5 + 15000000), 1.5f);
    EXPECT_NEAR(Dx9TimeSeconds(287999999999ull), 28800.0f, 0.01f);
    // A real 2026 clock (in seconds since 1601: 13 412 016 000) lands inside [0, 28800).
    const float t = Dx9TimeSeconds(134120160000000000ull + 123456789ull);
    EXPECT_GE(t, 0.0f);
    EXPECT_LT(t, 28800.0f);
}

TEST_F(Dx9DrawTest, BumpMatricesFromModelDataAreClampedNotFatal) {
    PassSpec pass;
    pass.flags = DX9_PASS_BUMP_MATRICES;
    pass.coordCount = 3;
    pass.transforms = {kNone, 0x100, 0x101};
    Program(7, {pass});
    AddGeometry(1, kA);
    g_bump[1][0] = 0.5f;
    g_bump[1][1] = -3.0f;
    g_bump[1][2] = NAN;
    uint32_t allOnes = 0xFFFFFFFFu;
    std::memcpy(&g_bump[1][3], &allOnes, 4);
    g_bump[2][0] = 1.0f;
    g_bump[2][1] = 2.0f;
    Batch b;
    b.Material(7, 0);
    b.Geo(1);
    RecLogLines().clear();
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
    std::map<std::pair<DWORD, DWORD>, DWORD> set;
    for (const auto& s : RecCalls().stageStates) set[{s[0], s[1]}] = s[2];
    EXPECT_EQ(set.count(std::make_pair(DWORD{0}, DWORD{D3DTSS_BUMPENVMAT00})),
              0u);  // stage 0 has no source
    EXPECT_EQ(set[std::make_pair(DWORD{1}, DWORD{D3DTSS_BUMPENVMAT00})], Bits(0.5f));
    EXPECT_EQ(set[std::make_pair(DWORD{1}, DWORD{D3DTSS_BUMPENVMAT01})], Bits(-1.0f));
    EXPECT_EQ(set[std::make_pair(DWORD{1}, DWORD{D3DTSS_BUMPENVMAT10})], Bits(0.0f));
    EXPECT_EQ(set[std::make_pair(DWORD{1}, DWORD{D3DTSS_BUMPENVMAT11})], Bits(0.0f));
    EXPECT_EQ(set[std::make_pair(DWORD{2}, DWORD{D3DTSS_BUMPENVMAT01})], Bits(1.0f));
    uint32_t lines = 0;
    for (const std::string& l : RecLogLines()) lines += l.find("bump matrix") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(Dx9BumpValue(-0.25f), -0.25f);
}

TEST_F(Dx9DrawTest, AFailingPassSkipsItsItems) {
    PassSpec bad;
    bad.fails = true;
    Program(7, {bad});
    Program(8, {PassSpec{}});
    AddGeometry(1, kA);
    AddGeometry(2, kA);
    Batch b;
    b.Material(7, 0).Geo(1).Material(8, 0).Geo(2);
    EXPECT_EQ(Dx9DrawBatch(m_d, b.Header()), 0u);
    EXPECT_EQ(DrawnItems(), (std::vector<uint32_t>{1}));
}

}  // namespace
