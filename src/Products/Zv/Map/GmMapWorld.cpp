/*
 * Draws the full-screen world map and runs its input: a camera over one world's bounds, a zoom
 * between overview and close view, location tags, player arrow, travel pane and an inset of the
 * current map. GmMapWorld receives the frame messages and hands them to helpers that share one
 * CWorldMap. Clicks, drags and timers change the zoom state or the camera; each tick steps both,
 * copies the camera into the backdrop's view, then re-places the child frames in pixels. Anything
 * that changes the camera has to be followed by pWorldSyncView, or the backdrop drifts away from
 * the tags.
 */
#include "Products/Zv/Map/GmMapWorld.h"

#include <cmath>
#include <new>
#include <vector>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Map/GmMapInfo.h"
#include "Products/Zv/Map/GmMapLocation.h"
#include "Products/Zv/Map/GmMapWindow.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTravel.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliQuest.h"
#include "client/game/ConstMission.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/TrdCli.h"
#include "client/game/ConstText.h"

// ---- Camera ---------------------------------------------------------------------------------

bool CWorldMapCamera::Step(float dt) {
    // The cached rectangle is dropped before the glide moves the centre. The result is true while
    // no one has called GetVisibleRect since the last change, so a change that was already synced
    // by its caller is not reported here a second time.
    if (follow.current.x != follow.target.x || follow.current.y != follow.target.y) rectValid = 0;
    MapSmoothFollowStep(&follow, dt);
    return rectValid == 0;
}

// The target passes through Clamp after it is stored, so callers may hand in points near or beyond
// the world's edge.
void CWorldMapCamera::SetTarget(Vector2 p, bool immediate) {
    if (p.x == follow.current.x && p.y == follow.current.y) return;
    follow.target = p;
    if (immediate) follow.current = p;
    rectValid = 0;
    Clamp(immediate);
}

// A resize clamps at once instead of gliding, because the old centre may lie outside the range
// that the new size allows.
void CWorldMapCamera::SetSize(Vector2 s) {
    if (s.x == size.x && s.y == size.y) return;
    size = s;
    rectValid = 0;
    Clamp(true);
}

void CWorldMapCamera::SetBlend(float t) {
    if (t == blend) return;
    rectValid = 0;
    blend = t;
}

// Limits the centre so that the close view stays inside the world. The size in pixels serves
// directly as map units, since at blend 1 one pixel covers one unit. With bounds 0..1000 and a
// width of 400 the centre stays within 200..800, so a target of 100 becomes 200.
void CWorldMapCamera::Clamp(bool immediate) {
    const float e[2] = {size.x, size.y};
    float c[2] = {follow.target.x, follow.target.y};
    for (int a = 0; a < 2; ++a) {
        const float lo = bounds[a], hi = bounds[a + 2];
        // A world no larger than the frame on this axis is centred. The fmin/fmax range below
        // would otherwise have its lower limit above its upper one.
        if (hi - lo <= e[a])
            c[a] = (lo + hi) / 2;
        else
            c[a] = std::fmin(std::fmax(c[a], lo + e[a] / 2), hi - e[a] / 2);
    }
    follow.target = {c[0], c[1]};
    if (immediate) follow.current = follow.target;
}

// Mixes the overview (blend 0, centred on the world) with the close view (blend 1, centred on the
// follow point) and caches the result until a setter or Step clears rectValid. The returned
// pointer refers to the member array, so its contents change with the next recomputation.
const float* CWorldMapCamera::GetVisibleRect() {
    if (rectValid) return rect;
    // Map units per pixel that fit the world along the frame's shorter side. For an 800 x 600
    // frame over a world 2400 high this is 2400 / 600 = 4.
    const float fit =
        size.y <= size.x ? (bounds[3] - bounds[1]) / size.y : (bounds[2] - bounds[0]) / size.x;
    const float t = blend, s = 1 - t;
    const float cx = s * (bounds[0] + bounds[2]) / 2 + t * follow.current.x;
    const float cy = s * (bounds[1] + bounds[3]) / 2 + t * follow.current.y;
    // Half extents, mixed linearly. With fit 4 and a width of 800 the half width is 1600 at blend
    // 0, 1000 at blend 0.5 and 400 at blend 1.
    const float hw = (fit * size.x * s + size.x * t) / 2, hh = (fit * size.y * s + size.y * t) / 2;
    rect[0] = cx - hw, rect[1] = cy - hh, rect[2] = cx + hw, rect[3] = cy + hh;
    rectValid = 1;
    return rect;
}

// Map units per pixel, the inverse of the scale that CWorldMapView reports to the backdrop.
float CWorldMapCamera::GetScale() {
    const float* r = GetVisibleRect();
    return (r[2] - r[0]) / size.x;
}

// Frame pixels count y upwards while map units count it downwards, hence the flip. In a frame 600
// high, p.y = 600 gives v = 0, the rectangle's smallest y. WorldToScreen is the exact inverse.
Vector2 CWorldMapCamera::ScreenToWorld(Vector2 p) {
    const float* r = GetVisibleRect();
    const float u = p.x / size.x, v = 1 - p.y / size.y;
    return {r[0] + u * (r[2] - r[0]), r[1] + v * (r[3] - r[1])};
}

Vector2 CWorldMapCamera::WorldToScreen(Vector2 p) {
    const float* r = GetVisibleRect();
    const float u = (p.x - r[0]) / (r[2] - r[0]), v = (p.y - r[1]) / (r[3] - r[1]);
    return {u * size.x, (1 - v) * size.y};
}

// ---- Zoom and tag forms ---------------------------------------------------------------------

namespace {

// Eases 0..1 with zero slope at both ends: 0.25 gives 0.15625, 0.5 stays 0.5.
float pWorldSmoothStep(float t) { return 3 * t * t - 2 * t * t * t; }

}  // namespace

// Advances a running zoom and returns flags for what the window must do at this moment. The phase
// runs 2, 1, 0 inwards and 0, 1, 2 outwards, and each change marks a point where the tags switch
// form or begin to fade back in.
uint32_t GmMapWorldZoom::Step(float dt) {
    uint32_t out = 0;
    // At 2.5 per second a whole zoom lasts 0.4 s, so progress 0.4 means 0.16 s after the start.
    progress += dt * 2.5f;
    if (state == GM_MAP_WORLD_ZOOMING_IN) {
        // Reached after 0.16 s, when the fade-out begun by pWorldMouseDown has ended, so the tags
        // change form while they can't be seen. The next test is not an else: one long frame may
        // pass both thresholds.
        if (phase == 2 && progress >= 0.4f) phase = 1, out |= GM_MAP_ZOOM_REFRESH_TAGS;
        if (phase == 1 && progress >= 0.8f)
            phase = 0, out |= GM_MAP_ZOOM_FADE_IN_FAST | GM_MAP_ZOOM_REFRESH_TAGS;
        // The last step stores exactly 1 instead of the eased value, as progress may have overshot
        // and the curve falls again beyond 1.
        if (progress >= 1.0f) {
            state = GM_MAP_WORLD_ZOOMED_IN, blend = 1, out |= GM_MAP_ZOOM_DONE;
        } else {
            blend = pWorldSmoothStep(progress);
        }
    } else if (state == GM_MAP_WORLD_ZOOMING_OUT) {
        // The outward zoom has the mirrored timing: 0.08 s for the fade-out, the new form at
        // progress 0.2, then from 0.6 (0.24 s) a fade-in of 0.16 s that ends together with the
        // zoom.
        if (phase == 0 && progress >= 0.19999999f) phase = 1, out |= GM_MAP_ZOOM_REFRESH_TAGS;
        if (phase == 1 && progress >= 0.6f)
            phase = 2, out |= GM_MAP_ZOOM_FADE_IN_SLOW | GM_MAP_ZOOM_REFRESH_TAGS;
        if (progress >= 1.0f) {
            state = GM_MAP_WORLD_ZOOMED_OUT, blend = 0,
            out |= GM_MAP_ZOOM_DONE | GM_MAP_ZOOM_REFRESH_TAGS;
        } else {
            blend = pWorldSmoothStep(1 - progress);
        }
    }
    return out;
}

