/*
 * Builds the encoded texts for item names, money and materials, and keeps two tables: a name per
 * item id and an equip class per item type. Both live in one State that pS creates on first use
 * and ItemNameShutdown replaces with a fresh one. Names are cleaned and cut when stored, so
 * ItCliItemGetName only has to look one up and wrap it as a literal.
 */
#include "client/game/ItemName.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>

#include "Base/rtl/Log.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kTextLiteral = 8, kTagString = 7;
constexpr uint32_t kTagNumber1 = 1, kTagText1 = 10;
// Money: units below a thousand; thousands and a remainder below 10, below
// 100, and from 100.
constexpr uint32_t kTextMoneyUnits = 2498, kTextMoneyPad2 = 2499, kTextMoneyPad1 = 2500,
                   kTextMoneyGroup = 2501;

struct State {
    uint8_t classes[ITEM_NAME_TYPES];
    std::unordered_map<uint32_t, std::u16string> names;
    // Without this loop the array would hold indeterminate bytes, and a type that was never set
    // has to read as ITEM_NAME_CLASS_NONE.
    State() {
        for (uint8_t& c : classes) c = ITEM_NAME_CLASS_NONE;
    }
};

State& pS() {
    static State s;
    return s;
}

ConstEncodedText pLiteral(const std::u16string& s) { return ItemNameEncodeLiteral(s.c_str()); }

// A format with a single %u ignores b, as printf permits for surplus arguments. The widening works
// character by character, which suits digits and plain ASCII.
std::u16string pDigits(const char* format, uint32_t a, uint32_t b) {
    char narrow[24];
    std::snprintf(narrow, sizeof narrow, format, a, b);
    std::u16string out;
    for (const char* c = narrow; *c; ++c) out.push_back(char16_t(*c));
    return out;
}

}  // namespace

ConstEncodedText ItemNameEncodeLiteral(const char16_t* text) {
    const ConstTextParam p{kTagString, 0, text, nullptr};
    return ConstTextEncode(kTextLiteral, &p, 1);
}

void ItemNameSetTypeClass(uint32_t type, uint32_t equipClass) {
    // ITEM_NAME_CLASS_NONE is allowed, so a type's class can be taken back.
    if (type >= ITEM_NAME_TYPES || equipClass > ITEM_NAME_CLASS_NONE) {
        LogPrintfA(kLogError, "ItemName: class %u of type %u ignored", equipClass, type);
        return;
    }
    pS().classes[type] = uint8_t(equipClass);
}

uint32_t ItemNameTypeGetClass(uint32_t type) {
    return type < ITEM_NAME_TYPES ? pS().classes[type] : ITEM_NAME_CLASS_NONE;
}

// Also resets the type classes, so they must be set again before further use.
void ItemNameShutdown() { pS() = State(); }

void ItemNameSet(uint32_t itemId, const char16_t* name) {
    State& s = pS();
    if (!name || !name[0]) {
        s.names.erase(itemId);
        return;
    }
    // Cleaning can leave nothing, so emptiness is tested again; the map never holds an empty name.
    std::u16string kept = ItemNameCleanText(name, ITEM_NAME_CHARS);
    if (kept.empty())
        s.names.erase(itemId);
    else
        s.names[itemId] = std::move(kept);
}

std::u16string ItemNameCleanText(const char16_t* text, uint32_t limit) {
    constexpr char16_t kFirstCharacter = 10;  // the encoded texts' first character word
    std::u16string kept;
    // The limit counts kept characters, not those read: codes 5, 'A', 'B', 'C' with limit 2 give
    // "AB". A null text gives an empty string.
    for (uint32_t i = 0; text && text[i] && kept.size() < limit; ++i)
        if (text[i] >= kFirstCharacter) kept.push_back(text[i]);
    return kept;
}

ConstEncodedText ItCliItemGetName(uint32_t itemId, uint32_t flags, uint32_t quantity) {
    if (!ItCliItemExists(itemId)) {
        LogPrintfA(kLogError, "ItemName: no item %u to name", itemId);
        return nullptr;
    }
    const auto found = pS().names.find(itemId);
    const std::u16string name = found != pS().names.end() ? found->second : u"Item";
    // The quantity is the caller's, not looked up: 5 gives "5 Item" for an unnamed item, while 0
    // and 1 show no number.
    if ((flags & ITEM_NAME_QUANTITY) && quantity > 1)
        return pLiteral(pDigits("%u ", quantity, 0) + name);
    return pLiteral(name);
}

ConstEncodedText ItemNameFormatMoney(uint32_t amount, uint32_t flag) {
    (void)flag;
    if (amount < 1000) {
        const ConstTextParam units{kTagNumber1, amount, nullptr, nullptr};
        return ConstTextEncode(kTextMoneyUnits, &units, 1);
    }
    // The thousands as money themselves (so every group is separated), then
    // the remainder padded to three digits by the text chosen for its size.
    const uint32_t rest = amount % 1000;
    // The recursion ends because each step divides by 1000: 1234567 leaves 567 and formats 1234,
    // which leaves 234 and formats 1.
    const ConstTextParam params[] = {{kTagText1, 0, nullptr, ItemNameFormatMoney(amount / 1000, 0)},
                                     {kTagNumber1, rest, nullptr, nullptr}};
    // 1005 leaves 5 and takes kTextMoneyPad2, 1045 takes kTextMoneyPad1, and 1234 needs no
    // padding.
    const uint32_t text = rest < 10    ? kTextMoneyPad2
                          : rest < 100 ? kTextMoneyPad1
                                       : kTextMoneyGroup;
    return ConstTextEncode(text, params, 2);
}

ConstEncodedText ItCliMaterialGetName(uint32_t material) {
    // The table may have fewer rows than the constant allows, so both bounds must hold before the
    // row is read.
    if (material >= ITEM_MATERIAL_NONE ||
        material >= ConstTableRowCount(CONST_TABLE_ITEM_MATERIAL)) {
        LogPrintfA(kLogError, "ItemName: material %u has no name", material);
        return nullptr;
    }
    return ConstTextEncode(ConstItemGetMaterial(material)[0], nullptr, 0);
}
