/*
 * Unpacks the server's reports on the character's state, checks the fields that have a range and
 * passes them to the character client's services or broadcasts an event. kRecv pairs each message
 * layout with its handler, and CharCliStateRegister adds that table to the protocol. Vital, level
 * and profession reports, and those other modules hand in, go through pTake, which applies them at
 * once or queues them in the one shared HoldState. CharCliStateBeginEntry starts the queueing,
 * CharCliStateMapReady replays the queue in arrival order and CharCliStateShutdown frees it.
 */
#include "client/game/CharCliStateMsg.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Time.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMsgRead.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliEffect.h"
#include "client/game/CharCliQuest.h"
#include "client/game/CharCliSkill.h"
#include "client/game/CharCliTrade.h"
#include "client/game/ConstSkill.h"
#include "client/game/GameMsgCodes.h"

// A named internal namespace: the folder's files are compiled in batches.
namespace ICharStateMsg {

// Describes any four-byte field, not just unsigned ones: the handlers read some of these fields
// with I32 or F32, as pOnRecharge does with its last two.
constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
// Counts the end character too, so the longest notice that pOnNotice accepts has 255 characters.
constexpr uint32_t kNoticeChars = 256;
constexpr MsgFieldDesc NoticeText = MsgField(MSG_FIELD_STRING, kNoticeChars, 1);
// The maxima are themselves valid values: levels 0 to 255 and professions 0 to 10 pass the checks.
constexpr uint32_t kVitalEnergy = 0, kVitalHealth = 1, kLevelMax = 255, kProfessionMax = 10;
// Limits the bought rank only; pOnAttribute passes the effective rank on without a bound.
constexpr uint32_t kAttributeLevelMax = 12;

// In each layout the message code comes first, then the fields in the order the handler reads
// them. A field added, dropped or moved here needs the same change in the handler's reads.
constexpr MsgDef kVital[] = {GAME_MSG_CHAR_VITAL, U32, U32, U32, U32, U32};
constexpr MsgDef kPoints[] = {GAME_MSG_CHAR_POINTS, U32, U32};
constexpr MsgDef kLevel[] = {GAME_MSG_CHAR_LEVEL, U32, U32};
constexpr MsgDef kProfessions[] = {GAME_MSG_CHAR_PROFESSIONS, U32, U32, U32};
constexpr MsgDef kSecondaries[] = {GAME_MSG_CHAR_SECONDARIES, U32, U32};
constexpr MsgDef kAttribute[] = {GAME_MSG_CHAR_ATTRIBUTE, U32, U32, U32, U32};
constexpr MsgDef kAttributePoints[] = {GAME_MSG_CHAR_ATTRIBUTE_POINTS, U32, U32, U32};
constexpr MsgDef kAttributeAnswer[] = {GAME_MSG_CHAR_ATTRIBUTE_ANSWER, U32, U32};
constexpr MsgDef kAttributeRemoved[] = {GAME_MSG_CHAR_ATTRIBUTE_REMOVED, U32, U32};
constexpr MsgDef kSkillLearned[] = {GAME_MSG_CHAR_SKILL_LEARNED, U32, U32};
constexpr MsgDef kSkillRemoved[] = {GAME_MSG_CHAR_SKILL_REMOVED, U32};
constexpr MsgDef kSkillsReset[] = {GAME_MSG_CHAR_SKILLS_RESET};
constexpr MsgDef kBarSlot[] = {GAME_MSG_CHAR_BAR_SLOT, U32, U32, U32, U32, U32, U32};
constexpr MsgDef kRecharge[] = {GAME_MSG_CHAR_RECHARGE, U32, U32, U32, U32, U32};
constexpr MsgDef kAdrenaline[] = {GAME_MSG_CHAR_ADRENALINE, U32, U32, U32, U32};
constexpr MsgDef kSlotDisabled[] = {GAME_MSG_CHAR_SLOT_DISABLED, U32, U32, U32};
constexpr MsgDef kSkillCasting[] = {GAME_MSG_CHAR_SKILL_CASTING, U32, U32, U32, U32};
constexpr MsgDef kSkillActive[] = {GAME_MSG_CHAR_SKILL_ACTIVE, U32, U32, U32, U32};
constexpr MsgDef kEffectAdded[] = {GAME_MSG_CHAR_EFFECT_ADDED, U32, U32, U32, U32, U32, U32};
constexpr MsgDef kEffectEnded[] = {GAME_MSG_CHAR_EFFECT_ENDED, U32};
constexpr MsgDef kUpkeepAdded[] = {GAME_MSG_CHAR_UPKEEP_ADDED, U32, U32, U32, U32, U32};
constexpr MsgDef kUpkeepEnded[] = {GAME_MSG_CHAR_UPKEEP_ENDED, U32};
constexpr MsgDef kMorale[] = {GAME_MSG_CHAR_MORALE, U32, U32};
constexpr MsgDef kCounter[] = {GAME_MSG_CHAR_COUNTER, U32, U32};
// The title index and then the words that pOnTitle reads in a loop of CHAR_TITLE_WORDS, so a
// change of that constant has to be matched here.
constexpr MsgDef kTitle[] = {
    GAME_MSG_CHAR_TITLE, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32};
constexpr MsgDef kTitleProgress[] = {GAME_MSG_CHAR_TITLE_PROGRESS, U32, U32, U32, U32};
constexpr MsgDef kFactionMax[] = {GAME_MSG_CHAR_FACTION_MAX, U32, U32};
constexpr MsgDef kNotice[] = {GAME_MSG_CHAR_NOTICE, U32, NoticeText};
constexpr MsgDef kNoticesCleared[] = {GAME_MSG_CHAR_NOTICES_CLEARED};
constexpr MsgDef kSealedSeed[] = {GAME_MSG_CHAR_SEALED_SEED, U32};
constexpr MsgDef kSkillPlace[] = {GAME_MSG_CHAR_SKILL_PLACE, U32};
constexpr MsgDef kCaptureEnded[] = {GAME_MSG_CHAR_CAPTURE_ENDED};

// Id 0 passes. Handlers that need a real skill, such as pOnSkillLearned, test for 0 themselves.
bool pSkillOk(uint32_t skill) { return skill < CONST_SKILL_COUNT; }

// Reports that need the agent's view and its player's row, which come with
// the agent messages: while an entry's map loads they wait with them.
struct Held {
    // Selects the apply function in pApply, but only when neither call nor proc is set; reports
    // from other modules leave it 0.
    uint32_t code;
    // Floats are kept here as their raw bits, as pOnVital does. Words that a report does not fill
    // are 0.
    uint32_t words[CHAR_STATE_HELD_WORDS];
    CharCliHeldProc proc = nullptr;        // another module's report
    std::function<void()> call = nullptr;  // another module's report of more than words
};
// Until the first entry begins, holding is false and reports apply as they arrive. The order of
// held is the order of arrival, which the replay keeps.
struct HoldState {
    bool holding = false;
    std::vector<Held> held;
};
// Hands out the pointer itself by reference, so that pHold can fill it, CharCliStateShutdown can
// reset it and CharCliStateHeldCount can look without creating the state.
HoldState*& pHoldSlot() {
    static HoldState* s = nullptr;
    return s;
}
// Creates the state on first use. After a shutdown the next call makes a fresh one, empty and not
// holding.
HoldState& pHold() {
    HoldState*& s = pHoldSlot();
    if (!s) s = new HoldState;
    return *s;
}

// Words are agent, vital, maximum, value bits and rate bits, as pOnVital packed them. Nothing is
// stored here: a report applied while no view calls are set is dropped. Each callback is optional
// and tested on its own.
void pApplyVital(const uint32_t* w) {
    const uint32_t agent = w[0], vital = w[1], maximum = w[2];
    const float value = CharCliMsgFloat(w[3]), rate = CharCliMsgFloat(w[4]);
    const CharCliViewCalls* v = CharCliGetViewCalls();
    if (!v) return;  // no presentation to show it
    if (v->setVitalMaximum) v->setVitalMaximum(agent, vital, maximum);
    if (v->setVitalTarget) v->setVitalTarget(agent, vital, value);
    if (v->setVitalRate) v->setVitalRate(agent, vital, rate);
}

// The client's own record is set first and whether or not a view exists, so the level is kept even
// when nothing can show it.
void pApplyLevel(const uint32_t* w) {
    CharCliAgentSetLevel(w[0], w[1]);
    if (const CharCliViewCalls* v = CharCliGetViewCalls(); v && v->setLevel)
        v->setLevel(w[0], w[1]);
}

// The professions belong to a player's row, so this can fail for an agent without one. The event
// is then left out, and listeners hear only of professions that were stored.
void pApplyProfessions(const uint32_t* w) {
    if (!CharCliAgentSetProfessions(w[0], w[1], w[2])) {
        LogPrintfA(kLogError, "CharCli: professions of agent %u ignored: no player has it", w[0]);
        return;
    }
    CharCliBroadcast(CHAR_EVENT_PROFESSION, w[0], w[1]);
}

// The first match wins: a call, then a proc, then the code of one of this module's own reports. A
// report with none of them, such as one made from an empty function, falls to the default and does
// nothing.
void pApply(const Held& h) {
    if (h.call) return h.call();
    if (h.proc) return h.proc(h.words);
    switch (h.code) {
        case GAME_MSG_CHAR_VITAL:
            return pApplyVital(h.words);
        case GAME_MSG_CHAR_LEVEL:
            return pApplyLevel(h.words);
        case GAME_MSG_CHAR_PROFESSIONS:
            return pApplyProfessions(h.words);
        default:
            return;
    }
}

// The one gate for reports that need the agents. It returns 1 for a queued report as well, so the
// message counts as handled before it is applied, and a failure during the replay is only logged.
uint32_t pTake(const Held& h) {
    HoldState& s = pHold();
    if (s.holding)
        s.held.push_back(h);
    else
        pApply(h);
    return 1;
}

// The bits are decoded here only for the check; the held words carry them undecoded and
// pApplyVital decodes them again. The value must lie within 0 to 1, while the rate may have either
// sign.
uint32_t pOnVital(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kVital);
    const uint32_t agent = in.U32(), vital = in.U32(), maximum = in.U32();
    const uint32_t valueBits = in.U32(), rateBits = in.U32();
    if (!in.Ok()) return 0;
    const float value = CharCliMsgFloat(valueBits), rate = CharCliMsgFloat(rateBits);
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    if (vital != kVitalEnergy && vital != kVitalHealth)
        return CharCliMsgRefuse(m[0], "vital", vital);
    // The finite test is needed beside the range: a NaN compares false with both 0 and 1 and would
    // otherwise pass.
    if (!std::isfinite(value) || value < 0.0f || value > 1.0f || !std::isfinite(rate))
        return CharCliMsgRefuse(m[0], "value of vital", vital);
    return pTake({GAME_MSG_CHAR_VITAL, {agent, vital, maximum, valueBits, rateBits}});
}

