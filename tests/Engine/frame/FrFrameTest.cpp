// Frame lifecycle, handler stacks, notifications and broadcasts.
#include "Engine/frame/FrFrame.h"

#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "FrTestUtil.h"

namespace {

// Class chain A -> B -> C: A names B as its base, B names C.
uint32_t ProcC(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY || msg->msgId == FR_MSG_CLASS_START ||
        msg->msgId == FR_MSG_CLASS_STOP || msg->msgId == FR_MSG_CREATE ||
        msg->msgId == FR_MSG_DESTROY || msg->msgId >= 64)
        FrRecord("C", msg);
    return FrDefProc(msg, w, l);
}
uint32_t ProcB(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) *reinterpret_cast<FrameClassInfo*>(w)->baseProc = ProcC;
    if (msg->msgId == FR_MSG_CLASS_QUERY || msg->msgId == FR_MSG_CLASS_START ||
        msg->msgId == FR_MSG_CLASS_STOP || msg->msgId == FR_MSG_CREATE ||
        msg->msgId == FR_MSG_DESTROY || msg->msgId >= 64)
        FrRecord("B", msg);
    return FrDefProc(msg, w, l);
}
uint32_t ProcA(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) *reinterpret_cast<FrameClassInfo*>(w)->baseProc = ProcB;
    if (msg->msgId == FR_MSG_CLASS_QUERY || msg->msgId == FR_MSG_CLASS_START ||
        msg->msgId == FR_MSG_CLASS_STOP || msg->msgId == FR_MSG_CREATE ||
        msg->msgId == FR_MSG_DESTROY || msg->msgId >= 64)
        FrRecord("A", msg);
    return FrDefProc(msg, w, l);
}

TEST_F(FrameTest, ClassChainBuildsTheStackBaseFirst) {
    FrameId f = FrCreate(0, 0, 1, ProcA, 0, nullptr);
    // Message 5 before 4 for each class; 4 and 5 go to the procedure with frame id 0.
    // Message 9 base class first: C, B, A.
    EXPECT_EQ(FrTraceJoin(), "A:0:5 A:0:4 B:0:5 B:0:4 C:0:5 C:0:4 C:2:9 B:2:9 A:2:9");
    // A class message reaches A; A's FrDefProc reaches B, then C, then 0.
    EXPECT_EQ(FrSendMsg(f, 64, 0, 0), 0u);
    EXPECT_EQ(FrTraceJoin(), "A:2:64 B:2:64 C:2:64");
    // A second frame of the same class: no message 5 again.
    FrameId g = FrCreate(0, 0, 2, ProcA, 0, nullptr);
    EXPECT_EQ(FrTraceJoin(), "A:0:4 B:0:4 C:0:4 C:3:9 B:3:9 A:3:9");
    FrDestroy(f);
    EXPECT_EQ(FrTraceJoin(), "A:2:11 B:2:11 C:2:11");
    FrDestroy(g);
    FrTraceJoin();
    // The last frame (the root) gone: every class hears message 6 once.
    FrDestroy(m_root);
    std::string stop = FrTraceJoin();
    EXPECT_NE(stop.find("A:0:6"), std::string::npos);
    EXPECT_NE(stop.find("B:0:6"), std::string::npos);
    EXPECT_NE(stop.find("C:0:6"), std::string::npos);
    EXPECT_EQ(stop.size(), std::string("A:0:6 B:0:6 C:0:6").size());
    m_root = FrFrameSystemStart();
    FrCreate(0, 0, 1, ProcC, 0, nullptr);
    EXPECT_EQ(FrTraceJoin(), "C:0:5 C:0:4 C:5:9");  // ids 1-3 wait for a time tick
}

