// The error dialog as a real window on the virtual display: its pixels read
// back from the window and the "OK" button answered with posted key messages
// that travel through the dialog window's input translation.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "client/net/DnApi.h"
#include "client/net/DnDlg.h"
#include "client/net/DnSplash.h"
#include "client/net/DnTrack.h"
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

namespace {

uint32_t g_splashNow = 0;
FcProgress g_splashRecord{};

FcProgress pSplashRecord(uint32_t created, uint32_t done, uint32_t released, uint32_t bytes) {
    FcProgress r{};
    r.recordsCreated = created;
    r.filesDone = done;
    r.recordsReleased = released;
    r.bytesReceived = bytes;
    return r;
}

}  // namespace

// The splash's bar on screen at a known point of the start set: while
// connecting and while the dependency table (one record) comes in, it reads
// 0%; once the start set of ten files is queued and five of them are in (40 MB
// received, so the bytes do not hold it back), the tracker's position is
// ((5+1)*4096 + 5)/10 = 2458, 60%. The bar (28, 254)-(484, 278), a 2-pixel
// frame, is filled from x = 30 to 28 + (452*60 + 50)/100 + 2 = 301 in dark
// grey 0x464646; beyond it the page shows through.
TEST(DnSplashWindowTest, BarShowsTheFractionOfTheStartSet) {
    DnHooks h{};
    h.now = [] { return g_splashNow; };
    h.update = [] { return 0u; };
    h.getProgress = [](FcProgress* p) {
        *p = g_splashRecord;
        return uint32_t{FC_STATE_CONNECTED};
    };
    h.archiveSetAutoCommit = [](uint32_t) {};
    DnSetHooks(&h);
    DnSetEnabled(true);
    g_splashNow = 100000;
    g_splashRecord = FcProgress{};
    DnSplashView* view = DnSplashCreate(false);
    ASSERT_NE(view, nullptr);
    const DnSplashShown* shown = DnSplashGetShown(view);
    auto step = [&](uint32_t state, const FcProgress& r) {
        g_splashNow += 1000;
        for (int i = 0; i < 5; ++i) view->Update(state, r);
    };
    step(FC_STATE_SERVERS_KNOWN, FcProgress{});
    EXPECT_EQ(shown->percent, 0u);
    g_splashRecord = pSplashRecord(1, 1, 1, 5000);
    step(FC_STATE_CONNECTED, g_splashRecord);
    EXPECT_EQ(shown->percent, 0u);
    DnTrackRelease();  // the start set is queued
    step(FC_STATE_CONNECTED, pSplashRecord(11, 1, 1, 5000));
    EXPECT_EQ(shown->percent, 0u);
    EXPECT_STREQ(shown->files, "10 files remaining");
    step(FC_STATE_CONNECTED, pSplashRecord(11, 6, 6, 5000 + 40000000));
    EXPECT_EQ(shown->percent, 60u);
    EXPECT_STREQ(shown->files, "5 files remaining");
    Sleep(50);
    step(FC_STATE_CONNECTED, pSplashRecord(11, 6, 6, 5000 + 40000000));
    HWND window = reinterpret_cast<HWND>(OsWindowGetCurrent());
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    const Rgb dark{70, 70, 70};
    for (int x : {30, 60, 120, 200, 290, 300}) {
        COLORREF c = GetPixel(dc, x, 256);
        EXPECT_EQ((Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}), dark) << "filled at " << x;
    }
    for (int x : {301, 320, 400, 470, 481}) {
        COLORREF c = GetPixel(dc, x, 256);
        EXPECT_NE((Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}), dark) << "empty at " << x;
    }
    ReleaseDC(window, dc);
    delete view;
    DnSetEnabled(false);
    DnSetHooks(nullptr);
}
