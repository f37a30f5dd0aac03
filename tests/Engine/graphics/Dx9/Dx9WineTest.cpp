// The real "d3d9.dll" under the test display behind the engine's device front
// end (the record-level device path is the shared GrDxWineTests.h).

#include "Base/rtl/Handle.h"
#include "Dx9Rec.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

class Dx9WineTest : public Dx9Test {
protected:
    void SetUp() override {
        Dx9Test::SetUp();
        // The system's library, clock, sleep and video-memory query.
        Dx9SetHooks(nullptr);
    }
};

// The engine's device front end with this back end installed: it chooses it,
// applies the settings, clears, reads back and presents through it.
TEST_F(Dx9WineTest, FrontEndChoosesAndDrivesTheBackEnd) {
    static const GrBackEnds kBackEnds = {nullptr, Dx9DdiEntry};
    GrSetBackEnds(&kBackEnds);
    GrDevInit();
    GrTransInit();
    HGrDevice dev = GrDevCreate(GR_BACKEND_CHOOSE, 0, nullptr);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(GrDevGetBackEnd(dev), uint32_t{GR_BACKEND_DX9});
    GrDevSetModeSetting(dev, GR_MODE_WINDOWED, GR_SET_WIDTH, 48);
    GrDevSetModeSetting(dev, GR_MODE_WINDOWED, GR_SET_HEIGHT, 40);
    GrDevSelectMode(dev, GR_MODE_WINDOWED);
    EXPECT_TRUE(GrDevApplySettings(dev));
    EXPECT_EQ(GrDevGetSetting(dev, GR_SET_WIDTH), 48u);
    EXPECT_NE(GrDevGetWindow(dev), 0u);
    const GrColor colour = 0xFF20A040u;
    GrDevClear(dev, 1, &colour);
    const uint32_t size[2] = {48, 40};
    std::vector<uint32_t> pixels(48 * 40, 0);
    GrDevReadPixels(dev, IMG_FORMAT_ARGB8888, size, pixels.data());
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0x20A040u);
    EXPECT_EQ(pixels[48 * 40 - 1] & 0xFFFFFFu, 0x20A040u);
    GrDevEndFrame(dev);
    HandleClose(dev);
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit |= msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
    GrTransShutdown();
    GrDevShutdown();
    GrPerfShutdown();
    GrIdShutdown();
    GrSetBackEnds(nullptr);
}

}  // namespace
