// The error dialog as a real window on the virtual display: its pixels read
// back from the window and the "OK" button answered with posted key messages
// that travel through the dialog window's input translation.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "client/net/DnApi.h"
#include "client/net/DnDlg.h"
#include "platform/OsWindow.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

// Client points and what the error dialog shows there (see the host test for
// the arithmetic: the panel 0xF0804040 over stripe grey 115 gives (127, 67,
// 67), over 125 (128, 68, 68); the button face 0xD4D0C8 with edges +64
// (clamped to white) and -64, its outermost line halved).
struct Point {
    int x, y;
    Rgb expected;
};
const Point kPoints[] = {
    {0, 300, {115, 115, 115}},   {2, 300, {125, 125, 125}},   {100, 200, {127, 67, 67}},
    {102, 200, {128, 68, 68}},   {32, 200, {0, 0, 0}},        {33, 200, {0, 0, 0}},
    {34, 200, {128, 68, 68}},    {388, 270, {0, 0, 0}},       {389, 270, {255, 255, 255}},
    {395, 259, {255, 255, 255}}, {395, 270, {212, 208, 200}}, {465, 270, {148, 144, 136}},
    {466, 270, {74, 72, 68}},    {395, 280, {74, 72, 68}},    {400, 262, {0, 0, 0}},
    {401, 262, {212, 208, 200}},
};

struct Probe {
    int sleeps = 0;
    bool captured = false;
    std::vector<Rgb> pixels;
    HWND window = nullptr;
};
Probe* g_probe = nullptr;

void pProbeSleep(uint32_t) {
    Probe& p = *g_probe;
    Sleep(1);
    if (++p.sleeps < 20 || p.captured) {
        if (p.sleeps > 3000) {
            // Never answered: close the window so that the dialog returns.
            PostMessageW(reinterpret_cast<HWND>(OsWindowGetCurrent()), WM_CLOSE, 0, 0);
        }
        return;
    }
    p.window = reinterpret_cast<HWND>(OsWindowGetCurrent());
    if (p.window == nullptr) return;
    HDC dc = GetDC(p.window);
    for (const Point& pt : kPoints) {
        COLORREF c = GetPixel(dc, pt.x, pt.y);
        p.pixels.push_back({GetRValue(c), GetGValue(c), GetBValue(c)});
    }
    ReleaseDC(p.window, dc);
    p.captured = true;
    // Enter, as the keyboard sends it (scan code 0x1C), down then up.
    PostMessageW(p.window, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(p.window, WM_KEYUP, VK_RETURN, 0xC01C0001);
}

}  // namespace

TEST(DnDlgWindowTest, ErrorDialogOnScreenAndAnsweredByKeys) {
    Probe probe;
    g_probe = &probe;
    DnHooks h{};
    h.sleep = pProbeSleep;
    DnSetHooks(&h);
    DnShowError("Failed.");
    DnSetHooks(nullptr);
    g_probe = nullptr;
    ASSERT_TRUE(probe.captured);
    EXPECT_LT(probe.sleeps, 3000) << "Enter did not reach the dialog";
    EXPECT_FALSE(IsWindow(probe.window));
    ASSERT_EQ(probe.pixels.size(), sizeof(kPoints) / sizeof(kPoints[0]));
    for (size_t i = 0; i < probe.pixels.size(); ++i)
        EXPECT_EQ(probe.pixels[i], kPoints[i].expected)
            << "at " << kPoints[i].x << "," << kPoints[i].y;
}
