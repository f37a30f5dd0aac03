/*
 * Puts a crafter and a collector into an outpost and builds the service behind their windows.
 * LwCraftAdd appends each figure to three lists: the map's agents, the fight's character types and
 * the dialogues. LwCraftService then ties offers to the same agent ids and answer codes, so the
 * two functions must agree on those constants.
 */
#include "LwCraft_win.h"

namespace {

constexpr uint32_t kCrRowCrafter = 9;
constexpr uint32_t kCrCrafterModel = 0x3442;  // the content set's only NPC figure
constexpr uint32_t kCrAllegianceNpc = 6;
constexpr uint32_t kCrOptionPlain = 0, kCrOptionButton = 12;

// A literal text as the game server sends texts: text 8 ("%str1%").
std::u16string pCrLiteral(const std::u16string& chars) {
    return std::u16string(u"\x108\x107") + chars + u"\x1";
}

void pCrAddCollector(const TsWorldMap& map, std::vector<TsWorldAgent>* agents, CTsFight* fight,
                     CTsNpc* npc) {
    constexpr uint32_t kRowCollector = 10;
    TsWorldAgent a;
    a.id = kLwCraftCollector;
    // The low part of the key is the type row, here 0x2000000A for row 10, so it has to match the
    // row pushed to fight->types below.
    a.key = 0x20000000u + kRowCollector;
    a.allegiance = kCrAllegianceNpc;
    // Beside the way from the start to the gate, facing the crafter across it.
    a.x = map.start[0] + 150.0f;
    a.y = map.start[1] + 200.0f;
    a.fx = 0.0f;
    a.fy = -1.0f;
    a.level = 10;
    a.name = u"Collector Odo";
    agents->push_back(a);
    TsFightType t{kRowCollector, {}};
    t.words[0] = kCrCrafterModel;
    t.words[4] = 0x10;
    t.words[7] = a.level;
    fight->types.push_back(t);
    // One page with two answers; the first carries the code that LwCraftService hands to the
    // collector's offers.
    npc->npcs.push_back(
        {a.id,
         {{pCrLiteral(u"The forge eats iron faster than the mines give it."),
           {{kCrOptionPlain, kLwCraftCollectAnswer, kTsNpcEnd, pCrLiteral(u"What do you collect?")},
            {kCrOptionButton, 0x8d, kTsNpcEnd, pCrLiteral(u"Farewell.")}}}}});
}

}  // namespace

void LwCraftAdd(const TsWorldMap& map, std::vector<TsWorldAgent>* agents, CTsFight* fight,
                CTsNpc* npc) {
    // Any nonzero instance type leaves all three lists untouched, the collector included.
    if (map.instanceType != 0) return;  // the crafter works in the outpost
    TsWorldAgent a;
    a.id = kLwCraftCrafter;
    a.key = 0x20000000u + kCrRowCrafter;
    a.allegiance = kCrAllegianceNpc;
    // With the start at (0, 0) the crafter stands at (-150, 200) and the collector at (150, 200).
    a.x = map.start[0] - 150.0f;
    a.y = map.start[1] + 200.0f;
    a.fx = 0.0f;
    a.fy = -1.0f;
    a.level = 10;
    a.name = u"Crafter Brenna";
    agents->push_back(a);
    TsFightType t{kCrRowCrafter, {}};
    t.words[0] = kCrCrafterModel;
    t.words[4] = 0x10;  // the character talks
    t.words[7] = a.level;
    fight->types.push_back(t);
    npc->npcs.push_back(
        {a.id,
         {{pCrLiteral(u"Bring me cloth, iron and wood, and a little gold, and I will make you "
                      u"something that lasts."),
           {{kCrOptionPlain, kLwCraftAnswer, kTsNpcEnd, pCrLiteral(u"Make something for me.")},
            {kCrOptionButton, 0x8b, kTsNpcEnd, pCrLiteral(u"Farewell.")}}}}});
    pCrAddCollector(map, agents, fight, npc);
}

std::unique_ptr<CTsCraft> LwCraftService(CTsItems* items, const CTsNpc* npc,
                                         std::vector<TsCraftRow> rows) {
    auto craft = std::make_unique<CTsCraft>(
        items, TsCraftCrafterOffers(kLwCraftCrafter, kLwCraftAnswer), std::move(rows));
    craft->collector = TsCraftCollectorOffers(kLwCraftCollector, kLwCraftCollectAnswer);
    // A raw pointer is kept, so the dialogue object must live as long as the service uses it.
    craft->npc = npc;
    return craft;
}
