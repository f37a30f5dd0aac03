// The terrain update's work: queueing chunk tasks around the camera, the
// steps of each task kind, the dirty-chunk pass, unloading and drawing.
#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnGeom.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnTask.h"
#include "Engine/Map/TrnTexStage.h"
#include "Engine/Map/TrnUpdate.h"
#include "Engine/graphics/GrModel.h"

namespace {

// Carries chunks through loading, meshing, decimation and texturing as the camera moves.
// TrnUpdateCamera notices crossed half-chunk lines, unloads and queues chunks, and requests a
// reevaluation; TrnUpdateRun then gives the queues to the task runner, which reaches the step
// functions through the callbacks set in pRunner. A step that cannot pay from the budget returns 0
// and resumes later from the task's phase and the cursors in the update state. Chunk state bits
// record what is queued or in progress, so a bit and its task must change together. Finished work
// waits on the dirty list until a change of task generation applies it.
constexpr uint32_t kNoChunk = 0xFFFFFFFFu;
constexpr uint32_t kFullQueue =
    kTrnChunkBuildQueued | kTrnChunkPredecimateQueued | kTrnChunkTextureQueued;  // 0x1a0000

TrnChunk* pAt(Terrain* t, uint32_t cx, uint32_t cy) {
    // The unsigned comparison also rejects negative positions: column -1 arrives as 0xFFFFFFFF, so
    // callers need no border test of their own.
    if (cx >= t->chunksAcross || cy >= t->chunksDown) return nullptr;
    return t->chunks.grid[cy * t->chunksAcross + cx];
}

// A chunk object exists from the moment it is queued, but counts as loaded only after phase 0 of
// its first build. Null therefore covers both an empty grid slot and a chunk still waiting.
TrnChunk* pLoaded(Terrain* t, uint32_t cx, uint32_t cy) {
    TrnChunk* c = pAt(t, cx, cy);
    return c != nullptr && (c->stateFlags & kTrnChunkLoaded) ? c : nullptr;
}

void pAddDirty(Terrain* t, TrnChunk* c) {
    ASSERTMSG(c->stateFlags & kTrnChunkLoaded, "TrnUpdate: dirty chunk not loaded");
    // The bit keeps a chunk to one entry, which pUnloadChunk depends on when it removes just the
    // first match.
    if (c->stateFlags & kTrnChunkDirty) return;
    c->stateFlags |= kTrnChunkDirty;
    t->update.dirtyList.Append(TrnChunkPos{c->column, c->row});
}

void pDirtyPass(Terrain* t) {
    Array<TrnChunkPos>& list = t->update.dirtyList;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        // The list holds positions, not pointers. The assertion can demand a loaded chunk because
        // unloading takes its entry out of the list.
        TrnChunk* c = pAt(t, list[i].column, list[i].row);
        ASSERTMSG(
            c != nullptr && (c->stateFlags & kTrnChunkLoaded) && (c->stateFlags & kTrnChunkDirty),
            "TrnUpdate: dirty list");
        TrnGeoApplyPending(c, t);
    }
    list.SetCount(0);
}

// Queues build, predecimate and texture tasks under the current request number. The decimate task
// is left to the callers, who add one for the whole batch, since it works through lists that the
// predecimate steps of many chunks fill.
void pQueueFull(Terrain* t, TrnChunk* c) {
    const uint32_t g = t->update.requestCounter;
    c->stateFlags |= kFullQueue;
    TrnTaskAdd(&t->tasks, kTrnTaskBuild, g, c->column, c->row);
    TrnTaskAdd(&t->tasks, kTrnTaskPredecimate, g, c->column, c->row);
    TrnTaskAdd(&t->tasks, kTrnTaskTexture, g, c->column, c->row);
}

void pQueueArea(Terrain* t, const uint32_t rect[4], const uint32_t* skip) {
    bool queued = false;
    for (uint32_t y = rect[1]; y < rect[3]; ++y)
        for (uint32_t x = rect[0]; x < rect[2]; ++x) {
            // The skip rectangle is the area already active, whose chunks have been queued before;
            // null queues the whole rectangle again.
            if (skip && x >= skip[0] && x < skip[2] && y >= skip[1] && y < skip[3]) continue;
            TrnChunk* c = TrnChunkSetGet(&t->chunks, x, y);
            if (c->stateFlags & kTrnChunkBuildQueued) continue;
            // The position must be written before pQueueFull, which copies it into the tasks.
            c->column = x;
            c->row = y;
            pQueueFull(t, c);
            queued = true;
        }
    if (queued) TrnTaskAddDecimate(&t->tasks, kTrnTaskDecimate, t->update.requestCounter);
}

