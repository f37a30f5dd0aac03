/*
 * Plays reported character activity on the character's view, spread over time. Reports become
 * ActionChar and EffectChar records in per-character queues; vitals, level and flags change in the
 * shared data at once, while the view's own copy follows when the effect is shown. Some action
 * kinds open a scope, and effects queued next, on whichever character, are tied to that action and
 * wait for its release. UpdateActions works the action queue from the head; attacks and casts
 * schedule triggers, which return through OnTrigger, release held actions and show their effects.
 * State in pState is shared by all characters, so modifiers must come before the attack or cast
 * they change.
 */
#include "Products/Zv/Av/AvCharAct.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/TextApi.h"
#include "Engine/model/MdlPreload.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvMusic.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Products/Zv/Av/AvCharGhost.h"
#include "Products/Zv/Av/AvFootprint.h"
#include "Products/Zv/Av/AvItem.h"
#include "Products/Zv/Av/AvProj.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvSeq.h"
#include "Products/Zv/Av/AvSound.h"
#include "Products/Zv/Av/AvUtil.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharData.h"
#include "client/game/ConstEffect.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

using IAgentView::ActionChar;
using IAgentView::CTrigger;
using IAgentView::EffectChar;

namespace {

// Stands for "no such event" and "no override". Infinity compares equal to itself, so a plain ==
// test finds it, and it stays infinite when a time is added or a positive scale applied.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Ages of the queue head. Past 6 seconds UpdateActions lifts a block; from 2 seconds an unblocked
// queue is forced; forcing stops at a head younger than 0.05 seconds.
constexpr float kBlockSeconds = 6.0f, kForceSeconds = 2.0f, kForceStep = 0.05f;
// Handlers may queue actions or add triggers while a loop is draining them, so the loops are
// bounded. At the limit they log and leave the rest, or in Flush go on to the final clean-up.
constexpr uint32_t kShowGuard = 500, kFlushGuard = 100;
constexpr uint32_t kEquipSlots = 9;
constexpr uint32_t kAuras = 44;
constexpr uint32_t kHitEffectFile = 8502;
constexpr uint32_t kProfessionEmoteAnim = 0x43394f1du, kPlainEmoteAnim = 0x31939cbbu;
constexpr uint32_t kEffectFlagsModelFile = 195371, kLevelGhostFile = 9190;
constexpr uint32_t kVitalUpGhostFile = 9185, kVitalDownGhostFile = 9182;
constexpr uint32_t kLinkLaunch = 0xaff10225u, kLinkLaunchOther = 0x5f19ea9bu;
constexpr uint32_t kSwingSound = 5;  // the model sound event of a weapon swing
// The floating texts of effect kinds 4 and 5: text ids, and the font word.
constexpr uint32_t kNumberText = 1149, kValueText = 1150, kFloatTextFont = 8;
constexpr uint32_t kFloatTextKind = 2, kNumberTextColour = 0xff00ff00u;
// A projectile shorter than this plays no launch sound.
constexpr float kLaunchSoundFlight = 0.25f;
constexpr uint32_t kLinkFootOne = 0x5f19f6f2u, kLinkFootZero = 0x932a411u;
constexpr uint32_t kSkillFlagSpecialPrep = 0x100;
constexpr uint32_t kSkillTypeAttack = 14, kSkillTypeSpecial = 22;

// X has every bit set, so it would also pass a test for the begin or end bit. Code that reads the
// flags must compare with X first, as ShowActions does.
constexpr uint32_t B = AV_ACTION_BEGIN, E = AV_ACTION_END, I = AV_ACTION_IMPACT, X = 0xFFFFFFFFu;
// Indexed by action kind, so the position of an entry is its meaning: a kind inserted in the
// enumeration needs its entry at the same place here.
constexpr uint32_t kActionFlags[AV_ACTION_KINDS] = {
    B | I, E, 0, 0, X, 0, 0, 0, 0, 0, X, B, 0, 0, X, 0, 0, B | I, E, 0, X, 0, B, 0, 0, 0, X, 0,
};

// Indexed by trigger kind. A row gives the animation event that times the trigger, the animFlags
// bits that stand while one of the kind is pending, and whether a flush fires the trigger or
// releases it without running its handler.
constexpr AvTriggerKindRow kTriggerKinds[AV_TRIGGER_KINDS] = {
    {1, 0, 0},  {22, 0, 1}, {19, 0, 1}, {22, 0x40, 1}, {22, 0x100, 1}, {22, 0x200, 1},
    {1, 0, 1},  {21, 0, 1}, {22, 0, 1}, {22, 0, 0},    {22, 0x80, 0},  {22, 0, 0},
    {22, 0, 0}, {22, 0, 1}, {22, 0, 1}, {1, 0, 1},     {1, 0, 1},      {22, 0, 0},
    {18, 0, 1}, {22, 0, 1}, {22, 0, 0}, {22, 0, 1},
};

// State shared by all characters. The open scope is kept as agent id and action kind rather than
// as a pointer, so an action freed in the meantime is simply not found by QueueEffect.
struct AvCharActState {
    // Actions of all characters in the order they were queued, with the deferred calls among them.
    // An action leaves when it is held or freed, and that is what lets a deferred call reach the
    // head.
    List<ActionChar> global{LIST_OFFSET(ActionChar, globalLink)};
    uint32_t scopeOpen = 0, actor = 0, actorKind = 0;
    // One-shot mark: the next QueueAttack or QueueSkillAttack takes and clears it, whichever
    // character that attack belongs to.
    uint32_t quick = 0;
    // One-shot cast time in seconds. It is set when a cast-time action is shown, taken by the next
    // pShowCast that finds its skill row, and dropped by a stop.
    float castOverride = kInf;
    // The callbacks of deferred records (kind 16), by record.
    std::unordered_map<const ActionChar*, void (*)()> deferred;
};

// Built on first use, so code that runs during static initialisation can call in here without
// depending on the order of the files.
AvCharActState& pState() {
    static AvCharActState state;
    return state;
}

float pClock() { return float(AvTriggerGetClock()); }

// Record arguments and event words are 32-bit integers, so a float travels as its bit pattern:
// 1.0f is stored as 0x3f800000 and pFloat gives 1.0f back. Copying the bytes avoids the aliasing
// trouble of a pointer cast.
uint32_t pBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float pFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// A state past the table ranks 0. The range test must come first, because AvAnimStateGet's result
// is dereferenced directly.
uint32_t pPriority(uint32_t state) {
    return state >= AV_ANIM_STATES ? 0u : AvAnimStateGet(state)->priority;
}

// Callers pass arrays from their own stack, so the words last no longer than the calling block. An
// event without data passes null and a count of 0.
void pPost(uint32_t event, const uint32_t* words, uint32_t count) {
    FrBroadcast(event, reinterpret_cast<FrWord>(words), count);
}

CAvChar* pCharView(uint32_t agentId) { return static_cast<CAvChar*>(AvGetCharView(agentId)); }

// The view of an effect's agent: the template view for agent 0.
CAvChar* pEffectView(uint32_t agentId) {
    return agentId == 0 ? AvCharGetTemplate() : pCharView(agentId);
}

// The model file of an effect id; 0 for an id the table lacks.
uint32_t pEffectFile(uint32_t effectId) {
    // The id is checked against the compiled count and against the rows really loaded, since the
    // table may be shorter. The 0 result also covers a row whose model word is 0, so callers need
    // one test.
    if (effectId >= CONST_EFFECT_COUNT || effectId >= ConstTableRowCount(CONST_TABLE_EFFECT))
        return 0;
    return ConstEffectGet(effectId)[CONST_EFFECT_WORD_MODEL];
}

// The skill's five effect files (words 30-34, 2077 none) start loading, so
// that a projectile's model is there when the cast releases it.
void pPreloadSkillEffects(const ConstSkillRow* row) {
    for (uint32_t w = CONST_SKILL_WORD_PRELOAD_FIRST; w < CONST_SKILL_WORD_PRELOAD_FIRST + 5; ++w) {
        const uint32_t file = pEffectFile(row[w]);
        if (file == 0) continue;
        char16_t name[8];
        FileMakeName(file, name);
        ModelPreload(name);
    }
}

// A ghost of an effect id's model file, bound to the character and its target.
void pPlayEffectGhost(CAvChar* v, uint32_t effectId, uint32_t target = 0) {
    // Agent 0 is the template view, which carries queues but stands for no character in the world.
    // The display helpers leave early for it.
    if (v->agentId == 0) return;
    const uint32_t file = pEffectFile(effectId);
    if (file == 0) {
        AvLogPrintf(2, "ActionChar: effect %u has no model", effectId);
        return;
    }
    v->PlayGhostFileId(file, target);
}

void pPlayFileGhost(CAvChar* v, uint32_t fileId) {
    if (v->agentId != 0) v->PlayGhostFileId(fileId, 0);
}

// A ghost of a model file on the character, played through with the ghost flags.
void pPlayFileGhostSeq(CAvChar* v, uint32_t fileId, uint32_t ghostFlags) {
    if (v->agentId == 0) return;
    char16_t name[16];
    FileMakeName(FileId(fileId), name);
    // Duration 0: the ghost plays its sequence's own length and goes (an
    // infinite one would never end by itself).
    v->PlayGhostSeq(name, 0, 0, 0.0f, ghostFlags);
}

// Sounds that concern a focus character play loud.
uint32_t pLoud(const CAvChar* v) { return (v->viewFlags & AV_CHAR_VIEW_FOCUS) ? 1u : 0u; }

// The surface of a hit location: the model file's flags mapped bit by bit
// (8 when none maps). One model holds one set of flags for all locations.
uint32_t pHitSurface(const CAvChar* v, uint32_t location) {
    (void)location;
    return AvHitSurfaceFromFlags(v->model ? ModelGetFileFlags(v->model) : 0u);
}

uint32_t pRandomHitLocation() {
    // The eight entries match the mask of 7, so no index falls outside. Repeats set the odds:
    // location 2 comes up 3 times in 8, location 3 twice, and 4, 5 and 6 once each.
    static constexpr uint32_t kLocations[8] = {2, 2, 2, 3, 3, 4, 5, 6};
    return kLocations[RandomInt() & 7];
}

// Joins both sides of a blow: the attacker supplies the weapon class and the loudness, the target
// the surface, the position and whether it has died.
void pImpactSound(CAvChar* attacker, CAvChar* target, uint32_t flags, uint32_t extra) {
    const uint32_t focus = pLoud(attacker);
    const uint32_t variant = attacker->animVariant;
    const float distance = focus && (variant == 4 || variant == 7 || variant == 8) ? 2000.0f : 0.0f;
    const IAgentView::CCharData* d = target->charData;
    // Read from the shared data and not from the view's shown copy, which may still lag behind, so
    // a fatal blow counts as one before the health bar has moved.
    const uint32_t killed = d && AvVitalShown(&d->health) <= 0.0f ? 1u : 0u;
    // A blow that lands through a marker carries an item in extra. Its class is used then, because
    // the weapon in hand may have changed since the shot.
    const uint32_t weaponClass =
        (flags & AV_DAMAGE_ITEM_CLASS) ? AvCharItemWeaponClass(extra) : attacker->weaponClass;
    AvSoundPlayImpact(attacker->model, weaponClass, pHitSurface(target, pRandomHitLocation()),
                      &target->position, distance, flags & AV_DAMAGE_HEAVY, killed, focus);
}

void pShadowFade(CAvChar* v, float seconds) { (void)v, (void)seconds; }
void pRevealOwnedItems(CAvChar* v) { (void)v; }
void pRefreshBarColour(CAvChar* v) { v->RefreshBarColour(); }

// The activation effect: effect model kind 0, key 0.
void pDetachActivationEffect(CAvChar* v) {
    // The hit effect trigger attaches its model under the same kind and key, so this call takes
    // that one off as well.
    if (v->agentId != 0) v->DetachEffectModel(0, 0);
}

void pHitFlash(CAvChar* v) {
    if (v->agentId != 0) v->SetHitFlash(1);
}

// A floating text over the view: the text with the value as its argument,
// in the colour given, posted as the view's impact event.
void pPostFloatText(CAvChar* v, uint32_t textId, uint32_t value, uint32_t colour) {
    const EncodedText text = TextEncodeFmt(textId, TEXT_PARAM_NUM1, value, TEXT_PARAM_END);
    // An encoded text travels in a 32-bit word of the event (the program is 32-bit).
    AvAgentPostImpact(v, kFloatTextKind, uint32_t(reinterpret_cast<uintptr_t>(text)), &colour,
                      kFloatTextFont, 0);
}

// The ghost of an effect at a map point, on the ground of its plane.
void pShowPointEffect(CAvChar* v, const EffectChar* e) {
    // The arguments are laid out by QueuePointEffect; a change of the packing there must be
    // matched here.
    const uint32_t file = pEffectFile(e->arg[1]);
    if (file == 0) {
        AvLogPrintf(2, "ActionChar: point effect %u has no model", e->arg[1]);
        return;
    }
    const MapPoint at{pFloat(e->arg[2]), pFloat(e->arg[3]), e->arg[4] & 0xFFFFu};
    // Without a current map there is no altitude to ask for, so the effect is placed at height 0.
    const float z = MapGetCurrent() ? MapGetAltitude(&at, 5.0f) : 0.0f;
    const Vector3 position{at.x, at.y, z};
    char16_t name[16];
    FileMakeName(FileId(file), name);
    v->PlayGhostAt(name, &position, float((e->arg[4] >> 16) & 0xFFu), AV_GHOST_WATER,
                   e->arg[4] >> 24, e->arg[0]);
}

// The profession emote sequences: a ghost per character, by agent id.
struct EmoteSequence {
    uint32_t agent;
    AvGhost* ghost;
    // Copy of the ghost's serial at creation. A later ghost may get the same address, and the pair
    // of address and serial tells the two apart when the entry is removed.
    uint32_t serial;
};

Array<EmoteSequence>& pEmoteSequences() {
    static Array<EmoteSequence> list;
    return list;
}

bool pTransformed(const CAvChar* v) { return v->transformAnimSet || v->transformComposite; }

void pAttachProfessionEffect(CAvChar* v, uint32_t kind, uint32_t file) {
    // The view flag set at the end lets one attachment through. Both profession effect kinds share
    // it, so whichever comes first keeps the other out while the flag stands.
    if (pTransformed(v) || (v->viewFlags & AV_CHAR_VIEW_PROFESSION_FX) || file == 0) return;
    char16_t name[16];
    FileMakeName(FileId(file), name);
    v->AttachEffectModel(kind, 0, name, 1.0f, AV_FX_ONCE | AV_FX_ANY_FILE);
    v->viewFlags |= AV_CHAR_VIEW_PROFESSION_FX;
}

// 1 when the sequence runs (already running counts).
bool pStartEmoteSequence(CAvChar* v, uint32_t profession) {
    if (pTransformed(v)) return false;
    // The view flag stands for this character's entry in the list. Testing it before the ghost is
    // made keeps one sequence per character.
    if (v->viewFlags & AV_CHAR_VIEW_EMOTE_SEQ) return true;
    // A character without a key has no record to read, and field6 is then 0, which picks the first
    // form of the profession's sequence.
    const uint32_t* record = v->characterKey ? CharCliCharacterGetRecord(v->characterKey) : nullptr;
    const uint32_t field6 = record ? CharDataAppearanceGet(6, record[CHAR_RECORD_APPEARANCE]) : 0u;
    const uint32_t file = AvProfessionSequenceFile(profession, field6);
    // No sequence exists for professions other than 7 and 8; the caller then falls back to the
    // plain emote.
    if (file == 0) return false;
    char16_t name[16];
    FileMakeName(FileId(file), name);
    // The sequence lasts until the emote is left (it has no end of its own).
    AvGhost* g = AvGhostCreateFromFile(name, kProfessionEmoteAnim, AV_DURATION_NATURAL,
                                       &v->position, AV_GHOST_UNLOADED_OK);
    if (!g) {
        AvLogPrintf(2, "ActionChar: emote sequence of agent %u did not start", v->agentId);
        return false;
    }
    AvGhostSetFacing(g, &v->facing);
    Array<EmoteSequence>& list = pEmoteSequences();
    // The list is kept in ascending agent order: with entries for 3 and 9, agent 5 goes in at
    // index 1. The view flag is set after the insertion, so a start that failed can be tried
    // again.
    uint32_t i = 0;
    while (i < list.Count() && list[i].agent < v->agentId) ++i;
    list.Insert(i, EmoteSequence{v->agentId, g, g->serial});
    v->viewFlags |= AV_CHAR_VIEW_EMOTE_SEQ;
    return true;
}

AvProjectile* pProjectileLaunch(const Vector3* from, const Vector3* to, float flightTime,
                                uint32_t effectId) {
    const uint32_t file = pEffectFile(effectId);
    if (file == 0) {
        AvLogPrintf(2, "ActionChar: projectile effect %u has no model", effectId);
        return nullptr;
    }
    char16_t name[8];
    FileMakeName(file, name);
    return AvProjCreate(name, from, to, flightTime, 0);
}

const ConstSkillRow* pSkillRow(uint32_t skill, uint32_t agentId) {
    // The skill id comes from the server: one the table lacks is dropped.
    if (skill < CONST_SKILL_COUNT && skill < ConstTableRowCount(CONST_TABLE_SKILL))
        return ConstSkillGet(skill);
    LogPrintfA(2, "ActionChar: skill %u of agent %u out of range; ignored", skill, agentId);
    return nullptr;
}

// The first of the skill's two special animations that the model has.
uint32_t pSpecialAnim(CAvChar* v, const ConstSkillRow* row, uint32_t* id, int32_t* sequence) {
    if (!v->model) return 0;
    // The first word is preferred. A word of 0 means that the skill names no animation there, and
    // a negative search result that this model lacks it.
    for (uint32_t w : {CONST_SKILL_WORD_ANIM_A, CONST_SKILL_WORD_ANIM_B}) {
        if (row[w] == 0) continue;
        const int32_t s = AvSeqFind(v->model, row[w], 0);
        if (s >= 0) {
            *id = row[w];
            *sequence = s;
            return 1;
        }
    }
    // The outputs are untouched on this path, so the caller must fill them by ChooseAnim before it
    // uses them.
    return 0;
}

float pEventTime(CAvChar* v, int32_t sequence, uint32_t event) {
    if (!v->model || sequence < 0) return kInf;
    return AvSeqEventTime(v->model, sequence, event);
}

// Plays up to three ghosts, one after another: one chosen by skill type 27 and the activation
// time, the skill's own effect, and one for attack skills.
void pSkillGhosts(CAvChar* v, const ConstSkillRow* row, float activation) {
    const uint32_t type = row[CONST_SKILL_WORD_TYPE];
    // This ghost is limited to players and to characters whose record has one of the 0x30 bits. An
    // activation under 1.5 seconds takes 1587, and 1.5 or more takes 1588.
    if (type == 27 && (v->playerId != 0 || (v->RecordFlags() & 0x30)))
        pPlayEffectGhost(v, activation < 1.5f ? 1587 : 1588);
    // The bound keeps the "none" id 2077 away from pPlayEffectGhost, which would log it as an
    // effect without a model.
    if (row[CONST_SKILL_WORD_EFFECT] < 2077) pPlayEffectGhost(v, row[CONST_SKILL_WORD_EFFECT]);
    if (type == kSkillTypeAttack) pPlayEffectGhost(v, 620);
}

}  // namespace

