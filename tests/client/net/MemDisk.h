#pragma once
// An in-memory file for the archive store: writes, flushes and barriers are
// queued in order and run by Pump, which reports their completions back;
// every write can be logged so that tests can rebuild the file as a crash
// would have left it. Chosen writes and flushes can be made to fail, and a
// size limit makes every write that would end beyond it fail.

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ArchiveOwner.h"
#include "Base/rtl/Crc.h"
#include "client/net/ExeArchive.h"

struct MemDisk {
    enum Kind : uint32_t { WRITE, FLUSH, BARRIER };
    struct Op {
        Kind kind;
        uint64_t offset;
        std::vector<uint8_t> data;
    };

    std::vector<uint8_t> bytes;
    std::deque<Op> queue;
    std::vector<Op> log;  // every write and flush run, in order
    ExeArchive* archive = nullptr;
    uint32_t failWrites = 0;   // the next n writes fail (nothing reaches the file)
    uint32_t failFlushes = 0;  // the next n flushes fail, after okFlushes more succeed
    uint32_t okFlushes = 0;
    uint32_t failStatus = 5;  // the status of an injected failure
    // Writes and flushes are counted from 0 as they run; the one numbered
    // failAt fails. A failing write that would extend the file lands its
    // first half when partial is set (a disk that filled up mid-write).
    uint64_t opsRun = 0;
    uint64_t failAt = ~0ull;
    bool partial = false;
    uint64_t sizeLimit = ~0ull;  // writes ending beyond it fail

    MemDisk() = default;
    MemDisk(const MemDisk&) = delete;
    MemDisk& operator=(const MemDisk&) = delete;
    // Only a closed disk moves: an open archive keeps this object as context.
    MemDisk(MemDisk&& o) noexcept : bytes(std::move(o.bytes)) { EXPECT_EQ(o.archive, nullptr); }
    ~MemDisk() {
        if (archive) ExeArchiveClose(archive, nullptr);
    }

    static void Apply(std::vector<uint8_t>& file, const Op& op) {
        if (file.size() < op.offset + op.data.size()) file.resize(op.offset + op.data.size());
        std::memcpy(file.data() + op.offset, op.data.data(), op.data.size());
    }

    static void Read(void* c, void* buffer, uint64_t offset, uint32_t size) {
        auto* d = static_cast<MemDisk*>(c);
        std::memset(buffer, 0, size);
        if (offset >= d->bytes.size()) return;
        uint64_t n = d->bytes.size() - offset;
        std::memcpy(buffer, d->bytes.data() + offset, n < size ? n : size);
    }
    static void Write(void* c, const void* buffer, uint64_t offset, uint32_t size) {
        auto* d = static_cast<MemDisk*>(c);
        auto* p = static_cast<const uint8_t*>(buffer);
        d->queue.push_back(Op{WRITE, offset, std::vector<uint8_t>(p, p + size)});
    }
    static void WriteSync(void* c, const void* buffer, uint64_t offset, uint32_t size) {
        auto* d = static_cast<MemDisk*>(c);
        auto* p = static_cast<const uint8_t*>(buffer);
        Op op{WRITE, offset, std::vector<uint8_t>(p, p + size)};
        Apply(d->bytes, op);
        d->log.push_back(op);
    }
    static void Flush(void* c) { static_cast<MemDisk*>(c)->queue.push_back(Op{FLUSH, 0, {}}); }
    static void Barrier(void* c) { static_cast<MemDisk*>(c)->queue.push_back(Op{BARRIER, 0, {}}); }

    ArchiveIo Io(bool writable) {
        ArchiveIo io{};
        io.context = this;
        io.read = Read;
        io.readAsync = Read;
        if (writable) {
            io.write = Write;
            io.writeSync = WriteSync;
            io.flush = Flush;
            io.barrier = Barrier;
        }
        return io;
    }

    // Runs queued requests until none is left.
    void Pump() {
        while (!queue.empty()) {
            Op op = std::move(queue.front());
            queue.pop_front();
            bool inject = op.kind != BARRIER && opsRun++ == failAt;
            if (op.kind == WRITE) {
                uint32_t status = 0;
                if (failWrites) {
                    --failWrites;
                    status = 3;
                } else if (inject || op.offset + op.data.size() > sizeLimit) {
                    status = failStatus;
                    if (inject && partial && op.offset + op.data.size() > bytes.size()) {
                        Op half{WRITE, op.offset,
                                std::vector<uint8_t>(op.data.begin(),
                                                     op.data.begin() + op.data.size() / 2)};
                        Apply(bytes, half);
                        log.push_back(half);
                    }
                } else {
                    Apply(bytes, op);
                    log.push_back(op);
                }
                ExeArchiveIoComplete(archive, ARCHIVE_IO_WRITE, status, op.offset);
            } else if (op.kind == FLUSH) {
                uint32_t status = 0;
                if (okFlushes) {
                    --okFlushes;
                } else if (failFlushes) {
                    --failFlushes;
                    status = 3;
                } else if (inject) {
                    status = failStatus;
                }
                log.push_back(Op{FLUSH, 0, {}});
                ExeArchiveIoComplete(archive, ARCHIVE_IO_FLUSH, status, 0);
            } else {
                ExeArchiveIoComplete(archive, ARCHIVE_IO_BARRIER, 0, 0);
            }
        }
    }

    bool Open(bool create, bool writable = true) {
        return ArchiveOwnerOpen(*this, create, bytes.size(), Io(writable));
    }
    void Close() {
        uint64_t end = ArchiveOwnerClose(*this);
        if (end < bytes.size()) bytes.resize(end);
    }

    void Put(uint32_t id, uint32_t stream, const std::vector<uint8_t>& data) {
        ExeArchiveWriteStream(archive, id, stream, nullptr, data.data(),
                              static_cast<uint32_t>(data.size()), 0);
    }
    // The stored bytes of a stream, checked against their CRC; false when
    // missing or damaged.
    bool Get(uint32_t id, uint32_t stream, std::vector<uint8_t>* out) {
        uint32_t entry, size, trailer;
        if (!ExeArchiveGetStream(archive, id, stream, &entry, &size, &trailer)) return false;
        out->assign(size, 0);
        uint32_t crc = 0;
        if (size) ExeArchiveReadStream(archive, entry, out->data(), &crc);
        return size == 0 || CrcCompute(0, out->data(), size) == crc;
    }
};

using ArchiveContent = std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>>;

// Everything readable under ids 1 to maxId, streams 0 to 3.
inline ArchiveContent ArchiveRead(MemDisk& d, uint32_t maxId) {
    ArchiveContent c;
    for (uint32_t id = 1; id <= maxId; ++id)
        for (uint32_t s = 0; s < 4; ++s) {
            std::vector<uint8_t> v;
            if (d.Get(id, s, &v)) c[{id, s}] = v;
        }
    return c;
}

inline std::vector<uint8_t> Bytes(uint32_t seed, uint32_t n) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}
