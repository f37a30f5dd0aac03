#pragma once
// What the character client knows of each agent for the presentation and the
// panes: the character records behind the agents' keys, composite appearance
// and equipment, tint, allegiance, held weapons, counters, morale, unlocked
// secondary professions, levels and the player's own controlled characters.
// The receive side fills it through the CharCliAgentSet*/CharCliNpcRowSet
// calls; values out of range are logged and ignored.

#include <cstdint>

#include "Base/rtl/RtlMath.h"

// Character keys (model class ids): a character-type row or a player row.
constexpr uint32_t CHAR_KEY_TYPE = 0x20000000;    // + row index
constexpr uint32_t CHAR_KEY_PLAYER = 0x30000000;  // + player id
constexpr uint32_t CHAR_NPC_ROW_WORDS = 12;       // 48-byte rows
constexpr uint32_t CHAR_NPC_ROWS_MAX = 0x10000;

// Words of a character record (type rows and player rows alike).
enum : uint32_t {
    CHAR_RECORD_MODEL_FILE = 0,
    CHAR_RECORD_TEXTURE_FILE = 1,
    CHAR_RECORD_HIDDEN_PARTS = 2,  // composite parts left out (bit = part)
    CHAR_RECORD_APPEARANCE = 3,
    CHAR_RECORD_FLAGS = 4,
    CHAR_RECORD_PROFESSION = 5,
    CHAR_RECORD_LEVEL = 7,
};

void CharCliNpcRowSet(uint32_t index, const uint32_t words[CHAR_NPC_ROW_WORDS]);
// The agent's character key; 0 forgets it.
void CharCliAgentSetKey(uint32_t agentId, uint32_t key);
// The record of a key: a type row (null while the row is unknown) or a player
// row. Any other key is the caller's error.
const uint32_t* CharCliCharacterGetRecord(uint32_t key);
// The record of the agent's key, null when the agent has none.
const uint32_t* CharCliGetAgentModelRecord(uint32_t agentId);
// The agent's non-player row; the agent must have one.
const uint32_t* CharCliAgentGetNpcRow(uint32_t agentId);

// ---- Composite appearance ---------------------------------------------------------

constexpr uint32_t CHAR_COMPOSITE_SLOTS = 5;
constexpr uint32_t CHAR_COMPOSITE_GEOMETRY_MAX = 32;
struct CharCliCompositePart {
    uint32_t fileId;  // geometry file
    uint32_t part;    // 0-31, left out when set in the record's hidden parts
};
struct CharCliComposite {
    uint32_t appearance;                        // packed appearance word
    uint32_t itemWords[CHAR_COMPOSITE_SLOTS];   // item id low 16 bits, dye high 16
    uint32_t colorWords[CHAR_COMPOSITE_SLOTS];  // colour of each item
    uint32_t equipSlots[CHAR_COMPOSITE_SLOTS];  // composite slot of each item
    uint32_t geometryCount;
    CharCliCompositePart geometry[CHAR_COMPOSITE_GEOMETRY_MAX];
};
// Null forgets the agent's composite.
void CharCliAgentSetComposite(uint32_t agentId, const CharCliComposite* composite);
const CharCliComposite* CharCliAgentGetComposite(uint32_t agentId);
const CharCliComposite* CharCliGetAgentComposite(uint32_t agentId);
// Slots and components 0-4 (asserted); 0 when empty or unknown.
uint32_t CharCliAgentGetEquipItem(uint32_t agentId, uint32_t slot);
uint32_t CharCliAgentGetEquipSlot(uint32_t agentId, uint32_t slot);
uint32_t CharCliAgentGetComponent(uint32_t agentId, uint32_t component);
uint32_t CharCliAgentGetComponentColor(uint32_t agentId, uint32_t component);
// The packed appearance word of a player's character, 0 when none.
uint32_t CharCliAgentGetAppearance(uint32_t agentId);
// The next geometry file id of the agent's composite, 0 at the end; the
// cursor starts at 0.
uint32_t CharCliCharacterEnumCompositeData(uint32_t agentId, uint32_t* cursor, uint32_t* fileId);

// ---- Per-agent words --------------------------------------------------------------

