// The local world's content set: its manifest parser, the dependency table
// that follows the manifest, and the manifest itself with every file it
// names, read back through the client's own readers.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsData.h"
#include "Products/Zv/Gm/GmStartMenu.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Map/GmMapHelpers.h"
#include "Products/Zv/Ui/UiChSummary.h"
#include "Base/rtl/File.h"
#include "Engine/frame/TextDecode.h"
#include "Engine/frame/TextTestUtil.h"
#include "Engine/graphics/FntRle.h"
#include "Engine/graphics/Img/DnBloat.h"
#include "Engine/graphics/GrFont.h"
#include "Engine/model/MdlHmet.h"
#include "LwContent.h"
#include "Products/Zv/Pregame/UiMotd.h"
#include "TsSvcChar.h"
#include "client/game/CharCliMap.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstColor.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstText.h"
#include "client/net/FcDep.h"
#include "TestFile.h"

namespace {

namespace fs = std::filesystem;

// A folder with a committed source "content/a.txt" and a built file "b.bin".
class LwManifestTest : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("zv_lw_manifest_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "content");
        fs::create_directories(root / "built");
        std::ofstream(root / "content" / "a.txt") << "alpha";
        std::ofstream(root / "built" / "b.bin") << "bravo!";
    }
    void TearDown() override { fs::remove_all(root); }
    bool Parse(const std::string& text, std::vector<LwManifestEntry>* entries, std::string* error) {
        return LwManifestParse(text, (root).string(), (root / "built").string(), entries, error);
    }

    fs::path root;
};

TEST_F(LwManifestTest, ReadsIdsKindsAndBothSourceForms) {
    std::vector<LwManifestEntry> e;
    std::string error;
    ASSERT_TRUE(
        Parse("# a comment line\n"
              "\n"
              "96337 96337 form content/a.txt\r\n"
              "  0x3000   0x2FF0\ttable  maker:b.bin  \n"
              "   # an indented comment\n",
              &e, &error))
        << error;
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].line, 3u);
    EXPECT_EQ(e[0].fileId, 96337u);
    EXPECT_EQ(e[0].baseId, 96337u);
    EXPECT_EQ(e[0].kind, "form");
    EXPECT_EQ(e[0].builder, "");
    EXPECT_EQ(fs::path(e[0].path), root / "content" / "a.txt");
    EXPECT_EQ(e[1].line, 4u);
    EXPECT_EQ(e[1].fileId, 0x3000u);  // 12288
    EXPECT_EQ(e[1].baseId, 0x2FF0u);  // 12272
    EXPECT_EQ(e[1].kind, "table");
    EXPECT_EQ(e[1].source, "maker:b.bin");
    EXPECT_EQ(e[1].builder, "maker");
    EXPECT_EQ(fs::path(e[1].path), root / "built" / "b.bin");
}

TEST_F(LwManifestTest, RefusesABadLineNamingIt) {
    const std::string good = "100 100 data content/a.txt\n";
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // the start of the expected error
    };
    const Case cases[] = {
        {"duplicate file id", good + "100 90 data content/a.txt\n",
         "manifest line 2: duplicate id 100 (already on line 1)"},
        {"duplicate base id", good + "120 100 data content/a.txt\n",
         "manifest line 2: duplicate id 100 (already on line 1)"},
        {"an earlier file id as base id",
         "# x\n" + good +
             "\n200 150 text maker:b.bin\n"
             "150 150 data content/a.txt\n",
         "manifest line 5: duplicate id 150 (already on line 4)"},
        {"unknown kind", good + "101 101 picture content/a.txt\n",
         "manifest line 2: unknown kind \"picture\""},
        {"missing committed source", good + "101 101 data content/none.txt\n",
         "manifest line 2: missing source \"content/none.txt\""},
        {"missing built source", good + "101 101 data maker:none.bin\n",
         "manifest line 2: missing source \"maker:none.bin\""},
        {"three fields", "101 101 data\n", "manifest line 1: needs four fields"},
        {"five fields", "101 101 data content/a.txt extra\n", "manifest line 1: needs four fields"},
        {"needs its own base id", "101 101 data content/a.txt needs=101\n",
         "manifest line 1: needs 101, which is no base id of an earlier line"},
        {"needs a later line",
         good + "101 101 data content/a.txt needs=100,102\n"
                "102 102 data content/a.txt\n",
         "manifest line 2: needs 102, which is no base id of an earlier line"},
        {"needs an earlier file id that is no base id",
         "150 140 data content/a.txt\n101 101 data content/a.txt needs=150\n",
         "manifest line 2: needs 150, which is no base id"},
        {"needs not a number", good + "101 101 data content/a.txt needs=1o0\n",
         "manifest line 2: \"1o0\" in needs= is not a base id"},
        {"needs nothing", good + "101 101 data content/a.txt needs=\n",
         "manifest line 2: needs= lists no base id"},
        {"file id not a number", "1o1 101 data content/a.txt\n",
         "manifest line 1: \"1o1\" is not a file id"},
        {"base id not a number", "101 0x data content/a.txt\n",
         "manifest line 1: \"0x\" is not a base id"},
        {"zero id", "101 0 data content/a.txt\n", "manifest line 1: \"0\" is not a base id"},
        {"twin bit set", "0x80000001 101 data content/a.txt\n",
         "manifest line 1: \"0x80000001\" is not a file id"},
        {"file id below base id", "100 101 data content/a.txt\n",
         "manifest line 1: file id 100 is below its base id 101"},
        {"the dependency table's base id", "4097 4097 data content/a.txt\n",
         "manifest line 1: id 4097 is reserved"},
        {"the start file's base id", "4102 4102 data content/a.txt\n",
         "manifest line 1: id 4102 is reserved"},
        {"the served dependency table", "0x5001 0x5001 data content/a.txt\n",
         "manifest line 1: id 20481 is reserved"},
        {"the served start file", "0x5006 0x5006 data content/a.txt\n",
         "manifest line 1: id 20486 is reserved"},
        {"a path out of the folder", "101 101 data ../a.txt\n",
         "manifest line 1: \"../a.txt\" is not a path inside"},
        {"an absolute path", "101 101 data /etc/hostname\n",
         "manifest line 1: \"/etc/hostname\" is not a path inside"},
        {"a built name with a folder", "101 101 data maker:../b.bin\n",
         "manifest line 1: \"maker:../b.bin\" is not <builder>:<file name>"},
        {"a built file without its builder", "101 101 data :b.bin\n",
         "manifest line 1: \":b.bin\" is not <builder>:<file name>"},
        {"no file at all", "# nothing\n\n", "manifest: names no file"},
    };
    for (const Case& c : cases) {
        std::vector<LwManifestEntry> e;
        std::string error;
        EXPECT_FALSE(Parse(c.text, &e, &error)) << c.what;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.what << ": " << error;
        EXPECT_TRUE(e.empty()) << c.what;
    }
}

