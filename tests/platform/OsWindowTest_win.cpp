// The program's dialog windows: client sizes, slot reuse, the pump, painting
// and text drawing with wrapping.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/OsInput.h"
#include "platform/OsWindow.h"

namespace {

class TestWindow final : public COsWindow {
public:
    TestWindow(uint32_t w, uint32_t h) : COsWindow("test", w, h, 1) {}
    void Flush() override { ++flushes; }
    void OnEvent(const OsInputEvent& e) override { events.push_back(e.kind); }
    void Draw(uint8_t* pixels, uint32_t width) override {
        ++draws;
        firstPixel = {pixels[0], pixels[1], pixels[2]};
        font = CreateFont(-14, 0, 0);
        const uint8_t black[3] = {0, 0, 0};
        int32_t wide = GetTextWidth(font, "one two");
        int32_t rect[4] = {0, 0, wide - 2, 20};  // ends inside "two"
        DrawText(font, black, rect, OS_TEXT_WRAP, "one two six", &next);
        int32_t tiny[4] = {0, 0, 1, 20};
        DrawText(font, black, tiny, OS_TEXT_WRAP, "Wide", &nextTiny);
        DrawText(font, black, rect, 0, "line\nafter", &nextFeed);
        textWidth = GetTextWidth(font, "abc");
    }
    int flushes = 0, draws = 0;
    uint32_t font = 0;
    std::vector<uint32_t> events;
    std::vector<uint8_t> firstPixel;
    const char* next = nullptr;
    const char* nextTiny = nullptr;
    const char* nextFeed = nullptr;
    int32_t textWidth = 0;
};

TEST(OsWindowTest, SizesSlotsAndPump) {
    EXPECT_FALSE(OsWindowPump(false));  // no dialog window at all
    auto* a = new TestWindow(301, 201);
    auto* b = new TestWindow(100, 100);
    uint32_t w, h;
    a->GetClientSize(&w, &h);
    EXPECT_EQ(w, 304u);
    EXPECT_EQ(h, 204u);
    ASSERT_NE(a->Handle(), 0u);
    RECT rc;
    GetClientRect(reinterpret_cast<HWND>(a->Handle()), &rc);
    EXPECT_EQ(rc.right, 304);
    EXPECT_EQ(rc.bottom, 204);
    EXPECT_EQ(OsWindowGetCurrent(), b->Handle());

    // Drain what creation queued, then an empty queue flushes each window once.
    while (true) {
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) break;
        DispatchMessageA(&m);
    }
    a->flushes = b->flushes = 0;
    EXPECT_TRUE(OsWindowPump(false));
    EXPECT_EQ(a->flushes, 1);
    EXPECT_EQ(b->flushes, 1);

    uint32_t slotA = a->Slot();
    delete a;
    auto* c = new TestWindow(50, 50);
    EXPECT_EQ(c->Slot(), slotA);  // the freed slot is reused

    b->Close();
    EXPECT_EQ(b->Handle(), 0u);
    c->Close();
    EXPECT_FALSE(OsWindowPump(false));
    delete b;
    delete c;
}

TEST(OsWindowTest, PaintingAndText) {
    TestWindow win(200, 60);
    const char* text = "one two six";
    const uint8_t black[3] = {0, 0, 0};
    int32_t rect[4] = {0, 0, 100, 20};
    const char* outside = nullptr;
    win.DrawText(0, black, rect, 0, text, &outside);  // not painting: nothing, next stays
    EXPECT_EQ(outside, text);
    EXPECT_EQ(win.GetTextWidth(0, text), 0);

    win.Repaint();
    ASSERT_EQ(win.draws, 1);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(win.firstPixel,
              (std::vector<uint8_t>{GetBValue(face), GetGValue(face), GetRValue(face)}));
    EXPECT_GT(win.textWidth, 0);
    ASSERT_NE(win.next, nullptr);
    EXPECT_STREQ(win.next, "two six");  // broken before the second word
    EXPECT_STREQ(win.nextTiny, "ide");  // one character at least
    EXPECT_STREQ(win.nextFeed, "after");
    EXPECT_EQ(win.GetFontHeight(win.font), 14u);
    EXPECT_EQ(win.GetLineGap(win.font), 0u);
    OsWindowSetLanguage(5, 8);
    EXPECT_EQ(win.GetLineGap(win.font), 2u);
    OsWindowSetLanguage(0, 0);

    // Every message reaches OnEvent through the input translation (a mouse
    // move or an activation may come first); the timer's expiry is among them.
    win.SetTimer(10);
    auto timed = [&] {
        return std::find(win.events.begin(), win.events.end(), kOsWindowTimerEvent) !=
               win.events.end();
    };
    DWORD until = GetTickCount() + 3000;
    while (!timed() && static_cast<int32_t>(GetTickCount() - until) < 0) OsWindowPump(false);
    win.KillTimer();
    EXPECT_TRUE(timed());
}

}  // namespace
