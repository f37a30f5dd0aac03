// Screen classes: which handler each frame message reaches, with which word,
// that every message goes on to the handler below afterwards, and the life of
// the instances.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTestUtil.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

std::string W(FrWord w) { return std::to_string(static_cast<uint64_t>(w)); }

// The class below the screen classes: records what reaches it, touches no
// record, and answers class message 70 with 77.
uint32_t BaseRec(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->frameId == 0) return 0;  // class query, start and stop
    if (msg->msgId == FR_MSG_CREATE || msg->msgId == FR_MSG_DESTROY) return 0;
    FrTrace().push_back("base:" + std::to_string(msg->msgId) + ":" + W(w) + ":" + W(l));
    return msg->msgId == 70 ? 77 : 0;
}

void Note(const std::string& s) { FrTrace().push_back(s); }

// The handler records among the trace (creation and destruction also bring
// notifications and message 10 to the base), and clears the trace.
std::string Handlers() {
    std::string all;
    for (const std::string& s : FrTrace())
        if (s.compare(0, 5, "base:") != 0 && s.compare(0, 3, "22:") != 0)
            all += (all.empty() ? "" : " ") + s;
    FrTrace().clear();
    return all;
}

// Overrides every handler and writes down the slot and the words it got.
class CAll final : public UiCtlInstance {
public:
    static inline int live = 0;
    static inline FrameId seenInConstructor = 99;
    CAll() {
        ++live;
        seenInConstructor = frameId;
    }
    ~CAll() { --live; }
    void OnFrameStart(FrWord w) override { Note("0:" + W(w)); }
    void OnTimeTick(FrWord w) override { Note("1:" + W(w)); }
    void OnPaintRect(FrWord w) override { Note("2:" + W(w)); }
    void OnChar(FrWord w) override { Note("3:" + W(w)); }
    void OnCloseQuery(FrWord w) override { Note("4:" + W(w)); }
    void OnPaint(FrWord w) override { Note("5:" + W(w)); }
    void OnCreate(FrWord w) override {
        Note("6:" + W(*reinterpret_cast<FrWord*>(w)) + ":id" + std::to_string(frameId));
    }
    void OnReserved7() override { Note("7"); }
    void OnDestroy() override { Note("8"); }
    void OnEnableChanged(FrWord w) override { Note("9:" + W(w)); }
    void OnGetMargins(FrWord w) override { Note("10:" + W(w)); }
    void OnReserved11(FrWord w) override { Note("11"); }
    void OnReserved12(FrWord w) override { Note("12"); }
    void OnActionDown(FrWord w) override { Note("13:" + W(w)); }
    void OnKeyMapChanged() override { Note("14"); }
    void OnLocaleChanged(FrWord w) override { Note("15:" + W(w)); }
    void OnMouseDown(FrWord w) override { Note("16:" + W(w)); }
    void OnMouseOver(FrWord w) override { Note("17:" + W(w)); }
    void OnMouseMove(FrWord w) override { Note("18:" + W(w)); }
    void OnMouseUp(FrWord w) override { Note("19:" + W(w)); }
    void OnPlatformEvent(FrWord w) override { Note("20:" + W(w)); }
    void OnChildNotify(FrWord w) override { Note("21:" + W(w)); }
    void OnNotify(FrWord w, FrWord l) override { Note("22:" + W(w) + ":" + W(l)); }
    void OnRectChanged(FrWord w) override { Note("23:" + W(w)); }
    void OnUpdate(FrWord w) override { Note("24:" + W(w)); }
    void OnRender(FrWord w) override { Note("25:" + W(w)); }
    void OnShowChanged(FrWord w) override { Note("26:" + W(w)); }
    void OnLayout(FrWord w) override { Note("27:" + W(w)); }
    void OnMeasure(FrWord w) override { Note("28:" + W(w)); }
    void OnTextDecoded(FrWord w) override { Note("29:" + W(w)); }
    void OnTimer(FrWord w) override { Note("30:" + W(w)); }
    void Own(FrWord w) { Note("own:" + W(w) + ":id" + std::to_string(frameId)); }
};

// Class message 64 ends in the class; 65 calls a method and goes on.
uint32_t AllProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = BaseRec;
            break;
        case 64:
            UiCtlInstanceGet<CAll>(msg)->Own(w);
            return 5;
        case 65:
            UiCtlInstanceGet<CAll>(msg)->Own(w);
            break;
    }
    return UiCtlInstanceProc<CAll>(msg, w, l);
}

class CNothing final : public UiCtlInstance {};

uint32_t NothingProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) *reinterpret_cast<FrameClassInfo*>(w)->baseProc = BaseRec;
    return UiCtlInstanceProc<CNothing>(msg, w, l);
}

// Destroys its own frame from a handler.
class CSelfDestroy final : public UiCtlInstance {
public:
    static inline int live = 0;
    CSelfDestroy() { ++live; }
    ~CSelfDestroy() { --live; }
    void OnActionDown(FrWord) override { FrDestroy(frameId); }
};

