/*
 * Stores events as variable-length records packed into chunks, in the order they were put. Writers
 * append to the last chunk of the filled list under the queue's lock. A reader calls EvtQueueBegin
 * to move all filled chunks into its iterator, EvtQueueNext until it returns false or the reader
 * stops early, and EvtQueueEnd to give back what is left. Meanwhile new records go into other
 * chunks, so handlers can put events while earlier ones are being read. Emptied chunks wait on the
 * spare list for reuse.
 */
#include "client/core/EvtQueue.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"

namespace {

// Two bytes hold the type with the live mark in the top bit, two more the payload size.
constexpr uint32_t kHeaderBytes = 4;
static_assert(sizeof(EvtQueueChunk) % 4 == 0, "records are aligned from the data area");

uint32_t pAlign4(uint32_t n) { return (n + 3u) & ~3u; }

uint32_t pFree(const EvtQueueChunk* chunk) {
    return chunk->capacity -
           static_cast<uint32_t>(chunk->write - const_cast<EvtQueueChunk*>(chunk)->Data());
}

void pFreeChunk(EvtQueueChunk* chunk) {
    chunk->~EvtQueueChunk();
    MemFree(chunk);
}

// Ends only because the chunk's destructor takes it out of the list, which gives Head a new chunk
// each time.
void pFreeAll(List<EvtQueueChunk>& list) {
    while (EvtQueueChunk* chunk = list.Head()) pFreeChunk(chunk);
}

// A chunk with room for needed bytes, appended to the filled list (lock held).
EvtQueueChunk* pTakeChunk(EvtQueue* queue, uint32_t needed) {
    EvtQueueChunk* last = queue->filled.Tail();
    // Only the last chunk may be extended; filling a gap in an earlier one would put the new
    // record ahead of older ones.
    if (last != nullptr && pFree(last) >= needed) return last;
    EvtQueueChunk* chunk = nullptr;
    for (EvtQueueChunk* at = queue->spare.Head(); at != nullptr; at = queue->spare.Next(at)) {
        if (at->capacity >= needed) {
            chunk = at;
            break;
        }
    }
    if (chunk == nullptr) {
        uint32_t capacity = EvtQueueChunkCapacity(needed);
        void* block = MemAlloc(sizeof(EvtQueueChunk) + capacity, 0, "EvtQueue", 59);
        chunk = new (block) EvtQueueChunk{};
        chunk->capacity = capacity;
    }
    // A spare chunk still has the positions of its last use, so both are rewound before it joins
    // the filled list.
    chunk->read = chunk->Data();
    chunk->write = chunk->Data();
    queue->filled.InsertTail(chunk);
    return chunk;
}

// Writes the low byte first. A live event of type 20 with 12 payload bytes gives the words 0x8014
// and 12, stored as 14 80 0C 00 in hex.
void pWriteHeader(uint8_t* at, uint32_t type, bool live, uint32_t size) {
    uint32_t word = type | (live ? 0x8000u : 0u);
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
    at[2] = static_cast<uint8_t>(size);
    at[3] = static_cast<uint8_t>(size >> 8);
}

// Rounds the end up so that the next header starts on a multiple of four: a 4-byte header and 5
// payload bytes end at 9, and write moves on by 12. EvtQueueNext must round in the same way.
void pFinish(EvtQueueChunk* chunk, uint32_t recordBytes) {
    uint32_t offset = static_cast<uint32_t>(chunk->write - chunk->Data()) + recordBytes;
    chunk->write = chunk->Data() + pAlign4(offset);
}

}  // namespace

// Small requests share a chunk of the minimum size; a larger one gets a chunk that fits it,
// rounded up to the next multiple of EVT_QUEUE_CHUNK_ROUND.
uint32_t EvtQueueChunkCapacity(uint32_t needed) {
    uint32_t size = needed > EVT_QUEUE_MIN_CHUNK ? needed : EVT_QUEUE_MIN_CHUNK;
    return (size + EVT_QUEUE_CHUNK_ROUND - 1) / EVT_QUEUE_CHUNK_ROUND * EVT_QUEUE_CHUNK_ROUND;
}

EvtQueue::EvtQueue() : flags(0) {
    filled.SetLinkOffset(LIST_OFFSET(EvtQueueChunk, link));
    spare.SetLinkOffset(LIST_OFFSET(EvtQueueChunk, link));
}

