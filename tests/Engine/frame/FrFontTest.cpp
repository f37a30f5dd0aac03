// Frame fonts: definitions, slots and their fallbacks, font sets and size
// classes, and the interface scale.

#include <gtest/gtest.h>

#include "Engine/frame/FrFont.h"
#include "FrFontFake.h"
#include "FrRecDevice.h"
#include "FrTestUtil.h"

namespace {

const uint32_t kCell8x16[2] = {8, 16};

class FontTest : public FrameTest {
protected:
    void SetUp() override {
        FakeFontInstall();
        FrameTest::SetUp();
    }
    void TearDown() override {
        FrFontShutdown();
        FrameTest::TearDown();
        EXPECT_EQ(FakeLive(), 0) << "graphics handles left";
        EXPECT_EQ(GrFontGetCount(), 0u) << "fonts left";
    }
    // The engine's font of an index with its height and word; the reference is closed.
    FontFacts Get(uint32_t index, float* height = nullptr, uint32_t* word = nullptr) {
        HFrFont font = nullptr;
        FrFontGet(index, &font, height, word);
        FontFacts f = FontFactsOf(font);
        HandleClose(font);
        return f;
    }
    static void Define(uint32_t set, uint32_t cls, uint32_t index, uint32_t height,
                       uint32_t word = 0) {
        const char16_t* names[] = {u"Font.fnt"};
        const uint32_t ranges[][2] = {{32, 256}};
        const uint32_t cell[2] = {8, height};
        FrFontDefine(set, cls, index, word, cell, 1, names, ranges);
    }
};

TEST_F(FontTest, IndexesFallBackToTheHighestDefinitionAtOrBelowThem) {
    // Index 0 with three ranges, one without a file; index 3 without ranges.
    const char16_t* names[] = {u"Latin.fnt", nullptr, u"Greek.fnt"};
    const uint32_t ranges[][2] = {{32, 256}, {256, 512}, {880, 1024}};
    FrFontDefine(0, 0, 0, 0x20, kCell8x16, 3, names, ranges);
    const uint32_t cell12[2] = {6, 12};
    FrFontDefine(0, 0, 3, 0x40, cell12, 0, nullptr, nullptr);

    float h = 0;
    uint32_t word = 0;
    const FontFacts f0 = Get(0, &h, &word);
    EXPECT_FALSE(f0.builtIn);
    EXPECT_EQ(f0.cell[0], 8u);
    EXPECT_EQ(f0.cell[1], 16u);
    EXPECT_EQ(f0.ranges, (std::vector<std::u16string>{u"32-256:Latin.fnt", u"880-1024:Greek.fnt"}));
    EXPECT_FLOAT_EQ(h, 16);
    EXPECT_EQ(word, 0x20u);

    // Index 2 has no definition: index 0's font and height, its own word 0.
    EXPECT_EQ(Get(2, &h, &word).object, f0.object);
    EXPECT_FLOAT_EQ(h, 16);
    EXPECT_EQ(word, 0u);

    // Index 3 has no ranges: the built-in font with the definition's height;
    // index 9 shares it without the word.
    const FontFacts f3 = Get(3, &h, &word);
    EXPECT_TRUE(f3.builtIn);
    EXPECT_TRUE(f3.ranges.empty());
    EXPECT_EQ(f3.cell[1], 21u);  // the built-in glyphs' cell
    EXPECT_FLOAT_EQ(h, 12);
    EXPECT_EQ(word, 0x40u);
    EXPECT_EQ(Get(9, &h, &word).object, f3.object);
    EXPECT_FLOAT_EQ(h, 12);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(GrFontGetCount(), 2u);  // one font per definition used, made once

    // Heights are in frame units: cell height x grid unit.
    FrRectSetScreen(800, 600, 1.25f);
    Get(0, &h);
    EXPECT_FLOAT_EQ(h, 20);
}

TEST_F(FontTest, WithoutDefinitionsEveryIndexIsTheBuiltInFontOfHeight14) {
    float h = 0;
    const FontFacts a = Get(0, &h);
    EXPECT_TRUE(a.builtIn);
    EXPECT_FLOAT_EQ(h, 14);
    EXPECT_EQ(Get(5, &h).object, a.object);
    EXPECT_FLOAT_EQ(h, 14);
    EXPECT_EQ(GrFontGetCount(), 1u);
}

TEST_F(FontTest, ChangingTheSetOrSizeClassReleasesTheFonts) {
    Define(0, 0, 0, 16);
    Define(0, 1, 0, 20);
    Define(1, 0, 0, 24);
    float h = 0;
    EXPECT_EQ(Get(0, &h).cell[1], 16u);
    EXPECT_FLOAT_EQ(h, 16);
    EXPECT_EQ(GrFontGetCount(), 1u);
    // Each change releases the font at once; the next use makes the new one.
    // Set 1 has only class 0: class 1 clamps to it; a set without classes
    // uses set 0; negative classes use class 0.
    struct Step {
        const char* what;
        bool locale;    // sets the font set, else the size class
        int32_t value;  // the set or the class
        uint32_t height;
    };
    const Step steps[] = {
        {"set 1", true, 1, 24},
        {"class 1 in set 1", false, 1, 24},
        {"set 7, class 1", true, 7, 20},
        {"class -3 in set 7", false, -3, 16},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.locale)
            FrFontSetLocale(uint32_t(step.value));
        else
            FrFontSetSizeClass(step.value);
        EXPECT_EQ(GrFontGetCount(), 0u);
        EXPECT_EQ(Get(0, &h).cell[1], step.height);
        EXPECT_FLOAT_EQ(h, float(step.height));
        EXPECT_EQ(GrFontGetCount(), 1u);
    }
}

