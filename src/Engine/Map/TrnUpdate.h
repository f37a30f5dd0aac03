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

// ---- Tasks, camera step and drawing ------------------------------------------------

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"

struct TrnChunk;

// Chunk state bits of the update's queueing.
constexpr uint32_t kTrnChunkBuildPhase1 = 0x20;
constexpr uint32_t kTrnChunkLighting = 0x40;
constexpr uint32_t kTrnChunkTexturing = 0x80;
constexpr uint32_t kTrnChunkRoughnessWanted = 0x200;
constexpr uint32_t kTrnChunkBuildQueued = 0x20000;
constexpr uint32_t kTrnChunkLightQueued = 0x40000;
constexpr uint32_t kTrnChunkPredecimateQueued = 0x80000;
constexpr uint32_t kTrnChunkTextureQueued = 0x100000;

// Frees the update's lists, queued tasks and the chunks' edge chains
// (terrain destruction).
void TrnUpdateDestruct(Terrain* t);
// The per-frame step: camera motion, the active area around the camera
// chunk, and with runNow the frame's share of the tasks.
void TrnUpdateCamera(Terrain* t, const float position[3], const float vector[3], uint32_t runNow);
// The models of the loaded chunks that the map's visibility bits of the
// layer show (one word per chunk row around the camera chunk, margin 8).
void TrnUpdateCollectModels(Terrain* t, uint32_t layer, Array<HHandle>* models);
// Runs the tasks for ms (0: the update's own value).
void TrnUpdateRun(Terrain* t, uint32_t ms);
// Runs 5000 ms of tasks when any is queued.
void TrnUpdateRunPending(Terrain* t);
// Runs tasks, even while paused, until the chunk has its final shape.
void TrnUpdateCompleteChunk(Terrain* t, TrnChunk* chunk, uint32_t ms);
// A new generation of re-texture (bit 1) or re-light (bit 2) requests over
// a chunk rectangle [x0, x1) x [y0, y1).
void TrnUpdateRequeue(Terrain* t, const uint32_t rect[4], uint32_t bits);
// The chunk's distance ring for a camera at (x, y) and its detail flags by
// the terrain detail preference: 1 the mesh kind changed, 2 the ring did.
uint32_t TrnUpdateClassifyChunk(Terrain* t, TrnChunk* chunk, float x, float y);
// Applies the stored terrain detail: a change re-queues the active area.
void TrnPrefsApply(Terrain* t);
