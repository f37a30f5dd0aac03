// Program objects and precompiled programs against a device stand-in that
// records state calls and creates (or refuses) shaders: the registry, the
// technique and runtime records built from a chunk, what applying a pass
// sends, damaged chunks left without passes, and the precompiled-shader
// registry of the shader cache (sharing by content, ids, refusals).

#include <deque>
#include <map>
#include <string>

#include "Base/rtl/Log.h"
#include "Dx9Rec.h"
#include "Dx9sBuild.h"
#include "Engine/graphics/GrMatStage.h"
#include "Engine/graphics/Dx9/Dx9Program.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/Dx9/Dx9ShaderBinary.h"

namespace {

constexpr uint32_t kEnd = 0x0000FFFF;

// ---- Device stand-in --------------------------------------------------------------------

struct Call {
    char kind;  // 'r' render, 's' sampler, 't' texture stage, 'p' pixel shader
    uint32_t stage, state, value;
    bool operator==(const Call& o) const {
        return kind == o.kind && stage == o.stage && state == o.state && value == o.value;
    }
};
void PrintTo(const Call& c, std::ostream* os) {
    *os << c.kind << "(" << c.stage << ", " << c.state << ", 0x" << std::hex << c.value << ")";
}

template <class Interface>
class CFake : public CRecCom<Interface> {
public:
    explicit CFake(uint32_t* live) : m_live(live) { ++*m_live; }
    virtual ~CFake() { --*m_live; }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE GetFunction(void*, UINT*) override { return E_FAIL; }

private:
    uint32_t* m_live;
};

std::vector<uint32_t> Tokens(const DWORD* code) {
    const DWORD* end = code;
    while (*end != kEnd) ++end;
    return std::vector<uint32_t>(code, end + 1);
}

class CProgDevice : public CRecDevice9Stubs {
public:
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
        calls.push_back({'r', 0, uint32_t(s), v});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD st, D3DSAMPLERSTATETYPE s, DWORD v) override {
        calls.push_back({'s', st, uint32_t(s), v});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD st, D3DTEXTURESTAGESTATETYPE s,
                                                   DWORD v) override {
        calls.push_back({'t', st, uint32_t(s), v});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* ps) override {
        // The device holds what is bound, as Direct3D does.
        if (ps) ps->AddRef();
        if (bound) bound->Release();
        bound = ps;
        calls.push_back({'p', 0, 0, ps ? 1u : 0u});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* code,
                                                IDirect3DPixelShader9** out) override {
        pixelPrograms.push_back(Tokens(code));
        HRESULT hr = Next(pixelResults);
        *out = SUCCEEDED(hr) ? new CFake<IDirect3DPixelShader9>(&livePixel) : nullptr;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* code,
                                                 IDirect3DVertexShader9** out) override {
        vertexPrograms.push_back(Tokens(code));
        HRESULT hr = Next(vertexResults);
        *out = SUCCEEDED(hr) ? new CFake<IDirect3DVertexShader9>(&liveVertex) : nullptr;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* vs) override {
        vertexSets.push_back(vs);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override {
        fvfs.push_back(fvf);
        return S_OK;
    }
    std::vector<Call> Take() {
        std::vector<Call> c;
        c.swap(calls);
        return c;
    }
    static HRESULT Next(std::deque<HRESULT>& q) {
        if (q.empty()) return S_OK;
        HRESULT hr = q.front();
        q.pop_front();
        return hr;
    }
    std::vector<Call> calls;
    std::deque<HRESULT> pixelResults, vertexResults;
    std::vector<std::vector<uint32_t>> pixelPrograms, vertexPrograms;
    std::vector<IDirect3DVertexShader9*> vertexSets;
    std::vector<DWORD> fvfs;
    IDirect3DPixelShader9* bound = nullptr;
    uint32_t livePixel = 0, liveVertex = 0;
};

// ---- Engine stand-in (callback slots) ------------------------------------------------------

struct Material {
    bool fileBased = true;
    std::vector<uint8_t> chunk;  // empty: no 'DX9S' chunk
    uint32_t flags = 0;
    std::vector<uint32_t> transformMap;
};

struct Engine {
    std::map<uint32_t, Material> materials;
    std::map<uint32_t, uint32_t> settings;
    std::vector<std::string> constNames;  // a name's id is its position
    std::vector<std::pair<std::string, uint32_t>> constCalls;
    std::vector<std::pair<uint32_t, uint32_t>> resident;  // (type, id)
    uint32_t chunkAsks = 0;
};
Engine g_engine;

uint32_t eIsFileBased(uint32_t id) { return g_engine.materials.at(id).fileBased ? 1 : 0; }
const void* eFindChunk(uint32_t id, uint32_t tag, uint32_t* flags, uint32_t* mapCount,
                       const uint32_t** map) {
    EXPECT_EQ(tag, 0x53395844u);  // 'DX9S'
    ++g_engine.chunkAsks;
    Material& m = g_engine.materials.at(id);
    *flags = m.flags;
    *mapCount = uint32_t(m.transformMap.size());
    *map = m.transformMap.data();
    return m.chunk.empty() ? nullptr : m.chunk.data();
}
uint32_t eConstRegister(const char* name, uint32_t registers) {
    g_engine.constCalls.push_back({name, registers});
    for (size_t i = 0; i < g_engine.constNames.size(); ++i)
        if (g_engine.constNames[i] == name) return uint32_t(i);
    g_engine.constNames.push_back(name);
    return uint32_t(g_engine.constNames.size() - 1);
}
void eResident(uint32_t, uint32_t type, uint32_t id) { g_engine.resident.push_back({type, id}); }
uint32_t eSetting(uint32_t, uint32_t id, uint32_t* value) {
    auto it = g_engine.settings.find(id);
    if (it == g_engine.settings.end()) return 0;
    *value = it->second;
    return 1;
}

// Stage records for the stage program: one modulating stage and the pass
// end, a single pass, for every description.
uint32_t eBuildPass(uint32_t, uint32_t pass, uint32_t* counts, GrMatStage* out, uint32_t* descFlags,
                    uint32_t* isLast) {
    constexpr uint32_t N = 0xFFFFFFFFu;
    if (pass != 0 || counts[0] < 2) return 0;
    out[0] = {0x3, 0, 0, 0x80, 0, 0, N, N, N};
    out[1] = {0, 7, 24, 0, N, 0, N, N, N};
    counts[0] = 2;
    *descFlags = 0;
    *isLast = 1;
    return 1;
}

const DdiCallbacks* EngineCallbacks() {
    static DdiCallbacks cb = [] {
        DdiCallbacks c{};
        c.materialIsFileBased = eIsFileBased;
        c.materialFindChunk = eFindChunk;
        c.matConstRegister = eConstRegister;
        c.idSetResident = eResident;
        c.deviceGetSetting = eSetting;
        c.materialBuildPass = eBuildPass;
        return c;
    }();
    return &cb;
}

std::vector<std::string> g_lines;
void KeepLine(uint32_t level, const char16_t* text) {
    std::string s;
    for (const char16_t* p = text; *p; ++p) s += static_cast<char>(*p);
    if (level == kLogError) g_lines.push_back(s);
}

// ---- Chunks --------------------------------------------------------------------------------

// Pixel shader 1.1 with a material constant (c2, "matTint") and a built-in
// one (c0, "grHazeColor"); vertex shader 1.1 without constants.
SbShader PixelShader(uint32_t marker = 1) {
    return {{0xFFFF0101, marker, kEnd}, {{2, 1, "matTint"}, {0, 1, "grHazeColor"}}};
}
SbShader VertexShader() { return {{0xFFFE0101, 0, kEnd}, {}}; }

// "high" (pixel shader 3.0: too much for the stand-in's 2.0), "medium"
// (1.4, two passes), "low" (1.1, one pass with the generated vertex shader).
SbChunk Standard() {
    SbPass m0;
    m0.render = {(1u << 19) | (1u << 27), 0, 5, 1};  // source blend 5, alpha blending on
    m0.samplers = {0, 1};
    m0.ps = 0;
    m0.vs = 1;
    m0.coords = {0x100, 0x2};      // four-component output on stage 0
    m0.transforms = {0x101, 0x5};  // map entry 1 as a bump stage; 5 lies past the map
    m0.key = 0x1;
    m0.flags = 0x2 | 0x4 | 0x100;  // cull clockwise, no colour, grey fog
    SbPass m1;
    m1.ps = 0;
    m1.vs = 2;  // the shader count: generated
    m1.flags = 0x2;
    SbPass low;
    low.ps = 0;
    low.vs = 2;
    return SbChunk({{2, {(1u << 1) | (1u << 6), 3, 2}}, {0xFFFFFFFF, {}}},
                   {PixelShader(), VertexShader()},
                   {{"high", 0x0300, 0x0101, {low}},
                    {"medium", 0x0104, 0x0101, {m0, m1}},
                    {"low", 0x0101, 0x0101, {low}}});
}

// One technique whose passes differ only in their pass flags.
SbChunk FlagPasses(const std::vector<uint32_t>& flags) {
    std::vector<SbPass> passes;
    for (uint32_t f : flags) {
        SbPass p;
        p.vs = 1;
        p.flags = f;
        passes.push_back(p);
    }
    return SbChunk({}, {PixelShader()}, {{"low", 0x0101, 0x0101, passes}});
}

// ---- Fixture -------------------------------------------------------------------------------

class Dx9ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        g_engine = Engine{};
        g_lines.clear();
        LogAddSink(KeepLine);
        m_dev = new CProgDevice;
        m_d = new Dx9Device;
        m_d->id = 1;
        m_d->cb = EngineCallbacks();
        m_d->d3d = m_dev;
        m_d->adapter.psVersion = D3DPS_VERSION(2, 0);
        m_d->adapter.vsVersion = D3DVS_VERSION(2, 0);
        m_d->boneCapacity = 20;
        m_d->adapter.textureStages = 2;
        Dx9ResetDeviceStates(m_d);
        m_dev->Take();
    }
    void TearDown() override {
        Dx9ReleaseShaderBlock(m_d);
        if (m_dev->bound) m_dev->bound->Release();
        EXPECT_EQ(m_dev->livePixel, 0u) << "a pixel shader was not released";
        EXPECT_EQ(m_dev->liveVertex, 0u) << "a vertex shader was not released";
        delete m_d;
        m_dev->Release();
        LogRemoveSink(KeepLine);
    }
    void AddMaterial(uint32_t id, const SbChunk& chunk, uint32_t flags = 0,
                     std::vector<uint32_t> map = {}) {
        g_engine.materials[id] = Material{true, chunk.bytes, flags, std::move(map)};
    }
    Dx9ShaderBinary* Binary(uint32_t id) {
        return static_cast<Dx9ShaderBinary*>(Dx9ShaderBinaryCreate(m_d, id));
    }
    Dx9ShaderCache* Cache() { return m_d->shaders->cache; }
    CProgDevice* m_dev = nullptr;
    Dx9Device* m_d = nullptr;
};

