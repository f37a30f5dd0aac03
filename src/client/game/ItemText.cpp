#include "client/game/ItemText.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "Base/rtl/Log.h"
#include "client/game/ConstMission.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

constexpr uint32_t kPvpItems = 340;

struct State {
    std::unordered_map<uint32_t, std::u16string> descriptions;
    uint32_t storagePanes = 0;
};

State& pS() {
    static State s;
    return s;
}

void pClear(ConstEncodedText* name, ConstEncodedText* description) {
    if (name) *name = nullptr;
    if (description) *description = nullptr;
}

}  // namespace

void ItemTextSetDescription(uint32_t itemId, const char16_t* text) {
    State& s = pS();
    if (!text || !text[0]) {
        s.descriptions.erase(itemId);
        return;
    }
    std::u16string kept = ItemNameCleanText(text, ITEM_DESCRIPTION_CHARS);
    if (kept.empty())
        s.descriptions.erase(itemId);
    else
        s.descriptions[itemId] = std::move(kept);
}

void ItemTextShutdown() { pS() = State(); }

ConstEncodedText ItCliItemGetDescription(uint32_t itemId, uint32_t flags, uint32_t extra) {
    (void)flags;
    (void)extra;
    if (!ItCliItemExists(itemId)) return nullptr;
    const auto found = pS().descriptions.find(itemId);
    return found != pS().descriptions.end() ? ItemNameEncodeLiteral(found->second.c_str())
                                            : nullptr;
}

uint32_t ItCliItemGetTexts(uint32_t itemId, uint32_t flags, uint32_t quantity, uint32_t level,
                           ConstEncodedText* name, ConstEncodedText* description) {
    pClear(name, description);
    if (!ItCliItemExists(itemId)) {
        LogPrintfA(kLogError, "ItemText: no item %u to describe", itemId);
        return 0;
    }
    // The kept description names no requirement, so the owner's level
    // changes nothing yet.
    (void)level;
    if (name) *name = ItCliItemGetName(itemId, flags, quantity);
    if (description) *description = ItCliItemGetDescription(itemId, flags, 0);
    return 1;
}

uint32_t ItCliItemGetNameAndDescription(uint32_t itemId, uint32_t flags, uint32_t quantity,
                                        ConstEncodedText* name, ConstEncodedText* description) {
    return ItCliItemGetTexts(itemId, flags, quantity, 0, name, description);
}

uint32_t ItCliPvpItemGetTexts(uint32_t index, uint32_t flags, ConstEncodedText* name,
                              ConstEncodedText* description) {
    (void)flags;
    pClear(name, description);
    if (index >= kPvpItems) {
        LogPrintfA(kLogError, "ItemText: PvP item %u out of range", index);
        return 0;
    }
    const uint32_t nameText = ConstItemPvpGetItem(index)->words[1];
    if (!nameText) return 0;
    if (name) *name = ConstTextEncode(nameText, nullptr, 0);
    return 1;
}

uint32_t AcctCliUnlockGetTexts(uint32_t unlockId, uint32_t flags, ConstEncodedText* name,
                               ConstEncodedText* description) {
    return ItCliPvpItemGetTexts(unlockId, flags, name, description);
}

uint32_t AcctCliUpgradeGetTexts(uint32_t upgrade, uint32_t flags, ConstEncodedText* name,
                                ConstEncodedText* description) {
    (void)flags;
    pClear(name, description);
    constexpr uint32_t kUpgrades = 390;
    if (upgrade >= kUpgrades) {
        LogPrintfA(kLogError, "ItemText: PvP upgrade %u out of range", upgrade);
        return 0;
    }
    const ConstPvpUpgradeRow* row = ConstItemPvpGetUpgrade(upgrade);
    if (!row || !row->words[1]) return 0;
    if (name) *name = ConstTextEncode(row->words[1], nullptr, 0);
    return 1;
}

uint32_t ItCliPvpItemGetRequirement(uint32_t index, uint32_t* attribute, uint32_t* value) {
    constexpr uint32_t kRequirementCode = 0x279;
    if (attribute) *attribute = 0;
    if (value) *value = 0;
    if (index >= kPvpItems) return 0;
    const ConstPvpItemRow* row = ConstItemPvpGetItem(index);
    if (!row || !row->modifiers) return 0;
    for (uint32_t i = 0; i < row->words[7]; ++i) {
        const uint32_t m = row->modifiers[i];
        if (((m >> 20) & 0x3FF) != kRequirementCode) continue;
        if (attribute) *attribute = (m >> 8) & 0x3FF;
        if (value) *value = m & 0xFF;
        return 1;
    }
    return 0;
}

void ItCliSetStoragePaneCount(uint32_t count) {
    if (count > ITEM_STORAGE_PANES_MAX) {
        LogPrintfA(kLogError, "ItemText: %u storage panes kept at %u", count,
                   ITEM_STORAGE_PANES_MAX);
        count = ITEM_STORAGE_PANES_MAX;
    }
    pS().storagePanes = count;
}

uint32_t ItCliGetStoragePaneCount() { return pS().storagePanes; }
