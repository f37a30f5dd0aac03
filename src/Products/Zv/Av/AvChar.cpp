/*
 * Drives the on-screen view of a character: the animation it plays, its opacity, the vitals and
 * health bar it shows, and the weapon variant its animations use. Update picks a movement or idle
 * state, and SetAnimState and ApplySequence record that choice in animState, seqIndex and
 * viewFlags without starting anything on the model. Collect then calls CommitAnim, which starts
 * the recorded sequence and adds a trigger for its end. That trigger returns through
 * OnTriggerFired to OnAnimEnd, which picks the state to follow. AvCharGetTemplate has a view to
 * give only between AvCharInit and AvCharShutdown.
 */
#include "Products/Zv/Av/AvChar.h"

#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "client/core/PrApi.h"
#include "Engine/model/MdlSeq.h"
#include "Products/Zv/Av/AvCharGhost.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvSeq.h"
#include "Products/Zv/Av/AvShadow.h"
#include "Products/Zv/Av/AvStreak.h"
#include "Products/Zv/Av/AvTrail.h"
#include "Products/Zv/Av/CpsApi.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharData.h"
#include "client/game/CiCli.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"

namespace {

// The bar shows for a selected, targeted or hovered character at any health,
// for others below full health, between these camera distances.
constexpr uint32_t kBarShownFlags = 0x190;
constexpr float kBarNear = 100.0f, kBarFar = 3000.0f;

// Entry 0 stands for no posture animation; SetPose then falls back to the animation set's own
// choice for state 16.
constexpr uint32_t kPostureAnims[6] = {0,           0xb0c99972u, 0xd5aa4667u,
                                       0x592f606eu, 0x3597dd74u, 0x34eebc0bu};

// Movement tables by sector.
constexpr uint8_t kMoveAlternate[8] = {29, 29, 29, 20, 18, 19, 29, 29};
// Sectors 3, 4 and 5 hold 20, 18 and 19 in all of these tables, so backward movement looks the
// same at any speed; only the forward and sideways entries differ.
constexpr uint8_t kMoveFastRun[8] = {30, 30, 26, 20, 18, 19, 25, 30};
constexpr uint8_t kMoveRun[8] = {24, 28, 26, 20, 18, 19, 25, 27};
constexpr uint8_t kMoveStanceRun[8] = {21, 23, 26, 20, 18, 19, 25, 22};
constexpr uint8_t kMoveWalk[8] = {17, 17, 17, 20, 18, 19, 17, 17};

// The two run thresholds are squared speeds, 315 and 150 units, to compare with vx*vx + vy*vy
// without a root. kSpeedLimit is a playback factor instead, checked in ApplySequence.
constexpr float kFastRunSq = 99225.0f, kRunSq = 22500.0f, kSpeedLimit = 50.0f;
constexpr float kStanceSeconds = 4.0f;
constexpr uint32_t kPrefFullQuality = 82;
constexpr uint32_t kRecordFlagIdleVariations = 0x200, kRecordFlagCombatIdle = 0x8000;

struct AvCharState {
    CAvChar* templateView = nullptr;
};

AvCharState& pState() {
    static AvCharState state;
    return state;
}

// AV_ANIM_STATE_NONE has no table row to read, so it ranks as 0 and gives way to any state.
uint32_t pPriority(uint32_t state) {
    return state == AV_ANIM_STATE_NONE ? 0u : AvAnimStateGet(state)->priority;
}

// Seams for the character's sounds, shadow and footprints.
// The per-frame step after the action queue: no sound is attached to a
// character yet; the player's own character marks the walked trail.
void pMoveSounds(CAvChar* view) {
    if ((view->viewFlags & AV_CHAR_VIEW_OWN) == 0 || AvIsViewingOther()) return;
    const Vector2 at{view->position.x, view->position.y};
    AvTrailMark(&at);
}
// The shadow under a drawn character: none when the model file asks for
// none, without pieces this frame, from 1500 away or with character flag 0x1000.
uint32_t pShadowWanted(CAvChar* view, uint32_t pieces) {
    const float distance = AvCameraDistance(&view->position);
    const uint32_t wanted = view->model && (ModelGetFileFlags(view->model) & 0x20) == 0 &&
                                    pieces != 0 && distance < 1500.0f &&
                                    (view->charFlags & 0x1000) == 0
                                ? 1u
                                : 0u;
    // The step is called with wanted 0 as well, so the shadow code also learns when a character
    // should have none.
    return AvShadowCharStep(view->agentId, wanted, view->model, &view->position, view->plane,
                            distance, view->agentId == AvGetFocusAgent() ? 1u : 0u);
}
// Footstep triggers (argument 0 and 1: the two feet) at the sequence's
// events 2 and 6, for the characters whose steps are heard: party members in
// explorable areas, else the player's own character.
void pAddFootsteps(CAvChar* v) {
    // This keeps the masked flag bit rather than 0 or 1, so it may only be tested for zero.
    const uint32_t heard = AvMapGetInstanceType() == 1 ? (v->viewFlags & AV_CHAR_VIEW_PARTY)
                                                       : (v->viewFlags & AV_CHAR_VIEW_OWN);
    if (!heard || !v->model || v->seqIndex < 0) return;
    const uint32_t events[2] = {2, 6};
    for (uint32_t foot = 0; foot < 2; ++foot) {
        const float at = AvSeqEventTime(v->model, v->seqIndex, events[foot]);
        // An infinite time means the sequence lacks this event, so that foot gets no trigger.
        if (at == AV_DURATION_NATURAL) continue;
        v->AddTrigger(AV_CHAR_TRIGGER_FOOTSTEP, at, foot);
        // Tells CommitAnim that footsteps are waiting, so that it cancels them when the next state
        // starts.
        v->animFlags |= AV_ANIM_FOOTSTEP_PENDING;
    }
}

// The water ghost of a character in water follows its movement.
void pWaterGhostPlay(CAvChar* view, uint32_t animId) {
    if ((view->viewFlags & AV_CHAR_VIEW_IN_WATER) == 0) return;
    if (AvGhost* g = AvGhostFindByAgent(view->agentId)) AvGhostPlay(g, animId);
}

// The weapon letter and sound class of a main-hand item type.
void pLetterOf(uint32_t type, uint32_t item, uint8_t* letter, uint8_t* weaponClass) {
    // Types 22 and 26 take their impact class from the item's damage type, a
    // modifier field the item client does not hold: they get the class of an
    // unknown damage type.
    constexpr uint8_t kUnknownDamageClass = 3;
    *weaponClass = 0;
    // Each case writes the letter, while the class stays at the 0 set above unless a case changes
    // it. The '.' type of an empty hand matches no case and ends with letter 0 and class 0.
    switch (type) {
        case 2:
            *letter = 2, *weaponClass = 2;
            break;
        case 5:
            *letter = 4, *weaponClass = 1;
            break;
        case 6:
            *letter = ItCliItemHasModifier(item, 598) ? 3 : 6;
            break;
        case 15:
            *letter = 3, *weaponClass = 3;
            break;
        case 22:
            *letter = 7, *weaponClass = kUnknownDamageClass;
            break;
        case 26:
            *letter = 8, *weaponClass = kUnknownDamageClass;
            break;
        case 27:
            *letter = 2, *weaponClass = 7;
            break;
        case 28:
        case 42:
            *letter = 5;
            break;
        case 32:
            *letter = 9, *weaponClass = 4;
            break;
        case 35:
            *letter = 10, *weaponClass = 5;
            break;
        case 36:
            *letter = 11, *weaponClass = 6;
            break;
        default:
            *letter = 0;
            break;
    }
}

// The item's type byte; '.' (46) for no item or one the item client lacks.
uint8_t pItemType(uint32_t item) {
    if (item == 0 || !ItCliItemExists(item)) return '.';
    return ItCliItemGetData(item)->type;
}

}  // namespace

