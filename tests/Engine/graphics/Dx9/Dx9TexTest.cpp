// Device textures over the recording Direct3D 9: the choice of upload
// format, the placeholder, stage binding and the texture memory manager.

#include <algorithm>
#include <map>

#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9Tex.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

struct FakeTex {
    uint32_t kind, w, h, levels, flags, format;
};
std::map<uint32_t, FakeTex> g_tex;
std::vector<std::pair<uint32_t, uint32_t>> g_blts;  // (id, level)

void Describe(uint32_t id, uint32_t size[2], uint32_t* levels, uint32_t* flags) {
    const FakeTex& t = g_tex.at(id);
    size[0] = t.w;
    size[1] = t.h;
    *levels = t.levels;
    *flags = t.flags;
}
uint32_t Kind(uint32_t id) { return g_tex.at(id).kind; }
uint32_t Upload(uint32_t id, uint32_t index, uint32_t* format, uint32_t* bits) {
    *format = GrTextureUploadCandidate(g_tex.at(id).format, index);
    *bits = *format < IMG_FORMAT_COUNT ? ImgFormatGetBits(*format) : 0;
    return *format < IMG_FORMAT_COUNT;
}
void Blt(uint32_t id, void*, uint32_t, uint32_t, uint32_t level) { g_blts.push_back({id, level}); }

// Cube face uploads: (id, face, level, format); each level gets a marker in
// its first texel and, one pitch further, at the start of its second row.
std::vector<std::vector<uint32_t>> g_cubeBlts;
uint32_t CubeMark(uint32_t face, uint32_t level, uint32_t row) {
    return 0xC0000000u | face << 16 | level << 8 | row;
}
void CubeBlt(uint32_t id, uint32_t face, void* dst, uint32_t format, uint32_t pitch,
             uint32_t level) {
    g_cubeBlts.push_back({id, face, level, format});
    auto* px = static_cast<uint32_t*>(dst);
    px[0] = CubeMark(face, level, 0);
    px[pitch / 4] = CubeMark(face, level, 1);
}

class Dx9TexTest : public Dx9Test {
protected:
    void SetUp() override {
        Dx9Test::SetUp();
        g_tex.clear();
        g_blts.clear();
        m_cb = *RecCallbacks();
        m_cb.textureGetDesc = Describe;
        m_cb.textureGetKind = Kind;
        m_cb.textureGetUploadFormat = Upload;
        m_cb.textureBlt = Blt;
        m_cb.textureCubeBlt = reinterpret_cast<DdiOpaqueProc>(&CubeBlt);
        g_cubeBlts.clear();
        m_d = CreateDevice();
        ASSERT_NE(m_d, nullptr);
        m_d->cb = &m_cb;
    }
    void TearDown() override {
        Destroy();
        Dx9Test::TearDown();
    }
    // Probes again with a compatibility word.
    void Compat(uint32_t bits) {
        m_d->adapter.compat |= bits;
        Dx9TexProbeFormats(m_d);
    }
    DdiCallbacks m_cb{};
    Dx9Device* m_d = nullptr;
};

