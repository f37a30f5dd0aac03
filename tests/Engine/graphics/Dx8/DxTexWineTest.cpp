// The real "d3d8.dll" under the test display: a texture is uploaded and read
// back, and a render-target texture is cleared and read back through CopyRects
// (the real buffers: GrDxBackEndTests.h).

#include "DxResFixture.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

// Tests describe a texture by filling Engine().textures[id] first and then asking the back end for
// it: the callbacks below read that table, and at() throws on an id that was never entered. Where
// Direct3D 8 is not available, SetUp stops and no test body runs.
class DxTexWineTest : public DxTest {
protected:
    void SetUp() override {
        DxTest::SetUp();
        Engine() = ResEngine{};
        m_cb = *RecCallbacks();
        m_cb.textureGetKind = [](uint32_t id) { return Engine().textures.at(id).kind; };
        m_cb.textureGetDesc = [](uint32_t id, uint32_t size[2], uint32_t* levels, uint32_t* flags) {
            const ResTexture& t = Engine().textures.at(id);
            size[0] = t.width;
            size[1] = t.height;
            *levels = t.levels;
            *flags = t.flags;
        };
        m_cb.textureGetUploadFormat = [](uint32_t id, uint32_t index, uint32_t* format,
                                         uint32_t* bits) -> uint32_t {
            const ResTexture& t = Engine().textures.at(id);
            if (index >= t.candidates.size()) return 0;
            *format = t.candidates[index].first;
            *bits = t.candidates[index].second;
            return 1;
        };
        // 32-bit texels of the texture's fill value.
        m_cb.textureBlt = [](uint32_t id, void* dst, uint32_t, uint32_t pitch, uint32_t level) {
            const ResTexture& t = Engine().textures.at(id);
            // Each level halves the size but never goes below one texel: 16x8 at level 4 would be
            // 1x0 and becomes 1x1. Rows are stepped by pitch, not by w * 4, because a locked
            // surface may pad its rows.
            uint32_t w = std::max(t.width >> level, 1u), h = std::max(t.height >> level, 1u);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    std::memcpy(static_cast<uint8_t*>(dst) + size_t{y} * pitch + x * 4, &t.fill, 4);
        };
        // The system's library, clock, sleep and video-memory query; the device
        // made by the creation and settings records.
        DxSetHooks(nullptr);
        // The size must be in the settings before the records run. The back-buffer copy at the end
        // of the test relies on 64x32.
        Front().Set(DX_MODE_WINDOWED, DX_SET_WIDTH, 64);
        Front().Set(DX_MODE_WINDOWED, DX_SET_HEIGHT, 32);
        ASSERT_EQ(RecBuf().Create(0).Run(1), 0u);
        ASSERT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), 0u);
        m_d = DxDdiGetDevice(1);
        ASSERT_NE(m_d, nullptr);
        ASSERT_NE(m_d->d3d, nullptr) << "Direct3D 8 is not available (is Mesa installed for Wine?)";
        // The device keeps a pointer to m_cb, so the table has to outlive it; TearDown destroys
        // the device while the fixture's members still exist.
        m_d->cb = &m_cb;
    }
    void TearDown() override {
        // The destruction record (through the fixture) releases the textures and buffers.
        DxTest::TearDown();
        // Destroying the window can leave WM_QUIT and other messages in this thread's queue, where
        // the next test would find them.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    DxTexture* Use(uint32_t id) {
        // The last word is a mask with one bit per texture, so id must be below 32; id 1 gives 2.
        std::vector<uint32_t> rec = {16, 33, 1, 1u << id};
        EXPECT_EQ(DxTexMarkUsed(m_d, rec.data()), 0u);
        return DxTex(m_d).table[id];
    }
    // The 32-bit pixels of a surface, by row.
    static std::vector<uint32_t> Pixels(IDirect3DSurface8* s) {
        D3DSURFACE_DESC desc{};
        EXPECT_EQ(s->GetDesc(&desc), S_OK);
        D3DLOCKED_RECT r{};
        std::vector<uint32_t> out;
        if (FAILED(s->LockRect(&r, nullptr, D3DLOCK_READONLY))) return out;
        for (uint32_t y = 0; y < desc.Height; ++y) {
            // Pitch is in bytes and the pointer steps by 4: with a pitch of 64, row 2 starts at
            // element 2 * 64 / 4 = 32. This holds for 32-bit formats only.
            const auto* row = static_cast<const uint32_t*>(r.pBits) + size_t{y} * r.Pitch / 4;
            out.insert(out.end(), row, row + desc.Width);
        }
        s->UnlockRect();
        return out;
    }
    DdiCallbacks m_cb{};
    DxDevice* m_d = nullptr;
};