// Needs no agent, so it is stored at once, even while an entry's map loads.
uint32_t pOnPoints(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kPoints);
    const uint32_t kind = in.U32(), value = in.U32();
    if (!in.Ok()) return 0;
    if (kind >= CHAR_POINTS_KINDS) return CharCliMsgRefuse(m[0], "counter", kind);
    CharCliPointsSet(kind, value);
    return 1;
}

uint32_t pOnLevel(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kLevel);
    const uint32_t agent = in.U32(), level = in.U32();
    if (!in.Ok()) return 0;
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    if (level > kLevelMax) return CharCliMsgRefuse(m[0], "level", level);
    return pTake({GAME_MSG_CHAR_LEVEL, {agent, level}});
}

uint32_t pOnProfessions(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kProfessions);
    const uint32_t agent = in.U32(), primary = in.U32(), secondary = in.U32();
    if (!in.Ok()) return 0;
    // The log names the value at fault, the primary first: 3 and 12 report 12, 11 and 12 report
    // 11.
    if (primary > kProfessionMax || secondary > kProfessionMax)
        return CharCliMsgRefuse(m[0], "profession", primary > kProfessionMax ? primary : secondary);
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    return pTake({GAME_MSG_CHAR_PROFESSIONS, {agent, primary, secondary}});
}

