/*
 * Applies colour changes, copies, level removal and alpha unpacking to two-dimensional textures,
 * at once or later. The public calls fill in a process and pass it to Issue, which executes it if
 * the textures are ready and the budget allows, and queues it otherwise. A queued copy sits in the
 * chains of both its textures and runs only when it is first in both, which keeps queued work on a
 * texture in order. IGrTextureRunQueued works through the waiting textures, while Execute's
 * helpers add to a shared work count until IGrTextureResetWork clears it.
 */
#include "Engine/graphics/GrTexProc.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgAdjust.h"
#include "Engine/graphics/Img/ImgAlphaHalf.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgMip.h"

enum GrTexProcessKind : uint32_t {
    PROCESS_ADJUST_COLOR,
    PROCESS_COPY_RECT,
    PROCESS_COPY_WHOLE,
    PROCESS_REMOVE_LEVEL,
    PROCESS_UNPACK_ALPHA,
};

struct GrTexProcess {
    CIGrTexture2dData* src = nullptr;  // holds a reference while queued
    // Not referenced, unlike the source; IGrTextureFreeProcesses drops the processes that still
    // write to a texture.
    CIGrTexture2dData* dst = nullptr;
    uint32_t kind = 0;
    float color[5] = {};  // brightness, contrast, hue, saturation, value
    uint32_t point[2] = {};
    uint32_t rect[4] = {};
    uint32_t firstLevel = 0;
    uint32_t blitFlags = 0;
    uint32_t notify = 0;  // level removal
    uint32_t upper = 0;   // alpha unpacking
};