// Null for a kind outside the table. Triggers of other systems share the character's list, so
// callers test the pointer before reading a row.
const AvTriggerKindRow* AvTriggerKindGet(uint32_t kind) {
    return kind < AV_TRIGGER_KINDS ? &kTriggerKinds[kind] : nullptr;
}

// An unknown kind gets X, which ends the scan behind a block in ShowActions instead of being shown
// there.
uint32_t AvActionKindFlags(uint32_t kind) {
    return kind < AV_ACTION_KINDS ? kActionFlags[kind] : X;
}

// Fits an animation whose blow lands at hitTime to an attack of the given duration. With duration
// 2.0 the blow is due at 1.0: a hitTime of 1.25 gives scale 0.8, playing the sequence faster,
// while a hitTime of 0.5 gives a lead of 0.5 before the sequence starts at natural speed.
void AvAttackPlanCompute(AvAttackPlan* p, float hitTime, float duration, uint32_t quick, float ev19,
                         float ev21) {
    p->impact = (quick ? 0.4f : 0.5f) * duration;
    // The swing sound comes 0.1 seconds and the impact display 0.05 seconds before the release, so
    // the three triggers fire in that order.
    p->swing = p->impact - 0.1f;
    p->strike = p->impact - 0.05f;
    // A quick attack strikes twice. When the animation has no second event, one is made up at 0.3
    // of the duration after the impact: duration 1.0 gives impact 0.4 and a second blow at 0.7,
    // before the scale or lead below is applied.
    if (ev21 == kInf && quick) ev21 = 0.3f * duration + p->impact;
    // The 0.05 tolerance takes a blow due slightly after the animation's own hit into the scaled
    // case, which avoids a tiny lead. hitTime divides here, so it must be above zero;
    // pScheduleAttack puts 0.001 in place of a missing event.
    if (p->impact <= hitTime + 0.05f) {
        p->delayed = 0;
        p->scale = p->impact / hitTime;
        p->lead = 0.0f;
        // An infinite event time stays infinite through the scaling and through the lead, so "no
        // event" survives into the plan and pScheduleAttack adds no trigger for it.
        p->ev19 = ev19 * p->scale;
        p->ev21 = ev21 * p->scale;
    } else {
        p->delayed = 1;
        p->scale = 1.0f;
        p->lead = p->impact - hitTime;
        p->ev19 = ev19 + p->lead;
        p->ev21 = ev21 + p->lead;
    }
}

// Picks the animation states of a cast by its time and by whether it is aimed at another
// character. A 1.0 second cast on someone else gives 51 with preparation 37; at 0.5 seconds the
// cast state is 52 either way, but the preparation still depends on the target.
void AvCastChooseStates(float t, uint32_t other, uint32_t skillFlags, uint32_t skillType,
                        uint32_t* castState, uint32_t* prepState) {
    // The special flag outranks both the cast time and the target; the skill type alone then
    // chooses between the two pairs of states.
    if (skillFlags & kSkillFlagSpecialPrep) {
        *castState = skillType == kSkillTypeSpecial ? 46 : 47;
        *prepState = skillType == kSkillTypeSpecial ? 38 : 39;
        return;
    }
    // 0.667 and below is short: the bound is the f32 nearest 0.667.
    if (t > 1.5f)
        *castState = other ? 49 : 48;
    else if (t > 0.667f)
        *castState = other ? 51 : 50;
    else
        *castState = 52;
    *prepState = other ? 37 : 36;
}

// Several flags add up: 0x9 holds 0x1 and 0x8, which map to 0x1 and 0x40, giving 0x41. A value
// with no mapped bit, such as 0x2, gives 8.
uint32_t AvHitSurfaceFromFlags(uint32_t fileFlags) {
    static constexpr uint32_t kMap[9][2] = {{0x1, 0x1},     {0x8, 0x40},    {0x10, 0x20},
                                            {0x80, 0x80},   {0x400, 0x4},   {0x800, 0x2},
                                            {0x100, 0x100}, {0x2000, 0x10}, {0x4000, 0x200}};
    uint32_t out = 0;
    for (const auto& m : kMap)
        if (fileFlags & m[0]) out |= m[1];
    return out ? out : 8u;
}

// Fits falling and getting up into the knockdown time d. With d 2.0 and lengths 1.5 and 2.5, the
// sum of 4.0 is too long, so both are halved to 0.75 and 1.25. When they fit they keep their
// lengths, and the remainder is time spent lying.
void AvKnockdownSplit(float d, float f, float g, float* fall, float* getUp) {
    if (f + g > d) {
        const float k = d / (f + g);
        f *= k;
        g *= k;
    }
    *fall = f;
    *getUp = g;
}

// ---- Records -----------------------------------------------------------------------

CAvCharActions::CAvCharActions(CAvChar* owner) : m_owner(owner) {}

CAvCharActions::~CAvCharActions() {
    // A view that goes with actions pending frees them (and their place in
    // the process-wide list); the effects go with it.
    while (ActionChar* a = heldActions.Head()) AvActionCharFree(a);
    while (ActionChar* a = actionQueue.Head()) AvActionCharFree(a);
    while (EffectChar* e = effectQueue.Head()) AvEffectCharFree(e);
    // A scope left open would have later effects look for an actor by the id of a view that is
    // gone, or of a new view with that id.
    AvCharActState& s = pState();
    if (s.scopeOpen && s.actor == m_owner->agentId) s.scopeOpen = 0;
    // Freeing the records may have brought a deferred call to the head of the process-wide list,
    // and nothing else here would run it.
    AvRunDeferredCalls();
}

// The record joins two lists: the character's queue, which sets the order of display, and the
// process-wide list, which holds back deferred calls. The kind also decides where the effects
// queued next are tied.
ActionChar* CAvCharActions::QueueAction(uint32_t kind) {
    AvCharActState& s = pState();
    ActionChar* a = AvActionCharNew();
    a->kind = kind;
    a->agentId = m_owner->agentId;
    a->queuedAt = pClock();
    actionQueue.InsertTail(a);
    s.global.InsertTail(a);
    switch (kind) {
        // These kinds open the scope: effects queued from here on, on this character or another,
        // are tied to the action until another action changes the scope.
        case AV_ACTION_ACTIVATE:
        case AV_ACTION_ACTIVATE_END:
        case AV_ACTION_PROJECTILE:
        case AV_ACTION_MARKER:
        case AV_ACTION_SKILL_BEGIN:
        case AV_ACTION_SKILL_END:
        case AV_ACTION_INSTANT:
            s.scopeOpen = 1;
            s.actor = m_owner->agentId;
            s.actorKind = kind;
            break;
        // These kinds leave the scope as it is, so an effect queued after them still goes to the
        // action that opened it.
        case AV_ACTION_INTERRUPT:
        case AV_ACTION_SKILL_STOP:
        case AV_ACTION_CAST_STOP:
        case AV_ACTION_CAST_TIME:
            break;
        // Any other kind closes the scope. Effects that follow are tied to nothing, and
        // UpdateEffects shows them as soon as they reach the head.
        default:
            s.scopeOpen = 0;
            s.actor = 0;
            break;
    }
    return a;
}

// An effect sits in the queue of the character it happens to and, with a scope open, also in the
// list of the action that caused it. If agent 5 queues an activation and damage on agent 9
// follows, the record is in 9's effect queue and in 5's action.
EffectChar* CAvCharActions::QueueEffect(uint32_t kind) {
    AvCharActState& s = pState();
    EffectChar* e = AvEffectCharNew();
    e->kind = kind;
    e->agentId = m_owner->agentId;
    effectQueue.InsertTail(e);
    if (!s.scopeOpen) return e;
    CAvChar* actor = pEffectView(s.actor);
    if (!actor) return e;
    // The search covers the actor's waiting actions. One that has already been held or released is
    // not found, and the effect then stays untied instead of waiting for a release that is past.
    if (ActionChar* a = actor->acts.FindAction(s.actorKind)) {
        e->action = a;
        a->effects.InsertTail(e);
    }
    return e;
}

// Walks from the head, so the earliest waiting action of the kind is returned. Held actions have
// left this queue and are not searched.
ActionChar* CAvCharActions::FindAction(uint32_t kind) {
    for (ActionChar* a = actionQueue.Head(); a; a = actionQueue.Next(a))
        if (a->kind == kind) return a;
    return nullptr;
}

void CAvCharActions::QueueActivate() { QueueAction(AV_ACTION_ACTIVATE); }
void CAvCharActions::QueueActivateEnd() { QueueAction(AV_ACTION_ACTIVATE_END); }
void CAvCharActions::QueueInterrupt() { QueueAction(AV_ACTION_INTERRUPT); }
void CAvCharActions::QueueSkillBegin() { QueueAction(AV_ACTION_SKILL_BEGIN); }
void CAvCharActions::QueueSkillEnd() { QueueAction(AV_ACTION_SKILL_END); }
void CAvCharActions::QueueSkillStop() { QueueAction(AV_ACTION_SKILL_STOP); }
void CAvCharActions::QueueInstant() { QueueAction(AV_ACTION_INSTANT); }
void CAvCharActions::QueueCastStop() { QueueAction(AV_ACTION_CAST_STOP); }

// Slot 1 is left for the hit count, which pShowAttack fills in when the weapon calls for it.
void CAvCharActions::QueueAttack(uint32_t target, uint32_t value) {
    ActionChar* a = QueueAction(AV_ACTION_ATTACK);
    a->arg[0] = target;
    a->arg[2] = value;
    // The quick mark is taken when the attack is queued and not when it is shown; otherwise an
    // attack of another character shown earlier could use it up.
    a->arg[3] = pState().quick;
    pState().quick = 0;
}

// Uses the same slots as QueueAttack, with the skill in slot 2, so the hit count has slot 1 in
// both. QueueCast differs and keeps its skill in slot 1.
void CAvCharActions::QueueSkillAttack(uint32_t target, uint32_t skill) {
    ActionChar* a = QueueAction(AV_ACTION_SKILL_ATTACK);
    a->arg[0] = target;
    a->arg[2] = skill;
    a->arg[3] = pState().quick;
    pState().quick = 0;
}

void CAvCharActions::QueueCast(uint32_t target, uint32_t skill) {
    ActionChar* a = QueueAction(AV_ACTION_CAST);
    a->arg[0] = target;
    a->arg[1] = skill;
}

// The time goes through the queue rather than straight into the shared state, so it takes effect
// when this action is shown and not while an earlier cast is still waiting.
void CAvCharActions::QueueCastTime(float seconds) {
    QueueAction(AV_ACTION_CAST_TIME)->arg[0] = pBits(seconds);
}

// The tag links the shot to its landing: the launch adds an arrival trigger with this tag, and
// markers with the same tag are held on that trigger.
void CAvCharActions::QueueProjectile(float x, float y, uint32_t plane, float flightTime,
                                     uint32_t effectId, uint32_t tag) {
    ActionChar* a = QueueAction(AV_ACTION_PROJECTILE);
    a->arg[0] = tag;
    a->arg[1] = pBits(flightTime);
    a->arg[2] = effectId;
    a->arg[3] = pBits(x);
    a->arg[4] = pBits(y);
    a->arg[5] = plane;
}

// The tag names the arrival to wait for. The value is the item whose weapon class the impact sound
// uses when damage tied to this marker is shown.
void CAvCharActions::QueueMarker(uint32_t tag, uint32_t value) {
    ActionChar* a = QueueAction(AV_ACTION_MARKER);
    a->arg[0] = tag;
    a->arg[1] = value;
}

void CAvCharActions::QueuePickUp(uint32_t value) { QueueAction(AV_ACTION_PICK_UP)->arg[0] = value; }
void CAvCharActions::QueueCompositeRelease() { QueueAction(AV_ACTION_COMPOSITE_RELEASE); }

// The slots do not follow the parameter order: flags go to slot 1 and the selector to slot 2,
// which is how pShowEmote reads them.
void CAvCharActions::QueueEmote(uint32_t animId, uint32_t selector, uint32_t flags) {
    ActionChar* a = QueueAction(AV_ACTION_EMOTE);
    a->arg[0] = animId;
    a->arg[1] = flags;
    a->arg[2] = selector;
}

void CAvCharActions::QueueProfessionEmote(uint32_t emoteId, uint32_t level) {
    ActionChar* a = QueueAction(AV_ACTION_PROFESSION_EMOTE);
    a->arg[0] = emoteId;
    a->arg[1] = level;
}

void CAvCharActions::QueueLevelEmote(uint32_t animId, uint32_t value) {
    ActionChar* a = QueueAction(AV_ACTION_LEVEL_EMOTE);
    a->arg[0] = animId;
    a->arg[1] = value;
}

void CAvCharActions::QueueRankEmote(uint32_t animId, uint32_t value) {
    ActionChar* a = QueueAction(AV_ACTION_RANK_EMOTE);
    a->arg[0] = animId;
    a->arg[1] = value;
}

void CAvCharActions::QueueEquip(uint32_t slot, uint32_t item) {
    ActionChar* a = QueueAction(AV_ACTION_EQUIP);
    a->arg[0] = slot;
    a->arg[1] = item;
}

void CAvCharActions::QueueUnequip(uint32_t slot) { QueueAction(AV_ACTION_UNEQUIP)->arg[0] = slot; }

// ---- Effects queued ----------------------------------------------------------------

