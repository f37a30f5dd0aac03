// The file of a skill's picture by the account's territory.
#include <gtest/gtest.h>

#include <vector>

#include "ConstTableFixture.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/ConstTable.h"
#include "client/net/GcAccount.h"

namespace {

// Two skills are given picture files in words 35 and 36 of their rows, and each case logs in with
// another territory before asking for the file. The lookup thus depends on both the loaded table
// and the last login applied.
TEST(UiSkillImageFile, TerritoriesFiveAndSixTakeTheSecondPictureWhereSet) {
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    skills.words[20 * 40 + 35] = 5000;
    skills.words[20 * 40 + 36] = 5001;
    skills.words[21 * 40 + 35] = 6000;  // no second picture
    const std::vector<uint8_t> file = MakeTableFile({skills});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    struct Case {
        uint32_t territory, skill, file;
    };
    // Territories 4 and 7 border the special pair and still get 5000. Skill 21 has 0 in word 36,
    // so even 5 and 6 fall back to 6000.
    const Case cases[] = {{0, 20, 5000}, {4, 20, 5000}, {5, 20, 5001}, {6, 20, 5001},
                          {7, 20, 5000}, {5, 21, 6000}, {6, 21, 6000}};
    for (const Case& c : cases) {
        GcLoginAnswer a{};
        a.territory = c.territory;
        GcAccountApplyLogin(&a);
        EXPECT_EQ(UiSkillGetImageFile(c.skill), c.file) << c.territory << " " << c.skill;
    }
    GcAccountShutdown();
    ConstTableReset();
    EXPECT_DEATH(UiSkillGetImageFile(3410), "");
}

}  // namespace
