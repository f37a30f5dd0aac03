// The game view's steps of an item applied to another: the query to the
// server for the target's owner, the server's step naming the offered
// component, and the upgrade question opened with the kept words.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmView.h"
#include "client/core/PrApi.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kUpgInventory = 9, kUpgTarget = 0x71, kUpgApplied = 0x72, kUpgComponent = 0x73;
constexpr uint32_t kUpgRow = 22;

std::vector<std::vector<uintptr_t>>& pUpgSent() {
    static std::vector<std::vector<uintptr_t>> sent;
    return sent;
}

// The creation records the upgrade row's window was made with.
std::vector<std::vector<uint32_t>>& pUpgOpened() {
    static std::vector<std::vector<uint32_t>> opened;
    return opened;
}
uint32_t pUpgWindow(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CREATE && w) {
        const auto* r = reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(w));
        pUpgOpened().emplace_back(r, r + 4);
    }
    return FrDefProc(msg, w, l);
}

void pUpgItem(uint32_t id) {
    ItCliItemInfo i{};
    i.id = id;
    i.quantity = 1;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}

class GmViewUpgradeTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        // The window's placement reads the preferences.
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrLoad();
        ItCliInventorySet(kUpgInventory, 1);
        ItCliBagSet(kUpgInventory, 1, 0x40, 0, 20);
        pUpgItem(kUpgTarget);
        pUpgItem(kUpgApplied);
        ItCliItemPlace(kUpgInventory, kUpgTarget, 1, 0);
        ItCliItemPlace(kUpgInventory, kUpgApplied, 1, 1);
        GmWindowSetProc(kUpgRow, pUpgWindow);
        pUpgSent().clear();
        pUpgOpened().clear();
        CharMsgSetSender([](const uintptr_t* words, uint32_t count) {
            pUpgSent().emplace_back(words, words + count);
        });
        view = FrCreate(m_parent, 0, 3, FrDefProc, 0, nullptr);
    }
    void TearDown() override {
        FrDestroy(view);
        GmWindowSetProc(kUpgRow, nullptr);
        CharMsgSetSender(nullptr);
        ItCliShutdown();
        PrUnload();
        PrSetHooks(nullptr);
        ControlTextTest::TearDown();
    }
    void Event(uint32_t code, const uint32_t* record) {
        EXPECT_TRUE(GmViewShellEvent(view, code, reinterpret_cast<FrWord>(record), 0));
    }
    FrameId view = 0;
};

TEST_F(GmViewUpgradeTest, TheServersStepsLeadToTheUpgradeQuestion) {
    using Sent = std::vector<std::vector<uintptr_t>>;
    // Applying with mode 3: the query 134 {owner of the target, target}.
    const uint32_t apply[4] = {0, 3, kUpgTarget, kUpgApplied};
    Event(0x1000019f, apply);
    EXPECT_EQ(pUpgSent(), (Sent{{134, kUpgInventory, kUpgTarget}}));
    pUpgSent().clear();
    // The question cannot open before the server named a component it knows.
    Event(0x10000106, nullptr);
    EXPECT_TRUE(pUpgOpened().empty());
    EXPECT_FALSE(FrGetChild(view, GM_VIEW_WINDOW_FIRST + kUpgRow));
    // The step names the component and the query goes on.
    pUpgItem(kUpgComponent);
    const uint32_t step[2] = {0, kUpgComponent};
    Event(0x10000105, step);
    EXPECT_EQ(pUpgSent(), (Sent{{134, kUpgInventory, kUpgTarget}}));
    // The question: {upgraded item, mode, component, applied item}.
    Event(0x10000106, nullptr);
    ASSERT_EQ(pUpgOpened().size(), 1u);
    EXPECT_EQ(pUpgOpened()[0], (std::vector<uint32_t>{kUpgTarget, 3, kUpgComponent, kUpgApplied}));
    EXPECT_TRUE(FrGetChild(view, GM_VIEW_WINDOW_FIRST + kUpgRow));
}

TEST_F(GmViewUpgradeTest, UnknownTargetsAskNothing) {
    // A target the client does not hold: logged, nothing sent; its step is
    // ignored as well, and no question opens.
    const uint32_t apply[4] = {0, 1, 0x99, kUpgApplied};
    Event(0x1000019f, apply);
    pUpgItem(kUpgComponent);
    const uint32_t step[2] = {0, kUpgComponent};
    Event(0x10000105, step);
    Event(0x10000106, nullptr);
    EXPECT_TRUE(pUpgSent().empty());
    EXPECT_TRUE(pUpgOpened().empty());
}

}  // namespace
