#include "LwParty_win.h"

#include <algorithm>

namespace {

constexpr uint32_t kRowHenchman = 12;
// The content set has no henchman figure: they wear the merchant's model, as the heroes do.
constexpr uint32_t kHenchmanModel = 0x3442;
constexpr uint32_t kAllegianceAlly = 1;

}  // namespace

std::unique_ptr<CTsParty> LwPartyAdd(const TsWorldMap& map, std::vector<TsWorldAgent>* agents,
                                     CTsFight* fight, CTsHeroes* heroes, TsPartyBook* book) {
    auto party = std::make_unique<CTsParty>(book);
    party->henchmen = {{kLwHenchmanFirst, u"Gwen Marr", 3, 10},
                       {kLwHenchmanFirst + 1, u"Oskar Dunn", 1, 10},
                       {kLwHenchmanFirst + 2, u"Sela Brook", 5, 10}};
    party->forHire = map.instanceType == 0;
    for (const TsHero& h : heroes->heroes)
        if (h.heroId != 0) party->heroes.push_back({h.agent, h.heroId});
    TsFightType t{kRowHenchman, {}};
    t.words[0] = kHenchmanModel;
    t.words[4] = 0x10;  // the record's flags: a henchman
    t.words[7] = 10;
    fight->types.push_back(t);
    const float x = map.start[0], y = map.start[1];
    for (size_t i = 0; i < party->henchmen.size(); ++i) {
        const TsPartyHenchman& h = party->henchmen[i];
        const bool hired =
            std::find(book->hired.begin(), book->hired.end(), h.agent) != book->hired.end();
        // In the outpost all of them, in a row west of the start; elsewhere the hired
        // ones, behind the character.
        if (!party->forHire && !hired) continue;
        TsWorldAgent a;
        a.id = h.agent;
        a.key = 0x20000000u + kRowHenchman;
        a.allegiance = kAllegianceAlly;
        a.x = party->forHire ? x - 260.0f : x - 40.0f * float(i);
        a.y = party->forHire ? y + 60.0f - 80.0f * float(i) : y - 200.0f;
        a.fx = 1.0f;
        a.fy = 0.0f;
        a.level = h.level;
        a.primary = h.primary;
        a.name = h.name;
        agents->push_back(a);
        if (!party->forHire) {
            TsHero follower{0, h.agent};
            follower.henchman = true;
            heroes->heroes.push_back(follower);
        }
    }
    return party;
}
