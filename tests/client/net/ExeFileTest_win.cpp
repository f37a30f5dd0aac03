// Archive files and streams over the real asynchronous file I/O: compression
// on write, CRC and decompression on read, damage flagged for repair, and
// the import of one archive into another.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "client/core/EdError.h"
#include "client/net/ArchiveImport.h"
#include "client/net/ExeFile.h"
#include "platform/ExeApi.h"

namespace {

// Puts name in the temp directory. GetTempPathW ends its result with a backslash, so no separator
// is added. wchar_t and char16_t are both 16 bits wide on Windows.
std::u16string pTempPath(const char16_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(dir, MAX_PATH, full, nullptr);
    return std::u16string(reinterpret_cast<const char16_t*>(full)) + name;
}

// Noise from a linear congruential generator: the same seed and length give the same bytes, so a
// test calls it again to get the expected data. Seed 1 steps to 1103527590, whose bits 16 to 23
// make the first byte 198.
std::vector<uint8_t> pNoise(uint32_t seed, uint32_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}
// Repeats a 12-character phrase, so it compresses well. The modulus keeps the index short of the
// literal's terminating zero.
std::vector<uint8_t> pText(uint32_t n) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = "stream data "[i % 12];
    return v;
}

class ExeFileArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        m_path = pTempPath(u"zv_h16_archive.dat");
        m_path2 = pTempPath(u"zv_h16_archive2.dat");
        DeleteFileW(reinterpret_cast<const wchar_t*>(m_path.c_str()));
        DeleteFileW(reinterpret_cast<const wchar_t*>(m_path2.c_str()));
    }
    void TearDown() override {
        DeleteFileW(reinterpret_cast<const wchar_t*>(m_path.c_str()));
        DeleteFileW(reinterpret_cast<const wchar_t*>(m_path2.c_str()));
    }
    // Remembers the path for Close. The 99 appears in the failure message if the open sets no
    // error code. A null result is reported but still returned, so the caller has to check it.
    CArchiveFile* Open(const std::u16string& p, uint32_t flags = FILE_FLAG_WRITE) {
        uint32_t error = 99;
        CArchiveFile* f = ExeFileArchiveOpen(p.c_str(), flags, &error, nullptr);
        EXPECT_NE(f, nullptr) << error;
        if (f) m_paths[f] = p;
        return f;
    }
    // The data may still be on its way to disk when this returns, so tests that look at the file
    // itself call ExeFileArchiveWaitIdle or Close first.
    void Write(CArchiveFile* f, uint32_t id, uint32_t stream, const std::vector<uint8_t>& v,
               uint32_t flags = 0) {
        uint32_t mark = 0;
        ExeFileStreamWrite(f, id, stream, v.data(), static_cast<uint32_t>(v.size()), flags, &mark);
        ExeFileStreamClose(f, id, stream, &mark);
    }
    // False means the stream could not be opened, and out is then unchanged. An empty or damaged
    // stream gives true and an empty out.
    bool Read(CArchiveFile* f, uint32_t id, uint32_t stream, std::vector<uint8_t>* out) {
        uint32_t mark = 0;
        if (!ExeFileStreamOpen(f, id, stream, FILE_FLAG_READ, &mark)) return false;
        uint32_t size = 0;
        const void* p = ExeFileStreamGetData(f, id, stream, &size);
        out->assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
        ExeFileDataRelease(p);
        ExeFileStreamClose(f, id, stream, &mark);
        return true;
    }
    // Releases the archive and waits until its OS file is closed too (the
    // handle goes on a worker thread just after the last release), so that
    // the next open of the path does not meet the old handle.
    void Close(CArchiveFile* f) {
        // Looked up and erased before the release, since a later archive may get the same address
        // as f.
        std::u16string path = m_paths[f];
        m_paths.erase(f);
        ExeFileArchiveWaitIdle(f);
        ExeFileArchiveRelease(f);
        HANDLE h = INVALID_HANDLE_VALUE;
        // Share mode 0 makes the open fail while another handle to the file exists, so success
        // shows the archive's handle is gone. 500 tries 10 ms apart allow about five seconds.
        for (int i = 0; i < 500 && h == INVALID_HANDLE_VALUE; ++i) {
            h = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, 0, nullptr);
            if (h == INVALID_HANDLE_VALUE) Sleep(10);
        }
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    std::u16string m_path, m_path2;
    std::map<CArchiveFile*, std::u16string> m_paths;
};

