// The executor of the Direct3D 8 back end: record walking, results and the
// records that keep the previous result.

#include "DxRec.h"

namespace {

class DxDdiTest : public DxTest {};

// No texture surface: the copy answers 7, a result later records can keep.
uint32_t NoSurface(DxDevice*, uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*,
                   IDirect3DSurface8** surface) {
    *surface = nullptr;
    return 7;
}

TEST_F(DxDdiTest, TextureChangeKeepsThePreviousResult) {
    m_hooks.texSurface = NoSurface;
    DxSetHooks(&m_hooks);
    ASSERT_NE(CreateDevice(), nullptr);
    EXPECT_EQ(::Run(RecBuf().Op(DDI_OP_COPY_BACK_BUFFER, {3})), 7u);
    EXPECT_EQ(::Run(RecBuf().Op(DDI_OP_COPY_BACK_BUFFER, {3}).Op(DDI_OP_TEXTURE_CHANGED, {3})), 7u);
    EXPECT_EQ(::Run(RecBuf().Op(DDI_OP_TEXTURE_CHANGED, {3})), 0u);
    // While lost as well.
    DxDdiGetDevice(1)->lost = true;
    EXPECT_EQ(::Run(RecBuf().Op(DDI_OP_TEXTURE_CHANGED, {3})), 0u);
}

// A texture surface of the device's back-buffer size.
uint32_t BackBufferSizedSurface(DxDevice* d, uint32_t, uint32_t, uint32_t, uint32_t* format,
                                uint32_t size[2], IDirect3DSurface8** surface) {
    *format = 0;
    size[0] = d->bbWidth;
    size[1] = d->bbHeight;
    *surface = new CRecSurface(d->bbWidth, d->bbHeight, d->bbFormat);
    return 0;
}

// The copy of the back buffer into a texture: Direct3D 8 marks the device
// lost or the driver in error when the copy says so (the walk answers 0 for
// both and the front end learns it from the device); other failures answer 7.
TEST_F(DxDdiTest, FailedBackBufferCopies) {
    m_hooks.texSurface = BackBufferSizedSurface;
    DxSetHooks(&m_hooks);
    DxDevice* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    const struct {
        HRESULT copy;
        uint32_t result;
        bool lost, driverError;
    } cases[] = {
        {S_OK, 0, false, false},
        {E_FAIL, 7, false, false},
        {D3DERR_DRIVERINTERNALERROR, 0, false, true},
        {D3DERR_DEVICELOST, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.copy);
        d->lost = d->driverError = false;
        RecD3D().copyRectsResult = c.copy;
        EXPECT_EQ(::Run(RecBuf().Op(DDI_OP_COPY_BACK_BUFFER, {3})), c.result);
        EXPECT_EQ(d->lost, c.lost);
        EXPECT_EQ(d->driverError, c.driverError);
    }
    RecD3D().copyRectsResult = S_OK;
    d->lost = d->driverError = false;
}

// A scene that cannot be opened reports the device lost instead of stopping
// the program; the next open tries again.
TEST_F(DxDdiTest, AFailedSceneOpenReportsTheDeviceLost) {
    DxDevice* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(d->inScene);
    RecD3D().beginSceneResult = D3DERR_DEVICELOST;
    EXPECT_EQ(DxBeginScene(d), uint32_t{DDI_RESULT_LOST});
    EXPECT_FALSE(d->inScene);
    RecD3D().beginSceneResult = S_OK;
    EXPECT_EQ(DxBeginScene(d), uint32_t{DDI_RESULT_OK});
    EXPECT_TRUE(d->inScene);
    DxEndScene(d);
}

TEST_F(DxDdiTest, BatchSkippedOnPendingDriverError) {
    m_hooks.texSurface = NoSurface;
    DxSetHooks(&m_hooks);
    DxDevice* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    d->driverError = true;
    // A batch header alone (16 bytes, total 16): skipped, the copy's 7 stays.
    RecBuf b = RecBuf().Op(DDI_OP_COPY_BACK_BUFFER, {3}).Op(DDI_OP_DRAW_BATCH, {0, 16});
    EXPECT_EQ(::Run(b), 7u);
    EXPECT_TRUE(RecCalls().draws.empty());
    // A batch larger than what is left ends the buffer with 9.
    EXPECT_EQ(::Run(RecBuf().Op(DDI_OP_DRAW_BATCH, {0, 64})), 9u);
    // The next present clears the flag.
    EXPECT_EQ(::Run(RecBuf().Op(DDI_OP_PRESENT, {0})), 0u);
    EXPECT_FALSE(d->driverError);
}

TEST_F(DxDdiTest, DestroyForgetsTheDevice) {
    ASSERT_NE(CreateDevice(), nullptr);
    EXPECT_EQ(::Run(RecBuf().Op(DDI_OP_DESTROY_DEVICE)), 0u);
    Pump();
    EXPECT_EQ(DxDdiGetDevice(1), nullptr);
    ASSERT_NE(CreateDevice(), nullptr);  // the id can be used again
}

}  // namespace
