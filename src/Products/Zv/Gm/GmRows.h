#pragma once
// The game view's window rows (its window table, filled with GmWindowSetProc)
// and its named children (GmViewSetChildProc), each named after what it is.
// Every family registers the rows and children of its own windows (its
// <family>Register function); the program calls those at start-up.

#include <cstdint>

// Window rows, with the window's frame name.
enum : uint32_t {
    GM_ROW_AGENT_COMMANDER_FIRST = 0,  // "AgentCommander0"-"6": rows 0-6
    GM_ROW_AGENT_COMMANDERS = 7,
    GM_ROW_ANNOUNCEMENT = 7,           // "Announcement"
    GM_ROW_ATTRIBUTES = 8,             // "Attributes"
    GM_ROW_AUTO_TOURN = 9,             // "AutoTourn"
    GM_ROW_DECK_BUILDER = 10,          // "DeckBuilder"
    GM_ROW_DYE = 11,                   // "Dye"
    GM_ROW_FEAT_BOARD = 12,            // "FeatBoard"
    GM_ROW_FRIENDS = 13,               // "Friends"
    GM_ROW_GUILD = 14,                 // "Guild"
    GM_ROW_HAIR_STYLE = 15,            // "HairStyle"
    GM_ROW_HELP_GUIDE = 16,            // "HelpGuide"
    GM_ROW_INVENTORY = 17,             // "Inventory"
    GM_ROW_INV_ACCOUNT = 18,           // "InvAccount"
    GM_ROW_INV_AGGREGATE = 19,         // "InvAggregate"
    GM_ROW_INV_AUXILIARY = 20,         // "InvAuxiliary"
    GM_ROW_INV_EQUIP_SET = 21,         // "InvEquipSet"
    GM_ROW_INV_UPGRADE = 22,           // "InvUpgrade"
    GM_ROW_MAP_WINDOW = 23,            // "MapWindow"
    GM_ROW_MERCENARY_ROSTER = 24,      // "MercenaryRoster"
    GM_ROW_NPC = 25,                   // "NPCInteract", the interaction window
    GM_ROW_OBSERVE_SELECT = 26,        // "ObserveSelect"
    GM_ROW_PARTY_BATTLE = 27,          // "PartyBattle"
    GM_ROW_PARTY_MINIONS = 28,         // "PartyMinions"
    GM_ROW_PARTY_SEARCH = 29,          // "PartySearch"
    GM_ROW_PET_COMMANDER_PLAYER = 30,  // "PetCommanderPlayer"; 31-37 "PetCommanderHero0"-"6"
    GM_ROW_PVP_ITEM_CREATE = 38,       // "PvpItemCreate"
    GM_ROW_QUEST = 39,                 // "Quest"
    GM_ROW_SALVAGE = 40,               // "Salvage"
    GM_ROW_SCORE_CHART = 41,           // "ScoreChart"
    GM_ROW_SELECT_MISSION = 42,        // "SelectMission"
    GM_ROW_SKILL_CAPTURE = 43,         // "DlgSkillCapture"
    GM_ROW_SKILL_PLACE = 44,           // "DlgSkillPlace"
    GM_ROW_SKILL_TOME = 45,            // "SkillTome"
    GM_ROW_TEMPLATE_CODE_EQUIP = 46,   // "TempltCodeEquip"
    GM_ROW_TEMPLATE_CODE_SKILL = 47,   // "TempltCodeSkill"
    GM_ROW_TEMPLATE_LOAD_EQUIP = 48,   // "TempltLoadEquip"
    GM_ROW_TEMPLATE_LOAD_SKILL = 49,   // "TempltLoadSkill"
    GM_ROW_TEMPLATE_MANAGE = 50,       // "TempltManage"
    GM_ROW_TEMPLATE_SAVE_EQUIP = 51,   // "TempltSaveEquip"
    GM_ROW_TEMPLATE_SAVE_SKILL = 52,   // "TempltSaveSkill"
    GM_ROW_TRADE = 53,                 // "DlgTrade"
    GM_ROW_VENDOR = 54,                // "Vendor"
    GM_ROW_VENDOR_NPC = 55,            // "NPCInteract", the vendor's
    GM_ROW_VOTE = 56,                  // "Vote"
};