TEST_F(LwManifestTest, TheDependencyTableListsTheFilesInOrder) {
    {
        std::ofstream m(root / "manifest.txt");
        m << "0x3000 0x3000 table content/a.txt\n"
             "96340 96337 form maker:b.bin\n"
             "0x3010 0x3010 data content/a.txt needs=0x3000,96337\n";
    }
    std::vector<LwFile> files;
    std::string error;
    ASSERT_TRUE(
        LwManifestLoad((root / "manifest.txt").string(), (root / "built").string(), &files, &error))
        << error;
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(std::string(files[0].data.begin(), files[0].data.end()), "alpha");
    EXPECT_EQ(std::string(files[1].data.begin(), files[1].data.end()), "bravo!");
    // Word 0, then {file id, base id, the base ids it needs, 0} per file,
    // little-endian: 0x3000 = 00 30 00 00; 96340 = 0x17854, 96337 = 0x17851.
    const FsBytes expected = {0,    0,    0, 0,                                      //
                              0x00, 0x30, 0, 0, 0x00, 0x30, 0, 0, 0,    0,    0, 0,  //
                              0x54, 0x78, 1, 0, 0x51, 0x78, 1, 0, 0,    0,    0, 0,  //
                              0x10, 0x30, 0, 0, 0x10, 0x30, 0, 0, 0x00, 0x30, 0, 0,
                              0x51, 0x78, 1, 0, 0,    0,    0, 0};  //
    EXPECT_EQ(LwDependencyTable(files), expected);

    FsServerConfig config;
    LwFillServer(files, &config);
    EXPECT_EQ(config.depFileId, LW_DEP_FILE);
    EXPECT_EQ(config.files[LW_DEP_FILE].plain, expected);
    EXPECT_EQ(config.files[0x3000].plain, files[0].data);
    EXPECT_EQ(config.files[96340].plain, files[1].data);
    EXPECT_EQ(config.files.count(96337), 0u);  // served under its file id only
}

// The project's own manifest, with the files the build made.
std::vector<LwFile> pProjectFiles(std::vector<LwManifestEntry>* entries = nullptr) {
    const std::string text = TestReadText(ZV_LW_MANIFEST);
    const std::string manifest = ZV_LW_MANIFEST;
    std::vector<LwManifestEntry> parsed;
    std::string error;
    EXPECT_TRUE(LwManifestParse(text, manifest.substr(0, manifest.find_last_of('/')), ZV_LW_BUILT,
                                &parsed, &error))
        << error;
    if (entries) *entries = parsed;
    std::vector<LwFile> files;
    EXPECT_TRUE(LwManifestLoad(ZV_LW_MANIFEST, ZV_LW_BUILT, &files, &error)) << error;
    return files;
}

TEST(LwProjectContent, TheDependencyTableNamesEveryManifestFile) {
    std::vector<LwManifestEntry> entries;
    const std::vector<LwFile> files = pProjectFiles(&entries);
    ASSERT_FALSE(files.empty());
    const FsBytes table = LwDependencyTable(files);
    // Read back by the file client's own parser.
    Array<FcDepPair> pairs;
    ASSERT_EQ(FcDepParsePairs(uint32_t(table.size()), table.data(), &pairs), FCDEP_OK);
    ASSERT_EQ(pairs.Count(), uint32_t(entries.size()));
    for (uint32_t i = 0; i < pairs.Count(); ++i) {
        EXPECT_EQ(pairs[i].fileId, entries[i].fileId) << "line " << entries[i].line;
        EXPECT_EQ(pairs[i].baseId, entries[i].baseId) << "line " << entries[i].line;
    }
    // The file client takes the whole table, which it refuses on any
    // repeated base id.
    FcDepInit();
    EXPECT_EQ(FcDepLoad(uint32_t(table.size()), table.data()), FCDEP_OK);
    // A request for the map fetches its props' model (the packed quad,
    // 0x3401) first, so the model is stored when the map is expanded.
    Array<FcDepPair> want;
    want.Append(FcDepPair{0, 0x3500});
    FcDepWork* work = nullptr;
    FcDepResolve(&want, false, &work);
    FcDepFreeWork(work);
    ASSERT_EQ(want.Count(), 2u);
    EXPECT_EQ(want[0].baseId, 0x3401u);
    EXPECT_EQ(want[1].baseId, 0x3500u);
    FcDepShutdown();
    // The download path stores every file: none is a chunk file of a type
    // it refuses (a server map, or a type it does not know).
    for (size_t i = 0; i < files.size(); ++i) {
        const uint32_t kind = DnBloatGetKind(uint32_t(files[i].data.size()), files[i].data.data());
        EXPECT_NE(kind, uint32_t(DNBLOAT_KIND_INVALID_RIFF)) << "line " << entries[i].line;
        EXPECT_NE(kind, uint32_t(DNBLOAT_KIND_SERVER_MAP)) << "line " << entries[i].line;
    }
}

// The project's manifest entries by file id.
std::map<uint32_t, LwManifestEntry> pEntriesById() {
    std::vector<LwManifestEntry> entries;
    pProjectFiles(&entries);
    std::map<uint32_t, LwManifestEntry> byId;
    for (const LwManifestEntry& e : entries) byId[e.fileId] = e;
    return byId;
}

std::vector<uint8_t> pReadAll(const std::string& path) { return TestReadFile(path); }

