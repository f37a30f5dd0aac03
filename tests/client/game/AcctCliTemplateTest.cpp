// The template store on a temporary user folder: natively through a small
// disk and folder provider over the host's files, under Wine through the
// program's own providers. Codes were packed by hand as in
// AcctTemplateCodeTest.cpp: "OIQUcAAAAAAAAAAAA" = skills, primary 2, no
// secondary, attribute 5 at rank 7, no skills; "PIZqW4CEProRCAAA" = the
// two-row equipment template of that test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Base/rtl/File.h"
#include "client/game/AcctCliTemplate.h"
#include "client/game/AcctTemplate.h"
#include "client/game/CharCli.h"
#include "client/game/ConstTable.h"
#include "ConstTableFixture.h"
#include "HostFilesFixture.h"
#ifdef _WIN32
#include "client/net/FileProvider.h"
#endif

namespace {

namespace fs = std::filesystem;

constexpr char kTplSkillCode[] = "OIQUcAAAAAAAAAAAA";
constexpr char kTplEquipCode[] = "PIZqW4CEProRCAAA";

// Event code and first word of each broadcast, in order of arrival. Tests clear it just before the
// step whose events they count.
std::vector<std::pair<uint32_t, uintptr_t>> g_tplEvents;

void pTplBroadcast(uint32_t code, uintptr_t word0, uintptr_t) {
    g_tplEvents.push_back({code, word0});
}

// Widens byte by byte, which is right for ASCII only; the temporary folder's path goes through
// here as well.
std::u16string pWide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Gives each test its own empty user folder and points the store at it. Nothing is scanned yet: a
// test puts its files in place, calls AcctCliTemplateScan for the kind and only then looks up ids.
// Tests that add files after a scan must reset the kind before the store will list them.
class AcctCliTemplateTest : public testing::Test {
protected:
    void SetUp() override {
        static int s_run = 0;
        // The run number keeps two tests of one process apart even when both read the same clock
        // value.
        m_root = fs::temp_directory_path() /
                 ("zv_tpl_" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                  "_" + std::to_string(++s_run));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
#ifdef _WIN32
        FileProviderInstall();
#else
        // The disk and folder providers have to be in place before the store touches the user
        // folder.
        FileSetDiskProvider(&kHostDisk);
        FileSetFolderProvider(&kHostFolders);
#endif
        m_previous = GameGetBroadcast();
        GameSetBroadcast(pTplBroadcast);
        AcctCliTemplateSetUserDir(pWide(m_root.string()).c_str());
        g_tplEvents.clear();
    }
    void TearDown() override {
        // The store shuts down while the test's broadcast and providers are still installed, and
        // before its folder is deleted.
        AcctCliTemplateShutdown();
        GameSetBroadcast(m_previous);
#ifndef _WIN32
        FileSetDiskProvider(nullptr);
        FileSetFolderProvider(nullptr);
#endif
        std::error_code ec;
        // With an error code, remove_all reports failure as -1 instead of throwing. A file may
        // still be held by a write in the background, so this retries up to 400 times, 50 ms
        // apart, about 20 seconds, and then gives up without failing the test.
        for (int i = 0; i < 400 && fs::remove_all(m_root, ec) == static_cast<std::uintmax_t>(-1);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Spells out the folder names that the store itself must use; DirNamesTheKindFolder checks the
    // same names from the store's side.
    fs::path KindDir(uint32_t kind) const {
        return m_root / "Templates" / (kind == 0 ? "Skills" : "Equipment");
    }
    // Writes through the host's file system and not through the store, so the store learns of the
    // file only by a scan.
    void Put(uint32_t kind, const std::string& rel, const std::string& content) {
        const fs::path p = KindDir(kind) / rel;
        fs::create_directories(p.parent_path());
        // Binary mode keeps line ends and zero bytes as given. The temporary stream closes at the
        // end of the statement, so the file is complete before a scan can read it.
        std::ofstream(p, std::ios::binary) << content;
    }
    // Disk writes finish in the background on Windows: wait (generously) for
    // the expected content before taking what is there.
    std::string Read(uint32_t kind, const std::string& rel,
                     const std::string& expected = {}) const {
        std::string got;
        for (int i = 0; i < 400; ++i) {
            std::ifstream in(KindDir(kind) / rel, std::ios::binary);
            got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // Without an expected text the first read is taken. With one, the loop waits up to
            // about 20 seconds and then returns what it has, so the caller's comparison shows the
            // real content. A missing file reads as empty.
            if (expected.empty() || got == expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return got;
    }
    // Walks the entries directly in one folder; files in subfolders need their own call. The id
    // starts at 0 and each call moves it to the next entry until none is left. Returning a set
    // makes the comparison independent of the listing order.
    static std::set<std::u16string> Names(uint32_t kind, const char16_t* folder) {
        std::set<std::u16string> names;
        uint32_t id = 0;
        while (AcctCliTemplateNextFile(kind, folder, &id)) names.insert(AcctCliTemplateName(id));
        return names;
    }
    // Unlike file names, folders come back as whole paths from the kind's folder, with a leading
    // backslash.
    static std::set<std::u16string> Folders(uint32_t kind, const char16_t* folder) {
        std::set<std::u16string> paths;
        uint32_t id = 0;
        while (AcctCliTemplateNextFolder(kind, folder, &id))
            paths.insert(AcctCliTemplateFolderPath(id));
        return paths;
    }
    // Returns 0 when the name is not listed, which no entry uses as its id. The comparison is
    // exact, so it also checks that the stored spelling kept its letter case.
    static uint32_t Find(uint32_t kind, const char16_t* folder, const char16_t* name) {
        uint32_t id = 0;
        while (AcctCliTemplateNextFile(kind, folder, &id))
            if (std::u16string(AcctCliTemplateName(id)) == name) return id;
        return 0;
    }
    fs::path m_root;
    GameBroadcastProc m_previous = nullptr;
};

// Needs no folder, as the cleaning works on the text alone. Forbidden characters vanish without
// splitting the name, and a forward slash counts as one of them; only a backslash separates
// folders. Spaces are trimmed around each part. Device names are refused in any part and any
// letter case, but only as a whole part, so COM0 and CONSOLE pass.
TEST(AcctCliTemplateName, CleansTypedNames) {
    struct Case {
        const char16_t* typed;
        const char16_t* stored;  // nullptr: refused
    };
    const Case cases[] = {
        {u"  ..Build", u"\\Build"},
        {u"a*b:c/d<e>f|g\"h?i.j", u"\\abcdefghij"},
        {u"tab\there\x01", u"\\tabhere"},
        {u"Build   ", u"\\Build"},
        {u"Sub\\Build", u"\\Sub\\Build"},
        {u"\\\\Sub\\\\\\Build\\", u"\\Sub\\Build"},
        {u"..\\..\\escape", u"\\escape"},  // dots go, so no step out of the folder
        {u"C:\\Windows\\x", u"\\C\\Windows\\x"},
        {u"Sub \\ Build", u"\\Sub\\Build"},
        {u"", nullptr},
        {u" . . ", nullptr},
        {u"\\\\", nullptr},
        {u"*?", nullptr},
        {u"CON", nullptr},
        {u"Sub\\nul", nullptr},
        {u"com7", nullptr},
        {u"LPT1\\x", nullptr},
        {u"COM0", u"\\COM0"},
        {u"CONSOLE", u"\\CONSOLE"},
    };
    for (const Case& c : cases) {
        char16_t out[ACCT_TEMPLATE_PATH_CHARS];
        const bool ok = AcctCliTemplateCleanPath(c.typed, out, ACCT_TEMPLATE_PATH_CHARS);
        if (c.stored == nullptr) {
            // Narrows the typed text to bytes for the failure message; the refused names in the
            // table are ASCII.
            EXPECT_FALSE(ok) << std::string(c.typed, c.typed + std::u16string(c.typed).size());
        } else {
            ASSERT_TRUE(ok);
            EXPECT_EQ(std::u16string(out), c.stored);
        }
    }
    // A long name is cut to the path's 260 characters (with the leading "\"
    // and the terminator), never refused; a cut ends on no separator.
    const std::u16string x258(258, u'x');
    // The limit counts the leading backslash and the terminator: 1 + 258 + 1 = 260. "\Sub\" takes
    // five characters and leaves 254 for the name. In the last row the separator would be the
    // 259th and last character, so it is dropped with everything after it.
    const struct {
        std::u16string typed, stored;
    } longs[] = {
        {std::u16string(300, u'x'), u"\\" + x258},
        {std::u16string(259, u'x'), u"\\" + x258},
        {x258, u"\\" + x258},
        {u"Sub\\" + std::u16string(300, u'y'), u"\\Sub\\" + std::u16string(254, u'y')},
        {std::u16string(257, u'x') + u"\\Deep", u"\\" + std::u16string(257, u'x')},
    };
    for (const auto& c : longs) {
        char16_t out[ACCT_TEMPLATE_PATH_CHARS];
        ASSERT_TRUE(AcctCliTemplateCleanPath(c.typed.c_str(), out, ACCT_TEMPLATE_PATH_CHARS))
            << c.typed.size();
        EXPECT_EQ(std::u16string(out), c.stored) << c.typed.size();
    }
}

TEST_F(AcctCliTemplateTest, ScanListsFoldersAndFilesOnce) {
    Put(0, "Alpha.txt", kTplSkillCode);
    // The extension matches in any letter case and is not part of the listed name; the .md file
    // below is not listed at all.
    Put(0, "Sub/Beta.TXT", kTplSkillCode);
    Put(0, "Sub/Deep/Gamma.txt", kTplSkillCode);
    Put(0, "notes.md", "not a template");
    Put(1, "Gear.txt", kTplEquipCode);
    EXPECT_EQ(AcctCliTemplateIsScanned(0), 0u);
    AcctCliTemplateScan(0);
    EXPECT_EQ(AcctCliTemplateIsScanned(0), 1u);
    EXPECT_EQ(AcctCliTemplateIsScanned(1), 0u);
    ASSERT_FALSE(g_tplEvents.empty());
    // The scan's own event comes last and carries the kind in its first word.
    EXPECT_EQ(g_tplEvents.back(), (std::pair<uint32_t, uintptr_t>{ACCT_EVENT_TEMPLATE_SCANNED, 0}));

    EXPECT_EQ(Names(0, u""), (std::set<std::u16string>{u"Alpha"}));
    EXPECT_EQ(Names(0, u"\\Sub"), (std::set<std::u16string>{u"Beta"}));
    EXPECT_EQ(Names(0, u"\\Sub\\Deep"), (std::set<std::u16string>{u"Gamma"}));
    EXPECT_EQ(Folders(0, u""), (std::set<std::u16string>{u"\\Sub"}));
    EXPECT_EQ(Folders(0, u"\\Sub"), (std::set<std::u16string>{u"\\Sub\\Deep"}));
    EXPECT_TRUE(Names(1, u"").empty());  // the other kind is not scanned yet

    const uint32_t alpha = Find(0, u"", u"Alpha");
    EXPECT_EQ(AcctCliTemplateType(alpha), 0u);
    EXPECT_EQ(AcctCliTemplateStorage(alpha), 0u);

    // A second scan reads nothing new; a reset forgets and announces each entry.
    Put(0, "Late.txt", kTplSkillCode);
    // The kind is already marked as scanned, so this call does not look at the disk again.
    AcctCliTemplateScan(0);
    EXPECT_EQ(Names(0, u"").count(u"Late"), 0u);
    g_tplEvents.clear();
    AcctCliTemplateReset(0);
    EXPECT_EQ(AcctCliTemplateIsScanned(0), 0u);
    // One event each for Alpha, Beta and Gamma: the two folders announce nothing, and Late was
    // never listed. The count also shows that no file was entered twice.
    EXPECT_EQ(g_tplEvents.size(), 3u);
    for (const auto& ev : g_tplEvents) EXPECT_EQ(ev.first, ACCT_EVENT_TEMPLATE_REMOVED);
    AcctCliTemplateScan(0);
    EXPECT_EQ(Names(0, u""), (std::set<std::u16string>{u"Alpha", u"Late"}));
}

TEST_F(AcctCliTemplateTest, ReadsOnlyOneCodeOfTheKind) {
    struct Case {
        const char* file;
        std::string content;
        uint32_t ok;
        uint32_t status;
    };
    // Status 3 means success and 0 means the file was read but does not hold exactly one code of
    // this kind. A line end after the code is allowed. The binary case passes its length of 9,
    // since otherwise the string would end at the embedded zero byte.
    const Case cases[] = {
        {"Good.txt", kTplSkillCode, 1, 3},
        {"LineEnd.txt", std::string(kTplSkillCode) + "\r\n", 1, 3},
        {"Equip.txt", kTplEquipCode, 0, 0},  // a code of the other kind
        {"Long.txt", std::string(kTplSkillCode) + std::string(300, 'A'), 0, 0},
        {"Binary.txt", std::string("OIQU\0cAAA", 9), 0, 0},
        {"Empty.txt", "", 0, 0},
    };
    for (const Case& c : cases) Put(0, c.file, c.content);
    AcctCliTemplateScan(0);
    for (const Case& c : cases) {
        std::string name(c.file);
        // Takes off the four characters of ".txt", because entries are named without it.
        name.resize(name.size() - 4);
        const uint32_t id = Find(0, u"", pWide(name).c_str());
        // Unusable files are listed too: the scan does not judge the content, the later read does.
        ASSERT_NE(id, 0u) << c.file;
        // Filled with a pattern so that a failed read is seen to clear all words and not merely to
        // leave them alone.
        std::vector<uint32_t> t(ACCT_SKILL_TEMPLATE_WORDS, 0xEEEEEEEE);
        // Starts at the success value, so a failing call has to change it.
        uint32_t status = 3;
        EXPECT_EQ(AcctCliTemplateGetSkills(id, t.data(), &status), c.ok) << c.file;
        EXPECT_EQ(status, c.status) << c.file;
        if (c.ok) {
            // Word 0 is the primary and word 2 the number of attributes. Attribute ids start at
            // word 3 and their ranks twelve words later, at word 15, so attribute 5 at rank 7 puts
            // 5 in word 3 and 7 in word 15.
            EXPECT_EQ(t[0], 2u);
            EXPECT_EQ(t[2], 1u);
            EXPECT_EQ(t[3], 5u);
            EXPECT_EQ(t[15], 7u);
        } else {
            EXPECT_EQ(t, std::vector<uint32_t>(ACCT_SKILL_TEMPLATE_WORDS, 0)) << c.file;
        }
    }
    // A file gone since the scan is a read failure.
    Put(0, "Gone.txt", kTplSkillCode);
    // The reset makes the next scan read the folder again; without it Gone would not be listed.
    AcctCliTemplateReset(0);
    AcctCliTemplateScan(0);
    const uint32_t gone = Find(0, u"", u"Gone");
    fs::remove(KindDir(0) / "Gone.txt");
    std::vector<uint32_t> t(ACCT_SKILL_TEMPLATE_WORDS);
    uint32_t status = 3;
    EXPECT_EQ(AcctCliTemplateGetSkills(gone, t.data(), &status), 0u);
    // A file that cannot be read gives 2, apart from the 0 for bad content.
    EXPECT_EQ(status, 2u);
}

TEST_F(AcctCliTemplateTest, FileSkillsOffTheBarAreCleared) {
    // Only skills whose row has byte 51 = 1 stay (word 12, bits 24-31).
    ConstTableReset();
    // Row 3409 is the last of 3410, so the highest skill in the code still has a row. Rows start
    // as zeros, which leaves skills 2, 256 and 3409 without the mark.
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    // A row has 40 words, and byte 51 is the top byte of word 12, as 12 * 4 + 3 = 51 in
    // little-endian order.
    for (uint32_t id : {1u, 100u, 3000u}) skills.words[id * 40 + 12] = 1u << 24;
    // A value of 2 shows that the byte must equal 1; being non-zero is not enough.
    skills.words[255 * 40 + 12] = 2u << 24;
    const std::vector<uint8_t> table = MakeTableFile({skills});
    ASSERT_EQ(ConstTableLoad(table.data(), static_cast<uint32_t>(table.size())), 1u);
    // The code of AcctTemplateCodeTest: skills 1 2 3409 0 100 255 256 3000.
    Put(0, "Bar.txt", "OEjExUJFAIAEVDAQG8PAQg7C");
    AcctCliTemplateScan(0);
    std::vector<uint32_t> t(ACCT_SKILL_TEMPLATE_WORDS);
    uint32_t status = 3;
    ASSERT_EQ(AcctCliTemplateGetSkills(Find(0, u"", u"Bar"), t.data(), &status), 1u);
    // The eight skills start at word 27, after the twelve ranks from word 15. A cleared skill
    // leaves 0 in its own slot, so 100 stays fifth and 3000 eighth.
    const std::vector<uint32_t> bar(t.begin() + 27, t.end());
    EXPECT_EQ(bar, (std::vector<uint32_t>{1, 0, 0, 0, 100, 0, 0, 3000}));
    EXPECT_EQ(t[0], 1u);
    EXPECT_EQ(t[1], 3u);
    // The table is shared by the whole process, so it is emptied again for the tests that follow.
    ConstTableReset();
}

TEST_F(AcctCliTemplateTest, SavesIntoFoldersAndOverwrites) {
    AcctCliTemplateScan(1);
    std::vector<uint32_t> equip(ACCT_EQUIP_TEMPLATE_WORDS, 0);
    // Word 0 is the number of rows, and rows of seven words follow from word 1. The second row
    // stays all zero.
    equip[0] = 2;
    const uint32_t row0[7] = {2, 339, 2, 389, 5, 0, 0x12345678};
    std::copy(row0, row0 + 7, equip.begin() + 1);
    uint32_t status = 3;
    g_tplEvents.clear();
    // The typed path is cleaned first: the leading space, the colon and the question mark go,
    // which leaves "\PvP\Set A". The folder does not exist yet and is made by the save.
    ASSERT_EQ(AcctCliTemplateSaveEquip(0, u" PvP\\Set: A?", equip.data(), &status), 1u);
    EXPECT_EQ(status, 3u);
    EXPECT_EQ(Read(1, "PvP/Set A.txt", kTplEquipCode), kTplEquipCode);
    const uint32_t id = Find(1, u"\\PvP", u"Set A");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Folders(1, u""), (std::set<std::u16string>{u"\\PvP"}));
    // Exactly one event: the new folder appears in the listing but is not announced.
    ASSERT_EQ(g_tplEvents.size(), 1u);
    EXPECT_EQ(g_tplEvents[0], (std::pair<uint32_t, uintptr_t>{ACCT_EVENT_TEMPLATE_ADDED, id}));

    // The same path again overwrites the file and updates the entry.
    std::vector<uint32_t> none(ACCT_EQUIP_TEMPLATE_WORDS, 0);
    g_tplEvents.clear();
    // The path matches the existing entry although its letter case differs. The entry keeps its id
    // and its old spelling, so the file is still read back as "PvP/Set A.txt".
    ASSERT_EQ(AcctCliTemplateSaveEquip(0, u"pvp\\set a", none.data(), &status), 1u);
    EXPECT_EQ(Read(1, "PvP/Set A.txt", "PA"), "PA");
    ASSERT_EQ(g_tplEvents.size(), 1u);
    EXPECT_EQ(g_tplEvents[0], (std::pair<uint32_t, uintptr_t>{ACCT_EVENT_TEMPLATE_CHANGED, id}));
    // Filled with 7 so that the zeros compared below must come from the read.
    std::vector<uint32_t> back(ACCT_EQUIP_TEMPLATE_WORDS, 7);
    EXPECT_EQ(AcctCliTemplateGetEquip(id, back.data(), &status), 1u);
    EXPECT_EQ(back, none);

    // Unusable names change nothing.
    status = 3;
    // Nothing is left of this name after cleaning. Status 1 stands for an unusable name, and the
    // same status answers the device name below.
    EXPECT_EQ(AcctCliTemplateSaveEquip(0, u" ..?", equip.data(), &status), 0u);
    EXPECT_EQ(status, 1u);
    status = 3;
    EXPECT_EQ(AcctCliTemplateSaveEquip(0, u"aux", equip.data(), &status), 0u);
    EXPECT_EQ(status, 1u);
    // A 300-character name is cut, not refused as a bad name (whether its file
    // can be written is the file system's matter).
    std::u16string deep;
    while (deep.size() < 300) deep += u"abcd\\";
    status = 3;
    AcctCliTemplateSaveEquip(0, deep.c_str(), equip.data(), &status);
    EXPECT_NE(status, 1u);

    // A restart (new scan) lists the saved template again.
    AcctCliTemplateReset(1);
    // The names now come from the disk again, which shows that the letter case was kept in the
    // file name itself.
    AcctCliTemplateScan(1);
    EXPECT_EQ(Names(1, u"\\PvP"), (std::set<std::u16string>{u"Set A"}));
}

TEST_F(AcctCliTemplateTest, RenameNeverOverwritesAndDeleteRemoves) {
    Put(0, "One.txt", kTplSkillCode);
    Put(0, "Two.txt", "OAAAAAAAAAAAAAA");
    AcctCliTemplateScan(0);
    const uint32_t one = Find(0, u"", u"One");
    uint32_t status = 3;
    // "two" differs from "Two" only in letter case and still counts as taken. Status 2 says the
    // name was usable but the file could not be moved; both files and both entries must stay as
    // they were.
    EXPECT_EQ(AcctCliTemplateRename(one, u"two", &status), 0u);
    EXPECT_EQ(status, 2u);
    // The store's own reading of "One" may still hold the file for a moment.
    EXPECT_EQ(Read(0, "One.txt", kTplSkillCode), kTplSkillCode);
    EXPECT_EQ(Read(0, "Two.txt", "OAAAAAAAAAAAAAA"), "OAAAAAAAAAAAAAA");
    EXPECT_EQ(Names(0, u""), (std::set<std::u16string>{u"One", u"Two"}));

    status = 3;
    // An empty name fails in the cleaning, so it gives 1 and not 2.
    EXPECT_EQ(AcctCliTemplateRename(one, u"", &status), 0u);
    EXPECT_EQ(status, 1u);

    status = 3;
    // The new name may hold a folder, which is made if needed, so a rename can also move the file.
    // The entry then leaves the top folder and is listed under "\Moved".
    ASSERT_EQ(AcctCliTemplateRename(one, u"Moved\\Three", &status), 1u);
    EXPECT_EQ(status, 3u);
    EXPECT_FALSE(fs::exists(KindDir(0) / "One.txt"));
    EXPECT_EQ(Read(0, "Moved/Three.txt", kTplSkillCode), kTplSkillCode);
    EXPECT_EQ(Names(0, u""), (std::set<std::u16string>{u"Two"}));
    EXPECT_EQ(Names(0, u"\\Moved"), (std::set<std::u16string>{u"Three"}));

    const uint32_t two = Find(0, u"", u"Two");
    g_tplEvents.clear();
    // The file and the entry go together, and the event carries the id that the entry had.
    ASSERT_EQ(AcctCliTemplateDelete(two, &status), 1u);
    EXPECT_EQ(status, 3u);
    EXPECT_FALSE(fs::exists(KindDir(0) / "Two.txt"));
    EXPECT_TRUE(Names(0, u"").empty());
    ASSERT_EQ(g_tplEvents.size(), 1u);
    EXPECT_EQ(g_tplEvents[0], (std::pair<uint32_t, uintptr_t>{ACCT_EVENT_TEMPLATE_REMOVED, two}));

    // A file that cannot be deleted (gone already) keeps its entry.
    const uint32_t three = Find(0, u"\\Moved", u"Three");
    std::error_code ec;
    // Deletes the file behind the store's back. fs::remove answers false while the file is still
    // held, for instance by a write that has not finished, so this retries before the store is
    // asked to delete it.
    for (int i = 0; i < 400 && !fs::remove(KindDir(0) / "Moved" / "Three.txt", ec); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(AcctCliTemplateDelete(three, &status), 0u);
    EXPECT_EQ(status, 2u);
    // The entry is still found under the same id, so a failed delete leaves the listing as it was.
    EXPECT_EQ(Find(0, u"\\Moved", u"Three"), three);
}

TEST_F(AcctCliTemplateTest, DirNamesTheKindFolder) {
    char16_t dir[ACCT_TEMPLATE_PATH_CHARS];
    AcctCliTemplateDir(1, 0, dir);
    // The store joins its parts with backslashes on each system, so the expected text has them
    // even where the root uses slashes. The path ends without a separator.
    EXPECT_EQ(std::u16string(dir), pWide(m_root.string()) + u"\\Templates\\Equipment");
    AcctCliTemplateDir(0, 0, dir);
    EXPECT_EQ(std::u16string(dir), pWide(m_root.string()) + u"\\Templates\\Skills");
}

}  // namespace
