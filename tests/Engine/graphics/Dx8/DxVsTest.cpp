// The vertex shader cache of the Direct3D 8 back end against the recording
// device: declarations, keys, reuse, lowering of refused shaders, the
// constant shadow and the values of constant ids.

#include <cstring>

#include "DxRec.h"
#include "Engine/graphics/Dx8/DxShadAsm.h"
#include "Engine/graphics/Dx8/DxVs.h"

namespace {

// A device record over a recording device of its own (no executor involved).
class DxVsTest : public DxTest {
protected:
    // The callbacks are plain function pointers and capture nothing, so they work on static data;
    // the reports, global constants and program are cleared here, or one test would see another's.
    // A material is set because without one a draw key has no lights and haze is off. The constant
    // shadow is reset last, so a test starts from the fixed registers.
    void SetUp() override {
        DxTest::SetUp();
        m_d3d = RecDirect3DCreate8(120);
        D3DPRESENT_PARAMETERS pp{};
        pp.Windowed = TRUE;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &m_dev.d3d),
                  S_OK);
        m_cb = *RecCallbacks();
        m_cb.vertexProgramGet = ProgramGet;
        m_cb.matConstRegister = [](const char*, uint32_t) { return 0u; };
        m_cb.idSetResident = [](uint32_t, uint32_t type, uint32_t id) {
            g_resident.push_back({type, id});
        };
        m_cb.deviceGetConstants = [](uint32_t, uint32_t* count, const float(**values)[4]) {
            *count = static_cast<uint32_t>(g_global.size());
            *values =
                g_global.empty() ? nullptr : reinterpret_cast<const float(*)[4]>(g_global.data());
        };
        m_dev.id = 1;
        m_dev.cb = &m_cb;
        g_resident.clear();
        g_global.clear();
        g_program.clear();
        m_state.material = kMaterial;
        DxVsResetConsts(&m_dev);
    }
    void TearDown() override {
        DxVsDestroy(&m_dev);
        m_dev.d3d->Release();
        m_d3d->Release();
        DxTest::TearDown();
    }

    // Any program id gets the one program in g_program. The length is in bytes, so 18 tokens give
    // 72, and the pointers stay good until a test changes the vectors.
    static void ProgramGet(uint32_t, uint32_t* bytes, const uint8_t** tokens, uint32_t* count,
                           const char* const** names) {
        *bytes = static_cast<uint32_t>(4 * g_program.size());
        *tokens = reinterpret_cast<const uint8_t*>(g_program.data());
        *count = static_cast<uint32_t>(g_names.size());
        *names = g_names.data();
    }

    // The program the builder makes for a key, for comparison.
    static std::vector<DWORD> Expected(const DxShadKey& key, uint32_t texCoords) {
        // Uses the builder itself, so a match proves which key a shader was built from, not that
        // its tokens are right.
        Array<uint32_t> tokens;
        Array<DxConstUse> uses;
        uint32_t needs;
        DxShadBuild(0, key, texCoords, &tokens, &uses, &needs);
        return std::vector<DWORD>(tokens.begin(), tokens.end());
    }

    static inline std::vector<std::pair<uint32_t, uint32_t>> g_resident;
    static inline std::vector<std::array<float, 4>> g_global;
    static inline std::vector<uint32_t> g_program;
    static inline std::vector<const char*> g_names;
    static constexpr uint32_t kMaterial[8] = {};

    IDirect3D8* m_d3d = nullptr;
    DxDevice m_dev;
    DdiCallbacks m_cb{};
    DxDrawState& m_state = m_dev.draw;
};