// The English text source, read here apart from the builder: id -> text.
std::map<uint32_t, std::u16string> pSourceTexts() {
    const std::string manifest = ZV_LW_MANIFEST;
    std::ifstream in(manifest.substr(0, manifest.find_last_of('/')) + "/texts/english.txt");
    std::map<uint32_t, std::u16string> texts;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        EXPECT_NE(tab, std::string::npos) << line;
        if (tab == std::string::npos) continue;
        std::u16string text;
        // UTF-8 to UTF-16 for the two- and three-byte forms; "\n" and "\\".
        for (size_t i = tab + 1; i < line.size(); ++i) {
            const uint8_t c = uint8_t(line[i]);
            if (c == '\\' && i + 1 < line.size()) {
                text += line[++i] == 'n' ? u'\n' : char16_t(line[i]);
            } else if (c < 0x80) {
                text += char16_t(c);
            } else if (c < 0xE0) {
                text += char16_t((c & 0x1F) << 6 | (uint8_t(line[i + 1]) & 0x3F));
                i += 1;
            } else {
                text += char16_t((c & 0x0F) << 12 | (uint8_t(line[i + 1]) & 0x3F) << 6 |
                                 (uint8_t(line[i + 2]) & 0x3F));
                i += 2;
            }
        }
        texts[uint32_t(std::stoul(line.substr(0, tab)))] = text;
    }
    return texts;
}

// The game-rule table file of the manifest, taken by the client's loader.
class LwTableTest : public testing::Test {
protected:
    void SetUp() override {
        byId = pEntriesById();
        auto it = byId.find(12288);  // the program's built-in game.table-file id
        ASSERT_NE(it, byId.end()) << "no file 12288 in the manifest";
        EXPECT_EQ(it->second.kind, "table");
        const std::vector<uint8_t> file = pReadAll(it->second.path);
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    }
    void TearDown() override { ConstTableReset(); }
    // The manifest entry of a file id of the given kind, or null (a failure).
    const LwManifestEntry* Served(uint32_t fileId, const char* kind) {
        auto it = byId.find(fileId);
        if (it == byId.end()) {
            ADD_FAILURE() << "file " << fileId << " is not in the manifest";
            return nullptr;
        }
        EXPECT_EQ(it->second.kind, kind) << "file " << fileId;
        return &it->second;
    }

    std::map<uint32_t, LwManifestEntry> byId;
};

// Every race, sex and profession has a skin and a hair colour, so that with
// the composite data file a player composite can be made (the pregame's
// creation flags, 3).
TEST_F(LwTableTest, PlayerCompositesCanBeMadeWithTheCompositeData) {
    for (uint32_t race = 0; race < 3; ++race)
        for (uint32_t sex = 0; sex < 2; ++sex)
            for (uint32_t p = 0; p < CPS_PROFESSIONS; ++p) {
                uint32_t skins = 0, hairs = 0;
                ConstColorSkinGetColors(race, sex, p, &skins);
                ConstColorHairGetColors(race, sex, p, &hairs);
                EXPECT_GE(skins, 1u) << race << " " << sex << " " << p;
                EXPECT_GE(hairs, 1u) << race << " " << sex << " " << p;
            }
    auto it = byId.find(CPS_DATA_FILE_ID);
    ASSERT_NE(it, byId.end());
    const std::vector<uint8_t> file = pReadAll(it->second.path);
    ASSERT_EQ(CpsDataLoadImage(file.data(), uint32_t(file.size())), 1u);
    EXPECT_EQ(CpsCanCreatePlayer(3), 1u);
    CpsDataShutdown();
}

// Race sets 1 and 2 give every option the creation pickers offer (the hair
// styles, the one hair and skin colour) a stored value: hair style option i
// stores i, as many as the composite data's hair choices, and each maps back
// to its option of the same set; the colours store 0.
TEST_F(LwTableTest, CreationOptionsOfRaceSetsOneAndTwoHaveValues) {
    auto it = byId.find(CPS_DATA_FILE_ID);
    ASSERT_NE(it, byId.end());
    const std::vector<uint8_t> file = pReadAll(it->second.path);
    ASSERT_EQ(CpsDataLoadImage(file.data(), uint32_t(file.size())), 1u);
    for (uint32_t set = 1; set <= 2; ++set)
        for (uint32_t sex = 0; sex < 2; ++sex)
            for (uint32_t p = 1; p <= 10; ++p) {
                SCOPED_TRACE(testing::Message() << "set " << set << " sex " << sex << " p " << p);
                uint32_t skins = 0, hairs = 0, styles = 0;
                ConstColorSkinGetColors(set, sex, p, &skins);
                ConstColorHairGetColors(set, sex, p, &hairs);
                ASSERT_NE(CpsDataGetList(sex ? 12 : 13, set, p, &styles), nullptr);
                ASSERT_GE(ConstCharGetOptionCount(1, set, p, sex), hairs);
                ASSERT_EQ(ConstCharGetOptionCount(2, set, p, sex), styles);
                ASSERT_GE(ConstCharGetOptionCount(7, set, p, sex), skins);
                EXPECT_EQ(ConstCharGetHairColorValue(0, set, p), 0u);
                EXPECT_EQ(ConstCharGetSkinColorValue(0, set, p), 0u);
                for (uint32_t o = 0; o < styles; ++o) {
                    EXPECT_EQ(ConstCharGetHairStyleValue(o, set, p, sex), o);
                    uint32_t index = 99, raceSet = set;
                    EXPECT_EQ(ConstCharMapHairStyle(o, p, &index, &raceSet, sex), 1u);
                    EXPECT_EQ(index, o);
                    EXPECT_EQ(raceSet, set);
                }
            }
    CpsDataShutdown();
}

// World 0's map names four served 512 x 512 tile pictures, one per cell of
// its 2 x 2 tile grid, and served middle and overview pictures; the map
// window's mask and arrow are served.
TEST_F(LwTableTest, TheWorldMapNamesServedTilePictures) {
    const uint32_t* world = ConstWorldGet(0);
    ASSERT_EQ(world[1], 2u);
    ASSERT_EQ(world[2], 2u);
    // The overview's texels (4 a cell) span the content's 1024 / 32 cells.
    EXPECT_EQ(world[6] * (world[1] * 64 / world[6]), 4 * (world[10] - world[8]) / 32);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) {
            const char16_t* name = ConstWorldMapGetTileImage(0, x, y);
            ASSERT_NE(name, nullptr) << x << " " << y;
            const LwManifestEntry* e = Served(FileNameToId(name), "image");
            ASSERT_NE(e, nullptr);
            const std::vector<uint8_t> tga = pReadAll(e->path);
            ASSERT_GE(tga.size(), 18u + 512 * 512 * 4);
            EXPECT_EQ(tga[2], 2);                    // uncompressed true colour
            EXPECT_EQ(tga[12] | tga[13] << 8, 512);  // width
            EXPECT_EQ(tga[14] | tga[15] << 8, 512);  // height
        }
    // Each name lives until the next call: checked one at a time.
    const char16_t* middle = ConstWorldMapGetMiddleImage(0, 0, 0);
    ASSERT_NE(middle, nullptr);
    EXPECT_NE(Served(FileNameToId(middle), "image"), nullptr);
    const char16_t* overview = ConstWorldMapGetOverviewImage(0, 0, 0);
    ASSERT_NE(overview, nullptr);
    EXPECT_NE(Served(FileNameToId(overview), "image"), nullptr);
    Served(52024, "image");
    Served(23867, "image");
}

