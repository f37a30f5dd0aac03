// The install splash (connecting, folder page, folder check, download and
// the failure pages) and the install-location choice, on the host's
// stand-in window: page flow, what each page draws and the choice's answers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Str.h"
#include "client/net/AlertDlg.h"
#include "client/net/AlertDlgHost.h"
#include "client/net/DnApi.h"
#include "client/net/DnDlg.h"
#include "client/net/DnSplash.h"

namespace {

constexpr uint32_t kDark = 0xFF464646u, kLight = 0xFFE0E0E0u, kBlack = 0xFF000000u;

uint32_t g_now = 0;
bool g_registered = false;
uint32_t g_checks = 0;
std::vector<uint32_t> g_checkResults;  // what each folder check answers in turn
const char16_t* g_browsed = nullptr;   // the folder dialog's choice (null: cancelled)

struct InstallSplashTest : ::testing::Test {
    void SetUp() override {
        g_now = 1000;
        g_registered = false;
        g_checks = 0;
        g_checkResults.clear();
        g_browsed = nullptr;
        DnHooks h{};
        h.now = [] { return g_now; };
        h.sleep = [](uint32_t) {};
        h.archiveSetAutoCommit = [](uint32_t) {};
        h.update = [] { return 0u; };
        h.getProgress = [](FcProgress* p) {
            *p = FcProgress{};
            return 3u;
        };
        h.getInstallPath = [](uint32_t n, char16_t* out) {
            StrCopyW(out, g_registered ? u"C:\\Games\\Zarvane\\Zv.exe" : u"", n);
            return g_registered;
        };
        h.folderCheck = [](void* owner, uint32_t, char16_t*) -> uint32_t {
            EXPECT_EQ(owner, nullptr);
            uint32_t r = g_checks < g_checkResults.size() ? g_checkResults[g_checks] : 1u;
            ++g_checks;
            return r;
        };
        h.folderBrowse = [](uint32_t n, char16_t* path) -> uint32_t {
            if (!g_browsed) return 0;
            StrCopyW(path, g_browsed, n);
            return 1;
        };
        h.installFolder = [](uint32_t n, char16_t* path) {
            StrCopyW(path, u"C:\\Spiele\\Z\u00e4rvane", n);
        };
        DnSetHooks(&h);
    }
    void TearDown() override {
        DnSetHooks(nullptr);
        AlertHostSetPumpHook(nullptr, nullptr);
    }
};

const AlertHostText* pFindText(AlertWnd* w, const std::string& start) {
    for (const AlertHostText& t : AlertHostTexts(w))
        if (t.text.compare(0, start.size(), start) == 0) return &t;
    return nullptr;
}

void pExpectText(AlertWnd* w, const std::string& text, AlertRect rect, uint32_t color,
                 uint32_t flags) {
    SCOPED_TRACE(text);
    const AlertHostText* t = pFindText(w, text);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text.substr(0, text.size()), text);
    EXPECT_EQ(t->color, color);
    // The window gets the alignment bits; the rest chose the font.
    EXPECT_EQ(t->flags, flags & 0x1Fu);
    EXPECT_EQ(t->rect.left, rect.left);
    EXPECT_EQ(t->rect.top, rect.top);
    EXPECT_EQ(t->rect.right, rect.right);
}

AlertCtl* pControl(AlertDlg* dlg, uint32_t id) {
    for (uint32_t i = 0; i < dlg->ControlCount(); ++i)
        if (dlg->Control(i)->id == id) return dlg->Control(i);
    return nullptr;
}

void pExpectRect(const AlertCtl* c, AlertRect r) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->left, r.left);
    EXPECT_EQ(c->top, r.top);
    EXPECT_EQ(c->right, r.right);
    EXPECT_EQ(c->bottom, r.bottom);
}

// Runs updates in connected state (2) until the connection animation is done.
void pConnect(DnSplashView* v) {
    FcProgress p{};
    for (int i = 0; i < 200 && DnSplashGetPage(v) <= DN_INSTALL_CONNECTING; ++i) {
        ASSERT_TRUE(v->Update(2, p));
        g_now += 10;
    }
}

}  // namespace

