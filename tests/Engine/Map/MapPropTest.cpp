// Props: the packed chunk's expansion with its collision build, the
// expanded chunk's reader, visibility, the occlusion fade, and a map whose
// props arrive packed.
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Base/rtl/Riff.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapPropQuery.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/MapSight.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/PathBuild.h"
#include "Engine/graphics/GrCloth.h"
#include "Engine/graphics/GrCloud.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/MdlPieces.h"
#include "Engine/model/Model.h"
#include "MapTestFixture.h"

#ifndef ZV_PROP_FIXTURES
#error "ZV_PROP_FIXTURES names the folder of the props fixtures"
#endif

namespace {

std::string PropPath(const std::string& name) { return std::string(ZV_PROP_FIXTURES) + "/" + name; }

// A model name list: the names, each with its NUL, then an empty name.
std::u16string NameList(const std::vector<std::u16string>& names) {
    std::u16string out;
    for (const std::u16string& n : names) {
        out += n;
        out.push_back(0);
    }
    out.push_back(0);
    return out;
}

// The hut's archive file: its collision stream is the writer's hut.col.
constexpr FileId kHutId = 0x5502;

// The writer's names: the rock (a path of no file), the hut's archive name
// and a texture.
std::u16string FixtureNames() {
    char16_t hut[4];
    FileMakeName(kHutId, hut);
    return NameList({MapU16(PropPath("rock.mdl")), hut, u"bark.tex"});
}

// The expansion against the writer's: bytes equal, except the f32 fields
// (listed by the writer), which may differ in the last bits of sin and cos.
void ExpectExpanded(const uint8_t* got, size_t gotSize, const std::vector<uint8_t>& want) {
    ASSERT_EQ(gotSize, want.size());
    std::ifstream in(PropPath("props-expanded.floats"));
    std::vector<bool> isFloat(want.size(), false);
    for (uint32_t at; in >> at;)
        for (uint32_t k = 0; k < 4; ++k) isFloat[at + k] = true;
    for (size_t i = 0; i < want.size(); ++i) {
        if (isFloat[i]) {
            float a, b;
            std::memcpy(&a, got + i, 4);
            std::memcpy(&b, want.data() + i, 4);
            EXPECT_NEAR(a, b, 1e-5f * std::max(1.0f, std::fabs(b))) << "f32 at " << i;
            i += 3;
        } else {
            EXPECT_EQ(got[i], want[i]) << "byte " << i;
        }
    }
}

const MapRect kRect = {-6144.0f, -3072.0f, 6144.0f, 3072.0f};

uint32_t gProgressCalls = 0;
float gProgressLast = 0.0f;

}  // namespace

class PropsTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        GrCloudInit();
        GrClothInit();
        gProgressCalls = 0;
        Put(kHutId, MapPropFixture("hut.col"), 11);
        Put(kHutId, {1, 2, 3}, 0);
    }
    void TearDown() override {
        for (Props* p : m_props) PropsDestroy(p);
        m_props.clear();
        MapUnload();
        ModelShutdown();
        ModelFileCacheShutdown();
        MdlTexShutdown();
        GrMatConstShutdown();
        GrClothShutdown();
        GrCloudShutdown();
        MapTest::TearDown();
    }
    Props* Import(const std::vector<uint8_t>& data, const std::u16string& names, uint32_t keep) {
        Props* p = PropsImport(&kRect, uint32_t(data.size()), data.data(), names.c_str(), keep);
        if (p) m_props.push_back(p);
        return p;
    }
    void LoadQuadMap();
    void Frame(const Vector3& eye, const Vector3& target) {
        const Vector3 up{0, -1, 0};
        Vector3 dir{};
        MapUpdate(&eye, &target, 0.25f, &up, &dir);
        Array<HHandle> scene;
        MapDraw(&scene, nullptr, 0.25f, nullptr, nullptr);
        GrDevEndFrame(m_devices[0]);
    }
    std::vector<Props*> m_props;
};

