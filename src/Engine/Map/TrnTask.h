#pragma once
// Terrain work cut into small steps: five task queues (build, predecimate,
// decimate, light, texture), the order in which they run and the budget of
// estimated costs that a frame's run may spend.
//
// Every task carries the generation of the batch of requests that queued
// it; the oldest generation runs first, and within one generation the kinds
// run in kind order. A step that cannot pay its next piece returns 0 and
// resumes at the same place on the next run.
//   TrnTaskAdd(&q, kTrnTaskBuild, generation, column, row);
//   TrnTaskRun(&q, &runner, 0);

#include <cstdint>

#include "Base/rtl/Array.h"

enum : uint32_t {
    kTrnTaskBuild = 0,
    kTrnTaskPredecimate = 1,
    kTrnTaskDecimate = 2,
    kTrnTaskLight = 3,
    kTrnTaskTexture = 4,
    kTrnTaskKinds = 5,
};

// One queued task: the decimate kind uses only the phase; the texture kind
// keeps its stage in phase and the stage's own word.
struct TrnTask {
    uint32_t generation;
    uint32_t column, row;
    uint32_t phase;
    uint32_t stageWord;
};

struct TrnTaskQueue {
    Array<TrnTask> records{ArrayStep{64}};
    uint32_t first = 0;  // the head's index
    uint32_t Count() const { return records.Count() - first; }
};

struct TrnTaskQueues {
    TrnTaskQueue queues[kTrnTaskKinds];
    uint32_t currentKind = kTrnTaskKinds;
    uint32_t currentGeneration = 0;
    uint32_t total = 0;
};

// What a run needs from the terrain's update: its switches and values and
// the step of each kind (1 when the step went on, 0 when it could not pay).
struct TrnTaskRunner {
    void* context;
    uint32_t (*paused)(void* context);
    uint32_t (*wantsReevaluate)(void* context);
    void (*reevaluate)(void* context);
    // The milliseconds of a run (the given ones, or the update's for 0);
    // the camera value decays with every run.
    uint32_t (*runMilliseconds)(void* context, uint32_t given);
    // Before each step with the generation about to run: the update applies
    // the pending changes when it differs from the last one it saw.
    void (*checkGeneration)(void* context, uint32_t generation);
    void (*queuesDrained)(void* context);
    uint32_t (*step[kTrnTaskKinds])(void* context, TrnTaskQueues* q, TrnTask* task,
                                    int32_t* budget);
};

void TrnTaskQueuesConstruct(TrnTaskQueues* q);
void TrnTaskQueuesDestruct(TrnTaskQueues* q);
// Kinds 0, 1, 3 and 4 for a chunk; TrnTaskAddDecimate for kind 2.
void TrnTaskAdd(TrnTaskQueues* q, uint32_t kind, uint32_t generation, uint32_t column,
                uint32_t row);
void TrnTaskAddDecimate(TrnTaskQueues* q, uint32_t kind, uint32_t generation);
// The first task of a kind, or null.
TrnTask* TrnTaskHead(TrnTaskQueues* q, uint32_t kind);
void TrnTaskFinishHead(TrnTaskQueues* q, uint32_t kind);
// Removes every task of the kind for the chunk.
void TrnTaskCancel(TrnTaskQueues* q, uint32_t kind, uint32_t column, uint32_t row);
uint32_t TrnTaskCurrentGeneration(TrnTaskQueues* q);

// The estimated cost of a cost kind (2 predecimate, 3 and 5 decimate phases
// 0 and 2 for a box of n steps, 4 an edge pass, 6 unused, 7 a light task).
uint32_t TrnTaskCost(uint32_t costKind, uint32_t n);
// Pays the cost from the budget: 1, or 0 leaving the budget when it is short.
uint32_t TrnTaskCharge(uint32_t costKind, int32_t* budget, uint32_t n);
uint32_t TrnTaskPay(int32_t* budget, uint32_t cost);

// Runs tasks for milliseconds x 1000 cost units (0: the runner's value).
void TrnTaskRun(TrnTaskQueues* q, const TrnTaskRunner* runner, uint32_t milliseconds);
