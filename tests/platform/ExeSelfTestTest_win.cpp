// The hardware-fault notice opens the support page before it tells the user.

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/ExeSelfTest.h"
#include "platform/ExeThread.h"

namespace {

TEST(ExeSelfTestDeathTest, HardwareFailOpensPageSevenFirst) {
    ASSERT_NE(ExeGetAppName()[0], 0);
    // The opener ends the child at once: exit code 7 only when page 7 was
    // asked for, before any message box could wait for a click.
    EXPECT_EXIT(
        {
            ExeSetWebPageProc([](uint32_t key) { ExitProcess(key == 7 ? 7 : 3); });
            ExeHardwareFail();
        },
        testing::ExitedWithCode(7), "");
}

}  // namespace
