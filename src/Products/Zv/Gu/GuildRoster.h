#pragma once
// The guild roster's rules: the order of the member categories (ranks), the
// header text of a category and the order of members inside one.
//
//   std::sort(rows.begin(), rows.end(), [now](auto* a, auto* b) {
//       return GuildMemberAfter(b, a, now); });

#include <cstdint>

struct GuCliMember;

// Sort key of a member category: 5→0, 4→1, 3→2, 1→3, 2→4, any other→5.
uint32_t GuildMemberCategorySortKey(uint32_t rank);
// The name text of a category: 1 35881, 2 36692, 3 36696, 4 36699, 5 36697, else 100267.
uint32_t GuildMemberCategoryNameText(uint32_t rank);
// Whether member a goes after member b at time now (ms): online ones first,
// by character name; offline ones by the time offline (unit, then count),
// unknown times last, ties by name.
bool GuildMemberAfter(const GuCliMember* a, const GuCliMember* b, uint32_t nowMs);
// Whether a member record from the server may be shown: a rank of 1-5 and
// terminated names. Others are logged and skipped.
bool GuildMemberIsValid(const GuCliMember* m);