// World 0's places on the world map: with the maps the game server unlocks
// (0x212: maps 1 and 2), the outpost is a travel target with its icon and
// name, the explorable area shows its name only. No row carries flag
// 0x10000: the world map shows such a map only from a port list and never
// travels there.
TEST_F(LwTableTest, TheWorldMapsPlacesShowAndTheOutpostIsATravelTarget) {
    uint32_t count = 0;
    const uint32_t* maps = ConstMissionGetWorldMaps(0, &count);
    ASSERT_EQ(count, 2u);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(ConstMissionGetMap(maps[i])[4] & 0x10000u, 0u) << "map " << maps[i];
    // Locked, the outpost is no travel target.
    CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, 0, nullptr);
    EXPECT_EQ(MapGetLocationFlags(1) & GM_MAP_LOC_TRAVEL, 0u);
    const uint32_t unlocked = (1u << 1) | (1u << 2);
    CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, 1, &unlocked);
    EXPECT_EQ(MapGetLocationFlags(1), GM_MAP_LOC_TRAVEL | GM_MAP_LOC_ICON | GM_MAP_LOC_LABEL);
    EXPECT_EQ(MapGetLocationFlags(2), uint32_t(GM_MAP_LOC_LABEL));
    CharCliMapShutdown();
}

// The cape's painter blends DXT5 pictures into the 256 x 128 DXT5 cape: every
// cape shape names a served base picture of that size and format, and every
// emblem a served DXT5 picture of 128 x 128 with its smaller levels (the
// designer's swatches drop the largest).
TEST_F(LwTableTest, TheCapesPicturesAreServedDxt5Images) {
    struct Dds {
        uint32_t width, height, levels;
        std::string code;
    };
    auto dds = [](const std::vector<uint8_t>& f) {
        auto u32 = [&](size_t at) {
            return uint32_t(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24);
        };
        if (f.size() < 128 || std::string(f.begin(), f.begin() + 4) != "DDS ") return Dds{};
        return Dds{u32(16), u32(12), u32(28), std::string(f.begin() + 84, f.begin() + 88)};
    };
    for (uint32_t shape = 0; shape < 9; ++shape) {
        const LwManifestEntry* e = Served(ConstCapeGetShape(shape)[0], "image");
        ASSERT_NE(e, nullptr) << shape;
        const Dds d = dds(pReadAll(e->path));
        EXPECT_EQ(d.code, "DXT5") << shape;
        EXPECT_EQ(d.width, 256u) << shape;
        EXPECT_EQ(d.height, 128u) << shape;
    }
    for (uint32_t emblem = 0; emblem < CONST_CAPE_EMBLEMS; ++emblem) {
        const LwManifestEntry* e = Served(*ConstCapeEmblemGetFile(emblem), "image");
        ASSERT_NE(e, nullptr) << emblem;
        const Dds d = dds(pReadAll(e->path));
        EXPECT_EQ(d.code, "DXT5") << emblem;
        EXPECT_EQ(d.width, 128u) << emblem;
        EXPECT_EQ(d.height, 128u) << emblem;
        EXPECT_GE(d.levels, 2u) << emblem;
    }
}

TEST_F(LwTableTest, EveryLanguageNamesServedTextFilesForEveryText) {
    const std::map<uint32_t, std::u16string> texts = pSourceTexts();
    ASSERT_FALSE(texts.empty());
    ASSERT_EQ(ConstTableRowWords(CONST_TABLE_TEXT_LANGUAGE), 99u);
    const uint32_t* english = ConstTableRow(CONST_TABLE_TEXT_LANGUAGE, 0);
    for (uint32_t language = 0; language < 18; ++language) {
        SCOPED_TRACE(language);
        const uint32_t* row = ConstTableRow(CONST_TABLE_TEXT_LANGUAGE, language);
        // Files up to the last text id: 98 files of 1024 reach 100351.
        const uint32_t needed = texts.rbegin()->first / 1024 + 1;
        for (uint32_t r = 0; r < needed; ++r) {
            ASSERT_NE(row[r], 0u) << "range " << r;
            Served(row[r], "text");
            EXPECT_EQ(row[r], english[r]);  // every language repeats English
        }
    }
    // A range with a text has a file of its own, not the shared empty one.
    for (const auto& [id, text] : texts) {
        const uint32_t file = english[id / 1024];
        const LwManifestEntry* e = Served(file, "text");
        if (e == nullptr) continue;
        const uint32_t r = id / 1024;
        EXPECT_EQ(e->source,
                  std::string("texts:text-") + (r < 10 ? "0" : "") + std::to_string(r) + ".bin")
            << "text " << id;
    }
}

// The skill rows the interface reads are the skills the game server's
// character sheets use (two writers: gamerules.py and tools/testserver): each
// with its profession, attribute, energy cost, recharge, elite flag and
// effect duration, a served picture and a name and description among the
// texts; the attributes belong to the professions the sheets give them.
TEST_F(LwTableTest, TheSkillRowsAreTheCharacterSheetsSkills) {
    const std::map<uint32_t, std::u16string> texts = pSourceTexts();
    ASSERT_GE(TsSvcCharSkills().size(), 20u);
    for (const TsSkillRule& rule : TsSvcCharSkills()) {
        SCOPED_TRACE(rule.id);
        const ConstSkillRow* row = ConstSkillGet(rule.id);
        EXPECT_EQ(row[CONST_SKILL_WORD_ID], rule.id);
        EXPECT_EQ(ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION), rule.profession);
        EXPECT_EQ(ConstRowByte(row, CONST_SKILL_BYTE_ATTRIBUTE), rule.attribute);
        EXPECT_EQ(ConstRowByte(row, CONST_SKILL_BYTE_TITLE), 48u);
        const uint32_t* energy = ConstSkillGetEnergyCost(ConstRowByte(row, 53));
        ASSERT_NE(energy, nullptr);
        EXPECT_EQ(*energy, rule.energy);
        EXPECT_EQ(row[19], rule.rechargeS);
        EXPECT_EQ((row[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_ELITE) != 0, rule.elite);
        EXPECT_EQ(row[22], rule.durationS);  // the description's first value, at level 0
        EXPECT_EQ(row[23], rule.durationS);  // and at level 15
        Served(row[CONST_SKILL_WORD_IMAGE], "image");
        for (uint32_t word : {uint32_t(CONST_SKILL_WORD_NAME), 38u, 39u})
            EXPECT_TRUE(texts.count(row[word])) << "word " << word << ": text " << row[word];
    }
    for (uint32_t a = 0; a < kTsAttributes; ++a) {
        EXPECT_EQ(ConstAttribGetProfession(a), TsSvcCharAttributeProfession(a)) << a;
        EXPECT_TRUE(texts.count(ConstAttribGetName(a))) << a;
    }
    for (uint32_t title : {0u, 1u}) EXPECT_TRUE(texts.count(ConstTitleGet(title)[1])) << title;
    // The skill texts' layouts, the attribute line, a range and the spell's type lines.
    for (uint32_t id : {859u, 876u, 877u, 878u, 946u, 947u}) EXPECT_TRUE(texts.count(id)) << id;
}

