#pragma once
// The score boxes of a match: ScoreBoxGroup holds up to six boxes (child id =
// box id) and arranges them by id, a centred row of three (boxes 1, 0, 2), a
// centred pair (4, 5) and box 3 one line towards the middle of the screen;
// ScoreBox shows one box: a label, a value text or a running clock, and an
// attention pulse (the compass's quest burst) when the value text changes. The group follows the
// mission client's events MS_EVENT_SCORE_BOX {box id, ScoreBoxRecord*} and MS_EVENT_SCORE_BOX_GONE
// {box id}.
//
//   FrCreate(status, FRAME_STYLE_LAYOUT_PARENT, 0, ScoreBoxGroup, 0, nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "client/game/MsCli.h"

// Placement flags of the group.
enum : uint32_t {
    SCORE_GROUP_RIGHT = 0x1,  // right half of the screen
    SCORE_GROUP_LOWER = 0x2,  // lower half
    SCORE_GROUP_TALL = 0x4,   // the parent is taller than wide
};
constexpr float SCORE_CELL_WIDTH = 150, SCORE_CELL_HEIGHT = 100, SCORE_ICON_SIZE = 52;

// Children of a box.
enum : uint32_t {
    SCORE_BOX_PULSE = 0,
    SCORE_BOX_ICON = 1,
    SCORE_BOX_CLOCK = 2,
    SCORE_BOX_VALUE = 3,
    SCORE_BOX_LABEL = 4,
};
constexpr uint32_t SCORE_BOX_MSG_UPDATE = 64;  // {box id, ScoreBoxRecord*}

// Payload of MS_EVENT_SCORE_BOX and the box's create parameter.
struct ScoreBoxEvent {
    uint32_t boxId;
    const ScoreBoxRecord* record;
};

// The lower-left corner of a box's cell in a group of that size and those
// placement flags; 0 for a box id that names no cell (6 and above).
uint32_t ScoreBoxGroupCell(uint32_t boxId, float width, float height, uint32_t flags,
                           FrPoint* corner);
// The group's size for an offered size.
FrSize ScoreBoxGroupMeasure(float width, float height);
// The group's placement flags from its rectangle in its parent and the
// parent's centre mapped to the root.
uint32_t ScoreBoxGroupFlags(FrPoint parentCentreInRoot, FrSize root, FrSize parent);

uint32_t ScoreBoxGroup(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ScoreBox(FrameMsg* msg, FrWord w, FrWord l);
// Whether an icon kind names a cell of the icon sheet (0-10, 14, 16, 17).
uint32_t ScoreBoxIconNamesCell(uint32_t kind);
