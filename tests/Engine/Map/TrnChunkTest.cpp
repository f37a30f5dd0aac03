// Chunk set, chunk boxes and their leaf lists in the chain pool.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Map/TrnChunk.h"
#include "Engine/Map/TrnTable.h"

namespace {

// Checks the quadtree of blocks in a chunk, the leaf lists built from it, and how chunks and list
// links are recycled. Block v has the children 4v + 1 to 4v + 4, which makes 1365 blocks over six
// levels, the last 1024 of them single cells. Splitting changes the tree alone;
// TrnChunkBoxBuildLeafList must run before the leaves are read back. The first four leaves sit in
// the box and the rest in links of 16 from a pool shared by the set, where link 0 means none.
std::vector<uint32_t> Leaves(const TrnChunkBox& box) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < box.count; ++i) out.push_back(TrnChunkBoxGetLeaf(&box, i));
    return out;
}

// Each test gets a set of its own, 3 x 2 chunks of 32 cells, so (2, 1) is the last chunk.
struct SetFixture : testing::Test {
    TrnChunkSet set;
    void SetUp() override {
        const uint32_t size[2] = {96, 64};
        TrnChunkSetConstruct(&set, size);
    }
    void TearDown() override { TrnChunkSetDestruct(&set); }
};

}  // namespace

TEST_F(SetFixture, BoxesListTheirLeavesInLoopOrder) {
    TrnChunk* c = TrnChunkSetGet(&set, 2, 1);
    TrnChunkBox* box = &c->lodState;
    TrnChunkBoxBuildLeafList(box);
    EXPECT_EQ(Leaves(*box), (std::vector<uint32_t>{0}));
    EXPECT_EQ(box->head, 0);
    // Split 0: children in the level-1 loop: (0,0), (16,0), (16,16), (0,16).
    TrnChunkBoxSplit(box, 0);
    EXPECT_EQ(box->leafCount, 4u);
    EXPECT_EQ(box->signature, (4u ^ 0u) | 0u);
    TrnChunkBoxBuildLeafList(box);
    EXPECT_EQ(Leaves(*box), (std::vector<uint32_t>{1, 2, 4, 3}));
    // Split nodes 1..6 further: 19 leaves -> 4 inline, one link of 15.
    uint32_t signature = box->signature;
    // Parents come before children, as block 5 exists only once block 1 is split. Each split
    // trades one leaf for four: 4 + 5 x 3 = 19.
    for (uint32_t v : {1u, 2u, 3u, 4u, 5u}) {
        TrnChunkBoxSplit(box, v);
        // The leaf count after the split is mixed in, so the order of splits matters: splitting
        // block 1 first adds (7 ^ 1) | 0x10000 = 0x10006.
        signature += (box->leafCount ^ v) | (v << 16);
    }
    EXPECT_EQ(box->leafCount, 19u);
    EXPECT_EQ(box->signature, signature);
    TrnChunkBoxBuildLeafList(box);
    std::vector<uint32_t> leaves = Leaves(*box);
    ASSERT_EQ(leaves.size(), 19u);
    EXPECT_NE(box->head, 0);
    EXPECT_EQ(set.chain.links[box->head].next, 0);
    // The level-2 loop starts at (0, 8), block 7 (a leaf); then come the four
    // children of block 5 at (0, 0), which was split.
    const TrnTable& t = TrnTableGet();
    EXPECT_EQ(leaves[0], 7u);
    // (v - 1) / 4 is the parent: blocks 21 to 24 all give 5.
    for (uint32_t i = 1; i <= 4; ++i) EXPECT_EQ((leaves[i] - 1) / 4, 5u) << i;
    // Every cell of the chunk is covered once by the leaves.
    std::vector<int> cover(32 * 32, 0);
    for (uint32_t v : leaves) {
        for (uint32_t y = 0; y < t.blockSize[v]; ++y)
            for (uint32_t x = 0; x < t.blockSize[v]; ++x)
                ++cover[(t.blockOrigin[v][1] + y) * 32 + t.blockOrigin[v][0] + x];
    }
    // The areas add up too: 15 leaves of 8 x 8 and 4 of 4 x 4 make 1024 cells.
    for (int n : cover) ASSERT_EQ(n, 1);
    // Full detail: the 1024 cells and 64 links (4 inline, 1020 in 64 links of 16).
    TrnChunkBoxSetFull(box);
    EXPECT_EQ(box->signature, 0xFFFFFFFFu);
    TrnChunkBoxBuildLeafList(box);
    leaves = Leaves(*box);
    ASSERT_EQ(leaves.size(), 1024u);
    uint32_t links = 0;
    for (uint16_t l = box->head; l != 0; l = set.chain.links[l].next) ++links;
    EXPECT_EQ(links, 64u);
    // Cells are numbered from 341, and 1365 - 341 = 1024, so distinct leaves in that range must be
    // all the cells.
    std::vector<bool> seen(1365, false);
    for (uint32_t v : leaves) {
        ASSERT_GE(v, 341u);
        ASSERT_FALSE(seen[v]);
        seen[v] = true;
    }
    // Consecutive cells of the loop share a side.
    for (size_t i = 1; i < leaves.size(); ++i) {
        int dx = int(t.blockOrigin[leaves[i]][0]) - int(t.blockOrigin[leaves[i - 1]][0]);
        int dy = int(t.blockOrigin[leaves[i]][1]) - int(t.blockOrigin[leaves[i - 1]][1]);
        ASSERT_EQ(std::abs(dx) + std::abs(dy), 1) << i;
    }
    EXPECT_EQ(TrnChunkBoxActiveAncestor(box, 700), 700u);
}

