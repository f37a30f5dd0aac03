/*
 * Keeps a character's server-side state and turns requests and the passing of time into the
 * messages that show it. Enter sends the whole state for a new map; Answer checks a request,
 * changes the state and returns the replies; Tick reports effects and recharges that have run out.
 * Energy and health are stored as a fraction with the time it was set, and their present value is
 * worked out when read. A refused request leaves the state as it was and adds a line to problems,
 * and some refusals also return the server's value so that the client can correct its own.
 */
#include "TsSvcChar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "TsAuthPeer.h"

namespace {

using F = TsField;
TsFieldDef V() { return {F::Value}; }
TsFieldDef T(uint32_t chars) { return {F::Text, chars}; }
// The field list of a message made of n plain values.
std::vector<TsFieldDef> Vs(size_t n) { return std::vector<TsFieldDef>(n, V()); }

// Codes of docs/game-protocol.md, "The character's own state".
enum : uint32_t {
    kVital = 0x220,
    kPoints = 0x221,
    kLevel = 0x222,
    kProfessions = 0x223,
    kSecondaries = 0x224,
    kAttribute = 0x225,
    kAttributePoints = 0x226,
    kAttributeAnswer = 0x227,
    kAttributeRemoved = 0x228,
    kSkillLearned = 0x229,
    kSkillsReset = 0x22b,
    kBarSlot = 0x22c,
    kRecharge = 0x22d,
    kEffectAdded = 0x232,
    kEffectEnded = 0x233,
    kUpkeepAdded = 0x234,
    kUpkeepEnded = 0x235,
    kMorale = 0x236,
    kTitle = 0x238,
    kTitleProgress = 0x239,
    kFactionMax = 0x23a,
};
// The requests a sheet answers.
enum : uint32_t {
    kReqDecrease = 14,
    kReqIncrease = 16,
    kReqUpkeepEnd = 0x30,
    kReqAttackSkill = 0x2e,
    kReqSkill = 0x4d,
    kReqPlace = 0x62,
    kReqSwap = 0x64,
    kReqMove = 0x65,
    kReqSecondary = 72,
};
// kNoAttribute lies outside the attributes a sheet holds (two for each of professions 1 to 10, so
// 0 to 19); looking it up finds nothing and gives level 0. kSlots also serves as "no slot found"
// in the searches of the bar.
constexpr uint32_t kNoAttribute = 51, kSlots = 8, kLevelMax = 12;
constexpr uint32_t kKindExperience = 0, kKindLevel = 9;

uint32_t pBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The words are written in the order given, so their number and order have to match the code's
// entry in TsSvcCharProtocol.
std::vector<uint8_t> pMsg(uint32_t code, std::initializer_list<uint32_t> words) {
    TsPack m(code);
    for (uint32_t w : words) m.Value(w);
    return m.Bytes();
}

// A title's tiers: {tier, points from which it holds}; its progress texts
// are texts 6292 on (tools/localworld/texts/english.txt), one per tier.
struct TitleRule {
    uint32_t title;
    // Must not be empty and must rise by points: pTitleMsg reads the first entry unchecked and
    // keeps the last one reached.
    std::vector<std::pair<uint32_t, uint32_t>> tiers;
    uint32_t divisor;
};
const std::vector<TitleRule>& pTitles() {
    static const std::vector<TitleRule> t = {{0, {{1, 100}, {2, 300}}, 100},
                                             {1, {{3, 25}, {4, 50}}, 25}};
    return t;
}
constexpr uint32_t kTierTextFirst = 6292;
constexpr uint32_t kTitleShowsPoints = 2, kTextValue = 8, kNoNext = 0xFFFFFFFFu;

}  // namespace

