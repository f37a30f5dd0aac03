// Sequences on instances of the writer's 'seq' model (tools/mdlbuild/animmodels.py):
// rows (animation id: start..end, loop start) 0 = 10: 0..100000,
// 1 = 20: 100000..150000, 2 = 20: 150000..160000, 3 = 30: still at 200000,
// 4 = 40: 300000..320000 looping from 20000 (nothing to loop),
// 5 = 50: 400000..500000 looping from 50000.

#include "Engine/graphics/GrModel.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/Model.h"
#include "MdlGrFixture.h"

namespace {

class MdlSeqTest : public MdlGrTest {
protected:
    void TearDown() override {
        for (HModel h : m_models) HandleClose(h);
        ModelShutdown();
        MdlGrTest::TearDown();
    }
    HModel Create(FileId id, const std::string& fixture) {
        const std::vector<uint8_t> bytes = MdlFixtureBytes(fixture);
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, &error);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
        char16_t name[4];
        FileMakeName(id, name);
        const Vector3 origin = {0, 0, 0};
        HModel h = ModelCreate(name, &origin, MDL_FLAG_NO_IMPOSTOR, nullptr);
        m_models.push_back(h);
        return h;
    }
    // A seq instance whose blends have run out, playing row 0 at its start.
    ModelInstance* Fresh(HModel* handle = nullptr) {
        HModel h = Create(0x3400 + static_cast<FileId>(m_models.size()), "seq");
        if (handle) *handle = h;
        ModelInstance* inst = MDL_RESOLVE(h);
        EXPECT_EQ(inst->animData->sequenceCount, 6u);
        return inst;
    }
    const ModelSequence* Row(const ModelInstance* inst, uint32_t k) {
        return inst->animData->sequences + k;
    }

    std::vector<HModel> m_models;
};

}  // namespace

