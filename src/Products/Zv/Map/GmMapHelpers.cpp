/*
 * Answers questions about maps from the mission table and the client's state, and converts between
 * world and map units. Table lookups by map id go through pRow, which gives null for an id past
 * the table, so callers return an empty answer. The coordinate helpers ending in In work on their
 * arguments alone, while GmMapWorldToMap reads the loaded map's bounds first. The last functions
 * handle the trail grid, zoom limits and smooth following.
 */
#include "Products/Zv/Map/GmMapHelpers.h"

#include <cmath>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliQuest.h"
#include "client/game/ConstMission.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kFlagHidden = 0x20u, kFlagFree = 0x10000u, kFlagNoTrail = 0x40000u;
constexpr uint32_t kFlagStandsFor = 0x8000000u;
constexpr uint32_t kPortMap857 = 857;

// Index 70 is bit 6 of word 2. A missing array or an index past its end counts as not set.
bool pBitSet(const Array<uint32_t>* bits, uint32_t index) {
    if (!bits) return false;
    const uint32_t word = index / 32;
    return word < bits->Count() && ((*bits)[word] >> (index % 32)) & 1u;
}

bool pUnlocked(uint32_t mapId) { return pBitSet(CharCliGetMapUnlockBits(), mapId); }

const ConstMapRow* pRow(uint32_t mapId) {
    return mapId < CONST_MAP_COUNT ? ConstMissionGetMap(mapId) : nullptr;
}

}  // namespace

// The row holds two rectangles. A nonzero instance type prefers the second, otherwise the first is
// preferred; either way an all-zero preferred one gives way to the other. An unknown map yields
// four zeros.
void MapGetWorldRect(uint32_t out[4], uint32_t mapId) {
    out[0] = out[1] = out[2] = out[3] = 0;
    const ConstMapRow* row = pRow(mapId);
    if (!row) return;
    const uint32_t* a = row + 18;
    const uint32_t* b = row + 22;
    const uint32_t* pick = a;
    if (MsCliGetInstanceType() != 0) {
        if (b[0] || b[1] || b[2] || b[3]) pick = b;
    } else if (!(a[0] || a[1] || a[2]) && !a[3]) {
        pick = b;
    }
    for (int i = 0; i < 4; ++i) out[i] = pick[i];
}

uint32_t MapGetLocationFlags(uint32_t mapId) {
    const ConstMapRow* row = pRow(mapId);
    if (!row) return 0;
    // The id changes along with the row, so the unlock bit and the quest comparison below also use
    // the replacement map. This is followed once only.
    if (row[4] & kFlagStandsFor) {
        mapId = row[15];
        row = pRow(mapId);
        if (!row) return 0;
    }
    bool needsPoint = true, travel = true, icon = true, label = true;
    // The row's type limits what may show at all; availability is tested afterwards.
    switch (row[3]) {
        case 2:
            needsPoint = travel = icon = false;
            break;
        case 14:
            needsPoint = travel = icon = label = false;
            break;
        case 17:
        case 18:
            travel = label = false;
            break;
        default:
            break;
    }
    // Hidden wins over everything, the free flag replaces the unlock bit, and a map that needs a
    // point must not have both coordinates 0.
    const bool unavailable = (row[4] & kFlagHidden) ||
                             (!(row[4] & kFlagFree) && !pUnlocked(mapId)) ||
                             (needsPoint && row[16] == 0 && row[17] == 0);
    uint32_t flags = 0;
    if (travel && !unavailable) flags |= GM_MAP_LOC_TRAVEL;
    if (icon && !unavailable) flags |= GM_MAP_LOC_ICON;
    // The active quest's map keeps its label even when it is unavailable.
    if (label && (mapId == MapGetActiveQuestMap() || !unavailable)) flags |= GM_MAP_LOC_LABEL;
    return flags;
}

