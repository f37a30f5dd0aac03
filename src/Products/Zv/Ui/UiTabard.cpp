/*
 * Keeps one table of tabard descriptions that the controls share, and draws them in frames.
 * Registering a description finds or adds its entry and counts the use; the id returned stands for
 * that use until it is released. A control registers on creation or when a message gives it a
 * tabard, and the first paint that needs a material builds it and stores it in the entry, so that
 * other controls with an equal description reuse it. Whoever holds an id must release it once and
 * not use it afterwards.
 */
#include "Products/Zv/Ui/UiTabard.h"
#include "Products/Zv/Ui/UiHooks.h"

#include <cstring>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/IdMgr.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "client/game/GuCli.h"

// A registered entry lives on the heap at a fixed address, because the hash table (through node)
// and the id manager both point at it until its last use is released.
struct TabardEntry {
    TabardKey key;
    HashNode<TabardEntry> node;
    uint32_t uses = 0;
    // Null until a paint has stored one; the entry owns this reference.
    HHandle material = nullptr;
    uint32_t id = 0;
};

// The key is hashed and compared as raw bytes. That works because it consists of 32-bit words
// without padding; a word left unset would make equal tabards differ.
struct TabardKeyTraits {
    static uint32_t Hash(const TabardKey& key) { return HashKeyBytes(&key, sizeof key); }
    static bool Equal(const TabardEntry& e, const TabardKey& key) {
        return std::memcmp(&e.key, &key, sizeof key) == 0;
    }
};

namespace {

constexpr uint32_t kNodeOffset = static_cast<uint32_t>(offsetof(TabardEntry, node));

struct TabardState {
    Hash<TabardEntry, TabardKey, TabardKeyTraits> entries;
    IdMgr<TabardEntry> ids;
    TabardState() {
        entries.Init(kNodeOffset);
        // Id 0 names no tabard: its slot is taken once and never handed out.
        static TabardEntry reserved;
        ids.Add(&reserved);
    }
    // Entries still registered at exit are freed here. The reserved one is in ids but not in
    // entries, so the loop does not try to delete a static object.
    ~TabardState() {
        while (TabardEntry* e = entries.Head()) {
            entries.Remove(e);
            HandleCloseSafe(e->material);
            delete e;
        }
    }
};

TabardState& pState() {
    static TabardState s;
    return s;
}

TabardEntry* pEntry(uint32_t id) {
    // Id 0 gives null without a lookup, which would otherwise find the reserved entry.
    TabardEntry* e = id ? pState().ids.Find(id) : nullptr;
    ASSERTMSG(e != nullptr, "UiTabard: the id is not live");
    return e;
}

}  // namespace

// An equal key gives the same id again: two calls with one description might both return 5, with
// uses at 2, and it then takes two releases to free the entry. The key is copied, so the caller
// need not keep its own.
uint32_t UiTabardRegister(const TabardKey* key) {
    ASSERT(key != nullptr);
    TabardState& s = pState();
    if (TabardEntry* e = s.entries.Find(*key)) {
        ++e->uses;
        return e->id;
    }
    auto* e = new TabardEntry;
    e->key = *key;
    e->uses = 1;
    e->id = s.ids.Add(e);
    s.entries.InsertKey(e, *key);
    return e->id;
}

void UiTabardRelease(uint32_t id) {
    TabardEntry* e = pEntry(id);
    ASSERTMSG(e->uses > 0, "UiTabard: released more often than registered");
    if (--e->uses > 0) return;
    TabardState& s = pState();
    // Both tables hold the bare pointer, so the entry leaves them before it is deleted.
    s.ids.Release(id);
    s.entries.Remove(e);
    HandleCloseSafe(e->material);
    delete e;
}

// The pointer leads into the entry itself and is good while the caller's use of the id lasts.
const TabardKey* UiTabardGetEntry(uint32_t id) { return &pEntry(id)->key; }

