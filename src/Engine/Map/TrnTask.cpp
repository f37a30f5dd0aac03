// Terrain task queues, their order and the budget loop.
#include "Engine/Map/TrnTask.h"

#include "Base/rtl/EdAssert.h"

namespace {

// Only the head counts; a record of this generation further back is not seen until it gets there.
bool pHeadHas(const TrnTaskQueue& queue, uint32_t generation) {
    return queue.Count() != 0 && queue.records[queue.first].generation == generation;
}

void pChoose(TrnTaskQueues* q) {
    if (q->total == 0) {
        q->currentKind = kTrnTaskKinds;
        q->currentGeneration = 0;
        return;
    }
    uint32_t kind = kTrnTaskKinds, generation = 0;
    for (uint32_t k = 0; k < kTrnTaskKinds; ++k) {
        const TrnTaskQueue& queue = q->queues[k];
        if (queue.Count() == 0) continue;
        const uint32_t g = queue.records[queue.first].generation;
        // The oldest generation wins, and the strict comparison leaves ties to the lowest kind.
        // With heads 7, 5 and 5, the second queue is chosen.
        if (kind == kTrnTaskKinds || g < generation) {
            kind = k;
            generation = g;
        }
    }
    ASSERTMSG(kind < kTrnTaskKinds, "TrnTask");
    q->currentKind = kind;
    q->currentGeneration = generation;
}

// After the current kind ran out of its generation: the next kind with a
// head of the same generation, else a new choice.
void pAdvance(TrnTaskQueues* q) {
    if (q->currentKind >= kTrnTaskKinds) return;
    if (pHeadHas(q->queues[q->currentKind], q->currentGeneration)) return;
    // Only higher kinds are searched, so a generation passes through the kinds in ascending order.
    // Lower kinds get their turn through pChoose.
    for (uint32_t k = q->currentKind + 1; k < kTrnTaskKinds; ++k)
        if (pHeadHas(q->queues[k], q->currentGeneration)) {
            q->currentKind = k;
            return;
        }
    pChoose(q);
}

void pCompact(TrnTaskQueue* queue) {
    if (queue->Count() == 0) {
        queue->records.SetCount(0);
        queue->first = 0;
    } else if (queue->first >= 64 && queue->first * 2 >= queue->records.Count()) {
        queue->records.MoveItems(0, queue->first, queue->Count());
        queue->records.SetCount(queue->Count());
        queue->first = 0;
    }
}

// The current choice stays as it is, so an added task does not interrupt the kind being worked on,
// even with a lower generation.
void pPush(TrnTaskQueues* q, uint32_t kind, const TrnTask& task) {
    q->queues[kind].records.Append(task);
    ++q->total;
}

}  // namespace

void TrnTaskQueuesConstruct(TrnTaskQueues* q) {
    for (TrnTaskQueue& queue : q->queues) {
        queue.records.SetCount(0);
        queue.first = 0;
    }
    q->currentKind = kTrnTaskKinds;
    q->currentGeneration = 0;
    q->total = 0;
}

void TrnTaskQueuesDestruct(TrnTaskQueues* q) {
    for (TrnTaskQueue& queue : q->queues) {
        queue.records.Free();
        queue.first = 0;
    }
    q->total = 0;
    q->currentKind = kTrnTaskKinds;
    q->currentGeneration = 0;
}

void TrnTaskAdd(TrnTaskQueues* q, uint32_t kind, uint32_t generation, uint32_t column,
                uint32_t row) {
    ASSERTMSG(kind < kTrnTaskKinds && kind != kTrnTaskDecimate, "TrnTask");
    pPush(q, kind, TrnTask{generation, column, row, 0, 0});
}

void TrnTaskAddDecimate(TrnTaskQueues* q, uint32_t kind, uint32_t generation) {
    ASSERTMSG(kind == kTrnTaskDecimate, "TrnTask");
    pPush(q, kind, TrnTask{generation, 0, 0, 0, 0});
}

// The pointer refers to the queue's own storage. Finishing or cancelling tasks of this kind can
// move the records, so fetch the head again afterwards.
TrnTask* TrnTaskHead(TrnTaskQueues* q, uint32_t kind) {
    ASSERTMSG(kind < kTrnTaskKinds, "TrnTask");
    TrnTaskQueue& queue = q->queues[kind];
    return queue.Count() ? &queue.records[queue.first] : nullptr;
}

