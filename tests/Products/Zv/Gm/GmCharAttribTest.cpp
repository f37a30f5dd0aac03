// The attribute tooltip's sections by style and the character stat label's
// name, value and tooltip, over the character client's state.
#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "LogCapture.h"
#include "Products/Zv/Gm/GmCharAttrib.h"
#include "client/game/CharCli.h"
#include "client/game/ConstChar.h"
#include "client/game/MsCli.h"

namespace {

class GmCharAttribTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        m_log = LogQueueOpen(0);
        // The character client's events reach the frames as the program sends them.
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
    }
    void TearDown() override {
        LogQueueClose(m_log);
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        MsCliShutdown();
        ControlTextTest::TearDown();
    }
    static std::u16string Tip(uint32_t agent, uint32_t attribute, uint32_t style) {
        Array<char16_t> out;
        GmTipCharAttribText(out, agent, attribute, style);
        std::u16string s(out.Data() ? out.Data() : u"");
        out.Free();
        return s;
    }
    // The expected text, written from the text ids and arguments of each line.
    static std::u16string Expect(const std::vector<EncodedText>& parts) {
        Array<char16_t> out;
        for (EncodedText p : parts) TextBufAppend(out, p);
        std::u16string s(out.Data());
        out.Free();
        return s;
    }
    static EncodedText Name(uint32_t a) { return TextEncodeId(ConstAttribGetName(a)); }
    LogQueueRec* m_log = nullptr;
};

TEST_F(GmCharAttribTest, RankAndRaisingLinesWithTheirSeparator) {
    // Agent 50, attribute 4: rank 3 bought, base 5; 4 free points, raising costs more.
    CharCliAttributeSet(50, 4, 3, 5);
    CharCliAttributeSetPoints(50, 0, 0);
    const CharCliAttribute* a = CharCliAttributeGet(50, 4);
    ASSERT_NE(a, nullptr);
    const uint32_t raise = a->cost;
    ASSERT_GT(raise, 0u);
    const std::u16string expected = Expect({
        TextEncodeFmt(708, TEXT_PARAM_NUM1, 3, TEXT_PARAM_NUM2, 5, TEXT_PARAM_TEXT1, Name(4),
                      TEXT_PARAM_END),
        TextEncodeId(2),
        TextEncodeId(2),
        TextEncodeFmt(711, TEXT_PARAM_NUM1, raise, TEXT_PARAM_NUM2, 3, TEXT_PARAM_NUM3, 4,
                      TEXT_PARAM_TEXT1, Name(4), TEXT_PARAM_END),
        TextEncodeFmt(712, TEXT_PARAM_TEXT1, Name(4), TEXT_PARAM_END),
    });
    EXPECT_EQ(Tip(50, 4, GM_TIP_ATTRIB_RANK | GM_TIP_ATTRIB_RAISE), expected);
    // Without a section bit: the name, a line break and the description.
    EXPECT_EQ(Tip(50, 4, 0),
              Expect({Name(4), TextEncodeId(2), TextEncodeId(ConstAttribGetDescription(4))}));
}

TEST_F(GmCharAttribTest, ANegativeBaseRankCountsAsZero) {
    CharCliAttributeSet(50, 7, 0, -1);
    // Rank 0 against base 0: the equal-rank line 707 with 0 for both.
    EXPECT_EQ(Tip(50, 7, GM_TIP_ATTRIB_RANK),
              Expect({TextEncodeFmt(707, TEXT_PARAM_NUM1, 0, TEXT_PARAM_NUM2, 0, TEXT_PARAM_TEXT1,
                                    Name(7), TEXT_PARAM_END)}));
    // The lowering line alone has no separator before it; in an outpost (instance
    // type 0) no note follows it, in an explorable instance note 710 does.
    CharCliAttributeSet(50, 8, 2, 2);
    const uint32_t refund = CharCliAttributeGet(50, 8)->refund;
    const EncodedText line =
        TextEncodeFmt(709, TEXT_PARAM_NUM1, refund, TEXT_PARAM_NUM2, 2, TEXT_PARAM_NUM3, 1,
                      TEXT_PARAM_TEXT1, Name(8), TEXT_PARAM_END);
    const std::u16string lineText = Expect({line});
    MsCliInstance outpost{};
    outpost.type = 0;
    MsCliSetInstance(&outpost);
    EXPECT_EQ(Tip(50, 8, GM_TIP_ATTRIB_LOWER), lineText);
    MsCliInstance explorable{};
    explorable.type = 1;
    MsCliSetInstance(&explorable);
    EXPECT_EQ(Tip(50, 8, GM_TIP_ATTRIB_LOWER),
              Expect({TextEncodeFmt(709, TEXT_PARAM_NUM1, refund, TEXT_PARAM_NUM2, 2,
                                    TEXT_PARAM_NUM3, 1, TEXT_PARAM_TEXT1, Name(8), TEXT_PARAM_END),
                      TextEncodeId(710)}));
}

TEST_F(GmCharAttribTest, AStatWithoutANameLogsAndShowsTheEmptyText) {
    const GmCharStatCreate rec{5};
    const FrameId f = Make(GmCharStatProc, 0, 200, 20, reinterpret_cast<FrWord>(&rec));
    EXPECT_NE(LogCaptureTake(m_log).find("GmCharStat has no name for stat 5."), std::string::npos);
    EXPECT_NE(FrHasTip(FrGetChild(f, 0)), 0u);
    // Named stats log nothing.
    const GmCharStatCreate named{13};
    Make(GmCharStatProc, 0, 200, 20, reinterpret_cast<FrWord>(&named));
    EXPECT_EQ(LogCaptureTake(m_log).find("GmCharStat"), std::string::npos);
}

std::u16string GmCharStatSource(FrameId text) {
    Array<char16_t> out;
    CtlTextGet(text, &out);
    std::u16string s(out.Data(), out.Count() ? out.Count() - 1 : 0);
    out.Free();
    return s;
}

TEST_F(GmCharAttribTest, AStatLabelNamesItsCounterAndFollowsItsChanges) {
    CharCliPointsSet(9, 40);
    const GmCharStatCreate rec{9};
    const FrameId f = Make(GmCharStatProc, 0, 200, 20, reinterpret_cast<FrWord>(&rec));
    const FrameId stat = FrGetChild(f, 0);
    // The stat control's label (child 0) and value (child 1, text 4 with the number).
    EXPECT_EQ(GmCharStatSource(FrGetChild(stat, 0)), std::u16string(TextEncodeId(768)));
    auto shown = [](uint32_t n) {
        return std::u16string(TextEncodeFmt(4, TEXT_PARAM_NUM1, n, TEXT_PARAM_END));
    };
    EXPECT_EQ(GmCharStatSource(FrGetChild(stat, 1)), shown(40));
    CharCliPointsSet(9, 41);
    EXPECT_EQ(GmCharStatSource(FrGetChild(stat, 1)), shown(41));
    // Another counter leaves it alone.
    CharCliPointsSet(10, 99);
    EXPECT_EQ(GmCharStatSource(FrGetChild(stat, 1)), shown(41));
}

}  // namespace
