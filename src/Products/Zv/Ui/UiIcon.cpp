/*
 * Supplies icon textures from four caches and composes them into image-list cells. A request looks
 * up its key, loads a missing one through an installed loader or, for skills, from the skill's
 * image file, and returns a duplicate handle. The cell functions draw such a texture and then copy
 * cells of the shared frame list over it, so the order of drawing decides what is on top. One
 * static record holds the caches, the frame list and the empty-slot picture; until
 * UiIconFramesLoad has run, cells get their pictures without frames.
 */
#include "Products/Zv/Ui/UiIcon.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/ConstSkill.h"

// m_usage holds the keys in order of use and each entry keeps an iterator to its own node, so a
// hit, an eviction and a drop need no search through the list.
HHandle CUiIconCache::Get(uint32_t key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        // At the capacity an eviction makes room and the count stays. With 54 keys loaded and one
        // dropped, 53 remain but the count is still 54, so the next new key evicts another and 53
        // remain. The test for an empty list is needed because all keys may have been dropped
        // while the count is full.
        if (m_count >= m_capacity && !m_usage.empty()) {
            // Drop takes the key by value, which matters here: it erases the list node that
            // front() refers to.
            Drop(m_usage.front());
        } else {
            ++m_count;
        }
        m_usage.push_back(key);
        // The key is already at the back of the list, so prev(end) is its node. A null from Load
        // is stored as well, so a failed load is not tried again until the key is evicted, dropped
        // or cleared.
        it = m_entries.emplace(key, Entry{Load(key), std::prev(m_usage.end())}).first;
    } else {
        // splice moves the node to the back without invalidating the iterator kept in the entry.
        m_usage.splice(m_usage.end(), m_usage, it->second.use);
    }
    return it->second.texture ? HandleDuplicate(it->second.texture) : nullptr;
}

// Closes only the cache's own reference; duplicates handed out earlier remain their callers' to
// close. An unknown key is ignored.
void CUiIconCache::Drop(uint32_t key) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) return;
    if (it->second.texture) HandleClose(it->second.texture);
    m_usage.erase(it->second.use);
    m_entries.erase(it);
}

// Unlike Drop, this sets the count back to 0, so the full capacity is available again.
void CUiIconCache::Clear() {
    for (auto& e : m_entries)
        if (e.second.texture) HandleClose(e.second.texture);
    m_entries.clear();
    m_usage.clear();
    m_count = 0;
}

namespace {

// Packs a PvP item's two numbers into one cache key: row 2 with second 5 gives 2 * 340 + 5 = 685,
// and Load gets back 685 / 340 = 2 and the remainder 5. This holds for second below 340.
constexpr uint32_t kPvpRowFactor = 340;

UiIconLoaders& pLoaders() {
    static UiIconLoaders l{};
    return l;
}
// The loaders the program installs (the composite icon builder for items).
UiIconLoaders& pDefaults() {
    static UiIconLoaders l{};
    return l;
}

HHandle pSkillTexture(uint32_t skill) {
    if (skill >= CONST_SKILL_COUNT) return nullptr;
    const uint32_t file = UiSkillGetImageFile(skill);
    if (!file) return nullptr;
    char16_t name[8] = {};
    FileMakeName(file, name);
    return GrTextureCreateFromFile(name, 80);
}

class CItemCache final : public CUiIconCache {
public:
    CItemCache() : CUiIconCache(54) {}

protected:
    HHandle Load(uint32_t key) override {
        // An installed loader has the last word: when it returns null, the default loader is not
        // asked.
        if (pLoaders().item) return pLoaders().item(key);
        return pDefaults().item ? pDefaults().item(key) : nullptr;
    }
};

class CPvpItemCache final : public CUiIconCache {
public:
    CPvpItemCache() : CUiIconCache(54) {}

protected:
    HHandle Load(uint32_t key) override {
        const uint32_t row = key / kPvpRowFactor, second = key % kPvpRowFactor;
        if (pLoaders().pvpItem) return pLoaders().pvpItem(row, second);
        return pDefaults().pvpItem ? pDefaults().pvpItem(row, second) : nullptr;
    }
};

class CPvpUpgradeCache final : public CUiIconCache {
public:
    CPvpUpgradeCache() : CUiIconCache(54) {}

protected:
    HHandle Load(uint32_t key) override {
        if (pLoaders().pvpUpgrade) return pLoaders().pvpUpgrade(key);
        return pDefaults().pvpUpgrade ? pDefaults().pvpUpgrade(key) : nullptr;
    }
};

class CSkillCache final : public CUiIconCache {
public:
    CSkillCache() : CUiIconCache(64) {}

protected:
    HHandle Load(uint32_t key) override {
        return pLoaders().skill ? pLoaders().skill(key) : pSkillTexture(key);
    }
};

struct Icons {
    CItemCache items;
    CPvpItemCache pvpItems;
    CPvpUpgradeCache pvpUpgrades;
    CSkillCache skills;
    HFrameImageList frames = nullptr;
    HHandle empty = nullptr;  // the empty slot's picture, loaded on first use
};

Icons& pIcons() {
    static Icons icons;
    return icons;
}

}  // namespace

