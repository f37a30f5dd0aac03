// Device textures of the Direct3D 8 back end over the recording device:
// the upload format choice against the display format, uploads, changed
// rectangles while lost, render-target creation and read-back, stage binding.

#include "DxResFixture.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

// Drives the texture code through raw records and direct calls, then checks both sides: what the
// recording device was asked to make, copy or bind, and what the test engine was asked to supply.
// A test first describes its textures by id in Engine().textures, since the device texture is made
// when the id is used or bound; Use triggers that through a record. SetUp admits every format, so
// a test narrows the masks itself. Setting m_dev.lost or m_dev.inBatch changes what the same kind
// of record does.
class DxTexTest : public DxResTest {
protected:
    void SetUp() override {
        DxResTest::SetUp();
        DxTexBlock& b = DxTex(&m_dev);
        // One bit per format, all set. The shift needs IMG_FORMAT_COUNT to stay below 32.
        b.textureMask = (1u << IMG_FORMAT_COUNT) - 1;
        b.renderTargetMask = (1u << IMG_FORMAT_COUNT) - 1;
    }
    // Makes the device texture of id through record 33.
    DxTexture* Use(uint32_t id) {
        // The last word has one bit per id, so this helper serves ids 0 to 31.
        std::vector<uint32_t> rec = {16, 33, 1, 1u << id};
        EXPECT_EQ(DxTexMarkUsed(&m_dev, rec.data()), 0u);
        DxTexBlock& b = DxTex(&m_dev);
        return id < b.table.Count() ? b.table[id] : nullptr;
    }
};

TEST_F(DxTexTest, UploadFormatFollowsTheDisplayFormatForOpaqueTargets) {
    const uint32_t rt = GR_TEX_RENDER_TARGET;
    // Pairs of format and bits per pixel in order of preference: the first is taken unless a rule
    // excludes it.
    const std::vector<std::pair<uint32_t, uint32_t>> opaque = {{IMG_FORMAT_RGB565, 16},
                                                               {IMG_FORMAT_XRGB8888, 32}};
    const std::vector<std::pair<uint32_t, uint32_t>> alpha = {{IMG_FORMAT_ARGB4444, 16},
                                                              {IMG_FORMAT_ARGB8888, 32}};
    // DXT1 is passed over when the flag GR_TEX_NO_DXT1_ALPHA meets the compat value 0x100000. The
    // flag with 0x200000, or 0x100000 without the flag, still gives DXT1.
    const std::vector<std::pair<uint32_t, uint32_t>> dxt = {{IMG_FORMAT_DXT1, 4},
                                                            {IMG_FORMAT_DXT3, 8}};
    // format is what the DxTexture records, d3d what the device is asked for. With IMG_FORMAT_NONE
    // a texture is still created, so d3d has a value there too.
    struct Case {
        uint32_t flags, compat;
        std::vector<std::pair<uint32_t, uint32_t>> candidates;
        uint32_t targetMask;
        uint32_t format;
        D3DFORMAT d3d;
    } cases[] = {
        // On an X8R8G8B8 display an opaque target skips RGB 565 although the mask allows it.
        {rt, 0, opaque, ~0u, IMG_FORMAT_XRGB8888, D3DFMT_X8R8G8B8},
        {0, 0, opaque, ~0u, IMG_FORMAT_RGB565, D3DFMT_R5G6B5},
        {rt, 0, alpha, ~0u, IMG_FORMAT_ARGB4444, D3DFMT_A4R4G4B4},
        // The display's format must still be in the render-target mask.
        {rt, 0, opaque, ~(1u << IMG_FORMAT_XRGB8888), IMG_FORMAT_NONE, D3DFMT_A4R4G4B4},
        {GR_TEX_NO_DXT1_ALPHA, 0x100000, dxt, ~0u, IMG_FORMAT_DXT3, D3DFMT_DXT3},
        {GR_TEX_NO_DXT1_ALPHA, 0x200000, dxt, ~0u, IMG_FORMAT_DXT1, D3DFMT_DXT1},
        {0, 0x100000, dxt, ~0u, IMG_FORMAT_DXT1, D3DFMT_DXT1},
    };
    // A new id for each case, so that none meets a device texture made under another case's
    // settings.
    uint32_t id = 1;
    for (const Case& c : cases) {
        m_dev.adapter.compat = c.compat;
        DxTex(&m_dev).renderTargetMask = c.targetMask & ((1u << IMG_FORMAT_COUNT) - 1);
        Engine().textures[id] = {GR_TEX_KIND_2D, 16, 16, 1, c.flags, c.candidates, 0};
        RecTextureCreates().clear();
        DxTexture* t = Use(id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->format, c.format) << id;
        ASSERT_EQ(RecTextureCreates().size(), 1u);
        const RecTextureCreate& made = RecTextureCreates()[0];
        EXPECT_EQ(made.format, c.d3d) << id;
        if (c.format == IMG_FORMAT_NONE) {
            // No format: an unfilled 4 x 4 stand-in that is no render target.
            EXPECT_EQ(made.width, 4u);
            EXPECT_EQ(made.levels, 1u);
            EXPECT_EQ(made.pool, D3DPOOL_MANAGED);
            EXPECT_EQ(t->flags & rt, 0u);
        } else {
            // Direct3D 8 allows render targets only in the default pool.
            EXPECT_EQ(made.pool, (c.flags & rt) ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED);
            EXPECT_EQ(made.usage, (c.flags & rt) ? DWORD{D3DUSAGE_RENDERTARGET} : 0u);
        }
        ++id;
    }
}