// The default key map reaches every window action of the view's window table
// and of the start menu, and every input has a served name (keys that type a
// character are named by the keyboard layout) and every action a description.
TEST_F(LwTableTest, TheDefaultKeyMapReachesEveryWindowAndNamesEveryInput) {
    const std::map<uint32_t, std::u16string> texts = pSourceTexts();
    ASSERT_EQ(
        ConstTableRowCount(CONST_TABLE_KEY_DEFAULT) * ConstTableRowWords(CONST_TABLE_KEY_DEFAULT),
        117u);
    const uint32_t* map = ConstKeyGetDefaultBindings();
    std::map<uint32_t, uint32_t> keysOf;  // action -> bound keys
    for (uint32_t key = 0; key < 117; ++key) {
        EXPECT_TRUE(map[key] == key || (map[key] >= 128 && map[key] <= 261)) << "key " << key;
        if (map[key] != key) ++keysOf[map[key]];
    }
    std::vector<uint32_t> wanted;
    for (uint32_t row = 0; row < 57; ++row) {
        const uint32_t action = GmWindowTableRow(row).actionId;
        if (action != GM_WINDOW_NO_ACTION) wanted.push_back(action);
    }
    for (uint32_t entry = 0; entry < GM_START_MENU_ENTRIES; ++entry) {
        uint32_t action = 0;
        GmStartMenuGetBinding(entry, &action, nullptr);
        wanted.push_back(action);
    }
    // Movement, the weapon sets and the skill bar.
    for (uint32_t a : {172u, 173u, 162u, 163u, 145u, 146u, 129u, 130u, 131u, 132u})
        wanted.push_back(a);
    for (uint32_t a = 164; a <= 171; ++a) wanted.push_back(a);
    for (uint32_t action : wanted)
        EXPECT_GT(keysOf[action], 0u) << "action " << action << " has no key";

    // The keys whose character the US layout types (the platform's key map):
    // ' \ , - = [ . ] ; / ` and the digits and letters.
    std::vector<bool> printable(117, false);
    for (uint32_t k : {3u, 4u, 6u, 7u, 8u, 10u, 12u, 13u, 14u, 15u, 17u}) printable[k] = true;
    for (uint32_t k = 48; k <= 57; ++k) printable[k] = true;
    for (uint32_t k = 65; k <= 90; ++k) printable[k] = true;
    const auto servedText = [&](uint32_t id) {
        return texts.count(id) != 0 && !texts.at(id).empty();
    };
    for (uint32_t code = 0; code < 262; ++code) {
        if (code >= 117 && code < 128) continue;
        const uint32_t name = ConstTableRow(CONST_TABLE_KEY_NAME, code)[0];
        const uint32_t help = ConstTableRow(CONST_TABLE_KEY_HELP, code)[0];
        if (code < 117 && printable[code]) {
            EXPECT_EQ(name, 0u) << "key " << code << " is named by the layout";
        } else {
            EXPECT_TRUE(servedText(name)) << "input " << code << " names text " << name;
        }
        if (code >= 128)
            EXPECT_TRUE(servedText(help)) << "action " << code << " describes text " << help;
        else
            EXPECT_EQ(help, 0u) << "key " << code;
    }
}

// Every caption of the view's window table and every start-menu name (also
// entry 2's name on maps of kind 5, 78943) is a served text.
TEST(LwProjectContent, WindowCaptionsAndStartMenuNamesAreServed) {
    const std::map<uint32_t, std::u16string> texts = pSourceTexts();
    std::vector<uint32_t> ids = {78943};
    for (uint32_t row = 0; row < 57; ++row) {
        const uint32_t title = GmWindowTableRow(row).titleId;
        if (title != 100267) ids.push_back(title);
    }
    for (uint32_t entry = 0; entry < GM_START_MENU_ENTRIES; ++entry)
        ids.push_back(GmStartMenuGetTitleId(entry));
    for (uint32_t id : ids) {
        auto it = texts.find(id);
        EXPECT_TRUE(it != texts.end() && !it->second.empty()) << "text " << id << " is not served";
    }
}

// Every text id that the program's code names (the list tools/textids
// extracts from the sources) is served (text 1 and a few others are empty
// texts on purpose).
TEST(LwProjectContent, EveryTextIdTheCodeNamesIsServed) {
    const std::map<uint32_t, std::u16string> texts = pSourceTexts();
    std::ifstream in(ZV_TEXT_IDS);
    ASSERT_TRUE(in.good()) << "no list of text ids at " << ZV_TEXT_IDS;
    uint32_t named = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const uint32_t id = uint32_t(std::stoul(line.substr(0, tab)));
        ++named;
        EXPECT_TRUE(texts.count(id) != 0)
            << "text " << id << " (named at " << line.substr(tab + 1) << ") is not served";
    }
    // The list is the code's, not an empty file: hundreds of screens' texts.
    EXPECT_GT(named, 400u);
}

