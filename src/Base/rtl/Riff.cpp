/*
 * Reads, edits and writes a container made of a magic number, a type byte and a run of chunks,
 * each an id, a size and its bytes. Opening indexes the chunks in a hash by id without copying
 * them one by one; their data points into the container's block. Rewriting a chunk goes through
 * RiffBeginChunk, filling the returned array, then RiffEndChunk, after which the data points into
 * the chunk's own buffer. A running total of the output size is kept at every change, and
 * RiffWrite depends on it being exact.
 */
#include "Base/rtl/Riff.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"

namespace {

enum : uint32_t { CHUNK_FLAG_OPEN = 1 };

// One chunk. data points either into the container's block or into buffer, so it is not freed by
// itself. A size of 0 means the chunk is open or empty; such a chunk is neither counted in
// totalSize nor written.
struct RiffChunk {
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t lockCount = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    Array<uint8_t> buffer;
    HashNode<RiffChunk> node;

    bool HashKeyEquals(uint32_t key) const { return id == key; }
};

class CRiff : public CRefObject {
public:
    CRiff() { chunks.Init(LIST_OFFSET(RiffChunk, node)); }
    ~CRiff() override {
        // Each chunk is unlinked before it is deleted, because the hash links run through the
        // chunk's own node.
        while (RiffChunk* c = chunks.Head()) {
            chunks.Remove(c);
            delete c;
        }
        if (!(flags & RIFF_FLAG_BORROWED)) MemFree(data);
    }

    uint32_t type = 0;
    uint32_t flags = 0;
    // The exact number of bytes RiffWrite will append: the header plus, for each chunk with data,
    // its chunk header and size.
    uint32_t totalSize = RIFF_HEADER_SIZE;
    uint8_t* data = nullptr;
    Hash<RiffChunk, uint32_t> chunks;
};

CRiff* pGet(HRiff riff) {
    ASSERT(riff != nullptr);
    return HandleGetAs<CRiff>(riff, HANDLE_KEY_NONE);
}

RiffChunk* pNewChunk(CRiff* r, uint32_t id) {
    RiffChunk* c = new RiffChunk;
    c->id = id;
    // The hash value used here must match the one Find derives from the id, or the chunk could not
    // be found again.
    r->chunks.Insert(c, HashKeyU32(id));
    return c;
}

HRiff pMakeHandle(CRiff* r) { return HandleCreate(r, "HRiff", HANDLE_KEY_NONE, nullptr, nullptr); }

}  // namespace

uint32_t RiffGetType(uint32_t size, const void* data) {
    ASSERT(data != nullptr);
    ByteReader in(data, size);
    uint32_t magic = in.U32();
    uint32_t type = in.U8();
    // A result of 0 covers short data, a wrong magic and a type above the maximum alike.
    if (!in.Ok() || magic != RIFF_MAGIC) return 0;
    return type <= RIFF_TYPE_MAX ? type : 0;
}

HRiff RiffCreate(uint32_t type) {
    ASSERT(type >= 1 && type <= RIFF_TYPE_MAX);
    CRiff* r = new CRiff;
    r->type = type;
    r->flags = RIFF_FLAG_WRITABLE;
    return pMakeHandle(r);
}

HRiff RiffOpen(uint32_t flags, uint32_t size, const void* data) {
    ASSERT(data != nullptr);
    // The bytes come from outside: a missing or bad header is an error result.
    ByteReader head(data, size);
    uint32_t magic = head.U32();
    uint32_t type = head.U8();
    if (!head.Ok() || magic != RIFF_MAGIC || type > RIFF_TYPE_MAX) return nullptr;

    CRiff* r = new CRiff;
    r->flags = flags;
    r->type = type;
    if (flags & RIFF_FLAG_BORROWED) {
        // Borrowed bytes are not copied, so the caller must keep them alive and unchanged as long
        // as the container or a chunk pointer is in use. The cast only fits the field's type; the
        // block is not written through it.
        r->data = static_cast<uint8_t*>(const_cast<void*>(data));
    } else {
        r->data = static_cast<uint8_t*>(ALLOC(size));
        MemCopy(r->data, data, size);
    }

    ByteReader in(r->data, size);
    in.Skip(RIFF_HEADER_SIZE);
    for (;;) {
        uint32_t id = in.U32();
        uint32_t chunkSize = in.U32();
        const uint8_t* body = in.Take(chunkSize);
        if (!in.Ok()) break;  // the end, or a truncated chunk: the rest is ignored
        // Skipped before the lookup, so an empty chunk does not replace an earlier one with the
        // same id.
        if (chunkSize == 0) {
            LogPrintfA(kLogPerf, "Riff: Discarding zero byte chunk %u", id);
            continue;
        }
        RiffChunk* c = r->chunks.Find(id);
        if (c) {
            // The chunk header was counted with the first one and stays. Sizes 10 and then 4 under
            // one id add one chunk header and 4 bytes.
            r->totalSize -= c->size;  // a later chunk of the same id replaces the earlier one
        } else {
            c = pNewChunk(r, id);
            r->totalSize += RIFF_CHUNK_HEADER_SIZE;
        }
        c->data = body;
        c->size = chunkSize;
        r->totalSize += chunkSize;
    }
    return pMakeHandle(r);
}

