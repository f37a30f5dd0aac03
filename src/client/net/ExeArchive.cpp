// The local archive format and store: load with validation, repair by
// scanning, block allocation over two ordered indexes, the id directory and
// the commit sequence.

#include "client/net/ExeArchive.h"

#include <new>

#include "Base/compress/CmpApi.h"
#include "Base/rtl/BTree.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Crc.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"

// Keeps streams in one block-aligned file, described by a table of entries, a directory that maps
// ids to entries, and a header that names the table. Opening loads that table, or else repairs or
// creates the archive. A change marks the archive dirty, edits the in-memory entries and writes
// stream data to newly allocated space. A commit then writes directory and table, flushes,
// rewrites the second half of the header and waits for a barrier. ExeArchiveIoComplete drives
// those steps, so the owner must report write, flush and barrier results to it. Replaced space
// stays reserved until a later table is in force.
void ArchiveHeaderEncode(const ArchiveHeader& h, uint8_t out[ARCHIVE_HEADER_SIZE]) {
    ByteStore32(out + 0, h.magic);
    ByteStore32(out + 4, h.headerSize);
    ByteStore32(out + 8, h.blockSize);
    ByteStore32(out + 12, h.headerCrc);
    ByteStore64(out + 16, h.tableOffset);
    ByteStore32(out + 24, h.tableSize);
    ByteStore32(out + 28, h.flags);
}

void ArchiveHeaderDecode(const uint8_t in[ARCHIVE_HEADER_SIZE], ArchiveHeader* h) {
    ByteReader r(in, ARCHIVE_HEADER_SIZE);
    h->magic = r.U32();
    h->headerSize = r.U32();
    h->blockSize = r.U32();
    h->headerCrc = r.U32();
    h->tableOffset = r.U64();
    h->tableSize = r.U32();
    h->flags = r.U32();
}

// Checks the fixed half of the header and nothing else. The table position, table size and flags
// are outside this test, so pLoad has to range-check them itself.
bool ArchiveHeaderIsValid(const uint8_t in[ARCHIVE_HEADER_SIZE]) {
    ArchiveHeader h;
    ArchiveHeaderDecode(in, &h);
    if (h.magic != ARCHIVE_MAGIC || h.headerSize < ARCHIVE_HEADER_SIZE) return false;
    // pRoundUp and the alignment masks work only for powers of two, and x & (x - 1) is zero just
    // for those: 512 & 511 is 0, while 768 & 767 is 512. The zero case needs its own test because
    // it would pass the mask.
    if (h.blockSize == 0 || h.blockSize > 65536 || (h.blockSize & (h.blockSize - 1)) != 0)
        return false;
    // The CRC covers bytes 0 to 11: magic, header size and block size. Bytes 16 to 31 can
    // therefore be rewritten by a commit without computing the CRC again.
    return h.headerCrc == CrcCompute(0, in, 12);
}

// Leaves the table offset and size at zero, which pLoad takes as "no table committed yet". The
// flags may be set after the CRC because they lie outside the twelve bytes it covers.
ArchiveHeader ArchiveHeaderMake(uint32_t blockSize, uint32_t flags) {
    ArchiveHeader h{};
    h.magic = ARCHIVE_MAGIC;
    h.headerSize = ARCHIVE_HEADER_SIZE;
    h.blockSize = blockSize;
    uint8_t bytes[ARCHIVE_HEADER_SIZE];
    ArchiveHeaderEncode(h, bytes);
    h.headerCrc = CrcCompute(0, bytes, 12);
    h.flags = flags;
    return h;
}

// Packs an entry into 24 bytes without padding. The layout must stay in step with MftEntryDecode
// and with the table header words that share slot 0.
void MftEntryEncode(const MftEntry& e, uint8_t out[MFT_ENTRY_SIZE]) {
    ByteStore64(out + 0, e.offset);
    ByteStore32(out + 8, e.size);
    ByteStore16(out + 12, e.trailer);
    out[14] = e.flags;
    out[15] = e.stream;
    ByteStore32(out + 16, e.next);
    ByteStore32(out + 20, e.crc);
}

void MftEntryDecode(const uint8_t in[MFT_ENTRY_SIZE], MftEntry* e) {
    ByteReader r(in, MFT_ENTRY_SIZE);
    e->offset = r.U64();
    e->size = r.U32();
    e->trailer = r.U16();
    e->flags = r.U8();
    e->stream = r.U8();
    e->next = r.U32();
    e->crc = r.U32();
}

// Entry 3 describes the table itself and stores this CRC, so it has to be left out. For a table of
// 20 entries (480 bytes) the CRC runs over bytes 0 to 71 and continues over bytes 96 to 479.
uint32_t ArchiveTableCrc(const uint8_t* table, uint32_t size) {
    ASSERT(size >= MFT_MIN_TABLE);
    uint32_t crc = CrcCompute(0, table, 3 * MFT_ENTRY_SIZE);
    return CrcCompute(crc, table + 4 * MFT_ENTRY_SIZE, size - 4 * MFT_ENTRY_SIZE);
}

// Zero is skipped on wrap-around: 0xFFFFFFFF is followed by 1. A new archive starts from 0 in
// memory, so its first commit writes generation 1.
uint32_t ArchiveGenerationNext(uint32_t generation) {
    uint32_t next = generation + 1;
    return next == 0 ? 1 : next;
}

