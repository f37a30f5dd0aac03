// The screen dimmer of a modal window on the real Direct3D 9 device under
// Wine's virtual display: once it has faded in, the screen around the window
// is darkened to 80 % while the window's own background keeps its colour,
// whether that background's material is opaque or blended.

#include "UiWineRootFixture_win.h"

#include <cstdint>
#include <vector>

#include "Engine/Controls/CtlDef.h"

namespace {

// A light grey screen behind the window and the window's own colour.
constexpr uint32_t kScreen = 0xFFC8C8C8u, kWindow = 0xFF3080E0u;
constexpr FileId kScreenFile = 900101, kWindowFile = 900102;

// How the window paints its background (its user data).
enum : uint32_t { kOpaqueSolid = 1, kBlendedTexture = 2 };

uint32_t pWindowProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT_RECT) {
        const auto* m = reinterpret_cast<const FramePaintRectMsg*>(w);
        if (FrGetUserData(msg->frameId) == kOpaqueSolid) {
            CtlPaintSolidRect(msg->frameId, m->rect, (kWindow >> 16) & 0xFF, (kWindow >> 8) & 0xFF,
                              kWindow & 0xFF, 0xFF, m->layer, m->outItem);
        } else {
            char16_t name[4];
            FileMakeName(kWindowFile, name);
            const uint32_t size[2] = {128, 128};
            FrContentAddBorderThirds(msg->frameId, m->rect, name, size, 7, 0, m->layer, m->outItem);
        }
        return 0;
    }
    return FrDefProc(msg, w, l);
}

class FrDimmerWineTest : public UiWineRootTest {
public:
    static std::vector<uint8_t> Solid(uint32_t colour) {
        return Tga([colour](uint32_t, uint32_t) { return colour; });
    }
};

TEST_F(FrDimmerWineTest, ModalWindowDarkensTheScreenButNotItself) {
    UiStartHooks hooks{};
    hooks.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(
        Start(hooks, {{kScreenFile, Solid(kScreen)}, {kWindowFile, Solid(kWindow)}}));
    Background(kScreenFile);
    const FrameId reader = ReadEveryFrame();
    const FrSize screen = FrRectGetScreen();
    // 20 % black over the screen: each channel times 204 / 255.
    const uint32_t dimmed = 0xA0A0A0u;  // 200 * 204 / 255 = 160
    for (uint32_t paint : {kOpaqueSolid, kBlendedTexture}) {
        const FrameId window =
            FrCreate(m_root, FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL, 0, pWindowProc, 0, nullptr);
        ASSERT_NE(window, 0u);
        FrSetUserData(window, paint);
        FrSetPosition(window, FrPoint{screen.width * 0.25f, screen.height * 0.25f},
                      FrSize{screen.width * 0.5f, screen.height * 0.5f});
        // Well past the quarter second of the fade.
        for (uint32_t i = 0; i < 30; ++i) DrawFrame(20);
        ASSERT_EQ(FrContentDimmerAlpha(window), 51u) << paint;
        EXPECT_TRUE(Near(Pixel(screen.width * 0.5f, screen.height * 0.5f), kWindow & 0xFFFFFF, 6))
            << "window " << paint << std::hex << " got 0x"
            << Pixel(screen.width * 0.5f, screen.height * 0.5f);
        for (const FrPoint at : {FrPoint{screen.width * 0.1f, screen.height * 0.1f},
                                 FrPoint{screen.width * 0.9f, screen.height * 0.9f}})
            EXPECT_TRUE(Near(Pixel(at.x, at.y), dimmed, 6))
                << "screen " << paint << std::hex << " got 0x" << Pixel(at.x, at.y);
        FrDestroy(window);
    }
    // With the window gone the screen is drawn at full brightness again.
    for (uint32_t i = 0; i < 3; ++i) DrawFrame(20);
    EXPECT_TRUE(Near(Pixel(screen.width * 0.1f, screen.height * 0.1f), kScreen & 0xFFFFFF, 6))
        << std::hex << Pixel(screen.width * 0.1f, screen.height * 0.1f);
    FrDestroy(reader);
}

}  // namespace