TEST_F(Dx9TexTest, UploadFormatSkipsWhatTheDeviceCannotTake) {
    struct Case {
        uint32_t compat;
        FakeTex tex;
        std::vector<D3DFORMAT> noTargets;
        D3DFORMAT created;
        uint32_t w, levels;
        D3DPOOL pool;
        uint32_t flagsAfter;
    } cases[] = {
        // No 32-bit textures: ARGB 8888 goes to its next candidate, ARGB 4444.
        {0x8000,
         {0, 64, 64, 7, 0, IMG_FORMAT_ARGB8888},
         {},
         D3DFMT_A4R4G4B4,
         64,
         7,
         D3DPOOL_MANAGED,
         0},
        // DXT1 alpha unusable and the texture asks not to use it: DXT3.
        {0x200000,
         {0, 16, 16, 5, 0x80, IMG_FORMAT_DXT1},
         {},
         D3DFMT_DXT3,
         16,
         5,
         D3DPOOL_MANAGED,
         0x80},
        // A render target without any render-target format: a 4 x 4 stand-in.
        {0,
         {0, 64, 64, 1, 0x10130, IMG_FORMAT_XRGB8888},
         {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
          D3DFMT_R8G8B8, D3DFMT_A8R8G8B8},
         D3DFMT_A4R4G4B4,
         4,
         1,
         D3DPOOL_MANAGED,
         0x130},
        // A render target that the device takes: default pool, render-target usage.
        {0,
         {0, 64, 32, 1, 0x10130, IMG_FORMAT_XRGB8888},
         {},
         D3DFMT_X8R8G8B8,
         64,
         1,
         D3DPOOL_DEFAULT,
         0x10130},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        RecD3D().noTargetFormats = c.noTargets;
        m_d->adapter.compat &= ~0x208000u;
        Compat(c.compat);
        g_tex[id] = c.tex;
        RecTextureCreates().clear();
        Dx9Texture* t = Dx9TextureCreate(m_d, id);
        ASSERT_EQ(RecTextureCreates().size(), 1u);
        const RecTextureCreate& rc = RecTextureCreates()[0];
        EXPECT_EQ(rc.format, c.created) << id;
        EXPECT_EQ(rc.width, c.w) << id;
        EXPECT_EQ(rc.levels, c.levels) << id;
        EXPECT_EQ(rc.pool, c.pool) << id;
        EXPECT_EQ(rc.usage, c.pool == D3DPOOL_DEFAULT ? DWORD(D3DUSAGE_RENDERTARGET) : 0u);
        EXPECT_EQ(t->flags, c.flagsAfter) << id;
        ++id;
    }
}

TEST_F(Dx9TexTest, UsedSetCreatesFillsAndReportsTextures) {
    g_tex[3] = {0, 16, 16, 5, 0, IMG_FORMAT_DXT1};
    g_tex[33] = {0, 8, 8, 1, 0x20, IMG_FORMAT_ARGB8888};
    // Record 33 with two words: bit 3 of word 0 and bit 1 of word 1.
    EXPECT_EQ(RecBuf().Op(DDI_OP_USED_TEXTURES, {2, 1u << 3, 1u << 1}).Run(1), 0u);
    ASSERT_EQ(RecTextureCreates().size(), 2u);
    // Ids taken from the highest bit of each word down: 3, then 33.
    std::vector<std::pair<uint32_t, uint32_t>> want = {{3, 0}, {3, 1}, {3, 2},
                                                       {3, 3}, {3, 4}, {33, 0}};
    EXPECT_EQ(g_blts, want);
    Dx9TexBlock& b = Dx9Tex(m_d);
    // 16 x 16 DXT1 with levels: 128 bytes x 4/3.
    EXPECT_EQ(b.table[3]->bytes, 170u);
    EXPECT_EQ(b.table[33]->bytes, 256u);
    // Created this frame: their use adds nothing to the frame's bytes.
    EXPECT_EQ(b.usedBytes, 0u);
    // A changed rectangle of an id without device texture does nothing;
    // the release notice drops the copy.
    EXPECT_EQ(RecBuf().Op(DDI_OP_TEXTURE_CHANGED, {9, 0, 0, 4, 4}).Run(1), 0u);
    EXPECT_EQ(RecBuf().Op(DDI_OP_RELEASE_ID, {11, 3}).Run(1), 0u);
    EXPECT_EQ(b.table[3], nullptr);
}

