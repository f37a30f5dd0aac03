/*
 * Builds the texts item tooltips show, as encoded texts that nest inside one another. For an item,
 * ItCliItemGetTexts takes the name from ItCliItemGetName, wraps it in its rarity colour and lets
 * pCompose stack one description line under the other through pJoin. The PvP item and upgrade
 * lookups instead encode the name text their table row holds. Kept descriptions and the storage
 * pane count share one State, which ItemTextShutdown empties.
 */
#include "client/game/ItemText.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "Base/rtl/Log.h"
#include "client/game/ConstColor.h"
#include "client/game/ConstMission.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

// Both PvP item lookups test this bound before they ask for a row, so 339 is the last index they
// accept.
constexpr uint32_t kPvpItems = 340;

// The modifiers a description names (the game server's ids in the item
// record, docs/game-protocol.md) and the texts of their lines.
constexpr uint32_t kModDamage = 587;  // minimum in the low 16 bits, maximum in the high 16
constexpr uint32_t kModArmor = 600, kModHealth = 601, kModLevel = 602, kModValue = 606;
constexpr uint32_t kTextDamage = 60300, kTextArmor = 60301, kTextHealth = 60302,
                   kTextRequires = 60303, kTextRequiresUnmet = 60304, kTextLines = 60305,
                   kTextValue = 60306;
// A number parameter carries its value in the second field of ConstTextParam, a text parameter
// carries an encoded text in the fourth.
constexpr uint32_t kTagNumber1 = 1, kTagNumber2 = 2, kTagText1 = 10, kTagText2 = 11;
// The dye modifier (one colour a nibble from the lowest, ending at the first
// 0) names its colours on a line of its own; a dye item's own is not named.
constexpr uint32_t kModDye = 590, kTypeDye = 10;
constexpr uint32_t kTextDyed = 60430, kTextAnd = 60431;
// The rarity colours' texts by rarity 1-4: "<c=@ItemEnhance>%str1%</c>" and on.
constexpr uint32_t kTextRarity[] = {60441, 60442, 60443, 60444};
// Must equal the number of entries in kTextRarity, because rarity - 1 indexes that array.
constexpr uint32_t kRarityMax = 4;

struct State {
    // Holds no empty strings: a text that is empty, or is empty after cleaning, erases its entry
    // instead.
    std::unordered_map<uint32_t, std::u16string> descriptions;
    uint32_t storagePanes = 0;
};

State& pS() {
    static State s;
    return s;
}

// Runs before any check, so an early return leaves null texts and not the caller's old pointers.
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
    // Cleaning may leave nothing, as with a text made only of characters below 10, so emptiness is
    // tested a second time.
    std::u16string kept = ItemNameCleanText(text, ITEM_DESCRIPTION_CHARS);
    if (kept.empty())
        s.descriptions.erase(itemId);
    else
        s.descriptions[itemId] = std::move(kept);
}

// Also puts the storage pane count back to 0.
void ItemTextShutdown() { pS() = State(); }

