#pragma once
// Frame rectangles, anchoring and measuring.
//
// Frame coordinates are float frame units with the origin at the screen's
// lower-left corner, x to the right and y upward; a FrameRect is {left,
// bottom, right, top}. Each frame's placement (anchor flags and four offsets
// against its parent's client rectangle) is turned lazily into three
// absolute rectangles: the frame rectangle, the client rectangle (less the
// margins of message 13) and the visible rectangle (to which the children are
// clipped). Changes only queue the frame; the layout pass (FrRectUpdateAll,
// once per drawn frame) computes the queued frames, parents first, and sends
// 45 Layout and 42 RectChanged. Rectangles compare with a tolerance of 0.1.

#include <cstdint>

#include "Engine/frame/FrFrame.h"

struct FrameRect {
    float left, bottom, right, top;
};
struct FrPoint {
    float x, y;
};
struct FrSize {
    float width, height;
};

// Anchor flags (FrameAnchor).
enum : uint32_t {
    FR_ANCHOR_UNPLACED = 1,  // position from the form, or 0,0
    FR_ANCHOR_LEFT = 2,
    FR_ANCHOR_BOTTOM = 4,
    FR_ANCHOR_RIGHT = 8,
    FR_ANCHOR_TOP = 16,
};

struct FramePlacement {
    uint32_t anchors;
    float left, bottom, right, top;  // offsets; their meaning follows the anchors
};

// Record of messages 14 and 15.
struct FrameHitTestMsg {
    float x, y;           // relative to the rectangle's lower-left corner
    float width, height;  // of the rectangle
    uint32_t* result;
};
// Record of message 42.
struct FrameRectMsg {
    float x, y;  // lower-left relative to the parent's client lower-left
    float width, height;
    float parentClientWidth, parentClientHeight;
};
// Record of message 45.
struct FrameLayoutMsg {
    float clientWidth, clientHeight;
    FrameRect frameRect;  // relative to the client rectangle's lower-left
};
// Record of message 46.
struct FrameMeasureMsg {
    float maxWidth, maxHeight;  // margins already taken off
    float* size;                // two floats preset to 0, filled by the handler
};

FrameRect FrGetMargins(FrameId frame);
FrameRect FrGetViewRect(FrameId frame);
FrSize FrMeasure(FrameId frame, FrSize max);
// frame 0 = root. Any output may be null.
void FrGetGeometry(FrameId frame, FrPoint* position, FrSize* size, FrSize* parentSize,
                   uint32_t* anchors);
void FrUpdateSize(FrameId frame);
void FrInvalidateLayout(FrameId frame);
void FrSetPosition(FrameId frame, FrPoint position, FrSize size);
void FrSetPositionAnchored(FrameId frame, FrPoint position, FrSize size, uint32_t anchors);
void FrMoveTo(FrameId frame, FrPoint position);
void FrSetWidth(FrameId frame, float width);
void FrSetHeight(FrameId frame, float height);
void FrSetSize(FrameId frame, FrSize size);
void FrSetChildOffset(FrameId frame, FrPoint offset);
// The offset, rounded to whole units, added to the positions of the frame's
// children; they are placed again when it changes.
void FrSetScrollOffset(FrameId frame, FrPoint offset);
void FrSetPlacement(FrameId frame, const FramePlacement* placement);
void FrGetPlacement(FrameId frame, FramePlacement* placement);
void FrSetMinSize(FrameId frame, uint32_t width, uint32_t height);
FrSize FrGetMinSize(FrameId frame);
void FrSetMaxSize(FrameId frame, uint32_t width, uint32_t height);
void FrSetPerspective(FrameId frame, float fieldOfView, float nearDistance);
FrPoint FrMapPoint(FrameId from, FrPoint point, FrameId to);  // 0 = root; from != to
FrPoint FrMapFromNormalized(FrameId frame, FrPoint point);
float FrGetSnapUnit();
float FrSnapToGrid(float length);
FrPoint FrSnapPointToGrid(FrPoint point);

// ---- For the other modules of the frame system ----------------------------------

// Screen size in frame units and the snap unit (one device pixel in units).
void FrRectSetScreen(float width, float height, float snapUnit);
FrSize FrRectGetScreen();
// Queues the frame at the tail of the layout queue; pending sets state 0x2000.
void FrRectInvalidate(FrameId frame, uint32_t pending);
// The layout pass.
void FrRectUpdateAll();
// Clears every rectangle of the frame and its descendants and queues them.
void FrRectResetAll(FrameId frame);
// Hit result of a point (absolute): 0 outside, 1 client, others from message 15.
uint32_t FrRectHitTest(FrameId frame, FrPoint point);
FrameRect FrRectGetFrame(FrameId frame);
FrameRect FrRectGetClient(FrameId frame);
FrSize FrRectGetMaxSize(FrameId frame);
// Top-left corner relative to the parent's client top-left, y downward.
FrPoint FrRectGetTopLeftPosition(FrameId frame);
void FrRectMoveToTopLeft(FrameId frame, FrPoint position);
FrameRect FrRectVisibleSnapped(FrameId frame);
FrameRect FrRectParentVisibleSnapped(FrameId frame);
// Projections with which the content of the frame (own) or of its parent's
// area (parent) is drawn in client coordinates: marks pushed on the graphics
// engine's projection and view stacks, which the caller pops.
void FrRectPushOwnProjection(FrameId frame);
void FrRectPushParentProjection(FrameId frame);
// Pops the projection and view stacks back to the push mark counts they had
// before such a push.
void FrRectPopProjections(uint32_t projectionMarks, uint32_t viewMarks);
