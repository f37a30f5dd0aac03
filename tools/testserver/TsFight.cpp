/*
 * Runs the fights of a test world: it builds the fight messages, keeps the health of the monsters
 * and the character, and decides when blows and casts land. Requests enter through OnRequest,
 * which sets a target by pBegin or queues a cast by Cast; OnTick then moves both forward by the
 * world's clock. The character's fight is one target with two swing times, while casts wait in a
 * list and pass through phases 0 (walking into range), 1 (casting) and 2 (projectile in flight).
 * Blows and spells share the monsters' health, so either can end a fight. OnEnter must run before
 * the first tick, because it fills the health values.
 */
#include "TsFight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "TsAuthPeer.h"

namespace {

TsFieldDef V() { return {TsField::Value}; }
std::vector<TsFieldDef> Vs(size_t n) { return std::vector<TsFieldDef>(n, V()); }

// Floats travel as their IEEE bits in a 32-bit word, so 1.0 is sent as 0x3F800000.
uint32_t pBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

std::vector<uint8_t> pMsg(uint32_t code, std::initializer_list<uint32_t> words) {
    TsPack m(code);
    for (uint32_t w : words) m.Value(w);
    return m.Bytes();
}

float pDistance(const TsWorldAgent& a, const TsWorldAgent& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The agent turns to the other and stands (reported with 0x201).
void pFace(CTsWorld& world, TsWorldAgent& a, const TsWorldAgent& to) {
    const float d = pDistance(a, to);
    // Closer than this the old facing stays, which also avoids a division by zero for two agents
    // on one spot. The agent is stopped either way.
    if (d > 0.5f) {
        a.fx = (to.x - a.x) / d;
        a.fy = (to.y - a.y) / d;
    }
    world.Stop(a);
}

}  // namespace

// The number is the count of 32-bit words after the code and has to match the builder below: 0x250
// carries a row and 12 words, hence 13. Change both together.
const TsProtocol& TsFightProtocol() {
    static const TsProtocol s = {
        {
            {0x250, Vs(13)},
            {0x251, Vs(3)},
            {0x252, Vs(1)},
            {0x253, Vs(1)},
            {0x254, Vs(5)},
            {0x255, Vs(2)},
            {0x256, Vs(2)},
            {0x257, Vs(3)},
            {0x260, Vs(4)},
            {0x261, Vs(3)},
            {0x262, Vs(7)},
            {0x263, Vs(2)},
            {0x266, Vs(2)},
            {0x267, Vs(2)},
        },
        {},
    };
    return s;
}

std::vector<uint8_t> TsFightCharType(uint32_t row, const std::array<uint32_t, 12>& words) {
    TsPack m(0x250);
    m.Value(row);
    for (uint32_t w : words) m.Value(w);
    return m.Bytes();
}
std::vector<uint8_t> TsFightAttack(uint32_t agent, uint32_t target, uint32_t value) {
    return pMsg(0x251, {agent, target, value});
}
std::vector<uint8_t> TsFightHit(uint32_t agent) { return pMsg(0x252, {agent}); }
std::vector<uint8_t> TsFightActionEnd(uint32_t agent) { return pMsg(0x253, {agent}); }
std::vector<uint8_t> TsFightHealth(uint32_t agent, uint32_t source, float change, uint32_t skill,
                                   uint32_t flags) {
    return pMsg(0x254, {agent, source, pBits(change), skill, flags});
}
std::vector<uint8_t> TsFightState(uint32_t agent, uint32_t flags) {
    return pMsg(0x255, {agent, flags});
}
std::vector<uint8_t> TsFightAllegiance(uint32_t agent, uint32_t allegiance) {
    return pMsg(0x256, {agent, allegiance});
}
std::vector<uint8_t> TsFightAttackTiming(uint32_t agent, float periodS, float speed) {
    return pMsg(0x257, {agent, pBits(periodS), pBits(speed)});
}

std::vector<uint8_t> TsFightCast(uint32_t agent, uint32_t target, uint32_t skill, float seconds) {
    return pMsg(0x260, {agent, target, skill, pBits(seconds)});
}
std::vector<uint8_t> TsFightCastEnd(uint32_t agent, uint32_t skill, uint32_t interrupted) {
    return pMsg(0x261, {agent, skill, interrupted});
}
std::vector<uint8_t> TsFightProjectile(uint32_t agent, float x, float y, uint32_t plane,
                                       float flightS, uint32_t effect, uint32_t tag) {
    return pMsg(0x262, {agent, pBits(x), pBits(y), plane, pBits(flightS), effect, tag});
}
std::vector<uint8_t> TsFightProjectileHit(uint32_t agent, uint32_t tag) {
    return pMsg(0x263, {agent, tag});
}
std::vector<uint8_t> TsFightBundle(uint32_t agent, uint32_t item) {
    return pMsg(0x266, {agent, item});
}

// Null means that the agent is no monster of this fight service; a dead monster is still found, so
// callers test its health as well.
const TsFightMonster* CTsFight::Monster(uint32_t agent) const {
    for (const TsFightMonster& m : monsters)
        if (m.agent == agent) return &m;
    return nullptr;
}

TsFightMonster* CTsFight::pMonster(uint32_t agent) {
    return const_cast<TsFightMonster*>(Monster(agent));
}

// Takes the finished bytes apart again: the first word is the code and the others become values.
// This suits messages made of whole 32-bit words, as a tail shorter than 4 bytes would be dropped.
void CTsFight::pSend(CTsWorld& world, const std::vector<uint8_t>& m, const std::string& line) {
    TsPack p(TsWord(m, 0));
    for (size_t at = 4; at + 4 <= m.size(); at += 4) p.Value(TsWord(m, at));
    char code[16];
    std::snprintf(code, sizeof(code), "0x%x ", TsWord(m, 0));
    world.Send(p, code + line);
}

void CTsFight::OnEnter(CTsWorld& world) {
    m_target = 0;
    m_casts.clear();
    // Forgetting who was announced makes pSwing send the attack timing again after this entry.
    m_timed.clear();
    m_playerHealth = playerHealthMax;
    for (const TsFightType& t : types)
        pSend(world, TsFightCharType(t.row, t.words), "character type " + std::to_string(t.row));
    // Each monster's health, full and not regenerating (the vital message).
    for (TsFightMonster& m : monsters) {
        m.health = m.healthMax;
        pSend(world, pMsg(0x220, {m.agent, 1, m.healthMax, pBits(1.0f), pBits(0.0f)}),
              "vital: agent " + std::to_string(m.agent) + " health " + std::to_string(m.healthMax));
    }
}

void CTsFight::pBegin(CTsWorld& world, uint32_t target) {
    const TsFightMonster* m = Monster(target);
    if (!m || m->health == 0) {
        world.Log("game:    no fight: agent " + std::to_string(target) + " is no monster standing");
        return;
    }
    if (m_dead) {
        world.Log("game:    no fight: the character is dead");
        return;
    }
    // A repeated attack on the current target changes nothing, so asking again does not bring the
    // next swing forward.
    if (m_target != target) {
        // A wandering monster stands to fight; its round waits.
        if (TsWorldAgent* foe = world.Find(target)) {
            // The round is kept in m_round during the fight. OnPlayerWalks and pPlayerDies hand it
            // back to the monster; a kill discards it.
            m_round.swap(foe->round);
            foe->round.clear();
            if (foe->walking) world.Stop(*foe);
        }
        m_target = target;
        // The character strikes at the next tick in reach and the monster half a period later.
        // With a swingMs of 2000 and the clock at 10000, the blows are due at 10000 and 11000.
        m_nextSwing = world.Clock();
        m_nextBack = world.Clock() + swingMs / 2;
        world.Log("game:    the fight with agent " + std::to_string(target) + " begins");
    }
}

// True means the request is settled here; false leaves it for another service to answer, even
// where a fight or a cast has just begun.
bool CTsFight::OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) {
    switch (code) {
        case 45:  // attack {agent, call out}
            world.Log("game: <- 45 attack agent " + std::to_string(TsWord(message, 4)));
            pBegin(world, TsWord(message, 4));
            return true;
        case 0x2e:
        case 0x4d: {  // a skill {skill, copy, target, report}: on a monster it begins the fight
            // Offset 0 holds the code, so the skill is at 4, the copy at 8 and the target at 12.
            const uint32_t skill = TsWord(message, 4), target = TsWord(message, 12);
            if (Skill(skill)) {
                // A skill cast at a foe: the sheet answers the use only when
                // the cast goes ahead.
                if (mayUse && !mayUse(world.Controlled(), skill)) return false;
                // A refused cast returns true, which keeps the request from being answered as a
                // use of the skill.
                if (!Cast(world, world.Controlled(), skill, target)) {
                    world.Log("game: <- " + std::to_string(code) + " skill " +
                              std::to_string(skill) + " on agent " + std::to_string(target));
                    return true;
                }
                return false;
            }
            // A skill without an entry in skills has no cast here; aimed at a monster it just
            // starts the ordinary fight.
            if (Monster(target)) pBegin(world, target);
            return false;  // the character sheet answers the skill's use
        }
        default:
            return false;
    }
}