// Steps of the connection bar over the elapsed time: each step costs
// c / 4096 ms with c starting at 4000 and growing by c / 1024, so the first
// 32 steps cost nothing and come with the first millisecond (values checked
// with a separate Python loop).
TEST(InstallSplashAnimation, StepsFollowTheGrowingCost) {
    const struct {
        uint32_t ms, steps;
    } cases[] = {{0, 0}, {1, 33}, {749, 780}, {750, 781}, {2000, 1363}, {100000, 4096}};
    for (const auto& c : cases) EXPECT_EQ(DnSplashAnimationSteps(c.ms), c.steps) << c.ms;
}

// The bar jumps to 4096 only once the connection is ready and 750 ms have
// passed; the animation is done 500 ms after that.
TEST_F(InstallSplashTest, ConnectingWaitsForReadyAndTime) {
    DnSplashView* v = DnSplashCreate(true);
    AlertDlg* dlg = DnSplashGetDialog(v);
    ASSERT_NE(dlg, nullptr);
    FcProgress p{};
    ASSERT_TRUE(v->Update(1, p));  // start time 1000
    EXPECT_EQ(DnSplashGetPage(v), uint32_t{DN_INSTALL_CONNECTING});
    EXPECT_EQ(pControl(dlg, 1), nullptr);
    g_now = 1000 + 2000;
    ASSERT_TRUE(v->Update(1, p));  // not ready: the bar keeps animating
    EXPECT_EQ(pControl(dlg, 5)->Value(), 1363u);
    EXPECT_EQ(pControl(dlg, 1), nullptr);
    ASSERT_TRUE(v->Update(2, p));  // ready: emblem and sweep appear
    EXPECT_EQ(pControl(dlg, 5)->Value(), 4096u);
    pExpectRect(pControl(dlg, 1), {415, 292, 495, 356});
    g_now += 300;
    ASSERT_TRUE(v->Update(3, p));
    EXPECT_EQ(pControl(dlg, 1)->Value(), 150u);
    EXPECT_EQ(DnSplashGetPage(v), uint32_t{DN_INSTALL_CONNECTING});
    g_now += 200;
    ASSERT_TRUE(v->Update(3, p));
    EXPECT_EQ(DnSplashGetPage(v), uint32_t{DN_INSTALL_FOLDER});
    delete v;

    // Ready at once: the first 750 ms still animate.
    g_now = 5000;
    v = DnSplashCreate(true);
    ASSERT_TRUE(v->Update(2, p));
    g_now += 749;
    ASSERT_TRUE(v->Update(2, p));
    EXPECT_EQ(pControl(DnSplashGetDialog(v), 5)->Value(), 780u);
    g_now += 1;
    ASSERT_TRUE(v->Update(2, p));
    EXPECT_EQ(pControl(DnSplashGetDialog(v), 5)->Value(), 4096u);
    delete v;
}