// A program kind for the registry's own tests.
class CTestProgram : public Dx9Program {
public:
    CTestProgram(Dx9Device* d, uint32_t id, uint32_t passes, bool valid, int* deleted)
        : Dx9Program(d, id), m_passes(passes), m_valid(valid), m_deleted(deleted) {}
    ~CTestProgram() override { ++*m_deleted; }
    bool ApplyPass(uint32_t pass, Dx9PassDesc* out) override {
        applied.push_back(pass);
        out->flags = 0x40 + pass;
        return pass != failPass;
    }
    uint32_t GetPassCount() override { return m_passes; }
    void GetVertexShaderInfo(uint32_t, Dx9VertexShaderInfo*) override {}
    bool IsValid() override { return m_valid; }
    std::vector<uint32_t> applied;
    uint32_t failPass = 99;

private:
    uint32_t m_passes;
    bool m_valid;
    int* m_deleted;
};

// ---- Registry ------------------------------------------------------------------------------

TEST_F(Dx9ProgramTest, RegistryHoldsOneObjectPerDescriptionUntilItsRelease) {
    int deleted = 0;
    auto* two = new CTestProgram(m_d, 5, 2, true, &deleted);
    EXPECT_EQ(Dx9FindProgram(m_d, 5), two);
    EXPECT_EQ(Dx9FindProgram(m_d, 4), nullptr);  // the slots below are empty
    EXPECT_EQ(Dx9FindProgram(m_d, 6), nullptr);  // and none above
    EXPECT_EQ(Dx9ProgramCount(m_d), 1u);
    // A registered description is not built again.
    EXPECT_EQ(Dx9GetProgram(m_d, 5), two);
    EXPECT_EQ(g_engine.chunkAsks, 0u);

    // Passes are asked in order until the last one says so.
    Dx9PassDesc desc;
    bool last = true;
    EXPECT_TRUE(Dx9DrawProgramPass(m_d, 5, 0, &desc, &last));
    EXPECT_FALSE(last);
    EXPECT_EQ(desc.flags, 0x40u);
    EXPECT_TRUE(Dx9DrawProgramPass(m_d, 5, 1, &desc, &last));
    EXPECT_TRUE(last);
    EXPECT_FALSE(Dx9DrawProgramPass(m_d, 5, 2, &desc, &last));
    two->failPass = 0;
    EXPECT_FALSE(Dx9DrawProgramPass(m_d, 5, 0, &desc, &last));
    EXPECT_EQ(two->applied, (std::vector<uint32_t>{0, 1, 0}));

    // No passes: nothing is applied; precache says whether it can draw.
    auto* none = new CTestProgram(m_d, 2, 0, false, &deleted);
    EXPECT_FALSE(Dx9DrawProgramPass(m_d, 2, 0, &desc, &last));
    EXPECT_TRUE(none->applied.empty());
    EXPECT_EQ(Dx9PrecacheProgram(m_d, 5), 0u);
    EXPECT_EQ(Dx9PrecacheProgram(m_d, 2), 7u);

    // The release notice deletes the one object; an unknown id is ignored.
    Dx9ReleaseProgram(m_d, 5);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(Dx9FindProgram(m_d, 5), nullptr);
    Dx9ReleaseProgram(m_d, 5);
    Dx9ReleaseProgram(m_d, 1000);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(Dx9ProgramCount(m_d), 1u);

    // Destroying all programs takes the rest and the cache; a reset brings the cache back.
    new CTestProgram(m_d, 9, 1, true, &deleted);
    Dx9DestroyPrograms(m_d);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(Dx9ProgramCount(m_d), 0u);
    EXPECT_EQ(Dx9FindProgram(m_d, 2), nullptr);
    EXPECT_EQ(m_d->shaders->cache, nullptr);
    Dx9ResetDeviceStates(m_d);
    EXPECT_NE(m_d->shaders->cache, nullptr);
}

