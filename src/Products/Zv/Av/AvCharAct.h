#pragma once
// Character actions: what a character does (attacks, skills, casts,
// projectiles, interruptions) and what happens to it (damage, vital changes,
// knockdowns) arrive as separate reports. Each view queues them as action and
// effect records; an effect reported while an action is being reported is
// tied to it and waits until the action is released, so a hit shows when the
// weapon lands, not when the message arrives. Actions show one after another;
// begin and end actions hold the queue until a timed trigger releases them.
//
//   AvQueueAttack(attacker, target, 0);     // opens no scope: kind 3
//   AvQueueActivate(attacker);              // opens the scope of kind 0
//   AvHealthChange(target, attacker, -0.2f, 0, 0);  // tied to the activation
//   ... AvFrame(elapsed) ...                // the impact trigger shows it

#include <cstdint>

#include "Base/rtl/List.h"
#include "Engine/Map/Path.h"
#include "Products/Zv/Av/AvMap.h"
#include "Products/Zv/Av/AvTrigger.h"

class CAvChar;

// Action kinds.
enum : uint32_t {
    AV_ACTION_ACTIVATE = 0,
    AV_ACTION_ACTIVATE_END = 1,
    AV_ACTION_INTERRUPT = 2,
    AV_ACTION_ATTACK = 3,
    AV_ACTION_EMOTE = 5,
    AV_ACTION_PROFESSION_EMOTE = 6,
    AV_ACTION_LEVEL_EMOTE = 7,
    AV_ACTION_RANK_EMOTE = 8,
    AV_ACTION_EQUIP = 9,
    AV_ACTION_PROJECTILE = 11,
    AV_ACTION_MARKER = 12,
    AV_ACTION_PICK_UP = 13,
    AV_ACTION_COMPOSITE_RELEASE = 15,
    AV_ACTION_DEFERRED = 16,
    AV_ACTION_SKILL_BEGIN = 17,
    AV_ACTION_SKILL_END = 18,
    AV_ACTION_SKILL_STOP = 19,
    AV_ACTION_SKILL_ATTACK = 21,
    AV_ACTION_INSTANT = 22,
    AV_ACTION_CAST_STOP = 23,
    AV_ACTION_CAST_TIME = 24,
    AV_ACTION_CAST = 25,
    AV_ACTION_UNEQUIP = 27,
    AV_ACTION_KINDS = 28,
};

// Queue flags of an action kind.
enum : uint32_t {
    AV_ACTION_BEGIN = 0x1,
    AV_ACTION_END = 0x2,
    AV_ACTION_IMPACT = 0x4,  // a begin that waits for the impact trigger
};

// Effect kinds.
enum : uint32_t {
    AV_EFFECT_AURA = 0,
    AV_EFFECT_SHAKE = 1,
    AV_EFFECT_DAMAGE = 2,
    AV_EFFECT_MARK = 3,
    AV_EFFECT_NUMBER_TEXT = 4,
    AV_EFFECT_VALUE_TEXT = 5,
    AV_EFFECT_LEVEL = 6,
    AV_EFFECT_DEFENSE = 7,
    AV_EFFECT_ALLEGIANCE = 8,
    AV_EFFECT_GHOST = 9,
    AV_EFFECT_POINT = 10,
    AV_EFFECT_VITAL_CHANGE = 11,
    AV_EFFECT_NUMBER = 13,
    AV_EFFECT_VITAL_VALUE = 12,
    AV_EFFECT_VITAL_MAXIMUM = 14,
    AV_EFFECT_VITAL_RATE = 15,
    AV_EFFECT_ENERGY_CHANGE = 16,
    AV_EFFECT_SET_FLAGS = 17,
    AV_EFFECT_CHANGE_FLAGS = 18,
    AV_EFFECT_KNOCKDOWN = 19,
};

// Flags of a damage effect and of the impact it shows.
enum : uint32_t {
    AV_DAMAGE_HEAVY = 0x1,
    AV_DAMAGE_NO_HEALTH = 0x2,
    AV_DAMAGE_KILLING = 0x10000,
    AV_DAMAGE_SHOWN = 0x20000,
    AV_DAMAGE_SILENT = 0x40000,
    AV_DAMAGE_ITEM_CLASS = 0x80000,
};