// Sends the messages of one blow and leaves the health alone: the caller subtracts the damage.
// change is a share of the target's full health, negative for a loss.
void CTsFight::pSwing(CTsWorld& world, TsWorldAgent& from, TsWorldAgent& to, float change) {
    // The timing goes out once for each attacker, ahead of its first blow.
    if (std::find(m_timed.begin(), m_timed.end(), from.id) == m_timed.end()) {
        m_timed.push_back(from.id);
        pSend(world, TsFightAttackTiming(from.id, periodS, 1.0f),
              "attack timing: agent " + std::to_string(from.id));
    }
    pFace(world, from, to);
    const std::string who = std::to_string(from.id) + " on " + std::to_string(to.id);
    pSend(world, TsFightAttack(from.id, to.id, 0), "attack: agent " + who);
    pSend(world, TsFightHit(from.id), "hit: agent " + std::to_string(from.id));
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.3f", double(change));
    pSend(world, TsFightHealth(to.id, from.id, change, 0, 0),
          "health: agent " + std::to_string(to.id) + " changes " + buf);
}

void CTsFight::OnTick(CTsWorld& world, uint32_t ms) {
    (void)ms;
    if (m_dead && world.Clock() >= m_resurrectAt) pResurrect(world);
    // Casts come before the swings, as a landing spell can begin or end the fight. The agents and
    // the monster are therefore looked up after this call.
    pCastTick(world);
    if (!m_target) return;
    TsWorldAgent* own = world.Find(world.Controlled());
    TsWorldAgent* foe = world.Find(m_target);
    TsFightMonster* m = pMonster(m_target);
    if (!own || !foe || !m || m->health == 0) {
        m_target = 0;
        return;
    }
    // The character's cast (or its walk into a cast's range) holds the fight.
    if (Casting(own->id)) return;
    const float d = pDistance(*own, *foe);
    if (d > reach) {
        // Close in: toward the point short of the monster by most of the reach.
        const float stop = reach * 0.75f;
        // The goal lies on the line between the two, at three quarters of the reach. With a reach
        // of 100, the monster at x = 0 and the character at x = 400, tx is 400 / 400 * 75 = 75.
        // The margin lets the monster shift a little without a new walk.
        const float tx = foe->x + (own->x - foe->x) / d * stop;
        const float ty = foe->y + (own->y - foe->y) / d * stop;
        // A new walk is ordered only when the goal has moved by more than 1 on an axis, so a
        // steady approach is not restarted at each tick.
        if (!own->walking || std::fabs(own->tx - tx) > 1.0f || std::fabs(own->ty - ty) > 1.0f)
            world.WalkTo(*own, tx, ty);
        // On arrival the character may strike at once, unless an earlier swing still holds it
        // back. The monster's blow is kept at least half a period ahead for as long as the
        // approach lasts.
        m_nextSwing = std::max(m_nextSwing, world.Clock());
        m_nextBack = std::max(m_nextBack, world.Clock() + swingMs / 2);
        return;
    }
    const uint32_t now = world.Clock();
    if (now >= m_nextSwing) {
        // Counted from now and not from the due time, so a late tick does not lead to several
        // swings in a row.
        m_nextSwing = now + swingMs;
        // The cap keeps the unsigned health from wrapping below 0 and makes the reported loss
        // exact: 40 damage on 30 of 100 health deals 30 and sends -0.3.
        const uint32_t dealt = std::min(playerDamage, m->health);
        pSwing(world, *own, *foe, -float(dealt) / float(m->healthMax));
        m->health -= dealt;
        if (m->health == 0) {
            pSend(world, TsFightState(foe->id, kTsStateDead),
                  "state: agent " + std::to_string(foe->id) + " dies");
            // The fight is cleared before the hook runs, so the hook finds no target set. The
            // return below also means that a killed monster does not strike back.
            m_target = 0;
            m_round.clear();
            // The hook may add agents: foe and own are not used after it.
            if (onKill) onKill(world, *m, foe->x, foe->y);
            return;
        }
    }
    if (now >= m_nextBack) {
        m_nextBack = now + swingMs;
        const uint32_t dealt = std::min(m->damage, m_playerHealth);
        pSwing(world, *foe, *own, -float(dealt) / float(playerHealthMax));
        m_playerHealth -= dealt;
        if (m_playerHealth == 0) {
            // The monster gets its round back before pPlayerDies clears the target.
            foe->round.swap(m_round);
            m_round.clear();
            pPlayerDies(world, *own);
        }
    }
}