TEST_F(FrameTest, CreateAndDestroyOrders) {
    EXPECT_EQ(m_root, 1u);
    FrameId p = FrCreate(0, 0, 1, RecProc, 0, nullptr);
    EXPECT_EQ(FrGetParent(p), m_root);  // parent 0 means the root, whose id is 1
    EXPECT_EQ(FrTraceJoin(), "R:2:9:0 R:2:41:2 R:2:10:0");
    FrameId a = FrCreate(p, 0, 1, RecProc, 0, nullptr);
    FrameId b = FrCreate(p, 0, 2, RecProc, 0, nullptr);
    FrTraceJoin();
    // Notification 3 before any descendant goes; children last created first;
    // every descendant has had message 11 before the frame's own.
    FrDestroy(p);
    EXPECT_EQ(FrTraceJoin(),
              "R:2:41:3 R:4:41:3 R:2:40:3 R:4:11:0 R:3:41:3 R:2:40:3 R:3:11:0 R:2:11:0");
    EXPECT_FALSE(FrIsValid(p));
    EXPECT_FALSE(FrIsValid(a));
    EXPECT_FALSE(FrIsValid(b));
    EXPECT_FALSE(FrIsValid(0));
    FrDestroy(p);  // no longer live: ignored
}

uint32_t g_veto = 0;
uint32_t VetoProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLOSE_QUERY && (g_veto & 1)) *reinterpret_cast<uint32_t*>(l) = 1;
    if (msg->msgId == FR_MSG_CHILD_NOTIFY && (g_veto & 2)) {
        auto* n = reinterpret_cast<FrameNotify*>(w);
        if (n->code == FR_NOTIFY_CLOSING) *reinterpret_cast<uint32_t*>(n->word2) = 1;
    }
    return RecProc(msg, w, l);
}

TEST_F(FrameTest, CloseCanBeVetoedByTheFrameOrItsParent) {
    FrameId p = FrCreate(0, 0, 1, VetoProc, 0, nullptr);
    FrameId c = FrCreate(p, 0, 1, VetoProc, 0, nullptr);
    FrameId k = FrCreate(c, 0, 1, RecProc, 0, nullptr);
    FrTraceJoin();
    g_veto = 1;
    FrClose(c);
    EXPECT_TRUE(FrIsValid(c) && FrIsValid(k));
    EXPECT_EQ(FrTraceJoin(), "R:3:7:0");
    g_veto = 2;
    FrClose(c);
    EXPECT_TRUE(FrIsValid(c) && FrIsValid(k));
    EXPECT_EQ(FrTraceJoin(), "R:3:7:0 R:3:41:1 R:2:40:1");
    g_veto = 0;
    FrClose(c);
    EXPECT_FALSE(FrIsValid(c) || FrIsValid(k));
    EXPECT_EQ(FrTraceJoin(),
              "R:3:7:0 R:3:41:1 R:2:40:1 R:3:41:3 R:2:40:3 R:4:41:3 R:3:40:3 R:4:11:0 R:3:11:0");
}

TEST_F(FrameTest, IdsComeBackOnlyAfterATimeTickLastFreedFirst) {
    FrameId a = FrCreate(0, 0, 1, nullptr, 0, nullptr);
    FrameId b = FrCreate(0, 0, 2, nullptr, 0, nullptr);
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 3u);
    FrDestroy(a);
    FrDestroy(b);
    EXPECT_FALSE(FrIsValid(a));  // slot index below the table size, still invalid
    EXPECT_EQ(FrCreate(0, 0, 3, nullptr, 0, nullptr), 4u);
    FrRecycleIds();
    EXPECT_EQ(FrCreate(0, 0, 4, nullptr, 0, nullptr), 3u);
    EXPECT_EQ(FrCreate(0, 0, 5, nullptr, 0, nullptr), 2u);
    EXPECT_EQ(FrCreate(0, 0, 6, nullptr, 0, nullptr), 5u);
}

// Destroys its parent when it hears notification 3 of itself.
uint32_t KillParentProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_NOTIFY &&
        reinterpret_cast<FrameNotify*>(w)->code == FR_NOTIFY_DESTROYED)
        FrDestroy(FrGetParent(msg->frameId));
    return RecProc(msg, w, l);
}
// Destroys itself in its own message 10.
uint32_t SelfKillProc(FrameMsg* msg, FrWord w, FrWord l) {
    RecProc(msg, w, l);
    if (msg->msgId == FR_MSG_CREATED) FrDestroy(msg->frameId);
    return 0;
}
// Destroys a new child when it hears of its creation.
uint32_t KillNewChildProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY &&
        reinterpret_cast<FrameNotify*>(w)->code == FR_NOTIFY_CREATED)
        FrDestroy(reinterpret_cast<FrameNotify*>(w)->frame);
    return RecProc(msg, w, l);
}

