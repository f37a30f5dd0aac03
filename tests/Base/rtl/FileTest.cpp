/*
 * Checks how file ids and stream numbers become short character names, how such names are told
 * from paths, and how files are opened, read, written and deleted. The archive tests run on an
 * archive in memory that the fixture makes the default, so calls with a null archive reach it. The
 * disk test installs callbacks instead and looks at the paths and flags that arrive there. Default
 * archive and disk provider are shared settings, so they are set back to null after use. Readers
 * lock the data, unlock it and only then close the file.
 */
#include "Base/rtl/File.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/ProfileFile.h"

namespace {

TEST(FileNameTest, KnownIdsGiveTheirCharacterPairs) {
    // The cases show id - 1 written in base 65280, low digit first, with 0x100 added to each
    // digit. For 65281 that is 65280 = 0 + 1 * 65280, so 0x100 and 0x101. A stream other than 0
    // adds a third character, 0x100 plus its number; stream 0 ends the name after two.
    struct Case {
        FileId id;
        uint32_t stream;
        char16_t c0, c1, c2;
    } cases[] = {
        {1, 0, 0x100, 0x100, 0},
        {65280, 0, 0xFFFF, 0x100, 0},
        {65281, 0, 0x100, 0x101, 0},
        {1, 3, 0x100, 0x100, 0x103},
        {FILE_ID_MAX, 255, 0xFFFF, 0xFFFF, 0x1FF},
    };
    for (const Case& c : cases) {
        // Filled with ones so that a terminator that was not written shows up.
        char16_t name[4] = {1, 1, 1, 1};
        FileMakeStreamName(c.id, c.stream, name);
        EXPECT_EQ(name[0], c.c0) << c.id;
        EXPECT_EQ(name[1], c.c1) << c.id;
        EXPECT_EQ(name[2], c.c2) << c.id;
        // For stream 0 the terminator is already name[2], checked as c2, and name[3] is left
        // alone.
        if (c.stream != 0) {
            EXPECT_EQ(name[3], 0);
        }
    }
    // A name without a stream needs room for three characters, terminator included.
    char16_t two[3] = {1, 1, 1};
    FileMakeName(65281, two);
    EXPECT_EQ(two[0], 0x100);
    EXPECT_EQ(two[1], 0x101);
    EXPECT_EQ(two[2], 0);
}

TEST(FileNameTest, DecodingTellsArchiveNamesFromPaths) {
    uint32_t stream = 99;
    const char16_t streamName[] = {0x100, 0x100, 0x103, 0};
    EXPECT_EQ(FileNameToIdStream(streamName, &stream), 1u);
    EXPECT_EQ(stream, 3u);
    // A third character below 0x100 is no stream, so the whole name is refused: the id is 0 and
    // the stream is set to 0 instead of keeping the 3 from before.
    const char16_t lowThird[] = {0x100, 0x100, 0x41, 0};
    EXPECT_EQ(FileNameToIdStream(lowThird, &stream), 0u);
    EXPECT_EQ(stream, 0u);
    // Four characters are one more than id and stream can take, so this is no archive name
    // although each character is in range.
    const char16_t longName[] = {0x100, 0x100, 0x101, 0x101, 0};
    EXPECT_EQ(FileNameToId(longName), 0u);
    EXPECT_EQ(FileNameToId(u"C:\\Zv\\Zv.dat"), 0u);
    EXPECT_EQ(FileNameToId(u""), 0u);
    const char16_t oneHigh[] = {0x100, 0x41, 0};
    EXPECT_EQ(FileNameToId(oneHigh), 0u);
}

// Names that downloaded data may give: archive names and relative paths
// below the program's folders pass; a drive, a root, a share, a device or
// stream colon and any climbing component (the system drops trailing dots
// and spaces, so "... " climbs too) do not.
TEST(FileNameTest, ContainedNamesStayInsideTheContentFolders) {
    const struct {
        const char16_t* name;
        bool contained;
    } cases[] = {
        {u"\u0100\u0100", true},
        {u"quad.tex", true},
        {u"fx\\spark.wav", true},
        {u"fx/./a..b.wav", true},
        {u"...x", true},
        {u"", false},
        {u"C:\\Windows\\win.ini", false},
        {u"c:x", false},
        {u"\\\\127.0.0.1\\share\\x", false},
        {u"//host/share/x", false},
        {u"\\x", false},
        {u"..\\..\\x", false},
        {u"a/../../x", false},
        {u"a\\.. \\x", false},
        {u"a\\...\\x", false},
        {u"..", false},
        {u"x.txt:stream", false},
    };
    for (const auto& c : cases) {
        // Characters outside ASCII are shown as question marks to keep the failure message plain.
        std::string shown;
        for (const char16_t* p = c.name; *p; ++p) shown += char(*p < 128 ? *p : '?');
        EXPECT_EQ(FileNameIsContained(c.name), c.contained) << shown;
    }
    EXPECT_FALSE(FileNameIsContained(nullptr));
}

TEST(FileNameTest, RoundTripOverIdsAndStreams) {
    // 65280 and 130560 are the last ids before the second character steps up, so the ids next to
    // them test the carry.
    const FileId ids[] = {1,      2,      255, 256,  65279,  65280,      65281,       65282,
                          130560, 130561, 3,   4097, 376457, 0x7FFFFFFF, 4261478399u, FILE_ID_MAX};
    for (FileId id : ids) {
        // Steps of 17 reach both ends, 0 and 255, so names of two and of three characters are
        // covered.
        for (uint32_t s = 0; s < 256; s += 17) {
            char16_t name[4];
            FileMakeStreamName(id, s, name);
            uint32_t stream = 999;
            ASSERT_EQ(FileNameToIdStream(name, &stream), id) << id << " " << s;
            ASSERT_EQ(stream, s);
        }
    }
    // A coarse sweep over the whole range.
    for (uint64_t id = 1; id <= FILE_ID_MAX; id += 9999991) {
        char16_t name[4];
        FileMakeStreamName(static_cast<FileId>(id), 255, name);
        uint32_t stream = 0;
        ASSERT_EQ(FileNameToIdStream(name, &stream), id);
        ASSERT_EQ(stream, 255u);
    }
}

class FileArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
    }
    void TearDown() override {
        // The default goes first, so that it does not name a closed handle.
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    // Stores one stream through the default archive. A failed ASSERT_NE returns from Put only; the
    // calling test goes on.
    void Put(FileId id, uint32_t stream, const void* data, uint32_t size) {
        // Starts at 99 because a successful open must write 0.
        uint32_t error = 99;
        HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, &error);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(error, 0u);
        EXPECT_EQ(FileWrite(f, data, size), 1u);
        HandleClose(f);
    }
    HArchive m_archive = nullptr;
};

