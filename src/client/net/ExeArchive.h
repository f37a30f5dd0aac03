#pragma once
// The local archive: one file holding every game data file by id. This module
// is the file format (header, master file table, directory, stream trailer)
// and the store that keeps one archive in memory, allocates its blocks and
// commits its table so that the file names a complete state at every moment.
// It does no I/O of its own: the owner supplies read, write, flush and
// barrier procedures (ArchiveIo) and reports their completions.

#include <cstdint>

#include "Base/rtl/Array.h"

// ---- Format ----------------------------------------------------------------------

constexpr uint32_t ARCHIVE_MAGIC = 0x1A564833u;  // bytes 0x33 0x48 0x56 0x1A
constexpr uint32_t MFT_MAGIC = 0x1A74664Du;      // bytes 'M' 'f' 't' 0x1A
constexpr uint32_t ARCHIVE_HEADER_SIZE = 32;
constexpr uint32_t ARCHIVE_BLOCK_SIZE = 512;
constexpr uint32_t MFT_ENTRY_SIZE = 24;
constexpr uint32_t MFT_RESERVED = 16;  // entries 0 to 15 belong to the table itself
constexpr uint32_t MFT_MIN_TABLE = MFT_RESERVED * MFT_ENTRY_SIZE;

enum : uint32_t {
    ARCHIVE_FLAG_DIRTY = 1,
    ARCHIVE_FLAG_CORRUPT = 2,
};
enum : uint8_t {
    MFT_FLAG_IN_USE = 1,
    MFT_FLAG_FIRST = 2,
};
enum : uint32_t {
    MFT_ENTRY_TABLE_HEADER = 0,
    MFT_ENTRY_HEADER = 1,
    MFT_ENTRY_DIRECTORY = 2,
    MFT_ENTRY_TABLE = 3,
};
constexpr uint16_t ARCHIVE_TRAILER_PLAIN = 0x8001;  // record {u16 8, u16 tag, u32 plain length}
constexpr uint32_t ARCHIVE_TRAILER_PLAIN_SIZE = 8;

struct ArchiveHeader {
    uint32_t magic;
    uint32_t headerSize;
    uint32_t blockSize;
    uint32_t headerCrc;
    uint64_t tableOffset;
    uint32_t tableSize;
    uint32_t flags;
};

struct MftEntry {
    uint64_t offset;
    uint32_t size;
    uint16_t trailer;
    uint8_t flags;
    uint8_t stream;
    uint32_t next;
    uint32_t crc;
};

// One stream of a stored file, as listed by ExeArchiveEnumStreams.
struct ArchiveStreamRec {
    uint64_t offset;  // 0 for an empty stream
    uint32_t length;  // entry size plus trailer length
    uint8_t stream;
    uint8_t flags;  // 0 here; the import uses it
    uint16_t reserved;
    uint32_t firstId;  // lowest id naming the stored file
    uint32_t lastId;   // highest id naming the stored file
};

void ArchiveHeaderEncode(const ArchiveHeader& header, uint8_t out[ARCHIVE_HEADER_SIZE]);
void ArchiveHeaderDecode(const uint8_t in[ARCHIVE_HEADER_SIZE], ArchiveHeader* header);
// Magic, header size, block size (a power of two up to 65536) and the CRC of
// bytes 0 to 11.
bool ArchiveHeaderIsValid(const uint8_t in[ARCHIVE_HEADER_SIZE]);
// A new header image: magic, 32, block size, its CRC, no table, the flags.
ArchiveHeader ArchiveHeaderMake(uint32_t blockSize, uint32_t flags);

void MftEntryEncode(const MftEntry& entry, uint8_t out[MFT_ENTRY_SIZE]);
void MftEntryDecode(const uint8_t in[MFT_ENTRY_SIZE], MftEntry* entry);
// CRC of the table bytes without entry 3 (bytes 72 to 95).
uint32_t ArchiveTableCrc(const uint8_t* table, uint32_t size);

// The generation that follows g (never 0).
uint32_t ArchiveGenerationNext(uint32_t generation);
// True when a is newer than b by signed 32-bit difference.
bool ArchiveGenerationNewer(uint32_t a, uint32_t b);

// Parses the trailer records of a stream (length bytes, the end of the
// stored range). False for an invalid trailer; else *plainLength is the
// length of the plain-length record (0 when none: the payload is raw).
bool ArchiveTrailerParse(const uint8_t* trailer, uint32_t length, uint32_t* plainLength);
// Writes the 8-byte plain-length record.
void ArchiveTrailerMakePlain(uint8_t out[ARCHIVE_TRAILER_PLAIN_SIZE], uint32_t plainLength);

// Stored form of a stream: compressed with the plain-length record when that
// leaves at least 8 bytes behind the compressed payload, else raw.
bool ArchiveShouldStoreCompressed(uint32_t size, uint32_t compressedLength);
// Packs size bytes into out (room for size bytes); returns the stored size
// and sets *trailer. raw = store as given.
uint32_t ArchiveStreamPack(const void* data, uint32_t size, uint32_t raw, uint8_t* out,
                           uint16_t* trailer);

