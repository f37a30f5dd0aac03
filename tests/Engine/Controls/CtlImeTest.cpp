// Input-method reading and candidate windows: what they show from the
// platform's records and the commands they send back.

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlIme.h"

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/frame/FrTree.h"

namespace {

// The service callbacks and the tests share this one log. SetUp empties it, so a test starts with
// no commands left over from the one before.
std::vector<std::string>& ImeCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// Joins the log with spaces and empties it, so each expectation covers just the commands sent
// since the previous call. Two entries "3:11" and "2:0" come back as "3:11 2:0", which makes the
// order part of what is compared.
std::string ImeCallsJoin() {
    std::string all;
    for (const std::string& s : ImeCalls()) all += (all.empty() ? "" : " ") + s;
    ImeCalls().clear();
    return all;
}

// The strings a skin was asked to draw, with the left edge of each.
std::vector<std::pair<std::u16string, float>>& Drawn() {
    // SetUp does not clear this list. A test that reads it has to empty it before the paint it
    // wants to look at.
    static std::vector<std::pair<std::u16string, float>> drawn;
    return drawn;
}

// Pushed onto a reading window to listen in on its text drawing. It copies the string and the left
// edge, then hands the message to FrDefProc like any other, so recording does not consume it.
uint32_t RecordDrawProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLIMEREAD_DRAWTEXT) {
        const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
        Drawn().emplace_back(std::u16string(d->text), d->rect[0]);
    }
    return FrDefProc(msg, w, l);
}

// Fixture that installs recording edit services, so that what the windows send to the input method
// can be compared as text. The helpers read the candidate window through its child frames,
// addressed by child id.
class ImeWindowTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ImeCalls().clear();
        // Static because its address is handed to CtlEditSetServices and must still point to a
        // live object after SetUp has returned.
        static CtlEditServices s;
        // Logged as "command:first argument". The second argument b is left out of the log, so no
        // expectation says anything about it.
        s.imeDeviceCommand = [](uint32_t c, uint32_t a, uint32_t b) {
            ImeCalls().push_back(std::to_string(c) + ":" + std::to_string(a));
        };
        s.imePageDown = []() { ImeCalls().push_back("pgdn"); };
        s.imePageUp = []() { ImeCalls().push_back("pgup"); };
        CtlEditSetServices(&s);
    }
    // The recorders stay installed while the base class tears down and are taken out only
    // afterwards, so they do not carry over into tests of other fixtures.
    void TearDown() override {
        ControlTest::TearDown();
        CtlEditSetServices(nullptr);
    }
    // Strings back to back, each with its 0.
    static std::u16string Pack(const std::vector<std::u16string>& strings) {
        // {"x", "y"} becomes x 0 y 0. The records carry only a pointer to this text, so the tests
        // keep the packed string in a local variable instead of passing a temporary.
        std::u16string all;
        for (const std::u16string& s : strings) all += s + u'\0';
        return all;
    }
    FrameId MakeCand() { return Make(CtlImeCandProc, 0, 300, 40); }
    // Takes the record by value so that tests can write it in braces. Judging by the calls below,
    // the values are, by position: second the total, fourth the selected candidate (~0u for none),
    // fifth the page start, sixth the page size, seventh the number of strings packed for the
    // page.
    static void Set(FrameId cand, CtlImeCandRecord rec) {
        FrSendMsg(cand, CTLIMECAND_SET, reinterpret_cast<FrWord>(&rec), 0);
    }
    static std::u16string Label(FrameId cand) {
        Array<char16_t> text;
        CtlTextGetPlain(FrGetChild(cand, CTLIMECAND_CHILD_LABEL), &text);
        std::u16string s(text.Data());
        text.Free();
        return s;
    }
    // k counts rows on the page from 0 and is not the candidate's own index: with a page starting
    // at 9, row 2 holds candidate 11.
    static FrameId Row(FrameId cand, uint32_t k) {
        return FrGetChild(cand, CTLIMECAND_CHILD_FIRSTROW + k);
    }
    static std::u16string RowText(FrameId cand, uint32_t k) {
        Array<char16_t> text;
        CtlTextSelectableGetText(Row(cand, k), &text);
        std::u16string s(text.Data());
        text.Free();
        return s;
    }
    static uint32_t RowNumber(FrameId cand, uint32_t k) {
        CtlTextSelNumber n{};
        FrSendMsg(Row(cand, k), CTLTEXTSEL_GETNUMBER, reinterpret_cast<FrWord>(&n), 0);
        return n.number;
    }
};

