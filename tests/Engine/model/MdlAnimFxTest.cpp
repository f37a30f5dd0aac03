// Events of the sequences on the mute sound device, visibility switch
// states and sound values, over the writer's 'seq-sound' model
// (tools/mdlbuild/animmodels.py): row 0 sounds at 1000 (two), 2000 (a name
// past the table) and 5000; row 1 at 0. Then the effects the per-frame
// update feeds: colours, constants, lights, lightning, cloths and streaks,
// each over the writer's model of that name.

#include "Engine/graphics/GrBound.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrLightning.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrStreak.h"
#include "Engine/model/MdlAnimFx.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/Model.h"
#include "Engine/sound/MuteDev.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"
#include "MdlGrFixture.h"

namespace {

class MdlAnimFxTest : public MdlGrTest {
protected:
    void SetUp() override {
        MdlGrTest::SetUp();
        SndDevices table{nullptr, nullptr, SndMuteDevice, nullptr, nullptr};
        SndSetDevices(&table);
        SndSetDevice(SND_DEVICE_MUTE);
        SndInit(1);
    }
    void TearDown() override {
        for (HModel h : m_models) HandleClose(h);
        ModelShutdown();
        SndShutdown();
        SndSetDevice(SND_DEVICE_AUTO);
        SndSetDevices(nullptr);
        MdlGrTest::TearDown();
    }
    ModelInstance* Create(FileId id, uint32_t flags, HModel* handle = nullptr) {
        const std::vector<uint8_t> bytes = MdlFixtureBytes("seq-sound");
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, &error);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
        char16_t name[4];
        FileMakeName(id, name);
        const Vector3 origin = {0, 0, 0};
        HModel h = ModelCreate(name, &origin, flags | MDL_FLAG_NO_IMPOSTOR, nullptr);
        m_models.push_back(h);
        if (handle) *handle = h;
        return MDL_RESOLVE(h);
    }

    // An instance of the writer's model `fixture`, stored under the id.
    ModelInstance* Make(FileId id, const std::string& fixture, const Vector3& at, HModel* handle) {
        const std::vector<uint8_t> bytes = MdlFixtureBytes(fixture);
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, &error);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
        char16_t name[4];
        FileMakeName(id, name);
        *handle = ModelCreate(name, &at, MDL_FLAG_NO_IMPOSTOR | MDL_FLAG_TEX_TESTED, nullptr);
        m_models.push_back(*handle);
        return MDL_RESOLVE(*handle);
    }

    std::vector<HModel> m_models;
};

void ExpectVector(const Vector3& v, float x, float y, float z, float tolerance) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

}  // namespace

TEST_F(MdlAnimFxTest, SoundEventsFireInTheirWindowsOnly) {
    HModel h;
    ModelInstance* inst = Create(0x3501, 0, &h);
    ASSERT_EQ(inst->animData->soundCount, 5u);
    ModelSetSequence(h, 0, MDL_PLAY_CUT);
    const struct {
        int32_t dt;
        uint32_t sounds;  // started so far
    } steps[] = {
        {900, 0},   {100, 0},  // [900, 1000): the events at 1000 lie at its end
        {100, 2},              // [1000, 1100): both
        {3900, 2},             // [1100, 5000): the one at 2000 names no sound
        {1, 3},                // [5000, 5001)
        {95000, 3},            // to 100001: wraps to 1, [5001, 100000) and [0, 1)
        {2000, 5},             // [1, 2001): the two at 1000 again
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.dt);
        pAdvanceSequences(inst, s.dt);
        EXPECT_EQ(inst->sounds.Count(), s.sounds);
    }
    EXPECT_TRUE(inst->flags & MDL_FLAG_SOUND_POSITIONS);
    // Each keeps its position relative to the instance.
    EXPECT_EQ(inst->sounds[0].position.x, 1.0f);
    EXPECT_EQ(inst->sounds[0].position.z, 3.0f);

    // Row 1 has its own event at its start.
    ModelSetSequence(h, 1, MDL_PLAY_CUT);
    pAdvanceSequences(inst, 10);
    EXPECT_EQ(inst->sounds.Count(), 6u);

    // Creation flag 0x4: no event sounds.
    ModelInstance* quiet = Create(0x3502, MDL_FLAG_NO_SOUND_EVENTS);
    pAdvanceSequences(quiet, 6000);
    EXPECT_EQ(quiet->sounds.Count(), 0u);
}