// A class whose base is CAll: two instances on one frame.
class CDerived final : public UiCtlInstance {
public:
    static inline int live = 0;
    CDerived() { ++live; }
    ~CDerived() { --live; }
    void OnTimer(FrWord w) override { Note("derived:" + W(w)); }
};

uint32_t DerivedProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) *reinterpret_cast<FrameClassInfo*>(w)->baseProc = AllProc;
    return UiCtlInstanceProc<CDerived>(msg, w, l);
}

// The table slot of a virtual member (the GCC C++ ABI keeps a virtual
// member pointer as 1 + the byte offset of its table entry).
template <class M>
size_t SlotOf(M member) {
    struct {
        uintptr_t ptr;
        ptrdiff_t adj;
    } raw;
    static_assert(sizeof(member) == sizeof(raw));
    std::memcpy(&raw, &member, sizeof raw);
    EXPECT_EQ(raw.ptr & 1, 1u) << "not a virtual member";
    return (raw.ptr - 1) / sizeof(void*);
}

struct CExtra : UiCtlInstance {
    virtual void Extra() {}
};

class UiCtlInstanceTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        CAll::live = CSelfDestroy::live = CDerived::live = 0;
    }
    FrameId Make(FrameProc proc, FrWord param = 0) {
        FrameId f = FrCreate(0, 0, 1, proc, param, nullptr);
        FrTrace().clear();
        return f;
    }
};

TEST_F(UiCtlInstanceTest, TheThirtyOneSlotsKeepTheirOrder) {
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnFrameStart), 0u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnTimeTick), 1u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnPaintRect), 2u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnChar), 3u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnCloseQuery), 4u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnPaint), 5u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnCreate), 6u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnReserved7), 7u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnDestroy), 8u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnEnableChanged), 9u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnGetMargins), 10u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnReserved11), 11u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnReserved12), 12u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnActionDown), 13u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnKeyMapChanged), 14u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnLocaleChanged), 15u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnMouseDown), 16u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnMouseOver), 17u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnMouseMove), 18u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnMouseUp), 19u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnPlatformEvent), 20u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnChildNotify), 21u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnNotify), 22u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnRectChanged), 23u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnUpdate), 24u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnRender), 25u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnShowChanged), 26u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnLayout), 27u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnMeasure), 28u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnTextDecoded), 29u);
    EXPECT_EQ(SlotOf(&UiCtlInstance::OnTimer), 30u);
    // Nothing else: a class's own first virtual member takes slot 31, and the
    // frame id follows the table pointer.
    EXPECT_EQ(SlotOf(&CExtra::Extra), 31u);
    CNothing n;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&n.frameId) - reinterpret_cast<uintptr_t>(&n),
              sizeof(void*));
}

TEST_F(UiCtlInstanceTest, EachServedMessageReachesItsHandlerAndThenTheBase) {
    FrameId f = Make(AllProc);
    // {message, the handler's record}; words are 1000 + id and 2000 + id.
    const struct {
        uint32_t msg;
        const char* handler;
    } cases[] = {
        {54, "0:1054"},  {55, "1:1055"},       {1, "2:1001"},   {3, "3:1003"},
        {7, "4:2007"},                                           // the veto word is word 2
        {8, "5:1008"},   {12, "9:1012"},       {13, "10:2013"},  // the margins are word 2
        {24, "13:1024"}, {57, "14"},           {58, "15:1058"}, {28, "16:1028"},
        {29, "17:1029"}, {36, "18:1036"},      {38, "19:1038"}, {60, "20:1060"},
        {40, "21:1040"}, {41, "22:1041:2041"}, {42, "23:1042"}, {61, "24:1061"},
        {43, "25:1043"}, {44, "26:1044"},      {45, "27:1045"}, {46, "28:1046"},
        {48, "29:1048"}, {49, "30:1049"},
    };
    for (const auto& c : cases) {
        FrMsgSendTop(f, c.msg, 1000 + c.msg, 2000 + c.msg);
        const std::string base = "base:" + std::to_string(c.msg) + ":" +
                                 std::to_string(1000 + c.msg) + ":" + std::to_string(2000 + c.msg);
        EXPECT_EQ(FrTraceJoin(), std::string(c.handler) + " " + base) << "message " << c.msg;
    }
    // Messages no slot serves go straight to the base.
    for (uint32_t m : {2u, 10u, 14u, 15u, 16u, 25u, 26u, 27u, 30u, 35u, 37u, 39u, 47u, 50u, 53u,
                       56u, 59u, 62u, 63u}) {
        FrMsgSendTop(f, m, 1, 2);
        EXPECT_EQ(FrTraceJoin(), "base:" + std::to_string(m) + ":1:2") << "message " << m;
    }
    FrDestroy(f);
}

