#pragma once
// Icons of items, PvP items, PvP upgrades and skills: four least-recently-used
// texture caches keyed by id, and the shared image list of the icon frames
// (archive file 104946: five 56 x 56 cells) with the empty-slot texture
// (archive file 122685). A request returns a new reference that the caller
// closes; the cache keeps its own until the entry is evicted or dropped.
//
//   UiIconFramesLoad();
//   HGrTexture t = UiIconGetItem(itemId);   ...   HandleClose(t);
//   UiIconFramesFree();                      // also empties the caches

#include <cstdint>
#include <list>
#include <unordered_map>

#include "Base/rtl/Handle.h"
#include "Engine/frame/FrImageList.h"

constexpr uint32_t UI_ICON_FILE_FRAMES = 104946;
constexpr uint32_t UI_ICON_FILE_EMPTY = 122685;
constexpr uint32_t UI_ICON_EVENT_ITEM_CHANGED = 0x10000170;

// One cache: at most `capacity` textures; the least recently requested one
// goes when a new key arrives at the capacity. Dropping a key does not lower
// the count, so a cache with dropped keys starts evicting earlier.
class CUiIconCache {
public:
    explicit CUiIconCache(uint32_t capacity) : m_capacity(capacity) {}
    virtual ~CUiIconCache() { Clear(); }
    CUiIconCache(const CUiIconCache&) = delete;
    CUiIconCache& operator=(const CUiIconCache&) = delete;

    // A new reference to the key's texture (null when it cannot be loaded).
    HHandle Get(uint32_t key);
    void Drop(uint32_t key);
    void Clear();
    uint32_t Capacity() const { return m_capacity; }
    uint32_t Count() const { return m_count; }
    bool Holds(uint32_t key) const { return m_entries.count(key) != 0; }

protected:
    virtual HHandle Load(uint32_t key) = 0;

private:
    struct Entry {
        HHandle texture;
        std::list<uint32_t>::iterator use;
    };
    uint32_t m_capacity;
    uint32_t m_count = 0;
    std::list<uint32_t> m_usage;  // least recently used first
    std::unordered_map<uint32_t, Entry> m_entries;
};

// The caches' loaders, replaceable by tests; null members use the game's own
// (the program's defaults for items and PvP items, the skill's image file
// for skills).
struct UiIconLoaders {
    HHandle (*item)(uint32_t itemId);
    HHandle (*pvpItem)(uint32_t row, uint32_t second);
    HHandle (*pvpUpgrade)(uint32_t row);
    HHandle (*skill)(uint32_t skillId);
};
void UiIconSetLoaders(const UiIconLoaders* loaders);
// The loaders the program installs beneath those of UiIconSetLoaders (the
// composite icon builder for items lives above this module).
void UiIconSetDefaultLoaders(const UiIconLoaders* loaders);

void UiIconFramesLoad();
void UiIconFramesFree();
uint32_t UiIconFramesLoaded();
HFrameImageList UiIconGetFrames();

HHandle UiIconGetItem(uint32_t itemId);
HHandle UiIconGetPvpItem(uint32_t row, uint32_t second);
HHandle UiIconGetPvpUpgrade(uint32_t row);
HHandle UiIconGetSkill(uint32_t skillId);
// Drops the item's icon and broadcasts UI_ICON_EVENT_ITEM_CHANGED {item};
// UiIconItemForget drops it without the broadcast.
void UiIconItemChanged(uint32_t itemId);
void UiIconItemForget(uint32_t itemId);
// The caches' sizes and contents (item, PvP item, PvP upgrade, skill).
const CUiIconCache& UiIconGetCache(uint32_t which);

// Image lists of 56 x 56 icon cells: options bit 0 gives the lists whose
// cells are drawn like interface textures.
HFrameImageList UiIconListCreate(uint32_t capacity, uint32_t options);
// A skill icon in a cell, with its frame. Options: bit 0 greyed, bit 2 the
// empty slot, bit 3 mark 3, bit 4 mark 4; skill 0 shows the empty frame.
void UiIconSetSkill(HFrameImageList list, uint32_t cell, uint32_t skill, uint32_t options);
// The texture of a named file in a cell, with the normal frame over it.
void UiIconSetFile(HFrameImageList list, uint32_t cell, const char16_t* name);
// 1 when a skill's icon carries the elite mark (flag 4 of byte 16 of its row).
uint32_t UiIconSkillIsMarked(uint32_t skill);
