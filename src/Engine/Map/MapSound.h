#pragma once
// Map sound emitters: circular emitters fade two kinds of looping ambience in
// and out around the camera target ("Sound" chunk). Ambience A blends every
// emitter in range (the four heaviest play); ambience B follows one best
// emitter and cross-fades to the map's default B. Sound names are interned
// in one table of reference-counted names.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/MapChunk.h"

constexpr uint32_t MAP_SOUND_MAGIC = 0x6D736E64u;  // file bytes "dnsm"
constexpr uint32_t MAP_SOUND_VERSION = 2;
constexpr uint32_t MAP_SOUND_NO_NAME = 65535;

struct MapSoundName;

struct MapSoundEmitter {
    MapSoundName* nameA;
    MapSoundName* nameB;
    float x, y;
    float inner2, middle2, outer2;
};

struct MapSoundVoice {
    uint32_t failed;
    uint32_t generation;
    int32_t emitter;  // -1: the map default
    MapSoundName* name;
    HHandle sound;
    float weight;
};

struct MapSoundVoiceList {
    uint32_t enabled;
    uint32_t generation;
    Array<MapSoundVoice> voices{ArrayStep{10}};
};

struct MapSound {
    MapSoundEmitter defaults;  // names: default A and default B
    Array<MapSoundEmitter> emitters{ArrayStep{9}};
    MapSoundVoiceList listA;
    MapSoundVoiceList listB;
};

MapSound* MapSoundCreate();
MapSound* MapSoundImport(uint32_t size, const uint8_t* data, const char16_t* deps);
void MapSoundFree(MapSound* sound);
// Plays and weighs the ambience for the camera target position {x, y}.
void MapSoundUpdate(MapSound* sound, const float position[2]);
void MapSoundSetListsEnabled(MapSound* sound, uint32_t enableB, uint32_t enableA);
// The text of an interned name.
const char16_t* MapSoundGetNameText(const MapSoundName* name);
// Interned names alive (tests).
uint32_t MapSoundGetNameCount();

void MapSoundChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress*, Map*);
void MapSoundChunkFree(uint32_t stage, Map*);
uint32_t MapSoundChunkImport(uint32_t stage, const char16_t* name, uint32_t form, uint32_t size,
                             const uint8_t* data, const char16_t* deps, MsProgress*, Map*);
