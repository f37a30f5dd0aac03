// The sound's occlusion asks the program's map procedures: without a map no
// voice is occluded; with a map whose terrain stands between the listener
// and a sound, the voice is.
#include <gtest/gtest.h>

#include "../../Engine/sound/SndTestFixture.h"
#include "Base/rtl/Prop.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapTrnZn.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndEnvironment.h"
#include "Products/Zv/ZvMap.h"

namespace {

int g_terrain = 0;

// A terrain wall across y = 500.
uint32_t pWall(Terrain*, const Vector3* origin, const Vector3* direction, float* distance) {
    if (direction->y == 0.0f) return 0;
    const float t = (500.0f - origin->y) / direction->y;
    if (!(t >= 0.0f && t < *distance)) return 0;
    *distance = t;
    return 1;
}

class ZvMapSoundTest : public SndFixture<> {
protected:
    void SetUp() override {
        StartWorld(5000000);
        StartMute();
        SndSetReverb(true);
        SndSetChannelLevel(3);
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        // The devices the fixture chose, and the map the occlusion asks.
        SndDevices program = SndDeviceTable();
        program.mapIsLoaded = ZvMapSoundIsLoaded;
        program.mapTraceRay = ZvMapSoundTraceRay;
        SndSetDevices(&program);
    }
    void TearDown() override {
        MapUnload();
        MapTrnZnSetCalls(nullptr);
        PropSetCurrent(nullptr);
        PropDestroy(m_context);
        SndSetReverb(false);
        SndSetChannelLevel(2);
        StopWorld();
    }
    // The occlusion target of a sound 1000 units in front of the listener.
    float Target() {
        const Vector3 at = {0, 0, 0}, facing = {0, 1, 0};
        SndSetListener(&at, &facing);
        Frame(20);
        SndOcclusion record;
        SndOcclusionGetDefault(&record);
        float target = 1.0f, next = 0.0f;
        const Vector3 source = {0, 1000, 0};
        SndOcclusionBeginFrame();
        SndComputeOcclusion(&source, -300, &record, &target, &next);
        return target;
    }
    PropContext* m_context = nullptr;
};

TEST_F(ZvMapSoundTest, TheMapsWallOccludesAVoice) {
    // No map: not traced, not occluded.
    const uint32_t before = SndOcclusionTraceCount();
    EXPECT_EQ(Target(), 1.0f);
    EXPECT_EQ(SndOcclusionTraceCount(), before);
    // A map with the wall between: the trace hits half way along.
    MapTrnZnCalls calls{};
    calls.trnCreate = [](const float*, uint32_t) { return reinterpret_cast<Terrain*>(&g_terrain); };
    calls.trnDestroy = [](Terrain*) {};
    calls.trnIntersectRay = pWall;
    MapTrnZnSetCalls(&calls);
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    // d2 = 1000^2 + 120^2 = 1014400: 0.4 - 0.2 x 1014400 x 2.7822294e-8 = 0.39436
    EXPECT_NEAR(Target(), 0.39436f, 1e-4);
    // The same map without the wall: flat ground below both, no occlusion.
    MapUnload();
    MapTrnZnSetCalls(nullptr);
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    EXPECT_EQ(Target(), 1.0f);
}

}  // namespace
