// A projectile and a selection on the real platform, through the program's
// own tables: two character agents are reported through the creator table
// that the program fills, a projectile flies from the one to the other over
// an empty map, is drawn by the Direct3D 9 back end under the test display
// (Wine over Mesa) where the test's own arc and projection put it, and goes
// at impact; selecting the target reaches a subscribed frame.

#include <windows.h>

#include <gtest/gtest.h>

#include "AvWineFixture.h"
#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvProj.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvStartup.h"
#include "client/game/CharCliAgent.h"

namespace {

using namespace av_wine;

constexpr uint32_t kArcher = 40, kTarget = 41;
constexpr FileId kArrow = 0x4500, kGold = 0x3410;
// The camera looks up (-z) from 100 units below the ground, where the
// arrow's quad faces; the view window is 10 units each side at distance
// 100: 320 / distance pixels a unit, x running to the left.
constexpr float kDepth = 100.0f;

std::vector<uint8_t> pRead(const std::string& path) {
    return av_test::ReadFixtureFile(path.substr(0, path.rfind('/')),
                                    path.c_str() + path.rfind('/') + 1);
}

std::vector<std::vector<uint32_t>> g_events;

uint32_t pListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == AV_EVENT_SELECTION) {
        const auto* words = reinterpret_cast<const uint32_t*>(w);
        g_events.emplace_back(words, words + l);
        return 1;
    }
    return FrDefProc(msg, w, l);
}

class AvProjWineTest : public AvWineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AvWineTest::SetUp());
        // The arrow: the pregame scene's small gold quad (2 x 2 units in its
        // x-y plane) and its texture.
        const std::string built = ZV_SCENE_BUILT;
        const std::vector<uint8_t> quad = pRead(built + "/scene-marker.mdl");
        const std::vector<uint8_t> gold = pRead(std::string(ZV_LW_BUILT) + "/scene-gold.tga");
        ASSERT_FALSE(quad.empty());
        ASSERT_FALSE(gold.empty());
        GrDx9TestFileStore(kArrow, 2, quad);
        GrDx9TestFileStore(kGold, 0, gold);
        g_events.clear();
        // The program's graphics table: the frame system runs over the
        // screen, so its cursor keeps images.
        FrFrameSystemStart();
        m_frame = FrCreate(0, 0, 1, pListener, 0, nullptr);
        FrSubscribe(m_frame, AV_EVENT_SELECTION);
        AgWorldShutdown();
        ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
        StartViews();
        const Vector3 eye{0.0f, 0.0f, kDepth}, at{0.0f, 0.0f, 0.0f};
        AvSetCamera(&eye, &at);
    }
    void StopWorld() override {
        if (MapGetCurrent()) MapUnload();
        MapVisShutdown();
        FrFrameSystemStop();
    }
    void AddCharacter(uint32_t id, float x) {
        AgAgentInfo info{};
        info.id = id;
        info.kind = AG_KIND_CHARACTER;
        info.position = {x, 0.0f, 0, 0};
        info.direction = {1.0f, 0.0f};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        CharCliAgentSetAllegiance(id, 3);
        ASSERT_NE(m_calls.createCharView, nullptr);
        m_calls.createCharView(id, CHAR_KEY_TYPE + 1);
        ASSERT_NE(AvGetCharView(id), nullptr);
    }
    // One frame drawn on black and read back.
    std::vector<uint32_t> Frame(float elapsed) {
        ModelAdvanceTime(elapsed);
        ModelViewChanged(0.0f, 0.0f, kDepth, 0.0f, 0.0f, -1.0f);
        AvFrame(elapsed);
        const float rect[4] = {-40, -40, 40, 40};
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransPerspective(GR_STACK_PROJECTION, rect, 400.0f);
        GrTransIdentity(GR_STACK_VIEW);
        // Half a turn about y, then the ground kDepth ahead: (x, y, z) is
        // seen at (-x, y, kDepth - z).
        const Vector3 ahead{0.0f, 0.0f, kDepth}, axis{0.0f, 1.0f, 0.0f};
        GrTransTranslate(GR_STACK_VIEW, &ahead);
        GrTransRotate(GR_STACK_VIEW, &axis, 3.14159265f);
        Array<HGrModel> list;
        uint32_t first = 0, count = 0;
        AvCollect(&list, &first, elapsed, &count);
        GrModelListSetCamera(count, list.Data() + first);
        std::vector<uint32_t> pixels =
            GrDx9TestDrawRead(m_dev, count, list.Data() + first, kSize, kSize);
        for (HGrModel h : list) HandleClose(h);
        return pixels;
    }
    // Pixels that differ from the reference frame: their count and centre.
    static uint32_t Changed(const std::vector<uint32_t>& px, const std::vector<uint32_t>& ref,
                            float* cx, float* cy) {
        uint32_t n = 0;
        double sx = 0, sy = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const size_t i = size_t(y) * kSize + x;
                if ((px[i] & 0xFFFFFF) == (ref[i] & 0xFFFFFF)) continue;
                ++n;
                sx += x + 0.5;
                sy += y + 0.5;
            }
        if (n) {
            *cx = float(sx / n);
            *cy = float(sy / n);
        }
        return n;
    }

    FrameId m_frame = 0;
};

