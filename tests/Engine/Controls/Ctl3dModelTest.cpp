// Model view and drag model: the light's life, the model's creation, the
// render sequence with its camera defaults and the state it restores, and
// the drag model's own reference to the model it shows.

#include "Engine/Controls/Ctl3dModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"

#include "CtlTestUtil.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrRecDevice.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "TestFile.h"

namespace {

// The model writer's 'lit-seq' (tools/mdlbuild/animmodels.py): a lit quad on
// one bone whose translation runs (-1, 0, 0) at 0, (1, 0, 0) at 100000,
// (0, -1, 0) at 200000 and (0, 1, 0) at 300000; sequences 1: 0..100000 and
// 2: 200000..300000 (ticks of 10 microseconds).
constexpr FileId kLitModel = 0x4101;

// One drawn model part as the recording device executed it, with the
// engine's model and the camera it was drawn with.
struct DrawnPart {
    GrModel* model;
    GrCamera* camera;
    uint32_t lights;  // the light slots that lit it
};

// A light as the device received it (record 29).
struct SentLight {
    uint32_t slot, type;
    float colour[3], ambient[3], direction[3];
};

float pFloat(const uint8_t* at) {
    const uint32_t bits = ByteLoad32(at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The model view clears, fogs and draws on the default device, the recording
// one of the controls' fixture, and shows models from a default in-memory
// archive.
class ModelViewTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_NE(m_recDevice.Device(), nullptr);
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        ASSERT_NO_FATAL_FAILURE(Store(kLitModel, "lit-seq"));
        // The fixture's device is closed with the fixture, before the count.
        m_handles = HandleLiveCount() - 1;
    }
    void TearDown() override {
        ControlTest::TearDown();
        EXPECT_EQ(ModelGetInstanceCount(), 0u) << "model instances left";
        ModelShutdown();
        MdlTexShutdown();
        ModelFileCacheShutdown();
        GrMatConstShutdown();
        // Instances, lights and zones are engine handles: none is left.
        EXPECT_EQ(HandleLiveCount(), m_handles) << "engine handles left";
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    static void Store(FileId id, const char* fixture) {
        const std::vector<uint8_t> bytes =
            TestReadFile(std::string(ZV_CTL_MODELS) + "/" + fixture + ".mdl");
        ASSERT_FALSE(bytes.empty()) << fixture;
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, &error);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
    }
    static std::u16string Name(FileId id) {
        char16_t buf[4];
        FileMakeName(id, buf);
        return buf;
    }
    // The parts drawn since the records were last cleared.
    static std::vector<DrawnPart> Drawn() {
        std::vector<DrawnPart> out;
        for (const RecRecord& r : RecDrawRecords()) {
            if (r.opcode != DDI_OP_DRAW_GEOSET && r.opcode != DDI_OP_DRAW_DYNAMIC) continue;
            // Size, opcode, model id, part, geometry, vertex block, camera
            // id, material flags, colour, group, light slots.
            const uint8_t* b = r.bytes.data();
            out.push_back({static_cast<GrModel*>(GrIdLookup(GR_ID_MODEL, ByteLoad32(b + 8))),
                           static_cast<GrCamera*>(GrIdLookup(GR_ID_CAMERA, ByteLoad32(b + 24))),
                           ByteLoad32(b + 40)});
        }
        return out;
    }
    static std::vector<SentLight> Sent() {
        std::vector<SentLight> out;
        for (const RecRecord& r : RecOfOp(DDI_OP_LIGHT)) {
            const uint8_t* b = r.bytes.data();
            SentLight l{ByteLoad32(b + 8), ByteLoad32(b + 12), {}, {}, {}};
            for (uint32_t i = 0; i < 3; ++i) {
                l.colour[i] = pFloat(b + 16 + 4 * i);
                l.ambient[i] = pFloat(b + 28 + 4 * i);
                l.direction[i] = pFloat(b + 40 + 4 * i);
            }
            out.push_back(l);
        }
        return out;
    }
    // The only part drawn since the records were last cleared.
    static DrawnPart DrawnOne() {
        const std::vector<DrawnPart> drawn = Drawn();
        EXPECT_EQ(drawn.size(), 1u);
        return drawn.empty() ? DrawnPart{} : drawn[0];
    }
    // A point through the view a part was drawn with.
    static Vector3 Viewed(const DrawnPart& d, const float p[3]) {
        const GrTransform& v = d.camera->view;
        float out[3];
        for (int i = 0; i < 3; ++i)
            out[i] = v.rows[i][0] * p[0] + v.rows[i][1] * p[1] + v.rows[i][2] * p[2] + v.rows[i][3];
        return Vector3{out[0], out[1], out[2]};
    }
    // A look-at from eye to target: the eye at the view's origin, the target
    // straight ahead on its depth axis at their distance.
    static void ExpectLookAt(const DrawnPart& d, const float eye[3], const float target[3],
                             float distance) {
        const Vector3 e = Viewed(d, eye), t = Viewed(d, target);
        EXPECT_NEAR(e.x, 0, 1e-4f);
        EXPECT_NEAR(e.y, 0, 1e-4f);
        EXPECT_NEAR(e.z, 0, 1e-4f);
        EXPECT_NEAR(t.x, 0, 1e-4f);
        EXPECT_NEAR(t.y, 0, 1e-4f);
        EXPECT_NEAR(std::fabs(t.z), distance, 1e-4f);
    }
    HArchive m_archive = nullptr;
    uint32_t m_handles = 0;
    static void Light(FrameId f, float intensity, float ambient) {
        const float dir[3] = {0, 0, -1};
        const uint8_t white[3] = {255, 255, 255}, grey[3] = {64, 64, 64};
        Ctl3dModelSetLight(f, dir, white, intensity, grey, ambient);
    }
    // One frame that renders the view; its records stay for the test.
    static void Render(FrameId f, float dt = 0.1f) {
        FrameRenderMsg m{dt, {0, 0, 1, 1}};
        FrMsgSendTop(f, FR_MSG_RENDER, reinterpret_cast<FrWord>(&m), 0);
        GrDevEndFrame(nullptr);
    }
};

TEST_F(ModelViewTest, RenderDrawsWithItsCameraAndLightAndRestoresTheState) {
    FrameId v = Make(Ctl3dModelProc, FRAME_STYLE_VIEWPORT, 200, 100);
    FrRectUpdateAll();
    Ctl3dModelSetModel(v, Name(kLitModel).c_str());
    EXPECT_EQ(ModelGetInstanceCount(), 1u);
    Light(v, 1.0f, 0.25f);
    const float eye[3] = {0, -10, 2}, target[3] = {0, 0, 1};
    Ctl3dModelSetEye(v, eye);
    FrSendMsg(v, CTL3DMODEL_SETTARGET, reinterpret_cast<FrWord>(target), 0);
    // A fog with a height band in force before the view draws.
    const GrColor fog = 0x112233;
    GrDevSetFog(nullptr, &fog, 5, 50);
    GrDevSetFogHeight(nullptr, 2, 3);
    Rec().records.clear();
    Render(v);

    // The model drawn with the view's camera: |target - eye| = sqrt(0 + 100 + 1).
    const DrawnPart d = DrawnOne();
    ASSERT_NE(d.model, nullptr);
    ASSERT_NE(d.camera, nullptr);
    ExpectLookAt(d, eye, target, std::sqrt(101.0f));
    // Up (0, 0, -1): the view's y axis (row 1) points down the world's z.
    EXPECT_LT(d.camera->view.rows[1][2], 0);
    // Lit by the view's light alone, in the view's own zone: white at
    // intensity 1 is 255 * 1 / 255 = 1; the grey ambient 64 * 0.25 / 255 =
    // 0.0627451; the direction (0, 0, -1), of length 1, within the error of
    // the engine's fast reciprocal square root.
    const std::vector<SentLight> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, GR_LIGHT_DIRECTIONAL);
    EXPECT_EQ(d.lights, 1u << sent[0].slot);
    const float direction[3] = {0, 0, -1};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(sent[0].colour[i], 1.0f) << i;
        EXPECT_NEAR(sent[0].ambient[i], 0.0627451f, 1e-6f) << i;
        EXPECT_NEAR(sent[0].direction[i], direction[i], 5e-3f) << i;
    }
    ASSERT_NE(d.model->lightZone, nullptr);
    EXPECT_NE(d.model->lightZone, GrLightGetCurrentZone());
    // The light is off again once drawn: its zone lights nothing now.
    GrBoundingVolume bound{};
    const Vector3 lo = {-1, -1, -1}, hi = {1, 1, 1};
    GrBoundFromBox(&bound, &lo, &hi);
    uint32_t mask = 0xFFu, batch = 0;
    EXPECT_TRUE(
        GrLightGather(GrDevGetDefaultId(), d.model->lightZone, nullptr, &bound, 1, &mask, &batch));
    EXPECT_EQ(mask, 0u);

    // The fog and the transform stacks as they were (the fog during the
    // draw: below).
    const GrFogState& after = GrDevResolve(nullptr)->fogStack.Last();
    EXPECT_EQ(after.color, 0x112233u);
    EXPECT_EQ(after.start, 5);
    EXPECT_EQ(after.end, 50);
    EXPECT_EQ(after.heightLow, 2);
    EXPECT_EQ(after.heightHigh, 3);
    EXPECT_EQ(GrTransGetMarkCount(GR_STACK_PROJECTION), 0u);
    EXPECT_EQ(GrTransGetMarkCount(GR_STACK_VIEW), 0u);
    FrDestroy(v);
}

