// The account statistic line over the character client's account record.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Win/AttribAccountStat.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliNames.h"

namespace {

class AttribAccountStatTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        GameSetBroadcast([](uint32_t code, uintptr_t w0, uintptr_t w1) {
            FrBroadcast(code, FrWord(w0), FrWord(w1));
        });
    }
    void TearDown() override {
        CharCliNamesShutdown();
        GameSetBroadcast(nullptr);
        ControlTextTest::TearDown();
    }
    // The value the line's statistic control shows, as set (encoded).
    static std::u16string Value(FrameId line) {
        Array<char16_t> out;
        CtlTextGet(FrGetChild(FrGetChild(line, 0), 1), &out);
        return out.Count() ? out.Data() : u"";
    }
    static std::u16string Number(int32_t v) {
        const uint32_t m = v < 0 ? uint32_t(-int64_t(v)) : uint32_t(v);
        return TextEncodeFmt(v < 0 ? 5 : 4, TEXT_PARAM_NUM1, m, TEXT_PARAM_END);
    }
};

TEST_F(AttribAccountStatTest, ValuesFollowTheAccountRecord) {
    // Values 1-6 of the record: 10, 20, 30, 0, -7, 60.
    const uint32_t values[6] = {10, 20, 30, 0, uint32_t(-7), 60};
    const FrameId early = Make(AttribAccountStat, 0, 200, 20, 5);  // before the record
    EXPECT_EQ(Value(early), u"");
    CharCliNameRecordSetAccount(u"Account", values);
    EXPECT_EQ(Value(early), Number(10));  // index 5 shows value 1
    // Index: the value it shows (3 with a 0 shows text 63456).
    const std::u16string zero(TextEncodeId(63456));
    const std::u16string expected[7] = {Number(-7), Number(20), Number(60), zero,
                                        Number(30), Number(10), Number(0)};
    FrameId lines[7];
    for (uint32_t i = 0; i < 7; ++i) {
        lines[i] = Make(AttribAccountStat, 0, 200, 20, i);
        EXPECT_EQ(Value(lines[i]), expected[i]) << "index " << i;
    }
    // The tip sits on the statistic control; index 6 has none.
    EXPECT_TRUE(FrHasTip(FrGetChild(lines[0], 0)));
    EXPECT_FALSE(FrHasTip(lines[0]));
    EXPECT_FALSE(FrHasTip(FrGetChild(lines[6], 0)));
    // A values change replaces the value; a name change leaves it.
    const uint32_t later[6] = {11, 21, 31, 4, 51, 61};
    CharCliNameRecordSetValues(later);
    EXPECT_EQ(Value(lines[3]), Number(4));
    EXPECT_EQ(Value(lines[0]), Number(51));
    CharCliNameRecordSetName(u"Renamed");
    EXPECT_EQ(Value(lines[0]), Number(51));
}

}  // namespace
