/*
 * Receives the fight messages of the game server and turns them into record changes, view calls
 * and events. A handler first reads all its fields and returns 0 if the reader ran short, then
 * checks the values, and acts only once they have all passed, so a refused message leaves nothing
 * half done. Most results go to the presentation through the view calls, which may be absent; the
 * message then still counts as handled. The type rows, allegiance and bundle also go into the
 * character client's records. The table kRecv ties each message layout to its handler, and
 * CharCliFightRegister hands that table to the message channel.
 */
#include "client/game/CharCliFightMsg.h"

#include <cmath>
#include <iterator>

#include "Engine/Agent/Agent.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMsgRead.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstEffect.h"
#include "client/game/ConstSkill.h"
#include "client/game/GameMsgCodes.h"

// A named internal namespace: the folder's files are compiled in batches.
namespace ICharFightMsg {

// Floats travel as 4-byte words too; the handlers turn them back with CharCliMsgFloat, so a layout
// does not show which fields are floats.
constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);

// Bits of a health change: a heavy hit, no change to the health shown.
constexpr uint32_t kDamageFlags = 0x3;
// The state flags a character view knows: the texture and movement variants,
// dead (0x10), the effect, pose and idle variants, sheathed, the held object.
constexpr uint32_t kStateFlags = 0x7fffF21Cu;
constexpr uint32_t kAllegianceMax = 7;

// A layout is the message code and then one entry for each field. The handler must read the same
// fields in the same order. Here the first field is the row and the others fill CHAR_NPC_ROW_WORDS
// words, so a change to that constant needs a change here.
constexpr MsgDef kType[] = {
    GAME_MSG_FIGHT_CHAR_TYPE, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32};
constexpr MsgDef kAttack[] = {GAME_MSG_FIGHT_ATTACK, U32, U32, U32};
constexpr MsgDef kHit[] = {GAME_MSG_FIGHT_HIT, U32};
constexpr MsgDef kActionEnd[] = {GAME_MSG_FIGHT_ACTION_END, U32};
constexpr MsgDef kHealth[] = {GAME_MSG_FIGHT_HEALTH, U32, U32, U32, U32, U32};
constexpr MsgDef kState[] = {GAME_MSG_FIGHT_STATE, U32, U32};
constexpr MsgDef kAllegiance[] = {GAME_MSG_FIGHT_ALLEGIANCE, U32, U32};
constexpr MsgDef kTiming[] = {GAME_MSG_FIGHT_ATTACK_TIMING, U32, U32, U32};
// Upper bounds for the attack timing; the lower bound of both is 0, itself excluded.
constexpr float kPeriodMax = 60.0f, kSpeedMax = 10.0f;
constexpr MsgDef kCast[] = {GAME_MSG_FIGHT_CAST, U32, U32, U32, U32};
constexpr MsgDef kCastEnd[] = {GAME_MSG_FIGHT_CAST_END, U32, U32, U32};
constexpr MsgDef kProjectile[] = {GAME_MSG_FIGHT_PROJECTILE, U32, U32, U32, U32, U32, U32, U32};
constexpr MsgDef kProjectileHit[] = {GAME_MSG_FIGHT_PROJECTILE_HIT, U32, U32};
constexpr MsgDef kBundle[] = {GAME_MSG_BUNDLE, U32, U32};
constexpr MsgDef kPickUp[] = {GAME_MSG_PICK_UP, U32, U32};
// The longest cast and flight the server reports, in seconds.
constexpr float kCastMax = 60.0f, kFlightMax = 60.0f;
// The planes of a map point.
constexpr uint32_t kPlaneMax = 0xffff;

// An agent the agent world holds (a report about another is ignored).
bool pKnown(uint32_t agent) { return agent != 0 && AgAgentIsValid(agent); }

// Asked again for each message, so no handler keeps the pointer from one message to the next. It
// can be null, and so can each call in it, which is why the handlers test both.
const CharCliViewCalls* pViews() { return CharCliGetViewCalls(); }

uint32_t pOnType(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kType);
    const uint32_t row = in.U32();
    // The words are gathered in a local array first, so a short message or a bad row number leaves
    // the stored rows untouched.
    uint32_t words[CHAR_NPC_ROW_WORDS];
    for (uint32_t& w : words) w = in.U32();
    if (!in.Ok()) return 0;
    if (row >= CHAR_NPC_ROWS_MAX) return CharCliMsgRefuse(m[0], "row", row);
    CharCliNpcRowSet(row, words);
    return 1;
}