// ---- Death and what it leaves -------------------------------------------------------

void CTsFight::pPlayerDies(CTsWorld& world, TsWorldAgent& own) {
    // The target is cleared so that the swings stop, but casts of other agents go on in OnTick. A
    // projectile the character sent earlier can still land while it is dead.
    pSend(world, TsFightState(own.id, kTsStateDead),
          "state: agent " + std::to_string(own.id) + " dies");
    if (own.walking) world.Stop(own);
    m_target = 0;
    m_dead = true;
    m_resurrectAt = world.Clock() + resurrectMs;
}

void CTsFight::pResurrect(CTsWorld& world) {
    m_dead = false;
    TsWorldAgent* own = world.Find(world.Controlled());
    if (!own) return;
    // The position is set before Stop, so that Stop works with the start point and not with the
    // place of death.
    own->x = world.map.start[0];
    own->y = world.map.start[1];
    world.Stop(*own);
    pSend(world, TsFightState(own->id, 0), "state: agent " + std::to_string(own->id) + " rises");
    // Has to be computed before the health is refilled. From 0 health it is 1.0, the whole bar as
    // a gain.
    const float change = float(playerHealthMax - m_playerHealth) / float(playerHealthMax);
    m_playerHealth = playerHealthMax;
    pSend(world, TsFightHealth(own->id, 0, change, 0, 0),
          "health: agent " + std::to_string(own->id) + " back to full");
}

