// The draw-batch list and walk that both Direct3D back ends share: records of
// a batch into items regrouped by vertex format per sort group, and the walk
// that draws each run once per pass of its material.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/graphics/DxCommon/GrDxDraw.h"

namespace {

struct Item {
    const uint32_t* record;
    const uint32_t* material;
    uint32_t key;
    uint32_t next;
};

// A batch built word by word: header, then material, texture-set and draw records.
struct Batch {
    std::vector<uint32_t> w{16, DDI_OP_DRAW_BATCH, 0, 0};
    void Material(uint32_t id, uint32_t flags = 0) {
        w.insert(w.end(), {16, DDI_OP_MATERIAL, id, flags});
    }
    void TexSet(uint32_t id) { w.insert(w.end(), {16, DDI_OP_TEXTURE_SET, id, 0}); }
    // Draw record: the model word names the item, the part word its key.
    // (The record carries a pointer: its size follows the build.)
    void Draw(uint32_t name, uint32_t key, uint32_t group = 0, uint32_t word4 = 0) {
        const size_t at = w.size();
        w.resize(at + kDdiSizeDraw / 4);
        w[at] = kDdiSizeDraw;
        w[at + 1] = DDI_OP_DRAW_GEOSET;
        w[at + 2] = name;
        w[at + 3] = key;
        w[at + 4] = word4;
        w[at + 9] = group;
    }
    const uint32_t* Header() {
        w[3] = static_cast<uint32_t>(w.size() * 4);
        return w.data();
    }
};

uint32_t Build(Batch& b, Array<Item>* items) {
    return GrDxBuildDrawList(
        items, b.Header(),
        [](const uint32_t* rec, const uint32_t*, const uint32_t* mat, uint32_t* key) {
            *key = rec[3];
            return Item{rec, mat, rec[3], 0};
        });
}

std::string Order(const Array<Item>& items, uint32_t first) {
    std::string s;
    for (uint32_t i = first; i != GR_DX_NO_ITEM; i = items[i].next)
        s += static_cast<char>(items[i].record[2]);
    return s;
}

TEST(GrDxDraw, RegroupsByFormatInsideSortGroups) {
    struct Case {
        const char* name;
        const char* items;  // name, format key and group per item: "aA0"
        const char* expect;
    };
    const Case cases[] = {
        // Three formats keep runs; the fifth item's format joins its run.
        {"ABCDA", "aA0bB0cC0dD0eA0", "aebcd"},
        // A fourth and fifth format share the fourth run in arrival order.
        {"ABCDE", "aA0bB0cC0dD0eE0fD0", "abcdef"},
        {"fourth run takes later keys", "aA0bB0cC0dD0eE0fA0gE0", "afbcdeg"},
        // A new group flushes: runs never cross groups.
        {"groups keep their order", "aA0bB0cA1dB1eA1", "abced"},
        {"single", "aA7", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Batch b;
        b.Material(1);
        for (const char* p = c.items; *p; p += 3)
            b.Draw(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]),
                   static_cast<uint32_t>(p[2] - '0'));
        Array<Item> items;
        const uint32_t first = Build(b, &items);
        EXPECT_EQ(Order(items, first), c.expect);
    }
}

TEST(GrDxDraw, ItemsTakeTheRecordsInForce) {
    Batch b;
    b.Material(1);
    b.Draw('a', 1);
    b.TexSet(9);
    b.Material(2);
    b.Draw('b', 1);
    b.Draw('c', 1);
    const uint32_t* header = b.Header();
    Array<Item> items;
    std::vector<const uint32_t*> texSets;
    GrDxBuildDrawList(
        &items, header,
        [&](const uint32_t* rec, const uint32_t* ts, const uint32_t* mat, uint32_t* key) {
            *key = 0;
            texSets.push_back(ts);
            return Item{rec, mat, 0, 0};
        });
    ASSERT_EQ(items.Count(), 3u);
    EXPECT_EQ(items[0].material[2], 1u);
    EXPECT_EQ(items[1].material[2], 2u);
    EXPECT_EQ(items[2].material, items[1].material);
    EXPECT_EQ(texSets[0], nullptr);
    ASSERT_NE(texSets[1], nullptr);
    EXPECT_EQ(texSets[1][2], 9u);
    EXPECT_EQ(items[2].next, GR_DX_NO_ITEM);

    // A batch without draw records has no first item.
    Array<Item> none;
    Batch onlyHeader;
    EXPECT_EQ(Build(onlyHeader, &none), GR_DX_NO_ITEM);
    EXPECT_EQ(none.Count(), 0u);
}

