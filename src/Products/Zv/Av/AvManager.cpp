/*
 * Holds the agent views in one shared state object, and deletes them on unregistering. Registering
 * links a view into the id map, one of two type lists and, over a map, a spatial grid. An update
 * advances the views and places them in the grid again; a collection stamps those in sight,
 * gathers their draw pieces and keeps both for later picking. Visibility answers and ray picks
 * therefore describe the last collection, not the present moment. The target cycle, focus, name
 * filters and hide nesting work on the same views through links and flags stored in each view.
 */
#include "Products/Zv/Av/AvManager.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/List.h"
#include "Products/Zv/Av/AvBar.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/MapVis.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvItem.h"
#include "Products/Zv/Av/AvMannequin.h"
#include "Products/Zv/Av/AvSeq.h"
#include "client/game/CharCli.h"
#include "client/game/MsCli.h"

namespace {

constexpr float kTwoPi = 6.28318531f;
// Highest score a view may have and still take part in the target cycle. With a perfect filter
// match and no turn needed, it is simply a distance of 4500 units.
constexpr float kCycleLimit = 4500.0f;
// Partition cells of 16 x 96 = 1536 units match map visibility level 3. The
// visibility query scans [c - r, c + r) around the camera's cell c, so
// r = ceil(5000 / 1536) + 1 finds every view within the view range.
constexpr uint32_t kPartitionCellSize = 16;
constexpr float kPartitionCellSide = 1536.0f;
constexpr uint32_t kVisibilityLevel = 3;
constexpr uint32_t kVisibilityRange = 5;

struct AvManagerState {
    // Sparse by agent id (the ids come from the server); ordered like an
    // array indexed by id.
    std::map<uint32_t, CAvAgent*> views;
    // Both type lists thread through the same typeLink, so a view is in exactly one of them while
    // registered. Having them apart lets the collection draw the characters first.
    List<AvViewNode> chars{LIST_OFFSET(AvViewNode, typeLink)};
    List<AvViewNode> others{LIST_OFFSET(AvViewNode, typeLink)};
    // Views near the last pick ray. Membership mirrors AV_FLAG_PICK_CANDIDATE in the view, so list
    // and flag have to change together.
    Array<CAvAgent*> candidates{ArrayStep{64}};
    // Handles from the last collection, held open here so that picking can test them; each view's
    // firstPiece and pieceCount index into this array.
    Array<HGrModel> pieces{ArrayStep{64}};
    Array<HModel> deferred{ArrayStep{64}};
    uint32_t frame = 0;
    uint32_t focusAgent = 0;
    uint32_t activeMarker = 0;
    Vector3 focusPoint{0.0f, 0.0f, 0.0f};
    uint32_t nameFilter = 0;
    uint32_t nearNameFilter = 0;
    // 0 is the neutral level. Hiding counts down and showing counts up, so a negative value means
    // that at least one hide is still open.
    int32_t hideCounter = 0;
    uint32_t mode = 0;
    uint32_t floatTextVariant = 0;
    uint32_t activeCount = 0;
    // The target cycle.
    CAvAgent* cycleCurrent = nullptr;
    uint32_t cycleFilter = 0;
    Vector2 cycleOrigin{0.0f, 0.0f};
    float cycleFacing = 0.0f;
    // Views already offered by the cycle, in stepping order. A linked cycleLink is itself the mark
    // for visited; there is no separate flag.
    List<AvViewNode> visited{LIST_OFFSET(AvViewNode, cycleLink)};
    // The 2-D grid of the views over the map (none without a map).
    std::unique_ptr<CPartition> partition;
    Array<PartitionVisibleCell> visibleCells{ArrayStep{64}};
    Array<CAvAgent*> scratch{ArrayStep{64}};
    // Counts rectangle queries separately from frame; the value is written into the nodes to
    // recognise views already gathered.
    uint32_t queryStamp = 0;
};

// A function-local static is built at first use, so it doesn't depend on the order in which other
// files' globals are initialised.
AvManagerState& pState() {
    static AvManagerState state;
    return state;
}

void pCloseAll(Array<HGrModel>& handles) {
    for (HGrModel h : handles) HandleClose(h);
    handles.Clear();
}

void pFlushDeferred(AvManagerState& s) {
    for (HModel h : s.deferred) HandleClose(h);
    s.deferred.Clear();
}

// ---- Target cycle ----------------------------------------------------------

bool pCycleSetup(AvManagerState& s) {
    CAvAgent* focus = AvGetView(s.focusAgent);
    if (!focus) return false;
    s.cycleOrigin = {focus->position.x, focus->position.y};
    float a = std::atan2(focus->facing.y, focus->facing.x);
    // atan2 gives -pi to pi; negative angles move up a turn. A facing of (0, -1) gives -1.571,
    // stored as 4.712.
    if (a < 0.0f) a += kTwoPi;
    s.cycleFacing = a;
    return true;
}

float pWrapPositive(float a) {
    while (a < 0.0f) a += kTwoPi;
    while (a >= kTwoPi) a -= kTwoPi;
    return a;
}

// Lower is better. Angle adds at most about 10 (pi * 3.183), each unit of the filter's p adds 750,
// and distance adds itself, so angle matters mainly between views at nearly equal range. A view
// straight behind at 300 units with p = 1 scores 10 + 750 + 300 = 1060. The score is also written
// when it exceeds the limit and the result is false.
bool pCycleScore(AvManagerState& s, CAvAgent* v, float* score) {
    float p = 0.0f;
    if (!v->MatchesFilter(s.cycleFilter, &p)) return false;
    const float dx = v->position.x - s.cycleOrigin.x, dy = v->position.y - s.cycleOrigin.y;
    const float a = pWrapPositive(std::atan2(dy, dx));
    const float d = pWrapPositive(s.cycleFacing - a);
    // Takes the shorter way round. With facing 6.2 and a view at angle 0.1, d is 6.1, but the real
    // deviation is 6.283 - 6.1 = 0.183.
    const float deviation = d <= 3.14159265f ? d : kTwoPi - d;
    float dist = dx * dx + dy * dy;
    MathFastSqrt(&dist);
    *score = deviation * 3.1830988f + p * 750.0f + dist;
    return *score <= kCycleLimit;
}

void pCycleReset(AvManagerState& s, uint32_t filter) {
    s.cycleCurrent = nullptr;
    s.cycleFilter = filter;
    s.visited.UnlinkAll();
}

// Walks the visited list from a node (exclusive) forward or backward; nodes
// that no longer score leave the list. The first that scores, or null.
CAvAgent* pCycleWalk(AvManagerState& s, AvViewNode* from, bool forward) {
    AvViewNode* n = from ? (forward ? s.visited.Next(from) : s.visited.Prev(from))
                         : (forward ? s.visited.Head() : s.visited.Tail());
    while (n) {
        // Read before the node may be unlinked, since unlinking loses its place in the list.
        AvViewNode* next = forward ? s.visited.Next(n) : s.visited.Prev(n);
        float score = 0.0f;
        if (pCycleScore(s, n->view, &score)) return n->view;
        n->cycleLink.Unlink();
        n = next;
    }
    return nullptr;
}

// The best unvisited view: lowest score (highest with highest), ties to the
// last in id order.
CAvAgent* pCycleBestUnvisited(AvManagerState& s, bool highest) {
    CAvAgent* best = nullptr;
    float bestScore = 0.0f;
    for (auto& [id, v] : s.views) {
        if (v->node.cycleLink.IsLinked()) continue;
        float score = 0.0f;
        if (!pCycleScore(s, v, &score)) continue;
        if (!best || (highest ? score >= bestScore : score <= bestScore)) {
            best = v;
            bestScore = score;
        }
    }
    return best;
}

// Picks in three stages: a neighbour of the current view in the visited list, then the best view
// not yet visited, then a wrap to the far end of the visited list. A changed filter starts a new
// cycle, because the visited views were chosen under the old one.
CAvAgent* pCycleStep(uint32_t filter, bool forward) {
    AvManagerState& s = pState();
    if (filter != s.cycleFilter) pCycleReset(s, filter);
    if (!pCycleSetup(s)) return nullptr;
    CAvAgent* taken = nullptr;
    if (s.cycleCurrent) {
        taken = pCycleWalk(s, &s.cycleCurrent->node, forward);
    }
    // Going backward asks for the highest score, so the cycle is entered from its far end instead
    // of repeating the nearest view.
    if (!taken) taken = pCycleBestUnvisited(s, !forward);
    if (!taken) {
        if (!s.cycleCurrent || s.visited.Empty()) return nullptr;
        taken = pCycleWalk(s, nullptr, forward);
        if (!taken) return nullptr;
    }
    // The taken view moves to the end that matches the direction. With A, B, C visited and nothing
    // new left, a forward step from C wraps to A and leaves B, C, A, so the next step wraps to B.
    taken->node.cycleLink.Unlink();
    if (forward)
        s.visited.InsertTail(&taken->node);
    else
        s.visited.InsertHead(&taken->node);
    s.cycleCurrent = taken;
    return taken;
}

// A map rectangle the partition can take: finite, ordered and below 256
// cells each way (other rectangles come from damaged map parameters).
bool pRectUsable(const MapRect& r) {
    // Infinite or NaN corners give a non-finite width or height and fail here. The limit is 255 *
    // 1536 = 391680 units, itself excluded.
    const float w = r.maxX - r.minX, h = r.maxY - r.minY;
    const float limit = 255.0f * kPartitionCellSide;
    return std::isfinite(w) && std::isfinite(h) && w > 0.0f && h > 0.0f && w < limit && h < limit;
}

// Has to be repeated whenever a view moves, or grid queries would find it in its former cells. The
// circle lets a view count for cells it reaches into, not just the one holding its centre.
void pPlace(AvManagerState& s, CAvAgent* v) {
    if (!s.partition) return;
    s.partition->PlaceCircle(&v->node, Vector2{v->position.x, v->position.y}, v->Radius());
}

CAvAgent* pTagView(const PartitionTag* tag) { return static_cast<AvViewNode*>(tag->item)->view; }

// One collect pass over a type list into the pieces array.
void pCollectList(AvManagerState& s, List<AvViewNode>& list, float elapsed) {
    for (AvViewNode* n = list.Head(); n; n = list.Next(n)) {
        CAvAgent* v = n->view;
        const uint32_t before = s.pieces.Count();
        // Views out of sight are collected too, with notVisible set; what they then contribute is
        // decided by their own Collect.
        const uint32_t notVisible = AvManagerIsVisible(v) ? 0u : 1u;
        if (v->Collect(notVisible, elapsed, &s.pieces)) {
            // Records the slice of the pieces array that this view filled. If it starts with 12
            // pieces and ends with 15, the view gets first 12 and count 3.
            v->firstPiece = static_cast<uint16_t>(before);
            v->pieceCount = static_cast<uint16_t>(s.pieces.Count() - before);
        } else {
            v->firstPiece = v->pieceCount = 0;
        }
    }
}

// Compares the square around the view's circle with the area, so a corner can match without the
// circle itself touching. Edges count as overlap: at x = 1050 with radius 50, a view still matches
// an area ending at 1000.
bool pOverlaps(const CAvAgent* v, const GeomRectF* area) {
    const float x = v->position.x, y = v->position.y, r = v->Radius();
    return !(x + r < area->left || x - r > area->right || y + r < area->top ||
             y - r > area->bottom);
}

void pApplyFilter(CAvAgent* v, uint32_t mask, uint32_t flag) {
    float p = 0.0f;
    // A mask of 0 switches the flag off without asking the view.
    const uint32_t on = mask != 0 && v->MatchesFilter(mask, &p) ? 1u : 0u;
    AvAgentSetFlags(v, flag, on);
}

void pSetFlagAll(uint32_t flag, uint32_t on) {
    for (auto& [id, v] : pState().views) AvAgentSetFlags(v, flag, on);
}

}  // namespace

