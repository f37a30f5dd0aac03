// Draw batches on the real device under the test display (Wine's Direct3D
// over Mesa's software renderer), pixels read back: a quad lit by a
// directional light through the generated vertex shader, the same quad in
// distance fog, and a second additive pass drawn with equal depth.

#include <cmath>
#include <cstring>

#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9Draw.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/DxCommon/GrDxReadBack.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrTrans.h"

namespace {

uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// A quad at depth 10 covering the view: position and normal (towards the camera).
const float kQuad[4][6] = {{-12, -12, 10, 0, 0, -1},
                           {12, -12, 10, 0, 0, -1},
                           {12, 12, 10, 0, 0, -1},
                           {-12, 12, 10, 0, 0, -1}};
const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void Indices(uint32_t, uint32_t* n, const uint16_t** indices, uint32_t* vertexCount) {
    *n = 6;
    *indices = kIndices;
    *vertexCount = 4;
}
void Block(uint32_t, uint32_t* count, const void** data, uint32_t* fvf) {
    *count = 4;
    *data = kQuad;
    *fvf = GR_FVF_POSITION | GR_FVF_NORMAL;
}
void Convert(void* dst, uint32_t dstFvf, const void* src, uint32_t srcFvf, uint32_t count,
             const GrTransform*) {
    ASSERT_EQ(dstFvf, srcFvf);
    std::memcpy(dst, src, size_t{count} * GrFvfGetStride(srcFvf));
}
void Parts(uint32_t, uint32_t, uint32_t* count, const float (**m)[16]) {
    *count = 1;
    *m = reinterpret_cast<const float(*)[16]>(kIdentity);
}
// Camera at the origin looking down +z; perspective with near 1 and far 100
// (row-vector convention: w = z).
void Camera(uint32_t, float view[16], float proj[16], float pos[3]) {
    std::memcpy(view, kIdentity, sizeof kIdentity);
    std::memset(proj, 0, 16 * sizeof(float));
    proj[0] = 1;
    proj[5] = 1;
    proj[10] = 100.0f / 99.0f;
    proj[11] = 1;
    proj[14] = -100.0f / 99.0f;
    pos[0] = pos[1] = pos[2] = 0;
}
uint32_t g_fogColor = 0;
// Pass 0 shows the lit colour; pass 1 adds the texture factor (the draw colour).
class CQuadProgram : public Dx9Program {
public:
    CQuadProgram(Dx9Device* d, uint32_t id, uint32_t passes)
        : Dx9Program(d, id), m_passes(passes) {}
    bool ApplyPass(uint32_t pass, Dx9PassDesc* out) override {
        Dx9StateShadow& sh = Device()->shaders->shadow;
        IDirect3DDevice9* dev = Device()->d3d;
        if (pass == 0) {
            // Cull none (22), fog colour (34).
            const uint32_t render[] = {1u << 22, 1u << 2, D3DCULL_NONE, g_fogColor};
            Dx9ApplyRenderStates(dev, &sh, 4, render);
        } else {
            // One + one blending (19, 20, 27), cull none.
            const uint32_t render[] = {(1u << 19) | (1u << 20) | (1u << 22) | (1u << 27),
                                       1u << 2,
                                       D3DBLEND_ONE,
                                       D3DBLEND_ONE,
                                       D3DCULL_NONE,
                                       TRUE,
                                       g_fogColor};
            Dx9ApplyRenderStates(dev, &sh, 7, render);
        }
        const uint32_t arg = pass == 0 ? D3DTA_DIFFUSE : D3DTA_TFACTOR;
        // Colour and alpha operation 1 and 4, their first arguments 2 and 5.
        const uint32_t stage[] = {(1u << 1) | (1u << 2) | (1u << 4) | (1u << 5), D3DTOP_SELECTARG1,
                                  arg, D3DTOP_SELECTARG1, arg};
        Dx9ApplyStageStates(dev, &sh, 0, 5, stage);
        out->flags = 0;
        return true;
    }
    uint32_t GetPassCount() override { return m_passes; }
    void GetVertexShaderInfo(uint32_t, Dx9VertexShaderInfo* info) override {
        *info = Dx9VertexShaderInfo{DX9_SHADER_GENERATED, VkfDiffuse, 0, nullptr};
    }
    bool IsValid() override { return true; }

private:
    uint32_t m_passes;
};

// Skinned quad: position, matrix index 1, normal (28 bytes a vertex), placed
// off screen at x 100..112; bone 1 moves it by -112 in x, so it covers the
// left half of the view. Bone 0 is the identity.
struct SkinVertex {
    float pos[3];
    uint32_t index;
    float normal[3];
};
const SkinVertex kSkinQuad[4] = {{{100, -12, 10}, 1, {0, 0, -1}},
                                 {{112, -12, 10}, 1, {0, 0, -1}},
                                 {{112, 12, 10}, 1, {0, 0, -1}},
                                 {{100, 12, 10}, 1, {0, 0, -1}}};
const GrTransform kBones[2] = {{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0},
                               {{{1, 0, 0, -112}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0}};
// The same bones as 4x4 row-vector matrices: the rows above are the columns.
const float kBoneMatrices[2][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                                    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -112, 0, 0, 1}};
constexpr uint32_t kSkinFvf = GR_FVF_POSITION | GR_FVF_MATRIX_INDEX | GR_FVF_NORMAL;

void SkinBlock(uint32_t, uint32_t* count, const void** data, uint32_t* fvf) {
    *count = 4;
    *data = kSkinQuad;
    *fvf = kSkinFvf;
}
void SkinParts(uint32_t, uint32_t, uint32_t* count, const float (**m)[16]) {
    *count = 2;
    *m = kBoneMatrices;
}
void SkinPalette(uint32_t, uint32_t, const GrTransform** palette) { *palette = kBones; }
// Skinning on the processor: each vertex through its bone, into position and normal.
void SkinConvert(void* dst, uint32_t dstFvf, const void* src, uint32_t srcFvf, uint32_t count,
                 const GrTransform* palette) {
    if (dstFvf == srcFvf) {
        std::memcpy(dst, src, size_t{count} * GrFvfGetStride(srcFvf));
        return;
    }
    ASSERT_EQ(srcFvf, kSkinFvf);
    ASSERT_EQ(dstFvf, uint32_t{GR_FVF_POSITION | GR_FVF_NORMAL});
    ASSERT_NE(palette, nullptr);
    auto* out = static_cast<float*>(dst);
    const auto* in = static_cast<const SkinVertex*>(src);
    for (uint32_t v = 0; v < count; ++v, out += 6) {
        const GrTransform& b = palette[in[v].index & 0xFF];
        for (uint32_t r = 0; r < 3; ++r) {
            const float* row = b.rows[r];
            out[r] = row[0] * in[v].pos[0] + row[1] * in[v].pos[1] + row[2] * in[v].pos[2] + row[3];
            out[3 + r] =
                row[0] * in[v].normal[0] + row[1] * in[v].normal[1] + row[2] * in[v].normal[2];
        }
    }
}

RecReadBack g_readBack;
std::vector<uint32_t>& g_pixels = g_readBack.pixels;
const DdiReadPixelsProc Keep = RecKeep<&g_readBack>;

class Dx9DrawWineTest : public Dx9Test {
protected:
    void SetUp() override {
        Dx9Test::SetUp();
        Dx9SetHooks(nullptr);
        Front().Set(2, DX9_SET_WIDTH, 32);
        Front().Set(2, DX9_SET_HEIGHT, 32);
        ASSERT_EQ(RecBuf().Create(0).Run(1), 0u);
        ASSERT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), 0u);
        m_d = Dx9DdiGetDevice(1);
        ASSERT_TRUE(m_d && m_d->d3d) << "Direct3D 9 is not available (is Mesa installed for Wine?)";
        m_cb = *RecCallbacks();
        m_cb.geosetGetIndices = Indices;
        m_cb.vertexBlockGet = Block;
        m_cb.vertexConvert = Convert;
        m_cb.modelGetTransforms = Parts;
        m_cb.cameraGetView = Camera;
        m_d->cb = &m_cb;
        // Light 0: directional along +z (towards the quad), diffuse (0.75, 0.25, 0),
        // ambient (0, 0, 0.25); colours go blue first.
        const float inf = INFINITY;
        EXPECT_EQ(
            RecBuf()
                .Op(DDI_OP_LIGHT, {0, 0, Bits(0), Bits(0.25f), Bits(0.75f), Bits(0.25f), Bits(0),
                                   Bits(0), Bits(0), Bits(0), Bits(1), Bits(inf), Bits(inf)})
                .Run(1),
            0u);
    }
    void TearDown() override {
        Destroy();
        Dx9Test::TearDown();
    }
    // Clears, draws one batch of the quad and reads back the centre pixel.
    uint32_t DrawQuad(uint32_t descId, uint32_t drawFlags, uint32_t matFlags, uint32_t color,
                      uint32_t geoset = 1) {
        EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {3, 0xFF000000u}).Run(1), 0u);
        std::vector<uint32_t> batch = {16, DDI_OP_DRAW_BATCH, 0,      16 + 16 + kDdiSizeDraw,
                                       16, DDI_OP_MATERIAL,   descId, matFlags};
        std::vector<uint32_t> rec(kDdiSizeDraw / 4);
        ByteWriter w(rec.data(), kDdiSizeDraw);
        for (uint32_t v : {kDdiSizeDraw, uint32_t{DDI_OP_DRAW_GEOSET}, 1u, 0u, geoset, geoset, 1u,
                           drawFlags, color, 1u, 1u})
            w.U32(v);
        DdiPutPtr(w, nullptr);
        w.U32(0);
        batch.insert(batch.end(), rec.begin(), rec.end());
        uint32_t advance = 0;
        EXPECT_EQ(
            Dx9DdiExecute(1, m_d, batch.data(), static_cast<uint32_t>(batch.size() * 4), &advance),
            0u);
        std::vector<uint32_t> out(32 * 32);
        EXPECT_EQ(RecBuf().Read(Keep, 0, 32, 32, out.data()).Run(1), 0u);
        EXPECT_EQ(g_pixels.size(), 32u * 32u);
        return g_pixels.size() == 32u * 32u ? g_pixels[16 * 32 + 16] & 0xFFFFFFu : 0xDEADu;
    }
    static void ExpectNear(uint32_t got, uint32_t want) {
        for (uint32_t shift : {0u, 8u, 16u}) {
            const int a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
            EXPECT_NEAR(a, b, 3) << std::hex << got << " vs " << want;
        }
    }
    DdiCallbacks m_cb{};
    Dx9Device* m_d = nullptr;
};