// The first table holds the messages to the client, the second the requests from it. A request's
// fields are the words that Answer reads as w(0), w(1) and so on, so a change in one place needs
// the same change in the other.
const TsProtocol& TsSvcCharProtocol() {
    static const TsProtocol s = {
        {
            {kVital, Vs(5)},
            {kPoints, Vs(2)},
            {kLevel, Vs(2)},
            {kProfessions, Vs(3)},
            {kSecondaries, Vs(2)},
            {kAttribute, Vs(4)},
            {kAttributePoints, Vs(3)},
            {kAttributeAnswer, Vs(2)},
            {kAttributeRemoved, Vs(2)},
            {kSkillLearned, Vs(2)},
            {0x22a, Vs(1)},
            {kSkillsReset, {}},
            {kBarSlot, Vs(6)},
            {kRecharge, Vs(5)},
            {0x22e, Vs(4)},
            {0x22f, Vs(3)},
            {0x230, Vs(4)},
            {0x231, Vs(4)},
            {kEffectAdded, Vs(6)},
            {kEffectEnded, Vs(1)},
            {kUpkeepAdded, Vs(5)},
            {kUpkeepEnded, Vs(1)},
            {kMorale, Vs(2)},
            {0x237, Vs(2)},
            {kTitle, Vs(11)},
            {kTitleProgress, Vs(4)},
            {kFactionMax, Vs(2)},
            {0x23b, {V(), T(256)}},
            {0x23c, {}},
            {0x23d, Vs(1)},
            {0x23e, Vs(1)},
            {0x23f, {}},
        },
        {
            {kReqDecrease, Vs(3)},
            {kReqIncrease, Vs(3)},
            {kReqUpkeepEnd, Vs(1)},
            {kReqAttackSkill, Vs(4)},
            {kReqSkill, Vs(4)},
            {kReqPlace, Vs(4)},
            {kReqSwap, Vs(5)},
            {kReqMove, Vs(4)},
            {kReqSecondary, Vs(2)},
            {67, Vs(1)},
            {96, {}},
            {97, Vs(1)},
        },
    };
    return s;
}

const std::vector<TsSkillRule>& TsSvcCharSkills() {
    // Skills 1-8 are common, 9-16 the first profession's, 17-24 the
    // second's; 3, 8, 13 and 21 are maintained; 16 and 24 elite.
    static const std::vector<TsSkillRule> s = [] {
        std::vector<TsSkillRule> out;
        const uint32_t energy[8] = {5, 10, 5, 0, 10, 15, 5, 10};
        const uint32_t recharge[8] = {4, 10, 8, 2, 20, 30, 6, 12};
        const uint32_t duration[8] = {3, 15, 0, 5, 20, 12, 6, 0};
        for (uint32_t id = 1; id <= 24; ++id) {
            // Each group of eight repeats the same energy and recharge columns. Skill 18 gives
            // group 2, i 1: attribute 2 * 1 + 1 = 3, 10 energy, 10 s recharge, 15 s duration.
            const uint32_t group = (id - 1) / 8, i = (id - 1) % 8;
            TsSkillRule r{};
            r.id = id;
            r.profession = group;
            r.attribute = group == 0 ? kNoAttribute : 2 * (group - 1) + i % 2;
            r.energy = energy[i];
            r.rechargeS = recharge[i];
            r.maintained = id == 3 || id == 8 || id == 13 || id == 21;
            // A zero in the duration column means 10 s for a skill that isn't maintained: skill 11
            // lasts 10 s, while the maintained skill 3 in the same column keeps 0.
            r.durationS = r.maintained ? 0 : (duration[i] ? duration[i] : 10);
            r.elite = id == 16 || id == 24;
            out.push_back(r);
        }
        // The fight's skill: a dart cast at a foe (10 energy, recharge 5 s).
        TsSkillRule dart{};
        dart.id = 25;
        dart.attribute = kNoAttribute;
        dart.energy = 10;
        dart.rechargeS = 5;
        // This flag keeps the dart out of the learned skills, so pPlace refuses it; pUse looks
        // only at the bar and at this table.
        dart.foe = true;
        out.push_back(dart);
        return out;
    }();
    return s;
}

// Null for an unknown id, and so for 0, the mark of an empty slot.
const TsSkillRule* TsSvcCharSkill(uint32_t id) {
    for (const TsSkillRule& r : TsSvcCharSkills())
        if (r.id == id) return &r;
    return nullptr;
}

// Attributes come in pairs: 0 and 1 belong to profession 1, 2 and 3 to profession 2. An id out of
// range gives 0, no profession.
uint32_t TsSvcCharAttributeProfession(uint32_t attribute) {
    return attribute < kTsAttributes ? attribute / 2 + 1 : 0;
}

// The price of the single step up to this level, not the sum: going from 8 to 9 costs 11. Above 12
// the largest value stands for "can't be bought", which pAttribute tests for.
uint32_t TsSvcCharAttributeCost(uint32_t level) {
    static const uint32_t kCost[13] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20};
    return level <= kLevelMax ? kCost[level] : 0xFFFFFFFFu;
}