// Stamps the views seen from the camera with the new frame number: stamp A
// for cells of the ground layer, stamp B for those of the water layer.
// Without a map there is no terrain to hide a view: the camera range decides.
void AvManagerStampVisible() {
    AvManagerState& s = pState();
    // Raising the number makes all earlier stamps stale at once, so none needs clearing.
    ++s.frame;
    if (!s.partition) {
        for (auto& [id, v] : s.views)
            if (AvCameraDistance(&v->position) <= AV_VIEW_RANGE) v->stampA = s.frame;
        return;
    }
    PartitionQueryVisible(s.partition.get(), AvCameraGetEye(), kVisibilityRange,
                          MapVisGetBits(0, kVisibilityLevel), MapVisGetBits(1, kVisibilityLevel),
                          &s.visibleCells);
    for (const PartitionVisibleCell& c : s.visibleCells) {
        for (PartitionTag* tag : c.cell->tags) {
            CAvAgent* v = pTagView(tag);
            // A view reaching into several cells can get both stamps, and one visible cell is
            // enough for it to count as seen.
            if (c.flags & 1) v->stampA = s.frame;
            if (c.flags & 2) v->stampB = s.frame;
        }
    }
}

void AvManagerCollectCellItems() {
    AvManagerState& s = pState();
    if (!s.partition) return;
    // The query's own stamp (not the draw's) keeps each view once, so that a
    // query leaves the frame's visibility alone.
    const uint32_t stamp = ++s.queryStamp;
    // Reads the cells left by the latest QueryCells, which therefore has to come first. Views are
    // appended to scratch, and the caller empties it afterwards.
    for (PartitionCell* cell : s.partition->Results()) {
        for (PartitionTag* tag : cell->tags) {
            AvViewNode* node = static_cast<AvViewNode*>(tag->item);
            // With stamp 7, the first cell holding a view writes 7 and appends it; a second cell
            // finds 7 and skips it.
            if (node->part.owner[0] == stamp) continue;
            node->part.owner[0] = stamp;
            s.scratch.Append(node->view);
        }
    }
}