// Picks the tags' look and whether they take input. They are enabled only at rest; during a zoom
// the form flips at the phase where the tags are faded out.
void GmMapWorldTagForm(uint32_t state, uint32_t phase, uint32_t* compact, uint32_t* enabled) {
    *compact = 0, *enabled = 0;
    switch (state) {
        case GM_MAP_WORLD_ZOOMED_IN:
        case GM_MAP_WORLD_INITIAL:
            *enabled = 1;
            break;
        case GM_MAP_WORLD_ZOOMED_OUT:
            *compact = 1, *enabled = 1;
            break;
        case GM_MAP_WORLD_ZOOMING_IN:
            *compact = phase == 2 ? 1 : 0;
            break;
        case GM_MAP_WORLD_ZOOMING_OUT:
            *compact = phase == 0 ? 0 : 1;
            break;
        // Dragging ends up here and keeps the values set at the top: full form, disabled, so a
        // drag across a tag can't activate it.
        default:
            break;
    }
}

// Puts the pane 28 pixels from the point on the side facing the middle of the map, which leaves it
// the most room. On an 800 x 600 map, a 200 x 100 pane for the point (500, 100) goes to (272,
// 128).
Vector2 GmMapWorldPanePlace(Vector2 p, Vector2 size, Vector2 mapSize) {
    const float x = p.x >= mapSize.x / 2 ? p.x - size.x - 28 : p.x + 28;
    const float y = p.y < mapSize.y / 2 ? p.y + 28 : p.y - size.y - 28;
    return {x, y};
}

namespace {

// Bounds-checked row lookup; an id past the table yields null, which callers have to test.
const ConstMapRow* pWorldRow(uint32_t mapId) {
    return mapId < CONST_MAP_COUNT ? ConstMissionGetMap(mapId) : nullptr;
}

}  // namespace

// The point that stands for a map on the world map: columns 16 and 17 of its row if either is set,
// else the middle of its world rectangle. An unknown map gives (0, 0), which pWorldCreate reads as
// having no position.
Vector2 GmMapWorldPoint(uint32_t mapId) {
    const ConstMapRow* row = pWorldRow(mapId);
    if (!row) return {0, 0};
    if (row[16] || row[17]) return {float(row[16]), float(row[17])};
    uint32_t r[4];
    MapGetWorldRect(r, mapId);
    return {(float(r[0]) + float(r[2])) / 2, (float(r[1]) + float(r[3])) / 2};
}

void WorldMapLeaveGuildHall() { FrBroadcast(GM_MAP_EVENT_LEAVE_HALL, 0, 0); }

// ---- The window -----------------------------------------------------------------------------

namespace {

// A map with the first flag gets a tag only while the world has port maps, and pWorldRequestTravel
// refuses it. The second makes pWorldRequestTravelLinked travel to the map named in column 15.
constexpr uint32_t kWorldFlagPortList = 0x10000u, kWorldFlagStandsFor = 0x8000000u;
constexpr uint32_t kWorldTypeGuildHall = 4;
// Last child id of a tag, inclusive. A tag's id is its map id plus GM_MAP_WORLD_TAG_FIRST, so the
// other children's ids must stay out of this range.
constexpr uint32_t kWorldTagLast = 884;
constexpr uint32_t kWorldTextLeave = 512, kWorldTextInset = 699;
constexpr uint32_t kWorldTextTitle = 688, kWorldTextTitleObserving = 689;
constexpr uint32_t kWorldTextTitleHint = 698, kWorldTextNewLine = 2;
constexpr uint32_t kWorldCursorIn = 52795, kWorldCursorOut = 52793, kWorldCursorDrag = 89821;
constexpr uint32_t kWorldArrowFile = 23867;
constexpr uint32_t kWorldPrefInset = 70;
constexpr uint32_t kWorldActionWalk = 84, kWorldActionInset = 182;
// Game events the window subscribes to. They have no case of their own in GmMapWorld and reach
// pWorldEvent through the range test in its default branch.
constexpr uint32_t kWorldEvents[] = {
    CHAR_EVENT_EXPLORED,     GU_EVENT_JOINED,         GU_EVENT_LEFT,
    GU_EVENT_MAP_TAGS,       GU_EVENT_TERRITORIES,    CHAR_EVENT_QUEST,
    CHAR_EVENT_QUEST_NONE,   CHAR_EVENT_QUEST_ACTIVE, CHAR_EVENT_QUEST_MADE_ACTIVE,
    CHAR_EVENT_QUEST_REMOVED};
constexpr uint32_t kWorldFirstGameEvent = 0x10000000u;

// The map view over the world map's camera: the shared backdrop layer draws through it.
class CWorldMapView final : public CMapWindowView {
public:
    void AdjustExtent(Vector2*, Vector2*) const override {}
    float GetScale() const override { return scale; }
    // The camera does the gliding, so current and target are set together and the view never moves
    // by itself.
    void SetCenter(const Vector2* c, uint32_t) override { follow.current = follow.target = *c; }
    float scale = 1;
};

// The last known player position in map units. It is static, so it outlives the window and still
// gives a place for the arrow when there is no valid agent.
Vector2& pWorldLastPlayer() {
    static Vector2 s{0, 0};
    return s;
}

// State of one open window, allocated on create and freed on destroy. The backdrop layer is owned
// here and holds a pointer to view, so the struct must not be copied or moved. An infinite
// lastMouse.x means that the pointer hasn't moved over the map yet.
struct CWorldMap {
    FrameId frame = 0;
    uint32_t world = 0;
    uint32_t bigWorld = 0;
    Vector2 pressPos{INFINITY, INFINITY};
    CWorldMapCamera camera;
    Vector2 lastMouse{INFINITY, INFINITY};
    CWorldMapView view;
    CMapLayer* backdrop = nullptr;
    uint32_t offWorld = 0, insetOffered = 0;
    GmMapWorldZoom zoom;
    int32_t mapRect[4] = {};
    uint32_t observing = 0;

