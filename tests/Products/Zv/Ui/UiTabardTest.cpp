// Guild tabards: the registry's sharing of equal descriptions and reuse of
// ids, the control's keys by frame style, its own-guild mode, the material
// built once per description, the picture's 1:2 placement and its measure.

#include "Products/Zv/Ui/UiTabard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Products/Zv/Ui/Controls/UiSkinTexLog.h"
#include "Products/Zv/UiHooksPart.h"

namespace {

struct Painted {
    uint32_t base;
    bool cape;
    uint32_t full;
};
std::vector<Painted>& PaintLog() {
    static std::vector<Painted> log;
    return log;
}
const uint32_t* g_ownCape = nullptr;

HHandle TestEmblem(uint32_t base, const uint32_t* cape, uint32_t full) {
    PaintLog().push_back({base, cape != nullptr, full});
    // An engine texture of its own (8 x 8 of one colour).
    const std::vector<uint32_t> texels(64, 0xFF204060u);
    const void* level[2] = {texels.data(), nullptr};
    const uint32_t size[2] = {8, 8};
    return GrTextureCreate(level, IMG_FORMAT_ARGB8888, size, 1, 0);
}
uint32_t g_precacheAnswer = 1;
uint32_t Precache(HHandle) { return g_precacheAnswer; }
const uint32_t* OwnCape() { return g_ownCape; }

class UiTabardTest : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        PaintLog().clear();
        g_ownCape = nullptr;
        static const UiTabardHooks hooks{TestEmblem, Precache, OwnCape};
        g_precacheAnswer = 1;
        UiSetHooksPart(&UiHooks::tabard, &hooks);
    }
    void TearDown() override {
        FrDestroy(m_parent);
        EXPECT_EQ(UiTabardCount(), 0u) << "tabard entries left";
        UiSetHooksPart(&UiHooks::tabard, nullptr);
        SkinTest::TearDown();
    }
    FrameId Tabard(uint32_t style, const uint32_t* cape, float w = 64, float h = 128,
                   uint32_t base = 3) {
        UiTabardArg arg{base, cape};
        return Make(UiCtlTabard, style, w, h, reinterpret_cast<FrWord>(&arg));
    }
};

const uint32_t kCapeA[7] = {1, 2, 3, 4, 5, 6, 7};
const uint32_t kCapeB[7] = {1, 2, 3, 4, 5, 6, 8};

TEST_F(UiTabardTest, RegistrySharesEqualKeysAndReusesTheLastFreedId) {
    TabardKey a{1, 0, {1, 2, 3, 4, 5, 6, 7}}, b = a, c = a;
    b.flags = UI_TABARD_KEY_SHADED;
    c.cape[6] = 9;
    const uint32_t ia = UiTabardRegister(&a);
    EXPECT_EQ(ia, 1u);  // id 0 names no tabard
    EXPECT_EQ(UiTabardRegister(&a), ia);
    const uint32_t ib = UiTabardRegister(&b), ic = UiTabardRegister(&c);
    EXPECT_NE(ib, ia);
    EXPECT_NE(ic, ib);
    EXPECT_EQ(UiTabardCount(), 3u);
    EXPECT_EQ(UiTabardGetEntry(ic)->cape[6], 9u);
    UiTabardRelease(ia);
    EXPECT_EQ(UiTabardCount(), 3u);  // one use left
    UiTabardRelease(ia);
    UiTabardRelease(ib);
    EXPECT_EQ(UiTabardCount(), 1u);
    EXPECT_DEATH(UiTabardGetEntry(ia), "");
    TabardKey d = a;
    d.base = 77;
    EXPECT_EQ(UiTabardRegister(&d), ib);  // the most recently freed first
    EXPECT_EQ(UiTabardRegister(&a), ia);
    // Materials: a new reference out, the entry keeps its own.
    EXPECT_EQ(UiTabardGetMaterial(ia), nullptr);
    HHandle m = FakeMake("material");
    UiTabardSetMaterial(ia, m);
    HandleClose(m);
    HHandle got = UiTabardGetMaterial(ia);
    EXPECT_NE(got, nullptr);
    HandleClose(got);
    EXPECT_DEATH(UiTabardSetMaterial(ia, nullptr), "");
    for (uint32_t id : {ia, ib, ic}) UiTabardRelease(id);
}

