// The credits roll's speed and end, and a category's name lines, over a
// credits table built here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Win/Credits.h"
#include "client/game/ConstTable.h"

namespace {

class CreditsTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeUseContextClock();
        // Far from 0: a roll that measured its first tick from 0 would end on it.
        TimeSetContextTime(50000, 1);
    }
    void TearDown() override {
        ConstTableReset();
        TimeUseRealClock();
        ControlTextTest::TearDown();
    }
    static void Tick(uint32_t ms) {
        TimeAdvance(ms);
        float times[2] = {float(ms) / 1000, float(ms) / 1000};
        FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
        FrRectUpdateAll();
    }
    // The list's lower edge in root coordinates.
    static float ListBottom(FrameId screen) {
        return FrMapPoint(FrGetChild(screen, 0), FrPoint{0, 0}, 0).y;
    }
    static std::u16string Line(FrameId category, uint32_t id) {
        const FrameId f = FrGetChild(category, id);
        if (!f) return u"<none>";
        Array<char16_t> out;
        CtlTextGetPlain(f, &out);
        return out.Data();
    }
};

TEST_F(CreditsTest, RollMovesSixteenUnitsPerSecondAndEndsAfterTheScreen) {
    const FrameId roll = Make(CreditsScreenProc, 128, 200, 100);
    FrSendMsg(roll, CREDITS_MSG_CHAPTER, 1, 0);  // chapter 1 has no credits
    // A tick before the first layout does not end the roll (its end is not known yet).
    TimeAdvance(10);
    float times[2] = {0.01f, 0.01f};
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
    ASSERT_TRUE(FrIsValid(roll));
    FrRectUpdateAll();
    // The empty list sits at the screen's lower edge; the roll ends once it
    // has crossed the screen's height.
    const FrameRect screen = FrRectGetFrame(roll);
    const float start = ListBottom(roll), height = screen.top - screen.bottom;
    EXPECT_FLOAT_EQ(start, screen.bottom);
    ASSERT_GT(height, 32.0f);
    Tick(1000);
    ASSERT_TRUE(FrIsValid(roll));
    EXPECT_FLOAT_EQ(ListBottom(roll), start + 16);
    // Whatever the frame rate: 4 ticks of 250 ms move another 16 units.
    for (int i = 0; i < 4; ++i) Tick(250);
    EXPECT_FLOAT_EQ(ListBottom(roll), start + 32);
    // The end is the list's height (0) plus the screen's: height / 16 s in all
    // (the 10 ms before the layout count too).
    Tick(uint32_t(height / 16 * 1000) - 2000 - 10);
    ASSERT_TRUE(FrIsValid(roll));
    EXPECT_FLOAT_EQ(ListBottom(roll), start + height);
    Tick(100);
    EXPECT_FALSE(FrIsValid(roll));
}

TEST_F(CreditsTest, CategoriesSplitNamesAndFollowTheLocale) {
    // Chapter 2: {heading 0, no subheading, no one-column text, two-column
    // text 1} and {heading 2, subheading 3, one-column text 4, two-column 5}.
    TableChunk credits{"CRED", 5, 2, {2, 0, 100267, 100267, 1, 2, 2, 3, 4, 5}};
    const std::vector<uint8_t> file = MakeTableFile({credits});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    Strings({u"Heads", u"Solo", u"Art", u"Team", u"Lead;Second", u"A;B;C"});
    const FrameId browse = Make(CreditsScreenProc, CREDITS_STYLE_BROWSE, 300, 300);
    FrSendMsg(browse, CREDITS_MSG_CHAPTER, 2, 0);
    Decode();
    const FrameId list = CtlQuery7FFFFFFC(FrGetChild(browse, 0));
    const FrameId solo = FrGetChild(list, 1), team = FrGetChild(list, 2);
    ASSERT_NE(solo, 0u);
    ASSERT_NE(team, 0u);
    // A single name of a two-column list shows in the single column.
    EXPECT_EQ(Line(solo, CREDITS_LINE_ONE_FIRST), u"Solo");
    EXPECT_EQ(Line(solo, CREDITS_LINE_TWO_FIRST), u"<none>");
    EXPECT_EQ(Line(team, 0), u"Art");
    EXPECT_EQ(Line(team, 1), u"Team");
    EXPECT_EQ(Line(team, 2), u"Lead");
    EXPECT_EQ(Line(team, 3), u"Second");
    EXPECT_EQ(Line(team, CREDITS_LINE_TWO_FIRST + 2), u"C");
    // Names alternate left and right of the centre line.
    FrRectUpdateAll();
    const FrameRect whole = FrRectGetFrame(team);
    const float mid = (whole.left + whole.right) / 2;
    const FrameRect a = FrRectGetFrame(FrGetChild(team, CREDITS_LINE_TWO_FIRST));
    const FrameRect b = FrRectGetFrame(FrGetChild(team, CREDITS_LINE_TWO_FIRST + 1));
    EXPECT_LE(a.right, mid + 0.01f);
    EXPECT_GE(b.left, mid - 0.01f);
    // A locale change re-splits the texts and drops the lines left over.
    FakeFiles::Files()[u"#1"] = FileOf({u"Heads", u"Solo", u"Art", u"Team", u"Lead", u"A;B"});
    static const char16_t* const other[1] = {u"#1"};
    TextSetLanguageFiles(1, 1, other);
    TextSetLanguage(1);
    LocaleChanged(1);
    Decode();
    EXPECT_EQ(Line(team, 2), u"Lead");
    EXPECT_EQ(Line(team, 3), u"<none>");
    EXPECT_EQ(Line(team, CREDITS_LINE_TWO_FIRST + 1), u"B");
    EXPECT_EQ(Line(team, CREDITS_LINE_TWO_FIRST + 2), u"<none>");
    // Chapter 5 has no records: the list empties.
    FrSendMsg(browse, CREDITS_MSG_CHAPTER, 5, 0);
    EXPECT_EQ(FrGetChild(list, 1), 0u);
    TextSetLanguage(0);
}

}  // namespace
