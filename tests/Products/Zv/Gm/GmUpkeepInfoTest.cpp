// The upkeep tip: the caster's name only for a character (text 704 else),
// the fixed hint 1114, the lines stacked from the bottom and the size of
// the widest line by the sum of their heights.

#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/Array.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmUpkeepInfo.h"

namespace {

std::u16string UpkeepLineText(FrameId line) {
    Array<char16_t> out;
    CtlTextGet(line, &out);
    return out.Count() ? std::u16string(out.Data()) : std::u16string();
}

class GmUpkeepInfoTest : public ControlTextTest {};

TEST_F(GmUpkeepInfoTest, LinesFromTheBottomAndTheCasterText) {
    // Agent 31 has no view: it is no character, so text 704 stands for it.
    const GmUpkeepTip tip{5, 0, 31};
    const FrameId f = Make(GmUpkeepInfo, 0, 300, 60, reinterpret_cast<FrWord>(&tip));
    const FrameId skill = FrGetChild(f, GM_UPKEEP_CHILD_SKILL);
    const FrameId caster = FrGetChild(f, GM_UPKEEP_CHILD_CASTER);
    const FrameId hint = FrGetChild(f, GM_UPKEEP_CHILD_HINT);
    ASSERT_TRUE(skill && caster && hint);
    EXPECT_EQ(UpkeepLineText(caster), std::u16string(TextEncodeId(GM_UPKEEP_TEXT_NO_CASTER)));
    EXPECT_EQ(UpkeepLineText(hint), std::u16string(TextEncodeId(GM_UPKEEP_TEXT_HINT)));
    // Lines of plain text of their own, so that each has a height.
    CtlTextSetPlain(skill, u"Skill");
    CtlTextSetPlain(caster, u"A longer caster name");
    CtlTextSetPlain(hint, u"Hint");
    FrInvalidateLayout(f);
    FrRectUpdateAll();
    FrPoint at[3]{};
    FrSize size[3]{};
    const FrameId lines[3] = {skill, caster, hint};
    for (int i = 0; i < 3; ++i) FrGetGeometry(lines[i], &at[i], &size[i], nullptr, nullptr);
    EXPECT_FLOAT_EQ(at[0].y, 0.0f);
    EXPECT_FLOAT_EQ(at[1].y, size[0].height);
    EXPECT_FLOAT_EQ(at[2].y, size[0].height + size[1].height);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(at[i].x, 0.0f) << i;
    float measured[2] = {};
    FrameMeasureMsg m{300, 200, measured};
    FrMsgSendTop(f, FR_MSG_MEASURE, reinterpret_cast<FrWord>(&m), 0);
    EXPECT_FLOAT_EQ(measured[1], size[0].height + size[1].height + size[2].height);
    EXPECT_GT(size[0].height, 0.0f);
    EXPECT_FLOAT_EQ(measured[0], size[1].width);
}

}  // namespace
