// The texture layer both Direct3D back ends share, over a stand-in device
// with no Direct3D: the memory manager's reductions and raises and their
// order, the reduction setting, and the rebuild order after a reset.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Engine/graphics/DxCommon/GrDxTex.h"

namespace {

struct FakeDevice;
struct FakeTexture;
struct FakeBlock;

struct FakeObject {
    uint32_t lod = 0;
    uint32_t releases = 0;
    void Release() { ++releases; }
};

struct FakeApi {
    using Device = FakeDevice;
    using BaseTexture = FakeObject;
    using Staging = FakeObject;
    using Texture = FakeTexture;
    using Block = FakeBlock;
    static FakeBlock& TexBlock(FakeDevice* d);
    static FakeTexture* Create(FakeDevice* d, uint32_t id);
    static void Check(int32_t hr, int32_t) { ASSERT_EQ(hr, 0); }
    static int32_t SetTexture(FakeDevice*, uint32_t, FakeTexture*) { return 0; }
    static void SetLodOf(FakeTexture* t, uint32_t lod);
    static int32_t LockLevel(FakeTexture*, uint32_t, uint32_t, uint32_t, void**, uint32_t*) {
        return -1;
    }
    static void UnlockLevel(FakeTexture*, uint32_t, uint32_t) {}
    static int32_t AddDirtyRect(FakeTexture*, const uint32_t*) { return 0; }
};

struct FakeTexture : GrDxTexture<FakeApi> {};
struct FakeBlock : GrDxTexBlock<FakeTexture> {};

struct FakeDevice {
    uint32_t frame = 1000;
    bool lost = false;
    uint32_t renderTarget = 0xFFFFFFFFu;
    const DdiCallbacks* cb = nullptr;
    uint32_t textureBudget = 0;
    FakeBlock* tex = nullptr;
    std::map<uint32_t, FakeObject> objects;  // by id
    std::map<uint32_t, FakeTexture> made;    // what Create makes, by id
    std::vector<uint32_t> created;           // ids in creation order
};

FakeBlock& FakeApi::TexBlock(FakeDevice* d) {
    if (d->tex == nullptr) d->tex = new FakeBlock;
    return *d->tex;
}

void FakeApi::SetLodOf(FakeTexture* t, uint32_t lod) { t->texture->lod = lod; }

FakeTexture* FakeApi::Create(FakeDevice* d, uint32_t id) {
    d->created.push_back(id);
    FakeBlock& b = TexBlock(d);
    auto* t = new FakeTexture(d->made.at(id));
    t->texture = &d->objects[id];
    b.table.GrowCount(id + 1, true);
    b.table[id] = t;
    b.list.Append(t);
    return t;
}

using Layer = GrDxTexLayer<FakeApi>;

class GrDxTexLayerTest : public testing::Test {
protected:
    void TearDown() override { Layer::ReleaseAll(&m_d, m_d.tex, 1); }
    // A managed 32-bit texture of the given size and levels, used this frame.
    FakeTexture* Add(uint32_t id, uint32_t side, uint32_t levels, float bindValue,
                     uint32_t flags = 0) {
        FakeTexture& t = m_d.made[id];
        t.device = &m_d;
        t.id = id;
        t.width = t.height = side;
        t.levelCount = levels;
        t.bitsPerPixel = 32;
        t.flags = flags;
        t.bindValue = bindValue;
        t.lastUseFrame = m_d.frame;
        t.bytes = DxTextureBytes(32, side, side, levels, 0);
        return FakeApi::Create(&m_d, id);
    }
    void UseAll() {
        for (FakeTexture* t : m_d.tex->list) t->lastUseFrame = m_d.frame;
    }
    std::vector<uint32_t> Lods() {
        std::vector<uint32_t> out;
        for (uint32_t id = 1; id < m_d.tex->table.Count(); ++id)
            out.push_back(m_d.tex->table[id] ? m_d.tex->table[id]->lod : 99);
        return out;
    }
    FakeDevice m_d;
};

TEST_F(GrDxTexLayerTest, OverBudgetFourLoseALevelThenOneIsRaisedAfter601Frames) {
    // 1024 x 1024 at 32 bits with mip levels: 5592405 bytes; one level less saves 4 MB.
    for (uint32_t id = 1; id <= 6; ++id) Add(id, 1024, 11, float(id));
    Add(7, 1024, 11, 100.0f);
    ASSERT_EQ(Layer::SetLod(m_d.tex->table[7], 2), 1u);  // already reduced: taken last
    m_d.textureBudget = 64u << 20;
    m_d.tex->usedBytes = 82u << 20;
    Layer::Budget(&m_d, 8u << 20);  // 90 MB used: four reductions leave 74 MB, still over
    // Smaller lod first, then larger bind value: 6, 5, 4, 3.
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{0, 0, 1, 1, 1, 1, 2}));
    EXPECT_EQ(m_d.objects[6].lod, 1u);
    EXPECT_EQ(m_d.tex->aboveCount, 5u);
    EXPECT_EQ(m_d.tex->usedBytes, 0u) << "the frame's count starts over";

    // Well under the budget: nothing for 600 frames after the reduction.
    const uint32_t reduced = m_d.frame;
    m_d.frame = reduced + 600;
    UseAll();
    m_d.tex->usedBytes = 1u << 20;
    Layer::Budget(&m_d, 1u << 20);
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{0, 0, 1, 1, 1, 1, 2}));
    // Then one level of one texture a present: larger lod first (7 from 2 to 1),
    // then smaller bind value (3, before 7 at the same lod).
    for (uint32_t step = 1; step <= 2; ++step) {
        m_d.frame = reduced + 600 + step;
        UseAll();
        m_d.tex->usedBytes = 1u << 20;
        Layer::Budget(&m_d, 1u << 20);
    }
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(m_d.tex->aboveCount, 4u);
    // Frame buffers of seven eighths of the budget leave everything alone.
    m_d.frame += 1;
    UseAll();
    m_d.tex->usedBytes = 200u << 20;
    Layer::Budget(&m_d, 56u << 20);
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{0, 0, 0, 1, 1, 1, 1}));
}

