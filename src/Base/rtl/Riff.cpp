#include "Base/rtl/Riff.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"

// Fatal check naming this module and a line.
#define RIFF_CHECK(expr, line) ASSERT_AT(expr, #expr, "Riff", line)

namespace IRiff {

enum : uint32_t { CHUNK_FLAG_OPEN = 1 };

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
        while (RiffChunk* c = chunks.Head()) {
            chunks.Remove(c);
            delete c;
        }
        if (!(flags & RIFF_FLAG_BORROWED)) MemFree(data);
    }

    uint32_t type = 0;
    uint32_t flags = 0;
    uint32_t totalSize = RIFF_HEADER_SIZE;
    uint8_t* data = nullptr;
    Hash<RiffChunk, uint32_t> chunks;
};

uint32_t pReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void pWriteU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

CRiff* pGet(HRiff riff) {
    RIFF_CHECK(riff != nullptr, 270);
    return HandleGetAs<CRiff>(riff, HANDLE_KEY_NONE);
}

RiffChunk* pNewChunk(CRiff* r, uint32_t id) {
    RiffChunk* c = new RiffChunk;
    c->id = id;
    r->chunks.Insert(c, HashKeyU32(id));
    return c;
}

HRiff pMakeHandle(CRiff* r) { return HandleCreate(r, "HRiff", HANDLE_KEY_NONE, nullptr, nullptr); }

}  // namespace IRiff

using namespace IRiff;

uint32_t RiffGetType(uint32_t size, const void* data) {
    RIFF_CHECK(data != nullptr, 128);
    if (size < RIFF_HEADER_SIZE) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (pReadU32(p) != RIFF_MAGIC) return 0;
    return p[4] <= RIFF_TYPE_MAX ? p[4] : 0;
}

HRiff RiffCreate(uint32_t type) {
    RIFF_CHECK(type >= 1 && type <= RIFF_TYPE_MAX, 146);
    CRiff* r = new CRiff;
    r->type = type;
    r->flags = RIFF_FLAG_WRITABLE;
    return pMakeHandle(r);
}

HRiff RiffOpen(uint32_t flags, uint32_t size, const void* data) {
    RIFF_CHECK(data != nullptr, 162);
    // The bytes come from outside: a missing or bad header is an error result.
    if (size < RIFF_HEADER_SIZE) return nullptr;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    if (pReadU32(src) != RIFF_MAGIC || src[4] > RIFF_TYPE_MAX) return nullptr;

    CRiff* r = new CRiff;
    r->flags = flags;
    r->type = src[4];
    if (flags & RIFF_FLAG_BORROWED) {
        r->data = const_cast<uint8_t*>(src);
    } else {
        r->data = static_cast<uint8_t*>(ALLOC(size));
        MemCopy(r->data, src, size);
    }

    // Offsets are compared against what remains, so no sum can wrap.
    uint32_t offset = RIFF_HEADER_SIZE;
    while (size - offset >= RIFF_CHUNK_HEADER_SIZE) {
        const uint8_t* p = r->data + offset;
        uint32_t id = pReadU32(p);
        uint32_t chunkSize = pReadU32(p + 4);
        offset += RIFF_CHUNK_HEADER_SIZE;
        if (chunkSize > size - offset) break;  // truncated: the rest is ignored
        if (chunkSize == 0) {
            LogPrintfA(kLogPerf, "Riff: Discarding zero byte chunk %u", id);
            continue;
        }
        RiffChunk* c = r->chunks.Find(id);
        if (c) {
            r->totalSize -= c->size;  // a later chunk of the same id replaces the earlier one
        } else {
            c = pNewChunk(r, id);
            r->totalSize += RIFF_CHUNK_HEADER_SIZE;
        }
        c->data = r->data + offset;
        c->size = chunkSize;
        r->totalSize += chunkSize;
        offset += chunkSize;
    }
    return pMakeHandle(r);
}

const uint8_t* RiffLockChunk(HRiff riff, uint32_t id, uint32_t* size) {
    if (size) *size = 0;
    CRiff* r = pGet(riff);
    RIFF_CHECK(r != nullptr, 270);
    RIFF_CHECK(size != nullptr, 272);
    RiffChunk* c = r->chunks.Find(id);
    if (!c) return nullptr;
    RIFF_CHECK(!(c->flags & CHUNK_FLAG_OPEN), 279);
    if (c->size == 0) return nullptr;
    ++c->lockCount;
    *size = c->size;
    return c->data;
}

