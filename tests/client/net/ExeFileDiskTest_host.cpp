// Plain disk files over a hand-driven platform: the order in which a replace
// reaches the disk, and the I/O limit holding back disk opens and writes
// while earlier requests are still in flight.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Base/rtl/Log.h"
#include "FakePlatform.h"
#include "client/net/ExeFile.h"
#include "platform/OsPath.h"

namespace {

struct FakeDiskFile {
    std::u16string path;
    ExeFileProc proc = nullptr;
    uintptr_t user = 0;
    std::vector<uint8_t> bytes;
};

struct Completion {
    FakeDiskFile* file;
    uint32_t op;
    ExeFileInfo info;
};

// Files by path; requests wait in `queue` until the test completes them. The
// module queues requests under its own lock, the test takes them without it.
std::mutex g_queueLock;
struct FakeDisk {
    std::map<std::u16string, FakeDiskFile> files;
    std::deque<Completion> queue;
    std::vector<std::string> log;
    uint32_t nextId = 1;
    uint32_t failWrites = 0;  // the next n writes fail with error 4
};
FakeDisk g_disk;

FakeDiskFile* AsFake(ExeIoFile* f) { return reinterpret_cast<FakeDiskFile*>(f); }
std::string Range(const char* what, uint32_t offset, uint32_t size) {
    return std::string(what) + " " + std::to_string(offset) + "+" + std::to_string(size);
}

ExeIoFile* DiskOpen(const char16_t* path, ExeFileProc proc, uint32_t* status, uint32_t,
                    uintptr_t user, uint64_t* size, uint64_t* lastWrite) {
    FakeDiskFile& f = g_disk.files[path];
    f.path = path;
    f.proc = proc;
    f.user = user;
    *status = 0;
    *size = f.bytes.size();
    *lastWrite = 0;
    g_disk.log.push_back("open");
    return reinterpret_cast<ExeIoFile*>(&f);
}
void DiskClose(ExeIoFile* file, uint32_t truncLow, uint32_t) {
    if (truncLow != 0xFFFFFFFFu) AsFake(file)->bytes.resize(truncLow);
    g_disk.log.push_back(truncLow == 0xFFFFFFFFu ? "close" : "close " + std::to_string(truncLow));
}
uint32_t Queue(ExeIoFile* file, uint32_t op, void* buffer, uint32_t offset, uint32_t size,
               uint32_t user) {
    Completion c{AsFake(file), op, {}};
    c.info.user = user;
    c.info.id = g_disk.nextId++;
    c.info.offsetLow = offset;
    c.info.buffer = buffer;
    c.info.size = size;
    c.info.transferred = size;
    std::lock_guard<std::mutex> hold(g_queueLock);
    g_disk.queue.push_back(c);
    return c.info.id;
}
uint32_t DiskRead(ExeIoFile* file, void* buffer, uint32_t offset, uint32_t, uint32_t size, uint32_t,
                  uint32_t user) {
    g_disk.log.push_back(Range("read", offset, size));
    return Queue(file, EXE_FILE_OP_READ, buffer, offset, size, user);
}
uint32_t DiskWrite(ExeIoFile* file, const void* buffer, uint32_t offset, uint32_t, uint32_t size,
                   uint32_t, uint32_t user) {
    g_disk.log.push_back(Range("write", offset, size));
    return Queue(file, EXE_FILE_OP_WRITE, const_cast<void*>(buffer), offset, size, user);
}
uint32_t DiskFlush(ExeIoFile* file, uint32_t, uint32_t truncLow, uint32_t, uint32_t user) {
    g_disk.log.push_back(truncLow == 0xFFFFFFFFu ? "flush" : "flush " + std::to_string(truncLow));
    return Queue(file, EXE_FILE_OP_FLUSH, nullptr, truncLow, 0, user);
}

// Runs the oldest request against the file's bytes and reports it.
bool QueueEmpty() {
    std::lock_guard<std::mutex> hold(g_queueLock);
    return g_disk.queue.empty();
}
void CompleteOne() {
    Completion c;
    {
        std::lock_guard<std::mutex> hold(g_queueLock);
        ASSERT_FALSE(g_disk.queue.empty());
        c = g_disk.queue.front();
        g_disk.queue.pop_front();
    }
    std::vector<uint8_t>& b = c.file->bytes;
    auto* p = static_cast<uint8_t*>(c.info.buffer);
    if (c.op == EXE_FILE_OP_WRITE && g_disk.failWrites) {
        --g_disk.failWrites;
        c.info.status = FILE_ERR_ACCESS;
        c.info.transferred = 0;
    } else if (c.op == EXE_FILE_OP_WRITE) {
        if (b.size() < c.info.offsetLow + c.info.size) b.resize(c.info.offsetLow + c.info.size);
        std::copy(p, p + c.info.size, b.begin() + c.info.offsetLow);
    } else if (c.op == EXE_FILE_OP_READ) {
        for (uint32_t i = 0; i < c.info.size; ++i)
            p[i] = c.info.offsetLow + i < b.size() ? b[c.info.offsetLow + i] : 0;
    } else if (c.info.offsetLow != 0xFFFFFFFFu) {
        b.resize(c.info.offsetLow);
    }
    c.file->proc(reinterpret_cast<ExeIoFile*>(c.file), c.op, &c.info, &c.file->user);
}
void CompleteAll() {
    while (!QueueEmpty()) CompleteOne();
}

std::vector<uint8_t> Bytes(uint32_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

class ExeFileDiskOrder : public testing::Test {
protected:
    void SetUp() override {
        ExeApi& api = FakePlatform();
        api.fileOpen = DiskOpen;
        api.fileClose = DiskClose;
        api.fileRead = DiskRead;
        api.fileWrite = DiskWrite;
        api.fileFlush = DiskFlush;
        g_disk = FakeDisk{};
    }
    void TearDown() override {
        CompleteAll();
        ExeFileSetIoLimit(0);
    }
    CPlainFile* Open(const char16_t* path, uint32_t flags) {
        uint32_t error = 99;
        CPlainFile* f = ExeFileDiskOpen(path, flags, &error);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(error, 0u);
        return f;
    }
};

TEST_F(ExeFileDiskOrder, ReplaceReachesTheDiskInTheSafeOrder) {
    struct Case {
        uint32_t before, after, replace;
        std::vector<std::string> log;
    } cases[] = {
        // Growing: the new tail, a flush, then the old range; no cut at close.
        {100, 150, 1, {"open", "write 100+50", "flush", "write 0+100", "close"}},
        // Shrinking: the data, then the length set by a flush.
        {100, 40, 1, {"open", "write 0+40", "flush 40", "close"}},
        {100, 0, 1, {"open", "flush 0", "close"}},
        {100, 100, 1, {"open", "write 0+100", "close"}},
        {0, 64, 1, {"open", "write 0+64", "close"}},
        // Without replace the length is cut only when the file closes.
        {100, 40, 0, {"open", "write 0+40", "close 40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.before << " -> " << c.after << " replace " << c.replace);
        g_disk = FakeDisk{};
        g_disk.files[u"a.dat"].bytes = Bytes(c.before, 1);
        CPlainFile* f = Open(u"a.dat", FILE_FLAG_WRITE);
        std::vector<uint8_t> v = Bytes(c.after, 50);
        ExeFileDiskWrite(f, v.data(), c.after, c.replace);
        ExeFileDiskRelease(f);
        // One request at a time: nothing after a write starts before it completes.
        while (!g_disk.queue.empty()) {
            EXPECT_EQ(g_disk.queue.size(), 1u);
            CompleteOne();
        }
        EXPECT_EQ(g_disk.log, c.log);
        EXPECT_EQ(g_disk.files[u"a.dat"].bytes, v);
    }
}

TEST_F(ExeFileDiskOrder, ReadDataIsSharedAndSurvivesAReplace) {
    g_disk.files[u"b.dat"].bytes = Bytes(300, 9);
    CPlainFile* f = Open(u"b.dat", uint32_t{FILE_FLAG_READ} | FILE_FLAG_WRITE);
    EXPECT_FALSE(ExeFileDiskIsReady(f));
    CompleteAll();
    ASSERT_TRUE(ExeFileDiskIsReady(f));
    uint32_t size = 0, size2 = 0;
    const void* a = ExeFileDiskGetData(f, &size);
    const void* b = ExeFileDiskGetData(f, &size2);
    EXPECT_EQ(a, b);  // one buffer, two readers
    ASSERT_EQ(size, 300u);
    std::vector<uint8_t> next = Bytes(20, 1);
    ExeFileDiskWrite(f, next.data(), 20, 1);
    ExeFileDataRelease(b);
    EXPECT_EQ(
        std::vector<uint8_t>(static_cast<const uint8_t*>(a), static_cast<const uint8_t*>(a) + size),
        Bytes(300, 9));
    ExeFileDataRelease(a);
    const void* c = ExeFileDiskGetData(f, &size);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(
        std::vector<uint8_t>(static_cast<const uint8_t*>(c), static_cast<const uint8_t*>(c) + size),
        next);
    ExeFileDataRelease(c);
    ExeFileDiskRelease(f);
}

TEST_F(ExeFileDiskOrder, FailedWriteIsLogged) {
    LogQueueRec* reader = LogQueueOpen(0);
    CPlainFile* f = Open(u"e.dat", FILE_FLAG_WRITE);
    std::vector<uint8_t> v = Bytes(30, 2);
    ExeFileDiskWrite(f, v.data(), 30, 1);
    ExeFileDiskRelease(f);
    g_disk.failWrites = 1;
    CompleteAll();
    EXPECT_TRUE(g_disk.files[u"e.dat"].bytes.empty());
    std::vector<std::u16string> lines;
    uint32_t level = 0;
    while (const char16_t* t = LogQueueRead(reader, &level)) lines.push_back(t);
    LogQueueClose(reader);
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"ExeFile: write of e.dat failed [4]"),
              lines.end());
}

// Runs call on a thread and reports whether it is still held back after a
// while, then whether it finishes once the earlier requests complete.
template <typename Call>
void ExpectHeldUntilCompleted(Call call) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        call();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done.load());
    // Completions run under the module's lock, which the waiter leaves.
    while (!done.load()) {
        if (!QueueEmpty()) CompleteOne();
        std::this_thread::yield();
    }
    t.join();
}

