#pragma once
// The map tests' fixture over the recording terrain and zones: each test
// starts with a fresh recorder and ends with every terrain and zones object
// destroyed.

#include "../MapTestFixture.h"
#include "MapStandIn.h"

class MapStandInTest : public MapTest {
protected:
    void TearDown() override {
        MapTest::TearDown();
        size_t terrains = 0, zones = 0;
        MapStandInReset(&terrains, &zones);
        EXPECT_EQ(terrains, 0u) << "a terrain was not destroyed";
        EXPECT_EQ(zones, 0u) << "zones were not destroyed";
    }
    static MapStandIn& StandIn() { return MapStandInGet(); }
};