// Only later misses use the new table; textures already cached stay until they are evicted,
// dropped or cleared.
void UiIconSetLoaders(const UiIconLoaders* loaders) {
    pLoaders() = loaders ? *loaders : UiIconLoaders{};
}

void UiIconSetDefaultLoaders(const UiIconLoaders* loaders) {
    pDefaults() = loaders ? *loaders : UiIconLoaders{};
}

void UiIconFramesLoad() {
    Icons& s = pIcons();
    ASSERTMSG(s.frames == nullptr, "UiIcon: the icon frames are loaded already");
    // A 256 x 128 texture has room for four cells of 56 across (224) and two down (112), enough
    // for the five frame cells.
    const uint32_t cell[2] = {56, 56}, texture[2] = {256, 128};
    s.frames = UiArtLoadImageList(0, 7, 18, cell, texture, UI_ICON_FILE_FRAMES, 5);
}

// Can run without a load before it. The fields are set back to null so that UiIconFramesLoad
// passes its assertion and the empty picture is loaded anew when next needed.
void UiIconFramesFree() {
    Icons& s = pIcons();
    if (s.frames) FrImageListDestroy(s.frames);
    s.frames = nullptr;
    s.items.Clear();
    s.pvpItems.Clear();
    s.pvpUpgrades.Clear();
    s.skills.Clear();
    HandleCloseSafe(s.empty);
    s.empty = nullptr;
}

uint32_t UiIconFramesLoaded() { return pIcons().frames ? 1u : 0u; }
HFrameImageList UiIconGetFrames() { return pIcons().frames; }

HHandle UiIconGetItem(uint32_t itemId) {
    ASSERTMSG(itemId != 0, "UiIcon: item 0");
    return pIcons().items.Get(itemId);
}

HHandle UiIconGetPvpItem(uint32_t row, uint32_t second) {
    ASSERTMSG(row != 0 && row < 340, "UiIcon: PvP item row out of range");
    return pIcons().pvpItems.Get(second + row * kPvpRowFactor);
}

HHandle UiIconGetPvpUpgrade(uint32_t row) {
    ASSERTMSG(row != 0 && row < 390, "UiIcon: PvP upgrade row out of range");
    return pIcons().pvpUpgrades.Get(row);
}

HHandle UiIconGetSkill(uint32_t skillId) {
    ASSERTMSG(skillId != 0, "UiIcon: skill 0");
    return pIcons().skills.Get(skillId);
}

void UiIconItemChanged(uint32_t itemId) {
    // Dropped before the broadcast, so that a listener asking for the icon at once gets a fresh
    // load and not the old texture.
    pIcons().items.Drop(itemId);
    FrBroadcast(UI_ICON_EVENT_ITEM_CHANGED, itemId, 0);
}

void UiIconItemForget(uint32_t itemId) { pIcons().items.Drop(itemId); }

const CUiIconCache& UiIconGetCache(uint32_t which) {
    Icons& s = pIcons();
    switch (which) {
        case 0:
            return s.items;
        case 1:
            return s.pvpItems;
        case 2:
            return s.pvpUpgrades;
        // Any number above 2 gives the skill cache.
        default:
            return s.skills;
    }
}

