// The template storage menu: which entries its popup offers, which disabled,
// and what choosing one asks the game view for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/frame/FrTree.h"
#include "InvWorldFixture.h"
#include "Products/Zv/Inv/TemplatesStorageMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"

namespace {

struct TmplMenuSeen {
    std::vector<std::string> added;  // "value/icon" and a '-' for a disabled entry
    std::vector<uint32_t> openEntries;
    std::vector<std::vector<uint32_t>> events;  // {event, word 1, word 2}
};
TmplMenuSeen& pTmplMenuSeen() {
    static TmplMenuSeen s;
    return s;
}

// Stands over the drop menu: records the entries handed to it.
uint32_t pTmplMenuRecorder(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_DROPMENU_ADD || msg->msgId == UI_DROPMENU_ADD_DISABLED) {
        const auto* e = reinterpret_cast<const UiCtlDropMenuEntryRec*>(w);
        pTmplMenuSeen().added.push_back(std::to_string(e->value) + "/" +
                                        std::to_string(e->entry.iconArg) +
                                        (msg->msgId == UI_DROPMENU_ADD_DISABLED ? "-" : ""));
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// Plays the view: answers the open query for the entries listed, records requests.
uint32_t pTmplMenuView(FrameMsg* msg, FrWord w, FrWord l) {
    TmplMenuSeen& s = pTmplMenuSeen();
    if (msg->msgId == TEMPLATES_EVENT_IS_OPEN) {
        for (uint32_t e : s.openEntries)
            if (e == w) *reinterpret_cast<uint32_t*>(l) = 1;
        return 0;
    }
    if (msg->msgId >= TEMPLATES_EVENT_LOAD && msg->msgId <= TEMPLATES_EVENT_CODE) {
        const uint32_t first = msg->msgId == TEMPLATES_EVENT_CODE
                                   ? reinterpret_cast<const uint32_t*>(w)[1]
                                   : static_cast<uint32_t>(w);
        const uint32_t second = msg->msgId == TEMPLATES_EVENT_CODE
                                    ? reinterpret_cast<const uint32_t*>(w)[0]
                                    : static_cast<uint32_t>(l);
        s.events.push_back({msg->msgId, first, second});
        return 0;
    }
    return FrDefProc(msg, w, l);
}

class TemplatesStorageMenuTest : public InvWorldTest {
protected:
    void SetUp() override {
        InvWorldTest::SetUp();
        pTmplMenuSeen() = {};
        view = FrCreate(0, 0, 0x7D, pTmplMenuView, 0, nullptr);
        for (uint32_t e = TEMPLATES_EVENT_IS_OPEN; e <= TEMPLATES_EVENT_CODE; ++e)
            FrSubscribe(view, e);
        menu = Make(TemplatesStorageMenu, 0, 23, 23);
        FrPushHandler(FrGetChild(menu, 0), pTmplMenuRecorder, 0);
    }
    void TearDown() override {
        FrDestroy(menu);
        FrDestroy(view);
        InvWorldTest::TearDown();
    }
    std::string Popup() {
        pTmplMenuSeen().added.clear();
        FrNotifyParent(FrGetChild(menu, 0), UI_DROPMENU_NOTIFY_OPENED, 0, 0);
        std::string s;
        for (const std::string& a : pTmplMenuSeen().added) s += (s.empty() ? "" : " ") + a;
        return s;
    }
    FrameId view = 0, menu = 0;
};

TEST_F(TemplatesStorageMenuTest, EntriesFollowKindAgentAndOpenWindows) {
    // Entries as "action/icon": 0 code, 1 load, 2 manager, 3 save.
    EXPECT_EQ(Popup(), "2/3");  // no kind yet: the manager only
    FrSendMsg(menu, TEMPLATES_MENU_SET_KIND, 1, 0);
    EXPECT_EQ(Popup(), "2/3 0/4");  // without an agent: manager and code
    FrSendMsg(menu, TEMPLATES_MENU_SET_AGENT, kInvOwnAgent, 0);
    EXPECT_EQ(Popup(), "1/1 3/2 2/3 0/4");
    // The equipment load dialog (entry 2) is open: its entry is disabled.
    pTmplMenuSeen().openEntries = {2, 3};
    EXPECT_EQ(Popup(), "1/1- 3/2 2/3 0/4");
    pTmplMenuSeen().openEntries = {};
    // In an explorable instance the load entry is disabled without an open dialog.
    MsCliInstance instance{};
    instance.type = 1;
    instance.playerId = kInvPlayer;
    MsCliSetInstance(&instance);
    FrSendMsg(menu, TEMPLATES_MENU_SET_KIND, 0, 0);
    pTmplMenuSeen().openEntries = {4};
    EXPECT_EQ(Popup(), "1/1- 3/2 2/3- 0/4");
}

TEST_F(TemplatesStorageMenuTest, ChoosingAnEntryAsksTheView) {
    FrSendMsg(menu, TEMPLATES_MENU_SET_KIND, 0, 0);
    FrSendMsg(menu, TEMPLATES_MENU_SET_AGENT, kInvOwnAgent, 0);
    for (uint32_t action = 0; action < 4; ++action)
        FrNotifyParent(FrGetChild(menu, 0), UI_DROPMENU_NOTIFY_CHOSEN, action, 0);
    const std::vector<std::vector<uint32_t>> expect = {
        {TEMPLATES_EVENT_CODE, 0, kInvOwnAgent},
        {TEMPLATES_EVENT_LOAD, 0, kInvOwnAgent},
        {TEMPLATES_EVENT_MANAGE, 0, 0},
        {TEMPLATES_EVENT_OPEN_SAVE, 0, kInvOwnAgent},
    };
    EXPECT_EQ(pTmplMenuSeen().events, expect);
}

}  // namespace