void AvManagerInit() {
    AvManagerState& s = pState();
    s.focusAgent = 0;
    s.activeMarker = 0;
    s.nameFilter = s.nearNameFilter = 0;
    s.activeCount = 0;
    s.mode = 0;
    s.hideCounter = 0;
    s.focusPoint = {0.0f, 0.0f, 0.0f};
    s.floatTextVariant = 0;
    pCycleReset(s, 0);
    s.partition.reset();
    // The grid is built here from the current map, so the map has to be in place before this call.
    // Otherwise visibility and rectangle queries fall back to walking the views.
    if (MapGetCurrent()) {
        MapRect r{};
        MapGetRect(&r);
        if (pRectUsable(r)) {
            s.partition = std::make_unique<CPartition>(LIST_OFFSET(AvViewNode, part));
            s.partition->Init(GeomRectF{r.minX, r.minY, r.maxX, r.maxY}, kPartitionCellSize);
        } else {
            LogPrintfA(2,
                       "AvManager: the map's rectangle takes no partition; the camera's "
                       "range alone decides which views are seen");
        }
    }
}

void AvManagerShutdown() {
    AvManagerState& s = pState();
    while (!s.views.empty()) AvManagerUnregister(s.views.begin()->second);
    // Comes after the views are gone, so that models deferred while they were being removed are
    // closed as well.
    pFlushDeferred(s);
    pCloseAll(s.pieces);
    s.pieces.Free();
    s.candidates.Free();
    s.deferred.Free();
    s.visibleCells.Free();
    s.scratch.Free();
    pCycleReset(s, 0);
    // The grid outlives the views because unregistering takes each node out of it.
    s.partition.reset();
}

