/*
 * Feeds window messages to the input module as a window procedure would and checks the events that
 * come out. The key and character tests build the message parameter with pKeyParam and go through
 * pOne, which empties the shared queue first so that no case sees what another left behind. The
 * last test uses a real message-only window and pumps the thread's own queue until the quit
 * message turns up.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/OsInput.h"

namespace {

// Packs the bits as Windows does: repeat count 1 in the low word, scan code from bit 16, extended
// key at bit 24, previous key state at bit 30. Scan 0x50 with the extended bit gives 0x01500001.
LPARAM pKeyParam(uint32_t scan, bool extended, bool repeat) {
    return static_cast<LPARAM>((scan << 16) | (extended ? (1u << 24) : 0u) |
                               (repeat ? (1u << 30) : 0u) | 1u);
}

// Queues one message and reads what it translates into.
bool pOne(uint32_t message, WPARAM wParam, LPARAM lParam, OsInputEvent* e) {
    OsInputQueueReset();
    OsInputWindowMessage(0, message, wParam, lParam);
    *e = OsInputEvent{};
    return OsInputGetEvent(e);
}

}  // namespace

TEST(OsInputWin, KeyMessagesGivePositionCodes) {
    struct {
        uint32_t message;
        WPARAM vk;
        uint32_t scan;
        bool extended;
        bool event;
        uint32_t kind;
        uint32_t code;
    } cases[] = {
        {WM_KEYDOWN, VK_NUMPAD2, 0x50, false, true, OS_INPUT_KEY_DOWN, 97},  // Num Lock on
        {WM_KEYDOWN, VK_DOWN, 0x50, false, true, OS_INPUT_KEY_DOWN, 97},     // Num Lock off
        {WM_KEYDOWN, VK_DOWN, 0x50, true, true, OS_INPUT_KEY_DOWN, OS_KEY_DOWN},
        {WM_KEYDOWN, VK_RETURN, 0x1C, true, true, OS_INPUT_KEY_DOWN, OS_KEY_PAD_ENTER},
        {WM_KEYDOWN, VK_RETURN, 0x1C, false, true, OS_INPUT_KEY_DOWN, OS_KEY_ENTER},
        {WM_SYSKEYDOWN, VK_F4, 0x3E, false, false, 0, 0},  // Alt+F4: no key down
        {WM_SYSKEYUP, VK_F4, 0x3E, false, true, OS_INPUT_KEY_UP, OS_KEY_F4},
        {WM_SYSKEYDOWN, VK_RETURN, 0x1C, false, false, 0, 0},  // Alt+Enter
        {WM_KEYUP, VK_SNAPSHOT, 0x37, true, true, OS_INPUT_KEY_UP, OS_KEY_PRINT_SCREEN},
        {WM_KEYDOWN, VK_PROCESSKEY, 0x1E, false, false, 0, 0},  // input method composing
        {WM_KEYDOWN, 'Q', 0x10, false, true, OS_INPUT_KEY_DOWN, OS_KEY_Q},
    };
    for (auto& c : cases) {
        OsInputEvent e;
        bool got = pOne(c.message, c.vk, pKeyParam(c.scan, c.extended, false), &e);
        EXPECT_EQ(got, c.event) << std::hex << c.message << " " << c.vk;
        // Rows that expect no event carry zeros for kind and code, so these are compared only when
        // an event was both expected and received.
        if (got && c.event) {
            EXPECT_EQ(e.kind, c.kind) << c.vk;
            EXPECT_EQ(e.code, c.code) << c.vk;
        }
    }
}

TEST(OsInputWin, ControlCharactersGiveNoCharacterRecord) {
    OsInputEvent e;
    EXPECT_FALSE(pOne(WM_CHAR, 8, 0, &e));
    EXPECT_FALSE(pOne(WM_CHAR, 127, 0, &e));
    ASSERT_TRUE(pOne(WM_CHAR, 'a', pKeyParam(0x1E, false, true), &e));
    EXPECT_EQ(e.kind, OS_INPUT_CHAR);
    EXPECT_EQ(e.code, static_cast<uint32_t>('a'));
    // The repeat bit keeps its place within the high word: bit 30 becomes bit 14, 0x4000. The scan
    // code 0x1E from the same word is not passed on.
    EXPECT_EQ(e.flag, 0x4000u);
    EXPECT_EQ(OsKeyGetChar(OS_KEY_PRINT_SCREEN), 0u);
    EXPECT_EQ(OsKeyGetChar(OS_KEY_OTHER), 0u);
}

TEST(OsInputWin, PumpOnAMessageOnlyWindowSeesQuit) {
    HWND w =
        CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    PostMessageA(w, WM_USER, 0, 0);
    // Windows hands out the quit message only after the posted ones, so the pump has to get past
    // WM_USER first.
    PostQuitMessage(0);
    uint32_t quit = 0;
    int pumped = 0;
    // The limit ends the loop even if quit is never reported.
    while (pumped < 100) {
        uint32_t q = 0;
        if (!OsInputPumpMessage(&q)) break;
        ++pumped;
        if (q) {
            quit = 1;
            break;
        }
    }
    EXPECT_EQ(quit, 1u);
    DestroyWindow(w);
}
