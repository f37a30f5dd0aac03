// The game window's procedure: Alt+Enter and maximizing as display-mode
// changes, full-screen hit tests, the settings that moving and sizing report,
// and the work a minimized window postpones.

#include "Dx9Rec.h"

namespace {

using Dx9WindowTest = Dx9Test;

void AltEnter(HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN); }

TEST_F(Dx9WindowTest, AltEnterSwitchesBetweenWindowedAndFullScreen) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    size_t resets = RecCalls().resets.size();
    AltEnter(d->window);
    EXPECT_EQ(Front().mode, uint32_t{DX9_MODE_FULLSCREEN});
    EXPECT_EQ(d->mode, uint32_t{DX9_MODE_FULLSCREEN});
    ASSERT_EQ(RecCalls().resets.size(), resets + 1);
    EXPECT_FALSE(RecCalls().resets.back().Windowed);
    // Full screen: the whole window is client area.
    EXPECT_EQ(SendMessageW(d->window, WM_NCHITTEST, 0, MAKELPARAM(1, 1)), LRESULT(HTCLIENT));
    AltEnter(d->window);
    EXPECT_EQ(Front().mode, uint32_t{DX9_MODE_WINDOWED});
    ASSERT_EQ(RecCalls().resets.size(), resets + 2);
    EXPECT_TRUE(RecCalls().resets.back().Windowed);
}

TEST_F(Dx9WindowTest, FailedSwitchRetriesWithTheDefaultRefreshThenGoesBack) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    Front().Set(0, DX9_SET_REFRESH, 85);
    // Full screen fails twice (both depth formats) per attempt, two attempts.
    RecD3D().resetResults = {E_FAIL, E_FAIL, E_FAIL, E_FAIL};
    size_t resets = RecCalls().resets.size();
    AltEnter(d->window);
    ASSERT_EQ(RecCalls().resets.size(), resets + 5);
    EXPECT_EQ(RecCalls().resets[resets].FullScreen_RefreshRateInHz, 85u);
    EXPECT_EQ(RecCalls().resets[resets + 2].FullScreen_RefreshRateInHz, 0u);
    // Back to windowed, with the refresh setting restored.
    EXPECT_TRUE(RecCalls().resets.back().Windowed);
    EXPECT_EQ(Front().mode, uint32_t{DX9_MODE_WINDOWED});
    EXPECT_EQ(Front().settings[0][DX9_SET_REFRESH], 85u);
    EXPECT_FALSE(d->lost);
}

TEST_F(Dx9WindowTest, MoveAndSizeReportSettingsUnlessMinimized) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    SendMessageW(d->window, WM_MOVE, 0, MAKELPARAM(120, static_cast<WORD>(-4)));
    EXPECT_EQ(Front().settings[2][DX9_SET_X], 120u);
    EXPECT_EQ(Front().settings[2][DX9_SET_Y], static_cast<uint32_t>(-4));
    SendMessageW(d->window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    EXPECT_EQ(Front().settings[2][DX9_SET_WIDTH], 300u);
    EXPECT_EQ(Front().settings[2][DX9_SET_HEIGHT], 200u);
    SendMessageW(d->window, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    EXPECT_EQ(Front().settings[2][DX9_SET_WIDTH], 300u);

    ShowWindow(d->window, SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(IsIconic(d->window));
    SendMessageW(d->window, WM_MOVE, 0, MAKELPARAM(7, 7));
    EXPECT_EQ(Front().settings[2][DX9_SET_X], 120u);
    // A size change waits: no reset while minimized, the viewport still applies.
    size_t resets = RecCalls().resets.size();
    size_t viewports = RecCalls().viewports.size();
    EXPECT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0x2000}).Run(1), 0u);
    EXPECT_EQ(RecCalls().resets.size(), resets);
    EXPECT_EQ(RecCalls().viewports.size(), viewports + 1);
    // Restored, the next application resets.
    ShowWindow(d->window, SW_RESTORE);
    Pump();
    EXPECT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0x2000}).Run(1), 0u);
    EXPECT_EQ(RecCalls().resets.size(), resets + 1);
}

TEST_F(Dx9WindowTest, CursorNeedsAHardwareDevice) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(RecBuf().Op(DDI_OP_SET_CURSOR, {0xFFFFFFFFu, 0, 0}).Run(1), 0u);
    d->adapter.caps &= ~uint32_t{DX9_CAP_HAL};
    EXPECT_EQ(RecBuf().Op(DDI_OP_SET_CURSOR, {0xFFFFFFFFu, 0, 0}).Run(1), 7u);
}

TEST_F(Dx9WindowTest, DestroyWindowRecordLeavesTheDeviceHidden) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(RecBuf().Op(DDI_OP_DESTROY_WINDOW).Run(1), 0u);
    EXPECT_EQ(d->window, nullptr);
    EXPECT_EQ(d->mode, uint32_t{DX9_MODE_HIDDEN});
    // Without a window: settings and presents do nothing.
    EXPECT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Op(DDI_OP_PRESENT, {0}).Run(1), 0u);
    EXPECT_EQ(RecBuf().Op(DDI_OP_DESTROY_WINDOW).Run(1), 0u);
}

}  // namespace