// Calls its service directly instead of going through pTake, so it is not queued while the map
// loads.
uint32_t pOnSecondaries(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kSecondaries);
    const uint32_t agent = in.U32(), mask = in.U32();
    if (!in.Ok()) return 0;
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    CharCliAgentSetSecondaryBits(agent, mask);  // logs a mask beyond the professions
    return 1;
}

uint32_t pOnAttribute(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kAttribute);
    const uint32_t agent = in.U32(), attribute = in.U32(), bought = in.U32();
    // Read as signed, since the effective rank may fall below 0 where the bought one cannot.
    const int32_t effective = in.I32();
    if (!in.Ok()) return 0;
    if (attribute >= CHAR_ATTRIBUTES) return CharCliMsgRefuse(m[0], "attribute", attribute);
    if (bought > kAttributeLevelMax) return CharCliMsgRefuse(m[0], "level", bought);
    CharCliAttributeSet(agent, attribute, bought, effective);
    return 1;
}

uint32_t pOnAttributePoints(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kAttributePoints);
    const uint32_t agent = in.U32(), freePoints = in.U32(), other = in.U32();
    if (!in.Ok()) return 0;
    // The old value has to be read before the set overwrites it. The event goes out only on a
    // change: a report that repeats 5 over 5 updates the free points without raising it.
    const uint32_t oldOther = CharCliAttributePointsOther(agent);
    CharCliAttributeSetPoints(agent, freePoints, other);
    if (other != oldOther) CharCliBroadcast(CHAR_EVENT_POINTS_OTHER, agent);
    return 1;
}