// The signed difference keeps the order right across a wrap: for a = 1 and b = 0xFFFFFFFF, a - b
// is 2, so a is newer. This holds while the two are less than 2^31 apart.
bool ArchiveGenerationNewer(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

// Walks records made of a 16-bit length, a 16-bit tag and a body, where the length includes the
// four bytes of length and tag. An empty trailer is valid and gives a plain length of 0; if the
// plain record occurs twice, the later one counts.
bool ArchiveTrailerParse(const uint8_t* trailer, uint32_t length, uint32_t* plainLength) {
    *plainLength = 0;
    ByteReader r(trailer, length);
    while (!r.AtEnd()) {
        uint32_t recordLength = r.U16();
        uint32_t tag = r.U16();
        // A record shorter than its own head would never advance.
        if (!r.Ok() || recordLength < 4) return false;
        ByteReader body = r.Sub(recordLength - 4);
        if (!body.Ok()) return false;
        // Unknown tags below 0x8000 are skipped, while unknown tags from 0x8000 up fail the parse,
        // so a new record type must pick its range by whether old readers may ignore it.
        if (tag == ARCHIVE_TRAILER_PLAIN) {
            if (recordLength != ARCHIVE_TRAILER_PLAIN_SIZE) return false;
            *plainLength = body.U32();
        } else if (tag >= 0x8000) {
            return false;
        }
    }
    return true;
}

void ArchiveTrailerMakePlain(uint8_t out[ARCHIVE_TRAILER_PLAIN_SIZE], uint32_t plainLength) {
    ByteStore16(out, ARCHIVE_TRAILER_PLAIN_SIZE);
    ByteStore16(out + 2, ARCHIVE_TRAILER_PLAIN);
    ByteStore32(out + 4, plainLength);
}

// Compression has to save at least the trailer it brings along. With the 8-byte trailer, 1000
// bytes packed to 992 are kept compressed (992 + 8 = 1000), but 995 are not. The first comparison
// keeps the subtraction from wrapping when the packed form is larger.
bool ArchiveShouldStoreCompressed(uint32_t size, uint32_t compressedLength) {
    return compressedLength < size && size - compressedLength >= ARCHIVE_TRAILER_PLAIN_SIZE;
}

// Returns the number of bytes to store, trailer included, which is never more than size. A nonzero
// raw skips compression.
uint32_t ArchiveStreamPack(const void* data, uint32_t size, uint32_t raw, uint8_t* out,
                           uint16_t* trailer) {
    *trailer = 0;
    if (size == 0) return 0;
    if (!raw) {
        uint32_t compressed = 0;
        // The compressor writes straight into out before the size is judged, so out needs room for
        // its result even when that is then overwritten by the raw copy.
        CmpCompress(out, &compressed, data, size, nullptr, 0, 0);
        if (ArchiveShouldStoreCompressed(size, compressed)) {
            ArchiveTrailerMakePlain(out + compressed, size);
            *trailer = ARCHIVE_TRAILER_PLAIN_SIZE;
            return compressed + ARCHIVE_TRAILER_PLAIN_SIZE;
        }
    }
    MemCopy(out, data, size);
    return size;
}

// Decides from the trailer how stored bytes must be unpacked and how long the result will be. For
// size 608, trailer 8 and a plain length of 1000, the payload is 600 and the answer is compressed
// with length 1000.
uint32_t ArchiveStreamInspect(const uint8_t* stored, uint32_t size, uint32_t trailer,
                              uint32_t* length) {
    *length = 0;
    if (trailer > size) return ARCHIVE_UNPACK_CORRUPT;
    if (trailer == 0) {
        *length = size;
        return ARCHIVE_UNPACK_RAW;
    }
    uint32_t plain = 0;
    if (!ArchiveTrailerParse(stored + (size - trailer), trailer, &plain))
        return ARCHIVE_UNPACK_CORRUPT;
    uint32_t payload = size - trailer;
    // A trailer without a plain length belongs to data stored raw, so the result is just the bytes
    // in front of the trailer.
    if (plain == 0) {
        *length = payload;
        return ARCHIVE_UNPACK_RAW;
    }
    // ArchiveShouldStoreCompressed keeps a packed form only when it is smaller than the plain
    // data, so a payload above the plain length can't come from the packer.
    if (payload > plain) return ARCHIVE_UNPACK_CORRUPT;
    *length = plain;
    return ARCHIVE_UNPACK_COMPRESSED;
}

// Run ArchiveStreamInspect first: it supplies plainLength, which dest must be able to hold, and it
// rules out a trailer larger than size, for which the subtraction here would wrap.
bool ArchiveStreamDecompress(const uint8_t* stored, uint32_t size, uint32_t trailer, void* dest,
                             uint32_t plainLength) {
    return CmpDecompress(dest, plainLength, stored, size - trailer, nullptr, 0) != 0;
}

// ---- Store -----------------------------------------------------------------------

namespace {

// Ends the node lists and bucket chains and means "not found". Table links use 0 as their end
// instead, since entry 0 is never part of a stream chain.
constexpr uint32_t NONE = 0xFFFFFFFFu;
// Read unit of the repair, 1 MiB. It has to be a multiple of the block size, so that a table's
// first bytes never straddle two chunks.
constexpr uint32_t REPAIR_CHUNK = 1u << 20;

// A piece of the file in whole blocks when it describes free space; for a used range the size is
// the entry's exact byte count.
struct Range {
    uint64_t offset;
    uint32_t size;
    uint32_t zero;
};

// Ties on size are broken by offset, so free ranges of equal size count as different records in
// the tree and the lowest offset is found first.
int32_t pCmpBySize(const void* a, const void* b, void*) {
    auto* x = static_cast<const Range*>(a);
    auto* y = static_cast<const Range*>(b);
    if (x->size != y->size) return x->size < y->size ? -1 : 1;
    if (x->offset != y->offset) return x->offset < y->offset ? -1 : 1;
    return 0;
}
int32_t pCmpByOffset(const void* a, const void* b, void*) {
    auto* x = static_cast<const Range*>(a);
    auto* y = static_cast<const Range*>(b);
    if (x->offset != y->offset) return x->offset < y->offset ? -1 : 1;
    if (x->size != y->size) return x->size < y->size ? -1 : 1;
    return 0;
}

// The first record not ordered before key.
const Range* pLowerBound(const CBTree& tree, const Range& key, BTreeCompareProc cmp) {
    const Range* best = nullptr;
    const CBTreeNode* node = tree.Root();
    while (node) {
        // Keys of a node run from 1 to count, and child[i - 1] holds what lies before key[i]. Once
        // a key fits, the search goes on to its left, where a smaller fitting one may still be.
        uint32_t i = 1;
        while (i <= node->count && cmp(node->key[i], &key, nullptr) < 0) ++i;
        if (i <= node->count) best = static_cast<const Range*>(node->key[i]);
        node = node->child[i - 1];
    }
    return best;
}
// The last record ordered before key.
const Range* pLastBefore(const CBTree& tree, const Range& key, BTreeCompareProc cmp) {
    const Range* best = nullptr;
    const CBTreeNode* node = tree.Root();
    while (node) {
        // Mirror image of pLowerBound: takes the rightmost key before the wanted one, then
        // descends to its right, where a later record may still come before the key.
        uint32_t i = node->count;
        while (i >= 1 && cmp(node->key[i], &key, nullptr) >= 0) --i;
        if (i >= 1) best = static_cast<const Range*>(node->key[i]);
        node = node->child[i];
    }
    return best;
}

// One directory record, stored on disk as eight bytes. An id of 0 marks a free slot, which is
// still written so that the slots after it keep their positions.
struct DirSlot {
    uint32_t id;
    uint32_t entry;
};
// An id of the directory: in its bucket chain and in its entry's list.
struct DirNode {
    // prev and next link the ids that share one entry. In a free node next links the free list
    // instead, and id is 0.
    uint32_t prev;
    uint32_t next;
    uint32_t bucketNext;
    uint32_t id;
    // Position in the slots array, needed to clear the stored record when the id goes away.
    uint32_t slot;
    uint32_t entry;
};
// The ids that name one entry. count acts as a reference count: pDirRemove frees the stored file
// when it drops to 0.
struct EntryIds {
    uint32_t first;
    uint32_t count;
};

// A stream's data write that has not yet been reported done. Its bytes stay
// here so that a failed write is written again before a table names them.
struct DataWrite {
    uint64_t offset;
    uint32_t entry;
    uint32_t size;
    uint32_t failed;
    uint32_t crc;
    uint8_t* bytes;
};
// Orders by offset alone. Writes in progress go to separately allocated ranges, so the offset,
// which is also what a completion reports, identifies a write.
int32_t pCmpWrite(const void* a, const void* b, void*) {
    uint64_t x = static_cast<const DataWrite*>(a)->offset;
    uint64_t y = static_cast<const DataWrite*>(b)->offset;
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

struct ExeArchive {
    ExeArchive()
        : bySize(pCmpBySize, sizeof(Range)),
          byOffset(pCmpByOffset, sizeof(Range)),
          writes(pCmpWrite, sizeof(DataWrite)) {}
    ~ExeArchive();

    ArchiveIo io{};
    // Replaced by the header's value on load, before any rounding or allocation takes place.
    uint32_t blockSize = ARCHIVE_BLOCK_SIZE;
    uint64_t fileSize = 0;
    // End of the allocated area, a multiple of blockSize. Free space touching it is not indexed;
    // end moves down instead.
    uint64_t end = 0;
    // Ranges given up since the running or last commit began. The table on disk may still name
    // them, so they must not be handed out.
    Array<Range> pendingFrees;
    // Ranges taken from pendingFrees at the start of a commit. They become free once its barrier
    // succeeds and go back to pendingFrees if it fails.
    Array<Range> releasable;
    // bySize and byOffset hold the same free ranges: the first serves allocation, the second
    // merging. Both must change together, through pSpaceIndexAdd and pSpaceIndexRemove.
    CBTree bySize;
    CBTree byOffset;

    // The directory exactly as a commit writes it. nodes and buckets are an index over it that is
    // rebuilt on load.
    Array<DirSlot> slots;
    Array<uint32_t> freeSlots;
    Array<DirNode> nodes;
    uint32_t freeNode = NONE;
    // Heads of the hash chains. The count is a power of two, because the bucket is picked by
    // masking the id.
    Array<uint32_t> buckets;
    Array<EntryIds> entryIds;

    ArchiveHeader header{};
    Array<MftEntry> table{ArrayStep{10}};
    // Unused table indexes. Only the last table entry is cut off when freed, so the indexes in
    // here stay below the table's count.
    Array<uint32_t> freeEntries{ArrayStep{64}};

    uint32_t autoCommit = 1;
    // Set when something changed that the commit now running, or the last one, does not contain.
    uint32_t dirty = 0;
    // 0 means no commit, 1 that directory and table are written and their flush is awaited, 2 that
    // the header is written and the barrier is awaited.
    uint32_t commitState = 0;
    // Remembers a failed write or flush until the next step of the commit looks at it, since
    // completions of single writes don't advance the commit.
    uint32_t ioFailed = 0;
    uint32_t ioErrors = 0;
    uint32_t repaired = 0;
    // The table the file's header names, restored when a commit fails.
    uint64_t committedOffset = 0;
    uint32_t committedSize = 0;
    Array<uint8_t> scratch;
    // Stream data writes not yet reported done, by offset.
    CBTree writes;
};

ExeArchive::~ExeArchive() {
    // The tree's records hold only the pointer to the copied bytes, so those have to be freed by
    // hand.
    CBTreeIter it;
    for (void* r = it.Begin(&writes); r; r = it.Next()) MemFree(static_cast<DataWrite*>(r)->bytes);
}

namespace {

// Heap sort by offset (tables may hold many thousands of entries).
void pSortByOffset(Array<Range>& used) {
    uint32_t n = used.Count();
    // Sinks the value at root below larger children within the first count elements, which
    // restores a heap whose largest offset is at index 0.
    auto sift = [&](uint32_t root, uint32_t count) {
        while (2 * root + 1 < count) {
            uint32_t child = 2 * root + 1;
            if (child + 1 < count && used[child + 1].offset > used[child].offset) ++child;
            if (used[root].offset >= used[child].offset) return;
            Range t = used[root];
            used[root] = used[child];
            used[child] = t;
            root = child;
        }
    };
    for (uint32_t i = n / 2; i-- > 0;) sift(i, n);
    // Moves the largest remaining offset behind the shrinking heap. The bound of 1 lets arrays of
    // zero or one element pass untouched.
    for (uint32_t i = n; i-- > 1;) {
        Range t = used[0];
        used[0] = used[i];
        used[i] = t;
        sift(0, i);
    }
}

// The used ranges of the table (entry 0 holds the table header words), in
// offset order.
void pUsedByOffset(const ExeArchive* a, Array<Range>* used) {
    for (uint32_t i = 1; i < a->table.Count(); ++i)
        if (a->table[i].size) used->Append(Range{a->table[i].offset, a->table[i].size, 0});
    pSortByOffset(*used);
}

// The first entry of a stored file (in use and heading its chain).
bool pIsFirst(const MftEntry& m) {
    return (m.flags & (MFT_FLAG_IN_USE | MFT_FLAG_FIRST)) == (MFT_FLAG_IN_USE | MFT_FLAG_FIRST);
}

// Relies on blockSize being a power of two. With 512-byte blocks, 700 becomes 1024, 1024 stays as
// it is and 0 stays 0.
uint64_t pRoundUp(const ExeArchive* a, uint64_t v) {
    return (v + a->blockSize - 1) & ~static_cast<uint64_t>(a->blockSize - 1);
}

// ---- Free space ----

void pSpaceIndexAdd(ExeArchive* a, const Range& r) {
    a->bySize.Insert(&r);
    a->byOffset.Insert(&r);
}
void pSpaceIndexRemove(ExeArchive* a, const Range& r) {
    Range copy = r;  // r may live in a tree
    ASSERT(a->bySize.Remove(&copy));
    ASSERT(a->byOffset.Remove(&copy));
}

// Best fit: takes the smallest free range that is large enough, at the lowest offset among equals,
// and grows the file only if there is none. With 512-byte blocks, a request for 700 bytes needs
// 1024; taken from a free range of 2048 at 4096 it returns 4096 and leaves 1024 at 5120.
uint64_t pSpaceAlloc(ExeArchive* a, uint32_t size) {
    ASSERT(size > 0);
    uint64_t rounded = pRoundUp(a, size);
    ASSERT(rounded <= 0xFFFFFFFFu);
    Range key{0, static_cast<uint32_t>(rounded), 0};
    const Range* fit = pLowerBound(a->bySize, key, pCmpBySize);
    if (!fit) {
        uint64_t offset = a->end;
        a->end += rounded;
        return offset;
    }
    // A copy is needed because fit points into a tree from which the record is about to be
    // removed.
    Range found = *fit;
    pSpaceIndexRemove(a, found);
    if (found.size > rounded) {
        Range rest{found.offset + rounded, found.size - static_cast<uint32_t>(rounded), 0};
        pSpaceIndexAdd(a, rest);
    }
    return found.offset;
}

// Only notes the range; it can't be allocated again yet. This is what lets a replaced stream keep
// its committed bytes intact until a table without it is in force. The size is rounded as in
// pSpaceAlloc, so the whole blocks come back.
void pSpaceFree(ExeArchive* a, uint64_t offset, uint32_t size) {
    if (size == 0) return;
    uint64_t rounded = pRoundUp(a, size);
    a->pendingFrees.Append(Range{offset, static_cast<uint32_t>(rounded), 0});
}

// Turns the releasable ranges into free space. The indexed ranges never touch each other or the
// end of the allocated area, which is why one look at the neighbour on either side is enough.
void pSpaceRelease(ExeArchive* a) {
    for (uint32_t i = 0; i < a->releasable.Count(); ++i) {
        Range r = a->releasable[i];
        // A range at the end lowers end instead of being indexed. The free range before it may now
        // touch the new end and is swallowed too: with end 6144, free 4096 to 5120 and release
        // 5120 to 6144, end becomes 4096.
        if (r.offset + r.size >= a->end) {
            if (r.offset < a->end) a->end = r.offset;
            const Range* last = pLastBefore(a->byOffset, Range{a->end, 0, 0}, pCmpByOffset);
            if (last && last->offset + last->size == a->end) {
                Range l = *last;
                a->end = l.offset;
                pSpaceIndexRemove(a, l);
            }
            continue;
        }
        ASSERT(r.size % a->blockSize == 0);
        const Range* before = pLastBefore(a->byOffset, Range{r.offset, 0, 0}, pCmpByOffset);
        const Range* after = pLowerBound(a->byOffset, Range{r.offset, 0, 0}, pCmpByOffset);
        // A released range never overlaps free space.
        ASSERT(!before || before->offset + before->size <= r.offset);
        ASSERT(!after || after->offset >= r.offset + r.size);
        // Joins touching neighbours into one range. Free ranges of 512 at 4096 and 1024 at 5120,
        // with 512 released at 4608, become one range of 2048 at 4096.
        Range merged = r;
        if (after && after->offset == r.offset + r.size) {
            Range b = *after;
            pSpaceIndexRemove(a, b);
            merged.size += b.size;
        }
        // Looked up again because the removal just above may have reshaped the tree and left the
        // earlier pointer invalid.
        before = pLastBefore(a->byOffset, Range{r.offset, 0, 0}, pCmpByOffset);
        if (before && before->offset + before->size == r.offset) {
            Range b = *before;
            pSpaceIndexRemove(a, b);
            merged.offset = b.offset;
            merged.size += b.size;
        }
        pSpaceIndexAdd(a, merged);
    }
    a->releasable.Clear();
}

// Derives free space from the table alone: whatever lies between used ranges is free. Earlier
// frees are discarded, because the entries they came from are no longer in the table and their
// space shows up as gaps.
void pSpaceRebuild(ExeArchive* a) {
    a->bySize.Clear();
    a->byOffset.Clear();
    a->pendingFrees.Clear();
    a->releasable.Clear();
    a->end = 0;
    Array<Range> used;
    pUsedByOffset(a, &used);
    for (const Range& r : used) {
        // With 512-byte blocks and used ranges of 32 bytes at 0 and 100 bytes at 1024, end is
        // first 512, so the gap is 512 bytes at 512, and end finishes at 1536.
        uint64_t start = r.offset & ~static_cast<uint64_t>(a->blockSize - 1);
        if (start > a->end)
            a->pendingFrees.Append(Range{a->end, static_cast<uint32_t>(start - a->end), 0});
        a->end = pRoundUp(a, r.offset + r.size);
    }
    // The gaps go through pSpaceRelease at once, which fills both indexes in the usual way. end
    // must already be final here, or gaps would be taken for the tail of the file.
    for (const Range& r : a->pendingFrees) a->releasable.Append(r);
    a->pendingFrees.Clear();
    pSpaceRelease(a);
}

// ---- Directory ----

void pDirReset(ExeArchive* a) {
    uint64_t want = static_cast<uint64_t>(a->slots.Count()) + 512;
    uint32_t count = 16;
    if (want <= 0x80000000u)
        while (static_cast<uint64_t>(count) * 2 <= want) count *= 2;
    a->buckets.Clear();
    a->buckets.GrowCount(count);
    for (uint32_t& b : a->buckets) b = NONE;
    for (uint32_t i = 0; i < a->nodes.Count(); ++i) {
        DirNode& n = a->nodes[i];
        // Free nodes carry id 0 and must stay out of the chains.
        if (n.id == 0) continue;
        uint32_t& head = a->buckets[n.id & (count - 1)];
        n.bucketNext = head;
        head = i;
    }
}

uint32_t pDirFind(const ExeArchive* a, uint32_t id) {
    // Before the first pDirReset there are no buckets, and the mask would be built from 0 - 1.
    if (a->buckets.Count() == 0) return NONE;
    for (uint32_t i = a->buckets[id & (a->buckets.Count() - 1)]; i != NONE;
         i = a->nodes[i].bucketNext)
        if (a->nodes[i].id == id) return i;
    return NONE;
}

// The reference is good only until entryIds grows again, so take it after calls that may index
// other entries.
EntryIds& pEntryIds(ExeArchive* a, uint32_t entry) {
    if (entry >= a->entryIds.Count()) {
        uint32_t old = a->entryIds.Count();
        a->entryIds.GrowCount(entry + 1);
        for (uint32_t i = old; i < a->entryIds.Count(); ++i) a->entryIds[i] = EntryIds{NONE, 0};
    }
    return a->entryIds[entry];
}

// Puts an id into the hash chain and at the head of its entry's list. It does not look for
// duplicates; callers make sure the id is not indexed yet.
void pDirIndex(ExeArchive* a, uint32_t id, uint32_t slot, uint32_t entry) {
    uint32_t n = a->freeNode;
    if (n == NONE) {
        n = a->nodes.Count();
        a->nodes.GrowCount(n + 1);
    } else {
        a->freeNode = a->nodes[n].next;
    }
    // Rehashes when nodes outnumber buckets two to one, for example at the 1025th node with 512
    // buckets. The new node gets id 0 first, so that pDirReset doesn't chain it before it is
    // filled in and then linked a second time below.
    if (a->buckets.Count() == 0 || a->nodes.Count() > 2 * a->buckets.Count()) {
        a->nodes[n].id = 0;
        pDirReset(a);
    }
    EntryIds& ids = pEntryIds(a, entry);
    DirNode& node = a->nodes[n];
    node.id = id;
    node.slot = slot;
    node.entry = entry;
    node.prev = NONE;
    node.next = ids.first;
    if (ids.first != NONE) a->nodes[ids.first].prev = n;
    ids.first = n;
    ids.count++;
    uint32_t& head = a->buckets[id & (a->buckets.Count() - 1)];
    node.bucketNext = head;
    head = n;
}

// Reuses a freed slot when there is one, which keeps the stored directory from growing as ids come
// and go.
void pDirAdd(ExeArchive* a, uint32_t id, uint32_t entry) {
    uint32_t slot;
    if (a->freeSlots.Count()) {
        slot = a->freeSlots.Last();
        a->freeSlots.Pop();
    } else {
        slot = a->slots.Count();
        a->slots.Append(DirSlot{0, 0});
    }
    a->slots[slot] = DirSlot{id, entry};
    pDirIndex(a, id, slot, entry);
}

// The buckets are rebuilt last, after the nodes are gone, so that the chains start out empty.
void pDirClear(ExeArchive* a) {
    a->slots.Clear();
    a->freeSlots.Clear();
    a->nodes.Clear();
    a->freeNode = NONE;
    a->entryIds.Clear();
    pDirReset(a);
}

// ---- Entries ----

// A cleared entry for the stream with the given flags: a free one if any,
// else a new one at the end of the table.
uint32_t pEntryNew(ExeArchive* a, uint8_t flags, uint32_t stream) {
    uint32_t e;
    if (a->freeEntries.Count()) {
        e = a->freeEntries.Last();
        a->freeEntries.Pop();
    } else {
        e = a->table.Count();
        // Appending may move the table, so callers hold entry indexes across this call and take
        // references afterwards.
        a->table.Append(MftEntry{});
    }
    a->table[e] = MftEntry{};
    a->table[e].flags = flags;
    a->table[e].stream = static_cast<uint8_t>(stream);
    return e;
}

// Gives up the entry's range and the entry itself. It doesn't mend links that point here; the
// caller frees the whole chain or an entry no chain reaches.
void pEntryFreeOne(ExeArchive* a, uint32_t e) {
    ASSERT(e >= MFT_RESERVED && e < a->table.Count());
    MftEntry& entry = a->table[e];
    pSpaceFree(a, entry.offset, entry.size);
    entry = MftEntry{};
    // Only an entry at the very end shortens the table. Entries before it that are already free
    // stay in the free list and in the table.
    if (e == a->table.Count() - 1)
        a->table.SetCount(e);
    else
        a->freeEntries.Append(e);
}

void pChainFree(ExeArchive* a, uint32_t first) {
    ASSERT(first >= MFT_RESERVED && first < a->table.Count());
    ASSERT(a->table[first].flags & MFT_FLAG_FIRST);
    // Collect first: freeing the last entry shortens the table.
    Array<uint32_t> chain;
    // The step limit ends the walk even if the links were to form a loop.
    for (uint32_t e = first, steps = 0; e != 0 && steps <= a->table.Count(); ++steps) {
        chain.Append(e);
        e = a->table[e].next;
    }
    for (uint32_t e : chain) pEntryFreeOne(a, e);
}

// Takes an id node out of its bucket chain and its entry's list and frees
// it; returns what it held.
DirNode pDirUnlink(ExeArchive* a, uint32_t n) {
    DirNode node = a->nodes[n];
    // The chain is singly linked, so it is walked with a pointer to the link itself, which handles
    // the bucket head and later nodes alike. The node must be in the chain, or the walk has no
    // end.
    uint32_t* link = &a->buckets[node.id & (a->buckets.Count() - 1)];
    while (*link != n) link = &a->nodes[*link].bucketNext;
    *link = node.bucketNext;
    EntryIds& ids = a->entryIds[node.entry];
    if (node.prev != NONE)
        a->nodes[node.prev].next = node.next;
    else
        ids.first = node.next;
    if (node.next != NONE) a->nodes[node.next].prev = node.prev;
    ids.count--;
    // Setting id to 0 marks the node free for pDirReset, and next now links it into the free list,
    // which is why the old contents were copied first.
    a->nodes[n].id = 0;
    a->nodes[n].next = a->freeNode;
    a->freeNode = n;
    return node;
}

// Removes an id node; frees the chain when it was the entry's last id.
void pDirRemove(ExeArchive* a, uint32_t n) {
    DirNode node = pDirUnlink(a, n);
    EntryIds& ids = a->entryIds[node.entry];
    // The last slot is cut off, others become zero records. Moving another slot into the gap would
    // make the slot number in its node wrong.
    if (node.slot == a->slots.Count() - 1) {
        a->slots.Pop();
    } else {
        a->slots[node.slot] = DirSlot{0, 0};
        a->freeSlots.Append(node.slot);
    }
    if (ids.count == 0) pChainFree(a, node.entry);
}

void pDirRemoveEntry(ExeArchive* a, uint32_t entry) {
    if (entry >= a->entryIds.Count()) return;
    while (a->entryIds[entry].count) pDirRemove(a, a->entryIds[entry].first);
}

void pIdRange(ExeArchive* a, uint32_t entry, uint32_t* lowest, uint32_t* highest) {
    *lowest = 0xFFFFFFFFu;
    *highest = 0;
    for (uint32_t n = a->entryIds[entry].first; n != NONE; n = a->nodes[n].next) {
        uint32_t id = a->nodes[n].id;
        if (id < *lowest) *lowest = id;
        if (id > *highest) *highest = id;
    }
}

// ---- Stream data writes ----

// Writes the stream data of entry e (its range set) and keeps a copy until
// the write is reported done.
void pDataWrite(ExeArchive* a, uint32_t e, const void* data) {
    const MftEntry& m = a->table[e];
    // The record takes offset, size and CRC from the entry, so these must be set before the call.
    // Offset and size direct the write, and all three later tell whether the entry still holds the
    // same data.
    DataWrite w{m.offset, e, m.size, 0, m.crc, nullptr};
    if (DataWrite* old = static_cast<DataWrite*>(a->writes.Find(&w, pCmpWrite, nullptr))) {
        // A failed write of a stream since replaced: its range was given out again.
        MemFree(old->bytes);
        a->writes.Remove(&w);
    }
    w.bytes = static_cast<uint8_t*>(MemAlloc(m.size, 0, "ExeArchive", __LINE__));
    MemCopy(w.bytes, data, m.size);
    a->writes.Insert(&w);
    a->io.write(a->io.context, data, m.offset, m.size);
}

// A write at offset ended: a data write is forgotten on success and kept
// for the next commit on failure.
void pDataWriteDone(ExeArchive* a, uint64_t offset, uint32_t status) {
    DataWrite key{offset, 0, 0, 0, 0, nullptr};
    auto* w = static_cast<DataWrite*>(a->writes.Find(&key, pCmpWrite, nullptr));
    if (!w) return;  // header, directory or table
    // The copy is kept even though the commit will fail too: the table of the next commit will
    // name this range again, and the bytes may not be on disk.
    if (status) {
        w->failed = 1;
        return;
    }
    MemFree(w->bytes);
    a->writes.Remove(&key);
}

// Before a commit: writes again every failed data write whose stream still
// holds that range, and forgets those of streams replaced or deleted since.
void pDataRewriteFailed(ExeArchive* a) {
    Array<DataWrite> failed;
    {
        // Failed records are collected before anything is removed, so that the tree isn't changed
        // while the iterator walks it.
        CBTreeIter it;
        for (void* r = it.Begin(&a->writes); r; r = it.Next())
            if (static_cast<DataWrite*>(r)->failed) failed.Append(*static_cast<DataWrite*>(r));
    }
    for (DataWrite& w : failed) {
        const MftEntry* m = w.entry < a->table.Count() ? &a->table[w.entry] : nullptr;
        // Offset alone would not do, since an entry can be reused or rewritten. Size and CRC must
        // match as well before old bytes are written to the range.
        bool current = m && (m->flags & MFT_FLAG_IN_USE) && m->offset == w.offset &&
                       m->size == w.size && m->crc == w.crc;
        auto* stored = static_cast<DataWrite*>(a->writes.Find(&w, pCmpWrite, nullptr));
        if (!current) {
            MemFree(stored->bytes);
            a->writes.Remove(&w);
            continue;
        }
        LogPrintfA(kLogError, "Archive writes entry %u again (%u bytes)", w.entry, w.size);
        // Cleared before the write is started, so that a new failure marks the record again.
        stored->failed = 0;
        a->io.write(a->io.context, stored->bytes, w.offset, w.size);
    }
}

// ---- Header and commit ----

void pWriteHeaderHalf(ExeArchive* a) {
    uint8_t bytes[ARCHIVE_HEADER_SIZE];
    ArchiveHeaderEncode(a->header, bytes);
    ASSERT(a->io.write != nullptr);
    a->io.write(a->io.context, bytes + 16, 16, 16);
}

// Has to run before the first change after a commit began, and only when dirty is clear.
void pMarkDirty(ExeArchive* a) {
    ASSERT(!a->dirty);
    a->dirty = 1;
    // During a commit the in-memory header already names the new table, which may not be on disk
    // yet, so it must not be written here. The dirty flag is set in it anyway, as pCommit
    // requires.
    if (a->commitState == 0) {
        a->header.flags |= ARCHIVE_FLAG_DIRTY;
        pWriteHeaderHalf(a);
    }
}

// Writes everything changed so far and starts the first flush; the rest happens in
// ExeArchiveIoComplete. Changes made from here on set dirty again and belong to the next commit.
void pCommit(ExeArchive* a) {
    ASSERT(a->commitState == 0);
    ASSERT(a->header.flags & ARCHIVE_FLAG_DIRTY);
    ASSERT(a->io.write && a->io.flush && a->io.barrier);
    a->dirty = 0;
    // Failures reported before this point are either of data writes, which
    // are written again now, or of header writes, which the switch rewrites.
    a->ioFailed = 0;
    pDataRewriteFailed(a);
    // Done before the old directory and table ranges are freed below. Those land in the emptied
    // pendingFrees and so are kept through this commit and released by a later one.
    for (const Range& r : a->pendingFrees) a->releasable.Append(r);
    a->pendingFrees.Clear();

    // Directory.
    MftEntry& dir = a->table[MFT_ENTRY_DIRECTORY];
    pSpaceFree(a, dir.offset, dir.size);
    // The directory goes first because its offset, size and CRC are part of the table written
    // after it. An empty directory takes no space and gets offset and CRC 0.
    uint32_t dirSize = a->slots.Count() * 8;
    a->scratch.Clear();
    a->scratch.GrowCount(dirSize);
    for (uint32_t i = 0; i < a->slots.Count(); ++i) {
        ByteStore32(a->scratch.Data() + 8 * i, a->slots[i].id);
        ByteStore32(a->scratch.Data() + 8 * i + 4, a->slots[i].entry);
    }
    dir.size = dirSize;
    dir.trailer = 0;
    dir.crc = dirSize ? CrcCompute(0, a->scratch.Data(), dirSize) : 0;
    dir.offset = dirSize ? pSpaceAlloc(a, dirSize) : 0;
    // scratch is filled anew for the table right after this call, so io.write must be finished
    // with the bytes when it returns.
    if (dirSize) a->io.write(a->io.context, a->scratch.Data(), dir.offset, dirSize);

    // Table.
    MftEntry& head = a->table[MFT_ENTRY_TABLE_HEADER];
    uint32_t count = a->table.Count();
    head.size = ArchiveGenerationNext(head.size);  // the generation word
    head.next = count;                             // the entry count word
    MftEntry& tab = a->table[MFT_ENTRY_TABLE];
    pSpaceFree(a, tab.offset, tab.size);
    // Allocation doesn't change the number of entries, so count stays right although the table
    // describes its own position.
    tab.size = count * MFT_ENTRY_SIZE;
    tab.offset = pSpaceAlloc(a, tab.size);
    tab.trailer = 0;
    a->scratch.Clear();
    a->scratch.GrowCount(tab.size);
    // Entry 3 is encoded here with its old CRC. That does no harm, as ArchiveTableCrc leaves it
    // out, and it is encoded again once the CRC is known.
    for (uint32_t i = 1; i < count; ++i)
        MftEntryEncode(a->table[i], a->scratch.Data() + i * MFT_ENTRY_SIZE);
    // On disk slot 0 holds magic, generation, a zero word and the entry count, not an ordinary
    // entry, so it is built by hand from the words kept in memory.
    uint8_t* h0 = a->scratch.Data();
    MemZero(h0, MFT_ENTRY_SIZE);
    ByteStore32(h0, MFT_MAGIC);
    ByteStore32(h0 + 4, head.size);
    ByteStore32(h0 + 12, count);
    tab.crc = ArchiveTableCrc(a->scratch.Data(), tab.size);
    MftEntryEncode(tab, a->scratch.Data() + MFT_ENTRY_TABLE * MFT_ENTRY_SIZE);
    a->io.write(a->io.context, a->scratch.Data(), tab.offset, tab.size);
    // Changes only the header in memory. On disk the old table stays in force until the flush has
    // succeeded.
    a->header.tableOffset = tab.offset;
    a->header.tableSize = tab.size;
    // Set before the flush is requested, so that its completion finds the commit waiting for it.
    a->commitState = 1;
    a->io.flush(a->io.context);
}

// A write or flush of the running commit failed: the header keeps naming the
// last committed table, and nothing it names is released.
void pCommitFail(ExeArchive* a) {
    LogPrintfA(kLogError, "Archive commit failed: the archive keeps its last committed state");
    a->ioErrors++;
    a->ioFailed = 0;
    // The directory and table ranges written by the failed attempt stay in their entries and are
    // given up by the next commit like any old copy.
    a->header.tableOffset = a->committedOffset;
    a->header.tableSize = a->committedSize;
    // The committed table may still name these ranges, so they wait for the next commit that
    // succeeds.
    for (const Range& r : a->releasable) a->pendingFrees.Append(r);
    a->releasable.Clear();
    a->commitState = 0;
    a->dirty = 1;  // the next change, or ExeArchiveSetAutoCommit, tries again
}

// ---- Load ----

void pRead(ExeArchive* a, void* buffer, uint64_t offset, uint32_t size) {
    // Zeroed first, so that bytes the read doesn't deliver are zeros and not leftovers; they are
    // then judged by the usual magic and CRC tests.
    MemZero(buffer, size);
    a->io.read(a->io.context, buffer, offset, size);
}

// Loads the table copy at offset/size with the reader rules, then the
// directory and their reconciliation. On failure the in-memory state is
// meaningless and the caller loads again or gives up. A stream that ends
// beyond the file (a cut file) is counted in *cut instead of failing the
// load: the repair drops it and keeps the rest.
bool pTableLoad(ExeArchive* a, uint64_t offset, uint64_t size64, uint32_t* cut) {
    *cut = 0;
    a->table.Clear();
    pDirClear(a);
    if (size64 == 0 || size64 % MFT_ENTRY_SIZE != 0 || size64 < MFT_MIN_TABLE ||
        size64 > 0xFFFFFFFFu)
        return false;
    // Comparing with fileSize - offset after testing offset avoids an overflow that offset +
    // size64 could have.
    if (offset > a->fileSize || size64 > a->fileSize - offset) return false;
    uint32_t size = static_cast<uint32_t>(size64);
    uint32_t count = size / MFT_ENTRY_SIZE;
    Array<uint8_t> bytes;
    bytes.GrowCount(size);
    // Reads just the smallest possible table at first. The repair scan tries many places, and most
    // mismatches show in the leading entries without reading the rest.
    pRead(a, bytes.Data(), offset, MFT_MIN_TABLE);
    const uint8_t* p = bytes.Data();
    ByteReader head(p, MFT_ENTRY_SIZE);
    uint32_t magic = head.U32();
    uint32_t generation = head.U32();
    uint32_t zero = head.U32();
    uint32_t entries = head.U32();
    if (magic != MFT_MAGIC || zero != 0 || entries != count) return false;
    MftEntry e[4];
    for (uint32_t i = 1; i < 4; ++i) {
        MftEntryDecode(p + i * MFT_ENTRY_SIZE, &e[i]);
        if (e[i].trailer != 0 || !pIsFirst(e[i]) || e[i].stream != 0 || e[i].next != 0)
            return false;
    }
    // Entry 1 must describe the file header and entry 3 this very copy of the table. A table's
    // bytes stored at another position are refused by this.
    if (e[1].offset != 0 || e[1].size != ARCHIVE_HEADER_SIZE) return false;
    if (e[3].offset != offset || e[3].size != size) return false;
    if (size > MFT_MIN_TABLE)
        pRead(a, bytes.Data() + MFT_MIN_TABLE, offset + MFT_MIN_TABLE, size - MFT_MIN_TABLE);
    if (ArchiveTableCrc(bytes.Data(), size) != e[3].crc) return false;

    a->table.GrowCount(count);
    bool anyFile = false;
    for (uint32_t i = 0; i < count; ++i) {
        MftEntry& m = a->table[i];
        MftEntryDecode(bytes.Data() + i * MFT_ENTRY_SIZE, &m);
        // Free entries are cleared whatever the file holds for them, so later passes can take a
        // nonzero size as a used range.
        if (i >= MFT_RESERVED && !(m.flags & MFT_FLAG_IN_USE)) {
            m = MftEntry{};  // a free entry holds nothing
            continue;
        }
        if (i == MFT_ENTRY_TABLE_HEADER) continue;  // the table header word layout
        if (m.size != 0) {
            if (m.offset % a->blockSize != 0) return false;
            if (m.offset > a->fileSize || m.size > a->fileSize - m.offset) {
                if (i < MFT_RESERVED) return false;
                ++*cut;
            }
        }
        if (m.trailer > m.size) return false;
        if (i >= MFT_RESERVED) anyFile = true;
    }
    // Chains: from each first entry every link must reach an in-use entry that
    // is neither a first entry nor part of another chain; that also rules out
    // cycles and keeps later frees from leaving links into reused entries.
    Array<uint8_t> seen;
    // Marks the entries that belong to a chain headed by a first entry. Meeting a marked one again
    // means two chains meet or one loops, for example 20 to 21 and back to 21.
    seen.GrowCount(count, true);
    for (uint32_t i = MFT_RESERVED; i < count; ++i) {
        const MftEntry& m = a->table[i];
        if (!pIsFirst(m)) continue;
        seen[i] = 1;
        for (uint32_t n = m.next; n != 0; n = a->table[n].next) {
            if (n < MFT_RESERVED || n >= count || n == i) return false;
            const MftEntry& t = a->table[n];
            if (!(t.flags & MFT_FLAG_IN_USE) || (t.flags & MFT_FLAG_FIRST) || seen[n]) return false;
            seen[n] = 1;
        }
    }
    // Entries that no first entry reaches: their links must still stay in
    // range and end (a slow cursor at half speed catches cycles).
    for (uint32_t i = MFT_RESERVED; i < count; ++i) {
        const MftEntry& m = a->table[i];
        if (!(m.flags & MFT_FLAG_IN_USE) || seen[i]) continue;
        // Traced for 20 to 21 to 22 to 21: at the second step slow moves to 21, and at the third n
        // is 21 again, so the load fails.
        uint32_t slow = i;
        uint32_t steps = 0;
        for (uint32_t n = m.next; n != 0; n = a->table[n].next) {
            if (n < MFT_RESERVED || n >= count || n == i) return false;
            if (seen[n] == 1) break;  // joins a sound chain
            if (++steps % 2 == 0) slow = a->table[slow].next;
            if (n == slow) return false;
        }
    }
    // Overlaps, in offset order.
    {
        Array<Range> used;
        pUsedByOffset(a, &used);
        // After sorting it is enough to compare neighbours: if no range starts before the previous
        // one ends, no two overlap.
        for (uint32_t i = 1; i < used.Count(); ++i)
            if (used[i].offset < used[i - 1].offset + used[i - 1].size) return false;
    }
    // In memory entry 0 keeps the generation in size and the count in next.
    a->table[MFT_ENTRY_TABLE_HEADER] = MftEntry{};
    a->table[MFT_ENTRY_TABLE_HEADER].size = generation;
    a->table[MFT_ENTRY_TABLE_HEADER].next = count;

    // Directory.
    if (anyFile) {
        const MftEntry& d = a->table[MFT_ENTRY_DIRECTORY];
        if (d.size == 0 || d.trailer != 0 || d.size % 8 != 0) return false;
        Array<uint8_t> dir;
        dir.GrowCount(d.size);
        pRead(a, dir.Data(), d.offset, d.size);
        if (CrcCompute(0, dir.Data(), d.size) != d.crc) return false;
        uint32_t slots = d.size / 8;
        a->slots.GrowCount(slots);
        ByteReader in(dir.Data(), d.size);
        for (uint32_t i = 0; i < slots; ++i) {
            uint32_t id = in.U32();
            a->slots[i] = DirSlot{id, in.U32()};
        }
        pDirReset(a);
        for (uint32_t i = 0; i < slots; ++i) {
            // A slot with id 0 is free and can be reused. Any other id may occur once; a repeat
            // fails the whole load.
            DirSlot s = a->slots[i];
            if (s.id == 0) {
                a->freeSlots.Append(i);
                continue;
            }
            if (pDirFind(a, s.id) != NONE) return false;
            // An id whose entry is 0 or has the top bit set is dropped without a message; one that
            // points at something other than a first entry is logged as well.
            bool ignored = s.entry == 0 || (s.entry & 0x80000000u);
            bool valid = !ignored && s.entry < count && pIsFirst(a->table[s.entry]) &&
                         s.entry >= MFT_RESERVED;
            if (!valid) {
                if (!ignored)
                    LogPrintfA(kLogError, "Entry %u exists in directory but not mft", s.entry);
                // The id still counts for the duplicate rule: index it under no entry.
                a->slots[i] = DirSlot{0, 0};
                a->freeSlots.Append(i);
                pDirIndex(a, s.id, i, 0);
                continue;
            }
            pDirIndex(a, s.id, i, s.entry);
        }
        // Drop the placeholders of ignored ids.
        if (a->entryIds.Count())
            while (a->entryIds[0].count) pDirUnlink(a, a->entryIds[0].first);
        // Files that no id names can't be reached, so they are freed. The bound is read anew each
        // time, as pChainFree may shorten the table.
        for (uint32_t i = MFT_RESERVED; i < a->table.Count(); ++i) {
            const MftEntry& m = a->table[i];
            if (!pIsFirst(m)) continue;
            if (i < a->entryIds.Count() && a->entryIds[i].count) continue;
            LogPrintfA(kLogError, "Entry %u exists in mft but not directory", i);
            pChainFree(a, i);
        }
    }
    // Free entries, lowest reused first.
    a->freeEntries.Clear();
    // Filled from the top down because pEntryNew takes from the end: free entries 20 and 25 are
    // stored as 25, 20, and 20 is used first.
    for (uint32_t i = a->table.Count(); i-- > MFT_RESERVED;)
        if (!(a->table[i].flags & MFT_FLAG_IN_USE)) a->freeEntries.Append(i);
    // Comes last, when the table has its final contents. Space of the files dropped above appears
    // as gaps.
    pSpaceRebuild(a);
    return true;
}

uint32_t pGenerationOf(const ExeArchive* a) { return a->table[MFT_ENTRY_TABLE_HEADER].size; }

void pProgress(ExeArchive* a, uint32_t step, uint32_t total) {
    if (a->io.progress) a->io.progress(a->io.context, step, total);
}

// Drops every stored file whose bytes no longer match their CRC.
void pStreamCheck(ExeArchive* a, uint32_t scanSteps, uint32_t checkSteps, uint32_t* step,
                  uint32_t total) {
    uint32_t count = a->table.Count();
    // Predecessors: chain members first, then the rest.
    Array<uint32_t> prev;
    prev.GrowCount(count);
    for (uint32_t& p : prev) p = NONE;
    // Links run forward only, so the way back from a damaged stream to its first entry has to be
    // worked out beforehand.
    for (uint32_t i = MFT_RESERVED; i < count; ++i)
        if (pIsFirst(a->table[i]))
            for (uint32_t n = a->table[i].next, from = i; n != 0; from = n, n = a->table[n].next)
                prev[n] = from;
    for (uint32_t i = MFT_RESERVED; i < count; ++i) {
        const MftEntry& m = a->table[i];
        if ((m.flags & (MFT_FLAG_IN_USE | MFT_FLAG_FIRST)) == MFT_FLAG_IN_USE && m.next &&
            prev[m.next] == NONE)
            prev[m.next] = i;
    }
    Array<uint8_t> buffer;
    buffer.GrowCount(REPAIR_CHUNK);
    // The bound is read on each pass, since dropping a file may shorten the table.
    for (uint32_t e = MFT_RESERVED; e < a->table.Count(); ++e) {
        if (!(a->table[e].flags & MFT_FLAG_IN_USE)) continue;
        // Compares the share of steps reported with the share of entries passed, both scaled to
        // 65536. With 10 steps and 100 entries, step 3 is due from entry 30: both sides give
        // 19660, while entry 29 gives only 19005.
        if (static_cast<uint64_t>(*step - scanSteps) * 65536 / checkSteps <=
            static_cast<uint64_t>(e) * 65536 / a->table.Count()) {
            pProgress(a, *step, total);
            ++*step;
        }
        const MftEntry m = a->table[e];
        bool within = m.offset + m.size <= a->fileSize;
        uint32_t crc = 0;
        if (within) {
            // Large streams are read in chunks with the CRC carried from piece to piece. An empty
            // stream skips the loop and has to have CRC 0, which is what ExeArchiveWriteStream
            // stores for it.
            for (uint32_t done = 0; done < m.size;) {
                uint32_t piece = m.size - done < REPAIR_CHUNK ? m.size - done : REPAIR_CHUNK;
                pRead(a, buffer.Data(), m.offset + done, piece);
                crc = CrcCompute(crc, buffer.Data(), piece);
                done += piece;
            }
            if (crc == m.crc) continue;
        }
        const char* why = within ? "fails its CRC" : "lies beyond the end of the file";
        uint32_t first = e;
        // Walks back to the first entry because a file is kept or dropped as a whole. The walk is
        // bounded by count, and an entry cut off or freed meanwhile ends it.
        for (uint32_t steps = 0; !(a->table[first].flags & MFT_FLAG_FIRST) && steps < count;
             ++steps) {
            uint32_t p = prev[first];
            if (p == NONE || p >= a->table.Count() || !(a->table[p].flags & MFT_FLAG_IN_USE)) break;
            first = p;
        }
        if (a->table[first].flags & MFT_FLAG_FIRST) {
            if (first < a->entryIds.Count() && a->entryIds[first].count) {
                uint32_t lowest, highest;
                pIdRange(a, first, &lowest, &highest);
                LogPrintfA(kLogError, "Archive drops file 0x%x (ids 0x%x to 0x%x): stream 0x%x %s",
                           lowest, lowest, highest, m.stream, why);
                pDirRemoveEntry(a, first);  // frees the chain with the last id
            } else {
                pChainFree(a, first);
            }
        } else {
            LogPrintfA(kLogError, "Archive drops entry %u: it %s", e, why);
            pEntryFreeOne(a, e);  // an entry no file reaches
        }
    }
}

// Repair: find the newest valid table (scanning unless the header's table
// loaded) and drop files whose streams fail their CRC.
bool pRepair(ExeArchive* a, bool tableLoaded, uint32_t create) {
    LogPrintfA(kLogPerf, "Repairing corrupt archive");
    // Block sizes are powers of two up to 65536, so the chunk size divides evenly and block starts
    // in the buffer match those in the file.
    ASSERT(REPAIR_CHUNK % a->blockSize == 0);
    uint32_t chunks = static_cast<uint32_t>((a->fileSize + REPAIR_CHUNK - 1) / REPAIR_CHUNK);
    uint32_t scanSteps = tableLoaded ? 0 : chunks;
    uint32_t checkSteps = chunks > 10 ? chunks : 10;
    uint32_t total = scanSteps + checkSteps;
    uint32_t step = 0;
    if (!tableLoaded) {
        if (a->fileSize == 0) return false;
        Array<uint8_t> buffer;
        buffer.GrowCount(REPAIR_CHUNK);
        bool chosen = false;
        uint64_t chosenOffset = 0, chosenSize = 0;
        uint32_t chosenGeneration = 0;
        bool lastTriedIsChosen = false;
        for (uint64_t off = 0; off < a->fileSize; off += REPAIR_CHUNK) {
            pProgress(a, step, total);
            ++step;
            uint64_t rest = a->fileSize - off;
            uint32_t len = rest < REPAIR_CHUNK ? static_cast<uint32_t>(rest) : REPAIR_CHUNK;
            pRead(a, buffer.Data(), off, len);
            // Needs one whole entry in the buffer, so a shorter remainder at the end of the file
            // is not examined.
            for (uint32_t b = 0; b + MFT_ENTRY_SIZE <= len; b += a->blockSize) {
                // A table starts a block with its header word layout.
                ByteReader head(buffer.Data() + b, MFT_ENTRY_SIZE);
                uint32_t magic = head.U32();
                head.Skip(4);  // the generation, compared once the table loads
                uint32_t zero = head.U32();
                uint32_t entries = head.U32();
                // A cheap filter before pTableLoad, which does the full validation. The generation
                // isn't trusted until then.
                if (magic != MFT_MAGIC || zero != 0 || entries < MFT_RESERVED) continue;
                uint64_t size = static_cast<uint64_t>(entries) * MFT_ENTRY_SIZE;
                uint32_t cut;
                bool ok = pTableLoad(a, off + b, size, &cut);
                // pTableLoad overwrites the in-memory state whether it succeeds or not, so after
                // any try that isn't chosen the best table has to be loaded again at the end.
                lastTriedIsChosen = false;
                if (!ok) continue;
                uint32_t g = pGenerationOf(a);
                // Of equal generations the first one found stays. With tables of generation 7, 9
                // and 8 in file order, 9 is chosen and reloaded, because 8 was the last one tried.
                if (!chosen ||
                    (g != chosenGeneration && ArchiveGenerationNewer(g, chosenGeneration))) {
                    chosen = true;
                    chosenOffset = off + b;
                    chosenSize = size;
                    chosenGeneration = g;
                    lastTriedIsChosen = true;
                }
            }
        }
        if (!chosen) return false;
        if (!lastTriedIsChosen) {
            uint32_t cut;
            bool again = pTableLoad(a, chosenOffset, chosenSize, &cut);
            ASSERT(again);
        }
        a->header.tableOffset = chosenOffset;
        a->header.tableSize = static_cast<uint32_t>(chosenSize);
    }
    pStreamCheck(a, scanSteps, checkSteps, &step, total);
    pProgress(a, total, total);
    a->repaired = 1;
    a->committedOffset = a->header.tableOffset;
    a->committedSize = a->header.tableSize;
    // Makes the repaired state permanent at once. Otherwise it lives in memory only, and an open
    // without create gets by with no write callbacks.
    if (create) {
        pMarkDirty(a);
        pCommit(a);
    }
    return true;
}

// Returns 0 if no usable archive was found, which lets ExeArchiveOpen fail or create a new one. In
// that case the in-memory state is leftovers, and pCreate resets it.
uint32_t pLoad(ExeArchive* a, uint32_t create) {
    if (a->fileSize < ARCHIVE_HEADER_SIZE) return 0;
    uint8_t bytes[ARCHIVE_HEADER_SIZE] = {};
    pRead(a, bytes, 0, ARCHIVE_HEADER_SIZE);
    if (!ArchiveHeaderIsValid(bytes)) return 0;
    ArchiveHeaderDecode(bytes, &a->header);
    a->blockSize = a->header.blockSize;
    // A dirty flag alone doesn't cause a repair, since the header names a committed table even
    // then. The corrupt flag does, even if the table loads; the scan is then skipped and only the
    // streams are checked.
    bool needRepair = (a->header.flags & ARCHIVE_FLAG_CORRUPT) != 0 ||
                      a->header.tableOffset > a->fileSize ||
                      a->header.tableSize > a->fileSize - a->header.tableOffset;
    // The corrupt flag is consumed here and reaches the file as cleared with the next header
    // write.
    a->header.flags &= ~(ARCHIVE_FLAG_DIRTY | ARCHIVE_FLAG_CORRUPT);
    bool loaded = false;
    uint32_t cut = 0;
    if (a->header.tableSize != 0)
        loaded = pTableLoad(a, a->header.tableOffset, a->header.tableSize, &cut);
    if (cut) needRepair = true;  // the file was cut short inside stored streams
    a->committedOffset = a->header.tableOffset;
    a->committedSize = a->header.tableSize;
    if (loaded && !needRepair) return 1;
    return pRepair(a, loaded, create) ? 1 : 0;
}

void pCreate(ExeArchive* a) {
    // A failed load may have left another block size behind, so it is set before any space is
    // allocated.
    a->blockSize = ARCHIVE_BLOCK_SIZE;
    a->table.Clear();
    a->table.GrowCount(MFT_RESERVED, true);
    a->table[MFT_ENTRY_TABLE_HEADER].size = 0;  // generation
    a->table[MFT_ENTRY_TABLE_HEADER].next = MFT_RESERVED;
    for (uint32_t i = 1; i < 4; ++i) a->table[i].flags = MFT_FLAG_IN_USE | MFT_FLAG_FIRST;
    a->freeEntries.Clear();
    // All sizes are still 0 here, so this leaves no free ranges and end at 0. The header,
    // allocated first, therefore lands at offset 0.
    pSpaceRebuild(a);
    a->header = ArchiveHeaderMake(ARCHIVE_BLOCK_SIZE, ARCHIVE_FLAG_DIRTY);
    a->committedOffset = 0;
    a->committedSize = 0;
    a->table[MFT_ENTRY_HEADER].size = ARCHIVE_HEADER_SIZE;
    a->table[MFT_ENTRY_HEADER].offset = pSpaceAlloc(a, ARCHIVE_HEADER_SIZE);
    ASSERT(a->table[MFT_ENTRY_HEADER].offset == 0);
    uint8_t bytes[ARCHIVE_HEADER_SIZE];
    ArchiveHeaderEncode(a->header, bytes);
    ASSERT(a->io.writeSync != nullptr);
    // The one place that writes the whole header, including the half covered by the CRC. Its table
    // size is still 0 and names no table.
    a->io.writeSync(a->io.context, bytes, 0, ARCHIVE_HEADER_SIZE);
    pDirClear(a);
    // Set directly instead of through pMarkDirty, because the header just written already carries
    // the dirty flag.
    a->dirty = 1;
    pCommit(a);
}

// While a commit runs nothing is started; the changes gather under dirty, and the completion of
// that commit starts one more for all of them.
void pChangeDone(ExeArchive* a) {
    if (a->commitState == 0 && a->autoCommit) pCommit(a);
}

uint32_t pFindEntry(ExeArchive* a, uint32_t fileId, uint32_t stream) {
    uint32_t n = pDirFind(a, fileId);
    if (n == NONE) return NONE;
    uint32_t steps = 0;
    // Walks the file's chain to the entry with the wanted stream number. A file holds its streams
    // in one chain, so the number isn't part of the hash lookup.
    for (uint32_t e = a->nodes[n].entry; e != 0 && steps <= a->table.Count();
         e = a->table[e].next, ++steps)
        if (a->table[e].stream == stream) return e;
    return NONE;
}

}  // namespace

uint32_t ExeArchiveOpen(uint32_t create, uint64_t fileSize, const ArchiveIo& io,
                        ExeArchive** archive) {
    ASSERT(archive != nullptr);
    ASSERT(io.read != nullptr);
    auto* a = new ExeArchive;
    a->io = io;
    a->fileSize = fileSize;
    // When loading or repairing fails, create decides between giving up and starting an empty
    // archive in the same file.
    if (!pLoad(a, create)) {
        if (!create) {
            delete a;
            *archive = nullptr;
            return 0;
        }
        pCreate(a);
    }
    *archive = a;
    return 1;
}

// Starts no commit and waits for none. Reach the state ExeArchiveIsIdle reports first if the last
// changes have to be in the committed table.
void ExeArchiveClose(ExeArchive* archive, uint64_t* end) {
    ASSERT(archive != nullptr);
    if (end) *end = archive->end;
    delete archive;
}

uint32_t ExeArchiveFindStream(ExeArchive* a, uint32_t fileId, uint32_t stream, uint32_t* entry) {
    uint32_t e = pFindEntry(a, fileId, stream);
    // 0 is a usable "none" here, because the reserved entries are never handed out as streams.
    if (entry) *entry = e == NONE ? 0 : e;
    return e != NONE;
}

// The outputs are left untouched when the stream isn't found, so test the result before using
// them.
uint32_t ExeArchiveGetStream(ExeArchive* a, uint32_t fileId, uint32_t stream, uint32_t* entry,
                             uint32_t* size, uint32_t* trailer) {
    uint32_t e = pFindEntry(a, fileId, stream);
    if (e == NONE) return 0;
    *entry = e;
    *size = a->table[e].size;
    *trailer = a->table[e].trailer;
    return 1;
}

// Hands out the expected CRC at once, but the bytes arrive later and are not checked here. An
// empty stream starts no read, so don't wait for one.
void ExeArchiveReadStream(ExeArchive* a, uint32_t entry, void* buffer, uint32_t* crc) {
    ASSERT(entry >= MFT_RESERVED && entry < a->table.Count());
    const MftEntry& m = a->table[entry];
    ASSERT(m.flags & MFT_FLAG_IN_USE);
    *crc = m.crc;
    if (m.size) a->io.readAsync(a->io.context, buffer, m.offset, m.size);
}

// Ids linked to the same file share its chain, so a write through one of them changes the stream
// for the others too.
void ExeArchiveWriteStream(ExeArchive* a, uint32_t fileId, uint32_t stream, uint32_t* entry,
                           const void* data, uint32_t size, uint16_t trailer) {
    ASSERT(fileId != 0);
    ASSERT(trailer <= size);
    ASSERT(size == 0 || data != nullptr);
    if (!a->dirty) pMarkDirty(a);
    uint32_t n = pDirFind(a, fileId);
    uint32_t e;
    if (n == NONE) {
        e = pEntryNew(a, MFT_FLAG_IN_USE | MFT_FLAG_FIRST, stream);
        pDirAdd(a, fileId, e);
    } else {
        e = pFindEntry(a, fileId, stream);
        if (e == NONE) {
            uint32_t first = a->nodes[n].entry;
            e = pEntryNew(a, MFT_FLAG_IN_USE, stream);
            // Inserts behind the first entry, which the directory must keep naming: with 20 to 21
            // and new entry 25 the chain becomes 20, 25, 21.
            a->table[e].next = a->table[first].next;
            a->table[first].next = e;
        }
    }
    MftEntry& m = a->table[e];
    // The old range is only set aside, so the allocation below can't return it, and the committed
    // version survives if this change never gets committed.
    pSpaceFree(a, m.offset, m.size);
    m.size = size;
    m.trailer = trailer;
    m.crc = size ? CrcCompute(0, static_cast<const uint8_t*>(data), size) : 0;
    m.offset = size ? pSpaceAlloc(a, size) : 0;
    // Must follow the assignments above, as pDataWrite reads range and CRC from the entry.
    if (size) pDataWrite(a, e, data);
    if (entry) *entry = e;
    pChangeDone(a);
}

// Makes newId another name for the file of existingId; no stream data is copied. If newId named
// another file, it loses it, and that file is freed when this was its last id.
uint32_t ExeArchiveLink(ExeArchive* a, uint32_t newId, uint32_t existingId) {
    ASSERT(newId != 0 && existingId != 0);
    uint32_t n = pDirFind(a, existingId);
    if (n == NONE) return 0;
    if (newId == existingId) return 1;
    if (!a->dirty) pMarkDirty(a);
    uint32_t entry = a->nodes[n].entry;
    uint32_t old = pDirFind(a, newId);
    // Safe for the target even when newId already names it, because existingId still counts as one
    // of its ids.
    if (old != NONE) pDirRemove(a, old);
    pDirAdd(a, newId, entry);
    pChangeDone(a);
    return 1;
}

// Removes one id. The file and its space stay for as long as other ids name it.
uint32_t ExeArchiveDelete(ExeArchive* a, uint32_t fileId) {
    uint32_t n = pDirFind(a, fileId);
    if (n == NONE) return 0;
    if (!a->dirty) pMarkDirty(a);
    pDirRemove(a, n);
    pChangeDone(a);
    return 1;
}

uint32_t ExeArchiveGetIdRange(ExeArchive* a, uint32_t fileId, uint32_t* lowest, uint32_t* highest) {
    uint32_t n = pDirFind(a, fileId);
    if (n == NONE) {
        *lowest = *highest = 0;
        return 0;
    }
    pIdRange(a, a->nodes[n].entry, lowest, highest);
    return 1;
}

void ExeArchiveSetAutoCommit(ExeArchive* a, uint32_t on) {
    a->autoCommit = on;
    // Commits waiting changes whatever the value of on, so calling it with 0 acts as a manual
    // commit. If a commit is running, the changes wait.
    if (a->dirty && a->commitState == 0) pCommit(a);
}

void ExeArchiveEnumStreams(ExeArchive* a, Array<ArchiveStreamRec>* records) {
    records->Reserve(records->Count() + 65536);
    for (uint32_t b = 0; b < a->buckets.Count(); ++b) {
        for (uint32_t n = a->buckets[b]; n != NONE; n = a->nodes[n].bucketNext) {
            uint32_t entry = a->nodes[n].entry;
            // One file once: list it at the first of its ids in the walk.
            uint32_t lowest, highest;
            pIdRange(a, entry, &lowest, &highest);
            // A file with ids 5 and 9 is met twice in the walk but reported only at id 5, the
            // lowest.
            if (a->nodes[n].id != lowest) continue;
            uint32_t steps = 0;
            for (uint32_t e = entry; e != 0 && steps <= a->table.Count();
                 e = a->table[e].next, ++steps) {
                const MftEntry& m = a->table[e];
                ArchiveStreamRec r{};
                r.offset = m.offset;
                r.length = m.size + m.trailer;
                r.stream = m.stream;
                r.firstId = lowest;
                r.lastId = highest;
                records->Append(r);
            }
        }
    }
}

// Makes the next open check all streams against their CRCs. During a commit nothing is written
// here, as that could name the new table too early; the flag goes out with a later header write.
void ExeArchiveMarkCorrupt(ExeArchive* a) {
    a->header.flags |= ARCHIVE_FLAG_CORRUPT;
    if (a->commitState == 0) pWriteHeaderHalf(a);
}

// Takes the results of the owner's io calls and moves the commit forward. Write results only
// update records; a flush in state 1 or a barrier in state 2 takes a step.
void ExeArchiveIoComplete(ExeArchive* a, uint32_t code, uint32_t status, uint64_t offset) {
    if (code == ARCHIVE_IO_WRITE) pDataWriteDone(a, offset, status);
    if (status != 0 && (code == ARCHIVE_IO_WRITE || code == ARCHIVE_IO_FLUSH)) {
        LogPrintfA(kLogError, "Archive %s failed [%u]",
                   code == ARCHIVE_IO_WRITE ? "write" : "flush", status);
        a->ioFailed = 1;
    }
    if (code == ARCHIVE_IO_FLUSH && a->commitState == 1) {
        if (a->ioFailed) {
            pCommitFail(a);
            return;
        }
        // The header is switched only now, after the flush, so it never names a table that hasn't
        // reached the disk.
        pWriteHeaderHalf(a);
        a->commitState = 2;
        // The completion of this second flush takes no step of its own, since the state is now 2.
        // A failure is still recorded in ioFailed and seen at the barrier.
        a->io.flush(a->io.context);
        a->io.barrier(a->io.context);
    } else if (code == ARCHIVE_IO_BARRIER && a->commitState == 2) {
        if (a->ioFailed) {
            pCommitFail(a);
            return;
        }
        a->committedOffset = a->header.tableOffset;
        a->committedSize = a->header.tableSize;
        // The header on disk now names the new table, so ranges that only the older one used can
        // be handed out again.
        pSpaceRelease(a);
        a->commitState = 0;
        // The dirty flag is cleared only if nothing changed during the commit. Otherwise it stays
        // set and the gathered changes go into a new commit, at once with autoCommit or later
        // through ExeArchiveSetAutoCommit.
        if (!a->dirty) {
            a->header.flags &= ~ARCHIVE_FLAG_DIRTY;
            pWriteHeaderHalf(a);
        } else if (a->autoCommit) {
            pCommit(a);
        }
    }
}

uint32_t ExeArchiveIsIdle(const ExeArchive* a) { return a->commitState == 0 && !a->dirty; }
uint32_t ExeArchiveIoErrors(const ExeArchive* a) { return a->ioErrors; }
uint32_t ExeArchiveGeneration(const ExeArchive* a) { return pGenerationOf(a); }
uint32_t ExeArchiveBlockSize(const ExeArchive* a) { return a->blockSize; }
uint32_t ExeArchiveEntryCount(const ExeArchive* a) { return a->table.Count(); }
// The pointer leads into the table and becomes invalid when the table grows or shrinks, so don't
// keep it across changes.
const MftEntry* ExeArchiveEntry(const ExeArchive* a, uint32_t entry) {
    return entry < a->table.Count() ? &a->table[entry] : nullptr;
}
const ArchiveHeader* ExeArchiveHeader(const ExeArchive* a) { return &a->header; }
uint32_t ExeArchiveWasRepaired(const ExeArchive* a) { return a->repaired; }
