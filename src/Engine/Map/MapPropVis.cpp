// Props: which props the viewpoint sees, their animation and draw lists,
// the occlusion fade, and the intersection tests against props.
#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/MapPropData.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/PostProc.h"
#include "Engine/graphics/GrRay.h"
#include "Engine/model/MdlCollide.h"
#include "Engine/model/Model.h"

using IProps::Prop;

namespace {

// Animation rates, so that neighbouring props of one model do not move in step.
const float kRateFactors[7] = {1.0f, 1.04f, 1.01f, 1.05f, 1.02f, 1.06f, 1.03f};

// This is 14 cells of 1536 units. PropsUpdateVisible cuts the caller's range to it, so rangeCells
// is at most 14 and the walk in PartitionQueryVisible stays inside the visibility window.
constexpr float kLongestView = 21504.0f;
constexpr float kCellSide = 1536.0f;

// A row of the set takes two 32-bit words: bitX 33 on row 5 is bit 1 of word 11. A null set reads
// as all clear, so a missing layer shows nothing.
bool pBit(const uint32_t* set, int32_t bitX, int32_t bitY) {
    if (!set) return false;
    const uint32_t word = uint32_t(bitY) * 2 + uint32_t(bitX) / 32;
    return (set[word] >> (uint32_t(bitX) % 32)) & 1u;
}

}  // namespace

// The division happens in place and the result is then copied to out, so v changes too. A caller
// that still needs the undivided vector passes a copy, as PropsUpdateVisible does.
void Vector3Divide(Vector3* v, Vector3* out, float d) {
    ASSERT(v != nullptr && out != nullptr);
    v->x /= d;
    v->y /= d;
    v->z /= d;
    *out = *v;
}

void PartitionQueryVisible(CPartition* partition, const Vector3* viewpoint, uint32_t range,
                           const uint32_t* visSet0, const uint32_t* visSet1,
                           Array<PartitionVisibleCell>* out) {
    ASSERT(partition != nullptr && viewpoint != nullptr && out != nullptr);
    ASSERTMSG(partition->Initialised() && partition->Columns() && partition->Rows(),
              "PartitionQueryVisible: no cells");
    out->Clear();
    const GeomRectF& b = partition->Bounds();
    // Keeping the point one unit inside the far edges makes a viewpoint outside the partition
    // count as standing in its border cell. std::clamp needs low <= high, so the bounds must be at
    // least one unit wide and high.
    const float x = std::clamp(viewpoint->x, b.left, b.right - 1.0f);
    const float y = std::clamp(viewpoint->y, b.top, b.bottom - 1.0f);
    // The factor is 1/96, so sx counts steps of 96 units from the left edge, while sy counts from
    // the bottom edge against y. Sixteen steps make a cell: 5000 units from the left gives sx 52
    // and column 3.
    const int32_t sx = int32_t(std::floor((x - b.left) * 0.010416667f));
    const int32_t sy = int32_t(std::floor((b.bottom - y) * 0.010416667f));
    const int32_t cx = sx >> 4, cy = sy >> 4;
    const int32_t r = int32_t(range);
    // Both ranges are half-open: centre column 10 with range 3 walks columns 7 to 12, and range 0
    // finds nothing.
    const int32_t x0 = std::max(cx - r, 0), x1 = std::min(cx + r, int32_t(partition->Columns()));
    const int32_t y0 = std::max(cy - r, 0), y1 = std::min(cy + r, int32_t(partition->Rows()));
    if (x0 >= x1 || y0 >= y1) return;
    const int32_t bx = sx >> 5, by = sy >> 5;
    for (int32_t row = y0; row < y1; ++row) {
        // The bit sets hold two bits per pair of cells and axis, and the window starts eight pairs
        // before the viewpoint's pair. With sy 52, by is 1, so row 7 lies in pair 3 and reads bit
        // 2 * (3 - 1 + 8) + 1 = 21. At the longest range of 14 cells the bits run from 2 to 30.
        const int32_t bitY = std::max(2 * ((row >> 1) - by + 8) + (row & 1), 0);
        for (int32_t col = x0; col < x1; ++col) {
            const int32_t bitX = std::max(2 * ((col >> 1) - bx + 8) + (col & 1), 0);
            // The visibility window is 34 cells a side at this level.
            if (bitX >= 34 || bitY >= 34) continue;
            const bool in0 = pBit(visSet0, bitX, bitY), in1 = pBit(visSet1, bitX, bitY);
            if (!in0 && !in1) continue;
            PartitionCell& cell = partition->Cell(uint32_t(col), uint32_t(row));
            if (cell.tags.Empty()) continue;
            out->Append(PartitionVisibleCell{&cell, (in0 ? 1u : 0u) | (in1 ? 2u : 0u)});
        }
    }
}