// The label has two forms. Without a selection it is page/pages; with one it is the candidate's
// position counted from 1 over the total, so index 11 of 23 reads 12/23.
TEST_F(ImeWindowTest, PageLabelCountsPagesOrTheSelection) {
    struct Case {
        uint32_t total, selected, pageStart, pageSize;
        const char16_t* label;
    } cases[] = {
        {23, ~0u, 9, 9, u"2/3"},    // 9/9 + 1 = 2; ceil(23/9) = 3
        {18, ~0u, 9, 9, u"2/2"},    // exact pages: ceil(18/9) = 2
        {23, ~0u, 0, 9, u"1/3"},    //
        {23, 11, 9, 9, u"12/23"},   // with a selection: its number of all
        {5, ~0u, 0, 0, u"1/1"},     // page size 0 is the largest page, 10: ceil(5/10)
        {25, ~0u, 10, 0, u"2/3"},   // 10/10 + 1, ceil(25/10)
        {0, ~0u, 0, 9, u"1/0"},     // nothing to page
        {30, ~0u, 20, 10, u"3/3"},  // 20/10 + 1, ceil(30/10)
    };
    const FrameId cand = MakeCand();
    const std::u16string strings = Pack({u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"});
    for (const Case& c : cases) {
        // Only nine strings are packed, so the string count is capped at 9 even for the case with
        // a page size of 10.
        Set(cand, {0, c.total, 1, c.selected, c.pageStart, c.pageSize, std::min(c.pageSize, 9u), 0,
                   strings.data()});
        EXPECT_EQ(Label(cand), c.label) << c.total << " " << c.pageStart << " " << c.pageSize;
        EXPECT_NE(FrIsShown(FrGetChild(cand, CTLIMECAND_CHILD_LABEL)), 0u);
    }
}

TEST_F(ImeWindowTest, RowsShowThePageNumberedWithTenAsZero) {
    const FrameId cand = MakeCand();
    const std::u16string s =
        Pack({u"c1", u"c2", u"c3", u"c4", u"c5", u"c6", u"c7", u"c8", u"c9", u"c10"});
    Set(cand, {0, 10, 1, 0, 0, 10, 10, 0, s.data()});
    for (uint32_t k = 0; k < 10; ++k) {
        EXPECT_NE(FrIsShown(Row(cand, k)), 0u) << k;
        // u'1' + k gives a single digit for k from 0 to 8. For k = 9 it would give the character
        // after '9', so "10" is spelled out.
        EXPECT_EQ(RowText(cand, k),
                  u"c" + std::u16string(k == 9 ? u"10" : std::u16string(1, u'1' + k)));
        EXPECT_EQ(RowNumber(cand, k), k == 9 ? 0u : k + 1) << k;
    }
    // A shorter page: rows past the page size are hidden, rows past the
    // candidates shown but disabled and empty.
    const std::u16string t = Pack({u"x", u"y"});
    Set(cand, {0, 2, 1, ~0u, 0, 4, 2, 0, t.data()});
    EXPECT_EQ(RowText(cand, 1), u"y");
    EXPECT_NE(FrIsEnabled(Row(cand, 1)), 0u);
    EXPECT_NE(FrIsShown(Row(cand, 3)), 0u);
    EXPECT_EQ(FrIsEnabled(Row(cand, 3)), 0u);
    EXPECT_EQ(RowText(cand, 3), u"");
    EXPECT_EQ(FrIsShown(Row(cand, 4)), 0u);
    EXPECT_EQ(CtlTextSelectableIsSelectable(Row(cand, 0)), 0u);  // no selection: not selectable
    // With 2 candidates on a page of 4 the next-page button is hidden; the paging test below finds
    // it shown with 23 candidates on pages of 9.
    EXPECT_EQ(FrIsShown(FrGetChild(cand, CTLIMECAND_CHILD_NEXTPAGE)), 0u);
    // A page size of 0 is the largest page: all ten rows.
    Set(cand, {0, 2, 1, ~0u, 0, 0, 2, 0, t.data()});
    EXPECT_NE(FrIsShown(Row(cand, 9)), 0u);
    EXPECT_EQ(FrIsEnabled(Row(cand, 9)), 0u);
}

TEST_F(ImeWindowTest, CountsPastTenRowsAreClamped) {
    const FrameId cand = MakeCand();
    std::vector<std::u16string> many;
    for (int i = 0; i < 25; ++i) many.push_back(u"w" + std::u16string(1, u'a' + i));
    const std::u16string s = Pack(many);
    // Page size and string count are both 25, well past the ten rows, while the page starts at
    // candidate 10.
    Set(cand, {1, 25, 1, 12, 10, 25, 25, 0, s.data()});
    for (uint32_t k = 0; k < 10; ++k) EXPECT_NE(FrIsShown(Row(cand, k)), 0u) << k;
    // The packed strings begin with the page's first row and are not offset by the page start: row
    // 9 takes the tenth string, 'a' + 9 = 'j'.
    EXPECT_EQ(RowText(cand, 9), u"wj");
    // The selection 12 is row 2 of the page starting at 10.
    EXPECT_NE(CtlTextSelectableIsSelected(Row(cand, 2)), 0u);
    Paint();  // lays out with ten rows and the bar
}

// The selected row is the selected candidate less the page start: 11 - 9 = 2, then 12 - 9 = 3,
// then 20 - 18 = 2. The same window is reused, so each step also checks that the old row loses its
// selection.
TEST_F(ImeWindowTest, SelectionFollowsTheSelectedCandidate) {
    const FrameId cand = MakeCand();
    const std::u16string s = Pack({u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"});
    Set(cand, {0, 23, 1, 11, 9, 9, 9, 0, s.data()});
    EXPECT_NE(CtlTextSelectableIsSelected(Row(cand, 2)), 0u);
    EXPECT_NE(CtlTextSelectableIsSelectable(Row(cand, 2)), 0u);
    Set(cand, {0, 23, 1, 12, 9, 9, 9, 0, s.data()});
    EXPECT_EQ(CtlTextSelectableIsSelected(Row(cand, 2)), 0u);
    EXPECT_NE(CtlTextSelectableIsSelected(Row(cand, 3)), 0u);
    Set(cand, {0, 23, 1, 20, 18, 9, 5, 0, s.data()});  // row 2 of a shorter page
    EXPECT_EQ(CtlTextSelectableIsSelected(Row(cand, 3)), 0u);
    EXPECT_NE(CtlTextSelectableIsSelected(Row(cand, 2)), 0u);
    Set(cand, {0, 23, 1, 30, 18, 9, 5, 0, s.data()});  // beyond the page: none
    // 30 - 18 = 12 lies past the nine rows, so no row may be selected, including row 2 from the
    // record before.
    for (uint32_t k = 0; k < 9; ++k) EXPECT_EQ(CtlTextSelectableIsSelected(Row(cand, k)), 0u);
}

TEST_F(ImeWindowTest, ChoosingARowAndPagingSendCommands) {
    const FrameId cand = MakeCand();
    const std::u16string s = Pack({u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"});
    Set(cand, {0, 23, 1, 9, 9, 9, 9, 0, s.data()});
    // The third row of the page starting at 9 is candidate 11.
    FrNotifyParent(Row(cand, 2), CTLTEXTSEL_NOTIFY_CHOSEN, 0, 0);
    // The order matters here: command 3 with the candidate's index comes first, then command 2.
    EXPECT_EQ(ImeCallsJoin(), "3:11 2:0");

    // Both ids are fetched once and used again after later records, which change the state of
    // these same buttons.
    const FrameId next = FrGetChild(cand, CTLIMECAND_CHILD_NEXTPAGE);
    const FrameId prev = FrGetChild(cand, CTLIMECAND_CHILD_PREVPAGE);
    EXPECT_NE(FrIsShown(next), 0u);
    EXPECT_NE(FrIsEnabled(next), 0u);  // 9 + 9 < 23
    EXPECT_NE(FrIsEnabled(prev), 0u);  // 9 > 0
    // Paging goes through its own two service callbacks and not through imeDeviceCommand, so the
    // log shows names without numbers.
    FrNotifyParent(next, FR_NOTIFY_ACTIVATED, 0, 0);
    FrNotifyParent(prev, FR_NOTIFY_ACTIVATED, 0, 0);
    EXPECT_EQ(ImeCallsJoin(), "pgdn pgup");

    Set(cand, {0, 23, 19, 18, 18, 9, 5, 0, s.data()});  // last page: 18 + 5 = 23
    EXPECT_EQ(FrIsEnabled(next), 0u);
    Set(cand, {0, 23, 1, 0, 0, 9, 9, 0, s.data()});
    EXPECT_EQ(FrIsEnabled(prev), 0u);
    EXPECT_NE(FrIsEnabled(next), 0u);
    Paint();
}

// A record whose first value is 1 gets a scroll bar in place of the page button and label. A page
// step is one less than the page size, so one candidate stays in view: from 5..9 to 9..13.
TEST_F(ImeWindowTest, ScrollBarMovesThePageStart) {
    const FrameId cand = MakeCand();
    const std::u16string s = Pack({u"a", u"b", u"c", u"d", u"e"});
    Set(cand, {1, 30, 1, 6, 5, 5, 5, 0, s.data()});
    const FrameId bar = FrGetChild(cand, CTLIMECAND_CHILD_SCROLL);
    EXPECT_NE(FrIsShown(bar), 0u);
    EXPECT_EQ(FrIsShown(FrGetChild(cand, CTLIMECAND_CHILD_NEXTPAGE)), 0u);
    EXPECT_EQ(FrIsShown(FrGetChild(cand, CTLIMECAND_CHILD_LABEL)), 0u);
    EXPECT_EQ(CtlQuery67(bar), 5u);
    EXPECT_EQ(CtlQuery66(bar), 5u);
    struct Case {
        uint32_t code;
        uint32_t word1;
        const char* sent;
    } cases[] = {
        {CTLSCROLL_NOTIFY_LINEFWD, 0, "4:6"},    // 5 + 1
        {CTLSCROLL_NOTIFY_LINEBACK, 0, "4:4"},   // 5 - 1
        {CTLSCROLL_NOTIFY_PAGEFWD, 0, "4:9"},    // 5 + (5 - 1)
        {CTLSCROLL_NOTIFY_PAGEBACK, 0, "4:1"},   // 5 - (5 - 1)
        {CTLSCROLL_NOTIFY_SETPOS, 12, "4:12"},   //
        {CTLSCROLL_NOTIFY_SETPOS, 100, "4:25"},  // the bar's last position: 29 - 5 + 1
    };
    for (const Case& c : cases) {
        // Puts the page start back to 5, the position from which each expected value is counted;
        // the cases do not build on each other.
        Set(cand, {1, 30, 1, 6, 5, 5, 5, 0, s.data()});
        FrNotifyParent(bar, c.code, c.word1, 0);
        EXPECT_EQ(ImeCallsJoin(), c.sent) << c.code;
    }
    // A step back from the first page stays at 0.
    Set(cand, {1, 30, 1, 0, 0, 5, 5, 0, s.data()});
    // 0 - 4 would fall below the first candidate, so the position is held at 0. The command is
    // still sent although the page start does not change.
    FrNotifyParent(bar, CTLSCROLL_NOTIFY_PAGEBACK, 0, 0);
    EXPECT_EQ(ImeCallsJoin(), "4:0");
}

TEST_F(ImeWindowTest, LayoutPlacesRowsAndPageControls) {
    const FrameId cand = MakeCand();
    const std::u16string s = Pack({u"ab", u"cde"});
    // Vertical: rows from the top down, full width less the bar.
    Set(cand, {1, 2, 1, 0, 0, 2, 2, 0, s.data()});
    Paint();
    FrPoint p0, p1, pb;
    FrSize s0, s1, sb;
    FrGetGeometry(Row(cand, 0), &p0, &s0, nullptr, nullptr);
    FrGetGeometry(Row(cand, 1), &p1, &s1, nullptr, nullptr);
    FrGetGeometry(FrGetChild(cand, CTLIMECAND_CHILD_SCROLL), &pb, &sb, nullptr, nullptr);
    // y grows upwards, so a row's top edge is its y plus its height. The first row touches the
    // window's top at 40, and the second ends where the first begins.
    EXPECT_FLOAT_EQ(p0.y + s0.height, 40);
    EXPECT_FLOAT_EQ(p1.y + s1.height, p0.y);
    EXPECT_FLOAT_EQ(pb.x + sb.width, 300);
    EXPECT_FLOAT_EQ(s0.width, pb.x);  // scroll gap 0
    EXPECT_FLOAT_EQ(sb.height, 40);
    // Measured: the widest row (at least 60) plus the bar; the rows' heights.
    const FrSize m = Measure(cand, 1000, 1000);
    const FrSize r0 = FrMeasure(Row(cand, 0), FrSize{1000, 0});
    const FrSize r1 = FrMeasure(Row(cand, 1), FrSize{1000, 0});
    const float bar = FrMeasure(FrGetChild(cand, CTLIMECAND_CHILD_SCROLL), FrSize{1000, 0}).width;
    // The minimum of 60 applies to the rows alone, before the bar is added: two narrow rows still
    // give 60 plus the bar's width. The bar adds nothing to the height.
    EXPECT_FLOAT_EQ(m.width, std::max({60.0f, r0.width, r1.width}) + bar);
    EXPECT_FLOAT_EQ(m.height, r0.height + r1.height);
}

TEST_F(ImeWindowTest, ReadingWindowMeasuresItsStrings) {
    const FrameId r = Make(CtlImeReadingProc, 0, 200, 100);
    const float font = FrGetFontHeight(r);
    ASSERT_GT(font, 0);
    // Vertical with one string: four lines tall plus 3 gaps of 2.
    std::u16string one = Pack({u"abc"});
    CtlImeReadingRecord rec{0, 1, 0, 0, one.data()};
    FrSendMsg(r, CTLIMEREAD_SET, reinterpret_cast<FrWord>(&rec), 0);
    const float abc = 8 * 3 - 1;  // n letters of the test font: 8 n - 1
    FrSize m = Measure(r);
    // Fewer than four stacked strings are measured as four lines: 4 * font + 3 * 2.
    EXPECT_FLOAT_EQ(m.height, 4 * font + 6);
    EXPECT_FLOAT_EQ(m.width, std::max(font, abc));

    // 25 strings side by side: only the first 20 count.
    std::vector<std::u16string> many(25, u"abc");
    std::u16string all = Pack(many);
    rec = CtlImeReadingRecord{1, 25, 0, 0, all.data()};
    FrSendMsg(r, CTLIMEREAD_SET, reinterpret_cast<FrWord>(&rec), 0);
    m = Measure(r);
    // With abc = 23 this is 20 * 23 + 19 * 3 = 517. Strings 21 to 25 add neither width nor gaps.
    EXPECT_FLOAT_EQ(m.width, 20 * abc + 3 * 19);
    EXPECT_FLOAT_EQ(m.height, font);

    // Five stacked strings: no padding lines, four gaps.
    std::u16string five = Pack({u"a", u"b", u"c", u"d", u"e"});
    rec = CtlImeReadingRecord{0, 5, 0, 0, five.data()};
    FrSendMsg(r, CTLIMEREAD_SET, reinterpret_cast<FrWord>(&rec), 0);
    EXPECT_FLOAT_EQ(Measure(r).height, 5 * font + 8);
}

TEST_F(ImeWindowTest, ReadingWindowDrawsStringsAndTheSelectedBand) {
    // The margins checked below take 3 + 3 from the width and 2 + 2 from the height, which leaves
    // the 100 x 100 that the band's coordinates are counted in.
    const FrameId r = Make(CtlImeReadingProc, 0, 106, 104);  // client 100 x 100
    const FrameRect mg = FrGetMargins(r);
    EXPECT_FLOAT_EQ(mg.left, 3);
    EXPECT_FLOAT_EQ(mg.right, 3);
    EXPECT_FLOAT_EQ(mg.bottom, 2);
    EXPECT_FLOAT_EQ(mg.top, 2);
    const float font = FrGetFontHeight(r);
    std::u16string three = Pack({u"a", u"b", u"c"});
    // The third value, 1, picks the second string for the band, counting from 0.
    CtlImeReadingRecord rec{0, 3, 1, 0, three.data()};
    FrSendMsg(r, CTLIMEREAD_SET, reinterpret_cast<FrWord>(&rec), 0);
    Paint();
    EXPECT_EQ(CtlLayerItems(r, 6).size(), 3u);
    const std::vector<CtlItem> band = CtlLayerItems(r, 4);
    // Stops the test here if there is no band, since the lines below index the first item.
    ASSERT_EQ(band.size(), 1u);
    EXPECT_NE(band[0].kind.find(CtlSolidColour(200, 50, 50, 200)), std::string::npos)
        << band[0].kind;
    // The second string's band: under the first one and its gap of 2.
    EXPECT_FLOAT_EQ(band[0].rect[3], 100 - font - 2);
    // The band is exactly one line high. With a font height of 10, say, it would reach from 88
    // down to 78.
    EXPECT_FLOAT_EQ(band[0].rect[1], 100 - 2 * font - 2);
    EXPECT_FLOAT_EQ(band[0].rect[0], 0);
    EXPECT_FLOAT_EQ(band[0].rect[2], 100);

    // Side by side: each string starts 3 units after the previous one ends,
    // and nothing is highlighted.
    FrPushHandler(r, RecordDrawProc, 0);
    // The handler is pushed only after the first paint, and the list is emptied here, so just the
    // next paint's strings are counted.
    Drawn().clear();
    std::u16string two = Pack({u"ab", u"cde"});
    rec = CtlImeReadingRecord{1, 2, 0, 0, two.data()};
    FrSendMsg(r, CTLIMEREAD_SET, reinterpret_cast<FrWord>(&rec), 0);
    Paint();
    const float ab = 8 * 2 - 1;
    ASSERT_EQ(Drawn().size(), 2u);
    EXPECT_EQ(Drawn()[0].first, u"ab");
    EXPECT_FLOAT_EQ(Drawn()[0].second, 0);
    EXPECT_EQ(Drawn()[1].first, u"cde");
    // "ab" is 15 wide, so "cde" starts at 15 + 3 = 18.
    EXPECT_FLOAT_EQ(Drawn()[1].second, ab + 3);
    EXPECT_TRUE(CtlLayerItems(r, 4).empty());
}

}  // namespace
