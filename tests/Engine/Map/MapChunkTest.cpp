// The chunk table, the progress meter and the drivers: default maps, loading
// expanded maps and expanding packed ones.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/Hash.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/MapCube.h"
#include "Engine/Map/MapOcc.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapSmall.h"
#include "Engine/Map/MapSound.h"
#include "Engine/Map/Path.h"
#include "MapTestFixture.h"

namespace {

TEST(MapChunkTable, KindsFormsAndKeys) {
    // The array position is the kind number, so Sound, at position 18, is the 0x12 in the chunk
    // keys checked below. Moving or inserting a name shifts each kind after it.
    const char16_t* names[MAP_CHUNK_KIND_COUNT] = {
        u"Header",       u"Editor (old)", u"Terrain",        u"Zones",  u"Props",
        u"Obsolete (1)", u"Water",        u"Mission",        u"Path",   u"Environment",
        u"Locations",    u"Obsolete (2)", u"Map Parameters", u"Editor", u"Collision",
        u"Light",        u"Shore",        u"Sight",          u"Sound",  u"CubeMap",
        u"VisData",      u"Occluders",    u"PathEngine"};
    for (uint32_t k = 0; k < MAP_CHUNK_KIND_COUNT; ++k)
        EXPECT_EQ(std::u16string(MapChunkGetHandler(k)->name), names[k]) << k;
    // Kinds in the order the client form lists them, which is not numeric order: Map Parameters
    // (12) comes straight after Header (0). The four kinds left out are 1, 5, 11 and 13, the two
    // editor kinds and the two obsolete ones.
    const uint32_t client[] = {0, 12, 4, 3, 14, 19, 2, 7, 6, 8, 9, 10, 15, 16, 17, 18, 20, 21, 22};
    uint32_t count = 0;
    const MapFormChunk* chunks = MapFormGetChunks(MAP_FORM_CLIENT, &count);
    ASSERT_EQ(count, 19u);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(chunks[i].kind, client[i]) << i;
        EXPECT_EQ(chunks[i].variant, 0u);
    }
    MapFormGetChunks(MAP_FORM_EDITOR, &count);
    EXPECT_EQ(count, 21u);
    chunks = MapFormGetChunks(MAP_FORM_SERVER, &count);
    ASSERT_EQ(count, 9u);
    EXPECT_EQ(chunks[2].variant, 1u);  // Props without dependency chunk
    EXPECT_EQ(chunks[3].variant, 1u);  // Terrain
    EXPECT_EQ(MapFormGetStage(MAP_FORM_CLIENT), 2u);
    EXPECT_EQ(MapFormGetRiffType(MAP_FORM_CLIENT), 3u);
    // A key holds the stage in its top four bits and the kind in its low bits; a dependency key
    // also sets 0x01000000. Stage 2 with kind 18 gives 0x20000012, and stage 1 dependencies give
    // 0x11000012.
    EXPECT_EQ(MapChunkKeyData(2, MAP_CHUNK_SOUND), 0x20000012u);
    EXPECT_EQ(MapChunkKeyDeps(1, MAP_CHUNK_SOUND), 0x11000012u);
}

TEST(MapProgress, NestedRangesAndNotify) {
    // Static storage lets the callback below reach the vector without a capture. It also outlives
    // the test body, so it is cleared before use in case the test runs again in one process.
    static std::vector<float> seen;
    seen.clear();
    MsProgress p;
    MsProgressInit(
        &p,
        [](uint32_t flag, uint32_t context, float v) {
            EXPECT_EQ(flag, 0u);
            EXPECT_EQ(context, 77u);
            seen.push_back(v);
        },
        77);
    // A push takes a share of the enclosing range's full width, not of what is left of it. The
    // third push is therefore 0.5 x 0.5 = 0.25 wide and starts where its finished sibling ended.
    MsProgressPush(&p, 0.5f);  // [0, 0.5]
    MsProgressPush(&p, 0.5f);  // [0, 0.25]
    MsProgressPop(&p);         // 0.25
    MsProgressPush(&p, 0.5f);  // [0.25, 0.5]
    MsProgressPop(&p);         // 0.5
    MsProgressPop(&p);         // 0.5
    MsProgressRestart(&p);     // back to 0
    // Three pops and the restart give four values, and the pushes give none. A pop reports the end
    // of its range even if that was just reported, hence 0.5 twice.
    const std::vector<float> expect = {0.25f, 0.5f, 0.5f, 0.0f};
    EXPECT_EQ(seen, expect);
    MsProgressFree(&p);
}