// The packed chunk expands to the writer's expanded form: orientation from
// the angle codes, scale codes 0, 128 and 255, signed outline offsets, the
// records' radius from the model's collision radius, and the blockers, the
// plane-to-prop table and the linked points of the collision build; both
// packed versions give version 17.
TEST_F(PropsTest, BloatMatchesTheWritersExpansion) {
    const std::u16string names = FixtureNames();
    const std::vector<uint8_t> want = MapPropFixture("props-expanded.bin");
    for (const char* packedName : {"props-packed.bin", "props-packed-v17.bin"}) {
        SCOPED_TRACE(packedName);
        const std::vector<uint8_t> packed = MapPropFixture(packedName);
        MsProgress progress;
        MsProgressInit(
            &progress,
            [](uint32_t, uint32_t, float v) {
                ++gProgressCalls;
                gProgressLast = v;
            },
            0);
        gProgressCalls = 0;
        Array<uint8_t> out;
        ASSERT_EQ(
            PropsBloat(uint32_t(packed.size()), packed.data(), names.c_str(), &progress, &out), 1u);
        MsProgressFree(&progress);
        ExpectExpanded(out.Data(), out.Count(), want);
        EXPECT_EQ(gProgressCalls, 3u) << "one step per prop";
        EXPECT_FLOAT_EQ(gProgressLast, 1.0f);
    }
    // The rock's model has no collision stream: logged, radius 0, no points.
    EXPECT_GE(MapLogCount("rock.mdl"), 1);
}

