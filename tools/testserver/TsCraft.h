#pragma once
// The game server's crafter, salvage, upgrades and dyes for one character
// (messages 0x2a0-0x2a4 of docs/game-protocol.md, written here from that
// page, apart from the client). CTsCraft works on the character's items
// through its CTsItems; add it to the world before the items' service, so
// that it sees the crafter's transactions (type 3) first.
//
//   CTsItems items(inventory);             // TsCraftStock(&inventory) first
//   CTsCraft craft(&items, TsCraftCrafter(agent, answer));
//   world.AddService(&craft);  world.AddService(&items);

#include <cstdint>
#include <string>
#include <vector>

#include "TsAuthPeer.h"
#include "TsItems.h"
#include "TsMsgTable.h"
#include "TsNpc.h"
#include "TsWorld.h"

// What the peer sends of these messages (field layouts).
std::vector<TsMessageDef> TsCraftToClient();

constexpr uint32_t kTsCraftNoFormula = 1513;  // an item without a constant item row
constexpr uint32_t kTsCraftKind = 3;          // the crafter's vendor kind and transaction type
constexpr uint32_t kTsCraftWordsChars = 256;  // the collector's words, with the terminator
constexpr uint32_t kTsCraftListMax = 256;

TsPack TsCraftItemMsg(uint32_t item, uint32_t formula, uint32_t units);  // 0x2a0
// A vendor page that carries its list: kind, agent, word, open, wanted item, ids, words.
TsPack TsCraftListOpenMsg(uint32_t kind, uint32_t agent, uint32_t word, uint32_t open,
                          uint32_t wanted, const std::vector<uint32_t>& ids,
                          const std::u16string& words);                               // 0x2a1
TsPack TsCraftSalvageOfferMsg(uint32_t item, uint32_t c1, uint32_t c2, uint32_t c3);  // 0x2a2
TsPack TsCraftUpgradeStepMsg(uint32_t target, uint32_t component);                    // 0x2a3
TsPack TsCraftUpgradeOpenMsg(uint32_t target);                                        // 0x2a4

// Materials of the local world (the game rules' MATL rows): their item's
// material word.
constexpr uint32_t kTsCraftIron = 0, kTsCraftWood = 1, kTsCraftCloth = 2;

// A constant item row's crafting formula: gold a unit and the materials a
// unit needs. The game rules (tools/localworld gamerules.py FORMULAS) hold
// the same rows for the client.
struct TsCraftFormula {
    uint32_t index;
    uint32_t gold;
    std::vector<std::pair<uint32_t, uint32_t>> materials;  // {material, quantity a unit}
};
const std::vector<TsCraftFormula>& TsCraftFormulas();
const TsCraftFormula* TsCraftFindFormula(uint32_t index);

// What a salvage for materials gives: half of each material its formula
// needs for its units, at least 1 of each.
std::vector<std::pair<uint32_t, uint32_t>> TsCraftSalvageYield(const TsCraftFormula& f,
                                                               uint32_t units);
// A dye word after dyeing with these dye words in order: each colour (one
// per nibble from the lowest, ending at the first 0) shifted in from below,
// the last four kept.
uint32_t TsCraftDyeMix(const std::vector<uint32_t>& dyeWords);

// An item's constant row and crafting units, as the server knows them.
struct TsCraftRow {
    uint32_t item, formula, units;
};

// The crafter: the NPC, the answer (0x42) that opens its window, its offers
// (records in no bag) and their rows.
struct TsCraftCrafter {
    uint32_t agent = 0;
    uint32_t answer = 0;
    std::vector<TsItemsItem> offers;
    std::vector<TsCraftRow> rows;
};
TsCraftCrafter TsCraftCrafterOffers(uint32_t agent, uint32_t answer);

// A collector: the NPC, its answer (0x42), the wanted item (a sample record
// in no bag whose quantity is the count wanted; a carried item matches by
// its type and file id), its rewards (records in no bag) and its words
// (encoded). An exchange is the vendor transaction of type 2.
struct TsCraftCollector {
    uint32_t agent = 0;
    uint32_t answer = 0;
    TsItemsItem wanted;
    std::vector<TsItemsItem> rewards;
    std::u16string words;
};
constexpr uint32_t kTsCraftCollectKind = 2;
TsCraftCollector TsCraftCollectorOffers(uint32_t agent, uint32_t answer);