TEST_F(AvProjWineTest, AnArrowIsDrawnAlongItsArcAndGoesAtImpactAndASelectionIsBroadcast) {
    ASSERT_NO_FATAL_FAILURE(AddCharacter(kArcher, -7.0f));
    ASSERT_NO_FATAL_FAILURE(AddCharacter(kTarget, 7.0f));
    // The characters alone, as the reference the arrow is found against.
    std::vector<uint32_t> ref;
    for (int i = 0; i < 3; ++i) ref = Frame(0.25f);

    // 14 units in 0.4 s over flat ground: a = 720, vz0 = -720 x 0.4 = -288,
    // so x(t) = -7 + 35 t, z(t) = (720 t - 288) t, and the velocity is
    // (35, 0, 1440 t - 288). The quad lies across the flight: seen from
    // below, its area is foreshortened by the flight's horizontal share
    // 35 / |velocity|, and the arc's height takes it farther from the camera
    // (at the top, 28.8 up: 25 pixels where the ground would show 41).
    char16_t name[8];
    FileMakeName(kArrow, name);
    const Vector3 from{-7.0f, 0.0f, 0.0f}, to{7.0f, 0.0f, 0.0f};
    const float T = 0.4f;
    AvProjectile* p = AvProjCreate(name, &from, &to, T, 0);
    ASSERT_NE(p, nullptr);
    // A first arrow flies while the texture arrives (a model whose texture
    // is late fades in); the second is measured.
    for (int i = 0; i < 6; ++i) Frame(0.1f);
    ASSERT_EQ(AvProjGetActiveCount(), 0u);
    p = AvProjCreate(name, &from, &to, T, 0);
    ASSERT_NE(p, nullptr);
    float t = 0.0f;
    for (const float step : {0.1f, 0.1f, 0.1f}) {
        t += step;
        const std::vector<uint32_t> px = Frame(step);
        ASSERT_EQ(AvProjGetActiveCount(), 1u) << t;
        const float x = -7.0f + 35.0f * t, z = (720.0f * t - 288.0f) * t;
        const float vz = 1440.0f * t - 288.0f;
        const float level = 35.0f / std::sqrt(35.0f * 35.0f + vz * vz);
        // Pixels a unit at the arrow's distance from the camera below it.
        const float scale = 320.0f / (kDepth - z);
        float cx = 0, cy = 0;
        const uint32_t n = Changed(px, ref, &cx, &cy);
        ASSERT_GT(n, 0u) << t;
        EXPECT_NEAR(cx, kSize / 2.0f - x * scale, 1.0f) << t;
        EXPECT_NEAR(cy, kSize / 2.0f, 1.5f) << t;
        const float area = 4.0f * level * scale * scale;
        EXPECT_NEAR(float(n), area, 0.3f * area + 2.0f) << t;
    }
    // Past its flight time the arrow is gone and nothing of it is drawn.
    Frame(T - t);
    const std::vector<uint32_t> after = Frame(0.01f);
    EXPECT_EQ(AvProjGetActiveCount(), 0u);
    float cx = 0, cy = 0;
    EXPECT_EQ(Changed(after, ref, &cx, &cy), 0u);

    // Selecting the target: one event to the subscribed frame.
    g_events.clear();
    AvSetSelection(kTarget);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0], (std::vector<uint32_t>{kTarget, 1, 0, 0, kTarget, 1}));
}

}  // namespace