constexpr uint32_t CHAR_TINT_DEFAULT = 0x64000000;  // no hue shift, scale 100 %
enum : uint32_t {
    CHAR_EVENT_SECONDARY_BITS = 0x1000004d,  // {agent, new mask}
    CHAR_EVENT_COUNTER = 0x10000046,         // {agent}
    CHAR_EVENT_MORALE = 0x10000047,          // {agent}
};
void CharCliAgentSetTint(uint32_t agentId, uint32_t tint);
uint32_t CharCliGetAgentTint(uint32_t agentId);
void CharCliAgentSetAllegiance(uint32_t agentId, uint32_t allegiance);
uint32_t CharCliAgentGetAllegiance(uint32_t agentId);
void CharCliAgentSetWeaponItem(uint32_t agentId, uint32_t slot, uint32_t itemId);
uint32_t CharCliAgentGetWeaponItem(uint32_t agentId, uint32_t slot);  // slot 0 or 1
void CharCliAgentSetCounter(uint32_t agentId, uint32_t value);        // 0 removes the pair
uint32_t CharCliAgentGetCounter(uint32_t agentId);
void CharCliAgentSetMorale(uint32_t agentId, uint32_t percent);
uint32_t CharCliAgentGetMorale(uint32_t agentId);  // 100 = neutral
void CharCliAgentSetSecondaryBits(uint32_t agentId, uint32_t mask);
uint32_t CharCliAgentGetSecondaryBits(uint32_t agentId);
uint32_t CharCliGetUnlockedProfessions(uint32_t agentId);  // bits 0-10
void CharCliAgentSetLevel(uint32_t agentId, uint32_t level);
uint32_t CharCliGetLevel(uint32_t agentId);

// The player's own controlled characters (heroes, minions); kept sorted.
constexpr uint32_t CHAR_MINIONS_MAX = 64;
void CharCliMinionsSet(uint32_t count, const uint32_t* agentIds);
uint32_t CharCliIsOwnMinion(uint32_t agentId);

void CharCliAgentShutdown();

// CharCliShutdown and CharCliOnConnectionLost reach the agent, movement, map,
// name, vendor and observer modules through these.
void CharCliAgentFamilyShutdown();
void CharCliAgentFamilyOnConnectionLost();

// ---- The presentation's view creators ---------------------------------------------