TEST_F(SetFixture, ActiveAncestorWalksUpToASetNode) {
    TrnChunk* c = TrnChunkSetGet(&set, 0, 0);
    TrnChunkBox* box = &c->lodState;
    TrnChunkBoxSplit(box, 0);
    TrnChunkBoxSplit(box, 2);  // sets 9..12
    EXPECT_EQ(TrnChunkBoxActiveAncestor(box, 0), 0u);
    EXPECT_EQ(TrnChunkBoxActiveAncestor(box, 10), 10u);
    EXPECT_EQ(TrnChunkBoxActiveAncestor(box, 4 * 10 + 1), 10u);
    // Block 57 has parent 14, which is not set, so the walk goes on to block 3.
    EXPECT_EQ(TrnChunkBoxActiveAncestor(box, 4 * 14 + 1), 3u);
}

TEST_F(SetFixture, ReleasedChunksAreReusedFirstInFirstOut) {
    TrnChunk* a = TrnChunkSetGet(&set, 0, 0);
    TrnChunk* b = TrnChunkSetGet(&set, 1, 1);
    EXPECT_EQ(TrnChunkSetGet(&set, 0, 0), a);
    const float rect[4] = {-100, -200, 9116, 6344};
    TrnChunkSetPosition(b, 1, 1, rect);
    EXPECT_EQ(b->originX, -100 + 3072.0f);
    // Rows count down from the rectangle's fourth value, while columns count up from its first; a
    // chunk is 32 x 96 = 3072 units wide.
    EXPECT_EQ(b->originY, 6344 - 3072.0f);
    EXPECT_EQ(a->stateFlags, 0xA00u);
    TrnChunkBoxSplit(&a->lodState, 0);
    TrnChunkBoxSplit(&a->lodState, 1);
    TrnChunkBoxSplit(&a->lodState, 2);
    // The list is built so that the release has a link to give back, which the freeHead check then
    // sees.
    TrnChunkBoxBuildLeafList(&a->lodState);  // 10 leaves: one link
    TrnChunkSetRelease(&set, 0, 0);
    EXPECT_TRUE(a->stateFlags & kTrnChunkReleased);
    EXPECT_EQ(set.chain.freeHead != 0, true);
    TrnChunkSetRelease(&set, 1, 1);
    TrnChunk* c = TrnChunkSetGet(&set, 2, 0);
    // Chunk a was released first and so returns first, whatever coordinates are asked for, with
    // its splits undone and the released flag cleared.
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->stateFlags, 0xA00u);
    EXPECT_EQ(c->lodState.leafCount, 1u);
    EXPECT_EQ(c->lodBuilt, &c->lodState);
    EXPECT_EQ(TrnChunkSetGet(&set, 0, 1), b);
    // Chunk a is in use again at (2, 0), so it must not be handed out twice.
    EXPECT_NE(TrnChunkSetGet(&set, 1, 0), a);
}

TEST(TrnChunk, QuadIndicesAndChains) {
    std::vector<uint16_t> idx(6144);
    TrnFillQuadIndices(idx.data());
    EXPECT_EQ((std::vector<uint16_t>(idx.begin() + 6 * 5, idx.begin() + 6 * 6)),
              (std::vector<uint16_t>{20, 21, 22, 22, 21, 23}));
    // 1024 quads of four vertices end at 4 x 1023 + 3 = 4095.
    EXPECT_EQ(idx[6143], 4095);
    TrnChain pool;
    // Takes up link 0, which can't be handed out because 0 ends a list.
    pool.links.GrowCount(1, true);
    uint16_t h = TrnChainAlloc(&pool, 33);  // 3 links, the last taken is the head
    EXPECT_EQ(h, 3);
    EXPECT_EQ(pool.links[3].next, 2);
    EXPECT_EQ(pool.links[1].next, 0);
    TrnChainFree(&pool, h);
    // The list ran 3, 2, 1; freeing it leaves link 1 at the front, and the next allocation takes
    // that one.
    EXPECT_EQ(pool.freeHead, 1);
    EXPECT_EQ(TrnChainAlloc(&pool, 16), 1);
}