namespace {

// The kept description of the server, null without one.
ConstEncodedText pKept(uint32_t itemId) {
    const auto found = pS().descriptions.find(itemId);
    return found != pS().descriptions.end() ? ItemNameEncodeLiteral(found->second.c_str())
                                            : nullptr;
}

// Appends a line under the lines so far (either may be null).
ConstEncodedText pJoin(ConstEncodedText above, ConstEncodedText line) {
    // With one side null the other comes back unchanged, so a first line gets no separator; with
    // both null the result is null, which is how an item without any line ends with a null
    // description.
    if (!above || !line) return above ? above : line;
    // Lines nest to the left: a, b and c become lines(lines(a, b), c).
    const ConstTextParam p[] = {{kTagText1, 0, nullptr, above}, {kTagText2, 0, nullptr, line}};
    return ConstTextEncode(kTextLines, p, 2);
}

// A caller with a single number passes 0 as the second.
ConstEncodedText pNumbers(uint32_t text, uint32_t a, uint32_t b) {
    const ConstTextParam p[] = {{kTagNumber1, a, nullptr, nullptr},
                                {kTagNumber2, b, nullptr, nullptr}};
    return ConstTextEncode(text, p, 2);
}

// The item must exist, as its record is read without a test; both public ways into pCompose check
// that first.
ConstEncodedText pDyeLine(uint32_t itemId) {
    int32_t v = 0;
    if (ItCliItemGetData(itemId)->type == kTypeDye ||
        !ItCliItemGetModifierById(itemId, kModDye, &v))
        return nullptr;
    ConstEncodedText names = nullptr;
    // For 0x0352 the colours are 2, 5 and 3, and the 0 in the fourth nibble ends the loop. For
    // 0x0305 only 5 is named, since the 0 after it ends the loop before 3 is reached.
    for (uint32_t n = 0; n < 4; ++n) {
        const uint32_t colour = (uint32_t(v) >> (4 * n)) & 0xF;
        if (!colour) break;
        const uint32_t text = colour < ITEM_DYE_COLORS ? ConstItemGetDyeName(colour) : 0;
        // A colour out of range or without a name text is passed over, and the colours after it
        // are still named.
        if (!text) continue;
        const ConstEncodedText name = ConstTextEncode(text, nullptr, 0);
        if (!names) {
            names = name;
            continue;
        }
        const ConstTextParam p[] = {{kTagText1, 0, nullptr, names}, {kTagText2, 0, nullptr, name}};
        names = ConstTextEncode(kTextAnd, p, 2);
    }
    if (!names) return nullptr;
    const ConstTextParam p{kTagText1, 0, nullptr, names};
    return ConstTextEncode(kTextDyed, &p, 1);
}

// The description: the modifier lines (damage, armour, health), the level
// required (marked unmet against a known owner's level below it), the
// server's text and the value in gold.
ConstEncodedText pCompose(uint32_t itemId, uint32_t level) {
    // v is reused by each lookup, so it may only be read once that lookup has succeeded.
    ConstEncodedText out = nullptr;
    int32_t v = 0;
    // A value of 0x000D0009 gives 9 to 13. Because v is signed, the maximum has to stay below
    // 0x8000 for the line to appear.
    if (ItCliItemGetModifierById(itemId, kModDamage, &v) && v > 0)
        out = pJoin(out, pNumbers(kTextDamage, uint32_t(v) & 0xFFFF, uint32_t(v) >> 16));
    if (ItCliItemGetModifierById(itemId, kModArmor, &v) && v > 0)
        out = pJoin(out, pNumbers(kTextArmor, uint32_t(v), 0));
    if (ItCliItemGetModifierById(itemId, kModHealth, &v) && v > 0)
        out = pJoin(out, pNumbers(kTextHealth, uint32_t(v), 0));
    if (ItCliItemGetModifierById(itemId, kModLevel, &v) && v > 0) {
        // Level 0 stands for an unknown owner and never marks the line. With 15 required, level 12
        // is unmet and level 15 is met.
        const bool unmet = level != 0 && level < uint32_t(v);
        out = pJoin(out, pNumbers(unmet ? kTextRequiresUnmet : kTextRequires, uint32_t(v), level));
    }
    out = pJoin(out, pDyeLine(itemId));
    out = pJoin(out, pKept(itemId));
    if (ItCliItemGetModifierById(itemId, kModValue, &v) && v > 0) {
        const ConstTextParam p{kTagText1, 0, nullptr, ItemNameFormatMoney(uint32_t(v), 0)};
        out = pJoin(out, ConstTextEncode(kTextValue, &p, 1));
    }
    return out;
}

}  // namespace

// Passes level 0, so the required level is never marked unmet. An unknown item gives null without
// a log line, unlike in ItCliItemGetTexts.
ConstEncodedText ItCliItemGetDescription(uint32_t itemId, uint32_t flags, uint32_t extra) {
    (void)flags;
    (void)extra;
    if (!ItCliItemExists(itemId)) return nullptr;
    return pCompose(itemId, 0);
}

uint32_t ItCliItemGetTexts(uint32_t itemId, uint32_t flags, uint32_t quantity, uint32_t level,
                           ConstEncodedText* name, ConstEncodedText* description) {
    pClear(name, description);
    if (!ItCliItemExists(itemId)) {
        LogPrintfA(kLogError, "ItemText: no item %u to describe", itemId);
        return 0;
    }
    if (name) *name = ItCliItemGetName(itemId, flags, quantity);
    int32_t rarity = 0;
    // Flags of 255 contain 0x20, so rarity 3 wraps the name in kTextRarity[2], text 60443. Rarity
    // 0, a negative one or one above 4 leaves the name as it is.
    if (name && *name && (flags & ITEM_TEXT_RARITY) &&
        ItCliItemGetModifierById(itemId, ITEM_MOD_RARITY, &rarity) && rarity > 0 &&
        uint32_t(rarity) <= kRarityMax) {
        const ConstTextParam p{kTagText1, 0, nullptr, *name};
        *name = ConstTextEncode(kTextRarity[rarity - 1], &p, 1);
    }
    if (description) *description = pCompose(itemId, level);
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
    // A row without a name text counts as a failure, even when the caller passed no name pointer.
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

// Both outputs are set to 0 before any check, so a result of 0 never leaves old values behind.
uint32_t ItCliPvpItemGetRequirement(uint32_t index, uint32_t* attribute, uint32_t* value) {
    constexpr uint32_t kRequirementCode = 0x279;
    if (attribute) *attribute = 0;
    if (value) *value = 0;
    if (index >= kPvpItems) return 0;
    const ConstPvpItemRow* row = ConstItemPvpGetItem(index);
    if (!row || !row->modifiers) return 0;
    // Word 7 of the row is the length of its modifier array.
    for (uint32_t i = 0; i < row->words[7]; ++i) {
        const uint32_t m = row->modifiers[i];
        // The mask leaves out bits 30 and 31. The word 0x27901109 has code 0x279 and gives
        // attribute 0x11 (17) and value 9.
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
