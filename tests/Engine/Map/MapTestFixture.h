#pragma once
// What the map tests share: the writers' test maps and payloads, the local
// world map's route round its wall, a default
// in-memory archive, a graphics engine on the recording back end with one
// device, the mute sound device and the logged lines.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../graphics/GrTestUtil.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapSound.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/Path.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/sound/MuteDev.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"
#include "MapTestLog.h"
#include "PathTestChunk.h"
#include "TestFile.h"

#ifndef ZV_MAP_FIXTURES
#error "ZV_MAP_FIXTURES names the folder of the test maps"
#endif

// The bytes of a file in a writer's fixture folder.
inline std::vector<uint8_t> MapFixtureFile(const char* folder, const std::string& name) {
    std::vector<uint8_t> bytes = TestReadFile(std::string(folder) + "/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// The bytes of a file written by the map writer.
inline std::vector<uint8_t> MapFixture(const std::string& name) {
    return MapFixtureFile(ZV_MAP_FIXTURES, name);
}

#ifdef ZV_PROP_FIXTURES
// The bytes of a file written by the props writer.
inline std::vector<uint8_t> MapPropFixture(const std::string& name) {
    return MapFixtureFile(ZV_PROP_FIXTURES, name);
}
#endif

#ifdef ZV_TRNTEX_FIXTURES
// The bytes of a file written by the terrain texture writer.
inline std::vector<uint8_t> MapTrnTexFixture(const std::string& name) {
    return MapFixtureFile(ZV_TRNTEX_FIXTURES, name);
}
#endif

#ifdef ZV_ZONE_FIXTURES
// The bytes of a file written by the zone writer.
inline std::vector<uint8_t> MapZoneFixture(const std::string& name) {
    return MapFixtureFile(ZV_ZONE_FIXTURES, name);
}
#endif

// The payload of the chunk with the key in map file bytes ("ffvh", the type
// byte, then {u32 key, u32 size, payload} per chunk), walked here without
// the map's reader; empty when it is absent or the file is cut short.
inline std::vector<uint8_t> MapRiffChunk(const std::vector<uint8_t>& file, uint32_t key) {
    const auto word = [&](size_t at) {
        return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
               uint32_t(file[at + 3]) << 24;
    };
    for (size_t at = 5; at + 8 <= file.size();) {
        const uint32_t id = word(at), size = word(at + 4);
        if (size > file.size() - at - 8) break;
        if (id == key)
            return std::vector<uint8_t>(file.begin() + long(at + 8),
                                        file.begin() + long(at + 8 + size));
        at += 8 + size;
    }
    return {};
}

// The local world map's one prop as its expansion writes it (the expanded
// Props chunk, key 0x20000004): magic 0x39583392, version 17, section 0 of
// 2 + 48 bytes holding count 1 and the record: name 0, position (1500,
// 1500, 0) (1500.0f = 0x44BB8000).
inline void MapExpectWorldProp(const std::vector<uint8_t>& props) {
    const uint8_t head[] = {0x92, 0x33, 0x58, 0x39, 17,   0, 50,   0,    0,    0, 1, 0, 0,
                            0,    0,    0x80, 0xBB, 0x44, 0, 0x80, 0xBB, 0x44, 0, 0, 0, 0};
    ASSERT_GE(props.size(), sizeof(head) + 48 - 14) << "no expanded props";
    EXPECT_EQ(std::vector<uint8_t>(props.begin(), props.begin() + sizeof(head)),
              std::vector<uint8_t>(head, head + sizeof(head)));
}

// The local world map's path maps know its collision wall from (0, 4000) to
// (0, -2000): the route from (-1000, 2000) to (1000, 2000) reaches its end
// round the wall's lower end, 2 x |(1000, 4000)| long.
inline void MapExpectWorldWallRoute(PathContext* path) {
    ASSERT_NE(path, nullptr);
    PathPoint route[32];
    uint32_t n = 0;
    const PathPoint from{-1000, 2000, 0, nullptr};
    PathFindPath(path, from, {1000, 2000, 0, nullptr}, 1e7f, 32, &n, route);
    ASSERT_GE(n, 2u);
    EXPECT_EQ(route[n - 1].x, 1000.0f);
    EXPECT_NEAR(PathTestRouteLength(from, route, n), 2 * std::hypot(1000.0, 4000.0), 1.0);
}

// The zero-terminated names of a list that an empty name ends.
inline std::vector<std::u16string> MapSplitNames(const char16_t* list) {
    std::vector<std::u16string> out;
    for (const char16_t* n = list; n && *n; n += out.back().size() + 1) out.emplace_back(n);
    return out;
}

// Sets every height sample of the map's terrain (z grows downward; the flat
// terrain of a map without terrain data stands at -100, above the default
// water level 0).
inline void MapTestSetGround(Map* map, float height) {
    ASSERT_NE(map->terrain, nullptr);
    MapCellGrid& g = map->terrain->map.heights;
    for (uint32_t y = 0; y <= g.height; ++y)
        for (uint32_t x = 0; x <= g.width; ++x) *g.Cell(x, y) = height;
    TrnMapUpdateAllTileRanges(&map->terrain->map);
}

// The mute sound device chosen and the sound system started.
inline void MapMuteSoundInit() {
    static SndDevices table{nullptr, nullptr, SndMuteDevice, nullptr, nullptr};
    SndSetDevices(&table);
    SndSetDevice(SND_DEVICE_MUTE);
    SndInit(1);
}

// The sound system stopped and the device choice given back.
inline void MapMuteSoundShutdown() {
    SndShutdown();
    SndSetDevice(SND_DEVICE_AUTO);
    SndSetDevices(nullptr);
}

class MapTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        Create();
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        MapLogLines().clear();
        LogAddSink(&MapLogSink);
        MapMuteSoundInit();
    }
    void TearDown() override {
        MapUnload();
        MapShutdown();
        TrnShutdown();  // the terrain's preferences and caches
        EXPECT_EQ(MapSoundGetNameCount(), 0u) << "sound names still interned";
        MapMuteSoundShutdown();
        LogRemoveSink(&MapLogSink);
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        GrTexCubeShutdown();
        GrMatConstShutdown();  // the names the map's modules published
        GrTest::TearDown();
    }
    // Writes bytes as a stream of the id; returns the archive name of stream 0.
    std::u16string Put(FileId id, const std::vector<uint8_t>& bytes, uint32_t stream) {
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, &error);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
        return Name(id);
    }
    std::vector<uint8_t> Get(FileId id, uint32_t stream) {
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_READ, &error);
        if (!f) return {};
        uint32_t size = 0;
        const void* data = FileLockData(f, &size);
        std::vector<uint8_t> out;
        if (data)
            out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        if (data) FileUnlockData(f, data);
        HandleClose(f);
        return out;
    }
    static std::u16string Name(FileId id) {
        char16_t buf[4];
        FileMakeName(id, buf);
        return buf;
    }
    // Loads bytes as a map under the name (the client form).
    static Map* Load(const std::vector<uint8_t>& bytes, const char16_t* name = u"test.map") {
        MsProgress p;
        MsProgressInit(&p, nullptr, 0);
        Map* m = MapLoadData(MAP_FORM_CLIENT, name, static_cast<uint32_t>(bytes.size()),
                             bytes.data(), &p);
        MsProgressFree(&p);
        return m;
    }
    // Expands map bytes under the name into the client form; what the
    // expansion answered.
    static uint32_t Bloat(const std::vector<uint8_t>& bytes, const char16_t* name,
                          Array<uint8_t>* out, MapRenameProc rename = nullptr) {
        MsProgress p;
        MsProgressInit(&p, nullptr, 0);
        const uint32_t ok =
            MapBloatData(name, static_cast<uint32_t>(bytes.size()), bytes.data(), MAP_FORM_CLIENT,
                         MAP_STAGE_BLOATED, &p, out, rename, nullptr);
        MsProgressFree(&p);
        return ok;
    }
    HArchive m_archive = nullptr;
};
