#pragma once
// Chunked data files ("ffvh" files): a 5-byte header (magic 'f' 'f' 'v' 'h',
// a type byte 1..8) followed by chunks {u32 id, u32 size, size bytes}, all
// little-endian with no padding. A riff is parsed from memory into an HRiff
// handle; readers lock chunk data by id, writers rebuild chunks and
// serialise the result with RiffWrite.
//
// Parsing never trusts the bytes: a bad header gives a null handle, a
// truncated chunk list ends the parse, zero-size chunks are dropped and a
// repeated id keeps the last chunk's data. Misuse by the program (wrong
// chunk state, null pointers, a non-writable riff) is a fatal assertion.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"

using HRiff = HHandle;

constexpr uint32_t RIFF_MAGIC = 0x68766666u;  // "ffvh"
constexpr uint32_t RIFF_HEADER_SIZE = 5;
constexpr uint32_t RIFF_CHUNK_HEADER_SIZE = 8;
constexpr uint32_t RIFF_TYPE_MAX = 8;

// Riff flags.
enum : uint32_t {
    RIFF_FLAG_BORROWED = 1,  // the data buffer is the caller's: not copied, not freed
    RIFF_FLAG_WRITABLE = 2,  // chunks may be begun and ended
    RIFF_FLAG_NEW_ONLY = 4,  // writable for new chunks only
};

// The type byte when data holds a riff header (size >= 5, the magic, a type
// below 9), else 0. data must not be null.
uint32_t RiffGetType(uint32_t size, const void* data);

// A new empty writable riff of the type (1..8), total size 5.
HRiff RiffCreate(uint32_t type);

// Parses size bytes at data. Without RIFF_FLAG_BORROWED the buffer is copied;
// with it the caller keeps the buffer alive and unchanged until the handle is
// closed. Returns null when the bytes do not start with a riff header.
HRiff RiffOpen(uint32_t flags, uint32_t size, const void* data);

// The chunk's data and size with one more lock; null and size 0 when the
// chunk does not exist or is empty (no lock then).
const uint8_t* RiffLockChunk(HRiff riff, uint32_t id, uint32_t* size);
void RiffUnlockChunk(HRiff riff, uint32_t id);

// The chunk's emptied write buffer, creating the chunk when new.
Array<uint8_t>* RiffBeginChunk(HRiff riff, uint32_t id);
// The write buffer's contents become the chunk's data (empty: no chunk written).
void RiffEndChunk(HRiff riff, uint32_t id);

// Appends the serialised riff to out.
void RiffWrite(HRiff riff, Array<uint8_t>& out);

// The NUL-terminated 16-bit string at *cursor, stepping *cursor past its
// terminator; null and no move when no whole terminator lies before end.
// Characters are read at the cursor's alignment.
const char16_t* RiffNextString(const uint8_t** cursor, const uint8_t* end);
// The same for an 8-bit string.
const char* RiffNextStringA(const uint8_t** cursor, const uint8_t* end);