// The primary profession must be from 1 to 10, since the attribute numbers start at 2 * (primary -
// 1), and the level at least 1, or the subtraction for freePoints would wrap below zero.
CTsCharSheet::CTsCharSheet(std::u16string characterName, uint32_t primaryProfession,
                           uint32_t characterLevel)
    : name(std::move(characterName)),
      primary(primaryProfession),
      secondary(primaryProfession == 2 ? 1 : 2),
      level(characterLevel) {
    unlocked = 1u << primary | 1u << secondary | 1u << 3;
    // Experience inside the level's band: level L starts at (300 L + 1700) L.
    const uint32_t start = (300 * level + 1700) * level;
    const uint32_t next = (300 * (level + 1) + 1700) * (level + 1);
    // Halfway through the band: level 1 runs from 2000 to 4600, so the character starts with 3300.
    experience = start + (next - start) / 2;
    points[kKindExperience] = experience;
    points[kKindLevel] = level;
    // Faction counters (kinds 1, 3, 5 and 11).
    points[1] = 1500;
    points[3] = 800;
    points[5] = 120;
    points[11] = 200;
    const bool high = level >= 20;
    for (uint32_t p : {primary, secondary})
        for (uint32_t a = 2 * (p - 1); a < 2 * p; ++a) attributes[a] = 0;
    attributes[2 * (primary - 1)] = high ? 8 : 3;
    attributes[2 * (primary - 1) + 1] = high ? 5 : 2;
    // The points left of 10 per level. At level 20 the starting 8 and 5 cost 37 and 15, which
    // leaves 200 - 52 = 148; at level 1 the starting 3 and 2 cost 9 and leave 1.
    freePoints = 10 * level - pSpent();
    for (const TsSkillRule& r : TsSvcCharSkills())
        if (!r.foe) learned.push_back(r.id);
    // The bar: four common skills, then four of the primary profession (the
    // other four common ones for a profession without skills of its own).
    for (uint32_t i = 0; i < 4; ++i) bar[i] = i + 1;
    // Primary 1 gets skills 9 to 12, primary 2 gets 17 to 20, any other 5 to 8.
    for (uint32_t i = 0; i < 4; ++i) bar[4 + i] = (primary <= 2 ? 8 * primary : 4) + 1 + i;
    energyMax = 20 + level;
    healthMax = 100 + 20 * level;
    // Rates are fractions of the full bar per second. At level 20 the maximum is 40 energy, so the
    // rate is 1/120.
    energyRate = 1.0f / (3.0f * float(energyMax));  // one point every three seconds
    healthRate = 1.0f / (2.0f * float(healthMax));
    titles[0] = 120;
    titles[1] = 45;
}

// Adds up every step bought: an attribute at 3 has cost 1 + 2 + 3 = 6.
uint32_t CTsCharSheet::pSpent() const {
    uint32_t spent = 0;
    for (const auto& [a, bought] : attributes)
        for (uint32_t l = 1; l <= bought; ++l) spent += TsSvcCharAttributeCost(l);
    return spent;
}

// The learned list holds skills of both professions with skills, whatever the character's own are.
// The profession test is what makes a skill unusable after a change of secondary, without
// forgetting it.
bool CTsCharSheet::pKnows(uint32_t skill) const {
    const TsSkillRule* r = TsSvcCharSkill(skill);
    return r && std::find(learned.begin(), learned.end(), skill) != learned.end() &&
           (r->profession == 0 || r->profession == primary || r->profession == secondary);
}

// Vital 0 is energy, any other index health. With 0.5 stored, a rate of 1/120 and 12 seconds gone,
// the result is 0.6. nowMs must not lie before the stored time: the unsigned difference would
// become huge and the clamp would report a full bar.
float CTsCharSheet::Vital(uint32_t vital, uint32_t nowMs) const {
    const float rate = vital == 0 ? energyRate : healthRate;
    const float v = m_vital[vital] + rate * float(nowMs - m_vitalAt[vital]) / 1000.0f;
    return std::min(1.0f, std::max(0.0f, v));
}

// Restarts the regeneration clock, so a caller that changes a vital has to read Vital first or the
// points regained since the last set are lost.
void CTsCharSheet::pSetVital(uint32_t vital, float value, uint32_t nowMs) {
    m_vital[vital] = std::min(1.0f, std::max(0.0f, value));
    m_vitalAt[vital] = nowMs;
}