TEST_F(FileArchiveTest, OpenErrors) {
    char16_t name[3];
    FileMakeName(77, name);
    uint32_t error = 0;
    EXPECT_EQ(FileOpen(name, FILE_FLAG_READ, &error), nullptr);
    EXPECT_EQ(error, FILE_ERR_NOT_FOUND);
    EXPECT_EQ(FileOpenId(77, FILE_FLAG_READ, &error), nullptr);
    EXPECT_EQ(error, FILE_ERR_NOT_FOUND);

    // The same two calls must now report the lack of an archive, not a missing file.
    FileArchiveSetDefault(nullptr);
    error = 0;
    EXPECT_EQ(FileOpen(name, FILE_FLAG_READ, &error), nullptr);
    EXPECT_EQ(error, FILE_ERR_NO_ARCHIVE);
    EXPECT_EQ(FileOpenId(77, FILE_FLAG_READ, &error), nullptr);
    EXPECT_EQ(error, FILE_ERR_NO_ARCHIVE);

    // Without a disk provider no path can be made absolute.
    FileSetDiskProvider(nullptr);
    EXPECT_EQ(FileOpen(u"Prefs.txt", FILE_FLAG_READ, &error), nullptr);
    EXPECT_EQ(error, FILE_ERR_PATH);
}

TEST_F(FileArchiveTest, WriteThenReadByNameAndStream) {
    const uint8_t a[] = {1, 2, 3};
    const uint8_t b[] = {9};
    // Two streams under one id are separate files: stream 2 is found by its name, stream 1 does
    // not exist, and opening by id alone reads stream 0.
    Put(65281, 0, a, sizeof(a));
    Put(65281, 2, b, sizeof(b));
    char16_t name[4];
    FileMakeStreamName(65281, 2, name);
    EXPECT_EQ(FileStreamExistsByName(nullptr, name), 1u);
    EXPECT_EQ(FileStreamExists(nullptr, 65281, 1), 0u);

    HFile f = FileOpen(name, FILE_FLAG_READ, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileIsReady(f), 1u);
    uint32_t size = 0;
    const uint8_t* d = static_cast<const uint8_t*>(FileLockData(f, &size));
    ASSERT_EQ(size, 1u);
    EXPECT_EQ(d[0], 9);
    FileUnlockData(f, d);
    HandleClose(f);

    HFile g = FileOpenId(65281, FILE_FLAG_READ, nullptr);
    ASSERT_NE(g, nullptr);
    d = static_cast<const uint8_t*>(FileLockData(g, &size));
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(d[2], 3);
    FileUnlockData(g, d);
    HandleClose(g);

    EXPECT_EQ(FileDelete(nullptr, 65281), 1u);
    EXPECT_EQ(FileStreamExists(nullptr, 65281, 0), 0u);
    uint32_t error = 0;
    FileMakeName(65281, name);
    // The stream is already gone, so the second deletion returns 0 and says why.
    EXPECT_EQ(FileDeleteByName(name, &error), 0u);
    EXPECT_EQ(error, FILE_ERR_NOT_FOUND);
}

