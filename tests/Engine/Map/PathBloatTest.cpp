// The bloat of a stored Path chunk: flat ground without a terrain walk grid,
// a collision wall the build cuts the ground with, the checksum flag, and
// damaged stored chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Crc.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/MapSmall.h"
#include "Engine/Map/Path.h"
#include "Engine/Map/PathData.h"
#include "PathTestChunk.h"

namespace {

// The stored form: magic, u8 12, V, tag 7 with the seeds, tag 14, tag 255.
std::vector<uint8_t> pStored(const std::vector<std::pair<float, float>>& seeds, uint32_t checksum,
                             uint32_t value = 7) {
    Array<uint8_t> a;
    ByteWriter w(&a);
    w.U32(PATH_CHUNK_MAGIC);
    w.U8(12);
    w.U32(value);
    w.U8(7);
    w.U16(uint32_t(seeds.size()));
    for (auto& s : seeds) {
        w.F32(s.first);
        w.F32(s.second);
    }
    w.U8(14);
    w.U32(checksum);
    w.U8(0);
    w.U8(255);
    return std::vector<uint8_t>(a.Data(), a.Data() + a.Count());
}

// A collision set of one wall polyline (no portal edges).
CollSet* pWall(std::vector<std::pair<int32_t, int32_t>> points) {
    Array<uint8_t> a;
    ByteWriter w(&a);
    w.U32(0xFA9A8550u);
    w.U8(0);
    w.U16(1);
    w.U16(uint32_t(points.size()));
    w.U8(uint32_t(points.size()));
    for (auto& p : points) {
        w.U32(uint32_t(p.first));
        w.U32(uint32_t(p.second));
        w.U8(0);
    }
    return CollImport(a.Count(), a.Data(), 1);
}

MapBloatContext pContext() {
    MapBloatContext c{};
    c.rect = {-3072, -3072, 3072, 3072};
    c.paramFlags = 3u << 24;
    return c;
}

// The CRC-32 of the payloads of tags 8 and 13 XORed, read from the sections.
uint32_t pChecksum(const Array<uint8_t>& out) {
    ByteReader r(out.Data(), out.Count());
    r.Skip(12);
    uint32_t sum = 0;
    while (r.Ok() && !r.AtEnd()) {
        uint32_t tag = r.U8(), length = r.U32();
        const uint8_t* p = r.Cursor();
        if (!r.Skip(length)) break;
        if (tag == 8 || tag == 13) sum ^= CrcCompute(0, p, length);
    }
    return sum;
}

TEST(PathBloat, FlatGroundAndAWallImportAndRoute) {
    MapBloatContext c = pContext();
    // Crossing the ground's top outline, down to (0, -2000).
    c.collision = pWall({{0, 4000}, {0, -2000}});
    ASSERT_NE(c.collision, nullptr);
    std::vector<uint8_t> stored = pStored({{-1000, 2000}}, 0);
    Array<uint8_t> out;
    ASSERT_EQ(PathBloat(3, &c, c.paramFlags, uint32_t(stored.size()), stored.data(), &out), 1u);
    const uint32_t guid[4] = {1, 2, 3, 4};
    PathContext* ctx = PathImport(guid, out.Count(), out.Data());
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(ctx->data->maps.Count(), 1u);
    // The seed (-1000, 2000) is kept, quantised, as the plane's point.
    ASSERT_EQ(ctx->data->maps[0].seedCount, 1u);
    EXPECT_EQ(ctx->data->maps[0].seeds[0].x, -1000.0f);
    // The stored checksum 0 differs from the built one.
    EXPECT_EQ(PathIsChecksumValid(ctx), 0u);
    PathPoint route[32];
    uint32_t n = 0;
    PathPoint from{-1000, 2000, 0, nullptr};
    PathFindPath(ctx, from, {1000, 2000, 0, nullptr}, 1e7f, 32, &n, route);
    ASSERT_GE(n, 2u);
    EXPECT_EQ(route[n - 1].x, 1000.0f);
    // Round the wall's lower end (0, -2000): 2 x |(1000, 4000)|.
    EXPECT_NEAR(PathTestRouteLength(from, route, n), 2 * std::hypot(1000.0, 4000.0), 1.0);
    PathDestroy(ctx);
    // The same chunk with the checksum that the build gives carries no mismatch.
    uint32_t sum = pChecksum(out);
    std::vector<uint8_t> matching = pStored({{-1000, 2000}}, sum);
    Array<uint8_t> again;
    ASSERT_EQ(PathBloat(3, &c, c.paramFlags, uint32_t(matching.size()), matching.data(), &again),
              1u);
    ctx = PathImport(guid, again.Count(), again.Data());
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(PathIsChecksumValid(ctx), 1u);
    PathDestroy(ctx);
    CollFree(c.collision);
}

TEST(PathBloat, DamagedStoredChunksFail) {
    MapBloatContext c = pContext();
    std::vector<uint8_t> good = pStored({{0, 0}}, 0);
    std::vector<std::vector<uint8_t>> bad = {
        pStored({{0, 0}}, 0, 0xFFFFFFFFu),                      // header value
        std::vector<uint8_t>(good.begin(), good.begin() + 8),   // header cut
        std::vector<uint8_t>(good.begin(), good.begin() + 15),  // seeds cut
        std::vector<uint8_t>(good.begin(), good.end() - 1),     // no end tag
        pStored({{200000, 0}}, 0),                              // seed off every grid
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        Array<uint8_t> out;
        EXPECT_EQ(PathBloat(3, &c, c.paramFlags, uint32_t(bad[i].size()), bad[i].data(), &out), 0u)
            << i;
    }
    std::vector<uint8_t> magic = good;
    magic[0] ^= 1;
    Array<uint8_t> out;
    EXPECT_EQ(PathBloat(3, &c, c.paramFlags, uint32_t(magic.size()), magic.data(), &out), 0u);
}

}  // namespace
