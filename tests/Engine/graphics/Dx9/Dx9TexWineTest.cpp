// Textures on the real device under the test display (Wine's Direct3D over
// Mesa's software renderer), through the engine's front end: a render-target
// texture cleared and read back, the back buffer copied into a texture and a
// DXT1 texture and a cube texture uploaded and read back from their device
// surfaces (draw batches do not exist yet, so the textures are not drawn).

#include <cstring>

#include "Base/rtl/Handle.h"
#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9Tex.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

class Dx9TexWineTest : public Dx9Test {
protected:
    void SetUp() override {
        Dx9Test::SetUp();
        Dx9SetHooks(nullptr);
        static const GrBackEnds kBackEnds = {nullptr, Dx9DdiEntry};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        GrTransInit();
        m_dev = GrDevCreate(GR_BACKEND_CHOOSE, 0, nullptr);
        ASSERT_NE(m_dev, nullptr);
        GrDevSetModeSetting(m_dev, GR_MODE_WINDOWED, GR_SET_WIDTH, 64);
        GrDevSetModeSetting(m_dev, GR_MODE_WINDOWED, GR_SET_HEIGHT, 32);
        GrDevSelectMode(m_dev, GR_MODE_WINDOWED);
        ASSERT_TRUE(GrDevApplySettings(m_dev));
        m_d9 = Dx9DdiGetDevice(GrDevGetDefaultId());
        ASSERT_NE(m_d9, nullptr);
    }
    void TearDown() override {
        if (m_dev) HandleClose(m_dev);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        GrTex2dShutdown();
        GrTexCubeShutdown();
        GrTexShutdown();
        GrTransShutdown();
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
        Dx9Test::TearDown();
    }
    HGrDevice m_dev = nullptr;
    Dx9Device* m_d9 = nullptr;
};

TEST_F(Dx9TexWineTest, RenderTargetTextureIsClearedAndReadBack) {
    const uint32_t size[2] = {32, 16};
    HGrTexture rt = GrTextureCreateRenderTarget(size, 1);
    GrDevSetRenderTarget(m_dev, rt, 0);
    const GrColor colour = 0xFF3060C0u;
    GrDevClear(m_dev, 1, &colour);
    std::vector<uint32_t> pixels(32 * 16, 0);
    GrDevReadPixels(m_dev, IMG_FORMAT_ARGB8888, size, pixels.data());
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0x3060C0u);
    EXPECT_EQ(pixels[32 * 16 - 1] & 0xFFFFFFu, 0x3060C0u);
    // The device copy is a render target in the default pool.
    Dx9TexBlock& b = Dx9Tex(m_d9);
    uint32_t id = GrTextureGetId(rt);
    ASSERT_LT(id, b.table.Count());
    ASSERT_NE(b.table[id], nullptr);
    EXPECT_EQ(b.table[id]->pool, uint32_t{D3DPOOL_DEFAULT});
    EXPECT_NE(b.table[id]->flags & GR_TEX_RENDER_TARGET, 0u);
    GrDevSetRenderTarget(m_dev, nullptr, 1);
    GrDevEndFrame(m_dev);
    HandleClose(rt);
}

TEST_F(Dx9TexWineTest, BackBufferIsCopiedIntoATextureOfItsSize) {
    const GrColor colour = 0xFF10E070u;
    GrDevClear(m_dev, 1, &colour);
    const uint32_t size[2] = {64, 32};
    HGrTexture t = GrTextureCreateRenderTarget(size, 0);
    GrDevEndScene(m_dev);  // copies are made outside a scene
    EXPECT_TRUE(GrDevCopyBackBuffer(m_dev, t));
    GrDevEndFrame(m_dev);
    // Read the texture back as the render target (outside a scene).
    GrDevSetRenderTarget(m_dev, t, 0);
    std::vector<uint32_t> pixels(64 * 32, 0);
    GrDevReadPixels(m_dev, IMG_FORMAT_ARGB8888, size, pixels.data());
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0x10E070u);
    EXPECT_EQ(pixels[64 * 16 + 40] & 0xFFFFFFu, 0x10E070u);
    GrDevSetRenderTarget(m_dev, nullptr, 1);
    GrDevEndFrame(m_dev);
    HandleClose(t);
}