uint32_t pOnAttack(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kAttack);
    const uint32_t agent = in.U32(), target = in.U32(), value = in.U32();
    if (!in.Ok()) return 0;
    if (!pKnown(agent)) return CharCliMsgRefuse(m[0], "agent", agent);
    // An attack needs a real target: 0 is refused here, while a cast may come without one.
    if (!pKnown(target)) return CharCliMsgRefuse(m[0], "target", target);
    if (const CharCliViewCalls* v = pViews(); v && v->queueAttack)
        v->queueAttack(agent, target, value);
    return 1;
}

// The hit of the agent's action lands (its activation): the health changes
// that follow show when the weapon strikes.
uint32_t pOnHit(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kHit);
    const uint32_t agent = in.U32();
    if (!in.Ok()) return 0;
    if (!pKnown(agent)) return CharCliMsgRefuse(m[0], "agent", agent);
    if (const CharCliViewCalls* v = pViews(); v && v->queueActivate) v->queueActivate(agent);
    return 1;
}

// Closes the action whose hit pOnHit reports; it only passes the agent on to the view.
uint32_t pOnActionEnd(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kActionEnd);
    const uint32_t agent = in.U32();
    if (!in.Ok()) return 0;
    if (!pKnown(agent)) return CharCliMsgRefuse(m[0], "agent", agent);
    if (const CharCliViewCalls* v = pViews(); v && v->queueActivateEnd) v->queueActivateEnd(agent);
    return 1;
}

uint32_t pOnHealth(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kHealth);
    const uint32_t agent = in.U32(), source = in.U32(), changeBits = in.U32();
    const uint32_t skill = in.U32(), flags = in.U32();
    if (!in.Ok()) return 0;
    const float change = CharCliMsgFloat(changeBits);
    if (!pKnown(agent)) return CharCliMsgRefuse(m[0], "agent", agent);
    // Source 0 means that no agent is named, and it skips the check; another source must be an
    // agent the world holds.
    if (source != 0 && !pKnown(source)) return CharCliMsgRefuse(m[0], "source", source);
    // The finite test is needed for NaN, which would pass both comparisons. A change of -0.25 is
    // accepted and 1.5 is refused.
    if (!std::isfinite(change) || change < -1.0f || change > 1.0f)
        return CharCliMsgRefuse(m[0], "change of agent", agent);
    // Skill 0 is allowed here, since a health change need not come from a skill; the cast handlers
    // refuse it.
    if (skill >= CONST_SKILL_COUNT) return CharCliMsgRefuse(m[0], "skill", skill);
    // The mask keeps just the bits outside the known ones: flags 0x3 leave 0 and pass, flags 0x4
    // leave 0x4 and are refused.
    if (flags & ~kDamageFlags) return CharCliMsgRefuse(m[0], "flags", flags);
    if (const CharCliViewCalls* v = pViews(); v && v->healthChange)
        v->healthChange(agent, source, change, skill, flags);
    return 1;
}

uint32_t pOnState(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kState);
    const uint32_t agent = in.U32(), flags = in.U32();
    if (!in.Ok()) return 0;
    if (!pKnown(agent)) return CharCliMsgRefuse(m[0], "agent", agent);
    // One unknown bit refuses the whole message, so the view never gets a partly understood state.
    // The dead bit 0x10 alone leaves 0 and passes; 0x1 lies outside the mask and is refused.
    if (flags & ~kStateFlags) return CharCliMsgRefuse(m[0], "flags", flags);
    if (const CharCliViewCalls* v = pViews(); v && v->setCharFlags) v->setCharFlags(agent, flags);
    return 1;
}

uint32_t pOnAllegiance(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kAllegiance);
    const uint32_t agent = in.U32(), allegiance = in.U32();
    if (!in.Ok()) return 0;
    if (!pKnown(agent)) return CharCliMsgRefuse(m[0], "agent", agent);
    if (allegiance > kAllegianceMax) return CharCliMsgRefuse(m[0], "allegiance", allegiance);
    // The record is set whether or not a view is present, so the allegiance is kept even when
    // nothing shows it.
    CharCliAgentSetAllegiance(agent, allegiance);
    if (const CharCliViewCalls* v = pViews(); v && v->queueAllegiance)
        v->queueAllegiance(agent, allegiance);
    return 1;
}