// Passes ownership to the registry. The view's agentId and typeCode have to be set beforehand, as
// they choose its map key and list, and the key has to stay the same for unregistering to find it.
void AvManagerRegister(CAvAgent* view) {
    ASSERT(view != nullptr);
    AvManagerState& s = pState();
    auto it = s.views.find(view->agentId);
    // Without this return, registering the same view twice would reach the replacement branch and
    // delete the very view being registered.
    if (it != s.views.end() && it->second == view) return;
    if (it != s.views.end()) {
        // A second view for one agent: the old one goes so that none dangles.
        LogPrintfA(2, "AvManager: agent %u already has a view of type %u; it is replaced",
                   view->agentId, it->second->typeCode);
        AvManagerUnregister(it->second);
    }
    s.views[view->agentId] = view;
    if (view->typeCode == AV_TYPE_CHAR)
        s.chars.InsertTail(&view->node);
    else
        s.others.InsertTail(&view->node);
    pPlace(s, view);
    // A view arriving after a name filter was set gets its flags here, since setting a filter only
    // visits the views present at that time.
    AvManagerApplyFilters(view);
}

uint32_t AvManagerUnregister(CAvAgent* view) {
    if (!view) return 0;
    AvManagerState& s = pState();
    auto it = s.views.find(view->agentId);
    // Comparing the pointer as well keeps a view that merely shares the id from removing the one
    // actually registered.
    if (it == s.views.end() || it->second != view) {
        LogPrintfA(2, "AvManager: unregistering a view that is not registered (agent %u)",
                   view->agentId);
        return 0;
    }
    // Runs while the node is still linked, because the cycle finds a replacement for the current
    // view among its neighbours.
    if (view->node.cycleLink.IsLinked()) AvTargetCycleRemove(view);
    // Covers a current view that has already left the visited list, which a walk does to nodes
    // that no longer score.
    if (s.cycleCurrent == view) s.cycleCurrent = nullptr;
    if (view->flags & AV_FLAG_PICK_CANDIDATE) {
        for (uint32_t i = 0; i < s.candidates.Count(); ++i)
            if (s.candidates[i] == view) {
                s.candidates.RemoveOrdered(i);
                break;
            }
    }
    AvSelectDrop(view->agentId, view->typeCode == AV_TYPE_CHAR ? 1u : 0u);
    view->Flush();
    view->node.typeLink.Unlink();
    s.views.erase(it);
    if (s.partition) s.partition->Remove(&view->node);
    // The pointer is dead once this returns 1. The pieces array is left as it is, so the slices of
    // the other views stay valid.
    delete view;
    return 1;
}