enum : uint32_t {
    ARCHIVE_UNPACK_CORRUPT = 0,
    ARCHIVE_UNPACK_RAW = 1,         // the first *length stored bytes are the data
    ARCHIVE_UNPACK_COMPRESSED = 2,  // decompress into *length bytes
};
// Reads the trailer of size stored bytes whose last trailer bytes are it.
uint32_t ArchiveStreamInspect(const uint8_t* stored, uint32_t size, uint32_t trailer,
                              uint32_t* length);
// Decompresses the payload of a stream that Inspect found compressed.
bool ArchiveStreamDecompress(const uint8_t* stored, uint32_t size, uint32_t trailer, void* dest,
                             uint32_t plainLength);

// ---- Store -----------------------------------------------------------------------

// The owner's I/O. Every procedure receives context first. A read-only archive
// gives no write, write-sync, flush or barrier procedure.
struct ArchiveIo {
    void* context;
    // Synchronous read; bytes beyond the end of the file read as zero.
    void (*read)(void* context, void* buffer, uint64_t offset, uint32_t size);
    // Starts a read into the buffer of the stream being opened.
    void (*readAsync)(void* context, void* buffer, uint64_t offset, uint32_t size);
    // Queues a write; the caller may reuse the buffer at once. Its end is
    // reported back with ExeArchiveIoComplete(ARCHIVE_IO_WRITE, status, offset).
    void (*write)(void* context, const void* buffer, uint64_t offset, uint32_t size);
    // Synchronous write (the first header write of a new archive).
    void (*writeSync)(void* context, const void* buffer, uint64_t offset, uint32_t size);
    // Queues a flush behind all queued writes; completes with ARCHIVE_IO_FLUSH.
    void (*flush)(void* context);
    // Queues an empty request behind all queued requests; completes with ARCHIVE_IO_BARRIER.
    void (*barrier)(void* context);
    // Optional: the repair's progress.
    void (*progress)(void* context, uint32_t step, uint32_t total);
};

// Completion codes of ExeArchiveIoComplete (the platform's request kinds).
enum : uint32_t {
    ARCHIVE_IO_FLUSH = 0,
    ARCHIVE_IO_BARRIER = 2,
    ARCHIVE_IO_WRITE = 3,
};

struct ExeArchive;

// Builds the object and loads the file of fileSize bytes, repairing it when
// needed. When the load fails: with create the archive is made new in place,
// else *archive is null. Returns 1 when *archive is set.
uint32_t ExeArchiveOpen(uint32_t create, uint64_t fileSize, const ArchiveIo& io,
                        ExeArchive** archive);
// Destroys the object; *end is the end of used space (the owner truncates
// the file there when it changed the archive). Writes nothing.
void ExeArchiveClose(ExeArchive* archive, uint64_t* end);

uint32_t ExeArchiveFindStream(ExeArchive* archive, uint32_t fileId, uint32_t stream,
                              uint32_t* entry);
uint32_t ExeArchiveGetStream(ExeArchive* archive, uint32_t fileId, uint32_t stream, uint32_t* entry,
                             uint32_t* size, uint32_t* trailer);
// Starts the read of a nonempty entry into buffer; *crc is the CRC to check.
void ExeArchiveReadStream(ExeArchive* archive, uint32_t entry, void* buffer, uint32_t* crc);
// Stores size bytes (the last trailer of them being the trailer) as the stream.
void ExeArchiveWriteStream(ExeArchive* archive, uint32_t fileId, uint32_t stream, uint32_t* entry,
                           const void* data, uint32_t size, uint16_t trailer);
uint32_t ExeArchiveLink(ExeArchive* archive, uint32_t newId, uint32_t existingId);
uint32_t ExeArchiveDelete(ExeArchive* archive, uint32_t fileId);
uint32_t ExeArchiveGetIdRange(ExeArchive* archive, uint32_t fileId, uint32_t* lowest,
                              uint32_t* highest);
void ExeArchiveSetAutoCommit(ExeArchive* archive, uint32_t on);
void ExeArchiveEnumStreams(ExeArchive* archive, Array<ArchiveStreamRec>* records);
void ExeArchiveMarkCorrupt(ExeArchive* archive);
// A flush (0) or barrier (2) finished, or a write (3) at offset ended; status
// is 0 or the platform error code. A failed write or flush stops the running
// commit before the header names the new table. The archive keeps the bytes
// of a stream's data write until its end is reported, and writes them again
// at the next commit when it failed.
void ExeArchiveIoComplete(ExeArchive* archive, uint32_t code, uint32_t status, uint64_t offset);

// Inspection for the owner and the tests.
uint32_t ExeArchiveIsIdle(const ExeArchive* archive);  // no commit runs and nothing is uncommitted
uint32_t ExeArchiveIoErrors(const ExeArchive* archive);  // commits given up after an I/O failure
uint32_t ExeArchiveGeneration(const ExeArchive* archive);
uint32_t ExeArchiveBlockSize(const ExeArchive* archive);
uint32_t ExeArchiveEntryCount(const ExeArchive* archive);
const MftEntry* ExeArchiveEntry(const ExeArchive* archive, uint32_t entry);
const ArchiveHeader* ExeArchiveHeader(const ExeArchive* archive);
uint32_t ExeArchiveWasRepaired(const ExeArchive* archive);
