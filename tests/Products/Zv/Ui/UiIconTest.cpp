// Icon image lists: which skill icons a cell asks the skill cache for, and
// which skills carry the elite mark.

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Products/Zv/Ui/UiIcon.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"

namespace {

std::vector<uint32_t>& Loaded() {
    static std::vector<uint32_t> l;
    return l;
}

class UiIconListTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Loaded().clear();
        UiIconLoaders l{};
        l.skill = [](uint32_t skill) -> HHandle {
            Loaded().push_back(skill);
            return nullptr;
        };
        UiIconSetLoaders(&l);
    }
    void TearDown() override {
        UiIconFramesFree();
        UiIconSetLoaders(nullptr);
        ControlTest::TearDown();
        ConstTableReset();
    }
};

TEST_F(UiIconListTest, EmptySlotOptionWinsOverTheSkillAndIconsComeFromTheCache) {
    HFrameImageList list = UiIconListCreate(4, 0);
    ASSERT_NE(list, nullptr);
    const uint32_t cell = FrImageListAllocIndex(list);
    UiIconSetSkill(list, cell, 120, 4);  // empty slot: the skill's icon is not asked for
    EXPECT_TRUE(Loaded().empty());
    UiIconSetSkill(list, cell, 120, 0);
    UiIconSetSkill(list, cell, 120, 8 | 16);  // with marks: from the cache again
    UiIconSetSkill(list, cell, 0, 0);         // no skill: the empty frame only
    EXPECT_EQ(Loaded(), std::vector<uint32_t>{120});
    EXPECT_TRUE(UiIconGetCache(3).Holds(120));
    FrImageListDestroy(list);
}

TEST(UiIconMarkTest, EliteSkillsByTheirRowsFlagByte) {
    // Skill rows of 40 words; byte 16 is the first byte of word 4.
    std::vector<uint8_t> file = {'f', 'f', 'v', 'h', 8, 'C', 'T', 'V', 'R', 8,   0,   0,  0,
                                 1,   0,   0,   0,   1, 0,   0,   0,   'S', 'K', 'I', 'L'};
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i)));
    };
    put(8 + CONST_SKILL_COUNT * CONST_SKILL_ROW_WORDS * 4);
    put(CONST_SKILL_ROW_WORDS);
    put(CONST_SKILL_COUNT);
    for (uint32_t s = 0; s < CONST_SKILL_COUNT; ++s)
        for (uint32_t w = 0; w < CONST_SKILL_ROW_WORDS; ++w)
            put(w == 4 ? (s == 7 ? 4u : s == 8 ? 0x104u : s == 9 ? 0x400u : 0u) : 0u);
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    EXPECT_EQ(UiIconSkillIsMarked(7), 1u);
    EXPECT_EQ(UiIconSkillIsMarked(8), 1u);
    EXPECT_EQ(UiIconSkillIsMarked(9), 0u);  // flag 4 of the second byte
    EXPECT_EQ(UiIconSkillIsMarked(10), 0u);
    EXPECT_EQ(UiIconSkillIsMarked(0), 0u);
    EXPECT_EQ(UiIconSkillIsMarked(CONST_SKILL_COUNT), 0u);
    ConstTableReset();
}

}  // namespace