TEST_F(GrDxTexLayerTest, ReductionSettingSkipsLevelsWhereAllowed) {
    Add(1, 256, 9, 0);
    Add(2, 256, 9, 0, GR_TEX_REDUCE_LESS);
    Add(3, 256, 9, 0, GR_TEX_NO_REDUCE);
    Add(4, 4, 3, 0);    // at most 4 x 4: never reduced
    Add(5, 256, 2, 0);  // two levels: at most lod 1
    Layer::SetReduction(&m_d, 2);
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{2, 1, 0, 0, 1}));
    EXPECT_EQ(m_d.tex->aboveCount, 0u);
    EXPECT_EQ(m_d.tex->table[1]->bytes, DxTextureBytes(32, 256, 256, 9, 2));
    // While lost the setting is only stored.
    m_d.lost = true;
    Layer::SetReduction(&m_d, 0);
    EXPECT_EQ(Lods(), (std::vector<uint32_t>{2, 1, 0, 0, 1}));
    EXPECT_EQ(m_d.tex->reduction, 0u);
}

TEST_F(GrDxTexLayerTest, RebuildMakesRenderTargetsFirstThenLargerTextures) {
    Add(1, 64, 1, 0);
    Add(2, 256, 1, 0, GR_TEX_HIGH_PRIORITY);  // smaller than 3
    Add(3, 512, 1, 0);
    Add(4, 32, 1, 0, GR_TEX_RENDER_TARGET);
    for (bool highPriorityStep : {false, true}) {
        for (FakeTexture* t : m_d.tex->list) t->texture = nullptr;  // lost in a reset
        m_d.created.clear();
        Layer::Rebuild(&m_d, highPriorityStep);
        EXPECT_EQ(m_d.created, highPriorityStep ? (std::vector<uint32_t>{4, 2, 3, 1})
                                                : (std::vector<uint32_t>{4, 3, 2, 1}));
    }
}

}  // namespace