TEST_F(ModelViewTest, FogIsOffWhileTheModelDraws) {
    FrameId v = Make(Ctl3dModelProc, FRAME_STYLE_VIEWPORT, 200, 100);
    FrRectUpdateAll();
    Ctl3dModelSetModel(v, Name(kLitModel).c_str());
    Light(v, 1.0f, 0);
    const GrColor fog = 0x112233;
    GrDevSetFog(nullptr, &fog, 5, 50);
    GrDevSetFogHeight(nullptr, 2, 3);
    Render(v);
    Rec().records.clear();
    Render(v);
    // Within the frame: clear, fog off (colour 0, end 0; band low == high),
    // the draw, then the fog as it was.
    std::vector<std::string> seen;
    for (const RecRecord& r : Rec().records) {
        const uint8_t* b = r.bytes.data();
        if (r.opcode == DDI_OP_CLEAR)
            seen.push_back("clear" + std::to_string(ByteLoad32(b + 8)) + ":" +
                           std::to_string(ByteLoad32(b + 12)));
        if (r.opcode == DDI_OP_FOG)
            seen.push_back("fog" + std::to_string(ByteLoad32(b + 8)) + ":" +
                           std::to_string(static_cast<int>(pFloat(b + 16))));
        if (r.opcode == DDI_OP_FOG_HEIGHT)
            seen.push_back(std::string("band") + (pFloat(b + 8) < pFloat(b + 12) ? "on" : "off"));
        if (r.opcode == DDI_OP_DRAW_BATCH) seen.push_back("draw");
    }
    std::string all;
    for (const std::string& s : seen) all += (all.empty() ? "" : " ") + s;
    // 0xFF000000 = 4278190080; 0x112233 = 1122867.
    EXPECT_EQ(all, "clear2:4278190080 fog0:0 bandoff draw fog1122867:50 bandon");
    FrDestroy(v);
}

