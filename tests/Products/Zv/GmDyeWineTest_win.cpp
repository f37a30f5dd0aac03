// The dye window and the colour picker on the real Direct3D 9 device under
// Wine's virtual display. Two synthetic dye items, the darkest colour of the
// dye table and white, sit in the first two dye slots: the preview's backdrop
// shows their mixed colour. By hand: the darkest record (value byte 0) is
// 0.25 x 255 = 63 per channel, white 255; the mix is
// 255 - floor(((255 - 63) + (255 - 255)) / 2) = 255 - 96 = 159 per channel.
// Beside it a colour picker of the same two dye colours draws its swatch
// frames (red bars in the test picture) side by side in one row.

#include "UiWineRootFixture_win.h"

#include <cstdlib>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmCtlColorPick.h"
#include "Products/Zv/Win/GmDyeWindow.h"
#include "client/game/CharCli.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

constexpr FileId kDyeBlackFile = 77003;
constexpr FileId kDyeBackdropFiles[2] = {122669, 122670};
constexpr FileId kDyeSwatchFile = 175123;
constexpr uint32_t kDyeInventory = 0x761, kDyeAgent = 0x36;
constexpr uint32_t kDyeDark = 0xC01, kDyeWhite = 0xC02;
constexpr uint32_t kDyeColourDark = 1, kDyeColourWhite = 2;
constexpr uint32_t kDyeMixed = 159;
constexpr uint32_t kDyeFrameRed = 0xFFFF0000u;

using GmDyeWineTest = UiWineRootTestOf<800, 600>;

void pDyeWineItem(uint32_t id, uint32_t colour) {
    static ItCliModifier modifiers[2];
    ItCliModifier& m = modifiers[id & 1];
    m = ItCliModifier{590, static_cast<int32_t>(colour)};  // the dye colours modifier
    ItCliItemInfo i{};
    i.id = id;
    i.data.type = 10;  // a dye
    i.quantity = 1;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    i.modifierCount = 1;
    i.modifiers = &m;
    ItCliItemSet(&i);
    ItCliItemPlace(kDyeInventory, id, 0, id & 0xF);
}

bool pDyeNear(uint32_t rgb, uint32_t r, uint32_t g, uint32_t b, int tolerance) {
    return std::abs(int((rgb >> 16) & 0xFF) - int(r)) <= tolerance &&
           std::abs(int((rgb >> 8) & 0xFF) - int(g)) <= tolerance &&
           std::abs(int(rgb & 0xFF) - int(b)) <= tolerance;
}

