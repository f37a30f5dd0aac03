// The program's own dialogs on the host's stand-in window: blends, bevels,
// the download controls' formulas read back from the painted pixels, focus,
// keys and the mouse, the modal alert and question, the error dialog and the
// repair window.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/core/WebPage.h"
#include "client/net/AlertDlg.h"
#include "client/net/AlertDlgHost.h"
#include "client/net/AlertShow.h"
#include "client/net/DnApi.h"
#include "client/net/DnDisc.h"
#include "client/net/DnDlg.h"
#include "client/net/DnSplash.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

Rgb pPixel(AlertWnd* w, int32_t x, int32_t y) {
    uint32_t width, height;
    const uint8_t* p = AlertHostPixels(w, &width, &height);
    const uint8_t* q = p + (static_cast<size_t>(y) * width + static_cast<uint32_t>(x)) * 3;
    return {q[2], q[1], q[0]};
}

OsInputEvent pKey(uint32_t kind, uint32_t code) {
    OsInputEvent e{};
    e.kind = kind;
    e.code = code;
    return e;
}
OsInputEvent pMouse(uint32_t kind, int32_t x, int32_t y) {
    OsInputEvent e{};
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

class TestDlg final : public DnDlg {
public:
    TestDlg(uint32_t w = 128, uint32_t h = 128) : DnDlg("test", w, h, 0) {}
    void OnCommand(uint32_t id) override { commands.push_back(id); }
    void OnNotify() override { ++notices; }
    void Paint() {
        MarkDirty();
        Flush();
    }
    std::vector<uint32_t> commands;
    int notices = 0;
};

struct DialogTest : ::testing::Test {
    // The dialogs' polls sleep through the front end's hooks; here they do not wait.
    void SetUp() override {
        DnHooks h{};
        h.sleep = [](uint32_t) {};
        h.now = [] { return 0u; };
        DnSetHooks(&h);
    }
    void TearDown() override {
        DnSetHooks(nullptr);
        AlertHostSetPumpHook(nullptr, nullptr);
        AlertSetOpenPage(nullptr);
    }
};

}  // namespace

// The error dialog over the stripes: the panel blends 0xF0804040 by its alpha
// ((dst x 15 + src x 240 + 128) / 255: over grey 115 red 127, green and blue
// 67; over grey 125 red 128, 68), a 2-pixel black frame, and the focused
// default-highlighted "OK" button: black outline, a white top-left edge
// (0xD4D0C8 + 64 clamps to 255), a bottom-right edge of face - 64 whose
// outermost line is halved, the face inside and the dotted focus frame.
TEST_F(DialogTest, ErrorDialogPaintsPanelFrameAndButton) {
    struct Seen {
        std::vector<Rgb> pixels;
        std::vector<AlertHostText> texts;
    } seen;
    AlertHostSetPumpHook(
        [](void* c) {
            auto* s = static_cast<Seen*>(c);
            AlertWnd* w = AlertHostNewest();
            if (!s->pixels.empty() || AlertHostPaints(w) == 0) return;
            const int32_t at[][2] = {{0, 300},   {2, 300},   {100, 200}, {102, 200},
                                     {32, 200},  {33, 200},  {34, 200},  {388, 270},
                                     {389, 270}, {420, 259}, {420, 270}, {465, 270},
                                     {466, 270}, {420, 280}, {400, 262}, {401, 262}};
            for (auto& p : at) s->pixels.push_back(pPixel(w, p[0], p[1]));
            s->texts = AlertHostTexts(w);
            AlertHostPost(pKey(OS_INPUT_KEY_DOWN, OS_KEY_ENTER));
            AlertHostPost(pKey(OS_INPUT_KEY_UP, OS_KEY_ENTER));
        },
        &seen);
    DnShowError("Unable To Open Archive File\n\nZarvane is unable to access its archive file.");
    EXPECT_EQ(AlertHostWindowCount(), 0u);
    ASSERT_EQ(seen.pixels.size(), 16u);
    const Rgb expected[] = {
        {115, 115, 115}, {125, 125, 125},  // stripes
        {127, 67, 67},   {128, 68, 68},    // panel over each stripe grey
        {0, 0, 0},       {0, 0, 0},        // frame, 2 pixels
        {128, 68, 68},                     // inside the frame (grey 125 below)
        {0, 0, 0},                         // button's highlight outline
        {255, 255, 255}, {255, 255, 255},  // light left and top edges
        {212, 208, 200},                   // face
        {148, 144, 136}, {74, 72, 68},     // dark right edge, its outer line halved
        {74, 72, 68},                      // bottom line
        {0, 0, 0},       {212, 208, 200},  // dotted focus frame: every second pixel
    };
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(seen.pixels[i], expected[i]) << "point " << i;
    // The message wraps in the bold 15-pixel font inside its rectangle.
    std::vector<std::string> message;
    bool ok = false;
    for (const AlertHostText& t : seen.texts) {
        if (t.text == "OK") ok = true;
        if (t.rect.left == 36) {
            EXPECT_EQ(t.font, AlertFontIndex(0x30));
            EXPECT_EQ(t.color, 0xFFFFFFFFu);
            EXPECT_LE(t.rect.top + 15, 290);
            message.push_back(t.text);
        }
    }
    EXPECT_TRUE(ok);
    ASSERT_GE(message.size(), 3u);
    EXPECT_EQ(message[0], "Unable To Open Archive File");
    EXPECT_EQ(message[1], "");
}

