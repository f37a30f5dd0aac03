// The local archive store over a real file (pread/pwrite/fsync) against one
// plain file per stream in a folder on the same disk: many small streams and
// a few large ones, written durably and read back. The archive runs report
// "vs_files" = plain-file time / archive time (above 1: the archive is faster);
// the write runs also count the archive's requests of the batch (one commit):
// writes per stream, flushes per commit and bytes written per payload byte.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../tests/client/net/ArchiveOwner.h"
#include "client/net/ExeArchive.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Shape = std::pair<int64_t, int64_t>;  // stream count, stream size

std::map<Shape, double> gFileWriteSec, gFileReadSec;  // per iteration, from the plain-file runs

// The archive's I/O over one file: writes land at once, flushes are fsync;
// flush and barrier completions are queued and delivered by Pump so the store
// never sees a completion inside its own call.
struct FileDisk {
    int fd = -1;
    ExeArchive* archive = nullptr;
    struct Done {
        uint32_t code;
        uint32_t status;
        uint64_t offset;
    };
    std::deque<Done> done;
    uint64_t writes = 0;
    uint64_t flushes = 0;
    uint64_t written = 0;

    static void Read(void* c, void* buffer, uint64_t offset, uint32_t size) {
        auto* p = static_cast<uint8_t*>(buffer);
        uint32_t got = 0;
        while (got < size) {
            ssize_t n = pread(static_cast<FileDisk*>(c)->fd, p + got, size - got,
                              static_cast<off_t>(offset + got));
            if (n <= 0) break;
            got += static_cast<uint32_t>(n);
        }
        for (uint32_t i = got; i < size; ++i) p[i] = 0;  // past the end reads as zero
    }
    static void Write(void* c, const void* buffer, uint64_t offset, uint32_t size) {
        auto* d = static_cast<FileDisk*>(c);
        d->writes++;
        d->written += size;
        bool ok =
            pwrite(d->fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
        d->done.push_back(Done{ARCHIVE_IO_WRITE, ok ? 0u : 1u, offset});
    }
    static void Flush(void* c) {
        auto* d = static_cast<FileDisk*>(c);
        d->flushes++;
        d->done.push_back(Done{ARCHIVE_IO_FLUSH, fsync(d->fd) == 0 ? 0u : 1u, 0});
    }
    static void Barrier(void* c) {
        static_cast<FileDisk*>(c)->done.push_back(Done{ARCHIVE_IO_BARRIER, 0, 0});
    }

    void Pump() {
        while (!done.empty()) {
            Done x = done.front();
            done.pop_front();
            ExeArchiveIoComplete(archive, x.code, x.status, x.offset);
        }
    }
    bool Open(const std::string& path, bool create) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | (create ? O_TRUNC : 0), 0644);
        if (fd < 0) return false;
        ArchiveIo io{this, Read, Read, Write, Write, Flush, Barrier, nullptr};
        return ArchiveOwnerOpen(*this, create, static_cast<uint64_t>(lseek(fd, 0, SEEK_END)), io);
    }
    void Close() {
        if (ftruncate(fd, static_cast<off_t>(ArchiveOwnerClose(*this))) != 0) std::abort();
        ::close(fd);
    }
};

std::vector<char> Payload(int64_t size) {
    std::vector<char> v(static_cast<size_t>(size));
    uint32_t seed = 12345;
    for (char& b : v) b = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    return v;
}
fs::path TempDir() {
    char name[] = "/tmp/zv-archive-bench-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    return name;
}

// Requests of one batch of writes and its commit.
struct WriteCounts {
    uint64_t writes, flushes, written;
};

WriteCounts WriteArchive(const std::string& path, int64_t count, const std::vector<char>& data) {
    FileDisk d;
    if (!d.Open(path, true)) std::abort();
    d.writes = d.flushes = d.written = 0;   // the new archive's own first commit is left out
    ExeArchiveSetAutoCommit(d.archive, 0);  // one commit for the whole batch
    for (int64_t i = 0; i < count; ++i)
        ExeArchiveWriteStream(d.archive, static_cast<uint32_t>(i + 1), 0, nullptr, data.data(),
                              static_cast<uint32_t>(data.size()), 0);
    ExeArchiveSetAutoCommit(d.archive, 1);
    d.Pump();
    if (!ExeArchiveIsIdle(d.archive) || ExeArchiveIoErrors(d.archive)) std::abort();
    WriteCounts counts{d.writes, d.flushes, d.written};
    d.Close();
    return counts;
}
void WriteFiles(const fs::path& dir, int64_t count, const std::vector<char>& data) {
    for (int64_t i = 0; i < count; ++i) {
        std::string p = (dir / std::to_string(i + 1)).string();
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
            fsync(fd) != 0)
            std::abort();
        ::close(fd);
    }
}

