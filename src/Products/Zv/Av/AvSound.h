#pragma once
// Positional sounds of the agent views: weapon impacts chosen by weapon
// class and the target's material, footsteps by foot, creature class and
// ground surface, armour rustle, swings, the fixed sound, effect sounds and
// the models' own event sounds. Fire-and-forget sounds play with flag 0x40;
// sounds that take settings play without it, are given them and released.
//
//   AvSoundInit();                                   // at agent-view start
//   AvSoundPlayFixed(0, &position, loud);
//   AvSoundExit();

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Engine/model/Model.h"
#include "Engine/sound/SndMain.h"

constexpr uint32_t AV_SOUND_CLASSES = 15;
constexpr uint32_t AV_SOUND_FOOTSTEPS = 240;

// Sound settings written on played sounds.
enum : uint32_t {
    AV_SOUND_PARAM_CRITICAL = 0xD2064289,
    AV_SOUND_PARAM_KILLING = 0xD204D98E,
    AV_SOUND_PARAM_SWING_MS = 0xF604410C,
    AV_SOUND_PARAM_EFFECT_A = 0x590BA63D,
    AV_SOUND_PARAM_EFFECT_C = 0x590BC47E,
    AV_SOUND_PARAM_EFFECT_BIT = 0x590BC668,
};

void AvSoundInit();
void AvSoundExit();

// The impact sound file of a weapon class (1..14) and one material bit
// (a single bit of 1..512): the table's row, else the class's default, else 0.
uint32_t AvSoundImpactFile(uint32_t weaponClass, uint32_t materialBit);
// The massed-impact sound of a class, 0 for none.
uint32_t AvSoundMassedFile(uint32_t weaponClass);
// A random set bit of a nonzero mask.
uint32_t AvSoundPickBit(uint32_t bits);
void AvSoundPlayImpact(HModel attacker, uint32_t weaponClass, uint32_t materialBits,
                       const Vector3* position, float distance, uint32_t critical, uint32_t killing,
                       uint32_t loud);
// The impacts counted over the sliding window (4 buckets).
uint32_t AvSoundImpactTotal();
// Sets the impact window in seconds (6 while the views run, 1 before).
void AvSoundSetImpactWindow(float seconds);
void AvSoundCountImpact(double clock);

// The footstep event index (-1: none) and the event id of an index.
int32_t AvSoundFootstepIndex(uint32_t foot, uint32_t creatureClass, uint32_t surface);
uint32_t AvSoundFootstepEvent(uint32_t index);
void AvSoundPlayFootstep(HModel model, uint32_t foot, uint32_t creatureClass, uint32_t surface,
                         const Vector3* position, uint32_t loud);
// The rustle file of a kind (0 or 1) for equipment material bits, 0 for none.
uint32_t AvSoundRustleFile(uint32_t kind, uint32_t bits);
void AvSoundPlayRustle(uint32_t kind, uint32_t bits, const Vector3* position, uint32_t loud);
void AvSoundPlaySwing(const Vector3* from, const Vector3* to, float duration, uint32_t loud);
void AvSoundPlayFixed(uint32_t index, const Vector3* position, uint32_t loud);
// Plays the file and hands the caller the handle (its to close).
HSound AvSoundPlayFile(const char16_t* name, const Vector3* position, uint32_t loud);
void AvSoundPlayModelEvent(HModel model, uint32_t eventIndex, const Vector3* position,
                           uint32_t loud);
void AvSoundPlayEffect(uint32_t a, uint32_t bits, uint32_t c, const Vector3* position,
                       uint32_t loud);
// The weapon sound class of a damage type.
uint32_t AvSoundDamageKind(uint32_t damageType);

// The play flags of a fire-and-forget sound and of a sound given settings.
inline uint32_t AvSoundFlags(uint32_t loud) { return loud ? 0x2041u : 0x41u; }
inline uint32_t AvSoundFlagsHeld(uint32_t loud) { return loud ? 0x2001u : 0x1u; }
