// The shared class image lists: loaded by the first take in the order the
// files are given, shared by later takes, destroyed by the last release;
// over the recording back end, where a file that is not there loads as the
// engine's fallback texture.
#include <gtest/gtest.h>

#include "Base/rtl/Handle.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/graphics/GrTestUtil.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Ui/Controls/UiArt.h"

namespace {

class ListSetTest : public GrTest {};

// The cell size, the page size and the next free index (the file's cell count) of a list.
void pExpectList(HFrameImageList list, const UiArtListFile& f) {
    ASSERT_NE(list, nullptr) << f.fileId;
    float cell[2] = {};
    uint32_t page[2] = {};
    FrImageListGetCellSize(list, cell);
    FrImageListGetPageSize(list, page);
    EXPECT_FLOAT_EQ(cell[0], float(f.cellSize[0])) << f.fileId;
    EXPECT_FLOAT_EQ(cell[1], float(f.cellSize[1])) << f.fileId;
    EXPECT_EQ(page[0], f.textureSize[0]) << f.fileId;
    EXPECT_EQ(page[1], f.textureSize[1]) << f.fileId;
    EXPECT_EQ(FrImageListAllocIndex(list), f.count) << f.fileId;
}

TEST_F(ListSetTest, FirstTakeLoadsLaterTakesShareTheLastReleaseDestroys) {
    // Cells, pages and counts differ between the files, so swapped lists show.
    const UiArtListFile files[2] = {{17, 7, 18, {21, 13}, {64, 32}, 151338, 3},
                                    {2, 7, 18, {16, 16}, {128, 64}, 143762, 5}};
    const uint32_t handles = HandleLiveCount(), textures = GrTextureLiveCount();
    UiArtListSet<2> set;

    EXPECT_TRUE(set.Take(files));
    pExpectList(set[0], files[0]);
    pExpectList(set[1], files[1]);
    // Each list holds the texture of its own file.
    EXPECT_EQ(GrTextureLiveCount(), textures + 2);
    const HFrameImageList first[2] = {set[0], set[1]};
    const uint32_t held = HandleLiveCount();
    EXPECT_GT(held, handles);

    // A second user shares the lists: nothing is loaded.
    EXPECT_FALSE(set.Take(files));
    EXPECT_EQ(set[0], first[0]);
    EXPECT_EQ(set[1], first[1]);
    EXPECT_EQ(HandleLiveCount(), held);
    EXPECT_EQ(GrTextureLiveCount(), textures + 2);

    // The first release leaves them to the other user.
    EXPECT_FALSE(set.Release());
    EXPECT_EQ(set[0], first[0]);
    EXPECT_EQ(HandleLiveCount(), held);
    EXPECT_EQ(GrTextureLiveCount(), textures + 2);

    // The last one destroys both lists and their textures.
    EXPECT_TRUE(set.Release());
    EXPECT_EQ(set[0], nullptr);
    EXPECT_EQ(set[1], nullptr);
    EXPECT_EQ(HandleLiveCount(), handles);
    EXPECT_EQ(GrTextureLiveCount(), textures);

    // A stray release finds nothing to destroy; a new take loads afresh.
    EXPECT_FALSE(set.Release());
    EXPECT_TRUE(set.Take(files));
    pExpectList(set[1], files[1]);
    EXPECT_EQ(GrTextureLiveCount(), textures + 2);
    EXPECT_TRUE(set.Release());
    EXPECT_EQ(HandleLiveCount(), handles);
}

TEST_F(ListSetTest, NamedMisuseIsFatal) {
    const UiArtListFile files[1] = {{19, 7, 0, {32, 16}, {64, 32}, 151338, 3}};
    EXPECT_DEATH(
        {
            UiArtListSet<1> set;
            set.Take(files, "ListSetTest: taken twice");
            set.Take(files, "ListSetTest: taken twice");
        },
        "taken twice");
    EXPECT_DEATH(
        {
            UiArtListSet<1> set;
            set.Release("ListSetTest: released unheld");
        },
        "released unheld");
}

}  // namespace