// Durable writes: every plain file is fsynced; the archive writes its streams
// and commits (two fsyncs).
template <bool ARCHIVE>
void BM_Write(benchmark::State& state) {
    const Shape shape{state.range(0), state.range(1)};
    const std::vector<char> data = Payload(shape.second);
    fs::path dir = TempDir();
    WriteCounts counts{};
    auto start = Clock::now();
    for (auto _ : state) {
        if (ARCHIVE)
            counts = WriteArchive((dir / "archive").string(), shape.first, data);
        else
            WriteFiles(dir, shape.first, data);
    }
    double sec = std::chrono::duration<double>(Clock::now() - start).count() /
                 static_cast<double>(state.iterations());
    if (!ARCHIVE)
        gFileWriteSec[shape] = sec;
    else if (gFileWriteSec.count(shape))
        state.counters["vs_files"] = gFileWriteSec[shape] / sec;
    if (ARCHIVE) {
        auto streams = static_cast<double>(shape.first);
        state.counters["writes_per_stream"] = static_cast<double>(counts.writes) / streams;
        state.counters["flushes_per_commit"] = static_cast<double>(counts.flushes);
        state.counters["written_per_byte"] =
            static_cast<double>(counts.written) / (streams * static_cast<double>(shape.second));
    }
    state.SetBytesProcessed(state.iterations() * shape.first * shape.second);
    fs::remove_all(dir);
}

// Reads from the page cache: the archive is loaded (header, table, directory)
// and every stream read; each plain file is opened and read with std::ifstream.
template <bool ARCHIVE>
void BM_Read(benchmark::State& state) {
    const Shape shape{state.range(0), state.range(1)};
    const std::vector<char> data = Payload(shape.second);
    std::vector<char> buffer(data.size());
    fs::path dir = TempDir();
    std::string path = (dir / "archive").string();
    if (ARCHIVE)
        WriteArchive(path, shape.first, data);
    else
        WriteFiles(dir, shape.first, data);
    auto start = Clock::now();
    for (auto _ : state) {
        if (ARCHIVE) {
            FileDisk d;
            if (!d.Open(path, false)) std::abort();
            for (int64_t i = 0; i < shape.first; ++i) {
                uint32_t entry, size, trailer, crc;
                if (!ExeArchiveGetStream(d.archive, static_cast<uint32_t>(i + 1), 0, &entry, &size,
                                         &trailer) ||
                    size != buffer.size())
                    std::abort();
                ExeArchiveReadStream(d.archive, entry, buffer.data(), &crc);
                benchmark::DoNotOptimize(buffer.data());
            }
            d.Close();
        } else {
            for (int64_t i = 0; i < shape.first; ++i) {
                std::ifstream in(dir / std::to_string(i + 1), std::ios::binary);
                if (!in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())))
                    std::abort();
                benchmark::DoNotOptimize(buffer.data());
            }
        }
    }
    double sec = std::chrono::duration<double>(Clock::now() - start).count() /
                 static_cast<double>(state.iterations());
    if (!ARCHIVE)
        gFileReadSec[shape] = sec;
    else if (gFileReadSec.count(shape))
        state.counters["vs_files"] = gFileReadSec[shape] / sec;
    state.SetBytesProcessed(state.iterations() * shape.first * shape.second);
    fs::remove_all(dir);
}

void Shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"streams", "bytes"})
        ->Args({2000, 1024})
        ->Args({8, 4 << 20})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// Each plain-file run comes before its archive pair so the ratio can be set.
BENCHMARK_TEMPLATE(BM_Write, false)->Name("Files_Write")->Apply(Shapes);
BENCHMARK_TEMPLATE(BM_Write, true)->Name("Archive_Write")->Apply(Shapes);
BENCHMARK_TEMPLATE(BM_Read, false)->Name("Files_Read")->Apply(Shapes);
BENCHMARK_TEMPLATE(BM_Read, true)->Name("Archive_Read")->Apply(Shapes);

}  // namespace
