#pragma once
// The part of a draw batch that both Direct3D back ends share: reading the
// batch records (header 21, material 25, texture set 22, draw records 23 and
// 24) into a list of draw items regrouped by vertex format inside each sort
// group, and the walk over that list material by material and pass by pass.
// The back end supplies the item type and what happens per item; nothing here
// knows a device.
//
//   uint32_t first = GrDxBuildDrawList(&items, header,
//       [&](const uint32_t* rec, const uint32_t* texSet, const uint32_t* mat, uint32_t* key) {
//           return MakeItem(rec, texSet, mat, key);  // key: the vertex format
//       });
//   GrDxWalkDrawList(items.Data(), first, walker);
//
// The item type needs a `next` field (index of the next item in drawing
// order, 0xFFFFFFFF at the end). Records come from the engine's own command
// queue: a malformed batch is a programming error and asserts.

#include <cmath>
#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrMat4.h"

constexpr uint32_t GR_DX_NO_ITEM = 0xFFFFFFFFu;

// The identity matrix.
inline void GrDxIdentity(float m[16]) {
    for (uint32_t i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// An ARGB colour as four floats r, g, b, a in 0..1.
inline void GrDxColorFloats(uint32_t argb, float out[4]) {
    const float k = 1.0f / 255.0f;
    out[0] = ((argb >> 16) & 0xFF) * k;
    out[1] = ((argb >> 8) & 0xFF) * k;
    out[2] = (argb & 0xFF) * k;
    out[3] = (argb >> 24) * k;
}

// What a draw batch counts: draws, and texture-set changes in all passes and
// in pass 0, reported as performance counters 2, 7 and 6 at its end.
struct GrDxDrawCounters {
    uint32_t draws = 0;
    uint32_t texChanges = 0;
    uint32_t texChangesPass0 = 0;
    void TexChange(uint32_t pass) {
        ++texChanges;
        if (pass == 0) ++texChangesPass0;
    }
    void Report(const DdiCallbacks* cb) const {
        if (!cb || !cb->perfAddCounter) return;
        cb->perfAddCounter(2, draws);
        cb->perfAddCounter(6, texChangesPass0);
        cb->perfAddCounter(7, texChanges);
    }
};

// Published render state numbers (equal in Direct3D 8 and 9).
namespace IGrDxDraw {
constexpr uint32_t kRsFogEnable = 28;
constexpr uint32_t kRsMultisampleAntialias = 161;
}  // namespace IGrDxDraw

// The fog and multisample switches of a draw's flags: set(state, value) for
// what changed since the flags in force (multisampling only on a
// multisampled device); *inForce takes the flags.
template <class SetState>
void GrDxDrawFlagStates(uint32_t* inForce, uint32_t flags, uint32_t noFog, uint32_t noMultisample,
                        bool multisampled, SetState set) {
    if (flags == *inForce) return;
    const uint32_t changed = flags ^ *inForce;
    *inForce = flags;
    if (changed & noFog) set(IGrDxDraw::kRsFogEnable, (flags & noFog) ? 0u : 1u);
    if ((changed & noMultisample) && multisampled)
        set(IGrDxDraw::kRsMultisampleAntialias, (flags & noMultisample) ? 0u : 1u);
}

// A camera's view, projection and position (w 1) from callback slot 38;
// identities and the origin when the slot is not filled.
inline void GrDxCameraView(const DdiCallbacks* cb, uint32_t camera, float view[16],
                           float projection[16], float position[4]) {
    float pos[3] = {};
    GrDxIdentity(view);
    GrDxIdentity(projection);
    if (cb && cb->cameraGetView) cb->cameraGetView(camera, view, projection, pos);
    position[0] = pos[0];
    position[1] = pos[1];
    position[2] = pos[2];
    position[3] = 1;
}

// Bends the projection so that its near plane is the world-space plane
// {a, b, c, d} (a x + b y + c z + d = 0): clipping with one plane on devices
// whose own clip planes are not used. Points on the plane land at depth 0.
inline void GrDxObliqueClip(const float view[16], float projection[16], const float plane[4]) {
    float t[16];
    MatMultiply4(t, view, projection);
    MatInverse4(t);
    MatTranspose4(t);
    float m[16];
    GrDxIdentity(m);
    for (uint32_t j = 0; j < 4; ++j)
        m[j * 4 + 2] = plane[0] * t[0 * 4 + j] + plane[1] * t[1 * 4 + j] + plane[2] * t[2 * 4 + j] +
                       plane[3] * t[3 * 4 + j];
    MatMultiply4(projection, projection, m);
}
// Growth step of the process-wide item arrays.
constexpr uint32_t GR_DX_ITEM_STEP = 256;

// Fills items from the batch at header and returns the first item in drawing
// order (GR_DX_NO_ITEM: none). make(record, texture-set record or null,
// material record, out key) builds one item and gives its vertex-format key.
// Inside a sort group the first three keys keep a run each, later keys share
// a fourth; each run keeps the order of the records, the groups keep theirs.
template <class Item, class Make>
uint32_t GrDxBuildDrawList(Array<Item>* items, const uint32_t* header, Make make) {
    struct Chain {
        uint32_t key = 0;
        uint32_t first = GR_DX_NO_ITEM;
        uint32_t last = GR_DX_NO_ITEM;
    };
    items->Clear();
    items->SetStep(GR_DX_ITEM_STEP);
    uint32_t first = GR_DX_NO_ITEM;
    Chain chains[4];
    uint32_t last = GR_DX_NO_ITEM;
    uint32_t group = 0;
    const uint32_t* texSet = nullptr;
    const uint32_t* material = nullptr;
    auto flush = [&] {
        for (Chain& c : chains) {
            if (c.first == GR_DX_NO_ITEM) continue;
            if (first == GR_DX_NO_ITEM)
                first = c.first;
            else
                (*items)[last].next = c.first;
            last = c.last;
            c = Chain{};
        }
    };
    const auto* base = reinterpret_cast<const uint8_t*>(header);
    const uint32_t total = header[3];
    uint32_t at = header[0];
    while (at < total) {
        const auto* rec = reinterpret_cast<const uint32_t*>(base + at);
        const uint32_t size = rec[0];
        const uint32_t op = rec[1];
        ASSERTMSG(size >= 8 && size % 4 == 0 && size <= total - at, "batch record size");
        at += size;
        if (op == DDI_OP_MATERIAL || op == DDI_OP_TEXTURE_SET) {
            ASSERTMSG(size >= kDdiSizeMaterial, "batch record size");
            ASSERTMSG(at < total, "material or texture-set record at the end of a batch");
            if (op == DDI_OP_MATERIAL)
                material = rec;
            else
                texSet = rec;
            continue;
        }
        ASSERTMSG(op == DDI_OP_DRAW_DYNAMIC || op == DDI_OP_DRAW_GEOSET, "record inside a batch");
        ASSERTMSG(size >= kDdiSizeDraw, "batch record size");
        ASSERTMSG(material != nullptr, "draw record without a material record");
        if (rec[9] != group) {
            flush();
            group = rec[9];
        }
        uint32_t key = 0;
        const uint32_t index = items->Count();
        items->Append(make(rec, texSet, material, &key));
        (*items)[index].next = GR_DX_NO_ITEM;
        Chain* c = &chains[3];
        for (uint32_t i = 0; i < 3; ++i)
            if (chains[i].first == GR_DX_NO_ITEM || chains[i].key == key) {
                c = &chains[i];
                break;
            }
        if (c->first == GR_DX_NO_ITEM)
            c->first = index;
        else
            (*items)[c->last].next = index;
        c->last = index;
        c->key = key;
    }
    flush();
    return first;
}

// Walks the list from first. A run is a stretch of consecutive items that
// walker.InRun accepts; it is drawn once per pass of its material, pass 0
// first. The walker provides:
//   bool Stop()                                   checked before every step
//   bool InRun(const Item&)                       the item continues the run
//   void StartRun(const Item&)                    a new run begins with the item
//   bool BeginPass(const Item&, uint32_t pass, bool* last)
//   void AbandonRun()                             BeginPass failed: no run in force
//   void Draw(const Item&, uint32_t pass, bool fresh)  fresh: a run or pass began
template <class Item, class Walker>
void GrDxWalkDrawList(const Item* items, uint32_t first, Walker& walker) {
    uint32_t cur = first;
    uint32_t runFirst = GR_DX_NO_ITEM;
    uint32_t pass = 0;
    bool lastPass = true;
    while (!walker.Stop()) {
        const Item* item = cur != GR_DX_NO_ITEM ? &items[cur] : nullptr;
        bool fresh = false;
        if (!item || !walker.InRun(*item)) {
            if (lastPass) {
                if (!item) break;
                pass = 0;
                walker.StartRun(*item);
                runFirst = cur;
            } else {
                cur = runFirst;
                item = &items[cur];
                ++pass;
            }
            if (!walker.BeginPass(*item, pass, &lastPass)) {
                lastPass = true;
                walker.AbandonRun();
                cur = item->next;
                continue;
            }
            fresh = true;
        }
        walker.Draw(*item, pass, fresh);
        cur = item->next;
    }
}

// A bump-environment matrix value as a device takes it: within [-1, 1], NaN as 0.
inline float GrDxBumpValue(float v) {
    if (std::isnan(v)) return 0.0f;
    return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v;
}
