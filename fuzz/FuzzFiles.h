/*
 * Stands in for real file I/O on the calling thread: an opened handle is the address of a map
 * entry, and reads, writes, flushes and markers become requests that Post runs on the spot or
 * queues. Pump carries out the queued ones and reports to the callback given at open, if
 * notification was asked for. Files, queue and id counter are shared statics that last for the
 * whole process. Requests hold raw pointers to entries, so the queue must be empty before an entry
 * is erased.
 */
#pragma once
// An in-memory disk under the platform function table for the fuzz targets
// of the file layer: files by path, requests queued in order and completed
// by Pump, which the table's wait and sleep slots also run, as the worker
// threads would while the caller waits.

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/ExeApi.h"

namespace fuzzfiles {

// proc, user and readOnly belong to the entry, not to one open, so opening the same path again
// replaces them for earlier handles too.
struct File {
    std::vector<uint8_t> bytes;
    ExeFileProc proc = nullptr;
    uintptr_t user = 0;
    bool readOnly = false;
};
struct Request {
    File* file;
    uint32_t op;
    ExeFileInfo info;
    uint32_t truncLow;
};

inline std::map<std::u16string, File>& Files() {
    static std::map<std::u16string, File> s_files;
    return s_files;
}
inline std::deque<Request>& Queue() {
    static std::deque<Request> s_queue;
    return s_queue;
}
inline uint32_t& NextId() {
    static uint32_t s_id = 1;
    return s_id;
}
inline File* As(ExeIoFile* f) { return reinterpret_cast<File*>(f); }

inline void Run(Request& r) {
    File& f = *r.file;
    r.info.status = 0;
    if (r.op == EXE_FILE_OP_READ) {
        uint64_t at = r.info.offsetLow | static_cast<uint64_t>(r.info.offsetHigh) << 32;
        // A read past the end still succeeds, with zeros: 8 bytes at offset 6 of a 10-byte file
        // copy 4, leave 4 zero and report 8 transferred.
        std::memset(r.info.buffer, 0, r.info.size);
        if (at < f.bytes.size()) {
            uint64_t n = f.bytes.size() - at;
            std::memcpy(r.info.buffer, f.bytes.data() + at, n < r.info.size ? n : r.info.size);
        }
        r.info.transferred = r.info.size;
    } else if (r.op == EXE_FILE_OP_WRITE) {
        uint64_t at = r.info.offsetLow | static_cast<uint64_t>(r.info.offsetHigh) << 32;
        if (f.readOnly) {
            r.info.status = FILE_ERR_SHARING;
            return;
        }
        // Writing 2 bytes at offset 8 of a 4-byte file grows it to 10, with bytes 4 to 7 zero.
        if (f.bytes.size() < at + r.info.size) f.bytes.resize(at + r.info.size);
        std::memcpy(f.bytes.data() + at, r.info.buffer, r.info.size);
        r.info.transferred = r.info.size;
    } else if (r.op == EXE_FILE_OP_FLUSH) {
        if (r.truncLow != 0xFFFFFFFFu) f.bytes.resize(r.truncLow);
        r.info.offsetLow = 0;
    }
}

// Completes every queued request, those queued by completions included.
inline void Pump() {
    while (!Queue().empty()) {
        // Copied and popped before the callback, which may post more or re-enter Pump through the
        // wait slot; left at the front, the request would run twice.
        Request r = Queue().front();
        Queue().pop_front();
        Run(r);
        if (r.info.user != ~0u)
            r.file->proc(reinterpret_cast<ExeIoFile*>(r.file), r.op, &r.info, &r.file->user);
    }
}

inline uint32_t Post(ExeIoFile* file, uint32_t op, void* buffer, uint32_t low, uint32_t high,
                     uint32_t size, uint32_t flags, uint32_t user,
                     uint32_t truncLow = 0xFFFFFFFFu) {
    Request r{As(file), op, {}, truncLow};
    r.info.user = user;
    r.info.offsetLow = low;
    r.info.offsetHigh = high;
    r.info.buffer = buffer;
    r.info.size = size;
    // Immediate requests overtake waiting ones, make no callback and return 0, where queued ones
    // return an id counted from 1.
    if (flags & EXE_IO_IMMEDIATE) {
        Run(r);
        return 0;
    }
    r.info.id = NextId()++;
    if (!(flags & EXE_IO_NOTIFY)) r.info.user = ~0u;  // no completion call
    Queue().push_back(r);
    return r.info.id;
}

inline ExeIoFile* Open(const char16_t* path, ExeFileProc proc, uint32_t* status, uint32_t flags,
                       uintptr_t user, uint64_t* size, uint64_t* lastWrite) {
    auto it = Files().find(path);
    if (it == Files().end()) {
        if (!(flags & EXE_OPEN_CREATE)) {
            *status = FILE_ERR_NOT_FOUND;
            return nullptr;
        }
        it = Files().emplace(path, File{}).first;
    }
    File& f = it->second;
    f.proc = proc;
    f.user = user;
    f.readOnly = (flags & EXE_OPEN_READ_ONLY) != 0;
    *status = f.readOnly ? FILE_ERR_SHARING : 0;
    if (size) *size = f.bytes.size();
    if (lastWrite) *lastWrite = 0;
    return reinterpret_cast<ExeIoFile*>(&f);
}

// Installs the table once per process.
inline void Install() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    ExeApi api{};
    api.startThreads = [] {};
    api.sleep = [](uint32_t) { Pump(); };
    api.fileOpen = Open;
    // Closing keeps the entry and its bytes, so the path can be opened again and requests still
    // queued stay valid.
    api.fileClose = [](ExeIoFile* file, uint32_t truncLow, uint32_t) {
        if (truncLow != 0xFFFFFFFFu) As(file)->bytes.resize(truncLow);
    };
    api.fileRead = [](ExeIoFile* file, void* buffer, uint32_t low, uint32_t high, uint32_t size,
                      uint32_t flags, uint32_t user) {
        return Post(file, EXE_FILE_OP_READ, buffer, low, high, size, flags, user);
    };
    api.fileWrite = [](ExeIoFile* file, const void* buffer, uint32_t low, uint32_t high,
                       uint32_t size, uint32_t flags, uint32_t user) {
        return Post(file, EXE_FILE_OP_WRITE, const_cast<void*>(buffer), low, high, size, flags,
                    user);
    };
    api.fileFlush = [](ExeIoFile* file, uint32_t notify, uint32_t truncLow, uint32_t,
                       uint32_t user) {
        return Post(file, EXE_FILE_OP_FLUSH, nullptr, 0, 0, 0, notify ? EXE_IO_NOTIFY : 0, user,
                    truncLow);
    };
    // The arguments are ignored: the whole queue is drained, so the awaited request is done on
    // return.
    api.fileWait = [](ExeIoFile*, uint32_t, uint32_t) -> uint32_t {
        Pump();
        return 1;
    };
    // Run has no branch for a marker, so it just completes with status 0, after everything queued
    // before it.
    api.filePostMarker = [](ExeIoFile* file, uint32_t notify, uint32_t user) {
        return Post(file, EXE_FILE_OP_MARKER, nullptr, 0, 0, 0, notify ? EXE_IO_NOTIFY : 0, user);
    };
    ExeApiInstall(api);
}

}  // namespace fuzzfiles
