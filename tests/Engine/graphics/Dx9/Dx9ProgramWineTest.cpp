// A precompiled program on the real device (Wine's Direct3D over Mesa): a
// pixel and a vertex shader assembled by D3DX ("d3dx9_43.dll") go into a
// material's 'DX9S' chunk; precache builds the program, its pass is applied,
// the material constant it binds is loaded where the binding says, and a
// triangle over the whole target reads back in that colour.

#include <cstring>
#include <string>

#include "Dx9Rec.h"
#include "Dx9sBuild.h"
#include "Engine/graphics/Dx9/Dx9Program.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/Dx9/Dx9ShaderBinary.h"
#include "Engine/graphics/DxCommon/GrDxAssemble.h"
#include "Engine/graphics/DxCommon/GrDxReadBack.h"
#include "platform/OsDll.h"

namespace {

std::vector<uint32_t> Assemble(const std::string& source) { return RecAssemble(source); }

std::vector<uint8_t> g_chunk;
std::vector<std::string> g_names;
uint32_t eIsFileBased(uint32_t) { return 1; }
const void* eFindChunk(uint32_t, uint32_t, uint32_t* flags, uint32_t* mapCount,
                       const uint32_t** map) {
    *flags = 0;
    *mapCount = 0;
    *map = nullptr;
    return g_chunk.data();
}
uint32_t eConstRegister(const char* name, uint32_t) {
    for (size_t i = 0; i < g_names.size(); ++i)
        if (g_names[i] == name) return uint32_t(i);
    g_names.push_back(name);
    return uint32_t(g_names.size() - 1);
}

RecReadBack g_readBack;
std::vector<uint32_t>& g_pixels = g_readBack.pixels;
const DdiReadPixelsProc Keep = RecKeep<&g_readBack>;

class Dx9ProgramWineTest : public Dx9Test {
protected:
    void SetUp() override {
        Dx9Test::SetUp();
        Dx9SetHooks(nullptr);  // the system's Direct3D
        g_names.clear();
    }
};

TEST_F(Dx9ProgramWineTest, PrecompiledShadersDrawOnTheDevice) {
    // The pixel shader writes the material constant "matTint" (c1); a
    // built-in it does not read stands in c0 to make the binding list sort.
    const std::vector<uint32_t> ps = Assemble("ps_1_1\nmov r0, c1\n");
    const std::vector<uint32_t> vs = Assemble("vs_1_1\ndcl_position v0\nmov oPos, v0\n");
    ASSERT_FALSE(ps.empty());
    ASSERT_FALSE(vs.empty());
    SbPass pass;
    pass.ps = 0;
    pass.vs = 1;
    pass.render = {1u << 27, 0, 0};  // alpha blending named off
    g_chunk = SbChunk({}, {{ps, {{1, 1, "matTint"}, {0, 1, "grModelColor"}}}, {vs, {}}},
                      {{"low", 0x0101, 0x0101, {pass}}})
                  .bytes;

    DdiCallbacks cb = *RecCallbacks();
    cb.materialIsFileBased = eIsFileBased;
    cb.materialFindChunk = eFindChunk;
    cb.matConstRegister = eConstRegister;
    Front().Set(2, DX9_SET_WIDTH, 64);
    Front().Set(2, DX9_SET_HEIGHT, 32);
    ASSERT_EQ(RecBuf().Op(DDI_OP_CREATE_DEVICE, {0}, {reinterpret_cast<uintptr_t>(&cb)}).Run(1),
              0u);
    ASSERT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), 0u)
        << "Direct3D 9 is not available (is Mesa installed for Wine?)";
    Dx9Device* d = Dx9DdiGetDevice(1);
    ASSERT_NE(d->d3d, nullptr);

    EXPECT_EQ(RecBuf().Op(DDI_OP_PRECACHE, {6}).Run(1), 0u);
    ASSERT_NE(dynamic_cast<Dx9ShaderBinary*>(Dx9FindProgram(d, 6)), nullptr);
    ASSERT_EQ(RecBuf().Op(DDI_OP_CLEAR, {3, 0xFF000000u}).Run(1), 0u);  // opens the scene

    Dx9PassDesc desc;
    bool last = false;
    ASSERT_TRUE(Dx9DrawProgramPass(d, 6, 0, &desc, &last));
    EXPECT_TRUE(last);
    ASSERT_NE(d->shaders->shadow.pixelShader, nullptr) << "the device refused the pixel shader";
    uint32_t regs[kGrBuiltinCount];
    ASSERT_TRUE(Dx9BindVertexProgram(d, 6, 0, 0, D3DFVF_XYZ, 0, 0, nullptr, 0, regs));
    // The draw loads material constants where the bindings say: grModelColor
    // (48) first, then matTint (54 + its id 0) at c1.
    ASSERT_EQ(desc.pixelConstCount, 2u);
    EXPECT_EQ(desc.pixelConsts[0].index, 48u);
    ASSERT_EQ(desc.pixelConsts[1].index, 54u);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_EQ(d->d3d->SetPixelShaderConstantF(Dx9BindingRegister(desc.pixelConsts[1]), green, 1),
              S_OK);
    d->d3d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    const float triangle[] = {-1, -1, 0.5f, -1, 3, 0.5f, 3, -1, 0.5f};
    ASSERT_EQ(d->d3d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12), S_OK);

    std::vector<uint32_t> out(64 * 32);
    g_pixels.clear();
    EXPECT_EQ(RecBuf().Read(Keep, 0, 64, 32, out.data()).Run(1), 0u);
    ASSERT_EQ(g_pixels.size(), 64u * 32u);
    for (uint32_t p : {g_pixels.front(), g_pixels[64 * 16 + 32], g_pixels.back()})
        EXPECT_EQ(p & 0xFFFFFFu, 0x00FF00u);

    // The release notice frees the program and its shaders.
    EXPECT_EQ(RecBuf().Op(DDI_OP_RELEASE_ID, {8, 6}).Run(1), 0u);
    EXPECT_EQ(Dx9FindProgram(d, 6), nullptr);
    EXPECT_EQ(Dx9ShaderRegistryCount(d->shaders->cache), 0u);
    Destroy(1);
}

}  // namespace
