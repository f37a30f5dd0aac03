// Mannequins: records made by index, refused indexes, dressing with the
// composite player of tools/cpsbuild's data, the drawing distance and the
// release of a figure when it is dressed again.
#include "CpsTestFixture.h"
#include "Products/Zv/Av/AvMannequin.h"

namespace {

using namespace cps_test;

class AvMannequinTest : public CpsTest {
protected:
    void SetUp() override {
        CpsTest::SetUp();
        LoadData("player.cps");
    }
    void TearDown() override {
        AvMannequinShutdown();
        CpsTest::TearDown();
    }
    // Pieces drawn for the point; the list's handles are closed here.
    static uint32_t Drawn(const Vector3& point) {
        Array<HGrModel> list;
        AvMannequinCollect(&point, &list);
        const uint32_t n = list.Count();
        for (HGrModel h : list) HandleClose(h);
        return n;
    }
};

// A player of race 0, profession 1 (every one has a skeleton and parts).
constexpr uint32_t kAppearance = 1u << 20;

TEST_F(AvMannequinTest, RecordsByIndexAndRefusedIndexes) {
    const Vector3 at{10.0f, 20.0f, 0.0f};
    const Vector2 facing{0.0f, 1.0f};
    EXPECT_EQ(AvMannequinPlace(5, &at, &facing), 1u);
    EXPECT_EQ(AvMannequinGetSlotCount(), 6u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(AvMannequinExists(i), 0u) << i;
    EXPECT_EQ(AvMannequinExists(5), 1u);
    Vector3 p{};
    Vector2 f{};
    AvMannequinGetPlace(5, &p, &f);
    EXPECT_EQ(p.y, 20.0f);
    EXPECT_EQ(f.y, 1.0f);
    // Indexes of 64 or more come from the server: refused, nothing made.
    for (uint32_t index : {64u, 65u, 0xFFFFFFFFu}) {
        EXPECT_EQ(AvMannequinPlace(index, &at, &facing), 0u);
        EXPECT_EQ(AvMannequinDress(index, kAppearance, 0, nullptr, nullptr, nullptr), 0u);
    }
    EXPECT_EQ(AvMannequinGetSlotCount(), 6u);
    // Removing an index never used does nothing.
    AvMannequinRemove(30);
    AvMannequinRemove(2);
    EXPECT_EQ(AvMannequinGetSlotCount(), 6u);
    EXPECT_EQ(AvMannequinExists(2), 0u);
}

TEST_F(AvMannequinTest, DressedFigureDrawnWithinItsDistance) {
    const Vector3 at{5000.0f, 0.0f, 0.0f};
    const Vector2 facing{1.0f, 0.0f};
    ASSERT_EQ(AvMannequinPlace(0, &at, &facing), 1u);
    ASSERT_EQ(AvMannequinDress(0, kAppearance, 0, nullptr, nullptr, nullptr), 1u);
    HModel first = AvMannequinGetModel(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ModelGetScale(first), AV_MANNEQUIN_SCALE);
    EXPECT_EQ(CpsCompositeGetCount(), 1u);
    CpsPoll(0);
    // Exactly 5000 away: not drawn; 4999 away: drawn.
    EXPECT_EQ(Drawn({0.0f, 0.0f, 0.0f}), 0u);
    EXPECT_GT(Drawn({1.0f, 0.0f, 0.0f}), 0u);
    // Dressed again: the first figure is released before the second is made.
    ASSERT_EQ(AvMannequinDress(0, kAppearance, 0, nullptr, nullptr, nullptr), 1u);
    EXPECT_EQ(CpsCompositeGetCount(), 1u);
    // Removed: no figure, the place stays.
    AvMannequinRemove(0);
    EXPECT_EQ(AvMannequinGetModel(0), nullptr);
    EXPECT_EQ(CpsCompositeGetCount(), 0u);
    EXPECT_EQ(Drawn({1.0f, 0.0f, 0.0f}), 0u);
    EXPECT_EQ(AvMannequinExists(0), 1u);
}

}  // namespace