// The starting bags' additions: the materials' words on the crafting
// materials, a salvage kit of 5 uses, more cloth, an upgrade component for
// axes and two dyes; rows for the pieces that salvage into materials.
std::vector<TsCraftRow> TsCraftStock(TsItemsInventory* inventory);

// The five starting armour pieces as parts of the figure: their file ids
// become the composite ids of the local world's composite data (tools/cpsbuild
// ARMOUR_PIECES: 200 + 5 x profession + piece, vest, leggings, cap, boots,
// gloves) with the composite flag (bit 2); a profession of 11 or more keeps
// the item models.
constexpr uint32_t kTsCraftArmourFirst = 200, kTsCraftComposite = 0x4;
void TsCraftDress(TsItemsInventory* inventory, uint32_t profession);

// The modifiers the item client names (the tooltip): damage and dyes.
constexpr uint32_t kTsCraftModDamage = 587, kTsCraftModDye = 590, kTsCraftModFits = 603;
constexpr uint32_t kTsCraftModValue = 606, kTsCraftModRarity = 607;  // rarity: 1-4
// Item flags: an item carrying an upgrade component (salvage offers it).
constexpr uint32_t kTsCraftCarriesComponent = 0x10000;

class CTsCraft : public ITsWorldService {
public:
    CTsCraft(CTsItems* items, TsCraftCrafter crafter, std::vector<TsCraftRow> rows)
        : crafter(std::move(crafter)), m_items(items), m_rows(std::move(rows)) {
        m_rows.insert(m_rows.end(), this->crafter.rows.begin(), this->crafter.rows.end());
    }
    // The rows (0x2a0) of the items that have one, after the items' own entry.
    void OnEnter(CTsWorld& world) override;
    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;

    TsCraftCrafter crafter;
    TsCraftCollector collector;
    const CTsNpc* npc = nullptr;  // the dialogue that must be open for the answers
    // The offers' records (0x283, 0x2a0), then the crafter's page with its list (0x2a1).
    void OpenCrafter(CTsWorld& world);
    // The wanted item's and the rewards' records (0x283), then the collector's page (0x2a1).
    void OpenCollector(CTsWorld& world);
    const TsCraftRow* RowOf(uint32_t item) const;

private:
    // 84 {type 3}: gold and material stacks for the offer in the chosen quantity.
    bool Craft(CTsWorld& world, const std::vector<uint8_t>& m);
    // 81 or 84 {type 2}: matching stacks (with their quantities) for a reward.
    bool Collect(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& m);
    void Salvage(CTsWorld& world, uint32_t kit, uint32_t target);
    void SalvageMaterials(CTsWorld& world);
    void SalvageComponent(CTsWorld& world, uint32_t option);
    void UseKit(CTsWorld& world, uint32_t kit);
    void UpgradeQuery(CTsWorld& world, uint32_t target);
    void UpgradeAccept(CTsWorld& world);
    void Dye(CTsWorld& world, uint32_t target, const std::vector<uint32_t>& dyes);
    void Restack(CTsWorld& world, uint32_t item, uint32_t quantity);
    // A material stack comes to the bags: onto a carried stack of it, else new.
    void GiveMaterial(CTsWorld& world, uint32_t material, uint32_t quantity);
    void SendRecord(CTsWorld& world, const TsItemsItem& item, const std::string& why);
    void SetRow(uint32_t item, uint32_t formula, uint32_t units);

    CTsItems* m_items;
    std::vector<TsCraftRow> m_rows;
    bool m_open = false, m_collectorOpen = false;
    // The salvage under way: {kit, target}; 0 when none.
    uint32_t m_kit = 0, m_target = 0;
    // The upgrade under way: the target and its component, stepped once.
    uint32_t m_upgradeTarget = 0, m_component = 0;
    bool m_stepped = false;
    // An upgraded item keeps its component and what it was before.
    struct Upgraded {
        TsItemsItem before;
        TsItemsItem component;
    };
    std::vector<Upgraded> m_upgraded;
};
