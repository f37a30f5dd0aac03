#pragma once
// The score chart ("ScoreChart"): a drop list of the plotted quantity, the
// history graph (ScoreHistoryGraph, one curve per team over a scrolling time
// axis, 32 units for 30 seconds, samples 2 seconds apart) and a horizontal
// scroll bar. The graph draws with the graphics engine into its own viewport.
//
//   GmWindowSetProc(GM_ROW_SCORE_CHART, ScoreChartTop);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    SCORE_CHART_HISTORY = 0,
    SCORE_CHART_MODES = 1,
    SCORE_CHART_SCROLL = 2,
};
// Events of the character client's score history.
enum : uint32_t {
    SCORE_EVENT_HISTORY_RESET = 0x10000157,
    SCORE_EVENT_SAMPLE_ADDED = 0x10000158,  // {sample count}
};
// Graph messages.
enum : uint32_t {
    SCORE_GRAPH_SET_VISIBLE = 64,  // {team index, visible}
    SCORE_GRAPH_SET_MODE = 65,     // mode 0-2
    SCORE_GRAPH_SET_OFFSET = 66,   // offset in frame units
};
constexpr float SCORE_GRAPH_LABEL_BAND = 12, SCORE_GRAPH_SAMPLE_STEP = 32.0f / 15;

// The chart mode of a drop-list entry (entries 0, 1, 2 give modes 2, 0, 1).
uint32_t ScoreChartEntryMode(uint32_t entry);
// The mode chosen last (2 at program start).
uint32_t ScoreChartGetMode();
// The height of a value in a plot of height h; values above 255 sit at the top.
float ScoreHistoryValueY(uint32_t value, float height);
// The largest useful scroll offset: max(0, 2 x samples - floor(width)).
uint32_t ScoreHistoryMaxOffset(uint32_t samples, float width);
// The scroll bar after the graph reports the largest offset m: the range end
// becomes m + 32; a view that sat at the end follows to the new end. 1 when
// the position changed.
uint32_t ScoreChartFollow(uint32_t m, uint32_t* rangeEnd, uint32_t* position);
// A time label's seconds at x and its text ("%02u:%02u", or "%u:%02u:%02u"
// from an hour on).
uint32_t ScoreHistoryLabelSeconds(uint32_t x);
void ScoreHistoryLabelText(uint32_t seconds, char16_t out[16]);
// The x of every label in view: from the offset rounded down to 32 to that
// plus floor(width) + 32, 32 apart.
void ScoreHistoryLabelPositions(uint32_t offset, float width, Array<uint32_t>* out);
// The curve of one team: the sample points from offset / 2 on, as a ribbon
// 3 units wide, three vertices {x, y} per point and 3 x v - 6 indices (v the
// vertex count; nothing below 4 vertices). Returns the vertex count.
uint32_t ScoreHistoryBuildCurve(const uint32_t* samples, uint32_t count, uint32_t offset,
                                float width, float height, Array<float>* xy,
                                Array<uint16_t>* indices);

uint32_t ScoreChartTop(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ScoreHistoryGraph(FrameMsg* msg, FrWord w, FrWord l);