// Sets up what the later steps of the frame read: the view vector and direction for the fade,
// listA for the full pass and the picks, listB for the simple pass.
void PropsUpdateVisible(Props* props, const Vector3* viewpoint, const Vector3* focus, float range) {
    ASSERT(props != nullptr && viewpoint != nullptr && focus != nullptr);
    props->viewpoint = *viewpoint;
    props->viewVector =
        Vector3{focus->x - viewpoint->x, focus->y - viewpoint->y, focus->z - viewpoint->z};
    const Vector3& v = props->viewVector;
    props->viewDistance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    Vector3 unit = v;
    Vector3Divide(&unit, &props->viewDirection, props->viewDistance);
    const float limited = std::min(range, kLongestView);
    // Rounding up takes in the cell where the range ends: 5000 units give 4 cells. A negative
    // range becomes 0 cells.
    props->rangeCells = uint32_t(std::ceil(std::max(limited, 0.0f) / kCellSide));
    props->listA.clear();
    props->listB.clear();
    const uint32_t* set0 = MapVisGetBits(0, 3);
    const uint32_t* set1 = MapVisGetBits(1, 3);
    PartitionQueryVisible(&props->partition, viewpoint, props->rangeCells, set0, set1,
                          &props->visibleCells);
    // A prop can be tagged in several cells. Its two owner words keep the stamp of the last query
    // that listed it, one word per list, so each query drops repeats without resetting the props
    // first.
    const uint32_t stamp = ++props->queryStamp;
    for (uint32_t i = 0; i < props->visibleCells.Count(); ++i) {
        const PartitionVisibleCell& vc = props->visibleCells[i];
        for (PartitionTag* tag : vc.cell->tags) {
            Prop* prop = static_cast<Prop*>(tag->item);
            uint32_t* owner = prop->part.owner;
            if ((vc.flags & 1) && owner[0] != stamp) {
                owner[0] = stamp;
                props->listA.push_back(prop);
            }
            if ((vc.flags & 2) && owner[1] != stamp) {
                owner[1] = stamp;
                props->listB.push_back(prop);
            }
        }
    }
    // An always-visible prop is also in the partition once instanced: the
    // stamps keep it from entering a list twice (and being drawn twice).
    for (Prop* p : props->alwaysVisible)
        if (p->part.owner[0] != stamp) props->listA.push_back(p);
    // These two loops read the stamps but do not write them, so alwaysVisible must hold a prop
    // just once.
    for (Prop* p : props->alwaysVisible)
        if (p->part.owner[1] != stamp) props->listB.push_back(p);
    // Props seen for the first time become instances here, before the frame's
    // drawing opens the device's scene (their materials are prepared on the
    // device, which a drawing scene does not allow).
    for (Prop* p : props->listA)
        if (!p->instance) IProps::Instance(props, p);
    // A prop that stands in both lists already got its instance from the loop over listA.
    for (Prop* p : props->listB)
        if (!p->instance) IProps::Instance(props, p);
}

