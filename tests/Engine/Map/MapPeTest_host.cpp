// Without the path-finding library (no library loads in a host build) a
// bridge has no mesh whatever the chunk holds, and a map with a PathEngine
// chunk answers from its own path data.
#include "Engine/Map/MapPe.h"
#include "Engine/Map/MapQuery.h"
#include "MapTestFixture.h"
#include "PathTestFixture.h"

namespace {

class MapPeHostTest : public MapTest {};

TEST_F(MapPeHostTest, NoLibraryKeepsTheMapsOwnPathData) {
    const std::vector<uint8_t> mesh = PathFixtureBytes("mesh.tok");
    const uint8_t junk[] = {1, 2, 3};
    for (const auto& [data, size] :
         {std::pair{mesh.data(), uint32_t(mesh.size())}, std::pair{junk, uint32_t(sizeof(junk))},
          std::pair{static_cast<const uint8_t*>(nullptr), 0u}}) {
        PeObject* pe = PeImport(data, size);
        ASSERT_NE(pe, nullptr);
        EXPECT_EQ(PeHasMesh(pe), 0u);
        PeDestroy(pe);
    }
    PeDestroy(nullptr);

    const std::u16string name = Put(0x7101, PathFixtureBytes("bands-pe.map"), 1);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    EXPECT_EQ(MapLogCount("failed to load"), 0);
    ASSERT_NE(MapGetCurrent()->pathEngine, nullptr);
    // The own path data: around the hole's corner at y 700, ending on the target.
    const PathPoint from = {750, 800, 0, nullptr}, to = {750, 400, 0, nullptr};
    PathPoint out[16];
    uint32_t n = 0;
    MapFindPath(&from, &to, 10000, 16, &n, out);
    ASSERT_GE(n, 2u);
    EXPECT_EQ(out[0].y, 700.0f);
    EXPECT_EQ(out[n - 1].y, 400.0f);
    // The map's flat terrain (at -100), not the mesh's heights.
    const MapPoint p = {100, 100, 0};
    EXPECT_EQ(MapGetAltitude(&p, 0.0f), -100.0f);
}

}  // namespace