// The server's answer to a buy (16) or give-back (14): either way the
// request is closed; a refusal comes with the attribute and points as the
// server keeps them.
uint32_t pOnAttributeAnswer(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kAttributeAnswer);
    const uint32_t request = in.U32(), accepted = in.U32();
    if (!in.Ok()) return 0;
    // This comes before the confirm, so an answer other than 0 or 1 does not close the request.
    if (accepted > 1) return CharCliMsgRefuse(m[0], "answer", accepted);
    if (!accepted) LogPrintfA(kLogDebug, "CharCli: attribute request %u refused", request);
    CharCliAttributeConfirm(request);
    return 1;
}

uint32_t pOnAttributeRemoved(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kAttributeRemoved);
    const uint32_t agent = in.U32(), attribute = in.U32();
    if (!in.Ok()) return 0;
    if (attribute >= CHAR_ATTRIBUTES) return CharCliMsgRefuse(m[0], "attribute", attribute);
    // Removed before the broadcast, so a listener that reads the attributes back sees them without
    // this one. The other handlers that both store and broadcast keep the same order.
    CharCliAttributeRemove(agent, attribute);
    CharCliBroadcast(CHAR_EVENT_ATTRIBUTE_REMOVED, agent, attribute);
    return 1;
}

uint32_t pOnSkillLearned(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kSkillLearned);
    const uint32_t skill = in.U32(), count = in.U32();
    if (!in.Ok()) return 0;
    if (skill == 0 || !pSkillOk(skill)) return CharCliMsgRefuse(m[0], "skill", skill);
    // The count may equal CHAR_SKILLBAR_SLOTS, unlike a slot index, which has to stay below it.
    if (count > CHAR_SKILLBAR_SLOTS) return CharCliMsgRefuse(m[0], "count", count);
    CharCliSkillSetUnlocked(skill, count);
    CharCliBroadcast(CHAR_EVENT_SKILL_LEARNED, skill);
    return 1;
}

uint32_t pOnSkillRemoved(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kSkillRemoved);
    const uint32_t skill = in.U32();
    if (!in.Ok()) return 0;
    if (!pSkillOk(skill)) return CharCliMsgRefuse(m[0], "skill", skill);
    CharCliSkillRemove(skill);
    CharCliBroadcast(CHAR_EVENT_SKILL_REMOVED, skill);
    return 1;
}

// The message has no fields, so there is nothing to read and no failure to return.
uint32_t pOnSkillsReset(const uint32_t*, void*) {
    CharCliSkillClear();
    CharCliBroadcast(CHAR_EVENT_SKILLS_RESET);
    return 1;
}

