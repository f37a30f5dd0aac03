/*
 * Runs one quest and one area mission from three world events: entering a map, a kill and a tick.
 * The quest's progress lives in the owner's TsQuestBook and so outlasts a map, while the mission's
 * counters are members that start anew on each entry. Kills and the found item change the book;
 * pReady then decides where the marker stands, which pages the giver holds and whether a tick may
 * complete the quest. pSetPages runs again after each change of taken, found, killed or done, to
 * keep the dialogue in step.
 */
#include "TsSocialQuest.h"

#include <algorithm>
#include <cstring>

#include "TsSocial.h"

namespace {

constexpr uint32_t kNameChars = 64, kDescChars = 1024, kTaskChars = 256;
constexpr uint32_t kObjectiveBullet = 1, kObjectiveDone = 2;

// Copies the float's bits unchanged into a message word: 1.0f becomes 0x3F800000, not 1.
uint32_t pBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

std::u16string pNumber(size_t n) {
    std::u16string out;
    const std::string digits = std::to_string(n);
    for (char c : digits) out.push_back(char16_t(c));
    return out;
}

// For log lines only: control and non-ASCII units become '?', so encoded names stay printable.
std::string pAscii(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 128 && c >= 32 ? char(c) : '?');
    return out;
}

}  // namespace

bool CTsQuestGiver::pTarget(uint32_t agent) const {
    return std::find(targets.begin(), targets.end(), agent) != targets.end();
}

// Comparing sizes is enough because OnKill adds a target to the book once. The targets must
// therefore be distinct: an agent listed twice counts twice here but can be killed only once. With
// no item and no targets the quest is ready as soon as it is taken.
bool CTsQuestGiver::pReady() const {
    return m_book->taken && !m_book->done && m_book->killed.size() >= targets.size() &&
           (itemId == 0 || m_book->found);
}

// With 2 of 3 targets killed and an item wanted, the default texts give "Defeat the beasts beyond
// the gate (2/3). Bring back the wolf's pelt (0/1)." before the literal encoding.
std::u16string CTsQuestGiver::pTask() const {
    std::u16string t =
        killTask + u" (" + pNumber(m_book->killed.size()) + u"/" + pNumber(targets.size()) + u").";
    if (itemId) t += u" " + itemTask + u" (" + pNumber(m_book->found ? 1 : 0) + u"/1).";
    return TsSocialLiteral(t);
}

// Also used on entering a map with the quest under way, so details and marker are built from the
// book and show the progress already made.
void CTsQuestGiver::pSendQuest(CTsWorld& world) {
    TsPack q(0x2c8);
    q.Value(questId).Value(0).Value(areaMap);
    q.Text(group, kNameChars).Text(name, kNameChars).Text(location, kNameChars);
    world.Send(q, "0x2c8 quest " + std::to_string(questId));
    pSendDetails(world);
    pSendMarker(world);
    TsPack a(0x2cb);
    a.Value(questId);
    world.Send(a, "0x2cb active quest " + std::to_string(questId));
}

void CTsQuestGiver::pSendDetails(CTsWorld& world) {
    TsPack d(0x2c9);
    d.Value(questId).Value(areaMap).Text(description, kDescChars).Text(pTask(), kTaskChars);
    d.Text(location, kNameChars);
    world.Send(d, "0x2c9 quest " + std::to_string(questId) + " task: " +
                      std::to_string(m_book->killed.size()) + "/" + std::to_string(targets.size()) +
                      " killed, item " + (m_book->found ? "found" : "not found"));
}

void CTsQuestGiver::pSendMarker(CTsWorld& world) {
    // By the targets until the tasks are done, then by the giver.
    const bool back = pReady();
    const float x = back ? giverX : targetX, y = back ? giverY : targetY;
    TsPack mk(0x2ca);
    mk.Value(questId).Value(pBits(x)).Value(pBits(y)).Value(pBits(0.0f)).Value(pBits(0.0f));
    mk.Value(back ? giverMap : areaMap);
    world.Send(mk, "0x2ca quest " + std::to_string(questId) + " marker at (" +
                       std::to_string(int(x)) + ", " + std::to_string(int(y)) + ")");
}

// At 2 of 3 kills the flags are 1 and the counters {2, 1}; at 3 of 3 the flags are 1 | 2 = 3 and
// the counters {3, 0}. The subtraction can't wrap, since only distinct targets are counted.
void CTsQuestGiver::pSendObjective(CTsWorld& world) {
    const bool done = m_missionKilled >= targets.size();
    TsPack o(0x2cd);
    o.Value(objectiveId).Value(kObjectiveBullet | (done ? kObjectiveDone : 0));
    o.Text(TsSocialLiteral(objective + u" (" + pNumber(m_missionKilled) + u"/" +
                           pNumber(targets.size()) + u")"),
           kTaskChars);
    world.Send(o, "0x2cd objective " + std::to_string(objectiveId) + " " +
                      std::to_string(m_missionKilled) + "/" + std::to_string(targets.size()));
    TsPack c(0x2d7);
    c.Value(m_missionKilled).Value(uint32_t(targets.size()) - m_missionKilled);
    world.Send(c, "0x2d7 map counters " + std::to_string(m_missionKilled) + " reached, " +
                      std::to_string(targets.size() - m_missionKilled) + " left");
}