// ---- Building ------------------------------------------------------------------------------

TEST_F(Dx9ProgramTest, BuildsTheChosenTechniquesPassRecords) {
    AddMaterial(7, Standard(), 0x1000, {11, 0x22});
    Dx9ShaderBinary* b = Binary(7);
    ASSERT_EQ(b->Technique(), 1u) << "\"high\" needs pixel shader 3.0; \"medium\" fits level 3";
    EXPECT_TRUE(b->IsValid());
    ASSERT_EQ(b->GetPassCount(), 2u);
    EXPECT_EQ(g_engine.resident, (std::vector<std::pair<uint32_t, uint32_t>>{{8, 7}}));
    EXPECT_TRUE(g_lines.empty());

    const Dx9ShaderBinary::Pass& p0 = b->GetPass(0);
    EXPECT_EQ(p0.cull, 2u);  // pass flag bit 1
    EXPECT_EQ(p0.stageTexture[0], 2u);
    EXPECT_EQ(p0.stageTexture[1], 0xFFFFFFFFu);
    EXPECT_EQ(p0.transformWords[0], 0x22u | 0x100u);  // map entry 1, bump stage
    EXPECT_EQ(p0.transformWords[1], 0xFFFFFFFFu);     // past the map
    EXPECT_EQ(p0.keyFlags, 0x1u | 0x10u);             // description bit 12 halves
    // One pixel shader for both passes (same content), one vertex shader.
    EXPECT_EQ(b->GetPass(1).pixelShader, p0.pixelShader);
    EXPECT_NE(p0.vertexShader, p0.pixelShader);
    EXPECT_EQ(Dx9ShaderRegistryCount(Cache()), 2u);

    Dx9VertexShaderInfo info{};
    b->GetVertexShaderInfo(0, &info);
    EXPECT_EQ(info.shaderId, p0.vertexShader);
    EXPECT_EQ(info.keyFlags, 0x11u);
    ASSERT_EQ(info.wordCount, 2u);
    EXPECT_EQ(info.words[0], 0x100u);
    EXPECT_EQ(info.words[1], 0x2u);
    b->GetVertexShaderInfo(1, &info);
    EXPECT_EQ(info.shaderId, DX9_SHADER_GENERATED);  // index = shader count
    EXPECT_EQ(info.wordCount, 0u);
    // Nothing reaches the device before a pass is applied.
    EXPECT_TRUE(m_dev->Take().empty());
    EXPECT_TRUE(m_dev->pixelPrograms.empty());

    delete b;
    EXPECT_EQ(Dx9ShaderRegistryCount(Cache()), 0u);
    EXPECT_EQ(Dx9FindProgram(m_d, 7), nullptr);
}