void CAvCharActions::QueueDamage(uint32_t source, float change, uint32_t secondary,
                                 uint32_t flags) {
    // Shared health moves now, so later reports are computed from the new value. What the clamp
    // reports as applied is kept in the record, and that amount moves the shown bar later, while
    // the full change makes the number.
    float applied = 0.0f;
    // Without shared data, or for damage that leaves health alone, applied stays 0 and the shown
    // bar is not moved when the effect comes up.
    if (m_owner->charData && (flags & AV_DAMAGE_NO_HEALTH) == 0) {
        AvVital* h = &m_owner->charData->health;
        AvClampFraction(&h->target, &applied, AvVitalShown(h), change);
    }
    EffectChar* e = QueueEffect(AV_EFFECT_DAMAGE);
    e->arg[0] = source;
    e->arg[1] = pBits(change);
    e->arg[2] = pBits(applied);
    e->arg[3] = secondary;
    e->arg[4] = flags;
}

void CAvCharActions::QueueVitalChange(uint32_t source, uint32_t vital, float change,
                                      uint32_t secondary, uint32_t flags) {
    float applied = 0.0f;
    if (m_owner->charData) {
        // Vital 0 is energy and any other value is taken as health, so the range must be checked
        // before this point, as AvVitalChange does.
        AvVital* v = vital == 0 ? &m_owner->charData->energy : &m_owner->charData->health;
        AvClampFraction(&v->target, &applied, AvVitalShown(v), change);
    }
    EffectChar* e = QueueEffect(AV_EFFECT_VITAL_CHANGE);
    e->arg[0] = source;
    e->arg[1] = vital;
    e->arg[2] = pBits(change);
    e->arg[3] = pBits(applied);
    e->arg[4] = secondary;
    e->arg[5] = flags;
}

void CAvCharActions::QueueVitalValue(uint32_t vital, float current, float currentRate) {
    // The shared data takes the report here; the same two values travel in the effect and reach
    // the shown copy in queue order, after the changes reported before them.
    if (m_owner->charData) {
        AvVital* v = vital == 0 ? &m_owner->charData->energy : &m_owner->charData->health;
        v->current = current;
        v->currentRate = currentRate;
    }
    EffectChar* e = QueueEffect(AV_EFFECT_VITAL_VALUE);
    e->arg[0] = vital;
    e->arg[1] = pBits(current);
    e->arg[2] = pBits(currentRate);
}

void CAvCharActions::QueueVitalMaximum(uint32_t vital, uint32_t maximum) {
    if (IAgentView::CCharData* d = m_owner->charData) {
        AvVital* v = vital == 0 ? &d->energy : &d->health;
        // For a dead character the maximum alone is written. The target stays at the 0 that death
        // gave it instead of being refilled.
        if (d->flags & AV_CHAR_DEAD) {
            v->maximum = maximum;
        } else {
            AvVitalSetMaximum(v, maximum);
            // In instance type 0 a new maximum also sets the target to full.
            if (AvMapGetInstanceType() == 0) v->target = 1.0f;
        }
    }
    AvVital* shown = vital == 0 ? &m_owner->shown.energy : &m_owner->shown.health;
    // A shown maximum that is still 0 is filled without waiting for the effect. Damage numbers are
    // the shown maximum times a fraction, so until then each would come out as 0.
    if (shown->maximum == 0) shown->maximum = maximum;
    EffectChar* e = QueueEffect(AV_EFFECT_VITAL_MAXIMUM);
    e->arg[0] = vital;
    e->arg[1] = maximum;
}

void CAvCharActions::QueueVitalRate(uint32_t vital, float rate) {
    if (m_owner->charData)
        (vital == 0 ? m_owner->charData->energy : m_owner->charData->health).rate = rate;
    EffectChar* e = QueueEffect(AV_EFFECT_VITAL_RATE);
    e->arg[0] = vital;
    e->arg[1] = pBits(rate);
}

// Unlike damage, the effect carries the raw change; ShowEffect clamps it afresh against the shown
// energy, which may differ from the shared energy at that moment.
void CAvCharActions::QueueEnergyChange(float change) {
    if (m_owner->charData) {
        AvVital* v = &m_owner->charData->energy;
        AvClampFraction(&v->target, nullptr, AvVitalShown(v), change);
    }
    EffectChar* e = QueueEffect(AV_EFFECT_ENERGY_CHANGE);
    e->arg[0] = 0;
    e->arg[1] = pBits(change);
}

void CAvCharActions::QueueKnockdown(float seconds) {
    QueueEffect(AV_EFFECT_KNOCKDOWN)->arg[0] = pBits(seconds);
}

void CAvCharActions::QueueAura(uint32_t aura, uint32_t on) {
    EffectChar* e = QueueEffect(AV_EFFECT_AURA);
    e->arg[0] = aura;
    e->arg[1] = on;
}

void CAvCharActions::QueueShake() { QueueEffect(AV_EFFECT_SHAKE); }

// The effect is queued on the defender. On display the attacker is taken from the tied action, so
// an untied defence shows no more than the change of stance.
void CAvCharActions::QueueDefense(uint32_t attacker, uint32_t outcome) {
    EffectChar* e = QueueEffect(AV_EFFECT_DEFENSE);
    e->arg[0] = attacker;
    e->arg[1] = outcome;
}

void CAvCharActions::QueueNumber(uint32_t value) { QueueEffect(AV_EFFECT_NUMBER)->arg[0] = value; }

void CAvCharActions::QueueNumberText(uint32_t value) {
    QueueEffect(AV_EFFECT_NUMBER_TEXT)->arg[0] = value;
}

void CAvCharActions::QueueValueText(uint32_t colourKind, uint32_t value) {
    EffectChar* e = QueueEffect(AV_EFFECT_VALUE_TEXT);
    e->arg[0] = colourKind;
    e->arg[1] = value;
}

// Packs three values into slot 4: the plane in the low 16 bits, the count in the next 8 and extra
// in the top 8. Plane 3, count 10 and extra 1 give 0x010A0003, and a count of 300 is stored as
// 255.
void CAvCharActions::QueuePointEffect(const MapPoint* point, uint32_t target, uint32_t effectId,
                                      uint32_t count, uint32_t extra) {
    EffectChar* e = QueueEffect(AV_EFFECT_POINT);
    e->arg[0] = target;
    e->arg[1] = effectId;
    e->arg[2] = pBits(point->x);
    e->arg[3] = pBits(point->y);
    e->arg[4] =
        (point->plane & 0xFFFFu) | (count < 255 ? count : 255u) << 16 | (extra & 0xFFu) << 24;
    // An untied point effect is shown at once, along with all that waits before it in this queue.
    // The record is freed by that call, so nothing may touch e afterwards.
    if (!e->action) ShowEffectsUpTo(e);
}

void CAvCharActions::QueueLevel(uint32_t level) {
    // Shared data keeps the level in 8 bits, while the effect carries the full word to the event
    // that is posted on display.
    if (m_owner->charData) m_owner->charData->level = uint8_t(level);
    QueueEffect(AV_EFFECT_LEVEL)->arg[0] = level;
}

void CAvCharActions::QueueEffectGhost(uint32_t target, uint32_t effectId) {
    EffectChar* e = QueueEffect(AV_EFFECT_GHOST);
    e->arg[0] = target;
    e->arg[1] = effectId;
}

// At most one mark waits in the queue: the older one is removed so that it cannot show a stale
// value before the new one. The loop must stop after the free, as the next link would be read from
// a freed record.
void CAvCharActions::SetMarkValue(uint32_t value) {
    for (EffectChar* e = effectQueue.Head(); e; e = effectQueue.Next(e)) {
        if (e->kind == AV_EFFECT_MARK) {
            AvEffectCharFree(e);
            break;
        }
    }
    // Clearing the mark takes effect at once and does not wait behind other effects.
    if (value == 0)
        pShowMark(0);
    else
        QueueEffect(AV_EFFECT_MARK)->arg[0] = value;
}

// The stored value is what AvGetCharClassByte returns, so that function reports the mark as shown
// and not one still queued.
void CAvCharActions::pShowMark(uint32_t value) {
    markValue = value;
    const uint32_t words[2] = {m_owner->agentId, value};
    pPost(AV_EVENT_MARK_VALUE, words, 2);
}

void CAvCharActions::QueueAllegiance(uint32_t allegiance) {
    QueueEffect(AV_EFFECT_ALLEGIANCE)->arg[0] = allegiance;
}

// Shared flags, the view's dead bit and the ground tilt change now; the rest, such as animations
// and weapons, follows when pShowFlags handles the queued effect.
void CAvCharActions::SetFlagsQueued(uint32_t flags) {
    CAvChar* o = m_owner;
    // No event is posted here, because pShowFlags posts one when the change becomes visible.
    // Posting in both places would report the change twice.
    AvCharDataSetFlags(o->agentId, flags, 0);
    const uint32_t dead = (flags & AV_CHAR_DEAD) != 0;
    o->viewFlags =
        dead ? o->viewFlags | AV_CHAR_VIEW_DEAD : o->viewFlags & ~uint32_t(AV_CHAR_VIEW_DEAD);
    AvAgentSetGroundTilt(o, dead);
    QueueEffect(AV_EFFECT_SET_FLAGS)->arg[0] = flags;
}

// Leaves the view's dead bit and the ground tilt alone, unlike SetFlagsQueued; they change when
// the queued effect is shown and the death or resurrection plays.
void CAvCharActions::ChangeFlagsQueued(uint32_t flags) {
    AvCharDataChangeFlags(m_owner->agentId, flags, 0);
    QueueEffect(AV_EFFECT_CHANGE_FLAGS)->arg[0] = flags;
}

// ---- Triggers ----------------------------------------------------------------------

CTrigger* CAvCharActions::AddTrigger(float delay, uint32_t kind, uint32_t param1, uint32_t param2) {
    // The kind's bits stand as long as a trigger of the kind is pending. OnTrigger and
    // CancelOneTrigger clear them when the last one goes, so triggers of these kinds should be
    // added through this method.
    if (const AvTriggerKindRow* row = AvTriggerKindGet(kind)) m_owner->animFlags |= row->animFlags;
    CTrigger* t = AvTriggerCreate(kind, m_owner->agentId, delay, param1, param2);
    m_owner->triggers.InsertTail(t);
    return t;
}

CTrigger* CAvCharActions::FindTrigger(uint32_t kind) {
    for (CTrigger* t = m_owner->triggers.Head(); t; t = m_owner->triggers.Next(t))
        if (t->code == kind) return t;
    return nullptr;
}

// Arrival triggers carry their tag in param1, so several shots can be in flight and a marker still
// finds its own.
CTrigger* CAvCharActions::FindTriggerParam(uint32_t kind, uint32_t param1) {
    for (CTrigger* t = m_owner->triggers.Head(); t; t = m_owner->triggers.Next(t))
        if (t->code == kind && t->param1 == param1) return t;
    return nullptr;
}

// Takes the first trigger of the kind that holds no actions. One with held actions is kept and
// counted, because actions still depend on it to be released.
void CAvCharActions::CancelOneTrigger(uint32_t kind) {
    CTrigger* found = nullptr;
    uint32_t others = 0;
    for (CTrigger* t = m_owner->triggers.Head(); t; t = m_owner->triggers.Next(t)) {
        if (t->code != kind) continue;
        if (!found && t->actions.Empty())
            found = t;
        else
            ++others;
    }
    if (!found) return;
    AvTriggerRelease(found);
    // The kind's bits are shared by all triggers of the kind, so they are cleared when none but
    // the released one was there.
    if (others == 0)
        if (const AvTriggerKindRow* row = AvTriggerKindGet(kind))
            m_owner->animFlags &= ~row->animFlags;
}

// Schedules a trigger at its event in the animation now playing, corrected for speed: an event at
// 0.9 seconds with a speed of 1.5 fires after 0.6. An event the sequence lacks counts as time 0,
// and a kind without an event adds nothing.
void CAvCharActions::TriggerAtEvent(uint32_t kind) {
    const AvTriggerKindRow* row = AvTriggerKindGet(kind);
    if (!row || row->event == AV_TRIGGER_EVENT_NONE) return;
    float at = pEventTime(m_owner, m_owner->seqIndex, row->event);
    if (at == kInf) at = 0.0f;
    AddTrigger(m_owner->animSpeed > 0.0f ? at / m_owner->animSpeed : at, kind, 0, 0);
}

// Runs the handler of a due trigger and returns 1, or returns 0 for a kind that is not handled
// here. The first switch also guards the direct table index below.
uint32_t CAvCharActions::OnTrigger(CTrigger* t) {
    switch (t->code) {
        case AV_TRIGGER_HIT_EFFECT:
        case AV_TRIGGER_DELAYED_ATTACK:
        case AV_TRIGGER_DELAYED_CAST:
        case AV_TRIGGER_RELEASE_BEGIN:
        case AV_TRIGGER_RELEASE_END:
        case AV_TRIGGER_IMPACT:
        case AV_TRIGGER_ARRIVAL:
        case AV_TRIGGER_HAND_OVER:
        case AV_TRIGGER_SWING:
        case AV_TRIGGER_GET_UP:
        case AV_TRIGGER_FOOTSTEP:
            break;
        default:
            return 0;
    }
    // The fired trigger may still be linked, so it is left out of the count. The bits are cleared
    // before the handler runs: a handler may add a trigger of the same kind, and clearing
    // afterwards would wipe the bits it has just set.
    uint32_t others = 0;
    for (CTrigger* o = m_owner->triggers.Head(); o; o = m_owner->triggers.Next(o))
        if (o != t && o->code == t->code) ++others;
    if (others == 0) m_owner->animFlags &= ~kTriggerKinds[t->code].animFlags;
    switch (t->code) {
        case AV_TRIGGER_DELAYED_ATTACK:
            pOnDelayedAttack(t->param1, t->param2);
            break;
        case AV_TRIGGER_DELAYED_CAST:
            pOnDelayedCast(t->param1, t->param2);
            break;
        case AV_TRIGGER_RELEASE_BEGIN:
            pOnReleaseBegin(t);
            break;
        case AV_TRIGGER_RELEASE_END:
            pOnReleaseEnd(t);
            break;
        case AV_TRIGGER_IMPACT:
            pOnImpact(t);
            break;
        case AV_TRIGGER_ARRIVAL:
            pOnArrival(t);
            break;
        case AV_TRIGGER_GET_UP:
            pOnGetUp(pFloat(t->param1));
            break;
        case AV_TRIGGER_HIT_EFFECT: {
            char16_t name[8];
            FileMakeName(kHitEffectFile, name);
            m_owner->AttachEffectModel(0, 0, name, 1.0f, 1);
            break;
        }
        case AV_TRIGGER_SWING:
            pOnSwing();
            break;
        case AV_TRIGGER_FOOTSTEP:
            OnFootstep(t->param1);
            break;
        default:  // the item hand-over: the items the character picks up go
            if (m_owner->agentId != 0) AvItemPickedUp(m_owner->agentId);
            break;
    }
    return 1;
}

// ---- Showing actions ---------------------------------------------------------------

void CAvCharActions::UpdateActions() {
    // A pending death comes before the waiting actions; pShowDeath flushes them itself.
    if (m_owner->viewFlags & AV_CHAR_VIEW_DEATH_PENDING) {
        pShowDeath();
        return;
    }
    ActionChar* head = actionQueue.Head();
    if (!head) return;
    // The age of the head decides how hard to push. Blocked, it waits up to 6 seconds and then
    // loses its block; unblocked, it is shown normally below 2 seconds and forced from there on,
    // which includes the case where the block has just been lifted.
    const float waited = pClock() - head->queuedAt;
    if (m_owner->animFlags & AV_ANIM_QUEUE_BLOCKED) {
        if (waited <= kBlockSeconds) return;
        AvLogPrintf(2, "ActionChar queue congestion");
        m_owner->animFlags &= ~AV_ANIM_QUEUE_BLOCKED;
    }
    if (waited >= kForceSeconds)
        ForceActions();
    else
        ShowActions();
}

