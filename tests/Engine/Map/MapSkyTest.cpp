// The sky: the dome, the layer sort and its key, the weights the environment
// hands over and the models the map draws with its levelled camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Engine/Map/Env.h"
#include "Engine/Map/MapSky.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrMatDesc.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "MapTestFixture.h"
#include "MapTestLog.h"

namespace {

const char16_t kNames[] =
    u"cloud.tex\0sky1.tex\0sky2.tex\0sky3.tex\0sun.tex\0base.tex\0bump.tex\0extra.tex\0";
const MapRect kRect{-3072.0f, -3072.0f, 3072.0f, 3072.0f};

class MapSkyTest : public MapTest {
protected:
    void TearDown() override {
        // The programmable sky registers its named constants.
        GrMatConstShutdown();
        MapTest::TearDown();
    }
};

std::vector<int32_t> Order(const Array<EnvLayerWeight>& a) {
    std::vector<int32_t> out;
    for (const EnvLayerWeight& e : a) out.push_back(e.index);
    return out;
}

TEST_F(MapSkyTest, DomeRingsAndTriangles) {
    std::vector<EnvSkyVertex> v(ENV_SKY_VERTICES);
    std::vector<uint16_t> ix(ENV_SKY_INDICES);
    EnvSkyBuildDome(1000.0f, v.data(), ix.data());
    EXPECT_EQ(ENV_SKY_VERTICES, 264u);
    EXPECT_EQ(ENV_SKY_INDICES, 1380u);
    // Ring 5 (h 1, r 1, v 0.25), k = 0: (R, 0, -R), grey (0.75^2 x 255 = 143.4) 143, u 1.
    const EnvSkyVertex& a = v[24 * 5];
    EXPECT_FLOAT_EQ(a.x, 1000.0f);
    EXPECT_NEAR(a.y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(a.z, -1000.0f);
    EXPECT_EQ(a.colour, 0xFF8F8F8Fu);
    EXPECT_EQ(a.u, 1.0f);
    EXPECT_EQ(a.v, 0.25f);
    // The horizon ring is never below grey 1; the top ring (v 0.001953) 254;
    // ring 7 has radius 0.25 R at height -R.
    EXPECT_EQ(v[3].colour, 0xFF010101u);
    EXPECT_EQ(v[24 * 10 + 4].colour, 0xFFFEFEFEu);
    EXPECT_NEAR(std::hypot(v[24 * 7 + 9].x, v[24 * 7 + 9].y), 250.0f, 1e-2f);
    // The last vertex of a ring meets the first; u runs 1 - k / 23.
    EXPECT_NEAR(v[23].x, v[0].x, 1e-2f);
    EXPECT_EQ(v[23].u, 0.0f);
    const std::vector<uint16_t> first(ix.begin(), ix.begin() + 6);
    EXPECT_EQ(first, (std::vector<uint16_t>{0, 25, 1, 0, 24, 25}));
    EXPECT_EQ(*std::max_element(ix.begin(), ix.end()), 263);
}

TEST_F(MapSkyTest, LayerSortAndKey) {
    // Two entries of equal weight come out in reverse order.
    Array<EnvLayerWeight> two;
    two.Append({3, 0.5f});
    two.Append({-1, 0.5f});
    EnvLayerKey k = EnvSkySortLayers(&two);
    EXPECT_EQ(Order(two), (std::vector<int32_t>{-1, 3}));
    EXPECT_EQ(k.count, 2u);
    EXPECT_EQ(k.index[0], -1);
    EXPECT_EQ(k.index[1], 3);
    // Three entries: the two heaviest, their weights divided by their sum.
    Array<EnvLayerWeight> three;
    three.Append({-1, 0.2f});
    three.Append({0, 0.5f});
    three.Append({1, 0.3f});
    k = EnvSkySortLayers(&three);
    EXPECT_EQ(Order(three), (std::vector<int32_t>{0, 1}));
    EXPECT_FLOAT_EQ(three[0].weight, 0.625f);
    EXPECT_FLOAT_EQ(three[1].weight, 0.375f);
    // Layer sets that a key of (key << 8) | index would merge stay apart:
    // {1, 0} and {256} both pack to 256.
    Array<EnvLayerWeight> a, b;
    a.Append({1, 0.7f});
    a.Append({0, 0.3f});
    b.Append({256, 1.0f});
    EXPECT_FALSE(EnvSkySortLayers(&a) == EnvSkySortLayers(&b));
    // Any list comes out largest first.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        Array<EnvLayerWeight> list;
        std::vector<float> weights;
        const int n = 1 + int(rng() % 40);
        for (int i = 0; i < n; ++i) {
            const float w = float(rng() % 10) / 10.0f;
            list.Append({i, w});
            weights.push_back(w);
        }
        std::sort(weights.begin(), weights.end(), std::greater<float>());
        EnvSkySortLayers(&list);
        ASSERT_EQ(list.Count(), std::min<uint32_t>(2u, uint32_t(n)));
        if (n <= 2)
            for (uint32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i].weight, weights[i]);
        else
            EXPECT_GE(list[0].weight, list[1].weight);
    }
}