// Character creation's texts, which it asks for by id (ids that lie among the
// country names'): each says what its place in the window shows, not a
// country's name.
TEST(LwProjectContent, CharacterCreationsTextsNameWhatTheyLabel) {
    const std::map<uint32_t, std::u16string> texts = pSourceTexts();
    struct Case {
        uint32_t id;
        const char16_t* word;  // a word the text holds (letter case aside)
    };
    const Case cases[] = {
        // the states' state-bar labels and titles
        {348, u"campaign"},
        {349, u"profession"},
        {351, u"sex"},
        {346, u"appearance"},
        {347, u"body"},
        {350, u"name"},
        {362, u"campaign"},
        {364, u"profession"},
        {366, u"sex"},
        {360, u"appearance"},
        {361, u"body"},
        {365, u"name"},
        // the character type's title, cards and restriction; the name page's label
        {379, u"character"},
        {380, u"role-playing"},
        {382, u"pvp"},
        {384, u"role-playing"},
        {359, u"name"},
        // the dye picks and the appearance picks
        {385, u"head"},
        {386, u"torso"},
        {387, u"legs"},
        {388, u"hands"},
        {389, u"feet"},
        {415, u"hair style"},
        {416, u"hair colo"},
        {417, u"skin"},
        {419, u"face"},
        // the sexes' cards: sex 0 and sex 1
        {421, u"male"},
        {420, u"female"}};
    auto lower = [](std::u16string t) {
        for (char16_t& c : t)
            if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        return t;
    };
    for (const Case& c : cases) {
        auto it = texts.find(c.id);
        ASSERT_TRUE(it != texts.end()) << "text " << c.id << " is not served";
        const std::u16string text = lower(it->second);
        EXPECT_NE(text.find(c.word), std::u16string::npos)
            << "text " << c.id << " does not say what character creation shows there";
        // "male" is in "female": sex 0's card is not sex 1's.
        if (c.id == 421) {
            EXPECT_EQ(text.find(u"female"), std::u16string::npos);
        }
    }
}

TEST_F(LwTableTest, FontRowsNameServedRangesAndStylesNameFonts) {
    uint32_t fonts = 0;
    for (uint32_t i = 0; i < 120; ++i) {
        const uint32_t* row = ConstTableRow(CONST_TABLE_FONT, i);
        if (row[5] == 0) continue;
        SCOPED_TRACE(i);
        ++fonts;
        EXPECT_EQ(row[2], i);  // set 0, size class 0, the row's own index
        ASSERT_GE(row[6], 1u);
        ASSERT_LE(row[6], 4u);
        for (uint32_t k = 0; k < row[6]; ++k) {
            const uint32_t* r = row + 7 + 3 * k;
            EXPECT_LT(r[0], r[1]);
            const LwManifestEntry* e = Served(r[2], "font");
            if (!e) continue;
            // The cell is the one the builder rasterised into.
            std::ifstream expect(e->path.substr(0, e->path.size() - 4) + ".expect");
            std::string word;
            uint32_t width = 0, height = 0;
            expect >> word >> width >> height;
            EXPECT_EQ(word, "cell");
            EXPECT_EQ(row[4], width);
            EXPECT_EQ(row[5], height);
        }
    }
    EXPECT_GE(fonts, 10u);  // fonts 0-9: the named ones and the controls' 8 and 9
    // Styles 0-11 are named and drawn; each names a font row.
    for (uint32_t s = 0; s < 12; ++s) {
        const uint32_t* row = ConstTableRow(CONST_TABLE_TEXT_STYLE, s);
        EXPECT_EQ(row[5], 255u) << "style " << s;
        ASSERT_LT(row[0], 120u);
        EXPECT_NE(ConstTableRow(CONST_TABLE_FONT, row[0])[5], 0u) << "style " << s;
    }
}

// Every text of the source, decoded by the client's text store from the
// built files the table's English row names.
class LwTextTest : public TextContextTest {
protected:
    static std::map<uint32_t, LwManifestEntry>& Files() {
        static std::map<uint32_t, LwManifestEntry> files;
        return files;
    }
    static uint32_t Read(const char16_t* name, Array<uint8_t>& data) {
        auto it = Files().find(FileNameToId(name));
        if (it == Files().end()) return 0;
        const std::vector<uint8_t> bytes = pReadAll(it->second.path);
        data.Append(bytes.data(), uint32_t(bytes.size()));
        return 1;
    }
    static void OnText(uint32_t param, const char16_t* text) { Decoded()[param] = text; }
    static std::map<uint32_t, std::u16string>& Decoded() {
        static std::map<uint32_t, std::u16string> d;
        return d;
    }
    void SetUp() override {
        TextContextTest::SetUp();
        Files() = pEntriesById();
        Decoded().clear();
        auto it = Files().find(12288);
        ASSERT_NE(it, Files().end());
        const std::vector<uint8_t> table = pReadAll(it->second.path);
        ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
        const uint32_t* row = ConstTableRow(CONST_TABLE_TEXT_LANGUAGE, 0);
        uint32_t count = 0;
        while (count < 99 && row[count] != 0) ++count;
        names.resize(count);
        std::vector<const char16_t*> list;
        for (uint32_t i = 0; i < count; ++i) {
            FileMakeName(row[i], names[i].data());
            list.push_back(names[i].data());
        }
        static const TextFileAccess access{FileNameToId, Read};
        TextSetFileSource(nullptr, 1024);
        TextSetFileAccess(&access);
        TextSetLanguageFiles(0, count, list.data());
        TextSetLanguage(0);
    }
    void TearDown() override {
        TextSetFileAccess(nullptr);
        ConstTableReset();
        TextContextTest::TearDown();
    }
    void Pump() {
        for (int i = 0; i < 8; ++i) TextPump(40);
    }

    std::vector<std::array<char16_t, 4>> names;
};

TEST_F(LwTextTest, EveryTextDecodesAsWritten) {
    const std::map<uint32_t, std::u16string> texts = pSourceTexts();
    uint32_t plain = 0;
    for (const auto& [id, text] : texts) {
        // Texts with placeholders are checked with their parameters below.
        if (text.find(u'%') != std::u16string::npos) continue;
        TextRequestDecode(TextEncodeId(id), OnText, id);
        ++plain;
    }
    Pump();
    ASSERT_EQ(Decoded().size(), plain);
    for (const auto& [id, text] : texts) {
        if (text.find(u'%') != std::u16string::npos) continue;
        EXPECT_EQ(Decoded()[id], text) << "text " << id;
    }
    const std::string log = TakeLog();
    EXPECT_EQ(log.find("Invalid text string file data"), std::string::npos) << log;
    EXPECT_EQ(log.find("out of range"), std::string::npos) << log;
}