// Trigger kinds of the action queue (the animation end, stance and idle
// kinds are the character view's own).
enum : uint32_t {
    AV_TRIGGER_HIT_EFFECT = 2,
    AV_TRIGGER_DELAYED_ATTACK = 4,
    AV_TRIGGER_DELAYED_CAST = 5,
    AV_TRIGGER_RELEASE_BEGIN = 6,
    AV_TRIGGER_RELEASE_END = 7,
    AV_TRIGGER_IMPACT = 8,
    AV_TRIGGER_FOOTSTEP = 10,
    AV_TRIGGER_ARRIVAL = 14,
    AV_TRIGGER_HAND_OVER = 16,
    AV_TRIGGER_SWING = 18,
    AV_TRIGGER_GET_UP = 19,
    AV_TRIGGER_KINDS = 22,
};
constexpr uint32_t AV_TRIGGER_EVENT_NONE = 22;

// animFlags bits raised while a trigger of a kind is pending.
enum : uint32_t {
    AV_ANIM_DELAYED_ATTACK = 0x100,
    AV_ANIM_DELAYED_CAST = 0x200,
};

// View flags the actions keep.
enum : uint32_t {
    AV_CHAR_VIEW_DEATH_PENDING = 0x10000,
};
// The state flag bits reported with AV_EVENT_CHAR_FLAGS.
constexpr uint32_t AV_CHAR_FLAGS_REPORTED = 0x8892;

// Frame events of the action queue.
enum : uint32_t {
    AV_EVENT_SKILL_RELEASED = 0x10000024,  // {agent, skill}
    AV_EVENT_SKILL_STOPPED = 0x10000026,   // {agent, skill}
    AV_EVENT_SKILL_STARTED = 0x10000027,   // {agent, skill, impact time, duration}
    AV_EVENT_HEALTH_LOST = 0x1000000b,     // {-amount, secondary id}
    AV_EVENT_HIDDEN_HIT = 0x1000001f,      // {colour, 1}
    AV_EVENT_CHAR_FLAGS = 0x10000009,      // {agent, flags & 0x8892, changed & 0x8892}
    AV_EVENT_MARK_VALUE = 0x1000000a,      // {agent, value}
    AV_EVENT_LEVEL = 0x10000014,           // {agent, level}
    AV_EVENT_SHAKE = 0x10000072,           // {16.0, 0.25, agent}
    AV_EVENT_FOCUS_DIED = 0x1000008a,
    AV_EVENT_FOCUS_RESURRECTED = 0x1000008b,
};

// One row of the trigger kind table.
struct AvTriggerKindRow {
    uint32_t event;      // the animation event a trigger of the kind is placed at (22: none)
    uint32_t animFlags;  // raised while one is pending
    uint32_t fireWhenFlushed;
};
// The row of a kind below 22; null for any other.
const AvTriggerKindRow* AvTriggerKindGet(uint32_t kind);
// The queue flags of an action kind; 0xFFFFFFFF for a kind that is never queued.
uint32_t AvActionKindFlags(uint32_t kind);

// The timing of an attack whose animation's hit event comes at hitTime
// (seconds at natural speed) for an attack of duration T.
struct AvAttackPlan {
    float impact, swing, strike;
    uint32_t delayed;  // 1: a wind-up first, the attack after lead seconds
    float scale;       // not delayed: the attack's play time over its natural time
    float lead;        // delayed: seconds of wind-up
    float ev19, ev21;  // the hit effect and end times after the plan (+inf: none)
};
void AvAttackPlanCompute(AvAttackPlan* out, float hitTime, float duration, uint32_t quick,
                         float ev19, float ev21);
// The cast and preparation states of a cast of t seconds (t of at least 0.1).
void AvCastChooseStates(float t, uint32_t other, uint32_t skillFlags, uint32_t skillType,
                        uint32_t* castState, uint32_t* prepState);
// The surface flags of a model file's flags, mapped bit by bit (8 when no
// bit maps).
uint32_t AvHitSurfaceFromFlags(uint32_t fileFlags);

// The fall and get-up play times of a knockdown of d seconds whose natural
// animations last f and g: scaled by d / (f + g) when they would overrun.
void AvKnockdownSplit(float d, float f, float g, float* fall, float* getUp);

// The action and effect queues of one character view, and the steps that
// show them; a member of the view.
class CAvCharActions {
public:
    explicit CAvCharActions(CAvChar* owner);
    ~CAvCharActions();
    CAvCharActions(const CAvCharActions&) = delete;
    CAvCharActions& operator=(const CAvCharActions&) = delete;

