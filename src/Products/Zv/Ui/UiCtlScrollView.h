#pragma once
// A scrolling view: shows its one content child (child id 0) at the view's
// width and the content's measured height, clipped to the view, and moves it
// with the mouse wheel. The content's notifications go on to the view's
// parent as the view's own.
//
//   FrameId v = FrCreate(pane, 0x8000, 8, UiCtlScrollView, 0, u"TxtDesc");
//   FrameId text = FrCreate(v, 0, UI_SCROLLVIEW_CONTENT, CtlTextMlProc, 0, nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t UI_SCROLLVIEW_CONTENT = 0;
// Class message: word 1 the address of a float that receives the scroll offset.
constexpr uint32_t UI_SCROLLVIEW_GET_OFFSET = 64;
// Class message: word 1 the address of a float, the offset to scroll to (kept
// within the content).
constexpr uint32_t UI_SCROLLVIEW_SET_OFFSET = 65;
// Pixels scrolled for one wheel notch (120 units).
constexpr float UI_SCROLLVIEW_STEP = 20.0f;

uint32_t UiCtlScrollView(FrameMsg* msg, FrWord w, FrWord l);
// The offset that keeps content of `contentHeight` inside a view of `viewHeight`.
float UiCtlScrollViewClamp(float offset, float contentHeight, float viewHeight);