// An out-of-range posture gives 0, the same answer as posture 0.
uint32_t AvCharGetPostureAnim(uint32_t posture) { return posture < 6 ? kPostureAnims[posture] : 0; }

// The velocity must not be zero, since it is divided by its length, and the facing must have unit
// length for the cosine limits to hold. ChooseMoveState handles standing still before it calls
// this.
uint32_t AvCharGetMoveSector(const Vector2* v, const Vector2* f) {
    const float len = std::sqrt(v->x * v->x + v->y * v->y);
    const float ux = v->x / len, uy = v->y / len;
    const float d = ux * f->x + uy * f->y;
    // The limits are the cosines of 22.5 and 67.5 degrees, which makes eight sectors of 45 degrees
    // centred on the facing. With facing (1, 0), velocity (0, 1) gives d = 0 and c = 1, sector 6;
    // velocity (1, 1) gives d = c = 0.707, sector 7.
    if (d > 0.92388f) return 0;
    if (d < -0.92388f) return 4;
    const float c = uy * f->x - ux * f->y;
    if (d > 0.382683f) return c >= 0.0f ? 7 : 1;
    if (d <= -0.382683f) return c >= 0.0f ? 5 : 3;
    return c >= 0.0f ? 6 : 2;
}

CAvChar::CAvChar(uint32_t agentId, uint32_t key, uint32_t allegianceByte, uint32_t player)
    : CAvAgent(agentId, AV_TYPE_CHAR),
      characterKey(key),
      playerId(player),
      allegiance(uint8_t(allegianceByte)) {
    AvVitalInit(&shown.energy);
    AvVitalInit(&shown.health);
    // The template view stops here: it has no model, no charData and no idle timer, so code that
    // can run on it must accept those as null.
    if (agentId == 0) return;
    // Must come before BuildModel, which reads the own flag to choose the texture quality and to
    // publish the player's composite. The test for 0 keeps a non-player from matching when no
    // player id is known yet.
    if (playerId != 0 && playerId == MsCliGetPlayerId()) viewFlags |= AV_CHAR_VIEW_OWN;
    BuildModel();
    const uint32_t* record = key ? CharCliCharacterGetRecord(key) : nullptr;
    if (record && CharDataAppearanceGet(6, record[CHAR_RECORD_APPEARANCE]) == 1)
        viewFlags |= AV_CHAR_VIEW_BODY_FORM;
    charData = AvCharDataGet(agentId);
    // A level of 255 is replaced by the record's level, in the shared data and before the copy
    // below, so that shown gets it too.
    if (charData->level == 255 && record) charData->level = uint8_t(record[CHAR_RECORD_LEVEL]);
    shown = *charData;
    // The live flags are kept in charFlags; the copy's flags stay 0 so that nothing reads a stale
    // second set.
    shown.flags = 0;
    charFlags = charData->flags;
    // Starts with empty hands, giving type '.' and variant 0; WearReported at the end puts on what
    // is already equipped.
    AvCharSetWeapons(this, 0, 0);
    RestartIdleTimer();
    attackHits = 0;
    skillId = 0;
    // The dead flag has to be set before the first state is chosen, because ChooseIdleState reads
    // it and answers 61.
    if (charFlags & AV_CHAR_DEAD) {
        viewFlags |= AV_CHAR_VIEW_DEAD;
        AvAgentSetGroundTilt(this, 1);
    }
    RefreshTextureMode3();
    if (charFlags & AV_CHAR_POSED)
        SetPose(1);
    else
        EnterChosen(ChooseIdleState());
    UpdatePartyFlag();
    vitalBar.Init();
    RefreshBarColour();
    WearReported();
}