const uint8_t* RiffLockChunk(HRiff riff, uint32_t id, uint32_t* size) {
    // Set before anything can fail, so a null result comes with size 0.
    if (size) *size = 0;
    CRiff* r = pGet(riff);
    ASSERT(r != nullptr);
    ASSERT(size != nullptr);
    RiffChunk* c = r->chunks.Find(id);
    if (!c) return nullptr;
    ASSERT(!(c->flags & CHUNK_FLAG_OPEN));
    if (c->size == 0) return nullptr;
    // Only a non-null result takes a lock, so RiffUnlockChunk must be called just for those. While
    // the count is above 0, RiffBeginChunk asserts, which keeps the returned pointer valid.
    ++c->lockCount;
    *size = c->size;
    return c->data;
}

void RiffUnlockChunk(HRiff riff, uint32_t id) {
    CRiff* r = pGet(riff);
    ASSERT(r != nullptr);
    RiffChunk* c = r->chunks.Find(id);
    ASSERT(c != nullptr);
    ASSERT(c->lockCount > 0);
    ASSERT(!(c->flags & CHUNK_FLAG_OPEN));
    --c->lockCount;
}

// Opens a chunk for writing and returns its buffer for the caller to fill. With RIFF_FLAG_NEW_ONLY
// an id that already exists is a failed assertion. Until RiffEndChunk the chunk can be neither
// locked nor begun again.
Array<uint8_t>* RiffBeginChunk(HRiff riff, uint32_t id) {
    CRiff* r = pGet(riff);
    ASSERT(r != nullptr);
    ASSERT(r->flags & (RIFF_FLAG_WRITABLE | RIFF_FLAG_NEW_ONLY));
    RiffChunk* c = r->chunks.Find(id);
    if (c) {
        ASSERT(!(r->flags & RIFF_FLAG_NEW_ONLY));
        ASSERT(!(c->flags & CHUNK_FLAG_OPEN));
        ASSERT(c->lockCount == 0);
        // An empty chunk was never added to the total, so there is nothing to take off.
        if (c->size) {
            ASSERT(r->totalSize > RIFF_CHUNK_HEADER_SIZE + c->size);
            r->totalSize -= RIFF_CHUNK_HEADER_SIZE + c->size;
        }
        // The old data no longer counts: RiffWrite skips a chunk left open.
        c->data = nullptr;
        c->size = 0;
    } else {
        c = pNewChunk(r, id);
    }
    c->flags |= CHUNK_FLAG_OPEN;
    c->buffer.Clear();
    return &c->buffer;
}

void RiffEndChunk(HRiff riff, uint32_t id) {
    CRiff* r = pGet(riff);
    ASSERT(r != nullptr);
    RiffChunk* c = r->chunks.Find(id);
    ASSERT(c != nullptr);
    ASSERT(c->flags & CHUNK_FLAG_OPEN);
    ASSERT(r->flags & (RIFF_FLAG_WRITABLE | RIFF_FLAG_NEW_ONLY));
    c->flags &= ~CHUNK_FLAG_OPEN;
    // Taken only now, since the buffer may move while it grows. The array from RiffBeginChunk must
    // not be changed after this, or data and size would no longer match it.
    c->data = c->buffer.Data();
    c->size = c->buffer.Count();
    if (c->size) r->totalSize += RIFF_CHUNK_HEADER_SIZE + c->size;
}

// Appends the container to out, keeping what is already there.
void RiffWrite(HRiff riff, Array<uint8_t>& out) {
    CRiff* r = pGet(riff);
    ASSERT(r != nullptr);
    uint32_t start = out.Count();
    out.GrowCount(start + r->totalSize);
    // Fetched after the growth, which may move the storage.
    uint8_t* base = out.Data() + start;
    ByteStore32(base, RIFF_MAGIC);
    base[4] = uint8_t(r->type);

    uint32_t pos = RIFF_HEADER_SIZE;
    for (RiffChunk* c : r->chunks) {
        if (c->size == 0) continue;
        // Checked before each copy, so a total that is too small stops here and not past the end
        // of out.
        ASSERT(r->totalSize - pos >= RIFF_CHUNK_HEADER_SIZE + c->size);
        ByteStore32(base + pos, c->id);
        ByteStore32(base + pos + 4, c->size);
        MemCopy(base + pos + RIFF_CHUNK_HEADER_SIZE, c->data, c->size);
        pos += RIFF_CHUNK_HEADER_SIZE + c->size;
    }
    ASSERT(pos == r->totalSize);
}

// Returns the zero-terminated string at the cursor, in place, and moves the cursor behind its
// terminator. With no terminator before end it returns null and leaves the cursor alone. An empty
// string is a valid result, distinct from null.
const char16_t* RiffNextString(const uint8_t** cursor, const uint8_t* end) {
    ASSERT(cursor != nullptr && *cursor != nullptr && end != nullptr);
    const uint8_t* start = *cursor;
    if (start >= end) return nullptr;
    uintptr_t avail = static_cast<uintptr_t>(end - start);
    // Steps by whole characters, so in 41 00 00 01 the two middle zeros are not a terminator. The
    // subtraction cannot wrap, as i grows only while 2 bytes remain; an odd last byte is ignored.
    for (uintptr_t i = 0; avail - i >= 2; i += 2) {
        if (start[i] == 0 && start[i + 1] == 0) {
            *cursor = start + i + 2;
            return reinterpret_cast<const char16_t*>(start);
        }
    }
    return nullptr;
}

// The single-byte counterpart, with the same rules for the cursor and for null.
const char* RiffNextStringA(const uint8_t** cursor, const uint8_t* end) {
    ASSERT(cursor != nullptr && *cursor != nullptr && end != nullptr);
    const uint8_t* start = *cursor;
    for (const uint8_t* p = start; p < end; ++p) {
        if (*p == 0) {
            *cursor = p + 1;
            return reinterpret_cast<const char*>(start);
        }
    }
    return nullptr;
}