TEST_F(MdlSeqTest, PlayFlagsChooseTheStartTheFadeAndTheKeep) {
    const struct {
        uint32_t flags;
        int32_t time;           // of current after the call
        int32_t blendDuration;  // 0: cut
    } cases[] = {
        {0, 100000, 20000},
        {MDL_PLAY_FROM_END, 150000, 20000},
        {MDL_PLAY_CUT, 100000, 0},
        {MDL_PLAY_ONCE | MDL_PLAY_CUT | MDL_PLAY_FROM_END, 150000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        HModel h;
        ModelInstance* inst = Fresh(&h);
        ModelSetSequence(h, 1, c.flags);
        EXPECT_EQ(inst->current.sequence, Row(inst, 1));
        EXPECT_EQ(inst->current.playFlags, c.flags);
        EXPECT_EQ(inst->current.time, c.time);
        EXPECT_EQ(inst->blendDuration, c.blendDuration);
        if (c.blendDuration) {
            // The fade starts from what played before: row 0 at its start.
            EXPECT_EQ(inst->previous.sequence, Row(inst, 0));
            EXPECT_EQ(inst->blendElapsed, 0);
            EXPECT_EQ(inst->blendWeight, 1.0f);
        }
        EXPECT_TRUE(inst->flags & MDL_FLAG_DIRTY);
    }
    // Keep on the row already playing: only the flags change.
    HModel h;
    ModelInstance* inst = Fresh(&h);
    ModelSetSequence(h, 1, MDL_PLAY_CUT);
    inst->current.time = 123456;
    ModelSetSequence(h, 1, MDL_PLAY_KEEP | MDL_PLAY_ONCE);
    EXPECT_EQ(inst->current.time, 123456);
    EXPECT_EQ(inst->current.playFlags, uint32_t(MDL_PLAY_KEEP | MDL_PLAY_ONCE));
    EXPECT_EQ(inst->blendDuration, 0);
}

TEST_F(MdlSeqTest, PlayStatesLoopStopAndFreeze) {
    ModelInstance* inst = Fresh();
    const struct {
        uint32_t row, flags;
        int32_t from, dt;
        bool animates;
        int32_t time;
    } cases[] = {
        // 160000 wraps to (160000 - 100000) mod 50000 + 100000.
        {1, 0, 100000, 60000, true, 110000},
        {1, 0, 120000, 10000, true, 130000},
        // Looping back past the start: end - (end - t1) mod len.
        {1, 0, 100000, -60000, true, 140000},
        {1, MDL_PLAY_ONCE, 140000, 20000, true, 150000},
        {1, MDL_PLAY_ONCE, 150000, 10, false, 150000},
        {1, MDL_PLAY_FROZEN, 120000, 5000, true, 120000},
        {3, MDL_PLAY_FROZEN, 200000, 5000, false, 200000},
        {3, 0, 200000, 5000, false, 205000},
        // Loop start 20000 of a row 20000 long: nothing to loop, play once.
        {4, 0, 310000, 30000, true, 320000},
        {4, 0, 320000, 30000, false, 320000},
        // Loop start 50000: (520000 - 450000) mod 50000 + 450000.
        {5, 0, 400000, 120000, true, 470000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row * 1000 + c.dt);
        ModelPlayState s = {c.flags, c.from, Row(inst, c.row)};
        EXPECT_EQ(pAdvancePlayState(inst, &s, c.dt), c.animates);
        EXPECT_EQ(s.time, c.time);
    }
}

TEST_F(MdlSeqTest, CrossFadesOverlaysAndTheLoopSeamWeighThePreviousState) {
    HModel h;
    ModelInstance* inst = Fresh(&h);
    // A play fades over 20000 ticks: the previous weight falls from 1.
    ModelSetSequence(h, 1, 0);
    EXPECT_FLOAT_EQ(pAdvanceSequences(inst, 5000), 0.75f);
    // A second play while the weight is 0.75 keeps the first fade's source.
    ModelSetSequence(h, 5, 0);
    EXPECT_EQ(inst->previous.sequence, Row(inst, 0));
    EXPECT_EQ(inst->current.sequence, Row(inst, 5));
    EXPECT_FLOAT_EQ(pAdvanceSequences(inst, 10000), 0.25f);
    // Once the weight is below 0.5 a play starts a new fade from the current row.
    ModelSetSequence(h, 1, 0);
    EXPECT_EQ(inst->previous.sequence, Row(inst, 5));
    EXPECT_EQ(inst->blendElapsed, 0);
    // The fade ends after its duration.
    pAdvanceSequences(inst, 20000);
    EXPECT_EQ(inst->blendDuration, 0);

    // The seam of row 0 (100000 long, no loop start): 5000 after its start
    // the end blends in with 0.5 - 5000 x 0.00005; 3000 before its end the
    // start with 0.5 - 3000 x 0.00005.
    ModelSetSequence(h, 0, MDL_PLAY_CUT);
    inst->current.playFlags = 0;
    EXPECT_FLOAT_EQ(pAdvanceSequences(inst, 5000), 0.25f);
    EXPECT_EQ(inst->previous.time, 100000);
    EXPECT_EQ(inst->blendWeight, 0.0f);
    inst->current.time = 90000;
    EXPECT_FLOAT_EQ(pAdvanceSequences(inst, 7000), 0.35f);
    EXPECT_EQ(inst->previous.time, 0);
    // In the middle of the row nothing blends.
    EXPECT_FLOAT_EQ(pAdvanceSequences(inst, 53000), 0.0f);
    // A row of 10000 ticks gets no seam, nor one with a loop start, nor a
    // play-once row.
    for (uint32_t row : {2u, 5u}) {
        ModelSetSequence(h, row, MDL_PLAY_CUT);
        inst->current.playFlags = 0;
        EXPECT_EQ(pAdvanceSequences(inst, 1000), 0.0f) << row;
    }
    ModelSetSequence(h, 0, MDL_PLAY_CUT | MDL_PLAY_ONCE);
    EXPECT_EQ(pAdvanceSequences(inst, 1000), 0.0f);

    // An overlay of row 5 for 1 s with ramps of 0.2 s at weight 0.5: 10000
    // ticks in, (1 - 10000 / 20000) x 0.5; in its middle 0.5.
    ModelBlendSequence(h, 5, 0.0f, 1.0f, 0.2f, 0.2f, 0.5f);
    EXPECT_TRUE(inst->flags & MDL_FLAG_OVERLAY_BLEND);
    EXPECT_EQ(inst->previous.sequence, Row(inst, 5));
    EXPECT_EQ(inst->previous.playFlags, 0u);
    EXPECT_FLOAT_EQ(pAdvanceSequences(inst, 10000), 0.25f);
    EXPECT_FLOAT_EQ(pAdvanceSequences(inst, 40000), 0.5f);
    // A second overlay while one runs is ignored.
    ModelBlendSequence(h, 1, 0.0f, 1.0f, 0.2f, 0.2f, 0.5f);
    EXPECT_EQ(inst->previous.sequence, Row(inst, 5));
    // A play during it (weight 0.5, not below 0.5) leaves the overlay.
    ModelSetSequence(h, 1, 0);
    EXPECT_EQ(inst->blendDuration, 100000);
    pAdvanceSequences(inst, 50000);
    EXPECT_FALSE(inst->flags & MDL_FLAG_OVERLAY_BLEND);
    EXPECT_EQ(inst->blendDuration, 0);
}

TEST_F(MdlSeqTest, LookupsAliasesAndInfo) {
    HModel h;
    ModelInstance* inst = Fresh(&h);
    uint32_t count = 9, first = 9;
    ModelFindSequence(h, 20, &count, &first);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(first, 1u);
    ModelFindSequence(h, 25, &count, &first);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(first, 3u);

    const uint32_t pairs[][2] = {{99, 20}, {98, 77}, {97, 0xFFFFFFFF}, {77, 50}};
    ModelSetAnimationAliases(4, pairs);
    const struct {
        uint32_t id, row;
    } cases[] = {{20, 1}, {99, 1}, {98, 0}, {97, 0}, {77, 5}, {12345, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(pModelFindSequenceById(inst, c.id), Row(inst, c.row));
    }
    ModelSetSequenceById(h, 99, MDL_PLAY_CUT);
    EXPECT_EQ(inst->current.sequence, Row(inst, 1));

    Array<uint32_t> ids;
    ModelGetAnimationIds(h, &ids);
    EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.end()),
              (std::vector<uint32_t>{10, 20, 20, 30, 40, 50}));
    ModelSequenceInfo info;
    ModelGetSequenceInfo(h, 1, &info);
    EXPECT_EQ(info.animationId, 20u);
    EXPECT_FLOAT_EQ(info.duration, 0.5f);
    EXPECT_EQ(info.flags, 0x101u);
    // Past the table: logged, row 0.
    ModelGetSequenceInfo(h, 6, &info);
    EXPECT_EQ(info.animationId, 10u);
    EXPECT_FLOAT_EQ(info.duration, 1.0f);
    EXPECT_TRUE(Logged(u"Attempt to query invalid sequence 6 on model 0x003400"));
    uint32_t tags = 9;
    EXPECT_EQ(ModelGetSequenceExtra(h, 6, &tags), nullptr);
    EXPECT_EQ(tags, 0u);
}