// A slot as the server holds it: its recharge in ms from now (0 ready,
// 0xFFFFFFFF without end).
uint32_t pOnBarSlot(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kBarSlot);
    const uint32_t agent = in.U32(), slot = in.U32(), skill = in.U32(), copy = in.U32();
    const uint32_t adrenaline = in.U32(), recharge = in.U32();
    if (!in.Ok()) return 0;
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    if (slot >= CHAR_SKILLBAR_SLOTS) return CharCliMsgRefuse(m[0], "slot", slot);
    if (!pSkillOk(skill)) return CharCliMsgRefuse(m[0], "skill", skill);
    CharCliSkillSlot s{0, adrenaline, 0, skill, copy};
    // The message gives a span, the slot keeps an end time. The endless mark is copied as it is,
    // because adding the clock to it would turn it into an ordinary time.
    if (recharge == 0xFFFFFFFFu) {
        s.rechargeEnd = 0xFFFFFFFFu;
    } else if (recharge) {
        // The sum may wrap around 32 bits and land on 0 or 0xFFFFFFFF, which mean ready and
        // endless. Such an end is moved by 1 ms: at clock 0xFFFFFF00 a recharge of 0x100 gives 0
        // and becomes 1, and one of 0xFF gives 0xFFFFFFFF and becomes 0xFFFFFFFE.
        s.rechargeEnd = TimeGetMs() + recharge;
        if (s.rechargeEnd == 0) s.rechargeEnd = 1;
        if (s.rechargeEnd == 0xFFFFFFFFu) s.rechargeEnd = 0xFFFFFFFEu;
    }
    // Runs for each slot report, so no separate message has to open the bar. It must come before
    // the fill, and the broadcast comes last so that listeners find the new slot.
    CharCliSkillbarCreate(agent);
    CharCliSkillbarFill(agent, slot, &s);
    CharCliBroadcast(CHAR_EVENT_SKILLBAR, agent);
    return 1;
}

uint32_t pOnRecharge(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kRecharge);
    const uint32_t agent = in.U32(), skill = in.U32(), copy = in.U32();
    const float left = in.F32(), total = in.F32();
    if (!in.Ok()) return 0;
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    if (!pSkillOk(skill)) return CharCliMsgRefuse(m[0], "skill", skill);
    // Both times are in seconds here, unlike the milliseconds of pOnBarSlot. The finite tests also
    // catch NaN, which the comparisons with 0 would let through.
    if (!std::isfinite(left) || !std::isfinite(total) || left < 0.0f || total < 0.0f)
        return CharCliMsgRefuse(m[0], "recharge of skill", skill);
    CharCliSkillbarOnRecharge(agent, skill, copy, left, total);
    return 1;
}

uint32_t pOnAdrenaline(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kAdrenaline);
    const uint32_t agent = in.U32(), slot = in.U32(), adrenaline = in.U32();
    const float gain = in.F32();
    if (!in.Ok()) return 0;
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    if (slot >= CHAR_SKILLBAR_SLOTS) return CharCliMsgRefuse(m[0], "slot", slot);
    if (!std::isfinite(gain)) return CharCliMsgRefuse(m[0], "gain of slot", slot);
    CharCliSkillbarOnAdrenaline(agent, slot, adrenaline);
    // The new adrenaline is stored either way; the extra event is raised only for a gain other
    // than 0, which may be negative.
    if (gain != 0.0f) {
        // The event carries the address of this local record, with the gain's bits copied into the
        // second word. It is gone once the handler returns, so a listener must copy what it wants
        // to keep.
        uint32_t record[2] = {agent, 0};
        static_assert(sizeof(float) == sizeof(uint32_t));
        MemCopy(&record[1], &gain, sizeof(gain));
        CharCliBroadcast(CHAR_EVENT_ADRENALINE_GAIN, reinterpret_cast<uintptr_t>(record));
    }
    return 1;
}

