#pragma once
// What the map tests share: the writers' test maps and payloads, the local
// world map's route round its wall, a default
// in-memory archive, a graphics engine on the recording back end with one
// device, the mute sound device, the logged lines, and recording stand-ins
// for the terrain and zone calls (a flat height grid, empty zones).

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
#include "Engine/Map/MapTrnZn.h"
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

// A terrain and zones that record what the map hands them.
struct MapStandIn {
    struct Grid {
        float rect[4];
        uint32_t flags;
        uint32_t size;
        std::vector<uint8_t> data;
        std::vector<std::u16string> names;
    };
    std::vector<Grid*> terrains;
    std::vector<void*> zones;
    std::vector<std::string> calls;
    std::vector<std::pair<void*, void*>> attached;  // zones, terrain
    uint32_t prefs[3] = {0, 2, 3};
    bool failImport = false;
    HHandle quad = nullptr;  // drawn by the terrain's draw step when set
};

inline MapStandIn*& MapStandInState() {
    static MapStandIn* s = nullptr;
    return s;
}

inline std::vector<std::u16string> MapSplitNames(const char16_t* list) {
    std::vector<std::u16string> out;
    for (const char16_t* n = list; n && *n; n += out.back().size() + 1) out.emplace_back(n);
    return out;
}

inline MapTrnZnCalls MapStandInCalls() {
    MapTrnZnCalls c{};
    c.trnCreate = [](const float rect[4], uint32_t flags) {
        auto* g = new MapStandIn::Grid{{rect[0], rect[1], rect[2], rect[3]}, flags, 0, {}, {}};
        MapStandInState()->terrains.push_back(g);
        MapStandInState()->calls.push_back("trnCreate");
        return reinterpret_cast<Terrain*>(g);
    };
    c.trnDataImport = [](const float rect[4], uint32_t flags, uint32_t size, const uint8_t* data,
                         const char16_t* names, MsProgress*) -> Terrain* {
        MapStandInState()->calls.push_back("trnDataImport");
        if (MapStandInState()->failImport) return nullptr;
        auto* g = new MapStandIn::Grid{{rect[0], rect[1], rect[2], rect[3]}, flags, size, {}, {}};
        if (data) g->data.assign(data, data + size);
        g->names = MapSplitNames(names);
        MapStandInState()->terrains.push_back(g);
        return reinterpret_cast<Terrain*>(g);
    };
    c.trnDestroy = [](Terrain* t) {
        auto& v = MapStandInState()->terrains;
        for (size_t i = 0; i < v.size(); ++i)
            if (reinterpret_cast<Terrain*>(v[i]) == t) {
                delete v[i];
                v.erase(v.begin() + static_cast<long>(i));
                break;
            }
        MapStandInState()->calls.push_back("trnDestroy");
    };
    c.trnUpdate = [](Terrain*, const Vector3*, const Vector3*, uint32_t) {
        MapStandInState()->calls.push_back("trnUpdate");
    };
    c.trnDraw = [](Terrain*, uint32_t reflected, Array<HHandle>* models) {
        MapStandInState()->calls.push_back(reflected ? "trnDraw 1" : "trnDraw 0");
        if (MapStandInState()->quad) models->Append(MapStandInState()->quad);
    };
    c.trnQueryAltitude = [](Terrain*, const float*, float* altitude, Vector3* normal) -> uint32_t {
        *altitude = 0.0f;  // flat ground
        if (normal) *normal = Vector3{0, 0, -1};
        return 1;
    };
    c.trnSetRangeMode = [](Terrain*, uint32_t mode) {
        MapStandInState()->calls.push_back("trnSetRangeMode " + std::to_string(mode));
    };
    c.trnSetDisplay = [](Terrain*, uint32_t shown) {
        MapStandInState()->calls.push_back("trnSetDisplay " + std::to_string(shown));
    };
    c.trnSetOverlayTexture = [](Terrain*, HHandle texture) {
        MapStandInState()->calls.push_back(texture ? "trnSetOverlayTexture"
                                                   : "trnSetOverlayTexture 0");
    };
    c.trnShowOverlay = [](Terrain*, uint32_t shown) {
        MapStandInState()->calls.push_back("trnShowOverlay " + std::to_string(shown));
    };
    c.trnToggleDisplay = [](Terrain*) { MapStandInState()->calls.push_back("trnToggleDisplay"); };
    c.trnPrefGet = [](uint32_t kind) { return MapStandInState()->prefs[kind]; };
    c.trnPrefSet = [](uint32_t kind, uint32_t value) {
        MapStandInState()->prefs[kind] = value;
        MapStandInState()->calls.push_back("trnPrefSet " + std::to_string(kind) + " " +
                                           std::to_string(value));
    };
    c.trnPrefApply = [](Terrain*) { MapStandInState()->calls.push_back("trnPrefApply"); };
    c.znCreate = [](const MapRect*, uint32_t) {
        void* z = new int(0);
        MapStandInState()->zones.push_back(z);
        MapStandInState()->calls.push_back("znCreate");
        return static_cast<Zones*>(z);
    };
    c.znImport = [](const MapRect*, uint32_t, uint32_t, const uint8_t*,
                    const char16_t**) -> Zones* {
        void* z = new int(1);
        MapStandInState()->zones.push_back(z);
        MapStandInState()->calls.push_back("znImport");
        return static_cast<Zones*>(z);
    };
    c.znDestroy = [](Zones* z) {
        auto& v = MapStandInState()->zones;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == static_cast<void*>(z)) {
                delete static_cast<int*>(v[i]);
                v.erase(v.begin() + static_cast<long>(i));
                break;
            }
        MapStandInState()->calls.push_back("znDestroy");
    };
    c.znSetTerrain = [](Zones* z, Terrain* t) {
        MapStandInState()->attached.emplace_back(static_cast<void*>(z), static_cast<void*>(t));
    };
    c.znSetCamera = [](Zones*, const Vector3*, const Vector3*) {
        MapStandInState()->calls.push_back("znSetCamera");
    };
    c.znRender = [](Zones*, uint32_t pass, float, float, uint32_t, Array<HHandle>*) {
        MapStandInState()->calls.push_back("znRender " + std::to_string(pass));
    };
    c.znEnableOcclusionFade = [](Zones*, uint32_t on) {
        MapStandInState()->calls.push_back("znEnableOcclusionFade " + std::to_string(on));
    };
    return c;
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
        MapTrnZnSetCalls(nullptr);
        if (MapStandInState()) {
            EXPECT_TRUE(MapStandInState()->terrains.empty()) << "a terrain was not destroyed";
            EXPECT_TRUE(MapStandInState()->zones.empty()) << "zones were not destroyed";
            delete MapStandInState();
            MapStandInState() = nullptr;
        }
        EXPECT_EQ(MapSoundGetNameCount(), 0u) << "sound names still interned";
        MapMuteSoundShutdown();
        LogRemoveSink(&MapLogSink);
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        GrTexCubeShutdown();
        GrMatConstShutdown();  // the names the map's modules published
        GrTest::TearDown();
    }
    // Installs the recording terrain and zones.
    MapStandIn& StandIn() {
        if (!MapStandInState()) {
            MapStandInState() = new MapStandIn;
            const MapTrnZnCalls c = MapStandInCalls();
            MapTrnZnSetCalls(&c);
        }
        return *MapStandInState();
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