TEST_F(MdlSeqTest, ModelWithoutSequencesIgnoresPlaysAndReportsZeros) {
    HModel h = Create(0x3480, "skel-no-sequences");
    ModelInstance* inst = MDL_RESOLVE(h);
    ASSERT_EQ(inst->animData->sequenceCount, 0u);
    ModelSetSequence(h, 3, 0);
    ModelSetSequenceById(h, 10, 0);
    ModelBlendSequence(h, 3, 0.0f, 1.0f, 0.1f, 0.1f, 1.0f);
    ModelAddLayer(h, 10, 1.0f, 0);
    EXPECT_EQ(inst->current.sequence, nullptr);
    EXPECT_FALSE(inst->flags & MDL_FLAG_OVERLAY_BLEND);
    EXPECT_EQ(inst->layers.Count(), 0u);
    ModelSequenceInfo info = {7, 7.0f, 7};
    ModelGetSequenceInfo(h, 0, &info);
    EXPECT_EQ(info.animationId, 0u);
    EXPECT_EQ(info.duration, 0.0f);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_TRUE(Logged(u"Attempt to query invalid sequence 0"));
}

TEST_F(MdlSeqTest, LayersComeFromDeformerGroupsAndEndWithTheirRows) {
    HModel h;
    ModelInstance* inst = Fresh(&h);
    // Group (10, 0) lists deformers 2 and 1: layers on deformers 0 and 1,
    // sorted, the weight clamped to 1.
    ModelAddLayer(h, 10, 2.0f, MDL_PLAY_ONCE);
    ASSERT_EQ(inst->layers.Count(), 2u);
    EXPECT_EQ(inst->layers[0].deformer, 0u);
    EXPECT_EQ(inst->layers[1].deformer, 1u);
    EXPECT_EQ(inst->layers[0].weight, 1.0f);
    EXPECT_EQ(inst->layers[0].state.time, 0);
    ModelSetLayerPosition(h, 10, 0.25f);
    EXPECT_EQ(inst->layers[1].state.time, 25000);
    // A weight change reaches every layer of the row, within [0, 1].
    const struct { float asked, kept; } weights[] = {{0.3f, 0.3f}, {1.5f, 1.0f}, {-0.2f, 0.0f}};
    for (const auto& w : weights) {
        ModelSetLayerWeight(h, 10, w.asked);
        EXPECT_EQ(inst->layers[0].weight, w.kept) << w.asked;
        EXPECT_EQ(inst->layers[1].weight, w.kept) << w.asked;
    }
    ModelSetLayerWeight(h, 777, 0.5f);  // no row: nothing changes
    EXPECT_EQ(inst->layers[0].weight, 0.0f);
    // Adding the row again restarts its layers.
    ModelAddLayer(h, 10, 0.5f, MDL_PLAY_ONCE);
    EXPECT_EQ(inst->layers.Count(), 2u);
    EXPECT_EQ(inst->layers[1].state.time, 0);
    // Group (20, 0) does not exist; id 777 has no row.
    ModelAddLayer(h, 20, 1.0f, 0);
    ModelAddLayer(h, 777, 1.0f, 0);
    EXPECT_EQ(inst->layers.Count(), 2u);
    EXPECT_TRUE(Logged(u"model 0x003400 has no deformers for sequence 0x14:0"));
    EXPECT_TRUE(Logged(u"model 0x003400 has no deformers for sequence 0x309"));
    // Played once, the layers go when their row ends.
    pAdvanceSequences(inst, 99999);
    EXPECT_EQ(inst->layers.Count(), 2u);
    pAdvanceSequences(inst, 1);
    pAdvanceSequences(inst, 1);
    EXPECT_EQ(inst->layers.Count(), 0u);
    ModelAddLayer(h, 10, 1.0f, 0);
    ModelRemoveLayer(h, 10);
    EXPECT_EQ(inst->layers.Count(), 0u);
}