class MapLoadDataTest : public MapTest {};

// Each of the client form's 19 chunks takes one equal share of the meter, so the first report is
// 1/19 (about 0.053) and the last is 1.
TEST_F(MapLoadDataTest, DefaultMapTakesNineteenEqualSteps) {
    static std::vector<float> seen;
    seen.clear();
    MsProgress p;
    MsProgressInit(
        &p, [](uint32_t, uint32_t, float v) { seen.push_back(v); }, 0);
    // The extent is the full width and height, and the map is centred on the origin: 6144 / 2 =
    // 3072 on each side.
    const float extent[2] = {6144, 6144};
    Map* map = MapCreateDefault(MAP_FORM_CLIENT, extent, &p);
    // Freed before the count is checked, so the 19 values must also cover anything that freeing
    // the meter would report.
    MsProgressFree(&p);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(seen.size(), 19u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], static_cast<float>(i + 1) / 19.0f, 1e-5f) << i;
    // The default parameters: (-3072, -3072, 3072, 3072), version 3 with bit 5.
    EXPECT_EQ(map->rect.minX, -3072.0f);
    EXPECT_EQ(map->rect.minY, -3072.0f);
    EXPECT_EQ(map->rect.maxX, 3072.0f);
    EXPECT_EQ(map->rect.maxY, 3072.0f);
    EXPECT_EQ(map->paramFlags, 0x03000020u);
    EXPECT_NE(map->sound, nullptr);
    EXPECT_NE(map->occluders, nullptr);
    EXPECT_NE(map->cubeMaps, nullptr);
    EXPECT_EQ(map->visData, nullptr);  // VisData's create leaves it absent
    EXPECT_EQ(map->mission.overviewEye[2], -7000.0f);
    EXPECT_EQ(map->mission.overviewTarget[1], 1.0f);
    MapFree(map);
}