TEST_F(FrameTest, FramesDestroyedByTheirOwnMessagesEndCleanly) {
    FrameId p = FrCreate(0, 0, 1, RecProc, 0, nullptr);
    FrameId c = FrCreate(p, 0, 1, KillParentProc, 0, nullptr);
    FrameId g = FrCreate(c, 0, 1, RecProc, 0, nullptr);
    FrTraceJoin();
    FrDestroy(c);  // c's code 3 destroys p, which destroys c and g on its way
    EXPECT_FALSE(FrIsValid(p) || FrIsValid(c) || FrIsValid(g));
    FrameId s = FrCreate(0, 0, 1, SelfKillProc, 0, nullptr);
    EXPECT_FALSE(FrIsValid(s));
    FrameId q = FrCreate(0, 0, 2, KillNewChildProc, 0, nullptr);
    FrTraceJoin();
    FrameId n = FrCreate(q, 0, 1, RecProc, 0, nullptr);
    EXPECT_FALSE(FrIsValid(n));
    // The destroyed child gets no message 10.
    EXPECT_EQ(FrTraceJoin().find(std::to_string(n) + ":10"), std::string::npos);
}

TEST_F(FrameTest, HiddenStyleAndEnableShowWords) {
    uint32_t stateAtCreate = 0;
    static uint32_t* s_state = nullptr;
    s_state = &stateAtCreate;
    auto proc = [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
        if (msg->msgId == FR_MSG_CREATE) *s_state = FrGetState(msg->frameId);
        return RecProc(msg, w, l);
    };
    FrameId f = FrCreate(0, FRAME_STYLE_HIDDEN, 1, proc, 0, nullptr);
    EXPECT_TRUE(stateAtCreate & FRAME_STATE_HIDDEN);
    EXPECT_EQ(stateAtCreate & FRAME_STATE_ALIVE, 0u);
    EXPECT_EQ(FrGetState(f), 0x4100u | FRAME_STATE_HIDDEN | FRAME_STATE_ALIVE);
    FrTraceJoin();  // no message 44 for the initial state
    FrEnable(f, 5);
    EXPECT_EQ(FrTraceJoin(), "");
    FrEnable(f, 0);
    FrEnable(f, 5);
    EXPECT_EQ(FrTraceJoin(), "R:2:12:0 R:2:12:5");
    FrShow(f, 1);
    EXPECT_EQ(FrTraceJoin(), "R:2:44:1");
    FrameId c = FrCreate(f, 0, 1, nullptr, 0, nullptr);
    EXPECT_TRUE(FrIsShown(c));
    FrShow(f, 0);
    EXPECT_TRUE(FrIsVisible(c));
    EXPECT_FALSE(FrIsShown(c));
    FrEnable(f, 0);
    EXPECT_TRUE(FrIsEnabled(c));
    EXPECT_FALSE(FrIsEnabledInTree(c));
    // Interface hidden twice needs showing twice.
    FrShowInterface(0);
    FrShowInterface(0);
    FrShowInterface(1);
    EXPECT_FALSE(FrIsInterfaceShown());
    FrShowInterface(1);
    EXPECT_TRUE(FrIsInterfaceShown());
}