TEST_F(LwTextTest, PlaceholdersTakeTheirParameters) {
    struct Case {
        EncodedText text;
        const char16_t* expected;  // from the source's wording
    };
    // 23 "OK", 1638 "hour(s)", 1632 "AM"; 1240 "%str1% (error %str2%)",
    // 1635 "%num1% %str1%", 1634 "%num1%:%str1% %str2%",
    // 1416 "%str1%\nTime remaining: %num1%".
    const Case cases[] = {
        {TextEncodeFmt(1240, TEXT_PARAM_TEXT1, TextEncodeId(23), TEXT_PARAM_STR2, u"042",
                       TEXT_PARAM_END),
         u"OK (error 042)"},
        {TextEncodeFmt(1635, TEXT_PARAM_NUM1, 3u, TEXT_PARAM_TEXT1, TextEncodeId(1638),
                       TEXT_PARAM_END),
         u"3 hour(s)"},
        {TextEncodeFmt(1634, TEXT_PARAM_NUM1, 9u, TEXT_PARAM_STR1, u"05", TEXT_PARAM_TEXT2,
                       TextEncodeId(1632), TEXT_PARAM_END),
         u"9:05 AM"},
        {TextEncodeFmt(1416, TEXT_PARAM_TEXT1, TextEncodeId(342), TEXT_PARAM_NUM1, 7u,
                       TEXT_PARAM_END),
         u"Please wait...\nTime remaining: 7"},
        {TextEncodeFmt(2655, TEXT_PARAM_NUM1, 3u, TEXT_PARAM_TEXT1,
                       TextEncodeFmt(8, TEXT_PARAM_STR1, u"Red Lions", TEXT_PARAM_END),
                       TEXT_PARAM_END),
         u"Red Lions [3]"},
        // Text 2 is the line break tooltips and lists join their lines with.
        {TextEncodeId(2), u"\n"},
        // Money: 2498 units, 2499-2501 thousands with a remainder padded to three digits.
        {TextEncodeFmt(2501, TEXT_PARAM_TEXT1,
                       TextEncodeFmt(2499, TEXT_PARAM_TEXT1,
                                     TextEncodeFmt(2498, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_END),
                                     TEXT_PARAM_NUM1, 2u, TEXT_PARAM_END),
                       TEXT_PARAM_NUM1, 345u, TEXT_PARAM_END),
         u"1,002,345"},
        {TextEncodeFmt(2500, TEXT_PARAM_TEXT1,
                       TextEncodeFmt(2498, TEXT_PARAM_NUM1, 9u, TEXT_PARAM_END), TEXT_PARAM_NUM1,
                       45u, TEXT_PARAM_END),
         u"9,045"},
    };
    for (uint32_t i = 0; i < std::size(cases); ++i) TextRequestDecode(cases[i].text, OnText, i);
    Pump();
    for (uint32_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Decoded()[i], std::u16string(cases[i].expected)) << "case " << i;
}

// Every font range file decodes glyph for glyph to what the builder
// rasterised (its expectation file, written from the raster before encoding).
// The characters' summaries are the 37-byte version-6 form the character
// screens read: appearance, campaign and level come back as written, with
// the default location and no components, and the two characters differ in
// profession (bits 20-23) and sex (bit 0).
TEST(LwProjectContent, CharacterSummariesReadBackAsWritten) {
    struct {
        uint32_t appearance, level, profession, sex;
    } cases[] = {{kLwWandererAppearance, 20, 2, 0}, {kLwKeeperAppearance, 3, 1, 1}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = LwCharacterSummary(c.appearance, 1, c.level, 0);
        ASSERT_EQ(bytes.size(), 37u);
        EXPECT_EQ(bytes[0] | bytes[1] << 8, 6);  // version
        UiChSummary s;
        UiChSummaryInit(&s);
        uint32_t converted = 7;
        ASSERT_EQ(UiChSummaryParse(&s, uint32_t(bytes.size()), bytes.data(), &converted), 1u);
        EXPECT_EQ(converted, 0u);
        EXPECT_EQ(s.appearance, c.appearance);
        EXPECT_EQ((s.appearance >> 20) & 0xF, c.profession);
        EXPECT_EQ(s.appearance & 1, c.sex);
        EXPECT_EQ(s.campaign, 1u);
        EXPECT_EQ(s.level, c.level);
        EXPECT_EQ(s.mapId, 0u);
        EXPECT_EQ(s.locationCode, UI_CH_LOCATION_DEFAULT);
        EXPECT_EQ(s.components.Count(), 0u);
        EXPECT_EQ(UiChSummaryHasGuildKey(&s), 0u);
        UiChSummaryShutdown(&s);
    }
}

TEST(LwProjectContent, FontRangesDecodeToTheRaster) {
    uint32_t ranges = 0;
    for (const auto& [id, e] : pEntriesById()) {
        if (e.kind != "font") continue;
        SCOPED_TRACE(e.source);
        ++ranges;
        std::ifstream expect(e.path.substr(0, e.path.size() - 4) + ".expect");
        std::string word;
        uint32_t cellW = 0, cellH = 0;
        expect >> word >> cellW >> cellH;
        struct Glyph {
            uint32_t code, top, width, height, sum;
        };
        std::vector<Glyph> glyphs;
        for (Glyph g; expect >> g.code >> g.top >> g.width >> g.height >> g.sum;)
            glyphs.push_back(g);
        // Text fonts hold codes 33 to 126, the label digits 40 to 62.
        const bool digits = e.source.find("digits-") != std::string::npos;
        const uint32_t first = digits ? 40 : 33, end = digits ? 63 : 127;
        ASSERT_EQ(glyphs.size(), end - first);
        for (uint32_t i = 0; i < glyphs.size(); ++i) ASSERT_EQ(glyphs[i].code, first + i);
        GrFontRange range;
        range.firstCode = uint16_t(first);
        range.endCode = uint16_t(end);
        const std::vector<uint8_t> data = pReadAll(e.path);
        range.data.Append(data.data(), uint32_t(data.size()));
        ASSERT_TRUE(GrFontRangeDecode(&range, 0));
        for (const Glyph& want : glyphs) {
            SCOPED_TRACE(want.code);
            const FntGlyph* g = FntHashFind(&range.glyphs, uint16_t(want.code));
            ASSERT_NE(g, nullptr);
            FntRleReader rd;
            ASSERT_TRUE(FntRleOpen(&rd, range.data.Data() + g->dataOffset,
                                   range.data.Data() + range.data.Count()));
            EXPECT_EQ(rd.top, want.top);
            EXPECT_EQ(rd.width, want.width);
            EXPECT_EQ(rd.height, want.height);
            EXPECT_LE(rd.top + rd.height, cellH);
            EXPECT_LE(rd.width, cellW);
            uint32_t sum = 0;
            uint8_t v;
            uint32_t n;
            while (FntRleReadRun(&rd, &v, &n)) sum += v * n;
            EXPECT_FALSE(rd.failed);
            EXPECT_EQ(sum, want.sum);
        }
    }
    EXPECT_GE(ranges, 1u);
}