// Children of the game view, with the frame name where it has one.
enum : uint32_t {
    GM_CHILD_CINEMATIC = 1,
    GM_CHILD_CREDITS_ROLL = 2,
    GM_CHILD_CREDITS_WINDOW = 3,
    GM_CHILD_FLASH = 9,
    GM_CHILD_BOOK = 10,              // "Book"
    GM_CHILD_BUNDLE = 11,            // "Bundle"
    GM_CHILD_CHAT = 12,              // "Chat"
    GM_CHILD_COMPASS = 13,           // "Compass"
    GM_CHILD_DAMAGE_MONITOR = 14,    // "DamageMonitor"
    GM_CHILD_EFFECTS = 74,           // "Effects"
    GM_CHILD_DOWNLOAD_STATUS = 76,   // "DnStat"
    GM_CHILD_LEVEL_PROGRESS = 78,    // "LevelProgress"
    GM_CHILD_MISSION_PROGRESS = 83,  // "MissionProgress"
    GM_CHILD_MISSION_STATUS = 84,    // "MissionStatus"
    GM_CHILD_OBSERVE_AUTO = 85,      // "ObserveAuto"
    GM_CHILD_OBSERVED_PARTIES = 87,  // "ObservedPartiesHud"
    GM_CHILD_PARTY = 88,             // the party window
    GM_CHILD_PARTY_REDIRECT = 89,    // its redirect popup
    GM_CHILD_BLURB = 93,             // "Blurb"
    GM_CHILD_SCORE_SUMMARY = 99,
    GM_CHILD_SKILL_BAR = 100,       // "SkillBar"
    GM_CHILD_SKILL_MONITOR = 101,   // "SkillMonitor"
    GM_CHILD_SKILL_UPKEEP = 102,    // "SkillUpkeep"
    GM_CHILD_SKILL_WARMUP = 103,    // "SkillWarmup"
    GM_CHILD_STAT_ENERGY = 107,     // "StatEnergy"
    GM_CHILD_STAT_HEALTH = 108,     // "StatHealth"
    GM_CHILD_START_MENU_BAR = 109,  // "StartMenuBar"
    GM_CHILD_TARGET = 110,          // "Target"
    GM_CHILD_WEAPON_BAR = 112,      // "WeaponBar"
    GM_CHILD_MISSION_MAP = 132,     // the world map over the view
};

// Popups of the game view: what its events show, by the procedure of the
// family that owns each (GmViewSetPopupProc).
enum : uint32_t {
    // The notice panel that event 0x1000009f queues in the "NotifyText" pane (child 95).
    GM_POPUP_NOTIFY_TEXT = 0,
    // The unlock blurb that events 0x100000bb (hero), 0x100000bd (reward), 0x100000bf
    // (map, when its second word is set) and 0x100000c0 (skill) queue in the
    // "UnlockBlurb" pane (child 96, made when missing); create parameter {kind, record}.
    GM_POPUP_UNLOCK_BLURB = 1,
    // The agent dialogue panel that event 0x1000000c queues in "NpcDialogue1" or
    // "NpcDialogue2" (children 91/92); create parameter: the event's record.
    GM_POPUP_AGENT_DIALOGUE = 2,
    // The hint panel that event 0x100000de queues in the "Hint" pane (child 94);
    // create parameter: the event's record.
    GM_POPUP_HINT = 3,
    // The promotion notice that events 0x10000142-0x10000144 (modes 0-2) show as
    // child 268; create parameter {mode, the event's record}.
    GM_POPUP_PROMOTION = 4,
    GM_POPUPS = 5,
};