// ---- Blows of the character's allies (heroes) ---------------------------------------

bool CTsFight::Strike(CTsWorld& world, uint32_t from, uint32_t target, uint32_t damage) {
    // Checks neither distance nor timing; both are up to the caller. It returns true when the blow
    // was dealt, also when it kills, and false when an agent is missing or the monster is dead.
    TsFightMonster* m = pMonster(target);
    TsWorldAgent* a = world.Find(from);
    TsWorldAgent* t = world.Find(target);
    if (!m || m->health == 0 || !a || !t) return false;
    const uint32_t dealt = std::min(damage, m->health);
    pSwing(world, *a, *t, -float(dealt) / float(m->healthMax));
    m->health -= dealt;
    if (m->health == 0) {
        pSend(world, TsFightState(target, kTsStateDead),
              "state: agent " + std::to_string(target) + " dies");
        // An ally may kill a monster the character is not fighting; the character's own fight then
        // goes on.
        if (m_target == target) {
            m_target = 0;
            m_round.clear();
        }
        // Outside the character's fight the round is still on the agent, so it is cleared here as
        // well as in m_round.
        t->round.clear();
        if (onKill) onKill(world, *m, t->x, t->y);
    }
    return true;
}

// ---- Casts ----------------------------------------------------------------------------

const TsFightSkill* CTsFight::Skill(uint32_t skill) const {
    for (const TsFightSkill& s : skills)
        if (s.skill == skill) return &s;
    return nullptr;
}

// Walking into range counts as casting, a projectile in flight does not: the caster is free again
// once it has left.
bool CTsFight::Casting(uint32_t caster) const {
    for (const CastUnderWay& c : m_casts)
        if (c.caster == caster && c.phase < 2) return true;
    return false;
}

uint32_t CTsFight::CastSkill(uint32_t caster) const {
    for (const CastUnderWay& c : m_casts)
        if (c.caster == caster && c.phase < 2) return c.skill;
    return 0;
}

