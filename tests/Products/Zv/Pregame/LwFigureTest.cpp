// The local world's monsters and NPC as the model reader takes them: each
// packed file (stream 0 of the archive, as the file servers send it) loads
// with its atlas, holds a sequence for every motion the agent views choose,
// and its walk swings the legs. A quarter of the way into the one-second
// walk the legs stand at their full swing with straight lower joints, and
// half a second later at the opposite one, so each foot moves twice its
// leg's length from the hip to the foot's middle times the sine of the
// swing along the facing:
//   wolf      24.5 units, 24 degrees        2 x 24.5 x sin 24 = 19.9
//   golem     56 design units at 0.825, 26  2 x 46.2 x sin 26 = 40.5
//   merchant  56 design units at 0.55, 26   2 x 30.8 x sin 26 = 27.0
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AvTestFiles.h"
#include "Base/rtl/File.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/Model.h"

namespace {

class LwFigureTest : public av_test::MemArchiveTest {
protected:
    // Stores a built figure and its atlas as the file servers send them, and
    // makes a ready model of it at the origin, facing +y.
    void Load(FileId model, FileId atlas, const char* file, const char* picture, HModel* out) {
        ASSERT_NO_FATAL_FAILURE(
            av_test::WriteStream(model, 0, av_test::ReadFixtureFile(ZV_LW_BUILT, file)));
        ASSERT_NO_FATAL_FAILURE(
            av_test::WriteStream(atlas, 0, av_test::ReadFixtureFile(ZV_LW_BUILT, picture)));
        char16_t name[8];
        FileMakeName(model, name);
        const Vector3 origin{0, 0, 0}, facing{0, 1, 0};
        HModel m = ModelCreate(name, &origin, 0, nullptr);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(ModelIsReady(m), 1u);
        ModelSetPosition(m, &origin, &facing);
        *out = m;
    }
    void TearDown() override {
        ModelShutdown();
        GrTex2dShutdown();
        GrTexShutdown();
        GrIdShutdown();
        MemArchiveTest::TearDown();
    }
};

// The y of the centres of a figure's lowest groups (its feet): left to
// right, and on each side hind to front (a swing moves no foot past another).
std::vector<float> pFeet(HModel model, float dt, size_t feet) {
    Array<HGrModel> drawn;
    ModelUpdate(model, &drawn, dt, 0);
    std::vector<GrSphere> groups;
    for (HGrModel h : drawn) {
        uint32_t n = 0;
        const GrSphere* s = GrModelGetGroupSpheres(GrModelResolve(h), &n);
        groups.insert(groups.end(), s, s + n);
    }
    drawn.Free();
    std::vector<float> y;
    if (groups.size() < feet) return y;
    std::sort(groups.begin(), groups.end(),
              [](const GrSphere& a, const GrSphere& b) { return a.centre[2] > b.centre[2]; });
    groups.resize(feet);
    // Left to right (to a tenth of a unit), then hind to front.
    std::sort(groups.begin(), groups.end(), [](const GrSphere& a, const GrSphere& b) {
        const long ax = std::lround(a.centre[0] * 10), bx = std::lround(b.centre[0] * 10);
        return ax != bx ? ax < bx : a.centre[1] < b.centre[1];
    });
    for (const GrSphere& g : groups) y.push_back(g.centre[1]);
    return y;
}

TEST_F(LwFigureTest, MonstersAndTheMerchantLoadWithTheirMotionsAndWalk) {
    const struct {
        FileId model, atlas;
        const char *file, *picture;
        size_t feet;
        float step;
    } figures[] = {
        {0x3440, 0x3448, "creature-wolf.mdl", "creature-wolf.tga", 4, 19.9f},
        {0x3441, 0x3449, "creature-golem.mdl", "creature-golem.tga", 2, 40.5f},
        {0x3442, 0x344A, "npc-merchant.mdl", "npc-merchant.tga", 2, 27.0f},
    };
    // The base ids' sequences for the weapon letter "u" (23 x base + 19 -
    // 0x20000000): idle, walk, run, turning left and right, attack, cast,
    // and the hit reaction's two flinches (bases 0x338019b5, 0x36738a6d).
    const uint32_t motions[] = {0x8985fc38, 0xc2416c88, 0xc2420d5a, 0xd2c11dd7, 0xd50e61a1,
                                0x80318b6a, 0x3730e025, 0x80824f56, 0xc4616fde};
    const uint32_t walk = 0xc2416c88;
    for (const auto& f : figures) {
        SCOPED_TRACE(f.file);
        HModel m = nullptr;
        ASSERT_NO_FATAL_FAILURE(Load(f.model, f.atlas, f.file, f.picture, &m));
        for (uint32_t id : motions) {
            uint32_t count = 0, first = 0;
            ModelFindSequence(m, id, &count, &first);
            EXPECT_EQ(count, 1u) << std::hex << id;
        }
        ModelSetSequenceById(m, walk, MDL_PLAY_CUT);
        pFeet(m, 0.0f, f.feet);
        const std::vector<float> quarter = pFeet(m, 0.25f, f.feet);
        const std::vector<float> later = pFeet(m, 0.5f, f.feet);
        ASSERT_EQ(quarter.size(), f.feet);
        ASSERT_EQ(later.size(), f.feet);
        for (size_t k = 0; k < f.feet; ++k)
            EXPECT_NEAR(std::fabs(quarter[k] - later[k]), f.step, 1.5f) << "foot " << k;
        HandleClose(m);
    }
}

// The highest centre of a figure's groups above the ground (up is -z), after
// dt seconds more of its sequence; also the lowest, below the ground.
void pSpan(HModel model, float dt, float* top, float* sunk) {
    Array<HGrModel> drawn;
    ModelUpdate(model, &drawn, dt, 0);
    *top = 0;
    *sunk = 0;
    for (HGrModel h : drawn) {
        uint32_t n = 0;
        const GrSphere* s = GrModelGetGroupSpheres(GrModelResolve(h), &n);
        for (uint32_t i = 0; i < n; ++i) {
            *top = std::max(*top, -s[i].centre[2]);
            *sunk = std::max(*sunk, s[i].centre[2]);
        }
    }
    drawn.Free();
}

// A death: the dying state plays the sequence of base 0x30213bc4 (lettered
// "u": 23 x base + 19 - 0x20000000 = 0x32fc5eaf) once, and the dead state
// shows its last frame (from the end, cut, once). Standing at its start, the
// figure lies at its end: every part's centre lower than 60 percent of the
// standing figure's highest (the golem, on its side, still reaches up by its
// arm: (62 - 28 + 34) x 0.825 = 56 of its 99), none of them sunk into the ground.
TEST_F(LwFigureTest, MonstersAndTheMerchantFallWhenTheyDieAndLieDead) {
    const struct {
        FileId model, atlas;
        const char *file, *picture;
    } figures[] = {
        {0x3440, 0x3448, "creature-wolf.mdl", "creature-wolf.tga"},
        {0x3441, 0x3449, "creature-golem.mdl", "creature-golem.tga"},
        {0x3442, 0x344A, "npc-merchant.mdl", "npc-merchant.tga"},
    };
    constexpr uint32_t kDying = 0x32fc5eaf;
    for (const auto& f : figures) {
        SCOPED_TRACE(f.file);
        HModel m = nullptr;
        ASSERT_NO_FATAL_FAILURE(Load(f.model, f.atlas, f.file, f.picture, &m));
        uint32_t count = 0, first = 0;
        ModelFindSequence(m, kDying, &count, &first);
        ASSERT_EQ(count, 1u) << "no dying sequence";
        ModelSetSequence(m, first, MDL_PLAY_CUT | MDL_PLAY_ONCE);
        float standing = 0, lying = 0, sunk = 0;
        pSpan(m, 0.0f, &standing, &sunk);
        pSpan(m, 1.0f, &lying, &sunk);
        EXPECT_LT(lying, 0.6f * standing) << "standing " << standing;
        EXPECT_LT(sunk, 3.0f);
        ModelSetSequence(m, first, MDL_PLAY_FROM_END | MDL_PLAY_CUT | MDL_PLAY_ONCE);
        pSpan(m, 0.0f, &lying, &sunk);
        EXPECT_LT(lying, 0.6f * standing) << "the dead state does not lie";
        HandleClose(m);
    }
}

}  // namespace