// Eye and target start at the origin: a view given only a target looks from
// the origin, one given only an eye looks at it.
TEST_F(ModelViewTest, CameraStartsAtZeroWithA30DegreeDiagonalFieldAndNearDistance1000) {
    const float origin[3] = {0, 0, 0}, point[3] = {0, 10, 0};
    FrameId a = Make(Ctl3dModelProc, FRAME_STYLE_VIEWPORT, 200, 100);
    FrameId b = Make(Ctl3dModelProc, FRAME_STYLE_VIEWPORT, 200, 100);
    FrRectUpdateAll();
    for (FrameId v : {a, b}) {
        Ctl3dModelSetModel(v, Name(kLitModel).c_str());
        Light(v, 1.0f, 0);
    }
    Ctl3dModelSetTarget(a, point);
    Ctl3dModelSetEye(b, point);
    Rec().records.clear();
    Render(a);
    DrawnPart d = DrawnOne();
    ASSERT_NE(d.camera, nullptr);
    ExpectLookAt(d, origin, point, 10);
    // Diagonal half-angle 15 degrees at distance 1000 over a 2:1 rectangle:
    // half diagonal tan(15 deg) * 1000 = 267.949; half height = that / sqrt(5)
    // = 119.831, half width 239.661 (computed by hand from the angle). The
    // projection over that centred window scales by 1 / half size and depth
    // by 1 / 1000: 1 / 239.661 = 0.00417256, 1 / 119.831 = 0.00834512.
    const GrTransform& p = d.camera->projection;
    EXPECT_NEAR(p.rows[0][0], 0.00417256f, 1e-7f);
    EXPECT_NEAR(p.rows[1][1], 0.00834512f, 1e-7f);
    EXPECT_FLOAT_EQ(p.rows[2][2], 0.001f);
    EXPECT_FLOAT_EQ(p.rows[0][2], 0);
    EXPECT_FLOAT_EQ(p.rows[1][2], 0);
    Rec().records.clear();
    Render(b);
    d = DrawnOne();
    ASSERT_NE(d.camera, nullptr);
    ExpectLookAt(d, point, origin, 10);
    // A target past the model, which stays in view.
    const float eye[3] = {1, 2, 3}, target[3] = {-2, -1, 0};
    Ctl3dModelSetEye(a, eye);
    Ctl3dModelSetTarget(a, target);
    Rec().records.clear();
    Render(a);
    d = DrawnOne();
    ASSERT_NE(d.camera, nullptr);
    ExpectLookAt(d, eye, target, std::sqrt(27.0f));  // |(-3, -3, -3)|
    FrDestroy(a);
    FrDestroy(b);
}

