#pragma once
// CAvChar: the view of one character agent. It builds the character's model
// from its composite, keeps the animation state (the state table of
// AvCharAnim: idle, moving, stance, named animations, pose) in step with the
// agent's movement, commits the chosen sequence to the model once a frame,
// fades its opacity and advances the displayed vitals. Views are made by the
// facade's creators (AvApi) for every character agent; AvCharInit and
// AvCharShutdown bracket the character module's state (the template view
// for records meant for no agent, the per-agent data, the animation sets).

#include <cstdint>
#include <limits>

#include "Base/rtl/Handle.h"
#include "Base/rtl/List.h"
#include "Products/Zv/Av/AvAgent.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvCharAnim.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvBar.h"
#include "Products/Zv/Av/AvTrigger.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/sound/SndMain.h"

constexpr float AV_DURATION_NATURAL = std::numeric_limits<float>::infinity();

// View flags of a character view (viewFlags).
enum : uint32_t {
    AV_CHAR_VIEW_STANCE = 0x1,
    AV_CHAR_VIEW_BANG = 0x2,
    AV_CHAR_VIEW_OWN = 0x4,
    AV_CHAR_VIEW_DEAD = 0x8,
    AV_CHAR_VIEW_PROFESSION_FX = 0x40,  // a profession emote effect is attached
    AV_CHAR_VIEW_EMOTE_SEQ = 0x80,      // a profession emote sequence runs
    AV_CHAR_VIEW_BODY_FORM = 0x200,
    AV_CHAR_VIEW_TINTED = 0x400,  // texture mode 10 added for a team colour or a glow
    AV_CHAR_VIEW_GLOW = 0x800,
    AV_CHAR_VIEW_TEAM_HIDDEN = 0x1000,
    AV_CHAR_VIEW_HIT_FLASH = 0x2000,
    AV_CHAR_VIEW_IN_WATER = 0x4000,
    AV_CHAR_VIEW_DEEP_WATER = 0x8000,  // more than 24 units under the surface
    AV_CHAR_VIEW_PARTY = 0x20000,
    AV_CHAR_VIEW_POSE = 0x40000,
    AV_CHAR_VIEW_RESTART = 0x100000,
    AV_CHAR_VIEW_NEW_STATE = 0x200000,
    AV_CHAR_VIEW_FOCUS = 0x400000,
};

// Trigger kinds of a character view.
enum : uint32_t {
    AV_CHAR_TRIGGER_STANCE = 1,
    AV_CHAR_TRIGGER_ANIM_END = 3,
    AV_CHAR_TRIGGER_IDLE = 9,
    AV_CHAR_TRIGGER_FOOTSTEP = 10,  // argument: the foot (0, 1)
    AV_CHAR_TRIGGER_HIT_FLASH_OFF = 13,
    AV_CHAR_TRIGGER_REMOVE_FADED = 21,
};

// Effect model kinds (where they attach: CAvChar::AttachEffectModel).
enum : uint32_t {
    AV_FX_SKILL = 0,
    AV_FX_AURA = 1,
    AV_FX_MAP_TYPE = 2,
    AV_FX_BANG = 3,
    AV_FX_PAIR = 4,
    AV_FX_PROFESSION = 5,
    AV_FX_FLAG200 = 6,
    AV_FX_SHEATH = 7,
    AV_FX_OFFHAND = 8,
    AV_FX_MAINHAND = 9,
    AV_FX_OFFHAND2 = 10,
    AV_FX_LASTING = 11,  // survives every rebuild and transformation
    AV_FX_NO_KIND = 0xFFFFFFFFu,
};
// Flags of CAvChar::AttachEffectModel.
enum : uint32_t {
    AV_FX_ONCE = 0x1,      // no second record of the same kind and key
    AV_FX_ANY_FILE = 0x2,  // the file need not be loaded yet
};

// Link locations of a character model.
enum : uint32_t {
    AV_LINK_DEFAULT = 0x8ebf,
    AV_LINK_MAIN_HAND = 0x5f19ea9b,
    AV_LINK_OFF_HAND = 0x932b878,
    AV_LINK_OFF_HAND2 = 0x2ae38f,
    AV_LINK_MAP_TYPE = 0x9a20,
};

namespace IAgentView {
// An effect model record of a character view. The parent and the points
// are the model and link locations the models were linked to.
struct LinkObject {
    uint32_t kind = 0;
    uint32_t key = 0;
    uint32_t fading = 0;
    HModel models[2] = {nullptr, nullptr};
    ListLink<LinkObject> link;
    HModel parent = nullptr;
    uint32_t points[2] = {0, 0};
};
}  // namespace IAgentView