// fadeTimer delays both directions, so that a prop at the edge of the view line does not flicker.
// A fully opaque prop has a timer of 1.5 and must block the view for 1.5 seconds before it starts
// to fade. One still on its way back waits at most 0.5 seconds.
void IProps::UpdateOpacity(Props* props, Prop* prop, float elapsed) {
    bool occluding = false;
    const Model* m = prop->model;
    // An untested prop counts as not occluding, so turning the fade off brings a faded prop back
    // to full opacity instead of freezing it.
    if (!props->fadeDisabled && !(m->flags & 2) && m->top > 36.0f) {
        const Vector3& u = props->viewDirection;
        const float len2 = u.x * u.x + u.y * u.y + u.z * u.z;
        // The test is negated so that NaN, which viewDirection holds after a division by a zero
        // distance, also lands in this branch.
        if (!(len2 >= 0.8f && len2 <= 1.2f)) {
            // The eye sits at the focus: no direction to test along.
            LogPrintfA(kLogDebug, "Props: uVec=(%g,%g,%g) pos=(%g,%g,%g) dist=%g", double(u.x),
                       double(u.y), double(u.z), double(props->viewpoint.x),
                       double(props->viewpoint.y), double(props->viewpoint.z),
                       double(props->viewDistance));
        } else {
            float t0 = 0.0f, t1 = 0.0f;
            const Circle c = {prop->position.x, prop->position.y, m->radius};
            // The flat circle test is the cheap way out: the model rays below run just for props
            // whose circle the line from viewpoint to focus crosses.
            if (MathSegmentHitsCircle(c, Vector2{props->viewpoint.x, props->viewpoint.y},
                                      Vector2{props->viewVector.x, props->viewVector.y}, &t0,
                                      &t1)) {
                for (uint32_t i = 0; i < prop->grModelCount && !occluding; ++i) {
                    // The reach starts again at the focus distance for each model, so the ray ends
                    // at the focus.
                    float distance = props->viewDistance;
                    occluding = GrModelIntersectRay(props->frameModels[prop->firstGrModel + i],
                                                    &props->viewpoint, &u, 0.0f, &distance, 0) != 0;
                }
            }
        }
    }
    const float before = prop->opacity;
    float& o = prop->opacity;
    float& t = prop->fadeTimer;
    if (occluding) {
        if (t != 0.0f) {
            t = std::max(t - elapsed, 0.0f);
        } else {
            // Opacity falls by 2 a second and stops at 0.2, so going from opaque to the minimum
            // takes 0.4 seconds. The way back at 4 a second takes 0.2.
            o -= 2.0f * elapsed;
            if (o <= 0.2f) o = 0.2f;
        }
    } else if (t >= 0.5f) {
        o += 4.0f * elapsed;
        if (o >= 1.0f) {
            o = 1.0f;
            t = 1.5f;
        }
    } else {
        t = std::min(t + elapsed, 0.5f);
    }
    // The instance is told just when the value moved; 0.2 is passed on as 51 of 255.
    if (o != before && prop->instance) ModelSetLod(prop->instance, uint8_t(MathRoundU(o * 255.0f)));
}

void PropsUpdate(Props* props, uint32_t simple, float elapsedSeconds, uint32_t frameId,
                 Array<HGrModel>* drawList, Array<HGrModel>* secondList) {
    ASSERT(props != nullptr && drawList != nullptr);
    HGrTexture t = PostProcGetTarget(3);
    // A changed target has to reach each flagged instance, visible or not, since a hidden prop may
    // come into view later without another change.
    if (t != props->postTexture) {
        props->postTexture = t;
        for (auto& prop : props->props)
            if (prop && prop->instance && (prop->flags & PROP_FLAG_POST_TEXTURE))
                ModelSetTexture(prop->instance, 5, t);
    }
    if (simple) {
        for (Prop* prop : props->listB) {
            if (!prop->instance) IProps::Instance(props, prop);
            // A prop can be updated by both passes under one frame id. The second update then gets
            // a step of 0, so its animation does not run twice as fast.
            const float step = prop->lastUpdateFrame == frameId ? 0.0f : elapsedSeconds;
            ModelUpdate(prop->instance, drawList, step, 2);
            prop->lastUpdateFrame = frameId;
        }
        return;
    }
    // Marks this filling of frameModels; PropsIntersectModels compares it with a prop's
    // lastFullPass.
    ++props->frameCounter;
    props->frameModels.Clear();
    // The starting factor moves on with the frame id. Over seven consecutive frames with an
    // unchanged list a prop gets each factor once, so the props keep the same mean rate of 1.03.
    uint32_t k = frameId % 7;
    for (Prop* prop : props->listA) {
        if (!prop->instance) IProps::Instance(props, prop);
        prop->firstGrModel = props->frameModels.Count();
        const float step =
            prop->lastUpdateFrame == frameId ? 0.0f : elapsedSeconds * kRateFactors[k];
        k = k == 6 ? 0 : k + 1;
        ModelUpdate(prop->instance, &props->frameModels, step, 0);
        prop->grModelCount = props->frameModels.Count() - prop->firstGrModel;
        prop->lastUpdateFrame = frameId;
        prop->lastFullPass = props->frameCounter;
        // Must follow the two range fields set above, because the fade casts its rays at this
        // prop's models in frameModels.
        IProps::UpdateOpacity(props, prop, elapsedSeconds);
        for (uint32_t i = 0; i < prop->grModelCount; ++i) {
            HGrModel m = props->frameModels[prop->firstGrModel + i];
            drawList->Append(m);
            if (secondList && (prop->flags & PROP_FLAG_POST_TEXTURE)) secondList->Append(m);
        }
    }
}

