// The map in slot 5: loading from the archive with one re-expansion, the
// default map, unloading, the sound listener and the cinematic switch.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapSound.h"
#include "MapTestFixture.h"

namespace {

class MapLifeTest : public MapTest {};

TEST_F(MapLifeTest, LoadsStreamOneIntoSlotFive) {
    const std::u16string name = Put(0x1234, MapFixture("basic.map"), 1);
    EXPECT_EQ(MapIsLoaded(), 0u);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    Map* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(PropGet(PROP_SLOT_MAP), map);
    EXPECT_EQ(map->rect.minX, -6144.0f);
    MapSetMissionId(77);
    EXPECT_EQ(MapGetMissionId(), 77u);
    EXPECT_EQ(MapLogCount("failed to load"), 0);
    // A second load replaces the first.
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    EXPECT_EQ(MapGetMissionId(), 0u);
    MapUnload();
    EXPECT_EQ(MapIsLoaded(), 0u);
    EXPECT_EQ(PropGet(PROP_SLOT_MAP), nullptr);
    MapUnload();  // with no map: still fine, slot stays empty
    EXPECT_EQ(MapIsLoaded(), 0u);
}

TEST_F(MapLifeTest, DamagedStreamOneIsExpandedAgainFromStreamZero) {
    const std::u16string name = Put(0x2345, MapFixture("no-header.map"), 1);
    Put(0x2345, MapFixture("basic-packed.map"), 0);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    EXPECT_EQ(MapLogCount("Map file '0x002345' failed to load.  Attempting to re-bloat."), 1);
    EXPECT_EQ(MapLogCount("Creating default map"), 0);
    ASSERT_NE(MapGetCurrent(), nullptr);
    EXPECT_EQ(MapGetCurrent()->rect.minX, -6144.0f);
    EXPECT_EQ(Get(0x2345, 1), MapFixture("basic.map"));
}

TEST_F(MapLifeTest, MissingOrDamagedMapGivesTheDefault) {
    struct Case {
        const char* what;
        FileId id;
        bool stream1, stream0;
        int rebloat;
    };
    const Case cases[] = {
        {"nothing in the archive", 0x3001, false, false, 1},
        {"both streams damaged", 0x3002, true, true, 1},
    };
    for (const Case& c : cases) {
        MapLogLines().clear();
        if (c.stream1) Put(c.id, MapFixture("no-header.map"), 1);
        if (c.stream0) Put(c.id, MapFixture("no-header.map"), 0);
        static std::vector<float> seen;
        seen.clear();
        ASSERT_EQ(
            MapLoad(
                Name(c.id).c_str(), 0, [](uint32_t, uint32_t, float v) { seen.push_back(v); }, 0),
            1u);
        EXPECT_EQ(MapLogCount("Attempting to re-bloat."), c.rebloat) << c.what;
        EXPECT_EQ(MapLogCount("failed to load"), 1 + c.rebloat) << c.what;
        EXPECT_EQ(MapLogCount("Creating default map"), 1) << c.what;
        Map* map = MapGetCurrent();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->rect.maxX - map->rect.minX, 6144.0f);
        ASSERT_FALSE(seen.empty());
        EXPECT_NEAR(seen.back(), 1.0f, 1e-5f);
    }
    MapLogLines().clear();
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    // Only the note that the default map grows no plants.
    EXPECT_EQ(MapLogLines().size(), 1u);
    EXPECT_EQ(MapLogCount("Map: no Zones chunk, the map has no zones"), 1);
    EXPECT_EQ(MapGetCurrent()->rect.maxY, 3072.0f);
}

TEST_F(MapLifeTest, BloatWritesStreamOne) {
    const std::vector<uint8_t> packed = MapFixture("basic-packed.map");
    Array<uint8_t> out;
    ASSERT_EQ(
        MapBloat(0x4444, static_cast<uint32_t>(packed.size()), packed.data(), &out, nullptr, 0),
        1u);
    EXPECT_EQ(Get(0x4444, 1), MapFixture("basic.map"));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), MapFixture("basic.map"));
    const std::vector<uint8_t> bad = MapFixture("no-header.map");
    EXPECT_EQ(MapBloat(0x4445, static_cast<uint32_t>(bad.size()), bad.data(), nullptr, nullptr, 0),
              0u);
    EXPECT_TRUE(Get(0x4445, 1).empty());
}

TEST_F(MapLifeTest, ListenerStaysWithin360OfTheTarget) {
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    struct Case {
        Vector3 eye, target;
        Vector3 listener;
    };
    const Case cases[] = {
        {{1000, 0, 0}, {1360, 0, 0}, {1000, 0, 0}},  // exactly 360: at the eye
        {{5000, 0, 0}, {5400, 0, 0}, {5040, 0, 0}},  // 400: 360 from the target
        {{0, 9000, -300}, {0, 9000, 500}, {0, 9000, 140}},
    };
    // The direction comes from the table-driven fast square root (about 0.3%
    // off), so the listener may stand up to about 1 unit off.
    const Vector3 up{0, 0, -1};
    for (const Case& c : cases) {
        Vector3 dir{};
        MapUpdate(&c.eye, &c.target, 0.02f, &up, &dir);
        const Vector3* at = SndGetListenerPos();
        EXPECT_NEAR(at->x, c.listener.x, 1.5f);
        EXPECT_NEAR(at->y, c.listener.y, 1.5f);
        EXPECT_NEAR(at->z, c.listener.z, 1.5f);
        EXPECT_NEAR(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z, 1.0f, 1e-2f);
    }
    // During a cinematic the listener sits at the eye.
    MapBeginCinematic();
    const Vector3 eye{-8000, 0, 0}, target{-7000, 0, 0};
    Vector3 dir{};
    MapUpdate(&eye, &target, 0.02f, &up, &dir);
    EXPECT_NEAR(SndGetListenerPos()->x, -8000.0f, 0.5f);
    EXPECT_EQ(MapGetCurrent()->frameCount, 4u);
    EXPECT_EQ(MapGetCurrent()->updateFlags & MAP_UPDATE_RAN, MAP_UPDATE_RAN);
}

TEST_F(MapLifeTest, ContextFreesItsMap) {
    // Interactive, as the game's: the map's terrain makes textures.
    PropContext* context = PropCreate(PROP_FLAG_INTERACTIVE);
    PropContext* before = PropGetCurrent();
    PropSetCurrent(context);
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    Map* map = MapGetCurrent();
    EXPECT_EQ(context->slots[PROP_SLOT_MAP], map);
    PropSetCurrent(before);
    EXPECT_NE(MapGetCurrent(), map);
    // The program registers MapDestroySlot for slot 5; here it is called as
    // the context's destroy would.
    MapDestroySlot(context->slots[PROP_SLOT_MAP]);
    context->slots[PROP_SLOT_MAP] = nullptr;
    PropDestroy(context);
}

}  // namespace
