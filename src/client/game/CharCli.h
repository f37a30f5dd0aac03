#pragma once
// The character client: the player's own state as the game server reports it
// (controlled character, player rows, counters, attributes, skills, pets,
// heroes, markers, quests) and the requests that act on it. The receive side
// fills the state through the CharCliSet*/CharCliOn* calls, which broadcast
// the interface events (0x10000000 + N).

#include <cstdint>

#include "client/game/GameBroadcast.h"

// Events the character client broadcasts.
enum : uint32_t {
    CHAR_EVENT_WALKER = 0x10000021,      // {player id}: the player whose agent walks
    CHAR_EVENT_CONTROLLED = 0x10000023,  // {agent id}: the controlled agent changed
    CHAR_EVENT_ATTRIBUTES = 0x1000002e,  // {agent, free points}: its points changed
    CHAR_EVENT_ATTRIBUTE = 0x10000030,   // {agent, address of the attribute state}
    CHAR_EVENT_PROFESSION = 0x1000004e,  // {agent, profession}
    CHAR_EVENT_TITLE = 0x10000065,       // {title index}: its record changed
    CHAR_EVENT_POINTS = 0x10000066,      // {counter}
    CHAR_EVENT_FLAGS8 = 0x1000006b,      // {changed mask, new flag word}
    CHAR_EVENT_START_ITEM = 0x100000f4,  // 0x100000f4-0x100000f8 {item word}, one per slot
};

// Posts an event through the program's broadcast (the character modules share it).
void CharCliBroadcast(uint32_t code, uintptr_t word0 = 0, uintptr_t word1 = 0);

void CharCliInit();
void CharCliShutdown();

// ---- Controlled character and flags ----------------------------------------------

constexpr uint32_t CHAR_STATE_BUSY = 0x10;  // state flag 16: the character may not act
void CharCliSetControlled(uint32_t agentId, uint32_t playerId);
uint32_t CharCliGetControlledAgentId();
uint32_t CharCliGetPlayerAgentId();
uint32_t CharCliGetControlledPlayerId();
void CharCliSetStateFlags(uint32_t flags);
uint32_t CharCliGetStateFlags();
void CharCliSetInstanceType(uint32_t type);
uint32_t CharCliGetInstanceType();
void CharCliSetFlags8(uint32_t flags);
uint32_t CharCliGetFlags8();
void CharCliSetPlayerFlags(uint32_t flags);
uint32_t CharCliPlayerFlag11();
void CharCliSetBundle(uint32_t agentId, uint32_t itemId);
uint32_t CharCliAgentGetBundle(uint32_t agentId);

// ---- Player rows ---------------------------------------------------------------------

constexpr uint32_t CHAR_PLAYER_ID_MAX = 0x0fffffff;
constexpr uint32_t CHAR_NAME_MAX = 32;  // characters of a name, with the terminator
struct CharCliPlayerRow {
    uint32_t words[16];  // 3 appearance, 5 primary, 6 secondary profession, 12 title
    uint32_t agentId;
    char16_t name[CHAR_NAME_MAX];
};
// The player's row, made when the id is new; null above the id range.
CharCliPlayerRow* CharCliPlayerGetRow(uint32_t playerId);
// Fills a row; a name too long for the row is logged and left out.
void CharCliPlayerSet(uint32_t playerId, uint32_t agentId, const char16_t* name);
uint32_t CharCliPlayerGetAgentId(uint32_t playerId);
const char16_t* CharCliPlayerGetNameString(uint32_t playerId);
uint32_t CharCliPlayerGetTitle(uint32_t playerId);
// The plain name of the player whose agent this is, or of an NPC or monster
// (CharCliAgentSetName); the second word is 0.
const char16_t* CharCliAgentGetName(uint32_t agentId, uint32_t flags = 0);
// The name of a character that is no player's (an NPC, a monster), as its
// agent came (0x200); an empty name or a leave forgets it. A player's agent
// is named by its player row.
void CharCliAgentSetName(uint32_t agentId, const char16_t* name);
uint32_t CharCliAgentGetPrimaryProfession(uint32_t agentId);
uint32_t CharCliAgentGetSecondaryProfession(uint32_t agentId);
// Stores both professions (0-10) in the row of the agent's player; 0 when no
// player row names the agent.
uint32_t CharCliAgentSetProfessions(uint32_t agentId, uint32_t primary, uint32_t secondary);
uint32_t CharCliPlayerCount();
// The known row with the smallest id at or above *cursor (which moves past
// it), null at the end.
const CharCliPlayerRow* CharCliPlayerNextRow(uint32_t* cursor, uint32_t* playerId);