// Shows actions from the head until one blocks the queue. The loops rely on pShowHead taking the
// record out of this queue in every case; a record left at the head would be shown again until the
// guard stops it.
void CAvCharActions::ShowActions() {
    uint32_t shown = 0;
    auto blocked = [this] { return (m_owner->animFlags & AV_ANIM_QUEUE_BLOCKED) != 0; };
    while (ActionChar* head = actionQueue.Head()) {
        if (blocked()) break;
        // The template view keeps its markers until their gadget releases them.
        if (m_owner->agentId == 0 && head->kind == AV_ACTION_MARKER) return;
        if (++shown > kShowGuard) {
            AvLogPrintf(2, "ActionChar: agent %u showed %u actions in one step; the rest waits",
                        m_owner->agentId, kShowGuard);
            return;
        }
        pShowHead(head);
    }
    // Behind the block, begin and end actions still join their triggers.
    while (ActionChar* head = actionQueue.Head()) {
        // The test for X comes first because X contains the begin and end bits. A kind with
        // neither bit stops the loop, so nothing behind it overtakes it.
        const uint32_t f = AvActionKindFlags(head->kind);
        if (f == X || (f & (AV_ACTION_BEGIN | AV_ACTION_END)) == 0) break;
        if (++shown > kShowGuard) {
            AvLogPrintf(2, "ActionChar: agent %u showed %u actions in one step; the rest waits",
                        m_owner->agentId, kShowGuard);
            return;
        }
        pShowHead(head);
    }
}

// Catches up with a queue that has fallen behind by firing the pending triggers early and showing
// what they let through, over and over, until the head is recent.
void CAvCharActions::ForceActions() {
    for (uint32_t pass = 0;; ++pass) {
        ActionChar* head = actionQueue.Head();
        if (!head || pClock() - head->queuedAt < kForceStep) return;
        if (pass >= kShowGuard) {
            AvLogPrintf(2, "ActionChar: forcing the actions of agent %u stopped", m_owner->agentId);
            return;
        }
        // Fire what is pending now: the triggers a handler adds wait.
        for (uint32_t n = m_owner->triggers.Count(); n > 0; --n) {
            CTrigger* t = m_owner->triggers.Head();
            if (!t) break;
            AvTriggerFireNow(t);
        }
        ShowActions();
        // A block that no trigger lifts leaves the head where it was.
        if (actionQueue.Head() == head) return;
    }
}

// Each case either moves the record to heldActions, to wait on a trigger, or frees it. Callers
// must not use the pointer after this call.
void CAvCharActions::pShowHead(ActionChar* a) {
    switch (a->kind) {
        case AV_ACTION_ACTIVATE:
        case AV_ACTION_SKILL_BEGIN:
            // These two wait for the impact trigger and are handed on to the release by pOnImpact,
            // so the blow can be seen just before the release.
            pHold(a, AV_TRIGGER_IMPACT);
            return;
        case AV_ACTION_PROJECTILE:
        // These skip the impact stage and wait for the release itself.
        case AV_ACTION_INSTANT:
            pHold(a, AV_TRIGGER_RELEASE_BEGIN);
            return;
        case AV_ACTION_ACTIVATE_END:
        case AV_ACTION_SKILL_END:
            pHold(a, AV_TRIGGER_RELEASE_END);
            return;
        case AV_ACTION_INTERRUPT:
        case AV_ACTION_SKILL_STOP:
            pShowStop(a);
            return;
        case AV_ACTION_ATTACK:
            pShowAttack(a);
            return;
        case AV_ACTION_SKILL_ATTACK:
            pShowSkillAttack(a);
            return;
        case AV_ACTION_CAST:
            pShowCast(a);
            return;
        case AV_ACTION_CAST_STOP:
            pShowCastStop(a);
            return;
        case AV_ACTION_CAST_TIME:
            pState().castOverride = pFloat(a->arg[0]);
            pRelease(a);
            return;
        case AV_ACTION_EQUIP:
            if (m_owner->agentId != 0) m_owner->EquipWeapon(a->arg[0], a->arg[1]);
            pRelease(a);
            return;
        case AV_ACTION_UNEQUIP:
            if (m_owner->agentId != 0) m_owner->UnequipWeapon(a->arg[0]);
            pRelease(a);
            return;
        case AV_ACTION_EMOTE:
            pShowEmote(a);
            return;
        case AV_ACTION_PROFESSION_EMOTE:
        case AV_ACTION_LEVEL_EMOTE:
        case AV_ACTION_RANK_EMOTE:
            pShowNamedEmote(a);
            return;
        case AV_ACTION_PICK_UP:
            // An equal or higher priority keeps the animation now playing; in that case no
            // hand-over trigger is added either.
            if (pPriority(m_owner->animState) < pPriority(33)) {
                m_owner->EnterChosen(33);
                // The new state must be entered first, because the event time is read from the
                // sequence and speed now set on the owner.
                TriggerAtEvent(AV_TRIGGER_HAND_OVER);
            }
            pRelease(a);
            return;
        case AV_ACTION_COMPOSITE_RELEASE:
            // The composite geometry the character client now reports.
            if (m_owner->agentId != 0 && m_owner->composite)
                CpsSetAgentGeometry(m_owner->composite, m_owner->agentId);
            pRelease(a);
            return;
        case AV_ACTION_MARKER: {
            if (m_owner->agentId == 0) {  // a flushed template marker
                pShowTiedEffects(a);
                pRelease(a);
                return;
            }
            CTrigger* t = FindTriggerParam(AV_TRIGGER_ARRIVAL, a->arg[0]);
            // With no arrival pending under this tag, one is made with delay 0, so the marker is
            // released soon instead of waiting for a landing that will not come.
            if (!t) t = AddTrigger(0.0f, AV_TRIGGER_ARRIVAL, a->arg[0], 0);
            // The record moves from the queue to the held list and also joins its trigger. Unlike
            // pHold this sets no block, so later actions go on while the shot is in flight.
            a->queueLink.Unlink();
            heldActions.InsertTail(a);
            t->actions.InsertTail(a);
            a->globalLink.Unlink();
            AvRunDeferredCalls();
            return;
        }
        default:
            // Only the creators above queue: anything else is shown as nothing.
            AvLogPrintf(2, "ActionChar: action kind %u of agent %u is not shown", a->kind,
                        a->agentId);
            pRelease(a);
            return;
    }
}

// Parks the action on the pending trigger of the given kind and stops the queue behind it. The
// attack or cast shown earlier normally left such a trigger; otherwise one with delay 0 is made,
// so the action is not stuck.
void CAvCharActions::pHold(ActionChar* a, uint32_t kind) {
    CTrigger* t = FindTrigger(kind);
    if (!t) t = AddTrigger(0.0f, kind, 0, 0);
    a->queueLink.Unlink();
    heldActions.InsertTail(a);
    t->actions.InsertTail(a);
    // A held action no longer counts as queued for the deferred calls, so one waiting directly
    // behind it is run below.
    a->globalLink.Unlink();
    if (m_owner->agentId != 0) m_owner->EnterStance();
    // Lifted by pOnReleaseBegin or pOnReleaseEnd. Should neither come, UpdateActions lifts it once
    // the waiting head is older than 6 seconds.
    m_owner->animFlags |= AV_ANIM_QUEUE_BLOCKED;
    AvRunDeferredCalls();
}

// The deferred calls run here may queue new actions. Loops that release records therefore read the
// head again each time and keep no neighbour pointer across this call.
void CAvCharActions::pRelease(ActionChar* a) {
    AvActionCharFree(a);
    AvRunDeferredCalls();
}

// Shows what the action caused, on the characters it happened to. Each effect takes along whatever
// waits before it in that character's queue, so the order there is kept. The loop ends because
// showing or dropping an effect frees it and so takes it off the list.
void CAvCharActions::pShowTiedEffects(ActionChar* a) {
    while (EffectChar* e = a->effects.Head()) {
        CAvChar* v = pEffectView(e->agentId);
        if (!v) {
            AvEffectCharFree(e);
            continue;
        }
        v->acts.ShowEffectsUpTo(e);
        // Untied effects that were stuck behind the one just shown can go now, up to the next tied
        // one.
        v->acts.UpdateEffects();
    }
}

void CAvCharActions::pOnReleaseBegin(CTrigger* t) {
    // The block goes before the held actions are handled, so the next update can move on to the
    // actions behind them.
    m_owner->animFlags &= ~AV_ANIM_QUEUE_BLOCKED;
    uint32_t any = 0;
    while (ActionChar* a = t->actions.Head()) {
        if (a->kind == AV_ACTION_ACTIVATE) {
            pDetachActivationEffect(m_owner);
        } else if (a->kind == AV_ACTION_PROJECTILE) {
            pLaunchProjectile(a);
        } else if (a->kind == AV_ACTION_SKILL_BEGIN || a->kind == AV_ACTION_INSTANT) {
            // The skill id is read before the reset below, while it still names the skill being
            // released.
            const uint32_t words[2] = {m_owner->agentId, m_owner->skillId};
            pPost(AV_EVENT_SKILL_RELEASED, words, 2);
        }
        pShowTiedEffects(a);
        pRelease(a);
        any = 1;
    }
    // A quick attack still has its second blow to come. The hit count and the skill are then kept
    // for it and cleared by pOnReleaseEnd; they are also kept when the trigger held nothing.
    if (any && !FindTrigger(AV_TRIGGER_RELEASE_END)) {
        m_owner->attackHits = 0;
        m_owner->skillId = 0;
    }
}

void CAvCharActions::pOnReleaseEnd(CTrigger* t) {
    // param1 is the target that pOnImpact left for the second blow, or 0 when no damage was
    // displayed there. The killing flag makes ShowImpact leave out the flinch and keep the sound
    // and the ghost.
    if (t->param1 != 0) ShowImpact(t->param1, AV_DAMAGE_KILLING, 0);
    m_owner->animFlags &= ~AV_ANIM_QUEUE_BLOCKED;
    uint32_t any = 0;
    while (ActionChar* a = t->actions.Head()) {
        pShowTiedEffects(a);
        pRelease(a);
        any = 1;
    }
    if (any) {
        m_owner->attackHits = 0;
        m_owner->skillId = 0;
    }
}

// Plays the sound, ghost and flinch of a blow a moment before its release. The held actions are
// only looked through here; their effects are shown at the release.
void CAvCharActions::pOnImpact(CTrigger* t) {
    if (!t->actions.Empty() && (m_owner->flags & AV_FLAG_DRAWN)) {
        EffectChar* health = nullptr;
        uint32_t death = 0;
        for (ActionChar* a = t->actions.Head(); a; a = t->actions.Next(a))
            for (EffectChar* e = a->effects.Head(); e; e = a->effects.Next(e)) {
                // The last damage among the held actions stands for the blow, so one impact is
                // played even when several characters were hit.
                if (e->kind == AV_EFFECT_DAMAGE) health = e;
                if ((e->kind == 18 && (e->arg[0] & AV_CHAR_DEAD)) || e->kind == 19) death = 1;
            }
        if (health) {
            // A death queued with the blow marks it as killing, which keeps the target from
            // flinching just before it falls.
            if (death) health->arg[4] |= AV_DAMAGE_KILLING;
            ShowImpact(health->agentId, health->arg[4], 0);
            // Gives the second blow its target. The trigger exists when the attack was planned
            // with two strikes.
            if (CTrigger* end = FindTrigger(AV_TRIGGER_RELEASE_END)) end->param1 = health->agentId;
            // Set after the impact has been played, so that pShowDamage does not play it again
            // when the number appears.
            health->arg[4] |= AV_DAMAGE_SHOWN;
        }
    }
    // The held actions go on to the release, drawn or not, so none is lost.
    if (t->actions.Empty()) return;
    // If the release trigger has been cancelled or has already fired, a new one with delay 0 takes
    // the actions over.
    CTrigger* release = FindTrigger(AV_TRIGGER_RELEASE_BEGIN);
    if (!release) release = AddTrigger(0.0f, AV_TRIGGER_RELEASE_BEGIN, 0, 0);
    while (ActionChar* a = t->actions.Head()) {
        // Only the trigger link moves; the action stays in heldActions, so the destructor and
        // Flush still find it.
        a->triggerLink.Unlink();
        release->actions.InsertTail(a);
    }
}

// Releases the markers held under this tag. Markers set no block, so there is none to lift.
void CAvCharActions::pOnArrival(CTrigger* t) {
    while (ActionChar* a = t->actions.Head()) {
        pShowTiedEffects(a);
        pRelease(a);
    }
}

// Brings the character up to date at once: effects first, tied or not, then actions and triggers
// until both lists are empty, and at the end whatever is still held. Called for a death and for
// the template view.
void CAvCharActions::Flush() {
    while (EffectChar* e = effectQueue.Head()) ShowEffect(e);
    if ((m_owner->animFlags & AV_ANIM_QUEUE_BLOCKED) == 0) ShowActions();
    for (uint32_t pass = 0; !m_owner->triggers.Empty() || !actionQueue.Empty(); ++pass) {
        if (pass >= kFlushGuard) {
            AvLogPrintf(2, "ActionChar: flush of agent %u stopped after %u passes",
                        m_owner->agentId, kFlushGuard);
            break;
        }
        pFireOrDropPending(1);
        // What the triggers did not release is shown now, block or not.
        m_owner->animFlags &= ~AV_ANIM_QUEUE_BLOCKED;
        ShowActions();
        if (m_owner->agentId == 0) {
            // ShowActions returns as soon as it meets a marker of the template view, so those are
            // shown and freed here; otherwise the loop would run on to its guard.
            for (uint32_t n = actionQueue.Count(); n > 0 && !actionQueue.Empty(); --n) {
                ActionChar* a = actionQueue.Head();
                pShowTiedEffects(a);
                pRelease(a);
            }
        }
    }
    // The last ShowActions may have added triggers after the loop met its guard, so the pending
    // ones are handled once more before the held actions are emptied.
    pFireOrDropPending(1);
    // Only what is there now: a deferred call run by a release may queue more,
    // which waits for the next frame.
    for (uint32_t n = heldActions.Count(); n > 0 && !heldActions.Empty(); --n) {
        ActionChar* a = heldActions.Head();
        pShowTiedEffects(a);
        pRelease(a);
    }
    for (uint32_t n = actionQueue.Count(); n > 0 && !actionQueue.Empty(); --n) {
        ActionChar* a = actionQueue.Head();
        pShowTiedEffects(a);
        pRelease(a);
    }
    while (CTrigger* t = m_owner->triggers.Head()) AvTriggerRelease(t);
    // Holding an action in the last steps may have set the block again. With everything released
    // nothing would lift it, so it is cleared last.
    m_owner->animFlags &= ~AV_ANIM_QUEUE_BLOCKED;
}

void CAvCharActions::pFireOrDropPending(uint32_t flushing) {
    (void)flushing;
    // Taken from the head, as many as were pending: a fired handler may
    // cancel others or add new ones at the tail.
    for (uint32_t n = m_owner->triggers.Count(); n > 0; --n) {
        CTrigger* t = m_owner->triggers.Head();
        if (!t) break;
        const AvTriggerKindRow* row = AvTriggerKindGet(t->code);
        // An unknown trigger code counts as one not to fire and is released like the kinds whose
        // table row says so.
        if (row && row->fireWhenFlushed)
            AvTriggerFireNow(t);
        else
            AvTriggerRelease(t);
    }
}

// ---- Attacks, skills and casts -----------------------------------------------------

void CAvCharActions::pScheduleAttack(uint32_t state, uint32_t animId, int32_t sequence,
                                     uint32_t quick, float duration, uint32_t streak,
                                     float* impact) {
    // Starts the attack animation, or a waiting state before it, and lays out the triggers of the
    // blow: swing, impact, release and, where the plan has them, hit effect and second strike. The
    // actions queued behind the attack are then held on these triggers.
    CAvChar* o = m_owner;
    float hitTime = pEventTime(o, sequence, 1);
    // A sequence without a hit event counts as hitting at its start. A duration of 2.0 then gives
    // an impact at 1.0 and a lead of 0.999, so nearly all the waiting is done before the sequence
    // starts.
    if (hitTime == kInf) hitTime = 0.001f;
    const float ev19 = o->weaponType == 5 ? pEventTime(o, sequence, 19) : kInf;
    AvAttackPlan p{};
    AvAttackPlanCompute(&p, hitTime, duration, quick, ev19, pEventTime(o, sequence, 21));
    if (!p.delayed) {
        const float natural = o->model ? AvSeqDuration(o->model, sequence) : 1.0f;
        // The sequence length is stretched or squeezed by the plan's scale: 1.5 seconds at scale
        // 0.8 becomes 1.2, and the hit inside it moves to the planned impact.
        o->SetAnimState(state, animId, sequence, natural * p.scale);
        if (streak && o->alpha != 0) o->StartStreak(streak, p.impact);
    } else {
        o->EnterChosen(35);
        const uint32_t transformed = o->transformComposite ? 1u : 0u;
        // Packs the delayed start into one word: sequence in bits 0 to 15, streak in 16 to 22, the
        // transformed bit at 23 and the state from 24. State 45, streak 2 and sequence 7, not
        // transformed, give 0x2D020007. A sequence of -1 is stored as 0xffff.
        const uint32_t packed = ((((state * 2) | transformed) * 128 | (streak & 0x7f)) << 16) |
                                (uint32_t(sequence) & 0xffff);
        AddTrigger(p.lead, AV_TRIGGER_DELAYED_ATTACK, animId, packed);
    }
    AddTrigger(p.swing, AV_TRIGGER_SWING, 0, 0);
    AddTrigger(p.strike, AV_TRIGGER_IMPACT, 0, 0);
    AddTrigger(p.impact, AV_TRIGGER_RELEASE_BEGIN, 0, 0);
    if (p.ev19 != kInf) AddTrigger(p.ev19, AV_TRIGGER_HIT_EFFECT, 0, 0);
    if (p.ev21 != kInf) {
        // The second swing is heard 0.05 seconds before its strike; the floor of 0 keeps a very
        // early strike from giving a negative delay.
        AddTrigger(std::fmax(p.ev21 - 0.05f, 0.0f), AV_TRIGGER_SWING, 0, 0);
        AddTrigger(p.ev21, AV_TRIGGER_RELEASE_END, 0, 0);
    }
    *impact = p.impact;
}