TEST_F(ExeFileArchiveTest, WriteReadCompressAndReopen) {
    CArchiveFile* f = Open(m_path);
    ASSERT_TRUE(f);
    // Four cases: compressible, too short and random to shrink, compressible but kept raw by flag
    // 1, and empty.
    Write(f, 5, 0, pText(5000));
    Write(f, 5, 2, pNoise(1, 20));
    Write(f, 6, 0, pText(3000), 1);  // raw
    Write(f, 7, 0, {});
    uint32_t entry, size, trailer;
    ASSERT_TRUE(ExeArchiveGetStream(ExeFileGetArchive(f), 5, 0, &entry, &size, &trailer));
    EXPECT_EQ(trailer, 8u);
    EXPECT_LT(size, 5000u);
    ASSERT_TRUE(ExeArchiveGetStream(ExeFileGetArchive(f), 5, 2, &entry, &size, &trailer));
    EXPECT_EQ(trailer, 0u);  // incompressible: stored raw
    EXPECT_EQ(size, 20u);
    ASSERT_TRUE(ExeArchiveGetStream(ExeFileGetArchive(f), 6, 0, &entry, &size, &trailer));
    EXPECT_EQ(size, 3000u);
    Close(f);

    // A new archive object has to read from the file, so the buffers of the first one cannot hide
    // a write that went wrong.
    f = Open(m_path);
    ASSERT_TRUE(f);
    std::vector<uint8_t> v;
    ASSERT_TRUE(Read(f, 5, 0, &v));
    EXPECT_EQ(v, pText(5000));
    ASSERT_TRUE(Read(f, 5, 2, &v));
    EXPECT_EQ(v, pNoise(1, 20));
    ASSERT_TRUE(Read(f, 6, 0, &v));
    EXPECT_EQ(v, pText(3000));
    // An empty stream opens and yields no bytes, while file 8, which was never written, does not
    // open.
    ASSERT_TRUE(Read(f, 7, 0, &v));
    EXPECT_TRUE(v.empty());
    EXPECT_FALSE(Read(f, 8, 0, &v));
    // Two opens of one stream share the buffer; decompression happens once.
    uint32_t m1 = 0, m2 = 0, s1, s2;
    ASSERT_TRUE(ExeFileStreamOpen(f, 5, 0, FILE_FLAG_READ, &m1));
    ASSERT_TRUE(ExeFileStreamOpen(f, 5, 0, FILE_FLAG_READ, &m2));
    const void* p1 = ExeFileStreamGetData(f, 5, 0, &s1);
    const void* p2 = ExeFileStreamGetData(f, 5, 0, &s2);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(s1, 5000u);
    ExeFileDataRelease(p1);
    ExeFileDataRelease(p2);
    ExeFileStreamClose(f, 5, 0, &m1);
    ExeFileStreamClose(f, 5, 0, &m2);
    Close(f);
}

// Prints the failed check and the report's extra information on one line.
void pPrintReportInfo(const char* message, const char*, int32_t) {
    std::fprintf(stderr, "%s: ", message);
    // Line ends are dropped so that the entries run together and the test below can match them
    // with one pattern.
    for (const char* p = EdGetReportInfo(); *p; ++p)
        if (*p != '\r' && *p != '\n') std::fputc(*p, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

TEST_F(ExeFileArchiveTest, ClosingWithStreamsOpenNamesThemInTheReport) {
    // A path of its own: the dying child may hold its file a little longer.
    std::u16string path = pTempPath(u"zv_h16_open_streams.dat");
    DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str()));
    auto closeWithOpenStreams = [this, &path] {
        EdSetAssertHandler(pPrintReportInfo);
        CArchiveFile* f = Open(path);
        Write(f, 7, 0, pText(100));
        Write(f, 9, 1, pText(50));
        // Both reads stay open on purpose, so the release finds streams 7:0 and 9:1 in use; the
        // report prints them in hex.
        uint32_t mark7 = 0, mark9 = 0;
        ExeFileStreamOpen(f, 7, 0, FILE_FLAG_READ, &mark7);
        ExeFileStreamOpen(f, 9, 1, FILE_FLAG_READ, &mark9);
        ExeFileArchiveWaitIdle(f);
        ExeFileArchiveRelease(f);
    };
    EXPECT_EXIT(closeWithOpenStreams(), testing::ExitedWithCode(1),
                "Open files: \\*--> Open files <--\\*File 0x7:0x0File 0x9:0x1");
    for (int i = 0; i < 100 && !DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str())); ++i)
        Sleep(10);
}

