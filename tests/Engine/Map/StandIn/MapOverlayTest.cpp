// Ground overlays: their shapes and defaults, and the frame step that
// projects them onto the recording terrain only when they changed.
#include <cmath>

#include "Engine/Map/MapOverlay.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "MapStandInFixture.h"

namespace {

// The recording terrain's decals: each call is recorded; the geometry is a
// small quad whose hash is the bits of the first coordinate handed over,
// plus one.
struct DecalCall {
    bool circle;
    float a[8];
};
std::vector<DecalCall>& Calls() {
    static std::vector<DecalCall> calls;
    return calls;
}

void pDecal(const float* values, uint32_t n, bool circle, HHandle* geometry, uint32_t* hash,
            uint32_t* changed) {
    DecalCall c{circle, {}};
    for (uint32_t i = 0; i < n; ++i) c.a[i] = values[i];
    Calls().push_back(c);
    uint32_t h;
    std::memcpy(&h, &values[0], 4);
    h += 1;  // never the 0 of an overlay without geometry
    *changed = h != *hash;
    if (!*changed) return;
    *hash = h;
    if (*geometry) HandleClose(*geometry);
    const float v[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    const uint16_t ix[6] = {0, 1, 2, 2, 1, 3};
    *geometry = GrGeosetCreate(4, 0x1, v, 6, ix, 0);
}

}  // namespace

class MapOverlayTest : public MapStandInTest {
protected:
    void SetUp() override {
        MapStandInTest::SetUp();
        Calls().clear();
        StandIn().decal = pDecal;
        const std::u16string name = Put(0x1300, MapFixture("basic.map"), 1);
        ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
        const uint32_t size[2] = {4, 4};
        m_texture = GrTextureCreateEmpty(IMG_FORMAT_ARGB8888, size, 0, 0);
    }
    void TearDown() override {
        HandleClose(m_texture);
        MapStandInTest::TearDown();
    }
    HGrTexture m_texture = nullptr;
    // One frame of the map's overlay set; the models it adds.
    std::vector<HHandle> Frame(float elapsed = 0.1f) {
        Array<HHandle> models;
        MapOverlaySetDraw(&MapGetCurrent()->overlays, MapGetCurrent(), elapsed, &models);
        return std::vector<HHandle>(models.Data(), models.Data() + models.Count());
    }
};

// A circle of radius 0.4 is made with radius 1.0; a rectangle half a unit
// wide becomes one unit wide; the layers take the default values.
TEST_F(MapOverlayTest, ShapesAndDefaults) {
    const uint32_t flags[2] = {MAP_OVERLAY_SPIN, 0};
    const uint32_t size[2] = {4, 4};
    const HGrTexture textures[2] = {GrTextureCreateEmpty(IMG_FORMAT_ARGB8888, size, 0, 0),
                                    GrTextureCreateEmpty(IMG_FORMAT_ARGB8888, size, 0, 0)};
    HMapOverlay circle = MapOverlayCreate(2, textures, 0.4f, flags);
    // The layers hold their own references.
    HGrTexture second = MapOverlayGetTexture(circle, 1);
    EXPECT_NE(second, nullptr);
    HandleClose(second);
    for (HGrTexture t : textures) HandleClose(t);
    EXPECT_EQ(MapOverlayGetFlags(circle), uint32_t(MAP_OVERLAY_CIRCLE)) << "not dirty at first";
    EXPECT_FLOAT_EQ(MapOverlayGetBoundingRadius(circle), 1.0f);
    float r[4], s[2];
    MapOverlayGetRect(circle, r);
    EXPECT_EQ(r[0], -1.0f);
    EXPECT_EQ(r[3], 1.0f);
    MapOverlayGetTexScale(circle, s);
    EXPECT_FLOAT_EQ(s[0], 0.5f);
    EXPECT_FLOAT_EQ(s[1], 0.5f);
    EXPECT_EQ(MapOverlayGetColor(circle), 0xFFFFFFFFu);
    const float defaults[7] = {0.5f, 0.0f, 0.5f, 0.1f, 0.0f, 2.0f, 0.7853982f};
    for (uint32_t layer = 0; layer < 2; ++layer)
        for (uint32_t k = 0; k < 7; ++k)
            EXPECT_FLOAT_EQ(MapOverlayGetLayerValue(circle, layer, k), defaults[k]) << k;
    // A scale of one half doubles the texture scale.
    MapOverlaySetScale(circle, 0.5f);
    MapOverlayGetTexScale(circle, s);
    EXPECT_FLOAT_EQ(s[0], 1.0f);
    EXPECT_TRUE(MapOverlayGetFlags(circle) & MAP_OVERLAY_DIRTY);

    const float narrow[4] = {0.0f, 0.0f, 0.5f, 2.0f};
    HMapOverlay rect = MapOverlayCreateRect(narrow, 1, &m_texture, nullptr);
    EXPECT_EQ(MapOverlayGetFlags(rect), 0u);
    MapOverlayGetRect(rect, r);
    EXPECT_EQ(r[2], 1.0f);
    EXPECT_EQ(r[3], 2.0f);
    // Half the diagonal of 1 x 2; texture scale 1 / width and -1 / height.
    EXPECT_FLOAT_EQ(MapOverlayGetBoundingRadius(rect), 0.5f * std::sqrt(5.0f));
    MapOverlayGetTexScale(rect, s);
    EXPECT_FLOAT_EQ(s[0], 1.0f);
    EXPECT_FLOAT_EQ(s[1], -0.5f);
    // The set keeps both in creation order; closing one takes it out.
    ASSERT_EQ(MapGetCurrent()->overlays.list.Count(), 2u);
    HandleClose(circle);
    EXPECT_EQ(MapGetCurrent()->overlays.list.Count(), 1u);
    HandleClose(rect);
    EXPECT_EQ(MapGetCurrent()->overlays.list.Count(), 0u);
}

// The projection is rebuilt only when the position or the direction changed
// (not the fourth position word); an overlay of alpha 0 is neither rebuilt
// nor drawn, and raising the alpha rebuilds it.
TEST_F(MapOverlayTest, ProjectionFollowsChangesOnly) {
    HMapOverlay o = MapOverlayCreate(1, &m_texture, 40.0f, nullptr);
    EXPECT_TRUE(Frame().empty()) << "nothing before a position";
    const float dir[2] = {1.0f, 0.0f};
    PathPoint p = {100.0f, 200.0f, 0, nullptr};
    MapOverlaySetPosition(o, &p, dir);
    std::vector<HHandle> drawn = Frame();
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_TRUE(Calls()[0].circle);
    EXPECT_EQ(Calls()[0].a[0], 100.0f);
    EXPECT_EQ(Calls()[0].a[1], 200.0f);
    EXPECT_EQ(Calls()[0].a[2], 40.0f);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], MapOverlayGetModel(o));
    // The same place again, or only another fourth word: no rebuild.
    MapOverlaySetPosition(o, &p, dir);
    PathPoint other = p;
    other.trapezoid = reinterpret_cast<const Trapezoid*>(0x10);
    MapOverlaySetPosition(o, &other, dir);
    EXPECT_EQ(Frame().size(), 1u);
    EXPECT_EQ(Calls().size(), 1u);
    // Alpha 0: a move is not projected and nothing is drawn.
    MapOverlaySetAlpha(o, 0);
    p.x = 300.0f;
    MapOverlaySetPosition(o, &p, dir);
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(Calls().size(), 1u);
    MapOverlaySetAlpha(o, 128);
    EXPECT_EQ(Frame().size(), 1u);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].a[0], 300.0f);
    // Hidden: kept but not drawn.
    MapOverlayHide(o);
    EXPECT_TRUE(Frame().empty());
    MapOverlayShow(o);
    EXPECT_EQ(Frame().size(), 1u);
    HandleClose(o);
}