TEST_F(FileArchiveTest, ReadTextWidensAndTurns) {
    // Without a byte order mark each byte becomes one character, so 0xE9 turns into 0x00E9. With a
    // mark the bytes are paired in its order: 'i', 0x01 after FF FE and 0x01, 'i' after FE FF both
    // give 0x0169. In each case the text begins with 0xFEFF.
    const uint8_t narrow[] = {'a', '=', 0xE9};
    const uint8_t little[] = {0xFF, 0xFE, 'h', 0, 'i', 0x01};
    const uint8_t big[] = {0xFE, 0xFF, 0, 'h', 0x01, 'i'};
    const char16_t narrowText[] = {0xFEFF, 'a', '=', 0xE9, 0};
    const char16_t wideText[] = {0xFEFF, 'h', 0x0169, 0};
    struct {
        const uint8_t* data;
        uint32_t size;
        const char16_t* expect;
    } cases[] = {{narrow, 3, narrowText}, {little, 6, wideText}, {big, 6, wideText}};
    FileId id = 10;
    for (auto& c : cases) {
        Put(id, 0, c.data, c.size);
        HFile f = FileOpenId(id, FILE_FLAG_READ, nullptr);
        ASSERT_NE(f, nullptr);
        uint32_t length = 0;
        const char16_t* text = FileReadText(f, &length);
        uint32_t n = 0;
        while (c.expect[n] != 0) ++n;
        // The length counts the leading mark but not the terminator: three narrow bytes give 4.
        ASSERT_EQ(length, n);
        // Runs to n inclusive, so the terminator is compared too.
        for (uint32_t i = 0; i <= n; ++i) EXPECT_EQ(text[i], c.expect[i]) << id << " " << i;
        FileUnlockData(f, text);
        HandleClose(f);
        ++id;
    }
}

TEST_F(FileArchiveTest, ProfileRoundTripThroughArchive) {
    HProfile p = ProfileCreate();
    ProfileSetUnsigned(p, u"Prefs", u"VolMusic", 42, 0);
    char16_t name[3];
    FileMakeName(3, name);
    EXPECT_EQ(ProfileSave(p, name), 1u);
    HandleClose(p);

    // A new profile, so the 42 can only come from the stored file; the fallback passed to the
    // getter is 0.
    HProfile q = ProfileCreate();
    EXPECT_EQ(ProfileAddFile(q, name), 1u);
    EXPECT_EQ(ProfileGetUnsigned(q, u"Prefs", u"VolMusic", 0, 0), 42u);
    // Nothing was stored under id 4, so adding it returns 0 and does not end the program.
    FileMakeName(4, name);
    EXPECT_EQ(ProfileAddFile(q, name), 0u);
    HandleClose(q);
}

TEST_F(FileArchiveTest, StreamKeepsArchiveAliveAfterItsHandleCloses) {
    const uint8_t a[] = {5};
    Put(8, 0, a, 1);
    HFile f = FileOpenId(8, FILE_FLAG_READ, nullptr);
    ASSERT_NE(f, nullptr);
    FileArchiveSetDefault(nullptr);
    // The open file must now keep the archive's data alive by itself.
    HandleClose(m_archive);
    // TearDown closes m_archive, so it needs a live handle again.
    m_archive = FileArchiveAttach(FileMemArchiveCreate());
    uint32_t size = 0;
    const uint8_t* d = static_cast<const uint8_t*>(FileLockData(f, &size));
    ASSERT_EQ(size, 1u);
    EXPECT_EQ(d[0], 5);
    FileUnlockData(f, d);
    HandleClose(f);
}

using FileArchiveDeathTest = FileArchiveTest;