// Malformed packed payloads fail the expansion; a prop index in tags 4 or 6
// beyond the props is damage, not an index to write through.
TEST_F(PropsTest, BloatRefusesDamagedPayloads) {
    const std::u16string names = FixtureNames();
    for (const char* name :
         {"bad-packed-magic.bin", "bad-packed-version.bin", "bad-packed-cut.bin",
          "bad-packed-id-index.bin", "bad-packed-texture-index.bin", "bad-packed-no-end.bin"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> packed = MapPropFixture(name);
        Array<uint8_t> out;
        EXPECT_EQ(PropsBloat(uint32_t(packed.size()), packed.data(), names.c_str(), nullptr, &out),
                  0u);
    }
    // A model file named by the archive that the archive lacks stops the
    // build with a log line, not a crash.
    const std::u16string missing = NameList({Name(0x4242), Name(0x4242), u"x"});
    const std::vector<uint8_t> packed = MapPropFixture("props-packed.bin");
    Array<uint8_t> out;
    EXPECT_EQ(PropsBloat(uint32_t(packed.size()), packed.data(), missing.c_str(), nullptr, &out),
              0u);
    EXPECT_EQ(MapLogCount("Prop FileExists: 00004242"), 1);
}

// The expanded chunk's props, ids, textures and path tables.
TEST_F(PropsTest, ImportReadsPropsIdsTexturesAndPathTables) {
    const std::u16string names = FixtureNames();
    Props* p = Import(MapPropFixture("props-expanded.bin"), names, 1);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(PropsGetCount(p), 3u);
    EXPECT_EQ(PropsFindById(p, 7), 2u);
    EXPECT_EQ(PropsFindById(p, 9), 1u);
    EXPECT_EQ(PropsFindById(p, 8), PROPS_NO_INDEX);
    // An id sets flag bit 4 unless the prop has bit 2.
    EXPECT_EQ(PropsGetFlags(p, 1), 0x10u);
    EXPECT_EQ(PropsGetFlags(p, 2), 0x04u);
    EXPECT_EQ(PropsGetFlags(p, 0), 0x03u);
    ASSERT_NE(PropsGetTextureName(p, 1), nullptr);
    EXPECT_EQ(std::u16string(PropsGetTextureName(p, 1)), u"bark.tex");
    EXPECT_EQ(PropsGetTextureName(p, 0), nullptr) << "name index 99 is past the list";
    // Not instanced yet: no model name.
    EXPECT_EQ(PropsGetModelName(p, 1), nullptr);

    Array<PropPlacement> placements;
    PropsEnumPlacements(p, &placements);
    ASSERT_EQ(placements.Count(), 3u);
    EXPECT_EQ(placements[0].propId, PROPS_NO_ID);
    EXPECT_EQ(placements[1].propId, 9u);
    EXPECT_EQ(placements[2].propId, 7u);
    EXPECT_EQ(std::u16string(placements[1].name), Name(kHutId));
    // Angle a2 = 64 (a quarter turn) faces +x; scale code 255 is 1.992218.
    EXPECT_NEAR(placements[2].forward.x, 1.0f, 1e-6f);
    EXPECT_NEAR(placements[2].forward.y, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(placements[2].scale, 1.99221802f);
    EXPECT_FLOAT_EQ(placements[1].scale, 1.00390625f);
    EXPECT_FLOAT_EQ(placements[0].scale, 0.0078125f);
    EXPECT_FLOAT_EQ(placements[1].position.z, -5.0f);

    // Path tables, kept: the writer's collision build (python) gives 19
    // blockers, planes 1, 2 -> prop 1 and 3, 4 -> prop 2, and two linked pairs.
    uint32_t count = 0;
    const uint16_t* owners = PropsGetPathIndices(p, &count);
    ASSERT_EQ(count, 5u);
    const uint16_t wantOwners[5] = {0, 1, 1, 2, 2};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(owners[i], wantOwners[i]) << i;
    Array<PathingRecord> blockers;
    Array<Vector2> points;
    PropsGetPathBlockers(p, &blockers, &points);
    ASSERT_EQ(blockers.Count(), 19u);
    EXPECT_EQ(blockers[0].x, 500.0f);
    EXPECT_EQ(blockers[0].flags, 2u) << "the last outline point ends it";
    EXPECT_EQ(blockers[4].flags, 4u) << "a linked point";
    EXPECT_EQ(blockers[4].portalId, 1u);
    EXPECT_EQ(blockers[7].portalId, 2u) << "the second hut's links follow the first's";
    EXPECT_EQ(blockers[7].otherPlane, 3u);
    ASSERT_EQ(points.Count(), 4u);
    EXPECT_EQ(points[1].y, 2100.0f);

    // Without keep the path tables stay empty.
    Props* q = Import(MapPropFixture("props-expanded.bin"), names, 0);
    ASSERT_NE(q, nullptr);
    PropsGetPathIndices(q, &count);
    EXPECT_EQ(count, 0u);
    Array<PathingRecord> none;
    Array<Vector2> nonePoints;
    PropsGetPathBlockers(q, &none, &nonePoints);
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_EQ(nonePoints.Count(), 0u);

    // The empty payload.
    Props* e = Import(MapPropFixture("props-empty.bin"), names, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(PropsGetCount(e), 0u);
}

TEST_F(PropsTest, ImportRefusesDamagedPayloads) {
    const std::u16string names = FixtureNames();
    for (const char* name :
         {"bad-props-magic.bin", "bad-props-version.bin", "bad-props-cut.bin", "bad-props-name.bin",
          "bad-props-id-index.bin", "bad-props-texture-index.bin", "bad-props-texture-byte.bin",
          "bad-props-no-end.bin", "bad-props-scale.bin", "bad-props-scale-nan.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Import(MapPropFixture(name), names, 1), nullptr);
    }
    // Records without a name list name no model.
    EXPECT_EQ(Import(MapPropFixture("props-expanded.bin"), u"", 0), nullptr);
}

// A map without props data still gets an empty prop set, unless its rectangle
// is one the partition cannot take (256 cells of 1536 units or more, or not
// finite): the map file is damaged, and the map goes on without props.
TEST_F(PropsTest, EmptySetNeedsAUsableRectangle) {
    Props* empty = PropsCreate(&kRect);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(PropsGetCount(empty), 0u);
    PropsDestroy(empty);
    const float wide = 256.0f * 1536.0f;
    const MapRect bad[] = {{0.0f, 0.0f, wide, 100.0f},
                           {0.0f, 0.0f, 100.0f, wide},
                           {0.0f, 0.0f, std::nanf(""), 100.0f},
                           {10.0f, 0.0f, 0.0f, 100.0f}};
    for (const MapRect& r : bad) EXPECT_EQ(PropsCreate(&r), nullptr) << r.maxX << " " << r.maxY;
}

// Visible lists: partition props in range once each, then the always-visible
// ones; the range decides which cells are looked at.
TEST_F(PropsTest, VisibleListsFollowTheRange) {
    Props* p = Import(MapPropFixture("props-expanded.bin"), FixtureNames(), 0);
    ASSERT_NE(p, nullptr);
    MapVisSetAllVisible();
    struct Case {
        Vector3 eye;
        float range;
        std::vector<uint32_t> want;
    };
    // Prop 1 at (1000, 2000) lies in cell column 4 ((1000 + 6144) / 1536),
    // prop 2 at (3000, 1000) in column 5 only (radius 200); prop 0 is
    // always visible. Range 1000 takes one cell each way: columns 3 and 4.
    const Case cases[] = {
        {{1000, 2000, -100}, 30000.0f, {1, 2, 0}},
        {{1000, 2000, -100}, 1000.0f, {1, 0}},
        {{4500, 1000, -100}, 1000.0f, {2, 0}},  // columns 5 and 6
        {{-100000, 2000, -100}, 1000.0f, {0}},  // clamped to the map's left edge
    };
    for (const Case& c : cases) {
        const Vector3 focus = {c.eye.x, c.eye.y + 100.0f, 0.0f};
        PropsUpdateVisible(p, &c.eye, &focus, c.range);
        Array<uint32_t> a, b;
        PropsGetVisible(p, &a, &b);
        std::vector<uint32_t> got(a.Data(), a.Data() + a.Count());
        EXPECT_EQ(got, c.want) << "eye x " << c.eye.x << " range " << c.range;
        std::vector<uint32_t> gotB(b.Data(), b.Data() + b.Count());
        EXPECT_EQ(gotB, c.want) << "the water layer is visible too";
    }
}

// A wall between the eye and the focus fades after its 1.5 s delay at 2 a
// second down to 0.2; once clear it waits until its timer is back at 0.5,
// then returns at 4 a second. A wall whose top is 36 never fades, nor does
// one while the fade is off.
TEST_F(PropsTest, OcclusionFadeSteps) {
    struct Case {
        const char* model;
        bool fadeOff;
        std::vector<float> want;  // opacity after each frame of 0.25 s
    };
    // Occluded for 8 frames, then clear for 3. Timer 1.5 runs down over 6
    // frames (1.25 ... 0), then 1 - 0.5 = 0.5, then 0 -> 0.2. Clear: the
    // timer climbs 0.25, 0.5, then 0.2 + 1.0 is capped at 1.0.
    const std::vector<float> fades = {1, 1, 1, 1, 1, 1, 0.5f, 0.2f, 0.2f, 0.2f, 1.0f};
    const std::vector<float> steady(11, 1.0f);
    const Case cases[] = {
        {"wall.mdl", false, fades},
        {"wall-low.mdl", false, steady},
        {"wall.mdl", true, steady},
    };
    FileId id = 0x5100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const std::u16string name = Put(++id, MapPropFixture(c.model), 2);
        Props* p = Import(MapPropFixture("props-wall.bin"), NameList({name}), 0);
        ASSERT_NE(p, nullptr);
        if (c.fadeOff) PropsEnableOcclusionFade(p, 0);
        MapVisSetAllVisible();
        std::vector<float> got;
        for (uint32_t frame = 1; frame <= 11; ++frame) {
            // The wall stands in the plane y = 0 from x = -50 to 50.
            const float x = frame <= 8 ? 0.0f : 400.0f;
            const Vector3 eye = {x, -500.0f, -50.0f}, focus = {x, 500.0f, -50.0f};
            PropsUpdateVisible(p, &eye, &focus, 20000.0f);
            Array<HGrModel> draw, second;
            PropsUpdate(p, 0, 0.25f, frame, &draw, &second);
            EXPECT_GT(draw.Count(), 0u) << "frame " << frame;
            EXPECT_EQ(second.Count(), 0u) << "flag bit 6 is clear";
            got.push_back(PropsGetOpacity(p, 0));
        }
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-5f) << "frame " << i + 1;
        ASSERT_NE(PropsGetModelName(p, 0), nullptr);
        EXPECT_EQ(std::u16string(PropsGetModelName(p, 0)), name);
    }
}

// A view whose eye sits at the focus has no direction: the occlusion test is
// skipped with a log line (no assertion) and the prop keeps its opacity.
TEST_F(PropsTest, EyeAtTheFocusSkipsTheOcclusionTest) {
    const std::u16string name = Put(0x5200, MapPropFixture("wall.mdl"), 2);
    Props* p = Import(MapPropFixture("props-wall.bin"), NameList({name}), 0);
    ASSERT_NE(p, nullptr);
    MapVisSetAllVisible();
    const Vector3 eye = {0.0f, -500.0f, -50.0f};
    PropsUpdateVisible(p, &eye, &eye, 20000.0f);
    Array<HGrModel> draw;
    PropsUpdate(p, 0, 0.25f, 1, &draw, nullptr);
    EXPECT_EQ(PropsGetOpacity(p, 0), 1.0f);
    EXPECT_EQ(MapLogCount("Props: uVec="), 1);
}

// Two full passes of one frame id: the second advances no animation but
// rebuilds the draw list; the always-visible prop is in the lists from the
// import on, and once only after it joined the partition.
TEST_F(PropsTest, SecondPassOfAFrameRebuildsTheDrawList) {
    const std::u16string name = Put(0x5300, MapPropFixture("wall.mdl"), 2);
    Props* p = Import(MapPropFixture("props-wall-always.bin"), NameList({name}), 0);
    ASSERT_NE(p, nullptr);
    const Vector3 eye = {400.0f, -500.0f, -50.0f}, focus = {400.0f, 500.0f, -50.0f};
    // Before its first instancing the prop is in no partition cell.
    PropsUpdateVisible(p, &eye, &focus, 20000.0f);
    Array<uint32_t> a;
    PropsGetVisible(p, &a, nullptr);
    ASSERT_EQ(a.Count(), 1u);
    Array<HGrModel> first, second;
    PropsUpdate(p, 0, 0.25f, 7, &first, nullptr);
    PropsUpdate(p, 0, 0.25f, 7, &second, nullptr);
    EXPECT_GT(first.Count(), 0u);
    EXPECT_EQ(first.Count(), second.Count());
    EXPECT_EQ(PropsFindById(p, 5), 0u);
    // Instanced, it is in the partition too, yet listed (and drawn) once.
    MapVisSetAllVisible();
    PropsUpdateVisible(p, &eye, &focus, 20000.0f);
    Array<uint32_t> again, againB;
    PropsGetVisible(p, &again, &againB);
    EXPECT_EQ(again.Count(), 1u);
    EXPECT_EQ(againB.Count(), 1u);
    Array<HGrModel> third;
    PropsUpdate(p, 0, 0.25f, 8, &third, nullptr);
    EXPECT_EQ(third.Count(), first.Count());
}

// A packed map's props expand into stream 1 as the map arrives; the loaded
// map's line of sight is blocked by the hut's box piece, and its props are
// drawn.
TEST_F(PropsTest, PackedMapExpandsPropsAndSightIntoStreamOne) {
    const std::vector<uint8_t> packed = MapPropFixture("props-packed.map");
    const FileId id = 0x5400;
    const std::u16string name = Put(id, packed, 0);
    ASSERT_EQ(MapBloat(id, uint32_t(packed.size()), packed.data(), nullptr, nullptr, 0), 1u);
    const std::vector<uint8_t> stream1 = Get(id, 1);
    ASSERT_FALSE(stream1.empty());
    HRiff riff = RiffOpen(RIFF_FLAG_BORROWED, uint32_t(stream1.size()), stream1.data());
    ASSERT_NE(riff, nullptr);
    uint32_t size = 0;
    const uint8_t* props =
        RiffLockChunk(riff, MapChunkKeyData(MAP_STAGE_BLOATED, MAP_CHUNK_PROPS), &size);
    ASSERT_NE(props, nullptr);
    ExpectExpanded(props, size, MapPropFixture("props-expanded.bin"));
    RiffUnlockChunk(riff, MapChunkKeyData(MAP_STAGE_BLOATED, MAP_CHUNK_PROPS));
    HandleClose(riff);

    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    Map* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->props, nullptr);
    EXPECT_EQ(PropsGetCount(map->props), 3u);
    ASSERT_NE(map->sight, nullptr);
    // Two huts carry the box piece; the rock has no collision stream.
    EXPECT_EQ(StGetBlockerCount(static_cast<StHandle*>(map->sight)), 2u);
    // The first hut: world = 1.00390625 x local + (1000, 2000, -5); its box
    // x in [-10, 10] starts at x = 1000 - 10.0390625. From x = 900 to 1100
    // the segment enters at (989.9609 - 900) / 200 = 0.4498.
    const Vector3 from = {900.0f, 2000.0f, -10.0f}, to = {1100.0f, 2000.0f, -10.0f};
    float fraction = 2.0f;
    EXPECT_EQ(MapTraceRay(&from, &to, 8, &fraction, 0.0f), 1u);
    EXPECT_NEAR(fraction, 0.44980469f, 1e-5f);
    // Beside the hut nothing is hit.
    const Vector3 from2 = {900.0f, 2100.0f, -10.0f}, to2 = {1100.0f, 2100.0f, -10.0f};
    fraction = 2.0f;
    EXPECT_EQ(MapTraceRay(&from2, &to2, 8, &fraction, 0.0f), 0u);
    // The prop's id switches its blocker: the box piece carries no state
    // bits, so it blocks in every state.
    StSetBlockerState(static_cast<StHandle*>(map->sight), 9, 2);
    fraction = 2.0f;
    EXPECT_EQ(MapTraceRay(&from, &to, 0, &fraction, 0.0f), 1u);
}

// A packed map whose name list leaves the content folders (a drive, a climb,
// a share) is refused as it arrives (its expansion fails), each with its log
// line.
TEST_F(PropsTest, MapsNamingFilesOutsideTheContentFoldersAreRefused) {
    FileId id = 0x5410;
    for (const char* tag : {"drive", "up", "share"}) {
        SCOPED_TRACE(tag);
        const std::vector<uint8_t> packed =
            MapPropFixture(std::string("props-escape-") + tag + ".map");
        Put(id, packed, 0);
        const int before = MapLogCount("leaves the content folders");
        EXPECT_EQ(MapBloat(id, uint32_t(packed.size()), packed.data(), nullptr, nullptr, 0), 0u);
        EXPECT_EQ(MapLogCount("leaves the content folders"), before + 1);
        EXPECT_TRUE(Get(id, 1).empty());
        ++id;
    }
}

// The bounding cylinder of the wall (radius 60, top 72, bottom 0, scale 1 at
// the origin: z from -72 to 0) against segments, and the ray against the
// models it drew in the latest full pass.
TEST_F(PropsTest, CylinderAndModelIntersection) {
    const std::u16string name = Put(0x5500, MapPropFixture("wall.mdl"), 2);
    Props* p = Import(MapPropFixture("props-wall.bin"), NameList({name}), 0);
    ASSERT_NE(p, nullptr);
    MapVisSetAllVisible();
    const Vector3 eye = {0.0f, -500.0f, -50.0f}, focus = {0.0f, 500.0f, -50.0f};
    PropsUpdateVisible(p, &eye, &focus, 20000.0f);
    Array<HGrModel> draw;
    PropsUpdate(p, 0, 0.25f, 1, &draw, nullptr);
    struct Case {
        Vector3 start, direction;
        float distance;
        uint32_t hit;
        float after;
    };
    const Case cases[] = {
        {{-100, 0, -10}, {1, 0, 0}, 200.0f, 1, 40.0f},      // enters at x = -60
        {{-100, 0, -80}, {1, 0, 0}, 200.0f, 0, 0.0f},       // above the top
        {{-100, 0, 10}, {1, 0, 0}, 200.0f, 0, 0.0f},        // below the bottom
        {{-100, 100, -10}, {1, 0, 0}, 200.0f, 0, 0.0f},     // beside it
        {{-100, 0, -100}, {1, 0, 0.5f}, 200.0f, 1, 40.0f},  // enters above the top, leaves inside
        {{-60.01f, 0, -10}, {1, 0, 0}, 0.05f, 0, 0.0f},     // below 0.1: never a hit
    };
    for (const Case& c : cases) {
        float d = c.distance;
        EXPECT_EQ(PropsTestBounds(p, 0, &c.start, &c.direction, &d), c.hit)
            << c.start.x << "," << c.start.y << "," << c.start.z;
        if (c.hit) {
            EXPECT_NEAR(d, c.after, 0.1f);
        }
    }
    // The wall's drawn model: from the eye along +y it is 500 away.
    const Vector3 along = {0.0f, 1.0f, 0.0f};
    float d = 1000.0f;
    EXPECT_EQ(PropsIntersectModels(p, 0, &eye, &along, &d), 1u);
    EXPECT_NEAR(d, 500.0f, 0.01f);
    const Vector3 aside = {400.0f, -500.0f, -50.0f};
    d = 1000.0f;
    EXPECT_EQ(PropsIntersectModels(p, 0, &aside, &along, &d), 0u);
    // A later full pass without the prop: its models are no longer hit.
    const Vector3 far = {3000.0f, 3000.0f, -50.0f}, farFocus = {3000.0f, 2900.0f, 0.0f};
    PropsUpdateVisible(p, &far, &farFocus, 100.0f);
    Array<HGrModel> none;
    PropsUpdate(p, 0, 0.25f, 2, &none, nullptr);
    d = 1000.0f;
    EXPECT_EQ(PropsIntersectModels(p, 0, &eye, &along, &d), 0u);
}

// The debug display cycles 6, 0, 1, ..., 6, 0; mode 5 sets the model's
// debug flag to 2 and leaving it clears the flag.
TEST_F(PropsTest, DebugModeCycles) {
    const std::u16string name = Put(0x5501, MapPropFixture("wall.mdl"), 2);
    Props* p = Import(MapPropFixture("props-wall-always.bin"), NameList({name}), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PropsGetDebugMode(p), 6u);
    const Vector3 eye = {0.0f, -500.0f, -50.0f}, focus = {0.0f, 500.0f, -50.0f};
    PropsUpdateVisible(p, &eye, &focus, 20000.0f);
    HModel m = PropsGetModel(p, 0);
    ASSERT_NE(m, nullptr);
    const uint32_t wantFlag[8] = {0, 0, 0, 0, 0, 2, 0, 0};
    for (uint32_t i = 0; i < 8; ++i) {
        PropsCycleDebugMode(p);
        EXPECT_EQ(PropsGetDebugMode(p), i % 7) << i;
        EXPECT_EQ(ModelGetDebugFlag(m), wantFlag[i]) << "mode " << i % 7;
    }
    HandleClose(m);
}

// The writer's one-prop map (the quad at (0, 0, 20), file 0x5600) expanded
// and loaded.
void PropsTest::LoadQuadMap() {
    const FileId model = 0x5600, id = 0x5601;
    const std::vector<uint8_t> quad = MapPropFixture("quad.mdl");
    Put(model, quad, 0);
    Put(model, quad, 2);
    Put(model, MapPropFixture("hut.col"), 11);
    const std::vector<uint8_t> packed = MapPropFixture("props-quad.map");
    const std::u16string name = Put(id, packed, 0);
    ASSERT_EQ(MapBloat(id, uint32_t(packed.size()), packed.data(), nullptr, nullptr, 0), 1u);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    ASSERT_NE(MapGetCurrent(), nullptr);
    ASSERT_NE(MapGetCurrent()->props, nullptr);
}

// Through the map: a cinematic switches the props' occlusion fade off, its
// end switches it on again; the map's frame step and draw run the props.
TEST_F(PropsTest, CinematicHoldsTheFadeThroughTheMap) {
    ASSERT_NO_FATAL_FAILURE(LoadQuadMap());
    Map* map = MapGetCurrent();
    // The line from (0, -30, 0) to (0, 30, 40) passes the quad at (0, 0, 20).
    const Vector3 eye{0, -30, 0}, target{0, 30, 40}, up{0, -1, 0};
    auto frames = [&](uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            Vector3 dir{};
            MapUpdate(&eye, &target, 0.25f, &up, &dir);
            Array<HHandle> scene;
            MapDraw(&scene, nullptr, 0.25f, nullptr, nullptr);
            EXPECT_GE(scene.Count(), 1u);
            GrDevEndFrame(m_devices[0]);
        }
    };
    MapBeginCinematic();
    frames(10);
    EXPECT_EQ(PropsGetOpacity(map->props, 0), 1.0f) << "no fade during a cinematic";
    MapEndCinematic();
    // 1.5 s of delay (6 frames), then 0.5 and 0.2.
    frames(8);
    EXPECT_NEAR(PropsGetOpacity(map->props, 0), 0.2f, 1e-5f);
}

