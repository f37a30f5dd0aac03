// The paged book on the real Direct3D 9 device under Wine's virtual display:
// a leaf dragged to the middle of the book is read back, and the two fold
// shades lie mirrored over the fold with the colours of their synthetic
// ramps; released there, the leaf turns and the next spread lies open.

#include "UiWineRootFixture_win.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Engine/frame/FrMouse.h"
#include "Products/Zv/Bk/BkBook.h"
#include "Products/Zv/Bk/BkMain.h"
#include "Products/Zv/Bk/BkPage.h"
#include "Bk/BkTestBooks.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"

namespace {

using BookWineTest = UiWineRootTestOf<640, 480>;

constexpr FileId kBookBlack = FileId(0x9100);
constexpr uint32_t kBookInv = 0x710, kBookBare = 0x120;
// The paper of a left page without picture, of a contents column and the
// right-hand paper; the fold shades.
constexpr FileId kPaperPlain = FileId(329744), kPaper = FileId(329742),
                 kPaperRight = FileId(329746);
constexpr FileId kFoldA = FileId(332766), kFoldB = FileId(332768);

uint32_t pBookChannel(uint32_t c, uint32_t shift) { return (c >> shift) & 0xFF; }

TEST_F(BookWineTest, HalfTurnedLeafShowsBothFoldShadesMirrored) {
    // Solid papers; fold A a red ramp over texel x (2x) with full blue, fold B
    // a green ramp (2x) with full red.
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kBookBlack, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    files.emplace_back(kPaper, Tga([](uint32_t, uint32_t) { return 0xFFFF0000u; }));
    files.emplace_back(kPaperPlain, Tga([](uint32_t, uint32_t) { return 0xFF0000FFu; }));
    files.emplace_back(kPaperRight, Tga([](uint32_t, uint32_t) { return 0xFF00FF00u; }));
    files.emplace_back(kFoldA,
                       Tga([](uint32_t x, uint32_t) { return 0xFF0000FFu | (2 * x) << 16; }));
    files.emplace_back(kFoldB,
                       Tga([](uint32_t x, uint32_t) { return 0xFFFF0000u | (2 * x) << 8; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrSize units = FrRectGetScreen();
    ASSERT_GE(units.width, 540.0f);
    ASSERT_GE(units.height, 470.0f);
    const FrameId reader = ReadEveryFrame();
    Background(kBookBlack);

    const std::vector<uint8_t> table = bkfix::BookTable();
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
    ItCliInventorySet(kBookInv, 1);
    ItCliBagSet(kBookInv, 0, 0x610, 0, 10);
    bkfix::SetItem(kBookBare, 48, bkfix::kPaged, 0);  // no page present
    ItCliItemPlace(kBookInv, kBookBare, 0, 0);

    // The book window at (10, 10), open at the contents.
    const float bx = 10, by = 10;
    const FrameId window = FrCreate(m_root, BK_MAIN_STYLE, BK_MAIN_CHILD_ID, BkMain, 0, u"Book");
    FrSetPosition(window, FrPoint{bx, by}, FrSize{512, 450});
    const uint32_t open[2] = {kBookBare, 0};
    FrSendMsg(window, BK_MAIN_OPEN, reinterpret_cast<FrWord>(open), 0);
    const FrameId book = FrGetChild(window, 0);
    ASSERT_NE(book, 0u);
    for (int i = 0; i < 3; ++i) DrawFrame();

    // The right half taken and dragged to the middle; the leaf follows.
    FrameMouseMsg m{0, 0, 400, 200, 1, 1, 0};
    FrMsgSendTop(book, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&m), 0);
    m.x = 256;
    FrMsgSendTop(book, FR_MSG_MOUSE_MOVE, reinterpret_cast<FrWord>(&m), 0);
    const BkPageTurn* turn = BkBookGetTurn(book);
    for (int i = 0; i < 200 && turn->pos != 256; ++i) DrawFrame();
    ASSERT_EQ(turn->pos, 256.0f);
    DrawFrame();  // the placement of the settled leaf reaches the screen

    // t = (512 - 256) / 2 = 128: fold A spans 256.5-384.5 and fold B
    // 383.5-511.5 of the book, both mirrored (forward turn), so texel
    // x = 128 (1 - (x - left) / 128) and the ramp channel is twice that.
    const float y = by + 60;
    uint32_t checked = 0;
    for (float x = 262; x <= 378; x += 4) {
        const uint32_t c = Pixel(bx + x, y);
        const float expect = 2 * 128 * (1 - (x - 256.5f) / 128);
        EXPECT_NEAR(float(pBookChannel(c, 16)), expect, 10.0f) << "fold A at " << x;
        EXPECT_GE(pBookChannel(c, 0), 245u) << "fold A at " << x;
        EXPECT_LE(pBookChannel(c, 8), 10u) << "fold A at " << x;
        ++checked;
    }
    for (float x = 390; x <= 506; x += 4) {
        const uint32_t c = Pixel(bx + x, y);
        const float expect = 2 * 128 * (1 - (x - 383.5f) / 128);
        EXPECT_NEAR(float(pBookChannel(c, 8)), expect, 10.0f) << "fold B at " << x;
        EXPECT_GE(pBookChannel(c, 16), 245u) << "fold B at " << x;
        EXPECT_LE(pBookChannel(c, 0), 10u) << "fold B at " << x;
        ++checked;
    }
    EXPECT_EQ(checked, 60u);
    // Left of the leaf the contents spread still lies open (its left column's paper).
    EXPECT_EQ(Pixel(bx + 30, y), 0xFF0000u);
    EXPECT_EQ(Pixel(bx + 240, y), 0xFF0000u);

    // Released at 256 (< 332.8) the leaf turns: spread 1 lies open, its
    // left page without picture (plain paper) and its right-hand page.
    m.buttons = 0;
    FrMsgSendTop(book, FR_MSG_MOUSE_UP, reinterpret_cast<FrWord>(&m), 0);
    for (int i = 0; i < 200 && (turn->current != 1 || turn->pos != turn->targetPos); ++i)
        DrawFrame();
    ASSERT_EQ(turn->current, 1u);
    DrawFrame();
    EXPECT_EQ(Pixel(bx + 30, y), 0x0000FFu);
    EXPECT_EQ(Pixel(bx + 400, y), 0x00FF00u);

    FrDestroy(window);
    FrDestroy(reader);
    ItCliShutdown();
    ConstTableReset();
}

// A picture of a model (source 0) shows the model file's UI texture. The
// model file 0x4444 carries none, so the texture is the missing-texture
// picture (file 54560, solid magenta here with its mask 54561); an image file
// (source 1) shows its own texture (solid cyan). Both as 64-unit squares.
TEST_F(BookWineTest, ModelPicturesShowTheModelsUiTexture) {
    constexpr FileId kMissing = FileId(54560), kMissingMask = FileId(54561);
    constexpr FileId kImage = FileId(0x9110);
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kBookBlack, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    files.emplace_back(kMissing, Tga([](uint32_t, uint32_t) { return 0xFFFF00FFu; }));
    files.emplace_back(kMissingMask, Tga([](uint32_t, uint32_t) { return 0xFFFFFFFFu; }));
    files.emplace_back(kImage, Tga([](uint32_t, uint32_t) { return 0xFF00FFFFu; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrameId reader = ReadEveryFrame();
    Background(kBookBlack);
    const FrameId model = FrCreate(m_root, 0, 30, BkPicture, 0, nullptr);
    FrSetPosition(model, FrPoint{40, 40}, FrSize{64, 64});
    const FrameId image = FrCreate(m_root, 0, 31, BkPicture, 0, nullptr);
    FrSetPosition(image, FrPoint{200, 40}, FrSize{64, 64});
    BkPictureSet(model, 0, 0x4444, 0, 0);
    BkPictureSet(image, 1, kImage, 0, 0);
    for (int i = 0; i < 4; ++i) DrawFrame();
    EXPECT_EQ(Pixel(72, 72), 0xFF00FFu) << std::hex << Pixel(72, 72);
    EXPECT_EQ(Pixel(232, 72), 0x00FFFFu) << std::hex << Pixel(232, 72);
    FrDestroy(model);
    FrDestroy(image);
    FrDestroy(reader);
}

}  // namespace
