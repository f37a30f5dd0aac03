#pragma once
// The terrain's update around the camera: the area of chunks kept loaded,
// how much work a frame may do (by camera motion and update mode), and the
// terrain detail preferences.
//
// Preferences: kind 1 the texture level (0..3, starts 1), kind 2 the
// terrain detail (0..4, starts 2); the map hands every change on.

#include <cstdint>

struct Terrain;
struct TrnUpdateState;

// Update flags.
constexpr uint32_t kTrnUpdateNearPending = 0x1;
constexpr uint32_t kTrnUpdatePaused = 0x2;
constexpr uint32_t kTrnUpdateReevaluate = 0x4;
constexpr uint32_t kTrnUpdateHoldCamera = 0x8;

// Chunk state bit: ring 0 reached with full detail wanted but not yet built.
constexpr uint32_t kTrnChunkNearPending = 0x1;

// Half size of the active area: distance / 3072 rounded, at least 3.
void TrnUpdateSetViewDistance(TrnUpdateState* s, float distance);
// Mode 0, 1, 2: 3000, 5000 or 5000000 ms a frame.
void TrnUpdateSetMode(Terrain* t, uint32_t mode);
// 0 pauses the task loop, nonzero resumes it.
void TrnUpdateSetEnabled(Terrain* t, int32_t enable);

// Whether one of the four chunks nearest the camera (its own and the three
// beside its quarter) waits for full detail: sets or clears update flag 1.
void TrnUpdateCheckNear(Terrain* t, float x, float y);
// The camera value for a move to (x, y) from the last position: 5000 past
// 1536 units, else 10 while near chunks wait, else 3; held at the larger
// one until a run uses it when runNow is 0.
void TrnUpdateMotion(TrnUpdateState* s, float x, float y, uint32_t runNow);
// The active chunk rectangle for a camera chunk (cx, cy).
void TrnUpdateAreaFor(const Terrain* t, int32_t cx, int32_t cy, uint32_t rect[4]);

uint32_t TrnPrefGet(uint32_t kind);
void TrnPrefSet(uint32_t kind, uint32_t value);
// Back to the starting values (terrain shutdown).
void TrnPrefsReset();