TEST(LwProjectContent, TheEffectFileIsAWellFormedEffectFile) {
    const std::map<uint32_t, LwManifestEntry> byId = pEntriesById();
    auto it = byId.find(206255);  // the default effects the UI start loads
    ASSERT_NE(it, byId.end());
    EXPECT_EQ(it->second.kind, "effects");
    const std::vector<uint8_t> file = pReadAll(it->second.path);
    Array<uint8_t> data;
    data.Append(file.data(), uint32_t(file.size()));
    uint8_t* header = nullptr;
    EXPECT_EQ(HmetCheck(&data, &header), 1u);
}

// The effects the agent views load by fixed file id are served models: the
// glow under an item on the ground (23098), the sparks of a blow (9172, 284021
// on a casting target, 80843 heavy), the level-up ring (9190) and the
// quest-complete effect (0x1047db3). A missing one is drawn as the model
// module's stand-in, a white prism where the item lies.
TEST(LwProjectContent, TheAgentViewsFixedEffectsAreServedModels) {
    const std::map<uint32_t, LwManifestEntry> byId = pEntriesById();
    for (uint32_t id : {23098u, 9172u, 284021u, 80843u, 9190u, 0x1047db3u}) {
        auto it = byId.find(id);
        ASSERT_NE(it, byId.end()) << "file " << id << " is not in the manifest";
        EXPECT_EQ(it->second.kind, "model") << "file " << id;
        EXPECT_FALSE(pReadAll(it->second.path).empty()) << "file " << id;
    }
}

// The composite data file the start-up loads: the client's parser takes it,
// and every file id of its composites is a model the local world serves.
TEST(LwProjectContent, TheCompositeDataFileParsesAndNamesServedModels) {
    const std::map<uint32_t, LwManifestEntry> byId = pEntriesById();
    auto it = byId.find(CPS_DATA_FILE_ID);
    ASSERT_NE(it, byId.end());
    EXPECT_EQ(it->second.kind, "composites");
    const std::vector<uint8_t> file = pReadAll(it->second.path);
    ASSERT_EQ(CpsDataLoadImage(file.data(), uint32_t(file.size())), 1u);
    EXPECT_EQ(CpsDataGetRaceCount(), 3u);
    uint32_t count = 0;
    const CpsCompositeDef* defs = CpsDataGetComposites(&count);
    EXPECT_GT(count, 1u);
    for (uint32_t id = 1; id < count; ++id) {
        for (uint32_t k = 0; k < CPS_VALUES; ++k) {
            if (defs[id].values[k] == 0) continue;
            auto served = byId.find(defs[id].values[k]);
            ASSERT_NE(served, byId.end()) << "composite " << id << " value " << k;
            EXPECT_EQ(served->second.kind, "model");
        }
    }
    // The creation screen's choices: every race, profession and sex offers at
    // least three faces and four hair styles, each a model of its own.
    for (uint32_t race = 0; race < 3; ++race)
        for (uint32_t p = 0; p < CPS_PROFESSIONS; ++p)
            for (const auto& [list, least] :
                 {std::pair{10u, 3u}, {11u, 3u}, {12u, 4u}, {13u, 4u}}) {
                uint32_t n = 0;
                const uint16_t* ids = CpsDataGetList(list, race, p, &n);
                ASSERT_NE(ids, nullptr);
                EXPECT_GE(n, least) << race << " " << p << " " << list;
                std::set<uint32_t> models;
                for (uint32_t k = 0; k < n; ++k) models.insert(defs[ids[k]].values[0]);
                EXPECT_EQ(models.size(), size_t(n)) << "choices share a model: list " << list;
            }
    // Every race and profession has its skeleton, body parts, cape, faces
    // and hair of both sexes.
    for (uint32_t race = 0; race < 3; ++race)
        for (uint32_t p = 0; p < CPS_PROFESSIONS; ++p)
            for (uint32_t list : {1u, 3u, 4u, 5u, 6u, 9u, 10u, 11u, 12u, 13u}) {
                uint32_t n = 0;
                EXPECT_NE(CpsDataGetList(list, race, p, &n), nullptr)
                    << race << " " << p << " " << list;
            }
    CpsDataShutdown();
}

}  // namespace

// Every territory that asks for an agreement (a version the program fixes)
// names a served text file for each of the eleven text languages, so the
// agreement dialog has a text to show and accept.
TEST_F(LwTableTest, EveryTerritorysAgreementIsServed) {
    for (uint32_t t = 0; t < 7; ++t) {
        const uint32_t* row = ConstEula(t);
        EXPECT_EQ(row[0], t);
        for (uint32_t language = 0; language < 11; ++language) {
            const LwManifestEntry* e = Served(row[2 + language], "data");
            if (!e) continue;
            const std::vector<uint8_t> text = pReadAll(e->path);
            EXPECT_GT(text.size(), 100u) << "territory " << t << " language " << language;
        }
    }
}

// The message of the day's built-in entries (the seasonal events and the
// weekly bonuses), collected at noon of every day of two years in English
// for the international region, all have their header and body served.
TEST(LwProjectContent, EveryBuiltInMessageOfTheDayEntryIsServed) {
    const std::map<uint32_t, std::u16string> texts = pSourceTexts();
    std::set<uint32_t> ids;
    const uint32_t first = ActMotdSeconds(2024, 1, 1, 12, 0, 0);
    for (uint32_t day = 0; day < 731; ++day)
        for (const ActMotdEntryRecord& e : ActMotdCollect(nullptr, 0, -1, first + day * 86400)) {
            if (e.headerId != UI_MOTD_USE_STRING) ids.insert(e.headerId);
            if (e.bodyId != UI_MOTD_USE_STRING) ids.insert(e.bodyId);
        }
    EXPECT_GT(ids.size(), 20u) << "the seasons and the bonuses give entries";
    for (uint32_t id : ids) {
        auto it = texts.find(id);
        EXPECT_TRUE(it != texts.end() && !it->second.empty()) << "text " << id << " is not served";
    }
}