uint32_t pOnTiming(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kTiming);
    const uint32_t agent = in.U32(), periodBits = in.U32(), speedBits = in.U32();
    if (!in.Ok()) return 0;
    const float period = CharCliMsgFloat(periodBits), speed = CharCliMsgFloat(speedBits);
    if (!pKnown(agent)) return CharCliMsgRefuse(m[0], "agent", agent);
    // The tests are written as negated ranges because a comparison with NaN is false, so NaN is
    // refused as well. A period of 1.75 with speed 1 passes; a period of 0 or 61 does not. Keep
    // this form when changing a bound.
    if (!(period > 0.0f && period <= kPeriodMax) || !(speed > 0.0f && speed <= kSpeedMax))
        return CharCliMsgRefuse(m[0], "attack timing of agent", agent);
    if (const CharCliViewCalls* v = pViews(); v && v->setAttackTiming)
        v->setAttackTiming(agent, period, speed);
    return 1;
}

// A cast begins: its activation time (the server's, in place of the
// skill's) and then the cast, on the caster's view.
uint32_t pOnCast(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kCast);
    // Declarators in one statement are evaluated from left to right, so the reads follow the order
    // of the message. Reordering them would swap fields without a compile error.
    const uint32_t agent = in.U32(), target = in.U32(), skill = in.U32();
    const float seconds = CharCliMsgFloat(in.U32());
    if (!in.Ok()) return 0;
    if (!pKnown(agent)) return CharCliMsgRefuse(m[0], "agent", agent);
    // Target 0 is a cast without a target and is passed on as 0.
    if (target != 0 && !pKnown(target)) return CharCliMsgRefuse(m[0], "target", target);
    if (skill == 0 || skill >= CONST_SKILL_COUNT) return CharCliMsgRefuse(m[0], "skill", skill);
    // Zero seconds is accepted, for a cast that takes no time, while the flight time of a
    // projectile must be above 0.
    if (!(seconds >= 0.0f && seconds <= kCastMax))
        return CharCliMsgRefuse(m[0], "activation time of agent", agent);
    const CharCliViewCalls* v = pViews();
    // The two calls are tested apart, so a view that lacks one still gets the other. The time goes
    // first, so that it is in place when the cast is queued.
    if (v && v->queueCastTime) v->queueCastTime(agent, seconds);
    if (v && v->queueCast) v->queueCast(agent, target, skill);
    return 1;
}

// A cast ends: completed, its release (what it does shows then), or
// interrupted, the cast stops.
uint32_t pOnCastEnd(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kCastEnd);
    const uint32_t agent = in.U32(), skill = in.U32(), interrupted = in.U32();
    if (!in.Ok()) return 0;
    if (!pKnown(agent)) return CharCliMsgRefuse(m[0], "agent", agent);
    if (skill == 0 || skill >= CONST_SKILL_COUNT) return CharCliMsgRefuse(m[0], "skill", skill);
    // After this check the outcome is 0 or 1, so just one of the two branches below can apply.
    if (interrupted > 1) return CharCliMsgRefuse(m[0], "outcome", interrupted);
    const CharCliViewCalls* v = pViews();
    if (interrupted == 0 && v && v->queueInstant) v->queueInstant(agent);
    if (interrupted == 1 && v && v->queueCastStop) v->queueCastStop(agent);
    return 1;
}

// A projectile leaves the agent for a map point; its tag names it for the hit.
uint32_t pOnProjectile(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kProjectile);
    const uint32_t agent = in.U32();
    // The coordinates have no range limit of their own here; they only have to be finite.
    const float x = CharCliMsgFloat(in.U32()), y = CharCliMsgFloat(in.U32());
    const uint32_t plane = in.U32();
    const float flight = CharCliMsgFloat(in.U32());
    const uint32_t effect = in.U32(), tag = in.U32();
    if (!in.Ok()) return 0;
    if (!pKnown(agent)) return CharCliMsgRefuse(m[0], "agent", agent);
    if (!std::isfinite(x) || !std::isfinite(y))
        return CharCliMsgRefuse(m[0], "point of agent", agent);
    if (plane > kPlaneMax) return CharCliMsgRefuse(m[0], "plane", plane);
    if (!(flight > 0.0f && flight <= kFlightMax))
        return CharCliMsgRefuse(m[0], "flight time of agent", agent);
    if (effect >= CONST_EFFECT_COUNT) return CharCliMsgRefuse(m[0], "effect", effect);
    // Tag 0 is refused here and in pOnProjectileHit, so it never names a projectile.
    if (tag == 0) return CharCliMsgRefuse(m[0], "tag", tag);
    if (const CharCliViewCalls* v = pViews(); v && v->queueProjectile)
        v->queueProjectile(agent, x, y, plane, flight, effect, tag);
    return 1;
}

