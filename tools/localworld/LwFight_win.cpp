#include "LwFight_win.h"

#include <windows.h>

#include <algorithm>

namespace {

// The character-type rows of the monsters (their keys are 0x20000000 + row).
constexpr uint32_t kRowWolf = 1, kRowBrute = 2;
// The monsters' models: the content set's wolf and stone golem.
constexpr uint32_t kWolfModel = 0x3440, kBruteModel = 0x3441;
constexpr uint32_t kAllegianceFoe = 3;

TsFightType pType(uint32_t row, uint32_t model, uint32_t level) {
    TsFightType t{row, {}};
    t.words[0] = model;  // model file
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

// In the explorable area only (fights are not fought in outposts): a wolf
// west of the start and a stronger brute south-west of it.
void LwFightAddMonsters(const TsWorldMap& map, std::vector<TsWorldAgent>* agents, CTsFight* fight,
                        uint32_t playerHealthMax) {
    fight->playerHealthMax = playerHealthMax;
    if (map.instanceType != 1) return;
    const float x = map.start[0], y = map.start[1];
    agents->push_back(pMonster(20, kRowWolf, x - 700.0f, y - 150.0f, 2, u"Grey Wolf"));
    agents->push_back(pMonster(21, kRowBrute, x - 450.0f, y - 1250.0f, 4, u"Stone Brute"));
    fight->types = {pType(kRowWolf, kWolfModel, 2), pType(kRowBrute, kBruteModel, 4)};
    // The brute's blows take a quarter of the character's health: alone, the
    // character loses a first fight (and gets up at the start) but not a
    // second; with its heroes striking too it wins the first.
    fight->monsters = {{20, 90, 6}, {21, 160, playerHealthMax / 4 + 1}};
}

// ---- Wandering ------------------------------------------------------------------

// The wolf walks a round of three points about where it stands; a fight
// halts it (CTsFight), and it walks on when it wins.
void LwFightLetWander(std::vector<TsWorldAgent>* agents) {
    for (TsWorldAgent& a : *agents) {
        if (a.key != 0x20000000u + kRowWolf) continue;
        a.round = {{a.x + 160.0f, a.y + 60.0f}, {a.x + 40.0f, a.y - 140.0f}, {a.x, a.y}};
    }
}

// ---- The fight's skill ----------------------------------------------------------

void LwFightGiveSkills(CTsFight* fight, CTsCharSheet* sheet) {
    // 2 s of casting, 20 points, the dart's projectile (the game rules'
    // effect 100) flying at 600 units a second to targets within 1000.
    fight->skills = {{kLwFightDart, 2000, 20, 100, 1000.0f, 600.0f}};
    if (std::find(sheet->learned.begin(), sheet->learned.end(), kLwFightDart) ==
        sheet->learned.end())
        sheet->learned.push_back(kLwFightDart);
    if (std::find(std::begin(sheet->bar), std::end(sheet->bar), kLwFightDart) ==
        std::end(sheet->bar))
        sheet->bar[7] = kLwFightDart;
    // The sheet's own check, made before it answers the use: the skill on
    // the bar, recharged, and the energy it costs (times are GetTickCount's,
    // as the sheet's service keeps them).
    fight->mayUse = [sheet](uint32_t, uint32_t skill) {
        const TsSkillRule* rule = TsSvcCharSkill(skill);
        const uint32_t now = GetTickCount();
        for (uint32_t slot = 0; slot < 8 && rule; ++slot) {
            if (sheet->bar[slot] != skill) continue;
            return sheet->readyAt[slot] <= now &&
                   sheet->Vital(0, now) + 1e-6f >= float(rule->energy) / float(sheet->energyMax);
        }
        return false;
    };
}