// Party members keep their per-agent data when the view goes; for other agents it is reset. The
// trigger loop asks for the head again each time, so it relies on AvTriggerRelease unlinking what
// it releases.
CAvChar::~CAvChar() {
    if (agentId != 0 && charData && (viewFlags & AV_CHAR_VIEW_PARTY) == 0)
        AvCharDataReset(charData);
    while (IAgentView::CTrigger* t = triggers.Head()) AvTriggerRelease(t);
    DetachEffectModels(1, AV_FX_NO_KIND);
    vitalBar.Destroy();
    AvPendingGhostCancel(this, agentId);
    // Must precede the release of the animation sets: leaving the stance can enter state 2, which
    // looks an animation up in them. It also takes a party member out of the active count. The
    // call is quiet as the triggers are already gone.
    if (viewFlags & AV_CHAR_VIEW_STANCE) LeaveStance(1);
    if (viewFlags & AV_CHAR_VIEW_EMOTE_SEQ) AvEmoteSequenceRemove(agentId);
    if (animSet) AvAnimSetRelease(animSet);
    if (transformAnimSet) AvAnimSetRelease(transformAnimSet);
    if (composite) HandleClose(composite);
    if (transformComposite) HandleClose(transformComposite);
    if (talkSound) HandleClose(talkSound);
}

// A character without a key or a record has no flags set, so callers need no check of their own.
uint32_t CAvChar::RecordFlags() const {
    if (characterKey == 0) return 0;
    const uint32_t* record = CharCliCharacterGetRecord(characterKey);
    return record ? record[CHAR_RECORD_FLAGS] : 0u;
}

void CAvChar::BuildModel() {
    // Other characters take the reduced textures unless the full-quality
    // preference (flag 82) asks otherwise; it reads as off until the
    // preferences are loaded.
    const uint32_t full = PrIsLoaded() && PrGetFlag(kPrefFullQuality);
    const uint32_t reduced =
        (viewFlags & AV_CHAR_VIEW_OWN) == 0 && AvMapGetInstanceType() != 1 && !full;
    // Effect models are linked to the model about to be replaced, so all but the lasting kind come
    // off at once.
    DetachEffectModels(1, AV_FX_LASTING);
    playerComposite = 0;
    if (animSet) AvAnimSetRelease(animSet);
    animSet = nullptr;
    if (composite) HandleClose(composite);
    composite = nullptr;
    HModel built = nullptr;
    float s = 1.0f;
    // Without player assets (no composite data or colours) a player is shown
    // like any other character rather than stopping the client.
    const uint32_t players = CpsCanCreatePlayer(0);
    // Three ways to build follow: from the full composite data with its equipment, from the
    // appearance alone for a player without that data, or as an ordinary agent.
    const CharCliComposite* c = CharCliAgentGetComposite(agentId);
    if ((c || playerId != 0) && !players)
        LogPrintfA(2, "AgentView: no player composite assets for agent %u", agentId);
    if (c && players) {
        composite = CpsCreatePlayer(0, reduced, c->appearance, &position, &built, &s);
        playerComposite = 1;
        for (uint32_t slot = 0; slot < CHAR_COMPOSITE_SLOTS; ++slot) {
            const uint32_t word = c->itemWords[slot];
            // A zero word is an empty slot. Otherwise the low 16 bits are the item and the high 16
            // the colour, with 43 when no colour is given: 0x00050123 passes 0x123 with colour 5,
            // and 0x00000123 passes 0x123 with colour 43.
            if (word == 0) continue;
            const uint32_t colour = (word >> 16) ? (word >> 16) : 43u;
            CpsSetSlotItem(composite, c->equipSlots[slot], word & 0xFFFF, colour);
        }
    } else if (playerId != 0 && players) {
        const uint32_t* record = characterKey ? CharCliCharacterGetRecord(characterKey) : nullptr;
        const uint32_t appearance = record ? record[CHAR_RECORD_APPEARANCE] : 0u;
        composite = CpsCreatePlayer(0, reduced, appearance, &position, &built, &s);
        playerComposite = 1;
    } else {
        composite = CpsCreateAgentComposite(agentId, characterKey, &position, &built, &s);
    }
    // While a transformation is active its model stays in place; the normal composite and
    // animation set are still rebuilt underneath for the return.
    if (!transformComposite) AvAgentSetModel(this, built);
    if (built) {
        // The set is taken from the normal model even while transformed. If nothing was built,
        // animSet stays null and ChooseAnim finds no animation.
        animSet = AvAnimSetAcquire(built, RecordFlags() & kRecordFlagIdleVariations);
        HandleClose(built);
    }
    // Puts back the map type effect, which the detaching above removed with the others.
    AttachMapTypeEffect();
    // The player's own composite is a player composite or none: the windows'
    // dolls dress it as one.
    if (viewFlags & AV_CHAR_VIEW_OWN) CpsSetPlayerComposite(playerComposite ? composite : nullptr);
    AvAgentSetScale(this, CheckScale(s), 0);
}

// ---- Animation states --------------------------------------------------------------

uint32_t CAvChar::ChooseAnim(uint32_t state, uint32_t* id, int32_t* sequence) {
    // A transformation's set hides the normal one completely: an animation missing from it is not
    // looked up in animSet.
    AvAnimSet* set = transformAnimSet ? transformAnimSet : animSet;
    if (set && AvAnimSetGetAnimation(set, animVariant, state, id, sequence)) return 1;
    *id = AV_ANIM_ID_NONE;
    *sequence = -1;
    // Both outputs are filled on failure too, which lets EnterChosen ignore the result and enter
    // the state without a sequence.
    return 0;
}

