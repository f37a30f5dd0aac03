#pragma once
// The local world's character sheets: the game server's side of the
// character's own state (docs/game-protocol.md, codes 0x220-0x23f). A sheet
// keeps one character's professions, level and experience, attributes and
// points, learned skills and skill bar, energy and health with their
// regeneration, effects and upkeeps, titles and faction counters; it sends
// the whole sheet after entering, answers the client's requests by the
// game's rules and ends effects when their time is over. Written from the
// protocol page, apart from the client (see tools/README.md); deterministic:
// every time is the caller's clock in milliseconds.
//
//   CTsCharSheet sheet(u"Wanderer", 2, 20);
//   for (auto& m : sheet.Enter(agentId, playerNow)) server.SendPacked(...);
//   for (auto& m : sheet.Answer(request, now)) ...;   // each received request
//   for (auto& m : sheet.Tick(now)) ...;              // every few frames

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "TsMsgTable.h"

// The character messages to the client and the requests a sheet answers.
const TsProtocol& TsSvcCharProtocol();

// The local world's skills (ids 1-24, and 25 used on a foe; the game rules'
// skill rows of tools/localworld/gamerules.py hold the same numbers).
struct TsSkillRule {
    uint32_t id;
    uint32_t profession;  // 0 common
    uint32_t attribute;   // 51 none
    uint32_t energy;      // energy spent on a use
    uint32_t rechargeS;
    uint32_t durationS;  // of its effect; 0 for a maintained skill
    bool elite;
    bool maintained;  // an upkeep that stays until ended (0x30)
    // Used on a foe: what lands is the fight's (tools/testserver TsFight.h),
    // no effect on the user; not learned until a sheet is given it.
    bool foe = false;
};
const std::vector<TsSkillRule>& TsSvcCharSkills();
const TsSkillRule* TsSvcCharSkill(uint32_t id);
// The local world's attributes: attribute a (0-19) belongs to profession a / 2 + 1.
constexpr uint32_t kTsAttributes = 20;
uint32_t TsSvcCharAttributeProfession(uint32_t attribute);
// Points to reach a level from the one below (1-12), 0xFFFFFFFF above 12.
uint32_t TsSvcCharAttributeCost(uint32_t level);

class CTsCharSheet {
public:
    using Msgs = std::vector<std::vector<uint8_t>>;

    // A character of the test account: its primary profession (1-10) and level.
    CTsCharSheet(std::u16string name, uint32_t primary, uint32_t level);

    // The whole sheet for the character's agent, sent after entering.
    Msgs Enter(uint32_t agentId, uint32_t nowMs);
    // The answers to one received request (its packed form); none for a
    // request the sheet does not handle. A refused request is answered as
    // the rules say (its state as the server keeps it) and logged in problems.
    Msgs Answer(const std::vector<uint8_t>& request, uint32_t nowMs);
    // Effects whose time is over end, recharges that finished are reported.
    Msgs Tick(uint32_t nowMs);
    // What a test changes through the server: a title's points, a faction counter.
    Msgs SetTitlePoints(uint32_t title, uint32_t points);
    Msgs SetPoints(uint32_t kind, uint32_t value);

    // The state, for tests and the local world's log.
    std::u16string name;
    uint32_t agent = 0;
    uint32_t primary, secondary, unlocked;  // unlocked: bit per profession
    uint32_t level, experience;
    std::map<uint32_t, uint32_t> attributes;  // attribute -> bought level
    uint32_t freePoints = 0;
    std::vector<uint32_t> learned;
    uint32_t bar[8] = {};
    uint32_t readyAt[8] = {};  // ms; 0 ready
    uint32_t energyMax = 40, healthMax = 0;
    float energyRate = 0, healthRate = 0;  // fraction a second
    struct Effect {
        uint32_t id, agent, skill, endsAt;  // endsAt 0: held by an upkeep
    };
    std::vector<Effect> effects;
    struct Upkeep {
        uint32_t id, skill, effect;
    };
    std::vector<Upkeep> upkeeps;
    std::map<uint32_t, uint32_t> titles;  // title -> points
    uint32_t points[15] = {};
    std::vector<std::string> problems;

    // A vital's fraction at a time (0 energy, 1 health).
    float Vital(uint32_t vital, uint32_t nowMs) const;

private:
    uint32_t pSpent() const;
    bool pKnows(uint32_t skill) const;
    void pSetVital(uint32_t vital, float value, uint32_t nowMs);
    std::vector<uint8_t> pVitalMsg(uint32_t vital, uint32_t nowMs) const;
    std::vector<uint8_t> pSlotMsg(uint32_t slot, uint32_t nowMs) const;
    std::vector<uint8_t> pAttributeMsg(uint32_t attribute) const;
    std::vector<uint8_t> pPointsMsg() const;
    std::vector<uint8_t> pTitleMsg(uint32_t title) const;
    void pRefuse(const std::string& why);
    Msgs pAttribute(uint32_t request, uint32_t attribute, bool increase);
    Msgs pPlace(uint32_t slot, uint32_t skill, uint32_t nowMs);
    Msgs pSwap(uint32_t a, uint32_t b, uint32_t nowMs);
    Msgs pProfession(uint32_t profession);
    Msgs pUse(uint32_t skill, uint32_t target, uint32_t nowMs);
    Msgs pEndUpkeep(uint32_t upkeep);

    float m_vital[2] = {1, 1};  // fraction at m_vitalAt
    uint32_t m_vitalAt[2] = {0, 0};
    uint32_t m_nextId = 1;
    uint32_t m_reported = 0;  // bit per slot: its recharge end was reported
};