TEST_F(MapSkyTest, EnvironmentHandsItsWeightsToTheSky) {
    const std::vector<uint8_t> bytes = MapFixture("env-basic.bin");
    EnvState* env = EnvImport(&kRect, uint32_t(bytes.size()), bytes.data(), kNames, nullptr);
    ASSERT_NE(env, nullptr);
    ASSERT_NE(env->sky, nullptr);
    const Vector3 view{0, 1, 0};
    // At the default alone: one layer of index -1, and a dome in the list.
    const Vector3 away{-2500, 2500, 0};
    EnvUpdate(env, 0.02f, &away, &view);
    EXPECT_EQ(env->sky->key.count, 1u);
    EXPECT_EQ(env->sky->key.index[0], -1);
    Array<HHandle> list;
    EnvRender(env, &away, &list);
    ASSERT_GE(list.Count(), 1u);
    EXPECT_EQ(list[0], env->sky->dome);
    // Zone 0 (radii 100 and 500 around (1000, 0), overriding the sky) at
    // weight 0.5: d^2 = 250000 - 0.5 x 240000 = 130000; the default takes the
    // other 0.5 and, added later, sorts first.
    const Vector3 half{1000.0f + std::sqrt(130000.0f), 0, 0};
    EnvUpdate(env, 0.02f, &half, &view);
    EXPECT_EQ(env->sky->key.count, 2u);
    EXPECT_EQ(env->sky->key.index[0], -1);
    EXPECT_EQ(env->sky->key.index[1], 0);
    EXPECT_NEAR(env->sky->weights[0].weight, 0.5f, 1e-3f);
    EnvDestroy(env);
    EnvShutdown();
}

// The sky drawn without programs caches its textures as RGB 565 with the
// levels of the file; a file that does not load leaves the default texture.
TEST_F(MapSkyTest, CachedTexturesArePackedAsRgb565) {
    EnvState* env = EnvCreateDefault(&kRect);
    ASSERT_NE(env, nullptr);
    // 4 x 4 BMPs of one colour, B, G, R: (255, 0, 0) and (0, 0, 255).
    const std::u16string blue = Put(0x3611, MapFixture("sky-blue.bmp"), 0);
    const std::u16string red = Put(0x3612, MapFixture("water-red.bmp"), 0);
    const std::u16string missing = Name(0x3613);
    struct Case {
        const std::u16string* name;
        uint16_t texel;  // 5-6-5: red in bits 11-15, blue in bits 0-4
    };
    const Case cases[] = {{&blue, 0x001F}, {&red, 0xF800}};
    for (const Case& c : cases) {
        EnvSkyLoadTexture(env->sky, c.name->c_str());
        ASSERT_EQ(env->sky->cacheTextures.Count(), size_t(&c - cases) + 1);
        CIGrTexture2dData* t = IGrTexture2dGet(env->sky->cacheTextures.Last());
        ASSERT_EQ(t->m_format, uint32_t(IMG_FORMAT_RGB565));
        EXPECT_EQ(t->m_size[0], 4u);
        const uint8_t* p = t->m_levels[0];
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ(uint16_t(p[2 * i] | p[2 * i + 1] << 8), c.texel) << i;
    }
    // Cached once.
    EnvSkyLoadTexture(env->sky, blue.c_str());
    EXPECT_EQ(env->sky->cacheTextures.Count(), 2u);
    EnvSkyLoadTexture(env->sky, missing.c_str());
    ASSERT_EQ(env->sky->cacheTextures.Count(), 3u);
    EXPECT_EQ(GrTextureGetId(env->sky->cacheTextures.Last()),
              GrTextureGetId(env->sky->defaultTexture));
    EnvDestroy(env);
    EnvShutdown();
}

