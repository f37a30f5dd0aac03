/*
 * Keeps the items and bundles lying on the map and moves them between the ground, the character's
 * bags and its hands. Drop adds an entry to m_ground and shows an agent for it; request 70 merely
 * notes that agent in m_picking, and OnTick then walks the character there and completes the
 * pick-up. A plain item goes to CTsItems, while a bundle goes into m_held until request 0x35 lays
 * it down again through Drop.
 */
#include "TsLoot.h"

#include <cmath>
#include <string>

void CTsLoot::OnEnter(CTsWorld& world) {
    // Cleared before the drops below, because Drop appends to m_ground. The id counters run on, so
    // agents of a new entry get new ids.
    m_ground.clear();
    m_picking = 0;
    m_held = TsItemsItem{};
    for (const Lying& b : bundles) Drop(world, b.item, b.x, b.y, true);
}

void CTsLoot::pSendBundle(CTsWorld& world, uint32_t item) {
    TsPack m(0x266);
    m.Value(world.Controlled()).Value(item);
    world.Send(m, "0x266 bundle: agent " + std::to_string(world.Controlled()) + " holds " +
                      std::to_string(item));
}

void CTsLoot::pSendPickUp(CTsWorld& world, uint32_t agent) {
    TsPack m(0x267);
    m.Value(world.Controlled()).Value(agent);
    world.Send(m, "0x267 pick up: agent " + std::to_string(world.Controlled()) + " takes " +
                      std::to_string(agent));
}

void CTsLoot::Drop(CTsWorld& world, const TsItemsItem& item, float x, float y, bool bundle) {
    // The record first: the item agent's view draws the item's model.
    world.Send(TsItemsRecordMsg(item), "0x283 item " + std::to_string(item.id) + " dropped");
    TsWorldAgent a;
    // Two counters with their own bases: by default plain items get 200, 201 and so on, bundles
    // 1000, 1001.
    a.id = bundle ? firstBundleAgent + m_nextBundle++ : firstAgent + m_next++;
    a.kind = kTsAgentKindItem;
    a.key = item.id;
    a.allegiance = 0;
    a.x = x;
    a.y = y;
    a.name = item.name.substr(0, 19);
    // The entry keeps the whole item, since the agent carries just its id and a shortened name;
    // the pick-up hands this copy on.
    m_ground.push_back({a.id, item, bundle});
    world.Appear(a);
}

bool CTsLoot::OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) {
    if (code == 0x35) {
        world.Log("game: <- 0x35 drop the bundle");
        const TsWorldAgent* own = world.Find(world.Controlled());
        if (!m_held.id || !own) {
            world.Log("game:    refused: the character holds no bundle");
            return true;
        }
        // A copy, because m_held is emptied before Drop needs the item.
        const TsItemsItem item = m_held;
        // With the character at (100, 50) and (fx, fy) = (1, 0) the bundle lands at (140, 50).
        const float x = own->x + own->fx * 40.0f, y = own->y + own->fy * 40.0f;
        m_held = TsItemsItem{};
        pSendBundle(world, 0);
        Drop(world, item, x, y, true);
        return true;
    }
    if (code != 70) return false;
    const uint32_t agent = TsWord(message, 4);
    world.Log("game: <- 70 pick up agent " + std::to_string(agent));
    for (const TsLootGround& g : m_ground)
        if (g.agent == agent) {
            m_picking = agent;
            return true;
        }
    world.Log("game:    refused: agent " + std::to_string(agent) + " is no item on the ground");
    return true;
}

void CTsLoot::OnPlayerWalks(CTsWorld& world) {
    if (m_picking)
        world.Log("game:    the walk to item agent " + std::to_string(m_picking) + " ends");
    m_picking = 0;
}

void CTsLoot::OnTick(CTsWorld& world, uint32_t ms) {
    (void)ms;
    if (!m_picking) return;
    TsWorldAgent* own = world.Find(world.Controlled());
    const TsWorldAgent* item = world.Find(m_picking);
    if (!own || !item) {
        m_picking = 0;
        return;
    }
    const float dx = item->x - own->x, dy = item->y - own->y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Beyond reach d is not zero, so the division below holds. With reach 60 and the item 100 away
    // along x, the walk aims at 70, well inside reach.
    if (d > reach) {
        // Toward the point short of the item by half the reach.
        const float tx = item->x - dx / d * reach * 0.5f, ty = item->y - dy / d * reach * 0.5f;
        // A new walk is sent when the character stands still or the target has shifted by more
        // than 1, not on each tick.
        if (!own->walking || std::fabs(own->tx - tx) > 1.0f || std::fabs(own->ty - ty) > 1.0f)
            world.WalkTo(*own, tx, ty);
        return;
    }
    if (own->walking) world.Stop(*own);
    const uint32_t agent = m_picking;
    // Cleared before the outcome is known, so a refusal below is logged once and not repeated
    // every tick.
    m_picking = 0;
    for (size_t i = 0; i < m_ground.size(); ++i) {
        if (m_ground[i].agent != agent) continue;
        if (m_ground[i].bundle) {
            // Into the hands: one bundle at a time.
            if (m_held.id) {
                world.Log("game:    refused: the character holds a bundle already");
                return;
            }
            // Copied before the erase destroys the entry.
            m_held = m_ground[i].item;
            m_ground.erase(m_ground.begin() + long(i));
            pSendPickUp(world, agent);
            world.Leave(agent);
            pSendBundle(world, m_held.id);
            return;
        }
        if (!m_items || !m_items->Inventory().id) {
            world.Log("game:    refused: no inventory for item agent " + std::to_string(agent));
            return;
        }
        // Into the bags first: with full bags nothing is sent and the item stays.
        if (!m_items->Receive(world, m_ground[i].item)) {
            world.Log("game:    refused: the bags are full; item agent " + std::to_string(agent) +
                      " stays");
            return;
        }
        m_ground.erase(m_ground.begin() + long(i));
        pSendPickUp(world, agent);
        world.Leave(agent);
        return;
    }
}
