#pragma once
// The thread-safe queue of variable-size event records of an event context.
// Any thread may put; only the context's thread drains. Records live in
// chunks of at least 8 KiB that are reused between drains, so steady
// traffic allocates little.

#include <cstdint>

#include "Base/rtl/List.h"
#include "platform/CritSect.h"

constexpr uint32_t EVT_QUEUE_MIN_CHUNK = 8192;
constexpr uint32_t EVT_QUEUE_CHUNK_ROUND = 1024;
// The record header stores the payload length in 16 bits.
constexpr uint32_t EVT_QUEUE_MAX_PAYLOAD = 0xFFFF;
constexpr uint32_t EVT_TYPE_POSTED = 30;
// Putting a record of this type closes the queue.
constexpr uint32_t EVT_TYPE_QUIT = 6;

// Queue flags.
enum : uint32_t {
    EVT_QUEUE_CLOSED = 1,
    EVT_QUEUE_LIVE = 2,
};

struct EvtQueueChunk {
    ListLink<EvtQueueChunk> link;
    uint8_t* read;
    uint8_t* write;
    uint32_t capacity;  // bytes of the data area that follows the header

    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

struct EvtQueue {
    EvtQueue();
    ~EvtQueue();
    EvtQueue(const EvtQueue&) = delete;
    EvtQueue& operator=(const EvtQueue&) = delete;

    uint32_t flags;
    List<EvtQueueChunk> filled;
    List<EvtQueueChunk> spare;
    CCritSect lock;
};

// A drain in progress: owns the chunks it took until EvtQueueEnd.
struct EvtQueueIter {
    EvtQueueIter();
    EvtQueue* queue;
    List<EvtQueueChunk> chunks;
};

// One record as EvtQueueNext returns it.
struct EvtRecordView {
    const void* payload;
    uint32_t type;
    uint32_t live;
    uint32_t size;
};

// Resets the flags (the constructor has done the rest).
void EvtQueueInit(EvtQueue* queue);
// Frees every chunk.
void EvtQueueDestroy(EvtQueue* queue);
void EvtQueueSetLive(EvtQueue* queue, bool live);

// Appends one record whose payload is firstData then secondData; 0 when the
// queue is closed or the payload does not fit the record's length field.
uint32_t EvtQueuePut(EvtQueue* queue, uint32_t type, uint32_t firstSize, const void* firstData,
                     uint32_t secondSize, const void* secondData, bool live);
uint32_t EvtQueuePutEvent(EvtQueue* queue, uint32_t type, uint32_t size, const void* data);
uint32_t EvtQueuePutEvent2(EvtQueue* queue, uint32_t type, uint32_t firstSize,
                           const void* firstData, uint32_t secondSize, const void* secondData);
// Appends a posted message {code, source, total} followed by the pieces.
uint32_t EvtQueuePost(EvtQueue* queue, uint32_t source, uint32_t code, uint32_t count,
                      const uint32_t* sizes, const void* const* pieces);

void EvtQueueBegin(EvtQueue* queue, EvtQueueIter* iter);
// The next record, or false when the drain is exhausted.
bool EvtQueueNext(EvtQueueIter* iter, EvtRecordView* record);
void EvtQueueEnd(EvtQueueIter* iter);
bool EvtQueueIsEmpty(EvtQueue* queue);

// Capacity of a new chunk for a record of the given bytes (header included).
uint32_t EvtQueueChunkCapacity(uint32_t needed);
