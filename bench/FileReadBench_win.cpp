// Asynchronous file reads through the platform's worker pool (ExeFileRead
// with a completion procedure) against plain SetFilePointerEx + ReadFile on
// the calling thread, over one file in the page cache, in 4 KiB and 1 MiB
// requests. The pool's requests are posted back to back and the pass ends
// when the last completion has run. Each figure is the best of several
// passes; the last line, "ratios <4 KiB> <1 MiB>", gives plain time / pool
// time (above 1: the pool is faster) for scripts/bench.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ExeApi.h"

namespace {

constexpr uint32_t kFileSize = 32u << 20;
constexpr int kPasses = 7;

struct Completions {
    std::atomic<uint32_t> done{0};
    std::atomic<uint32_t> failed{0};
};

void OnDone(ExeIoFile*, uint32_t op, ExeFileInfo* info, uintptr_t* userData) {
    auto* c = reinterpret_cast<Completions*>(*userData);
    if (op != EXE_FILE_OP_READ || info->status != 0 || info->transferred != info->size) c->failed++;
    c->done++;
}

double Seconds() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(freq.QuadPart);
}

[[noreturn]] void Fail(const char* what) {
    fprintf(stderr, "FileReadBench: %s failed [%lu]\n", what, GetLastError());
    exit(1);
}

std::u16string TempPath(const char16_t* name) {
    wchar_t dir[MAX_PATH];
    wchar_t full[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, dir) || !GetFullPathNameW(dir, MAX_PATH, full, nullptr))
        Fail("GetTempPath");
    return std::u16string(reinterpret_cast<const char16_t*>(full)) + name;
}

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

void WriteFileOf(const std::u16string& path) {
    HANDLE h = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) Fail("CreateFile (write)");
    std::vector<uint8_t> chunk(1u << 20);
    uint32_t seed = 1;
    for (uint32_t done = 0; done < kFileSize; done += static_cast<uint32_t>(chunk.size())) {
        for (uint8_t& b : chunk)
            b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        DWORD n = 0;
        if (!WriteFile(h, chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr) ||
            n != chunk.size())
            Fail("WriteFile");
    }
    CloseHandle(h);
}

// One pass of plain reads of the whole file in requests of size bytes.
double PlainPass(const std::u16string& path, uint32_t size, uint8_t* buffer) {
    HANDLE h = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) Fail("CreateFile (read)");
    double start = Seconds();
    for (uint32_t offset = 0; offset < kFileSize; offset += size) {
        LARGE_INTEGER pos;
        pos.QuadPart = offset;
        DWORD n = 0;
        if (!SetFilePointerEx(h, pos, nullptr, FILE_BEGIN) ||
            !ReadFile(h, buffer + offset, size, &n, nullptr) || n != size)
            Fail("ReadFile");
    }
    double sec = Seconds() - start;
    CloseHandle(h);
    return sec;
}

// One pass through the worker pool: every request posted, then the last
// awaited and every completion counted.
double PoolPass(const std::u16string& path, uint32_t size, uint8_t* buffer) {
    Completions c;
    uint32_t status = 0;
    ExeIoFile* f = ExeFileOpen(path.c_str(), OnDone, &status, EXE_OPEN_READ_ONLY,
                               reinterpret_cast<uintptr_t>(&c), nullptr, nullptr);
    if (!f) Fail("ExeFileOpen");
    uint32_t count = kFileSize / size;
    double start = Seconds();
    uint32_t last = 0;
    for (uint32_t offset = 0; offset < kFileSize; offset += size)
        last = ExeFileRead(f, buffer + offset, offset, 0, size, EXE_IO_NOTIFY, 0);
    ExeFileWait(f, last, INFINITE);
    // Completions of one file may still run on the other worker.
    while (c.done.load() != count) SwitchToThread();
    double sec = Seconds() - start;
    ExeFileClose(f, 0xFFFFFFFFu, 0xFFFFFFFFu);
    if (c.failed.load() != 0) Fail("a pool read");
    return sec;
}

}  // namespace

int main() {
    std::u16string path = TempPath(u"zv_file_read_bench.bin");
    WriteFileOf(path);
    std::vector<uint8_t> buffer(kFileSize);
    std::vector<uint8_t> check(kFileSize);
    const uint32_t sizes[] = {4096, 1u << 20};
    double ratios[2] = {};
    for (int k = 0; k < 2; ++k) {
        uint32_t size = sizes[k];
        double plain = 1e30;
        double pool = 1e30;
        for (int pass = 0; pass < kPasses; ++pass) {
            double p = PlainPass(path, size, check.data());
            if (p < plain) plain = p;
            double q = PoolPass(path, size, buffer.data());
            if (q < pool) pool = q;
        }
        if (buffer != check) Fail("comparing the pool's data");
        uint32_t count = kFileSize / size;
        ratios[k] = plain / pool;
        printf("read %7u bytes: plain %8.2f us/request, pool %8.2f us/request, ratio %.3f\n", size,
               plain * 1e6 / count, pool * 1e6 / count, ratios[k]);
    }
    printf("ratios %.3f %.3f\n", ratios[0], ratios[1]);
    fflush(stdout);
    DeleteFileW(W(path));
    return 0;
}
