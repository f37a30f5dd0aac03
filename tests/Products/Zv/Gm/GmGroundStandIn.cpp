/*
 * Answers segment picks from one static record, which keeps its values from test to test until
 * they are reset.
 */
#include "GmGroundStandIn.h"

#include "Engine/Map/MapPick.h"

GmTestGround& GmGround() {
    static GmTestGround ground;
    return ground;
}

uint32_t MapPickSegment(const Vector3* from, const Vector3* to, Vector3* hit, uint32_t* plane) {
    GmTestGround& g = GmGround();
    g.from = *from;
    g.to = *to;
    ++g.asked;
    // On a miss, hit and plane keep whatever the caller had in them.
    if (!g.found) return 0;
    *hit = g.point;
    *plane = g.plane;
    return 1;
}