    uint32_t State() const { return zoom.state; }
    ~CWorldMap() { delete backdrop; }
};

// True while observing, when the rectangle stays all zero, and for a map reduced to a single
// point. The arrow is hidden in both cases.
bool pWorldMapRectEmpty(const CWorldMap& m) {
    return m.mapRect[0] >= m.mapRect[2] || m.mapRect[1] >= m.mapRect[3];
}

Vector2 pWorldFrameSize(FrameId frame) {
    FrSize s{0, 0};
    FrGetGeometry(frame, nullptr, &s, nullptr, nullptr);
    return {s.width, s.height};
}

Vector2 pWorldPlayerPoint(const CWorldMap& m) {
    if (m.observing) return {0, 0};
    if (m.offWorld) return GmMapWorldPoint(MsCliGetMapId());
    const uint32_t agent = CharCliGetControlledAgentId();
    if (agent && AvIsAgentValid(agent)) {
        Vector3 p{};
        AvGetPosition(&p, agent);
        pWorldLastPlayer() = GmMapWorldToMap(m.mapRect, {p.x, p.y});
    }
    return pWorldLastPlayer();
}

// Every level of the map takes the frame's opacity (the game view fades it in and out).
float pWorldOpacity(const CWorldMap& m) {
    const float a = FrGetAlpha(m.frame);
    // Limits alpha to 0..1; a NaN fails both comparisons and becomes 0.
    return a >= 0 && a <= 1 ? a : a > 1 ? 1.0f : 0.0f;
}

void pWorldCursor(CWorldMap& m, uint32_t file, FrCursorHotspot hotspot) {
    char16_t name[8] = {};
    FileMakeName(FileId(file), name);
    FrSetCursorImage(m.frame, name, hotspot);
}

// Keeps the backdrop's view on the camera's rectangle.
void pWorldSyncView(CWorldMap& m) {
    const float* r = m.camera.GetVisibleRect();
    m.view.viewSize = m.camera.size;
    // Pixels per map unit, while markerScale below is units per pixel. An 800 pixel frame showing
    // 3200 units gets scale 0.25 and markerScale 4. The fallback of 1 avoids dividing by an empty
    // rectangle.
    m.view.scale = r[2] > r[0] ? m.camera.size.x / (r[2] - r[0]) : 1.0f;
    m.view.follow.current = m.view.follow.target = {(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
    // The markers keep their size in pixels: map units per pixel.
    m.view.markerScale = m.camera.size.x > 0 ? (r[2] - r[0]) / m.camera.size.x : 1.0f;
    m.view.detailBlend = std::fmin(std::fmax(m.camera.blend, 0.0f), 1.0f);
}

bool pWorldIsTag(FrameId child) {
    const uint32_t id = FrGetChildId(child);
    return id >= GM_MAP_WORLD_TAG_FIRST && id <= kWorldTagLast;
}

template <class F>
void pWorldEachTag(const CWorldMap& m, F f) {
    // The frames are collected before f runs, so f may change the child list without upsetting the
    // walk.
    std::vector<FrameId> tags;
    for (FrameId c = FrGetRelative(m.frame, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(m.frame, FR_REL_NEXT_CREATED, c))
        if (pWorldIsTag(c)) tags.push_back(c);
    for (FrameId t : tags) f(t);
}

// Centres a tag on its map's point at its measured size. The form has to be set beforehand,
// because the measurement is taken here.
void pWorldPlaceTag(CWorldMap& m, FrameId tag) {
    uint32_t map = GM_MAP_NONE;
    FrSendMsg(tag, GM_MAP_TAG_MSG_GET_MAP, reinterpret_cast<FrWord>(&map), 0);
    const FrSize s = FrMeasure(tag, {4096, 4096});
    const Vector2 p = m.camera.WorldToScreen(GmMapWorldPoint(map));
    FrSetPosition(tag, {p.x - s.width / 2, p.y - s.height / 2}, s);
}

void pWorldPlaceTags(CWorldMap& m) {
    pWorldEachTag(m, [&](FrameId t) { pWorldPlaceTag(m, t); });
}

void pWorldRefreshTags(CWorldMap& m) {
    uint32_t compact = 0, enabled = 0;
    GmMapWorldTagForm(m.State(), m.zoom.phase, &compact, &enabled);
    pWorldEachTag(m, [&](FrameId t) {
        FrSendMsg(t, GM_MAP_TAG_MSG_COMPACT, compact, 0);
        FrEnable(t, enabled);
    });
}

void pWorldFadeTags(CWorldMap& m, float from, float to, float seconds) {
    pWorldEachTag(m, [&](FrameId t) { FrFadeAlpha(t, 0, from, to, seconds); });
}

// Makes the set of tags match the world: creates the missing ones, destroys the unwanted ones and
// leaves the rest alone. Existing tags are not moved, so callers follow up with pWorldPlaceTags.
// With clip, only maps near the visible rectangle keep a tag.
void pWorldRebuildTags(CWorldMap& m, bool clip) {
    const Vector2 fs = pWorldFrameSize(m.frame);
    // Before the first layout the frame may have no size, and the divisions below need one.
    if (fs.x == 0 || fs.y == 0) return;
    const float* r = m.camera.GetVisibleRect();
    const float sx = (r[2] - r[0]) / fs.x, sy = (r[3] - r[1]) / fs.y;
    // The kept area reaches 200 pixels past the left and right edges and 100 past the top and
    // bottom, so that a tag whose point is just outside can still show its visible part. At 4
    // units per pixel that is 800 and 400 map units.
    const float e[4] = {r[0] - 200 * sx, r[1] - 100 * sy, r[2] + 200 * sx, r[3] + 100 * sy};
    const uint32_t hall = GuCliGetOwnGuildHallMap();
    Array<uint32_t> ports;
    MapGetPortMaps(m.world, &ports);
    const bool hasPorts = !ports.Empty();
    // In world 3, without the player flag and without ports, only guild halls qualify. The
    // conditions below admit a hall solely if it is the own guild's.
    const bool hallsOnly = m.world == 3 && !CharCliPlayerFlag11() && !hasPorts;
    uint32_t compact = 0, enabled = 0;
    GmMapWorldTagForm(m.State(), m.zoom.phase, &compact, &enabled);
    uint32_t count = 0;
    const uint32_t* maps = m.world < 6 ? ConstMissionGetWorldMaps(m.world, &count) : nullptr;
    for (uint32_t i = 0; maps && i < count; ++i) {
        const uint32_t map = maps[i];
        const ConstMapRow* row = pWorldRow(map);
        if (!row) continue;
        bool onMap = false;
        // A map counts as placed on the world map when any of the columns 16 to 25 is set.
        for (uint32_t k = 16; k <= 25; ++k) onMap = onMap || row[k] != 0;
        bool wanted = onMap && (!(row[4] & kWorldFlagPortList) || hasPorts) &&
                      (!hallsOnly || row[3] == kWorldTypeGuildHall) &&
                      (row[3] != kWorldTypeGuildHall || map == hall) &&
                      (MapGetLocationFlags(map) & (GM_MAP_LOC_ICON | GM_MAP_LOC_LABEL)) != 0;
        if (wanted && clip) {
            const Vector2 p = GmMapWorldPoint(map);
            wanted = p.x >= e[0] && p.y >= e[1] && p.x < e[2] && p.y < e[3];
        }
        const FrameId tag = FrGetChild(m.frame, map + GM_MAP_WORLD_TAG_FIRST);
        if (!wanted) {
            if (tag) FrDestroy(tag);
            continue;
        }
        if (tag) continue;
        uint32_t arg = map;
        const FrameId t =
            FrCreate(m.frame, FRAME_STYLE_RELAYOUT_PARENT, map + GM_MAP_WORLD_TAG_FIRST,
                     GmMapLocationTagProc, reinterpret_cast<FrWord>(&arg), nullptr);
        FrSetZOrder(t, 0);
        FrSendMsg(t, GM_MAP_TAG_MSG_COMPACT, compact, 0);
        FrEnable(t, enabled);
        pWorldPlaceTag(m, t);
    }
}

// The arrow's texture turned with the camera's heading.
void pWorldUpdateArrow(CWorldMap& m) {
    const Vector2 p = pWorldPlayerPoint(m);
    Vector3 d{};
    GmCamGetViewVector(&d, 0);
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Looking straight up or down leaves no horizontal direction, so the heading falls back to (0,
    // 1), which makes the matrix below the identity.
    const float dx = len > 1e-6f ? d.x / len : 0, dy = len > 1e-6f ? d.y / len : 1;
    // Stored before the early return, so the backdrop gets the focus even if no arrow is shown.
    m.view.lastFocus = p;
    const FrameId arrow = FrGetChild(m.frame, GM_MAP_WORLD_ARROW);
    if (!arrow || pWorldMapRectEmpty(m)) return;
    const Vector2 s = m.camera.WorldToScreen(p);
    FrMoveTo(arrow, {s.x - 16, s.y - 16});
    // Rotation about the texture's centre: the offsets (1 - dy - dx) / 2 and (1 - dy + dx) / 2
    // keep (0.5, 0.5) in place. Without them the arrow would swing around a corner.
    const CtlImgTexTransform t{
        0, {dy, dx, 0, (1 - dy - dx) / 2, -dx, dy, 0, (1 - dy + dx) / 2, 0, 0, 1, 0}};
    const CtlImgTransformsMsg msg{1, &t};
    FrSendMsg(arrow, CTLIMG_SETTEXTRANSFORMS, reinterpret_cast<FrWord>(&msg), 0);
}

// ---- The local map inset ----

void pWorldInsetRect(const CWorldMap& m, float out[4]) {
    const ConstMapRow* row = pWorldRow(MsCliGetMapId());
    const float x0 = row ? float(row[16]) : 0, y0 = row ? float(row[17]) : 0;
    MapRect r{};
    if (MapIsLoaded()) MapGetRect(&r);
    const float w = (r.maxX - r.minX) / GM_MAP_WORLD_PER_UNIT,
                h = (r.maxY - r.minY) / GM_MAP_WORLD_PER_UNIT;
    const float* b = m.camera.bounds;
    const float y = (b[3] - b[1]) / 2 <= y0 ? y0 - h - 28 : y0 + 28;
    const float x = (b[2] - b[0]) / 2 <= x0 ? x0 - w - 28 : x0 + 28;
    out[0] = x, out[1] = y, out[2] = x + w, out[3] = y + h;
}

void pWorldPlaceInset(CWorldMap& m) {
    const FrameId inset = FrGetChild(m.frame, GM_MAP_WORLD_INSET);
    if (!inset) return;
    const Vector2 point = m.camera.WorldToScreen(GmMapWorldPoint(MsCliGetMapId()));
    const float anchor[2] = {point.x, point.y};
    FrSendMsg(inset, GM_MAP_MSG_SET_ANCHOR, reinterpret_cast<FrWord>(anchor), 0);
    float r[4];
    pWorldInsetRect(m, r);
    // Map y grows downwards and frame y upwards, so the corner with the largest map y, r[3],
    // becomes the origin of the frame position.
    const Vector2 a = m.camera.WorldToScreen({r[0], r[3]}),
                  b = m.camera.WorldToScreen({r[2], r[1]});
    FrSetPosition(inset, {a.x, a.y}, {b.x - a.x, b.y - a.y});
    FrInvalidate(inset);
}

// Shows the inset instead of the arrow and remembers the choice, so the next window reopens it.
// Style 0x700 includes GM_MAP_STYLE_FIXED, which keeps the inner map window at scale 1 on the
// current map.
void pWorldOpenInset(CWorldMap& m) {
    if (const FrameId arrow = FrGetChild(m.frame, GM_MAP_WORLD_ARROW)) FrShow(arrow, 0);
    const FrameId inset = FrCreate(m.frame, 0x700, GM_MAP_WORLD_INSET, GmMapWindow, 0, nullptr);
    FrPushHandler(inset, UiCtlDlg, 7);
    FrSetZOrder(inset, 1);
    pWorldPlaceInset(m);
    PrSetFlag(kWorldPrefInset, 1);
    float r[4];
    pWorldInsetRect(m, r);
    const Vector2 c{(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
    const float* v = m.camera.GetVisibleRect();
    // Glides to the inset only if its centre is out of sight; otherwise the user's view stays as
    // it is.
    if (!(c.x >= v[0] && c.y >= v[1] && c.x < v[2] && c.y < v[3])) m.camera.SetTarget(c, false);
}

// Runs both from the toggle and when the inset reports its own closing with code 1. Running it
// twice leaves the same state.
void pWorldInsetClosed(CWorldMap& m) {
    if (const FrameId arrow = FrGetChild(m.frame, GM_MAP_WORLD_ARROW)) FrShow(arrow, 1);
    PrSetFlag(kWorldPrefInset, 0);
}

void pWorldToggleInset(CWorldMap& m) {
    if (const FrameId inset = FrGetChild(m.frame, GM_MAP_WORLD_INSET)) {
        FrDestroy(inset);
        pWorldInsetClosed(m);
    } else {
        pWorldOpenInset(m);
    }
}

// ---- Travel ----

void pWorldRequestTravel(CWorldMap& m, uint32_t map, uint32_t a, uint32_t b, uint32_t c) {
    const ConstMapRow* row = pWorldRow(map);
    if (!row || (row[4] & kWorldFlagPortList)) return;
    // The game UI may tear the game view down while it handles the broadcast:
    // only the frame id is used afterwards.
    const FrameId frame = m.frame;
    if (row[3] == kWorldTypeGuildHall) {
        FrBroadcast(GM_MAP_EVENT_TRAVEL_GUILD, reinterpret_cast<FrWord>(GuCliGetOwnGuildKey()), 0);
    } else {
        const GmMapTravelRecord rec{map, a, b, c};
        FrBroadcast(GM_MAP_EVENT_TRAVEL, reinterpret_cast<FrWord>(&rec), 0);
    }
    // Timer 0 leads to the close button in pWorldTimer, half a second after the request.
    if (FrIsValid(frame)) FrSetTimer(frame, 0, 0.5f);
}

// Replaces a map that stands for another before requesting travel. Only one step is followed: the
// replacement's own flag is not looked at.
void pWorldRequestTravelLinked(CWorldMap& m, uint32_t map, uint32_t a, uint32_t b, uint32_t c) {
    const ConstMapRow* row = pWorldRow(map);
    if (row && (row[4] & kWorldFlagStandsFor) && row[15] < CONST_MAP_COUNT) map = row[15];
    pWorldRequestTravel(m, map, a, b, c);
}

uint32_t pWorldTagMap(FrameId tag) {
    uint32_t map = GM_MAP_NONE;
    FrSendMsg(tag, GM_MAP_TAG_MSG_GET_MAP, reinterpret_cast<FrWord>(&map), 0);
    return map;
}

// Opens the travel pane for a tag, replacing any earlier one, so at most one exists. The pane is
// measured after creation because its size depends on the map it was given.
void pWorldOpenPane(CWorldMap& m, FrameId tag) {
    const uint32_t map = pWorldTagMap(tag);
    if (!(MapGetLocationFlags(map) & GM_MAP_LOC_TRAVEL)) return;
    if (const FrameId old = FrGetChild(m.frame, GM_MAP_WORLD_PANE)) FrDestroy(old);
    const ConstMapRow* row = pWorldRow(map);
    const Vector2 p = m.camera.WorldToScreen({float(row[16]), float(row[17])});
    const GmMapInfoCreate arg{map, p.x, p.y};
    const FrameId pane =
        FrCreate(m.frame, 0, GM_MAP_WORLD_PANE, GmMapInfo, reinterpret_cast<FrWord>(&arg), nullptr);
    if (!pane) return;
    FrSetZOrder(pane, 3);
    const FrSize s = FrMeasure(pane, {4096, 4096});
    const Vector2 at = GmMapWorldPanePlace(p, {s.width, s.height}, pWorldFrameSize(m.frame));
    FrSetPosition(pane, {at.x, at.y}, s);
}

// Direct travel without the pane, so the district choice comes from UiTravelGetDistrict and the
// last word stays 0.
void pWorldTravelFromTag(CWorldMap& m, FrameId tag) {
    const uint32_t map = pWorldTagMap(tag);
    if (!(MapGetLocationFlags(map) & GM_MAP_LOC_TRAVEL)) return;
    int32_t territory = 0;
    uint32_t language = 0;
    UiTravelGetDistrict(map, &territory, &language);
    pWorldRequestTravelLinked(m, map, uint32_t(territory), language, 0);
}

void pWorldChildNotify(CWorldMap& m, const FrameNotify& n) {
    // Tags are told apart by id range: code 6 opens the pane, code 7 travels at once.
    if (n.childId >= GM_MAP_WORLD_TAG_FIRST && n.childId <= kWorldTagLast) {
        if (n.code == 6) pWorldOpenPane(m, n.frame);
        if (n.code == 7) pWorldTravelFromTag(m, n.frame);
        return;
    }
    switch (n.childId) {
        case GM_MAP_WORLD_CLOSE:
            if (n.code == 6) FrNotifyParent(m.frame, 6, 0, 0);
            return;
        case GM_MAP_WORLD_LEAVE:
            if (n.code == 6) WorldMapLeaveGuildHall();
            return;
        case GM_MAP_WORLD_INSET_BUTTON:
            if (n.code == 6) pWorldToggleInset(m);
            return;
        case 3:
            if (n.code == 11) {
                // The child fills in map, territory, language and district. The map starts at
                // GM_MAP_NONE, and the range test keeps ids outside the table from going further.
                uint32_t rec[4] = {GM_MAP_NONE, 0, 0, 0};
                FrSendMsg(n.frame, 74, reinterpret_cast<FrWord>(rec), 0);
                if (rec[0] < CONST_MAP_COUNT)
                    pWorldRequestTravel(m, rec[0], rec[1], rec[2], rec[3]);
            }
            return;
        case GM_MAP_WORLD_PANE:
            if (n.code == 6) {
                GmMapInfoChoice c{};
                FrSendMsg(n.frame, GM_MAP_INFO_MSG_CHOICE, reinterpret_cast<FrWord>(&c), 0);
                // Both ids are copied first because the travel broadcast may destroy this window,
                // after which m must not be touched. The pane is closed only if both frames still
                // exist.
                const FrameId pane = n.frame, frame = m.frame;
                pWorldRequestTravelLinked(m, c.mapId, c.territory, c.language,
                                          uint32_t(c.district));
                if (FrIsValid(frame) && FrIsValid(pane)) FrDestroy(pane);
            }
            return;
        case GM_MAP_WORLD_INSET:
            if (n.code == 1) pWorldInsetClosed(m);
            return;
        default:
            return;
    }
}

// ---- Creation, ticks and input ----

void pWorldSetBlend(CWorldMap& m, float blend) {
    m.camera.SetBlend(blend);
    pWorldSyncView(m);
}

// Sets up the state, then the child frames. The order matters: the bounds and map rectangle feed
// the player's point, the camera needs its size before a target can be clamped, and the view is
// synced before the backdrop is built over it.
void pWorldCreate(CWorldMap& m, FrWord arg) {
    const uint32_t mapId = MsCliGetMapId();
    const ConstMapRow* row = pWorldRow(mapId);
    // The world id comes with the create word; without one, the current map's world.
    m.world = arg ? uint32_t(arg) : row ? row[1] : 0;
    FrSetHideWithInterface(m.frame, 0);
    const uint32_t* wr = m.world < CONST_WORLDS ? ConstWorldGet(m.world) : nullptr;
    for (int i = 0; i < 4; ++i) m.camera.bounds[i] = wr ? float(wr[8 + i]) : 0;
    m.observing = MsCliIsObserving();
    EncodedText title = TextEncodeId(kWorldTextTitleObserving);
    if (!m.observing) {
        uint32_t r[4] = {};
        MapGetWorldRect(r, mapId);
        // A map without a world rectangle becomes a single point from its row, which
        // pWorldMapRectEmpty treats as empty.
        if (row && !(r[0] || r[1] || r[2] || r[3])) r[0] = r[2] = row[16], r[1] = r[3] = row[17];
        for (int i = 0; i < 4; ++i) m.mapRect[i] = int32_t(r[i]);
        if (row)
            title = TextEncodeFmt(kWorldTextTitle, TEXT_PARAM_TEXT1, TextEncodeId(row[29]),
                                  TEXT_PARAM_END);
        // The map's top edge lies below the world's bottom edge, so it isn't part of the drawn
        // world. With a bottom of 4096, a map starting at 5000 is off it. The inset is then
        // offered if the row gives a point.
        if (wr && m.mapRect[1] > int32_t(wr[11])) {
            m.offWorld = 1;
            m.insetOffered = row && (row[16] || row[17]) ? 1 : 0;
        }
    }
    const float* b = m.camera.bounds;
    // Only a world more than 2048 units wide or high can be zoomed; a smaller one stays in the
    // close view.
    m.bigWorld = (b[2] - b[0] > 2048 || b[3] - b[1] > 2048) ? 1 : 0;
    // The backdrop: the map window's world layer over this map's camera.
    GmMapViewFromGame(&m.view, false);
    m.view.frame = m.frame;
    m.view.world = m.world;
    m.view.questAcrossMaps = 1;
    m.view.backgrounds = 1;
    m.view.opacity = pWorldOpacity(m);
    const Vector2 p = pWorldPlayerPoint(m);
    // Both coordinates must be nonzero: (0, 500) counts as no position, just like the (0, 0) given
    // while observing.
    const bool hasPosition = !(std::fabs(p.x) < 0.0001f) && !(std::fabs(p.y) < 0.0001f);
    // A frame that has no width yet gets a 1 x 1 camera, as the camera divides by its size.
    // pWorldLayout puts in the real size later.
    m.camera.SetSize(pWorldFrameSize(m.frame).x > 0 ? pWorldFrameSize(m.frame) : Vector2{1, 1});
    if (m.bigWorld && !hasPosition) {
        m.zoom.state = GM_MAP_WORLD_ZOOMED_OUT;
        m.zoom.blend = 0;
        pWorldSetBlend(m, 0);
        pWorldCursor(m, kWorldCursorOut, {11, 11});
    } else {
        m.zoom.state = GM_MAP_WORLD_ZOOMED_IN;
        m.zoom.blend = 1;
        pWorldSetBlend(m, 1);
        m.camera.SetTarget(hasPosition ? p : Vector2{(b[0] + b[2]) / 2, (b[1] + b[3]) / 2}, true);
        if (m.bigWorld) pWorldCursor(m, kWorldCursorIn, {11, 11});
    }
    pWorldSyncView(m);
    m.backdrop = GmMapLayerWorldCreate(&m.view);
    // The arrow.
    const FrameId arrow = FrCreate(m.frame, 0, GM_MAP_WORLD_ARROW, CtlImgProc, 0, nullptr);
    FrSetZOrder(arrow, 1);
    if (const HHandle mat = GmMapMaterialFromFile(kWorldArrowFile, 16, 2450, 0)) {
        const CtlImgImage img{mat, {1, 1}, {0, 0}, {32, 32}};
        FrSendMsg(arrow, CTLIMG_SETIMAGE, reinterpret_cast<FrWord>(&img), 0);
        HandleClose(mat);
    }
    // The size is set here once; pWorldUpdateArrow afterwards only moves the frame, and its offset
    // of 16 is half of this 32.
    FrSetPosition(arrow, {0, 0}, {32, 32});
    pWorldUpdateArrow(m);
    FrShow(arrow, pWorldMapRectEmpty(m) ? 0 : 1);
    // The title and hint, the close and leave buttons.
    const FrameId t = FrCreate(m.frame, 0x1100, GM_MAP_WORLD_TITLE, CtlTextProc, 0, nullptr);
    FrPushHandler(t, UiCtlTip, 0);
    FrSetFont(t, 8);
    FrSetZOrder(t, 2);
    title = TextAppendId(title, kWorldTextNewLine);
    CtlTextSetText(t, TextAppendId(title, kWorldTextTitleHint));
    const FrameId close = FrCreate(m.frame, 0x8900, GM_MAP_WORLD_CLOSE, UiCtlBtn, 0, nullptr);
    CtlBtnSetText(close, TextEncodeId(TEXT_CLOSE));
    FrSetZOrder(close, 2);
    if (MsCliGetMapType() == kWorldTypeGuildHall) {
        const FrameId leave = FrCreate(m.frame, 0x8100, GM_MAP_WORLD_LEAVE, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(leave, TextEncodeId(kWorldTextLeave));
        FrSetZOrder(leave, 2);
    }
    if (MsCliGetInstanceFlag2()) FrBindAction(m.frame, kWorldActionWalk, 41);
    FrSubscribe(m.frame, FR_MSG_TIME_TICK);
    FrSubscribe(m.frame, FR_MSG_RENDER);
    for (uint32_t e : kWorldEvents) FrSubscribe(m.frame, e);
    if (m.offWorld && m.insetOffered) {
        FrBindAction(m.frame, kWorldActionInset, 4);
        const FrameId ib =
            FrCreate(m.frame, 0x8100, GM_MAP_WORLD_INSET_BUTTON, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(ib, TextEncodeId(kWorldTextInset));
        FrSetZOrder(ib, 2);
        // Opened last because pWorldOpenInset hides the arrow and may shift the camera, so both
        // have to be ready.
        if (PrGetFlag(kWorldPrefInset)) pWorldOpenInset(m);
    }
}

void pWorldAfterCameraChange(CWorldMap& m) {
    pWorldSyncView(m);
    pWorldPlaceTags(m);
    pWorldUpdateArrow(m);
    pWorldPlaceInset(m);
}

// Per-frame work: glide, zoom, then the backdrop, so that the backdrop updates with this frame's
// view.
void pWorldTick(CWorldMap& m, float dt) {
    if (m.camera.Step(dt)) {
        pWorldSyncView(m);
        pWorldRebuildTags(m, true);
        pWorldPlaceTags(m);
    }
    // At rest the arrow and inset still need refreshing every tick, as the player walks and the
    // camera turns without any change to the map view.
    if (m.State() == GM_MAP_WORLD_ZOOMED_IN) {
        pWorldUpdateArrow(m);
        pWorldPlaceInset(m);
    } else if (m.State() == GM_MAP_WORLD_ZOOMING_IN || m.State() == GM_MAP_WORLD_ZOOMING_OUT) {
        // Read before zoom.Step, which changes the state on the final step; afterwards the
        // direction could no longer be told.
        const bool in = m.State() == GM_MAP_WORLD_ZOOMING_IN;
        const uint32_t what = m.zoom.Step(dt);
        if (what & GM_MAP_ZOOM_REFRESH_TAGS) pWorldRefreshTags(m);
        if (what & GM_MAP_ZOOM_FADE_IN_FAST) {
            pWorldFadeTags(m, 0, 1, 0.08f);
            if (const FrameId a = FrGetChild(m.frame, GM_MAP_WORLD_ARROW))
                FrFadeAlpha(a, 0, 0, 1, 0.08f);
        }
        if (what & GM_MAP_ZOOM_FADE_IN_SLOW) pWorldFadeTags(m, 0, 1, 0.16f);
        if ((what & GM_MAP_ZOOM_DONE) && in) {
            // Brings back the inset and its button, which pWorldTimer hid when zooming out. The
            // rebuild then drops tags far outside the close view, and the refresh enables those
            // that remain.
            for (uint32_t id : {uint32_t(GM_MAP_WORLD_INSET), uint32_t(GM_MAP_WORLD_INSET_BUTTON)})
                if (const FrameId c = FrGetChild(m.frame, id)) FrShow(c, 1);
            pWorldRebuildTags(m, true);
            pWorldRefreshTags(m);
            pWorldCursor(m, kWorldCursorIn, {11, 11});
        }
        if ((what & GM_MAP_ZOOM_DONE) && !in) pWorldCursor(m, kWorldCursorOut, {11, 11});
        // Applied after the step, so the last tick draws with exactly 0 or 1 and not the value
        // before it.
        pWorldSetBlend(m, m.zoom.blend);
        pWorldAfterCameraChange(m);
    }
    if (m.backdrop) m.backdrop->Update(dt);
    m.view.opacity = pWorldOpacity(m);
}

// Mouse positions run from -1 to 1 across the frame. In a frame 800 wide, x = 0 gives 400 and x =
// 0.5 gives 600.
Vector2 pWorldPixels(const CWorldMap& m, const FrameMouseMsg& mm) {
    const Vector2 fs = pWorldFrameSize(m.frame);
    return {fs.x * (mm.x + 1) / 2, fs.y * (mm.y + 1) / 2};
}

// The pane is closed because it sits at a fixed pixel position and would not follow the map.
void pWorldStartDrag(CWorldMap& m) {
    if (const FrameId pane = FrGetChild(m.frame, GM_MAP_WORLD_PANE)) FrDestroy(pane);
    m.zoom.state = GM_MAP_WORLD_DRAGGING;
    pWorldRefreshTags(m);
    pWorldCursor(m, kWorldCursorDrag, {6, 6});
}

void pWorldMouseDown(CWorldMap& m, const FrameMouseMsg& mm) {
    const Vector2 p = pWorldPixels(m, mm);
    if (m.State() == GM_MAP_WORLD_ZOOMED_IN) {
        if (mm.button == 0 && m.bigWorld) {
            // The press doesn't act yet: after 0.2 s timer 1 zooms out, unless the pointer has
            // moved 3 pixels by then and turned the press into a drag.
            FrSetTimer(m.frame, 1, 0.2f);
            m.pressPos = p;
        } else if (mm.button == 2) {
            pWorldStartDrag(m);
        }
    } else if (m.State() == GM_MAP_WORLD_ZOOMED_OUT && mm.button == 0) {
        m.zoom.StartIn();
        pWorldRefreshTags(m);
        // The clicked point is converted while the camera still shows the overview, then set at
        // once so that the zoom runs towards it.
        m.camera.SetTarget(m.camera.ScreenToWorld(p), true);
        pWorldFadeTags(m, 1, 0, 0.16f);
    }
}

void pWorldMouseMove(CWorldMap& m, const FrameMouseMsg& mm) {
    const Vector2 p = pWorldPixels(m, mm);
    // The first move seeds both positions; otherwise the distances below would be computed from
    // infinity.
    if (std::isinf(m.lastMouse.x)) m.pressPos = m.lastMouse = p;
    const float dx = p.x - m.pressPos.x, dy = p.y - m.pressPos.y;
    // The drag threshold is 3 pixels, compared squared: a move of (2, 2) gives 8 and is ignored,
    // (3, 0) gives 9 and starts the drag. Timer 1 is then stopped so that the held button doesn't
    // zoom out as well.
    if (m.State() == GM_MAP_WORLD_ZOOMED_IN && (mm.buttons & FR_MOUSE_LEFT) &&
        dx * dx + dy * dy >= 9) {
        FrKillTimer(m.frame, 1);
        pWorldStartDrag(m);
    }
    if (m.State() == GM_MAP_WORLD_DRAGGING) {
        // Both positions are converted with the same rectangle before the camera moves. Shifting
        // the centre by a - b keeps the grabbed point under the pointer: 10 pixels to the right at
        // one unit per pixel moves the centre 10 units left.
        const Vector2 a = m.camera.ScreenToWorld(m.lastMouse), b = m.camera.ScreenToWorld(p);
        const Vector2 c = m.camera.follow.current;
        m.camera.SetTarget({c.x + a.x - b.x, c.y + a.y - b.y}, true);
        pWorldSyncView(m);
        pWorldRebuildTags(m, true);
        pWorldAfterCameraChange(m);
    }
    m.lastMouse = p;
}

void pWorldMouseUp(CWorldMap& m, const FrameMouseMsg& mm) {
    // The drag goes on until neither of the two drag buttons is held, so releasing one while the
    // other is down doesn't end it.
    if (m.State() != GM_MAP_WORLD_DRAGGING || (mm.buttons & (FR_MOUSE_LEFT | 4u))) return;
    m.zoom.state = GM_MAP_WORLD_ZOOMED_IN;
    pWorldRefreshTags(m);
    if (m.bigWorld)
        pWorldCursor(m, kWorldCursorIn, {11, 11});
    else
        FrClearCursor(m.frame);
}

void pWorldTimer(CWorldMap& m, uint32_t id) {
    if (id == 0) {
        if (const FrameId close = FrGetChild(m.frame, GM_MAP_WORLD_CLOSE)) CtlSend64(close);
        return;
    }
    // The state is checked again because it may have changed in the 0.2 s since the press.
    if (id != 1 || m.State() != GM_MAP_WORLD_ZOOMED_IN || !m.bigWorld) return;
    m.zoom.StartOut();
    for (uint32_t c : {uint32_t(GM_MAP_WORLD_INSET), uint32_t(GM_MAP_WORLD_INSET_BUTTON)})
        if (const FrameId f = FrGetChild(m.frame, c)) FrShow(f, 0);
    // Built without clipping, since the growing view will reveal the whole world. It follows
    // StartOut so that new tags take the form and disabled state of the running zoom.
    pWorldRebuildTags(m, false);
    pWorldRefreshTags(m);
    pWorldFadeTags(m, 1, 0, 0.08f);
    if (const FrameId a = FrGetChild(m.frame, GM_MAP_WORLD_ARROW)) FrFadeAlpha(a, 0, 1, 0, 0.08f);
    if (const FrameId pane = FrGetChild(m.frame, GM_MAP_WORLD_PANE)) {
        FrFadeAlpha(pane, 1, 1, 0, 0.08f);
        FrEnable(pane, 0);
    }
}

void pWorldAction(CWorldMap& m, const uint32_t* a) {
    // Needs both bits 2 and 4 of the third word, a player who isn't observing and a known pointer
    // position.
    if (a[0] == kWorldActionWalk && MsCliGetInstanceFlag2() && (a[2] & 6u) == 6u && !m.observing &&
        !std::isinf(m.lastMouse.x)) {
        const Vector2 q = m.camera.ScreenToWorld(m.lastMouse);
        MapRect mr{};
        if (MapIsLoaded()) MapGetRect(&mr);
        uint32_t r[4];
        MapGetWorldRect(r, MsCliGetMapId());
        // Converts a map point to the loaded map's coordinates: the offset from its world
        // rectangle is scaled up and added to minX, but subtracted from maxY because the two y
        // axes run opposite ways.
        CharCliMoveToPoint((q.x - float(r[0])) * GM_MAP_WORLD_PER_UNIT + mr.minX,
                           mr.maxY - (q.y - float(r[1])) * GM_MAP_WORLD_PER_UNIT, 0);
    }
    if (a[0] == kWorldActionInset && m.State() == GM_MAP_WORLD_ZOOMED_IN) pWorldToggleInset(m);
}

void pWorldLayout(CWorldMap& m, float w, float h) {
    if (w == 0 || h == 0) return;
    m.camera.SetSize({w, h});
    pWorldSyncView(m);
    // Clips for states up to ZOOMED_IN and builds all tags for later ones, so this relies on the
    // order of the state constants.
    pWorldRebuildTags(m, m.State() <= GM_MAP_WORLD_ZOOMED_IN);
    pWorldPlaceTags(m);
    pWorldUpdateArrow(m);
    FrameRect r{0, 0, w, h};
    MarginsInset(MARGINS_RIGHT, &r, 4);
    // Height of the tallest button in the bottom right row, used to lift the title clear of it.
    float band = 0;
    for (uint32_t id : {uint32_t(GM_MAP_WORLD_CLOSE), uint32_t(GM_MAP_WORLD_LEAVE)}) {
        const FrameId b = FrGetChild(m.frame, id);
        if (!b) continue;
        MarginsConstraint c{MARGINS_MIN_WIDTH, 120, 0, 0, 0, 0, 0};
        MarginsPlace(b, MARGINS_BOTTOM | MARGINS_RIGHT | MARGINS_CONSUME_WIDTH, &r, &c);
        if (c.outHeight > band) band = c.outHeight;
    }
    const float consumed = w - r.right;
    if (const FrameId t = FrGetChild(m.frame, GM_MAP_WORLD_TITLE)) {
        const FrSize s = FrMeasure(t, {w, h});
        const float x = (w - s.width) / 2;
        // The title is centred at the bottom and raised by band only if it would run into the
        // buttons. With w = 800 and 250 consumed the free width is 550; a title 400 wide ends at
        // 600, so it moves up.
        const float y = w - consumed < x + s.width ? band : 0;
        FrSetPosition(t, {x, y}, s);
    }
    if (const FrameId ib = FrGetChild(m.frame, GM_MAP_WORLD_INSET_BUTTON)) {
        const FrSize s = FrMeasure(ib, {w, h});
        FrSetPosition(ib, {4, 4}, {std::fmax(s.width, 120.0f), s.height});
    }
}

void pWorldRender(CWorldMap& m) {
    if (!m.backdrop) return;
    // Both stacks are saved because the backdrop's layers set their own view and projection;
    // popping in reverse order restores them for whatever draws next.
    GrTransPush(GR_STACK_PROJECTION);
    GrTransPush(GR_STACK_VIEW);
    const GrColor black = 0;
    GrDevClear(nullptr, 2, &black);
    m.backdrop->Render();
    m.backdrop->RenderOverlay();
    GrTransPop(GR_STACK_VIEW, 1);
    GrTransPop(GR_STACK_PROJECTION, 1);
}

// A quest event moves the marker unless another quest is the active one.
bool pWorldQuestEventApplies(uint32_t id, FrWord w) {
    if (id != CHAR_EVENT_QUEST && id != CHAR_EVENT_QUEST_ACTIVE &&
        id != CHAR_EVENT_QUEST_MADE_ACTIVE)
        return false;
    const auto* rec = reinterpret_cast<const uint32_t*>(w);
    if (!rec) return false;
    uint32_t active = 0, mapId = 0;
    float marker[4] = {};
    return !(CharCliQuestGetActiveMarker(&active, marker, &mapId) && active != rec[0]);
}

void pWorldEvent(CWorldMap& m, uint32_t id, FrWord w) {
    if (m.backdrop) m.backdrop->OnEvent(id, reinterpret_cast<const void*>(w));
    // The guild events and a quest's new marker rebuild the tags without clipping.
    if (id == GU_EVENT_JOINED || id == GU_EVENT_LEFT || id == GU_EVENT_MAP_TAGS ||
        pWorldQuestEventApplies(id, w)) {
        pWorldRebuildTags(m, false);
        pWorldPlaceTags(m);
    }
}

}  // namespace

// Frame procedure. The first switch handles the messages that can arrive without an instance;
// everything after it needs one and returns 0 if there is none, which also covers a failed
// allocation.
uint32_t GmMapWorld(FrameMsg* msg, FrWord w, FrWord) {
    auto* m = msg->instance ? reinterpret_cast<CWorldMap*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            if (const auto* q = reinterpret_cast<const FrameClassInfo*>(w))
                if (q->style) *q->style |= 0x40;
            return 0;
        case FR_MSG_CREATE:
            if (!msg->instance) return 0;
            m = new (std::nothrow) CWorldMap;
            if (!m) return 0;
            *msg->instance = reinterpret_cast<uintptr_t>(m);
            m->frame = msg->frameId;
            pWorldCreate(*m, w ? *reinterpret_cast<const FrWord*>(w) : 0);
            return 0;
        case FR_MSG_DESTROY:
            if (m) FrUnsubscribe(m->frame, FR_MSG_RENDER);
            // Deleting null is harmless, and clearing the slot makes later messages stop at the
            // null test.
            delete m;
            if (msg->instance) *msg->instance = 0;
            return 0;
        default:
            break;
    }
    if (!m) return 0;
    switch (msg->msgId) {
        case FR_MSG_ACTION_DOWN:
            if (w) pWorldAction(*m, reinterpret_cast<const uint32_t*>(w));
            return 0;
        case FR_MSG_MOUSE_DOWN:
            if (w) pWorldMouseDown(*m, *reinterpret_cast<const FrameMouseMsg*>(w));
            return 0;
        case FR_MSG_MOUSE_MOVE:
            if (w) pWorldMouseMove(*m, *reinterpret_cast<const FrameMouseMsg*>(w));
            return 0;
        case FR_MSG_MOUSE_UP:
            if (w) pWorldMouseUp(*m, *reinterpret_cast<const FrameMouseMsg*>(w));
            return 0;
        case FR_MSG_CHILD_NOTIFY:
            if (w) pWorldChildNotify(*m, *reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_RENDER:
            pWorldRender(*m);
            return 0;
        case FR_MSG_LAYOUT:
            if (const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w))
                pWorldLayout(*m, lm->clientWidth, lm->clientHeight);
            return 0;
        case FR_MSG_MEASURE:
            // Asks for all the space offered, so the map fills its parent's area.
            if (const auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w); mm && mm->size)
                mm->size[0] = mm->maxWidth, mm->size[1] = mm->maxHeight;
            return 0;
        case FR_MSG_TIMER:
            if (const auto* t = reinterpret_cast<const FrTimerMsg*>(w)) pWorldTimer(*m, t->timerId);
            return 0;
        case FR_MSG_TIME_TICK:
            if (w) pWorldTick(*m, *reinterpret_cast<const float*>(w));
            return 0;
        case 64:
            if (w)
                FrSetMouseFlags(m->frame, 21, 0);
            else
                FrSetMouseFlags(m->frame, 0, 21);
            return 0;
        default:
            // Covers the whole range of game event ids, so a new entry in kWorldEvents needs no
            // case here as long as its id lies within it.
            if (msg->msgId >= kWorldFirstGameEvent && msg->msgId <= TRD_EVENT_SUCCEEDED)
                pWorldEvent(*m, msg->msgId, w);
            return 0;
    }
}