// 4 stands for no side, both in the row and in the result. A row that names none falls back to a
// threshold: with row[10] = 5, an own value of 4 gives side 1 and 5 gives side 0.
uint32_t MapGetFactionSide(uint32_t mapId) {
    const ConstMapRow* row = pRow(mapId);
    if (!row || row[1] != 2) return 4;
    if (row[11] != 4) return row[11];
    if (row[10] == 0) return 4;
    return GuCliGetOwnGuildValue176() < row[10] ? 1u : 0u;
}

uint32_t MapFactionSideToTeamColor(uint32_t side) {
    if (side == 0) return 1;
    if (side == 1) return 2;
    return 5;
}

uint32_t MapGetActiveQuestMap() {
    uint32_t questId = 0, mapId = GM_MAP_NONE;
    if (!CharCliQuestGetActiveMarker(&questId, nullptr, &mapId)) return GM_MAP_NONE;
    return mapId;
}

// Rebuilds the list from empty; while observing it stays empty. Chapters are listed from 5 down to
// 1, and chapter 0's port follows only if one of them was added.
void MapGetPortMaps(uint32_t world, Array<uint32_t>* out) {
    out->Clear();
    if (MsCliIsObserving()) return;
    const uint32_t port0 = ConstMissionGetChapter(0)[0];
    if (CharCliPlayerFlag11()) {
        if (world != 3 && port0 != GM_MAP_NONE) out->Append(port0);
    } else {
        const uint32_t mask = MsCliGetChapterMask();
        for (uint32_t chapter = 5; chapter >= 1; --chapter) {
            const uint32_t port = ConstMissionGetChapter(chapter)[0];
            if ((mask >> chapter) & 1u && port != GM_MAP_NONE && pUnlocked(port)) out->Append(port);
        }
        if (!out->Empty() && port0 != GM_MAP_NONE) out->Append(port0);
    }
    // The extra port joins a list that already holds a port of its own world.
    const ConstMapRow* extra = pRow(kPortMap857);
    if (!extra || !pUnlocked(kPortMap857)) return;
    // Returns right after appending, so the extra port is added once however many ports share its
    // world.
    for (uint32_t i = out->Count(); i-- > 0;) {
        const ConstMapRow* row = pRow((*out)[i]);
        if (row && row[1] == extra[1]) {
            out->Append(kPortMap857);
            return;
        }
    }
}

// World y grows upwards and map y downwards, hence the distance from b[3], the top bound. An empty
// rectangle yields its corner, so GmMapMapToWorldIn undoes this only for a non-empty one.
Vector2 GmMapWorldToMapIn(const int32_t r[4], const float b[4], Vector2 p) {
    if (r[0] >= r[2] || r[1] >= r[3]) return {float(r[0]), float(r[1])};
    return {(p.x - b[0]) / GM_MAP_WORLD_PER_UNIT + float(r[0]),
            (b[3] - p.y) / GM_MAP_WORLD_PER_UNIT + float(r[1])};
}

Vector2 GmMapMapToWorldIn(const int32_t r[4], const float b[4], Vector2 m) {
    return {(m.x - float(r[0])) * GM_MAP_WORLD_PER_UNIT + b[0],
            b[3] - (m.y - float(r[1])) * GM_MAP_WORLD_PER_UNIT};
}

Vector2 GmMapWorldToMap(const int32_t r[4], Vector2 world) {
    MapRect m{};
    if (MapIsLoaded()) MapGetRect(&m);
    const float b[4] = {m.minX, m.minY, m.maxX, m.maxY};
    return GmMapWorldToMapIn(r, b, world);
}

// Infinity in both parts means no location. The table's own point comes first, raised by 35 units;
// without one the centre of the map's rectangle is used, halved in whole numbers.
Vector2 GmMapGetMapLocation(const int32_t r[4], uint32_t mapId) {
    const Vector2 none{INFINITY, INFINITY};
    const ConstMapRow* row = pRow(mapId);
    if (!row || r[0] >= r[2] || r[1] >= r[3] || row[1] != MsCliGetMapWord1()) return none;
    if (row[16] || row[17]) return {float(row[16]), float(row[17]) - 35.0f};
    uint32_t w[4];
    MapGetWorldRect(w, mapId);
    if (!(w[0] || w[1] || w[2] || w[3])) return none;
    return {float((w[0] + w[2]) / 2), float((w[1] + w[3]) / 2)};
}

