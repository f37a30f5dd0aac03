/*
 * Checks the table between virtual keys and key codes, and the life of messages in the input
 * queue. The queue tests work on one shared queue, so each resets it first, then appends, ends
 * frames and reads. A frame end drops what was read and what has already lived through an earlier
 * frame end, and its return value tells whether an unread close was lost that way.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/OsInput.h"

// The extended flag separates keys that share a virtual key: 0x28 alone gives the keypad position
// 97, with the flag it gives OS_KEY_DOWN. A virtual key without a row gives OS_KEY_OTHER.
TEST(OsInputKeys, MapGivesPositionsForExtendedAndKeypadKeys) {
    struct {
        uint32_t vk, key;
    } cases[] = {
        {0x28, 97},
        {0x25, 99},
        {0x27, 101},
        {0x26, 103},  // keypad 2, 4, 6, 8 (any Num Lock state)
        {0x62, 97},
        {0x64, 99},  // keypad digits with Num Lock on
        {OS_VK_EXTENDED | 0x28, OS_KEY_DOWN},
        {OS_VK_EXTENDED | 0x25, OS_KEY_LEFT},
        {OS_VK_EXTENDED | 0x27, OS_KEY_RIGHT},
        {OS_VK_EXTENDED | 0x26, OS_KEY_UP},
        {OS_VK_EXTENDED | 0x0D, OS_KEY_PAD_ENTER},
        {0x0D, OS_KEY_ENTER},
        {0x2E, OS_KEY_PAD_DECIMAL},
        {OS_VK_EXTENDED | 0x2E, OS_KEY_DELETE},
        {0x12, OS_KEY_ALT},
        {OS_VK_EXTENDED | 0x12, OS_KEY_RIGHT_ALT},
        {0x73, OS_KEY_F4},
        {0x41, OS_KEY_A},
        {0xBF, 15},
        {OS_VK_EXTENDED | 0xBF, OS_KEY_PAD_DIVIDE},
        {0x2C, OS_KEY_OTHER},
        {0xFF, OS_KEY_OTHER},
    };
    for (auto c : cases) EXPECT_EQ(OsKeyFromVirtualKey(c.vk), c.key) << std::hex << c.vk;
    EXPECT_EQ(OsKeyToVirtualKey(OS_KEY_PRINT_SCREEN), 0u);
    EXPECT_EQ(OsKeyToVirtualKey(OS_KEY_OTHER), 0u);
    // The way back keeps the extended flag, so a caller that wants the bare virtual key has to
    // mask it off.
    EXPECT_EQ(OsKeyToVirtualKey(OS_KEY_UP), OS_VK_EXTENDED | 0x26);
}

// Two rows with one virtual key would make the lookup ambiguous, and a row giving OS_KEY_OTHER
// could not be told from a missing one.
TEST(OsInputKeys, MapRowsAreUniqueAndCodesInRange) {
    std::set<uint32_t> vks;
    const OsKeyMapRow* map = OsKeyMapGet();
    for (uint32_t i = 0; i < OS_KEY_MAP_ROWS; ++i) {
        EXPECT_TRUE(vks.insert(map[i].vk).second) << std::hex << map[i].vk;
        EXPECT_LT(map[i].key, OS_KEY_OTHER);
        EXPECT_NE(map[i].key, OS_KEY_PRINT_SCREEN);
    }
}

namespace {

OsInputMsg pMsg(uint32_t message) { return OsInputMsg{0, message, 0, 0, 0}; }

}  // namespace

TEST(OsInputQueue, UnreadInputLivesTwoFrameEnds) {
    OsInputQueueReset();
    OsInputMsg m = pMsg(0x100);
    OsInputQueueAppend(&m, sizeof(m), false);
    EXPECT_FALSE(OsInputQueueFrameEnd());
    EXPECT_EQ(OsInputQueueCount(), 1u);  // survives the first frame end
    EXPECT_FALSE(OsInputQueueFrameEnd());
    EXPECT_EQ(OsInputQueueCount(), 0u);  // gone after the second
    OsInputMsg out;
    EXPECT_FALSE(OsInputQueueRead(&out, sizeof(out)));
}

TEST(OsInputQueue, DroppedUnreadCloseIsReportedAndReadOneIsNot) {
    OsInputQueueReset();
    OsInputMsg a = pMsg(0x100), close = pMsg(0x10);
    OsInputQueueAppend(&a, sizeof(a), false);
    OsInputQueueAppend(&close, sizeof(close), true);
    OsInputQueueFrameEnd();
    // Both messages were unread and this is their second frame end. The true result comes from the
    // one appended with true as its last argument.
    EXPECT_TRUE(OsInputQueueFrameEnd());

    OsInputQueueReset();
    OsInputQueueAppend(&close, sizeof(close), true);
    OsInputQueueAppend(&a, sizeof(a), false);
    OsInputMsg out;
    ASSERT_TRUE(OsInputQueueRead(&out, sizeof(out)));
    EXPECT_EQ(out.message, 0x10u);
    EXPECT_FALSE(OsInputQueueFrameEnd());  // cut at the read position: close was read
    // The other message arrived in the same frame but was not read, so it outlives this first
    // frame end.
    EXPECT_EQ(OsInputQueueCount(), 1u);
    ASSERT_TRUE(OsInputQueueRead(&out, sizeof(out)));
    EXPECT_EQ(out.message, 0x100u);
    EXPECT_FALSE(OsInputQueueRead(&out, sizeof(out)));
}

TEST(OsInputDeathTest, RecordSizeIsEnforced) {
    // A wrong record size ends the process with code 1, so the statement runs in a child process
    // and the test program itself goes on.
    EXPECT_EXIT(
        {
            OsInputQueueReset();
            OsInputMsg m{};
            OsInputQueueAppend(&m, sizeof(m), false);
            OsInputQueueAppend(&m, sizeof(m) - 4, false);
        },
        testing::ExitedWithCode(1), "OsInput");
}
