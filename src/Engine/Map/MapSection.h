#pragma once
// Sections of map chunk payloads and the dependency lists of map chunks.
//
// Sections: a payload groups its data into sections, each opened by a u8 tag
// and, at the raw and expanded stages (modes 0 and 2), a u32 body length; at
// the packed stages (modes 1 and 3) only the tag. Tag 255 ends a run of
// sections. The readers work on the bounds-checked ByteReader, so a length
// is always compared with the bytes that remain; a failed read returns 0 and
// the caller fails its chunk.
//
//   ByteReader r(data, size);
//   uint32_t length;
//   if (!MsChunkReadTag(MS_CHUNK_MODE_BLOATED, r, 0, &length)) return 0;
//   ByteReader body = r.Sub(length);
//
//   uint32_t at;
//   MsChunkWriteTag(MS_CHUNK_MODE_BLOATED, 0, 0, &at, out);
//   ...append the body...
//   MsChunkPatchLength(MS_CHUNK_MODE_BLOATED, at, out);
//
// Dependency lists (MapPath): the payload of a chunk's dependency chunk, a
// signature, a version byte and NUL-terminated 16-bit file names. In memory
// a list is the names one after another, each with its NUL, then an empty
// string.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"

// Section modes: the processing stage of the chunk that holds the sections.
enum : uint32_t {
    MS_CHUNK_MODE_RAW = 0,       // tag and length
    MS_CHUNK_MODE_STRIPPED = 1,  // tag only
    MS_CHUNK_MODE_BLOATED = 2,   // tag and length
    MS_CHUNK_MODE_PACKED = 3,    // tag only
};

constexpr uint32_t MS_CHUNK_TAG_END = 255;

// Nonzero when the header fits, its tag is the expected one (< 256) and, in
// modes 0 and 2, the body fits in what remains. The reader moves past the
// header also when the tag does not match. Modes 1 and 3 take no length.
uint32_t MsChunkReadTag(uint32_t mode, ByteReader& reader, uint32_t tag, uint32_t* length);
// As MsChunkReadTag for any tag, returned through *tag.
uint32_t MsChunkReadAnyTag(uint32_t mode, ByteReader& reader, uint32_t* tag, uint32_t* length);
// MsChunkReadTag for tag 255.
uint32_t MsChunkReadEnd(uint32_t mode, ByteReader& reader);
// Skips a sized section (modes 0 and 2): nonzero when its header and body fit.
uint32_t MsChunkSkip(uint32_t mode, ByteReader& reader);

// Appends a section header; in modes 0 and 2 *lengthAt (when given) receives
// the position of the length field for MsChunkPatchLength.
void MsChunkWriteTag(uint32_t mode, uint32_t tag, uint32_t length, uint32_t* lengthAt,
                     Array<uint8_t>& out);
// Writes the number of bytes after the length field at lengthAt into it.
void MsChunkPatchLength(uint32_t mode, uint32_t lengthAt, Array<uint8_t>& out);

// ---- Dependency lists --------------------------------------------------------------

constexpr uint32_t MAP_PATH_SIGNATURE = 0x29939830u;
constexpr uint32_t MAP_PATH_SIGNATURE_OLD = 0x76981124u;  // accepted when reading
constexpr uint32_t MAP_PATH_VERSION = 1;
constexpr uint32_t MAP_PATH_NAME_MAX = 259;  // characters of a valid name

// Appends the names of a dependency chunk (each with its NUL, without the
// closing empty string) to out: 1 on success; 0 with a log line and out cut
// back to its count on entry.
uint32_t MapPathReadList(uint32_t size, const uint8_t* data, Array<char16_t>* out);
// Writes a list (names, then an empty string) as a dependency chunk payload.
void MapPathWriteList(const char16_t* list, Array<uint8_t>* out);
// The number of names of an in-memory list (0 for null).
uint32_t MapPathCountNames(const char16_t* list);
// The index-th name of an in-memory list, or null past its end.
const char16_t* MapPathGetName(const char16_t* list, uint32_t index);