TEST_F(Dx9ProgramTest, QualityLevelAndVersionsChooseTheTechnique) {
    const struct {
        uint32_t level, ps;
        uint32_t technique;
    } cases[] = {
        {3, D3DPS_VERSION(3, 0), 0},         {3, D3DPS_VERSION(2, 0), 1},
        {2, D3DPS_VERSION(3, 0), 1},         {1, D3DPS_VERSION(3, 0), 2},
        {0, D3DPS_VERSION(3, 0), DX9S_NONE}, {3, D3DPS_VERSION(1, 0), DX9S_NONE},  // nothing fits
    };
    AddMaterial(3, Standard());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " ps 0x" << std::hex << c.ps);
        m_d->shaderQuality = c.level;
        m_d->adapter.psVersion = c.ps;
        g_engine.resident.clear();
        Dx9ShaderBinary* b = Binary(3);
        EXPECT_EQ(b->Technique(), c.technique);
        EXPECT_EQ(b->IsValid(), c.technique != DX9S_NONE);
        EXPECT_EQ(g_engine.resident.size(), c.technique != DX9S_NONE ? 1u : 0u);
        if (c.technique == 2) {
            EXPECT_EQ(b->GetPassCount(), 1u);
        }
        delete b;
    }
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(Dx9ProgramTest, DescriptionFlagsBeforePassFlagsChooseTheCullMode) {
    const struct {
        uint32_t descFlags, passFlags, cull;
    } cases[] = {
        {0x4, 0x2, 3}, {0x8, 0x1, 2}, {0x10, 0x1, 1}, {0x4 | 0x8, 0, 3}, {0x8 | 0x10, 0, 2},
        {0, 0x1, 3},   {0, 0x2, 2},   {0, 0x3, 3},    {0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.descFlags << "/" << c.passFlags);
        AddMaterial(4, FlagPasses({c.passFlags}), c.descFlags);
        Dx9ShaderBinary* b = Binary(4);
        ASSERT_EQ(b->GetPassCount(), 1u);
        EXPECT_EQ(b->GetPass(0).cull, c.cull);
        delete b;
    }
}

// ---- Applying ------------------------------------------------------------------------------

TEST_F(Dx9ProgramTest, ApplyingAPassSendsOnlyWhatChanges) {
    AddMaterial(7, Standard(), 0, {11, 0x22});
    g_engine.settings[12] = 1;  // anisotropic filtering
    m_d->fogOn = true;
    m_d->fogColor = 0xFF112233;
    Dx9Program* p = Dx9GetProgram(m_d, 7);
    ASSERT_NE(dynamic_cast<Dx9ShaderBinary*>(p), nullptr);
    Dx9PassDesc desc;
    bool last = true;
    ASSERT_TRUE(Dx9DrawProgramPass(m_d, 7, 0, &desc, &last));
    EXPECT_FALSE(last);
    EXPECT_EQ(m_dev->Take(),
              (std::vector<Call>{
                  // The pass's block with cull clockwise and grey fog, in state order.
                  {'r', 0, 19, 5},
                  {'r', 0, 22, 2},
                  {'r', 0, 27, 1},
                  {'r', 0, 34, 0xFF7F7F7F},
                  {'t', 0, 24, 0x100},  // projected coordinates on stage 0
                  // Stage 0: address U clamp, then the anisotropic override over the
                  // block's linear minification; stage 1 has only the override.
                  {'s', 0, 1, 3},
                  {'s', 0, 6, 3},
                  {'s', 0, 7, 2},
                  {'s', 0, 10, 4},
                  {'s', 1, 6, 3},
                  {'s', 1, 7, 2},
                  {'s', 1, 10, 4},
                  {'p', 0, 0, 1},  // the pixel shader
              }));
    EXPECT_EQ(desc.stageCount, 2u);
    EXPECT_EQ(desc.stageTexture[0], 2u);
    EXPECT_EQ(desc.stageTexture[1], 0xFFFFFFFFu);
    EXPECT_EQ(desc.coordCount, 2u);
    EXPECT_EQ(desc.coordWords[0], 0x100u);
    EXPECT_EQ(desc.transformWords[0], 0x122u);
    EXPECT_EQ(desc.flags, 0x2u | 0x4u | 0x100u);
    // Pixel constants by index: grHazeColor (50) at c0, the material constant at c2.
    ASSERT_EQ(desc.pixelConstCount, 2u);
    EXPECT_EQ(desc.pixelConsts[0].index, 50u);
    EXPECT_EQ(desc.pixelConsts[0].word, 0x10000u | 0u);
    EXPECT_EQ(desc.pixelConsts[1].index, 54u + 0u);
    EXPECT_EQ(desc.pixelConsts[1].word, 0x10000u | 2u);
    EXPECT_EQ(g_engine.constCalls, (std::vector<std::pair<std::string, uint32_t>>{{"matTint", 1}}));
    EXPECT_EQ(m_dev->pixelPrograms, (std::vector<std::vector<uint32_t>>{{0xFFFF0101, 1, kEnd}}));

    // The same pass again: the shadow already agrees.
    ASSERT_TRUE(Dx9DrawProgramPass(m_d, 7, 0, &desc, &last));
    EXPECT_TRUE(m_dev->Take().empty());

    // The second pass names no states: the first pass's go back to their
    // defaults; its cull mode is the same; its fog is the device's colour;
    // stages are left alone.
    ASSERT_TRUE(Dx9DrawProgramPass(m_d, 7, 1, &desc, &last));
    EXPECT_TRUE(last);
    EXPECT_EQ(m_dev->Take(),
              (std::vector<Call>{{'r', 0, 19, 2}, {'r', 0, 27, 0}, {'r', 0, 34, 0xFF112233}}));
    EXPECT_EQ(desc.stageCount, 0u);
    EXPECT_EQ(desc.coordCount, 0u);
    EXPECT_EQ(m_dev->pixelPrograms.size(), 1u);
}

