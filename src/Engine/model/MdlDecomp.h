#pragma once
// Expansion of packed model files. The file servers deliver a model as
// stream 0 of its file id: a riff (type 2, or 5 with a user-interface
// impostor) of packed chunks. MdlBloat expands it into the streams that
// loading reads: stream 2 (the expanded model: geometry 4000, skeleton 4001
// and the name lists), stream 11 (collision chunks 4004, 4007, 4011, 4012)
// and, for type 5, streams 1 and 12 (the impostor chunks copied).
//
//   // a packed model in memory (as downloaded):
//   if (!MdlBloat(id, size, data, nullptr)) { /* a chunk failed (logged) */ }
//
// A chunk that fails is logged with a checksum of its bytes and written
// empty, which loading reads as absent; the other chunks still expand.
// Packed data is outside input: every count and length is checked against
// the chunk, and a damaged chunk fails rather than being trusted.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Riff.h"
#include "Engine/model/MdlUiTex.h"

// Streams 1 and 12 (the user-interface pictures) are named in MdlUiTex.h.
enum : uint32_t {
    MDL_STREAM_PACKED_MODEL = 0,
    MDL_STREAM_BLOATED_MODEL = 2,
    MDL_STREAM_COLLISION = 11,
};

// Packed chunks (stream 0) and the chunks they expand into.
enum : uint32_t {
    MDL_PACKED_GEOMETRY = 3000,
    MDL_PACKED_SKELETON = 3001,
    MDL_PACKED_COLLISION_LIST = 3002,
    MDL_PACKED_TEXTURE_NAMES = 3003,
    MDL_PACKED_ANIM_NAMES = 3004,
    MDL_PACKED_COMBINE = 3005,
    MDL_PACKED_DATA = 3006,
    MDL_PACKED_COLLISION_RECORDS = 3007,
    MDL_PACKED_MATERIAL_NAMES = 3008,
    MDL_PACKED_ANIM_NAMES2 = 3009,
    MDL_PACKED_UI_IMAGE = 4003,
    MDL_PACKED_UI_IMPOSTOR = 4010,

    MDL_EXPANDED_COLLISION_LIST = 4004,
    MDL_EXPANDED_BOUNDS = 4007,
    MDL_EXPANDED_DATA = 4009,
    MDL_EXPANDED_COLLISION_RECORDS = 4011,
    MDL_EXPANDED_COLLISION_FLAGS = 4012,
};

struct MdlBloatState;

// Expands size bytes of packed model data into the streams of id. Returns 1
// when every chunk expanded, 0 when one failed (the streams are written all
// the same) or when nothing could be written (not a model riff, a stream
// that cannot be opened). With state given and a type-5 riff the first call
// writes streams 2 and 11 and keeps the job in *state, reading data in
// place: data must stay valid until the second call, which writes streams 1
// and 12, frees the state and clears *state (its size and data are unused).
uint32_t MdlBloat(FileId id, uint32_t size, const void* data, MdlBloatState** state);

// The chunk dispatcher: every packed chunk of packed into the expanded and
// collision riffs; 1 when every chunk expanded. name is the model's name
// for messages and for finding the files its skeleton combines.
uint32_t MdlDecompChunks(const char16_t* name, HRiff packed, HRiff expanded, HRiff collision);

// Copies chunk 4003 of the file's stream 0 into stream 1 and, when 4003 is
// there, chunk 4010 into stream 12. 1 when chunk 4003 was there.
uint32_t IMdlDecompUnpackUiImpostor(FileId id);

// The checksum that failure messages print: h = 0xA20B56F5, then for each
// byte b: h = ((b * 4) ^ b ^ h) * 2.
uint32_t MdlDecompChecksum(const uint8_t* data, uint32_t size);

// ---- Geometry (chunk 3000 into 4000) ------------------------------------------

// Appends the expanded geometry chunk of [data, end) to out; *modelFlags
// receives the header's model flags word (0 when there is none). A chunk
// shorter than 5 bytes expands to nothing. Returns 1, or 0 when a section
// or mesh is damaged (out is then partly written).
uint32_t MdlDecompGeometry(const uint8_t* data, const uint8_t* end, Array<uint8_t>* out,
                           uint32_t* modelFlags);