TEST_F(FrameTest, PushedHandlersAndReplacedHandlers) {
    FrameId f = FrCreate(0, 0, 1, RecProc, 0, nullptr);
    FrTraceJoin();
    static FrWord s_param = 99;
    auto pushed = [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
        if (msg->msgId == FR_MSG_CREATE) s_param = *reinterpret_cast<FrWord*>(w);
        if (msg->msgId == 64) return 7;
        if (msg->msgId == FR_MSG_DESTROY) FrRecord("P", msg);
        return FrDefProc(msg, w, l);
    };
    uint32_t index = FrPushHandler(f, pushed, 0);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(s_param, 0u);
    EXPECT_EQ(FrSendMsg(f, 64, 0, 0), 7u);
    EXPECT_TRUE(FrHasHandler(f, pushed));
    FrPopHandler(f, index);
    EXPECT_EQ(FrTraceJoin(), "");  // popped without message 11
    EXPECT_FALSE(FrHasHandler(f, pushed));
    FrSetHandler(f, 0, pushed, 0);  // the old procedure hears 11, the new one 9
    EXPECT_EQ(FrTraceJoin(), "R:2:11:0");
    EXPECT_EQ(FrSendMsg(f, 64, 0, 0), 7u);
}

TEST_F(FrameTest, NotificationsHandledByTheFrameStayThere) {
    static uint32_t s_handle = 0;
    auto self = [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
        if (msg->msgId == FR_MSG_NOTIFY && s_handle) *reinterpret_cast<uint32_t*>(l) = s_handle;
        return RecProc(msg, w, l);
    };
    FrameId p = FrCreate(0, 0, 1, RecProc, 0, nullptr);
    FrameId c = FrCreate(p, 0, 9, self, 0, nullptr);
    FrTraceJoin();
    EXPECT_EQ(FrNotifyParent(c, 6, 11, 12), 0u);
    EXPECT_EQ(FrTraceJoin(), "R:3:41:6 R:2:40:6");
    s_handle = 5;
    EXPECT_EQ(FrNotifyParent(c, 6, 0, 0), 5u);
    EXPECT_EQ(FrTraceJoin(), "R:3:41:6");
    s_handle = 0;
    // A child of the root: the root has no handlers.
    EXPECT_EQ(FrNotifyParent(p, 6, 0, 0), 0u);
    EXPECT_EQ(FrSendMsg(FrCreate(0, 0, 2, nullptr, 0, nullptr), 64, 0, 0), 0u);
}

FrameId g_victim = 0;
FrameId g_late = 0;
uint32_t BroadcastProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == 0x10000005) {
        FrRecord("S", msg);
        if (FrGetChildId(msg->frameId) == 1 && g_victim) FrDestroy(g_victim);
        if (FrGetChildId(msg->frameId) == 1 && g_late) FrSubscribe(g_late, 0x10000005);
    }
    return FrDefProc(msg, w, l);
}

TEST_F(FrameTest, BroadcastsReachSubscribersInOrderOnce) {
    FrameId a = FrCreate(0, 0, 1, BroadcastProc, 0, nullptr);
    FrameId b = FrCreate(0, 0, 2, BroadcastProc, 0, nullptr);
    FrameId c = FrCreate(0, 0, 3, BroadcastProc, 0, nullptr);
    FrameId d = FrCreate(0, 0, 4, BroadcastProc, 0, nullptr);
    FrBroadcast(0x10000005, 0, 0);  // no record yet: nothing
    FrSubscribe(c, 0x10000005);
    FrSubscribe(a, 0x10000005);
    FrSubscribe(a, 0x10000005);
    FrSubscribe(b, 0x10000005);
    FrBroadcast(0x10000005, 0, 0);
    EXPECT_EQ(FrTraceJoin(), "S:4:268435461 S:2:268435461 S:3:268435461");
    // a destroys b before its turn and subscribes d, which waits for the next one.
    g_victim = b;
    g_late = d;
    FrBroadcast(0x10000005, 0, 0);
    EXPECT_EQ(FrTraceJoin(), "S:4:268435461 S:2:268435461");
    g_victim = g_late = 0;
    FrBroadcast(0x10000005, 0, 0);
    EXPECT_EQ(FrTraceJoin(), "S:4:268435461 S:2:268435461 S:5:268435461");
    FrUnsubscribe(a, 0x10000005);
    FrBroadcast(0x10000005, 0, 0);
    EXPECT_EQ(FrTraceJoin(), "S:4:268435461 S:5:268435461");
}

}  // namespace
