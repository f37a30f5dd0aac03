#pragma once
// The local world's two maps as its game server knows them, and travel
// between them (docs/game-protocol.md, "Maps and travel"): the outpost
// (map 1) and the explorable area (map 2) that tools/mapbuild/worldmaps.py
// builds, with their files, start points, walls and the area's portal.
//
// At entry the maps unlocked for travel (0x212) are sent: both of them. A
// travel request (184) to the other map, or the controlled agent walking
// into the area's ruined gate or out through the outpost's gate, is answered
// with the map change (0x210): the
// client then asks the auth server for that map's game server and enters it
// again. While the character walks, the cells of world 0's map around it
// are explored, and the explored cells (0x211) are sent as they grow.
//
//   TsWorldMap map;
//   if (LwTravelMap(asked, &map)) world.map = map;   // before Enter
//   CLwTravel travel(explored);   // the character's explored cells, kept across maps
//   world.AddService(&travel);

#include <cstdint>
#include <vector>

#include "TsWorld.h"

// The map the game server serves for a map id (1 the outpost, 2 the area);
// false for another.
bool LwTravelMap(uint32_t mapId, TsWorldMap* out);
// The start facing of a map (unit x, y).
void LwTravelStartFacing(uint32_t mapId, float* fx, float* fy);

// World 0's explored cells: 32 x 32 cells of 32 map units, bit y * 32 + x.
constexpr uint32_t LW_TRAVEL_CELLS = 32;
constexpr uint32_t LW_TRAVEL_CELL_WORDS = LW_TRAVEL_CELLS * LW_TRAVEL_CELLS / 32;

class CLwTravel : public ITsWorldService {
public:
    explicit CLwTravel(uint32_t* explored) : m_cells(explored) {}
    void OnEnter(CTsWorld& world) override;
    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;
    void OnTick(CTsWorld& world, uint32_t ms) override;

private:
    void pSendMapChange(CTsWorld& world, uint32_t mapId, const char* why);
    // Marks the cells around a point of the map; true when any was new.
    bool pExplore(uint32_t mapId, float x, float y);
    void pSendCells(CTsWorld& world);
    void pSendUnlocked(CTsWorld& world);
    uint32_t* m_cells;  // LW_TRAVEL_CELL_WORDS words
    bool m_leaving = false;
};
