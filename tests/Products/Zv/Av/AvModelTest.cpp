// The agent views over real model files (tools/avbuild): ground alignment
// from the model's flags, link points and sequence event times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "AvTestFiles.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Agent/Agent.h"
#include "Engine/model/MdlInst.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvGadget.h"
#include "client/game/GdCli.h"

namespace {

constexpr FileId kAligned = 0x5A01, kUpright = 0x5A02;

std::vector<uint8_t> pReadFixture(const char* name) {
    return av_test::ReadFixtureFile(ZV_AV_FIXTURES, name);
}

class CModelView : public CAvAgent {
public:
    explicit CModelView(uint32_t agent) : CAvAgent(agent, AV_TYPE_ITEM) {}
    uint32_t Collect(uint32_t, float, Array<HGrModel>*) override { return 0; }
};

class AvModelTest : public testing::Test {
protected:
    void SetUp() override {
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        Put(kAligned, "av-aligned.mdl");
        Put(kUpright, "av-upright.mdl");
        AgWorldShutdown();
        AvInit();
    }
    void TearDown() override {
        for (HModel h : m_models) HandleClose(h);
        m_models.clear();
        AvShutdown();
        AgWorldShutdown();
        ModelShutdown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    void Put(FileId id, const char* fixture) {
        const std::vector<uint8_t> bytes = pReadFixture(fixture);
        ASSERT_FALSE(bytes.empty()) << fixture;
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(FileWrite(f, bytes.data(), uint32_t(bytes.size())), 1u);
        HandleClose(f);
    }
    HModel Create(FileId id, Vector3 at = {0.0f, 0.0f, 0.0f}) {
        char16_t name[4];
        FileMakeName(id, name);
        HModel h = ModelCreate(name, &at, 2, nullptr);
        m_models.push_back(h);
        return h;
    }
    // A view of a new agent at (x, y) facing (dx, dy), with the model.
    CModelView* View(uint32_t agent, HModel model, float dx = 1.0f, float dy = 0.0f) {
        AgAgentInfo info{};
        info.id = agent;
        info.kind = AG_KIND_CHARACTER;
        info.position = {100.0f, 200.0f, 0, 0};
        info.direction = {dx, dy};
        EXPECT_EQ(AgWorldAddAgent(&info), 1u);
        auto* v = new CModelView(agent);
        AvManagerRegister(v);
        if (model) AvAgentSetModel(v, model);
        return v;
    }
    HArchive m_archive = nullptr;
    std::vector<HModel> m_models;
};

// The basis is normalised with the table-driven roots (8 bits of mantissa,
// about 0.4 % off at worst).
void pExpectNear(const Vector3& got, const Vector3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 6e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 6e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 6e-3f) << what;
}

TEST_F(AvModelTest, TheBasisFollowsTheGroundAsTheModelOrTheTiltAsks) {
    // Facing +x on ground whose normal is n = (-0.48, -0.6, -0.64) (unit).
    // Aligned model: up = (n . f) f with z = -sqrt(1 - 0.48^2) = -0.877268,
    //   forward = (-up.z, 0, up.x) = (0.877268, 0, -0.48) (already unit).
    // Tilt flag: up = n, forward = (0.64, 0, -0.48) / 0.8 = (0.8, 0, -0.6).
    // Neither: upright.
    // The model is placed with rows y and z of (side, forward, up), side =
    // forward x up: for the tilt (-0.36, 0.8, -0.48) -> rows (0.8, 0, -0.6)
    // and (-0.48, -0.6, -0.64); for the aligned model side = (0, 1, 0) ->
    // rows (1, 0, 0) and (0, -0.48, -0.877268); upright: (1, 0, 0), (0, 0, -1).
    const struct {
        const char* what;
        FileId model;
        uint32_t tilt;
        Vector3 forward, up, rowY, rowZ;
    } cases[] = {
        {"aligned",
         kAligned,
         0,
         {0.877268f, 0.0f, -0.48f},
         {-0.48f, 0.0f, -0.877268f},
         {1.0f, 0.0f, 0.0f},
         {0.0f, -0.48f, -0.877268f}},
        {"upright",
         kUpright,
         0,
         {1.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, -1.0f},
         {1.0f, 0.0f, 0.0f},
         {0.0f, 0.0f, -1.0f}},
        {"tilted",
         kUpright,
         1,
         {0.8f, 0.0f, -0.6f},
         {-0.48f, -0.6f, -0.64f},
         {0.8f, 0.0f, -0.6f},
         {-0.48f, -0.6f, -0.64f}},
        {"tilt over alignment",
         kAligned,
         1,
         {0.8f, 0.0f, -0.6f},
         {-0.48f, -0.6f, -0.64f},
         {0.8f, 0.0f, -0.6f},
         {-0.48f, -0.6f, -0.64f}},
    };
    uint32_t agent = 1;
    for (const auto& c : cases) {
        HModel model = Create(c.model);
        ASSERT_EQ(ModelIsReady(model), 1u) << c.what;
        CModelView* v = View(agent++, model);
        EXPECT_EQ(AvAgentIsGroundAligned(v), c.model == kAligned ? 1u : 0u) << c.what;
        v->groundNormal = {-0.48f, -0.6f, -0.64f};
        if (c.tilt) AvAgentSetGroundTilt(v, 1);
        // A new position makes the update rebuild the basis (no map: the
        // ground query fails and the stored normal stays).
        AgPosition p{101.0f, 200.0f, 0, 0};
        AgVector2 vel{0.0f, 0.0f}, dir{1.0f, 0.0f};
        ASSERT_EQ(AgAgentSetMotion(v->agentId, &p, &vel, &dir), 1u);
        AvFrame(0.01f);
        pExpectNear(v->forward, c.forward, c.what);
        pExpectNear(v->up, c.up, c.what);
        const ModelInstance* inst = MDL_RESOLVE(model);
        pExpectNear(inst->forward, c.rowY, c.what);
        pExpectNear(inst->up, c.rowZ, c.what);
    }
}

TEST_F(AvModelTest, LinkPointsOfTheModelOrTheViewsMiddle) {
    // Before the model is posed its link points are its position.
    HModel model = Create(kUpright, {10.0f, 20.0f, 30.0f});
    Vector3 at{};
    EXPECT_EQ(AvUtilGetLinkPoint(model, 0x31, &at), 1u);
    pExpectNear(at, {10.0f, 20.0f, 30.0f}, "link 0x31");
    at = {5.0f, 5.0f, 5.0f};
    EXPECT_EQ(AvUtilGetLinkPoint(model, 0x77, &at), 0u);
    pExpectNear(at, {0.0f, 0.0f, 0.0f}, "no link 0x77");
    // Two points of 0x31 exist, one of 0x32: a count above that fails and
    // leaves the output alone.
    const struct {
        uint32_t link, count, found;
    } cases[] = {{0x31, 2, 1}, {0x31, 3, 0}, {0x32, 1, 1}, {0x32, 2, 0}, {0x77, 1, 0}};
    for (const auto& c : cases) {
        Vector3 out[3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
        EXPECT_EQ(AvUtilGetLinkPoints(model, c.link, c.count, out), c.found) << c.link;
        const Vector3 want = c.found ? Vector3{10.0f, 20.0f, 30.0f} : Vector3{-1, -1, -1};
        for (uint32_t i = 0; i < c.count; ++i) pExpectNear(out[i], want, "points");
    }
    // A view's link point comes from the model only once it has been drawn;
    // before, it is the middle of its cylinder: z - height / 2. The view
    // places the model at its own point (100, 200, 0) and then moves to z -4.
    CModelView* v = View(1, model);
    v->extents[1][1] = 80.0f;
    v->position = {100.0f, 200.0f, -4.0f};
    AvAgentGetLinkPoint(v, 0x31, &at);
    pExpectNear(at, {100.0f, 200.0f, -44.0f}, "not drawn");
    v->flags |= AV_FLAG_DRAWN;
    AvAgentGetLinkPoint(v, 0x31, &at);
    pExpectNear(at, {100.0f, 200.0f, 0.0f}, "drawn");
    AvAgentGetLinkPoint(v, 0x77, &at);
    pExpectNear(at, {100.0f, 200.0f, -44.0f}, "drawn, no such link");
}

TEST_F(AvModelTest, EventTimesOfASequence) {
    // The fixture's sequence 0 has events (0.2 s, 5), (0.45 s, 9), (0.7 s, 5):
    // ticks of 10 microseconds.
    HModel model = Create(kUpright);
    ASSERT_EQ(ModelIsReady(model), 1u);
    const int32_t index = AvSeqFind(model, 0x7001, 1);
    ASSERT_EQ(index, 0);
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        int32_t index;
        uint32_t event;
        float time;
    } cases[] = {{0, 5, 0.2f}, {0, 9, 0.45f}, {0, 6, inf}, {-1, 5, inf}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AvSeqEventTime(model, c.index, c.event), c.time) << c.event;
    EXPECT_FLOAT_EQ(AvSeqDuration(model, 0), 1.0f);
}

}  // namespace

