/*
 * Copies counted records or plain bytes out of a byte reader into heap memory owned by the caller.
 * The table is built in two passes: the first measures and bounds-checks, the second fills the
 * pointers over the copy.
 */
#include "Engine/model/MdlTable.h"

#include <cstring>

#include "Base/rtl/Mem.h"

bool MdlTableRead(ByteReader& r, uint32_t count, uint32_t headSize, MdlTailSizeProc tail,
                  void* context, MdlTable* out) {
    *out = MdlTable{};
    if (count == 0) return r.Ok();
    // First pass: the size of every record, within the data.
    size_t start = r.Pos();
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* head = r.Take(headSize);
        if (!head) return false;
        uint64_t t = tail ? tail(head, context) : 0;
        // Skipping t before adding it means a huge tail size ends the read here and never reaches
        // the sum.
        if (!r.Skip(t)) return false;
        total += headSize + t;
    }
    uint64_t pointers = uint64_t(count) * sizeof(uint8_t*);
    auto* block = static_cast<uint8_t*>(ALLOC(pointers + total));
    auto** records = reinterpret_cast<uint8_t**>(block);
    uint8_t* bytes = block + pointers;
    std::memcpy(bytes, r.Data() + start, static_cast<size_t>(total));
    // Second pass over the copy: each record's head.
    uint64_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        records[i] = bytes + at;
        // Runs tail again on the copied bytes; heads of 8 with tails 4 and 0 give offsets 0 and
        // 12.
        at += headSize + (tail ? tail(bytes + at, context) : 0);
    }
    out->count = count;
    out->records = records;
    return true;
}

bool MdlBytesCopy(ByteReader& r, uint64_t size, uint8_t** out) {
    *out = nullptr;
    const uint8_t* p = r.Take(size);
    if (!r.Ok()) return false;
    if (size == 0) return true;
    *out = static_cast<uint8_t*>(ALLOC(size));
    std::memcpy(*out, p, static_cast<size_t>(size));
    return true;
}
