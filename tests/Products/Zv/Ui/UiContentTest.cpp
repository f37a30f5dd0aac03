// The interface content that tools/uicontent builds for the local world, read
// back through the client's own readers: the layout forms placing the root's
// children, the sound category and environment files, the images (cursors,
// skins, art, the markup image sheet) and the MP3 tones. Expected values are
// worked out by hand from the drawing and the form rules, in the comments.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Profile.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "Engine/sound/Mp3Api.h"
#include "Engine/sound/SndCategory.h"
#include "Engine/sound/SndEnvironment.h"
#include "LogCapture.h"
#include "TestFile.h"

namespace {

std::vector<uint8_t> pRead(const char* name) {
    return TestReadFile(std::string(ZV_UI_CONTENT_DIR) + "/" + name);
}

// A profile file's UTF-16 little-endian text as characters, the mark first.
std::u16string pText(const char* name) {
    const std::vector<uint8_t> bytes = pRead(name);
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
    return text;
}

class UiContentForms : public testing::Test {
protected:
    void SetUp() override {
        FrFrameSystemStart();
        FrRectSetScreen(1024, 768, 1);
        m_log = LogQueueOpen(0);
    }
    void TearDown() override {
        LogQueueClose(m_log);
        FrFrameSystemStop();
    }
    LogQueueRec* m_log = nullptr;
};

struct Placed {
    const char16_t* name;
    float left, bottom, right, top;
};

TEST_F(UiContentForms, TheRootAndItsChildrenTakeTheirPlacesOnA1024By768Screen) {
    const std::u16string text = pText("forms.ini");
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text[0], 0xFEFF);
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, text.data(), uint32_t(text.size()));
    FrFormLoadProfile(profile);
    HandleClose(profile);
    EXPECT_EQ(LogCaptureTake(m_log), "") << "the form file loads without a complaint";

    // As the UI builds it: the root, its children, "UiRoot" while it is
    // created and "SCREEN" after.
    const FrameId root = FrCreate(0, 0, 0, nullptr, 0, u"Root");
    const FrameId game = FrCreate(root, 0, 2, nullptr, 0, u"Game");
    const FrameId exit = FrCreate(root, 0, 3, nullptr, 0, u"BtnExit");
    const FrameId restore = FrCreate(root, 0, 4, nullptr, 0, u"BtnRestore");
    const FrameId minimise = FrCreate(root, 0, 5, nullptr, 0, u"BtnMin");
    FrSetForm(root, u"UiRoot");
    FrSetForm(root, u"SCREEN");
    const FrameId options = FrCreate(root, 0, 0, nullptr, 0, u"Options");
    FrSetForm(root, u"UiOptions");
    FrRectUpdateAll();

    // The forms are 4096 x 4096, so the root (measured by its applied form's
    // design size, capped by the screen) is the whole screen. A TR button at
    // x0 = 4096 - d of width 20 sits at 1024 - (4096 - x0 - 20) - 20 =
    // 1004 - d (d = 24, 48, 72), its top edge 4 below the root's top (768).
    // "Game" (LRTB, 4096 wide and high at 0, 0) gets 1024 - 4096 + 4096.
    // "Options" (600 x 500 at 1748, 1798, no anchors) is centred:
    // x = 300 - 2048 - 300 + 1748 + 512 = 212, y down = 250 - 2048 - 250 +
    // 1798 + 384 = 134, so its bottom is 768 - 134 - 500 = 134 up.
    const struct {
        FrameId frame;
        Placed want;
    } cases[] = {
        {root, {u"Root", 0, 0, 1024, 768}},          {game, {u"Game", 0, 0, 1024, 768}},
        {exit, {u"BtnExit", 1000, 744, 1020, 764}},  {restore, {u"BtnRestore", 976, 744, 996, 764}},
        {minimise, {u"BtnMin", 952, 744, 972, 764}}, {options, {u"Options", 212, 134, 812, 634}},
    };
    for (const auto& c : cases) {
        const FrameRect r = FrRectGetFrame(c.frame);
        const std::string name(c.want.name,
                               c.want.name + std::char_traits<char16_t>::length(c.want.name));
        EXPECT_FLOAT_EQ(r.left, c.want.left) << name;
        EXPECT_FLOAT_EQ(r.bottom, c.want.bottom) << name;
        EXPECT_FLOAT_EQ(r.right, c.want.right) << name;
        EXPECT_FLOAT_EQ(r.top, c.want.top) << name;
    }
    // The options window never shrinks below 400 x 300.
    const FrSize min = FrGetMinSize(options);
    EXPECT_FLOAT_EQ(min.width, 400);
    EXPECT_FLOAT_EQ(min.height, 300);
}