TEST(AlertFontTest, TextFlagsChooseHeightAndStyle) {
    struct Case {
        uint32_t flags, index;
    } cases[] = {
        {0, 0},     {0x20, 1}, {0x40, 2},  {0x60, 2},   // underline wins over bold
        {0x80, 3},  {0xA0, 4}, {0x100, 6}, {0x180, 6},  // 22 wins over 18
        {0x140, 8}, {0x1F, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(AlertFontIndex(c.flags), c.index) << c.flags;
}

// Percentages fill ((width - 4) x value + 50) / 100 + 2 pixels inside a
// 2-pixel outline, at most 100; bars fill width x value / 4096, at most 4096.
TEST_F(DialogTest, PercentAndBarFill) {
    TestDlg dlg(512, 64);
    AlertCtl* controls[] = {new DnCtlBox(0, {0, 0, 512, 64}, 0xFF102030),
                            new DnCtlPercent(2, {28, 4, 484, 28}, DN_COLOR_DARK, DN_COLOR_LIGHT, 0),
                            new DnCtlBar(1, {80, 40, 404, 44}, DN_COLOR_DARK, 0), nullptr};
    dlg.AddControls(controls);
    const Rgb dark{0x46, 0x46, 0x46}, back{0x10, 0x20, 0x30};
    struct Case {
        uint32_t percent, bar;
        int32_t lastPercentColumn;  // 28 + fill - 1
        int32_t lastBarColumn;      // 80 + fill - 1
    } cases[] = {
        {50, 2048, 28 + 228 - 1, 80 + 162 - 1},  // (452 x 50 + 50) / 100 + 2 = 228; 324 / 2
        {100, 4096, 484 - 3, 403},               // 452 + 2 = 454 ends 2 inside
        {150, 5000, 484 - 3, 403},               // clamped
        {1, 13, 28 + 7 - 1, 80 + 1 - 1},         // (452 + 50) / 100 + 2 = 7; 324 x 13 / 4096 = 1
    };
    for (const Case& c : cases) {
        dlg.SetControlValue(2, c.percent);
        dlg.SetControlValue(1, c.bar);
        dlg.Paint();
        AlertWnd* w = dlg.Window();
        EXPECT_EQ(pPixel(w, 29, 16), dark);  // outline
        EXPECT_EQ(pPixel(w, c.lastPercentColumn, 16), dark) << c.percent;
        if (c.lastPercentColumn < 481) {
            EXPECT_EQ(pPixel(w, c.lastPercentColumn + 1, 16), back) << c.percent;
        }
        EXPECT_EQ(pPixel(w, c.lastBarColumn, 42), dark) << c.bar;
        if (c.lastBarColumn < 403) {
            EXPECT_EQ(pPixel(w, c.lastBarColumn + 1, 42), back) << c.bar;
        }
        // The text says the clamped value.
        bool said = false;
        for (const AlertHostText& t : AlertHostTexts(w))
            said = said || t.text == std::to_string(std::min(c.percent, 100u)) + "%";
        EXPECT_TRUE(said) << c.percent;
    }
}

// The sweep brightens pixels whose channels lie between the lower and base
// colours where value - 128 < x + y < value: by (63 - w) x (0xE0 - 0x6A) / 63
// with w = |x + y - (value - 64)| at most 63. For value 100 over 0x6A (106):
// x + y = 0 -> w 36 -> 106 + 27 x 118 / 63 = 156; 36 -> 224; 50 -> w 14 ->
// 106 + 49 x 118 / 63 = 197; 99 -> 106; 100 and beyond unchanged.
TEST_F(DialogTest, SweepShinesOnlyInsideItsBandAndRange) {
    TestDlg dlg(128, 128);
    AlertCtl* controls[] = {new DnCtlBox(0, {0, 0, 128, 128}, 0xFF6A6A6A),
                            new DnCtlBox(0, {120, 0, 128, 128}, 0xFF303030),  // below lower
                            new DnCtlSweep(1, {0, 0, 128, 128}, 0xFFE0E0E0, 0xFF404040, 0xFF6A6A6A),
                            nullptr};
    dlg.AddControls(controls);
    struct Case {
        uint32_t value;
        int32_t x, y;
        uint8_t expected;
    } cases[] = {
        {100, 0, 0, 156},   {100, 20, 16, 224},  {100, 25, 25, 197}, {100, 50, 49, 106},
        {100, 60, 40, 106}, {100, 121, 0, 0x30}, {0, 20, 16, 106},   {10000, 60, 60, 106},
    };
    for (const Case& c : cases) {
        dlg.SetControlValue(1, c.value);
        dlg.Paint();
        Rgb p = pPixel(dlg.Window(), c.x, c.y);
        EXPECT_EQ(p, (Rgb{c.expected, c.expected, c.expected}))
            << "value " << c.value << " at " << c.x << "," << c.y;
    }
}

// An 8 x 4 image of two DXT1 blocks in stored form: the first in four-colour
// mode (c0 0xF800 red, c1 0x001F blue; rows use index 0, 1, 2, 3: red, blue,
// (2 red + blue) / 3 = (170, 0, 85), (red + 2 blue) / 3 = (85, 0, 170)), the
// second in three-colour mode with every index 3 (transparent). Tiled from
// the top left in whole blocks over an 18 x 10 rectangle: columns 16-17 and
// rows 8-9 stay as they were. The shade variant multiplies grey 128:
// (255 x 128 + 128) / 255 = 128, (170 x 128 + 128) / 255 = 85, 85 -> 43.
TEST_F(DialogTest, ImagesTileWholeBlocksAndSkipTransparency) {
    static const uint8_t kBlocks[16] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF,
                                        0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const DnImage image{8, 4, 16, kBlocks, 16};
    TestDlg dlg(64, 32);
    AlertCtl* controls[] = {new DnCtlBox(0, {0, 0, 64, 32}, 0xFF808080),
                            new DnCtlImage(0, {0, 0, 18, 10}, image),
                            new DnCtlShadeImage(0, {32, 0, 50, 10}, image), nullptr};
    dlg.AddControls(controls);
    dlg.Paint();
    AlertWnd* w = dlg.Window();
    const Rgb grey{128, 128, 128};
    struct Case {
        int32_t x, y;
        Rgb expected;
    } cases[] = {
        {0, 0, {255, 0, 0}},  {3, 1, {0, 0, 255}},  {1, 2, {170, 0, 85}}, {2, 3, {85, 0, 170}},
        {5, 0, grey},         {8, 0, {255, 0, 0}},  {9, 5, {0, 0, 255}},  {16, 0, grey},
        {0, 8, grey},         {32, 0, {128, 0, 0}}, {33, 2, {85, 0, 43}}, {36, 2, grey},
        {40, 4, {128, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(pPixel(w, c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Stripes copy their colours one pixel each across every row, alpha ignored.
TEST_F(DialogTest, StripesCopyWithoutBlending) {
    TestDlg dlg(16, 8);
    const uint32_t colors[3] = {0x00112233, 0x80445566, 0xFF778899};
    AlertCtl* controls[] = {new DnCtlStripes(0, {1, 0, 16, 8}, 3, colors), nullptr};
    dlg.AddControls(controls);
    dlg.Paint();
    for (int32_t x = 1; x < 16; ++x) {
        uint32_t c = colors[(x - 1) % 3];
        Rgb want{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                 static_cast<uint8_t>(c)};
        EXPECT_EQ(pPixel(dlg.Window(), x, 5), want) << x;
    }
}

TEST(DnDlgLayoutTest, LogoPlacement) {
    struct Case {
        uint32_t w, h;
        AlertRect r;
    } cases[] = {
        {460, 136, {28, 50, 488, 186}},  // centred on (258, 118)
        {512, 360, {0, 0, 512, 360}},    // the full-window logo covers the window
        {80, 64, {218, 86, 298, 150}},
        {600, 400, {0, 0, 512, 360}},  // larger than the window: cut
    };
    for (const Case& c : cases) {
        AlertRect r = DnDlgLogoRect(c.w, c.h);
        EXPECT_EQ(r.left, c.r.left) << c.w;
        EXPECT_EQ(r.top, c.r.top) << c.w;
        EXPECT_EQ(r.right, c.r.right) << c.w;
        EXPECT_EQ(r.bottom, c.r.bottom) << c.w;
    }
    EXPECT_TRUE(DnDlgUsesFullLogo(3, 6));
    EXPECT_FALSE(DnDlgUsesFullLogo(3, 1));  // code page 950, another language
    EXPECT_FALSE(DnDlgUsesFullLogo(1, 6));
}

// The alert's controls: a newly built dialog focuses and highlights "OK";
// Tab goes to the link and wraps back; Up from "OK" wraps to the last
// focusable control; Enter on the link presses it and its release commands
// it; a release outside the pressed control commands nothing.
TEST_F(DialogTest, FocusKeysAndMouse) {
    TestDlg dlg(600, 200);
    auto* ok = new AlertCtlButton(2, {262, 167, 338, 190}, 0xFFECE9D8, 0xFF000000,
                                  ALERT_CTL_DEFAULT, "OK");
    auto* link = new AlertCtlLink(1, {16, 128, 584, 144}, 0xFF003399, 0xFFFF3300, 0, "url");
    AlertCtl* controls[] = {new AlertCtlBox(0, {0, 0, 600, 200}, 0xFFECE9D8),
                            new AlertCtlText(0, {16, 16, 584, 128}, 0xFF000000, 16, "m"), ok, link,
                            nullptr};
    dlg.AddControls(controls);
    const uint32_t fh = ALERT_CTL_FOCUSED | ALERT_CTL_HIGHLIGHT;
    EXPECT_EQ(ok->flags & fh, fh);
    EXPECT_EQ(link->flags & fh, 0u);

    dlg.OnEvent(pKey(OS_INPUT_KEY_DOWN, OS_KEY_TAB));
    EXPECT_EQ(link->flags & fh, fh);  // a focusable control takes the highlight too
    EXPECT_EQ(ok->flags & fh, 0u);
    dlg.OnEvent(pKey(OS_INPUT_KEY_DOWN, OS_KEY_ENTER));
    EXPECT_NE(link->flags & ALERT_CTL_PRESSED, 0u);
    dlg.OnEvent(pKey(OS_INPUT_KEY_DOWN, OS_KEY_TAB));  // no move while pressed
    EXPECT_EQ(link->flags & fh, fh);
    dlg.OnEvent(pKey(OS_INPUT_KEY_UP, OS_KEY_ENTER));
    EXPECT_EQ(dlg.commands, (std::vector<uint32_t>{1}));
    EXPECT_EQ(link->flags & ALERT_CTL_PRESSED, 0u);
    dlg.OnEvent(pKey(OS_INPUT_KEY_DOWN, OS_KEY_TAB));  // wraps
    EXPECT_EQ(ok->flags & fh, fh);
    dlg.OnEvent(pKey(OS_INPUT_KEY_DOWN, OS_KEY_UP));  // backwards from the first
    EXPECT_EQ(link->flags & fh, fh);
    dlg.OnEvent(pKey(OS_INPUT_KEY_DOWN, OS_KEY_RIGHT));
    EXPECT_EQ(ok->flags & fh, fh);

    // Mouse: pressed on "OK", released outside: nothing, pressed state cleared.
    dlg.commands.clear();
    dlg.OnEvent(pMouse(OS_INPUT_BUTTON_DOWN, 300, 180));
    EXPECT_NE(ok->flags & ALERT_CTL_PRESSED, 0u);
    dlg.OnEvent(pMouse(OS_INPUT_BUTTON_UP, 500, 20));
    EXPECT_TRUE(dlg.commands.empty());
    EXPECT_EQ(ok->flags & ALERT_CTL_PRESSED, 0u);
    dlg.OnEvent(pMouse(OS_INPUT_BUTTON_DOWN, 300, 180));
    dlg.OnEvent(pMouse(OS_INPUT_BUTTON_UP, 301, 181));
    EXPECT_EQ(dlg.commands, (std::vector<uint32_t>{2}));

    // Hover: the link is hovered and, after the timer, focused; the default
    // highlight stays on "OK". Leaving clears the hover and stops the timer.
    dlg.OnEvent(pMouse(OS_INPUT_MOUSE_MOVE, 100, 135));
    EXPECT_NE(link->flags & ALERT_CTL_HOVERED, 0u);
    EXPECT_TRUE(AlertHostTimerRunning(dlg.Window()));
    dlg.OnEvent(pKey(OS_INPUT_TIMER, 0));
    EXPECT_NE(link->flags & ALERT_CTL_FOCUSED, 0u);
    EXPECT_EQ(ok->flags & ALERT_CTL_FOCUSED, 0u);
    EXPECT_NE(ok->flags & ALERT_CTL_HIGHLIGHT, 0u);
    dlg.OnEvent(pMouse(OS_INPUT_MOUSE_MOVE, 300, 60));
    EXPECT_EQ(link->flags & ALERT_CTL_HOVERED, 0u);
    EXPECT_FALSE(AlertHostTimerRunning(dlg.Window()));

    // A device arrival is a notice, not a key.
    OsInputEvent arrival = pKey(OS_INPUT_DEVICE_CHANGE, 1);
    dlg.OnEvent(arrival);
    dlg.OnEvent(pKey(OS_INPUT_DEVICE_CHANGE, 0));
    EXPECT_EQ(dlg.notices, 1);
}

TEST_F(DialogTest, FindControlMaskMustCoverValue) {
    TestDlg dlg;
    EXPECT_DEATH(dlg.FindControl(0x01, 0x03), "");
}

// The modal windows, answered by posted input.
TEST_F(DialogTest, AlertAndQuestionAnswers) {
    static std::vector<uint32_t> opened;
    opened.clear();
    AlertSetOpenPage([](uint32_t key) { opened.push_back(key); });
    OsUrlSetLanguage(0);

    struct Script {
        std::vector<OsInputEvent> events;
        bool posted = false;
        bool closeInstead = false;
    } script;
    AlertHostSetPumpHook(
        [](void* c) {
            auto* s = static_cast<Script*>(c);
            if (s->posted) {
                if (s->closeInstead) AlertWndClose(AlertHostNewest());
                return;
            }
            s->posted = true;
            for (const OsInputEvent& e : s->events) AlertHostPost(e);
        },
        &script);
    // Alert: Tab to the link, Enter opens the page; Tab back, Enter closes.
    script.events = {pKey(OS_INPUT_KEY_DOWN, OS_KEY_TAB),   pKey(OS_INPUT_KEY_DOWN, OS_KEY_ENTER),
                     pKey(OS_INPUT_KEY_UP, OS_KEY_ENTER),   pKey(OS_INPUT_KEY_DOWN, OS_KEY_TAB),
                     pKey(OS_INPUT_KEY_DOWN, OS_KEY_ENTER), pKey(OS_INPUT_KEY_UP, OS_KEY_ENTER)};
    AlertShow("Something happened.", 7);
    EXPECT_EQ(opened, (std::vector<uint32_t>{7}));
    EXPECT_EQ(AlertHostWindowCount(), 0u);

    struct Case {
        const char* name;
        std::vector<OsInputEvent> events;
        bool closeInstead;
        bool answer;
    } cases[] = {
        {"enter on yes", {pKey(13, OS_KEY_ENTER), pKey(14, OS_KEY_ENTER)}, false, true},
        {"space on no",
         {pKey(13, OS_KEY_RIGHT), pKey(13, OS_KEY_SPACE), pKey(14, OS_KEY_SPACE)},
         false,
         false},
        {"click no", {pMouse(16, 340, 178), pMouse(19, 341, 179)}, false, false},
        {"click yes", {pMouse(16, 250, 178), pMouse(19, 250, 178)}, false, true},
        {"closed", {pMouse(16, 250, 178), pMouse(19, 10, 10)}, true, false},
    };
    for (const Case& c : cases) {
        script = Script{c.events, false, c.closeInstead};
        EXPECT_EQ(AlertAsk("Unsupported video card.", "Do you want to continue?", 2), c.answer)
            << c.name;
        EXPECT_EQ(AlertHostWindowCount(), 0u) << c.name;
    }
}

// The repair window: created on the first step short of the total, its bar
// at done x 4096 / total (324 pixels wide: 2048 fills 162), destroyed at done
// = total.
TEST_F(DialogTest, RepairWindowFollowsTheRepair) {
    EXPECT_EQ(AlertHostWindowCount(), 0u);
    DnArchiveRepairProgress(nullptr, 0, 1000);
    ASSERT_EQ(AlertHostWindowCount(), 1u);
    DnArchiveRepairProgress(nullptr, 500, 1000);
    AlertWnd* w = AlertHostNewest();
    EXPECT_EQ(pPixel(w, 80 + 162 - 1, 331), (Rgb{0x46, 0x46, 0x46}));
    EXPECT_NE(pPixel(w, 80 + 162, 331), (Rgb{0x46, 0x46, 0x46}));
    bool text = false;
    for (const AlertHostText& t : AlertHostTexts(w))
        text = text || (t.text == "Repairing data archive..." && t.font == AlertFontIndex(0x100));
    EXPECT_TRUE(text);
    DnArchiveRepairProgress(nullptr, 1000, 1000);
    EXPECT_EQ(AlertHostWindowCount(), 0u);
    // A repair that is done at once shows nothing.
    DnArchiveRepairProgress(nullptr, 10, 10);
    EXPECT_EQ(AlertHostWindowCount(), 0u);
}

// The disc prompt waits for "OK" or an arriving device, and a closed window
// cancels; afterwards the install page is rebuilt.
TEST_F(DialogTest, DiscPromptAnswers) {
    struct Case {
        OsInputEvent event;
        bool close;
        bool again;
    } cases[] = {
        {pKey(OS_INPUT_DEVICE_CHANGE, 1), false, true},
        {pKey(OS_INPUT_KEY_DOWN, OS_KEY_ENTER), false, true},  // pressed: not yet released
        {pMouse(OS_INPUT_MOUSE_MOVE, 1, 1), true, false},
    };
    for (const Case& c : cases) {
        DnDlg* dlg = DnDiscDlgCreate();
        uint32_t controls = dlg->ControlCount();
        struct S {
            const Case* c;
            int passes;
        } s{&c, 0};
        AlertHostSetPumpHook(
            [](void* p) {
                auto* s = static_cast<S*>(p);
                if (++s->passes == 1) {
                    AlertHostPost(s->c->event);
                    if (s->c->event.code == OS_KEY_ENTER && s->c->event.kind == OS_INPUT_KEY_DOWN)
                        AlertHostPost(pKey(OS_INPUT_KEY_UP, OS_KEY_ENTER));
                } else if (s->c->close || s->passes > 50) {
                    AlertWndClose(AlertHostNewest());
                }
            },
            &s);
        EXPECT_EQ(DnDiscPrompt(dlg, 2), c.again);
        EXPECT_EQ(dlg->ControlCount(), controls);
        delete dlg;
    }
}

TEST(DnDiscPercentTest, Formula) {
    struct Case {
        uint64_t done, total;
        uint32_t disc;
        uint64_t earlier;
        uint32_t all;
        uint32_t percent;
    } cases[] = {
        {50, 100, 1000, 0, 3000, 16},  // 500 / 3000 = 16.7 %
        {1, 3, 300, 0, 900, 11},       // 100 / 900 = 11.1 %
        {100, 100, 1000, 2000, 3000, 100},
        {200, 100, 1000, 2000, 3000, 100},  // at most 100
        {10, 20, 600, 600, 2400, 37},       // (300 + 600) / 2400 = 37.5 %
        {0, 0, 500, 0, 1000, 50},           // an empty disc counts as imported
        {5, 10, 100, 0, 0, 0},              // no total given
    };
    for (const Case& c : cases)
        EXPECT_EQ(DnDiscPercent(c.done, c.total, c.disc, c.earlier, c.all), c.percent);
}

// The splash window: the progress page's texts (status left in bold, files
// right-aligned bold) and percentage; after a failure the panel 0xC0C02040
// over the stripes (grey 115: (115 x 63 + 192 x 192 + 128) / 255 = 173, with
// 32 -> 53, with 64 -> 77) with its "OK", which Enter presses.
TEST_F(DialogTest, SplashWindowPagesAndFailurePanel) {
    DnSplashWindow* w = DnSplashWindowCreate();
    AlertWnd* wnd = AlertHostNewest();
    DnSplashShown shown{};
    shown.page = 1;
    shown.percent = 40;
    std::strcpy(shown.status, "Downloading 1.2MB (3KB/sec)");
    std::strcpy(shown.files, "7 files remaining");
    DnSplashWindowShow(w, shown);
    int found = 0;
    for (const AlertHostText& t : AlertHostTexts(wnd)) {
        if (t.text == shown.status && t.flags == 0 && t.font == AlertFontIndex(0x20)) found |= 1;
        if (t.text == shown.files && t.flags == 2 && t.font == AlertFontIndex(0x20)) found |= 2;
        if (t.text == "40%") found |= 4;
    }
    EXPECT_EQ(found, 7);
    EXPECT_EQ(pPixel(wnd, 100, 200), (Rgb{115, 115, 115}));

    shown.page = 2;
    DnSplashWindowShow(w, shown);
    EXPECT_EQ(pPixel(wnd, 100, 200), (Rgb{173, 53, 77}));
    EXPECT_EQ(pPixel(wnd, 21, 200), (Rgb{0xC0, 0x20, 0x40}));  // the opaque frame
    bool ok = false;
    EXPECT_TRUE(DnSplashWindowPump(w, &ok));
    EXPECT_FALSE(ok);
    AlertHostPost(pKey(OS_INPUT_KEY_DOWN, OS_KEY_ENTER));
    AlertHostPost(pKey(OS_INPUT_KEY_UP, OS_KEY_ENTER));
    EXPECT_TRUE(DnSplashWindowPump(w, &ok));
    EXPECT_TRUE(DnSplashWindowPump(w, &ok));
    EXPECT_TRUE(ok);
    AlertWndClose(wnd);
    EXPECT_FALSE(DnSplashWindowPump(w, &ok));
    DnSplashWindowDestroy(w);
}
