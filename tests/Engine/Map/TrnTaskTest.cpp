// Terrain task queues: the order of generations and kinds, cancelling, the
// cost table and the budget loop, run with recording steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Map/TrnTask.h"

namespace {

// The context shared by the runner's callbacks: what ran, as kind:generation:column, and how often
// they were told of a new generation or of empty queues.
struct Recorder {
    std::vector<std::string> log;
    uint32_t ms = 3;
    uint32_t lastGeneration = 0;
    uint32_t dirtyPasses = 0;
    uint32_t drained = 0;
    bool paused = false;
};

// The cost is paid before the work is recorded. A task that cannot pay returns 0 and stays at the
// head of its queue for the next run. The log entry comes before TrnTaskFinishHead because that
// call takes the task off the queue.
uint32_t pStep(void* c, TrnTaskQueues* q, TrnTask* task, int32_t* budget, uint32_t kind,
               uint32_t cost) {
    Recorder* r = static_cast<Recorder*>(c);
    if (!TrnTaskPay(budget, cost)) return 0;
    r->log.push_back(std::to_string(kind) + ":" + std::to_string(task->generation) + ":" +
                     std::to_string(task->column));
    TrnTaskFinishHead(q, kind);
    return 1;
}

TrnTaskRunner MakeRunner(Recorder* r) {
    TrnTaskRunner run{};
    run.context = r;
    run.paused = [](void* c) -> uint32_t { return static_cast<Recorder*>(c)->paused; };
    run.wantsReevaluate = [](void*) -> uint32_t { return 0; };
    run.reevaluate = [](void*) {};
    run.runMilliseconds = [](void* c, uint32_t given) {
        return given ? given : static_cast<Recorder*>(c)->ms;
    };
    // Counts changes of generation, not calls: a repeat of the same number returns early.
    run.checkGeneration = [](void* c, uint32_t g) {
        Recorder* r = static_cast<Recorder*>(c);
        if (g == r->lastGeneration) return;
        r->lastGeneration = g;
        ++r->dirtyPasses;
    };
    run.queuesDrained = [](void* c) {
        Recorder* r = static_cast<Recorder*>(c);
        // No generation queued in these tests has this number, so the next one checked counts as
        // new, even if it equals the last one before the queues ran dry.
        r->lastGeneration = 0xFFFFFFFFu;
        ++r->drained;
    };
    run.step[0] = [](void* c, TrnTaskQueues* q, TrnTask* t, int32_t* b) {
        return pStep(c, q, t, b, 0, 120);
    };
    // The first argument of TrnTaskCost is not the kind: kind 1 pays entry 2, 45 units, and kind 3
    // pays entry 7, 1000 units.
    run.step[1] = [](void* c, TrnTaskQueues* q, TrnTask* t, int32_t* b) {
        return pStep(c, q, t, b, 1, TrnTaskCost(2, 0));
    };
    run.step[2] = [](void* c, TrnTaskQueues* q, TrnTask* t, int32_t* b) {
        return pStep(c, q, t, b, 2, 10);
    };
    run.step[3] = [](void* c, TrnTaskQueues* q, TrnTask* t, int32_t* b) {
        return pStep(c, q, t, b, 3, TrnTaskCost(7, 0));
    };
    run.step[4] = [](void* c, TrnTaskQueues* q, TrnTask* t, int32_t* b) {
        return pStep(c, q, t, b, 4, 10);
    };
    return run;
}

struct TaskFixture : testing::Test {
    TrnTaskQueues q;
    Recorder rec;
    // Holds the address of rec, which is declared before it and so outlives it.
    TrnTaskRunner run = MakeRunner(&rec);
    void SetUp() override { TrnTaskQueuesConstruct(&q); }
    void TearDown() override { TrnTaskQueuesDestruct(&q); }
};

}  // namespace