// A frame step (elapsed x speed) at or past this is logged and not taken.
constexpr float AV_CHAR_STEP_LIMIT = 10000.0f;
// The composite scale is kept strictly inside these.
// The talking layer's animation id.
constexpr uint32_t AV_TALK_LAYER_ANIM = 0x339ec012u;
constexpr float AV_CHAR_SCALE_MIN = 0.05f, AV_CHAR_SCALE_MAX = 20.0f;

// Posture animation ids (index 1-5).
uint32_t AvCharGetPostureAnim(uint32_t posture);
// The direction sector 0-7 of a planar velocity against the facing (0
// ahead, 4 behind; 1-3 on the side where (v x f) is negative).
uint32_t AvCharGetMoveSector(const Vector2* velocity, const Vector2* facing);

class CAvChar : public CAvAgent {
public:
    CAvChar(uint32_t agentId, uint32_t characterKey, uint32_t allegiance, uint32_t playerId);
    ~CAvChar() override;

    void Update(float elapsed) override;
    uint32_t Collect(uint32_t notVisible, float elapsed, Array<HGrModel>* pieces) override;
    void OnTriggerFired(IAgentView::CTrigger* trigger) override;
    void Flush() override;

    // Name colour, marker style and targeting filter (AvLabel.cpp).
    void GetMarkerStyle(uint32_t highlighted, AvMarkerStyle* out) override;
    uint32_t MatchesFilter(uint32_t mask, float* penalty) override;
    // The body's cylinder: 0.2 to 0.8 of the height alive, the lowest 0.2 dead.
    uint32_t HitTest(const Vector3* origin, const Vector3* direction, float* distance) override;
    // Variant 1 takes the light team colour.
    void GetNameColor(uint32_t* colour, uint32_t teamVariant);
    // The name text (with the guild tag, or marked dead), null for an agent
    // the character client has no name for. Built in the text service's
    // temporary buffers: valid until the next TextReleaseTempBuffers.
    EncodedText GetDisplayName();
    // The name label; no title line is shown (text 0).
    void GetLabels(AvLabel* name, AvLabel* second) override;
    // The displayed profession (0 primary, 1 secondary).
    uint32_t GetProfession(uint32_t which);
    // Recomputes AV_CHAR_VIEW_PARTY from the party and character clients.
    void UpdatePartyFlag();
    // The health bar over the character (and its selection marker).
    void DrawBar(Array<HGrModel>* pieces);
    // The bar takes the name colour.
    void RefreshBarColour();

    // Animation states.
    void SetAnimState(uint32_t state, uint32_t animId, int32_t sequence, float duration);
    void ApplySequence(uint32_t animId, int32_t sequence, float duration);
    uint32_t ChooseAnim(uint32_t state, uint32_t* animId, int32_t* sequence);
    uint32_t ChooseMoveState();
    uint32_t ChooseIdleState();
    uint32_t ChooseState();
    void CommitAnim();
    void OnAnimEnd(uint32_t state);
    void EnterStance();
    void LeaveStance(uint32_t quiet);
    void RestartIdleTimer();
    void OnIdleVariation();
    void PlaySequenceOnce(uint32_t animId, uint32_t loop, uint32_t selector);
    void StopLoopedSequence();
    void SetPose(uint32_t on);
    void Flinch(uint32_t heavy);
    // Additive model layers by animation id.
    void AddLayer(uint32_t animId, uint32_t once);
    void RemoveLayer(uint32_t animId);
    void SetLayerWeight(uint32_t animId, float weight);
    // The voice that drives the talking layer (a duplicate is kept).
    void SetTalkSound(HSound sound);
    void StopTalk();

    void SetAlpha(float target, uint32_t ms);
    void SetFocus(uint32_t on);
    // Zero (server timing) leaves the stored value.
    void SetAttackTiming(float period, float speed);
    void BuildModel();
    // Builds the model again keeping the nine equipment slots.
    void RebuildModel();
    void RefreshEquipment();
    void Transform(uint32_t key);
    void RevertTransform();
    // A posed copy of the character for portraits (new handles).
    void CopyModel(HModel* outModel, HHandle* outComposite);
    void SetEquipSlot(uint32_t slot, uint32_t item);
    void EquipWeapon(uint32_t slot, uint32_t item);
    // Wears what the item client reports as equipped in the agent's inventory
    // (reported before the view was made, the wear messages found no view).
    void WearReported();
    void UnequipWeapon(uint32_t slot);

    // Effect models linked to the character model.
    uint32_t AttachEffectModel(uint32_t kind, uint32_t key, const char16_t* name, float scale,
                               uint32_t fxFlags);
    void DetachEffectModel(uint32_t kind, uint32_t key);
    void DetachEffectModels(uint32_t immediately, uint32_t exceptKind);
    void RemoveFadedModels(uint32_t kind, uint32_t key);
    void AttachMapTypeEffect();
    void SetBangMarker(uint32_t index);
    void ClearBangMarker();