EvtQueue::~EvtQueue() { EvtQueueDestroy(this); }

EvtQueueIter::EvtQueueIter() : queue(nullptr) {
    chunks.SetLinkOffset(LIST_OFFSET(EvtQueueChunk, link));
}

// Reopens a queue that a quit event closed and clears the live mark; records already queued stay.
void EvtQueueInit(EvtQueue* queue) {
    CCritSectLock hold(queue->lock);
    queue->flags = 0;
}

void EvtQueueDestroy(EvtQueue* queue) {
    CCritSectLock hold(queue->lock);
    pFreeAll(queue->filled);
    pFreeAll(queue->spare);
}

// Affects later records only, since each one is stamped with the mark when it is put.
void EvtQueueSetLive(EvtQueue* queue, bool live) {
    CCritSectLock hold(queue->lock);
    if (live)
        queue->flags |= EVT_QUEUE_LIVE;
    else
        queue->flags &= ~EVT_QUEUE_LIVE;
}

// Joins the two pieces into one payload without a gap. Returns 1 when the record was queued and 0
// when the queue is closed or the payload is too long.
uint32_t EvtQueuePut(EvtQueue* queue, uint32_t type, uint32_t firstSize, const void* firstData,
                     uint32_t secondSize, const void* secondData, bool live) {
    ASSERTMSG(firstSize == 0 || firstData != nullptr, "EvtQueue: first piece without data");
    ASSERTMSG(secondSize == 0 || secondData != nullptr, "EvtQueue: second piece without data");
    ASSERTMSG(type < 0x8000u, "EvtQueue: event type out of range");
    CCritSectLock hold(queue->lock);
    if (queue->flags & EVT_QUEUE_CLOSED) return 0;
    // Added in 64 bits: in 32 bits, sizes 0xFFFFFFFF and 2 would wrap to 1 and pass the limit
    // check.
    uint64_t payload = uint64_t(firstSize) + secondSize;
    if (payload > EVT_QUEUE_MAX_PAYLOAD) {
        // The length would not fit the record header and would corrupt the queue.
        LogPrintfA(2, "EvtQueue: record of type %u with %llu bytes refused", type,
                   static_cast<unsigned long long>(payload));
        return 0;
    }
    uint32_t size = static_cast<uint32_t>(payload);
    EvtQueueChunk* chunk = pTakeChunk(queue, kHeaderBytes + size);
    uint8_t* at = chunk->write;
    pWriteHeader(at, type, live, size);
    if (firstSize) MemCopy(at + kHeaderBytes, firstData, firstSize);
    if (secondSize) MemCopy(at + kHeaderBytes + firstSize, secondData, secondSize);
    pFinish(chunk, kHeaderBytes + size);
    // Set under the same lock as the write, so no record can follow the quit event.
    if (type == EVT_TYPE_QUIT) queue->flags |= EVT_QUEUE_CLOSED;
    return 1;
}

uint32_t EvtQueuePutEvent(EvtQueue* queue, uint32_t type, uint32_t size, const void* data) {
    return EvtQueuePutEvent2(queue, type, size, data, 0, nullptr);
}

uint32_t EvtQueuePutEvent2(EvtQueue* queue, uint32_t type, uint32_t firstSize,
                           const void* firstData, uint32_t secondSize, const void* secondData) {
    bool live;
    {
        CCritSectLock hold(queue->lock);
        live = (queue->flags & EVT_QUEUE_LIVE) != 0;
    }
    return EvtQueuePut(queue, type, firstSize, firstData, secondSize, secondData, live);
}

