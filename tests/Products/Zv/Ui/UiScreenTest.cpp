// Screenshot names: one above the highest number found (".bmp" files count
// too), the lowest free one after 999, none when 1-999 are used; the path in
// the user's "Screens" folder and the failures that make none.

#include "Products/Zv/Ui/UiScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Str.h"
#include "Products/Zv/UiHooksPart.h"

namespace {

using Names = std::vector<std::u16string>;

uint32_t pNext(const Names& names) {
    std::vector<const char16_t*> list;
    for (const std::u16string& n : names) list.push_back(n.c_str());
    return UiScreenNextNumber(uint32_t(list.size()), list.data());
}

std::u16string pName(uint32_t n, const char16_t* ext) {
    char16_t name[16];
    StrPrintfW(name, 16, u"zv%03u.%s", n, ext);
    return name;
}

TEST(UiScreenNameTest, NextNumberFollowsTheFilesFound) {
    Names to999, allButOne;
    for (uint32_t n = 1; n <= 999; ++n) {
        to999.push_back(pName(n, u"jpg"));
        if (n != 417) allButOne.push_back(pName(n, u"bmp"));
    }
    const struct {
        Names names;
        uint32_t next;
    } cases[] = {
        {{}, 1},
        {{u"zv001.jpg", u"zv005.bmp"}, 6},
        {{u"C:\\Users\\me\\Screens\\zv004.jpg"}, 5},  // full paths as the search gives them
        {{u"zv999.jpg"}, 1},                          // after 999: the lowest free
        {{u"zv001.jpg", u"zv002.jpg", u"zv999.jpg"}, 3},
        {{u"zv00a.jpg", u"zv0a7.jpg"}, 1},  // digits up to the first other character: 0 and 0
        {{u"zv12.jpg"}, 1},                 // "v12" reads as 0
        {allButOne, 417},
        {to999, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pNext(c.names), c.next)
            << (c.names.empty() ? "empty" : "first of " + std::to_string(c.names.size()));
}

// The search and the folder are the program's; here they are stand-ins.
Names g_found;
std::u16string g_pattern, g_created;
uint32_t g_createResult = 0;

class UiScreenPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_found.clear();
        g_pattern.clear();
        g_created.clear();
        g_createResult = PATH_CREATE_EXISTS;
        UiScreenHooks h{};
        h.userDir = [](char16_t* out, uint32_t n) { StrCopyW(out, u"C:\\Users\\me", n); };
        h.createDirectory = [](const char16_t* path, uint32_t flags) {
            g_created = path;
            EXPECT_TRUE(flags & PATH_DIR_ALL_LEVELS);
            return g_createResult;
        };
        h.findFiles = [](Array<PathFindRecord>* out, const char16_t* pattern, uint32_t flags) {
            g_pattern = pattern;
            EXPECT_EQ(flags, uint32_t(PATH_FIND_FILES));
            for (const std::u16string& n : g_found) {
                PathFindRecord r{};
                StrCopyW(r.path, (u"C:\\Users\\me\\Screens\\" + n).c_str(), PATH_MAX_CHARS);
                out->Append(r);
            }
        };
        UiSetHooksPart(&UiHooks::screen, &h);
    }
    void TearDown() override { UiSetHooksPart(&UiHooks::screen, nullptr); }
};

TEST_F(UiScreenPathTest, ThePathNamesTheNextFileInScreens) {
    char16_t path[PATH_MAX_CHARS];
    g_found = {u"zv001.jpg", u"zv005.bmp"};
    ASSERT_EQ(UiScreenMakePath(PATH_MAX_CHARS, path), 1u);
    EXPECT_EQ(std::u16string(path), u"C:\\Users\\me\\Screens\\zv006.jpg");
    EXPECT_EQ(g_created, u"C:\\Users\\me\\Screens");
    EXPECT_EQ(g_pattern, u"C:\\Users\\me\\Screens\\zv???.???");
    g_createResult = PATH_CREATE_OK;
    g_found.clear();
    ASSERT_EQ(UiScreenMakePath(PATH_MAX_CHARS, path), 1u);
    EXPECT_EQ(std::u16string(path), u"C:\\Users\\me\\Screens\\zv001.jpg");
    // No folder, or every number used: no path.
    g_createResult = PATH_CREATE_FILE_IN_WAY;
    EXPECT_EQ(UiScreenMakePath(PATH_MAX_CHARS, path), 0u);
    g_createResult = PATH_CREATE_EXISTS;
    for (uint32_t n = 1; n <= 999; ++n) g_found.push_back(pName(n, u"jpg"));
    EXPECT_EQ(UiScreenMakePath(PATH_MAX_CHARS, path), 0u);
}

}  // namespace
