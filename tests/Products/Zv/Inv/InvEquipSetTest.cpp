// The equipment set options window over the character's flag preferences.
#include <gtest/gtest.h>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Inv/InvEquipSet.h"
#include "client/core/PrApi.h"

namespace {

class InvEquipSetTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        PrHooks h{};
        h.timerSet = [](uint32_t, float) {};
        h.timerKill = [](uint32_t) {};
        h.timeNowMs = [] { return 0u; };
        PrSetHooks(&h);
        PrUnload();
        PrLoad();
    }
    void TearDown() override {
        PrUnload();
        PrSetHooks(nullptr);
        ControlTextTest::TearDown();
    }
};

TEST_F(InvEquipSetTest, CheckBoxesShowAndSetFlags13To16) {
    // The four flags start set; set 2 is cleared.
    PrSetFlag(14, 0);
    const uint32_t before12 = PrGetFlag(12), before17 = PrGetFlag(17);
    FrameId w = Make(InvEquipSet, 0, 200, 160);
    for (uint32_t n = 1; n <= 4; ++n) EXPECT_EQ(CtlQuery66(FrGetChild(w, n)) != 0, n != 2) << n;
    // Clearing set 4 and ticking set 2; child 0 changes nothing.
    FrNotifyParent(FrGetChild(w, 4), CTLBTN_NOTIFY_UNCHECKED, 0, 0);
    FrNotifyParent(FrGetChild(w, 2), CTLBTN_NOTIFY_CHECKED, 0, 0);
    FrNotifyParent(FrGetChild(w, 0), CTLBTN_NOTIFY_UNCHECKED, 0, 0);
    const uint32_t expect[] = {1, 1, 1, 0};
    for (uint32_t n = 1; n <= 4; ++n) EXPECT_EQ(PrGetFlag(12 + n), expect[n - 1]) << n;
    EXPECT_EQ(PrGetFlag(12), before12);
    EXPECT_EQ(PrGetFlag(17), before17);
    // Reopened, the window shows the states last chosen.
    FrDestroy(w);
    w = Make(InvEquipSet, 0, 200, 160);
    for (uint32_t n = 1; n <= 4; ++n) EXPECT_EQ(CtlQuery66(FrGetChild(w, n)) != 0, n != 4) << n;
}

}  // namespace