// The category ids by the base-23 letter code, worked out by hand (first
// letter lowest): "ui" = 19 + 8 * 23 = 203; "music" is the known 0x300A2B5B.
TEST(UiContentSound, CategoriesAndEnvironmentsLoad) {
    const std::u16string categories = pText("sound_categories.ini");
    ASSERT_TRUE(SndCategoryLoadText(categories.data(), uint32_t(categories.size())));
    const struct {
        const char16_t* name;
        uint32_t id;
        int32_t volume, effects;
        uint32_t mode3d;
    } cats[] = {
        {u"music", 0x300A2B5Bu, 0, -10000, 0}, {u"ui", 0x30000000u + 203u, -200, -10000, 0},
        {u"ambient", 0, -400, -600, 1},        {u"effect", 0, 0, -300, 1},
        {u"voice", 0, 0, -10000, 0},
    };
    for (const auto& c : cats) {
        const uint32_t id = SndCategoryMakeId(c.name);
        if (c.id) {
            EXPECT_EQ(id, c.id);
        }
        SndCategory* cat = SndCategoryGet(id);
        ASSERT_NE(cat, nullptr);
        EXPECT_EQ(cat->GetVolume(), c.volume) << cat->GetName();
        EXPECT_EQ(cat->GetEffects(), c.effects) << cat->GetName();
        EXPECT_EQ(cat->Get3dMode(), c.mode3d) << cat->GetName();
    }
    SndCategoriesDestroy();

    const std::u16string environments = pText("sound_environments.ini");
    ASSERT_TRUE(SndEnvironmentLoadText(environments.data(), uint32_t(environments.size())));
    ASSERT_EQ(SndEnvironmentCount(), 4u);
    // Open keeps most defaults (reverb delay 0.011, echo time 0.25); the
    // others set their own decay, reflections and reverb.
    const struct {
        uint32_t index;
        int32_t roomEffectHF, reflections, reverb;
        float decayTime, reverbDelay, echoDepth;
    } envs[] = {
        {0, -100, -2600, 200, 1.5f, 0.011f, 0.0f},
        {1, -450, -1650, 150, 0.4f, 0.003f, 0.0f},
        {2, -300, -1200, -200, 3.2f, 0.03f, 0.0f},
        {3, 0, -600, -300, 2.9f, 0.022f, 0.3f},
    };
    for (const auto& e : envs) {
        const SndEnvironment* env = SndEnvironmentGet(e.index);
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(env->roomEffect, -1000) << e.index;
        EXPECT_EQ(env->roomEffectHF, e.roomEffectHF) << e.index;
        EXPECT_EQ(env->reflections, e.reflections) << e.index;
        EXPECT_EQ(env->reverb, e.reverb) << e.index;
        EXPECT_FLOAT_EQ(env->decayTime, e.decayTime) << e.index;
        EXPECT_FLOAT_EQ(env->reverbDelay, e.reverbDelay) << e.index;
        EXPECT_FLOAT_EQ(env->echoDepth, e.echoDepth) << e.index;
    }
    SndEnvironmentsFree();
}

// ARGB colours of the drawing: ink, white, gold, and clear.
constexpr uint32_t kInk = 0xFF10141Cu, kWhite = 0xFFFFFFFFu, kGold = 0xFFC8A454u, kClear = 0;

struct Probe {
    uint32_t x, y, argb;
};

