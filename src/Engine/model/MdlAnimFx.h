#pragma once
// Animated effects of a model instance: the time-based events of the
// stretch a sequence played (sounds started at the instance, child models
// spawned and linked), the positions of the instance's sounds, its sound
// values, the visibility switches that turn parts, lights, clouds, link
// slots and cloths on and off, the cloud, cloth, lightning and streak
// steps, and the binding of a child's surface clouds to its parent. The per-frame pipeline calls
// them in its order (MdlSteps.h); the sequence advance fires the events.
//
//   ModelSetSoundParam(h, id, value);  // reaches the sounds already playing
//
// Model data that breaks what these rely on (a switch action of an unknown
// kind or past its table, a switch with one key, a sound past the name
// table, a cloth iteration count outside 1..31 or a weight of 0, a streak
// attachment naming a streak, slot or bone that is not there) is passed
// over item by item.

#include <cstdint>

#include "Engine/model/MdlInst.h"

// Sound flags of event sounds (creation flag 0x8 picks the second).
enum : uint32_t {
    MDL_SOUND_EVENT = 0x801,
    MDL_SOUND_EVENT_ALT = 0x2801,
};

// The spawn event time that lies in no window: such a child stays linked.
constexpr int32_t kMdlSpawnForever = 0x7FFFFFFF;
// Generations of spawned children below a model that creates one (each a
// model its spawn list names); deeper spawns are refused with a log line.
constexpr uint32_t kMdlSpawnDepthMax = 8;

// Sound events of the state's row whose time (ticks from the row's start)
// lies in [a, b).
void pModelFireSoundEvents(ModelInstance* instance, int64_t a, int64_t b,
                           const ModelPlayState* state);
// Spawn events of the row's data whose time lies in [a, b) on its time line.
void pModelFireSpawnEvents(ModelInstance* instance, int64_t a, int64_t b,
                           const ModelPlayState* state);

// Sets a sound value by id (kept sorted by id) and hands it to every sound
// of the instance when it changed.
void ModelSetSoundParam(HModel model, uint32_t id, uint32_t value);

// The state (0 or 1) of a visibility switch record at t: the off state
// without keys, else the parity of the last key at or before t (0 before
// the first). -1 for a switch with one key, which has no defined state.
int32_t pModelSwitchState(const uint8_t* record, int32_t t);
