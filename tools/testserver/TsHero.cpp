/*
 * Keeps the party's heroes, pets and henchmen acting: requests change the state in each TsHero
 * entry, and the tick turns that state into walks and blows. Every order goes through OnRequest,
 * which finds the entry by its agent and either logs a refusal or changes the entry and sends the
 * matching message. OnTick then reads the same entries, picks a target for each and walks, strikes
 * or follows. Casts and blows are handed to the shared CTsFight, whose pointer may be null;
 * without it the party still follows and uses skills on itself. Times are compared with the
 * world's clock in milliseconds, and OnEnter clears them before play.
 */
#include "TsHero.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "TsAuthPeer.h"

namespace {

// Copies the float's bits unchanged, because the messages carry floats in plain 32-bit value
// fields; 1.0f becomes 0x3f800000, where a cast to uint32_t would give 1.
uint32_t pBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Sends a message that is already packed: its first four bytes are the code that opens the new
// pack, and the rest is copied behind it as it stands. The bytes must therefore hold at least that
// code word.
void pSendPacked(CTsWorld& world, const std::vector<uint8_t>& m, const std::string& line) {
    TsPack p(TsWord(m, 0));
    p.Fixed(m.data() + 4, uint32_t(m.size() - 4));
    world.Send(p, line);
}

float pDistance(const TsWorldAgent& a, const TsWorldAgent& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Walks toward a point unless already walking to within `slack` of it.
void pWalk(CTsWorld& world, TsWorldAgent& a, float x, float y, float slack) {
    // The slack is tested on each axis apart. Since the tick asks for a walk again and again, this
    // keeps a small shift of the goal from starting a new walk each time; an agent standing still
    // is always sent off.
    if (!a.walking || std::fabs(a.tx - x) > slack || std::fabs(a.ty - y) > slack)
        world.WalkTo(a, x, y);
}

}  // namespace

const TsProtocol& TsHeroProtocol() {
    // Built on the first call and shared afterwards. Each field list has to agree in count and
    // order with the function below that packs the code: 0x25a has seven values, as TsHeroRecord
    // writes, and 0x25f has six values and then a text of at most 20, the same limit TsHeroPool
    // passes.
    static const TsProtocol s = {
        {
            {0x25a, std::vector<TsFieldDef>(7, {TsField::Value})},
            {0x25b, {{TsField::Value}}},
            {0x264, std::vector<TsFieldDef>(5, {TsField::Value})},
            {0x265, {{TsField::Value}}},
            {0x25f,
             {{TsField::Value},
              {TsField::Value},
              {TsField::Value},
              {TsField::Value},
              {TsField::Value},
              {TsField::Value},
              {TsField::Text, 20}}},
        },
        {},
    };
    return s;
}

std::vector<uint8_t> TsHeroRecord(uint32_t hero, uint32_t agent, uint32_t inventory,
                                  uint32_t behaviour, float flagX, float flagY, uint32_t target) {
    TsPack m(0x25a);
    m.Value(hero).Value(agent).Value(inventory).Value(behaviour);
    // The flag's place travels as float bits; pReport passes infinity for both coordinates when
    // there is no flag.
    m.Value(pBits(flagX)).Value(pBits(flagY)).Value(target);
    return m.Bytes();
}

std::vector<uint8_t> TsHeroPet(uint32_t pet, uint32_t owner, uint32_t nameText, uint32_t behaviour,
                               uint32_t target) {
    TsPack m(0x264);
    m.Value(pet).Value(owner).Value(nameText).Value(behaviour).Value(target);
    return m.Bytes();
}

std::vector<uint8_t> TsHeroPetLeft(uint32_t pet) {
    TsPack m(0x265);
    m.Value(pet);
    return m.Bytes();
}

std::vector<uint8_t> TsHeroLeft(uint32_t hero) {
    TsPack m(0x25b);
    m.Value(hero);
    return m.Bytes();
}

std::vector<uint8_t> TsHeroPool(uint32_t hero, uint32_t agent, uint32_t level, uint32_t primary,
                                uint32_t secondary, uint32_t flags, const std::u16string& name) {
    TsPack m(0x25f);
    m.Value(hero).Value(agent).Value(level).Value(primary).Value(secondary).Value(flags);
    m.Text(name, 20);
    return m.Bytes();
}

TsHero* CTsHeroes::pFind(uint32_t agent) {
    // The first entry with the agent wins. The pointer leads into the heroes vector, so it holds
    // only until that vector is changed.
    for (TsHero& h : heroes)
        if (h.agent == agent) return &h;
    return nullptr;
}

void CTsHeroes::pReport(CTsWorld& world, const TsHero& h) {
    // This test has to come before the one for hero id 0, since a henchman has that id too and
    // would otherwise be reported as a pet.
    if (h.henchman) return;
    if (h.heroId == 0) {
        // An owner of 0 is resolved at each send, so the pet's record names whichever agent is
        // controlled at that moment.
        const uint32_t owner = h.owner ? h.owner : world.Controlled();
        pSendPacked(world, TsHeroPet(h.agent, owner, h.nameText, h.behaviour, h.target),
                    "0x264 pet: agent " + std::to_string(h.agent) + " of agent " +
                        std::to_string(owner) + " behaviour " + std::to_string(h.behaviour) +
                        " target " + std::to_string(h.target));
        return;
    }
    const float none = std::numeric_limits<float>::infinity();
    pSendPacked(world, TsHeroRecord(h.heroId, h.agent, 0, h.behaviour, none, none, h.target),
                "0x25a hero " + std::to_string(h.heroId) + ": agent " + std::to_string(h.agent) +
                    " behaviour " + std::to_string(h.behaviour) + " target " +
                    std::to_string(h.target));
}

void CTsHeroes::OnEnter(CTsWorld& world) {
    m_effects.clear();
    for (TsHero& h : heroes) {
        // Cleared before pReport below, so the first record names no target. The behaviour is kept
        // from before entering.
        h.target = 0;
        h.nextSwing = 0;
        h.disabled = 0;
        for (uint32_t& r : h.readyAt) r = 0;
        if (h.heroId != 0)
            pSendPacked(world,
                        TsHeroPool(h.heroId, h.agent, h.level, h.primary, h.secondary, 0, h.name),
                        "0x25f hero " + std::to_string(h.heroId) + " of the pool");
        pReport(world, h);
        TsPack v(0x220);
        v.Value(h.agent).Value(1).Value(healthMax).Value(pBits(1.0f)).Value(pBits(0.0f));
        world.Send(v, "0x220 vital: agent " + std::to_string(h.agent) + " health " +
                          std::to_string(healthMax));
        // Its skill bar: {agent, slot, skill, copy, adrenaline, recharge ms}.
        for (uint32_t slot = 0; slot < 8 && h.heroId != 0; ++slot) {
            // Empty slots are sent too, with skill 0. Entries with hero id 0, pets and henchmen,
            // never get here and have no bar.
            TsPack b(0x22c);
            b.Value(h.agent).Value(slot).Value(h.bar[slot]).Value(0).Value(0).Value(0);
            world.Send(b, "0x22c bar slot: agent " + std::to_string(h.agent) + " slot " +
                              std::to_string(slot) + " skill " + std::to_string(h.bar[slot]));
        }
    }
}

void CTsHeroes::pUseSkill(CTsWorld& world, TsHero& h, uint32_t skill, uint32_t target) {
    // 8 means not found, one past the last slot. Skill 0 must not match, because empty slots hold
    // 0; if a skill is on the bar twice, the last slot counts.
    uint32_t slot = 8;
    for (uint32_t s = 0; s < 8; ++s)
        if (skill != 0 && h.bar[s] == skill) slot = s;
    const TsSkillRule* rule = TsSvcCharSkill(skill);
    if (slot == 8 || !rule) {
        world.Log("game:    refused: skill " + std::to_string(skill) + " is not on the hero's bar");
        return;
    }
    // A skill is ready at the very millisecond stored, so only a later time refuses it.
    if (h.readyAt[slot] > world.Clock()) {
        world.Log("game:    refused: the hero's skill " + std::to_string(skill) + " recharges");
        return;
    }
    if (m_fight && m_fight->Skill(skill)) {
        // A cast the fight turns down leaves before the recharge is set, so the skill can be
        // ordered again at once.
        if (!m_fight->Cast(world, h.agent, skill, target)) return;
    } else {
        // A skill of the hero's own: its effect on the hero.
        const uint32_t id = m_nextEffect++;
        // The rule's duration is in seconds and the clock in milliseconds: 10 seconds begun at
        // 5000 end at 15000. OnTick sends the end at its first tick at or after that time.
        m_effects.push_back({id, h.agent, world.Clock() + 1000 * rule->durationS});
        TsPack e(0x232);
        e.Value(h.agent).Value(skill).Value(0).Value(id).Value(h.agent).Value(
            pBits(float(rule->durationS)));
        world.Send(e, "0x232 effect added: agent " + std::to_string(h.agent) + " skill " +
                          std::to_string(skill) + " effect " + std::to_string(id));
    }
    // The recharge runs from the accepted order, not from the end of the cast, and pCancelSkill
    // does not give it back. With 8 seconds at clock 10000 the slot is ready at 18000, while the
    // message below carries 8.0 as a float in seconds.
    h.readyAt[slot] = world.Clock() + 1000 * rule->rechargeS;
    TsPack r(0x22d);
    r.Value(h.agent)
        .Value(skill)
        .Value(0)
        .Value(pBits(float(rule->rechargeS)))
        .Value(pBits(float(rule->rechargeS)));
    world.Send(
        r, "0x22d recharge: agent " + std::to_string(h.agent) + " skill " + std::to_string(skill));
}

void CTsHeroes::pCancelSkill(CTsWorld& world, TsHero& h, uint32_t skill) {
    // The skill must be the one under way, so a late order to break off an earlier cast cannot
    // stop the next one.
    if (!m_fight || !m_fight->Casting(h.agent) || m_fight->CastSkill(h.agent) != skill) {
        world.Log("game:    refused: the hero casts no skill " + std::to_string(skill));
        return;
    }
    m_fight->Interrupt(world, h.agent);
}

bool CTsHeroes::OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& m) {
    // False leaves other codes unhandled here. From this point on each path returns true, refusals
    // included, since the request has been dealt with.
    if (code != 0x18 && code != 0x19 && code != 0x1A && code != 0x1d && code != 0x21 &&
        code != 0x22)
        return false;
    // Word 0 is the code, so the agent is at byte 4. The second word depends on the code: a
    // behaviour, a target agent, a bar slot or a skill.
    const uint32_t agent = TsWord(m, 4), value = TsWord(m, 8);
    world.Log("game: <- " + std::to_string(code) + " hero order: agent " + std::to_string(agent) +
              " value " + std::to_string(value));
    TsHero* h = pFind(agent);
    if (!h) {
        world.Log("game:    refused: agent " + std::to_string(agent) + " is no hero of the party");
        return true;
    }
    // Only behaviour and target orders apply to entries with hero id 0; the others need a bar or a
    // bundle.
    if (h->heroId == 0 && code != 0x18 && code != 0x19) {
        world.Log("game:    refused: agent " + std::to_string(agent) + " is a pet");
        return true;
    }
    switch (code) {
        case 0x18:
            if (value > 2) {
                world.Log("game:    refused: behaviour " + std::to_string(value));
                return true;
            }
            h->behaviour = value;
            pReport(world, *h);
            return true;
        case 0x19: {
            const TsFightMonster* foe = m_fight ? m_fight->Monster(value) : nullptr;
            // A value of 0 passes and clears the commanded target; any other must be a monster of
            // the fight with health left.
            if (value != 0 && (!foe || foe->health == 0)) {
                world.Log("game:    refused: agent " + std::to_string(value) +
                          " is no monster standing");
                return true;
            }
            h->target = value;
            pReport(world, *h);
            return true;
        }
        case 0x1A:
            world.Log("game:    refused: the hero carries no bundle");
            return true;
        case 0x1d: {
            if (value >= 8) {
                world.Log("game:    refused: bar slot " + std::to_string(value));
                return true;
            }
            // Flips the slot's bit, so the same order switches off and on in turn: for slot 3 the
            // mask goes from 0 to 8 and 1 is sent, then back to 0 and 0 is sent. The range check
            // above also keeps the shift within the word.
            h->disabled ^= 1u << value;
            TsPack d(0x22f);
            d.Value(h->agent).Value(value).Value((h->disabled >> value) & 1);
            world.Send(d, "0x22f slot disabled: agent " + std::to_string(h->agent) + " slot " +
                              std::to_string(value) + " " +
                              std::to_string((h->disabled >> value) & 1));
            return true;
        }
        case 0x21:  // {agent, skill, copy, target}
            // The copy is at byte 12 and goes unread; the target follows it at byte 16.
            pUseSkill(world, *h, value, TsWord(m, 16));
            return true;
        default:  // 0x22 {agent, skill, copy}
            pCancelSkill(world, *h, value);
            return true;
    }
}

