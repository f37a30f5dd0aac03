#include "LwTravel_win.h"

#include <cmath>
#include <string>

namespace {

// The maps' facts (tools/mapbuild/worldmaps.py's WORLD and its outpost walls;
// gamerules.py's MAP_ROWS gives their points on world 0's map).
struct LwMapFacts {
    uint32_t mapId, file, instanceType;
    float half;                         // half the map's side
    float startX, startY, startFacing;  // degrees
    float pointX, pointY;               // the map's middle on world 0's map, map units
};
constexpr LwMapFacts kMaps[] = {
    {1, 0x3A00, 0, 3072.0f, 0.0f, 600.0f, 90.0f, 310.0f, 640.0f},
    {2, 0x3A01, 1, 6144.0f, -4300.0f, 4300.0f, 315.0f, 620.0f, 380.0f},
};
// The area's ruined gate, which leads back to the outpost.
constexpr float kPortalX = -5200.0f, kPortalY = 5200.0f, kPortalRadius = 300.0f;
// Beyond the outpost's gate (its north wall at 1280, the gate 512 wide) the
// road leads out to the area.
constexpr float kOutpostExitY = 1400.0f, kOutpostExitHalf = 256.0f;
// Game units per map unit of world 0's map, and the explored radius in cells.
constexpr float kUnitsPerMapUnit = 96.0f, kCellUnits = 32.0f;
constexpr int kExploreRadius = 1;
// The travel request the client sends (PyCliTravel): {map, territory, district, language, flag}.
constexpr uint32_t kTravelRequest = 184;
constexpr uint32_t kMapChange = 0x210, kExplored = 0x211, kUnlocked = 0x212;
constexpr uint32_t kUnlockedRoom = 32;    // the unlocked maps' words field
constexpr uint32_t kExploredRoom = 1024;  // the explored cells' words field

const LwMapFacts* pFacts(uint32_t mapId) {
    for (const LwMapFacts& m : kMaps)
        if (m.mapId == mapId) return &m;
    return nullptr;
}

}  // namespace

bool LwTravelMap(uint32_t mapId, TsWorldMap* out) {
    const LwMapFacts* f = pFacts(mapId);
    if (!f) return false;
    TsWorldMap m;
    m.mapId = f->mapId;
    m.mapFile = f->file;
    m.instanceType = f->instanceType;
    m.flags = 2;
    m.rect[0] = m.rect[1] = -f->half;
    m.rect[2] = m.rect[3] = f->half;
    m.start[0] = f->startX;
    m.start[1] = f->startY;
    if (mapId == 1) {
        // The outpost's walled square (half side 1280, walls 48 thick) with
        // its gate of 512 in the north wall.
        const float w = 1280.0f, t = 24.0f, g = 256.0f;
        m.walls = {{-w - t, -w - t, w + t, -w + t},
                   {-w - t, -w - t, -w + t, w + t},
                   {w - t, -w - t, w + t, w + t},
                   {-w - t, w - t, -g, w + t},
                   {g, w - t, w + t, w + t}};
    } else {
        // The lake (its middle (1800, 1400), radii 1500 and 1100): the
        // rectangle inside its shore is water, not walked.
        m.walls = {{1800.0f - 1060.0f, 1400.0f - 770.0f, 1800.0f + 1060.0f, 1400.0f + 770.0f}};
    }
    *out = m;
    return true;
}

void LwTravelStartFacing(uint32_t mapId, float* fx, float* fy) {
    const LwMapFacts* f = pFacts(mapId);
    const float a = (f ? f->startFacing : 0.0f) * 3.14159265f / 180.0f;
    *fx = std::cos(a);
    *fy = std::sin(a);
}

void CLwTravel::OnEnter(CTsWorld& world) {
    m_leaving = false;
    if (const TsWorldAgent* own = world.Find(world.Controlled()))
        pExplore(world.map.mapId, own->x, own->y);
    else
        pExplore(world.map.mapId, world.map.start[0], world.map.start[1]);
    pSendCells(world);
    pSendUnlocked(world);
}