// Decodes count packed normals (low half a, high half b) into three floats
// each: x = a / 32767.5 - 1, y = (b & 0x7FFF) * 2 / 32767 - 1, z from unit
// length, negative when bit 15 of b is set. Returns 0 when a value has
// x^2 + y^2 of 1.14 or more (not a packed unit vector).
uint32_t MdlDecompNormal(uint32_t count, const uint8_t* packed, float* out);

// The two reduced index lists of a mesh. A level is kept only when it has
// fewer than 0.9 of the full list's indices; a second level that comes out
// the size of the first is not stored. Counts start at the full count.
void MdlDecompMeshLod(uint32_t vertexCount, uint32_t grFvf, float error1, float error2,
                      uint32_t stride, const void* vertices, uint32_t indexCount,
                      const uint16_t* indices, Array<uint16_t>* lod1, Array<uint16_t>* lod2,
                      uint32_t* lod1Count, uint32_t* lod2Count, uint32_t seamCount,
                      const uint16_t* seamVertices);

// ---- Skeleton (chunk 3001 into 4001) ------------------------------------------

// What skeleton expansion hands back to the dispatcher.
struct MdlSkeletonOut {
    uint32_t animFlags = 0;        // packed header word at 28, for chunk 4012
    Array<uint8_t> bounds;         // the bounds records (16 bytes each), for chunk 4007
    uint32_t combinedCount = 0;    // files whose sequences were combined
    Array<uint8_t> combinedNames;  // their names, NUL-terminated 16-bit, for chunk 4008
};

// Appends the expanded skeleton chunk of [data, end) to out. name is the
// model's name; packed its packed riff (for the combination list 3005).
// Returns 1, or 0 when a section is damaged.
uint32_t MdlDecompSkeleton(const uint8_t* data, const uint8_t* end, Array<uint8_t>* out,
                           const char16_t* name, HRiff packed, MdlSkeletonOut* result);

// One key time: byte 0 holds a continuation bit 7, a sign bit 6 (set: add)
// and magnitude bits 0-5; up to four more bytes add magnitude bits 7 at a
// time (the fifth, below 32, bits 27-31). The time is
// previous + (previous - beforePrevious) +/- magnitude and may not fall
// below previous. Returns 1 and advances *cursor, or 0.
uint32_t ExpandUnsignedDeltaDeltaVLEToDword(const uint8_t** cursor, const uint8_t* end,
                                            uint32_t* out, uint32_t previous,
                                            uint32_t beforePrevious);
// One angle word: byte 0 as above but bit 6 set subtracts; byte 1 adds
// bits 6-12, byte 2 (below 8) bits 13-15; the word is previous +/- the
// magnitude modulo 65536. Returns 1 and advances *cursor, or 0.
uint32_t ExpandSignedDeltaVLEToWord(const uint8_t** cursor, const uint8_t* end, uint16_t* out,
                                    uint16_t previous);
// The quaternion {x, y, z, w} of three angle words (angle = w * 2pi / 65535 - pi,
// the rotation Ma(a0) x Mb(a1) x Mc(a2)).
void MdlDecompAnglesToQuat(uint16_t w0, uint16_t w1, uint16_t w2, float quat[4]);

// Where the sections of another file's expanded skeleton lie, for combining.
struct MdlSkeletonSource {
    const uint8_t* header = nullptr;                               // 88 bytes
    uint32_t modelSignature = 0, visSignature = 0, boneCount = 0;  // from the header
    const uint8_t* tagTicks = nullptr;
    const uint8_t* tagValues = nullptr;
    uint32_t tagCount = 0;
    const uint8_t* sequences = nullptr;  // 23 bytes each
    uint32_t sequenceCount = 0;
};

// Checks the whole layout of an expanded skeleton chunk and fills out.
// 1 when every section fits and the chunk ends after the last, else 0.
uint32_t PartialSkeleton(const uint8_t* data, const uint8_t* end, MdlSkeletonSource* out);