uint32_t pOnSlotDisabled(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kSlotDisabled);
    const uint32_t agent = in.U32(), slot = in.U32(), disabled = in.U32();
    if (!in.Ok()) return 0;
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    if (slot >= CHAR_SKILLBAR_SLOTS) return CharCliMsgRefuse(m[0], "slot", slot);
    // Any nonzero field counts as disabled and is passed on as 1.
    CharCliSkillbarOnDisabled(agent, slot, disabled ? 1 : 0);
    return 1;
}

// Casting and active reports share a layout: {agent, skill, copy, flag}.
template <const MsgDef* Def, size_t N, void (*Apply)(uint32_t, uint32_t, uint32_t, uint32_t)>
uint32_t pOnSkillFlag(const uint32_t* m, void*) {
    // The length is passed explicitly because Def is a plain pointer here and no longer carries
    // the size of its array.
    ByteReader in = MsgPackedGetReader(m, Def, uint32_t(N));
    const uint32_t agent = in.U32(), skill = in.U32(), copy = in.U32(), flag = in.U32();
    if (!in.Ok()) return 0;
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    if (!pSkillOk(skill)) return CharCliMsgRefuse(m[0], "skill", skill);
    // Apply is fixed at compile time: CharCliSkillbarOnCasting or CharCliSkillbarOnActive, as the
    // rows of kRecv choose. Both get the flag as 0 or 1.
    Apply(agent, skill, copy, flag ? 1 : 0);
    return 1;
}

uint32_t pOnEffectAdded(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kEffectAdded);
    const uint32_t agent = in.U32(), skill = in.U32(), level = in.U32(), effect = in.U32();
    const uint32_t caster = in.U32();
    const float duration = in.F32();
    if (!in.Ok()) return 0;
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    if (!pSkillOk(skill)) return CharCliMsgRefuse(m[0], "skill", skill);
    // Only a duration that is not finite is refused; a negative one is passed on.
    if (!std::isfinite(duration)) return CharCliMsgRefuse(m[0], "duration of effect", effect);
    CharCliEffectAdd(agent, skill, level, effect, caster, duration);
    return 1;
}

uint32_t pOnEffectEnded(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kEffectEnded);
    const uint32_t effect = in.U32();
    if (!in.Ok()) return 0;
    // The message names no agent, so the effect id alone has to identify what ends.
    CharCliEffectRemove(effect);
    return 1;
}

uint32_t pOnUpkeepAdded(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kUpkeepAdded);
    const uint32_t agent = in.U32();
    // Filled while reading, in wire order, but handed on only after the read and the ids have been
    // checked.
    CharCliUpkeep u{};
    u.skillId = in.U32();
    u.word = in.U32();
    u.upkeepId = in.U32();
    u.targetId = in.U32();
    if (!in.Ok()) return 0;
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    if (!pSkillOk(u.skillId)) return CharCliMsgRefuse(m[0], "skill", u.skillId);
    // CharCliUpkeepEnd gets nothing but this id, so an upkeep without one could not be ended by
    // its own message.
    if (u.upkeepId == 0) return CharCliMsgRefuse(m[0], "upkeep", u.upkeepId);
    CharCliUpkeepAdd(agent, &u);
    return 1;
}

uint32_t pOnUpkeepEnded(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kUpkeepEnded);
    const uint32_t upkeep = in.U32();
    if (!in.Ok()) return 0;
    CharCliUpkeepEnd(upkeep);
    return 1;
}

uint32_t pOnMorale(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kMorale);
    const uint32_t agent = in.U32(), percent = in.U32();
    if (!in.Ok()) return 0;
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    CharCliAgentSetMorale(agent, percent);
    return 1;
}

uint32_t pOnCounter(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kCounter);
    const uint32_t agent = in.U32(), value = in.U32();
    if (!in.Ok()) return 0;
    if (agent == 0) return CharCliMsgRefuse(m[0], "agent", agent);
    CharCliAgentSetCounter(agent, value);
    return 1;
}

uint32_t pOnTitle(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kTitle);
    const uint32_t index = in.U32();
    uint32_t words[CHAR_TITLE_WORDS];
    // All words are read before the index is checked, so a message cut short returns 0 and is not
    // reported as a bad title.
    for (uint32_t& w : words) w = in.U32();
    if (!in.Ok()) return 0;
    if (index >= CHAR_TITLES) return CharCliMsgRefuse(m[0], "title", index);
    CharCliTitleSet(index, words);
    return 1;
}

