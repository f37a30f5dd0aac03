// The skill stat texts by kind, from a constant skill row built here.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmCtlSkStat.h"
#include "client/game/ConstTable.h"

namespace {

class GmCtlSkStatTest : public ControlTextTest {
protected:
    void TearDown() override {
        ConstTableReset();
        ControlTextTest::TearDown();
    }
};

std::u16string pNumber(uint32_t n) { return TextEncodeFmt(4, TEXT_PARAM_NUM1, n, TEXT_PARAM_END); }

TEST_F(GmCtlSkStatTest, ValueTextsByKind) {
    // Skill 7: adrenaline 50 (two strikes of 25), count byte 3, energy index
    // 12 (cost 25: the table runs 0-10, 15, 25, ...), health 10 percent,
    // activation 0.75 s, recharge 20 s. Skill 8 is all zeros.
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    uint32_t* row = &skills.words[7 * 40];
    row[14] = 50;
    row[13] = 3u | 12u << 8 | 10u << 16;  // bytes 52, 53, 54
    row[15] = std::bit_cast<uint32_t>(0.75f);
    row[19] = 20;
    const std::vector<uint8_t> file = MakeTableFile({skills});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    const std::u16string three(TextEncodeId(3));
    const std::u16string quarters3 =
        TextAppendFmt(TextEncodeId(1), 8, TEXT_PARAM_STR1, u"\u00BE", TEXT_PARAM_END);
    const std::u16string cases[GM_SK_STAT_KINDS] = {
        three,
        pNumber(2),
        TextEncodeFmt(858, TEXT_PARAM_TEXT1, pNumber(5).c_str(), TEXT_PARAM_END),
        pNumber(25),
        TextEncodeFmt(858, TEXT_PARAM_TEXT1, pNumber(10).c_str(), TEXT_PARAM_END),
        quarters3,
        pNumber(20),
        TextEncodeFmt(5, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_END),
        three,
        pNumber(3),
    };
    for (uint32_t k = 0; k < GM_SK_STAT_KINDS; ++k)
        EXPECT_EQ(std::u16string(GmCtlSkStatGetValueText(7, k)), cases[k]) << "kind " << k;
    // No adrenaline cost shows 0.
    EXPECT_EQ(std::u16string(GmCtlSkStatGetValueText(8, 1)), pNumber(0));
    // The tooltip names the property with the value.
    EXPECT_EQ(
        std::u16string(GmCtlSkStatGetTipText(7, 6)),
        std::u16string(TextEncodeFmt(908, TEXT_PARAM_TEXT1, pNumber(20).c_str(), TEXT_PARAM_END)));
    EXPECT_EQ(std::u16string(GmCtlSkStatGetTipText(7, 0)),
              std::u16string(TextEncodeFmt(3, TEXT_PARAM_TEXT1, three.c_str(), TEXT_PARAM_END)));
    EXPECT_EQ(GmCtlSkStatGetKind(9).image, 10u);
    EXPECT_DEATH(GmCtlSkStatGetKind(10), "");
}

}  // namespace