// Each of the three levels is asked of the engine once, largest first, but residence is reported
// once for the whole texture. The expected size is 512 * 4 / 3 = 682.67, cut to 682.
TEST_F(DxTexTest, TexturesUploadEveryLevelAndReportResidence) {
    Engine().textures[3] = {GR_TEX_KIND_2D, 16, 8, 3, 0, {{IMG_FORMAT_ARGB8888, 32}}, 0x11223344};
    DxTexture* t = Use(3);
    ASSERT_NE(t, nullptr);
    using Pair = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(Engine().blts, (std::vector<Pair>{{3, 0}, {3, 1}, {3, 2}}));
    EXPECT_EQ(Engine().resident, (std::vector<Pair>{{GR_ID_TEXTURE, 3}}));
    auto* tex = static_cast<CRecTexture*>(RecTextureCreates().at(0).texture);
    EXPECT_EQ(tex->memory[0][0], 0x11223344u);
    EXPECT_EQ(tex->memory[2][0], 0x11223344u);
    // 32 bits x 16 x 8 / 8 = 512 bytes, four thirds with mip levels.
    EXPECT_EQ(t->bytes, 682u);
    EXPECT_EQ(DxTex(&m_dev).usedBytes, 0u) << "uses in the frame of creation add nothing";
}

TEST_F(DxTexTest, ChangedRectanglesWhileLostLeaveTheTexture) {
    Engine().textures[5] = {GR_TEX_KIND_2D, 16, 16, 1, 0, {{IMG_FORMAT_ARGB8888, 32}}, 0};
    DxTexture* t = Use(5);
    ASSERT_NE(t, nullptr);
    auto* tex = static_cast<CRecTexture*>(RecTextureCreates().at(0).texture);
    // Seven words, 28 bytes: record 34 for id 5 with left 2, top 3, right 40 and bottom 9. It is
    // sent once while lost and once after, and answers 0 both times, so the return value does not
    // tell whether anything was copied.
    std::vector<uint32_t> rec = {28, 34, 5, 2, 3, 40, 9};
    m_dev.lost = true;
    EXPECT_EQ(DxTexUpdate(&m_dev, rec.data()), 0u);
    EXPECT_EQ(DxTex(&m_dev).table[5], t) << "the device texture stays";
    EXPECT_EQ(t->texture, static_cast<IDirect3DBaseTexture8*>(tex));
    EXPECT_TRUE(Engine().bltRects.empty());
    // Used ids while lost make nothing either.
    Engine().textures[6] = Engine().textures[5];
    std::vector<uint32_t> used = {16, 33, 1, 1u << 6};
    EXPECT_EQ(DxTexMarkUsed(&m_dev, used.data()), 0u);
    EXPECT_EQ(RecTextureCreates().size(), 1u);

    m_dev.lost = false;
    EXPECT_EQ(DxTexUpdate(&m_dev, rec.data()), 0u);
    // The right edge is clamped to the width.
    using Rect = std::array<uint32_t, 4>;
    EXPECT_EQ(Engine().bltRects, (std::vector<Rect>{{2, 3, 16, 9}}));
    // The dirty rectangle on the device texture must match the clamped copy, not the 40 in the
    // record.
    ASSERT_EQ(tex->dirty.size(), 1u);
    EXPECT_EQ(tex->dirty[0].right, 16);
    EXPECT_EQ(tex->dirty[0].bottom, 9);
}

