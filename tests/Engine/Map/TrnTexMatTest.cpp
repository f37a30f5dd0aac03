// Terrain colour textures and shading: the composition steps and their
// budget, the reduction, the shadow colour, the published shader constants
// and the chunk material stage.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "../graphics/GrTestUtil.h"
#include "Base/rtl/ByteIo.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnBlock.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnTask.h"
#include "Engine/Map/TrnTexFile.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrMatDesc.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "TrnTestTerrain.h"

namespace {

struct ColorTest : TrnTestChunkStage {
    void SetUp() override { Start(3); }
    // Runs stage 3 to its end; the number of steps.
    uint32_t Compose(uint32_t ring) {
        chunk->geometryWords[1] = ring;
        uint32_t steps = 0;
        int32_t budget = 1000000;
        while (task.phase == 3) {
            EXPECT_EQ(TrnTexComposeStep(&t->tex, t, &task, &budget), 1u);
            if (++steps > 100) break;
        }
        return steps;
    }
};

}  // namespace

// Ring 0: 32 row steps of level 0 (tile level 0), then 8 of 4 rows, 2 of 16
// and 1 of 32: 43 steps of 1000 each.
TEST_F(ColorTest, RingZeroComposesInFortyThreeSteps) {
    int32_t budget = 999;
    chunk->geometryWords[1] = 0;
    EXPECT_EQ(TrnTexComposeStep(&t->tex, t, &task, &budget), 0u);
    EXPECT_EQ(t->tex.colorImage, nullptr);
    EXPECT_EQ(Compose(0), 43u);
    EXPECT_EQ(task.phase, 4u);
    EXPECT_EQ(task.stageWord, 0u);
    ASSERT_NE(t->tex.colorImage, nullptr);
    budget = 264;
    EXPECT_EQ(TrnTexReduceStep(&t->tex, t, &task, &budget), 0u);
    budget = 265;
    EXPECT_EQ(TrnTexReduceStep(&t->tex, t, &task, &budget), 1u);
    EXPECT_EQ(budget, 0);
    EXPECT_EQ(task.phase, 5u);
    // White textures: every block of every level decodes to white.
    for (uint32_t level : {0u, 3u, 4u, 10u}) {
        const uint8_t* b = t->tex.colorImage[level];
        EXPECT_EQ(ByteLoad16(b), 0xFFFF) << level;
        const uint32_t idx = ByteLoad32(b + 4);
        for (uint32_t i = 0; i < 16; ++i) {
            const uint32_t code = (idx >> (2 * i)) & 3;
            const uint16_t c = code == 0   ? ByteLoad16(b)
                               : code == 1 ? ByteLoad16(b + 2)
                                           : uint16_t(0xFFFF);
            EXPECT_EQ(c, 0xFFFF) << level << " texel " << i;
        }
    }
}

// Ring 3 (128 x 128): level 0 from tile level 3 in one step, then the
// reduction builds levels 1..7.
TEST_F(ColorTest, RingThreeComposesInOneStep) {
    EXPECT_EQ(Compose(3), 1u);
    ASSERT_NE(t->tex.colorImage, nullptr);
    EXPECT_NE(t->tex.colorImage[7], nullptr);
    int32_t budget = 265;
    EXPECT_EQ(TrnTexReduceStep(&t->tex, t, &task, &budget), 1u);
    EXPECT_EQ(task.phase, 5u);
}

namespace {

std::vector<uint8_t> Fixture(const char* name) {
    FILE* f = std::fopen((std::string(ZV_TRNTEX_FIXTURES) + "/" + name).c_str(), "rb");
    std::vector<uint8_t> v;
    if (!f) return v;
    int c;
    while ((c = std::fgetc(f)) != EOF) v.push_back(uint8_t(c));
    std::fclose(f);
    return v;
}

}  // namespace

