// The local world's characters as the character model view builds them:
// its composite data and rule tables, its character models as the file
// servers send them (packed, into stream 0 of the archive) and their
// textures. The composite's model loads, plays the view's idle animation,
// has the head's attachment point the scene's marker and the portraits'
// camera look at, and draws parts over the character's whole height.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "AvTestFiles.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsData.h"
#include "Products/Zv/Pregame/UiChModel.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "client/game/ConstTable.h"

namespace {

std::vector<uint8_t> pBuilt(const char* name) {
    return av_test::ReadFixtureFile(ZV_LW_BUILT, name);
}

class UiChModelWorldTest : public av_test::MemArchiveTest {
protected:
    void SetUp() override {
        MemArchiveTest::SetUp();
        const std::vector<uint8_t> rules = pBuilt("gamerules.bin");
        ASSERT_EQ(ConstTableLoad(rules.data(), uint32_t(rules.size())), 1u);
        const std::vector<uint8_t> data = pBuilt("composites.cps");
        ASSERT_EQ(CpsDataLoadImage(data.data(), uint32_t(data.size())), 1u);
        // The manifest's rows of the characters' files.
        const struct {
            FileId id;
            const char* name;
        } files[] = {{0x3420, "char-skeleton.mdl"}, {0x3421, "char-face.mdl"},
                     {0x3422, "char-hair.mdl"},     {0x3423, "char-chest.mdl"},
                     {0x3424, "char-arms.mdl"},     {0x3425, "char-legs.mdl"},
                     {0x3426, "char-feet.mdl"},     {0x3430, "char-skin.tga"},
                     {0x3431, "char-hair.tga"},     {0x3432, "char-tunic.tga"},
                     {0x3433, "char-trousers.tga"}, {0x3434, "char-boots.tga"}};
        for (const auto& f : files)
            ASSERT_NO_FATAL_FAILURE(av_test::WriteStream(f.id, 0, pBuilt(f.name))) << f.name;
    }
    void TearDown() override {
        CpsCloseAll();
        ModelShutdown();
        GrTex2dShutdown();
        GrTexShutdown();
        GrIdShutdown();
        CpsDataShutdown();
        ConstTableReset();
        MemArchiveTest::TearDown();
    }
};

TEST_F(UiChModelWorldTest, TheCharacterLoadsAnimatesAndStandsWithItsHeadLink) {
    CUiChModel* m = UiChModelCreate();
    m->AddRef();
    const Vector3 at{100, 50, 0}, facing{0, 1, 0};
    UiChModelSetPosition(m, &at, &facing);
    UiChModelSetAppearance(m, 0);
    ASSERT_NE(m->composite, nullptr);
    ASSERT_NE(m->model, nullptr);
    Array<HHandle> drawn;
    for (int i = 0; i < 20 && (drawn.Empty() || !ModelIsReady(m->model)); ++i) {
        CpsPoll(0);
        drawn.Clear();
        UiChModelUpdate(m, 0.05f, &drawn);
    }
    ASSERT_EQ(ModelIsReady(m->model), 1u) << "the character's model never loaded";
    EXPECT_GT(drawn.Count(), 0u) << "the character draws nothing";

    // The view's idle animation (list 1) is one of the skeleton's sequences.
    uint32_t count = 0, first = 0;
    ModelFindSequence(m->model, 0x8985fc38, &count, &first);
    EXPECT_EQ(count, 1u);
    ModelSequenceInfo info{};
    ModelGetSequenceInfo(m->model, m->sequence, &info);
    EXPECT_EQ(info.animationId, 0x8985fc38u);
    EXPECT_NEAR(info.duration, 2.0f, 1e-4f);

    // The character stands at its body scale: the word's scale field 0 is
    // step 8 of 15 from 0.92 to 1.08, 0.92 + 8 x 0.16 / 15 = 1.0053333.
    const float scale = 0.92f + 8 * 0.16f / 15;
    EXPECT_NEAR(UiChModelGetScale(m), scale, 1e-4f);
    // The figure is drawn 131 design units tall and stored at 0.55 of them.
    // The head's attachment point: 118 design units above the feet (up is
    // -z), 64.9 stored; the idle pose at its start leaves the head upright.
    Array<Vector3> links;
    UiChModelGetLinkLocations(m, UI_PREGAME_MARKER_LINK, &links, nullptr);
    ASSERT_EQ(links.Count(), 1u);
    EXPECT_NEAR(links[0].x, 100.0f, 0.05f);
    EXPECT_NEAR(links[0].y, 50.0f, 0.05f);
    EXPECT_NEAR(links[0].z, -64.9f * scale, 0.05f);

    // The parts reach at least from the boots' soles at z 0 to the hair's
    // top at z -72.05 (the measure takes the parts' bounding spheres), and
    // the figure fits the pregame scene's frame: at the selection camera's
    // distance of 100 and its 75 degree diagonal field of view on a 4:3
    // screen, 2 x 100 x tan(37.5) / (5 / 3) = 92.1 units show from top to
    // bottom.
    float height = 0;
    UiChModelGetHeightRange(m, &height);
    EXPECT_GE(height, 72.05f * scale - 0.5f);
    EXPECT_LE(height, 92.0f);

    // The model's extents, from which the character views take the figure's
    // height (the game camera aims at 0.92 of it above the feet) and radius:
    // 131 design units from the soles up, 72.05 stored; the arms' prisms
    // reach 23 + 5.5 = 28.5 from the axis, 15.675 stored.
    for (uint32_t kind = 0; kind < 3; ++kind) {
        uint32_t words[3] = {};
        ModelGetExtents(m->model, kind, &words[0], &words[1], &words[2]);
        float e[3];
        std::memcpy(e, words, sizeof e);
        EXPECT_NEAR(e[1] - e[2], 72.05f, 0.01f) << "kind " << kind;
        EXPECT_NEAR(e[2], 0.0f, 0.01f) << "kind " << kind;
        EXPECT_NEAR(e[0], 15.675f, 0.01f) << "kind " << kind;
    }
    links.Free();
    drawn.Free();
    m->Release();
}

// The figure's motions: every state the game view and the character views
// choose has its sequence (the ids of the base ids for the weapon letter
// "u", 23 x base + 19 - 0x20000000), and a walk moves the legs. A quarter
// of the way into the one-second step the thighs swing 26 degrees forward
// and back with the shins straight, which puts the feet (each 56 design
// units below its hip, stored at 0.55) 2 x 56 x sin 26 x 0.55 = 27.0 units
// apart along the facing; half a second later they have changed places.
TEST_F(UiChModelWorldTest, TheFigureHasItsMotionsAndWalksOnItsLegs) {
    CUiChModel* m = UiChModelCreate();
    m->AddRef();
    const Vector3 at{0, 0, 0}, facing{0, 1, 0};
    UiChModelSetPosition(m, &at, &facing);
    UiChModelSetAppearance(m, 0);
    ASSERT_NE(m->model, nullptr);
    Array<HHandle> drawn;
    for (int i = 0; i < 20 && (drawn.Empty() || !ModelIsReady(m->model)); ++i) {
        CpsPoll(0);
        drawn.Clear();
        UiChModelUpdate(m, 0.05f, &drawn);
    }
    ASSERT_EQ(ModelIsReady(m->model), 1u);

    const struct {
        const char* motion;
        uint32_t id;
    } motions[] = {
        {"idle", 0x8985fc38},       {"combat idle", 0xd2aa1679}, {"walk", 0xc2416c88},
        {"backward", 0x7f6faa22},   {"run", 0xc2420d5a},         {"turn left", 0xd2c11dd7},
        {"turn right", 0xd50e61a1}, {"attack", 0x80318b6a},      {"cast", 0x3730e025}};
    for (const auto& c : motions) {
        uint32_t count = 0, first = 0;
        ModelFindSequence(m->model, c.id, &count, &first);
        EXPECT_EQ(count, 1u) << c.motion;
    }

    // The two lowest groups of the drawn figure are its feet (the left one
    // at -x); the stride is the left foot's y less the right one's.
    auto stride = [&](float dt) {
        drawn.Clear();
        UiChModelUpdate(m, dt, &drawn);
        std::vector<GrSphere> groups;
        for (HHandle h : drawn) {
            uint32_t n = 0;
            const GrSphere* s = GrModelGetGroupSpheres(GrModelResolve(h), &n);
            groups.insert(groups.end(), s, s + n);
        }
        EXPECT_GE(groups.size(), 15u) << "fewer groups than a skeleton of 15 bones";
        if (groups.size() < 2) return 0.0f;
        std::sort(groups.begin(), groups.end(),
                  [](const GrSphere& a, const GrSphere& b) { return a.centre[2] > b.centre[2]; });
        const GrSphere& left = groups[0].centre[0] < groups[1].centre[0] ? groups[0] : groups[1];
        const GrSphere& right = &left == &groups[0] ? groups[1] : groups[0];
        return left.centre[1] - right.centre[1];
    };
    const uint32_t walk = 0xc2416c88;
    UiChModelSetAnimations(m, 0, 1, &walk);
    UiChModelPlayAnimation(m, 0, 2);
    stride(0.0f);
    const float quarter = stride(0.25f);
    EXPECT_NEAR(std::fabs(quarter), 27.0f, 1.5f) << "the legs do not swing";
    EXPECT_NEAR(stride(0.5f), -quarter, 1.5f) << "the feet do not change places";
    drawn.Free();
    m->Release();
}

// The scene's hover marker stands on the head's point facing the way the
// point does; the character's body scale (1.0053333 here) makes the point's
// direction longer than a unit, which the marker's placement refuses.
std::vector<std::string>& pErrors() {
    static std::vector<std::string> lines;
    return lines;
}
void pSink(uint32_t level, const char16_t* text) {
    if (level != kLogError) return;
    std::string s;
    for (; *text; ++text) s += char(*text);
    pErrors().push_back(s);
}

TEST_F(UiChModelWorldTest, TheHoverMarkerTakesTheHeadPointsDirection) {
    CUiChModel* m = UiChModelCreate();
    m->AddRef();
    const Vector3 at{0, 0, 0}, facing{0, 1, 0};
    UiChModelSetPosition(m, &at, &facing);
    UiChModelSetAppearance(m, 0);
    ASSERT_NE(m->model, nullptr);
    for (int i = 0; i < 20 && !ModelIsReady(m->model); ++i) {
        CpsPoll(0);
        UiChModelUpdate(m, 0.05f, nullptr);
    }
    ASSERT_EQ(ModelIsReady(m->model), 1u);
    UiPregameState s;
    char16_t name[4];
    FileMakeName(0x3420, name);
    s.models[UI_SCENE_MARKER] = ModelCreate(name, &at, 0, nullptr);
    ASSERT_NE(s.models[UI_SCENE_MARKER], nullptr);
    pErrors().clear();
    LogAddSink(pSink);
    UiPregamePlaceCharacterMarker(&s, m);
    LogRemoveSink(pSink);
    EXPECT_EQ(pErrors(), std::vector<std::string>{});
    HandleClose(s.models[UI_SCENE_MARKER]);
    s.models[UI_SCENE_MARKER] = nullptr;
    m->Release();
}

}  // namespace
