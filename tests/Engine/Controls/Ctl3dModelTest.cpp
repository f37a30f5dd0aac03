// Model view and drag model: the light's life, the model's creation, the
// render sequence with its camera defaults and the state it restores, and
// the drag model's own reference to the model it shows.

#include "Engine/Controls/Ctl3dModel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Base/rtl/ByteIo.h"

#include "CtlTestUtil.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrRecDevice.h"

namespace {

// The model view clears, fogs and draws on the default device: the
// recording one of the controls' fixture.
class ModelViewTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_NE(m_recDevice.Device(), nullptr);
    }
    // A point through the view the model view drew with.
    static Vector3 Viewed(const float p[3]) {
        const GrTransform& v = CtlLog().view;
        float out[3];
        for (int i = 0; i < 3; ++i)
            out[i] = v.rows[i][0] * p[0] + v.rows[i][1] * p[1] + v.rows[i][2] * p[2] + v.rows[i][3];
        return Vector3{out[0], out[1], out[2]};
    }
    // A look-at from eye to target: the eye at the view's origin, the target
    // straight ahead on its depth axis at their distance.
    static void ExpectLookAt(const float eye[3], const float target[3], float distance) {
        const Vector3 e = Viewed(eye), t = Viewed(target);
        EXPECT_NEAR(e.x, 0, 1e-4f);
        EXPECT_NEAR(e.y, 0, 1e-4f);
        EXPECT_NEAR(e.z, 0, 1e-4f);
        EXPECT_NEAR(t.x, 0, 1e-4f);
        EXPECT_NEAR(t.y, 0, 1e-4f);
        EXPECT_NEAR(std::fabs(t.z), distance, 1e-4f);
    }
    static void Light(FrameId f, float intensity, float ambient) {
        const float dir[3] = {0, 0, -1};
        const uint8_t white[3] = {255, 255, 255}, grey[3] = {64, 64, 64};
        Ctl3dModelSetLight(f, dir, white, intensity, grey, ambient);
    }
    static void Render(FrameId f, float dt = 0.1f) {
        FrameRenderMsg m{dt, {0, 0, 1, 1}};
        FrMsgSendTop(f, FR_MSG_RENDER, reinterpret_cast<FrWord>(&m), 0);
    }
};

TEST_F(ModelViewTest, RenderDrawsWithItsCameraAndLightAndRestoresTheState) {
    FrameId v = Make(Ctl3dModelProc, FRAME_STYLE_VIEWPORT, 200, 100);
    FrRectUpdateAll();
    Ctl3dModelSetModel(v, u"Wolf.mdl");
    // Created at the origin with flags 50 and updated once to find its models.
    EXPECT_EQ(CtlCalls(), "create50 update");
    Light(v, 1.0f, 0.25f);
    EXPECT_EQ(CtlCalls(), "zone light0 dir0 ambient off");  // off until drawn
    const float eye[3] = {0, -10, 2}, target[3] = {0, 0, 1};
    Ctl3dModelSetEye(v, eye);
    FrSendMsg(v, CTL3DMODEL_SETTARGET, reinterpret_cast<FrWord>(target), 0);
    // A fog with a height band in force before the view draws.
    const GrColor fog = 0x112233;
    GrDevSetFog(nullptr, &fog, 5, 50);
    GrDevSetFogHeight(nullptr, 2, 3);
    FrRecDevice::TakeOps();
    Render(v);
    // The models bound to the camera and the zone, light on around the draw.
    EXPECT_EQ(CtlCalls(), "update camera1 zone1 on draw1/0 off");
    // |target - eye| = sqrt(0 + 100 + 1).
    ExpectLookAt(eye, target, std::sqrt(101.0f));
    // Up (0, 0, -1): the view's y axis (row 1) points down the world's z.
    EXPECT_LT(CtlLog().view.rows[1][2], 0);
    // Fog off during the draw, the band and all restored after it.
    EXPECT_EQ(CtlLog().fogAtDraw.color, 0u);
    EXPECT_EQ(CtlLog().fogAtDraw.end, 0);
    EXPECT_FALSE(CtlLog().fogAtDraw.heightLow < CtlLog().fogAtDraw.heightHigh);
    const GrFogState& after = GrDevResolve(nullptr)->fogStack.Last();
    EXPECT_EQ(after.color, 0x112233u);
    EXPECT_EQ(after.start, 5);
    EXPECT_EQ(after.end, 50);
    EXPECT_EQ(after.heightLow, 2);
    EXPECT_EQ(after.heightHigh, 3);
    EXPECT_EQ(GrTransGetMarkCount(GR_STACK_PROJECTION), 0u);
    EXPECT_EQ(GrTransGetMarkCount(GR_STACK_VIEW), 0u);
    // The depth cleared on the device (flags 2) to black.
    GrDevEndFrame(nullptr);
    const std::vector<RecRecord> clears = RecOfOp(DDI_OP_CLEAR);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(ByteLoad32(clears[0].bytes.data() + 8), 2u);
    EXPECT_EQ(ByteLoad32(clears[0].bytes.data() + 12), 0xFF000000u);
    Ctl3dModelSetSequence(v, 7, 3);
    EXPECT_EQ(CtlCalls(), "seq7/3");
}

