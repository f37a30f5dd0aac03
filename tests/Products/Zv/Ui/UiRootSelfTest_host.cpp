// The root's per-frame hardware self-test finding a fault (host builds: the
// Windows report is a modal message box, which a death test cannot answer).

#include <gtest/gtest.h>

#include "Base/rtl/Prop.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "platform/ExeSelfTest.h"
#include "platform/ExeThread.h"

namespace {

// A fault in the frame's slice ends the client with the hardware message and
// exit code 1.
TEST(UiRootSelfTest, AFaultFoundInTheFrameSliceEndsTheClient) {
    EXPECT_EXIT(
        {
            TextServiceRegister();
            PropSetCurrent(PropCreate(PROP_FLAG_INTERACTIVE));
            ExeSetAppInfo("Zarvane", 0);
            ExeSelfTestRunPasses(8);  // the refill: the next pass compares
            for (uint32_t i = 0; i < 65536; i += 97) ExeSelfTestCorrupt(i);
            UiRootPerFrame(0.016f);
        },
        testing::ExitedWithCode(1), "Zarvane detected a possible hardware malfunction");
}

}  // namespace