void CAvChar::EnterChosen(uint32_t state) {
    uint32_t id;
    int32_t sequence;
    ChooseAnim(state, &id, &sequence);
    SetAnimState(state, id, sequence, AV_DURATION_NATURAL);
}

void CAvChar::SetAnimState(uint32_t state, uint32_t id, int32_t sequence, float duration) {
    ASSERTMSG(state < AV_ANIM_STATES, "Animation state out of range");
    uint32_t raise, clear;
    // The flags to raise and clear depend on the old state as well as the new one, so this must
    // run before animState is overwritten.
    AvAnimStateFlags(animState, state, &raise, &clear);
    animFlags = (animFlags & ~clear) | raise;
    animState = state;
    ApplySequence(id, sequence, duration);
}

// Can run several times between two frames; the model sees the last choice alone, when CommitAnim
// runs. NEW_STATE asks for fresh triggers, RESTART for the sequence to be started on the model.
void CAvChar::ApplySequence(uint32_t id, int32_t sequence, float duration) {
    viewFlags |= AV_CHAR_VIEW_NEW_STATE;
    // The same sequence already looping is left running, so entering it again causes no visible
    // jump.
    if (sequence != seqIndex || (animFlags & AV_ANIM_LOOPS) == 0) viewFlags |= AV_CHAR_VIEW_RESTART;
    // Without a sequence the state is taken to last one second, so its end trigger still fires and
    // the state can move on.
    if (sequence == -1 || !model) {
        seqDuration = 1.0f;
        animSpeed = 1.0f;
    } else {
        ModelSequenceInfo info{};
        ModelGetSequenceInfo(model, uint32_t(sequence), &info);
        seqDuration = info.duration;
        // A given duration stretches or squeezes the sequence to fit: 2 seconds of animation asked
        // to last 0.5 plays at speed 4. A duration of zero or less yields 100, which the limit
        // below catches.
        if (duration == AV_DURATION_NATURAL)
            animSpeed = 1.0f;
        else
            animSpeed = duration > 0.0f ? seqDuration / duration : kSpeedLimit * 2.0f;
    }
    // Past the limit the speed falls back to natural, not to 50: a 2 second sequence squeezed into
    // 0.02 seconds would need 100 and plays at 1.
    if (animSpeed > kSpeedLimit) {
        AvLogPrintf(2, "Animation scale limit exceeded (agent %u)", agentId);
        animSpeed = 1.0f;
    }
    animId = id;
    seqIndex = sequence;
}

void CAvChar::CommitAnim() {
    const AvAnimStateRow* row = AvAnimStateGet(animState);
    // Runs from Collect when either flag is set. A state entered without a sequence skips this
    // part but still gets its end trigger below.
    if ((viewFlags & AV_CHAR_VIEW_RESTART) && seqIndex != -1 && model) {
        uint32_t play = row->seqFlags;
        if ((flags & AV_FLAG_DRAWN) == 0) play |= MDL_PLAY_CUT;
        ModelSetSequence(model, uint32_t(seqIndex), play);
    }
    if (viewFlags & AV_CHAR_VIEW_NEW_STATE) {
        if (row->seqFlags & MDL_PLAY_ONCE)
            animFlags &= ~AV_ANIM_LOOPS;
        else
            animFlags |= AV_ANIM_LOOPS;
        // The end trigger of the previous state would otherwise fire during the new one. The
        // pending flag is not cleared here because it is set again just below.
        if (animFlags & AV_ANIM_END_PENDING) CancelTriggers(AV_CHAR_TRIGGER_ANIM_END);
        if (animFlags & AV_ANIM_FOOTSTEP_PENDING) {
            CancelTriggers(AV_CHAR_TRIGGER_FOOTSTEP);
            animFlags &= ~AV_ANIM_FOOTSTEP_PENDING;
        }
        pAddFootsteps(this);
        // The delay is in played time: a 2 second sequence at speed 4 ends after 0.5 seconds. The
        // state travels with the trigger, so OnAnimEnd knows what ended even if animState has
        // changed since.
        AddTrigger(AV_CHAR_TRIGGER_ANIM_END, seqDuration / animSpeed, animState);
        animFlags |= AV_ANIM_END_PENDING;
    }
    viewFlags &= ~(AV_CHAR_VIEW_RESTART | AV_CHAR_VIEW_NEW_STATE);
}

uint32_t CAvChar::ChooseMoveState() {
    const float vx = velocity.x, vy = velocity.y;
    // Turning on the spot counts as movement with states of its own; with neither turn flag the
    // answer is NONE, and the caller picks an idle state.
    if (vx == 0.0f && vy == 0.0f) {
        if (flags & AV_FLAG_TURN_POSITIVE) return 31;
        if (flags & AV_FLAG_TURN_NEGATIVE) return 32;
        return AV_ANIM_STATE_NONE;
    }
    const Vector2 v{vx, vy};
    const uint32_t sector = AvCharGetMoveSector(&v, &facing);
    const float sq = vx * vx + vy * vy;
    const uint8_t* table = kMoveStanceRun;
    // The first match wins. At speed 320 (102400 squared) a player takes the fast table, while
    // another character takes the run table, or the stance table when in stance. At speed 100
    // (10000 squared) both walk, even in stance.
    if (charFlags & AV_CHAR_ALT_MOVEMENT)
        table = kMoveAlternate;
    else if (playerId != 0 && sq >= kFastRunSq)
        table = kMoveFastRun;
    else if (sq < kRunSq)
        table = kMoveWalk;
    else if ((viewFlags & AV_CHAR_VIEW_STANCE) == 0)
        table = kMoveRun;
    return table[sector];
}