// The count returned includes the closing 0xFFFFFFFF: format 0x002 gives 3 tokens and 0x356 gives
// 9. The ubyte4 flag changes one token of 0x006, the entry for register 2, from 0x40040002 to
// 0x40050002.
TEST(DxVsDeclarationTest, TokensOfVertexFormats) {
    struct Case {
        uint32_t fvf;
        bool ubyte4;
        std::vector<uint32_t> tokens;
    };
    const Case cases[] = {
        {0x002, false, {0x20000000, 0x40020000, 0xFFFFFFFF}},
        {0x006, true, {0x20000000, 0x40020000, 0x40050002, 0xFFFFFFFF}},
        {0x006, false, {0x20000000, 0x40020000, 0x40040002, 0xFFFFFFFF}},
        {0x012, false, {0x20000000, 0x40020000, 0x40020003, 0xFFFFFFFF}},
        {0x042, false, {0x20000000, 0x40020000, 0x40040005, 0xFFFFFFFF}},
        {0x356,
         false,
         {0x20000000, 0x40020000, 0x40040002, 0x40020003, 0x40040005, 0x40010007, 0x40010008,
          0x40010009, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        uint32_t out[DX_VS_DECL_MAX];
        const uint32_t n = DxVsDeclaration(c.fvf, c.ubyte4, out);
        EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.tokens) << std::hex << c.fvf;
    }
}

TEST_F(DxVsTest, ResetWritesTheFixedRegisters) {
    const float want[5][4] = {{1, 1, 1, 1},
                              {0, 0.5f, 1, 2},
                              {0.5f, 0.5f, 0.5f, 0.5f},
                              {1, 1, 1, 1},
                              {768, 768, 768, 768}};
    DxSetVsReg1(&m_dev, 5, want[1]);
    DxVsResetConsts(&m_dev);
    for (uint32_t r = 0; r < 5; ++r) {
        EXPECT_EQ(std::memcmp(DxVsGetReg(&m_dev, 70 + r), want[r], 16), 0) << 70 + r;
    }
    const float zero[4] = {};
    EXPECT_EQ(std::memcmp(DxVsGetReg(&m_dev, 5), zero, 16), 0);
    EXPECT_EQ(DxVsGetReg(&m_dev, 96), nullptr);
    // Integer blend indices scale by 3.
    m_dev.adapter.caps |= DX_CAP_UBYTE4;
    DxVsResetConsts(&m_dev);
    const float three[4] = {3, 3, 3, 3};
    EXPECT_EQ(std::memcmp(DxVsGetReg(&m_dev, 74), three, 16), 0);
    // Bone rows grow the shadow.
    float rows[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Writes registers 99 to 101, all past register 96, which the shadow did not have above. The
    // third row holds 9 to 12, hence 12 in the last component.
    DxSetVsReg3(&m_dev, 99, rows);
    ASSERT_NE(DxVsGetReg(&m_dev, 101), nullptr);
    EXPECT_EQ(DxVsGetReg(&m_dev, 101)[3], 12.0f);
}

TEST_F(DxVsTest, SameKeyTwiceReusesTheShader) {
    m_state.dirCount = 1;
    // The last argument is the program id; 0xFFFFFFFF asks for a generated shader.
    const uint32_t needs = DxSelectVertexShader(&m_dev, &m_state, 0x012, 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(needs, 0x28u);  // object-to-clip rows and the world rows of the normal
    EXPECT_EQ(DxSelectVertexShader(&m_dev, &m_state, 0x012, 0, 0, 0xFFFFFFFF), needs);
    ASSERT_EQ(RecCalls().vertexShaderCreates.size(), 1u);
    // One set for two selects: a shader that is already current is not set again.
    EXPECT_EQ(RecCalls().vertexShaders.size(), 1u);
    const RecShaderCreate& c = RecCalls().vertexShaderCreates[0];
    EXPECT_EQ(c.declaration, (std::vector<DWORD>{0x20000000, 0x40020000, 0x40020003, 0xFFFFFFFF}));
    EXPECT_EQ(RecCalls().vertexShaders[0], c.handle);
    // Another key, then the first again: found in the table, set again.
    DxSelectVertexShader(&m_dev, &m_state, 0x002, 0, 0, 0xFFFFFFFF);
    DxSelectVertexShader(&m_dev, &m_state, 0x012, 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(RecCalls().vertexShaderCreates.size(), 2u);
    // Two shaders made but three sets: 0x012, 0x002, then 0x012 again from the table.
    EXPECT_EQ(RecCalls().vertexShaders.size(), 3u);
}

TEST_F(DxVsTest, KeyOfADraw) {
    m_state.dirCount = 3;
    m_state.pointCount = 2;
    // Two words per array go with a stage count of 3, so stage 2 has no word and gets the default
    // checked below.
    const uint32_t index[2] = {0x10000, 1}, transform[2] = {3, 0};
    m_state.stageCount = 3;
    m_state.texCoordWords = index;
    m_state.texTransformWords = transform;
    m_dev.fogOn = true;
    m_dev.heightOn = true;
    DxShadKey k;
    DxVsMakeKey(&m_dev, &m_state, 0x112, 0x8800, 7, &k);
    EXPECT_EQ(k.dualLight, 1u);
    // Fog and height together give haze 1. The off value is 2, not 0, so a zeroed key does not
    // mean haze off.
    EXPECT_EQ(k.haze, 1u);
    EXPECT_EQ(k.dirLights, 3u);
    EXPECT_EQ(k.pointLights, 2u);
    EXPECT_EQ(k.farPlane, 1u);
    EXPECT_EQ(k.texIndex[0], 0x10000u);
    EXPECT_EQ(k.texTransform[0], 3u);
    EXPECT_EQ(k.texIndex[2], 2u);  // stages past the pass: their own number, no transform
    EXPECT_EQ(k.texTransform[2], 0u);
    EXPECT_EQ(k.program, 7u);
    // Without a normal: no lights and no dual light, whatever the draw holds.
    DxVsMakeKey(&m_dev, &m_state, 0x102, 0x8800, 7, &k);
    EXPECT_EQ(k.dualLight + k.dirLights + k.pointLights, 0u);
    // Without a material record: haze off and no lights.
    m_state.material = nullptr;
    DxVsMakeKey(&m_dev, &m_state, 0x112, 0, 7, &k);
    EXPECT_EQ(k.haze, 2u);
    EXPECT_EQ(k.dirLights + k.pointLights, 0u);
    m_state.material = kMaterial;
    m_dev.fogOn = false;
    DxVsMakeKey(&m_dev, &m_state, 0x112, 0, 7, &k);
    EXPECT_EQ(k.haze, 2u);
}

TEST_F(DxVsTest, RefusedShadersLoseLightsDownToOneDirectional) {
    // One refusal for each step down: the point lights go first (2, 1, 0), then the directional
    // ones (3, 2, 1), which makes 5 attempts. The last directional light is kept, so the fifth
    // refusal ends the search.
    for (int i = 0; i < 5; ++i) RecD3D().vertexShaderResults.push_back(E_FAIL);
    m_state.dirCount = 3;
    m_state.pointCount = 2;
    EXPECT_EQ(DxSelectVertexShader(&m_dev, &m_state, 0x012, 0, 0, 0xFFFFFFFF), DX_VS_NONE);
    // Pairs are {point, directional}.
    const uint32_t tried[][2] = {{2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}};
    ASSERT_EQ(RecCalls().vertexShaderCreates.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        DxShadKey k;
        DxVsMakeKey(&m_dev, &m_state, 0x012, 0, 0xFFFFFFFF, &k);
        k.pointLights = tried[i][0];
        k.dirLights = tried[i][1];
        EXPECT_EQ(RecCalls().vertexShaderCreates[i].function, Expected(k, 0)) << i;
    }
    // The message names the last key tried, with 1 and 0 lights, not the 3 and 2 the draw asked
    // for.
    EXPECT_TRUE(
        RecLogged("Error creating shader: 0x12 fvf, 1 dir lights, 0 point lights, haze "
                  "mode: 2, dual light: off, skinned: false"));
    EXPECT_TRUE(
        RecLogged("[0x0 0x0] [0x1 0x0] [0x2 0x0] [0x3 0x0] [0x4 0x0] [0x5 0x0] [0x6 0x0] "));
    EXPECT_TRUE(RecCalls().vertexShaders.empty());
    EXPECT_EQ(m_state.lastVs, nullptr);
    // The refusal is remembered: the item is skipped without trying again.
    EXPECT_EQ(DxSelectVertexShader(&m_dev, &m_state, 0x012, 0, 0, 0xFFFFFFFF), DX_VS_NONE);
    // The queued results are used up, so a sixth attempt would have succeeded and shown here.
    EXPECT_EQ(RecCalls().vertexShaderCreates.size(), 5u);
}

// The draw asks for 2 directional lights and 1 point light. As {point, directional}, {1, 2} and
// {0, 2} are refused and {0, 1} is accepted. The entry keeps the requested key, so the next equal
// draw can find it without going through the refusals again.
TEST_F(DxVsTest, ALoweredShaderIsKeptUnderTheKeyAskedFor) {
    RecD3D().vertexShaderResults = {E_FAIL, E_FAIL};
    m_state.dirCount = 2;
    m_state.pointCount = 1;
    EXPECT_NE(DxSelectVertexShader(&m_dev, &m_state, 0x012, 0, 0, 0xFFFFFFFF), DX_VS_NONE);
    DxShadKey k;
    DxVsMakeKey(&m_dev, &m_state, 0x012, 0, 0xFFFFFFFF, &k);
    k.pointLights = 0;
    k.dirLights = 1;
    ASSERT_EQ(RecCalls().vertexShaderCreates.size(), 3u);
    EXPECT_EQ(RecCalls().vertexShaderCreates[2].function, Expected(k, 0));
    ASSERT_NE(m_state.lastVs, nullptr);
    EXPECT_EQ(m_state.lastVs->key.pointLights, 1u);
    EXPECT_EQ(m_state.lastVs->key.dirLights, 2u);
}

TEST(DxVsRunsTest, ConsecutiveRegistersMakeOneRun) {
    struct Case {
        std::vector<uint32_t> regs;
        std::vector<std::array<uint32_t, 2>> runs;
    };
    std::vector<uint32_t> sixteen;
    for (uint32_t r = 20; r < 36; ++r) sixteen.push_back(r);
    // Runs are {first register, length}. A run grows while the next register is exactly one
    // higher, so 5, 5 makes two runs of the same register. It is capped at 15: the sixteen
    // registers 20 to 35 become 15 and 1. No input gives no runs.
    const Case cases[] = {
        {{4, 5, 6, 10}, {{4, 3}, {10, 1}}}, {{0, 1, 2, 3, 12, 67}, {{0, 4}, {12, 1}, {67, 1}}},
        {{5, 5}, {{5, 1}, {5, 1}}},  // an id referenced twice
        {sixteen, {{20, 15}, {35, 1}}},     {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<DxConstUse> uses;
        for (uint32_t r : c.regs) uses.push_back({r, r});
        uint32_t runs[32][2];
        const uint32_t n = DxVsRuns(uses.data(), static_cast<uint32_t>(uses.size()), runs);
        std::vector<std::array<uint32_t, 2>> got;
        for (uint32_t i = 0; i < n; ++i) got.push_back({runs[i][0], runs[i][1]});
        EXPECT_EQ(got, c.runs);
    }
}

TEST_F(DxVsTest, ConstantValuesOfIds) {
    const float shadow[4] = {1, 2, 3, 4};
    DxSetVsReg1(&m_dev, 40, shadow);
    // Local records {id, value[4]} sorted by id: material constants 1, 4, 9.
    auto rec = [](uint32_t id, float v) {
        // Five words per record: the id, then the bits of four floats. memcpy keeps the bits,
        // where an assignment would convert 10.0f to the integer 10.
        std::array<uint32_t, 5> r{id};
        for (int i = 0; i < 4; ++i) std::memcpy(&r[1 + i], &v, 4);
        return r;
    };
    std::vector<std::array<uint32_t, 5>> local = {rec(1, 10), rec(4, 40), rec(9, 90)};
    g_global.assign(6, {});
    for (uint32_t i = 0; i < 6; ++i) g_global[i][0] = 100.0f + i;
    struct Case {
        uint32_t id;
        float x;
    };
    // Id 40 is a shadow register; from 96 up, id - 96 is a material constant index. 96 + 5 is not
    // among the local 1, 4, 9, so global entry 5 gives 105; 96 + 6 is past the six global entries.
    // 96 + 2 falls between two local records and must also go to the global table.
    const Case cases[] = {
        {40, 1},        // shadow register
        {96 + 4, 40},   // local record
        {96 + 9, 90},   // last local record
        {96 + 1, 10},   // first local record
        {96 + 5, 105},  // not local: global table
        {96 + 6, 0},    // past the global table: zero
        {96 + 2, 102},
    };
    for (const Case& c : cases) {
        // Start from -1, so the case expecting 0 shows that the value is written.
        float out[4] = {-1, -1, -1, -1};
        DxVsConstValue(&m_dev, c.id, local[0].data(), 3, out);
        EXPECT_EQ(out[0], c.x) << c.id;
    }
}

// A material vertex program reading world rows and one view row.
TEST_F(DxVsTest, MaterialProgramsAreTranslatedReportedAndReleased) {
    // vs_1_1; dp4 oPos.x, v0, c0; dp4 oPos.y, v0, c1; dp4 oPos.z, v0, c2;
    // dp4 oPos.w, v0, c3 with c0-c2 named grWorldT0..2 and c3 grWorldViewT0.
    g_names = {"grWorldT0", "grWorldT1", "grWorldT2", "grWorldViewT0"};
    g_program = {0xFFFE0101};
    for (uint32_t i = 0; i < 4; ++i) {
        // Bit 16 + i of the destination token picks one component of oPos, x for i = 0 to w for i
        // = 3, and the constant token steps from c0 to c3.
        g_program.insert(g_program.end(),
                         {9, 0xC0000000u | (1u << (16 + i)), 0x90E40000, 0xA0E40000 + i});
    }
    g_program.push_back(0x0000FFFF);
    EXPECT_EQ(DxSelectVertexShader(&m_dev, &m_state, 0x002, 0, 0, 5), 0x18u);
    ASSERT_NE(m_state.lastVs, nullptr);
    std::vector<std::pair<uint32_t, uint32_t>> uses;
    for (const DxConstUse& u : m_state.lastVs->uses) uses.push_back({u.id, u.reg});
    // The names, not the program's own c0 to c3, decide the registers: the constants move to the
    // shadow registers that hold those matrix rows, so c3 becomes 10.
    EXPECT_EQ(uses, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 4}, {5, 5}, {6, 6}, {10, 10}}));
    // Uploaded as two runs, 4..6 and 10, with the shadow's values.
    float rows[16];
    // Each float is different, so a row uploaded to the wrong register fails the comparison. The
    // first 12 values fill 4 to 6, the last 4 fill 10.
    for (uint32_t i = 0; i < 16; ++i) rows[i] = 1.0f + i;
    DxSetVsReg3(&m_dev, 4, rows);
    DxSetVsReg1(&m_dev, 10, rows + 12);
    RecCalls().vsConstSets.clear();
    DxUploadVsConsts(&m_dev, &m_state);
    EXPECT_EQ(RecCalls().vsConstSets, (std::vector<std::pair<UINT, UINT>>{{4, 3}, {10, 1}}));
    EXPECT_EQ(std::memcmp(m_dev.vsConsts[4], rows, 48), 0);
    EXPECT_EQ(std::memcmp(m_dev.vsConsts[10], rows + 12, 16), 0);
    EXPECT_EQ(g_resident, (std::vector<std::pair<uint32_t, uint32_t>>{{10, 5}}));
    ASSERT_EQ(RecCalls().vertexShaderCreates.size(), 1u);
    const DWORD handle = RecCalls().vertexShaderCreates[0].handle;
    // A generated shader becomes current before the release; the release must then delete the
    // program's shader alone and keep this one.
    DxSelectVertexShader(&m_dev, &m_state, 0x002, 0, 0, 0xFFFFFFFF);
    DxReleaseVertexProgram(&m_dev, 5);
    EXPECT_EQ(RecCalls().vertexShaderDeletes, std::vector<DWORD>{handle});
    // Released: a new draw builds it again.
    DxSelectVertexShader(&m_dev, &m_state, 0x002, 0, 0, 5);
    EXPECT_EQ(RecCalls().vertexShaderCreates.size(), 3u);
}

TEST_F(DxVsTest, AnUntranslatableProgramSkipsTheItem) {
    g_names = {"grWorldT0"};
    g_program = {0xFFFF0101, 0x0000FFFF};  // a pixel program where a vertex one belongs
    EXPECT_EQ(DxSelectVertexShader(&m_dev, &m_state, 0x002, 0, 0, 8), DX_VS_NONE);
    EXPECT_TRUE(RecLogged("Vertex program 8 cannot be translated"));
    // The refusal comes before the device gets any tokens and before the program is reported as
    // resident.
    EXPECT_TRUE(RecCalls().vertexShaderCreates.empty());
    EXPECT_TRUE(g_resident.empty());
}

TEST_F(DxVsTest, ReleasingAllDeletesEveryShaderAndForgetsTheCurrentOne) {
    DxSelectVertexShader(&m_dev, &m_state, 0x002, 0, 0, 0xFFFFFFFF);
    DxSelectVertexShader(&m_dev, &m_state, 0x012, 0, 0, 0xFFFFFFFF);
    DxVsReleaseAll(&m_dev);
    EXPECT_EQ(RecCalls().vertexShaderDeletes.size(), 2u);
    // Both must be cleared: a select that finds its shader current does not set it, so a stale
    // entry could leave a later draw on a deleted handle.
    EXPECT_EQ(m_state.lastVs, nullptr);
    EXPECT_EQ(m_state.currentVs, 0u);
}

}  // namespace
