// Inputs of the path map build: pathing records into segments, portals and
// points; the vertex key truncation and the seed quantisation.

#include <cmath>

#include "Base/rtl/Log.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/PathBuild.h"

constexpr uint16_t kWall = 0xFFFF;

void ConvertPathingRecords(const PathingRecord* records, uint32_t count,
                           Array<PathSegment>* segments, Array<PathBuildPortal>* portals,
                           Array<PathBuildPoint>* points) {
    uint32_t owner = 65535, portalBase = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const PathingRecord& r = records[i];
        if (r.owner != owner) {
            owner = r.owner;
            portalBase = portals->Count();
        }
        if (r.flags & PATHING_SEED) {
            points->Append({r.x, r.y, static_cast<uint16_t>(r.owner)});
            continue;
        }
        // The last record of a list must end its polyline; one that does not
        // has no next record to run to.
        if ((r.flags & PATHING_NO_NEXT) || i + 1 == count) continue;
        const PathingRecord& b = records[i + 1];
        bool reversed = r.y < b.y || (r.y == b.y && r.x <= b.x);
        PathSegment s;
        const PathingRecord& upper = reversed ? b : r;
        const PathingRecord& lower = reversed ? r : b;
        s.x0 = upper.x;
        s.y0 = upper.y;
        s.x1 = lower.x;
        s.y1 = lower.y;
        s.dx = s.x1 - s.x0;
        s.dy = s.y1 - s.y0;
        if (s.dx == 0 && s.dy == 0) {
            LogPrintfA(0, "Degenerate pathing segment at (%g, %g)", s.x0, s.y0);
            continue;
        }
        s.owner = static_cast<uint16_t>(r.owner);
        s.portal = kWall;
        if (r.flags & PATHING_PORTAL) {
            s.portal = static_cast<uint16_t>(portals->Count() - portalBase);
            uint8_t sides = 0;
            if (r.flags & PATHING_SIDE0) sides |= reversed ? 2 : 1;
            if (r.flags & PATHING_SIDE1) sides |= reversed ? 1 : 2;
            portals->Append({static_cast<uint16_t>(r.owner), r.otherPlane, r.portalId, sides});
        }
        segments->Append(s);
    }
}

double PathBuildTruncate(double v) {
    double scaled = v * 100.0;
    // Coordinates of a map are far inside the 32-bit range.
    if (!(std::fabs(scaled) < 2147483647.0)) return v;
    return static_cast<int32_t>(scaled) * 0.01;
}

bool PathBuildQuantiseSeed(double v, double* out) {
    if (!(v > -131071.0 && v < 131071.0)) return false;
    int32_t q = MathRound(static_cast<float>(v)) / 4;
    *out = static_cast<int16_t>(q & 0xFFFF) * 4.0;
    return true;
}
