// The drop menu: opening asks the owner for entries, a chosen entry closes
// the list and reports its value, a click that closed the list does not
// reopen it in the same frame, disabling closes it, refilling asks again;
// the toggle button's part requests and the entries' activation.

#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "UiSkinTestUtil.h"

namespace {

std::vector<uint32_t> g_parts;  // part kinds the toggle button asked its frame for

uint32_t PartLog(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY)
        UiCtlToggleBtnInherit(reinterpret_cast<FrameClassInfo*>(w));
    if (msg->msgId == FR_MSG_PAINT_RECT) {
        const auto* p = reinterpret_cast<const FramePaintRectMsg*>(w);
        if (p->partCode) g_parts.push_back(p->partCode * 10 + p->layer);
    }
    return FrDefProc(msg, w, l);
}

class UiCtlDropMenuTest : public UiSkinTest {
protected:
    void SetUp() override {
        UiSkinTest::SetUp();
        g_parts.clear();
    }
    void TearDown() override { UiSkinTest::TearDown(); }
    FrameId Menu() {
        static const UiCtlDropMenuCreate rec{UiCtlToggleBtn, 0};
        return Make(UiCtlDropMenu, 0, 24, 24, reinterpret_cast<FrWord>(&rec));
    }
    static void Press(FrameId button) { Mouse(button, FR_MSG_MOUSE_DOWN, 5, 5, 0, 1); }
    static FrameId Add(FrameId menu, uint32_t value, bool disabled = false) {
        const UiCtlDropMenuEntryRec e{value, {nullptr, nullptr, 0, TextEncodeId(1)}};
        FrSendMsg(menu, disabled ? UI_DROPMENU_ADD_DISABLED : UI_DROPMENU_ADD,
                  reinterpret_cast<FrWord>(&e), 0);
        const FrameId list = FrGetChild(menu, 1);
        return FrGetRelative(list, FR_REL_LAST_CREATED, 0);
    }
    static void FrameStart() { FrMsgBroadcastSystem(FR_MSG_FRAME_START, 0, 0); }
};

TEST_F(UiCtlDropMenuTest, OpeningAsksForEntriesAndAChoiceReportsItsValue) {
    FrameId menu = Menu();
    FrameId button = 0;
    FrSendMsg(menu, UI_DROPMENU_GET_BUTTON, 0, reinterpret_cast<FrWord>(&button));
    ASSERT_EQ(button, FrGetChild(menu, 0));
    EXPECT_DEATH(Add(menu, 1), "");  // closed
    Press(button);
    ASSERT_NE(FrGetChild(menu, 1), 0u);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    Add(menu, 11);
    const FrameId second = Add(menu, 22);
    const FrameId off = Add(menu, 33, true);
    EXPECT_FALSE(FrIsEnabled(off));
    // A disabled entry cannot be activated.
    Mouse(off, FR_MSG_MOUSE_UP, 1, 1, 0, 0);
    EXPECT_NE(FrGetChild(menu, 1), 0u);
    Mouse(second, FR_MSG_MOUSE_UP, 1, 1, 0, 0);
    EXPECT_EQ(FrGetChild(menu, 1), 0u);
    EXPECT_EQ(CtlNotesJoin(), "7:22");  // (each join empties the notes)
    // The button was turned off; pressing it in the same frame does not reopen.
    CtlNotes().clear();
    Press(button);
    EXPECT_EQ(FrGetChild(menu, 1), 0u);
    EXPECT_EQ(CtlNotesJoin(), "");
    FrameStart();
    Press(button);
    EXPECT_NE(FrGetChild(menu, 1), 0u);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    // Refill: the list empties and the owner is asked again.
    Add(menu, 1);
    FrSendMsg(menu, UI_DROPMENU_REFILL, 0, 0);
    EXPECT_EQ(FrGetRelative(FrGetChild(menu, 1), FR_REL_FIRST_CREATED, 0), 0u);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    // Disabling closes the list and leaves the button disabled and off.
    FrEnable(menu, 0);
    EXPECT_EQ(FrGetChild(menu, 1), 0u);
    EXPECT_FALSE(FrIsEnabled(button));
    FrameStart();
    CtlNotes().clear();
    FrSendMsg(menu, UI_DROPMENU_REFILL, 0, 0);  // closed: nothing
    EXPECT_EQ(CtlNotesJoin(), "");
}

TEST_F(UiCtlDropMenuTest, ToggleButtonAsksItsFrameForThePartsOfItsState) {
    FrameId b = Make(PartLog, 0, 40, 40);
    Paint();
    // Off: background off on layer 0, content off on layer 1 (kind * 10 + layer).
    EXPECT_EQ(g_parts, (std::vector<uint32_t>{20, 51}));
    g_parts.clear();
    FrSendMsg(b, UI_TOGGLE_SET_HIGHLIGHT, 1, 0);
    Paint();
    EXPECT_EQ(g_parts, (std::vector<uint32_t>{20, 32, 51}));
    g_parts.clear();
    FrSendMsg(b, UI_TOGGLE_SET_ON, 1, 0);
    Paint();
    EXPECT_EQ(g_parts, (std::vector<uint32_t>{10, 41}));  // no highlight while on
    EXPECT_EQ(Measure(b, 100, 100).width, 24.0f);
    EXPECT_EQ(Measure(b, 10, 100).height, 10.0f);
    // An inert button draws no background and ignores the mouse.
    g_parts.clear();
    FrameId inert = Make(PartLog, UI_TOGGLE_STYLE_INERT, 40, 40);
    Paint();
    EXPECT_EQ(g_parts, (std::vector<uint32_t>{51}));
    EXPECT_EQ(FrGetMouseFlags(inert), 0u);
}

}  // namespace
