// A map file with a synthetic "Terrain" chunk loads through MapLoad with the
// terrain's own calls installed (as the program installs them): the packed
// chunk is bloated and imported into a terrain; a damaged chunk fails the
// map's load, and the map loader goes on with a default map.
#include <cstring>
#include <vector>

#include "EvtTestContext.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTexFile.h"
#include "Engine/Map/ZnTypes.h"
#include "MapTestFixture.h"
#include "TrnTestBits.h"

using namespace trntest;

namespace {

// The chunks of a map file: 'ffvh', a type byte, then {u32 id, u32 size, data}.
struct RiffChunk {
    uint32_t id;
    std::vector<uint8_t> data;
};

std::vector<RiffChunk> SplitRiff(const std::vector<uint8_t>& file) {
    std::vector<RiffChunk> out;
    size_t at = 5;
    while (at + 8 <= file.size()) {
        uint32_t id = ByteLoad32(file.data() + at), size = ByteLoad32(file.data() + at + 4);
        out.push_back({id, std::vector<uint8_t>(file.begin() + long(at + 8),
                                                file.begin() + long(at + 8 + size))});
        at += 8 + size;
    }
    return out;
}

std::vector<uint8_t> JoinRiff(const std::vector<uint8_t>& file,
                              const std::vector<RiffChunk>& chunks) {
    std::vector<uint8_t> out(file.begin(), file.begin() + 5);
    for (const RiffChunk& c : chunks) {
        PutU32(out, c.id);
        PutU32(out, uint32_t(c.data.size()));
        PutBytes(out, c.data);
    }
    return out;
}

int32_t RisingBlocks(uint32_t tile, uint32_t block) { return int32_t(tile * 64 + block); }

// The packed test map with a terrain over its rectangle (-6144, -3072) ..
// (6144, 3072): 128 x 64 cells, a dependency list of two texture names.
std::vector<uint8_t> MapWithTerrain(const std::vector<uint8_t>& terrain) {
    std::vector<uint8_t> file = MapFixture("basic-packed.map");
    std::vector<RiffChunk> chunks = SplitRiff(file);
    std::vector<uint8_t> deps;
    PutU32(deps, 0x29939830);
    PutU8(deps, 1);
    for (const char16_t* n : {u"grass.tex", u"rock.tex"}) {
        for (const char16_t* p = n; *p; ++p) PutU16(deps, *p);
        PutU16(deps, 0);
    }
    // The client form's order puts the terrain before the mission chunk.
    std::vector<RiffChunk> out;
    for (const RiffChunk& c : chunks) {
        if ((c.id & 0xFFFFFF) == MAP_CHUNK_MISSION && (c.id & 0x1000000) == 0) {
            out.push_back({MapChunkKeyData(1, MAP_CHUNK_TERRAIN), terrain});
            out.push_back({MapChunkKeyDeps(1, MAP_CHUNK_TERRAIN), deps});
        }
        out.push_back(c);
    }
    return JoinRiff(file, out);
}

PackedTerrain MapTerrain() {
    PackedTerrain p;
    p.widthCode = 3;
    p.heightCode = 1;
    p.blockHeight = RisingBlocks;
    return p;
}

class TrnMapLoadTest : public MapTest {
protected:
    void TearDown() override {
        MapTest::TearDown();
        TrnShutdown();
    }
};

}  // namespace

TEST_F(TrnMapLoadTest, PackedTerrainChunkIsBloatedAndImported) {
    const std::u16string name = Put(0x4321, MapWithTerrain(MapTerrain().Build()), 0);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    Map* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->terrain, nullptr);
    const Terrain* t = map->terrain;
    EXPECT_EQ(t->width, 128u);
    EXPECT_EQ(t->height, 64u);
    EXPECT_EQ(t->rect[0], -6144.0f);
    EXPECT_EQ(t->rect[3], 3072.0f);
    // Tile 5 (column 1, row 1), block 9 -> sample (32 + 4, 32 + 4).
    EXPECT_EQ(*t->map.heights.Cell(36, 36), float(RisingBlocks(5, 9)));
    EXPECT_EQ(t->tex.textureCount, 2u);
    // Imported once: the expansion's terrain serves the load from the
    // expanded file; a second load reads the file and imports it again.
    EXPECT_EQ(MapLogCount("Terrain: 128 x 64 cells, 2 textures."), 1);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    EXPECT_EQ(MapLogCount("Terrain: 128 x 64 cells, 2 textures."), 2);
    EXPECT_EQ(*MapGetCurrent()->terrain->map.heights.Cell(36, 36), float(RisingBlocks(5, 9)));
    EXPECT_EQ(MapLogCount("Creating default map"), 0);
    // The expanded map went back into the archive as stream 1.
    EXPECT_FALSE(Get(0x4321, 1).empty());
}

