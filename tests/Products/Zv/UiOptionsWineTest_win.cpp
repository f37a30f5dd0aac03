// The options window as the program opens it, on the real Direct3D 9 device
// under Wine's virtual display: the root frame's options action creates it
// through the program's own hook, one frame is drawn and read back (the
// window's dialog body shows where the window is), and the graphics page
// applies a display mode from the adapter's real mode list, then goes back
// to the window when the confirmation runs out. In the game world the
// customize key opens the customization page with a placement overlay over
// each window the window manager lists.

#include "UiWineRootFixture_win.h"

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrKey.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "Products/Zv/Ui/UiWait.h"
#include "Products/Zv/ZvUi.h"

namespace {

// The dialog body's colour.
constexpr uint32_t kBody = 0xFF306090u;

// Answers the state question as the game root does: the login screen, or the game world.
uint32_t g_state = UI_STATE_LOGIN;
uint32_t pStateProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_EVENT_GET_STATE) {
        *reinterpret_cast<uint32_t*>(w) = g_state;
        return 1;
    }
    return FrDefProc(msg, w, l);
}

// A window manager that lists one window of the root (child 300, window preference 40).
constexpr uint32_t kWindowIds[] = {300}, kFlags[] = {0}, kPrefs[] = {40};
uint32_t pWindowManager(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_CUSTOMIZE_EVENT_QUERY)
        *reinterpret_cast<UiWindowQuery*>(w) =
            UiWindowQuery{FrGetChild(0, 0), 1, kWindowIds, kFlags, kPrefs, 134};
    return FrDefProc(msg, w, l);
}

class UiOptionsWineTest : public UiWineRootTest {};