// All refusals come before Interrupt, so a refused cast leaves the one under way untouched. Cast
// and Interrupt together keep at most one entry below phase 2 for each caster.
bool CTsFight::Cast(CTsWorld& world, uint32_t caster, uint32_t skill, uint32_t target) {
    const TsFightSkill* s = Skill(skill);
    const TsFightMonster* m = Monster(target);
    TsWorldAgent* from = world.Find(caster);
    if (!s || !m || m->health == 0 || !from || !world.Find(target)) {
        world.Log("game:    refused: skill " + std::to_string(skill) + " of agent " +
                  std::to_string(caster) + " on agent " + std::to_string(target) +
                  ", no monster standing");
        return false;
    }
    if (caster == world.Controlled() && m_dead) {
        world.Log("game:    refused: the character is dead");
        return false;
    }
    // A new cast of the same caster ends the one under way.
    Interrupt(world, caster);
    m_casts.push_back({caster, target, skill, 0, 0, 0});
    // Runs at once so that a cast already in range starts now and not at the next tick.
    pCastTick(world);
    return true;
}

bool CTsFight::Interrupt(CTsWorld& world, uint32_t caster) {
    for (size_t i = 0; i < m_casts.size(); ++i) {
        CastUnderWay& c = m_casts[i];
        if (c.caster != caster || c.phase == 2) continue;
        // In phase 0 no cast message has been sent yet, so the entry goes silently. In phase 1 the
        // client has seen the cast begin and needs both end messages.
        if (c.phase == 1) {
            pSend(world, pMsg(0x230, {caster, c.skill, 0, 0}),
                  "skill casting: agent " + std::to_string(caster) + " ends");
            pSend(world, TsFightCastEnd(caster, c.skill, 1),
                  "cast end: agent " + std::to_string(caster) + " interrupted");
        }
        m_casts.erase(m_casts.begin() + long(i));
        return true;
    }
    return false;
}

void CTsFight::OnPlayerWalks(CTsWorld& world) {
    // Walking away ends the fight's approach and a cast under way.
    if (m_target) {
        world.Log("game:    the character walks off: the fight with agent " +
                  std::to_string(m_target) + " ends");
        // The monster walks its round again, since the fight that held it is over.
        if (TsWorldAgent* foe = world.Find(m_target)) foe->round.swap(m_round);
        m_round.clear();
        m_target = 0;
    }
    Interrupt(world, world.Controlled());
}

void CTsFight::pCastStart(CTsWorld& world, CastUnderWay& c, const TsFightSkill& s) {
    TsWorldAgent* from = world.Find(c.caster);
    const TsWorldAgent* to = world.Find(c.target);
    if (from && to) pFace(world, *from, *to);
    c.phase = 1;
    // The activation counts from here, after any walk into range; pCastTick ends the cast at the
    // first tick that reaches this time.
    c.at = world.Clock() + s.activationMs;
    pSend(world, pMsg(0x230, {c.caster, c.skill, 0, 1}),
          "skill casting: agent " + std::to_string(c.caster) + " skill " + std::to_string(c.skill));
    pSend(world, TsFightCast(c.caster, c.target, c.skill, float(s.activationMs) / 1000.0f),
          "cast: agent " + std::to_string(c.caster) + " casts " + std::to_string(c.skill) +
              " at agent " + std::to_string(c.target));
}

void CTsFight::pLand(CTsWorld& world, const CastUnderWay& c, const TsFightSkill& s) {
    TsFightMonster* m = pMonster(c.target);
    TsWorldAgent* to = world.Find(c.target);
    // The target may have died or left since the cast was released; the spell then ends without a
    // hit or a health message.
    if (!m || m->health == 0 || !to) return;
    if (s.effect)
        pSend(
            world, TsFightProjectileHit(c.caster, c.tag),
            "projectile hit: agent " + std::to_string(c.caster) + " tag " + std::to_string(c.tag));
    const uint32_t dealt = std::min(s.damage, m->health);
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.3f", -double(dealt) / double(m->healthMax));
    pSend(world, TsFightHealth(c.target, c.caster, -float(dealt) / float(m->healthMax), c.skill, 0),
          "health: agent " + std::to_string(c.target) + " changes " + buf + " by skill " +
              std::to_string(c.skill));
    m->health -= dealt;
    if (m->health == 0) {
        pSend(world, TsFightState(c.target, kTsStateDead),
              "state: agent " + std::to_string(c.target) + " dies");
        // The spell may come from another caster or hit another monster, so the fight ends only if
        // this was its target.
        if (m_target == c.target) {
            m_target = 0;
            m_round.clear();
        }
        to->round.clear();
        if (onKill) onKill(world, *m, to->x, to->y);
        return;
    }
    // The struck monster fights back: the character's fight begins.
    if (!m_target && !m_dead) pBegin(world, c.target);
}