HHandle UiTabardGetMaterial(uint32_t id) {
    TabardEntry* e = pEntry(id);
    return e->material ? HandleDuplicate(e->material) : nullptr;
}

void UiTabardSetMaterial(uint32_t id, HHandle material) {
    ASSERTMSG(material != nullptr, "UiTabard: no material");
    TabardEntry* e = pEntry(id);
    HHandle old = e->material;
    // The new reference is taken before the old one is closed, so that passing the handle already
    // stored does not drop its last reference in between.
    e->material = HandleDuplicate(material);
    HandleCloseSafe(old);
}

uint32_t UiTabardCount() { return pState().entries.Count(); }

namespace {

// The picture's stage: the texture as it is (argument 13 draws the quad
// plain white on the Direct3D 9 back end).
constexpr uint32_t kStageWord = 18;

// The material of a tabard: the painted picture, shaded when asked and the
// device can prepare the two passes, else one plain stage.
HFrMaterial pBuildMaterial(const TabardKey& key) {
    const UiTabardHooks& h = UiGetHooks().tabard;
    // On null the caller stores nothing, so the next paint tries again.
    if (!h.emblemTexture) return nullptr;
    const bool noCape = (key.flags & UI_TABARD_KEY_NO_CAPE) != 0;
    HFrTexture emblem = h.emblemTexture(key.base, noCape ? nullptr : key.cape,
                                        (key.flags & UI_TABARD_KEY_STYLE_800) ? 0u : 1u);
    if (!emblem) return nullptr;
    HFrMaterial material = nullptr;
    if ((key.flags & UI_TABARD_KEY_SHADED) && h.precacheMaterial) {
        HFrTexture shade = GrTextureCreateFromFile(UiArtFileName(UI_FILE_TABARD_SHADING).text, 16);
        if (shade) {
            const HFrTexture textures[2] = {emblem, shade};
            // The picture blended as the plain tabard draws it, then the
            // shading multiplied over it (op 13): a second stage of op 0
            // would start the material anew and leave the shading alone.
            const uint32_t ops[2] = {7, 13}, words[2] = {kStageWord, kStageWord};
            material = GrMatCreate(2, textures, ops, words, nullptr, nullptr, 0x3E0, 0);
            HandleClose(shade);
            // A device that refuses the two passes sets the material back to null, which leads to
            // the plain stage below; a missing shading texture ends there too.
            if (material && !h.precacheMaterial(material)) {
                HandleClose(material);
                material = nullptr;
            }
        }
    }
    if (!material) {
        const uint32_t op = 7, word = kStageWord;
        material = GrMatCreate(1, &emblem, &op, &word, nullptr, nullptr, 0x3E0, 0);
    }
    HandleClose(emblem);
    return material;
}

class CUiCtlTabard final : public UiCtlInstance {
public:
    ~CUiCtlTabard() {
        if (tabardId) UiTabardRelease(tabardId);
    }

    // Zeroing the key defines the cape words when there is no cape, and the flag then tells "no
    // cape" from a cape of zero words. The frame styles are part of the key, so a shaded and a
    // plain control with the same cape have separate entries and materials.
    void Set(uint32_t base, const uint32_t* cape) {
        TabardKey key{};
        key.base = base;
        if (cape)
            std::memcpy(key.cape, cape, sizeof key.cape);
        else
            key.flags |= UI_TABARD_KEY_NO_CAPE;
        if (FrTestStyle(frameId, UI_TABARD_STYLE_SHADED)) key.flags |= UI_TABARD_KEY_SHADED;
        if (FrTestStyle(frameId, UI_TABARD_STYLE_800)) key.flags |= UI_TABARD_KEY_STYLE_800;
        const uint32_t id = UiTabardRegister(&key);
        // Releasing comes second: if the key has not changed, uses goes 1, 2, 1 and the entry
        // keeps its material. The other way round it would be deleted and the picture painted
        // anew.
        if (tabardId) UiTabardRelease(tabardId);
        tabardId = id;
        FrInvalidate(frameId);
    }