uint32_t CAvChar::ChooseIdleState() {
    // Death outranks the two alternate idles, and those outrank the stance.
    if (viewFlags & AV_CHAR_VIEW_DEAD) return 61;
    if (charFlags & AV_CHAR_ALT_IDLE0) return 0;
    if (charFlags & AV_CHAR_ALT_IDLE1) return 1;
    if ((viewFlags & AV_CHAR_VIEW_STANCE) == 0) {
        // Out of stance the answer is 2, except that a record with the combat idle flag falls
        // through one time in four to the stance choice below.
        if ((RecordFlags() & kRecordFlagCombatIdle) == 0 || (RandomInt() & 3) != 3) return 2;
    }
    // Five of the eight values give the variation 7 and three give 3. The draw is new on each
    // call, so two calls in a row can differ.
    return (RandomInt() & 7) < 5 ? 7 : 3;
}

uint32_t CAvChar::ChooseState() {
    // ChooseMoveState does not look at death, so it must be tested first here.
    if (viewFlags & AV_CHAR_VIEW_DEAD) return 61;
    const uint32_t move = ChooseMoveState();
    return move != AV_ANIM_STATE_NONE ? move : ChooseIdleState();
}

void CAvChar::OnAnimEnd(uint32_t ended) {
    // The trigger has just fired, so CommitAnim has no pending one to cancel.
    animFlags &= ~AV_ANIM_END_PENDING;
    switch (ended) {
        case 0:
        case 1:
        case 2:
            // These idles enter themselves again, which draws a new animation from the set and
            // arms the next end trigger.
            EnterChosen(ended);
            return;
        case 3:
            if ((viewFlags & AV_CHAR_VIEW_STANCE) == 0)
                EnterChosen(ChooseIdleState());
            else
                EnterChosen((RandomInt() & 7) >= 5 ? 3 : 7);
            return;
        case 4:
        case 5:
        case 6:
        case 7:
            // Each variation returns to its base idle four below, for example 6 to 2.
            EnterChosen(ended - 4);
            return;
        case 12:
        case 59:
        case 58:
            EnterChosen(ChooseIdleState());
            return;
        case 13:
        case 60:
            // Repeats the very same sequence; choosing through the set could change the animation
            // halfway.
            SetAnimState(ended, animId, seqIndex, AV_DURATION_NATURAL);
            return;
        case 56: {
            uint32_t id;
            int32_t sequence;
            // State 56 leads into 57 unless the set has no animation for it or something of higher
            // priority has taken over meanwhile.
            if (ChooseAnim(57, &id, &sequence) && pPriority(animState) <= pPriority(57))
                SetAnimState(57, id, sequence, AV_DURATION_NATURAL);
            return;
        }
        case 57:
            EnterChosen(57);
            return;
        default:
            break;
    }
    // States that match none of the tests below, such as 61 and 62, end without a successor here;
    // OnTriggerFired handles the end of 62 itself.
    if ((ended >= 8 && ended <= 11) || (ended >= 14 && ended <= 16) || ended == 33 || ended == 34 ||
        ended == 55) {
        EnterChosen(ChooseState());
    } else if ((ended >= 17 && ended <= 20) || (ended >= 24 && ended <= 30)) {
        // Movement goes on with its current animation and leaves the state and its flags alone;
        // Update decides when to change it. Applying the sequence again is what arms the next end
        // trigger.
        ApplySequence(animId, seqIndex, AV_DURATION_NATURAL);
    } else if (ended >= 35 && ended <= 40) {
        // A state changed meanwhile gives way to the current one.
        EnterChosen(animState != ended ? ChooseState() : ended);
    } else if (ended >= 41 && ended <= 52) {
        // The stance comes first because ChooseState reads its flag to pick both the run table and
        // the idle.
        EnterStance();
        EnterChosen(ChooseState());
    }
}

void CAvChar::EnterStance() {
    // Already in stance, the call just renews the time: the old trigger goes and a full four
    // seconds start again.
    if (viewFlags & AV_CHAR_VIEW_STANCE) {
        CancelTriggers(AV_CHAR_TRIGGER_STANCE);
    } else {
        // Counted on the change into stance alone, so that it pairs with the single removal in
        // LeaveStance.
        if (viewFlags & AV_CHAR_VIEW_PARTY) AvActiveCountAdd();
        viewFlags |= AV_CHAR_VIEW_STANCE;
        if (animState == 2 || animState == 6) EnterChosen(3);
    }
    AddTrigger(AV_CHAR_TRIGGER_STANCE, kStanceSeconds, 0);
}

// The quiet form leaves the stance triggers alone. It is used when that trigger itself brought the
// call and when the destructor has already released them all.
void CAvChar::LeaveStance(uint32_t quiet) {
    if ((viewFlags & AV_CHAR_VIEW_STANCE) == 0) return;
    viewFlags &= ~AV_CHAR_VIEW_STANCE;
    if (!quiet) CancelTriggers(AV_CHAR_TRIGGER_STANCE);
    if (viewFlags & AV_CHAR_VIEW_PARTY) AvActiveCountRemove();
    // Of the running animations just the two stance idles are swapped; movement or an attack plays
    // on and finds the new flag at its next choice.
    if (animState == 3 || animState == 7) EnterChosen(2);
}

void CAvChar::RestartIdleTimer() {
    // Cancelling first keeps at most one idle trigger waiting.
    CancelTriggers(AV_CHAR_TRIGGER_IDLE);
    if (CiCliIsPlaying()) return;
    const float r = float(RandomFloat());
    float delay = 5.0f + 15.0f * r;
    // With r = 0.5 a player waits 12.5 seconds, a record with the idle variation flag 230, and
    // other characters 10.
    if (playerId == 0)
        delay = (RecordFlags() & kRecordFlagIdleVariations) ? 60.0f + 340.0f * r : 5.0f + 10.0f * r;
    AddTrigger(AV_CHAR_TRIGGER_IDLE, delay, 0);
}