// A rectangle hands the terrain its four corners (u, v) = (left, top),
// (left, bottom), (right, bottom), (right, top), each placed at
// (x + u dy - v dx, y + u dx + v dy).
TEST_F(MapOverlayTest, RectangleCornersFollowTheDirection) {
    const float rect[4] = {-2.0f, -1.0f, 2.0f, 1.0f};
    HMapOverlay o = MapOverlayCreateRect(rect, 1, &m_texture, nullptr);
    const float dir[2] = {0.0f, 1.0f};  // (dx, dy)
    const PathPoint p = {10.0f, 20.0f, 0, nullptr};
    MapOverlaySetPosition(o, &p, dir);
    Frame();
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_FALSE(Calls()[0].circle);
    // dx = 0, dy = 1: (x + u, y + v).
    const float want[8] = {8, 19, 8, 21, 12, 21, 12, 19};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Calls()[0].a[i], want[i]) << i;
    HandleClose(o);
}

// The animation clock runs while the map has overlays and restarts at 0
// whenever it has none.
TEST_F(MapOverlayTest, ClockRestartsWithoutOverlays) {
    HMapOverlay o = MapOverlayCreate(1, &m_texture, 5.0f, nullptr);
    Frame(0.5f);
    Frame(0.25f);
    EXPECT_DOUBLE_EQ(MapGetCurrent()->overlays.clock, 0.75);
    HandleClose(o);
    Frame(0.5f);
    EXPECT_DOUBLE_EQ(MapGetCurrent()->overlays.clock, 0.0);
}