TEST_F(GmDyeWineTest, ThePreviewShowsTheMixedColourAndThePickerItsSwatches) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kDyeBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    for (FileId f : kDyeBackdropFiles)
        files.emplace_back(f, Tga([](uint32_t, uint32_t) { return 0xFFFFFFFFu; }));
    // The swatch sheet's four cells are columns of 32 texels: the frames (0
    // and 2) are red bars at their cell's sides over a clear middle, the
    // swatch picture (3) is white.
    files.emplace_back(kDyeSwatchFile, Tga([](uint32_t x, uint32_t) {
                           const uint32_t cell = x / 32, in = x % 32;
                           if (cell == 3) return 0xFFFFFFFFu;
                           return in < 4 || in >= 28 ? kDyeFrameRed : 0u;
                       }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);

    // Dye colour 1 the darkest record, colour 2 white (no saturation, full value).
    ConstTableReset();
    TableChunk dyes = ZeroTable("DYER", 2, 700);
    dyes.words[(kDyeColourWhite * 50) * 2 + 1] = 255;
    const std::vector<uint8_t> table = MakeTableFile({dyes});
    ASSERT_EQ(ConstTableLoad(table.data(), static_cast<uint32_t>(table.size())), 1u);
    CharCliSetControlled(kDyeAgent, 3);
    ItCliInventorySet(kDyeInventory, 1);
    ItCliBagSet(kDyeInventory, 0, 0x600, 0x50, 20);
    pDyeWineItem(kDyeDark, kDyeColourDark);
    pDyeWineItem(kDyeWhite, kDyeColourWhite);

    const FrameId background = Background(kDyeBlackFile);
    const uint32_t items[2] = {kDyeDark, 0};
    const FrameId window = FrCreate(m_root, 0, 61, GmDye, reinterpret_cast<FrWord>(items), u"Dye");
    FrSetPosition(window, FrPoint{20, 20}, FrSize{400, units.height - 40});
    const FrameId preview = FrGetChild(window, GM_DYE_CHILD_PREVIEW);
    ASSERT_NE(preview, 0u);
    FrSetPosition(preview, FrPoint{20, 100}, FrSize{360, units.height - 180});
    // The white dye dropped into the second slot.
    uint32_t answer = 0, dragged = kDyeWhite;
    FrameDragMsg drop{1, 1, 5, &dragged, reinterpret_cast<FrWord>(&answer), 0, 0};
    FrMsgSendTop(FrGetChild(window, GM_DYE_CHILD_FIRST_SLOT + 1), FR_MSG_DROP,
                 reinterpret_cast<FrWord>(&drop), 0);

    const uint32_t colours[2] = {kDyeColourDark, kDyeColourWhite};
    const GmColorPickCreate pick{colours, 1, 0, 2, 1, GM_COLOR_PICK_NONE};
    const FrameId picker =
        FrCreate(m_root, 0, 62, GmCtlColorPickProc, reinterpret_cast<FrWord>(&pick), nullptr);
    FrSetPosition(picker, FrPoint{500, 300}, FrSize{200, 100});

    const FrameId reader = ReadEveryFrame();
    for (int frame = 0; frame < 12; ++frame) DrawFrame(250);  // the colour eases in
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);

    // The preview's pixels in the mixed grey: most of them (the backdrop
    // fills the preview but for the edges of the quad).
    uint32_t mixed = 0, sampled = 0;
    for (float y = 110; y < units.height - 90; y += 4)
        for (float x = 30; x < 370; x += 4, ++sampled)
            if (pDyeNear(Pixel(x, y), kDyeMixed, kDyeMixed, kDyeMixed, 3)) ++mixed;
    EXPECT_GT(mixed * 2, sampled) << "the backdrop in the mixed colour";
    EXPECT_TRUE(pDyeNear(Pixel(200, units.height / 2), kDyeMixed, kDyeMixed, kDyeMixed, 3))
        << std::hex << Pixel(200, units.height / 2);
    uint32_t elsewhere = 0;
    for (float y = 110; y < units.height - 90; y += 4)
        for (float x = 430; x < units.width - 10; x += 4)
            if (pDyeNear(Pixel(x, y), kDyeMixed, kDyeMixed, kDyeMixed, 3)) ++elsewhere;
    EXPECT_EQ(elsewhere, 0u) << "the mixed colour outside the preview";

    // The picker's two swatches: 200 x 100 units, two columns of side
    // min(200 / 2, 100) = 100, each drawn at 0.85 of its square around its
    // centre (x 550 and 650): red frame bars left and right of each centre.
    auto redAt = [&](float x0, float x1) {
        uint32_t n = 0;
        for (float y = 320; y < 380; y += 2)
            for (float x = x0; x < x1; x += 1)
                if (pDyeNear(Pixel(x, y), 255, 0, 0, 40)) ++n;
        return n;
    };
    EXPECT_GT(redAt(505, 550), 10u) << "swatch 0's left bar";
    EXPECT_GT(redAt(550, 600), 10u) << "swatch 0's right bar";
    EXPECT_GT(redAt(600, 650), 10u) << "swatch 1's left bar";
    EXPECT_GT(redAt(650, 700), 10u) << "swatch 1's right bar";
    EXPECT_EQ(redAt(420, 495), 0u) << "nothing red left of the picker";

    FrDestroy(picker);
    FrDestroy(window);
    FrDestroy(background);
    FrDestroy(reader);
    ItCliShutdown();
    ItemNameShutdown();
    CharCliShutdown();
    ConstTableReset();
}

}  // namespace