void AvManagerUpdate(float elapsed) {
    AvManagerState& s = pState();
    AvMarkerAdvance(elapsed);
    // Models handed over since the previous update are closed here, at the start of the next one,
    // rather than at the moment of release.
    pFlushDeferred(s);
    // Actions held too long anywhere: every character view shows its own now.
    if (AvActionsCongested()) {
        LogPrintfA(2, "Sequence queue congestion");
        AvTemplateFlush();
        for (auto& [id, v] : s.views)
            if (v->typeCode == AV_TYPE_CHAR) v->Flush();
    }
    // Views may not register or unregister from their Update.
    for (auto& [id, v] : s.views) {
        v->Update(elapsed);
        // Follows the view's own update so that the grid holds the new position.
        pPlace(s, v);
    }
}

void AvManagerCollect(Array<HGrModel>* out, float elapsed) {
    AvManagerState& s = pState();
    // Closes the previous collection's handles, which stayed open for picking until now.
    pCloseAll(s.pieces);
    // Has to precede the collecting passes, since each view is told whether it is visible in this
    // new frame.
    AvManagerStampVisible();
    if (!s.chars.Empty()) {
        // The character views may draw into targets of their own (shadows)
        // under cameras of their own: the camera transforms and the back
        // buffer are restored after them, and their pieces take the restored
        // camera.
        GrTransPush(GR_STACK_VIEW);
        GrTransPush(GR_STACK_PROJECTION);
        pCollectList(s, s.chars, elapsed);
        // Without a device (a process that draws nothing) there is no back
        // buffer and no camera.
        const bool device = GrDevExists();
        if (device) GrDevSetRenderTarget(nullptr, nullptr, 1);
        GrTransPop(GR_STACK_VIEW, 1);
        GrTransPop(GR_STACK_PROJECTION, 1);
        // At this point the array holds just the character pieces; the other views are added
        // afterwards and aren't given this camera here.
        if (device && s.pieces.Count()) GrModelListSetCamera(s.pieces.Count(), s.pieces.Data());
    }
    pCollectList(s, s.others, elapsed);
    // Mannequin pieces follow the views' slices and belong to none of them, so the piece test in
    // picking doesn't reach them.
    AvMannequinCollect(AvCameraGetEye(), &s.pieces);
    // The caller receives duplicates to close itself, while the originals remain here for picking.
    for (HGrModel h : s.pieces) out->Append(HandleDuplicate(h));
}

void AvManagerDeferRelease(HModel model) { pState().deferred.Append(model); }

uint32_t AvManagerGetViewCount() { return static_cast<uint32_t>(pState().views.size()); }

uint32_t AvManagerIsVisible(const CAvAgent* view) {
    const uint32_t f = pState().frame;
    // Before the first stamping the frame number is 0; the test for it keeps a stamp of 0 from
    // passing as visible.
    return f != 0 && (view->stampA == f || view->stampB == f) ? 1u : 0u;
}

CAvAgent* AvGetView(uint32_t agentId) {
    AvManagerState& s = pState();
    auto it = s.views.find(agentId);
    return it == s.views.end() ? nullptr : it->second;
}

// An id whose view is of another type gives null, just like an unknown id.
static CAvAgent* pViewOfType(uint32_t agentId, uint32_t type) {
    CAvAgent* v = AvGetView(agentId);
    return v && v->typeCode == type ? v : nullptr;
}

CAvAgent* AvGetCharView(uint32_t agentId) { return pViewOfType(agentId, AV_TYPE_CHAR); }
CAvAgent* AvGetGadgetView(uint32_t agentId) { return pViewOfType(agentId, AV_TYPE_GADGET); }
CAvAgent* AvGetItemView(uint32_t agentId) { return pViewOfType(agentId, AV_TYPE_ITEM); }