void CAvChar::OnIdleVariation() {
    if (!CiCliIsPlaying()) {
        // The plain idles 0, 1 and 2 lead to 4, 5 and 6, and OnAnimEnd brings them back. In any
        // other state this turn is skipped and only the timer starts again.
        if (animState == 1) {
            EnterChosen(5);
        } else if (animState == 0) {
            EnterChosen(4);
        } else if (animState == 2) {
            AvAnimSet* set = transformAnimSet ? transformAnimSet : animSet;
            if ((RecordFlags() & kRecordFlagIdleVariations) && set) {
                // An emote without a sequence on this model is skipped.
                const uint32_t id = AvAnimSetRandomEmote(set);
                const int32_t sequence =
                    id != AV_ANIM_ID_NONE && model ? AvSeqFind(model, id, 0) : -1;
                if (sequence >= 0) SetAnimState(12, id, sequence, AV_DURATION_NATURAL);
            } else {
                EnterChosen(6);
            }
        }
    }
    RestartIdleTimer();
}

void CAvChar::PlaySequenceOnce(uint32_t id, uint32_t loop, uint32_t selector) {
    // A state of priority above 768 is not interrupted, and the request is dropped rather than
    // kept for later.
    if (pPriority(animState) > 768 || !model) return;
    const int32_t sequence = AvSeqFind(model, id, selector);
    if (sequence < 0) return;
    // State 60 repeats in OnAnimEnd until StopLoopedSequence or another state ends it; 59 plays
    // once and returns to an idle.
    SetAnimState(loop ? 60 : 59, id, sequence, AV_DURATION_NATURAL);
}

void CAvChar::StopLoopedSequence() {
    // Acts in state 60 alone, so a state that has since replaced the loop is not cut short.
    if (animState == 60) EnterChosen(ChooseState());
}

void CAvChar::SetPose(uint32_t on) {
    if (!on) {
        // Leaving an active pose clears it and plays the pose state out.
        viewFlags &= ~AV_CHAR_VIEW_POSE;
        EnterChosen(16);
        return;
    }
    viewFlags |= AV_CHAR_VIEW_POSE;
    const uint32_t id = AvCharGetPostureAnim(shown.posture);
    // The posture's own animation is preferred, using the first matching sequence of the model;
    // without one, the set's choice for state 16 is used below.
    if (id != 0 && model) {
        uint32_t count = 0, first = 0;
        ModelFindSequence(model, id, &count, &first);
        if (count != 0) {
            SetAnimState(16, id, int32_t(first), AV_DURATION_NATURAL);
            return;
        }
    }
    EnterChosen(16);
}

void CAvChar::Flinch(uint32_t heavy) {
    // A flinch is blended over the running sequence. It does not change animState or add a
    // trigger, so nothing has to be restored afterwards.
    if ((animFlags & AV_ANIM_KNOCKED_DOWN) || (viewFlags & AV_CHAR_VIEW_DEAD) || !model) return;
    uint32_t id;
    int32_t sequence;
    if (!ChooseAnim((charFlags & AV_CHAR_ALT_IDLE0) ? 54 : 53, &id, &sequence)) return;
    if (heavy)
        ModelBlendSequence(model, uint32_t(sequence), 0.0f, 0.4f, 0.1f, 0.3f, 0.8f);
    else
        ModelBlendSequence(model, uint32_t(sequence), 0.0f, 0.25f, 0.05f, 0.2f, 0.5f);
}

void CAvChar::AddLayer(uint32_t id, uint32_t once) {
    if (model) ModelAddLayer(model, id, 1.0f, once ? 4u : 12u);
}

void CAvChar::RemoveLayer(uint32_t id) {
    if (model) ModelRemoveLayer(model, id);
}

void CAvChar::SetLayerWeight(uint32_t id, float weight) {
    if (model) ModelSetLayerWeight(model, id, weight);
}

void CAvChar::SetTalkSound(HSound sound) {
    if (talkSound) HandleClose(talkSound);
    // The view owns this duplicate and closes it in StopTalk, in the destructor or when the next
    // voice arrives; the caller keeps its own handle.
    talkSound = sound ? HandleDuplicate(sound) : nullptr;
    if (talkSound) AddLayer(AV_TALK_LAYER_ANIM, 0);
}

void CAvChar::StopTalk() {
    // Harmless to call twice: without a voice there is no layer to remove.
    if (!talkSound) return;
    RemoveLayer(AV_TALK_LAYER_ANIM);
    HandleClose(talkSound);
    talkSound = nullptr;
}

// ---- Triggers ----------------------------------------------------------------------

void CAvChar::AddTrigger(uint32_t code, float delay, uint32_t param1, uint32_t param2) {
    // Triggers find their view by agent id, and the template's 0 names no agent.
    if (agentId == 0) return;
    triggers.InsertTail(AvTriggerCreate(code, agentId, delay, param1, param2));
}

void CAvChar::CancelTriggers(uint32_t code) {
    IAgentView::CTrigger* t = triggers.Head();
    while (t) {
        // The next trigger has to be fetched before this one is released.
        IAgentView::CTrigger* next = triggers.Next(t);
        if (t->code == code) AvTriggerRelease(t);
        t = next;
    }
}