TEST_F(FileArchiveDeathTest, ClosingWithDataLockedIsFatal) {
    const uint8_t a[] = {1};
    Put(9, 0, a, 1);
    // Locks are counted: two locks and one unlock leave one open, and closing must notice it.
    EXPECT_EXIT(
        {
            HFile f = FileOpenId(9, FILE_FLAG_READ, nullptr);
            uint32_t size;
            const void* d1 = FileLockData(f, &size);
            FileLockData(f, &size);
            FileUnlockData(f, d1);
            HandleClose(f);
        },
        testing::ExitedWithCode(1), "A file is closed with its data locked");
}

TEST_F(FileArchiveDeathTest, ReadingAWriteHandleIsFatal) {
    EXPECT_EXIT(
        {
            HFile f = FileOpenStream(nullptr, 9, 0, FILE_FLAG_WRITE, nullptr);
            uint32_t size;
            FileLockData(f, &size);
        },
        testing::ExitedWithCode(1), "obj->flags & FILE_FLAG_READ");
    char16_t name[4];
    // Id 0 has no name, since the decoder returns 0 for anything that is not an archive name.
    EXPECT_EXIT(FileMakeStreamName(0, 1, name), testing::ExitedWithCode(1), "id != 0");
}

// A disk provider over memory, to see paths reach it.
struct FakeDisk final : IFileDisk {
    bool IsReady() override { return true; }
    // The data is a string literal, so DataRelease has nothing to free.
    const void* GetData(uint32_t* size) override {
        *size = 2;
        return "ok";
    }
    void DataRelease(const void*) override {}
    // Succeeds only when replace is set, so the FileWrite result in the test shows that
    // FILE_FLAG_REPLACE from the open call got here.
    bool Write(const void*, uint32_t, uint32_t replace) override { return replace != 0; }
    // Objects come from new in the open callback; one on the stack could not be released this way.
    void Release() override { delete this; }
};
uint32_t g_diskOpenFlags;

TEST(FileDiskTest, PathsGoThroughTheProvider) {
    FileDiskProvider provider{};
    provider.fullPath = [](char16_t* out, const char16_t* path, uint32_t size) {
        uint32_t n = 0;
        while (path[n] != 0) ++n;
        // The path needs n characters, three for the drive and root, and one for the terminator.
        // The path of 299 characters in the test needs 303, gets false here, and the open reports
        // FILE_ERR_PATH.
        if (n + 4 > size) return false;
        out[0] = 'C';
        out[1] = ':';
        out[2] = '\\';
        for (uint32_t i = 0; i <= n; ++i) out[3 + i] = path[i];
        return true;
    };
    provider.open = [](const char16_t* path, uint32_t flags, uint32_t* error) -> IFileDisk* {
        g_diskOpenFlags = flags;
        // path[3] is the first character after the added drive and root, so x.txt is refused and
        // a.txt is opened.
        if (path[3] == 'x') {
            *error = FILE_ERR_SHARING;
            return nullptr;
        }
        return new FakeDisk;
    };
    // The result is an error code, which FileDeleteByName hands on to its caller.
    provider.remove = [](const char16_t*) { return uint32_t(FILE_ERR_ACCESS); };
    FileSetDiskProvider(&provider);

    uint32_t error = 99;
    HFile f = FileOpen(u"a.txt", FILE_FLAG_READ | FILE_FLAG_WRITE | FILE_FLAG_REPLACE, &error);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(g_diskOpenFlags, 7u);
    uint32_t size = 0;
    const void* d = FileLockData(f, &size);
    EXPECT_EQ(size, 2u);
    FileUnlockData(f, d);
    EXPECT_EQ(FileWrite(f, "z", 1), 1u);
    HandleClose(f);

    EXPECT_EQ(FileOpen(u"x.txt", FILE_FLAG_READ, &error), nullptr);
    EXPECT_EQ(error, FILE_ERR_SHARING);
    char16_t longPath[300];
    for (uint32_t i = 0; i < 299; ++i) longPath[i] = 'a';
    longPath[299] = 0;
    EXPECT_EQ(FileOpen(longPath, FILE_FLAG_READ, &error), nullptr);
    EXPECT_EQ(error, FILE_ERR_PATH);
    EXPECT_EQ(FileDeleteByName(u"a.txt", &error), 0u);
    EXPECT_EQ(error, FILE_ERR_ACCESS);
    // The provider is local to this test while the setting is shared, so it is taken out before
    // the test ends.
    FileSetDiskProvider(nullptr);
}

}  // namespace