// Unpacks the word built by pScheduleAttack and starts the animation that waited for the lead.
void CAvCharActions::pOnDelayedAttack(uint32_t animId, uint32_t packed) {
    CAvChar* o = m_owner;
    const uint32_t state = packed >> 24;
    if (state >= AV_ANIM_STATES) return;
    const int32_t sequence =
        animId == 0 || (packed & 0xffff) == 0xffff ? -1 : int32_t(packed & 0xffff);
    // If the character was transformed, or changed back, during the wait, the stored sequence
    // number belongs to the other model. The state is then entered with an animation chosen anew.
    const uint32_t transformed = o->transformComposite ? 1u : 0u;
    if (transformed != ((packed >> 23) & 1))
        o->EnterChosen(state);
    else
        o->SetAnimState(state, animId, sequence, AV_DURATION_NATURAL);
    const uint32_t streak = (packed >> 16) & 0x7f;
    if (streak && o->alpha != 0)
        if (CTrigger* r = FindTrigger(AV_TRIGGER_RELEASE_BEGIN)) {
            // The streak lasts until the release is due. When that trigger is gone or overdue, no
            // streak is started.
            const float left = r->fireTime - pClock();
            if (left > 0.0f) o->StartStreak(streak, left);
        }
}

// The layout differs from the delayed attack: the state is in bits 16 to 23 and the transformed
// bit at 24. State 49, transformed, with sequence 3 arrives as 0x01310003.
void CAvCharActions::pOnDelayedCast(uint32_t animId, uint32_t packed) {
    CAvChar* o = m_owner;
    const uint32_t state = (packed >> 16) & 0xff;
    if (state >= AV_ANIM_STATES) return;
    const int32_t sequence =
        animId == 0 || (packed & 0xffff) == 0xffff ? -1 : int32_t(packed & 0xffff);
    const uint32_t transformed = o->transformComposite ? 1u : 0u;
    if (transformed != ((packed >> 24) & 1))
        o->EnterChosen(state);
    else
        o->SetAnimState(state, animId, sequence, AV_DURATION_NATURAL);
}

void CAvCharActions::pShowAttack(ActionChar* a) {
    CAvChar* o = m_owner;
    // A period or speed of zero would give a plan without length. The attack is dropped, and
    // actions held later get triggers of their own from pHold.
    if (o->attackPeriod <= 0.0f || o->attackSpeed <= 0.0f) {
        // No attack timing reported yet: nothing to time the blow by.
        AvLogPrintf(2, "ActionChar: attack of agent %u without attack timing", o->agentId);
        pRelease(a);
        return;
    }
    const uint32_t quick = a->arg[3];
    // The order of the tests is the ranking: quick beats a non-zero value, and both beat the
    // alternation between 41 and 44, which depends on whether an attack is showing already.
    uint32_t state = 41;
    if (quick)
        state = 42;
    else if (a->arg[2])
        state = 43;
    else if (o->animFlags & AV_ANIM_ATTACK_SHOWN)
        state = 44;
    uint32_t id;
    int32_t sequence;
    o->ChooseAnim(state, &id, &sequence);
    // The factors keep the first blow in step: with speed 1.0 and period 1.75, a normal attack
    // hits at half of 1.75 and a quick one at 0.4 of 2.1875, both 0.875 seconds. The extra length
    // leaves room for the second blow.
    const float duration = o->attackSpeed * o->attackPeriod * (quick ? 1.25f : 1.0f);
    uint32_t streak = 1, hits = 2;
    // Weapon-dependent streaks apply when these seven bits of charFlags hold the value 2. The
    // weapon types are plain numbers: '#' is 35 and '$' is 36.
    if ((o->charFlags & 0x7f000000u) == 0x2000000u) {
        switch (o->weaponType) {
            case '#':
                streak = 9;
                break;
            case 27:
                streak = 10;
                break;
            case '$':
                streak = 10, hits = 10, a->arg[1] = 10;
                break;
            case 15:
                streak = 11;
                break;
            default:
                break;
        }
    }
    if (o->weaponType == 5 || o->weaponType == 28) a->arg[1] = hits;
    float impact = 0.0f;
    pScheduleAttack(state, id, sequence, quick, duration, streak, &impact);
    // Kept on the character until the release, where a launched projectile takes its streak from
    // it.
    o->attackHits = uint8_t(a->arg[1]);
    if (CAvChar* target = pCharView(a->arg[0])) target->EnterStance();
    pRelease(a);
}

// Shows an attack skill like a weapon attack, with the skill's own animation and timing where it
// has them. For other skill types it plays the ghosts and posts the event, with impact and
// duration both equal to the activation time.
void CAvCharActions::pShowSkillAttack(ActionChar* a) {
    CAvChar* o = m_owner;
    const uint32_t skill = a->arg[2];
    const ConstSkillRow* row = pSkillRow(skill, o->agentId);
    if (!row) {
        pRelease(a);
        return;
    }
    o->skillId = uint16_t(skill);
    // Done before any waiting starts, so the models have the length of the attack to load.
    pPreloadSkillEffects(row);
    const float activation = pFloat(row[CONST_SKILL_WORD_ACTIVATION]);
    pSkillGhosts(o, row, activation);
    float impact = activation, duration = activation;
    if (row[CONST_SKILL_WORD_TYPE] == kSkillTypeAttack) {
        const uint32_t quick = a->arg[3];
        uint32_t id;
        int32_t sequence;
        // The skill's own animation goes first. If the model has neither, the normal or quick
        // attack animation is used.
        if (!pSpecialAnim(o, row, &id, &sequence)) o->ChooseAnim(quick ? 42 : 41, &id, &sequence);
        // An activation of 0 means that the skill takes the weapon's own attack period.
        duration = (activation != 0.0f ? activation : o->attackPeriod) * o->attackSpeed *
                   (quick ? 1.25f : 1.0f);
        // The constant is a byte offset: divided by 4 it gives the word, and the shift takes bits
        // 16 to 23 of it. A value of 0 leaves two hits for weapon types 5 and 28.
        const uint32_t hitByte = (row[CONST_SKILL_BYTE_HIT_COUNT / 4] >> 16) & 0xff;
        if (o->weaponType == 5 || o->weaponType == 28) a->arg[1] = hitByte ? hitByte : 2;
        // Without a duration there is nothing to schedule. The skill is still announced below, and
        // the action is released so that the queue goes on.
        if (duration > 0.0f) {
            pScheduleAttack(45, id, sequence, quick, duration, hitByte, &impact);
        } else {
            AvLogPrintf(2, "ActionChar: skill attack of agent %u without attack timing",
                        o->agentId);
        }
        o->attackHits = uint8_t(a->arg[1]);
        if (CAvChar* target = pCharView(a->arg[0])) target->EnterStance();
    }
    const uint32_t words[4] = {o->agentId, skill, pBits(impact), pBits(duration)};
    pPost(AV_EVENT_SKILL_STARTED, words, 4);
    pRelease(a);
}

// Starts the cast animation so that its event falls on the end of the cast time, then leaves a
// release trigger on which the actions of the skill are held.
void CAvCharActions::pShowCast(ActionChar* a) {
    CAvChar* o = m_owner;
    AvCharActState& s = pState();
    const uint32_t target = a->arg[0], skill = a->arg[1];
    const ConstSkillRow* row = pSkillRow(skill, o->agentId);
    if (!row) {
        pRelease(a);
        return;
    }
    o->skillId = uint16_t(skill);
    pPreloadSkillEffects(row);
    float t = pFloat(row[CONST_SKILL_WORD_ACTIVATION]);
    // The override belongs to this cast alone and is cleared once read; left in place it would
    // also retime the next one.
    if (s.castOverride != kInf) {
        t = s.castOverride;
        s.castOverride = kInf;
    }
    // Written as a negated range so that a value that is not a number, which fails each
    // comparison, is refused too.
    if (!(t >= 0.0f && t < 3600.0f)) {
        AvLogPrintf(2, "ActionChar: cast time %g of agent %u refused", double(t), o->agentId);
        t = 0.0f;
    }
    pSkillGhosts(o, row, t);
    // A shorter cast gets no cast animation; the release trigger below is added all the same.
    if (t >= 0.1f) {
        uint32_t castState, prepState;
        AvCastChooseStates(t, target != 0 && target != o->agentId, row[CONST_SKILL_WORD_FLAGS],
                           row[CONST_SKILL_WORD_TYPE], &castState, &prepState);
        uint32_t id;
        int32_t sequence;
        if (!pSpecialAnim(o, row, &id, &sequence)) o->ChooseAnim(castState, &id, &sequence);
        float e = pEventTime(o, sequence, 1);
        if (e == kInf) e = 0.0f;
        // The time left before the animation must start. A cast of 2.0 with its event at 0.5
        // prepares for 1.5 seconds first. A cast of 0.5 with its event at 1.0 starts now at half
        // its natural length, which brings the event to 0.5.
        const float lead = t - e;
        if (lead <= 0.1f) {
            const float natural = o->model ? AvSeqDuration(o->model, sequence) : 1.0f;
            o->SetAnimState(castState, id, sequence,
                            e > 0.0f ? natural * t / e : AV_DURATION_NATURAL);
        } else {
            o->EnterChosen(prepState);
            // The sequence is cut to 16 bits, so -1 is stored as 0xffff and pOnDelayedCast turns
            // it back into -1.
            const uint32_t packed = ((castState | (o->transformComposite ? 256u : 0u)) << 16) |
                                    (uint32_t(sequence) & 0xffff);
            AddTrigger(lead, AV_TRIGGER_DELAYED_CAST, id, packed);
        }
    }
    AddTrigger(t, AV_TRIGGER_RELEASE_BEGIN, 0, 0);
    const uint32_t words[4] = {o->agentId, skill, pBits(t), pBits(t)};
    pPost(AV_EVENT_SKILL_STARTED, words, 4);
    pRelease(a);
}

// Calls off the attack or skill now shown: its effect model, its time override, its pending
// triggers and its animation.
void CAvCharActions::pShowStop(ActionChar* a) {
    CAvChar* o = m_owner;
    pDetachActivationEffect(o);
    pState().castOverride = kInf;
    if (o->animFlags & AV_ANIM_DELAYED_ATTACK) CancelOneTrigger(AV_TRIGGER_DELAYED_ATTACK);
    // Triggers that already hold actions are left alone by CancelOneTrigger, so those actions
    // still reach their release.
    for (uint32_t k : {AV_TRIGGER_HIT_EFFECT, AV_TRIGGER_SWING, AV_TRIGGER_IMPACT,
                       AV_TRIGGER_RELEASE_BEGIN, AV_TRIGGER_RELEASE_END})
        CancelOneTrigger(k);
    const uint32_t st = o->animState;
    // The state is left only when it belongs to what is being stopped, so that a fall or another
    // animation begun since then is not cut off.
    const bool attacking = st == 35 || (st >= 41 && st <= 44);
    if ((a->kind == AV_ACTION_INTERRUPT && attacking) ||
        (a->kind == AV_ACTION_SKILL_STOP && st == 45))
        o->EnterChosen(o->ChooseState());
    if (a->kind == AV_ACTION_SKILL_STOP) {
        pPlayFileGhost(o, 22223);
        // Must run before skillId is cleared below, since listeners need to know which skill
        // stopped.
        const uint32_t words[2] = {o->agentId, o->skillId};
        pPost(AV_EVENT_SKILL_STOPPED, words, 2);
    }
    pRelease(a);
    o->attackHits = 0;
    o->skillId = 0;
}

void CAvCharActions::pShowCastStop(ActionChar* a) {
    CAvChar* o = m_owner;
    pState().castOverride = kInf;
    if (o->animFlags & AV_ANIM_DELAYED_CAST) CancelOneTrigger(AV_TRIGGER_DELAYED_CAST);
    CancelOneTrigger(AV_TRIGGER_RELEASE_BEGIN);
    // The casting bits mean that the cast animation still has the character. Without them another
    // state has taken over and is left to play.
    if (o->animFlags & AV_ANIM_CASTING) o->EnterChosen(o->ChooseState());
    pPlayFileGhost(o, 22223);
    if (o->agentId != 0) AvSoundPlayFixed(0, &o->position, pLoud(o));
    const uint32_t words[2] = {o->agentId, o->skillId};
    pPost(AV_EVENT_SKILL_STOPPED, words, 2);
    pRelease(a);
    o->attackHits = 0;
    o->skillId = 0;
}

// Launches from a link point of the model to a point on the ground, then schedules the arrival
// that releases the markers of this shot.
void CAvCharActions::pLaunchProjectile(ActionChar* a) {
    CAvChar* o = m_owner;
    // A transformation brings its own animation set, and that one knows which launch link the
    // present model has.
    const AvAnimSet* set = o->transformAnimSet ? o->transformAnimSet : o->animSet;
    const uint32_t link =
        set && AvAnimSetHasLink(set, kLinkLaunch) ? kLinkLaunch : kLinkLaunchOther;
    Vector3 from{};
    AvAgentGetLinkPoint(o, link, &from);
    // z grows downward: the launch point stays at least 1 above the ground.
    Vector3 ground{};
    const Vector2 at{from.x, from.y};
    AvMapGroundPoint(&ground, &at, o->plane);
    // With the ground at -10 and the launch link at -5, which is below it, the point is set to
    // -11.
    if (from.z > ground.z - 1.0f) from.z = ground.z - 1.0f;
    pDetachActivationEffect(o);
    const Vector2 aim{pFloat(a->arg[3]), pFloat(a->arg[4])};
    Vector3 to{};
    AvMapGroundPoint(&to, &aim, a->arg[5]);
    // Aims 24 units above the ground point; subtracting raises the point, as z grows downward.
    to.z -= 24.0f;
    float flight = pFloat(a->arg[1]);
    if (!(flight >= 0.0f && flight < 3600.0f)) {
        AvLogPrintf(2, "ActionChar: projectile flight time of agent %u refused", o->agentId);
        flight = 0.0f;
    }
    if (AvProjectile* p = pProjectileLaunch(&from, &to, flight, a->arg[2])) {
        // The hit count stored when the attack was shown chooses the projectile's streak, and 0
        // means none.
        if (o->attackHits) AvProjSetStreak(p, o->attackHits);
        // A bow's shot whistles towards the target.
        if (o->animVariant == 4 && flight > kLaunchSoundFlight)
            AvSoundPlaySwing(&from, &to, flight, pLoud(o));
    }
    // Added even when no projectile could be made, so that the markers and damage tied to this tag
    // still come out at the planned time.
    AddTrigger(flight, AV_TRIGGER_ARRIVAL, a->arg[0], 0);
}

// Called on the attacker with the target's id; a target without a view shows nothing. Silent drops
// the sound, heavy picks the stronger ghost and flinch, and killing drops the flinch.
void CAvCharActions::ShowImpact(uint32_t target, uint32_t flags, uint32_t extra) {
    CAvChar* t = pCharView(target);
    if (!t) return;
    if ((flags & AV_DAMAGE_SILENT) == 0) pImpactSound(m_owner, t, flags, extra);
    t->PlayImpactGhost(m_owner->agentId, (flags & AV_DAMAGE_HEAVY) ? 2 : 0);
    if ((flags & AV_DAMAGE_KILLING) == 0) t->Flinch(flags & AV_DAMAGE_HEAVY);
}

