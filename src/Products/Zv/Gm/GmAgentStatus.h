#pragma once
// One agent's (or player's) state in a row: energy and health bars, a name
// label, the condition icons and state dot, for the game view's own bars
// ("StatEnergy", "StatHealth"), commanders, the selection and party rows.
//
//   FrCreate(view, 0x28800, 108, GmAgentStatus, agent, u"StatHealth");
//   FrSendMsg(row, GM_STATUS_SHOW_PLAYER, playerId, 0);

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Products/Zv/Av/AvStatus.h"

// Class messages of a status row.
enum : uint32_t {
    GM_STATUS_SHOW_AGENT = 64,   // AgentId
    GM_STATUS_ENABLE = 65,       // 0 greys the row out
    GM_STATUS_SHOW_PLAYER = 66,  // PlayerId
    GM_STATUS_SET_SELECTED = 67,
    GM_STATUS_SET_NAME = 68,        // EncodedText for the label
    GM_STATUS_SET_PROFESSION = 69,  // profession record for the label
};

// Style flags of a status row.
enum : uint32_t {
    GM_STATUS_NO_DOT = 0x400,
    GM_STATUS_COMPACT = 0x800,
    GM_STATUS_CORE_ACTION = 0x1000,
    GM_STATUS_HIGHLIGHT = 0x2000,
    GM_STATUS_ENERGY = 0x4000,
    GM_STATUS_HEALTH = 0x8000,
    GM_STATUS_FOLLOW_VALID = 0x10000,
    GM_STATUS_NUMBERS = 0x20000,
    GM_STATUS_OWN_COLOUR = 0x40000,
    GM_STATUS_FAINT = 0x80000,
    GM_STATUS_PLACEHOLDER = 0x100000,
};

// Row state flags.
enum : uint32_t {
    GM_STATUS_DEAD = 1,
    GM_STATUS_GREYED = 2,
    GM_STATUS_HOVER = 4,
    GM_STATUS_INVALID = 8,
    GM_STATUS_SELECTED = 16,
};

// Children of a row.
enum : uint32_t {
    GM_STATUS_CHILD_CORE_ACTION = 0,
    GM_STATUS_CHILD_MARKER = 1,
    GM_STATUS_CHILD_LABEL = 2,
    GM_STATUS_CHILD_HEALTH = 3,
    GM_STATUS_CHILD_ENERGY = 4,
    GM_STATUS_CHILD_DOT = 5,
};

// Messages a bar takes.
enum : uint32_t {
    GM_BAR_VALUE = 66,
    GM_BAR_TEXT = 70,
    GM_BAR_HOVER = 74,
    GM_BAR_SECOND_VALUE = 75,
    GM_BAR_MARKS = 76,
    GM_BAR_SELECTED = 77,
    GM_BAR_FIRST_COLOUR = 78,
    GM_BAR_SECOND_COLOUR = 79,
};

// What one vital puts on a bar (values in 2048ths of its length).
struct GmStatusBarFill {
    uint32_t value;
    uint32_t second;
    uint32_t hasNumber;  // with style 0x20000 the bar shows number
    uint32_t number;
    int32_t marks;  // negative: the vital falls
};

// The fill of a bar from a vital: scale divides the regeneration marks,
// minimum is the least number shown for a living agent, override (> 0) the
// share of the bar a full vital takes.
GmStatusBarFill GmAgentStatusFillBar(const AvVitalInfo& vital, uint32_t style, float scale,
                                     uint32_t minimum, float override);
// The label colour (0xAARRGGBB) for row flags and style.
uint32_t GmAgentStatusLabelColour(uint32_t flags, uint32_t style);
// The row's size for its style and the largest size offered.
FrSize GmAgentStatusMeasure(uint32_t style, float maxWidth, float maxHeight);
// The bar colours (first, second) of a living character's health.
void GmAgentStatusHealthColours(uint32_t healthFlags, uint32_t style, uint32_t colourIndex,
                                uint32_t valid, uint32_t* first, uint32_t* second);

uint32_t GmAgentStatus(FrameMsg* msg, FrWord w, FrWord l);

// ---- The status dot: condition icons and the state dot at a row's end ------

enum : uint32_t {
    GM_DOT_SHOW_AGENT = 64,  // AgentId
};
constexpr uint32_t GM_DOT_CHILDREN = 5;
// The picture cell of the state dot for a state byte, or -1 when hidden.
int32_t GmAgentStatusDotCell(uint32_t state);
// The condition-icon child (1..4) a character flag shows, 0 for none.
uint32_t GmAgentStatusDotCondition(uint32_t flag);
uint32_t GmAgentStatusDot(FrameMsg* msg, FrWord w, FrWord l);
