// The options window as the program opens it, on the real Direct3D 9 device
// under Wine's virtual display: the root frame's options action creates it
// through the program's own hook, one frame is drawn and read back (the
// window's dialog body shows where the window is), and the graphics page
// applies a display mode from the adapter's real mode list, then goes back
// to the window when the confirmation runs out.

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

// Answers the state question as the game root does: the login screen.
uint32_t pStateProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_EVENT_GET_STATE) {
        *reinterpret_cast<uint32_t*>(w) = UI_STATE_LOGIN;
        return 1;
    }
    return FrDefProc(msg, w, l);
}

class UiOptionsWineTest : public UiWineRootTest {};

TEST_F(UiOptionsWineTest, OptionsKeyOpensTheWindowAndTheGraphicsPageAppliesARealMode) {
    // The program's own options hook; no game root. Every dialog body the
    // options window's frame skin may pick, in one colour.
    UiStartHooks h{};
    h.optionsProc = ZvUiStartHooks().optionsProc;
    ASSERT_NE(h.optionsProc, nullptr);
    const std::vector<uint8_t> solid = Tga([](uint32_t, uint32_t) { return kBody; });
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    for (FileId id :
         {UI_FILE_DLG_BORDER, UI_FILE_DLG_BODY, UI_FILE_DLG_BODY_SIZE_X, UI_FILE_DLG_BODY_SIZE_Y,
          UI_FILE_DLG_BODY_SIZE_XY, UI_FILE_DLG_BODY_SIZABLE_FILLED})
        files.emplace_back(id, solid);
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrameId root = m_root;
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

    FrDestroy(state);
}

}  // namespace