// An uncompressed 24-bit TGA of w x h pixels, every byte 0x40.
std::vector<uint8_t> Tga24(uint16_t w, uint16_t h) {
    std::vector<uint8_t> b = {0,          0,
                              2,          0,
                              0,          0,
                              0,          0,
                              0,          0,
                              0,          0,
                              uint8_t(w), uint8_t(w >> 8),
                              uint8_t(h), uint8_t(h >> 8),
                              24,         0};
    b.resize(b.size() + size_t(w) * h * 3, 0x40);
    return b;
}

// A texture's sides are powers of two of 4 or more: a sky picture of any
// other size is refused with a log line and the sky keeps its default.
TEST_F(MapSkyTest, CachedTexturesOfNoTextureSizeAreRefused) {
    EnvState* env = EnvCreateDefault(&kRect);
    ASSERT_NE(env, nullptr);
    const uint16_t sizes[][2] = {{3, 5}, {12, 8}, {8, 2}, {1, 1}};
    for (const auto& sz : sizes) {
        MapLogLines().clear();
        const std::u16string name = Put(FileId(0x3640 + (&sz - sizes)), Tga24(sz[0], sz[1]), 0);
        EnvSkyLoadTexture(env->sky, name.c_str());
        ASSERT_EQ(env->sky->cacheTextures.Count(), size_t(&sz - sizes) + 1);
        EXPECT_EQ(GrTextureGetId(env->sky->cacheTextures.Last()),
                  GrTextureGetId(env->sky->defaultTexture))
            << sz[0] << " x " << sz[1];
        EXPECT_EQ(MapLogCount("not a power-of-two size"), 1) << sz[0] << " x " << sz[1];
    }
    // The same picture at 8 x 4 is a texture of its own.
    const std::u16string good = Put(0x3650, Tga24(8, 4), 0);
    EnvSkyLoadTexture(env->sky, good.c_str());
    EXPECT_NE(GrTextureGetId(env->sky->cacheTextures.Last()),
              GrTextureGetId(env->sky->defaultTexture));
    EnvDestroy(env);
    EnvShutdown();
}

// The programmable forms need pixel and vertex shaders 1.1 (bits 12 and 20):
// material images with bit 7 clear, explicit programs with it set; haze and
// the second dome's scale follow the sky values.
TEST_F(MapSkyTest, FormHazeAndSecondDomeScale) {
    const struct {
        uint32_t flags, form;
    } forms[] = {
        {0, ENV_SKY_FIXED},
        {0x1000, ENV_SKY_FIXED},
        {0x100000, ENV_SKY_FIXED},
        {0x101000, ENV_SKY_PROGRAMS},
        {0x1F1F7F, ENV_SKY_PROGRAMS},
        {0x101080, ENV_SKY_EXPLICIT},
        {0xFFFFFFFF, ENV_SKY_EXPLICIT},
        {0x1080, ENV_SKY_FIXED},
    };
    for (const auto& f : forms) EXPECT_EQ(EnvSkyGetForm(f.flags), f.form) << std::hex << f.flags;
    // (1 / c^2, -b), 1e8 for c = 0.
    const struct {
        float b, c, x, y;
    } hazes[] = {
        {0.25f, 2.0f, 0.25f, -0.25f}, {0.3f, 0.0f, 1e8f, -0.3f}, {-1.0f, 0.5f, 4.0f, 1.0f}};
    for (const auto& h : hazes) {
        float v[4] = {9, 9, 9, 9};
        EnvSkyGetHaze(h.b, h.c, v);
        EXPECT_FLOAT_EQ(v[0], h.x);
        EXPECT_FLOAT_EQ(v[1], h.y);
        EXPECT_EQ(v[2], 0.0f);
        EXPECT_EQ(v[3], 0.0f);
    }
    // (min(a, 0.95) + 1) / 2.
    const float scales[][2] = {{0.0f, 0.5f}, {0.5f, 0.75f}, {0.95f, 0.975f}, {3.0f, 0.975f}};
    for (const auto& s : scales) EXPECT_FLOAT_EQ(EnvSkyGetSecondScale(s[0]), s[1]) << s[0];
}