std::vector<uint8_t> CTsCharSheet::pVitalMsg(uint32_t vital, uint32_t nowMs) const {
    return pMsg(kVital, {agent, vital, vital == 0 ? energyMax : healthMax,
                         pBits(Vital(vital, nowMs)), pBits(vital == 0 ? energyRate : healthRate)});
}

// Sends the milliseconds still to wait, not the server's ready time; a slot that is ready sends 0.
std::vector<uint8_t> CTsCharSheet::pSlotMsg(uint32_t slot, uint32_t nowMs) const {
    const uint32_t left = readyAt[slot] > nowMs ? readyAt[slot] - nowMs : 0;
    return pMsg(kBarSlot, {agent, slot, bar[slot], 0, 0, left});
}

std::vector<uint8_t> CTsCharSheet::pAttributeMsg(uint32_t attribute) const {
    auto it = attributes.find(attribute);
    const uint32_t bought = it == attributes.end() ? 0 : it->second;
    return pMsg(kAttribute, {agent, attribute, bought, bought});
}

std::vector<uint8_t> CTsCharSheet::pPointsMsg() const {
    return pMsg(kAttributePoints, {agent, freePoints, 10 * level});
}

// Title 0 with 120 points reports tier 1 from 100 and tier 2 next at 300. Title 1 with 60 points
// is at its last tier, 4, so the next tier is 0 and its threshold kNoNext. Below the first tier
// the current tier is 0 and the first one is next. A title without a rule sends zeros, kNoNext and
// divisor 1.
std::vector<uint8_t> CTsCharSheet::pTitleMsg(uint32_t title) const {
    const TitleRule* rule = nullptr;
    for (const TitleRule& t : pTitles())
        if (t.title == title) rule = &t;
    const uint32_t pts = titles.count(title) ? titles.at(title) : 0;
    uint32_t tier = 0, threshold = 0, nextTier = 0, nextThreshold = kNoNext, lowest = 0;
    if (rule) {
        lowest = rule->tiers.front().first;
        nextTier = rule->tiers.front().first;
        nextThreshold = rule->tiers.front().second;
        for (size_t i = 0; i < rule->tiers.size(); ++i)
            if (pts >= rule->tiers[i].second) {
                tier = rule->tiers[i].first;
                threshold = rule->tiers[i].second;
                const bool last = i + 1 == rule->tiers.size();
                nextTier = last ? 0 : rule->tiers[i + 1].first;
                nextThreshold = last ? kNoNext : rule->tiers[i + 1].second;
            }
    }
    return pMsg(kTitle, {title, kTitleShowsPoints, pts, tier, threshold, nextTier, nextThreshold,
                         rule ? rule->divisor : 1, lowest, kTextValue, kTextValue});
}

CTsCharSheet::Msgs CTsCharSheet::Enter(uint32_t agentId, uint32_t nowMs) {
    agent = agentId;
    // Effects and upkeeps stayed in the instance left.
    effects.clear();
    upkeeps.clear();
    // A stored time of 0 means energy was never set, so a first entry starts at three quarters.
    // Later entries carry over the energy regained so far.
    pSetVital(0, m_vitalAt[0] == 0 ? 0.75f : Vital(0, nowMs), nowMs);
    pSetVital(1, Vital(1, nowMs), nowMs);
    Msgs out;
    out.push_back(pMsg(kProfessions, {agent, primary, secondary}));
    out.push_back(pMsg(kSecondaries, {agent, unlocked}));
    out.push_back(pMsg(kLevel, {agent, level}));
    for (uint32_t kind = 0; kind < 15; ++kind) out.push_back(pMsg(kPoints, {kind, points[kind]}));
    for (uint32_t counter : {1u, 3u, 5u, 11u}) out.push_back(pMsg(kFactionMax, {counter, 10000}));
    for (const auto& [a, bought] : attributes) out.push_back(pAttributeMsg(a));
    out.push_back(pPointsMsg());
    out.push_back(pMsg(kSkillsReset, {}));
    for (uint32_t s : learned) out.push_back(pMsg(kSkillLearned, {s, 0}));
    // Recharges, unlike effects, go on across maps, so each slot is sent with what is left of its
    // wait.
    for (uint32_t slot = 0; slot < kSlots; ++slot) out.push_back(pSlotMsg(slot, nowMs));
    out.push_back(pVitalMsg(0, nowMs));
    out.push_back(pVitalMsg(1, nowMs));
    out.push_back(pMsg(kMorale, {agent, 100}));
    for (const TitleRule& t : pTitles())
        for (const auto& [tier, from] : t.tiers)
            out.push_back(pMsg(kTitleProgress, {tier, 0, from, kTierTextFirst + tier - 1}));
    for (const auto& [title, pts] : titles) out.push_back(pTitleMsg(title));
    return out;
}