TEST_F(Dx9ProgramTest, PassFlagsChooseTheFogColour) {
    const std::vector<uint32_t> flags = {0, 0x80, 0x180, 0x100, 0x300, 0x200, 0x280};
    const uint32_t colours[] = {0xFF112233, 0, 0, 0xFF7F7F7F, 0xFF7F7F7F, 0xFFFFFFFF, 0};
    AddMaterial(2, FlagPasses(flags));
    m_d->fogColor = 0xFF112233;
    Dx9PassDesc desc;
    bool last;
    m_d->fogOn = true;
    for (uint32_t p = 0; p < flags.size(); ++p) {
        ASSERT_TRUE(Dx9DrawProgramPass(m_d, 2, p, &desc, &last));
        uint32_t fog = 0;  // the shadow holds the default when the bit is clear
        if (m_d->shaders->shadow.renderMask[1] & (1u << (34 - 32)))
            fog = m_d->shaders->shadow.render[34];
        EXPECT_EQ(fog, colours[p]) << "pass flags 0x" << std::hex << flags[p];
    }
    // Fog off: no pass chooses a fog colour (it falls back to the default).
    m_d->fogOn = false;
    m_dev->Take();
    ASSERT_TRUE(Dx9DrawProgramPass(m_d, 2, 3, &desc, &last));
    ASSERT_TRUE(Dx9DrawProgramPass(m_d, 2, 5, &desc, &last));
    for (const Call& c : m_dev->Take())
        EXPECT_FALSE(c.kind == 'r' && c.state == 34 && c.value != 0);
}

// ---- Damaged chunks ------------------------------------------------------------------------

TEST_F(Dx9ProgramTest, DamagedChunksLeaveTheProgramWithoutPasses) {
    struct Case {
        const char* what;
        SbChunk chunk;
    };
    std::vector<Case> cases;
    auto patched = [&](const char* what, auto patch) {
        SbChunk c = Standard();
        patch(c);
        cases.push_back({what, c});
    };
    const auto pass0 = [](const SbChunk& c) { return c.at.at("technique1_pass0"); };
    patched("sampler table before the chunk", [](SbChunk& c) { c.Point(0x0c, -8); });
    patched("pass record past the end", [](SbChunk& c) {
        c.Point(c.at.at("technique1") + 0x1c + 7, int64_t(c.bytes.size()) - 0x20);
    });
    patched("sampler index beyond the table",
            [&](SbChunk& c) { c.Store(c.U32(pass0(c) + 0x14) + pass0(c) + 0x14 + 4, 2); });
    patched("wrong technique magic",
            [](SbChunk& c) { c.Store(c.at.at("technique0"), 0x58434554); });
    patched("wrong pass magic", [&](SbChunk& c) { c.Store(pass0(c), 0x58534150); });
    patched("pixel shader index out of range", [&](SbChunk& c) { c.Store(pass0(c) + 0x18, 2); });
    patched("pixel shader index names a vertex shader",
            [&](SbChunk& c) { c.Store(pass0(c) + 0x18, 1); });
    patched("vertex shader index names a pixel shader",
            [&](SbChunk& c) { c.Store(pass0(c) + 0x1c, 0); });
    patched("render block names an untracked state (7)", [&](SbChunk& c) {
        const uint32_t block = pass0(c) + 0x0c + c.U32(pass0(c) + 0x0c);
        c.Store(block, (1u << 7) | (1u << 27));
    });
    patched("render block longer than its masks", [&](SbChunk& c) { c.Store(pass0(c) + 8, 3); });
    patched("sampler block names an untracked state (3)", [](SbChunk& c) {
        const uint32_t e = c.at.at("sampler0");
        c.Store(e + 8 + c.U32(e + 8), (1u << 3) | (1u << 6));
    });
    patched("shader without an end token",
            [](SbChunk& c) { c.Store(c.at.at("shader1") + 0x1c + 8, 0x1); });
    patched("token of another kind",
            [](SbChunk& c) { c.Store(c.at.at("shader1") + 0x1c, 0xFFFD0101); });
    patched("constant without registers",
            [](SbChunk& c) { c.Store(c.at.at("shader0") + 0x1c + 12, 2); });
    {
        SbPass eight;
        eight.samplers = std::vector<uint32_t>(8, 0);
        eight.vs = 1;
        cases.push_back({"eight stages",
                         SbChunk({{0, {}}}, {PixelShader()}, {{"low", 0x0101, 0x0101, {eight}}})});
    }
    {
        SbPass eight;
        eight.coords = std::vector<uint32_t>(8, 0);
        eight.transforms = std::vector<uint32_t>(8, 0xFFFFFFFF);
        eight.vs = 1;
        cases.push_back({"eight coordinate slots",
                         SbChunk({}, {PixelShader()}, {{"low", 0x0101, 0x0101, {eight}}})});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddMaterial(7, c.chunk);
        g_lines.clear();
        g_engine.resident.clear();
        Dx9ShaderBinary* b = Binary(7);
        EXPECT_EQ(b->GetPassCount(), 0u);
        EXPECT_FALSE(b->IsValid());
        EXPECT_EQ(g_lines, std::vector<std::string>{"Invalid shader data for 7."});
        EXPECT_TRUE(g_engine.resident.empty());
        EXPECT_EQ(Dx9ShaderRegistryCount(Cache()), 0u);
        delete b;
    }
    EXPECT_TRUE(m_dev->Take().empty());
    EXPECT_TRUE(m_dev->pixelPrograms.empty());
}

