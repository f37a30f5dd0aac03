// The map record's life cycle, its per-frame update and draw, and the map
// preferences.
#include "Engine/Map/Map.h"

#include <limits>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Str.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/MapOcc.h"
#include "Engine/Map/MapShore.h"
#include "Engine/Map/MapSky.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapSound.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnUpdate.h"
#include "Engine/Map/Zn.h"
#include "Engine/graphics/GrCamVolume.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "Engine/sound/SndMain.h"
#include "client/core/EvtApi.h"

namespace {

// Process-wide map preferences (kind 2 lives in the terrain preferences).
struct State {
    // MapDraw tests this for nonzero before it adds the debug lines and texture, while MapUpdate
    // calls MapVisDebugDraw for the value 1 alone. A stored 2 therefore gives the MapDraw part
    // without the other.
    uint32_t occlusionView = 0;
    uint32_t reflection = 2;
};

// A function-local static is built on the first call, so the preferences can be read during
// start-up whatever order the globals of other files are built in.
State& pState() {
    static State state;
    return state;
}

constexpr char16_t kNullName[] = u"(null)";

// Lines are not logged while an event recording is replayed; outside an
// event context (tools, expansion at start-up) nothing is replayed.
bool pReplaying() { return EvtGetContextOrNull() != nullptr && EvtIsPlayback() != 0; }

// Ownership of the map passes to the slot here, and a null map empties the slot. Setting the map
// that is already current returns early, since freeing the old one would free the very map that
// was just set.
void pMapSetCurrent(Map* map) {
    Map* old = static_cast<Map*>(PropGet(PROP_SLOT_MAP));
    if (old == map) return;
    // The old map is taken out of the slot before it is freed.
    PropSet(PROP_SLOT_MAP, map);
    if (old) MapFree(old);
}

Map* pDefault(uint32_t form, MsProgress* progress) {
    const float extent[2] = {MAP_DEFAULT_SIZE, MAP_DEFAULT_SIZE};
    return MapCreateDefault(form, extent, progress);
}

// Expands packed data into stream 1 of the archive file.
uint32_t pMapBloatToFile(FileId id, uint32_t form, uint32_t size, const uint8_t* data,
                         Array<uint8_t>* out, MsProgress* progress) {
    // The id is turned back into a name because both MapBloatData and MapFormatName take names;
    // the log line then shows the id again in hexadecimal.
    char16_t name[4];
    FileMakeName(id, name);
    out->SetCount(0);
    // The expansion is finished in memory before stream 1 is opened for writing, so packed data
    // that is refused leaves the stored stream as it was.
    if (!MapBloatData(name, size, data, form, MAP_STAGE_BLOATED, progress, out, nullptr, nullptr))
        return 0;
    uint32_t error = 0;
    HFile file = FileOpenStream(nullptr, id, 1, FILE_FLAG_WRITE, &error);
    if (!file) {
        if (!pReplaying()) {
            char shown[64];
            LogPrintfA(kLogError, "Map '%s' could not be opened for writing",
                       MapFormatName(name, shown, sizeof(shown)));
        }
        return 0;
    }
    // The result is the byte count that FileWrite reports, not a flag, and MapBloat passes it on
    // unchanged. Test it against zero rather than one.
    const uint32_t written = FileWrite(file, out->Data(), out->Count());
    HandleClose(file);
    return written;
}

// Reads the stream or the disk file and loads it; null when it cannot.
Map* pLoadStream(const char16_t* name, FileId id, uint32_t stream, uint32_t form,
                 Array<uint8_t>* keep, MsProgress* progress, bool* opened) {
    uint32_t error = 0;
    // A nonzero id selects a stream of an archive file. An id of 0 means that the name is no
    // archive name, so it is opened as a disk path and the stream number plays no part.
    HFile file =
        id ? FileOpenStream(nullptr, id, stream, FILE_FLAG_READ | FILE_FLAG_READ_ONLY, &error)
           : FileOpen(name, FILE_FLAG_READ | FILE_FLAG_READ_ONLY, &error);
    *opened = file != nullptr;
    if (!file) return nullptr;
    uint32_t size = 0;
    const void* data = FileLockData(file, &size);
    Map* map = nullptr;
    // An empty file, or one whose bytes cannot be locked, leaves map null, which pMapLoadFile
    // handles in the same way as damaged data.
    if (size && data) {
        if (keep) {
            keep->SetCount(0);
            keep->Append(static_cast<const uint8_t*>(data), size);
        }
        map = MapLoadData(form, name, size, static_cast<const uint8_t*>(data), progress);
    }
    // MapLoadData borrows these bytes instead of copying the container, so they stay locked until
    // it has returned. No chunk importer may leave a pointer into them in the Map, because they
    // are gone after this.
    if (data) FileUnlockData(file, data);
    HandleClose(file);
    return map;
}

// The data array works both ways: a filled one is parsed in place of any file, while an empty one
// receives the bytes read from the file. The default map returns early and so skips the failure
// message at the end.
Map* pMapLoadFile(const char16_t* name, uint32_t form, Array<uint8_t>* data, MsProgress* progress) {
    char shown[3 * FILE_PATH_CHARS + 16];
    Map* map = nullptr;
    if (data && !data->Empty()) {
        map = MapLoadData(form, name, data->Count(), data->Data(), progress);
    } else if (StrCmpW(name, kNullName) == 0) {
        return pDefault(form, progress);
    } else {
        const FileId id = FileNameToId(name);
        // The expansion's terrain serves the load that follows it.
        MapBloatKeepTerrain(1);
        // Attempt 1 reads stream 1. If that fails for an archive file, stream 0 is expanded over
        // stream 1 and attempt 2 reads it again; a second failure ends the loop, so a bad packed
        // map cannot make it run on. A disk file has no packed stream and gets one attempt.
        for (uint32_t attempt = 1;; ++attempt) {
            bool opened = false;
            map = pLoadStream(name, id, 1, form, data, progress, &opened);
            if (map || attempt == 2 || !id) break;
            LogPrintfA(kLogPerf, "Map file '%s' failed to load.  Attempting to re-bloat.",
                       MapFormatName(name, shown, sizeof(shown)));
            uint32_t error = 0;
            HFile packed =
                FileOpenStream(nullptr, id, 0, FILE_FLAG_READ | FILE_FLAG_READ_ONLY, &error);
            if (!packed) break;
            uint32_t size = 0;
            const void* bytes = FileLockData(packed, &size);
            uint32_t ok = 0;
            if (size && bytes) {
                // The repair gets a progress record without a callback, so its steps are not
                // reported to the caller, whose own record belongs to the load.
                MsProgress quiet;
                MsProgressInit(&quiet, nullptr, 0);
                Array<uint8_t> out;
                ok = pMapBloatToFile(id, form, size, static_cast<const uint8_t*>(bytes), &out,
                                     &quiet);
                MsProgressFree(&quiet);
            }
            if (bytes) FileUnlockData(packed, bytes);
            HandleClose(packed);
            if (!ok) break;
        }
        // By now the load has either taken the kept terrain or has no use for it; switching the
        // keeping off destroys whatever is left.
        MapBloatKeepTerrain(0);
    }
    if (!map && !pReplaying())
        LogPrintfA(kLogError, "Map '%s' failed to load", MapFormatName(name, shown, sizeof(shown)));
    return map;
}

uint32_t pMapLoadOrCreate(const char16_t* name, uint32_t form, bool createDefault,
                          MsProgress* progress) {
    // The old map stays current until the new one is complete, so both are in memory during the
    // load. With createDefault false, a failed load leaves the old map in place.
    Map* map = pMapLoadFile(name, form, nullptr, progress);
    if (!map) {
        if (!createDefault) return 0;
        if (!pReplaying()) LogPrintfA(kLogError, "Creating default map");
        // The failed load has already moved the progress forward, so it goes back to the start
        // before the default map reports its own steps.
        MsProgressRestart(progress);
        map = pDefault(form, progress);
    }
    pMapSetCurrent(map);
    return 1;
}

bool pSame(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The occluders near the cached eye go to the graphics engine as quads.
// How far props are seen: the environment's fog end, else the longest view.
float pPropRange(const Map* map) {
    if (!map->environment) return 21504.0f;
    return EnvGetFogEnd(static_cast<const EnvState*>(map->environment));
}

void pHandOccluders(Map* map) {
    if (!map->occluders) return;
    // The eye is the one MapUpdate cached, so the occluders handed over in a frame match the
    // camera of the last update.
    const float eye[3] = {map->lastEye.x, map->lastEye.y, map->lastEye.z};
    Array<const Occluder*> found;
    OccQuery(map->occluders, eye, MAP_OCC_NEAR, &found);
    Array<float> quads;
    uint32_t count = 0;
    for (const Occluder* o : found) {
        // The graphics call takes a packed run of four-point shapes, 12 floats each, so other
        // shapes are left out and not counted. Occluders with 4, 5 and 4 points give a count of 2
        // and 24 floats.
        if (o->points.Count() != 4) continue;
        for (const Vector3& p : o->points) {
            quads.Append(p.x);
            quads.Append(p.y);
            quads.Append(p.z);
        }
        ++count;
    }
    if (count && GrDevExists())
        GrCameraUpdateOccluders(count, reinterpret_cast<const float(*)[4][3]>(quads.Data()));
}

}  // namespace

// ---- Life cycle --------------------------------------------------------------------

Map* MapGetCurrent() { return static_cast<Map*>(PropGet(PROP_SLOT_MAP)); }

void MapDestroySlot(void* value) {
    if (value) MapFree(static_cast<Map*>(value));
}

uint32_t MapLoad(const char16_t* name, uint32_t, MapProgressProc progress, uint32_t context) {
    ASSERT(name != nullptr);
    MsProgress p;
    MsProgressInit(&p, progress, context);
    // The visibility step's cached heights belong to the map before.
    MapVisReset();
    // With createDefault set, a map that cannot be loaded is replaced, so this yields 1 in either
    // case. The return value does not tell a caller whether the named map or the default one is
    // now current.
    const uint32_t ok = pMapLoadOrCreate(name, MAP_FORM_CLIENT, true, &p);
    MsProgressFree(&p);
    return ok;
}

uint32_t MapBloat(uint32_t fileId, uint32_t size, const uint8_t* data, Array<uint8_t>* out,
                  MapProgressProc progress, uint32_t context) {
    MsProgress p;
    MsProgressInit(&p, progress, context);
    Array<uint8_t> scratch;
    const uint32_t ok =
        pMapBloatToFile(fileId, MAP_FORM_CLIENT, size, data, out ? out : &scratch, &p);
    MsProgressFree(&p);
    return ok;
}

void MapUnload() {
    MapVisDebugRelease();
    // Sound is told to stop while the map and its sound object still exist; the map is freed after
    // that.
    SndStopAll(500);
    pMapSetCurrent(nullptr);
}

uint32_t MapIsLoaded() { return MapGetCurrent() ? 1u : 0u; }

uint32_t MapGetMissionId() {
    Map* map = MapGetCurrent();
    return map ? map->missionId : 0;
}

void MapSetMissionId(uint32_t id) {
    // The id lives in the map record and a new record starts at 0, so it has to be set after
    // MapLoad. Without a map the id is dropped.
    if (Map* map = MapGetCurrent()) map->missionId = id;
}

// ---- Frame -------------------------------------------------------------------------

void MapHandOccluders(Map* map) { pHandOccluders(map); }

void MapUpdate(const Vector3* eye, const Vector3* target, float elapsed, const Vector3* up,
               Vector3* direction) {
    ASSERT(eye && target && up && direction);
    Map* map = MapGetCurrent();
    if (!map) return;
    ++map->frameCount;
    if (map->sound) {
        const float at[2] = {target->x, target->y};
        MapSoundUpdate(map->sound, at);
    }
    const Vector3 d = {target->x - eye->x, target->y - eye->y, target->z - eye->z};
    const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // MathFastSqrt works in place: length goes in as the square and comes out as the root. The
    // squared value is kept for the listener test below. When eye and target coincide, the
    // direction falls back to +y instead of dividing by zero.
    float length = length2;
    MathFastSqrt(&length);
    *direction = length > 0.0f ? Vector3{d.x / length, d.y / length, d.z / length}
                               : Vector3{0.0f, 1.0f, 0.0f};
    if (map->environment)
        EnvUpdate(static_cast<EnvState*>(map->environment), elapsed, target, direction);
    MapWaterUpdate(map, elapsed, target);
    MapShoreUpdate(map, eye, elapsed);
    // The cells the terrain leaves in sight; water shows where the sight
    // comes down to its level (none without an environment). (The device reset
    // signal of a new map, bit 1 of updateFlags, waits for the graphics
    // engine's reset signal; the render-target users it serves are not built yet.)
    uint32_t visChanged = 0, waterVisible = 0;
    // Up is -z in this world, so a water level of 100 becomes the plane z = -100.
    const float waterZ = map->environment
                             ? -EnvGetWaterLevel(static_cast<EnvState*>(map->environment))
                             : std::numeric_limits<float>::infinity();
    MapVisUpdate(eye->x, eye->y, eye->z, waterZ, &visChanged, &waterVisible);
    if (waterVisible)
        map->visFlags |= MAP_VIS_WATER;
    else
        map->visFlags &= ~MAP_VIS_WATER;
    // The environment's light lights the terrain before it updates.
    if (map->terrain && map->environment) {
        const EnvState* env = static_cast<const EnvState*>(map->environment);
        EnvLightGroup light;
        EnvGetLight(env, 0, &light);
        const Vector3 sun = EnvGetSunDirection(env);
        TrnSetLight(map->terrain, &light, &sun);
    }
    if (map->terrain) {
        // Despite its name, the array called vector holds the target point itself, not the
        // difference between target and eye.
        const float position[3] = {eye->x, eye->y, eye->z};
        const float vector[3] = {target->x, target->y, target->z};
        TrnUpdateCamera(map->terrain, position, vector, 1);
    }
    if (map->props) PropsUpdateVisible(map->props, eye, target, pPropRange(map));
    if (map->zones) ZnSetCamera(map->zones, eye, target);
    // The listener stays near the target, at most 360 units toward the eye.
    Vector3 listener = *eye;
    // Squares are compared, so no root is needed. With the eye at the origin and the target at (0,
    // 300, 400) the distance is 500 and the direction about (0, 0.6, 0.8), so the listener lands
    // near (0, 84, 112). At 360 units or less it stays at the eye.
    if (!map->listenerAtEye && length2 > MAP_LISTENER_RANGE * MAP_LISTENER_RANGE)
        listener = Vector3{target->x - MAP_LISTENER_RANGE * direction->x,
                           target->y - MAP_LISTENER_RANGE * direction->y,
                           target->z - MAP_LISTENER_RANGE * direction->z};
    SndSetListener(&listener, direction);
    SndUpdate();
    // The comparison is exact, so the smallest change of any component marks the overlays. The
    // cached camera also serves pHandOccluders, MapGetViewPoint and the restore in MapDrawPreview.
    if (!pSame(*eye, map->lastEye) || !pSame(*target, map->lastTarget) ||
        !pSame(*up, map->lastUp)) {
        map->overlays.cameraMoved = 1;
        map->lastEye = *eye;
        map->lastTarget = *target;
        map->lastUp = *up;
    }
    // From here on MapGetViewPoint answers with the cached camera instead of the mission's
    // overview camera.
    map->updateFlags |= MAP_UPDATE_RAN;
    // The sight debug view while the occlusion-plane preference is on.
    if (pState().occlusionView == 1) MapVisDebugDraw();
}

void MapDrawReflection(uint32_t count, const HHandle* models, float elapsed) {
    Map* map = MapGetCurrent();
    // Nothing is reflected while no water is visible.
    if (!map || !(map->visFlags & MAP_VIS_WATER) || !map->water) return;
    MapWaterDrawReflection(map, count, models, elapsed);
}

void MapDraw(Array<HHandle>* scene, Array<HHandle>* second, float elapsed, uint32_t* outFlag,
             uint8_t outColor[4]) {
    ASSERT(scene != nullptr);
    ASSERT(outFlag == nullptr || outColor != nullptr);
    Map* map = MapGetCurrent();
    if (outFlag) *outFlag = 0;
    if (!map) return;
    if (pState().occlusionView) {
        // The count taken before a group is added marks where its models begin, so the camera is
        // set on the new ones alone. With 10 handles before and 14 after, the call covers 4
        // handles from index 10. Data is asked for after the adding, as a growing array may move
        // its storage.
        const uint32_t before = scene->Count();
        MapVisDebugAddLines(scene);
        if (scene->Count() > before)
            GrModelListSetCamera(scene->Count() - before, scene->Data() + before);
    }
    if (map->zones) {
        const uint32_t before = scene->Count();
        // The wind factor advances the groundcover's sway phase.
        const float wind = map->environment
                               ? EnvGetWindFactor(static_cast<const EnvState*>(map->environment))
                               : 0.0f;
        ZnRender(map->zones, 0, elapsed, wind, map->frameCount, scene);
        // Like the props' models, the zones' are seen through the scene's current camera.
        if (scene->Count() > before)
            GrModelListSetCamera(scene->Count() - before, scene->Data() + before);
    }
    // Terrain and shore models join the list without the camera step that the zone, prop, overlay
    // and path models get.
    if (map->terrain) TrnUpdateCollectModels(map->terrain, 0, scene);
    if (map->visFlags & MAP_VIS_WATER) MapShoreAddToDrawList(map, scene);
    if (map->props) {
        const uint32_t before = scene->Count();
        PropsUpdate(map->props, 0, elapsed, map->frameCount, scene, second);
        // The props' models are seen through the scene's current camera.
        if (scene->Count() > before)
            GrModelListSetCamera(scene->Count() - before, scene->Data() + before);
    }
    if (map->visFlags & MAP_VIS_OVERLAYS) {
        const uint32_t before = scene->Count();
        MapOverlaySetDraw(&map->overlays, map, elapsed, scene);
        if (scene->Count() > before)
            GrModelListSetCamera(scene->Count() - before, scene->Data() + before);
    }
    if (map->path) {
        const uint32_t before = scene->Count();
        PathDebugGetModels(map->path, scene);
        if (scene->Count() > before)
            GrModelListSetCamera(scene->Count() - before, scene->Data() + before);
    }
    pHandOccluders(map);
    MapSkyDraw(map, map->visFlags & MAP_VIS_WATER, scene);
    if (pState().occlusionView) MapVisDebugAddTexture(scene);
    // Without visible water or without an environment the flag stays 0 and outColor is left
    // untouched, so a caller must look at the flag first.
    if (outFlag && (map->visFlags & MAP_VIS_WATER) && map->environment) {
        const uint8_t* fog = EnvGetFogColor(static_cast<EnvState*>(map->environment));
        outColor[0] = fog[0], outColor[1] = fog[1], outColor[2] = fog[2], outColor[3] = 255;
        *outFlag = 1;
    }
}

// ---- The loading screen's picture -----------------------------------------------------

void MapDrawPreview(const Vector3* eye, const Vector3* target, const Vector3* up,
                    HGrTexture renderTarget) {
    ASSERT(eye && target && up);
    Map* map = MapGetCurrent();
    if (!map) return;
    // The camera is copied out before the first MapUpdate, which overwrites the cached one. The
    // last MapUpdate puts it back, and with it the visibility, listener and terrain state that
    // depend on the camera. Both updates pass zero elapsed time but still count in frameCount.
    const Vector3 savedEye = map->lastEye, savedTarget = map->lastTarget, savedUp = map->lastUp;
    map->updateFlags &= ~uint32_t(MAP_UPDATE_RAN);
    Vector3 direction{};
    MapUpdate(eye, target, 0.0f, up, &direction);
    // Every model at its full level at once, every texture loaded before it
    // is drawn: the picture is taken in one frame.
    ModelSuspendLod(1);
    ModelSuspendMeshLod(1);
    MdlTexSyncLoad(1);
    MapDrawReflection(0, nullptr, 0.0f);
    if (renderTarget && GrDevExists()) {
        GrDevSetRenderTarget(nullptr, renderTarget, 1);
        const GrColor black = 0xFF000000u;
        GrDevClear(nullptr, 3, &black);
    }
    // The bit is remembered and merged back, so a map whose overlays were already off does not
    // have them switched on by a preview.
    const uint32_t overlays = map->visFlags & MAP_VIS_OVERLAYS;
    map->visFlags &= ~uint32_t(MAP_VIS_OVERLAYS);
    Array<HHandle> drawList;
    MapDraw(&drawList, nullptr, 0.0f, nullptr, nullptr);
    map->visFlags |= overlays;
    if (GrDevExists()) {
        if (!renderTarget) {
            const GrColor black = 0xFF000000u;
            GrDevClear(nullptr, 3, &black);
        }
        GrDevDrawModels(nullptr, drawList.Count(), drawList.Data(), 0);
        GrDevEndScene(nullptr);
    }
    if (renderTarget && GrDevExists()) GrDevSetRenderTarget(nullptr, nullptr, 1);
    MdlTexSyncLoad(0);
    ModelSuspendMeshLod(0);
    ModelSuspendLod(0);
    map->updateFlags &= ~uint32_t(MAP_UPDATE_RAN);
    MapUpdate(&savedEye, &savedTarget, 0.0f, &savedUp, &direction);
}

void MapGetViewPoint(Vector3* eye, Vector3* target) {
    ASSERT(eye && target);
    const Map* map = MapGetCurrent();
    ASSERTMSG(map != nullptr, "MapGetViewPoint: no map");
    if (map->updateFlags & MAP_UPDATE_RAN) {
        *eye = map->lastEye;
        *target = map->lastTarget;
        return;
    }
    const MapMission& m = map->mission;
    *eye = Vector3{m.overviewEye[0], m.overviewEye[1], m.overviewEye[2]};
    *target = Vector3{m.overviewTarget[0], m.overviewTarget[1], m.overviewTarget[2]};
}

void MapRenderView(const Vector3* eye, const Vector3* target, uint32_t* drawn, uint32_t reserved) {
    ASSERT(eye && target && reserved == 0);
    if (drawn) *drawn = 0;
    // This return comes before the view stack is pushed, so the push and the pop below stay
    // paired.
    if (!MapGetCurrent()) return;
    const Vector3 up{0.0f, 0.0f, -1.0f};
    GrTransPush(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, eye, target, &up);
    MapDrawPreview(eye, target, &up, nullptr);
    GrTransPop(GR_STACK_VIEW, 1);
    if (drawn) *drawn = 1;
}

// ---- Preferences and switches ------------------------------------------------------

uint32_t MapGetPref(uint32_t kind) {
    ASSERTMSG(kind < 3, "MapGetPref: kind");
    const State& s = pState();
    if (kind == MAP_PREF_OCCLUSION_VIEW) return s.occlusionView;
    if (kind == MAP_PREF_REFLECTION) return s.reflection;
    return TrnPrefGet(2);
}

void MapSetPref(uint32_t kind, uint32_t value) {
    State& s = pState();
    switch (kind) {
        case MAP_PREF_OCCLUSION_VIEW:
            s.occlusionView = value;
            break;
        case MAP_PREF_REFLECTION:
            // The values come from stored preferences: out-of-range ones are dropped.
            if (value >= 4) return;
            s.reflection = value;
            // The level is kept twice: here for MapGetPref, and as terrain preference 1 for the
            // terrain code. Terrain detail has no copy here and is read back from terrain
            // preference 2.
            TrnPrefSet(1, value);
            break;
        case MAP_PREF_TERRAIN_DETAIL:
            if (value >= 5) return;
            TrnPrefSet(2, value);
            break;
        default:
            break;
    }
}

void MapApplyPrefs() {
    Map* map = MapGetCurrent();
    // Terrain preferences are process-wide; this step hands them to the terrain of the current
    // map.
    if (map && map->terrain) TrnPrefsApply(map->terrain);
}

void MapReportOcclusionPlanes() {
    LogPrintfA(kLogDebug, "Occlusion plane rendering is only enabled for Dev. build versions.");
}

void MapBeginCinematic() {
    Map* map = MapGetCurrent();
    if (!map) return;
    // This makes MapUpdate leave the listener at the eye however far away the target is. The flag
    // belongs to the map record, so a map loaded during a cinematic starts without it. Each switch
    // set here has its counterpart in MapEndCinematic, and the two must be changed together.
    map->listenerAtEye = 1;
    if (map->terrain) TrnUpdateSetMode(map->terrain, 1);
    if (map->zones) ZnEnableOcclusionFade(map->zones, 0);
    if (map->props) PropsEnableOcclusionFade(map->props, 0);
    if (map->sound) MapSoundSetListsEnabled(map->sound, 0, 1);
}

void MapEndCinematic() {
    Map* map = MapGetCurrent();
    if (!map) return;
    map->listenerAtEye = 0;
    if (map->terrain) TrnUpdateSetMode(map->terrain, 0);
    if (map->zones) ZnEnableOcclusionFade(map->zones, 1);
    if (map->props) PropsEnableOcclusionFade(map->props, 1);
    if (map->sound) MapSoundSetListsEnabled(map->sound, 1, 1);
}

void MapShutdown() {
    // Occlusion view returns to 0 and reflection to 2. The current map is not freed here;
    // MapUnload or the slot's destroy function does that.
    pState() = State{};
    MapVisShutdown();
    WaterShutdown();
}