TEST_F(MapLoadDataTest, LoadsTheWritersMap) {
    Map* map = Load(MapFixture("basic.map"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->rect.minX, -6144.0f);
    EXPECT_EQ(map->rect.maxY, 3072.0f);
    // The version sits in the top byte. This map carries version 2 with bit 5 clear, so the flags
    // come from the file and not from the defaults.
    EXPECT_EQ(map->paramFlags, 2u << 24);
    // The guid words are stored XORed with the name key
    // (2 x hash(name without its first character)) XOR hash(name).
    const uint32_t key = (2u * StrHashIW(u"est.map")) ^ StrHashIW(u"test.map");
    // The words as they stand in the file. The key is made from "test.map", the name Load uses
    // when the caller gives none, so another default name there would break this check.
    const uint32_t stored[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(map->guid[i], stored[i] ^ key) << i;
    // Mission: list 2 claims three records and holds two.
    EXPECT_EQ(map->mission.lists[0].Count(), 2u);
    EXPECT_EQ(map->mission.lists[1].Count(), 1u);
    EXPECT_EQ(map->mission.lists[2].Count(), 2u);
    // An angle is stored as a signed code: 127 x 0.02473695 is about 3.14159, so codes 127 and
    // -127 are half a turn either way.
    EXPECT_NEAR(map->mission.lists[0][0].angle, 127 * 0.02473695f, 1e-6f);
    EXPECT_NEAR(map->mission.lists[0][1].angle, -127 * 0.02473695f, 1e-6f);
    EXPECT_EQ(map->mission.lists[0][1].x, -30.0f);
    EXPECT_EQ(map->mission.lists[0][1].value, 8u);
    EXPECT_EQ(map->mission.lists[2][1].y, 4.5f);
    EXPECT_EQ(map->mission.overviewEye[2], -3000.0f);
    ASSERT_NE(map->light, nullptr);
    ASSERT_EQ(map->light->lights.Count(), 2u);
    // Intensity = code x 0.234375 - 30: 128 -> 0, 0 -> -30.
    EXPECT_EQ(map->light->lights[0].intensity, 0.0f);
    EXPECT_EQ(map->light->lights[1].intensity, -30.0f);
    EXPECT_EQ(map->light->lights[0].z, -30.0f);
    EXPECT_EQ(map->light->lights[0].range1, 200.0f);
    ASSERT_NE(map->visData, nullptr);
    EXPECT_EQ(map->visData->tilesAcross, 4u);
    EXPECT_EQ(map->visData->tilesDown, 2u);
    ASSERT_NE(map->cubeMaps, nullptr);
    // A cube texture that fails to load costs one log line and not the map: loading goes on and
    // two samples are held.
    EXPECT_EQ(map->cubeMaps->samples.Count(), 2u);
    EXPECT_EQ(MapLogCount("Failed to load cubeMap sample cube texture data."), 1);
    ASSERT_NE(map->sound, nullptr);
    EXPECT_EQ(map->sound->emitters.Count(), 2u);
    EXPECT_EQ(std::u16string(MapSoundGetNameText(map->sound->defaults.nameA)), u"wind.wav");
    EXPECT_EQ(std::u16string(MapSoundGetNameText(map->sound->emitters[0].nameB)), u"cave.wav");
    ASSERT_NE(map->occluders, nullptr);
    EXPECT_EQ(map->occluders->occluders.Count(), 2u);  // the one without points is dropped
    ASSERT_NE(map->locations, nullptr);
    EXPECT_EQ(map->locations->lists[0].Count(), 2u);
    EXPECT_EQ(map->locations->lists[1].Count(), 1u);
    // The client keeps no collision polygons.
    ASSERT_NE(map->collision, nullptr);
    EXPECT_EQ(map->collision->polygons.Count(), 0u);
    MapFree(map);
}

TEST_F(MapLoadDataTest, GuidDependsOnTheName) {
    Map* a = Load(MapFixture("basic.map"), u"first.map");
    Map* b = Load(MapFixture("basic.map"), u"second.map");
    ASSERT_TRUE(a && b);
    // Both maps come from the same bytes, so the differing guid can only come from the name mixed
    // into it. The rectangle and the flags do not depend on the name.
    EXPECT_NE(a->guid[0], b->guid[0]);
    EXPECT_EQ(a->rect.maxX, b->rect.maxX);
    EXPECT_EQ(a->paramFlags, b->paramFlags);
    MapFree(a);
    MapFree(b);
}

TEST_F(MapLoadDataTest, DamagedMapsFailWithTheirLine) {
    struct Case {
        const char* file;
        const char* line;
    };
    // The quoted chunk is the handler's name followed by its stage and part; "Bloated" is the
    // expanded stage that a load reads. The header-v2 map appears twice because one failed load
    // writes two lines, the exact reason and then the general corrupt chunk line.
    const Case cases[] = {
        {"no-header.map", "Map 'test.map' missing chunk 'Header Bloated Data'"},
        {"no-params.map", "Map 'test.map' missing chunk 'Map Parameters Bloated Data'"},
        {"header-v2.map", "Map incorrect header version (found 2, expected 3)"},
        {"header-v2.map", "Map 'test.map' corrupt chunk 'Header Bloated Data'"},
        {"params-off-grid.map", "Map 'test.map' corrupt chunk 'Map Parameters Bloated Data'"},
        {"bad-deps.map", "Map 'test.map' corrupt chunk 'Sound Bloated Dependencies'"},
        {"model-type.map", "Map 'test.map' is not a valid riff type"},
        {"not-a-riff.map", "Map 'test.map' is not a valid riff type"},
    };
    for (const Case& c : cases) {
        // The counts below are exact and two cases expect the same riff type line, so lines left
        // from an earlier case would make the later count 2.
        MapLogLines().clear();
        EXPECT_EQ(Load(MapFixture(c.file)), nullptr) << c.file;
        EXPECT_EQ(MapLogCount(c.line), 1) << c.file << ": " << c.line;
    }
    // The name count is not tied to one map, so zero here means that none of the failed loads left
    // a sound name referenced.
    EXPECT_EQ(MapSoundGetNameCount(), 0u);
}

// Sound may be missing, unlike Header and Map Parameters, whose absence fails the load. The map
// still gets a sound object, with no emitters and a null default name.
TEST_F(MapLoadDataTest, AbsentSoundIsCreatedEmpty) {
    Map* map = Load(MapFixture("no-sound.map"));
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->sound, nullptr);
    EXPECT_EQ(map->sound->emitters.Count(), 0u);
    EXPECT_EQ(map->sound->defaults.nameA, nullptr);
    MapFree(map);
}

TEST_F(MapLoadDataTest, ExpansionGivesTheWritersExpandedMap) {
    // The packed map: stage-1 keys, packed locations, old dependency
    // signature; its expansion is the writer's expanded map byte for byte.
    const std::vector<uint8_t> packed = MapFixture("basic-packed.map");
    const std::vector<uint8_t> expanded = MapFixture("basic.map");
    Array<uint8_t> out;
    // The name "zz" leaves no trace in the output, which still equals the writer's file. The guid
    // words thus stay as stored here and are mixed with the name only at load.
    ASSERT_EQ(Bloat(packed, u"zz", &out), 1u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), expanded);
    // A failed expansion leaves the out array as it was.
    Array<uint8_t> kept;
    kept.Append(uint8_t{42});
    // An already expanded map has no stage 1 keys, so the expansion stops at the missing stripped
    // header. The 42 put in beforehand shows that the array is neither cleared nor appended to.
    EXPECT_EQ(Bloat(expanded, u"zz", &kept), 0u);
    ASSERT_EQ(kept.Count(), 1u);
    EXPECT_EQ(kept[0], 42u);
    EXPECT_EQ(MapLogCount("Map 'zz' missing chunk 'Header Stripped Data'"), 1);
}