TEST_F(Dx9ProgramTest, UnusableDescriptionsFallBackToTheStageProgram) {
    // Invalid data, no chunk, level 0: the precompiled program is dropped at
    // once and the stage program (when there is one) takes the slot.
    SbChunk damaged = Standard();
    damaged.Store(damaged.at.at("technique1_pass0"), 0);
    AddMaterial(1, damaged);
    g_engine.materials[2] = Material{true, {}, 0, {}};
    AddMaterial(3, Standard());
    g_engine.materials[4] = Material{false, Standard().bytes, 0, {}};
    m_d->shaderQuality = 3;
    for (uint32_t id : {1u, 2u, 4u}) {
        SCOPED_TRACE(id);
        const uint32_t asks = g_engine.chunkAsks;
        g_lines.clear();
        Dx9Program* p = Dx9GetProgram(m_d, id);
        EXPECT_EQ(g_lines, id == 1 ? std::vector<std::string>{"Invalid shader data for 1."}
                                   : std::vector<std::string>{});
        EXPECT_EQ(dynamic_cast<Dx9ShaderBinary*>(p), nullptr);
        EXPECT_EQ(Dx9FindProgram(m_d, id), p);
        EXPECT_EQ(g_engine.chunkAsks, asks + (id == 4 ? 0u : 1u)) << "only file-based ones ask";
        // The stage program that took the slot is drawable, so precache succeeds.
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->IsValid());
        EXPECT_EQ(Dx9PrecacheProgram(m_d, id), 0u);
    }
    m_d->shaderQuality = 0;
    EXPECT_EQ(dynamic_cast<Dx9ShaderBinary*>(Dx9GetProgram(m_d, 3)), nullptr);
    Dx9ReleaseProgram(m_d, 3);
    m_d->shaderQuality = 2;
    EXPECT_NE(dynamic_cast<Dx9ShaderBinary*>(Dx9GetProgram(m_d, 3)), nullptr);
    EXPECT_EQ(Dx9PrecacheProgram(m_d, 3), 0u);
    EXPECT_EQ(Dx9ShaderRegistryCount(Cache()), 2u);
}

// ---- Shader registry -----------------------------------------------------------------------

TEST_F(Dx9ProgramTest, IdenticalShaderDataIsOneShaderAcrossMaterials) {
    AddMaterial(3, Standard());
    AddMaterial(4, Standard());
    Dx9PassDesc desc;
    bool last;
    ASSERT_TRUE(Dx9DrawProgramPass(m_d, 3, 0, &desc, &last));
    ASSERT_TRUE(Dx9DrawProgramPass(m_d, 4, 0, &desc, &last));
    auto* a = static_cast<Dx9ShaderBinary*>(Dx9FindProgram(m_d, 3));
    auto* b = static_cast<Dx9ShaderBinary*>(Dx9FindProgram(m_d, 4));
    EXPECT_EQ(a->GetPass(0).pixelShader, b->GetPass(0).pixelShader);
    EXPECT_EQ(a->GetPass(0).vertexShader, b->GetPass(0).vertexShader);
    EXPECT_EQ(m_dev->pixelPrograms.size(), 1u);
    EXPECT_EQ(m_dev->livePixel, 1u);
    const uint32_t psId = a->GetPass(0).pixelShader, vsId = a->GetPass(0).vertexShader;
    ASSERT_EQ(psId, 0u);  // registered first
    ASSERT_EQ(vsId, 1u);

    // Releasing one material keeps the shader for the other.
    Dx9ReleaseProgram(m_d, 3);
    EXPECT_EQ(m_dev->livePixel, 1u);
    ASSERT_TRUE(Dx9DrawProgramPass(m_d, 4, 1, &desc, &last));
    EXPECT_EQ(m_dev->pixelPrograms.size(), 1u);
    // The last release frees it (the device still holds the bound one).
    Dx9ReleaseProgram(m_d, 4);
    EXPECT_EQ(Dx9ShaderRegistryCount(Cache()), 0u);
    EXPECT_EQ(m_dev->liveVertex, 0u);

    // New registrations take the most recently freed ids first: the pixel
    // shader's (its passes went last), then the vertex shader's.
    SbChunk other = Standard();
    other.Store(other.at.at("shader0") + 0x1c + 4, 2);  // another instruction token
    AddMaterial(5, other);
    Dx9ShaderBinary* c = Binary(5);
    EXPECT_EQ(c->GetPass(0).pixelShader, psId);
    EXPECT_EQ(c->GetPass(0).vertexShader, vsId);
    delete c;
}