TEST_F(Dx9TexWineTest, Dxt1TextureIsUploadedIntoItsDeviceSurface) {
    // 8 x 8 DXT1: four blocks of different colours, one level.
    uint8_t blocks[32] = {
        0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0,  // red
        0xE0, 0x07, 0x00, 0x00, 0, 0, 0, 0,  // green
        0x1F, 0x00, 0x00, 0x00, 0, 0, 0, 0,  // blue
        0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0,  // white
    };
    uint8_t* table[2] = {blocks, nullptr};
    const uint32_t size[2] = {8, 8};
    HGrTexture t = GrTextureCreate(table, IMG_FORMAT_DXT1, size, 1, GR_TEX_SINGLE_LEVEL);
    GrDevTouchTextures(m_dev, 1, &t);
    GrDevEndFrame(m_dev);  // the used set (record 33) creates and fills the device copy
    Dx9TexBlock& b = Dx9Tex(m_d9);
    uint32_t id = GrTextureGetId(t);
    ASSERT_LT(id, b.table.Count());
    Dx9Texture* dt = b.table[id];
    ASSERT_NE(dt, nullptr);
    ASSERT_NE(dt->texture, nullptr);
    EXPECT_EQ(dt->format, uint32_t{IMG_FORMAT_DXT1});
    EXPECT_EQ(dt->bytes, 8u * 8u * 4u / 8u);
    EXPECT_TRUE(GrIdIsResident(GrDevGetDefaultId(), GR_ID_TEXTURE, id));
    auto* tex = static_cast<IDirect3DTexture9*>(dt->texture);
    D3DLOCKED_RECT r{};
    ASSERT_EQ(tex->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* p = static_cast<const uint8_t*>(r.pBits);
    EXPECT_EQ(std::memcmp(p, blocks, 16), 0);
    EXPECT_EQ(std::memcmp(p + r.Pitch, blocks + 16, 16), 0);
    tex->UnlockRect(0);
    // Closing the texture tells the device to drop its copy.
    HandleClose(t);
    GrDevEndFrame(m_dev);
    EXPECT_TRUE(id >= b.table.Count() || b.table[id] == nullptr);
}

TEST_F(Dx9TexWineTest, CubeTextureFacesAreUploaded) {
    // 8 x 8 ARGB 8888 faces of six colours, one level.
    const uint32_t colours[6] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u,
                                 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    std::vector<uint32_t> px[6];
    uint8_t* tables[6][2];
    uint8_t** faces[6];
    for (uint32_t f = 0; f < 6; ++f) {
        px[f].assign(64, colours[f]);
        tables[f][0] = reinterpret_cast<uint8_t*>(px[f].data());
        tables[f][1] = nullptr;
        faces[f] = tables[f];
    }
    const uint32_t size[2] = {8, 8};
    HGrTexture t = GrTextureCubeCreate(faces, IMG_FORMAT_ARGB8888, size, 1, GR_TEX_SINGLE_LEVEL);
    GrDevTouchTextures(m_dev, 1, &t);
    GrDevEndFrame(m_dev);
    Dx9TexBlock& b = Dx9Tex(m_d9);
    uint32_t id = GrTextureGetId(t);
    ASSERT_LT(id, b.table.Count());
    Dx9Texture* dt = b.table[id];
    ASSERT_NE(dt, nullptr);
    ASSERT_NE(dt->texture, nullptr);
    EXPECT_EQ(dt->kind, uint32_t{GR_TEX_KIND_CUBE});
    EXPECT_EQ(dt->texture->GetType(), D3DRTYPE_CUBETEXTURE);
    auto* cube = static_cast<IDirect3DCubeTexture9*>(dt->texture);
    for (uint32_t f = 0; f < 6; ++f) {
        D3DLOCKED_RECT r{};
        ASSERT_EQ(
            cube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &r, nullptr, D3DLOCK_READONLY),
            D3D_OK);
        const auto* row7 =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.pBits) + 7 * r.Pitch);
        EXPECT_EQ(static_cast<const uint32_t*>(r.pBits)[0], colours[f]) << f;
        EXPECT_EQ(row7[7], colours[f]) << f;
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0);
    }
    HandleClose(t);
    GrDevEndFrame(m_dev);
}

}  // namespace