void RiffUnlockChunk(HRiff riff, uint32_t id) {
    CRiff* r = pGet(riff);
    RIFF_CHECK(r != nullptr, 270);
    RiffChunk* c = r->chunks.Find(id);
    RIFF_CHECK(c != nullptr, 302);
    RIFF_CHECK(c->lockCount > 0, 303);
    RIFF_CHECK(!(c->flags & CHUNK_FLAG_OPEN), 305);
    --c->lockCount;
}

Array<uint8_t>* RiffBeginChunk(HRiff riff, uint32_t id) {
    CRiff* r = pGet(riff);
    RIFF_CHECK(r != nullptr, 270);
    RIFF_CHECK(r->flags & (RIFF_FLAG_WRITABLE | RIFF_FLAG_NEW_ONLY), 317);
    RiffChunk* c = r->chunks.Find(id);
    if (c) {
        RIFF_CHECK(!(r->flags & RIFF_FLAG_NEW_ONLY), 325);
        RIFF_CHECK(!(c->flags & CHUNK_FLAG_OPEN), 326);
        RIFF_CHECK(c->lockCount == 0, 327);
        if (c->size) {
            RIFF_CHECK(r->totalSize > RIFF_CHUNK_HEADER_SIZE + c->size, 333);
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
    RIFF_CHECK(r != nullptr, 270);
    RiffChunk* c = r->chunks.Find(id);
    RIFF_CHECK(c != nullptr, 363);
    RIFF_CHECK(c->flags & CHUNK_FLAG_OPEN, 364);
    RIFF_CHECK(r->flags & (RIFF_FLAG_WRITABLE | RIFF_FLAG_NEW_ONLY), 366);
    c->flags &= ~CHUNK_FLAG_OPEN;
    c->data = c->buffer.Data();
    c->size = c->buffer.Count();
    if (c->size) r->totalSize += RIFF_CHUNK_HEADER_SIZE + c->size;
}

void RiffWrite(HRiff riff, Array<uint8_t>& out) {
    CRiff* r = pGet(riff);
    RIFF_CHECK(r != nullptr, 270);
    uint32_t start = out.Count();
    out.GrowCount(start + r->totalSize);
    uint8_t* base = out.Data() + start;
    pWriteU32(base, RIFF_MAGIC);
    base[4] = uint8_t(r->type);

    uint32_t pos = RIFF_HEADER_SIZE;
    for (RiffChunk* c : r->chunks) {
        if (c->size == 0) continue;
        RIFF_CHECK(r->totalSize - pos >= RIFF_CHUNK_HEADER_SIZE + c->size, 69);
        pWriteU32(base + pos, c->id);
        pWriteU32(base + pos + 4, c->size);
        MemCopy(base + pos + RIFF_CHUNK_HEADER_SIZE, c->data, c->size);
        pos += RIFF_CHUNK_HEADER_SIZE + c->size;
    }
    RIFF_CHECK(pos == r->totalSize, 259);
}

const char16_t* RiffNextString(const uint8_t** cursor, const uint8_t* end) {
    RIFF_CHECK(cursor != nullptr && *cursor != nullptr && end != nullptr, __LINE__);
    const uint8_t* start = *cursor;
    if (start >= end) return nullptr;
    uintptr_t avail = static_cast<uintptr_t>(end - start);
    for (uintptr_t i = 0; avail - i >= 2; i += 2) {
        if (start[i] == 0 && start[i + 1] == 0) {
            *cursor = start + i + 2;
            return reinterpret_cast<const char16_t*>(start);
        }
    }
    return nullptr;
}

const char* RiffNextStringA(const uint8_t** cursor, const uint8_t* end) {
    RIFF_CHECK(cursor != nullptr && *cursor != nullptr && end != nullptr, __LINE__);
    const uint8_t* start = *cursor;
    for (const uint8_t* p = start; p < end; ++p) {
        if (*p == 0) {
            *cursor = p + 1;
            return reinterpret_cast<const char*>(start);
        }
    }
    return nullptr;
}