void CAvCharActions::pOnSwing() {
    CAvChar* o = m_owner;
    HModel weapon = o->GetWeaponModel();
    AvSoundPlayModelEvent(weapon ? weapon : o->model, kSwingSound, &o->position, pLoud(o));
    // GetWeaponModel hands over a handle that is ours to close. The fallback to the body model
    // opens nothing, so it must not be closed here.
    if (weapon) HandleClose(weapon);
}

void CAvCharActions::OnFootstep(uint32_t side) {
    CAvChar* o = m_owner;
    // The map keeps no ground surface codes yet: on land the surface is the
    // plane's default, so no land footstep ghost shows.
    uint32_t surface = 0;
    if (o->viewFlags & AV_CHAR_VIEW_IN_WATER)
        surface = (o->viewFlags & AV_CHAR_VIEW_DEEP_WATER) ? 36u : 32u;
    if (surface == 0) surface = o->plane > 0 ? 12u : 4u;
    const uint32_t loud = pLoud(o);
    const uint32_t profession = o->charData ? o->charData->primaryProfession : 0u;
    // The surface code is divided by 4 for the sound: 36 gives 9, 32 gives 8, 12 gives 3 and 4
    // gives 1.
    AvSoundPlayFootstep(o->model, side, profession, surface / 4, &o->position, loud);
    AvSoundPlayRustle(0, pHitSurface(o, 3), &o->position, loud);
    AvSoundPlayRustle(1, pHitSurface(o, 2), &o->position, loud);
    Vector3 foot{};
    // Without a model, without pieces or without the foot link, the print goes to the character's
    // own position.
    if (!(o->model && o->pieceCount != 0 &&
          AvUtilGetLinkPoint(o->model, side ? kLinkFootOne : kLinkFootZero, &foot)))
        foot = o->position;
    // Four print shapes: the side itself for the body form, the side plus 2 for the other, so side
    // 1 gives 1 or 3.
    const uint32_t shape = (o->viewFlags & AV_CHAR_VIEW_BODY_FORM) ? side : side + 2;
    const MapPoint at{o->position.x, o->position.y, o->plane};
    AvFootprintAdd(&at, &foot, &o->facing, o->scale, shape);
}

// ---- Effects shown -----------------------------------------------------------------

void CAvCharActions::UpdateEffects() {
    while (EffectChar* e = effectQueue.Head()) {
        if (e->action) return;
        ShowEffect(e);
    }
    // Reached when nothing is waiting. The shown vitals are then drawn back to the shared ones,
    // which removes any drift between the two separately clamped copies.
    if (const IAgentView::CCharData* d = m_owner->charData) {
        m_owner->shown.energy.target = AvVitalShown(&d->energy);
        m_owner->shown.health.target = AvVitalShown(&d->health);
    }
}

// Shows the queue from its head through upTo, including effects tied to other actions on the way.
// upTo must be in this queue; otherwise the loop would run until the queue is empty.
void CAvCharActions::ShowEffectsUpTo(EffectChar* upTo) {
    EffectChar* health = nullptr;
    uint32_t death = 0;
    for (EffectChar* e = effectQueue.Head(); e && e != upTo; e = effectQueue.Next(e)) {
        if (e->kind == AV_EFFECT_DAMAGE) health = e;
        if ((e->kind == 18 && (e->arg[0] & AV_CHAR_DEAD)) || e->kind == 19) death = 1;
    }
    if (upTo->kind == AV_EFFECT_DAMAGE) health = upTo;
    // Done before anything is shown: the damage usually stands ahead of the death in the queue and
    // would otherwise be played without knowing that it kills.
    if (health && death) health->arg[4] |= AV_DAMAGE_KILLING;
    while (EffectChar* e = effectQueue.Head()) {
        // Compared before the call, because ShowEffect frees the record.
        const bool last = e == upTo;
        ShowEffect(e);
        if (last) return;
    }
}

// Shows one effect on the view and frees it at the end, whatever its kind. The handlers called
// here must not free the record themselves.
void CAvCharActions::ShowEffect(EffectChar* e) {
    CAvChar* o = m_owner;
    switch (e->kind) {
        case AV_EFFECT_DAMAGE:
            pShowDamage(e);
            break;
        case AV_EFFECT_VITAL_CHANGE: {
            const float change = pFloat(e->arg[2]), applied = pFloat(e->arg[3]);
            const uint32_t flags = e->arg[5];
            const CAvChar* src = e->arg[0] ? pCharView(e->arg[0]) : nullptr;
            const uint32_t ghostFlags = pLoud(o) || (src && pLoud(src)) ? AV_GHOST_FLAGS10 : 0u;
            if (e->arg[1] == 0) {
                // Bit 0 of the flags means that the bar is not to move; the ghost still plays.
                if ((flags & 0x1) == 0) {
                    AvVital* v = &o->shown.energy;
                    AvClampFraction(&v->target, nullptr, AvVitalShown(v), applied);
                }
                pPlayFileGhostSeq(o, kVitalUpGhostFile, ghostFlags);
            } else {
                if (change > 0.0f) pPlayFileGhostSeq(o, kVitalUpGhostFile, ghostFlags);
                if (change < 0.0f) pPlayFileGhostSeq(o, kVitalDownGhostFile, ghostFlags);
                if (change < 0.0f) {
                    if (o->agentId != 0) o->EnterStance();
                    pHitFlash(o);
                }
                if ((flags & 0x1) == 0)
                    ShowHealthChange(e->arg[0], change, applied, e->arg[4], change > 0.0f ? 2 : 0);
            }
            break;
        }
        case AV_EFFECT_VITAL_VALUE: {
            AvVital* v = e->arg[0] == 0 ? &o->shown.energy : &o->shown.health;
            v->current = pFloat(e->arg[1]);
            v->currentRate = pFloat(e->arg[2]);
            break;
        }
        case AV_EFFECT_VITAL_MAXIMUM: {
            AvVital* v = e->arg[0] == 0 ? &o->shown.energy : &o->shown.health;
            // The same rule as when the maximum was queued, here applied to the shown copy and
            // judged by the view's own dead bit, which may change at another time than the shared
            // flag.
            if (o->viewFlags & AV_CHAR_VIEW_DEAD) {
                v->maximum = e->arg[1];
            } else {
                AvVitalSetMaximum(v, e->arg[1]);
                if (AvMapGetInstanceType() == 0) v->target = 1.0f;
            }
            break;
        }
        case AV_EFFECT_VITAL_RATE:
            (e->arg[0] == 0 ? o->shown.energy : o->shown.health).rate = pFloat(e->arg[1]);
            break;
        case AV_EFFECT_ENERGY_CHANGE: {
            AvVital* v = &o->shown.energy;
            AvClampFraction(&v->target, nullptr, AvVitalShown(v), pFloat(e->arg[1]));
            break;
        }
        case AV_EFFECT_KNOCKDOWN:
            pShowKnockdown(pFloat(e->arg[0]));
            break;
        case AV_EFFECT_AURA:
            if (o->agentId == 0) break;
            if (e->arg[1] == 0) {
                // The aura id is the key under effect kind 1, so several auras can be attached and
                // each is removed by its own id.
                o->DetachEffectModel(1, e->arg[0]);
            } else if (e->arg[0] < kAuras && e->arg[0] < ConstTableRowCount(CONST_TABLE_AURA) &&
                       ConstAuraGet(e->arg[0])[1] != 0) {
                char16_t name[8];
                FileMakeName(ConstAuraGet(e->arg[0])[1], name);
                // The model is scaled to the character: a radius of 21 gives a scale of 1.5.
                o->AttachEffectModel(1, e->arg[0], name, o->Radius() / 14.0f, 0);
            }
            break;
        case AV_EFFECT_SHAKE: {
            const uint32_t words[3] = {pBits(16.0f), pBits(0.25f), o->agentId};
            pPost(AV_EVENT_SHAKE, words, 3);
            break;
        }
        case AV_EFFECT_LEVEL: {
            o->shown.level = uint8_t(e->arg[0]);
            pPlayFileGhostSeq(o, kLevelGhostFile,
                              pLoud(o) ? AV_GHOST_LIFT | AV_GHOST_FLAGS10 : AV_GHOST_LIFT);
            const uint32_t words[2] = {o->agentId, e->arg[0]};
            pPost(AV_EVENT_LEVEL, words, 2);
            break;
        }
        case AV_EFFECT_DEFENSE: {
            if (o->agentId != 0) o->EnterStance();
            // The attacker is known through the tied action alone. Without one, the sound, the
            // ghost and the text are left out.
            CAvChar* attacker = e->action ? pCharView(e->action->agentId) : nullptr;
            if (attacker) {
                attacker->EnterStance();
                AvSoundPlayEffect(attacker->weaponClass, pHitSurface(o, pRandomHitLocation()),
                                  e->arg[1], &o->position, pLoud(attacker) | pLoud(o));
                if (e->arg[1] == 0) o->PlayImpactGhost(attacker->agentId, 1);
                if (attacker->agentId == AvGetFocusAgent()) {
                    static constexpr uint32_t kTexts[6] = {471, 473, 475, 476, 478, 480};
                    // Outcomes from 5 upward share the last text, which also keeps the index
                    // inside the table.
                    const uint32_t text = kTexts[e->arg[1] < 5 ? e->arg[1] : 5];
                    AvAgentPostText11(o, text, 0xffffff00u, 9, 2);
                }
            }
            break;
        }
        case AV_EFFECT_MARK:
            pShowMark(e->arg[0]);
            break;
        case AV_EFFECT_GHOST:
            pPlayEffectGhost(o, e->arg[1], e->arg[0]);
            break;
        case AV_EFFECT_NUMBER:
            AvAgentPostFloatText(o, e->arg[0], o->agentId, 1);
            break;
        case AV_EFFECT_NUMBER_TEXT:
            pPostFloatText(o, kNumberText, e->arg[0], kNumberTextColour);
            break;
        case AV_EFFECT_VALUE_TEXT:
            pPostFloatText(o, kValueText, e->arg[1], AvValueTextColour(e->arg[0]));
            break;
        case AV_EFFECT_POINT:
            pShowPointEffect(o, e);
            break;
        case AV_EFFECT_ALLEGIANCE:
            o->allegiance = uint8_t(e->arg[0]);
            if (o->agentId != 0) AvSelectRefresh(o->agentId);
            pRefreshBarColour(o);
            break;
        case AV_EFFECT_SET_FLAGS:
        case AV_EFFECT_CHANGE_FLAGS:
            pShowFlags(e->arg[0]);
            break;
        default:
            AvLogPrintf(2, "ActionChar: effect kind %u of agent %u is not shown", e->kind,
                        e->agentId);
            break;
    }
    // The single place where a shown effect is freed. Handlers that return early still come here,
    // so their record is not left in the queue.
    AvEffectCharFree(e);
}

// Shows the number, flash and pain of a hit on this character, then has the attacker play the
// impact unless that was done just before the release.
void CAvCharActions::pShowDamage(EffectChar* e) {
    CAvChar* o = m_owner;
    const float change = pFloat(e->arg[1]), applied = pFloat(e->arg[2]);
    uint32_t flags = e->arg[4];
    if (change > 0.0f && (flags & AV_DAMAGE_NO_HEALTH) == 0) {
        // Damage raises no health: a positive one from the server is dropped.
        AvLogPrintf(2, "ActionChar: damage %g on agent %u is positive; ignored", double(change),
                    o->agentId);
        return;
    }
    ShowHealthChange(e->arg[0], change, applied, e->arg[3], 0);
    pHitFlash(o);
    if (o->agentId != 0) o->EnterStance();
    // The harder the blow, the likelier the cry: always from half the health.
    if (change != 0.0f && -2.0f * change > float(RandomFloat()))
        AvSoundPlayModelEvent(o->model, AvPainSoundLevel(change), &o->position, pLoud(o));
    // The cause is known through the tied action; damage without one ends here with the number and
    // the cry.
    ActionChar* tied = e->action;
    CAvChar* attacker = tied ? pCharView(tied->agentId) : nullptr;
    if (!attacker) return;
    attacker->EnterStance();
    const bool ourSide = (o->viewFlags & AV_CHAR_VIEW_PARTY) != 0;
    // Combat is noted when exactly one of the two belongs to the party, so a fight among members
    // or among others does not count.
    if (ourSide != ((attacker->viewFlags & AV_CHAR_VIEW_PARTY) != 0)) AvMusicNoteCombat();
    // pOnImpact has already played this one. It marks one damage per blow, so further targets hit
    // by the same action still get their impact from here.
    if (flags & AV_DAMAGE_SHOWN) return;
    uint32_t extra = 0;
    if (tied->kind == AV_ACTION_INSTANT) flags |= AV_DAMAGE_SILENT;
    // Damage that arrives with a marker sounds like the item that was sent, whose value the marker
    // carries.
    if (tied->kind == AV_ACTION_MARKER) {
        flags |= AV_DAMAGE_ITEM_CLASS;
        extra = tied->arg[1];
    }
    attacker->acts.ShowImpact(o->agentId, flags, extra);
}

void CAvCharActions::ShowHealthChange(uint32_t source, float c, float a, uint32_t secondary,
                                      uint32_t flags) {
    // c is the reported change and makes the number; a is the part that was applied to the vital
    // and moves the bar. The two differ when the clamp cut something off.
    CAvChar* o = m_owner;
    const CAvChar* src = source ? pCharView(source) : nullptr;
    const bool observing = MsCliIsObserving() != 0;
    // Numbers concern the user's own characters, as target or as source, and the focus character
    // while observing. The bar below moves in any case.
    const bool shown = (o->viewFlags & AV_CHAR_VIEW_OWN) ||
                       ((o->viewFlags & AV_CHAR_VIEW_FOCUS) && observing) ||
                       (src && (src->viewFlags & AV_CHAR_VIEW_OWN));
    if (shown) {
        // The maximum and the change come from the server: the amount is
        // kept within 32 bits (and 0 for a change that is not a number).
        double product = double(o->shown.health.maximum) * double(c);
        if (!(product == product)) product = 0.0;
        if (product > 2147483647.0) product = 2147483647.0;
        // The lower bound is -2147483647 and not one less, so that the negation for the event
        // below cannot overflow.
        if (product < -2147483647.0) product = -2147483647.0;
        // A fraction of the maximum becomes points: 480 times -0.25 gives -120, and the event then
        // reports a loss of 120.
        const int32_t amount = int32_t(std::lround(product));
        // The value also steers the code below: left at 0xffff8080 it marks an ordinary health
        // change, which the two events ask for.
        uint32_t colour = 0xffff8080u;
        if (flags & AV_DAMAGE_NO_HEALTH)
            colour = 0xff00ffffu;
        else if (!observing && o->allegiance == 3)
            colour = 0xffffff00u;
        if ((observing || colour == 0xffff8080u) &&
            (amount < 0 || (amount == 0 && (flags & AV_DAMAGE_NO_HEALTH) == 0))) {
            const uint32_t words[2] = {uint32_t(-amount), secondary};
            pPost(AV_EVENT_HEALTH_LOST, words, 2);
        }
        // A fully transparent view gets no floating text. The hit is reported by an event instead,
        // and not while observing.
        if (o->alpha == 0) {
            if (!observing && colour == 0xffff8080u) {
                const uint32_t words[2] = {colour, 1};
                pPost(AV_EVENT_HIDDEN_HIT, words, 2);
            }
        } else {
            AvAgentPostFloatText(o, uint32_t(amount), source, 0);
        }
    }
    // A view already marked dead keeps the target of 0 that death gave it.
    if ((o->viewFlags & AV_CHAR_VIEW_DEAD) == 0) {
        AvVital* h = &o->shown.health;
        AvClampFraction(&h->target, nullptr, AvVitalShown(h), a);
    }
}

