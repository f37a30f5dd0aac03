#include "LwHero_win.h"

namespace {

constexpr uint32_t kRowHero = 4;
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
}
