// Texture sheets: placements of the rectangle packer, merging on release,
// the fit probe, copies into the sheet and allocations that outlive it.

#include "Engine/graphics/GrTexSheet.h"
#include "GrTexFixture.h"

namespace {

using namespace grtex_test;

using Rect = std::vector<uint32_t>;

class GrTexSheetTest : public GrTexTest {
protected:
    void TearDown() override {
        for (HGrTexture t : m_cells) HandleClose(t);
        m_cells.clear();
        if (m_sheet) HandleClose(m_sheet);
        GrTexTest::TearDown();
    }
    HGrTextureSheet Sheet256() {
        const uint32_t size[2] = {256, 256};
        m_sheet = GrTextureSheetCreate(size);
        return m_sheet;
    }
    // Allocates w x h; the rectangle, or an empty one when it does not fit.
    Rect Alloc(uint32_t w, uint32_t h, HGrTexture* out = nullptr) {
        const uint32_t size[2] = {w, h};
        uint32_t r[4] = {9, 9, 9, 9};
        HGrTexture t = GrTextureSheetAlloc(m_sheet, size, r);
        if (out) *out = t;
        if (t == 0) return {};
        m_cells.push_back(t);
        return Rect(r, r + 4);
    }
    void Free(HGrTexture t) {
        for (size_t i = 0; i < m_cells.size(); ++i)
            if (m_cells[i] == t) m_cells.erase(m_cells.begin() + static_cast<long>(i));
        HandleClose(t);
    }
    uint32_t CanFit(uint32_t w, uint32_t h) {
        const uint32_t size[2] = {w, h};
        return GrTextureSheetCanFit(m_sheet, size);
    }
    HGrTextureSheet m_sheet = 0;
    std::vector<HGrTexture> m_cells;
};

// Placements worked by hand from the split rule: the first request cuts the
// root across; a request as high as a row cuts that row down.
TEST_F(GrTexSheetTest, FirstPlacementsAndMergeOnRelease) {
    Sheet256();
    HGrTexture a = 0, b = 0;
    EXPECT_EQ(Alloc(256, 64), (Rect{0, 0, 256, 64}));
    EXPECT_EQ(Alloc(64, 64, &a), (Rect{0, 64, 64, 128}));
    EXPECT_EQ(Alloc(64, 64, &b), (Rect{64, 64, 128, 128}));
    EXPECT_EQ(Alloc(256, 192), Rect{});  // larger than what is left
    Free(a);
    Free(b);
    EXPECT_EQ(Alloc(256, 192), (Rect{0, 64, 256, 256}));
    EXPECT_EQ(GrTextureSheetIsFull(m_sheet), 1u);
    EXPECT_EQ(Alloc(4, 4), Rect{});
}

TEST_F(GrTexSheetTest, CanFitLooksAtTheTreeEvenForLargeRequests) {
    // Three full-width rows leave 256 x 64 = 16384 texels, a quarter of the
    // sheet and as many as 128 x 128 needs, but no room 128 high.
    Sheet256();
    for (int i = 0; i < 3; ++i) Alloc(256, 64);
    EXPECT_EQ(CanFit(128, 128), 0u);
    EXPECT_EQ(Alloc(128, 128), Rect{});
    EXPECT_EQ(CanFit(256, 65), 0u);  // more than is left
    // A probe that fits leaves the tree as it was: the same place is given next.
    EXPECT_EQ(CanFit(64, 64), 1u);
    EXPECT_EQ(CanFit(256, 64), 1u);
    EXPECT_EQ(Alloc(256, 64), (Rect{0, 192, 256, 256}));
    EXPECT_EQ(GrTextureSheetIsFull(m_sheet), 1u);
}

TEST_F(GrTexSheetTest, AllocationsAreViewsOfOneSheetTexture) {
    Sheet256();
    HGrTexture a = 0, b = 0;
    Alloc(32, 32, &a);
    Alloc(32, 32, &b);
    HGrTexture whole = Keep(GrTextureSheetGetTexture(m_sheet));
    EXPECT_EQ(GrTextureGetId(a), GrTextureGetId(whole));
    EXPECT_EQ(GrTextureGetId(b), GrTextureGetId(whole));
    Desc d = Describe(whole);
    EXPECT_EQ(d.w, 256u);
    EXPECT_EQ(d.levels, 1u);
    EXPECT_EQ(d.flags & 0x10000u, 0x10000u);  // impostor sheets are render targets
}

TEST_F(GrTexSheetTest, AllocationsOutliveTheSheet) {
    Sheet256();
    HGrTexture a = 0;
    Alloc(16, 16, &a);
    HandleClose(m_sheet);
    m_sheet = 0;
    EXPECT_EQ(GrTextureLiveCount(), 1u);  // the allocation still views the texture
    Free(a);
    EXPECT_EQ(GrTextureLiveCount(), 0u);
}

TEST_F(GrTexSheetTest, CopiesLandInTheirRectangles) {
    // A font-style sheet: one level, copies from memory.
    const uint32_t size[2] = {64, 64};
    CIGrTextureSheet* sheet = IGrTextureSheetCreate(size, IMG_FORMAT_ARGB8888, GR_TEX_SINGLE_LEVEL);
    std::vector<uint32_t> img(8 * 8);
    for (uint32_t i = 0; i < img.size(); ++i) img[i] = 0xFF000000u | (i * 0x010203u);
    uint8_t* table[2] = {reinterpret_cast<uint8_t*>(img.data()), nullptr};
    const uint32_t imgSize[2] = {8, 8};
    const uint32_t glyph[2] = {6, 5};  // the top-left 6 x 5 of the image
    uint32_t r1[4], r2[4];
    CIGrTextureRef* g1 =
        IGrTextureSheetAllocCopy(sheet, glyph, table, IMG_FORMAT_ARGB8888, imgSize, 1, r1);
    ASSERT_NE(g1, nullptr);
    const uint32_t id = g1->Data()->Id();
    uint32_t dim[2], levels, flags;
    DdiTextureGetDesc(id, dim, &levels, &flags);  // a device takes the texture
    CIGrTextureRef* g2 =
        IGrTextureSheetAllocCopy(sheet, glyph, table, IMG_FORMAT_ARGB8888, imgSize, 1, r2);
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(IGrTextureSheetRemaining(sheet), 64u * 64 - 2 * 30);
    std::vector<uint32_t> px(64 * 64);
    DdiTextureBlt(id, px.data(), IMG_FORMAT_ARGB8888, 64 * 4, 0);
    for (const uint32_t* r : {r1, r2}) {
        EXPECT_EQ(r[2] - r[0], 6u);
        EXPECT_EQ(r[3] - r[1], 5u);
        uint32_t wrong = 0;
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 6; ++x)
                wrong += px[(r[1] + y) * 64 + r[0] + x] != img[y * 8 + x];
        EXPECT_EQ(wrong, 0u);
    }
    // The second copy came after a device took the texture: a changed rectangle.
    const uint32_t* changed = static_cast<CIGrTexture2dData*>(g2->Data())->m_rect;
    EXPECT_EQ(Rect(changed, changed + 4), Rect(r2, r2 + 4));
    IGrTextureSheetDelete(sheet);
    g1->Release();
    g2->Release();
}

}  // namespace
