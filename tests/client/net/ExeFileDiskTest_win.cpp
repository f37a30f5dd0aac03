// Plain disk files over the real asynchronous file I/O: whole writes that
// grow and shrink, sharing, deletion, the files-by-id provider and the
// conversion of file data to marked 16-bit text.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "client/net/ExeFile.h"
#include "client/net/FileProvider.h"
#include "platform/ExeApi.h"

namespace {

std::u16string pTempPath(const char16_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(dir, MAX_PATH, full, nullptr);
    return std::u16string(reinterpret_cast<const char16_t*>(full)) + name;
}
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::vector<uint8_t> pBytes(uint32_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// Waits until the module has closed the OS file (all writes done; the
// handle goes on a worker thread just after the last release) and returns a
// handle of this test's own, or INVALID_HANDLE_VALUE.
HANDLE pOpenWhenClosed(const std::u16string& path) {
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 500 && h == INVALID_HANDLE_VALUE; ++i) {
        h = CreateFileW(W(path), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) Sleep(10);
    }
    return h;
}

// Reads the file with the plain Win32 calls once the module closed it.
std::vector<uint8_t> pReadWhenClosed(const std::u16string& path) {
    HANDLE h = pOpenWhenClosed(path);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<uint8_t> v(GetFileSize(h, nullptr));
    DWORD got = 0;
    if (!v.empty()) ReadFile(h, v.data(), static_cast<DWORD>(v.size()), &got, nullptr);
    CloseHandle(h);
    EXPECT_EQ(got, v.size());
    return v;
}

class ExeFileDiskTest : public testing::Test {
protected:
    void SetUp() override {
        m_path = pTempPath(u"zv_h22_disk.dat");
        DeleteFileW(W(m_path));
    }
    void TearDown() override { DeleteFileW(W(m_path)); }
    CPlainFile* Open(uint32_t flags) {
        uint32_t error = 99;
        CPlainFile* f = ExeFileDiskOpen(m_path.c_str(), flags, &error);
        // The platform closes the previous OS handle on a worker thread just
        // after the last release: a sharing error meanwhile is waited out.
        for (int i = 0; i < 200 && f == nullptr && error == FILE_ERR_SHARING; ++i) {
            Sleep(10);
            f = ExeFileDiskOpen(m_path.c_str(), flags, &error);
        }
        EXPECT_NE(f, nullptr) << error;
        EXPECT_EQ(error, 0u);
        return f;
    }
    void WriteWhole(const std::vector<uint8_t>& v, uint32_t replace) {
        CPlainFile* f = Open(FILE_FLAG_WRITE);
        ExeFileDiskWrite(f, v.data(), static_cast<uint32_t>(v.size()), replace);
        ExeFileDiskRelease(f);
    }
    std::vector<uint8_t> ReadThroughModule() {
        CPlainFile* f = Open(FILE_FLAG_READ);
        uint32_t size = 0;
        const void* data = ExeFileDiskGetData(f, &size);
        std::vector<uint8_t> v;
        if (data) {
            v.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
            ExeFileDataRelease(data);
        }
        EXPECT_TRUE(ExeFileDiskIsReady(f));
        ExeFileDiskRelease(f);
        pReadWhenClosed(m_path);
        return v;
    }
    std::u16string m_path;
};

TEST_F(ExeFileDiskTest, WriteThenReadBackAndShare) {
    std::vector<uint8_t> v = pBytes(5000, 3);
    WriteWhole(v, 1);
    EXPECT_EQ(pReadWhenClosed(m_path), v);
    EXPECT_EQ(ReadThroughModule(), v);

    // A second open of the same path (any case) shares the object.
    CPlainFile* a = Open(uint32_t{FILE_FLAG_READ} | FILE_FLAG_WRITE);
    std::u16string upper = m_path;
    for (auto& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    uint32_t error = 99;
    CPlainFile* b = ExeFileDiskOpen(upper.c_str(), 0, &error);
    EXPECT_EQ(a, b);
    // The data stays valid after the file is written and closed.
    uint32_t size = 0;
    const void* held = ExeFileDiskGetData(a, &size);
    ASSERT_EQ(size, v.size());
    std::vector<uint8_t> other = pBytes(10, 99);
    ExeFileDiskWrite(a, other.data(), 10, 1);
    ExeFileDiskRelease(a);
    ExeFileDiskRelease(b);
    EXPECT_EQ(0, memcmp(held, v.data(), v.size()));
    ExeFileDataRelease(held);
    EXPECT_EQ(pReadWhenClosed(m_path), other);
}

TEST_F(ExeFileDiskTest, RewriteLeavesExactlyTheNewContent) {
    struct Case {
        uint32_t before, after, replace;
    } cases[] = {
        {100, 150, 1},  // grow: tail, then the head behind a flush
        {100, 40, 1},   // shrink: data, then the length
        {100, 100, 1},  // same length: one write
        {0, 64, 1},     // from empty: only the tail write
        {100, 0, 1},    // to empty: only the length
        {100, 40, 0},   // shorter without replace: cut when closed
        {100, 150, 0},  // longer without replace
        {3000, 70000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.before << " -> " << c.after << " replace " << c.replace);
        DeleteFileW(W(m_path));
        WriteWhole(pBytes(c.before, 1), 1);
        ASSERT_EQ(pReadWhenClosed(m_path).size(), c.before);
        std::vector<uint8_t> v = pBytes(c.after, 50);
        WriteWhole(v, c.replace);
        EXPECT_EQ(pReadWhenClosed(m_path), v);
    }
}

TEST_F(ExeFileDiskTest, SeveralWritesOnOneOpenKeepTheLast) {
    CPlainFile* f = Open(FILE_FLAG_WRITE);
    std::vector<uint8_t> last;
    for (uint32_t n : {200u, 50u, 300u, 10u, 120u}) {
        last = pBytes(n, static_cast<uint8_t>(n));
        ExeFileDiskWrite(f, last.data(), n, 1);
    }
    ExeFileDiskRelease(f);
    EXPECT_EQ(pReadWhenClosed(m_path), last);
}

// The OS file's length while the module still holds it open.
uint64_t pLengthWhenSettled(const std::u16string& path, uint64_t wanted) {
    uint64_t length = 0;
    for (int i = 0; i < 200; ++i) {
        WIN32_FILE_ATTRIBUTE_DATA a;
        if (GetFileAttributesExW(W(path), GetFileExInfoStandard, &a))
            length = (uint64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
        if (length == wanted) break;
        Sleep(10);
    }
    return length;
}

TEST_F(ExeFileDiskTest, ReplaceSetsTheLengthWithoutWaitingForClose) {
    CPlainFile* f = Open(FILE_FLAG_WRITE);
    std::vector<uint8_t> big = pBytes(100, 1), small = pBytes(40, 2);
    ExeFileDiskWrite(f, big.data(), 100, 1);
    EXPECT_EQ(pLengthWhenSettled(m_path, 100), 100u);
    ExeFileDiskWrite(f, small.data(), 40, 1);
    EXPECT_EQ(pLengthWhenSettled(m_path, 40), 40u);
    ExeFileDiskWrite(f, big.data(), 100, 1);
    EXPECT_EQ(pLengthWhenSettled(m_path, 100), 100u);
    ExeFileDiskRelease(f);
    EXPECT_EQ(pReadWhenClosed(m_path), big);
}

TEST_F(ExeFileDiskTest, MissingFileAndDelete) {
    uint32_t error = 0;
    EXPECT_EQ(ExeFileDiskOpen(m_path.c_str(), FILE_FLAG_READ, &error), nullptr);
    EXPECT_EQ(error, FILE_ERR_NOT_FOUND);
    EXPECT_EQ(ExeFileDiskDelete(m_path.c_str(), &error), 0u);
    EXPECT_EQ(error, FILE_ERR_ACCESS);

    WriteWhole(pBytes(20, 1), 1);
    pReadWhenClosed(m_path);
    CPlainFile* f = Open(FILE_FLAG_READ);
    EXPECT_EQ(ExeFileDiskDelete(m_path.c_str(), &error), 0u);
    EXPECT_EQ(error, FILE_ERR_SHARING);
    EXPECT_NE(GetFileAttributesW(W(m_path)), INVALID_FILE_ATTRIBUTES);
    ExeFileDiskRelease(f);
    pReadWhenClosed(m_path);
    EXPECT_EQ(ExeFileDiskDelete(m_path.c_str(), &error), 1u);
    EXPECT_EQ(GetFileAttributesW(W(m_path)), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ExeFileDiskTest, OnePathIsEitherADiskFileOrAnArchive) {
    uint32_t error = 0;
    CPlainFile* f = Open(FILE_FLAG_WRITE);
    EXPECT_EQ(ExeFileArchiveOpen(m_path.c_str(), FILE_FLAG_WRITE, &error, nullptr), nullptr);
    EXPECT_EQ(error, FILE_ERR_SHARING);
    ExeFileDiskRelease(f);
    pReadWhenClosed(m_path);

    CArchiveFile* a = ExeFileArchiveOpen(m_path.c_str(), FILE_FLAG_WRITE, &error, nullptr);
    ASSERT_NE(a, nullptr) << error;
    for (uint32_t flags : {0u, uint32_t{FILE_FLAG_READ}, uint32_t{FILE_FLAG_WRITE}}) {
        error = 0;
        EXPECT_EQ(ExeFileDiskOpen(m_path.c_str(), flags, &error), nullptr);
        EXPECT_EQ(error, FILE_ERR_SHARING);
    }
    EXPECT_EQ(ExeFileDiskDelete(m_path.c_str(), &error), 0u);
    EXPECT_EQ(error, FILE_ERR_SHARING);
    ExeFileArchiveWaitIdle(a);
    ExeFileArchiveRelease(a);
    // Once the archive is closed the path is free for a disk file again.
    pReadWhenClosed(m_path);
    f = Open(FILE_FLAG_READ);
    ExeFileDiskRelease(f);
}

TEST_F(ExeFileDiskTest, DataToText) {
    struct Case {
        std::vector<uint8_t> in, out;
    } cases[] = {
        // Marked text is returned unchanged.
        {{0xFF, 0xFE, 0x41, 0x00}, {0xFF, 0xFE, 0x41, 0x00}},
        // Swapped text is turned.
        {{0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}, {0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}},
        // 8-bit text is widened behind a mark: 2 x length + 2 bytes.
        {{'H', 'e', 'l', 'l', 'o'}, {0xFF, 0xFE, 'H', 0, 'e', 0, 'l', 0, 'l', 0, 'o', 0}},
        // Conversion stops at the first zero byte; the rest stays zero.
        {{'A', 0, 'B'}, {0xFF, 0xFE, 'A', 0, 0, 0, 0, 0}},
        {{'Z'}, {0xFF, 0xFE, 'Z', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input bytes " << c.in.size());
        DeleteFileW(W(m_path));
        WriteWhole(c.in, 1);
        pReadWhenClosed(m_path);
        CPlainFile* f = Open(FILE_FLAG_READ);
        uint32_t size = 0;
        const void* data = ExeFileDiskGetData(f, &size);
        ASSERT_EQ(size, c.in.size());
        uint32_t length = 0;
        const void* text = ExeFileDataToText(data, size, &length);
        ASSERT_EQ(length, c.out.size());
        std::vector<uint8_t> got(static_cast<const uint8_t*>(text),
                                 static_cast<const uint8_t*>(text) + length + 2);
        EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + length), c.out);
        // A 16-bit 0 follows the text.
        EXPECT_EQ(got[length], 0);
        EXPECT_EQ(got[length + 1], 0);
        ExeFileDataRelease(text);
        ExeFileDiskRelease(f);
    }
}

TEST_F(ExeFileDiskTest, FilesByPathThroughTheProvider) {
    FileProviderInstall();
    uint32_t error = 99;
    HFile w = FileOpen(m_path.c_str(), FILE_FLAG_WRITE | FILE_FLAG_REPLACE, &error);
    ASSERT_NE(w, nullptr) << error;
    std::vector<uint8_t> v = pBytes(777, 5);
    EXPECT_EQ(FileWrite(w, v.data(), static_cast<uint32_t>(v.size())), 1u);
    HandleClose(w);
    pReadWhenClosed(m_path);

    HFile r = FileOpen(m_path.c_str(), FILE_FLAG_READ, &error);
    ASSERT_NE(r, nullptr) << error;
    uint32_t size = 0;
    const void* data = FileLockData(r, &size);
    ASSERT_EQ(size, v.size());
    EXPECT_EQ(0, memcmp(data, v.data(), size));
    EXPECT_EQ(FileIsReady(r), 1u);
    FileUnlockData(r, data);
    HandleClose(r);
    pReadWhenClosed(m_path);

    EXPECT_EQ(FileDeleteByName(m_path.c_str(), &error), 1u);
    EXPECT_EQ(FileOpen(m_path.c_str(), FILE_FLAG_READ, &error), nullptr);
    EXPECT_EQ(error, FILE_ERR_NOT_FOUND);
    FileSetDiskProvider(nullptr);
}

}  // namespace