TEST_F(Dx9DrawWineTest, LitQuadFogAndTwoPasses) {
    new CQuadProgram(m_d, 1, 1);
    new CQuadProgram(m_d, 2, 2);
    // Lit: N.L = 1, so diffuse plus ambient = (0.75, 0.25, 0.25) -> (191, 64, 64).
    ExpectNear(DrawQuad(1, 0, 0x80000, 0xFF000000u), 0xBF4040u);
    // Unlit material: no light is selected, the shader's colour has no light.
    const uint32_t unlit = DrawQuad(1, 0, 0, 0xFF000000u);
    EXPECT_NE(unlit, DrawQuad(1, 0, 0x80000, 0xFF000000u));

    // Distance fog from 1 to 5: the quad at 10 is all fog colour; a draw
    // that asks for no fog keeps the lit colour.
    g_fogColor = 0xFF3080C0u;
    std::vector<uint32_t> fog = {kDdiSizeFog, DDI_OP_FOG, g_fogColor, Bits(1), Bits(5), 0};
    uint32_t advance = 0;
    EXPECT_EQ(Dx9DdiExecute(1, m_d, fog.data(), kDdiSizeFog, &advance), 0u);
    Dx9ReleaseProgram(m_d, 1);
    new CQuadProgram(m_d, 1, 1);
    ExpectNear(DrawQuad(1, 0, 0x80000, 0xFF000000u), 0x3080C0u);
    ExpectNear(DrawQuad(1, 0x100, 0x80000, 0xFF000000u), 0xBF4040u);
    std::vector<uint32_t> noFog = {kDdiSizeFog, DDI_OP_FOG, 0, Bits(0), Bits(0), 0};
    EXPECT_EQ(Dx9DdiExecute(1, m_d, noFog.data(), kDdiSizeFog, &advance), 0u);
    g_fogColor = 0;

    // Two passes: the second adds the draw colour (texture factor) where the
    // first wrote its depth: (191, 64, 64) + (0, 32, 64).
    ExpectNear(DrawQuad(2, 0, 0x80000 | 0x20000, 0xFF002040u), 0xBF6080u);
}

