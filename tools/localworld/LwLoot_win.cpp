/*
 * Rewards kills with experience and a dropped item, and lays out one crate in maps of instance
 * type 1. LwLootWire leaves a handler in the fight that looks up the killed agent's id in a fixed
 * table; an id without a row yields nothing.
 */
#include "LwLoot_win.h"

#include <string>

namespace {

// The experience kind of the points message (0x221).
constexpr uint32_t kPointsExperience = 0;
constexpr uint32_t kModel = 0x3480;  // the content set's item models

struct Spoil {
    uint32_t monster;
    uint32_t experience;
    uint32_t itemId, file, type, value;
    const char16_t* name;
    const char16_t* description;
};
// The wolf (agent 20) and the brute (21) of LwFightAddMonsters.
const Spoil kSpoils[] = {
    {20, 120, 0x4901, kModel + 12, 11, 4, u"Wolf Pelt", u"Crafting material"},
    {21, 300, 0x4902, kModel + 9, 11, 8, u"Stone Shard", u"Crafting material"},
};

}  // namespace

void LwLootWire(CTsFight* fight, CTsLoot* loot, CTsCharSheet* sheet) {
    // The handler holds the bare loot and sheet pointers, so both objects must live as long as it
    // can be called.
    fight->onKill = [loot, sheet](CTsWorld& world, const TsFightMonster& m, float x, float y) {
        for (const Spoil& s : kSpoils) {
            if (s.monster != m.agent) continue;
            sheet->experience += s.experience;
            // The total is raised first, so a wolf killed at 500 experience reports 620, not 120.
            for (const std::vector<uint8_t>& p :
                 sheet->SetPoints(kPointsExperience, sheet->experience)) {
                // The leading 4 bytes go to the pack's constructor and the rest is payload, so
                // each message needs at least 4 bytes.
                TsPack pack(TsWord(p, 0));
                pack.Fixed(p.data() + 4, uint32_t(p.size() - 4));
                world.Send(pack, "0x221 points: experience " + std::to_string(sheet->experience));
            }
            TsItemsItem item;
            item.id = s.itemId;
            item.fileId = s.file;
            item.type = s.type;
            item.typeWord = s.type;
            item.value = s.value;
            item.name = s.name;
            item.description = s.description;
            loot->Drop(world, item, x, y);
        }
    };
}

void LwLootAddBundles(const TsWorldMap& map, CTsLoot* loot) {
    if (map.instanceType != 1) return;
    TsItemsItem crate;
    crate.id = 0x4903;
    crate.fileId = kModel + 11;  // the wood plank's model
    crate.type = 11;
    crate.typeWord = 11;
    crate.name = u"Supply Crate";
    crate.description = u"Carried in both hands";
    // Replaces any bundles already listed; a start of (1000, 1000) puts the crate at (1120, 880).
    loot->bundles = {{crate, map.start[0] + 120.0f, map.start[1] - 120.0f}};
}