// ---- Counters -------------------------------------------------------------------------

constexpr uint32_t CHAR_POINTS_KINDS = 15;
void CharCliPointsSet(uint32_t kind, uint32_t value);
uint32_t CharCliPointsGet(uint32_t kind);

// ---- Creation --------------------------------------------------------------------------

// The server's answer to the creation profession: the agent's profession, then
// the profession's starting equipment (five item words).
void CharCliOnCreationProfession(uint32_t agentId, uint32_t profession, const uint32_t items[5]);

// ---- Attributes ----------------------------------------------------------------------

constexpr uint32_t CHAR_ATTRIBUTES = 51;
struct CharCliAttribute {
    uint32_t id;
    uint32_t bought;
    int32_t effective;
    uint32_t refund;
    uint32_t cost;  // 0xFFFFFFFF: no next level
};
void CharCliAttributeSet(uint32_t agentId, uint32_t attribute, uint32_t bought, int32_t effective);
void CharCliAttributeSetPoints(uint32_t agentId, uint32_t freePoints, uint32_t other);
const CharCliAttribute* CharCliAttributeGet(uint32_t agentId, uint32_t attribute);
// The agent's attributes (those the server named and those bought) in id order.
const CharCliAttribute* CharCliAttributeEnum(uint32_t agentId, uint32_t* cursor);
uint32_t CharCliAttributePointsFree(uint32_t agentId);
uint32_t CharCliAttributePointsOther(uint32_t agentId);
uint32_t CharCliAttributeIncrease(uint32_t agentId, uint32_t attribute);
uint32_t CharCliAttributeDecrease(uint32_t agentId, uint32_t attribute);
// The server took the change of this request.
void CharCliAttributeConfirm(uint32_t requestId);
// The server took the attribute away (a profession change): it leaves the enumeration.
void CharCliAttributeRemove(uint32_t agentId, uint32_t attribute);
uint32_t CharCliAttributePendingCount();

// ---- Skills ----------------------------------------------------------------------------

void CharCliSkillSetUnlocked(uint32_t skillId, uint32_t count);
// 0 without the skill, else the copies the bar may hold (1 when no count is kept).
uint32_t CharCliSkillIsUnlocked(uint32_t skillId);
uint32_t CharCliSkillEnumLearned(uint32_t* cursor, uint32_t* skillId, uint32_t* count);
void CharCliSkillRemove(uint32_t skillId);
void CharCliSkillClear();  // the character's skills were reset
// The server asks where a gained skill goes.
void CharCliSkillPlaceAsk();
void CharCliSkillPlaceReply(uint32_t slot);  // 67

// ---- Pets, heroes, markers, quests --------------------------------------------------

constexpr uint32_t CHAR_PET_WORDS = 7;  // 28 bytes
// The words of a pet record that the interface reads: the agent it follows,
// its name text, its behaviour (0-2) and its target (0 = none).
constexpr uint32_t CHAR_PET_WORD_OWNER = 0, CHAR_PET_WORD_NAME = 2, CHAR_PET_WORD_BEHAVIOUR = 5,
                   CHAR_PET_WORD_TARGET = 6;
constexpr uint32_t CHAR_HERO_WORDS = 30;  // 120 bytes
void CharCliPetSet(uint32_t agentId, const uint32_t words[CHAR_PET_WORDS]);
uint32_t CharCliPetGet(uint32_t agentId, uint32_t out[CHAR_PET_WORDS]);
uint32_t CharCliPetEnum(uint32_t* cursor);
// The pet's record goes (the pet left); 0 when there was none.
uint32_t CharCliPetRemove(uint32_t agentId);
void CharCliHeroSetData(uint32_t heroId, const uint32_t words[CHAR_HERO_WORDS]);
const uint32_t* CharCliHeroGetData(uint32_t heroId);
void CharCliHeroRemoveData(uint32_t heroId);