// Where the pages lead: a registered install checks its folder, none asks
// for one, a failed check asks again, failures show their pages until "OK".
TEST_F(InstallSplashTest, PageFlow) {
    FcProgress p{};
    const struct {
        const char* what;
        bool registered;
        std::vector<uint32_t> checks;
        uint32_t afterConnect;  // page once the animation is done
        uint32_t afterNext;     // page after one more update
    } cases[] = {
        {"registered, folder fine", true, {1}, DN_INSTALL_CHECK, DN_INSTALL_DOWNLOADING},
        {"registered, folder refused", true, {0}, DN_INSTALL_CHECK, DN_INSTALL_FOLDER},
        {"nothing registered", false, {}, DN_INSTALL_FOLDER, DN_INSTALL_FOLDER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_registered = c.registered;
        g_checkResults = c.checks;
        g_checks = 0;
        DnSplashView* v = DnSplashCreate(true);
        pConnect(v);
        EXPECT_EQ(DnSplashGetPage(v), c.afterConnect);
        EXPECT_FALSE(v->MayContinue());
        ASSERT_TRUE(v->Update(2, p));
        EXPECT_EQ(DnSplashGetPage(v), c.afterNext);
        EXPECT_EQ(v->MayContinue(), c.afterNext == DN_INSTALL_DOWNLOADING);
        if (c.afterNext == DN_INSTALL_FOLDER) {
            // "OK" on the folder page: the folder is checked on the next update.
            g_checkResults.push_back(1);
            DnSplashPressOk(v);
            EXPECT_EQ(DnSplashGetPage(v), uint32_t{DN_INSTALL_CHECK});
            uint32_t before = g_checks;
            ASSERT_TRUE(v->Update(2, p));
            EXPECT_EQ(g_checks, before + 1);
            EXPECT_EQ(DnSplashGetPage(v), uint32_t{DN_INSTALL_DOWNLOADING});
        }
        // The download page loses its connection: the connection failure page.
        ASSERT_TRUE(v->Update(4, p));
        EXPECT_EQ(DnSplashGetPage(v), uint32_t{DN_INSTALL_NO_CONNECTION});
        EXPECT_FALSE(v->MayContinue());
        ASSERT_NE(pFindText(DnSplashGetDialog(v)->Window(), "Unable To Connect"), nullptr);
        DnSplashPressOk(v);
        EXPECT_FALSE(v->Update(4, p));
        EXPECT_EQ(DnSplashGetPage(v), uint32_t{DN_INSTALL_CLOSED});
        delete v;
    }

    // No connection while connecting.
    DnSplashView* v = DnSplashCreate(true);
    ASSERT_TRUE(v->Update(4, p));
    EXPECT_EQ(DnSplashGetPage(v), uint32_t{DN_INSTALL_NO_CONNECTION});
    delete v;

    // The window closed by the user ends the splash.
    v = DnSplashCreate(true);
    ASSERT_TRUE(v->Update(0, p));
    AlertWndClose(DnSplashGetDialog(v)->Window());
    EXPECT_FALSE(v->Update(0, p));
    EXPECT_EQ(DnSplashGetPage(v), uint32_t{DN_INSTALL_CLOSED});
    delete v;
}

// After a failed install of the program: page 6 with the emblem, text 9 on
// the panel and its "OK" (control 4), which closes the splash.
TEST_F(InstallSplashTest, InstallFailedPage) {
    FcProgress p{};
    g_registered = true;
    DnSplashView* v = DnSplashCreate(true);
    pConnect(v);
    ASSERT_TRUE(v->Update(3, p));
    ASSERT_TRUE(v->MayContinue());
    DnSplashShowInstallFailed(v);
    ASSERT_TRUE(v->Update(4, p));  // the run reports failure: the page stays
    EXPECT_EQ(DnSplashGetPage(v), uint32_t{DN_INSTALL_FAILED});
    AlertDlg* dlg = DnSplashGetDialog(v);
    AlertWnd* w = dlg->Window();
    pExpectText(w, "Unable To Install", {36, 162, 458, 290}, 0xFFFFFFFFu, 0x30);
    EXPECT_EQ(pFindText(w, "Unable To Connect"), nullptr);
    pExpectRect(pControl(dlg, 4), {388, 258, 468, 282});
    EXPECT_STREQ(pControl(dlg, 4)->Text(), "OK");
    // The emblem lies at (415, 292)-(495, 356) under the panel's edge.
    bool emblem = false;
    for (uint32_t i = 0; i < dlg->ControlCount(); ++i) {
        const AlertCtl* c = dlg->Control(i);
        if (c->left == 415 && c->top == 292 && c->right == 495 && c->bottom == 356) emblem = true;
    }
    EXPECT_TRUE(emblem);
    // A press on control 4 (as a click) closes the splash.
    DnSplashPressOk(v);
    EXPECT_FALSE(v->Update(4, p));
    delete v;
}

// The folder page: its controls, the path in UTF-8, the focus on "OK", and
// "Change..." rebuilding the page with the chosen folder (a cancelled dialog
// keeps the old one).
TEST_F(InstallSplashTest, FolderPageLayoutAndChange) {
    FcProgress p{};
    DnSplashView* v = DnSplashCreate(true);
    pConnect(v);
    ASSERT_EQ(DnSplashGetPage(v), uint32_t{DN_INSTALL_FOLDER});
    AlertDlg* dlg = DnSplashGetDialog(v);
    AlertWnd* w = dlg->Window();
    ASSERT_TRUE(v->Update(2, p));  // paints
    pExpectText(w, "C:\\Spiele\\Z\xc3\xa4rvane", {42, 234, 402, 252}, kBlack, 0);
    AlertCtl* ok = pControl(dlg, 3);
    AlertCtl* change = pControl(dlg, 2);
    pExpectRect(ok, {417, 258, 496, 282});
    pExpectRect(change, {417, 230, 496, 254});
    EXPECT_STREQ(ok->Text(), "OK");
    EXPECT_STREQ(change->Text(), "Change...");
    EXPECT_TRUE(ok->flags & ALERT_CTL_FOCUSED);
    EXPECT_TRUE(ok->flags & ALERT_CTL_DEFAULT);
    EXPECT_FALSE(change->flags & ALERT_CTL_FOCUSED);
    // The banner, the path box and its icon, in drawing order.
    const AlertRect order[] = {{415, 292, 495, 356}, {0, 214, 512, 298}, {15, 230, 404, 254},
                               {15, 230, 404, 254},  {22, 234, 38, 252}, {42, 234, 402, 252}};
    uint32_t first = 0;
    while (first < dlg->ControlCount() && dlg->Control(first)->left != 415) ++first;
    ASSERT_LE(first + 8, dlg->ControlCount());
    for (uint32_t i = 0; i < 6; ++i) pExpectRect(dlg->Control(first + i), order[i]);

    // Change..., cancelled: same folder; chosen: the page shows the new one.
    dlg->OnCommand(2);
    ASSERT_TRUE(v->Update(2, p));
    ASSERT_TRUE(v->Update(2, p));
    EXPECT_NE(pFindText(w, "C:\\Spiele"), nullptr);
    g_browsed = u"D:\\Neu";
    dlg->OnCommand(2);
    ASSERT_TRUE(v->Update(2, p));
    ASSERT_TRUE(v->Update(2, p));
    EXPECT_EQ(DnSplashGetPage(v), uint32_t{DN_INSTALL_FOLDER});
    pExpectText(w, "D:\\Neu", {42, 234, 402, 252}, kBlack, 0);
    char16_t folder[64];
    DnSplashGetFolder(v, 64, folder);
    EXPECT_EQ(std::u16string(folder), u"D:\\Neu");
    delete v;
}

// ---- The install choice

namespace {

struct ChoiceRun {
    std::vector<AlertHostText> texts;  // of the first paint
    std::vector<OsInputEvent> keys;    // posted once painted
    bool close = false;
    int passes = 0;
};

void pChoiceHook(void* context) {
    auto* run = static_cast<ChoiceRun*>(context);
    AlertWnd* w = AlertHostNewest();
    if (++run->passes > 100) {
        AlertWndClose(w);
        return;
    }
    if (AlertHostPaints(w) == 0 || !run->texts.empty()) return;
    run->texts = AlertHostTexts(w);
    for (const OsInputEvent& e : run->keys) AlertHostPost(e);
    if (run->close) AlertWndClose(w);
}

OsInputEvent pKey(uint32_t kind, uint32_t code) {
    OsInputEvent e{};
    e.kind = kind;
    e.code = code;
    return e;
}

const AlertHostText* pText(const ChoiceRun& run, const std::string& text) {
    for (const AlertHostText& t : run.texts)
        if (t.text == text) return &t;
    return nullptr;
}

}  // namespace

// What the choice shows with and without the no-run and cafe flags, which
// choice has the focus, and the answers 0 to 3.
TEST_F(InstallSplashTest, InstallChoice) {
    const std::vector<OsInputEvent> enter = {pKey(OS_INPUT_KEY_DOWN, OS_KEY_ENTER),
                                             pKey(OS_INPUT_KEY_UP, OS_KEY_ENTER)};
    std::vector<OsInputEvent> tabEnter = {pKey(OS_INPUT_KEY_DOWN, OS_KEY_TAB)};
    tabEnter.insert(tabEnter.end(), enter.begin(), enter.end());
    std::vector<OsInputEvent> tabTabEnter = {pKey(OS_INPUT_KEY_DOWN, OS_KEY_TAB)};
    tabTabEnter.insert(tabTabEnter.end(), tabEnter.begin(), tabEnter.end());
    const struct {
        const char* what;
        bool noRun;
        uint32_t cafe;
        const std::vector<OsInputEvent>* keys;
        bool close;
        uint32_t result;
        const char* heading;  // and its place
        int32_t headingTop;
        uint32_t headingColor;
        const char* first;  // the focused choice
        int32_t firstTop;
    } cases[] = {
        {"run", false, 0, &enter, false, 0, "What would you like to do?", 240, kDark,
         "> Run Zarvane from its current location", 264},
        {"patch", false, 1, &enter, false, 0, "Internet Cafe Setup", 240, 0xFFCF0000u,
         "> Patch Zarvane", 264},
        {"reinstall", false, 0, &tabEnter, false, 1, "What would you like to do?", 240, kDark,
         "> Run Zarvane from its current location", 264},
        {"uninstall", false, 0, &tabTabEnter, false, 2, "What would you like to do?", 240, kDark,
         "> Run Zarvane from its current location", 264},
        {"no run: reinstall", true, 1, &enter, false, 1, "What would you like to do?", 264, kDark,
         "> Reinstall Zarvane to its current location", 288},
        {"no run: uninstall", true, 0, &tabEnter, false, 2, "What would you like to do?", 264,
         kDark, "> Reinstall Zarvane to its current location", 288},
        {"closed", false, 0, nullptr, true, 3, "What would you like to do?", 240, kDark,
         "> Run Zarvane from its current location", 264},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChoiceRun run;
        if (c.keys) run.keys = *c.keys;
        run.close = c.close;
        AlertHostSetPumpHook(pChoiceHook, &run);
        EXPECT_EQ(DnShowInstallChoice(u"C:\\Games\\Z\u00e4rvane\\Zv.exe", c.noRun, c.cafe),
                  c.result);
        AlertHostSetPumpHook(nullptr, nullptr);
        ASSERT_FALSE(run.texts.empty());
        const AlertHostText* t = pText(run, "Zarvane is currently installed at this location:");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rect.top, 180);
        EXPECT_EQ(t->color, kDark);
        EXPECT_EQ(t->flags, 0u);
        // Flags 0x80 choose the 18-pixel font for every line but the path.
        const uint32_t font18 = t->font;
        t = pText(run, "C:\\Games\\Z\xc3\xa4rvane\\Zv.exe");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rect.left, 81);
        EXPECT_EQ(t->rect.top, 208);
        EXPECT_EQ(t->color, kBlack);
        EXPECT_EQ(t->flags, 0u);
        EXPECT_NE(t->font, font18);
        t = pText(run, c.heading);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rect.top, c.headingTop);
        EXPECT_EQ(t->color, c.headingColor);
        EXPECT_EQ(t->font, font18);
        // The first choice shown has the focus (light grey); the others are dark grey.
        t = pText(run, c.first);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rect.top, c.firstTop);
        EXPECT_EQ(t->color, kLight);
        EXPECT_EQ(t->font, font18);
        t = pText(run, "> Uninstall Zarvane");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rect.top, 312);
        EXPECT_EQ(t->color, kDark);
        EXPECT_EQ(t->font, font18);
        const bool runShown = pText(run, "> Run Zarvane from its current location") != nullptr ||
                              pText(run, "> Patch Zarvane") != nullptr;
        EXPECT_EQ(runShown, !c.noRun);
        EXPECT_EQ(pText(run, "Internet Cafe Setup") != nullptr, c.cafe != 0 && !c.noRun);
        EXPECT_EQ(AlertHostWindowCount(), 0u);
    }
}