void CAvCharActions::pShowKnockdown(float d) {
    CAvChar* o = m_owner;
    // Also refuses a value that is not a number, which would otherwise end up in the trigger
    // times.
    if (!(d >= 0.0f && d < 3600.0f)) {
        AvLogPrintf(2, "ActionChar: knockdown of %g s on agent %u refused", double(d), o->agentId);
        return;
    }
    // An equal priority goes through, so a second knockdown of a character already on the ground
    // extends the first.
    if (pPriority(o->animState) > pPriority(56)) return;
    uint32_t fallId, upId;
    int32_t fallSeq, upSeq;
    const uint32_t haveFall = o->ChooseAnim(56, &fallId, &fallSeq);
    const uint32_t haveUp = o->ChooseAnim(58, &upId, &upSeq);
    if (haveFall && haveUp && o->model) {
        float f = AvSeqDuration(o->model, fallSeq), g = AvSeqDuration(o->model, upSeq);
        AvKnockdownSplit(d, f, g, &f, &g);
        // Already down: the character does not fall again. The old get-up trigger is cancelled,
        // and the one added below sets the new time.
        if ((o->animFlags & AV_ANIM_KNOCKED_DOWN) && (o->animState == 56 || o->animState == 57))
            CancelOneTrigger(AV_TRIGGER_GET_UP);
        else
            o->SetAnimState(56, fallId, fallSeq, f);
        // Getting up starts early enough to end with the knockdown: for 4.0 seconds with 1.0 to
        // get up, the trigger is due at 3.0. The length goes along, so pOnGetUp plays it as it was
        // split here.
        AddTrigger(d - g, AV_TRIGGER_GET_UP, pBits(g), 0);
        return;
    }
    // With one of the animations or the model missing, the whole time is spent in the get-up
    // state.
    o->SetAnimState(58, upId, upSeq, d);
}

void CAvCharActions::pOnGetUp(float g) {
    CAvChar* o = m_owner;
    // The character may have died or left the ground state since the trigger was set; it must not
    // be stood up then.
    if ((o->animFlags & AV_ANIM_KNOCKED_DOWN) == 0 || pPriority(o->animState) > pPriority(58))
        return;
    uint32_t id;
    int32_t sequence;
    if (o->ChooseAnim(58, &id, &sequence))
        o->SetAnimState(58, id, sequence, g);
    else
        o->EnterChosen(o->ChooseIdleState());
}

// ---- Emotes ------------------------------------------------------------------------

uint32_t AvProfessionEmoteAnim(uint32_t p, uint32_t bodyForm) {
    static constexpr uint32_t kOther[11] = {0x3730e023u, 0x3730e023u, 0x3730e013u, 0x51a96ba6u,
                                            0x3730e013u, 0x352ab742u, 0x3730e013u, 0x352ab742u,
                                            0x3730e015u, 0xd18c4b3au, 0xd559e6f2u};
    static constexpr uint32_t kBody[11] = {0x3730e023u, 0x3730e013u, 0x3730e013u, 0x4ef90442u,
                                           0x352ab742u, 0x4fa342d5u, 0x51a96bb6u, 0x3730e015u,
                                           0x3730e015u, 0xd18c4b39u, 0xd559e6f2u};
    // Entry 0 serves a profession that is missing or out of range, which also keeps the index
    // within the eleven entries.
    if (p < 1 || p > 10) p = 0;
    return bodyForm ? kBody[p] : kOther[p];
}

// Plays an emote unless a state of higher priority is running. Bit 0x10 of the flags makes it loop
// in state 13 instead of 12.
void CAvCharActions::pShowEmote(ActionChar* a) {
    CAvChar* o = m_owner;
    uint32_t anim = a->arg[0];
    const uint32_t f = a->arg[1], selector = a->arg[2];
    if (o->agentId == 0 || pPriority(o->animState) > pPriority(12)) {
        pRelease(a);
        return;
    }
    const uint32_t looping = (f & 0x10) != 0;
    // A repeat of the loop that is already playing is dropped, so the animation does not start
    // over.
    if (looping && (f & 0x8) && o->animId == anim) {
        pRelease(a);
        return;
    }
    const uint32_t state = looping ? 13 : 12;
    // Another emote ends the profession's ghost sequence. List entry and view flag go together,
    // since pStartEmoteSequence takes the flag as proof of the entry.
    if ((f & 0x8) == 0 && (o->viewFlags & AV_CHAR_VIEW_EMOTE_SEQ)) {
        AvEmoteSequenceRemove(o->agentId);
        o->viewFlags &= ~uint32_t(AV_CHAR_VIEW_EMOTE_SEQ);
    }
    const uint32_t profession = o->GetProfession(0);
    if (anim == kProfessionEmoteAnim) {
        // The profession's own forms of this emote: a ghost sequence for
        // professions 7 and 8, an effect model for 9 and 10.
        bool shown = false;
        if ((f & 0x2) && (profession == 7 || profession == 8))
            shown = pStartEmoteSequence(o, profession);
        if ((f & 0x4) && (profession == 9 || profession == 10)) {
            pAttachProfessionEffect(o, AV_FX_AURA, AvProfessionEffectFile(profession, AV_FX_AURA));
            shown = true;
        }
        // When neither special form applies, for example for profession 1, the plain emote is
        // played in place of the profession's.
        if (!shown) anim = kPlainEmoteAnim;
    } else if (f & 0x1) {
        pAttachProfessionEffect(o, AV_FX_PROFESSION,
                                AvProfessionEffectFile(profession, AV_FX_PROFESSION));
    }
    const int32_t sequence = o->model ? AvSeqFind(o->model, anim, selector) : -1;
    if (sequence >= 0) {
        o->SetAnimState(state, anim, sequence, AV_DURATION_NATURAL);
        if (looping && (f & 0x8) == 0) o->viewFlags |= AV_CHAR_VIEW_RESTART;
    } else {
        // The model lacks this emote, so the character goes to the state it would choose by
        // itself.
        o->EnterChosen(o->ChooseState());
    }
    pRelease(a);
}

// Plays an emote once, with a ghost whose file depends on the reported value. The ghost is played
// even when the model has no such animation.
void CAvCharActions::pShowNamedEmote(ActionChar* a) {
    CAvChar* o = m_owner;
    uint32_t anim = a->arg[0];
    if (a->kind == AV_ACTION_PROFESSION_EMOTE) {
        const uint32_t profession = o->charData ? o->charData->primaryProfession : 0;
        // For this kind the queued animation id is replaced by one chosen from the profession and
        // the body form.
        anim = AvProfessionEmoteAnim(profession, (o->viewFlags & AV_CHAR_VIEW_BODY_FORM) != 0);
    }
    const int32_t sequence = o->model && o->agentId ? AvSeqFind(o->model, anim, 0) : -1;
    if (sequence >= 0) o->SetAnimState(12, anim, sequence, AV_DURATION_NATURAL);
    const uint32_t value = a->arg[1];
    uint32_t ghost = 0;
    if (a->kind == AV_ACTION_PROFESSION_EMOTE) {
        if (value >= 1) ghost = value == 1 ? 352171u : 352174u;
    } else if (a->kind == AV_ACTION_LEVEL_EMOTE) {
        static constexpr uint32_t kLevelFiles[5] = {143808, 143811, 151825, 157995, 345363};
        // One file for each step of three, from 3 up: 3 gives row 0, 9 gives row 2, and 18 gives
        // 5, held at the last row. The signed cast comes before the subtraction, so 0 gives -1 and
        // takes row 0 instead of wrapping round.
        const int32_t row = (int32_t(value) - 3) / 3;
        ghost = kLevelFiles[row < 0 ? 0 : row > 4 ? 4 : row];
    } else if (value != 0) {
        static constexpr uint32_t kRankFiles[12] = {344776, 344787, 344798, 344801, 344804, 344807,
                                                    344810, 344813, 344816, 344819, 344822, 344825};
        // Values count from 1 and stop at 12: 3 reads the third file, 40 the twelfth. The test
        // above keeps 0 out, which would wrap below the table.
        ghost = kRankFiles[(value > 12 ? 12 : value) - 1];
    }
    if (ghost != 0) pPlayFileGhost(o, ghost);
    pRelease(a);
}

// ---- State flags, death and resurrection -------------------------------------------

void CAvCharActions::pShowFlags(uint32_t flags) {
    CAvChar* o = m_owner;
    // Both flag effects bring the complete new set. The exclusive or picks out what differs, so
    // bits that stay the same start no animation.
    const uint32_t changed = o->charFlags ^ flags;
    // The displays below read the new flags.
    o->charFlags = flags;
    if (o->agentId != 0) {
        if (changed & AV_CHAR_TEXMODE3) o->RefreshTextureMode3();
        if (changed & AV_CHAR_DEAD) SetDead(flags);
        if (changed & AV_CHAR_POSED) {
            if (flags & AV_CHAR_POSED)
                o->EnterChosen(14);
            else
                o->SetPose(0);
        }
        if (changed & AV_CHAR_ALT_IDLE1) o->EnterChosen(flags & AV_CHAR_ALT_IDLE1 ? 10 : 11);
        if (changed & AV_CHAR_ALT_IDLE0) o->EnterChosen(flags & AV_CHAR_ALT_IDLE0 ? 8 : 9);
        if (changed & AV_CHAR_HELD_OBJECT) {
            // Both displays are refreshed, as a held object changes what is in the hands and what
            // is worn at the side.
            AvCharShowHeldItems(o);
            AvCharShowSheathed(o);
        }
        if (changed & AV_CHAR_SHEATHED) AvCharShowSheathed(o);
        if (changed & AV_CHAR_EFFECT6) {
            if (flags & AV_CHAR_EFFECT6) {
                char16_t name[8];
                FileMakeName(kEffectFlagsModelFile, name);
                o->AttachEffectModel(6, 0, name, 1.0f, 3);
            } else {
                o->DetachEffectModel(6, 0);
            }
        }
    }
    // Posted for the template view too. The last word tells listeners which of the reported bits
    // have changed.
    if (changed & AV_CHAR_FLAGS_REPORTED) {
        const uint32_t words[3] = {o->agentId, flags & AV_CHAR_FLAGS_REPORTED,
                                   changed & AV_CHAR_FLAGS_REPORTED};
        pPost(AV_EVENT_CHAR_FLAGS, words, 3);
    }
}

// Handles both directions of the dead flag. Death only prepares here and is played by a later
// update; resurrection takes effect at once.
void CAvCharActions::SetDead(uint32_t flags) {
    CAvChar* o = m_owner;
    if (flags & AV_CHAR_DEAD) {
        for (AvVital* v : {&o->shown.energy, &o->shown.health}) v->rate = v->target = 0.0f;
        if (o->allegiance != 1) AvSelectDrop(o->agentId, 0);
        o->DetachEffectModels(0, 1);  // auras stay
        o->SetHitFlash(0);
        // Non-player characters lose the weapons in the first two slots; the resurrection below
        // equips them again from the character client's record.
        if (o->playerId == 0) {
            o->UnequipWeapon(0);
            o->UnequipWeapon(1);
        }
        pRevealOwnedItems(o);
        o->animFlags &= ~AV_ANIM_QUEUE_BLOCKED;
        // The death is left to the next UpdateActions. This runs inside ShowEffect with the flag
        // effect still queued, and pShowDeath flushes that same queue, so calling it here would
        // show and free the effect twice.
        o->viewFlags |= AV_CHAR_VIEW_DEATH_PENDING;
        if (AvGhost* g = AvGhostFindByAgent(o->agentId)) AvGhostEndAfter(g, 0.0f);
        return;
    }
    if (AvVitalShown(&o->shown.health) != 0.0f)
        AvLogPrintf(2, "Health non-zero on resurrect (agent %u)", o->agentId);
    if (o->playerId == 0) {
        for (uint32_t slot = 0; slot < 2; ++slot)
            if (const uint32_t item = CharCliAgentGetWeaponItem(o->agentId, slot))
                o->EquipWeapon(slot, item);
    } else if (AvMapGetRowWord2() == 3 || AvMapGetRowWord2() == 19) {
        o->AttachMapTypeEffect();
    }
    // Clearing both bits also calls off a death that was marked but not yet played.
    o->viewFlags &= ~(uint32_t(AV_CHAR_VIEW_DEATH_PENDING) | uint32_t(AV_CHAR_VIEW_DEAD));
    AvAgentSetGroundTilt(o, 0);
    AvManagerApplyFilters(o);
    pRefreshBarColour(o);
    pShadowFade(o, 0.0f);
    o->EnterChosen(34);
    if (o->viewFlags & AV_CHAR_VIEW_FOCUS) pPost(AV_EVENT_FOCUS_RESURRECTED, nullptr, 0);
    AvAgentFlagsChanged(o, o->flags, o->flags, 1);
    AvSelectRefresh(o->agentId);
}

void CAvCharActions::pShowDeath() {
    CAvChar* o = m_owner;
    o->animFlags &= ~AV_ANIM_QUEUE_BLOCKED;
    // Cleared first, so that the death is played once.
    o->viewFlags &= ~uint32_t(AV_CHAR_VIEW_DEATH_PENDING);
    o->LeaveStance(0);
    // Set before the flush: damage shown by the flush then gives its number but leaves the health
    // target at 0.
    o->viewFlags |= AV_CHAR_VIEW_DEAD;
    AvManagerApplyFilters(o);
    Flush();
    AvAgentSetGroundTilt(o, 1);
    // Comes after the flush, because the actions shown there enter states of their own and would
    // replace the death animation.
    o->EnterChosen(62);
    AvAgentFlagsChanged(o, o->flags, o->flags, 1);
    AvSelectRefresh(o->agentId);
}

// Drops the actions that gathered while the character was dying, without showing their tied
// effects first. The count is taken beforehand, as the releases may run calls that queue more.
void CAvCharActions::OnDyingEnd() {
    CAvChar* o = m_owner;
    for (uint32_t n = actionQueue.Count(); n > 0 && !actionQueue.Empty(); --n)
        pRelease(actionQueue.Head());
    if (o->viewFlags & AV_CHAR_VIEW_FOCUS) pPost(AV_EVENT_FOCUS_DIED, nullptr, 0);
    pShadowFade(o, 5.0f);
}

// Replaces the shared flags. With post set, the event reports all reportable bits as changed;
// callers that have a view pass 0 and let the display post.
void AvCharDataSetFlags(uint32_t agentId, uint32_t flags, uint32_t post) {
    IAgentView::CCharData* d = AvCharDataGet(agentId);
    d->flags = flags;
    if (flags & AV_CHAR_DEAD)
        for (AvVital* v : {&d->energy, &d->health}) v->rate = v->target = 0.0f;
    if (post) {
        const uint32_t words[3] = {agentId, flags & AV_CHAR_FLAGS_REPORTED, AV_CHAR_FLAGS_REPORTED};
        pPost(AV_EVENT_CHAR_FLAGS, words, 3);
    }
}

void AvCharDataChangeFlags(uint32_t agentId, uint32_t flags, uint32_t post) {
    IAgentView::CCharData* d = AvCharDataGet(agentId);
    const uint32_t changed = d->flags ^ flags;
    d->flags = flags;
    // Only a dead bit that is newly set empties the vitals, whereas AvCharDataSetFlags empties
    // them whenever the bit is there.
    if ((changed & flags) & AV_CHAR_DEAD)
        for (AvVital* v : {&d->energy, &d->health}) v->rate = v->target = 0.0f;
    if (post && (changed & AV_CHAR_FLAGS_REPORTED)) {
        const uint32_t words[3] = {agentId, flags & AV_CHAR_FLAGS_REPORTED,
                                   changed & AV_CHAR_FLAGS_REPORTED};
        pPost(AV_EVENT_CHAR_FLAGS, words, 3);
    }
}

// ---- Module ------------------------------------------------------------------------

void AvCharActInit() {
    AvCharActState& s = pState();
    s.scopeOpen = s.actor = s.actorKind = s.quick = 0;
    s.castOverride = kInf;
}

void AvCharActShutdown() {
    AvCharActState& s = pState();
    // Only deferred calls can be left once every view has gone: they run.
    while (ActionChar* a = s.global.Head()) {
        // Looked up before the record is freed, since the record's address is the key. The
        // callback runs last and may defer again; that call joins the list, or runs at once if the
        // list is empty.
        auto it = s.deferred.find(a);
        void (*callback)() = it != s.deferred.end() ? it->second : nullptr;
        if (it != s.deferred.end()) s.deferred.erase(it);
        AvActionCharFree(a);
        if (callback) callback();
    }
    s.deferred.clear();
    pEmoteSequences().Free();
    // Back to the starting values, so that a later start does not inherit a scope or a cast time.
    AvCharActInit();
}

uint32_t AvActionsGetCount() { return pState().global.Count(); }

