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
//   0x210-0x21f  maps and travel: map change, explored cells, unlocked maps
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

// ---- Maps and travel ---------------------------------------------------------------------

constexpr uint32_t GAME_MSG_MAP_CHANGE = 0x210;      // {map, district, region}: go to that map
constexpr uint32_t GAME_MSG_EXPLORED_CELLS = 0x211;  // {width, height, count, words}
constexpr uint32_t GAME_MSG_MAPS_UNLOCKED = 0x212;   // {count, words}: bit n = map n

// ---- The character's own state --------------------------------------------------------------

constexpr uint32_t GAME_MSG_CHAR_VITAL = 0x220;   // {agent, vital, maximum, f32 value, f32 rate}
constexpr uint32_t GAME_MSG_CHAR_POINTS = 0x221;  // {kind, value}
constexpr uint32_t GAME_MSG_CHAR_LEVEL = 0x222;   // {agent, level}
constexpr uint32_t GAME_MSG_CHAR_PROFESSIONS = 0x223;       // {agent, primary, secondary}
constexpr uint32_t GAME_MSG_CHAR_SECONDARIES = 0x224;       // {agent, mask}
constexpr uint32_t GAME_MSG_CHAR_ATTRIBUTE = 0x225;         // {agent, attribute, bought, effective}
constexpr uint32_t GAME_MSG_CHAR_ATTRIBUTE_POINTS = 0x226;  // {agent, free, other}
constexpr uint32_t GAME_MSG_CHAR_ATTRIBUTE_ANSWER = 0x227;  // {request, accepted}
constexpr uint32_t GAME_MSG_CHAR_ATTRIBUTE_REMOVED = 0x228;  // {agent, attribute}
constexpr uint32_t GAME_MSG_CHAR_SKILL_LEARNED = 0x229;      // {skill, count}
constexpr uint32_t GAME_MSG_CHAR_SKILL_REMOVED = 0x22a;      // {skill}
constexpr uint32_t GAME_MSG_CHAR_SKILLS_RESET = 0x22b;       // {}
constexpr uint32_t GAME_MSG_CHAR_BAR_SLOT = 0x22c;    // {agent, slot, skill, copy, adrenaline, ms}
constexpr uint32_t GAME_MSG_CHAR_RECHARGE = 0x22d;    // {agent, skill, copy, f32 left, f32 total}
constexpr uint32_t GAME_MSG_CHAR_ADRENALINE = 0x22e;  // {agent, slot, adrenaline, f32 gain}
constexpr uint32_t GAME_MSG_CHAR_SLOT_DISABLED = 0x22f;  // {agent, slot, disabled}
constexpr uint32_t GAME_MSG_CHAR_SKILL_CASTING = 0x230;  // {agent, skill, copy, casting}
constexpr uint32_t GAME_MSG_CHAR_SKILL_ACTIVE = 0x231;   // {agent, skill, copy, active}
constexpr uint32_t GAME_MSG_CHAR_EFFECT_ADDED = 0x232;   // {agent, skill, level, id, caster, f32 s}
constexpr uint32_t GAME_MSG_CHAR_EFFECT_ENDED = 0x233;   // {effect id}
constexpr uint32_t GAME_MSG_CHAR_UPKEEP_ADDED = 0x234;   // {agent, skill, word, id, target}
constexpr uint32_t GAME_MSG_CHAR_UPKEEP_ENDED = 0x235;   // {upkeep id}
constexpr uint32_t GAME_MSG_CHAR_MORALE = 0x236;         // {agent, percent}
constexpr uint32_t GAME_MSG_CHAR_COUNTER = 0x237;        // {agent, value}
constexpr uint32_t GAME_MSG_CHAR_TITLE = 0x238;          // {index, 10 words}
constexpr uint32_t GAME_MSG_CHAR_TITLE_PROGRESS = 0x239;   // {index, flags, value, word}
constexpr uint32_t GAME_MSG_CHAR_FACTION_MAX = 0x23a;      // {counter, maximum}
constexpr uint32_t GAME_MSG_CHAR_NOTICE = 0x23b;           // {flags, text}
constexpr uint32_t GAME_MSG_CHAR_NOTICES_CLEARED = 0x23c;  // {}
constexpr uint32_t GAME_MSG_CHAR_SEALED_SEED = 0x23d;      // {seed}
constexpr uint32_t GAME_MSG_CHAR_SKILL_PLACE = 0x23e;      // {skill}: where does it go (67)
constexpr uint32_t GAME_MSG_CHAR_CAPTURE_ENDED = 0x23f;    // {}: the capture offer ends

// ---- What agents do: fights and people ---------------------------------------------------