void CTsHeroes::OnTick(CTsWorld& world, uint32_t ms) {
    (void)ms;
    for (size_t i = 0; i < m_effects.size();) {
        if (m_effects[i].endsAt > world.Clock()) {
            ++i;
            continue;
        }
        TsPack e(0x233);
        e.Value(m_effects[i].id);
        world.Send(e, "0x233 effect ended: " + std::to_string(m_effects[i].id));
        // The next effect moves into place i, so i stays put after an erase.
        m_effects.erase(m_effects.begin() + long(i));
    }
    for (size_t i = 0; i < heroes.size(); ++i) {
        TsHero& h = heroes[i];
        // A commanded target that has fallen is forgotten (the record again).
        if (h.target) {
            const TsFightMonster* foe = m_fight ? m_fight->Monster(h.target) : nullptr;
            if (!foe || foe->health == 0) {
                h.target = 0;
                pReport(world, h);
            }
        }
        // A commanded target comes first. Without one, a hero that does not avoid takes the
        // character's target, even in the tick its own fell. With no fight the target is always 0
        // here, which is why Strike below needs no null check.
        uint32_t target = h.target;
        if (!target && h.behaviour != 2 && m_fight) target = m_fight->Target();
        TsWorldAgent* own = world.Find(world.Controlled());
        TsWorldAgent* self = world.Find(h.agent);
        if (!own || !self) continue;
        // A hero that casts (or walks into a cast's range) does nothing else.
        if (m_fight && m_fight->Casting(h.agent)) continue;
        TsWorldAgent* foe = target ? world.Find(target) : nullptr;
        if (foe) {
            const float d = pDistance(*self, *foe);
            if (d > reach) {
                // Stops at three quarters of the reach, on the line from the foe to the hero, so a
                // small step of the foe does not put it out of reach again. With reach 90, a foe
                // at (0, 0) and a hero at (300, 0), the walk goes to (67.5, 0). The division by d
                // holds because d is greater than the reach here.
                const float stop = reach * 0.75f;
                pWalk(world, *self, foe->x + (self->x - foe->x) / d * stop,
                      foe->y + (self->y - foe->y) / d * stop, 1.0f);
                // A swing still pending is kept, so stepping out of reach and back does not bring
                // the next blow forward.
                h.nextSwing = std::max(h.nextSwing, world.Clock());
                continue;
            }
            if (world.Clock() >= h.nextSwing) {
                // Set before the blow and whatever Strike returns, so a refused blow also waits a
                // full interval.
                h.nextSwing = world.Clock() + swingMs;
                m_fight->Strike(world, h.agent, target, damage);
            }
            continue;
        }
        // Following: to a place beside the character, one on each side.
        if (pDistance(*self, *own) > follow) {
            // A pet keeps behind the character, between the heroes.
            const float side = h.heroId == 0 && !h.henchman ? 0.0f : i % 2 ? 1.0f : -1.0f;
            // Henchmen keep behind the pet.
            const float back = h.henchman ? 200.0f : h.heroId == 0 ? 130.0f : 80.0f;
            // Back is measured against the character's facing (fx, fy), and the sideways part
            // along its perpendicular. For a character at (0, 0) facing (1, 0), a hero at an odd
            // index goes to (-80, -60) and one at an even index to (-80, 60). That place is 100
            // units away, well inside the default follow distance of 200, so heroes stand still
            // until the character has moved on. The slack of 40 spares a new walk for each small
            // step of the character.
            pWalk(world, *self, own->x - own->fx * back + own->fy * 60.0f * side,
                  own->y - own->fy * back - own->fx * 60.0f * side, 40.0f);
        }
    }
}
