/*
 * Turns the frame tree into a depth-sorted list of shown frames, and that list into commands which
 * FrCacheDraw replays. Both live in one CacheState, where an empty list means "rebuild before
 * use", so dropping one is just clearing it. Commands point into the model and frame arrays by
 * index, so those three arrays are cleared together. Rebuilding the frame list drops the commands
 * first, because they were derived from the old list.
 */
#include "Engine/frame/FrCache.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrModel.h"

using namespace IFrame;

namespace {

enum : uint32_t {
    kDrawBatch = 0,
    kRender = 1,
    kClientViewport = 2,
    kFrameViewport = 3,
};

// index and count select a range of commandModels for a draw batch. The other kinds use index for
// one entry of commandFrames and leave count at 0.
struct Command {
    uint32_t kind;
    uint32_t index;
    uint32_t count;
};

struct CacheState {
    Array<CFrame*> frames{ArrayStep{64}};
    Array<Command> commands{ArrayStep{21}};
    Array<CFrame*> commandFrames{ArrayStep{64}};
    Array<HFrModel> commandModels{ArrayStep{64}};
    // One batch per slot while commands are built. A flush empties the batches but keeps the slots
    // for reuse.
    Array<Array<HFrModel>> pending{ArrayStep{16}};
    // Sum of the deltas reported to FrCacheOnFrameCount, not the length of the draw list.
    int32_t frameCount = 0;
    int32_t enabledCount = 0;  // below 0: rebuilt for every drawn frame
    float viewport[4] = {0, 0, 1, 1};
};

CacheState& pState() {
    static CacheState s;
    return s;
}

struct LayerGroup {
    uint32_t first, last;
    uint32_t kind;
};
// Layers first to last, inclusive, are clipped by one viewport: 0-3 and 9 by the frame kind, 4-8
// by the client kind. The order of the groups is the order in which a frame's layers are
// collected.
const LayerGroup kGroups[3] = {
    {0, 3, kFrameViewport}, {4, 8, kClientViewport}, {9, 9, kFrameViewport}};

// The walk from the root skips top-level frames, so a hidden ancestor of one has to be found by
// climbing from it.
bool pShownInTree(CFrame* f) {
    for (CFrame* p = f; p; p = FrParentOf(p)) {
        if (p->state & FRAME_STATE_NOT_SHOWN) return false;
    }
    return true;
}

// Visits a frame at depth d; returns the greatest depth reached.
uint32_t pVisit(CFrame* f, uint32_t d, bool interfaceHidden) {
    if (f->state & FRAME_STATE_NOT_SHOWN) return d;
    // Only the frame itself is left out here; its children are still visited. The state test
    // above, in contrast, cuts off the whole subtree.
    if (!(interfaceHidden && (f->state & FRAME_STATE_HIDE_WITH_UI))) {
        f->drawDepth = d;
        pState().frames.Append(f);
    }
    uint32_t greatest = d;
    uint32_t depth = d + 1;
    bool first = true;
    int32_t lastKey = 0;
    for (CRelPart* r = f->rel.zorder.Head(); r; r = f->rel.zorder.Next(r)) {
        CFrame* child = r->frame;
        if (!child || (child->style & FRAME_STYLE_TOPLEVEL)) continue;
        // Neighbours in z order with the same key share a depth, and a new key starts above
        // everything reached so far. With keys 1, 1, 2 and one grandchild under the first child,
        // the children get depths 1, 1 and 3, the grandchild 2.
        if (!first && r->zKey != lastKey) depth = greatest + 1;
        first = false;
        lastKey = r->zKey;
        uint32_t reached = pVisit(child, depth, interfaceHidden);
        if (reached > greatest) greatest = reached;
    }
    return greatest;
}

void pBuildFrames() {
    CacheState& s = pState();
    s.frames.Clear();
    CFrame* root = FrRootOrNull();
    if (!root) return;
    bool hidden = !FrIsInterfaceShown();
    uint32_t greatest = pVisit(root, 0, hidden);
    FrameId windows[256];
    uint32_t n = FrTreeGetTopLevel(windows, 256);
    if (n > 256) n = 256;
    for (uint32_t i = 0; i < n; ++i) {
        CFrame* w = FrFromId(windows[i]);
        if (!pShownInTree(w)) continue;
        // Each window starts one above the greatest depth so far, so it lies over the root's tree
        // and the windows listed before it.
        uint32_t reached = pVisit(w, greatest + 1, hidden);
        if (reached > greatest) greatest = reached;
    }
    // The sort must be stable: frames of equal depth keep the order in which they were visited.
    std::stable_sort(s.frames.begin(), s.frames.end(), [](const CFrame* a, const CFrame* b) {
        return static_cast<int32_t>(a->drawDepth - b->drawDepth) < 0;
    });
}

void pEnsureFrames() {
    if (pState().frames.Empty()) {
        FrCacheDropCommands();
        pBuildFrames();
    }
}

// Grows the rect to whole snap units. The 0.01 keeps an edge that is off by a rounding error from
// gaining a unit: with a unit of 1, a left edge of 10.995 becomes 11, not 10, and a right edge of
// 20.004 becomes 20, not 21.
void pSnapOut(FrameRect* r) {
    float u = FrGetSnapUnit();
    r->left = std::floor(r->left / u + 0.01f) * u;
    r->bottom = std::floor(r->bottom / u + 0.01f) * u;
    r->right = std::ceil(r->right / u - 0.01f) * u;
    r->top = std::ceil(r->top / u - 0.01f) * u;
}

// Frame-kind layers may reach outside the client area, so the parent's visible rect limits them. A
// top-level or parentless frame is limited by the screen alone.
FrameRect pGroupRect(CFrame* f, uint32_t kind) {
    FrameRect r;
    if (kind == kClientViewport) {
        r = f->rect.visible;
    } else if ((f->style & FRAME_STYLE_TOPLEVEL) || !f->rel.parent) {
        FrSize screen = FrRectGetScreen();
        r = FrameRect{0, 0, screen.width, screen.height};
    } else {
        r = FrParentOf(f)->rect.visible;
    }
    pSnapOut(&r);
    return r;
}

void pFlush() {
    CacheState& s = pState();
    for (Array<HFrModel>& batch : s.pending) {
        if (batch.Empty()) continue;
        // The index is taken before the append, so it is where this batch starts in commandModels.
        Command c{kDrawBatch, s.commandModels.Count(), batch.Count()};
        s.commandModels.Append(batch.Data(), batch.Count());
        // Balanced by the release in FrCacheDropCommands, which covers all batches at once.
        GrModelListCacheAcquire(batch.Count(), batch.Data());
        s.commands.Append(c);
        batch.Clear();
    }
}

void pRecordFrame(uint32_t kind, CFrame* f) {
    CacheState& s = pState();
    ASSERT(f != nullptr);
    s.commands.Append(Command{kind, s.commandFrames.Count(), 0});
    s.commandFrames.Append(f);
}

// A modal frame's dimmer lies beneath its layer 0: it gets a draw call of its
// own ahead of the frame's layers, as the engine orders one call's models by
// sort bucket and would draw an opaque background first, under the dimmer.
void pRecordDimmer(CFrame* f) {
    HFrModel quad = FrContentGetDimmerQuad(f->msg.id);
    if (!quad) return;
    pFlush();
    pState().pending[0].Append(quad);
    pFlush();
}

// Models gather in slots until the depth or the viewport changes, and then each slot becomes one
// draw call. Each non-empty layer of a frame moves on to the next slot, so layers stay in order
// while frames of equal depth share calls. Two plain siblings with models only in layers 0 and 2
// need two calls, not four.
void pBuildCommands() {
    CacheState& s = pState();
    FrSize screen = FrRectGetScreen();
    uint32_t depth = 0;
    // Starts as an empty, invisible rect, so the first rect that differs from it decides about a
    // viewport command.
    FrameRect last{0, 0, 0, 0};
    bool lastVisible = false;
    for (CFrame* f : s.frames) {
        if (f->drawDepth != depth) {
            pFlush();
            depth = f->drawDepth;
        }
        bool renderPending = (f->style & FRAME_STYLE_VIEWPORT) != 0;
        uint32_t slot = 0;
        bool stop = false;
        for (const LayerGroup& g : kGroups) {
            FrameRect r = pGroupRect(f, g.kind);
            // Visible means that the overlap with the screen has a positive width and height;
            // merely touching an edge is not enough.
            bool visible = std::max(r.left, 0.0f) < std::min(r.right, screen.width) &&
                           std::max(r.bottom, 0.0f) < std::min(r.top, screen.height);
            if (r.left != last.left || r.bottom != last.bottom || r.right != last.right ||
                r.top != last.top) {
                last = r;
                lastVisible = visible;
                if (visible) {
                    pFlush();
                    pRecordFrame(g.kind, f);
                }
            }
            if (!lastVisible) continue;
            // Recorded at most once per frame, and only with a visible client viewport.
            if (renderPending && g.kind == kClientViewport) {
                pRecordFrame(kRender, f);
                renderPending = false;
            }
            for (uint32_t l = g.first; l <= g.last; ++l) {
                while (s.pending.Count() <= slot) s.pending.AppendNew().SetStep(64);
                if (l == 0) pRecordDimmer(f);
                Array<HFrModel>& batch = s.pending[slot];
                uint32_t before = batch.Count();
                // False means that the frame has no layer l and none above it, so the remaining
                // groups can be skipped, unless the render message is still due and the client
                // group has to be reached.
                if (!FrContentCollectOwnLayer(f->msg.id, l, &batch)) {
                    if (!renderPending) stop = true;
                    break;
                }
                // An empty layer leaves the slot free for the frame's next one.
                if (batch.Count() > before) ++slot;
            }
            if (stop) break;
        }
    }
    if (lastVisible) pFlush();
}

// The device takes fractions of the screen, clamped to 0..1. On a screen 800 wide, a rect from 200
// to 1000 gives 0.25 to 1.25, cut to 1.
void pSetViewport(uint32_t kind, CFrame* f) {
    CacheState& s = pState();
    FrSize screen = FrRectGetScreen();
    FrameRect r = pGroupRect(f, kind);
    float v[4] = {r.left / screen.width, r.bottom / screen.height, r.right / screen.width,
                  r.top / screen.height};
    v[0] = std::max(v[0], 0.0f);
    v[1] = std::max(v[1], 0.0f);
    v[2] = std::min(v[2], 1.0f);
    v[3] = std::min(v[3], 1.0f);
    if (v[0] <= v[2] && v[1] <= v[3]) {
        GrDevSetViewport(nullptr, v);
    } else {
        LogPrintfA(1, "FrCache: ignored invalid %s viewport rect (%0.6f,%0.6f,%0.6f,%0.6f)",
                   kind == kClientViewport ? "client" : "frame", static_cast<double>(v[0]),
                   static_cast<double>(v[1]), static_cast<double>(v[2]), static_cast<double>(v[3]));
    }
    for (int i = 0; i < 4; ++i) s.viewport[i] = v[i];
}

}  // namespace