TEST_F(DxTexWineTest, TexturesAndRenderTargetsReadBack) {
    const DxTexBlock& b = DxTex(m_d);
    ASSERT_TRUE((b.textureMask >> IMG_FORMAT_ARGB8888) & 1) << std::hex << b.textureMask;

    Engine().textures[1] = {GR_TEX_KIND_2D, 8, 8, 1, 0, {{IMG_FORMAT_ARGB8888, 32}}, 0xFF336699};
    DxTexture* t = Use(1);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->texture, nullptr);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(static_cast<IDirect3DTexture8*>(t->texture)->GetSurfaceLevel(0, &level), S_OK);
    EXPECT_EQ(Pixels(level), std::vector<uint32_t>(64, 0xFF336699u));
    level->Release();

    // A render target in the display's own format, cleared through the device.
    const uint32_t target =
        m_d->displayMode.Format == D3DFMT_X8R8G8B8 ? IMG_FORMAT_XRGB8888 : IMG_FORMAT_ARGB8888;
    Engine().textures[2] = {GR_TEX_KIND_2D, 16, 8, 1, GR_TEX_RENDER_TARGET, {{target, 32}}, 0};
    uint32_t format = 0, size[2] = {};
    IDirect3DSurface8* surface = nullptr;
    // Third argument 0 asks for the surface to render to; the later call with 1 returns one that
    // can be locked and read.
    ASSERT_EQ(DxTexGetSurface(m_d, 2, 0, 1, &format, size, &surface), 0u);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(format, target);
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* depth = nullptr;
    // Both getters add a reference. The old pair is needed again because binding the texture with
    // a null depth surface detaches the back buffer and its depth buffer, and the later clear
    // record expects them back.
    ASSERT_EQ(m_d->d3d->GetRenderTarget(&back), S_OK);
    ASSERT_EQ(m_d->d3d->GetDepthStencilSurface(&depth), S_OK);
    ASSERT_EQ(m_d->d3d->SetRenderTarget(surface, nullptr), S_OK);
    ASSERT_EQ(m_d->d3d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF20A040u, 1.0f, 0), S_OK);
    ASSERT_EQ(m_d->d3d->SetRenderTarget(back, depth), S_OK);
    back->Release();
    depth->Release();
    surface->Release();

    IDirect3DSurface8* copy = nullptr;
    ASSERT_EQ(DxTexGetSurface(m_d, 2, 1, 1, &format, size, &copy), 0u);
    ASSERT_NE(copy, nullptr);
    std::vector<uint32_t> pixels = Pixels(copy);
    copy->Release();
    // 16 * 8 pixels. Without this check an empty result would pass the loop below.
    ASSERT_EQ(pixels.size(), 128u);
    // The top byte is masked off, since an X8 format does not define it.
    for (uint32_t p : pixels) EXPECT_EQ(p & 0xFFFFFF, 0x20A040u);

    // Record 3 copies the cleared back buffer into a texture of its size and format.
    if (m_d->displayMode.Format != D3DFMT_X8R8G8B8) return;
    Engine().textures[3] = {GR_TEX_KIND_2D, 64, 32, 1, 0, {{IMG_FORMAT_XRGB8888, 32}}, 0};
    // The colour differs from the fill value 0 of texture 3 and from the earlier clear, so only
    // this copy can produce it.
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0xFF4080C0u}).Op(DDI_OP_COPY_BACK_BUFFER, {3}).Run(1),
              0u);
    DxTexture* t3 = DxTex(m_d).table[3];
    ASSERT_NE(t3, nullptr);
    ASSERT_EQ(static_cast<IDirect3DTexture8*>(t3->texture)->GetSurfaceLevel(0, &level), S_OK);
    pixels = Pixels(level);
    level->Release();
    ASSERT_EQ(pixels.size(), 64u * 32u);
    for (uint32_t p : {pixels.front(), pixels[64 * 16 + 32], pixels.back()})
        EXPECT_EQ(p & 0xFFFFFF, 0x4080C0u);
}

}  // namespace
