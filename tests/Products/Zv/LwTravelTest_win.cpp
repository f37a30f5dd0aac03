// The local world's travel between its outpost and explorable area, as its
// game server decides it: a travel request (184) to the other map, the
// controlled agent walking into the area's ruined gate or out through the
// outpost's gate, is answered with the map change (0x210); a request for the
// current map or one it does not serve is refused; the unlocked maps (0x212)
// are sent at entry; the explored cells (0x211) at entry and as the walk
// explores more, and they survive the change of map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LwTravel_win.h"
#include "TsWorld.h"

namespace {

struct Sent {
    std::vector<std::vector<uint8_t>> messages;
    std::vector<uint32_t> Codes(uint32_t code) const {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < messages.size(); ++i)
            if (TsWord(messages[i], 0) == code) out.push_back(uint32_t(i));
        return out;
    }
};

std::vector<uint8_t> pRequest(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> m;
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b) m.push_back(uint8_t(w >> (8 * b)));
    return m;
}

// The number of explored cells a 0x211 message carries.
uint32_t pExplored(const std::vector<uint8_t>& m) {
    uint32_t set = 0;
    for (uint32_t k = 0; k < TsWord(m, 12); ++k)
        for (uint32_t v = TsWord(m, 16 + 4 * k); v; v &= v - 1) ++set;
    return set;
}

TEST(LwTravelTest, TheServerSendsTheCharacterBetweenItsMaps) {
    uint32_t explored[LW_TRAVEL_CELL_WORDS] = {};
    Sent sent;
    CTsWorld world([&](const TsPack& m) { sent.messages.push_back(m.Bytes()); }, nullptr);
    ASSERT_TRUE(LwTravelMap(2, &world.map));
    EXPECT_EQ(world.map.mapFile, 0x3A01u);
    EXPECT_EQ(world.map.instanceType, 1u);
    TsWorldMap other;
    EXPECT_FALSE(LwTravelMap(0, &other));
    CLwTravel travel(explored);
    world.AddService(&travel);
    TsWorldAgent own;
    own.id = 10;
    world.Enter(own, {});
    // At entry: the cells around the start, 3 x 3 of them, before 0x204.
    const std::vector<uint32_t> cells = sent.Codes(0x211);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_LT(cells[0], sent.Codes(0x204).at(0));
    EXPECT_EQ(TsWord(sent.messages[cells[0]], 4), 32u);
    EXPECT_EQ(TsWord(sent.messages[cells[0]], 12), 32u);
    EXPECT_EQ(pExplored(sent.messages[cells[0]]), 9u);
    // Both maps are unlocked for the world map's travel: bits 1 and 2.
    const std::vector<uint32_t> unlocked = sent.Codes(0x212);
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_EQ(TsWord(sent.messages[unlocked[0]], 4), 1u);
    EXPECT_EQ(TsWord(sent.messages[unlocked[0]], 8), 0x6u);

    // Travel requests: the current map and an unknown one are refused.
    world.OnMessage(pRequest({184, 2, 0, 1, 0, 1}));
    world.OnMessage(pRequest({184, 7, 0, 1, 0, 1}));
    EXPECT_TRUE(sent.Codes(0x210).empty());
    world.OnMessage(pRequest({184, 1, 0, 1, 0, 1}));
    ASSERT_EQ(sent.Codes(0x210).size(), 1u);
    const std::vector<uint8_t>& change = sent.messages[sent.Codes(0x210)[0]];
    EXPECT_EQ(TsWord(change, 4), 1u);
    EXPECT_EQ(TsWord(change, 8), world.map.district);
    EXPECT_EQ(TsWord(change, 12), world.map.region);

    // Entering the area again, the character walks into the ruined gate at
    // (-5200, 5200) from the start (-4300, 4300): the server sends it to
    // the outpost once, and the walk explored more cells on the way.
    sent.messages.clear();
    world.Enter(own, {});
    TsWorldAgent* a = world.Find(world.Controlled());
    ASSERT_NE(a, nullptr);
    // First across the area to its far corner (96 units a map unit, 32 map
    // units a cell: new cells there), then back to the start and on to the gate.
    a->x = 3000.0f, a->y = -3000.0f;
    world.Tick(50);
    a->x = -4300.0f, a->y = 4300.0f;
    for (int i = 0; i < 60 && sent.Codes(0x210).empty(); ++i) {
        a->x -= 20.0f;
        a->y += 20.0f;
        world.Tick(50);
    }
    ASSERT_EQ(sent.Codes(0x210).size(), 1u) << "the gate did not lead back to the outpost";
    EXPECT_EQ(TsWord(sent.messages[sent.Codes(0x210)[0]], 4), 1u);
    world.Tick(50);
    EXPECT_EQ(sent.Codes(0x210).size(), 1u) << "the map change was sent twice";
    const std::vector<uint32_t> more = sent.Codes(0x211);
    ASSERT_GE(more.size(), 2u);
    EXPECT_GT(pExplored(sent.messages[more.back()]), 9u);

    const uint32_t inArea = pExplored(sent.messages[more.back()]);

    // The outpost, a map and a connection of its own: entered with the cells
    // explored so far and its own around its start.
    sent.messages.clear();
    CTsWorld next([&](const TsPack& m) { sent.messages.push_back(m.Bytes()); }, nullptr);
    ASSERT_TRUE(LwTravelMap(1, &next.map));
    EXPECT_EQ(next.map.mapFile, 0x3A00u);
    EXPECT_EQ(next.map.instanceType, 0u);
    EXPECT_FALSE(next.Walkable(0.0f, -1280.0f)) << "the outpost's south wall";
    EXPECT_TRUE(next.Walkable(0.0f, 1280.0f)) << "the outpost's gate";
    CLwTravel again(explored);
    next.AddService(&again);
    next.Enter(own, {});
    ASSERT_EQ(sent.Codes(0x211).size(), 1u);
    EXPECT_EQ(pExplored(sent.messages[sent.Codes(0x211)[0]]), inArea + 9);

    // Out through the outpost's gate (north wall at 1280, the gate 512 wide)
    // the road leads to the area, once; along the wall inside it does not.
    sent.messages.clear();
    TsWorldAgent* b = next.Find(next.Controlled());
    ASSERT_NE(b, nullptr);
    b->x = 600.0f, b->y = 1200.0f;
    next.Tick(50);
    EXPECT_TRUE(sent.Codes(0x210).empty()) << "inside the wall the outpost is not left";
    b->x = 0.0f;
    for (int i = 0; i < 20 && sent.Codes(0x210).empty(); ++i) {
        b->y += 30.0f;
        next.Tick(50);
    }
    ASSERT_EQ(sent.Codes(0x210).size(), 1u) << "the outpost's gate leads nowhere";
    EXPECT_EQ(TsWord(sent.messages[sent.Codes(0x210)[0]], 4), 2u);
    next.Tick(50);
    EXPECT_EQ(sent.Codes(0x210).size(), 1u);
}

}  // namespace