    IAgentView::ActionChar* QueueAction(uint32_t kind);
    IAgentView::EffectChar* QueueEffect(uint32_t kind);

    void QueueActivate();
    void QueueActivateEnd();
    void QueueInterrupt();
    void QueueAttack(uint32_t target, uint32_t value);
    void QueueProjectile(float x, float y, uint32_t plane, float flightTime, uint32_t effectId,
                         uint32_t tag);
    void QueueMarker(uint32_t tag, uint32_t value);
    void QueuePickUp(uint32_t value);
    // The composite takes the agent's composite geometry when it shows.
    void QueueCompositeRelease();
    void QueueEmote(uint32_t animId, uint32_t selector, uint32_t flags);
    void QueueProfessionEmote(uint32_t emoteId, uint32_t level);
    void QueueLevelEmote(uint32_t animId, uint32_t value);
    void QueueRankEmote(uint32_t animId, uint32_t value);
    // Equipment slots below 9.
    void QueueEquip(uint32_t slot, uint32_t item);
    void QueueUnequip(uint32_t slot);
    void QueueSkillBegin();
    void QueueSkillEnd();
    void QueueSkillStop();
    void QueueSkillAttack(uint32_t target, uint32_t skill);
    void QueueInstant();
    void QueueCastStop();
    void QueueCastTime(float seconds);
    void QueueCast(uint32_t target, uint32_t skill);

    void QueueDamage(uint32_t source, float change, uint32_t secondary, uint32_t flags);
    void QueueVitalChange(uint32_t source, uint32_t vital, float change, uint32_t secondary,
                          uint32_t flags);
    void QueueVitalValue(uint32_t vital, float current, float currentRate);
    void QueueVitalMaximum(uint32_t vital, uint32_t maximum);
    void QueueVitalRate(uint32_t vital, float rate);
    void QueueEnergyChange(float change);
    void QueueKnockdown(float seconds);
    void QueueAura(uint32_t aura, uint32_t on);
    void QueueShake();
    void QueueDefense(uint32_t attacker, uint32_t outcome);
    void QueueNumber(uint32_t value);
    // Floating texts over the character: the number text, and the value text
    // in the colour of its kind (0-3).
    void QueueNumberText(uint32_t value);
    void QueueValueText(uint32_t colourKind, uint32_t value);
    // On the template view: the ghost of an effect id at a map point (count
    // at most 255); shown at once unless an action holds it.
    void QueuePointEffect(const MapPoint* point, uint32_t target, uint32_t effectId, uint32_t count,
                          uint32_t extra);
    void QueueLevel(uint32_t level);
    void QueueAllegiance(uint32_t allegiance);
    // The ghost of an effect id's model file, bound to the character and the target.
    void QueueEffectGhost(uint32_t target, uint32_t effectId);
    // A queued mark value is replaced; a value of 0 is applied at once.
    void SetMarkValue(uint32_t value);
    // The shared flags at once (shown dead and the ground tilt too); the rest
    // when the effect shows.
    void SetFlagsQueued(uint32_t flags);
    void ChangeFlagsQueued(uint32_t flags);
    // Death (the dead bit set) or resurrection (cleared).
    void SetDead(uint32_t flags);
    // The dying animation ended: the queue is let go.
    void OnDyingEnd();

    // The per-frame steps.
    void UpdateActions();
    void UpdateEffects();
    void ShowActions();
    void ForceActions();
    // Shows every pending effect and action at once.
    void Flush();
    // The trigger handlers of the action queue: 1 when the kind is one of them.
    uint32_t OnTrigger(IAgentView::CTrigger* trigger);

    IAgentView::CTrigger* AddTrigger(float delay, uint32_t kind, uint32_t param1, uint32_t param2);
    // A trigger at the kind's animation event in the current sequence (none
    // for kinds without an event).
    void TriggerAtEvent(uint32_t kind);
    void CancelOneTrigger(uint32_t kind);
    IAgentView::CTrigger* FindTrigger(uint32_t kind);
    IAgentView::CTrigger* FindTriggerParam(uint32_t kind, uint32_t param1);
    IAgentView::ActionChar* FindAction(uint32_t kind);