// The kind need not be the current one; pAdvance changes the choice only if the current queue's
// head no longer has the current generation.
void TrnTaskFinishHead(TrnTaskQueues* q, uint32_t kind) {
    ASSERTMSG(kind < kTrnTaskKinds, "TrnTask");
    TrnTaskQueue& queue = q->queues[kind];
    if (queue.Count() == 0) return;
    ++queue.first;
    --q->total;
    pCompact(&queue);
    pAdvance(q);
}

void TrnTaskCancel(TrnTaskQueues* q, uint32_t kind, uint32_t column, uint32_t row) {
    ASSERTMSG(kind < kTrnTaskKinds, "TrnTask");
    TrnTaskQueue& queue = q->queues[kind];
    // Survivors slide forward in order. kept never passes i, so no unread record is overwritten.
    // Every match goes, whatever its generation, duplicates included.
    uint32_t kept = queue.first;
    for (uint32_t i = queue.first; i < queue.records.Count(); ++i) {
        const TrnTask& task = queue.records[i];
        if (task.column == column && task.row == row) {
            --q->total;
            continue;
        }
        queue.records[kept++] = task;
    }
    queue.records.SetCount(kept);
    pCompact(&queue);
    pAdvance(q);
}

uint32_t TrnTaskCurrentGeneration(TrnTaskQueues* q) {
    // Tasks added to empty queues leave no kind chosen; the choice is made here, on the first
    // request.
    if (q->total != 0 && q->currentKind == kTrnTaskKinds) pChoose(q);
    return q->currentGeneration;
}

uint32_t TrnTaskCost(uint32_t costKind, uint32_t n) {
    switch (costKind) {
        case 2:
            return 45;
        case 3: {
            // Fixed point with 10 fraction bits: about 1.4 per unit of n plus 200, at most 1000.
            // For n = 100 it is 348100 >> 10 = 339.
            const uint32_t c = (1433u * n + 204800u) >> 10;
            return c < 1000 ? c : 1000;
        }
        case 4:
        case 6:
            return 5;
        case 5:
            return n + 100 < 1000 ? n + 100 : 1000;
        case 7:
            return 1000;
        default:
            ASSERTMSG(false, "TrnTask: cost kind");
            return 0;
    }
}

uint32_t TrnTaskPay(int32_t* budget, uint32_t cost) {
    // A cost equal to the budget is accepted and leaves 0; a refusal leaves the budget unchanged.
    if (*budget < int32_t(cost)) return 0;
    *budget -= int32_t(cost);
    return 1;
}

uint32_t TrnTaskCharge(uint32_t costKind, int32_t* budget, uint32_t n) {
    return TrnTaskPay(budget, TrnTaskCost(costKind, n));
}

void TrnTaskRun(TrnTaskQueues* q, const TrnTaskRunner* r, uint32_t milliseconds) {
    if (r->paused(r->context)) return;
    if (q->total == 0 && r->wantsReevaluate(r->context)) r->reevaluate(r->context);
    // Checked again because reevaluate may have added tasks.
    if (q->total == 0) return;
    const uint32_t ms = r->runMilliseconds(r->context, milliseconds);
    // The product is formed in 64 bits and capped, since from 2147484 milliseconds on it no longer
    // fits the signed budget.
    const int64_t wide = int64_t(ms) * 1000;
    int32_t budget = wide > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(wide);
    bool going = true;
    while (budget > 0 && going) {
        r->checkGeneration(r->context, TrnTaskCurrentGeneration(q));
        // Read this only after TrnTaskCurrentGeneration, which may have just chosen the kind.
        const uint32_t kind = q->currentKind;
        if (kind == kTrnTaskKinds) return;
        ASSERTMSG(kind < kTrnTaskKinds && r->step[kind] != nullptr, "TrnTask: kind");
        TrnTask* task = TrnTaskHead(q, kind);
        ASSERTMSG(task != nullptr, "TrnTask: empty queue");
        // The loop itself neither charges the budget nor finishes the head; the step does both, or
        // returns 0 to end the run.
        going = r->step[kind](r->context, q, task, &budget) != 0;
        if (q->total == 0) r->queuesDrained(r->context);
    }
}