// Appends in ascending id order and leaves what the array already holds.
void AvFindAgents(uint32_t filter, Array<uint32_t>* out) {
    for (auto& [id, v] : pState().views) {
        float p = 0.0f;
        if (v->MatchesFilter(filter, &p)) out->Append(id);
    }
}

void AvFindAgentsInRect(const GeomRectF* area, uint32_t filter, Array<uint32_t>* out) {
    AvManagerState& s = pState();
    if (!s.partition) {
        for (auto& [id, v] : s.views) {
            float p = 0.0f;
            if (pOverlaps(v, area) && v->MatchesFilter(filter, &p)) out->Append(id);
        }
        return;
    }
    // The scratch array is shared, so a filter match made during this query must not start another
    // rectangle query.
    ASSERTMSG(s.scratch.Count() == 0, "AvFindAgentsInRect: scratch array in use");
    s.partition->QueryCells(s.partition->GetCellRange(*area));
    AvManagerCollectCellItems();
    // The grid answers in whole cells of 1536 units, so each view is tested against the exact area
    // again. Results come in cell order here, but in id order without a grid.
    for (CAvAgent* v : s.scratch) {
        float p = 0.0f;
        if (pOverlaps(v, area) && v->MatchesFilter(filter, &p)) out->Append(v->agentId);
    }
    s.scratch.Clear();
}

