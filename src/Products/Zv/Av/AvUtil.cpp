#include "Products/Zv/Av/AvUtil.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"

namespace {

struct AvUtilState {
    Array<Vector3> points{ArrayStep{21}};
};

AvUtilState& pState() {
    static AvUtilState state;
    return state;
}

// The model's points of the link; the scratch array must be empty on entry
// (a query inside a query would lose the outer one's points).
Array<Vector3>& pQuery(HModel model, uint32_t linkId) {
    Array<Vector3>& points = pState().points;
    ASSERTMSG(points.Count() == 0, "Link-point scratch array in use");
    if (model) ModelGetLinkLocations(model, linkId, &points, nullptr);
    return points;
}

}  // namespace

uint32_t AvUtilGetLinkPoint(HModel model, uint32_t linkId, Vector3* out) {
    Array<Vector3>& points = pQuery(model, linkId);
    const uint32_t found = points.Count() != 0 ? 1u : 0u;
    *out = found ? points[0] : Vector3{0.0f, 0.0f, 0.0f};
    points.Clear();
    return found;
}

uint32_t AvUtilGetLinkPoints(HModel model, uint32_t linkId, uint32_t count, Vector3* out) {
    Array<Vector3>& points = pQuery(model, linkId);
    const uint32_t found = points.Count() >= count ? 1u : 0u;
    if (found)
        for (uint32_t i = 0; i < count; ++i) out[i] = points[i];
    points.Clear();
    return found;
}

void AvUtilShutdown() { pState().points.Free(); }