// Puts three words (code, source, byte count) before the joined pieces. Pieces of 5 and 3 bytes
// give a count of 8 and a payload of 20, which takes 24 bytes with the header.
uint32_t EvtQueuePost(EvtQueue* queue, uint32_t source, uint32_t code, uint32_t count,
                      const uint32_t* sizes, const void* const* pieces) {
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        ASSERTMSG(sizes[i] == 0 || pieces[i] != nullptr, "EvtQueue: piece without data");
        total += sizes[i];
    }
    CCritSectLock hold(queue->lock);
    if (queue->flags & EVT_QUEUE_CLOSED) return 0;
    if (total + 12 > EVT_QUEUE_MAX_PAYLOAD) {
        // The length would not fit the record header and would corrupt the queue.
        LogPrintfA(2, "EvtQueue: posted message %u with %llu bytes refused", code,
                   static_cast<unsigned long long>(total));
        return 0;
    }
    uint32_t n = static_cast<uint32_t>(total);
    uint32_t size = 12 + n;
    // The whole record is placed in one chunk at once.
    EvtQueueChunk* chunk = pTakeChunk(queue, kHeaderBytes + size);
    uint8_t* at = chunk->write;
    pWriteHeader(at, EVT_TYPE_POSTED, (queue->flags & EVT_QUEUE_LIVE) != 0, size);
    uint32_t words[3] = {code, source, n};
    MemCopy(at + kHeaderBytes, words, sizeof(words));
    uint8_t* dst = at + kHeaderBytes + 12;
    for (uint32_t i = 0; i < count; ++i) {
        if (sizes[i]) MemCopy(dst, pieces[i], sizes[i]);
        dst += sizes[i];
    }
    pFinish(chunk, kHeaderBytes + size);
    return 1;
}

void EvtQueueBegin(EvtQueue* queue, EvtQueueIter* iter) {
    CCritSectLock hold(queue->lock);
    // Spare chunks left from earlier passes are freed when there is new work, so they do not pile
    // up; with nothing to read they are kept.
    if (!queue->filled.Empty() && !queue->spare.Empty()) pFreeAll(queue->spare);
    iter->queue = queue;
    iter->chunks.SpliceAllTail(queue->filled);
}

// The payload pointer leads into the chunk itself and holds until the next call on this iterator.
// After that the chunk may be on the spare list, where a writer can overwrite it.
bool EvtQueueNext(EvtQueueIter* iter, EvtRecordView* record) {
    for (;;) {
        EvtQueueChunk* chunk = iter->chunks.Head();
        if (chunk == nullptr) return false;
        // The iterator's own list is read without the lock, but the spare list is shared with
        // writers. Moving the chunk there also takes it off the iterator, so the loop goes on to
        // the next one.
        if (chunk->read == chunk->write) {
            CCritSectLock hold(iter->queue->lock);
            iter->queue->spare.InsertTail(chunk);
            continue;
        }
        ASSERTMSG(chunk->read != nullptr && chunk->read <= chunk->write,
                  "EvtQueue: read position outside the chunk");
        uint32_t left = static_cast<uint32_t>(chunk->write - chunk->read);
        ASSERTMSG(left >= kHeaderBytes, "EvtQueue: record header cut");
        const uint8_t* at = chunk->read;
        uint32_t word = at[0] | (uint32_t(at[1]) << 8);
        uint32_t size = at[2] | (uint32_t(at[3]) << 8);
        ASSERTMSG(left - kHeaderBytes >= size, "EvtQueue: record payload cut");
        record->payload = at + kHeaderBytes;
        record->type = word & 0x7FFFu;
        record->live = (word >> 15) & 1u;
        record->size = size;
        uint32_t offset = static_cast<uint32_t>(chunk->read - chunk->Data()) + kHeaderBytes + size;
        chunk->read = chunk->Data() + pAlign4(offset);
        if (chunk->read > chunk->write) chunk->read = chunk->write;
        return true;
    }
}

// A reader may stop early: a partly read chunk keeps its read position and resumes at the next
// record. Unread chunks A and B with a newer C in the queue end up as A, B, C. A second call does
// nothing.
void EvtQueueEnd(EvtQueueIter* iter) {
    if (iter->queue == nullptr) return;
    CCritSectLock hold(iter->queue->lock);
    // Unread chunks go back before anything put meanwhile, keeping the order.
    EvtQueueChunk* anchor = iter->queue->filled.Head();
    while (EvtQueueChunk* chunk = iter->chunks.Head()) {
        if (chunk->read == chunk->write) {
            iter->queue->spare.InsertTail(chunk);
        } else if (anchor != nullptr) {
            iter->queue->filled.InsertBefore(chunk, anchor);
        } else {
            iter->queue->filled.InsertTail(chunk);
        }
    }
    iter->queue = nullptr;
}

// Chunks held by an iterator do not count, so this can be true while a reader still has unread
// records.
bool EvtQueueIsEmpty(EvtQueue* queue) {
    CCritSectLock hold(queue->lock);
    return queue->filled.Empty();
}
