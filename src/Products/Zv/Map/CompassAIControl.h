#pragma once
// The compass's hero flag buttons: four buttons along its upper edge, one per
// slot (0 the party, 1-3 the active heroes), and a clear-all button. A button
// arms its slot's flag; the player then drops the flag on the compass or the
// world.
//
//   CompassSlots s = CompassSlotsNow(armed);
//   CompassButtonHit hit = CompassAIControlClassify(point, side, s);

#include <cstdint>

#include "Base/rtl/RtlMath.h"

// Which slots can be flagged, which have a flag and which one is armed (4: none).
struct CompassSlots {
    bool available[4];
    bool placed[4];
    uint32_t armed;
    bool AnyPlaced() const { return placed[0] || placed[1] || placed[2] || placed[3]; }
};
// The slots as the clients see them now.
CompassSlots CompassSlotsNow(uint32_t armed);
// Whether the compass shows its buttons: in an instance, with active heroes,
// or henchmen or heroes in the own party while party flag 7 is set.
bool CompassAIControlWanted();

// The button under a point of the buttons' square (side x side from the top
// of the compass frame, y down): slot 0-3 or 4, and whether it is the
// clear-all button. Boundaries select nothing.
uint32_t CompassAIControlRing(Vector2 point, float side, bool* clearAll);

struct CompassButtonHit {
    uint32_t slot;  // 4: no slot button
    bool clearAll;  // on the clear-all button while some flag is placed
    bool refused;   // an unavailable button, or clear-all with no flag placed
};
CompassButtonHit CompassAIControlClassify(Vector2 point, float side, const CompassSlots& s);
// Whether the buttons take a point: always while one is hovered, else on the
// ring's upper half.
bool CompassAIControlHitTest(Vector2 point, float side, bool hovered);

// The image cell of slot i's button and of the clear-all button.
uint32_t CompassAIControlCell(uint32_t slot, const CompassSlots& s, uint32_t hoverSlot);
uint32_t CompassAIControlClearCell(const CompassSlots& s, bool clearHover);
// The rectangle {left, top, right, bottom} (y down) of slot i's button and of
// the clear-all button, for the side.
void CompassAIControlButtonRect(uint32_t slot, float side, float out[4]);
void CompassAIControlClearRect(float side, float out[4]);

// Where the buttons' tip opens: beside the compass toward the screen's middle.
// The compass's origin in root coordinates more than a quarter of the root's
// width in opens it to the left ({3, 12}, offset (+w / 4, h x 0.1)), else to
// the right ({5, 10}, offset (-w / 4, h x 0.1)); w, h the compass's size.
struct CompassTipPlace {
    uint32_t anchor, align;
    float x, y;
};
CompassTipPlace CompassAIControlTipPlacement(float originX, float rootWidth, float width,
                                             float height);
