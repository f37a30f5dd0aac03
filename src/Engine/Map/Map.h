#pragma once
// The map: the world that the client shows and walks on. One Map record per
// loaded map, held in service slot 5 (PROP_SLOT_MAP) of the current event
// context; it owns one sub-object per chunk kind (MapChunk.h) and the
// map-wide values. Every operation reaches the map through the current
// context; all of it runs on the scheduler's worker and takes no lock.
//
//   MapLoad(name, 0, progress, context);     // always leaves a map current
//   MapSetMissionId(id);
//   ...every frame: MapUpdate(...); MapDrawReflection(0, nullptr, dt); MapDraw(...);
//   MapUnload();                             // stops sound with a 500 ms fade
//
// A map file in the archive holds the packed map in stream 0 and the
// expanded map in stream 1; MapBloat writes stream 1 when a map arrives and
// MapLoad expands it again, once, when stream 1 is damaged.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/MapSmall.h"
#include "Engine/graphics/GrTex.h"

struct PathContext;
struct Props;
struct Terrain;
struct Zones;
struct CollSet;
struct CubeMapSet;
struct OccSet;
struct MapSound;

class CMapOverlay;

// The map's ground overlays (MapOverlay.h): the animation clock and the
// overlays in creation order.
struct MapOverlaySet {
    uint32_t cameraMoved;
    double clock;
    Array<CMapOverlay*> list;
};

// Map preference kinds.
enum : uint32_t {
    MAP_PREF_OCCLUSION_VIEW = 0,  // visibility debug view on
    MAP_PREF_REFLECTION = 1,      // water reflection level 0..3 (default 2)
    MAP_PREF_TERRAIN_DETAIL = 2,  // terrain detail level 0..4 (default 3)
};

// Map.updateFlags bits.
enum : uint32_t {
    MAP_UPDATE_RAN = 1,        // MapUpdate has run once
    MAP_UPDATE_RESET_SENT = 2  // the device reset was signalled for this map
};

// Map.visFlags bits.
enum : uint32_t {
    MAP_VIS_OVERLAYS = 1,  // draw the overlay set
    MAP_VIS_WATER = 2,     // water visible this frame
};

// The sound listener stays within this distance of the camera target.
constexpr float MAP_LISTENER_RANGE = 360.0f;
// Side of the default map.
constexpr float MAP_DEFAULT_SIZE = 6144.0f;

struct Map {
    uint32_t form;
    MapRect rect;
    uint32_t paramFlags;
    uint32_t guid[4];
    MapLocations* locations;
    MapMission mission;
    PathContext* path;
    void* pathEngine;
    Props* props;
    void* sight;
    Terrain* terrain;
    CollSet* collision;
    uint32_t missionId;
    uint32_t frameCount;
    Vector3 lastEye, lastTarget, lastUp;
    uint32_t listenerAtEye;
    uint32_t updateFlags;
    CubeMapSet* cubeMaps;
    uint32_t pathOverlayShown;
    void* environment;
    MapLightSet* light;
    MapOverlaySet overlays;
    uint32_t visFlags;
    Array<HHandle> drawList{ArrayStep{64}};
    OccSet* occluders;
    void* shore;
    MapSound* sound;
    MapVisData* visData;
    void* water;
    Zones* zones;
};

using MapProgressProc = MsProgressProc;

// ---- Life cycle --------------------------------------------------------------------

// Loads the client form of the map file (archive name or disk path; "(null)"
// gives the default map). A map that cannot be loaded is replaced by the
// default 6144 x 6144 map, so a map is current afterwards. Nonzero on success.
uint32_t MapLoad(const char16_t* name, uint32_t flags, MapProgressProc progress, uint32_t context);
// Expands a packed map that arrived into stream 1 of its archive file: 1 on
// success. out (optional) receives the expanded bytes.
uint32_t MapBloat(uint32_t fileId, uint32_t size, const uint8_t* data, Array<uint8_t>* out,
                  MapProgressProc progress, uint32_t context);
// Stops all sound with a 500 ms fade and frees the current map.
void MapUnload();
uint32_t MapIsLoaded();
uint32_t MapGetMissionId();
void MapSetMissionId(uint32_t id);

// The current context's map, or null.
Map* MapGetCurrent();
// Slot 5's destroy function: frees a context's map with the context.
void MapDestroySlot(void* value);

// ---- Frame -------------------------------------------------------------------------

void MapUpdate(const Vector3* eye, const Vector3* target, float elapsed, const Vector3* up,
               Vector3* direction);
void MapDrawReflection(uint32_t count, const HHandle* models, float elapsed);
// Gathers the map's models into the scene list (and the second list) for the
// caller to draw (PostProcRender). With water visible, *outFlag = 1 and
// outColor the fog colour.
void MapDraw(Array<HHandle>* scene, Array<HHandle>* second, float elapsed, uint32_t* outFlag,
             uint8_t outColor[4]);

// ---- The loading screen's picture -----------------------------------------------------

// The map drawn once from another camera, at full detail with every texture
// loaded, into the render target (cleared first) or, with 0, the device's
// frame; overlays are left out. The map's own camera is restored afterwards.
void MapDrawPreview(const Vector3* eye, const Vector3* target, const Vector3* up,
                    HGrTexture renderTarget);
// The current map's view point: the camera it was last drawn through, or the
// mission's loading-screen camera before the first frame. A loaded map is
// asserted.
void MapGetViewPoint(Vector3* eye, Vector3* target);
// Renders the current map once from eye toward target (z up is -z) through
// the current projection into the device; *drawn (optional) is 1 when a map
// was drawn. The last word is reserved and must be 0.
void MapRenderView(const Vector3* eye, const Vector3* target, uint32_t* drawn, uint32_t reserved);

// ---- Preferences and switches ------------------------------------------------------

uint32_t MapGetPref(uint32_t kind);
void MapSetPref(uint32_t kind, uint32_t value);
void MapApplyPrefs();
void MapReportOcclusionPlanes();
void MapBeginCinematic();
void MapEndCinematic();

// Resets the process-wide map state (preferences, the sound name table).
void MapShutdown();