TEST_F(ModelViewTest, CameraStartsAtZeroWithA30DegreeDiagonalFieldAndNearDistance1000) {
    FrameId v = Make(Ctl3dModelProc, FRAME_STYLE_VIEWPORT, 200, 100);
    FrRectUpdateAll();
    Ctl3dModelSetModel(v, u"Wolf.mdl");
    Light(v, 1.0f, 0);
    Render(v);
    // Eye and target both at the origin: the origin stays where it is.
    const float origin[3] = {0, 0, 0};
    const Vector3 o = Viewed(origin);
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, 0);
    EXPECT_EQ(o.z, 0);
    // Diagonal half-angle 15 degrees at distance 1000 over a 2:1 rectangle:
    // half diagonal tan(15 deg) * 1000 = 267.949; half height = that / sqrt(5)
    // = 119.831, half width 239.661 (computed by hand from the angle). The
    // projection over that centred window scales by 1 / half size and depth
    // by 1 / 1000: 1 / 239.661 = 0.00417256, 1 / 119.831 = 0.00834512.
    ASSERT_EQ(CtlLog().projection.size(), 5u);
    EXPECT_NEAR(CtlLog().projection[0], 0.00417256f, 1e-7f);
    EXPECT_NEAR(CtlLog().projection[1], 0.00834512f, 1e-7f);
    EXPECT_FLOAT_EQ(CtlLog().projection[2], 0.001f);
    EXPECT_FLOAT_EQ(CtlLog().projection[3], 0);
    EXPECT_FLOAT_EQ(CtlLog().projection[4], 0);
    const float eye[3] = {1, 2, 3}, target[3] = {4, 5, 6};
    Ctl3dModelSetEye(v, eye);
    Ctl3dModelSetTarget(v, target);
    Render(v);
    ExpectLookAt(eye, target, std::sqrt(27.0f));  // |(3, 3, 3)|
}

TEST_F(ModelViewTest, ZeroIntensitiesLeaveNoLightAndReplacingClosesTheOldOne) {
    FrameId v = Make(Ctl3dModelProc, 0, 200, 100);
    const int base = FakeLive();
    Light(v, 1.0f, 0);
    EXPECT_EQ(FakeLive(), base + 2);  // light and zone
    Light(v, 0.5f, 0.5f);
    EXPECT_EQ(FakeLive(), base + 2);  // the old pair is gone
    CtlCalls();
    Light(v, 0, 0);
    EXPECT_EQ(FakeLive(), base);
    EXPECT_EQ(CtlCalls(), "");
    Light(v, 0, 0.3f);  // ambient alone is a light
    EXPECT_EQ(FakeLive(), base + 2);
    FrDestroy(v);
    EXPECT_EQ(FakeLive(), base);
}

TEST_F(ModelViewTest, AModelThatCannotBeShownLeavesTheViewEmpty) {
    FrameId v = Make(Ctl3dModelProc, 0, 200, 100);
    Light(v, 1, 0);
    Ctl3dModelSetModel(v, u"missing");
    CtlLog().instanceModels = 0;
    Ctl3dModelSetModel(v, u"Empty.mdl");
    EXPECT_NE(TakeLog().find("Ctl3dModel: no model to show from Empty.mdl"), std::string::npos);
    CtlCalls();
    Render(v);
    EXPECT_EQ(CtlCalls(), "");
    CtlLog().instanceModels = 2;
    Ctl3dModelSetModel(v, u"Two.mdl");
    Render(v);
    EXPECT_NE(CtlCalls().find("draw2/0"), std::string::npos);
}

// A program without the model library: the view logs one line, draws nothing
// and takes sequences without asserting.
TEST_F(ModelViewTest, WithoutModelInstancesTheViewStaysEmpty) {
    const CtlGraphics saved = CtlGraphicsGet();
    CtlGraphics none = saved;
    none.modelInstanceCreate = nullptr;
    none.modelInstanceUpdate = nullptr;
    none.modelInstanceSetSequence = nullptr;
    CtlSetGraphics(&none);
    FrameId v = Make(Ctl3dModelProc, 0, 200, 100);
    Light(v, 1, 0);
    TakeLog();
    Ctl3dModelSetModel(v, u"Hero.mdl");
    const std::string log = TakeLog();
    EXPECT_NE(log.find("Ctl3dModel: no model library to show Hero.mdl; the view stays empty"),
              std::string::npos);
    EXPECT_EQ(log.find("Ctl3dModel", log.find("Ctl3dModel") + 1), std::string::npos);
    CtlCalls();
    Ctl3dModelSetSequence(v, 7, 1);
    Render(v);
    EXPECT_EQ(CtlCalls(), "");
    FrDestroy(v);
    CtlSetGraphics(&saved);
}

TEST_F(ModelViewTest, DragModelKeepsItsOwnReferenceAndRepaintsOnChange) {
    // Engine models: the layer binds its camera to them.
    HHandle a = CtlEngineModel("a", {}, {}, nullptr), b = CtlEngineModel("b", {}, {}, nullptr);
    FrameId d = Make(CtlDragModelProc, 0, 20, 20, reinterpret_cast<FrWord>(&a));
    EXPECT_EQ(FrGetMouseFlags(d), 0u);
    Paint();
    std::vector<CtlItem> items = CtlLayerItems(d, CTLDRAGMODEL_LAYER);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, "a");
    FrSendMsg(d, CTLDRAGMODEL_SETMODEL, reinterpret_cast<FrWord>(&b), 0);
    Paint();
    items = CtlLayerItems(d, CTLDRAGMODEL_LAYER);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, "b");
    // Nothing else holds a: closing ours destroys it.
    const int live = CtlEngineLive();
    HandleClose(a);
    EXPECT_EQ(CtlEngineLive(), live - 1);
    HHandle none = nullptr;
    FrSendMsg(d, CTLDRAGMODEL_SETMODEL, reinterpret_cast<FrWord>(&none), 0);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(d, CTLDRAGMODEL_LAYER), 0u);
    HandleClose(b);
    EXPECT_EQ(CtlEngineLive(), live - 2);
}

}  // namespace
