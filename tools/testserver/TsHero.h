#pragma once
// The game server's side of the party's heroes (docs/game-protocol.md, 0x25a
// and 0x25b): each hero is an allied character agent that follows the
// controlled character and fights beside it. On entering its record (0x25a:
// hero id, agent, behaviour, flag, target) and its health (0x220) are sent.
// The hero commander's orders are answered as the authority: behaviour (0x18
// {agent, behaviour 0-2}) and target (0x19 {agent, target}) change the record
// and send it again; a bundle to drop (0x1A) and the skill orders (0x1d,
// 0x21, 0x22) are refused and logged, for these heroes carry no bundle and
// no skill bar. A hero fights (behaviour 0) or guards (1) by joining the
// character's fight, with its own target first; avoiding (2) it only
// follows. Its blows go through CTsFight::Strike on the fight's rhythm.
// Written from the protocol page, apart from the client (see tools/README.md).
//
//   CTsHeroes heroes(&fight);
//   heroes.heroes = {{1, 40}, {2, 41}};   // their agents stand among the others
//   world.AddService(&heroes);

#include <cstdint>
#include <string>
#include <vector>

#include "TsFight.h"
#include "TsMsgTable.h"
#include "TsWorld.h"

const TsProtocol& TsHeroProtocol();
std::vector<uint8_t> TsHeroRecord(uint32_t hero, uint32_t agent, uint32_t inventory,
                                  uint32_t behaviour, float flagX, float flagY, uint32_t target);
std::vector<uint8_t> TsHeroLeft(uint32_t hero);
std::vector<uint8_t> TsHeroPool(uint32_t hero, uint32_t agent, uint32_t level, uint32_t primary,
                                uint32_t secondary, uint32_t flags, const std::u16string& name);

struct TsHero {
    uint32_t heroId;
    uint32_t agent;
    uint32_t behaviour = 0;  // 0 fight, 1 guard, 2 avoid
    uint32_t target = 0;     // the commanded target, 0 none
    uint32_t nextSwing = 0;
    // The pool record (0x25f), sent before the record in play.
    std::u16string name = {};
    uint32_t level = 20, primary = 1, secondary = 0;
};

class CTsHeroes : public ITsWorldService {
public:
    explicit CTsHeroes(CTsFight* fight) : m_fight(fight) {}
    std::vector<TsHero> heroes;
    uint32_t healthMax = 480;
    uint32_t damage = 15;   // points one blow takes
    float reach = 90.0f;    // the distance a blow reaches
    float follow = 200.0f;  // farther from the character than this, a hero walks after it
    uint32_t swingMs = 1500;

    void OnEnter(CTsWorld& world) override;
    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;
    void OnTick(CTsWorld& world, uint32_t ms) override;

private:
    TsHero* pFind(uint32_t agent);
    void pReport(CTsWorld& world, const TsHero& h);
    CTsFight* m_fight;
};