TEST_F(MapLoadDataTest, ExpansionRenamesDependencies) {
    const std::vector<uint8_t> packed = MapFixture("basic-packed.map");
    Array<uint8_t> out;
    auto rename = [](const char16_t* name, uint32_t capacity, char16_t* buffer,
                     void*) -> const char16_t* {
        EXPECT_EQ(capacity, 260u);
        buffer[0] = u'Z';
        uint32_t i = 0;
        // The bound keeps room for the added Z and the terminator. With a capacity of 260 the last
        // i copied is 257, into slot 258, and the zero goes into slot 259.
        for (; name[i] && i + 2 < capacity; ++i) buffer[i + 1] = name[i];
        buffer[i + 1] = 0;
        return buffer;
    };
    ASSERT_EQ(Bloat(packed, u"zz", &out, rename), 1u);
    // The new name is inside the expanded bytes, so the result is loaded without any renaming to
    // show that it was written there.
    Map* map = Load(std::vector<uint8_t>(out.begin(), out.end()));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(std::u16string(MapSoundGetNameText(map->sound->defaults.nameA)), u"Zwind.wav");
    MapFree(map);
}

}  // namespace

namespace {

TEST_F(MapLoadDataTest, WorldMapBuildsItsPathMapsWhileExpanding) {
    // The local world's packed map holds a collision wall from (0, 4000) to
    // (0, -2000) and a stored Path chunk with one seed: the expansion builds
    // the ground's path map, which routes around the wall's lower end. Its
    // one prop names the packed quad model 0x3401, which the expansion
    // finds in the archive (delivered before the map), and writes expanded.
    Put(0x3401, MapPropFixture("quad.mdl"), 0);
    const std::vector<uint8_t> packed = MapFixture("world-packed.map");
    Array<uint8_t> out;
    ASSERT_EQ(Bloat(packed, u"world", &out), 1u);
    const std::vector<uint8_t> expanded(out.begin(), out.end());
    // Looks at the Props chunk in the expanded bytes themselves, under key 0x20000004 (stage 2,
    // kind 4), before the load turns it into objects.
    MapExpectWorldProp(MapRiffChunk(expanded, MapChunkKeyData(2, MAP_CHUNK_PROPS)));
    Map* map = Load(expanded, u"world");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->props, nullptr);
    EXPECT_EQ(PropsGetCount(map->props), 1u);
    // A failed ASSERT inside a helper returns only from that helper. The wrapper ends this test as
    // well.
    ASSERT_NO_FATAL_FAILURE(MapExpectWorldWallRoute(map->path));
    MapFree(map);
}

}  // namespace