void PropsEnableOcclusionFade(Props* props, uint32_t enable) {
    ASSERT(props != nullptr);
    props->fadeDisabled = enable ? 0u : 1u;
}

void PropsGetVisible(Props* props, Array<uint32_t>* listA, Array<uint32_t>* listB) {
    ASSERT(props != nullptr);
    // Indices are appended and the arrays are not cleared, so a caller that reuses them clears
    // them first.
    if (listA)
        for (Prop* p : props->listA) listA->Append(p->index);
    if (listB)
        for (Prop* p : props->listB) listB->Append(p->index);
}

// ---- Intersection ------------------------------------------------------------------

uint32_t PropsTestBounds(Props* props, uint32_t index, const Vector3* start,
                         const Vector3* direction, float* inOutDistance) {
    ASSERT(start != nullptr && direction != nullptr && inOutDistance != nullptr);
    Prop* prop = IProps::Get(props, index);
    if (!prop) return 0;
    const float distance = *inOutDistance;
    if (distance < 0.1f) return 0;
    const IProps::Model* m = prop->model;
    const float s = prop->scale;
    // Up is towards smaller z, so the top of the cylinder has the smaller value. At position z 0,
    // a top of 100 and scale 1 give upper -100.
    const float upper = prop->position.z - m->top * s;
    const float lower = prop->position.z - m->bottom * s;
    const Vector3 seg = {direction->x * distance, direction->y * distance, direction->z * distance};
    float t0 = 0.0f, t1 = 0.0f;
    const Circle c = {prop->position.x, prop->position.y, m->radius * s};
    if (!MathSegmentHitsCircle(c, Vector2{start->x, start->y}, Vector2{seg.x, seg.y}, &t0, &t1))
        return 0;
    const float z0 = start->z + seg.z * t0, z1 = start->z + seg.z * t1;
    // A miss needs both crossing points beyond the same end. With upper -100, heights -150 and
    // -120 pass above the prop, while -150 and -50 cut through its top.
    if (z0 <= upper && z1 <= upper) return 0;
    if (z0 >= lower && z1 >= lower) return 0;
    // The distance handed back is measured on the ground from the start to the entry point, not
    // along the ray. It is written on a hit and left alone otherwise.
    float h = (seg.x * t0) * (seg.x * t0) + (seg.y * t0) * (seg.y * t0);
    MathFastSqrt(&h);
    *inOutDistance = h;
    return 1;
}

uint32_t PropsIntersectModels(Props* props, uint32_t index, const Vector3* origin,
                              const Vector3* unitDirection, float* inOutDistance) {
    ASSERT(origin != nullptr && unitDirection != nullptr && inOutDistance != nullptr);
    Prop* prop = IProps::Get(props, index);
    // firstGrModel and grModelCount index frameModels, which each full pass empties and refills.
    // For a prop outside the latest pass they would point at other props' models.
    if (!prop || !prop->instance || prop->lastFullPass != props->frameCounter) return 0;
    uint32_t hit = 0;
    for (uint32_t i = 0; i < prop->grModelCount; ++i)
        if (GrModelIntersectRay(props->frameModels[prop->firstGrModel + i], origin, unitDirection,
                                0.0f, inOutDistance, 0))
            hit = 1;
    return hit;
}

uint32_t PropsPickRay(Props* props, const Vector3* origin, const Vector3* unitDirection,
                      float* inOutDistance, uint32_t* outPropIndex, uint32_t* outPart) {
    ASSERT(props != nullptr && origin && unitDirection && inOutDistance && outPropIndex && outPart);
    *outPropIndex = 0;
    *outPart = 0;
    uint32_t hit = 0;
    // One distance is handed on from prop to prop, so a later prop has to hit within the reach the
    // earlier ones left, and the last hit sets the outputs. Index 0 can be a real prop, so the
    // return value tells a miss.
    for (Prop* prop : props->listA) {
        if (!prop->instance) continue;
        uint32_t part = 0;
        if (ModelCollisionHitTest(prop->instance, origin, unitDirection, 0.0f, inOutDistance,
                                  &part)) {
            *outPropIndex = prop->index;
            *outPart = part;
            hit = 1;
        }
    }
    return hit;
}
