/*
 * Checks how UTF-16 paths are split, joined, cut to a buffer size, given extensions and made
 * relative to one another. pSplit gathers the four output buffers of PathSplit into one Parts
 * value, so a table row compares with a single ==. The joining functions write backslashes
 * whatever separators came in, while splitting leaves the text as it was. Sizes are counted in
 * characters and include the terminator. Misuse that ends the process is checked separately in
 * death tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/Path.h"

namespace {

// The defaulted comparison needs all four strings to match, so one wrong part fails the whole row.
struct Parts {
    std::u16string drive, dir, name, ext;
    bool operator==(const Parts&) const = default;
};

// Each part needs its own buffer of PATH_PART_CHARS characters. The returned strings are copies,
// so they outlive the local buffers.
Parts pSplit(const char16_t* path) {
    char16_t d[PATH_PART_CHARS], p[PATH_PART_CHARS], n[PATH_PART_CHARS], e[PATH_PART_CHARS];
    PathSplit(path, d, p, n, e);
    return {d, p, n, e};
}

// Drops the high byte of each character for the failure message; the paths in the table are plain
// ASCII, so they stay readable.
std::string pNarrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

}  // namespace

// In every row the four parts joined together give the path again. The server and share of a
// network path count as the drive, the extension starts at the last dot of the file name and
// includes it, and a dot in a directory, as in "\a.b\", is not an extension. A final dot alone is
// the extension ".".
TEST(Path, Split) {
    struct {
        const char16_t* path;
        Parts parts;
    } cases[] = {
        {u"\\\\srv\\share\\dir\\file.tar.gz", {u"\\\\srv\\share", u"\\dir\\", u"file.tar", u".gz"}},
        {u"C:\\a.b\\c", {u"C:", u"\\a.b\\", u"c", u""}},
        {u"c:/x/y/z.mdl", {u"c:", u"/x/y/", u"z", u".mdl"}},
        {u"file", {u"", u"", u"file", u""}},
        {u"name.", {u"", u"", u"name", u"."}},
        {u"\\\\srv", {u"\\\\srv", u"", u"", u""}},
        // Roots that would end with a separator are not roots.
        {u"\\\\srv\\", {u"\\\\srv", u"\\", u"", u""}},
        {u"\\\\", {u"", u"\\\\", u"", u""}},
        {u"", {u"", u"", u"", u""}},
    };
    for (auto& c : cases) EXPECT_EQ(pSplit(c.path), c.parts) << pNarrow(c.path);

    // Parts longer than 255 characters are cut.
    std::u16string longName(300, u'n');
    // The name of 300 characters is cut to 255, but the split still reads on to the real end of
    // the name, so ".x" is found.
    Parts p = pSplit((u"d\\" + longName + u".x").c_str());
    EXPECT_EQ(p.name, longName.substr(0, 255));
    EXPECT_EQ(p.ext, u".x");
}

TEST(Path, Make) {
    char16_t out[PATH_MAX_CHARS];
    // A null part is skipped. "a/b" and "/c" are joined by one backslash, and "txt" gets the dot
    // it lacks; in the next call ".z" already has one and gets no second.
    PathMake(out, PATH_MAX_CHARS, nullptr, u"a/b", u"/c", u"txt");
    EXPECT_EQ(std::u16string(out), u"a\\b\\c.txt");
    PathMake(out, PATH_MAX_CHARS, u"C:", u"\\x\\", u"y", u".z");
    EXPECT_EQ(std::u16string(out), u"C:\\x\\y.z");
    // Room for 6 characters leaves 5 for text, "C:\di", and one for the terminator.
    PathMake(out, 6, u"C:", u"\\dir\\", u"file", u"ext");  // cut and terminated
    EXPECT_EQ(std::u16string(out), u"C:\\di");
    // With size 0 nothing may be written, not even a terminator, so the marker 'q' has to survive.
    out[0] = u'q';
    PathMake(out, 0, u"C:", nullptr, nullptr, nullptr);
    EXPECT_EQ(out[0], u'q');
}

TEST(Path, DirectoriesAndExtensions) {
    char16_t out[PATH_MAX_CHARS];
    PathGetDir(out, u"file.txt", PATH_MAX_CHARS);
    EXPECT_EQ(std::u16string(out), u"");
    // The directory keeps its drive and its final separator; a bare file name gives an empty
    // string.
    PathGetDir(out, u"C:/x/y/z.mdl", PATH_MAX_CHARS);
    EXPECT_EQ(std::u16string(out), u"C:\\x\\y\\");

    char16_t buf[PATH_MAX_CHARS] = u"C:\\games\\zv";
    // The output may be the same buffer as the first input, and a missing separator is added.
    PathCombine(buf, buf, u"Zv.dat", PATH_MAX_CHARS);
    EXPECT_EQ(std::u16string(buf), u"C:\\games\\zv\\Zv.dat");
    char16_t file[PATH_MAX_CHARS] = u"\\a.txt";
    // The output may also be the second input. Both sides bring a separator here, and one is kept.
    PathCombine(file, u"dir\\", file, PATH_MAX_CHARS);
    EXPECT_EQ(std::u16string(file), u"dir\\a.txt");

    // Just the last extension goes, so ".tar" stays and the dot in the directory "a.b" plays no
    // part.
    PathRemoveExtension(out, u"C:\\a.b\\c.tar.gz", PATH_MAX_CHARS);
    EXPECT_EQ(std::u16string(out), u"C:\\a.b\\c.tar");
    PathSetExtension(out, u"x\\model.mdl", u"tga", PATH_MAX_CHARS);
    EXPECT_EQ(std::u16string(out), u"x\\model.tga");
    PathSetExtension(out, u"x\\model", u".tga", PATH_MAX_CHARS);
    EXPECT_EQ(std::u16string(out), u"x\\model.tga");
    PathSetDefaultExtension(out, u"prefs", u"ini", PATH_MAX_CHARS);
    EXPECT_EQ(std::u16string(out), u"prefs.ini");
    // The final dot already counts as an extension, as in the split of "name.", so the default is
    // not added.
    PathSetDefaultExtension(out, u"prefs.", u"ini", PATH_MAX_CHARS);
    EXPECT_EQ(std::u16string(out), u"prefs.");
    PathSetDefaultExtension(out, u"prefs.txt", u"ini", PATH_MAX_CHARS);
    EXPECT_EQ(std::u16string(out), u"prefs.txt");
}

TEST(Path, ComponentsAndRelativePaths) {
    const char16_t* end = nullptr;
    const char16_t* path = u"C:\\x/y\\z.mdl";
    // Index 7 is the 'z' after the last of the mixed separators, and end is set to the terminator.
    EXPECT_EQ(PathFindFileName(path, &end), path + 7);
    EXPECT_EQ(*end, 0);
    const char16_t* drivePath = u"C:a.txt";
    // A drive colon ends the search like a separator does, so the name starts at index 2.
    EXPECT_EQ(PathFindFileName(drivePath), drivePath + 2);
    // Without an extension the result is an empty string, not null; the dot belongs to the
    // directory.
    EXPECT_EQ(std::u16string(PathFindExtension(u"dir.d\\name")), u"");
    EXPECT_EQ(std::u16string(PathFindExtension(u"dir\\a.b.c")), u".c");
    EXPECT_EQ(std::u16string(PathNextComponent(u"abc\\def")), u"def");
    // The count runs through the last separator both paths share and ignores case: "C:\X\" is 5
    // characters.
    EXPECT_EQ(PathCommonPrefix(u"C:\\X\\y\\a", u"c:\\x\\z"), 5u);
    EXPECT_EQ(PathCommonPrefix(u"C:\\x", u"D:\\x"), 0u);
    EXPECT_TRUE(PathIsRelative(u""));
    EXPECT_TRUE(PathIsRelative(u"a\\b"));
    EXPECT_FALSE(PathIsRelative(u"/a"));
    // A path with a drive is not relative, even with no separator after the colon.
    EXPECT_FALSE(PathIsRelative(u"C:a"));

    char16_t out[PATH_MAX_CHARS];
    EXPECT_TRUE(
        OsPathMakeRelative(out, 0, u"C:\\x\\y\\z.mdl", 0, u"C:\\x\\t\\u.tga", PATH_MAX_CHARS));
    EXPECT_EQ(std::u16string(out), u"..\\t\\u.tga");
    // With PATH_REL_BASE_IS_DIR the whole base is a directory. Nothing has to be climbed, and the
    // result starts with ".\".
    EXPECT_TRUE(OsPathMakeRelative(out, PATH_REL_BASE_IS_DIR, u"C:\\x\\y\\", 0, u"C:\\x\\y\\t.tga",
                                   PATH_MAX_CHARS));
    EXPECT_EQ(std::u16string(out), u".\\t.tga");
    EXPECT_TRUE(
        OsPathMakeRelative(out, 0, u"C:\\x\\a\\b\\m.mdl", 0, u"C:\\x\\t.tga", PATH_MAX_CHARS));
    EXPECT_EQ(std::u16string(out), u"..\\..\\t.tga");
    // No relative path leads from one drive to another; the call fails and leaves an empty string.
    EXPECT_FALSE(OsPathMakeRelative(out, 0, u"C:\\x\\y.mdl", 0, u"D:\\x\\t.tga", PATH_MAX_CHARS));
    EXPECT_EQ(out[0], 0);
    // A result that does not fit is an error result, not an overrun.
    EXPECT_FALSE(OsPathMakeRelative(out, 0, u"C:\\x\\y\\z.mdl", 0, u"C:\\x\\t\\u.tga", 6));
}

// Each call breaks a precondition and must exit with code 1: the output buffer passed as the
// extension, a size of 0 for PathGetDir (which PathMake accepts), an output over the input of
// PathSplit, and a drive that ends with a separator.
TEST(PathDeathTest, ProgrammingErrorsAreFatal) {
    char16_t buf[PATH_MAX_CHARS] = u"a.txt";
    EXPECT_EXIT(PathSetExtension(buf, u"x.y", buf, PATH_MAX_CHARS), testing::ExitedWithCode(1),
                "Path");
    EXPECT_EXIT(PathGetDir(buf, u"x", 0), testing::ExitedWithCode(1), "Path");
    EXPECT_EXIT(PathSplit(buf, buf, nullptr, nullptr, nullptr), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(PathMake(buf, PATH_MAX_CHARS, u"C:\\", nullptr, nullptr, nullptr),
                testing::ExitedWithCode(1), "");
}