TEST_F(MdlAnimFxTest, SoundValuesStaySortedAndChangeOnlyWhenNew) {
    HModel h;
    ModelInstance* inst = Create(0x3503, 0, &h);
    ModelSetSoundParam(h, 7, 1);
    ModelSetSoundParam(h, 3, 2);
    ModelSetSoundParam(h, 9, 3);
    ModelSetSoundParam(h, 7, 4);
    ASSERT_EQ(inst->soundParams.Count(), 3u);
    const uint32_t expect[3][2] = {{3, 2}, {7, 4}, {9, 3}};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(inst->soundParams[i].id, expect[i][0]);
        EXPECT_EQ(inst->soundParams[i].value, expect[i][1]);
    }
}

TEST_F(MdlAnimFxTest, VisibilitySwitchesFollowTheirKeysAndTheirDependencies) {
    HModel h;
    ModelInstance* inst = Create(0x3504, 0, &h);
    const MdlTable& sw = inst->animData->visSlotRecords;
    ASSERT_EQ(sw.count, 3u);
    // Without keys the off state; one key has no state; else the parity of
    // the last key at or before t (0 before the first).
    EXPECT_EQ(pModelSwitchState(sw.records[0], 5), 1);
    EXPECT_EQ(pModelSwitchState(sw.records[1], 60), -1);
    const int32_t cases[][2] = {{0, 0}, {10, 0}, {15, 0}, {20, 1}, {29, 1}, {30, 0}, {99, 0}};
    for (const auto& c : cases) EXPECT_EQ(pModelSwitchState(sw.records[2], c[0]), c[1]) << c[0];

    // Switch 0 is always off: it hides link slot 0 and clears bit 0, on
    // which switch 2 depends, so switch 2 hides main part 0 although its
    // keys say on at 25; switch 1 (one key) is passed over.
    ModelSetSequence(h, 0, MDL_PLAY_CUT);
    inst->current.time = 25;
    pModelSwitchVisibility(inst);
    EXPECT_EQ(inst->visibleMask & 0x7u, 0x2u);
    EXPECT_EQ(inst->linkSlots[0].visible, 0u);
    EXPECT_FALSE(GrModelResolve(inst->grModel)->parts[0].visible);
    // Nothing changes while the bits match.
    inst->linkSlots[0].visible = 1;
    pModelSwitchVisibility(inst);
    EXPECT_EQ(inst->linkSlots[0].visible, 1u);
}