namespace IFrame {

// The array belongs to the cache, and the pointer is good only until the list is next dropped or
// rebuilt.
CFrame* const* FrCacheGetFrames(uint32_t* count) {
    pEnsureFrames();
    *count = pState().frames.Count();
    return pState().frames.Data();
}

void FrCacheOnFrameCount(int32_t delta) {
    CacheState& s = pState();
    s.frameCount += delta;
    FrCacheDropFrames();
    // With the last frame gone the storage is released and the enable count starts over at 0.
    if (s.frameCount == 0) {
        FrCacheDropCommands();
        s.frames.Free();
        s.enabledCount = 0;
    }
}

}  // namespace IFrame

void FrCacheDraw(float dt) {
    CacheState& s = pState();
    pEnsureFrames();
    if (s.enabledCount < 0) FrCacheDropCommands();
    if (s.commands.Empty()) pBuildCommands();
    for (uint32_t i = 0; i < s.commands.Count(); ++i) {
        // Copied out, so that c stays usable when a render message clears the array.
        Command c = s.commands[i];
        switch (c.kind) {
            case kDrawBatch:
                GrDevDrawModels(nullptr, c.count, &s.commandModels[c.index], 1);
                break;
            case kRender: {
                CFrame* f = s.commandFrames[c.index];
                if (!(f->state & FRAME_STATE_NO_RENDER)) {
                    FrameRenderMsg m{dt,
                                     {s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]}};
                    FrMsgSendTop(f->msg.id, FR_MSG_RENDER, reinterpret_cast<FrWord>(&m), 0);
                }
                break;
            }
            default:
                pSetViewport(c.kind, s.commandFrames[c.index]);
                break;
        }
        // A render message may change the tree and drop the lists.
        if (s.commands.Empty()) break;
    }
    const float whole[4] = {0, 0, 1, 1};
    // Later drawing would otherwise stay confined to the last frame's viewport.
    GrDevSetViewport(nullptr, whole);
    for (int i = 0; i < 4; ++i) s.viewport[i] = whole[i];
}