TEST_F(Dx9ProgramTest, PrecompiledVertexShaderIsOneEntryForEveryFormat) {
    AddMaterial(3, Standard());
    Dx9PassDesc desc;
    bool last;
    ASSERT_TRUE(Dx9DrawProgramPass(m_d, 3, 0, &desc, &last));
    uint32_t regs[kGrBuiltinCount];
    for (uint32_t fvf : {0x2u, 0x112u, 0x2u}) {
        ASSERT_TRUE(Dx9BindVertexProgram(m_d, 3, 0, 0, fvf, 2, 1, nullptr, 0, regs));
        for (uint32_t r : regs) EXPECT_EQ(r, 0xFFFFFFFFu);  // it binds no built-in
    }
    EXPECT_EQ(Dx9ShaderCacheCount(Cache()), 1u);
    ASSERT_EQ(m_dev->vertexPrograms.size(), 1u);
    EXPECT_EQ(m_dev->vertexPrograms[0], (std::vector<uint32_t>{0xFFFE0101, 0, kEnd}));
    EXPECT_EQ(m_dev->vertexSets.size(), 1u);
    EXPECT_EQ(m_dev->fvfs, (std::vector<DWORD>{0x2, 0x112, 0x2}));
    // Releasing the material releases the shader and its cache entry.
    Dx9ReleaseProgram(m_d, 3);
    EXPECT_EQ(Dx9ShaderCacheCount(Cache()), 0u);
}

TEST_F(Dx9ProgramTest, RefusedShadersAreRetriedOrSkipped) {
    AddMaterial(3, Standard());
    // A refused pixel shader: the pass draws without one; each use asks again;
    // the constant bindings stay as built the first time.
    m_dev->pixelResults = {E_FAIL, E_FAIL};
    Dx9PassDesc desc;
    bool last;
    ASSERT_TRUE(Dx9DrawProgramPass(m_d, 3, 1, &desc, &last));
    EXPECT_EQ(desc.pixelConstCount, 2u);
    ASSERT_TRUE(Dx9DrawProgramPass(m_d, 3, 1, &desc, &last));
    EXPECT_EQ(desc.pixelConstCount, 2u);
    EXPECT_EQ(m_dev->pixelPrograms.size(), 2u);
    for (const Call& c : m_dev->Take()) EXPECT_NE(c.kind, 'p') << "no shader to set";
    ASSERT_TRUE(Dx9DrawProgramPass(m_d, 3, 1, &desc, &last));
    EXPECT_EQ(m_dev->pixelPrograms.size(), 3u);
    EXPECT_EQ(m_dev->livePixel, 1u);
    EXPECT_EQ(g_engine.constCalls.size(), 1u);
    EXPECT_EQ(g_lines.size(), 1u) << "one line for the refusals";

    // A refused precompiled vertex shader: its pass is skipped, logged once,
    // and not asked for again; the other pass still draws.
    g_lines.clear();
    m_dev->vertexResults = {E_FAIL};
    m_dev->Take();
    EXPECT_FALSE(Dx9DrawProgramPass(m_d, 3, 0, &desc, &last));
    EXPECT_FALSE(Dx9DrawProgramPass(m_d, 3, 0, &desc, &last));
    EXPECT_TRUE(m_dev->Take().empty()) << "a skipped pass changes no state";
    EXPECT_EQ(m_dev->vertexPrograms.size(), 1u);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("refused"), std::string::npos);
    EXPECT_TRUE(Dx9DrawProgramPass(m_d, 3, 1, &desc, &last));
    uint32_t regs[kGrBuiltinCount];
    EXPECT_FALSE(Dx9BindVertexProgram(m_d, 3, 0, 0, 0x2, 0, 0, nullptr, 0, regs));
}

// ---- Through the executor ------------------------------------------------------------------

