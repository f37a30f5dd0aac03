#pragma once
// Codes of the messages the game server sends to this client (protocol 0)
// whose layout is this project's own: each is described, field by field, in
// docs/game-protocol.md, and each code is named here and nowhere else. The
// codes lie outside every code the client sends or receives otherwise.
//
// Ranges, one per area of game state (a new message takes the next free code
// of its area's range):
//   0x1b0-0x1b2  character creation
//   0x200-0x20f  entering a map: the instance, agents appearing, moving, leaving
//   0x210-0x21f  maps and travel: map change, explored cells
//   0x220-0x24f  the character's own state: vitals, experience, attributes,
//                professions, skills and the skill bar, effects, titles, factions
//   0x250-0x27f  what agents do: attacks, casts, damage, death, heroes, pets,
//                dialogue, speech
//   0x280-0x2af  items: records, bags, equipment, gold, storage, merchants, trade
//   0x2b0-0x2df  people and purposes: chat, friends, party, guild, quests,
//                missions, compass marks
//   0x2e0-0x2ef  the game's windows: credits and other window content

#include <cstdint>

// ---- The instance -----------------------------------------------------------------------

// The one code of the instance message, outside the ranges below.
constexpr uint32_t GAME_MSG_INSTANCE = 0x175;  // the map entered, its file, the instance's words

// ---- Character creation -------------------------------------------------------------------

constexpr uint32_t GAME_MSG_CHAR_CREATED = 0x1b0;         // a new character {key, name, word, data}
constexpr uint32_t GAME_MSG_CHAR_CREATE_REFUSED = 0x1b1;  // {code}
constexpr uint32_t GAME_MSG_CREATION_PROFESSION = 0x1b2;  // {agent, profession, 5 words}

// ---- Entering a map: the agents --------------------------------------------------------

constexpr uint32_t GAME_MSG_AGENT_APPEARS = 0x200;    // an agent joins the map
constexpr uint32_t GAME_MSG_AGENT_MOVES = 0x201;      // {agent, position, plane, velocity, facing}
constexpr uint32_t GAME_MSG_AGENT_LEAVES = 0x202;     // {agent}
constexpr uint32_t GAME_MSG_CONTROLLED = 0x203;       // {agent, player}
constexpr uint32_t GAME_MSG_AGENTS_REPORTED = 0x204;  // the map's agents are all reported

// ---- People and purposes: chat, party, quests, objectives -------------------------------

constexpr uint32_t GAME_MSG_CHAT_LINE = 0x2b0;         // {channel, text}
constexpr uint32_t GAME_MSG_CHAT_NAMED_LINE = 0x2b1;   // {channel, text, sender, second name}
constexpr uint32_t GAME_MSG_CHAT_PLAYER_LINE = 0x2b2;  // {channel, text, player}

constexpr uint32_t GAME_MSG_PARTY_FLAGS = 0x2b8;           // {flag word}
constexpr uint32_t GAME_MSG_PARTY_OWN = 0x2b9;             // {party}
constexpr uint32_t GAME_MSG_PARTY_PLAYER = 0x2ba;          // {party, player, flags}
constexpr uint32_t GAME_MSG_PARTY_PLAYER_LEAVES = 0x2bb;   // {party, player}
constexpr uint32_t GAME_MSG_PARTY_INVITE = 0x2bc;          // {list, party}
constexpr uint32_t GAME_MSG_PARTY_INVITE_REMOVED = 0x2bd;  // {list, party}

constexpr uint32_t GAME_MSG_QUEST = 0x2c8;          // {quest, map, group, name, location}
constexpr uint32_t GAME_MSG_QUEST_DETAILS = 0x2c9;  // {quest, map, description, task, location}
constexpr uint32_t GAME_MSG_QUEST_MARKER = 0x2ca;   // {quest, 4 x f32, map}
constexpr uint32_t GAME_MSG_QUEST_ACTIVE = 0x2cb;   // {quest}
constexpr uint32_t GAME_MSG_QUEST_REMOVED = 0x2cc;  // {quest}
constexpr uint32_t GAME_MSG_OBJECTIVE = 0x2cd;      // {objective, flags, text}
constexpr uint32_t GAME_MSG_OBJECTIVES_CLEARED = 0x2ce;  // (none)