uint32_t AvActionsCongested() {
    const ActionChar* head = pState().global.Head();
    const float clock = pClock();
    // Reports a jam when the oldest queued action has waited more than 5 seconds, but not during
    // the first 30 seconds of the clock.
    return head && clock - head->queuedAt > 5.0f && clock > 30.0f ? 1u : 0u;
}

void AvTemplateFlush() {
    if (CAvChar* t = AvCharGetTemplate()) t->acts.Flush();
}

// Runs the callback once everything now queued, on all characters, has been held or freed. With
// nothing queued it runs before this function returns, so callers must be ready for both.
void AvDeferCall(void (*callback)()) {
    if (!callback) return;
    AvCharActState& s = pState();
    if (s.global.Empty()) {
        callback();
        return;
    }
    // The record belongs to no character's queue; it stands in the process-wide list as a
    // place-holder.
    ActionChar* a = AvActionCharNew();
    a->kind = AV_ACTION_DEFERRED;
    a->queuedAt = pClock();
    s.global.InsertTail(a);
    s.deferred[a] = callback;
}

void AvRunDeferredCalls() {
    AvCharActState& s = pState();
    while (ActionChar* a = s.global.Head()) {
        // The first real action stops the run, so a deferred call never overtakes an action queued
        // before it.
        if (a->kind != AV_ACTION_DEFERRED) return;
        auto it = s.deferred.find(a);
        void (*callback)() = it != s.deferred.end() ? it->second : nullptr;
        // Erased while the record still exists: after the free a new record could get the same
        // address and would find the old callback.
        if (it != s.deferred.end()) s.deferred.erase(it);
        AvActionCharFree(a);
        if (callback) callback();
    }
}

void AvReleaseTemplateMarker(uint32_t tag) {
    CAvChar* t = AvCharGetTemplate();
    if (!t) return;
    // Searches the whole queue, so markers can be released in another order than they were queued.
    for (ActionChar* a = t->acts.actionQueue.Head(); a; a = t->acts.actionQueue.Next(a)) {
        if (a->kind != AV_ACTION_MARKER || a->arg[0] != tag) continue;
        while (EffectChar* e = a->effects.Head()) {
            CAvChar* v = pEffectView(e->agentId);
            if (!v) {
                AvEffectCharFree(e);
                continue;
            }
            v->acts.ShowEffectsUpTo(e);
            v->acts.UpdateEffects();
        }
        AvActionCharFree(a);
        AvRunDeferredCalls();
        // The loop must end here, as the record is freed and its next link is gone. Of several
        // markers with this tag, the first is released.
        return;
    }
}

// Reads the override without using it up; infinity means that none is set.
float AvCastTimeOverride() { return pState().castOverride; }

// ---- By agent id -------------------------------------------------------------------

namespace {

// Agent 0 gives null here, although it names the template view elsewhere, so a report without an
// agent does not end up in the template's queues.
CAvCharActions* pActs(uint32_t agentId) {
    CAvChar* v = agentId ? pCharView(agentId) : nullptr;
    return v ? &v->acts : nullptr;
}

// Reports without an agent come from the server: logged, not fatal.
void pNoAgent(const char* what) { AvLogPrintf(2, "ActionChar: %s without an agent ignored", what); }

// The shared vital (0 energy, 1 health) of a report; null, logged, for none.
AvVital* pSharedVital(uint32_t agentId, uint32_t vital, const char* what) {
    if (agentId == 0 || vital > 1) {
        AvLogPrintf(2, "ActionChar: vital %s %u of agent %u ignored", what, vital, agentId);
        return nullptr;
    }
    IAgentView::CCharData* d = AvCharDataGet(agentId);
    return vital == 0 ? &d->energy : &d->health;
}

}  // namespace

void AvSetQuickAttack(uint32_t agentId) {
    // A view is needed for the mark to be set, but the agent is not stored with it. The attack has
    // to be queued right after this call.
    if (pCharView(agentId)) pState().quick = 1;
}

// Makes a function that passes a report on to the character's queue and drops it when there is no
// view. Reports that change shared data are written out by hand below, as they must take effect
// without a view too.
#define AV_FORWARD(name, call)                           \
    void name {                                          \
        if (CAvCharActions* q = pActs(agentId)) q->call; \
    }

AV_FORWARD(AvQueueActivate(uint32_t agentId), QueueActivate())
AV_FORWARD(AvQueueActivateEnd(uint32_t agentId), QueueActivateEnd())
AV_FORWARD(AvQueueInterrupt(uint32_t agentId), QueueInterrupt())
AV_FORWARD(AvQueueAttack(uint32_t agentId, uint32_t target, uint32_t value),
           QueueAttack(target, value))
AV_FORWARD(AvQueueProjectile(uint32_t agentId, float x, float y, uint32_t plane, float flight,
                             uint32_t effectId, uint32_t tag),
           QueueProjectile(x, y, plane, flight, effectId, tag))
AV_FORWARD(AvQueueMarker(uint32_t agentId, uint32_t tag, uint32_t value), QueueMarker(tag, value))
AV_FORWARD(AvQueuePickUp(uint32_t agentId, uint32_t value), QueuePickUp(value))
AV_FORWARD(AvQueueCompositeRelease(uint32_t agentId), QueueCompositeRelease())
AV_FORWARD(AvQueueEmote(uint32_t agentId, uint32_t animId, uint32_t selector, uint32_t flags),
           QueueEmote(animId, selector, flags))
AV_FORWARD(AvQueueProfessionEmote(uint32_t agentId, uint32_t emoteId, uint32_t level),
           QueueProfessionEmote(emoteId, level))
AV_FORWARD(AvQueueLevelEmote(uint32_t agentId, uint32_t animId, uint32_t value),
           QueueLevelEmote(animId, value))
AV_FORWARD(AvQueueRankEmote(uint32_t agentId, uint32_t animId, uint32_t value),
           QueueRankEmote(animId, value))
AV_FORWARD(AvQueueSkillBegin(uint32_t agentId), QueueSkillBegin())
AV_FORWARD(AvQueueSkillEnd(uint32_t agentId), QueueSkillEnd())
AV_FORWARD(AvQueueSkillStop(uint32_t agentId), QueueSkillStop())
AV_FORWARD(AvQueueSkillAttack(uint32_t agentId, uint32_t target, uint32_t skill),
           QueueSkillAttack(target, skill))
AV_FORWARD(AvQueueInstant(uint32_t agentId), QueueInstant())
AV_FORWARD(AvQueueCastStop(uint32_t agentId), QueueCastStop())
AV_FORWARD(AvQueueCastTime(uint32_t agentId, float seconds), QueueCastTime(seconds))
AV_FORWARD(AvQueueCast(uint32_t agentId, uint32_t target, uint32_t skill), QueueCast(target, skill))
AV_FORWARD(AvQueueKnockdown(uint32_t agentId, float seconds), QueueKnockdown(seconds))

void AvQueueEquip(uint32_t agentId, uint32_t slot, uint32_t item) {
    // Checked on entry because the display hands the slot on to EquipWeapon as it stands.
    if (slot >= kEquipSlots) {
        AvLogPrintf(2, "ActionChar: equipment slot %u of agent %u ignored", slot, agentId);
        return;
    }
    if (CAvCharActions* q = pActs(agentId)) q->QueueEquip(slot, item);
}

void AvQueueUnequip(uint32_t agentId, uint32_t slot) {
    if (slot >= kEquipSlots) {
        AvLogPrintf(2, "ActionChar: equipment slot %u of agent %u ignored", slot, agentId);
        return;
    }
    if (CAvCharActions* q = pActs(agentId)) q->QueueUnequip(slot);
}

AV_FORWARD(AvQueueShake(uint32_t agentId), QueueShake())
AV_FORWARD(AvQueueEffectGhost(uint32_t agentId, uint32_t target, uint32_t effectId),
           QueueEffectGhost(target, effectId))
AV_FORWARD(AvSetMarkValue(uint32_t agentId, uint32_t value), SetMarkValue(value))
AV_FORWARD(AvQueueDefense(uint32_t agentId, uint32_t attacker, uint32_t outcome),
           QueueDefense(attacker, outcome))
AV_FORWARD(AvQueueAllegiance(uint32_t agentId, uint32_t allegiance), QueueAllegiance(allegiance))
AV_FORWARD(AvQueueNumberText(uint32_t agentId, uint32_t value), QueueNumberText(value))
AV_FORWARD(AvQueueValueText(uint32_t agentId, uint32_t colourKind, uint32_t value),
           QueueValueText(colourKind, value))

#undef AV_FORWARD

void AvQueuePointEffect(const MapPoint* point, uint32_t target, uint32_t effectId, uint32_t count,
                        uint32_t extra) {
    // A point effect belongs to a place and not to a character, so it goes through the template
    // view. It is still tied to an open scope like any other effect.
    CAvChar* t = AvCharGetTemplate();
    if (!point || !t) return;
    t->acts.QueuePointEffect(point, target, effectId, count, extra);
}

uint32_t AvProfessionEffectFile(uint32_t profession, uint32_t kind) {
    static constexpr uint32_t kFiles[10] = {144781, 144782, 144780, 144779, 144776,
                                            175338, 175337, 175343, 275022, 275021};
    // The aura form exists for professions 9 and 10. The 0 for the others makes
    // pAttachProfessionEffect do nothing.
    if (kind == AV_FX_AURA) return profession == 9 ? 272500u : profession == 10 ? 272495u : 0u;
    // A profession outside 1 to 10 gets the file of profession 3.
    return profession >= 1 && profession <= 10 ? kFiles[profession - 1] : 144780u;
}

uint32_t AvProfessionSequenceFile(uint32_t profession, uint32_t field6) {
    if (profession == 7) return field6 ? 193192u : 193187u;
    if (profession == 8) return field6 ? 193194u : 193193u;
    return 0;
}

void AvEmoteSequenceRemove(uint32_t agentId) {
    Array<EmoteSequence>& list = pEmoteSequences();
    for (uint32_t i = 0; i < list.Count(); ++i) {
        if (list[i].agent != agentId) continue;
        // The ghost may have gone on its own (the ghosts' shutdown): only a
        // live one with the same serial is ended.
        Array<AvGhost*> live;
        AvGhostEnumActive(&live);
        for (AvGhost* g : live)
            if (g == list[i].ghost && g->serial == list[i].serial) AvGhostDestroy(g);
        // The entry goes even if its ghost has already ended. Removing in order keeps the
        // ascending agent ids that insertion relies on.
        list.RemoveOrdered(i);
        return;
    }
}

uint32_t AvEmoteSequenceCount() { return pEmoteSequences().Count(); }

uint32_t AvValueTextColour(uint32_t colourKind) {
    static constexpr uint32_t kColours[4] = {0xff0000ffu, 0xffff0000u, 0xfffadc46u, 0xff7d6e96u};
    // A kind past the table is drawn in white.
    return colourKind < 4 ? kColours[colourKind] : 0xffffffffu;
}

uint32_t AvPainSoundLevel(float change) {
    if (change <= -0.5f) return 4;
    return change <= -0.25f ? 3u : 2u;
}

void AvQueueAura(uint32_t agentId, uint32_t aura, uint32_t on) {
    if (aura >= kAuras) {
        AvLogPrintf(2, "ActionChar: aura %u of agent %u ignored", aura, agentId);
        return;
    }
    if (CAvCharActions* q = pActs(agentId)) q->QueueAura(aura, on);
}

void AvQueueNumber(uint32_t agentId, uint32_t word, uint32_t value) {
    (void)word;
    if (CAvCharActions* q = pActs(agentId)) q->QueueNumber(value);
}

uint32_t AvGetCharClassByte(uint32_t agentId) {
    const CAvCharActions* q = pActs(agentId);
    return q ? q->markValue : 0;
}

// With a view the data changes now and the event follows on display. Without one nothing will ever
// be displayed, so the event is posted here.
void AvSetCharFlags(uint32_t agentId, uint32_t flags) {
    if (agentId == 0) return pNoAgent("flags");
    if (CAvCharActions* q = pActs(agentId))
        q->SetFlagsQueued(flags);
    else
        AvCharDataSetFlags(agentId, flags, 1);
}

void AvChangeCharFlags(uint32_t agentId, uint32_t flags) {
    if (agentId == 0) return pNoAgent("flags");
    if (CAvCharActions* q = pActs(agentId))
        q->ChangeFlagsQueued(flags);
    else
        AvCharDataChangeFlags(agentId, flags, 1);
}

void AvSetLevel(uint32_t agentId, uint32_t level) {
    if (agentId == 0) return pNoAgent("level");
    if (CAvCharActions* q = pActs(agentId)) {
        q->QueueLevel(level);
        return;
    }
    // No view: the level is stored in 8 bits, and the event carries the same cut value.
    AvCharDataGet(agentId)->level = uint8_t(level);
    const uint32_t words[2] = {agentId, level & 0xff};
    pPost(AV_EVENT_LEVEL, words, 2);
}

void AvSetVitalCurrent(uint32_t agentId, uint32_t vital, float current, float currentRate) {
    AvVital* v = pSharedVital(agentId, vital, "current");
    if (!v) return;
    // The queued form writes the shared vital itself, so returning here loses nothing; the lines
    // below serve a character without a view.
    if (CAvCharActions* q = pActs(agentId)) return q->QueueVitalValue(vital, current, currentRate);
    v->current = current;
    v->currentRate = currentRate;
}

// Not queued: the target is set in the shared data and on the view together, ahead of any change
// still waiting to be shown.
void AvSetVitalTarget(uint32_t agentId, uint32_t vital, float value) {
    AvVital* v = pSharedVital(agentId, vital, "target");
    if (!v) return;
    v->target = value;
    if (CAvChar* view = pCharView(agentId))
        (vital == 0 ? view->shown.energy : view->shown.health).target = value;
}

void AvSetVitalMaximum(uint32_t agentId, uint32_t vital, uint32_t maximum) {
    AvVital* v = pSharedVital(agentId, vital, "maximum");
    if (!v) return;
    if (CAvCharActions* q = pActs(agentId)) return q->QueueVitalMaximum(vital, maximum);
    v->maximum = maximum;
}

void AvSetVitalRate(uint32_t agentId, uint32_t vital, float rate) {
    AvVital* v = pSharedVital(agentId, vital, "rate");
    if (!v) return;
    if (CAvCharActions* q = pActs(agentId)) return q->QueueVitalRate(vital, rate);
    v->rate = rate;
}

void AvAdjustEnergy(uint32_t agentId, uint32_t vital, float change) {
    // Only energy is adjusted this way.
    AvVital* v = vital == 0 ? pSharedVital(agentId, vital, "energy") : nullptr;
    // Null has two causes. A missing agent was logged by pSharedVital, so the message here is for
    // a vital other than energy.
    if (!v) {
        if (vital != 0) AvLogPrintf(2, "ActionChar: energy change on vital %u ignored", vital);
        return;
    }
    if (CAvCharActions* q = pActs(agentId)) return q->QueueEnergyChange(change);
    AvClampFraction(&v->target, nullptr, AvVitalShown(v), change);
}

void AvHealthChange(uint32_t agentId, uint32_t source, float change, uint32_t secondary,
                    uint32_t flags) {
    if (agentId == 0) {  // from the server's reports: logged, not fatal
        AvLogPrintf(2, "ActionChar: health change without an agent ignored");
        return;
    }
    if (CAvCharActions* q = pActs(agentId)) {
        q->QueueDamage(source, change, secondary, flags);
        return;
    }
    // Without a view there is no number, sound or flash to show, so damage that leaves health
    // alone has nothing to do.
    if (flags & AV_DAMAGE_NO_HEALTH) return;
    AvVital* h = &AvCharDataGet(agentId)->health;
    AvClampFraction(&h->target, nullptr, AvVitalShown(h), change);
}

void AvVitalChange(uint32_t agentId, uint32_t source, uint32_t vital, float change,
                   uint32_t secondary, uint32_t flags) {
    if (agentId == 0 || vital > 1) {
        AvLogPrintf(2, "ActionChar: vital change %u of agent %u ignored", vital, agentId);
        return;
    }
    if (CAvCharActions* q = pActs(agentId)) {
        q->QueueVitalChange(source, vital, change, secondary, flags);
        return;
    }
    if (flags & 0x1) return;
    IAgentView::CCharData* d = AvCharDataGet(agentId);
    AvVital* v = vital == 0 ? &d->energy : &d->health;
    AvClampFraction(&v->target, nullptr, AvVitalShown(v), change);
}
