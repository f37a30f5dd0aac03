#pragma once
// The chat notices about the player's heroes: attribute points waiting to be
// spent, the notice of hero 16 on its maps and, when the view starts in an
// explorable area, a hero with no skills or no weapon.
//
//   GmHeroNotices(heroId, agentId);  // a hero came into play
//   GmHeroStartNotices();            // the view was created

#include <cstdint>

// The attribute-point notice (chat channel 11) when the hero has at least 10
// free points and more than half of its other point count, and hero 16's
// notice (channel 10) on a map with flag 0x40000.
void GmHeroNotices(uint32_t heroId, uint32_t agentId);
// GmHeroNotices for every active hero; in an explorable area (instance type
// 1) also a notice for a hero whose eight skill slots are empty and one for
// a hero with nothing in equipment slot 0.
void GmHeroStartNotices();
// The hero's name as the notices show it: its agent's name, else the hero
// table row's name text.
const char16_t* GmHeroNoticeName(uint32_t heroId, uint32_t agentId);