TEST(UiContentImages, DecodeToTheDrawnPixels) {
    const struct {
        const char* file;
        uint32_t width, height;
        std::vector<Probe> probes;
    } cases[] = {
        // The arrow: its tip is the hot spot (ink), (2, 10) lies inside the
        // white body, (20, 4) right of the slanted edge is clear.
        {"cursor_arrow.tga", 32, 32, {{0, 0, kInk}, {2, 10, kWhite}, {20, 4, kClear}}},
        // The hand: a finger column x 7-9 from the top, a palm below.
        {"cursor_hand.tga",
         32,
         32,
         {{8, 0, kInk}, {8, 5, kWhite}, {10, 18, kWhite}, {25, 5, kClear}}},
        // The up-left/down-right sizing arrow: white on its diagonal through
        // the centre (16, 16); (8, 8) is 10.6 along it, inside the head
        // (half width 13 - 10.6); (5, 5) is 14.8 along, past the tip; the
        // off-diagonal corner is clear.
        {"cursor_size_nwse.tga",
         32,
         32,
         {{16, 16, kWhite}, {8, 8, kWhite}, {5, 5, kClear}, {30, 1, kClear}}},
        // The markup bullet: a 32 x 32 gold diamond of radius 12.8 with an
        // ink rim; the corners are clear.
        {"markup_bullet.tga", 32, 32, {{16, 16, kGold}, {0, 0, kClear}, {16, 4, kInk}}},
        // Nine-part dialog body: ink line, then the gold edge.
        {"dlg_body.tga", 128, 128, {{0, 0, kInk}, {1, 64, 0xFFC8A454u}, {64, 126, 0xFFC8A454u}}},
        // The close box: three 16 x 16 cells, a white cross from (4, 4).
        {"dlg_close.tga",
         64,
         16,
         {{4, 4, kWhite}, {20, 4, kWhite}, {36, 4, kWhite}, {0, 0, kClear}}},
        // The window buttons: six 21 x 21 cells in a row (close, restore,
        // minimise, each normal then pressed): the close cross from (5, 5),
        // the restore square's edge at (42 + 5, 5), the minimise bar in rows
        // 13-14 of the cell at 84.
        {"window_buttons.tga",
         128,
         32,
         {{5, 5, kWhite}, {47, 5, kWhite}, {90, 13, kWhite}, {0, 0, kInk}}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = pRead(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        uint8_t* image = nullptr;
        uint32_t format = 0, size[2] = {0, 0}, levels = 0;
        ASSERT_TRUE(GrImageDecode(uint32_t(bytes.size()), bytes.data(), &image, nullptr, &format,
                                  size, &levels))
            << c.file;
        EXPECT_EQ(format, uint32_t(IMG_FORMAT_ARGB8888)) << c.file;
        EXPECT_EQ(size[0], c.width) << c.file;
        EXPECT_EQ(size[1], c.height) << c.file;
        for (const Probe& p : c.probes) {
            const uint8_t* level = reinterpret_cast<const ImgImage*>(image)[0];
            EXPECT_EQ(ByteLoad32(level + 4 * (p.y * size[0] + p.x)), p.argb)
                << c.file << " at " << p.x << ", " << p.y;
        }
        MemFree(image);
    }
}

// A tone decodes to a mono 22050 Hz signal whose zero crossings give its
// pitch: 2 crossings a period, so f = crossings / 2 / seconds.
TEST(UiContentTones, DecodeToTheirPitch) {
    const struct {
        const char* file;
        double hertz, seconds;
    } cases[] = {
        {"tone_click.mp3", 1320, 0.040},
        {"tone_highlight.mp3", 880, 0.060},
    };
    Mp3Init();
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = pRead(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        Mp3State state{};
        SndWaveFormat format{};
        ASSERT_TRUE(Mp3Open(&state, bytes.data(), uint32_t(bytes.size()), &format)) << c.file;
        EXPECT_EQ(state.channels, 1u) << c.file;
        EXPECT_EQ(state.rate, 22050u) << c.file;
        std::vector<uint8_t> pcm(1 << 20);
        uint8_t* out = pcm.data();
        uint32_t left = uint32_t(pcm.size());
        while (Mp3Decode(&state, &out, &left) == 1) {
        }
        Mp3Close(&state);
        const size_t samples = size_t(out - pcm.data()) / 2;
        // At least the tone, at most the tone plus the encoder's delay and
        // padding (under three frames of 576 samples).
        const size_t tone = size_t(c.seconds * 22050);
        EXPECT_GE(samples, tone) << c.file;
        EXPECT_LE(samples, tone + 3 * 576) << c.file;
        // Crossings of the loud part only (the silence around it is near 0).
        uint32_t crossings = 0, loud = 0;
        int prev = 0;
        for (size_t i = 0; i < samples; ++i) {
            const int v = int16_t(pcm[2 * i] | pcm[2 * i + 1] << 8);
            if (std::abs(v) > 2000) ++loud;
            if (std::abs(v) < 300) continue;
            if (prev && (v > 0) != (prev > 0)) ++crossings;
            prev = v;
        }
        EXPECT_GT(loud, tone / 4) << c.file << ": the tone is audible";
        const double measured = crossings / 2.0 / c.seconds;
        EXPECT_NEAR(measured, c.hertz, c.hertz * 0.15) << c.file;
    }
}

}  // namespace