TEST_F(Dx9TexTest, CubeFacesUploadEveryLevelInFaceOrder) {
    // With mipmapped cube maps the engine's level count holds; without, one level.
    struct Case {
        uint32_t caps, levels;
    } cases[] = {{DX9_CAP_CUBE_MIP, 5}, {0, 1}};
    uint32_t id = 5;
    for (const Case& c : cases) {
        m_d->adapter.caps = (m_d->adapter.caps & ~uint32_t{DX9_CAP_CUBE_MIP}) | c.caps;
        g_tex[id] = {2, 16, 16, 5, 0, IMG_FORMAT_ARGB8888};
        RecTextureCreates().clear();
        g_cubeBlts.clear();
        Dx9Texture* t = Dx9TextureCreate(m_d, id);
        ASSERT_EQ(RecTextureCreates().size(), 1u);
        const RecTextureCreate& rc = RecTextureCreates()[0];
        EXPECT_TRUE(rc.cube);
        EXPECT_EQ(rc.width, 16u);
        EXPECT_EQ(rc.levels, c.levels);
        EXPECT_EQ(rc.format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(rc.pool, D3DPOOL_MANAGED);
        std::vector<std::vector<uint32_t>> want;
        for (uint32_t face = 0; face < 6; ++face)
            for (uint32_t level = 0; level < c.levels; ++level)
                want.push_back({id, face, level, IMG_FORMAT_ARGB8888});
        EXPECT_EQ(g_cubeBlts, want);
        auto* cube = static_cast<CRecCubeTexture*>(t->texture);
        for (uint32_t face = 0; face < 6; ++face)
            for (uint32_t level = 0; level < c.levels; ++level) {
                const std::vector<uint32_t>& mem = cube->memory[face][level];
                const uint32_t side = std::max<uint32_t>(16u >> level, 4);
                EXPECT_EQ(mem[0], CubeMark(face, level, 0));
                EXPECT_EQ(mem[side], CubeMark(face, level, 1));
            }
        EXPECT_TRUE(g_blts.empty());  // no two-dimensional blits
        ++id;
    }
}

TEST_F(Dx9TexTest, StagesAreBoundOnlyWhenTheyChange) {
    g_tex[1] = {0, 8, 8, 1, 0x20, IMG_FORMAT_ARGB8888};
    g_tex[2] = {0, 8, 8, 1, 0x20, IMG_FORMAT_ARGB8888};
    const uint32_t two[2] = {1, 2};
    Dx9TexBindStages(m_d, 2, two, 1.0f);
    EXPECT_EQ(RecSetTextures().size(), 2u);
    Dx9TexBindStages(m_d, 2, two, 0.5f);
    EXPECT_EQ(RecSetTextures().size(), 2u);
    // Fewer stages unbind the higher ones.
    Dx9TexBindStages(m_d, 1, two, 1.0f);
    ASSERT_EQ(RecSetTextures().size(), 3u);
    EXPECT_EQ(RecSetTextures()[2].first, 1u);
    EXPECT_EQ(RecSetTextures()[2].second, nullptr);
    Dx9TexUnbindStages(m_d);
    ASSERT_EQ(RecSetTextures().size(), 4u);
    EXPECT_EQ(RecSetTextures()[3].first, 0u);
}

TEST_F(Dx9TexTest, OverBudgetAtMostFourTexturesLoseALevel) {
    // Budget 64 MB, 8 MB of frame buffers, 70 MB of textures used this
    // frame: 50 textures of 512 x 512 ARGB 8888 with ten levels (1398101
    // bytes each). Losing one level saves 3/4 of each, far too little for
    // four textures to reach the budget, so the cap of four holds.
    m_d->textureBudget = 64u << 20;
    Dx9TexBlock& b = Dx9Tex(m_d);
    for (uint32_t id = 1; id <= 50; ++id) {
        g_tex[id] = {0, 512, 512, 10, 0, IMG_FORMAT_ARGB8888};
        Dx9Texture* t = Dx9TextureCreate(m_d, id);
        EXPECT_EQ(t->bytes, 1398101u);
        t->bindValue = static_cast<float>(id);
    }
    b.usedBytes = 70u << 20;
    Dx9TexBudget(m_d, 8u << 20);
    std::vector<uint32_t> reduced;
    for (uint32_t id = 1; id <= 50; ++id)
        if (b.table[id]->lod != 0) {
            reduced.push_back(id);
            EXPECT_EQ(b.table[id]->lod, 1u);
            EXPECT_EQ(static_cast<CRecTexture*>(b.table[id]->texture)->lod, 1u);
            EXPECT_EQ(b.table[id]->bytes, 349525u);  // 256 x 256 x 4 x 4/3
        }
    // The largest binding values (farthest) go first.
    EXPECT_EQ(reduced, (std::vector<uint32_t>{47, 48, 49, 50}));
    EXPECT_EQ(b.lastReduction, m_d->frame);
}

}  // namespace
