// The cloud layer: the disc, the terrain cut-out and the opacity, the
// five-height limit of the alpha textures and the drawn layers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Map/Env.h"
#include "Engine/Map/MapCloud.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "MapTestFixture.h"
#include "../graphics/GrTestDxt.h"

namespace {

class MapCloudTest : public MapTest {};

TEST_F(MapCloudTest, DiscRingsAndTriangles) {
    std::vector<EnvSkyVertex> v(ENV_CLOUD_VERTICES);
    std::vector<uint16_t> ix(ENV_CLOUD_INDICES);
    EnvCloudsBuildDisc(v.data(), ix.data());
    EXPECT_EQ(ENV_CLOUD_VERTICES, 169u);
    EXPECT_EQ(ENV_CLOUD_INDICES, 900u);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    // Ring r = 3 (t = 0.5): radius 14036, alpha (1 - 0.25) x 255 = 191.25 -> 191,
    // texture (cos a, sin a) x 0.25.
    const EnvSkyVertex& a = v[1 + 24 * 3];
    EXPECT_NEAR(a.x, 14036.0f, 0.01f);
    EXPECT_EQ(a.colour >> 24, 191u);
    EXPECT_NEAR(a.u, 0.25f, 1e-6f);
    // The rim (t = 1) is transparent.
    EXPECT_EQ(v[1 + 24 * 6 + 5].colour >> 24, 0u);
    const std::vector<uint16_t> fan(ix.begin(), ix.begin() + 3),
        close(ix.begin() + 69, ix.begin() + 72), ring(ix.begin() + 72, ix.begin() + 78);
    EXPECT_EQ(fan, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(close, (std::vector<uint16_t>{0, 24, 1}));
    EXPECT_EQ(ring, (std::vector<uint16_t>{1, 26, 2, 1, 25, 26}));
}

TEST_F(MapCloudTest, CutOutAndOpacity) {
    struct Alpha {
        float altitude, height, band;
        uint8_t alpha;
    };
    // L = H - 2 H b; 255 at or below L, falling to 0 at H.
    const Alpha alphas[] = {
        {400, 1000, 0.25f, 255}, {500, 1000, 0.25f, 255}, {750, 1000, 0.25f, 127},
        {1000, 1000, 0.25f, 0},  {3000, 1000, 0.25f, 0},  {999, 1000, 0.0f, 255},
        {1001, 1000, 0.0f, 0},
    };
    for (const Alpha& a : alphas)
        EXPECT_EQ(EnvCloudsAlpha(a.altitude, a.height, a.band), a.alpha) << a.altitude;
    struct Opacity {
        float cameraZ, height, factor, weight;
        uint8_t opacity;
    };
    // min(1, |-z - H| x 0.002)^2 x a x weight x 255, truncated.
    const Opacity opacities[] = {
        {-1500, 1000, 0.5f, 0.8f, 102},  // 1 x 0.4 x 255
        {-1300, 1000, 1.0f, 1.0f, 91},   // 0.6^2 x 255 = 91.8
        {-1000, 1000, 1.0f, 1.0f, 0},    // at the cloud height
    };
    for (const Opacity& o : opacities)
        EXPECT_EQ(EnvCloudsOpacity(o.cameraZ, o.height, o.factor, o.weight), o.opacity)
            << o.cameraZ;
}

TEST_F(MapCloudTest, AtMostFiveCloudHeightsGetAlphaTextures) {
    const MapRect rect{-3072.0f, -3072.0f, 3072.0f, 3072.0f};
    EnvState* env = EnvCreateDefault(&rect);
    ASSERT_NE(env, nullptr);
    const char16_t* texture = EnvNameAddRef(u"c.tex");
    // Seven zones: heights 100, 200, ..., 600 and 200 again (shared).
    const float heights[7] = {100, 200, 300, 400, 500, 600, 200};
    std::vector<EnvZone*> zones;
    for (float h : heights) {
        EnvZone* z = new EnvZone;
        z->settings = EnvDefaultSettings();
        z->settings.cloudTexture = texture;
        z->settings.cloudHeight = h;
        z->settings.cloudB = 0.5f;
        z->index = int32_t(zones.size());
        zones.push_back(z);
    }
    for (EnvZone* z : zones) env->zones.Append(z);
    MapCellGrid grid;
    grid.Construct(32, 32, false);
    for (uint32_t y = 0; y <= 32; ++y)
        for (uint32_t x = 0; x <= 32; ++x) *grid.Cell(x, y) = x < 16 ? 0.0f : -150.0f;
    EnvCloudsLoadAlpha(env->clouds, &grid);
    const float expect[5] = {100, 200, 300, 400, 500};
    for (uint32_t s = 0; s < 5; ++s) {
        EXPECT_EQ(env->clouds->heights[s], expect[s]) << s;
        EXPECT_NE(env->clouds->alpha[s], nullptr) << s;
    }
    EXPECT_EQ(MapLogCount("Maps can have a maximum of 5 cloud alpha textures."), 1);
    // The texture is half the grid's 33 samples rounded up: 32 x 32.
    uint32_t size[2] = {}, levels = 0, flags = 0;
    DdiTextureGetDesc(GrTextureGetId(env->clouds->alpha[0]), size, &levels, &flags);
    EXPECT_EQ(size[0], 32u);
    EXPECT_EQ(levels, 6u);  // 32 down to 1
    // Stored as DXT5. Height 100 with b 0.5: L = 100 - 2 x 100 x 0.5 = 0, so
    // texels over the grid's left half (altitude 0; texel x < 16 reads sample
    // x * 33 / 32 < 16) are 255 and those over the right (altitude 150, above
    // H) are 0. Each 4 x 4 block lies in one half.
    CIGrTexture2dData* data = IGrTexture2dGet(env->clouds->alpha[0]);
    ASSERT_EQ(data->m_format, uint32_t(IMG_FORMAT_DXT5));
    const uint8_t* blocks = data->m_levels[0];
    for (uint32_t bx = 0; bx < 8; ++bx)
        for (uint32_t by : {0u, 7u}) {
            const uint8_t* b = blocks + 16 * (by * 8 + bx);
            for (uint32_t i = 0; i < 16; ++i)
                EXPECT_EQ(GrTestDxt5Alpha(b, i), bx < 4 ? 255u : 0u) << bx << "," << by << " " << i;
        }
    env->zones.Clear();
    for (EnvZone* z : zones) delete z;
    EnvNameRelease(texture);
    grid.Destruct();
    EnvDestroy(env);
    EnvShutdown();
}

}  // namespace