struct CharCliMarker {
    uint32_t id;
    float x, y;
    uint32_t plane;
    uint32_t word;
    uint32_t teamColour = 0;  // 0 none, else 1-7
    uint32_t flags = 0;       // 2 may show on the compass, 1 shows on unexplored cells
    uint32_t iconFile = 0;    // archive file of the icon, 0 none
    // Its label, an encoded text (null: none); the character client keeps a
    // copy while the marker lives.
    const char16_t* label = nullptr;
};
void CharCliMarkerSet(const CharCliMarker* marker);
// The marker goes; 0 when there was none.
uint32_t CharCliMarkerRemove(uint32_t markerId);
uint32_t CharCliMarkerGet(uint32_t markerId, CharCliMarker* out);
// 1 and the next marker with a non-zero id in id order, 0 at the end.
uint32_t CharCliMarkerEnum(uint32_t* cursor, CharCliMarker* out);

struct CharCliQuestInfo {
    uint32_t text;
    uint32_t name;
    uint32_t word;
};
void CharCliQuestAdd(uint32_t questId, const CharCliQuestInfo* info);
void CharCliQuestRemove(uint32_t questId);
uint32_t CharCliQuestEnum(uint32_t* cursor);  // ~0 at the end
uint32_t CharCliQuestGetInfo(uint32_t questId, CharCliQuestInfo* out);

// ---- Guarded requests -------------------------------------------------------------------

uint32_t CharCliBundleDrop();                                   // 0x35
uint32_t CharCliDialogSendAnswer(uint32_t answer);              // 0x42
uint32_t CharCliCallTarget(uint32_t kind, uint32_t agentId);    // 0x29
uint32_t CharCliMoveToPoint(float x, float y, uint32_t plane);  // 79
uint32_t CharCliTransactCancel(uint32_t type);                  // 82
uint32_t CharCliQuoteRequest(uint32_t type, const void* priceCheck, uint32_t goldGiven,
                             uint32_t countGiven, const uint32_t* idsGiven, uint32_t goldReceived,
                             uint32_t countReceived, const uint32_t* idsReceived);  // 83

// ---- Skill bars ------------------------------------------------------------------------

constexpr uint32_t CHAR_SKILLBAR_SLOTS = 8;
constexpr uint32_t CHAR_STATE_ANY_BAR = 0x02;  // admits agent 0 and bar changes outside outposts
enum : uint32_t { CHAR_EVENT_SKILLBAR = 0x1000005e };  // {agent}
struct CharCliSkillSlot {
    uint32_t first;
    uint32_t adrenaline;
    uint32_t rechargeEnd;  // ms; 0 ready, 0xFFFFFFFF without end
    uint32_t skillId;
    uint32_t copy;
};
// Gives the agent a skill bar (empty slots) when it has none.
void CharCliSkillbarCreate(uint32_t agentId);
// Fills a slot as the server reports it.
void CharCliSkillbarFill(uint32_t agentId, uint32_t slot, const CharCliSkillSlot* data);
void CharCliSkillbarSetCasting(uint32_t agentId, uint32_t slot);  // 8 or more: none
void CharCliSkillbarSetDisabled(uint32_t agentId, uint32_t mask);
void CharCliSkillbarSetActive(uint32_t agentId, uint32_t skillId, uint32_t active);
uint32_t CharCliSkillbarGetSlotTiming(uint32_t agentId, uint32_t slot, uint32_t* skillId,
                                      uint32_t* word);