// The recording device with the engine's material slots beside the front end's.
class Dx9ProgramDdiTest : public Dx9Test {
protected:
    void SetUp() override {
        Dx9Test::SetUp();
        g_engine = Engine{};
        m_cb = *RecCallbacks();
        const DdiCallbacks* e = EngineCallbacks();
        m_cb.materialIsFileBased = e->materialIsFileBased;
        m_cb.materialFindChunk = e->materialFindChunk;
        m_cb.matConstRegister = e->matConstRegister;
        m_cb.idSetResident = e->idSetResident;
        Front().Set(2, DX9_SET_WIDTH, 64);
        Front().Set(2, DX9_SET_HEIGHT, 32);
        EXPECT_EQ(
            RecBuf().Op(DDI_OP_CREATE_DEVICE, {0}, {reinterpret_cast<uintptr_t>(&m_cb)}).Run(1),
            0u);
    }
    Dx9Device* Apply(uint32_t mask = 0xFFFFFFFFu) {
        EXPECT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {mask}).Run(1), 0u);
        return Dx9DdiGetDevice(1);
    }
    uint32_t Precache(uint32_t id) {
        RecBuf b;
        b.Op(DDI_OP_PRECACHE, {id});
        uint32_t advance = 0;
        return Dx9DdiExecute(1, Dx9DdiGetDevice(1), b.Data(), b.Bytes(), &advance);
    }
    static Dx9ShaderBinary* BinaryOf(Dx9Device* d, uint32_t id) {
        return dynamic_cast<Dx9ShaderBinary*>(Dx9FindProgram(d, id));
    }
    DdiCallbacks m_cb{};
};

TEST_F(Dx9ProgramDdiTest, PrecacheBuildsTheProgramAndTheReleaseNoticeDropsIt) {
    g_engine.materials[3] = Material{true, Standard().bytes, 0, {}};
    SbChunk damaged = Standard();
    damaged.Store(damaged.at.at("sampler_table"), 0x7FFFFFF0);  // far past the end
    g_engine.materials[4] = Material{true, damaged.bytes, 0, {}};

    EXPECT_EQ(Precache(3), 4u) << "no Direct3D device yet";
    Dx9Device* d = Apply();
    ASSERT_NE(d->d3d, nullptr);
    d->lost = true;
    EXPECT_EQ(Precache(3), 2u);
    EXPECT_EQ(Dx9FindProgram(d, 3), nullptr);
    d->lost = false;

    EXPECT_EQ(Precache(3), 0u);
    Dx9ShaderBinary* b = BinaryOf(d, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Technique(), 1u);  // the recording adapter has pixel shader 2.0
    EXPECT_EQ(g_engine.resident, (std::vector<std::pair<uint32_t, uint32_t>>{{8, 3}}));
    EXPECT_EQ(Precache(3), 0u);
    EXPECT_EQ(g_engine.chunkAsks, 1u) << "built once";

    EXPECT_EQ(RecBuf().Op(DDI_OP_RELEASE_ID, {8, 3}).Run(1), 0u);
    EXPECT_EQ(Dx9FindProgram(d, 3), nullptr);
    EXPECT_EQ(Dx9ShaderRegistryCount(d->shaders->cache), 0u);
    EXPECT_EQ(RecBuf().Op(DDI_OP_RELEASE_ID, {8, 77}).Run(1), 0u) << "an id never drawn";

    // Damaged precompiled data: the stage program answers. (Its result is
    // whatever the stage program of the description gives.)
    const uint32_t r = Precache(4);
    Dx9Program* p = Dx9FindProgram(d, 4);
    EXPECT_EQ(dynamic_cast<Dx9ShaderBinary*>(p), nullptr);
    EXPECT_EQ(r, p && p->IsValid() ? 0u : 7u);
    bool logged = false;
    for (const std::string& l : RecLogLines()) logged |= l == "Invalid shader data for 4.";
    EXPECT_TRUE(logged);
}

TEST_F(Dx9ProgramDdiTest, QualityAndFilterSettingsRebuildThePrograms) {
    g_engine.materials[3] = Material{true, Standard().bytes, 0, {}};
    Dx9Device* d = Apply();
    ASSERT_EQ(Precache(3), 0u);
    ASSERT_EQ(BinaryOf(d, 3)->Technique(), 1u);

    // Quality level 1: the program goes at once and the next use takes "low".
    Front().Set(2, DX9_SET_QUALITY, 1);
    Apply(0x1000);
    EXPECT_EQ(d->shaderQuality, 1u);
    EXPECT_EQ(Dx9ProgramCount(d), 0u);
    ASSERT_NE(d->shaders->cache, nullptr) << "the states were reset without a device reset";
    EXPECT_EQ(RecCalls().resets.size(), 0u);
    ASSERT_EQ(Precache(3), 0u);
    EXPECT_EQ(BinaryOf(d, 3)->Technique(), 2u);

    // Texture filtering 1: rebuilt with the anisotropic override in its blocks.
    Front().Set(2, DX9_SET_QUALITY, 3);
    Apply(0x1000);
    ASSERT_EQ(Precache(3), 0u);
    EXPECT_EQ(BinaryOf(d, 3)->GetPass(0).samplerBlocks[3], (1u << 1) | (1u << 6));
    Front().Set(2, 12, 1);
    RecCalls().renderStates.clear();
    Apply(0x4000);
    EXPECT_EQ(Dx9FindProgram(d, 3), nullptr);
    EXPECT_FALSE(RecCalls().renderStates.empty()) << "the states were reset";
    ASSERT_EQ(Precache(3), 0u);
    const Array<uint32_t>& blocks = BinaryOf(d, 3)->GetPass(0).samplerBlocks;
    EXPECT_EQ(blocks[blocks[1]], (1u << 1) | (1u << 6) | (1u << 7) | (1u << 10));

    // Linear mip filtering is read again with setting 14.
    EXPECT_FALSE(d->linearMip);
    Front().Set(2, DX9_SET_LINEAR_MIP, 1);
    Apply(0x20000);
    EXPECT_TRUE(d->linearMip);
    EXPECT_EQ(Dx9ProgramCount(d), 0u);
}

}  // namespace