void CAvChar::OnTriggerFired(IAgentView::CTrigger* t) {
    switch (t->code) {
        case AV_CHAR_TRIGGER_STANCE:
            LeaveStance(1);
            break;
        case AV_CHAR_TRIGGER_ANIM_END:
            // The trigger is read again after this call, so nothing reached from OnAnimEnd may
            // release end triggers. EnterStance cancels the stance kind only, and CommitAnim waits
            // for Collect.
            OnAnimEnd(t->param1);
            if (t->param1 == 62) acts.OnDyingEnd();
            break;
        case AV_CHAR_TRIGGER_IDLE:
            OnIdleVariation();
            break;
        case AV_CHAR_TRIGGER_HIT_FLASH_OFF:
            SetHitFlash(0);
            break;
        case AV_CHAR_TRIGGER_REMOVE_FADED:
            RemoveFadedModels(t->param1, t->param2);
            break;
        default:
            // Kinds not handled above, the footsteps among them, go to the action queue's handler.
            acts.OnTrigger(t);
            break;
    }
}

void CAvChar::Flush() { acts.Flush(); }

// ---- Frame -------------------------------------------------------------------------

void CAvChar::SetAlpha(float target, uint32_t ms) {
    if (ms > 0) {
        // The rate is per second and signed: from 1 to 0 in 500 ms gives -2. Update does the
        // stepping; nothing is visible before it runs.
        alphaRate = (target - alphaF) / (float(ms) / 1000.0f);
        alphaTargetF = target;
        return;
    }
    alphaF = alphaTargetF = target;
    alphaRate = 0.0f;
    // The target must lie between 0 and 1 to fit the byte. The conversion cuts off, so 0.5 gives
    // 127 and anything below 1 counts as not fully opaque.
    const uint8_t byte = uint8_t(alphaF * 255.0f);
    AvAgentSetAlphaTarget(this, byte);
    AvAgentSetFadeExempt(this, byte < 255);
}

void CAvChar::SetFocus(uint32_t on) {
    viewFlags = on ? viewFlags | AV_CHAR_VIEW_FOCUS : viewFlags & ~AV_CHAR_VIEW_FOCUS;
}

void CAvChar::SetAttackTiming(float period, float speed) {
    // Zero values come from the server's messages: keep what was stored.
    if (period == 0.0f || speed == 0.0f) {
        LogPrintfA(2, "AgentView: agent %u attack timing %g/%g ignored", agentId, double(period),
                   double(speed));
        return;
    }
    attackPeriod = period;
    attackSpeed = speed;
}

void CAvChar::Update(float elapsed) {
    // The base step comes first, so that the focus point, water and movement below work with this
    // frame's position and velocity.
    AvAgentUpdate(this, elapsed);
    if (viewFlags & AV_CHAR_VIEW_FOCUS) AvSetFocusPoint(&position);
    AvCharCheckWater(this);
    pMoveSounds(this);

    const uint32_t move = ChooseMoveState();
    if (move != AV_ANIM_STATE_NONE) {
        // Equal priority is enough, so one movement state can replace another of the same rank; a
        // higher state holds until it ends.
        if (move != animState && pPriority(move) >= pPriority(animState)) {
            EnterChosen(move);
            pWaterGhostPlay(this, AV_WATER_ANIM_MOVING);
        }
    } else if (animFlags & AV_ANIM_MOVING) {
        // The character has just stopped. A player's idle timer starts over so that a variation
        // does not follow at once.
        if (playerId != 0) RestartIdleTimer();
        EnterChosen(ChooseIdleState());
        pWaterGhostPlay(this, AV_WATER_ANIM_STILL);
    }

    // The talking layer follows the voice's level while it plays.
    if (talkSound) {
        // The voice is polled here, and its end removes the layer and closes the handle.
        if (!SndIsPlaying(talkSound))
            StopTalk();
        else
            SetLayerWeight(AV_TALK_LAYER_ANIM, std::min(SndGetSoundLevel(talkSound), 1.0f));
    }

    if (alphaF != alphaTargetF) {
        alphaF += alphaRate * elapsed;
        // The side to test depends on the direction of the fade. At rate -2 and a step of 0.1
        // seconds, 0.1 becomes -0.1 and is set to the target 0, which also ends the stepping.
        if ((alphaRate >= 0.0f && alphaF >= alphaTargetF) ||
            (alphaRate < 0.0f && alphaF <= alphaTargetF))
            alphaF = alphaTargetF;
        const uint8_t byte = uint8_t(alphaF * 255.0f);
        AvAgentSetAlphaTarget(this, byte);
        AvAgentSetFadeExempt(this, byte < 255);
    }

    // Leaving an emote takes its profession effect and sequence with it.
    const uint32_t emoteFx = viewFlags & (AV_CHAR_VIEW_PROFESSION_FX | AV_CHAR_VIEW_EMOTE_SEQ);
    // States 12 and 13 are the ones in which the emote's additions may stay. Clearing the bits
    // afterwards makes the removal happen once.
    if (emoteFx && animState != 12 && animState != 13) {
        if (emoteFx & AV_CHAR_VIEW_PROFESSION_FX) {
            DetachEffectModel(AV_FX_PROFESSION, 0);
            DetachEffectModel(AV_FX_AURA, 0);
        }
        if (emoteFx & AV_CHAR_VIEW_EMOTE_SEQ) AvEmoteSequenceRemove(agentId);
        viewFlags &= ~emoteFx;
    }

    // The vitals of a dead character stand still, and its bar is not drawn either.
    if ((viewFlags & AV_CHAR_VIEW_DEAD) == 0) {
        AvVitalAdvance(&shown.energy, elapsed);
        AvVitalAdvance(&shown.health, elapsed);
        const float health = AvVitalShown(&shown.health);
        // The same condition as in DrawBar: a bar that will not be drawn is not updated. The two
        // tests must change together.
        if ((flags & kBarShownFlags) || health < 1.0f) vitalBar.SetFraction(health);
    }
    acts.UpdateActions();
    acts.UpdateEffects();
}

