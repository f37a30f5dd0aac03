// The base view's label events, as a frame subscribed to them receives them.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Av/AvApi.h"

namespace {

struct Posted {
    uint32_t event;
    std::vector<uint32_t> words;
};
std::vector<Posted> g_posted;

uint32_t pAvLabelListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId >= AV_EVENT_LABEL_SHOW && msg->msgId <= AV_EVENT_LABEL_CHANGE) {
        const auto* words = reinterpret_cast<const uint32_t*>(w);
        g_posted.push_back({msg->msgId, std::vector<uint32_t>(words, words + l)});
        return 1;
    }
    return FrDefProc(msg, w, l);
}

// A view with a name label (text 55, label flag as given, colour, proximity
// colour, extra 9) and a second label (text 66, colour 0xff0000ff, extra 4).
class CLabelView : public CAvAgent {
public:
    CLabelView(uint32_t agent, uint32_t flag) : CAvAgent(agent, AV_TYPE_ITEM), m_flag(flag) {}
    uint32_t Collect(uint32_t, float, Array<HGrModel>*) override { return 0; }
    void GetLabels(AvLabel* name, AvLabel* second) override {
        ++calls;
        // Stand-in text addresses: the event carries them as words 55 and 66.
        *name = {reinterpret_cast<EncodedText>(uintptr_t{55}), m_flag, 0xff112233u, 0xff445566u, 9};
        if (second)
            *second = {reinterpret_cast<EncodedText>(uintptr_t{66}), 0, 0xff0000ffu, 0xff0000ffu,
                       4};
    }
    uint32_t calls = 0;
    uint32_t m_flag;
};

class AvLabelTest : public testing::Test {
protected:
    void SetUp() override {
        g_posted.clear();
        m_root = FrFrameSystemStart();
        FrameId f = FrCreate(0, 0, 1, pAvLabelListener, 0, nullptr);
        for (uint32_t e : {AV_EVENT_LABEL_SHOW, AV_EVENT_LABEL_HIDE, AV_EVENT_LABEL_CHANGE})
            FrSubscribe(f, e);
        AgWorldShutdown();
        AvInit();
        AgAgentInfo info{};
        info.id = 8;
        info.kind = AG_KIND_GADGET;
        info.direction = {1.0f, 0.0f};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    }
    void TearDown() override {
        AvShutdown();
        AgWorldShutdown();
        FrFrameSystemStop();
    }
    FrameId m_root = 0;
};

const uint32_t kMinus4 = static_cast<uint32_t>(-4), kMinus5 = static_cast<uint32_t>(-5),
               kMinus6 = static_cast<uint32_t>(-6);

TEST_F(AvLabelTest, HoverShowsTargetRestylesAndHidingPostsOnlyTheHide) {
    auto* v = new CLabelView(8, 1);
    AvManagerRegister(v);
    ASSERT_TRUE(g_posted.empty());
    // Hovered: shown, style -4, the second label and the 0x100 word.
    AvAgentSetFlags(v, AV_FLAG_HOVER, 1);
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].event, AV_EVENT_LABEL_SHOW);
    EXPECT_EQ(g_posted[0].words, (std::vector<uint32_t>{8, 1, 1, 55, kMinus4, 0xff112233u, 9, 0x100,
                                                        66, 0xff0000ffu, 4}));
    // Targeted too: hover's style still holds, nothing changes.
    AvAgentSetFlags(v, AV_FLAG_TARGETED, 1);
    EXPECT_EQ(g_posted.size(), 1u);
    // Hover off: style -5, no second label.
    AvAgentSetFlags(v, AV_FLAG_HOVER, 0);
    ASSERT_EQ(g_posted.size(), 2u);
    EXPECT_EQ(g_posted[1].event, AV_EVENT_LABEL_CHANGE);
    EXPECT_EQ(g_posted[1].words,
              (std::vector<uint32_t>{8, 1, 1, 55, kMinus5, 0xff112233u, 9, 0, 0, 0, 0}));
    // Hidden: the hide event alone, without asking for the labels.
    const uint32_t calls = v->calls;
    AvAgentSetFlags(v, AV_FLAG_TARGETED, 0);
    ASSERT_EQ(g_posted.size(), 3u);
    EXPECT_EQ(g_posted[2].event, AV_EVENT_LABEL_HIDE);
    EXPECT_EQ(g_posted[2].words, (std::vector<uint32_t>{8, 0}));
    EXPECT_EQ(v->calls, calls);
}

TEST_F(AvLabelTest, ProximityLabelsUseTheProximityColour) {
    // Label flag 0 and shown by proximity: c = 0 and the proximity colour.
    auto* v = new CLabelView(8, 0);
    AvManagerRegister(v);
    AvAgentSetFlags(v, AV_FLAG_NEAR_FOCUS, 1);
    EXPECT_TRUE(g_posted.empty());
    AvAgentSetFlags(v, AV_FLAG_NEAR_NAME_FILTER, 1);
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].words,
              (std::vector<uint32_t>{8, 0, 0, 55, kMinus6, 0xff445566u, 9, 0, 0, 0, 0}));
    // Hiding every view hides its label; the view's end posts nothing more.
    AvHideAll();
    ASSERT_EQ(g_posted.size(), 2u);
    EXPECT_EQ(g_posted[1].event, AV_EVENT_LABEL_HIDE);
    AvShowAll();
    ASSERT_EQ(g_posted.size(), 3u);
    EXPECT_EQ(g_posted[2].event, AV_EVENT_LABEL_SHOW);
    // Removed while shown: its label goes.
    AvManagerUnregister(v);
    ASSERT_EQ(g_posted.size(), 4u);
    EXPECT_EQ(g_posted[3].event, AV_EVENT_LABEL_HIDE);
}

}  // namespace