// A cell of one texture takes the tile of its orientation ({12, 2, 5, 8}[o],
// the texture's untouched quadrant o) over nothing; a cell whose corner 3
// holds a second texture adds that texture's tile 8 (mask of corner 3).
TEST_F(ColorTest, CellsUseTheOrientationAndMaskTiles) {
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    char16_t name[4];
    FileMakeName(0x4201, name);
    {
        uint32_t error = 0;
        HFile f = FileOpen(name, FILE_FLAG_WRITE, &error);
        std::vector<uint8_t> src = Fixture("pattern.dds");
        ASSERT_FALSE(src.empty());
        FileWrite(f, src.data(), uint32_t(src.size()));
        HandleClose(f);
    }
    std::u16string names = std::u16string(name) + u'\0' + u"missing" + u'\0';
    TrnTexSetTextures(&t->tex, 2, names.data());
    const uint8_t prio[2] = {0, 1};
    TrnMapSetTexturePriorities(&t->map, 2, prio);
    ASSERT_NE(t->tex.textures[0]->tiles, nullptr);
    // Cell (1, 0) gets texture 1 at its corner 3 (sample (2, 1)).
    *t->map.textureIds.Cell(2, 1) = 1;
    EXPECT_EQ(Compose(3), 1u);
    const uint8_t* level3 = reinterpret_cast<uint8_t**>(t->tex.textures[0]->tiles)[3];
    const uint8_t* white3 = reinterpret_cast<uint8_t**>(t->tex.textures[1]->tiles)[3];
    static const uint8_t kZero[16] = {};
    static const uint32_t kTile[4] = {12, 2, 5, 8};
    // The same random draws as the composition: one per cell from the seed.
    RandomGen g;
    RandomGenSeed(&g, 0);  // chunk (0, 0)
    for (uint32_t cell = 0; cell < 3; ++cell) {
        const uint32_t o = RandomGenNext(&g) & 3;
        // Cell (2, 0) also has texture 1 at corner 2 (sample (2, 1)): tile 4.
        const uint8_t* over = cell == 1 ? white3 + 16 * 8 : cell == 2 ? white3 + 16 * 4 : kZero;
        const uint8_t* layers[3] = {level3 + 16 * kTile[o], over, kZero};
        uint8_t expect[8];
        TrnBlockBlendLayers(layers, expect);
        EXPECT_EQ(std::memcmp(t->tex.colorImage[0] + 8 * cell, expect, 8), 0) << cell;
    }
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

// Bytes blue 100, green 50, red 0: the brightest channel 100/255 is above
// 0.15, so each is scaled by 0.15 x 255 / 100 = 0.3825 -> 38, 19, 0; then
// b5 = (31 x 38 + 128) / 255 = 5, g6 = (63 x 19 + 128) / 255 = 5, r5 = 0.
TEST_F(ColorTest, ShadowColourIsLimitedAndRounded) {
    const uint8_t dark[3] = {100, 50, 0};
    TrnTexSetShadowColor(&t->tex, dark);
    EXPECT_EQ(t->tex.shadowColor, 0x00A500A5u);
    // Below the limit: 30, 20, 10 stay; b5 = 4, g6 = 5, r5 = 1.
    const uint8_t dim[3] = {30, 20, 10};
    TrnTexSetShadowColor(&t->tex, dim);
    EXPECT_EQ(t->tex.shadowColor, (1u << 11 | 5u << 5 | 4u) * 0x10001u);
}

TEST_F(ColorTest, ModeUnchangedQueuesNothingAndDetailSetsSampler) {
    const uint32_t before = t->update.requestCounter;
    TrnSetOverlayMode(t, 0);
    EXPECT_EQ(t->update.requestCounter, before);
    TrnTexSetDetailLevel(&t->tex, 2);
    EXPECT_EQ(t->tex.samplerWord, 0x180u);
    TrnTexSetDetailLevel(&t->tex, 3);
    EXPECT_EQ(t->tex.samplerWord, 0x2180u);
    uint32_t count = 0;
    const uint16_t* colors = TrnGetTextureColors(t, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(colors[0], 0xFFFF);
}

// A colour chunk of ring 0 needs 1000 in the budget and pays 1300.
TEST_F(ColorTest, ColourChunkTextureCreationCost) {
    Compose(0);
    int32_t budget = 265;
    ASSERT_EQ(TrnTexReduceStep(&t->tex, t, &task, &budget), 1u);
    // A light image as the light stage leaves it.
    t->tex.lightImage = nullptr;
    budget = 999;
    EXPECT_EQ(TrnTexFinishStep(&t->tex, t, &task, &budget), 0u);
    EXPECT_NE(t->tex.colorImage, nullptr);
    budget = 1000;
    EXPECT_EQ(TrnTexFinishStep(&t->tex, t, &task, &budget), 1u);
    EXPECT_EQ(budget, -300);
    EXPECT_EQ(t->tex.colorImage, nullptr);  // handed to the texture
}

namespace {

struct ConstTest : GrTest {
    void TearDown() override {
        GrMatConstShutdown();
        GrTest::TearDown();
    }
    const float* Value(const char* name) {
        uint32_t count = 0;
        const float(*values)[4] = nullptr;
        DdiDeviceGetConstants(GrDevGetDefaultId(), &count, &values);
        const uint32_t id = GrMatConstGetId(name);
        return id < count ? values[id] : nullptr;
    }
};

}  // namespace

// shinyScale 4 publishes 1/4, 0 publishes zeros; a shiny height of 0 gives
// -1e30 (the step at altitude 0), 50 gives -1 / 100.
TEST_F(ConstTest, ShinyConstants) {
    ASSERT_NE(Create(), nullptr);
    TrnTexState s;
    TrnTexStateConstruct(&s);
    TrnTexSetShiny(&s, nullptr, 0.5f, 4.0f, 2.0f, 0.0f);
    const float* scale = Value("trnShinyScale");
    ASSERT_NE(scale, nullptr);
    EXPECT_FLOAT_EQ(scale[0], 0.25f);
    EXPECT_FLOAT_EQ(scale[3], 0.25f);
    EXPECT_FLOAT_EQ(Value("trnShinyStrength")[2], 0.5f);
    EXPECT_FLOAT_EQ(Value("trnShinyHeight")[0], -1e30f);
    EXPECT_FLOAT_EQ(Value("trnNScale")[0], 2.0f);
    EXPECT_FLOAT_EQ(Value("trnShinyStep")[1], 17.857141f);
    TrnTexSetShiny(&s, nullptr, 0.5f, 0.0f, 2.0f, 50.0f);
    EXPECT_EQ(Value("trnShinyScale")[0], 0.0f);
    EXPECT_FLOAT_EQ(Value("trnShinyHeight")[0], -0.01f);
    TrnTexStateDestruct(&s);
}

// Ambient bytes (blue 0, green 51, red 102) x 0.5 -> (0.2, 0.1, 0);
// diffuse (255, 255, 255) x 0.5 x sun z 0.6 + ambient -> 0.5, 0.4, 0.3.
TEST_F(ConstTest, LightConstants) {
    ASSERT_NE(Create(), nullptr);
    const uint8_t diffuse[3] = {255, 255, 255}, ambient[3] = {0, 51, 102};
    const float sun[3] = {0.8f, 0, 0.6f};
    TrnTexSetLightConstants(diffuse, 0.5f, ambient, 0.5f, sun);
    const float* a = Value("lightAmbient");
    const float* d = Value("lightDiffusePlusAmbient");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(a[0], 0.2f);
    EXPECT_FLOAT_EQ(a[1], 0.1f);
    EXPECT_FLOAT_EQ(a[2], 0.0f);
    EXPECT_FLOAT_EQ(a[3], 1.0f);
    EXPECT_FLOAT_EQ(d[0], 0.5f);
    EXPECT_FLOAT_EQ(d[1], 0.4f);
    EXPECT_FLOAT_EQ(d[2], 0.3f);
}

// The environment's light record: ambient bytes (blue 0, green 51, red 102)
// x 0.5 -> (0.2, 0.1, 0); sun bytes (255, 255, 255) x 0.5 x sun z 0.6 +
// ambient -> (0.5, 0.4, 0.3).
TEST_F(ConstTest, EnvironmentLightBecomesTheLightConstants) {
    ASSERT_NE(Create(), nullptr);
    const float rect[4] = {0, 0, 96 * 32, 96 * 32};
    Terrain* t = TrnCreate(rect, 0);
    ASSERT_NE(t, nullptr);
    EnvLightGroup light{};
    const uint8_t ambient[3] = {0, 51, 102}, sunColour[3] = {255, 255, 255};
    std::memcpy(light.ambientColour, ambient, 3);
    light.ambientIntensity = 0.5f;
    std::memcpy(light.sunColour, sunColour, 3);
    light.sunIntensity = 0.5f;
    const Vector3 sun{0.8f, 0.0f, 0.6f};
    TrnSetLight(t, &light, &sun);
    const float* a = Value("lightAmbient");
    const float* d = Value("lightDiffusePlusAmbient");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(d, nullptr);
    const float wantA[4] = {0.2f, 0.1f, 0.0f, 1.0f}, wantD[4] = {0.5f, 0.4f, 0.3f, 1.0f};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(a[i], wantA[i]) << i;
        EXPECT_FLOAT_EQ(d[i], wantD[i]) << i;
    }
    // The terrain's own white light no longer replaces it at the next chunk.
    EXPECT_EQ(t->tex.lightPublished, 1u);
    TrnDestroy(t);
}

namespace {

enum MatKind { kProgram, kMultiPass, kFixed, kImage };

// Chunks textured by stage 5 on a recording device with a chosen
// capability word; each precache record is answered from a list.
struct MatChoiceTest : ConstTest {
    Terrain* t = nullptr;
    std::vector<uint32_t> answers;
    size_t asked = 0;
    void Start(uint32_t caps) {
        RecCfg(3).caps = {{18, caps}};
        RecCfg(3).onRecord = [this](uint32_t, uint32_t op) {
            if (op == DDI_OP_PRECACHE)
                RecCfg(3).precacheStatus = asked < answers.size() ? answers[asked++] : 0;
        };
        HGrDevice d = Create();
        ASSERT_NE(d, nullptr);
        GrDevSetDefault(d);
        GrDevSelectMode(d, GR_MODE_WINDOWED);
        ASSERT_EQ(GrDevGetSetting(nullptr, 18), caps);
        GrMatInternInit();
        t = TrnTestTwoChunks();
        ASSERT_NE(t, nullptr);
    }
    void TearDown() override {
        if (t) TrnDestroy(t);
        TrnTexMatShutdown();
        RecCfg(3).onRecord = nullptr;
        GrMatInternShutdown();
        ConstTest::TearDown();
    }
    // Stage 5 of chunk (cx, 0) in ring 0; the kind of material it was given.
    MatKind Finish(uint32_t cx, bool layered) {
        TrnChunk* c = TrnChunkSetGet(&t->chunks, cx, 0);
        c->geometryWords[1] = 0;
        if (layered) c->stateFlags |= kTrnChunkFullDetail;
        ImgSize light{256, 256}, colour{1024, 1024};
        t->tex.lightImage = ImgImageAlloc(IMG_FORMAT_DXT5, &light, 9, nullptr);
        if (!layered) t->tex.colorImage = ImgImageAlloc(IMG_FORMAT_DXT1, &colour, 11, nullptr);
        TrnTask task{0, cx, 0, 5, 0};
        int32_t budget = 100000;
        EXPECT_EQ(TrnTexFinishStep(&t->tex, t, &task, &budget), 1u);
        GrMaterial* m = GrMaterialResolve(c->handles[kTrnSlotMaterial]);
        EXPECT_NE(m, nullptr);
        if (m == nullptr) return kImage;
        if (auto* r = dynamic_cast<GrMatRecordDesc*>(m->description))
            return r->programs ? kProgram : kMultiPass;
        if (dynamic_cast<GrMatLayerDesc*>(m->description)) return kFixed;
        return kImage;
    }
};

constexpr uint32_t kPrograms = 0x80 | 0x1000 | 0x80000;

}  // namespace

// The ground material's cascade: the pixel program when the device takes
// it, then the multi-pass form, then fixed-function stages; a path refused
// once is skipped for the terrain's life, one accepted is not tested again.
TEST_F(MatChoiceTest, LayeredChunksFallBackAlongTheCascade) {
    struct Case {
        const char* what;
        uint32_t caps;
        std::vector<uint32_t> answers;  // precache results in order (0 accepts)
        MatKind first, second;
        size_t precaches;  // records over both chunks
        uint32_t flags[2];
    } cases[] = {
        {"program accepted", kPrograms, {0}, kProgram, kProgram, 1, {2, 1}},
        {"program refused", kPrograms, {7, 0}, kMultiPass, kMultiPass, 2, {0, 2}},
        {"both refused", kPrograms, {7, 7}, kFixed, kFixed, 2, {0, 0}},
        {"no vertex programs", 0x80 | 0x1000, {0}, kMultiPass, kMultiPass, 1, {1, 2}},
        {"without programs", 0x1000 | 0x80000, {}, kImage, kImage, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.caps);
        answers = c.answers;
        EXPECT_EQ(Finish(0, true), c.first);
        EXPECT_EQ(Finish(1, true), c.second);
        EXPECT_EQ(RecOfOp(DDI_OP_PRECACHE).size(), c.precaches);
        EXPECT_EQ(t->tex.precache[0], c.flags[0]);
        EXPECT_EQ(t->tex.precache[1], c.flags[1]);
        TearDown();
        t = nullptr;
        asked = 0;
        SetUp();
    }
}

TEST_F(MatChoiceTest, ColourChunksTakeTheProgramOrOneStage) {
    Start(kPrograms);
    answers = {7};
    EXPECT_EQ(Finish(0, false), kFixed);
    EXPECT_EQ(t->tex.precache[2], 0u);
    EXPECT_EQ(Finish(1, false), kFixed);
    EXPECT_EQ(RecOfOp(DDI_OP_PRECACHE).size(), 1u);
    // A new terrain tries again, and the device takes it.
    TrnDestroy(t);
    t = TrnCreate(std::array<float, 4>{0, 0, 96 * 64, 96 * 32}.data(), 0);
    answers = {0};
    asked = 0;
    EXPECT_EQ(Finish(0, false), kProgram);
    EXPECT_EQ(t->tex.precache[2], 2u);
}