void pQueueChanges(Terrain* t, const uint32_t rect[4], uint32_t bits) {
    const uint32_t g = t->update.requestCounter;
    bool built = false;
    for (uint32_t y = rect[1]; y < rect[3]; ++y)
        for (uint32_t x = rect[0]; x < rect[2]; ++x) {
            TrnChunk* c = pLoaded(t, x, y);
            if (c == nullptr) continue;
            if (bits & 2) {
                c->stateFlags |= kTrnChunkLightQueued;
                TrnTaskAdd(&t->tasks, kTrnTaskLight, g, x, y);
            }
            if (!(bits & 1)) continue;
            // The vertices of a full-detail chunk carry the texture layers of its cells, so new
            // textures need a new mesh as well. Other chunks need just the texture task.
            if ((c->stateFlags & kTrnChunkFullDetail) && !(c->stateFlags & kTrnChunkBuildQueued)) {
                pQueueFull(t, c);
                built = true;
            } else if (!(c->stateFlags & kTrnChunkTextureQueued)) {
                c->stateFlags |= kTrnChunkTextureQueued;
                TrnTaskAdd(&t->tasks, kTrnTaskTexture, g, x, y);
            }
        }
    if (built) TrnTaskAddDecimate(&t->tasks, kTrnTaskDecimate, g);
}

// Reclassifies the loaded chunks of the active area against the stored camera position and queues
// what changed: everything when the mesh kind did, the texture alone when only the distance ring
// did.
void pReevaluate(Terrain* t) {
    TrnUpdateState& s = t->update;
    s.updateFlags &= ~kTrnUpdateReevaluate;
    const uint32_t g = s.requestCounter;
    bool any = false;
    for (uint32_t y = s.activeRect[1]; y < s.activeRect[3]; ++y)
        for (uint32_t x = s.activeRect[0]; x < s.activeRect[2]; ++x) {
            TrnChunk* c = pLoaded(t, x, y);
            if (c == nullptr) continue;
            any = true;
            const uint32_t r =
                TrnUpdateClassifyChunk(t, c, s.cameraPosition[0], s.cameraPosition[1]);
            if ((r & 1) && !(c->stateFlags & kTrnChunkBuildQueued)) pQueueFull(t, c);
            if ((r & 2) && !(c->stateFlags & kTrnChunkTextureQueued)) {
                c->stateFlags |= kTrnChunkTextureQueued;
                TrnTaskAdd(&t->tasks, kTrnTaskTexture, g, x, y);
            }
            // Decimation depends on the camera position, so even an unchanged chunk is
            // predecimated again. After pQueueFull the bit is already set and no second task is
            // added.
            if (!(c->stateFlags & kTrnChunkPredecimateQueued)) {
                c->stateFlags |= kTrnChunkPredecimateQueued;
                TrnTaskAdd(&t->tasks, kTrnTaskPredecimate, g, x, y);
            }
        }
    if (any) TrnTaskAddDecimate(&t->tasks, kTrnTaskDecimate, g);
}