// The slot of the agent's bar, null when the agent has no bar.
const CharCliSkillSlot* CharCliSkillbarGetSlot(uint32_t agentId, uint32_t slot);
uint32_t CharCliSkillbarGetAdrenaline(uint32_t agentId, uint32_t slot);
uint32_t CharCliSkillbarGetRechargeMs(uint32_t agentId, uint32_t slot);
uint32_t CharCliSkillbarIsSlotDisabled(uint32_t agentId, uint32_t slot);
uint32_t CharCliSkillbarIsSlotCasting(uint32_t agentId, uint32_t slot);
uint32_t CharCliSkillbarIsSkillActive(uint32_t agentId, uint32_t slot);
uint32_t CharCliSkillbarSetSlot(uint32_t agentId, uint32_t slot, uint32_t skillId,
                                uint32_t copy);                               // 0x62
uint32_t CharCliSkillbarSwapSlots(uint32_t agentId, uint32_t a, uint32_t b);  // 0x64, 0x65

// ---- Titles and active heroes ----------------------------------------------------------

constexpr uint32_t CHAR_TITLE_WORDS = 10;  // 40-byte rows
constexpr uint32_t CHAR_TITLES = 48;
struct CharCliTitleProgress {
    uint32_t flags;  // bit 0: the value is kept in tenths
    uint32_t value;
    uint32_t word;
};
void CharCliTitleSet(uint32_t index, const uint32_t words[CHAR_TITLE_WORDS]);
const uint32_t* CharCliGetTitle(uint32_t index);
uint32_t CharCliTitleIsKnown(uint32_t index);
uint32_t CharCliTitleEnum(uint32_t* cursor);  // 0xFFFFFFFF at the end
void CharCliTitleProgressSet(uint32_t index, const CharCliTitleProgress* entry);
const CharCliTitleProgress* CharCliGetTitleProgress(uint32_t index);

struct CharCliActiveHero {
    uint32_t heroId;
    uint32_t agentId;
    uint32_t inventoryId;
    uint32_t behaviour;  // 0-2
    float flagX, flagY;  // +infinity: no flag
    uint32_t words[3];   // word 8 of the record: the target agent
};
void CharCliHeroSetActive(const CharCliActiveHero* hero);
void CharCliHeroRemoveActive(uint32_t heroId);
const CharCliActiveHero* CharCliHeroEnumActive(uint32_t* cursor);
const CharCliActiveHero* CharCliHeroFindByAgent(uint32_t agentId);

// ---- More requests --------------------------------------------------------------------

void CharCliCommandBehaviour(uint32_t agentId, uint32_t behaviour);                // 0x18
void CharCliCommandTarget(uint32_t agentId, uint32_t targetId);                    // 0x19
void CharCliCommandDropBundle(uint32_t agentId);                                   // 0x1A
void CharCliHeroSkillToggle(uint32_t agentId, uint32_t slot);                      // 0x1d
void CharCliReportWeaponSet(uint32_t agentId, uint32_t weapon, uint32_t offHand);  // 0x2c
uint32_t CharCliUpkeepRemove(uint32_t upkeepId);                                   // 0x30
void CharCliSendVote(const char16_t* name, uint32_t answer);                       // 0x68
uint32_t CharCliApproachAgent(uint32_t agentId);                                   // 58
uint32_t CharCliAttackAgent(uint32_t agentId, uint32_t callOut);                   // 45
uint32_t CharCliInteractAgent(uint32_t agentId, uint32_t callOut);                 // 64
uint32_t CharCliPickUpItem(uint32_t agentId, uint32_t callOut);                    // 70
uint32_t CharCliUseGadget(uint32_t agentId, uint32_t callOut);                     // 88
void CharCliUnequip(uint32_t equipSlot, uint32_t bagId, uint32_t slot);            // 86
void CharCliHeroUnequip(uint32_t agentId, uint32_t equipSlot, uint32_t bagId,
                        uint32_t slot);  // 87
void CharCliSendMsg74(uint32_t word);    // 74

// The game connection dropped: open requests are abandoned.
void CharCliOnConnectionLost();

// Events of this module (0x10000000 + N).
enum : uint32_t {
    CHAR_EVENT_FACTION_ROW = 0x10000067,  // 0x10000067-0x1000006a: faction rows 0-3 changed
};