uint32_t pOnTitleProgress(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kTitleProgress);
    const uint32_t index = in.U32();
    CharCliTitleProgress p{};
    p.flags = in.U32();
    p.value = in.U32();
    // The text word that CharCliTitleGetText encodes for the tier; with 0 the tier has no text.
    p.word = in.U32();
    if (!in.Ok()) return 0;
    CharCliTitleProgressSet(index, &p);
    return 1;
}

uint32_t pOnFactionMax(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kFactionMax);
    const uint32_t counter = in.U32(), maximum = in.U32();
    if (!in.Ok()) return 0;
    // Uses the same range of kinds as pOnPoints.
    if (counter >= CHAR_POINTS_KINDS) return CharCliMsgRefuse(m[0], "faction counter", counter);
    CharCliFactionSetMax(counter, maximum);
    return 1;
}

uint32_t pOnNotice(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kNotice);
    const uint32_t flags = in.U32();
    char16_t text[kNoticeChars];
    // A text that fills all 256 characters without an end is refused whole, not cut. The failed
    // read is tested first, so the refusal concerns only messages that could be read.
    const bool ended = CharCliMsgReadText(in, kNoticeChars, text);
    if (!in.Ok()) return 0;
    if (!ended) return CharCliMsgRefuse(m[0], "notice without its end, characters", kNoticeChars);
    CharCliNoticePost(text, flags);
    return 1;
}

uint32_t pOnNoticesCleared(const uint32_t*, void*) {
    CharCliNoticeClear();
    return 1;
}

uint32_t pOnSealedSeed(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kSealedSeed);
    const uint32_t seed = in.U32();
    if (!in.Ok()) return 0;
    // Nothing is kept here: the seed, whatever its value, reaches only those listening at this
    // moment.
    CharCliBroadcast(CHAR_EVENT_SEALED_SEED, seed);
    return 1;
}

uint32_t pOnSkillPlace(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kSkillPlace);
    const uint32_t skill = in.U32();
    if (!in.Ok()) return 0;
    if (skill == 0 || !pSkillOk(skill)) return CharCliMsgRefuse(m[0], "skill", skill);
    CharCliSkillPlaceAsk();
    return 1;
}

uint32_t pOnCaptureEnded(const uint32_t*, void*) {
    CharCliBroadcast(CHAR_EVENT_CAPTURE_ENDED);
    return 1;
}

// Takes the size from the array itself, so d has to be the array and not a pointer to it.
#define CHAR_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
// A handler is reached only through its row here. The two pOnSkillFlag rows need their own
// parentheses, since the macro would otherwise split its arguments at the template's commas.
const MsgRecvEntry kRecv[] = {
    CHAR_RECV(kVital, pOnVital),
    CHAR_RECV(kPoints, pOnPoints),
    CHAR_RECV(kLevel, pOnLevel),
    CHAR_RECV(kProfessions, pOnProfessions),
    CHAR_RECV(kSecondaries, pOnSecondaries),
    CHAR_RECV(kAttribute, pOnAttribute),
    CHAR_RECV(kAttributePoints, pOnAttributePoints),
    CHAR_RECV(kAttributeAnswer, pOnAttributeAnswer),
    CHAR_RECV(kAttributeRemoved, pOnAttributeRemoved),
    CHAR_RECV(kSkillLearned, pOnSkillLearned),
    CHAR_RECV(kSkillRemoved, pOnSkillRemoved),
    CHAR_RECV(kSkillsReset, pOnSkillsReset),
    CHAR_RECV(kBarSlot, pOnBarSlot),
    CHAR_RECV(kRecharge, pOnRecharge),
    CHAR_RECV(kAdrenaline, pOnAdrenaline),
    CHAR_RECV(kSlotDisabled, pOnSlotDisabled),
    CHAR_RECV(kSkillCasting,
              (pOnSkillFlag<kSkillCasting, std::size(kSkillCasting), CharCliSkillbarOnCasting>)),
    CHAR_RECV(kSkillActive,
              (pOnSkillFlag<kSkillActive, std::size(kSkillActive), CharCliSkillbarOnActive>)),
    CHAR_RECV(kEffectAdded, pOnEffectAdded),
    CHAR_RECV(kEffectEnded, pOnEffectEnded),
    CHAR_RECV(kUpkeepAdded, pOnUpkeepAdded),
    CHAR_RECV(kUpkeepEnded, pOnUpkeepEnded),
    CHAR_RECV(kMorale, pOnMorale),
    CHAR_RECV(kCounter, pOnCounter),
    CHAR_RECV(kTitle, pOnTitle),
    CHAR_RECV(kTitleProgress, pOnTitleProgress),
    CHAR_RECV(kFactionMax, pOnFactionMax),
    CHAR_RECV(kNotice, pOnNotice),
    CHAR_RECV(kNoticesCleared, pOnNoticesCleared),
    CHAR_RECV(kSealedSeed, pOnSealedSeed),
    CHAR_RECV(kSkillPlace, pOnSkillPlace),
    CHAR_RECV(kCaptureEnded, pOnCaptureEnded),
};
#undef CHAR_RECV

}  // namespace ICharStateMsg