// Links a chunk that just loaded with its loaded neighbours, both ways.
void pLink(Terrain* t, TrnChunk* c) {
    static const int32_t kStep[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (uint32_t side = 0; side < 4; ++side) {
        // Sides are paired as 0 with 1 and 2 with 3, so flipping the lowest bit names the same
        // edge seen from the neighbour: side 2 here is side 3 there.
        const uint32_t opposite = side ^ 1;
        TrnChunk* n = pLoaded(t, uint32_t(int32_t(c->column) + kStep[side][0]),
                              uint32_t(int32_t(c->row) + kStep[side][1]));
        c->neighbours[side] = n;
        if (n == nullptr) continue;
        n->neighbours[opposite] = c;
        // A constraint bit tells a chunk that the neighbour across that side has an edge chain.
        // Both directions are checked because either chunk may have had its chain before the link
        // was made.
        if (c->edgeChains[side].count != 0) n->edgeConstraints |= uint8_t(1u << opposite);
        if (n->edgeChains[opposite].count != 0) c->edgeConstraints |= uint8_t(1u << side);
    }
}

// ---- Task steps ----------------------------------------------------------------------

uint32_t pBuildStep(Terrain* t, TrnTaskQueues* q, TrnTask* task, int32_t* budget) {
    // Phase 0 loads the chunk if needed and prepares vertices; phase 1 turns them into the pending
    // mesh. The two are paid separately, so a run may end between them.
    TrnUpdateState& s = t->update;
    TrnChunk* c = pAt(t, task->column, task->row);
    ASSERTMSG(c != nullptr, "TrnTask: build without a chunk");
    const bool full = (c->stateFlags & kTrnChunkFullDetail) != 0;
    if (task->phase == 0) {
        if (!TrnTaskPay(budget, full ? 1000 : 120)) return 0;
        if (!(c->stateFlags & kTrnChunkLoaded)) {
            TrnChunkSetPosition(c, task->column, task->row, t->rect);
            const uint32_t bx = 32 * c->column, by = 32 * c->row;
            // Sample 32 * column + 32 is also the first sample of the next chunk, so neighbours
            // share corner heights. For the last column and row the height grid must reach one
            // sample past the final cell.
            const float corners[4] = {
                *t->map.heights.Cell(bx, by), *t->map.heights.Cell(bx + 32, by),
                *t->map.heights.Cell(bx, by + 32), *t->map.heights.Cell(bx + 32, by + 32)};
            TrnChunkSetCornerHeights(c, corners);
            TrnUpdateClassifyChunk(t, c, s.cameraPosition[0], s.cameraPosition[1]);
            c->stateFlags |= kTrnChunkLoaded;
            pLink(t, c);
        }
        // The flag is read afresh, because the classification above may just have set it for a
        // newly loaded chunk.
        if (c->stateFlags & kTrnChunkFullDetail) {
            // The update state has a single full-detail buffer, so it can serve one build at a
            // time, and a remaining one is freed before being replaced.
            if (s.fullVertices) MemFree(s.fullVertices);
            s.fullVertices = TrnGeoBuildFullDetail(t, c->column, c->row);
        } else {
            TrnGeoBuildLodVertices(&s, t, c->column, c->row);
        }
        // Clearing the queued bit now lets the chunk be queued again while this build is under
        // way. The phase 1 bit tells pUnloadChunk that a task and possibly a buffer have to be
        // dropped.
        c->stateFlags &= ~kTrnChunkBuildQueued;
        c->stateFlags |= kTrnChunkBuildPhase1;
        task->phase = 1;
        return 1;
    }
    ASSERTMSG(task->phase == 1, "TrnTask: build phase");
    ASSERTMSG(c->stateFlags & kTrnChunkLoaded, "TrnTask: build of an unloaded chunk");
    const bool rough = (c->stateFlags & kTrnChunkRoughnessWanted) != 0;
    // A full-detail build with roughness costs 870 + 130 = 1000, a low-detail one without it 100.
    // Payment comes before any change, so a refused step can simply be repeated.
    if (!TrnTaskPay(budget, (rough ? 870 : 0) + (full ? 130 : 100))) return 0;
    if (rough) {
        TrnLodComputeErrors(t, c);
        TrnGeoComputePeaks(t, c);
        c->stateFlags &= ~kTrnChunkRoughnessWanted;
    }
    // The mesh kind follows the chunk's flag as it is now.
    if (full && s.fullVertices == nullptr)
        s.fullVertices = TrnGeoBuildFullDetail(t, c->column, c->row);
    if (!full && s.fullVertices) {
        MemFree(s.fullVertices);
        s.fullVertices = nullptr;
    }
    TrnGeoCreatePending(&s, t, c);
    c->stateFlags &= ~kTrnChunkBuildPhase1;
    c->stateFlags |= kTrnChunkForceChange;
    pAddDirty(t, c);
    TrnTaskFinishHead(q, kTrnTaskBuild);
    return 1;
}

uint32_t pPredecimateStep(Terrain* t, TrnTaskQueues* q, TrnTask* task, int32_t* budget) {
    if (!TrnTaskCharge(2, budget, 0)) return 0;
    if (TrnChunk* c = pLoaded(t, task->column, task->row)) {
        c->stateFlags &= ~kTrnChunkPredecimateQueued;
        // Errors and peaks are computed by whichever of the build and predecimate steps comes
        // first while the bit is set; clearing it spares the other the work.
        if (c->stateFlags & kTrnChunkRoughnessWanted) {
            TrnLodComputeErrors(t, c);
            TrnGeoComputePeaks(t, c);
            c->stateFlags &= ~kTrnChunkRoughnessWanted;
        }
        TrnLodPredecimate(c, t->update.cameraPosition, &t->update.decimateList);
    }
    TrnTaskFinishHead(q, kTrnTaskPredecimate);
    return 1;
}

void pWantIndices(Terrain* t, TrnChunk* c) {
    // A chunk can be asked for by its own decimation and again by stitching along its sides; the
    // bit keeps it from being listed twice.
    if (!(c->stateFlags & kTrnChunkIndicesWanted)) {
        c->stateFlags |= kTrnChunkIndicesWanted;
        t->update.indexList.Append(TrnChunkPos{c->column, c->row});
    }
    pAddDirty(t, c);
}

uint32_t pDecimateStep(Terrain* t, TrnTaskQueues* q, TrnTask* task, int32_t* budget) {
    // Three phases run over three lists: decimate chunks, stitch edges, build indices. The cursors
    // live in the update state, so a later run continues where the budget ended, and each loop
    // reads Count() anew because the work can add entries.
    TrnUpdateState& s = t->update;
    const uint32_t size[2] = {t->chunksAcross, t->chunksDown};
    if (task->phase == 0) {
        for (; s.decimateCursor < s.decimateList.Count(); ++s.decimateCursor) {
            // The entry is copied because the list itself is passed to TrnLodDecimateChunk, and
            // growing it could move its storage.
            const TrnChunkPos p = s.decimateList[s.decimateCursor];
            TrnChunk* c = pLoaded(t, p.column, p.row);
            // An entry of a chunk unloaded (or reloaded) since it was listed.
            if (c == nullptr || !(c->stateFlags & kTrnChunkDecimateQueued)) continue;
            // Returning here leaves the cursor on this chunk, so it is tried again with the next
            // budget.
            if (!TrnTaskCharge(3, budget, c->lodState.leafCount)) return 0;
            TrnLodDecimateChunk(c, size, &s.edgeWork, &s.decimateList);
            TrnLodQueueEdges(c, &s.edgeWork);
            pWantIndices(t, c);
        }
        task->phase = s.edgeWork.Count() != 0 ? 1 : 2;
        return 1;
    }
    if (task->phase == 1) {
        for (; s.edgeCursor < s.edgeWork.Count(); ++s.edgeCursor) {
            const TrnEdgeWork e = s.edgeWork[s.edgeCursor];
            TrnChunk* c = pLoaded(t, e.column, e.row);
            if (c == nullptr) continue;
            TrnChunk* n = c->neighbours[e.side];
            if (n == nullptr || !(n->stateFlags & kTrnChunkLoaded)) {
                // With no neighbour left there is nothing to stitch, so the pending bit of that
                // side is cleared: side 2 clears bit value 4.
                c->edgePending &= uint8_t(~(1u << e.side));
                continue;
            }
            if (!TrnTaskCharge(4, budget, 0)) return 0;
            TrnLodStitchEdge(c, size, n, e.side, &s.edgeWork);
            pWantIndices(t, n);
        }
        task->phase = 2;
        return 1;
    }
    ASSERTMSG(task->phase == 2, "TrnTask: decimate phase");
    for (; s.indexCursor < s.indexList.Count(); ++s.indexCursor) {
        const TrnChunkPos p = s.indexList[s.indexCursor];
        TrnChunk* c = pLoaded(t, p.column, p.row);
        if (c == nullptr || !(c->stateFlags & kTrnChunkIndicesWanted)) continue;
        if (!TrnTaskCharge(5, budget, c->lodState.leafCount)) return 0;
        // A list that the dirty pass has not taken yet is superseded.
        c->newIndices.Free();
        TrnLodBuildIndices(c);
    }
    // Lists and cursors are reset together and only after all three phases. A cursor left behind
    // would make the next decimate task skip its first entries.
    s.decimateList.SetCount(0);
    s.edgeWork.SetCount(0);
    s.indexList.SetCount(0);
    s.decimateCursor = s.edgeCursor = s.indexCursor = 0;
    TrnTaskFinishHead(q, kTrnTaskDecimate);
    return 1;
}

uint32_t pLightStep(Terrain* t, TrnTaskQueues* q, TrnTask* task, int32_t* budget) {
    if (!TrnTaskCharge(7, budget, 0)) return 0;
    // If the chunk is gone, the task is still charged and finished, so it does not block the head
    // of the queue.
    if (TrnChunk* c = pLoaded(t, task->column, task->row)) {
        c->stateFlags &= ~kTrnChunkLightQueued;
        c->stateFlags |= kTrnChunkLighting;
        TrnTexLightChunk(t, c);
        c->stateFlags &= ~kTrnChunkLighting;
    }
    TrnTaskFinishHead(q, kTrnTaskLight);
    return 1;
}

uint32_t pTextureStep(Terrain* t, TrnTaskQueues* q, TrnTask* task, int32_t* budget) {
    // Phase 0 and the finish are handled here, while stages 1 to 4 advance task->phase themselves.
    // A return of 0 means the budget ran out and the same stage is called again.
    TrnChunk* c = pLoaded(t, task->column, task->row);
    if (c == nullptr) {
        // Unloading a chunk during texturing also finishes its head task, so a task without a
        // loaded chunk cannot have got past phase 0.
        ASSERTMSG(task->phase == 0, "TrnTask: texturing of an unloaded chunk");
        TrnTaskFinishHead(q, kTrnTaskTexture);
        return 1;
    }
    switch (task->phase) {
        case 0:
            // Word 0 holds the current distance ring, which may change while the stages run. The
            // copy in word 1 keeps the ring this texturing began with.
            c->geometryWords[1] = c->geometryWords[0];
            // With the bit cleared at the start, a change that arrives during texturing can queue
            // a fresh task.
            c->stateFlags &= ~kTrnChunkTextureQueued;
            c->stateFlags |= kTrnChunkTexturing;
            TrnTexBuildCornerOrder(t, c);
            task->phase = 1;
            return 1;
        case 1:
            return TrnTexStageShadow(t, c, task, budget);
        case 2:
            return TrnTexStageLight(t, c, task, budget);
        case 3:
            return TrnTexStageCompose(t, c, task, budget);
        case 4:
            return TrnTexStageReduce(t, c, task, budget);
        case 5:
            // The chunk becomes dirty only once the material has been made; until then it keeps
            // its texturing bit and its place at the head.
            if (!TrnTexStageCreate(t, c, task, budget)) return 0;
            pAddDirty(t, c);
            c->stateFlags &= ~kTrnChunkTexturing;
            TrnTaskFinishHead(q, kTrnTaskTexture);
            return 1;
        default:
            ASSERTMSG(false, "TrnTask: texture stage");
            return 0;
    }
}

// Connects the generic task runner to this terrain: each callback gets the terrain back from the
// untyped context, and step is indexed by task kind.
TrnTaskRunner pRunner(Terrain* t) {
    TrnTaskRunner r{};
    r.context = t;
    r.paused = [](void* c) {
        return static_cast<Terrain*>(c)->update.updateFlags & kTrnUpdatePaused;
    };
    r.wantsReevaluate = [](void* c) {
        return static_cast<Terrain*>(c)->update.updateFlags & kTrnUpdateReevaluate;
    };
    r.reevaluate = [](void* c) { pReevaluate(static_cast<Terrain*>(c)); };
    r.runMilliseconds = [](void* c, uint32_t given) {
        TrnUpdateState& s = static_cast<Terrain*>(c)->update;
        // A nonzero argument wins; otherwise the larger value does, so mode value 3000 with camera
        // value 5000 runs for 5000 ms. The camera value then decays: 5000 drops straight to 3,
        // while 10 goes to 9, 8 and so on down to 3.
        const uint32_t ms = given ? given : std::max(s.modeValue, s.cameraValue);
        s.cameraValue = s.cameraValue == 5000 ? 3 : std::max(s.cameraValue - 1, 3u);
        return ms;
    };
    r.checkGeneration = [](void* c, uint32_t generation) {
        Terrain* t = static_cast<Terrain*>(c);
        // While the number stays the same nothing is applied, so results gather on the dirty list.
        // A new number applies them in one pass before the next request's tasks go on.
        if (generation == t->update.lastGeneration) return;
        pDirtyPass(t);
        t->update.lastGeneration = generation;
        if (t->update.updateFlags & kTrnUpdateReevaluate) pReevaluate(t);
    };
    r.queuesDrained = [](void* c) {
        Terrain* t = static_cast<Terrain*>(c);
        // Numbering starts over once no task is left. The all-ones value matches no ordinary
        // request number, so the first task of the next batch counts as a new generation.
        t->update.requestCounter = 0;
        t->update.lastGeneration = 0xFFFFFFFFu;
    };
    r.step[kTrnTaskBuild] = [](void* c, TrnTaskQueues* q, TrnTask* task, int32_t* b) {
        return pBuildStep(static_cast<Terrain*>(c), q, task, b);
    };
    r.step[kTrnTaskPredecimate] = [](void* c, TrnTaskQueues* q, TrnTask* task, int32_t* b) {
        return pPredecimateStep(static_cast<Terrain*>(c), q, task, b);
    };
    r.step[kTrnTaskDecimate] = [](void* c, TrnTaskQueues* q, TrnTask* task, int32_t* b) {
        return pDecimateStep(static_cast<Terrain*>(c), q, task, b);
    };
    r.step[kTrnTaskLight] = [](void* c, TrnTaskQueues* q, TrnTask* task, int32_t* b) {
        return pLightStep(static_cast<Terrain*>(c), q, task, b);
    };
    r.step[kTrnTaskTexture] = [](void* c, TrnTaskQueues* q, TrnTask* task, int32_t* b) {
        return pTextureStep(static_cast<Terrain*>(c), q, task, b);
    };
    return r;
}

// ---- Unloading -------------------------------------------------------------------------

void pFinishDecimation(Terrain* t) {
    // Drives the current decimate task to its end regardless of the frame's budget, with a fresh
    // large budget for each step. This keeps chunks from being unlinked halfway through its
    // phases.
    while (t->tasks.currentKind == kTrnTaskDecimate) {
        TrnTask* head = TrnTaskHead(&t->tasks, kTrnTaskDecimate);
        if (head == nullptr) break;
        int32_t budget = 5000000;
        pDecimateStep(t, &t->tasks, head, &budget);
    }
}

// Takes a chunk out of everything that refers to it before releasing it: running decimation, the
// shared vertices, work in progress, queued tasks, the dirty list and its neighbours. The release
// must come last.
void pUnloadChunk(Terrain* t, uint32_t cx, uint32_t cy) {
    TrnUpdateState& s = t->update;
    if (t->tasks.currentKind == kTrnTaskDecimate) pFinishDecimation(t);
    // The shared low-detail vertices are marked as belonging to no chunk, so they are not taken
    // for this one's if it is loaded again at the same position.
    if (s.lodVerticesChunk[0] == cx && s.lodVerticesChunk[1] == cy)
        s.lodVerticesChunk[0] = s.lodVerticesChunk[1] = kNoChunk;
    TrnChunk* c = pAt(t, cx, cy);
    if (c == nullptr) return;
    TrnTaskQueues* q = &t->tasks;
    // The task in progress is the head of its queue. The position is compared so that another
    // chunk's task is not finished by mistake.
    const auto headIsMine = [&](uint32_t kind) {
        const TrnTask* h = TrnTaskHead(q, kind);
        return h != nullptr && h->column == cx && h->row == cy;
    };
    if (c->stateFlags & kTrnChunkBuildPhase1) {
        if (headIsMine(kTrnTaskBuild)) TrnTaskFinishHead(q, kTrnTaskBuild);
        if (s.fullVertices) {
            MemFree(s.fullVertices);
            s.fullVertices = nullptr;
        }
        c->stateFlags &= ~kTrnChunkBuildPhase1;
    } else if (c->stateFlags & kTrnChunkTexturing) {
        TrnTexFreeWork(t, c);
        if (headIsMine(kTrnTaskTexture)) TrnTaskFinishHead(q, kTrnTaskTexture);
        c->stateFlags &= ~kTrnChunkTexturing;
    }
    static const uint32_t kCancel[4][2] = {{kTrnChunkBuildQueued, kTrnTaskBuild},
                                           {kTrnChunkPredecimateQueued, kTrnTaskPredecimate},
                                           {kTrnChunkLightQueued, kTrnTaskLight},
                                           {kTrnChunkTextureQueued, kTrnTaskTexture}};
    // Each queued bit stands for a waiting task of its kind, so only kinds whose bit is set are
    // searched and cancelled.
    for (const auto& k : kCancel)
        if (c->stateFlags & k[0]) {
            TrnTaskCancel(q, k[1], cx, cy);
            c->stateFlags &= ~k[0];
        }
    if (c->stateFlags & kTrnChunkDirty) {
        Array<TrnChunkPos>& list = s.dirtyList;
        uint32_t i = 0;
        while (i < list.Count() && !(list[i].column == cx && list[i].row == cy)) ++i;
        ASSERTMSG(i < list.Count(), "TrnUpdate: dirty chunk not listed");
        // Closes the gap in the list: with five entries and a match at index 1, three move down
        // and the count becomes 4. An entry left behind would fail the assertion in pDirtyPass.
        list.MoveItems(i, i + 1, list.Count() - i - 1);
        list.SetCount(list.Count() - 1);
    }
    for (uint32_t side = 0; side < 4; ++side)
        if (TrnChunk* n = c->neighbours[side]) {
            // The neighbour would otherwise keep a pointer to a released chunk and a constraint
            // from an edge chain that is about to be freed.
            n->neighbours[side ^ 1] = nullptr;
            n->edgeConstraints &= uint8_t(~(1u << (side ^ 1)));
        }
    TrnLodReleaseChains(c);
    TrnChunkSetRelease(&t->chunks, cx, cy);
}

// Unloads chunks that leave the area and queues those that enter. With range 3, going from camera
// column 5 to 6 changes columns [2, 9) to [3, 10): column 2 is unloaded and column 9 queued. On a
// map smaller than the range the clamped rectangle stays the same and nothing happens.
void pMoveArea(Terrain* t, int32_t cx, int32_t cy) {
    TrnUpdateState& s = t->update;
    uint32_t rect[4];
    TrnUpdateAreaFor(t, cx, cy, rect);
    uint32_t old[4];
    for (uint32_t i = 0; i < 4; ++i) old[i] = s.activeRect[i];
    if (rect[0] == old[0] && rect[1] == old[1] && rect[2] == old[2] && rect[3] == old[3]) return;
    for (uint32_t y = old[1]; y < old[3]; ++y)
        for (uint32_t x = old[0]; x < old[2]; ++x)
            if (!(x >= rect[0] && x < rect[2] && y >= rect[1] && y < rect[3]))
                pUnloadChunk(t, x, y);
    pQueueArea(t, rect, old);
    for (uint32_t i = 0; i < 4; ++i) s.activeRect[i] = rect[i];
}

}  // namespace