TEST_F(MdlAnimFxTest, PartColoursFollowTheirTracks) {
    const std::vector<uint8_t> bytes = MdlFixtureBytes("colour-anim");
    uint32_t error = 0;
    HFile file = FileOpenStream(nullptr, 0x3505, 2, FILE_FLAG_WRITE, &error);
    ASSERT_EQ(FileWrite(file, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
    HandleClose(file);
    char16_t name[4];
    FileMakeName(0x3505, name);
    const Vector3 origin = {0, 0, 0};
    HModel h = ModelCreate(name, &origin, MDL_FLAG_NO_IMPOSTOR | MDL_FLAG_TEX_TESTED, nullptr);
    m_models.push_back(h);
    ModelInstance* inst = MDL_RESOLVE(h);
    ASSERT_TRUE(inst->flags & MDL_FLAG_COLOR_ANIM);
    ModelSetSequence(h, 0, MDL_PLAY_CUT);
    ModelAdvanceTime(0.0025f);
    Array<HGrModel> list;
    ModelUpdate(h, &list, 0.005f, MDL_UPDATE_NO_VIEW);
    // Part 0 on the sequence time, 500 ticks: half of each byte, truncated:
    // blue 100, green 50, red 25, alpha 127 (x 255 / 255).
    EXPECT_EQ(GrModelResolve(inst->grModel)->parts[0].color, 0x7F193264u);
    // Part 1 on the model clock modulo the track's 1000 ticks.
    const double f = static_cast<double>(ModelGetClock() % 1000) / 1000.0;
    const uint32_t b = uint32_t(200 * f), g = uint32_t(100 * f), r = uint32_t(50 * f),
                   a = uint32_t(uint32_t(255 * f) * (255 * 0.003921569));
    EXPECT_EQ(GrModelResolve(inst->grModel)->parts[1].color, b | g << 8 | r << 16 | a << 24);
}

TEST_F(MdlAnimFxTest, MaterialConstantsFollowTheirTracks) {
    const std::vector<uint8_t> bytes = MdlFixtureBytes("const-anim");
    uint32_t error = 0;
    HFile file = FileOpenStream(nullptr, 0x3506, 2, FILE_FLAG_WRITE, &error);
    ASSERT_EQ(FileWrite(file, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
    HandleClose(file);
    char16_t name[4];
    FileMakeName(0x3506, name);
    const Vector3 origin = {0, 0, 0};
    HModel h = ModelCreate(name, &origin, MDL_FLAG_NO_IMPOSTOR | MDL_FLAG_TEX_TESTED, nullptr);
    m_models.push_back(h);
    ModelInstance* inst = MDL_RESOLVE(h);
    ASSERT_TRUE(inst->flags & MDL_FLAG_MATERIAL_ANIM);
    ModelSetSequence(h, 0, MDL_PLAY_CUT);
    Array<HGrModel> list;
    ModelUpdate(h, &list, 0.00005f, MDL_UPDATE_NO_VIEW);
    ASSERT_EQ(inst->current.time, 5);
    // At 5 ticks: A half way to (1, 2, 3, 4); B at 1 + 2 x 5 / 100.
    const GrModelPart& part = GrModelResolve(inst->grModel)->parts[0];
    ASSERT_EQ(part.constants.Count(), 2u);
    const uint32_t a = GrMatConstGetId("mdlAnimConstA"), b = GrMatConstGetId("mdlAnimConstB");
    for (const GrModelConstant& c : part.constants) {
        const float want[2][4] = {{0.5f, 1.0f, 1.5f, 2.0f}, {1.1f, 1.1f, 1.1f, 1.1f}};
        ASSERT_TRUE(c.id == a || c.id == b);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(c.value[i], want[c.id == a ? 0 : 1][i]);
    }
}

TEST_F(MdlAnimFxTest, LightsFollowTheirTrackSets) {
    const std::vector<uint8_t> bytes = MdlFixtureBytes("light-anim");
    uint32_t error = 0;
    HFile file = FileOpenStream(nullptr, 0x3507, 2, FILE_FLAG_WRITE, &error);
    ASSERT_EQ(FileWrite(file, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
    HandleClose(file);
    char16_t name[4];
    FileMakeName(0x3507, name);
    const Vector3 origin = {0, 0, 0};
    HModel h = ModelCreate(name, &origin, MDL_FLAG_NO_IMPOSTOR | MDL_FLAG_TEX_TESTED, nullptr);
    m_models.push_back(h);
    ModelInstance* inst = MDL_RESOLVE(h);
    ASSERT_EQ(inst->lights.Count(), 1u);
    ModelSetSequence(h, 0, MDL_PLAY_CUT);
    Array<HGrModel> list;
    ModelUpdate(h, &list, 0.5f, MDL_UPDATE_NO_VIEW);
    // Half a second in: colour (100, 50, 25), intensity 1.5; the engine
    // sends each byte x intensity / 255 when the light is gathered.
    RecReset();
    GrBoundingVolume bound{};
    const Vector3 lo = {-1, -1, -1}, hi = {1, 1, 1};
    GrBoundFromBox(&bound, &lo, &hi);
    uint32_t mask = 0, batch = 0;
    GrLightGather(GrDevGetDefaultId(), nullptr, nullptr, &bound, 1, &mask, &batch);
    GrDevEndScene(nullptr);
    const std::vector<RecRecord> sent = RecOfOp(DDI_OP_LIGHT);
    ASSERT_EQ(sent.size(), 1u);
    const float want[3] = {100 * 1.5f / 255, 50 * 1.5f / 255, 25 * 1.5f / 255};
    for (uint32_t i = 0; i < 3; ++i) EXPECT_NEAR(FWord(sent[0], 16 + 4 * i), want[i], 1e-5f) << i;
}

TEST_F(MdlAnimFxTest, LightningStartsFireFromTheSlotsThatAreOn) {
    const std::vector<uint8_t> bytes = MdlFixtureBytes("lightning");
    uint32_t error = 0;
    HFile file = FileOpenStream(nullptr, 0x3508, 2, FILE_FLAG_WRITE, &error);
    ASSERT_EQ(FileWrite(file, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
    HandleClose(file);
    char16_t name[4];
    FileMakeName(0x3508, name);
    const Vector3 at = {0, 0, 5};
    HModel h = ModelCreate(name, &at, MDL_FLAG_NO_IMPOSTOR | MDL_FLAG_TEX_TESTED, nullptr);
    m_models.push_back(h);
    ModelInstance* inst = MDL_RESOLVE(h);
    ASSERT_EQ(inst->lightnings.Count(), 1u);
    ASSERT_EQ(inst->linkSlots.Count(), 4u);
    // Three starts on slots 0 to 2, the second switched off: mask 5.
    inst->linkSlots[1].visible = 0;
    ModelSetSequence(h, 0, MDL_PLAY_CUT);
    Array<HGrModel> list;
    for (int i = 0; i < 20; ++i) ModelUpdate(h, &list, 0.05f, MDL_UPDATE_NO_VIEW);
    const GrLightning* l = GrLightningResolve(inst->lightnings[0]);
    // The points are the slots' positions: x = 1, 2, 3 and the end at 10,
    // all at the instance's height.
    ASSERT_EQ(l->sources.Count(), 3u);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(l->sources[k].position.x, 1.0f + k);
        EXPECT_FLOAT_EQ(l->sources[k].position.z, 5.0f);
    }
    EXPECT_FLOAT_EQ(l->targetList[0].position.x, 10.0f);
    ASSERT_GT(l->bolts.Count(), 0u);
    bool from0 = false, from2 = false;
    for (const GrLightningBolt& b : l->bolts) {
        EXPECT_NE(b.source, 1u);
        from0 = from0 || b.source == 0;
        from2 = from2 || b.source == 2;
    }
    EXPECT_TRUE(from0 && from2);
}

TEST_F(MdlAnimFxTest, ClothsStepWithTheirRecordsIterationsAndWeight) {
    const Vector3 wind = {3.0f, 6.0f, 9.0f};
    ModelSetWind(&wind);
    HModel h;
    ModelInstance* inst = Make(0x3509, "cloth-step", {0, 0, 0}, &h);
    ASSERT_EQ(inst->cloths.Count(), 5u);
    ModelSetSequence(h, 0, MDL_PLAY_CUT);
    Array<HGrModel> list;
    ModelUpdate(h, &list, 0.01f, MDL_UPDATE_NO_VIEW);

    // Cloth 0 (3 iterations, weight 2): the first step snaps onto the pose
    // (the identity) and moves every particle by a h^2, h = 1/30, with
    // a = (3 / 2, 6 / 2, 9 / 2 + 980 x 2) = (1.5, 3, 1964.5). Vertex 2 has no
    // constraint: (1.5 / 900, 1 + 3 / 900, 1964.5 / 900).
    const GrClothLevel& l = GrClothResolve(inst->cloths[0])->levels[0];
    ExpectVector(l.current[0], 0, 0, 0, 1e-6f);
    ExpectVector(l.current[2], 0.0016667f, 1.0033333f, 2.1827778f, 1e-5f);
    // Vertex 1 starts at (1.0016667, 0.0033333, 2.1827778). The first pass
    // finds the locked vertex moved alike (distance 1: no change) and puts it
    // back at the origin; each later pass of the constraint (rest 1) scales
    // vertex 1 by 1 - f with S = |p|^2 + 1, f = 0.5 (S / 2 - 1) min(2 / S, 1):
    // f = 0.35224, then 0.20761, leaving (0.51413, 0.0017109, 1.12036) after
    // three passes (two would leave z at 1.41391). The engine's reciprocal
    // is good to 0.2 %.
    ExpectVector(l.current[1], 0.51413f, 0.0017109f, 1.12036f, 0.01f);

    // The counts 0 and 32 and the weight 0 leave their cloths unstepped.
    const struct {
        uint32_t cloth;
        bool stepped;
    } cases[] = {{1, false}, {2, false}, {3, true}, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cloth);
        const GrCloth* cloth = GrClothResolve(inst->cloths[c.cloth]);
        EXPECT_EQ(cloth->resetPending, c.stepped ? 0u : 1u);
        if (!c.stepped) ExpectVector(cloth->levels[0].current[2], 0, 1, 0, 0);
    }
}

TEST_F(MdlAnimFxTest, ClothsTakeTheCoarseMeshAtTheFarLevels) {
    HModel h;
    ModelInstance* inst = Make(0x350A, "cloth-coarse", {0, 0, 0}, &h);
    ASSERT_EQ(inst->cloths.Count(), 1u);
    const GrCloth* cloth = GrClothResolve(inst->cloths[0]);
    ASSERT_EQ(cloth->levelCount, 2u);
    ModelSetSequence(h, 0, MDL_PLAY_CUT);
    // The default extents give a size of 72, so the level metric is the
    // squared distance: level 2 from 500, level 4 from 1250.
    const struct {
        float eyeX;
        bool suspend;  // ModelSuspendMeshLod: level 1
        uint32_t flags;
        uint32_t level;
        bool paused;  // render state 0x8 and the coarse mesh
    } steps[] = {
        {600, false, 0, 2, true},
        {2000, false, 0, 4, true},
        {0, false, 0, 1, false},
        {600, false, 0, 2, true},
        {600, true, MDL_UPDATE_NO_VIEW, 1, true},  // no switch without the view
        {600, true, 0, 1, false},
    };
    Array<HGrModel> list;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.eyeX);
        ModelViewChanged(s.eyeX, 0, 0, 0, 1, 0);
        if (s.suspend) ModelSuspendMeshLod(1);
        list.Clear();
        ModelUpdate(h, &list, 0.01f, s.flags);
        if (s.suspend) ModelSuspendMeshLod(0);
        EXPECT_EQ(inst->renderState & MDL_RS_LEVEL_MASK, s.level);
        EXPECT_EQ((inst->renderState & MDL_RS_CLOTHS_PAUSED) != 0, s.paused);
        EXPECT_EQ(cloth->activeLevel, s.paused ? 1u : 0u);
    }
}

TEST_F(MdlAnimFxTest, StreaksFollowTheirSlotsInTheirBonesFrame) {
    HModel h;
    ModelInstance* inst = Make(0x350B, "streak-step", {0, 0, 0}, &h);
    ASSERT_EQ(inst->streaks.Count(), 2u);
    ASSERT_EQ(inst->streakState.Count(), 4u);
    ASSERT_EQ(inst->linkSlots.Count(), 4u);
    // Facing +x: local (x, y, z) is world (y + 10, -x + 20, z + 5).
    const Vector3 at = {10, 20, 5}, forward = {1, 0, 0};
    ModelSetPosition(h, &at, &forward);
    ModelSetSequence(h, 0, MDL_PLAY_CUT);
    ModelAdvanceTime(0.0025f);
    Array<HGrModel> list;
    ModelUpdate(h, &list, 0.005f, MDL_UPDATE_NO_VIEW);
    ASSERT_EQ(inst->current.time, 500);

    // The pose turns each attachment's vectors by the rotation at its slot a
    // (bone 0: the placement's): (1, 0, 0) -> (0, -1, 0), (0, 1, 0) -> (1, 0, 0).
    ExpectVector(inst->streakState[0].a, 0, -1, 0, 1e-5f);
    ExpectVector(inst->streakState[0].b, 0, 0, 2, 1e-5f);
    ExpectVector(inst->streakState[1].a, 1, 0, 0, 1e-5f);

    // Streak 0 lives on bone 1 = placement x (turn z by 180 degrees, move by
    // (5, 0, 0)): a point p of bone 0 is R (p - (5, 0, 0)) there, R = diag(-1,
    // -1, 1): slot 0 (1, 0, 0) -> (4, 0, 0), slot 1 (2, 0, 0) -> (3, 0, 0); the
    // vectors go back through R: (-1, 0, 0) and (0, 0, 2).
    const GrStreak* s0 = GrStreakResolve(inst->streaks[0]);
    const GrStreakTrail* t = s0->trails[0];
    ExpectVector(t->previousA, 4, 0, 0, 1e-4f);
    ExpectVector(t->previousB, 3, 0, 0, 1e-4f);
    ASSERT_GT(t->count, 0u);
    ExpectVector(t->At(t->count - 1).velocityA, -1, 0, 0, 1e-5f);
    ExpectVector(t->At(t->count - 1).velocityB, 0, 0, 2, 1e-5f);
    // Flag 8: the colour on the sequence time, 500 of 1000 ticks: half of
    // (200, 100, 50, 255) as blue, green, red, alpha (x 255 / 255), truncated.
    EXPECT_EQ(t->color, 0x7F193264u);
    // Committed: the bounds hold the frame's edges, x from 3 to 4.
    EXPECT_NEAR(s0->Bounds().centre.x, 3.5f, 1e-4f);
    EXPECT_NEAR(s0->Bounds().half.x, 0.5f, 1e-4f);

    // Streak 1 has no bone: the default bone 0, the frame of the slots.
    const GrStreak* s1 = GrStreakResolve(inst->streaks[1]);
    const GrStreakTrail* u = s1->trails[0];
    ExpectVector(u->previousA, 0, 3, 0, 1e-4f);
    ExpectVector(u->previousB, 1, 0, 0, 1e-4f);
    ExpectVector(u->At(u->count - 1).velocityA, 0, 1, 0, 1e-5f);
    // Without flag 8 the colour runs on the model clock modulo the 1000 ticks.
    const double f = static_cast<double>(ModelGetClock() % 1000) / 1000.0;
    const uint32_t b = uint32_t(200 * f), g = uint32_t(100 * f), r = uint32_t(50 * f),
                   a = uint32_t(uint32_t(255 * f) * (255 * 0.003921569));
    EXPECT_EQ(u->color, b | g << 8 | r << 16 | a << 24);
    // The third attachment names slot 9 of four, the fourth the slot of a
    // location on a bone the skeleton lacks: their trails are never fed.
    EXPECT_EQ(s1->trails[1]->count, 0u);
    EXPECT_EQ(s1->trails[1]->color, 0xFFFFFFFFu);
    EXPECT_EQ(s0->trails[1]->count, 0u);
}

// Spawn lists from files that never end: a model spawning itself and a cycle
// of two (the writer's spawn-self, spawn-a and spawn-b). The first repeat of
// a model in the chain is refused with a log line and loads without its child.
TEST_F(MdlAnimFxTest, SpawnCyclesAreRefusedAndTheModelLoadsWithoutTheChild) {
    const struct {
        std::vector<std::pair<FileId, std::string>> files;
        uint32_t instances;  // the model and each spawned child it keeps alive
    } cases[] = {
        {{{0x5101, "spawn-self"}}, 2},
        {{{0x5102, "spawn-a"}, {0x5103, "spawn-b"}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files[0].second);
        MdlLogLines().clear();
        for (const auto& [id, fixture] : c.files) {
            const std::vector<uint8_t> bytes = MdlFixtureBytes(fixture);
            uint32_t error = 0;
            HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, &error);
            ASSERT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
            HandleClose(f);
        }
        char16_t name[4];
        FileMakeName(c.files[0].first, name);
        const Vector3 origin = {0, 0, 0};
        const uint32_t before = ModelGetInstanceCount();
        HModel h = ModelCreate(name, &origin, MDL_FLAG_NO_IMPOSTOR, nullptr);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(ModelIsReady(h));
        EXPECT_TRUE(Logged(u"spawns a model that spawned it; its child is not loaded"));
        EXPECT_LE(ModelGetInstanceCount() - before, c.instances);
        HandleClose(h);
        EXPECT_EQ(ModelGetInstanceCount(), before);
    }
}

namespace {

std::vector<std::u16string>& DiskPaths() {
    static std::vector<std::u16string> paths;
    return paths;
}

// A disk that records every path asked of it and opens none.
bool RecordPath(char16_t*, const char16_t* path, uint32_t) {
    DiskPaths().push_back(path);
    return false;
}

// Spawn and sound names of a model file that leave the content folders (a
// drive, "..", a share): the lists are refused with a log line each, the
// model still loads, and no such name reaches the disk.
TEST_F(MdlAnimFxTest, NamesOutsideTheContentFoldersNeverReachTheDisk) {
    const FileDiskProvider recording{RecordPath, nullptr, nullptr, nullptr};
    const struct {
        const char* fixture;
        const char16_t* name;
    } cases[] = {{"escape-drive", u"C:\\Windows\\win.ini"},
                 {"escape-up", u"..\\..\\x"},
                 {"escape-share", u"\\\\127.0.0.1\\share\\x"}};
    FileId id = 0x5110;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        MdlLogLines().clear();
        DiskPaths().clear();
        FileSetDiskProvider(&recording);
        HModel h = nullptr;
        ModelInstance* inst = Make(id++, c.fixture, {0, 0, 0}, &h);
        FileSetDiskProvider(nullptr);
        ASSERT_NE(inst, nullptr);
        EXPECT_TRUE(ModelIsReady(h));
        EXPECT_EQ(inst->animData->names4014.count, 0u);
        EXPECT_EQ(inst->animData->names4006.count, 0u);
        uint32_t lines = 0;
        for (const MdlLogLine& l : MdlLogLines())
            if (l.text.find(u"leaves the content folders") != std::u16string::npos) ++lines;
        EXPECT_EQ(lines, 2u);
        for (const std::u16string& p : DiskPaths()) {
            EXPECT_EQ(p.find(u"win.ini"), std::u16string::npos);
            EXPECT_EQ(p.find(u"share"), std::u16string::npos);
            EXPECT_EQ(p.find(u".."), std::u16string::npos);
        }
    }
}

}  // namespace