namespace {

struct ProcState {
    Array<CIGrTexture2dData*> pending;  // textures with a non-empty chain
    Array<CIGrTexture2dData*> visited;  // still pending after this frame's run
    uint32_t work = 0;
    uint32_t budget = GR_TEX_WORK_BUDGET;
};

ProcState& State() {
    static ProcState s;
    return s;
}

// The result tells IGrTextureRunQueued whether a texture is still waiting after its run.
bool Remove(Array<CIGrTexture2dData*>& list, CIGrTexture2dData* t) {
    for (uint32_t i = 0; i < list.Count(); ++i)
        if (list[i] == t) {
            list.RemoveOrdered(i);
            return true;
        }
    return false;
}

void RemoveProcess(Array<GrTexProcess*>& chain, GrTexProcess* p) {
    for (uint32_t i = 0; i < chain.Count(); ++i)
        if (chain[i] == p) {
            chain.RemoveOrdered(i);
            return;
        }
}

// An empty chain must leave both lists, as the texture may have been set aside in visited during a
// run.
void Leave(CIGrTexture2dData* t, GrTexProcess* p) {
    RemoveProcess(t->m_chain, p);
    if (t->m_chain.Count() == 0) {
        Remove(State().pending, t);
        Remove(State().visited, t);
    }
}

void Enter(CIGrTexture2dData* t, GrTexProcess* p) {
    if (t->m_chain.Count() == 0) State().pending.Append(t);
    t->m_chain.Append(p);
}

// Unlinks a queued process from both chains, frees it and releases its source.
void FreeProcess(GrTexProcess* p) {
    Leave(p->dst, p);
    if (p->src) Leave(p->src, p);
    // The source is released last, when the process is out of its chain and deleted, because that
    // reference may be what keeps the source alive.
    CIGrTexture2dData* src = p->src;
    delete p;
    if (src) src->Release();
}

// The destination of a whole copy need not be loaded, since the copy supplies its contents.
bool CanRunOn(const GrTexProcess* p, const CIGrTexture2dData* t) {
    return t->m_loaded || (p->kind == PROCESS_COPY_WHOLE && p->dst == t);
}

bool BudgetLeft() { return State().work < State().budget; }

ImgSize Level0(const CIGrTexture2dData* t) {
    return ImgSize{t->m_size[0] ? t->m_size[0] : 1, t->m_size[1] ? t->m_size[1] : 1};
}

void ExecAdjust(CIGrTexture2dData* d, const float c[5]) {
    ImgAdjMatrix m;
    ImgAdjMatrixIdentity(&m);
    // Neutral settings (brightness 0, contrast 1, hue 0, saturation 1, value 1) leave the matrix
    // as it is. Brightness and contrast go in before the HSV part.
    if (!(c[0] == 0.0f && c[1] == 1.0f)) ImgAdjMatrixBrightnessContrast(&m, c[0], c[1]);
    if (!(c[2] == 0.0f && c[3] == 1.0f && c[4] == 1.0f)) ImgAdjMatrixHsv(&m, c[2], c[3], c[4]);
    if (d->m_levels) {
        ImgSize s = Level0(d);
        ImgAdjust(d->m_levels, d->m_format, &s, d->m_levelCount, &m);
    }
    d->MarkAllChanged();
    State().work += 1;
}

void ExecCopyRect(CIGrTexture2dData* d, CIGrTexture2dData* s, const GrTexProcess& p) {
    if (!s->m_valid || !d->m_loaded || s->m_levels == nullptr) return;
    const ImgSize ds = Level0(d);
    bool allocated = false;
    if (d->m_levels == nullptr) {
        d->m_levels = ImgImageAlloc(d->m_format, &ds, d->m_levelCount, nullptr);
        ASSERT(d->m_levels != nullptr);
        // A copy of exactly the destination's size overwrites every texel.
        const bool whole = p.rect[2] - p.rect[0] == ds.width && p.rect[3] - p.rect[1] == ds.height;
        // The rectangle is measured before clipping. One from GrTextureCopy is 0xFFFFFFFF wide, so
        // it counts as partial and the new levels are cleared first.
        if (!whole)
            for (uint32_t l = 0; l < d->m_levelCount; ++l)
                MemZero(d->m_levels[l],
                        static_cast<uint32_t>(ImgCalcLevelBytes(d->m_format, &ds, l)));
        allocated = true;
    }
    const uint32_t first = p.firstLevel;
    if (first >= s->m_levelCount || d->m_levelCount == 0) {
        LogPrintfA(kLogError, "ProcessBlt(): Level offset beyond available level data\n");
        return;
    }
    const ImgSize ss{ImgCalcLevelSide(s->m_size[0], first), ImgCalcLevelSide(s->m_size[1], first)};
    // Clamping keeps the room computed below from going negative. A point outside the destination
    // leaves no room, and the copy is then refused as empty.
    uint32_t x = p.point[0] < ds.width ? p.point[0] : ds.width;
    uint32_t y = p.point[1] < ds.height ? p.point[1] : ds.height;
    uint32_t left = p.rect[0], top = p.rect[1];
    uint64_t right = p.rect[2] < ss.width ? p.rect[2] : ss.width;
    uint64_t bottom = p.rect[3] < ss.height ? p.rect[3] : ss.height;
    // The room right of the point, expressed in source columns: width 64, x 48 and left 10 give
    // 26, so columns 10 to 25 are copied. 64 bits keep a large left from wrapping the sum.
    const uint64_t maxRight = uint64_t(ds.width) - x + left;
    const uint64_t maxBottom = uint64_t(ds.height) - y + top;
    if (right > maxRight) right = maxRight;
    if (bottom > maxBottom) bottom = maxBottom;
    if (left >= right || top >= bottom) {
        LogPrintfA(kLogError, "ProcessBlt(): Rectangle entirely outside bounds\n");
        return;
    }
    // The formats come from the texture files: a pair the blitters cannot
    // convert (with these flags) is refused, not asserted.
    if (!ImgBltCanConvert(d->m_format, s->m_format, p.blitFlags, true)) {
        LogPrintfA(kLogError, "ProcessBlt(): no conversion from format %u to %u (flags 0x%x)\n",
                   s->m_format, d->m_format, p.blitFlags);
        return;
    }
    const uint32_t r[4] = {left, top, static_cast<uint32_t>(right), static_cast<uint32_t>(bottom)};
    const uint32_t available = s->m_levelCount - first;
    // With 5 source levels, firstLevel 2 and 4 destination levels, 3 can be copied; a whole-level
    // copy then generates the fourth.
    const uint32_t n = d->m_levelCount < available ? d->m_levelCount : available;
    uint32_t path = 0;
    const bool wholeLevel = ds.width == ss.width && ds.height == ss.height && left == 0 &&
                            top == 0 && r[2] == ss.width && r[3] == ss.height;
    if (wholeLevel) {
        ImgSize size = ds;
        ImgBltLevels(d->m_levels, nullptr, d->m_format, nullptr, s->m_levels + first, nullptr,
                     s->m_format, nullptr, &size, n, p.blitFlags, &path);
        if (n < d->m_levelCount)
            ImgMipGenerate(d->m_levels, d->m_format, &size, nullptr, n, d->m_levelCount);
    } else {
        const uint32_t at[2] = {x, y};
        ImgBltRect(d->m_levels, nullptr, d->m_format, at, &ds, nullptr, s->m_levels + first,
                   nullptr, s->m_format, r, &ss, nullptr, d->m_levelCount, p.blitFlags, &path);
    }
    if (allocated) {
        d->Invalidate();
    } else if (first != 0) {
        d->MarkAllChanged();
    } else {
        // The rectangle in destination terms: columns 10 to 26 placed at x 48 mark 48 to 64. It is
        // used only when the pixels existed before and the source started at level 0.
        const uint32_t changed[4] = {x, y, x + r[2] - r[0], y + r[3] - r[1]};
        d->MarkChanged(changed);
    }
    // Only copies with bit 0 of the flags use up budget: 1 if neither side of the source's level 0
    // exceeds 64, else 10.
    if (p.blitFlags & 1) State().work += (s->m_size[0] <= 64 && s->m_size[1] <= 64) ? 1 : 10;
}

// Halves the size and drops one level, so 64x1 becomes 32x1. A texture with one side already equal
// to the format's block is refused even if it has more levels. Size and count change even when no
// pixels are held.
void ExecRemoveLevel(CIGrTexture2dData* d, uint32_t notify) {
    ImgSize block{1, 1};
    ImgFormatGetBlockSize(&block, d->m_format);
    if (d->m_levelCount <= 1 || d->m_size[0] == block.width || d->m_size[1] == block.height) {
        LogPrintfA(kLogError, "ProcessRemoveLevel(): Attempted to remove last level\n");
        return;
    }
    ImgSize half{d->m_size[0] > 1 ? d->m_size[0] >> 1 : 1,
                 d->m_size[1] > 1 ? d->m_size[1] >> 1 : 1};
    if (d->m_levels) {
        ImgImage* levels = ImgImageSetLevels(d->m_levels, d->m_format, &half, d->m_levelCount - 1);
        ASSERT(levels != nullptr);
        d->m_levels = levels;
    }
    d->m_levelCount -= 1;
    d->m_size[0] = half.width;
    d->m_size[1] = half.height;
    if (notify) d->Invalidate();
}

void ExecUnpack(CIGrTexture2dData* d, uint32_t upper) {
    if (d->m_levels) {
        ImgSize s = Level0(d);
        ImgUnpack(d->m_levels, d->m_format, &s, d->m_levelCount, upper ? 0 : 1);
    }
    d->MarkAllChanged();
    State().work += 1;
}

void Execute(const GrTexProcess& p) {
    CIGrTexture2dData* d = p.dst;
    // Comes before the validity test, so a whole copy also reaches a destination marked invalid;
    // the other kinds skip one silently.
    if (p.kind == PROCESS_COPY_WHOLE) {
        d->CopyWholeFrom(p.src);
        return;
    }
    if (!d->m_valid) return;
    switch (p.kind) {
        case PROCESS_ADJUST_COLOR:
            ExecAdjust(d, p.color);
            break;
        case PROCESS_COPY_RECT:
            ExecCopyRect(d, p.src, p);
            break;
        case PROCESS_REMOVE_LEVEL:
            ExecRemoveLevel(d, p.notify);
            break;
        case PROCESS_UNPACK_ALPHA:
            ExecUnpack(d, p.upper);
            break;
        default:
            ASSERTMSG(false, "texture process kind");
    }
}

void Queue(const GrTexProcess& p) {
    ASSERTMSG(p.dst != nullptr, "texture process without destination");
    ASSERTMSG(p.src != p.dst, "texture copied onto itself");
    ASSERTMSG(!(p.dst->m_flags & GR_TEX_RENDER_TARGET), "texture process on a render target");
    ASSERTMSG(!p.src || !(p.src->m_flags & GR_TEX_RENDER_TARGET),
              "texture process from a render target");
    // The caller's record is on its stack, so the queue keeps a heap copy. The extra reference
    // keeps the source alive until FreeProcess, even if its other users let go.
    GrTexProcess* q = new GrTexProcess(p);
    if (q->src) {
        q->src->AddRef();
        Enter(q->src, q);
    }
    Enter(q->dst, q);
    q->dst->Invalidate();
}

// Runs a process now when its textures are ready and the budget allows,
// else queues it.
void Issue(const GrTexProcess& p) {
    // Level removal costs no work and so does not wait for budget.
    const bool ready = p.dst->IsReady() && (p.src == nullptr || p.src->IsReady()) &&
                       (p.kind == PROCESS_REMOVE_LEVEL || BudgetLeft());
    if (ready) {
        ASSERTMSG(p.src != p.dst, "texture copied onto itself");
        Execute(p);
    } else {
        Queue(p);
    }
}

// The destination of a process: made the handle's own view, lockable.
CIGrTexture2dData* Destination(HGrTexture texture) {
    CIGrTextureRef* ref = GrTextureGetRef(texture);
    ASSERTMSG(ref->Data()->GetKind() == GR_TEX_KIND_2D, "texture process on a cube texture");
    // May give the ref other data, so Data() must be read again afterwards.
    GrTextureMakeUnique(ref);
    auto* d = static_cast<CIGrTexture2dData*>(ref->Data());
    ASSERTMSG(d->m_flags & GR_TEX_LOCKABLE, "texture process on a texture that is not lockable");
    ASSERTMSG(!(d->m_flags & GR_TEX_RENDER_TARGET), "texture process on a render target");
    return d;
}

}  // namespace