// The facade's prop calls: a pick through the drawn quad, ids that no prop
// carries, the model name once instanced.
TEST_F(PropsTest, FacadePicksPropsAndIgnoresUnknownIds) {
    ASSERT_NO_FATAL_FAILURE(LoadQuadMap());
    EXPECT_EQ(MapGetPropModelName(0), nullptr) << "not instanced before a frame";
    const Vector3 eye{0, -50, -30}, target{0, 0, 20};
    Frame(eye, target);
    ASSERT_NE(MapGetPropModelName(0), nullptr);
    EXPECT_EQ(std::u16string(MapGetPropModelName(0)), Name(0x5600));
    // From (0, -50, -30) toward (0, 0, 20): the quad is sqrt(50^2 + 50^2) away.
    const float r = std::sqrt(0.5f);
    const Vector3 toward{0, r, r};
    float distance = 1000.0f;
    uint32_t index = 99;
    EXPECT_EQ(MapPickProp(&eye, &toward, &distance, &index), 1u);
    EXPECT_EQ(index, 0u);
    EXPECT_NEAR(distance, 70.7107f, 0.01f);
    // Level with the quad's plane below it: the cylinder, not the quad.
    const Vector3 level{0, 1, 0};
    distance = 1000.0f;
    EXPECT_EQ(MapPickProp(&eye, &level, &distance, &index), 0u);
    // Ids that no prop carries change nothing and do not fail.
    const float color[5] = {1, 1, 0, 1, 1};
    MapPropSetColor(4242, color);
    MapPropSetSequence(4242, 1, 0);
    MapPropResetTexture(4242, 2);
    MapSetSightBlockerState(4242, 1);
    MapSetPropPathEnabled(4242, 0, 0);
    MapPropsCycleDebugMode();
    EXPECT_EQ(PropsGetDebugMode(MapGetCurrent()->props), 0u);
}