TEST_F(UiOptionsWineTest, OptionsKeyOpensTheWindowAndTheGraphicsPageAppliesARealMode) {
    // No game root. Every dialog body the options window's frame skin may
    // pick, in one colour.
    UiStartHooks h{};
    const std::vector<uint8_t> solid = Tga([](uint32_t, uint32_t) { return kBody; });
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    for (FileId id :
         {UI_FILE_DLG_BORDER, UI_FILE_DLG_BODY, UI_FILE_DLG_BODY_SIZE_X, UI_FILE_DLG_BODY_SIZE_Y,
          UI_FILE_DLG_BODY_SIZE_XY, UI_FILE_DLG_BODY_SIZABLE_FILLED})
        files.emplace_back(id, solid);
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrameId root = m_root;
    g_state = UI_STATE_LOGIN;
    const FrameId state = FrCreate(0, 0, 20, pStateProc, 0, nullptr);
    FrSubscribe(state, UI_EVENT_GET_STATE);

    // The options key (action 141) over the login screen.
    const FrameActionMsg key{141, 0, 0};
    FrMsgSendTop(root, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
    const FrameId options = FrGetChild(root, UI_ROOT_CHILD_OPTIONS);
    ASSERT_NE(options, 0u);
    EXPECT_NE(FrTestStyle(options, UI_OPTIONS_STYLE_PREGAME), 0u);
    // The layout form is not in this archive: 200 x 150 at (60, 50) of the root.
    FrSetPosition(options, FrPoint{60, 50}, FrSize{200, 150});

    DrawFrame();
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
    ASSERT_GT(FrRectGetScreen().width, 0.0f);
    auto pixel = [](float x, float y) { return Pixel(x, y); };
    EXPECT_EQ(pixel(30, 120), 0u);   // left of the window
    EXPECT_EQ(pixel(290, 120), 0u);  // right of it
    // Somewhere inside, the dialog body shows.
    uint32_t body = 0;
    for (float x = 64; x < 256; x += 8)
        for (float y = 54; y < 196; y += 8)
            if (pixel(x, y) == (kBody & 0xFFFFFFu)) ++body;
    EXPECT_GT(body, 0u);

    // The graphics page lists the adapter's real full-screen modes.
    const FrameId pages = FrGetChild(options, UI_OPTIONS_CHILD_PAGES);
    const FrameId view = CtlQuery68W(pages, UI_OPTIONS_PAGE_GRAPHICS);
    const FrameId page = CtlQuery69W(CtlQuery7FFFFFFC(view), 0);
    ASSERT_NE(page, 0u);
    const FrameId res = FrGetChild(page, UI_OPTGR_RESOLUTION);
    uint32_t w = 0, hgt = 0, bits = 0, rate = 0, usable = 0;
    for (uint32_t i = 0; GrDevEnumDisplayMode(GrDevGetBackEnd(0), 0, i, &w, &hgt, &bits, &rate);
         ++i)
        if (bits >= 24 && w >= 800 && hgt >= 600) ++usable;
    // Wine on the test display (1024 x 768, 24 bits) offers at least that size.
    ASSERT_GT(usable, 0u);
    ASSERT_GT(CtlQuery68P(res), 1u);
    {
        // Full screen at the first listed size: the confirmation asks; when it
        // runs out the window comes back. A device that refuses reverts at once.
        CtlSend75W(res, 1);
        FrNotifyParent(res, CTLDROPLIST_NOTIFY_SELECTED, 1, 0);
        const FrameId confirm = FrGetChild(page, UI_OPTGR_CONFIRM);
        if (confirm) {
            EXPECT_EQ(GrDevGetMode(0), uint32_t(GR_MODE_FULLSCREEN));
            FrNotifyParent(confirm, DLG_TIMEOUT_NOTIFY_EXPIRED, 0, 0);
            FrDestroy(confirm);
        } else {
            EXPECT_NE(FrGetChild(page, UI_OPTGR_RESTART), 0u);
        }
        EXPECT_EQ(GrDevGetMode(0), uint32_t(GR_MODE_WINDOWED));
        EXPECT_EQ(CtlQuery70P(res), 0u);
    }

    // The key again closes the window.
    FrMsgSendTop(root, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&key), 0);
    EXPECT_EQ(FrGetChild(root, UI_ROOT_CHILD_OPTIONS), 0u);

    // In the game world the customize key (action 193) opens the window on the
    // customization page: an overlay over the listed window, shown with the page.
    g_state = UI_STATE_GAME;
    const FrameId manager = FrCreate(0, 0, 21, pWindowManager, 0, nullptr);
    FrSubscribe(manager, UI_CUSTOMIZE_EVENT_QUERY);
    const FrameId window = FrCreate(root, 0, 300, FrDefProc, 0, nullptr);
    FrSetPosition(window, FrPoint{20, 20}, FrSize{80, 60});
    FrRectUpdateAll();
    const FrameActionMsg customize{193, 0, 0};
    FrMsgSendTop(root, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&customize), 0);
    const FrameId custom = FrGetChild(root, UI_ROOT_CHILD_OPTIONS);
    ASSERT_NE(custom, 0u);
    EXPECT_NE(FrTestStyle(custom, UI_OPTIONS_STYLE_CUSTOMIZE), 0u);
    const FrameId customPages = FrGetChild(custom, UI_OPTIONS_CHILD_PAGES);
    uint32_t current = ~0u;
    FrSendMsg(customPages, CTLPAGE_GETCURRENT, 0, reinterpret_cast<FrWord>(&current));
    EXPECT_EQ(current, uint32_t{UI_OPTIONS_PAGE_CUSTOMIZE});
    const FrameId overlay = FrGetChild(root, 134);
    ASSERT_NE(overlay, 0u);
    EXPECT_NE(FrIsShown(overlay), 0u);
    DrawFrame();
    FrRectUpdateAll();
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(overlay, &at, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 20);
    EXPECT_FLOAT_EQ(size.width, 80);
    // Closing the window ends customization: the overlay goes.
    FrMsgSendTop(root, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&customize), 0);
    EXPECT_EQ(FrGetChild(root, UI_ROOT_CHILD_OPTIONS), 0u);
    EXPECT_EQ(FrGetChild(root, 134), 0u);
    FrDestroy(window);
    FrDestroy(manager);

    FrDestroy(state);
}

}  // namespace
