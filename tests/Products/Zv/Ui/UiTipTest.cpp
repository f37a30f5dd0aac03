// The text tip: the game's tooltip skin as its base, one multi-line text
// child showing the create argument, and the wrap width chosen by style.
// The object tip: its content object made from the tip data, its text shown
// and fetched again when the object asks on a subscribed event, the object
// destroyed with the tip.

#include "Products/Zv/Ui/UiTip.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

class UiTipTest : public ControlTextTest {};

TEST_F(UiTipTest, WrapsAtTheWidthOfItsStyle) {
    // 40 words of four letters: 199 cells of 8 units on one line.
    std::u16string words;
    for (int i = 0; i < 40; ++i) words += i ? u" abcd" : u"abcd";
    Strings({u"", words});
    const struct {
        uint32_t style;
        float limit;
    } cases[] = {
        {0, 400},
        {UI_TIP_STYLE_NARROW, 200},
        {UI_TIP_STYLE_WIDE, 600},
    };
    for (const auto& c : cases) {
        const std::u16string text = TextEncodeId(1);
        const FrameId tip = FrCreate(m_parent, c.style, 5, UiTipText,
                                     reinterpret_cast<FrWord>(text.c_str()), nullptr);
        EXPECT_NE(FrHasHandler(tip, UiCtlTip), 0u) << c.style;
        Decode();
        // The skin's margins come on top of the text's size.
        const FrameRect m = FrGetMargins(tip);
        const float sides = m.left + m.right;
        const FrSize s = FrMeasure(tip, FrSize{1000, 1000});
        // Whole words per line: at most the limit, less than one word (40 units) short of it.
        EXPECT_LE(s.width - sides, c.limit) << c.style;
        EXPECT_GT(s.width - sides, c.limit - 40) << c.style;
        EXPECT_GT(s.height, 16) << c.style;  // more than one line
        // An offered width below the limit wins.
        EXPECT_LE(FrMeasure(tip, FrSize{120 + sides, 1000}).width - sides, 120) << c.style;
        FrDestroy(tip);
    }
}

// A content whose text is text id `shown`; event 0x10000200 moves it to the
// id in word 1 and asks for a new fetch, event 0x10000201 changes nothing.
struct TipLog {
    int created = 0, destroyed = 0, fetched = 0, seen = 0;
    const void* record = nullptr;
};
TipLog g_tip;

class CCountingTip final : public CUiTipContent {
public:
    ~CCountingTip() override { ++g_tip.destroyed; }
    EncodedText GetText() override {
        ++g_tip.fetched;
        return TextEncodeId(shown);
    }
    uint32_t OnMessage(const FrameMsg* msg, FrWord w, FrWord) override {
        ++g_tip.seen;
        if (msg->msgId != 0x10000200) return 0;
        shown = static_cast<uint32_t>(w);
        return 1;
    }
    void GetSubscriptions(Array<uint32_t>* ids) override {
        ids->Append(0x10000200);
        ids->Append(0x10000201);
    }
    uint32_t shown = 1;
};

CUiTipContent* CreateCountingTip(const void* record) {
    ++g_tip.created;
    g_tip.record = record;
    return new CCountingTip;
}

std::u16string TextOf(FrameId tip) {
    Array<char16_t> out;
    CtlTextMlMsg66(FrGetChild(tip, 0), &out);
    std::u16string s(out.Data());
    out.Free();
    return s;
}

TEST_F(UiTipTest, ObjectTipFollowsItsContentAndDestroysIt) {
    Strings({u"", u"first", u"second", u"third"});
    g_tip = TipLog{};
    const UiTipObjectData data{CreateCountingTip};
    const FrameId tip =
        FrCreate(m_parent, 0, 5, UiTipObject, reinterpret_cast<FrWord>(&data), nullptr);
    EXPECT_NE(FrHasHandler(tip, UiCtlTip), 0u);
    EXPECT_EQ(g_tip.created, 1);
    EXPECT_EQ(g_tip.record, &data);  // the creator sees the tip data
    EXPECT_EQ(g_tip.fetched, 1);
    Decode();
    EXPECT_EQ(TextOf(tip), u"first");

    // A subscribed event the content answers with a change: the text is fetched at once.
    FrBroadcast(0x10000200, 2, 0);
    EXPECT_EQ(g_tip.fetched, 2);
    Decode();
    EXPECT_EQ(TextOf(tip), u"second");
    // A subscribed event without a change: seen, nothing fetched.
    const int seen = g_tip.seen;
    FrBroadcast(0x10000201, 3, 0);
    EXPECT_EQ(g_tip.seen, seen + 1);
    EXPECT_EQ(g_tip.fetched, 2);
    // An event the tip did not subscribe to never reaches it.
    FrBroadcast(0x10000202, 3, 0);
    EXPECT_EQ(g_tip.seen, seen + 1);

    FrDestroy(tip);
    EXPECT_EQ(g_tip.destroyed, 1);
}

TEST_F(UiTipTest, ObjectTipWrapsLikeTheTextTip) {
    std::u16string words;
    for (int i = 0; i < 40; ++i) words += i ? u" abcd" : u"abcd";
    Strings({u"", words});
    g_tip = TipLog{};
    const UiTipObjectData data{CreateCountingTip};
    const FrameId tip = FrCreate(m_parent, UI_TIP_STYLE_WIDE, 5, UiTipObject,
                                 reinterpret_cast<FrWord>(&data), nullptr);
    Decode();
    const FrameRect m = FrGetMargins(tip);
    const float sides = m.left + m.right;
    const FrSize s = FrMeasure(tip, FrSize{1000, 1000});
    EXPECT_LE(s.width - sides, 600);
    EXPECT_GT(s.width - sides, 560);
    FrDestroy(tip);
}

}  // namespace
