// The program's preference hooks: what a preference change reaches.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTestUtil.h"
#include "Products/Zv/ZvPrefs.h"
#include "client/core/PrApi.h"
#include "client/game/ConstText.h"

namespace {

// Runs the preference module on the program's own hooks and checks what comes out at the frame
// system. A listener frame under the test's root records the flag, number and window events it
// receives into one shared list, which the first test compares with the values read back. The
// second test needs no listener: it reads the key map back from the frame system.
struct Seen {
    uint32_t code, index;
    uintptr_t word;
};
std::vector<Seen>& pSeen() {
    // Outlives each test, so SetUp has to empty it.
    static std::vector<Seen> s;
    return s;
}

uint32_t pListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == PR_EVENT_FLAG || msg->msgId == PR_EVENT_NUMBER ||
        msg->msgId == PR_EVENT_WINDOW)
        pSeen().push_back({msg->msgId, static_cast<uint32_t>(w), static_cast<uintptr_t>(l)});
    return FrDefProc(msg, w, l);
}

class ZvPrefsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        pSeen().clear();
        PrHooks h = ZvPrHooks();
        // Saves are not under test: no timers.
        h.timerSet = [](uint32_t, float) {};
        h.timerKill = [](uint32_t) {};
        PrSetHooks(&h);
        PrUnload();
        PrLoad();
        // Created after PrLoad, so events raised while loading are not recorded.
        m_listener = FrCreate(m_root, 0, 1, pListener, 0, nullptr);
        for (uint32_t e : {PR_EVENT_FLAG, PR_EVENT_NUMBER, PR_EVENT_WINDOW})
            FrSubscribe(m_listener, e);
    }
    void TearDown() override {
        // Unloads while the hooks are still installed; the frame base goes last.
        PrUnload();
        PrSetHooks(nullptr);
        FrameTest::TearDown();
    }
    FrameId m_listener = 0;
};

// Flag, number and window changes are frame events with {index, value}.
TEST_F(ZvPrefsTest, ChangesReachSubscribedFramesAsEvents) {
    const uint32_t flag = 11, number = 12;
    // Both new values differ from the current ones, whatever was loaded: a number at 0x0400
    // becomes 0x0401, any other becomes 0x0400.
    PrSetFlag(flag, PrGetFlag(flag) ? 0 : 1);
    PrSetNumber(number, PrGetNumber(number) == 0x0400 ? 0x0401 : 0x0400);
    ASSERT_EQ(pSeen().size(), 2u);
    EXPECT_EQ(pSeen()[0].code, PR_EVENT_FLAG);
    EXPECT_EQ(pSeen()[0].index, flag);
    EXPECT_EQ(pSeen()[0].word, PrGetFlag(flag));
    EXPECT_EQ(pSeen()[1].code, PR_EVENT_NUMBER);
    EXPECT_EQ(pSeen()[1].index, number);
    EXPECT_EQ(pSeen()[1].word, PrGetNumber(number));
}

// The key map goes to the frame system's keys, and the account's defaults
// hand it the built-in table.
TEST_F(ZvPrefsTest, KeyMapReachesTheFrameSystem) {
    uint32_t keys[FR_KEY_COUNT];
    // Gives 3, 10, 17 and so on, wrapping at 256: i = 37 gives 262 & 0xFF = 6.
    for (uint32_t i = 0; i < FR_KEY_COUNT; i++) keys[i] = (i * 7 + 3) & 0xFF;
    PrSetKeyMap(FR_KEY_COUNT, keys);
    uint32_t got[FR_KEY_COUNT] = {};
    FrGetKeyMap(FR_KEY_COUNT, got);
    EXPECT_TRUE(std::equal(keys, keys + FR_KEY_COUNT, got));

    PrResetAccount();
    // The array still holds the pattern from above, so a reset that left the keys alone would
    // show.
    FrGetKeyMap(FR_KEY_COUNT, got);
    const uint32_t* builtIn = ConstKeyGetDefaultBindings();
    EXPECT_TRUE(std::equal(builtIn, builtIn + FR_KEY_COUNT, got));
}

}  // namespace
