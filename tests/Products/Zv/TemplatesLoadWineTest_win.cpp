// The template load dialog on the real Direct3D 9 device under Wine's virtual
// display, over a temporary user folder holding three skill templates
// "Warrior build 10", "... 9" and "... 1": the list shows them in natural
// order (1, 9, 10), and the selected entry's name is drawn in the selected
// colour (0xFFEAB8) on its own row, which moves down from the first row to
// the second when "... 9" is chosen.

#include "UiWineRootFixture_win.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Inv/TemplatesList.h"
#include "Products/Zv/Inv/TemplatesLoad.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/AcctCliTemplate.h"
#include "client/game/CharCli.h"
#include "client/net/FileProvider.h"

namespace {

namespace fs = std::filesystem;
constexpr FileId kTmplWineBlackFile = 77003;
constexpr uint32_t kTmplWineSelected = 0xFFEAB8;
// Skills of primary 2, attribute 5 at rank 7, packed by hand (see the code tests).
constexpr char kTmplWineCode[] = "OIQUcAAAAAAAAAAAA";

bool pTmplWineNear(uint32_t a, uint32_t b, int tolerance) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
    return true;
}

class TemplatesLoadWineTest : public UiWineRootTestOf<800, 600> {
protected:
    void TearDown() override {
        AcctCliTemplateShutdown();
        UiWineRootTestOf<800, 600>::TearDown();
        std::error_code ec;
        for (int i = 0; i < 400 && fs::remove_all(m_dir, ec) == static_cast<std::uintmax_t>(-1);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Lit pixels near the selected colour (scaled to full brightness) and their mean row.
    static uint32_t Selected(uint64_t* rowSum) {
        return CountNear(kTmplWineSelected, true, 12, rowSum);
    }
    fs::path m_dir;
};

TEST_F(TemplatesLoadWineTest, SelectedRowIsDrawnInNaturalOrder) {
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kTmplWineBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    h.textSetClock = ZvUiTextClock;
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    static const char16_t* const kTable[TEXT_LANGUAGES] = {u"%str1%"};
    TextSetBuiltinTable(8, kTable);
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);

    m_dir = fs::temp_directory_path() /
            ("zv_tplwine_" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (const char* name : {"Warrior build 10", "Warrior build 9", "Warrior build 1"}) {
        const fs::path p = m_dir / "Templates" / "Skills" / (std::string(name) + ".txt");
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << kTmplWineCode;
    }
    FileProviderInstall();
    GameSetBroadcast(ZvGameBroadcast);
    const std::string dir = m_dir.string();
    AcctCliTemplateSetUserDir(std::u16string(dir.begin(), dir.end()).c_str());

    const FrameId background = Background(kTmplWineBlackFile);
    const uint32_t record[2] = {0, 0};
    const FrameId window = FrCreate(m_root, 0, 62, TemplatesLoad, reinterpret_cast<FrWord>(record),
                                    u"TempltLoadSkill");
    FrSetPosition(window, FrPoint{20, 20}, FrSize{units.width - 40, units.height - 40});
    const FrameId list = FrGetChild(window, TEMPLATES_LOAD_LIST);
    const FrameId items = CtlQuery7FFFFFFC(FrGetChild(list, 0));

    // The list's order, read from its items.
    std::vector<std::u16string> order;
    std::vector<uint32_t> entries;
    FrameId item = 0;
    CtlSend67Args4(items, CTLFRAMELIST_WALK_FIRST, 0, &item, nullptr);
    while (item) {
        Array<char16_t> text;
        CtlTextGetPlain(FrGetChild(item, 0), &text);
        order.push_back(text.Count() ? text.Data() : u"");
        const uint32_t child = FrGetChildId(item);
        entries.push_back(child >> 1);
        item = 0;
        CtlSend67Args4(items, CTLFRAMELIST_WALK_NEXT, child, &item, nullptr);
    }
    ASSERT_EQ(order, (std::vector<std::u16string>{u"Warrior build 1", u"Warrior build 9",
                                                  u"Warrior build 10"}));

    const FrameId reader = ReadEveryFrame();
    uint64_t rowsFirst = 0, rowsSecond = 0;
    const TemplatesListSelection first{entries[0], 1}, second{entries[1], 1};
    FrSendMsg(list, TEMPLATES_LIST_SELECT, reinterpret_cast<FrWord>(&first), 0);
    for (int frame = 0; frame < 8; ++frame) DrawFrame(16);
    ASSERT_EQ(Pixels().size(), size_t{kWidth} * kHeight);
    const uint32_t nFirst = Selected(&rowsFirst);
    FrSendMsg(list, TEMPLATES_LIST_SELECT, reinterpret_cast<FrWord>(&second), 0);
    for (int frame = 0; frame < 8; ++frame) DrawFrame(16);
    const uint32_t nSecond = Selected(&rowsSecond);
    EXPECT_GT(nFirst, 20u) << "the selected name in the selected colour";
    EXPECT_GT(nSecond, 20u);
    if (nFirst && nSecond) {
        EXPECT_LT(rowsFirst / nFirst, rowsSecond / nSecond)
            << "the second row lies below the first";
    }

    FrDestroy(window);
    FrDestroy(background);
    FrDestroy(reader);
    GameSetBroadcast(nullptr);
}

// The entries' icons over a folder "Sub" holding one template and a template
// "Top": the synthetic icon texture is red, green and blue in its three
// 16-unit cells (folder, parent folder, template) over a 64-unit width.
// Each row shows its cell at its left edge, 4 to 20 units below its top;
// inside "Sub" the ".." row shows the parent folder's cell.
TEST_F(TemplatesLoadWineTest, EntriesShowTheirKindsIcons) {
    constexpr FileId kIcons = FileId(283991);
    std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
    files.emplace_back(kTmplWineBlackFile, Tga([](uint32_t, uint32_t) { return 0xFF000000u; }));
    // The texture is 128 texels wide: a cell is 32 texels of it.
    files.emplace_back(kIcons, Tga([](uint32_t x, uint32_t) {
                           return x < 32 ? 0xFFFF0000u : x < 64 ? 0xFF00FF00u : 0xFF0000FFu;
                       }));
    UiStartHooks h{};
    h.firstFrameDrawn = [] {};
    h.textSetClock = ZvUiTextClock;
    ASSERT_NO_FATAL_FAILURE(Start(h, files));
    static const char16_t* const kTable[TEXT_LANGUAGES] = {u"%str1%"};
    TextSetBuiltinTable(8, kTable);
    const FrSize units = FrRectGetScreen();
    ASSERT_GT(units.width, 0.0f);
    m_dir = fs::temp_directory_path() /
            ("zv_tplicons_" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (const char* name : {"Sub/Deep.txt", "Top.txt"}) {
        const fs::path p = m_dir / "Templates" / "Skills" / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << kTmplWineCode;
    }
    FileProviderInstall();
    const std::string dir = m_dir.string();
    AcctCliTemplateSetUserDir(std::u16string(dir.begin(), dir.end()).c_str());

    const FrameId background = Background(kTmplWineBlackFile);
    const uint32_t record[2] = {0, 0};
    const FrameId window = FrCreate(m_root, 0, 62, TemplatesLoad, reinterpret_cast<FrWord>(record),
                                    u"TempltLoadSkill");
    FrSetPosition(window, FrPoint{20, 20}, FrSize{units.width - 40, units.height - 40});
    const FrameId list = FrGetChild(window, TEMPLATES_LOAD_LIST);
    const FrameId items = CtlQuery7FFFFFFC(FrGetChild(list, 0));
    const FrameId reader = ReadEveryFrame();
    // The name of each row and the colour at the middle of its icon.
    auto rows = [&] {
        for (int frame = 0; frame < 8; ++frame) DrawFrame(16);
        std::vector<std::pair<std::u16string, uint32_t>> out;
        FrameId item = 0;
        CtlSend67Args4(items, CTLFRAMELIST_WALK_FIRST, 0, &item, nullptr);
        while (item) {
            Array<char16_t> text;
            CtlTextGetPlain(FrGetChild(item, 0), &text);
            FrSize size{};
            FrGetGeometry(item, nullptr, &size, nullptr, nullptr);
            const FrPoint at = FrMapPoint(item, FrPoint{8, size.height - 12}, 0);
            out.emplace_back(text.Count() ? text.Data() : u"", Pixel(at.x, at.y));
            const uint32_t child = FrGetChildId(item);
            item = 0;
            CtlSend67Args4(items, CTLFRAMELIST_WALK_NEXT, child, &item, nullptr);
        }
        return out;
    };
    const auto top = rows();
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].first, u"Sub");
    EXPECT_TRUE(pTmplWineNear(top[0].second, 0xFF0000, 24)) << std::hex << top[0].second;
    EXPECT_EQ(top[1].first, u"Top");
    EXPECT_TRUE(pTmplWineNear(top[1].second, 0x0000FF, 24)) << std::hex << top[1].second;

    uint32_t sub = 0;
    ASSERT_TRUE(AcctCliTemplateNextFolder(0, u"", &sub));
    const TemplatesListSelection folder{sub, 0};
    FrSendMsg(list, TEMPLATES_LIST_SELECT, reinterpret_cast<FrWord>(&folder), 0);
    FrSendMsg(list, TEMPLATES_LIST_OPEN, 0, 0);
    const auto inside = rows();
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0].first, u"..");
    EXPECT_TRUE(pTmplWineNear(inside[0].second, 0x00FF00, 24)) << std::hex << inside[0].second;
    EXPECT_EQ(inside[1].first, u"Deep");
    EXPECT_TRUE(pTmplWineNear(inside[1].second, 0x0000FF, 24)) << std::hex << inside[1].second;

    FrDestroy(window);
    FrDestroy(background);
    FrDestroy(reader);
}

}  // namespace