TEST_F(UiCtlInstanceTest, ClassMessagesReachNoSlot) {
    FrameId f = Make(AllProc);
    // 64 ends in the class procedure: the base never sees it.
    EXPECT_EQ(FrSendMsg(f, 64, 3, 4), 5u);
    EXPECT_EQ(FrTraceJoin(), "own:3:id" + std::to_string(f));
    // 65 goes on after the method, past every slot.
    FrSendMsg(f, 65, 3, 4);
    EXPECT_EQ(FrTraceJoin(), "own:3:id" + std::to_string(f) + " base:65:3:4");
    // Others go straight down, and the base's result comes back.
    EXPECT_EQ(FrSendMsg(f, 70, 8, 9), 77u);
    EXPECT_EQ(FrTraceJoin(), "base:70:8:9");
    FrDestroy(f);
}

TEST_F(UiCtlInstanceTest, AClassThatOverridesNothingPassesEverythingOn) {
    FrameId f = Make(NothingProc);
    for (uint32_t m : {1u, 7u, 8u, 13u, 24u, 40u, 41u, 46u, 49u, 57u, 61u, 64u, 200u}) {
        FrMsgSendTop(f, m, 5, 6);
        EXPECT_EQ(FrTraceJoin(), "base:" + std::to_string(m) + ":5:6") << "message " << m;
    }
    EXPECT_EQ(FrSendMsg(f, 70, 0, 0), 77u);
    FrDestroy(f);
    FrTrace().clear();
    // Class-level messages find no instance and go nowhere.
    FrameMsg query{0, FR_MSG_CLASS_START, nullptr, 0, 0, 0};
    EXPECT_EQ(NothingProc(&query, 0, 0), 0u);
    EXPECT_EQ(FrTraceJoin(), "");
}

TEST_F(UiCtlInstanceTest, ConstructorSeesNoFrameAndOnCreateTheRealOne) {
    FrameId f = FrCreate(0, 0, 1, AllProc, 1234, nullptr);
    EXPECT_EQ(CAll::seenInConstructor, 0u);
    // OnCreate gets the address of the create argument, with the frame id set.
    EXPECT_EQ(Handlers(), "6:1234:id" + std::to_string(f));
    EXPECT_EQ(CAll::live, 1);
    FrDestroy(f);
    EXPECT_EQ(Handlers(), "8");
    EXPECT_EQ(CAll::live, 0);

    // Pushed on an existing frame, the class gets create argument 0.
    FrameId g = FrCreate(0, 0, 1, BaseRec, 0, nullptr);
    FrPushHandler(g, AllProc, 0);
    EXPECT_EQ(Handlers(), "6:0:id" + std::to_string(g));
    FrDestroy(g);
    EXPECT_EQ(CAll::live, 0);
}

TEST_F(UiCtlInstanceTest, EachClassOfAStackHasItsOwnInstance) {
    FrameId f = Make(DerivedProc);
    EXPECT_EQ(CAll::live, 1);
    EXPECT_EQ(CDerived::live, 1);
    FrMsgSendTop(f, FR_MSG_TIMER, 3, 0);
    // The derived handler first, then the base class's, then the plain base.
    EXPECT_EQ(FrTraceJoin(), "derived:3 30:3 base:49:3:0");
    FrDestroy(f);
    EXPECT_EQ(CAll::live, 0);
    EXPECT_EQ(CDerived::live, 0);
}

TEST_F(UiCtlInstanceTest, AHandlerMayDestroyItsFrame) {
    FrameId f = Make(UiCtlInstanceProc<CSelfDestroy>);
    EXPECT_EQ(CSelfDestroy::live, 1);
    FrameActionMsg a{9, 0, 0};
    FrMsgSendTop(f, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&a), 0);
    EXPECT_EQ(FrIsValid(f), 0u);
    EXPECT_EQ(CSelfDestroy::live, 0);
}

TEST_F(UiCtlInstanceTest, SharedBaseQueries) {
    FrameProc base = nullptr;
    uint32_t style = 0, flags = 0;
    FrWord param = 0;
    FrameClassInfo info{0, &style, 0, &base, &flags, &param};
    UiCtlTipInherit(&info);
    EXPECT_EQ(base, UiCtlTip);

    // The menu buttons derive from the drop-down's toggle button.
    UiCtlToggleBtnInherit(&info);
    EXPECT_EQ(base, UiCtlToggleBtn);
}

TEST_F(UiCtlInstanceTest, MissingInstancesAreFatal) {
    uintptr_t empty = 0;
    FrameMsg msg{1, FR_MSG_DESTROY, &empty, 0, 0, 0};
    EXPECT_DEATH(UiCtlInstanceGet(&msg), "no instance");
    EXPECT_DEATH(UiCtlInstanceProc<CNothing>(&msg, 0, 0), "no instance");
    FrameMsg none{1, 64, nullptr, 0, 0, 0};
    EXPECT_DEATH(UiCtlInstanceGet(&none), "no instance slot");
    // A second create for a slot that holds an instance.
    CNothing held;
    uintptr_t full = reinterpret_cast<uintptr_t>(&held);
    FrameMsg create{1, FR_MSG_CREATE, &full, 0, 0, 0};
    FrWord arg = 0;
    EXPECT_DEATH(UiCtlInstanceProc<CNothing>(&create, reinterpret_cast<FrWord>(&arg), 0),
                 "already present");
}

}  // namespace