TEST_F(Dx9DrawWineTest, SkinningOnTheDeviceMatchesSkinningOnTheProcessor) {
    new CQuadProgram(m_d, 1, 1);
    m_cb.vertexBlockGet = SkinBlock;
    m_cb.modelGetTransforms = SkinParts;
    Dx9Hooks hooks{};  // the system's Direct3D 9, the stand-in bones
    hooks.partPalette = SkinPalette;
    Dx9SetHooks(&hooks);
    m_cb.vertexConvert = SkinConvert;
    ASSERT_GT(m_d->boneCapacity, 1u);
    // On the device: the vertex shader reads bone 1 from the palette registers.
    DrawQuad(1, 0, 0x80000, 0xFF000000u, 2);
    const std::vector<uint32_t> gpu = g_pixels;
    EXPECT_NE(m_d->draw.registers[kGrBones], 0xFFFFFFFFu);
    // On the processor (compatibility flag 0x20000): posed vertices, no bones.
    m_d->adapter.compat |= 0x20000;
    DrawQuad(1, 0, 0x80000, 0xFF000000u, 3);
    const std::vector<uint32_t> cpu = g_pixels;
    ASSERT_EQ(gpu.size(), 32u * 32u);
    ASSERT_EQ(cpu.size(), gpu.size());
    // The left half is the lit quad, the right half the clear colour.
    ExpectNear(gpu[16 * 32 + 8] & 0xFFFFFFu, 0xBF4040u);
    ExpectNear(gpu[16 * 32 + 24] & 0xFFFFFFu, 0x000000u);
    uint32_t differ = 0;
    for (size_t i = 0; i < gpu.size(); ++i) {
        for (uint32_t shift : {0u, 8u, 16u}) {
            const int a = (gpu[i] >> shift) & 0xFF, b = (cpu[i] >> shift) & 0xFF;
            if (a - b > 3 || b - a > 3) {
                ++differ;
                break;
            }
        }
    }
    EXPECT_EQ(differ, 0u);
}

}  // namespace
