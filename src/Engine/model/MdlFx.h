#pragma once
// Effect objects of a model instance: the geometry levels of every part of
// a geometry record (built once per record and shared), and the clouds,
// cloths, lightning, streaks and lights that each instance owns. The
// builders read the records of `CMdlGeomData` and the key tracks of
// `CMdlAnimData` and hand them to the graphics engine; the per-frame
// animation of the objects is the instance update's.
//
//   pModelBuildGeosets(geom);  // once per record; pModelGetGeosets(geom)
//   ModelEffectObjects fx;
//   pModelBuildClouds(geom, anim, &fx.clouds);
//   pModelBuildCloths(geom, &fx.cloths);
//   pModelBuildLightnings(geom, anim->list3, &fx.lightnings);
//   pModelBuildStreaks(geom, anim->list3, &fx.streaks, &fx.streakState);
//   pModelBuildLights(geom, &fx.lights);
//   ...
//   pModelReleaseEffects(&fx);                      // closes every object
//
// Records that break what the builders rely on (a material index out of
// range, a graphics object the engine refuses) are logged ("MdlBuild: ...")
// and the builder answers false, leaving nothing of that kind built; the
// instance build then shows its placeholder.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/model/MdlData.h"

using HGrGeoset = HHandle;
using HGrCloud = HHandle;
using HGrCloth = HHandle;
using HGrLightning = HHandle;
using HGrStreak = HHandle;
using HGrLight = HHandle;
using HSound = HHandle;

// One cloud of an instance: the per-frame update may switch it off.
struct ModelCloudSlot {
    uint32_t enabled;
    HGrCloud cloud;
};

// One streak attachment of an instance: its colour track (1-based into the
// colour tracks, 0 none) and the drift velocities of its two edges, turned
// into world space by the pose each frame.
struct ModelStreakState {
    uint32_t colorTrack;
    Vector3 a;
    Vector3 b;
};

// Byte offsets in an 84-byte streak attachment record. Edge a rides on the
// link location of slot a: the pose turns both vectors there.
enum : uint32_t {
    MDL_STREAK_ATTACHMENT_SIZE = 84,
    MDL_STREAK_AT_FLAGS = 0,  // bits 0-2 the trail's flags; bit 3 colour on the sequence time
    MDL_STREAK_AT_STREAK = 4,
    MDL_STREAK_AT_POINT = 8,  // the trail of its streak
    MDL_STREAK_AT_SLOT_A = 12,
    MDL_STREAK_AT_SLOT_B = 16,
    MDL_STREAK_AT_VECTOR_A = 20,  // 3 f32 each, in the location's frame
    MDL_STREAK_AT_VECTOR_B = 32,
    MDL_STREAK_AT_TRACK = 80,  // colour track id, 0 none
};
constexpr uint32_t kMdlStreakColorOnSequence = 0x8;

// Every effect object an instance owns; pModelReleaseEffects closes them
// all (a re-composition and the instance's destruction call it).
struct ModelEffectObjects {
    Array<ModelCloudSlot> clouds;
    Array<HGrCloth> cloths;
    Array<HGrLightning> lightnings;
    Array<HGrStreak> streaks;
    Array<ModelStreakState> streakState;  // one per streak attachment
    Array<HGrLight> lights;
    Array<HSound> loopSounds;  // sounds attached by the build
};

// File value -> graphics engine value (emitter shapes 3 and 4 swap; values
// outside a table take its last column).
uint32_t pModelEmitterShape(uint32_t fileShape);
uint32_t pModelEndpointShape(uint32_t fileShape);
uint32_t pModelLightType(uint8_t fileType);

// 1 + the position of the first track with the id in a key-track table,
// 0 when none.
uint32_t pModelFindTrack(uint32_t id, const MdlTable& table);

// Builds the geometry levels of a record's parts once: 3 x part count
// handles (all level 0, then level 1, then level 2). False (nothing kept,
// logged) when the engine refuses a part.
bool pModelBuildGeosets(CMdlGeomData* geom);
// The built levels, null before they are built or without parts.
const HGrGeoset* pModelGetGeosets(const CMdlGeomData* geom);
// Closes a record's geometry levels (its clearing and destruction).
void pModelFreeGeosets(CMdlGeomData* geom);

// One slot per cloud record.
bool pModelBuildClouds(const CMdlGeomData* geom, const CMdlAnimData* anim,
                       Array<ModelCloudSlot>* out);
// One cloth per cloth record.
bool pModelBuildCloths(const CMdlGeomData* geom, Array<HGrCloth>* out);
// One lightning per lightning record; colourTracks is the animation
// record's table of colour tracks.
bool pModelBuildLightnings(const CMdlGeomData* geom, const MdlTable& colorTracks,
                           Array<HGrLightning>* out);
// One streak per streak record and one state per attachment; state must be
// empty.
bool pModelBuildStreaks(const CMdlGeomData* geom, const MdlTable& colorTracks,
                        Array<HGrStreak>* out, Array<ModelStreakState>* state);
// One light per light record.
bool pModelBuildLights(const CMdlGeomData* geom, Array<HGrLight>* out);

// Closes and forgets every effect object (clouds, cloths, lightning,
// streaks, lights and attached sounds).
void pModelReleaseEffects(ModelEffectObjects* fx);