TEST_F(MdlSeqTest, ChildrenFollowAndTheKeepLinkKeepsItsTime) {
    HModel parent, keep, plain, own;
    ModelInstance* p = Fresh(&parent);
    ModelInstance* k = Fresh(&keep);
    ModelInstance* c = Fresh(&plain);
    ModelInstance* o = Fresh(&own);
    ModelLink(parent, kMdlSeqKeepTimeLinkId, keep, 0);
    ModelLink(parent, 5, plain, 0);
    ModelLink(parent, 5, own, MDL_LINK_OWN_SEQUENCE);
    for (ModelInstance* child : {k, c, o}) child->current.time = 1234;
    // The parent plays row 0 again: the child on link 36543 keeps its time,
    // the plain child restarts, the one with its own sequence is left alone.
    ModelSetSequence(parent, 0, 0);
    EXPECT_EQ(p->current.time, 0);
    EXPECT_EQ(k->current.time, 1234);
    EXPECT_TRUE(k->current.playFlags & MDL_PLAY_KEEP);
    EXPECT_EQ(c->current.time, 0);
    EXPECT_EQ(o->current.time, 1234);
    // Another id reaches both followers.
    ModelSetSequenceById(parent, 50, MDL_PLAY_CUT);
    EXPECT_EQ(k->current.sequence, Row(k, 5));
    EXPECT_EQ(c->current.sequence, Row(c, 5));
    EXPECT_EQ(o->current.sequence, Row(o, 0));
}

TEST_F(MdlSeqTest, PoseFollowsTheTracksThroughACrossFade) {
    // The bone's x is t / 1000 on the data's time line; link location 36543
    // sits on it at its origin.
    HModel h;
    ModelInstance* inst = Fresh(&h);
    ASSERT_TRUE(inst->flags & MDL_FLAG_READY);
    Array<HGrModel> list;
    auto boneX = [&] {
        return GrModelGetSlotTransform(GrModelResolve(inst->grModel), 0)->rows[0][3];
    };
    const struct {
        uint32_t row, flags;  // played first, or none (99)
        float seconds;
        float x;
    } steps[] = {
        {1, MDL_PLAY_CUT, 0.0f, 100.0f},
        {99, 0, 0.25f, 125.0f},
        // Into row 5 with a fade: 5000 ticks later the current row is at
        // 405000 and the previous at 130000 with weight 0.75:
        // 0.25 x 405 + 0.75 x 130.
        {5, 0, 0.05f, 198.75f},
        // The fade over, row 5 alone at 420000.
        {99, 0, 0.15f, 420.0f},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.x);
        if (s.row != 99) ModelSetSequence(h, s.row, s.flags);
        list.Clear();
        ModelUpdate(h, &list, s.seconds, 0);
        EXPECT_NEAR(boneX(), s.x, 1e-3f);
        ASSERT_EQ(inst->linkSlots[0].linkId, kMdlSeqKeepTimeLinkId);
        EXPECT_NEAR(inst->linkSlots[0].position.x, s.x, 1e-3f);
    }
    EXPECT_TRUE(ModelIsPosed(h));
}
