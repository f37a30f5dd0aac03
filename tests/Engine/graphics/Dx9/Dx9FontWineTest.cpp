// Text models of the built-in font drawn by the Direct3D 9 back end under the
// test display (Wine over Mesa) and read back over a black background: the
// solid inside of a glyph shows the colour table's full-coverage entry, which
// for fonts with the plain thresholds {0, 255, 255, 255} is the brightened
// colour min(255, (5 x c + the larger other channel) / 3), and no more (the
// texture stage modulates by the white draw colour: nothing is doubled or
// added on the way).

#include <cstdlib>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrFont.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/GrTrans.h"

namespace {

constexpr uint32_t kWidth = 64, kHeight = 32;

uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

// The glyph pages hold four bits a channel: a channel c is stored as c >> 4
// and shown as (c >> 4) * 17, so 0xDA reads back as 0xDD.
uint32_t Shown(uint32_t c) { return (c >> 4) * 17; }

TEST(Dx9FontWineTest, SolidGlyphShowsTheFullCoverageColour) {
    GrDx9TestInit(false);
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kWidth, kHeight));
    ASSERT_EQ(GrDevGetBackEnd(dev), uint32_t{GR_BACKEND_DX9});
    HGrFont font = GrFontCreateBuiltIn();
    ASSERT_NE(font, nullptr);

    // Screen pixels are font pixels: the view is the rectangle {0, 0, 64, 32}
    // and the text is one cell (21 units) tall.
    const float view[4] = {0, 0, float(kWidth), float(kHeight)};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransOrtho(GR_STACK_PROJECTION, view, 100.0f);
    GrTransIdentity(GR_STACK_VIEW);

    struct Case {
        const char* what;
        uint32_t colour, full;  // the text colour and its full-coverage colour
    } cases[] = {
        // (5 x 160 + 160) / 3 = 320: every channel saturates.
        {"grey of a disabled caption", 0xFFA0A0A0u, 0xFFFFFFu},
        // red (1275 + 240) / 3, green (1200 + 255) / 3, blue (800 + 255) / 3 = 351.
        {"pale yellow", 0xFFFFF0A0u, 0xFFFFFFu},
        // red (640 + 16) / 3 = 218 = 0xDA, green and blue (80 + 128) / 3 = 69 = 0x45.
        {"dark red", 0xFF801010u, 0xDA4545u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A bold block of full-coverage ink: the 'M' of the built-in font.
        const float origin[2] = {4, 6};
        const float clip[4] = {0, 0, float(kWidth), float(kHeight)};
        HGrModel text = GrFontBuildModel(font, u"MM", 2, 21.0f, origin, clip, &c.colour, 0);
        ASSERT_NE(text, nullptr);
        GrDx9TestModelPlace(text, Vector3{0, 0, 50});

        const std::vector<uint32_t> pixels = GrDx9TestDrawRead(dev, text, kWidth, kHeight);
        HandleClose(text);

        // Where the ink covers fully, the pixel is the full-coverage colour;
        // nowhere is text brighter.
        const uint32_t want[3] = {Shown(Channel(c.full, 16)), Shown(Channel(c.full, 8)),
                                  Shown(Channel(c.full, 0))};
        uint32_t solid = 0, brightest[3] = {0, 0, 0};
        for (uint32_t p : pixels) {
            bool exact = true;
            for (int ch = 0; ch < 3; ++ch) {
                const uint32_t got = Channel(p, 16 - 8 * ch);
                if (got > brightest[ch]) brightest[ch] = got;
                if (std::abs(int(got) - int(want[ch])) > 2) exact = false;
            }
            if (exact) ++solid;
        }
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_LE(brightest[ch], want[ch] + 2) << "channel " << ch << " (red first)";
        // Each 'M' has stems of solid ink several pixels tall.
        EXPECT_GE(solid, 8u) << "pixels that show the full-coverage colour";
    }

    HandleClose(font);
    GrDx9TestTablesShutdown(dev, false);
    GrTex2dShutdown();
    GrTexCubeShutdown();
    GrTexShutdown();
    GrIdShutdown();
    GrSetBackEnds(nullptr);
}

}  // namespace
