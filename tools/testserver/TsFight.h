#pragma once
// The game server's side of fights (docs/game-protocol.md, codes 0x250-0x27f):
// the character-type rows of the map's monsters, and a small deterministic
// fight. Attacking a monster (45, or a skill used on it) makes the
// controlled character close in (the world walks it), then both sides swing
// on a fixed rhythm of the world's clock: each swing is an attack (0x251),
// its hit (0x252) and the health change it makes (0x254); a monster at zero
// health dies (0x255, the dead bit). Written from the protocol page, apart
// from the client (see tools/README.md).
//
//   CTsFight fight;
//   fight.types.push_back({row, words});  fight.monsters.push_back({agent, 100, 8});
//   world.AddService(&fight);   // before world.Enter; its agents are the world's

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TsMsgTable.h"
#include "TsWorld.h"

// The fight messages to the client.
const TsProtocol& TsFightProtocol();

// Packed forms of the messages.
std::vector<uint8_t> TsFightCharType(uint32_t row, const std::array<uint32_t, 12>& words);
std::vector<uint8_t> TsFightAttack(uint32_t agent, uint32_t target, uint32_t value);
std::vector<uint8_t> TsFightHit(uint32_t agent);
std::vector<uint8_t> TsFightActionEnd(uint32_t agent);
std::vector<uint8_t> TsFightHealth(uint32_t agent, uint32_t source, float change, uint32_t skill,
                                   uint32_t flags);
std::vector<uint8_t> TsFightState(uint32_t agent, uint32_t flags);
std::vector<uint8_t> TsFightAllegiance(uint32_t agent, uint32_t allegiance);
std::vector<uint8_t> TsFightAttackTiming(uint32_t agent, float periodS, float speed);
std::vector<uint8_t> TsFightCast(uint32_t agent, uint32_t target, uint32_t skill, float seconds);
std::vector<uint8_t> TsFightCastEnd(uint32_t agent, uint32_t skill, uint32_t interrupted);
std::vector<uint8_t> TsFightProjectile(uint32_t agent, float x, float y, uint32_t plane,
                                       float flightS, uint32_t effect, uint32_t tag);
std::vector<uint8_t> TsFightProjectileHit(uint32_t agent, uint32_t tag);
std::vector<uint8_t> TsFightBundle(uint32_t agent, uint32_t item);

constexpr uint32_t kTsStateDead = 0x10;

struct TsFightType {
    uint32_t row;
    std::array<uint32_t, 12> words;
};
struct TsFightMonster {
    uint32_t agent;
    uint32_t healthMax;   // points
    uint32_t damage;      // points one of its hits takes
    uint32_t health = 0;  // set to healthMax on entering
};

// A skill cast at a foe: its activation, then a projectile that flies to the
// target (or, without an effect, the blow lands as the cast ends).
struct TsFightSkill {
    uint32_t skill;
    uint32_t activationMs;
    uint32_t damage;  // points
    uint32_t effect;  // the projectile's effect id, 0 none
    float range;      // the farthest target
    float speed;      // of the projectile, units a second
};

class CTsFight : public ITsWorldService {
public:
    std::vector<TsFightType> types;
    std::vector<TsFightMonster> monsters;
    uint32_t playerHealthMax = 100;  // the controlled character's, as its sheet sends it
    uint32_t playerDamage = 30;      // points one of its hits takes
    uint32_t swingMs = 1500;         // the rhythm of both sides' swings
    float periodS = 1.25f;           // the swing's animation time, reported to the client
    float reach = 90.0f;             // the distance a swing reaches

    void OnEnter(CTsWorld& world) override;
    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;
    void OnTick(CTsWorld& world, uint32_t ms) override;
    void OnPlayerWalks(CTsWorld& world) override;

    uint32_t Target() const { return m_target; }
    const TsFightMonster* Monster(uint32_t agent) const;
    uint32_t PlayerHealth() const { return m_playerHealth; }

    // ---- Death and what it leaves ----
    // A monster died (after its 0x255): what it gives (experience, loot).
    std::function<void(CTsWorld&, const TsFightMonster&, float x, float y)> onKill;
    // A character killed by a monster's blow (0x255) gets up at the map's
    // start this long after (0x201, 0x255 cleared, 0x254 to full health).
    uint32_t resurrectMs = 4000;
    bool PlayerDead() const { return m_dead; }

    // ---- Blows of the character's allies (heroes) ----
    // An ally's blow on a monster standing: its swing as the character's
    // (0x257 before its first, 0x251, 0x252, 0x254); at zero the monster dies
    // as by the character's blows. False when the target is no monster
    // standing or either agent is missing.
    bool Strike(CTsWorld& world, uint32_t from, uint32_t target, uint32_t damage);

    // ---- Casts ----
    // The skills cast at foes. A use (0x2e, 0x4d) of one on a monster
    // standing begins its cast when the target is in range, else the
    // character walks into range first: 0x230 casting and 0x260 at the
    // start, 0x261 and 0x230 cleared after the activation, then 0x262 (the
    // projectile; its flight time is the distance over its speed); on
    // arrival 0x263 and the damage (0x254 with the skill), and the struck
    // monster joins the fight. A move or another use interrupts the cast
    // (0x261 interrupted).
    std::vector<TsFightSkill> skills;
    // Whether the user's sheet takes the use (on the bar, recharged, energy);
    // none: every use is taken.
    std::function<bool(uint32_t agent, uint32_t skill)> mayUse;
    const TsFightSkill* Skill(uint32_t skill) const;
    // A cast by any of the character's side (a hero's order): false when the
    // skill is none of the fight's or the target no monster standing.
    bool Cast(CTsWorld& world, uint32_t caster, uint32_t skill, uint32_t target);
    // The caster's cast under way ends, interrupted; false when none.
    bool Interrupt(CTsWorld& world, uint32_t caster);
    bool Casting(uint32_t caster) const;
    // The skill of the caster's cast under way, 0 none.
    uint32_t CastSkill(uint32_t caster) const;

private:
    TsFightMonster* pMonster(uint32_t agent);
    void pSend(CTsWorld& world, const std::vector<uint8_t>& m, const std::string& line);
    void pBegin(CTsWorld& world, uint32_t target);
    void pSwing(CTsWorld& world, TsWorldAgent& from, TsWorldAgent& to, float change);
    uint32_t m_target = 0;
    uint32_t m_nextSwing = 0, m_nextBack = 0;
    uint32_t m_playerHealth = 0;
    std::vector<uint32_t> m_timed;  // agents whose attack timing was sent

    // ---- Death and what it leaves ----
    void pPlayerDies(CTsWorld& world, TsWorldAgent& own);
    void pResurrect(CTsWorld& world);
    bool m_dead = false;
    uint32_t m_resurrectAt = 0;
    // The round the monster fought walked before the fight, walked again
    // when it wins.
    std::vector<std::vector<float>> m_round;

    // ---- Casts ----
    struct CastUnderWay {
        uint32_t caster, target, skill;
        uint32_t phase;  // 0 walking into range, 1 casting, 2 flying
        uint32_t at;     // the clock when the phase ends (casting, flying)
        uint32_t tag;
    };
    void pCastTick(CTsWorld& world);
    void pCastStart(CTsWorld& world, CastUnderWay& c, const TsFightSkill& s);
    void pLand(CTsWorld& world, const CastUnderWay& c, const TsFightSkill& s);
    std::vector<CastUnderWay> m_casts;
    uint32_t m_nextTag = 1;
};
