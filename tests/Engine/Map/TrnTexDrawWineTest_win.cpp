// The terrain's ground materials on the real Direct3D 9 device (Wine over
// Mesa under the test display): their programs against Wine's assembler, and
// a chunk textured by the terrain's own stages (two textures, a shadowed
// cell, a dark cell) drawn as a quad over the 32 x 32 screen, one pixel a
// cell, with the pixels read back and compared with the layers and light
// computed here.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../graphics/DxCommon/GrDxAssemble.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTask.h"
#include "Engine/Map/TrnTexFile.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "MapTestFixture.h"

namespace {

#include "Engine/Map/TrnTexPrograms.inc"

constexpr uint32_t kSize = 32;

template <size_t N>
void pExpectAssembles(const uint32_t (&tokens)[N], const char* text) {
    std::vector<uint32_t> want(tokens, tokens + N);
    EXPECT_EQ(RecAssembleNoComments(text), want) << text;
}

struct Rgb {
    double r, g, b;
};

}  // namespace

TEST(TrnTexDrawWineTest, ProgramsMatchTheAssembler) {
    pExpectAssembles(kTrnVsLayered, kTrnVsLayeredText);
    pExpectAssembles(kTrnVsColor, kTrnVsColorText);
    pExpectAssembles(kTrnPsLayered, kTrnPsLayeredText);
    pExpectAssembles(kTrnPsColor, kTrnPsColorText);
    pExpectAssembles(kTrnVsShine, kTrnVsShineText);
    pExpectAssembles(kTrnPsShine, kTrnPsShineText);
    pExpectAssembles(kTrnVsNormal, kTrnVsNormalText);
    pExpectAssembles(kTrnPsNormal, kTrnPsNormalText);
}

TEST(TrnTexDrawWineTest, TexturedChunkShowsLayersAndLight) {
    GrDx9TestInit();
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));

    HArchive archive = GrDx9TestArchiveAttach();
    GrDx9TestFileStore(0x4301, 0, MapTrnTexFixture("red.dds"));
    GrDx9TestFileStore(0x4302, 0, MapTrnTexFixture("blue.dds"));
    char16_t red[4], blue[4];
    FileMakeName(0x4301, red);
    FileMakeName(0x4302, blue);
    const std::u16string names = std::u16string(red) + u'\0' + blue + u'\0';

    // One chunk of flat ground; texture 1 (blue, priority 1) at sample
    // (20, 20) and over the whole cell (25, 25).
    const float rect[4] = {0, 0, 3072, 3072};
    Terrain* t = TrnCreate(rect, 0);
    ASSERT_NE(t, nullptr);
    TrnTexSetTextures(&t->tex, 2, names.data());
    const uint8_t prio[2] = {0, 1};
    TrnMapSetTexturePriorities(&t->map, 2, prio);
    *t->map.textureIds.Cell(20, 20) = 1;
    for (uint32_t y = 25; y <= 26; ++y)
        for (uint32_t x = 25; x <= 26; ++x) *t->map.textureIds.Cell(x, y) = 1;
    // Light: flat ground under the 40-degree sun is 251; cell (10, 12) takes
    // its corner from a sample of 255 and has 16 of its 64 shadow samples
    // set: 255 x 48 / 64 = 191; cell (6, 5) is flagged all in shadow: 0.
    const uint32_t all[4] = {0, 0, 33, 33};
    TrnTexRelightChunk(t, all);
    *t->map.intensity.Cell(10, 12) = 255;
    t->map.shadows.blocks[t->map.shadows.records[0].block + 4 * 5] |= 0x02;

    TrnChunk* chunk = TrnChunkSetGet(&t->chunks, 0, 0);
    chunk->geometryWords[1] = 3;  // ring 3: one light texel and 4 x 4 colour texels a cell
    TrnTask task{0, 0, 0, 1, 0};
    int32_t budget = 100000;
    ASSERT_EQ(TrnTexShadowStep(&t->tex, t, &task, &budget), 1u);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const uint32_t sx = 8 + 8 * 10 + x, sy = 8 + 8 * 12 + y;
            t->tex.shadowBits[sy * 34 + sx / 8] |= uint8_t(0x80 >> (sx % 8));
        }
    while (task.phase == 2) ASSERT_EQ(TrnTexLightStep(&t->tex, t, &task, &budget), 1u);
    while (task.phase == 3) ASSERT_EQ(TrnTexComposeStep(&t->tex, t, &task, &budget), 1u);
    ASSERT_EQ(TrnTexReduceStep(&t->tex, t, &task, &budget), 1u);
    ASSERT_EQ(TrnTexFinishStep(&t->tex, t, &task, &budget), 1u);
    HGrMaterial material = chunk->handles[kTrnSlotMaterial];
    ASSERT_NE(material, nullptr);

    // Lit colour 1, shadowed colour 0.2: a pixel is ground x (1 - 0.8 a)
    // with a = (255 - light) / 255.
    const uint8_t white[3] = {255, 255, 255}, grey[3] = {51, 51, 51};
    const float sun[3] = {0, 0, 1};
    TrnTexSetLightConstants(white, 1.0f, grey, 1.0f, sun);

    const float unit[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    HGrModel quad = GrBuildRectModel(unit, 1, 0.0f, material);
    ASSERT_NE(quad, nullptr);
    for (uint32_t stack : {GR_STACK_WORLD, GR_STACK_PROJECTION, GR_STACK_VIEW}) {
        GrTransPush(stack);
        GrTransIdentity(stack);
    }
    // Pixel centres on texel centres: the view moves half a pixel right and
    // up (the device's pixel centres lie on the pixel corners).
    const float h = 0.5f / kSize, view[4] = {h, -h, 1.0f + h, 1.0f - h};
    GrTransOrtho(GR_STACK_PROJECTION, view, 1.0f);
    GrModelListSetCamera(1, &quad);
    GrModelSetTransform(quad, 0);
    for (uint32_t stack : {GR_STACK_VIEW, GR_STACK_PROJECTION, GR_STACK_WORLD})
        GrTransPop(stack, 1);
    const std::vector<uint32_t> pixels = GrDx9TestDrawRead(dev, quad, kSize, kSize);

    // Blue over red by alpha 8/15 where texture 1 covers only some corners.
    const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kMixed{255 * 7 / 15.0, 0, 255 * 8 / 15.0};
    struct Case {
        const char* what;
        uint32_t x, y;
        Rgb ground;
        double light;
    } cases[] = {
        {"red lit", 5, 5, kRed, 251},         {"red lit far", 28, 3, kRed, 251},
        {"shadowed", 10, 12, kRed, 191},      {"dark cell", 6, 5, kRed, 0},
        {"blue corner", 20, 20, kMixed, 251}, {"blue corner 3", 19, 19, kMixed, 251},
        {"blue cell", 25, 25, kBlue, 251},
    };
    for (const Case& c : cases) {
        const double k = 1.0 - 0.8 * (255.0 - c.light) / 255.0;
        const uint32_t p = pixels[c.y * kSize + c.x];
        const double got[3] = {double(p >> 16 & 255), double(p >> 8 & 255), double(p & 255)};
        const double want[3] = {c.ground.r * k, c.ground.g * k, c.ground.b * k};
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 5.0)
                << c.what << " channel " << i << " pixel " << std::hex << p;
    }

    HandleClose(quad);
    TrnDestroy(t);
    GrDx9TestArchiveDetach(archive);
    GrDx9TestShutdown(dev);
}
