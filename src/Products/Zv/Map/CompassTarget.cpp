/*
 * Turns world positions into places on the compass disc, for agent dots and for the quest marker.
 * Both paths go through CompassToDisc, whose result is taken relative to the middle, and compare
 * it with COMPASS_DISC_RADIUS. A dot outside is dropped, while the quest marker is pulled back to
 * the rim. Adding 0.5 and scaling then gives rectangle coordinates.
 */
#include "Products/Zv/Map/CompassTarget.h"

#include <cmath>

const CompassDotPass COMPASS_DOT_PASSES[7] = {
    {0x00fc0008u, COMPASS_DOT_DIMMED}, {0x00140900u, COMPASS_DOT_DIMMED},
    {0x00040001u, COMPASS_DOT_DIMMED}, {0x0001f8d0u, COMPASS_DOT_SECOND},
    {0x0001f808u, COMPASS_DOT_PLAIN},  {0x0005f900u, COMPASS_DOT_PLAIN},
    {0x00000801u, COMPASS_DOT_PLAIN},
};

std::vector<CompassDot> CompassTargetCollectDots(const CompassView& view, const CompassRect& rect,
                                                 CompassFindAgents find,
                                                 CompassAgentPosition position) {
    std::vector<CompassDot> dots;
    std::vector<uint32_t> ids;
    // The pass order is the drawing order. An agent found by two masks gets two dots, the later
    // one on top.
    for (const CompassDotPass& pass : COMPASS_DOT_PASSES) {
        ids.clear();
        find(pass.mask, &ids);
        for (uint32_t id : ids) {
            Vector2 p;
            if (!position(id, &p)) continue;
            const Vector2 c = CompassToDisc(view, p);
            // Squares are compared to spare a root; a dot exactly on the radius stays.
            if (c.x * c.x + c.y * c.y > COMPASS_DISC_RADIUS * COMPASS_DISC_RADIUS) continue;
            dots.push_back(
                {id, {(c.x + 0.5f) * rect.Width(), (c.y + 0.5f) * rect.Height()}, pass.style});
        }
    }
    return dots;
}

uint32_t CompassDimColour(uint32_t colour) {
    // The mask drops the bit that each channel's shift pushes into its neighbour: 0xFFFF0101
    // becomes 0xFF7F0000, alpha untouched.
    return (colour & 0xFF000000u) | ((colour >> 1) & 0x007F7F7Fu);
}

CompassQuestPose CompassQuestMarkerUpdate(CompassQuestMarker* m, const CompassView& view,
                                          float side, float dt) {
    constexpr float kPi = 3.14159265f;
    // One turn takes 16 seconds. Wrapping by a whole turn leaves sin(8 * spin) and sin(12 * spin)
    // without a jump; the single addition suffices for steps under 16 seconds.
    m->spin -= dt * kPi / 8;
    if (m->spin < 0) m->spin += 2 * kPi;
    Vector2 c = CompassToDisc(view, m->world);
    const float angle = std::atan2(c.y, c.x);
    const float r2 = c.x * c.x + c.y * c.y;
    CompassQuestPose pose{};
    if (r2 <= COMPASS_DISC_RADIUS * COMPASS_DISC_RADIUS) {
        // The fade is linear in r and meets 255 at its limit: r = 0.05 gives alpha 125.
        const float r = std::sqrt(r2);
        pose.inside = true;
        // Close to the centre the marker fades out.
        pose.alpha = r < 0.1015625f ? uint32_t(std::floor(r * 2510.7693f)) : 255;
        pose.rotation = angle + m->spin;
        pose.pulse = 1 + 0.2f * std::sin(8 * m->spin);
    } else {
        // Scaling both parts by k keeps the angle and puts the marker exactly on the rim. r2
        // exceeds the squared radius here, so the root is not zero.
        const float k = COMPASS_DISC_RADIUS / std::sqrt(r2);
        c = {c.x * k, c.y * k};
        pose.inside = false;
        pose.alpha = 255;
        pose.rotation = angle;
        pose.pulse = 1.5f + 0.1f * std::sin(12 * m->spin);
    }
    pose.pos = {(c.x + 0.5f) * side, (c.y + 0.5f) * side};
    return pose;
}
