#pragma once
// The help guide's history: the maps entered (map id below 877 with its
// instance type, at most 5) and the skills seen (skill id below 3410, at most
// 18), each most recent first. It lives as long as the in-game UI context.
// A change broadcasts 0x10000192 (maps) or 0x10000193 (skills). Every call
// but create asserts that the history exists.

#include <cstdint>

constexpr uint32_t HELP_GUIDE_EVENT_MAPS = 0x10000192;
constexpr uint32_t HELP_GUIDE_EVENT_SKILLS = 0x10000193;
constexpr uint32_t HELP_GUIDE_MAP_LIMIT = 5;
constexpr uint32_t HELP_GUIDE_SKILL_LIMIT = 18;

struct HelpGuideMapRecord {
    uint32_t mapId;
    uint32_t instanceType;  // 0 outpost, 1 explorable area or mission
};

void HelpGuideHistoryCreate();
void HelpGuideHistoryDestroy();
void HelpGuideHistoryClear();
bool HelpGuideHistoryExists();
void HelpGuideNoteMap(uint32_t mapId, uint32_t instanceType);
void HelpGuideNoteSkill(uint32_t skillId);
// The records, most recent first (index below the count).
uint32_t HelpGuideMapCount();
HelpGuideMapRecord HelpGuideMapAt(uint32_t index);
uint32_t HelpGuideSkillCount();
uint32_t HelpGuideSkillAt(uint32_t index);
