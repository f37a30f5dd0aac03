#pragma once
// The agent presentation the camera tests link in place of the real one: the
// agent views the camera reads (position, facing, height, character flags)
// and fades, the focus agent and what a search by filter finds. The agent
// world stays the real one (allegiances are read there).

#include <cstdint>
#include <map>
#include <vector>

#include "Base/rtl/RtlMath.h"

struct GmCamTestAgent {
    Vector3 position;
    Vector2 facing;
    float height;
    uint32_t flags;
    uint8_t opacity;
};

struct GmCamTestAgents {
    std::map<uint32_t, GmCamTestAgent> views;
    uint32_t focus = 0;
    // The agents a search with the filter finds.
    std::map<uint32_t, std::vector<uint32_t>> found;
};

GmCamTestAgents& GmCamAgentViews();
