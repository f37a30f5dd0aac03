// The map window in the frame system: the wheel steps the shared zoom, the
// tile walk asks only for tiles of the world's grid, and a drag that no
// layer takes pans the view.
#include <gtest/gtest.h>

#include "Engine/Controls/CtlTestUtil.h"
#include "Base/rtl/Prop.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "GmMapTestTable.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Map/GmMapWindow.h"
#include "client/game/CharCliMap.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kFrameMapId = 5;

class GmMapFrameTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The caption is an encoded text: a context with the text service.
        TextServiceRegister();
        m_textContext = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_textContext);
        gm_map_test::MapTable t;
        uint32_t* row = t.Map(kFrameMapId);
        row[18] = 384, row[19] = 128, row[20] = 640, row[21] = 384;
        // One tile only: a view of the map's middle reaches past the grid on every side.
        const uint32_t content[4] = {0, 0, 1024, 512};
        t.World0(1, 1, content, {0x3700});
        ASSERT_TRUE(t.Load());
        MsCliInstance inst{};
        inst.type = 1;
        inst.mapId = kFrameMapId;
        MsCliSetInstance(&inst);
        GmContextCreate();
        GmContextGet()->mapZoom = 1.0f;
    }
    void TearDown() override {
        GmContextDestroy();
        MsCliShutdown();
        CharCliMapShutdown();
        ConstTableReset();
        PropSetCurrent(nullptr);
        PropDestroy(m_textContext);
        ControlTest::TearDown();
    }
    PropContext* m_textContext = nullptr;
    FrameId Map() {
        const FrameId f = FrCreate(m_parent, 0, 23, GmMapWindow, 0, u"MapWindow");
        FrSetPosition(f, {0, 0}, {400, 300});
        const FrameLayoutMsg layout{400, 300, {0, 0, 400, 300}};
        FrMsgSendTop(f, FR_MSG_LAYOUT, reinterpret_cast<FrWord>(&layout), 0);
        return f;
    }
    static void Update(FrameId f, float dt) {
        FrMsgSendTop(f, FR_MSG_UPDATE, reinterpret_cast<FrWord>(&dt), 0);
    }
    static void Mouse(FrameId f, uint32_t msg, float x, float y, uint32_t buttons,
                      uint32_t wheel = 0) {
        FrameMouseMsg m{wheel, 0, x, y, 1, buttons, 0};
        FrMsgSendTop(f, msg, reinterpret_cast<FrWord>(&m), 0);
    }
};

TEST_F(GmMapFrameTest, TheWheelStepsTheZoomAndTilesStayInTheGrid) {
    const FrameId f = Map();
    // Zoom 1: 400 map units across, tiles 0 and 1 of the stream window; only tile 0 exists.
    for (int i = 0; i < 3; ++i) Update(f, 0.1f);
    Mouse(f, FR_MSG_MOUSE_WHEEL, 0, 0, 0, 120);
    EXPECT_FLOAT_EQ(GmContextGet()->mapZoom, 1.5f);
    Mouse(f, FR_MSG_MOUSE_WHEEL, 0, 0, 0, uint32_t(-1200));
    EXPECT_FLOAT_EQ(GmContextGet()->mapZoom, 1.0f);
    for (int i = 0; i < 3; ++i) Update(f, 0.1f);
    FrDestroy(f);
}

TEST_F(GmMapFrameTest, ARightDragZoomsAndTheZoomOutlivesTheWindow) {
    const FrameId f = Map();
    Update(f, 0.1f);
    Mouse(f, FR_MSG_MOUSE_DOWN, 0, 0, FR_MOUSE_RIGHT);
    // Up by 1 (normalised) with the right button: zoom + 1 x 0.25.
    Mouse(f, FR_MSG_MOUSE_MOVE, 0, 1, FR_MOUSE_RIGHT);
    EXPECT_FLOAT_EQ(GmContextGet()->mapZoom, 1.25f);
    Mouse(f, FR_MSG_MOUSE_UP, 0, 1, 0);
    // No drag any more: a move changes nothing.
    Mouse(f, FR_MSG_MOUSE_MOVE, 0, -1, FR_MOUSE_RIGHT);
    EXPECT_FLOAT_EQ(GmContextGet()->mapZoom, 1.25f);
    FrDestroy(f);
    const FrameId again = Map();
    EXPECT_FLOAT_EQ(GmContextGet()->mapZoom, 1.25f);
    FrDestroy(again);
}

}  // namespace
