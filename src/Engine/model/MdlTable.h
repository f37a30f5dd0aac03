#pragma once
// Reading helpers shared by the geometry and skeleton chunk readers: record
// tables of a fixed head and a variable tail copied into one block, and
// plain arrays copied out of a reader.

#include <cstdint>

#include "Base/rtl/ByteIo.h"
#include "Engine/model/MdlData.h"

// The tail size of a record from its head bytes (headSize of them, already
// inside the data); UINT64_MAX marks a damaged head.
using MdlTailSizeProc = uint64_t (*)(const uint8_t* head, void* context);

// Reads count records into one block (pointers, then the bytes); false when
// the records run past the reader's end (the reader fails, out stays empty).
bool MdlTableRead(ByteReader& r, uint32_t count, uint32_t headSize, MdlTailSizeProc tail,
                  void* context, MdlTable* out);

// A heap copy of the next size bytes (null for size 0); false when they are
// not there.
bool MdlBytesCopy(ByteReader& r, uint64_t size, uint8_t** out);

// The u32 at offset of a record head.
inline uint32_t MdlRecordU32(const uint8_t* head, uint32_t offset) {
    return ByteLoad32(head + offset);
}
