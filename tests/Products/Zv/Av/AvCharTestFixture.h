#pragma once
// Character view tests' fixtures: a default archive held in memory with the
// character model writer's models (tools/avcharbuild) under file ids, and
// model instances made from them; the two characters the action tests
// queue on, stepped frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "AvCharFixtures.inc"
#include "AvTestFiles.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "Engine/Agent/Agent.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvTrigger.h"
#include "client/game/CharCliAgent.h"

namespace avchar_test {

constexpr FileId kCharAnimFile = 0x4100, kWalkSkeletonFile = 0x4200;
constexpr uint32_t kStreakLink = 1568802404u;

inline std::vector<uint8_t> ReadFixture(const char* name) {
    return av_test::ReadFixtureFile(ZV_AVCHAR_FIXTURES, name);
}

class AvCharModelTest : public av_test::MemArchiveTest {
protected:
    void SetUp() override {
        MemArchiveTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Put(kCharAnimFile, "char-anim.mdl"));
    }
    void TearDown() override {
        for (HModel h : m_models) HandleClose(h);
        m_models.clear();
        ModelShutdown();
        MdlTexShutdown();
        ModelFileCacheShutdown();
        MemArchiveTest::TearDown();
    }
    static void Put(FileId id, const char* fixture) {
        ASSERT_NO_FATAL_FAILURE(av_test::WriteStream(id, 2, ReadFixture(fixture))) << fixture;
    }
    // An instance of the file at the point, kept until the test ends.
    HModel Create(FileId id, const Vector3& at = {0, 0, 0}) {
        char16_t name[8];
        FileMakeName(id, name);
        HModel h = ModelCreate(name, &at, 2, nullptr);
        m_models.push_back(h);
        return h;
    }
    std::vector<HModel> m_models;
};

// Two-character action tests: tools/avcharbuild's action model as the model
// of an NPC type row, the presentation started, characters added at points
// on the x axis and frames stepped on the presentation's clock.
constexpr FileId kActFile = 0x4300;
constexpr uint32_t kActRow = 6, kActKey = CHAR_KEY_TYPE + kActRow;

class AvCharActFixture : public AvCharModelTest {
protected:
    void SetUp() override {
        AvCharModelTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Put(kActFile, "char-act.mdl"));
        ASSERT_NO_FATAL_FAILURE(BeforeStart());
        AgWorldShutdown();
        AvInit();
        uint32_t words[CHAR_NPC_ROW_WORDS] = {};
        words[CHAR_RECORD_MODEL_FILE] = kActFile;
        CharCliNpcRowSet(kActRow, words);
    }
    void TearDown() override {
        AvShutdown();
        CharCliAgentShutdown();
        AgWorldShutdown();
        AfterStop();
        AvCharModelTest::TearDown();
    }
    // What has to run before the presentation starts, and after it stopped
    // (the models and the archive still there).
    virtual void BeforeStart() {}
    virtual void AfterStop() {}
    CAvChar* Add(uint32_t id, float x) {
        AgAgentInfo info{};
        info.id = id;
        info.kind = AG_KIND_CHARACTER;
        info.position = {x, 0.0f, 0, 0};
        info.direction = {1.0f, 0.0f};
        EXPECT_EQ(AgWorldAddAgent(&info), 1u);
        AvCreateCharView(id, kActKey);
        auto* v = dynamic_cast<CAvChar*>(AvGetCharView(id));
        if (v) v->SetAttackTiming(1.0f, 1.0f);
        return v;
    }
    void Frame(float elapsed) {
        AvFrame(elapsed);
        Array<HGrModel> list;
        uint32_t first = 0, count = 0;
        AvCollect(&list, &first, elapsed, &count);
        for (HGrModel h : list) HandleClose(h);
    }
    // Frames of 0.01 s until the clock reaches the time.
    void RunTo(double seconds) {
        while (AvTriggerGetClock() + 0.005 < seconds) Frame(0.01f);
    }
};

}  // namespace avchar_test