void FrCacheDropCommands() {
    CacheState& s = pState();
    if (!s.commandModels.Empty()) {
        // Has to precede the clearing, as it needs the same handles that were acquired.
        GrModelListCacheRelease(s.commandModels.Count(), s.commandModels.Data());
    }
    s.commandModels.Clear();
    s.commandFrames.Clear();
    s.commands.Clear();
}

// Calls nest: after two disables the count is -2, and one enable brings it only to -1, so the list
// is still rebuilt per drawn frame.
void FrCacheSetEnabled(uint32_t enable) { pState().enabledCount += enable ? 1 : -1; }

uint32_t FrCacheIsEnabled() { return pState().enabledCount >= 0 ? 1u : 0u; }

// The commands and their acquired models stay until the frame list is next asked for;
// pEnsureFrames drops them then.
void FrCacheDropFrames() { pState().frames.Clear(); }

uint32_t FrCacheGetFrameCount() {
    pEnsureFrames();
    return pState().frames.Count();
}

FrameId FrCacheGetFrameAt(uint32_t index) {
    pEnsureFrames();
    return pState().frames[index]->msg.id;
}

// drawDepth is written only for frames that enter the list, so the value is not current for a
// hidden one.
uint32_t FrCacheGetDepth(FrameId id) {
    pEnsureFrames();
    return FrFromId(id)->drawDepth;
}

uint32_t FrCacheCommandCount() { return pState().commands.Count(); }
