// The diagnostic's window on the virtual display: its controls and labels,
// and the close box while the run goes on (cancel, then the dialog ends by
// itself and the report says so).

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "Base/rtl/Product.h"
#include "client/net/DiagLib.h"
#include "client/net/DiagReport.h"
#include "client/net/FileProvider.h"

namespace {

std::wstring pText(HWND window) {
    wchar_t buf[128] = {};
    GetWindowTextW(window, buf, 128);
    return buf;
}

struct IFind {
    HWND found;
};

BOOL CALLBACK pFindDialog(HWND window, LPARAM lParam) {
    IFind* f = reinterpret_cast<IFind*>(lParam);
    if (GetDlgItem(window, 3005) && GetDlgItem(window, 2)) {
        f->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

TEST(DiagLib, WindowShowsTheStepsAndTheCloseBoxCancels) {
    FileProviderInstall();
    DiagResetSettings();
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + L"DiagWindow.log";
    const std::u16string path16(path.begin(), path.end());
    DeleteFileW(path.c_str());

    std::atomic<DWORD> threadId{0};
    std::thread ui([&] {
        threadId = GetCurrentThreadId();
        DiagRunDialog(path16.c_str());
    });
    IFind f{nullptr};
    for (int i = 0; i < 500 && !f.found; ++i) {
        Sleep(10);
        if (threadId) EnumThreadWindows(threadId.load(), pFindDialog, reinterpret_cast<LPARAM>(&f));
    }
    ASSERT_NE(f.found, nullptr);
    const std::u16string product = AppGetProductName();
    EXPECT_EQ(pText(f.found), std::wstring(product.begin(), product.end()));
    for (uint32_t r = 0; r < DIAG_STEPS; ++r) {
        const std::string label = DiagGetLabel(r);
        EXPECT_EQ(pText(GetDlgItem(f.found, 2000 + r)), std::wstring(label.begin(), label.end()));
    }
    HWND button = GetDlgItem(f.found, 2);
    EXPECT_EQ(pText(button), L"&Cancel");
    EXPECT_TRUE(IsWindowEnabled(button));

    // The close box while running: "Canceling", disabled; the dialog ends.
    SendMessageW(f.found, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindowEnabled(button));
    ui.join();
    EXPECT_FALSE(IsWindow(f.found));

    HANDLE h = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 500 && h == INVALID_HANDLE_VALUE; ++i) {
        h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) Sleep(10);
    }
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string file(GetFileSize(h, nullptr), '\0');
    DWORD got = 0;
    ReadFile(h, file.data(), static_cast<DWORD>(file.size()), &got, nullptr);
    CloseHandle(h);
    const std::string tail = "Test canceled\r\n<EOF>\r\n";
    ASSERT_GE(file.size(), tail.size());
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
    DeleteFileW(path.c_str());
}
