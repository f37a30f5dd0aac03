#pragma once
// A quest giver's quest with two tasks, and the mission of the area where
// they are done (docs/game-protocol.md, 0x2c8-0x2cf and 0x2d7-0x2d8).
//
// The giver, an NPC of the dialogue service, offers the quest on the first
// page of its dialogue; the answer that leads to its acceptance page takes it
// (0x2c8, 0x2c9, its marker 0x2ca by the first target, 0x2cb). Each target
// monster killed advances the first task's counter and the found item the
// second's (0x2c9 again, with the task's text). With both done the marker
// moves to the giver, whose dialogue then ends the quest: 0x2cc, the reward
// (experience and gold through onReward), 0x2cf. On the giver's map a map
// marker with the giver's name stands where the giver does until then (and
// is taken off when the player enters another map: markers are the map's).
//
// The mission: on the area's map an objective (0x2cd) counts the targets
// killed there, with the map's counters (0x2d7 {killed, left}); the last
// one completes it (0x2cd done, 0x2d7, 0x2d8 with its reward).
//
//   TsQuestBook book;                       // kept by the owner across maps
//   CTsQuestGiver quest(&book, &npc);       // settings below, before Enter
//   world.AddService(&quest);
//   fight.onKill = ... quest.OnKill(world, agent) ...;

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TsItems.h"
#include "TsNpc.h"
#include "TsWorld.h"

// What the player has done of the quest, kept across maps.
struct TsQuestBook {
    bool taken = false, done = false, found = false;
    bool markerShown = false;      // the giver's map marker stands on the client's map
    std::vector<uint32_t> killed;  // the target monsters killed for it
};

class CTsQuestGiver : public ITsWorldService {
public:
    CTsQuestGiver(TsQuestBook* book, CTsNpc* npc) : m_book(book), m_npc(npc) {}

    // The quest.
    uint32_t questId = 2;
    std::u16string name, group, location;  // encoded
    std::u16string description;            // encoded
    uint32_t giver = 0, giverMap = 0;      // the NPC's agent and its map
    float giverX = 0, giverY = 0;
    uint32_t areaMap = 0;             // where the targets are
    std::vector<uint32_t> targets;    // the monsters to kill
    float targetX = 0, targetY = 0;   // the marker while they are not all dead
    uint32_t itemId = 0;              // the item to bring back
    const CTsItems* items = nullptr;  // the character's items on this map
    // Task texts: {killed}/{targets} and {found}/1 are put in by the service.
    std::u16string killTask = u"Defeat the beasts beyond the gate",
                   itemTask = u"Bring back the wolf's pelt";
    // The giver's map marker (0x2e9) while the quest is not done, with its
    // label (encoded) and icon file; 0x2ea takes it off once done.
    uint32_t giverMarker = 0;  // 0: none
    std::u16string giverLabel;
    uint32_t markerIcon = 0;
    uint32_t rewardExperience = 0, rewardGold = 0;
    std::function<void(CTsWorld&, uint32_t experience, uint32_t gold)> onReward;

    // The giver's dialogue: the offer's two pages (the first offers, the
    // accepting answer leads to the second), the words while it is taken,
    // once it can be ended, and after. The service sets the giver's pages.
    std::vector<TsNpcPage> offer;
    TsNpcPage waiting, ready, after;

    // The mission of areaMap.
    uint32_t objectiveId = 2;
    std::u16string objective = u"Clear the field of its beasts";  // plain
    std::u16string missionTitle;                                  // encoded
    uint32_t missionExperience = 0, missionGold = 0;

    void OnEnter(CTsWorld& world) override;
    void OnTick(CTsWorld& world, uint32_t ms) override;
    // A monster died on this map (the fight's death hook).
    void OnKill(CTsWorld& world, uint32_t agent);

    uint32_t MissionKilled() const { return m_missionKilled; }

private:
    bool pTarget(uint32_t agent) const;
    bool pReady() const;
    std::u16string pTask() const;
    void pSendQuest(CTsWorld& world);
    void pSendDetails(CTsWorld& world);
    void pSendMarker(CTsWorld& world);
    void pSendObjective(CTsWorld& world);
    void pSetPages();
    void pComplete(CTsWorld& world);
    void pRemoveMarker(CTsWorld& world);
    TsQuestBook* m_book;
    CTsNpc* m_npc;
    std::vector<uint32_t> m_missionDead;  // targets killed on this map
    uint32_t m_missionKilled = 0;
    bool m_missionDone = false;
};