    // Team colours, glow, hit flash and the texture mode of charFlags 0x4.
    void RefreshTeamColors();
    void SetTeamColorsShown(uint32_t on);
    void SetGlow(uint32_t index);
    void SetHitFlash(uint32_t on);
    void RefreshTextureMode3();

    // One-shot ghost effects (they wait while their file is on its way).
    void PlayGhost(const char16_t* name, uint32_t target);
    void PlayGhostFileId(uint32_t fileId, uint32_t target);
    void PlayGhostSeq(const char16_t* name, uint32_t target, uint32_t animId, float duration,
                      uint32_t ghostFlags);
    // A ghost standing at a point for the duration (0: its sequence's own),
    // turned to the target when it has one.
    void PlayGhostAt(const char16_t* name, const Vector3* at, float duration, uint32_t ghostFlags,
                     uint32_t extra, uint32_t target);
    // An impact effect of kind 0-2 between the attacker and this character.
    void PlayImpactGhost(uint32_t attacker, uint32_t kind);
    // A composite scale kept strictly inside (AV_CHAR_SCALE_MIN, AV_CHAR_SCALE_MAX).
    float CheckScale(float scale);
    // A new handle of the held weapon's model (the character's without one);
    // null until the view has been drawn.
    HModel GetWeaponModel();
    // A weapon streak of the kind on the weapon model.
    void StartStreak(uint32_t kind, float duration);

    // Enters the state with its chosen animation at natural speed.
    void EnterChosen(uint32_t state);
    void AddTrigger(uint32_t code, float delay, uint32_t param1, uint32_t param2 = 0);
    void CancelTriggers(uint32_t code);
    uint32_t RecordFlags() const;

    List<IAgentView::CTrigger> triggers{LIST_OFFSET(IAgentView::CTrigger, link)};
    CAvCharActions acts{this};  // the action and effect queues
    List<IAgentView::LinkObject> effectModels{LIST_OFFSET(IAgentView::LinkObject, link)};
    uint32_t animState = AV_ANIM_STATE_NONE;
    float animSpeed = 1.0f;
    AvAnimSet* animSet = nullptr;
    AvAnimSet* transformAnimSet = nullptr;
    float attackPeriod = 0.0f;
    float attackSpeed = 1.0f;
    uint32_t characterKey;
    uint32_t transformKey = 0;
    HHandle composite = nullptr;
    HHandle transformComposite = nullptr;
    HSound talkSound = nullptr;
    uint8_t playerComposite = 0;  // composite is a player composite
    AvVitalBar vitalBar;
    IAgentView::CCharData* charData = nullptr;
    IAgentView::CCharData shown;  // the displayed copy (flags unused: charFlags)
    uint32_t charFlags = 0;
    float alphaF = 1.0f;
    float alphaRate = 0.0f;
    float alphaTargetF = 1.0f;
    uint32_t animFlags = 0;
    uint32_t viewFlags = 0;
    uint32_t playerId;
    float seqDuration = 1.0f;
    uint32_t animId = AV_ANIM_ID_NONE;
    int32_t seqIndex = -1;
    uint8_t allegiance;
    uint8_t weaponClass = 0;
    uint8_t glowIndex = 0;  // the glow row while AV_CHAR_VIEW_GLOW is set
    uint8_t attackHits = 0;
    uint16_t skillId = 0;
    uint8_t animVariant = 0;
    uint8_t weaponType = '.';
    uint8_t offhandType = '.';
    uint16_t weaponItem = 0;
    uint16_t offhandItem = 0;
};

// The impact sound class of an item held as a weapon (0 for none).
uint32_t AvCharItemWeaponClass(uint32_t item);
// The held weapons: their types, the weapon letter and the sound class.
void AvCharSetWeapons(CAvChar* view, uint32_t mainHand, uint32_t offHand);
// The held items as charFlags' held-object kind (bits 16-23) and variant
// (bits 24-30) show them: replacement models in the hands.
void AvCharShowHeldItems(CAvChar* view);
// With charFlags 0x8000 the main-hand weapon shows as its sheath model.
void AvCharShowSheathed(CAvChar* view);
// The water step: in-water and deep-water flags against the current map's
// water surface, the splash of the focus character entering it and the end
// of its water ghost on leaving.
void AvCharCheckWater(CAvChar* view);
// Animation ids of a water ghost while moving and standing.
constexpr uint32_t AV_WATER_ANIM_MOVING = 0x58ef8db8u, AV_WATER_ANIM_STILL = 0xc45a93e0u;

void AvCharInit();
void AvCharShutdown();
// The view for actions and effects meant for no agent (after AvCharInit).
CAvChar* AvCharGetTemplate();