HFrameImageList UiIconListCreate(uint32_t capacity, uint32_t options) {
    const uint32_t cell[2] = {56, 56};
    HFrameImageList list = (options & 1) ? FrImageListCreate(15, 7, 18, cell, capacity)
                                         : FrImageListCreate(21, 0, 0x100000, cell, capacity);
    if (!list) return nullptr;
    if (options & 1)
        FrImageListAddSource(list, 0, 7, 18);
    else
        FrImageListAddSource(list, 0, 0, 0);
    return list;
}

namespace {

// Copies a frame cell over an icon cell when the icon frames are loaded.
void pFrameCell(HFrameImageList list, uint32_t cell, uint32_t frameCell, uint32_t mode) {
    if (HFrameImageList frames = pIcons().frames)
        FrImageListCopyImage(list, cell, frames, frameCell, mode);
}

void pSetTexture(HFrameImageList list, uint32_t cell, HHandle texture, uint32_t at) {
    if (!texture) return;
    const uint32_t point[2] = {at, at};
    FrImageListSetImage(list, cell, texture, point, 0, 0);
}

// The returned handle stays owned by the static record, so callers must not close it, unlike the
// one from UiIconGetSkill. A failed load leaves it null and is tried again on the next call.
HHandle pEmptyTexture() {
    HHandle& empty = pIcons().empty;
    if (!empty) {
        char16_t name[8] = {};
        FileMakeName(UI_ICON_FILE_EMPTY, name);
        empty = GrTextureCreateFromFile(name, 80);
    }
    return empty;
}

}  // namespace

// When the file cannot be loaded the cell's picture is left as it was, but the frame is still
// copied.
void UiIconSetFile(HFrameImageList list, uint32_t cell, const char16_t* name) {
    ASSERTMSG(name && name[0], "UiIcon: empty texture file name");
    HHandle texture = GrTextureCreateFromFile(name, 80);
    pSetTexture(list, cell, texture, 0);
    if (texture) HandleClose(texture);
    pFrameCell(list, cell, 0, 2);
}

// Layers go on from the bottom up: picture, frame, elite mark, then the optional marks. Options 17
// with a plain skill draw the picture at offset 4, frame cell 0 and mark cell 4, and then grey the
// result.
void UiIconSetSkill(HFrameImageList list, uint32_t cell, uint32_t skill, uint32_t options) {
    // The empty-slot option wins over the skill number, which is then not looked at.
    if (options & 4) {
        pSetTexture(list, cell, pEmptyTexture(), 0);
        pFrameCell(list, cell, 0, 2);
    } else if (skill) {
        HHandle texture = UiIconGetSkill(skill);
        pSetTexture(list, cell, texture, 4);
        if (texture) HandleClose(texture);
        pFrameCell(list, cell, 0, 2);
        if (UiIconSkillIsMarked(skill)) pFrameCell(list, cell, 2, 3);
    } else {
        pFrameCell(list, cell, 1, 2);
    }
    if (options & 16) pFrameCell(list, cell, 4, 3);
    if (options & 8) pFrameCell(list, cell, 3, 3);
    // Greying comes last because it adjusts the texture the cell has by now and sets it again; a
    // mark copied afterwards would keep its colours.
    if (options & 1) {
        float uv[2] = {}, half[2] = {};
        HHandle t = FrImageListGetUv(list, cell, uv, half);
        if (t) {
            GrTextureAdjustColor(t, 0.0f, 1.0f, 0.0f, 0.25f, 1.0f);
            const uint32_t point[2] = {0, 0};
            FrImageListSetImage(list, cell, t, point, 0, 0);
        }
        if (t) HandleClose(t);
    }
}

uint32_t UiIconSkillIsMarked(uint32_t skill) {
    // The range test comes before the row lookup. The flag is read by byte offset, so a change to
    // the row's layout has to be followed here.
    if (skill == 0 || skill >= CONST_SKILL_COUNT) return 0;
    const ConstSkillRow* row = ConstSkillGet(skill);
    return row && (reinterpret_cast<const uint8_t*>(row)[16] & 4) ? 1u : 0u;
}
