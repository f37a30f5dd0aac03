/*
 * Feeds platform input events to EvtOsTranslate and checks the records it queues, along with the
 * key, button, modifier, window size and input-language state. Translation keeps its own account
 * of what is held, since it drops repeats before anything is drained. Queries such as EvtIsKeyDown
 * are checked after pDrain has handed each record to EvtInputObserve. This state is shared by the
 * whole process, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/core/EvtApi.h"
#include "client/core/EvtInput.h"

namespace {

struct Ev {
    uint32_t type;
    std::vector<uint32_t> words;
};

// Drains the queue and returns each payload as 32-bit words, observing every record on the way
// unless told not to. Bytes beyond the last whole word are not copied.
std::vector<Ev> pDrain(EvtQueue* q, bool observe = true) {
    std::vector<Ev> out;
    EvtQueueIter iter;
    EvtQueueBegin(q, &iter);
    EvtRecordView r;
    while (EvtQueueNext(&iter, &r)) {
        if (observe) EvtInputObserve(r.type, r.size, r.payload);
        std::vector<uint32_t> w(r.size / 4);
        if (r.size) memcpy(w.data(), r.payload, w.size() * 4);
        out.push_back({r.type, w});
    }
    EvtQueueEnd(&iter);
    return out;
}

// Mouse positions travel as the bits of a float in a payload word. Copying the bytes recovers the
// value without breaking the aliasing rules.
float pF(uint32_t w) {
    float f;
    memcpy(&f, &w, 4);
    return f;
}

class EvtInputTest : public testing::Test {
protected:
    void SetUp() override { EvtInputReset(); }
    void TearDown() override { EvtInputReset(); }
    void Feed(uint32_t kind, int32_t x, int32_t y, uint32_t code, uint32_t flag = 0) {
        m_rec.kind = kind;
        m_rec.x = x;
        m_rec.y = y;
        m_rec.code = code;
        m_rec.flag = flag;
        EvtOsTranslate(&m_q, &m_rec);
    }
    EvtQueue m_q;
    OsInputEvent m_rec{};
};

}  // namespace

TEST_F(EvtInputTest, DeactivationReleasesEveryHeldKey) {
    Feed(OS_INPUT_KEY_DOWN, 0, 0, OS_KEY_ALT);
    Feed(OS_INPUT_KEY_DOWN, 0, 0, OS_KEY_A, 0x4000);
    auto down = pDrain(&m_q);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[1].type, EVT_KEY_DOWN);
    // The words are the key, the flag as fed in, and the modifiers. Alt is in the last one because
    // it went down first.
    EXPECT_EQ(down[1].words, (std::vector<uint32_t>{OS_KEY_A, 0x4000, EVT_MOD_ALT}));
    EXPECT_EQ(EvtIsKeyDown(OS_KEY_A), 1u);

    Feed(OS_INPUT_ACTIVATE, 0, 0, 0);  // Alt+Tab away
    auto up = pDrain(&m_q);
    ASSERT_EQ(up.size(), 2u);
    for (const Ev& e : up) {
        EXPECT_EQ(e.type, EVT_KEY_UP);
        EXPECT_EQ(e.words[2], 0u);  // modifier bits 0
    }
    EXPECT_EQ(EvtOsGetModifiers(), 0u);
    EXPECT_FALSE(EvtOsIsKeyHeld(OS_KEY_ALT));
    EXPECT_EQ(EvtIsKeyDown(OS_KEY_A), 0u);
    // A later release of a key that is not held is dropped.
    Feed(OS_INPUT_KEY_UP, 0, 0, OS_KEY_A);
    EXPECT_TRUE(pDrain(&m_q).empty());
}

// Windows normally reports only the release of this key, so translation supplies the press and
// listeners still see a full pair.
TEST_F(EvtInputTest, PrintScreenReleaseMakesDownAndUp) {
    Feed(OS_INPUT_KEY_UP, 0, 0, OS_KEY_PRINT_SCREEN);
    auto ev = pDrain(&m_q);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, EVT_KEY_DOWN);
    EXPECT_EQ(ev[0].words[0], OS_KEY_PRINT_SCREEN);
    EXPECT_EQ(ev[1].type, EVT_KEY_UP);
}

TEST_F(EvtInputTest, MousePositionsAreNormalised) {
    // The size must come first, as positions are scaled by it. The vertical axis is turned over:
    // in a height of 100, y = 100 gives 0.0 and y = 0 gives 1.0.
    Feed(OS_INPUT_SIZE, 200, 100, 0);
    Feed(OS_INPUT_BUTTON_DOWN, 0, 100, 0);  // bottom-left pixel
    Feed(OS_INPUT_MOUSE_MOVE, 0, 100, 0);   // same point: no event
    Feed(OS_INPUT_MOUSE_MOVE, 0, 0, 0);     // top-left
    Feed(OS_INPUT_BUTTON_DOWN, 0, 0, 0);    // already pressed: dropped
    auto ev = pDrain(&m_q);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].type, EVT_WINDOW_SIZE);
    EXPECT_EQ(ev[1].type, EVT_BUTTON_DOWN);
    EXPECT_EQ(pF(ev[1].words[2]), 0.0f);
    EXPECT_EQ(pF(ev[1].words[3]), 0.0f);
    EXPECT_EQ(ev[1].words[4], 1u);
    EXPECT_EQ(ev[2].type, EVT_MOUSE_MOVE);
    EXPECT_EQ(pF(ev[2].words[3]), 1.0f);
    EXPECT_EQ(EvtIsButtonDown(0), 1u);
    EXPECT_EQ(EvtGetWindowSize().width, 200u);
}

TEST_F(EvtInputTest, CaptureLostReleasesEveryPressedButton) {
    Feed(OS_INPUT_SIZE, 100, 100, 0);
    Feed(OS_INPUT_BUTTON_DOWN, 10, 10, 0);
    Feed(OS_INPUT_BUTTON_DOWN, 10, 10, 2);
    // Empties the queue of the size and press records, so that the next drain holds only the
    // releases.
    pDrain(&m_q);
    Feed(OS_INPUT_CAPTURE_LOST, 0, 0, 0);
    auto ev = pDrain(&m_q);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, EVT_BUTTON_UP);
    EXPECT_EQ(ev[0].words[0], 0u);
    EXPECT_EQ(ev[1].words[0], 2u);
    // The fifth word is 0 with the last release, when no button is left pressed.
    EXPECT_EQ(ev[1].words[4], 0u);
    EXPECT_EQ(EvtOsGetButtons(), 0u);
    EXPECT_EQ(EvtIsButtonDown(2), 0u);
}

TEST_F(EvtInputTest, WindowDeactivationKeepsNothingAndActivationQueuesNothing) {
    Feed(OS_INPUT_ACTIVATE, 0, 0, 1);
    // Any number but 0 or 1 shows the conversion here: the 7 arrives in the record as 1.
    Feed(OS_INPUT_ACTIVATE_APP, 0, 0, 7);
    auto ev = pDrain(&m_q);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].type, EVT_ACTIVATE_APP);
    EXPECT_EQ(ev[0].words[0], 1u);
}

// The edit's status pair and the platform's input-language record set the
// same two words; the edit's record leaves its first word unread.
TEST_F(EvtInputTest, ImeStatusFromEditAndPlatformShareOnePair) {
    const EvtImeStatus pair = {0xDEADBEEF, 3, 0x0411};
    EvtSetImeStatus(&pair);
    EXPECT_EQ(EvtGetImeWord0(), 3u);
    EXPECT_EQ(EvtGetImeWord1(), 0x0411u);
    Feed(OS_INPUT_IME_WORDS, 9, 0, 5, 0x0804);
    EXPECT_EQ(EvtGetImeWord0(), 5u);
    EXPECT_EQ(EvtGetImeWord1(), 0x0804u);
}

// The first value past each range must end the process with code 1 and a message. EXPECT_EXIT runs
// the call in a child process, so the test program itself goes on.
TEST(EvtInputDeathTest, QueriesCheckTheirRange) {
    EXPECT_EXIT(EvtIsKeyDown(OS_KEY_COUNT), testing::ExitedWithCode(1), "key out of range");
    EXPECT_EXIT(EvtIsButtonDown(EVT_BUTTONS), testing::ExitedWithCode(1), "button out of range");
}