void GrTextureAdjustColor(HGrTexture texture, float brightness, float contrast, float hue,
                          float saturation, float value) {
    GrTexProcess p;
    p.dst = Destination(texture);
    p.kind = PROCESS_ADJUST_COLOR;
    const float c[5] = {brightness, contrast, hue, saturation, value};
    for (uint32_t i = 0; i < 5; ++i) p.color[i] = c[i];
    Issue(p);
}

void GrTextureCopyRect(HGrTexture dst, HGrTexture src, const uint32_t dstPoint[2],
                       const uint32_t srcRect[4], uint32_t firstSourceLevel, uint32_t blitFlags) {
    CIGrTexture2dData* s = IGrTexture2dGet(src);
    ASSERTMSG(!(s->m_flags & GR_TEX_RENDER_TARGET), "texture copied from a render target");
    GrTexProcess p;
    p.dst = Destination(dst);
    p.src = s;
    // Tested only after Destination, which may have split dst from data it shared with src.
    ASSERTMSG(p.src != p.dst, "texture copied onto itself");
    p.kind = PROCESS_COPY_RECT;
    p.point[0] = dstPoint[0];
    p.point[1] = dstPoint[1];
    for (uint32_t i = 0; i < 4; ++i) p.rect[i] = srcRect[i];
    p.firstLevel = firstSourceLevel;
    p.blitFlags = blitFlags;
    Issue(p);
}