TEST_F(ExeFileArchiveTest, DamagedStreamReadsEmptyAndIsRepairedAway) {
    CArchiveFile* f = Open(m_path);
    ASSERT_TRUE(f);
    Write(f, 1, 0, pNoise(3, 3000));
    Write(f, 2, 0, pNoise(4, 3000));
    uint32_t entry, size, trailer;
    ExeArchiveGetStream(ExeFileGetArchive(f), 1, 0, &entry, &size, &trailer);
    // Read before Close, which ends the access to the entry table. Adding 100 lands inside the
    // 3000 bytes of noise.
    uint64_t at = ExeArchiveEntry(ExeFileGetArchive(f), entry)->offset + 100;
    Close(f);
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(m_path.c_str()),
                           GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFilePointer(h, static_cast<LONG>(at), nullptr, FILE_BEGIN);
    uint8_t b = 0;
    DWORD n;
    ReadFile(h, &b, 1, &n, nullptr);
    // Flipping every bit changes the byte whatever it was: 0x3C becomes 0xC3.
    b ^= 0xFF;
    // The read moved the file pointer on by one byte, so it is set back.
    SetFilePointer(h, static_cast<LONG>(at), nullptr, FILE_BEGIN);
    WriteFile(h, &b, 1, &n, nullptr);
    CloseHandle(h);

    f = Open(m_path);
    ASSERT_TRUE(f);
    std::vector<uint8_t> v;
    // The damage does not stop the open; it shows as an empty stream, and the repair waits for the
    // next open of the archive.
    ASSERT_TRUE(Read(f, 1, 0, &v));
    EXPECT_TRUE(v.empty());
    Close(f);
    f = Open(m_path);  // repairs: file 1 is gone, file 2 intact
    ASSERT_TRUE(f);
    EXPECT_TRUE(ExeArchiveWasRepaired(ExeFileGetArchive(f)));
    EXPECT_FALSE(Read(f, 1, 0, &v));
    ASSERT_TRUE(Read(f, 2, 0, &v));
    EXPECT_EQ(v, pNoise(4, 3000));
    Close(f);
}

// Sends one chosen write of the archive to a second, read-only file object
// of the real file layer with the archive's own completion procedure, so that
// Windows fails it (access denied, not disk full) and the file layer reports
// that failure to the archive as the write's end.
struct FailOneWrite {
    // The table before the hooks went in; the hooks forward through it and the test restores it.
    static inline ExeApi saved{};
    // proc and user come from the archive's own open, so that readOnly can be opened with the same
    // pair and its completions reach the archive.
    static inline ExeFileProc proc = nullptr;
    static inline uintptr_t user = 0;
    static inline ExeIoFile* readOnly = nullptr;
    static inline uint32_t armedSize = 0;
    // Zero until one write has been redirected; after that, writes of the same size go to the real
    // file.
    static inline uint32_t failedId = 0;
    // Stops at two, the length of offsets, so 2 means two or more.
    static inline uint32_t writesOfSize = 0;
    static inline uint64_t offsets[2] = {};

    static ExeIoFile* Open(const char16_t* path, ExeFileProc p, uint32_t* status, uint32_t flags,
                           uintptr_t u, uint64_t* size, uint64_t* lastWrite) {
        proc = p;
        user = u;
        return saved.fileOpen(path, p, status, flags, u, size, lastWrite);
    }
    static uint32_t Write(ExeIoFile* file, const void* buffer, uint32_t low, uint32_t high,
                          uint32_t size, uint32_t flags, uint32_t u) {
        // Recorded before the redirection, so the failed write lands in offsets[0] and its repeat
        // in offsets[1]. High 1 and low 16 make 0x100000010.
        if (size == armedSize && writesOfSize < 2)
            offsets[writesOfSize++] = static_cast<uint64_t>(high) << 32 | low;
        if (size == armedSize && readOnly && !failedId) {
            failedId = saved.fileWrite(readOnly, buffer, low, high, size, flags, u);
            return failedId;
        }
        return saved.fileWrite(file, buffer, low, high, size, flags, u);
    }
    static ExeApi& Table() { return const_cast<ExeApi&>(ExeApiGet()); }
};