namespace {

TEST_F(AvModelTest, GadgetViewDrawsItsRowsModel) {
    // The gadget row names the upright model at 50 %.
    GdCliGadgetRowRec row{};
    row.modelFileId = kUpright;
    row.flags = 2;
    row.scalePercent = 50;
    GdCliGadgetSetRow(9, &row);
    AgAgentInfo info{};
    info.id = 70;
    info.kind = AG_KIND_GADGET;
    info.direction = {1.0f, 0.0f};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    const Vector3 eye{0.0f, -100.0f, -50.0f}, at{0.0f, 0.0f, 0.0f};
    AvSetCamera(&eye, &at);
    AvCreateGadgetView(70, 9);
    CAvGadget* g = AvGetGadget(70);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->model, nullptr);
    EXPECT_EQ(g->scale, 0.5f);
    EXPECT_EQ(ModelGetScale(g->model), 0.5f);
    Array<HGrModel> pieces;
    EXPECT_EQ(g->Collect(1, 0.01f, &pieces), 0u);  // not visible
    EXPECT_EQ(pieces.Count(), 0u);
    EXPECT_EQ(g->Collect(0, 0.01f, &pieces), 1u);
    EXPECT_GT(pieces.Count(), 0u);
    EXPECT_TRUE(g->flags & AV_FLAG_DRAWN);
    for (HGrModel h : pieces) HandleClose(h);
    AvRemoveGadgetView(70);
    GdCliShutdown();
}

}  // namespace