void CTsCharSheet::pRefuse(const std::string& why) { problems.push_back(why); }

// Requests too short to hold a code, and codes not handled here, get an empty answer without an
// entry in problems.
CTsCharSheet::Msgs CTsCharSheet::Answer(const std::vector<uint8_t>& request, uint32_t nowMs) {
    if (request.size() < 4) return {};
    auto w = [&](size_t i) { return TsWord(request, 4 + 4 * i); };
    const uint32_t code = TsWord(request, 0);
    // Only these requests begin with the agent. Word 0 of a skill use is the skill and that of an
    // upkeep end is the upkeep's id, so they must stay out of this check.
    const bool perAgent = code == kReqDecrease || code == kReqIncrease || code == kReqPlace ||
                          code == kReqSwap || code == kReqMove || code == kReqSecondary;
    if (perAgent && w(0) != agent) {
        pRefuse("request " + std::to_string(code) + " for another agent");
        return {};
    }
    switch (code) {
        case kReqIncrease:
        case kReqDecrease:
            return pAttribute(w(1), w(2), code == kReqIncrease);
        case kReqPlace:
            return pPlace(w(1), w(2), nowMs);
        case kReqSwap: {
            // {agent, skill a, copy a, skill b, copy b}: the slots holding them.
            uint32_t a = kSlots, b = kSlots;
            for (uint32_t s = 0; s < kSlots; ++s) {
                if (bar[s] == w(1) && a == kSlots) a = s;
                // The test s != a gives the two sides different slots even when both name the same
                // skill. Skill 0 matches an empty slot here, so a swap with one works.
                if (bar[s] == w(3) && b == kSlots && s != a) b = s;
            }
            if (a == kSlots || b == kSlots) {
                pRefuse("swap of skills not on the bar");
                return {};
            }
            return pSwap(a, b, nowMs);
        }
        case kReqMove: {
            // {agent, skill, copy, the other slot}.
            uint32_t a = kSlots;
            for (uint32_t s = 0; s < kSlots; ++s)
                if (bar[s] == w(1) && w(1) != 0) a = s;
            if (a == kSlots || w(3) >= kSlots) {
                pRefuse("move of a skill not on the bar");
                return {};
            }
            return pSwap(a, w(3), nowMs);
        }
        case kReqSecondary:
            return pProfession(w(1));
        case kReqSkill:
        case kReqAttackSkill:
            return pUse(w(0), w(2), nowMs);
        case kReqUpkeepEnd:
            return pEndUpkeep(w(0));
        default:
            return {};
    }
}

// The answer repeats the client's request number with 1 or 0, and the points left follow in both
// cases, so the client's count is put right after a refusal too.
CTsCharSheet::Msgs CTsCharSheet::pAttribute(uint32_t request, uint32_t attribute, bool increase) {
    auto it = attributes.find(attribute);
    bool ok = it != attributes.end();
    if (ok && increase) {
        const uint32_t cost = TsSvcCharAttributeCost(it->second + 1);
        ok = cost != 0xFFFFFFFFu && cost <= freePoints;
        if (ok) {
            freePoints -= cost;
            ++it->second;
        }
    } else if (ok) {
        ok = it->second > 0;
        // The cost is looked up with the level before the decrement: going from 3 to 2 returns the
        // 3 points that the third step cost.
        if (ok) freePoints += TsSvcCharAttributeCost(it->second--);
    }
    Msgs out;
    out.push_back(pMsg(kAttributeAnswer, {request, ok ? 1u : 0u}));
    if (!ok) {
        pRefuse("attribute " + std::to_string(attribute) + (increase ? " bought" : " given back"));
        // The attribute as the server keeps it; one the character does not
        // have leaves the client's list.
        out.push_back(it != attributes.end() ? pAttributeMsg(attribute)
                                             : pMsg(kAttributeRemoved, {agent, attribute}));
    }
    out.push_back(pPointsMsg());
    return out;
}

