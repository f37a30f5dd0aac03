// The sound's occlusion asks the program's map procedures: without a map no
// voice is occluded; with a map whose terrain stands between the listener
// and a sound, the voice is.
#include <gtest/gtest.h>

#include "../../Engine/sound/SndTestFixture.h"
#include "Base/rtl/Prop.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Trn.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndEnvironment.h"
#include "Products/Zv/ZvMap.h"

namespace {

// Lays the current map's ground 200 below the listener and the sound (z
// grows downward), raised into a ridge 5000 high over the sample rows around
// y = 500 across the whole map when asked.
void pGround(bool ridge) {
    Terrain* t = MapGetCurrent()->terrain;
    ASSERT_NE(t, nullptr);
    const uint32_t row = uint32_t((t->rect[3] - 500.0f) / 96.0f);
    for (uint32_t y = 0; y <= t->height; ++y)
        for (uint32_t x = 0; x <= t->width; ++x)
            *t->map.heights.Cell(x, y) = ridge && (y == row || y == row + 1) ? -5000.0f : 200.0f;
    TrnMapUpdateAllTileRanges(&t->map);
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
        TrnShutdown();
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
    // A map whose ground rises between them: the trace meets the ridge.
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    ASSERT_NO_FATAL_FAILURE(pGround(true));
    // d2 = 1000^2 + 120^2 = 1014400: 0.4 - 0.2 x 1014400 x 2.7822294e-8 = 0.39436
    EXPECT_NEAR(Target(), 0.39436f, 1e-4);
    // The same map without the ridge: flat ground below both, no occlusion.
    MapUnload();
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    ASSERT_NO_FATAL_FAILURE(pGround(false));
    EXPECT_EQ(Target(), 1.0f);
}

}  // namespace