void GrTextureCopy(HGrTexture dst, HGrTexture src, const uint32_t dstPoint[2], uint32_t blitFlags) {
    const uint32_t all[4] = {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    GrTextureCopyRect(dst, src, dstPoint, all, 0, blitFlags);
}

// With notify 0 the removal itself does not invalidate the texture, but Queue does so if the
// process has to wait.
void GrTextureRemoveLevel(HGrTexture texture, uint32_t notify) {
    GrTexProcess p;
    p.dst = Destination(texture);
    p.kind = PROCESS_REMOVE_LEVEL;
    p.notify = notify;
    Issue(p);
}

void GrTextureUnpackAlpha(HGrTexture texture, uint32_t upper) {
    GrTexProcess p;
    p.dst = Destination(texture);
    p.kind = PROCESS_UNPACK_ALPHA;
    p.upper = upper;
    Issue(p);
}

void GrTextureSetThrottle(uint32_t enable) {
    // Without throttling the limit is the largest 32-bit value. Work already counted is kept.
    State().budget = enable ? GR_TEX_WORK_BUDGET : 0xFFFFFFFFu;
}

uint32_t GrTextureGetWork() { return State().work; }

void IGrTextureRunProcesses(CIGrTexture2dData* t, bool force) {
    if (t->m_chain.Count() == 0 || !CanRunOn(t->m_chain[0], t)) return;
    if (!force && !BudgetLeft()) return;
    // FreeProcess may release t as the source of a copy, so t is held for the length of the loop.
    t->AddRef();
    while (t->m_chain.Count() > 0) {
        if (!force && !BudgetLeft()) break;
        GrTexProcess* p = t->m_chain[0];
        if (!CanRunOn(p, t)) break;
        CIGrTexture2dData* o = p->dst == t ? p->src : p->dst;
        // o is null for kinds without a source. Otherwise the process must be first in the other
        // chain too, or earlier work there would be overtaken.
        if (o && (o->m_chain[0] != p || !CanRunOn(p, o))) {
            // A read under way is finished at once when forced; delivering
            // the pixels may already run this process, so look again.
            if (force && o->ForceLoad()) continue;
            break;
        }
        if (o) o->AddRef();
        Execute(*p);
        FreeProcess(p);
        if (o) {
            // The finished copy may have been all that held up the other texture's next process,
            // so that chain is run now.
            IGrTextureRunProcesses(o, force);
            o->Release();
        }
    }
    t->Release();
}

void IGrTextureQueueCopyWhole(CIGrTexture2dData* dst, CIGrTexture2dData* src) {
    GrTexProcess p;
    p.dst = dst;
    p.src = src;
    p.kind = PROCESS_COPY_WHOLE;
    Queue(p);
}

// Works back from the newest process and drops writes to t and final copies into textures without
// views. It stops at the first copy still needed: in adjust, copy to a viewed texture, adjust,
// only the last adjust goes, since the copy needs the first one's result.
void IGrTextureDropUnseen(CIGrTexture2dData* t) {
    while (t->m_chain.Count() > 0) {
        GrTexProcess* p = t->m_chain[t->m_chain.Count() - 1];
        const bool into = p->dst == t;
        const bool unseenCopy = p->src == t && p->dst->m_views == 0 &&
                                p->dst->m_chain[p->dst->m_chain.Count() - 1] == p;
        if (!into && !unseenCopy) break;
        FreeProcess(p);
    }
}

void IGrTextureFreeProcesses(CIGrTexture2dData* t) {
    while (t->m_chain.Count() > 0) {
        GrTexProcess* p = t->m_chain[t->m_chain.Count() - 1];
        ASSERT(p->src != t);  // a queued copy holds its source alive
        FreeProcess(p);
    }
    Remove(State().pending, t);
    Remove(State().visited, t);
    t->m_chain.Free();
}

// Runs at once, outside the queue and without adding work. The rectangle is passed on as given,
// without the clipping ExecCopyRect does. A 16x16 copy to point 8,8 marks 8,8 to 24,24 as changed,
// or the whole texture is invalidated if its pixels were just allocated.
void IGrTextureCopyFromMemory(CIGrTexture2dData* d, const uint32_t dstPoint[2], const void* block,
                              uint32_t format, const uint32_t imageSize[2],
                              const uint32_t copySize[2], uint32_t levels) {
    ASSERTMSG(!(d->m_flags & GR_TEX_RENDER_TARGET), "texture process on a render target");
    const ImgSize ds = Level0(d);
    const bool first = d->m_levels == nullptr;
    if (first) {
        d->m_levels = ImgImageAlloc(d->m_format, &ds, d->m_levelCount, nullptr);
        ASSERT(d->m_levels != nullptr);
    }
    const uint32_t n = d->m_levelCount < levels ? d->m_levelCount : levels;
    const ImgSize ss{imageSize[0], imageSize[1]};
    const uint32_t r[4] = {0, 0, copySize[0], copySize[1]};
    uint32_t path = 0;
    ImgBltRect(d->m_levels, nullptr, d->m_format, dstPoint, &ds, nullptr,
               const_cast<uint8_t**>(static_cast<uint8_t* const*>(block)), nullptr, format, r, &ss,
               nullptr, n, 0, &path);
    if (first) {
        d->Invalidate();
    } else {
        const uint32_t changed[4] = {dstPoint[0], dstPoint[1], dstPoint[0] + copySize[0],
                                     dstPoint[1] + copySize[1]};
        d->MarkChanged(changed);
    }
}

void IGrTextureRunQueued() {
    ProcState& s = State();
    while (s.pending.Count() > 0 && BudgetLeft()) {
        CIGrTexture2dData* t = s.pending[0];
        t->AddRef();
        IGrTextureRunProcesses(t, false);
        // Still waiting: set aside so that it is not visited twice.
        if (Remove(s.pending, t)) s.visited.Append(t);
        t->Release();
    }
    // Textures set aside go behind those the budget did not reach: with C left over and A and B
    // visited, the next run starts at C.
    for (CIGrTexture2dData* t : s.visited) s.pending.Append(t);
    s.visited.Clear();
}

// Work otherwise only grows until shutdown, so a throttled queue would stand still once the budget
// was spent.
void IGrTextureResetWork() { State().work = 0; }

// The lists hold plain pointers, so no texture is released here. The fresh state also puts the
// budget back to its throttled default.
void GrTexProcShutdown() {
    ProcState& s = State();
    s.pending.Free();
    s.visited.Free();
    s = ProcState{};
}
