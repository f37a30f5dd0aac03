// The local world's content set: its manifest parser, the dependency table
// that follows the manifest, and the manifest itself with every file it
// names, read back through the client's own readers.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LwContent.h"
#include "client/net/FcDep.h"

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
             "96340 96337 form maker:b.bin\n";
    }
    std::vector<LwFile> files;
    std::string error;
    ASSERT_TRUE(
        LwManifestLoad((root / "manifest.txt").string(), (root / "built").string(), &files, &error))
        << error;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(std::string(files[0].data.begin(), files[0].data.end()), "alpha");
    EXPECT_EQ(std::string(files[1].data.begin(), files[1].data.end()), "bravo!");
    // Word 0, then {file id, base id, 0} per file, little-endian:
    // 0x3000 = 00 30 00 00; 96340 = 0x17854, 96337 = 0x17851.
    const FsBytes expected = {0,    0,    0, 0,                                 //
                              0x00, 0x30, 0, 0, 0x00, 0x30, 0, 0, 0, 0, 0, 0,   //
                              0x54, 0x78, 1, 0, 0x51, 0x78, 1, 0, 0, 0, 0, 0};  //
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
    std::ifstream in(ZV_LW_MANIFEST, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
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
    FcDepShutdown();
}

}  // namespace
