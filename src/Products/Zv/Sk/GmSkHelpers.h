#pragma once
// The skill helpers every window that shows or uses a skill calls: the
// formatting of scaled values and times, and the use of a bar slot with the
// choice of its target. They keep no state; texts live in the text store's
// temporary buffers until the end of the drawn frame.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"

// The text ids the helpers build with.
enum : uint32_t {
    GM_SK_TEXT_EMPTY = 1,
    GM_SK_TEXT_NUMBER = 4,   // tag 1
    GM_SK_TEXT_LITERAL = 8,  // tag 7
    GM_SK_TEXT_RANGE = 859,  // tags 1 and 2
};

// One scaled value (low at level 0, high at level 15) at levels a and b into
// the caller's array: one number when both levels give the same value, else
// the range; green when the value scales at all.
void GmSkFormatScaledValue(Array<char16_t>& out, uint32_t low, uint32_t high, uint32_t levelA,
                           uint32_t levelB);
// A time of at least 0 seconds in quarters: the whole part, then the quarter,
// half or three-quarter sign; any positive time shows at least a quarter.
EncodedText GmSkFormatQuarters(float seconds);
// The text id of the skill's type line, 1 when it shows none; the plain
// form drops the elite and variant lines.
uint32_t GmSkGetTypeTextId(uint32_t skillId, uint32_t plain);
EncodedText GmSkGetTypeText(uint32_t skillId);
// The name of the attribute the skill scales with, text 1 for none.
EncodedText GmSkGetAttributeText(uint32_t skillId);
// The full skill text with each scaled value at levels a and b.
EncodedText GmSkBuildDescription(uint32_t skillId, uint32_t levelA, uint32_t levelB,
                                 uint32_t concise);
// Each scaled value as its range from level 0 to 12 (15 for a title-linked skill).
EncodedText GmSkGetDescriptionRange(uint32_t skillId, uint32_t concise);
EncodedText GmSkGetDescription(uint32_t skillId);
EncodedText GmSkGetDescriptionAtLevel(uint32_t skillId, uint32_t level);
float GmSkGetActivation(uint32_t skillId);
// The agent's level in what the skill scales with (an attribute or a title).
uint32_t GmSkGetAttributeLevel(uint32_t skillId, uint32_t agentId);
// Whether the skill may be used and placed on the current map (skill 0: yes).
uint32_t GmSkIsAllowed(uint32_t skillId);
// Uses the skill in slot (below 8) of the controlled agent's bar on the
// selection, the agent itself or the automatic target (which then becomes the
// selection), in that order of preference.
void GmSkUseSlot(uint32_t agentId, uint32_t slot);