void CTsFight::pCastTick(CTsWorld& world) {
    // i moves on only where an entry stays; after an erase the next entry has taken the same
    // index.
    for (size_t i = 0; i < m_casts.size();) {
        CastUnderWay& c = m_casts[i];
        const TsFightSkill* s = Skill(c.skill);
        TsWorldAgent* from = world.Find(c.caster);
        TsWorldAgent* to = world.Find(c.target);
        const TsFightMonster* m = Monster(c.target);
        if (!s || !from || !to || !m || m->health == 0) {
            // Only a cast in phase 1 is reported as interrupted. A walk was not announced as a
            // cast, and for a projectile the cast end has already been sent.
            if (c.phase == 1) {
                pSend(world, pMsg(0x230, {c.caster, c.skill, 0, 0}),
                      "skill casting: agent " + std::to_string(c.caster) + " ends");
                pSend(world, TsFightCastEnd(c.caster, c.skill, 1),
                      "cast end: agent " + std::to_string(c.caster) + " interrupted");
            }
            m_casts.erase(m_casts.begin() + long(i));
            continue;
        }
        if (c.phase == 0) {
            const float d = pDistance(*from, *to);
            if (d > s->range) {
                // Into range: toward the point short of the target by most of the range.
                const float stop = s->range * 0.9f;
                // The goal is at nine tenths of the range: with a range of 1000, the target at x =
                // 0 and the caster at x = 2000, tx is 900.
                const float tx = to->x + (from->x - to->x) / d * stop;
                const float ty = to->y + (from->y - to->y) / d * stop;
                if (!from->walking || std::fabs(from->tx - tx) > 1.0f ||
                    std::fabs(from->ty - ty) > 1.0f)
                    world.WalkTo(*from, tx, ty);
                ++i;
                continue;
            }
            // Control falls through to the next test, so a skill with an activation of 0 finishes
            // in the same pass.
            pCastStart(world, c, *s);
        }
        if (c.phase == 1 && world.Clock() >= c.at) {
            pSend(world, pMsg(0x230, {c.caster, c.skill, 0, 0}),
                  "skill casting: agent " + std::to_string(c.caster) + " ends");
            pSend(world, TsFightCastEnd(c.caster, c.skill, 0),
                  "cast end: agent " + std::to_string(c.caster) + " skill " +
                      std::to_string(c.skill));
            // Without an effect or a positive speed there is no flight and the spell lands now;
            // this also keeps the division by speed below from meeting 0.
            if (!s->effect || !(s->speed > 0)) {
                // The copy is needed because erase ends the life of the entry behind c, while
                // pLand still reads its caster, target and tag.
                const CastUnderWay done = c;
                m_casts.erase(m_casts.begin() + long(i));
                pLand(world, done, *s);  // may add agents: c is not used after it
                continue;
            }
            const float d = pDistance(*from, *to);
            // A distance of 900 at a speed of 1800 gives 500 ms, sent as 0.5 seconds. The time is
            // fixed at launch, and a target that walks on is still hit.
            const uint32_t flightMs = uint32_t(std::lround(d / s->speed * 1000.0f));
            c.phase = 2;
            // The same tag goes out with the projectile and later with its hit, which ties the two
            // messages together.
            c.tag = m_nextTag++;
            c.at = world.Clock() + flightMs;
            pSend(world,
                  TsFightProjectile(c.caster, to->x, to->y, to->plane, float(flightMs) / 1000.0f,
                                    s->effect, c.tag),
                  "projectile: agent " + std::to_string(c.caster) + " to agent " +
                      std::to_string(c.target) + " in " + std::to_string(flightMs) + " ms");
        }
        // A flight rounded to 0 ms lands in this same pass.
        if (c.phase == 2 && world.Clock() >= c.at) {
            const CastUnderWay done = c;
            m_casts.erase(m_casts.begin() + long(i));
            pLand(world, done, *s);
            continue;
        }
        ++i;
    }
}
