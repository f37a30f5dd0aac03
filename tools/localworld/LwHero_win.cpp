#include "LwHero_win.h"

namespace {

constexpr uint32_t kRowHero = 4, kRowPet = 5;
// The character's pet, a young wolf: the content set's wolf.
constexpr uint32_t kPetModel = 0x3440;
constexpr uint32_t kPetNameText = 6256;  // "Ash" (texts/english.txt)
// The content set has no hero figure: the heroes wear the merchant's model.
constexpr uint32_t kHeroModel = 0x3442;
constexpr uint32_t kAllegianceAlly = 1;

TsWorldAgent pHero(uint32_t id, float x, float y, const char16_t* name) {
    TsWorldAgent a;
    a.id = id;
    a.key = 0x20000000u + kRowHero;
    a.allegiance = kAllegianceAlly;
    a.x = x;
    a.y = y;
    a.level = 20;
    a.name = name;
    return a;
}

// The heroes' skill bars: the fight's dart, then three skills of the profession.
void pBars(CTsHeroes* heroes) {
    const uint32_t bars[2][4] = {{25, 9, 10, 11}, {25, 17, 18, 19}};
    for (size_t h = 0; h < 2; ++h)
        for (size_t s = 0; s < 4; ++s) heroes->heroes[h].bar[s] = bars[h][s];
}

}  // namespace

void LwHeroAdd(const TsWorldMap& map, std::vector<TsWorldAgent>* agents, CTsFight* fight,
               CTsHeroes* heroes) {
    const float x = map.start[0], y = map.start[1];
    agents->push_back(pHero(40, x - 60.0f, y - 80.0f, u"Brann Holt"));
    agents->push_back(pHero(41, x + 60.0f, y - 80.0f, u"Lira Vale"));
    TsFightType t{kRowHero, {}};
    t.words[0] = kHeroModel;
    t.words[7] = 20;
    fight->types.push_back(t);
    heroes->heroes = {{1, 40}, {2, 41}};
    heroes->heroes[0].name = u"Brann Holt";
    heroes->heroes[1].name = u"Lira Vale";
    heroes->heroes[1].primary = 2;
    pBars(heroes);
    // In the explorable area the character's pet follows it and fights
    // beside it (its commander window opens for it: 0x264).
    if (map.instanceType != 1) return;
    TsWorldAgent pet = pHero(42, x, y - 130.0f, u"Ash");
    pet.key = 0x20000000u + kRowPet;
    pet.level = 8;
    agents->push_back(pet);
    TsFightType p{kRowPet, {}};
    p.words[0] = kPetModel;
    p.words[7] = pet.level;
    fight->types.push_back(p);
    heroes->heroes.push_back({0, 42});
    heroes->heroes.back().nameText = kPetNameText;
}