constexpr uint32_t GAME_MSG_FIGHT_CHAR_TYPE = 0x250;   // {row, 12 words of the character record}
constexpr uint32_t GAME_MSG_FIGHT_ATTACK = 0x251;      // {agent, target, value}: a swing begins
constexpr uint32_t GAME_MSG_FIGHT_HIT = 0x252;         // {agent}: its hit lands
constexpr uint32_t GAME_MSG_FIGHT_ACTION_END = 0x253;  // {agent}
constexpr uint32_t GAME_MSG_FIGHT_HEALTH = 0x254;      // {agent, source, f32 change, skill, flags}
constexpr uint32_t GAME_MSG_FIGHT_STATE = 0x255;       // {agent, state flags}: death, resurrection
constexpr uint32_t GAME_MSG_FIGHT_ALLEGIANCE = 0x256;  // {agent, allegiance}
constexpr uint32_t GAME_MSG_FIGHT_ATTACK_TIMING = 0x257;  // {agent, f32 period s, f32 speed}
constexpr uint32_t GAME_MSG_NPC_DIALOGUE_TEXT = 0x258;    // {agent, more, str(256) chunk}
constexpr uint32_t GAME_MSG_NPC_DIALOGUE_OPTION = 0x259;  // {kind, value, extra, str(128) text}
constexpr uint32_t GAME_MSG_HERO = 0x25a;  // {hero, agent, inventory, behaviour, flag x, y, target}
constexpr uint32_t GAME_MSG_HERO_LEFT = 0x25b;     // {hero}
constexpr uint32_t GAME_MSG_AGENT_SPEAKS = 0x25c;  // {agent, channel, str(32) name, str(256) text}
constexpr uint32_t GAME_MSG_ANNOUNCEMENT = 0x25d;  // {str(256) text}
constexpr uint32_t GAME_MSG_VOTE = 0x25e;          // {flag, str(32) subject}
constexpr uint32_t GAME_MSG_HERO_POOL = 0x25f;     // {hero, agent, level, professions, flags, name}
// Casts, projectiles, pets and bundles.
constexpr uint32_t GAME_MSG_FIGHT_CAST = 0x260;      // {agent, target, skill, f32 activation s}
constexpr uint32_t GAME_MSG_FIGHT_CAST_END = 0x261;  // {agent, skill, interrupted}
constexpr uint32_t GAME_MSG_FIGHT_PROJECTILE =
    0x262;  // {agent, f32 x, y, plane, f32 s, effect, tag}
constexpr uint32_t GAME_MSG_FIGHT_PROJECTILE_HIT = 0x263;  // {agent, tag}
constexpr uint32_t GAME_MSG_PET = 0x264;       // {pet, owner, name text, behaviour, target}
constexpr uint32_t GAME_MSG_PET_LEFT = 0x265;  // {pet}
constexpr uint32_t GAME_MSG_BUNDLE = 0x266;    // {agent, item or 0}
constexpr uint32_t GAME_MSG_PICK_UP = 0x267;   // {picking agent, item agent}

// ---- Items: inventories, bags, item records, places, gold, weapon sets ---------------------

constexpr uint32_t GAME_MSG_INVENTORY = 0x280;          // {inventory, own}
constexpr uint32_t GAME_MSG_BAG = 0x281;                // {inventory, bag, bag id, bag item, slots}
constexpr uint32_t GAME_MSG_BAG_REMOVED = 0x282;        // {inventory, bag}
constexpr uint32_t GAME_MSG_ITEM_RECORD = 0x283;        // an item's record, modifiers, name, text
constexpr uint32_t GAME_MSG_ITEM_PLACED = 0x284;        // {inventory, item, bag, slot}
constexpr uint32_t GAME_MSG_ITEM_EQUIPPED = 0x285;      // {inventory, item, equip slot, shown}
constexpr uint32_t GAME_MSG_UNEQUIPPED = 0x286;         // {inventory, equip slot}
constexpr uint32_t GAME_MSG_ITEM_REMOVED = 0x287;       // {item}
constexpr uint32_t GAME_MSG_GOLD = 0x288;               // {inventory, carried, stored}
constexpr uint32_t GAME_MSG_WEAPON_SET = 0x289;         // {set, weapon, off-hand}
constexpr uint32_t GAME_MSG_ACTIVE_WEAPON_SET = 0x28a;  // {set}
constexpr uint32_t GAME_MSG_AGENT_EQUIP = 0x28b;        // {agent, equip slot, item or 0}
// Merchants: a vendor window's page, its goods, a transaction's answer.
constexpr uint32_t GAME_MSG_VENDOR_OPEN = 0x28c;    // {kind, agent, word, open}
constexpr uint32_t GAME_MSG_VENDOR_ITEMS = 0x28d;   // {kind, count, item ids}
constexpr uint32_t GAME_MSG_VENDOR_DONE = 0x28e;    // {transaction type}
constexpr uint32_t GAME_MSG_VENDOR_FAILED = 0x28f;  // {transaction type, result}
// The account storage: its panes, and its window opened by a storage keeper.
constexpr uint32_t GAME_MSG_STORAGE_PANES = 0x290;  // {inventory, panes}
constexpr uint32_t GAME_MSG_STORAGE_OPEN = 0x291;   // {agent, materials shown, extra pane}
// A trade between two players: the client's two requests, then the server's
// start, answer, partner's offer, withdrawal, status and trade events.
constexpr uint32_t GAME_MSG_TRADE_WITH = 0x292;       // client: {agent}
constexpr uint32_t GAME_MSG_TRADE_REQUEST = 0x293;    // client: {request, word, word}
constexpr uint32_t GAME_MSG_TRADE_START = 0x294;      // {invited, partner player}
constexpr uint32_t GAME_MSG_TRADE_ANSWER = 0x295;     // {success}
constexpr uint32_t GAME_MSG_TRADE_OFFER = 0x296;      // {gold, count, {item, quantity} records}
constexpr uint32_t GAME_MSG_TRADE_WITHDRAWN = 0x297;  // {clear accept}
constexpr uint32_t GAME_MSG_TRADE_STATUS = 0x298;     // {value}
constexpr uint32_t GAME_MSG_TRADE_EVENT = 0x299;      // {0 notice, 1 locked, 2 complete, 3 ended}
// A trader: its pages, the prices of goods and the quote for one.
constexpr uint32_t GAME_MSG_TRADER_OPEN = 0x29a;    // {kind, agent, open, category, unit}
constexpr uint32_t GAME_MSG_TRADER_PRICES = 0x29b;  // {type, count, {item, price} pairs}
constexpr uint32_t GAME_MSG_TRADER_QUOTE = 0x29c;   // {type, item, price}
// Crafters, salvage and upgrades: an item's constant row, a vendor page with
// its list, the salvage offer, the upgrade's steps.
constexpr uint32_t GAME_MSG_ITEM_CRAFT = 0x2a0;     // {item, constant row, craft units}
constexpr uint32_t GAME_MSG_LIST_OPEN = 0x2a1;      // {kind, agent, word, open, wanted, ids, words}
constexpr uint32_t GAME_MSG_SALVAGE_OFFER = 0x2a2;  // {item, component 1, 2, 3}
constexpr uint32_t GAME_MSG_UPGRADE_STEP = 0x2a3;   // {target, component}
constexpr uint32_t GAME_MSG_UPGRADE_OPEN = 0x2a4;   // {target}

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
constexpr uint32_t GAME_MSG_QUEST_COMPLETED = 0x2cf;     // {title, experience, gold}