// The projectile of the tag arrives: the health changes that follow show
// when it lands.
uint32_t pOnProjectileHit(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kProjectileHit);
    const uint32_t agent = in.U32(), tag = in.U32();
    if (!in.Ok()) return 0;
    if (!pKnown(agent)) return CharCliMsgRefuse(m[0], "agent", agent);
    if (tag == 0) return CharCliMsgRefuse(m[0], "tag", tag);
    if (const CharCliViewCalls* v = pViews(); v && v->queueMarker) v->queueMarker(agent, tag, 0);
    return 1;
}

// The bundle a character carries (an item agent picked up), 0 when it drops it.
uint32_t pOnBundle(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kBundle);
    const uint32_t agent = in.U32(), item = in.U32();
    if (!in.Ok()) return 0;
    if (!pKnown(agent)) return CharCliMsgRefuse(m[0], "agent", agent);
    const uint32_t before = CharCliAgentGetBundle(agent);
    // A repeated report changes nothing and raises no event, but counts as handled.
    if (before == item) return 1;
    CharCliSetBundle(agent, item);
    // The event carries the address of this local array, which ends with the handler; a listener
    // that needs the values later must copy them. Going from item 12 to 0 raises the dropped
    // event. Going from 12 straight to 15 raises a single taken event, with no dropped event
    // before it.
    const uint32_t words[2] = {agent, item};
    CharCliBroadcast(item ? CHAR_EVENT_BUNDLE_TAKEN : CHAR_EVENT_BUNDLE_DROPPED,
                     reinterpret_cast<uintptr_t>(words));
    return 1;
}

// A character picks up an item agent: its pick-up animation, and the item's
// view waits for the hand-over (the item agent's leave follows).
uint32_t pOnPickUp(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kPickUp);
    const uint32_t picker = in.U32(), item = in.U32();
    if (!in.Ok()) return 0;
    // Filled by the lookups below, first for the picker and then for the item. The conditions stop
    // at the first failure, so the kind is compared only after its own lookup has succeeded.
    uint32_t kind = 0;
    if (!pKnown(picker) || !AgAgentGetClientData(picker, &kind, nullptr) ||
        kind != AG_KIND_CHARACTER)
        return CharCliMsgRefuse(m[0], "picking agent", picker);
    if (!pKnown(item) || !AgAgentGetClientData(item, &kind, nullptr) || kind != AG_KIND_ITEM)
        return CharCliMsgRefuse(m[0], "item agent", item);
    const CharCliViewCalls* v = pViews();
    // The item's view is told first, then the picker's animation is queued; either call may be
    // missing without stopping the other.
    if (v && v->itemPickUp) v->itemPickUp(item, picker);
    if (v && v->queuePickUp) v->queuePickUp(picker, 0);
    return 1;
}

// A macro, so that std::size sees the array itself and not a pointer. The size counts the leading
// message code as well as the fields.
#define FIGHT_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
// A new message needs three things: a layout, a handler and an entry here. Without the entry the
// handler is never registered. The table and the layouts it points to have static storage, so the
// pointers stay valid for the whole run.
const MsgRecvEntry kRecv[] = {
    FIGHT_RECV(kType, pOnType),
    FIGHT_RECV(kAttack, pOnAttack),
    FIGHT_RECV(kHit, pOnHit),
    FIGHT_RECV(kActionEnd, pOnActionEnd),
    FIGHT_RECV(kHealth, pOnHealth),
    FIGHT_RECV(kState, pOnState),
    FIGHT_RECV(kAllegiance, pOnAllegiance),
    FIGHT_RECV(kTiming, pOnTiming),
    FIGHT_RECV(kCast, pOnCast),
    FIGHT_RECV(kCastEnd, pOnCastEnd),
    FIGHT_RECV(kProjectile, pOnProjectile),
    FIGHT_RECV(kProjectileHit, pOnProjectileHit),
    FIGHT_RECV(kBundle, pOnBundle),
    FIGHT_RECV(kPickUp, pOnPickUp),
};
#undef FIGHT_RECV

}  // namespace ICharFightMsg

void CharCliFightRegister() {
    using ICharFightMsg::kRecv;
    // The count is taken from the table, so added entries are registered with no change here.
    MsgChannelRegister(0, 0, nullptr, 0, kRecv, uint32_t(std::size(kRecv)));
}