// The agent presentation's creators and removers of agent views, filled by the
// program: the game-state clients call them as their agents come and go.
struct CharCliViewCalls {
    void (*createCharView)(uint32_t agentId, uint32_t characterKey);
    void (*createPlayerView)(uint32_t agentId, uint32_t characterKey, uint32_t playerId);
    void (*removeCharView)(uint32_t agentId);
    void (*createGadgetView)(uint32_t agentId, uint32_t gadgetId);
    void (*removeGadgetView)(uint32_t agentId);
    void (*createItemView)(uint32_t agentId, uint32_t itemId);
    void (*removeItemView)(uint32_t agentId);
    // The item agent's view waits for the picking character's hand-over.
    void (*itemPickUp)(uint32_t itemAgentId, uint32_t pickingAgentId);
    // What characters do, queued on their views (none without a view).
    void (*setQuickAttack)(uint32_t agentId);
    void (*queueActivate)(uint32_t agentId);
    void (*queueActivateEnd)(uint32_t agentId);
    void (*queueInterrupt)(uint32_t agentId);
    void (*queueAttack)(uint32_t agentId, uint32_t target, uint32_t value);
    void (*queueEmote)(uint32_t agentId, uint32_t animId, uint32_t selector, uint32_t flags);
    void (*queueProfessionEmote)(uint32_t agentId, uint32_t emoteId, uint32_t level);
    void (*queueLevelEmote)(uint32_t agentId, uint32_t animId, uint32_t value);
    void (*queueRankEmote)(uint32_t agentId, uint32_t animId, uint32_t value);
    void (*queueProjectile)(uint32_t agentId, float x, float y, uint32_t plane, float flightTime,
                            uint32_t effectId, uint32_t tag);
    void (*queueMarker)(uint32_t agentId, uint32_t tag, uint32_t value);
    void (*queuePickUp)(uint32_t agentId, uint32_t value);
    void (*queueEquip)(uint32_t agentId, uint32_t slot, uint32_t item);
    void (*queueUnequip)(uint32_t agentId, uint32_t slot);
    void (*queueSkillBegin)(uint32_t agentId);
    void (*queueSkillEnd)(uint32_t agentId);
    void (*queueSkillStop)(uint32_t agentId);
    void (*queueSkillAttack)(uint32_t agentId, uint32_t target, uint32_t skill);
    void (*queueInstant)(uint32_t agentId);
    void (*queueCastStop)(uint32_t agentId);
    void (*queueCastTime)(uint32_t agentId, float seconds);
    void (*queueCast)(uint32_t agentId, uint32_t target, uint32_t skill);
    // Seconds per attack and the speed factor that times the swings.
    void (*setAttackTiming)(uint32_t agentId, float period, float speed);
    // What happens to them: the shared record at once, the view when shown.
    void (*healthChange)(uint32_t agentId, uint32_t source, float change, uint32_t secondary,
                         uint32_t flags);
    void (*vitalChange)(uint32_t agentId, uint32_t source, uint32_t vital, float change,
                        uint32_t secondary, uint32_t flags);
    void (*queueKnockdown)(uint32_t agentId, float seconds);
    void (*setCharFlags)(uint32_t agentId, uint32_t flags);
    void (*changeCharFlags)(uint32_t agentId, uint32_t flags);
    void (*setLevel)(uint32_t agentId, uint32_t level);
    void (*setVitalCurrent)(uint32_t agentId, uint32_t vital, float current, float currentRate);
    void (*setVitalTarget)(uint32_t agentId, uint32_t vital, float value);
    void (*setVitalMaximum)(uint32_t agentId, uint32_t vital, uint32_t maximum);
    void (*setVitalRate)(uint32_t agentId, uint32_t vital, float rate);
    void (*adjustEnergy)(uint32_t agentId, uint32_t vital, float change);
    void (*queueAura)(uint32_t agentId, uint32_t aura, uint32_t on);
    void (*queueShake)(uint32_t agentId);
    void (*queueAllegiance)(uint32_t agentId, uint32_t allegiance);
    // The ghost of an effect id between the character and a target.
    void (*queueEffectGhost)(uint32_t agentId, uint32_t target, uint32_t effectId);
    void (*setMarkValue)(uint32_t agentId, uint32_t value);
    // The gadget takes the colours of its agent's team.
    void (*setGadgetTeam)(uint32_t agentId);
    // Mannequins by index (0-63; others are refused): 1 when done.
    uint32_t (*placeMannequin)(uint32_t index, const Vector3* position, const Vector2* facing);
    uint32_t (*dressMannequin)(uint32_t index, uint32_t appearance, uint32_t itemCount,
                               const uint32_t* compositeIds, const uint32_t* colours,
                               const uint32_t* dyeCounts);
    void (*removeMannequin)(uint32_t index);
    // The character's model takes its composite geometry anew, in its turn.
    void (*queueCompositeRelease)(uint32_t agentId);
    // Floating texts over the character: the number text, the value text in
    // the colour of its kind (0-3).
    void (*queueNumberText)(uint32_t agentId, uint32_t value);
    void (*queueValueText)(uint32_t agentId, uint32_t colourKind, uint32_t value);
    // An effect's ghost at a map point (no agent), turned to the target.
    void (*queuePointEffect)(float x, float y, uint32_t plane, uint32_t target, uint32_t effectId,
                             uint32_t count, uint32_t extra);
    // A gadget's projectile: its launch animation, the flight to the point,
    // the impact's effects released when it arrives.
    void (*playGadgetLaunch)(uint32_t agentId);
    void (*queueGadgetLaunch)(uint32_t agentId, float x, float y, uint32_t plane, float flightTime,
                              uint32_t effectId, uint32_t tag);
    void (*queueGadgetImpact)(uint32_t agentId, uint32_t tag, uint32_t value);
    // The world view focuses on the agent (the camera follows it).
    void (*setFocusAgent)(uint32_t agentId);
};
// The table stays the caller's; null forgets it.
void CharCliSetViewCalls(const CharCliViewCalls* calls);
// The table, or null before the program set it.
const CharCliViewCalls* CharCliGetViewCalls();