// An offer of fewer than two pages leaves the giver's own dialogue alone; the check also guards
// offer[1] below.
void CTsQuestGiver::pSetPages() {
    if (!m_npc || offer.size() < 2) return;
    for (TsNpcPerson& n : m_npc->npcs) {
        if (n.agent != giver) continue;
        // The second page stays the acceptance page, so that its answer
        // still ends the dialogue after the quest is taken.
        if (!m_book->taken)
            n.pages = offer;
        else if (m_book->done)
            n.pages = {after, offer[1]};
        else if (pReady())
            n.pages = {ready, offer[1]};
        else
            n.pages = {waiting, offer[1]};
    }
}

void CTsQuestGiver::pRemoveMarker(CTsWorld& world) {
    TsPack m(0x2ea);
    m.Value(giverMarker);
    world.Send(m, "0x2ea map marker " + std::to_string(giverMarker) + " removed");
    m_book->markerShown = false;
}

// Mission progress is dropped even when the same map is entered again; the book is not.
void CTsQuestGiver::OnEnter(CTsWorld& world) {
    m_missionDead.clear();
    m_missionKilled = 0;
    m_missionDone = false;
    pSetPages();
    if (m_book->taken && !m_book->done) pSendQuest(world);
    if (giverMarker && world.map.mapId == giverMap && !m_book->done) {
        // Shown on the compass (flag 2) and on unexplored cells too (flag 1).
        TsPack m(0x2e9);
        m.Value(giverMarker).Value(pBits(giverX)).Value(pBits(giverY)).Value(0).Value(0).Value(3);
        m.Value(markerIcon).Text(giverLabel, kNameChars);
        world.Send(m,
                   "0x2e9 map marker " + std::to_string(giverMarker) + ": " + pAscii(giverLabel));
        m_book->markerShown = true;
    } else if (giverMarker && m_book->markerShown) {
        pRemoveMarker(world);
    }
    if (world.map.mapId == areaMap && !targets.empty()) pSendObjective(world);
}

// One kill feeds two separate counts: the mission's, which needs the area map but not the quest,
// and the book's, which needs the quest taken and not done. A target killed before the quest is
// taken advances only the mission.
void CTsQuestGiver::OnKill(CTsWorld& world, uint32_t agent) {
    if (!pTarget(agent)) return;
    world.Log("quest: target " + std::to_string(agent) + " killed");
    if (world.map.mapId == areaMap && !m_missionDone &&
        std::find(m_missionDead.begin(), m_missionDead.end(), agent) == m_missionDead.end()) {
        m_missionDead.push_back(agent);
        m_missionKilled = uint32_t(m_missionDead.size());
        pSendObjective(world);
        if (m_missionKilled == targets.size()) {
            // Set before the reward is paid, so no later kill on this visit can pay it again.
            m_missionDone = true;
            if (onReward) onReward(world, missionExperience, missionGold);
            TsPack d(0x2d8);
            d.Text(missionTitle, kNameChars).Value(missionExperience).Value(missionGold);
            world.Send(d, "0x2d8 mission completed: " + pAscii(missionTitle));
        }
    }
    if (!m_book->taken || m_book->done) return;
    if (std::find(m_book->killed.begin(), m_book->killed.end(), agent) != m_book->killed.end())
        return;
    m_book->killed.push_back(agent);
    pSendDetails(world);
    // Until the tasks are done the marker already stands by the targets, so it is sent again only
    // when it has to move.
    if (pReady()) pSendMarker(world);
    pSetPages();
}

// Setting done first makes pReady false, so the next tick can't complete the quest and pay twice,
// and lets pSetPages choose the closing words.
void CTsQuestGiver::pComplete(CTsWorld& world) {
    m_book->done = true;
    TsPack r(0x2cc);
    r.Value(questId);
    world.Send(r, "0x2cc quest " + std::to_string(questId) + " removed: done");
    if (giverMarker && m_book->markerShown) pRemoveMarker(world);
    if (onReward) onReward(world, rewardExperience, rewardGold);
    TsPack c(0x2cf);
    c.Text(name, kNameChars).Value(rewardExperience).Value(rewardGold);
    world.Send(c, "0x2cf quest completed: " + std::to_string(rewardExperience) + " experience, " +
                      std::to_string(rewardGold) + " gold");
    pSetPages();
}

void CTsQuestGiver::OnTick(CTsWorld& world, uint32_t) {
    // The item, once the character carries it.
    if (m_book->taken && !m_book->done && !m_book->found && itemId && items) {
        for (const TsItemsItem& it : items->Inventory().items)
            if (it.id == itemId) m_book->found = true;
        if (m_book->found) {
            pSendDetails(world);
            if (pReady()) pSendMarker(world);
            pSetPages();
        }
    }
    // Taking and ending the quest both need the giver as the current speaker on its own map.
    if (!m_npc || m_npc->Speaker() != giver || world.map.mapId != giverMap) return;
    if (!m_book->taken && m_npc->Page() == 1) {
        // The accepting answer led to the acceptance page.
        m_book->taken = true;
        pSendQuest(world);
        pSetPages();
        return;
    }
    // Only the first page ends the quest. A player still on the acceptance page, index 1, doesn't
    // complete it there, even if it is ready at once.
    if (m_npc->Page() == 0 && pReady()) pComplete(world);
}