CAvAgent* AvPickAgent(uint32_t filter, const Vector2* point) {
    Vector3 p0{}, p1{};
    GrTransUnproject(&p0, 0, point->x, point->y);
    GrTransUnproject(&p1, 1, point->x, point->y);
    const Vector3 d{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    float sq = d.x * d.x + d.y * d.y + d.z * d.z;
    // Written as a negated comparison so that NaN is refused along with a zero length, before the
    // reciprocal root is taken.
    if (!(sq > 0.0f)) return nullptr;
    // Turns the squared length into 1 / length in place. A vector (0, 0, 4) gives 16, then 0.25,
    // and scales to (0, 0, 1).
    MathFastRsqrt(&sq);
    const Vector3 u{d.x * sq, d.y * sq, d.z * sq};
    float maxDistance = AV_VIEW_RANGE;
    // The limit goes in by address so that a terrain hit can shorten the ray, keeping views behind
    // a hill from being picked.
    if (MapGetCurrent()) MapIntersectTerrain(&p0, &u, &maxDistance);
    return AvManagerPickRay(filter, &p0, &u, maxDistance);
}

// Runs two contests at once: HitTest hits compete through H, hits on drawn pieces through Q. A
// HitTest hit wins over a piece hit even when the piece scores lower. The direction has to be of
// unit length for t to be a distance.
CAvAgent* AvManagerPickRay(uint32_t filter, const Vector3* p0, const Vector3* u, float D) {
    AvManagerState& s = pState();
    float H = D, Q = D;
    float M = 500.0f;
    if (CAvAgent* focus = AvGetView(s.focusAgent)) {
        const Vector3& f = focus->position;
        float sq = (f.x - p0->x) * (f.x - p0->x) + (f.y - p0->y) * (f.y - p0->y) +
                   (f.z - p0->z) * (f.z - p0->z);
        MathFastSqrt(&sq);
        // HitTest scores up to 90 percent of the way to the focus are ignored. With the focus 1000
        // units from the ray's origin, a hit at 850 with p = 0 is dropped; without a focus view
        // the bound stays 500.
        M = 0.9f * sq;
    }
    const bool shown = s.hideCounter >= 0;
    for (CAvAgent* v : s.candidates) {
        float p = 0.0f;
        // Present candidates are tested with 0.125 and newcomers below with 0.025, so staying and
        // joining have separate thresholds.
        const bool keep = AvManagerIsVisible(v) && v->MatchesFilter(filter, &p) && shown &&
                          AvAgentRayNear(v, p0, u, D, 0.125f);
        if (!keep) AvAgentSetFlags(v, AV_FLAG_PICK_CANDIDATE, 0);
    }
    // Emptied and rebuilt in the next loop: views that kept their flag are appended again, which
    // leaves the list in id order.
    s.candidates.Clear();
    CAvAgent* bestHit = nullptr;
    CAvAgent* bestPiece = nullptr;
    for (auto& [id, v] : s.views) {
        float p = 0.0f;
        if (!AvManagerIsVisible(v) || !v->MatchesFilter(filter, &p)) continue;
        if (shown) {
            if (v->flags & AV_FLAG_PICK_CANDIDATE) {
                s.candidates.Append(v);
            } else if (AvAgentRayNear(v, p0, u, D, 0.025f)) {
                s.candidates.Append(v);
                AvAgentSetFlags(v, AV_FLAG_PICK_CANDIDATE, 1);
            }
        }
        float t = H;
        if (v->HitTest(p0, u, &t)) {
            // A poorer filter match counts as farther away: p = 2 with a hit at 700 scores 1100.
            // The cap at D keeps a penalised hit eligible while nothing better is known, as with
            // 4800 + 600 held to 5000. Equal scores go to the later id.
            const float score = std::fmin(p * 200.0f + t, D);
            if (M < score && score <= H) {
                H = score;
                bestHit = v;
            }
        }
        // Piece tests stop mattering once a HitTest hit exists, since that one is returned anyway.
        if (!bestHit) {
            for (uint32_t i = 0; i < v->pieceCount; ++i) {
                const uint32_t at = v->firstPiece + i;
                // Keeps a recorded slice from reading past the end of the pieces array.
                if (at >= s.pieces.Count()) break;
                float t2 = Q;
                if (!AvAgentHitPiece(v, s.pieces[at], p0, u, &t2)) continue;
                const float score = std::fmin(p * 200.0f + t2, D);
                if (20.0f < score && score <= Q) {
                    Q = score;
                    bestPiece = v;
                }
            }
        }
    }
    return bestHit ? bestHit : bestPiece;
}

// Starts a new cycle and forgets the visited views. Ties go to the lowest id, and a score of
// exactly 4500 is refused here although pCycleScore accepts it.
CAvAgent* AvTargetCycleNearest(uint32_t filter) {
    AvManagerState& s = pState();
    pCycleReset(s, filter);
    if (!pCycleSetup(s)) return nullptr;
    CAvAgent* best = nullptr;
    float bestScore = 0.0f;
    for (auto& [id, v] : s.views) {
        float score = 0.0f;
        if (!pCycleScore(s, v, &score) || score >= kCycleLimit) continue;
        if (!best || score < bestScore) {
            best = v;
            bestScore = score;
        }
    }
    if (best) s.visited.InsertTail(&best->node);
    s.cycleCurrent = best;
    return best;
}

CAvAgent* AvTargetCycleNext(uint32_t filter) { return pCycleStep(filter, true); }
CAvAgent* AvTargetCyclePrevious(uint32_t filter) { return pCycleStep(filter, false); }
CAvAgent* AvTargetCycleGetCurrent() { return pState().cycleCurrent; }

void AvTargetCycleRemove(CAvAgent* view) {
    AvManagerState& s = pState();
    if (!view->node.cycleLink.IsLinked()) return;
    if (s.cycleCurrent == view) {
        // Looks for a successor after the view, then before it, while its links still tell where
        // it stood. Scoring uses the origin and heading of the last cycle step.
        CAvAgent* next = pCycleWalk(s, &view->node, true);
        if (!next) next = pCycleWalk(s, &view->node, false);
        s.cycleCurrent = next;
    }
    view->node.cycleLink.Unlink();
}

// The agent may have no view yet; the id is stored anyway and takes effect for lookups once one is
// registered.
void AvSetFocusAgent(uint32_t agentId) {
    AvManagerState& s = pState();
    const uint32_t old = s.focusAgent;
    s.focusAgent = agentId;
    s.activeMarker = 0;
    const uint32_t own = CharCliPlayerGetAgentId(MsCliGetPlayerId());
    if (own != agentId)
        s.mode |= AV_MODE_VIEWING_OTHER;
    else
        s.mode &= ~AV_MODE_VIEWING_OTHER;
    AvItemRefreshAllReserved();
    // The views gaining and losing the focus both have their name flags worked out again, after
    // the new focus is stored. The broadcast comes last, so listeners find the change complete.
    if (CAvAgent* v = AvGetView(agentId)) AvManagerApplyFilters(v);
    if (old != agentId)
        if (CAvAgent* v = AvGetView(old)) AvManagerApplyFilters(v);
    FrBroadcast(AV_EVENT_FOCUS_AGENT, agentId, 0);
}

uint32_t AvSetFocusMarker(uint32_t markerId) {
    AvManagerState& s = pState();
    CharCliMarker marker{};
    // An unknown marker returns before anything is changed, so the previous focus stays.
    if (!CharCliMarkerGet(markerId, &marker)) {
        // The server's timing can name a marker not yet known.
        LogPrintfA(2, "AvManager: focus marker %u not found", markerId);
        return 0;
    }
    const uint32_t old = s.focusAgent;
    s.mode |= AV_MODE_VIEWING_OTHER;
    s.focusAgent = 0;
    s.activeMarker = markerId;
    const MapPoint point{marker.x, marker.y, marker.plane};
    s.focusPoint = {marker.x, marker.y, MapGetCurrent() ? MapGetAltitude(&point, 0.0f) : 0.0f};
    AvItemRefreshAllReserved();
    if (CAvAgent* v = AvGetView(old)) AvManagerApplyFilters(v);
    uint32_t words[5] = {markerId, 0, 0, marker.plane, marker.word};
    // Copies the float's bits unchanged; plain assignment would convert the value and turn 12.5
    // into 12.
    std::memcpy(&words[1], &marker.x, 4);
    std::memcpy(&words[2], &marker.y, 4);
    FrBroadcast(AV_EVENT_FOCUS_MARKER, reinterpret_cast<FrWord>(words), 5);
    return 1;
}

uint32_t AvGetFocusAgent() {
    const uint32_t a = pState().focusAgent;
    // Reports 0 while the stored focus id has no view, without forgetting the id.
    return AvGetView(a) ? a : 0u;
}

uint32_t AvGetActiveMarker() { return pState().activeMarker; }
const Vector3* AvGetFocusPoint() { return &pState().focusPoint; }
void AvSetFocusPoint(const Vector3* point) { pState().focusPoint = *point; }

void AvSetNameFilter(uint32_t mask) {
    AvManagerState& s = pState();
    // Setting the same mask again doesn't re-evaluate the views; AvManagerApplyFilters does that
    // for one view whose match may have changed.
    if (mask == s.nameFilter) return;
    for (auto& [id, v] : s.views) pApplyFilter(v, mask, AV_FLAG_NAME_FILTER);
    s.nameFilter = mask;
}

void AvSetNearNameFilter(uint32_t mask) {
    AvManagerState& s = pState();
    if (mask == s.nearNameFilter) return;
    for (auto& [id, v] : s.views) pApplyFilter(v, mask, AV_FLAG_NEAR_NAME_FILTER);
    s.nearNameFilter = mask;
}

void AvManagerApplyFilters(CAvAgent* view) {
    AvManagerState& s = pState();
    pApplyFilter(view, s.nameFilter, AV_FLAG_NAME_FILTER);
    pApplyFilter(view, s.nearNameFilter, AV_FLAG_NEAR_NAME_FILTER);
}

void AvHideAll() {
    AvManagerState& s = pState();
    // Acts just on the step from 0 to -1. Two hides and two shows run 0, -1, -2, -1, 0: the first
    // hide sets the flags and the last show clears them. A show made at 0 raises the count to 1,
    // and the next hide merely brings it back to 0.
    if (s.hideCounter == 0) {
        AvSelectHide(1);
        pSetFlagAll(AV_FLAG_HIDDEN, 1);
    }
    --s.hideCounter;
}

void AvShowAll() {
    AvManagerState& s = pState();
    ++s.hideCounter;
    if (s.hideCounter == 0) {
        pSetFlagAll(AV_FLAG_HIDDEN, 0);
        AvSelectHide(0);
    }
}

uint32_t AvIsShown() { return pState().hideCounter >= 0 ? 1u : 0u; }

void AvSetModeFlags(uint32_t bits) { pState().mode |= bits; }
void AvClearModeFlags(uint32_t bits) { pState().mode &= ~bits; }
// Returns the matching bits themselves, not 1 or 0.
uint32_t AvTestModeFlags(uint32_t bits) { return pState().mode & bits; }
uint32_t AvIsViewingOther() {
    return MsCliIsObserving() || (pState().mode & AV_MODE_VIEWING_OTHER) ? 1u : 0u;
}
void AvSetFloatTextVariant(uint32_t variant) { pState().floatTextVariant = variant; }
uint32_t AvGetFloatTextVariant() { return pState().floatTextVariant; }
void AvActiveCountAdd() { ++pState().activeCount; }
void AvActiveCountRemove() {
    // Each removal has to pair with an earlier add. The count is unsigned, so going below 0 would
    // wrap to a huge value and read as active.
    ASSERTMSG(pState().activeCount > 0, "The active count is already 0");
    --pState().activeCount;
}
uint32_t AvActiveCountAny() { return pState().activeCount > 0 ? 1u : 0u; }
