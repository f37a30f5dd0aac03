// The panels' helper that lays child 0 into a size.
#include <gtest/gtest.h>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Products/Zv/Gm/GmPlace.h"

namespace {

// Checks that the helper sizes child 0 of a panel, leaves its sibling where it was and can be
// called for a frame without children. The helper gets a pointer to a frame id inside a struct,
// and the geometry is read back after a rectangle update.
uint32_t pPlainPanelProc(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

class GmPlaceTest : public ControlTest {};

TEST_F(GmPlaceTest, FirstChildFillsTheGivenSize) {
    const FrameId panel = FrCreate(m_parent, 0, 5, pPlainPanelProc, 0, nullptr);
    FrSetPosition(panel, {0, 0}, {500, 200});
    const FrameId first = FrCreate(panel, 0, 0, pPlainPanelProc, 0, nullptr);
    const FrameId other = FrCreate(panel, 0, 1, pPlainPanelProc, 0, nullptr);
    // This rectangle differs from the size passed to the helper, so a wrongly placed sibling would
    // show.
    FrSetPosition(other, {7, 9}, {11, 13});
    const struct { FrameId frame; } object{panel};
    const float size[2] = {300, 40};
    GmPlaceFirstChildAt(&object.frame, size);
    FrRectUpdateAll();
    FrPoint at{};
    FrSize extent{};
    FrGetGeometry(first, &at, &extent, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 0);
    EXPECT_FLOAT_EQ(at.y, 0);
    EXPECT_FLOAT_EQ(extent.width, 300);
    EXPECT_FLOAT_EQ(extent.height, 40);
    // Only child 0 moves.
    FrGetGeometry(other, &at, &extent, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 7);
    EXPECT_FLOAT_EQ(extent.width, 11);
    // A frame without a child 0 is left alone.
    const struct { FrameId frame; } bare{other};
    // Nothing is asserted here: the check is that the call returns.
    GmPlaceFirstChildAt(&bare.frame, size);
    FrDestroy(panel);
}

}  // namespace
