/*
 * Hands out icon textures by numeric key from four caches that evict the least recently used
 * entry, and holds the one image list of icon frames. Every getter goes through CUiIconCache::Get,
 * which on a miss calls the Load of the cache at hand; Load in turn asks the installed loader
 * table. The caches and the frames share one static object, and UiIconFramesFree empties all of
 * it. A handle returned by a getter is a duplicate, so the caller closes it while the cache keeps
 * its own.
 */
#include "Products/Zv/Pregame/UiIcon.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Av/CpsApi.h"

// A null result of Load is cached like a texture, so a failed key returns null without a second
// load until it is dropped or evicted.
HHandle CUiIconCache::Get(uint32_t key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        if (m_count >= m_capacity && !m_usage.empty()) {
            // One entry leaves and one enters, so m_count stays as it is on this path.
            Drop(m_usage.front());
        } else {
            ++m_count;
        }
        m_usage.push_back(key);
        // The key has to be in m_usage before this, since the entry stores the iterator to its own
        // list node.
        it = m_entries.emplace(key, Entry{Load(key), std::prev(m_usage.end())}).first;
    } else {
        // Splicing moves the node to the recent end without invalidating the stored iterator.
        m_usage.splice(m_usage.end(), m_usage, it->second.use);
    }
    return it->second.texture ? HandleDuplicate(it->second.texture) : nullptr;
}

void CUiIconCache::Drop(uint32_t key) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) return;
    if (it->second.texture) HandleClose(it->second.texture);
    m_usage.erase(it->second.use);
    m_entries.erase(it);
}

void CUiIconCache::Clear() {
    for (auto& e : m_entries)
        if (e.second.texture) HandleClose(e.second.texture);
    m_entries.clear();
    m_usage.clear();
    m_count = 0;
}

namespace {

// PvP items pack two numbers into one key: row 2 and second 5 give 2 * 340 + 5 = 685, which Load
// splits back by division and remainder. This is exact only while second is below 340.
constexpr uint32_t kPvpRowFactor = 340;

UiIconLoaders& pLoaders() {
    static UiIconLoaders l{};
    return l;
}

class CItemCache final : public CUiIconCache {
public:
    CItemCache() : CUiIconCache(54) {}

protected:
    HHandle Load(uint32_t key) override {
        return pLoaders().item ? pLoaders().item(key) : CpsLoadItemUiTexture(key);
    }
};

class CPvpItemCache final : public CUiIconCache {
public:
    CPvpItemCache() : CUiIconCache(54) {}

protected:
    HHandle Load(uint32_t key) override {
        const uint32_t row = key / kPvpRowFactor, second = key % kPvpRowFactor;
        return pLoaders().pvpItem ? pLoaders().pvpItem(row, second) : nullptr;
    }
};

class CPvpUpgradeCache final : public CUiIconCache {
public:
    CPvpUpgradeCache() : CUiIconCache(54) {}

protected:
    HHandle Load(uint32_t key) override {
        return pLoaders().pvpUpgrade ? pLoaders().pvpUpgrade(key) : nullptr;
    }
};

class CSkillCache final : public CUiIconCache {
public:
    CSkillCache() : CUiIconCache(64) {}

protected:
    HHandle Load(uint32_t key) override {
        return pLoaders().skill ? pLoaders().skill(key) : nullptr;
    }
};

struct Icons {
    CItemCache items;
    CPvpItemCache pvpItems;
    CPvpUpgradeCache pvpUpgrades;
    CSkillCache skills;
    HFrameImageList frames = nullptr;
};

Icons& pIcons() {
    static Icons icons;
    return icons;
}

}  // namespace

void UiIconSetLoaders(const UiIconLoaders* loaders) {
    // Null restores the empty table: items then use CpsLoadItemUiTexture and the other three
    // caches load nothing. Textures already cached stay.
    pLoaders() = loaders ? *loaders : UiIconLoaders{};
}

void UiIconFramesLoad() {
    Icons& s = pIcons();
    ASSERTMSG(s.frames == nullptr, "UiIcon: the icon frames are loaded already");
    char16_t name[32];
    FileMakeName(UI_ICON_FILE_FRAMES, name);
    const uint32_t cell[2] = {56, 56}, texture[2] = {256, 128};
    s.frames = FrImageListLoad(0, 7, 18, cell, texture, name, 5);
}

void UiIconFramesFree() {
    Icons& s = pIcons();
    if (s.frames) FrImageListDestroy(s.frames);
    s.frames = nullptr;
    s.items.Clear();
    s.pvpItems.Clear();
    s.pvpUpgrades.Clear();
    s.skills.Clear();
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
    // The old texture goes before the broadcast, so a listener that asks again causes a fresh
    // load.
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
        default:
            return s.skills;
    }
}
