#include "LwFight_win.h"

namespace {

// The character-type rows of the monsters (their keys are 0x20000000 + row).
constexpr uint32_t kRowWolf = 1, kRowBrute = 2;
// The monsters' model: the small test quad of the content set.
constexpr uint32_t kMonsterModel = 0x3401;
constexpr uint32_t kAllegianceFoe = 3;

TsFightType pType(uint32_t row, uint32_t level) {
    TsFightType t{row, {}};
    t.words[0] = kMonsterModel;  // model file
    t.words[7] = level;
    return t;
}

TsWorldAgent pMonster(uint32_t id, uint32_t row, float x, float y, uint32_t level,
                      const char16_t* name) {
    TsWorldAgent a;
    a.id = id;
    a.key = 0x20000000u + row;
    a.allegiance = kAllegianceFoe;
    a.x = x;
    a.y = y;
    a.fx = -1.0f;
    a.fy = 0.0f;
    a.level = level;
    a.name = name;
    return a;
}

}  // namespace

// A wolf north-east of the start and a stronger brute south-east of it,
// both west of the field's wall.
void LwFightAddMonsters(std::vector<TsWorldAgent>* agents, CTsFight* fight,
                        uint32_t playerHealthMax) {
    agents->push_back(pMonster(20, kRowWolf, -700.0f, 450.0f, 2, u"Grey Wolf"));
    agents->push_back(pMonster(21, kRowBrute, -450.0f, -650.0f, 4, u"Stone Brute"));
    fight->types = {pType(kRowWolf, 2), pType(kRowBrute, 4)};
    fight->monsters = {{20, 90, 6}, {21, 160, 10}};
    fight->playerHealthMax = playerHealthMax;
}
