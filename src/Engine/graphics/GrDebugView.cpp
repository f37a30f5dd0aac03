/*
 * Builds a small table of flat-coloured materials and swaps a drawn part's material and key words
 * for those of one table entry. GrDebugViewCreate picks the subclass by mode, appends empty
 * entries and has Fill give each one a material through SetEntry, which also caches that
 * material's key. From then on Substitute turns the part's flags into an entry index and Apply
 * copies the cached key out. The table must be filled before the first Substitute, because
 * GetEntry asserts on an entry without material.
 */
#include "Engine/graphics/GrDebugView.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgDxt.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

// Modes 2-4: the entry is material flag bit 7.
class FlagView final : public GrDebugView {
public:
    GrMaterial* Substitute(uint32_t* descId, uint32_t* descFlags, uint32_t* texSetId,
                           uint32_t* materialFlags) override {
        // Flags 0x180 give (0x180 >> 7) & 1 = 1 and flags 0x100 give 0, so two entries are enough.
        return Apply((*materialFlags >> 7) & 1, descId, descFlags, texSetId, materialFlags);
    }
};

// Mode 5: the class is 2 for flag bits 17-19, else the translucency bit.
class ClassView final : public GrDebugView {
public:
    GrMaterial* Substitute(uint32_t* descId, uint32_t* descFlags, uint32_t* texSetId,
                           uint32_t* materialFlags) override {
        const uint32_t f = *materialFlags;
        const uint32_t cls = (f & 0xE0000) ? 2 : (*descFlags >> 26) & 1;
        // Each class owns two neighbouring entries, the odd one for bit 7. Flags 0x20080 give
        // class 2 with bit 7 set, so entry 1 + 2 * 2 = 5, the last of six.
        return Apply(((f >> 7) & 1) + 2 * cls, descId, descFlags, texSetId, materialFlags);
    }
};

// A one-level 4x4 DXT1 texture of an opaque colour (0xAARRGGBB).
HHandle SolidTexture(uint32_t color) {
    uint32_t words[2];
    ImgDxtEncodeSolidBlock(words, color, 0);
    uint8_t block[8];
    ByteStore32(block, words[0]);
    ByteStore32(block + 4, words[1]);
    const void* levels[2] = {block, nullptr};
    const uint32_t size[2] = {4, 4};
    return GrTextureCreate(levels, IMG_FORMAT_DXT1, size, 1, 0);
}

struct LayerSpec {
    uint32_t op, flags;
};

// Fills entry e with a layered material over the colours, one layer each.
void Fill(GrDebugView* v, uint32_t e, const uint32_t* colors, const LayerSpec* layers,
          uint32_t count) {
    // These arrays limit count to two layers.
    HHandle textures[2];
    uint32_t ops[2], flags[2], uvSets[2];
    for (uint32_t i = 0; i < count; ++i) {
        textures[i] = SolidTexture(colors[i]);
        ops[i] = layers[i].op;
        flags[i] = layers[i].flags;
        uvSets[i] = 0xFFFFFFFFu;
    }
    // Odd entries add 0x80, which is bit 7, so the parity of an entry's index agrees with the bit
    // that Substitute reads to choose it.
    GrMaterial* m = GrMatCreateInternal(count, textures, ops, flags, uvSets, nullptr,
                                        (e & 1) ? 0x180 : 0x100, 0);
    for (uint32_t i = 0; i < count; ++i) HandleClose(textures[i]);
    v->SetEntry(e, m);
    m->Release();  // the entry holds it
}

}  // namespace

GrDebugView::~GrDebugView() {
    for (Entry& e : entries)
        if (e.material) e.material->Release();
}

void GrDebugView::SetEntry(uint32_t index, GrMaterial* material) {
    ASSERTMSG(material != nullptr, "debug view entry without material");
    Entry& e = entries[index];
    // The new reference is taken before the old one is dropped, so setting the material an entry
    // already holds cannot free it in between.
    material->AddRef();
    if (e.material) e.material->Release();
    e.material = material;
    uint32_t sortOrder;
    // The key is cached here so that Apply has just four words to copy per part. The sort order is
    // fetched because the call returns it, then dropped.
    GrMaterialGetProgramInfo(material, &e.descId, &e.descFlags, &e.texSetId, &e.materialFlags,
                             &sortOrder);
}

GrMaterial* GrDebugView::Apply(uint32_t e, uint32_t* descId, uint32_t* descFlags,
                               uint32_t* texSetId, uint32_t* materialFlags) const {
    const Entry& entry = GetEntry(e);
    *descId = entry.descId;
    *descFlags = entry.descFlags;
    *texSetId = entry.texSetId;
    *materialFlags = entry.materialFlags;
    return entry.material;
}

const GrDebugView::Entry& GrDebugView::GetEntry(uint32_t index) const {
    ASSERTMSG(index < entries.Count() && entries[index].material, "debug view entry missing");
    return entries[index];
}

GrDebugView* GrDebugViewCreate(uint32_t mode) {
    const uint32_t target = GrDevGetDefaultId();
    if (target != 0xFFFFFFFFu) {
        // The record waits in queue 1 until the device's next submit. Without a default device the
        // whole step is skipped.
        ByteWriter w(GrDevQueueAlloc(target, 1, kDdiSizePerfOverlay), kDdiSizePerfOverlay);
        w.U32(kDdiSizePerfOverlay);
        w.U32(DDI_OP_PERF_OVERLAY);
        w.U32(mode == 1 ? 1 : 0);
    }
    if (mode < 2 || mode > 5) return nullptr;
    GrDebugView* v = mode == 5 ? static_cast<GrDebugView*>(new ClassView) : new FlagView;
    v->AddRef();
    // The entries start empty, six for mode 5 and two otherwise, to match the index range of the
    // chosen subclass.
    for (uint32_t e = mode == 5 ? 6 : 2; e-- > 0;) v->entries.Append(GrDebugView::Entry{});
    v->clearOverride = (mode == 2 || mode == 3) ? 1 : 0;
    const uint32_t dark[2] = {0xFF202020u, 0xFF202020u};
    const LayerSpec plain[2] = {{3, 0}, {3, 0x400000}};
    const uint32_t mode4[2] = {0xFFE0E0FFu, 0xFF303040u};
    const LayerSpec lit[2] = {{0, 0x22}, {0, 0x400000}};
    // Ordered as class * 2 + bit 7. Classes 1 and 2 repeat their colour, so bit 7 is visible in
    // class 0 alone.
    static const uint32_t kClasses[6] = {0xFFE0E0E0u, 0xFF00A0FFu, 0xFFFF0000u,
                                         0xFFFF0000u, 0xFFE000E0u, 0xFFE000E0u};
    for (uint32_t e = 0; e < v->entries.Count(); ++e) {
        switch (mode) {
            case 2:
                Fill(v, e, dark, plain, 1);
                break;
            case 3:
                Fill(v, e, dark, plain, 2);
                break;
            case 4:
                Fill(v, e, mode4, lit, 2);
                break;
            default:
                Fill(v, e, &kClasses[e], lit, 1);
                break;
        }
    }
    return v;
}

void GrDebugClearOverride(GrDebugView* view, uint32_t* clearFlags, uint32_t* clearColor) {
    // In other modes the caller's flags and colour stay as they were.
    if (!view->clearOverride) return;
    *clearFlags |= 1;
    *clearColor = 0x80;
}