// Skill 0 empties the slot: it skips the check for known skills and the search for conflicts.
CTsCharSheet::Msgs CTsCharSheet::pPlace(uint32_t slot, uint32_t skill, uint32_t nowMs) {
    if (slot >= kSlots) {
        pRefuse("bar slot " + std::to_string(slot));
        return {};
    }
    Msgs out;
    if (skill != 0 && !pKnows(skill)) {
        pRefuse("skill " + std::to_string(skill) + " placed but not known");
        out.push_back(pSlotMsg(slot, nowMs));  // the slot as the server keeps it
        return out;
    }
    // The bar's conflicts: the same skill elsewhere, a second elite skill.
    const TsSkillRule* rule = TsSvcCharSkill(skill);
    for (uint32_t s = 0; s < kSlots && skill; ++s) {
        const TsSkillRule* other = TsSvcCharSkill(bar[s]);
        if (s == slot || !other) continue;
        // With elite skill 16 on the bar, placing elite 24 in another slot empties the slot of 16.
        // The emptied slots are reported before the one filled.
        if (bar[s] == skill || (rule->elite && other->elite)) {
            bar[s] = 0;
            readyAt[s] = 0;
            out.push_back(pSlotMsg(s, nowMs));
        }
    }
    bar[slot] = skill;
    readyAt[slot] = 0;
    out.push_back(pSlotMsg(slot, nowMs));
    return out;
}

CTsCharSheet::Msgs CTsCharSheet::pSwap(uint32_t a, uint32_t b, uint32_t nowMs) {
    std::swap(bar[a], bar[b]);
    std::swap(readyAt[a], readyAt[b]);
    return {pSlotMsg(a, nowMs), pSlotMsg(b, nowMs)};
}

// The range test comes before the shift and keeps the attribute numbers within 0 to 19. Asking for
// the present secondary again isn't refused: it changes nothing and is simply confirmed.
CTsCharSheet::Msgs CTsCharSheet::pProfession(uint32_t profession) {
    if (profession < 1 || profession > 10 || profession == primary ||
        !(unlocked & (1u << profession))) {
        pRefuse("secondary profession " + std::to_string(profession));
        return {pMsg(kProfessions, {agent, primary, secondary})};
    }
    Msgs out;
    if (profession == secondary) return {pMsg(kProfessions, {agent, primary, secondary})};
    // The old profession's attributes go and their points come back.
    for (uint32_t a = 2 * (secondary - 1); a < 2 * secondary; ++a) {
        attributes.erase(a);
        out.push_back(pMsg(kAttributeRemoved, {agent, a}));
    }
    secondary = profession;
    out.push_back(pMsg(kProfessions, {agent, primary, secondary}));
    for (uint32_t a = 2 * (secondary - 1); a < 2 * secondary; ++a) {
        attributes[a] = 0;
        out.push_back(pAttributeMsg(a));
    }
    freePoints = 10 * level - pSpent();
    out.push_back(pPointsMsg());
    // Skills the character may no longer use leave the bar.
    for (uint32_t s = 0; s < kSlots; ++s)
        if (bar[s] && !pKnows(bar[s])) {
            bar[s] = 0;
            readyAt[s] = 0;
            // Time 0 is enough, as the slot's ready time has just been cleared and the wait left
            // is 0.
            out.push_back(pSlotMsg(s, 0));
        }
    return out;
}