void TrnUpdateDestruct(Terrain* t) {
    ASSERTMSG(t != nullptr, "TrnUpdate");
    // Edge chains are released chunk by chunk, as grid slots may be empty; the grid itself is not
    // freed here.
    for (TrnChunk* c : t->chunks.grid)
        if (c != nullptr) TrnLodReleaseChains(c);
    TrnTaskQueuesDestruct(&t->tasks);
    TrnUpdateState& s = t->update;
    s.dirtyList.Free();
    s.indexList.Free();
    s.edgeWork.Free();
    s.decimateList.Free();
    if (s.fullVertices) MemFree(s.fullVertices);
    s.fullVertices = nullptr;
}

uint32_t TrnUpdateClassifyChunk(Terrain* t, TrnChunk* c, float x, float y) {
    ASSERTMSG(t != nullptr && c != nullptr, "TrnUpdate");
    const float x0 = c->originX, x1 = c->originX + 3072.0f;
    const float y1 = c->originY, y0 = c->originY - 3072.0f;
    // The distance is measured to the chunk's square and is 0 inside it; the larger axis counts,
    // not the diagonal. originY is the upper edge, so the square extends downward from it.
    const float dx = x < x0 ? x0 - x : x > x1 ? x - x1 : 0.0f;
    const float dy = y < y0 ? y0 - y : y > y1 ? y - y1 : 0.0f;
    const float dist = std::max(dx, dy);
    c->distance = dist;
    const uint32_t detail = TrnPrefGet(2);
    // 1535.69287109375 and 3071.69287109375.
    const float threshold = detail <= 1 ? 1535.69287109375f : 3071.69287109375f;
    uint32_t ring = 0;
    if (dist > 0.0f) {
        // At detail 2 a distance of 3000 stays below the threshold and gives ring 0, while 5000
        // leaves about 1928, a part of one chunk rounded up to ring 1. At detail 1 the distance of
        // 3000 is already ring 1. The comparison with 3 is made before the cast, so huge distances
        // end in ring 3.
        const float over = dist - threshold > 0.0f ? dist - threshold : 0.0f;
        const float r = std::ceil(over / 3072.0f);
        ring = r >= 3.0f ? 3u : uint32_t(r);
    }
    const bool ringChanged = c->geometryWords[0] != ring;
    c->geometryWords[0] = ring;
    uint32_t& f = c->stateFlags;
    // The earlier flag is kept because the branches below overwrite it; comparing old and new
    // shows whether the mesh kind changed.
    const uint32_t was = f & kTrnChunkEveryTriangle;
    // At these details no chunk gets full-detail vertices, so the mesh kind is not reported as
    // changed, only the ring.
    if (detail <= 1) {
        if (ring == 0) {
            f |= kTrnChunkEveryTriangle;
            f &= ~(kTrnChunkFullDetail | kTrnChunkNearPending);
        } else {
            f &= ~(kTrnChunkEveryTriangle | kTrnChunkFullDetail | kTrnChunkNearPending);
        }
        return ringChanged ? 2 : 0;
    }
    if (ring == 0) {
        // This bit is what TrnUpdateCheckNear looks for; it is set only while the full-detail
        // model is still absent.
        if (!(f & kTrnChunkModelFull)) f |= kTrnChunkNearPending;
        f |= kTrnChunkFullDetail | kTrnChunkEveryTriangle;
        return was ? 0 : 1;
    }
    f &= ~(kTrnChunkEveryTriangle | kTrnChunkFullDetail | kTrnChunkNearPending);
    // Leaving ring 0 changes the ring too, but 1 alone is enough: the full queueing it causes
    // already includes the texture task.
    return was ? 1 : ringChanged ? 2 : 0;
}

