// Opens outside bytes as an archive file, read-only: header, table,
// directory, chains, cycles, overlaps and truncation all come from the input;
// a table that loads is then walked and its streams read back.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "client/net/ExeArchive.h"

namespace {

// Borrows the fuzzer's buffer. The archive keeps a pointer to this struct as its context, so it
// must outlive the archive.
struct IInput {
    const uint8_t* data;
    size_t size;
};

// Reads past the end give zeros rather than an error: with 10 input bytes, 8 bytes at offset 6
// yield 4 real bytes and 4 zeros. Testing the offset first keeps the subtraction from wrapping.
void pRead(void* c, void* buffer, uint64_t offset, uint32_t size) {
    auto* in = static_cast<IInput*>(c);
    std::memset(buffer, 0, size);
    if (offset >= in->size) return;
    uint64_t n = in->size - offset;
    std::memcpy(buffer, in->data + offset, n < size ? n : size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (4u << 20)) return 0;
    IInput in{data, size};
    ArchiveIo io{};
    io.context = &in;
    io.read = pRead;
    // The same function serves here, so an asynchronous read has already filled its buffer when it
    // returns.
    io.readAsync = pRead;
    ExeArchive* archive = nullptr;
    if (!ExeArchiveOpen(0, size, io, &archive)) return 0;
    Array<ArchiveStreamRec> records;
    ExeArchiveEnumStreams(archive, &records);
    for (const ArchiveStreamRec& r : records) {
        uint32_t entry, stored, trailer;
        // Tries just the two ends of the id range; when they are equal, the same stream is read
        // twice.
        for (uint32_t id : {r.firstId, r.lastId}) {
            // The sizes come from the input, so stored is bounded to 1 MiB before it sets an
            // allocation, and is looked at only after the lookup succeeds.
            if (!ExeArchiveGetStream(archive, id, r.stream, &entry, &stored, &trailer) ||
                stored == 0 || stored > (1u << 20))
                continue;
            Array<uint8_t> bytes;
            bytes.GrowCount(stored);
            uint32_t crc;
            ExeArchiveReadStream(archive, entry, bytes.Data(), &crc);
            uint32_t length;
            ExeArchiveGetIdRange(archive, id, &length, &crc);
            // The plain length is also input-controlled: it is used only for a compressed stream
            // and capped at 4 MiB before the output buffer is made.
            if (ArchiveStreamInspect(bytes.Data(), stored, trailer, &length) ==
                    ARCHIVE_UNPACK_COMPRESSED &&
                length <= (4u << 20)) {
                Array<uint8_t> plain;
                plain.GrowCount(length);
                ArchiveStreamDecompress(bytes.Data(), stored, trailer, plain.Data(), length);
            }
        }
    }
    ExeArchiveClose(archive, nullptr);
    return 0;
}