TEST_F(ExeFileDiskOrder, IoLimitHoldsDiskOpensAndWrites) {
    g_disk.files[u"c.dat"].bytes = Bytes(500, 3);
    ExeFileSetIoLimit(400);
    // The whole-file read of 500 bytes puts the module over the limit.
    CPlainFile* c = Open(u"c.dat", FILE_FLAG_READ);
    CPlainFile* d = nullptr;
    ExpectHeldUntilCompleted([&] { d = Open(u"d.dat", FILE_FLAG_WRITE); });
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(ExeFileDiskIsReady(c));

    std::vector<uint8_t> big = Bytes(450, 4), small = Bytes(10, 5);
    ExeFileDiskWrite(d, big.data(), 450, 1);  // below the limit when it starts
    ExpectHeldUntilCompleted([&] { ExeFileDiskWrite(d, small.data(), 10, 1); });
    // Below the limit nothing waits.
    ExeFileDiskWrite(d, big.data(), 450, 1);
    ExeFileDiskRelease(d);
    ExeFileDiskRelease(c);
    CompleteAll();
    EXPECT_EQ(g_disk.files[u"d.dat"].bytes, big);
}

}  // namespace

// The host build has no file binding: opens and deletes reach the fake disk.
ExeIoFile* ExeFileOpen(const char16_t* path, ExeFileProc proc, uint32_t* status, uint32_t flags,
                       uintptr_t userData, uint64_t* size, uint64_t* lastWrite) {
    return ExeApiGet().fileOpen(path, proc, status, flags, userData, size, lastWrite);
}
bool PathDeleteFile(const char16_t* path) { return g_disk.files.erase(path) != 0; }
