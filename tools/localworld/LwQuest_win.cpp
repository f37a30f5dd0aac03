/*
 * Fills in one quest with its texts, targets and rewards, and ties it to the rest of the world
 * through callbacks. Deaths arrive through the fight's onKill, which is wrapped so that its
 * earlier handler runs first, and the reward goes out through onReward, which updates the sheet
 * and the gold. The giver's figure and dialogue are added on the outpost map alone, while the
 * quest service joins whichever map is running. The world's map must therefore be set before the
 * call.
 */
#include "LwQuest_win.h"

#include <string>
#include <utility>

#include "TsSocial.h"

namespace {

constexpr uint32_t kRowGiver = 5;
constexpr uint32_t kGiverModel = 0x3442;  // the content set's NPC figure
constexpr uint32_t kAllegianceNpc = 6;
constexpr uint32_t kOptionPlain = 0, kOptionButton = 12;
constexpr uint32_t kOutpost = 1, kField = 2;
// The field's beasts (LwFightAddMonsters) and the wolf's pelt (LwLootWire).
constexpr uint32_t kWolf = 20, kBrute = 21, kPelt = 0x4901;
// Offsets from the field's start (-4300, 4300): 700 west and 150 south, which gives (-5000, 4150).
constexpr float kWolfX = -4300.0f - 700.0f, kWolfY = 4300.0f - 150.0f;
constexpr uint32_t kPointsExperience = 0;

std::u16string L(const std::u16string& chars) { return TsSocialLiteral(chars); }

}  // namespace

// The fight's callback keeps a raw pointer to the returned object, so the caller must hold it for
// as long as deaths can be reported.
std::unique_ptr<CTsQuestGiver> LwQuestAdd(CTsWorld& world, std::vector<TsWorldAgent>* agents,
                                          CTsFight* fight, CTsNpc* npc, CTsItems* items,
                                          TsQuestBook* book, CTsCharSheet* sheet) {
    auto q = std::make_unique<CTsQuestGiver>(book, npc);
    q->name = L(u"Wolves at the Gate");
    q->group = L(u"Outpost Errands");
    q->location = L(u"The Field");
    q->description =
        L(u"Warden Orla wants the road beyond the gate safe again: a grey wolf and a stone "
          u"brute roam the field. Bring her the wolf's pelt as proof.");
    q->giver = kLwQuestGiver;
    q->giverMap = kOutpost;
    q->giverX = -330.0f;  // west of the crafter, north of the henchmen
    q->giverY = 800.0f;
    q->areaMap = kField;
    q->targets = {kWolf, kBrute};
    q->targetX = kWolfX;
    q->targetY = kWolfY;
    q->itemId = kPelt;
    q->items = items;
    q->killTask = u"Defeat the grey wolf and the stone brute";
    q->itemTask = u"Bring the wolf's pelt to Warden Orla";
    q->rewardExperience = 800;
    q->rewardGold = 250;
    q->missionTitle = L(u"The Field Cleared");
    q->missionExperience = 200;
    q->objective = u"Clear the field: defeat its beasts";
    const TsNpcAnswer farewell{kOptionButton, kLwQuestFarewell, kTsNpcEnd, L(u"Farewell.")};
    // An answer's third value is the page it leads to, counted from 0: accepting goes to page 1,
    // the second one here. Reordering the pages means changing that number.
    q->offer = {
        {L(u"Beasts prowl the field beyond the gate: a grey wolf and a stone brute. Drive them "
           u"off, and bring me the wolf's pelt."),
         {{kOptionPlain, kLwQuestAccept, 1, L(u"I will do it.")},
          {kOptionButton, kLwQuestFarewell, kTsNpcEnd, L(u"Not now.")}}},
        {L(u"Good. The wolf keeps to the west of the road, the brute to the south. Come back "
           u"to me when it is done."),
         {farewell}}};
    q->waiting = {L(u"The beasts still roam the field, and I have not seen the pelt."), {farewell}};
    q->ready = {L(u"The pelt! The road is safe again. Take this for your trouble."),
                {{kOptionButton, kLwQuestFarewell, kTsNpcEnd, L(u"Thank you.")}}};
    q->after = {L(u"The field is quiet, thanks to you."), {farewell}};
    // Her map marker, with her name, until the quest is done (maptiles.py's icon).
    q->giverMarker = 1;
    q->giverLabel = L(u"Warden Orla");
    q->markerIcon = 0x3608;
    // The reward: experience on the character's sheet (0x221), gold (0x288).
    q->onReward = [sheet, items](CTsWorld& w, uint32_t experience, uint32_t gold) {
        if (experience) {
            // The sum is raised first because the message carries the total, not the gain: 1000 on
            // the sheet and a reward of 800 send 1800.
            sheet->experience += experience;
            for (const std::vector<uint8_t>& m :
                 sheet->SetPoints(kPointsExperience, sheet->experience)) {
                // The message's first word is its code, which starts the pack; the bytes after
                // those 4 follow unchanged.
                TsPack p(TsWord(m, 0));
                p.Fixed(m.data() + 4, uint32_t(m.size() - 4));
                w.Send(p, "0x221 points: experience " + std::to_string(sheet->experience));
            }
        }
        // The item service keeps the new sum, so later purchases start from it.
        if (gold && items) items->SetGoldCarried(w, items->Inventory().goldCarried + gold);
    };
    // The fight's deaths reach the quest, after what they already do.
    CTsQuestGiver* quest = q.get();
    // Taken over before onKill is replaced, or the handlers wired earlier, such as the loot's,
    // would be lost.
    auto before = std::move(fight->onKill);
    fight->onKill = [before, quest](CTsWorld& w, const TsFightMonster& m, float x, float y) {
        // An empty std::function throws when called, and there may have been no earlier handler.
        if (before) before(w, m, x, y);
        quest->OnKill(w, m.agent);
    };
    if (world.map.instanceType == 0 && world.map.mapId == kOutpost) {
        TsWorldAgent a;
        a.id = kLwQuestGiver;
        // The low part is the row number, 0x20000005, and must match the type row pushed below.
        a.key = 0x20000000u + kRowGiver;
        a.allegiance = kAllegianceNpc;
        a.x = q->giverX;
        a.y = q->giverY;
        a.fx = 0.0f;
        a.fy = -1.0f;
        a.level = 15;
        a.name = u"Warden Orla";
        agents->push_back(a);
        TsFightType t{kRowGiver, {}};
        t.words[0] = kGiverModel;
        t.words[4] = 0x10;  // the record's flags: the character talks
        t.words[7] = a.level;
        fight->types.push_back(t);
        npc->npcs.push_back({a.id, q->offer, L(a.name), L(u"Warden Orla looks up from her map.")});
    }
    // Outside the outpost test, so that kills in the field reach a running quest too.
    world.AddService(q.get());
    return q;
}