// With shaders the sky has a second dome, drawn scaled over the main one
// when some layer has a sky texture 3; without, the main dome alone.
TEST_F(MapSkyTest, SecondDomeFollowsTheDeviceAndTexture3) {
    const std::u16string blue = Put(0x3614, MapFixture("sky-blue.bmp"), 0);
    const struct {
        uint32_t flags;
        bool top;
        uint32_t models;  // main dome, then the second
        uint32_t form;
    } cases[] = {{0x101000, true, 2, ENV_SKY_PROGRAMS},
                 {0x101000, false, 1, ENV_SKY_PROGRAMS},
                 {0x1000, true, 1, ENV_SKY_FIXED},
                 {0x101080, true, 2, ENV_SKY_EXPLICIT},
                 {0x100080, true, 1, ENV_SKY_FIXED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " top " << c.top);
        GrDevSetModeSetting(m_devices[0], GR_MODE_WINDOWED, GR_SET_DEVICE_FLAGS, c.flags);
        GrDevSelectMode(m_devices[0], GR_MODE_WINDOWED);
        EnvState* env = EnvCreateDefault(&kRect);
        ASSERT_NE(env, nullptr);
        EnvSettings& d = env->defaultZone.settings;
        d.skyTexture[0] = EnvNameAddRef(blue.c_str());
        if (c.top) d.skyTexture[2] = EnvNameAddRef(blue.c_str());
        const Vector3 at{0, 0, 0}, view{0, 1, 0};
        EnvUpdate(env, 0.02f, &at, &view);
        EnvSky* sky = env->sky;
        const bool programs = c.form != ENV_SKY_FIXED;
        EXPECT_EQ(sky->form, c.form);
        EXPECT_EQ(sky->second != nullptr, programs);
        EXPECT_EQ(sky->hasTexture3, c.top ? 1u : 0u);
        EnvSettings s = env->current;
        s.skyA = 0.5f;
        Array<HHandle> list;
        EnvSkyRender(sky, &s, &list);
        ASSERT_EQ(list.Count(), c.models);
        EXPECT_EQ(list[0], sky->dome);
        if (c.models == 2) {
            EXPECT_EQ(list[1], sky->second);
            // Scaled by (0.5 + 1) / 2 = 0.75 about the viewer.
            const GrTransform* t = GrModelGetSlotTransform(GrModelResolve(sky->second), 0);
            ASSERT_NE(t, nullptr);
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(t->rows[r][k], r == k ? 0.75f : 0.0f, 1e-6f) << r << k;
        }
        EnvDestroy(env);
        EnvShutdown();
    }
}

}  // namespace

