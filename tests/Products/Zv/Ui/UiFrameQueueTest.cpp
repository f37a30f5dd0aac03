// Pop-up queues over the frame system: the order in which queued frames are
// shown across queues and priorities, what the shown frame hears, the
// children's own requests, dismissal, and the edge placement of the
// container they are built on.

#include "Products/Zv/Ui/UiFrameQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"

namespace {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

std::string Joined() {
    std::string s;
    for (const std::string& e : Log()) s += (s.empty() ? "" : " ") + e;
    return s;
}

uint32_t g_keepOnDismiss = 0;  // a popup clears the dismiss word when set

// A queued popup 50 x 20 that logs its class messages as "<child id>:<msg>".
uint32_t PopupProc(FrameMsg* msg, FrWord w, FrWord l) {
    const std::string id = msg->frameId ? std::to_string(FrGetChildId(msg->frameId)) : "";
    switch (msg->msgId) {
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = 50;
            m->size[1] = 20;
            return 0;
        }
        case UI_QUEUED_SHOWN:
        case UI_QUEUED_OTHER_WAITING:
            Log().push_back(id + ":" + std::to_string(msg->msgId));
            return 0;
        case UI_QUEUED_DISMISS_QUERY:
            Log().push_back(id + ":65");
            if (g_keepOnDismiss) *reinterpret_cast<uint32_t*>(w) = 0;
            return 0;
    }
    return FrDefProc(msg, w, l);
}

// Logs the queue-shown broadcasts as "ev<word>".
uint32_t ListenerProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_EVENT_QUEUE_SHOWN) Log().push_back("ev" + std::to_string(w));
    return FrDefProc(msg, w, l);
}

class UiFrameQueueTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Log().clear();
        g_keepOnDismiss = 0;
    }
    void TearDown() override {
        for (FrameId q : m_queues)
            if (FrIsValid(q)) FrDestroy(q);
        EXPECT_EQ(UiFrameQueueGetCurrent(), 0u);
        ControlTest::TearDown();
    }
    FrameId Queue(uint32_t priority, uint32_t style = 0) {
        uint32_t* record = &m_priorities[m_queues.size()];
        *record = priority;
        FrameId q = FrCreate(m_parent, style, 100 + static_cast<uint32_t>(m_queues.size()),
                             UiFrameQueue, reinterpret_cast<FrWord>(record), nullptr);
        FrSetPosition(q, FrPoint{0, 0}, FrSize{200, 200});
        m_queues.push_back(q);
        return q;
    }
    static FrameId Add(FrameId queue, uint32_t childId) {
        UiPlacementChild c{0, childId, PopupProc, 0};
        FrameId out = 0;
        FrSendMsg(queue, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c),
                  reinterpret_cast<FrWord>(&out));
        return out;
    }
    static void Done(FrameId popup) { FrNotifyParent(popup, UI_QUEUE_NOTIFY_DONE, 0, 0); }
    static uint32_t Ask(FrameId popup, uint32_t code) {
        uint32_t answer = 7;
        FrNotifyParent(popup, code, 0, reinterpret_cast<FrWord>(&answer));
        return answer;
    }
    static uint32_t Current() {
        const FrameId c = UiFrameQueueGetCurrent();
        return c ? FrGetChildId(c) : 0;
    }
    std::vector<FrameId> m_queues;
    uint32_t m_priorities[8] = {};  // the queues' create records
};

TEST_F(UiFrameQueueTest, EqualPrioritiesShowInOrderOfArrivalAcrossQueues) {
    FrameId a = Queue(3), b = Queue(3);
    FrameId a1 = Add(a, 1);
    FrameId b2 = Add(b, 2);
    FrameId a3 = Add(a, 3);
    FrameId b4 = Add(b, 4);
    EXPECT_EQ(Current(), 1u);
    EXPECT_TRUE(FrIsVisible(a1));
    EXPECT_FALSE(FrIsVisible(b2));
    EXPECT_FALSE(FrIsVisible(a3));
    std::vector<uint32_t> order{Current()};
    for (FrameId f : {a1, b2, a3, b4}) {
        ASSERT_EQ(UiFrameQueueGetCurrent(), f);
        Done(f);
        EXPECT_FALSE(FrIsVisible(f));
        order.push_back(Current());
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3, 4, 0}));
}

TEST_F(UiFrameQueueTest, HigherPriorityWaitingFrameGoesFirstWhateverItsTicket) {
    FrameId low = Queue(1), high = Queue(9);
    FrameId l1 = Add(low, 1);
    Add(low, 2);
    Add(high, 3);  // arrives last, waits behind the shown frame only
    EXPECT_EQ(Current(), 1u);
    Done(l1);
    EXPECT_EQ(Current(), 3u);
    Done(UiFrameQueueGetCurrent());
    EXPECT_EQ(Current(), 2u);
}

TEST_F(UiFrameQueueTest, ShownFrameHearsShowAndOthersWaitingInItsOwnQueueOnly) {
    FrameId listener = FrCreate(m_parent, 0, 50, ListenerProc, 0, nullptr);
    FrSubscribe(listener, UI_EVENT_QUEUE_SHOWN);
    FrameId a = Queue(2), b = Queue(2);
    FrameId a1 = Add(a, 1);
    Add(b, 2);  // another queue: the shown frame is not told
    Add(a, 3);  // its own queue: it is
    EXPECT_EQ(Joined(), "1:64 ev1 1:66");
    Log().clear();
    Done(a1);
    EXPECT_EQ(Joined(), "ev0 2:64 ev1");
}