// The loader's failure path runs in an event context, as in the program.
struct DamagedRun {
    std::u16string name, other;
    uint32_t loaded = 0, otherLoaded = 0;
    bool flatTerrain = false;
};

DamagedRun& Damaged() {
    static DamagedRun run;
    return run;
}

void pDamagedStart(const EvtDispatchInfo*, const void*) {
    DamagedRun& d = Damaged();
    d.loaded = MapLoad(d.name.c_str(), 0, nullptr, 0);
    Map* map = MapGetCurrent();
    d.flatTerrain = map && map->terrain && *map->terrain->map.heights.Cell(0, 0) == -100.0f;
    MapUnload();
    d.otherLoaded = MapLoad(d.other.c_str(), 0, nullptr, 0);
    MapUnload();
    EvtQuitContext();
}

TEST_F(TrnMapLoadTest, DamagedTerrainChunkFailsTheMapsLoad) {
    std::vector<uint8_t> terrain = MapTerrain().Build();
    terrain[7] = 95;  // cell size
    DamagedRun& d = Damaged();
    d.name = Put(0x4322, MapWithTerrain(terrain), 0);
    // A rectangle the chunk does not fit fails the same way, with its own line.
    PackedTerrain wide = MapTerrain();
    wide.widthCode = 4;
    d.other = Put(0x4323, MapWithTerrain(wide.Build()), 0);
    CEvtTestContext context;
    context.Start(pDamagedStart);
    context.Stop();
    // The loader goes on: a default map with a flat terrain of its own.
    EXPECT_EQ(d.loaded, 1u);
    EXPECT_TRUE(d.flatTerrain);
    EXPECT_GE(MapLogCount("Map '0x004322' failed to load"), 1);
    EXPECT_GE(MapLogCount("Creating default map"), 1);
    EXPECT_EQ(MapLogCount("Terrain: 128 x 64 cells"), 0);
    EXPECT_EQ(d.otherLoaded, 1u);
    EXPECT_EQ(MapLogCount("Terrain: Chunk of 160 x 64 cells does not fit the map rectangle."), 1);
}

// The local world's field (tools/mapbuild): its packed terrain of 64 x 64
// flat cells at height 0, grass with a band of earth along x = -1000, and
// the two ground textures its dependency list names.
TEST_F(TrnMapLoadTest, TheLocalWorldsFieldLoadsWithItsGroundTextures) {
    Put(0x3401, MapPropFixture("quad.mdl"), 0);
    const std::u16string name = Put(0x3510, MapFixture("world-field.map"), 0);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    const Terrain* t = MapGetCurrent()->terrain;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 64u);
    EXPECT_EQ(t->height, 64u);
    EXPECT_EQ(t->rect[0], -3072.0f);
    EXPECT_EQ(t->rect[2], 3072.0f);
    EXPECT_EQ(t->tex.textureCount, 2u);
    // The textures are the dependency list's files (0x3511 grass, 0x3512
    // earth), in its order; the map's zones grow on this terrain.
    ASSERT_EQ(t->tex.textures.Count(), 2u);
    const FileId ids[2] = {0x3511, 0x3512};
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::u16string(t->tex.textures[i]->name.Data()), Name(ids[i])) << i;
    ASSERT_NE(MapGetCurrent()->zones, nullptr);
    EXPECT_EQ(MapGetCurrent()->zones->set.terrain, t);
    for (uint32_t at : {0u, 21u, 40u, 63u}) EXPECT_EQ(*t->map.heights.Cell(at, at), 0.0f) << at;
    // Cell 21 spans x -1056 to -960 (earth); cells 5 and 40 are grass.
    EXPECT_EQ(*t->map.textureIds.Cell(21, 10), 1u);
    EXPECT_EQ(*t->map.textureIds.Cell(5, 10), 0u);
    EXPECT_EQ(*t->map.textureIds.Cell(40, 10), 0u);
    EXPECT_EQ(MapLogCount("Creating default map"), 0);
}