TEST_F(ExeFileArchiveTest, AFailedDataWriteIsWrittenAgainByTheNextCommit) {
    {
        // The read-only file: any existing file will do.
        CArchiveFile* other = Open(m_path2);
        ASSERT_TRUE(other);
        Close(other);
    }
    // Copied before the hooks are set; otherwise saved would hold them and they would call
    // themselves.
    FailOneWrite::saved = FailOneWrite::Table();
    FailOneWrite::Table().fileOpen = FailOneWrite::Open;
    FailOneWrite::Table().fileWrite = FailOneWrite::Write;
    CArchiveFile* f = Open(m_path);
    ASSERT_TRUE(f);
    Write(f, 1, 0, pNoise(1, 1000));
    ExeFileArchiveWaitIdle(f);
    uint32_t status = 0;
    FailOneWrite::readOnly =
        FailOneWrite::saved.fileOpen(m_path2.c_str(), FailOneWrite::proc, &status,
                                     EXE_OPEN_READ_ONLY, FailOneWrite::user, nullptr, nullptr);
    ASSERT_NE(FailOneWrite::readOnly, nullptr);
    FailOneWrite::armedSize = 3001;  // incompressible: stored raw, 3001 bytes
    // Auto commit stays off until the failure has been reported, so the commit that follows its
    // return to 1 is the one that has to write the data again.
    ExeFileSetAutoCommit(f, 0);
    Write(f, 2, 0, pNoise(2, 3001));
    // Without a redirected write the later checks would prove nothing.
    ASSERT_NE(FailOneWrite::failedId, 0u);
    EXPECT_EQ(FailOneWrite::saved.fileWait(FailOneWrite::readOnly, FailOneWrite::failedId, 10000),
              1u);
    ExeFileSetAutoCommit(f, 1);
    ExeFileArchiveWaitIdle(f);
    EXPECT_EQ(ExeArchiveIoErrors(ExeFileGetArchive(f)), 0u);
    Close(f);
    FailOneWrite::saved.fileClose(FailOneWrite::readOnly, 0xFFFFFFFFu, 0xFFFFFFFFu);
    FailOneWrite::Table() = FailOneWrite::saved;
    // The same bytes went to the same place a second time, and they are there.
    EXPECT_EQ(FailOneWrite::writesOfSize, 2u);
    EXPECT_EQ(FailOneWrite::offsets[0], FailOneWrite::offsets[1]);
    f = Open(m_path);
    ASSERT_TRUE(f);
    EXPECT_FALSE(ExeArchiveWasRepaired(ExeFileGetArchive(f)));
    std::vector<uint8_t> v;
    ASSERT_TRUE(Read(f, 2, 0, &v));
    EXPECT_EQ(v, pNoise(2, 3001));
    ASSERT_TRUE(Read(f, 1, 0, &v));
    EXPECT_EQ(v, pNoise(1, 1000));
    Close(f);
}

// c is the pair given to ExeFileImport, and each call overwrites it, leaving the last report. The
// test expects no cancellation with 1 returned here.
uint32_t pProgress(void* c, uint64_t done, uint64_t total) {
    auto* last = static_cast<std::pair<uint64_t, uint64_t>*>(c);
    *last = {done, total};
    return 1;
}

TEST_F(ExeFileArchiveTest, ImportCopiesStoredFormsAndNamesFilesByFirstAndLastId) {
    CArchiveFile* src = Open(m_path);
    ASSERT_TRUE(src);
    Write(src, 10, 0, pText(4000));
    Write(src, 10, 1, pNoise(9, 700));
    // Makes 12 a further id of file 10, which is why the imported copy can be read as 12:1.
    ExeFileLink(src, 12, 10);
    ExeFileLink(src, 11, 10);  // between first and last: not carried over
    Write(src, 20, 0, pNoise(8, 100));
    ExeFileArchiveWaitIdle(src);
    CArchiveFile* dst = Open(m_path2);
    ASSERT_TRUE(dst);
    Write(dst, 20, 0, pNoise(8, 100));  // already present

    Array<ArchiveStreamRec> recs;
    ExeFileEnumStreams(src, &recs);
    // Starts at 9, so a 0 afterwards must come from the import.
    uint32_t cancelled = 9;
    std::pair<uint64_t, uint64_t> last{0, 0};
    ExeFileImport(src, dst, &recs, pProgress, &last, &cancelled);
    EXPECT_EQ(cancelled, 0u);
    EXPECT_EQ(last.first, last.second);
    ExeFileArchiveWaitIdle(dst);
    std::vector<uint8_t> v;
    ASSERT_TRUE(Read(dst, 10, 0, &v));
    EXPECT_EQ(v, pText(4000));
    ASSERT_TRUE(Read(dst, 12, 1, &v));
    EXPECT_EQ(v, pNoise(9, 700));
    EXPECT_FALSE(Read(dst, 11, 0, &v));
    EXPECT_FALSE(Read(dst, 12 | 0x80000000u, 0, &v));
    uint32_t lo, hi;
    // The range 10 to 12 covers 11 as well, yet 11 cannot be read: the range gives the ends, not a
    // list of ids.
    ASSERT_TRUE(ExeFileGetIdRange(dst, 12, &lo, &hi));
    EXPECT_EQ(lo, 10u);
    EXPECT_EQ(hi, 12u);
    // A second import finds everything present.
    Array<ArchiveStreamRec> again;
    ExeFileEnumStreams(src, &again);
    // A progress call would overwrite this marker, so {7, 7} afterwards shows there was none.
    last = {7, 7};
    ExeFileImport(src, dst, &again, pProgress, &last, &cancelled);
    EXPECT_EQ(last, std::make_pair(uint64_t{7}, uint64_t{7}));  // nothing copied, no progress
    Close(src);
    Close(dst);
}

}  // namespace
