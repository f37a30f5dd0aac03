// The agent label: which profession text a pair takes, an empty label for
// no agent, the profession line of a character from its data, the level
// left out with style 0x400, and frozen texts that wait for unfreezing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Base/rtl/Array.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Gm/AtText.h"
#include "Products/Zv/Gm/GmAgentIcon.h"
#include "client/game/CharCli.h"
#include "client/game/ConstChar.h"

namespace {

TEST(GmAgentIconRules, ProfessionTextOfAPair) {
    const struct {
        uint32_t primary, secondary;
        int32_t level;
        uint32_t text;
    } cases[] = {
        {1, 2, 20, 826}, {1, 2, -1, 826}, {3, 0, 20, 825}, {0, 0, 20, 705}, {0, 0, -1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GmAgentIconProfessionText(c.primary, c.secondary, c.level), c.text)
            << c.primary << " " << c.secondary << " " << c.level;
}

std::u16string IconLine(FrameId icon, uint32_t child) {
    Array<char16_t> out;
    FrSendMsg(FrGetChild(icon, child), CTLTEXTML_GETENCODED, 0, reinterpret_cast<FrWord>(&out));
    return out.Count() ? std::u16string(out.Data()) : std::u16string();
}
std::u16string IconEncoded(EncodedText t) { return std::u16string(t); }

class GmAgentIconTest : public ControlTextTest {
protected:
    void TearDown() override {
        ControlTextTest::TearDown();
        AvCharDataShutdown();
    }
};

TEST_F(GmAgentIconTest, ProfessionLineFreezingAndNoAgent) {
    IAgentView::CCharData* d = AvCharDataGet(12);
    d->level = 20;
    d->primaryProfession = 3;
    const FrameId icon = Make(GmAgentIconCtl, GM_ICON_CHARACTER | GM_ICON_NO_NAME, 200, 20);
    EXPECT_EQ(FrGetChild(icon, GM_ICON_CHILD_NAME), 0u);
    FrSendMsg(icon, GM_ICON_SHOW_AGENT, 12, 0);
    // Text 825 with nested text 10 = the primary's short name, number 1 = 20.
    Array<char16_t> shortName;
    TextBufSetId(shortName, ConstCharGetProfessionShortName(3));
    const std::u16string expected = IconEncoded(TextEncodeFmt(
        825, TEXT_PARAM_TEXT1, shortName.Data(), TEXT_PARAM_NUM1, 20, TEXT_PARAM_END));
    EXPECT_EQ(IconLine(icon, GM_ICON_CHILD_PROFESSION), expected);
    // Frozen: a level change waits until the label is enabled again.
    FrSendMsg(icon, GM_ICON_ENABLE, 0, 0);
    d->level = 21;
    const uint32_t level[2] = {12, 21};
    FrBroadcast(AV_EVENT_LEVEL, reinterpret_cast<FrWord>(level), 2);
    EXPECT_EQ(IconLine(icon, GM_ICON_CHILD_PROFESSION), expected);
    FrSendMsg(icon, GM_ICON_ENABLE, 1, 0);
    const std::u16string at21 = IconEncoded(TextEncodeFmt(825, TEXT_PARAM_TEXT1, shortName.Data(),
                                                          TEXT_PARAM_NUM1, 21, TEXT_PARAM_END));
    EXPECT_EQ(IconLine(icon, GM_ICON_CHILD_PROFESSION), at21);
    // No agent: the empty text, and later events change nothing.
    FrSendMsg(icon, GM_ICON_SHOW_AGENT, 0, 0);
    const std::u16string empty = IconEncoded(TextEncodeId(1));
    EXPECT_EQ(IconLine(icon, GM_ICON_CHILD_PROFESSION), empty);
    FrBroadcast(AV_EVENT_LEVEL, reinterpret_cast<FrWord>(level), 2);
    EXPECT_EQ(IconLine(icon, GM_ICON_CHILD_PROFESSION), empty);
}

TEST_F(GmAgentIconTest, LevelLeftOutWithItsStyle) {
    IAgentView::CCharData* d = AvCharDataGet(13);
    d->level = 7;
    const FrameId icon = Make(GmAgentIconCtl, GM_ICON_CHARACTER | GM_ICON_NO_LEVEL, 200, 20);
    FrSendMsg(icon, GM_ICON_SHOW_AGENT, 13, 0);
    // Neither profession and the level hidden: the empty text.
    EXPECT_EQ(IconLine(icon, GM_ICON_CHILD_PROFESSION), IconEncoded(TextEncodeId(1)));
}

TEST_F(GmAgentIconTest, PlayerNameIsAWholePlainText) {
    // A player's stored name is a plain string; its line must be a text that
    // begins with a text id (8, "%str1%"), which the decoder insists on.
    CharCliPlayerSet(41, 0, u"Mara [Two]");
    const FrameId icon = Make(GmAgentIconCtl, GM_ICON_CHARACTER, 200, 20);
    FrSendMsg(icon, GM_ICON_SHOW_PLAYER, 41, 0);
    const std::u16string line = IconLine(icon, GM_ICON_CHILD_NAME);
    ASSERT_FALSE(line.empty());
    EXPECT_TRUE(TextIsValueWord(line[0]));
    EXPECT_EQ(line, IconEncoded(TextEncodeFmt(8, TEXT_PARAM_STR1, u"Mara [Two]", TEXT_PARAM_END)));
    CharCliShutdown();
}

TEST_F(GmAgentIconTest, PartyMarkersOfValueOneShowTheMembersIcon) {
    CharCliPlayerSet(42, 0, u"Bo");
    const uint32_t white = 0xFFFFFFFFu;
    AtPartyDesc one{42, 1, {}};
    std::memcpy(one.color, &white, 4);
    const FrameId marker = Make(AtPartyProc, 0, 100, 20, reinterpret_cast<FrWord>(&one));
    const FrameId icon = FrGetChild(marker, 5);
    ASSERT_NE(icon, 0u);
    EXPECT_EQ(FrGetChild(marker, 4), 0u);
    // Style 0x2B00: a character's icon without its name line.
    EXPECT_EQ(FrGetChild(icon, GM_ICON_CHILD_NAME), 0u);
    EXPECT_NE(FrGetChild(icon, GM_ICON_CHILD_PROFESSION), 0u);
    // Value 2 and above: the number text (child 4), no icon.
    AtPartyDesc two{42, 2, {}};
    std::memcpy(two.color, &white, 4);
    const FrameId numbered = Make(AtPartyProc, 0, 100, 20, reinterpret_cast<FrWord>(&two));
    EXPECT_EQ(FrGetChild(numbered, 5), 0u);
    EXPECT_NE(FrGetChild(numbered, 4), 0u);
    CharCliShutdown();
}

}  // namespace