// An alpha-pulsing layer (depth 0.5, phase 0, 0.5 Hz) drives the model's
// colour: at t = 0.1 s, 255 x (1 - (cos(0.1 pi) + 1) x 0.25) = 130.6 -> 131;
// the stored colour keeps its alpha.
TEST_F(MapOverlayTest, AlphaPulseSetsThePartColour) {
    const uint32_t flags[1] = {MAP_OVERLAY_ALPHA_PULSE};
    HMapOverlay o = MapOverlayCreate(1, &m_texture, 10.0f, flags);
    const float dir[2] = {1.0f, 0.0f};
    const PathPoint p = {0.0f, 0.0f, 0, nullptr};
    MapOverlaySetPosition(o, &p, dir);
    ASSERT_EQ(Frame(0.1f).size(), 1u);
    EXPECT_EQ(GrModelResolve(MapOverlayGetModel(o))->parts[0].color, 0x83FFFFFFu);
    EXPECT_EQ(MapOverlayGetColor(o), 0xFFFFFFFFu);
    HandleClose(o);
}

// A layer's texture spans the shape from 0 to 1, centred on it: under the
// identity view the rectangle {-2, -1, 2, 1} at (10, 20), facing (0, 1),
// maps its corner (8, 21) to (0, 0), its centre to (0.5, 0.5) and its
// corner (12, 19) to (1, 1) (u = (x - 10) / 4 + 0.5, v = -(y - 20) / 2 + 0.5).
TEST_F(MapOverlayTest, TheTextureSpansTheShape) {
    GrTransIdentity(GR_STACK_VIEW);
    const float rect[4] = {-2.0f, -1.0f, 2.0f, 1.0f};
    HMapOverlay o = MapOverlayCreateRect(rect, 1, &m_texture, nullptr);
    const float dir[2] = {0.0f, 1.0f};
    const PathPoint p = {10.0f, 20.0f, 0, nullptr};
    MapOverlaySetPosition(o, &p, dir);
    Frame();
    GrModel* m = GrModelResolve(MapOverlayGetModel(o));
    ASSERT_NE(m, nullptr);
    ASSERT_GE(m->texTransforms.Count(), 1u);
    const GrTransform& t = m->texTransforms[0];
    const struct {
        float x, y, u, v;
    } cases[] = {{8, 21, 0, 0}, {10, 20, 0.5f, 0.5f}, {12, 19, 1, 1}, {12, 21, 1, 0}};
    for (const auto& c : cases) {
        const float u = t.rows[0][0] * c.x + t.rows[0][1] * c.y + t.rows[0][3];
        const float v = t.rows[1][0] * c.x + t.rows[1][1] * c.y + t.rows[1][3];
        EXPECT_NEAR(u, c.u, 1e-5f) << c.x << " " << c.y;
        EXPECT_NEAR(v, c.v, 1e-5f) << c.x << " " << c.y;
    }
    HandleClose(o);
}