constexpr uint32_t GAME_MSG_GUILD = 0x2d0;  // {guild, name, tag, members, status, faction, points}
constexpr uint32_t GAME_MSG_GUILD_OWN = 0x2d1;       // {guild, rank, member name}
constexpr uint32_t GAME_MSG_GUILD_MEMBER = 0x2d2;    // {id, name, character, rank, status, minutes}
constexpr uint32_t GAME_MSG_GUILD_MOTD = 0x2d3;      // {text, author}
constexpr uint32_t GAME_MSG_GUILD_ALLIANCE = 0x2d4;  // {guild, kind}

// Party search entries; the mission's objective counters and its end; the
// compass marks of party members (lines, pings, hero and party flags).
// {id, category, flags, district, region, size, second count, description, leader,
//  primary, secondary, level, sort key}
constexpr uint32_t GAME_MSG_PARTY_SEARCH_ENTRY = 0x2d5;
constexpr uint32_t GAME_MSG_PARTY_SEARCH_REMOVED = 0x2d6;  // {id}
constexpr uint32_t GAME_MSG_MAP_COUNTERS = 0x2d7;          // {reached, remaining}
constexpr uint32_t GAME_MSG_MISSION_COMPLETED = 0x2d8;     // {title, experience, gold}
constexpr uint32_t GAME_MSG_COMPASS_LINE = 0x2d9;          // {sender, line id, count, points}
constexpr uint32_t GAME_MSG_COMPASS_PING = 0x2da;          // {x, y, colour}
constexpr uint32_t GAME_MSG_HERO_FLAG = 0x2db;             // {agent, f32 x, f32 y, plane}
constexpr uint32_t GAME_MSG_PARTY_FLAG = 0x2dc;            // {f32 x, f32 y, plane}

// The party's heroes and henchmen, the henchmen for hire on the map, and the
// map's markers with their labels (0x2e8-0x2ea lent from the windows' block).
constexpr uint32_t GAME_MSG_PARTY_HERO = 0x2dd;          // {party, agent, owner, hero id}
constexpr uint32_t GAME_MSG_PARTY_HENCHMAN = 0x2de;      // {party, agent, name}
constexpr uint32_t GAME_MSG_PARTY_AGENT_LEAVES = 0x2df;  // {party, agent}
constexpr uint32_t GAME_MSG_HENCHMAN_FOR_HIRE = 0x2e8;   // {agent, available}
// {marker, f32 x, f32 y, plane, team colour, flags, icon file, label}
constexpr uint32_t GAME_MSG_MAP_MARKER = 0x2e9;
constexpr uint32_t GAME_MSG_MAP_MARKER_REMOVED = 0x2ea;  // {marker}

// ---- The game's windows -------------------------------------------------------------------

// {mode, account row, remaining seconds, countdown flag, end time}
constexpr uint32_t GAME_MSG_PROMOTION = 0x2e0;
