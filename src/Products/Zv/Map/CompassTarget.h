#pragma once
// The compass's agents, target ring and quest marker: which agents show as
// dots (seven category passes, in drawing order) and where the quest marker
// stands, turns and pulses.

#include <cstdint>
#include <vector>

#include "Base/rtl/RtlMath.h"
#include "Products/Zv/Map/CompassCanvas.h"

enum : uint32_t {
    COMPASS_DOT_PLAIN = 0,
    COMPASS_DOT_DIMMED = 1,  // half the colour
    COMPASS_DOT_SECOND = 2,  // the right half of the dot texture
};

struct CompassDotPass {
    uint32_t mask;
    uint32_t style;
};
extern const CompassDotPass COMPASS_DOT_PASSES[7];

struct CompassDot {
    uint32_t agentId;
    Vector2 pos;  // in the disc rectangle, y down, without its top
    uint32_t style;
};

// Finds the agents of a category mask, and an agent's 2-D position.
using CompassFindAgents = void (*)(uint32_t mask, std::vector<uint32_t>* out);
using CompassAgentPosition = uint32_t (*)(uint32_t agentId, Vector2* out);

// The dots of every pass whose agent lies inside the disc, in drawing order.
std::vector<CompassDot> CompassTargetCollectDots(const CompassView& view, const CompassRect& rect,
                                                 CompassFindAgents find,
                                                 CompassAgentPosition position);
// A dimmed dot halves blue, green and red (0xAARRGGBB).
uint32_t CompassDimColour(uint32_t colour);

// The quest marker: inside the range a spinning, pulsing image at the quest
// point, outside it a second image on the rim turned towards the point.
struct CompassQuestMarker {
    bool shown = false;
    Vector2 world{0, 0};
    float spin = 0;  // radians
};
struct CompassQuestPose {
    bool inside;
    uint32_t alpha;
    float rotation;  // radians
    float pulse;
    Vector2 pos;  // in the disc rectangle, y down, without its top
};
// Advances the spin by dt seconds and poses the marker.
CompassQuestPose CompassQuestMarkerUpdate(CompassQuestMarker* m, const CompassView& view,
                                          float side, float dt);