TEST_F(TaskFixture, OldestGenerationFirstThenKindOrder) {
    TrnTaskAdd(&q, kTrnTaskTexture, 7, 1, 0);
    TrnTaskAdd(&q, kTrnTaskBuild, 8, 2, 0);
    TrnTaskAdd(&q, kTrnTaskPredecimate, 8, 3, 0);
    TrnTaskAddDecimate(&q, kTrnTaskDecimate, 8);
    TrnTaskAdd(&q, kTrnTaskBuild, 9, 4, 0);
    TrnTaskAdd(&q, kTrnTaskLight, 8, 5, 0);
    TrnTaskAdd(&q, kTrnTaskBuild, 8, 6, 0);
    EXPECT_EQ(TrnTaskCurrentGeneration(&q), 7u);
    // 100 milliseconds are 100000 units and the seven tasks cost 1425, so the budget has no effect
    // on the order.
    TrnTaskRun(&q, &run, 100);
    // Only queue heads are compared: the build of generation 8 queued behind
    // one of generation 9 waits for it.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"4:7:1", "0:8:2", "1:8:3", "2:8:0", "3:8:5",
                                                 "0:9:4", "0:8:6"}));
    EXPECT_EQ(q.total, 0u);
    // Generations 7, 8, 9 and 8, then the pass after the last task (generation 0).
    EXPECT_EQ(rec.dirtyPasses, 5u);
    EXPECT_EQ(rec.drained, 1u);
    EXPECT_EQ(TrnTaskCurrentGeneration(&q), 0u);
}

TEST_F(TaskFixture, ABudgetOfThreeMillisecondsPays66Predecimations) {
    for (uint32_t i = 0; i < 70; ++i) TrnTaskAdd(&q, kTrnTaskPredecimate, 1, i, 0);
    // 3000 / 45 = 66.7: the 67th waits for the next run.
    TrnTaskRun(&q, &run, 0);
    // 66 tasks cost 2970, and the 30 units left do not pay another 45.
    EXPECT_EQ(rec.log.size(), 66u);
    EXPECT_EQ(q.total, 4u);
    TrnTaskRun(&q, &run, 0);
    EXPECT_EQ(rec.log.size(), 70u);
    // Column 66 comes next, so the task that could not pay was neither lost nor skipped.
    EXPECT_EQ(rec.log[66], "1:1:66");
    // Paused: nothing runs.
    TrnTaskAdd(&q, kTrnTaskLight, 2, 0, 0);
    rec.paused = true;
    TrnTaskRun(&q, &run, 5000);
    EXPECT_EQ(q.total, 1u);
}

TEST_F(TaskFixture, CancellingRemovesOneChunksTasks) {
    TrnTaskAdd(&q, kTrnTaskTexture, 1, 4, 4);
    TrnTaskAdd(&q, kTrnTaskTexture, 1, 5, 4);
    TrnTaskAdd(&q, kTrnTaskTexture, 2, 4, 4);
    TrnTaskAdd(&q, kTrnTaskLight, 1, 4, 4);
    EXPECT_EQ(TrnTaskCurrentGeneration(&q), 1u);
    EXPECT_EQ(q.currentKind, kTrnTaskLight);
    // Cancelling goes by column and row and takes both generations, 1 and 2, of chunk (4, 4).
    TrnTaskCancel(&q, kTrnTaskTexture, 4, 4);
    TrnTaskCancel(&q, kTrnTaskLight, 4, 4);
    EXPECT_EQ(q.total, 1u);
    ASSERT_NE(TrnTaskHead(&q, kTrnTaskTexture), nullptr);
    EXPECT_EQ(TrnTaskHead(&q, kTrnTaskTexture)->column, 5u);
    // This is read with no TrnTaskCurrentGeneration call after the cancels, so the current kind
    // must already have moved on from light.
    EXPECT_EQ(q.currentKind, kTrnTaskTexture);
    EXPECT_EQ(TrnTaskHead(&q, kTrnTaskLight), nullptr);
}

TEST(TrnTaskCost, TheTable) {
    // Phase 0 of a decimation: (1433 n + 204800) >> 10, at most 1000.
    EXPECT_EQ(TrnTaskCost(3, 1), (1433u + 204800u) >> 10);
    // 1433 + 200 = 1633 is cut to the limit.
    EXPECT_EQ(TrnTaskCost(3, 1024), 1000u);
    EXPECT_EQ(TrnTaskCost(5, 64), 164u);
    EXPECT_EQ(TrnTaskCost(5, 1024), 1000u);
    EXPECT_EQ(TrnTaskCost(2, 0), 45u);
    EXPECT_EQ(TrnTaskCost(4, 0), 5u);
    EXPECT_EQ(TrnTaskCost(7, 0), 1000u);
    // A charge is all or nothing: 44 units cannot pay 45 and stay untouched, while exactly 45 are
    // enough and leave 0.
    int32_t budget = 44;
    EXPECT_EQ(TrnTaskCharge(2, &budget, 0), 0u);
    EXPECT_EQ(budget, 44);
    budget = 45;
    EXPECT_EQ(TrnTaskCharge(2, &budget, 0), 1u);
    EXPECT_EQ(budget, 0);
}