void TrnUpdateRun(Terrain* t, uint32_t ms) {
    ASSERTMSG(t != nullptr, "TrnUpdate");
    const TrnTaskRunner r = pRunner(t);
    TrnTaskRun(&t->tasks, &r, ms);
}

void TrnUpdateCamera(Terrain* t, const float position[3], const float vector[3], uint32_t runNow) {
    ASSERTMSG(t != nullptr && position != nullptr, "TrnUpdate");
    TrnUpdateState& s = t->update;
    const float x = position[0], y = position[1];
    // The order matters: the near check sets the flag that the motion value reads, and both come
    // before the new position is stored, since motion is measured from the old one.
    TrnUpdateCheckNear(t, x, y);
    TrnUpdateMotion(&s, x, y, runNow);
    const int32_t h = int32_t(std::floor((x - t->rect[0]) / 1536.0f));
    const int32_t v = int32_t(std::floor((t->rect[3] - y) / 1536.0f));
    // Moves within the same half chunk neither shift the area nor reclassify chunks. A half-chunk
    // crossing asks for a reevaluation, and only a whole-chunk crossing can also move the area.
    if (h != s.cameraHalfCell[0] || v != s.cameraHalfCell[1]) {
        s.cameraHalfCell[0] = h;
        s.cameraHalfCell[1] = v;
        // The request number is raised before pMoveArea so that the tasks it queues belong to the
        // new generation.
        ++s.requestCounter;
        const int32_t cx = int32_t(std::floor((x - t->rect[0]) / 3072.0f));
        const int32_t cy = int32_t(std::floor((t->rect[3] - y) / 3072.0f));
        if (cx != s.cameraChunk[0] || cy != s.cameraChunk[1]) {
            s.cameraChunk[0] = cx;
            s.cameraChunk[1] = cy;
            pMoveArea(t, cx, cy);
        }
        s.updateFlags |= kTrnUpdateReevaluate;
    }
    // The position has to be in place before the run below, because reevaluation and predecimation
    // read it. A null vector is stored as zeros.
    for (uint32_t i = 0; i < 3; ++i) {
        s.cameraPosition[i] = position[i];
        s.cameraVector[i] = vector ? vector[i] : 0.0f;
    }
    if (runNow) TrnUpdateRun(t, 0);
}