// Walker over items whose material word 3 holds the pass count (0: no pass)
// and whose record word 4 splits runs (as the vertex-shader flag does).
struct TraceWalker {
    std::string trace;
    const uint32_t* material = nullptr;
    uint32_t mode = 0;
    uint32_t stopAfter = 1000;
    bool Stop() const { return trace.size() >= stopAfter; }
    bool InRun(const Item& i) const { return i.material == material && i.record[4] == mode; }
    void StartRun(const Item& i) { material = i.material; }
    bool BeginPass(const Item& i, uint32_t pass, bool* last) {
        const uint32_t passes = material[3];
        if (pass >= passes) return false;
        mode = i.record[4];
        *last = pass + 1 == passes;
        return true;
    }
    void AbandonRun() { material = nullptr; }
    void Draw(const Item& i, uint32_t pass, bool fresh) {
        trace += static_cast<char>(i.record[2]);
        trace += static_cast<char>('0' + pass);
        if (fresh) trace += '*';
    }
};

TEST(GrDxDraw, WalkDrawsEachRunOncePerPass) {
    Batch b;
    b.Material(1, 2);  // two passes
    b.Draw('a', 0);
    b.Draw('b', 0);
    b.Draw('c', 0);
    b.Material(2, 0);  // no pass: not drawn
    b.Draw('d', 0);
    b.Material(3, 1);
    b.Draw('e', 0);
    b.Draw('f', 0);
    // Same material, other mode: a new run that begins at pass 0.
    b.Draw('g', 0, 0, 1);
    Array<Item> items;
    const uint32_t first = Build(b, &items);
    TraceWalker w;
    GrDxWalkDrawList(items.Data(), first, w);
    EXPECT_EQ(w.trace, "a0*b0c0a1*b1c1e0*f0g0*");

    // A stop ends the walk at once.
    TraceWalker stop;
    stop.stopAfter = 5;
    GrDxWalkDrawList(items.Data(), first, stop);
    EXPECT_EQ(stop.trace, "a0*b0");
}

TEST(GrDxDraw, BumpValuesClamped) {
    EXPECT_EQ(GrDxBumpValue(0.25f), 0.25f);
    EXPECT_EQ(GrDxBumpValue(3.0f), 1.0f);
    EXPECT_EQ(GrDxBumpValue(-7.0f), -1.0f);
    EXPECT_EQ(GrDxBumpValue(std::nanf("")), 0.0f);
}

}  // namespace

// The oblique projection for one clip plane: a world point's clip-space depth
// becomes its signed distance to the plane (so the plane is the near plane)
// while x, y and w stay as the camera gives them. View: a move by (0, 0, 5);
// projection: near 1, far 100, rows {1 0 0 0}, {0 1 0 0}, {0 0 q 1},
// {0 0 -q 0} with q = 100/99; plane y = 2. By hand, for p = (x, y, z):
// clip x = x, y = y, w = z + 5 and the bent depth is y - 2.
TEST(GrDxDraw, ObliqueClipPutsThePlaneAtDepthZero) {
    const float q = 100.0f / 99.0f;
    float view[16];
    GrDxIdentity(view);
    view[14] = 5;
    float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
    const float plane[4] = {0, 1, 0, -2};
    GrDxObliqueClip(view, proj, plane);
    float vp[16];
    MatMultiply4(vp, view, proj);
    struct Case {
        float p[3];
        float depth;
    };
    const Case cases[] = {
        {{0, 2, 10}, 0},
        {{7, 2, 40}, 0},
        {{0, 5, 10}, 3},
        {{1, -1, 20}, -3},
    };
    for (const Case& c : cases) {
        const float p[4] = {c.p[0], c.p[1], c.p[2], 1};
        float clip[4] = {};
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) clip[col] += p[row] * vp[row * 4 + col];
        EXPECT_NEAR(clip[0], c.p[0], 1e-4f);
        EXPECT_NEAR(clip[1], c.p[1], 1e-4f);
        EXPECT_NEAR(clip[2], c.depth, 1e-4f) << c.p[0] << " " << c.p[1] << " " << c.p[2];
        EXPECT_NEAR(clip[3], c.p[2] + 5, 1e-4f);
    }
}