bool CLwTravel::OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) {
    if (code != kTravelRequest) return false;
    const uint32_t map = TsWord(message, 4);
    if (!pFacts(map)) {
        world.Log("game: travel to map " + std::to_string(map) + " refused: no such map here");
        return true;
    }
    if (map == world.map.mapId) {
        world.Log("game: travel to map " + std::to_string(map) + " refused: already there");
        return true;
    }
    pSendMapChange(world, map, "travel request");
    return true;
}

void CLwTravel::OnTick(CTsWorld& world, uint32_t) {
    const TsWorldAgent* own = world.Find(world.Controlled());
    if (!own || m_leaving) return;
    if (pExplore(world.map.mapId, own->x, own->y)) pSendCells(world);
    if (world.map.mapId == 2 && std::hypot(own->x - kPortalX, own->y - kPortalY) < kPortalRadius)
        pSendMapChange(world, 1, "the ruined gate");
    else if (world.map.mapId == 1 && own->y > kOutpostExitY && std::fabs(own->x) < kOutpostExitHalf)
        pSendMapChange(world, 2, "the outpost's gate");
}

void CLwTravel::pSendMapChange(CTsWorld& world, uint32_t mapId, const char* why) {
    m_leaving = true;
    TsPack m(kMapChange);
    m.Value(mapId).Value(world.map.district).Value(world.map.region);
    world.Send(m, "0x210 map change to map " + std::to_string(mapId) + " (" + why + ")");
}

bool CLwTravel::pExplore(uint32_t mapId, float x, float y) {
    const LwMapFacts* f = pFacts(mapId);
    if (!f || !m_cells) return false;
    // World 0's map has y down: north (+y) is up on it.
    const float mx = f->pointX + x / kUnitsPerMapUnit, my = f->pointY - y / kUnitsPerMapUnit;
    const int cx = int(std::floor(mx / kCellUnits)), cy = int(std::floor(my / kCellUnits));
    bool grew = false;
    for (int dy = -kExploreRadius; dy <= kExploreRadius; ++dy)
        for (int dx = -kExploreRadius; dx <= kExploreRadius; ++dx) {
            const int gx = cx + dx, gy = cy + dy;
            if (gx < 0 || gy < 0 || gx >= int(LW_TRAVEL_CELLS) || gy >= int(LW_TRAVEL_CELLS))
                continue;
            const uint32_t bit = uint32_t(gy) * LW_TRAVEL_CELLS + uint32_t(gx);
            if (m_cells[bit / 32] & (1u << (bit % 32))) continue;
            m_cells[bit / 32] |= 1u << (bit % 32);
            grew = true;
        }
    return grew;
}

void CLwTravel::pSendCells(CTsWorld& world) {
    // The words' count, then room for the field's 1024 words.
    TsPack m(kExplored);
    m.Value(LW_TRAVEL_CELLS).Value(LW_TRAVEL_CELLS).Value(LW_TRAVEL_CELL_WORDS);
    uint32_t set = 0;
    for (uint32_t k = 0; k < kExploredRoom; ++k) {
        const uint32_t w = k < LW_TRAVEL_CELL_WORDS ? m_cells[k] : 0;
        m.Value(w);
        for (uint32_t v = w; v; v &= v - 1) ++set;
    }
    world.Send(m, "0x211 explored cells: " + std::to_string(set) + " of " +
                      std::to_string(LW_TRAVEL_CELLS * LW_TRAVEL_CELLS));
}

void CLwTravel::pSendUnlocked(CTsWorld& world) {
    // Both maps are travel targets of the world map: bits 1 and 2 of word 0.
    uint32_t word = 0;
    for (const LwMapFacts& m : kMaps) word |= 1u << m.mapId;
    TsPack p(kUnlocked);
    p.Value(1);
    for (uint32_t k = 0; k < kUnlockedRoom; ++k) p.Value(k == 0 ? word : 0);
    world.Send(p, "0x212 unlocked maps 1 and 2");
}
