// Events of the sequences on the mute sound device, visibility switch
// states and sound values, over the writer's 'seq-sound' model
// (tools/mdlbuild/animmodels.py): row 0 sounds at 1000 (two), 2000 (a name
// past the table) and 5000; row 1 at 0.

#include "Engine/graphics/GrBound.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrLightning.h"
#include "Engine/graphics/GrModel.h"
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
        SndDevices table{nullptr, nullptr, SndMuteDevice};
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

    std::vector<HModel> m_models;
};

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