// On another map the first place is the player's and the second the quest map's, which can itself
// be infinite. Otherwise the first is infinite and the second is here.
MapQuestMarkers GmMapQuestMarkers(const int32_t r[4], uint32_t questMap, Vector2 here,
                                  bool acrossMaps) {
    const Vector2 none{INFINITY, INFINITY};
    if (acrossMaps && questMap != 877 && questMap != MsCliGetMapId())
        return {here, GmMapGetMapLocation(r, questMap)};
    return {none, here};
}

uint32_t GmMapIsTrailShown(uint32_t instanceType, uint32_t mapFlags) {
    return instanceType != 0 && !(mapFlags & kFlagNoTrail) ? 1u : 0u;
}

// Cells are 12 units wide and rows count up from the bottom edge r[3]: 30 units right of r[0] is
// column 2. Points outside are clamped to the border cells, and an empty grid gives 0.
void GmMapTrailCell(const int32_t r[4], Vector2 p, uint32_t cols, uint32_t rows, uint32_t out[2]) {
    constexpr float kCellUnits = 1152.0f / 96.0f;
    const float c[2] = {(p.x - float(r[0])) / kCellUnits, (float(r[3]) - p.y) / kCellUnits};
    const uint32_t n[2] = {cols, rows};
    for (int i = 0; i < 2; ++i) {
        const float top = n[i] ? float(n[i] - 1) : 0.0f;
        out[i] = c[i] >= 0 ? uint32_t(std::floor(std::fmin(c[i], top))) : 0u;
    }
}

void GmMapTrailPoints(const int32_t r[4], const uint16_t* grid, uint32_t cols, uint32_t rows,
                      std::vector<Vector2>* out) {
    constexpr float kCellUnits = 1152.0f / 96.0f;
    out->clear();
    if (!grid) return;
    for (uint32_t cy = 0; cy < rows; ++cy)
        for (uint32_t cx = 0; cx < cols; ++cx) {
            const uint16_t v = grid[size_t(cy) * cols + cx];
            if (!v) continue;
            // The low six bits place the point across the cell and the next six up it, with 63 as
            // the full width: 21 is a third of a cell, or 4 units.
            out->push_back({float(r[0]) + (float(cx) + float(v & 63) / 63) * kCellUnits,
                            float(r[3]) - (float(cy) + float((v >> 6) & 63) / 63) * kCellUnits});
        }
}

float GmMapClampZoom(float zoom) {
    // Written as a negation so that a NaN also becomes the minimum.
    if (!(zoom >= GM_MAP_ZOOM_MIN)) return GM_MAP_ZOOM_MIN;
    return zoom > GM_MAP_ZOOM_MAX ? GM_MAP_ZOOM_MAX : zoom;
}

// Keeps a view of this extent within low and high, or centres it when the range fits inside. For 0
// to 100 and extent 40, a wanted 10 becomes 20 and 95 becomes 80.
float GmMapClampAxis(float wanted, float low, float high, float extent) {
    if (high - low <= extent) return (low + high) / 2;
    float v = wanted;
    if (v < low + extent / 2) v = low + extent / 2;
    if (v > high - extent / 2) v = high - extent / 2;
    return v;
}

// Each axis has its own spring; position and velocity are both stored back, since the next step
// continues from them.
void MapSmoothFollowStep(MapSmoothFollow* f, float dt) {
    SmoothValue x{f->smoothTime, f->current.x, f->target.x, f->velocity.x};
    SmoothValue y{f->smoothTime, f->current.y, f->target.y, f->velocity.y};
    SmoothDampStep(&x, dt);
    SmoothDampStep(&y, dt);
    f->current = {x.current, y.current};
    f->velocity = {x.velocity, y.velocity};
}