    void ShowEffect(IAgentView::EffectChar* effect);
    void ShowEffectsUpTo(IAgentView::EffectChar* effect);
    void ShowHealthChange(uint32_t source, float change, float applied, uint32_t secondary,
                          uint32_t flags);
    void ShowImpact(uint32_t target, uint32_t flags, uint32_t extra);
    // A foot (0 or 1) comes down: its step and rustle sounds and its footprint.
    void OnFootstep(uint32_t side);

    List<IAgentView::ActionChar> actionQueue{LIST_OFFSET(IAgentView::ActionChar, queueLink)};
    List<IAgentView::ActionChar> heldActions{LIST_OFFSET(IAgentView::ActionChar, queueLink)};
    List<IAgentView::EffectChar> effectQueue{LIST_OFFSET(IAgentView::EffectChar, queueLink)};
    uint32_t markValue = 0;  // the mark value shown

private:
    void pShowHead(IAgentView::ActionChar* a);
    void pHold(IAgentView::ActionChar* a, uint32_t triggerKind);
    void pRelease(IAgentView::ActionChar* a);
    void pShowTiedEffects(IAgentView::ActionChar* a);
    void pFireOrDropPending(uint32_t flushing);
    void pOnReleaseBegin(IAgentView::CTrigger* t);
    void pOnReleaseEnd(IAgentView::CTrigger* t);
    void pOnImpact(IAgentView::CTrigger* t);
    void pOnArrival(IAgentView::CTrigger* t);
    void pOnSwing();
    void pShowMark(uint32_t value);
    void pShowAttack(IAgentView::ActionChar* a);
    void pShowSkillAttack(IAgentView::ActionChar* a);
    void pShowCast(IAgentView::ActionChar* a);
    void pShowStop(IAgentView::ActionChar* a);
    void pShowCastStop(IAgentView::ActionChar* a);
    void pScheduleAttack(uint32_t state, uint32_t animId, int32_t sequence, uint32_t quick,
                         float duration, uint32_t streak, float* impact);
    void pLaunchProjectile(IAgentView::ActionChar* a);
    void pOnDelayedAttack(uint32_t animId, uint32_t packed);
    void pOnDelayedCast(uint32_t animId, uint32_t packed);
    void pShowDamage(IAgentView::EffectChar* e);
    void pShowKnockdown(float seconds);
    void pOnGetUp(float seconds);
    void pShowFlags(uint32_t flags);
    void pShowEmote(IAgentView::ActionChar* a);
    void pShowNamedEmote(IAgentView::ActionChar* a);
    void pShowDeath();

    CAvChar* m_owner;
};

void AvCharActInit();
void AvCharActShutdown();
// The records of the process-wide action list.
uint32_t AvActionsGetCount();
// 1 when the oldest queued action waited more than 5 s and the clock is past 30 s.
uint32_t AvActionsCongested();
void AvTemplateFlush();
// Runs the callback once every action queued before it was shown or held;
// at once when no action is queued.
void AvDeferCall(void (*callback)());
void AvRunDeferredCalls();
// The template view's first marker with the tag shows its effects and goes.
void AvReleaseTemplateMarker(uint32_t tag);
// The cast time the next cast takes instead of its skill's (+inf: none).
float AvCastTimeOverride();

// ---- By agent id (nothing without a character view) ------------------------------

void AvSetQuickAttack(uint32_t agentId);
void AvQueueActivate(uint32_t agentId);
void AvQueueActivateEnd(uint32_t agentId);
void AvQueueInterrupt(uint32_t agentId);
void AvQueueAttack(uint32_t agentId, uint32_t target, uint32_t value);
void AvQueueProjectile(uint32_t agentId, float x, float y, uint32_t plane, float flightTime,
                       uint32_t effectId, uint32_t tag);