// The view plays sequences on its own instance: the bone the quad hangs on
// stands where the key tracks put it at the row's time. Each case cuts to
// its row (no cross-fade) and renders dt seconds (1 s = 100000 ticks).
TEST_F(ModelViewTest, SequencesPlayOnTheViewsInstance) {
    struct Case {
        uint32_t animationId, playFlags;
        float dt;
        Vector3 bone;
    };
    const Case cases[] = {
        // Row 2 from its start, 200000: (0, -1, 0).
        {2, MDL_PLAY_CUT, 0, {0, -1, 0}},
        // From its end, 300000: (0, 1, 0).
        {2, MDL_PLAY_CUT | MDL_PLAY_FROM_END, 0, {0, 1, 0}},
        // Row 1, 0.05 s in: 5000 of 100000 from (-1, 0, 0) to (1, 0, 0).
        {1, MDL_PLAY_CUT, 0.05f, {-0.9f, 0, 0}},
        // Row 2, 0.25 s in: 225000, a quarter from (0, -1, 0) to (0, 1, 0).
        {2, MDL_PLAY_CUT, 0.25f, {0, -0.5f, 0}},
    };
    FrameId v = Make(Ctl3dModelProc, FRAME_STYLE_VIEWPORT, 200, 100);
    FrRectUpdateAll();
    Ctl3dModelSetModel(v, Name(kLitModel).c_str());
    Light(v, 1.0f, 0);
    for (const Case& c : cases) {
        Ctl3dModelSetSequence(v, c.animationId, c.playFlags);
        Rec().records.clear();
        Render(v, c.dt);
        const DrawnPart d = DrawnOne();
        ASSERT_NE(d.model, nullptr);
        const GrTransform* t = GrModelGetSlotTransform(d.model, 0);
        EXPECT_NEAR(t->rows[0][3], c.bone.x, 1e-4f) << c.animationId << "/" << c.playFlags;
        EXPECT_NEAR(t->rows[1][3], c.bone.y, 1e-4f) << c.animationId << "/" << c.playFlags;
        EXPECT_NEAR(t->rows[2][3], c.bone.z, 1e-4f) << c.animationId << "/" << c.playFlags;
    }
    FrDestroy(v);
}

TEST_F(ModelViewTest, ZeroIntensitiesLeaveNoLightAndReplacingClosesTheOldOne) {
    FrameId v = Make(Ctl3dModelProc, 0, 200, 100);
    const uint32_t base = HandleLiveCount();
    Light(v, 1.0f, 0);
    EXPECT_EQ(HandleLiveCount(), base + 2);  // light and zone
    Light(v, 0.5f, 0.5f);
    EXPECT_EQ(HandleLiveCount(), base + 2);  // the old pair is gone
    Light(v, 0, 0);
    EXPECT_EQ(HandleLiveCount(), base);
    Light(v, 0, 0.3f);  // ambient alone is a light
    EXPECT_EQ(HandleLiveCount(), base + 2);
    FrDestroy(v);
    EXPECT_EQ(HandleLiveCount(), base);
}

// A model file that cannot be loaded still gives the model library's
// placeholder, which the view draws.
TEST_F(ModelViewTest, AModelWithoutDataShowsThePlaceholder) {
    FrameId v = Make(Ctl3dModelProc, FRAME_STYLE_VIEWPORT, 200, 100);
    FrRectUpdateAll();
    Light(v, 1, 0);
    TakeLog();
    Ctl3dModelSetModel(v, u"missing");
    EXPECT_EQ(TakeLog().find("Ctl3dModel"), std::string::npos);
    EXPECT_EQ(ModelGetInstanceCount(), 1u);
    Rec().records.clear();
    Render(v);
    EXPECT_EQ(Drawn().size(), 1u);
    // Replacing the model closes the old instance.
    Ctl3dModelSetModel(v, Name(kLitModel).c_str());
    EXPECT_EQ(ModelGetInstanceCount(), 1u);
    FrDestroy(v);
    EXPECT_EQ(ModelGetInstanceCount(), 0u);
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
