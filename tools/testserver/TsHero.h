#pragma once
// The game server's side of the party's heroes (docs/game-protocol.md, 0x25a
// and 0x25b): each hero is an allied character agent that follows the
// controlled character and fights beside it. On entering its record (0x25a:
// hero id, agent, behaviour, flag, target) and its health (0x220) are sent.
// The hero commander's orders are answered as the authority: behaviour (0x18
// {agent, behaviour 0-2}) and target (0x19 {agent, target}) change the record
// and send it again; a bundle to drop (0x1A) is refused and logged, for
// these heroes carry none. Each hero has a skill bar (0x22c for its eight
// slots on entering): 0x1d {agent, slot} switches a slot off or on (0x22f);
// 0x21 {agent, skill, copy, target} uses a skill of its bar that has
// recharged (0x22d): one the fight casts at a foe on the monster standing
// that is its target (CTsFight::Cast), any other on the hero itself (its
// effect, 0x232, ends with 0x233); 0x22 {agent, skill, copy} breaks off the
// hero's cast of that skill (0x261 interrupted). Orders the bar cannot take
// are logged and refused. A hero fights (behaviour 0) or guards (1) by joining the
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
#include "TsSvcChar.h"
#include "TsWorld.h"

const TsProtocol& TsHeroProtocol();
std::vector<uint8_t> TsHeroRecord(uint32_t hero, uint32_t agent, uint32_t inventory,
                                  uint32_t behaviour, float flagX, float flagY, uint32_t target);
std::vector<uint8_t> TsHeroLeft(uint32_t hero);
std::vector<uint8_t> TsHeroPet(uint32_t pet, uint32_t owner, uint32_t nameText, uint32_t behaviour,
                               uint32_t target);
std::vector<uint8_t> TsHeroPetLeft(uint32_t pet);
std::vector<uint8_t> TsHeroPool(uint32_t hero, uint32_t agent, uint32_t level, uint32_t primary,
                                uint32_t secondary, uint32_t flags, const std::u16string& name);

// A hero of the party, or (hero id 0) a pet that follows its owner: its
// record is 0x264 {pet, owner, name text, behaviour, target}, sent on
// entering and whenever an order (0x18, 0x19 on the pet's agent) changes it.
struct TsHero {
    uint32_t heroId;
    uint32_t agent;
    uint32_t owner = 0;      // a pet's owner agent (0: the controlled character)
    uint32_t nameText = 0;   // a pet's name, a text id (0 none)
    bool henchman = false;   // a hired henchman (hero id 0): the party names it, no record
    uint32_t behaviour = 0;  // 0 fight, 1 guard, 2 avoid
    uint32_t target = 0;     // the commanded target, 0 none
    uint32_t nextSwing = 0;
    // The pool record (0x25f), sent before the record in play.
    std::u16string name = {};
    uint32_t level = 20, primary = 1, secondary = 0;
    // Its skill bar (skill ids, 0 empty), the slots switched off (bit per
    // slot) and when each slot has recharged (the world's clock).
    uint32_t bar[8] = {};
    uint32_t disabled = 0;
    uint32_t readyAt[8] = {};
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
    void pUseSkill(CTsWorld& world, TsHero& h, uint32_t skill, uint32_t target);
    void pCancelSkill(CTsWorld& world, TsHero& h, uint32_t skill);
    CTsFight* m_fight;
    // The effects of the heroes' own skills: {id, agent, ends at}.
    struct Effect {
        uint32_t id, agent, endsAt;
    };
    std::vector<Effect> m_effects;
    uint32_t m_nextEffect = 0x100000;  // apart from the character sheet's ids
};