void TrnUpdateCollectModels(Terrain* t, uint32_t layer, Array<HHandle>* models) {
    ASSERTMSG(t != nullptr && models != nullptr && layer < 2, "TrnUpdate");
    const TrnUpdateState& s = t->update;
    ASSERTMSG(s.activeRect[0] <= s.activeRect[2] && s.activeRect[1] <= s.activeRect[3],
              "TrnUpdate: active area");
    const uint32_t chunks =
        (s.activeRect[2] - s.activeRect[0]) * (s.activeRect[3] - s.activeRect[1]);
    // Leaves room for two handles per chunk, the model and its overlay.
    models->Reserve(models->Count() + 2 * chunks);
    const uint32_t first = models->Count();
    const uint32_t* bits = MapVisGetBits(layer, 4);
    // The visibility window follows the camera held inside the map, so a
    // camera outside it looks up the window around the nearest border chunk.
    const float cx = std::clamp(s.cameraPosition[0], t->rect[0], t->rect[2]);
    const float cy = std::clamp(s.cameraPosition[1], t->rect[1], t->rect[3]);
    const int64_t visX = int64_t(std::floor((cx - t->rect[0]) / 3072.0f));
    const int64_t visY = int64_t(std::floor((t->rect[3] - cy) / 3072.0f));
    for (uint32_t y = s.activeRect[1]; y < s.activeRect[3]; ++y)
        for (uint32_t x = s.activeRect[0]; x < s.activeRect[2]; ++x) {
            // The camera chunk sits at bit 8 of word 8 in a 17 x 17 window. With the camera in
            // column 20, column 23 is bit 11, and column 11 falls at -1 and is left out.
            const int64_t wx = int64_t(x) - visX + 8;
            const int64_t wy = int64_t(y) - visY + 8;
            if (wx < 0 || wy < 0 || wx > 16 || wy > 16 || !((bits[wy] >> wx) & 1)) continue;
            TrnChunk* c = pLoaded(t, x, y);
            if (c == nullptr) continue;
            // The overlay is brought up to date first, because its handle is read right after.
            TrnGeoUpdateOverlay(c, t);
            if (c->handles[kTrnSlotModel]) models->Append(c->handles[kTrnSlotModel]);
            if (c->handles[kTrnSlotOverlay]) models->Append(c->handles[kTrnSlotOverlay]);
        }
    // The models are drawn from the current camera (a model without one
    // cannot be queued).
    if (models->Count() > first)
        GrModelListSetCamera(models->Count() - first, models->Data() + first);
}