TEST_F(FontTest, FontScaleFollowsTheSizeClass) {
    Define(0, 0, 0, 16);
    Define(0, 1, 0, 20);
    struct Case {
        int32_t sizeClass;
        float scale;
    };
    // Negative classes: 1 + 0.1 c; others: the class's first height over set 0 class 0's.
    const Case cases[] = {{0, 1.0f}, {1, 1.25f}, {5, 1.25f}, {-1, 0.9f}, {-9, 0.1f}};
    for (const Case& c : cases) {
        FrFontSetSizeClass(c.sizeClass);
        EXPECT_NEAR(FrGetFontScale(), c.scale, 1e-6) << c.sizeClass;
    }
}

TEST_F(FontTest, InterfaceScaleOfScreenSizes) {
    Define(0, 0, 0, 16);
    Define(0, 1, 0, 20);
    struct Case {
        int32_t sizeClass;
        uint32_t w, h;
        float unit;            // 1 / (font scale, x 0.9 below a 1280 diagonal)
        float frameW, frameH;  // screen in frame units
    };
    const Case cases[] = {
        // 800^2 + 600^2 < 1280^2: scale 0.9, size kept.
        {0, 800, 600, 1 / 0.9f, 800 / 0.9f, 600 / 0.9f},
        // 1280 x 1024 keeps the font scale.
        {0, 1280, 1024, 1, 1280, 1024},
        // 1024^2 + 768^2 is exactly 1280^2: no reduction.
        {0, 1024, 768, 1, 1024, 768},
        // Below 792 x 536: k = min(640/792, 480/536) = 0.80808; size (792, 594).
        {0, 640, 480, 1, 792, 594},
        // Font scale 1.25 (class 1): unit 0.8.
        {1, 1280, 1024, 0.8f, 1024, 819.2f},
        {1, 800, 600, 1 / 1.125f, 800 / 1.125f, 600 / 1.125f},
        // Class -2: font scale 0.8.
        {-2, 640, 480, 1.25f, 990, 742.5f},
    };
    for (const Case& c : cases) {
        FrFontSetSizeClass(c.sizeClass);
        const uint32_t size[2] = {c.w, c.h};
        FrUpdateInterfaceScale(size);
        EXPECT_NEAR(FrGetSnapUnit(), c.unit, 1e-5) << c.w << "x" << c.h << " class " << c.sizeClass;
        EXPECT_NEAR(FrRectGetScreen().width, c.frameW, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(FrRectGetScreen().height, c.frameH, 1e-3) << c.w << "x" << c.h;
    }
}

TEST_F(FontTest, ScreenResizedIsBroadcastOnlyWhenThePixelSizeChanges) {
    FrameId f = FrCreate(0, 0, 1, RecProc, 0, nullptr);
    FrSubscribe(f, FR_MSG_SCREEN_RESIZED);
    FrTraceJoin();
    const uint32_t a[2] = {1024, 768}, b[2] = {800, 600};
    FrUpdateInterfaceScale(a);
    FrUpdateInterfaceScale(a);
    FrFontSetSizeClass(-1);
    FrUpdateInterfaceScale(a);  // the scale changes, the pixel size does not
    EXPECT_NEAR(FrGetSnapUnit(), 1 / 0.9f, 1e-5);
    FrUpdateInterfaceScale(b);
    const std::string id = std::to_string(f);
    EXPECT_EQ(FrTraceJoin(), "R:" + id + ":63:0 R:" + id + ":63:0");
}

TEST_F(FontTest, SizeClassFromTheCurrentDisplayMode) {
    FrRecDevice device;
    ASSERT_NE(device.Start(), nullptr);
    GrDevSelectMode(nullptr, 2);
    struct Case {
        uint32_t w, h;
        int32_t sizeClass;
    };
    const Case cases[] = {
        {800, 600, -1},  {1023, 768, -1}, {1024, 767, -1}, {1024, 768, 0},  {1280, 960, 0},
        {1280, 1024, 1}, {1920, 1080, 1}, {1600, 1200, 2}, {2560, 1440, 2},
    };
    for (const Case& c : cases) {
        GrDevSetModeSetting(nullptr, 2, GR_SET_WIDTH, c.w);
        GrDevSetModeSetting(nullptr, 2, GR_SET_HEIGHT, c.h);
        EXPECT_EQ(FrFontSizeClassFromScreen(), c.sizeClass) << c.w << "x" << c.h;
    }
    device.Stop();
}

}  // namespace