void AvQueueMarker(uint32_t agentId, uint32_t tag, uint32_t value);
void AvQueuePickUp(uint32_t agentId, uint32_t value);
void AvQueueCompositeRelease(uint32_t agentId);
void AvQueueEmote(uint32_t agentId, uint32_t animId, uint32_t selector, uint32_t flags);
void AvQueueProfessionEmote(uint32_t agentId, uint32_t emoteId, uint32_t level);
void AvQueueLevelEmote(uint32_t agentId, uint32_t animId, uint32_t value);
void AvQueueRankEmote(uint32_t agentId, uint32_t animId, uint32_t value);
// The model file of a profession's emote effect: kind 5 by the profession
// (out of 1-10 the default), kind 1 for professions 9 and 10 (else 0).
uint32_t AvProfessionEffectFile(uint32_t profession, uint32_t kind);
// The ghost file of a profession's emote sequence (professions 7 and 8,
// by whether appearance field 6 is set; else 0).
uint32_t AvProfessionSequenceFile(uint32_t profession, uint32_t field6);
// The character's profession emote sequence ends (nothing without one).
void AvEmoteSequenceRemove(uint32_t agentId);
uint32_t AvEmoteSequenceCount();
// The profession emote's animation by profession (out of 1-10 the default)
// and the body form (appearance field 6 equal to 1).
uint32_t AvProfessionEmoteAnim(uint32_t profession, uint32_t bodyForm);
// A slot of 9 or more (server data) is logged and ignored.
void AvQueueEquip(uint32_t agentId, uint32_t slot, uint32_t item);
void AvQueueUnequip(uint32_t agentId, uint32_t slot);
void AvQueueSkillBegin(uint32_t agentId);
void AvQueueSkillEnd(uint32_t agentId);
void AvQueueSkillStop(uint32_t agentId);
void AvQueueSkillAttack(uint32_t agentId, uint32_t target, uint32_t skill);
void AvQueueInstant(uint32_t agentId);
void AvQueueCastStop(uint32_t agentId);
void AvQueueCastTime(uint32_t agentId, float seconds);
void AvQueueCast(uint32_t agentId, uint32_t target, uint32_t skill);
void AvQueueKnockdown(uint32_t agentId, float seconds);
void AvQueueAura(uint32_t agentId, uint32_t aura, uint32_t on);
void AvQueueShake(uint32_t agentId);
void AvQueueDefense(uint32_t agentId, uint32_t attacker, uint32_t outcome);
// The word is the server's; the value floats over the character.
void AvQueueNumber(uint32_t agentId, uint32_t word, uint32_t value);
void AvQueueAllegiance(uint32_t agentId, uint32_t allegiance);
void AvSetMarkValue(uint32_t agentId, uint32_t value);
// The class byte shown by the character view (the value whose changes post
// AV_EVENT_MARK_VALUE); 0 without a character view.
uint32_t AvGetCharClassByte(uint32_t agentId);
void AvQueueEffectGhost(uint32_t agentId, uint32_t target, uint32_t effectId);
void AvQueueNumberText(uint32_t agentId, uint32_t value);
void AvQueueValueText(uint32_t agentId, uint32_t colourKind, uint32_t value);
// No agent: queued on the template view.
void AvQueuePointEffect(const MapPoint* point, uint32_t target, uint32_t effectId, uint32_t count,
                        uint32_t extra);
// The colour of a value text by its kind (0-3; others white).
uint32_t AvValueTextColour(uint32_t colourKind);
// The model sound event a health change cries out with: 4 from half the
// health lost, 3 from a quarter, else 2.
uint32_t AvPainSoundLevel(float change);
// The shared record changes at once; a view also queues the effect.
void AvSetCharFlags(uint32_t agentId, uint32_t flags);
void AvChangeCharFlags(uint32_t agentId, uint32_t flags);
void AvSetLevel(uint32_t agentId, uint32_t level);
void AvSetVitalCurrent(uint32_t agentId, uint32_t vital, float current, float currentRate);
void AvSetVitalTarget(uint32_t agentId, uint32_t vital, float value);
void AvSetVitalMaximum(uint32_t agentId, uint32_t vital, uint32_t maximum);
void AvSetVitalRate(uint32_t agentId, uint32_t vital, float rate);
void AvAdjustEnergy(uint32_t agentId, uint32_t vital, float change);
// The shared record's flags: with the dead bit the vitals' rates and
// targets become 0 (the change form: only when it is newly set); post asks
// for AV_EVENT_CHAR_FLAGS (the change form: only when a reported bit changed).
void AvCharDataSetFlags(uint32_t agentId, uint32_t flags, uint32_t post);
void AvCharDataChangeFlags(uint32_t agentId, uint32_t flags, uint32_t post);
void AvHealthChange(uint32_t agentId, uint32_t source, float change, uint32_t secondary,
                    uint32_t flags);
void AvVitalChange(uint32_t agentId, uint32_t source, uint32_t vital, float change,
                   uint32_t secondary, uint32_t flags);