void TrnUpdateRunPending(Terrain* t) {
    ASSERTMSG(t != nullptr, "TrnUpdate");
    if (t->tasks.total != 0) TrnUpdateRun(t, 5000);
}

void TrnUpdateCompleteChunk(Terrain* t, TrnChunk* chunk, uint32_t ms) {
    ASSERTMSG(t != nullptr && chunk != nullptr, "TrnUpdate");
    const uint32_t saved = t->update.updateFlags;
    t->update.updateFlags &= ~kTrnUpdatePaused;
    if (t->update.cameraValue == 5000) {
        TrnUpdateRun(t, 5000);
    } else {
        // The loop also ends when no tasks remain, even if the chunk still has side bits set. A
        // zero ms becomes 1, because TrnUpdateRun would read 0 as a request for the update's own
        // value.
        while ((chunk->stateFlags & kTrnChunkAllSides) && t->tasks.total != 0)
            TrnUpdateRun(t, ms ? ms : 1);
    }
    t->update.updateFlags = saved;
}

void TrnUpdateRequeue(Terrain* t, const uint32_t rect[4], uint32_t bits) {
    ASSERTMSG(t != nullptr && rect != nullptr, "TrnUpdate");
    // A number of its own separates this request from earlier ones, so its results are applied as
    // a separate generation.
    ++t->update.requestCounter;
    pQueueChanges(t, rect, bits);
}

void TrnPrefsApply(Terrain* t) {
    ASSERTMSG(t != nullptr, "TrnPrefs");
    TrnUpdateState& s = t->update;
    const uint32_t detail = TrnPrefGet(2);
    if (detail == s.textureDetail) return;
    s.textureDetail = detail;
    // The texturing must know the new detail before any task runs. The whole active area is then
    // queued with no skip rectangle, and the reevaluation flag has the chunks classified again by
    // the new preference.
    TrnTexSetDetail(t, detail);
    ++s.requestCounter;
    pQueueArea(t, s.activeRect, nullptr);
    s.updateFlags |= kTrnUpdateReevaluate;
    // Starts the work at once with a 5000 ms run instead of waiting for the next camera step.
    TrnUpdateRunPending(t);
}