// All checks come before the first change, so a refused use costs neither energy nor recharge.
CTsCharSheet::Msgs CTsCharSheet::pUse(uint32_t skill, uint32_t target, uint32_t nowMs) {
    uint32_t slot = kSlots;
    for (uint32_t s = 0; s < kSlots; ++s)
        if (bar[s] == skill && skill != 0) slot = s;
    const TsSkillRule* rule = TsSvcCharSkill(skill);
    if (slot == kSlots || !rule) {
        pRefuse("skill " + std::to_string(skill) + " used but not on the bar");
        return {};
    }
    if (readyAt[slot] > nowMs) {
        pRefuse("skill " + std::to_string(skill) + " used while recharging");
        return {};
    }
    const float energy = Vital(0, nowMs);
    // Energy is kept as a fraction of the maximum, so the cost is too: 10 of 40 points is 0.25.
    // The small margin in the test below keeps float rounding from refusing a use with exactly
    // enough.
    const float cost = float(rule->energy) / float(energyMax);
    if (energy + 1e-6f < cost) {
        pRefuse("skill " + std::to_string(skill) + " used without the energy");
        return {};
    }
    pSetVital(0, energy - cost, nowMs);
    readyAt[slot] = nowMs + 1000 * rule->rechargeS;
    // Zero stands for "not recharging", so a sum that wraps round to exactly 0 is moved to 1.
    if (readyAt[slot] == 0) readyAt[slot] = 1;
    // Lets Tick announce the end of this new recharge.
    m_reported &= ~(1u << slot);
    Msgs out;
    out.push_back(pVitalMsg(0, nowMs));
    out.push_back(pMsg(kRecharge, {agent, skill, 0, pBits(float(rule->rechargeS)),
                                   pBits(float(rule->rechargeS))}));
    // A skill used on a foe lands as the fight sends it; the others take no
    // target: the effect lands on the user.
    (void)target;
    if (rule->foe) return out;
    uint32_t attributeLevel = 0;
    // Skills without an attribute, and those whose attribute the character lacks, land with level
    // 0.
    if (auto it = attributes.find(rule->attribute); it != attributes.end())
        attributeLevel = it->second;
    const uint32_t effect = m_nextId++;
    if (rule->maintained) {
        // Effects and upkeeps draw on one counter, so their ids never coincide within a visit.
        const uint32_t upkeep = m_nextId++;
        upkeeps.push_back({upkeep, skill, effect});
        // An end time of 0 means no time limit: Tick passes over the effect, and it lasts until
        // its upkeep is ended or a map is entered.
        effects.push_back({effect, agent, skill, 0});
        out.push_back(pMsg(kUpkeepAdded, {agent, skill, 0, upkeep, agent}));
        out.push_back(
            pMsg(kEffectAdded, {agent, skill, attributeLevel, effect, agent, pBits(0.0f)}));
    } else {
        effects.push_back({effect, agent, skill, nowMs + 1000 * rule->durationS});
        out.push_back(pMsg(kEffectAdded, {agent, skill, attributeLevel, effect, agent,
                                          pBits(float(rule->durationS))}));
    }
    return out;
}

CTsCharSheet::Msgs CTsCharSheet::pEndUpkeep(uint32_t upkeep) {
    for (auto it = upkeeps.begin(); it != upkeeps.end(); ++it)
        if (it->id == upkeep) {
            // Copied first because erase makes the iterator invalid; for the same reason the loop
            // is left right after.
            const uint32_t effect = it->effect;
            upkeeps.erase(it);
            std::erase_if(effects, [&](const Effect& e) { return e.id == effect; });
            return {pMsg(kUpkeepEnded, {upkeep}), pMsg(kEffectEnded, {effect})};
        }
    pRefuse("upkeep " + std::to_string(upkeep) + " ended but not held");
    return {};
}

// Reports only what has come due since the last call. A 15 s effect begun at 10000 ms ends on the
// first tick at or after 25000.
CTsCharSheet::Msgs CTsCharSheet::Tick(uint32_t nowMs) {
    Msgs out;
    for (auto it = effects.begin(); it != effects.end();)
        if (it->endsAt != 0 && it->endsAt <= nowMs) {
            out.push_back(pMsg(kEffectEnded, {it->id}));
            it = effects.erase(it);
        } else {
            ++it;
        }
    for (uint32_t s = 0; s < kSlots; ++s)
        if (readyAt[s] && readyAt[s] <= nowMs && !(m_reported & (1u << s))) {
            m_reported |= 1u << s;
            // Cleared so that the next tick doesn't find the same recharge again. pUse compares
            // times itself, so a skill is usable once its wait is over, even before this report.
            readyAt[s] = 0;
            const TsSkillRule* rule = TsSvcCharSkill(bar[s]);
            const float total = rule ? float(rule->rechargeS) : 0.0f;
            out.push_back(pMsg(kRecharge, {agent, bar[s], 0, pBits(0.0f), pBits(total)}));
        }
    return out;
}

// A title not held before is added, and Enter sends it from then on.
CTsCharSheet::Msgs CTsCharSheet::SetTitlePoints(uint32_t title, uint32_t pts) {
    titles[title] = pts;
    return {pTitleMsg(title)};
}

CTsCharSheet::Msgs CTsCharSheet::SetPoints(uint32_t kind, uint32_t value) {
    // The same limit as the loop in Enter, which sends kinds 0 to 14; a higher kind is ignored.
    if (kind >= 15) return {};
    points[kind] = value;
    return {pMsg(kPoints, {kind, value})};
}