TEST_F(DxTexTest, RenderTargetsMakeRoomFirstAndReadBackThroughCopyRects) {
    // Gives the device an index buffer, so that there is one to keep or drop. Its pointer is saved
    // at once, because the allocation must not be read after the buffers are gone.
    DxBufferAlloc* a = DxAllocIndices(&m_dev, 3, false);
    ASSERT_NE(a, nullptr);
    void* buffer = a->owner->indices;
    Engine().textures[2] = {
        GR_TEX_KIND_2D, 8, 4, 1, GR_TEX_RENDER_TARGET, {{IMG_FORMAT_XRGB8888, 32}}, 0};
    Engine().textures[3] = Engine().textures[2];
    // Inside a batch the buffers stay.
    m_dev.inBatch = true;
    ASSERT_NE(Use(3), nullptr);
    EXPECT_TRUE(Called("ResourceManagerDiscardBytes 0"));
    EXPECT_NE(m_dev.buffers, nullptr);
    m_dev.inBatch = false;
    // Outside a batch they go, even though the creation succeeds.
    RecCalls() = RecLog{};
    ASSERT_NE(Use(2), nullptr);
    EXPECT_TRUE(Called("ResourceManagerDiscardBytes 0"));
    EXPECT_EQ(m_dev.buffers, nullptr);
    EXPECT_EQ(RecCalls().bufferReleases, std::vector<void*>{buffer});
    EXPECT_EQ(RecTextureCreates().size(), 2u) << "one attempt each";

    // Read-back: the level-0 surface goes into a system-memory copy by CopyRects.
    uint32_t format = 0, size[2] = {};
    IDirect3DSurface8* s = nullptr;
    EXPECT_EQ(DxTexGetSurface(&m_dev, 2, 1, 1, &format, size, &s), 0u);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(format, uint32_t{IMG_FORMAT_XRGB8888});
    EXPECT_EQ(size[0], 8u);
    ASSERT_EQ(RecCalls().copies.size(), 1u);
    EXPECT_EQ(RecCalls().copies[0].dst, static_cast<void*>(s));
    EXPECT_TRUE(RecCalls().copies[0].rects.empty());
    const RecTextureCreate& staging = RecTextureCreates().back();
    EXPECT_EQ(staging.pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(staging.levels, 1u);
    // The caller owns the returned surface. s keeps its old value after this, so the null check in
    // the loop shows that a failed call overwrites it.
    s->Release();
    struct Case {
        HRESULT copy;
        uint32_t code;
    } cases[] = {{D3DERR_DEVICELOST, 2}, {D3DERR_NOTAVAILABLE, 7}, {D3DERR_DRIVERINTERNALERROR, 3}};
    for (const Case& c : cases) {
        RecD3D().copyRectsResult = c.copy;
        EXPECT_EQ(DxTexGetSurface(&m_dev, 2, 1, 1, &format, size, &s), c.code);
        EXPECT_EQ(s, nullptr);
    }
    EXPECT_TRUE(m_dev.driverError);
    m_dev.driverError = false;
    RecD3D().copyRectsResult = S_OK;
    // A target that could not be made answers 8; a texture that is none answers 7.
    Engine().textures[4] = Engine().textures[2];
    // Entry 4 is a copy of the working target 2, so the answer 8 comes from the refused creation
    // and not from the description.
    RecD3D().textureResults = {E_OUTOFMEMORY};
    EXPECT_EQ(DxTexGetSurface(&m_dev, 4, 0, 1, &format, size, &s), 8u);
    Engine().textures[7] = {GR_TEX_KIND_2D, 8, 8, 1, 0, {{IMG_FORMAT_ARGB8888, 32}}, 0};
    EXPECT_EQ(DxTexGetSurface(&m_dev, 7, 0, 1, &format, size, &s), 7u);
}

TEST_F(DxTexTest, StagesBindOnlyWhatChangedWithTheTextureSetDistance) {
    for (uint32_t id : {1u, 2u, 3u})
        Engine().textures[id] = {GR_TEX_KIND_2D, 8, 8, 1, 0, {{IMG_FORMAT_ARGB8888, 32}}, 0};
    float nearest = 12.5f;
    uint32_t set[4] = {16, 22, 9, 0};
    // Copies the bits of the float into the record; an assignment would convert 12.5 to the
    // integer 12.
    std::memcpy(&set[3], &nearest, 4);
    m_dev.draw.texSet = set;
    const uint32_t none = 0xFFFFFFFFu;
    const uint32_t first[3] = {1, 2, 3};
    // No Use comes first: binding makes the device textures itself. The second, identical call
    // must set nothing.
    DxTexBindStages(&m_dev, 3, first);
    DxTexBindStages(&m_dev, 3, first);
    DxTexBlock& b = DxTex(&m_dev);
    EXPECT_EQ(b.table[1]->bindValue, 12.5f);
    const uint32_t second[2] = {1, none};
    // A count of 2 leaves stage 2 out and the list empties stage 1, so both are unbound, while
    // texture 1 stays on stage 0.
    DxTexBindStages(&m_dev, 2, second);
    std::vector<DWORD> stages;
    std::vector<bool> bound;
    for (const auto& [stage, tex] : RecCalls().textures) {
        stages.push_back(stage);
        bound.push_back(tex != nullptr);
    }
    // 2, 1, 0 bound once; then 2 and 1 unbound from the top; 0 untouched.
    EXPECT_EQ(stages, (std::vector<DWORD>{2, 1, 0, 2, 1}));
    EXPECT_EQ(bound, (std::vector<bool>{true, true, true, false, false}));
    RecCalls() = RecLog{};
    DxTexUnbindStages(&m_dev);
    ASSERT_EQ(RecCalls().textures.size(), 1u);
    EXPECT_EQ(RecCalls().textures[0].first, 0u);
    // set is a local array, so the device must not keep its address past the end of the test.
    m_dev.draw.texSet = nullptr;
}

}  // namespace