void CharCliStateRegister() {
    using ICharStateMsg::kRecv;
    MsgChannelRegister(0, 0, nullptr, 0, kRecv, uint32_t(std::size(kRecv)));
}

// Reports still held from an earlier entry are dropped, since they speak of agents of that entry.
// Calling it twice without CharCliStateMapReady between therefore keeps only what came after the
// second call.
void CharCliStateBeginEntry() {
    ICharStateMsg::HoldState& s = ICharStateMsg::pHold();
    s.held.clear();
    s.holding = true;
}

void CharCliStateMapReady() {
    ICharStateMsg::HoldState& s = ICharStateMsg::pHold();
    // Cleared before the replay: if it were still set, the loop below would put every report back
    // instead of applying it.
    s.holding = false;
    // A report applied may begin another entry: apply from a copy, stop when holding again.
    std::vector<ICharStateMsg::Held> held;
    // Leaves the shared queue empty, so an entry begun during the replay fills it without
    // disturbing the vector being walked.
    held.swap(s.held);
    for (size_t i = 0; i < held.size(); ++i) {
        // Asked anew before each report, through pHold because an applied report may even have
        // shut the state down. If report 1 of 5 begins another entry, reports 2 to 4 go back to
        // the queue, behind anything held since, and wait for the next call.
        if (ICharStateMsg::pHold().holding) {
            ICharStateMsg::pHold().held.insert(ICharStateMsg::pHold().held.end(),
                                               held.begin() + long(i), held.end());
            return;
        }
        ICharStateMsg::pApply(held[i]);
    }
}

// The words are copied, so the caller's array need not outlive the call. With a count of 3 the
// words 3 to 7 are 0; with 10 the last two are dropped.
void CharCliStateTake(CharCliHeldProc apply, const uint32_t* words, uint32_t count) {
    ICharStateMsg::Held h{};
    h.proc = apply;
    for (uint32_t i = 0; i < count && i < CHAR_STATE_HELD_WORDS; ++i) h.words[i] = words[i];
    ICharStateMsg::pTake(h);
}

// The function may run long after this returns, so it has to own what it uses and not refer to the
// caller's locals.
void CharCliStateTakeCall(std::function<void()> apply) {
    ICharStateMsg::Held h{};
    h.call = std::move(apply);
    ICharStateMsg::pTake(h);
}

// Reads the slot directly, so asking for the count does not create the state.
uint32_t CharCliStateHeldCount() {
    return ICharStateMsg::pHoldSlot() ? uint32_t(ICharStateMsg::pHoldSlot()->held.size()) : 0;
}

// Held reports are discarded, not applied. The pointer is reset so that a later pHold starts anew;
// a second shutdown does nothing, as deleting null is allowed.
void CharCliStateShutdown() {
    delete ICharStateMsg::pHoldSlot();
    ICharStateMsg::pHoldSlot() = nullptr;
}