uint32_t CAvChar::Collect(uint32_t notVisible, float elapsed, Array<HGrModel>* pieces) {
    AvAgentFade(this);
    // A speed of 0 would freeze the model, so it counts as 1.
    const float s = animSpeed != 0.0f ? animSpeed : 1.0f;
    float step = elapsed * s;
    // Written as a negation so that a NaN step is refused too, since every comparison with NaN is
    // false.
    if (!(step >= 0.0f && step < AV_CHAR_STEP_LIMIT)) {
        LogPrintfA(2, "scale=%g elapsed=%g", double(s), double(elapsed));
        // The step comes from the frame timing: a bad one is not taken.
        step = 0.0f;
    }
    // Commits before the model advances, so that a new sequence already moves in this frame. It
    // also runs without a model, which keeps the end triggers coming.
    if (viewFlags & (AV_CHAR_VIEW_RESTART | AV_CHAR_VIEW_NEW_STATE)) CommitAnim();
    if (!model) return 0;
    if (notVisible) {
        // An unseen model still advances, so its animation is in the right place when it comes
        // back into view.
        ModelUpdate(model, nullptr, step, 0);
        return 0;
    }
    // The model advances first, so the shadow sees this frame's pieces (a
    // new view has a shadow from its first frame); the silhouette then
    // shows this pose without advancing the model again.
    Array<HGrModel> drawn;
    ModelUpdate(model, &drawn, step, 0);
    (void)pShadowWanted(this, drawn.Count());
    // The registry keeps its own handles of the pieces.
    for (HGrModel h : drawn) pieces->Append(HandleDuplicate(h));
    DrawBar(pieces);
    if ((flags & AV_FLAG_DRAWN) == 0) {
        // Set after the first drawn frame. CommitAnim adds MDL_PLAY_CUT until then, and
        // GetWeaponModel returns null.
        flags |= AV_FLAG_DRAWN;
        RefreshTeamColors();
    }
    return 1;
}

HModel CAvChar::GetWeaponModel() {
    if ((flags & AV_FLAG_DRAWN) == 0 || !model) return nullptr;
    // Slot 0 is asked for the main-hand model; an empty hand or a missing model falls through to
    // the character's own. Either way the caller gets a new handle that it must close, as
    // StartStreak does.
    if (weaponType != '.' && composite)
        if (HModel w = CpsGetSlotModel(composite, 0)) return HandleDuplicate(w);
    return HandleDuplicate(model);
}

void CAvChar::StartStreak(uint32_t kind, float duration) {
    if (duration <= 0.0f) return;
    HModel source = GetWeaponModel();
    if (!source) return;
    AvStreakCreate(kind, source, duration, 1);
    HandleClose(source);
}

// ---- Held weapons ------------------------------------------------------------------

uint32_t AvCharItemWeaponClass(uint32_t item) {
    uint8_t letter = 0, weaponClass = 0;
    // No item, or one the item client lacks, has type '.' and so gives class 0.
    pLetterOf(pItemType(item), item, &letter, &weaponClass);
    return weaponClass;
}

void AvCharSetWeapons(CAvChar* v, uint32_t mainHand, uint32_t offHand) {
    v->weaponItem = uint16_t(mainHand);
    v->offhandItem = uint16_t(offHand);
    v->weaponType = pItemType(mainHand);
    v->offhandType = pItemType(offHand);
    uint8_t letter = 0, weaponClass = 0;
    pLetterOf(v->weaponType, mainHand, &letter, &weaponClass);
    // An off-hand item of type 24 overrides the letter but not the class: with main type 27 the
    // letter 2 becomes 1 while the class stays 7. Main types 22 and 36 keep their own letter.
    if (v->offhandType == 24 && v->weaponType != 22 && v->weaponType != 36) letter = 1;
    v->weaponClass = weaponClass;
    const uint8_t old = v->animVariant;
    v->animVariant = letter;
    // The idles 2 and 3 are entered again at once to show the new variant; other states pick it up
    // when they next choose an animation.
    if (letter != old && (v->animState == 2 || v->animState == 3)) v->EnterChosen(v->ChooseState());
}

// ---- Module ------------------------------------------------------------------------

void AvCharInit() {
    AvCharState& s = pState();
    AvCharActInit();
    AvBarInit();
    // The template is made after the action and bar setup, and a second call keeps the existing
    // one.
    if (!s.templateView) s.templateView = new CAvChar(0, 0, 1, 0);
}

void AvCharShutdown() {
    AvCharState& s = pState();
    // The template goes first because its destructor still uses the bar, ghost and animation set
    // code that is shut down below. Clearing the pointer lets a later AvCharInit make a new one.
    delete s.templateView;
    s.templateView = nullptr;
    AvBarShutdown();
    AvCharActShutdown();
    AvPendingGhostShutdown();
    AvCharDataShutdown();
    AvAnimSetExit();
}

CAvChar* AvCharGetTemplate() { return pState().templateView; }

void CAvChar::DrawBar(Array<HGrModel>* pieces) {
    // The player's own character and dead ones have no bar, and neither does anyone on a map of
    // instance type 0.
    if ((viewFlags & (AV_CHAR_VIEW_OWN | AV_CHAR_VIEW_DEAD)) || AvMapGetInstanceType() == 0) return;
    const float d = AvCameraDistance(&position);
    if (d < kBarNear || d > kBarFar || !AvIsShown()) return;
    if ((flags & kBarShownFlags) == 0 && AvVitalShown(&shown.health) >= 1.0f) return;
    // z grows downward: the top of the character is its height above.
    const Vector3 top{position.x, position.y, position.z - Height()};
    vitalBar.Draw(&top, flags, pieces);
}

// The bar stores its own copy of the colour, so this has to be called again whenever the name
// colour may have changed.
void CAvChar::RefreshBarColour() {
    uint32_t colour = 0;
    GetNameColor(&colour, 0);
    vitalBar.SetColor(colour);
}