TEST_F(UiFrameQueueTest, ChildrenAskWhetherTheyAreCurrentAndWhetherOthersFollow) {
    FrameId q = Queue(0);
    FrameId f1 = Add(q, 1), f2 = Add(q, 2);
    EXPECT_EQ(Ask(f1, UI_QUEUE_NOTIFY_IS_CURRENT), 1u);
    EXPECT_EQ(Ask(f2, UI_QUEUE_NOTIFY_IS_CURRENT), 0u);
    EXPECT_EQ(Ask(f1, UI_QUEUE_NOTIFY_HAS_NEXT), 1u);
    EXPECT_EQ(Ask(f2, UI_QUEUE_NOTIFY_HAS_NEXT), 0u);
    // Released without hiding: it stays visible, the next one is shown too.
    FrNotifyParent(f1, UI_QUEUE_NOTIFY_RELEASE, 0, 0);
    EXPECT_TRUE(FrIsVisible(f1));
    EXPECT_EQ(Current(), 2u);
    EXPECT_EQ(Ask(f1, UI_QUEUE_NOTIFY_IS_CURRENT), 0u);
    // Queued again behind the shown one, then shown when it is done.
    FrNotifyParent(f1, UI_QUEUE_NOTIFY_REQUEUE, 0, 0);
    EXPECT_EQ(Ask(f2, UI_QUEUE_NOTIFY_HAS_NEXT), 1u);
    Done(f2);
    EXPECT_EQ(Current(), 1u);
    // Hide only: it stays the shown, queued frame.
    FrNotifyParent(f1, UI_QUEUE_NOTIFY_HIDE, 0, 0);
    EXPECT_FALSE(FrIsVisible(f1));
    EXPECT_EQ(Current(), 1u);
}

TEST_F(UiFrameQueueTest, DismissDestroysHiddenAsksVisibleAndSparesReleased) {
    FrameId q = Queue(0);
    FrameId f1 = Add(q, 1), f2 = Add(q, 2);
    Log().clear();
    // Waiting and hidden: destroyed without asking.
    FrSendMsg(q, UI_QUEUE_DISMISS, 2, 0);
    EXPECT_FALSE(FrIsValid(f2));
    EXPECT_EQ(Joined(), "");
    // The shown frame is asked; it keeps itself visible but leaves the queue.
    g_keepOnDismiss = 1;
    FrSendMsg(q, UI_QUEUE_DISMISS, 1, 0);
    EXPECT_EQ(Joined(), "1:65");
    EXPECT_TRUE(FrIsVisible(f1));
    EXPECT_EQ(Current(), 0u);
    // Visible and no longer queued: untouched.
    Log().clear();
    FrSendMsg(q, UI_QUEUE_DISMISS, 1, 0);
    EXPECT_EQ(Joined(), "");
    EXPECT_TRUE(FrIsValid(f1));
    // Without the veto the frame is hidden.
    g_keepOnDismiss = 0;
    FrameId f3 = Add(q, 3);
    FrSendMsg(q, UI_QUEUE_DISMISS, 3, 0);
    EXPECT_FALSE(FrIsVisible(f3));
    FrameId got = 9;
    FrSendMsg(q, UI_QUEUE_GET, 3, reinterpret_cast<FrWord>(&got));
    EXPECT_EQ(got, f3);
}

TEST_F(UiFrameQueueTest, DestroyedShownFrameHandsOverAndTransientQueueGoesWithItsLast) {
    FrameId q = Queue(0, UI_QUEUE_STYLE_TRANSIENT);
    FrameId f1 = Add(q, 1);
    Add(q, 2);
    FrDestroy(f1);
    EXPECT_EQ(Current(), 2u);
    EXPECT_TRUE(FrIsValid(q));
    FrDestroy(UiFrameQueueGetCurrent());
    EXPECT_FALSE(FrIsValid(q));
    EXPECT_EQ(Current(), 0u);
    // A new queue after all were gone starts its tickets again; order still holds.
    FrameId r = Queue(0);
    FrameId r1 = Add(r, 1);
    Add(r, 2);
    FrSendMsg(r, UI_QUEUE_DESTROY_ALL, 0, 0);
    EXPECT_FALSE(FrIsValid(r1));
    EXPECT_EQ(Current(), 0u);
}

// Container 100 x 100 at x, y in the 800 x 600 parent; the 50 x 20 child's position.
FrPoint ChildAt(FrameId parent, float x, float y) {
    FrameId c = FrCreate(parent, 0, 77, UiPlacementContainer, 0, nullptr);
    FrSetPosition(c, FrPoint{x, y}, FrSize{100, 100});
    FrameId child = UiPlacementAdd(c, 0, 5, PopupProc, 0);
    EXPECT_EQ(UiPlacementGet(c, 5), child);
    for (int i = 0; i < 3; ++i) FrRectUpdateAll();
    FrPoint at{-1, -1};
    FrGetGeometry(child, &at, nullptr, nullptr, nullptr);
    FrSendMsg(c, UI_PLACEMENT_DESTROY, 5, 0);
    EXPECT_EQ(UiPlacementGet(c, 5), 0u);
    FrDestroy(c);
    return at;
}

TEST_F(UiFrameQueueTest, ContainerPlacesChildrenAgainstTheNearestEdge) {
    const struct {
        float x, y, childX, childY;
    } cases[] = {
        {700, 0, 50, 0},     // lower right corner: right-aligned, on the lower edge
        {0, 500, 0, 80},     // upper left: left edge, upper edge (100 - 20)
        {350, 250, 25, 40},  // the middle: centred both ways
        {0, 250, 0, 40},     // left edge, centred vertically
    };
    for (const auto& c : cases) {
        const FrPoint at = ChildAt(m_parent, c.x, c.y);
        EXPECT_FLOAT_EQ(at.x, c.childX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(at.y, c.childY) << c.x << "," << c.y;
    }
}

}  // namespace