    void LoadOwn() {
        const UiTabardHooks& h = UiGetHooks().tabard;
        const uint32_t* cape = h.ownCape ? h.ownCape() : GuCliGetGuildCape(0);
        if (cape) Set(0, cape);
    }

    void OnCreate(FrWord arg) override {
        if (FrTestStyle(frameId, UI_TABARD_STYLE_OWN_GUILD)) {
            FrSubscribe(frameId, UI_EVENT_GUILD_CAPE);
            LoadOwn();
        } else {
            // The word at arg holds the create argument. With none, the control draws nothing
            // until UI_TABARD_SET gives it a tabard.
            const FrWord a = arg ? *reinterpret_cast<const FrWord*>(arg) : 0;
            if (a) {
                const auto* r = reinterpret_cast<const UiTabardArg*>(a);
                Set(r->base, r->cape);
            }
        }
        FrSetMouseFlags(frameId, 0, ~0u);
    }

    void OnPaint(FrWord w) override {
        const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
        if (!tabardId || !(p->layerMask & 0x20)) return;
        // Either way of getting the material leaves this method with a reference of its own, which
        // the later exits have to close.
        HHandle material = UiTabardGetMaterial(tabardId);
        if (!material) {
            material = pBuildMaterial(*UiTabardGetEntry(tabardId));
            if (!material) return;
            UiTabardSetMaterial(tabardId, material);
        }
        const float w0 = p->width, h0 = p->height;
        if (w0 <= 0 || h0 <= 0) {
            HandleClose(material);
            return;
        }
        const float a = w0 / h0;
        // The largest 1:2 picture that fits, centred: a 100 by 100 frame has a = 1 and gives 50 by
        // 100 at x = 25; a 50 by 200 frame has a = 0.25 and gives 50 by 100 at y = 50.
        const float pw = a <= 0.5f ? w0 : w0 * 0.5f / a;
        const float ph = a <= 0.5f ? h0 * 2 * a : h0;
        const float x = (w0 - pw) / 2, y = (h0 - ph) / 2;
        const float rect[4] = {x, y, x + pw, y + ph};
        // The picture flipped vertically (v' = 1 - v): its first row at the
        // lower edge. The flip is in the quad's coordinates, which every back
        // end draws; the plain stage has no texture transform to apply one.
        const float uvSize[2] = {1, -1}, uvOrigin[2] = {0, 1};
        HFrModel quad = nullptr;
        FrContentAddQuad(frameId, rect, material, uvSize, uvOrigin, 5, &quad);
        HandleClose(material);
        HandleCloseSafe(quad);
    }

    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        float width = m->maxWidth > 64 ? 64 : m->maxWidth;
        float height = m->maxWidth > 64 ? 128 : 2 * m->maxWidth;
        if (m->maxHeight < height) {
            // Width comes first because it needs the unreduced height: with 100 by 64 on offer, 64
            // by 128 shrinks to 64 / 128 * 64 = 32 wide and 64 high.
            width = m->maxHeight / height * width;
            height = m->maxHeight;
        }
        m->size[0] = width;
        m->size[1] = height;
    }

    uint32_t tabardId = 0;
};

}  // namespace

uint32_t UiCtlTabard(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case UI_TABARD_SET: {
            const auto* r = reinterpret_cast<const UiTabardArg*>(w);
            ASSERTMSG(r != nullptr, "UiCtlTabard: no tabard record");
            UiCtlInstanceGet<CUiCtlTabard>(msg)->Set(r->base, r->cape);
            return 0;
        }
        case UI_EVENT_GUILD_CAPE:
            UiCtlInstanceGet<CUiCtlTabard>(msg)->LoadOwn();
            return 0;
    }
    return UiCtlInstanceProc<CUiCtlTabard>(msg, w, l);
}
