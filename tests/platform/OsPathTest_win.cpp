/*
 * Runs the path functions against the real file system, in a folder of its own below the temporary
 * directory. The directory test builds a small tree, searches it and takes it down again; its
 * steps depend on their order, since a folder can be removed only once it is empty. The last test
 * checks that system error texts come out without line breaks.
 */
#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/Str.h"
#include "platform/OsPath.h"
#include "platform/OsStr_win.h"

namespace {

// No separator is added, so this relies on GetTempDir ending its result with a backslash.
std::u16string pTempRoot() {
    char16_t tmp[PATH_MAX_CHARS];
    GetTempDir(tmp, PATH_MAX_CHARS);
    return std::u16string(tmp) + u"zv_ospath_test";
}

void pTouch(const std::u16string& path) {
    HANDLE h = OsCreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A failed assertion leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

}  // namespace

TEST(OsPathWin, FoldersAndFullPaths) {
    char16_t buf[PATH_MAX_CHARS];
    GetExeName(buf, PATH_MAX_CHARS);
    EXPECT_NE(StrStrIW(buf, u".exe"), nullptr);
    PathGetModuleDir(buf, PATH_MAX_CHARS);
    size_t len = std::u16string(buf).size();
    ASSERT_GT(len, 0u);
    EXPECT_EQ(buf[len - 1], u'\\');
    EXPECT_TRUE(PathGetFullPath(buf, u"C:\\a\\..\\b.txt", PATH_MAX_CHARS));
    EXPECT_EQ(std::u16string(buf), u"C:\\b.txt");
    EXPECT_TRUE(PathGetFullPathFrom(buf, u"x.txt", PATH_MAX_CHARS, u"C:\\"));
    EXPECT_EQ(std::u16string(buf), u"C:\\x.txt");
    // The path has 15 characters and cannot fit in 5 places. The refusal also empties the buffer,
    // which still held the previous result.
    EXPECT_FALSE(PathGetFullPath(buf, u"C:\\abcdefgh.txt", 5));
    EXPECT_EQ(buf[0], 0);
}

TEST(OsPathWin, DirectoriesAndSearch) {
    std::u16string root = pTempRoot();
    std::u16string data = root + u"\\data";
    // Clears a folder that an interrupted run may have left. The result is ignored because there
    // may be nothing to remove.
    PathRemoveDirectory((data + u"\\sub").c_str(), 0);
    EXPECT_EQ(PathCreateDirectory((data + u"\\sub\\").c_str(), PATH_DIR_ALL_LEVELS), 0u);
    EXPECT_EQ(PathCreateDirectory(data.c_str(), 0), 0u);
    // An existing folder counts as success, 0, unless this flag asks for it to be told apart, as
    // 4. A file in the way is an error, 3, even without the flag.
    EXPECT_EQ(PathCreateDirectory(data.c_str(), PATH_DIR_REPORT_EXISTS), 4u);
    pTouch(data + u"\\a.txt");
    pTouch(data + u"\\b.dat");
    pTouch(data + u"\\sub\\c.txt");
    EXPECT_TRUE(PathIsFile((data + u"\\a.txt").c_str()));
    EXPECT_FALSE(PathIsFile(data.c_str()));
    EXPECT_EQ(PathCreateDirectory((data + u"\\a.txt").c_str(), 0), 3u);

    Array<PathFindRecord> found;
    PathFindFiles(&found, (data + u"\\*.txt").c_str(), PATH_FIND_FILES);
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(std::u16string(found[0].path), data + u"\\a.txt");
    EXPECT_EQ(found[0].kind, PATH_KIND_FILE);
    found.Clear();
    PathFindFiles(&found, (data + u"\\*.txt").c_str(), PATH_FIND_FILES | PATH_FIND_RECURSE);
    // The pattern is applied again inside each subfolder, so c.txt is found although the name sub
    // does not match *.txt itself.
    EXPECT_EQ(found.Count(), 2u);
    found.Clear();
    PathFindFiles(&found, (data + u"\\*").c_str(), PATH_FIND_DIRS);
    // Only sub is counted; the entries for the folder itself and its parent, which Windows also
    // lists, are left out.
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(found[0].kind, PATH_KIND_DIR);

    for (const char16_t* f : {u"\\a.txt", u"\\b.dat", u"\\sub\\c.txt"})
        EXPECT_TRUE(PathDeleteFile((data + f).c_str()));
    // Removing parents in turn stops at the first that is not empty.
    pTouch(root + u"\\keep.txt");
    // PATH_DIR_OF_FILE treats x as a file name, so removal starts at sub and goes on to data. It
    // stops at root because of keep.txt, and the result is 0.
    EXPECT_EQ(
        PathRemoveDirectory((data + u"\\sub\\x").c_str(), PATH_DIR_OF_FILE | PATH_DIR_ALL_LEVELS),
        0u);
    EXPECT_EQ(OsGetFileAttributes(data.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(OsGetFileAttributes(root.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(PathDeleteFile((root + u"\\keep.txt").c_str()));
    // The emptied folder gives a non-zero result, so 0 does not mean success here as it does for
    // PathCreateDirectory.
    EXPECT_NE(PathRemoveDirectory(root.c_str(), 0), 0u);
}

TEST(OsStrWin, FormatMessageTurnsLineEndsIntoBlanks) {
    char16_t text[256];
    OsFormatMessage(ERROR_FILE_NOT_FOUND, 256, text);
    std::u16string s(text);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.find(u'\r'), std::u16string::npos);
    EXPECT_EQ(s.find(u'\n'), std::u16string::npos);
}