namespace {

// A dome's program description and its textures.
struct DomeMaterial {
    const GrMatRecordDesc* desc = nullptr;
    std::vector<uint32_t> textures;  // texture ids of the set, in order
};

DomeMaterial Material(HHandle model) {
    DomeMaterial out;
    GrModel* m = GrModelResolve(model);
    if (!m || m->parts.Count() != 1 || !m->parts[0].material) return out;
    GrMaterial* mat = m->parts[0].material;
    out.desc = dynamic_cast<const GrMatRecordDesc*>(mat->description);
    uint32_t count = 0;
    const uint32_t* ids = nullptr;
    GrTexSetGetIds(mat->textureSet, &count, &ids);
    out.textures.assign(ids, ids + count);
    return out;
}

std::vector<std::string> Names(const GrProgram* p) {
    uint32_t bytes = 0, count = 0;
    const uint8_t* tokens = nullptr;
    const char* const* names = nullptr;
    GrMatProgramGetCode(p, &bytes, &tokens, &count, &names);
    return std::vector<std::string>(names, names + count);
}

// The first token of a program: its version.
uint32_t Version(const GrProgram* p) {
    uint32_t bytes = 0, count = 0;
    const uint8_t* t = nullptr;
    const char* const* names = nullptr;
    GrMatProgramGetCode(p, &bytes, &t, &count, &names);
    return bytes >= 4 ? uint32_t(t[0] | t[1] << 8 | t[2] << 16 | uint32_t(t[3]) << 24) : 0;
}

// On a device of explicit programs (bit 7 with shaders 1.1) both domes take
// one pass of a vs_1_1 and a ps_1_1 program naming the eight constants in
// register order: the main dome over textures 1 and 2 of each layer, the
// second dome over texture 3 of each layer.
TEST_F(MapSkyTest, ExplicitProgramsMakeTheDomeMaterials) {
    const std::vector<std::string> kConsts = {
        "grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "skyCloudScroll1",
        "skyHazeScale",      "skyCloudScroll2",   "grFogColor",        "skyBlendWeights0"};
    const std::u16string a = Put(0x3631, MapFixture("sky-blue.bmp"), 0);
    const std::u16string b = Put(0x3632, MapFixture("water-red.bmp"), 0);
    GrDevSetModeSetting(m_devices[0], GR_MODE_WINDOWED, GR_SET_DEVICE_FLAGS, 0x101080);
    GrDevSelectMode(m_devices[0], GR_MODE_WINDOWED);
    const std::vector<uint8_t> bytes = MapFixture("env-basic.bin");
    EnvState* env = EnvImport(&kRect, uint32_t(bytes.size()), bytes.data(), kNames, nullptr);
    ASSERT_NE(env, nullptr);
    ASSERT_GE(env->zones.Count(), 1u);
    // Layer 1 (the default): textures a, b, a; layer 2 (zone 0): b, a, b.
    EnvSettings& d = env->defaultZone.settings;
    EnvSettings& z = env->zones[0]->settings;
    const std::u16string* const layer1[3] = {&a, &b, &a};
    const std::u16string* const layer2[3] = {&b, &a, &b};
    for (int k = 0; k < 3; ++k) {
        EnvNameRelease(d.skyTexture[k]);
        EnvNameRelease(z.skyTexture[k]);
        d.skyTexture[k] = EnvNameAddRef(layer1[k]->c_str());
        z.skyTexture[k] = EnvNameAddRef(layer2[k]->c_str());
    }
    EnvSky* sky = env->sky;
    const GrProgram* mainPixel[2] = {};
    for (uint32_t layers : {1u, 2u}) {
        SCOPED_TRACE(layers);
        sky->weights.Clear();
        if (layers == 2) sky->weights.Append(EnvLayerWeight{0, 0.25f});
        sky->weights.Append(EnvLayerWeight{-1, layers == 2 ? 0.75f : 1.0f});
        EnvSkyUpdate(sky, 0.0f, env, &env->current);
        ASSERT_EQ(sky->form, uint32_t(ENV_SKY_EXPLICIT));
        ASSERT_EQ(sky->layerCount, layers);
        EXPECT_EQ(sky->mainProgram, 1u);
        for (HHandle dome : {sky->dome, sky->second}) {
            const bool main = dome == sky->dome;
            SCOPED_TRACE(main ? "main dome" : "second dome");
            const DomeMaterial m = Material(dome);
            ASSERT_NE(m.desc, nullptr);
            ASSERT_TRUE(m.desc->programs);
            ASSERT_EQ(m.desc->pixelPrograms.Count(), 1u);
            ASSERT_EQ(m.desc->vertexPrograms.Count(), 1u);
            ASSERT_NE(m.desc->vertexPrograms[0], nullptr);
            EXPECT_EQ(Version(m.desc->pixelPrograms[0]), 0xFFFF0101u);
            EXPECT_EQ(Version(m.desc->vertexPrograms[0]), 0xFFFE0101u);
            EXPECT_EQ(Names(m.desc->pixelPrograms[0]), kConsts);
            EXPECT_EQ(Names(m.desc->vertexPrograms[0]), kConsts);
            ASSERT_EQ(m.desc->texturesPerPass.Count(), 1u);
            if (main) mainPixel[layers - 1] = m.desc->pixelPrograms[0];
            // Main: layer 1 texture 1, 2, layer 2 texture 1, 2; second:
            // texture 3 of each layer.
            std::vector<std::u16string> want;
            if (main) {
                want = {*layer1[0], *layer1[1]};
                if (layers == 2) want.insert(want.end(), {*layer2[0], *layer2[1]});
            } else {
                want = {*layer1[2]};
                if (layers == 2) want.push_back(*layer2[2]);
            }
            EXPECT_EQ(m.desc->texturesPerPass[0], uint32_t(want.size()));
            ASSERT_EQ(m.textures.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i) {
                HHandle t = GrTextureCreateFromFile(want[i].c_str(), 0);
                EXPECT_EQ(m.textures[i], GrTextureGetId(t)) << i;
                HandleClose(t);
            }
        }
    }
    // Two layers blend in their own pixel program.
    EXPECT_NE(mainPixel[0], mainPixel[1]);
    EnvDestroy(env);
    EnvShutdown();
}

}  // namespace