TEST_F(UiTabardTest, ControlsOfOneCapeShareAnEntryAndStylesMakeTheirOwn) {
    FrameId one = Tabard(0, kCapeA), two = Tabard(0, kCapeA);
    FrameId shaded = Tabard(UI_TABARD_STYLE_SHADED, kCapeA);
    FrameId other = Tabard(0, kCapeB), none = Tabard(0, nullptr);
    EXPECT_EQ(UiTabardCount(), 4u);
    const TabardKey* k = UiTabardGetEntry(1);
    EXPECT_EQ(k->base, 3u);
    EXPECT_EQ(k->flags, 0u);
    Paint();
    // One picture per description; the shaded one is asked for in full, the
    // one without a cape gets none.
    ASSERT_EQ(PaintLog().size(), 4u);
    uint32_t withoutCape = 0;
    for (const Painted& p : PaintLog()) {
        EXPECT_EQ(p.base, 3u);
        EXPECT_EQ(p.full, 1u);
        withoutCape += p.cape ? 0 : 1;
    }
    EXPECT_EQ(withoutCape, 1u);
    FrDestroy(one);
    EXPECT_EQ(UiTabardCount(), 4u);
    FrDestroy(two);
    EXPECT_EQ(UiTabardCount(), 3u);
    // Setting a new description releases the old one.
    UiTabardArg arg{3, kCapeB};
    FrSendMsg(shaded, UI_TABARD_SET, reinterpret_cast<FrWord>(&arg), 0);
    EXPECT_EQ(UiTabardCount(), 3u);  // B shaded replaces A shaded
    FrSendMsg(none, UI_TABARD_SET, reinterpret_cast<FrWord>(&arg), 0);
    EXPECT_EQ(UiTabardCount(), 2u);  // B plain is shared with `other`
    FrameId narrow = Tabard(UI_TABARD_STYLE_800, kCapeA);
    Paint();
    EXPECT_EQ(PaintLog().back().full, 0u);
    (void)other;
    (void)narrow;
}

TEST_F(UiTabardTest, PictureIsAOneByTwoQuadCentredOnLayerFiveAndFlipped) {
    const struct {
        float w, h;
        float rect[4];
    } cases[] = {
        {64, 128, {0, 0, 64, 128}},     // exactly 1:2
        {40, 200, {0, 60, 40, 140}},    // a = 0.2: (1, 0.4) of the frame, 40 x 80
        {200, 100, {75, 0, 125, 100}},  // a = 2: (0.25, 1)
    };
    for (const auto& c : cases) {
        FrameId f = Tabard(0, kCapeA, c.w, c.h);
        Paint();
        const std::vector<CtlItem> items = CtlLayerItems(f, 5);
        ASSERT_EQ(items.size(), 1u) << c.w;
        EXPECT_EQ(Rect(items[0]), (std::vector<float>{c.rect[0], c.rect[1], c.rect[2], c.rect[3]}))
            << c.w;
        // Flipped: v is 0 (the picture's first row) at the lower edge and 1
        // at the upper one; unflipped, the first row is at the upper edge.
        const std::vector<float>& v = items[0].object->vertices;
        ASSERT_EQ(v.size() % 5, 0u);
        for (size_t i = 0; i < v.size(); i += 5)
            EXPECT_EQ(v[i + 4], v[i + 1] == c.rect[1] ? 0.0f : 1.0f) << c.w << " vertex " << i / 5;
        FrDestroy(f);
    }
    // Each control was its entry's only user: the entry and its material went with it.
    EXPECT_EQ(PaintLog().size(), 3u);
}

