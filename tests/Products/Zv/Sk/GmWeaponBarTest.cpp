// The weapon bar's set switching, whose requests reach the loopback game
// peer, its buttons' scale animation and its key label cells.
#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Products/Zv/Sk/GmWeaponBar.h"
#include "SkPeerFixture.h"
#include "client/core/PrApi.h"

namespace {

class GmWeaponBarPeerTest : public CSkPeerTest {
protected:
    void SetUp() override {
        CSkPeerTest::SetUp();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        // The preferences stamp their changes with the context's time.
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        PrUnload();
        PrLoad();
        // Sets 0, 1 and 2 have buttons; set 3 has none.
        for (uint32_t s = 0; s < 4; ++s) PrSetFlag(GM_WEAPON_PREF_FIRST + s, s < 3);
        CharCliSetControlled(50, 7);
    }
    void ShutdownClients() override {
        PrUnload();
        CSkPeerTest::ShutdownClients();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    std::vector<std::vector<uint32_t>> Sent() {
        ToPeer();
        std::vector<std::vector<uint32_t>> out;
        for (size_t m = 0; m < peer.server.received.size(); ++m)
            out.push_back(Words(m, 0, peer.server.received[m].size() / 4));
        return out;
    }
    GmWeaponBarState bar{0, GM_WEAPON_SET_NONE};
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(GmWeaponBarPeerTest, OneSwitchAtATimeToEnabledSets) {
    EXPECT_TRUE(GmWeaponBarSwitch(&bar, 2));
    EXPECT_FALSE(GmWeaponBarSwitch(&bar, 1));  // 2 is still pending
    GmWeaponBarOnSwitched(&bar, 2);
    EXPECT_EQ(bar.active, 2u);
    EXPECT_FALSE(GmWeaponBarSwitch(&bar, 3));  // no button
    // Cycling on from 2 skips set 3 and wraps to 0; the request fails.
    EXPECT_EQ(GmWeaponBarCycle(&bar, 1), 0u);
    GmWeaponBarOnFailed(&bar);
    EXPECT_EQ(bar.active, 2u);
    EXPECT_EQ(bar.pending, GM_WEAPON_SET_NONE);
    // Backwards from 2: set 1.
    EXPECT_EQ(GmWeaponBarCycle(&bar, 0), 1u);
    // An answer for another set than the pending one changes nothing but the wait.
    GmWeaponBarOnSwitched(&bar, 0);
    EXPECT_EQ(bar.active, 2u);
    EXPECT_EQ(Sent(), (std::vector<std::vector<uint32_t>>{{0x39, 2}, {0x39, 0}, {0x39, 1}}));
}

TEST_F(GmWeaponBarPeerTest, TheActiveSetDropsACarriedBundle) {
    CharCliSetBundle(50, 0x77);
    EXPECT_FALSE(GmWeaponBarSwitch(&bar, 0));
    EXPECT_EQ(Sent(), (std::vector<std::vector<uint32_t>>{{0x35}}));
}

TEST(GmWeaponBarRules, ButtonsGrowAndShrinkBetweenThreeQuartersAndFull) {
    float s = 0.75f;
    EXPECT_TRUE(GmWeaponBarScaleStep(&s, true, 0.1f));
    EXPECT_FLOAT_EQ(s, 0.95f);
    EXPECT_TRUE(GmWeaponBarScaleStep(&s, true, 0.1f));
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FALSE(GmWeaponBarScaleStep(&s, true, 0.1f));
    EXPECT_TRUE(GmWeaponBarScaleStep(&s, false, 1.0f));
    EXPECT_FLOAT_EQ(s, 0.75f);
    EXPECT_FALSE(GmWeaponBarScaleStep(&s, false, 0.1f));
}

TEST(GmWeaponBarRules, KeyCells) {
    const uint32_t cases[][2] = {{49, 0}, {57, 8},  {96, 0},  {104, 8},  {48, 9},
                                 {95, 9}, {32, 10}, {43, 21}, {117, 24}, {60, 24}};
    for (const auto& c : cases) EXPECT_EQ(GmWeaponBarKeyCell(c[0]), c[1]) << c[0];
}

}  // namespace