TEST_F(UiTabardTest, MeasureKeepsOneByTwoWithinSixtyFourByOneTwentyEight) {
    FrameId f = Tabard(0, kCapeA);
    const struct {
        float w, h, mw, mh;
    } cases[] = {{200, 100, 50, 100}, {200, 500, 64, 128}, {30, 500, 30, 60}, {30, 20, 10, 20}};
    for (const auto& c : cases) {
        const FrSize s = Measure(f, c.w, c.h);
        EXPECT_FLOAT_EQ(s.width, c.mw) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(s.height, c.mh) << c.w << "x" << c.h;
    }
}

TEST_F(UiTabardTest, OwnGuildTabardWaitsForACapeAndFollowsItsChanges) {
    FrameId f = Make(UiCtlTabard, UI_TABARD_STYLE_OWN_GUILD, 64, 128);
    EXPECT_EQ(UiTabardCount(), 0u);
    Paint();
    EXPECT_EQ(CtlLayerItems(f, 5).size(), 0u);
    g_ownCape = kCapeA;
    FrBroadcast(UI_EVENT_GUILD_CAPE, 0, 0);
    EXPECT_EQ(UiTabardCount(), 1u);
    Paint();
    EXPECT_EQ(CtlLayerItems(f, 5).size(), 1u);
    g_ownCape = kCapeB;
    FrBroadcast(UI_EVENT_GUILD_CAPE, 0, 0);
    EXPECT_EQ(UiTabardCount(), 1u);
    EXPECT_EQ(UiTabardGetEntry(1)->cape[6], 8u);
}

// The material of a tabard's picture (layer 5), painted.
GrMaterial* PictureMaterial(FrameId f) {
    const std::vector<CtlItem> items = CtlLayerItems(f, 5);
    const GrModel* m = items.size() == 1 ? CtlModelOf(items[0].object) : nullptr;
    return m ? m->parts[0].material : nullptr;
}

TEST_F(UiTabardTest, ShadedTabardFallsBackToOneStageWhenTheDeviceCannotPrepareIt) {
    const FrameId shaded = Tabard(UI_TABARD_STYLE_SHADED, kCapeA);
    Paint();
    ASSERT_EQ(SkinLog().names.size(), 1u);
    EXPECT_EQ(SkinLog().names[0], FileName(107270));
    // Both stages stay: the emblem (stage operation 7, alpha blended) and the
    // shading file multiplied over it (operation 13), word 18 each, material
    // flags 992.
    GrMaterial* m = PictureMaterial(shaded);
    EXPECT_EQ(FakeMaterialStages(m), (std::vector<uint32_t>{2, 7, 18, 13, 18}));
    std::vector<HHandle> textures = FakeMaterialTextures(m);
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(UiSkinPictureId(GrTextureGetId(textures[1])), 107270u);
    EXPECT_EQ(PaintLog().size(), 1u) << "one emblem painted";
    EXPECT_TRUE(FakeMaterialIs(m, {textures[0], textures[1]}, {7, 13}, {18, 18}, 992, 0));
    for (HHandle t : textures) HandleClose(t);
    // The device cannot prepare the two stages: the emblem alone, as unshaded.
    g_precacheAnswer = 0;
    const FrameId fallen = Tabard(UI_TABARD_STYLE_SHADED, kCapeB), plain = Tabard(0, kCapeB);
    Paint();
    for (FrameId f : {fallen, plain}) {
        m = PictureMaterial(f);
        EXPECT_EQ(FakeMaterialStages(m), (std::vector<uint32_t>{1, 7, 18})) << f;
        textures = FakeMaterialTextures(m);
        EXPECT_TRUE(FakeMaterialIs(m, textures, {7}, {18}, 992, 0)) << f;
        for (HHandle t : textures) HandleClose(t);
    }
}

}  // namespace
